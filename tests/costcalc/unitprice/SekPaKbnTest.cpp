// The calculation classes of a 代価表 breakdown: the numbering of its miscellaneous costs, the
// cells each row may set, the refusal of bases that depend on each other and what is written
// into the items; the class list and the 規格番号 read from their masters.
#include "costcalc/unitprice/SekPaKbn.h"
#include "../../calcsheets/SheetWorkFixture.h"
#include "BreakdownItems.h"
#include "MasterRowPut.h"
#include "controls/VstNodes.h"
#include "costcalc/unitprice/BugaKika.h"
#include "database/MasterTables.h"
#include "foundation/XMLTag.h"

namespace zqtest {

using namespace zq;
using namespace zq::unitprice;
using namespace Qt::StringLiterals;

namespace {

// Items of one breakdown under a parent item, each with stored settings.
class SekPaKbnTest : public ::testing::Test
{
protected:
    // The parent goes in first and so becomes items[0]; the rows a test adds start at items[1],
    // one ahead of their index in model.Rows.
    void SetUp() override
    {
        parent = Add(nullptr, u"CB01"_s, {});
        ItemOf(parent).Sub.Name = u"擁壁工"_s;
        ItemOf(parent).Sub.Kika = u"H=2m"_s;
        ItemOf(parent).Sub.Tani = u"m"_s;
    }
    TVstNode *Add(TVstNode *under, const QString &code,
                  std::initializer_list<std::pair<const char *, const char *>> keys)
    {
        return made.Add(view, under, code, keys);
    }
    // Rows keep the order in which a test adds them, so the first call is model.Rows[0] and the
    // first string character that Cells gives belongs to its Z1.
    TVstNode *Row(const QString &code,
                  std::initializer_list<std::pair<const char *, const char *>> keys = {})
    {
        return Add(parent, code, keys);
    }
    static TSbtItem &ItemOf(TVstNode *node) { return *node->DataAs<TSbtItem>(); }
    // The revision count comes first because it decides whether ZryLock means anything: 0 is the
    // initial design, where updated items still take input. A test may call this again on the same
    // items to compare both.
    void Setup(int revisions = 0)
    {
        model.Setup({revisions, u"20240601"_s, u"27000"_s, 101, u"1"_s}, classes, nullptr, parent,
                    view);
    }
    // "1" for a checked cell, "0" for a clear one, "-" for a disabled one, "L" for a locked one.
    QString Cells(int row) const
    {
        // Disabled hides locked, and locked hides checked. An "L" therefore does not tell whether
        // the cell is checked, and a test that cares has to look at Checked itself.
        const TSekPaKbnRow &r = model.Rows[size_t(row)];
        QString out;
        for (const TSekPaKbnCell &c : r.Z)
            out += !c.Enabled ? u'-' : c.Locked ? u'L' : c.Checked ? u'1' : u'0';
        return out;
    }
    QString Key(TVstNode *node, const char *key) const
    {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].get() == &ItemOf(node))
                return made.Key(int(i), key);
        return {};
    }

    TVstNodes view;
    BreakdownItems made;
    // A reference into made, so made has to stay declared above it: members are initialised in the
    // order of their declaration.
    std::vector<std::unique_ptr<TSbtItem>> &items = made.items;
    TVstNode *parent = nullptr;
    // ClassPosition selects from this list. Its first entry is also the fallback for a stored code
    // that is not in it, and the entry with an empty code makes Store remove the key.
    TKanrihiList classes{
        {u"0"_s, 0, u"0:共通"_s}, {u"1"_s, 1, u"1:対象外"_s}, {u""_s, 2, u"空白"_s}};
    TSekPaKbn model;
};

