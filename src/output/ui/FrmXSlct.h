#pragma once
// "Excelブック一覧": the books of another design's Excel folder, one of which is taken.
#include "output/XlsFolder.h"
#include "output/ui/StoredListForm.h"

namespace zq {

class TFrmXSlct : public TStoredListForm
{
    Q_OBJECT
public:
    explicit TFrmXSlct(QWidget *owner = nullptr);

    void Setup(std::vector<TStoredBook> books);
    // The EXCELNO of the chosen book.
    int ChosenKey() const { return m_chosen; }

protected:
    void SelectClick() override;

private:
    std::vector<TStoredBook> m_books;
    int m_chosen = 0;
};

} // namespace zq
