#include "calcsheets/ui/FrmCalGSlt.h"
#include "ZqTest.h"
#include "calcsheets/Recalc.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

// Both buttons show their icons. "編  集" without a selection leaves the dialog open; with one it
// closes with the sheet's index in the caller's list, sheets of other kinds skipped.
TEST(FrmCalGSlt, EditTakesTheSelectedSheet)
{
    TLsObj table, first, second;
    table.LsTyp = 0x441000;
    first.LsTyp = second.LsTyp = skGeneralCalc;
    first.LsNam = u"擁壁工"_s;
    second.LsNam = u"排水工"_s;
    second.LsBlk = u"L=20m"_s;
    TFrmCalGSlt dialog;
    dialog.Setup({&first, &table, &second});
    ASSERT_EQ(dialog.LstCalG->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.LstCalG->topLevelItem(1)->text(1), u"排水工"_s);
    EXPECT_EQ(dialog.LstCalG->topLevelItem(1)->text(2), u"L=20m"_s);
    EXPECT_FALSE(dialog.OkButton->icon().isNull());
    EXPECT_FALSE(dialog.CancelButton->icon().isNull());
    dialog.show();
    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.ChosenIndex, -1);
    dialog.LstCalG->setCurrentItem(dialog.LstCalG->topLevelItem(1));
    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(dialog.ChosenIndex, 2);
}
