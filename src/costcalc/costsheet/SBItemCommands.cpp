// Items of the cost build-up sheet added, changed and deleted: tree items through the main tree
// (its dialogs run by the window, the sheet then reads the branch again), material rows edited
// straight in their 代価表 rows.
#include "controls/TrNodeRules.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "costcalc/unitprice/CalPSheet.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "foundation/MessageService.h"
#include "mainwindow/VstDisp.h"

namespace zq::costsheet {

namespace {

const QString kCalcBlock = QStringLiteral("%blcalc");
const QString kSettingsBlock = QStringLiteral("%blst_data");
const QString kMachineKey = QStringLiteral("%kikaih1");

// An empty text means the item may be deleted. Material rows are exempt from both tests, and for
// an item that is both locked and standard the lock message wins.
QString DeleteRefusal(const TTrObj &obj)
{
    if (obj.TrLvl == kMaterialLevel)
        return {};
    if (obj.TrLock)
        return QStringLiteral("\"%1\"は更新済みのため削除することは出来ません。").arg(obj.TrNam);
    if (obj.TrStd == 1)
        return QStringLiteral("\"%1\"は標準体系のため削除することは出来ません。").arg(obj.TrNam);
    return {};
}

} // namespace

// ---------------------------------------------------------------- adding and changing items

int TTreeRowSheet::BeginItemEdit(TVstNode *node)
{
    // Call this before the main tree's dialog opens. It selects the counterpart there and returns
    // the node count, which ItemsAdded later compares to tell whether anything was added. It
    // returns -1 when there is no main tree or no counterpart.
    TVstNode *mainNode = MainNodeOf(node);
    if (!Disp || !mainNode)
        return -1;
    Disp->Tree().SelectNodes({mainNode}, true, false);
    ClearClipboards();
    return Disp->Tree().GetTotalCount();
}

// Brings the sheet up to date after an add. countBefore is the value BeginItemEdit returned, and
// it is not used for material rows, which take the first branch and return.
void TTreeRowSheet::ItemsAdded(TVstNode *node, int addedLevel, int countBefore)
{
    const TTrObj *obj = GetTrObj(node);
    if (!obj || !Disp)
        return;
    if (addedLevel == kMaterialLevel) {
        TVstNode *first = SyncMaterialNodes(node);
        NotifySheetChanged(node, nullptr);
        RebuildRows(0);
        if (first)
            Tree.SelectNodes({first}, true, false);
        Modified = true;
        return;
    }
    // An unchanged count means nothing was added, for instance because the dialog was cancelled,
    // so neither the sheet nor Modified is touched here.
    if (Disp->Tree().GetTotalCount() == countBefore)
        return;
    // An item added at the node's own level is its sibling, so the parent has to be read again. On
    // a level 3 node, adding level 3 rereads the parent, while adding level 4 rereads the node
    // itself.
    RereadFrom(addedLevel == obj->TrLvl ? node->GetParent() : node);
}

// Levels 1 and 2 are updated in place: the caption is copied from the main tree and the one row
// refreshed. Levels 3 and 4 are taken out and read again from their parent. Material nodes are
// ignored here, since WriteMaterialEdit handles them.
void TTreeRowSheet::ItemChanged(TVstNode *node)
{
    const TTrObj *obj = GetTrObj(node);
    if (!obj || obj->TrLvl < 1 || obj->TrLvl > 4)
        return;
    if (obj->TrLvl <= 2) {
        NotifySheetChanged(node, nullptr);
        if (TVstNode *mainNode = MainNodeOf(node))
            node->SetText(mainNode->Text());
        RefreshRowOpen(node);
    } else {
        // The parent is fetched first because the node no longer exists after RemoveTreeNode. Rows
        // go before the node they belong to.
        TVstNode *parent = node->GetParent();
        RemoveRowsBelow(node);
        RemoveRow(node);
        RemoveTreeNode(node);
        RereadFrom(parent);
    }
    Modified = true;
}

// ---------------------------------------------------------------- material rows

void TTreeRowSheet::ResetZryObj()
{
    // Assigning a fresh record clears every field, so nothing from the previously edited material
    // carries over.
    LastZryObj = calcsheets::TZryObj();
}

// Loads a material's 代価表 row into LastZryObj for editing, and WriteMaterialEdit stores the same
// record again. On false the record is blank, because it is reset before the checks.
bool TTreeRowSheet::ReadMaterialEdit(TVstNode *node)
{
    ResetZryObj();
    const TTrObj *obj = GetTrObj(node);
    if (!obj || obj->TrLvl != kMaterialLevel)
        return false;
    TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
    rows->SelectIndex(0);
    if (!rows->FindKey({obj->TrNo}))
        return false;
    rows->ReadRecord();
    TXMLTag &doc = m_materialXml;
    doc.SetTagText(rows->GetString(tlwTANSLISTSANSIKI));
    // The code, unit and rates come from the calculation block of the row's XML text, and the
    // management-cost and correction settings from the settings block. Name, specification and
    // master price data come from the row's own columns. FindNode is used here, whereas the write
    // uses ForceNode.
    TXMLNode *calc = doc.FindNode(doc.FindRoot(), {kCalcBlock});
    TXMLNode *settings = doc.FindNode(doc.FindRoot(), {kSettingsBlock});
    calcsheets::TZryObj &z = LastZryObj;
    z.Code = doc.ReadString(calc, QStringLiteral("%zcd"));
    z.Tani = doc.ReadString(calc, QStringLiteral("%unt"));
    z.DoryoHenkaRitu = doc.ReadString(calc, QStringLiteral("%changerate"));
    z.SiyoRitu = doc.ReadString(calc, QStringLiteral("%userate"));
    z.Name = rows->GetString(tlwTANSLISTNAME);
    z.Kika = rows->GetString(tlwTANSLISTKIKA);
    unitprice::ReadZryFlags(*rows, z);
    z.kanrihikbn = doc.ReadString(settings, QStringLiteral("%st_kanrihi"));
    z.hoseitaiflg = doc.ReadString(settings, QStringLiteral("%st_hoseitaisyouflg"));
    z.KikaiHosei01 = doc.ReadString(settings, kMachineKey);
    z.msttnk = rows->GetFloat(tlwMSTTANKA);
    z.mstken = rows->GetString(tlwCHIKUKENCODE);
    z.mstcik = rows->GetString(tlwCHIKUCODE);
    z.mstymd = rows->GetString(tlwTEKIYOUYMD);
    return true;
}

// Stores LastZryObj in three places that must agree: the row's columns, the row's XML text and the
// tree node. LastZryObj must still belong to this node, as nothing here checks that.
void TTreeRowSheet::WriteMaterialEdit(TVstNode *node)
{
    TTrObj *obj = GetTrObj(node);
    if (!obj || obj->TrLvl != kMaterialLevel)
        return;
    const calcsheets::TZryObj &z = LastZryObj;
    TXMLTag &doc = m_materialXml;
    const bool found = EditMaterialRow(obj->TrNo, [&](TTblTLW &rows) {
        rows.SetString(tlwZAIRCODE, z.Code);
        rows.SetString(tlwTANSLISTNAME, z.Name);
        rows.SetString(tlwTANSLISTKIKA, z.Kika);
        unitprice::WriteZryFlags(rows, z);
        // The stored text is loaded first and then changed, so tags not written here keep their
        // values. It goes back into the row only after the last change.
        doc.SetTagText(rows.GetString(tlwTANSLISTSANSIKI));
        TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {kCalcBlock});
        doc.WriteString(calc, z.Code, QStringLiteral("%zcd"));
        doc.WriteString(calc, z.Name, QStringLiteral("%alt"));
        doc.WriteString(calc, z.Tani.trimmed(), QStringLiteral("%unt"));
        doc.WriteString(calc, z.DoryoHenkaRitu, QStringLiteral("%changerate"));
        doc.WriteString(calc, z.SiyoRitu, QStringLiteral("%userate"));
        TXMLNode *settings = doc.ForceNode(doc.ForceRoot(), {kSettingsBlock});
        doc.WriteString(settings, z.kanrihikbn, QStringLiteral("%st_kanrihi"));
        doc.WriteString(settings, z.hoseitaiflg, QStringLiteral("%st_hoseitaisyouflg"));
        doc.WriteStringOrDelete(settings, z.KikaiHosei01, kMachineKey);
        rows.SetString(tlwTANSLISTSANSIKI, doc.GetTagText());
    });
    // When the row was not found the node keeps its old values, so the tree does not show an edit
    // that was never stored.
    if (!found)
        return;
    obj->TrCode = z.Code;
    obj->TrKanri.clear();
    obj->TrNam = z.Name;
    obj->TrKika = z.Kika;
    obj->TrTani = z.Tani.trimmed();
    // Only the value 1 turns these marks on; any other flag value reads as off.
    obj->TrSryInp = z.SansikiChkFlag == 1;
    obj->TrSekMrk = z.SekRenkeiFlag == 1;
    // The node gets the text of the same document that was just stored in the row, so the two
    // copies match.
    obj->TrXml->SetTagText(doc.GetTagText());
    ShowNodeCaption(node);
    RowNamesChanged(node);
    Modified = true;
}

