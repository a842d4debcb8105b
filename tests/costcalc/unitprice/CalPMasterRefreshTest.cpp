// The master refresh of a 代価表 opened without a window, on a work with its masters: a new date
// and district give the items their names, 規格, units and prices of that date; special and
// locked items and contract-dated items of a revised design keep what they must; a composite
// whose productivity standard changed version is rebuilt when its answers carry over whole and
// otherwise loses its rows and asks for its conditions again.
#include "costcalc/unitprice/CalPMasterRefresh.h"
#include "../../calcsheets/SheetWorkFixture.h"
#include "MasterRowPut.h"
#include "costcalc/unitprice/CalPWork.h"
#include "database/DesignTables.h"
#include "database/MasterCaches.h"
#include "database/MasterTables.h"
#include "database/SampleMasters.h"
#include "formula/rules/ProjectCosts.h"
#include "foundation/LibNumber.h"
#include "foundation/SheetKinds.h"

namespace zqtest {

using namespace zq;
using namespace zq::unitprice;
using namespace Qt::StringLiterals;

namespace {

// A master row of the project's system class and municipality in a table made for the call.
void Put(TMyTbl &&t, std::initializer_list<std::pair<const char *, QVariant>> fields)
{
    // The table has to exist already, which SetUp sees to; the temporary passed in lives until the
    // call ends.
    t.Open();
    PutMasterRow(t, fields);
    t.Close();
}

// Masters in which things change on 2025-04-01, over a project dated 2024-04-01. The tests add
// items of the old date, refresh them to 2025-06-01 and compare what each item took over or kept.
class CalPMasterRefreshTest : public SheetWorkTest
{
protected:
    void SetUp() override
    {
        SheetWorkTest::SetUp();
        SetAttributes(0, {});
        // The unary plus turns each lambda into a plain function pointer; without it the list
        // would hold eight different types and the loop variable could not be deduced. The tables
        // must exist before the rows below are put.
        for (auto make : {+[](TDbZQ &d) { TTblMBA(&d).CreateTable(); },
                          +[](TDbZQ &d) { TTblMBJ(&d).CreateTable(); },
                          +[](TDbZQ &d) { TTblMBK(&d).CreateTable(); },
                          +[](TDbZQ &d) { TTblMBT(&d).CreateTable(); },
                          +[](TDbZQ &d) { TTblMBH(&d).CreateTable(); },
                          +[](TDbZQ &d) { TTblMME(&d).CreateTable(); },
                          +[](TDbZQ &d) { TTblMRT(&d).CreateTable(); },
                          +[](TDbZQ &d) { TTblMZT(&d).CreateTable(); }})
            make(db);
        ClearMasterCaches();
        // The two versions of Z100 meet without a gap, and each text as well as the last flag
        // differs, so the version an item took can be read from any of them.
        Name("Z100", "20240401", "20250331", "鉄筋", "D13", "t", "0");
        Name("Z100", "20250401", "99991231", "異形棒鋼", "SD345 D13", "t", "1");
        // This name differs from the registered one, so a registered item wrongly renamed from the
        // names master would show up.
        Name("Y001", "20240401", "99991231", "マスタの名", "", "個", "0");
        Name("R001", "20240401", "99991231", "普通作業員", "", "人", "0");
        // Z100 is priced under the district code 2701, Z300 just under the area code 27, so the
        // refresh has to find a price in either way.
        Price("Z100", "3", "2701", "20240401", "20250331", 100000);
        Price("Z100", "3", "2701", "20250401", "99991231", 110000);
        Price("Z300", "2", "27", "20250401", "99991231", 16000);
        // Old and new version of C100 offer the same answer text, which lets a stored answer carry
        // over whole.
        Standards("C100", "標準");
    }
    void TearDown() override
    {
        ClearMasterCaches();
        SheetWorkTest::TearDown();
    }

