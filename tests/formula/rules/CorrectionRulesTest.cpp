// Sheet price corrections: dialog lists, the "%blst_data" block, which correction applies to
// which code, tree-node aggregation and management-cost kinds.
#include "ZqTest.h"

#include "database/RowBuffers.h"
#include "formula/rules/CorrectionRules.h"
#include "foundation/XMLTag.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {
QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Flattens a rule list to its codes in list order, so one comparison checks content and order
// together.
QStringList Codes(const TRRule_List &list)
{
    QStringList codes;
    for (int i = 0; i < list.Count(); ++i)
        codes << list[i]->Code;
    return codes;
}

struct FakeCombo
{
    QStringList Names;
    QList<const void *> Objects;
    void clear() { Names.clear(), Objects.clear(); }
    void addItem(const QString &name, const QVariant &data)
    {
        Names << name;
        // The variant has to hold its pointer as void * for value<void *>() to hand it back; the
        // pointer comparison on combo.Objects further down relies on that.
        Objects << data.value<void *>();
    }
};

// Looks the settings block up without creating it, so a document that lacks the block gives null
// here.
TXMLNode *Block(TXMLTag &doc)
{
    return doc.FindNode(doc.FindRoot(), {QStringLiteral("%blst_data")});
}
} // namespace

TEST(CorrectionRules, KeyedListsInsertInOrderAndFind)
{
    TRRule_List rules;
    // The codes arrive out of order on purpose: AddRule has to place each one by its key, since
    // Sort is not called before the order is checked.
    for (const char *code : {"05", "01", "14", "03", "10", "02"})
        rules.AddRule(U(code), U(code), false, false, false);
    EXPECT_EQ(Codes(rules), QStringList({"01", "02", "03", "05", "10", "14"}));
    EXPECT_EQ(rules.Find(QStringLiteral("10"))->Code, QStringLiteral("10"));
    // A miss returns null but also leaves the insertion place behind. The search for "04" stops
    // between "03" and "05", and the next NewItem(false) goes there.
    EXPECT_EQ(rules.Find(QStringLiteral("04")), nullptr);
    // NewItem with the append flag off lands where the failed Find stopped.
    rules.NewItem(false)->Code = QStringLiteral("04");
    EXPECT_EQ(Codes(rules), QStringList({"01", "02", "03", "04", "05", "10", "14"}));
    // With the append flag on, the item goes to the end whatever its code, so the list is out of
    // order until Sort has run. Only then does "00" come first.
    rules.NewItem(true)->Code = QStringLiteral("00");
    rules.Sort();
    EXPECT_EQ(Codes(rules).first(), QStringLiteral("00"));

    TRRule_List labour;
    AddLabourRules(labour);
    ASSERT_EQ(labour.Count(), 10);
    const TRRule_Item *r01 = labour.Find(QStringLiteral("01"));
    const TRRule_Item *r04 = labour.Find(QStringLiteral("04"));
    // Stops the test before the two pointers are dereferenced.
    ASSERT_TRUE(r01 && r04);
    EXPECT_TRUE(r01->UseSchedule && !r01->UseBulkRate);
    EXPECT_TRUE(r04->UseBulkRate && !r04->UseBulkRate2);
    FakeCombo combo;
    // A leftover entry shows that FillCombo empties the box first; otherwise the size below would
    // be 11 instead of 10.
    combo.Names << QStringLiteral("old");
    labour.FillCombo(combo);
    ASSERT_EQ(combo.Names.size(), 10);
    EXPECT_EQ(combo.Names[3], r04->Name);
    // The entry carries the address of the list's own item, not of a copy, so the list must live
    // at least as long as the combo that was filled from it.
    EXPECT_EQ(combo.Objects[3], r04);

    TRParam_List conditions;
    AddWorkTimeConditions(conditions);
    EXPECT_EQ(conditions.Count(), 7);
    // The blank choice is a real entry among the seven: an empty code finds an item whose name is
    // empty, not null.
    EXPECT_EQ(conditions.Find(QString())->Name, QString());
    EXPECT_EQ(conditions.Find(QStringLiteral("5"))->Name, U("時間外"));

    TRShift_FList fields;
    for (int g : {3, 1, 2})
        for (int r : {4, 1, 3, 2}) {
            // Called for its side effect: the failed search sets the place where NewItem(false)
            // inserts. Without it the item would land wherever an earlier search had stopped.
            fields.Find(g, r);
            TRShift_FItem *item = fields.NewItem(false);
            item->Group = g, item->Row = r;
        }
    ASSERT_EQ(fields.Count(), 12);
    // Expected order is group first, then row, four rows to a group. For i = 5 the group is 5 / 4
    // + 1 = 2 and the row 5 % 4 + 1 = 2, which gives 22.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(fields[i]->Group * 10 + fields[i]->Row, (i / 4 + 1) * 10 + i % 4 + 1);
    EXPECT_EQ(ShiftControlNames(2, 3).join(u' '),
              QStringLiteral("CmbRJkn2_3 CmbRExt2_3 EdtRSth2_3 EdtRStm2_3 EdtREth2_3 EdtREtm2_3"));
}

