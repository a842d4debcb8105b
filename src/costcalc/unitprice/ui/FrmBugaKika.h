#pragma once
// "規格番号入力": the 規格番号 of a productivity item, chosen from the master's
// list or typed; a typed number the list does not hold is emptied when the field is left.
#include "costcalc/unitprice/BugaKika.h"
#include "mainwindow/ui/DialogParts.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace zq::unitprice {

class TFrmBugaKika : public TEntryDialog
{
    Q_OBJECT
public:
    explicit TFrmBugaKika(QWidget *owner = nullptr);

    // Fills the list from the master.
    void Setup(TDbTblTool &tool, int systemKubn, const QString &jichitaiCode,
               const QString &itemCode, const QString &masterDate);
    // Fills the list with Records.
    void Setup(TLstMbkObj records);
    void SetKikaNum(const QString &text);
    QString GetKikaNum() const { return m_model.GetKikaNum(); }
    QString GetKikaName() const { return m_model.GetKikaName(); }
    const TBugaKika &Model() const { return m_model; }
    // Centred over Owner; modal.
    int ShowModal(QWidget *owner);

    QLabel *LblKikaNum = nullptr;
    QLineEdit *EdtKikaNum = nullptr;
    QComboBox *CmbKikaNum = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowChoice();
    void CmbKikaNumChange(int index);
    void EdtKikaNumExit();
    void BtnOKClick();

    TBugaKika m_model;
};

} // namespace zq::unitprice
