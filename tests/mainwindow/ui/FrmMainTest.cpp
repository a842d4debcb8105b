/*
 * Drives the real main window by menu actions, clicks and keys on a sample work, then checks what
 * the window shows and what the tables, registry and design files hold. Start builds a new
 * database object and window from the hooks stored in the fixture, so a test sets command line,
 * news source and alias chooser beforehand. A modal dialog blocks the command that opens it;
 * WhenModal is therefore armed first and acts from inside the dialog's loop, while the message
 * script answers questions. Tests clear CommandGuard between commands, because a set guard makes
 * the window drop the next one.
 */
#include "mainwindow/ui/FrmMain.h"
#include "GuiWait.h"
#include "LocalHttpServer.h"
#include "SampleWorkFixture.h"
#include "ZqTest.h"
#include "controls/ui/FrmVersion.h"
#include "controls/ui/VstView.h"
#include "database/DbAlias.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/SampleDesign.h"
#include "database/ui/FrmGyomukubn.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/Archiver.h"
#include "foundation/Cp932.h"
#include "foundation/ExeCall.h"
#include "foundation/IniFile.h"
#include "foundation/Labels.h"
#include "foundation/RecentFiles.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/SheetKinds.h"
#include "foundation/SystemServices.h"
#include "foundation/TextScrambler.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "mainwindow/CostCalcMode.h"
#include "mainwindow/DesignFileIO.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/SingleInstance.h"
#include "mainwindow/ui/FrmConfig.h"
#include "mainwindow/ui/FrmKEntry.h"
#include "mainwindow/ui/FrmKOpen.h"
#include "mainwindow/ui/FrmKQuery.h"
#include "mainwindow/ui/FrmNews.h"
#include "mainwindow/ui/QtTexts.h"
#include "mainwindow/ui/TreeSheetViews.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using namespace zq;

namespace {

// The window is local to each test while the database object, the editor factory and the message
// script are members, so the window is destroyed before the objects it was given.
class FrmMainTest : public SampleWorkTest
{
protected:
    // Builds the database object and the window anew and returns null when Create refuses to
    // start, for example without a registration. It replaces m_db, so a form from an earlier call
    // has to be gone before the next call.
    std::unique_ptr<TFrmMain> Start()
    {
        m_db = std::make_unique<TDbZQ>();
        m_db->FormulaServices = std::make_unique<TFormulaServices>();
        auto form = std::make_unique<TFrmMain>(*m_db, editors);
        // The hooks are handed over before Create, which already needs them: it can open the
        // design file of the command line and ask for another alias.
        form->CommandLine = m_commandLine;
        form->NewsNotice = m_news;
        form->AliasChooser = m_aliasChooser;
        if (!form->Create())
            return nullptr;
        CommandGuard().Clear(); // the first idle cycle after start-up
        return form;
    }
    // Joins all messages since the last clearing of the script. Tests print it with a failure, and
    // some compare it with one exact text, or with an empty one to prove that nothing was said.
    std::string Shown() override
    {
        QStringList texts;
        for (const auto &m : script->shown)
            texts << m.text;
        return texts.join(QStringLiteral(" | ")).toStdString();
    }
    // The list row of the shown node's sheet named Name (-1 for none).
    static int SheetRow(TFrmMain &form, const QString &name)
    {
        // The caption has to match in full, and the rows are those of the shown node, so the node
        // must be focused first.
        for (int i = 0; i < form.List().Count(); ++i)
            if (form.List().Caption(i) == name)
                return i;
        return -1;
    }
    static void DoubleClickSheet(TFrmMain &form, int row)
    {
        const QModelIndex index = form.List().index(row, 0);
        form.SheetList()->setCurrentIndex(index);
        // The signal is emitted directly, so the window need not be visible and no row position
        // has to be worked out. The current index is set first, as a real double click would do.
        Q_EMIT form.SheetList()->doubleClicked(index);
    }
    static TVstNode *NodeNamed(TFrmMain &form, const QString &name)
    {
        // Compares only the start of the text and takes the first match, because a node may show
        // more than its name. The result is null when nothing matches.
        for (TVstNode *n : form.Tree()->GetAllItems())
            if (n->Text().startsWith(name))
                return n;
        return nullptr;
    }
    static void Focus(TFrmMain &form, TVstNode *node)
    {
        form.Tree()->SelectNodes({node}, true, false);
        // The list follows on the tree's change event, which comes from the event loop.
        EXPECT_TRUE(zqtest::WaitUntil([&] { return form.ShownNode() == node; }));
    }

    zqtest::MessageScript script;
    // The tests register their editors here before Start; a kind without a registration is
    // answered with a message by the window.
    TSheetEditorFactory editors;
    std::unique_ptr<TDbZQ> m_db;
    QStringList m_commandLine;
    // Left empty, this hook gives the window no news source.
    std::function<std::unique_ptr<INewsNotice>(QWidget *)> m_news;
    std::function<QString(const QStringList &, const QString &)> m_aliasChooser;
};

// Answers a news check at once, without a network or an event loop. The log belongs to the test,
// because the window owns this object and may destroy it before the test looks at the calls.
struct FakeNews : INewsNotice
{
    bool found = false;
    QStringList *log = nullptr;
    void Start(bool force, std::function<void(bool)> finished) override
    {
        *log << (force ? QStringLiteral("forced check") : QStringLiteral("check"));
        // Calling an empty std::function throws, so a caller that wants no answer is allowed for.
        if (finished)
            finished(found);
    }
    void ShowModalOver(QWidget *) override { *log << QStringLiteral("shown"); }
};

// Runs Act on the first modal window of type T that opens, from inside its event loop.
template <class T> void WhenModal(const std::function<void(T &)> &act)
{
    // The timer lives on the heap because it has to outlast this call and fire later, inside the
    // dialog's loop. It holds a copy of act, but whatever act captured by reference must still
    // exist when the dialog opens.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto *w = dynamic_cast<T *>(QApplication::activeModalWidget()); w && w->isVisible()) {
            // Stopped before act runs, as act may process events and would otherwise be started
            // again. The deletion is deferred because the timer is in the middle of its own
            // signal.
            poll->stop();
            poll->deleteLater();
            act(*w);
        }
    });
    poll->start(10);
}

// The name of a work table depends on the work number. DeclareWork settles it, and the table need
// not be opened to read it.
template <class T> QString WorkTable(TMyDb &db, const QString &workNo)
{
    T table(&db);
    table.DeclareWork(workNo);
    return table.TableName();
}

// The live rows of a work table, Columns of each joined, in the order of OrderBy.
template <class T>
QStringList WorkRows(TMyDb &db, const QString &workNo, const QString &columns,
                     const QString &orderBy)
{
    // The three texts are put in by one arg call, so a percent sign inside one of them is not
    // taken for another placeholder. They go into the statement as they are, which suits the fixed
    // column lists of these tests.
    const TSqlResult result =
        db.Run(QStringLiteral("SELECT %1 FROM %2 WHERE DELCOUNT = 0 ORDER BY %3")
                   .arg(columns, WorkTable<T>(db, workNo), orderBy));
    QStringList rows;
    for (const auto &row : result.Rows) {
        QStringList fields;
        // The fields are joined with a bar, so a row with number 5, node 3 and two texts a and b
        // reads 5|3|a|b. A NULL gives an empty field and looks the same as an empty text.
        for (const QVariant &v : row)
            fields << v.toString();
        rows << fields.join(u'|');
    }
    return rows;
}

// Parent, level and order are part of each row, so equal lists mean the same hierarchy and the
// same numbering, not just the same names.
QStringList TreeRows(TMyDb &db, const QString &workNo)
{
    return WorkRows<TTblTRW>(db, workNo,
                             QStringLiteral("TREENO, TREELEVEL, PARENTNO, TREEORDER, MSYONAME"),
                             QStringLiteral("TREENO"));
}

// The order of the columns matters: the test of the level 4 conditions picks the node number and
// the kind out of a row by position.
QStringList SheetRows(TMyDb &db, const QString &workNo)
{
    return WorkRows<TTblSLW>(db, workNo, QStringLiteral("SUMLISTNO, TREENO, SUMLISTKUBN, LISTNAME"),
                             QStringLiteral("SUMLISTNO"));
}

QStringList CalcRows(TMyDb &db, const QString &workNo)
{
    return WorkRows<TTblCLW>(db, workNo,
                             QStringLiteral("CALCLISTNO, SUMLISTNO, CALCLISTNUM1, CALCLISTSANSIKI"),
                             QStringLiteral("CALCLISTNO"));
}

QStringList PriceRows(TMyDb &db, const QString &workNo)
{
    return WorkRows<TTblTLW>(
        db, workNo,
        QStringLiteral("TANSLISTNO, SUMLISTNO, TANSLISTNAME, TANSLISTNUM1, TANSLISTSANSIKI"),
        QStringLiteral("TANSLISTNO"));
}

