/*
 * Writes six cost forms into a workbook: the cover, the breakdown, the unit-price tables, the
 * registered prices, the overhead list and the rough cost table. Each writer sets up a
 * TCostFormSheet with its column widths, adds the sheet, fills it from top to bottom and ends with
 * Finish under the sheet's name. The list forms hand TCostFormSheet::Pages one function for the
 * page head and one for a slot, and Pages frames the slots and adds the foot. The shared state is
 * the sheet's Row, which NextRow moves on, so a row must be taken before its cells are written. On
 * the automation book the sheets are added but stay empty.
 */
#include "costcalc/printouts/CostFormWriters.h"

#include "costcalc/printouts/LibSekPaPrnOpt.h"
#include "costcalc/printouts/LibSekPaPrnOptGS.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/ZQRegistry.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsBook.h"
#include "sheetgrid/SheetLayout.h"

#include <array>

namespace zq::printouts {

using namespace Qt::StringLiterals;

namespace {

// The break that CutWrap puts between wrapped lines. IndentedName splits on it and PriceRowRemark
// joins its lines with it, so all of them must use the same text.
const QString kCrLf = QStringLiteral("\r\n");

// Adds the sheet and sets it up; false on the automation book, which gets nothing more.
bool StartSheet(TCostFormSheet &s, const QString &name, int items)
{
    // The sheet is added before the book is tested, because the automation book still needs the
    // sheet itself.
    s.AddSheet(name);
    if (s.IsAutomationBook())
        return false;
    // The count given here is the end of the scale for the positions later passed to Step, so
    // callers must count the same items in both.
    s.StartProgress(items);
    return true;
}

// The name of a breakdown row indented by its level, every line alike.
QString IndentedName(const QString &name, qint32 level)
{
    struct TIndent
    {
        // Leading blanks per line, the byte limit of the whole name, and the byte width of a line
        // without its blanks.
        int Blanks, Cut, Wrap;
    };
    // Blanks and Wrap add up to 28 at every level, the width of column A in both forms that use
    // this, and Cut is three times Wrap. Level 3, for example, has 2 blanks and lines of 26 bytes,
    // cut at 78. A level outside 2 to 4 is not indented.
    const TIndent in = level == 2   ? TIndent{1, 81, 27}
                       : level == 3 ? TIndent{2, 78, 26}
                       : level == 4 ? TIndent{3, 75, 25}
                                    : TIndent{0, 84, 28};
    QStringList lines = CutWrap(name, in.Cut, in.Wrap).split(kCrLf);
    // The blanks go in after wrapping. Put in front of the whole name they would indent just its
    // first line and shift the breaks.
    for (QString &line : lines)
        line.prepend(QString(in.Blanks, u' '));
    return lines.join(kCrLf);
}

// Name, 規格 and unit of a breakdown item merged over its two rows.
void WriteNameCells(TCostFormSheet &s, int top, qint32 level, const QString &name,
                    const QString &kikaku, const QString &tani)
{
    // The texts go into the top row alone: the callers have already merged columns 1 to 3 over top
    // and top + 1, and a merged block shows its upper left cell. As with the name, the byte limits
    // are three times the wrap width (54 and 18, 21 and 7).
    s.Text(1, top, IndentedName(name, level));
    s.Text(2, top, CutWrap(kikaku, 54, 18));
    s.Text(3, top, CutWrap(tani, 21, 7));
    TXlsBook &b = s.Book;
    s.Span(1, top, 2, top + 1)->SetVAlign(b.VAlignTop().toInt());
    s.Span(1, top, 1, top + 1)->SetHAlign(b.HAlignLeft().toInt());
    s.Span(3, top, 3, top + 1)->SetHAlign(b.HAlignCenter().toInt());
    s.Span(3, top, 3, top + 1)->SetVAlign(b.VAlignCenter().toInt());
    s.Span(1, top, 3, top + 1)->SetWrapText(true);
}

// Quantity, unit price (細別 only) and amount of both revisions in D, E and F; the previous
// ones only where they differ.
template <class TItem> void WriteAmountCells(TCostFormSheet &s, int top, const TItem &item)
{
    const bool level4 = item.Level == 4;
    // The upper row takes previous values, the lower row current ones, and each column is judged
    // by itself. If the quantity went from 10 to 12 at the same unit price, D shows 10 above 12
    // while E has just its lower value.
    if (item.Changed) {
        if (!FloatEquals(item.ZenkaiSuryo, item.Suryo))
            s.Number(4, top, item.ZenkaiSuryo, 3);
        if (level4 && !FloatEquals(item.ZenkaiTanka, item.Tanka))
            s.Number(5, top, item.ZenkaiTanka, 2);
        if (!FloatEquals(item.ZenkaiKingaku, item.Kingaku))
            s.Number(6, top, item.ZenkaiKingaku, 0);
    }
    s.Number(4, top + 1, item.Suryo, 3);
    if (level4)
        s.Number(5, top + 1, item.Tanka, 2);
    s.Number(6, top + 1, item.Kingaku, 0);
    // Parts the previous row from the current one. It depends on the project's change count, not
    // on the item, so unchanged items of a changed project get the line too.
    if (s.Job.KojiUpCount > 0)
        s.Span(4, top, 6, top)->SetBorderBottom(s.Thin(), -1);
}

// The two head rows of a breakdown page from its first item.
template <class TItem>
void WriteDivisionRows(TCostFormSheet &s, const TItem *first, bool title, bool jigyo, bool koji)
{
    // Both rows are taken whatever the flags say, so the head keeps its height under every choice
    // of options.
    const int r1 = s.NextRow(16);
    const int r2 = s.NextRow(16);
    // first is null when the list is empty, since Pages still makes one page then. The labels are
    // written in that case and the values left out.
    if (title && first)
        s.Text(5, r1, first->HenkoTitle);
    if (jigyo) {
        s.Text(6, r1, QStringLiteral("事業区分"));
        if (first)
            s.Text(7, r1, first->JigyoKbn);
    }
    if (koji) {
        s.Text(6, r2, QStringLiteral("工事区分"));
        if (first)
            s.Text(7, r2, first->KojiKbn);
    }
    s.Span(6, r1, 6, r2)->SetHAlign(s.Book.HAlignCenter().toInt());
}

template <class TList> const auto *ItemAt(const TList &list, int index)
{
    // Null past the end is what tells a slot function to leave its slot empty. There is no check
    // for a negative index; Pages counts its slots from 0.
    return index < list.Count() ? list.GetItem(index) : nullptr;
}

QString PriceKindOf(const QString &code)
{
    // The tests run from top to bottom and the first match decides, so moving one can change the
    // result for a code that satisfies two of them. A code that matches none gives an empty text,
    // which PriceRowRemark leaves out.
    if (IsSyozappiCode(code))
        return QStringLiteral("諸雑費");
    if (IsSpecialItemCode(code))
        return QStringLiteral("スペシャル単価");
    if (IsUntenCode(code))
        return QStringLiteral("機械運転単価");
    if (IsSekoPCode(code) || IsSekoCode(code))
        return QStringLiteral("施工単価");
    if (IsRoumuCode(code))
        return QStringLiteral("労務単価");
    if (IsZairyoPriceCode(code))
        return QStringLiteral("材料単価");
    if (IsKikaiCode(code))
        return QStringLiteral("機械損料単価");
    if (IsChinryoCode(code))
        return QStringLiteral("賃料単価");
    if (IsSijoCode(code))
        return QStringLiteral("市場単価");
    return QString();
}

// A previous value shown above the current one only when present and different as text.
bool ShowsPrevious(bool changed, const QString &previous, const QString &current)
{
    // The comparison is on text, unlike FloatEquals in WriteAmountCells: "1.0" and "1.00" count as
    // different here, and the previous value is shown.
    return changed && !previous.isEmpty() && previous != current;
}

// ---- the unit-price tables

struct TPriceTableWriter
{
    // Held by reference, so the sheet and the entry must outlive the writer. One writer serves all
    // sheets of the form, because changing the sheet keeps the same TCostFormSheet object.
    TCostFormSheet &S;
    const TAXType &Entry;

