// The formula services the database layer calls: tree tally columns and layered roundings.
#include "ZqTest.h"

#include "DbTestFixture.h"
#include "database/DesignTables.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/TreeRecords.h"

#include <gtest/gtest.h>

using namespace zq;

TEST(FormulaServices, TreeRoundingLayersLaterTextsOverEarlierOnes)
{
    const TFormulaServices services;
    TTrObj node;
    node.TrLvl = 3;
    // With no rounding text the rule for this level 3 node falls back to kind 1 with 3 digits.
    EXPECT_EQ(services.TreeQuantityRule(node, QString()).Kind, 1);
    EXPECT_EQ(services.TreeQuantityRule(node, QString()).Digits, 3);
    QString own = QStringLiteral("%amcal=2\r\n%aketa=1\r\n");
    // The third argument is both the base and the result: the overlay is merged into the node's
    // own text, and that merged text is what TreeQuantityRule reads next.
    services.MergeTreeRounding(node, {QStringLiteral("%aketa=-2\r\n")}, own);
    const TRoundRule rule = services.TreeQuantityRule(node, own);
    EXPECT_EQ(rule.Kind, 3); // the stored method 2 is kind 3; the overlay changed only the digits
    EXPECT_EQ(rule.Digits, -2);
}

class FormulaServicesDb : public zqtest::DbTest
{
};

TEST_P(FormulaServicesDb, TallyPartRoundTripsThroughTheTreeRow)
{
    TTblTRW tree(&Db());
    tree.DeclareWork(QStringLiteral("0001"));
    tree.CreateWork();
    tree.Open();
    TTrObj node;
    node.TrSyukei = {2, 10, QStringLiteral("A123")};
    tree.Append();
    tree.SetInteger(trwTREENO, 1);
    for (int f : {trwTREELEVEL, trwPARENTNO, trwTREEORDER, trwRENKEICODE})
        tree.SetInteger(f, 0);
    // Fills the tally columns of the row that Append opened, so it has to run before Post.
    TFormulaServices().WriteTrSyukeiItem(tree, node);
    tree.Post();
    // Positions on the stored row and reads it again, so the checks see what reached the table and
    // not the values set before Post.
    tree.First();
    tree.ReadRecord();
    EXPECT_EQ(tree.GetString(trwSYUKEITAIKUBN), QStringLiteral("02"));
    // Stored as 100 plus the flag less one, so 10 becomes 109; ParseTallyClasses has to undo this
    // to give 10 back.
    EXPECT_EQ(tree.GetString(trwKASETUKOUFLAG), QStringLiteral("109"));
    TFTrDruvoItem back;
    ParseTallyClasses(tree.GetString(trwSYUKEITAIKUBN), tree.GetString(trwKASETUKOUFLAG),
                      tree.GetString(trwSYUKOUSYUCODE), back);
    EXPECT_EQ(back.Kind, 2);
    EXPECT_EQ(back.Flag, 10);
    EXPECT_EQ(back.Code, QStringLiteral("A123"));
}
ZQ_DB_TEST_SUITE(FormulaServicesDb);
