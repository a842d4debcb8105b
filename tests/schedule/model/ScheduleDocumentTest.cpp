// The schedule document built from the design's work tables and stored back into them: task
// blocks both ways, the header, the usage items, the chains and the design's items, on both
// back ends.
#include "schedule/model/ScheduleDocument.h"
#include "schedule/model/CoLibData.h"
#include "schedule/model/PeriodCalc.h"
#include "schedule/model/TaskTree.h"

#include "../FakeWorkTree.h"
#include "ControllerFixture.h"
#include "database/DbTblTool.h"
#include "database/WorkTree.h"
#include "foundation/XMLTag.h"

#include <map>

using namespace zq;
using zqtest::FakeWorkTree;

namespace {

// A task block as the tree rows keep it.
const char *const kTaskBlock =
    "<ROOT><blseko>0<tnk>1200.50</tnk><sgy>3</sgy><nis>4</nis><uky>2</uky><ukr>1</ukr>"
    "<ugh>0</ugh><zan>1</zan><kdr>0.7</kdr><kdfhol>1</kdfhol><udn1>2</udn1><bik>備考</bik>"
    "<bldays>1<sta>3</sta><nis>4</nis><party>2</party><end>8</end><kbm>0</kbm><day>2</day>"
    "<ptop>1</ptop><par>20,1</par><par>30,2</par><lnk>40,1</lnk><hzflg>0</hzflg>"
    "<hrest>道路の荷重制限,10,,,,,,1</hrest><hholi>盆,8,13,2016,9999,8,15,1</hholi></bldays>"
    "<bldays>2<sta>9</sta><nis>5</nis><uky>1</uky><ukn>3</ukn><ptop>0</ptop></bldays></blseko>"
    "<blseko>2<nis>5</nis><kdr>0</kdr><kdfhol>0</kdfhol></blseko><blseko_tosy><val>7</val><nis>6</"
    "nis></blseko_tosy></ROOT>";

// Runs one block through ConvertTaskBlocks and back through WriteTaskBlocks, checking the document
// in between. The sample mixes a full period, a sparse one, a second history without periods and a
// blseko_tosy block, so both present and absent tags are exercised.
TEST(TaskBlocks, ConvertAndWriteBackKeepEveryItem)
{
    TXMLTag blocks;
    blocks.LoadFromString(QString::fromUtf8(kTaskBlock));
    TXMLTag doc;
    TXMLNode *task = doc.ForceNode(doc.ForceRoot(), {sched::kTreeNode});
    ConvertTaskBlocks(blocks, blocks.FindRoot(), doc, false, QStringLiteral("m"), task);
    // The first argument picks the kind of block: 0 reads the blseko histories, 1 the blseko_tosy
    // block. The number after the task picks the history within that kind, and false means a
    // history that does not exist is not created.
    TXMLNode *current = FindKindNode(0, doc, task, 0, false);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(doc.ReadString(current, QStringLiteral("金額")), QStringLiteral("1200.5"));
    // These days survive only because the second period carries its own nis of 5; the next test
    // pins down that rule.
    EXPECT_EQ(doc.ReadString(current, QStringLiteral("標準作業日数")), QStringLiteral("4"));
    TXMLNode *rain = doc.FindNode(current, {QStringLiteral("雨休")});
    EXPECT_EQ(doc.ReadString(rain, QString()), QStringLiteral("2"));
    EXPECT_EQ(doc.ReadAttrString(rain, QStringLiteral("閉所")), QStringLiteral("0"));
    EXPECT_EQ(doc.ReadString(current, QStringLiteral("休日")), QStringLiteral("1"));
    TXMLNode *first = doc.FindNode(current, {sched::kPeriod});
    EXPECT_EQ(doc.ReadAttrString(first, sched::kNumber), QStringLiteral("1"));
    EXPECT_EQ(doc.ReadAttrString(first, QStringLiteral("優先")), QStringLiteral("1"));
    // The block holds two par entries and one lnk entry, and only two connections come out, so the
    // lnk entry is not counted among them.
    EXPECT_EQ(doc.CountNodes(first, QStringLiteral("接続")), 2);
    EXPECT_EQ(doc.ReadString(first, QStringLiteral("全設定")), QStringLiteral("0"));
    TXMLNode *second = doc.NextNode(first);
    // The only 3 in the second period is its ukn tag, so this shows that tag ending up as an
    // attribute of the rain node rather than as a node of its own.
    EXPECT_EQ(
        doc.ReadAttrString(doc.FindNode(second, {QStringLiteral("雨休")}), QStringLiteral("N")),
        QStringLiteral("3"));
    // A setting the second period does not carry stays absent instead of being filled with a
    // default. Otherwise writing back would add a tag the source block never had.
    EXPECT_EQ(doc.FindNode(second, {QStringLiteral("全設定")}), nullptr);
    EXPECT_EQ(doc.ReadAttrString(FindKindNode(0, doc, task, 2, false), sched::kNumber),
              QStringLiteral("2"));
    // Kind 1 reads the blseko_tosy block, whose nis is 6, so the two kinds cannot be mixed up with
    // the 4 and 5 of the blseko blocks.
    EXPECT_EQ(doc.ReadString(FindKindNode(1, doc, task, 0, false), QStringLiteral("標準作業日数")),
              QStringLiteral("6"));

    // Written back, the current blocks hold the same items (the amount in plain form).
    TXMLTag back;
    // The target already holds a blseko_tosy block with a val of 7 before anything is written. The
    // last check of the test shows that WriteTaskBlocks leaves that value in place instead of
    // replacing the whole block.
    back.ForceRoot();
    back.WriteString(back.ForceNode(back.FindRoot(), {QStringLiteral("%blseko_tosy")}),
                     QStringLiteral("7"), QStringLiteral("%val"));
    WriteTaskBlocks(back, back.FindRoot(), doc, task);
    TXMLTag expected;
    expected.LoadFromString(QString::fromUtf8(kTaskBlock));
    // The amount went in as 1200.50 and is kept as 1200.5, so the expected copy is brought to the
    // same form. It is the one item whose text changes on the round trip.
    expected.WriteString(expected.FindNode(expected.FindRoot(), {QStringLiteral("%blseko")}),
                         QStringLiteral("1200.5"), QStringLiteral("%tnk"));
    // Flattens the blseko blocks to one line of text per child, with the grandchildren in braces.
    // The second period becomes a line for bldays=2 holding nis=5 ptop=0 sta=9 ukn=3 uky=1. The
    // blseko_tosy block is not visited, which is why its value is compared separately.
    const auto items = [](TXMLTag &t) {
        QStringList out;
        for (TXMLNode *s = t.GetNode(t.FindRoot(), {QStringLiteral("%blseko")}); s;
             s = t.NextNode(s))
            for (TXMLNode *c = s->FirstChild(); c; c = c->NextSibling()) {
                // The number that opens a block is a text node, so it is skipped here and takes no
                // part in the comparison.
                if (!c->IsElement())
                    continue;
                QStringList sub;
                for (TXMLNode *d = c->FirstChild(); d; d = d->NextSibling())
                    if (d->IsElement())
                        sub << d->NodeName() + u'=' + t.ReadString(d, QString());
                // Sorting at both levels makes the comparison independent of tag order, so
                // WriteTaskBlocks is free to write the items in another order than the sample.
                sub.sort();
                out << c->NodeName() + u'=' + t.ReadString(c, QString()) + u'{' + sub.join(u' ') +
                           u'}';
            }
        out.sort();
        return out;
    };
    EXPECT_EQ(items(back), items(expected));
    EXPECT_EQ(back.ReadString(back.FindNode(back.FindRoot(), {QStringLiteral("%blseko_tosy")}),
                              QStringLiteral("%val")),
              QStringLiteral("7"));
}

// Standard days of 4 are kept when the block has no periods, when a later period brings its own
// days, or when the task belongs to a chain. They are dropped when only the first period has days,
// or when two periods have none.
TEST(TaskBlocks, StandardDaysNeedDaysOfALaterPeriod)
{
    const struct
    {
        const char *block;
        bool chain;
        const char *unit;
        // An empty string means the node must read as empty. For a task counted in days the daily
        // amount is expected even without an amount tag: sgy gives it, as with the 2 in the last
        // row, and it falls back to 1.
        const char *stdDays, *daily;
    } cases[] = {
        {"<nis>4</nis><bldays>1<nis>4</nis></bldays>", false, "m", "", ""},
        {"<nis>4</nis><bldays>1</bldays><bldays>2<nis>1</nis></bldays>", false, "m", "4", ""},
        {"<nis>4</nis><bldays>1</bldays><bldays>2</bldays>", false, "m", "", ""},
        {"<nis>4</nis>", false, "m", "4", ""},
        {"<nis>4</nis><bldays>1<nis>4</nis></bldays>", true, "式", "4", ""},
        {"<bldays>1</bldays>", false, "日", "", "1"},
        {"<sgy>2</sgy>", false, "日", "", "2"},
    };
    for (const auto &c : cases) {
        TXMLTag blocks;
        // The leading 0 is the block's number, placed before the tags just as in the stored
        // blocks.
        blocks.LoadFromString(QStringLiteral("<ROOT><blseko>0") + QString::fromUtf8(c.block) +
                              QStringLiteral("</blseko></ROOT>"));
        TXMLTag doc;
        TXMLNode *kind = doc.ForceNode(doc.ForceRoot(), {sched::kHistory});
        ConvertTaskBlock(doc, kind, blocks,
                         blocks.FindNode(blocks.FindRoot(), {QStringLiteral("%blseko")}), c.chain,
                         QString::fromUtf8(c.unit));
        EXPECT_EQ(doc.ReadString(kind, sched::kStdDays), QString::fromUtf8(c.stdDays)) << c.block;
        EXPECT_EQ(doc.ReadString(kind, sched::kDailyAmount), QString::fromUtf8(c.daily)) << c.block;
        // None of the cases carries a holiday or rain rate tag, yet both nodes must read 0 rather
        // than empty: the conversion writes these two defaults itself.
        EXPECT_EQ(doc.ReadString(kind, QStringLiteral("休日")), QStringLiteral("0"));
        EXPECT_EQ(doc.ReadString(kind, QStringLiteral("雨休率")), QStringLiteral("0"));
    }
}

// Gives each test a connected work of its own, with helpers that write the rows the schedule is
// built from. The suite is parameterised, so every test in it runs once per back end.
class ScheduleDocumentWork : public zqtest::WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        // A fatal assertion inside a helper only leaves that helper, so the call is wrapped to
        // stop the setup too. The work id is read afterwards because it comes from the started
        // connection.
        ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("T")));
        work = db.WorkId();
    }
    void TearDown() override
    {
        db.Disconnect();
        WorkTest::TearDown();
    }
    // Writes the header row that BuildScheduleDocument reads: the project's name, dates and
    // revision count, plus the XML that holds the stored schedule and the usage items. It contains
    // fatal assertions, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void AttributeRow(int revision, const QString &blocks)
    {
        AddAttributeRow(work, QStringLiteral("T"));
        auto atw = WorkTable<TTblATW>(work);
        ASSERT_TRUE(ReadAttributeRecord(*atw));
        atw->Edit();
        // These columns are looked up by name, whereas the XML column below has an index constant.
        const auto set = [&](const char *name, const QVariant &v) {
            atw->SetVariant(atw->IndexOfField(QString::fromLatin1(name)), v);
        };
        set("KOJINAME", QStringLiteral("河川改修工事"));
        set("KOJIKOKIST", QStringLiteral("20240401"));
        set("KOJIKOKIEND1", QStringLiteral("20240930"));
        set("KOJIKOKI", 183);
        set("KOJIUPCOUNT", revision);
        TXMLTag doc;
        doc.LoadFromString(blocks);
        atw->SetXML(atwKojiSansiki, &doc);
        atw->Post();
    }
    // Adds a level 4 row, the level at which the design's tasks sit, using its number as its order
    // among the siblings. The task blocks go into a text column, hence GetTagText here where the
    // attribute row takes the document itself.
    void TaskRow(qint32 no, qint32 parent, const char *name, double calc, const QString &blocks)
    {
        AddNamedTreeRow(work, no, 4, parent, no, name);
        auto trw = WorkTable<TTblTRW>(work);
        ASSERT_TRUE(FindRowByKey(*trw, no));
        trw->Edit();
        trw->SetString(trwMSYOTANI, QStringLiteral("m3"));
        trw->SetFloat(trwKONKCALCNUM, calc);
        TXMLTag doc;
        doc.LoadFromString(blocks);
        trw->SetString(trwTREESANSIKI, doc.GetTagText());
        trw->Post();
    }
    // A row of a unit-price sheet with its tag text.
    void UnitRow(qint32 no, qint32 sheet, qint16 level, qint32 order, const char *code,
                 const char *name, const QString &calc)
    {
        auto t = NewUnitRow(work, no, sheet, level, order);
        t->SetString(tlwZAIRCODE, QString::fromLatin1(code));
        t->SetString(tlwTANICODE, QStringLiteral("D0010100000101"));
        t->SetString(tlwTANSLISTNAME, QString::fromUtf8(name));
        t->SetString(tlwTANSLISTKIKA, QStringLiteral("土砂"));
        // Each sheet row gets the same quantity, so the 2.5 checked on the sub-item proves that
        // the column is read, not which row it came from.
        t->SetFloat(tlwTANSLISTNUM1, 2.5);
        TXMLTag doc;
        doc.LoadFromString(calc);
        t->SetString(tlwTANSLISTSANSIKI, doc.GetTagText());
        t->Post();
    }
    // Returns a copy because the table object, and the XML it hands out, go away when the function
    // ends. A function that returns a value cannot use the fatal assertions, so a failed read is
    // only recorded.
    std::unique_ptr<TXMLTag> Stored()
    {
        auto atw = WorkTable<TTblATW>(work);
        EXPECT_TRUE(ReadAttributeRecord(*atw));
        auto copy = std::make_unique<TXMLTag>();
        copy->CopyFrom(*atw->GetXML(atwKojiSansiki));
        return copy;
    }
    TDbZQ db;
    QString work;
};