// An editor without a window. ShowModal returns at once, and the result the test filled in tells
// the command what the user is supposed to have done.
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
    void SaveData() override {}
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
    // The tree shows one node more than the 16 live tree rows that the test of the shipped sample
    // counts for the same design.
    EXPECT_EQ(form->Tree()->GetTotalCount(), 17);
    EXPECT_EQ(form->List().Count(), 4);
    EXPECT_EQ(form->ShownNode(), first);
    EXPECT_EQ(form->StatusText(), QStringLiteral("(設計書管理DB)"));
    EXPECT_TRUE(form->DiskCheckArmed());
    const TMenuState &s = form->MenuState();
    // The sample is linked with the estimating system: its public-works cost sheets open.
    EXPECT_EQ(s.Dump({QStringLiteral("MIKojiClose"), QStringLiteral("MIKojiSave"),
                      QStringLiteral("MIPrint"), QStringLiteral("MIMarumeUpd"),
                      QStringLiteral("MIOptDruvoSS"), QStringLiteral("MIOptDruvoGS")}),
              QStringLiteral("MIKojiClose visible enabled \"閉じる(&C)\"\n"
                             "MIKojiSave visible disabled \"上書き保存(&S)\"\n"
                             "MIPrint visible enabled \"印刷(&P)...\"\n"
                             "MIMarumeUpd visible enabled \"丸め一括更新(&M)\"\n"
                             "MIOptDruvoSS visible enabled \"代価表積み上げ(&P)...\"\n"
                             "MIOptDruvoGS visible enabled \"概算工事費算出表(&G)...\""));
    // The actions carry the state, shared by menu, pop-up and tool bar.
    QAction *print = form->Action(QStringLiteral("MIPrint"));
    EXPECT_TRUE(print->isEnabled());
    EXPECT_TRUE(form->ToolBar()->actions().contains(print));
    EXPECT_FALSE(print->icon().isNull());
    EXPECT_FALSE(form->Action(QStringLiteral("MIKojiSave"))->isEnabled());
    EXPECT_TRUE(form->PopupMenu()->actions().contains(form->Action(QStringLiteral("MICut"))));
    // Separators are plain lines: a text would show as a label on them; every other item, shown
    // or hidden, draws an icon of the shared set.
    int separators = 0;
    int items = 0;
    QStringList withoutIcon;
    // Takes in the submenus too, because findChildren searches the whole tree of child objects.
    for (QMenu *menu : form->findChildren<QMenu *>())
        for (QAction *a : menu->actions())
            if (a->isSeparator()) {
                ++separators;
                EXPECT_TRUE(a->text().isEmpty()) << a->objectName().toStdString();
            } else if (!qobject_cast<QMenuBar *>(a->menu() ? a->menu()->parentWidget() : nullptr)) {
                // (the menu bar's own menus stand in its overflow menu on a narrow screen)
                ++items;
                // An icon made from a missing file does not count as null, so the test asks for
                // the pixmap, which is null when there is nothing to draw.
                if (a->icon().pixmap(16, 16).isNull())
                    withoutIcon << a->objectName();
            }
    // The two lower bounds keep the test from passing emptily if the loop had found no menus.
    EXPECT_GT(separators, 10);
    EXPECT_GT(items, 80);
    EXPECT_TRUE(withoutIcon.isEmpty()) << withoutIcon.join(u' ').toStdString();
    EXPECT_TRUE(script->shown.empty()) << Shown();
}

TEST_P(FrmMainTest, FocusOnTheListChangesTheEditItems)
{
    auto form = Start();
    ASSERT_TRUE(form);
    form->show();
    form->activateWindow();
    // Widgets get the keyboard focus only in an active window, so the focus calls below would have
    // no effect before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Tree()->setFocus();
    // Gives the menu the chance to follow the focus change before its text is read.
    zqtest::RunEvents(20);
    EXPECT_EQ(form->Action(QStringLiteral("MIEditor"))->text(),
              QStringLiteral("体系の変更(&E)..."));
    form->SheetList()->setFocus();
    form->SheetList()->setCurrentIndex(
        form->List().index(SheetRow(*form, QStringLiteral("表紙")), 0));
    zqtest::RunEvents(20);
    EXPECT_EQ(form->Action(QStringLiteral("MIEditor"))->text(),
              QStringLiteral("表紙の設定(&E)..."));
    EXPECT_TRUE(form->Action(QStringLiteral("MIEdCalc"))->isVisible());
}

TEST_P(FrmMainTest, OpeningASheetGoesThroughTheFactoryAndTheRecalculation)
{
    // Set by the factory and compared only with null afterwards. The editor is handed to the
    // caller, so the object may be gone once the sheet has closed.
    FakeEditor *editor = nullptr;
    editors.Register(769, [&](const TSheetEditorContext &c) {
        EXPECT_EQ(c.Node->TrNam, QStringLiteral("路体盛土"));
        EXPECT_EQ(c.Sheet->LsNam, QStringLiteral("平均断面体積計算表"));
        auto e = std::make_unique<FakeEditor>();
        // The editor claims to have saved both the data and the rounding. The expected result is
        // still one recalculation in mode 1, with the design marked as modified and Save enabled.
        e->result.Saved = true;
        e->result.RoundingSaved = true;
        editor = e.get();
        return e;
    });
    auto form = Start();
    ASSERT_TRUE(form);
    // Takes the place of the real recalculation: it notes the node and the mode and reports
    // success, so the number of runs can be checked without any figures being worked out.
    struct Runner : IRecalcRunner
    {
        TVstDisp *disp = nullptr;
        std::vector<std::pair<QString, int>> runs;
        bool RunRecalc(TVstNode *node, int mode, bool) override
        {
            runs.emplace_back(disp->Record(node)->TrNam, mode);
            return true;
        }
    } runner;
    // The runner is handed bare nodes and needs the display object to turn one into its record and
    // name.
    runner.disp = &form->Disp();
    form->Disp().SetRecalcRunner(&runner);
    const auto &recalcs = runner.runs;
    Focus(*form, NodeNamed(*form, QStringLiteral("路体盛土")));
    const int row = SheetRow(*form, QStringLiteral("平均断面体積計算表"));
    ASSERT_GE(row, 0);
    // A double click runs the whole chain before it returns: factory, editor, result and
    // recalculation. The checks can therefore follow without waiting.
    DoubleClickSheet(*form, row);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(recalcs.size(), 1u);
    EXPECT_EQ(recalcs[0], std::make_pair(QStringLiteral("路体盛土"), 1));
    EXPECT_TRUE(m_db->Modified);
    EXPECT_TRUE(form->Action(QStringLiteral("MIKojiSave"))->isEnabled());

    // A kind whose editor is not there says so; nothing opens and nothing recalculates.
    CommandGuard().Clear();
    // The guard was cleared first, because the sheet opened before may have left it set and this
    // double click would then be dropped.
    Focus(*form, form->Tree()->GetFirst());
    DoubleClickSheet(*form, SheetRow(*form, QStringLiteral("表紙")));
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text,
              QStringLiteral("この表紙の編集は、まだ用意されていません。"));
    // Still the one run from the first sheet.
    EXPECT_EQ(recalcs.size(), 1u);
}

// 細別条件入力 on a 細別 without a 代価表 makes one and answers the conditions through its editor
// without a window; only a confirmed input is stored.
TEST_P(FrmMainTest, Level4ConditionsGoThroughTheNodesPriceSheetWithoutAWindow)
{
    // The counters live outside the editor because every command makes a new one and drops it
    // again. Each editor holds a reference to this one object, so the numbers add up over both
    // runs.
    struct Calls
    {
        bool confirm = false;
        int made = 0, inputs = 0, saves = 0;
        const TLsObj *sheet = nullptr;
    } calls;
    struct L4Editor : FakeEditor
    {
        Calls &calls;
        explicit L4Editor(Calls &c)
            : calls(c)
        {
        }
        bool InsertL4Module(int mode) override
        {
            EXPECT_EQ(mode, 0);
            ++calls.inputs;
            // The return value tells the command whether the input was confirmed, and so whether
            // SaveData may follow.
            return calls.confirm;
        }
        void SaveData() override { ++calls.saves; }
    };
    // Editors that work without a window have a registration of their own, and the context tells
    // them so by its Hidden flag.
    editors.RegisterHidden(897, [&](const TSheetEditorContext &c) {
        EXPECT_TRUE(c.Hidden);
        EXPECT_EQ(c.Node->TrNam, QStringLiteral("路体盛土"));
        EXPECT_EQ(SheetKindBase(c.Sheet->LsTyp), int(skPriceBreakdown));
        ++calls.made;
        calls.sheet = c.Sheet;
        return std::make_unique<L4Editor>(calls);
    });
    auto form = Start();
    ASSERT_TRUE(form);
    TVstNode *node = NodeNamed(*form, QStringLiteral("路体盛土"));
    ASSERT_NE(node, nullptr);
    // The starting condition of the test: without it, the first run would not prove that the
    // command makes the sheet.
    ASSERT_EQ(form->Disp().GetDaikaLs(node), nullptr);
    const qint32 treeNo = form->Disp().Record(node)->TrNo;
    const auto priceSheets = [&] {
        int n = 0;
        // In a row such as 5|3|CPD1|name, section 1 is the node number and section 2 the kind. The
        // number is compared as a whole, so node 3 does not match node 13.
        for (const QString &row : SheetRows(Db(), m_db->WorkId()))
            if (row.section(u'|', 1, 1) == QString::number(treeNo) &&
                row.section(u'|', 2, 2).startsWith(u"CPD"))
                ++n;
        return n;
    };
    Focus(*form, node);
    const auto run = [&] {
        // Both runs go through the same action, and a guard left by the first would swallow the
        // second.
        CommandGuard().Clear();
        form->Action(QStringLiteral("MISelL4MODULE"))->trigger();
        zqtest::RunEvents(20);
    };

    run(); // cancelled
    EXPECT_EQ(calls.made, 1);
    EXPECT_EQ(calls.inputs, 1);
    EXPECT_EQ(calls.saves, 0);
    // Cancelling the conditions does not take the new sheet back: it stays on the node and in the
    // table, and only the saving is left out.
    ASSERT_NE(form->Disp().GetDaikaLs(node), nullptr);
    EXPECT_EQ(calls.sheet, form->Disp().GetDaikaLs(node));
    EXPECT_EQ(priceSheets(), 1);

    calls.confirm = true;
    run(); // the same 代価表, stored
    // This counts editors, not sheets. A second editor is made for the sheet that already exists,
    // so the number of price sheets stays at 1.
    EXPECT_EQ(calls.made, 2);
    EXPECT_EQ(calls.saves, 1);
    EXPECT_EQ(calls.sheet, form->Disp().GetDaikaLs(node));
    EXPECT_EQ(priceSheets(), 1);
    EXPECT_TRUE(m_db->Modified);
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
    // The delay makes the loop sleep before it ends. A loop that quit at once would not have
    // become idle, and the guard would stay set.
    QTimer::singleShot(20, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_FALSE(CommandGuard().IsSet());
    form->RunCommand([&] { ++runs; });
    // One run in all: the command refused above was dropped and not kept for later, or this would
    // be 2.
    EXPECT_EQ(runs, 1);
}

TEST_P(FrmMainTest, HelpCommandsOpenTheirTargets)
{
    QList<QUrl> opened;
    // The opener is replaced for the whole process, so no browser starts; the earlier one is kept
    // and put back further down.
    const TUrlOpener previous = SetUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    QStringList log;
    m_news = [&](QWidget *) {
        auto news = std::make_unique<FakeNews>();
        news->log = &log;
        return news;
    };
    const QString programVersion = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("2.4.1"));
    // The version is also process-wide. The scope guard puts it back even when an assertion ends
    // the test early.
    const auto restoreVersion =
        qScopeGuard([&] { QCoreApplication::setApplicationVersion(programVersion); });
    auto form = Start();
    ASSERT_TRUE(form);
    // The first check is started from the event loop after start-up and has to be in the log
    // before the command adds its own entries.
    EXPECT_TRUE(zqtest::WaitUntil([&] { return !log.isEmpty(); }));
    const auto trigger = [&](const char *name) {
        CommandGuard().Clear();
        form->Action(QString::fromLatin1(name))->trigger();
    };
    trigger("MIDispNotify");
    // The command checks whatever the daily rule says and shows the window whatever it found.
    EXPECT_EQ(log, (QStringList{QStringLiteral("check"), QStringLiteral("forced check"),
                                QStringLiteral("shown")}));
    trigger("MIMORLAWeb");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://support.example.jp/zq/")));
    trigger("MITopic");
    QString version;
    WhenModal<TFrmVersion>([&](TFrmVersion &shown) {
        version = shown.LblCVersion->text();
        QTest::mouseClick(shown.OKButton, Qt::LeftButton);
    });
    // The count is taken after MITopic has added its message. If it is unchanged after MIVersion,
    // the version came up in its own window, and the last message is still the one about the
    // manual.
    const size_t messages = script->shown.size();
    trigger("MIVersion");
    // Text read inside the dialog, because the click on OK closes it before the action returns.
    EXPECT_EQ(version, QStringLiteral(" : 2.4.1"));
    EXPECT_EQ(script->shown.size(), messages) << "the version is shown, not refused";
    SetUrlOpener(previous);
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text, QStringLiteral("マニュアルが見つかりません。"));
    for (const char *name : {"MIDispNotify", "MIMORLAWeb", "MITopic", "MIVersion"})
        EXPECT_FALSE(form->Action(QString::fromLatin1(name))->icon().isNull()) << name;
}

