/*
 * Writes the head of a printed calculation page into the book, once for each copy the page head
 * lists. The flags of m_head choose the optional lines, and its page type decides whether caption,
 * level, 区分 and unit lines follow. A statement page also gets its quantity and unit at the right
 * edge, each with a link when the output job's link is active. The order of the lines matters,
 * because formulas in the body find the quantity by its distance from the first body row.
 */
#include "calcsheets/CalNGridPrintOut.h"

#include "calcsheets/CalNPrint.h"

#include "output/PageHead.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsBook.h"
#include "sheetgrid/SheetLayout.h"

namespace zq::calcsheets {

namespace {

constexpr double kTitle = 18.0;
constexpr double kHeadLine = 12.25;
constexpr double kSaibLine = 13.5;
constexpr double kKikaLines = 39.0;
constexpr int kStatementPage = 3;
constexpr int kQuantityPage = 4;
constexpr double kUnitFont = 10.0;

QString Labelled(const QString &caption, const QString &text)
{
    return caption + QStringLiteral("：") + text;
}

} // namespace

void TCalNGridPrintOut::MakeHeader(TPrnSheetInfo &info, TPageState &state)
{
    TPageHead page(info, state);
    TXlsBook &book = *info.Book;
    const TCalNGridHead &h = m_head;
    // The divider and the common page carry no caption and no block lines.
    const bool titled = h.PageType != 1 && h.PageType != 2;
    for (const TPageHead::TCopy &copy : page.Copies()) {
        page.Begin(copy);
        if (titled)
            page.Caption(info.Caption, kTitle);
        if (h.Syub)
            page.Line(QStringLiteral("種　　別：") + h.SyubText, kHeadLine);
        if (h.Saib)
            page.Line(Labelled(h.SaibCaption, h.SaibText), kSaibLine);
        if (h.Kika) {
            const QString lines =
                WrapTextLines(h.KikaText, 30, 3, true, QStringLiteral("\n　　　"));
            // The row is noted before Line writes the text and moves on, so that the cell can be
            // formatted afterwards. Without wrapping, the line breaks put in by WrapTextLines
            // would not show as separate lines.
            const int row = page.Row();
            page.Line(Labelled(h.KikaCaption, lines), kKikaLines);
            TXlsCellMethod *cell = book.GetSheets()->GetCells()->Cells(page.Left(), row);
            cell->SetWrapText(true);
            cell->SetVAlign(book.VAlignTop().toInt());
        }
        if (!titled)
            continue;
        page.Line(Labelled(h.LevelCaption, h.LevelText), kHeadLine);
        // Kept because the statement's quantity shares this line. With 区分 in row 8, the unit line
        // is row 9, the two heading rows are 10 and 11 and the body starts at 12, so 12 - 4 leads
        // back to the quantity. A line added in between would break that reference.
        const int kubun = page.Row();
        page.Line(QStringLiteral("区　　分：") + h.KubunText, kHeadLine);
        // The unit line right above the page's headings, its text in the head's small font at
        // the top of the line, clear of the frame below.
        const int unit = page.Row();
        page.Line(QString(), kHeadLine);
        const auto unitText = [&](const QString &text) {
            page.RightText(unit, text, kUnitFont);
            page.Cell(page.Right(), unit)->SetVAlign(book.VAlignTop().toInt());
        };
        if (h.PageType == kStatementPage) {
            // An empty caption prints the unit text alone, without a leading colon.
            unitText(h.UnitCaption.isEmpty() ? h.PerUnitText
                                             : Labelled(h.UnitCaption, h.PerUnitText));
            // The statement's quantity one row above, as a number with its unit: the
            // calculated quantities' formulas read it four rows above their first row.
            book.GetSheets()
                ->GetCells()
                ->Cells(page.Right() - 1, kubun)
                ->SetText(h.CyosCaption + u':');
            TXlsCellMethod *cell = book.GetSheets()->GetCells()->Cells(page.Right(), kubun);
            WriteMaskedQuantity(*cell, h.CyosQuantity, h.CyosUnit + u' ');
            cell->SetHAlign(book.HAlignRight().toInt());
            WriteLink(info, QStringLiteral("CalCGL"), page.Right(), kubun);
            WriteLink(info, QStringLiteral("CalCGC"), page.Right(), unit);
        } else if (h.PageType == kQuantityPage && h.Tani) {
            unitText(Labelled(h.UnitCaption, h.UnitText));
        }
    }
    page.Finish();
}

// Link mode 1 registers the cell under the name; other modes make it read from that name. The key
// is the sheet number with -1 in place of a row number, as these values belong to the whole sheet.
// The check comes first because Link() is reached through Ctrl().
void TCalNGridPrintOut::WriteLink(const TPrnSheetInfo &info, const QString &name, int col, int row)
{
    if (!IsXlsLinkActive(Ctrl()))
        return;
    const TXlsLink &link = Ctrl()->Link();
    const QString text = m_head.LinkMode == 1
                             ? FormatLinkSet(link, name, m_head.SheetNo, -1)
                             : FormatLinkGet(link, name, m_head.SheetNo, -1, 0, 0, 0);
    WriteXlsLink(
        Ctrl(), *info.Book, [&] { return info.Book->GetSheets()->GetCells()->Cells(col, row); },
        text, info.BookName, info.SheetName, col, row);
}

} // namespace zq::calcsheets
