// The cost build-up sheet's tree following the design's tree: a 細別 given its 代価表 when it has
// none, branches and material nodes read again after the main tree or a 代価表 changed, and the
// fields of the material nodes refilled from their rows.
#include "controls/TrNodeRules.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "database/MaterialRows.h"
#include "foundation/LibRound.h"
#include "foundation/SheetKinds.h"

#include <QScopeGuard>

namespace zq::costsheet {

namespace {

const QString kCalcBlock = QStringLiteral("%blcalc");

// The 代価表's rounding of its first input column formats the root row's "1".
QString FormattedOne(const TLsObj &sheet, const QString &sheetRounding)
{
    TMarume marume;
    InitMarume(skPriceBreakdown, marume);
    ReadLsMarumeCE(sheet, marume, sheetRounding);
    return FormatRoundValue(marume.E[0].Kind, marume.E[0].Digits, 0, 1, QStringLiteral("#,##0"), 0)
        .trimmed();
}

} // namespace

TLsObj *TSethubiSheet::EnsureCostSheet(TVstNode *node)
{
    TTrObj *obj = GetTrObj(node);
    if (!obj || obj->TrLvl != 4)
        return nullptr;
    TLsObj *sheet = nullptr;
    if (CountSheetsOfType(node, kPriceSheetType, &sheet) == 0) {
        sheet = AddLsObj(*obj, skPriceBreakdown);
        if (!sheet)
            return nullptr;
        Db.AddListRecord(*obj, *sheet, Tool());
        if (Host) {
            Host->SheetAdded(MainNodeOf(node), *sheet);
            Host->SheetChanged(MainNodeOf(node), nullptr);
        }
        Modified = true;
    }
    if (CountSheetsOfType(node, kPriceSheetType, &sheet) != 1)
        return nullptr;
    QString sheetRounding;
    {
        TPooledTable<TTblSLW> sheets(Tool(), std::nullopt, true);
        sheets->SelectIndex(0);
        if (sheets->FindKey({sheet->LsNo})) {
            sheets->ReadRecord();
            sheetRounding = sheets->GetString(slwSUMLISTMARUME);
        }
    }
    TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
    rows->SelectIndex(1);
    rows->SetRange({sheet->LsNo}, {sheet->LsNo});
    bool hasRoot = false;
    for (rows->First(); !rows->Eof() && !hasRoot; rows->Next()) {
        rows->ReadRecord();
        hasRoot = rows->GetInteger(tlwDELCOUNT) == 0 && IsTLWRootRow(*rows);
    }
    rows->CancelRange();
    if (!hasRoot) {
        AppendPriceSheetRow(*rows, *sheet, 0, 0);
        for (int flag : {0, 1, 2, 3, 10, 11})
            rows->SetFlag(flag, 0);
        rows->SetFlag(rfIncomplete, 1);
        rows->SetFlagSmallint(rfMaterialKind, 1);
        TXMLTag doc;
        TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {kCalcBlock});
        const QString one = FormattedOne(*sheet, sheetRounding);
        doc.WriteString(calc, one, QStringLiteral("%ans"));
        doc.WriteString(calc, one, QStringLiteral("%per"));
        rows->SetString(tlwTANSLISTSANSIKI, doc.GetTagText());
        rows->Post();
        Modified = true;
    }
    return sheet;
}

void TSethubiSheet::RefreshMaterialNodes(TVstNode *node)
{
    WalkMaterialRows(node, [&](TTblTLW &rows) {
        const qint32 no = rows.GetInteger(tlwTANSLISTNO);
        for (TVstNode *child = node->GetFirstChild(); child; child = child->GetNextSibling())
            if (TTrObj *obj = GetTrObj(child); obj && obj->TrNo == no) {
                ReadMaterialObj(*obj, rows);
                child->SetText(obj->TrNam);
                break;
            }
    });
}

void TSethubiSheet::RemoveChildNodes(TVstNode *node)
{
    while (node && node->GetFirstChild())
        RemoveTreeNode(node->GetFirstChild());
}

