// The material-row dialogs without their windows: the registered-price picker's variants, modes
// and ends; the price reference's list from the sheet's items and the work's prices; the reset
// to the material master; and the work's registered prices read on both back ends.
#include "DbTestFixture.h"
#include "FakeZryMasters.h"
#include "ZqTest.h"

#include "calcsheets/SbtItem.h"
#include "controls/VstTree.h"
#include "costcalc/unitprice/RegisteredPrices.h"
#include "costcalc/unitprice/ZryIni.h"
#include "costcalc/unitprice/ZryRefY.h"
#include "costcalc/unitprice/ZryRefYF.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/TreeRecords.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zq::unitprice;

namespace {

// The literals are decoded as UTF-8, so Japanese text arrives whole; read as Latin-1, each byte
// would become a character of its own and no comparison with the model's texts would hold.
QString L(const char *text)
{
    return QString::fromUtf8(text);
}

// The code comes last here so that it can default to Y0001, but it goes first into the item. The
// braces fill the fields by position, with 0 in the sixth and the price in the last, so a changed
// field order in TFYTankaItem must be followed here.
TFYTankaItem Price(const char *ymd, const char *name, const char *kika, const char *tani,
                   Extended price, const char *code = "Y0001")
{
    return {L(code), L(ymd), L(name), L(kika), L(tani), 0, price};
}

// Each row becomes one text with its columns in a fixed order, so a single comparison checks
// content, number and order of the rows. An empty column stays visible as two bars, as in 足場||m2.
QStringList RowTexts(const std::vector<TYListRow> &rows)
{
    QStringList out;
    for (const TYListRow &r : rows)
        out << QStringList{r.Month, r.Code, r.Name, r.Kika, r.Tani, r.Price}.join(u'|');
    return out;
}

// The model is handed the addresses of item and list, and the tests read its effects from those
// two. They are declared before the model and so outlive it.
struct Picker : ::testing::Test
{
    Picker()
    {
        item.Code = L("Y0001");
        item.Name = L("型枠");
        item.Kika = L("小型");
        item.Tani = L("m2");
    }
    void Build(bool showPrice, const std::vector<TFYTankaItem> &registered)
    {
        // Setup must come first: BuildList is given only the registered prices, while the item,
        // the list and the date come in here. The date is in mid-month on purpose, since rows and
        // new prices go by the month: 20240615 counts as 20240601.
        model.Setup(&item, &list, L("20240615"), showPrice);
        model.BuildList(registered);
    }
    TZryObj item;
    TFYTankaList list;
    TZryRefYModel model;
};

TEST_F(Picker, VariantsMergeWhereMonthAndTextsAgreeAndSortByMonthThenTexts)
{
    // The 20th falls into the same month row as the 1st, so this entry shows as 2024年06月.
    list.AddItem(L("Y0001"), L("20240620"), L("型枠"), L("大型"), L("m2"), 0, 2500);
    list.AddItem(L("Y0002"), L("20240601"), L("型枠"), L("小型"), L("m2"), 0, 9); // another code
    list.AddItem(L("Y0001"), L("20240601"), L("足場"), {}, L("m2"), 0, 800);
    Build(true, {Price("20240601", "型枠", "小型", "m2", 1234.56789), // the item itself: merged
                 Price("20240401", "型枠", "小型", "m2", 1100),       // an earlier month
                 Price("20240601", "足場", "", "m2", 750)});          // also in the list
    // Three registered prices, two listed ones of the same code and the item itself make six
    // sources; two pairs merge, which leaves four rows. 1234.56789 shows as 1,234.567, so further
    // decimals are cut and not rounded, and whole prices carry four blanks where the decimals
    // would stand.
    EXPECT_EQ(RowTexts(model.Rows()), (QStringList{L("2024年04月|Y0001|型枠|小型|m2|1,100    円"),
                                                   L("2024年06月|Y0001|型枠|大型|m2|2,500    円"),
                                                   L("2024年06月|Y0001|型枠|小型|m2|1,234.567円"),
                                                   L("2024年06月|Y0001|足場||m2|800    円")}));
    EXPECT_EQ(model.OwnRow(), 2);
    // Rows and entries share their index. In these entries the class flags tell where a row came
    // from: SagyoFlag for the item itself, DoshituFlag for a registered price, CyotatuFlag for the
    // work's list. The own row is registered but not listed, hence 1, 1, 0.
    const TZryObj &own = *model.Entries()[2];
    EXPECT_EQ(own.SagyoFlag, 1);
    EXPECT_EQ(own.DoshituFlag, 1);
    EXPECT_EQ(own.CyotatuFlag, 0);
    const TZryObj &both = *model.Entries()[3];
    EXPECT_EQ(both.DoshituFlag + both.CyotatuFlag, 2);
    EXPECT_EQ(both.PerAnsr, L("800")); // the list's price came last
    // The item's own row opens in select mode with the registered price.
    const TYLookup found = model.Lookup(L("型枠"), L("小型"), L("m2"));
    EXPECT_EQ(found.Index, 2);
    EXPECT_FALSE(found.RegisterMode);
    // The lookup gives the price in full and without separators, unlike the shortened text of the
    // row.
    EXPECT_EQ(found.Price, L("1234.56789"));
}

TEST_F(Picker, AnItemWithoutPricesShowsUnregisteredAndRegistersANewPriceForTheMonth)
{
    Build(true, {});
    EXPECT_EQ(RowTexts(model.Rows()), QStringList{L("2024年06月|Y0001|型枠|小型|m2|未登録")});
    // 未登録 is only the row's display text; the entry behind it holds the price 0.
    EXPECT_EQ(model.RowTexts(0).PerAnsr, L("0"));
    const TYLookup own = model.Lookup(L("型枠"), L("小型"), L("m2"));
    EXPECT_EQ(own.Index, 0);
    EXPECT_TRUE(own.RegisterMode);
    EXPECT_EQ(model.Lookup(L("型枠"), L("小型"), L("M2")).Index, -1); // case counts

    // Register returns a message when it refuses and nullopt when it succeeds. A refusal must
    // leave both the list and the item as they were, which the next two checks confirm.
    EXPECT_EQ(model.Register({}, L("x"), L("m2"), L("5")), L("名称を入力してください。"));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(item.Name, L("型枠"));

    // The typed price may hold thousands separators: 1,500.5 is stored as the number 1500.5.
    // Success also renames the item, so the row and the new list entry agree.
    EXPECT_EQ(model.Register(L("型枠B"), L("中型"), L("m2"), L("1,500.5")), std::nullopt);
    EXPECT_EQ(item.Name, L("型枠B"));
    EXPECT_EQ(item.Kika, L("中型"));
    ASSERT_EQ(list.Count(), 1);
    // The price is stored under the first day of the month of Setup's date, 20240615.
    EXPECT_EQ(list[0]->Ymd, L("20240601"));
    EXPECT_EQ(list[0]->InpTanka, Extended(1500.5));
    EXPECT_EQ(list[0]->MstTanka, 0);
}

TEST_F(Picker, SelectLooksUpTheCurrentMonthOnly)
{
    // Two rows result, April's registered 旧型 and June's own 小型, and April sorts first as row 0.
    Build(false, {Price("20240401", "型枠", "旧型", "m2", 1100)});
    // Outside the public-works cost mode there is no price column.
    EXPECT_EQ(model.Rows()[0].Price, QString());
    // The earlier month's variant has no entry in June: nothing is chosen.
    EXPECT_FALSE(model.Select(L("型枠"), L("旧型"), L("m2"), L("1100")));
    EXPECT_EQ(item.Kika, L("小型"));
    EXPECT_EQ(list.Count(), 0);
    // The item's own entry is neither registered nor listed: choosing it lists the price.
    EXPECT_TRUE(model.Select(L("型枠"), L("小型"), L("m2"), L("0")));
    // The typed price 0 does not stop the choice: an entry with no price anywhere is still added
    // to the list.
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0]->Name, L("型枠"));
}