    // Writes five rows: the title, the table number, two rows with name, unit price and unit
    // quantity, and the headings. Pages calls it for every page, so a table of 20 rows, eight to a
    // page, gets it three times.
    void Head(const TSekPaPrnOptItem_TNK &t, int page, int pages)
    {
        TXlsBook &b = S.Book;
        S.TitleRow(FullWidthNumber(t.Jisu) + QStringLiteral("次") + Entry.OwnName, 20, 14);
        const int r = S.NextRow(18);
        S.Text(1, r, TableNumberText(t.TankaHyoNo));
        // page and pages count within this one table, so the numbering starts again with the next
        // table.
        if (S.Job.Options->GCSTPageNo) {
            S.Text(8, r, PageText(page, pages));
            S.At(8, r)->SetHAlign(b.HAlignRight().toInt());
        }
        const int n1 = S.NextRow(20);
        const int n2 = S.NextRow(20);
        // Name and 規格 are cut separately, so a long name cannot push the 規格 out. Together with the
        // separator they come to at most 99 bytes, wrapped at 42.
        QString name = LeftBytesMB(t.Name, 48);
        if (!t.Kikaku.isEmpty())
            name += QStringLiteral(" / ") + LeftBytesMB(t.Kikaku, 48);
        S.Text(1, n1, WrapTextCRLF(name, 42));
        S.Merge(1, n1, 1, n2);
        S.Span(1, n1, 1, n2)->SetVAlign(b.VAlignTop().toInt());
        S.Span(1, n1, 1, n2)->SetWrapText(true);
        // The labels in columns 4 and 6 are merged over both rows, but the value columns 5 and 7
        // are not: their upper cell takes the previous value and the lower one the current value.
        S.Text(4, n1, QStringLiteral("単　価 "));
        S.Merge(4, n1, 4, n2);
        S.Text(6, n1, QStringLiteral("単位数量 "));
        S.Merge(6, n1, 6, n2);
        S.Span(4, n1, 6, n2)->SetHAlign(b.HAlignRight().toInt());
        if (ShowsPrevious(t.Changed, t.ZenkaiTanka, t.Tanka))
            S.Number(5, n1, t.ZenkaiTanka, 2);
        if (ShowsPrevious(t.Changed, t.ZenkaiTaniSuryo, t.TaniSuryo))
            S.Number(7, n1, t.ZenkaiTaniSuryo, 2);
        // The values are texts, and an empty one must leave its cell blank instead of being read
        // as a number.
        if (!t.Tanka.isEmpty())
            S.Number(5, n2, t.Tanka, 2);
        if (!t.TaniSuryo.isEmpty())
            S.Number(7, n2, t.TaniSuryo, 2);
        S.Span(5, n1, 5, n2)->SetVAlign(b.VAlignCenter().toInt());
        S.Span(7, n1, 7, n2)->SetVAlign(b.VAlignCenter().toInt());
        S.Text(8, n1, CutWrap(t.Tani, 21, 7));
        S.Merge(8, n1, 8, n2);
        S.Span(8, n1, 8, n2)->SetHAlign(b.HAlignCenter().toInt());
        S.Span(8, n1, 8, n2)->SetVAlign(b.VAlignCenter().toInt());
        // Draws the top and the sides of the block; the medium frame of the heading row that
        // follows closes it below.
        for (int c = 1; c <= S.Last; ++c)
            S.At(c, n1)->SetBorderTop(S.Medium(), -1);
        S.Span(1, n1, 1, n2)->SetBorderLeft(S.Medium(), -1);
        S.Span(S.Last, n1, S.Last, n2)->SetBorderRight(S.Medium(), -1);
        // Six headings for eight columns: the last one is merged over columns 6 to 8 right
        // afterwards, matching the merge in Slot. That merge relies on S.Row still being the
        // heading row.
        S.HeadingRow({QStringLiteral("名称 / 規格"), QStringLiteral("単　位"),
                      t.RatioMode ? QStringLiteral("構成比率") : QStringLiteral("数　量"),
                      QStringLiteral("単　価"), QStringLiteral("金　額"), QStringLiteral("摘　要")},
                     16);
        S.Merge(6, S.Row, 8, S.Row);
    }

