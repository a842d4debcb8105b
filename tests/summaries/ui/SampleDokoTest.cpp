// 残土集計表作成 on the sample design from the main window's menu: its excavations, the fill of
// reused soil and the bought subgrade in the columns of their classes, and the balance of sand.
#include "../../mainwindow/ui/MainFormFixture.h"
#include "../../mainwindow/ui/WhenModal.h"

#include "foundation/CommandGuard.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/ui/FrmDoko.h"

#include <QAction>
#include <QApplication>

using namespace zq;

namespace {

using SampleDokoTest = MainFormTest;

TEST_P(SampleDokoTest, TheSampleBalancesItsEarthwork)
{
    form->SurplusSoil = [this](QWidget *owner) {
        ShowSurplusSoilSummary(m_db, form->Disp(), owner);
    };
    QStringList columns;
    QString balance, rock;
    bool shown = false;
    zqtest::WhenModalShown<TFrmDoko>([&](TFrmDoko &doko) {
        shown = true;
        for (const TDokoColumn &c : doko.Model.Columns)
            columns << DokoWorkClassName(c.Work) + u'/' + DokoProcurementName(c.Procurement) +
                           u'/' + DokoSoilClassName(c.Soil);
        balance = doko.Model.Balance(doko.Model.SoilIndex(1));
        rock = doko.Model.Balance(doko.Model.SoilIndex(4));
        doko.close();
    });
    CommandGuard().Clear();
    form->Action(QStringLiteral("MIDoko"))->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(
        columns.join(u','),
        QStringLiteral("掘削/　/砂質土及び砂,掘削/　/軟岩Ⅰ,路体盛土/流用土/砂質土及び砂,"
                       "路床盛土/購入土/砂質土及び砂,不良土/　/砂質土及び砂,不良土/　/軟岩Ⅰ"));
    // 1 200 of cut, less 960.5 × 1.111 of reused fill; the soft rock's 300 at a use rate of 0.9
    // is 270 usable and 30 unsuitable.
    EXPECT_EQ(balance, QStringLiteral("132.9"));
    EXPECT_EQ(rock, QStringLiteral("300"));
}

INSTANTIATE_TEST_SUITE_P(Db, SampleDokoTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
