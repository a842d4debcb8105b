// Copying, deleting and restoring figures and sheets with the references of their blocks.
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/FormulaServices.h"
#include "database/MasterTables.h"
#include "database/MyDb.h"
#include "database/WorkTree.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"

#include <QScopeGuard>
#include <QSet>
#include <functional>
#include <map>

namespace zq {

namespace {

const QString kBlCalc = QStringLiteral("%blcalc");
const QString kFig = QStringLiteral("%fig");
const QString kCln = QStringLiteral("%cln");
const QString kLine = QStringLiteral("line");
// Sheet references that sit directly under the calculation block; those inside a line element are
// named by kCln.
const QStringList kSheetRefs{QStringLiteral("%cgn0"), QStringLiteral("%cgf0"),
                             QStringLiteral("%cgc0"), QStringLiteral("%cge0")};
// Elements that RemoveOldCalcBlocks takes out of the calculation block itself, as opposed to the
// separate block it removes from the root.
const QStringList kOldCalcElements{
    QStringLiteral("%dstm"),  QStringLiteral("%dstverm"), QStringLiteral("%widm"),
    QStringLiteral("%widm2"), QStringLiteral("%widm3"),   QStringLiteral("%widm4"),
    QStringLiteral("%avrm"),  QStringLiteral("%avrm2"),   QStringLiteral("%avrm3"),
    QStringLiteral("%avrm4"), QStringLiteral("%secm"),    QStringLiteral("%secm2"),
    QStringLiteral("%secm3"), QStringLiteral("%secm4"),   QStringLiteral("%valm"),
    QStringLiteral("%valm2"), QStringLiteral("%valm3"),   QStringLiteral("%valm4")};

// A table of the identity's tables: the work's, or the stored one (rows keyed by project code).
template <class W, class D> class TIdTable
{
public:
    // An empty work number selects the stored tables, otherwise the tables of that work are
    // opened. Both are reached through the work type W, so the code below uses the same field
    // numbers for either. The identity is kept by reference and must outlive this object.
    TIdTable(TDbTblTool &tool, const TDbTblID &id, int index)
        : m_tool(tool)
        , m_id(id)
    {
        if (id.WorkNo.isEmpty())
            m_table = tool.GetTable<D>(QString(), true);
        else
            m_table = tool.GetTable<W>(id.WorkNo, true);
        m_table->SelectIndex(index);
    }
    // The table is borrowed from the tool and handed back here, which is why copying is disabled:
    // two holders would release the same table twice.
    ~TIdTable() { m_tool.ReleaseTable(m_table); }
    TIdTable(const TIdTable &) = delete;
    TIdTable &operator=(const TIdTable &) = delete;
    W *operator->() const { return m_table; }
    W &operator*() const { return *m_table; }
    // Stored rows of all designs share one table, so their key starts with the project code; a
    // work's tables need the number alone.
    QVariantList Key(qint32 no) const
    {
        // QVariantList{no} alone may be taken as a list of `no` empty values.
        return m_id.WorkNo.isEmpty() ? QVariantList{m_id.ProjectCode, no}
                                     : QVariantList{QVariant(no)};
    }
    // Positions on the row and reads it, so that field values may be used after true. After false,
    // the callers leave the record alone.
    bool Find(qint32 no)
    {
        if (!m_table->FindKey(Key(no)))
            return false;
        m_table->ReadRecord();
        return true;
    }
    // Lower and upper bound are the same key. With index 1 the callers pass a sheet number and get
    // the rows of that sheet.
    void RangeOn(qint32 no) { m_table->SetRange(Key(no), Key(no)); }

private:
    TDbTblTool &m_tool;
    const TDbTblID &m_id;
    W *m_table = nullptr;
};

void LoadTagText(TMyTbl &table, int field, TXMLTag &doc)
{
    doc.SetTagText(table.GetString(field));
}

// Calls Visit(kind, parent, name) for every reference of a calculation block: figures and
// sheets, each an element Name under Parent.
enum class TRefKind { Figure, Sheet };
using TRefVisitor = std::function<void(TRefKind, TXMLNode *, const QString &)>;
// Visits the block's own figure, then its sheet references, then the figure and sheet of the line
// elements. A missing calculation block means no visits. The next line is looked up after the
// visits, so a visitor may rewrite a reference's text but must not delete the line element.
void ForEachRef(TXMLTag &doc, const TRefVisitor &visit)
{
    TXMLNode *calc = doc.FindNode(doc.FindRoot(), {kBlCalc});
    if (!calc)
        return;
    if (doc.FindNode(calc, {kFig}))
        visit(TRefKind::Figure, calc, kFig);
    for (const QString &name : kSheetRefs)
        if (doc.FindNode(calc, {name}))
            visit(TRefKind::Sheet, calc, name);
    for (TXMLNode *line = doc.FindNode(calc, {kLine}); line; line = doc.NextNode(line)) {
        if (doc.FindNode(line, {kFig}))
            visit(TRefKind::Figure, line, kFig);
        if (doc.FindNode(line, {kCln}))
            visit(TRefKind::Sheet, line, kCln);
    }
}

qint32 RefNumber(TXMLTag &doc, TXMLNode *parent, const QString &name)
{
    return StrToIntSafe(doc.ReadString(parent, name));
}

} // namespace

// Copies one figure from Source to Target under a new number. When the figure is not found, newNo
// stays 0 and nothing is appended; RenumberRefs then writes that 0 into the copied reference.
bool TDbTblTool::CopyFigure(qint32 figNo, qint32 &newNo)
{
    TIdTable<TTblFGW, TTblFGD> source(*this, Source, 0);
    TIdTable<TTblFGW, TTblFGD> target(*this, Target, 0);
    newNo = 0;
    if (!source.Find(figNo))
        return false;
    newNo = target->NewIntegerKey(fgwFIGRCODE);
    target->Append();
    // The record copy brings the old number along, so the new one has to be set after it.
    source->CopyToTable(*target);
    target->SetInteger(fgwFIGRCODE, newNo);
    target->Post();
    return true;
}

// Returns whether anything was removed, so that a caller can skip rewriting an unchanged document.
// A document without a root counts as unchanged.
bool TDbTblTool::RemoveOldCalcBlocks(TXMLTag &doc)
{
    TXMLNode *root = doc.FindRoot();
    if (!root)
        return false;
    bool changed = false;
    if (doc.FindNode(root, {QStringLiteral("%blcalc_old")})) {
        doc.DeleteNode(root, {QStringLiteral("%blcalc_old")});
        changed = true;
    }
    if (TXMLNode *calc = doc.FindNode(root, {kBlCalc}))
        for (const QString &name : kOldCalcElements)
            if (doc.FindNode(calc, {name})) {
                doc.DeleteNode(calc, {name});
                changed = true;
            }
    return changed;
}

// Works in recursion with MarkListDeleted: a sheet's blocks lead to further sheets, whose blocks
// are followed in turn until no more references are found. The same delete number goes down to all
// of them, which lets RestoreList recognise the rows that were deleted together.
void TDbTblTool::MarkCalcRefsDeleted(TXMLTag &doc, qint32 deleteNo, bool purge)
{
    ForEachRef(doc, [&](TRefKind kind, TXMLNode *parent, const QString &name) {
        if (kind == TRefKind::Figure)
            MarkFigureDeleted(RefNumber(doc, parent, name), deleteNo, purge);
        else
            MarkListDeleted(RefNumber(doc, parent, name), deleteNo, purge);
    });
}

bool TDbTblTool::MarkFigureDeleted(qint32 figNo, qint32 deleteNo, bool purge)
{
    TIdTable<TTblFGW, TTblFGD> figures(*this, Own, 0);
    if (!figures.Find(figNo))
        return false;
    if (purge) {
        figures->Delete();
    } else {
        figures->Edit();
        figures->SetInteger(fgwDELCOUNT, deleteNo);
        figures->Post();
    }
    return true;
}

// Marks a sheet, its rows and everything they refer to with deleteNo, or removes them when purge
// is set. Marking changes the sheet record first; purging leaves it until last, because its
// document is needed to reach the references.
bool TDbTblTool::MarkListDeleted(qint32 sumListNo, qint32 deleteNo, bool purge)
{
    TIdTable<TTblSLW, TTblSLD> sheets(*this, Own, 0);
    if (!sheets.Find(sumListNo))
        return false;
    if (!purge) {
        sheets->Edit();
        sheets->SetInteger(slwDELCOUNT, deleteNo);
        sheets->Post();
    }
    {
        TXMLTag doc;
        doc.CopyFrom(*sheets->GetXML(slwSUMLISTSANSIKI));
        MarkCalcRefsDeleted(doc, deleteNo, purge);
    }
    // Rows of the sheet: a row's references are followed before a purge removes it.
    const auto markRows = [&](auto &rows, int delField, int docField) {
        rows.RangeOn(sumListNo);
        for (rows->First(); !rows->Eof();) {
            rows->ReadRecord();
            // Rows that already carry a delete number keep it, so restoring this deletion later
            // does not bring back rows deleted earlier. Their references are not followed either.
            if (rows->GetInteger(delField) != 0) {
                rows->Next();
                continue;
            }
            // Each pass of this loop must end in Next or Delete, since the loop header does not
            // advance the row.
            if (!purge) {
                rows->Edit();
                rows->SetInteger(delField, deleteNo);
                rows->Post();
            }
            TXMLTag doc;
            LoadTagText(*rows, docField, doc);
            MarkCalcRefsDeleted(doc, deleteNo, purge);
            if (purge)
                rows->Delete(); // moves to the next row
            else
                rows->Next();
        }
    };
    {
        TIdTable<TTblCLW, TTblCLD> calcRows(*this, Own, 1);
        markRows(calcRows, clwDELCOUNT, clwCALCLISTSANSIKI);
    }
    {
        TIdTable<TTblTLW, TTblTLD> unitRows(*this, Own, 1);
        markRows(unitRows, tlwDELCOUNT, tlwTANSLISTSANSIKI);
    }
    // Nested deletions have run since the sheet was first found, so it is located again before it
    // is removed.
    if (purge && sheets.Find(sumListNo))
        sheets->Delete();
    return true;
}

void TDbTblTool::RestoreCalcRefs(TXMLTag &doc, qint32 deleteNo)
{
    ForEachRef(doc, [&](TRefKind kind, TXMLNode *parent, const QString &name) {
        if (kind == TRefKind::Figure)
            RestoreFigure(RefNumber(doc, parent, name));
        else
            RestoreList(RefNumber(doc, parent, name), deleteNo);
    });
}

// Takes no delete number: a figure is brought back whatever number it was marked with, unlike the
// rows in RestoreList.
bool TDbTblTool::RestoreFigure(qint32 figNo)
{
    TIdTable<TTblFGW, TTblFGD> figures(*this, Own, 0);
    if (!figures.Find(figNo))
        return false;
    figures->Edit();
    figures->SetInteger(fgwDELCOUNT, 0);
    figures->Post();
    return true;
}

// Undoes MarkListDeleted for a marked sheet. The sheet record is restored unconditionally, its
// rows only when they carry exactly deleteNo, and their references are followed with that same
// number. Purged records cannot come back this way, as they are no longer in the tables.
bool TDbTblTool::RestoreList(qint32 sumListNo, qint32 deleteNo)
{
    TIdTable<TTblSLW, TTblSLD> sheets(*this, Own, 0);
    if (!sheets.Find(sumListNo))
        return false;
    sheets->Edit();
    sheets->SetInteger(slwDELCOUNT, 0);
    sheets->Post();
    const qint32 sheetTreeNo = sheets->GetInteger(slwTREENO);
    const int kind = SheetKindBase(SheetKindFromCode(sheets->GetString(slwSUMLISTKUBN)));
    // Rows stand for items only when the sheet is a general calculation and its connect flag is 0;
    // on other sheets the delete number alone decides.
    const bool byItem = kind == skGeneralCalc && sheets->GetSmallint(slwCONNECTFLAG) == 0;
    {
        TXMLTag doc;
        doc.CopyFrom(*sheets->GetXML(slwSUMLISTSANSIKI));
        RestoreCalcRefs(doc, deleteNo);
    }
    {
        // On a general calculation sheet a row stands for an item of the sheet's node: only the
        // last row of each item is brought back, and only while the item is still there.
        TIdTable<TTblCLW, TTblCLD> rows(*this, Own, 1);
        std::unique_ptr<TIdTable<TTblTRW, TTblTRD>> tree;
        if (byItem)
            tree = std::make_unique<TIdTable<TTblTRW, TTblTRD>>(*this, Own, 0);
        QSet<qint32> seenOrders;
        rows.RangeOn(sumListNo);
        // Walking backwards makes the first row met for an item its last one. With item numbers 7,
        // 7, 9 in table order, the 9 and the second 7 are candidates and the first 7 is skipped.
        for (rows->Last(); !rows->Bof(); rows->Prior()) {
            rows->ReadRecord();
            // This test comes before the item is noted, so a row from another deletion does not
            // use up its item's place.
            if (rows->GetInteger(clwDELCOUNT) != deleteNo)
                continue;
            if (byItem) {
                const qint32 order = rows->GetInteger(clwCALCLISTORDER);
                if (seenOrders.contains(order))
                    continue;
                seenOrders.insert(order);
                // In this case the row's order field holds a tree number. The tree row must exist
                // and still be a child of the sheet's node, otherwise the row stays deleted.
                if (!tree->Find(order) || (*tree)->GetInteger(trwPARENTNO) != sheetTreeNo)
                    continue;
            }
            rows->Edit();
            rows->SetInteger(clwDELCOUNT, 0);
            rows->Post();
            TXMLTag doc;
            LoadTagText(*rows, clwCALCLISTSANSIKI, doc);
            RestoreCalcRefs(doc, deleteNo);
        }
    }
    {
        TIdTable<TTblTLW, TTblTLD> rows(*this, Own, 1);
        rows.RangeOn(sumListNo);
        for (rows->Last(); !rows->Bof(); rows->Prior()) {
            rows->ReadRecord();
            // Unit-quantity rows have no item check: a matching delete number is enough to restore
            // them and follow their references.
            if (rows->GetInteger(tlwDELCOUNT) != deleteNo)
                continue;
            rows->Edit();
            rows->SetInteger(tlwDELCOUNT, 0);
            rows->Post();
            TXMLTag doc;
            LoadTagText(*rows, tlwTANSLISTSANSIKI, doc);
            RestoreCalcRefs(doc, deleteNo);
        }
    }
    return true;
}

} // namespace zq