// ------------------------------------------------------------------ 登録単価参照

struct SheetItems
{
    // The tree nodes carry plain pointers to the items, while the vector owns them. Holding them
    // by unique_ptr keeps each address valid when the vector grows.
    TVstTree tree;
    std::vector<std::unique_ptr<calcsheets::TSbtItem>> items;
    TVstNode *Add(TVstNode *parent, const char *code, const char *ymd, const char *price,
                  quint8 selected = 1, const char *name = "型枠")
    {
        auto item = std::make_unique<calcsheets::TSbtItem>();
        item->Sub.Code = L(code);
        item->Sub.Name = L(name);
        item->Sub.Tani = L("m2");
        item->Sub.mstymd = L(ymd);
        item->ISlt = selected;
        item->Tanka[0].InpTnk = L(price);
        // The pointer is taken before the move on the next line, which leaves item empty.
        TVstNode *node = tree.AddChild(parent, item->Sub.Name, item.get());
        items.push_back(std::move(item));
        return node;
    }
};

TEST(RegisteredPriceReference, SheetItemsComeFirstDepthFirstAndAKeyIsListedOnce)
{
    SheetItems sheet;
    TVstNode *top = sheet.Add(nullptr, "A100", "20240601", "1");
    // This item gives June its price of 1200. The next one has the same month and texts, so its
    // 1300 is dropped: the first one met wins.
    sheet.Add(top, "Y0001", "20240610", "1200");
    TVstNode *second = sheet.Add(top, "Y0001", "20240620", "1300"); // same month: not again
    sheet.Add(second, "Y0001", "20240501", "900", 0);               // not selected
    sheet.Add(top, "Y0002", "20240601", "50");                      // another code
    // This item stands under no common parent with the node passed below, yet it is listed, so the
    // search covers the whole tree and not just the branch of that node.
    sheet.Add(nullptr, "Y0001", "20240705", "1400", 1, "型枠B");

    TFYTankaItem request{L("Y0001"), L("20240601"), L("型枠B"), {}, L("m2"), 0, 0};
    TFYTankaList list;
    // The registered prices are added after the sheet's items and under the same rule, so 999
    // loses to the sheet's 1200 for June and only March's 700 is new.
    FillRegisteredPriceList(list, second, request,
                            {Price("20240601", "型枠", "", "m2", 999), // a sheet item's key
                             Price("20240301", "型枠", "", "m2", 700)});
    EXPECT_EQ(RowTexts(RegisteredPriceRows(list)),
              (QStringList{L("2024年03月|Y0001|型枠||m2|700    円"),
                           L("2024年06月|Y0001|型枠||m2|1,200    円"),
                           L("2024年07月|Y0001|型枠B||m2|1,400    円")}));
    // The request's date is not the first of a month: the first row.
    EXPECT_EQ(RequestRow(list, request), 0);
    // With July the request fits the 型枠B row, which came from an item dated 20240705. In June
    // there is no 型枠B row, which is why the check above got row 0 instead.
    request.Ymd = L("20240701");
    EXPECT_EQ(RequestRow(list, request), 2);

    // Without a node the list is emptied and stays empty, even though a registered price is given.
    // An empty list has no first row to fall back on, so RequestRow gives -1.
    FillRegisteredPriceList(list, nullptr, request, {Price("20240301", "型枠", "", "m2", 700)});
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(RequestRow(list, request), -1);
}

