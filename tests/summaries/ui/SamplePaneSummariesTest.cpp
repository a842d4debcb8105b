// 材料集計表作成 and 標準施工量設定 on the sample design from the main window's menus: the
// materials of its two 代価表 (軽油 in both) merged over the design and apart per work type,
// and the standard construction volumes of the design's own work class.
#include "../../mainwindow/ui/MainFormFixture.h"
#include "../../mainwindow/ui/WhenModal.h"

#include "foundation/CommandGuard.h"
#include "summaries/ui/FrmTnkEdit.h"
#include "summaries/ui/FrmZair.h"

#include <QAction>
#include <QApplication>

using namespace zq;
using namespace zq::summaries;

namespace {

using SamplePaneSummariesTest = MainFormTest;

// "name=quantity" of the lines with a quantity.
QStringList Quantities(const TFrmZair &form)
{
    QStringList out;
    for (const TZairLine &line : form.Lines)
        if (line.HasQuantity && line.Kind >= 4)
            out << line.Name + u'=' + line.ShownQuantity();
    return out;
}

TEST_P(SamplePaneSummariesTest, TheSampleListsItsMaterialsAndStandardVolumes)
{
    form->MaterialSummary = [this](QWidget *owner) {
        ShowMaterialSummary(m_db, form->Disp(), owner);
    };
    form->StandardVolumes = [this](QWidget *owner) { ShowStandardVolumes(m_db, owner); };
    QStringList whole, perWorkType;
    zqtest::WhenModalShown<TFrmZair>([&](TFrmZair &zair) {
        zair.MIEditSumKoji->trigger();
        whole = Quantities(zair);
        zair.MIEditSumKosy->trigger();
        perWorkType = Quantities(zair);
        zair.close();
    });
    CommandGuard().Clear();
    form->Action(QStringLiteral("MIZairyo"))->trigger();
    // 62 L per 100 m3 of 300 m3 of rock, 1.8 L per 100 m2 of 269.052 m2 of seeding, to the
    // three decimals the computed 代価表 round their materials to.
    EXPECT_TRUE(whole.contains(QStringLiteral("軽油=190.843"))) << whole.join(u',').toStdString();
    EXPECT_TRUE(perWorkType.contains(QStringLiteral("軽油=186.000")))
        << perWorkType.join(u',').toStdString();
    EXPECT_TRUE(perWorkType.contains(QStringLiteral("軽油=4.843")));
    EXPECT_TRUE(whole.contains(QStringLiteral("掘削(土砂)=1,200.000"))) << "an item without 代価表";

    QStringList rows;
    zqtest::WhenModalShown<TFrmTnkEdit>([&](TFrmTnkEdit &tnk) {
        for (const TTnkRow &row : tnk.List.Rows)
            rows << row.Name;
        tnk.close();
    });
    CommandGuard().Clear();
    form->Action(QStringLiteral("MISetupTnK"))->trigger();
    EXPECT_EQ(rows.mid(0, 3), (QStringList{QStringLiteral("道路土工"), QStringLiteral("掘削工"),
                                           QStringLiteral("掘削(土砂)")}));
}

INSTANTIATE_TEST_SUITE_P(Db, SamplePaneSummariesTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
