/*
 * Writes the two special forms of the list into a workbook, and the title and page head of the
 * standard layouts. WriteQOBBook and WriteGYOBook share one course: a sheet is added, page, widths
 * and headings are set, then the rows are written in list order until the end or until Progress
 * reports an abort. The first form takes its figures from the row objects, one sheet row each. The
 * second also reads texts back from the grid Work, which must therefore have been filled from the
 * same Rows beforehand, and gives each item as many sheet rows as it has estimating contents.
 */
#include "handover/inputsupport/UISLBooks.h"
#include "output/BookWriter.h"

#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "handover/inputsupport/SekiContents.h"
#include "handover/inputsupport/UISLCells.h"
#include "handover/inputsupport/UISLConfig.h"
#include "output/PageHead.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetLayout.h"

#include <QRegularExpression>

namespace zq {

namespace {

constexpr char16_t kLumpSum[] = u"式";
constexpr double kHeadLineHeight = 13.5; // the sheet's default row height

QString RoundMask(int32_t digits)
{
    return FormatRoundMask(digits, 10, QStringLiteral("#,##0"), 3);
}

// The sheet is appended, selected and named before the writer is made, because the writer receives
// only the book and not the sheet it is to write to. A book without a sheet collection ends in an
// exception, so nothing after this call has to test for it.
TBookWriter StartSheet(TXlsBook &book, const TUISLBookSource &source)
{
    TXlsSheet *sheets = book.GetSheets();
    if (!sheets)
        throw EXlsBookError(QString::fromUtf16(kBookSelectError));
    sheets->AddSheet(source.SheetName, -1);
    sheets->SelectSheet(source.SheetName);
    sheets->Method()->SetName(source.SheetName);
    // An empty list still gets a maximum of 1, so that the progress range never collapses to 0 to
    // 0.
    if (source.Progress) {
        source.Progress->SetMin(0);
        source.Progress->SetMax(std::max(1, int(source.Rows.size())));
        source.Progress->SetPosition(0);
    }
    return TBookWriter(book);
}

// Counts a finished sheet, apart from the row position. An aborted walk leaves its loop by break
// and so comes through here too.
void EndSheet(const TUISLBookSource &source)
{
    if (source.Progress)
        source.Progress->SetStepPosition(source.Progress->GetStepPosition() + 1);
}

// ---- the シノベ県 form

void QOBHeadings(const TBookWriter &w)
{
    static const char16_t *const spanned[] = {
        u"体系コード",       u"レベル１\r\n工事区分", u"レベル２\r\n工種",     u"レベル３\r\n種別",
        u"レベル４\r\n細別", u"レベル５\r\n規格",     u"レベル６\r\n積算要素", u"単位"};
    for (int c = 1; c <= 8; ++c) {
        w.Span(c, 2, c, 3)->SetMerge(true);
        w.At(c, 2)->SetText(QString::fromUtf16(spanned[c - 1]));
    }
    // The two quantity groups span two columns in row 2 and leave row 3 free for their
    // sub-headings, unlike the other headings, which are merged downwards over both rows.
    w.Span(9, 2, 10, 2)->SetMerge(true);
    w.At(9, 2)->SetText(QStringLiteral("当初数量"));
    w.Span(11, 2, 12, 2)->SetMerge(true);
    w.At(11, 2)->SetText(QStringLiteral("変更数量"));
    w.Span(13, 2, 13, 3)->SetMerge(true);
    w.At(13, 2)->SetText(QStringLiteral("摘要"));
    static const char16_t *const figures[] = {u"計算数量", u"計上数量"};
    // The index alternates 0, 1, 0, 1: columns 9 and 11 get the calculated quantity, 10 and 12 the
    // design quantity.
    for (int c = 9; c <= 12; ++c)
        w.At(c, 3)->SetText(QString::fromUtf16(figures[(c - 9) % 2]));

    TXlsCellMethod *band = w.Span(1, 2, 13, 3);
    band->SetFontSize(11);
    band->SetHAlign(TBookWriter::Code(w.Book().HAlignCenter()));
    band->SetVAlign(TBookWriter::Code(w.Book().VAlignCenter()));
    w.Sheet().SetRowHeight(2, 14.25);
    w.Sheet().SetRowHeight(3, 30);
    w.Span(2, 2, 13, 3)->SetBackColor(TBookWriter::Code(w.Book().ColorPaleBlue()));
    w.Span(2, 2, 7, 2)->SetWrapText(true);

    const int thin = w.Thin();
    w.Span(2, 2, 13, 2)->SetBorderTop(thin, -1);
    // Columns 10 and 12 are left out here because they lie inside the merged group headings of row
    // 2; the loop below gives them a left line in row 3 alone.
    for (int c : {2, 3, 4, 5, 6, 7, 8, 9, 11, 13})
        w.Span(c, 2, c, 3)->SetBorderLeft(thin, -1);
    w.Span(13, 2, 13, 3)->SetBorderRight(thin, -1);
    for (int c : {10, 12})
        w.At(c, 3)->SetBorderLeft(thin, -1);
    w.Span(9, 3, 12, 3)->SetBorderTop(thin, -1);
    w.Span(2, 3, 13, 3)->SetBorderBottom(thin, -1);
    w.At(2, 4)->FreezePanes();
}

// Writes one list row into one sheet row. The number formats and borders are set even where no
// figure is written, so the table keeps its look over empty cells.
void QOBRow(const TBookWriter &w, const TUISLBookSource &source, const TSupObj &r, int row)
{
    const bool element = r.IsElement();
    // Column 1 stays empty for elements with a special item code, and also for codes that
    // ExpandTaikeiCode turns down.
    if (!(element && IsSpecialItemCode(r.Code)))
        w.At(1, row)->SetText(ExpandTaikeiCode(r.Code));
    // The level picks the name's column: levels 1 to 4 go to columns 2 to 5, so level 3 lands in
    // column 4, and elements go to column 7. Column 6 between them is kept for the specification.
    // The clamp keeps an unset level of -1 out of the hidden code column and the cells before it.
    w.At(element ? 7 : 1 + std::clamp(r.Level, 1, 4), row)->SetText(r.Name);
    // For this one municipality code, elements with flag 2 show their code in place of the
    // specification.
    const bool codeAsSpec = element && r.ElementFlag == 2 && source.Design.JichitaiCode == u"02000";
    w.At(6, row)->SetText(codeAsSpec ? r.Code : r.Spec);
    w.At(8, row)->SetText(r.Unit);
    w.At(13, row)->SetText(r.Remarks);

    // Elements with flag 9 show no quantities at all; their cells stay empty rather than showing
    // 0.
    if (!(element && r.ElementFlag == 9)) {
        struct TFigure
        {
            Extended Value;
            uint8_t Kind;
            int32_t Digits;
        };
        std::vector<TFigure> figures;
        // A changed design fills columns 9 to 12 with the previous pair and then the current pair.
        // An initial design has just the current pair, which lands in 9 and 10 under the
        // initial-quantity heading and leaves 11 and 12 empty. Both calculated quantities use the
        // current calculation rounding, while the previous design quantity has its own.
        if (source.Design.Changed())
            figures = {{r.CalcPrev, r.CalcMethod, r.CalcDigits},
                       {r.PlanPrev, r.PlanPrevMethod, r.PlanPrevDigits},
                       {r.CalcNow, r.CalcMethod, r.CalcDigits},
                       {r.PlanNow, r.PlanMethod, r.PlanDigits}};
        else
            figures = {{r.CalcNow, r.CalcMethod, r.CalcDigits},
                       {r.PlanNow, r.PlanMethod, r.PlanDigits}};
        for (size_t i = 0; i < figures.size(); ++i)
            w.At(9 + int(i), row)
                ->SetDouble(
                    RoundForUnit(r.Unit, figures[i].Kind, figures[i].Digits, figures[i].Value));
    }
    const bool lumpSum = r.Unit == kLumpSum;
    // The masks must follow the same column order as the figures above. Column 10 therefore
    // switches between the previous and the current design digits, while the lump-sum unit
    // overrides all four with 0 decimals, matching the 0 or 1 that RoundForUnit returns.
    const int32_t masks[] = {r.CalcDigits,
                             source.Design.Changed() ? r.PlanPrevDigits : r.PlanDigits,
                             r.CalcDigits, r.PlanDigits};
    for (int i = 0; i < 4; ++i)
        w.At(9 + i, row)->SetNumberFormat(RoundMask(lumpSum ? 0 : masks[i]));

    w.Span(1, row, 13, row)->SetVAlign(TBookWriter::Code(w.Book().VAlignCenter()));
    w.At(1, row)->SetIndent(1);
    w.At(8, row)->SetHAlign(TBookWriter::Code(w.Book().HAlignCenter()));
    const int thin = w.Thin(), hair = w.Hair();
    w.At(2, row)->SetBorderLeft(thin, -1);
    for (int c = 3; c <= 7; ++c)
        w.At(c, row)->SetBorderLeft(hair, -1);
    for (int c = 8; c <= 13; ++c)
        w.At(c, row)->SetBorderLeft(thin, -1);
    w.At(13, row)->SetBorderRight(thin, -1);
    // A row draws its sides and its bottom line; its top edge is the bottom line of the row above
    // or, for the first row, of the headings.
    w.Span(2, row, 13, row)->SetBorderBottom(hair, -1);
}

// ---- the business-support form

void GYOHeader(const TBookWriter &w, const TUISLBookSource &source)
{
    w.TitleRows(2, QStringLiteral("数量総括表（条件整理）"), source.Design.KojiName, 11);

    static const char16_t *const headings[] = {u"工事区分・工種・種別・細別",
                                               u"規格",
                                               u"単位",
                                               u"設計数量",
                                               u"計算数量",
                                               u"単位数量",
                                               u"積算内容",
                                               u"積算内容",
                                               u"基準書及び参考書等",
                                               u"施工歩掛ｺｰﾄﾞ"};
    w.At(1, 4)->SetText(QStringLiteral(" "));
    // The heading table starts at column 2, hence c - 2. The same heading stands in it twice
    // because columns 8 and 9 are merged into one cell just below.
    for (int c = 2; c <= 11; ++c)
        w.At(c, 4)->SetText(QString::fromUtf16(headings[c - 2]));
    w.Span(8, 4, 9, 4)->SetMerge(true);
    TXlsCellMethod *band = w.Span(1, 4, 11, 4);
    band->SetFontSize(10);
    band->SetHAlign(TBookWriter::Code(w.Book().HAlignCenter()));
    band->SetVAlign(TBookWriter::Code(w.Book().VAlignCenter()));
    band->SetBorderTop(w.Thin(), -1);
    band->SetBorderBottom(w.Thin(), -1);
    for (int c = 1; c <= 11; ++c)
        w.At(c, 4)->SetBorderLeft(w.Thin(), -1);
    w.At(1, 4)->SetBorderRight(w.Thin(), -1);
    w.At(11, 4)->SetBorderRight(w.Thin(), -1);
    w.Sheet().SetRowHeight(4, 15);
    // Gives "$4:$4", so the heading row is repeated on every printed page, while the frozen panes
    // keep it in view on screen.
    w.Sheet().SetPrintTitleRows(QStringLiteral("$%1:$%2").arg(4).arg(4));
    w.At(1, 5)->FreezePanes();
}

// Writes one grid row's block from Row on; answers the rows it took.
int GYOBlock(const TBookWriter &w, const TUISLBookSource &source, const TSupObj &r, int gridRow,
             int row)
{
    const TUISLRoles &roles = source.Layout.Roles;
    // A missing cell is a normal case here: WriteUISLCells does not make cells that would stay
    // empty, so they read as an empty text.
    const auto grid = [&](int col) {
        const TCellObj *cell = source.Work.StoredCell(col, gridRow);
        return cell ? cell->ValueText(0) : QString();
    };
    TSekiTXMLTag contents;
    contents.LoadContents(r.Contents);
    // An item without contents still takes one row. With three contents starting at row 5, last is
    // 7 and the answer is 3, so the next block starts at row 8.
    const int rows = std::max(1, contents.Count);
    const int last = row + rows - 1;

    w.Sheet().SetRowHeight(row, 30);
    w.Span(1, row, 11, last)->SetFontSize(10);
    w.At(1, row)->SetText(grid(roles.Level));
    // The name comes from the grid and not from the row because the cell maker has put the level's
    // indentation in front of it there.
    w.At(2, row)->SetText(grid(roles.Names[0]));
    w.At(3, row)->SetText(r.Spec);
    w.At(4, row)->SetText(r.Unit);
    w.At(4, row)->SetHAlign(TBookWriter::Code(w.Book().HAlignCenter()));
    w.At(11, row)->SetText(grid(roles.Remarks));
    const struct
    {
        int Col;
        int GridCol;
        int32_t Digits;
    } figures[] = {{5, roles.Plan[1], r.PlanDigits},
                   {6, roles.Calc[1], r.CalcDigits},
                   {7, roles.PerUnit, r.PerUnitDigits}};
    // The shown text is turned back into a number, so the book holds the rounded figure of the
    // list. An empty text, as for a unit quantity outside level 4, leaves the cell empty instead
    // of writing 0.
    for (const auto &f : figures)
        if (const QString text = grid(f.GridCol); !text.isEmpty())
            w.Number(f.Col, row, UISLFigureValue(text), RoundMask(f.Digits));
    w.Span(2, row, 3, last)->SetWrapText(true);

    if (rows >= 2) {
        // Columns 1 to 7 describe the item as a whole and are merged over its block; columns 8 to
        // 10 stay split, since each content has its own row there.
        for (int c = 1; c <= 7; ++c)
            w.Span(c, row, c, last)->SetMerge(true);
        w.Span(8, row, 10, last)->SetWrapText(true);
    }
    for (int i = 0; i < contents.Count; ++i) {
        const TItemSekiJNo &item = contents.GetItem(i);
        w.At(8, row + i)->SetText(item.JnoSelect);
        w.At(9, row + i)->SetText(item.JnoReason);
        w.At(10, row + i)->SetText(item.JnoBasis);
        // Up to two text lines fit the standard height of 30; beyond that each line gets 15, so
        // three lines make 45. For the first content this replaces the height set at the top of
        // the block.
        w.Sheet().SetRowHeight(row + i, item.Lines > 2 ? 15.0 * item.Lines : 30.0);
    }

    const int thin = w.Thin();
    for (int c = 1; c <= 11; ++c)
        w.Span(c, row, c, last)->SetBorderLeft(thin, -1);
    w.Span(1, row, 1, last)->SetBorderRight(thin, -1);
    w.Span(11, row, 11, last)->SetBorderRight(thin, -1);
    w.Span(1, last, 11, last)->SetBorderBottom(thin, -1);
    return rows;
}

} // namespace

// For example "1010A100000-2" splits into "1", the groups "01", "0A", "10", "00", "00" and the
// suffix "-2". Read in base 32 the groups are 1, 10, 32, 0 and 0, which gives
// "1001010032000000-2". An empty code passes the pattern but fails the length test.
QString ExpandTaikeiCode(const QString &code)
{
    static const QRegularExpression allowed(QStringLiteral("^[0-9A-Z-]*$"));
    if (!allowed.match(code).hasMatch())
        return {};
    const qsizetype dash = code.indexOf(u'-');
    const QString body = dash < 0 ? code : code.left(dash);
    const QString suffix = dash < 0 ? QString() : code.mid(dash);
    if (body.size() != 11)
        return {};
    QString text = body.left(1);
    for (int g = 0; g < 5; ++g)
        text += QStringLiteral("%1").arg(ParseBaseNumber(body.mid(1 + 2 * g, 2), 32), 3, 10,
                                         QChar(u'0'));
    return text + suffix;
}

Extended RoundForUnit(const QString &unit, uint8_t kind, int32_t digits, Extended value)
{
    // The test is on the unrounded value, and Kind and Digits are ignored: 0.4 gives 1 even where
    // rounding to whole numbers would have given 0.
    if (unit == kLumpSum)
        return value != 0 ? 1 : 0;
    return RoundValue(kind, digits, value);
}

QString UISLTitle(const TUISLConfigObj &config, int revisionCount)
{
    QString title = config.CalcName ? config.CalcNameBuf : QStringLiteral("入力支援リスト");
    // Only the revision part is converted to full width; the blank after it is added later and
    // stays half width. Revision 2 with the default title gives "第２回 入力支援リスト".
    if (config.NKaiTitle)
        title = LCMapStr(QStringLiteral("第%1回").arg(revisionCount), kMapFullWidth) +
                QStringLiteral(" ") + title;
    return title;
}

void WriteUISLHead(TPageHead &page, const TUISLHead &head)
{
    // The design name takes up to three lines; the two class lines stand right beside its
    // first two, and the row after them stays blank before the sheet.
    const QString pad = RepeatStr(QStringLiteral(" "), 30);
    const auto classText = [&](const QString &caption, const QString &text) -> QString {
        // Padding before cutting brings short and long texts to the same 30 bytes, so the captions
        // of the two class lines stand one above the other.
        return caption + QStringLiteral("：") + LeftBytesMB(text + pad, 30);
    };
    for (const TPageHead::TCopy &copy : page.Copies()) {
        page.Begin(copy);
        page.Caption(head.Title, 18.0, 16.0);
        if (!head.KojiName && !head.JigoKbn && !head.KojiKbn) {
            page.Skip();
            continue;
        }
        // The starting row is kept because the name lines move the page's row on, while the class
        // lines have to go back beside the first two.
        const int top = page.Row();
        if (head.KojiName) {
            const QStringList lines = WrapTextLines(head.Koji, 30, 3, true, QStringLiteral("\r\n"))
                                          .split(QStringLiteral("\r\n"));
            for (qsizetype i = 0; i < lines.size(); ++i)
                page.Line((i == 0 ? head.KojiCaption + QStringLiteral("：")
                                  : QStringLiteral("　　　　")) +
                              lines[i],
                          kHeadLineHeight, 9.0);
        }
        if (head.JigoKbn)
            page.RightText(top, classText(head.JigoCaption, head.Jigo), 8.0);
        if (head.KojiKbn)
            page.RightText(top + 1, classText(head.KubnCaption, head.Kubn), 8.0);
        // Fills the block up to three rows: with no name lines all three are skipped, and once the
        // row has reached top + 3 none are. The sheet below thus starts at the same height
        // whichever of the parts are printed.
        page.Skip(std::max(0, top + 3 - page.Row()));
    }
    page.Finish();
}

void WriteQOBBook(TXlsBook &book, const TUISLBookSource &source)
{
    const TBookWriter w = StartSheet(book, source);
    w.PageSetup(book.PaperA4(), 75, {20, 20, 25, 25, 13, 13}, source.Work);
    w.Widths({24.25, 8.38, 8.38, 10.38, 22.13, 27.13, 33.63, 4.63, 8.38, 8.38, 8.38, 8.38, 10.25});
    // The hierarchy code and the master edition in column 1 stay in the book as data but are not
    // seen; the print area "B:M" leaves them off the paper as well.
    w.Span(1, 1, 1, 1)->SetColumnsHidden(true);
    w.Sheet().SetPrintArea(QStringLiteral("%1:%2").arg(XlsColumnLetters(2), XlsColumnLetters(13)));

    TXlsCellMethod *edition = w.At(1, 1);
    edition->SetText(source.Design.Nendo);
    edition->SetFontSize(11);
    w.Sheet().SetRowHeight(1, 13.5);
    w.Span(1, 1, 13, 1)->SetVAlign(TBookWriter::Code(book.VAlignCenter()));
    QOBHeadings(w);

    int row = 4;
    for (size_t i = 0; i < source.Rows.size(); ++i) {
        // An abort ends the walk before the next row; the rows written so far and the sheet itself
        // stay in the book.
        if (source.Progress && source.Progress->Aborted())
            break;
        QOBRow(w, source, *source.Rows[i], row++);
        if (source.Progress)
            source.Progress->SetPosition(int(i) + 1);
    }
    EndSheet(source);
}

void WriteGYOBook(TXlsBook &book, const TUISLBookSource &source)
{
    const TBookWriter w = StartSheet(book, source);
    w.PageSetup(book.PaperA3(), 80, {25, 10, 20, 25, 13, 13}, source.Work);
    w.Widths({2.25, 26.88, 24.75, 5.63, 8.5, 8.5, 10.63, 54.88, 49.38, 16.88, 14.38});
    w.Sheet().SetPrintArea(QStringLiteral("%1:%2").arg(XlsColumnLetters(1), XlsColumnLetters(11)));
    GYOHeader(w, source);

    int row = 5;
    const int first = source.Layout.FirstDataRow();
    for (size_t i = 0; i < source.Rows.size(); ++i) {
        if (source.Progress && source.Progress->Aborted())
            break;
        // The list index and the sheet row drift apart here: the grid row is always first + i,
        // while the sheet row grows by each block's height. Blocks of 1 and 3 rows start at rows 5
        // and 6, and the next one at 9.
        row += GYOBlock(w, source, *source.Rows[i], first + int(i), row);
        if (source.Progress)
            source.Progress->SetPosition(int(i) + 1);
    }
    EndSheet(source);
}

} // namespace zq