// The business-category chooser the window installs shows its close button with its icon, at
// login ("終了") and later ("キャンセル").
TEST_P(FrmMainTest, CategoryChooserShowsItsCloseButtonWithItsIcon)
{
    auto form = Start();
    ASSERT_TRUE(form) << Shown();
    // The window puts its chooser into the database object, so the test can call it just as the
    // login does.
    ASSERT_TRUE(m_db->CategoryChooser);
    for (const QString caption : {QStringLiteral("終了"), QStringLiteral("キャンセル")}) {
        QString shown;
        bool hasIcon = false;
        WhenModal<TFrmGyomukubn>([&](TFrmGyomukubn &dialog) {
            shown = dialog.CancelButton()->text();
            hasIcon = !dialog.CancelButton()->icon().isNull();
            dialog.CancelButton()->click();
        });
        int32_t code = 0;
        // Cancelling has to return false, so the caller knows that code holds no choice. WhenModal
        // serves one dialog, which is why it is armed again for each caption.
        EXPECT_FALSE(m_db->CategoryChooser(TGkbnOptions(), 0, caption, code));
        EXPECT_EQ(shown, caption);
        EXPECT_TRUE(hasIcon) << caption.toStdString();
    }
}

TEST_P(FrmMainTest, LaunchersStartTheCompanionsWithTheirArguments)
{
    auto form = Start();
    ASSERT_TRUE(form);
    script->shown.clear();
    QTemporaryDir dir;
    // Companions that write their arguments and stay a moment, as a started program does.
    for (const char *suffix : {"_ZQD", "_WLS"}) {
        // Inside this loop, script is the file being written and hides the message script of the
        // fixture.
        QFile script(dir.filePath(QStringLiteral("ZQMAIN") + QLatin1String(suffix)));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The shell script writes each argument on a line of its own into a file beside itself:
        // ZQMAIN_ZQD makes ZQMAIN_ZQD.args. The sleep keeps the process alive after that, so it
        // does not look like a program that ended at once.
        script.write(QByteArray("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nsleep 2\n"));
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    // A companion is looked for beside the program, under the program's name plus a suffix. Moving
    // the program path into the temporary folder makes the window find these scripts.
    SetProgramFilePath(dir.filePath(QStringLiteral("ZQMAIN")));
    // A companion that is there but cannot start is named in the failure.
    const QString wlsFile = dir.filePath(QStringLiteral("ZQMAIN_WLS"));
    const QFileDevice::Permissions runnable = QFile::permissions(wlsFile);
    // Without the execute permission the file is found but cannot be started, which is a different
    // message from that for a companion that is not installed.
    QFile::setPermissions(wlsFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    form->Action(QStringLiteral("MIZQWLst"))->trigger();
    ASSERT_FALSE(script->shown.empty());
    EXPECT_TRUE(script->shown.back().text.startsWith(
        QStringLiteral("図面用語一覧表作成プログラムの呼び出しに失敗しました。")))
        << Shown();
    // The same script is started in earnest below, so its permissions are given back, and the
    // messages are cleared for the final check that nothing was said.
    QFile::setPermissions(wlsFile, runnable);
    script->shown.clear();
    const auto argumentsOf = [&](const char *suffix) {
        QFile f(dir.filePath(QStringLiteral("ZQMAIN") + QLatin1String(suffix) +
                             QStringLiteral(".args")));
        // The file is written by another process. The shell creates it before printf has filled
        // it, so existing is not enough and the size is checked as well.
        zqtest::WaitUntil([&] { return f.exists() && f.size() > 0; });
        f.open(QIODevice::ReadOnly);
        // The last line ends in a line break, which would give one empty argument too many if
        // empty parts were kept.
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    };
    form->Action(QStringLiteral("MIKojRefIn"))->trigger();
    // The two switches take their values from the options of the window, so the test passes with
    // either setting.
    EXPECT_EQ(argumentsOf("_ZQD"),
              (QStringList{QStringLiteral("-kpln"),
                           form->Options().OptSchedule ? QStringLiteral("1") : QStringLiteral("0"),
                           QStringLiteral("-gcst"),
                           form->Options().OptDruvo ? QStringLiteral("1") : QStringLiteral("0"),
                           QStringLiteral("-dtym"), QStringLiteral("0")}));
    form->Action(QStringLiteral("MIZQWLst"))->trigger();
    const QStringList wls = argumentsOf("_WLS");
    ASSERT_FALSE(wls.isEmpty());
    EXPECT_EQ(wls.first(), QStringLiteral("-jkbn"));
    // The value after -jkbn may be empty. It is then printed as an empty line, which argumentsOf
    // drops, so one entry is as valid as two.
    EXPECT_LE(wls.size(), 2);
    EXPECT_EQ(Shown(), "");

    // One that this installation does not have is a command that is not available yet.
    SetProgramFilePath(QStringLiteral(ZQ_SOURCE_DIR "/data/ZQMAIN"));
    // The program path now points to a folder without companions. Both items stay usable and say
    // so by name instead of reporting a failed call.
    const struct
    {
        const char *item;
        const char *said;
    } missing[] = {{"MIKojRefIn", "「他設計書の参照」は、まだ用意されていません。"},
                   {"MIZQWLst", "「図面用語一覧表」は、まだ用意されていません。"}};
    for (const auto &m : missing) {
        script->shown.clear();
        form->Action(QString::fromLatin1(m.item))->trigger();
        EXPECT_EQ(Shown(), m.said);
    }
}

TEST_P(FrmMainTest, CostMenuOpensTheCostViewsInTheirModes)
{
    auto form = Start();
    ASSERT_TRUE(form);
    QStringList opened;
    // Takes the place of the cost windows. It notes the name and the mode in force during the
    // call, and its return value says whether the view changed the design; only one of the two
    // views claims that.
    form->CostView = [&](TVstDisp &tree, const QString &name, QWidget *owner) {
        EXPECT_EQ(&tree, &form->Disp());
        EXPECT_EQ(owner, form.get());
        opened << name + u':' + QString::number(CostCalcMode());
        return name == u"概算工事費算出表";
    };
    // The cost menu belongs to designs linked to the estimating system; this one starts without
    // a construction district.
    const QString attributes = WorkTable<TTblATW>(Db(), m_db->WorkId());
    // Written straight into the table behind the window's back, as no command of the window sets
    // these codes alone.
    Db().Run(QStringLiteral("UPDATE %1 SET SYSTEMKUBN = ?, JICHITAICODE = ?, KENCODE = ?, "
                            "CHIKUKENCODE = ?, CHIKUCODE = ?")
                 .arg(attributes),
             {201, QStringLiteral("13000"), QString(), QString(), QString()});
    // 代価表積み上げ without a construction district asks for it in the design's conditions;
    // cancelling them opens nothing.
    bool asked = false;
    // Armed before the command because the conditions form is modal. The flag proves that it
    // really came up and that the missing district was not just reported.
    WhenModal<TFrmKEntry>([&](TFrmKEntry &entry) {
        asked = true;
        entry.reject();
    });
    // The window does not know about the direct update, so the menu has to work out its state
    // again before the linked items are used.
    form->RefreshMenuState(false);
    CommandGuard().Clear();
    script->shown.clear();
    form->Action(QStringLiteral("MIOptDruvoSS"))->trigger();
    EXPECT_TRUE(asked);
    EXPECT_EQ(Shown(), "公共工事費算出を開く前に、検索条件(鏡)を開きます。\r\n"
                       "施工地区を設定してください。");
    EXPECT_TRUE(opened.isEmpty());
    // With a district, a design whose 代価表 are priced for it opens the views at once.
    int districtUpdates = 0;
    // Counts the requests to bring the prices to the district and answers that nothing was
    // changed.
    form->CostDistrictUpdate = [&](TVstDisp &, QWidget *) {
        ++districtUpdates;
        return false;
    };
    Db().Run(QStringLiteral("UPDATE %1 SET KENCODE = ?, CHIKUKENCODE = ?, CHIKUCODE = ?")
                 .arg(attributes),
             {QStringLiteral("13"), QStringLiteral("1300"), QStringLiteral("1301")});
    for (const char *item : {"MIOptDruvoSS", "MIOptDruvoGS", "MIOptDruvoQZ"}) {
        CommandGuard().Clear();
        form->Action(QString::fromLatin1(item))->trigger();
        // The mode is process-wide and is set just for the time the view is open. If it stayed
        // behind, later calculations would run in the wrong mode.
        EXPECT_EQ(CostCalcMode(), 0) << item; // reset once the view closed
    }
    // Three items were triggered, but the prices were looked at once.
    EXPECT_EQ(districtUpdates, 1);
    // ホルテナ belongs to the track-work edition only; the changed view marks the design.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("公共工事費算出:1"),
                                   QStringLiteral("概算工事費算出表:2")}));
    EXPECT_TRUE(m_db->Modified);
}