    void Slot(const TSekPaPrnOptItem_TNK_M *m)
    {
        // The rows and merges come before the null test so that an empty slot has the same height
        // and shape as a filled one. Pages frames whatever rows were added here.
        const int top = S.NextRow(28);
        const int low = S.NextRow(28);
        for (const auto &[left, right] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{6, 8}})
            S.Merge(left, top, right, low);
        if (!m)
            return;
        TXlsBook &b = S.Book;
        // Cut as in Head, but a row without a code joins its 規格 with a plain blank instead of a
        // slash.
        QString name = LeftBytesMB(m->Name, 48);
        if (!m->Kikaku.isEmpty())
            name += (m->Code.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" / ")) +
                    LeftBytesMB(m->Kikaku, 48);
        S.Text(1, top, WrapTextCRLF(name, 42));
        S.Span(1, top, 1, low)->SetVAlign(b.VAlignTop().toInt());
        S.Text(2, top, CutWrap(m->Tani, 21, 7));
        S.Span(2, top, 2, low)->SetHAlign(b.HAlignCenter().toInt());
        S.Span(2, top, 2, low)->SetVAlign(b.VAlignCenter().toInt());
        S.Text(6, top, PriceRowRemark(*m, *S.Job.Options));
        S.Span(6, top, 8, low)->SetVAlign(b.VAlignTop().toInt());
        S.Span(1, top, 8, low)->SetWrapText(true);
        // The order fixes the columns: index 0, 1 and 2 go to columns 3, 4 and 5, and before must
        // list its fields in the same order as now.
        const std::array<QString, 3> now{m->Suryo, m->Tanka, m->Kingaku};
        const std::array<QString, 3> before{m->ZenkaiSuryo, m->ZenkaiTanka, m->ZenkaiKingaku};
        for (size_t i = 0; i < now.size(); ++i) {
            const int col = 3 + int(i);
            if (Ratio) {
                // Ratios are texts as the table gives them, on the lower row only.
                S.Text(col, low, QString(now[i]).remove(u'\r'));
                continue;
            }
            // Three decimals for the quantity, two for the unit price and the amount.
            const int digits = i == 0 ? 3 : 2;
            if (ShowsPrevious(m->Changed, before[i], now[i]))
                S.Number(col, top, before[i], digits);
            if (!now[i].isEmpty())
                S.Number(col, low, now[i], digits);
        }
        S.Span(3, top, 5, low)->SetHAlign(b.HAlignRight().toInt());
        S.Span(3, top, 5, low)->SetVAlign(b.VAlignBottom().toInt());
        if (S.Job.KojiUpCount > 0)
            S.Span(3, top, 5, top)->SetBorderBottom(S.Thin(), -1);
    }

