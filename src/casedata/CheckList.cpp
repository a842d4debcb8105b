/*
 * Collects the rows of the check list by walking the design tree in display order and reading each
 * node's records from the work tables. BuildCheckList opens the tables, chooses their indexes and
 * positions the tree table on a node's row; AddItem and the readers below it rely on that position
 * and those indexes. For a level-4 node the price breakdown sheets are read into one TCPDList. Its
 * Arrange then links rows to their parents, orders them through text keys and drops the rows
 * nested under ordinary item codes.
 */
#include "casedata/CheckList.h"

#include "casedata/CaseModel.h"
#include "controls/TrNodeRules.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "formula/Marume.h"
#include "foundation/Labels.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "mainwindow/VstDisp.h"
#include "output/XlsCtrl.h"

#include <QScopeGuard>
#include <cmath>

namespace zq {

namespace {

// Compares instead of subtracting, so numbers far apart cannot overflow and turn the sign round.
int Diff(qint64 a, qint64 b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// Builds the key as the parent's key followed by the row's own order in fixed width. With two
// digits, order 12 under a top row of order 3 gives "0312", which sorts after "03" and before
// "04", so children follow their parent. The result is kept in OrderKey and returned at once on
// the next call, so old keys must be cleared before the format or the parents change.
QString OrderKeyOf(TCPDItem &row, const QString &format, int depth = 0)
{
    if (!row.OrderKey.isEmpty())
        return row.OrderKey;
    // A row that names itself as parent gets a key of its own order alone.
    QString key = QString::asprintf(format.toLatin1().constData(), int(row.Order));
    // A parent loop ends at the list's size.
    if (row.Parent && row.Parent != &row && depth < 10000)
        key = OrderKeyOf(*row.Parent, format, depth + 1) + key;
    row.OrderKey = key;
    return key;
}

// Header.LsTyp must hold the sheet kind before the call, because the rounding starts from that
// kind's defaults before the row's own text is read.
void ReadBreakdownRow(TTblTLW &tlw, TXMLTag &xml, const TLsObj &header, TCPDList &list)
{
    TCPDItem *r = list.AddNew();
    r->Level = tlw.GetInteger(tlwTANSLISTLEVEL);
    r->Code = tlw.GetString(tlwZAIRCODE);
    r->Name = tlw.GetString(tlwTANSLISTNAME);
    r->Spec = tlw.GetString(tlwTANSLISTKIKA);
    r->Qty = tlw.GetFloat(tlwTANSLISTNUM1);
    TMarume marume;
    InitMarume(header.LsTyp, marume);
    ReadLsMarumeGZ(header, marume, tlw.GetString(tlwTANSLISTMARUME));
    r->RoundMethod = marume.G.Kind;
    r->RoundDigits = marume.G.Digits;
    r->TansListNo = tlw.GetInteger(tlwTANSLISTNO);
    r->Order = tlw.GetInteger(tlwTANSLISTORDER);
    r->ParentNo = tlw.GetInteger(tlwPARENTNO);
    // The same text feeds the unit and the work conditions. The parser is shared between rows, so
    // it must be given this row's text before any node is looked up; without a %blcalc node the
    // unit stays empty.
    const QString text = tlw.GetString(tlwTANSLISTSANSIKI);
    xml.SetTagText(text);
    if (TXMLNode *calc = xml.GetNode(xml.FindRoot(), {QStringLiteral("%blcalc")}))
        r->Unit = xml.ReadString(calc, QStringLiteral("%unt"));
    ParseWorkConditions(xml, text, r->Conditions);
}

// The 代価表 sheets of one level-4 item feed one breakdown list.
void ReadBreakdown(TDbZQ &db, qint32 treeNo, TSekTrItem &item)
{
    TTblSLW &slw = *db.TblSLW;
    TTblTLW &tlw = *db.TblTLW;
    TXMLTag xml;
    // The key matches index 1 of the sheet table, which BuildCheckList selects beforehand.
    const QVariantList key{0, treeNo};
    slw.SetRange(key, key);
    for (slw.First(); !slw.Eof(); slw.Next()) {
        const int kind = SheetKindFromCode(slw.GetString(slwSUMLISTKUBN));
        if (slw.GetInteger(slwDELCOUNT) != 0 || SheetKindBase(kind) != skPriceBreakdown)
            continue;
        TLsObj header;
        header.LsTyp = kind;
        header.LsCon = slw.GetSmallint(slwCONNECTFLAG);
        TMarume sheetRounding;
        InitMarume(kind, sheetRounding);
        ReadLsMarumeCE(header, sheetRounding, slw.GetString(slwSUMLISTMARUME));
        const qint32 sheetNo = slw.GetInteger(slwSUMLISTNO);
        tlw.SetRange({sheetNo}, {sheetNo});
        for (tlw.First(); !tlw.Eof(); tlw.Next()) {
            // The list is made at the first row found, so an item whose sheets have no rows keeps
            // a null Breakdown.
            if (!item.Breakdown)
                item.Breakdown = std::make_unique<TCPDList>();
            TCPDList &list = *item.Breakdown;
            // The root row is not listed; it supplies the values of the list itself. With several
            // sheets under one item, the root row read last sets them.
            if (IsTLWRootRow(tlw)) {
                xml.SetTagText(tlw.GetString(tlwTANSLISTSANSIKI));
                TXMLNode *calc = xml.GetNode(xml.FindRoot(), {QStringLiteral("%blcalc")});
                list.UnitQty = calc ? xml.ReadFloat(calc, QStringLiteral("%per")) : 0;
                list.Unit = item.Unit;
                list.RoundMethod = sheetRounding.E[0].Kind;
                list.RoundDigits = sheetRounding.E[0].Digits;
                continue;
            }
            // Deleted and unselected rows never enter the list, so Arrange finds no parent for a
            // row under one of them.
            if (tlw.GetInteger(tlwDELCOUNT) != 0 || tlw.GetSmallint(tlwSENTAKUSIGN) != 1)
                continue;
            ReadBreakdownRow(tlw, xml, header, list);
        }
        tlw.CancelRange();
        if (item.Breakdown)
            item.Breakdown->Arrange();
    }
    slw.CancelRange();
}

// The tree table must stand on the node's row: quantity, unit and conditions come from the current
// record, not from a lookup here.
void AddItem(TDbZQ &db, const TTrObj &node, TSekTrList &list)
{
    TTblTRW &trw = *db.TblTRW;
    TSekTrItem *item = list.AddNew();
    item->Level = node.TrLvl;
    item->Name = node.TrNam;
    item->Spec = node.TrKika;
    // The planned quantity goes in first because ReadEntryQuantity takes it as input; the shown
    // quantity it returns then replaces it.
    item->Qty = trw.GetFloat(trwKONKPLANNUM);
    const TEntryQuantity shown = ReadEntryQuantity(trw, node.TrLvl, item->Qty);
    item->Unit = shown.Unit;
    item->Qty = shown.Qty;
    item->RoundMethod = shown.RoundMethod;
    item->RoundDigits = shown.RoundDigits;
    if (node.TrLvl != 4)
        return;
    TXMLTag xml;
    ParseElementConditions(xml, ElementConditionText(xml, trw.GetString(trwTREESANSIKI)),
                           item->Conditions);
    ReadBreakdown(db, node.TrNo, *item);
}

} // namespace

void TCPDList::SortByTansListNo()
{
    SortBy([](const TCPDItem &a, const TCPDItem &b) { return Diff(a.TansListNo, b.TansListNo); });
}

void TCPDList::SortByOrderKey()
{
    // Keys are padded to one width per level, so plain text order equals numeric order.
    SortBy([](const TCPDItem &a, const TCPDItem &b) {
        const int r = a.OrderKey.compare(b.OrderKey, Qt::CaseSensitive);
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    });
}

TCPDItem *TCPDList::FindByTansListNo(qint32 tansListNo)
{
    return FindBy([&](const TCPDItem &a) { return Diff(a.TansListNo, tansListNo); });
}

// Works in a fixed order: sort by number for the binary search, find parents, build keys, sort by
// key, then drop nested rows. It recomputes parents and keys on each call, so it can run again
// after another sheet has added rows.
void TCPDList::Arrange()
{
    SortByTansListNo();
    // Starting at 1 keeps the logarithm defined and the width at least one digit.
    qint32 largest = 1;
    for (const auto &r : *this) {
        r->Parent = FindByTansListNo(r->ParentNo);
        r->OrderKey.clear();
        largest = std::max(largest, r->Order);
    }
    // Counts the decimal digits: 99 gives 1 + 1 = 2 and 100 gives 2 + 1 = 3. For width 2 the
    // format becomes "%.2d", which writes 5 as "05".
    const int width = int(std::floor(std::log10(double(largest)))) + 1;
    const QString format = QStringLiteral("%.%1d").arg(width);
    for (const auto &r : *this)
        OrderKeyOf(*r, format);
    SortByOrderKey();
    // Marks the rows before any is deleted, because the test reads the parent's code and the
    // parent may itself be dropped.
    for (const auto &r : *this)
        r->Nested = r->Parent && !IsSpecialItemCode(r->Parent->Code);
    // Runs backwards so that a deletion does not shift the indexes still to be visited.
    for (int i = Count() - 1; i >= 0; --i)
        if (GetItem(i)->Nested)
            Delete(i);
}

void BuildCheckList(TVstDisp &tree, TSekTrList &list, IXlsProgress *progress)
{
    TDbZQ &db = tree.Db();
    db.OpenWorkTables();
    // The guard also runs when reading throws, so the ranges are lifted and the tables closed on
    // each way out after opening.
    const auto close = qScopeGuard([&db] {
        db.TblSLW->CancelRange();
        db.TblTLW->CancelRange();
        db.CloseWorkTables();
    });
    db.TblTRW->SelectIndex(0);
    db.TblSLW->SelectIndex(1);
    db.TblTLW->SelectIndex(1);
    TTblATW &atw = *db.TblATW;
    atw.SelectIndex(0);
    atw.First();
    if (!atw.Eof()) {
        list.ProjectName = atw.GetString(2);
        list.Revision = atw.GetInteger(42);
    }
    if (progress) {
        progress->SetMin(0);
        progress->SetMax(100);
    }
    // The walk starts at the node after the first one, so the first node itself is not listed; an
    // empty tree adds nothing.
    TVstNode *first = tree.FirstNode();
    TVstNode *node = first ? first->GetNext() : nullptr;
    while (node) {
        const TTrObj *obj = tree.Record(node);
        TTblTRW &trw = *db.TblTRW;
        // FindKey is part of the test and also moves the table to the node's row for the code
        // below. A node that fails is passed over, but its children are still visited.
        if (!obj || obj->TrNo == 0 || obj->TrLvl < 0 || obj->TrLvl > 4 ||
            !trw.FindKey({obj->TrNo}) || trw.GetSmallint(trwSENTAKUSIGN) != 1) {
            node = node->GetNext();
            continue;
        }
        // Here the whole branch is left out, because the walk jumps past the children.
        if (AllItemsChecked(node)) {
            node = NextNodeSameOrHigherLevel(node);
            continue;
        }
        // Level-4 nodes need the quantity input flag; nodes of levels 0 to 3 are added without it.
        if (obj->TrLvl != 4 || trw.GetFlag(trfQuantityInput) == 1)
            AddItem(db, *obj, list);
        node = node->GetNext();
    }
    if (progress)
        progress->SetStepPosition(progress->GetStepPosition() + 1);
}

} // namespace zq