// X001 and ZS001 both claim number 2. The first row keeps it and the second gets 1, the lowest
// free number. Z100 had 2 in its base, which meant both costs, so after the split it must have 1
// and 2 checked or the renumbered cost would drop out of its base.
TEST_F(SekPaKbnTest, ASecondHolderOfANumberGetsAFreeOneAndKeepsItsBase)
{
    TVstNode *a = Row(u"X001"_s, {{"%st_zsflg", "2"}});
    TVstNode *b = Row(u"ZS001"_s, {{"%st_zsflg", "2"}});
    TVstNode *c = Row(u"Z100"_s, {{"%st_zs2", "2"}, {"%st_sflg", "1"}});
    TVstNode *d = Row(u"R001"_s, {{"%st_zsflg", "4"}, {"%st_sflg", "1"}});
    Setup();
    EXPECT_EQ(model.HeaderName, u"擁壁工"_s);
    EXPECT_EQ(model.HeaderKika, u"H=2m"_s);
    EXPECT_EQ(model.Rows[0].Name, u"品X001"_s);
    EXPECT_EQ(model.Rows[0].ZZ, u"2"_s);
    EXPECT_EQ(model.Rows[1].ZZ, u"1"_s);
    EXPECT_EQ(model.Rows[3].ZZ, u""_s); // not a miscellaneous cost
    // Z1 and Z2 have holders; each holder is kept out of its own base.
    EXPECT_EQ(Cells(0), u"0----"_s);
    // Position i stands for number i + 1. X001 holds 2, so its second cell is disabled; Z1 is open
    // because ZS001 now holds it, and Z3 to Z5 are disabled for want of a holder.
    EXPECT_EQ(Cells(1), u"-0---"_s);
    EXPECT_EQ(Cells(2), u"11---"_s);
    EXPECT_EQ(Cells(3), u"00---"_s);
    // 支 only for material prices.
    EXPECT_FALSE(model.Rows[0].SFlg.Enabled);
    EXPECT_TRUE(model.Rows[2].SFlg.Checked && model.Rows[2].SFlg.Editable());
    EXPECT_FALSE(model.Rows[3].SFlg.Enabled || model.Rows[3].SFlg.Checked);
    EXPECT_TRUE(model.CheckCycles());
    // Store writes the settings twice, as keys in the item's stored block and as fields of its
    // Komk. Settings that do not fit the code, such as the 4 and the 支 flag of R001, are removed
    // and not kept.
    model.Store();
    EXPECT_EQ(Key(b, "%st_zsflg"), u"1"_s);
    EXPECT_EQ(Key(c, "%st_zs1"), u"1"_s);
    EXPECT_EQ(Key(c, "%st_zs2"), u"2"_s);
    EXPECT_EQ(Key(c, "%st_sflg"), u"1"_s);
    EXPECT_EQ(Key(d, "%st_zsflg"), u"<none>"_s);
    EXPECT_EQ(Key(d, "%st_sflg"), u"<none>"_s);
    EXPECT_EQ(Key(a, "%st_zsflg"), u"2"_s);
    // Komk.Zs counts from zero: Zs[0] is the base on number 1 and Zs[1] the base on number 2.
    EXPECT_TRUE(ItemOf(c).Komk.Zs[0] && ItemOf(c).Komk.Zs[1] && ItemOf(c).Komk.SFlg);
}

// X001 holds 1 and is based on 2, X002 holds 2 and is based on 1, so neither amount can be worked
// out first. Z100 uses both but holds no number, so it cannot be part of a cycle.
TEST_F(SekPaKbnTest, BasesThatDependOnEachOtherAreRefused)
{
    Row(u"X001"_s, {{"%st_zsflg", "1"}, {"%st_zs2", "2"}});
    Row(u"X002"_s, {{"%st_zsflg", "2"}, {"%st_zs1", "1"}});
    Row(u"Z100"_s, {{"%st_zs1", "1"}, {"%st_zs2", "2"}});
    Setup();
    EXPECT_EQ(Cells(0), u"-1---"_s);
    EXPECT_EQ(Cells(1), u"1----"_s);
    EXPECT_FALSE(model.CheckCycles());
    // A in B's base only: B resolves once A has.
    model.Rows[1].Z[0].Checked = false;
    // With its base on 1 cleared, X002 waits for nothing; its amount comes first and X001 can then
    // use it.
    EXPECT_TRUE(model.CheckCycles());
}

