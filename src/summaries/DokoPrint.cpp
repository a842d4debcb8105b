/*
 * Writes the surplus-soil summary into a workbook in two layouts and builds the print setup that
 * both take. Form 1 copies the on-screen grids: it fixes the output columns first, then writes
 * title, head, body and foot in that order, because the foot's SUM formulas need the body's row
 * range. Form 2 works from the model's entries instead: it gathers and sorts them, gives the work
 * classes groups of columns, and closes a run of like entries with a subtotal. Both layouts
 * advance a row counter through one shared helper, whose false result on an abort travels up to
 * the caller.
 */
#include "summaries/DokoPrint.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"

#include "output/TextSheet.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsBook.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetLayout.h"
#include "summaries/Doko.h"
#include <QCoreApplication>
#include <map>
#include <memory>
#include <tuple>

namespace zq {

namespace {

using namespace CellCode;
using M = TDokoModel;
// The width of an A3 landscape page in Excel column units.
constexpr double kA3LandscapeUnits = 187;

// Every row the writers start: events run, an abort ends the sheet, the progress moves.
bool NextOutputRow(TXlsBook &book, IXlsProgress &progress, int &row, double height)
{
    // Events have to run before the abort is asked for, or a cancel the user has just clicked
    // would not be seen until a later row.
    QCoreApplication::processEvents();
    if (progress.Aborted())
        return false;
    // The counter moves after the abort check, so on false it still names the last row started.
    // Callers start at 0, which makes the first row 1.
    ++row;
    progress.SetPosition(progress.GetPosition() + 1);
    book.GetSheets()->Method()->SetRowHeight(row, height);
    return true;
}

// A3 landscape with the job's font, margins and footers.
TTextSheetSetup SheetSetup(const TDokoPrintSetup &setup)
{
    TTextSheetSetup s;
    s.Paper = 8;
    s.Landscape = true;
    s.Margins = setup.Margins;
    s.Font = setup.Font;
    s.LeftFooter = setup.LeftFooter;
    s.RightFooter = setup.RightFooter;
    return s;
}

// The foot grid is addressed with the work grid's column numbers and its output map, so both
// sheets must have the same column layout. The object keeps references to the model, sheets and
// book, and these must outlive it.
class TForm1
{
public:
    TForm1(TXlsBook &book, const TDokoModel &model, TSheet &work, TSheet &foot,
           IXlsProgress &progress)
        : m_book(book)
        , m_model(model)
        , m_work(work)
        , m_foot(foot)
        , m_progress(progress)
        , m_print(book.GetKind() == xkPrint)
        , m_outCol(size_t(work.GetColCount()) + 1, 0)
    {
        // Columns without output are closed up, not left blank. With grid columns 1 to 3 and
        // column 2 switched off, the map becomes 1, 0, 2 and m_q ends at 2. A grid column number
        // therefore has to go through m_outCol before it is used in the book.
        for (int c = 1; c <= work.GetColCount(); ++c)
            if (work.GetColRecord(c, 0)->Output)
                m_outCol[size_t(c)] = ++m_q;
    }
    bool Write(const QString &sheetName, const TLsObj *header, const TDokoPrintSetup &setup)
    {
        m_progress.SetMin(0);
        m_progress.SetMax(m_work.GetRowCount() + m_foot.GetFixedRows());
        // With no column to write there is no sheet at all, and this counts as success, not as an
        // abort.
        if (m_q == 0)
            return true;
        TTextSheetSetup s = SheetSetup(setup);
        s.Palette = setup.Palette;
        for (int c = 1; c <= m_work.GetColCount(); ++c)
            if (m_outCol[size_t(c)] > 0)
                s.Widths.push_back(double(m_work.GetColRecord(c, 0)->Size));
        s.PrintArea = XlsColumnLetters(1) + u':' + XlsColumnLetters(m_q);
        // The print rendering cuts what does not fit the paper: it takes the whole width at a
        // smaller scale. A spreadsheet prints the columns over as many pages as they need.
        double units = 0;
        for (double w : s.Widths)
            units += w;
        // Widths adding up to 250 give int(187 * 100 / 250) = 74 percent. The cast rounds down, so
        // the scaled page does not exceed the paper, except where the lower limit of 10 percent
        // takes over.
        if (m_print && units > kA3LandscapeUnits)
            s.Zoom = std::max(10, int(kA3LandscapeUnits * 100 / units));
        StartTextSheet(m_book, sheetName, header, s);
        if (!Title(setup))
            return false;
        for (int row = 1; row <= m_work.GetFixedRows(); ++row)
            if (!HeadRow(row))
                return false;
        // The body's range is taken from the running row, as the number of head rows depends on
        // the grid. With two head rows after the four title rows, the body starts at row 7. If the
        // grid has no data rows, m_lastBody stays at m_firstBody - 1, which FootFormula reads as
        // an empty body.
        m_firstBody = m_row + 1;
        for (int row = m_work.FirstDataRow(); row <= m_work.GetRowCount(); ++row)
            if (!BodyRow(row))
                return false;
        m_lastBody = m_row;
        for (int row = 1; row <= m_foot.GetRowCount(); ++row)
            if (!FootRow(row))
                return false;
        m_progress.SetPosition(m_progress.GetPosition() + 1);
        return true;
    }

private:
    int Code(const QVariant &v) const { return v.toInt(); }
    TXlsCellMethod *Range(int left, int top, int right, int bottom)
    {
        return SheetRange(m_book, left, top, right, bottom);
    }
    TXlsCellMethod *Row(int row) { return Range(1, row, m_q, row); }
    bool NextRow(double height) { return NextOutputRow(m_book, m_progress, m_row, height); }
    int HAlign(uint8_t code) const
    {
        switch (code) {
        case HaCenter:
            return Code(m_book.HAlignCenter());
        case HaRight:
            return Code(m_book.HAlignRight());
        case HaCenterAcross:
            return Code(m_book.HAlignCenterAcrossSelection());
        default:
            return Code(m_book.HAlignLeft());
        }
    }
    int Thin() const { return Code(m_book.LineThin()); }
    static QString Letters(int col, int row)
    {
        return XlsColumnLetters(col) + QString::number(row);
    }
    // The number format comes from the cell's own rounding settings. Because a spreadsheet book
    // may hold an unrounded formula result, this mask is what makes it appear with the digits of
    // the grid.
    QString Mask(const TCellObj &cell) const
    {
        return FormatRoundValue(RoundKindFromIndex(cell.MarumeKind), cell.MarumeDigits,
                                kFmtAlign | kFmtSheetMask, 0, QStringLiteral("#,##0"), 3);
    }
    void Number(int col, const QString &text)
    {
        // Grid texts carry digit grouping, so they are parsed back to a number and the cell stays
        // usable in formulas. What does not parse is written as the text it is.
        Extended x = 0;
        if (TryGroupedToFloat(text.trimmed(), x))
            SheetCell(m_book, col, m_row)->SetValue(QVariant(double(x)));
        else
            SetSheetText(m_book, col, m_row, text);
    }
    // A formula of the spreadsheet books; the print rendering shows the value.
    void Formula(int col, const QString &formula, const QString &value)
    {
        if (m_print || formula.isEmpty())
            Number(col, value);
        else
            SheetCell(m_book, col, m_row)->SetFormula(formula, value);
    }
    // The output columns of the merged area of (Col, Row) of Sheet, and its first grid column.
    std::tuple<int, int, int> AreaOf(TSheet &sheet, int col, int row) const
    {
        // Hidden columns are skipped inside the merged area: if it covers grid columns 4 to 6 and
        // column 4 has no output, the first output column is that of 5. The third value is still
        // grid column 4, where the area's own cell sits. First and last stay 0 when no column of
        // the area is written.
        TGridRect rect;
        sheet.GetMergeRect(col, row, rect);
        int first = 0, last = 0;
        for (int c = std::max(1, rect.Left); c <= std::min(rect.Right, m_work.GetColCount()); ++c)
            if (const int out = m_outCol[size_t(c)]; out > 0) {
                first = first ? first : out;
                last = out;
            }
        return {first, last, std::max(1, rect.Left)};
    }

