/*
 * Checks that TDesignIO turns a sheet and its optional foot sheet into tag text and back without
 * loss, and copes with partial, oversized and malformed text. The main path fills a sheet, writes
 * it, reads the text into a sheet of another book, and compares a second write and a plain
 * description of both sheets. Seeded random content drives that path, while the narrower tests
 * compare exact records or feed hand-written text. The last tests take the difference of two
 * layout texts, apply it over its base, and strip the layout blocks from a tag tree.
 */
#include "ZqTest.h"

#include "BookFixture.h"
#include "sheetgrid/DesignIO.h"

#include <QRandomGenerator>

using namespace zq;

namespace {

// Splits on CR LF, the line end of the tag text. Text that ends with a line end gives a last empty
// string, which is why some expected lists close with "".
QStringList Lines(const QString &text)
{
    return text.split(QStringLiteral("\r\n"));
}

// Searches the whole text in order, across blocks. A prefix such as "%cell[1," therefore finds
// attribute records and data records alike, and the bracket in "%cols[" keeps the block name
// "%colsattr" out.
QStringList LinesStartingWith(const QString &text, const QString &prefix)
{
    QStringList found;
    for (const QString &line : Lines(text))
        if (line.startsWith(prefix))
            found << line;
    return found;
}

// The text of one block, without its opener and closer.
QStringList BlockLines(const QString &text, const QString &block)
{
    // The opener and closer are matched as whole lines. With the opener at index 3 and the closer
    // at 5, the result is the single line at index 4.
    const QStringList lines = Lines(text);
    const qsizetype open = lines.indexOf(block);
    const qsizetype close = lines.indexOf(QLatin1Char('/') + block);
    // A block that is absent or lacks its closer gives a marker line, so it cannot pass for a
    // block that is present but empty. A missing closer has index -1, which the second test
    // catches because it is below open.
    if (open < 0 || close < open)
        return {QStringLiteral("<missing>")};
    return lines.mid(open + 1, close - open - 1);
}

// Parses the text into a tag tree and reads it over whatever the sheet already holds. Fields
// absent from the text keep their value, so a test can apply one text on top of another. The foot
// may be null.
void ReadText(TSheet *sheet, TSheet *foot, const QString &text, bool skipCellAttributes = false)
{
    TXMLTag tree;
    tree.SetTagText(text);
    TDesignIO().ReadSheet(sheet, foot, skipCellAttributes, tree);
}

// Without withData the cell entries are left out and the layout remains, which is what the tests
// of attribute records compare.
QString Write(TSheet *sheet, TSheet *foot = nullptr, bool withData = true)
{
    QString text;
    TDesignIO().WriteSheet(sheet, foot, text, withData);
    return text;
}

// Everything the tag text keeps of a sheet, one line per item, for comparing two sheets.
QString Describe(TSheet *s, int rows)
{
    // The rows argument limits the description to the rows the text can hold. For the table form
    // these are fewer than the sheet's row count, and the rest would differ after a read.
    QStringList out;
    out << QStringLiteral("sheet %1 %2x%3 fixed %4,%5 cur %6 paper %7,%8 zoom %9")
               .arg(s->ReportForm)
               .arg(s->GetColCount())
               .arg(s->GetRowCount())
               .arg(s->GetFixedCols())
               .arg(s->GetFixedRows())
               .arg(s->CursorDir)
               .arg(s->PaperOrient)
               .arg(s->PaperSize)
               .arg(s->Zoom);
    out << QStringLiteral("page %1 repeat %2,%3,%4 order %5 area %6,%7,%8,%9")
               .arg(s->RowsPerPage)
               .arg(s->RepeatStart)
               .arg(s->RepeatEnd)
               .arg(s->RepeatCount)
               .arg(s->PageOrder)
               .arg(s->PrintArea.Left)
               .arg(s->PrintArea.Top)
               .arg(s->PrintArea.Right)
               .arg(s->PrintArea.Bottom);
    if (s->HeadRecord) {
        QStringList items;
        for (uint8_t b : s->HeadRecord->Items)
            items << QString::number(b);
        out << QStringLiteral("head ") + items.join(QLatin1Char(' '));
    }
    // List attributes are numbered in pairs, the even number for columns and the odd one for rows.
    // With odd = 1 the flags read are 3, 5, 7, 9 and 11, with odd = 0 they are 2, 4, 6, 8 and 10.
    auto list = [&out](TSelectionMethod *m, const QString &what, int odd) {
        out << QStringLiteral("%1 '%2' %3 %4%5%6%7%8")
                   .arg(what, m->GetListStr(odd))
                   .arg(double(m->GetListSize(odd)))
                   .arg(m->GetListBool(2 + odd))
                   .arg(m->GetListBool(4 + odd))
                   .arg(m->GetListBool(6 + odd))
                   .arg(m->GetListBool(8 + odd))
                   .arg(m->GetListBool(10 + odd));
    };
    // Used for column defaults and single cells, so both are compared field by field. The
    // protection is masked to its low three bits; a difference in higher bits is not reported.
    auto cell = [&out](const TCellObj *c, const QString &what) {
        QStringList f;
        f << QString::number(c->Protect & 7) << QString::number(c->BackColor)
          << QString::number(c->VAlign) << QString::number(c->HAlign) << c->NumberFormat
          << QString::number(c->DecimalAlign) << QString::number(c->DataType)
          << QString::number(c->InputLength) << QString::number(c->WrapWidth)
          << QString::number(c->MemoInput) << QString::number(c->MarumeDef)
          << QString::number(c->MarumeKind) << QString::number(c->MarumeDigits)
          << QString::number(c->InputType) << c->FontName << QString::number(c->FontStyle)
          << QString::number(c->FontColor) << QString::number(c->FontSize)
          << QString::number(c->FirstRowMode) << QString::number(c->LastRowMode)
          << QString::number(c->ValueKind);
        out << what + f.join(QLatin1Char('|'));
    };
    for (int c = 1; c <= s->GetColCount(); ++c) {
        list(s->GetColMethod(c), QStringLiteral("col %1").arg(c), 0);
        cell(s->GetColRecord(c, 0)->DefCell.get(), QStringLiteral("coldef %1: ").arg(c));
    }
    for (int r = 1; r <= rows; ++r)
        list(s->GetRowMethod(r), QStringLiteral("row %1").arg(r), 1);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= s->GetColCount(); ++c) {
            TGridRect area;
            s->GetMergeRect(c, r, area);
            // Mode 2 also answers for a cell that was never written, using the column's default.
            // Inherited attributes are thus compared too, not just the ones stored in the cell.
            const TCellObj *x = s->GetCell(c, r, 2);
            if (x->Modified && x->MergeStart)
                continue; // covered by its area's top-left cell
            const QString at = QStringLiteral("cell %1,%2 area %3,%4,%5,%6: ")
                                   .arg(c)
                                   .arg(r)
                                   .arg(area.Left)
                                   .arg(area.Top)
                                   .arg(area.Right)
                                   .arg(area.Bottom);
            cell(x, at);
            QString borders;
            for (const TBorderRec &b : x->Borders)
                borders += QStringLiteral("%1~%2 ").arg(b.Style).arg(b.Color);
            QString text;
            s->GetEditText(c, r, text, false);
            out << at + borders + QStringLiteral("text '%1'").arg(text);
        }
    return out.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- random sheets

class RandomSheet
{
public:
    // The seed fixes the whole sequence of draws, so a failing seed reported by the test can be
    // run again alone. Adding, removing or reordering a draw changes everything generated after
    // it.
    explicit RandomSheet(quint32 seed)
        : m_rand(seed)
    {
    }