// Builds a schedule for a design that has none, checks each part of the document, stores it after
// two edits, reads the tables directly and finally builds again from what was stored.
TEST_P(ScheduleDocumentWork, ANewScheduleGetsBothChainsAndTheDesignsItems)
{
    // The usage tags are numbered 2 and 7, with an unrelated tag between them. The gap shows the
    // renumbering on storing, and the odd tag must not be counted as an item.
    ASSERT_NO_FATAL_FAILURE(AttributeRow(
        1, QStringLiteral(
               "<ROOT><blseko_udn><udndata_0002>2,バックホウ,0.45m3,12000,</udndata_0002><other/>"
               "<udndata_0007>7,ダンプ,10t,,夜間</udndata_0007></blseko_udn></ROOT>")));
    AddNamedTreeRow(work, 1, 1, 0, 0, "道路改良");
    AddNamedTreeRow(work, 2, 2, 1, 0, "道路土工");
    AddNamedTreeRow(work, 3, 3, 2, 0, "掘削工");
    ASSERT_NO_FATAL_FAILURE(TaskRow(4, 3, "掘削", 123.456, QString::fromUtf8(kTaskBlock)));
    // This branch ends at level 2 without any task, so none of its nodes may turn up in the
    // document.
    AddNamedTreeRow(work, 5, 1, 0, 1, "共通仮設");
    AddNamedTreeRow(work, 6, 2, 5, 0, "運搬費");
    AddSheet(db, 11, 4, 0x4A1000);
    // The level 0 row describes the sheet itself. Its per value of 10 becomes the task's unit
    // quantity, while the level 6 rows below it are the candidates for sub-items.
    UnitRow(1, 11, 0, 0, "", "代価表",
            QStringLiteral("<ROOT><blcalc><per>10</per></blcalc></ROOT>"));
    UnitRow(2, 11, 6, 1, "D001010", "掘削",
            QStringLiteral("<ROOT><blcalc><unt>m3</unt></blcalc><blst_jyoken><st_j>1</st_j>"
                           "<st_a>砂質土</st_a></blst_jyoken><blst_jyoken><st_j>12</st_j>"
                           "<st_a>なし</st_a></blst_jyoken></ROOT>"));
    UnitRow(3, 11, 6, 2, "Z001", "材料", QStringLiteral("<ROOT/>"));
    FakeWorkTree tree;
    TDesignNode *top = tree.Add(nullptr, 0, 0, "工事");
    TDesignNode *road = tree.Add(top, 1, 1, "道路改良");
    TDesignNode *earth = tree.Add(tree.Add(road, 2, 2, "道路土工"), 3, 3, "掘削工");
    tree.Add(earth, 4, 4, "掘削");
    // A node of the tree with no row behind it in the table. The list of items further down shows
    // that it yields no task.
    tree.Add(earth, 9, 4, "行のない細別");
    tree.Add(tree.Add(top, 5, 1, "共通仮設"), 6, 2, "運搬費");

    TDbTblTool tool(&db);
    tool.SetWorkNo(work);
    TXMLTag doc;
    TScheduleDefaults defaults;
    defaults.PrepDays = QStringLiteral("10");
    defaults.CleanupDays = QStringLiteral("5");
    const TScheduleLoad load = BuildScheduleDocument(doc, tool, tree, defaults);
    EXPECT_FALSE(load.Existing);
    EXPECT_TRUE(load.MissingEnd); // the task block's second period has no end day

    TXMLNode *mirror = doc.FindNode(doc.FindRoot(), {sched::kMirrorBlock});
    EXPECT_EQ(doc.ReadString(mirror, QStringLiteral("ファイル名")), QStringLiteral("ZQDB"));
    EXPECT_EQ(doc.ReadString(mirror, QStringLiteral("工事名")), QStringLiteral("河川改修工事"));
    // With a revision count of 1 the date carries an original value but no previous one. The same
    // holds for the quantity below.
    TXMLNode *from = doc.FindNode(mirror, {QStringLiteral("工期自")});
    EXPECT_EQ(doc.ReadString(from, QString()), QStringLiteral("20240401"));
    EXPECT_NE(doc.FindAttr(from, QStringLiteral("当初")), nullptr);
    EXPECT_EQ(doc.FindAttr(from, QStringLiteral("前回")), nullptr);
    EXPECT_EQ(doc.ReadString(mirror, sched::kDays), QStringLiteral("183"));
    EXPECT_EQ(doc.ReadString(mirror, QStringLiteral("雨休率")), QStringLiteral("0.70"));
    EXPECT_EQ(doc.CountNodes(mirror, sched::kHistory), 0);

    // Items in order: the preparation chain, the design's items, the clean-up chain.
    QStringList items;
    for (TXMLNode *e : TaskElements(doc))
        items << doc.ReadString(e, sched::kNumber) + u':' + doc.ReadString(e, sched::kName);
    // The two chains have negative numbers, -4 and -8, which keeps them apart from the tasks,
    // whose numbers are those of their tree rows.
    EXPECT_EQ(items, QStringList({QStringLiteral("-4:準備工"), QStringLiteral("4:掘削"),
                                  QStringLiteral("-8:後片付け工")}));
    TXMLNode *prep = FindTaskNodes(doc, sched::kPreparation, 4, nullptr);
    EXPECT_EQ(doc.ReadString(prep, QStringLiteral("施工日数")), QStringLiteral("10"));
    EXPECT_EQ(doc.ReadAttrString(prep, QStringLiteral("変更フラグ")), QStringLiteral("1"));
    EXPECT_EQ(
        doc.ReadString(FindTaskNodes(doc, sched::kCleanup, 4, nullptr), QStringLiteral("施工日数")),
        QStringLiteral("5"));
    EXPECT_EQ(FindTaskNodes(doc, QStringLiteral("運搬費"), 2, nullptr), nullptr);
    EXPECT_EQ(FindTaskNodes(doc, QStringLiteral("共通仮設"), 1, nullptr), nullptr);
    TXMLNode *task = FindTaskNodes(doc, QStringLiteral("掘削"), 4, nullptr);
    ASSERT_NE(task, nullptr);
    // The task hangs under its level 3 node, so the document keeps the upper levels of the tree
    // and not just a flat list of tasks.
    EXPECT_EQ(task->ParentNode(), FindTaskNodes(doc, QStringLiteral("掘削工"), 3, nullptr));
    TXMLNode *quantity = doc.FindNode(task, {sched::kQuantity});
    EXPECT_EQ(doc.ReadString(quantity, QString()), QStringLiteral("123.456"));
    // The original quantity is the val of 7 in the blseko_tosy block, not a figure from the row's
    // own columns.
    EXPECT_EQ(doc.ReadAttrString(quantity, QStringLiteral("当初")), QStringLiteral("7"));
    EXPECT_EQ(doc.FindAttr(quantity, QStringLiteral("前回")), nullptr);
    EXPECT_EQ(doc.ReadAttrString(quantity, QStringLiteral("桁")), QStringLiteral("3"));
    EXPECT_EQ(doc.CountNodes(task, sched::kHistory), 2);
    // The construction row of its unit-price sheet is a sub-item; the material row is not.
    EXPECT_EQ(doc.ReadString(task, QStringLiteral("単位数量")), QStringLiteral("10"));
    ASSERT_EQ(doc.CountNodes(task, sched::kTreeNode), 1);
    TXMLNode *sub = doc.FindNode(task, {sched::kTreeNode});
    EXPECT_EQ(doc.ReadString(sub, sched::kLevel), QStringLiteral("6"));
    EXPECT_EQ(doc.ReadString(sub, sched::kName), QStringLiteral("掘削"));
    EXPECT_EQ(doc.ReadString(sub, sched::kUnit), QStringLiteral("m3"));
    EXPECT_EQ(doc.ReadString(sub, sched::kQuantity), QStringLiteral("2.5"));
    EXPECT_EQ(doc.ReadString(sub, QStringLiteral("コード")), QStringLiteral("D001010"));
    EXPECT_EQ(doc.CountNodes(sub, QStringLiteral("J条件")), 2);
    // GetNode yields the first condition and NextNode the second, whose st_j of 12 becomes J12.
    // Its answer means none, and the condition is kept all the same.
    EXPECT_EQ(doc.ReadString(doc.NextNode(doc.GetNode(sub, {QStringLiteral("J条件")})),
                             QStringLiteral("設問")),
              QStringLiteral("J12"));

    TXMLNode *usage = doc.FindNode(doc.FindRoot(), {sched::kUsageBlock});
    EXPECT_EQ(doc.CountNodes(usage, QStringLiteral("供用")), 2);
    EXPECT_EQ(doc.ReadString(doc.GetNode(usage, {QStringLiteral("供用")}), QStringLiteral("項目")),
              QStringLiteral("バックホウ"));

    // Stored: the chains and the usage items renumbered; the task's blocks in its tree row.
    doc.WriteString(mirror, QStringLiteral("20241031"), QStringLiteral("工期至"));
    // Adds an empty third history to the task, so that the tree row must hold three blseko blocks
    // after storing instead of the two it started with.
    FindKindNode(0, doc, task, 3, true);
    StoreScheduleDocument(doc, tool);
    const std::unique_ptr<TXMLTag> kept = Stored();
    TXMLTag &stored = *kept;
    TXMLNode *data = stored.FindNode(stored.FindRoot(), {QStringLiteral("%blseko_data")});
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(stored.ReadString(stored.FindNode(data, {QStringLiteral("%bljunbi")}),
                                QStringLiteral("%jbd")),
              QStringLiteral("10"));
    EXPECT_NE(stored.FindNode(data, {QStringLiteral("%blatoka")}), nullptr);
    // The edited end date has to reach two places: the schedule's own data here and the header
    // column checked below, which held 20240930 before.
    EXPECT_EQ(stored.ReadString(stored.FindNode(data, {QStringLiteral("%blsekoatrb")}),
                                QStringLiteral("%jeymd")),
              QStringLiteral("20241031"));
    TXMLNode *udn = stored.FindNode(stored.FindRoot(), {QStringLiteral("%blseko_udn")});
    // Items are numbered afresh from 1, so the second one moves from tag 0007 to 0002. The number
    // at the start of its text stays 7, and the old tag has to disappear or the item would be read
    // twice.
    EXPECT_EQ(stored.ReadString(udn, QStringLiteral("%udndata_0002")),
              QStringLiteral("7,ダンプ,10t,,夜間"));
    EXPECT_EQ(stored.FindNode(udn, {QStringLiteral("%udndata_0007")}), nullptr);
    auto atw = WorkTable<TTblATW>(work);
    ASSERT_TRUE(ReadAttributeRecord(*atw));
    EXPECT_EQ(atw->GetString(atw->IndexOfField(QStringLiteral("KOJIKOKIEND1"))),
              QStringLiteral("20241031"));
    auto trw = WorkTable<TTblTRW>(work);
    ASSERT_TRUE(FindRowByKey(*trw, 4));
    // SetTagText is the counterpart of the GetTagText used when the row was written.
    TXMLTag row;
    row.SetTagText(trw->GetString(trwTREESANSIKI));
    int histories = 0;
    for (TXMLNode *s = row.GetNode(row.FindRoot(), {QStringLiteral("%blseko")}); s;
         s = row.NextNode(s))
        ++histories;
    EXPECT_EQ(histories, 3);
    EXPECT_NE(row.FindNode(row.FindRoot(), {QStringLiteral("%blseko_tosy")}), nullptr);

    // Built again, the design now holds its schedule.
    TXMLTag again;
    // Existing turns true because storing has added the blseko_data block that the first build did
    // not find.
    EXPECT_TRUE(BuildScheduleDocument(again, tool, tree, defaults).Existing);
    EXPECT_EQ(again.ReadString(FindTaskNodes(again, sched::kPreparation, 4, nullptr),
                               QStringLiteral("施工日数")),
              QStringLiteral("10"));
    EXPECT_EQ(again.CountNodes(again.FindNode(again.FindRoot(), {sched::kUsageBlock}),
                               QStringLiteral("供用")),
              2);
}

