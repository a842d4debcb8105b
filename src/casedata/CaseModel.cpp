/*
 * Builds the case model of a design from its work tables and offers helpers for the case tables
 * and name masters. LoadCaseWork reads the attributes, tree entries, price groups and rows in
 * turn, then links groups to entries and rows to groups. Records refer to each other by number
 * while loading, so each list is sorted by its number before it is searched. Later sorts put the
 * lists into sheet or display order, using text keys built from the chain of parents.
 */
#include "casedata/CaseModel.h"

#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "database/MyQry.h"
#include "database/QueryRows.h"
#include "formula/Marume.h"
#include "foundation/Labels.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

#include <optional>

namespace zq {

namespace {

// Compares instead of subtracting, so numbers far apart cannot overflow and give the wrong sign.
int Diff(qint64 a, qint64 b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// Plain character order, independent of the locale; the order keys it compares consist of digits.
int Ordinal(const QString &a, const QString &b)
{
    const int r = a.compare(b, Qt::CaseSensitive);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// The tag text of a fresh document whose root holds, under Parent (the root itself when
// empty), a copy of every block Name that is a direct child of Source's root.
QString CopiedBlocks(const TXMLTag &source, const QString &name, const QString &parent)
{
    // Source is only read. Without a matching block the result is still the text of a document,
    // holding just the root and, if given, Parent.
    TXMLTag out;
    out.NewDocument();
    TXMLNode *root = out.ForceRoot();
    TXMLNode *target = parent.isEmpty() ? root : out.ForceNode(root, {parent});
    for (TXMLNode *n = source.GetNode(source.FindRoot(), {name}); n; n = source.NextNode(n))
        out.CopyNode(target, n);
    return out.GetTagText();
}

// Format("%.3d", Order), behind the parent's when the parent is in the list.
template <class L, class T, class Find>
QString OrderText(L &list, const T &item, Find find, bool *parentFound = nullptr)
{
    // Three fixed digits make text order agree with number order up to 999. Order 2 below a parent
    // of order 1 gives "001002", which sorts right after the parent's "001" and before a sibling
    // "002".
    QString text = QString::asprintf("%.3d", int(item.Order));
    const T *parent = find(list, item.ParentNo);
    if (parentFound)
        *parentFound = parent != nullptr;
    // An item entered as its own parent ends the recursion here.
    if (parent && parent != &item)
        text = OrderText(list, *parent, find) + text;
    return text;
}

void LoadAttributes(TDbTblTool &tool, TTblATW &atw, TJAT_WorkItem &work)
{
    atw.SelectIndex(0);
    // Only the first record is used; an empty table leaves the attributes as they were.
    atw.First();
    if (atw.Eof())
        return;
    work.Name = atw.GetString(2);
    work.Site = atw.GetString(3);
    work.Business = atw.GetString(9);
    work.WorkClass = atw.GetString(15);
    work.PeriodFrom = atw.GetString(27);
    work.PeriodTo = atw.GetString(29);
    if (work.PeriodTo.isEmpty())
        work.PeriodTo = atw.GetString(28);
    work.Revision = atw.GetInteger(42);
    // Must be set before the two name lookups below, which search by this date.
    work.ApplyDate = atw.GetString(41);
    const QString ken = atw.GetString(51);
    work.Prefecture = PrefectureName(tool, work.ApplyDate, ken);
    // PrefectureName gives back the code when the master has no row, so column 17 is used only
    // when even that result is empty. The district below works the same way.
    if (work.Prefecture.isEmpty())
        work.Prefecture = atw.GetString(17);
    work.District = DistrictName(tool, work.ApplyDate, ken, atw.GetString(53));
    if (work.District.isEmpty())
        work.District = atw.GetString(18);
    work.Office = atw.GetString(20);
}

// Entries, groups and rows all pass this test: the delete count must be 0 and the selection flag
// set.
bool PickedUp(TMyTbl &t, int delCount, int pickUp)
{
    return t.GetInteger(delCount) == 0 && t.GetInteger(pickUp) != 0;
}

void LoadTrees(TTblTRW &trw, TJAT_WorkItem &work)
{
    TXMLTag xml;
    trw.SelectIndex(0);
    for (trw.First(); !trw.Eof(); trw.Next()) {
        if (!PickedUp(trw, trwDELCOUNT, trwSENTAKUSIGN))
            continue;
        TJTR_WorkItem *e = work.Trees.AddNew(true);
        e->TreeNo = trw.GetInteger(trwTREENO);
        e->ParentNo = trw.GetInteger(trwPARENTNO);
        e->Level = trw.GetInteger(trwTREELEVEL);
        e->Order = trw.GetInteger(trwTREEORDER);
        e->Name = trw.GetString(trwMSYONAME);
        e->Spec = trw.GetString(trwMSYOKIKA);
        e->Unit = trw.GetString(trwMSYOTANI);
        e->PrevQty = trw.GetFloat(trwZENKPLANNUM);
        e->Qty = trw.GetFloat(trwKONKPLANNUM);

        const TEntryQuantity shown = ReadEntryQuantity(trw, e->Level, e->Qty);
        // Replaces the unit read above, because an active conversion brings its own unit. Qty
        // keeps the stored quantity, while DispQty is the one to show.
        e->Unit = shown.Unit;
        e->DispQty = shown.Qty;
        e->RoundMethod = shown.RoundMethod;
        e->RoundDigits = shown.RoundDigits;

        e->ConditionText = ElementConditionText(xml, trw.GetString(trwTREESANSIKI));
        ParseElementConditions(xml, e->ConditionText, e->Conditions);
    }
    // The keys need a second pass: a parent may come later in the table than its child, and the
    // lookup works on the list sorted by number.
    work.Trees.SortByTreeNo();
    auto find = [](TJTR_WorkList &l, qint32 no) { return l.FindByTreeNo(no); };
    for (TJTR_WorkItem *e : work.Trees)
        e->OrderKey = OrderText(work.Trees, *e, find);
}

// Loads the groups; Header is left as the last group read set it.
void LoadSheets(TTblSLW &slw, TJAT_WorkItem &work, TLsObj &header)
{
    slw.SelectIndex(0);
    for (slw.First(); !slw.Eof(); slw.Next()) {
        if (!PickedUp(slw, slwDELCOUNT, slwSENTAKUSIGN))
            continue;
        const int kind = SheetKindFromCode(slw.GetString(slwSUMLISTKUBN));
        const int connect = slw.GetInteger(slwCONNECTFLAG);
        // Only price breakdown groups with a connect flag of 0 enter the model. Rows of a skipped
        // group find no group later and stay unlinked.
        if (SheetKindBase(kind) != skPriceBreakdown || connect != 0)
            continue;
        TJSL_WorkItem *g = work.Sheets.AddNew(true);
        g->SumListNo = slw.GetInteger(slwSUMLISTNO);
        g->TreeNo = slw.GetInteger(slwTREENO);
        g->Order = slw.GetInteger(slwSUMLISTORDER);
        // Starts from a fresh header for each group, so nothing is carried over from the one
        // before.
        header = TLsObj();
        header.LsTyp = kind;
        header.LsCon = qint16(connect);
        TMarume marume;
        InitMarume(kind, marume);
        ReadLsMarumeCE(header, marume, slw.GetString(slwSUMLISTMARUME));
        g->RoundMethod = marume.E[0].Kind;
        g->RoundDigits = marume.E[0].Digits;
    }
    // LoadRows looks groups up by this number.
    work.Sheets.SortBySumListNo();
}

void LoadRows(TTblTLW &tlw, TJAT_WorkItem &work, const TLsObj &header)
{
    TXMLTag xml;
    tlw.SelectIndex(0);
    for (tlw.First(); !tlw.Eof(); tlw.Next()) {
        if (!PickedUp(tlw, tlwDELCOUNT, tlwSENTAKUSIGN))
            continue;
        const int kind = SheetKindFromCode(tlw.GetString(tlwTANSLISTKUBN));
        if (SheetKindBase(kind) != skPriceBreakdown)
            continue;
        xml.SetTagText(tlw.GetString(tlwTANSLISTSANSIKI));
        TXMLNode *calc = xml.GetNode(xml.FindRoot(), {QStringLiteral("%blcalc")});
        // A root row does not become a row of the model. It only hands its group the quantity the
        // price is based on, or 0 when it has no calculation block; if the group was not loaded it
        // is dropped.
        if (IsTLWRootRow(tlw)) {
            if (TJSL_WorkItem *g = work.Sheets.FindBySumListNo(tlw.GetInteger(tlwSUMLISTNO)))
                g->UnitQty = calc ? xml.ReadFloat(calc, QStringLiteral("%per")) : 0;
            continue;
        }
        TJTL_WorkItem *r = work.Rows.AddNew(true);
        r->TansListNo = tlw.GetInteger(tlwTANSLISTNO);
        r->SumListNo = tlw.GetInteger(tlwSUMLISTNO);
        r->ParentNo = tlw.GetInteger(tlwPARENTNO);
        r->Level = tlw.GetInteger(tlwTANSLISTLEVEL);
        r->Order = tlw.GetInteger(tlwTANSLISTORDER);
        r->Code = tlw.GetString(tlwZAIRCODE);
        r->Name = tlw.GetString(tlwTANSLISTNAME);
        r->Spec = tlw.GetString(tlwTANSLISTKIKA);
        r->PrevQty = tlw.GetFloat(tlwZENKTANSLISTNUM1);
        r->Qty = tlw.GetFloat(tlwTANSLISTNUM1);
        TMarume marume;
        InitMarume(kind, marume);
        ReadLsMarumeGZ(header, marume, tlw.GetString(tlwTANSLISTMARUME));
        r->RoundMethod = marume.G.Kind;
        r->RoundDigits = marume.G.Digits;
        if (calc) {
            r->UnitQty = xml.ReadFloat(calc, QStringLiteral("%per"));
            r->Unit = xml.ReadString(calc, QStringLiteral("%unt"));
        }
        // Keeps just the condition blocks of the row's text, and the parsed list is made from this
        // copy.
        r->ConditionText = CopiedBlocks(xml, QStringLiteral("%blst_data"), QString());
        ParseWorkConditions(xml, r->ConditionText, r->Conditions);
    }
    work.Rows.SortByTansListNo();
    auto find = [](TJTL_WorkList &l, qint32 no) { return l.FindByTansListNo(no); };
    for (TJTL_WorkItem *r : work.Rows) {
        r->OrderKey = OrderText(work.Rows, *r, find);
        const TJTL_WorkItem *parent = work.Rows.FindByTansListNo(r->ParentNo);
        // Nested means that the parent was loaded, is another row and has no special item code.
        // Root rows are not in the list, so the rows directly below them count as top rows.
        r->Nested = parent && parent != r && !IsSpecialItemCode(parent->Code);
    }
}

void LinkSheetsAndRows(TJAT_WorkItem &work)
{
    // Puts the groups of an entry together in their own order, so they are added to it in that
    // order.
    work.Sheets.SortByTree();
    for (TJTR_WorkItem *e : work.Trees)
        for (TJSL_WorkItem *g = work.Sheets.FindFirstOfTree(e->TreeNo); g;
             g = work.Sheets.FindNextOfTree())
            e->Sheets.Add(g);
    // The numbering below depends on neighbouring rows, so the rows must be in sheet order first.
    work.Rows.SortBySheetOrder();
    for (TJSL_WorkItem *g : work.Sheets) {
        // A new counter for each group, so numbering starts again at 1.
        TSeqNoList seq;
        for (TJTL_WorkItem *r = work.Rows.FindFirstOfSheet(g->SumListNo); r;
             r = work.Rows.FindNextOfSheet()) {
            // Nested rows are numbered too, although they are not added to the group, so the
            // numbers within a group can have gaps.
            r->SeqNo = seq.Next(r->Level, r->Name);
            if (!r->Nested)
                g->Rows.Add(r);
        }
    }
}

void FillClassesFromTree(TJAT_WorkItem &work)
{
    // Takes the first match in the present order of the list, which is the topmost entry because
    // the caller has sorted by display order.
    auto firstOfLevel = [&](qint32 level) {
        for (const TJTR_WorkItem *e : work.Trees)
            if (e->Level == level)
                return e->Name;
        return QString();
    };
    // A value from the attributes wins; the tree only fills what is empty.
    if (work.Business.isEmpty())
        work.Business = firstOfLevel(0);
    if (work.WorkClass.isEmpty())
        work.WorkClass = firstOfLevel(1);
}

// The name column of the first row of a master statement, or Fallback when none.
QString FirstName(TDbTblTool &tool, const QStringList &sql,
                  const std::map<QString, QVariant> &params, const QString &column,
                  const QString &fallback)
{
    // Tells "no row" from "row with an empty name": only the former gives the fallback. Rows after
    // the first are passed over.
    std::optional<QString> name;
    ForEachRow(*tool.Database, sql, params, [&](TMyQry &q) {
        if (!name)
            name = q.FieldByName(column).AsString();
    });
    return name.value_or(fallback);
}

} // namespace

// ------------------------------------------------------------------ work lists

TEntryQuantity ReadEntryQuantity(TTblTRW &trw, qint32 level, Extended qty)
{
    TTrCnvMarume cnv;
    ReadTrCnvMarume(cnv, trw.GetString(trwCONVERTTBL));
    TMarume marume;
    InitMarume(skOriginalSummary, marume);
    ReadTrMarume(NewTrObj(qint16(level)).get(), marume, trw.GetString(trwTREEMARUME));
    // A conversion without a general rule takes over the rounding of the entry itself, so that
    // rounding has to be read first.
    if (!cnv.HasAll) {
        cnv.AllKind = marume.A.Kind;
        cnv.AllDigits = marume.A.Digits;
    }
    TEntryQuantity shown;
    shown.Unit = cnv.Active ? cnv.Unit : trw.GetString(trwMSYOTANI);
    shown.Qty = qty;
    uint8_t kind = 1;
    int32_t digits = 3;
    GetTrCnvRule(cnv, qty, kind, digits);
    shown.RoundMethod = kind;
    shown.RoundDigits = digits;
    // A lump-sum unit is shown as one whole: 0.35 becomes 1 with no decimals, while 0 stays 0. The
    // test uses the unit after conversion.
    if (shown.Unit == QStringLiteral("式")) {
        if (shown.Qty != 0)
            shown.Qty = 1;
        shown.RoundMethod = 1;
        shown.RoundDigits = 0;
    }
    return shown;
}

// Overwrites the content of Xml. The blocks are moved under a list node of their own, and
// LoadTrees passes the result to ParseElementConditions.
QString ElementConditionText(TXMLTag &xml, const QString &treeSansiki)
{
    xml.SetTagText(treeSansiki);
    return CopiedBlocks(xml, QStringLiteral("%bll4mod_data"), QStringLiteral("%blst_data"));
}

void TJTL_WorkList::SortByTansListNo()
{
    SortBy([](const TJTL_WorkItem &a, const TJTL_WorkItem &b) {
        return Diff(a.TansListNo, b.TansListNo);
    });
}

// Groups the rows by sheet, then orders them by key so that children follow their parent.
void TJTL_WorkList::SortBySheetOrder()
{
    SortBy([](const TJTL_WorkItem &a, const TJTL_WorkItem &b) {
        const int r = Diff(a.SumListNo, b.SumListNo);
        return r != 0 ? r : Ordinal(a.OrderKey, b.OrderKey);
    });
}

TJTL_WorkItem *TJTL_WorkList::FindByTansListNo(qint32 tansListNo)
{
    return FindBy([&](const TJTL_WorkItem &a) { return Diff(a.TansListNo, tansListNo); });
}

TJTL_WorkItem *TJTL_WorkList::FindFirstOfSheet(qint32 sumListNo)
{
    // The number is captured by value, so the test remains usable for FindNextOfSheet after this
    // call has returned.
    return ScanFirst([sumListNo](const TJTL_WorkItem &r) { return r.SumListNo == sumListNo; });
}

void TJSL_WorkList::SortBySumListNo()
{
    SortBy([](const TJSL_WorkItem &a, const TJSL_WorkItem &b) {
        return Diff(a.SumListNo, b.SumListNo);
    });
}

// Within one entry the groups follow their own order number.
void TJSL_WorkList::SortByTree()
{
    SortBy([](const TJSL_WorkItem &a, const TJSL_WorkItem &b) {
        const int r = Diff(a.TreeNo, b.TreeNo);
        return r != 0 ? r : Diff(a.Order, b.Order);
    });
}

TJSL_WorkItem *TJSL_WorkList::FindBySumListNo(qint32 sumListNo)
{
    return FindBy([&](const TJSL_WorkItem &a) { return Diff(a.SumListNo, sumListNo); });
}

TJSL_WorkItem *TJSL_WorkList::FindFirstOfTree(qint32 treeNo)
{
    return ScanFirst([treeNo](const TJSL_WorkItem &g) { return g.TreeNo == treeNo; });
}

void TJTR_WorkList::SortByTreeNo()
{
    SortBy([](const TJTR_WorkItem &a, const TJTR_WorkItem &b) { return Diff(a.TreeNo, b.TreeNo); });
}

void TJTR_WorkList::SortByDisplayOrder()
{
    SortBy([](const TJTR_WorkItem &a, const TJTR_WorkItem &b) {
        return Ordinal(a.OrderKey, b.OrderKey);
    });
}

TJTR_WorkItem *TJTR_WorkList::FindByTreeNo(qint32 treeNo)
{
    return FindBy([&](const TJTR_WorkItem &a) { return Diff(a.TreeNo, treeNo); });
}

// ------------------------------------------------------------------ the model of a design

void LoadCaseWork(TDbTblTool &tool, TTblATW &atw, TTblTRW &trw, TTblSLW &slw, TTblTLW &tlw,
                  TJAT_WorkItem &work)
{
    // Work is not cleared here, and the lists are only added to, so it should come in empty.
    LoadAttributes(tool, atw, work);
    LoadTrees(trw, work);
    TLsObj header;
    header.LsTyp = 0;
    // Groups must be loaded before rows: LoadRows uses the header set here and writes the unit
    // quantity into the groups.
    LoadSheets(slw, work, header);
    LoadRows(tlw, work, header);
    LinkSheetsAndRows(work);
    // Sorted again because loading left the entries in number order; FillClassesFromTree relies on
    // this.
    work.Trees.SortByDisplayOrder();
    FillClassesFromTree(work);
}

// ------------------------------------------------------------------ numbering

qint32 TSeqNoList::Next(qint32 level, const QString &name)
{
    // Each level counts on its own, and a change of name starts again at 1. The names A, A, B, A
    // on one level give 1, 2, 1, 1; rows of other levels in between do not interrupt a run.
    TSeqNoItem &item = m_items[level];
    if (item.LastName != name)
        item.Count = 0;
    item.LastName = name;
    return ++item.Count;
}

// Remembers the latest number at each level and returns the one above as parent, or 0 if there is
// none. Entering level 5 number 1, then level 6 numbers 2 and 3, returns 0, 1 and 1.
qint32 TJTL_IdxList::EnterRow(qint32 level, qint32 number)
{
    const auto up = m_items.find(level - 1);
    const qint32 parent = up == m_items.end() ? 0 : up->second;
    m_items[level] = number;
    return parent;
}

qint32 NextJobNumber(TDbTblTool &tool, qint32 bumonNo)
{
    TTblJGM *table = TakeCaseTable<TTblJGM>(tool);
    // Returns the table on every way out, including the exception for a full index.
    struct Release
    {
        TDbTblTool &Tool;
        TMyTbl *Table;
        ~Release() { Tool.ReleaseTable(Table); }
    } release{tool, table};
    qint32 max = 0;
    ForEachRow(*tool.Database,
               {QStringLiteral("Select MAX(dGyoumuNo) as dGyoumuNo from ") +
                    CheckedTableName(table->TableName()),
                QStringLiteral("Where (dBumonNo = :ABumonNo)")},
               {{QStringLiteral("ABumonNo"), bumonNo}},
               [&](TMyQry &q) { max = q.FieldByName(QStringLiteral("dGyoumuNo")).AsInteger(); });
    table->SelectIndex(0);
    qint32 n = max;
    do {
        // Tested before adding, so the largest number wraps to 1 instead of overflowing. After a
        // highest number of 7 the search starts at 8; after 2147483647 it starts at 1 and takes
        // the first gap.
        n = n == 2147483647 ? 1 : n + 1;
        if (n <= 0)
            n = 1;
        // Back at the starting number, every candidate has been tried.
        if (n == max)
            throw EZQError(QStringLiteral("Index is Full"));
    } while (table->FindKey({bumonNo, n}));
    return n;
}

void DeleteCaseRows(TDbTblTool &tool, TMyTbl &table, qint32 bumonNo, qint32 gyoumuNo)
{
    TMyQry *q = tool.GetQuery();
    struct Release
    {
        TDbTblTool &Tool;
        TMyQry *Query;
        ~Release() { Tool.ReleaseQuery(Query); }
    } release{tool, q};
    q->GetSQL() = {QStringLiteral("Delete from ") + CheckedTableName(table.TableName()),
                   QStringLiteral("Where (dBumonNo = :ABumonNo)")};
    // A job number of 0 or less leaves this condition out, and the rows of the whole department
    // are deleted. The parameter below is bound under the same test, since it exists only with
    // this line.
    if (gyoumuNo > 0)
        q->GetSQL() << QStringLiteral("And   (dGyoumuNo = :AGyoumuNo)");
    q->ParamByName(QStringLiteral("ABumonNo")).SetAsInteger(bumonNo);
    if (gyoumuNo > 0)
        q->ParamByName(QStringLiteral("AGyoumuNo")).SetAsInteger(gyoumuNo);
    q->ExecSQL();
}

// Both ends of the validity period count as valid. If several periods fit, the one that starts
// first gives the name; if none fits, the code itself is returned.
QString PrefectureName(TDbTblTool &tool, const QString &date, const QString &kenCode)
{
    return FirstName(tool,
                     {QStringLiteral("Select * from ") + CheckedTableName(TableDefMKN().BaseName),
                      QStringLiteral("Where (KENCODE   =  :AKENCODE)"),
                      QStringLiteral("And   (STARTYMD  <= :AYMD)"),
                      QStringLiteral("And   (QUITYMD   >= :AYMD)"),
                      QStringLiteral("Order By KENCODE, STARTYMD")},
                     {{QStringLiteral("AKENCODE"), kenCode}, {QStringLiteral("AYMD"), date}},
                     QStringLiteral("KENNAME"), kenCode);
}

// Works like PrefectureName, but needs both codes and looks only at rows whose TANKAKUBN is 3.
QString DistrictName(TDbTblTool &tool, const QString &date, const QString &kenCode,
                     const QString &chikuCode)
{
    return FirstName(tool,
                     {QStringLiteral("Select * from ") + CheckedTableName(TableDefMCH().BaseName),
                      QStringLiteral("Where (KENCODE   =  :AKENCODE)"),
                      QStringLiteral("And   (CHIKUCODE =  :ACHIKUCODE)"),
                      QStringLiteral("And   (STARTYMD  <= :AYMD)"),
                      QStringLiteral("And   (QUITYMD   >= :AYMD)"),
                      QStringLiteral("And   (TANKAKUBN =  :ATANKAKUBN)"),
                      QStringLiteral("Order By TANKAKUBN, KENCODE, CHIKUCODE, STARTYMD")},
                     {{QStringLiteral("AKENCODE"), kenCode},
                      {QStringLiteral("ACHIKUCODE"), chikuCode},
                      {QStringLiteral("AYMD"), date},
                      {QStringLiteral("ATANKAKUBN"), QStringLiteral("3")}},
                     QStringLiteral("CHIKUNAME"), chikuCode);
}

// Copies just the fields listed and leaves anything else in T alone, so a field added to the
// record has to be added here as well.
void CopyJobRecord(const TJGMItem &s, TJGMItem &t)
{
    t.DBUMONNO = s.DBUMONNO;
    t.DGYOUMUNO = s.DGYOUMUNO;
    t.VGYOUMUNAME = s.VGYOUMUNAME;
    t.VGYOUMUTISAKI = s.VGYOUMUTISAKI;
    t.VJIGYOKUBN = s.VJIGYOKUBN;
    t.VKOUJIKUBN = s.VKOUJIKUBN;
    t.VKENNAME = s.VKENNAME;
    t.VCHIKUNAME = s.VCHIKUNAME;
    t.VJIMUSYONAME = s.VJIMUSYONAME;
    t.CBUGAKYMD = s.CBUGAKYMD;
    t.CKOKIS = s.CKOKIS;
    t.CKOKIE = s.CKOKIE;
    t.DUPCOUNT = s.DUPCOUNT;
    t.CNYMD = s.CNYMD;
    t.CUYMD = s.CUYMD;
    t.State = s.State;
    t.Done = s.Done;
    t.RefNo = s.RefNo;
}

// The separator is written only between items: an empty text and "A" give "A", and adding "B"
// gives "A、B".
QString JoinMissing(const QString &text, const QString &item)
{
    return text.isEmpty() ? item : text + QStringLiteral("、") + item;
}

} // namespace zq
