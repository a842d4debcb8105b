/*
 * Turns the open work's tree rows, unit-price sheets and sheet rows into nested row elements in a
 * scratch document, then flattens them under the export's root. WriteHandoverRows runs the passes
 * in a fixed order, because each one looks up what the one before it registered: a variant's Node
 * adds node items, Sheets links each sheet to its node item, and Rows finds its sheet and through
 * it the node. The protected helpers read the record on which the walking cursor stands, so they
 * belong inside the callbacks of that walk. Changes to the tables wait in the edit lists until
 * StoreEdits posts them, inside the transaction that covers the walks.
 */
#include "handover/xml/ExportPasses.h"

#include "controls/ProgressState.h"
#include "database/DbZQ.h"
#include "formula/Marume.h"
#include "formula/rules/ItemCodes.h"
#include "formula/rules/KikaiSonryo.h"
#include "foundation/DateUtil.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLDoc.h"
#include "handover/Numbering.h"
#include "handover/xml/C34Document.h"
#include "handover/xml/HandoverFile.h"

#include <array>

namespace zq {

namespace {

// Every live row of a unit-price sheet (or the sheet itself) in the order of index Index.
template <class F> void ForUnitPriceRows(TMyTbl &t, int index, int delField, int kindField, F f)
{
    // The index is chosen before First because it decides the order of the walk. The callback
    // takes no argument: it reads its fields from t, which holds the current record while f runs.
    t.SelectIndex(index);
    for (t.First(); !t.Eof(); t.Next()) {
        t.ReadRecord();
        // A row with a non-zero delete count is skipped. The sheet kind is compared by its base,
        // so any kind that reduces to skPriceBreakdown passes as well.
        if (t.GetInteger(delField) == 0 &&
            SheetKindBase(SheetKindFromCode(t.GetString(kindField))) == skPriceBreakdown)
            f();
    }
}

} // namespace

// The four block pointers point to nodes inside Doc, so they are usable only as long as Doc keeps
// this tree.
TRowBlocks::TRowBlocks(const QString &text)
{
    Doc.SetTagText(text);
    TXMLNode *root = Doc.FindRoot();
    Sekisan = Doc.FindNode(root, {QStringLiteral("%blsekisan")});
    Calc = Doc.FindNode(root, {QStringLiteral("%blcalc")});
    CalcOld = Doc.FindNode(root, {QStringLiteral("%blcalc_old")});
    StData = Doc.FindNode(root, {QStringLiteral("%blst_data")});
}

int TRowBlocks::StInt(const char *name, int def) const
{
    return Doc.ReadInteger(StData, QString::fromLatin1(name), def);
}

// Searches from the root on every call, so it also reaches blocks that have no cached pointer
// here.
QString TRowBlocks::Item(const char *block, const char *name) const
{
    TXMLNode *b = Doc.FindNode(Doc.FindRoot(), {QString::fromLatin1(block)});
    return Doc.ReadString(b, QString::fromLatin1(name));
}

// The block is forced into being when the text had none. Sekisan is then set to it, so that later
// calls of S read the block just written and not the pointer found at parsing.
void TRowBlocks::StoreOut(const QString &previous, const QString &current)
{
    TXMLNode *block = Doc.ForceNode(Doc.ForceRoot(), {QStringLiteral("%blsekisan")});
    Doc.WriteString(block, previous, QStringLiteral("%out_zenk_num"));
    Doc.WriteString(block, current, QStringLiteral("%out_konk_num"));
    Sekisan = block;
}

QString IntText(const TXMLTag &doc, TXMLNode *block, const char *name)
{
    return QString::number(doc.ReadInteger(block, QString::fromLatin1(name), 0));
}

void StepProgress(IProgressBar *bar, int step)
{
    if (!bar)
        return;
    // Steps are relative: after a reset, steps of 30 and 10 leave the bar at 40. Zero leaves the
    // position as it is.
    if (step < 0) {
        bar->SetMinimum(0);
        bar->SetMaximum(100);
        bar->SetPosition(0);
    } else {
        bar->SetPosition(bar->Position() + step);
    }
}

void AddHandoverHeader(TXMLNode *root, TTblATW &a, const TXMLTag &settings, const QString &ymd,
                       int dateLength)
{
    const auto field = [&a](const char *name) {
        return a.GetString(a.IndexOfField(QString::fromLatin1(name)));
    };
    AddElement(root, QStringLiteral("KOJI_CODE"), field("KOJICODE"));
    AddElement(root, QStringLiteral("SEKI_CODE"), field("SEKICODE"));
    AddElement(root, QStringLiteral("SURYO_KOJI_NAME"), field("KOJINAME"));
    AddElement(root, QStringLiteral("SURYO_KOJI_TISAKI"), field("KOJITISAKI"));
    TXMLNode *sekisan = settings.FindNode(settings.FindRoot(), {QStringLiteral("%blsekisan")});
    const auto item = [&](const char *name) {
        return settings.ReadString(sekisan, QString::fromLatin1(name));
    };
    AddElement(root, QStringLiteral("SEKISAN_KOJI_NAME"), item("%sekisan_koji_name"));
    AddElement(root, QStringLiteral("SEKISAN_KOJI_TISAKI"), item("%sekisan_koji_tisaki"));
    // left returns the whole string when dateLength exceeds its length, so a short date is passed
    // on uncut.
    AddElement(root, QStringLiteral("BUGAKARI_YYYYMM"), ToMasterYmd(ymd).left(dateLength));
    AddElement(root, QStringLiteral("HENKOU_SU"),
               QString::number(a.GetSmallint(a.IndexOfField(QStringLiteral("KOJIUPCOUNT")))));
    AddElement(root, QStringLiteral("SEKI_KUBN"), item("%seki_kubn"));
}

// The tool and the scratch root are only referenced, so both must outlive the passes. The three
// walking cursors are held for the whole life of the object.
THandoverPasses::THandoverPasses(TDbTblTool &tool, TXMLNode *scratchRoot)
    : m_tool(tool)
    , m_scratch(scratchRoot)
    , m_tree(tool, std::nullopt, true)
    , m_sheets(tool, std::nullopt, true)
    , m_rows(tool, std::nullopt, true)
{
}

THandoverPasses::~THandoverPasses() = default;

void THandoverPasses::Nodes()
{
    // Index 1 sets the order in which Node sees the tree rows, and so the order in which node
    // items and their elements are added.
    TTblTRW &t = *m_tree;
    t.SelectIndex(1);
    for (t.First(); !t.Eof(); t.Next()) {
        t.ReadRecord();
        if (t.GetInteger(trwDELCOUNT) == 0)
            Node();
    }
}

void THandoverPasses::Sheets()
{
    TTblSLW &t = *m_sheets;
    ForUnitPriceRows(t, 0, slwDELCOUNT, slwSUMLISTKUBN, [&] {
        // The first live row of a sheet number wins and a repeated number is ignored. FindById
        // comes directly before AddItem, as the sorted list requires.
        const qint32 no = t.GetInteger(slwSUMLISTNO);
        if (m_sheetItems.FindById(no))
            return;
        TTrItem *item = m_sheetItems.AddItem(false);
        item->Id = no;
        // Parent is null when no node item was registered for the tree row. SheetHeader and
        // AddRowElement both receive such sheets and have to cope with the null.
        item->Parent = m_nodes.FindById(t.GetInteger(slwTREENO));
    });
}

void THandoverPasses::Rows()
{
    TTblTLW &t = *m_rows;
    ForUnitPriceRows(t, 1, tlwDELCOUNT, tlwTANSLISTKUBN, [&] {
        if (LeavesOut())
            return;
        // Rows of a sheet that is gone are not handed over.
        TTrItem *sheet = m_sheetItems.FindById(t.GetInteger(tlwSUMLISTNO));
        if (!sheet)
            return;
        // Level 0 marks the header row of a sheet, whose values concern the node, so it gets the
        // node item, possibly null. Every other level is a content row and gets the sheet item.
        if (t.GetSmallint(tlwTANSLISTLEVEL) == 0)
            SheetHeader(sheet->Parent);
        else
            Row(sheet);
    });
}

TTrItem *THandoverPasses::AddNodeItem(qint32 no, int level, TTrItem *under)
{
    TTrItem *item = m_nodes.AddItem(false);
    item->Id = no;
    item->Level = level;
    item->Parent = under;
    // The element is attached to its parent at once, so the nesting of the scratch document
    // mirrors the tree from the start.
    TXMLNode *owner = under ? under->Node : m_scratch;
    item->Node = owner->AppendChild(TXMLNode::NewElement(kHandoverRow));
    return item;
}

void ReadNodeRounding(int level, const QString &rounding, const QString &conversion,
                      TMarume &marume, TTrCnvMarume &cnv)
{
    // Only the level of this temporary object is filled in, for ReadTrMarume to work with.
    // InitMarume goes first so that its defaults stand wherever the rounding text sets nothing.
    TTrObj obj;
    obj.TrLvl = qint16(level);
    InitMarume(skOriginalSummary, marume);
    ReadTrMarume(&obj, marume, rounding);
    ReadTrCnvMarume(cnv, conversion);
    // The fallback copies kind and digits of marume.A, so the rounding has to be read before this
    // point. A conversion with its own overall setting keeps it.
    if (!cnv.HasAll) {
        cnv.AllKind = marume.A.Kind;
        cnv.AllDigits = marume.A.Digits;
    }
}

void THandoverPasses::ReadNodeRounding(TTrItem &item)
{
    TTblTRW &t = *m_tree;
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    zq::ReadNodeRounding(t.GetSmallint(trwTREELEVEL), t.GetString(trwTREEMARUME),
                         t.GetString(trwCONVERTTBL), item.Rounding, item.Conversion);
}

TXMLNode *THandoverPasses::AddRowElement(TTrItem *sheet)
{
    TTblTLW &t = *m_rows;
    const qint32 no = t.GetInteger(tlwTANSLISTNO);
    TTrItem *nodeItem = sheet->Parent;
    TXMLNode *owner = m_scratch;
    // A parent row is found only if it came earlier in this walk and was registered below.
    // Otherwise the element goes one step up, to the node or to the scratch root.
    if (TTrItem *parentRow = m_rowItems.FindById(t.GetInteger(tlwPARENTNO)))
        owner = parentRow->Node;
    else if (nodeItem)
        owner = nodeItem->Node;
    TXMLNode *row = owner->AppendChild(TXMLNode::NewElement(kHandoverRow));
    // A repeated row number still gets its own element but no second item, so child rows attach to
    // the first one. Without a node item the row is not registered, and its child rows cannot find
    // it as their parent.
    if (nodeItem && !m_rowItems.FindById(no)) {
        TTrItem *item = m_rowItems.AddItem(false);
        item->Id = no;
        item->Parent = sheet;
        item->Node = row;
        item->Code = t.GetString(tlwZAIRCODE);
    }
    return row;
}

void THandoverPasses::AddNodeKeys(TXMLNode *row, const TRowBlocks &b, int level,
                                  const QString &code, qint32 order, bool picked)
{
    AddElement(row, QStringLiteral("TREE_LEVEL"), QString::number(level));
    AddElement(row, QStringLiteral("MSYO_CODE"), code);
    AddElement(row, QStringLiteral("SYS_KBN"), IntText(b.Doc, b.Sekisan, "%sys_kbn"));
    AddElement(row, QStringLiteral("DATA_ORDER"), QString::number(order));
    // The sign is read from the current tree row and not from b, so a picked node has to be
    // written during the Nodes walk.
    if (picked)
        AddElement(row, QStringLiteral("SENTAKUSIGN"),
                   QString::number(m_tree->GetSmallint(trwSENTAKUSIGN)));
    if (level >= 4) {
        AddElement(row, QStringLiteral("TANSU_ZPER"), QString());
        AddElement(row, QStringLiteral("TANSU_KPER"), QString());
    }
}

void THandoverPasses::AddRowKeys(TXMLNode *row, const TRowBlocks &b)
{
    TTblTLW &t = *m_rows;
    // Level 0 is taken by the sheet header, so content rows are shifted down by one: a row stored
    // at level 1 is written with TREE_LEVEL 0.
    AddElement(row, QStringLiteral("TREE_LEVEL"),
               QString::number(t.GetSmallint(tlwTANSLISTLEVEL) - 1));
    AddElement(row, QStringLiteral("SYS_KBN"), IntText(b.Doc, b.Sekisan, "%sys_kbn"));
    AddElementIfAny(row, QStringLiteral("SYUKEI"), b.S("%kbn_syukei"));
    AddElementIfAny(row, QStringLiteral("KASETU"), b.S("%kbn_kasetu"));
    AddElementIfAny(row, QStringLiteral("KANRIHI"), b.St("%st_kanrihi"));
    AddElementIfAny(row, QStringLiteral("SETUBI"), b.S("%kbn_setubi"));
    AddElement(row, QStringLiteral("OPTKBN"), IntText(b.Doc, b.Sekisan, "%kbn_optkbn"));
    // UKOUSEI "0" here and the empty KEIJYO_FLG below are provisional. Conditions later sets both
    // to "1", or leaves the first and removes the second, so it must run after this method.
    AddElement(row, QStringLiteral("UKOUSEI"), QStringLiteral("0"));
    AddElement(row, QStringLiteral("DATA_ORDER"), QString::number(t.GetInteger(tlwTANSLISTORDER)));
    AddElement(row, QStringLiteral("KEIJYO_FLG"), QString());
}

TLsCnvMarume THandoverPasses::RowConversion(const TTrItem *nodeItem) const
{
    TLsCnvMarume own, conversion;
    ReadLsCnvMarume(own, m_rows->GetString(tlwCONVERTTBL));
    // The copy makes the row's own conversion the result when there is no node item to merge with.
    conversion = own;
    if (nodeItem)
        MergeLsCnvMarume(own, nodeItem->Conversion, 0, conversion);
    return conversion;
}

void THandoverPasses::MachineElements(TXMLNode *row, const TRowBlocks &b, const QString &code,
                                      const QString &shownDate, const QString &date)
{
    // Miscellaneous costs carry their flag as the division of that number.
    std::array<QString, 5> divisions;
    QString flag;
    // For such a code a flag of 3 becomes the text "3" in divisions[2], so ZSKBN3 gets "3" and
    // ZSFLG stays empty. A flag outside 1 to 5 presets no division, which also keeps the array
    // index in range. For other codes the number itself goes to ZSFLG, 0 when it is missing.
    if (IsSyozappiCode(code)) {
        if (const int n = b.StInt("%st_zsflg", 0); n >= 1 && n <= 5)
            divisions[size_t(n - 1)] = QString::number(n);
    } else {
        flag = QString::number(b.StInt("%st_zsflg", 0));
    }
    AddElement(row, QStringLiteral("ZSFLG"), flag);
    for (int n = 1; n <= 5; ++n) {
        QString &d = divisions[size_t(n - 1)];
        // A division preset from the flag wins over the text stored in the block, which fills only
        // the empty ones.
        if (d.isEmpty())
            d = b.St(QStringLiteral("%st_zs%1").arg(n));
        AddElementIfAny(row, QStringLiteral("ZSKBN%1").arg(n), d);
    }
    AddElementIfAny(row, QStringLiteral("BUGAYM"), shownDate);

    const bool machine = IsKikaiCode(code);
    // These are defaults only: a class stored in the row's block takes precedence over the one
    // looked up for the date, and a code that is not a machine falls back on "0".
    QString class1 = QStringLiteral("0"), class2 = QStringLiteral("0");
    if (machine)
        GetKikaiKubn(m_tool, code, date, class1, class2);
    for (const auto &[n, def] : {std::pair{1, &class1}, {2, &class2}})
        AddElement(row, QStringLiteral("KIKAIKBN%1").arg(n),
                   b.Doc.ReadString(b.StData, QStringLiteral("%kikaikbn%1").arg(n), *def));
    AddElement(row, QStringLiteral("HOSEI1"),
               FormatQuantity6(b.Doc.ReadFloat(b.StData, QStringLiteral("%hosei1"), 0)));
    // Both helpers work on the row element itself, so it must already hang under its parent and
    // carry the KIKAIKBN elements written above.
    const bool shifted =
        machine && UsesShiftedCorrections(ParentTankaCode(row), FirstMachineClass(row));
    for (int n = 1; n <= 15; ++n) {
        const QString name = QStringLiteral("%kikaih%1").arg(n);
        // Shifted corrections are handled as text and converted afterwards, while the others are
        // read directly as numbers, with 0 for a missing item.
        const Extended value = shifted ? StrToFloatSafe(ShiftCorrectionValue(n, b.St(name), 1))
                                       : b.Doc.ReadFloat(b.StData, name, 0);
        AddElement(row, QStringLiteral("KIKAIH%1").arg(n), FormatQuantity6(value));
    }
}

void THandoverPasses::Conditions(TXMLNode *row, const TRowBlocks &b, const QString &code)
{
    const TXMLTag &doc = b.Doc;
    const QString block = QStringLiteral("%blst_jyoken");
    TXMLNode *first = doc.FindNode(b.StData, {block});
    const QString md5 = b.St("%st_jmd5");
    // A row without any condition block still gets both flags when its code is a Seko code, not a
    // special item, and its stored md5 is neither empty nor "NEW". In that case the loop below
    // adds no JYOKEN_DATA.
    if (first || (IsSekoCode(code) && !IsSpecialItemCode(code) && !md5.isEmpty() &&
                  md5 != QLatin1String("NEW"))) {
        SetElement(row, QStringLiteral("UKOUSEI"), QStringLiteral("1"));
        SetElement(row, QStringLiteral("KEIJYO_FLG"), QStringLiteral("1"));
    } else {
        RemoveElement(row, QStringLiteral("KEIJYO_FLG"));
    }
    // Each condition carries two codes: the one the caller passed as TANKA_CODE and the one stored
    // in the table as BUGAKARI_CODE. They need not be equal.
    const QString rawCode = m_rows->GetString(tlwZAIRCODE);
    int order = 0;
    for (TXMLNode *c = first; c; c = doc.NextNode(c)) {
        TXMLNode *e = AddElement(row, QStringLiteral("JYOKEN_DATA"), QString());
        const auto item = [&](const char *name) {
            return doc.ReadString(c, QString::fromLatin1(name));
        };
        AddElement(e, QStringLiteral("TANKA_CODE"), code);
        // The increment comes first, so the conditions of each row count from 1.
        AddElement(e, QStringLiteral("DATA_ORDER"), QString::number(++order));
        AddElement(e, QStringLiteral("BUGAKARI_CODE"), rawCode);
        AddElement(e, QStringLiteral("QUESTION_NO"), item("%st_j"));
        AddElementIfAny(e, QStringLiteral("QUESTION_NAME"), item("%st_jname"));
        AddElementIfAny(e, QStringLiteral("QUESTION_KIND"), item("%st_jkind"));
        AddElementIfAny(e, QStringLiteral("INPUT_METHOD"), item("%st_jtype"));
        AddElementIfAny(e, QStringLiteral("SENTAKU"), item("%st_jslct"));
        AddElement(e, QStringLiteral("ANSWER_NO"), item("%st_a"));
        AddElementIfAny(e, QStringLiteral("ANSWER_NAME"), item("%st_aname"));
        AddElementIfAny(e, QStringLiteral("MSYO_TANI"), item("%st_atani"));
        const QString value = item("%st_value");
        // An input type of "3" is a number and is always written, in the FormatNumber8 form. Other
        // answers pass through as stored text.
        if (item("%st_jtype") == QLatin1String("3"))
            AddElement(e, QStringLiteral("ANSWER_NUM"), FormatNumber8(StrToFloatSafe(value)));
        else
            AddElementIfAny(e, QStringLiteral("ANSWER_NUM"), value);
    }
}

template <class T>
void THandoverPasses::StoreEdits(std::vector<TRowEdit> &edits, int blockField, int planField)
{
    // A separate cursor does the posting, so the walking cursors are not moved. Index 0 is
    // selected because FindKey looks the row up by its number.
    TPooledTable<T> table(m_tool, std::nullopt, true);
    table->SelectIndex(0);
    for (const TRowEdit &e : edits) {
        if (!table->FindKey({e.No}))
            continue; // gone meanwhile: nothing to store
        table->ReadRecord();
        table->Edit();
        table->SetString(blockField, e.Block);
        // Without a plan value the stored quantity stays untouched, while the block text is
        // replaced in every case.
        if (e.Plan)
            table->SetFloat(planField, *e.Plan);
        table->Post();
    }
    // Emptying the list keeps a second call from posting the same edits again.
    edits.clear();
}

void THandoverPasses::StoreEdits()
{
    StoreEdits<TTblTRW>(m_nodeEdits, trwTREESANSIKI, trwKONKPLANNUM);
    StoreEdits<TTblTLW>(m_rowEdits, tlwTANSLISTSANSIKI, tlwTANSPLANNUM);
}

void WriteHandoverRows(TDbZQ &db, TDbTblTool &tool, bool variants, TXMLDoc &doc, IProgressBar *bar,
                       const std::function<std::unique_ptr<THandoverPasses>(TXMLNode *)> &passes)
{
    // The reset is followed by steps of 30, 10, 50 and 10, which add up to the full 100. A changed
    // step needs another one adjusted to match.
    StepProgress(bar, -1);
    // The work number is set on the tool before the renumbering and the passes, which all reach
    // the tables through it.
    tool.SetWorkNo(db.WorkId());
    db.Modified = true;
    db.RenumberMsyoCodeSeq();
    NumberHandoverRows(tool, variants);

    // The scratch document is declared outside the transaction block because the flattening below
    // still needs its elements after the passes are destroyed.
    TXMLDoc scratch;
    scratch.SetRootName(kHandoverRoot);
    TXMLNode *scratchRoot = scratch.ForceRoot();
    // The root is only looked up here, not created, so the caller has to hand over a document that
    // already has one.
    TXMLNode *root = doc.FindRoot();
    {
        TMyTransaction transaction(db);
        // The passes are created after the transaction and so destroyed before it, which gives
        // back their table cursors while the transaction object still exists.
        const std::unique_ptr<THandoverPasses> p = passes(scratchRoot);
        p->Header(root);
        p->Nodes();
        StepProgress(bar, 30);
        p->Sheets();
        StepProgress(bar, 10);
        p->Rows();
        // The edits of both walks are posted here, after the last cursor has finished and before
        // the commit, so they are stored together.
        p->StoreEdits();
        StepProgress(bar, 50);
        transaction.Commit();
    }
    int counter = 0;
    FlattenHandoverRows(root, scratchRoot, counter);
    StepProgress(bar, 10);
}

} // namespace zq
