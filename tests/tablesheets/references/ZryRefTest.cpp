// The material searches: the six levels with their preselection and the materials valid at the
// master date listed once, the candidates of a name search with their paths and blanked group
// names, and the flat search by name or code taking the newest valid record of a code.
#include "tablesheets/references/ZryRef.h"
#include "DbTestFixture.h"
#include "ZqTest.h"
#include "database/MasterTables.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Tests three ways to find a material against two small tables, a reference tree of six levels and
// the material master. SetUp fills both tables for each test, and the tree's last level points
// into the master by material code. TZryRefLevels walks the tree level by level, FindZryCandidates
// searches it by name and returns whole paths, and SearchZryByNameOrCode reads the master without
// the tree. This date is the master date for the level lists and the flat search, and the validity
// periods in SetUp are laid out around it.
const QString kDate = QStringLiteral("20240601");

class ZryRefTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        refs = std::make_unique<TTblZRM>(&Db());
        materials = std::make_unique<TTblZAM>(&Db());
        // The casts give both pointers one type; a braced list of two different pointer types
        // would not compile here.
        for (TMyTbl *t :
             {static_cast<TMyTbl *>(refs.get()), static_cast<TMyTbl *>(materials.get())}) {
            t->CreateTable();
            t->Open();
        }
        // 大系 "一般土木" (class 1) and "国" (10), then one path down to two 種別.
        Ref(1, 0, 0, 1, "", "一般土木");
        Ref(2, 0, 0, 10, "", "国");
        Ref(11, 1, 1, 1, "K1", "道路改良");
        Ref(12, 1, 1, 2, "K2", "河川");
        Ref(21, 2, 11, 1, "D1", "道路土工");
        Ref(22, 2, 11, 2, "D2", "舗装工");
        Ref(31, 3, 21, 1, "C1", "掘削工");
        Ref(32, 3, 21, 2, "C2", "盛土工");
        Ref(41, 4, 31, 1, "U1", "掘削 単位数量");
        Ref(42, 4, 31, 2, "U2", "床掘 単位数量");
        Ref(51, 5, 41, 1, "Z1", "生コンクリート");
        Ref(52, 5, 41, 2, "Z2", "異形棒鋼");
        Ref(53, 5, 41, 3, "Z1", "生コンクリート（再掲）");
        Ref(54, 5, 41, 4, "Z3", "廃止材料");
        Ref(55, 5, 42, 1, "Z4", "コンクリートブロック");
        Ref(56, 5, 42, 2, "Z5", "ブロック積");
        Ref(57, 5, 42, 3, "Z6", "PC杭");
        Ref(58, 5, 99, 1, "Z7", "ブロック（迷子）"); // its parent is missing
        Material(1, "99999", "Z1", "19000101", "99991231", "生コンクリート", "18-8-40", "1010", 1);
        // The same material of another class and municipality is listed once.
        Material(5, "13000", "Z1", "19000101", "99991231", "生コンクリート", "18-8-40", "1010", 1);
        Material(1, "99999", "Z2", "19000101", "99991231", "異形棒鋼", "", "0001", 2);
        // Valid until the day before the master date.
        Material(1, "99999", "Z3", "19000101", "20240531", "廃止材料", "", "0000", 1);
        Material(1, "99999", "Z4", "19000101", "99991231", "コンクリートブロック", "旧", "0000", 1);
        Material(1, "99999", "Z4", "20240101", "99991231", "コンクリートブロック", "新", "0000", 1);
    }
    void TearDown() override
    {
        // Both tables were built on Db(), so they are released before the base class takes the
        // database down.
        refs.reset();
        materials.reset();
        DbTest::TearDown();
    }
    // Adds one tree row, looking the columns up by name. The parent is the number of a row one
    // level up, or 0 at the top. The order value sorts the children of one parent and also goes
    // into the candidates' sort key. No class is passed: the two top rows carry 1 and 10 as their
    // order.
    void Ref(int no, int level, int parent, int order, const char *code, const char *name)
    {
        TTblZRM &t = *refs;
        t.Append();
        t.SetInteger(t.IndexOfField(QStringLiteral("ZAIRNO")), no);
        t.SetSmallint(t.IndexOfField(QStringLiteral("ZAIRLEVEL")), qint16(level));
        t.SetInteger(t.IndexOfField(QStringLiteral("PARENTNO")), parent);
        t.SetInteger(t.IndexOfField(QStringLiteral("ZAIRORDER")), order);
        t.SetString(t.IndexOfField(QStringLiteral("ZAIRCODE")), QString::fromUtf8(code));
        t.SetString(t.IndexOfField(QStringLiteral("ZAIRNAME")), QString::fromUtf8(name));
        t.Post();
    }
    // Adds one master record. Class, municipality, code and start date tell records apart here, so
    // one code may have several. The dates are text in the form yyyymmdd, which sorts in date
    // order. The flags are four digits, read back later as four separate numbers. The unit is the
    // same m3 for every record.
    void Material(int cls, const char *city, const char *code, const char *start, const char *quit,
                  const char *name, const char *kika, const char *flags, int dist)
    {
        TTblZAM &t = *materials;
        t.Append();
        t.SetSmallint(zamSYSTEMKUBN, qint16(cls));
        t.SetString(zamJICHITAICODE, QString::fromLatin1(city));
        t.SetString(zamZAIRCODE, QString::fromLatin1(code));
        t.SetString(zamSTARTYMD, QString::fromLatin1(start));
        t.SetString(zamQUITYMD, QString::fromLatin1(quit));
        t.SetString(zamZAIRNAME, QString::fromUtf8(name));
        t.SetString(zamZAIRKIKA, QString::fromUtf8(kika));
        t.SetString(zamZAIRTANI, QStringLiteral("m3"));
        t.SetSmallint(zamZAIRDIST, qint16(dist));
        t.SetString(zamTOTALFLAG, QString::fromLatin1(flags));
        t.Post();
    }
    static QStringList Texts(const TZryRefLevels &levels, int level)
    {
        QStringList out;
        for (const TZryRefObj &item : levels.Items(level))
            out << item.Text;
        return out;
    }
    // Gives the chosen text of each level, with a dash where nothing is chosen. An empty level and
    // a level with several rows but no choice therefore look the same.
    static QStringList Chosen(const TZryRefLevels &levels)
    {
        QStringList out;
        for (int l = 0; l < kZryRefLevels; ++l)
            out << (levels.Chosen(l) >= 0 ? levels.Items(l).at(levels.Chosen(l)).Text
                                          : QStringLiteral("-"));
        return out;
    }
    // Builds the node a search starts from. The three codes serve levels 1 to 3, the fourth stays
    // empty, and the unit code picks the row on level 4.
    static TTanRefPreselection Node(int cls, const char *c1, const char *c2, const char *c3,
                                    const char *unit)
    {
        TTanRefPreselection node;
        node.Class = cls;
        node.Codes = {QString::fromLatin1(c1), QString::fromLatin1(c2), QString::fromLatin1(c3),
                      QString()};
        node.UnitCode = QString::fromLatin1(unit);
        return node;
    }
    std::unique_ptr<TTblZRM> refs;
    std::unique_ptr<TTblZAM> materials;
};

} // namespace

