/*
 * Turns the present state of a work tree into the previous revision: current quantities, costs and
 * blocks are copied into their "previous" places and the records are marked as revised. Execute
 * first refuses incomplete data or an unfinished schedule, recalculates the tree, and then does
 * all the copying in one transaction. MakeNextRevision passes callbacks to WalkRevision, which
 * lead from the project record to the nodes, their sheets, linked sheets and rows. The new
 * revision count and the plan date are held in members during the walk and decide what is kept.
 * Setup has to come before any other call.
 */
#include "revisions/Update.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/SharedTexts.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"
#include "mainwindow/VstDisp.h"
#include "schedule/model/ScheduleDocument.h"

#include <QScopeGuard>

namespace zq {

namespace {

const QString kBlCalc = QStringLiteral("%blcalc");
const QString kBlCalcOld = QStringLiteral("%blcalc_old");
const QString kContract = QStringLiteral("%blktankakeiyaku");
const QString kContractOld = QStringLiteral("%blztankakeiyaku");
const QString kGenk = QStringLiteral("%blgenk");
// The live entry and its two copies: kSekoTosy is made at the first change and then left alone,
// kSekoZenk is replaced at each change.
const QString kSeko = QStringLiteral("%blseko");
const QString kSekoTosy = QStringLiteral("%blseko_tosy");
const QString kSekoZenk = QStringLiteral("%blseko_zenk");
const QString kSekoData = QStringLiteral("%blseko_data");

int FieldOf(TMyTbl &t, const char *name)
{
    return t.IndexOfField(QString::fromLatin1(name));
}

// The current schedule entry among the children Name of Parent: the first whose own number is 0.
TXMLNode *CurrentEntry(TXMLTag &doc, TXMLNode *parent)
{
    for (TXMLNode *n = doc.FindNode(parent, {kSeko}); n; n = doc.NextNode(n))
        if (doc.ReadInteger(n, QString()) == 0)
            return n;
    return nullptr;
}

// The cost pairs of "%blgenk": at the first change the live values are kept in their twins,
// at every later one the twins set the live values (each only from a non-blank text).
void ShiftCosts(TXMLTag &doc, TXMLNode *root, const std::vector<TVShift> &pairs, int count)
{
    // With a live cost of 150, change 1 stores 150 in the twin. If the live cost is 180 at change
    // 2 and the twin still holds 150, the live cost becomes 150 again. A blank or missing text is
    // never copied, so it cannot wipe out the other side.
    TXMLNode *genk = doc.FindNode(root, {kGenk});
    if (!genk)
        return;
    for (const TVShift &pair : pairs) {
        const QString &from = count <= 1 ? pair.Source : pair.Target;
        const QString &to = count <= 1 ? pair.Target : pair.Source;
        const std::optional<QString> text = doc.GetNodeText(genk, from);
        if (text && !text->trimmed().isEmpty())
            doc.WriteString(genk, *text, to);
    }
}

// Replaces the copies of Parent's current schedule entry: the initial-design one at the first
// change only, the previous-revision one always. Value, when given, becomes the copies' "%val".
void KeepScheduleEntry(TXMLTag &doc, TXMLNode *parent, int count,
                       const std::optional<QString> &value = std::nullopt)
{
    if (!parent)
        return;
    if (count == 1)
        doc.DeleteNode(doc.FindNode(parent, {kSekoTosy}));
    // The old copy goes before the current entry is looked up, so a parent that no longer has a
    // current entry does not keep an outdated copy.
    doc.DeleteNode(doc.FindNode(parent, {kSekoZenk}));
    TXMLNode *current = CurrentEntry(doc, parent);
    if (!current)
        return;
    // At change 1 both copies are made from the same entry; at change 3, for instance, only
    // kSekoZenk is, and the initial one stays as it was.
    for (const QString &name : {kSekoTosy, kSekoZenk}) {
        if (name == kSekoTosy && count != 1)
            continue;
        TXMLNode *copy = doc.CopyNode(parent, current, name);
        doc.WriteString(copy, QString(), QString());
        if (value)
            doc.WriteString(copy, *value, QStringLiteral("%val"));
    }
}

// The sheet's revised mark and its quantities kept as the previous ones.
void MarkSheetRevised(TTblSLW &sheet)
{
    // Both groups of four fields are reached by offset, so their constants must be consecutive and
    // in the same order. The method has its own edit and post, and callers run it after their
    // other edits of the sheet.
    sheet.Edit();
    sheet.SetFlag(slfRevised, 1);
    for (int i = 0; i < 4; ++i)
        sheet.SetFloat(slwZENKSUMLISTNUM1 + i, sheet.GetFloat(slwSUMLISTNUM1 + i));
    sheet.Post();
}

// The revised mark and the previous quantities of a unit-quantity row being edited.
void AdvanceUnitRow(TTblTLW &row)
{
    // The caller has the row in edit and posts it. The current quantities are only read, so they
    // stay equal to the previous ones until something changes them.
    row.SetFlag(rfRevised, 1);
    row.SetFloat(tlwZENKTANSLISTNUM1, row.GetFloat(tlwTANSLISTNUM1));
    row.SetFloat(tlwZENKTANSLISTNUM2, row.GetFloat(tlwTANSLISTNUM2));
    row.SetFloat(tlwZENKTANSPLANNUM, row.GetFloat(tlwTANSPLANNUM));
    row.SetSmallint(tlwZENKVOLEXIST, row.GetSmallint(tlwKONKVOLEXIST));
}

} // namespace

TUpdate::TUpdate() = default;
TUpdate::~TUpdate() = default;

// Only a pointer to the tree is kept, so the tree must outlive this object. The table tool is
// bound to the work number valid at this moment.
void TUpdate::Setup(TVstDisp &tree)
{
    m_tree = &tree;
    m_tool = std::make_unique<TDbTblTool>(&tree.Db());
    m_tool->SetWorkNo(tree.Db().WorkId());
}

QString TUpdate::NextCountText()
{
    TDbZQ &db = m_tree->Db();
    // The guard stands before the opening, so the work tables are closed on every way out, an
    // exception while opening included.
    const auto close = qScopeGuard([&] { db.CloseWorkTables(); });
    db.OpenWorkTables();
    // Only a preview: nothing is stored. With a stored count of 2 the message shows a full-width
    // 3.
    const int next = db.TblATW->GetSmallint(FieldOf(*db.TblATW, "KOJIUPCOUNT")) + 1;
    return QString(UpdateMessage(TUpdateMsg::RevisionCount))
        .replace(QStringLiteral("%s"), LCMapStr(QString::number(next), kMapFullWidth));
}

bool TUpdate::IsIncomplete() const
{
    // Bit 4 in the mark of the tree's first record decides. A tree without a first record does not
    // count as incomplete.
    const TTrObj *first = m_tree->Record(m_tree->FirstNode());
    return first && (first->TrMrk & 4);
}

TRevisionRun TUpdate::Execute(IRevisionProgress *progress)
{
    // Shows the reason itself and returns NotRun, so a refusal has already been reported when the
    // caller gets the result.
    const auto refuse = [](const QString &text) {
        Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning), text, MsgButtons::Ok,
                        MsgAnswer::Ok);
        return TRevisionRun::NotRun;
    };
    const QString incomplete = UpdateMessage(TUpdateMsg::IncompleteData);
    if (IsIncomplete())
        return refuse(incomplete);
    // Filled in by CheckSchedule and used further down to decide whether the schedule is stored
    // again.
    bool hasSchedule = false;
    if (CheckSchedule(hasSchedule))
        return refuse(QStringLiteral("工程表データの内容を確認し、再保存を行ってください。"));
    // The revision keeps the quantities as they stand after a full recalculation.
    if (!m_tree->RunRecalc(nullptr, 1, false))
        return TRevisionRun::NotRun;
    // Tested a second time because the marks may be different after the recalculation.
    if (IsIncomplete())
        return refuse(incomplete);
    TDbZQ &db = m_tree->Db();
    // Opened after the recalculation, so a failing revision takes back its own changes but not the
    // recalculated quantities.
    TMyTransaction tx(db);
    // Must come before the revision, which copies the schedule entries out of the node blocks.
    if (hasSchedule)
        ResaveSchedule();
    MakeNextRevision(progress);
    tx.Commit();
    db.Modified = true;
    return TRevisionRun::Done;
}

