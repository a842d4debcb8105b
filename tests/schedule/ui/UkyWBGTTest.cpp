// The non-working-day rate form over a year of precipitation files: the summary that the timer
// computes after set-up, a threshold typed and left, the result carried into the period
// conditions, and what closing writes into the schedule and the INI file.
#include "ActivateWindow.h"
#include "GridTestUtil.h"
#include "GuiWait.h"
#include "ZqTest.h"
#include "foundation/Cp932.h"
#include "foundation/IniFile.h"
#include "foundation/JpnCalendar.h"
#include "foundation/LibNumber.h"
#include "foundation/XMLTag.h"
#include "schedule/model/HolidayLib.h"
#include "schedule/model/PeriodCalc.h"
#include "schedule/ui/FrmUkyWBGT.h"
#include "schedule/weather/XcoConditions.h"
#include "schedule/weather/XcoSheets.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace zqtest {

using namespace zq;

namespace {

// Holds the result of an earlier calculation, the rate 0.30 with its unrounded 0.3 and 9 days,
// which the form shows until it has a summary of its own. The days of 準備工 and 後片付け工, 5 and 3, are
// taken off the scheduled days when the working days are worked out.
const QString kDoc = QStringLiteral(
    "<ROOT><鏡ブロック><雨休率>0.7</雨休率><工期設定条件><不能日数その他>"
    "<率 計算値=\"0.3\">0.30</率><日数>9</日数></不能日数その他></工期設定条件></鏡ブロック>"
    "<体系ブロック><体系><レベル>4</レベル><名称>準備工</名称><施工日数>5</施工日数></体系>"
    "<体系><レベル>4</レベル><名称>後片付け工</名称><施工日数>3</施工日数></体系>"
    "</体系ブロック></ROOT>");

// The form gets the addresses of the eras, holidays, info and document held here. A test keeps its
// form in a local, so the form is gone before these members are.
class UkyWBGTTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        eras.AddEra(QStringLiteral("令和"), QStringLiteral("R"), QStringLiteral("2019/05/01"));
        eras.AddEra(QStringLiteral("平成"), QStringLiteral("H"), QStringLiteral("1989/01/08"));
        doc.LoadFromString(kDoc);
        // 100 scheduled days, three of them non-work days of the schedule.
        info.Earliest = QDate(2025, 4, 1);
        // Both ends count: 30 days of April, 31 of May, 30 of June and 9 of July make 100.
        info.Latest = QDate(2025, 7, 9);
        info.PlannedDays = 100;
        holidays.AddItem(QStringLiteral("連休"), 5, 3, 5, 5, 2016, 9999, true, true);
    }
    // The INI file with the averaging periods on fiscal 2023 and, when Rain, its rain folder.
    void WriteIni(bool rain)
    {
        QString text = QStringLiteral("[平均期間]\n休日の対象年度=2023\n休日の平均期間=1\n"
                                      "降水量の対象年度=2023\n降水量の平均期間=1\n"
                                      "WBGTの対象年度=2023\nWBGTの平均期間=1\n");
        if (rain) {
            // Fiscal 2023 dry but for a Monday at 15 mm, a Tuesday at exactly 10 mm, a
            // Saturday at 30 mm, and a Wednesday without a value.
            QString csv = QStringLiteral(",東京\r\n年月日,降水量の合計(mm)\r\n");
            // Covers 366 days, as the fiscal year contains 2024/2/29.
            for (QDate d(2023, 4, 1); d <= QDate(2024, 3, 31); d = d.addDays(1)) {
                QString mm = QStringLiteral("0");
                if (d == QDate(2023, 4, 3))
                    mm = QStringLiteral("15");
                else if (d == QDate(2023, 4, 4))
                    mm = QStringLiteral("10");
                else if (d == QDate(2023, 4, 8))
                    mm = QStringLiteral("30");
                else if (d == QDate(2023, 4, 5))
                    mm.clear();
                csv += QStringLiteral("%1/%2/%3,%4\r\n")
                           .arg(d.year())
                           .arg(d.month())
                           .arg(d.day())
                           .arg(mm);
            }
            QDir().mkpath(dir.filePath(QStringLiteral("rain")));
            QFile f(dir.filePath(QStringLiteral("rain/tokyo.csv")));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(Cp932Encode(csv));
            text += QStringLiteral("[気象データ]\n降水量=%1/\n").arg(dir.filePath("rain"));
        }
        QFile ini(IniPath());
        // A failed ASSERT only leaves this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test as well.
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The INI file is written as UTF-8, whereas the precipitation file above is in CP932.
        ini.write(text.toUtf8());
    }
    QString IniPath() const { return dir.filePath(QStringLiteral("ZQMAIN.ini")); }
    // Sets the form up without showing it. The caller owns it and can destroy it with reset before
    // looking at what it left in the INI file.
    std::unique_ptr<TFrmUkyWBGT> Open()
    {
        auto form = std::make_unique<TFrmUkyWBGT>(nullptr, IniPath(), &eras, QDate(2024, 6, 1));
        form->Setup(nullptr, TCoScheduleMode(), true, &holidays, &info, &doc);
        return form;
    }
    // The shown text of a cell. Rows count from one and include the head rows, so the data of 4/1
    // stand in row kPrecHeadRows + 1.
    static QString Cell(TDesignSpred *book, int col, int row)
    {
        return book->WorkGrid()->Sheet()->GetCell(col, row, 0)->ValueText(0);
    }
    // The text of the element name below one cause of the period conditions, read from the
    // document and not from the form.
    QString Condition(const QString &cause, const QString &name)
    {
        TXMLNode *node = doc.FindNode(
            doc.FindRoot(), {QStringLiteral("鏡ブロック"), QStringLiteral("工期設定条件"), cause});
        return doc.ReadString(node, name);
    }

    QTemporaryDir dir;
    TJpnYear_List eras;
    TXMLTag doc;
    TCoScheduleInfo info;
    TCoHoliday_List holidays;
    // Supplies the answers to the form's questions and records each question, so answers must be
    // set before the click that asks.
    MessageScript script;
};

