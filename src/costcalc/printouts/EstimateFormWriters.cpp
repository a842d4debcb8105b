/*
 * Lays out the estimate's cover, breakdown, unit-price tables and overhead pages cell by cell from
 * their item lists. Each writer makes one TCostFormSheet with its column widths, adds the
 * worksheet through StartSheet, fills it and ends with Finish. Cells are addressed by column first
 * and row second, and NextRow supplies the row numbers as it moves the sheet's Row on. Where an
 * item has a previous and a current value, the two stand in an upper and a lower row. On the
 * automation book the writers stop after the sheet and its page set-up.
 */
#include "costcalc/printouts/EstimateFormWriters.h"

#include "costcalc/costsheet/SethubiSheet.h"
#include "costcalc/printouts/LibSekPaPrn.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsBook.h"
#include "sheetgrid/SheetLayout.h"

#include <algorithm>

namespace zq::printouts {

using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kFont = QStringLiteral("ＭＳ 明朝");

// Adds the sheet with the estimate forms' fixed page set-up; false on the automation book.
bool StartSheet(TCostFormSheet &s, const QString &name, int items, bool tables = false)
{
    // The sheet and its page set-up come before the test below, because the automation book needs
    // them too.
    s.AddSheet(name,
               tables ? std::vector<int>{10, 10, 15, 10, 13, 13}
                      : std::vector<int>{20, 20, 15, 10, 13, 13},
               kFont, 11.0);
    if (s.IsAutomationBook())
        return false;
    s.StartProgress(items);
    return true;
}

// The previous value appears only for a changed item and only if its text differs from the current
// one. The comparison is by text, so "10" and "10.0" count as different.
bool ShowsPrevious(bool changed, const QString &previous, const QString &current)
{
    return changed && !previous.isEmpty() && previous != current;
}

// Null past the end of the list lets the row writers draw an empty slot. A negative index is not
// caught.
template <class TList> const auto *ItemAt(const TList &list, int index)
{
    return index < list.Count() ? list.GetItem(index) : nullptr;
}

// Draws one unit-price table at a time on the sheet it refers to. It holds a reference, so the
// sheet object has to outlive it and may move on to another worksheet in between.
struct TEstimateTableWriter
{
    TCostFormSheet &S;

