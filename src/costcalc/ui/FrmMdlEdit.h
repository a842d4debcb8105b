#pragma once
// "細別条件入力": the entry of a condition answer that takes a number or a free text.
#include "mainwindow/ui/DialogParts.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zq {

struct TTrMdlObj;

class TFrmMdlEdit : public TEntryDialog
{
    Q_OBJECT
public:
    explicit TFrmMdlEdit(QWidget *owner = nullptr);

    void Setup(TTrMdlObj &answer);
    // Centred over Owner; 1 (OK) when the answer was changed.
    int ShowModalOver(QWidget *owner);
    void EnableCommands(bool enabled);

    QLabel *LblMess = nullptr;
    QLineEdit *EdtMain = nullptr;
    QWidget *PnlTani = nullptr;
    QLabel *LblTani = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BtnOKClick();
    bool IsNumber() const;

    TTrMdlObj *m_answer = nullptr;
};

} // namespace zq