// Follows one calculation from start to end: summary, changed threshold, carry-over, manual edits,
// close. Each part builds on the state the one before it left, so the order matters.
TEST_F(UkyWBGTTest, TheRatesOfAYearAreCarriedIntoThePeriodConditions)
{
    ASSERT_NO_FATAL_FAILURE(WriteIni(true));
    auto form = Open();
    // What the schedule held shows until the summary replaces it.
    EXPECT_EQ(form->EdtUkyHoli->text(), QStringLiteral("0.30"));
    EXPECT_EQ(form->LblUkyInfoHoli->text(), QStringLiteral("(前回計算結果)"));
    EXPECT_EQ(form->EdtKSFDay[0]->text(), QStringLiteral("9"));
    form->show();
    // Keys and focus changes reach the form only while its window is active.
    ASSERT_TRUE(ActivateWindow(*form));
    ASSERT_TRUE(WaitUntil([&] { return form->Summary().Count() > 0; }));

    TCalendarCoEx calendar;
    int holidaysInYear = 0;
    // Counts the holidays independently of the form: Saturdays and Sundays (dayOfWeek 6 and 7) and
    // the calendar's holidays, a day that is both counting once.
    for (QDate d(2023, 4, 1); d <= QDate(2024, 3, 31); d = d.addDays(1))
        holidaysInYear += d.dayOfWeek() >= 6 || calendar.IsHoliday(d) ? 1 : 0;
    // A reference into the form, so the checks after the second summary read the new totals
    // through it.
    const TXCO_SDATList &summary = form->Summary();
    EXPECT_EQ(summary.Count(), 366);
    EXPECT_EQ(summary.HolidayTotal, holidaysInYear);
    // Leaves 4/3 with 15 mm and 4/4 with exactly 10 mm, which shows that reaching the threshold is
    // enough.
    EXPECT_EQ(summary.RainTotal, 2) << "the Saturday counts as a holiday only";
    EXPECT_EQ(summary.PrecErrorDays, 1);
    // Rates are taken against the days left over, not against the whole year. With 120 holidays,
    // 366 - 120 - 2 = 244 days are left, so the holiday rate is 120 / 244 = 0.49 and the rain rate
    // 2 / 244 = 0.01.
    const Extended left = 366 - holidaysInYear - 2;
    EXPECT_EQ(form->EdtUkyHoli->text(), QString::number(double(holidaysInYear / left), 'f', 2));
    EXPECT_EQ(form->EdtUkyPrec->text(), QString::number(double(2 / left), 'f', 2));
    // The mark for a previous result goes once the form has computed its own.
    EXPECT_TRUE(form->LblUkyInfoHoli->text().isEmpty());
    EXPECT_EQ(form->LblPREC_CityName->text(), QStringLiteral("地点：東京"));
    EXPECT_EQ(form->LblWBGT_CityName->text(),
              QStringLiteral("≪暑さ指数(WBGT)データを取得してください。≫"));

    // The precipitation sheet: rows 5-7 are 4/3, 4/4 and 4/5.
    using namespace xcosheet;
    TDesignSpred *prec = form->Book_PREC;
    EXPECT_EQ(Cell(prec, 1, 6), QStringLiteral("2023/4/4"));
    EXPECT_EQ(Cell(prec, 2, 6), QStringLiteral("火"));
    EXPECT_EQ(Cell(prec, kPrecJudge, 6), QStringLiteral("○"));
    EXPECT_EQ(Cell(prec, kPrecStatus, 7), QStringLiteral("×"));
    EXPECT_EQ(Cell(prec, kPrecStatus, kPrecHeadRows), QStringLiteral("データの確認"));

    // Only the faulty day, and back.
    QTest::mouseClick(form->ChkErrPREC, Qt::LeftButton);
    // With the box checked only 4/5, the day without a value, remains and moves up to the first
    // row below the head. The second click brings back all 366 rows.
    EXPECT_EQ(prec->WorkGrid()->Sheet()->GetRowCount(), kPrecHeadRows + 1);
    EXPECT_EQ(Cell(prec, 1, kPrecHeadRows + 1), QStringLiteral("2023/4/5"));
    QTest::mouseClick(form->ChkErrPREC, Qt::LeftButton);
    EXPECT_EQ(prec->WorkGrid()->Sheet()->GetRowCount(), kPrecHeadRows + 366);

    // A threshold typed and left judges again, and the timer sums up again.
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == form.get(); }))
        << "the form is active again after the progress window";
    form->EdtPrecLvl->setFocus();
    // Selecting the old text makes the typed 12 replace it, and Tab leaves the field, which is
    // what applies the value.
    form->EdtPrecLvl->selectAll();
    Type(QStringLiteral("12"));
    Key(Qt::Key_Tab);
    // Checked without waiting, as the days are judged again as soon as the field is left; only the
    // totals come later.
    EXPECT_TRUE(Cell(prec, kPrecJudge, 6).isEmpty()) << "10 mm is below 12";
    EXPECT_EQ(Cell(prec, kPrecJudge, 5), QStringLiteral("○"));
    // Both conditions are needed: just after Tab the new summary may not have started, so not
    // summarizing alone could still mean the old total of 2.
    ASSERT_TRUE(WaitUntil([&] { return !form->Summarizing() && summary.RainTotal == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == form.get(); }));
    const QString rainRate = form->EdtUkyPrec->text();
    // 4/4 is no longer a rain day and joins the days left, so the divisor grows by one, for
    // example from 244 to 245.
    EXPECT_EQ(rainRate, QString::number(double(1 / (left + 1)), 'f', 2));

    // Carried over: the construction information takes the total and sets the rate 0.25.
    QString proposed;
    // Takes the place of the construction information dialog. It keeps the rate it is offered but
    // writes another, 0.25, so the test can tell that the working days are computed from the
    // document's rate and not from the proposed one.
    form->ConstructionEntry = [&](const QString &rate) {
        proposed = rate;
        doc.WriteString(doc.FindNode(doc.FindRoot(), {QStringLiteral("鏡ブロック")}),
                        QStringLiteral("0.25"), QStringLiteral("雨休率"));
        return true;
    };
    script->answers = {MsgAnswer::Yes};
    QTest::mouseClick(form->BtnSetKSJkn, Qt::LeftButton);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral("不稼働率算定結果を工期設定条件に反映しますか？"));
    EXPECT_EQ(proposed, form->EdtUkyValue->text());
    // (100 - 5 - 3 - 3 non-work days) / 1.25 = 71.2.
    EXPECT_EQ(form->EdtKSJDay->text(), QStringLiteral("71"));
    // Index 1 is rain and index 2 WBGT, whose rate is 0.00 because no WBGT data were given.
    EXPECT_EQ(form->EdtKSFRate[1]->text(), rainRate);
    EXPECT_EQ(form->EdtKSFRate[2]->text(), QStringLiteral("0.00"));
    // Works from the texts shown, so with the rate already rounded to two decimals: 201 days at
    // 0.49 give 98.49, so 98.
    const auto days = [](const QString &work, const QString &rate) {
        return QString::number(qRound(work.toDouble() * rate.toDouble()));
    };
    EXPECT_EQ(form->EdtKSFDay[1]->text(), days(QStringLiteral("71"), rainRate));

    // Working days typed are rounded when left, and the days follow.
    form->EdtKSJDay->setFocus();
    form->EdtKSJDay->selectAll();
    // Rounded to the nearest whole day, 201, and the days of each cause are then computed from 201
    // and not from 200.6.
    Type(QStringLiteral("200.6"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(form->EdtKSJDay->text(), QStringLiteral("201"));
    EXPECT_EQ(form->EdtKSFDay[0]->text(), days(QStringLiteral("201"), form->EdtKSFRate[0]->text()));
    // A rate edit left blank becomes "－" and leaves its days alone.
    const QString wbgtDays = form->EdtKSFDay[2]->text();
    // Focus has to be in the field before Tab, because only leaving it turns the blank into the
    // dash.
    form->EdtKSFRate[2]->setFocus();
    form->EdtKSFRate[2]->clear();
    Key(Qt::Key_Tab);
    EXPECT_EQ(form->EdtKSFRate[2]->text(), QStringLiteral("－"));
    EXPECT_EQ(form->EdtKSFDay[2]->text(), wbgtDays);

    // Taken before the close for comparison with what is stored: the exact rate for the document's
    // attribute and the shown total for the INI file.
    const Extended rain = form->Rates().Rain;
    const QString total = form->EdtUkyValue->text();
    form->close();
    // 1 stands for a close after a carry-over; the test below gets 2 when nothing was taken over.
    EXPECT_EQ(form->Result(), 1);
    const QString rainCause = QStringLiteral("不能日数降雨");
    TXMLNode *conditions = doc.FindNode(
        doc.FindRoot(), {QStringLiteral("鏡ブロック"), QStringLiteral("工期設定条件")});
    EXPECT_EQ(doc.ReadString(doc.FindNode(conditions, {QStringLiteral("実工事日数")}),
                             QStringLiteral("日数")),
              QStringLiteral("201"));
    EXPECT_EQ(Condition(rainCause, QStringLiteral("率")), rainRate);
    TXMLNode *rate = doc.FindNode(conditions, {rainCause, QStringLiteral("率")});
    // The element holds the two-decimal text and its attribute the full value, so precision is not
    // lost by saving.
    EXPECT_EQ(doc.ReadAttrString(rate, QStringLiteral("計算値")), FloatToPlainStr(rain))
        << "the unrounded rate";
    // Destroys the form before the INI file is read, so that everything it writes up to its end is
    // there.
    form.reset();
    const TIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadString(QStringLiteral("初期値"), QStringLiteral("雨休率"), QString()), total);
    EXPECT_EQ(ini.ReadString(QStringLiteral("降水量"), QStringLiteral("閾値"), QString()),
              QStringLiteral("12"));
}

