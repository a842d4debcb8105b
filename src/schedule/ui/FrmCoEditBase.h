#pragma once
// The base window of the construction-schedule editor: the work-type and item trees on the
// left, the data sheet and the bar chart on the right, each at the two levels of detail; the
// views kept in step, the menus of the schedule and the operations its descendants fill in.
#include "schedule/editor/CoEditCore.h"
#include "schedule/model/CoHosei.h"
#include "sheetgrid/ui/FrmDesign.h"

#include <array>
#include <functional>
#include <memory>

class QPainter;
class QDialog;
class QSplitter;

namespace zq {

class TFrmFind;

class TFrmCoEditBase : public TFrmDesign
{
    Q_OBJECT
public:
    explicit TFrmCoEditBase(QWidget *owner = nullptr);
    ~TFrmCoEditBase() override;

    TCoEditCore &Core() const { return *m_core; }

    // ---- virtual operations of the schedule editors
    virtual void AfterViewChange() {}
    virtual void EditPeriodLink(TSlObj *task, TDtObj *period);
    virtual void GetStandardQuantities() {}
    virtual void UpdateMenus();
    virtual void RecalcSchedule(int row);
    virtual void BarDoubleClicked(int x, int y, int rowHeight);
    virtual void BarClicked(int x, int y, Qt::KeyboardModifiers shift, int rowHeight);
    virtual void ClearPeriodSelection() {}
    virtual void SetScheduleMode(const TCoScheduleMode &mode, bool reset);

    // ---- overridden operations of the base sheet form
    void ArrangeHead() override;
    void SetDesignMode(bool value) override;
    void ColorHeadPanels() override;
    void Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
               void *callerData, void *xlsCtrl) override;
    void LoadData() override;
    void SaveData() override;
    void SetMenus() override;
    void DesignBookSetEditText(TDesignGrid *grid, int col, int row) override;
    void MIPasteClick() override;
    void MITopicClick() override;
    void MIConfigClick() override {}

    // ---- operations the descendants call
    TDesignSpred *ActiveTree() const;
    TDesignSpred *ActiveData() const;
    static int SheetTag(const TDesignSpred *spread);
    // Level 1: the item pair, 0: the work-type pair; the data spread's sheet of DataTag.
    void ShowLevel(int level, int dataTag);
    void RefreshDataSheet();
    void EnableGrids(bool enabled);
    void BeginUpdate(bool remember);
    void EndUpdate(int flags);
    void BuildSheets();
    // A committed value of a data cell as the commit of the grid does it.
    void CommitDataCell(int col, int row, const QString &value);

    // ---- commands
    void MIEditFindClick();
    void FindDialogFind(const QString &text, bool down, bool matchCase);
    void MIEditJumpClick();
    void MISetLnkClick();
    void MIHistoryOpenClick();
    void MIHistorySaveClick();
    void MIWorkRestdayClick();
    void MIWorkHolidayClick();
    void MIHoseiSetClick();
    void MIHoseiCopyClick();
    void MIHoseiPasteClick();
    void DesignTreeTabChange();
    // Runs a dialog of the editor's commands (tests answer it); without one the dialog is shown
    // modally.
    std::function<int(QDialog &dialog)> RunListDialog;
    int RunModal(QDialog &dialog, const std::function<int()> &execute);
    // Unsaved changes offered for saving; false when the user cancelled.
    bool SaveChangesFirst();
    // Drawn after the grids' own drawing: the revision mark of changed items, and the ticks of
    // the 抑制期間 cells that take no input.
    void DesignTreeDrawCell(TDesignGrid *grid, QPainter &painter, int col, int row,
                            const QRect &rect);
    void DesignBookDrawCell(TDesignGrid *grid, QPainter &painter, int col, int row,
                            const QRect &rect);
    static void DrawTick(QPainter &painter, const QRect &rect, const QColor &color);

    // ---- components
    QWidget *PnlTree = nullptr;
    QSplitter *SplitterTree = nullptr;
    TDesignSpred *DesignTreeLvM = nullptr;
    TDesignSpred *DesignTreeLvK = nullptr;
    TDesignSpred *DesignDataLvK = nullptr;
    QWidget *PnlHeadKoki = nullptr;
    QLabel *KojiKokiLbl = nullptr;
    QMenu *MIHistory = nullptr;
    QAction *MIHistoryOpen = nullptr, *MIHistorySave = nullptr, *MIKojiProperty = nullptr,
            *MIEditJump = nullptr, *MIEditFind = nullptr, *MISetLnk = nullptr,
            *MIHoseiSet = nullptr, *MIHoseiCopy = nullptr, *MIHoseiPaste = nullptr,
            *MIGetTnkRyou = nullptr, *MIWorkRestday = nullptr, *MIWorkHoliday = nullptr;
    QAction *PMEditJump = nullptr, *PMEditFind = nullptr, *PMSetLnk = nullptr,
            *PMHoseiSet = nullptr, *PMGetTnkRyou = nullptr, *PMWorkRestday = nullptr,
            *PMWorkHoliday = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    // Says that a command of a dialog not built yet is not ready.
    static void NotReady(const QString &caption);
    QAction *NewAction(const char *name, const QString &caption, const char *icon);
    // Each of Items runs Command under the command guard, its failure reported.
    void BindCommand(std::initializer_list<QAction *> items, const std::function<void()> &command);
    std::unique_ptr<TCoEditCore> m_core;

private:
    void FitMinimumSize();
    void CreateScheduleMenus();
    // The history slot chosen in the history dialog (after the offer to save); -1 for none.
    int ChooseHistory(int mode);
    // The correction-days dialog over the periods marked in the chart: set (0), copy (1) into
    // the editor's clipboard, or paste (2) from it.
    void EditCorrections(int mode);
    void CreateSpreads();
    void WireSpread(TDesignSpred *spread);
    void SyncTopRow(TDesignSpred *from, TDesignGrid *grid);
    void SyncRow(TDesignGrid *grid);
    void TreeDoubleClick();
    // The tree panel as wide as the active tree's columns (at most half the grid area).
    void FitTreePanel();
    // The work type (level 2) of a row's task; nullptr when it has none.
    const TCoNode *WorkTypeOfRow(TDesignSpred *tree, int row) const;

    std::array<TCoSheetHead, 7> m_heads;
    TCoHoseiSet m_hoseiClipboard;
    bool m_updateLock = false;
    bool m_remembered = false;
    std::array<int, 4> m_sheetIndexes{};
    int m_syncing = 0;
    TFrmFind *m_find = nullptr;
    bool m_fitTree = false;
    int m_dataTopRow = 0;
};

} // namespace zq