TEST_P(FrmMainTest, InsertMenuOffersTheNodesKinds)
{
    auto form = Start();
    ASSERT_TRUE(form);
    // Lists the kinds on offer as one text, with a hyphen behind those that are disabled. For the
    // first node below, three kinds are offered and the price sheet is greyed out. Entries without
    // data are not kinds and are passed over.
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
    // No entry at all, which is different from entries that are disabled.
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
        // Set directly, because the question at closing depends on this flag alone and not on what
        // was changed.
        m_db->Modified = true;
        script->answers = {MsgAnswer::Cancel};
        EXPECT_FALSE(form->close());
        EXPECT_TRUE(form->isVisible());
        // No gives up saving to a file, not the changes themselves: the work stays in the database
        // with its modified flag, as the checks after the block show.
        script->answers = {MsgAnswer::No};
        EXPECT_TRUE(form->close());
        EXPECT_FALSE(m_db->Connected());
    }
    // Read after the window is gone, since the placement is stored at closing. The values are
    // searched by name, so their number and format stay open.
    TRegistry reg(RegRoot::CurrentUser);
    ASSERT_TRUE(reg.OpenKeyReadOnly(GetRegistryKey() + QStringLiteral("\\Forms")));
    EXPECT_FALSE(reg.GetValueNames().filter(QStringLiteral("FrmMain")).isEmpty());
    TTblCTD control(&Db());
    control.Open();
    // Closing cut the form's own connection; the fixture's connection reads what was left in the
    // control table.
    ASSERT_TRUE(control.FindUserWork(TDbZQ::SessionUserId()));
    control.ReadRecord();
    EXPECT_EQ(control.GetSmallint(TTblCTD::fContStut), 0); // ended, not in use
    EXPECT_EQ(control.GetSmallint(TTblCTD::fHnkoFlag), 1); // modified is kept
    control.Close();
    // The next start reloads the work without the warning of a broken end.
    script->shown.clear();
    // A work whose record still says that it is in use would bring up the warning here. The
    // modified flag comes back from the table, so the new object knows about the unsaved changes.
    auto again = Start();
    ASSERT_TRUE(again);
    EXPECT_TRUE(script->shown.empty()) << Shown();
    EXPECT_TRUE(m_db->Modified);
}

TEST_P(FrmMainTest, StatusBarNamesTheDesignFileOfTheWork)
{
    const QString name = QStringLiteral("見本.zqd");
    QFile file(Folder() + u'/' + name);
    // The file stays empty, because this test needs its name and place but not its contents.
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
    // The work number comes from the current control record, so it is read before the table is
    // closed.
    atw.DeclareWork(control.GetString(TTblCTD::fWorkId));
    control.Close();
    atw.Open();
    atw.SelectIndex(0);
    atw.First();
    // The tie is written to the current record of the attribute table, so the record has to be
    // found and read first.
    atw.ReadRecord();
    TieWorkToDesignFile(atw, Folder(), name, std::nullopt);
    atw.Close();
    // Everything is prepared in the tables before the start, as the window takes the file name
    // from there while loading the work.
    auto form = Start();
    ASSERT_TRUE(form) << Shown();
    EXPECT_EQ(form->StatusText(), Folder() + u'/' + name);
}

TEST_P(FrmMainTest, WithoutRegistrationTheProgramEnds)
{
    // With the registration removed, Create refuses before any window is shown, and Start returns
    // null.
    zqtest::ClearRegistration();
    EXPECT_FALSE(Start());
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text, QStringLiteral("登録情報がありません。"));
}

