/*
 * Builds the summary sheet in one downward pass over the model's rows, writing cells through a
 * book writer as it goes. Page setup, column widths and headings come first, then a quantity row
 * and an amount row for each item. Quantities and amounts are written as plain numbers; once a
 * row's last descendant has gone by, its amounts are replaced by formulas over its children. A
 * small table of pending rows, indexed by level, carries that state from item to item. After the
 * last item the levels still open are closed, and only then is the grand total written from what
 * has gathered in slot 0.
 */
#include "summaries/SumKBook.h"

#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "output/BookWriter.h"
#include "output/XlsCtrl.h"
#include "summaries/PriceRows.h"
#include "summaries/SumK.h"

#include <QCoreApplication>
#include <array>

namespace zq::summaries {

namespace {

using M = TSumKModel;
constexpr double kRowHeight = 21;

QString Mask(uint8_t kind, int32_t digits)
{
    return FormatRoundValue(kind, digits, kFmtAlign | kFmtSheetMask, 0, QStringLiteral("#,##0"), 3);
}

// Lump-sum units show only whether there is anything at all: 0.3 gives 1 and 0 gives 0, whatever
// the rounding rule. For other units a kind of 0 means no rule is set, and half up is used.
Extended Rounded(const QString &unit, uint8_t kind, int32_t digits, Extended value)
{
    if (IsLumpSum(unit))
        return value != 0 ? 1 : 0;
    return RoundValue(kind == 0 ? kRoundHalfUp : kind, digits, value);
}

// An amount truncated to whole units.
Extended Amount(Extended price, Extended quantity)
{
    return RoundValue(kRoundDown, 0, price * quantity);
}

// One run of the export. The pending table starts empty and slot 0 is not reset at the end, so an
// object serves a single Write. The model, work sheet and progress are held by reference and must
// outlive it.
class TSumKBook
{
public:
    TSumKBook(TXlsBook &book, const TSumKModel &model, TSheet &work, IXlsProgress &progress)
        : w(book)
        , m_model(model)
        , m_work(work)
        , m_progress(progress)
        , m_last(model.RemainderCol())
    {
    }

    bool Write()
    {
        w.PageSetup(9, 60, {15, 10, 20, 25, 13, 13}, m_work);
        std::vector<double> widths;
        // Columns right of the unit get 6 more than on the work sheet. Head adds the same 6 when
        // it cuts the section names, so the two must change together.
        for (int c = 1; c <= m_last; ++c)
            widths.push_back(double(m_work.GetColRecord(c, 0)->Size) + (c > M::kUnitCol ? 6 : 0));
        w.Widths(widths);
        w.Sheet().SetPrintArea(XlsColumnLetters(1) + u':' + XlsColumnLetters(m_last));
        Head();
        m_progress.SetMin(0);
        m_progress.SetMax(int(m_model.Rows.size()));
        m_progress.SetPosition(0);
        // Row 4 holds the headings. Item writes at row + 1 and the row below, so the first item
        // takes 5 and 6, the second 7 and 8; after the loop row + 1 is the first free row.
        int row = 4;
        for (const TRowObjItem &item : m_model.Rows) {
            QCoreApplication::processEvents();
            // An abort leaves the sheet with the items written so far, without the sums of the
            // rows still pending and without a grand total.
            if (m_progress.Aborted())
                return false;
            Item(item, row + 1);
            row += 2;
            m_progress.SetPosition(m_progress.GetPosition() + 1);
        }
        // Level 4 needs no closing, since a row's parent is at most level 3. Slot 0 is left alone
        // because GrandTotal reads it next.
        for (int level = 3; level >= 1; --level)
            Close(level);
        GrandTotal(row + 1);
        return true;
    }

private:
    static QString Ref(int col, int row) { return XlsCellRef(col, row); }
    QString SumRange(int row) const
    {
        return QStringLiteral("SUM(%1:%2)")
            .arg(Ref(M::kFirstSectionCol, row), Ref(m_model.TotalCol() - 1, row));
    }
    void Formula(int col, int row, const QString &formula)
    {
        w.At(col, row)->SetFormula(formula, QString());
    }
    // The total and remainder of an amount row or the grand total.
    void AmountFormulas(int row)
    {
        Formula(m_model.TotalCol(), row, SumRange(row));
        Formula(m_model.RemainderCol(), row,
                QStringLiteral("%1-%2").arg(Ref(M::kPlanCol, row), Ref(m_model.TotalCol(), row)));
    }

