// The overhead settings dialog driven with the mouse and keys over the small overhead masters:
// the pages of each cost mode, what typing and ticking enables, what OK refuses and stores, and
// the statement pages with their list of all kinds and their copy.
#include "costcalc/ui/FrmSekPaSkhOpt.h"
#include "../../mainwindow/ui/WhenModal.h"
#include "../OverheadFixture.h"
#include "TypeField.h"
#include "controls/ui/EditUpDown.h"
#include "mainwindow/CostCalcMode.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <functional>

using namespace zq;
using namespace zqtest;

namespace {

class FrmSekPaSkhOptTest : public SekPaSkhOptTest
{
protected:
    bool Show(QDialog &d)
    {
        d.show();
        d.activateWindow();
        return QTest::qWaitForWindowActive(&d, 30000);
    }
    // Clicks the page's tab (chosen directly when the tab bar scrolled it out of view).
    static void PgeTo(TFrmSekPaSkhOpt &d, QWidget *page)
    {
        QTabBar *bar = d.PgeHoseiSettei->tabBar();
        const int i = d.PgeHoseiSettei->indexOf(page);
        const QRect r = bar->tabRect(i);
        if (bar->rect().contains(r.center()))
            QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
        else
            d.PgeHoseiSettei->setCurrentIndex(i);
        ASSERT_EQ(d.PgeHoseiSettei->currentWidget(), page);
    }
    static QStringList VisibleTabs(const TFrmSekPaSkhOpt &d)
    {
        QStringList out;
        for (int i = 0; i < d.PgeHoseiSettei->count(); ++i)
            if (d.PgeHoseiSettei->isTabVisible(i))
                out << d.PgeHoseiSettei->tabText(i);
        return out;
    }
};

TEST_P(FrmSekPaSkhOptTest, EachCostModeShowsItsPages)
{
    const auto restore = qScopeGuard([] { SetCostCalcMode(0); });
    for (const auto &[mode, tabs] :
         {std::pair{0, QStringList{"補正設定", "共通仮設費", "現場環境改善費", "共通仮設費積上げ分",
                                   "現場管理費", "間接労務費", "工場管理費", "一般管理費等",
                                   "諸経費率任意設定"}},
          {2, QStringList{"補正設定", "諸経費任意設定"}}}) {
        SetCostCalcMode(quint8(mode));
        TFrmSekPaSkhOpt d(db);
        d.Setup();
        EXPECT_EQ(VisibleTabs(d), tabs) << mode;
    }
}

TEST_P(FrmSekPaSkhOptTest, TypedDaysAndTickedRatesEnableTheirFieldsAndOkStoresTheSettings)
{
    TFrmSekPaSkhOpt d(db);
    d.Setup();
    ASSERT_TRUE(Show(d));
    // The default work kind "99" is not listed: nothing is chosen, and OK asks for it.
    EXPECT_EQ(d.Choices[scSyuKousyu]->currentIndex(), -1);
    EXPECT_EQ(d.Choices[scKKSekouTiiki]->currentText(), QStringLiteral("用語1104"));
    EXPECT_FALSE(d.Choices[scGKSekiSetuTiiki]->isEnabled());
    EXPECT_FALSE(d.Choices[scTKSekouTiiki]->isEnabled());
    Type(d.EudGKToukiNissu, QStringLiteral("123456")); // above the bound
    EXPECT_EQ(d.EudGKToukiNissu->Text(), QStringLiteral("99,999"));
    Type(d.EudGKToukiNissu, QStringLiteral("12000"));
    EXPECT_EQ(d.EudGKToukiNissu->Text(), QStringLiteral("12,000"));
    EXPECT_TRUE(d.Choices[scGKSekiSetuTiiki]->isEnabled());
    PgeTo(d, d.TabNiniSettei);
    EXPECT_FALSE(d.EudNiniRitsu[4]->Enabled());
    QTest::mouseClick(d.ChkNini[4], Qt::LeftButton, {}, QPoint(6, d.ChkNini[4]->height() / 2));
    EXPECT_TRUE(d.EudNiniRitsu[4]->Enabled());
    Type(d.EudNiniRitsu[4], QStringLiteral("1234.5")); // above the bound
    EXPECT_EQ(d.EudNiniRitsu[4]->Text(), QStringLiteral("999.00"));

    QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, QStringLiteral("主たる工種を設定してください。"));
    EXPECT_EQ(script->shown[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(d.PgeHoseiSettei->currentWidget(), d.TabHoseiSettei);
    EXPECT_TRUE(d.isVisible());
    d.Choices[scSyuKousyu]->setCurrentIndex(0);
    QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));

    TSekPaSkhOpt stored(db);
    stored.Setup();
    const TFSyokeihiHoseiItem s = stored.LoadSettings();
    EXPECT_EQ(s.Syukousyu, QStringLiteral("0101"));
    EXPECT_EQ(s.GkToukiNissu, 12000);
    EXPECT_EQ(s.Nin[4], (TFNinItem{true, 999}));
}

