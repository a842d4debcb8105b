// The design built from an estimate document on both back ends: the tree with its levels,
// orders and quantities, the common temporary branch of CSV estimates, the general-calculation
// rows of the 細別 and their 代価表 with heading rows and parent numbers.
#include "casedata/DesignFromEstimate.h"
#include "../database/ControllerFixture.h"
#include "casedata/EstimateDoc.h"
#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"

using namespace zq;
using namespace zqtest;

namespace {

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// One row of the estimate. Rows are listed in document order, and the level alone says below which
// earlier row they belong.
struct TItem
{
    // Levels 1 to 4 become rows of the design tree, 6 and 7 rows of a price sheet. The sample has
    // no level 5.
    int level;
    const char *name;
    const char *unit = "";
    // Null means that the row has no quantity element at all, which is different from an empty
    // text.
    const char *qty = nullptr;
    const char *code = "";
};

// Logs in to a database object of its own, turns the sample estimate into a work and reads the
// created tables back as short texts. A test calls Build first, then Tree, because the other
// helpers need the work number and the node numbers these leave behind.
class DesignFromEstimateTest : public WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        SetVersion(kDbVersionText);
        db.FormulaServices = std::make_unique<TFormulaServices>();
        ASSERT_TRUE(db.Login()) << Shown();
    }
    void TearDown() override
    {
        // The connection is closed before the base class takes down what it has set up.
        db.Close();
        WorkTest::TearDown();
    }
    // An estimate of one 工事区分 with a 共通仮設費 branch and a 種別 of two 細別; the first
    // 細別 has a construction item with a resource below it.
    void Estimate(TXMLTag &doc, bool withQuantities)
    {
        TEstimateDocWriter w(doc);
        w.SetHeader(U("事業区分"), U("道路"));
        w.SetHeader(U("工事名"), U("県道改良工事"));
        const TItem items[] = {
            {1, "共通仮設費", "式"},
            {2, "運搬費", "式"},
            {1, "道路改良", "式"},
            {2, "道路土工", "式"},
            {3, "掘削工", "式"},
            {4, "土砂掘削", "m3", "120.5"},
            {6, "掘削", "m3", "100", "CB1234567890"},
            {7, "普通作業員", "人", "2.5", "R0001"},
            {4, "残土処理", "m3", "80"},
            {6, "積込", "m3", "1", "CB2222222222"},
        };
        for (const TItem &i : items) {
            TXMLNode *e = w.AddItem(i.level);
            w.Put(e, U("名称"), U(i.name));
            w.Put(e, U("単位"), U(i.unit));
            // The quantity that a price sheet is made out for. It comes back as 10 in the heading
            // row of that sheet.
            if (i.level == 4)
                w.Put(e, U("単位数量"), U("10"));
            // Without quantities only the rows down to level 4 lose the element: 土砂掘削 has no 120.5
            // then, while 掘削 below it keeps its 100.
            if (i.qty && (withQuantities || i.level > 4))
                w.Put(e, U("今回数量"), QString::fromLatin1(i.qty));
            w.Put(e, U("コード"), QString::fromLatin1(i.code));
            doc.WriteInteger(e, i.level, U("レベル"));
            // Number and name of the question are one text here, parted by a blank; the conversion
            // has to split them. Level 4 carries Q conditions, level 7 J conditions.
            if (i.level == 4)
                w.AddCondition(e, U("Q条件"), U("Q1 施工方法"), U("機械"));
            if (i.level == 7)
                w.AddCondition(e, U("J条件"), U("J1 作業区分"), U("昼間"));
        }
    }
    // Fills the project attributes from the document and creates the work from both. A failed
    // ASSERT leaves only this function, so the tests call it inside ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    void Build(bool csv, bool withQuantities)
    {
        TXMLTag doc;
        Estimate(doc, withQuantities);
        TMemATW attributes;
        FillProjectAttributes(U("見積.csv"), doc, attributes);
        ASSERT_TRUE(CreateWorkFromEstimate(db, doc, attributes, csv)) << Shown();
        work = db.WorkId();
    }
    // Tree rows as "level name parent order", in number order, with the numbers by name.
    QStringList Tree()
    {
        QStringList out;
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            const QString name = t->GetString(trwMSYONAME);
            // The number is noted before the parent is looked up, and a parent is found by name
            // only if its row came earlier. The order of index 0 must therefore give parents
            // before their children.
            numbers[name] = t->GetInteger(trwTREENO);
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(t->GetSmallint(trwTREELEVEL))
                       .arg(name)
                       .arg(NameOf(t->GetInteger(trwPARENTNO)))
                       .arg(t->GetInteger(trwTREEORDER));
        }
        return out;
    }
    // Searches the hash backwards, from number to name, and gives a dash for a number not met so
    // far, such as the parent of the root. It relies on the names in the sample tree being unique.
    QString NameOf(qint32 no) const
    {
        for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
            if (it.value() == no)
                return it.key();
        return QStringLiteral("-");
    }
    // The node's sheets as kind codes in order.
    QList<int> Sheets(qint32 treeNo)
    {
        QList<int> kinds;
        auto s = WorkTable<TTblSLW>(work);
        s->SelectIndex(0);
        for (s->First(); !s->Eof(); s->Next()) {
            s->ReadRecord();
            // The stored code is reduced to its base kind, so the tests can compare with the plain
            // sk constants.
            if (s->GetInteger(slwTREENO) == treeNo)
                kinds << SheetKindBase(SheetKindFromCode(s->GetString(slwSUMLISTKUBN)));
        }
        return kinds;
    }
    // Number of the first sheet of this kind at the node, or -1 if there is none. The kind must be
    // a base kind, as the stored one is reduced before the comparison.
    qint32 SheetOf(qint32 treeNo, int kind)
    {
        auto s = WorkTable<TTblSLW>(work);
        for (s->First(); !s->Eof(); s->Next()) {
            s->ReadRecord();
            if (s->GetInteger(slwTREENO) == treeNo &&
                SheetKindBase(SheetKindFromCode(s->GetString(slwSUMLISTKUBN))) == kind)
                return s->GetInteger(slwSUMLISTNO);
        }
        return -1;
    }

    TDbZQ db;
    QString work;
    // Node numbers by name, filled by Tree alone. Before that call the lookups by name would give
    // 0.
    QHash<QString, qint32> numbers;
};

