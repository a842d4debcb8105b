#pragma once
// The choice of a history slot to open or to save into (履歴管理), with the remark (摘要) of a
// slot edited in its own small dialog. Remarks change in the caller's list at once; saving fills
// the chosen slot with the period of the schedule being edited.
#include "foundation/ui/FormEx.h"
#include "schedule/model/ScheduleLists.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;

namespace zq {

class TFrmCoBiko : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmCoBiko(QWidget *owner = nullptr);

    QLineEdit *InpBiko = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;

    void SetCoBiko(const QString &text);
    QString GetCoBiko() const;
    int Execute(QWidget *owner);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // キャンセル, Escape and the window's close drop a changed remark only when the user says so.
    void reject() override;

private:
    QString m_given;
};

class TFrmCoHisXCO : public TFormEx
{
    Q_OBJECT
public:
    enum TMode { Open = 0, Save = 1 };

    explicit TFrmCoHisXCO(QWidget *owner = nullptr);

    QLabel *LblMes = nullptr;
    QLabel *LblPlan = nullptr;
    QTreeWidget *LstHistory = nullptr;
    QPushButton *EditButtom = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QStatusBar *StatusBar = nullptr;

    void Setup(TCoHisLst *list, int mode);
    int Execute(QWidget *owner);
    // The slot to open, or the slot just filled; -1 until one is chosen.
    int ChosenIndex() const { return m_chosen; }

    void EditButtomClick();
    void OkButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FillHistoryList();
    // The slot of the selected row, or -1.
    int SelectedSlot() const;
    // The remark dialog over this one; false when it was cancelled.
    bool EditRemark(QString &remark);

    TCoHisLst *m_list = nullptr;
    int m_mode = Open;
    int m_chosen = -1;
    bool m_fitted = false;
};

} // namespace zq
