#include "summaries/ui/FrmSumA.h"

#include "summaries/SumA.h"

namespace zq {

namespace {

// A summary stored by a hidden run through the model alone.
class TSumAHiddenEditor : public ISheetEditor
{
public:
    TSumAHiddenEditor(TDbZQ &db, const TSheetEditorContext &context)
        : m_db(db)
        , m_context(context)
    {
    }
    int ShowModal() override { return 0; }
    TEditorResult Result() const override { return {}; }
    void SaveData() override
    {
        if (m_context.Sheet && m_context.Tree)
            StoreSumAHidden(m_db, *m_context.Sheet, *m_context.Tree, m_context.TreeNode,
                            m_context.RecalcMode);
    }

private:
    TDbZQ &m_db;
    TSheetEditorContext m_context;
};

} // namespace

void RegisterSumAEditors(TSheetEditorFactory &editors, TDbZQ &db)
{
    for (const int type : {258, 259})
        editors.RegisterHidden(type, [&db](const TSheetEditorContext &context) {
            return std::unique_ptr<ISheetEditor>(std::make_unique<TSumAHiddenEditor>(db, context));
        });
}

} // namespace zq
