#include "mainwindow/ui/FrmMain.h"
#include "DbTestFixture.h"
#include "GuiWait.h"
#include "ZqTest.h"
#include "controls/ui/VstView.h"
#include "database/DbZQ.h"
#include "database/SampleDesign.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/Registry.h"
#include "foundation/TextScrambler.h"
#include "foundation/ZQResource.h"
#include "mainwindow/DesignFileIO.h"
#include "mainwindow/SingleInstance.h"
#include "mainwindow/ui/FrmMainTree.h"

#include <QAction>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// The sample database with a work of the sample design for the user, the program's resource
// file and INI from the source tree, and the registration of the test database.
class FrmMainTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        SetProgramFilePath(QStringLiteral(ZQ_SOURCE_DIR "/data/ZQMAIN"));
        zqtest::ClearRegistration();
        TRegistry reg(RegRoot::CurrentUser);
        reg.OpenKey(TDbZQ::RegistrationKey(), true);
        reg.WriteString(QStringLiteral("Alias"), AliasName);
        reg.WriteString(QStringLiteral("User"), ScrambleText(QStringLiteral("zq")));
        reg.WriteString(QStringLiteral("Pass"), ScrambleText(QString()));
        reg.CloseKey();
        CreateSampleDatabase(Db(), QStringLiteral(ZQ_SOURCE_DIR "/data/masters"),
                             QStringLiteral(ZQ_SOURCE_DIR "/data/sample"));
        TDbZQ db;
        db.FormulaServices = std::make_unique<TFormulaServices>();
        ASSERT_TRUE(db.Login()) << Shown();
        ASSERT_TRUE(GiveUserDesignWork(db, kSampleKojiCode));
        db.Disconnect();
        CommandGuard().Clear();
    }
    void TearDown() override
    {
        zqtest::ClearRegistration();
        SetProgramFilePath(QString());
        DbTest::TearDown();
    }
    std::unique_ptr<TFrmMain> Start()
    {
        m_db = std::make_unique<TDbZQ>();
        m_db->FormulaServices = std::make_unique<TFormulaServices>();
        auto form = std::make_unique<TFrmMain>(*m_db, editors);
        if (!form->Create())
            return nullptr;
        CommandGuard().Clear(); // the first idle cycle after start-up
        return form;
    }
    std::string Shown()
    {
        QStringList texts;
        for (const auto &m : script->shown)
            texts << m.text;
        return texts.join(QStringLiteral(" | ")).toStdString();
    }
    // The list item of the shown node's sheet named Name.
    static QTreeWidgetItem *SheetItem(TFrmMain &form, const QString &name)
    {
        const auto found = form.SheetList()->findItems(name, Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.first();
    }
    static TVstNode *NodeNamed(TFrmMain &form, const QString &name)
    {
        for (TVstNode *n : form.Tree()->GetAllItems())
            if (n->Text().startsWith(name))
                return n;
        return nullptr;
    }
    static void Focus(TFrmMain &form, TVstNode *node)
    {
        form.Tree()->SelectNodes({node}, true, false);
        // The list follows on the tree's change event, which comes from the event loop.
        EXPECT_TRUE(zqtest::WaitUntil([&] { return form.TreeData().ShownNode() == node; }));
    }

    zqtest::MessageScript script;
    TSheetEditorFactory editors;
    std::unique_ptr<TDbZQ> m_db;
};

struct FakeEditor : ISheetEditor
{
    TEditorResult result;
    int shown = 0;
    int ShowModal() override
    {
        ++shown;
        return 1;
    }
    TEditorResult Result() const override { return result; }
};

} // namespace

