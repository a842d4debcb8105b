// The item commands of a 代価表 without their dialogs, on a work of both databases: the
// selection toggle acts on the top-level items and prices what it selects again through the
// items already selected, refuses updated items of a revision, the formula-check switch
// cascades with the link switch, and a new item is priced from the masters.
#include "costcalc/unitprice/CalPItemCommands.h"
#include "../../calcsheets/SheetWorkFixture.h"
#include "costcalc/unitprice/CalPWork.h"
#include "database/MasterCaches.h"
#include "database/MasterTables.h"
#include "formula/rules/CorrectionRules.h"
#include "foundation/Labels.h"
#include "foundation/SheetKinds.h"

namespace zqtest {

using namespace zq;
using namespace zq::unitprice;
using namespace Qt::StringLiterals;

namespace {

constexpr auto kDate = u"20240401";

class CalPItemCommandsTest : public SheetWorkTest
{
protected:
    void SetUp() override
    {
        SheetWorkTest::SetUp();
        {
            auto atw = WorkTable<TTblATW>(db);
            atw->First();
            atw->ReadRecord();
            atw->Edit();
            atw->SetString(atw->IndexOfField(u"CHIKUKENCODE"_s), u"27"_s);
            atw->SetString(atwJichitaiCode, u"27000"_s);
            atw->Post();
        }
        // The labour master: R001 costs 20 000 in the area.
        TTblMRT prices(&db);
        prices.CreateTable();
        prices.Open();
        prices.Append();
        prices.SetString(prices.IndexOfField(u"ROUMUCODE"_s), u"R001"_s);
        prices.SetString(prices.IndexOfField(u"TANKAKUBN"_s), u"2"_s);
        prices.SetString(prices.IndexOfField(u"CHIKUKENCODE"_s), u"27"_s);
        prices.SetString(prices.IndexOfField(u"STARTYMD"_s), u"20240101"_s);
        prices.SetString(prices.IndexOfField(u"QUITYMD"_s), u"99991231"_s);
        prices.SetFloat(prices.IndexOfField(u"ROUMUTANKA"_s), 20000);
        prices.Post();
        prices.Close();
        TTblMME(&db).CreateTable(); // the names master, empty
        ClearMasterCaches();
        work = std::make_unique<TCalPWork>(db, AddSheet(skPriceBreakdown));
        ASSERT_TRUE(work->Open());
        commands = std::make_unique<TCalPItemCommands>(work->Model, work->Price);
        tool = std::make_unique<TDbTblTool>(&db);
        tool->SetWorkNo(db.WorkId());
        commands->Tool = tool.get();
    }
    void TearDown() override
    {
        commands.reset();
        work.reset();
        ClearMasterCaches();
        SheetWorkTest::TearDown();
    }
    // An item below Parent (nullptr: top level), selected or not, with its typed price.
    TSbtItem &Add(TVstNode *parent, const char *name, const char *code, quint8 selected = 1,
                  const char *price = "", qint32 kind = kZairStandard)
    {
        TVstNode *node = work->Model.InsertItem(parent, parent != nullptr, false);
        TSbtItem &item = *TCalPSheet::ItemOf(node);
        item.Sub.Name = QString::fromUtf8(name);
        item.Sub.Code = QString::fromLatin1(code);
        item.Sub.Tani = u"人"_s;
        item.Sub.ZairDist = kind;
        item.Sub.mstymd = QString::fromUtf16(kDate);
        item.ISlt = selected;
        item.Tanka[0].InpTnk = QString::fromLatin1(price);
        node->SetText(TCalPSheet::Caption(item));
        return item;
    }
    // A master row of the project's system group and municipality with the texts given.
    void AddMasterRow(TMyTbl &&table, std::initializer_list<std::pair<const char *, QString>> texts)
    {
        table.Open();
        table.Append();
        table.SetSmallint(table.IndexOfField(u"SYSTEMKUBN"_s),
                          qint16(GyomuKbnGroup(work->Model.Project.SystemKubn)));
        table.SetString(table.IndexOfField(u"JICHITAICODE"_s), work->Model.Project.JichitaiCode);
        for (const auto &[field, text] : texts)
            table.SetString(table.IndexOfField(QLatin1String(field)), text);
        table.Post();
        table.Close();
    }
    void Select(std::initializer_list<TVstNode *> nodes)
    {
        work->Model.LvlItem.SelectNodes(nodes, true, false);
    }