// ---------------------------------------------------------------- copying

namespace zq {

void TCopyMdl::Clear()
{
    A.clear();
    B.clear();
    C.clear();
}

// Appends the node's direct children in tree order and does not clear the list first. The order
// matters, because MapOrder pairs nodes of two lists by position.
void TCopyMdl::FillChildren(std::vector<const TTrObj *> &list, const IWorkTree &tree,
                            TDesignNode *node)
{
    ForEachChild(tree, node, [&](TDesignNode *child) { list.push_back(tree.GetTrObj(child)); });
}

// True when A and B have equal length and the same codes position by position. A null entry counts
// as an empty code, so two nulls match.
bool TCopyMdl::SameNames() const
{
    if (A.size() != B.size())
        return false;
    const auto code = [](const TTrObj *o) { return o ? o->TrCode : QString(); };
    for (size_t i = 0; i < A.size(); ++i)
        if (code(A[i]) != code(B[i]))
            return false;
    return true;
}

// Translates a source tree number into the number of the node at the same position in B. With C
// holding 11, 12, 13 and B holding 41, 42, 43, number 12 is at index 1 and gives 42. Returns -1
// when there is no counterpart, which makes CopySheetTo leave the row out.
qint32 TCopyMdl::MapOrder(qint32 treeNo) const
{
    const auto indexIn = [treeNo](const std::vector<const TTrObj *> &list) -> int {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] && list[i]->TrNo == treeNo)
                return int(i);
        return -1;
    };
    int index = -1;
    // C is preferred when it is as long as B; A serves only when its codes agree with B's. Both
    // conditions imply equal lengths, so an index found in either list is valid in B.
    if (C.size() == B.size())
        index = indexIn(C);
    else if (SameNames())
        index = indexIn(A);
    if (index < 0 || !B[size_t(index)])
        return -1;
    return B[size_t(index)]->TrNo;
}