TEST(CorrectionRules, ScheduleEntriesFindByGroupAndRow)
{
    TRShift_DList list;
    for (auto [g, r] : {std::pair{2, 1}, {1, 2}, {2, 3}, {1, 1}}) {
        TRShift_DItem *item = list.NewItem();
        item->Group = g, item->Row = r, item->Text = QStringLiteral("%1-%2").arg(g).arg(r);
    }
    // Entries were added in mixed order, so the list is sorted by group and row before the
    // look-ups by key.
    list.Sort();
    EXPECT_EQ(list.Find(2, 3)->Text, QStringLiteral("2-3"));
    // Group 1 and row 3 both occur, but not together, so both parts of the key have to match.
    EXPECT_EQ(list.Find(1, 3), nullptr);
    // Row 0 stands for any row of the group. Which entry of group 2 comes back is left open, so
    // the next check looks at its group alone; a group without entries still gives null.
    ASSERT_NE(list.Find(2, 0), nullptr);
    EXPECT_EQ(list.Find(2, 0)->Group, 2);
    EXPECT_EQ(list.Find(3, 0), nullptr);
}

TEST(CorrectionRules, WhichCorrectionAppliesToWhichCode)
{
    // Columns: labour, material, productivity with flags "0010", productivity with "1111".
    struct C
    {
        const char *code;
        const char *applies;
    } cases[] = {
        {"", "1111"},    {"C100", "1111"}, {"K1", "1111"},  {"R01", "1001"},
        {"Z01", "0101"}, {"ZS3", "0000"},  {"M01", "0011"}, {"Q1", "0101"},
        {"Y1", "0101"},  {"L1", "0101"},   {"#1", "0000"},
    };
    // Which flag counts depends on the code. With "0010" the answer is yes for M01 and no for R01,
    // while "1111" gives yes for both; ZS3 and "#1" take no correction even then. An empty code
    // takes them all.
    for (const C &c : cases) {
        const QString code = U(c.code);
        EXPECT_EQ(LabourCorrectionApplies(code), c.applies[0] == '1') << c.code;
        EXPECT_EQ(MaterialCorrectionApplies(code), c.applies[1] == '1') << c.code;
        EXPECT_EQ(ProductivityCorrectionApplies(code, QStringLiteral("0010")), c.applies[2] == '1')
            << c.code;
        EXPECT_EQ(ProductivityCorrectionApplies(code, QStringLiteral("1111")), c.applies[3] == '1')
            << c.code;
    }
    EXPECT_EQ(FormatCorrectionFlags(1, 0, 1, 0), QStringLiteral("1010"));
    // Positions count from 1. Position 2 lies past the end of "1" and position 0 before its start;
    // both answer false instead of reading outside the text.
    EXPECT_FALSE(FlagCharIs1(QStringLiteral("1"), 2));
    EXPECT_FALSE(FlagCharIs1(QStringLiteral("1"), 0));
    // The flag picks the direction: true turns a percentage into a factor, 1 + 15 / 100 = 1.15,
    // and false turns the factor back, (1.15 - 1) * 100 = 15.
    EXPECT_DOUBLE_EQ(double(CorrectionFactor(true, 15)), 1.15);
    EXPECT_DOUBLE_EQ(double(CorrectionFactor(false, 1.15L)), 15.0);
}