// A registered database that cannot be reached is named in words the user can act on, nothing is
// created in its place, and another alias may be chosen; the chosen one is kept for next time.
TEST_P(FrmMainTest, AnUnreachableDatabaseIsNamedAndAnotherAliasMayBeChosen)
{
    const QString empty = Folder() + QStringLiteral("/空");
    QDir().mkpath(empty);
    // SQLite accepts a file of zero length as an empty database. Connecting therefore works, and
    // the missing tables have to be noticed by the program itself.
    QFile notADatabase(empty + QStringLiteral("/中身なし.db"));
    ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
    notADatabase.close();
    // Three ways to fail: no file in the folder, a file without tables, and a server that does not
    // answer. The first two have to give the same message, as the user can do the same about both.
    const struct
    {
        TDbAlias alias;
        const char *said; // the start of the message
    } cases[] = {
        {{QStringLiteral("空の場所"), kDriverSQLite, empty, QStringLiteral("ZQ.db"), {}, 0},
         "データベースの別名「空の場所」の場所にこのシステムのデータベースがありません。"},
        {{QStringLiteral("表なし"), kDriverSQLite, empty, QStringLiteral("中身なし.db"), {}, 0},
         "データベースの別名「表なし」の場所にこのシステムのデータベースがありません。"},
        {{QStringLiteral("止まったサーバー"),
          kDriverPostgreSQL,
          {},
          QStringLiteral("zq"),
          QStringLiteral("127.0.0.1"),
          1},
         "データベースサーバー（127.0.0.1:1）に接続できません。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.alias.Name.toStdString());
        // The alias describes the place, and the registration names the alias to use. Both are
        // needed before the start gets as far as connecting.
        WriteDbAlias(c.alias);
        TRegistry reg(RegRoot::CurrentUser);
        ASSERT_TRUE(reg.OpenKey(TDbZQ::RegistrationKey(), true));
        reg.WriteString(QStringLiteral("Alias"), c.alias.Name);
        reg.CloseKey();
        // Ending at the choice ends the program.
        QStringList offered;
        m_aliasChooser = [&](const QStringList &aliases, const QString &failed) {
            // The chooser is told which alias failed and gets a list without it, so the user
            // cannot pick it again. An empty answer means giving up.
            EXPECT_EQ(failed, c.alias.Name);
            offered = aliases;
            return QString();
        };
        script->shown.clear();
        EXPECT_FALSE(Start());
        ASSERT_FALSE(script->shown.empty());
        EXPECT_TRUE(script->shown.front().text.startsWith(QString::fromUtf8(c.said))) << Shown();
        EXPECT_TRUE(offered.contains(AliasName));
        EXPECT_FALSE(offered.contains(c.alias.Name));
        // SQLite normally creates a missing file when it connects. The exact listing and the size
        // of zero prove that the failed start left nothing behind.
        EXPECT_EQ(QDir(empty).entryList(QDir::Files), QStringList{QStringLiteral("中身なし.db")});
        EXPECT_EQ(QFileInfo(notADatabase.fileName()).size(), 0);
        // Choosing the test database starts the program on the user's work.
        m_aliasChooser = [&](const QStringList &, const QString &) { return AliasName; };
        // The broken alias is still registered at this point, so the start fails first and then
        // goes on with the chosen one, all in one call.
        auto form = Start();
        ASSERT_TRUE(form) << Shown();
        EXPECT_NE(form->Tree()->GetFirst(), nullptr);
        form->close();
        form.reset();
        // A new object knows nothing of the choice, so finding the alias here means that it was
        // written to the registration. The window is closed and destroyed before that.
        TDbZQ next;
        ASSERT_TRUE(next.ReadRegistration());
        EXPECT_EQ(next.Alias, AliasName);
    }
}

TEST_P(FrmMainTest, NewSaveAndOpenGoThroughTheWindowAndTheDatabase)
{
    auto form = Start();
    ASSERT_TRUE(form) << Shown();
    form->show();
    const QString file = Folder() + QStringLiteral("/新設計.ZQD");
    QStringList dialogs;
    // Replaces the file dialog. The mode of the dialog is noted, which lets the test tell saving
    // from opening and count how often a file was asked for.
    form->FileChooser = [&](QFileDialog &dialog) {
        dialogs << (dialog.acceptMode() == QFileDialog::AcceptSave ? QStringLiteral("save")
                                                                   : QStringLiteral("open"));
        return file;
    };
    int categoryAsked = 0;
    // Set after Start on purpose, because the window installs its own chooser and would replace
    // this one.
    m_db->CategoryChooser = [&](const TGkbnOptions &, int32_t, const QString &cancel,
                                int32_t &code) {
        ++categoryAsked;
        EXPECT_EQ(cancel, QStringLiteral("キャンセル"));
        code = 1;
        return true;
    };
    // The new design has to show fewer nodes than this, which proves that the sample's tree was
    // replaced and not added to.
    const int sampleNodes = form->Tree()->GetTotalCount();

    // New: the business category first, then the registration form, filled as a user would.
    WhenModal<TFrmKEntry>([](TFrmKEntry &entry) {
        entry.EdtKojiName->setText(QStringLiteral("町道新設工事"));
        entry.KojiTisaki->setText(QStringLiteral("大字新町"));
        entry.Entry().MainClasses = {{QStringLiteral("A1"), QStringLiteral("道路改良"), {}}};
        QTest::mouseClick(entry.BtnOK, Qt::LeftButton);
    });
    form->Action(QStringLiteral("MIKojiNew"))->trigger();
    // Asked once, before the form. The chooser's answer of true is what lets the command go on to
    // the registration.
    EXPECT_EQ(categoryAsked, 1);
    EXPECT_TRUE(m_db->Modified);
    ASSERT_NE(form->Tree()->GetFirst(), nullptr);
    EXPECT_TRUE(form->Tree()->GetFirst()->Text().startsWith(QStringLiteral("町道新設工事")));
    EXPECT_LT(form->Tree()->GetTotalCount(), sampleNodes);
    // Kept to tell later whether the window still works on this design after a cancelled opening.
    const QString newWork = m_db->WorkId();
    EXPECT_EQ(
        WorkRows<TTblATW>(Db(), newWork, QStringLiteral("KOJINAME"), QStringLiteral("KOJINAME")),
        QStringList{QStringLiteral("町道新設工事")});
    EXPECT_TRUE(form->Action(QStringLiteral("MIKojiSave"))->isEnabled());

    // Save: the design has no file yet, so the save dialog chooses one; the write clears the
    // modified flag and puts the file first among the recent ones.
    CommandGuard().Clear();
    // The expected single save dialog shows that Save on a design without a file behaves like Save
    // As, and the modified flag is down only after the file has been written.
    form->Action(QStringLiteral("MIKojiSave"))->trigger();
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("save")});
    ASSERT_TRUE(QFileInfo::exists(file)) << Shown();
    EXPECT_FALSE(m_db->Modified);
    QStringList recent;
    LoadRecentFiles(recent);
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_TRUE(recent.first().startsWith(QStringLiteral("町道新設工事,")))
        << recent.first().toStdString();
    // A new design has its design node and the sheets it starts with.
    const QStringList treeRows = TreeRows(Db(), newWork);
    const QStringList sheetRows = SheetRows(Db(), newWork);
    EXPECT_FALSE(sheetRows.isEmpty());

    // Open with unsaved changes: Cancel keeps everything, No reads the file into a new work (the
    // old one is dropped and its number used again). The design without items carries the blank
    // mark: No to the recalculation leaves it unmodified.
    m_db->Modified = true;
    CommandGuard().Clear();
    script->answers = {MsgAnswer::Cancel};
    form->Action(QStringLiteral("MIKojiOpen"))->trigger();
    // Still one dialog: the question about unsaved changes comes before the choice of a file, and
    // Cancel ends the command there.
    EXPECT_EQ(dialogs.size(), 1);
    EXPECT_EQ(m_db->WorkId(), newWork);
    EXPECT_TRUE(m_db->Modified);
    CommandGuard().Clear();
    // Two questions are answered in turn: the first No throws the changes away, the second
    // declines the recalculation.
    script->answers = {MsgAnswer::No, MsgAnswer::No};
    form->Action(QStringLiteral("MIKojiOpen"))->trigger();
    EXPECT_EQ(dialogs.last(), QStringLiteral("open"));
    EXPECT_EQ(script->shown.back().text,
              QStringLiteral("設計書データを再計算します。\r\nよろしいですか？"));
    EXPECT_FALSE(m_db->Modified) << Shown();
    // Opening sets up a work of its own, so its number is read again and not taken from before.
    const QString readWork = m_db->WorkId();
    EXPECT_EQ(
        WorkRows<TTblATW>(Db(), readWork, QStringLiteral("KOJINAME"), QStringLiteral("KOJINAME")),
        QStringList{QStringLiteral("町道新設工事")});
    // Row numbers are compared as well as names, so reading the file must not renumber nodes or
    // sheets.
    EXPECT_EQ(TreeRows(Db(), readWork), treeRows);
    EXPECT_EQ(SheetRows(Db(), readWork), sheetRows);
    ASSERT_NE(form->Tree()->GetFirst(), nullptr);
    EXPECT_TRUE(form->Tree()->GetFirst()->Text().startsWith(QStringLiteral("町道新設工事")));
    EXPECT_EQ(form->StatusText(), file);

    // Save again overwrites after the question; No leaves the flag as it was.
    form->RefreshMenuState(true);
    CommandGuard().Clear();
    script->answers = {MsgAnswer::No};
    form->Action(QStringLiteral("MIKojiSave"))->trigger();
    EXPECT_TRUE(m_db->Modified);
    EXPECT_EQ(script->shown.back().text,
              QStringLiteral("現在作業中の設計書データを上書き保存してもよろしいですか？"));
    CommandGuard().Clear();
    script->answers = {MsgAnswer::Yes};
    form->Action(QStringLiteral("MIKojiSave"))->trigger();
    EXPECT_FALSE(m_db->Modified);
    EXPECT_EQ(dialogs.size(), 2) << "overwriting asks no file";
}

TEST_P(FrmMainTest, RegisterStoresTheWorkUnderTheCodeTypedInTheForm)
{
    auto form = Start();
    ASSERT_TRUE(form) << Shown();
    form->show();
    const auto stored = [&](const QString &code) {
        // The code is bound as a parameter. This is the table of registered designs, not the table
        // of the current work.
        return TTblATD(&Db()).CountRecords(QStringLiteral("KOJICODE = ?"), {code});
    };
    // With none stored before, the count of 1 at the end can only come from this command.
    ASSERT_EQ(stored(QStringLiteral("R7")), 0);
    QString title;
    WhenModal<TFrmKEntry>([&](TFrmKEntry &entry) {
        // Read while the form is open. The same form serves several commands, and the title tells
        // which one opened it.
        title = entry.windowTitle();
        entry.KojiCode->setText(QStringLiteral("R7"));
        entry.KojiYMD->setText(QStringLiteral("2024/04/01"));
        QTest::mouseClick(entry.BtnOK, Qt::LeftButton);
    });
    form->Action(QStringLiteral("MIKojiDBSave"))->trigger();
    EXPECT_EQ(title, QStringLiteral("設計書の登録"));
    EXPECT_EQ(stored(QStringLiteral("R7")), 1) << Shown();
}

TEST_P(FrmMainTest, SaveAsShowsTheNewNameOnTheDesignNode)
{
    auto form = Start();
    ASSERT_TRUE(form) << Shown();
    form->show();
    const QString file = Folder() + QStringLiteral("/二期.ZQD");
    // The command needs two answers, a name in the form and a path in the file dialog; both are
    // set up before it is triggered.
    form->FileChooser = [&](QFileDialog &) { return file; };
    WhenModal<TFrmKEntry>([](TFrmKEntry &entry) {
        entry.EdtKojiName->setText(QStringLiteral("県道見本線道路改良工事二期"));
        entry.KojiYMD->setText(QStringLiteral("2024/04/01"));
        QTest::mouseClick(entry.BtnOK, Qt::LeftButton);
    });
    form->Action(QStringLiteral("MIKojiSaveAs"))->trigger();
    ASSERT_TRUE(QFileInfo::exists(file)) << Shown();
    // The typed name appears with the revision added behind it, so the node's text is built again
    // from the stored attributes and is not just the typed text.
    EXPECT_EQ(form->Tree()->GetFirst()->Text(),
              QStringLiteral("県道見本線道路改良工事二期（第０回）"));
}

// 戻る from the design list of 設計書管理DB抹消 shows the search again with the code typed.
TEST_P(FrmMainTest, BackFromTheDesignListKeepsTheSearchTyped)
{
    auto form = Start();
    ASSERT_TRUE(form) << Shown();
    form->show();
    QStringList codesShown;
    QTimer poll;
    // WhenModal serves one dialog, but here three follow each other: search, list and search
    // again. This timer keeps running and acts on whichever of the two kinds is in front.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *query = dynamic_cast<TFrmKQuery *>(modal); query && query->isVisible()) {
            // Noted before anything is typed, so each entry is what the form showed on opening.
            codesShown << query->KojiCode->text();
            if (codesShown.size() == 1) {
                query->KojiCode->setFocus();
                QTest::keyClicks(query->KojiCode, QStringLiteral("ZZ9"));
            }
            // The entry just added decides. At size 1 the code has been typed and OK leads to the
            // list; at size 2 the search has come back and Cancel ends the command. The result is
            // an empty text followed by ZZ9.
            QTest::mouseClick(codesShown.size() == 1 ? query->BtnOK : query->BtnCancel,
                              Qt::LeftButton);
        } else if (auto *list = dynamic_cast<TFrmKOpen *>(modal); list && list->isVisible()) {
            QTest::mouseClick(list->BtnBack, Qt::LeftButton);
        }
    });
    poll.start(10);
    form->Action(QStringLiteral("MIKojiDBDel"))->trigger();
    EXPECT_EQ(codesShown, (QStringList{QString(), QStringLiteral("ZZ9")})) << Shown();
}

