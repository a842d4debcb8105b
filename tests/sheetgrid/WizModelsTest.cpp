// The import wizard's mapping and lines, and the export wizard's CSV, without their windows.
#include "ZqTest.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/WizInpModel.h"
#include "sheetgrid/WizOutModel.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::CellCode;

namespace {

// Builds small sheets in memory and checks the lines of text that the two wizard models make for
// them. TargetSheet turns a list of TColumn into sheet columns. The import tests load a table with
// SetTable and then call BuildChoices with the sheet, since the first mapping depends on both, and
// read the outcome through ImportLines. ExportSheet adds cell contents to a TargetSheet; the
// export tests pick fields by column name, set the switches and read CsvLines or the file WriteCsv
// leaves. Sheet columns and rows count from 1, file columns and rows from 0.
struct TColumn
{
    const char *name;
    uint8_t type;
    uint8_t memoInput;
    uint8_t align;
};

// A sheet with one header row and the given columns; their first data row cells carry the type,
// memo input and alignment the wizards read.
class TargetSheet
{
public:
    // The attributes go to the default cell of each column, so a test can use a column without
    // writing a data cell first. The row count includes the header row: the default of 6 leaves
    // five data rows.
    explicit TargetSheet(std::initializer_list<TColumn> cols, int rows = 6)
    {
        sheet = book.GetSheet(book.AddSheet(QStringLiteral("数量計算書")));
        sheet->SetColCount(int(cols.size()));
        sheet->SetRowCount(rows);
        sheet->SetFixedRows(1);
        int c = 1;
        for (const TColumn &col : cols) {
            sheet->GetColRecord(c, 1)->Name = QString::fromUtf8(col.name);
            TCellObj *def = sheet->GetColRecord(c, 1)->DefCell.get();
            def->DataType = col.type;
            def->MemoInput = col.memoInput;
            def->HAlign = col.align;
            ++c;
        }
    }
    TBook book;
    // Points into book, so it is valid only as long as this object lives.
    TSheet *sheet = nullptr;
};

TImportTable Table(int cols, std::initializer_list<QStringList> rows)
{
    return TImportTable{cols, rows};
}

// 測点 (station), 単距離 (distance), 幅員 (number), 摘要 (text).
TargetSheet SurveySheet()
{
    // The object is constructed directly in the caller's variable, so its sheet pointer goes on
    // pointing into its own book. A memo input of 255 stands for a column without memo.
    return TargetSheet{{"測点", DtStation, 255, HaLeft},
                       {"単距離", DtDistance, 255, HaRight},
                       {"幅員", DtNumber, MiAbove, HaRight},
                       {"摘要", DtText, 255, HaLeft}};
}

} // namespace

TEST(WizInpModel, FileColumnsMapByPositionAndTheRestIsNotImported)
{
    TargetSheet target = SurveySheet();
    TWizInpModel model;
    model.SetTable(ReadCsvTable(QStringLiteral(ZQ_TEST_DATA_DIR "/wizard-import.csv")));
    model.BuildChoices(target.sheet);
    // Four sheet columns plus the entry for no import, which has index 0. Choice n is therefore
    // sheet column n. The size is asserted because the lines below index the list.
    ASSERT_EQ(model.Choices().size(), 5u);
    EXPECT_EQ(model.Choices()[0].Name, QStringLiteral("[取込なし]"));
    EXPECT_EQ(model.Choices()[2].Name, QStringLiteral("単距離"));
    EXPECT_EQ(model.Choices()[2].DataType, DtDistance);
    EXPECT_EQ(model.Choices()[2].HAlign, HaRight);
    EXPECT_EQ(model.Choices()[3].MemoInput, MiAbove);
    // The file has a fifth column with no sheet column left for it, so it maps to 0 and its values
    // are missing from the lines below.
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(model.Mapping(c), c < 4 ? c + 1 : 0) << c;
    // The file's heading row is imported like the others until it is deleted. Fields with a comma
    // or a quote are quoted again, with inner quotes doubled. The line of No.1 has an empty last
    // field and so ends in two commas, one separator and one extra.
    EXPECT_EQ(model.ImportLines(), (QStringList{
                                       QStringLiteral("測点,単距離,幅員,摘要"),
                                       QStringLiteral("No.0,0,5.5,\"起点, 舗装\""),
                                       QStringLiteral("No.1,20,5.75,,"),
                                       QStringLiteral("No.1+5.5,5.5,6,\"\"\"旧\"\"道路\""),
                                       QStringLiteral("No.2,14.5,6.25,終点"),
                                   }));
}