// No row holds a number, so all five cells are disabled even where a base is stored, and Store
// clears those stored bases.
TEST_F(SekPaKbnTest, WithoutMiscellaneousCostsEveryBaseKeyGoes)
{
    TVstNode *a = Row(u"Z100"_s, {{"%st_zs1", "1"}, {"%st_zs3", "3"}, {"%st_kanrihi", "9"}});
    Setup();
    EXPECT_EQ(Cells(0), u"-----"_s);
    // A class the master no longer offers: the first entry, written on store.
    EXPECT_EQ(model.Rows[0].ClassPosition, 0);
    model.Store();
    EXPECT_EQ(Key(a, "%st_zs1"), u"<none>"_s);
    EXPECT_EQ(Key(a, "%st_zs3"), u"<none>"_s);
    // The class has three copies that must agree after Store: the stored key, Sub.kanrihikbn and
    // Komk.Kanrihi. The stored 9 is in none of the offered entries and becomes 0 in all three.
    EXPECT_EQ(Key(a, "%st_kanrihi"), u"0"_s);
    EXPECT_EQ(ItemOf(a).Sub.kanrihikbn, u"0"_s);
    EXPECT_EQ(ItemOf(a).Komk.Kanrihi, u"0"_s);
    // The blank class removes the key.
    model.Rows[0].ClassPosition = 2;
    model.Store();
    EXPECT_EQ(Key(a, "%st_kanrihi"), u"<none>"_s);
    EXPECT_EQ(ItemOf(a).Sub.kanrihikbn, u""_s);
}

// Costs without a stored number are numbered from 1 in row order, here X000 to X005 as 1 to 6.
// There are only five base cells, so number 6 can be held but no row can take it as a base.
TEST_F(SekPaKbnTest, ASixthMiscellaneousCostHasANumberButNoColumn)
{
    std::vector<TVstNode *> costs;
    for (int i = 0; i < 6; ++i)
        costs.push_back(Row(u"X00"_s + QString::number(i)));
    Row(u"Z100"_s, {{"%st_kanrihi", "1"}});
    Setup();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(model.Rows[size_t(i)].ZZ, QString::number(i + 1));
    // The sixth cost has no cell of its own to be kept out of, so all five stay open to it. The
    // first five costs each lose one.
    EXPECT_EQ(Cells(5), u"00000"_s);
    EXPECT_EQ(Cells(6), u"00000"_s);
    EXPECT_EQ(model.Rows[6].ClassPosition, 1);
    // Z[4] is the base on number 5, held by X004. Z100 is no cost itself, so checking it cannot
    // close a cycle.
    model.Rows[6].Z[4].Checked = true;
    EXPECT_TRUE(model.CheckCycles());
    model.Store();
    EXPECT_EQ(Key(costs[5], "%st_zsflg"), u"6"_s);
    EXPECT_EQ(Key(costs[0], "%st_zsflg"), u"1"_s);
}

// ZryLock marks an item as updated, but it only locks cells when the design has at least one
// revision.
TEST_F(SekPaKbnTest, UpdatedItemsOfARevisedDesignKeepTheirSettings)
{
    Row(u"X001"_s, {{"%st_zsflg", "1"}});
    Row(u"Z100"_s, {{"%st_zs1", "1"}, {"%st_sflg", "1"}});
    Row(u"Z200"_s);
    // Indexes 1 to 3 are the three rows; items[0] is their parent and stays unlocked.
    for (int i : {1, 2, 3})
        items[size_t(i)]->ZryLock = true;
    Setup(1);
    // The base of an updated cost is locked in every updated row.
    EXPECT_EQ(Cells(1), u"L----"_s);
    // Z200 has no base stored and still shows a lock, so the lock follows from the cost and the
    // row being updated and not from a check mark.
    EXPECT_EQ(Cells(2), u"L----"_s);
    EXPECT_TRUE(model.Rows[1].Z[0].Checked);
    EXPECT_TRUE(model.Rows[1].SFlg.Locked && model.Rows[1].SFlg.Checked);
    EXPECT_FALSE(model.Rows[1].ClassEnabled);
    // The same items in the initial design take input.
    Setup(0);
    EXPECT_EQ(Cells(1), u"1----"_s);
    EXPECT_TRUE(model.Rows[1].ClassEnabled);
}

