// Form files written from a drawn form and read back, the written lines checked byte by byte, and
// files written by hand read as written.
#include "ZqTest.h"

#include <gtest/gtest.h>

#include "foundation/Cp932.h"
#include "foundation/TextFile.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignIO.h"
#include "sheetgrid/LnkCellList.h"
#include "sheetgrid/Sheet.h"
#include "tablesheets/FreeFormFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zq;

namespace {

// Ends every line with CR LF, the last one included, so the result has the shape of a whole form
// file. The literals are taken as UTF-8.
QString Lines(std::initializer_list<const char *> lines)
{
    QString text;
    for (const char *l : lines)
        text += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return text;
}

// The file is opened without QIODevice::Text, so CR LF pairs arrive untranslated and can be
// counted. A failed open marks the test as failed but does not stop it; the caller then gets no
// bytes.
QByteArray FileBytes(const QString &name)
{
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// One link by value, so that the lists of two different sheets can be compared. The cell pointer
// is reduced to whether there is one, because equal forms in two sheets have cells at different
// addresses.
struct LinkView
{
    int Kind;
    QString Name, Value, Position;
    bool HasCell;
    bool operator==(const LinkView &) const = default;
};

std::vector<LinkView> LinksOf(TSheet *sheet)
{
    std::vector<LinkView> out;
    for (const auto &l : *sheet->GetLnkCellList())
        out.push_back({l->Kind, l->Name, l->Value, l->Position, l->Cell != nullptr});
    return out;
}

// GoogleTest finds this by argument-dependent lookup when a comparison of links fails, so it has
// to stay in the namespace of LinkView.
void PrintTo(const LinkView &l, std::ostream *os)
{
    *os << l.Kind << ' ' << l.Name.toStdString() << '|' << l.Value.toStdString() << '|'
        << l.Position.toStdString() << (l.HasCell ? " cell" : " no cell");
}

// The entry of a cell as typed: "=" and the formula, or the text.
QString Entry(TSheet *s, int col, int row)
{
    const TCellObj *cell = s->CellForWrite(col, row);
    // The "=" is put back here because FormulaText gives the formula without it; 1+2 held as a
    // formula compares as "=1+2".
    return cell->HasFormula(0) ? QStringLiteral("=") + s->FormulaText(cell, 0) : cell->Texts[0];
}

class FreeFormFileTest : public ::testing::Test
{
protected:
    // The name takes the sheet count from before the addition, so several sheets made in one test
    // get different names.
    TSheet *NewSheet(int cols = 6, int rows = 20)
    {
        TSheet *s = book.GetSheet(book.AddSheet(QStringLiteral("s%1").arg(book.SheetCount())));
        s->SetColCount(cols);
        s->SetRowCount(rows);
        s->AutoCalc = 1;
        s->ReportForm = 1; // a form keeps every row
        return s;
    }
    // The whole sheet as one text, which lets a single comparison cover entries, borders, widths
    // and merges instead of asking cell by cell.
    QString Layout(TSheet *s)
    {
        QString text;
        TDesignIO().WriteSheet(s, nullptr, text, true);
        return text;
    }
    // A form as a user draws it: a merged title, borders, a formula, widths and links.
    TSheet *DrawnForm()
    {
        TSheet *s = NewSheet();
        s->SetEntryText(1, 1, QStringLiteral("工事名　～区間"), false);
        s->CellForWrite(1, 1)->HAlign = CellCode::HaCenterAcross;
        // No further row and two further columns: cells 1 to 3 of row 1 become one, the rectangle
        // {1, 1, 3, 1} that the round trip looks for.
        s->MergeCells(1, 1, 0, 2);
        s->SetEntryText(2, 3, QStringLiteral("12.5"), false);
        s->SetEntryText(3, 3, QStringLiteral("=B3*2"), false);
        // The second and third lines begin like a key and a section end of the file itself, so
        // this entry comes back whole only if its line breaks are escaped on writing.
        s->SetEntryText(1, 5, QStringLiteral("一行目\r\n%二行目\r\n/%三行目"), false);
        s->CellForWrite(2, 3)->Borders[bsTop].Style = 1;
        s->CellForWrite(2, 3)->Borders[bsBottom].Style = 2;
        s->GetColMethod(2)->SetListSize(0, 25);
        TLnkCellList *links = s->GetLnkCellList();
        links->AddLink(1, QStringLiteral("A値"), s->CellForWrite(3, 3), QString());
        // The quotes in the name collide with the quotes around each field of a link line, so they
        // must be doubled in the file and halved again on reading.
        links->AddLink(5, QStringLiteral("幅\"W\""), s->CellForWrite(2, 3), QString());
        links->AddLink(5, QStringLiteral("注記"), s->CellForWrite(1, 5), QString());
        return s;
    }

    TBook book;
    QTemporaryDir dir;
};

// Each pass draws a fresh form, writes it, loads the file into a tree and fills a new sheet from
// that tree. The first pass writes entries and attributes, the second attributes alone.
TEST_F(FreeFormFileTest, WrittenFormReadsBackIntoAnEmptySheetUnchanged)
{
    for (const bool withData : {true, false}) {
        SCOPED_TRACE(withData);
        TSheet *form = DrawnForm();
        const QString name = dir.filePath(withData ? "f.zqf" : "f.zqp");
        SaveFreeFormFile(name, *form, QStringLiteral("様式「A」"), withData);

        TXMLTag tree;
        LoadFreeFormFile(name, tree);
        TSheet *empty = NewSheet();
        const TFreeFormRead read = ReadFreeForm(tree, *empty);
        EXPECT_EQ(read.FormName, QStringLiteral("様式「A」"));
        EXPECT_TRUE(read.OutsideLinks.isEmpty());
        // Checked in both passes, since the links and their values travel with the file even when
        // the cell entries are left out.
        EXPECT_EQ(LinksOf(empty), LinksOf(form));
        if (withData) {
            EXPECT_EQ(Layout(empty), Layout(form));
            // Starts as a single cell, so the expected three columns can only come from a merge
            // that was read back.
            TGridRect merged{1, 1, 1, 1};
            empty->GetMergeRect(1, 1, merged);
            EXPECT_EQ(merged, (TGridRect{1, 1, 3, 1}));
            EXPECT_EQ(Entry(empty, 3, 3), Entry(form, 3, 3));
        } else {
            // Attributes only: the entries stay those of the sheet read into.
            EXPECT_NE(Layout(empty), Layout(form));
            EXPECT_TRUE(empty->CellForWrite(2, 3)->Borders[bsBottom].Style == 2);
        }
    }
}

TEST_F(FreeFormFileTest, FileIsCp932WithCrLfAndTheSectionsInOrder)
{
    TSheet *form = DrawnForm();
    for (const bool withData : {true, false}) {
        SCOPED_TRACE(withData);
        const QString name = dir.filePath(withData ? "o.zqf" : "o.zqp");
        SaveFreeFormFile(name, *form, QStringLiteral("様式"), withData);
        const QByteArray bytes = FileBytes(name);
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        // Every CR LF pair holds one LF and one CR. If both counts equal the count of pairs, no
        // lone line end is in the file; a single stray LF would make the first count larger by
        // one.
        EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
        EXPECT_EQ(bytes.count("\r"), bytes.count("\r\n"));
        // Decoding replaces bytes that are not valid CP932, and encoding would then give other
        // bytes, so equality shows that the whole file is in that code page.
        EXPECT_EQ(Cp932Encode(Cp932Decode(bytes)), bytes);

        const QStringList lines = Cp932Decode(bytes).split(QStringLiteral("\r\n"));
        QStringList openers;
        // Picks out the section openers: they begin with "%" and hold no "=", while closers begin
        // with "/" and value lines hold "=". So "/%blcln" and "%frnam=様式" are both passed over.
        for (const QString &l : lines)
            if (l.startsWith(QLatin1String("%bl")) || l.endsWith(QLatin1String("attr")) ||
                l == QLatin1String("%celldata"))
                if (!l.contains(u'=') && l.startsWith(u'%'))
                    openers << l;
        QStringList expected{"%sheetattr", "%colsattr", "%rowsattr", "%cellattr"};
        if (withData)
            expected << QStringLiteral("%celldata");
        expected << QStringLiteral("%blcln") << QStringLiteral("%blfrfl");
        EXPECT_EQ(openers, expected);
        const qsizetype ident = lines.indexOf(QStringLiteral("%blfrfl"));
        ASSERT_GE(ident, 0);
        // The memo key is written even when it has no value, and the identification section takes
        // exactly these four lines.
        EXPECT_EQ(lines.mid(ident, 4),
                  (QStringList{"%blfrfl", "%frnam=様式", "%frmem=", "/%blfrfl"}));
    }
}

TEST_F(FreeFormFileTest, LinkLinesKeepThePlainFormAndEscapeOnlyWhatWouldBreakThem)
{
    TSheet *s = NewSheet();
    // The blanks around the number are there to show that the link value is trimmed: the entry "
    // 40.0 " must appear in the link line as "40.0".
    s->SetEntryText(3, 12, QStringLiteral(" 40.0 "), false);
    s->SetEntryText(2, 2, QStringLiteral("上\r\n下"), false);
    s->SetEntryText(4, 4, QStringLiteral("上\r\n%下"), false);
    TLnkCellList *links = s->GetLnkCellList();
    links->AddLink(2, QStringLiteral("B値"), s->CellForWrite(3, 12), QString());
    links->AddLink(5, QStringLiteral("二行"), s->CellForWrite(2, 2), QString());
    links->AddLink(5, QStringLiteral("名\"前"), s->CellForWrite(4, 4), QString());
    const QStringList lines = FreeFormText(*s, QString(), true).split(QStringLiteral("\r\n"));
    // Kind 2 gives the key %clbval, and column 3, row 12 becomes the position "C-12". The position
    // comes from the cell, as AddLink was given none.
    EXPECT_TRUE(lines.contains(QStringLiteral("%clbval=\"B値\",\"40.0\",\"C-12\"")));
    // In a link line the break becomes [$D$A] even for this entry, whose cell line further down
    // keeps a real line break between quotes.
    EXPECT_TRUE(lines.contains(QStringLiteral("%clval=\"二行\",\"上[$D$A]下\",\"B-2\"")));
    EXPECT_TRUE(lines.contains(QStringLiteral("%clval=\"名\"\"前\",\"上[$D$A]%下\",\"D-4\"")));
    // An entry whose next line reads as text keeps the plain continuation line.
    const qsizetype plain = lines.indexOf(QStringLiteral("%cell[2,2]=\"上"));
    ASSERT_GE(plain, 0);
    EXPECT_EQ(lines.value(plain + 1), QStringLiteral("下\""));
    // Here the second line begins with "%" and would read as a new key, so the break is escaped
    // and the entry needs no quotes.
    EXPECT_TRUE(lines.contains(QStringLiteral("%cell[4,4]=上[$D$A]%下")));
}

TEST_F(FreeFormFileTest, HandWrittenFileReadsAsWritten)
{
    TXMLTag tree;
    // Lone LF line ends, an unknown section, a repeated name and a two-line entry.
    QString text = Lines({"%sheetattr",
                          "/%sheetattr",
                          "%celldata",
                          "%cell[1,2]=\"一行目",
                          "二行目\"",
                          "%cell[3,4]==1+2",
                          "/%celldata",
                          "%blcln",
                          "%claval=\"A値\",\"3\",\"C-4\"",
                          "%clval=\"数\"\"量\",\"上[$D$A]下\",\"A-2\"",
                          "%clval_x=\"外\",\"\",\"Z-99\"",
                          "%other=\"無視\",\"\",\"A-1\"",
                          "/%blcln",
                          "%blother",
                          "%frnam=違う",
                          "/%blother",
                          "%blfrfl",
                          "%frnam=最初",
                          "%frnam=様式２",
                          "%frmem=",
                          "/%blfrfl"});
    // The helper writes CR LF; turning them into lone LF here shows that the parser takes either
    // line end, while a break inside an entry still comes out as CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ParseFreeFormText(text, tree);
    TSheet *s = NewSheet(6, 10);
    const TFreeFormRead read = ReadFreeForm(tree, *s);
    // Of two names in %blfrfl the last one counts, and the %frnam inside the unknown section
    // %blother is not mistaken for the form's name.
    EXPECT_EQ(read.FormName, QStringLiteral("様式２"));
    EXPECT_EQ(Entry(s, 1, 2), QStringLiteral("一行目\r\n二行目"));
    // In "%cell[3,4]==1+2" the first "=" ends the key and the second belongs to the entry, which
    // makes it a formula.
    EXPECT_EQ(Entry(s, 3, 4), QStringLiteral("=1+2"));
    // The key's beginning decides the kind: %claval gives 1, and both %clval and %clval_x give 5,
    // while %other gives no link. The values are those of the file, not of the cells: "3" stands
    // although the cell C-4 holds "=1+2".
    const std::vector<LinkView> expected{{1, "A値", "3", "C-4", true},
                                         {5, "数\"量", "上\r\n下", "A-2", true},
                                         {5, "外", "", "Z-99", false}};
    EXPECT_EQ(LinksOf(s), expected);
    // The link outside the sheet is reported and the sheet does not grow for it.
    EXPECT_EQ(read.OutsideLinks, QStringList{QStringLiteral("Z-99")});
    EXPECT_EQ(s->GetColCount(), 6);
    EXPECT_EQ(s->GetRowCount(), 10);
}

TEST_F(FreeFormFileTest, FormWithoutDataOrLinksKeepsEntriesAndClearsLinks)
{
    TSheet *s = NewSheet();
    s->SetEntryText(1, 1, QStringLiteral("残る"), false);
    s->GetLnkCellList()->AddLink(5, QStringLiteral("消える"), s->CellForWrite(1, 1), QString());
    TSheet *plain = NewSheet();
    const QStringList lines = FreeFormText(*plain, QStringLiteral("空"), false).split("\r\n");
    const qsizetype at = lines.indexOf(QStringLiteral("%blcln"));
    ASSERT_GE(at, 0);
    // A form without links still writes the section, with its end directly after its start.
    // Reading such an empty section is what clears the links of the sheet below.
    EXPECT_EQ(lines.value(at + 1), QStringLiteral("/%blcln"));

    TXMLTag tree;
    ParseFreeFormText(lines.join(QStringLiteral("\r\n")), tree);
    ReadFreeForm(tree, *s);
    // The text was written without entries, so it has no %celldata section and the sheet's own
    // entry stays.
    EXPECT_EQ(Entry(s, 1, 1), QStringLiteral("残る"));
    EXPECT_TRUE(LinksOf(s).empty());
}

TEST_F(FreeFormFileTest, AnyTextReadsAndAMissingFileLeavesTheTreeAsItWas)
{
    TXMLTag tree;
    // In turn: no text, a line that is no key, a name outside any section followed by an end
    // without a start, and a section that is never closed with a blank name. None may throw or
    // give a name.
    for (const char *text :
         {"", "これは様式ではない\r\n", "%frnam=\r\n/%x\r\n", "%blfrfl\r\n%frnam=  \r\n"}) {
        SCOPED_TRACE(text);
        ParseFreeFormText(QString::fromUtf8(text), tree);
        TSheet *s = NewSheet();
        EXPECT_TRUE(ReadFreeForm(tree, *s).FormName.trimmed().isEmpty());
    }
    // Gives the tree known content first, so that the last check can tell an untouched tree from
    // one emptied before the file was opened.
    ParseFreeFormText(Lines({"%blfrfl", "%frnam=元", "/%blfrfl"}), tree);
    const QString missing = dir.filePath("無い.zqf");
    try {
        LoadFreeFormFile(missing, tree);
        ADD_FAILURE() << "no error";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().contains(missing));
    }
    EXPECT_EQ(FreeFormName(tree), QStringLiteral("元"));
}

// Filter 1 stands for .zqf and filter 2 for .zqp. An extension already typed wins over the filter,
// and the dot in the directory name "/a.b" must not be taken for an extension.
TEST(FreeFormFileName, TypedNameTakesTheChosenFiltersExtension)
{
    const struct
    {
        const char *typed;
        int filter;
        const char *expected;
    } cases[] = {{"/a/様式", 1, "/a/様式.zqf"},
                 {"/a/様式", 2, "/a/様式.zqp"},
                 {"/a/様式.zqp", 1, "/a/様式.zqp"},
                 {"/a.b/様式", 2, "/a.b/様式.zqp"}};
    for (const auto &c : cases)
        EXPECT_EQ(FreeFormFileName(QString::fromUtf8(c.typed), c.filter),
                  QString::fromUtf8(c.expected))
            << c.typed;
}

} // namespace
