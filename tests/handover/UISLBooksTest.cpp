// The workbooks of the list's two special forms, written from a fixture list and read back by
// openpyxl: page set-up, widths, the hidden code column, print areas and titles, frozen panes,
// merges, fills, number formats from the roundings; and the printed hierarchy code.
#include "handover/inputsupport/UISLBooks.h"
#include "../output/Openpyxl.h"
#include "ZqTest.h"
#include "foundation/Cp932.h"
#include "handover/inputsupport/SekiContents.h"
#include "handover/inputsupport/UISLCells.h"
#include "handover/inputsupport/UISLConfig.h"
#include "output/PageHead.h"
#include "output/workbook/XlsOleBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Sheet.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Book writes File from scratch.
void OpenBook(TXlsOleBook &book, const QString &file)
{
    QFile::remove(file);
    book.SetWriteSuppressed(false);
    EXPECT_GE(book.CreateBook(file, 2016, 0), 0);
    book.SelectBook(file);
}

std::unique_ptr<TSupObj> Item(int level, const QString &code, const QString &name,
                              const QString &unit, Extended calc, Extended plan)
{
    auto r = std::make_unique<TSupObj>();
    r->Level = level;
    r->Code = code;
    r->Name = name;
    r->Spec = QStringLiteral("規格") + name;
    r->Unit = unit;
    r->Remarks = QStringLiteral("摘要") + name;
    r->CalcNow = calc;
    r->CalcPrev = calc - 1;
    r->PlanNow = plan;
    r->PlanPrev = plan - 1;
    r->CalcDigits = 2;
    r->PlanDigits = 1;
    r->PlanPrevDigits = 0;
    return r;
}

// A list of a level-1 item, a level-4 item, a lump-sum item and two elements, laid out in the
// form of Config and written into an automation book.
class UISLBooksTest : public ::testing::Test
{
protected:
    // Prepares everything Write needs, so it has to run first, and once per test because the rows
    // are appended to the fixture's list.
    void Make(bool qob, int revisions)
    {
        // Exactly one of the two forms is switched on. Effective then settles the configuration,
        // and the layout and the cell maker below both work from that result.
        config.FormQOB = qob;
        config.FormGYO = !qob;
        config = config.Effective();
        design.RevisionCount = revisions;
        design.KojiName = QStringLiteral("県道改良工事");
        design.Nendo = QStringLiteral("R06");
        rows.push_back(
            Item(1, QStringLiteral("A1B2C3D4E5F"), QStringLiteral("道路改良"), QString(), 0, 0));
        rows.push_back(Item(4, QStringLiteral("A1B2C3D4E5F-2"), QStringLiteral("掘削"),
                            QStringLiteral("m3"), 12.345L, 12.3L));
        // This row serves two checks: the unit 式 makes it a lump sum, and the small first letter
        // makes its code one that cannot be expanded.
        rows.push_back(Item(4, QStringLiteral("a1B2C3D4E5F"), QStringLiteral("仮設"),
                            QStringLiteral("式"), 0.3L, 0.3L));
        rows.push_back(Item(5, QStringLiteral("Z1"), QStringLiteral("普通作業員"),
                            QStringLiteral("人"), 2.5L, 2.5L));
        // The flag goes to the element just added, so this line has to stand before the next
        // push_back.
        rows.back()->ElementFlag = 9;
        rows.push_back(Item(5, QStringLiteral("Z2"), QStringLiteral("特殊作業員"),
                            QStringLiteral("人"), 1.25L, 1.25L));
        // Five contents rows for the last element, which the GYO form spreads over five sheet
        // rows.
        TLstSekiJNo contents;
        for (int i = 1; i <= 5; ++i)
            contents.push_back({QStringLiteral("J%1").arg(i), QStringLiteral("理由%1").arg(i),
                                QStringLiteral("基準%1").arg(i), 0});
        // back() is the second element by now; the first one stays without contents.
        rows.back()->Contents = SekiContentsXML(contents);
        layout = UISLLayout(config, revisions);
        // The sheet is built from the layout before the rows are filled in. The books are members,
        // so the sheet outlasts this method and Write can use it.
        const TSheetPair pair =
            BuildUISLSheet(work, foot, layout, QStringLiteral("入力支援リスト"), &head);
        TUISLCellMaker maker(config, layout, revisions, 0, options);
        FillUISLRows(*pair.Work, layout, rows, maker, true, nullptr);
        sheet = pair.Work;
    }