TEST_P(FrmMainTest, StartsOnTheUsersWorkWithTheFirstNodeSelected)
{
    auto form = Start();
    ASSERT_TRUE(form) << Shown();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("土木数量計算システム　体系ツリー"));
    EXPECT_EQ(form->TreeLabel()->text(), QStringLiteral(" 体系ツリー    一般土木"));
    TVstNode *first = form->Tree()->GetFirst();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Text(), QStringLiteral("県道見本線道路改良工事（第０回）"));
    EXPECT_EQ(form->Tree()->GetFocused(), first);
    EXPECT_TRUE(first->Expanded());
    EXPECT_EQ(form->Tree()->GetTotalCount(), 13);
    EXPECT_EQ(form->SheetList()->topLevelItemCount(), 4);
    EXPECT_EQ(form->StatusText(), QStringLiteral("(設計書管理DB)"));
    EXPECT_TRUE(form->DiskCheckArmed());
    const TMenuState &s = form->MenuState();
    EXPECT_EQ(s.Dump({QStringLiteral("MIKojiClose"), QStringLiteral("MIKojiSave"),
                      QStringLiteral("MIPrint"), QStringLiteral("MIMarumeUpd")}),
              QStringLiteral("MIKojiClose visible enabled \"閉じる(&C)\"\n"
                             "MIKojiSave visible disabled \"上書き保存(&S)\"\n"
                             "MIPrint visible enabled \"印刷(&P)...\"\n"
                             "MIMarumeUpd hidden enabled \"丸め一括更新(&M)\""));
    // The actions carry the state, shared by menu, pop-up and tool bar.
    QAction *print = form->Action(QStringLiteral("MIPrint"));
    EXPECT_TRUE(print->isEnabled());
    EXPECT_TRUE(form->ToolBar()->actions().contains(print));
    EXPECT_FALSE(print->icon().isNull());
    EXPECT_FALSE(form->Action(QStringLiteral("MIKojiSave"))->isEnabled());
    EXPECT_TRUE(form->PopupMenu()->actions().contains(form->Action(QStringLiteral("MICut"))));
    EXPECT_TRUE(script->shown.empty()) << Shown();
}

TEST_P(FrmMainTest, FocusOnTheListChangesTheEditItems)
{
    auto form = Start();
    ASSERT_TRUE(form);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Tree()->setFocus();
    zqtest::RunEvents(20);
    EXPECT_EQ(form->Action(QStringLiteral("MIEditor"))->text(),
              QStringLiteral("体系の変更(&E)..."));
    form->SheetList()->setFocus();
    form->SheetList()->setCurrentItem(SheetItem(*form, QStringLiteral("表紙")));
    zqtest::RunEvents(20);
    EXPECT_EQ(form->Action(QStringLiteral("MIEditor"))->text(),
              QStringLiteral("表紙の設定(&E)..."));
    EXPECT_TRUE(form->Action(QStringLiteral("MIEdCalc"))->isVisible());
}

TEST_P(FrmMainTest, OpeningASheetGoesThroughTheFactoryAndTheRecalculation)
{
    FakeEditor *editor = nullptr;
    editors.Register(769, [&](const TSheetEditorContext &c) {
        EXPECT_EQ(c.Node->TrNam, QStringLiteral("路体盛土"));
        EXPECT_EQ(c.Sheet->LsNam, QStringLiteral("平均断面体積計算表"));
        auto e = std::make_unique<FakeEditor>();
        e->result.Saved = true;
        e->result.RoundingSaved = true;
        editor = e.get();
        return e;
    });
    auto form = Start();
    ASSERT_TRUE(form);
    std::vector<std::pair<QString, int>> recalcs;
    form->RecalcAfterEdit = [&](TTrObj *node, int mode, TLsObj *) {
        recalcs.emplace_back(node->TrNam, mode);
    };
    Focus(*form, NodeNamed(*form, QStringLiteral("路体盛土")));
    QTreeWidgetItem *item = SheetItem(*form, QStringLiteral("平均断面体積計算表"));
    ASSERT_NE(item, nullptr);
    form->SheetList()->setCurrentItem(item);
    Q_EMIT form->SheetList()->itemDoubleClicked(item, 0);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(recalcs.size(), 1u);
    EXPECT_EQ(recalcs[0], std::make_pair(QStringLiteral("路体盛土"), 1));
    EXPECT_TRUE(m_db->Modified);
    EXPECT_TRUE(form->Action(QStringLiteral("MIKojiSave"))->isEnabled());

    // A kind whose editor is not there says so; nothing opens and nothing recalculates.
    CommandGuard().Clear();
    Focus(*form, form->Tree()->GetFirst());
    QTreeWidgetItem *cover = SheetItem(*form, QStringLiteral("表紙"));
    form->SheetList()->setCurrentItem(cover);
    Q_EMIT form->SheetList()->itemDoubleClicked(cover, 0);
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text,
              QStringLiteral("この表紙の編集は、まだ用意されていません。"));
    EXPECT_EQ(recalcs.size(), 1u);
}

