// The cost forms print without its window: the kinds' names from their own names, the collection
// over the sample design (design breakdown from the cost build-up sheet, the 代価表's tables
// numbered across sheets, the registered prices), its reuse and its abort, and the print and
// Excel runs checked on the pages and on the book read back.
#include "costcalc/printouts/CostFormsPrint.h"
#include "ControllerFixture.h"
#include "SampleWorkFixture.h"
#include "ZqTest.h"
#include "controls/VstNodes.h"
#include "database/DesignTables.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/ImportFile.h"

#include <QTemporaryDir>

using namespace zq;
using namespace zq::printouts;
using namespace Qt::StringLiterals;

namespace {

TEST(CostPrintFrameTest, KindNamesComeFromTheOwnNames)
{
    TDbZQ db;
    TCostFormsPrint frame(db);
    frame.SetFormNames({{true, u"内訳"_s},
                        {true, u"ＮＡＩＹＡＫＵ"_s},
                        {true, u"naiyaku"_s},
                        {true, u"   "_s},
                        {false, u"使わない"_s},
                        {true, u"a/b"_s}});
    struct Expected
    {
        QString sheet, title;
    };
    const std::vector<Expected> expected{
        {u"内訳"_s, u"内訳"_s},
        {u"ＮＡＩＹＡＫＵ"_s, u"ＮＡＩＹＡＫＵ"_s},
        // Equal to the one before in half-width lower case: the second of that name.
        {u"naiyaku~2"_s, u"naiyaku"_s},
        // A blank own name keeps the default name on the sheet and its blanks as the title.
        {u"登録単価"_s, u"   "_s},
        {u"工場管理費内訳"_s, u"工場管理費内訳"_s},
        {u"a b"_s, u"a/b"_s},
        {u"現場管理費内訳"_s, u"現場管理費内訳"_s},
    };
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(frame.Kinds[k].SheetName, expected[k].sheet) << k;
        EXPECT_EQ(frame.Kinds[k].Title, expected[k].title) << k;
    }
    EXPECT_TRUE(frame.AnyChecked());
    for (TCostPrintKind &kind : frame.Kinds)
        kind.Checked = false;
    EXPECT_FALSE(frame.AnyChecked());
    EXPECT_EQ(SafeDocumentName(u"県道1/2号.改良"_s), u"県道1／2号．改良"_s);
}

TEST(CostPrintFrameTest, TablesAreNumberedInOrderAndReferencesFollow)
{
    TSekPaPrnOptList_TNK tables;
    const auto table = [&](qint32 no, qint16 jisu, qint32 order) -> TSekPaPrnOptItem_TNK & {
        TSekPaPrnOptItem_TNK &t = *tables.AddItem();
        t.TankaNo = no;
        t.Jisu = jisu;
        t.Order = order;
        return t;
    };
    TSekPaPrnOptItem_TNK &second = table(10, 2, 1);
    table(20, 1, 2);
    table(30, 1, 3);
    const auto row = [](TSekPaPrnOptItem_TNK &t, const QString &code, qint32 ref) {
        TSekPaPrnOptItem_TNK_M &m = *t.Rows.AddItem();
        m.Code = code;
        m.RefTankaNo = ref;
    };
    row(second, u"C1"_s, 30);
    row(second, u"C2"_s, 99);   // a table not printed
    row(second, QString(), 20); // a total row refers to nothing
    TSekPaPrnOptList_UWK breakdown;
    for (const auto &[level, no] : std::vector<std::pair<int, int>>{{4, 10}, {3, 20}, {4, 0}}) {
        TSekPaPrnOptItem_UWK &u = *breakdown.AddItem();
        u.Level = level;
        u.TankaNo = no;
    }
    NumberPriceTables(tables, breakdown);
    std::vector<int> order;
    for (int i = 0; i < tables.Count(); ++i)
        order.push_back(tables[i]->TankaNo * 10 + tables[i]->TankaHyoNo);
    EXPECT_EQ(order, (std::vector<int>{201, 302, 103}));
    EXPECT_EQ(second.Rows[0]->RefTankaHyoNo, 2);
    EXPECT_EQ(second.Rows[1]->RefTankaHyoNo, 0);
    EXPECT_EQ(second.Rows[2]->RefTankaHyoNo, 0);
    EXPECT_EQ(breakdown[0]->TankaHyoNo, 3);
    EXPECT_EQ(breakdown[1]->TankaHyoNo, 0); // only 細別 carry a table number
}

