// Whether a level-4 node has unit-price rows, and the rebuild's removal of them, in the work
// tables of both back ends.
#include "costcalc/productivity/SekL4Jkn.h"
#include "L4WorkFixture.h"
#include "controls/VstNodes.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

class SekL4JknTest : public L4WorkTest
{
};

TEST_P(SekL4JknTest, HasUnitPriceRowsCountsLiveRowsOfLivePriceSheetsOnly)
{
    struct Case
    {
        qint32 treeNo;
        bool expected;
    } cases[] = {
        {10, true},  // live rows in a live 代価表
        {11, false}, // the root row alone
        {13, false}, // live rows, but in a deleted 代価表
        {9, false},  // calculation sheets only
    };
    for (const Case &c : cases) {
        TSekL4Jkn model;
        model.Setup(db, c.treeNo, nullptr);
        EXPECT_EQ(model.HasUnitPriceRows(), c.expected) << c.treeNo;
    }
}

TEST_P(SekL4JknTest, RowsInTheOpenViewCountWithoutStoredOnes)
{
    TVstNodes view;
    view.AddChildText(nullptr, QStringLiteral("新しい材料"));
    TSekL4Jkn model;
    model.Setup(db, 11, &view);
    EXPECT_TRUE(model.HasUnitPriceRows());
}

TEST_P(SekL4JknTest, DeleteRemovesLiveElementRowsOfLiveSheetsAndEmptiesTheView)
{
    TVstNodes view;
    view.AddChildText(nullptr, QStringLiteral("Z1001"));
    TSekL4Jkn model;
    model.Setup(db, 10, &view);
    model.DeleteUnitPriceRows();
    // The root and the row deleted before stay, as does the deleted sheet's content.
    EXPECT_EQ(LineNumbers(), (QList<qint32>{501, 503, 601, 602, 701, 801, 802}));
    EXPECT_EQ(view.GetTotalCount(), 0);
    EXPECT_FALSE(model.HasUnitPriceRows());
}

ZQ_DB_TEST_SUITE(SekL4JknTest);

} // namespace