// With no parent node the rows are the top nodes of the tree, here only the fixture's parent CB01.
// The header then has no item to read and comes from the TTrObj, or stays empty when that is null
// too.
TEST_F(SekPaKbnTest, TopItemsAreTheRowsWithoutAParent)
{
    model.Setup({}, classes, nullptr, nullptr, view);
    ASSERT_EQ(model.Rows.size(), 1u);
    EXPECT_EQ(model.Rows[0].Item->Sub.Code, u"CB01"_s);
    EXPECT_EQ(model.HeaderName, u""_s);
    TTrObj node;
    node.TrNam = u"擁壁"_s;
    node.TrTani = u"m"_s;
    model.Setup({}, classes, &node, nullptr, view);
    EXPECT_EQ(model.HeaderName, u"擁壁"_s);
    EXPECT_EQ(model.HeaderTani, u"m"_s);
}

// The typed text is matched against the entry's number and not its place: 3 finds index 2. A
// number without an entry clears the selection and the typed text together, so a stale number
// cannot be read back.
TEST(BugaKikaTest, TheTypedNumberPicksItsEntryOrEmptiesTheField)
{
    TBugaKika k;
    k.Setup({{1, u"H=1.0m"_s}, {2, u"H=2.0m"_s}, {3, u"H=3.0m"_s}});
    EXPECT_EQ(k.Entries(), (QStringList{u"01 H=1.0m"_s, u"02 H=2.0m"_s, u"03 H=3.0m"_s}));
    k.SetKikaNum(u"3"_s);
    EXPECT_EQ(k.Selected(), 2);
    EXPECT_EQ(k.MemoText(), u"3"_s);
    EXPECT_EQ(k.GetKikaNum(), u"3"_s);
    EXPECT_EQ(k.GetKikaName(), u"H=3.0m"_s);
    k.SetKikaNum(u"7"_s);
    EXPECT_EQ(k.Selected(), -1);
    EXPECT_EQ(k.MemoText(), u""_s);
    EXPECT_EQ(k.GetKikaNum(), u""_s);
    EXPECT_EQ(k.GetKikaName(), u""_s);
    k.Select(0);
    EXPECT_EQ(k.MemoText(), u"1"_s);

    // Applying an empty choice overwrites as well: the old 規格 goes and does not survive beside an
    // empty number.
    TSbtItem item;
    item.Sub.Kika = u"旧"_s;
    TBugaKika none;
    none.Setup({});
    none.SetKikaNum(u"1"_s);
    ApplyBugaKika(item, none);
    EXPECT_EQ(item.BugaKikaBng, u""_s);
    EXPECT_EQ(item.Sub.Kika, u""_s);
    // The 規格 is cut at 60 bytes, never inside a double-byte character.
    TBugaKika wide;
    // The leading A takes one byte and each 擁 two, so 29 of them reach 59 bytes and a thirtieth
    // would make 61. The odd byte at the start is what makes the limit fall inside a character.
    // The typed 05 matches as a number and is stored as 5.
    wide.Setup({{5, u"A"_s + QString(40, u'擁')}});
    wide.SetKikaNum(u"05"_s);
    ApplyBugaKika(item, wide);
    EXPECT_EQ(item.BugaKikaBng, u"5"_s);
    EXPECT_EQ(item.Sub.Kika, u"A"_s + QString(29, u'擁'));
}

