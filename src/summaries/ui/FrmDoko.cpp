/*
 * Shows the surplus-soil model in a body sheet, a foot sheet and a tree pane, and takes typed
 * rates and remarks back into it. SetupSummary loads the model, lays the sheets and fills
 * RowEntries, which ties each body row to its entry and which editing and output depend on. Typed
 * cells and pasted blocks both end in TakeEntries, where the model accepts the text and the row
 * and foot are shown again. Saving and output work from the model, and printing runs through a
 * small print-out class that calls back into the form.
 */
#include "summaries/ui/FrmDoko.h"

#include "database/DbZQ.h"
#include "foundation/LibNumber.h"
#include "foundation/NumberEntry.h"
#include "foundation/SheetKinds.h"
#include "foundation/StationText.h"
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

// The summary's print, preview and Excel output: form 1 of its own writer.
class TDokoPrintOut : public TDesignPrintOut
{
public:
    explicit TDokoPrintOut(TFrmDoko &form)
        : TDesignPrintOut(&form)
        , m_form(form)
    {
    }
    // Replaces the base output entirely; the form writes the book itself.
    void OutputBook(TXlsBook &book, TAXType &entry) override { m_form.WriteSheet(book, entry); }

private:
    TFrmDoko &m_form;
};

} // namespace

TFrmDoko::TFrmDoko(TDbZQ &db, TVstDisp &tree, QWidget *owner)
    : TFrmPaneSummary(db, kDokoSheetKind, QStringLiteral("残土集計表"), QStringLiteral("FRMDOKO"),
                      owner)
    , m_tree(tree)
{
    setObjectName(QStringLiteral("FrmDoko"));
    m_printOut = std::make_unique<TDokoPrintOut>(*this);
    // The base gets a plain pointer, while m_printOut keeps the ownership and so has to live as
    // long as the form.
    FPrintOut = m_printOut.get();
}

// Defined here because the form's header only forward-declares TDesignPrintOut, and unique_ptr
// needs the full type to delete it.
TFrmDoko::~TFrmDoko() = default;

TSheet *TFrmDoko::Work() const
{
    return WorkGrid()->Sheet();
}

TSheet *TFrmDoko::Foot() const
{
    return FootGrid()->Sheet();
}

// Turns a sheet row into an index of RowEntries: with a first data row of 4, row 6 gives index 2.
// Rows above the data, rows past the last entry and a form without a sheet give null.
TModObj *TFrmDoko::EntryOfRow(int row) const
{
    const int i = Work() ? row - Work()->FirstDataRow() : -1;
    return i >= 0 && i < int(RowEntries.size()) ? RowEntries[size_t(i)] : nullptr;
}

void TFrmDoko::SetupSummary()
{
    SetupSheet();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    DesignBook->Clear();
    // The layout, the rows and the pane are all built from the model, so it is loaded before any
    // of them.
    Model.Load(m_db, m_tree);
    const TSheetPair pair = LayDokoSheet(*WorkGrid()->Book(), *FootGrid()->Book(), Model, m_head);
    DesignBook->RebuildTabs();
    DesignBook->SetSheetIndex(0);
    WorkGrid()->SetLsTyp(m_sheet.LsTyp);
    FootGrid()->SetLsTyp(m_sheet.LsTyp);
    WorkGrid()->SetASelectAll(false);
    WorkGrid()->SetAEnterCursor(CursorRight);
    // The pointers belong to the model just loaded, so the list has to be filled anew after each
    // Load.
    RowEntries = FillDokoSheet(*pair.Work, *pair.Foot, Model);
    FillPane();
    DesignBook->Recalculate();
    DesignBook->UpdateGrids(7);
    StoreBaseLayout();
    SetTitle();
    // Comes last, so that the summary opens as unmodified whatever the filling did.
    SetModified(false);
}

// parents[n] is the node that an entry of level n goes under, and every slot starts as the pane's
// root. For levels 0, 1, 2, 2 the second level 2 entry lands beside the first, since a node fills
// only the slots deeper than its own.
void TFrmDoko::FillPane()
{
    std::array<TVstNode *, 8> parents{};
    parents.fill(ClearPane(m_tree, -1));
    for (const auto &e : Model.Entries) {
        // Levels outside 0 to 5 get no node, which also keeps the index into parents in range.
        if (e->Level < 0 || e->Level > 5)
            continue;
        auto record = NewTrObj(qint16(e->Level));
        record->TrGrp = e->ListKind;
        record->TrCode = e->Code;
        record->TrNam = e->Name;
        record->TrKika = e->Kika;
        record->TrTani = e->Unit;
        record->TrStd = e->DispFlag1;
        record->TrSpc = e->DispFlag2;
        TVstNode *node = AddPaneNode(parents[size_t(e->Level)], std::move(record));
        // Filling every deeper slot covers a skipped level, so a level 3 entry right after level 1
        // hangs under that one, and it replaces nodes left from an earlier branch.
        for (size_t deeper = size_t(e->Level) + 1; deeper < parents.size(); ++deeper)
            parents[deeper] = node;
        // Only levels 2 and deeper have a body row, so RowNodes follows the order of the rows and
        // not of all nodes.
        if (e->Level >= 2)
            RowNodes.push_back(node);
    }
    FinishPane();
}