// ---------------------------------------------------------------- deleting

TVstNode *TTreeRowSheet::NodeToFocusAfterDelete(TVstNode *first) const
{
    // Looks for the next sibling that is visible and not itself selected for deletion, then the
    // parent, then the first node of the tree. With siblings A, B and C and both A and B selected,
    // C gets the focus. It relies on the selection, so it has to run before anything is removed.
    TVstNode *n = first->GetNextSibling();
    while (n && (n->GetSelected() || !n->Visible()))
        n = n->GetNextSibling();
    if (!GetTrObj(n))
        n = GetTrObj(first->GetParent()) ? first->GetParent() : nullptr;
    return n ? n : Tree.GetFirst();
}

// Collects the selected items, asks once and then deletes them. With no node selected it only
// clears the clipboards and reports the rows as edited.
void TTreeRowSheet::DeleteItems()
{
    ClearClipboards();
    TVstNode *first = Tree.GetFirstSelected();
    if (!first) {
        RowsEdited();
        return;
    }
    // Items are noted by level and number, not by node pointer, because deleting one item also
    // removes the nodes below it.
    TSBClipList noted;
    QString name;
    const auto refused = [](const TTrObj &obj) {
        const QString refusal = DeleteRefusal(obj);
        if (!refusal.isEmpty())
            Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning), refusal, MsgButtons::Ok,
                            MsgAnswer::Ok);
        return !refusal.isEmpty();
    };
    // A single selected node that also has the focus is named in the question. Any other selection
    // is gathered by walking the whole tree and gets a general wording.
    if (Tree.GetSelectedCount() == 1 && first == Tree.GetFocused()) {
        const TTrObj *obj = GetTrObj(first);
        if (!obj || refused(*obj))
            return;
        noted.push_back({obj->TrLvl, obj->TrNo, false});
        name = obj->TrNam;
    } else {
        for (TVstNode *n = Tree.GetFirst(); n; n = n->GetNext()) {
            const TTrObj *obj = GetTrObj(n);
            if (!obj || !n->GetSelected())
                continue;
            // One refused item ends the whole command. This happens before the question and before
            // any deletion, so a mixed selection is never partly deleted.
            if (refused(*obj))
                return;
            noted.push_back({obj->TrLvl, obj->TrNo, false});
        }
        name = QStringLiteral("選択されている体系");
    }
    if (Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                        QStringLiteral("%1を削除してもよろしいですか？").arg(name),
                        MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
        return;
    TVstNode *focus = NodeToFocusAfterDelete(first);
    // Each node is looked up again just before its deletion. If a level 3 item and a level 4 item
    // below it are both selected, deleting the first removes the second, and its entry is then
    // skipped.
    for (const TSBClipEntry &e : noted)
        if (TVstNode *n = SheetNodeOf(qint16(e.Level), e.TreeNo))
            DeleteItem(n, focus);
    if (focus)
        Tree.SelectNodes({focus}, true, false);
    RowsEdited();
}