    MessageScript script;
    std::unique_ptr<TCalPWork> work;
    std::unique_ptr<TCalPItemCommands> commands;
    std::unique_ptr<TDbTblTool> tool;
};

} // namespace

// Selecting a child acts on its top-level item and the whole subtree; what becomes selected
// takes the price a selected item of the same key already has, else keeps its own.
TEST_P(CalPItemCommandsTest, ToggleActsOnTheTopItemAndPricesThroughTheSelectedOnes)
{
    Add(nullptr, "普通作業員", "R001", 1, "21000");
    TSbtItem &group = Add(nullptr, "型枠工", "C001", 0, "", kZairComposite);
    TSbtItem &worker = Add(group.Node, "普通作業員", "R001", 0, "19000");
    TSbtItem &other = Add(group.Node, "特殊作業員", "R001", 0, "18000");
    Select({worker.Node});
    ASSERT_TRUE(commands->ToggleSelection());
    EXPECT_EQ(group.ISlt, 1);
    EXPECT_EQ(worker.ISlt, 1);
    EXPECT_EQ(other.ISlt, 1);
    EXPECT_EQ(worker.Tanka[0].InpTnk, u"21000"_s) << "the selected item's price of the key";
    EXPECT_EQ(other.Tanka[0].InpTnk, u"18000"_s) << "no entry: its own price";
    EXPECT_EQ(double(group.Tanka[0][calcsheets::dvCldSumKin]),
              double(worker.Tanka[0][calcsheets::dvDspKin] + other.Tanka[0][calcsheets::dvDspKin]));
    // Toggled again, the subtree is free again and the top item too.
    Select({other.Node});
    ASSERT_TRUE(commands->ToggleSelection());
    EXPECT_EQ(group.ISlt, 0);
    EXPECT_EQ(worker.ISlt, 0);
    EXPECT_TRUE(script->shown.empty());
}

TEST_P(CalPItemCommandsTest, ToggleRefusesAnUpdatedItemOfARevision)
{
    TSbtItem &first = Add(nullptr, "型枠工", "C001", 1, "", kZairComposite);
    TSbtItem &second = Add(nullptr, "鉄筋工", "C002", 1, "", kZairComposite);
    first.ZryLock = second.ZryLock = true;
    work->Model.Project.KojiUpCount = 1;
    Select({first.Node, second.Node});
    EXPECT_FALSE(commands->ToggleSelection());
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, u"警告"_s);
    EXPECT_EQ(script->shown[0].text, u"\"鉄筋工\"は更新済みのため非選択にすることは出来ません。"_s);
    EXPECT_EQ(first.ISlt, 1);
    EXPECT_EQ(second.ISlt, 1);
}

// 要/不要 of the formula check go to the top item and every item below it; 不要 also ends the
// link, 要 links the top item again only where the class asks for it.
TEST_P(CalPItemCommandsTest, FormulaCheckCascadesWithTheLinkSwitch)
{
    struct Case
    {
        int value;
        qint32 systemClass;
        bool treeSelect;
        int topLink, childLink;
    };
    const Case cases[] = {
        {0, 1, true, 0, 0}, {1, 1, true, 1, 0}, {1, 101, true, 0, 0}, {1, 101, false, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value * 1000 + c.systemClass);
        TSbtItem &top = Add(nullptr, "型枠工", "C001", 1, "", kZairComposite);
        TSbtItem &child = Add(top.Node, "普通作業員", "R001");
        top.Sub.SekRenkeiFlag = child.Sub.SekRenkeiFlag = 0;
        top.Sub.SansikiChkFlag = child.Sub.SansikiChkFlag = c.value == 1 ? 0 : 1;
        work->Model.Project.SystemKubn = c.systemClass;
        commands->TreeSelect = c.treeSelect;
        Select({child.Node});
        commands->SetSansikiChk(c.value);
        EXPECT_EQ(top.Sub.SansikiChkFlag, c.value);
        EXPECT_EQ(child.Sub.SansikiChkFlag, c.value);
        EXPECT_EQ(top.Sub.SekRenkeiFlag, c.topLink);
        EXPECT_EQ(child.Sub.SekRenkeiFlag, c.childLink);
        work->Model.RemoveNode(top.Node);
    }
}

