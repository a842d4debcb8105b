#pragma once
// A table editor embedded in a formula sheet, as the formula sheet asks for it by the sheet's
// base kind: it works on the sheet's calculation-sheet item, heads its print-out from the formula
// sheet's own sheet row, and writes it into the formula sheet's print book.
#include "calcsheets/ui/CalcSheetServices.h"
#include "output/XlsCtrl.h"

#include <memory>

namespace zq {

class TDbZQ;

template <class TForm> class TTableEmbedded : public calcsheets::IEmbeddedSheetEditor
{
public:
    // Db: the work tables the sheet reads beside its item (a connected free form's folder).
    explicit TTableEmbedded(const calcsheets::TEmbeddedSheetContext &context, TDbZQ *db = nullptr)
        : m_form(std::make_unique<TForm>(db))
    {
        m_form->HostSheetRow = context.HostSheetRow;
        m_form->SetupEmbedded(*context.Item, context.LinkMode);
        m_form->FXlsCtrl = context.XlsCtrl;
    }
    int ShowModal(QWidget *owner) override { return m_form->ShowModalOver(owner); }
    bool Modified() const override { return m_form->FSaved; }
    void SaveData() override { m_form->SaveData(); }
    bool OutputSheet(TXlsBook &book, TAXType &entry) override
    {
        m_form->OutputSheet(book, entry);
        return true;
    }

private:
    std::unique_ptr<TForm> m_form;
};

} // namespace zq
