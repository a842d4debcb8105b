#pragma once
// フリーフォーム一覧: the modal list from which one free form is picked by name, the forms of the
// open design's folder or the stored forms of another design.
#include "foundation/ui/FormEx.h"
#include "tablesheets/FreeFormList.h"

class QPushButton;
class QTreeWidget;

namespace zq {

class TFrmFSlct : public TFormEx
{
    Q_OBJECT
public:
    enum { mrChosen = 1, mrCancel = 2, mrBack = 4 };

    explicit TFrmFSlct(QWidget *owner = nullptr);

    // Fills the list with the forms given, in their stored order.
    void Setup(std::vector<TFreeFormEntry> entries);
    // Centred over Owner, modal: mrChosen, mrCancel or mrBack.
    int Execute(QWidget *owner);
    const QString &ChosenName() const { return m_chosen; }

    QTreeWidget *ListView = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;
    QPushButton *BtnBack = nullptr;

private:
    void Fill();
    void SelectKojiClick();
    void ListViewColumnClick(int col);

    TFreeFormList m_list;
    QString m_chosen;
};

} // namespace zq