    void Table(const TSekPaPrnOptItem_TNK &t)
    {
        // Must be set before Pages runs, because Slot sees the row but not its table. It is set
        // anew for each table, so a ratio table does not affect the next one.
        Ratio = t.RatioMode;
        const int count = t.Rows.Count();
        // The eight rows to a page must agree with TablePages, from which the sheet split is
        // worked out. Both give 3 pages for 17 rows.
        S.Pages(
            count, 8, 16, [&](int page, int pages) { Head(t, page, pages); },
            [&](int k) { Slot(ItemAt(t.Rows, k)); });
    }

    // Whether the table being written holds ratio texts in columns 3 to 5. Table sets it and Slot
    // reads it.
    bool Ratio = false;
};

} // namespace

QString PriceRowRemark(const TSekPaPrnOptItem_TNK_M &m, const TZQRegistry &o)
{
    // Builds the remark from up to four lines and the wrapped Tekiyo: first the code, its kind,
    // the 管理費区分 and Shikyuhin; then the table number with RomuWarimashi and ZairyoHosei; then
    // TankaHosei and TekiyoText on lines of their own. Empty parts leave neither a gap nor an
    // empty line.
    QStringList lines;
    QStringList first;
    if (o.GCSTTNKCode && !m.Code.isEmpty())
        first << m.Code;
    // The kind has its own option, so it can appear without the code, but a row with no code has
    // no kind either.
    if (o.GCSTTNKKind && !m.Code.isEmpty())
        if (const QString kind = PriceKindOf(m.Code); !kind.isEmpty())
            first << kind;
    if (!m.KanrihiKbn.isEmpty())
        first << QStringLiteral("管理費区分") + m.KanrihiKbn;
    if (!m.Shikyuhin.isEmpty())
        first << m.Shikyuhin;
    if (!first.isEmpty())
        lines << first.join(u' ');
    if (m.RefTankaHyoNo > 0 || !m.RomuWarimashi.isEmpty() || !m.ZairyoHosei.isEmpty()) {
        QStringList parts;
        if (m.RefTankaHyoNo > 0)
            parts << TableNumberText(m.RefTankaHyoNo);
        for (const QString &p : {m.RomuWarimashi, m.ZairyoHosei})
            if (!p.isEmpty())
                parts << p;
        lines << parts.join(QStringLiteral("  "));
    }
    for (const QString &p : {m.TankaHosei, m.TekiyoText})
        if (!p.isEmpty())
            lines << p;
    // Without a Tekiyo the lines are returned as they stand, with no wrapping.
    if (m.Tekiyo.isEmpty())
        return lines.join(kCrLf);
    const QString head = lines.join(kCrLf);
    QString text =
        lines.isEmpty() ? WrapTextCRLF(m.Tekiyo, 40) : head + kCrLf + WrapTextCRLF(m.Tekiyo, 40);
    // Three breaks mean four lines. Two lines above a Tekiyo wrapped into two give three breaks
    // and are kept; with a Tekiyo of three lines there are four breaks, and the text is rewrapped.
    if (text.count(u'\n') <= 3)
        return text;
    // Too long for the two rows: one run of text, rewrapped.
    QString run = QString(head).remove(u'\r').replace(u'\n', QStringLiteral("  "));
    if (!run.isEmpty())
        run += QStringLiteral("  ");
    // Starts from the unwrapped Tekiyo, so the breaks of the first attempt do not remain in the
    // middle of lines. Nothing is cut here, and a long text may still take more than four lines.
    return WrapTextCRLF(run + m.Tekiyo, 40);
}

// The prices to print, in list order. The pointers come straight from the list, which must outlive
// the result.
std::vector<const TSekPaPrnOptItem_TRK *> PrintedPrices(const TSekPaPrnOptList_TRK &list,
                                                        const TCostFormJob &job)
{
    std::vector<const TSekPaPrnOptItem_TRK *> out;
    for (int i = 0; i < list.Count(); ++i) {
        const TSekPaPrnOptItem_TRK *p = list.GetItem(i);
        // Both conditions must hold: with the choice of used prices, an unused special price is
        // left out even when special prices are switched on.
        if ((job.PriceChoice == 0 || p->Used) && (!p->Special || job.SpecialPrices))
            out.push_back(p);
    }
    return out;
}

std::vector<int> PriceTableSheetStarts(const TSekPaPrnOptList_TNK &list, int tableChoice)
{
    // With tables of 600, 400 and 1 pages the answer is index 2, since the first two fill 1000
    // pages exactly. The indexes count unprinted tables as well, so they can be compared with a
    // loop over the whole list.
    return TableSheetStarts(list, tableChoice);
}

// ---- the members

