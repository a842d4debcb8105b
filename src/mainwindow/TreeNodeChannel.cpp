// The editors' channel of tree editing: one node held as cut or copied, pasted by the editors'
// level rules through the same move and copy steps as the main window's paste.
#include "database/DbTblTool.h"
#include "database/MasterTables.h"
#include "formula/rules/CorrectionRules.h"
#include "foundation/MessageService.h"
#include "mainwindow/TreeEditState.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>

namespace zq {

// Decides whether r may become a sibling of t (same level) or its child (one level below). The
// mismatch applies at level 4: with r.TrGrp 0 beside a t whose TrGrp is 5, a copy is allowed with
// Convert set, while a cut is allowed only if both have the same TrPNo. Under a parent the test is
// reversed: the two mismatch when both TrGrp are zero or both are not.
TEditorPasteRule EditorPasteRule(const TTrObj &r, const TTrObj &t, bool cut)
{
    TEditorPasteRule rule;
    bool mismatch = false;
    bool ownPlace = false;
    if (r.TrLvl == t.TrLvl) {
        mismatch = r.TrLvl == 4 && (r.TrGrp == 0) != (t.TrGrp == 0);
        ownPlace = r.TrPNo == t.TrPNo;
    } else if (r.TrLvl == t.TrLvl + 1) {
        mismatch = r.TrLvl == 4 && (r.TrGrp == 0) == (t.TrGrp == 0);
        ownPlace = r.TrPNo == t.TrNo;
    } else {
        return rule;
    }
    rule.Allowed = true;
    if (mismatch) {
        if (cut)
            rule.Allowed = r.TrGrp == 0 && ownPlace;
        else
            rule.Convert = true;
    }
    return rule;
}

void TVstDisp::ClearClipboard()
{
    // The marks come off first, because the items are what names the nodes.
    for (const TVstClipItem &item : m_editClip.Items())
        SetCutSubtree(item.Node, false);
    m_editClip.Clear();
}

void TVstDisp::CutNode(TVstNode *node)
{
    TTrObj *r = Record(node);
    if (!r)
        return;
    if (const QString refusal = EditRefusal(*r, QStringLiteral("切り取り"), false);
        !refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    // Reached only after the refusal check, so a refused cut leaves the node held before as it
    // was.
    ClearClipboard();
    m_editClip.AddNew() = {node, r, true};
    SetCutSubtree(node, true);
}

void TVstDisp::CopyNode(TVstNode *node)
{
    TTrObj *r = Record(node);
    if (!r)
        return;
    ClearClipboard();
    m_editClip.AddNew() = {node, r, false};
    SetCutSubtree(node, false);
}

void TVstDisp::PasteNode(TVstNode *target, bool after, bool inEditor)
{
    const TTrObj *t = Record(target);
    if (!m_editClip.HasItems() || !t)
        return;
    const TVstClipItem item = m_editClip.Items().front();
    const TTrObj &r = *item.Obj;
    const TEditorPasteRule rule = EditorPasteRule(r, *t, item.Cut);
    // The record the item would come to lie under. A sibling paste beside a node whose parent has
    // no record is refused below.
    const TTrObj *container = r.TrLvl == t->TrLvl ? Record(target->GetParent()) : t;
    if (!rule.Allowed || !container || !IsSyukeiAllowed(r.TrLvl, r.TrSyukei, container->TrSyukei) ||
        (item.Cut && item.Node == target)) {
        ShowPasteRefusal(item.Node->Text(), target->Text(), item.Cut);
        return;
    }
    TVstNode *oldParent = item.Node->GetParent();
    // Only a cut takes content away from the old parent, so a copy never needs the question. No
    // mode means the user stopped, and nothing has been changed yet.
    const std::optional<int> mode =
        AskRecalcMode(item.Cut && IsGeneralItem(r, Record(oldParent)), QStringLiteral("移動する"),
                      QStringLiteral("移動して"), inEditor);
    if (!mode)
        return;

    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    tool.Formula = m_db.FormulaServices.get();
    // Built before the try block, so it holds the values from before the paste and the handler can
    // reach it.
    TTreeEditState state(*this);
    TVstNode *n = nullptr;
    try {
        TMyTransaction tx(m_db);
        m_tree.BeginUpdate();
        // Declared after the transaction, so on a throw the update ends first, then the
        // transaction is destroyed, and only then does RollBack run.
        const auto endUpdate = qScopeGuard([&] { m_tree.EndUpdate(); });
        n = PasteEntry(item, target, after, rule.Convert, tool, state);
        {
            TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
            StoreChildPositions(n->GetParent(), *rows);
        }
        UpdateParentFlagsWithTool(oldParent, tool);
        UpdateParentFlagsWithTool(n, tool);
        if (Record(n)->TrISlt == 1)
            SetPickUp(n->GetParent(), 1, &tool);
        tx.Commit();
    } catch (...) {
        state.RollBack();
        ClearClipboard();
        throw;
    }
    m_db.Modified = true;
    // Copies are dropped as well as cuts, so one cut or copy serves one paste.
    ClearClipboard();
    SelectNode(n);
    RecalcAfterEdit(oldParent, *mode, nullptr);
}

} // namespace zq