    bool Title(const TDokoPrintSetup &setup)
    {
        // The block takes four rows whatever the setup shows: the title and three lines for the
        // name. Keeping the empty ones leaves the head and body at the same rows with or without a
        // name.
        if (!NextRow(48))
            return false;
        SetSheetText(m_book, 1, m_row, setup.Title);
        // The title stands in column 1 and is centred across the row without merging any cells.
        TXlsCellMethod *title = Row(m_row);
        title->SetHAlign(Code(m_book.HAlignCenterAcrossSelection()));
        title->SetFontSize(16);
        const QStringList lines =
            !setup.ShowKojiName || setup.KojiName.isEmpty()
                ? QStringList()
                : WrapTextLines(setup.KojiName, 30, 3, true, QStringLiteral("\n")).split(u'\n');
        const int first = m_row + 1;
        for (int i = 0; i < 3; ++i) {
            if (!NextRow(18))
                return false;
            if (i < lines.size())
                SetSheetText(m_book, 1, m_row,
                             (i == 0 ? setup.KojiCaption + QStringLiteral("：")
                                     : QStringLiteral("　　　　")) +
                                 lines[i]);
        }
        // This has to come before the right-hand captions, which share these rows and set their
        // own size of 8; done afterwards it would put them back to 9.
        Range(1, first, m_q, m_row)->SetFontSize(9);
        const auto right = [&](bool shown, int row, const QString &caption, const QString &text) {
            if (!shown)
                return;
            // The text is cut to 30 bytes and filled up with spaces to that length, so a text of
            // 12 gets 18 spaces. The two captions stand right-aligned under each other, and equal
            // lengths keep their beginnings in line.
            const QString cut = LeftBytesMB(text, 30);
            SetSheetText(m_book, m_q, row,
                         caption + QStringLiteral("：") + cut + Spaces(30 - LengthMB(cut)));
            TXlsCellMethod *cell = SheetCell(m_book, m_q, row);
            cell->SetVAlign(Code(m_book.VAlignTop()));
            cell->SetHAlign(Code(m_book.HAlignRight()));
            cell->SetFontSize(8);
        };
        right(setup.ShowJigo, first, QStringLiteral("事業区分"), setup.Jigo);
        right(setup.ShowKubn, first + 1, QStringLiteral("工事区分"), setup.Kubn);
        return true;
    }

