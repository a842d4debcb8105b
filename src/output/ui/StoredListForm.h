#pragma once
// The modal list from which one stored entry of a design is taken (free forms, Excel books):
// the label, a three-column list (名　称, 摘　要, 状　態) wide enough for its columns, and the
// buttons 選　択, キャンセル and 戻　る.
#include "foundation/ui/FormEx.h"

class QPushButton;
class QTreeWidget;

namespace zq {

class TStoredListForm : public TFormEx
{
    Q_OBJECT
public:
    enum { mrChosen = 1, mrCancel = 2, mrBack = 4 };

    TStoredListForm(QWidget *owner, const QString &objectName, const QString &caption);

    // Centred over Owner, modal: mrChosen, mrCancel or mrBack.
    int Execute(QWidget *owner);

    QTreeWidget *ListView = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;
    QPushButton *BtnBack = nullptr;

protected:
    // The choice of the current row: OK and a double-click.
    virtual void SelectClick() = 0;
};

} // namespace zq