bool TDbTblTool::RenumberCalcRefs(TXMLTag &doc, TMyTbl *treeRow)
{
    // Field 1 of a tree row is its tree number. A null row becomes an empty optional, which is
    // different from passing the number 0.
    return RenumberRefs(doc,
                        treeRow ? std::optional<qint32>(treeRow->GetInteger(1)) : std::nullopt);
}

// Copies every referenced figure and sheet and writes the new numbers into doc in place of the old
// ones. A reference that cannot be copied becomes 0, so the copy does not keep pointing at the
// source's record. Only doc in memory is changed; the caller has to store it when true is
// returned.
bool TDbTblTool::RenumberRefs(TXMLTag &doc, std::optional<qint32> treeRowNo)
{
    bool changed = false;
    ForEachRef(doc, [&](TRefKind kind, TXMLNode *parent, const QString &name) {
        qint32 newNo = 0;
        if (kind == TRefKind::Figure)
            CopyFigure(RefNumber(doc, parent, name), newNo);
        else
            CopySheetTo(RefNumber(doc, parent, name), newNo, treeRowNo, nullptr, nullptr);
        doc.WriteString(parent, QString::number(newNo), name);
        changed = true;
    });
    return changed;
}

bool TDbTblTool::CopySheet(qint32 sumListNo, qint32 &newNo, TMyTbl *treeRow, TTrObj *node,
                           const TCopyMdl *model)
{
    return CopySheetTo(sumListNo, newNo,
                       treeRow ? std::optional<qint32>(treeRow->GetInteger(1)) : std::nullopt, node,
                       model);
}

