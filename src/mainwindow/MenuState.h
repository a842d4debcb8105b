#pragma once
// The state of every menu item and tool button of the main window as one pure function of the
// installation options, the open work, the focused view, the focused node and the selection.
// The window applies the result; tests read it item by item.
#include "mainwindow/InstallOptions.h"

#include <QString>
#include <QStringList>
#include <map>

namespace zq {

enum class TMenuFocus { Tree, List, Other };

// The open work as the main window knows it.
struct TMenuWork
{
    bool WorkOpen = false; // connected and a work is open
    bool Modified = false;
    bool DesignOpen = true;
    bool DesignEditable = true;
    int GyomuKubn = 0; // the work's, else the current business category
    int SystemKubn = -1;
    QString JichitaiCode = QStringLiteral("99999");
    int RenkeiKubn = 0;
    QString SekiKubn;
    int RevisionCount = 0; // KOJIUPCOUNT
    bool CostLinked = false;
    bool WaterSupply = false; // the business category is the water-supply one
    bool UseHandoverRegister = false;
};

// The focused tree node and what the tree view allows on the selection.
struct TMenuTree
{
    bool NodeExists = false;
    bool HasRecord = false;
    int Level = 0;      // TrLvl of the focused node's record
    int SyukeiKind = 0; // aggregation kind of the record
    int SelectedCount = 0;
    bool PickUpActive = false; // a node below the focused one is hidden (pick-up display)
    bool CanUndo = false;
    bool CanEdit = false;
    bool CanToggleSelect = false;
    bool CanCut = false;
    bool CanCopy = false;
    bool CanPasteHere = false;
    bool CanDelete = false;
    bool CanCopyUnder = false;
    bool CanMark = false;
};

// The sheet list's focused sheet and what the list allows.
struct TMenuList
{
    bool HasSheet = false;
    int SheetKind = 0;
    QString SheetName;
    bool CanUndo = false;
    bool CanOpenSheet = false;
    bool CanEditSettings = false;
    bool CanCut = false;
    bool CanCopy = false;
    bool CanPasteHere = false;
    bool CanDelete = false;
    bool CanCopyUnder = false;
    bool CanMark = false;
};

struct TMenuInputs
{
    TInstallOptions Options;
    TMenuWork Work;
    TMenuFocus Focus = TMenuFocus::Other;
    TMenuTree Tree;
    TMenuList List;
};

struct TMenuItemState
{
    bool Visible = true;
    bool Enabled = true;
    QString Caption;
    QString Hint;
    bool Default = false;
    bool Down = false; // tool buttons that stay pressed
};

class TMenuState
{
public:
    // An item of the menus or the tool bar; raises for a name that is none.
    const TMenuItemState &Item(const QString &name) const;
    TMenuItemState &Item(const QString &name);
    bool Visible(const QString &name) const { return Item(name).Visible; }
    bool Enabled(const QString &name) const { return Item(name).Enabled; }
    const std::map<QString, TMenuItemState> &Items() const { return m_items; }
    // "<name> visible|hidden enabled|disabled [default] [down] "caption"" per line, in the
    // order given.
    QString Dump(const QStringList &names) const;

    // Whether a double click on a tree node opens and closes it.
    bool TreeToggleOnDblClick = true;

    void Add(const QString &name, TMenuItemState state) { m_items[name] = std::move(state); }

private:
    std::map<QString, TMenuItemState> m_items;
};

// The items as built, with the captions of start-up and the installation's choices applied.
TMenuState SetupMenuState(const TInstallOptions &options);
// The state after a menu refresh, for the given situation.
TMenuState ComputeMenuState(const TMenuInputs &inputs);

// The items of the Option menu that are visible.
int CountVisibleItems(const TMenuState &state, const QString &menu);

} // namespace zq
