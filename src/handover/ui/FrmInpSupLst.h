#pragma once
// The input-support list editor: the whole design's picked-up items and estimating elements on
// the base sheet form, with the transfer of calculated quantities (計算数量転記), editable
// element remarks in the standard layouts and, in the business-support form, the entry of
// estimating contents (積算内容入力).
#include "handover/inputsupport/InpSupLstModel.h"
#include "handover/inputsupport/UISLCells.h"
#include "handover/inputsupport/UISLLayout.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/FrmDesign.h"

#include <QScopeGuard>
#include <functional>
#include <memory>
#include <optional>

namespace zq {

class TFrmInpSeki;
class TXlsCtrlJob;
class TPrintOutEx;
class TVstDisp;

class TFrmInpSupLst : public TFrmDesign
{
    Q_OBJECT
public:
    explicit TFrmInpSupLst(TVstDisp &tree, QWidget *owner = nullptr);
    ~TFrmInpSupLst() override;

    // Sets the list up on the open design with the settings of the option record.
    void SetupList();
    void Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
               void *callerData, void *xlsCtrl) override;
    void SetDesignMode(bool value) override;
    void SetTitle() override;
    void LoadData() override;
    void SaveData() override;
    void SetMenus() override;
    void MIPasteClick() override;
    void MITopicClick() override;

    void MISuryCopyClick();
    void MIInpSekiClick();
    void MIExcelFormClick();
    // "Excel出力[定型様式]...": the 06 form's quantity summary written to the file chosen and
    // opened in the spreadsheet program, unless it failed or was aborted.
    void ExportFormWorkbook();
    // The file chosen for a proposed name (nothing: cancelled), and how a finished book is
    // opened; tests put their own here.
    std::function<std::optional<TExcelTarget>(TXlsCtrlJob &job, const QString &proposal)>
        ChooseExportFile;
    std::function<void(const QString &fileName)> OpenWrittenBook;

    TInpSupLstModel &Model() const { return *m_model; }
    const TUISLLayout &Layout() const { return m_layout; }
    // The record of a work-grid row; nullptr for heading rows and rows past the list.
    TSupObj *RecordAt(int row) const;
    bool EditableRemarks() const { return m_editableRemarks; }
    // Runs the contents dialog (tests script it); the default shows it over the list.
    std::function<int(TFrmInpSeki &dialog)> RunContentsDialog;

    QAction *MIExcelForm = nullptr;
    QAction *MISuryCopy = nullptr;
    QAction *MIInpSeki = nullptr;
    QAction *PMSuryCopy = nullptr;
    QAction *PMInpSeki = nullptr;

private:
    void CreateOwnMenus();
    void BuildLayout();
    void BuildRows(bool rebuild);
    // Automatic recalculation off until the pause ends; then the sheet is recalculated and laid
    // out again.
    using TRecalcPause = QScopeGuard<std::function<void()>>;
    TRecalcPause PauseRecalc(TSheet &work);
    void RefreshPlanCells();
    void TakeRemarks();
    void BookKeyDown(int &key);
    void BookSetEditText(TDesignGrid *grid, int col, int row);
    void BookMouseDown(TDesignGrid *grid, Qt::MouseButton button, int x, int y);

    TVstDisp &m_tree;
    TLsObj m_header;
    TSheetHead m_head;
    std::unique_ptr<TInpSupLstModel> m_model;
    TUISLLayout m_layout;
    std::unique_ptr<TUISLCellMaker> m_cells;
    std::unique_ptr<TPrintOutEx> m_printOut;
    bool m_editableRemarks = false;
};

// The main window's command: the list of the open design shown over Owner; true when it stored
// something. A failure while it is set up propagates.
bool ShowInputSupportList(TVstDisp &tree, QWidget *owner);

} // namespace zq
