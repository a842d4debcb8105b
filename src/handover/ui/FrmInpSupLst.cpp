// The input-support list editor: set-up, rows on the sheet, the transfer and the contents
// command around the list's headless model.
#include "handover/ui/FrmInpSupLst.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmProgress.h"
#include "foundation/CommandGuard.h"
#include "foundation/IniFile.h"
#include "foundation/MessageService.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ui/WindowUtil.h"
#include "handover/inputsupport/InpSupLst06.h"
#include "handover/ui/FrmInpSeki.h"
#include "handover/ui/PrintOutEx.h"
#include "output/ui/DesignPrintOut.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace zq {

namespace {

constexpr int kListKind = 0xF09000;
const QString kCaption = QStringLiteral("入力支援リスト");

// The progress window of gathering and filling, closed on every path.
class TListProgress : public IUISLProgress
{
public:
    // Shows the window at once; it lasts as long as this object, so the scope of the variable
    // decides when it closes.
    explicit TListProgress(QWidget *owner)
    {
        m_form.LblComment()->setText(QStringLiteral("入力支援リストを作成しています..."));
        m_form.ShowProgress(owner);
    }
    void Start(int maximum) override
    {
        m_form.SetMin(0);
        // A maximum of at least 1 keeps the range from being empty when there is nothing to count.
        m_form.SetMax(std::max(1, maximum));
        // Starts the count afresh, so one window can serve several runs in a row.
        m_position = 0;
    }
    void Step() override { m_form.SetPosition(++m_position); }

private:
    TFrmProgress m_form;
    int m_position = 0;
};

// The parent owns the action, but the action appears in a menu only once the caller adds it. A
// null icon name leaves it without an icon.
QAction *NewItem(QObject *parent, const char *name, const QString &caption, const char *icon)
{
    auto *action = new QAction(caption, parent);
    action->setObjectName(QLatin1String(name));
    if (icon)
        action->setIcon(ControlsIcon(QLatin1String(icon)));
    return action;
}

} // namespace

TFrmInpSupLst::TFrmInpSupLst(TVstDisp &tree, QWidget *owner)
    : TFrmDesign(owner)
    , m_tree(tree)
{
    setObjectName(QStringLiteral("FrmInpSupLst"));
    setWindowIcon(ControlsIcon(QStringLiteral("sheet")));
    // SetupList hands this header to the base form, and BuildLayout takes the sheet's kind and
    // name from it.
    m_header.LsTyp = kListKind;
    m_header.LsNam = kCaption;
    CreateOwnMenus();
    m_printOut = std::make_unique<TPrintOutEx>(*this);
    // The base form gets a plain pointer; ownership stays with m_printOut, which must live as long
    // as the form uses it.
    FPrintOut = m_printOut.get();
    connect(DesignBook, &TDesignSpred::OnKeyDown, this,
            [this](TDesignGrid *, int &key, TShiftState) { BookKeyDown(key); });
    // The text sent with the signal is ignored because BookSetEditText reads the finished value
    // from the cell.
    connect(DesignBook, &TDesignSpred::OnSetEditText, this,
            [this](TDesignGrid *grid, int col, int row, const QString &, bool &) {
                BookSetEditText(grid, col, row);
            });
    connect(DesignBook, &TDesignSpred::OnMouseDown, this,
            [this](TDesignGrid *grid, Qt::MouseButton button, TShiftState shift, int x, int y) {
                // Lets right presses and left double-clicks through; a single left press ends
                // here. BookMouseDown relies on this when it treats a left press as a
                // double-click.
                if (button == Qt::LeftButton && !(shift & ssDouble))
                    return;
                BookMouseDown(grid, button, x, y);
            });
}

TFrmInpSupLst::~TFrmInpSupLst()
{
    DesignBook->Clear();
}

