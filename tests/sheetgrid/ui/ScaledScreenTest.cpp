// The base sheet form on a screen scaled by 1.25, as a larger font setting gives it: what it
// draws itself keeps to its points, not to the screen's pixels.
#include "../../controls/ui/GridTestUtil.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FrmDesign.h"

#include <QApplication>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Read before the test program makes its application.
const bool kScaled = qputenv("QT_SCALE_FACTOR", "1.25");

} // namespace

TEST(ScaledScreen, ColourButtonsShowTheirColourBar)
{
    ASSERT_TRUE(kScaled);
    ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), 1.25);
    TFrmDesign editor;
    editor.Setup(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    editor.DesignBook->NewSheet(QStringLiteral("数量計算書"), 1, 4, 6, 0, 1, 0, 0);
    zqtest::ShowActive(editor, {1000, 640});
    for (QAction *button : {editor.TBBackColor, editor.TBFontColor}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const QColor colour =
            PaletteColor(editor.WorkGrid()->GetColorPalette()->GetColor(button->data().toInt()));
        const QImage icon = button->icon().pixmap(QSize(16, 16)).toImage();
        // The bar's inside, one point above the icon's bottom edge, across its middle.
        const int y = int(icon.height() - 2 * icon.devicePixelRatio());
        int coloured = 0;
        for (int x = icon.width() / 4; x < icon.width() * 3 / 4; ++x)
            coloured += icon.pixelColor(x, y).rgb() == colour.rgb();
        EXPECT_EQ(coloured, icon.width() * 3 / 4 - icon.width() / 4);
    }
    editor.SetModified(false);
    editor.close();
}