void WriteCoverSheet(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                     const TSekPaPrnOptList_KGM &list)
{
    // Columns 1 and 6 are narrow margins inside the frame; the contents use columns 2 to 5.
    TCostFormSheet s(book, job, {1, 14, 39, 26, 59, 1});
    if (!StartSheet(s, entry.SheetName, 1))
        return;
    s.TitleRow(entry.OwnName, 20, 14);
    const int top = s.Row + 1;
    // The 27 rows are the four written from top to top + 3, the 22 entries of rows below them, and
    // one blank row. Adding entries means raising this number, or they run into the frame's bottom
    // line.
    for (int i = 0; i < 27; ++i)
        s.NextRow(20);
    const int bottom = s.Row;
    TXlsCellMethod *block = s.Span(1, top, 6, bottom);
    block->SetHAlign(book.HAlignLeft().toInt());
    block->SetVAlign(book.VAlignCenter().toInt());
    s.Span(1, top, 6, top)->SetBorderTop(s.Medium(), -1);
    s.Span(1, bottom, 6, bottom)->SetBorderBottom(s.Medium(), -1);
    s.Span(1, top, 1, bottom)->SetBorderLeft(s.Medium(), -1);
    s.Span(6, top, 6, bottom)->SetBorderRight(s.Medium(), -1);
    // An empty list leaves the framed block blank; the foot and Finish still follow.
    if (const TSekPaPrnOptItem_KGM *k = ItemAt(list, 0)) {
        const auto money = [](Extended v) {
            return FormatRoundValue(kRoundDown, 0, kFmtOptionalDecimals | kFmtAlign, v,
                                    QStringLiteral("#,##0"), 0);
        };
        // The unit is added just to a value that exists, so an empty one does not print as a bare
        // "%" or "円".
        const auto with = [](const QString &value, const QString &unit) {
            return value.isEmpty() ? value : value + unit;
        };
        const bool changed = k->HenkoKaisu > 0;
        // These 24 texts are a mix: 0, 3, 6, 13 and 19 stand in the label column as group
        // headings, the others are values. They are picked by position, so their order must match
        // the way Syokei is filled.
        const std::array<QString, 24> &y = k->Syokei;
        s.Text(2, top, QStringLiteral("【工事名】"));
        s.Text(2, top + 1, QStringLiteral("工事名"));
        s.Text(3, top + 1, k->KojiName);
        s.Text(2, top + 2, QStringLiteral("工事地名"));
        s.Text(3, top + 2, k->KojiChimei);
        s.Span(2, top + 1, 4, top + 2)->SetBox(0, s.Thin(), -1);
        for (int c = 2; c < 4; ++c)
            s.Span(c, top + 1, c, top + 2)->SetBorderRight(s.Thin(), -1);
        s.Span(2, top + 1, 4, top + 1)->SetBorderBottom(s.Thin(), -1);
        s.Text(2, top + 3, QStringLiteral("【工事内容】"));
        s.Text(4, top + 3, QStringLiteral("【諸経費情報】"));
        const QString koki = k->KokiTo + (changed ? QStringLiteral("　（前回：") + k->ZenkaiKokiTo +
                                                        QStringLiteral("）")
                                                  : QString());
        const QString kojiHi = money(k->KojiHi) + QStringLiteral("円") +
                               (changed ? QStringLiteral("　（前回：") + money(k->ZenkaiKojiHi) +
                                              QStringLiteral("円）")
                                        : QString());
        // Four texts per row for columns 2 to 5: label and value on the left, label and value on
        // the right. Where one side has run out or a heading has no value, an empty text keeps the
        // others in their columns. The change count prints as 当初 below 1 and otherwise as a
        // number, 2 giving 第2回.
        const std::vector<QStringList> rows{
            {u"発注年月"_s, k->HachuYM, u"主たる工種"_s, k->ShutaruKoshu},
            {u"事務所名"_s, k->Jimusho, y[0], QString()},
            {u"工事番号"_s, k->KojiCode, u"　施工地域補正"_s, y[1]},
            {u"発注者名"_s, k->HachuName, u"　除雪工事補正"_s, y[2]},
            {u"契約区分"_s, k->KeiyakuKbn, y[3], QString()},
            {u"変更回数"_s,
             k->HenkoKaisu < 1 ? u"当初"_s : QStringLiteral("第%1回").arg(k->HenkoKaisu),
             u"　計上の有無"_s, y[4]},
            {u"工事量"_s, money(k->KojiRyo), u"　市街地補正"_s, y[5]},
            {u"工　期　（自）"_s, k->KokiFrom + u"　（"_s + k->KokiNissu + u"）"_s, y[6],
             QString()},
            {u"　　　　（至）"_s, koki, u"　施工地域補正"_s, y[7]},
            {u"主工種"_s, k->ShuKoshu, u"　施工時期補正"_s,
             QStringList{y[8], y[9], y[10]}.join(u' ')},
            {u"施工県"_s, k->SekoKen, u"　緊急工事補正"_s, y[11]},
            {u"施工地区"_s, k->SekoChiku, u"　砂防・地滑り工事補正"_s, y[12]},
            {u"適用年月日"_s, k->TekiyoYMD, y[13], QString()},
            {u"消費税率"_s, with(y[23], u"%"_s), u"　計上の有無"_s, y[14]},
            {u"工事費"_s, kojiHi, u"　施工地域補正"_s, y[15]},
            {QString(), QString(), u"　中止時点の純工事費"_s, with(y[16], u"円"_s)},
            {QString(), QString(), u"　積上げ用費用"_s, with(y[17], u"千円"_s)},
            {QString(), QString(), u"　一時中止日数"_s, with(y[18], u"日"_s)},
            {QString(), QString(), y[19], QString()},
            {QString(), QString(), u"　財団法人等の補正"_s, y[20]},
            {QString(), QString(), u"　前払金支出割合による補正"_s, y[21]},
            {QString(), QString(), u"　契約保証に係る補正"_s, y[22]},
        };
        const int first = top + 4;
        for (size_t i = 0; i < rows.size(); ++i)
            for (int c = 0; c < 4; ++c)
                s.Text(2 + c, first + int(i), rows[i].value(c));
        // Taken from the number of entries, so the box follows when rows are added.
        const int last = first + int(rows.size()) - 1;
        s.Span(2, first, 5, last)->SetBox(0, s.Thin(), -1);
        s.Span(4, first, 4, last)->SetBorderRight(s.Thin(), -1);
    }
    // Stands outside the test for an item so that the progress reaches its end for an empty list
    // too.
    s.Step(1);
    s.Foot(18, job.FootText);
    s.Finish(entry.SheetName);
}