// Deletes one item from the sheet and the main tree without asking; DeleteItems has already done
// the checks. The node must carry a record, since obj is used without a null test.
void TTreeRowSheet::DeleteItem(TVstNode *node, TVstNode *focus)
{
    const TTrObj *obj = GetTrObj(node);
    if (obj->TrLvl == kMaterialLevel) {
        DeleteMaterialRow(node);
        return;
    }
    TVstNode *mainNode = MainNodeOf(node);
    if (!Disp || !mainNode)
        return;
    // The parent, the main-tree focus and the recalculation mode are all worked out while the node
    // and its record still exist.
    TVstNode *parent = node->GetParent();
    TVstNode *mainFocus = MainNodeOf(focus);
    int recalcMode = 0;
    // Mode 1 applies only to a level 4 item of group 0 whose parent is in the general group. Every
    // other deletion passes 0.
    if (obj->TrLvl == 4 && obj->TrGrp == 0)
        if (const TTrObj *p = GetTrObj(parent))
            recalcMode = p->TrGrp == kGeneralGroup ? 1 : 0;
    Disp->Tree().SelectNodes({mainNode}, true, false);
    RemoveRowsBelow(node);
    RemoveRow(node);
    RemoveTreeNode(node);
    Disp->DeleteNodeNow(mainNode, mainFocus, recalcMode);
    NotifySheetChanged(parent, nullptr);
    Modified = true;
}

} // namespace zq::costsheet
