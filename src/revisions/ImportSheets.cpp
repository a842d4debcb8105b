// The sheets of an imported design: copied with their rows into the matched and added nodes
// (reference mode), or only their headers composed (section mode).
#include "revisions/ImportZQD.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "formula/rules/TankaList.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"
#include "mainwindow/LsvDisp.h"
#include "mainwindow/VstDisp.h"

#include <QSet>
#include <functional>
#include <map>

namespace zq {

namespace {

const QString kExcelKey = QStringLiteral("%1<tab>%2");

// The live sheets of a tree number in a sheet table, in their order.
std::vector<qint32> LiveSheets(TTblSLW &sheets, qint32 treeNo)
{
    std::vector<qint32> out;
    sheets.SelectIndex(1);
    sheets.SetRange({0, treeNo}, {0, treeNo});
    for (sheets.First(); !sheets.Eof(); sheets.Next()) {
        sheets.ReadRecord();
        if (sheets.GetInteger(slwDELCOUNT) == 0)
            out.push_back(sheets.GetInteger(slwSUMLISTNO));
    }
    sheets.CancelRange();
    sheets.SelectIndex(0);
    return out;
}

// Decides how CopySheets treats a sheet: true brings its calculation and unit rows along, false
// copies the header alone.
bool IsCopiedWithRows(int kind)
{
    return SheetKindBase(kind) == skCommonCalc || IsCalcSheetKind(kind);
}

// Finds the entry by address, so it must still be alive at the call. The loop ends at the deletion
// because the index no longer fits the shortened list. Without a list or a matching entry nothing
// happens.
void RemoveEntry(TTrObj &node, const TLsObj *entry)
{
    for (int i = 0; node.LsList && i < node.LsList->Count(); ++i)
        if ((*node.LsList)[i] == entry) {
            node.LsList->Delete(i);
            return;
        }
}

// The sheet just posted (Sheets positioned on it) as a new entry of Node.
void ListSheet(TDbZQ &db, TTrObj &node, TTblSLW &sheets, qint32 no)
{
    if (!sheets.FindKey({no}))
        return;
    sheets.ReadRecord();
    if (!node.LsList)
        node.LsList = std::make_unique<TLsObjOwnList>();
    auto entry = std::make_unique<TLsObj>();
    db.LoadLsObj(sheets, *entry);
    node.LsList->Add(std::move(entry));
}

// Whether Node has a sheet whose kind under Mask equals Kind's.
bool HasSheet(const TTrObj &node, int kind, int mask)
{
    // Both kinds are cut down by the mask before they are compared. With 0xF00000 the kinds
    // 0x123000 and 0x145000 both become 0x100000 and count as the same; with 0xFFF000 they stay
    // different.
    for (int i = 0; node.LsList && i < node.LsList->Count(); ++i)
        if (((*node.LsList)[i]->LsTyp & mask) == (kind & mask))
            return true;
    return false;
}

// The current source sheet appended to Target as Node's with a new number, Edit applied.
qint32 AppendCopy(
    TTblSLW &source, TTblSLW &target, const TTrObj &node,
    const std::function<void(TTblSLW &)> &edit = [](TTblSLW &) {})
{
    const qint32 no = target.NewIntegerKey(slwSUMLISTNO);
    target.Append();
    source.CopyToTable(target);
    // CopyToTable has just brought in the sheet and tree numbers of the source, so both are set
    // after it. The edit comes last and can override any copied value. The source must already
    // stand on the sheet, with its record read.
    target.SetInteger(slwSUMLISTNO, no);
    target.SetInteger(slwTREENO, node.TrNo);
    edit(target);
    target.Post();
    return no;
}

// Every document of a row whose references must follow the copy.
template <class T> void RenumberRefs(TDbTblTool &tool, T &table, int field, qint32 no)
{
    TXMLTag doc;
    // The document comes from the record the table holds at the call, so the row must be current
    // in it. When RenumberCalcRefs returns false the row is not written.
    TagTextToDoc(table.GetString(field), doc);
    if (!tool.RenumberCalcRefs(doc, nullptr))
        return;
    if (!table.FindKey({no}))
        return;
    table.ReadRecord();
    table.Edit();
    table.SetString(field, doc.GetTagText());
    table.Post();
}

} // namespace

void TImportZQD::UpdateSheets()
{
    Phase(QStringLiteral("計算書を更新しています。"), 100);
    TDbZQ &db = m_tree->Db();
    TDbTblTool tool(&db);
    tool.SetWorkNo(m_workNo);
    tool.Formula = db.FormulaServices.get();
    tool.SetSourceWorkNo(m_sourceWork);
    tool.SetTargetWorkNo(m_workNo, false, true);
    // Added items have no node before UpdateTree, so this must follow it. Mark 0 also covers items
    // that UpdateTree gave up because they had no parent node.
    for (const auto &item : m_other.Items)
        if (item->ImportMark != 0 && item->Node) {
            m_imported = true;
            CopySheets(*item, tool);
        }
    CopyExcelFolder(tool);
    if (m_caseDiffers)
        ShowWarning(QStringLiteral("算式内の変数の大文字小文字の設定が異なっています。\r\n"
                                   "計算した数値が変わる場合があります。\r\n"
                                   "取り込み後に計算書をご確認ください。"));
}

// Swaps the node's calculation sheets for those of the source item. For a sheet copied with rows
// the header goes first, because its new number is written into the calculation and unit rows that
// follow. The display order is settled after the last sheet.
void TImportZQD::CopySheets(TImportTreeItem &item, TDbTblTool &tool)
{
    TDbZQ &db = m_tree->Db();
    TTrObj &node = *m_tree->Record(item.Node);
    // The open node's calculation sheets give way; its common sheets may be replaced.
    std::vector<TLsObj *> common;
    // Runs from the end so that deleting entry i does not shift the ones still to be visited.
    // Common sheets are thus collected last first: of two at places 1 and 4, the one at 4 is
    // replaced first. Pointers are kept because the deletions move the places.
    for (int i = node.LsList ? node.LsList->Count() - 1 : -1; i >= 0; --i) {
        TLsObj *entry = (*node.LsList)[i];
        if (SheetKindBase(entry->LsTyp) == skCommonCalc) {
            common.push_back(entry);
        } else if (IsCalcSheetKind(entry->LsTyp)) {
            db.DeleteList(*entry, &tool);
            node.LsList->Delete(i);
        }
    }
    TPooledTable<TTblSLW> source(tool, m_sourceWork, true);
    TPooledTable<TTblSLW> target(tool, m_workNo, true);
    TPooledTable<TTblCLW> sourceRows(tool, m_sourceWork, true);
    TPooledTable<TTblCLW> targetRows(tool, m_workNo, true);
    TPooledTable<TTblTLW> sourceUnits(tool, m_sourceWork, true);
    TPooledTable<TTblTLW> targetUnits(tool, m_workNo, true);
    // New keys follow the key order of the whole table: a pooled table may come with another.
    for (TMyTbl *t : std::initializer_list<TMyTbl *>{&*target, &*targetRows, &*targetUnits}) {
        t->CancelRange();
        t->SelectIndex(0);
    }
    for (const qint32 sheetNo : LiveSheets(*source, item.TreeNo)) {
        if (!source->FindKey({sheetNo}))
            continue;
        source->ReadRecord();
        if (source->GetSmallint(slwCONNECTFLAG) != 0)
            continue;
        const int kind = SheetKindFromCode(source->GetString(slwSUMLISTKUBN));
        if (!IsCopiedWithRows(kind)) {
            // ListSheet adds the copy to the node, so a second source sheet of the same group
            // finds it here and is passed over.
            if (!HasSheet(node, kind, 0xF00000))
                ListSheet(db, node, *target, AppendCopy(*source, *target, node));
            continue;
        }
        // One old common sheet is given up per imported one. With three in the node and two
        // imported, one old sheet stays; once none are left, further imports are simply added.
        if (SheetKindBase(kind) == skCommonCalc && !common.empty()) {
            db.DeleteList(*common.front(), &tool);
            RemoveEntry(node, common.front());
            common.erase(common.begin());
        }
        const qint32 no = AppendCopy(*source, *target, node, [&](TTblSLW &t) {
            t.SetFlag(slfIncomplete, 1);
            if (m_caseDiffers)
                t.SetFlag(slfForcedIncomplete, 1);
        });
        RenumberRefs(tool, *target, slwSUMLISTSANSIKI, no);
        ListSheet(db, node, *target, no);

        // Calculation rows: a general sheet's row stands for a level-4 item of the other design.
        sourceRows->SelectIndex(1);
        sourceRows->SetRange({sheetNo}, {sheetNo});
        std::vector<std::pair<qint32, qint32>> rows; // new number, item
        for (sourceRows->First(); !sourceRows->Eof(); sourceRows->Next()) {
            sourceRows->ReadRecord();
            if (sourceRows->GetInteger(clwDELCOUNT) != 0)
                continue;
            const qint32 rowNo = targetRows->NewIntegerKey(clwCALCLISTNO);
            targetRows->Append();
            sourceRows->CopyToTable(*targetRows);
            targetRows->SetInteger(clwCALCLISTNO, rowNo);
            targetRows->SetInteger(clwSUMLISTNO, no);
            targetRows->SetFlag(4, 1);
            targetRows->SetFlag(11, 1);
            if (SheetKindBase(kind) == skGeneralCalc) {
                // In a general sheet the order field holds a tree number, so it is translated: a
                // row pointing at tree number 40, whose item now has a node numbered 112, is
                // stored with 112.
                const qint32 of = sourceRows->GetInteger(clwCALCLISTORDER);
                const TImportTreeItem *stands = nullptr;
                // A plain scan is needed because BuildPaths leaves the items in path order, while
                // the binary search of FindByTreeNo depends on tree number order.
                for (const auto &o : m_other.Items)
                    if (o->TreeNo == of)
                        stands = o.get();
                if (stands && stands->Node) {
                    targetRows->SetInteger(clwCALCLISTORDER, m_tree->Record(stands->Node)->TrNo);
                    targetRows->SetInteger(clwDELCOUNT, 0);
                } else {
                    // The item has no node in the open design, so the row is still copied, but its
                    // nonzero delete count keeps it out of the live rows.
                    targetRows->SetInteger(clwDELCOUNT, -1);
                }
            }
            targetRows->Post();
            rows.emplace_back(rowNo, 0);
        }
        sourceRows->CancelRange();
        targetRows->SelectIndex(0);
        for (const auto &[rowNo, unused] : rows) {
            if (!targetRows->FindKey({rowNo}))
                continue;
            targetRows->ReadRecord();
            RenumberRefs(tool, *targetRows, clwCALCLISTSANSIKI, rowNo);
        }

        // Unit-quantity rows, their parents renumbered with them.
        std::map<qint32, qint32> numbers;
        sourceUnits->SelectIndex(0);
        std::vector<qint32> units;
        // Walking the table in key order leaves the collected unit numbers ascending, and the
        // parent lookup below depends on that.
        for (sourceUnits->First(); !sourceUnits->Eof(); sourceUnits->Next()) {
            sourceUnits->ReadRecord();
            if (sourceUnits->GetInteger(tlwSUMLISTNO) == sheetNo &&
                sourceUnits->GetInteger(tlwDELCOUNT) == 0)
                units.push_back(sourceUnits->GetInteger(tlwTANSLISTNO));
        }
        targetUnits->SelectIndex(0);
        for (const qint32 unitNo : units) {
            if (!sourceUnits->FindKey({unitNo}))
                continue;
            sourceUnits->ReadRecord();
            const qint32 newNo = targetUnits->NewIntegerKey(tlwTANSLISTNO);
            numbers[unitNo] = newNo;
            // A parent with a lower number has already been copied and is in the map. If rows 7
            // and 9 become 31 and 32, and row 9 had parent 7, its copy gets parent 31. A parent
            // that is not in the map gives 0.
            const auto parent = numbers.find(sourceUnits->GetInteger(tlwPARENTNO));
            TXMLTag doc;
            TagTextToDoc(sourceUnits->GetString(tlwTANSLISTSANSIKI), doc);
            QString material = sourceUnits->GetString(tlwZAIRCODE);
            if (TXMLNode *root = doc.FindRoot()) {
                if (TXMLNode *calc = doc.FindNode(root, {QStringLiteral("%blcalc")})) {
                    QString code = doc.ReadString(calc, QStringLiteral("%zcd"));
                    // The code left by NewZairCode goes into the document and, through material,
                    // into the column, so the two agree.
                    if (!code.isEmpty() && db.NewZairCode(m_workNo, code, true)) {
                        doc.WriteString(calc, code, QStringLiteral("%zcd"));
                        material = code;
                    }
                }
                for (const char *block :
                     {"%blwebestima", "%blsekisankonk", "%blsekisanzenk", "%blsekisan"})
                    if (doc.FindNode(root, {QString::fromLatin1(block)}))
                        doc.DeleteNode(root, {QString::fromLatin1(block)});
            }
            targetUnits->Append();
            sourceUnits->CopyToTable(*targetUnits);
            targetUnits->SetInteger(tlwTANSLISTNO, newNo);
            targetUnits->SetInteger(tlwPARENTNO, parent == numbers.end() ? 0 : parent->second);
            targetUnits->SetInteger(tlwSUMLISTNO, no);
            targetUnits->SetFlag(4, 1);
            targetUnits->SetFlag(11, 1);
            targetUnits->SetString(tlwZAIRCODE, material);
            targetUnits->SetString(tlwTANICODE, QString());
            targetUnits->SetString(tlwTANSLISTSANSIKI, doc.GetTagText());
            targetUnits->Post();
            RenumberRefs(tool, *targetUnits, tlwTANSLISTSANSIKI, newNo);
        }
        // Just the sheet number is passed, so the unit rows must be posted before this call.
        if (SheetKindBase(kind) == skPriceBreakdown)
            RegisterInputTanka(tool, no);
    }
    if (TLsvDisp *list = m_tree->ListView()) {
        list->SaveSheetOrder(item.Node, true, &tool);
        return;
    }
    // Without a sheet list the entries keep their places, renumbered.
    for (int i = 0; node.LsList && i < node.LsList->Count(); ++i) {
        TLsObj &entry = *(*node.LsList)[i];
        entry.LsOrder = i;
        if (!target->FindKey({entry.LsNo}))
            continue;
        target->ReadRecord();
        target->Edit();
        target->SetInteger(slwSUMLISTORDER, i);
        target->Post();
    }
}

void TImportZQD::CopyExcelFolder(TDbTblTool &tool)
{
    TPooledTable<TTblEXW> source(tool, m_sourceWork, true);
    TPooledTable<TTblEXW> target(tool, m_workNo, true);
    if (source->IndexInDatabase() < 0 || target->IndexInDatabase() < 0)
        return;
    const int memo = target->IndexOfField(QStringLiteral("EXCELSANSIKI"));
    const int del = target->IndexOfField(QStringLiteral("DELCOUNT"));
    const int number = target->IndexOfField(QStringLiteral("EXCELNO"));
    const auto key = [memo](TTblEXW &t) {
        TXMLTag doc;
        TagTextToDoc(t.GetString(memo), doc);
        TXMLNode *root = doc.FindRoot();
        TXMLNode *block = root ? doc.FindNode(root, {QStringLiteral("%blexfl")}) : nullptr;
        // A row without the block yields the key of two empty names, so such rows count as equal
        // to one another.
        return kExcelKey.arg(block ? doc.ReadString(block, QStringLiteral("%xlnam")) : QString(),
                             block ? doc.ReadString(block, QStringLiteral("%xlmem")) : QString());
    };
    QSet<QString> present;
    target->SelectIndex(0);
    for (target->First(); !target->Eof(); target->Next()) {
        target->ReadRecord();
        // Deleted rows of the open design count as present too, so an entry removed there does not
        // come back with the import.
        present.insert(key(*target));
    }
    std::vector<qint32> copied;
    source->SelectIndex(0);
    for (source->First(); !source->Eof(); source->Next()) {
        source->ReadRecord();
        if (source->GetInteger(del) == 0 && !present.contains(key(*source)))
            copied.push_back(source->GetInteger(number));
    }
    for (const qint32 no : copied) {
        if (!source->FindKey({no}))
            continue;
        source->ReadRecord();
        const qint32 newNo = target->NewIntegerKey(number);
        target->Append();
        source->CopyToTable(*target);
        target->SetInteger(number, newNo);
        target->Post();
        m_imported = true;
    }
}

void TImportZQD::ComposeSheets()
{
    Phase(QStringLiteral("計算書を構成しています。"), 100);
    TDbZQ &db = m_tree->Db();
    TDbTblTool tool(&db);
    tool.SetWorkNo(m_workNo);
    TPooledTable<TTblSLW> source(tool, m_sourceWork, true);
    TPooledTable<TTblSLW> target(tool, m_workNo, true);
    target->SelectIndex(0);
    for (const auto &item : m_other.Items) {
        if (item->ImportMark == 0 || !item->Node)
            continue;
        m_imported = true;
        TTrObj &node = *m_tree->Record(item->Node);
        for (const qint32 sheetNo : LiveSheets(*source, item->TreeNo)) {
            if (!source->FindKey({sheetNo}))
                continue;
            source->ReadRecord();
            const int kind = SheetKindFromCode(source->GetString(slwSUMLISTKUBN));
            if (source->GetSmallint(slwCONNECTFLAG) != 0 ||
                (IsCalcSheetKind(kind) && SheetKindBase(kind) != skCommonCalc))
                continue;
            // The mask compares the top three hex digits of the kind, where CopySheets compares
            // one, so more kinds can stand side by side in a node. A sheet added below blocks
            // later ones of the same kind.
            if (HasSheet(node, kind, 0xFFF000))
                continue;
            const qint32 no = AppendCopy(*source, *target, node, [&](TTblSLW &t) {
                // Tally kinds are marked incomplete and the others have the mark cleared, whatever
                // the source had. The formula document is emptied, as the header comes without its
                // rows.
                t.SetFlag(slfIncomplete, IsTallySheetKind(kind) ? 1 : 0);
                t.SetString(slwSUMLISTSANSIKI, QString());
            });
            ListSheet(db, node, *target, no);
        }
    }
}

} // namespace zq
