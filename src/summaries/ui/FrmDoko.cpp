#include "summaries/ui/FrmDoko.h"

#include "database/DbZQ.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQResource.h"
#include "mainwindow/InstallOptions.h"
#include "mainwindow/MainWork.h"
#include "output/XlsCtrl.h"
#include "output/ui/DesignPrintOut.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "summaries/DokoPrint.h"
#include "summaries/DokoSheet.h"
#include "summaries/ui/FrmSumX.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QScopeGuard>

namespace zq {

namespace {

constexpr uint8_t kHidden = 255;

// The property items the summary shows, in their panel order; the others are hidden.
uint8_t PageRow(int item)
{
    static const std::pair<int, uint8_t> rows[] = {{1, 0},  {3, 1},  {6, 2},  {9, 3}, {10, 4},
                                                   {11, 5}, {16, 6}, {17, 7}, {18, 8}};
    for (const auto &[i, row] : rows)
        if (i == item)
            return row;
    return kHidden;
}

// The summary's print, preview and Excel output: form 1 of its own writer.
class TDokoPrintOut : public TDesignPrintOut
{
public:
    explicit TDokoPrintOut(TFrmDoko &form)
        : TDesignPrintOut(&form)
        , m_form(form)
    {
    }
    void OutputBook(TXlsBook &book, TAXType &entry) override { m_form.WriteSheet(book, entry); }

private:
    TFrmDoko &m_form;
};

} // namespace

TFrmDoko::TFrmDoko(TDbZQ &db, TVstDisp &tree, QWidget *owner)
    : TFrmDesign(owner)
    , m_db(db)
    , m_tree(tree)
{
    setObjectName(QStringLiteral("FrmDoko"));
    m_printOut = std::make_unique<TDokoPrintOut>(*this);
    FPrintOut = m_printOut.get();
    m_sheet.LsTyp = kDokoSheetKind;
    m_sheet.LsNam = QStringLiteral("残土集計表");
}

TFrmDoko::~TFrmDoko()
{
    DesignBook->Clear();
}

TSheet *TFrmDoko::Work() const
{
    return WorkGrid()->Sheet();
}

TSheet *TFrmDoko::Foot() const
{
    return FootGrid()->Sheet();
}

TModObj *TFrmDoko::EntryOfRow(int row) const
{
    const int i = Work() ? row - Work()->FirstDataRow() : -1;
    return i >= 0 && i < int(RowEntries.size()) ? RowEntries[size_t(i)] : nullptr;
}

void TFrmDoko::SetupSummary()
{
    Setup(nullptr, nullptr, &m_sheet, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < kPropItems; ++i) {
        SetPageItem(i, PageRow(i));
        SetCellItem(i, SummaryCellRow(i));
    }
    ApplyColors(DesignBook);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    DesignBook->Clear();
    Model.Load(m_db, m_tree);
    const TSheetPair pair = LayDokoSheet(*WorkGrid()->Book(), *FootGrid()->Book(), Model, m_head);
    DesignBook->RebuildTabs();
    DesignBook->SetSheetIndex(0);
    WorkGrid()->SetLsTyp(m_sheet.LsTyp);
    FootGrid()->SetLsTyp(m_sheet.LsTyp);
    WorkGrid()->SetASelectAll(false);
    WorkGrid()->SetAEnterCursor(CursorRight);
    RowEntries = FillDokoSheet(*pair.Work, *pair.Foot, Model);
    DesignBook->Recalculate();
    DesignBook->UpdateGrids(7);
    StoreBaseLayout();
    SetTitle();
    SetModified(false);
}

void TFrmDoko::SetDesignMode(bool value)
{
    TFrmDesign::SetDesignMode(value);
    for (QAction *item : {MIInsert, MISelectAll, N_AfterInsert, PMInsert, PMSelectAll})
        if (item)
            item->setVisible(false);
}

void TFrmDoko::SetTitle()
{
    TFrmDesign::SetTitle();
    setWindowTitle(m_sheet.LsNam);
    const std::optional<TWorkAttributes> work = ReadOpenWork(m_db);
    if (!work)
        return;
    if (HeadValues[hiKoji])
        HeadValues[hiKoji]->setText(
            WrapTextLines(work->KojiName, 30, 3, true, QStringLiteral("\r\n")));
    if (HeadValues[hiJigo])
        HeadValues[hiJigo]->setText(work->KojiJigo);
    if (HeadValues[hiKubn])
        HeadValues[hiKubn]->setText(work->KojiKubnName);
}

void TFrmDoko::SetMenus()
{
    TFrmDesign::SetMenus();
    TDesignGrid *work = WorkGrid();
    const bool whole = work->HasSelectedCols() || work->HasSelectedRows();
    for (QAction *item : {MICut, MICopy, MIPaste, MIDelete, PMCut, PMCopy, PMPaste, PMDelete})
        if (item)
            item->setEnabled(!whole);
    // A synthetic sheet has no settings of its own.
    for (QAction *item : {MILsEdit, PMLsEdit})
        if (item) {
            item->setVisible(false);
            item->setEnabled(false);
        }
}

void TFrmDoko::DesignBookSetEditText(TDesignGrid *grid, int col, int row)
{
    TFrmDesign::DesignBookSetEditText(grid, col, row);
    if (!grid || grid != WorkGrid() || grid->EditorMode())
        return;
    TModObj *entry = EntryOfRow(row);
    if (!entry)
        return;
    TSheet &work = *Work();
    const QString typed = work.GetCell(col, row, 0)->Texts[0];
    QString shown;
    if (col == TDokoModel::kColChangeRate && entry->HasVolumes())
        shown = Model.AcceptChangeRate(*entry, typed);
    else if (col == TDokoModel::kColUseRate && entry->HasVolumes())
        shown = Model.AcceptUseRate(*entry, typed);
    else if (col == Model.RemarkColumn())
        shown = Model.AcceptRemark(*entry, typed);
    else
        return;
    const auto relayout = qScopeGuard([this] {
        Work()->AutoCalc = 1;
        DesignBook->Recalculate();
        DesignBook->UpdateGrids(7);
    });
    work.AutoCalc = 0;
    work.SetCellValue(col, row, false, false, shown, 0);
    ShowDokoRow(work, row, *entry);
    ShowDokoFoot(*Foot(), Model);
}

void TFrmDoko::MIPasteClick()
{
    TFrmDesign::MIPasteClick();
    TDesignGrid *grid = WorkGrid();
    const int col = grid->Col(), row = grid->Row();
    if (!EntryOfRow(row))
        return;
    const QString pasted = Work()->GetCell(col, row, 0)->Texts[0];
    Work()->SetCellValue(col, row, false, false, pasted.trimmed(), 0);
    DesignBookSetEditText(grid, col, row);
}

void TFrmDoko::WriteSheet(TXlsBook &book, TAXType &entry)
{
    if (RowEntries.empty())
        throw EZQError(QStringLiteral("出力するデータはありません。"));
    const std::optional<TWorkAttributes> work = ReadOpenWork(m_db);
    const TZQResource *resource = ZQResource();
    TDokoPrintSetup setup = DokoPrintSetup(
        book.GetKind() == xkPrint, Model.RevisionCount,
        resource && ReadInstallOptions(*resource).OPTBASNM, work ? work->KojiName : QString(),
        work ? work->KojiJigo : QString(), work ? work->KojiKubnName : QString());
    if (const TColorPalette *palette = Work()->GetPalette())
        for (int i = 0; i < TColorPalette::Count; ++i)
            setup.Palette.push_back(palette->GetColor(i));
    TQuietProgress quiet;
    IXlsProgress &progress = FXlsCtrl ? FXlsCtrl->Progress() : quiet;
    const bool print = book.GetKind() == xkPrint;
    if (!WriteDokoForm1(book, entry.SheetName, entry.Header, Model, *Work(), *Foot(), setup,
                        progress) ||
        print)
        return;
    // A book also gets the list by soil class, as its second sheet.
    const QString second =
        FXlsCtrl ? FXlsCtrl->UniqueSheetName(entry, 1) : entry.SheetName + QStringLiteral("^1");
    WriteDokoForm2(book, second, entry.Header, Model, setup, progress);
}

void TFrmDoko::SaveData()
{
    Model.Save(m_db);
    TFrmDesign::SaveData();
}

void ShowSurplusSoilSummary(TDbZQ &db, TVstDisp &tree, QWidget *owner)
{
    TFrmDoko form(db, tree, owner);
    form.SetupSummary();
    form.ShowModalOver(owner);
}

} // namespace zq