void WriteBreakdownSheet(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                         const TSekPaPrnOptList_UWK &list)
{
    TCostFormSheet s(book, job, {28, 19, 8, 14, 14, 15, 14, 15, 10});
    if (!StartSheet(s, entry.SheetName, list.Count()))
        return;
    const int count = list.Count();
    s.Pages(
        count, 12, 16,
        [&](int page, int pages) {
            s.TitleRow(entry.OwnName, 20, 14);
            s.ProjectRow(page, pages, true, 18);
            // The head shows the division of the page's first item: page 3 looks at index 24. The
            // 12 must stay equal to the items per page given to Pages.
            WriteDivisionRows(s, ItemAt(list, (page - 1) * 12), true, true, true);
            s.HeadingRow({u"工事区分・工種・種別・細別"_s, u"規　格"_s, u"単　位"_s, u"数　量"_s,
                          u"単　価"_s, u"金　額"_s, u"数量増減"_s, u"金額増減"_s, u"摘　要"_s},
                         16);
        },
        [&](int k) {
            const int top = s.NextRow(20);
            s.NextRow(20);
            // Columns 4 to 8 stay unmerged because their two rows hold separate values.
            for (int c : {1, 2, 3, 9})
                s.Merge(c, top, c, top + 1);
            const TSekPaPrnOptItem_UWK *item = ItemAt(list, k);
            if (!item)
                return;
            WriteNameCells(s, top, item->Level, item->Name, item->Kikaku, item->Tani);
            WriteAmountCells(s, top, *item);
            // Differences go on the lower row beside the current values, and a difference of zero
            // leaves its cell blank.
            if (item->Changed) {
                if (!FloatIsZero(item->SuryoZogen))
                    s.Number(7, top + 1, item->SuryoZogen, 3);
                if (!FloatIsZero(item->KingakuZogen))
                    s.Number(8, top + 1, item->KingakuZogen, 0);
            }
            // Just a 細別 row with both numbers set points to a unit-price table, by that table's
            // number.
            if (item->Level == 4 && item->TankaNo >= 1 && item->TankaHyoNo >= 1) {
                s.Text(9, top, CutWrap(TableNumberText(item->TankaHyoNo), 27, 9));
                s.Span(9, top, 9, top + 1)->SetVAlign(book.VAlignTop().toInt());
            }
            s.Span(4, top, 8, top + 1)->SetHAlign(book.HAlignRight().toInt());
            // Empty slots have returned before this point, so the position never passes the item
            // count.
            s.Step(k + 1);
        });
    s.Finish(entry.SheetName);
}