// A new composite is priced through its children (registered key first, else the master); a
// new 諸雑費 item of "ZS3" has neither price nor quantity.
TEST_P(CalPItemCommandsTest, AddedItemsArePricedFromTheMasters)
{
    Add(nullptr, "普通作業員", "R001", 1, "21000");
    TFYTankaList list;
    FillPriceList(work->Model, list);
    ASSERT_EQ(list.Count(), 1);
    TSbtItem &group = Add(nullptr, "型枠工", "C001", 1, "", kZairComposite);
    TSbtItem &same = Add(group.Node, "普通作業員", "R001", 1);
    TSbtItem &other = Add(group.Node, "特殊作業員", "R001", 1);
    same.Sub.PerAnsr = other.Sub.PerAnsr = u"1"_s;
    commands->PriceAddedItem(group, QString::fromUtf16(kDate), list, false, nullptr);
    EXPECT_EQ(double(same.Sub.msttnk), 20000.0);
    EXPECT_EQ(same.Sub.mstken, u"27"_s);
    EXPECT_EQ(same.Tanka[0].InpTnk, u"21000"_s);
    EXPECT_EQ(other.Tanka[0].InpTnk, u"20000"_s);
    EXPECT_EQ(group.Tanka[0].InpTnk, u"0"_s);
    EXPECT_EQ(double(group.Sub.msttnk), 0.0);
    EXPECT_EQ(work->Model.LvlItem.GetFocused(), group.Node);

    TSbtItem &misc = Add(nullptr, "諸雑費", "ZS3", 1, "5");
    int classed = 0;
    commands->SetCalcClasses = [&](TVstNode *node) { classed += node == misc.Node; };
    commands->PriceAddedItem(misc, QString::fromUtf16(kDate), list, false, nullptr);
    EXPECT_EQ(misc.Tanka[0].InpTnk, u"0"_s);
    EXPECT_EQ(misc.Answer, u"0"_s);
    EXPECT_EQ(misc.Sryo, u"0"_s);
    EXPECT_EQ(classed, 1);
}

namespace {

// Rebuilds a composite's rows as one labour row, as the productivity module does.
class OneLabourRow : public IProductivityModule
{
public:
    bool Execute(TCalPSheet &sheet, TVstNode *node, const QString &) override
    {
        while (node->ChildCount() > 0)
            sheet.RemoveNode(node->GetLastChild());
        TSbtItem &row = *TCalPSheet::ItemOf(sheet.InsertItem(node, true, false));
        row.Sub.Code = u"R001"_s;
        row.Sub.Name = u"普通作業員"_s;
        row.Sub.Tani = u"人"_s;
        row.Tanka[0].InpTnk = u"15000"_s;
        return true;
    }
};

} // namespace

// A row the node reload rebuilds takes the master price of its date, not a typed price; the
// composite's correction settings go down to it.
TEST_P(CalPItemCommandsTest, NodeReloadPricesRebuiltRowsFromTheMaster)
{
    TSbtItem &group = Add(nullptr, "型枠工", "C001", 1, "", kZairComposite);
    group.Body.LoadFromString(u"<ROOT><blst_data><st_roumuhoseikbn>1</st_roumuhoseikbn>"
                              "<st_roumuhoseirtu>1.2</st_roumuhoseirtu></blst_data></ROOT>"_s);
    ReadKomkItem(group.Body, group.Body.FindRoot(), group.Komk);
    OneLabourRow module;
    work->Services.Productivity = &module;
    work->Services.LoadNodeRows(group.Node);
    ASSERT_EQ(group.Node->ChildCount(), 1);
    const TSbtItem &row = *TCalPSheet::ItemOf(group.Node->Child(0));
    EXPECT_EQ(double(row.Sub.msttnk), 20000.0);
    EXPECT_EQ(row.Tanka[0].InpTnk, u"20000"_s);
    EXPECT_EQ(row.Komk.RoumuHoseiKbn, u"1"_s);
    EXPECT_NEAR(double(row.Komk.RoumuHoseiRtu), 1.2, 1e-9);
}

