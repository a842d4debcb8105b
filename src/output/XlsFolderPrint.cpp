/*
 * Turns the folder's entries into a printable list in two steps. LayoutVariableList works on text
 * alone and decides which line falls on which page. WriteVariableList then puts those pages one
 * below the other into a single sheet and adds headings, borders and page breaks. The line kinds
 * and closing marks set by the first step tell the second which borders to draw.
 */
#include "XlsFolderPrint.h"

#include "output/PrintOut.h"
#include "output/TextSheet.h"
#include "output/XlsCtrl.h"
#include "output/XlsFolder.h"
#include "output/XlsFolderModel.h"
#include "output/workbook/XlsBook.h"

#include "foundation/Graphics.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/SheetLayout.h"

namespace zq {

namespace {

const QString kTitle = QStringLiteral("Excelフォルダ変数一覧");
const QString kSheet = QStringLiteral("Excelフォルダ");
// Title, spacer and three heading rows. It must agree with the rows written at top to top + 4,
// since the first line goes to top + 5.
constexpr int kHeadRows = 5;
// Columns A to E. The borders repeat their number as a literal 5 and the print area as A:E, so a
// new column changes those too.
const std::vector<double> kWidths{8.0, 36.5, 10.0, 19.0, 13.0};

std::vector<TVarListLine> EntryLines(int number, const TXlsFolderEntry &entry)
{
    std::vector<TVarListLine> head(2);
    head[0].Kind = TVarListLine::Number;
    head[0].A = QString::asprintf("%5d.", number);
    head[0].B = entry.Name;
    head[1].Kind = TVarListLine::Memo;
    head[1].B = entry.Memo;
    return head;
}

} // namespace

// Fills the last page until it has no room. An entry of 60 links on a fresh page puts its two head
// lines and 52 links there, then the head lines again, under the same number, and the other 8
// links on the next page.
std::vector<TVarListPage> LayoutVariableList(const std::vector<const TXlsFolderEntry *> &entries)
{
    std::vector<TVarListPage> pages(1);
    // Asks for the last page at each call, because emplace_back may move the pages and a kept
    // reference would dangle.
    const auto left = [&] { return kVarListLines - int(pages.back().size()); };
    int number = 0;
    for (const TXlsFolderEntry *entry : entries) {
        ++number;
        if (left() < 2)
            pages.emplace_back();
        std::vector<TVarListLine> body;
        // An entry without links gets one note, so body is never empty and the closing mark below
        // never falls on a memo line.
        if (entry->Links.Count() == 0) {
            TVarListLine note;
            note.Kind = TVarListLine::Note;
            note.B = EntryHasBook(*entry) ? QStringLiteral("※使用可能な変数が設定されていません。")
                                          : QStringLiteral("※Excelが組み込まれていません。");
            body.push_back(note);
        }
        for (const auto &link : entry->Links) {
            TVarListLine line;
            line.Kind = TVarListLine::Link;
            line.B = link->SecondText;
            line.C = link->Position;
            line.D = link->Name;
            line.E = link->Value;
            body.push_back(line);
        }
        size_t next = 0;
        do {
            if (left() < 3 && next > 0)
                pages.emplace_back();
            for (const TVarListLine &l : EntryLines(number, *entry))
                pages.back().push_back(l);
            while (next < body.size() && left() > 0)
                pages.back().push_back(body[next++]);
            if (next == body.size())
                pages.back().back().Closes = true;
            else
                pages.emplace_back();
        } while (next < body.size());
    }
    // Without entries this makes one page of blank lines. Earlier pages are not filled up and may
    // hold 53 lines.
    while (left() > 0)
        pages.back().emplace_back();
    pages.back().back().Closes = true;
    return pages;
}

// Rows run on through the pages: the first has its title in row 1 and its lines in rows 6 to 59,
// so the second, after a full page, begins at row 60. An abort leaves the rows written so far in
// the book and skips the recalculation.
bool WriteVariableList(TXlsBook &book, const std::vector<const TXlsFolderEntry *> &entries,
                       IXlsProgress *progress)
{
    const TZQRegistry &s = GlobalSettings;
    const bool print = book.GetKind() == xkPrint;
    Extended pixels = 0;
    for (double w : kWidths)
        pixels += ExcelWidthToPixel(false, w);
    const int contentWidth = int(ConvertWidth96(8, 6, pixels));
    const TSheetMargins margins =
        SheetMargins(9, 1, contentWidth, print ? s.PrintMarginTop : s.ExcelMarginTop,
                     print ? s.PrintMarginLeft : s.ExcelMarginLeft);
    TTextSheetSetup setup;
    setup.Paper = book.PaperA4().toInt();
    setup.Margins = {margins.Left,
                     0,
                     margins.Top,
                     0,
                     print ? s.PrintHeaderPos : s.ExcelHeaderPos,
                     print ? s.PrintFooterPos : s.ExcelFooterPos};
    setup.Font = print ? s.PrintDefaultFont : s.ExcelDefaultFont;
    // "&6" is the footer code for a 6 point font. A sheet name beginning with a digit would be
    // read as part of that size.
    if (s.PrintDefaultName)
        setup.LeftFooter = QStringLiteral("&6") + kSheet;
    setup.Widths = kWidths;
    setup.PrintArea = QStringLiteral("A:E");
    TXlsSheetMethod *sheet = StartTextSheet(book, kSheet, nullptr, setup);

    const int medium = book.LineMedium().toInt();
    const int thin = book.LineThin().toInt();
    const int hair = book.LineHair().toInt();
    const auto sides = [&](int row) {
        sheet->SetRowHeight(row, 13.5);
        SheetCell(book, 1, row)->SetBorderLeft(medium, -1);
        SheetCell(book, 5, row)->SetBorderRight(medium, -1);
    };
    const std::vector<TVarListPage> pages = LayoutVariableList(entries);
    if (progress) {
        progress->SetMin(0);
        progress->SetMax(int(entries.size()));
    }
    int row = 0;
    int done = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        const int top = row + 1;
        if (p > 0)
            SheetCell(book, 1, top)->SetPageBreak(book.PageBreakManual().toInt());
        sheet->SetRowHeight(top, 18.0);
        SetSheetText(book, 1, top, kTitle);
        TXlsCellMethod *title = SheetRange(book, 1, top, 5, top);
        title->SetFontSize(16);
        // Centres the title over A to E without merging the cells.
        title->SetHAlign(book.HAlignCenterAcrossSelection().toInt());
        sheet->SetRowHeight(top + 1, 6.75);
        for (int r = top + 2; r <= top + 4; ++r)
            sides(r);
        SheetRange(book, 1, top + 2, 5, top + 2)->SetBorderTop(medium, -1);
        SetSheetText(book, 1, top + 2, QStringLiteral("連 番"));
        SheetCell(book, 1, top + 2)->SetHAlign(book.HAlignCenter().toInt());
        SetSheetText(book, 2, top + 2, QStringLiteral("名　　称"));
        SetSheetText(book, 2, top + 3, QStringLiteral("摘　　要"));
        SheetRange(book, 1, top + 3, 5, top + 3)->SetBorderBottom(hair, -1);
        const QString heads[] = {QStringLiteral("　シート名"), QStringLiteral("セル位置"),
                                 QStringLiteral("変数名"), QStringLiteral("値")};
        // The headings go to columns 2 to 5 and must keep the order of the fields B to E that
        // LayoutVariableList fills.
        for (int c = 0; c < 4; ++c)
            SetSheetText(book, c + 2, top + 4, heads[c]);
        SheetRange(book, 1, top + 4, 5, top + 4)->SetBorderBottom(thin, -1);
        row = top + kHeadRows - 1;
        for (const TVarListLine &line : pages[p]) {
            ++row;
            sides(row);
            SetSheetText(book, 1, row, line.A);
            SetSheetText(book, 2, row, line.B);
            SetSheetText(book, 3, row, line.C);
            SetSheetText(book, 4, row, line.D);
            SetSheetText(book, 5, row, line.E);
            if (line.Kind == TVarListLine::Memo)
                SheetRange(book, 1, row, 5, row)->SetBorderBottom(hair, -1);
            if (line.Closes)
                SheetRange(book, 1, row, 5, row)->SetBorderBottom(thin, -1);
            if (line.Kind == TVarListLine::Number && progress) {
                progress->SetPosition(++done);
                if (progress->Aborted())
                    return false;
            }
        }
        // The page's frame is closed by the next row's medium line.
        SheetRange(book, 1, row + 1, 5, row + 1)->SetBorderTop(medium, -1);
    }
    sheet->Recalculate();
    return true;
}

} // namespace zq
