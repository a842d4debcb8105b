// Tree-node and sheet records of the user's work: deleting nodes and sheets, items moving
// between parents, and a sheet's incomplete mark from an editor's rows.
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/RowBuffers.h"
#include "foundation/LibNumber.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"

#include <QScopeGuard>
#include <algorithm>
#include <climits>
#include <memory>

namespace zq {

namespace {

// Deletes, moves and copies tree nodes together with the sheets and calculation rows that hang on
// them. Deleting marks records with a DELCOUNT and, when purging, removes them; moving parks an
// item's rows under a DELCOUNT of their own until the item returns; copying writes a new tree row,
// then its sheets, then may point the parent's rows at the copy. The TDbZQ methods here share
// TWorkTool and the two row walkers, and each runs in one transaction that is committed at its
// end.
constexpr int kQuantityClass = 0x30000;
// DELCOUNT of calculation rows while their item moves between parents.
constexpr qint32 kMovingRows = -8888;

// A tool on the current work: the caller's, or one of our own.
class TWorkTool
{
public:
    // A tool passed in is only borrowed and must already be set to its work; one made here is
    // owned and goes away with this object.
    TWorkTool(TDbZQ &db, TDbTblTool *given)
    {
        if (!given) {
            m_own = std::make_unique<TDbTblTool>(&db);
            m_own->SetWorkNo(db.WorkId());
            given = m_own.get();
        }
        // Also fills in a borrowed tool, which keeps the formula services afterwards.
        if (!given->Formula)
            given->Formula = db.FormulaServices.get();
        m_tool = given;
    }
    TDbTblTool &operator*() const { return *m_tool; }
    TDbTblTool *operator->() const { return m_tool; }

private:
    std::unique_ptr<TDbTblTool> m_own;
    TDbTblTool *m_tool = nullptr;
};

// Calls Visit for every live sheet of a node (CONNECTFLAG 0) with the sheet table on its row.
template <class F> void ForEachLiveSheet(TDbTblTool &tool, qint32 treeNo, F &&visit)
{
    // The loop steps on after each visit, so Visit must neither delete the sheet's row nor move
    // this table. Callers that change sheets collect the numbers first.
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    sheets->SelectIndex(1);
    sheets->SetRange({0, treeNo}, {0, treeNo});
    for (sheets->First(); !sheets->Eof(); sheets->Next()) {
        sheets->ReadRecord();
        if (sheets->GetInteger(slwDELCOUNT) == 0)
            visit(*sheets);
    }
}

// Calls Visit for every calculation row of a sheet whose CALCLISTORDER is Order and whose
// DELCOUNT is DelCount; Visit returns true when it deleted the row.
template <class F>
void ForEachItemRow(TDbTblTool &tool, qint32 sumListNo, qint32 order, qint32 delCount, F &&visit)
{
    // Callers pass an item's tree number as Order: that is how a calculation row names the item it
    // belongs to.
    TPooledTable<TTblCLW> rows(tool, std::nullopt, true);
    rows->SelectIndex(1);
    rows->SetRange({sumListNo, order}, {sumListNo, order});
    for (rows->First(); !rows->Eof();) {
        rows->ReadRecord();
        // Rows with another DELCOUNT never reach Visit. After a delete the cursor already stands
        // on the following row, so only a row that stays is stepped over.
        if (rows->GetInteger(clwDELCOUNT) != delCount || !visit(*rows))
            rows->Next();
    }
}

// Sets a calculation row's DELCOUNT and reads its block, whose references the caller follows.
void SetRowDelCount(TTblCLW &row, qint32 delCount, TXMLTag &doc)
{
    row.Edit();
    row.SetInteger(clwDELCOUNT, delCount);
    row.Post();
    // The block is handed out here, so a caller can still follow its references after deleting the
    // row.
    doc.SetTagText(row.GetString(clwCALCLISTSANSIKI));
}

bool IsQuantityNode(const TTrObj &node)
{
    return node.TrLvl == 3 && node.TrGrp == kQuantityClass;
}

} // namespace

// Purges the sheet's records at once, whereas MarkNodeDeleted can also just mark them. The entry
// object itself stays with its owner.
void TDbZQ::DeleteList(TLsObj &entry, TDbTblTool *tool)
{
    TWorkTool work(*this, tool);
    TMyTransaction tx(*this);
    work->MarkListDeleted(entry.LsNo, 0, true);
    tx.Commit();
    Modified = true;
}

// Handles this one node with its sheets and rows. Child nodes are not visited, so the caller has
// to pass each of them, and Modified is left to the caller too.
void TDbZQ::MarkNodeDeleted(const TTrObj &node, bool checked, bool expanded, qint32 delCount,
                            bool purge, TDbTblTool *tool)
{
    TWorkTool work(*this, tool);
    TMyTransaction tx(*this);
    {
        TPooledTable<TTblTRW> tree(*work, std::nullopt, true);
        tree->SelectIndex(0);
        // Leaves without a commit, which loses nothing because nothing has been written yet.
        if (!tree->FindKey({node.TrNo}))
            return;
        tree->ReadRecord();
        tree->Edit();
        tree->SetInteger(trwDELCOUNT, delCount);
        tree->SetFlag(trfChecked, checked ? 1 : 0);
        tree->SetFlag(trfExpanded, expanded ? 1 : 0);
        tree->Post();
    }
    // An item without list class is a row of its parent's general calculation sheets.
    if (node.TrLvl == 4 && node.TrGrp == 0)
        ForEachLiveSheet(*work, node.TrPNo, [&](TTblSLW &sheet) {
            // Only rows with DELCOUNT 0 are taken, so rows deleted earlier keep the mark of their
            // own deletion.
            ForEachItemRow(*work, sheet.GetInteger(slwSUMLISTNO), node.TrNo, 0, [&](TTblCLW &row) {
                TXMLTag doc;
                SetRowDelCount(row, delCount, doc);
                work->MarkCalcRefsDeleted(doc, delCount, purge);
                if (purge)
                    row.Delete();
                // Tells the walker whether the row is gone, and so whether it has to step on.
                return purge;
            });
        });
    // Collected first, because MarkListDeleted changes the very sheet records that the walk reads.
    std::vector<qint32> sheetNos;
    ForEachLiveSheet(*work, node.TrNo,
                     [&](TTblSLW &sheet) { sheetNos.push_back(sheet.GetInteger(slwSUMLISTNO)); });
    for (qint32 no : sheetNos)
        work->MarkListDeleted(no, delCount, purge);
    // The node's own row goes last, after all that hangs on it. The table is opened again because
    // the one used for marking ended with its block.
    if (purge) {
        TPooledTable<TTblTRW> tree(*work, std::nullopt, true);
        tree->SelectIndex(0);
        if (tree->FindKey({node.TrNo}))
            tree->Delete();
    }
    tx.Commit();
}

// Parks the item's rows in the old parent's general sheets and revives those parked earlier in the
// new parent's. If item 50 moves from node 10 to 20, its rows under 10 get the moving mark; moving
// it back to 10 sets them to 0 again. The item's tree record is not touched here.
void TDbZQ::RelinkMovedItem(const TTrObj &oldParent, const TTrObj &item, const TTrObj &newParent,
                            TDbTblTool *tool)
{
    TWorkTool work(*this, tool);
    TMyTransaction tx(*this);
    const auto generalSheets = [&](const TTrObj &parent) {
        std::vector<qint32> nos;
        ForEachLiveSheet(*work, parent.TrNo, [&](TTblSLW &sheet) {
            // Compares the base kind, so variants of the general calculation sheet count as well.
            if (SheetKindBase(SheetKindFromCode(sheet.GetString(slwSUMLISTKUBN))) == skGeneralCalc)
                nos.push_back(sheet.GetInteger(slwSUMLISTNO));
        });
        return nos;
    };
    // Only live rows are parked, so a row deleted for another reason is not revived when the item
    // comes back.
    if (IsQuantityNode(oldParent))
        for (qint32 no : generalSheets(oldParent))
            ForEachItemRow(*work, no, item.TrNo, 0, [&](TTblCLW &row) {
                TXMLTag doc;
                SetRowDelCount(row, kMovingRows, doc);
                // The references get the same mark as the row, since RestoreCalcRefs is later
                // given that mark to undo.
                work->MarkCalcRefsDeleted(doc, kMovingRows, false);
                return false;
            });
    // A parent the item was never under has no parked rows, and then nothing happens.
    if (IsQuantityNode(newParent))
        for (qint32 no : generalSheets(newParent))
            ForEachItemRow(*work, no, item.TrNo, kMovingRows, [&](TTblCLW &row) {
                TXMLTag doc;
                SetRowDelCount(row, 0, doc);
                work->RestoreCalcRefs(doc, kMovingRows);
                return false;
            });
    tx.Commit();
}

} // namespace zq