    // Takes four rows: the title, two rows for name, price and unit quantity, and the column
    // headings. It is run for each page of a table, so a table that continues repeats its head.
    void Head(const TSekPaPrnItem_TNK &t)
    {
        TXlsBook &b = S.Book;
        const int title = S.NextRow(22);
        S.Text(1, title, FullWidthNumber(t.Jisu) + QStringLiteral("次単価表"));
        S.Span(1, title, 5, title)->SetFontSize(16);
        S.Span(1, title, 5, title)->SetHAlign(b.HAlignCenterEx().toInt());
        S.Merge(1, title, 5, title);
        S.Text(6, title, QStringLiteral("第"));
        S.At(6, title)->SetHAlign(b.HAlignRight().toInt());
        // The table number goes in as a number and not as text, with the words before and after it
        // in cells of their own.
        S.At(7, title)->SetValue(QVariant(double(t.TankaHyoNo)));
        S.At(7, title)->SetHAlign(b.HAlignRight().toInt());
        S.Text(8, title, QStringLiteral("号単価表"));
        S.Span(6, title, 8, title)->SetVAlign(b.VAlignCenter().toInt());
        const int n1 = S.NextRow(20);
        const int n2 = S.NextRow(20);
        // Tables of Jisu 0 or 1 give the name less room and the specification more: 30 and 48
        // bytes against 40 and 40.
        const bool first = t.Jisu < 2;
        QString name = LeftBytesMB(t.Name, first ? 30 : 40);
        if (!t.Kikaku.isEmpty())
            name += QStringLiteral(" / ") + LeftBytesMB(t.Kikaku, first ? 48 : 40);
        S.Text(1, n1, WrapTextCRLF(name, first ? 43 : 40));
        S.Merge(1, n1, 1, n2);
        S.Span(1, n1, 1, n2)->SetVAlign(b.VAlignTop().toInt());
        S.Span(1, n1, 1, n2)->SetWrapText(true);
        S.Text(4, n1, QStringLiteral("単価"));
        S.Merge(4, n1, 4, n2);
        S.Span(4, n1, 4, n2)->SetHAlign(b.HAlignRight().toInt());
        S.Text(7, n1, t.Tani);
        S.Merge(7, n1, 7, n2);
        S.Text(8, n1, QStringLiteral("当たり"));
        S.Merge(8, n1, 8, n2);
        S.Span(4, n1, 8, n1)->SetVAlign(b.VAlignCenter().toInt());
        // The upper row takes the previous figures and the lower row the current ones. A changed
        // price of 1350 that was 1200 shows 1200 above 1350; an unchanged one leaves the upper
        // cell empty.
        if (ShowsPrevious(t.Changed, t.ZenkaiTanka, t.Tanka))
            S.Number(5, n1, t.ZenkaiTanka, 2);
        if (ShowsPrevious(t.Changed, t.ZenkaiTaniSuryo, t.TaniSuryo))
            S.Number(6, n1, t.ZenkaiTaniSuryo, 2);
        if (!t.Tanka.isEmpty())
            S.Number(5, n2, t.Tanka, 2);
        if (!t.TaniSuryo.isEmpty())
            S.Number(6, n2, t.TaniSuryo, 2);
        S.Span(5, n1, 6, n2)->SetHAlign(b.HAlignRight().toInt());
        S.HeadingRow({u"名称 / 規格"_s, u"単位"_s, u"数量"_s, u"単価 "_s, u"金額"_s, u"摘要"_s},
                     16);
        // The six headings fill columns 1 to 6, and the last one is widened over the three columns
        // that the remark uses. S.Row is still the heading row here.
        S.Merge(6, S.Row, 8, S.Row);
        // The frame of the head: the title's own cells stand free above and to the left.
        const int m = S.Medium(), thin = S.Thin();
        // The top line runs in two steps: under the title for columns 1 to 5, and one row higher,
        // above the table number, for columns 6 to 8. The right border of column 5 in the title
        // row joins the two.
        for (int c = 1; c <= 5; ++c)
            S.At(c, n1)->SetBorderTop(m, -1);
        for (int c = 6; c <= 8; ++c) {
            S.At(c, title)->SetBorderTop(m, -1);
            S.At(c, title)->SetBorderBottom(thin, -1);
        }
        S.At(5, title)->SetBorderRight(m, -1);
        S.Span(1, n1, 1, S.Row)->SetBorderLeft(m, -1);
        S.Span(8, title, 8, S.Row)->SetBorderRight(m, -1);
        for (int c = 1; c <= 8; ++c)
            S.At(c, n2)->SetBorderBottom(m, -1);
        for (int c : {3, 4, 5})
            S.Span(c, n1, c, n2)->SetBorderRight(thin, -1);
        for (int c : {6, 7})
            S.Span(c, title, c, title)->SetBorderRight(thin, -1);
        // Columns 5 and 6 alone hold two figures one above the other, so just these get a line
        // between the rows; columns 4, 7 and 8 are merged over both.
        for (int c : {5, 6})
            S.At(c, n1)->SetBorderBottom(thin, -1);
    }

    // Draws one table row as two sheet rows. Merges and inner lines come before the null test, so
    // an empty slot looks like a filled one without its text.
    void Slot(const TSekPaPrnItem_TNK_M *m)
    {
        const int top = S.NextRow(28);
        const int low = S.NextRow(28);
        // Name, unit and remark run over both rows. Columns 3 to 5 stay split to hold the previous
        // figure above the current one.
        for (const auto &[left, right] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{6, 8}})
            S.Merge(left, top, right, low);
        for (int c = 3; c <= 5; ++c)
            S.At(c, top)->SetBorderBottom(S.Thin(), -1);
        if (!m)
            return;
        TXlsBook &b = S.Book;
        QString name = LeftBytesMB(m->Name, 40);
        // The slash stands only between the name and specification of a row with a code; without a
        // code a single space parts them.
        if (!m->Kikaku.isEmpty())
            name += (m->Code.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" / ")) +
                    LeftBytesMB(m->Kikaku, 40);
        S.Text(1, top, WrapTextCRLF(name, 43));
        S.Span(1, top, 1, low)->SetVAlign(b.VAlignTop().toInt());
        S.Text(2, top, m->Tani);
        S.Span(2, top, 2, low)->SetVAlign(b.VAlignCenter().toInt());
        S.Text(6, top, EstimateRowRemark(*m));
        S.Span(6, top, 8, low)->SetVAlign(b.VAlignTop().toInt());
        S.Span(1, top, 8, low)->SetWrapText(true);
        const std::array<QString, 3> now{m->Suryo, m->Tanka, m->Kingaku};
        const std::array<QString, 3> before{m->ZenkaiSuryo, m->ZenkaiTanka, m->ZenkaiKingaku};
        // Index i picks quantity, unit price and amount in turn and leads to columns 3, 4 and 5.
        // The quantity is given 3 digits, the other two 2. An empty current value leaves its cell
        // untouched.
        for (size_t i = 0; i < now.size(); ++i) {
            const int digits = i == 0 ? 3 : 2;
            if (ShowsPrevious(m->Changed, before[i], now[i]))
                S.Number(3 + int(i), top, before[i], digits);
            if (!now[i].isEmpty())
                S.Number(3 + int(i), low, now[i], digits);
        }
        S.Span(3, top, 5, low)->SetHAlign(b.HAlignRight().toInt());
        S.Span(3, top, 5, low)->SetVAlign(b.VAlignBottom().toInt());
    }

    void Table(const TSekPaPrnItem_TNK &t)
    {
        // The head is drawn anew for each page, and an index beyond the last row reaches Slot as
        // null.
        S.Pages(
            t.Rows.Count(), 8, 16, [&](int, int) { Head(t); },
            [&](int k) { Slot(ItemAt(t.Rows, k)); });
    }
};

} // namespace

