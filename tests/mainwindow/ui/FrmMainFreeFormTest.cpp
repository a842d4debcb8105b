// ツール > フリーフォームフォルダ from the main window: a folder saved with changes asks for the
// recalculation, Yes runs it over the whole tree, No only marks the sheets that need it, and a
// program without the folder window says so.
#include "MainFormFixture.h"

#include "ZqTest.h"

#include <QAction>

using namespace zq;

namespace {

// Takes the place of the real recalculation and notes each run as text, "all mode 1" for a null
// node in mode 1. The fixture's Run installs a folder hook with a given outcome, triggers the menu
// item and leaves the messages, the runs and the number of openings for the test to compare.
struct RecordedRecalcs : IRecalcRunner
{
    QStringList runs;
    bool RunRecalc(TVstNode *node, int mode, bool) override
    {
        runs << QStringLiteral("%1 mode %2")
                    .arg(node ? QStringLiteral("node") : QStringLiteral("all"))
                    .arg(mode);
        return true;
    }
};

// Everything Run records is reset at its start, so each check sees one command only.
class FrmMainFreeFormTest : public MainFormTest
{
protected:
    void Run(bool changed, MsgAnswer answer)
    {
        script->shown.clear();
        script->answers = {answer};
        recalcs.runs.clear();
        opened = 0;
        // The flag is captured by value, since the hook outlives this call.
        form->FreeFormFolder = [this, changed](QWidget *) {
            ++opened;
            return changed;
        };
        form->Action(QStringLiteral("MIFreeForm"))->trigger();
        CommandGuard().Clear();
    }

    zqtest::MessageScript script;
    RecordedRecalcs recalcs;
    int opened = 0;
};

TEST_P(FrmMainFreeFormTest, AChangedFolderAsksForTheRecalculation)
{
    form->Disp().SetRecalcRunner(&recalcs);
    Run(true, MsgAnswer::Yes);
    EXPECT_EQ(opened, 1);
    // The question is the only message; no report follows the run.
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(
        script->shown[0].text,
        QStringLiteral("フリーフォームフォルダの設定を変更した場合には再計算が必要となります。"
                       "\r\n今すぐ再計算を行いますか？"));
    // The run is given a node, in mode 2.
    EXPECT_EQ(recalcs.runs, QStringList{QStringLiteral("node mode 2")});

    Run(true, MsgAnswer::No);
    EXPECT_EQ(script->shown.size(), 1u);
    EXPECT_TRUE(recalcs.runs.isEmpty());

    // The Yes is scripted but never needed, because an unchanged folder raises no question.
    Run(false, MsgAnswer::Yes);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(script->shown.empty());

    form->FreeFormFolder = nullptr;
    form->Action(QStringLiteral("MIFreeForm"))->trigger();
    CommandGuard().Clear();
    // The list was still empty from the run before, so this one message is the command's own.
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_TRUE(script->shown[0].text.contains(QStringLiteral("まだ用意されていません")));
}

INSTANTIATE_TEST_SUITE_P(Db, FrmMainFreeFormTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