TEST_P(FrmSekPaSkhOptTest, AStatementPageListsItsKindAndCopiesTheChosenRows)
{
    AddSets();
    TFrmSekPaSkhOpt d(db);
    d.Setup();
    ASSERT_TRUE(Show(d));
    d.Choices[scSyuKousyu]->setCurrentIndex(0);
    EXPECT_TRUE(d.GrpPanel->isHidden());
    PgeTo(d, d.StatementTabs[spKansetu]);
    EXPECT_TRUE(d.GrpPanel->isVisible());
    EXPECT_EQ(d.DspSyuKousyu->text(), QStringLiteral("0101：工種0101"));
    ASSERT_EQ(d.LstSkhList->rowCount(), 3);
    EXPECT_EQ(d.LstSkhList->item(1, 2)->text(), QStringLiteral("間接労務費率"));
    EXPECT_EQ(d.LstSkhList->item(1, 3)->text().trimmed(), QStringLiteral("30"));

    d.PMDspAllFlg->trigger();
    const QList<QTableWidgetItem *> heading = d.LstSkhList->selectedItems();
    ASSERT_FALSE(heading.isEmpty());
    EXPECT_EQ(d.LstSkhList->item(heading.front()->row(), 2)->text(),
              QStringLiteral("【間接労務費】"));
    const int first = heading.front()->row() + 1;
    d.LstSkhList->clearSelection();
    d.LstSkhList->selectionModel()->select(d.LstSkhList->model()->index(first, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    d.LstSkhList->selectionModel()->select(d.LstSkhList->model()->index(first + 1, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    d.PMCopy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("\"1\",\"間接労務費対象額\",\"0\"\r\n\"2\",\"間接労務費率\",\"30\""));
    // Back on the settings page the preview is dropped.
    PgeTo(d, d.TabHoseiSettei);
    EXPECT_TRUE(d.GrpPanel->isHidden());
    EXPECT_FALSE(d.Model().HasStatement());
}

// Escape, キャンセル or closing after a setting was changed, also one typed and not yet left,
// asks first; No keeps the dialog with what was typed. Looking at a statement page changes
// nothing: the dialog then closes without a question.
TEST_P(FrmSekPaSkhOptTest, DroppingChangedSettingsAsksFirst)
{
    TFrmSekPaSkhOpt d(db);
    d.Setup();
    ASSERT_TRUE(Show(d));
    const auto typeDays = [&](const QString &text) {
        QLineEdit *edit = d.EudGKToukiNissu->Edit();
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    };
    const std::vector<std::function<void()>> ways = {
        [&] { QTest::keyClick(d.EudGKToukiNissu->Edit(), Qt::Key_Escape); },
        [&] { QTest::mouseClick(d.BtnCancel, Qt::LeftButton); }, [&] { d.close(); }};
    for (size_t i = 0; i < ways.size(); ++i) {
        SCOPED_TRACE(i);
        PgeTo(d, d.TabHoseiSettei);
        typeDays(QStringLiteral("30"));
        script->shown.clear();
        script->answers = {MsgAnswer::No};
        ways[i]();
        ASSERT_EQ(script->shown.size(), 1u);
        EXPECT_EQ(script->shown[0].text,
                  QStringLiteral("入力内容は変更されています。保存せずに閉じてよろしいですか？"));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.EudGKToukiNissu->Text(), QStringLiteral("30"));
    }
    Type(d.EudGKToukiNissu, QStringLiteral("0"));
    PgeTo(d, d.StatementTabs[0]);
    script->shown.clear();
    QTest::mouseClick(d.BtnCancel, Qt::LeftButton);
    EXPECT_TRUE(script->shown.empty());
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
}

TEST_P(FrmSekPaSkhOptTest, ACostViewOnADesignWithoutSettingsAsksForThemFirst)
{
    WhenModalShown<TFrmSekPaSkhOpt>([](TFrmSekPaSkhOpt &d) { d.reject(); });
    EXPECT_FALSE(EnsureOverheadSettings(db, nullptr));
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, QStringLiteral("情報"));
    EXPECT_TRUE(script->shown[0].text.startsWith(QStringLiteral("公共工事費算出を開く前に")));

    WhenModalShown<TFrmSekPaSkhOpt>([](TFrmSekPaSkhOpt &d) {
        d.Choices[scSyuKousyu]->setCurrentIndex(1);
        QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(EnsureOverheadSettings(db, nullptr));
    // Stored now: the next cost view opens at once.
    script->shown.clear();
    EXPECT_TRUE(EnsureOverheadSettings(db, nullptr));
    EXPECT_TRUE(script->shown.empty());
}

TEST_P(FrmSekPaSkhOptTest, ChoosingAStatementTabKeepsTheTabBarAtItsStart)
{
    TFrmSekPaSkhOpt d(db);
    d.Setup();
    QTabBar *bar = d.PgeHoseiSettei->tabBar();
    // A larger font: the tabs no longer fit and the bar scrolls.
    QFont large = bar->font();
    large.setPointSizeF(large.pointSizeF() * 1.5);
    bar->setFont(large);
    ASSERT_TRUE(Show(d));
    ASSERT_GT(bar->sizeHint().width(), bar->width());
    const QRect shown = bar->tabRect(1);
    ASSERT_TRUE(bar->rect().contains(shown));
    QTest::mouseClick(bar, Qt::LeftButton, {}, shown.center());
    ASSERT_EQ(d.PgeHoseiSettei->currentWidget(), d.StatementTabs[spKyotu]);
    // The chosen tab was in sight: nothing scrolls, 補正設定 is still where it was.
    EXPECT_EQ(bar->tabRect(1), shown);
    EXPECT_EQ(bar->tabAt(QPoint(2, bar->height() / 2)), 0);
}

ZQ_DB_TEST_SUITE(FrmSekPaSkhOptTest);

} // namespace