// ---------------------------------------------------------------- copied nodes

namespace zq {

namespace {

const QString kWebEstima = QStringLiteral("%blwebestima");
const QString kBunrui = QStringLiteral("%seki_kou_bunrui");

} // namespace

// Builds a 12-character code from the parent's first 2 x level characters, a two-digit number and
// zeros. At level 2, parent code 010300000000 and a highest sibling number of 07 give
// 010308000000. The result is empty when the level is outside 1 to 4 or the parent is missing or
// has no code.
QString NextClassificationCode(TDbTblTool &tool, int level, qint32 parentNo)
{
    if (level < 1 || level > 4)
        return QString();
    // Counted from 1, hence the at - 1 below: level 2 gives 5, so the number sits in the fifth and
    // sixth characters.
    const int at = 2 * level + 1;
    const auto codeOf = [](TTblTRW &tree) {
        TXMLTag doc;
        doc.SetTagText(tree.GetString(trwTREESANSIKI));
        return doc.ReadString(doc.FindNode(doc.FindRoot(), {kWebEstima}), kBunrui);
    };
    TPooledTable<TTblTRW> tree(tool, std::nullopt, true);
    tree->SelectIndex(0);
    if (!tree->FindKey({parentNo}))
        return QString();
    tree->ReadRecord();
    // Kept before the index is switched, because the sibling walk moves the table off the parent.
    const QString parentCode = codeOf(*tree);
    if (parentCode.isEmpty())
        return QString();
    int highest = 0;
    tree->SelectIndex(1);
    tree->SetRange({level, parentNo}, {level, parentNo});
    // DELCOUNT is not tested, so a sibling that is only marked deleted still holds its number.
    for (tree->First(); !tree->Eof(); tree->Next()) {
        tree->ReadRecord();
        highest = std::max(highest, StrToIntSafe(codeOf(*tree).mid(at - 1, 2)));
    }
    const int next = highest >= 99 ? 100 : highest + 1;
    const QString code =
        parentCode.left(at - 1) + QString::asprintf("%.2d", next) + QStringLiteral("000000000000");
    return code.left(12);
}

// Node comes in describing the source, found by its TrNo, and goes out describing the copy with
// its new number, parent and sheets. Without a parent the copy gets parent number 0. If the source
// row is missing, Node stays as it was.
void TDbZQ::CopyTreeNodeRecord(TTrObj &node, const TTrObj *parent, bool keepRefs, bool asNew,
                               TDbTblTool *tool, const QString &sourceWorkNo)
{
    TWorkTool work(*this, tool);
    const QString current = WorkId();
    const bool fromOtherWork = !sourceWorkNo.isEmpty() && sourceWorkNo != current;
    work->SetSourceWorkNo(sourceWorkNo.isEmpty() ? current : sourceWorkNo);
    work->SetTargetWorkNo(current, true, false);
    // Number and group are kept now because Node is overwritten below, while the sheet and row
    // steps still need the source's values.
    const qint32 oldNo = node.TrNo;
    const qint32 oldGroup = node.TrGrp;
    const qint32 parentNo = parent ? parent->TrNo : 0;

    TMyTransaction tx(*this);
    {
        TPooledTable<TTblTRW> source(*work, work->Source.WorkNo, true);
        source->SelectIndex(0);
        if (!source->FindKey({oldNo}))
            return;
        source->ReadRecord();
        TPooledTable<TTblTRW> tree(*work, std::nullopt, true);
        tree->SelectIndex(0);
        const qint32 newNo = tree->NewIntegerKey(trwTREENO);
        const int level = source->GetSmallint(trwTREELEVEL);
        // Numbered before the new row exists, over its future siblings.
        const QString classification =
            node.TrStd != 1 ? NextClassificationCode(*work, level, parentNo) : QString();
        node.TrNo = newNo;
        node.TrPNo = parentNo;
        tree->Append();
        // Brings over all of the source row, its number and parent included, so each field that
        // must differ is set after this line.
        source->CopyToTable(*tree);
        tree->SetInteger(trwTREENO, newNo);
        tree->SetInteger(trwPARENTNO, parentNo);
        // A special node gets a code of its own; other nodes go on sharing the source's names
        // code.
        if (node.TrSpc == 1) {
            QString code;
            zq::NewMsyoCode(*this, current, code, level, true);
            tree->SetString(trwMSYOCODE, code);
            node.TrCode = code;
        }
        // Left empty because the number belongs to the source row; RenumberMsyoCodeSeq fills empty
        // ones.
        tree->SetString(trwMSYOCODESEQ, QString());
        tree->SetString(trwMSYONAME, node.TrNam);
        for (int f : {trwZENKCALCHOZNNUM, trwZENKCALCNUM, trwZENKPLANHOZNNUM, trwZENKPLANNUM,
                      trwZENKKEIYAKHOZNNUM, trwZENKKEIYAKNUM})
            tree->SetFloat(f, 0);
        tree->SetFlag(trfRevised, 0);
        tree->SetFlag(trfLock, 0);
        tree->SetFlag(trfPriceComposed, 0);
        tree->SetFlag(trfPrintMark, 1);
        tree->SetFlag(trfLinkMark, 1);
        tree->SetFlag(trfStandard, node.TrStd);
        tree->SetFlag(trfSpecial, node.TrSpc);
        node.TrLock = false;     // mirrors flag 1
        node.TrDaikaMrk = false; // mirrors flag 23
        if (asNew) {
            tree->SetString(trwLISTKUBN, SheetGroupCode(0));
            node.TrGrp = 0;
        }
        // The two loops run over ranges of field constants, so a field inserted between their ends
        // would be cleared as well.
        if ((asNew || keepRefs) && level == 4) {
            for (int f = trwZENKCALCHOZNNUM; f <= trwZOUGENNUM; ++f)
                tree->SetFloat(f, 0);
            for (int f = trwZENKVOLEXIST; f <= trwKONKKEIYAKVOLEXIST; ++f)
                tree->SetSmallint(f, 0);
        }
        if (asNew) {
            // Clears one bit and keeps the rest: 5 becomes 1. It goes together with the incomplete
            // flag of the row.
            node.TrMrk = quint8(node.TrMrk & ~4);
            tree->SetFlag(trfIncomplete, 0);
        }
        if (!node.TrXml)
            node.TrXml = std::make_unique<TXMLTag>();
        // The block is built from Node's document, not from the source row's text, so changes the
        // caller made in it reach the copy.
        TXMLTag &doc = *node.TrXml;
        TXMLNode *root = doc.ForceRoot();
        TXMLNode *estima = doc.ForceNode(root, {kWebEstima});
        if (node.TrStd != 1)
            doc.WriteString(estima, QStringLiteral("9"), QStringLiteral("%seki_taikeck"));
        for (const char *name : {"%seki_kou_knr", "%seki_sekinf", "%seki_no", "%zenk_estima_num",
                                 "%konk_estima_num", "%seki_estima_unt"})
            doc.WriteString(estima, QString(), QString::fromLatin1(name));
        // A standard node keeps the classification in its document; for the others an empty result
        // overwrites the old code too.
        if (node.TrStd != 1)
            doc.WriteString(estima, classification, kBunrui);
        tree->SetInteger(trwRENKEICODE, 0);
        for (const char *name :
             {"%blkbsum", "%blraku", "%blsekisankonk", "%blsekisanzenk", "%blsekisan"})
            if (doc.FindNode(root, {QString::fromLatin1(name)}))
                doc.DeleteNode(root, {QString::fromLatin1(name)});
        tree->SetString(trwTREESANSIKI, doc.GetTagText());
        tree->Post();
    }

    {
        // Entries are added to whatever the list already holds, so Node should arrive without the
        // source's entries.
        if (!node.LsList)
            node.LsList = std::make_unique<TLsObjOwnList>();
        // Collected before copying, because within one work the copies land in the same table that
        // this walk reads.
        std::vector<qint32> sheetNos;
        {
            TPooledTable<TTblSLW> sources(*work, work->Source.WorkNo, true);
            sources->SelectIndex(1);
            sources->SetRange({0, oldNo}, {0, oldNo});
            for (sources->First(); !sources->Eof(); sources->Next()) {
                sources->ReadRecord();
                if (sources->GetInteger(slwDELCOUNT) != 0)
                    continue;
                // A node converted to no group leaves the sheets of its old group behind; the
                // others (its price sheet, a unit-quantity sheet) come with it.
                const int kind = SheetKindFromCode(sources->GetString(slwSUMLISTKUBN));
                if (asNew && oldGroup != 0 && SheetKindGroup(kind) == oldGroup)
                    continue;
                sheetNos.push_back(sources->GetInteger(slwSUMLISTNO));
            }
        }
        TPooledTable<TTblSLW> sheets(*work, std::nullopt, true);
        sheets->SelectIndex(0);
        for (qint32 no : sheetNos) {
            qint32 newSheet = 0;
            // The new number is looked up only after a successful copy. A sheet that cannot be
            // copied is passed over and the rest still follow.
            if (!work->CopySheet(no, newSheet, nullptr, &node, nullptr) ||
                !sheets->FindKey({newSheet}))
                continue;
            sheets->ReadRecord();
            const int kind = SheetKindFromCode(sheets->GetString(slwSUMLISTKUBN));
            TLsObj *entry = AddLsObj(node, kind);
            if (!entry)
                continue;
            if (fromOtherWork && SheetKindBase(kind) == skPriceBreakdown) {
                sheets->Edit();
                sheets->SetFlag(slfIncomplete, 1);
                sheets->Post();
                // Prices typed into the other design become registered prices of this one.
                Formula().RegisterInputTanka(*work, newSheet);
            }
            // Loaded after the edit above, so the entry is filled from the row with its flag
            // already stored.
            LoadLsObj(*sheets, *entry);
        }
    }

    // Rows in the parent's sheets that name the source item are pointed at the copy: with source
    // 12 and copy 80, order 12 becomes 80. With keepRefs they go on naming the source.
    if (!keepRefs && parent && IsQuantityNode(*parent)) {
        std::vector<qint32> sheetNos;
        ForEachLiveSheet(*work, parent->TrNo, [&](TTblSLW &sheet) {
            sheetNos.push_back(sheet.GetInteger(slwSUMLISTNO));
        });
        // Collected first, because changing CALCLISTORDER takes a row out of the range being
        // walked.
        std::vector<qint32> rowNos;
        for (qint32 no : sheetNos)
            ForEachItemRow(*work, no, oldNo, 0, [&](TTblCLW &row) {
                rowNos.push_back(row.GetInteger(clwCALCLISTNO));
                return false;
            });
        TPooledTable<TTblCLW> rows(*work, std::nullopt, true);
        rows->SelectIndex(0);
        for (qint32 no : rowNos)
            if (rows->FindKey({no})) {
                rows->ReadRecord();
                rows->Edit();
                rows->SetInteger(clwCALCLISTORDER, node.TrNo);
                rows->Post();
            }
    }
    // Node, sheets and repointed rows are committed together, so no copy is stored with only part
    // of its sheets linked.
    tx.Commit();
}

} // namespace zq
