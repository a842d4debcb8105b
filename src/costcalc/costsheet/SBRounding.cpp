// 丸め設定 of the cost build-up sheet's selected 細別: their TREEDAT roundings gathered for the
// level rounding dialog (run by the window), the changed ones written back and the rows read
// again.
#include "controls/TrNodeRules.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "mainwindow/MarumeMs.h"
#include "mainwindow/VstDisp.h"

#include <deque>
#include <set>

namespace zq::costsheet {

namespace {

// Kind of the 元設計数量総括表 whose rounding targets the items' quantities take.
constexpr int kOriginalSummaryKind = 0x221000;
constexpr int kOriginalSummaryType = 257;

// One selected 細別: its tree row in a buffer and its two rounding records.
struct TItemRounding
{
    TVstNode *Node = nullptr;
    TMemTRW Row;
    TMarume Marume;
    TTrCnvMarume Cnv;
};

// A conversion stored without a rule for all values takes the quantity's first target.
void DefaultAllRule(TTrCnvMarume &cnv, const TMarume &marume)
{
    if (cnv.HasAll)
        return;
    cnv.AllKind = marume.A.Kind;
    cnv.AllDigits = marume.A.Digits;
}

} // namespace

bool TSethubiSheet::EditItemRounding(const TRoundingEdit &edit)
{
    TVstNode *first = Tree.GetFirstSelected();
    const TTrObj *firstObj = GetTrObj(first);
    if (!firstObj || firstObj->TrLvl != 4)
        return false;
    std::vector<TVstNode *> nodes;
    for (TVstNode *n = first; n; n = n->GetNextSelected()) {
        const TTrObj *obj = GetTrObj(n);
        if (!obj || obj->TrLvl != firstObj->TrLvl)
            return false;
        nodes.push_back(n);
    }
    TLsObj *summary = nullptr;
    if (CountSheetsOfType(Tree.GetFirst(), kOriginalSummaryType, &summary) != 1)
        return false;

    std::deque<TItemRounding> items;
    std::vector<TMarumeTarget> targets;
    {
        TPooledTable<TTblTRW> tree(Tool(), std::nullopt, true);
        tree->SelectIndex(0);
        for (TVstNode *n : nodes) {
            TItemRounding &item = items.emplace_back();
            item.Node = n;
            InitMarume(kOriginalSummaryKind, item.Marume);
            ReadTrCnvMarume(item.Cnv, QString());
            item.Row.AddRow();
            TTrObj *obj = GetTrObj(n);
            if (tree->FindKey({obj->TrNo})) {
                tree->ReadRecord();
                tree->CopyToMem(item.Row);
                ReadTrMarume(obj, item.Marume, tree->GetString(trwTREEMARUME));
                ReadTrCnvMarume(item.Cnv, tree->GetString(trwCONVERTTBL));
            }
            DefaultAllRule(item.Cnv, item.Marume);
            targets.push_back({obj, &item.Row, &item.Marume, &item.Cnv});
        }
    }
    // The stored texts before the dialog, to write only what it changed.
    struct TStored
    {
        // CONVERTTBL, TREEMARUME, MSYOTANI and the rounding-changed flag.
        QString Cnv, Rounding, Unit;
        int Flag = 0;
    };
    // The records written back before the dialog: only what it changes differs from these.
    const auto stored = [](TItemRounding &item) {
        TStored t{item.Row.GetString(trwCONVERTTBL), item.Row.GetString(trwTREEMARUME),
                  item.Row.GetString(trwMSYOTANI), item.Row.GetFlag(trfRoundingChanged)};
        WriteTrCnvMarume(item.Cnv, t.Cnv);
        WriteTrMarume(GetTrObj(item.Node), item.Marume, t.Rounding);
        return t;
    };
    std::vector<TStored> before;
    for (TItemRounding &item : items)
        before.push_back(stored(item));
    if (!edit(*summary, targets))
        return false;

    bool changed = false;
    {
        TPooledTable<TTblTRW> tree(Tool(), std::nullopt, true);
        tree->SelectIndex(0);
        for (size_t i = 0; i < items.size(); ++i) {
            TItemRounding &item = items[i];
            const TTrObj *obj = GetTrObj(item.Node);
            const TStored after = stored(item);
            const bool cnv = after.Cnv != before[i].Cnv;
            const bool rounding = after.Rounding != before[i].Rounding;
            const bool unit = after.Unit != before[i].Unit;
            const bool flag = after.Flag != before[i].Flag;
            if (!(cnv || rounding || unit || flag) || !tree->FindKey({obj->TrNo}))
                continue;
            tree->ReadRecord();
            tree->Edit();
            if (cnv)
                tree->SetString(trwCONVERTTBL, after.Cnv);
            if (rounding)
                tree->SetString(trwTREEMARUME, after.Rounding);
            if (unit)
                tree->SetString(trwMSYOTANI, after.Unit);
            if (flag)
                tree->SetFlag(trfRoundingChanged, after.Flag);
            tree->Post();
            changed = true;
        }
    }
    if (changed) {
        std::set<qint32> parents;
        for (TVstNode *n : nodes) {
            TVstNode *parent = n->GetParent();
            const TTrObj *p = GetTrObj(parent);
            if (!p || !parents.insert(p->TrNo).second)
                continue;
            if (TVstNode *mainParent = MainNodeOf(parent); Disp && mainParent)
                Disp->RecalcAfterEdit(mainParent, 1, nullptr);
            NotifySheetChanged(parent, nullptr);
        }
        const TOpenTables tables = OpenTables();
        for (TVstNode *n : nodes) {
            RefreshRow(n);
            for (TVstNode *c = n->GetFirstChild(); c; c = c->GetNextSibling())
                RefreshRow(c);
        }
    }
    ClearClipboards();
    RebuildOverheadRows();
    Modified = true;
    return true;
}

} // namespace zq::costsheet