// Builds up to three lines: code with its overhead class, reference with labour correction, and
// the BugakariHosei text. A line without content is left out and not kept blank, so a row with
// none of these gives an empty text.
QString EstimateRowRemark(const TSekPaPrnItem_TNK_M &m)
{
    QStringList lines;
    QString first = m.Code;
    // The two spaces are added only behind a code: code "A1" with class "2" gives "A1  管理費区分 2",
    // and without the code the line starts at "管理費区分".
    if (!m.KanrihiKbn.isEmpty())
        first += (m.Code.isEmpty() ? QString() : QStringLiteral("  ")) +
                 QStringLiteral("管理費区分 ") + m.KanrihiKbn;
    if (!first.isEmpty())
        lines << first;
    // A RefTankaHyoNo of zero or less means no reference. Either part alone is enough for the
    // line, and the join sets no separator then.
    if (m.RefTankaHyoNo > 0 || !m.RomuHosei.isEmpty()) {
        QStringList parts;
        if (m.RefTankaHyoNo > 0)
            parts << costsheet::TrackWorkTableText(m.RefTankaHyoNo);
        if (!m.RomuHosei.isEmpty())
            parts << m.RomuHosei;
        lines << parts.join(QStringLiteral("  "));
    }
    if (!m.BugakariHosei.isEmpty())
        lines << m.BugakariHosei;
    return lines.join(kCrLf);
}