// Covers the form without weather data and a refused carry-over: the earlier result must stay on
// screen and in the document.
TEST_F(UkyWBGTTest, WithoutDataThePreviousResultStaysAndAnUnchangedCloseChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(WriteIni(false));
    auto form = Open();
    form->show();
    ASSERT_TRUE(ActivateWindow(*form));
    EXPECT_EQ(form->LblPREC_CityName->text(), QStringLiteral("≪降水量データを取得してください。≫"));
    EXPECT_EQ(form->LblSDate[0]->text(), QStringLiteral("2023/4/1～2024/3/31  366日間"));
    // This is the previous rate from the period conditions, not the 0.7 stored as 雨休率 in the
    // header.
    EXPECT_EQ(form->EdtUkyValue->text(), QStringLiteral("0.30"));
    EXPECT_TRUE(form->GrpKSJkn->isEnabled());

    // Enter moves on to the next control, in a field as in a sheet.
    form->EdtPrecLvl->setFocus();
    Key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(form->CmbPrecIF));
    // The sheet's page must be in front first, since a widget on a hidden page cannot take the
    // focus.
    form->PageControl->setCurrentIndex(0);
    form->Book_PREC->WorkGrid()->setFocus();
    Key(Qt::Key_Return);
    EXPECT_FALSE(form->Book_PREC->WorkGrid()->hasFocus());

    bool asked = false;
    // Assigns and returns true in one expression. The flag shows whether the form went on to the
    // construction information despite the No.
    form->ConstructionEntry = [&](const QString &) { return asked = true; };
    script->answers = {MsgAnswer::No};
    QTest::mouseClick(form->BtnSetKSJkn, Qt::LeftButton);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              QStringLiteral("集計データが無いため、前回処理結果で工期設定の条件を初期化します。"
                             "\r\nよろしいですか？"));
    EXPECT_FALSE(asked);
    EXPECT_EQ(form->Summary().Count(), 0) << "no setting changed: no summary";

    form->close();
    EXPECT_EQ(form->Result(), 2);
    form.reset();
    const TIniFile ini(IniPath());
    // The shown rate goes into the INI file even when the document is left alone.
    EXPECT_EQ(ini.ReadString(QStringLiteral("初期値"), QStringLiteral("雨休率"), QString()),
              QStringLiteral("0.30"));
    // The expected value is converted from text because a plain 0.3 literal could differ from it
    // in the last digits.
    EXPECT_EQ(zq::LoadConditions(doc).Rate[0].Value, StrToFloatSafe(QStringLiteral("0.3")));
    EXPECT_EQ(Condition(QStringLiteral("不能日数その他"), QStringLiteral("日数")),
              QStringLiteral("9"));
}

} // namespace

} // namespace zqtest
