/*
 * Numbers the breakdown sheets of the progress table in two passes over its rows. The first groups
 * 内訳 rows under the 細別 row before them and registers the top node each 細別 counts under; the second
 * hands out numbers per top node. The lists keep raw pointers to the row records, so Number has to
 * run again after rows are added or removed.
 */
#include "progress/UchiNumbering.h"

#include "controls/TrNodeRules.h"
#include "foundation/Digest.h"
#include "foundation/LibText.h"
#include "foundation/XMLTag.h"
#include "progress/DekidakaSheet.h"

namespace zq::progress {

qint32 UchiSBKey(const TUchiSBItem &i)
{
    // A fresh entry has key 0 until Row is set, so Row must be filled before the next search.
    return i.Row ? i.Row->ItemNo : 0;
}

TUchiSBItem *TUchiSBList::FindRow(const TSBObj &row) const
{
    return Find(row.ItemNo);
}

QString UchiSheetCaptionNo(int number)
{
    return LCMapStr(QStringLiteral("第%1号内訳書").arg(number), kMapFullWidth);
}

QString UchiSheetCaption(const TUchiSBItem &item)
{
    return UchiSheetCaptionNo(item.UchiNo);
}

QString UchiSheetKey(const TUchiSBItem &item)
{
    TXMLTag doc;
    doc.WriteString(doc.ForceRoot(), QString::number(UchiSBKey(item)), QStringLiteral("TrNo"));
    return MD5String(doc.SaveToString());
}

namespace {

const TTrObj *CountingItem(const TVstNode *node)
{
    // A negative TrLvl marks a node that ends the climb to the top.
    const TTrObj *obj = node ? GetTrObj(node) : nullptr;
    return obj && obj->TrLvl >= 0 ? obj : nullptr;
}

} // namespace

qint32 PTrNoOfNode(const TVstNode *node)
{
    const TVstNode *top = node ? node->GetParent() : nullptr;
    if (!CountingItem(top))
        return 0;
    while (CountingItem(top->GetParent()))
        top = top->GetParent();
    // Rows under the common temporary works are numbered with the top node before it.
    if (CountingItem(top)->TrNam.contains(QStringLiteral("共通仮設費")) && top->GetPrevSibling())
        top = top->GetPrevSibling();
    const TTrObj *obj = CountingItem(top);
    return obj ? obj->TrNo : 0;
}

void TUchiNumbering::Number(const std::vector<TUchiRowRef> &rows)
{
    PTrNoList.Clear();
    UchiNoList.Clear();
    UchiSBList.Clear();
    TUchiSBItem *current = nullptr;
    for (const TUchiRowRef &r : rows) {
        if (!r.Obj)
            continue;
        if (r.Obj->Level == 4) {
            current = UchiSBList.FindRow(*r.Obj);
            if (!current) {
                // The failed search just above left the insertion point, so no other Find may come
                // between.
                current = &UchiSBList.AddEntry(false);
                current->Row = r.Obj;
                current->Seq = UchiSBList.Count();
            }
            const qint32 p = PTrNoOfNode(r.Node);
            if (!PTrNoList.Find(p)) {
                TPTrNoItem &top = PTrNoList.AddEntry(false);
                top.PTrNo = p;
                top.Seq = PTrNoList.Count();
            }
            r.Obj->PTrNo = p;
        } else if (r.Obj->Level == kUchiLevel && current) {
            // The list holds its items by pointer, so current survives later insertions.
            current->Rows.push_back(r.Obj);
        }
    }
    // Numbers must follow grid order, not item number; no key search on this list is valid until
    // it is sorted back below.
    UchiSBList.Sort([](const TUchiSBItem &a, const TUchiSBItem &b) { return a.Seq < b.Seq; });
    for (int i = 0; i < UchiSBList.Count(); ++i) {
        TUchiSBItem &item = UchiSBList[i];
        if (item.Rows.empty())
            continue;
        const QString key = UchiSheetKey(item);
        TUchiNoItem *sheet = UchiNoList.Find(key);
        if (!sheet) {
            TPTrNoItem *top = PTrNoList.Find(item.Row->PTrNo);
            sheet = &UchiNoList.AddEntry(false);
            sheet->Key = key;
            sheet->PTrSeq = top->Seq;
            // Three 細別 under one top with 2, 0 and 4 内訳 rows get 1, 0 and 2; the next top starts
            // again at 1.
            sheet->UchiNo = ++top->UchiCount;
            sheet->SBRow = item.Row;
        }
        item.UchiNo = sheet->UchiNo;
        // Points into the item itself, so the total line appended later shows here too.
        sheet->Rows = &item.Rows;
    }
    UchiSBList.Sort(
        [](const TUchiSBItem &a, const TUchiSBItem &b) { return UchiSBKey(a) < UchiSBKey(b); });
    // This ends the order by Key, so Find no longer works on this list.
    UchiNoList.Sort([](const TUchiNoItem &a, const TUchiNoItem &b) {
        return a.PTrSeq != b.PTrSeq ? a.PTrSeq < b.PTrSeq : a.UchiNo < b.UchiNo;
    });
    // The total line of each breakdown sheet.
    for (int i = 0; i < UchiSBList.Count(); ++i)
        UchiSBList[i].Rows.push_back(nullptr);
}

int TUchiNumbering::UchiNoOf(const TSBObj &row) const
{
    // Matches by item number alone, so pass only 細別 rows: a 内訳 row's number comes from another
    // table.
    const TUchiSBItem *item = UchiSBList.FindRow(row);
    return item ? item->UchiNo : 0;
}

} // namespace zq::progress