    // Both ends are included: bounded(n) gives 0 to n - 1, so Pick(3, 8) draws 0 to 5 and returns
    // 3 to 8. The high end must not be below the low one.
    int Pick(int low, int high) { return low + int(m_rand.bounded(high - low + 1)); }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }
    // Taking the array by reference lets the compiler deduce its length, so entries can be added
    // to a list without adjusting a count.
    template <typename T, size_t N> T From(const T (&items)[N])
    {
        return items[Pick(0, int(N) - 1)];
    }

    // Fills Sheet (and Foot) with layout and data of every kind the tag text keeps.
    void Fill(TSheet *s, TSheet *foot, int reportForm)
    {
        s->ReportForm = uint8_t(reportForm);
        s->SetColCount(Pick(3, 8));
        s->SetRowCount(Pick(4, 10));
        s->SetFixedCols(Pick(0, 1));
        s->SetFixedRows(Pick(0, 2));
        s->CursorDir = uint8_t(Pick(0, 3));
        s->PaperOrient = Chance(50) ? 0 : 2;
        s->PaperSize = Chance(50) ? 8 : 9;
        s->Zoom = int16_t(Pick(50, 150));
        s->RowsPerPage = uint8_t(Pick(10, 40));
        s->RepeatStart = Chance(50) ? Pick(1, 3) : 0;
        s->RepeatEnd = Chance(50) ? Pick(1, 5) : 0;
        s->RepeatCount = uint8_t(Chance(50) ? Pick(1, 4) : 0);
        s->PageOrder = uint8_t(Pick(0, 1));
        // The four samples give no area, a full block, columns alone and rows alone, with -1 for a
        // side that is not given.
        const TGridRect areas[] = {{-1, -1, -1, -1}, {2, 1, 3, 4}, {1, -1, 2, -1}, {-1, 2, -1, 3}};
        s->PrintArea = From(areas);
        if (s->HeadRecord) {
            // Items 4 to 12 hold two separate bits, hence 0 to 3. Item 13 is a single choice from
            // 0 to 5 and is drawn apart from them.
            for (int i = 4; i <= 12; ++i)
                s->HeadRecord->Items[i] = uint8_t(Pick(0, 3));
            s->HeadRecord->Items[13] = uint8_t(Pick(0, 5));
        }
        if (foot) {
            foot->SetColCount(s->GetColCount());
            foot->SetRowCount(Pick(1, 3));
        }
        // The table form keeps its header rows and one template row, so with two fixed rows just
        // rows 1 to 3 are filled. Content further down would be missing after the read and look
        // like a loss.
        const int rows = reportForm == 0 ? s->GetFixedRows() + 1 : s->GetRowCount();
        FillLists(s, rows, foot);
        FillColumnDefaults(s);
        // Merging has to come before cells and texts, because both of those steps ask Covered
        // which cells to leave alone.
        FillMerges(s, rows);
        FillCells(s, rows);
        FillTexts(s, rows);
        if (foot) {
            FillColumnDefaults(foot);
            FillMerges(foot, foot->GetRowCount());
            FillCells(foot, foot->GetRowCount());
            for (int r = 1; r <= foot->GetRowCount(); ++r)
                for (int c = 1; c <= foot->GetColCount(); ++c)
                    if (Chance(40) && !Covered(foot, c, r))
                        foot->GetCellMethod(c, r)->SetCellStr(2,
                                                              QString::number(Pick(-500, 90000)));
        }
    }

private:
    // True for a cell inside a merged area other than its top-left one, which carries MergeEnd
    // instead. Writing to a covered cell would create content that the text has no record for,
    // since an area is written once, through its first cell.
    static bool Covered(TSheet *s, int c, int r)
    {
        const TCellObj *x = s->GetCell(c, r, 2);
        return x->Modified && x->MergeStart;
    }