class CostFormsSampleTest : public SampleWorkTest
{
protected:
    void SetUp() override
    {
        SampleWorkTest::SetUp();
        db.FormulaServices = std::make_unique<TFormulaServices>();
        ASSERT_TRUE(db.Login());
        ASSERT_TRUE(db.OpenDesignTree(disp, false));
        frame.Tree = &nodes;
        frame.Job.Options = &GlobalSettings;
        frame.ShowName = [this](const QString &text) {
            if (!text.isEmpty())
                shown << text;
        };
    }

    TDbZQ db;
    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    TCostFormsPrint frame{db};
    QStringList shown;
    TQuietProgress progress;
};

} // namespace

TEST_P(CostFormsSampleTest, CollectionGathersTheSampleDesign)
{
    ASSERT_TRUE(frame.Available());
    // Every kind but the registered prices, which the sample has none of.
    EXPECT_EQ(frame.CollectItems(progress), 7);
    EXPECT_EQ(shown,
              (QStringList{u"設計数量総括表"_s, u"掘削(軟岩) - 代価表"_s, u"種子散布 - 代価表"_s}));
    ASSERT_TRUE(frame.UWK && frame.TNK && frame.TRK);
    QStringList rows;
    for (int i = 0; i < frame.UWK->Count(); ++i) {
        const TSekPaPrnOptItem_UWK &u = *frame.UWK->GetItem(i);
        rows << u"%1 %2 %3"_s.arg(u.Level).arg(u.Name).arg(u.TankaHyoNo);
    }
    // The material rows stay out; the 細別 with a 代価表 name its table. The priced 代価表 give
    // amounts, so the summary lines of the direct cost and above follow.
    EXPECT_EQ(rows, (QStringList{u"1 道路改良 0"_s,     u"2 道路土工 0"_s,   u"3 掘削工 0"_s,
                                 u"4 掘削(土砂) 0"_s,   u"4 掘削(軟岩) 1"_s, u"3 盛土工 0"_s,
                                 u"4 路体盛土 0"_s,     u"4 路床盛土 0"_s,   u"3 側溝工 0"_s,
                                 u"4 側溝 0"_s,         u"4 集水桝 0"_s,     u"4 側溝撤去 0"_s,
                                 u"2 法面工 0"_s,       u"3 植生工 0"_s,     u"4 種子散布 2"_s,
                                 u"0 直接工事費 0"_s,   u"0 純工事費 0"_s,   u"0 工事原価 0"_s,
                                 u"0 一般管理費等 0"_s, u"0 工事価格 0"_s,   u"0 工事費計 0"_s}));
    ASSERT_EQ(frame.TNK->Count(), 2);
    EXPECT_EQ(frame.TNK->GetItem(0)->Name, u"掘削(軟岩)"_s);
    EXPECT_EQ(frame.TNK->GetItem(1)->TankaHyoNo, 2);
    EXPECT_EQ(frame.Kinds[pkBreakdown].Tag, 1);
    EXPECT_EQ(frame.Kinds[pkPriceTables].Tag, 1);
    EXPECT_EQ(frame.Kinds[pkPrices].Tag, 0);
    // The cover from the attributes, the overhead settings and the batch update's record (the
    // sample's application date and district).
    ASSERT_EQ(frame.KGM->Count(), 1);
    const TSekPaPrnOptItem_KGM &cover = *frame.KGM->GetItem(0);
    EXPECT_EQ(cover.KojiName, u"県道見本線道路改良工事"_s);
    EXPECT_EQ(cover.Jimusho, u"見本県土木部"_s);
    EXPECT_EQ(cover.TekiyoYMD, u"2024年04月01日"_s);
    EXPECT_EQ(cover.SekoKen, u"東京都"_s);
    EXPECT_EQ(cover.SekoChiku, u"東京23区"_s);
    // The settings texts follow their kind's name: the defaults of a design without settings.
    EXPECT_EQ(cover.Syokei[4], u"計上しない"_s);
    EXPECT_EQ(cover.Syokei[6], u"現場管理費"_s);
    // The overhead breakdowns from the statement the cost build-up sheet stored.
    std::vector<int> breakdowns;
    for (const auto &list : frame.SKU)
        breakdowns.push_back(list->Count());
    // 現場環境改善費 is not counted: the common temporary works have no image-up rows.
    EXPECT_EQ(breakdowns, (std::vector<int>{11, 35, 21, 20}));
    EXPECT_EQ(frame.SKU[pkSite - pkFactory]->GetItem(0)->Tekiyo, u"2024年04月01日"_s);

    // A second command reuses the lists without walking the tree again.
    shown.clear();
    frame.Kinds[pkPriceTables].Checked = false;
    EXPECT_EQ(frame.CollectItems(progress), 6);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(frame.Kinds[pkPriceTables].Tag, 0);
}