    // Program is Python text put between the common part and the final print; it adds its own
    // entries to out and can use ws, v and fmt.
    QJsonObject Write(bool qob, const QString &program)
    {
        const QString file = zqtest::TempRoot() + QStringLiteral("/uisl.xlsx");
        TXlsOleBook book(nullptr);
        OpenBook(book, file);
        const TUISLBookSource source{*sheet, layout, rows, design, QStringLiteral("一覧"), nullptr};
        if (qob)
            WriteQOBBook(book, source);
        else
            WriteGYOBook(book, source);
        // The book has to be saved and closed before the script loads the file. openpyxl gives
        // margins in inches, which the script turns into whole millimetres.
        EXPECT_EQ(book.CloseBook(file, true), 0);
        return zqtest::Python(QStringLiteral(R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb['一覧']
def v(c): return ws[c].value
def fmt(c): return ws[c].number_format
out = {'paper': ws.page_setup.paperSize, 'orient': ws.page_setup.orientation,
       'scale': ws.page_setup.scale, 'left': round(ws.page_margins.left * 25.4),
       'top': round(ws.page_margins.top * 25.4), 'area': str(ws.print_area),
       'titles': ws.print_title_rows, 'freeze': ws.freeze_panes,
       'merged': sorted(str(m) for m in ws.merged_cells.ranges),
       'hiddenA': bool(ws.column_dimensions['A'].hidden),
       'widths': [ws.column_dimensions[chr(65 + i)].width for i in range(13)],
       'grid': ws.sheet_view.showGridLines}
)") + program + QStringLiteral("\nprint(json.dumps(out, ensure_ascii=False, default=str))"),
                              file);
    }

    TUISLConfigObj config;
    TUISLOptions options;
    TUISLDesign design;
    TSupRowList rows;
    TUISLLayout layout;
    TBook work, foot;
    TSheetHead head;
    // Null until Make has run; Write dereferences it unchecked.
    TSheet *sheet = nullptr;
};

} // namespace