TEST(WizInpModel, MappingRefusesASecondTextColumnButJoinsStations)
{
    TargetSheet target = SurveySheet();
    TWizInpModel model;
    model.SetTable(Table(4, {{QStringLiteral("No."), QStringLiteral("1"), QStringLiteral("+5"),
                              QStringLiteral("メモ")}}));
    model.BuildChoices(target.sheet);
    // The steps run on one model and build on each other. File column 2 must first give up 幅員, and
    // column 1 単距離, before both can join column 0 on 測点. A refused step has to leave the mapping
    // as it was.
    const struct
    {
        int col, choice;
        bool taken;
    } steps[] = {
        {3, 4, true},                 // 摘要 stays where it is
        {2, 4, false},                // 摘要 a second time
        {2, 2, false},                // 単距離 is column 1's
        {2, 0, true},                 // none may repeat
        {1, 0, true},  {2, 1, true},  // 測点 twice: a station takes several columns
        {1, 1, true},  {9, 1, false}, // no such file column
        {0, 7, false},                // no such choice
    };
    for (const auto &s : steps)
        EXPECT_EQ(model.SetMapping(s.col, s.choice), s.taken) << s.col << " -> " << s.choice;
    EXPECT_EQ(model.Mapping(2), 1);
    // Station parts are joined in column order; 単距離 and 幅員 have nothing.
    EXPECT_EQ(model.ImportLines(), QStringList{QStringLiteral("No.1+5,,,メモ")});
}

// A line whose last target field is empty gets one comma more than its separators. With four
// target columns, a and b give the three separators of "a,b,," and then the extra one. A row
// without fields gives four commas, so it still makes a line.
TEST(WizInpModel, LastEmptyFieldGetsAnExtraComma)
{
    TargetSheet target = SurveySheet();
    TWizInpModel model;
    model.SetTable(
        Table(2, {{QStringLiteral("a"), QStringLiteral("b")}, {}, {QStringLiteral("x,y")}}));
    model.BuildChoices(target.sheet);
    EXPECT_EQ(model.ImportLines(), (QStringList{QStringLiteral("a,b,,,"), QStringLiteral(",,,,"),
                                                QStringLiteral("\"x,y\",,,,")}));
    // One target column: an empty field alone is quoted, then the comma follows.
    TargetSheet single{{"測点", DtStation, 255, HaLeft}};
    // Building the choices again for another sheet maps the same table anew: b has no target
    // column now and drops out.
    model.BuildChoices(single.sheet);
    EXPECT_EQ(model.ImportLines(), (QStringList{QStringLiteral("a"), QStringLiteral("\"\","),
                                                QStringLiteral("\"x,y\"")}));
}

TEST(WizInpModel, DeletedRowsAreNotImported)
{
    TargetSheet target{{"測点", DtStation, 255, HaLeft}};
    TWizInpModel model;
    TImportTable table{2, {}};
    for (int i = 0; i < 8; ++i)
        table.Rows.push_back({QString::number(i)});
    model.SetTable(table);
    model.BuildChoices(target.sheet);
    // The indexes are unsorted, 3 comes twice and 42 does not exist. They all refer to the rows as
    // they were before the call. Removing them one after another from the front would go wrong:
    // once row 0 is gone, index 3 would hit the row holding 4.
    model.DeleteRows({7, 0, 3, 3, 4, 42});
    EXPECT_EQ(model.ImportLines(), (QStringList{QStringLiteral("1"), QStringLiteral("2"),
                                                QStringLiteral("5"), QStringLiteral("6")}));
}

