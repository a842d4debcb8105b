#pragma once
// What a tree edit changed in the view, so that a failed transaction leaves the view as the
// rolled-back tables are: nodes added are removed again, nodes moved go back to their places,
// and the records' positions, signs and marks get their old values.
#include "database/DbTblTool.h"
#include "database/MasterTables.h"
#include "mainwindow/VstDisp.h"

#include "foundation/MessageService.h"
#include <optional>
#include <unordered_map>
#include <vector>

namespace zq {

void ReviveRows(TDbTblTool &tool, const QString &table, qint32 deleteNo);
template <class T> QString TableNameOf(TDbTblTool &tool)
{
    TPooledTable<T> table(tool, std::nullopt, false);
    return table->TableName();
}

class TTreeEditState
{
public:
    explicit TTreeEditState(TVstDisp &view);
    void Added(TVstNode *node) { m_added.push_back(node); }
    // Call before Node moves.
    void Moving(TVstNode *node);
    // Call before Node's sheets change: sheets added go again, the others get back their order,
    // positions and marks.
    void KeepSheets(TVstNode *node);
    void RollBack();

private:
    void RestoreSheets();
    struct TFields
    {
        qint32 TrPNo;
        qint32 TrOrder;
        quint8 TrISlt;
        quint8 TrMrk;
    };
    struct TPlace
    {
        TVstNode *Node;
        TVstNode *Parent;
        int Index;
    };
    TVstDisp &m_view;
    std::unordered_map<const TVstNode *, TFields> m_fields;
    std::vector<TVstNode *> m_added;
    std::vector<TPlace> m_moved;
    struct TSheet
    {
        TLsObj *Entry;
        qint32 Order;
        quint8 Mark;
    };
    std::vector<std::pair<TVstNode *, std::vector<TSheet>>> m_sheets;
};

// Makes every row of the work tables T... that carries the deletion number live again.
template <class... T> void ReviveDeletedRows(TDbTblTool &tool, qint32 deleteNo)
{
    (ReviveRows(tool, TableNameOf<T>(tool), deleteNo), ...);
}

// A 細別 without group under a general 種別: its content lives in the parent's general sheet, so
// moving or deleting it needs a recalculation.
bool IsGeneralItem(const TTrObj &obj, const TTrObj *parent);

// The refusal of a paste: Name cannot go to Target (moved when Cut, else copied).
void ShowPasteRefusal(const QString &name, const QString &target, bool cut);

// The recalculation question of a level-4 edit (Verb "移動する", VerbTe "移動して" ...): in an
// editor whether to go on, else whether to recalculate now.
MsgAnswer AskRecalcQuestion(const QString &verb, const QString &verbTe, bool inEditor);
// The recalculation mode of an edit: 10 (re-total only) unless Needed, then by the question: in
// an editor Yes keeps 10 and No stops the edit (none); elsewhere Yes recalculates now (1), No
// later (3).
std::optional<int> AskRecalcMode(bool needed, const QString &verb, const QString &verbTe,
                                 bool inEditor);

} // namespace zq