// Adds the list's own commands to the base form's menus. Each pop-up item is a separate action
// beside its main-menu twin: both run the same handler, and SetMenus copies the state from the
// main item to the pop-up one.
void TFrmInpSupLst::CreateOwnMenus()
{
    MIExcelForm = NewItem(this, "MIExcelForm", QStringLiteral("Excel出力[定型様式]..."), "excel");
    MIFile->insertAction(MIClose, MIExcelForm);
    MIExcelForm->setVisible(false);
    MISuryCopy = NewItem(this, "MISuryCopy", QStringLiteral("計算数量転記"), "update");
    MIInpSeki = NewItem(this, "MIInpSeki", QStringLiteral("積算内容入力"), "sheet-edit");
    MIInpSeki->setVisible(false);
    MIEdit->addSeparator()->setObjectName(QStringLiteral("N3"));
    MIEdit->addAction(MISuryCopy);
    MIEdit->addAction(MIInpSeki);
    PMSuryCopy = NewItem(this, "PMSuryCopy", MISuryCopy->text(), "update");
    PMInpSeki = NewItem(this, "PMInpSeki", MIInpSeki->text(), "sheet-edit");
    PMInpSeki->setVisible(false);
    PopupMenu->addSeparator()->setObjectName(QStringLiteral("N4"));
    PopupMenu->addAction(PMSuryCopy);
    PopupMenu->addAction(PMInpSeki);
    // Wraps a handler so that it runs only if the command guard lets it in and an EZQError ends as
    // a message instead of leaving the slot. Other exceptions are not caught here.
    const auto guarded = [this](void (TFrmInpSupLst::*handler)()) {
        return [this, handler] {
            if (!CommandGuard().Enter())
                return;
            try {
                (this->*handler)();
            } catch (const EZQError &e) {
                ShowError(e.Message());
            }
        };
    };
    for (QAction *a : {MISuryCopy, PMSuryCopy})
        connect(a, &QAction::triggered, this, guarded(&TFrmInpSupLst::MISuryCopyClick));
    for (QAction *a : {MIInpSeki, PMInpSeki})
        connect(a, &QAction::triggered, this, guarded(&TFrmInpSupLst::MIInpSekiClick));
    connect(MIExcelForm, &QAction::triggered, this, guarded(&TFrmInpSupLst::MIExcelFormClick));
}

void TFrmInpSupLst::SetupList()
{
    // Only the header is passed; the list works on the tree given to the constructor, so the base
    // form gets no node or host data.
    Setup(nullptr, nullptr, &m_header, nullptr, nullptr, nullptr, nullptr);
}

