// The standard table builder: one routine applies every kind's layout data.
#include "CalXSheet.h"

#include "foundation/TreeRecords.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetLayout.h"

#include <algorithm>

namespace zq {

namespace {

using namespace CellCode;

int FitChars(int fontSize, Extended width)
{
    return CharsInColWidth(fontSize, width);
}

// N is the number of characters that fit the column. The doubled rules allow two lines' worth up
// to their cap: under Doubled40 a column of 15 characters takes 30 and wraps at 15, while one of
// 25 takes 40, not 50. Plain and PlainPlus leave WrapWidth as it was, and None leaves the cell
// untouched.
void ApplyInputRule(TCellObj *cell, TInputRule rule, int n)
{
    switch (rule) {
    case TInputRule::None:
        return;
    case TInputRule::Doubled40:
        cell->InputLength = std::min(40, 2 * n);
        cell->WrapWidth = uint8_t(n);
        return;
    case TInputRule::Doubled60:
        cell->InputLength = std::min(60, 2 * n);
        cell->WrapWidth = uint8_t(n);
        return;
    case TInputRule::Plain40:
        cell->InputLength = std::min(40, n);
        cell->WrapWidth = uint8_t(n);
        return;
    case TInputRule::Plain:
        cell->InputLength = n;
        return;
    case TInputRule::PlainPlus:
        cell->InputLength = n + 1;
        return;
    case TInputRule::Quintuple:
        cell->InputLength = 5 * n;
        cell->WrapWidth = uint8_t(n);
        return;
    }
}

// The range is one row high and gets a centre-across alignment, so the text belongs in its first
// cell. Note the argument order of GetRangeMethod: column, row, row, column.
void MergeAcross(TSheet &sheet, int row, int col, int col2)
{
    sheet.GetRangeMethod(col, row, row, col2)->SetCellByte(1, HaCenterAcross);
}

bool IsAverage(TCalXFamily family)
{
    return family == TCalXFamily::AvrSec || family == TCalXFamily::AvrKyor;
}

// The foot's value columns are of data type 0, or 3 in the average tables.
bool FootNumberType(TCalXFamily family, uint8_t dataType)
{
    return dataType == DtNumber || (IsAverage(family) && dataType == DtDistance);
}

} // namespace

// Makes the pair of sheets with what is common to every kind; columns, headings and foot contents
// come later from ApplyLayout and ApplyFoot. RowEvents is installed here, so it has to be set
// before building: a later change does not reach a sheet already made.
TSheetPair TCalXSheet::StartTableSheet(TBook &workBook, TBook &footBook, const QString &name,
                                       int reportForm, int colCount, int rowsPerPage, int fixedCols,
                                       int fixedRows, bool portrait)
{
    const TFootRowRoles foot = FootRowRoles(Options.NumPosition);
    TSheetPair pair = NewDesignSheet(workBook, footBook, name, reportForm, colCount, rowsPerPage,
                                     fixedCols, fixedRows, foot.SubtotalRows, foot.TotalRows);
    StartFootRows(*pair.Work, foot);
    pair.Work->PaperOrient = portrait ? 2 : 0;
    auto head = std::make_unique<TSheetHead>();
    // The sheet keeps a bare pointer while SheetHeads owns the record, so this builder has to
    // outlive the sheet's use of it. Growth of the vector moves only the owning pointers, not the
    // records.
    pair.Work->HeadRecord = head.get();
    SheetHeads.push_back(std::move(head));
    TMarumeList *marume = pair.Work->GetMarumeList();
    for (int i = 0; i < CalXMarumeItems; ++i) {
        TMarumeObj *item = marume->GetItem(marume->AddMarume());
        item->Code = 1;
        item->Name.clear();
        item->Kind = 1;
        item->Digits = 3;
    }
    pair.Work->Options =
        TSheetOptions((pair.Work->Options & ~tsColsSelect) | tsColsSizing | tsAutoRowsInsert);
    pair.Foot->Options = TSheetOptions(pair.Foot->Options | tsZeroDisp);
    pair.Work->SetEvents(RowEvents);
    return pair;
}

TSheetPair TCalXSheet::BuildSheet(TBook &workBook, TBook &footBook, const TLsObj &ls)
{
    // The roles are taken over even for a kind without a table, and the return comes before any
    // sheet is added to the books.
    const TCalXLayout layout = CalXLayout(ls.LsTyp, ls, Options);
    if (layout.Family == TCalXFamily::None) {
        Roles = layout.Roles;
        return {};
    }
    return BuildLayout(workBook, footBook, ls, layout);
}

TSheetPair TCalXSheet::BuildLayout(TBook &workBook, TBook &footBook, const TLsObj &ls,
                                   const TCalXLayout &layout)
{
    // ApplyFoot and ApplyFootColors read the member Roles, not the layout's copy, so it has to be
    // set before they run.
    Roles = layout.Roles;
    TSheetPair pair = StartTableSheet(workBook, footBook, ls.LsNam, 0, layout.ColCount,
                                      layout.RowsPerPage, 0, layout.FixedRows, layout.Portrait);
    // Automatic calculation stays off in both sheets until columns, formulas and foot are all in
    // place, so nothing is computed from a half-built table. The layout has to be applied before
    // the foot, which copies the finished column widths.
    pair.Work->AutoCalc = pair.Foot->AutoCalc = 0;
    ApplyLayout(layout, *pair.Work, *pair.Foot, ls);
    ApplyFoot(layout, *pair.Work, *pair.Foot, ls);
    pair.Work->AutoCalc = pair.Foot->AutoCalc = 1;
    return pair;
}

// Works from the general to the particular: column defaults first, then header cells that override
// them, then the template row. Columns count from 1, so Cols needs ColCount + 1 entries and its
// entry 0 is not used here.
void TCalXSheet::ApplyLayout(const TCalXLayout &layout, TSheet &work, TSheet &foot,
                             const TLsObj &ls)
{
    (void)foot;
    (void)ls;
    // The first seven items of the head record keep their values; the layout supplies those from
    // index 7 on.
    std::copy(layout.HeadBytes.begin(), layout.HeadBytes.end(), work.HeadRecord->Items + 7);
    work.HeadRecord->PageType = layout.HeadMode;
    const uint8_t lineOrder = Options.NumPosition != 0 ? 1 : 0;
    for (int c = 1; c <= layout.ColCount; ++c) {
        const TCalXColumn &d = layout.Cols[size_t(c)];
        TListObj *rec = work.GetColRecord(c, 1);
        rec->Name = d.Name;
        rec->Text2 = d.Tag;
        rec->Text3 = d.Group;
        rec->Size = d.Width;
        rec->Output = d.Unprinted ? 0 : 1;
        TCellObj *def = rec->DefCell.get();
        def->VAlign = VaBottom;
        def->HAlign = d.HAlign;
        def->DataType = d.DataType;
        def->FontColor = d.FontColor;
        def->MarumeDef = d.Marume;
        if (d.TwoValue)
            def->MemoInput = lineOrder;
    }
    // Header rows, with the headings in the last one.
    for (int r = 1; r <= layout.FixedRows; ++r) {
        work.GetRowRecord(r, 1)->Size = layout.HeaderHeight;
        for (int c = 1; c <= layout.ColCount; ++c) {
            // The column defaults describe data, so each header cell overrides them: the heading
            // of a number column has to stay centred text, without the column's colour or rounding
            // item.
            TCellObj *cell = work.CellForWrite(c, r);
            cell->HAlign = HaCenter;
            cell->VAlign = VaCenter;
            cell->DataType = DtText;
            cell->FontColor = -1;
            cell->MarumeDef = -1;
            cell->MemoInput = 255;
            if (layout.HeaderFontSize > 0)
                cell->FontSize = layout.HeaderFontSize;
            // Only the second header row can lose its top border, which lets a heading run on
            // visually from row 1.
            if (r == 2 && layout.Cols[size_t(c)].NoTopBorder)
                cell->Borders[bsTop].Style = 0;
        }
    }
    // Headings are written before the merges, so a merge with text that starts in the last header
    // row replaces the heading of its first column.
    for (int c = 1; c <= layout.ColCount; ++c)
        work.SetCellValue(c, layout.FixedRows, false, false, layout.Cols[size_t(c)].Heading, 0);
    for (const TCalXMerge &m : layout.HeadMerges) {
        MergeAcross(work, m.Row, m.Col, m.Col2);
        if (!m.Text.isEmpty())
            work.SetCellValue(m.Col, m.Row, false, false, m.Text, 0);
    }
    // The template row, which new rows copy.
    const int t = layout.FixedRows + 1;
    // The template directly follows the header: with two header rows it is row 3.
    work.GetRowRecord(t, 1)->Size = layout.TemplateHeight;
    for (int c = 1; c <= layout.ColCount; ++c) {
        const TCalXColumn &d = layout.Cols[size_t(c)];
        TCellObj *cell = work.CellForWrite(c, t);
        if (layout.TemplateFontSize > 0)
            cell->FontSize = layout.TemplateFontSize;
        // Full protection wins over the column's own protection value, and a value of 0 leaves the
        // cell's protection as it is.
        if (d.Protected)
            cell->Protect = PrAll;
        else if (d.Protect != 0)
            cell->Protect = d.Protect;
        cell->FirstRowMode = d.FirstRow;
        cell->LastRowMode = d.LastRow;
        cell->ValueKind = d.ValueKind;
        // The characters that fit depend on the font, so a layout without a template font size is
        // measured with the book's default one.
        const int size =
            layout.TemplateFontSize > 0 ? layout.TemplateFontSize : work.Book()->GetDefFont().Size;
        ApplyInputRule(cell, d.Input, FitChars(size, d.Width));
    }
    // Formulas go in after every template cell has its attributes. The fourth argument is true
    // here, where the headings pass false.
    for (int c = 1; c <= layout.ColCount; ++c)
        if (!layout.Cols[size_t(c)].Formula.isEmpty())
            work.SetCellValue(c, t, false, true, layout.Cols[size_t(c)].Formula, 0);
    // Cleared last, because filling the template must not leave the row marked as modified.
    work.GetRowRecord(t, 1)->Modified = 0;
}

// Fills the four foot rows, previous and current issue for both subtotal and total. Which row
// plays which part comes from Roles, since it varies with the options.
void TCalXSheet::ApplyFoot(const TCalXLayout &layout, TSheet &work, TSheet &foot, const TLsObj &ls)
{
    const TCalXRoles &r = Roles;
    for (int row = 1; row <= 4; ++row) {
        TListObj *rec = foot.GetRowRecord(row, 1);
        rec->Size = layout.FootHeight;
    }
    for (int c = 1; c <= layout.ColCount; ++c) {
        const TCalXColumn &d = layout.Cols[size_t(c)];
        TListObj *rec = foot.GetColRecord(c, 1);
        // The width is read back from the work sheet so that the foot columns line up with those
        // above them.
        rec->Size = work.GetColRecord(c, 1)->Size;
        TCellObj *def = rec->DefCell.get();
        // The first column gets its own defaults before the layout's foot values are looked at, so
        // these can still override its data type and horizontal alignment.
        if (c == 1) {
            if (layout.FootFirstStation)
                def->DataType = DtStation;
            def->HAlign = HaCenter;
            def->VAlign = VaBottom;
        }
        // A negative foot data type or alignment means that the layout has none and the default
        // stays; 0 is a real value.
        if (d.FootDataType >= 0)
            def->DataType = uint8_t(d.FootDataType);
        if (d.FootHAlign >= 0)
            def->HAlign = uint8_t(d.FootHAlign);
        def->MarumeDef = d.FootMarume;
        if (layout.FootFontSize > 0)
            for (int row = 1; row <= 4; ++row)
                foot.CellForWrite(c, row)->FontSize = layout.FootFontSize;
        // The current rows total the column in any sheet, the previous rows only in one that keeps
        // the previous issue.
        if (d.FootValue) {
            for (int row : {r.RowSubCur, r.RowTotCur})
                foot.CellForWrite(c, row)->ValueKind = VkColumnTotal;
            if (ls.LsKosn)
                for (int row : {r.RowSubPrv, r.RowTotPrv})
                    foot.CellForWrite(c, row)->ValueKind = VkColumnTotal;
        }
        // Has to follow the data type settings above, since the type decides whether the column is
        // coloured.
        ApplyFootColors(layout, foot, c);
    }
    CaptionFootRows(foot, layout.ColCount, layout.FootSubtotal, layout.FootTotal);
    if (layout.FootMergeTo > 1)
        for (int row = 1; row <= 4; ++row)
            MergeAcross(foot, row, 1, layout.FootMergeTo);
    TLnkCellList *links = work.GetLnkCellList();
    links->Clear();
    // Link numbers follow the position in Links and are not closed up: columns 5, 0, 7, 0 give
    // links 1 and 3, both to cells of the current total row.
    for (int k = 0; k < 4; ++k)
        if (layout.Links[size_t(k)] > 0)
            links->AddLink(uint8_t(k + 1), QString(),
                           foot.CellForWrite(layout.Links[size_t(k)], r.RowTotCur), QString());
}

// Colours the four role cells of a value column by issue and leaves other columns alone. The type
// is read from the column's default cell, not from the individual cells.
void TCalXSheet::ApplyFootColors(const TCalXLayout &layout, TSheet &foot, int col)
{
    const TCellObj *def = foot.GetColRecord(col, 0)->DefCell.get();
    if (!FootNumberType(layout.Family, def->DataType))
        return;
    for (int row : {Roles.RowSubPrv, Roles.RowTotPrv})
        foot.CellForWrite(col, row)->FontColor = CalXPrvColor;
    for (int row : {Roles.RowSubCur, Roles.RowTotCur})
        foot.CellForWrite(col, row)->FontColor = CalXCurColor;
}

// Works on a foot that already exists: the layout is derived again from the kind alone, and only
// its roles and family are used. Roles is overwritten, so afterwards it describes this kind and
// not the sheet built last.
void TCalXSheet::PrepareFootForPrint(TSheet &foot, int kind, bool hideSubtotal)
{
    TLsObj ls;
    ls.LsTyp = kind;
    const TCalXLayout layout = CalXLayout(kind, ls, Options);
    Roles = layout.Roles;
    if (layout.Family == TCalXFamily::None)
        return;
    for (int c = 1; c <= foot.GetColCount(); ++c) {
        const TCellObj *def = foot.GetColRecord(c, 0)->DefCell.get();
        if (FootNumberType(layout.Family, def->DataType)) {
            ApplyFootColors(layout, foot, c);
            continue;
        }
        // Undoes the hiding of an earlier print in columns that get no issue colour. Only cells in
        // the hidden colour are reset, so other colours survive, and cells that are not stored are
        // not created.
        for (int row = 1; row <= 4; ++row)
            if (TCellObj *cell = foot.StoredCell(c, row);
                cell && cell->FontColor == CalXHiddenColor)
                cell->FontColor = -1;
    }
    if (!hideSubtotal)
        return;
    // Column 1 is hidden along with the value columns: five of them in the average tables, the
    // result column alone in the others.
    std::vector<int> cols{1};
    if (IsAverage(layout.Family))
        cols.insert(cols.end(),
                    {Roles.ColKyor, Roles.ColVal1, Roles.ColVal2, Roles.ColVal3, Roles.ColVal4});
    else
        cols.push_back(Roles.ColAns);
    // Hiding has to come after the recolouring above, which would otherwise make these cells
    // visible again.
    for (int c : cols)
        for (int row : {1, 2})
            if (TCellObj *cell = foot.CellForWrite(c, row))
                cell->FontColor = CalXHiddenColor;
    foot.Notify(TSheetChangeKind::Cells);
}

} // namespace zq