TEST_P(FrmMainTest, YesAtCloseSavesBeforeTheProgramEnds)
{
    auto form = Start();
    ASSERT_TRUE(form);
    form->show();
    const QString file = Folder() + QStringLiteral("/閉じる前.ZQD");
    int chosen = 0;
    form->FileChooser = [&](QFileDialog &) {
        ++chosen;
        // An empty path is what a cancelled dialog returns. The second call gets the real path.
        return chosen == 1 ? QString() : file; // the first save dialog is cancelled
    };
    m_db->Modified = true;
    script->answers = {MsgAnswer::Yes};
    // Yes promises that the changes are saved. When that does not happen, closing has to stop, or
    // the changes would be left out of any file.
    EXPECT_FALSE(form->close()) << "a cancelled save keeps the program open";
    EXPECT_TRUE(m_db->Modified);
    // The question comes again at the second attempt and gets its own answer.
    script->answers = {MsgAnswer::Yes};
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(m_db->Connected());
}

TEST_P(FrmMainTest, RecentFilesAreListedInTheFileMenu)
{
    const QString file = Folder() + QStringLiteral("/最近.ZQD");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Two designs of one name in two folders.
    QStringList twins;
    // Two files of the same name in different folders, registered below under the same design
    // name, so only the folder tells them apart.
    for (const char *folder : {"/甲", "/乙"}) {
        QDir().mkpath(Folder() + QString::fromUtf8(folder));
        twins << Folder() + QString::fromUtf8(folder) + QStringLiteral("/同名.ZQD");
        QFile twin(twins.last());
        ASSERT_TRUE(twin.open(QIODevice::WriteOnly));
    }
    for (const QString &twin : twins)
        AddRecentFile(QStringLiteral("同名の設計"), twin);
    AddRecentFile(QStringLiteral("最近の設計"), file);
    // This file does not exist. It is the newest entry, yet the menu has to leave it out.
    AddRecentFile(QStringLiteral("消えた設計"), Folder() + QStringLiteral("/消えた.ZQD"));
    auto form = Start();
    ASSERT_TRUE(form);
    form->MIFileClick();
    form->MIFileClick(); // opened twice, listed once
    QStringList shown;
    for (QAction *a : form->Menu(QStringLiteral("MIFile"))->actions())
        if (a->property("recentFile").isValid())
            shown << a->text() + u'=' + a->toolTip();
    // Newest first: the single design, then the twin added last, then the other one. The folder
    // stands in brackets only where two entries share a name, and the tool tip gives the full path
    // for each.
    EXPECT_EQ(shown, (QStringList{
                         QStringLiteral("最近の設計=") + file,
                         QStringLiteral("同名の設計　［%1/乙］=%2").arg(Folder(), twins[1]),
                         QStringLiteral("同名の設計　［%1/甲］=%2").arg(Folder(), twins[0]),
                     }));
    EXPECT_TRUE(form->Action(QStringLiteral("SPZQDRecent"))->isVisible());
}

TEST_P(FrmMainTest, OpeningABlankDesignOffersTheWholeRecalculation)
{
    auto form = Start();
    ASSERT_TRUE(form);
    struct Runner : IRecalcRunner
    {
        QStringList runs;
        bool result = true;
        bool RunRecalc(TVstNode *node, int mode, bool autoSelect) override
        {
            // A run is noted as node:mode:autoSelect. The expected 0:1:1 therefore means no single
            // node, so the whole design, in mode 1 with automatic selection.
            runs << QStringLiteral("%1:%2:%3").arg(node ? 1 : 0).arg(mode).arg(autoSelect);
            return result;
        }
    } runner;
    form->Disp().SetRecalcRunner(&runner);
    // Every top-level item blank: the design's top node carries the blank mark.
    {
        TTblTRW tree(&Db());
        tree.DeclareWork(m_db->WorkId());
        tree.Open();
        for (tree.First(); !tree.Eof(); tree.Next()) {
            tree.ReadRecord();
            tree.Edit();
            // The flag is set on every row of the tree, so no item is left that would keep the
            // design from counting as blank.
            tree.SetFlag(trfIncomplete, 1);
            tree.Post();
        }
        tree.Close();
    }
    const QString file = Folder() + QStringLiteral("/空欄.ZQD");
    form->FileChooser = [&](QFileDialog &) { return file; };
    // The mark has to be in the file, as opening reads the design from there. That is why the
    // table is changed and closed before saving.
    ASSERT_TRUE(form->SaveDesign(false)) << Shown();
    // The message shown last tells how far the command went. Yes with a successful run ends in the
    // completion message; after No, or when the run fails, the question stays the last one.
    const struct
    {
        MsgAnswer answer;
        bool result;
        const char *runs;
        const char *last; // the last message shown
    } cases[] = {
        {MsgAnswer::Yes, true, "0:1:1", "完了しました。"},
        {MsgAnswer::No, true, "", "$$データを再計算します。\r\nよろしいですか？"},
        {MsgAnswer::Yes, false, "0:1:1", "$$データを再計算します。\r\nよろしいですか？"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.runs);
        runner.runs.clear();
        // The runner's answer stands for a recalculation that succeeded or was broken off.
        runner.result = c.result;
        script->shown.clear();
        script->answers = {c.answer};
        form->OpenDesign(file);
        EXPECT_EQ(runner.runs.join(u','), QString::fromUtf8(c.runs));
        ASSERT_FALSE(script->shown.empty());
        // The expected text holds a placeholder for the word for a design, which has to be
        // expanded as the window does it.
        EXPECT_EQ(script->shown.back().text, ExpandDesignWord(QString::fromUtf8(c.last)));
        // The file's design worked out anew is nothing to save: quitting asks nothing.
        EXPECT_FALSE(m_db->Modified);
    }
}

TEST_P(FrmMainTest, CommandLineDesignFileIsOpenedOnlyWhenNothingIsLost)
{
    const QString file = Folder() + QStringLiteral("/引数.zqd");
    const QString other = Folder() + QStringLiteral("/別.ZQD");
    {
        auto form = Start();
        ASSERT_TRUE(form);
        form->FileChooser = [&](QFileDialog &) { return file; };
        // Saving also ties the work to this file, which the first case below depends on.
        ASSERT_TRUE(form->SaveDesign(false)) << Shown();
        // The same design under another name, so whether it counts as another file is decided by
        // the path and not by the contents.
        ASSERT_TRUE(QFile::copy(file, other));
        form->close();
    }
    // Changes the stored flag directly in the control table, because the choice is made from the
    // state a login finds there.
    const auto setChanged = [&](int flag) {
        TTblCTD control(&Db());
        control.Open();
        ASSERT_TRUE(control.FindUserWork(TDbZQ::SessionUserId()));
        control.ReadRecord();
        control.Edit();
        control.SetSmallint(TTblCTD::fHnkoFlag, flag);
        control.Post();
        control.Close();
    };
    struct Case
    {
        const char *name;
        QStringList arguments;
        int changed;
        QString opened;
        QString warning;
    };
    // An empty opened together with an empty warning means that the work is loaded as it is. The
    // second case also shows that arguments which are not design files are skipped, and the lower
    // and upper case extensions used here both count.
    const Case cases[] = {
        {"the work's own file is reloaded", {file}, 0, {}, {}},
        {"another file is opened", {QStringLiteral("-x"), other}, 0, other, {}},
        {"unsaved changes keep another file out",
         {other},
         1,
         {},
         QStringLiteral(
             "県道見本線道路改良工事(引数.zqd)が編集状態のため、\r\n別.ZQDを開く事は出来ません。"
             "\r\n編集中の設計書を閉じてください。")},
        {"no design file among the arguments", {QStringLiteral("引数.txt")}, 0, {}, {}},
        {"a design file that is not there", {Folder() + QStringLiteral("/無い.ZQD")}, 0, {}, {}},
    };
    // Each case logs in with a fresh object and disconnects again, so what one case loaded cannot
    // affect the next.
    for (const Case &c : cases) {
        setChanged(c.changed);
        TDbZQ db;
        db.FormulaServices = std::make_unique<TFormulaServices>();
        ASSERT_TRUE(db.Login());
        const TCommandLineDesign choice = ChooseCommandLineDesign(db, c.arguments);
        EXPECT_EQ(choice.File, c.opened) << c.name;
        EXPECT_EQ(choice.Warning, c.warning) << c.name;
        db.Disconnect();
    }

    // At start the chosen file is read and shown.
    setChanged(0);
    // The stored flag was put back to 0 first, or the file would be refused with the warning of
    // the third case.
    m_commandLine = {other};
    auto form = Start();
    ASSERT_TRUE(form) << Shown();
    EXPECT_EQ(form->StatusText(), other);
    EXPECT_FALSE(m_db->Modified);
    ASSERT_NE(form->Tree()->GetFirst(), nullptr);
    EXPECT_EQ(form->ShownNode(), form->Tree()->GetFirst());
}

// The attribute table of a design file as text, unpacked into Dir; empty when unreadable.
const QRegularExpression kFolderItem(QStringLiteral("%impexpfilepath=([^\\r\\n<&]*)"));
QString AttributeText(const QString &designFile, const QTemporaryDir &dir)
{
    TArchiver archiver;
    // The table can be read from the archive only with the password set before the extraction.
    archiver.Password = DesignFilePassword();
    QFile atw(dir.filePath(QStringLiteral("ATW.XML")));
    // The order counts: the file exists only once the extraction has worked, and the second
    // condition is not tried if it failed.
    if (archiver.Extract(designFile, dir.path()) != kArcOk || !atw.open(QIODevice::ReadOnly))
        return {};
    return Cp932Decode(atw.readAll());
}

// The folder a design file's attribute table names as the file's own ("%impexpfilepath").
QString FolderNamedIn(const QString &designFile)
{
    QTemporaryDir dir;
    // The pattern stops at a line end, an opening bracket or an ampersand, so it takes the value
    // alone. The result is empty for an empty value, but also for a missing entry or an unreadable
    // file.
    return kFolderItem.match(AttributeText(designFile, dir)).captured(1);
}