    // Sets how often the design was revised and its contract price dates. A test may call it again
    // to replace the values SetUp gave, as long as it does so before opening its work.
    void SetAttributes(int revisions, const QString &contractDates)
    {
        SetProject(101, u"27000"_s, u"20240401"_s, [&](TTblATW &atw) {
            atw.SetSmallint(atw.IndexOfField(u"KOJIUPCOUNT"_s), qint16(revisions));
            TXMLTag doc;
            // WriteString takes the value before the tag name; ForceRoot and ForceNode create the
            // block in the new, empty document.
            doc.WriteString(doc.ForceNode(doc.ForceRoot(), {u"%blktankakeiyaku"_s}), contractDates,
                            u"%atwmstymdlist"_s);
            atw.SetXML(atwKojiSansiki, &doc);
        });
    }
    void Name(const char *code, const char *from, const char *to, const char *name,
              const char *kikaku, const char *unit, const char *correction)
    {
        Put(TTblMME(&db), {{"CCD", QString::fromUtf8(code)},
                           {"CSYMD", QString::fromUtf8(from)},
                           {"CEYMD", QString::fromUtf8(to)},
                           {"CYKBN", u"1"_s},
                           {"CKBN", u"1"_s},
                           {"VNAME", QString::fromUtf8(name)},
                           {"VKIKAKU", QString::fromUtf8(kikaku)},
                           {"VTANI", QString::fromUtf8(unit)},
                           {"CHOSEIFLG", QString::fromUtf8(correction)}});
    }
    // Writes the six fields directly instead of going through Put, so this row is given neither
    // system class nor municipality here.
    void Price(const char *code, const char *kind, const char *place, const char *from,
               const char *to, double price)
    {
        TTblMZT t(&db);
        t.Open();
        t.Append();
        t.SetString(t.IndexOfField(u"ZAIRYCODE"_s), QString::fromUtf8(code));
        t.SetString(t.IndexOfField(u"TANKAKUBN"_s), QString::fromUtf8(kind));
        t.SetString(t.IndexOfField(u"CHIKUCODE"_s), QString::fromUtf8(place));
        t.SetString(t.IndexOfField(u"STARTYMD"_s), QString::fromUtf8(from));
        t.SetString(t.IndexOfField(u"QUITYMD"_s), QString::fromUtf8(to));
        t.SetFloat(t.IndexOfField(u"ZAIRYTANKA"_s), price);
        t.Post();
        t.Close();
    }
    void Standard(const char *code, const char *from, const char *to)
    {
        Put(TTblMBA(&db), {{"BUGAKARICODE", QString::fromUtf8(code)},
                           {"STARTYMD", QString::fromUtf8(from)},
                           {"QUITYMD", QString::fromUtf8(to)},
                           {"BUGAKARITANI", u"m2"_s},
                           {"TANIATARINUM", 1.0},
                           {"MSPWRKID", u""_s}});
    }
    // Code's standard in two versions, the new one from 2025-04-01, each with one question
    // (施工) and one answer (OldAnswer, then 標準); the new version builds 普通作業員.
    void Standards(const char *code, const char *oldAnswer)
    {
        // The name exists from the new date on, so a composite called 型枠工 turns into 型枠 合板 when
        // refreshed, which the expected trees rely on.
        Name(code, "20250401", "99991231", "型枠", "合板", "m2", "0");
        Standard(code, "20240401", "20250331");
        Standard(code, "20250401", "99991231");
        Conditions(code, "20240401", "施工", oldAnswer);
        Conditions(code, "20250401", "施工", "標準");
        // Just the new version gets a component row. Its own text 作業員 differs from the 普通作業員 of
        // the names master, and the rebuilt tree is expected to show the latter.
        Put(TTblMBK(&db), {{"BUGAKARICODE", QString::fromUtf8(code)},
                           {"STARTYMD", u"20250401"_s},
                           {"SEQUENCENO", 2},
                           {"CODE", u"R001"_s},
                           {"NAME", u"作業員"_s},
                           {"SURYO", u"3"_s}});
    }
    // The one question of a version of the standard, answered by one answer.
    void Conditions(const char *code, const char *start, const char *question, const char *answer)
    {
        // Question 1 and answer 1 are the numbers Formwork stores, so the stored answer points at
        // this row in either version.
        Put(TTblMBJ(&db), {{"BUGAKARICODE", QString::fromUtf8(code)},
                           {"STARTYMD", QString::fromUtf8(start)},
                           {"SEQUENCENO", 1},
                           {"QUESTIONNO", 1},
                           {"QUESTIONNAME", QString::fromUtf8(question)},
                           {"QUESTIONKIND", u"1"_s},
                           {"INPUTMETHOD", u"1"_s},
                           {"ANSWERNO", 1},
                           {"ANSWERNAME", QString::fromUtf8(answer)},
                           {"TANI", u"無"_s}});
    }
    // Adds a registered price to the work's own table, not to a master. The month is part of what
    // identifies it: the item that uses it carries the same date before the refresh.
    void Register(const char *code, const char *month, const char *name, double price)
    {
        auto t = WorkTable<TTblYLW>(db);
        t->Append();
        const auto set = [&](const char *field, const QString &value) {
            t->SetString(t->IndexOfField(QString::fromLatin1(field)), value);
        };
        set("YTNKCODE", QString::fromUtf8(code));
        set("KOJITANKAYMD", QString::fromUtf8(month));
        set("YTNKNAME", QString::fromUtf8(name));
        set("YTNKKIKA", u""_s);
        set("YTNKTANI", u"個"_s);
        set("DATAHOZON", u"0"_s);
        t->SetFloat(t->IndexOfField(u"YTNKTANKA"_s), price);
        t->Post();
    }