// The tasks of a document as the editor holds them.
struct Tasks
{
    TSlList list;
    // Owns the nodes the tasks point to. Holding them by pointer keeps those addresses valid while
    // the vector grows.
    std::vector<std::unique_ptr<TTrObj>> nodes;
    std::vector<TSlObj *> preparation;
    // Turns the task elements into list entries ready for calculation. The entries keep pointers
    // into the document, so it must outlive this object and its task nodes must not be rebuilt
    // meanwhile.
    explicit Tasks(TXMLTag &doc)
    {
        for (TXMLNode *e : TaskElements(doc)) {
            TSlObj *task = list.AddNew(true);
            nodes.push_back(NewTrObj(4));
            nodes.back()->TrTani = doc.ReadString(e, sched::kUnit);
            task->Node = nodes.back().get();
            // A task counts as one only when it is in use and has a node, so both are set before
            // the list is handed to the calculation.
            task->InUse = 1;
            task->Element = e;
            task->TaskNo = doc.ReadInteger(e, sched::kNumber, 0);
            const QString name = doc.ReadString(e, sched::kName);
            const bool prep = name == sched::kPreparation;
            // Both chains are marked as other than normal tasks, but only the preparation ones are
            // also collected, because ComputeAll takes them as a separate argument.
            task->NormalTask = prep || name == sched::kCleanup ? 0 : 1;
            if (prep)
                preparation.push_back(task);
            ReadTaskValueSets(doc, *task, 0, prep);
        }
    }
    // Gives each visible period as task/period:start-end, for example 4/1:6-10. The lines are
    // sorted as text, which puts the negative chain numbers before the task, with -4 ahead of -8.
    QStringList Ends()
    {
        QStringList out;
        for (int i = 0; i < list.Count(); ++i) {
            const TDspDtList &periods = *list[i]->Sets[vsKonkai].Periods;
            for (int j = 0; j < periods.ItemCount(); ++j)
                out << QStringLiteral("%1/%2:%3-%4")
                           .arg(list[i]->TaskNo)
                           .arg(periods[j]->Number)
                           .arg(periods[j]->Start, periods[j]->End);
        }
        out.sort();
        return out;
    }
};