// True means a problem: a current entry has a "%bldays" without an "%end". The search stops at the
// first one, and hasSchedule is already true by then.
bool TUpdate::CheckSchedule(bool &hasSchedule)
{
    hasSchedule = false;
    TPooledTable<TTblTRW> rows(*m_tool, std::nullopt, true);
    rows->SelectIndex(0);
    TXMLTag doc;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        rows->ReadRecord();
        // Only selected rows of tree level 4 are examined; schedule entries on other rows neither
        // count nor block the revision.
        if (rows->GetSmallint(trwSENTAKUSIGN) != 1 || rows->GetSmallint(trwTREELEVEL) != 4)
            continue;
        TagTextToDoc(rows->GetString(trwTREESANSIKI), doc);
        TXMLNode *root = doc.FindRoot();
        for (TXMLNode *n = doc.FindNode(root, {kSeko}); n; n = doc.NextNode(n)) {
            // Any entry counts as a schedule, but only those whose own number is 0 have their days
            // checked below.
            hasSchedule = true;
            if (doc.ReadInteger(n, QString()) != 0)
                continue;
            for (TXMLNode *d = doc.FindNode(n, {QStringLiteral("%bldays")}); d; d = doc.NextNode(d))
                if (!doc.FindNode(d, {QStringLiteral("%end")}))
                    return true;
        }
    }
    return false;
}