// Layout 0 has no memo cells. In layout 1 the distance has them on even grid rows and the number
// on odd ones; in layout 2 both have them on even rows. The table has no rows here, as the answer
// needs only the mapping and the row number.
TEST(WizInpModel, MemoCellsFollowLayoutTypeAndRowParity)
{
    TargetSheet target = SurveySheet();
    TWizInpModel model;
    model.SetTable(Table(5, {}));
    model.BuildChoices(target.sheet); // station, distance, number, text, none
    // Rows are grid rows: the first file row is row 2.
    const struct
    {
        int layout;
        int col;
        bool row2, row3;
    } cases[] = {
        {0, 1, false, false}, {0, 2, false, false}, {1, 0, false, false},
        {1, 3, false, false}, {1, 4, false, false}, // station, text, none
        {1, 1, true, false},  {1, 2, false, true},  // distance: even rows; number: odd rows
        {2, 1, true, false},  {2, 2, true, false},  {2, 0, false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(model.IsMemoCell(c.layout, c.col, 2), c.row2) << c.layout << "/" << c.col;
        EXPECT_EQ(model.IsMemoCell(c.layout, c.col, 3), c.row3) << c.layout << "/" << c.col;
    }
}

TEST(WizInpModel, LayoutOfSheetKinds)
{
    // Layout 0 is returned for an enabled kind as well as for the disabled ones, so the layout
    // alone does not tell whether the kind is supported.
    const struct
    {
        int32_t kind;
        int layout;
        bool enabled;
    } cases[] = {
        {0x441000, 0, true},  {0x441100, 1, true}, {0x451300, 1, true}, {0x452500, 1, true},
        {0x442700, 1, true},  {0x453200, 2, true}, {0x441F05, 2, true}, {0x443100, 0, false},
        {0x101100, 0, false}, {0, 0, false},
    };
    for (const auto &c : cases) {
        // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
        // fails.
        bool enabled = !c.enabled;
        EXPECT_EQ(TWizInpModel::LayoutOfKind(c.kind, enabled), c.layout) << std::hex << c.kind;
        EXPECT_EQ(enabled, c.enabled) << std::hex << c.kind;
    }
}

// ---------------------------------------------------------------- export

namespace {

// 摘要 (text), 測点 (station), 土量 (number, memo above), a nameless column, 単距離
// (distance), 区分 (an expression column), with header texts and four data rows of which the
// second is unmodified.
class ExportSheet : public TargetSheet
{
public:
    ExportSheet()
        : TargetSheet({{"摘要", DtText, 255, HaLeft},
                       {"測点", DtStation, 255, HaLeft},
                       {"土量", DtNumber, MiAbove, HaRight},
                       {"  ", DtText, 255, HaLeft},
                       {"単距離", DtDistance, 255, HaRight},
                       {"区分", DtExpression, 255, HaLeft}},
                      5)
    {
        // The header texts differ from the column names for 土量, 単距離 and the nameless column. This
        // shows that fields are picked by name while the title line takes the header cell.
        const char *heads[] = {"摘要", "測点", "土量(m3)", "空き", "距離(m)", "区分"};
        for (int c = 1; c <= 6; ++c)
            Set(c, 1, heads[c - 1]);
        Set(2, 2, "No.0"), Set(3, 2, "12.5"), Set(3, 2, "1.25", 1), Set(5, 2, "0");
        // This row is marked unmodified below, so neither No.0+10 nor 99 may turn up in an export.
        Set(2, 3, "No.0+10"), Set(3, 3, "99");
        // The text needs quoting for both its comma and its quotes. The numbers are stored with a
        // thousands separator and trailing zeros, which the export drops: 1,234.5 becomes 1234.5
        // and 25.00 becomes 25.
        Set(1, 4, "\"旧\"道路, 右岸"), Set(2, 4, "No.1+5"), Set(3, 4, "1,234.5"),
            Set(5, 4, "25.00"), Set(6, 4, "1+1");
        Set(1, 5, "終点～①"), Set(2, 5, "No.2"), Set(4, 5, "出ない");
        // Calculation is switched on before the formula is entered; the export then writes its
        // result, 6, and not "=2*3".
        sheet->AutoCalc = 1;
        sheet->SetCellValue(3, 5, false, true, QStringLiteral("=2*3"), 0);
        // Set after the cells are filled, so that no write above can change the flags any more.
        for (int r = 2; r <= 5; ++r)
            sheet->GetRowRecord(r, 1)->Modified = r != 3;
    }
    // Writes the text straight into the cell, past the sheet's input handling, so it is stored
    // exactly as given. Index 0 is the value, index 1 the memo.
    void Set(int col, int row, const char *text, int index = 0)
    {
        sheet->CellForWrite(col, row)->Texts[index] = QString::fromUtf8(text);
    }
};

// Sets all three switches on every call, so nothing carries over from the call before.
QStringList Lines(TWizOutModel &model, bool title, bool data, bool memo)
{
    model.Title = title;
    model.Data = data;
    model.Memo = memo;
    return model.CsvLines();
}

} // namespace

TEST(WizOutModel, ItemsAreTheNamedColumnsAndMoveBetweenLists)
{
    ExportSheet s;
    TWizOutModel model(s.sheet);
    const QStringList all{QStringLiteral("摘要"), QStringLiteral("測点"), QStringLiteral("土量"),
                          QStringLiteral("単距離"), QStringLiteral("区分")};
    EXPECT_EQ(model.SysFields(), all);
    EXPECT_TRUE(model.MemoEnabled());
    // Fields keep the order in which they were added, not that of the sheet. The second 土量 and the
    // unknown name are ignored.
    model.AddField(QStringLiteral("土量"));
    model.AddField(QStringLiteral("土量"));
    model.AddField(QStringLiteral("無い"));
    model.AddField(QStringLiteral("摘要"));
    EXPECT_EQ(model.OutFields(), (QStringList{QStringLiteral("土量"), QStringLiteral("摘要")}));
    // Index 5 is past the end and does nothing; index 0 then removes 土量.
    model.RemoveField(5);
    model.RemoveField(0);
    EXPECT_EQ(model.OutFields(), QStringList{QStringLiteral("摘要")});
    // 摘要 is still in the list, yet the result is in sheet order without a duplicate.
    model.AddAllFields();
    EXPECT_EQ(model.OutFields(), all);
    model.ClearFields();
    EXPECT_TRUE(model.OutFields().isEmpty());

    TargetSheet plain{{"測点", DtStation, 255, HaLeft}};
    TWizOutModel noMemo(plain.sheet);
    EXPECT_FALSE(noMemo.MemoEnabled());
    EXPECT_FALSE(noMemo.Memo);
    EXPECT_TRUE(noMemo.Data);
}

TEST(WizOutModel, LinesFollowTheDataAndMemoSwitches)
{
    ExportSheet s;
    TWizOutModel model(s.sheet);
    model.AddField(QStringLiteral("測点"));
    model.AddField(QStringLiteral("土量"));
    model.AddField(QStringLiteral("単距離"));
    // Row 3 is unmodified and never written.
    EXPECT_EQ(Lines(model, false, true, false),
              (QStringList{QStringLiteral("No.0,12.5,0"), QStringLiteral("No.1+5,1234.5,25"),
                           QStringLiteral("No.2,6,")}));
    // Only memo: 土量 has memo input and gives its memo; the others have none and give values.
    EXPECT_EQ(Lines(model, false, false, true),
              (QStringList{QStringLiteral("No.0,1.25,0"), QStringLiteral("No.1+5,,25"),
                           QStringLiteral("No.2,,")}));
    // With data and memo both off, the written rows still give a line each, holding only
    // separators.
    EXPECT_EQ(Lines(model, true, false, false),
              (QStringList{QStringLiteral("測点,土量(m3),距離(m)"), QStringLiteral(",,"),
                           QStringLiteral(",,"), QStringLiteral(",,")}));
    // Three modified rows with a value line and a memo line each, and no title line.
    EXPECT_EQ(Lines(model, false, true, true).size(), 6);
}

// The file is compared byte for byte with the one wizard_export_expected.py writes.
TEST(WizOutModel, CsvFileMatchesThePythonWrittenOne)
{
    ExportSheet s;
    TWizOutModel model(s.sheet);
    for (const char *item : {"摘要", "測点", "土量", "単距離", "区分"})
        model.AddField(QString::fromUtf8(item));
    model.Title = true;
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("数量計算書.csv"));
    model.WriteCsv(out);
    QFile written(out), expected(QStringLiteral(ZQ_TEST_DATA_DIR "/wizard-export-expected.csv"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected.readAll());
}

// The text is checked before the output file is opened for writing, so a failed export leaves an
// existing file as it was. The error names both the character and the file.
TEST(WizOutModel, CharacterShiftJisLacksIsRefusedBeforeTheFileIsTouched)
{
    ExportSheet s;
    s.Set(1, 2, "𠮷野家");
    TWizOutModel model(s.sheet);
    model.AddField(QStringLiteral("摘要"));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("既存.csv"));
    {
        // The inner block closes the file, so its contents are on disk before the export runs.
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }
    try {
        model.WriteCsv(out);
        ADD_FAILURE() << "written";
    } catch (const EZQError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("𠮷"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("既存.csv")));
    }
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old\r\n"));
}