TEST(CorrectionRules, PriceSettingsReadAndWriteTheSheetBlock)
{
    TXMLTag doc;
    TFKomkItem item;
    // Nothing has been written yet, so this reads from a document without a block; the kind falls
    // back to 9, the same value FindKanrihi gives for an empty code.
    ReadKomkItem(doc, nullptr, item);
    EXPECT_EQ(item.KanrihiKind, 9);

    TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blst_data")});
    // The value selects the flag, not the number in the element name: 3 stored under %st_zs1 sets
    // Zs[2]. The 7 in %st_zs2 has no flag among the five and is ignored.
    doc.WriteInteger(block, 3, QStringLiteral("%st_zs1"));
    doc.WriteInteger(block, 7, QStringLiteral("%st_zs2"));
    doc.WriteString(block, QStringLiteral("5"), QStringLiteral("%st_kanrihi"));
    // The empty line in the middle is dropped on reading, so the schedule comes back as two
    // entries, not three.
    for (const char *line : {"a", "", "b"})
        doc.AddString(block, U(line), QStringLiteral("%st_roumusch"));
    doc.WriteString(block, QStringLiteral("1.5"), QStringLiteral("%st_roumuhoseirtu"));
    ReadKomkItem(doc, nullptr, item);
    EXPECT_EQ(item.Zs, (std::array<bool, 5>{false, false, true, false, false}));
    // A digit code maps to 10 plus the digit, so "5" becomes kind 15.
    EXPECT_EQ(item.KanrihiKind, 15);
    EXPECT_EQ(item.RoumuSch, QStringList({"a", "b"}));
    EXPECT_DOUBLE_EQ(double(item.RoumuHoseiRtu), 1.5);

    // Written back: the third element holds 3, the first is gone; surplus schedule removed.
    item.RoumuSch = QStringList{QStringLiteral("x")};
    item.BugakariHoseiKbn = QStringLiteral("0010");
    item.ZairyoHoseiKeisu = 1.25L;
    // A text of blanks counts as empty, so its element is expected to be missing after the write.
    item.Siki8Code = QStringLiteral(" ");
    // C1 is a code that takes all three corrections, so nothing is held back because of the code
    // in this write.
    WriteKomkItem(doc, nullptr, item, QStringLiteral("C1"));
    EXPECT_EQ(doc.ReadString(block, QStringLiteral("%st_zs3")), QStringLiteral("3"));
    EXPECT_EQ(doc.FindNode(block, {QStringLiteral("%st_zs1")}), nullptr);
    // The 7 that reading ignored is not carried along: writing removes its element too.
    EXPECT_EQ(doc.FindNode(block, {QStringLiteral("%st_zs2")}), nullptr);
    // Three schedule elements were added above, one of them empty. Writing a single entry has to
    // remove the other two, or old lines would come back on the next read.
    EXPECT_EQ(doc.CountNodes(block, QStringLiteral("%st_roumusch")), 1);
    EXPECT_EQ(doc.ReadString(block, QStringLiteral("%st_zairyohoseikeisu")),
              QStringLiteral("1.25"));
    EXPECT_EQ(doc.FindNode(block, {QStringLiteral("%st_siki8code")}), nullptr);
    // Unlike %st_siki8code, this element is written although nothing above gave it a value.
    EXPECT_NE(doc.FindNode(block, {QStringLiteral("%st_tankamarume")}), nullptr);
    // A fresh item, so that values left over from the earlier read cannot hide a field that was
    // not stored.
    TFKomkItem again;
    ReadKomkItem(doc, nullptr, again);
    EXPECT_EQ(again.RoumuSch, QStringList{QStringLiteral("x")});
    EXPECT_EQ(again.BugakariHoseiKbn, QStringLiteral("0010"));

    // A material code gets the factor but not the labour rule or productivity.
    TXMLTag material;
    item.RoumuHoseiKbn = QStringLiteral("02");
    // The flags are still "0010" from above. As in the table of the previous test, a Z code needs
    // a different flag than that for productivity, so that element stays out.
    WriteKomkItem(material, nullptr, item, QStringLiteral("Z01"));
    TXMLNode *mb = Block(material);
    EXPECT_EQ(material.FindNode(mb, {QStringLiteral("%st_roumuhoseikbn")}), nullptr);
    EXPECT_EQ(material.FindNode(mb, {QStringLiteral("%st_bugakarihoseikbn")}), nullptr);
    EXPECT_NE(material.FindNode(mb, {QStringLiteral("%st_zairyohoseikeisu")}), nullptr);
}

TEST(CorrectionRules, ApplyCopiesOnlyTheCorrectionsOfTheCode)
{
    TFKomkItem source;
    source.RoumuHoseiKbn = QStringLiteral("01");
    source.RoumuSch = QStringList{QStringLiteral("1,2")};
    source.RoumuHoseiRtu = 3;
    source.ZairyoHoseiKeisu = 1.1L;
    source.BugakariHoseiKbn = QStringLiteral("0010");
    source.BugakariHoseiRtu = 5;
    // A setting that is not a correction; it marks whether ApplyKomkItem copies more than it
    // should.
    source.TankaMarume = QStringLiteral("keep out");
    struct C
    {
        const char *code;
        bool labour, material, productivity;
    } cases[] = {{"M1", false, false, true}, {"R1", true, false, false}, {"C1", true, true, true}};
    for (const C &c : cases) {
        TFKomkItem dest;
        TXMLTag doc;
        ApplyKomkItem(source, dest, doc, U(c.code));
        // Equality with the source serves as "was copied": dest starts from defaults that differ
        // from the source values, so a correction that was skipped compares unequal.
        EXPECT_EQ(dest.RoumuHoseiKbn == source.RoumuHoseiKbn, c.labour) << c.code;
        EXPECT_EQ(dest.ZairyoHoseiKeisu == source.ZairyoHoseiKeisu, c.material) << c.code;
        EXPECT_EQ(dest.BugakariHoseiRtu == source.BugakariHoseiRtu, c.productivity) << c.code;
        EXPECT_TRUE(dest.TankaMarume.isEmpty());
        TFKomkItem stored;
        // ApplyKomkItem fills the document as well as dest, so reading the document back has to
        // give the same corrections as dest holds.
        ReadKomkItem(doc, nullptr, stored);
        EXPECT_EQ(stored.RoumuSch, dest.RoumuSch) << c.code;
        EXPECT_EQ(stored.BugakariHoseiKbn, dest.BugakariHoseiKbn) << c.code;
        // Here the element stays out, whereas WriteKomkItem writes it even when it was not set.
        EXPECT_EQ(doc.FindNode(Block(doc), {QStringLiteral("%st_tankamarume")}), nullptr) << c.code;
    }
}

