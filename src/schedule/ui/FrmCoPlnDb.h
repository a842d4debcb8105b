#pragma once
// 工程表登録: the schedule's links stored as a plan of the user's own plan database, under the
// construction period, categories and name shown (and editable) here.
#include "mainwindow/ui/DialogParts.h"
#include "schedule/model/CoLibData.h"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace zq {

class TCoEditCore;
class TTAbList;

class TFrmCoPlnDb : public TEntryDialog
{
    Q_OBJECT
public:
    explicit TFrmCoPlnDb(QWidget *owner = nullptr);

    QLineEdit *EdtKojiName = nullptr, *EdtKokiDateStt = nullptr, *EdtKokiDateEnd = nullptr,
              *EdtKokiDay = nullptr, *EdtJigoKubn = nullptr, *EdtKojiKubn = nullptr;
    QToolButton *BtnCalKokiDateStt = nullptr, *BtnCalKokiDateEnd = nullptr;
    QComboBox *CmbKubnTAb = nullptr;

    // The editor's tasks and rows are read from Core when the plan is stored.
    void Setup(const TCoScheduleMode &Mode, TCoEditCore &Core, const QString &DatabasePath,
               const TTAbList &Categories);
    int Execute(QWidget *owner);
    void BtnOKClick();

private:
    void DateExit(QLineEdit *field);
    bool Refuse(QWidget *field, const QString &text);

    TCoEditCore *m_core = nullptr;
    QString m_path;
};

} // namespace zq