class CostClassMasterTest : public SheetWorkTest
{
protected:
    // Each row gets the next m_no as its SETTEINO, so rows that share the other key values stay
    // distinct. The name is stored with spaces around it, and the lists are expected without them.
    void AddClass(const char *code, int order, int display = 1, const char *quit = "99991231")
    {
        TTblMKH t(&db);
        t.Open();
        PutMasterRow(t,
                     {{"GYOMUKUBN", 1},
                      {"STARTYMD", u"20240401"_s},
                      {"SETTEINO", ++m_no},
                      {"QUITYMD", QString::fromLatin1(quit)},
                      {"KANRIHIKUBN", QString::fromLatin1(code)},
                      {"SYUKEITAISYOUKUBN", u"0"_s},
                      {"KANRIHIGAIYOU", u"-"_s},
                      {"KANRIHIDSPKUBN", display},
                      {"KANRIHIORDER", order},
                      {"KANRIHINAME", QString(u" 区分"_s + QString::fromLatin1(code) + u" "_s)}});
        t.Close();
    }
    void AddNumber(const char *code, int number, int question, const char *kika)
    {
        TTblMBB t(&db);
        t.Open();
        PutMasterRow(t, {{"ZAIRCODE", QString::fromLatin1(code)},
                         {"MSYO_KIKANUM", number},
                         {"QUESTIONNO", question},
                         {"STARTYMD", u"20240401"_s},
                         {"QUITYMD", u"20250331"_s},
                         {"MSYO_KIKA", QString::fromUtf8(kika)},
                         {"NEWYMD", u"20240301"_s},
                         {"UPDATEYMD", u"20240301"_s}});
        t.Close();
    }
    // Each entry is given as position, code and name, read for the date 20240601; the quit dates
    // in the tests are set around that day.
    QStringList Codes(int aggregationKind)
    {
        TDbTblTool tool(&db);
        tool.SetWorkNo(db.WorkId());
        QStringList out;
        for (const TKanrihiItem &c :
             LoadKanrihiList(tool, 101, u"27000"_s, u"1"_s, u"20240601"_s, aggregationKind))
            out << QString::number(c.Position) + u":"_s + c.Code + u":"_s + c.Name;
        return out;
    }
    int m_no = 0;
};

// An empty table still gives one entry, with a blank code, so the list always has something to
// select. The rows are added out of order to show that KANRIHIORDER sorts them.
TEST_P(CostClassMasterTest, ClassesFollowTheMasterAndTheAggregationKind)
{
    TTblMKH(&db).CreateTable();
    EXPECT_EQ(Codes(0), QStringList{u"0::空白:上位レベルの区分に従う"_s});
    AddClass("7", 4);
    AddClass("*", 1);
    AddClass("2", 3);
    AddClass("1", 2);
    AddClass("5", 5, 0);             // not for display
    AddClass("9", 6, 1, "20240531"); // expired
    // The class "*" comes back with an empty code, and positions are numbered after filtering.
    // Class 9 ended on 20240531, one day before the date asked for. Aggregation kind 3 leaves out
    // class 1, and kind 1 leaves out 2 and 7.
    EXPECT_EQ(Codes(3), (QStringList{u"0::区分*"_s, u"1:2:区分2"_s, u"2:7:区分7"_s}));
    EXPECT_EQ(Codes(1), (QStringList{u"0::区分*"_s, u"1:1:区分1"_s}));
}

// Number 1 of B001 is stored under two questions but is listed once, and the list is sorted by
// number although 2 was added first.
TEST_P(CostClassMasterTest, KikakuNumbersOfTheCodeAtTheDate)
{
    TTblMBB(&db).CreateTable();
    AddNumber("B001", 2, 1, "H=2.0m");
    AddNumber("B001", 1, 1, "H=1.0m");
    AddNumber("B001", 1, 2, "H=1.0m");
    AddNumber("B002", 3, 1, "ほか");
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    const TLstMbkObj list = LoadBugaKikaList(tool, 101, u"27000"_s, u"B001"_s, u"20240601"_s);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].KikaNum, 1);
    EXPECT_EQ(list[0].Kika, u"H=1.0m"_s);
    EXPECT_EQ(list[1].KikaNum, 2);
    // The rows end on 20250331, so the next day finds none.
    EXPECT_TRUE(LoadBugaKikaList(tool, 101, u"27000"_s, u"B001"_s, u"20250401"_s).empty());
}

ZQ_DB_TEST_SUITE(CostClassMasterTest);

} // namespace

} // namespace zqtest