// Builds the schedule afresh from the tables and the tree and stores the result through the same
// table tool. It runs inside Execute's transaction.
void TUpdate::ResaveSchedule()
{
    TXMLTag doc;
    BuildScheduleDocument(doc, *m_tool, *m_tree, TScheduleDefaults());
    StoreScheduleDocument(doc, *m_tool);
}

// ReviseProjectBlocks and ReviseNodeBlocks read m_count and m_planYmd, so the walk has to call
// Count first, then Project, and the nodes after both.
void TUpdate::MakeNextRevision(IRevisionProgress *progress)
{
    TRevisionWalk walk;
    walk.Count = [this](int stored) { return m_count = stored + 1; };
    walk.Project = [this](TTblATW &project) {
        m_planYmd = project.GetString(FieldOf(project, "KOJIPLANYMD"));
        ReviseProjectBlocks(project);
    };
    // Nodes that are not selected are passed over together with their sheets, and keep the
    // previous values they had.
    walk.Takes = [](const TTrObj &record) { return record.TrISlt == 1; };
    walk.Node = [this](TVstNode *node, const TTrObj &record, TTblTRW &row) {
        ReviseNode(node, row);
        ReviseSheets(record.TrNo);
    };
    WalkRevision(*m_tree, walk, progress);
}

void TUpdate::ReviseProjectBlocks(TTblATW &project)
{
    const std::shared_ptr<TXMLTag> blocks = DocumentOf(project, atwKojiSansiki);
    TXMLTag &doc = *blocks;
    TXMLNode *root = doc.ForceRoot();
    ShiftCosts(doc, root, ProjectCostShifts(), m_count);

    TXMLNode *data = doc.FindNode(root, {kSekoData});
    for (const QString &parent : {QStringLiteral("%bljunbi"), QStringLiteral("%blatoka")})
        KeepScheduleEntry(doc, doc.FindNode(data, {parent}), m_count);
    // Only the latest copy of the schedule attributes is read back: earlier ones go first.
    if (data && doc.FindNode(data, {QStringLiteral("%blsekoatrb")})) {
        if (m_count == 1)
            KeepBlockCopy(doc, data, QStringLiteral("%blsekoatrb"),
                          QStringLiteral("%blsekoatrb_tosy"));
        KeepBlockCopy(doc, data, QStringLiteral("%blsekoatrb"), QStringLiteral("%blsekoatrb_zenk"));
    }

    // The block is created if absent, so there is always something to copy. The copy is made
    // before the new date is written and thus holds the date list as it was before this change.
    TXMLNode *contract = doc.ForceNode(root, {kContract});
    KeepBlockCopy(doc, root, kContract, kContractOld);
    const QString list = QStringLiteral("%atwmstymdlist");
    if (m_count <= 1) {
        doc.WriteString(contract, m_planYmd, list);
    } else {
        // Slots count from 0: change 2 writes slot 1 and change 3 writes slot 2, which leaves the
        // earlier dates in place. Change 1 is handled above, where the list is just the one date.
        TCSVList fields;
        fields.SetCSVText(doc.ReadString(contract, list));
        fields.WriteString(m_count - 1, m_planYmd);
        doc.WriteString(contract, fields.GetCSVText(), list);
    }

    // Each row names a live block, its previous copy and its initial copy. The third has no
    // initial one, hence the null test in the loop.
    const struct
    {
        const char *live, *previous, *initial;
    } overheads[] = {{"%blkanssyokeihi", "%blzanssyokeihi", "%bltanssyokeihi"},
                     {"%blksyokeihihosei", "%blzsyokeihihosei", "%bltsyokeihihosei"},
                     {"%blgskanssyokeihi", "%blgszanssyokeihi", nullptr}};
    for (const auto &o : overheads) {
        const QString live = QString::fromLatin1(o.live);
        // Creating a missing live block gives both copies a source, even if an empty one.
        TXMLNode *block = doc.ForceNode(root, {live});
        KeepBlockCopy(doc, root, live, QString::fromLatin1(o.previous));
        if (o.initial && m_count <= 1)
            doc.CopyNode(root, block, QString::fromLatin1(o.initial));
    }
    StoreDocument(project, atwKojiSansiki, doc);
}