    void FillLists(TSheet *s, int rows, TSheet *foot)
    {
        const Extended widths[] = {8.38L, 2.5L, 10.25L, 0.77L, 15.0L};
        const Extended heights[] = {13.5L, 18.75L, 9.0L, 27.0L};
        // Serves columns with odd = 0 and rows with odd = 1. The name contains a comma and
        // quotation marks, so it must be quoted in the comma-separated record to read back whole.
        // Flags 2, 4, 6 and 10 are varied by switching them off, flag 8 by switching it on.
        auto one = [this](TSelectionMethod *m, int odd, Extended size) {
            if (Chance(30))
                m->SetListStr(odd, QStringLiteral("名前%1, \"x\"").arg(Pick(1, 99)));
            m->SetListSize(odd, size);
            for (int flag : {2, 4, 6, 10})
                if (Chance(15))
                    m->SetListBool(flag + odd, false);
            if (Chance(15))
                m->SetListBool(8 + odd, true);
        };
        for (int c = 1; c <= s->GetColCount(); ++c)
            if (Chance(60))
                one(s->GetColMethod(c), 0, From(widths));
        for (int r = 1; r <= rows; ++r)
            if (Chance(60))
                one(s->GetRowMethod(r), 1, From(heights));
        if (foot)
            for (int r = 1; r <= foot->GetRowCount(); ++r)
                if (Chance(50))
                    one(foot->GetRowMethod(r), 1, From(heights));
    }

    void FillColumnDefaults(TSheet *s)
    {
        const char *formats[] = {"#,##0.00", "0.0", "yyyy/mm/dd"};
        for (int c = 1; c <= s->GetColCount(); ++c) {
            if (!Chance(50))
                continue;
            TSelectionMethod *m = s->GetColMethod(c);
            // Selector 0 among the integers is the background colour, and selector 1 among the
            // bytes is the horizontal alignment. The alignment stops at 2 because 3 means centring
            // across a range, which FillMerges uses to form areas.
            m->SetCellInt(0, Pick(0, 55));
            m->SetCellByte(1, uint8_t(Pick(0, 2)));
            m->SetCellByte(4, uint8_t(Pick(0, 8)));
            if (Chance(50))
                m->SetCellStr(0, QString::fromUtf8(From(formats)));
            if (Chance(50))
                m->SetCellBool(0, true);
            if (Chance(50))
                m->SetCellBool(5, true);
            m->SetCellInt(5, Pick(-3, 3));
            m->SetCellByte(5, uint8_t(Pick(0, 3)));
            if (Chance(50))
                m->SetCellStr(1, QStringLiteral("ＭＳ ゴシック"));
        }
    }

    void FillMerges(TSheet *s, int rows)
    {
        for (int r = 1; r <= rows; ++r) {
            // An area needs two columns: with a single one, left would be drawn from the empty
            // range 1 to 0. At most one area is made per row, so areas cannot overlap.
            if (!Chance(30) || s->GetColCount() < 2)
                continue;
            const int left = Pick(1, s->GetColCount() - 1);
            const int right = Pick(left + 1, s->GetColCount());
            // The arguments run left, top, bottom, right, unlike TGridRect with its left, top,
            // right, bottom. Setting the alignment to centre across is what merges the range.
            s->GetRangeMethod(left, r, r, right)->SetCellByte(1, CellCode::HaCenterAcross);
        }
    }

    void FillCells(TSheet *s, int rows)
    {
        const char *fonts[] = {"ＭＳ 明朝", "IPAGothic", "ＭＳ Ｐゴシック"};
        const char *formats[] = {"#,##0", "0.000", "\"円\"#,##0"};
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= s->GetColCount(); ++c) {
                if (Covered(s, c, r) || !Chance(60))
                    continue;
                TSelectionMethod *m = s->GetCellMethod(c, r);
                TCellObj *x = m->GetCellObj();
                // The first cell of an area is not covered, so it does get attributes here. Its
                // alignment is spared below, because that value is what holds the area together.
                const bool merged = x->MergeEnd != nullptr;
                if (Chance(30))
                    m->SetCellInt(0, Pick(0, 55));
                if (Chance(30))
                    m->SetCellInt(1, Pick(0, 55));
                if (Chance(30))
                    m->SetCellInt(2, Pick(6, 20));
                if (Chance(30))
                    m->SetCellByte(0, uint8_t(Pick(0, 2)));
                if (Chance(30) && !merged)
                    m->SetCellByte(1, uint8_t(Pick(0, 2)));
                if (Chance(20))
                    m->SetCellStr(0, QString::fromUtf8(From(formats)));
                if (Chance(30))
                    m->SetCellByte(4, uint8_t(Pick(0, 8)));
                if (Chance(30))
                    m->SetCellByte(2, uint8_t(Pick(0, 4)));
                if (Chance(20))
                    m->SetCellInt(8, Pick(1, 20));
                if (Chance(20))
                    m->SetCellByte(3, uint8_t(Pick(1, 10)));
                if (Chance(20))
                    m->SetCellByte(6, uint8_t(Pick(0, 1)));
                if (Chance(20))
                    m->SetCellInt(3, Pick(0, 6));
                if (Chance(20))
                    m->SetCellInt(4, Pick(0, 5));
                if (Chance(20))
                    m->SetCellInt(5, Pick(-3, 3));
                if (Chance(20))
                    m->SetCellByte(5, uint8_t(Pick(0, 3)));
                if (Chance(20))
                    m->SetCellStr(1, QString::fromUtf8(From(fonts)));
                if (Chance(30)) {
                    // Each bit switches one style flag: 5 is binary 0101 and sets selectors 5 and
                    // 7. Starting at 1 makes sure at least one flag is set. These bits are local
                    // to the generator and are not the numbers in the saved record.
                    const int style = Pick(1, 15);
                    m->SetCellBool(5, style & 1);
                    m->SetCellBool(6, style & 2);
                    m->SetCellBool(7, style & 4);
                    m->SetCellBool(8, style & 8);
                }
                if (Chance(20)) {
                    const uint8_t protections[] = {0, 3, 4, 7};
                    const uint8_t p = From(protections);
                    // Flag 4 is cleared before the two parts are set separately. For 3 just flag 0
                    // goes on, for 4 just flag 3, and for 7 both.
                    m->SetCellBool(4, false);
                    m->SetCellBool(0, p & 3);
                    m->SetCellBool(3, p & 4);
                }
                // Covers all six line positions, the four sides and the two diagonals. GetBorder
                // returns a pointer into the cell, so the assignments below change the cell
                // directly.
                for (int side = 0; side < 6; ++side)
                    if (Chance(15)) {
                        TBorderRec *b = m->GetBorder(side);
                        b->Style = Pick(0, 8);
                        b->Color = Pick(-1, 55);
                    }
                if (Chance(10))
                    m->SetCellByte(7, uint8_t(Pick(0, 1)));
                if (Chance(10))
                    m->SetCellByte(8, uint8_t(Pick(0, 1)));
                const uint8_t kinds[] = {0, 3, 5, 8, 9};
                if (Chance(10))
                    m->SetCellByte(9, From(kinds));
            }
    }

    void FillTexts(TSheet *s, int rows)
    {
        // The samples target the text format itself: a comma, quotation marks, a leading blank, a
        // line break inside an entry, and a leading percent sign that must not be read as a tag.
        const char *texts[] = {"abc",    "日本語の文字", "a,b",  "say \"hi\"", " lead",
                               "１２３", "行1\r\n行2",   "12.5", "-3",         "%notatag"};
        const char *formulas[] = {"=A1+1", "=SUM(A1:B2)", "=$A$1*2", "=B$2-A3", "=(A1+B1)/2"};
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= s->GetColCount(); ++c) {
                if (Covered(s, c, r) || !Chance(50))
                    continue;
                // In the table form a header row gets plain text and the template row gets a
                // formula or nothing, since a plain value there would not be written. The single
                // forms mix both kinds in any row.
                const bool header = s->ReportForm == 0 && r <= s->GetFixedRows();
                const bool formula = !header && Chance(40);
                const bool templateRow = s->ReportForm == 0 && !header;
                if (templateRow && !formula)
                    continue; // the template row keeps only formulas
                const QString text = QString::fromUtf8(formula ? From(formulas) : From(texts));
                s->GetCellMethod(c, r)->SetCellStr(4, text);
            }
    }

    QRandomGenerator m_rand;
};

