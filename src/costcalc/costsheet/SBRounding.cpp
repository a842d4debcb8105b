// 丸め設定 of the cost build-up sheet's selected 細別: their TREEDAT roundings gathered for the
// level rounding dialog (run by the window), the changed ones written back and the rows read
// again.
#include "calcsheets/MarumeLs.h"
#include "controls/TrNodeRules.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MyMem.h"
#include "database/RowBuffers.h"
#include "foundation/SheetKinds.h"
#include "mainwindow/MarumeMs.h"
#include "mainwindow/VstDisp.h"

#include <deque>
#include <set>

namespace zq::costsheet {

namespace {

// Kind of the 元設計数量総括表 whose rounding targets the items' quantities take.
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
    // HasAll itself is not changed here. The quantity's rounding has to be read before this is
    // called, or the conversion would take over the default rule.
    if (cnv.HasAll)
        return;
    cnv.AllKind = marume.A.Kind;
    cnv.AllDigits = marume.A.Digits;
}

} // namespace

// Gathers one record set per selected 細別, lets the callback edit them through pointers and writes
// back what differs. False means that nothing was written: a wrong selection, not exactly one
// summary sheet, or a cancelled dialog.
bool TTreeRowSheet::EditItemRounding(const TRoundingEdit &edit)
{
    TVstNode *first = Tree.GetFirstSelected();
    const TTrObj *firstObj = GetTrObj(first);
    if (!firstObj || firstObj->TrLvl != 4)
        return false;
    std::vector<TVstNode *> nodes;
    for (TVstNode *n = first; n; n = n->GetNextSelected()) {
        const TTrObj *obj = GetTrObj(n);
        // One node of another level in the selection stops the whole edit, so the dialog does not
        // get a mixed set.
        if (!obj || obj->TrLvl != firstObj->TrLvl)
            return false;
        nodes.push_back(n);
    }
    TLsObj *summary = nullptr;
    if (CountSheetsOfType(Tree.GetFirst(), kOriginalSummaryType, &summary) != 1)
        return false;

    // A deque, because the targets hold pointers into its elements. Appending to a deque leaves
    // existing elements in place, while a growing vector would move them and break those pointers.
    std::deque<TItemRounding> items;
    std::vector<TMarumeTarget> targets;
    {
        TPooledTable<TTblTRW> tree(Tool(), std::nullopt, true);
        tree->SelectIndex(0);
        for (TVstNode *n : nodes) {
            TItemRounding &item = items.emplace_back();
            item.Node = n;
            // Defaults are set before the lookup, so an item whose record is not found still has
            // complete rounding records and a buffer row for the dialog.
            InitMarume(skOriginalSummary, item.Marume);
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
        // The unit and the flag come straight from the row buffer. The two rounding texts start
        // from the stored text and are then written over from the records, which is where the
        // dialog's changes are.
        TStored t{item.Row.GetString(trwCONVERTTBL), item.Row.GetString(trwTREEMARUME),
                  item.Row.GetString(trwMSYOTANI), item.Row.GetFlag(trfRoundingChanged)};
        WriteTrCnvMarume(item.Cnv, t.Cnv);
        WriteTrMarume(GetTrObj(item.Node), item.Marume, t.Rounding);
        return t;
    };
    std::vector<TStored> before;
    // Taken after the defaults were filled in, through the same writers as the later comparison. A
    // rule added by DefaultAllRule, or a text that is merely written differently, therefore does
    // not count as a change.
    for (TItemRounding &item : items)
        before.push_back(stored(item));
    if (!edit(*summary, targets))
        return false;

    bool changed = false;
    {
        // A second table handle is taken here; the first was given back before the dialog ran, so
        // none is held while the user is editing.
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
            // Unchanged items are passed over without a lookup, and a record that has gone in the
            // meantime is skipped. Just the columns that differ are set, so the others keep what
            // the table holds now.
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
        // Several items often share a parent, and the set lets each parent through once. Three 細別
        // of one 種別 cause one recalculation, not three.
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
        // The tables are opened after the recalculation so that the rows are read with the new
        // results. The material rows below each item are read again too.
        const TOpenTables tables = OpenTables();
        for (TVstNode *n : nodes) {
            RefreshRow(n);
            for (TVstNode *c = n->GetFirstChild(); c; c = c->GetNextSibling())
                RefreshRow(c);
        }
    }
    // Reached after each confirmed dialog, even if no text differed, so the sheet is then marked
    // as modified as well.
    ClearClipboards();
    RowsEdited();
    Modified = true;
    return true;
}

// ---------------------------------------------------------------- material nodes

namespace {

// One selected material node: the rows of its 細別, its own and its 代価表's, and its records.
struct TMaterialRounding
{
    TVstNode *Node = nullptr;
    TMemTRW TreeRow;
    TMemTLW ItemRow;
    TMemSLW SheetRow;
    TTrCnvMarume TrCnv;
    TMarume TrMarume;
    // A copy of the sheet's header, used later as an argument of the rounding readers and writers,
    // so these do not work on the tree's own sheet object.
    TLsObj Sheet;
    TLsCnvMarume LsCnv;
    TMarume LsMarume;
};

// LinkedMarks sizes its array by this count and maps the marks by hand. If the dialog gains or
// loses a field, the build stops here until that mapping has been checked.
static_assert(calcsheets::mkHalf == 12);

// The level dialog's common fields as the row dialog's marks of the 細別's side.
std::array<bool, calcsheets::mkHalf> LinkedMarks(const TMarumeMs &form)
{
    using namespace calcsheets;
    std::array<bool, mkHalf> marks;
    // Marks without a counterpart in the level dialog stay true, so they count as common to all
    // nodes.
    marks.fill(true);
    marks[mkActive] = form.ApplyFlag(maActive);
    marks[mkUnit] = form.ApplyFlag(maCnvUnit);
    marks[mkBase] = form.ApplyFlag(maBase);
    // Relies on the three lower and the three upper marks following one another in both
    // enumerations: i = 1 pairs maLower1 + 1 with mkLower1 + 1.
    for (int i = 0; i < 3; ++i) {
        marks[size_t(mkLower1 + i)] = form.ApplyFlag(TMarumeApply(maLower1 + i));
        marks[size_t(mkUpper1 + i)] = form.ApplyFlag(TMarumeApply(maUpper1 + i));
    }
    return marks;
}

} // namespace

// Unlike EditItemRounding, the dialog works on one merged set of values, which is afterwards
// applied to each node's own records. False means that nothing was written, because of the
// selection, a missing 代価表 or a cancelled dialog.
bool TTreeRowSheet::EditMaterialRounding(IMaterialRoundingDialog &dialog)
{
    TVstNode *first = Tree.GetFirstSelected();
    const TTrObj *firstObj = GetTrObj(first);
    if (!firstObj || firstObj->TrLvl != kMaterialLevel)
        return false;
    std::vector<TVstNode *> nodes;
    for (TVstNode *n = first; n; n = n->GetNextSelected()) {
        const TTrObj *obj = GetTrObj(n);
        if (!obj || obj->TrLvl != kMaterialLevel)
            return false;
        nodes.push_back(n);
    }
    TMarumeMs levelForm; // the 細別's conversions merged as its dialog would
    // Both forms begin with all fields marked as common. The first node is copied without a
    // comparison, so differences can appear from the second node on.
    levelForm.SetAllCommon();
    dialog.SetAllCommon();
    // This buffer and the records after it hold the merged values the dialog shows. They are
    // filled from the first node and then brought together with each further one.
    TMemTRW treeBuffer;
    treeBuffer.AddRow();
    TTrCnvMarume trCnv;
    ReadTrCnvMarume(trCnv, QString());
    TMarume trMarume;
    InitMarume(skOriginalSummary, trMarume);
    TLsCnvMarume lsCnv;
    ReadLsCnvMarume(lsCnv, QString());
    TMarume lsMarume;
    InitMarume(skPriceBreakdown, lsMarume);
    calcsheets::TZryObj zry;
    TLsObj sheetHeader;

    std::deque<TMaterialRounding> items;
    {
        TPooledTable<TTblTRW> tree(Tool(), std::nullopt, true);
        TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
        TPooledTable<TTblSLW> sheets(Tool(), std::nullopt, true);
        tree->SelectIndex(0);
        rows->SelectIndex(0);
        sheets->SelectIndex(0);
        for (TVstNode *n : nodes) {
            TVstNode *item = n->GetParent();
            TLsObj *priceSheet = OnlyPriceSheet(item);
            // A single node whose 細別 has no sole 代価表 stops the whole edit, as there would be no
            // sheet record to take the column rounding from.
            if (!priceSheet)
                return false;
            TMaterialRounding &r = items.emplace_back();
            r.Node = n;
            r.Sheet = *priceSheet;
            InitMarume(skOriginalSummary, r.TrMarume);
            ReadTrCnvMarume(r.TrCnv, QString());
            InitMarume(skPriceBreakdown, r.LsMarume);
            ReadLsCnvMarume(r.LsCnv, QString());
            // Each buffer needs a row even if its record is not found, because the texts are read
            // from all of them after the dialog.
            for (TMyMem *buffer :
                 {static_cast<TMyMem *>(&r.TreeRow), static_cast<TMyMem *>(&r.ItemRow),
                  static_cast<TMyMem *>(&r.SheetRow)})
                buffer->AddRow();
            const TTrObj *itemObj = GetTrObj(item);
            if (tree->FindKey({itemObj->TrNo})) {
                tree->ReadRecord();
                tree->CopyToMem(r.TreeRow);
                ReadTrMarume(itemObj, r.TrMarume, tree->GetString(trwTREEMARUME));
                ReadTrCnvMarume(r.TrCnv, tree->GetString(trwCONVERTTBL));
            }
            DefaultAllRule(r.TrCnv, r.TrMarume);
            calcsheets::TZryObj rowZry;
            if (rows->FindKey({GetTrObj(n)->TrNo})) {
                rows->ReadRecord();
                rows->CopyToMem(r.ItemRow);
                ReadLsCnvMarume(r.LsCnv, rows->GetString(tlwCONVERTTBL));
                // LsMarume is put together from two places: this part from the material's own row,
                // the other from the sheet record below. Writing it back has to split it in the
                // same way.
                ReadLsMarumeGZ(r.Sheet, r.LsMarume, rows->GetString(tlwTANSLISTMARUME));
                ReadMaterialEdit(n);
                // Copied straight after ReadMaterialEdit, so that the values belong to this node
                // and not to one read later. Only the first node's copy reaches the dialog.
                rowZry = LastZryObj;
            }
            if (sheets->FindKey({r.Sheet.LsNo})) {
                sheets->ReadRecord();
                sheets->CopyToMem(r.SheetRow);
                ReadLsMarumeCE(r.Sheet, r.LsMarume, sheets->GetString(slwSUMLISTMARUME));
            }
            // The first node supplies the starting values and skips the merge, since there is
            // nothing yet to compare it with.
            if (items.size() == 1) {
                CopyByName(r.TreeRow, treeBuffer, true);
                trCnv = r.TrCnv;
                trMarume = r.TrMarume;
                lsCnv = r.LsCnv;
                lsMarume = r.LsMarume;
                zry = rowZry;
                sheetHeader = r.Sheet;
                continue;
            }
            levelForm.MergeNode(*itemObj, treeBuffer, r.TrMarume, trMarume, r.TrCnv, trCnv,
                                r.TreeRow);
            // The merged records are written back into the buffer's texts, so that the next
            // MergeNode and the dialog find texts and records in agreement.
            QString text = treeBuffer.GetString(trwCONVERTTBL);
            WriteTrCnvMarume(trCnv, text);
            treeBuffer.SetString(trwCONVERTTBL, text);
            text = treeBuffer.GetString(trwTREEMARUME);
            WriteTrMarume(itemObj, trMarume, text);
            treeBuffer.SetString(trwTREEMARUME, text);
            // The marks have to reach the dialog before MergeRow, so that it has the state of the
            // 細別's side when it merges this row's side.
            dialog.SetRefCommonFlags(LinkedMarks(levelForm));
            dialog.MergeRow(lsCnv, r.LsCnv, lsMarume, r.LsMarume);
        }
    }
    dialog.Setup(&treeBuffer, sheetHeader, &zry, &lsCnv, lsMarume, items.size() > 1);
    if (!dialog.ShowModal())
        return false;

    bool changed = false;
    {
        TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
        TPooledTable<TTblSLW> sheets(Tool(), std::nullopt, true);
        rows->SelectIndex(0);
        sheets->SelectIndex(0);
        for (TMaterialRounding &r : items) {
            // The texts as they were stored are kept for the comparison, and the writers below
            // start from copies of them.
            const QString cnvBefore = r.ItemRow.GetString(tlwCONVERTTBL);
            const QString totalBefore = r.ItemRow.GetString(tlwTANSLISTMARUME);
            const QString columnsBefore = r.SheetRow.GetString(slwSUMLISTMARUME);
            // Carries the dialog's merged values over into this node's own records, which is why
            // each node kept a set of its own.
            dialog.ApplyToRow(lsCnv, r.LsCnv, lsMarume, r.LsMarume);
            QString cnv = cnvBefore, total = totalBefore, columns = columnsBefore;
            WriteLsCnvMarume(r.LsCnv, cnv);
            WriteLsMarumeGZ(r.Sheet, r.LsMarume, total);
            WriteLsMarumeCE(r.Sheet, r.LsMarume, columns);
            // The conversion and the total's rounding sit in the same row, so a change to either
            // one writes both in one edit.
            if ((cnv != cnvBefore || total != totalBefore) &&
                rows->FindKey({GetTrObj(r.Node)->TrNo})) {
                rows->ReadRecord();
                rows->Edit();
                rows->SetString(tlwCONVERTTBL, cnv);
                rows->SetString(tlwTANSLISTMARUME, total);
                rows->Post();
            }
            // The column rounding belongs to the sheet and not to the material. Two selected
            // materials of one 代価表 both hold the text from before the dialog, so the same record
            // can be written twice.
            if (columns != columnsBefore && sheets->FindKey({r.Sheet.LsNo})) {
                sheets->ReadRecord();
                sheets->Edit();
                sheets->SetString(slwSUMLISTMARUME, columns);
                sheets->Post();
            }
            changed =
                changed || cnv != cnvBefore || total != totalBefore || columns != columnsBefore;
        }
    }
    if (changed) {
        // Materials of the same 細別 lead to one recalculation and one notice for it.
        std::set<qint32> parents;
        for (TVstNode *n : nodes) {
            TVstNode *parent = n->GetParent();
            if (!parents.insert(GetTrObj(parent)->TrNo).second)
                continue;
            if (TVstNode *mainParent = MainNodeOf(parent); Disp && mainParent)
                Disp->RecalcAfterEdit(mainParent, 1, nullptr);
            NotifySheetChanged(parent, nullptr);
        }
        const TOpenTables tables = OpenTables();
        // A 細別 shared by several selected materials has its row read again once, ahead of the
        // first of them. This follows the recalculation, so the new results are shown.
        std::set<TVstNode *> refreshed;
        for (TVstNode *n : nodes) {
            if (refreshed.insert(n->GetParent()).second)
                RefreshRow(n->GetParent());
            RefreshRow(n);
        }
    }
    ClearClipboards();
    RowsEdited();
    Modified = true;
    return true;
}

} // namespace zq::costsheet