// Copies a sheet with its undeleted rows from Source to Target, recursing through RenumberRefs for
// referenced sheets. Without a tree row number, the new sheet's number is passed down instead: if
// the outer copy becomes 50, the sheets below it get 50 as their tree number, and so do those
// reached through them, because 50 arrives there as a given number. Returns false with newNo 0
// when the sheet is not found.
bool TDbTblTool::CopySheetTo(qint32 sumListNo, qint32 &newNo, std::optional<qint32> treeRowNo,
                             const TTrObj *node, const TCopyMdl *model)
{
    newNo = 0;
    const bool clearPrevious = Target.Switch1 != 0;
    const bool markIncomplete = Target.Switch2 != 0;
    TIdTable<TTblSLW, TTblSLD> source(*this, Source, 0);
    if (!source.Find(sumListNo))
        return false;
    qint16 renkeiKubn = 0;
    {
        // The target's first attribute row supplies a setting that is used for the unit-quantity
        // rows below; without such a row it stays 0.
        TIdTable<TTblATW, TTblATD> attributes(*this, Target, 0);
        attributes->First();
        if (!attributes->Eof()) {
            attributes->ReadRecord();
            renkeiKubn = attributes->GetSmallint(atwRenkeiKubn);
        }
    }
    const qint16 connect = source->GetSmallint(slwCONNECTFLAG);
    const int kind = SheetKindBase(SheetKindFromCode(source->GetString(slwSUMLISTKUBN)));

    // The sheet record.
    TIdTable<TTblSLW, TTblSLD> target(*this, Target, 0);
    newNo = target->NewIntegerKey(slwSUMLISTNO);
    target->Append();
    source->CopyToTable(*target);
    target->SetInteger(slwSUMLISTNO, newNo);
    if (node)
        target->SetInteger(slwTREENO, node->TrNo);
    // Set after the node's number, so a given tree row number wins when both are present.
    if (treeRowNo)
        target->SetInteger(slwTREENO, *treeRowNo);
    // Sheets reached through this one's references belong to it unless a tree row is given.
    const qint32 refTreeNo = treeRowNo ? *treeRowNo : newNo;
    if (markIncomplete)
        target->SetFlag(slfIncomplete, 1);
    if (clearPrevious) {
        // Relies on the four field numbers being consecutive.
        for (int f = slwZENKSUMLISTNUM1; f <= slwZENKSUMLISTNUM4; ++f)
            target->SetFloat(f, 0);
        target->SetFlag(slfRevised, 0);
    }
    target->SetFlag(slfLock, 0);
    target->SetFlag(slfPrintMark, 1);
    target->SetFlag(slfLinkMark, 1);
    target->SetInteger(slwRENKEICODE, 0);
    TXMLTag doc;
    doc.CopyFrom(*source->GetXML(slwSUMLISTSANSIKI));
    bool changed = false;
    if (clearPrevious) {
        changed = RemoveOldCalcBlocks(doc);
        if (TXMLNode *tpna = doc.FindNode(doc.FindRoot(), {QStringLiteral("%bltpna")}))
            for (const QString &name : {QStringLiteral("%headsabt"), QStringLiteral("%headkika")})
                if (doc.FindNode(tpna, {name})) {
                    doc.DeleteNode(tpna, {name});
                    changed = true;
                }
    }
    target->Post();
    // The references are copied after the post, so that their numbers come after this one.
    if (RenumberRefs(doc, refTreeNo))
        changed = true;
    // The record was posted before its references were copied, so it is found again and edited.
    // When nothing changed, the document brought over by the record copy is already right and no
    // second write is made.
    if (changed && target.Find(newNo)) {
        target->Edit();
        target->SetXML(slwSUMLISTSANSIKI, &doc);
        target->Post();
    }

    // Calculation rows.
    {
        TIdTable<TTblCLW, TTblCLD> rows(*this, Source, 1);
        TIdTable<TTblCLW, TTblCLD> out(*this, Target, 0);
        // Item numbers are translated only when a model is given. Sheets reached through
        // references come without one and keep the order values of their rows.
        const bool byItem = kind == skGeneralCalc && connect == 0 && model;
        rows.RangeOn(sumListNo);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            rows->ReadRecord();
            if (rows->GetInteger(clwDELCOUNT) != 0)
                continue;
            qint32 order = rows->GetInteger(clwCALCLISTORDER);
            if (byItem) {
                // The order field is a tree number here; a row whose item has no counterpart in
                // the copied tree is dropped before a new number is taken for it.
                order = model->MapOrder(order);
                if (order == -1)
                    continue;
            }
            const qint32 no = out->NewIntegerKey(clwCALCLISTNO);
            out->Append();
            rows->CopyToTable(*out);
            out->SetInteger(clwCALCLISTNO, no);
            out->SetInteger(clwSUMLISTNO, newNo);
            out->SetInteger(clwCALCLISTORDER, order);
            if (markIncomplete) {
                out->SetFlag(rfIncomplete, 1);
                out->SetFlag(rfNeedsRecalc, 1);
            }
            if (clearPrevious) {
                out->SetFloat(clwZENKCALCLISTNUM1, 0);
                out->SetFloat(clwZENKCALCLISTNUM2, 0);
                out->SetFlag(rfRevised, 0);
            }
            out->SetFlag(rfLock, 0);
            out->SetInteger(clwRENKEICODE, 0);
            TXMLTag rowDoc;
            LoadTagText(*rows, clwCALCLISTSANSIKI, rowDoc);
            // Old blocks are removed only when previous values are to be cleared; otherwise the
            // row's document changes through its references alone.
            bool rowChanged = clearPrevious && RemoveOldCalcBlocks(rowDoc);
            out->Post();
            if (RenumberRefs(rowDoc, refTreeNo))
                rowChanged = true;
            if (rowChanged && out.Find(no)) {
                out->Edit();
                out->SetString(clwCALCLISTSANSIKI, rowDoc.GetTagText());
                out->Post();
            }
        }
    }

    // Unit-quantity rows; their parent numbers follow the new numbers.
    {
        TIdTable<TTblTLW, TTblTLD> rows(*this, Source, 1);
        TIdTable<TTblTLW, TTblTLD> out(*this, Target, 0);
        // Maps old row numbers to new ones as rows are copied. If root row 10 becomes 31, a
        // following row 11 with parent 10 becomes, say, 32 with parent 31.
        std::map<qint32, qint32> numbers;
        rows.RangeOn(sumListNo);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            rows->ReadRecord();
            if (rows->GetInteger(tlwDELCOUNT) != 0)
                continue;
            const qint32 no = out->NewIntegerKey(tlwTANSLISTNO);
            numbers[rows->GetInteger(tlwTANSLISTNO)] = no;
            const auto parent = numbers.find(rows->GetInteger(tlwPARENTNO));
            out->Append();
            rows->CopyToTable(*out);
            out->SetInteger(tlwTANSLISTNO, no);
            // A parent number that is not in the map becomes 0. This covers the root, whose parent
            // is 0 anyway, and rows whose parent was left out as deleted.
            out->SetInteger(tlwPARENTNO, parent == numbers.end() ? 0 : parent->second);
            out->SetInteger(tlwSUMLISTNO, newNo);
            if (markIncomplete) {
                out->SetFlag(rfIncomplete, 1);
                out->SetFlag(rfNeedsRecalc, 1);
            }
            if (clearPrevious) {
                out->SetFloat(tlwZENKTANSLISTNUM1, 0);
                out->SetFloat(tlwZENKTANSLISTNUM2, 0);
                out->SetFloat(tlwZENKTANSPLANNUM, 0);
                out->SetFlag(rfRevised, 0);
            }
            out->SetFlag(rfLock, 0);
            out->SetInteger(tlwRENKEICODE, 0);
            if (renkeiKubn == 0)
                out->SetSmallint(tlwSENTAKUSIGN, 1);
            TXMLTag rowDoc;
            LoadTagText(*rows, tlwTANSLISTSANSIKI, rowDoc);
            if (clearPrevious)
                RemoveOldCalcBlocks(rowDoc);
            TXMLNode *root = rowDoc.ForceRoot();
            TXMLNode *calc = rowDoc.ForceNode(root, {kBlCalc});
            // Rows with order 0, such as a sheet's root row, skip this step and keep their copied
            // code.
            if (rows->GetInteger(tlwTANSLISTORDER) != 0) {
                rowDoc.WriteString(calc, QStringLiteral("9"), QStringLiteral("%seki_taikeck"));
                QString code = rowDoc.ReadString(calc, QStringLiteral("%zcd"));
                // The code is passed in and taken back through the same variable. On success it
                // goes into both the document and the column, so the two agree; on failure both
                // keep what was copied.
                if (!code.isEmpty() && NewZairCode(*Database, Target.WorkNo, code, true)) {
                    rowDoc.WriteString(calc, code, QStringLiteral("%zcd"));
                    out->SetString(tlwZAIRCODE, code);
                }
            }
            // Blocks that are not carried into a copy. The last one is added only when previous
            // values are cleared.
            QStringList dropped{QStringLiteral("%blraku"),        QStringLiteral("%blsekisankonk"),
                                QStringLiteral("%blsekisanzenk"), QStringLiteral("%sp_tank_sou_d"),
                                QStringLiteral("%sp_tank_uwk_e"), QStringLiteral("%blwebestima"),
                                QStringLiteral("%blsekisan")};
            if (clearPrevious)
                dropped << QStringLiteral("%blztankakeiyaku");
            for (const QString &name : dropped)
                if (rowDoc.FindNode(root, {name}))
                    rowDoc.DeleteNode(root, {name});
            out->SetString(tlwTANICODE, QString());
            out->SetString(tlwTANSLISTSANSIKI, rowDoc.GetTagText());
            out->Post();
            // The text was already stored with the edits above, so a second write is needed only
            // when references were renumbered. It stores the whole document again, earlier edits
            // included.
            if (RenumberRefs(rowDoc, refTreeNo) && out.Find(no)) {
                out->Edit();
                out->SetString(tlwTANSLISTSANSIKI, rowDoc.GetTagText());
                out->Post();
            }
        }
    }
    return true;
}

} // namespace zq