    bool HeadRow(int gridRow)
    {
        if (!NextRow(24))
            return false;
        TXlsCellMethod *row = Row(m_row);
        row->SetFontSize(9);
        row->SetVAlign(Code(m_book.VAlignCenter()));
        // The outer frame is drawn here and the inner lines by AreaCell. The top line belongs to
        // the first head row alone, the left line to output column 1.
        if (gridRow == 1)
            row->SetBorderTop(Thin(), -1);
        SheetCell(m_book, 1, m_row)->SetBorderLeft(Thin(), -1);
        for (int c = 1; c <= m_work.GetColCount(); ++c)
            if (const int out = m_outCol[size_t(c)])
                AreaCell(m_work, c, gridRow, out, true);
        return true;
    }

    // A head or foot cell within its merged area.
    void AreaCell(TSheet &sheet, int c, int gridRow, int out, bool wrap)
    {
        const TCellObj *cell = sheet.GetCell(c, gridRow, 2);
        const auto [first, last, start] = AreaOf(sheet, c, gridRow);
        // The content goes into the area's first written column, so a merged text is still output
        // when the leading columns of its area are hidden. The other columns of the area stay
        // blank.
        if (out == first) {
            if (IsNumericType(cell->DataType)) {
                SheetCell(m_book, out, m_row)->SetNumberFormat(Mask(*cell));
                // A blank number is not written at all. The cell then counts as 0 in the balance
                // formula, while an empty-looking text there would make the addition fail in a
                // spreadsheet.
                if (const QString text = cell->DisplayText(0); !text.trimmed().isEmpty())
                    FootFormula(c, out, text);
            } else if (const QString text = cell->ValueText(0); !text.isEmpty()) {
                if (wrap)
                    SheetCell(m_book, out, m_row)->SetWrapText(true);
                SetSheetText(m_book, out, m_row, text);
            }
        }
        // Alignment and right border wait for the area's last written column, since the alignment
        // covers the whole range from first to last. Centre across is used just for areas with at
        // least two written columns; a single one keeps its own alignment.
        if (out == last) {
            // A head over several columns stands in their middle.
            const uint8_t own = sheet.GetCell(start, gridRow, 2)->HAlign;
            const uint8_t align = last > first && own == HaCenter ? HaCenterAcross : own;
            Range(first, m_row, last, m_row)->SetHAlign(HAlign(align));
            SheetCell(m_book, last, m_row)->SetBorderRight(Thin(), -1);
        }
        if (cell->Borders[bsBottom].Style != -1)
            SheetCell(m_book, out, m_row)->SetBorderBottom(Thin(), -1);
    }

    bool BodyRow(int gridRow)
    {
        if (!NextRow(24))
            return false;
        TXlsCellMethod *row = Row(m_row);
        row->SetFontSize(9);
        row->SetVAlign(Code(m_book.VAlignBottom()));
        row->SetBorderBottom(Thin(), -1);
        SheetCell(m_book, 1, m_row)->SetBorderLeft(Thin(), -1);
        const int n = int(m_model.Columns.size());
        // The loop runs over grid columns, as the meaning of a column follows from its grid
        // number: 10 to 9 + n are the n combination columns. With n = 3 these are columns 10, 11
        // and 12, and 13 is the remark column.
        for (int c = 1; c <= m_work.GetColCount(); ++c) {
            const int out = m_outCol[size_t(c)];
            if (!out)
                continue;
            const TCellObj *cell = m_work.GetCell(c, gridRow, 2);
            TXlsCellMethod *at = SheetCell(m_book, out, m_row);
            if (IsNumericType(cell->DataType)) {
                at->SetNumberFormat(Mask(*cell));
                const QString text = cell->DisplayText(0);
                if (!text.trimmed().isEmpty()) {
                    if (c >= 10 && c < 10 + n)
                        Formula(out, VolumeFormula(c), text);
                    else
                        Number(out, text);
                }
            } else {
                at->SetWrapText(true);
                SetSheetText(m_book, out, m_row, cell->ValueText(0));
            }
            at->SetHAlign(HAlign(cell->HAlign));
            at->SetBorderRight(Thin(), -1);
        }
        return true;
    }