// Prepares the list in a fixed order: the data come first because the layout needs the number of
// revisions, then the layout, because the rows are placed by it, and then the title, whose head
// texts come from the loaded design.
void TFrmInpSupLst::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems,
                          void *hostRow, void *callerData, void *xlsCtrl)
{
    TFrmDesign::Setup(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl);
    // m_model is null until this line runs; RecordAt and SetMenus test for that and can be called
    // earlier.
    m_model = std::make_unique<TInpSupLstModel>(m_tree, TUISLConfigObj::FromOptions(GlobalSettings),
                                                TUISLOptions::FromOptions(GlobalSettings));
    const TUISLConfigObj &config = m_model->Config;
    // Neither of these two forms offers the view and print commands.
    if (config.FormQOB || config.FormGYO)
        for (QAction *item : {MIView, MIPrint, TBView, TBPrint})
            item->setVisible(false);
    MIInpSeki->setVisible(config.FormGYO);
    PMInpSeki->setVisible(config.FormGYO);
    // Page and cell property items in the order the list shows them; the others are hidden.
    ShowPropertyItems({1, 3, 6, 9, 10, 11, 16, 17, 18},
                      {22, 12, 13, 16, 15, 17, 18, 19, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const TWaitCursor busy;
    ClearBookInColors();
    LoadData();
    BuildLayout();
    BuildRows(true);
    SetTitle();
    // Reset at the end, so nothing done while loading and building counts as a change by the user.
    m_model->QuantitiesTransferred = m_model->ContentsChanged = false;
}

void TFrmInpSupLst::LoadData()
{
    TFrmDesign::LoadData();
    // Lives until the end of this method, so its window is gone before BuildRows opens one of its
    // own.
    TListProgress progress(this);
    m_model->Load(&progress);
}

void TFrmInpSupLst::BuildLayout()
{
    m_layout = UISLLayout(m_model->Config, m_model->Design.RevisionCount);
    m_head = TSheetHead();
    // Shown always; printed as the settings say.
    const TUISLConfigObj &c = m_model->Config;
    m_head.Items[hiKoji] = c.KojiName ? 3 : 1;
    m_head.Items[hiJigo] = c.JigoKbn ? 3 : 1;
    m_head.Items[hiKubn] = c.KojiKbn ? 3 : 1;
    const TSheetPair pair =
        BuildUISLSheet(*WorkGrid()->Book(), *FootGrid()->Book(), m_layout, m_header.LsNam, &m_head);
    (void)pair;
    ShowBuiltBook(m_header.LsTyp, false, CursorDown);
    StoreBaseLayout();
    // Kept for RefreshPlanCells and tied to the current layout, so it has to be made anew whenever
    // m_layout changes.
    m_cells =
        std::make_unique<TUISLCellMaker>(m_model->Config, m_layout, m_model->Design.RevisionCount,
                                         m_model->Design.RenkeiKubn, m_model->Options);
}

// Converts a sheet row to an index in the model. With the first data row at 4 and ten records, row
// 4 gives record 0, while row 3 (index -1) and row 14 (index 10) give nullptr. The model keeps
// ownership of the record.
TSupObj *TFrmInpSupLst::RecordAt(int row) const
{
    const int index = row - m_layout.FirstDataRow();
    if (!m_model || index < 0 || index >= int(m_model->Rows.size()))
        return nullptr;
    return m_model->Rows[size_t(index)].get();
}

// The caller must hold the result in a named variable: a discarded guard would end the pause at
// once. The guard refers to the sheet, which therefore has to outlive it. It also runs when an
// exception leaves the caller's scope.
TFrmInpSupLst::TRecalcPause TFrmInpSupLst::PauseRecalc(TSheet &work)
{
    work.AutoCalc = 0;
    return TRecalcPause([this, &work] {
        work.AutoCalc = 1;
        DesignBook->Recalculate();
        DesignBook->UpdateGrids(7);
        QApplication::processEvents();
    });
}

void TFrmInpSupLst::BuildRows(bool rebuild)
{
    TSheet &work = *WorkGrid()->Sheet();
    // Declared before the progress window and so destroyed after it: the window closes first, then
    // the sheet is recalculated.
    const auto done = PauseRecalc(work);
    TUISLCellMaker maker(m_model->Config, m_layout, m_model->Design.RevisionCount,
                         m_model->Design.RenkeiKubn, m_model->Options);
    TListProgress progress(this);
    // The result says whether the list has remarks that can be edited; BookKeyDown depends on it.
    m_editableRemarks = FillUISLRows(work, m_layout, m_model->Rows, maker, rebuild, &progress);
}

void TFrmInpSupLst::SetTitle()
{
    TFrmDesign::SetTitle();
    // Replaces the window title set by the base call.
    setWindowTitle(kCaption);
    const TUISLDesign &d = m_model->Design;
    HeadValues[hiKoji]->setText(WrapTextLines(d.KojiName, 30, 3, true, QStringLiteral("\r\n")));
    HeadValues[hiJigo]->setText(d.KojiJigo);
    HeadValues[hiKubn]->setText(d.KojiKubnName);
    // Comes after the three head texts are set, so that the arrangement takes account of them.
    ArrangeHead();
}

void TFrmInpSupLst::SetDesignMode(bool value)
{
    TFrmDesign::SetDesignMode(value);
    // Follows the base call so that it has the last word on whether these items are visible.
    HideInsertItems();
}

// Adjusts the base form's menu state to this list. The commands that act on cells need the work
// grid to be active and no whole rows or columns selected.
void TFrmInpSupLst::SetMenus()
{
    TFrmDesign::SetMenus();
    TDesignGrid *work = WorkGrid();
    const bool wholeSel = work->Sheet() && (work->HasSelectedRows() || work->HasSelectedCols());
    // No active grid counts as the work grid being active.
    const bool workActive = DesignBook->ActiveGrid() == work || !DesignBook->ActiveGrid();
    for (QAction *item : {MICut, MICopy, MIPaste, MIDelete})
        item->setEnabled(!wholeSel && workActive);
    for (QAction *item : {MIInsert, MISelectAll, PMInsert, PMSelectAll, MILsEdit, PMLsEdit})
        if (item)
            item->setVisible(false);
    MIEditEntry->menuAction()->setVisible(false);
    if (PMEditEntry)
        PMEditEntry->menuAction()->setVisible(false);
    if (m_model && m_model->Config.FormGYO) {
        const TSupObj *record = RecordAt(work->Row());
        // Matches the test in MIInpSekiClick, which does nothing for records below level 2.
        MIInpSeki->setEnabled(workActive && record && record->Level > 1);
    }
    MIExcelForm->setVisible(m_model && IsKenCode06(m_model->Design.KenCode));
    // Must stay last, since it copies the states settled above to the pop-up items.
    for (const auto &[copy, original] :
         {std::pair{PMCut, MICut}, std::pair{PMCopy, MICopy}, std::pair{PMPaste, MIPaste},
          std::pair{PMDelete, MIDelete}, std::pair{PMInpSeki, MIInpSeki},
          std::pair{PMSuryCopy, MISuryCopy}}) {
        copy->setEnabled(original->isEnabled());
        copy->setVisible(original->isVisible());
    }
}

void TFrmInpSupLst::BookKeyDown(int &key)
{
    // Clearing the key through the reference swallows Enter in lists where no remark can be
    // edited.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_editableRemarks)
        key = 0;
}

// Takes a remark over into its record once the cell editor is closed; while it is open, the call
// is ignored. Other grids and columns are ignored too, and RecordAt filters out rows without a
// record.
void TFrmInpSupLst::BookSetEditText(TDesignGrid *grid, int col, int row)
{
    if (grid != WorkGrid() || grid->EditorMode() || col != m_layout.Roles.Remarks)
        return;
    if (TSupObj *record = RecordAt(row))
        record->Remarks = grid->Sheet()->GetCell(col, row, 0)->ValueText(0);
}

// Copies the whole remarks column into the records, for changes that do not arrive cell by cell,
// such as a paste. Record i stands in row FirstDataRow() + i. Only elements are read, and the two
// special forms are skipped altogether.
void TFrmInpSupLst::TakeRemarks()
{
    if (m_model->Config.FormQOB || m_model->Config.FormGYO)
        return;
    TSheet &work = *WorkGrid()->Sheet();
    for (int i = 0; i < int(m_model->Rows.size()); ++i) {
        TSupObj &record = *m_model->Rows[size_t(i)];
        if (record.IsElement())
            record.Remarks =
                work.GetCell(m_layout.Roles.Remarks, m_layout.FirstDataRow() + i, 0)->ValueText(0);
    }
}

void TFrmInpSupLst::MIPasteClick()
{
    TFrmDesign::MIPasteClick();
    // The paste writes to the sheet alone, so the records are brought into line afterwards.
    TakeRemarks();
}

void TFrmInpSupLst::MITopicClick()
{
    if (!ShowManual(QStringLiteral("INPSUPLST")))
        ShowInfo(QStringLiteral("マニュアルが見つかりません。"));
}

void TFrmInpSupLst::MISuryCopyClick()
{
    // The wording follows the design: a changed design is asked about the changed quantities, any
    // other about the original ones.
    const QString question =
        (m_model->Design.Changed() ? QStringLiteral("変更設計数量に転記します。")
                                   : QStringLiteral("元計算数量を元設計数量に転記します。")) +
        QStringLiteral("\r\nよろしいですか？");
    const MsgAnswer answer = Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                                             question, MsgButtons::YesNo, MsgAnswer::No);
    if (answer == MsgAnswer::Yes) {
        m_model->TransferCalcToPlan();
        RefreshPlanCells();
    }
    SetModified(true);
}

// Brings the plan and received cells into line with the records after a transfer, without
// rebuilding the rows. Each row's current texts are read, passed through the cell maker and
// written back.
void TFrmInpSupLst::RefreshPlanCells()
{
    TSheet &work = *WorkGrid()->Sheet();
    const auto done = PauseRecalc(work);
    const TUISLRoles &r = m_layout.Roles;
    const bool previous = m_model->Options.MarumeLv6SuryCopy;
    for (int i = 0; i < int(m_model->Rows.size()); ++i) {
        const TSupObj &record = *m_model->Rows[size_t(i)];
        const int row = m_layout.FirstDataRow() + i;
        TUISLRowCells cells;
        // Filled with the present texts first, so a cell that RefreshPlan leaves alone is written
        // back unchanged.
        for (int c : {r.Plan[0], r.Plan[1], r.Recv[0], r.Recv[1]}) {
            cells.First[size_t(c)] = work.GetCell(c, row, 0)->ValueText(0);
            cells.Second[size_t(c)] = work.GetCell(c, row, 0)->ValueText(1);
        }
        // The rounding option counts for elements only; for other records the argument is false.
        m_cells->RefreshPlan(record, previous && record.IsElement(), cells);
        for (int c : {r.Plan[0], r.Plan[1], r.Recv[0], r.Recv[1]}) {
            work.SetCellValue(c, row, false, false, cells.First[size_t(c)], 0);
            // The second text is written if either the new or the old one is non-empty. An old "5"
            // with a new empty text is therefore cleared, while a cell that had none and gets none
            // is left alone.
            if (!cells.Second[size_t(c)].isEmpty() ||
                !work.GetCell(c, row, 0)->ValueText(1).isEmpty())
                work.SetCellValue(c, row, false, false, cells.Second[size_t(c)], 1);
        }
    }
}

// Edits the contents of the record at the cursor. The record and the row's cells change only after
// the dialog is accepted; any other result leaves both as they were.
void TFrmInpSupLst::MIInpSekiClick()
{
    TSupObj *record = RecordAt(WorkGrid()->Row());
    if (!record || record->Level < 2)
        return;
    TFrmInpSeki dialog(this);
    // The J codes are offered only for elements whose Special is 0.
    dialog.Setup(record->Level, record->IsElement() && record->Special == 0, record->Contents,
                 record->Name);
    const int result = RunContentsDialog ? RunContentsDialog(dialog) : dialog.ShowOver(this);
    if (result != QDialog::Accepted)
        return;
    record->Contents = dialog.ContentsText();
    // The inner block ends the pause, so the sheet is recalculated before the list is marked as
    // modified.
    TSheet &work = *WorkGrid()->Sheet();
    {
        const auto done = PauseRecalc(work);
        TSekiTXMLTag contents;
        // The stored text is parsed again to obtain the three texts for the name columns, so the
        // cells show what the record now holds.
        contents.LoadContents(record->Contents);
        const int row = WorkGrid()->Row();
        const TUISLRoles &r = m_layout.Roles;
        work.SetCellValue(r.Names[1], row, false, false, contents.SelectText, 0);
        work.SetCellValue(r.Names[2], row, false, false, contents.ReasonText, 0);
        work.SetCellValue(r.Names[3], row, false, false, contents.BasisText, 0);
    }
    m_model->ContentsChanged = true;
    SetModified(true);
}

void TFrmInpSupLst::MIExcelFormClick()
{
    ExportFormWorkbook();
}

void TFrmInpSupLst::ExportFormWorkbook()
{
    // Without a job there is nothing to export with, and the command ends silently.
    std::unique_ptr<TXlsCtrlJob> job = NewXlsCtrlJob(this);
    if (!job)
        return;
    bool changed = false;
    // Sets the flag if the design's name had to be altered to serve as a file name; the user is
    // then told before the file is chosen.
    const QString proposal = Sup06FileName(m_model->Design.KojiName, changed);
    if (changed)
        ShowInfo(QStringLiteral(
                     "%1に使用出来ない文字が含まれています。\r\n「%2」の文字は、%3に変換します。")
                     .arg(QStringLiteral("ファイル名"), QStringLiteral("\\/:.;*?\"<>|"),
                          QStringLiteral("全角")));
    const std::optional<TExcelTarget> target =
        ChooseExportFile ? ChooseExportFile(*job, proposal) : job->ExecuteExportDialog(proposal);
    if (!target)
        return;
    const QString file = target->FileName;
    const QString ext = QFileInfo(file).suffix().toLower();
    // The lower-cased extension picks the format: "List.XLSX" gives 2007, while "xls", any other
    // extension or none gives 2003.
    const int version = ext == u"xlsx" || ext == u"xlsm" ? 2007 : 2003;
    // The job object is handed over here and must not be used afterwards. The lambda refers to
    // local variables such as the file name and version, so it has to run before this method
    // returns.
    RunBookJob(
        std::move(job), this, file,
        [&](TZQXlsCtrl &ctrl) {
            TSup_06List list;
            Sup06BuildList(m_tree, list);
            ctrl.Progress().SetStepMode(false);
            Sup06WriteBook(file, version, xbAuto, ctrl, list);
        },
        OpenWrittenBook);
}

// Serves the business-support form only. Presses outside the work grid, on headings, in column 0
// or on rows without a record are ignored.
void TFrmInpSupLst::BookMouseDown(TDesignGrid *grid, Qt::MouseButton button, int x, int y)
{
    if (!m_model || !m_model->Config.FormGYO || grid != WorkGrid())
        return;
    int col = 0, row = 0;
    grid->MouseToCell(x, y, col, row);
    const bool dataCell = col >= 1 && row > grid->GetFixedRows() && RecordAt(row);
    if (!dataCell)
        return;
    if (button == Qt::RightButton) {
        // Moves the cursor to the row under the mouse, because the contents command works on the
        // cursor's row.
        grid->GotoCell(col, row);
        return;
    }
    if (button == Qt::LeftButton && grid->Sheet()->GetCellMethod(col, row)->GetCellBool(0)) {
        // A press on a fixed column (the names) does not move the cursor: the contents are
        // those of the row double-clicked, not of the one the cursor stood on.
        grid->GotoCell(col, row);
        MIInpSekiClick();
    }
}

void TFrmInpSupLst::SaveData()
{
    // Brings the records up to date with the sheet before the model stores them.
    TakeRemarks();
    m_model->Save();
    TFrmDesign::SaveData();
}

bool ShowInputSupportList(TVstDisp &tree, QWidget *owner)
{
    TFrmInpSupLst list(tree, owner);
    list.SetupList();
    list.ShowModalOver(owner);
    // Read after the modal run has ended and before the local list is destroyed.
    return list.FSaved;
}

} // namespace zq