// Rewrites a design file without the folder it was written to: a file that is handed on names
// no folder of the machine it was made on (reading it ties the work to wherever it lies).
void ForgetFolderIn(const QString &designFile)
{
    QTemporaryDir dir;
    QString text = AttributeText(designFile, dir);
    ASSERT_FALSE(text.isEmpty());
    // Only the value goes; the key stays in the text with nothing behind it.
    text.replace(kFolderItem, QStringLiteral("%impexpfilepath="));
    QFile atw(dir.filePath(QStringLiteral("ATW.XML")));
    // The new text is shorter than the old, so the file is cut first and no rest of the old one
    // remains at its end.
    ASSERT_TRUE(atw.open(QIODevice::WriteOnly | QIODevice::Truncate));
    atw.write(Cp932Encode(text));
    atw.close();
    TArchiver archiver;
    archiver.Password = DesignFilePassword();
    // The whole folder is packed again, so the other tables go back as they were extracted. The
    // file was closed before, because the archiver reads it from disk.
    ASSERT_EQ(archiver.Pack(dir.path(), designFile), kArcOk);
}

// The shipped sample design file is the sample database's design as the design-file writer
// writes it: read at start by a user with no design of a file, it shows the sample's tree and
// holds its tree and sheet rows. With ZQ_WRITE_SAMPLE_DESIGN naming a file, the sample design is
// written there first: that is how the shipped file is made.
TEST_P(FrmMainTest, ShippedSampleDesignFileHoldsTheSampleDesign)
{
    // The first window lives only inside this lambda and is destroyed at its end, so the later
    // Start may replace the database object. The checks in here are EXPECT ones, because an ASSERT
    // cannot leave a function that returns a value.
    const QString sampleWork = [&] {
        auto form = Start();
        EXPECT_TRUE(form);
        if (const QString out = qEnvironmentVariable("ZQ_WRITE_SAMPLE_DESIGN"); !out.isEmpty()) {
            // An old file is removed first, so the design is written to an empty place and no
            // question about overwriting can arise.
            QFile::remove(out);
            form->FileChooser = [&](QFileDialog &) { return out; };
            EXPECT_TRUE(form->SaveDesign(false)) << Shown();
            ForgetFolderIn(out);
        }
        const QString work = m_db->WorkId();
        form->close();
        return work;
    }();
    // Read after the window has closed: the tables of the work stay in the database, and the
    // fixture's connection can still reach them.
    const QStringList tree = TreeRows(Db(), sampleWork);
    const QStringList sheets = SheetRows(Db(), sampleWork);
    const QStringList calc = CalcRows(Db(), sampleWork);
    const QStringList price = PriceRows(Db(), sampleWork);
    // 側溝工 and its three 細別 with seven general sheets, the tally summary and 道路改良's 中表紙.
    ASSERT_EQ(tree.size(), 16);
    ASSERT_EQ(sheets.size(), 31);
    // The rows of the two figure sheets, of the general sheets (one for each 細別 a sheet holds)
    // and of the four average tables and 路体盛土's 体積数量調書.
    ASSERT_EQ(calc.size(), 47);
    // The two 代価表's per-quantities and materials, and the 単位数量計算書's figure and material.
    ASSERT_EQ(price.size(), 9);

    const QString copy = Folder() + QStringLiteral("/SAMPLE.ZQD");
    // The test opens a copy in its own folder, so nothing it does can touch the shipped file.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZQ_SOURCE_DIR "/data/sample/SAMPLE.ZQD"), copy));
    // It names no folder of the machine it was made on.
    EXPECT_EQ(FolderNamedIn(copy), QString());
    script->shown.clear();
    m_commandLine = {copy};
    auto form = Start();
    ASSERT_TRUE(form) << Shown();
    EXPECT_TRUE(script->shown.empty()) << Shown();
    // The work number is now that of the design just read, while the lists on the right come from
    // the sample database. All four tables have to agree row by row.
    EXPECT_EQ(TreeRows(Db(), m_db->WorkId()), tree);
    EXPECT_EQ(SheetRows(Db(), m_db->WorkId()), sheets);
    EXPECT_EQ(CalcRows(Db(), m_db->WorkId()), calc);
    EXPECT_EQ(PriceRows(Db(), m_db->WorkId()), price);
    // The same count, title and number of sheets that the first test expects from the database
    // itself.
    EXPECT_EQ(form->Tree()->GetTotalCount(), 17);
    EXPECT_EQ(form->Tree()->GetFirst()->Text(), QStringLiteral("県道見本線道路改良工事（第０回）"));
    EXPECT_EQ(form->List().Count(), 4);
    EXPECT_EQ(form->StatusText(), copy);
    EXPECT_FALSE(m_db->Modified);
    EXPECT_TRUE(form->Action(QStringLiteral("MIOptDruvoSS"))->isEnabled());
}

// Opening the sample design and the settings confirmed as they stand change nothing: quitting
// asks no question.
TEST_P(FrmMainTest, OpenedDesignWithUnchangedSettingsQuitsWithoutAQuestion)
{
    const QString copy = Folder() + QStringLiteral("/SAMPLE.ZQD");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZQ_SOURCE_DIR "/data/sample/SAMPLE.ZQD"), copy));
    m_commandLine = {copy};
    auto form = Start();
    ASSERT_TRUE(form) << Shown();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_FALSE(m_db->Modified);
    bool confirmed = false;
    // Should the button be missing, the assertion leaves only this lambda and confirmed stays
    // false, which the check after the command reports.
    WhenModal<TFrmConfig>([&](TFrmConfig &dialog) {
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("BtnOK"));
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        confirmed = true;
    });
    CommandGuard().Clear();
    form->Action(QStringLiteral("MIConfig"))->trigger();
    ASSERT_TRUE(confirmed);
    // OK on settings that nobody touched must not mark the design; otherwise every look at the
    // settings would lead to a question at closing.
    EXPECT_FALSE(m_db->Modified);
    EXPECT_FALSE(form->Action(QStringLiteral("MIKojiSave"))->isEnabled());
    script->shown.clear();
    EXPECT_TRUE(form->close());
    // Any question would appear in the script, so an empty list proves that the window closed
    // without one.
    EXPECT_TRUE(script->shown.empty()) << Shown();
}

TEST_P(FrmMainTest, NewsAreCheckedOnceTheWindowIsUp)
{
    struct Case
    {
        const char *name;
        bool found;
        bool userWantsNews;
        QStringList log;
    };
    const Case cases[] = {
        {"news found are shown", true, true, {QStringLiteral("check"), QStringLiteral("shown")}},
        {"nothing new shows nothing", false, true, {QStringLiteral("check")}},
        {"the user's option off checks nothing", true, false, {}},
    };
    for (const Case &c : cases) {
        // Works on a copy of the settings and stores it, so the start reads the option from the
        // store as it would for a user.
        TZQRegistry settings = GlobalSettings;
        settings.BasicSysNotify = c.userWantsNews;
        SaveNotifyOption(settings);
        QStringList log;
        m_news = [&](QWidget *) {
            auto news = std::make_unique<FakeNews>();
            // Says what the check will report; the window has to show the news only when this is
            // true.
            news->found = c.found;
            news->log = &log;
            return news;
        };
        auto form = Start();
        ASSERT_TRUE(form) << c.name;
        // An empty log right after Start means that the check is left to the event loop. The
        // events run next let it happen, or show that it does not.
        EXPECT_TRUE(log.isEmpty()) << c.name << ": the start is not held up";
        zqtest::RunEvents(30);
        EXPECT_EQ(log, c.log) << c.name;
        form->close();
    }
}

// The check at start-up runs beside the window: a click during it is taken at once, and nothing
// the user did not ask for runs afterwards.
TEST_P(FrmMainTest, NewsCheckLeavesTheWindowTakingInput)
{
    TZQRegistry settings = GlobalSettings;
    settings.BasicSysNotify = true;
    SaveNotifyOption(settings);
    zqtest::LocalHttpServer server;
    zqtest::LocalHttpServer::Answer slow{200, QByteArray(200, 'x'), {}};
    slow.TrickleMs = 100; // twenty seconds in all
    server.Serve("/zq/Info/NEWS.Info", slow);
    QTemporaryDir dir;
    TFrmNOTIFY *news = nullptr;
    m_news = [&](QWidget *owner) {
        auto form = std::make_unique<TFrmNOTIFY>(owner,
                                                 TNewsSource{server.Base() + QStringLiteral("zq/"),
                                                             QString(), QString(),
                                                             QStringLiteral("2024.01.00")},
                                                 dir.filePath(QStringLiteral("zq.ini")));
        // Five seconds against an answer that takes twenty: the check is sure to end at its
        // deadline and not with a complete answer, yet leaves time for the click.
        form->NewsCheck().SetTimeout(5000);
        // A plain pointer into an object the window owns; it is good as long as the window lives,
        // which is the whole rest of the test.
        news = form.get();
        return form;
    };
    auto form = Start();
    ASSERT_TRUE(form) << Shown();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Counts file commands and file dialogs. None is asked for by the click, so any count would
    // mean that something ran on its own.
    int unasked = 0;
    for (const char *name : {"MIKojiSaveAs", "MIKojiSave", "MIKojiOpen", "MIKojiClose"})
        QObject::connect(form->Action(QString::fromLatin1(name)), &QAction::triggered,
                         [&] { ++unasked; });
    form->FileChooser = [&](QFileDialog &) {
        ++unasked;
        return QString();
    };

    // The server has the request and trickles its answer.
    ASSERT_TRUE(zqtest::WaitUntil([&] { return server.Sending() > 0; }));
    ASSERT_NE(news, nullptr);
    ASSERT_TRUE(news->NewsCheck().Running());
    TVstNode *node = NodeNamed(*form, QStringLiteral("道路土工"));
    ASSERT_NE(node, nullptr);
    // A row outside the visible part could not be hit by the mouse, and its rectangle is only
    // useful once it is in view.
    form->Tree()->scrollTo(form->Tree()->TreeNodeOf(node));
    const QRect r = form->Tree()->visualRect(form->Tree()->TreeNodeOf(node));
    QTest::mouseClick(form->Tree()->viewport(), Qt::LeftButton, {},
                      QPoint(r.left() + 12, r.center().y()));
    EXPECT_TRUE(zqtest::WaitUntil([&] { return form->ShownNode() == node; }));
    // Still running after the click has taken effect, so the window handled the click during the
    // check and not after it.
    EXPECT_TRUE(news->NewsCheck().Running()) << "the click waited for the check";

    // The check ends at its deadline; with nothing found it shows nothing.
    ASSERT_TRUE(zqtest::WaitUntil([&] { return !news->NewsCheck().Running(); }, 20000));
    // Gives a window that comes up late the time to appear before the test says that none did.
    zqtest::RunEvents(50);
    EXPECT_FALSE(news->isVisible());
    // A broken-off answer counts as having no network, even though the server had begun to send.
    EXPECT_EQ(news->NewsCheck().Title(), TNewsTitle::NoNetwork);
    EXPECT_EQ(form->ShownNode(), node);
    EXPECT_EQ(unasked, 0);
    EXPECT_TRUE(script->shown.empty()) << Shown();
}

