// 工事区分選択 driven offscreen: the classes under their 事業区分, a chosen line taken by 開く or a
// double click, a choice without a line that keeps the list open, and Cancel. ZQ_PICTURES names a
// folder for its picture (ZQ_PICTURE_FONT a font size).
#include "summaries/ui/FrmTnSel.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zq::summaries;

std::vector<TTnkClass> Classes()
{
    return {{2, QStringLiteral("一般土木"), QStringLiteral("道路改良"), QStringLiteral("B1")},
            {11, QString(), QStringLiteral("河川改修（築堤・護岸・樋門）"), QStringLiteral("B2")},
            {21, QStringLiteral("港湾"), QStringLiteral("防波堤"), QStringLiteral("B3")}};
}

TEST(FrmTnSel, ChosenLineOrDesignClass)
{
    const QFont normal = QApplication::font();
    if (const int points = qEnvironmentVariableIntValue("ZQ_PICTURE_FONT")) {
        QFont font = normal;
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    TFrmTnSel dialog;
    dialog.SetClasses(Classes(), QStringLiteral("B1"));
    ASSERT_EQ(dialog.TrList->topLevelItemCount(), 3);
    EXPECT_EQ(dialog.TrList->topLevelItem(1)->text(0), QString());
    EXPECT_EQ(dialog.TrList->topLevelItem(1)->text(1),
              QStringLiteral("河川改修（築堤・護岸・樋門）"));
    EXPECT_TRUE(dialog.TrList->topLevelItem(1)->icon(0).isNull());
    EXPECT_FALSE(dialog.TrList->topLevelItem(0)->icon(0).isNull());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    if (const QString folder = qEnvironmentVariable("ZQ_PICTURES"); !folder.isEmpty())
        dialog.grab().save(QDir(folder).filePath(QStringLiteral("tnsel.png")));
    // Nothing chosen: the design's class, and the list stays.
    dialog.OkButton->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.ChosenCode, QStringLiteral("B1"));
    EXPECT_EQ(dialog.ChosenNo, 0);
    dialog.TrList->setCurrentItem(dialog.TrList->topLevelItem(2));
    dialog.OkButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChosenCode, QStringLiteral("B3"));
    EXPECT_EQ(dialog.ChosenNo, 21);
    // A double click chooses too; Cancel chooses nothing.
    dialog.show();
    QTreeWidgetItem *second = dialog.TrList->topLevelItem(1);
    dialog.TrList->setCurrentItem(second);
    Q_EMIT dialog.TrList->itemDoubleClicked(second, 1);
    EXPECT_EQ(dialog.ChosenCode, QStringLiteral("B2"));
    dialog.show();
    dialog.CancelButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    QApplication::setFont(normal);
}

} // namespace