TEST(CorrectionRules, AggregationSettingsOfTreeNodes)
{
    TMemTRW row;
    row.AddRow();
    TFTrDruvoItem item{2, 6, QStringLiteral("A1")};
    WriteTrSyukeiItem(row, item);
    // The item number is stored as 100 plus the number less one: 6 becomes 105.
    EXPECT_EQ(row.GetString(row.IndexOfField(QStringLiteral("KASETUKOUFLAG"))),
              QStringLiteral("105"));
    TFTrDruvoItem read;
    ReadTrSyukeiItem(row, read);
    EXPECT_TRUE(SameTrSyukei(read, item));
    // The item still holds the values read above. Codes outside the known range have to reset all
    // of it to the default, not leave part of the old setting in place.
    DecodeTrSyukei(QStringLiteral("09"), QStringLiteral("999"), QString(), read);
    EXPECT_EQ(read, TFTrDruvoItem());

    struct C
    {
        int level;
        uint8_t nodeClass, nodeItem, parentClass, parentItem;
        bool allowed;
    } cases[] = {
        {4, 2, 1, 2, 3, false}, {4, 2, 3, 2, 3, true}, {3, 2, 3, 2, 3, false},
        {3, 0, 0, 1, 0, true},  {2, 3, 0, 1, 0, true}, {2, 2, 0, 3, 0, false},
        {3, 3, 0, 1, 0, false}, {3, 1, 0, 1, 0, true}, {5, 2, 0, 0, 0, false},
        {5, 3, 0, 0, 0, true},
    };
    // Level, class and item decide together. A class 2 node at level 4 under a class 2 parent
    // passes when its item equals the parent's 3 and fails with item 1; the same equal pair fails
    // at level 3.
    for (const C &c : cases)
        EXPECT_EQ(IsSyukeiAllowed(c.level, {c.nodeClass, c.nodeItem, {}},
                                  {c.parentClass, c.parentItem, {}}),
                  c.allowed)
            << c.level << " " << int(c.nodeClass) << " " << int(c.parentClass);
}

TEST(CorrectionRules, ManagementCostKindsAndWorkRecords)
{
    struct C
    {
        const char *code;
        int kind;
    } cases[] = {{"", 9}, {"*", 9}, {"X", 9}, {"0", 10}, {"5", 15}, {"P", 24}, {"T", 26}, {"t", 9}};
    // Digits run from 10, but the letters are not evenly spaced (P is 24, T is 26), so they cannot
    // be computed from the character. Unknown codes and lower case fall back to 9.
    for (const C &c : cases)
        EXPECT_EQ(FindKanrihi(U(c.code)).Kind, c.kind) << c.code;
    EXPECT_EQ(FindKanrihi(QStringLiteral("9")).Flags[2], 1);
    EXPECT_EQ(FindKanrihi(QStringLiteral("7")).Flags[4], 0);

    TFSyokeihiWork work;
    work.Blocks[1].Values = {{1, 2}, {3}};
    work.Blocks[2].Totals[18] = {7, QStringLiteral("x")};
    // Clearing sets the numbers to 0 and the texts to empty but keeps the shape: {1, 2} and {3}
    // become {0, 0} and {0}, so the row and column counts survive.
    ClearSyokeihiBlocks(work);
    EXPECT_EQ(work.Blocks[1].Values, (std::vector<std::vector<Extended>>{{0, 0}, {0}}));
    EXPECT_EQ(work.Blocks[2].Totals[18].Amount, 0);
    EXPECT_TRUE(work.Blocks[2].Totals[18].Text.isEmpty());
    TFSyokeihiResult result{{QStringLiteral("a"), QStringLiteral("b")}, {4, 5}};
    InitSyokeihiResult(result);
    // The first text alone is reset to "0.0"; the second keeps its "b", while both values go to 0.
    EXPECT_EQ(result.Texts, QStringList({"0.0", "b"}));
    EXPECT_EQ(result.Values, (std::vector<Extended>{0, 0}));
}
