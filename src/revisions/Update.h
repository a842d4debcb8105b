#pragma once
// The design change to the next revision (設計書変更): the revision counter of the open design
// goes up by one, and every picked-up node with its sheets and rows keeps its quantities, formula
// blocks, row inputs and cost, schedule and overhead blocks beside the live ones as the state of
// the revision just closed. The whole change is one transaction of the work tables.
#include "revisions/RevisionBlocks.h"

#include <QString>
#include <memory>

namespace zq {

class TDbTblTool;
class TDbZQ;
class TTblATW;
class TTblTRW;
class TVstDisp;
class TVstNode;

class TUpdate
{
public:
    TUpdate();
    ~TUpdate();
    TUpdate(const TUpdate &) = delete;
    TUpdate &operator=(const TUpdate &) = delete;

    void Setup(TVstDisp &tree);
    // "変更回数を２回目にします。": the revision the run makes, in full-width digits.
    QString NextCountText();

    // The whole run: the checks (their warnings shown), the recalculation of the whole tree,
    // then, in one transaction, the re-saved schedule and the next revision. Raises on failure,
    // the work tables then as they were.
    TRevisionRun Execute(IRevisionProgress *progress = nullptr);

    // The steps of Execute.
    // True when the schedule must be re-saved first (a current period without end day);
    // HasSchedule tells whether the design holds schedule data.
    bool CheckSchedule(bool &hasSchedule);
    // True when the first top-level node carries the incomplete mark.
    bool IsIncomplete() const;
    void MakeNextRevision(IRevisionProgress *progress = nullptr);

    // Loads the schedule of the open design and stores it back, as its editor does.
    void ResaveSchedule();

private:
    void ReviseProjectBlocks(TTblATW &project);
    void ReviseNode(TVstNode *node, TTblTRW &rows);
    void ReviseNodeBlocks(TTblTRW &rows);
    void ReviseSheets(qint32 treeNo);
    void ReviseLinkedSheets(qint32 sheetNo);
    void ReviseCalcRows(TTblSLW &sheet, bool keepOldCalc, bool keepValues);
    void ReviseUnitRows(TTblSLW &sheet, bool priceSheet);
    static void KeepSheetOldCalc(TTblSLW &sheet);
    static void KeepOldCalc(TXMLTag &doc);
    static void KeepOldContractPrices(TXMLTag &doc);
    void KeepRowValues(const QString &sheetKind, TTblCLW &row);

    TVstDisp *m_tree = nullptr;
    std::unique_ptr<TDbTblTool> m_tool;
    int m_count = 0;   // the new KOJIUPCOUNT while the revision is made
    QString m_planYmd; // KOJIPLANYMD
};

} // namespace zq
