// The main window with the program's recalculation run, as a newcomer meets it: a new design of
// the default class, items added from the master, the whole design recalculated, a node unpicked
// with Ctrl+Q, the design saved and read again. No sheet editor is installed, so no run may take
// back a sign that a user or the master gave.
#include "../../mainwindow/ui/MainFormFixture.h"
#include "../../mainwindow/ui/WhenModal.h"

#include "database/DesignTables.h"
#include "mainwindow/TrvMstCheck.h"
#include "mainwindow/ui/FrmKEntry.h"
#include "mainwindow/ui/FrmMSlct.h"
#include "summaries/ui/FrmReCalc.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace zq;

namespace {

class MainReCalcTest : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        if (HasFatalFailure())
            return;
        m_runner = std::make_unique<TReCalcRunner>(m_db, editors, form->Disp(), form.get());
        form->Disp().SetRecalcRunner(m_runner.get());
        m_db.CategoryChooser = [](const TGkbnOptions &, int32_t, const QString &, int32_t &code) {
            code = 1;
            return true;
        };
    }
    void TearDown() override
    {
        if (form)
            form->Disp().SetRecalcRunner(nullptr);
        MainFormTest::TearDown();
    }
    void Trigger(const char *item)
    {
        form->Action(QString::fromLatin1(item))->trigger();
        zqtest::RunEvents(20);
        CommandGuard().Clear();
    }
    TVstNode *Named(const QString &name)
    {
        for (TVstNode *n : form->Tree()->GetAllItems())
            if (const TTrObj *r = form->Disp().Record(n); r && r->TrNam == name)
                return n;
        ADD_FAILURE() << name.toStdString();
        return nullptr;
    }
    void Focus(TVstNode *node)
    {
        form->Tree()->setFocus();
        form->Tree()->SelectNodes({node}, true, false);
        zqtest::RunEvents(20);
    }
    // The nodes from 事業区分 to 細別 in tree order.
    std::vector<TVstNode *> Nodes()
    {
        std::vector<TVstNode *> out;
        for (TVstNode *n : form->Tree()->GetAllItems())
            if (const TTrObj *r = form->Disp().Record(n); r && r->TrLvl >= 0 && r->TrLvl <= 4)
                out.push_back(n);
        return out;
    }
    // Their picked-up signs as "name=view/table".
    QStringList Signs()
    {
        TTblTRW rows(&Db());
        rows.DeclareWork(m_db.WorkId());
        rows.Open();
        rows.SelectIndex(0);
        QStringList out;
        for (TVstNode *n : Nodes()) {
            const TTrObj *r = form->Disp().Record(n);
            QString stored = QStringLiteral("?");
            if (rows.FindKey({r->TrNo})) {
                rows.ReadRecord();
                stored = QString::number(rows.GetSmallint(trwSENTAKUSIGN));
            }
            out << QStringLiteral("%1=%2/%3").arg(r->TrNam).arg(r->TrISlt).arg(stored);
        }
        rows.Close();
        return out;
    }

    zqtest::MessageScript script;
    std::unique_ptr<TReCalcRunner> m_runner;
};

TEST_P(MainReCalcTest, ANewDesignKeepsItsPickedItemsThroughRecalculationSaveAndReading)
{
    // A new design of the class the registration form offers first, with one construction class.
    QString offeredClass;
    zqtest::WhenModalShown<TFrmKEntry>([&](TFrmKEntry &entry) {
        offeredClass = entry.SystemKubn->currentText();
        entry.EdtKojiName->setText(QStringLiteral("町道新設工事"));
        entry.Entry().MainClasses = {{QStringLiteral("A1000"),
                                      QStringLiteral("一般土木"),
                                      {{QStringLiteral("B1000"), QStringLiteral("道路改良"), {}}}}};
        QTest::mouseClick(entry.BtnOK, Qt::LeftButton);
    });
    Trigger("MIKojiNew");
    EXPECT_EQ(offeredClass, QStringLiteral("国土交通省"));
    const std::optional<TWorkAttributes> work = ReadOpenWork(m_db);
    ASSERT_TRUE(work);
    ASSERT_EQ(work->KojiName, QStringLiteral("町道新設工事"));
    EXPECT_EQ(work->RenkeiKubn, 1) << "a new design is linked to the estimating system";

    // Items from the master: 道路土工 with its kinds and items, below 道路改良.
    TVstNode *road = Named(QStringLiteral("道路改良"));
    ASSERT_NE(road, nullptr);
    Focus(road);
    bool added = false;
    zqtest::WhenModalShown<TFrmMSlct>([&](TFrmMSlct &d) {
        d.rdoAddKindCld->click();
        TTrvMstCheck &t = d.Trv();
        for (TVstNode *n = t.Tree().GetFirst(); n; n = t.NextNode(n))
            if (n->Text() == u"道路土工") {
                added = t.ToggleCheck(n);
                break;
            }
        QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    });
    Trigger("MIMstRef");
    ASSERT_TRUE(added);
    TVstNode *earthwork = road->GetLastChild();
    ASSERT_EQ(form->Disp().Record(earthwork)->TrNam, QStringLiteral("道路土工"));
    // The items from the master come picked, and so do the classes above them.
    const std::vector<TVstNode *> nodes = Nodes();
    const QStringList picked = Signs();
    int addedItems = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] == earthwork || nodes[i]->HasAsParent(earthwork) ||
            earthwork->HasAsParent(nodes[i])) {
            EXPECT_TRUE(picked[int(i)].endsWith(QStringLiteral("=1/1")))
                << picked[int(i)].toStdString();
            ++addedItems;
        }
    ASSERT_GT(addedItems, 4);

    // The whole design recalculated: nothing is unpicked.
    Focus(form->Tree()->GetFirst());
    script->answers = {MsgAnswer::Yes};
    script->shown.clear();
    Trigger("MIReCalc");
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text, QStringLiteral("再計算が完了しました。"));
    EXPECT_EQ(Signs(), picked);

    // Ctrl+Q on one item unpicks it, and the recalculation of its parent leaves it so.
    TVstNode *item = earthwork;
    while (item && form->Disp().Record(item)->TrLvl < 4)
        item = item->GetFirstChild();
    ASSERT_NE(item, nullptr);
    Focus(item);
    script->answers = {MsgAnswer::Yes};
    Trigger("MITreeSelect");
    QStringList unpicked = picked;
    const int at = int(std::ranges::find(nodes, item) - nodes.begin());
    unpicked[at] = form->Disp().Record(item)->TrNam + QStringLiteral("=0/0");
    EXPECT_EQ(Signs(), unpicked);
    Focus(item);
    Trigger("MITreeSelect");
    EXPECT_EQ(Signs(), picked);

    // Saved and read again, the signs are those the user left.
    const QString file = Folder() + QStringLiteral("/町道新設工事.ZQD");
    form->FileChooser = [&](QFileDialog &) { return file; };
    Trigger("MIKojiSave");
    ASSERT_TRUE(QFileInfo::exists(file)) << "the design was written";
    script->answers = {MsgAnswer::No};
    form->OpenDesign(file);
    ASSERT_NE(Named(QStringLiteral("道路土工")), nullptr);
    EXPECT_EQ(Signs(), picked);
}

INSTANTIATE_TEST_SUITE_P(Db, MainReCalcTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
