#pragma once
// 期間の調整: the periods of one task taking part shown combined, split by the user into a
// number of new periods (or periods of a quantity) with an interval between them; 変更 replaces
// them. The caller recalculates the schedule after OK.
#include "mainwindow/ui/DialogParts.h"
#include "schedule/model/PeriodAdjust.h"
#include "schedule/model/PeriodCalc.h"

#include <map>

class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace zq {

class TFrmCoDtEdt : public TEntryDialog
{
    Q_OBJECT
public:
    explicit TFrmCoDtEdt(QWidget *owner = nullptr);

    QTabWidget *PageControl = nullptr;
    QLabel *EdtMySaib = nullptr;
    QLabel *EdtMyKika = nullptr;
    QLabel *EdtMySury = nullptr;
    QLabel *EdtMyDtRange = nullptr;
    QLineEdit *EdtMyStt = nullptr;
    QLineEdit *EdtMyEnd = nullptr;
    QLineEdit *EdtMStt = nullptr;
    QLineEdit *EdtMDay = nullptr;
    QLineEdit *EdtMAdd = nullptr;
    QLineEdit *EdtMPty = nullptr;
    QLineEdit *EdtMUky = nullptr;
    QLineEdit *EdtMEtc = nullptr;
    QRadioButton *rdoMCnt = nullptr;
    QLineEdit *EdtMCnt = nullptr;
    QRadioButton *rdoMSury = nullptr;
    QLineEdit *EdtMSury = nullptr;
    QLabel *LblMTani = nullptr;
    QLineEdit *EdtMItv = nullptr;

    // False when no period of the task takes part (nothing with days, or nothing marked).
    bool Setup(const TCoScheduleMode &Mode, const TCoScheduleInfo &Info, TCoHoliday_List *Holidays,
               TCoRestday_List *Restdays, int SelectionMode, TSlObj *Task, TSlList *Tasks);
    // Centred over Owner, modal; OK when the periods were replaced.
    int Execute(QWidget *owner);

    void BtnOKClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TPeriodAdjustFields TypedFields() const;
    void ShowFields(const TPeriodAdjustFields &fields);
    void RefreshControls();
    void FieldExit(QLineEdit *field);
    // Shows the run the fields make; answers the day its last period ends.
    int Preview();
    QString DayText(int day) const;
    bool LumpSum() const;

    TCoScheduleMode m_mode;
    TCoScheduleInfo m_info;
    TCoHoliday_List *m_holidays = nullptr;
    TCoRestday_List *m_restdays = nullptr;
    TSlObj *m_task = nullptr;
    TSlList *m_tasks = nullptr;
    TCoPeriodAdjust m_adjust;
    TDtObjCalc m_calc;
    bool m_closureWeather = false;
    std::map<QLineEdit *, QString> m_entered;
};

} // namespace zq