TEST_P(ZryRefTest, LevelsFollowTheNodeOrThePreviousSearch)
{
    // The last level stays at a dash because 床掘 単位数量 offers two rows, the two records of Z4, and
    // nothing says which one to take.
    const QStringList toU2{QStringLiteral("一般土木"),      QStringLiteral("道路改良"),
                           QStringLiteral("道路土工"),      QStringLiteral("掘削工"),
                           QStringLiteral("床掘 単位数量"), QStringLiteral("-")};
    const struct
    {
        const char *what;
        TTanRefPreselection node;
        // One tree row number for each level, with -1 for a level without a previous choice. In
        // the second case 11 and 42 beat the node's K2 and U1, and in the third 52 settles even
        // the material, which the node has no code for.
        TZryRefKeys sel;
        QStringList chosen;
    } cases[] = {
        {"the node's codes", Node(1, "K1", "D1", "C1", "U2"), {-1, -1, -1, -1, -1, -1}, toU2},
        {"the previous search wins over the node",
         Node(1, "K2", "", "", "U1"),
         {1, 11, 21, 31, 42, -1},
         toU2},
        {"the previous search down to the material",
         Node(-1, "", "", "", ""),
         {1, 11, 21, 31, 41, 52},
         {QStringLiteral("一般土木"), QStringLiteral("道路改良"), QStringLiteral("道路土工"),
          QStringLiteral("掘削工"), QStringLiteral("掘削 単位数量"), QStringLiteral("異形棒鋼")}},
        {"no tree row: nothing fits",
         Node(-1, "", "", "", ""),
         {-1, -1, -1, -1, -1, -1},
         {QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
          QStringLiteral("-"), QStringLiteral("-")}},
        {"a group with nothing below it",
         Node(7, "K1", "D1", "", ""),
         {2, -1, -1, -1, -1, -1},
         {QStringLiteral("国"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
          QStringLiteral("-"), QStringLiteral("-")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TZryRefLevels levels(Db(), kDate, c.node);
        // The keys are handed over before Fill, because Fill is where each level gets its rows and
        // its choice.
        levels.SetSelKeys(c.sel);
        levels.Fill();
        EXPECT_EQ(Chosen(levels), c.chosen);
    }
}

TEST_P(ZryRefTest, MaterialsValidAtTheDateAreListedOnce)
{
    // Leads to entry 41, whose four children are Z1, Z2, Z1 again and Z3. The list is built from
    // their master records, so the text is the master's name and 規格 joined by ／, and the name 再掲
    // of the second Z1 row does not show up. Without a 規格 the ／ is left out too.
    TZryRefLevels levels(Db(), kDate, Node(1, "K1", "D1", "C1", "U1"));
    levels.Fill();
    // Z1 twice (two classes and a second entry) but once in the list; Z3 ended the day before.
    EXPECT_EQ(Texts(levels, 5),
              (QStringList{QStringLiteral("生コンクリート／18-8-40"), QStringLiteral("異形棒鋼")}));
    EXPECT_EQ(levels.Material(), nullptr) << "two materials: none chosen";
    levels.Choose(5, 1);
    ASSERT_NE(levels.Material(), nullptr);
    const TZryRefObj &chosen = *levels.Material();
    EXPECT_EQ(chosen.Code, QStringLiteral("Z2"));
    EXPECT_EQ(chosen.ZairName, QStringLiteral("異形棒鋼"));
    EXPECT_EQ(chosen.ZairTani, QStringLiteral("m3"));
    // The flag text 0001 is split by position, so only the last number is 1.
    EXPECT_EQ(chosen.TotalFlags, (std::array<qint32, 4>{0, 0, 0, 1}));
    EXPECT_EQ(chosen.ZairDist, 2);
    // Another 単位数量計算書 refills the materials, the newer of two valid records first.
    levels.Choose(4, 1);
    // Both Z4 records are valid at the date and differ in 規格, so this list keeps both, unlike the
    // flat search, which takes one for each code. Z5 and Z6 hang under the same parent but have no
    // master record and are not listed.
    EXPECT_EQ(Texts(levels, 5), (QStringList{QStringLiteral("コンクリートブロック／新"),
                                             QStringLiteral("コンクリートブロック／旧")}));
    // Another 種別 with no entries below empties every level under it.
    levels.Choose(3, 1);
    // Row 1 of level 3 is 盛土工, entry 32, which has no children. Level 5 must be emptied as well,
    // or materials of the former choice would stay on view.
    EXPECT_TRUE(levels.Items(4).isEmpty());
    EXPECT_TRUE(levels.Items(5).isEmpty());
}

TEST_P(ZryRefTest, CandidatesFoldWidthAndCaseAndKeepTheirPaths)
{
    // Reduces each candidate to its code on level 5, the material itself. The order is kept, so
    // the cases check the sorting too.
    const auto material = [](const std::vector<TFindZryItem> &list) {
        QStringList out;
        for (const TFindZryItem &item : list)
            out << item.Code[5];
        return out;
    };
    const struct
    {
        const char *what;
        const char *text;
        // Tree row numbers of a level 0 and a level 1 row that the path must run through; -1 sets
        // no limit.
        qint32 group, division;
        // The names searched are those of the tree, so Z5, Z6 and Z7 are found without a master
        // record. Z7 has a missing parent: it turns up while there is no limit, but its path never
        // reaches group 1, so choosing that group drops it. Division 12 is 河川, which has nothing
        // below it.
        QStringList codes;
    } cases[] = {
        {"half-width katakana finds full-width",
         "ﾌﾞﾛｯｸ",
         -1,
         -1,
         {QStringLiteral("Z7"), QStringLiteral("Z4"), QStringLiteral("Z5")}},
        {"lower-case Latin finds upper-case", "pc", -1, -1, {QStringLiteral("Z6")}},
        {"full-width Latin too", "ＰＣ", -1, -1, {QStringLiteral("Z6")}},
        {"under the chosen group", "ﾌﾞﾛｯｸ", 1, -1, {QStringLiteral("Z4"), QStringLiteral("Z5")}},
        {"under another division", "ﾌﾞﾛｯｸ", 1, 12, {}},
        {"a quote is only text", "'%", -1, -1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(material(FindZryCandidates(Db(), QString::fromUtf8(c.text), c.group, c.division)),
                  c.codes);
    }
    const std::vector<TFindZryItem> found = FindZryCandidates(Db(), QStringLiteral("ﾌﾞﾛｯｸ"), 1, 11);
    // The lines below index both rows, so a wrong count has to end the test.
    ASSERT_EQ(found.size(), 2u);
    // The numbers of the whole path from group to material, in the same form that SetSelKeys
    // takes, so a candidate can be handed to the level search.
    EXPECT_EQ(found[0].No, (TZryRefKeys{1, 11, 21, 31, 42, 55}));
    // Four digits for each level, taken from the order values along the path: 1, 1, 1, 1, 2 and 1.
    // The fixed width makes a text comparison sort like the numbers, as 0002 comes before 0010
    // where 2 would come after 10.
    EXPECT_EQ(found[0].SortKey, QStringLiteral("000100010001000100020001"));
    // The material master names the material: the last record of the code in key order.
    EXPECT_EQ(found[0].Disp[5], QStringLiteral("コンクリートブロック／新"));
    EXPECT_EQ(found[1].Disp[5], QStringLiteral("ブロック積")) << "no record: its own name";
    // The second row blanks the group it shares with the first, except as the top row.
    const QStringList path{QStringLiteral("一般土木"), QStringLiteral("道路改良"),
                           QStringLiteral("道路土工"), QStringLiteral("掘削工"),
                           QStringLiteral("床掘 単位数量")};
    EXPECT_EQ(CandidateTexts(found, 0, 0), path + QStringList{found[0].Disp[5]});
    EXPECT_EQ(CandidateTexts(found, 1, 0), (QStringList{QString(), QString(), QString(), QString(),
                                                        QString(), QStringLiteral("ブロック積")}));
    // The last argument is the row at the top of the view. Once row 1 is the top row, the row that
    // showed the group is out of sight, so the full path is written again.
    EXPECT_EQ(CandidateTexts(found, 1, 1), path + QStringList{QStringLiteral("ブロック積")});
}

TEST_P(ZryRefTest, ByNameOrCodeTakesTheNewestValidRecordOfACode)
{
    // The name is stored in half-width katakana and the cases search for it in full width, so the
    // stored side has to be folded as well as the input. The code has a hyphen and letters for the
    // searches by part of a code.
    Material(1, "99999", "AB-12", "19000101", "99991231", "ｺﾝｸﾘｰﾄ杭", "", "1100", 3);
    const struct
    {
        const char *what;
        TZryRefNMode mode;
        const char *text;
        // The rows come in code order. For コンクリート, Z4 appears once with 新, because its start
        // 20240101 is later than 19000101, and AB-12 ends in a bare colon as it has no 規格. ﾌﾞﾛｯｸ
        // finds only Z4 here: ブロック積 is a name in the tree, and this search reads the master alone.
        QStringList rows; // code and 規格
    } cases[] = {
        {"one row per code, the later start",
         TZryRefNMode::Name,
         "コンクリート",
         {QStringLiteral("AB-12:"), QStringLiteral("Z1:18-8-40"), QStringLiteral("Z4:新")}},
        {"half-width input, full-width names",
         TZryRefNMode::Name,
         "ﾌﾞﾛｯｸ",
         {QStringLiteral("Z4:新")}},
        {"a part of the code anywhere", TZryRefNMode::Code, "b-1", {QStringLiteral("AB-12:")}},
        {"ended the day before", TZryRefNMode::Name, "廃止", {}},
        {"a quote is only text", TZryRefNMode::Code, "' or 1=1 --", {}},
    };
    // Class, municipality and date limit the search together. Z1 also exists for class 5 and
    // 13000, and that record must not add a second row.
    TZryRefDesign design{1, QStringLiteral("99999"), kDate};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList rows;
        for (const TZryRefObj &row :
             SearchZryByNameOrCode(Db(), design, c.mode, QString::fromUtf8(c.text)))
            rows << row.Code + u':' + row.ZairKika;
        EXPECT_EQ(rows, c.rows);
    }
    const std::vector<TZryRefObj> result =
        SearchZryByNameOrCode(Db(), design, TZryRefNMode::Code, QStringLiteral("AB"));
    ASSERT_EQ(result.size(), 1u);
    // The flag text 1100 of the record added above, one number for each digit.
    EXPECT_EQ(result[0].TotalFlags, (std::array<qint32, 4>{1, 1, 0, 0}));
    EXPECT_EQ(result[0].ZairDist, 3);
    EXPECT_EQ(FindZryCode(result, QStringLiteral("AB-12")), 0);
    // Returns the index in the list it is given, or -1. Z1 is in the master, but the search for AB
    // did not return it, so it is not found.
    EXPECT_EQ(FindZryCode(result, QStringLiteral("Z1")), -1);
    // Another municipality's records stay out.
    const std::vector<TZryRefObj> other =
        SearchZryByNameOrCode(Db(), {5, QStringLiteral("13000"), kDate}, TZryRefNMode::Name,
                              QStringLiteral("コンクリート"));
    // Only the Z1 record of class 5 fits. The コンクリート names of Z4 and AB-12 belong to class 1 and
    // 99999.
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].Code, QStringLiteral("Z1"));
}

ZQ_DB_TEST_SUITE(ZryRefTest);