    void Head()
    {
        w.TitleRows(M::kNameCol, QStringLiteral("工区管理総括表"), m_model.Head.KojiName, m_last);
        const int row = 4;
        QStringList headings = {QStringLiteral(" "), QStringLiteral("工事区分・工種・種別・細別"),
                                QStringLiteral("規格"), QStringLiteral("単位"),
                                QStringLiteral("設計数量")};
        // The model can reserve more section columns than it has sections; the spare ones get an
        // empty heading. Names are cut by bytes to fit the column: a size of 10 gives a width of
        // 16 and at most 47 bytes.
        for (int s = 0; s < m_model.SectionColumnCount(); ++s) {
            const int width = int(m_work.GetColRecord(M::kFirstSectionCol + s, 0)->Size) + 6;
            headings << (s < m_model.Sections.Count()
                             ? LeftBytesMB(m_model.Sections[s].KojiName, width * 3 - 1)
                             : QString());
        }
        headings << QStringLiteral("合計") << QStringLiteral("残");
        for (int c = 1; c <= m_last; ++c)
            SetSheetText(c, row, headings.value(c - 1));
        TXlsCellMethod *band = w.Span(1, row, m_last, row);
        band->SetHAlign(w.Code(w.Book().HAlignCenter()));
        band->SetVAlign(w.Code(w.Book().VAlignCenter()));
        band->SetWrapText(true);
        Borders(row, 1, w.Thin());
        w.Sheet().SetRowHeight(row, 42);
        w.Sheet().SetPrintTitleRows(QStringLiteral("$%1:$%2").arg(1).arg(row));
        w.At(3, row + 1)->FreezePanes();
    }

    // Texts go in as text whatever they begin with.
    void SetSheetText(int col, int row, const QString &text)
    {
        // The leading apostrophe is the spreadsheet's text mark: a name such as =A1 is shown
        // instead of calculated, and 001 keeps its zeros.
        if (!text.isEmpty())
            w.At(col, row)->SetText(u'\'' + text);
    }
    void Borders(int row, int first, int line)
    {
        for (int c = first; c <= m_last; ++c) {
            TXlsCellMethod *cell = w.At(c, row);
            cell->SetBorderTop(line, -1);
            cell->SetBorderBottom(line, -1);
            cell->SetBorderLeft(line, -1);
            cell->SetBorderRight(line, -1);
        }
    }

    void Item(const TRowObjItem &item, int row)
    {
        const TSumARow &i = item.Item;
        const int amount = row + 1;
        w.Sheet().SetRowHeight(row, kRowHeight);
        w.Sheet().SetRowHeight(amount, kRowHeight);
        SetSheetText(M::kLevelCol, row, QString::number(i.Level));
        for (const int col : {M::kNameCol, M::kKikaCol}) {
            TXlsCellMethod *merged = w.Span(col, row, col, amount);
            merged->SetMerge(true);
            merged->SetWrapText(true);
            merged->SetVAlign(w.Code(w.Book().VAlignTop()));
            SetSheetText(col, row, col == M::kNameCol ? i.Name : i.Kika);
        }
        if (i.Level > 1)
            w.At(M::kNameCol, row)->SetIndent(i.Level - 1);
        SetSheetText(M::kUnitCol, row, i.Unit);
        w.At(M::kUnitCol, row)->SetHAlign(w.Code(w.Book().HAlignCenter()));

        // The quantity row.
        const QString mask = Mask(item.RoundKind, item.RoundDigits);
        // The quantity is rounded before it is priced, so that each amount follows from the
        // quantity printed above it.
        const Extended plan = Rounded(item.Unit, item.RoundKind, item.RoundDigits, item.Quantity);
        w.Number(M::kPlanCol, row, plan, mask);
        const int sections = m_model.Sections.Count();
        std::vector<TSumKQuantity> quantities;
        for (int s = 0; s < sections; ++s) {
            // Each section rounds by its own kind and digits, which may differ from the item's.
            // The rounded copy is kept for the amount row below.
            TSumKQuantity q = item.SectionQuantity(m_model.Sections[s]);
            q.Quantity = Rounded(item.Unit, q.Kind, q.Digits, q.Quantity);
            w.Number(M::kFirstSectionCol + s, row, q.Quantity, Mask(q.Kind, q.Digits));
            quantities.push_back(q);
        }
        const QString unit = Ref(M::kUnitCol, row), sum = SumRange(row);
        for (const int col : {m_model.TotalCol(), m_model.RemainderCol()})
            w.At(col, row)->SetNumberFormat(mask);
        // The formula repeats the lump-sum rule of Rounded inside the sheet: sections of 1, 1 and
        // 0 add up to 2, but a unit of 式 shows 1, so a plan of 1 leaves a remainder of 0.
        Formula(m_model.TotalCol(), row,
                QStringLiteral("IF(%1<>\"式\",%2,IF(%2<>0,1,0))").arg(unit, sum));
        Formula(m_model.RemainderCol(), row,
                QStringLiteral("%1-%2").arg(Ref(M::kPlanCol, row), Ref(m_model.TotalCol(), row)));
        w.Span(1, row, m_last, row)->SetBorderBottom(w.Hair(), -1);

        // The amount row.
        const QString whole = QStringLiteral("#,##0");
        // A price of 1234.5 and a quantity of 3 give 3703.5, written as 3703. These figures last
        // only for a row without children; Close replaces them in a parent.
        w.Number(M::kPlanCol, amount, Amount(item.UnitPrice(), plan), whole);
        for (int s = 0; s < sections; ++s)
            w.Number(M::kFirstSectionCol + s, amount,
                     Amount(quantities[size_t(s)].Price, quantities[size_t(s)].Quantity), whole);
        for (int c = M::kFirstSectionCol + sections; c <= m_last; ++c)
            w.At(c, amount)->SetNumberFormat(whole);
        AmountFormulas(amount);
        Borders(amount, 1, w.Thin());
        w.Span(M::kUnitCol, amount, m_last, amount)
            ->SetBackColor(w.Code(w.Book().ColorLightTurquoise()));
        // The level indexes the pending table, so it is forced into 1 to 4 to keep clear of slot 0
        // and the end of the array.
        Register(std::clamp(i.Level, 1, 4), amount);
    }

