// The schedule's questions with choices: the plan-assist database choice and its memory in the
// INI file, and how a changed rain-and-holiday rate is passed on; values typed into the
// attributes dialog, left without Enter, pasted past their column or dropped by Escape.
#include "../../mainwindow/ui/WhenModal.h"
#include "ActivateWindow.h"
#include "ZqTest.h"
#include "foundation/IniFile.h"
#include "foundation/XMLTag.h"
#include "schedule/model/ScheduleLists.h"
#include "schedule/model/TaskTree.h"
#include "schedule/ui/FrmCoAtrb.h"
#include "schedule/ui/FrmCoAtrbDlg1.h"
#include "schedule/ui/FrmCoPlnAstDlg.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

class PlnAstDlgTest : public ::testing::Test
{
protected:
    void WriteIni(const QString &text)
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // Runs the question, answers with the button after choosing Own (or the standard).
    int Answer(TFrmCoPlnAstDlg &d, bool yes, std::optional<bool> chooseStandard)
    {
        WhenModalShown<TFrmCoPlnAstDlg>([=](TFrmCoPlnAstDlg &shown) {
            if (chooseStandard) {
                QRadioButton *choice = *chooseStandard ? shown.rdoMDBHyojun : shown.rdoMDBDokuji;
                QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(8, choice->height() / 2));
            }
            QTest::mouseClick(yes ? shown.BtnOK : shown.BtnNo, Qt::LeftButton);
        });
        return d.Execute(nullptr);
    }
    bool Stored() const
    {
        return TIniFile(ini).ReadBool(QStringLiteral("設定"), QStringLiteral("標準工事"), true);
    }

    QTemporaryDir dir;
    QString ini = dir.filePath(QStringLiteral("ZQMAIN.ini"));
};

TEST_F(PlnAstDlgTest, TheChoiceIsRememberedOnlyWithTheStandardDatabase)
{
    WriteIni(QStringLiteral("[設定]\r\n標準工事=0\r\n"));
    {
        TFrmCoPlnAstDlg d(nullptr, ini);
        EXPECT_TRUE(d.rdoMDBDokuji->isChecked()) << "the stored choice";
        d.Setup(true, QStringLiteral("工程表アシストを行いますか？"), 33);
        EXPECT_EQ(Answer(d, true, true), kModalYes);
        EXPECT_TRUE(d.rdoMDBHyojun->isChecked());
    }
    EXPECT_TRUE(Stored());
    {
        TFrmCoPlnAstDlg d(nullptr, ini);
        d.Setup(true, QStringLiteral("工程表アシストを行いますか？"), 33);
        EXPECT_EQ(Answer(d, false, false), kModalNo);
    }
    EXPECT_TRUE(Stored()) << "いいえ keeps the stored choice";
    {
        TFrmCoPlnAstDlg d(nullptr, ini);
        d.Setup(false, QStringLiteral("工程表アシストを行いますか？"), 33);
        EXPECT_TRUE(d.rdoMDBDokuji->isChecked()) << "without the standard database, the own one";
        EXPECT_EQ(Answer(d, true, std::nullopt), kModalYes);
        EXPECT_FALSE(d.rdoMDBHyojun->isVisible());
    }
    EXPECT_TRUE(Stored()) << "nothing is written without the standard database";
}

TEST_F(PlnAstDlgTest, WithoutTheIniFileTheStandardIsChosenAndNothingWritten)
{
    TFrmCoPlnAstDlg d(nullptr, ini);
    EXPECT_TRUE(d.rdoMDBHyojun->isChecked());
    d.Setup(true, QStringLiteral("工程表アシストを行いますか？"), 33);
    EXPECT_EQ(Answer(d, true, false), kModalYes);
    EXPECT_FALSE(QFile::exists(ini));

    // No choice shown: the dialog is lower by the height of the choices.
    TFrmCoPlnAstDlg shorter(nullptr, ini);
    shorter.Setup(false, QStringLiteral("工程表アシストを行いますか？"), 33);
    shorter.adjustSize();
    d.adjustSize();
    EXPECT_LT(shorter.height(), d.height() - 20);
}