void WritePriceTableSheets(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                           const TSekPaPrnOptList_TNK &list)
{
    TCostFormSheet s(book, job, {44, 8, 14, 16, 16, 12, 16, 11});
    // The library books split the tables into sheets of at most 1000 pages.
    const std::vector<int> starts =
        s.IsPrintBook() ? std::vector<int>{} : PriceTableSheetStarts(list, job.TableChoice);
    // n counts from 1: the first sheet has the plain name, the second ends in "(2)".
    const auto sheetName = [&](int n) {
        return n == 1 ? entry.SheetName : entry.SheetName + QStringLiteral("(%1)").arg(n);
    };
    // Handled here because StartSheet would add just the first sheet. There is one sheet more than
    // there are starts: two starts make three sheets.
    if (s.IsAutomationBook()) {
        for (int n = 1; n <= int(starts.size()) + 1; ++n)
            s.AddSheet(sheetName(n));
        return;
    }
    // The result can be ignored, as the automation book has already returned above.
    StartSheet(s, sheetName(1), list.Count());
    TPriceTableWriter writer{s, entry};
    int sheet = 1;
    for (int i = 0; i < list.Count(); ++i) {
        const TSekPaPrnOptItem_TNK &t = *list.GetItem(i);
        if (!TablePrinted(t.Jisu, job.TableChoice))
            continue;
        // The finished sheet is closed under its old name before the number goes up. Row must go
        // back to 0, or the first table of the new sheet would begin far down, below the last row
        // of the old one. For the print book starts is empty and all tables stay on one sheet.
        if (std::find(starts.begin(), starts.end(), i) != starts.end()) {
            s.Finish(sheetName(sheet));
            s.AddSheet(sheetName(++sheet));
            s.Row = 0;
        }
        writer.Table(t);
        // Counts by position in the whole list, matching the count given to StartSheet, so the
        // progress jumps over tables that are not printed.
        s.Step(i + 1);
    }
    s.Finish(sheetName(sheet));
}

void WriteRegisteredPriceSheet(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                               const TSekPaPrnOptList_TRK &list)
{
    // This option adds column 8 and changes the whole layout with it. 名称 and 規格 shrink from 42 to
    // 28 to make room, and the widths add up to 137 either way.
    const bool remark = job.Options->GCSTTRKTekiyo;
    TCostFormSheet s(book, job,
                     remark ? std::vector<double>{5, 13, 28, 28, 9, 16, 10, 28}
                            : std::vector<double>{5, 13, 42, 42, 9, 16, 10});
    // Filtered before the sheet is started, so that progress, pages and line numbers count the
    // printed prices alone.
    const std::vector<const TSekPaPrnOptItem_TRK *> prices = PrintedPrices(list, job);
    if (!StartSheet(s, entry.SheetName, int(prices.size())))
        return;
    // The three values belong together: texts of up to 80 bytes need about three lines at 27 bytes
    // but two at 40, so the narrower layout has taller rows and fewer of them on a page.
    const int perPage = remark ? 15 : 20;
    const double height = remark ? 34 : 24;
    const int wrap = remark ? 27 : 40;
    QStringList headings{u"行番"_s,   u"コード"_s, u"名　称"_s,  u"規　格"_s,
                         u"単　位"_s, u"単　価"_s, u"登録年月"_s};
    if (remark)
        headings << u"摘　要"_s;
    s.Pages(
        int(prices.size()), perPage, 18,
        [&](int page, int pages) {
            s.TitleRow(entry.OwnName, 20, 14);
            s.ProjectRow(page, pages, true, 18);
            s.HeadingRow(headings, 18);
        },
        [&](int k) {
            const int r = s.NextRow(height);
            if (k >= int(prices.size()))
                return;
            const TSekPaPrnOptItem_TRK &p = *prices[size_t(k)];
            // The line number runs on across pages: with 15 to a page, page 2 begins at 16. It is
            // written as a real number, not as text.
            s.At(1, r)->SetNumberFormat(u"##0"_s);
            s.At(1, r)->SetValue(QVariant(double(k + 1)));
            s.Text(2, r, p.Code);
            s.Text(3, r, CutWrap(p.Name, 80, wrap));
            s.Text(4, r, CutWrap(p.Kikaku, 80, wrap));
            s.Text(5, r, p.Tani);
            s.Number(6, r, p.Tanka, 2);
            s.Text(7, r, p.TorokuYM);
            if (remark)
                s.Text(8, r, CutWrap(p.Tekiyo, 80, wrap));
            s.Span(1, r, s.Last, r)->SetWrapText(true);
            s.At(1, r)->SetHAlign(book.HAlignCenter().toInt());
            s.At(5, r)->SetHAlign(book.HAlignCenter().toInt());
            s.At(6, r)->SetHAlign(book.HAlignRight().toInt());
            s.Step(k + 1);
        });
    s.Finish(entry.SheetName);
}

void WriteOverheadSheet(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                        const TSekPaPrnOptList_SKU &list)
{
    TCostFormSheet s(book, job, {5, 47, 23, 64});
    if (!StartSheet(s, entry.SheetName, list.Count()))
        return;
    s.Pages(
        list.Count(), 25, 18,
        [&](int page, int pages) {
            s.TitleRow(entry.OwnName, 20, 14);
            s.ProjectRow(page, pages, true, 18);
            s.HeadingRow({u"行番"_s, u"項　目　名"_s, u"金額・率(%)"_s, u"摘　要"_s}, 18);
        },
        [&](int k) {
            const int r = s.NextRow(20);
            const TSekPaPrnOptItem_SKU *item = ItemAt(list, k);
            if (!item)
                return;
            s.At(1, r)->SetNumberFormat(u"##0"_s);
            s.At(1, r)->SetValue(QVariant(double(k + 1)));
            s.Text(2, r, item->Caption);
            // An item without a value keeps its cell blank, which sets it apart from a value of
            // zero.
            if (item->HasValue) {
                TXlsCellMethod *cell = s.At(3, r);
                QString format = DigitFormat(2, item->Value);
                // The quotes make the unit literal text. A bare percent sign in a number format
                // would multiply the shown value by 100, turning 5.25 into 525%.
                if (!item->UnitText.isEmpty())
                    format += u'"' + item->UnitText + u'"';
                // The whole format with its mark: the print book takes only decimals from a
                // number format.
                cell->SetFormatString(format);
                cell->SetValue(QVariant(double(item->Value)));
            }
            s.Text(4, r, item->Tekiyo);
            s.At(1, r)->SetHAlign(book.HAlignCenter().toInt());
            s.At(3, r)->SetHAlign(book.HAlignRight().toInt());
            s.Step(k + 1);
        });
    s.Finish(entry.SheetName);
}

