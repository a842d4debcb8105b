/*
 * Walks the project record, the tree nodes, their sheets and the sheets' rows in one transaction
 * and removes what TUpdate left there as previous values. Setup has to run first, because each
 * later step uses the tree and the table tool it stores. Execute opens the transaction and
 * ResetRevisions hands callbacks to WalkRevision, which lead from a node to its sheets and on
 * through linked sheets to the rows. Block documents are read from a field with DocumentOf,
 * changed in memory and written back with StoreDocument before the record is posted.
 */
#include "revisions/UpdInit.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"
#include "mainwindow/KEntry.h"
#include "mainwindow/VstDisp.h"

namespace zq {

namespace {

const QString kBlCalc = QStringLiteral("%blcalc");
const QString kContract = QStringLiteral("%blktankakeiyaku");
const QString kContractOld = QStringLiteral("%blztankakeiyaku");
const QString kGenk = QStringLiteral("%blgenk");

// Deletes the first child Name of each parent that exists.
void DeleteFirst(TXMLTag &doc, TXMLNode *parent, std::initializer_list<const char *> names)
{
    // Callers pass the result of a FindNode straight in, so a parent that was not found ends here.
    if (!parent)
        return;
    for (const char *name : names)
        doc.DeleteNode(doc.FindNode(parent, {QString::fromLatin1(name)}));
}

// The four previous quantities are reached by offset, up to slwZENKSUMLISTNUM1 + 3, so those field
// constants must stay consecutive. The function opens and posts its own edit; a caller finishes
// its own edit of the sheet first.
void ClearSheetMarks(TTblSLW &sheet)
{
    sheet.Edit();
    sheet.SetFlag(slfRevised, 0);
    for (int i = 0; i < 4; ++i)
        sheet.SetFloat(slwZENKSUMLISTNUM1 + i, 0);
    sheet.Post();
}

// Expects a row already in edit and leaves the posting to the caller. The current quantities are
// not touched.
void ResetCalcRow(TTblCLW &row)
{
    row.SetFlag(rfRevised, 0);
    row.SetFloat(clwZENKCALCLISTNUM1, 0);
    row.SetFloat(clwZENKCALCLISTNUM2, 0);
    row.SetSmallint(clwZENKVOLEXIST, 0);
}

void ResetUnitRow(TTblTLW &row)
{
    row.SetFlag(rfRevised, 0);
    row.SetFloat(tlwZENKTANSLISTNUM1, 0);
    row.SetFloat(tlwZENKTANSLISTNUM2, 0);
    row.SetFloat(tlwZENKTANSPLANNUM, 0);
    row.SetSmallint(tlwZENKVOLEXIST, 0);
}

} // namespace

TUpdInit::TUpdInit() = default;
TUpdInit::~TUpdInit() = default;

// The tree is held by pointer and must outlive this object. The work number is taken once, here,
// so a change of work needs another Setup.
void TUpdInit::Setup(TVstDisp &tree)
{
    m_tree = &tree;
    m_tool = std::make_unique<TDbTblTool>(&tree.Db());
    m_tool->SetWorkNo(tree.Db().WorkId());
}

TRevisionRun TUpdInit::Execute(IRevisionProgress *progress)
{
    TDbZQ &db = m_tree->Db();
    {
        // The inner scope ends the transaction before the batch update and the recalculation, so
        // neither belongs to it. An exception in the walk skips Commit and everything after it,
        // including the Modified mark.
        TMyTransaction tx(db);
        ResetRevisions(progress);
        tx.Commit();
    }
    db.Modified = true;
    if (BatchUpdate)
        BatchUpdate->ExecuteUpdate();
    // The unit-price sheets fill blank price sources while this recalculation runs them.
    TBatchRecalcScope batch;
    // The result is not used: the reset is already committed, so the run counts as Done either
    // way.
    m_tree->RunRecalc(nullptr, 1, false);
    return TRevisionRun::Done;
}

void TUpdInit::ResetRevisions(IRevisionProgress *progress)
{
    TRevisionWalk walk;
    // The new counter is 0 whatever was stored, so a design at its third change also starts over.
    walk.Count = [](int) { return 0; };
    walk.Project = &TUpdInit::ResetProjectBlocks;
    // TUpdate takes only records whose TrISlt is 1. Here every node is taken, so one that was
    // deselected after a change loses its old marks too.
    walk.Takes = [](const TTrObj &) { return true; };
    walk.Node = [this](TVstNode *node, const TTrObj &record, TTblTRW &row) {
        ResetNode(node, row);
        ResetSheets(record.TrNo);
    };
    WalkRevision(*m_tree, walk, progress);
}

// The project's cost twins are simply deleted and the live costs stay as they are, unlike in
// ResetNodeBlocks, which first writes the twins back.
void TUpdInit::ResetProjectBlocks(TTblATW &project)
{
    const std::shared_ptr<TXMLTag> blocks = DocumentOf(project, atwKojiSansiki);
    TXMLTag &doc = *blocks;
    TXMLNode *root = doc.ForceRoot();
    if (TXMLNode *genk = doc.FindNode(root, {kGenk}))
        for (const TVShift &pair : ProjectCostShifts())
            doc.DeleteNode(doc.FindNode(genk, {pair.Target}));
    TXMLNode *data = doc.FindNode(root, {QStringLiteral("%blseko_data")});
    for (const char *parent : {"%bljunbi", "%blatoka"})
        DeleteFirst(doc, doc.FindNode(data, {QString::fromLatin1(parent)}),
                    {"%blseko_tosy", "%blseko_zenk"});
    DeleteFirst(doc, data, {"%blsekoatrb_tosy", "%blsekoatrb_zenk"});
    // Only the date list leaves the live contract block. The block's previous copy goes as a whole
    // with the names below.
    if (TXMLNode *contract = doc.FindNode(root, {kContract}))
        doc.DeleteNode(doc.FindNode(contract, {QStringLiteral("%atwmstymdlist")}));
    DeleteFirst(doc, root,
                {"%blztankakeiyaku", "%blzanssyokeihi", "%bltanssyokeihi", "%blzsyokeihihosei",
                 "%bltsyokeihihosei", "%blgszanssyokeihi"});
    StoreDocument(project, atwKojiSansiki, doc);
}

// One edit spans the whole method: ResetNodeBlocks stores its document into the same open row, so
// it must run before Post.
void TUpdInit::ResetNode(TVstNode *node, TTblTRW &rows)
{
    rows.Edit();
    rows.SetFlag(trfRevised, 0);
    rows.SetFlag(trfLock, 0);
    for (int field : {trwZENKCALCHOZNNUM, trwZENKCALCNUM, trwZENKPLANHOZNNUM, trwZENKPLANNUM,
                      trwZENKKEIYAKHOZNNUM, trwZENKKEIYAKNUM, trwZOUGENNUM})
        rows.SetFloat(field, 0);
    for (int field : {trwZENKVOLEXIST, trwZENKPLANVOLEXIST, trwZENKKEIYAKVOLEXIST})
        rows.SetSmallint(field, 0);
    rows.SetFlag(trfLockKept, 0);
    // The row takes over the node's present state in the tree, and the flag is written only when
    // it differs.
    if (rows.GetFlag(trfStateExpanded) != int(node->Expanded()))
        rows.SetFlag(trfStateExpanded, node->Expanded() ? 1 : 0);
    if (rows.GetFlag(trfStateVisible) != int(node->Visible()))
        rows.SetFlag(trfStateVisible, node->Visible() ? 1 : 0);
    ResetNodeBlocks(rows);
    rows.Post();
}

void TUpdInit::ResetNodeBlocks(TTblTRW &rows)
{
    const std::shared_ptr<TXMLTag> blocks = DocumentOf(rows, trwTREESANSIKI);
    TXMLTag &doc = *blocks;
    TXMLNode *root = doc.ForceRoot();
    // The node's costs as the last revision set them become its own again.
    if (TXMLNode *genk = doc.FindNode(root, {kGenk}))
        for (const TVShift &pair : NodeCostShifts()) {
            // A missing twin leaves the live cost alone. With a live 150, a twin of 120 makes it
            // 120, while a blank twin keeps 150; in both cases the twin is then deleted.
            const std::optional<QString> kept = doc.GetNodeText(genk, pair.Target);
            if (!kept)
                continue;
            if (!kept->trimmed().isEmpty())
                doc.WriteString(genk, *kept, pair.Source);
            doc.DeleteNode(doc.FindNode(genk, {pair.Target}));
        }
    DeleteFirst(doc, root, {"%blseko_tosy", "%blseko_zenk"});
    // ReviseNodeBlocks writes this date only where it is blank, so it has to go for the next
    // change to enter its own.
    if (TXMLNode *contract = doc.FindNode(root, {kContract}))
        doc.DeleteNode(doc.FindNode(contract, {QStringLiteral("%mstymd")}));
    StoreDocument(rows, trwTREESANSIKI, doc);
}

// The group decides first and the base kind only for what remains. The 0 passed to
// ForEachLiveSheet goes with a tree number; ResetLinkedSheets passes 1 with a sheet number.
void TUpdInit::ResetSheets(qint32 treeNo)
{
    ForEachLiveSheet(*m_tool, 0, treeNo, [&](TTblSLW &sheet) {
        const int kind = SheetKindOf(sheet);
        const int group = SheetKindGroup(kind);
        const qint32 no = sheet.GetInteger(slwSUMLISTNO);
        if (group == 0x30000) {
            ResetCalcRows(no, true, QString());
            ResetLinkedSheets(no);
        } else if (group == 0x90000 || group == 0xA0000) {
            ResetUnitRows(no, true, group == 0xA0000);
            sheet.Edit();
            // The sheet lock is cleared for both groups, although TUpdate sets it for 0xA0000
            // only.
            sheet.SetFlag(slfLock, 0);
            sheet.Post();
            ResetLinkedSheets(no);
        } else if (SheetKindBase(kind) == skCommonCalc) {
            ClearSheetOldCalc(sheet);
            ResetLinkedSheets(no);
        } else {
            ResetCalcRows(no, false, sheet.GetString(slwSUMLISTKUBN));
        }
        ClearSheetMarks(sheet);
    });
}

// Calls itself for common calculation pages, whose own linked sheets are reached only this way.
void TUpdInit::ResetLinkedSheets(qint32 sheetNo)
{
    ForEachLiveSheet(*m_tool, 1, sheetNo, [&](TTblSLW &sheet) {
        const int base = SheetKindBase(SheetKindOf(sheet));
        const qint32 no = sheet.GetInteger(slwSUMLISTNO);
        if (base == skCommonCalcPage) {
            ClearSheetOldCalc(sheet);
            ResetLinkedSheets(no);
        } else if (IsLinkedCalcKind(base)) {
            ResetCalcRows(no, false, sheet.GetString(slwSUMLISTKUBN));
        } else {
            // The remaining kinds are not told apart, so calculation rows and unit rows are both
            // reset. Their block documents stay untouched.
            ResetCalcRows(no, false, QString());
            ResetUnitRows(no, false, false);
        }
        ClearSheetMarks(sheet);
    });
}

// clearOldCalc takes precedence over kind. With true the old calculation block goes; with false
// and a code, the value twins of that kind go; with false and an empty code only the marks and
// quantities are reset.
void TUpdInit::ResetCalcRows(qint32 sheetNo, bool clearOldCalc, const QString &kind)
{
    ForEachLiveCalcRow(*m_tool, sheetNo, [&](TTblCLW &row) {
        row.Edit();
        ResetCalcRow(row);
        if (clearOldCalc || !kind.isEmpty()) {
            const std::shared_ptr<TXMLTag> blocks = DocumentOf(row, clwCALCLISTSANSIKI);
            if (clearOldCalc)
                ClearOldCalc(*blocks);
            else
                DropRowValues(SheetKindFromCode(kind), *blocks);
            StoreDocument(row, clwCALCLISTSANSIKI, *blocks);
        }
        row.Post();
    });
}

// Without clearBlocks there is no test for the root row, and every row gets the full reset.
void TUpdInit::ResetUnitRows(qint32 sheetNo, bool clearBlocks, bool priceSheet)
{
    ForEachLiveUnitRow(*m_tool, sheetNo, [&](TTblTLW &row) {
        row.Edit();
        // The sheet's root row carries the revised mark only.
        if (clearBlocks && IsTLWRootRow(row))
            row.SetFlag(rfRevised, 0);
        else
            ResetUnitRow(row);
        if (clearBlocks) {
            const std::shared_ptr<TXMLTag> blocks = DocumentOf(row, tlwTANSLISTSANSIKI);
            ClearOldCalc(*blocks);
            if (priceSheet) {
                row.SetFlag(rfLock, 0);
                DropOldContractPrices(*blocks);
            }
            StoreDocument(row, tlwTANSLISTSANSIKI, *blocks);
        }
        row.Post();
    });
}

void TUpdInit::ClearSheetOldCalc(TTblSLW &sheet)
{
    const std::shared_ptr<TXMLTag> blocks = DocumentOf(sheet, slwSUMLISTSANSIKI);
    ClearOldCalc(*blocks);
    sheet.Edit();
    StoreDocument(sheet, slwSUMLISTSANSIKI, *blocks);
    sheet.Post();
}

void TUpdInit::ClearOldCalc(TXMLTag &doc)
{
    doc.ClearNode(doc.FindRoot(), {QStringLiteral("%blcalc_old")});
}

void TUpdInit::DropOldContractPrices(TXMLTag &doc)
{
    doc.DeleteNode(doc.FindNode(doc.FindRoot(), {kContractOld}));
}

// Removes the twins that TUpdate::KeepRowValues wrote, found through the same RowValueShifts
// pairs; the live values stay. The kind must therefore match the one used when they were kept.
void TUpdInit::DropRowValues(int kind, TXMLTag &doc)
{
    TXMLNode *calc = doc.FindNode(doc.FindRoot(), {kBlCalc});
    if (!calc)
        return;
    for (const TVShift &pair : RowValueShifts(kind))
        doc.DeleteNode(doc.FindNode(calc, {pair.Target}));
}

} // namespace zq
