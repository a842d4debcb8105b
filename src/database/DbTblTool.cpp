/*
 * Lends out table and query objects and keeps them for reuse. An entry in m_items holds either a
 * table, with its class and work number, or a query without a class. Take and GetQuery look for a
 * free entry that fits and add one if there is none; releasing merely clears InUse in the usual
 * case. Entries stay until the tool is destroyed, so the pointers handed out remain valid that
 * long.
 */
#include "database/DbTblTool.h"

#include "database/FormulaServices.h"

#include "database/MyDb.h"

namespace zq {

TDbTblTool::TDbTblTool(TMyDb *owner)
    : Database(owner)
{
}

TDbTblTool::~TDbTblTool()
{
    // Tables and queries go before the connection they use.
    for (auto &item : m_items) {
        if (item->Table)
            item->Table->Close();
        item->Table.reset();
        item->Query.reset();
    }
}

TMyTbl *TDbTblTool::Take(const TTableClass &cls, const std::optional<QString> &workNo, bool open)
{
    // An explicit number wins, even an empty one. Without one, only work tables take the tool's
    // own number.
    const QString key = workNo                               ? *workNo
                        : cls.Kind == TTblKeyKind::WorkTable ? Own.WorkNo
                                                             : QString();
    TDbTblItem *entry = nullptr;
    for (auto &item : m_items)
        if (!item->InUse && item->TableClass == cls.Type && item->WorkNo == key) {
            entry = item.get();
            break;
        }
    if (!entry) {
        auto item = std::make_unique<TDbTblItem>();
        item->TableClass = cls.Type;
        item->IsA = cls.IsA;
        item->WorkNo = key;
        entry = item.get();
        m_items.push_back(std::move(item));
        entry->Table = cls.Make(Database);
        // The table gets its name before it is opened below.
        if (cls.Kind != TTblKeyKind::None)
            entry->Table->NameForKey(key);
    }
    entry->InUse = true;
    // A reused table may still be open from its last user, so its state is brought to what this
    // caller asked for.
    if (open != entry->Table->Active()) {
        if (open)
            entry->Table->Open();
        else
            entry->Table->Close();
    }
    return entry->Table.get();
}

void TDbTblTool::ReleaseTable(TMyTbl *table, bool all)
{
    if (!table)
        return;
    if (!all) {
        for (auto &item : m_items)
            if (item->Table.get() == table)
                item->InUse = false;
        return;
    }
    // IsA belongs to the pooled entry and is asked about the given table, which selects its class
    // and ancestors, not descendants. Work number and InUse are not looked at, so tables other
    // callers still hold are closed too.
    for (auto &item : m_items)
        if (item->Table && item->Table->Active() && item->IsA && item->IsA(table)) {
            item->Table->Close();
            item->InUse = false;
        }
}

TMyQry *TDbTblTool::GetQuery()
{
    for (auto &item : m_items)
        if (!item->InUse && !item->TableClass && item->Query) {
            // The query comes back as its last user left it; nothing is reset here.
            item->InUse = true;
            return item->Query.get();
        }
    auto item = std::make_unique<TDbTblItem>();
    item->Query = std::make_unique<TMyQry>(Database);
    item->InUse = true;
    m_items.push_back(std::move(item));
    return m_items.back()->Query.get();
}

void TDbTblTool::ReleaseQuery(TMyQry *query)
{
    for (auto &item : m_items)
        if (item->Query.get() == query)
            item->InUse = false;
}

void TDbTblTool::SetWorkNo(const QString &workNo)
{
    // Affects later Take calls only. Tables already pooled keep their old number and are found
    // again under it.
    Own = {QString(), workNo, 1, 0};
}

void TDbTblTool::SetSourceWorkNo(const QString &workNo)
{
    Source = {QString(), workNo, 1, 0};
}

bool TDbTblTool::SetTargetWorkNo(const QString &workNo, bool clearPrevious, bool markIncomplete)
{
    // The switches are stored as 0 or 1, ClearPrevious first, then MarkIncomplete.
    Target = {QString(), workNo, quint8(clearPrevious), quint8(markIncomplete)};
    return markIncomplete;
}

const IFormulaServices &TDbTblTool::Services() const
{
    return RequireFormulaServices(Formula);
}

} // namespace zq
