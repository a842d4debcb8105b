/*
 * Applies the package answers stored in a level-4 node's document to the unit-price sheet.
 * ApplyL4Answers clears the old selection, gathers the top-level items the answers name, creating
 * those that are absent, passes the level-4 answers to them and then reloads their rows. The
 * remaining functions tell whether the productivity module may run on an item and which date it
 * prices at.
 */
#include "costcalc/productivity/L4Apply.h"

#include "calcsheets/SbtItem.h"
#include "controls/VstTree.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/Labels.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

#include <algorithm>

namespace zq {

using calcsheets::TSbtItem;

namespace {

constexpr int kComposite = 2; // ZairDist of a composite (construction) item

// Null for a missing node as well as for one without an item, so callers test just the result.
TSbtItem *ItemOf(const TVstNode *node)
{
    return node ? node->DataAs<TSbtItem>() : nullptr;
}

} // namespace

bool ApplyL4Answers(IL4Sheet &sheet, const TTrObj &node, const TL4ApplyContext &context,
                    const std::function<TTrMdlObj *(int, int)> &findAnswer, TDbTblTool &tool)
{
    // Clearing old selections leaves this false; only a created or collected item sets it.
    bool changed = false;
    for (TVstNode *n : sheet.AllNodes())
        if (TSbtItem *item = ItemOf(n); item && item->ISlt == 1)
            item->ISlt = 0;
    std::vector<TVstNode *> collected;
    // Two answers may name the same item. Keeping each node once, in order of first match, means
    // it is reloaded once.
    const auto collect = [&collected](TVstNode *n) {
        if (std::find(collected.begin(), collected.end(), n) == collected.end())
            collected.push_back(n);
    };
    const TXMLTag *doc = node.TrXml.get();
    TXMLNode *root = doc ? doc->FindRoot() : nullptr;
    const QString block = QStringLiteral("%bll4mod_data");
    for (TXMLNode *n = root ? doc->GetNode(root, {block}) : nullptr; n; n = doc->NextNode(n)) {
        if (doc->ReadString(n, QStringLiteral("%question_kind")) != QLatin1String("6"))
            continue;
        const QString code = doc->ReadString(n, QStringLiteral("%answer_code"));
        if (code.isEmpty())
            continue;
        const QString name = doc->ReadString(n, QStringLiteral("%answer_name"));
        // An answer with the code "*" has no code to compare, so it is matched by name, and only
        // against items with a special code.
        const bool byName = code == QLatin1String("*");
        bool matched = false;
        // The search goes on after a hit, so several top-level items with the same code are all
        // collected.
        for (TVstNode *top : sheet.TopNodes()) {
            const TSbtItem *item = ItemOf(top);
            if (!item)
                continue;
            const bool hit = byName ? IsSpecialItemCode(item->Sub.Code) && item->Sub.Name == name
                                    : item->Sub.Code == code;
            if (hit) {
                collect(top);
                matched = true;
            }
        }
        if (matched)
            continue;
        // The unit of a new item comes from the dialog's answer record; without that record
        // nothing is created.
        const TTrMdlObj *answer =
            findAnswer ? findAnswer(doc->ReadInteger(n, QStringLiteral("%question_no")),
                                    doc->ReadInteger(n, QStringLiteral("%answer_no")))
                       : nullptr;
        if (!answer)
            continue;
        TVstNode *created = sheet.InsertItem(nullptr);
        TSbtItem &item = *ItemOf(created);
        item.Sub.Code = byName ? sheet.NewMaterialCode() : code;
        item.Sub.Name = name;
        item.Sub.Kika.clear();
        item.Sub.Tani = answer->Tani;
        // The kind is derived from the code, so the code must be set first.
        item.Sub.ZairDist = GetCodeKind(item.Sub.Code);
        created->SetText(AppendSlashNote(item.Sub.Name, item.Sub.Kika));
        sheet.ApplyMaterialRounding(item);
        collect(created);
        changed = true;
    }
    // Must come before the reload below, so that the rows are rebuilt from the answers just handed
    // down.
    TransferL4Answers(context.SystemKubn, context.JichitaiCode, context.L4Ymd,
                      doc ? L4AnswerLines(*doc) : QStringList(), collected, &node, tool);
    for (TVstNode *n : collected) {
        ItemOf(n)->ISlt = 1;
        sheet.LoadNodeRows(n);
        changed = true;
    }
    return changed;
}

bool CanRunProductivityModule(const TVstNode *focused, int selectedCount, bool priceTable,
                              bool revised)
{
    const TSbtItem *item = ItemOf(focused);
    if (selectedCount != 1 || !focused || !item || item->Sub.ZairDist != kComposite)
        return false;
    if (!priceTable)
        return true;
    return !IsSpecialItemCode(item->Sub.Code) && !(revised && item->ZryLock);
}

// An empty price date on the item falls back to the master date.
QString ProductivityModuleDate(const TSbtItem &item, bool priceTable, const QString &masterYmd)
{
    return priceTable && !item.Sub.mstymd.isEmpty() ? item.Sub.mstymd : masterYmd;
}

} // namespace zq
