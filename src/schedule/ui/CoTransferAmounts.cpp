// The schedule's amount transfer: the amounts of the design's cost build-up sheet into the
// 金額 of the tasks and their sum into the schedule's 直接工事費.
#include "schedule/ui/FrmCoEditOPT.h"

#include "controls/TrNodeRules.h"
#include "controls/VstTree.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "costcalc/printouts/LibSekPaPrnOpt.h"
#include "costcalc/printouts/LibSekPaPrnOptGS.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/TreeRecords.h"
#include "mainwindow/VstDisp.h"

#include <QGuiApplication>
#include <QScopeGuard>

namespace zq {

using namespace coedit;
using namespace sched;

namespace {

// The first record of each key wins, as the list's key search finds it.
template <class TList> std::map<qint32, Extended> AmountsByKey(const TList &list)
{
    std::map<qint32, Extended> amounts;
    // With two records of key 5, amounts 100 and then 300, try_emplace leaves the 100 in place.
    for (int i = 0; i < list.Count(); ++i)
        amounts.try_emplace(list.GetItem(i)->Key, list.GetItem(i)->Kingaku);
    return amounts;
}

} // namespace

// Returns an empty map when no main tree is open or its root is no summary sheet. The caller then
// finds no key and sets the amounts it may write to "0".
std::map<qint32, Extended> TFrmCoEditOPT::CostSheetAmounts(int source)
{
    if (!m_mainTree)
        return {};
    TVstTree &tree = m_mainTree->Tree();
    TVstNode *root = tree.GetFirst();
    // Nodes without a record are stepped over, and the walk stops at the first record of level -1
    // or at the end of the tree.
    while (root && (!GetTrObj(root) || GetTrObj(root)->TrLvl != -1))
        root = root->GetNext();
    if (!root || !costsheet::PickedSheet(*GetTrObj(root), costsheet::kSummarySheetType))
        return {};
    costsheet::TSethubiSheet sheet(m_db, tree,
                                   source == 2 ? costsheet::cmRoughCost : costsheet::cmPublicWorks);
    sheet.Setup();
    // A sheet that stored what it recomputed while opening leaves the design to be saved.
    if (sheet.Modified)
        m_db.Modified = true;
    if (source == 2) {
        printouts::TSekPaPrnOptGSList_GSU rough;
        sheet.FillPrintRoughCost(&rough);
        return AmountsByKey(rough);
    }
    printouts::TSekPaPrnOptList_UWK breakdown;
    sheet.FillPrintBreakdown(&breakdown);
    return AmountsByKey(breakdown);
}

void TFrmCoEditOPT::TransferAmounts(int source)
{
    const QString question =
        source == 1 ? QStringLiteral("公共工事費算出（代価表積み上げ）の金額を転記します。\r\n"
                                     "よろしいですか？")
                    : QStringLiteral("概算工事費算出表の金額を転記します。\r\nよろしいですか？");
    if (Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm), question, MsgButtons::YesNo,
                        MsgAnswer::No) != MsgAnswer::Yes)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every way out of the function, also when a step below
    // throws.
    const auto cursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    const std::map<qint32, Extended> amounts = CostSheetAmounts(source);
    TCoEditCore &core = Core();
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    TPooledTable<TTblTRW> trw(tool, std::nullopt, true);
    Extended sum = 0;
    // BodyRows() leaves out the head rows, so they are added for the last sheet row: 10 body rows
    // under 2 head rows end at row 12.
    for (int row = kFirstBodyRow; row <= core.BodyRows() + kHeadRows; ++row) {
        TSlObj *task = core.TaskOfRow(row);
        if (!task || !task->Node || task->Node->TrLvl != 4)
            continue;
        TTlObj &set = TaskKindData(core.Mode, *task);
        // A protected amount is not overwritten, but it still enters the sum below.
        if (core.Data->GetCell(kColAmount, row, 0)->Protect == 0) {
            // Starting from "0" resets a task that has no match, so an amount from an earlier
            // transfer does not stay behind.
            QString amount = QStringLiteral("0");
            // Only items of the tally classes "00" and "01" are priced; an empty class reads
            // as "00", as everywhere in the design.
            if (task->NormalTask != 0 && FindRowByKey(*trw, task->TaskNo)) {
                TFTrDruvoItem tally;
                ParseTallyClasses(trw->GetString(trwSYUKEITAIKUBN), {}, {}, tally);
                const auto found = amounts.find(task->TaskNo);
                if (tally.Kind <= 1 && found != amounts.end())
                    amount = FloatToPlainStr(found->second);
            }
            set.Amount = amount;
            core.WriteSheetCell(kColAmount, set, &CompareKindData(core.Mode, *task), *task, row);
        }
        // The sum is read back from the stored text, so it equals what the tasks hold. A written
        // 1000, a protected 500 and an unmatched task give 1500.
        sum += StrToFloatSafe(set.Amount);
    }
    // The sum has to be in the document before RecalcSchedule runs, so that the recalculation can
    // already see it.
    core.Doc.WriteFloat(core.Doc.ForceNode(core.Doc.ForceRoot(), {kMirrorBlock}), sum,
                        QStringLiteral("直接工事費"));
    {
        // The inner block makes EndUpdate run before SetModified, and the guard pairs it with
        // BeginUpdate even if the recalculation throws.
        BeginUpdate(false);
        const auto done = qScopeGuard([this] { EndUpdate(1); });
        RecalcSchedule(0);
        SetTitle();
    }
    SetModified(true);
}

} // namespace zq
