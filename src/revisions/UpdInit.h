#pragma once
// The completed-quantity creation (完成数量計算書作成): a design that went through design changes
// becomes a fresh base showing its quantities as completed. The revision counter goes back to 0,
// every node, sheet and row of the tree loses its previous-revision quantities, marks and copies
// of blocks and row values (in one transaction of the work tables); then the application date and
// construction district are applied again and the whole tree is recalculated.
#include "revisions/RevisionBlocks.h"

#include <memory>

namespace zq {

class IKEntryBatchUpdate;
class TDbTblTool;
class TTblATW;
class TTblTRW;
class TVstDisp;
class TVstNode;

class TUpdInit
{
public:
    TUpdInit();
    ~TUpdInit();
    TUpdInit(const TUpdInit &) = delete;
    TUpdInit &operator=(const TUpdInit &) = delete;

    void Setup(TVstDisp &tree);
    // The reset, the batch update of application date and construction district when one is
    // given, then the recalculation of the whole tree with the batch flag of the unit-price
    // sheets set. Raises when the reset fails, the work tables then as they were; a failed
    // recalculation has told the user itself and leaves the reset in place.
    TRevisionRun Execute(IRevisionProgress *progress = nullptr);
    void ResetRevisions(IRevisionProgress *progress = nullptr);

    // Not owned.
    IKEntryBatchUpdate *BatchUpdate = nullptr;

private:
    static void ResetProjectBlocks(TTblATW &project);
    void ResetNode(TVstNode *node, TTblTRW &rows);
    static void ResetNodeBlocks(TTblTRW &rows);
    void ResetSheets(qint32 treeNo);
    void ResetLinkedSheets(qint32 sheetNo);
    void ResetCalcRows(qint32 sheetNo, bool clearOldCalc, const QString &kind);
    void ResetUnitRows(qint32 sheetNo, bool clearBlocks, bool priceSheet);
    static void ClearSheetOldCalc(TTblSLW &sheet);
    static void ClearOldCalc(TXMLTag &doc);
    static void DropOldContractPrices(TXMLTag &doc);
    static void DropRowValues(int kind, TXMLTag &doc);

    TVstDisp *m_tree = nullptr;
    std::unique_ptr<TDbTblTool> m_tool;
};

} // namespace zq
