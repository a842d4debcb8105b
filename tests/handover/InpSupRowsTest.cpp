// The input-support list over a small design on both back ends: which items and elements it
// lists with which figures, the transfer of calculated into design quantities, and the save,
// checked by reading the work tables back.
#include "InpSupFixture.h"
#include "handover/inputsupport/UISLCells.h"

using namespace zq;
using namespace zqtest;

class InpSupRowsTest : public InpSupWorkTest
{
};

TEST_P(InpSupRowsTest, ListsPickedUpItemsAndTheirElements)
{
    const auto m = Model();
    // 天端 takes no quantity input; 要素102 is not handed over.
    EXPECT_EQ(Names(*m), (QStringList{QStringLiteral("1:護岸工事"), QStringLiteral("2:護岸工"),
                                      QStringLiteral("3:ブロック積"), QStringLiteral("4:基礎"),
                                      QStringLiteral("5:要素101"), QStringLiteral("5:要素103"),
                                      QStringLiteral("4:一式"), QStringLiteral("4:換算"),
                                      QStringLiteral("4:据付")}));
    EXPECT_EQ(m->Design.KojiNameLines.value(0), QStringLiteral("堤防改修工事"));
    const TSupObj &lump = RowNamed(*m, "一式");
    EXPECT_EQ(double(lump.CalcNow), 1.0);
    EXPECT_EQ(UISLFigure(lump.CalcNow, lump.CalcMethod, lump.CalcDigits), QStringLiteral("1    "));
    const TSupObj &converted = RowNamed(*m, "換算");
    EXPECT_EQ(converted.Unit, QStringLiteral("t"));
    EXPECT_EQ(double(converted.CalcNow), 12.35);
    const TSupObj &element = RowNamed(*m, "要素101");
    EXPECT_EQ(element.Code, QStringLiteral("Z1"));
    EXPECT_EQ(element.Unit, QStringLiteral("m2"));
    EXPECT_TRUE(RowNamed(*m, "要素103").HasInpPlan);
    EXPECT_EQ(RowNamed(*m, "基礎").SheetNo, 90);

    TUISLConfigObj all;
    all.DspNoRenLv6 = true;
    EXPECT_TRUE(Names(*Model(all)).contains(QStringLiteral("5:要素102")));
}

TEST_P(InpSupRowsTest, NothingPickedUpGivesAnEmptyList)
{
    // Clearing the sign on the tree rows suffices; the sheet and its elements keep theirs and
    // still do not appear.
    auto t = WorkTable<TTblTRW>(work);
    for (t->First(); !t->Eof(); t->Next()) {
        t->ReadRecord();
        t->Edit();
        t->SetSmallint(trwSENTAKUSIGN, 0);
        t->Post();
    }
    // The display was filled in SetUp, so it is loaded again to take up the cleared signs.
    Load();
    EXPECT_TRUE(Model()->Rows.empty());
}

TEST_P(InpSupRowsTest, ReceivedFiguresOnlyFromAnEstimatingLink)
{
    SetTreeText(
        10, trwTREESANSIKI,
        inpsup::Block({{"%konk_num", QStringLiteral("5.5")}, {"%zenk_num", QStringLiteral("4")}},
                      "%blraku"));
    // The figures stay in the text throughout and just the link kind changes, so the empty results
    // for 0 and 2 come from the kind alone.
    for (const int renkei : {0, 1, 2}) {
        Attributes(0, renkei);
        const auto m = Model();
        EXPECT_EQ(RowNamed(*m, "基礎").SSNow, renkei == 1 ? QStringLiteral("5.5") : QString())
            << renkei;
    }
}