TVstNode *TSethubiSheet::SyncBranch(TVstNode *node)
{
    TVstNode *main = node ? MainNodeOf(node) : MainTree.GetFirst();
    TVstNode *target = node ? node : Tree.GetFirst();
    int descendants = 0;
    for (TVstNode *n = main ? main->GetFirstChild() : nullptr,
                  *end = main ? main->GetNextBranch() : nullptr;
         n && n != end; n = n->GetNext())
        ++descendants;
    if (Host)
        Host->ProgressShow(QStringLiteral("処理中"), descendants);
    const auto hide = qScopeGuard([this] {
        if (Host)
            Host->ProgressHide();
    });
    const TOpenTables tables = OpenTables();
    Tree.BeginUpdate();
    const auto endUpdate = qScopeGuard([this] { Tree.EndUpdate(); });
    TVstNode *first = nullptr;
    if (main && target)
        MergeChildren(main, target, first);
    ShowMaterialNodes(node, MaterialsShown, true);
    if (first)
        Tree.SelectNodes({first}, true, false);
    return first;
}

void TSethubiSheet::MergeChildren(TVstNode *main, TVstNode *target, TVstNode *&first)
{
    TVstNode *sheetChild = target->GetFirstChild();
    // Material nodes are the sheet's own: the main children line up with the tree items only.
    const auto skipMaterials = [](TVstNode *n) {
        while (n && GetTrObj(n) && GetTrObj(n)->TrLvl == kMaterialLevel)
            n = n->GetNextSibling();
        return n;
    };
    sheetChild = skipMaterials(sheetChild);
    for (TVstNode *mainChild = main->GetFirstChild(); mainChild;
         mainChild = mainChild->GetNextSibling()) {
        if (Host)
            Host->ProgressStep();
        TTrObj *obj = GetTrObj(mainChild);
        if (sheetChild && GetTrObj(sheetChild) == obj) {
            sheetChild = skipMaterials(sheetChild->GetNextSibling());
            continue;
        }
        TVstNode *added =
            sheetChild
                ? Tree.InsertNode(sheetChild, mainChild->Text(), amInsertBefore, TVstData(obj))
                : Tree.InsertNode(target, mainChild->Text(), amAddChildLast, TVstData(obj));
        Tree.SetVisible(added, mainChild->Visible());
        if (!first)
            first = added;
        if (obj && obj->TrLvl == 4) {
            if (BuildMaterialNodes(added))
                Tree.SetExpanded(added, true);
        } else if (mainChild->ChildCount() > 0) {
            TVstNode *ignored = nullptr;
            MergeChildren(mainChild, added, ignored);
            Tree.SetExpanded(added, mainChild->Expanded());
        }
    }
}

TVstNode *TSethubiSheet::SyncMaterialNodes(TVstNode *node)
{
    const TTrObj *item = GetTrObj(node);
    if (!item || item->TrLvl != 4)
        return nullptr;
    const TOpenTables tables = OpenTables();
    Tree.BeginUpdate();
    const auto endUpdate = qScopeGuard([this] { Tree.EndUpdate(); });
    TVstNode *first = nullptr;
    bool pickedUp = false;
    TVstNode *child = node->GetFirstChild();
    WalkMaterialRows(node, [&](TTblTLW &rows) {
        TTrObj *current = GetTrObj(child);
        if (current && current->TrNo == rows.GetInteger(tlwTANSLISTNO)) {
            current->TrOrder = rows.GetInteger(tlwTANSLISTORDER);
            child = child->GetNextSibling();
            return;
        }
        TVstNode *added = InsertMaterialNode(node, child, rows);
        pickedUp = pickedUp || GetTrObj(added)->TrISlt == 1;
        if (!first)
            first = added;
    });
    if (pickedUp)
        Tree.SetExpanded(node, true);
    if (first)
        Tree.SelectNodes({first}, true, false);
    return first;
}

} // namespace zq::costsheet
