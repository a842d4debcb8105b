// The general table's builder, its header blocks and its foot.
#include "CalCCGSheet.h"

#include "CalXSheet.h"

#include "foundation/LibCSV.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/LnkCellList.h"
#include "sheetgrid/SheetLayout.h"

#include <algorithm>

namespace zq {

namespace {

using namespace CellCode;

// ApplyHeader reads the captions from this node and WriteHeaderCells puts them back there, so both
// rely on the same two names.
const QString kSheetForm = QStringLiteral("%sheetform");
const QString kCell = QStringLiteral("%cell");
// Joins a header row's cells across a block.
constexpr uint8_t kHeaderMerge = 6;
// Bounds on the header cells that ApplyHeader looks up in the document, on top of the sheet's own
// size.
constexpr int kMaxCols = 24;
constexpr int kMaxHeaderRows = 3;
constexpr int kDataFontSize = 10;

// Decides which columns may have foot sums and total links. ctFormulaText passes neither this test
// nor IsTextType, so a formula-text column gets no foot set-up beyond its width and font size.
bool IsNumberType(int32_t type)
{
    return type == ctNumber || type == ctDistance;
}

// A first column of one of these types is where the foot captions go.
bool IsTextType(int32_t type)
{
    return type == ctText || type == ctStation;
}

// Looks the node up without creating it, whereas WriteHeaderCells forces it into being.
TXMLNode *Form(const TXMLTag &document)
{
    return document.FindNode(document.FindRoot(), {kSheetForm});
}

// A top border style of 0 is how a header block is joined downwards. MergeHeader writes it, and
// UnmergeHeader and WriteHeaderCells read it back to find the rows of a block.
int TopStyle(TSheet &work, int col, int row)
{
    return work.GetCell(col, row, 2)->Borders[bsTop].Style;
}

} // namespace

// Keeps a reference, so the list must outlive this object. BuildSheet reloads that same list in
// place.
TCalCCGSheet::TCalCCGSheet(TColObjList &columns)
    : m_columns(columns)
{
}

// Defined here because the header only forward-declares TSheetHead, and unique_ptr needs the
// complete type to delete it.
TCalCCGSheet::~TCalCCGSheet() = default;

// The layout and column widths come first because the sheets are created from them. After that the
// order matters: FitTextColumns reads the data types and widths that ApplyColumns set, ApplyFoot
// copies the widths and uses Roles, and ShareRounding copies the finished rounding items.
TSheetPair TCalCCGSheet::BuildSheet(TBook &workBook, TBook &footBook, const TLsObj &ls,
                                    const TXMLTag &document,
                                    const TColObjList::TVariableLookup &variables)
{
    Layout = ReadCalCCGLayout(document);
    m_columns.LoadColumnDefs(document, Layout, false, variables);
    m_columns.LayOutWidths(Layout);

    TCalXSheet start;
    start.Options.NumPosition = NumPosition;
    start.RowEvents = RowEvents;
    TSheetPair pair =
        start.StartTableSheet(workBook, footBook, ls.LsNam, 0, Layout.ColumnCount,
                              Layout.RowsPerPage, 0, Layout.HeaderRows, Layout.Portrait);
    // NumPosition decides which foot rows hold the current and which the previous values. Later
    // steps address the foot through Roles, so it must be filled before ApplyFoot and LinkTotals.
    const TFootRowRoles foot = FootRowRoles(NumPosition);
    Roles = TCalXRoles();
    Roles.RowSubCur = foot.SubCur;
    Roles.RowSubPrv = foot.SubPrv;
    Roles.RowTotCur = foot.TotCur;
    Roles.RowTotPrv = foot.TotPrv;
    TSheet &work = *pair.Work;
    // Without printed totals the work sheet reserves no subtotal or total rows, but the foot sheet
    // still gets its four rows below.
    if (!Layout.PrintTotals) {
        work.SetSubtotalRows(0);
        work.SetTotalRows(0);
    }
    // The foot methods loop over rows 1 to 4 and count on them being there.
    pair.Foot->SetRowCount(4);
    work.PaperSize = Layout.A3 ? 8 : 9;
    work.Zoom = int16_t(Layout.Zoom);
    // The head record: 種別, 細別 and 規格 printed, 名称 shown and printed.
    m_head = std::move(start.SheetHeads.front());
    // The sheet gets a plain pointer while m_head keeps the ownership, so this object has to live
    // as long as the sheet uses the record. Building again replaces the record.
    work.HeadRecord = m_head.get();
    m_head->Items[hiSyub] = m_head->Items[hiSaib] = m_head->Items[hiKika] = 2;
    m_head->Items[hiMsyo] = 3;
    m_head->Items[hiKosy] = m_head->Items[hiTani] = 0;
    m_head->Items[hiTaniMode] = 0;
    // One rounding item per column after the sheet's seven.
    TMarumeList *marume = work.GetMarumeList();
    // The item index is the grid column plus 6: items 0 to 6 are there already, so column 1 gets
    // item 7 and column 3 gets item 9. The other methods find a column's item by that sum.
    for (int i = 0; i < m_columns.Count(); ++i) {
        TMarumeObj *item = marume->GetItem(marume->AddMarume());
        item->Code = 1;
        item->Kind = 1;
        item->Digits = 3;
    }
    // Off for both sheets until the columns, foot, links and rounding are all in place.
    work.AutoCalc = pair.Foot->AutoCalc = 0;
    ApplyColumns(work);
    ApplyHeader(work, document);
    FitTextColumns(work);
    ApplyFoot(work, *pair.Foot, ls);
    LinkTotals(work, *pair.Foot);
    ShareRounding(work, *pair.Foot);
    work.AutoCalc = pair.Foot->AutoCalc = 1;
    return pair;
}

// Type, alignment, colour and rounding go on each column's default cell. Font size, protection and
// the first and last row modes go on the cell of the first data row.
void TCalCCGSheet::ApplyColumns(TSheet &work)
{
    // The place of the second value in a cell follows the same option that picks the foot row
    // roles.
    const uint8_t memoInput = NumPosition != 0 ? MiBelow : MiAbove;
    const int first = work.FirstDataRow();
    work.GetRowRecord(first, 1)->Size = Layout.RowHeight;
    for (int i = 0; i < m_columns.Count(); ++i) {
        const TColObjItem &item = m_columns.Item(i);
        const int c = item.GridCol;
        TListObj *rec = work.GetColRecord(c, 1);
        rec->Size = item.Width;
        rec->Name = item.Name;
        // Index 2 gives "%fcol_c", the form of key under which TCalCCGStore keeps the column's
        // values.
        rec->Text2 = QStringLiteral("%fcol_") + QChar(u'a' + item.Index);
        TCellObj *def = rec->DefCell.get();
        def->VAlign = VaBottom;
        def->HAlign = HaLeft;
        switch (item.ItemType) {
        case ctText:
            def->DataType = DtText;
            break;
        case ctStation:
            def->DataType = DtStation;
            break;
        case ctFormulaText:
            def->DataType = DtExpression;
            def->MemoInput = memoInput;
            break;
        // Number and distance columns, and whatever type has no case above. They differ only in
        // the data type.
        default:
            def->HAlign = HaRight;
            def->DataType = item.ItemType == ctDistance ? DtDistance : DtNumber;
            def->FontColor = CalXCurColor;
            def->MarumeDef = c + 6;
            def->DecimalAlign = 3;
            def->MemoInput = memoInput;
        }
        TCellObj *cell = work.CellForWrite(c, first);
        cell->FontSize = kDataFontSize;
        // These cells get their formulas from TCalCCGRows, so typing over them is blocked.
        if (item.Computed())
            cell->Protect = PrAll;
        cell->FirstRowMode = item.Average ? RhCenterLine : NotSet;
        cell->LastRowMode = item.Average ? RhCarryValue : NotSet;
        // Replaces the starting kind and digits from BuildSheet with the column's own.
        if (TMarumeObj *m = work.GetMarume(c + 6)) {
            m->Name = item.Name;
            m->Kind = item.RoundKind;
            m->Digits = item.RoundDigits;
        }
    }
}

// Works in two passes: first each header cell is given plain caption settings, then the stored
// captions and blocks are laid over them. A cell without an entry in the document keeps the plain
// settings.
void TCalCCGSheet::ApplyHeader(TSheet &work, const TXMLTag &document)
{
    const int rows = work.GetFixedRows();
    for (int r = 1; r <= rows; ++r) {
        // More header rows make each one lower: one row is 18 high, two are 17 each and three are
        // 16 each.
        work.GetRowRecord(r, 1)->Size = 19 - rows;
        for (int c = 1; c <= work.GetColCount(); ++c) {
            TCellObj *cell = work.CellForWrite(c, r);
            // ApplyColumns gave the number columns right alignment, a colour, a rounding item and
            // a memo line by default. The header cells set their own values so that captions do
            // not take these over.
            cell->HAlign = HaCenter;
            cell->VAlign = VaCenter;
            cell->DataType = DtText;
            cell->FontColor = -1;
            cell->MarumeDef = -1;
            cell->MemoInput = NotSet;
        }
    }
    TXMLNode *form = Form(document);
    for (int c = 1; c <= std::min(work.GetColCount(), kMaxCols); ++c)
        for (int r = 1; r <= std::min(rows, kMaxHeaderRows); ++r) {
            const auto text = document.GetNodeText(form, TXMLTag::MakeTagName(kCell, c, r));
            if (!text)
                continue;
            TCSVList csv;
            csv.SetCSVText(*text);
            work.SetCellValue(c, r, false, false, csv.ReadString(0, QString()), 0);
            // The fields count further columns and rows, so 0 means the cell alone. They are cut
            // at the edge of the header: in a sheet of 5 columns, a stored 3 at column 4 becomes
            // 1. As c and r never pass the sheet's size, the upper bound is never below 0, which
            // std::clamp needs.
            const int w = std::clamp(csv.ReadInteger(1, 0), 0, work.GetColCount() - c);
            const int h = std::clamp(csv.ReadInteger(2, 0), 0, rows - r);
            if (w > 0 || h > 0)
                MergeHeader(work, c, r, w, h);
        }
}

// Goes by the data type and width on the sheet, not by the column list, so it must run after
// ApplyColumns and again when a width changes.
void TCalCCGSheet::FitTextColumns(TSheet &work)
{
    const int first = work.FirstDataRow();
    for (int c = 1; c <= work.GetColCount(); ++c) {
        TListObj *rec = work.GetColRecord(c, 1);
        const uint8_t type = rec->DefCell->DataType;
        if (type != DtText && type != DtStation)
            continue;
        const TCellObj *sample = work.GetCell(c, first, 2);
        // A size of 0 or less is taken as not set.
        const int size = sample->FontSize > 0 ? sample->FontSize : kDataFontSize;
        const int n = CharsInColWidth(size, rec->Size);
        TCellObj *cell = work.CellForWrite(c, first);
        // Held in a byte, hence the bound of 255.
        cell->WrapWidth = uint8_t(std::clamp(n, 0, 255));
        // Twice the characters that fit, up to 40: a width of 15 characters allows 30, one of 25
        // allows 40 and not 50.
        cell->InputLength = std::min(40, 2 * n);
    }
}

// Clears the old totals before setting new ones, so it can run again after SumTotal has changed.
// Cells with another value kind are left as they are in the first step.
void TCalCCGSheet::ApplyFootValueKinds(TSheet &foot, const TColObjItem &item, const TLsObj &ls)
{
    const int c = item.GridCol;
    for (int row = 1; row <= 4; ++row) {
        TCellObj *cell = foot.CellForWrite(c, row);
        if (cell->ValueKind == VkColumnTotal) {
            cell->ValueKind = NotSet;
            // Without this the last sum would stay in a cell that no longer totals.
            cell->Texts[0].clear();
        }
    }
    if (!item.SumTotal || !IsNumberType(item.ItemType))
        return;
    for (int row : {Roles.RowSubCur, Roles.RowTotCur})
        foot.CellForWrite(c, row)->ValueKind = VkColumnTotal;
    // The previous-value rows total only when LsKosn is set; otherwise the clearing loop has left
    // them without a column total.
    if (ls.LsKosn)
        for (int row : {Roles.RowSubPrv, Roles.RowTotPrv})
            foot.CellForWrite(c, row)->ValueKind = VkColumnTotal;
}

void TCalCCGSheet::ApplyFoot(TSheet &work, TSheet &foot, const TLsObj &ls)
{
    // Half a data row each, so a value row and its memo row together take about the height of one
    // data row.
    for (int row = 1; row <= 4; ++row)
        foot.GetRowRecord(row, 1)->Size = Layout.RowHeight / 2;
    // The captions need a text or station column at the left. With any other first column, or
    // none, both are passed blank.
    const bool captions = m_columns.Count() > 0 && IsTextType(m_columns.Item(0).ItemType);
    CaptionFootRows(foot, work.GetColCount(),
                    captions ? QString::fromUtf16(CalCCGSubtotalFoot) : QString(),
                    captions ? QString::fromUtf16(CalCCGTotalFoot) : QString());
    for (int i = 0; i < m_columns.Count(); ++i) {
        const TColObjItem &item = m_columns.Item(i);
        const int c = item.GridCol;
        TListObj *rec = foot.GetColRecord(c, 1);
        // The foot is a sheet of its own, so its columns line up with the table only if the widths
        // are copied.
        rec->Size = work.GetColRecord(c, 1)->Size;
        TCellObj *def = rec->DefCell.get();
        for (int row = 1; row <= 4; ++row)
            foot.CellForWrite(c, row)->FontSize = kDataFontSize;
        // The foot rows' cells exist already: each takes what its column gets.
        auto apply = [&](auto set) {
            set(def);
            for (int row = 1; row <= 4; ++row)
                set(foot.CellForWrite(c, row));
        };
        // This column carries the captions, so it is centred and gets no rounding or totals. Later
        // text columns keep the default settings.
        if (i == 0 && IsTextType(item.ItemType)) {
            apply([](TCellObj *cell) {
                cell->DataType = DtText;
                cell->HAlign = HaCenter;
                cell->VAlign = VaBottom;
            });
            continue;
        }
        if (!IsNumberType(item.ItemType))
            continue;
        // Distance columns become DtNumber here as well. PrepareFootForPrint recognises the number
        // columns by this type on the default cell.
        apply([c](TCellObj *cell) {
            cell->DataType = DtNumber;
            cell->HAlign = HaRight;
            cell->MarumeDef = c + 6;
        });
        for (int row : {Roles.RowSubPrv, Roles.RowTotPrv})
            foot.CellForWrite(c, row)->FontColor = CalXPrvColor;
        for (int row : {Roles.RowSubCur, Roles.RowTotCur})
            foot.CellForWrite(c, row)->FontColor = CalXCurColor;
        ApplyFootValueKinds(foot, item, ls);
    }
}

// Removes the links of kinds 1 to 4 before adding its own, so repeated calls leave no duplicates.
// The list belongs to the work sheet, while the linked cells are in the foot's current total row.
void TCalCCGSheet::LinkTotals(TSheet &work, TSheet &foot)
{
    TLnkCellList *links = work.GetLnkCellList();
    // Runs backwards so that a deletion does not shift the links still to be looked at.
    for (int i = links->Count() - 1; i >= 0; --i)
        if (const uint8_t kind = links->GetItem(i)->Kind; kind >= 1 && kind <= 4)
            links->Delete(i);
    for (int i = 0; i < m_columns.Count(); ++i) {
        const TColObjItem &item = m_columns.Item(i);
        if (item.SumTotal && IsNumberType(item.ItemType))
            links->AddLink(1, item.VarName, foot.CellForWrite(item.GridCol, Roles.RowTotCur),
                           QString());
    }
}

// The items are copied, not shared, so this must run again after each change to the work sheet's
// rounding. Clearing first keeps the indexes equal, and column plus 6 then names the same item in
// both sheets.
void TCalCCGSheet::ShareRounding(TSheet &work, TSheet &foot)
{
    TMarumeList &from = *work.GetMarumeList();
    TMarumeList &to = *foot.GetMarumeList();
    to.Clear();
    for (int i = 0; i < from.Count(); ++i)
        *to.GetItem(to.AddMarume()) = *from.GetItem(i);
}

// Brings an existing pair of sheets into line with the reloaded columns without touching widths,
// data types or captions. The work sheet's items are updated first because ShareRounding copies
// them.
void TCalCCGSheet::ApplyColumnDefs(TSheet &work, TSheet &foot, const TLsObj &ls)
{
    for (int i = 0; i < m_columns.Count(); ++i) {
        const TColObjItem &item = m_columns.Item(i);
        if (TMarumeObj *m = work.GetMarume(item.GridCol + 6)) {
            m->Code = 1;
            m->Name = item.Name;
            m->Kind = item.RoundKind;
            m->Digits = item.RoundDigits;
        }
        if (IsNumberType(item.ItemType))
            ApplyFootValueKinds(foot, item, ls);
    }
    ShareRounding(work, foot);
    LinkTotals(work, foot);
}

// Joins across by a cell merge in each row and downwards by removing top lines. Column 2, row 1,
// width 1 and height 1 merges columns 2 and 3 in rows 1 and 2 and takes the top line from both
// cells of row 2. The range must lie within the header; ApplyHeader clamps it beforehand.
void TCalCCGSheet::MergeHeader(TSheet &work, int col, int row, int width, int height)
{
    // Blocks that overlap the new one are broken up first, so no remains of them mix with it.
    UnmergeHeader(work, col, row, width, height);
    for (int r = row; r <= row + height; ++r) {
        if (width > 0) {
            work.MergeCells(col, r, 0, width);
            work.CellForWrite(col, r)->HAlign = kHeaderMerge;
        }
        if (r > row)
            for (int c = col; c <= col + width; ++c)
                work.CellForWrite(c, r)->Borders[bsTop].Style = 0;
    }
}

// Breaks up each block that touches the area, including the parts of it that lie outside.
void TCalCCGSheet::UnmergeHeader(TSheet &work, int col, int row, int width, int height)
{
    const int rows = work.GetFixedRows();
    for (int r = row; r <= std::min(row + height, rows); ++r)
        for (int c = col; c <= std::min(col + width, work.GetColCount()); ++c) {
            TGridRect block{c, r, c, r};
            work.GetMergeRect(c, r, block);
            int top = block.Top, bottom = block.Bottom;
            // Follows the missing top lines up and down to the whole block. With three header rows
            // and no top line on rows 2 and 3, starting from row 2 gives top 1 and bottom 3.
            while (top > 1 && TopStyle(work, block.Left, top) == 0)
                --top;
            while (bottom < rows && TopStyle(work, block.Left, bottom + 1) == 0)
                ++bottom;
            for (int y = top; y <= bottom; ++y) {
                work.MergeCells(block.Left, y, -1, -1);
                for (int x = block.Left; x <= block.Right; ++x) {
                    TCellObj *cell = work.CellForWrite(x, y);
                    // Only the alignment that joins cells is reset; a cell aligned otherwise keeps
                    // its setting.
                    if (cell->HAlign == kHeaderMerge)
                        cell->HAlign = HaCenter;
                    // The merge did not take the first row's line, so only the rows below it are
                    // reset.
                    if (y > top)
                        cell->Borders[bsTop].Style = -1;
                }
            }
        }
}

// The reverse of ApplyHeader: block sizes are not kept anywhere else, so they are worked out from
// the merges and the missing top lines.
void TCalCCGSheet::WriteHeaderCells(TSheet &work, TXMLTag &document)
{
    TXMLNode *form = document.ForceNode(document.ForceRoot(), {kSheetForm});
    const int rows = work.GetFixedRows();
    for (int c = work.GetFixedCols() + 1; c <= work.GetColCount(); ++c)
        for (int r = 1; r <= rows; ++r) {
            TGridRect block{c, r, c, r};
            work.GetMergeRect(c, r, block);
            // A cell is covered when its block starts further left or its top line is gone. Row 1
            // has nothing above it, so its top line is not looked at.
            const bool continued = block.Left != c || (r > 1 && TopStyle(work, c, r) == 0);
            QString text;
            work.GetEditText(c, r, text, false);
            TCSVList csv;
            if (!continued) {
                int bottom = r;
                while (bottom < rows && TopStyle(work, c, bottom + 1) == 0)
                    ++bottom;
                // A block with a blank caption still writes field 0, so that the sizes stay in
                // fields 1 and 2.
                if (!text.isEmpty() || block.Right > c || bottom > r)
                    csv.WriteString(0, text);
                // A single cell stores its text alone; ApplyHeader reads the absent sizes as 0.
                if (block.Right > c || bottom > r) {
                    csv.WriteInteger(1, block.Right - c);
                    csv.WriteInteger(2, bottom - r);
                }
            }
            // A covered cell passes an empty string, which removes an entry it had before it was
            // merged.
            document.WriteStringOrDelete(form, csv.isEmpty() ? QString() : csv.GetCSVText(),
                                         TXMLTag::MakeTagName(kCell, c, r));
        }
}

// Rebuilds each formula from its parsed tokens, with column references replaced by the columns'
// captions. Columns without a formula give no line.
QStringList TCalCCGSheet::GuidanceLines() const
{
    QStringList lines;
    for (int i = 0; i < m_columns.Count(); ++i) {
        const TColObjItem &item = m_columns.Item(i);
        if (!item.Computed())
            continue;
        QString line = item.Name + u'=';
        for (int t = 0; t < item.Tokens.Count(); ++t) {
            const TRPItem &token = *item.Tokens.GetItem(t);
            if (token.Kind() == RPKind::HiddenText || token.Kind() == RPKind::Hash ||
                token.Kind() == RPKind::EndOfLine)
                continue;
            // ColumnOfName counts from 1 and Item from 0, so a reference to the third column reads
            // Item(2). The name must belong to a column in the list.
            if (token.Kind() == kColumnRefKind)
                line +=
                    m_columns.Item(TColObjList::ColumnOfName(token.Name(), m_columns.Count()) - 1)
                        .Name;
            else
                line += TColObjList::ValueText(token);
        }
        if (item.Average)
            line += QStringLiteral(" [平均]");
        lines << line;
    }
    return lines;
}

// Puts the normal colours back before hiding anything, so a call with hideSubtotals false undoes
// an earlier one with true. It needs the Roles and data types set while building.
void TCalCCGSheet::PrepareFootForPrint(TSheet &foot, bool hideSubtotals) const
{
    for (int c = 1; c <= foot.GetColCount(); ++c) {
        const TCellObj *def = foot.GetColRecord(c, 0)->DefCell.get();
        const bool captions = c == 1 && def->DataType != DtNumber;
        for (int row = 1; row <= 4; ++row) {
            TCellObj *cell = foot.CellForWrite(c, row);
            if (captions) {
                // Only the hidden colour is undone; another caption colour stays.
                if (cell->FontColor == CalXHiddenColor)
                    cell->FontColor = -1;
                continue;
            }
            if (def->DataType != DtNumber)
                continue;
            const bool memo = row == Roles.RowSubPrv || row == Roles.RowTotPrv;
            cell->FontColor = memo ? CalXPrvColor : CalXCurColor;
        }
    }
    // Hiding is done by colour alone: the sums stay in their cells, and the total rows stay
    // visible.
    if (hideSubtotals) {
        for (int i = 0; i < m_columns.Count(); ++i) {
            const TColObjItem &item = m_columns.Item(i);
            const bool firstText = i == 0 && IsTextType(item.ItemType);
            if (firstText || (item.SumTotal && IsNumberType(item.ItemType)))
                foot.CellForWrite(item.GridCol, Roles.RowSubCur)->FontColor = CalXHiddenColor;
        }
    }
    // The colours were written straight into the cells, so the change is announced once at the
    // end.
    foot.Notify(TSheetChangeKind::Cells);
}

} // namespace zq
