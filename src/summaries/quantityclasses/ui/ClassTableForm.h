#pragma once
// What the two quantity-class tables and the attached-sheet designer share as windows: the book
// with its class palette (entries 41 to 48), menu items that keep their shortcuts, the Save state
// of changes taken into the table or still being typed, and the question on closing.
#include "foundation/ui/FormEx.h"

#include <QKeySequence>

#include <functional>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QVBoxLayout;

namespace zq {

class TDesignGrid;
class TDesignSpred;

class TClassTableForm : public TFormEx
{
    Q_OBJECT
public:
    explicit TClassTableForm(QWidget *owner = nullptr);
    ~TClassTableForm() override;

    TDesignGrid *Grid() const;
    TDesignSpred *DesignBook = nullptr;
    QMenuBar *MenuBar = nullptr;
    QToolBar *ToolBar = nullptr;
    QStatusBar *StatusBar = nullptr;
    QAction *MISave = nullptr, *MIExcel = nullptr, *MIClose = nullptr;
    QAction *MICut = nullptr, *MICopy = nullptr, *MIPaste = nullptr, *MIDelete = nullptr,
            *MIInsert = nullptr;
    QAction *MIToolBar = nullptr, *MIStatusBar = nullptr;
    QAction *MIHelp = nullptr, *MIWeb = nullptr, *MIVersion = nullptr, *MISettings = nullptr;
    bool SaveEnabled() const;
    // Stores the table; false (after the message) when it failed and the window stays.
    virtual bool SaveTable() = 0;

protected:
    // The window's frame: the menu bar and the tool bar on top; the caller adds its content and
    // then the status bar (AddStatusBar).
    QVBoxLayout *Frame = nullptr;
    void AddStatusBar();
    // The file menu: 上書き保存, Excel出力 and 閉じる.
    QMenu *AddFileMenu();
    // A caption and its value panel in Row.
    static QLabel *HeadPanel(QWidget *parent, QHBoxLayout *row, const QString &caption,
                             const char *name);
    // 切り取り, コピー, 貼り付け and 削除 in Menu, run through the book; after a cut, paste or
    // delete the rows take the texts the book changed (TextsChanged). In a table whole rows stand
    // for the design's lines and are not deleted; a free sheet (FreeLines) deletes them and
    // inserts rows and columns with 挿入.
    void AddEditItems(QMenu *menu, bool freeLines = false);
    // Menu pops up over the grid after Update; with MoveCell a right click first moves the
    // current cell to the clicked cell outside the fixed area.
    void AddGridPopup(QMenu *menu, const std::function<void()> &update, bool moveCell);
    // Cut, copy and paste only while neither whole rows nor whole columns are selected.
    void UpdateClipboardItems();
    virtual void TextsChanged() = 0;
    // The view menu with ツールバー and ステータスバー, the tool menu and the help menu that opens
    // the manual at Topic.
    QMenu *AddViewMenu();
    void AddToolAndHelpMenus(const QString &topic, bool tools = true);
    // Runs a command unless another one holds the guard.
    static void Guarded(const std::function<void()> &act);
    // An item of Menu (none: the window only) that keeps its shortcut while hidden.
    QAction *Item(QMenu *menu, const char *name, const char *caption, const char *icon = nullptr,
                  const QKeySequence &keys = {});
    void ApplyClassPalette();
    // Excel出力: the table as shown into the book chosen in the export dialog, its sheet Name.
    void ExportTable(const QString &name);
    void SetSaveEnabled(bool on);
    // Whether closing may go on: unsaved changes asked about (Yes saves).
    bool CanClose();
    // The window closes for good: placements and layouts are written here.
    virtual void Closing() {}
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool MayClose();
    bool m_changed = false; // changes taken into the table since the last save
    bool m_closing = false;
};

} // namespace zq
