#pragma once
// The part of a summary's sheet editor that every summary window shares: the window, when one
// was made, shown modally and asked for its save flags.
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "mainwindow/SheetDispatch.h"

#include <memory>

namespace zq {

// The table tool of the open work, for one load or save.
struct TSheetTool
{
    explicit TSheetTool(TDbZQ &db)
        : Tool(&db)
    {
        Tool.SetWorkNo(db.WorkId());
    }
    TDbTblTool Tool;
};

template <class Form> class TSummaryEditor : public ISheetEditor
{
public:
    int ShowModal() override { return m_form ? m_form->ShowModalOver(nullptr) : 0; }
    bool OutputSheet(TXlsBook &book, TAXType &entry) override
    {
        if (!m_form || !m_form->FPrintOut)
            return false;
        m_form->OutputSheet(book, entry);
        return true;
    }
    TEditorResult Result() const override
    {
        TEditorResult result;
        if (m_form) {
            result.Saved = m_form->FSaved;
            result.RoundingSaved = m_form->FMarumeSaved;
        }
        return result;
    }

protected:
    std::unique_ptr<Form> m_form; // none for a hidden run
};

} // namespace zq