void WriteEstimateCover(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                        const TSekPaPrnList_KGM &list)
{
    TCostFormSheet s(book, job, {4, 12, 39, 8, 6, 28, 26});
    if (!StartSheet(s, entry.SheetName, 1))
        return;
    // With an empty list the sheet exists but stays blank.
    const TSekPaPrnItem_KGM *k = ItemAt(list, 0);
    if (!k)
        return;
    // The 27 rows of the page are taken first, each with its height, so that the cells below can
    // be addressed by fixed row numbers in whatever order suits.
    for (int r = 1; r <= 27; ++r)
        s.NextRow(r == 4 ? 26 : r == 19 ? 24 : 20);
    s.Span(1, 1, 7, 27)->SetVAlign(book.VAlignCenter().toInt());
    s.Text(1, 4, QStringLiteral("御見積書"));
    s.Span(1, 4, 7, 4)->SetFontSize(24);
    s.Span(1, 4, 7, 4)->SetHAlign(book.HAlignCenterEx().toInt());
    s.Merge(1, 4, 7, 4);
    s.Text(7, 6, k->HakkouBi);
    s.At(7, 6)->SetHAlign(book.HAlignRight().toInt());
    s.Text(2, 7, LeftBytesMB(k->AteSyaName, 40));
    s.Text(3, 8, LeftBytesMB(k->AteDaiName, 40));
    s.Text(4, 8, QStringLiteral("殿"));
    s.Text(6, 10, LeftBytesMB(k->KaisyaJyusyo, 40));
    s.Text(7, 11, LeftBytesMB(k->KaisyaName, 40));
    s.Text(6, 12, LeftBytesMB(k->DaiHyoYakuName, 20));
    s.Text(7, 12, LeftBytesMB(k->DaiHyoShimei, 20));
    // Without the agent's block rows 14 and 15 stay empty; nothing below moves up, as the rows are
    // fixed.
    if (!k->DairiNoPut) {
        s.Text(6, 14, QStringLiteral("上記代理人"));
        s.Text(7, 14, LeftBytesMB(k->KaisyaName, 30));
        s.Text(6, 15, LeftBytesMB(k->DairiName, 20));
        s.Text(7, 15, LeftBytesMB(k->DairiShimei, 20));
    }
    s.Text(2, 17, QStringLiteral("下記のとおり、お見積もり申し上げます。"));
    s.Text(2, 19, QStringLiteral("金　　　額"));
    TXlsCellMethod *amount = s.At(3, 19);
    // A quoted backslash before the number: Japanese fonts show it as the yen sign.
    amount->SetNumberFormat(FormatRoundValue(kRoundDown, 2,
                                             kFmtOptionalDecimals | kFmtAlign | kFmtSheetMask,
                                             k->Kingaku, QStringLiteral("\"\\\"#,##0"), 2));
    // The cell holds the plain amount; the sign in front comes from the number format alone.
    amount->SetValue(QVariant(double(k->Kingaku)));
    amount->SetHAlign(book.HAlignRight().toInt());
    amount->SetFontSize(20);
    s.Text(4, 19, QStringLiteral("円也"));
    s.Text(2, 20, QStringLiteral("工事等番号"));
    s.Text(3, 20, k->KojiBangou);
    s.Text(2, 21, QStringLiteral("工事等件名"));
    s.Text(3, 21, k->KojiName);
    s.Text(2, 22, QStringLiteral("備　　　考"));
    s.Text(3, 22, QStringLiteral("消費税等相当額については含んでおりません。"));
    // Each pair names a row and the last column of its underline, which starts at column 2. The
    // line under the work's name in row 21 runs on to column 6, the others end at column 4.
    for (const auto &[row, last] :
         {std::pair{8, 4}, std::pair{19, 4}, std::pair{20, 4}, std::pair{21, 6}})
        for (int c = 2; c <= last; ++c)
            s.At(c, row)->SetBorderBottom(s.Thin(), -1);
    s.PageBreakAfter(27);
    s.Step(1);
    s.Finish(entry.SheetName);
}

void WriteEstimateBreakdown(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                            const TSekPaPrnList_UWK &list)
{
    TCostFormSheet s(book, job, {4, 15, 15, 17, 8, 16, 16, 16, 17});
    if (!StartSheet(s, entry.SheetName, list.Count()))
        return;
    // The first function draws the head of a page, the second one item slot. The slot function
    // also handles an index past the last item.
    s.Pages(
        list.Count(), 12, 16,
        [&](int page, int pages) {
            const int title = s.NextRow(22);
            s.Text(1, title, entry.SheetName);
            s.Span(1, title, 9, title)->SetFontSize(16);
            s.Span(1, title, 9, title)->SetHAlign(book.HAlignCenterEx().toInt());
            s.Merge(1, title, 9, title);
            const int r = s.NextRow(18);
            s.Text(2, r, job.KojiName);
            s.Text(9, r, EstimatePageText(page, pages));
            s.At(9, r)->SetHAlign(book.HAlignRight().toInt());
            s.HeadingRow({u"行番"_s, u"名称"_s, u"工事区分"_s, u"種類"_s, u"単位"_s, u"数量"_s,
                          u"単価"_s, u"金額"_s, u"摘要"_s},
                         16);
        },
        [&](int k) {
            // An item takes two rows. Its text columns are merged over both, while the figure
            // columns 6 to 8 keep a thin line between the halves.
            const int top = s.NextRow(20);
            const int low = s.NextRow(20);
            for (int c : {1, 2, 3, 4, 5, 9})
                s.Merge(c, top, c, low);
            for (int c = 6; c <= 8; ++c)
                s.At(c, top)->SetBorderBottom(s.Thin(), -1);
            // An index past the list leaves the ruled but empty slot and makes no progress step.
            const TSekPaPrnItem_UWK *item = ItemAt(list, k);
            if (!item)
                return;
            s.At(1, top)->SetNumberFormat(u"##0"_s);
            // The number comes from the position in the whole list, so it runs on over the pages:
            // index 12 is numbered 13.
            s.At(1, top)->SetValue(QVariant(double(k + 1)));
            s.Text(2, top, CutWrap(item->KoshuName, 30, 14));
            s.Text(3, top, CutWrap(item->Name, 30, 14));
            s.Text(4, top, CutWrap(item->Kikaku, 48, 16));
            s.Text(5, top, item->Tani);
            s.Text(9, top, item->TankaHyoText);
            // The figures stand in the lower row; this form writes nothing into the upper one.
            s.Number(6, low, item->Suryo, 3);
            s.Number(7, low, item->Tanka, 2);
            s.Number(8, low, item->Kingaku, 2);
            s.Span(1, top, 1, low)->SetHAlign(book.HAlignRight().toInt());
            s.Span(1, top, 1, low)->SetVAlign(book.VAlignCenter().toInt());
            s.Span(2, top, 4, low)->SetVAlign(book.VAlignTop().toInt());
            s.Span(5, top, 5, low)->SetHAlign(book.HAlignCenter().toInt());
            s.Span(5, top, 5, low)->SetVAlign(book.VAlignCenter().toInt());
            s.Span(6, top, 8, low)->SetHAlign(book.HAlignRight().toInt());
            s.Span(6, top, 8, low)->SetVAlign(book.VAlignBottom().toInt());
            s.Span(9, top, 9, low)->SetVAlign(book.VAlignTop().toInt());
            s.Span(1, top, 9, low)->SetWrapText(true);
            s.Step(k + 1);
        });
    s.Finish(entry.SheetName);
}