// Calculates three tasks, stores them and loads them again. With 5 days of preparation, 100 m3 at
// 20 a day and 3 days of clean-up, the expected days are 1 to 5, 6 to 10 and 11 to 13.
TEST_P(ScheduleDocumentWork, ACalculatedScheduleSurvivesStoringAndLoading)
{
    ASSERT_NO_FATAL_FAILURE(AttributeRow(0, QStringLiteral("<ROOT/>")));
    AddNamedTreeRow(work, 1, 1, 0, 0, "道路改良");
    AddNamedTreeRow(work, 2, 2, 1, 0, "道路土工");
    AddNamedTreeRow(work, 3, 3, 2, 0, "掘削工");
    ASSERT_NO_FATAL_FAILURE(TaskRow(4, 3, "掘削", 100, QStringLiteral("<ROOT/>")));
    FakeWorkTree tree;
    tree.Add(
        tree.Add(tree.Add(tree.Add(nullptr, 1, 1, "道路改良"), 2, 2, "道路土工"), 3, 3, "掘削工"),
        4, 4, "掘削");
    TDbTblTool tool(&db);
    tool.SetWorkNo(work);
    TScheduleDefaults defaults;
    defaults.PrepDays = QStringLiteral("5");
    defaults.CleanupDays = QStringLiteral("3");
    TXMLTag doc;
    ASSERT_FALSE(BuildScheduleDocument(doc, tool, tree, defaults).Existing);
    // A new schedule: every task gets its first period; the excavation 100 m3 at 20 a day.
    TXMLNode *dig = FindTaskNodes(doc, QStringLiteral("掘削"), 4, nullptr);
    doc.WriteString(doc.ForceNode(dig, {sched::kHistory}), QStringLiteral("20"),
                    sched::kDailyAmount);
    // Copies each chain's work days into its history as standard days, giving the chains a
    // duration of their own since they have no quantity to divide.
    for (const QString &chain : {sched::kPreparation, sched::kCleanup}) {
        TXMLNode *task = FindTaskNodes(doc, chain, 4, nullptr);
        doc.WriteString(doc.ForceNode(task, {sched::kHistory}),
                        doc.ReadString(task, QStringLiteral("施工日数")), sched::kStdDays);
    }
    NormalizeTaskTree(doc);

    // Built only after NormalizeTaskTree, which supplies the first periods that the lines below
    // fetch without creating them.
    Tasks tasks(doc);
    ASSERT_EQ(tasks.list.Count(), 3);
    TSlObj *cleanup = tasks.list.FindByKey(-8);
    TSlObj *excavation = tasks.list.FindByKey(4);
    // Makes the clean-up depend on period 1 of the excavation. Only this side is entered;
    // SyncLinks adds the matching successor, which is checked after the calculation.
    cleanup->Sets[vsKonkai].Periods->FindPeriod(1, false)->Links.AddLink(4, 1);
    TCoScheduleInfo info;
    // Day 1 is this date, so the last day, 13, is the 20240413 passed as the end when storing.
    // Both holiday lists stay empty, so no days off stretch the periods.
    info.PeriodStart = QDate(2024, 4, 1);
    TCoHoliday_List holidays;
    TCoRestday_List restdays;
    const TCoScheduleMode mode = MakeScheduleMode(0, 0);
    SyncLinks(mode, tasks.list, nullptr);
    // No link joins the excavation to the preparation; it starts on day 6 because the preparation
    // tasks are passed in here. Links have to be synchronised before this call.
    ComputeAll(tasks.list, mode, info, tasks.preparation, &holidays, &restdays);
    const QStringList ends = tasks.Ends();
    EXPECT_EQ(ends, QStringList({QStringLiteral("-4/1:1-5"), QStringLiteral("-8/1:11-13"),
                                 QStringLiteral("4/1:6-10")}));
    EXPECT_NE(excavation->Sets[vsKonkai].Periods->FindPeriod(1, false)->Successors.FindLink(-8, 1),
              nullptr);

    TCoHisLst history;
    ReadHistoryList(doc, history);
    // Moves the calculated periods from the list back into the document. StoreScheduleDocument
    // works from the document alone, so without this step the results would not reach the tables.
    StoreTaskValueSets(doc, tasks.list, history, 0, true, QStringLiteral("20240401"),
                       QStringLiteral("20240413"));
    StoreScheduleDocument(doc, tool);

    TXMLTag again;
    const TScheduleLoad reload = BuildScheduleDocument(again, tool, tree, defaults);
    ASSERT_TRUE(reload.Existing);
    EXPECT_FALSE(reload.MissingEnd);
    NormalizeTaskTree(again);
    TCoHisLst loaded;
    EXPECT_EQ(LoadPeriodCount(again, loaded, 0), 1);
    EXPECT_EQ(loaded[0]->EndDate, QStringLiteral("20240413"));
    Tasks reloaded(again);
    // Nothing is calculated after loading, so equal days can only come from the stored periods.
    EXPECT_EQ(reloaded.Ends(), ends);
    EXPECT_NE(
        reloaded.list.FindByKey(-8)->Sets[vsKonkai].Periods->FindPeriod(1, false)->Links.FindLink(
            4, 1),
        nullptr);
}

// Supplies the back ends as parameters; without it the TEST_P cases above would have nothing to
// run on.
ZQ_DB_TEST_SUITE(ScheduleDocumentWork);

} // namespace