TEST_P(CostFormsSampleTest, AnAbortedCollectionCollectsAgainNextTime)
{
    frame.ShowName = [this](const QString &text) {
        if (text.isEmpty())
            return;
        shown << text;
        frame.Abort = true;
    };
    EXPECT_EQ(frame.CollectItems(progress), 0);
    EXPECT_FALSE(frame.ListsExist());
    EXPECT_EQ(shown.size(), 1);
    frame.Abort = false;
    frame.ShowName = nullptr;
    EXPECT_EQ(frame.CollectItems(progress), 7);
    EXPECT_TRUE(frame.ListsExist());
}

TEST_P(CostFormsSampleTest, PrintAndExcelWriteEveryKindWithItems)
{
    ASSERT_EQ(frame.CollectItems(progress), 7);
    TZQXlsCtrl ctrl(nullptr);
    std::vector<std::pair<QString, int>> printed;
    ASSERT_TRUE(frame.PrintKinds(ctrl, u"サンプル"_s, [&](TXlsPrnBook &book) {
        printed.emplace_back(book.BookAt(0)->Sheets->SheetNameAt(0), int(book.Pages().size()));
    }));
    // Fifteen breakdown items take two pages of twelve; each table one page of eight rows; the
    // common temporary works' 35 rows two pages.
    EXPECT_EQ(printed, (std::vector<std::pair<QString, int>>{{u"鏡"_s, 1},
                                                             {u"設計内訳書"_s, 2},
                                                             {u"単価表"_s, 2},
                                                             {u"工場管理費内訳"_s, 1},
                                                             {u"共通仮設費内訳"_s, 2},
                                                             {u"現場管理費内訳"_s, 1},
                                                             {u"一般管理費等内訳"_s, 1}}));
    QTemporaryDir dir;
    const QString file = dir.filePath(u"帳票.xlsx"_s);
    ASSERT_TRUE(frame.ExcelKinds(ctrl, file, 2007));
    EXPECT_EQ(ReadBookSheetNames(file),
              (QStringList{u"鏡"_s, u"設計内訳書"_s, u"単価表"_s, u"工場管理費内訳"_s,
                           u"共通仮設費内訳"_s, u"現場管理費内訳"_s, u"一般管理費等内訳"_s}));
    const TBookCells cover = ReadBookSheetCells(file, 0);
    EXPECT_EQ(cover.at(3).at(3), u"県道見本線道路改良工事"_s);
    const TBookCells breakdown = ReadBookSheetCells(file, 1);
    EXPECT_EQ(breakdown.at(14).at(1), u"   掘削(軟岩)"_s);
    EXPECT_EQ(breakdown.at(14).at(9), u"単-1号"_s);
    const TBookCells site = ReadBookSheetCells(file, 5);
    EXPECT_EQ(site.at(4).at(2), u"適用年月日"_s);
    const TBookCells tables = ReadBookSheetCells(file, 2);
    EXPECT_EQ(tables.at(1).at(1), u"１次単価表"_s);
    EXPECT_EQ(tables.at(3).at(1), u"掘削(軟岩) / リッパ掘削"_s);
    EXPECT_EQ(tables.at(6).at(6), u"Z0101"_s);
    EXPECT_EQ(tables.at(10).at(1), u"合　計"_s);
    // The second table starts its own page after the first one's eight rows and foot.
    EXPECT_EQ(tables.at(23).at(1), u"１次単価表"_s);
    EXPECT_EQ(tables.at(24).at(1), u"単-2号"_s);
}