    // An item as it stood before the refresh: at area 13 and district 1301, so a move to 27 and
    // 2701 is visible. A null parent puts it at the top level. The model owns the item; the
    // reference is good while its node stays in the tree.
    static TSbtItem &Add(TCalPWork &work, TVstNode *parent, const QString &code,
                         const QString &name, const QString &tani, const QString &price,
                         const QString &ymd = u"20240401"_s)
    {
        TVstNode *n = work.Model.InsertItem(parent, parent != nullptr, false);
        TSbtItem &item = *TCalPSheet::ItemOf(n);
        item.Sub.Code = code;
        item.Sub.Name = name;
        item.Sub.Tani = tani;
        item.Sub.mstymd = ymd;
        item.Sub.mstken = u"13"_s;
        item.Sub.mstcik = u"1301"_s;
        item.Answer = item.Sryo = u"1"_s;
        item.Tanka[0].InpTnk = price;
        return item;
    }
    // 型枠工 with its stored answer (question 1, answer 1) over 鉄筋.
    static TSbtItem &Formwork(TCalPWork &work, const QString &code = u"C100"_s)
    {
        // The composite starts with a price block and no status tag, so a later status of -1103
        // can come from the refresh alone. Its 鉄筋 row appears in none of the expected trees: it
        // has to go whether the rows are rebuilt or dropped.
        TSbtItem &form = Add(work, nullptr, code, u"型枠工"_s, u"m2"_s, u"0"_s);
        form.Sub.ZairDist = kZairComposite;
        form.Sub.PerAnsr = form.Sub.PerSury = u"1"_s;
        form.Body.LoadFromString(
            u"<ROOT><blst_data><st_jmd5>x</st_jmd5><blst_jyoken><st_j>1</st_j><st_a>1</st_a>"
            "</blst_jyoken></blst_data><blztankakeiyaku><dsptnk>5</dsptnk></blztankakeiyaku>"
            "</ROOT>"_s);
        Add(work, form.Node, u"Z100"_s, u"鉄筋"_s, u"t"_s, u"100000"_s);
        return form;
    }

