/*
 * Writes a grid sheet, with an optional foot sheet, as cells of one or more output books.
 * WriteBooks opens each requested book and hands it to OutputBook, which derives the sheet's
 * measures, numbers the output columns and then walks the body rows in WritePages. That walk sends
 * header, body, foot and break rows through WriteRow, which resolves repeat blocks and merged
 * areas and passes single cells on. TPrnSheetInfo carries the measures, TPageState the current
 * output row and page. The column numbers sit in the grid's own column records, so they must be
 * assigned before anything is placed by column.
 */
#include "output/PrintOut.h"

#include "foundation/Graphics.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/SheetLayoutBlocks.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>

namespace zq {

namespace {
// Limits how many blocks stand side by side: blocks 21 columns wide, spacer included, give 255 /
// 21 = 12 across, and the next ones go into a band below.
constexpr int kMaxBlockColumns = 255;
constexpr double kSpacerHeight = 4.0;

Extended ColWidth(TSheet *grid, int col)
{
    const TListObj *rec = grid->GetColRecord(col, 0);
    return rec == grid->DefColRecord() || rec->Size < 0 ? grid->DefColWidth : rec->Size;
}

Extended RowHeight(TSheet *grid, int row)
{
    const TListObj *rec = grid->GetRowRecord(row, 0);
    return rec == grid->DefRowRecord() || rec->Size < 0 ? grid->DefRowHeight : rec->Size;
}

// ValueKind 255 marks a cell without a value kind. WriteRow uses the answer to remember the rows
// that are not to be repeated on top of the next page.
bool RowHasValueKind(TSheet *grid, int row)
{
    for (int c = 1; c <= grid->GetColCount(); ++c)
        if (grid->GetCell(c, row, 2)->ValueKind != 255)
            return true;
    return false;
}

int Code(const QVariant &value)
{
    return value.toInt();
}

} // namespace

bool TPrnSheetInfo::Paging() const
{
    return Body && Body->ReportForm == 0;
}

// ---- lists

int TPageLst::GetPageValue(int key)
{
    return m_items.try_emplace(key, 0).first->second;
}

QString TSumLst::GetSumText(int col, int row)
{
    // Asking for a missing position enters an empty text there, and HasColumn counts that entry
    // from then on.
    return m_items.try_emplace({col, row}).first->second;
}

bool TSumLst::HasColumn(int col) const
{
    // The keys sort by column before row, so the first key from this column's smallest possible
    // row onwards tells whether the column has an entry.
    const auto it = m_items.lower_bound({col, std::numeric_limits<int>::min()});
    return it != m_items.end() && it->first.first == col;
}

QString RoundNumberFormat(int32_t digits, int decimalWidth)
{
    // The pattern keeps the position's decimals, whatever a value would drop, and pads them to
    // the column's decimal width as the sheet shows them.
    return FormatRoundMask(digits, kFmtSheetMask | (decimalWidth > 0 ? kFmtAlign : 0),
                           QStringLiteral("#,##0"), decimalWidth);
}

TSheetMargins SheetMargins(int paper, int orientation, int contentWidth, int marginTop,
                           int marginLeft)
{
    constexpr int kPaperA4 = 9;
    constexpr int kLandscape = 0;
    constexpr int kA4LongSide = 297;
    // Sideways A4 swaps the roles: with content 250 wide, marginTop 20 and marginLeft 15, the
    // first value is 15 and the second 297 - 250 - 20 = 27. Content 290 wide would give -13, which
    // is held at 0.
    if (paper == kPaperA4 && orientation == kLandscape)
        return {marginLeft, std::max(0, kA4LongSide - contentWidth - marginTop)};
    return {marginTop, marginLeft};
}

// ---- the print-out

bool TPrintOut::RowMark(TSheet *grid, int row)
{
    // A row sharing the default record has no state of its own and so is unmarked. The page walk
    // ends at an unmarked last row, and WriteRowCell leaves out the content of unmarked body rows.
    const TListObj *rec = grid->GetRowRecord(row, 0);
    return rec && rec != grid->DefRowRecord() && rec->Modified;
}

TPrintOut::TPrintOut() = default;
TPrintOut::~TPrintOut() = default;

// The header is copied, while controller, body and foot are kept as pointers and must live until
// WriteBooks returns. The foot may be null.
void TPrintOut::Setup(const TLsObj &header, TZQXlsCtrl *ctrl, TSheet *body, TSheet *foot)
{
    m_header = header;
    m_ctrl = ctrl;
    m_body = body;
    m_foot = foot;
}

IXlsProgress *TPrintOut::GetProgress() const
{
    return m_ctrl ? &m_ctrl->Progress() : nullptr;
}

bool TPrintOut::GetAborted() const
{
    return m_ctrl && m_ctrl->GetAborted();
}

void TPrintOut::WriteBooks(int flags)
{
    TAXType *entry = m_ctrl ? m_ctrl->FindEntry(m_header.LsTyp, m_header.LsNo) : nullptr;
    if (!entry)
        throw EXlsBookError(QString::fromUtf16(kBookSelectError));
    const QString name = entry->BookName;
    for (int flag : {xbXls, xbXlsx, xbAuto, xbPrint}) {
        if (!(flags & flag))
            continue;
        TXlsBook *book = m_ctrl->BookOfFlag(flag);
        bool written = false;
        // Until written is set, leaving this pass by an exception or by the abort below closes the
        // book unsaved.
        const auto close = qScopeGuard([&] {
            if (!written)
                book->CloseBook(name, false);
        });
        book->OpenBook(name, name);
        TXlsBookMethod *method = book->SelectBook(name);
        if (!method)
            throw EXlsBookError(QString::fromUtf16(kBookSelectError));
        method->RestoreCurrent();
        {
            // The book is written for real while it is this job's: afterwards the controller's
            // suppression holds again.
            const bool suppressed = book->SetWriteSuppressed(false);
            const auto restore = qScopeGuard([&] { book->SetWriteSuppressed(suppressed); });
            OutputBook(*book, *entry);
        }
        // An aborted book file holds only the rows before the abort: saved, it would replace
        // the file the user had with one that looks whole. It is closed unsaved instead.
        if (GetAborted() && (flag == xbXls || flag == xbXlsx))
            continue;
        // A book that cannot be saved stays open: it is closed unsaved and the cause goes on.
        written = true;
        // A negative result with the book still listed means the save failed. The message is read
        // first, so that it tells of the save and not of the second close.
        if (book->CloseBook(name, true) < 0 && book->IndexOfBook(name) >= 0) {
            const QString message = book->GetErrorMessage(true);
            book->CloseBook(name, false);
            throw EXlsBookError(message);
        }
    }
}

void TPrintOut::MakeHeader(TPrnSheetInfo &, TPageState &) {}

bool TPrintOut::CalcEventText(const TPrnSheetInfo &, TSheet *grid, int col, int row, int outRow,
                              int firstBodyRow, QString &text)
{
    // The formula event is asked first; OnCalc is called only when it declines.
    ISheetEvents *events = grid->Events();
    return events && (events->OnCalcFormula(*grid, col, row, outRow, firstBodyRow, text) ||
                      events->OnCalc(*grid, col, row, 0, text));
}

bool TPrintOut::DisplayEventText(const TPrnSheetInfo &, TSheet *grid, int col, int row, int,
                                 QString &text)
{
    ISheetEvents *events = grid->Events();
    return events && events->OnDisplay(*grid, col, row, 0, text);
}

TFormulaTarget TPrintOut::Target(const TPrnSheetInfo &info) const
{
    return info.Book->GetKind() == xkPrint ? TFormulaTarget::PrintBook
                                           : TFormulaTarget::Spreadsheet;
}

TXlsCellMethod *TPrintOut::Cells(const TPrnSheetInfo &info, int col, int row) const
{
    return info.Book->GetSheets()->GetCells()->Cells(col, row);
}

TXlsCellMethod *TPrintOut::Range(const TPrnSheetInfo &info, int left, int top, int right,
                                 int bottom) const
{
    if (left == right && top == bottom)
        return Cells(info, left, top);
    return info.Book->GetSheets()->GetCells()->Range(left, top, right, bottom);
}

std::pair<uint8_t, int32_t> TPrintOut::Rounding(const TPrnSheetInfo &info,
                                                const TCellObj &cell) const
{
    // A MarumeDef of -1 means the cell holds its rounding itself; otherwise it names an entry of
    // the sheet's list. When that entry is missing, kind 0 is returned with the cell's own digits.
    if (cell.MarumeDef == -1)
        return {RoundKindFromIndex(cell.MarumeKind), cell.MarumeDigits};
    TSheet *sheet = cell.Sheet ? cell.Sheet : info.Body;
    if (const TMarumeObj *item = sheet->GetMarume(cell.MarumeDef))
        return {item->Kind, item->Digits};
    return {0, cell.MarumeDigits};
}

// ---- the book

void TPrintOut::OutputBook(TXlsBook &book, TAXType &entry)
{
    // One print-out may fill several books in turn, so what the last one gathered is dropped
    // first.
    m_pages.Clear();
    m_sums.Clear();
    m_carryRows.clear();
    m_rowOut.clear();
    TPrnSheetInfo info;
    info.Book = &book;
    info.Body = m_body;
    info.Foot = m_foot;
    info.BookName = entry.BookName;
    info.SheetName = entry.SheetName;
    info.Header = &m_header;
    info.Caption = SheetCaption(m_header.LsTyp, &m_header);
    info.LastCol = m_body->GetColCount();
    info.FirstBodyRow = m_body->GetFixedRows() + 1;
    info.LastBodyRow = m_body->GetRowCount();
    info.LastFootRow = m_foot ? m_foot->GetRowCount() : 0;
    // The foot's last rows are its page subtotals and totals, whatever the editor's run mode
    // shows: it hides the subtotal rows by making them fixed rows of the foot.
    info.FirstFootRow =
        m_foot
            ? std::max(1, info.LastFootRow - m_foot->GetSubtotalRows() - m_foot->GetTotalRows() + 1)
            : 1;
    info.Memo = m_body->HasMemoRows();
    info.RefDirection = m_body->GetRefDirection(0, info.FirstBodyRow);
    // Repeated columns print RepeatCount at a time, one portion per block. On a sheet of columns 1
    // to 16 with 3 to 14 repeated, 5 at a time, there are (12 + 4) / 5 = 3 blocks, and
    // LastRepeatCol is 17, as the last portion is not full. VirtualCols is then 16 + 15 - 1 - 12 +
    // 1 = 19: two columns before, 15 slots and two behind.
    const int width = m_body->RepeatEnd - m_body->RepeatStart + 1;
    if (m_body->RepeatStart >= 1 && width >= 2 && m_body->RepeatCount >= 1) {
        info.RepeatStart = m_body->RepeatStart;
        info.RepeatWidth = width;
        info.RepeatCount = m_body->RepeatCount;
        info.Blocks = (width + info.RepeatCount - 1) / info.RepeatCount;
        info.LastRepeatCol = info.RepeatStart + info.RepeatCount * info.Blocks - 1;
        info.VirtualCols =
            info.LastCol + info.Blocks * info.RepeatCount - info.FirstCol - info.RepeatWidth + 1;
    } else {
        info.VirtualCols = info.LastCol - info.FirstCol + 1;
    }
    // The line count and the output columns come before the page state, whose block width and body
    // height build on them.
    info.LinesPerRow = LinesPerRow(info);
    info.MultiLine = info.LinesPerRow > 1;
    AssignOutputColumns(info);

    TXlsSheet *sheets = book.GetSheets();
    if (!sheets)
        throw EXlsBookError(QString::fromUtf16(kBookSelectError));
    sheets->AddSheet(info.SheetName, -1);
    sheets->SelectSheet(info.SheetName);
    PageSetup(info);

    TPageState state;
    // The extra column is the narrow spacer between neighbouring blocks.
    state.BlockWidth = info.OutCols + 1;
    state.BlocksAcross = std::max(1, kMaxBlockColumns / state.BlockWidth);
    state.HeaderRows = info.FirstBodyRow - info.FirstRow;
    state.BodyLines = m_body->RowsPerPage * info.LinesPerRow;
    state.FootLines = m_foot ? m_foot->GetSubtotalRows() + m_foot->GetTotalRows() : 0;
    WriteColumnWidths(info, state, info.FirstBodyRow, m_body);
    Cells(info, 1, 1)->SetText(QString());

    QString area;
    if (info.Blocks == 1) {
        // An area set in the grid wins; otherwise whole columns are used, "A:H" for eight output
        // columns starting at 1. With several blocks the text stays empty.
        area = RangeToA1(m_body->PrintArea);
        if (area.isEmpty())
            area = XlsColumnLetters(info.FirstOutCol) + QStringLiteral(":") +
                   XlsColumnLetters(info.FirstOutCol + info.OutCols - 1);
    }
    if (SheetKindBase(m_header.LsTyp) != skFreeForm)
        sheets->Method()->SetPrintArea(area);

    WritePages(info, state);
    WriteColumnBreaks(info, state);
    sheets->Method()->Recalculate();
    if (IXlsProgress *progress = GetProgress())
        progress->SetStepPosition(progress->GetStepPosition() + 1);
}

int TPrintOut::LinesPerRow(const TPrnSheetInfo &info) const
{
    int lines = 1;
    // The first body row stands for the others: its tallest wrapped cell sets the line count of
    // the whole sheet.
    if (info.FirstBodyRow <= info.LastBodyRow)
        for (int c = info.FirstCol; c <= info.LastCol; ++c) {
            const TCellObj *cell = m_body->GetCell(c, info.FirstBodyRow, 2);
            if (cell->WrapWidth > 0)
                lines = std::max(
                    lines, CountTextLines(QString(), cell->InputLength, int8_t(cell->WrapWidth)));
        }
    // XlsDivMode off drops the wrapped lines, but the memo test comes after it, so memo rows still
    // take at least two.
    if (!m_body->XlsDivMode)
        lines = 1;
    if (info.Memo)
        lines = std::max(lines, 2);
    return lines;
}

void TPrintOut::AssignOutputColumns(TPrnSheetInfo &info)
{
    // n is the last number handed out. With columns 3 to 14 of 16 repeated 4 at a time, columns 1
    // and 2 get 1 and 2, the repeated ones share 3, the portion's width raises n to 6, and columns
    // 15 and 16 get 7 and 8. OutputColumn later adds the place within the portion. Columns that
    // are not output get -1.
    int n = 0;
    bool group = false, groupCounted = false;
    for (int c = info.FirstCol; c <= info.LastCol; ++c) {
        TListObj *rec = m_body->GetColRecord(c, 1);
        TListObj *footRec =
            m_foot && c <= m_foot->GetColCount() ? m_foot->GetColRecord(c, 1) : nullptr;
        int number = -1;
        if (rec->Output) {
            if (info.InRepeat(c)) {
                number = n + 1;
                group = true;
            } else {
                if (group && !groupCounted) {
                    n += info.RepeatCount;
                    groupCounted = true;
                }
                number = ++n;
            }
        }
        rec->OutputNo = number;
        if (footRec)
            footRec->OutputNo = number;
    }
    // A group reaching the last column has no column behind it that would add its width.
    if (group && !groupCounted)
        n += info.RepeatCount;
    info.OutCols = n;
}

TPrintOut::TPageLayout TPrintOut::PreparePageLayout(const TPrnSheetInfo &info) const
{
    Extended pixels = 0;
    for (int c = info.FirstCol; c <= info.LastCol; ++c) {
        if (!m_body->GetColRecord(c, 0)->Output)
            continue;
        // Repeated columns past the first portion print in other blocks and add nothing to the
        // width of this one.
        if (info.InRepeat(c) && c >= info.RepeatStart + info.RepeatCount)
            continue;
        pixels += ExcelWidthToPixel(false, ColWidth(m_body, c));
    }
    TPageLayout layout;
    layout.ContentWidth = int(std::trunc(ConvertWidth96(8, 6, pixels) * m_body->Zoom / 100));
    const TZQRegistry &s = GlobalSettings;
    const bool print = info.Book->GetKind() == xkPrint;
    layout.Font = print ? s.PrintDefaultFont : s.ExcelDefaultFont;
    const TSheetMargins margins = SheetMargins(
        m_body->PaperSize, m_body->PaperOrient, layout.ContentWidth,
        print ? s.PrintMarginTop : s.ExcelMarginTop, print ? s.PrintMarginLeft : s.ExcelMarginLeft);
    layout.TopMargin = margins.Top;
    layout.LeftMargin = margins.Left;
    layout.HeaderPos = print ? s.PrintHeaderPos : s.ExcelHeaderPos;
    layout.FooterPos = print ? s.PrintFooterPos : s.ExcelFooterPos;
    // The base name takes precedence over the sheet name. The codes &11 and &6 set the footer's
    // font size.
    if (ForceBaseName)
        layout.LeftFooter = QStringLiteral("&11") + EscapeHeaderText(GetChikuBase());
    else if (s.PrintDefaultName)
        layout.LeftFooter =
            QStringLiteral("&6") + EscapeHeaderText(SheetKindName(m_header.LsTyp, 0xFFFF00));
    if (s.PrintCompanyName)
        layout.RightFooter = QStringLiteral("&11") + EscapeHeaderText(s.PrintCompanyNameBuf);
    return layout;
}

void TPrintOut::PageSetup(TPrnSheetInfo &info)
{
    TXlsBook &book = *info.Book;
    TXlsSheetMethod *sheet = book.GetSheets()->Method();
    const TPageLayout layout = PreparePageLayout(info);
    const int paper = Code(m_body->PaperSize == 8 ? book.PaperA3() : book.PaperA4());
    const int orientation =
        Code(m_body->PaperOrient == 0 ? book.OrientLandscape() : book.OrientPortrait());
    sheet->PageSetup(paper, m_body->Zoom, orientation, -1.0, -1.0);
    sheet->SetMargins(
        {layout.LeftMargin, 0, layout.TopMargin, 0, layout.HeaderPos, layout.FooterPos});
    sheet->SetName(info.SheetName);
    sheet->SetSheetRecord(&m_header);
    sheet->SetGridlines(false);
    sheet->SetPrecisionAsDisplayed(true);
    sheet->SetDefaultFontSize(11.0);
    sheet->SetDefaultFontName(layout.Font);
    sheet->SetHeader(QString(), QString(), QString());
    sheet->SetFooter(layout.LeftFooter, QString(), layout.RightFooter);
    sheet->SetPageOrder(
        Code(m_body->PageOrder == 1 ? book.PageOrderDownThenOver() : book.PageOrderOverThenDown()));
    const TColorPalette *palette = m_body->GetPalette();
    for (int i = 0; palette && i < TColorPalette::Count; ++i)
        sheet->SetPalette(i, palette->GetColor(i));
}

// ---- the page walk

void TPrintOut::WritePages(TPrnSheetInfo &info, TPageState &state)
{
    // r is the source row, i the rows already on the page and j the page number. With 10 rows a
    // page, marked rows 3 to 14 and no repeated row, page one takes 3 to 12, and page two takes
    // 13, 14 and eight empty rows before its foot. The foot of a full page is written at the start
    // of the next turn, where the end is tested too, so rows that fill the last page exactly add
    // no empty page.
    const int rowsPerPage = std::max<int>(1, m_body->RowsPerPage);
    IXlsProgress *progress = GetProgress();
    if (progress) {
        progress->SetMin(0);
        progress->SetMax(std::max(1, info.LastBodyRow - info.FirstBodyRow + 1));
    }
    int r = info.FirstBodyRow;
    int i = 0, j = 0, done = 0;
    for (;;) {
        state.Numeric.clear();
        state.Subtotals.clear();
        state.CarryRow = false;
        if (GetAborted())
            break;
        if (progress)
            progress->SetPosition(++done);
        // An unmarked last row already counts as the end: its content is not written, and a paged
        // sheet uses it as a filler row.
        const bool end = r > info.LastBodyRow || (r == info.LastBodyRow && !RowMark(m_body, r));
        if (info.Paging() && i >= rowsPerPage && j >= 1) {
            state.EndReached = end;
            WriteFootRows(info, state, r);
            i = 0;
            if (end)
                break;
        } else if (!info.Paging() && end) {
            break;
        }
        state.LastOfPage = i + 1 >= rowsPerPage;
        state.LastRow =
            r == info.LastBodyRow || (r + 1 == info.LastBodyRow && !RowMark(m_body, r + 1));
        if (i == 0) {
            info.PageNo = ++j;
            WriteHeaderRows(info, state);
        }
        if (end) {
            // Paged sheets alone get here: the last body row lends its format, without contents,
            // until the page is full.
            state.EndReached = true;
            if (info.LastBodyRow >= info.FirstBodyRow) {
                WriteSideLines(info, state, info.LastBodyRow, m_body);
                WriteBodyRow(info, state, info.LastBodyRow, m_body, true, false, true);
            }
        } else {
            WriteSideLines(info, state, r, m_body);
            // When RefDirection is set, a later page starts with the last row of the page before:
            // after rows 3 to 12 it shows 12 again and goes on with 13. The repeat takes up one of
            // the page's rows. Rows listed in m_carryRows are not repeated. RowCount goes up
            // before this write instead of after it.
            if (i == 0 && j > 1 && info.RefDirection != 0 && r - 1 >= info.FirstBodyRow &&
                !std::binary_search(m_carryRows.begin(), m_carryRows.end(), r - 1)) {
                --r;
                ++state.RowCount;
                state.CarryRow = true;
            }
            WriteBodyRow(info, state, r, m_body, true, true, true);
            state.LastBodyOutRow = state.OutRow;
            state.BodyRows.push_back({r, state.OutRow, state.PageCount});
            if (!state.CarryRow)
                ++state.RowCount;
        }
        ++r;
        state.OutRow += info.MultiLine ? info.LinesPerRow : 1;
        ++i;
    }
}

void TPrintOut::WriteHeaderRows(TPrnSheetInfo &info, TPageState &state)
{
    // The single-sheet form has a page header per column group: a group ends at a column
    // page break or at the last column.
    if (!info.Paging()) {
        // The heads of the groups start on the same output row, so OutRow is put back after each
        // but the last. PageBreak on columns 6 and 10 of 12 makes the groups 1 to 5, 6 to 9 and 10
        // to 12. The last column is tested first, which keeps c + 1 inside the sheet.
        int first = info.FirstCol;
        for (int c = info.FirstCol; c <= info.LastCol; ++c) {
            const bool breakAfter = c == info.LastCol || m_body->GetColRecord(c + 1, 0)->PageBreak;
            if (!breakAfter)
                continue;
            info.GroupFirstCol = OutputColumn(info, first);
            info.GroupLastCol = OutputColumn(info, c);
            const int at = state.OutRow;
            MakeHeader(info, state);
            if (c < info.LastCol)
                state.OutRow = at;
            first = c + 1;
        }
    } else {
        MakeHeader(info, state);
    }
    const int lastHeader = info.FirstBodyRow - 1;
    for (int h = info.FirstRow; h <= lastHeader; ++h) {
        WriteBodyRow(info, state, h, m_body, false, true, false);
        // Bit 1 asks for the line above and bit 2 for the line below; a single header row gets
        // both, 3.
        WriteFrameRow(info, state, h, m_body,
                      (h == info.FirstRow ? 1 : 0) | (h == lastHeader ? 2 : 0));
        ++state.OutRow;
    }
    state.PageFirstRow = state.OutRow;
    state.FirstBodyRows.push_back(state.OutRow);
}

void TPrintOut::WriteFootRows(TPrnSheetInfo &info, TPageState &state, int row)
{
    const int subtotals = m_foot ? m_foot->GetSubtotalRows() : 0;
    const int totals = m_foot ? m_foot->GetTotalRows() : 0;
    // The foot is written when it has both subtotal and total rows; otherwise a line alone closes
    // the page.
    if (subtotals == 0 || totals == 0) {
        WriteClosingLine(info, state, row, m_body);
    } else {
        // With one subtotal and one total row ending at foot row 5, row 4 is framed above and
        // below, and row 5 gets just the line below, as it shares the upper one. Total rows keep
        // their frame on each page, but their contents wait for EndReached.
        const int lastSubtotal = info.FirstFootRow + subtotals - 1;
        for (int f = info.FirstFootRow; f <= info.LastFootRow; ++f) {
            for (int b = 1; b <= info.Blocks; ++b)
                state.FootRows.push_back(
                    {state.PageCount, f, b, state.OutRow + RowOffsetOf(state, b)});
            if (f > lastSubtotal) {
                WriteBodyRow(info, state, f, m_foot, false, state.EndReached, false);
                WriteFrameRow(info, state, f, m_foot, f == info.LastFootRow ? 2 : 0);
            } else {
                WriteBodyRow(info, state, f, m_foot, false, true, false);
                WriteFrameRow(info, state, f, m_foot,
                              (f == info.FirstFootRow ? 1 : 0) | (f == lastSubtotal ? 2 : 0));
            }
            ++state.OutRow;
            ++state.RowCount;
        }
    }
    // A thin spacer row ends the page, and the break goes on the row after it. With more blocks
    // than fit across, OutRow also jumps the lower bands: 3 blocks, 2 across, make (3 - 1) / 2 = 1
    // further band.
    if (state.OutRow > 1) {
        info.Book->GetSheets()->Method()->SetRowHeight(state.OutRow, kSpacerHeight);
        ++state.OutRow;
        WritePageBreak(info, state, row, m_body);
        ++state.PageCount;
        if (info.Blocks > 1)
            state.OutRow += (info.Blocks - 1) / state.BlocksAcross * (state.BandHeight() + 1);
    }
}

// ---- row writers

void TPrintOut::WriteColumnWidths(TPrnSheetInfo &info, TPageState &state, int row, TSheet *grid)
{
    WriteRow(rmWidths, info, state, {row, grid});
}

void TPrintOut::WriteBodyRow(TPrnSheetInfo &info, TPageState &state, int row, TSheet *grid,
                             bool multiLine, bool contents, bool memo)
{
    TRowCall call{row, grid, multiLine, contents, memo};
    WriteRow(rmBody, info, state, call);
}

void TPrintOut::WriteFrameRow(TPrnSheetInfo &info, TPageState &state, int row, TSheet *grid,
                              int lines)
{
    TRowCall call{row, grid};
    call.Lines = lines;
    WriteRow(rmFrame, info, state, call);
}

void TPrintOut::WriteSideLines(TPrnSheetInfo &info, TPageState &state, int row, TSheet *grid)
{
    WriteRow(rmSideLines, info, state, {row, grid});
}

void TPrintOut::WriteClosingLine(TPrnSheetInfo &info, TPageState &state, int row, TSheet *grid)
{
    WriteRow(rmClosing, info, state, {row, grid});
}

void TPrintOut::WritePageBreak(TPrnSheetInfo &info, TPageState &state, int row, TSheet *grid)
{
    WriteRow(rmBreak, info, state, {row, grid});
}

void TPrintOut::WriteColumnBreaks(TPrnSheetInfo &info, TPageState &)
{
    // Breaks go on row 1 at the column's number in the first block. A column that is not output
    // has -1 and sets none.
    const int manual = Code(info.Book->PageBreakManual());
    for (int c = info.FirstCol; c <= info.LastCol; ++c) {
        const TListObj *rec = m_body->GetColRecord(c, 0);
        if (rec->PageBreak && rec->OutputNo >= 1)
            Cells(info, rec->OutputNo, 1)->SetPageBreak(manual);
    }
}

int TPrintOut::RowOffsetOf(const TPageState &state, int block) const
{
    // With 2 blocks across and a band height of 30, blocks 1 and 2 stand at offset 0 and blocks 3
    // and 4 at 31; the added row is the spacer of WriteFootRows.
    return (block - 1) / state.BlocksAcross * (state.BandHeight() + 1);
}

int TPrintOut::OutputColumn(const TPrnSheetInfo &info, int col) const
{
    // The result counts within one block, so WriteRow adds the block's column offset; 0 means the
    // column is not printed. Column 9 of a group starting at column 3 with number 3 and portions
    // of 4 gives 3 + (9 - 3) % 4 = 5.
    const TListObj *rec = m_body->GetColRecord(col, 0);
    if (!rec || rec->OutputNo < 1)
        return 0;
    return rec->OutputNo + (info.InRepeat(col) ? (col - info.RepeatStart) % info.RepeatCount : 0);
}

void TPrintOut::WriteRow(TRowMode mode, TPrnSheetInfo &info, TPageState &state,
                         const TRowCall &call)
{
    // Each mode walks the blocks: breaks and closing lines need no cells, widths need the columns,
    // and the others go cell by cell. The single-sheet form returns early for the framing modes,
    // so its body borders come from the cell formats.
    TSheet *grid = call.Grid;
    const bool paging = info.Paging();
    if (!paging && (mode == rmFrame || mode == rmSideLines || mode == rmClosing))
        return;
    TXlsSheetMethod *sheet = info.Book->GetSheets()->Method();
    const int lines = mode == rmBody && call.MultiLine && info.MultiLine ? info.LinesPerRow : 1;
    const int medium = Code(info.Book->LineMedium());
    const int manual = Code(info.Book->PageBreakManual());
    if (mode == rmBody) {
        state.Numeric.assign(size_t(lines), {});
        state.Subtotals.assign(size_t(lines), {});
        if (grid == m_body && call.Contents) {
            // The row repeated on top of a page shows centre lines where its page sums are:
            // the rows below it read its values where the previous page wrote them.
            if (!state.CarryRow)
                m_rowOut[call.Row] = state.OutRow;
            // The list is kept sorted for the binary searches here and in WritePages, and holds a
            // row once.
            if (RowHasValueKind(grid, call.Row) &&
                !std::binary_search(m_carryRows.begin(), m_carryRows.end(), call.Row))
                m_carryRows.insert(
                    std::upper_bound(m_carryRows.begin(), m_carryRows.end(), call.Row), call.Row);
        }
    }
    for (int b = 1; b <= info.Blocks; ++b) {
        const int colOffset = (b - 1) % state.BlocksAcross * state.BlockWidth;
        const int rowOffset = mode == rmWidths ? 0 : RowOffsetOf(state, b);
        const int top = state.OutRow + rowOffset;
        const int firstOut = colOffset + info.FirstOutCol;
        const int lastOut = colOffset + info.OutCols;
        if (mode == rmBreak) {
            Cells(info, firstOut, top)->SetPageBreak(manual);
            continue;
        }
        if (mode == rmClosing) {
            Range(info, firstOut, top, lastOut, top)->SetBorderTop(medium, -1);
            continue;
        }
        if (mode == rmBody && grid->GetRowRecord(call.Row, 0)->PageBreak)
            Cells(info, 1, top)->SetPageBreak(manual);
        for (int v = 1; v <= info.VirtualCols; ++v) {
            // The source column of a virtual column and the block its repeated group prints in.
            int c = v, group = 0;
            // With columns 3 to 14 in portions of 5 and 3 blocks, v = 9 gives k = 6, block 2 and
            // column 9. v = 17 gives column 17, past the 12 repeated ones, and is an empty slot. v
            // = 18 lies behind the group: 18 - 15 + 12 = column 15.
            if (info.Blocks > 1 && v >= info.RepeatStart) {
                const int k = v - info.RepeatStart;
                if (k < info.Blocks * info.RepeatCount) {
                    group = k / info.RepeatCount + 1;
                    c = info.RepeatStart + k;
                    if (c >= info.RepeatStart + info.RepeatWidth)
                        continue;
                } else {
                    c = v - info.Blocks * info.RepeatCount + info.RepeatWidth;
                }
            }
            // Group 0 is a column outside the repeat, which prints in each block.
            if (group != 0 && group != b)
                continue;
            // The foot may have fewer columns than the body, and the body's record decides on
            // output for both.
            if (c > grid->GetColCount() || !m_body->GetColRecord(c, 0)->Output)
                continue;
            if (mode == rmWidths) {
                sheet->SetColumnWidth(colOffset + OutputColumn(info, c),
                                      double(ColWidth(m_body, c)));
                continue;
            }
            // A later column starts the area itself when the area's left column is not printed, or
            // when that one is repeated and this one is not.
            TGridRect area;
            grid->GetMergeRect(c, call.Row, area);
            // A merged area is written once, from its first column in this block.
            if (c > area.Left && OutputColumn(info, area.Left) > 0 &&
                (!info.InRepeat(area.Left) || info.InRepeat(c)))
                continue;
            TCellAt at;
            at.Cell = grid->GetCell(c, call.Row, 2);
            at.Col = c;
            at.VirtualCol = v;
            at.Block = b;
            at.Left = colOffset + OutputColumn(info, c);
            at.Right = at.Left;
            // The area ends at its last printed column. Repeated columns can wrap to a lower
            // place: with portions of 4 from column 3 and number 3, column 6 prints at 6 but
            // column 7 at 3, and the maximum keeps Right from falling left of Left.
            for (int m = area.Right; m > c; --m)
                if (const int out = OutputColumn(info, m);
                    out > 0 && m_body->GetColRecord(m, 0)->Output &&
                    (!info.InRepeat(m) || info.InRepeat(c))) {
                    at.Right = std::max(at.Left, colOffset + out);
                    break;
                }
            at.Top = top;
            at.Bottom = top;
            WriteRowCell(mode, info, state, call, at);
        }
        if (mode == rmWidths) {
            if (info.Blocks > 1)
                sheet->SetColumnWidth(lastOut + 1, 1.0);
            continue;
        }
        const Extended height = RowHeight(grid, call.Row);
        // Several lines share the grid row's height: 30 over 2 lines makes 15 each.
        if (mode == rmBody) {
            for (int line = 0; line < lines; ++line)
                sheet->SetRowHeight(top + line, double(height / lines));
        } else if (mode == rmFrame) {
            sheet->SetRowHeight(top, double(height));
            Cells(info, firstOut, top)->SetBorderLeft(medium, -1);
            Cells(info, lastOut, top)->SetBorderRight(medium, -1);
            if (call.Lines & 1)
                Range(info, firstOut, top, lastOut, top)->SetBorderTop(medium, -1);
            if (call.Lines & 2)
                Range(info, firstOut, top, lastOut, top)->SetBorderBottom(medium, -1);
        } else if (mode == rmSideLines) {
            const int sideLines = info.MultiLine ? info.LinesPerRow : 1;
            Range(info, firstOut, top, firstOut, top + sideLines - 1)->SetBorderLeft(medium, -1);
            Range(info, lastOut, top, lastOut, top + sideLines - 1)->SetBorderRight(medium, -1);
        }
    }
}

// Writes one cell's part of a row. The framing modes draw a thin line where the cell has a border,
// whatever its style; a body row gets the full format first and then, if the conditions at the end
// hold, its content.
void TPrintOut::WriteRowCell(TRowMode mode, TPrnSheetInfo &info, TPageState &state,
                             const TRowCall &call, const TCellAt &at)
{
    const TCellObj &cell = *at.Cell;
    const int thin = Code(info.Book->LineThin());
    if (mode == rmFrame) {
        if (cell.Borders[bsBottom].Style > 0)
            Range(info, at.Left, at.Top, at.Right, at.Bottom)->SetBorderBottom(thin, -1);
        return;
    }
    if (mode == rmSideLines) {
        const int lines = info.MultiLine ? info.LinesPerRow : 1;
        for (int line = 0; line < lines; ++line) {
            TXlsCellMethod *m = Range(info, at.Left, at.Top + line, at.Right, at.Top + line);
            if (cell.Borders[bsRight].Style > 0)
                m->SetBorderRight(thin, -1);
            // In a row of several lines the bottom border goes on the last one, or it would cut
            // through the row.
            if (line == lines - 1 && cell.Borders[bsBottom].Style > 0)
                m->SetBorderBottom(thin, -1);
        }
        return;
    }
    // A body row: the format on every line, then the content.
    const int lines = call.MultiLine && info.MultiLine ? info.LinesPerRow : 1;
    for (int line = 0; line < lines; ++line)
        WriteCellFormat(info, cell, call.Grid,
                        {at.Left, at.Top + line, at.Right, at.Bottom + line});
    // A spreadsheet joins the lines into one merged cell; a print book keeps them apart, as do
    // memo cells and cells without a data type.
    if (info.Book->GetKind() != xkPrint && call.Grid == m_body && lines > 1 &&
        cell.DataType != CellCode::NotSet && cell.MemoInput == CellCode::NotSet)
        Range(info, at.Left, at.Top, at.Right, at.Top + lines - 1)->SetMerge(true);
    // Kinds 5 and 6 are filled in the last block and stay blank, but formatted, in the earlier
    // ones. Rows of the body sheet, its header rows included, also need their mark, while foot
    // rows count as marked.
    const bool rowTotal = cell.ValueKind == 5 || cell.ValueKind == 6;
    const bool marked = call.Grid == m_foot || RowMark(call.Grid, call.Row);
    if (call.Contents && marked && (!rowTotal || at.Block == info.Blocks))
        WriteCellContent(info, state, call, at);
}

void TPrintOut::WriteCellFormat(const TPrnSheetInfo &info, const TCellObj &cell, TSheet *grid,
                                const TGridRect &rect)
{
    TXlsBook &book = *info.Book;
    TXlsCellMethod *m = Range(info, rect.Left, rect.Top, rect.Right, rect.Bottom);
    const uint8_t type = cell.DataType;
    if (IsNumericType(type)) {
        // A format set on the cell wins over one derived from its rounding digits and decimal
        // width.
        if (!cell.NumberFormat.isEmpty()) {
            m->SetFormatString(cell.NumberFormat);
        } else {
            m->SetNumberFormat(RoundNumberFormat(Rounding(info, cell).second, cell.DecimalAlign));
        }
    }
    m->SetDataType(type);
    const bool single = rect.Left == rect.Right && rect.Top == rect.Bottom;
    const bool wordy = type == CellCode::DtText || type == CellCode::DtStation;
    const bool flagged = cell.ValueFlags[0] & CellCode::VfNumeric;
    switch (cell.HAlign) {
    case 0:
    case 4:
        m->SetHAlign(Code(book.HAlignLeft()));
        break;
    case 1:
        m->SetHAlign(Code(book.HAlignCenter()));
        break;
    case 2:
        m->SetHAlign(Code(book.HAlignRight()));
        break;
    case 3:
        if (single) {
            m->SetHAlign(Code(book.HAlignCenter()));
        } else {
            m->SetHAlign(Code(book.HAlignCenterAcrossSelection()));
            // Centring across a selection carries a text over the empty cells that follow with the
            // same alignment. The space marks where this area begins, so a text to its left does
            // not run into it. The range is then taken anew for the settings below.
            Cells(info, rect.Left, rect.Top)->SetText(QStringLiteral(" "));
            m = Range(info, rect.Left, rect.Top, rect.Right, rect.Bottom);
        }
        break;
    case 5:
    case 6:
    case 7: {
        m->SetMerge(true);
        const QVariant codes[] = {book.HAlignLeftEx(), book.HAlignCenterEx(), book.HAlignRightEx()};
        m->SetHAlign(Code(codes[cell.HAlign - 5]));
        break;
    }
    default:
        // Without an alignment of its own the cell follows its type: left and top for text, right
        // and bottom for numbers. The numeric flag makes other types behave like numbers, except
        // text and station cells.
        m->SetHAlign(Code(wordy || (!IsNumericType(type) && !flagged) ? book.HAlignLeft()
                                                                      : book.HAlignRight()));
    }
    switch (cell.VAlign) {
    case 0:
        m->SetVAlign(Code(book.VAlignTop()));
        break;
    case 1:
        m->SetVAlign(Code(book.VAlignCenter()));
        break;
    case 2:
        m->SetVAlign(Code(book.VAlignBottom()));
        break;
    default:
        m->SetVAlign(Code(wordy || (!IsNumericType(type) && !flagged) ? book.VAlignTop()
                                                                      : book.VAlignBottom()));
    }
    if (cell.WrapWidth > 0)
        m->SetWrapText(true);
    m->SetBackColor(cell.BackColor);
    if (cell.FontStyle & CellCode::FsBold)
        m->SetFontStyle(Code(book.FontStyleBold()));
    if (cell.FontStyle & CellCode::FsItalic)
        m->SetFontStyle(Code(book.FontStyleItalic()));
    if (cell.FontStyle & CellCode::FsUnderline)
        m->SetUnderline(Code(book.UnderlineSingle()));
    if (cell.FontStyle & CellCode::FsStrikeOut)
        m->SetFontStyle(Code(book.FontStyleStrikeout()));
    m->SetFontColor(cell.FontColor);
    if (cell.FontSize != -1)
        m->SetFontSize(cell.FontSize);
    // The index is the grid's border style, so the order must follow those numbers: style 6 is
    // thin, 9 is double.
    const QVariant lines[] = {book.LineNone(),   book.LineHair(),    book.LineDotted(),
                              book.LineDashed(), book.LineDashDot(), book.LineDashDotDot(),
                              book.LineThin(),   book.LineMedium(),  book.LineThick(),
                              book.LineDouble()};
    using TSetter = void (TXlsCellMethod::*)(int, int);
    const std::pair<int, TSetter> sides[] = {
        {bsTop, &TXlsCellMethod::SetBorderTop},       {bsLeft, &TXlsCellMethod::SetBorderLeft},
        {bsBottom, &TXlsCellMethod::SetBorderBottom}, {bsRight, &TXlsCellMethod::SetBorderRight},
        {bsDiag2, &TXlsCellMethod::SetDiagonalUp},    {bsDiag1, &TXlsCellMethod::SetDiagonalDown}};
    (void)grid;
    for (const auto &[side, set] : sides) {
        const TBorderRec &border = cell.Borders[side];
        // Style 0 sets nothing, which leaves a border drawn earlier in place; a style above 9
        // would index past the list.
        if (border.Style < 1 || border.Style > 9)
            continue;
        const int line = Code(lines[border.Style]);
        if (line != 0)
            (m->*set)(line, border.Color);
    }
}

} // namespace zq