// Holds a complete sheet with its book, head record and optional linked foot. The work sheet keeps
// a pointer to the head member, so a pair must stay where it was built; a copy would still point
// into the first one.
struct SheetPair
{
    TBook book;
    TSheet *work = nullptr;
    TSheet *foot = nullptr;
    TSheetHead head;

    explicit SheetPair(bool withFoot)
    {
        work = book.GetSheet(book.AddSheet(QStringLiteral("work")));
        work->HeadRecord = &head;
        work->ErrorMessages = 0;
        if (withFoot) {
            foot = book.GetSheet(book.AddSheet(QStringLiteral("foot")));
            TSheet::LinkFoot(work, foot);
        }
    }
    // Has to follow the same rule as RandomSheet::Fill: header rows plus the template row for the
    // table form, otherwise the full row count.
    int LayoutRows() const
    {
        return work->ReportForm == 0 ? work->GetFixedRows() + 1 : work->GetRowCount();
    }
};

class DesignIOFixture : public BookFixture
{
protected:
    QString CellLine(const QString &text, int col, int row)
    {
        const QString prefix = QStringLiteral("%cell[%1,%2]=").arg(col).arg(row);
        const QStringList found = LinesStartingWith(text, prefix);
        return found.isEmpty() ? QStringLiteral("<none>") : found.first().mid(prefix.size());
    }
    zqtest::MessageScript messages;
};

} // namespace

TEST(DesignIORoundTrip, RandomSheetsSurviveWriteReadWrite)
{
    zqtest::MessageScript messages;
    for (quint32 seed = 1; seed <= 60; ++seed) {
        // The form repeats every three seeds and the foot every two, so six seeds cover each
        // combination once and sixty seeds cover it ten times.
        const int form = int(seed % 3); // table form and both single forms
        const bool withFoot = seed % 2 == 0;
        SheetPair original(withFoot);
        RandomSheet(seed).Fill(original.work, original.foot, form);
        const QString first = Write(original.work, original.foot);

        // An editor builds the sheet's frame first: the table form's row count and the foot
        // rows are not part of the layout text.
        SheetPair copy(withFoot);
        copy.work->SetRowCount(original.work->GetRowCount());
        if (withFoot) {
            copy.foot->SetColCount(original.foot->GetColCount());
            copy.foot->SetRowCount(original.foot->GetRowCount());
        }
        ReadText(copy.work, copy.foot, first);
        const QString second = Write(copy.work, copy.foot);

        // Equal text alone would not reveal an attribute that the writer leaves out both times.
        // The descriptions below catch that by comparing the sheets themselves.
        ASSERT_EQ(second, first) << "seed " << seed;
        EXPECT_EQ(Describe(copy.work, copy.LayoutRows()),
                  Describe(original.work, original.LayoutRows()))
            << "seed " << seed;
        if (withFoot) {
            EXPECT_EQ(Describe(copy.foot, copy.foot->GetRowCount()),
                      Describe(original.foot, original.foot->GetRowCount()))
                << "seed " << seed;
        }
    }
}

TEST_F(DesignIOFixture, DefaultSheetWritesNoColumnOrListLines)
{
    const QString text = Write(sheet, nullptr, false);
    EXPECT_EQ(BlockLines(text, QStringLiteral("%colsattr")), QStringList());
    EXPECT_EQ(BlockLines(text, QStringLiteral("%rowsattr")), QStringList());
    EXPECT_EQ(BlockLines(text, QStringLiteral("%cellattr")), QStringList());
    EXPECT_EQ(LinesStartingWith(text, QStringLiteral("%celldata")), QStringList());
    // The third and fourth fields are the 6 columns and 10 rows, and the twelfth is the zoom of
    // 100. Unlike the other records, this one is written even when everything is at its default.
    EXPECT_EQ(BlockLines(text, QStringLiteral("%sheetattr")),
              QStringList({"%sheet=0,,6,10,0,0,0,0,1,2,9,100,25,,,,0,"}));

    // A column record with every attribute at its default writes the default column text.
    sheet->GetColRecord(2, 1);
    sheet->GetColMethod(3)->SetListSize(0, 9);
    const QString changed = Write(sheet, nullptr, false);
    EXPECT_EQ(BlockLines(changed, QStringLiteral("%colsattr")), QStringList({"%list[3]=,9"}));
    EXPECT_EQ(BlockLines(changed, QStringLiteral("%cellattr")), QStringList());
}

