// Copying a drawing of the standard drawing collection into the formula sheet's window: the
// chosen item's editor shows the material's formula under the sketch's 詳細図, the others keep
// their text.
#include "DbTestFixture.h"
#include "DrawingMasters.h"
#include "GuiWait.h"
#include "TestCalForm.h"
#include "ZqTest.h"
#include "database/DbTblTool.h"
#include "sheetgrid/ui/FrmCopyWizU.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;

namespace {

class FrmCalNDrawing : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        masters = std::make_unique<zqtest::DrawingMasters>(Db());
        form = std::make_unique<zqtest::TFrmTestCal>();
        form->show();
        ASSERT_TRUE(zqtest::WaitUntil([&] { return !form->RPCalcTimer.isActive(); }));
    }
    void TearDown() override
    {
        form.reset();
        masters.reset();
        DbTest::TearDown();
    }
    QString Text(int item) { return form->EditorOf(form->Item(item))->toPlainText(); }

    std::unique_ptr<zqtest::DrawingMasters> masters;
    std::unique_ptr<zqtest::TFrmTestCal> form;
    zqtest::MessageScript messages;
};

} // namespace

TEST_P(FrmCalNDrawing, TheChosenItemsEditorShowsTheMaterialUnderTheSketch)
{
    const QString first = Text(0), third = Text(2);
    zqtest::ScriptedChooser chooser;
    chooser.answer = TCopyItemChoice{{0, -1, 1, -1}, true, false};
    TDbTblTool tool(&Db());
    ASSERT_TRUE(form->CopyStandardDrawingItems(tool, QStringLiteral("20240601"), zqtest::kDrawing,
                                               chooser));
    TRichEditZQ *editor = form->EditorOf(form->Item(1));
    ASSERT_EQ(editor->ObjList().Count(), 1);
    EXPECT_EQ(editor->ObjList()[0]->Kind, rkDrawingA4);
    EXPECT_TRUE(Text(1).endsWith(QStringLiteral("2 * 3 = b"))) << Text(1).toStdString();
    EXPECT_EQ(form->Item(1)->Answer, QStringLiteral("b"));
    EXPECT_EQ(Text(0), first);
    EXPECT_EQ(Text(2), third);
    // The rows the editor gives back are the copied ones.
    ReadItemEditor(*form->Item(1), *editor);
    ASSERT_EQ(form->Item(1)->Rows.Count(), 2);
    EXPECT_EQ(form->Item(1)->Rows[1]->Lines, QStringList{QStringLiteral("2 * 3 = b")});
    // A cancelled choice leaves the editors alone.
    chooser.answer.reset();
    EXPECT_FALSE(form->CopyStandardDrawingItems(tool, QStringLiteral("20240601"), zqtest::kDrawing,
                                                chooser));
    EXPECT_TRUE(Text(1).endsWith(QStringLiteral("2 * 3 = b")));
}

TEST_P(FrmCalNDrawing, TheCopyItemChoiceOffersTheSourcesInTurn)
{
    // 実　行 as the dialog opens: the items take the drawing's materials in turn, the sketch
    // goes with the first.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *wizard = qobject_cast<TFrmCopyWizU *>(w); wizard && wizard->isVisible()) {
                poll.stop();
                wizard->BtnOK->click();
            }
    });
    poll.start();
    TCopyWizUChooser chooser(form.get());
    TDbTblTool tool(&Db());
    ASSERT_TRUE(form->CopyStandardDrawingItems(tool, QStringLiteral("20240601"), zqtest::kDrawing,
                                               chooser));
    EXPECT_EQ(form->EditorOf(form->Item(0))->ObjList().Count(), 1);
    EXPECT_TRUE(Text(0).endsWith(QStringLiteral("2 * 3 = b")));
    EXPECT_EQ(Text(1), QStringLiteral("5 = c"));
    EXPECT_EQ(Text(2), QStringLiteral("a * 3 = b")) << "more items than materials";
}

ZQ_DB_TEST_SUITE(FrmCalNDrawing);