TEST(UISLBooksCodeTest, HierarchyCodeExpandsItsBase32Groups)
{
    // The first character stands as it is, then each pair of base-32 digits becomes three decimal
    // digits: 1B is 1 * 32 + 11 = 043, 5F is 5 * 32 + 15 = 175, and 0V is 031. A suffix after the
    // hyphen is kept. A small or full-width first letter, or a code of 10 or 12 characters without
    // a hyphen, gives an empty text.
    const struct
    {
        const char *code, *expanded;
    } cases[] = {
        {"A1B2C3D4E5F", "A043076109142175"},
        {"A1B2C3D4E5F-2", "A043076109142175-2"},
        {"0000000000V", "0000000000000031"},
        {"a1B2C3D4E5F", ""},
        {"A1B2C3D4E5", ""},
        {"A1B2C3D4E5F6", ""},
        {"Ａ1B2C3D4E5F", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExpandTaikeiCode(QString::fromUtf8(c.code)), QString::fromUtf8(c.expanded))
            << c.code;
    // A lump sum counts as 1 whatever its quantity, but zero stays zero. Other units are rounded
    // to the digits given, with the half going up: 12.345 becomes 12.35.
    EXPECT_EQ(double(RoundForUnit(QStringLiteral("式"), 1, 3, 0.3L)), 1.0);
    EXPECT_EQ(double(RoundForUnit(QStringLiteral("式"), 1, 3, 0)), 0.0);
    EXPECT_EQ(double(RoundForUnit(QStringLiteral("m3"), 1, 2, 12.345L)), 12.35);
}

TEST_F(UISLBooksTest, QOBBookOfAChangedDesign)
{
    Make(true, 1);
    const QJsonObject got = Write(true, QStringLiteral(R"(
out['rows'] = [[ws.cell(r, c).value for c in range(1, 14)] for r in range(1, 9)]
out['fmt'] = [[ws.cell(r, c).number_format for c in range(9, 13)] for r in range(5, 7)]
out['fill'] = [ws['B2'].fill.fgColor.rgb, ws['A2'].fill.fill_type]
)"));
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    EXPECT_EQ(got["paper"].toInt(), 9);
    EXPECT_EQ(got["orient"].toString(), QStringLiteral("landscape"));
    EXPECT_EQ(got["scale"].toInt(), 75);
    EXPECT_EQ(got["left"].toInt(), 20);
    EXPECT_EQ(got["top"].toInt(), 25);
    EXPECT_FALSE(got["grid"].toBool());
    EXPECT_TRUE(got["hiddenA"].toBool());
    // The print area is made of whole columns and starts at B, which leaves out the hidden code
    // column.
    EXPECT_TRUE(got["area"].toString().contains(QStringLiteral("$B:$M")))
        << got["area"].toString().toStdString();
    EXPECT_EQ(got["freeze"].toString(), QStringLiteral("B4"));
    const QJsonArray widths = got["widths"].toArray();
    // For 8.38 the sum is 8.38 * 7 = 58.66, rounded to 59 pixels, plus 5 is 64, and 64 / 7 gives a
    // stored width of about 9.14.
    const double expected[] = {24.25, 8.38, 8.38, 10.38, 22.13, 27.13, 33.63,
                               4.63,  8.38, 8.38, 8.38,  8.38,  10.25};
    // Stored as Excel stores them: whole pixels of a 7-pixel digit plus the 5-pixel padding.
    for (int i = 0; i < 13; ++i)
        EXPECT_NEAR(widths[i].toDouble(), (std::round(expected[i] * 7) + 5) / 7, 0.01) << i;
    const QJsonArray merged = got["merged"].toArray();
    // Single headings run down both heading rows, while the two quantity headings each span a pair
    // of columns.
    for (const char *m : {"A2:A3", "H2:H3", "I2:J2", "K2:L2", "M2:M3"})
        EXPECT_TRUE(merged.contains(QString::fromLatin1(m))) << m << zqtest::J(merged);

    const QJsonArray rows = got["rows"].toArray();
    // Takes rows and columns counted from 1 as in the sheet, while the JSON arrays count from 0.
    const auto cell = [&](int row, int col) { return rows.at(row - 1).toArray().at(col - 1); };
    EXPECT_EQ(cell(1, 1).toString(), QStringLiteral("R06"));
    EXPECT_TRUE(cell(2, 2).toString().endsWith(QStringLiteral("\n工事区分")));
    EXPECT_EQ(cell(3, 9).toString(), QStringLiteral("計算数量"));
    // The headings take rows 2 and 3, so the first item stands in row 4 and the item at index i in
    // row 4 + i.
    EXPECT_EQ(cell(4, 1).toString(), QStringLiteral("A043076109142175"));
    EXPECT_EQ(cell(4, 2).toString(), QStringLiteral("道路改良"));
    EXPECT_EQ(cell(5, 1).toString(), QStringLiteral("A043076109142175-2"));
    EXPECT_EQ(cell(5, 5).toString(), QStringLiteral("掘削"));
    EXPECT_EQ(cell(5, 6).toString(), QStringLiteral("規格掘削"));
    EXPECT_EQ(cell(5, 13).toString(), QStringLiteral("摘要掘削"));
    // Previous then current: calculated and design quantities, each by its own rounding.
    EXPECT_DOUBLE_EQ(cell(5, 9).toDouble(), 11.35);
    // The previous design quantity has its own digit count: 11.3 at 0 digits is 11, whereas the
    // current 12.3 keeps its one decimal.
    EXPECT_DOUBLE_EQ(cell(5, 10).toDouble(), 11.0);
    EXPECT_DOUBLE_EQ(cell(5, 11).toDouble(), 12.35);
    EXPECT_DOUBLE_EQ(cell(5, 12).toDouble(), 12.3);
    // A lump sum shows 1; a lower-case code gives no hierarchy code.
    EXPECT_TRUE(cell(6, 1).isNull()) << cell(6, 1).toString().toStdString();
    // The quantity given was 0.3, so the 1 comes from the unit and not from rounding.
    EXPECT_DOUBLE_EQ(cell(6, 11).toDouble(), 1.0);
    // An element stands in column 7; flag 9 writes no figures.
    EXPECT_EQ(cell(7, 7).toString(), QStringLiteral("普通作業員"));
    EXPECT_TRUE(cell(7, 9).isNull());
    // The element without the flag does get figures: 1.25 at one digit is 1.3.
    EXPECT_DOUBLE_EQ(cell(8, 12).toDouble(), 1.3);
    const QJsonArray fmt = got["fmt"].toArray();
    // Decimals padded to three places, so that the figures align; none for a lump sum.
    EXPECT_EQ(zqtest::J(fmt[0]),
              R"(["#,##0.00\" \"","#,##0\"    \"","#,##0.00\" \"","#,##0.0\"  \""])");
    // The lump-sum row has the format without decimals in all four columns, although its item
    // carries digit counts of 2 and 1.
    EXPECT_EQ(zqtest::J(fmt[1]),
              R"(["#,##0\"    \"","#,##0\"    \"","#,##0\"    \"","#,##0\"    \""])");
    // The palette's pale blue behind the headings.
    EXPECT_EQ(got["fill"].toArray().at(0).toString(), QStringLiteral("FF99CCFF"));
}

TEST_F(UISLBooksTest, QOBBookOfAnInitialDesignFillsTheFirstPairOnly)
{
    // With no revision there is no previous quantity to show, so the current pair moves into
    // columns 9 and 10, which hold the previous one in a changed design.
    Make(true, 0);
    const QJsonObject got = Write(true, QStringLiteral(R"(
out['row'] = [ws.cell(5, c).value for c in range(9, 13)]
)"));
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    const QJsonArray row = got["row"].toArray();
    EXPECT_DOUBLE_EQ(row[0].toDouble(), 12.35);
    EXPECT_DOUBLE_EQ(row[1].toDouble(), 12.3);
    EXPECT_TRUE(row[2].isNull());
    EXPECT_TRUE(row[3].isNull());
}

TEST_F(UISLBooksTest, GYOBookGivesContentsRowsABlock)
{
    Make(false, 0);
    // Thirteen rows reach the end of the last block: four items in rows 5 to 8, then the five
    // contents rows of the fifth.
    const QJsonObject got = Write(false, QStringLiteral(R"(
out['rows'] = [[ws.cell(r, c).value for c in range(1, 12)] for r in range(1, 14)]
out['heights'] = [ws.row_dimensions[r].height for r in range(9, 14)]
out['fmt'] = ws['F6'].number_format
)"));
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    EXPECT_EQ(got["paper"].toInt(), 8);
    EXPECT_EQ(got["orient"].toString(), QStringLiteral("landscape"));
    EXPECT_EQ(got["scale"].toInt(), 80);
    EXPECT_EQ(got["left"].toInt(), 25);
    // The heading row repeated on each printed page is also the last one above the frozen pane.
    EXPECT_EQ(got["titles"].toString(), QStringLiteral("$4:$4"));
    EXPECT_EQ(got["freeze"].toString(), QStringLiteral("A5"));
    const QJsonArray rows = got["rows"].toArray();
    const auto cell = [&](int row, int col) { return rows.at(row - 1).toArray().at(col - 1); };
    EXPECT_EQ(cell(1, 2).toString(), QStringLiteral("数量総括表（条件整理）"));
    EXPECT_EQ(cell(2, 2).toString(), QStringLiteral("   工事名　県道改良工事"));
    EXPECT_EQ(cell(4, 8).toString(), QStringLiteral("積算内容"));
    EXPECT_EQ(cell(4, 11).toString(), QStringLiteral("施工歩掛ｺｰﾄﾞ"));
    // One row per item from row 5; the indented name and the level digit as the grid shows them.
    EXPECT_EQ(cell(5, 1).toString(), QStringLiteral("1"));
    EXPECT_EQ(cell(5, 2).toString(), QStringLiteral("道路改良"));
    // One full-width blank for each level below the first, so three for level 4.
    EXPECT_EQ(cell(6, 2).toString(), QStringLiteral("\u3000\u3000\u3000掘削"));
    // This form puts the design quantity before the calculated one, the reverse of the QOB form.
    EXPECT_DOUBLE_EQ(cell(6, 5).toDouble(), 12.3);
    EXPECT_DOUBLE_EQ(cell(6, 6).toDouble(), 12.35);
    EXPECT_EQ(got["fmt"].toString(), QStringLiteral("#,##0.00\" \""));
    // The element of five contents rows takes rows 9-13, columns 1-7 merged over them.
    EXPECT_EQ(cell(9, 8).toString(), QStringLiteral("J1"));
    // The block ends at row 9 + 5 - 1 = 13, with the fifth contents entry in it.
    EXPECT_EQ(cell(13, 10).toString(), QStringLiteral("基準5"));
    const QJsonArray merged = got["merged"].toArray();
    for (const char *m : {"A9:A13", "G9:G13", "H4:I4"})
        EXPECT_TRUE(merged.contains(QString::fromLatin1(m))) << m << zqtest::J(merged);
    // The contents columns must stay unmerged, since each of their rows holds an entry of its own.
    EXPECT_FALSE(merged.contains(QStringLiteral("H9:H13")));
    for (const QJsonValue h : got["heights"].toArray())
        EXPECT_DOUBLE_EQ(h.toDouble(), 30.0);
}

namespace {

// The head written on one page of eight columns from row 1: the rows it took and its texts.
QJsonObject WriteHead(const TUISLHead &head, int &rows)
{
    const QString file = zqtest::TempRoot() + QStringLiteral("/head.xlsx");
    TXlsOleBook book(nullptr);
    OpenBook(book, file);
    // The sheet has to exist and be selected before the page head writes through the book.
    book.GetSheets()->AddSheet(QStringLiteral("一覧"), -1);
    book.GetSheets()->SelectSheet(QStringLiteral("一覧"));
    TPrnSheetInfo info;
    info.Book = &book;
    // Eight columns put the right-hand items in column 8, which is why the script reads columns 1
    // and 8.
    info.OutCols = 8;
    TPageState state;
    TPageHead page(info, state);
    WriteUISLHead(page, head);
    // OutRow is the next row to write, so the rows taken are one less; it is read after the head
    // has been written.
    rows = state.OutRow - 1;
    EXPECT_EQ(book.CloseBook(file, true), 0);
    return zqtest::Python(QStringLiteral(R"(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps({'cells': [[ws.cell(r, c).value for c in (1, 8)] for r in range(1, 6)],
                  'size': ws['A1'].font.sz}, ensure_ascii=False))
)"),
                          file);
}

} // namespace

TEST(UISLHeadTest, TitleNamesTheRevisionAndHeadItemsAreCutByBytes)
{
    TUISLConfigObj config;
    config.NKaiTitle = true;
    // The revision number is written with a full-width digit.
    EXPECT_EQ(UISLTitle(config, 2), QStringLiteral("第２回 入力支援リスト"));
    config.CalcName = true;
    config.CalcNameBuf = QStringLiteral("数量総括");
    config.NKaiTitle = false;
    // With the revision title off, the configured name is the whole title.
    EXPECT_EQ(UISLTitle(config, 2), QStringLiteral("数量総括"));

    // 40 double-byte characters: 30 bytes a line, the third line empty.
    const QString name = QString(20, QChar(u'県')) + QString(20, QChar(u'道'));
    TUISLHead head{QStringLiteral("第２回 入力支援リスト"),
                   true,
                   true,
                   true,
                   QStringLiteral("設計書名"),
                   QStringLiteral("事業区分"),
                   QStringLiteral("工事区分"),
                   name,
                   QString(20, QChar(u'事')),
                   QStringLiteral("改良")};
    int rows = 0;
    QJsonObject got = WriteHead(head, rows);
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    // The title and the three lines of the long name; the right-hand items share rows 2 and 3 with
    // it and add none.
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(got["size"].toDouble(), 16.0);
    const QJsonArray cells = got["cells"].toArray();
    // Here col is an index into the pair the script returns: 0 is column 1 and 1 is column 8.
    const auto cell = [&](int row, int col) {
        return cells.at(row - 1).toArray().at(col).toString();
    };
    EXPECT_EQ(cell(1, 0), QStringLiteral("第２回 入力支援リスト"));
    // A double-byte character takes two bytes, so a 30-byte line holds 15 of them, and the 40
    // characters fall into 15, 15 and 10. The later lines begin with four full-width blanks in
    // place of the caption.
    EXPECT_EQ(cell(2, 0), QStringLiteral("設計書名：") + name.left(15));
    EXPECT_EQ(cell(3, 0), QStringLiteral("　　　　") + name.mid(15, 15));
    EXPECT_EQ(cell(4, 0), QStringLiteral("　　　　") + name.mid(30));
    // 事業区分 cut to 30 bytes; 工事区分 padded with blanks to 30 bytes.
    EXPECT_EQ(cell(2, 1), QStringLiteral("事業区分：") + QString(15, QChar(u'事')));
    // 改良 takes 4 bytes, which leaves 26 single-byte blanks to reach 30.
    EXPECT_EQ(cell(3, 1), QStringLiteral("工事区分：改良") + QString(26, QChar(u' ')));
    // mid(5) skips the four characters of the caption and its colon, so the value alone is
    // measured.
    EXPECT_EQ(Cp932Length(cell(3, 1).mid(5)), 30);

    // Nothing printed: the title and a blank row.
    head.KojiName = head.JigoKbn = head.KojiKbn = false;
    got = WriteHead(head, rows);
    ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
    EXPECT_EQ(rows, 2);
    // The second row is counted in the head but holds no value, which the script returns as null.
    EXPECT_EQ(got["cells"].toArray().at(1).toArray().at(0), QJsonValue());
}
