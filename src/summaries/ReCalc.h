#pragma once
// The recalculation run: collects a subtree's nodes and sheets, has the editor of each sheet the
// mode selects rebuild and store it without a window, in calculation order, then re-derives the
// content flags of the collected nodes and of the nodes above them.
#include "formula/CalcOrder.h"
#include "formula/rules/ProjectCosts.h"
#include "mainwindow/VstCalcTree.h"

#include <QString>
#include <optional>
#include <vector>

class QObject;

namespace zq {

class TDbTblTool;
class TDbZQ;
class TSheetEditorFactory;
class TTblTRW;
class TVstDisp;
class TVstNode;

// What the run shows while it works.
class IReCalcProgress
{
public:
    virtual ~IReCalcProgress() = default;
    virtual void SetMessage(const QString &text) = 0;
    // The bar runs 0..100; a position equal to the current one changes nothing.
    virtual void SetPosition(int position) = 0;
    virtual int Position() const = 0;
    // Lets pending window messages run (repaints between the sheets).
    virtual void ProcessMessages() = 0;
};

// The editor type that recalculates a sheet of Kind in Mode; 0 when the sheet gets no editor.
int ReCalcEditorType(int kind, int mode);
// Whether the editor of Type sets the picked-up signs again when a linked run stores its sheet:
// the general calculation sheet those of its node and items, the price sheet its node's.
bool ReCalcEditorSetsPickUp(int type);

class TReCalcRun
{
public:
    TReCalcRun(TDbZQ &db, const TSheetEditorFactory &editors);
    // Clears the database's linkage-selection flag.
    ~TReCalcRun();
    TReCalcRun(const TReCalcRun &) = delete;
    TReCalcRun &operator=(const TReCalcRun &) = delete;

    // Keeps the arguments (Node nullptr: from the first top-level node), hands LinkFlag to the
    // database and reads the open work's linkage class, plan date and construction area.
    // SheetFilter, when given, limits the run to those sheets.
    void Setup(TVstDisp *tree, TVstNode *node, int mode, TSimlAnsList *data, bool linkFlag,
               std::optional<std::vector<const TLsObj *>> sheetFilter = std::nullopt);
    // The whole run; an exception ends it with the database's run flags reset.
    void Run(IReCalcProgress &progress);

    // The window the hidden editors are created over.
    QObject *EditorOwner = nullptr;

    int RenkeiKubn() const { return m_renkeiKubn; }
    const QString &PlanYmd() const { return m_planYmd; }
    const TFSekoChikuItem &SekoChiku() const { return m_sekoChiku; }

private:
    struct TPass;
    bool LinkSelection() const;
    void Collect(TVstNode *node);
    void CollectSubtree(TVstNode *node);
    void CollectNode(TVstNode *node);
    void StoreNodeState(TVstNode *node, TTblTRW &table);
    void ClearPickUp();
    void ProcessLists(IReCalcProgress &progress);
    void RecalcSheet(TPass &pass, const TOdrCalcItem &entry);
    bool ModeSelects(int mode, const TLsObj &sheet);
    void RunEditor(TPass &pass, const TOdrCalcItem &entry, int type);
    void TreePass(IReCalcProgress &progress);

    TDbZQ &m_db;
    const TSheetEditorFactory &m_editors;
    TVstDisp *m_tree = nullptr;
    TVstNode *m_start = nullptr;
    int m_mode = 0;
    TSimlAnsList *m_data = nullptr;
    std::optional<std::vector<const TLsObj *>> m_filter;
    int m_renkeiKubn = 0;
    QString m_planYmd;
    TFSekoChikuItem m_sekoChiku;
    std::unique_ptr<TVstCalcTree> m_calcTree;
    TVstCalcList m_sheets;
    TVstCalcList m_nodes;
    std::unique_ptr<TDbTblTool> m_tool;
};

} // namespace zq