void WriteEstimateTables(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                         const TSekPaPrnList_TNK &list)
{
    TCostFormSheet s(book, job, {44, 8, 14, 16, 16, 16, 8, 10});
    // Holds the list indexes at which a further worksheet begins. The print book gets none, so its
    // tables stay on one sheet.
    const std::vector<int> starts =
        s.IsPrintBook() ? std::vector<int>{} : TableSheetStarts(list, job.TableChoice);
    // The first sheet has the plain name, the following ones a number behind it: the second is
    // called name(2).
    const auto sheetName = [&](int n) {
        return n == 1 ? entry.SheetName : entry.SheetName + QStringLiteral("(%1)").arg(n);
    };
    // The automation book needs each sheet by name though no table is written. Two start indexes
    // mean three sheets, hence the one added to the count.
    if (s.IsAutomationBook()) {
        for (int n = 1; n <= int(starts.size()) + 1; ++n)
            StartSheet(s, sheetName(n), 0, true);
        return;
    }
    // The result needs no test, since the automation book has already left above.
    StartSheet(s, sheetName(1), list.Count(), true);
    TEstimateTableWriter writer{s};
    int sheet = 1;
    for (int i = 0; i < list.Count(); ++i) {
        const TSekPaPrnItem_TNK &t = *list.GetItem(i);
        // Passing over a table does not shift i, which must remain the index in the whole list to
        // match the entries of starts.
        if (!TablePrinted(t.Jisu, job.TableChoice))
            continue;
        // The old sheet is finished under its own name before the number goes up. Row goes back to
        // zero because the rows of the new worksheet count from its top again.
        if (std::find(starts.begin(), starts.end(), i) != starts.end()) {
            s.Finish(sheetName(sheet));
            StartSheet(s, sheetName(++sheet), list.Count(), true);
            s.Row = 0;
        }
        writer.Table(t);
        // Counts by list position, so the progress also covers the tables passed over since the
        // last step.
        s.Step(i + 1);
    }
    s.Finish(sheetName(sheet));
}