    // The volume of a combination column from the row's quantity and rates; empty when one of
    // them is not in the book.
    QString VolumeFormula(int col) const
    {
        const int g = m_outCol[size_t(M::kColQuantity)], h = m_outCol[size_t(M::kColChangeRate)],
                  i = m_outCol[size_t(M::kColUseRate)];
        if (!g || !h || !i)
            return {};
        // The references name the current row, so the formula must be built after NextRow has
        // started the row it is meant for.
        const QString q = Letters(g, m_row), c = Letters(h, m_row), u = Letters(i, m_row);
        // Work class 9 is the unsuitable rest: the changed volume less its usable part, each
        // rounded to one decimal before subtracting. Quantity 100, change rate 1.2 and use rate
        // 0.9 give 120 - 108 = 12. For the other classes the same row gives 100 * 1.2 * 0.9 = 108,
        // with no rounding in the formula.
        if (m_model.Columns[size_t(col - 10)].Work == 9)
            return QStringLiteral("ROUND(%1*%2,1)-ROUND(%1*%2*%3,1)").arg(q, c, u);
        return QStringLiteral("%1*%2*%3").arg(q, c, u);
    }

    bool FootRow(int gridRow)
    {
        if (!NextRow(double(m_foot.GetRowRecord(gridRow, 0)->Size)))
            return false;
        TXlsCellMethod *row = Row(m_row);
        row->SetFontSize(9);
        row->SetVAlign(Code(m_book.VAlignBottom()));
        if (gridRow == 1)
            row->SetBorderTop(Thin(), -1);
        SheetCell(m_book, 1, m_row)->SetBorderLeft(Thin(), -1);
        for (int c = 1; c <= m_work.GetColCount(); ++c)
            if (const int out = m_outCol[size_t(c)]) {
                // The foot's merged areas are handled like those of the head, but without
                // wrapping. The right border is then added from the foot cell itself, so that
                // lines inside an area are kept too.
                AreaCell(m_foot, c, gridRow, out, false);
                const TCellObj *cell = m_foot.GetCell(c, gridRow, 2);
                if (cell->Borders[bsRight].Style != -1)
                    SheetCell(m_book, out, m_row)->SetBorderRight(Thin(), -1);
            }
        return true;
    }

    // A number of the foot: the sum of its column over the body, or in the remark column the
    // soil class's balance.
    void FootFormula(int col, int out, const QString &value)
    {
        const int n = int(m_model.Columns.size());
        // An empty formula makes Formula fall back to the value, so the paths below need not
        // handle that case themselves.
        QString formula;
        if (col == m_model.RemarkColumn()) {
            for (int i = 0; i < n; ++i) {
                const TDokoColumn &c = m_model.Columns[size_t(i)];
                // Excavated and unsuitable soil (1, 2, 9) adds to the balance and backfill (5)
                // reduces it. Fill (3, 4, 6) reduces it just with procurement class 1; with
                // another class it leaves the balance unchanged. The same signs have to hold for
                // the value the model supplies, or printed and spreadsheet totals would differ.
                const bool plus = c.Work == 1 || c.Work == 2 || c.Work == 9;
                const bool minus = c.Work == 5 || ((c.Work == 3 || c.Work == 4 || c.Work == 6) &&
                                                   c.Procurement == 1);
                if (!plus && !minus)
                    continue;
                const int term = m_outCol[size_t(10 + i)];
                if (!term) {
                    // A term that is not in the book: the balance goes in as its value.
                    formula.clear();
                    break;
                }
                // A minus is written even for the first term, a plus only between terms. Columns J
                // (work 1) and K (work 5) in row 20 give "J20-K20"; with the classes swapped the
                // result is "-J20+K20". The terms are the sums in this same foot row, not body
                // cells.
                if (minus)
                    formula += u'-';
                else if (!formula.isEmpty())
                    formula += u'+';
                formula += Letters(term, m_row);
            }
        } else if (col >= 10 && col < 10 + n && m_lastBody >= m_firstBody) {
            // The range is the whole body, without a condition on the soil class. For columns J
            // and body rows 7 to 30 the formula is SUM(J7:J30).
            const QString letters = XlsColumnLetters(out);
            formula =
                QStringLiteral("SUM(%1%2:%1%3)").arg(letters).arg(m_firstBody).arg(m_lastBody);
        }
        Formula(out, formula, value);
    }

