// The water-supply quantity workbooks: the header look-up by occurrence, the rows read into 細別
// with their detail rows and condition answers, the pooled groups, twin numbering, and the
// workbooks of a design's Excel folder (made by openpyxl) on both databases: a stray far cell
// changes nothing, an entry without a book adds nothing, one of random bytes is named.
#include "handover/waterworks/WaterBooks.h"

#include "DbTestFixture.h"
#include "WaterFixture.h"
#include "ZqTest.h"
#include "database/DesignTables.h"
#include "output/XlsFolder.h"
#include "output/XlsObject.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest::water;

namespace {

// The tree as text, one item a line: level, name, kika, unit, twin number and detail rows.
QStringList Dump(const TTrNodePosList &group)
{
    QStringList lines;
    for (int i = 0; i < group.Count(); ++i) {
        const TTreeItem &t = *group[i]->Item;
        QString line = QString(t.Level * 2 - 2, u' ') + QStringLiteral("%1 %2|%3|%4|%5")
                                                            .arg(t.Level)
                                                            .arg(t.Name, t.Kika, t.Unit)
                                                            .arg(t.TwinNumber);
        if (t.Details)
            for (int k = 0; k < t.Details->Count(); ++k) {
                const TSL6Item &d = *(*t.Details)[k];
                line += QStringLiteral(" [%1 %2 %3 %4 %5 %6")
                            .arg(d.Code, d.Name, d.Kika, d.Unit, d.PremiumClass, d.Quantity);
                for (int a = 0; a < d.Answers.Count(); ++a)
                    line += QStringLiteral(" %1=%2")
                                .arg(d.Answers[a]->Column)
                                .arg(d.Answers[a]->Answer);
                line += u']';
            }
        lines << line;
        lines << Dump(*group[i]->Children);
    }
    return lines;
}

const QStringList kFixtureTree = {
    QStringLiteral("1 数量表||式|0"),
    QStringLiteral("  2 準備工||式|0"),
    QStringLiteral("    3 準備||式|0"),
    QStringLiteral("      4 *|規格0|式|0"),
    QStringLiteral("  2 土工||式|0"),
    QStringLiteral("    3 掘削工||式|0"),
    QStringLiteral(
        "      4 床掘り|規格A|m3|0 [C001 床掘り掘削 BH0.45 m3 11 120.5 1=条件1 3=条件3]"),
    QStringLiteral("      4 床掘り|規格A|m3|1 [C002 残土処理  m3  50]"),
    QStringLiteral("    3 材料||式|0"),
    QStringLiteral("      4 材料||式|0 [Z001 管  本  ] [Z002 弁類  個  ]"),
    QStringLiteral("  2 共通仮設費||式|0"),
    QStringLiteral("    3 運搬||式|0"),
    QStringLiteral("      4 運搬費||式|0 [K001   式  ] [K002     ]"),
};

TEST(WaterBooksTest, SummarySheetIsReadIntoItemsDetailRowsAndAnswers)
{
    TTreeList tree;
    ReadSummarySheet(Sheet(FixtureRows()), QStringLiteral("数量表"), tree);
    NumberTwinItems(tree.Root);
    EXPECT_EQ(Dump(tree.Root), kFixtureTree);
    // Water ordinals count the items as added; 細別 are made by the composition.
    ASSERT_EQ(tree.Count(), 13);
    for (int i = 0; i < tree.Count(); ++i) {
        EXPECT_EQ(tree[i]->WaterOrdinal, i + 1);
        EXPECT_EQ(tree[i]->Composition, tree[i]->Level == 4);
    }
    const TTrNodePos *earthwork = (*tree.Root[0]->Children)[1];
    const TTreeItem &materials = *(*(*earthwork->Children)[1]->Children)[0]->Item;
    ASSERT_TRUE(materials.Details);
    ASSERT_EQ(materials.Details->Count(), 2);
    EXPECT_EQ((*materials.Details)[1]->Ordinal, 1);
}

TEST(WaterBooksTest, SheetWithoutAllTwelveHeadersAddsNothing)
{
    const struct
    {
        const char *what;
        std::function<void(TBookCells &)> change;
    } cases[] = {
        {"工種 only twice", [](TBookCells &c) { c[1].erase(cL2); }},
        {"the third 工種 holds a line break",
         [](TBookCells &c) { c[3][cL2] = QStringLiteral("工\n種"); }},
        {"no fifth 規格", [](TBookCells &c) { c[3].erase(cSpec5); }},
        {"no 単位数量",
         [](TBookCells &c) {
             c[3].erase(cUnitQty);
             c[1].erase(cUnitQty);
         }},
        {"headers below row 3",
         [](TBookCells &c) {
             c[4] = c[3];
             c.erase(3);
         }},
    };
    for (const auto &k : cases) {
        TBookCells cells = Sheet(FixtureRows());
        k.change(cells);
        TTreeList tree;
        ReadSummarySheet(cells, QStringLiteral("数量表"), tree);
        EXPECT_EQ(tree.Count(), 0) << k.what;
    }
    // Blanks and control characters around a header are trimmed.
    TBookCells cells = Sheet(FixtureRows());
    cells[3][cL2] = QStringLiteral("\t 工種\u3000\x01");
    TTreeList tree;
    ReadSummarySheet(cells, QStringLiteral("数量表"), tree);
    EXPECT_EQ(tree.Count(), 13);
}

TEST(WaterBooksTest, TwinsAreNumberedByFoldedNameWithinTheirGroup)
{
    TTreeList tree;
    tree.AddWaterItem(1, QStringLiteral("A"), QString(), QStringLiteral("式"));
    tree.AddWaterItem(2, QStringLiteral("ｶﾞｽ管"), QString(), QStringLiteral("式"));
    tree.AddWaterItem(2, QStringLiteral("ガス管"), QString(), QStringLiteral("式"));
    tree.AddWaterItem(2, QStringLiteral("ＡＢＣ"), QString(), QStringLiteral("式"));
    tree.AddWaterItem(2, QStringLiteral("abc"), QString(), QStringLiteral("式"));
    tree.AddWaterItem(3, QStringLiteral("ガス管"), QString(), QStringLiteral("式"));
    EXPECT_FALSE(tree.AddWaterItem(3, QString(), QString(), QStringLiteral("式")));
    EXPECT_EQ(FoldName(QStringLiteral("ガス管ＡＢＣ１")), QStringLiteral("ｶﾞｽ管abc1"));
    NumberTwinItems(tree.Root);
    std::vector<int> twins;
    for (int i = 0; i < tree.Count(); ++i)
        twins.push_back(tree[i]->TwinNumber);
    // ｶﾞｽ管 and ガス管 fold alike, as do ＡＢＣ and abc; the level-3 item is alone in its group.
    EXPECT_EQ(twins, (std::vector<int>{0, 0, 1, 0, 1, 0}));
}

class WaterFolderTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        zqtest::MakeWorkTable<TTblEXW>(Db());
    }
    void Store(const QString &name, const QByteArray &stream)
    {
        TXlsFolder folder;
        folder.Load(Db(), work);
        TXlsFolderEntry &e = folder.AddRow();
        e.Name = name;
        if (!stream.isEmpty())
            e.Container->LoadFromStreamEx(stream, 1);
        folder.Save(Db(), work);
    }
    const QString work = QStringLiteral("0001");
    QTemporaryDir dir;
};

