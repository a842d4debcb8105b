/*
 * Checks that the figure style dialog's kind, whether set by code or by a click, decides if the
 * print options tab is offered, and that hiding the tab leaves its check boxes alone.
 */
#include "calcsheets/ui/FigrStyle.h"
#include "ZqTest.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;

namespace {

bool StylePageShown(TFigrStyle &d)
{
    // Reads the tab's own visibility flag, so it also works on a dialog that was never shown.
    return d.Pages->isTabVisible(d.Pages->indexOf(d.TabStyle));
}

} // namespace

TEST(FigrStyle, KindChoosesButtonAndPrintPage)
{
    const struct
    {
        int set;
        int get;
        bool stylePage;
    } cases[] = {{4, 4, true}, {5, 5, true}, {6, 6, false}, {1, 6, false}, {0, 6, false}};
    for (const auto &c : cases) {
        TFigrStyle dialog;
        dialog.SetKind(c.set);
        EXPECT_EQ(dialog.GetKind(), c.get) << c.set;
        EXPECT_EQ(StylePageShown(dialog), c.stylePage) << c.set;
    }
}

TEST(FigrStyle, ClickingAKindShowsOrHidesThePrintOptions)
{
    TOLEInfo info;
    info.NaturalWidth = 378;
    info.NaturalHeight = 189;
    TFigrStyle dialog;
    dialog.SetOLEInfo(&info);
    dialog.SetKind(6);
    // Opposite values, so resetting both boxes to one state would fail below.
    dialog.ChkFigFrame->setChecked(false);
    dialog.ChkFigHead->setChecked(true);
    dialog.show();
    // Clicks near the left edge, since a radio button may ignore clicks beyond its label.
    QTest::mouseClick(dialog.rdoA3, Qt::LeftButton, {}, QPoint(6, dialog.rdoA3->height() / 2));
    EXPECT_EQ(dialog.GetKind(), 4);
    EXPECT_TRUE(StylePageShown(dialog));
    QTest::mouseClick(dialog.rdoPart, Qt::LeftButton, {}, QPoint(6, dialog.rdoPart->height() / 2));
    EXPECT_EQ(dialog.GetKind(), 6);
    EXPECT_FALSE(StylePageShown(dialog));
    // Hidden options keep what they were given.
    EXPECT_FALSE(dialog.ChkFigFrame->isChecked());
    EXPECT_TRUE(dialog.ChkFigHead->isChecked());
}