    TXlsBook &m_book;
    const TDokoModel &m_model;
    TSheet &m_work;
    TSheet &m_foot;
    IXlsProgress &m_progress;
    const bool m_print;
    std::vector<int> m_outCol; // by grid column: the output column, 0 when not written
    int m_q = 0;
    int m_row = 0;
    int m_firstBody = 0, m_lastBody = 0;
};

// The column groups of form 2 by work class (掘削 and 床堀 share one).
class TDokoColNo
{
public:
    // Class 2 is stored and looked up as 1, so both must pass through here; a lookup with the bare
    // code 2 would find no group.
    static int Folded(int work) { return work == 2 ? 1 : work; }
    void AddWorkClass(int work)
    {
        work = Folded(work);
        // Inserting at the lower bound keeps the list sorted and free of duplicates, so Count is
        // the number of distinct groups however often a class is added.
        const auto at = std::lower_bound(m_works.begin(), m_works.end(), work);
        if (at == m_works.end() || *at != work)
            m_works.insert(at, work);
    }
    // The groups left to right: 掘削／床掘, 路体盛土, 路床盛土, 盛土, 埋戻し, 不良土, the totals.
    void AssignColumns()
    {
        static const std::map<int, int> ranks = {{1, 0}, {3, 1}, {4, 2}, {6, 3}, {5, 4}, {9, 5}};
        const auto rank = [](int w) {
            const auto it = ranks.find(w);
            return it == ranks.end() ? 6 : it->second;
        };
        // A class without a rank gets 6 and lands on the right; this is how class 0, the totals,
        // comes last. The code itself decides between equal ranks.
        std::vector<int> order = m_works;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return std::pair(rank(a), a) < std::pair(rank(b), b);
        });
        m_columns.clear();
        // A group is three columns wide: text, volume and a gap. Classes 0, 1, 5 and 9 are ordered
        // 1, 5, 9, 0 and start at columns 2, 5, 8 and 11. Column 1 stays free as a left edge.
        for (size_t i = 0; i < order.size(); ++i)
            m_columns[order[i]] = 3 * int(i) + 2;
    }
    int ColumnOf(int work) const
    {
        // This finds nothing until AssignColumns has run, and a class added after that is missing
        // until it runs again.
        const auto it = m_columns.find(Folded(work));
        return it == m_columns.end() ? -1 : it->second;
    }
    int Count() const { return int(m_works.size()); }
    const std::map<int, int> &Columns() const { return m_columns; }

private:
    std::vector<int> m_works; // sorted
    std::map<int, int> m_columns;
};

QString GroupHeading(int work)
{
    switch (work) {
    case 1:
        return QStringLiteral("掘削／床掘");
    case 3:
        return QStringLiteral("路体盛土");
    case 4:
        return QStringLiteral("路床盛土");
    case 5:
        return QStringLiteral("埋戻し");
    case 6:
        return QStringLiteral("盛土");
    case 9:
        return QStringLiteral("不良土");
    default:
        return QStringLiteral("残土処理");
    }
}

const TModObj *AncestorAt(const TModObj &entry, int level)
{
    // The search starts at the parent, so an entry is not found as its own ancestor even when it
    // has the level asked for.
    for (const TModObj *p = entry.Parent; p; p = p->Parent)
        if (p->Level == level)
            return p;
    return nullptr;
}

QString Named(const TModObj *entry)
{
    if (!entry)
        return {};
    return entry->Kika.trimmed().isEmpty() ? entry->Name : entry->Name + u'(' + entry->Kika + u')';
}

