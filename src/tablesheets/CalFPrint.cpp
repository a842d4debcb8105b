// The figure sheet's print book.
#include "CalFPrint.h"

#include "formula/RPXls.h"
#include "foundation/LibRound.h"
#include "output/PrintOut.h"
#include "output/TextSheet.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsBook.h"
#include "sheetgrid/SheetLayout.h"

#include <algorithm>
#include <cmath>

namespace zq {

namespace {

constexpr int kValueColor = 45;
constexpr int kMemoColor = 43;
constexpr double kTitleHeight = 18;
constexpr double kHeadHeight = 13.5;

// Empty text gives no lines at all, not one empty line. A width below 1 counts as 1, so a very
// narrow column still wraps one character at a time.
QStringList WrappedLines(const QString &text, int chars)
{
    if (text.isEmpty())
        return {};
    QString wrapped = WrapTextCRLF(text, std::max(chars, 1));
    return wrapped.split(QStringLiteral("\r\n"));
}

} // namespace

std::pair<int, int> CalFMargins(const TCalFPrintSetup &s)
{
    const TSheetMargins margins =
        SheetMargins(s.Paper, s.Landscape ? 0 : 2, int(s.PrintedWidth), s.MarginTop, s.MarginLeft);
    return {margins.Left, margins.Top};
}

TCalFPrintBook::TCalFPrintBook(TXlsBook &book, TZQXlsCtrl &ctrl, TAXType &entry,
                               const TCalFPrintSetup &setup)
    : m_book(book)
    , m_ctrl(ctrl)
    , m_entry(entry)
    , m_setup(setup)
{
}

TXlsCellMethod *TCalFPrintBook::Cell(int col, int row) const
{
    return SheetCell(m_book, col, row);
}

TXlsCellMethod *TCalFPrintBook::Range(int left, int top, int right, int bottom) const
{
    return SheetRange(m_book, left, top, right, bottom);
}

// Names a cell of the quantity column for the sum formulas: row 12 is D12 with the station printed
// and C12 without it, as the column moves.
QString TCalFPrintBook::Ref(int row) const
{
    return XlsColName(QuantityCol()) + QString::number(row);
}

// m_row is the last row laid out, so taking rows only from here keeps them in order down the
// sheet. A height of 0 or less leaves the default height.
int TCalFPrintBook::NextRow(double height)
{
    ++m_row;
    if (height > 0)
        m_book.GetSheets()->Method()->SetRowHeight(m_row, height);
    return m_row;
}

void TCalFPrintBook::SetText(int col, int row, const QString &text)
{
    SetSheetText(m_book, col, row, text);
}

void TCalFPrintBook::BeginSheet()
{
    TTextSheetSetup setup;
    setup.Paper = m_setup.Paper;
    setup.Zoom = m_setup.Zoom;
    setup.Landscape = m_setup.Landscape;
    const auto [left, top] = CalFMargins(m_setup);
    setup.Margins = {left, 0, top, 0, m_setup.HeaderPos, m_setup.FooterPos};
    setup.Font = m_setup.Font;
    setup.LeftFooter = m_setup.LeftFooter;
    setup.RightFooter = m_setup.RightFooter;
    setup.Palette = m_setup.Palette;
    setup.Widths = m_setup.Widths;
    // Whole columns, A:E with the station and A:D without, so the area fits however many rows the
    // pages come to.
    setup.PrintArea = QStringLiteral("A:") + XlsColName(LastCol());
    StartTextSheet(m_book, m_entry.SheetName, m_entry.Header, setup);
}

// Rules one row, medium at the outer edges and thin between the columns. The left alignment covers
// the whole row, so it has to come before the right alignment of the quantity cell.
void TCalFPrintBook::LineFormat(int row)
{
    const int medium = m_book.LineMedium().toInt();
    const int thin = m_book.LineThin().toInt();
    Cell(1, row)->SetBorderLeft(medium, -1);
    for (int c = 1; c < LastCol(); ++c)
        Cell(c, row)->SetBorderRight(thin, -1);
    Cell(LastCol(), row)->SetBorderRight(medium, -1);
    TXlsCellMethod *all = Range(1, row, LastCol(), row);
    all->SetHAlign(m_book.HAlignLeft().toInt());
    all->SetFontSize(9);
    Cell(QuantityCol(), row)->SetHAlign(m_book.HAlignRight().toInt());
    Cell(FormulaCol(), row)->SetWrapText(true);
}

void TCalFPrintBook::PageHead()
{
    const int title = NextRow(kTitleHeight);
    SetText(1, title, m_setup.Caption);
    TXlsCellMethod *caption = Range(1, title, LastCol(), title);
    caption->SetFontSize(16);
    caption->SetHAlign(m_book.HAlignCenterAcrossSelection().toInt());
    for (const auto &[text, height] : m_setup.HeadLines)
        SetText(1, NextRow(height < 0 ? -1 : height), text);
    const int heading = NextRow(m_setup.HeaderHeight);
    // The row format comes first, because the medium lines and the centring below replace parts of
    // it for the heading.
    LineFormat(heading);
    TXlsCellMethod *all = Range(1, heading, LastCol(), heading);
    all->SetBorderTop(m_book.LineMedium().toInt(), -1);
    all->SetBorderBottom(m_book.LineMedium().toInt(), -1);
    all->SetHAlign(m_book.HAlignCenter().toInt());
    all->SetVAlign(m_book.VAlignCenter().toInt());
    for (int c = 1; c <= LastCol(); ++c)
        SetText(c, heading, m_setup.Headings.value(c - 1));
}

// The text is stored as a number, with its digits left to the cell's number format, so that the
// subtotal formulas have numbers to add.
void TCalFPrintBook::WriteNumber(int row, const QString &text, int color)
{
    TXlsCellMethod *cell = Cell(QuantityCol(), row);
    cell->SetNumberFormat(FormatRoundValue(m_setup.RoundKind, m_setup.RoundDigits, 10, 0,
                                           QStringLiteral("#,##0"), 3));
    cell->SetFontColor(color);
    cell->SetValue(QVariant(double(NumberTextValue(text))));
    cell->SetDataType(0);
}

void TCalFPrintBook::WriteEntry(const TCalFPrintEntry *entry)
{
    // An entry with more lines than LinesPerEntry makes its own room: 8 lines at a setting of 6
    // take 8 rows, and the page grows by 2. A null entry gives empty ruled rows and adds nothing
    // to the sums.
    const int lines = entry ? std::max<int>(m_setup.LinesPerEntry, int(entry->Lines.size()))
                            : m_setup.LinesPerEntry;
    const int first = m_row + 1;
    for (int k = 0; k < lines; ++k)
        LineFormat(NextRow(m_setup.UnitHeight));
    const int last = m_row;
    const int thin = m_book.LineThin().toInt();
    Range(1, last, LastCol(), last)->SetBorderBottom(thin, -1);
    if (!entry)
        return;
    // The calculation ends on the entry's last row: with last at 20, three lines go to rows 18, 19
    // and 20.
    for (qsizetype i = 0; i < entry->Lines.size(); ++i)
        SetText(FormulaCol(), last - int(entry->Lines.size() - 1 - i), entry->Lines[i]);
    // Station, position and remarks from the entry's last line up; blank lines take no line.
    auto column = [&](int col, const QString &text) {
        const QStringList wrapped =
            WrappedLines(text, m_setup.WrapChars.empty() ? 1 : m_setup.WrapChars[size_t(col - 1)]);
        int row = last;
        // Filled from the bottom up, so a text with more lines than the entry has rows loses its
        // first lines, not its last.
        for (auto it = wrapped.rbegin(); it != wrapped.rend() && row >= first; ++it) {
            if (it->trimmed().isEmpty())
                continue;
            SetText(col, row--, *it);
        }
    };
    int col = 1;
    if (m_setup.StationPrinted)
        column(col++, entry->Station);
    column(col, entry->Position);
    column(LastCol(), entry->Remarks);
    // The two numbers stand two rows apart where the entry has room: rows 10 to 15 give 13 and 15,
    // rows 10 to 11 give 10 and 11. NumPosition 0 puts the value on the lower row, any other
    // setting the memo.
    const int upper = std::max(first, last - 2);
    const int memoRow = m_setup.NumPosition == 0 ? upper : last;
    const int valueRow = m_setup.NumPosition == 0 ? last : upper;
    // Noted even when the entry has no number, since an empty cell adds 0 to the sum.
    m_pageMemos << Ref(memoRow);
    m_pageValues << Ref(valueRow);
    if (!entry->Memo.trimmed().isEmpty())
        WriteNumber(memoRow, entry->Memo, kMemoColor);
    if (!entry->Value.trimmed().isEmpty())
        WriteNumber(valueRow, entry->Value, kValueColor);
}

// Closes a page: the subtotal rows add the page's cells, the total rows add the subtotals. The
// total rows are laid out on each page, but get their labels and sums only on the last, so the
// foot has the same height throughout.
void TCalFPrintBook::WriteBlocks(bool last)
{
    const int medium = m_book.LineMedium().toInt();
    const int thin = m_book.LineThin().toInt();
    Range(1, m_row, LastCol(), m_row)->SetBorderBottom(medium, -1);
    const QString mask = FormatRoundMask(m_setup.RoundDigits, 10, QStringLiteral("#,##0"), 3);
    auto sum = [&](int row, const QStringList &cells, int color) {
        TXlsCellMethod *cell = Cell(QuantityCol(), row);
        cell->SetNumberFormat(mask);
        cell->SetFontColor(color);
        if (!cells.isEmpty())
            cell->SetFormula(cells.join(u'+'), QString());
    };
    // Foot rows Top and Top + 1 as a block: which is the value line follows the option.
    auto block = [&](int top, bool labels, const QStringList &values, const QStringList &memos,
                     QStringList *keepValues, QStringList *keepMemos) {
        const int first = m_row + 1;
        for (int f = top; f <= top + 1; ++f) {
            const int row = NextRow(m_setup.FootHeights[size_t(f - 1)]);
            LineFormat(row);
            Cell(1, row)->SetBorderRight(m_book.LineNone().toInt(), -1);
            TXlsCellMethod *label = Range(1, row, QuantityCol() - 1, row);
            label->SetHAlign(m_book.HAlignCenterAcrossSelection().toInt());
            Range(1, row, QuantityCol(), row)->SetVAlign(m_book.VAlignBottom().toInt());
            Cell(QuantityCol(), row)->SetBorderLeft(thin, -1);
            if (labels)
                SetText(1, row, m_setup.FootLabels[size_t(f - 1)]);
        }
        const int memoRow = m_setup.NumPosition == 0 ? first : first + 1;
        const int valueRow = m_setup.NumPosition == 0 ? first + 1 : first;
        if (keepValues || labels)
            sum(valueRow, values, kValueColor);
        if (m_setup.Kosn && (keepMemos || labels))
            sum(memoRow, memos, kMemoColor);
        if (keepValues)
            *keepValues << Ref(valueRow);
        if (keepMemos)
            *keepMemos << Ref(memoRow);
    };
    block(1, true, m_pageValues, m_pageMemos, &m_subValues, &m_subMemos);
    Range(1, m_row, LastCol(), m_row)->SetBorderBottom(thin, -1);
    block(3, last, m_subValues, m_subMemos, nullptr, nullptr);
    Range(1, m_row, LastCol(), m_row)->SetBorderBottom(medium, -1);
    // The page lists start afresh for the next page, while the subtotal lists keep growing for the
    // total on the last one.
    m_pageValues.clear();
    m_pageMemos.clear();
}

// The row counter, page count and subtotal lists are not reset here, so each book takes a new
// object. With 10 entries per page, 23 entries give three pages, the last filled up with 7 blank
// ones. EntriesPerPage has to be at least 1, as only the inner loop moves on through the entries.
void TCalFPrintBook::Write(const std::vector<TCalFPrintEntry> &entries)
{
    BeginSheet();
    IXlsProgress &progress = m_ctrl.Progress();
    progress.SetMin(0);
    progress.SetMax(int(entries.size()));
    size_t next = 0;
    // Runs at least once, so an empty list still gives one page of blank entries with its foot.
    do {
        // A page is closed only once another is known to follow, which leaves the foot with the
        // total to the call after the loop.
        if (m_pages > 0) {
            WriteBlocks(false);
            Cell(1, m_row + 1)->SetPageBreak(m_book.PageBreakManual().toInt());
        }
        ++m_pages;
        PageHead();
        for (int k = 0; k < m_setup.EntriesPerPage && !m_ctrl.GetAborted(); ++k) {
            WriteEntry(next < entries.size() ? &entries[next] : nullptr);
            if (next < entries.size())
                progress.SetPosition(int(++next));
        }
    } while (next < entries.size() && !m_ctrl.GetAborted());
    WriteBlocks(true);
    // Comes after the last formula is written, since the total depends on the subtotals of all
    // pages.
    if (TXlsSheetMethod *sheet = m_book.GetSheets()->SelectSheet(m_entry.SheetName))
        sheet->Recalculate();
    progress.SetStepPosition(progress.GetStepPosition() + 1);
}

} // namespace zq
