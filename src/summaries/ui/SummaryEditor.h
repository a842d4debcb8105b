#pragma once
// The part of a summary's sheet editor that every summary window shares: the window, when one
// was made, shown modally and asked for its save flags.
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "mainwindow/SheetDispatch.h"
#include "summaries/SumA.h"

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

// An editor of the 設計数量総括表 kinds: the form when one was made stores itself, a hidden run
// stores through the quantity summary's model.
template <class Form> class TSumAStoringEditor : public TSummaryEditor<Form>
{
public:
    TSumAStoringEditor(TDbZQ &db, const TSheetEditorContext &context)
        : m_db(db)
        , m_context(context)
    {
    }
    void SaveData() override
    {
        if (this->m_form)
            this->m_form->SaveData();
        else if (m_context.Sheet && m_context.Tree)
            StoreSumAHidden(m_db, *m_context.Sheet, *m_context.Tree, m_context.TreeNode,
                            m_context.RecalcMode);
    }

protected:
    TDbZQ &m_db;
    TSheetEditorContext m_context;
};

// A summary whose form is set up on the context's sheet and node, and whose hidden run stores
// through its model alone (Store, with the run's kind).
template <class Form> class TSummarySheetEditor : public TSummaryEditor<Form>
{
public:
    using THiddenStore = void (*)(TDbZQ &db, const TLsObj &sheet, int runKind);
    TSummarySheetEditor(TDbZQ &db, const TSheetEditorContext &context, THiddenStore store)
        : m_db(db)
        , m_sheet(context.Sheet)
        , m_runKind(context.RecalcMode)
        , m_store(store)
    {
        if (context.Hidden)
            return;
        this->m_form = std::make_unique<Form>(db);
        this->m_form->SetupSheet(context);
    }
    void SaveData() override
    {
        if (this->m_form)
            this->m_form->SaveData();
        else if (m_sheet)
            m_store(m_db, *m_sheet, m_runKind);
    }

private:
    TDbZQ &m_db;
    TLsObj *m_sheet;
    int m_runKind;
    THiddenStore m_store;
};

} // namespace zq
