// The standard construction-volume window: the work class's rows beside the pane of the same
// items, a value typed in full-width digits and a nonsense value refused, the clear command only
// after its question and unsaved, and 工事区分選択 asking to save: Cancel keeps everything, No with
// a cancelled choice keeps the edits marked, Yes saves and lists the chosen class.
#include "../TnkWorkFixture.h"
#include "GuiWait.h"
#include "Utf8Text.h"

#include "controls/TrNodeRules.h"
#include "foundation/CommandGuard.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/ui/FrmTnkEdit.h"
#include "summaries/ui/TreePane.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zq::summaries;
using namespace zqtest;
using F = TFrmTnkEdit;

class FrmTnkEditTest : public TnkWorkTest
{
protected:
    void TearDown() override
    {
        CommandGuard().Clear();
        TnkWorkTest::TearDown();
    }
    std::unique_ptr<TFrmTnkEdit> Open()
    {
        auto form = std::make_unique<TFrmTnkEdit>(db);
        form->SetupSummary();
        form->resize(1000, 600);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    static QString Cell(TFrmTnkEdit &form, int col, int row)
    {
        return form.WorkGrid()->PaintedText(col, row).trimmed();
    }
    // Types Text into the cell and leaves it by clicking another cell.
    static void Type(TFrmTnkEdit &form, int row, const QString &text)
    {
        TDesignGrid *grid = form.WorkGrid();
        grid->setFocus();
        grid->GotoCell(F::kColValue, row);
        QInputMethodEvent preedit(text, {});
        QApplication::sendEvent(grid, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(QApplication::focusWidget(), &commit);
        grid->GotoCell(F::kColSaib, row);
    }
};

TEST_P(FrmTnkEditTest, TheWindowsOwnCommandsShowTheirIcons)
{
    std::unique_ptr<TFrmTnkEdit> form = Open();
    for (const QAction *item : {form->MIFileOpen, form->MIEditTnkClear, form->PMEditTnkClear})
        EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();
}

TEST_P(FrmTnkEditTest, ValuesAreTypedClearedAndKeptAcrossTheClassChoice)
{
    std::unique_ptr<TFrmTnkEdit> form = Open();
    EXPECT_EQ(form->windowTitle(), U("標準施工量一覧表"));
    const int first = form->WorkGrid()->Sheet()->FirstDataRow();
    EXPECT_EQ(Cell(*form, F::kColKosy, first), U("道路土工"));
    EXPECT_EQ(Cell(*form, F::kColSyub, first + 1), U("掘削工"));
    EXPECT_EQ(Cell(*form, F::kColSaib, first + 2), U("掘削(土砂)"));
    EXPECT_EQ(Cell(*form, F::kColValue, first + 2), U("0.000"));
    EXPECT_EQ(Cell(*form, F::kColValue, first + 1), QString()) << "a 種別 has no value";
    // The pane: the work class over its 工種, 種別 and 細別; a row selects its node.
    TVstNode *top = form->Pane->View().GetFirst();
    EXPECT_EQ(top->Text(), U("道路改良"));
    EXPECT_EQ(form->NodeOfRow(first + 5)->GetParent()->Text(), U("盛土工"));
    form->WorkGrid()->setFocus();
    form->WorkGrid()->GotoCell(F::kColSaib, first + 3);
    EXPECT_TRUE(WaitUntil([&] {
        TVstNode *n = form->Pane->View().GetFirstSelected();
        return n && GetTrObj(n)->TrNam == U("掘削(軟岩)");
    }));

    // A jump from the pane lands on the item's value.
    form->Pane->ShowNode(form->NodeOfRow(first + 5));
    form->Pane->View().setFocus();
    ASSERT_TRUE(WaitUntil([&] { return form->Pane->View().hasFocus(); }));
    form->SetMenus();
    form->Pane->MIEditJump->trigger();
    EXPECT_EQ(form->WorkGrid()->Row(), first + 5);
    EXPECT_EQ(form->WorkGrid()->Col(), F::kColValue);

    Type(*form, first + 2, U("１２０．５"));
    EXPECT_TRUE(WaitUntil([&] { return Cell(*form, F::kColValue, first + 2) == U("120.500"); }));
    EXPECT_TRUE(form->IsModified());
    Type(*form, first + 3, U("たくさん"));
    EXPECT_TRUE(WaitUntil([&] { return !script->shown.empty(); }))
        << Cell(*form, F::kColValue, first + 3).toStdString()
        << form->List.Rows[3].Value.toStdString();
    EXPECT_EQ(script->shown.back().text, U("標準施工量には数値を入力してください。"));
    EXPECT_EQ(Cell(*form, F::kColValue, first + 3), U("0.000")) << "the value stays";

    // Clear: asked, then every 細別 0, not saved.
    form->WorkGrid()->GotoCell(F::kColValue, first + 2);
    form->SetMenus();
    EXPECT_TRUE(form->MIEditTnkClear->isEnabled());
    script->answers = {MsgAnswer::No};
    form->MIEditTnkClear->trigger();
    EXPECT_EQ(script->shown.back().text, U("標準施工量をクリアしてもよろしいですか"));
    EXPECT_EQ(Cell(*form, F::kColValue, first + 2), U("120.500"));
    script->answers = {MsgAnswer::Yes};
    form->MIEditTnkClear->trigger();
    EXPECT_EQ(Cell(*form, F::kColValue, first + 2), U("0.000"));
    EXPECT_TRUE(Stored().isEmpty());
    Type(*form, first + 5, U("80"));
    EXPECT_TRUE(WaitUntil([&] { return Cell(*form, F::kColValue, first + 5) == U("80.000"); }));

    // 工事区分選択: Cancel on the question keeps the class and the values.
    int chosen = 0;
    form->ChooseClass = [&]() -> std::optional<QString> {
        ++chosen;
        return std::nullopt;
    };
    script->answers = {MsgAnswer::Cancel};
    form->MIFileOpen->trigger();
    EXPECT_EQ(script->shown.back().text, U("データは更新されています。保存しますか？"));
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(Cell(*form, F::kColValue, first + 5), U("80.000"));
    // No, then a cancelled choice: still marked, nothing stored.
    script->answers = {MsgAnswer::No};
    form->MIFileOpen->trigger();
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(form->IsModified());
    EXPECT_TRUE(Stored().isEmpty());
    // Yes saves, then the chosen class is listed.
    form->ChooseClass = [] { return std::optional<QString>(U("B2")); };
    script->answers = {MsgAnswer::Yes};
    form->MIFileOpen->trigger();
    EXPECT_EQ(Stored(), QStringList{U("0/1/C1/D2/E1=80")});
    EXPECT_FALSE(form->IsModified());
    EXPECT_EQ(Cell(*form, F::kColKosy, first), U("河川土工"));
    EXPECT_EQ(form->Pane->View().GetFirst()->Text(), U("河川改修"));
}

ZQ_DB_TEST_SUITE(FrmTnkEditTest);

} // namespace
