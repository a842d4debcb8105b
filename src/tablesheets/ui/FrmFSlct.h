#pragma once
// フリーフォーム一覧: the modal list from which one free form is picked by name, the forms of the
// open design's folder or the stored forms of another design.
#include "output/ui/StoredListForm.h"
#include "tablesheets/FreeFormList.h"

namespace zq {

class TFrmFSlct : public TStoredListForm
{
    Q_OBJECT
public:
    explicit TFrmFSlct(QWidget *owner = nullptr);

    // Fills the list with the forms given, in their stored order.
    void Setup(std::vector<TFreeFormEntry> entries);
    const QString &ChosenName() const { return m_chosen; }
    // Modal over Owner, where the last list stood (else centred), with its column widths:
    // mrChosen, mrCancel or mrBack.
    int Execute(QWidget *owner);
    // Keeps the placement and the column widths for the next list.
    void done(int result) override;

protected:
    void SelectClick() override { SelectKojiClick(); }

private:
    void Fill();
    void SelectKojiClick();
    void ListViewColumnClick(int col);

    TFreeFormList m_list;
    QString m_chosen;
};

} // namespace zq