// One edit covers the fields and the blocks. ReviseNodeBlocks writes into the same open row, so it
// must stay between Edit and Post.
void TUpdate::ReviseNode(TVstNode *node, TTblTRW &rows)
{
    rows.Edit();
    rows.SetFlag(trfRevised, 1);
    rows.SetFlag(trfLock, 1);
    const auto keep = [&](int previous, int kept, int current) {
        rows.SetFloat(previous, rows.GetFloat(current));
        if (kept >= 0)
            rows.SetFloat(kept, rows.GetFloat(current));
    };
    keep(trwZENKCALCNUM, trwZENKCALCHOZNNUM, trwKONKCALCNUM);
    keep(trwZENKPLANNUM, trwZENKPLANHOZNNUM, trwKONKPLANNUM);
    keep(trwZENKKEIYAKNUM, trwZENKKEIYAKHOZNNUM, trwKONKKEIYAKNUM);
    // The previous quantity now equals the current one, so no difference is left: with 10 before
    // and 12.5 now, the previous one becomes 12.5 and this field 0.
    rows.SetFloat(trwZOUGENNUM, 0);
    rows.SetSmallint(trwZENKVOLEXIST, rows.GetSmallint(trwKONKVOLEXIST));
    rows.SetSmallint(trwZENKPLANVOLEXIST, rows.GetSmallint(trwKONKPLANVOLEXIST));
    rows.SetSmallint(trwZENKKEIYAKVOLEXIST, rows.GetSmallint(trwKONKKEIYAKVOLEXIST));
    if (rows.GetSmallint(trwSENTAKUSIGN) == 1)
        rows.SetFlag(trfLockKept, 1);
    // The node's state in the tree is carried into the row, with a write only where the two
    // differ.
    if (rows.GetFlag(trfStateExpanded) != int(node->Expanded()))
        rows.SetFlag(trfStateExpanded, node->Expanded() ? 1 : 0);
    if (rows.GetFlag(trfStateVisible) != int(node->Visible()))
        rows.SetFlag(trfStateVisible, node->Visible() ? 1 : 0);
    ReviseNodeBlocks(rows);
    rows.Post();
}

void TUpdate::ReviseNodeBlocks(TTblTRW &rows)
{
    const std::shared_ptr<TXMLTag> blocks = DocumentOf(rows, trwTREESANSIKI);
    TXMLTag &doc = *blocks;
    TXMLNode *root = doc.ForceRoot();
    ShiftCosts(doc, root, NodeCostShifts(), m_count);
    // The schedule copies carry the node's planned quantity of the revision they keep.
    KeepScheduleEntry(doc, root, m_count, FloatToPlainStr(rows.GetFloat(trwKONKPLANNUM)));
    TXMLNode *contract = doc.ForceNode(root, {kContract});
    // Written once and then kept: a node first revised at change 2 still bears that change's plan
    // date after change 3. TUpdInit removes the date again.
    if (doc.ReadString(contract, QStringLiteral("%mstymd")).trimmed().isEmpty())
        doc.WriteString(contract, m_planYmd, QStringLiteral("%mstymd"));
    StoreDocument(rows, trwTREESANSIKI, doc);
}