TEST_F(DesignIOFixture, TableFormWritesOnlyHeaderAndTemplateRows)
{
    sheet->ReportForm = 0;
    sheet->SetFixedRows(2);
    // Gives rows 1 to 5 a height and a colour although two fixed rows plus the template make
    // three. The expected lists therefore also show that rows 4 and 5 are dropped.
    for (int r = 1; r <= 5; ++r) {
        sheet->GetRowMethod(r)->SetListSize(1, 20);
        sheet->GetCellMethod(1, r)->SetCellInt(0, r);
    }
    Enter(1, 1, "見出し");
    Enter(1, 2, "=A1");   // a header formula stays a formula
    Enter(1, 3, "=A2+1"); // the template row keeps its formula
    Enter(2, 3, "plain"); // but not a value without formula
    Enter(1, 4, "data");

    const QString text = Write(sheet);
    EXPECT_EQ(BlockLines(text, QStringLiteral("%rowsattr")),
              QStringList({"%list[1]=,20", "%list[2]=,20", "%list[3]=,20"}));
    // Attribute records come first and entries after them, under the same tag name. In
    // "%cell[1,2]==A1" the first equals sign ends the tag and the second belongs to the formula.
    EXPECT_EQ(LinesStartingWith(text, QStringLiteral("%cell[1,")),
              QStringList({"%cell[1,1]=,1", "%cell[1,2]=,2", "%cell[1,3]=,3", "%cell[1,1]=見出し",
                           "%cell[1,2]==A1", "%cell[1,3]==A2+1"}));
}

TEST_F(DesignIOFixture, MergedAreaIsWrittenOnceAndMergedAgainOnRead)
{
    sheet->ReportForm = 1;
    sheet->GetRangeMethod(2, 2, 2, 4)->SetCellByte(1, CellCode::HaCenterAcross);
    Enter(2, 2, "across");
    const QString text = Write(sheet);
    // The alignment field carries the area with it: 3 for centring across, then B2:D2. Cells C2
    // and D2 get no line of their own.
    EXPECT_EQ(CellLine(text, 2, 2), QStringLiteral(",,,3~B2:D2"));
    EXPECT_EQ(LinesStartingWith(text, QStringLiteral("%cell[3,2]")), QStringList());
    EXPECT_EQ(LinesStartingWith(text, QStringLiteral("%cell[4,2]")), QStringList());

    TBook other;
    TSheet *copy = other.GetSheet(other.AddSheet(QStringLiteral("copy")));
    ReadText(copy, nullptr, text);
    TGridRect area;
    // Asks through column 3, a covered cell, and expects the whole area from column 2 to 4, so the
    // read must have merged the cells again and not just restored the alignment of B2.
    copy->GetMergeRect(3, 2, area);
    EXPECT_EQ(area, (TGridRect{2, 2, 4, 2}));
    EXPECT_EQ(copy->GetCell(2, 2, 0)->HAlign, CellCode::HaCenterAcross);
    EXPECT_EQ(copy->GetCell(2, 2, 0)->ValueText(0), QStringLiteral("across"));
}

TEST_F(DesignIOFixture, FootRowsAreAlwaysWritten)
{
    TSheet *foot = book.GetSheet(book.AddSheet(QStringLiteral("foot")));
    TSheet::LinkFoot(sheet, foot);
    foot->SetColCount(2);
    foot->SetRowCount(3);
    foot->SetEntryText(2, 1, QStringLiteral("100"), true);
    sheet->SetColCount(2);
    const QString text = Write(sheet, foot);
    EXPECT_EQ(LinesStartingWith(text, QStringLiteral("%listfoot")),
              QStringList({"%listfoot[1]=,13.5", "%listfoot[2]=,13.5", "%listfoot[3]=,13.5"}));
    // Foot records are written in full even when nothing was changed, and an empty foot cell
    // appears as a pair of quotation marks. On the work sheet such lines would be left out.
    EXPECT_EQ(LinesStartingWith(text, QStringLiteral("%colsfoot")),
              QStringList({"%colsfoot[1]=0,,,,,3,,,,,,,3,0,", "%colsfoot[2]=0,,,,,3,,,,,,,3,0,"}));
    EXPECT_EQ(LinesStartingWith(text, QStringLiteral("%cellfoot")),
              QStringList({"%cellfoot[1,1]=\"\"", "%cellfoot[2,1]=100", "%cellfoot[1,2]=\"\"",
                           "%cellfoot[2,2]=\"\"", "%cellfoot[1,3]=\"\"", "%cellfoot[2,3]=\"\""}));
}