    // A row of level L closes the pending rows of its level and deeper, then adds its amount row
    // to the nearest pending row above it (the grand total for level 1), so that a parent left
    // out of the summary does not take the children of another branch.
    void Register(int level, int amountRow)
    {
        // Amount rows 6, 8, 10 and 12 of levels 1, 2, 4 and 2: row 10 finds slot 3 empty and joins
        // row 8; row 12 first closes row 8, then joins row 6 beside it.
        for (int l = 4; l >= level; --l)
            Close(l);
        int parent = level - 1;
        while (parent > 0 && !m_pending[size_t(parent)].Open)
            --parent;
        m_pending[size_t(parent)].Children << amountRow;
        m_pending[size_t(level)] = {true, amountRow, {}};
    }
    void Close(int level)
    {
        // A row without children keeps its own figures. Emptying the slot makes a second Close of
        // the same level do nothing.
        TPending &p = m_pending[size_t(level)];
        if (p.Open && !p.Children.isEmpty())
            SumChildren(p.AmountRow, p.Children);
        p = {};
    }
    void SumChildren(int row, const QList<int> &children)
    {
        // Stops at the last real section, as the total and remainder have their own formulas
        // across the row. Children in rows 8 and 12 give a sum of the form X8+X12.
        for (int c = M::kPlanCol; c < M::kFirstSectionCol + m_model.Sections.Count(); ++c) {
            QStringList refs;
            for (const int child : children)
                refs << Ref(c, child);
            Formula(c, row, refs.join(u'+'));
        }
    }

    void GrandTotal(int row)
    {
        w.Sheet().SetRowHeight(row, kRowHeight);
        SetSheetText(M::kNameCol, row, QStringLiteral("合計金額"));
        // Besides the level 1 rows this holds rows that had no open ancestor, so their amounts are
        // not lost. It is empty only when the model has no rows, and zeros then stand in for the
        // sums.
        const QList<int> &levelOne = m_pending[0].Children;
        if (levelOne.isEmpty())
            for (int c = M::kPlanCol; c < M::kFirstSectionCol + m_model.Sections.Count(); ++c)
                w.At(c, row)->SetDouble(0);
        else
            SumChildren(row, levelOne);
        AmountFormulas(row);
        w.Span(M::kPlanCol, row, m_last, row)->SetNumberFormat(QStringLiteral("#,##0"));
        Borders(row, 1, w.Thin());
    }

    // A row whose later rows may still be its children. AmountRow is where the sum will go,
    // Children the amount rows that make it up.
    struct TPending
    {
        bool Open = false;
        int AmountRow = 0;
        QList<int> Children;
    };

    TBookWriter w;
    const TSumKModel &m_model;
    TSheet &m_work;
    IXlsProgress &m_progress;
    const int m_last;
    std::array<TPending, 5> m_pending; // 0: the grand total
};

} // namespace

bool WriteSumKBook(TXlsBook &book, const QString &sheetName, const TLsObj *header,
                   const TSumKModel &model, TSheet &work, IXlsProgress &progress)
{
    TXlsSheet *sheets = book.GetSheets();
    // Raised as an error because a false result already means that the user aborted.
    if (!sheets)
        throw EXlsBookError(QString::fromUtf16(kBookSelectError));
    sheets->AddSheet(sheetName, -1);
    TXlsSheetMethod *sheet = sheets->SelectSheet(sheetName);
    sheet->SetName(sheetName);
    sheet->SetSheetRecord(header);
    return TSumKBook(book, model, work, progress).Write();
}

} // namespace zq::summaries
