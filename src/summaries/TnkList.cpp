/*
 * Turns one work class of the tree master into a flat list of rows and joins each volume row with
 * its TANKAMST record. Start supplies the system class that Load and Save put into the record key,
 * so it has to run before them. SetValue and Clear touch only a row's Value, while Loaded keeps
 * what was read; Changed and Save work from the difference between the two. LoadTnkClasses stands
 * apart from the list and reads the same master tree for its level 1 nodes.
 */
#include "summaries/TnkList.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/MasterTables.h"
#include "database/MyDb.h"
#include "database/TreeMaster.h"
#include "foundation/LibNumber.h"
#include "foundation/NumberEntry.h"
#include "foundation/StationText.h"

#include <QScopeGuard>

namespace zq::summaries {

namespace {

// TANKAMST's fields in their declared order.
enum { tnkENTRYKUBN, tnkSYSTEMKUBN, tnkTNKKOSY, tnkTNKSYUB, tnkTNKCODE, tnkTNKRYOU, tnkTNKTANKA1 };

// The work-breakdown master valid for the open design, as a tree.
struct TMasterTree
{
    TMemNodeView Nodes;
    TMstLstTRM List;
    explicit TMasterTree(TDbZQ &db)
    {
        // The work tables need to be open only while the tree is read into Nodes and List; the
        // guard closes them even when the load throws.
        db.OpenWorkTables();
        const auto close = qScopeGuard([&db] { db.CloseWorkTables(); });
        LoadTreeMasterFor(db, nullptr, &Nodes, &List, *db.TblATW, false);
    }
    TMstItmTRM *Item(TMasterNode *node) const { return node ? Nodes.Item(node) : nullptr; }
    // A null node or one without an item gives -1, which matches none of the levels tested below,
    // so callers need no null check of their own.
    int Level(TMasterNode *node) const
    {
        const TMstItmTRM *item = Item(node);
        return item ? item->Int(trmTREELEVEL) : -1;
    }
    QString Text(TMasterNode *node, int field) const
    {
        TMstItmTRM *item = Item(node);
        return item ? item->Str(field) : QString();
    }
};

// The parts follow the first five fields of the record. The leading 0 is the ENTRYKUBN that Save
// writes into a new record, so a record appended there is found again by this key.
QVariantList Key(qint16 system, const TTnkRow &row)
{
    return {0, system, row.KosyCode, row.SyubCode, row.Code};
}

} // namespace

void TTnkList::Start(TDbZQ &db)
{
    db.OpenWorkTables();
    const auto close = qScopeGuard([&db] { db.CloseWorkTables(); });
    TTblATW &atw = *db.TblATW;
    WorkClass = atw.GetString(atw.IndexOfField(QStringLiteral("KOJIKUBN")));
    SystemKubn = atw.GetSmallint(atwSystemKubn);
}

// The old rows and name are dropped before the search, so an unknown code leaves both empty while
// WorkClass already holds the new code.
void TTnkList::Load(TDbZQ &db, const QString &workClass)
{
    WorkClass = workClass;
    ClassName.clear();
    Rows.clear();
    TMasterTree master(db);
    TMasterNode *top = master.Nodes.FindFirst();
    // The code alone does not decide: the level test keeps a deeper node with an equal code from
    // being taken for the work class.
    while (top && !(master.Level(top) == 1 && master.Text(top, trmMSYOCODE) == workClass))
        top = master.Nodes.FindNext(top);
    if (!top)
        return;
    ClassName = master.Text(top, trmMSYONAME);
    TDbTblTool tool(&db);
    // TANKAMST may not exist until the first Save creates it. Without it the list still loads,
    // with every volume at 0.
    const bool stored = tool.TableExists<TTblTNK>(std::nullopt);
    std::optional<TPooledTable<TTblTNK>> tnk;
    if (stored) {
        tnk.emplace(tool, std::nullopt, true);
        (*tnk)->SelectIndex(0);
    }
    // Depth-first below the work class, down to the 細別.
    std::function<void(TMasterNode *, const QString &, const QString &)> walk =
        [&](TMasterNode *parent, const QString &kosy, const QString &syub) {
            for (TMasterNode *node = master.Nodes.GetFirstChild(parent); node;
                 node = master.Nodes.GetNextSibling(node)) {
                const int level = master.Level(node);
                // Passing over a node here passes over its whole subtree too, because the descent
                // comes at the end of the loop body.
                if (level < 2 || level > 4)
                    continue;
                TTnkRow row;
                row.Level = level;
                row.TreeNo = master.Item(node)->Int(trmSEQUENCENO);
                row.Name = master.Text(node, trmMSYONAME);
                row.Unit = master.Text(node, trmMSYOTANI);
                row.Code = master.Text(node, trmMSYOCODE);
                // A row's own code fills the part for its level and the other part comes from the
                // caller. Under 工種 A, the 種別 B gets KosyCode A and SyubCode B, and hands both
                // down.
                row.KosyCode = level == 2 ? row.Code : kosy;
                row.SyubCode = level == 3 ? row.Code : syub;
                if (level == 4) {
                    // The key takes the codes of the item's parent and grandparent.
                    row.SyubCode = master.Text(master.Nodes.GetParent(node), trmMSYOCODE);
                    row.KosyCode = master.Text(master.Nodes.GetParent(master.Nodes.GetParent(node)),
                                               trmMSYOCODE);
                }
                // Only rows that can be edited get a Value; the group rows keep theirs empty.
                if (row.Editable()) {
                    row.Value = QStringLiteral("0");
                    // When no record has the key, the "0" set above stands.
                    if (tnk && (*tnk)->FindKey(Key(SystemKubn, row))) {
                        (*tnk)->ReadRecord();
                        row.Value = FloatToPlainStr((*tnk)->GetFloat(tnkTNKRYOU));
                    }
                    // Equal texts at this point make Changed false straight after a load.
                    row.Loaded = row.Value;
                }
                Rows.push_back(row);
                if (level < 4)
                    walk(node, row.KosyCode, row.SyubCode);
            }
        };
    // The work class itself makes no row; the walk begins with its children.
    walk(top, QString(), QString());
}

bool TTnkList::Changed() const
{
    // The numbers are compared, not the texts, so 1.5 retyped as 1.50 is no change.
    for (const TTnkRow &row : Rows)
        if (row.Editable() && StrToFloatSafe(row.Value) != StrToFloatSafe(row.Loaded))
            return true;
    return false;
}

void TTnkList::Clear()
{
    for (TTnkRow &row : Rows)
        if (row.Editable())
            row.Value = QStringLiteral("0");
}

// Both refusals throw before the assignment at the end, which is what keeps the old value. An
// index outside Rows throws from at(), and a group row is silently ignored.
void TTnkList::SetValue(int row, const QString &typed)
{
    TTnkRow &target = Rows.at(size_t(row));
    if (!target.Editable())
        return;
    QString number = HalfWidthIfNumber(typed.trimmed());
    number.remove(u',');
    // An exponent is written out: the value text is read by its digits.
    QString digits = number;
    Extended value = 0;
    if (!WriteOutTypedNumber(digits, value))
        throw EZQError(TooLargeNumberText(QStringLiteral("標準施工量"), typed.trimmed()));
    bool ok = number.isEmpty();
    if (!ok)
        number.toDouble(&ok);
    if (!ok)
        throw EZQError(QStringLiteral("標準施工量には数値を入力してください。"));
    // The two texts differ only when the call above rewrote the number, as it does with an
    // exponent; then the rewritten digits are used, otherwise the text as typed.
    target.Value = NormalizeNumText(digits != number ? digits : typed);
}

int TTnkList::Save(TDbZQ &db)
{
    // Returning here also avoids creating the table or marking the design modified when there is
    // nothing to write.
    if (!Changed())
        return 0;
    TDbTblTool tool(&db);
    if (!tool.TableExists<TTblTNK>(std::nullopt)) {
        TTblTNK table(&db);
        table.CreateTable();
    }
    int written = 0;
    {
        // An exception in the loop leaves before Commit and before Loaded is brought up to date
        // below, so the rows still count as changed.
        TMyTransaction transaction(db);
        TPooledTable<TTblTNK> tnk(tool, std::nullopt, true);
        tnk->SelectIndex(0);
        for (const TTnkRow &row : Rows) {
            if (!row.Editable() || StrToFloatSafe(row.Value) == StrToFloatSafe(row.Loaded))
                continue;
            // An existing record gets a new TNKRYOU only and its other fields stay as read; a new
            // one needs all seven fields set.
            if (tnk->FindKey(Key(SystemKubn, row))) {
                tnk->ReadRecord();
                tnk->Edit();
            } else {
                tnk->Append();
                tnk->SetSmallint(tnkENTRYKUBN, 0);
                tnk->SetSmallint(tnkSYSTEMKUBN, SystemKubn);
                tnk->SetString(tnkTNKKOSY, row.KosyCode);
                tnk->SetString(tnkTNKSYUB, row.SyubCode);
                tnk->SetString(tnkTNKCODE, row.Code);
                tnk->SetFloat(tnkTNKTANKA1, 0);
            }
            tnk->SetFloat(tnkTNKRYOU, StrToFloatSafe(row.Value));
            tnk->Post();
            ++written;
        }
        transaction.Commit();
    }
    // Done only after the commit, so Loaded never runs ahead of what was stored.
    for (TTnkRow &row : Rows)
        row.Loaded = row.Value;
    db.Modified = true;
    return written;
}

std::vector<TTnkClass> LoadTnkClasses(TDbZQ &db)
{
    std::vector<TTnkClass> classes;
    TMasterTree master(db);
    QString lastParent;
    bool first = true;
    for (TMasterNode *node = master.Nodes.FindFirst(); node; node = master.Nodes.FindNext(node)) {
        if (master.Level(node) != 1)
            continue;
        TTnkClass item;
        item.SeqNo = master.Item(node)->Int(trmSEQUENCENO);
        item.KubnName = master.Text(node, trmMSYONAME);
        item.KubnCode = master.Text(node, trmMSYOCODE);
        // The parent's name is compared with that of the class just before: parents X, X, Y show
        // as X, blank, Y.
        const QString parent = master.Text(master.Nodes.GetParent(node), trmMSYONAME);
        if (first || parent != lastParent)
            item.JigoName = parent;
        lastParent = parent;
        first = false;
        classes.push_back(item);
    }
    return classes;
}

} // namespace zq::summaries