TEST_F(DesignIOFixture, CellRecordFieldsAsStored)
{
    struct Case
    {
        const char *name;
        std::function<void(TSelectionMethod *)> set;
        const char *record;
    };
    // The number of leading commas gives the field, and trailing empty fields are dropped. Fifteen
    // commas place the style in field 16. The sums 9 and 6 share no bit and make 15 together, so
    // each of the four styles has its own. A border is written colour first: style 5 with colour 2
    // becomes "2~5".
    const Case cases[] = {
        {"bold and underline",
         [](TSelectionMethod *m) {
             m->SetCellBool(5, true);
             m->SetCellBool(7, true);
         },
         ",,,,,,,,,,,,,,,9"},
        {"italic and strike-out",
         [](TSelectionMethod *m) {
             m->SetCellBool(6, true);
             m->SetCellBool(8, true);
         },
         ",,,,,,,,,,,,,,,6"},
        {"top border",
         [](TSelectionMethod *m) {
             *m->GetBorder(0) = {5, 2};
         },
         ",,,,,,,,,,,,,,,,,,2~5"},
        {"left and second diagonal",
         [](TSelectionMethod *m) {
             *m->GetBorder(1) = {1, 7};
             *m->GetBorder(5) = {3, 1};
         },
         ",,,,,,,,,,,,,,,,,,,,7~1,,,1~3"},
        {"input protection and skip", [](TSelectionMethod *m) { m->SetCellBool(4, true); }, "3"},
        {"number format and value kind",
         [](TSelectionMethod *m) {
             m->SetCellStr(0, QStringLiteral("#,##0"));
             m->SetCellByte(9, 8);
         },
         ",,,,\"#,##0\",,,,,,,,,,,,,,,,,,,,,,,,8"},
        {"colours, font, rounding",
         [](TSelectionMethod *m) {
             m->SetCellInt(0, 4);
             m->SetCellInt(1, 9);
             m->SetCellInt(2, 12);
             m->SetCellStr(1, QStringLiteral("ＭＳ ゴシック"));
             m->SetCellInt(3, 2);
             m->SetCellInt(4, 1);
             m->SetCellInt(5, -2);
         },
         ",4,,,,,,,,,2,1,-2,,\"ＭＳ ゴシック\",,9,12"},
    };
    for (const Case &c : cases) {
        // A new book per case keeps the record down to the fields this case sets; leftovers from
        // an earlier case would fill other positions.
        TBook b;
        TSheet *s = b.GetSheet(b.AddSheet(QStringLiteral("s")));
        s->ReportForm = 1;
        s->SetColCount(3);
        s->SetRowCount(3);
        c.set(s->GetCellMethod(2, 2));
        const QString text = Write(s, nullptr, false);
        EXPECT_EQ(CellLine(text, 2, 2), QString::fromUtf8(c.record)) << c.name;

        TBook b2;
        TSheet *copy = b2.GetSheet(b2.AddSheet(QStringLiteral("copy")));
        ReadText(copy, nullptr, text);
        // Writing the copy again must give the same text, which shows that the reader puts each
        // field back where the writer found it.
        EXPECT_EQ(Write(copy, nullptr, false), text) << c.name;
    }
}

TEST_F(DesignIOFixture, ColumnDefaultsAndCellsThatDifferFromThem)
{
    sheet->ReportForm = 1;
    TSelectionMethod *col = sheet->GetColMethod(2);
    col->SetCellInt(0, 5);
    col->SetCellByte(2, CellCode::DtText);
    sheet->GetCellMethod(2, 3)->SetCellInt(0, 6);
    sheet->GetCellMethod(2, 4)->SetCellByte(4, 2);
    const QString text = Write(sheet, nullptr, false);
    EXPECT_EQ(LinesStartingWith(text, QStringLiteral("%cols[")),
              QStringList({"%cols[2]=0,5,,,,3,1,,,,,,3,0,"}));
    // A cell record holds just what departs from the column default. Cell 2,4 has the column's
    // colour 5 and text type, but neither is repeated; its record gives the decimal alignment 2
    // alone.
    EXPECT_EQ(LinesStartingWith(text, QStringLiteral("%cell[")),
              QStringList({"%cell[2,3]=,6", "%cell[2,4]=,,,,,2"}));

    TBook other;
    TSheet *copy = other.GetSheet(other.AddSheet(QStringLiteral("copy")));
    ReadText(copy, nullptr, text);
    EXPECT_EQ(copy->GetCell(2, 9, 2)->BackColor,
              5); // a never-written cell reads its column default
    EXPECT_EQ(copy->GetCell(2, 3, 2)->BackColor, 6);
    EXPECT_EQ(copy->GetCell(2, 4, 2)->DecimalAlign, 2);
    EXPECT_EQ(copy->GetCell(2, 4, 2)->DataType, CellCode::DtText);

    // Without cell attributes only the sheet and the lists are read.
    TBook third;
    TSheet *bare = third.GetSheet(third.AddSheet(QStringLiteral("bare")));
    ReadText(bare, nullptr, text, true);
    EXPECT_EQ(bare->GetCell(2, 3, 2)->BackColor, -1);
    EXPECT_EQ(bare->GetColCount(), 6);
}

TEST_F(DesignIOFixture, ListRecordsReadBack)
{
    // Fields are name, size, then flags. An empty field leaves the default, so row 2 keeps its
    // height of 13.5 while -1 turns one flag off. Indexes 0 and 99 lie outside the ten rows.
    const QString text =
        QStringLiteral("%rowsattr\r\n%list[2]=,,,,-1\r\n%list[3]=高さ,20,-1,-1,,-1,1\r\n"
                       "%list[99]=,30\r\n%list[0]=,30\r\n/%rowsattr");
    ReadText(sheet, nullptr, text);
    TSelectionMethod *m = sheet->GetRowMethod(2);
    EXPECT_FALSE(m->GetListBool(7));
    EXPECT_TRUE(m->GetListBool(3));
    EXPECT_EQ(double(m->GetListSize(1)), 13.5);
    m = sheet->GetRowMethod(3);
    EXPECT_EQ(m->GetListStr(1), QStringLiteral("高さ"));
    EXPECT_EQ(double(m->GetListSize(1)), 20.0);
    EXPECT_FALSE(m->GetListBool(3));
    EXPECT_FALSE(m->GetListBool(5));
    EXPECT_TRUE(m->GetListBool(7));
    EXPECT_FALSE(m->GetListBool(11));
    EXPECT_TRUE(m->GetListBool(9));
    EXPECT_EQ(sheet->GetRowRecord(9, 0),
              sheet->DefRowRecord()); // rows outside the sheet are skipped
}