// The sample's user logs in under its own name, which only the embedded database has.
INSTANTIATE_TEST_SUITE_P(Db, CostFormsSampleTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

namespace {

// A work with 代価表 rows and registered prices written straight into its tables.
class RegisteredPricesTest : public zqtest::WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(db, u"A"_s));
        AddAttributeRow(db.WorkId(), u"A"_s);
    }
    // A 代価表 row (level 6) with its unit, master date, typed price and remark.
    void PriceRow(qint32 no, const QString &code, const QString &name, const QString &ymd,
                  const QString &remark, qint16 selected = 1, const char *kind = "CPD00")
    {
        TXMLTag doc;
        TXMLNode *root = doc.ForceRoot();
        doc.WriteString(doc.ForceNode(root, {u"%blcalc"_s}), u"kg"_s, u"%unt"_s);
        doc.WriteString(doc.ForceNode(root, {u"%blktankakeiyaku"_s}), u"1500"_s, u"%inptnk"_s);
        if (!remark.isEmpty())
            doc.WriteString(doc.ForceNode(root, {u"%blgenk"_s}), remark, u"%tek"_s);
        auto t = WorkTable<TTblTLW>(db);
        t->Append();
        t->SetInteger(tlwTANSLISTNO, no);
        t->SetSmallint(tlwTANSLISTLEVEL, 6);
        t->SetInteger(tlwPARENTNO, 1);
        t->SetInteger(tlwTANSLISTORDER, no);
        t->SetInteger(tlwSUMLISTNO, 1);
        t->SetInteger(tlwRENKEICODE, 0);
        t->SetInteger(tlwDELCOUNT, 0);
        t->SetSmallint(tlwSENTAKUSIGN, selected);
        t->SetString(tlwTANSLISTKUBN, QString::fromLatin1(kind));
        t->SetString(tlwZAIRCODE, code);
        t->SetString(tlwTANSLISTNAME, name);
        t->SetString(tlwTEKIYOUYMD, ymd);
        t->SetString(tlwTANSLISTSANSIKI, doc.GetTagText());
        t->Post();
    }
    void Registered(const QString &code, const QString &ymd, const QString &name, double price)
    {
        auto t = WorkTable<TTblYLW>(db);
        t->Append();
        const auto f = [&](const char *n) { return t->IndexOfField(QLatin1String(n)); };
        t->SetString(f("YTNKCODE"), code);
        t->SetString(f("KOJITANKAYMD"), ymd);
        t->SetString(f("YTNKNAME"), name);
        t->SetString(f("YTNKKIKA"), QString());
        t->SetString(f("YTNKTANI"), u"kg"_s);
        t->SetFloat(f("YTNKTANKA"), price);
        t->Post();
    }

    TDbZQ db;
};

} // namespace

TEST_P(RegisteredPricesTest, PricesAreUsedByTheirRowsAndSpecialItemsListedPerRow)
{
    PriceRow(2, u"Z100"_s, u"鉄筋"_s, u"20240415"_s, u"現場搬入[$D$A]含む"_s);
    PriceRow(3, u"Z100"_s, u"鉄筋"_s, u"20240401"_s, u"切断加工"_s);
    PriceRow(4, u"Z200"_s, u"型枠"_s, u"20240401"_s, u"未使用"_s, 0); // not picked up
    PriceRow(5, u"Z300"_s, u"砂"_s, u"20240401"_s, u"別の計算書"_s, 1, "CUU00");
    PriceRow(6, u"OP01"_s, u"特注金物"_s, QString(), u"一式"_s);
    PriceRow(7, u"OP01"_s, u"特注金物"_s, QString(), QString());
    Registered(u"Z100"_s, u"20240401"_s, u"鉄筋"_s, 98000);
    Registered(u"Z100"_s, u"20230401"_s, u"鉄筋"_s, 95000);
    Registered(u"Z200"_s, u"20240401"_s, u"型枠"_s, 4200);
    Registered(u"Z300"_s, u"20240401"_s, u"砂"_s, 3000);

    TSekPaPrnOptList_TRK list;
    CollectRegisteredPrices(db, list);
    QStringList got;
    for (int i = 0; i < list.Count(); ++i) {
        const TSekPaPrnOptItem_TRK &p = *list[i];
        got << u"%1 %2 %3 %4 %5 %6"_s.arg(p.Code, p.TorokuYM)
                   .arg(double(p.Tanka))
                   .arg(p.Used ? u"used"_s : u"-"_s, p.Special ? u"sp"_s : u"-"_s, p.Tekiyo);
    }
    // Both rows of the month share the registered price and give it their remarks; the two
    // special rows sort as equals, in either order.
    std::swap(got[0], got[got[0].endsWith(u"一式"_s) ? 0 : 1]);
    EXPECT_EQ(got, (QStringList{
                       u"OP01  1500 used sp 一式"_s,
                       u"OP01  1500 used sp "_s,
                       u"Z100 2023年04月 95000 - - "_s,
                       u"Z100 2024年04月 98000 used - 現場搬入\r\n含む  切断加工"_s,
                       u"Z200 2024年04月 4200 - - "_s,
                       u"Z300 2024年04月 3000 - - "_s,
                   }));
}

ZQ_DB_TEST_SUITE(RegisteredPricesTest);
