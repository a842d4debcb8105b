// The list box's scroll range, and the figure viewer's scale: its steps, the size of a figure
// at a scale and the scale a later viewer starts with.
#include "ZqTest.h"
#include "controls/ui/OLEContainerEx.h"
#include "foundation/ZQRegistry.h"
#include "tablesheets/references/ui/FrmFIGView.h"
#include "tablesheets/references/ui/ListBoxScr.h"

#include <QBuffer>
#include <QImage>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;

TEST(ListBoxScr, TheRangeFollowsTheWidestItem)
{
    TListBoxScr box;
    const QString shortText = QStringLiteral("土工"),
                  longText = QStringLiteral("コンクリート構造物工");
    box.AddItem(shortText);
    box.AddItem(longText);
    box.AddItem(QStringLiteral("法面工"));
    EXPECT_EQ(box.HorizontalExtent(), box.ItemWidth(longText));
    // Deleting the widest measures the others again; deleting the last keeps the range.
    box.DeleteItem(1);
    EXPECT_EQ(box.WidestWidth(),
              std::max(box.ItemWidth(shortText), box.ItemWidth(QStringLiteral("法面工"))));
    EXPECT_EQ(box.HorizontalExtent(), box.WidestWidth());
    const int kept = box.HorizontalExtent();
    box.DeleteItem(0);
    box.DeleteItem(0);
    EXPECT_EQ(box.HorizontalExtent(), kept);
    // Without measuring after a delete nothing changes.
    box.SizeAfterDel = false;
    box.AddItem(longText);
    box.AddItem(shortText);
    box.DeleteItem(0);
    EXPECT_EQ(box.HorizontalExtent(), box.ItemWidth(longText));
}

TEST(FrmFIGView, ScalesStepAndSizeTheFigure)
{
    const TZQRegistry saved = GlobalSettings;
    const auto restore = qScopeGuard([&] { GlobalSettings = saved; });
    QTemporaryDir dir;
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString file = dir.filePath(QStringLiteral("fig.bmp"));
    ASSERT_TRUE(picture.save(file));
    TOLEContainerEx source;
    source.LoadFile(file);
    ASSERT_EQ(source.GetContentKind(), 2) << "a bitmap";
    QWidget owner;
    TFrmFIGView viewer(&owner);
    viewer.ShowFigure(source);
    viewer.SetScale(50);
    EXPECT_EQ(viewer.Container()->size(), QSize(512, 256));
    EXPECT_FALSE(viewer.View()->widgetResizable());
    viewer.SetScale(kFitScale);
    EXPECT_TRUE(viewer.View()->widgetResizable()) << "自動調整 fills the view";
    // The tool button steps 自動調整 → 50 → ... → 250 → 自動調整.
    QList<int> steps;
    for (int i = 0; i < 6; ++i) {
        viewer.StepScale();
        steps << viewer.Scale();
    }
    EXPECT_EQ(steps, (QList<int>{50, 100, 150, 200, 250, kFitScale}));
    // A viewer opened later starts with the scale last chosen.
    viewer.SetScale(150);
    TFrmFIGView later(&owner);
    EXPECT_EQ(later.Scale(), 150);
}
