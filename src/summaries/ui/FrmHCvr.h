#pragma once
// The editor of the cover sheets 表紙 and 中表紙: a free page drawn in design mode like a free
// form, its layout kept in the sheet row, filled from the cover options while it has none; the
// print area follows the paper, and a node's level decides whether its cover prints.
#include "tablesheets/ui/FrmFree.h"

#include <QTimer>

namespace zq {

class TSheetEditorFactory;

class TFrmHCvr : public TFrmFree
{
    Q_OBJECT
public:
    explicit TFrmHCvr(TDbZQ *db, QWidget *owner = nullptr);
    ~TFrmHCvr() override;

    // The stored layout is not read at load: the cover starts blank.
    bool FClear = false;

    void LoadData() override;
    // Places the cover options' items, a 中表紙's with the paragraph Number.
    void BuildDefaultCover(const QString &number = {});
    // The print area from column 1, row 1 to what fits the paper.
    void AutoPrintArea();
    // The contents renewal: the cover laid out afresh (Clear: from a blank page) with Number,
    // then stored.
    void RenewCover(const QString &number, bool clear);
    // The level of the cover's node (-1 without one).
    int NodeLevel() const;

protected:
    bool OwnsLayout() const override { return true; }
    bool StoresLayoutInRun() const override { return true; }
    uint8_t PageItemRow(const TPropObj &item) const override;
    uint8_t CellItemRow(const TPropObj &item) const override;
    void ApplyForm(const TXMLTag &tree) override;

private:
    QTimer m_gridChange;
    bool m_inPrintArea = false;
};

// The cover editors of sheet types 1 and 2 in the program's editor factory.
void RegisterCoverEditors(TSheetEditorFactory &editors, TDbZQ &db);

} // namespace zq