// Items pasted from a 代価表 dated outside the work's contract dates take the master date, the
// names master's texts and its price; a price typed over the old master price stays typed.
TEST_P(CalPItemCommandsTest, PastedItemsTakeTheWorksDateNamesAndPrices)
{
    AddMasterRow(TTblMME(&db), {{"CCD", u"R001"_s},
                                {"CSYMD", u"20240101"_s},
                                {"CEYMD", u"99991231"_s},
                                {"CYKBN", u"1"_s},
                                {"CKBN", u"1"_s},
                                {"VNAME", u"普通作業員"_s},
                                {"VTANI", u"人"_s}});
    ClearMasterCaches();
    work->Model.Project.MasterYmd = QString::fromUtf16(kDate);
    TSbtItem &follows = Add(nullptr, "旧名", "R001", 1, "15000");
    TSbtItem &typed = Add(nullptr, "旧名", "R001", 1, "17000");
    for (TSbtItem *item : {&follows, &typed}) {
        item->Sub.msttnk = 15000;
        item->Sub.mstymd = u"20230401"_s;
        item->Sub.Tani = u"m"_s;
    }
    Select({follows.Node, typed.Node});
    const std::unique_ptr<QMimeData> data = work->Clipboard.CopySelectedItems(false);
    work->Model.LvlItem.ClearSelected();
    work->Clipboard.Tool = tool.get();
    ASSERT_EQ(work->Clipboard.PasteItems(data.get(), false), 2);
    ASSERT_EQ(work->Model.LvlItem.TopCount(), 4);
    const TSbtItem &a = *TCalPSheet::ItemOf(work->Model.LvlItem.TopNode(2));
    const TSbtItem &b = *TCalPSheet::ItemOf(work->Model.LvlItem.TopNode(3));
    for (const TSbtItem *item : {&a, &b}) {
        EXPECT_EQ(item->Sub.mstymd, QString::fromUtf16(kDate));
        EXPECT_EQ(item->Sub.Name, u"普通作業員"_s);
        EXPECT_EQ(item->Sub.Tani, u"人"_s);
        EXPECT_EQ(item->Sub.mstken, u"27"_s);
        EXPECT_EQ(double(item->Sub.msttnk), 20000.0);
    }
    EXPECT_EQ(a.Tanka[0].InpTnk, u"20000"_s);
    EXPECT_EQ(b.Tanka[0].InpTnk, u"17000"_s);
    EXPECT_EQ(follows.Sub.mstymd, u"20230401"_s) << "the copied items stay as they were";
}

// A pasted composite whose productivity standard changed with its new date: answers that no
// longer fit mark it for checking, with neither prices nor lower rows; answers that all fit
// have its rows rebuilt from the standard.
TEST_P(CalPItemCommandsTest, PastedCompositeOfAChangedStandard)
{
    TTblMBA(&db).CreateTable();
    for (const auto &[start, quit] : {std::pair{"20230101", "20231231"}, {"20240101", "99991231"}})
        AddMasterRow(TTblMBA(&db), {{"BUGAKARICODE", u"C001"_s},
                                    {"STARTYMD", QString::fromLatin1(start)},
                                    {"QUITYMD", QString::fromLatin1(quit)},
                                    {"BUGAKARITANI", u"式"_s}});
    work->Model.Project.MasterYmd = QString::fromUtf16(kDate);
    TSbtItem &group = Add(nullptr, "型枠工", "C001", 1, "900", kZairComposite);
    group.Sub.mstymd = u"20230401"_s;
    Add(group.Node, "普通作業員", "R001", 1, "15000");
    struct Case
    {
        Extended similarity;
        int state, children, rebuilt;
    };
    for (const Case &c : {Case{80, -1103, 0, 0}, Case{100, 0, 0, 1}}) {
        SCOPED_TRACE(double(c.similarity));
        QStringList keys;
        work->Clipboard.RemapAnswers = [&](TSbtItem &, const QString &now, const QString &old) {
            keys = {now, old};
            return c.similarity;
        };
        int rebuilt = 0;
        work->Clipboard.RebuildRows = [&](TVstNode *) { ++rebuilt; };
        work->Clipboard.Tool = tool.get();
        Select({group.Node});
        const std::unique_ptr<QMimeData> data = work->Clipboard.CopySelectedItems(false);
        work->Model.LvlItem.ClearSelected();
        ASSERT_EQ(work->Clipboard.PasteItems(data.get(), false), 1);
        TVstNode *pasted = work->Model.LvlItem.TopNode(work->Model.LvlItem.TopCount() - 1);
        const TSbtItem &copy = *TCalPSheet::ItemOf(pasted);
        EXPECT_EQ(keys, (QStringList{u"20240101"_s, u"20230101"_s}));
        EXPECT_EQ(copy.Err.FurtherCode, c.state);
        EXPECT_EQ(pasted->ChildCount(), c.children);
        EXPECT_EQ(rebuilt, c.rebuilt);
        if (c.state != 0) {
            EXPECT_EQ(double(copy.Tanka[0][calcsheets::dvDspKin]), 0.0);
            EXPECT_EQ(
                copy.Body.ReadInteger(copy.Body.FindNode(copy.Body.FindRoot(), {u"%blst_data"_s}),
                                      u"%st_jsts"_s, 0),
                -1103);
        }
    }
}

ZQ_DB_TEST_SUITE(CalPItemCommandsTest);

} // namespace zqtest