// Writes one page of 37 rows for each item. The three names label the three overhead blocks in
// order, and the item's figures are picked from its Values by number.
void WriteEstimateOverheads(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                            const std::array<QString, 3> &names, const TSekPaPrnList_SKH &list)
{
    TCostFormSheet s(book, job, {10, 14, 15, 5, 20, 8, 10, 8, 20, 14});
    if (!StartSheet(s, entry.SheetName, list.Count()))
        return;
    const int m = s.Medium(), thin = s.Thin();
    for (int i = 0; i < list.Count(); ++i) {
        const TSekPaPrnItem_SKH &item = *list.GetItem(i);
        const int base = s.Row; // rows of this page are base + 1 ... base + 37
        const auto at = [&](int r) { return base + r; };
        // Taking the 37 rows moves s.Row to the end of the page, so the next item's base follows
        // by itself: the first page uses rows 1 to 37, the second 38 to 74.
        for (int r = 1; r <= 37; ++r)
            s.NextRow(r == 1 ? 22 : 14.25);
        s.Text(1, at(1), entry.SheetName);
        s.Span(1, at(1), 10, at(1))->SetFontSize(16);
        s.Span(1, at(1), 10, at(1))->SetHAlign(book.HAlignCenterEx().toInt());
        s.Merge(1, at(1), 10, at(1));
        s.Text(1, at(2), u"工事番号"_s);
        s.Text(2, at(2), item.KojiBangou);
        // Work number and its label stand beside four heading lines, so both are merged over rows
        // 2 to 5.
        s.Merge(1, at(2), 1, at(5));
        s.Merge(2, at(2), 2, at(5));
        s.Span(1, at(2), 2, at(5))->SetVAlign(book.VAlignCenter().toInt());
        const std::array<std::pair<QString, QString>, 4> heads{{
            {u"工事件名"_s, LeftBytesMB(item.KojiName, 48)},
            {u"財産名称"_s, LeftBytesMB(item.ZaisanName, 30)},
            {u"工事工種"_s, LeftBytesMB(item.KojiKoshu, 30)},
            {u"工事種類"_s, LeftBytesMB(item.KojiShurui, 48)},
        }};
        for (int r = 0; r < 4; ++r) {
            s.Text(3, at(2 + r), heads[size_t(r)].first);
            s.Text(4, at(2 + r), heads[size_t(r)].second);
            s.Merge(4, at(2 + r), 10, at(2 + r));
        }
        static const std::array<QString, 3> bases{u"純々工事費"_s, u"純工事費"_s, u"工事原価"_s};
        // The numbers count from 1 while Values counts from 0. The highest one used below is 19,
        // in the third block, so Values needs at least 19 entries.
        const auto value = [&](int col, int row, int number) {
            s.Number(col, row, item.Values[size_t(number - 1)], 2);
        };
        // The blocks start at rows 6, 11 and 16 of the page. For the second block, x = 1, the base
        // amount is value 6, the amount left out is 11, the rate is 2, the entered sum is 15 and
        // the result is 18.
        for (int x = 0; x < 3; ++x) {
            const int b = at(6 + 5 * x);
            const QString &name = names[size_t(x)];
            s.Text(1, b, u"【"_s + name + u"】"_s);
            s.Text(3, b + 1, bases[size_t(x)]);
            value(5, b + 1, 4 + 2 * x);
            s.Text(3, b + 2, u"非対象額"_s);
            value(5, b + 2, 9 + 2 * x);
            s.Text(3, b + 3, name + u"率"_s);
            value(5, b + 3, 1 + x);
            s.Text(6, b + 3, u"%"_s);
            s.Text(3, b + 4, name + u"計上額"_s);
            value(5, b + 4, 14 + x);
            s.Text(6, b + 4, u"    ×"_s);
            // Prints the rate a second time, now as a factor between the sum on its left and the
            // result on its right.
            value(7, b + 4, 1 + x);
            s.Text(8, b + 4, u"%   ＝"_s);
            value(9, b + 4, 17 + x);
        }
        for (int c : {5, 7, 9})
            s.Span(c, at(6), c, at(35))->SetHAlign(book.HAlignRight().toInt());
        s.Span(1, at(6), 10, at(35))->SetVAlign(book.VAlignCenter().toInt());
        s.Span(1, at(2), 1, at(35))->SetBorderLeft(m, -1);
        s.Span(10, at(2), 10, at(35))->SetBorderRight(m, -1);
        // Rules every row of the form, with the medium line under row 5 to part the heading from
        // the blocks and under row 35 to close the frame. The outer sides were set above, and the
        // top line follows.
        for (int r = 2; r <= 35; ++r)
            for (int c = 1; c <= 10; ++c)
                s.At(c, at(r))->SetBorderBottom(r == 5 || r == 35 ? m : thin, -1);
        for (int c = 1; c <= 10; ++c)
            s.At(c, at(2))->SetBorderTop(m, -1);
        for (int c = 1; c <= 3; ++c)
            s.Span(c, at(2), c, at(5))->SetBorderRight(m, -1);
        s.Merge(1, at(36), 10, at(36));
        s.Span(1, at(36), 10, at(36))->SetHAlign(book.HAlignRight().toInt());
        // The break falls behind the last row taken for this item, so each item starts on a fresh
        // page.
        s.PageBreakAfter(at(37));
        s.Step(i + 1);
    }
    s.Finish(entry.SheetName);
}

} // namespace zq::printouts