TEST_F(DesignIOFixture, HugeSizesReadAsTheLargestAndSurviveAWrite)
{
    const QString huge = QString(60, u'3');
    // arg replaces both %1 marks and leaves the other percent signs alone, because no digit
    // follows them.
    ReadText(sheet, nullptr,
             QStringLiteral("%colsattr\r\n%list[1]=,%1\r\n%list[2]=,300\r\n/%colsattr\r\n"
                            "%rowsattr\r\n%list[1]=,%1\r\n%list[2]=,1e3\r\n/%rowsattr")
                 .arg(huge));
    // A column width ends at 255 and a row height at 409, however many digits are given, so the
    // sixty digits cannot overflow. In "1e3" the letter is passed over and the digits 1 and 3 give
    // 13.
    EXPECT_EQ(double(sheet->GetColMethod(1)->GetListSize(0)), 255.0);
    EXPECT_EQ(double(sheet->GetColMethod(2)->GetListSize(0)), 255.0);
    EXPECT_EQ(double(sheet->GetRowMethod(1)->GetListSize(1)), 409.0);
    EXPECT_EQ(double(sheet->GetRowMethod(2)->GetListSize(1)), 13.0); // "E" is no digit

    const QString first = Write(sheet, nullptr, false);
    TBook b;
    TSheet *copy = b.GetSheet(b.AddSheet(QStringLiteral("copy")));
    // The row count of a table form is not taken from the text, so the copy must be given it
    // beforehand.
    copy->SetRowCount(sheet->GetRowCount());
    ReadText(copy, nullptr, first);
    EXPECT_EQ(Write(copy, nullptr, false), first);
}

TEST_F(DesignIOFixture, SheetRecordReadsOnlyWhatIsPresent)
{
    sheet->SetFixedRows(2);
    sheet->Zoom = 80;
    sheet->PaperSize = 8;
    // Gives just the form and the column count. The zoom of 80 and paper size of 8 set above must
    // survive, as must the two fixed rows.
    ReadText(sheet, nullptr, QStringLiteral("%sheetattr\r\n%sheet=1,,4\r\n/%sheetattr"));
    EXPECT_EQ(sheet->ReportForm, 1);
    EXPECT_EQ(sheet->GetColCount(), 4);
    EXPECT_EQ(sheet->GetRowCount(), 10);
    EXPECT_EQ(sheet->GetFixedRows(), 2);
    EXPECT_EQ(sheet->Zoom, 80);
    EXPECT_EQ(sheet->PaperSize, 8);

    // The row count is read for the single forms only, before the fixed rows.
    ReadText(sheet, nullptr, QStringLiteral("%sheetattr\r\n%sheet=0,,4,3,,,,2\r\n/%sheetattr"));
    EXPECT_EQ(sheet->GetRowCount(), 10);
    // The row count 3 applies here because the form is 2. The record asks for 5 fixed rows, more
    // than the sheet now has, and the sheet ends up with 2.
    ReadText(sheet, nullptr,
             QStringLiteral("%sheetattr\r\n%sheet=2,,4,3,,,,5,,,,,,,,,,B2:C3\r\n/%sheetattr"));
    EXPECT_EQ(sheet->GetRowCount(), 3);
    EXPECT_EQ(sheet->GetFixedRows(), 2);
    EXPECT_EQ(sheet->PrintArea, (TGridRect{2, 2, 3, 3}));
}

TEST_F(DesignIOFixture, HeadItemsAreAddedNeverCleared)
{
    TSheetHead head;
    head.Items[4] = 1;
    head.Items[13] = 4;
    sheet->HeadRecord = &head;
    // The last ten fields are items 4 to 13 in order: 2, 1, empty, 3, three zeros, 2, 3 and 7.
    const QString text = QStringLiteral(
        "%sheetattr\r\n%sheet=0,,6,,,,,,,,,,,,,,,,2,1,,3,0,0,0,2,3,7\r\n/%sheetattr");
    ReadText(sheet, nullptr, text);
    EXPECT_EQ(head.Items[4], 3); // bit 1 added to the bit already set
    EXPECT_EQ(head.Items[5], 1);
    EXPECT_EQ(head.Items[7], 3);
    EXPECT_EQ(head.Items[11], 2);
    EXPECT_EQ(head.Items[12], 3);
    EXPECT_EQ(head.Items[13], 4); // 7 is no unit position: left alone

    // Shown and printed 名称 and 単位 keep both bits through a write and a read.
    QString written = Write(sheet, nullptr, false);
    TSheetHead other;
    TBook b;
    TSheet *copy = b.GetSheet(b.AddSheet(QStringLiteral("copy")));
    copy->HeadRecord = &other;
    ReadText(copy, nullptr, written);
    EXPECT_EQ(other.Items[12], 3);
    EXPECT_EQ(other.Items[13], 4);
}

TEST_F(DesignIOFixture, MalformedInputIsSkippedWithoutHarm)
{
    // Adjacent literals join into one text, so there are fewer texts than source lines. The
    // formula text is later fetched as texts[6], so anything inserted ahead of it shifts that
    // index.
    const char *texts[] = {
        "%sheetattr\r\n%sheet=x,,-5,-9,,,-3,-3\r\n/%sheetattr",
        "%sheetattr\r\n%sheet=1,,99999999,5\r\n/%sheetattr",
        "%sheetattr\r\n%sheet=1,,2,99999999\r\n/%sheetattr",
        "%sheetattr\r\n%sheet=   \r\n/%sheetattr",
        "%cellattr\r\n%cell[2,2]=3~ZZZ0:A\r\n%cell[3,3]=3~D9:B1\r\n%cell[1,1]=abc,x,y,z,\"\r\n/"
        "%cellattr",
        "%cellattr\r\n%cell[2,2]=3~B2:IV99999,,,,,,,,,,,,,,,,,,x~y\r\n%cols[0]=1\r\n%cols[-4]="
        "1\r\n/%cellattr",
        "%celldata\r\n%cell[1,1]==1+\r\n%cell[2,1]==SUM(\r\n%cell[999,999]=far\r\n%cellfoot[1,1]="
        "1\r\n/%celldata",
        "%colsattr\r\n%list[1]=,-4\r\n%list[2]=,abc\r\n%list[x]=a\r\n/%colsattr\r\n/"
        "%unopened\r\nnot a tag",
    };
    for (const char *text : texts) {
        TBook b;
        TSheet *s = b.GetSheet(b.AddSheet(QStringLiteral("s")));
        s->SetColCount(4);
        s->SetRowCount(4);
        ReadText(s, nullptr, QString::fromUtf8(text));
        // The exact outcome of each bad text is left open. What must hold is that the sizes stay
        // within 255 columns and 16384 rows, however large the number in the record, and that the
        // sheet can still be written.
        EXPECT_GE(s->GetColCount(), 0) << text;
        EXPECT_LE(s->GetColCount(), 255) << text;
        EXPECT_LE(s->GetRowCount(), 16384) << text;
        Write(s); // the sheet stays writable
    }
    EXPECT_TRUE(messages->shown.empty()); // no message box per bad stored formula

    TBook b;
    TSheet *s = b.GetSheet(b.AddSheet(QStringLiteral("s")));
    s->SetColCount(4);
    s->SetRowCount(4);
    ReadText(s, nullptr, QString::fromUtf8(texts[6]));
    QString entry;
    s->GetEditText(1, 1, entry, false);
    EXPECT_EQ(entry, QStringLiteral("=1+")); // kept as stored
    // Reading must leave message reporting switched on, although the bad formulas above were taken
    // in without a message box.
    EXPECT_EQ(s->ErrorMessages, 1);
}