TEST_P(InpSupRowsTest, TransferAndSaveInAnInitialDesign)
{
    // Marks 一式 as entered by hand in its text while its design column is left at 0, so a transfer
    // that overwrote it would show as 1.
    SetTreeText(12, trwTREESANSIKI, inpsup::Block({{"%inp_plannum", QStringLiteral("3")}}));
    const auto m = Model();
    m->TransferCalcToPlan();
    m->Save();
    EXPECT_FALSE(m->QuantitiesTransferred);
    // Every design figure shown is the one stored; entered ones stay.
    for (const auto &r : m->Rows) {
        // Entered figures are skipped because the transfer does not write them: for 一式 the text
        // says 3 and the column 0.
        if (r->PlanFixed())
            continue;
        // For an element TreeNo holds the number of its sheet row, not of a tree row, so the table
        // depends on the kind of row.
        const Extended stored = r->IsElement() ? LinePlan(r->TreeNo) : TreePlan(r->TreeNo);
        EXPECT_EQ(UISLFigure(stored, r->PlanMethod, r->PlanDigits),
                  UISLFigure(r->PlanNow, r->PlanMethod, r->PlanDigits))
            << r->Name.toStdString();
        // The figures above can agree after rounding; this compares the values themselves.
        EXPECT_DOUBLE_EQ(double(stored), double(r->PlanNow)) << r->Name.toStdString();
    }
    EXPECT_DOUBLE_EQ(double(TreePlan(10)), 8.25);
    EXPECT_DOUBLE_EQ(double(TreePlan(15)), 1);
    EXPECT_DOUBLE_EQ(double(TreePlan(12)), 0);
    EXPECT_DOUBLE_EQ(double(LinePlan(101)), 4.44);
    EXPECT_DOUBLE_EQ(double(LinePlan(103)), 9);
    // An element the list does not show gets its design quantity the same way.
    EXPECT_DOUBLE_EQ(double(LinePlan(102)), 6);
}

TEST_P(InpSupRowsTest, ChangedDesignKeepsUnchangedItems)
{
    Attributes(1, 0);
    // Calculated 6 against 5 before makes 据付 a changed item, so it takes 6 and not its previous
    // design quantity 4.
    Tree(15, "m3", 6, 5, 0, 4, {});
    const auto m = Model();
    m->TransferCalcToPlan();
    // 基礎's calculated quantity is unchanged: its previous design quantity stays.
    EXPECT_DOUBLE_EQ(double(RowNamed(*m, "基礎").PlanNow), 7);
    EXPECT_DOUBLE_EQ(double(RowNamed(*m, "据付").PlanNow), 6);
    EXPECT_DOUBLE_EQ(double(RowNamed(*m, "要素101").PlanNow), 4.44);
    m->Save();
    EXPECT_DOUBLE_EQ(double(TreePlan(10)), 7);
    EXPECT_DOUBLE_EQ(double(TreePlan(15)), 6);
    EXPECT_DOUBLE_EQ(double(LinePlan(101)), 4.44);
}

TEST_P(InpSupRowsTest, FailedSaveStoresNothingAndCanBeRepeated)
{
    const auto m = Model();
    m->TransferCalcToPlan();
    // The trigger must sit on the element table, since the tree table is to be written first and
    // then rolled back.
    const QString table = WorkTable<TTblTLW>(work)->TableName();
    // PostgreSQL triggers call a function, which has to exist first; SQLite takes the refusal in
    // the trigger body.
    if (OnServer()) {
        Db().Run(QStringLiteral("CREATE FUNCTION zq_refuse() RETURNS trigger AS $$ BEGIN RAISE "
                                "EXCEPTION 'refused'; END; $$ LANGUAGE plpgsql"));
        Db().Run(QStringLiteral("CREATE TRIGGER zq_refuse BEFORE UPDATE ON %1 FOR EACH ROW "
                                "EXECUTE FUNCTION zq_refuse()")
                     .arg(table));
    } else {
        Db().Run(QStringLiteral("CREATE TRIGGER zq_refuse BEFORE UPDATE ON %1 BEGIN SELECT "
                                "RAISE(ABORT, 'refused'); END")
                     .arg(table));
    }
    // The tree rows are written before the element rows refuse.
    m->ContentsChanged = true;
    EXPECT_ANY_THROW(m->Save());
    // Both marks survive the failure, so the second Save below still knows what to write.
    EXPECT_TRUE(m->QuantitiesTransferred);
    EXPECT_TRUE(m->ContentsChanged);
    // Row 10 would have become 8.25, and the 0 shows that its update was undone with the failed
    // one.
    EXPECT_DOUBLE_EQ(double(TreePlan(10)), 0);
    // PostgreSQL wants the table named when a trigger is dropped, SQLite does not accept it.
    Db().Run(QStringLiteral("DROP TRIGGER zq_refuse%1")
                 .arg(OnServer() ? QStringLiteral(" ON ") + table : QString()));
    m->Save();
    EXPECT_DOUBLE_EQ(double(TreePlan(10)), 8.25);
    EXPECT_DOUBLE_EQ(double(LinePlan(101)), 4.44);
}

ZQ_DB_TEST_SUITE(InpSupRowsTest);