TEST(FrmCoAtrbDlg1Test, ArrowKeysChooseThePartialChange)
{
    TFrmCoAtrbDlg1 d;
    d.ShowMessageDlg(QStringLiteral("雨休率が変更されました。\r\n変更方法を選択してください。"),
                     33);
    EXPECT_TRUE(d.rdoAll->isChecked());
    WhenModalShown<TFrmCoAtrbDlg1>([](TFrmCoAtrbDlg1 &shown) {
        EXPECT_TRUE(ActivateWindow(shown));
        shown.rdoAll->setFocus();
        QTest::keyClick(shown.rdoAll, Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (shown.isVisible()) {
            ADD_FAILURE() << "Enter did not close the question";
            shown.reject();
        }
    });
    EXPECT_EQ(d.Execute(nullptr), kModalOK);
    EXPECT_TRUE(d.rdoPart->isChecked());
    EXPECT_FALSE(d.rdoAll->isChecked());
}

// Values typed into the attributes dialog, each field left by a click on the next one: what the
// field shows then and what OK stores. The chain days stay within their four digits (the grid's
// day column holds no more) and the cost within 15 digits, past which it came back as 1 円. The
// rate stays within the grid's rate column. A number with an exponent is read with it (1e3 was
// 13).
TEST(FrmCoAtrbTest, TypedValuesAreKeptWithinTheirFieldsAndStored)
{
    const struct
    {
        const char *typed, *shown, *stored;
    } cases[][3] = {
        // 準備工(日数) and its stored 施工日数, 直接工事費(円) and 雨休率(係数) and their numbers.
        {{"12", "12", "12"}, {"1500000", "1,500,000", "1500000"}, {"0.845", "0.85", "0.85"}},
        {{"99999", "9,999", "9999"},
         {"123456789012345678901", "999,999,999,999,999", "999999999999999"},
         {"99999", "99.00", "99"}},
        {{"-5", "0", "0"}, {"0", "0", "0"}, {"-1", "0.00", "0"}},
        {{"あ", "0", "0"}, {"-2.5", "-3", "-3"}, {"1.5", "1.50", "1.5"}},
        {{"1e3", "1,000", "1000"},
         {"1e400", "999,999,999,999,999", "999999999999999"},
         {"2.5e-1", "0.25", "0.25"}},
    };
    MessageScript messages;
    for (const auto &[day, cost, rate] : cases) {
        TXMLTag doc;
        doc.LoadFromString(QStringLiteral(
            "<ROOT><鏡ブロック><工事名>道路改良</工事名></鏡ブロック><体系ブロック><体系>"
            "<名称>準備工</名称><レベル>4</レベル><施工日数>5</施工日数></体系></体系ブロック>"
            "</ROOT>"));
        TTAbList classes;
        *classes.AddNew(true) = TTAbItem{QStringLiteral("道路改良"), 1, 0, 6, 4};
        TFrmCoAtrb a;
        a.Setup(MakeScheduleMode(0, 0), &doc, QString(), nullptr, &classes);
        a.show();
        ASSERT_TRUE(ActivateWindow(a));
        const auto type = [](QLineEdit *field, const char *text, QLineEdit *next) {
            field->setFocus();
            field->selectAll();
            const QString t = QString::fromUtf8(text);
            if (t.front().unicode() < 0x80) {
                QTest::keyClicks(field, t);
            } else { // committed by an input method
                QInputMethodEvent commit;
                commit.setCommitString(t);
                QApplication::sendEvent(field, &commit);
            }
            QTest::mouseClick(next, Qt::LeftButton);
        };
        type(a.EdtKokiDateStt, "2024/4/1", a.EdtKokiDateEnd2);
        type(a.EdtKokiDateEnd2, "2024/4/30", a.EdtJunbi);
        a.CmbKubnTAb->setCurrentIndex(0);
        type(a.EdtJunbi, day.typed, a.EdtKojihi);
        type(a.EdtKojihi, cost.typed, a.EdtUkyu);
        type(a.EdtUkyu, rate.typed, a.EdtKojiName);
        EXPECT_EQ(a.EdtKokiDay->text(), QStringLiteral("30"));
        EXPECT_EQ(a.EdtJunbi->text(), QString::fromUtf8(day.shown)) << day.typed;
        EXPECT_EQ(a.EdtKojihi->text(), QString::fromUtf8(cost.shown)) << cost.typed;
        EXPECT_EQ(a.EdtUkyu->text(), QString::fromUtf8(rate.shown)) << rate.typed;
        a.BtnOKClick();
        ASSERT_EQ(a.result(), QDialog::Accepted);
        TXMLNode *mirror = doc.FindNode(doc.FindRoot(), {QStringLiteral("鏡ブロック")});
        EXPECT_EQ(doc.ReadString(mirror, QStringLiteral("直接工事費")),
                  QString::fromUtf8(cost.stored));
        EXPECT_EQ(doc.ReadString(mirror, QStringLiteral("雨休率")), QString::fromUtf8(rate.stored));
        EXPECT_EQ(doc.ReadString(mirror, QStringLiteral("工期至")), QStringLiteral("20240430"));
        TXMLNode *prep = FindTaskNodes(doc, QStringLiteral("準備工"), 4, nullptr);
        ASSERT_NE(prep, nullptr);
        EXPECT_EQ(doc.ReadString(prep, QStringLiteral("施工日数")), QString::fromUtf8(day.stored));
    }
    EXPECT_TRUE(messages->shown.empty());
}

// Escape with nothing changed closes at once; with a name typed it asks, and No keeps the dialog
// open with what was typed.
TEST(FrmCoAtrbTest, EscapeAsksBeforeDroppingWhatWasTyped)
{
    TXMLTag doc;
    doc.LoadFromString(
        QStringLiteral("<ROOT><鏡ブロック><工事名>道路改良</工事名></鏡ブロック></ROOT>"));
    TTAbList classes;
    MessageScript messages;
    for (const bool typed : {false, true}) {
        TFrmCoAtrb a;
        a.Setup(MakeScheduleMode(0, 0), &doc, QString(), nullptr, &classes);
        a.show();
        ASSERT_TRUE(ActivateWindow(a));
        if (typed) {
            a.EdtKojiName->setFocus();
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("歩道"));
            QApplication::sendEvent(a.EdtKojiName, &commit);
        }
        messages->shown.clear();
        messages->answers = {MsgAnswer::No};
        QTest::keyClick(a.EdtKojiName, Qt::Key_Escape);
        if (!typed) {
            EXPECT_TRUE(messages->shown.empty());
            EXPECT_FALSE(a.isVisible());
            continue;
        }
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].caption, QStringLiteral("確認"));
        EXPECT_TRUE(a.isVisible());
        EXPECT_EQ(a.EdtKojiName->text(), QStringLiteral("道路改良歩道"));
        messages->answers = {MsgAnswer::Yes};
        QTest::mouseClick(a.BtnCancel, Qt::LeftButton);
        EXPECT_FALSE(a.isVisible());
        EXPECT_EQ(a.result(), QDialog::Rejected);
    }
    EXPECT_EQ(doc.ReadString(doc.FindNode(doc.FindRoot(), {QStringLiteral("鏡ブロック")}),
                             QStringLiteral("工事名")),
              QStringLiteral("道路改良"));
}

