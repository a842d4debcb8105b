// The free-form list window driven offscreen: an empty folder, the sort of a header click and
// the name a double click or 選　択 answers.
#include "ZqTest.h"

#include "foundation/ZQResource.h"
#include "tablesheets/ui/FrmFSlct.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Returns column 0 from top to bottom as the rows stand now, so comparing two calls shows what a
// sort did.
QStringList Names(const TFrmFSlct &form)
{
    QStringList out;
    for (int r = 0; r < form.ListView->topLevelItemCount(); ++r)
        out << form.ListView->topLevelItem(r)->text(0);
    return out;
}

class FrmFSlctTest : public ::testing::Test
{
protected:
    // The sort state is static and outlives a form, so it is reset on both sides of each test;
    // otherwise the order one test clicked would carry over into the next.
    void SetUp() override { TFreeFormList::ResetSortState(); }
    void TearDown() override { TFreeFormList::ResetSortState(); }
};

TEST_F(FrmFSlctTest, EmptyFolderOffersNothingToChoose)
{
    TFrmFSlct form;
    form.Setup({});
    EXPECT_EQ(Names(form), QStringList{QStringLiteral("※一覧可能なフリーフォームはありません。")});
    EXPECT_FALSE(form.BtnOK->isEnabled());
    EXPECT_FALSE(form.ListView->isEnabled());
    EXPECT_TRUE(form.BtnCancel->isEnabled());
    EXPECT_TRUE(form.BtnBack->isEnabled());
    // Execute does not return until the form is closed, so the click is queued first and fires
    // once Execute processes events.
    QTimer::singleShot(0, form.BtnBack, &QPushButton::click);
    EXPECT_EQ(form.Execute(nullptr), TFrmFSlct::mrBack);
}

TEST_F(FrmFSlctTest, HeaderClicksSortAndTheChosenRowAnswersItsName)
{
    TFrmFSlct form;
    form.Setup({{QStringLiteral("い"), QStringLiteral("x"), true},
                {QStringLiteral("あ"), QString(), false},
                {QStringLiteral("う"), QString(), true}});
    // No header has been clicked yet, so row 1 is still the second entry passed in, the one whose
    // flag is false.
    EXPECT_EQ(form.ListView->topLevelItem(1)->text(2),
              QStringLiteral("※フォームが作成されていません。"));
    form.ListView->header()->sectionClicked(0);
    EXPECT_EQ(Names(form), (QStringList{"あ", "い", "う"}));
    form.ListView->header()->sectionClicked(0);
    EXPECT_EQ(Names(form), (QStringList{"う", "い", "あ"}));

    // After the descending sort row 2 holds あ, while the third entry passed to Setup was う; the
    // answer must follow the row shown, not the entry's original index.
    form.ListView->setCurrentItem(form.ListView->topLevelItem(2));
    QTimer::singleShot(0, form.BtnOK, &QPushButton::click);
    EXPECT_EQ(form.Execute(nullptr), TFrmFSlct::mrChosen);
    EXPECT_EQ(form.ChosenName(), QStringLiteral("あ"));
}

TEST_F(FrmFSlctTest, ColumnWidthsComeBackAndAShortStoredListIsIgnored)
{
    const std::vector<TFreeFormEntry> entries{{QStringLiteral("あ"), QString(), true}};
    // Runs the check while the form is open inside Execute, then cancels; closing this way is
    // enough to keep the column widths.
    const auto closeWith = [](TFrmFSlct &form, const std::function<void()> &check) {
        QTimer::singleShot(0, &form, [&form, check] {
            check();
            form.BtnCancel->click();
        });
        EXPECT_EQ(form.Execute(nullptr), TFrmFSlct::mrCancel);
    };
    int defaultWidth = 0;
    {
        TFrmFSlct form;
        form.Setup(entries);
        defaultWidth = form.ListView->columnWidth(1);
        closeWith(form, [&form] { form.ListView->setColumnWidth(1, 222); });
    }
    {
        TFrmFSlct form;
        form.Setup(entries);
        closeWith(form, [&form] { EXPECT_EQ(form.ListView->columnWidth(1), 222); });
        // Written after Execute has returned, so that closing this form cannot replace it. It
        // holds two widths though the list has at least three columns; if it were partly applied,
        // column 1 would be 20 wide instead of the default.
        form.WriteLayoutValue(RegRoot::CurrentUser, GetRegistryKey(), QStringLiteral("10,20"));
    }
    TFrmFSlct form;
    form.Setup(entries);
    closeWith(form, [&] { EXPECT_EQ(form.ListView->columnWidth(1), defaultWidth); });
}

} // namespace