void WriteRoughCostSheet(TXlsBook &book, const TAXType &entry, const TCostFormJob &job,
                         const TSekPaPrnOptGSList_GSU &list)
{
    const TZQRegistry &o = *job.Options;
    TCostFormSheet s(book, job, {28, 19, 8, 14, 14, 15, 10, 29});
    // The deepest level to print: choice 2 stops at level 2, choice 1 at level 3, and any other
    // choice goes down to level 4.
    const int depth = job.RoughDepth == 2 ? 2 : job.RoughDepth == 1 ? 3 : 4;
    // Deeper items are dropped before paging, so they leave no empty slots and do not count
    // towards the pages or the progress.
    std::vector<const TSekPaPrnOptGSItem_GSU *> rows;
    for (int i = 0; i < list.Count(); ++i)
        if (list.GetItem(i)->Level <= depth)
            rows.push_back(list.GetItem(i));
    if (!StartSheet(s, entry.SheetName, int(rows.size())))
        return;
    // With this style column 7 holds the 工事費率 and column 8 the 摘要; otherwise the 摘要 takes both.
    // Headings, merges and cells below all have to follow the same choice.
    const bool split = o.GCSTPrnStyle == 1;
    const QString first = depth == 2   ? u"工事区分・工種"_s
                          : depth == 3 ? u"工事区分・工種・種別"_s
                                       : u"工事区分・工種・種別・細別"_s;
    QStringList headings{first, u"規　格"_s, u"単　位"_s, u"数　量"_s, u"単　価"_s, u"金　額"_s};
    headings << (split ? QStringList{u"工事費率"_s, u"摘　要"_s} : QStringList{u"摘　要"_s});
    // Does for the filtered rows what ItemAt does for a list: null past the end.
    const auto at = [&](int k) { return k < int(rows.size()) ? rows[size_t(k)] : nullptr; };
    s.Pages(
        int(rows.size()), 12, 16,
        [&](int page, int pages) {
            s.TitleRow(entry.OwnName, 20, 14);
            s.ProjectRow(page, pages, o.GCSTKojiName, 18);
            WriteDivisionRows(s, at((page - 1) * 12), o.GCSTNKaiTitle, o.GCSTJigoKbn,
                              o.GCSTKojiKbn);
            s.HeadingRow(headings, 16);
            // Merges the single 摘要 heading over both columns. It must come directly after
            // HeadingRow, while s.Row is still the heading's row.
            if (!split)
                s.Merge(7, s.Row, 8, s.Row);
        },
        [&](int k) {
            const int top = s.NextRow(20);
            const int low = s.NextRow(20);
            for (int c = 1; c <= 3; ++c)
                s.Merge(c, top, c, low);
            if (split)
                s.Merge(8, top, 8, low);
            else
                s.Merge(7, top, 8, low);
            const TSekPaPrnOptGSItem_GSU *item = at(k);
            if (!item)
                return;
            WriteNameCells(s, top, item->Level, item->Name, item->Kikaku, item->Tani);
            WriteAmountCells(s, top, *item);
            if (split) {
                // A rate of zero is left blank, and a rate goes on the lower row beside the
                // current amounts.
                if (!FloatIsZero(item->KojiHiRitsu))
                    s.Number(7, low, item->KojiHiRitsu, 2);
                // Wrapped at 26 bytes for column 8 alone, which is 29 wide; the other style wraps
                // at 36 because columns 7 and 8 together are 39 wide.
                s.Text(8, top, CutWrap(item->Tekiyo, 60, 26));
                s.At(7, low)->SetHAlign(book.HAlignRight().toInt());
                s.Span(8, top, 8, low)->SetVAlign(book.VAlignTop().toInt());
            } else {
                s.Text(7, top, CutWrap(item->Tekiyo, 60, 36));
                s.Span(7, top, 8, low)->SetVAlign(book.VAlignTop().toInt());
            }
            s.Span(7, top, 8, low)->SetWrapText(true);
            s.Span(4, top, 6, low)->SetHAlign(book.HAlignRight().toInt());
            s.Step(k + 1);
        });
    s.Finish(entry.SheetName);
}

} // namespace zq::printouts