// A name pasted past the 120 bytes of the design's attribute record is cut where it is pasted,
// with a word, and the dialog stores what it shows.
TEST(FrmCoAtrbTest, APastedNameIsCutToItsColumnWithAWord)
{
    TXMLTag doc;
    doc.LoadFromString(QStringLiteral("<ROOT><鏡ブロック/></ROOT>"));
    TTAbList classes;
    *classes.AddNew(true) = TTAbItem{QStringLiteral("道路改良"), 1, 0, 6, 4};
    MessageScript messages;
    TFrmCoAtrb a;
    a.Setup(MakeScheduleMode(0, 0), &doc, QString(), nullptr, &classes);
    a.show();
    ASSERT_TRUE(ActivateWindow(a));
    const QString name = QString(35, u'県') + QString(35, u'道'); // 140 bytes
    QApplication::clipboard()->setText(name);
    a.EdtKojiName->setFocus();
    a.EdtKojiName->selectAll();
    QTest::keyClick(a.EdtKojiName, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(a.EdtKojiName->text(), name.left(60));
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_TRUE(messages->shown[0].text.startsWith(
        QStringLiteral("工事名称は全角60文字（半角120文字）までです。")))
        << messages->shown[0].text.toStdString();
    a.EdtKokiDateStt->setText(QStringLiteral("2024/04/01"));
    a.EdtKokiDateEnd2->setText(QStringLiteral("2024/04/30"));
    a.EdtKoteiDateStt->setText(QStringLiteral("2024/04/01"));
    a.CmbKubnTAb->setCurrentIndex(0);
    a.BtnOKClick();
    ASSERT_EQ(a.result(), QDialog::Accepted);
    EXPECT_EQ(doc.ReadString(doc.FindNode(doc.FindRoot(), {QStringLiteral("鏡ブロック")}),
                             QStringLiteral("工事名")),
              name.left(60));
}

// A construction period that ends before it starts is refused on OK with a word, the focus on
// its end and nothing stored; one of a single day is taken.
TEST(FrmCoAtrbTest, AnEndBeforeTheStartIsRefused)
{
    TXMLTag doc;
    doc.LoadFromString(QStringLiteral("<ROOT><鏡ブロック/></ROOT>"));
    TTAbList classes;
    *classes.AddNew(true) = TTAbItem{QStringLiteral("道路改良"), 1, 0, 6, 4};
    MessageScript messages;
    TFrmCoAtrb a;
    a.Setup(MakeScheduleMode(0, 0), &doc, QString(), nullptr, &classes);
    a.show();
    ASSERT_TRUE(ActivateWindow(a));
    a.EdtKokiDateStt->setText(QStringLiteral("2024/04/01"));
    a.EdtKoteiDateStt->setText(QStringLiteral("2024/04/01"));
    a.CmbKubnTAb->setCurrentIndex(0);
    TXMLNode *mirror = doc.FindNode(doc.FindRoot(), {QStringLiteral("鏡ブロック")});
    const struct
    {
        const char *end;
        bool taken;
        const char *days;
    } cases[] = {{"2024/03/01", false, ""}, {"2024/03/31", false, ""}, {"2024/04/01", true, "1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.end);
        messages->shown.clear();
        a.EdtKokiDateEnd2->setFocus();
        a.EdtKokiDateEnd2->selectAll();
        QTest::keyClicks(a.EdtKokiDateEnd2, QString::fromLatin1(c.end));
        QTest::mouseClick(a.EdtKojiName, Qt::LeftButton);
        a.BtnOKClick();
        EXPECT_EQ(a.result() == QDialog::Accepted, c.taken);
        EXPECT_EQ(doc.ReadString(mirror, QStringLiteral("日数")), QString::fromLatin1(c.days));
        if (c.taken) {
            EXPECT_TRUE(messages->shown.empty());
            EXPECT_EQ(doc.ReadString(mirror, QStringLiteral("工期至")), QStringLiteral("20240401"));
            continue;
        }
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].text,
                  QStringLiteral("工期(至)は工期(自)以降の日付を入力してください。"));
        EXPECT_EQ(a.focusWidget(), a.EdtKokiDateEnd2);
        EXPECT_TRUE(a.isVisible());
        EXPECT_TRUE(doc.ReadString(mirror, QStringLiteral("工期至")).isEmpty());
    }
}

