// The assist panel of the formula sheet: what a double click inserts and where, the variable
// list after an evaluation, and the tree commands' marks.
#include "GuiWait.h"
#include "TestCalForm.h"
#include "ZqTest.h"
#include "calcsheets/ui/FrmCalN.h"
#include "foundation/ZQRegistry.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

namespace {

struct FrmCalNHint : ::testing::Test
{
    TZQRegistry kept = GlobalSettings;
    zqtest::MessageScript messages;
    std::unique_ptr<zqtest::TFrmTestCal> form;
    void SetUp() override
    {
        ApplyBuiltInDefaults(GlobalSettings, {});
        GlobalSettings.DefRPEditHint = true;
        form = std::make_unique<zqtest::TFrmTestCal>();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_TRUE(zqtest::WaitUntil([&] { return form->CurrentItem() != nullptr; }));
        ASSERT_TRUE(zqtest::WaitUntil([&] { return !form->RPCalcTimer.isActive(); }));
    }
    void TearDown() override
    {
        form.reset();
        GlobalSettings = kept;
    }
    TRichEditZQ *Editor() { return form->EditorOf(form->CurrentItem()); }
    void Focus(QWidget *w)
    {
        w->setFocus();
        ASSERT_TRUE(zqtest::WaitUntil([&] { return w->hasFocus(); }));
    }
    // A double click on the row of Lists whose caption is Caption, as the list sees it.
    void PickOperator(QTreeWidget *list, const QString &caption)
    {
        const QList<QTreeWidgetItem *> rows = list->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1);
        list->setFocus();
        list->setCurrentItem(rows[0]);
        Q_EMIT list->itemDoubleClicked(rows[0], 0);
    }
};

} // namespace

TEST_F(FrmCalNHint, AnOperatorGoesToTheEditorThatHadTheFocusOnly)
{
    form->Select(0);
    TRichEditZQ *editor = Editor();
    const QString before = editor->toPlainText();
    // The focus was last in the quantity box: nothing happens.
    Focus(form->EdtVariable);
    const QString typed = form->EdtVariable->text();
    PickOperator(form->LstOpers, u"+"_s);
    EXPECT_EQ(editor->toPlainText(), before);
    EXPECT_EQ(form->EdtVariable->text(), typed);
    // From the editor: the text replaces its selection and the editor has the focus again.
    Focus(editor);
    QTextCursor c = editor->textCursor();
    c.movePosition(QTextCursor::End);
    editor->setTextCursor(c);
    PickOperator(form->LstFuncs, u"ROUND(値, 桁)"_s);
    EXPECT_EQ(editor->toPlainText(), before + u"ROUND(値, 桁)"_s);
    EXPECT_TRUE(zqtest::WaitUntil([&] { return editor->hasFocus(); }));
}

TEST_F(FrmCalNHint, TheVariableListShowsTheItemsVariablesAndFillsTheQuantityBox)
{
    form->Select(2); // b = a * 3 sees a
    form->RecalcGuarded(false, false);
    const TVariableListModel &model = form->VariableModel;
    QStringList names;
    for (int r = 0; r < model.rowCount(); ++r)
        names << model.data(model.index(r, 0), Qt::DisplayRole).toString();
    ASSERT_TRUE(names.contains(u"a"_s)) << names.join(u',').toStdString();
    EXPECT_FALSE(names.contains(u"----"_s));
    const int row = int(names.indexOf(u"a"_s));
    EXPECT_EQ(model.data(model.index(row, 1), Qt::DisplayRole).toString(), u"2"_s);
    // Into the quantity box, cut to its length in bytes on a character boundary.
    Focus(form->EdtVariable);
    form->EdtVariable->setMaxLength(3);
    form->LstVariables->setFocus();
    form->LstVariables->setCurrentIndex(model.index(row, 0));
    form->LstVariablesDblClick();
    EXPECT_EQ(form->EdtVariable->text(), u"a"_s);
    EXPECT_TRUE(zqtest::WaitUntil([&] { return form->EdtVariable->hasFocus(); }));
    // A double-byte character that would pass the length stays out whole.
    TRPItems vars;
    TRPItem *v = vars.NewItem();
    v->SetName(u"長さ長さ"_s);
    v->SetText(v->Name());
    form->VariableModel.FillVariableList(true, {&vars, nullptr, {}, {}});
    form->EdtVariable->setMaxLength(5);
    form->LstVariables->setFocus();
    form->LstVariables->setCurrentIndex(model.index(0, 0));
    form->LstVariablesDblClick();
    EXPECT_EQ(form->EdtVariable->text(), u"長さ"_s);
}

TEST_F(FrmCalNHint, PickUpDisplayMarksTheSheetAndCollapsingDoesNot)
{
    form->Item(1)->ISlt = 0;
    form->SetModified(false);
    form->MIPickUpDispOn->trigger();
    EXPECT_FALSE(form->Item(1)->Node->Visible());
    EXPECT_TRUE(form->Item(0)->Node->Visible());
    EXPECT_TRUE(form->IsModified());
    form->SetModified(false);
    form->MITreeCollapse->trigger();
    EXPECT_FALSE(form->IsModified());
    form->MIPickUpDispOff->trigger();
    EXPECT_TRUE(form->Item(1)->Node->Visible());
    EXPECT_TRUE(form->IsModified());
}