TEST_P(DesignFromEstimateTest, TreeFollowsTheBreakdownAndCsvDropsTheCommonTemporaryBranch)
{
    ASSERT_NO_FATAL_FAILURE(Build(true, false));
    // The root takes its name from the 事業区分 header. 共通仮設費 is gone together with 運搬費 below it, and
    // 道路改良 has order 0, so the dropped branch leaves no gap. Levels 6 and 7 do not appear in the
    // tree.
    EXPECT_EQ(Tree(), QStringList({U("0 道路 - 0"), U("1 道路改良 道路 0"),
                                   U("2 道路土工 道路改良 0"), U("3 掘削工 道路土工 0"),
                                   U("4 土砂掘削 掘削工 0"), U("4 残土処理 掘削工 1")}));
    EXPECT_EQ(Sheets(0), QList<int>({skCover, skContents, skOriginalSummary, skDesignSummary}));
    EXPECT_EQ(Sheets(numbers[U("道路土工")]),
              QList<int>({skSubCover, skCommonCalc, skWorkTypeSummary}));
    EXPECT_EQ(Sheets(numbers[U("掘削工")]),
              QList<int>({skSubCover, skCommonCalc, skQuantityTally, skGeneralCalc}));
    EXPECT_EQ(Sheets(numbers[U("土砂掘削")]), QList<int>({skPriceBreakdown}));

    // Without quantity elements every quantity of a tree row is 1; the 種別 is a list class.
    auto t = WorkTable<TTblTRW>(work);
    t->SelectIndex(0);
    // FindKey moves to the record, and ReadRecord has to follow before the fields are read; the
    // same pair is repeated for each further node.
    ASSERT_TRUE(t->FindKey({numbers[U("土砂掘削")]}));
    t->ReadRecord();
    for (int f : {trwZENKCALCNUM, trwZENKPLANNUM, trwKONKCALCNUM, trwKONKPLANNUM})
        EXPECT_EQ(double(t->GetFloat(f)), 1.0) << f;
    EXPECT_FALSE(t->GetString(trwMSYOCODE).isEmpty());
    EXPECT_FALSE(t->GetString(trwTREEMARUME).isEmpty());
    EXPECT_EQ(t->GetFlag(trfIncomplete), 1);
    EXPECT_EQ(t->GetFlag(trfLinkMark), 1);
    TXMLTag blocks;
    // The field holds a small XML document as text, which is parsed into a document of its own.
    // The question Q1 施工方法 arrives there as separate number and name.
    blocks.SetTagText(t->GetString(trwTREESANSIKI));
    TXMLNode *q = blocks.FindNode(blocks.FindRoot(), {QStringLiteral("%bll4mod_data")});
    EXPECT_EQ(blocks.ReadString(q, QStringLiteral("%question_name")), U("施工方法"));
    EXPECT_EQ(blocks.ReadString(q, QStringLiteral("%question_no")), QStringLiteral("Q1"));
    EXPECT_EQ(blocks.ReadString(q, QStringLiteral("%answer_name")), U("機械"));
    ASSERT_TRUE(t->FindKey({numbers[U("掘削工")]}));
    t->ReadRecord();
    EXPECT_EQ(t->GetString(trwLISTKUBN), SheetGroupCode(0x30000));
    ASSERT_TRUE(t->FindKey({numbers[U("道路")]}));
    t->ReadRecord();
    EXPECT_EQ(t->GetSmallint(trwHONFUTAIKUBN), 11);
    // The estimate has no row for the root, so its unit is supplied by the conversion.
    EXPECT_EQ(t->GetString(trwMSYOTANI), U("式"));
}