class TForm2
{
public:
    TForm2(TXlsBook &book, const TDokoModel &model, IXlsProgress &progress)
        : m_book(book)
        , m_model(model)
        , m_progress(progress)
    {
    }
    bool Write(const QString &sheetName, const TLsObj *header, const TDokoPrintSetup &setup)
    {
        // Collect must come first: the width q, the progress range and the columns all depend on
        // the groups and rows it finds. With four groups q is 3 * 4 + 1 = 13, the gap column of
        // the last group. The 6 added to the maximum covers four title rows, the heading and the
        // closing step.
        Collect();
        const int p = 2, q = 3 * m_groups.Count() + 1;
        m_progress.SetMin(0);
        m_progress.SetMax(int(m_rows.size()) + 6);
        TTextSheetSetup s = SheetSetup(setup);
        StartTextSheet(m_book, sheetName, header, s);
        m_fmt = FormatRoundMask(1, kFmtAlign | kFmtSheetMask, QStringLiteral("#,##0"), 3);
        if (!NextRow(48))
            return false;
        SetSheetText(m_book, 1, m_row, setup.Title);
        SheetRange(m_book, 1, m_row, q, m_row)
            ->SetHAlign(m_book.HAlignCenterAcrossSelection().toInt());
        SheetRange(m_book, 1, m_row, q, m_row)->SetFontSize(16);
        for (int i = 0; i < 3; ++i)
            if (!NextRow(18))
                return false;
        if (setup.ShowKojiName && !setup.KojiName.isEmpty()) {
            const QStringList lines =
                WrapTextLines(setup.KojiName, 30, 3, true, QStringLiteral("\n")).split(u'\n');
            // The three rows are already started, so m_row - 2 is the first of them: rows 2, 3 and
            // 4 when m_row is 4.
            for (int i = 0; i < std::min<int>(3, int(lines.size())); ++i)
                SetSheetText(m_book, p, m_row - 2 + i,
                             (i == 0 ? setup.KojiCaption + QStringLiteral("：")
                                     : QStringLiteral("　　　　")) +
                                 lines[i]);
        }
        SheetRange(m_book, 1, m_row - 2, q, m_row)->SetFontSize(9);
        if (!Heading(p, q))
            return false;
        for (const TModObj *e : m_rows)
            if (!Entry(*e))
                return false;
        // A subtotal is written when the next run begins, so the last run is still open after the
        // loop and needs closing here.
        if (m_open && !Subtotal())
            return false;
        m_progress.SetPosition(m_progress.GetPosition() + 1);
        return true;
    }

private:
    struct TRun
    {
        int Col = -1, Procurement = 0, Soil = 0, Work = 0;
        // Work is left out on purpose of the comparison: classes 1 and 2 share a column and so
        // belong to one run. It is carried along for the subtotal's label, where it holds the
        // class of the run's first entry.
        bool operator==(const TRun &o) const
        {
            return Col == o.Col && Procurement == o.Procurement && Soil == o.Soil;
        }
    };
    static QString SortKey(const TModObj &e)
    {
        const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        // Soil comes first, then the orders of levels 0 to 3, and procurement before the level 4
        // item. The codes are padded to two digits because the key is compared as text, where "10"
        // would otherwise sort before "9".
        return two(e.DoshituKbn) + e.Key[0] + e.Key[1] + e.Key[2] + e.Key[3] + two(e.CyotatuKbn) +
               e.Key[4] + e.Key[5] + e.Key[6];
    }
    void Collect()
    {
        static const QString last = QStringLiteral("ZZZZZZZZ");
        for (const auto &e : m_model.Entries) {
            if (!e->Used || !e->HasVolumes())
                continue;
            // The list is filled by appending, so Collect may run once per object. These pointers
            // go into the model, which must not change its entries while the sheet is written.
            m_rows.push_back(e.get());
            m_groups.AddWorkClass(e->SagyoKbn);
            if (e->WasteQty.isEmpty())
                continue;
            // One entry can give two rows: its usable volume and, as a copy under class 9, its
            // unsuitable rest. The copy keeps the parent pointer, so its name is still built from
            // the same tree items, and its last key puts it behind rows that agree in the keys
            // before.
            auto waste = std::make_unique<TModObj>(*e);
            waste->SagyoKbn = 9;
            waste->UseQty = e->WasteQty;
            waste->Key[6] = last;
            m_groups.AddWorkClass(9);
            m_temporary.push_back(std::move(waste));
        }
        for (int j = 1; j <= int(m_model.Soils.size()); ++j) {
            auto total = std::make_unique<TModObj>();
            total->Level = -1;
            total->SagyoKbn = 0;
            total->DoshituKbn = m_model.Soils[j - 1].toInt();
            total->CyotatuKbn = 0;
            total->UseQty = m_model.Balance(j);
            // With all keys at the end value, the total follows the other rows of its soil class,
            // while the soil code at the front of the sort key keeps it ahead of the next class.
            total->Key.fill(last);
            m_temporary.push_back(std::move(total));
        }
        // The rows hold bare pointers while m_temporary owns the objects. Through the unique_ptr
        // their addresses stay the same when that vector grows, and it has to live as long as
        // m_rows is used.
        for (const auto &t : m_temporary)
            m_rows.push_back(t.get());
        std::stable_sort(m_rows.begin(), m_rows.end(), [](const TModObj *a, const TModObj *b) {
            return SortKey(*a) < SortKey(*b);
        });
        // The totals group is added even when there is no soil class, so there is at least one
        // group. Columns can be assigned only now, when all classes are known.
        m_groups.AddWorkClass(0);
        m_groups.AssignColumns();
    }
    bool NextRow(double height) { return NextOutputRow(m_book, m_progress, m_row, height); }
    int Thin() const { return m_book.LineThin().toInt(); }
    bool Heading(int p, int q)
    {
        if (!NextRow(24))
            return false;
        TXlsSheetMethod *sheet = m_book.GetSheets()->Method();
        TXlsCellMethod *all = SheetRange(m_book, p, m_row, q, m_row);
        all->SetFontSize(9);
        all->SetVAlign(m_book.VAlignBottom().toInt());
        all->SetHAlign(m_book.HAlignLeft().toInt());
        all->SetWrapText(true);
        all->SetBorderTop(Thin(), -1);
        all->SetBorderBottom(Thin(), -1);
        SheetCell(m_book, p, m_row)->SetBorderLeft(Thin(), -1);
        for (const auto &[work, c] : m_groups.Columns()) {
            sheet->SetColumnWidth(c, 30);
            sheet->SetColumnWidth(c + 1, 12);
            sheet->SetColumnWidth(c + 2, 6);
            SetSheetText(m_book, c, m_row, GroupHeading(work));
            SheetCell(m_book, c + 2, m_row)->SetBorderRight(Thin(), -1);
        }
        return true;
    }
    TRun RunOf(const TModObj &e) const
    {
        if (e.Level < 0)
            return {m_groups.ColumnOf(0), -1, e.DoshituKbn, 0};
        return {m_groups.ColumnOf(e.SagyoKbn), e.CyotatuKbn, e.DoshituKbn, e.SagyoKbn};
    }
    void Pair(int c)
    {
        TXlsCellMethod *pair = SheetRange(m_book, c, m_row, c + 1, m_row);
        pair->SetFontSize(9);
        pair->SetVAlign(m_book.VAlignBottom().toInt());
        SheetCell(m_book, c, m_row)->SetHAlign(m_book.HAlignLeft().toInt());
        SheetCell(m_book, c, m_row)->SetWrapText(true);
        SheetCell(m_book, c + 1, m_row)->SetHAlign(m_book.HAlignRight().toInt());
    }
    bool Entry(const TModObj &e)
    {
        const TRun run = RunOf(e);
        // A run is an unbroken stretch of rows, not a whole class. The same class may come back
        // after other rows, for example class 1, then 9, then 1 again, and then gets a subtotal
        // for each stretch.
        if (m_open && !(run == m_run) && !Subtotal())
            return false;
        if (!m_open) {
            m_run = run;
            m_open = true;
            m_sum = 0;
        }
        m_sum += NumberTextValue(e.UseQty);
        // The heights follow the lines of NameText at 13.5 each: 54 for the four lines of a soil
        // row, 40.5 for the three lines of an item or a total.
        if (!NextRow(e.Level == 5 ? 54 : 40.5))
            return false;
        const int c = run.Col;
        Pair(c);
        TXlsCellMethod *pair = SheetRange(m_book, c, m_row, c + 1, m_row);
        pair->SetBorderTop(Thin(), -1);
        pair->SetBorderBottom(Thin(), -1);
        SheetCell(m_book, c, m_row)->SetBorderLeft(Thin(), -1);
        SheetCell(m_book, c + 1, m_row)->SetBorderRight(Thin(), -1);
        SetSheetText(m_book, c, m_row, NameText(e));
        TXlsCellMethod *value = SheetCell(m_book, c + 1, m_row);
        value->SetNumberFormat(m_fmt);
        value->SetValue(QVariant(double(NumberTextValue(e.UseQty))));
        return true;
    }
    QString NameText(const TModObj &e) const
    {
        // The two line breaks bring the total to three lines, like an item's text, so it fits the
        // same row height.
        if (e.Level < 0)
            return QStringLiteral("残土合計\n\n");
        // A soil row is named under its item, which is its parent; for other rows the entry is the
        // item itself. Missing ancestors leave their line empty, so the number of lines does not
        // change.
        const TModObj *item = e.Level == 5 ? e.Parent : &e;
        const TModObj *kosyu = item ? AncestorAt(*item, 2) : nullptr;
        const TModObj *syubetu = item ? AncestorAt(*item, 3) : nullptr;
        QString text = (kosyu ? kosyu->Name : QString()) + QStringLiteral("\n ") +
                       (syubetu ? syubetu->Name : QString()) + QStringLiteral("\n  ") + Named(item);
        if (e.Level == 5)
            text += QStringLiteral("\n   ") + Named(&e);
        return text;
    }
    bool Subtotal()
    {
        // Closing the run first lets Entry open a new one with a fresh sum right after this
        // returns.
        m_open = false;
        if (!NextRow(13.5))
            return false;
        const int c = m_run.Col;
        Pair(c);
        QString text = DokoSoilClassName(m_run.Soil) + u' ';
        const int w = m_run.Work;
        if (w == 1 || w == 2)
            text += QStringLiteral("掘削／床堀 ");
        else if (w == 3 || w == 4 || w == 6)
            text += DokoProcurementName(m_run.Procurement) + u' ' + DokoWorkClassName(w) + u' ';
        else
            text += DokoWorkClassName(w) + u' ';
        SetSheetText(m_book, c, m_row, text + QStringLiteral("小 計"));
        TXlsCellMethod *value = SheetCell(m_book, c + 1, m_row);
        value->SetNumberFormat(m_fmt);
        // The sum is rounded by formatting it and reading the text back, so the cell holds the
        // rounded number and not a longer one hidden by the format.
        value->SetValue(QVariant(
            double(StrToFloatSafe(FormatRoundValue(1, 1, 0, m_sum, QStringLiteral("#0"), 0)))));
        // The row after a subtotal stays empty.
        return NextRow(13.5);
    }