namespace zq {

// Copies one tree row under a new parent and brings node into line with the new record. It returns
// false before appending anything when the source attributes or the source row are missing. On
// entry node must still describe the source row, since its special flag and rounding data are read
// before they are refreshed at the end.
bool TDbTblTool::CopyTreeRow(qint32 treeNo, TTrObj &node, qint32 parentTreeNo, qint32 siblingIndex)
{
    const bool clearPrevious = Target.Switch1 != 0;
    TIdTable<TTblATW, TTblATD> sourceAttributes(*this, Source, 0);
    TIdTable<TTblTRW, TTblTRD> source(*this, Source, 0);
    TIdTable<TTblATW, TTblATD> targetAttributes(*this, Target, 0);
    TIdTable<TTblTRW, TTblTRD> target(*this, Target, 0);
    // In stored tables the attribute row is found by project code, whereas in a work's own table
    // the first row is taken.
    if (Source.WorkNo.isEmpty()) {
        if (!sourceAttributes->FindKey({Source.ProjectCode}))
            return false;
    } else {
        sourceAttributes->First();
        if (sourceAttributes->Eof())
            return false;
    }
    sourceAttributes->ReadRecord();
    if (!source.Find(treeNo))
        return false;
    targetAttributes->First();
    if (!targetAttributes->Eof())
        targetAttributes->ReadRecord();

    // The new numbers are put into node first and then written from it, so that the object in
    // memory and the record cannot differ.
    node.TrNo = target->NewIntegerKey(trwTREENO);
    node.TrPNo = parentTreeNo;
    node.TrOrder = siblingIndex;
    target->Append();
    source->CopyToTable(*target);
    target->SetInteger(trwTREENO, node.TrNo);
    target->SetInteger(trwPARENTNO, node.TrPNo);
    target->SetInteger(trwTREEORDER, node.TrOrder);

    // Names codes of another master system, and of special nodes, are the target's own.
    const bool otherSystem = targetAttributes->GetSmallint(atwSystemKubn) !=
                             sourceAttributes->GetSmallint(atwSystemKubn);
    if (otherSystem || node.TrSpc == 1) {
        QString code;
        // Runs after the record copy because it needs the tree level that the copy has put into
        // the target row.
        NewMsyoCode(*Database, Target.WorkNo, code, target->GetSmallint(trwTREELEVEL), true);
        target->SetString(trwMSYOCODE, code);
        node.TrCode = code;
        if (otherSystem) {
            target->SetFlag(trfStandard, 0);
            target->SetFlag(trfSpecial, 1);
        }
    }
    target->SetString(trwMSYOCODESEQ, QString());

    if (clearPrevious) {
        for (int f : {trwZENKCALCHOZNNUM, trwZENKCALCNUM, trwZENKPLANHOZNNUM, trwZENKPLANNUM,
                      trwZENKKEIYAKHOZNNUM, trwZENKKEIYAKNUM})
            target->SetFloat(f, 0);
        target->SetFlag(trfRevised, 0);
        target->SetSmallint(trwZENKVOLEXIST, 0);
        const TRoundRule rule = Services().TreeQuantityRule(node, target->GetString(trwTREEMARUME));
        // The previous quantity was set to 0 just above, so the difference equals the rounded
        // current quantity. With 12.4 and rounding to the nearest whole number, the result is 12 -
        // 0 = 12.
        target->SetFloat(trwZOUGENNUM,
                         RoundValue(rule.Kind, rule.Digits, target->GetFloat(trwKONKCALCNUM)) -
                             RoundValue(rule.Kind, rule.Digits, target->GetFloat(trwZENKCALCNUM)));
    }
    target->SetFlag(trfLock, 0);
    target->SetFlag(trfPriceComposed, 0);
    target->SetFlag(trfLockKept, 0);
    // A standard node copied within the same master system becomes an ordinary one, losing both
    // flags. After a change of system the standard flag is already 0, so this is skipped and the
    // special flag set above remains.
    if (target->GetFlag(trfStandard) == 1) {
        target->SetFlag(trfStandard, 0);
        target->SetFlag(trfSpecial, 0);
    }
    target->SetFlag(trfPrintMark, 1);
    target->SetFlag(trfLinkMark, 1);
    target->SetSmallint(trwSENTAKUSIGN, 1);
    target->SetInteger(trwRENKEICODE, 0);

    TXMLTag doc;
    doc.SetTagText(source->GetString(trwTREESANSIKI));
    // The root and the block are forced because the writes below need a node even when the source
    // row's text has none.
    TXMLNode *root = doc.ForceRoot();
    TXMLNode *estima = doc.ForceNode(root, {QStringLiteral("%blwebestima")});
    doc.WriteString(estima, QStringLiteral("9"), QStringLiteral("%seki_taikeck"));
    // These values are emptied but their elements stay, unlike the blocks removed from the root
    // afterwards.
    for (const QString &name :
         {QStringLiteral("%zenk_estima_num"), QStringLiteral("%konk_estima_num"),
          QStringLiteral("%seki_estima_unt")})
        doc.WriteString(estima, QString(), name);
    for (const QString &name :
         {QStringLiteral("%blkbsum"), QStringLiteral("%blraku"), QStringLiteral("%blsekisankonk"),
          QStringLiteral("%blsekisanzenk"), QStringLiteral("%blsekisan")})
        if (doc.FindNode(root, {name}))
            doc.DeleteNode(root, {name});
    target->SetString(trwTREESANSIKI, doc.GetTagText());
    // Gets the appended record while it is still open for changes, with node already carrying its
    // new number, parent and code; it therefore has to come before Post.
    Services().WriteTrSyukeiItem(*target, node);
    target->Post();

    // The flags are read back from the record rather than assumed, so node reflects the resets
    // made above, including the loss of the standard flag.
    node.TrLock = target->GetFlag(trfLock) == 1;
    node.TrDaikaMrk = target->GetFlag(trfPriceComposed) == 1;
    node.TrSryInp = target->GetFlag(trfQuantityInput) == 1;
    node.TrStd = qint16(target->GetFlag(trfStandard));
    node.TrSpc = qint16(target->GetFlag(trfSpecial));
    return true;
}

} // namespace zq
