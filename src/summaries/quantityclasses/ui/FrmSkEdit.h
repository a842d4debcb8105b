#pragma once
// The quantity summary table editor (数量集計表作成): the tallied 工種, 種別 and 細別 of the open
// design beside a copy of its tree, each item with its quantity class, unit, total, attached
// sheets and breakdown table; classes are chosen from the masters, typed or cleared, and saved
// into the items' class blocks.
#include "summaries/quantityclasses/SkEdit.h"
#include "summaries/quantityclasses/ui/ClassTableForm.h"

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolBar;

namespace zq {

class TDbZQ;
class TDesignGrid;
class TDesignSpred;
class TFrmFind;
class TOverlaidVstView;
class TTreeFind;
class TVstDisp;

// The dialogs the table opens that other parts of the program provide; each answers whether the
// row's data changed. Without one the command says that its dialog is not available yet.
struct TSkEditDialogs
{
    // The entry dialog of a class pattern 2 to 10.
    std::function<bool(TSkRowObj &row, int pattern, QWidget *owner)> EntryDialog;
    // The attached-sheet selection in a mode (0 new and connect, 1 connect, 2 disconnect,
    // 3 edit, 9 delete), given the row's attachments; the result list is the sheets chosen.
    std::function<bool(TSkRowObj &row, TSkParm &parm, int mode, QStringList &result,
                       QWidget *owner)>
        AttachedSheets;
    // The breakdown quantity table of the item's 代価表.
    std::function<bool(TSkRowObj &row, TSkParm &parm, QWidget *owner)> BreakdownTable;
};

class TFrmSkEdit : public TClassTableForm
{
    Q_OBJECT
public:
    TFrmSkEdit(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmSkEdit() override;

    // Builds the table of the design shown in Tree.
    void Setup(TVstDisp &tree);
    int Execute(QWidget *owner);

    TSkEditDialogs Dialogs;
    TSkEditModel &Model() { return *m_model; }
    TOverlaidVstView *VstDisp = nullptr;
    QSplitter *Splitter = nullptr;
    QLabel *PnlKojiName = nullptr, *PnlKojiKubn = nullptr, *PnlKojiJigo = nullptr;
    QAction *MIJump = nullptr, *MIFind = nullptr;
    QAction *MIClassSep = nullptr, *MIClassSelect = nullptr, *MIClassClear = nullptr;
    QAction *MIUnitSelect = nullptr;
    QAction *MIAttachNew = nullptr, *MIAttachEdit = nullptr, *MIAttachConnect = nullptr,
            *MIAttachCut = nullptr, *MIAttachDelete = nullptr;
    QAction *MIBreakdownEdit = nullptr;
    QAction *MITree = nullptr;
    QMenu *MIEdit = nullptr, *MIClass = nullptr, *MIAttach = nullptr, *MIBreakdown = nullptr;
    QMenu *PopupMenu = nullptr;

    // ---- commands
    void MIClassSelectClick();
    void MIClassClearClick();
    void MIUnitSelectClick();
    void AttachedSheetCommand(int mode);
    void MIBreakdownEditClick();
    void MISaveClick();
    // Excel出力: the table as shown into the book chosen in the export dialog.
    void MIExcelClick();
    void MIJumpClick();
    // Shows the class entries of the current cell in the edit menu and the pop-up.
    void UpdateEditMenu();

    bool SaveTable() override;

protected:
    void showEvent(QShowEvent *event) override;
    void Closing() override;
    void TextsChanged() override;

private:
    void CreateMenus();
    void ApplyPalette();
    void RefreshRow(int gridRow);
    TSkRowObj *CurrentRow() const;
    void GridDblClick();
    void CellCommitted(int col, int row, const QString &value);
    void GridRowChanged();
    void NotBuilt(const QString &what);

    TDbZQ &m_db;
    TVstDisp *m_source = nullptr;
    std::unique_ptr<TSkEditModel> m_model;
    TFrmFind *m_find = nullptr;
    std::unique_ptr<TTreeFind> m_finder;
    bool m_placementLoaded = false;
    int m_lastRow = -1;
};

// Opens the table of the design shown in Tree over Owner; the design's modified flag tells
// whether anything was saved.
void RunSkEdit(TDbZQ &db, TVstDisp &tree, QWidget *owner, const TSkEditDialogs &dialogs = {});

} // namespace zq