// A construction period longer than the schedule's days, or a schedule start that far before
// its end, is refused on OK with the focus on the field: the chart would have to hold every week
// of it. The longest one is taken.
TEST(FrmCoAtrbTest, APeriodLongerThanTheScheduleDaysIsRefused)
{
    TTAbList classes;
    *classes.AddNew(true) = TTAbItem{QStringLiteral("道路改良"), 1, 0, 6, 4};
    MessageScript messages;
    const struct
    {
        const char *chartStart, *end;
        const char *refused; // the message, or null when taken
        bool onChartStart;
    } cases[] = {
        {"2024/04/01", "2051/08/16", nullptr, false},
        {"2024/04/01", "2051/08/17", "工期は9999日以内で入力してください。", false},
        {"2024/04/01", "9999/12/31", "工期は9999日以内で入力してください。", false},
        {"2024/03/31", "2051/08/16", "工程表開始日から工期(至)までは9999日以内で入力してください。",
         true},
        {"1900/01/01", "2024/04/30", "工程表開始日から工期(至)までは9999日以内で入力してください。",
         true},
        {"2030/01/01", "2051/08/16", nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.chartStart) + " " + c.end);
        TXMLTag doc;
        doc.LoadFromString(QStringLiteral("<ROOT><鏡ブロック/></ROOT>"));
        TFrmCoAtrb a;
        a.Setup(MakeScheduleMode(0, 0), &doc, QString(), nullptr, &classes);
        a.show();
        ASSERT_TRUE(ActivateWindow(a));
        a.EdtKokiDateStt->setText(QStringLiteral("2024/04/01"));
        a.EdtKoteiDateStt->setText(QString::fromLatin1(c.chartStart));
        a.EdtKokiDateEnd2->setFocus();
        a.EdtKokiDateEnd2->selectAll();
        QTest::keyClicks(a.EdtKokiDateEnd2, QString::fromLatin1(c.end));
        a.CmbKubnTAb->setCurrentIndex(0);
        messages->shown.clear();
        a.BtnOKClick();
        TXMLNode *mirror = doc.FindNode(doc.FindRoot(), {QStringLiteral("鏡ブロック")});
        const QString stored = doc.ReadString(mirror, QStringLiteral("工期至"));
        if (!c.refused) {
            EXPECT_EQ(a.result(), QDialog::Accepted);
            EXPECT_TRUE(messages->shown.empty());
            EXPECT_EQ(stored, QString::fromLatin1(c.end).remove(u'/'));
            continue;
        }
        EXPECT_NE(a.result(), QDialog::Accepted);
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].text, QString::fromUtf8(c.refused));
        EXPECT_EQ(a.focusWidget(), c.onChartStart ? a.EdtKoteiDateStt : a.EdtKokiDateEnd2);
        EXPECT_TRUE(a.isVisible());
        EXPECT_TRUE(stored.isEmpty());
    }
}

} // namespace