// ------------------------------------------------------------------ on the database

class MaterialDialogsDb : public zqtest::DbTest
{
};

TEST_P(MaterialDialogsDb, RegisteredPricesOfOneCodeAreReadInKeyOrder)
{
    // The rows are appended with June before April, so a result in key order cannot come from the
    // order of insertion. The third row differs in its code and must be left out.
    auto table = zqtest::MakeWorkTable<TTblYLW>(Db());
    for (const TFYTankaItem &p :
         {Price("20240601", "b", "", "m2", 20.25), Price("20240401", "a", "k", "m2", 10),
          Price("20240401", "a", "k", "m2", 5, "Y0002")}) {
        table->Append();
        table->SetString(table->IndexOfField(L("YTNKCODE")), p.Code);
        table->SetString(table->IndexOfField(L("KOJITANKAYMD")), p.Ymd);
        table->SetString(table->IndexOfField(L("YTNKNAME")), p.Name);
        table->SetString(table->IndexOfField(L("YTNKKIKA")), p.Kika);
        table->SetString(table->IndexOfField(L("YTNKTANI")), p.Tani);
        table->SetFloat(table->IndexOfField(L("YTNKTANKA")), p.InpTanka);
        table->Post();
    }
    table->Close();
    TDbTblTool tool(&Db());
    tool.SetWorkNo(L("0001"));
    const std::vector<TFYTankaItem> read = ReadRegisteredPrices(tool, L("Y0001"));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].Ymd + read[0].Name + read[0].Kika, L("20240401ak"));
    EXPECT_EQ(read[0].InpTanka, 10);
    EXPECT_EQ(read[1].Name, L("b"));
    // 20.25 has an exact binary form, so the equality holds after the trip through a
    // floating-point column.
    EXPECT_EQ(read[1].InpTanka, Extended(20.25));
    EXPECT_TRUE(ReadRegisteredPrices(tool, L("Y9999")).empty());
}

