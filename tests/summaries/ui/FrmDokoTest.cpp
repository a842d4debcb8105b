// The surplus-soil summary's window used as a consultant would: the class columns under merged
// heads, a use rate typed in full-width digits and left without Enter, the foot's balance
// following, and the save by shortcut kept by a fresh window.
#include "../DokoWorkFixture.h"
#include "GuiWait.h"

#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/ui/FrmDoko.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;

class FrmDokoTest : public DokoWorkTest
{
protected:
    std::unique_ptr<TFrmDoko> Open()
    {
        auto form = std::make_unique<TFrmDoko>(db, disp);
        form->SetupSummary();
        form->resize(1300, 700);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    static QString Work(TFrmDoko &form, int col, int row)
    {
        return form.WorkGrid()->PaintedText(col, row).trimmed();
    }
    static QString Foot(TFrmDoko &form, int col, int row)
    {
        return form.FootGrid()->PaintedText(col, row).trimmed();
    }
    // Typed through the input method, as Japanese and full-width digits are.
    static void Compose(QWidget *grid, const QString &text)
    {
        QInputMethodEvent preedit(text, {});
        QApplication::sendEvent(grid, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(QApplication::focusWidget(), &commit);
    }
    static int RowOf(TFrmDoko &form, const char *name)
    {
        for (size_t i = 0; i < form.RowEntries.size(); ++i)
            if (form.RowEntries[i]->Name == U(name))
                return form.WorkGrid()->Sheet()->FirstDataRow() + int(i);
        return -1;
    }
};

TEST_P(FrmDokoTest, ATypedUseRateMovesTheVolumesAndTheBalanceAndIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    std::unique_ptr<TFrmDoko> form = Open();
    TSheet &sheet = *form->WorkGrid()->Sheet();
    EXPECT_EQ(form->windowTitle(), U("残土集計表"));
    // Heads: 掘削 over its two soils, 路体盛土 over its two procurements.
    EXPECT_EQ(sheet.GetCell(10, 1, 0)->Texts[0], U("掘削"));
    EXPECT_EQ(sheet.GetCell(12, 2, 0)->Texts[0], U("流用土"));
    EXPECT_EQ(sheet.GetCell(11, 3, 0)->Texts[0], U("粘性土"));
    TGridRect merged;
    sheet.GetMergeRect(10, 1, merged);
    EXPECT_EQ(merged.Right - merged.Left, 1) << "掘削 heads two columns";
    const int cut = RowOf(*form, "掘削");
    ASSERT_GT(cut, 0);
    EXPECT_EQ(Work(*form, 3, cut), U("掘削"));
    EXPECT_EQ(Work(*form, 7, cut), U("100.0"));
    EXPECT_EQ(Work(*form, 9, cut), U("0.800"));
    EXPECT_EQ(Work(*form, 11, cut), U("80.0"));
    EXPECT_EQ(Work(*form, 15, cut), U("20.0"));
    const int clay = TDokoModel::FootValueRow(2);
    EXPECT_EQ(Foot(*form, 17, clay), U("70"));
    EXPECT_EQ(Foot(*form, 17, TDokoModel::FootLabelRow(2)), U("（残土合計）"));

    // One and a half typed in full-width digits, left by clicking another cell.
    TDesignGrid *grid = form->WorkGrid();
    grid->setFocus();
    grid->GotoCell(9, cut);
    Compose(grid, U("１．５"));
    grid->GotoCell(3, cut);
    EXPECT_TRUE(zqtest::WaitUntil([&] { return Work(*form, 9, cut) == U("1.000"); }))
        << Work(*form, 9, cut).toStdString();
    EXPECT_EQ(Work(*form, 11, cut), U("100.0"));
    EXPECT_EQ(Work(*form, 15, cut), QString()) << "nothing unsuitable at a use rate of 1";
    EXPECT_EQ(Foot(*form, 17, clay), U("70"));
    EXPECT_TRUE(form->IsModified());
    // A remark on the work type's row.
    const int workType = RowOf(*form, "土工");
    grid->GotoCell(17, workType);
    Compose(grid, U("仮置き"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keySequence(QApplication::focusWidget(), QKeySequence::Save);
    EXPECT_FALSE(form->IsModified());
    form.reset();
    EXPECT_EQ(Stored(GetText<TTblTRW>(10, trwTREESANSIKI), "%userate"), U("1.000"));
    EXPECT_EQ(Stored(GetText<TTblTRW>(3, trwTREESANSIKI), "%dokobiko"), U("仮置き"));

    std::unique_ptr<TFrmDoko> again = Open();
    EXPECT_EQ(Work(*again, 9, RowOf(*again, "掘削")), U("1.000"));
    EXPECT_EQ(Work(*again, 17, RowOf(*again, "土工")), U("仮置き"));
}

ZQ_DB_TEST_SUITE(FrmDokoTest);

} // namespace