// Narrows what the base allowed and never enables anything. A selection of several cells loses
// cut, copy, paste and delete; a single protected cell keeps copy only.
void TFrmDoko::SetMenus()
{
    TFrmPaneSummary::SetMenus();
    TDesignGrid *work = WorkGrid();
    if (!work->hasFocus() || !Work())
        return;
    const TGridRect sel = work->Selection();
    const bool single = sel.Left == sel.Right && sel.Top == sel.Bottom;
    const TCellObj *cell = Work()->GetCell(work->Col(), work->Row(), 2);
    const bool locked = cell && cell->Protect != 0;
    for (QAction *item : {MICut, MIPaste, MIDelete})
        if ((single && locked) || !single)
            item->setEnabled(false);
    if (!single)
        MICopy->setEnabled(false);
    // Has to follow the changes above, so that the popup shows the same states as the menu.
    MirrorPopupItems();
}

void TFrmDoko::DesignBookSetEditText(TDesignGrid *grid, int col, int row)
{
    TFrmDesign::DesignBookSetEditText(grid, col, row);
    // Only finished texts of the body grid are taken; while the cell editor is still open the text
    // is left alone.
    if (!grid || grid != WorkGrid() || grid->EditorMode())
        return;
    TakeEntries({{col, row}});
}

// Works in two passes over the cells, first reading all texts and then handing each to its entry.
// A cell whose row has no entry, or whose column the entry does not take, is skipped; if all are
// skipped, neither the foot nor the layout is refreshed.
void TFrmDoko::TakeEntries(const std::vector<std::pair<int, int>> &cells)
{
    TSheet &work = *Work();
    // Switches calculation back on and recalculates once for the whole batch, also when a step
    // below throws.
    auto relayout = qScopeGuard([this] {
        Work()->AutoCalc = 1;
        DesignBook->Recalculate();
        DesignBook->UpdateGrids(7);
    });
    work.AutoCalc = 0;
    // All texts are read first: showing a row again rewrites its other rate.
    QStringList texts;
    for (const auto &[col, row] : cells)
        texts << work.GetCell(col, row, 0)->Texts[0];
    bool taken = false;
    for (size_t i = 0; i < cells.size(); ++i) {
        const auto [col, row] = cells[i];
        TModObj *entry = EntryOfRow(row);
        if (!entry)
            continue;
        const QString &typed = texts[qsizetype(i)];
        // An entry without volumes takes no rate, so a text in its rate columns is passed over.
        const bool rate = (col == TDokoModel::kColChangeRate || col == TDokoModel::kColUseRate) &&
                          entry->HasVolumes();
        const bool change = col == TDokoModel::kColChangeRate;
        // Rates are read by their digits: an exponent is written out first, and a rate too large
        // for digits is refused.
        QString digits = HalfWidthIfNumber(typed.trimmed());
        Extended value = 0;
        QString shown;
        if (rate &&
            !StorableNumber(change ? QStringLiteral("土量変化率") : QStringLiteral("使用率"),
                            digits, value))
            shown = change ? entry->ChangeRate : entry->UseRate;
        else if (rate && change)
            shown = Model.AcceptChangeRate(*entry, digits);
        else if (rate)
            shown = Model.AcceptUseRate(*entry, digits);
        else if (col == Model.RemarkColumn())
            shown = Model.AcceptRemark(*entry, typed);
        else
            continue;
        work.SetCellValue(col, row, false, false, shown, 0);
        ShowDokoRow(work, row, *entry);
        taken = true;
    }
    if (!taken) {
        // Nothing was accepted, so calculation is only switched on again and the guard's
        // recalculation is dropped.
        work.AutoCalc = 1;
        relayout.dismiss();
        return;
    }
    ShowDokoFoot(*Foot(), Model);
}

// The texts of the three typed columns are noted for every row before the base paste and compared
// afterwards, which finds the changed cells without knowing the size of the pasted block.
void TFrmDoko::MIPasteClick()
{
    // A block pasted from a spreadsheet changes more cells than the current one: each changed
    // rate and remark is taken as typed, so that what the cells show is computed and stored.
    TSheet *work = Work();
    TDesignGrid *grid = WorkGrid();
    const int col = grid->Col(), row = grid->Row();
    std::vector<std::pair<int, int>> cells;
    QStringList before;
    for (size_t i = 0; work && i < RowEntries.size(); ++i)
        for (const int c : {int(TDokoModel::kColChangeRate), int(TDokoModel::kColUseRate),
                            Model.RemarkColumn()}) {
            cells.emplace_back(c, work->FirstDataRow() + int(i));
            before << work->GetCell(c, cells.back().second, 0)->Texts[0];
        }
    TFrmDesign::MIPasteClick();
    // Stops when there is no sheet, when the paste replaced it, or while the cell editor is open
    // and its text is not yet final.
    if (!work || work != Work() || grid->EditorMode())
        return;
    std::vector<std::pair<int, int>> changed;
    for (size_t i = 0; i < cells.size(); ++i) {
        const auto [c, r] = cells[i];
        const QString pasted = work->GetCell(c, r, 0)->Texts[0];
        // The current cell is taken even if the pasted text equals the old one; other cells only
        // when they differ.
        if ((c == col && r == row) || pasted != before[qsizetype(i)]) {
            work->SetCellValue(c, r, false, false, pasted.trimmed(), 0);
            changed.push_back(cells[i]);
        }
    }
    if (changed.empty())
        return;
    SetModified(true);
    TakeEntries(changed);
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
    // Printing ends after form 1, and so does a book whose form 1 reports false.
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
    // The model goes first: if its save throws, the base save is not reached.
    Model.Save(m_db);
    TFrmDesign::SaveData();
}

// The form lives only for this call. The summary is complete before the window appears, so an
// error while loading shows no half-filled window.
void ShowSurplusSoilSummary(TDbZQ &db, TVstDisp &tree, QWidget *owner)
{
    TFrmDoko form(db, tree, owner);
    form.SetupSummary();
    form.ShowModalOver(owner);
}

} // namespace zq
