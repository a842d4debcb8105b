#pragma once
// 工程の接続: the predecessors (接続), link point and link days of one period with its own start,
// days, added days and crews; every change is worked out at once on a scratch copy so that the
// resulting start, end, rain and other days show before 変更 writes the settings back.
#include "mainwindow/ui/DialogParts.h"
#include "schedule/editor/CoEditCore.h"
#include "schedule/model/PeriodCalc.h"

#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QRadioButton;
class QToolButton;

namespace zq {

class TFrmCoTreeXCO;

class TFrmCoLnkXCO : public TEntryDialog
{
    Q_OBJECT
public:
    explicit TFrmCoLnkXCO(QWidget *owner = nullptr);

    QLineEdit *EdtMyDtRange = nullptr, *EdtMySaib = nullptr, *EdtMyKika = nullptr,
              *EdtMySury = nullptr, *EdtMyStt = nullptr, *EdtMyEnd = nullptr;
    QToolButton *BtnMyStt = nullptr, *BtnMyEnd = nullptr;
    QLineEdit *EdtMStt = nullptr, *EdtMDay = nullptr, *EdtMAdd = nullptr, *EdtMPty = nullptr,
              *EdtMUky = nullptr, *EdtMEtc = nullptr;
    QRadioButton *rdoMStt = nullptr, *rdoMyDt = nullptr;
    QCheckBox *ChkPTop = nullptr;
    QListWidget *ALstDisp = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *PMIns = nullptr, *PMEdit = nullptr, *PMDel = nullptr;
    QLineEdit *EdtKosy = nullptr, *EdtSyub = nullptr, *EdtSaib = nullptr, *EdtKika = nullptr,
              *EdtTani = nullptr, *EdtSNum = nullptr, *EdtDStt = nullptr, *EdtDEnd = nullptr;
    QLabel *LblDtRange = nullptr, *LblDay = nullptr;
    QComboBox *ListKubnName = nullptr;
    QLineEdit *EdtDay = nullptr;

    // False (after the message) when a period marked in the chart cannot become a predecessor;
    // the dialog is then not shown.
    bool Setup(const TCoScheduleMode &Mode, const std::vector<std::unique_ptr<TCoNode>> *Nodes,
               TCoHoliday_List *Holidays, TCoRestday_List *Restdays, TDtObj *Period, TSlObj *Task,
               TSlList *Tasks, const TCoScheduleInfo &Info);
    int Execute(QWidget *owner);
    const TPaList &WorkingLinks() const { return m_working; }

    // The tree dialog of one more predecessor; tests answer it, else it is shown modally.
    std::function<int(TFrmCoTreeXCO &dialog)> RunTreeDialog;
    void AddPredecessor();
    void DeletePredecessor();
    void BtnOKClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AddLinkRow(const TPaItem &link);
    void RefreshControls();
    void Recalc();
    void RecalcTakingStart();
    void ShowResults();
    void ShowLinkInfo();
    void FieldExit(QLineEdit *field);
    void DateExit(QLineEdit *field);
    void LinkPointChange();
    QString DayText(int day) const;
    // Empty for a day not set.
    QString DayText(const QString &day) const;
    QString RangeText(const TDtObj &period, const QString &end) const;
    bool HasLinks() const;

    TCoScheduleMode m_mode;
    const std::vector<std::unique_ptr<TCoNode>> *m_nodes = nullptr;
    TCoScheduleInfo m_info;
    TCoHoliday_List *m_holidays = nullptr;
    TCoRestday_List *m_restdays = nullptr;
    TDtObj *m_period = nullptr;
    TSlObj *m_task = nullptr;
    TSlList *m_tasks = nullptr;
    TDtObjCalc m_calc;
    TPaList m_working;
    std::map<QObject *, QString> m_entered;
    int m_enteredPoint = 1;
    bool m_refreshing = false;
};

} // namespace zq