// Sorted by group first and by base kind for the rest. Each branch finishes its rows and linked
// sheets before the sheet itself is marked.
void TUpdate::ReviseSheets(qint32 treeNo)
{
    ForEachLiveSheet(*m_tool, 0, treeNo, [&](TTblSLW &sheet) {
        const int kind = SheetKindOf(sheet);
        const int group = SheetKindGroup(kind);
        const int base = SheetKindBase(kind);
        const qint32 no = sheet.GetInteger(slwSUMLISTNO);
        if (group == 0x30000) {
            ReviseCalcRows(sheet, true, false);
            ReviseLinkedSheets(no);
        } else if (group == 0x90000 || group == 0xA0000) {
            ReviseUnitRows(sheet, group == 0xA0000);
            ReviseLinkedSheets(no);
        } else if (base == skCommonCalc) {
            KeepSheetOldCalc(sheet);
            ReviseLinkedSheets(no);
        } else {
            // The layout code has to change before ReviseCalcRows, which reads it from the sheet
            // to choose the value pairs and writes it into each row. In the other order the rows
            // would carry the old code.
            if (base == skAvgSectionVolume || base == skAvgDistanceVolume ||
                base == skAvgWidthArea || base == skAvgSlopeArea || base == skAvgDistanceArea) {
                sheet.Edit();
                sheet.SetString(slwSUMLISTKUBN,
                                RevisedLayoutCode(sheet.GetString(slwSUMLISTKUBN), false));
                sheet.Post();
            }
            ReviseCalcRows(sheet, false, true);
        }
        MarkSheetRevised(sheet);
    });
}

// A common calculation page may have linked sheets of its own, so the method calls itself for it.
void TUpdate::ReviseLinkedSheets(qint32 sheetNo)
{
    ForEachLiveSheet(*m_tool, 1, sheetNo, [&](TTblSLW &sheet) {
        const int base = SheetKindBase(SheetKindOf(sheet));
        if (base == skCommonCalcPage) {
            KeepSheetOldCalc(sheet);
            ReviseLinkedSheets(sheet.GetInteger(slwSUMLISTNO));
        } else if (IsLinkedCalcKind(base)) {
            // As in ReviseSheets, the code changes before the rows are revised; here
            // RevisedLayoutCode is called with true, the form for linked sheets.
            sheet.Edit();
            sheet.SetString(slwSUMLISTKUBN,
                            RevisedLayoutCode(sheet.GetString(slwSUMLISTKUBN), true));
            sheet.Post();
            ReviseCalcRows(sheet, false, true);
        } else if (base == skUnitQuantityCalc || base == skPriceBreakdown) {
            // These rows only advance their quantities: neither the root row nor the selection is
            // tested, and no blocks are copied.
            ForEachLiveUnitRow(*m_tool, sheet.GetInteger(slwSUMLISTNO), [&](TTblTLW &row) {
                row.Edit();
                AdvanceUnitRow(row);
                row.Post();
            });
        } else {
            ReviseCalcRows(sheet, false, false);
        }
        MarkSheetRevised(sheet);
    });
}

// Previous quantities are taken over in every case. keepOldCalc adds a copy of the whole
// calculation block, keepValues only the single values paired for the sheet's kind; the callers
// never ask for both.
void TUpdate::ReviseCalcRows(TTblSLW &sheet, bool keepOldCalc, bool keepValues)
{
    const QString kind = sheet.GetString(slwSUMLISTKUBN);
    ForEachLiveCalcRow(*m_tool, sheet.GetInteger(slwSUMLISTNO), [&](TTblCLW &row) {
        row.Edit();
        row.SetFlag(rfRevised, 1);
        row.SetFloat(clwZENKCALCLISTNUM1, row.GetFloat(clwCALCLISTNUM1));
        row.SetFloat(clwZENKCALCLISTNUM2, row.GetFloat(clwCALCLISTNUM2));
        row.SetSmallint(clwZENKVOLEXIST, row.GetSmallint(clwKONKVOLEXIST));
        if (keepOldCalc) {
            const std::shared_ptr<TXMLTag> blocks = DocumentOf(row, clwCALCLISTSANSIKI);
            TXMLTag &doc = *blocks;
            KeepOldCalc(doc);
            StoreDocument(row, clwCALCLISTSANSIKI, doc);
        }
        if (keepValues)
            KeepRowValues(kind, row);
        row.Post();
    });
}