TEST_P(FrmMainTest, CommandsWaitForTheIdleCycle)
{
    auto form = Start();
    ASSERT_TRUE(form);
    int runs = 0;
    CommandGuard().Set(); // a command is running
    form->RunCommand([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    QEventLoop idle; // a loop that waits for events goes idle
    QTimer::singleShot(20, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_FALSE(CommandGuard().IsSet());
    form->RunCommand([&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST_P(FrmMainTest, InsertMenuOffersTheNodesKinds)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const auto kinds = [&] {
        form->MIEditClick();
        QStringList names;
        for (QAction *a : form->Menu(QStringLiteral("MIInsert"))->actions())
            if (a->data().isValid())
                names << a->text() + (a->isEnabled() ? u"" : u"-");
        return names.join(u' ');
    };
    Focus(*form, NodeNamed(*form, QStringLiteral("掘削(軟岩)")));
    EXPECT_EQ(kinds(), QStringLiteral("代価表- 単位数量計算書 一般計算書"));
    Focus(*form, NodeNamed(*form, QStringLiteral("盛土工")));
    EXPECT_EQ(kinds(), QString());
    Focus(*form, NodeNamed(*form, QStringLiteral("道路土工")));
    EXPECT_EQ(kinds(), QStringLiteral("単位数量計算書"));
}

TEST_P(FrmMainTest, ClosingStoresThePlacementAndEndsTheWork)
{
    {
        auto form = Start();
        ASSERT_TRUE(form);
        form->show();
        m_db->Modified = true;
        script->answers = {MsgAnswer::Cancel};
        EXPECT_FALSE(form->close());
        EXPECT_TRUE(form->isVisible());
        script->answers = {MsgAnswer::No};
        EXPECT_TRUE(form->close());
        EXPECT_FALSE(m_db->Connected());
    }
    TRegistry reg(RegRoot::CurrentUser);
    ASSERT_TRUE(reg.OpenKeyReadOnly(GetRegistryKey() + QStringLiteral("\\Forms")));
    EXPECT_FALSE(reg.GetValueNames().filter(QStringLiteral("FrmMain")).isEmpty());
    TTblCTD control(&Db());
    control.Open();
    ASSERT_TRUE(control.FindUserWork(TDbZQ::SessionUserId()));
    control.ReadRecord();
    EXPECT_EQ(control.GetSmallint(TTblCTD::fContStut), 0); // ended, not in use
    EXPECT_EQ(control.GetSmallint(TTblCTD::fHnkoFlag), 1); // modified is kept
    control.Close();
    // The next start reloads the work without the warning of a broken end.
    script->shown.clear();
    auto again = Start();
    ASSERT_TRUE(again);
    EXPECT_TRUE(script->shown.empty()) << Shown();
    EXPECT_TRUE(m_db->Modified);
}

TEST_P(FrmMainTest, StatusBarNamesTheDesignFileOfTheWork)
{
    const QString name = QStringLiteral("見本.zqd");
    QFile file(Folder() + u'/' + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TTblCTD control(&Db());
    control.Open();
    ASSERT_TRUE(control.FindUserWork(TDbZQ::SessionUserId()));
    control.ReadRecord();
    control.Edit();
    control.SetSmallint(TTblCTD::fDataId, 1);
    control.Post();
    TTblATW atw(&Db());
    atw.DeclareWork(control.GetString(TTblCTD::fWorkId));
    control.Close();
    atw.Open();
    atw.SelectIndex(0);
    atw.First();
    atw.ReadRecord();
    TieWorkToDesignFile(atw, Folder(), name, std::nullopt);
    atw.Close();
    auto form = Start();
    ASSERT_TRUE(form) << Shown();
    EXPECT_EQ(form->StatusText(), Folder() + u'/' + name);
}

TEST_P(FrmMainTest, WithoutRegistrationTheProgramEnds)
{
    zqtest::ClearRegistration();
    EXPECT_FALSE(Start());
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text, QStringLiteral("登録情報がありません。"));
}

INSTANTIATE_TEST_SUITE_P(Db, FrmMainTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

TEST(SingleInstance, ASecondStartRaisesTheFirst)
{
    TSingleInstance first(QStringLiteral("ZQ SYSTEM test"));
    ASSERT_FALSE(first.AnotherRuns());
    QSignalSpy raised(&first, &TSingleInstance::Raise);
    TSingleInstance second(QStringLiteral("ZQ SYSTEM test"));
    EXPECT_TRUE(second.AnotherRuns());
    EXPECT_TRUE(zqtest::WaitUntil([&] { return raised.count() == 1; }));
    TSingleInstance other(QStringLiteral("ZQ SYSTEM other"));
    EXPECT_FALSE(other.AnotherRuns());
}