    // Each code differs from the ones Add gives, so an item that kept its place is told apart from
    // one that moved.
    static TFSekoChikuItem Osaka()
    {
        TFSekoChikuItem area;
        area.KenCode = u"27"_s;
        area.ChikuKenCode = u"27"_s;
        area.ChikuCode = u"2701"_s;
        return area;
    }

    // The last three parts are the master price, the entered price and the correction flag. Empty
    // texts keep their separators, so "Z300|生コン||m3" means a missing 規格.
    static QString Facts(const TSbtItem &i)
    {
        return QStringList{
            i.Sub.Code,        i.Sub.Name,       i.Sub.Kika,   i.Sub.Tani,
            i.Sub.mstymd,      i.Sub.mstken,     i.Sub.mstcik, FloatToPlainStr(i.Sub.msttnk),
            i.Tanka[0].InpTnk, i.Sub.hoseitaiflg}
            .join(u'|');
    }
    // Reads the sheet through a second work, so the result is what was written to the database and
    // not what the first work holds in memory. Call it once that first work is closed.
    QStringList Stored(TLsObj &sheet)
    {
        TCalPWork again(db, sheet);
        EXPECT_TRUE(again.Open());
        QStringList out;
        for (TVstNode *n : again.Model.AllNodes())
            out << Facts(*TCalPSheet::ItemOf(n));
        return out;
    }
};

} // namespace

// Four kinds of item go through one refresh: a master item with a new version, one without a names
// row, a registered price and a special item. They are compared after reopening the sheet, which
// also proves that the refresh stored them.
TEST_P(CalPMasterRefreshTest, NewDateTakesNamesPlacesAndPricesOfTheMasters)
{
    MessageScript script;
    Register("Y001", "20240401", "登録品", 5000);
    TLsObj &sheet = AddSheet(skPriceBreakdown);
    {
        // The block ends the work's life before Stored opens the same sheet again.
        TCalPWork work(db, sheet);
        ASSERT_TRUE(work.Open());
        Add(work, nullptr, u"Z100"_s, u"鉄筋"_s, u"t"_s, u"100000"_s);
        // Only the area has a price for 生コン.
        Add(work, nullptr, u"Z300"_s, u"生コン"_s, u"m3"_s, u"15000"_s);
        // A registered price keeps its name and finds its price of the old month.
        Add(work, nullptr, u"Y001"_s, u"登録品"_s, u"個"_s, u"5000"_s);
        // An older date than the others, so that keeping it cannot be mistaken for a date taken
        // from the project.
        Add(work, nullptr, u"WYB0001"_s, u"特別品"_s, u"式"_s, u"777"_s, u"20230401"_s);
        // An empty date makes the refresh return false and leave the items alone; the next line
        // checks this on the first one before the real refresh runs.
        EXPECT_FALSE(RefreshMasterPrices(work, u""_s, Osaka())) << "a design without a plan date";
        EXPECT_EQ(TCalPSheet::ItemOf(work.Model.LvlItem.TopNode(0))->Sub.mstymd, u"20240401"_s);
        ASSERT_TRUE(RefreshMasterPrices(work, u"20250601"_s, Osaka()));
    }
    // 2025-06-01 falls into the second version of Z100, hence 異形棒鋼 at 110000. Z300 has no names
    // row and keeps its texts, yet takes 16000 from area 27. Y001 moves its date and place but
    // keeps name and 5000, with a master price of 0. WYB0001 changes in nothing, not even its
    // place.
    EXPECT_EQ(Stored(sheet),
              (QStringList{u"Z100|異形棒鋼|SD345 D13|t|20250601|27|2701|110000|110000|1"_s,
                           u"Z300|生コン||m3|20250601|27|2701|16000|16000|"_s,
                           u"Y001|登録品||個|20250601|27|2701|0|5000|"_s,
                           u"WYB0001|特別品||式|20230401|13|1301|0|777|"_s}));
}

// A revised design: a locked item keeps everything; an item dated on a contract price date
// keeps its date (and the price of that date) while its place moves.
TEST_P(CalPMasterRefreshTest, RevisedDesignKeepsLockedItemsAndContractDates)
{
    MessageScript script;
    // One revision, with 2024-04-01 as the contract date. The first item below lies on that date,
    // the two of 2024-09-01 do not.
    SetAttributes(1, u"20240401"_s);
    TLsObj &sheet = AddSheet(skPriceBreakdown);
    {
        TCalPWork work(db, sheet);
        ASSERT_TRUE(work.Open());
        // 90000 matches neither master price, 100000 or 110000, so any repricing is visible. The
        // second and third items differ in the lock alone, so the lock accounts for their
        // different results.
        Add(work, nullptr, u"Z100"_s, u"鉄筋"_s, u"t"_s, u"90000"_s);
        Add(work, nullptr, u"Z100"_s, u"鉄筋"_s, u"t"_s, u"90000"_s, u"20240901"_s).ZryLock = true;
        Add(work, nullptr, u"Z100"_s, u"鉄筋"_s, u"t"_s, u"90000"_s, u"20240901"_s);
        ASSERT_TRUE(RefreshMasterPrices(work, u"20250601"_s, Osaka()));
        QStringList facts;
        for (TVstNode *n : work.Model.AllNodes())
            facts << Facts(*TCalPSheet::ItemOf(n));
        // The contract-dated item is priced from the version valid on 2024-04-01 (鉄筋, D13, 100000)
        // although its place is already 27 and 2701. The locked one still has master price 0 and
        // 90000. The third takes everything of 2025-06-01.
        EXPECT_EQ(facts,
                  (QStringList{u"Z100|鉄筋|D13|t|20240401|27|2701|100000|100000|0"_s,
                               u"Z100|鉄筋||t|20240901|13|1301|0|90000|"_s,
                               u"Z100|異形棒鋼|SD345 D13|t|20250601|27|2701|110000|110000|1"_s}));
    }
}

// The composite's standard C100 has a new version from 2025-04-01: the remapping is asked with
// both version keys; a whole carry-over rebuilds its rows from the new version (its component
// 普通作業員), anything less, or no remapping, leaves it without rows and with status -1103.
TEST_P(CalPMasterRefreshTest, ChangedStandardVersionRebuildsOrAsksForConditions)
{
    struct Case
    {
        const char *Label;
        // Without a value the callback is left unset, which stands for a refresh that cannot remap
        // answers.
        std::optional<double> Similarity;
        QStringList Tree;
        int Status;
    };
    const Case cases[] = {
        {"whole", 100.0, {u"型枠 合板"_s, u"普通作業員"_s}, 0},
        {"partly", 80.0, {u"型枠 合板"_s}, -1103},
        {"no remapping", std::nullopt, {u"型枠 合板"_s}, -1103},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Label);
        MessageScript script;
        ClearMasterCaches();
        // A new sheet for each case, so the node counts and statuses checked below belong to that
        // case alone.
        TLsObj &sheet = AddSheet(skPriceBreakdown);
        // Declared outside the block because it is compared after the work and the refresh object
        // are gone; the callback fills it by reference.
        QStringList asked;
        {
            TCalPWork work(db, sheet);
            ASSERT_TRUE(work.Open());
            TSbtItem &form = Formwork(work);
            // The refresh object is used directly, as the free function RefreshMasterPrices takes
            // no callback to be put in its place.
            TCalPMasterRefresh refresh(work.Services);
            if (c.Similarity)
                refresh.RemapAnswers = [&](TSbtItem &item, const QString &now, const QString &old) {
                    asked << item.Sub.Code + u":"_s + now + u":"_s + old;
                    // 100 stands for answers carried over whole; 80 has to be treated like no
                    // carry-over at all.
                    return Extended(*c.Similarity);
                };
            ASSERT_TRUE(refresh.RefreshMasterPrices(u"20250601"_s, Osaka()));
            QStringList tree;
            for (TVstNode *n : work.Model.AllNodes())
                tree << TCalPSheet::ItemOf(n)->Sub.Name;
            EXPECT_EQ(tree, c.Tree);
            // The composite is refreshed in place: its child rows are replaced, but the item
            // reached through form stays the same one.
            const TXMLTag &doc = form.Body;
            TXMLNode *settings = doc.FindNode(doc.FindRoot(), {u"%blst_data"_s});
            ASSERT_TRUE(settings);
            // The default of 0 makes an absent status tag equal to a status of 0, so the case
            // "whole" passes either way.
            EXPECT_EQ(doc.ReadInteger(settings, u"%st_jsts"_s, 0), c.Status);
            // The block Formwork put in must survive in the case "whole" and be missing in the two
            // cases with a status.
            EXPECT_EQ(doc.FindNode(doc.FindRoot(), {u"%blztankakeiyaku"_s}) == nullptr,
                      c.Status != 0)
                << "the price blocks go with the rows";
        }
        // Expects exactly one question, with the start dates of both versions, new one first:
        // 20250401, not the refresh date 20250601, and then 20240401.
        if (c.Similarity)
            EXPECT_EQ(asked, (QStringList{u"C100:20250401:20240401"_s}));
        TCalPWork again(db, sheet);
        ASSERT_TRUE(again.Open());
        EXPECT_EQ(again.Model.AllNodes().size(), size_t(c.Tree.size())) << "the refresh stored it";
        // The status must also survive storing and loading, where it is read as the item's error
        // code.
        EXPECT_EQ(TCalPSheet::ItemOf(again.Model.LvlItem.TopNode(0))->Err.FurtherCode, c.Status);
    }
}

