#pragma once
// A sheet editor form as the main window and the recalculation run drive it: set up on the
// sheet, shown modally, asked for its saved, rounding-saved and tree-changed flags and the common
// sheets' two variable flags, or told to store.
#include "mainwindow/SheetDispatch.h"

#include <memory>

namespace zq {

template <class TForm> class TDesignFormEditor : public ISheetEditor
{
public:
    // The form set up on the context's sheet by its SetupSheet.
    explicit TDesignFormEditor(std::unique_ptr<TForm> form, const TSheetEditorContext &context)
        : m_form(std::move(form))
    {
        m_form->SetupSheet(context.Sheet);
        if (context.XlsCtrl)
            m_form->FXlsCtrl = context.XlsCtrl;
    }
    int ShowModal() override { return m_form->ShowModalOver(nullptr); }
    TEditorResult Result() const override
    {
        TEditorResult result;
        result.Saved = m_form->FSaved;
        result.RoundingSaved = m_form->FMarumeSaved;
        result.CommonRecalc = m_form->FRecalcA;
        result.CommonTotal = m_form->FRecalcB;
        result.TreeChanged = m_form->FTreeChanged;
        return result;
    }
    void SaveData() override { m_form->SaveData(); }
    bool OutputSheet(TXlsBook &book, TAXType &entry) override
    {
        if (!m_form->FPrintOut)
            return false;
        m_form->OutputSheet(book, entry);
        return true;
    }
    TForm &Form() { return *m_form; }

private:
    std::unique_ptr<TForm> m_form;
};

} // namespace zq