TEST(DesignIO, FormulasThatCannotBeResolvedReadBackAsSaved)
{
    // Names that are no cell, lost references and dropped marks between references: the
    // text saved once is saved again unchanged.
    for (const char *formula : {"=FOO+1", "=FOO=1", "=REF+A1", "=#REF!=2", "=A1!B1", "=A1#B1",
                                "=['x'&fooXFD1=", "=/REF:A1!!sqrt(4)", "=A1:#REF!"}) {
        QString saved[2];
        QString text = QStringLiteral("%sheetattr\r\n%sheet=1,,3,3\r\n/%sheetattr\r\n"
                                      "%celldata\r\n%cell[1,1]=") +
                       QString::fromUtf8(formula) + QStringLiteral("\r\n/%celldata\r\n");
        for (QString &out : saved) {
            TBook b;
            TSheet *s = b.GetSheet(b.AddSheet(QStringLiteral("s")));
            ReadText(s, nullptr, text);
            // Each pass saves its result and also makes it the input of the next one, in a new
            // book. The comparison is thus between the first and second save, not with the formula
            // as typed here, which the first save may still rewrite.
            out = text = Write(s);
        }
        EXPECT_EQ(saved[1], saved[0]) << formula;
    }
}

TEST(DesignIO, LayoutDifferenceTakesFootCountsNearTheIntegerLimit)
{
    // Subtotal and total rows that overflow a 32-bit sum still cover the foot rows.
    const QString base = QStringLiteral("%sheetattr\r\n%sheet=1,,2,2,%1,%1\r\n/%sheetattr\r\n");
    const QString current = base + QStringLiteral("%rowsattr\r\n%listfoot[1]=a\r\n/%rowsattr\r\n");
    for (const QString &count : {QStringLiteral("2147483647"), QStringLiteral("1")}) {
        QString diff;
        TDesignIO().MakeLayoutDiff(base.arg(count), current.arg(count), diff);
        EXPECT_TRUE(diff.contains(QStringLiteral("%listfoot[1]=a"))) << diff.toStdString();
    }
}

TEST_F(DesignIOFixture, LayoutDifferenceKeepsWhatChanged)
{
    sheet->ReportForm = 1;
    const QString base = Write(sheet, nullptr, false);

    QString diff;
    TDesignIO io;
    // Two equal texts still give a sheet record. Its first six fields, the form and the sizes, are
    // kept so that the difference can be read on its own; the other fields are blank because they
    // match.
    io.MakeLayoutDiff(base, base, diff);
    EXPECT_EQ(Lines(diff),
              QStringList({"%sheetattr", "%sheet=1,,6,10,0,0,,,,,,,,,,,", "/%sheetattr", ""}));

    sheet->Zoom = 75;
    sheet->GetColMethod(3)->SetListSize(0, 12);
    sheet->GetColMethod(3)->SetListStr(0, QStringLiteral("幅"));
    sheet->GetCellMethod(2, 5)->SetCellInt(0, 7);
    sheet->GetCellMethod(4, 1)->SetCellInt(1, 3);
    const QString changed = Write(sheet, nullptr, false);
    // Copies the text first, since replace changes the string it is called on. The two layouts
    // then differ in one name, and the expected record gives 幅 with the width left blank because
    // 12 stands on both sides.
    const QString again = QString(changed).replace(QStringLiteral("%list[3]=幅,12"),
                                                   QStringLiteral("%list[3]=別,12"));
    io.MakeLayoutDiff(again, changed, diff);
    EXPECT_EQ(Lines(diff),
              QStringList({"%sheetattr", "%sheet=1,,6,10,0,0,,,,,,,,,,,", "/%sheetattr",
                           "%colsattr", "%list[3]=幅,", "/%colsattr", ""}));
    io.MakeLayoutDiff(base, changed, diff);
    EXPECT_EQ(Lines(diff),
              QStringList({"%sheetattr", "%sheet=1,,6,10,0,0,,,,,,75,,,,,", "/%sheetattr",
                           "%colsattr", "%list[3]=幅,12", "/%colsattr", "%cellattr",
                           "%cell[2,5]=,7", "%cell[4,1]=,,,,,,,,,,,,,,,,3", "/%cellattr", ""}));

    // Reading the difference over the base layout gives the changed layout.
    TBook other;
    TSheet *copy = other.GetSheet(other.AddSheet(QStringLiteral("copy")));
    // The base must be read first. Blank fields in the difference mean "unchanged", so they rely
    // on the base values already being in the sheet.
    ReadText(copy, nullptr, base);
    ReadText(copy, nullptr, diff);
    EXPECT_EQ(Write(copy, nullptr, false), changed);

    TXMLTag tree;
    // Adds a block that is not layout, to show that the removal works on the tree in place and
    // spares what it does not own.
    tree.SetTagText(changed + QStringLiteral("\r\n%blcln\r\n%clval=a,b,c\r\n/%blcln"));
    io.RemoveLayoutBlocks(tree);
    EXPECT_EQ(Lines(tree.GetTagText()), QStringList({"%blcln", "%clval=a,b,c", "/%blcln", ""}));
}
