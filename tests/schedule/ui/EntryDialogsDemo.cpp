// Pictures of the schedule's restriction, non-work-day and history dialogs for a person to look
// at (under a real X server), at the standard font and at 16 points. Nothing is compared.
#include "DemoFolder.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQRegistry.h"
#include "schedule/model/CoHistory.h"
#include "schedule/ui/FrmCoDtEdt.h"
#include "schedule/ui/FrmCoEntryAdd.h"
#include "schedule/ui/FrmCoEntrySlct.h"
#include "schedule/ui/FrmCoHisXCO.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

using namespace zq;

namespace {

// The form must be on screen to be grabbed, and it is hidden again so that windows do not pile up
// over the next one. The size is whatever the form takes on being shown.
template <class Form> void Grab(Form &form, const QString &dir, const QString &name)
{
    form.show();
    zqtest::SaveGrab(form, dir, name);
    form.hide();
}

// Builds the data of each dialog in locals, fills the dialog and grabs it. The suffix goes into
// each file name, so the pictures of the second font do not overwrite those of the first.
void Pictures(const QString &dir, const QString &suffix)
{
    TCoRestday_List restdays;
    // The three entries differ in what they fill: one value, the other value, and an entry whose
    // last flag is false.
    restdays.AddItem(QStringLiteral("鉄道近接、航空制限などの立地に係る制約条件"),
                     QStringLiteral("1.25"), QString(), true);
    restdays.AddItem(QStringLiteral("道路の荷重制限"), QString(), QStringLiteral("12.50"), true);
    restdays.AddItem(QStringLiteral("荷揚げ設備による制約"), QString(), QStringLiteral("3.00"),
                     false);
    TFrmRestdaySlctXCO restdayList;
    restdayList.Setup(&restdays);
    Grab(restdayList, dir, QStringLiteral("restday-list%1.png").arg(suffix));

    TCoHoliday_List holidays;
    holidays.AddBuiltInEntries();
    holidays.AddItem(QStringLiteral("河川の出水期"), 6, 1, 10, 31, 2026, 9999, true, true);
    TFrmHolidaySlctXCO holidayList;
    holidayList.Setup(&holidays);
    Grab(holidayList, dir, QStringLiteral("holiday-list%1.png").arg(suffix));

    TFrmRestdayAddXCO restday;
    restday.SetKindName(QStringLiteral("工程・工期の見直しが必要となる場合に要する日数"));
    restday.SetDays(QStringLiteral("1234.5"));
    restday.SetEntryEnabled(true);
    Grab(restday, dir, QStringLiteral("restday-entry%1.png").arg(suffix));

    // The range runs over the turn of the year, 12/29 to 1/3, so its end lies earlier in the
    // calendar than its start.
    TFrmHolidayAddXCO holiday;
    holiday.SetKindName(QStringLiteral("年末年始休暇"));
    holiday.SetStart(12, 29);
    holiday.SetEnd(1, 3);
    holiday.SetYears(2016, 9999);
    holiday.SetEntryEnabled(true);
    Grab(holiday, dir, QStringLiteral("holiday-entry%1.png").arg(suffix));

    TCoHisLst history;
    // AddNew gives a position counted from one, hence the - 1 for the index. The six slots are
    // numbered 0 to 5.
    for (int i = 0; i < 6; ++i)
        history[history.AddNew() - 1]->Number = i;
    history[0]->StartDate = QStringLiteral("20260401");
    history[0]->EndDate = QStringLiteral("20270331");
    FillHistorySlot(history, 1, QStringLiteral("当初設計時の工程（発注図面による）"));
    TFrmCoHisXCO his;
    his.Setup(&history, TFrmCoHisXCO::Save);
    // Has to follow Setup: topLevelItem gives null while the list has no row.
    his.LstHistory->topLevelItem(0)->setSelected(true);
    Grab(his, dir, QStringLiteral("history%1.png").arg(suffix));

    SetSchedulePeriodCount(3);
    // The smart pointer keeps the node and the task gets the bare address, so the node is declared
    // before the list and the dialog and outlives both.
    auto node = NewTrObj(4);
    node->TrNam = QStringLiteral("掘削工（バックホウ掘削）");
    node->TrKika = QStringLiteral("土砂　障害物なし");
    node->TrTani = QStringLiteral("m3");
    TSlList tasks;
    TSlObj *task = tasks.AddNew(true);
    task->InUse = 1;
    task->TaskNo = 10;
    task->Node = node.get();
    task->Sets[vsKonkai].Quantity = QStringLiteral("1200");
    task->Sets[vsKonkai].StdDays = QStringLiteral("12");
    // End counts the first day too: 5 + 4 - 1 = 8 and 11 + 6 - 1 = 16. Days 9 and 10 stay free
    // between the two periods.
    for (int n : {1, 2}) {
        TDtObj &p = *task->Sets[vsKonkai].Periods->FindPeriod(n, true);
        p.Start = n == 1 ? QStringLiteral("5") : QStringLiteral("11");
        p.Days = n == 1 ? QStringLiteral("4") : QStringLiteral("6");
        p.End = n == 1 ? QStringLiteral("8") : QStringLiteral("16");
        p.Crews = QStringLiteral("1");
    }
    TCoScheduleInfo info;
    info.PeriodStart = QDate(2026, 4, 1);
    TCoHoliday_List none;
    TCoRestday_List noRestdays;
    TFrmCoDtEdt adjust;
    adjust.Setup(MakeScheduleMode(0, 0), info, &none, &noRestdays, 1, task, &tasks);
    Grab(adjust, dir, QStringLiteral("period-adjust%1.png").arg(suffix));

    TFrmCoBiko biko;
    biko.SetCoBiko(QStringLiteral("当初設計時の工程（発注図面による）"));
    Grab(biko, dir, QStringLiteral("remark%1.png").arg(suffix));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    // Comes before the first dialog is built, and serves both passes.
    ApplyBuiltInDefaults(GlobalSettings, {});
    Pictures(dir, QString());
    // A copy of the current font with only the size changed. Dialogs built by the second call
    // start out with it.
    QFont big = QApplication::font();
    big.setPointSize(16);
    QApplication::setFont(big);
    Pictures(dir, QStringLiteral("-16pt"));
    return 0;
}