// The recalculation run's refresh remaps the stored answers through the masters: an old version
// asking the same question carries the answer over whole and the rows are rebuilt; one whose
// answer reads otherwise asks for the conditions again.
TEST_P(CalPMasterRefreshTest, RecalculationRunCarriesAnswersOverToTheNewVersion)
{
    // C200 is built like C100 except for its old answer, 標準型 against 標準 in the new version.
    Standards("C200", "標準型");
    struct Case
    {
        const char *Label;
        QString Code;
        QStringList Tree;
        int Status;
    };
    const Case cases[] = {
        {"same answer", u"C100"_s, {u"型枠 合板"_s, u"普通作業員"_s}, 0},
        {"reworded answer", u"C200"_s, {u"型枠 合板"_s}, -1103},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Label);
        MessageScript script;
        ClearMasterCaches();
        TLsObj &sheet = AddSheet(skPriceBreakdown);
        {
            TCalPWork work(db, sheet);
            ASSERT_TRUE(work.Open());
            // The stored numbers are the same for both codes, question 1 and answer 1, so the
            // outcome depends just on the answer texts in the masters.
            Formwork(work, c.Code);
            // No callback is given here, yet the case "same answer" expects rebuilt rows, so this
            // route has to bring its own remapping.
            ASSERT_TRUE(RefreshMasterPrices(work, u"20250601"_s, Osaka()));
        }
        TCalPWork again(db, sheet);
        ASSERT_TRUE(again.Open());
        QStringList tree;
        for (TVstNode *n : again.Model.AllNodes())
            tree << TCalPSheet::ItemOf(n)->Sub.Name;
        // C100 gets the new version's 普通作業員 below it and status 0; C200 is left as a single node
        // with -1103. Both took the new name, so the name alone does not tell whether the answers
        // carried over.
        EXPECT_EQ(tree, c.Tree);
        EXPECT_EQ(TCalPSheet::ItemOf(again.Model.LvlItem.TopNode(0))->Err.FurtherCode, c.Status);
    }
}

