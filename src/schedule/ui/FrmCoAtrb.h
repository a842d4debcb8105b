#pragma once
// 工事情報等入力: the project attributes of a schedule (name and place of the works, construction
// period with its day count, schedule start, target work class with its preparation and clean-up
// days, rain-and-holiday rate, direct cost), read from and stored into the schedule document; a
// changed rate may be passed on to the tasks.
#include "mainwindow/ui/DialogParts.h"
#include "schedule/model/CoAttributes.h"

#include <functional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace zq {

class TFrmCoAtrbDlg1;

class TFrmCoAtrb : public TEntryDialog
{
    Q_OBJECT
public:
    explicit TFrmCoAtrb(QWidget *owner = nullptr);

    QLineEdit *EdtKojiName = nullptr, *EdtKojiTisaki = nullptr;
    QLineEdit *EdtKokiDateStt = nullptr, *EdtKokiDateEnd1 = nullptr, *EdtKokiDateEnd2 = nullptr,
              *EdtKokiDay = nullptr;
    QToolButton *BtnCalKokiDateStt = nullptr, *BtnCalKokiDateEnd1 = nullptr,
                *BtnCalKokiDateEnd2 = nullptr, *BtnCalKoteiDateStt = nullptr;
    QLabel *LblKojiUpCount = nullptr, *LblKokiDay = nullptr;
    QLineEdit *EdtJigoKubn = nullptr, *EdtKojiKubn = nullptr;
    QWidget *PnlData_SbkCd = nullptr;
    QComboBox *CmbSbkCd = nullptr;
    QLineEdit *EdtKoteiDateStt = nullptr;
    QComboBox *CmbKubnTAb = nullptr;
    QLineEdit *EdtJunbi = nullptr, *EdtAtoka = nullptr, *EdtUkyu = nullptr, *EdtKojihi = nullptr;
    QLabel *LblKojihiZenk = nullptr;

    // PresetRate: a calculated rate put into the rate field (empty: none). Tasks may be nullptr
    // (a new schedule), then the rate reaches no task.
    void Setup(const TCoScheduleMode &Mode, TXMLTag *Document, const QString &PresetRate,
               TSlList *Tasks, const TTAbList *Categories);
    int Execute(QWidget *owner);
    // The question how a changed rate is passed on; tests answer it, else it is shown modally.
    std::function<int(TFrmCoAtrbDlg1 &dialog)> RunRateQuestion;
    void BtnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
    // Escape, キャンセル or closing with typed changes asks first.
    void reject() override;

private:
    void Arrange();
    void DateExit(QLineEdit *field);
    void KokiDayChange();
    void RecalcDayCount();
    void CategoryExit();
    bool Refuse(QLineEdit *field, const QString &text);
    TCoAttributes Fields() const;
    QStringList Snapshot() const;

    TCoScheduleMode m_mode;
    TXMLTag *m_doc = nullptr;
    TSlList *m_tasks = nullptr;
    const TTAbList *m_categories = nullptr;
    TCoAttributes m_loaded;
    QString m_oldRate;
    QStringList m_shown; // the fields as Setup filled them
    int m_categoryIndex = -1;
    QGridLayout *m_koki = nullptr;
    QGridLayout *m_grid = nullptr;
    int m_kokiRow = 0;
};

} // namespace zq
