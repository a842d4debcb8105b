#pragma once
// The question before the plan assist, with the choice of the standard plan database or the
// user's own; the choice is remembered in the program's INI file when the standard database
// exists.
#include "controls/ui/FrmCoBaseDlg.h"

class QRadioButton;

namespace zq {

class TFrmCoPlnAstDlg : public TFrmCoBaseDlg
{
    Q_OBJECT
public:
    // IniFileName: the program's INI file when empty; nothing is read or written when the file
    // does not exist.
    explicit TFrmCoPlnAstDlg(QWidget *owner = nullptr, const QString &iniFileName = QString());

    // Without the standard database no choice is shown and the user's own is taken.
    void Setup(bool standardExists, const QString &text, int flags);

    QRadioButton *rdoMDBHyojun = nullptr; // 標準工事
    QRadioButton *rdoMDBDokuji = nullptr; // 独自工事

private:
    void BtnOKClick();

    QString m_iniFileName;
    bool m_standardExists = true;
    QWidget *m_choices = nullptr;
};

} // namespace zq
