#pragma once
// 設計書データ取り込み: the work sections of the work-section management summary, up to five, in
// their display order; sections are deleted (from the attribute record and the tree records
// at once) and moved here, the order stored when the dialog closes.
#include "foundation/ui/FormEx.h"
#include "summaries/KbSel.h"

class QPushButton;
class QTreeWidget;

namespace zq {

class TDbZQ;

class TFrmKBSel : public TFormEx
{
    Q_OBJECT
public:
    TFrmKBSel(TDbZQ &db, QWidget *owner = nullptr);

    // The summary's sections, which the dialog edits in place.
    void Setup(summaries::TColObjList &sections);
    // A section was added, replaced, deleted or moved.
    bool Changed = false;
    // Every section's display order into the attribute record.
    void StoreOrder();

    QTreeWidget *LstView = nullptr;
    QPushButton *BtnAdd = nullptr, *BtnEdt = nullptr, *BtnDel = nullptr, *BtnUp = nullptr,
                *BtnDn = nullptr, *BtnClose = nullptr;

    void BtnAddClick();
    void BtnEdtClick();
    void BtnDelClick();
    void Move(int by);

private:
    void RefreshList(int select);
    void UpdateButtons();
    int Selected() const;

    TDbZQ &m_db;
    summaries::TColObjList *m_sections = nullptr;
};

} // namespace zq