// The shipped files name no news address: neither the start nor the command asks any server,
// and the day of the check is not recorded.
TEST_P(FrmMainTest, ShippedFilesContactNoAddress)
{
    TZQRegistry settings = GlobalSettings;
    settings.BasicSysNotify = true;
    SaveNotifyOption(settings);
    // Any request would go through this proxy, which records it.
    zqtest::LocalHttpServer recorder;
    // Writes the proxy settings the program reads from the registry. Both directions go through
    // the same lambda, so the guard below can switch off what was switched on.
    const auto proxy = [&](bool on) {
        TRegistryEx reg(RegRoot::CurrentUser);
        ASSERT_TRUE(reg.OpenKey(QString::fromUtf16(kInternetSettingsKey), true));
        reg.WriteInteger(QStringLiteral("ProxyEnable"), on ? 1 : 0);
        reg.WriteString(QStringLiteral("ProxyServer"),
                        QStringLiteral("127.0.0.1:%1").arg(recorder.Port()));
        reg.CloseKey();
    };
    proxy(true);
    // Declared after the server, so it runs while the server still exists; the lambda asks it for
    // its port.
    const auto off = qScopeGuard([&] { proxy(false); });
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ZQMAIN.ini"));
    TFrmNOTIFY *news = nullptr;
    int made = 0;
    m_news = [&](QWidget *owner) {
        // Takes the addresses from the installation, as the program does, so the test depends on
        // the shipped files and not on values of its own.
        auto form = std::make_unique<TFrmNOTIFY>(owner, TNewsSource::FromInstallation(), ini);
        news = form.get();
        ++made;
        return form;
    };
    auto form = Start();
    ASSERT_TRUE(form) << Shown();
    ASSERT_TRUE(zqtest::WaitUntil([&] { return made == 1; }));
    // Already finished although no time was given for an answer: without an address no request is
    // begun.
    EXPECT_FALSE(news->NewsCheck().Running());
    EXPECT_FALSE(news->isVisible());
    CommandGuard().Clear();
    form->Action(QStringLiteral("MIDispNotify"))->trigger();
    // The command makes a second notice, and news points to that one from here on. Unlike the
    // first, it has to be shown even with nothing to tell.
    ASSERT_EQ(made, 2);
    EXPECT_FALSE(news->NewsCheck().Running());
    EXPECT_TRUE(news->isVisible());
    EXPECT_EQ(news->LblTitle->text(), QStringLiteral("お知らせする情報はありません"));
    news->close();
    zqtest::RunEvents(50);
    EXPECT_TRUE(recorder.Requests().isEmpty());
    // The default comes back only if the entry is missing, so this proves that no day was written,
    // neither by the start nor by the command.
    EXPECT_EQ(TIniFile(ini).ReadString(QStringLiteral("NOTIFY"), QStringLiteral("LAST"),
                                       QStringLiteral("(none)")),
              QStringLiteral("(none)"));
}

TEST_P(FrmMainTest, ClosingWaitsForTheCompanionPrograms)
{
    // The companions' locks of this test only.
    QTemporaryDir runtime;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    // The lock files lie in this folder, so companions really running on the machine are not seen
    // by the test, and the test does not disturb them.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        // A variable that was not set differs from one set to an empty text, and each is put back
        // as it was.
        if (oldRuntime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", oldRuntime);
    });
    auto form = Start();
    ASSERT_TRUE(form);
    form->show();
    m_db->Modified = true;
    for (const char *name : {"ZQ SYSTEM(RZQD)", "ZQ SYSTEM(WLST)"}) {
        const QByteArray lock = QFile::encodeName(ExeCallLockPath(QString::fromLatin1(name)));
        const int fd = ::open(lock.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        // The test plays the running companion by holding its lock. Such a lock belongs to the
        // open file, so the window's own attempt fails even though it comes from the same process.
        // Closing the descriptor frees the lock for the next round.
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        script->shown.clear();
        EXPECT_FALSE(form->close()) << name;
        // The design is modified, so a save question would be due. The single message shows that
        // the companions are looked at first and closing ends there.
        ASSERT_EQ(script->shown.size(), 1u) << name << ": no save question";
        EXPECT_TRUE(script->shown[0].text.endsWith(QStringLiteral("を終了してください")))
            << Shown();
        ::close(fd);
    }
    // With both locks released the save question is reached at last, and No lets the window close.
    script->answers = {MsgAnswer::No};
    EXPECT_TRUE(form->close());
}

TEST_P(FrmMainTest, MarkedNodesShowTheirCommentUnderTheMouse)
{
    auto form = Start();
    ASSERT_TRUE(form);
    form->resize(900, 600);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    TVstNode *node = NodeNamed(*form, QStringLiteral("掘削工"));
    ASSERT_NE(node, nullptr);
    TTrObj &record = *form->Disp().Record(node);
    record.TrXml = std::make_unique<TXMLTag>();
    TXMLTag &doc = *record.TrXml;
    // The comment sits as an item in a node below the root of the record's own document. The line
    // break is stored as the written marks <CR><LF> and has to appear as a real one in the hint.
    doc.WriteString(doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blcalc")}),
                    QStringLiteral("発注者指示<CR><LF>数量変更"), QStringLiteral("%comment"));
    const QPoint over = form->Tree()->visualRect(form->Tree()->TreeNodeOf(node)).center();
    struct Case
    {
        const char *name;
        quint8 marks;
        bool option;
        QString hint;
    };
    // Marks 1 and 2 show the comment, mark 4 does not, although the comment is there in all cases.
    // The third case follows two with a text, so the old hint has to disappear.
    const Case cases[] = {
        {"office correction", 1, true, QStringLiteral("発注者指示\r\n数量変更")},
        {"contractor correction", 2, true, QStringLiteral("発注者指示\r\n数量変更")},
        {"no correction mark", 4, true, {}},
        {"hints switched off", 1, false, {}},
    };
    int step = 0;
    for (const Case &c : cases) {
        record.TrMrk = c.marks;
        GlobalSettings.BasicSysHintComment = c.option;
        // The position moves on by one pixel each time, because a mouse that stays where it is
        // sends no move event and the hint would not be worked out again.
        QTest::mouseMove(form->Tree()->viewport(), over + QPoint(++step, 0));
        EXPECT_TRUE(zqtest::WaitUntil([&] { return form->TreeHintText() == c.hint; }, 1000))
            << c.name << ": " << form->TreeHintText().toStdString();
    }
    // The setting is global, so it is switched on again for the tests that follow.
    GlobalSettings.BasicSysHintComment = true;
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form->Tree()->viewport(), &leave);
    EXPECT_TRUE(form->TreeHintText().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Db, FrmMainTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

TEST(ToolkitTexts, FileDialogsSpeakJapanese)
{
    // Taken before the translator is installed, so the comparison shows that the installation made
    // the difference.
    const QString english = QCoreApplication::translate("QFileDialog", "File &name:");
    // The translator has to be kept in a variable: destroying it removes it from the application,
    // and the texts would be English again.
    const std::unique_ptr<QTranslator> japanese = InstallToolkitJapanese();
    ASSERT_TRUE(japanese) << "the toolkit's Japanese translations are installed";
    const QString shown = QCoreApplication::translate("QFileDialog", "File &name:");
    EXPECT_NE(shown, english);
    EXPECT_TRUE(shown.contains(QStringLiteral("ファイル名"))) << shown.toStdString();
}

TEST(SingleInstance, ASecondStartRaisesTheFirst)
{
    TSingleInstance first(QStringLiteral("ZQ SYSTEM test"));
    ASSERT_FALSE(first.AnotherRuns());
    // The spy watches before the second instance is made, since the request to raise the window
    // may be sent as soon as that one finds the first.
    QSignalSpy raised(&first, &TSingleInstance::Raise);
    TSingleInstance second(QStringLiteral("ZQ SYSTEM test"));
    EXPECT_TRUE(second.AnotherRuns());
    EXPECT_TRUE(zqtest::WaitUntil([&] { return raised.count() == 1; }));
    // The name decides who counts as another instance, so a program under a different name starts
    // while the first is still running.
    TSingleInstance other(QStringLiteral("ZQ SYSTEM other"));
    EXPECT_FALSE(other.AnotherRuns());
}