    TXlsBook &m_book;
    const TDokoModel &m_model;
    IXlsProgress &m_progress;
    TDokoColNo m_groups;
    std::vector<const TModObj *> m_rows;
    std::vector<std::unique_ptr<TModObj>> m_temporary;
    QString m_fmt;
    int m_row = 0;
    bool m_open = false;
    TRun m_run;
    Extended m_sum = 0;
};

} // namespace

TDokoPrintSetup DokoPrintSetup(bool print, int revision, bool baseName, const QString &kojiName,
                               const QString &jigo, const QString &kubn)
{
    const TZQRegistry &o = GlobalSettings;
    TDokoPrintSetup s;
    s.Font = print ? o.PrintDefaultFont : o.ExcelDefaultFont;
    // Left and top come from the print or the Excel settings, according to the target, followed by
    // the header and footer positions; the second and fourth values are fixed at 0.
    s.Margins = {
        print ? o.PrintMarginLeft : o.ExcelMarginLeft, 0,
        print ? o.PrintMarginTop : o.ExcelMarginTop,   0,
        print ? o.PrintHeaderPos : o.ExcelHeaderPos,   print ? o.PrintFooterPos : o.ExcelFooterPos};
    s.Title = o.DOKOCalcName ? o.DOKOCalcNameBuf : QStringLiteral("残土集計表");
    // The revision goes before whichever title was chosen above, with its digits in full width:
    // revision 2 gives "第２回 残土集計表".
    if (o.DOKONKaiTitle)
        s.Title = LCMapStr(QStringLiteral("第%1回").arg(revision), kMapFullWidth) + u' ' + s.Title;
    // The base name takes precedence, and the default name is used only without it; with neither,
    // the left footer stays empty. The leading &11 and &6 are footer codes for the font size.
    if (baseName)
        s.LeftFooter = QStringLiteral("&11") + GetChikuBase();
    else if (o.PrintDefaultName)
        s.LeftFooter = QStringLiteral("&6") + EscapeHeaderText(QStringLiteral("残土集計表"));
    if (o.PrintCompanyName)
        s.RightFooter = QStringLiteral("&11") + EscapeHeaderText(o.PrintCompanyNameBuf);
    s.KojiCaption = QStringLiteral("設計書名");
    s.KojiName = kojiName;
    s.Jigo = jigo;
    s.Kubn = kubn;
    s.ShowKojiName = o.DOKOKojiName;
    s.ShowJigo = o.DOKOJigoKbn;
    s.ShowKubn = o.DOKOKojiKbn;
    return s;
}

bool WriteDokoForm2(TXlsBook &book, const QString &sheetName, const TLsObj *header,
                    const TDokoModel &model, const TDokoPrintSetup &setup, IXlsProgress &progress)
{
    // The writer is a temporary that lives until Write returns, which covers the use of the copies
    // it owns. False means the user aborted, and the rows written so far remain in the book.
    return TForm2(book, model, progress).Write(sheetName, header, setup);
}

bool WriteDokoForm1(TXlsBook &book, const QString &sheetName, const TLsObj *header,
                    const TDokoModel &model, TSheet &work, TSheet &foot,
                    const TDokoPrintSetup &setup, IXlsProgress &progress)
{
    return TForm1(book, model, work, foot, progress).Write(sheetName, header, setup);
}

} // namespace zq