// A TEST_P body runs just for the parameters its suite is instantiated with, so each fixture class
// needs a line like this.
ZQ_DB_TEST_SUITE(CalPMasterRefreshTest);

namespace {

// A class of its own, so that the hand-made masters and project settings of CalPMasterRefreshTest
// do not mix with the sample data.
class CalPSampleRefreshTest : public SheetWorkTest
{
};

} // namespace

// On the shipped sample masters: 生コンクリート takes the district's price of the new year, the
// standard BA0002 (valid throughout) keeps its rows, and BA0001, which has no version at the
// new date, asks for its conditions again.
TEST_P(CalPSampleRefreshTest, SampleMastersRefreshToTheNextYear)
{
    // Stops the test when nothing was loaded, since each expected value below comes from these
    // masters.
    ASSERT_GT(LoadSampleMasters(db, QStringLiteral(ZQ_SOURCE_DIR "/data/masters")), 0);
    // Emptied after loading, so lookups go to the rows just loaded and not to results cached
    // earlier.
    ClearMasterCaches();
    SetProject(1, u"99999"_s, u"20240401"_s);
    MessageScript script;
    TLsObj &sheet = AddSheet(skPriceBreakdown);
    // The return type is spelled out because a deduced one would drop the reference and hand back
    // a copy, and changes to it would miss the tree. Every item starts as 旧名, which shows who
    // received a name from the masters.
    const auto add = [](TCalPWork &work, TVstNode *parent, const QString &code) -> TSbtItem & {
        TSbtItem &item =
            *TCalPSheet::ItemOf(work.Model.InsertItem(parent, parent != nullptr, false));
        item.Sub.Code = code;
        item.Sub.Name = u"旧名"_s;
        item.Sub.mstymd = u"20240401"_s;
        item.Answer = item.Sryo = u"1"_s;
        return item;
    };
    {
        TCalPWork work(db, sheet);
        ASSERT_TRUE(work.Open());
        add(work, nullptr, u"Z1001"_s);
        // Both composites get the same stored answer and the same R001 row, so what sets their
        // results apart is their standards.
        for (const QString code : {u"BA0001"_s, u"BA0002"_s}) {
            TSbtItem &composite = add(work, nullptr, code);
            composite.Sub.ZairDist = kZairComposite;
            composite.Body.LoadFromString(
                u"<ROOT><blst_data><blst_jyoken><st_j>1</st_j><st_a>1</st_a>"
                "</blst_jyoken></blst_data></ROOT>"_s);
            add(work, composite.Node, u"R001"_s);
        }
        TFSekoChikuItem area;
        area.ChikuKenCode = u"13"_s;
        area.ChikuCode = u"1301"_s;
        ASSERT_TRUE(RefreshMasterPrices(work, u"20250601"_s, area));
    }
    TCalPWork again(db, sheet);
    ASSERT_TRUE(again.Open());
    QStringList rows;
    for (TVstNode *n : again.Model.AllNodes()) {
        const TSbtItem &i = *TCalPSheet::ItemOf(n);
        rows << u"%1|%2|%3|%4|%5"_s
                    .arg(i.Sub.Code, i.Sub.Name, i.Sub.mstymd, FloatToPlainStr(i.Sub.msttnk))
                    .arg(i.Err.FurtherCode);
    }
    // Five items were added but four are expected: BA0001 lost its R001 row and carries -1103,
    // while BA0002 kept its own. Both composites move to the new date and remain 旧名. R001 takes
    // its name from the masters but has a master price of 0.
    EXPECT_EQ(rows, (QStringList{u"Z1001|生コンクリート|20250601|18600|0"_s,
                                 u"BA0001|旧名|20250601|0|-1103"_s, u"BA0002|旧名|20250601|0|0"_s,
                                 u"R001|普通作業員|20250601|0|0"_s}));
    // This fixture has no TearDown of its own that empties the caches, so the sample rows are
    // dropped here before another test could meet them.
    ClearMasterCaches();
}

ZQ_DB_TEST_SUITE(CalPSampleRefreshTest);

} // namespace zqtest
