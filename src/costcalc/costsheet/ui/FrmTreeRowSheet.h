#pragma once
// A window whose grid rows follow its own copy of the design's tree (the cost build-up sheet and
// the progress-quantity table): the tree commands of its edit and view menus with their pop-up
// twins and tool buttons, carried out by the sheet's model, picking up from the tree and the
// pane's display commands.
#include "costcalc/costsheet/SBCommandState.h"
#include "costcalc/costsheet/TreeRowSheet.h"
#include "mainwindow/InstallOptions.h"
#include "summaries/ui/FrmPaneSummary.h"

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAction;

namespace zq {
class TVstDisp;
} // namespace zq
namespace zq::unitprice {
struct TZryEditPreset;
} // namespace zq::unitprice

namespace zq::costsheet {

// A command item: its command, object name, caption and icon of the shared set.
struct TCommandDef
{
    TSBCommand Command;
    const char *Name;
    const char16_t *Caption;
    const char *Icon;
};

class TFrmTreeRowSheet : public TFrmPaneSummary
{
    Q_OBJECT
public:
    TFrmTreeRowSheet(TDbZQ &db, int kind, const QString &caption, const QString &topic,
                     QWidget *owner = nullptr);
    ~TFrmTreeRowSheet() override;

    // The window's row model; nullptr before its set-up.
    virtual TTreeRowSheet *RowSheet() const = 0;
    // The grid's rows written again from the model's.
    virtual void ShowRows() = 0;
    // Stores the entry in the grid's cell at (Col, Row) in the model; false when it is refused.
    virtual bool CommitCell(int col, int row) = 0;
    // The pasted entry is stored at once.
    void MIPasteClick() override;

    // ---- commands: the menu item of each, its pop-up twin and the handler it runs (a command
    // without one says it is not ready)
    QAction *Command(TSBCommand command) const { return m_items[size_t(command)]; }
    QAction *PopupTwin(const QAction *item) const;
    void SetHandler(TSBCommand command, std::function<void()> handler);
    void RunCommand(TSBCommand command);
    // After a model command: the rows again, the grid's cursor on the row of the node the
    // command selected in the sheet's tree.
    void ShowCommandResult();
    QAction *MITreeExpand = nullptr, *MISekRef = nullptr;
    QAction *MISansikiChkTrue = nullptr, *MISansikiChkFalse = nullptr, *MIRenFlagTrue = nullptr,
            *MIRenFlagFalse = nullptr;
    QAction *TBPickUpDispOff = nullptr, *TBPickUpDispOn = nullptr, *TBTreeExpand = nullptr,
            *TBTreeCollapse = nullptr;

    // ---- the tree pane and the selection in step
    void SyncTreeFromGrid();
    void SyncGridFromTree();
    using TFrmPaneSummary::SelectCurrentGridRow;
    // 体系の選択 / 体系の非選択 on the selected nodes.
    void SetTreeSelect(bool on);
    // Sets or clears the picked-up sign of a node (single: that node alone; mode as the
    // pick-up modes): supplied by the pick-up commands.
    std::function<void(TVstNode *node, bool on, bool single, int mode)> NodePickUp;
    void MIEditJumpClick();
    void PickUpDisp(int mode);
    void ExpandSelected(bool expand);
    // 材料 (レベル６) switched: the material nodes and their rows shown or hidden.
    virtual void MIZryPickUpDispClick() = 0;
    // The material nodes shown or hidden as the switch's item says (its pop-up twin follows),
    // picked-up ones alone (ByPickUp) or all, and the rows again.
    void ShowMaterialRows(bool byPickUp);

protected:
    // One field of a grid row: its column (negative: not shown) and the model's cell.
    struct TRowField
    {
        int Col = -1;
        TSBCell Cell;
    };
    // The end of both windows' set-up: the pane summary's page and cell items, the colours, the
    // layout and the data under the wait cursor (Loaded runs after the data), the pane's nodes,
    // what a double click does, the title and the menus.
    void SetupTreeRows(const std::function<void()> &loaded = nullptr);
    virtual void BuildLayout() = 0;
    // Writes the grid row of model row Index (of Count rows; Height, in use): each of Fields
    // fields that FieldAt gives a column gets the model cell's protection and colour, and Write
    // completes its cell.
    void ShowModelRow(int index, int count, int height, int fields,
                      const std::function<TRowField(int field)> &fieldAt,
                      const std::function<void(TSheet &work, int field, const TRowField &f, int row,
                                               TCellObj &c)> &write);
    static TInstallOptions ProgramOptions();
    static QAction *NewAction(QObject *owner, const char *name, const QString &caption,
                              const char *icon);
    // The tree commands in the edit and view menus, their pop-up twins and the tool buttons;
    // MaterialsCaption names the view item that shows the material nodes.
    void CreateTreeCommands(const QString &materialsCaption);
    // The commands the model carries out: the tree clipboard, delete, picking up, the material
    // rows' switches and the recalculation.
    void ConnectTreeCommands();
    // Every command item, its twin and its tool button as States say; Checks: 要, 不要,
    // 連携する, 連携しない.
    void ApplyCommandStates(const TSBCommandStates &states, const std::array<bool, 4> &checks = {});
    // The start of SetMenus: the base form's items, the edit items of sheet lists hidden, the
    // pane shown by the mode; false before the set-up.
    bool BeginTreeMenus();
    // The edit tool buttons take their items' enabled states.
    void EditButtonsFollowItems();
    // What the command states are derived from that both windows share.
    TSBCommandFacts TreeFacts() const;
    // The node of the design's tree that its change event names once the window is shown.
    virtual TVstNode *ShownTreeNode() const;
    // The recalculation mode that picking a node up or dropping it runs.
    virtual int PickUpMode(bool on, bool single) const { return single || on ? 2 : 6; }
    // A double click on a node picks it up or drops it (or runs the first enabled of these).
    void TreeDoubleClicked(TVstNode *node);
    void NotReady(const QAction *item);
    // マスタ参照 / スペシャル / 材料 / 材料(細別継承) / 体系変更 / 丸め設定 through their dialogs.
    void ConnectDialogItems();
    void MIMarumeClick() override;
    void AddItems(bool typed);
    // The main tree's item editor in Mode (1 add, 3 change) on the main node; false on cancel.
    bool RunItemEditor(TVstNode *mainNode, int mode, int *addedLevel);
    void AddMaterial(bool inherit);
    // The material row editor in Mode on Material, its fields preset as given after its set-up.
    bool EditMaterial(calcsheets::TMaterialData &material, int mode,
                      const unitprice::TZryEditPreset &preset);
    void EditItem();
    void EditRounding();
    // Whether the pick-up display hides Node or an item below it (material nodes have their own
    // switch).
    static bool PickUpFiltered(const TVstNode *node);

    // The material commands 材料 / 材料(細別継承) are offered.
    bool MaterialItemsShown = true;
    bool m_trackWork = false; // the track-work quotation edition
    TVstDisp *m_tree = nullptr;
    std::unique_ptr<TTreeRowHost> m_host;
    std::array<QAction *, sbCount> m_items{};
    std::array<std::function<void()>, sbCount> m_handlers{};
    std::vector<std::pair<QAction *, QAction *>> m_twins; // menu item, pop-up twin
    bool m_pickUpFiltered = false;
    int m_syncing = 0;
};

} // namespace zq::costsheet