TEST_P(DesignFromEstimateTest, WorkbookKeepsTheCommonTemporaryBranchAndItsQuantities)
{
    ASSERT_NO_FATAL_FAILURE(Build(false, true));
    const QStringList tree = Tree();
    EXPECT_TRUE(tree.contains(U("1 共通仮設費 道路 0")));
    EXPECT_TRUE(tree.contains(U("2 運搬費 共通仮設費 0")));
    // The order is 1 here, not 0 as in the CSV case, because 共通仮設費 stays in front as the first
    // child of the root.
    EXPECT_TRUE(tree.contains(U("1 道路改良 道路 1")));
    auto t = WorkTable<TTblTRW>(work);
    t->SelectIndex(0);
    ASSERT_TRUE(t->FindKey({numbers[U("土砂掘削")]}));
    t->ReadRecord();
    // The quantity of the document goes to the KONK field only. The ZENK field keeps the 1 that is
    // also used when no quantity is given.
    EXPECT_EQ(double(t->GetFloat(trwKONKCALCNUM)), 120.5);
    EXPECT_EQ(double(t->GetFloat(trwZENKCALCNUM)), 1.0);
}

TEST_P(DesignFromEstimateTest, EachItemGetsACalculationRowAndAPriceSheetWithItsHeadingRow)
{
    ASSERT_NO_FATAL_FAILURE(Build(true, true));
    // Called only to fill the node numbers; the returned list is not needed.
    Tree();
    // The calculation sheet belongs to the 種別, and the rows of both 細別 below it must lie on this
    // one sheet.
    const qint32 general = SheetOf(numbers[U("掘削工")], skGeneralCalc);
    QStringList calc;
    auto c = WorkTable<TTblCLW>(work);
    c->SelectIndex(0);
    for (c->First(); !c->Eof(); c->Next()) {
        c->ReadRecord();
        EXPECT_EQ(c->GetInteger(clwSUMLISTNO), general);
        calc << QStringLiteral("%1 %2 %3")
                    .arg(NameOf(c->GetInteger(clwCALCLISTORDER)), c->GetString(clwCALCLISTNAME),
                         c->GetString(clwCALCLISTANSWER));
    }
    EXPECT_EQ(calc, QStringList({U("土砂掘削 土砂掘削 120.5"), U("残土処理 残土処理 80")}));

    // Rows as "sheet level name parent order quantity", the parent by its row's name.
    QHash<qint32, QString> rowNames;
    QStringList rows;
    auto t = WorkTable<TTblTLW>(work);
    t->SelectIndex(0);
    for (t->First(); !t->Eof(); t->Next()) {
        t->ReadRecord();
        const QString name = t->GetString(tlwTANSLISTNAME);
        // Noted before the parent is looked up, as in Tree. Heading rows have no name and are
        // shown as head.
        rowNames[t->GetInteger(tlwTANSLISTNO)] = name.isEmpty() ? QStringLiteral("head") : name;
        const qint32 sheet = t->GetInteger(tlwSUMLISTNO);
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(sheet == SheetOf(numbers[U("土砂掘削")], skPriceBreakdown) ? 1 : 2)
                    .arg(t->GetSmallint(tlwTANSLISTLEVEL))
                    .arg(rowNames[t->GetInteger(tlwTANSLISTNO)],
                         rowNames.value(t->GetInteger(tlwPARENTNO), QStringLiteral("-")))
                    .arg(t->GetInteger(tlwTANSLISTORDER))
                    .arg(double(t->GetFloat(tlwTANSLISTNUM1)));
        // The resource row carries its code in a field, while the condition J1 作業区分 lies in the
        // XML blocks, split into name and answer.
        if (name == U("普通作業員")) {
            EXPECT_EQ(t->GetString(tlwZAIRCODE), QStringLiteral("R0001"));
            TXMLTag blocks;
            blocks.SetTagText(t->GetString(tlwTANSLISTSANSIKI));
            TXMLNode *data = blocks.FindNode(blocks.FindRoot(), {QStringLiteral("%blst_data")});
            EXPECT_EQ(blocks.ReadString(data, QStringLiteral("%st_jmd5")), QStringLiteral("ORG"));
            TXMLNode *j = blocks.FindNode(data, {QStringLiteral("%blst_jyoken")});
            EXPECT_EQ(blocks.ReadString(j, QStringLiteral("%st_jname")), U("作業区分"));
            EXPECT_EQ(blocks.ReadString(j, QStringLiteral("%st_aname")), U("昼間"));
        }
        // Level 0 marks the heading row of a sheet. It has the unit quantity and the unit of the
        // 細別, here 10 m3, and not those of the item below.
        if (t->GetSmallint(tlwTANSLISTLEVEL) == 0) {
            TXMLTag blocks;
            blocks.SetTagText(t->GetString(tlwTANSLISTSANSIKI));
            TXMLNode *calcBlock = blocks.FindNode(blocks.FindRoot(), {QStringLiteral("%blcalc")});
            EXPECT_EQ(blocks.ReadString(calcBlock, QStringLiteral("%per")), QStringLiteral("10"));
            EXPECT_EQ(blocks.ReadString(calcBlock, QStringLiteral("%unt")), U("m3"));
        }
    }
    // The order counts on through a sheet whatever the level, 0, 1, 2, and starts again at 0 on
    // the second sheet. 普通作業員 has 掘削 as parent, while the level 6 rows have none and do not hang
    // below the heading row.
    EXPECT_EQ(rows, QStringList({U("1 0 head - 0 0"), U("1 6 掘削 - 1 100"),
                                 U("1 7 普通作業員 掘削 2 2.5"), U("2 0 head - 0 0"),
                                 U("2 6 積込 - 1 1")}));
}

TEST_P(DesignFromEstimateTest, UnsupportedFileCreatesNoWork)
{
    EXPECT_FALSE(ConvertEstimateToWork(db, U("/tmp/見積.txt")));
    // The refusal is told to the user with exactly one message, and no work is left behind for
    // that user.
    EXPECT_EQ(script->shown.size(), 1u);
    db.TblCTD->Open();
    EXPECT_FALSE(db.TblCTD->FindUserWork(db.UserId));
    db.TblCTD->Close();
}

ZQ_DB_TEST_SUITE(DesignFromEstimateTest);

} // namespace