void TUpdate::ReviseUnitRows(TTblSLW &sheet, bool priceSheet)
{
    ForEachLiveUnitRow(*m_tool, sheet.GetInteger(slwSUMLISTNO), [&](TTblTLW &row) {
        const bool root = IsTLWRootRow(row);
        // Unselected rows are left as they are, including their earlier previous values. The root
        // row is exempt from this test, so it is revised even when its selection sign is 0.
        if (!root && row.GetSmallint(tlwSENTAKUSIGN) == 0)
            return;
        row.Edit();
        if (root)
            row.SetFlag(rfRevised, 1);
        else
            AdvanceUnitRow(row);
        const std::shared_ptr<TXMLTag> blocks = DocumentOf(row, tlwTANSLISTSANSIKI);
        TXMLTag &doc = *blocks;
        KeepOldCalc(doc);
        if (priceSheet) {
            row.SetFlag(rfLock, 1);
            KeepOldContractPrices(doc);
        }
        StoreDocument(row, tlwTANSLISTSANSIKI, doc);
        row.Post();
    });
    // A price sheet is locked itself as well as row by row, after its rows have been posted.
    if (priceSheet) {
        sheet.Edit();
        sheet.SetFlag(slfLock, 1);
        sheet.Post();
    }
}

// The document is changed first and the sheet is in edit only for the storing. The caller's
// MarkSheetRevised then opens an edit of its own.
void TUpdate::KeepSheetOldCalc(TTblSLW &sheet)
{
    const std::shared_ptr<TXMLTag> blocks = DocumentOf(sheet, slwSUMLISTSANSIKI);
    KeepOldCalc(*blocks);
    sheet.Edit();
    StoreDocument(sheet, slwSUMLISTSANSIKI, *blocks);
    sheet.Post();
}

void TUpdate::KeepOldCalc(TXMLTag &doc)
{
    TXMLNode *root = doc.ForceRoot();
    // The old copy goes even when there is no live block to replace it, so what remains is either
    // this revision's copy or none.
    doc.DeleteNode(doc.FindNode(root, {kBlCalcOld}));
    if (TXMLNode *calc = doc.FindNode(root, {kBlCalc}))
        doc.CopyNode(root, calc, kBlCalcOld);
}

// Follows KeepOldCalc: delete, then copy if a live block exists. For a price row this stores the
// contract prices as they stand at this change.
void TUpdate::KeepOldContractPrices(TXMLTag &doc)
{
    TXMLNode *root = doc.ForceRoot();
    doc.DeleteNode(doc.FindNode(root, {kContractOld}));
    if (TXMLNode *prices = doc.FindNode(root, {kContract}))
        doc.CopyNode(root, prices, kContractOld);
}

// Works within the caller's edit. Unlike ShiftCosts, it also copies a blank text, so a value that
// is now blank blanks its twin; only a missing one is skipped.
void TUpdate::KeepRowValues(const QString &sheetKind, TTblCLW &row)
{
    const std::shared_ptr<TXMLTag> blocks = DocumentOf(row, clwCALCLISTSANSIKI);
    TXMLTag &doc = *blocks;
    TXMLNode *calc = doc.FindNode(doc.FindRoot(), {kBlCalc});
    if (calc)
        for (const TVShift &pair : RowValueShifts(SheetKindFromCode(sheetKind)))
            if (const std::optional<QString> text = doc.GetNodeText(calc, pair.Source))
                doc.WriteString(calc, *text, pair.Target);
    // The row receives the sheet's code even when it has no calculation block.
    row.SetString(clwCALCLISTKUBN, sheetKind);
    StoreDocument(row, clwCALCLISTSANSIKI, doc);
}

} // namespace zq