TEST_P(WaterFolderTest, FolderBooksAreReadInTheFolderOrder)
{
    const QByteArray book = FixtureBook(dir.path(), false);
    const QByteArray stray = FixtureBook(dir.path(), true);
    ASSERT_FALSE(book.isEmpty());
    ASSERT_FALSE(stray.isEmpty());
    Store(QStringLiteral("数量表"), ExcelObjectStream(book, QStringLiteral("数量表.xlsx")));
    Store(QStringLiteral("空"), QByteArray()); // "NO DATA!"
    Store(QStringLiteral("第2表"), ExcelObjectStream(stray, QStringLiteral("第2表.xlsx")));

    TTreeList tree;
    ReadExcelFolderBooks(Db(), work, tree);
    NumberTwinItems(tree.Root);
    // The second book reads as the first, its stray cell at the sheet's last row and column
    // adding nothing.
    QStringList expected = kFixtureTree;
    for (const QString &line : kFixtureTree)
        expected << QString(line).replace(QStringLiteral("数量表"), QStringLiteral("第2表"));
    // The two top items are siblings of different names: no twins among them.
    EXPECT_EQ(Dump(tree.Root), expected);
}

TEST_P(WaterFolderTest, EntryThatHoldsNoWorkbookIsNamed)
{
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) & 0xff);
    Store(QStringLiteral("壊れた表"),
          ExcelObjectStream(FixtureBook(dir.path(), false), QStringLiteral("壊れた表.xlsx")));
    // Random bytes stored as the entry's object.
    TXlsFolder folder;
    folder.Load(Db(), work);
    ASSERT_EQ(folder.Rows.size(), 1u);
    auto *bytes = dynamic_cast<TObjectBytes *>(folder.Rows[0]->Container.get());
    ASSERT_NE(bytes, nullptr);
    bytes->SetContent(noise, 1);
    folder.Rows[0]->Changed = true;
    folder.Save(Db(), work);

    TTreeList tree;
    try {
        ReadExcelFolderBooks(Db(), work, tree);
        ADD_FAILURE() << "no error";
    } catch (const EZQError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("「壊れた表」")))
            << e.Message().toStdString();
    }
}

ZQ_DB_TEST_SUITE(WaterFolderTest);

} // namespace
