#pragma once
// What the unit-price sheet does with the answers of a level-4 node (細別条件入力): items of
// package answers are selected or created, the answers are handed down to their conditions and
// their rows rebuilt; and whether the productivity module may run on the focused item.
#include "costcalc/productivity/STModule.h"

namespace zq {

// The unit-price sheet as the level-4 answers change it.
class IL4Sheet : public ISTSheet
{
public:
    virtual std::vector<TVstNode *> AllNodes() = 0;
    virtual std::vector<TVstNode *> TopNodes() = 0;
    // A new user material code of the work.
    virtual QString NewMaterialCode() = 0;
    // The item's rounding and unit-conversion rounding from the material master.
    virtual void ApplyMaterialRounding(calcsheets::TSbtItem &item) = 0;
    // Rebuilds the rows of the node's item (the node reload) and cascades its selection.
    virtual void LoadNodeRows(TVstNode *node) = 0;
};

// The project values the hand-over needs.
struct TL4ApplyContext
{
    int SystemKubn = 0;
    QString JichitaiCode;
    QString L4Ymd; // the sheet's 細別-condition date
};

// Deselects every item, then selects (or creates) the items the package answers of the node's
// stored answers name, hands the answers down to them and reloads their rows. FindAnswer gives
// the answer record of the dialog (question, answer). True when an item was selected or made.
bool ApplyL4Answers(IL4Sheet &sheet, const TTrObj &node, const TL4ApplyContext &context,
                    const std::function<TTrMdlObj *(int, int)> &findAnswer, TDbTblTool &tool);

// Whether the productivity module can run on the focused item: one selected node, a composite
// item with an item, on a 代価表 not a special code nor an updated item of a revision.
bool CanRunProductivityModule(const TVstNode *focused, int selectedCount, bool priceTable,
                              bool revised);
// The date the module prices at: a 代価表 item's own price date, else the project's master date.
QString ProductivityModuleDate(const calcsheets::TSbtItem &item, bool priceTable,
                               const QString &masterYmd);

} // namespace zq