TEST_P(MaterialDialogsDb, ResetPutsTheTickedPartsBackFromTheRowValidAtTheDate)
{
    // The key's date, 20240601, lies in this row's range. The later row differs in name, flags,
    // distance and digits, so a wrong pick by date would show in the result.
    zqtest::AddZ1001Row(Db(), "20230401", "20250331", "生コン旧", "1230", 2, "%unt=t\n%base=2",
                        "%zmcal=1\n%zketa=2");
    zqtest::AddZ1001Row(Db(), "20250401", "99991231", "生コン新", "0000", 1, "",
                        "%zmcal=2\n%zketa=1");
    TLsObj sheet;
    sheet.LsTyp = 0x491000;
    const TZryIniKey key{1, L("99999"), L("20240601")};
    // Each case starts from values typed by hand that differ from the master's, so a part that was
    // not ticked can be seen to survive.
    const auto fresh = [] {
        TZryObj row;
        row.Code = L("Z1001");
        row.Name = L("手入力");
        row.Kika = L("手規格");
        row.Tani = L("袋");
        row.DoryoHenkaRitu = L("0.9");
        row.SiyoRitu = L("0.5");
        return row;
    };
    struct Case
    {
        TZryIniChoice choice;
        const char *expected; // name|kika|unit|flags|rates|dist|rounding digits
    };
    // The first three ticks stand for name, 規格 and unit. The last two are only tested together:
    // they split the master's 1230 into the four flags, empty both rates and bring the distance 2
    // and the 2 digits.
    const Case cases[] = {
        {{}, "手入力|手規格|袋|0000|0.9/0.5|1|3"},
        {{true, false, true, false, false}, "生コン旧|手規格|m3|0000|0.9/0.5|1|3"},
        {{false, true, false, true, true}, "手入力|18-8-40 BB|袋|1230|/|2|2"},
    };
    TTblZAM materials(&Db());
    for (const Case &c : cases) {
        TZryObj row = fresh();
        TLsCnvMarume cnv;
        TMarume marume;
        // The 3 digits expected where the rounding is not ticked come from this cleared state.
        ClearMarume(marume);
        // The result tells whether a master row was found, not whether something changed: the
        // first case ticks nothing and still gets true.
        ASSERT_TRUE(ResetToMaster(materials, key, sheet, c.choice, row, cnv, marume));
        const QString got = QStringList{row.Name,
                                        row.Kika,
                                        row.Tani,
                                        QStringLiteral("%1%2%3%4")
                                            .arg(row.SagyoFlag)
                                            .arg(row.DoshituFlag)
                                            .arg(row.CyotatuFlag)
                                            .arg(row.VolExistFlag),
                                        row.DoryoHenkaRitu + u'/' + row.SiyoRitu,
                                        QString::number(row.ZairDist),
                                        QString::number(marume.G.Digits)}
                                .join(u'|');
        EXPECT_EQ(got, L(c.expected));
        EXPECT_EQ(cnv.Factor, c.choice.Marume ? 2 : 1);
    }
    // No row valid at the date, or a special item: nothing changes.
    TZryObj row = fresh();
    TLsCnvMarume cnv;
    TMarume marume;
    EXPECT_FALSE(ResetToMaster(materials, {1, L("99999"), L("20200101")}, sheet,
                               {true, true, true, true, true}, row, cnv, marume));
    row.Code = L("ZS0001");
    EXPECT_FALSE(
        ResetToMaster(materials, key, sheet, {true, true, true, true, true}, row, cnv, marume));
    EXPECT_EQ(row.Name, L("手入力"));
}

// TEST_P only defines a pattern; the tests above run once the suite is instantiated with its back
// ends.
ZQ_DB_TEST_SUITE(MaterialDialogsDb);

} // namespace
