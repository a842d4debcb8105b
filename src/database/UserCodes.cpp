// User names codes and user material codes of a design, and the names-code sequence numbers.
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/RowBuffers.h"
#include "foundation/Cp932.h"
#include "foundation/Labels.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/SharedTexts.h"

#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <set>
#include <unordered_map>

namespace zq {

// Makes new user codes for names and materials, and numbers the rows that share a names code.
// NewMsyoCode and NewZairCode take the same path: find the highest stored code with the prefix,
// raise the work's counter to it, then format the number NextATWNumber returns. The two code form
// functions do only the formatting. RenumberMsyoCodeSeq works apart from them: it loads the live
// tree rows into memory, sorts them, and gives the rows of each names code distinct numbers from
// 001 to 999, writing back only what changed.
QString MsyoCodeForm(bool municipal, int level, qint32 number)
{
    // Level 2 and number 7 give Y290007 here, and OPK00007 in the other form. The precision is a
    // minimum width, so a larger number makes a longer code.
    if (municipal)
        return QStringLiteral("Y%1").arg(level) + QString::asprintf("9%.4d", number);
    if (level > 3)
        return QStringLiteral("OP") + QString::asprintf("M%.5d", number);
    return QStringLiteral("OP") + QString::asprintf("K%.5d", number);
}

namespace {

constexpr int kMunicipalClass = 201;

QString ZairCodeForm(bool municipal, qint32 number)
{
    // Number 7 gives V0007 for a municipal work; the other form pads to five digits.
    if (municipal)
        return QStringLiteral("V") + QString::asprintf("%.4d", number);
    return SpecialItemCodePrefix + QString::asprintf("%.5d", number);
}

// The first code of TableName's Column that begins with Prefix, highest first; empty when none.
QString HighestCodeWithPrefix(TDbTblTool &tool, const QString &tableName, const QString &column,
                              const QString &prefix)
{
    TMyQry *q = tool.GetQuery();
    // Closes and returns the query on both ways out, the empty result included.
    const auto release = qScopeGuard([&] {
        q->Close();
        tool.ReleaseQuery(q);
    });
    // Sorting as text finds the highest number because the codes are padded with zeros: K00012
    // comes after K00009. Table and column names are pasted into the statement, so they must be
    // names fixed in the code.
    q->GetSQL() = QStringList{QStringLiteral("Select %1 From %2").arg(column, tableName),
                              QStringLiteral("Where %1 Like :PREFIX").arg(column),
                              QStringLiteral("Order by %1 desc").arg(column)};
    // The prefix holds letters and digits only, so it needs no escaping for LIKE.
    q->ParamByName(QStringLiteral("PREFIX")).SetAsString(prefix + QLatin1Char('%'));
    q->Open();
    if (q->Eof())
        return QString();
    return q->FieldByName(column).AsString();
}

// Moves a counter up, never down: with N 12, a counter of 5 becomes 12, while one of 20 stays and
// nothing is written.
void RaiseCounter(TTblATW &attributes, int field, qint32 n)
{
    if (attributes.GetInteger(field) < n) {
        attributes.Edit();
        attributes.SetInteger(field, n);
        attributes.Post();
    }
}

// The attribute record of the tool's work, read.
TTblATW *OpenAttributes(TDbTblTool &tool)
{
    // The caller must release this table. It can come back empty and unread, which is why the
    // callers test IsEmpty before they raise a counter.
    TTblATW *attributes = tool.GetWorkTable<TTblATW>(true);
    attributes->SelectIndex(0);
    attributes->First();
    if (!attributes->Eof())
        attributes->ReadRecord();
    return attributes;
}

} // namespace

// Code is output only; what it held before is not looked at.
bool NewMsyoCode(TMyDb &db, const QString &workNo, QString &code, int level, bool store)
{
    TDbTblTool tool(&db);
    tool.SetWorkNo(workNo);
    TTblATW *attributes = OpenAttributes(tool);
    // The guards are declared after the tool, so the tables go back to it before it is destroyed.
    const auto releaseAttributes = qScopeGuard([&] { tool.ReleaseTable(attributes); });
    TTblTRW *tree = tool.GetWorkTable<TTblTRW>(false);
    const auto releaseTree = qScopeGuard([&] { tool.ReleaseTable(tree); });

    const bool municipal = GyomuKbnClass(attributes->GetSmallint(atwSystemKubn)) == kMunicipalClass;
    // Municipal codes of every level share one counter with the other works' levels above 3.
    const int counter = (municipal || level > 3) ? atwKojiSpL4No : atwKojiSpNo;
    // Formatting number 0 and trimming the zeros leaves the bare prefix: OPK00000 becomes OPK,
    // Y290000 becomes Y29.
    const QString prefix = TrimChars(MsyoCodeForm(municipal, level, 0), QStringLiteral("0"));
    const QString highest =
        HighestCodeWithPrefix(tool, tree->TableName(), QStringLiteral("MSYOCODE"), prefix);
    // For OPK00012 the length 8 less the prefix's 3 leaves the last five characters, 00012, so the
    // counter is raised to at least 12.
    if (!highest.isEmpty() && !attributes->IsEmpty())
        RaiseCounter(*attributes, counter,
                     StrToIntSafe(RightStrMB(highest, Cp932Length(highest) - Cp932Length(prefix))));
    code = MsyoCodeForm(municipal, level, NextATWNumber(*attributes, counter, store));
    return true;
}

// Returns true only when Code came in as a special code. False therefore has two meanings: an
// ordinary code was left alone, or an empty one has just been filled.
bool NewZairCode(TMyDb &db, const QString &workNo, QString &code, bool store)
{
    const bool special = IsSpecialItemCode(code);
    if (!code.isEmpty() && !special)
        return false;
    TDbTblTool tool(&db);
    tool.SetWorkNo(workNo);
    TTblATW *attributes = OpenAttributes(tool);
    const auto releaseAttributes = qScopeGuard([&] { tool.ReleaseTable(attributes); });
    TTblTLW *rows = tool.GetWorkTable<TTblTLW>(false);
    const auto releaseRows = qScopeGuard([&] { tool.ReleaseTable(rows); });

    const bool municipal = GyomuKbnClass(attributes->GetSmallint(atwSystemKubn)) == kMunicipalClass;
    const QString prefix = municipal ? QStringLiteral("V") : SpecialItemCodePrefix;
    const QString highest =
        HighestCodeWithPrefix(tool, rows->TableName(), QStringLiteral("ZAIRCODE"), prefix);
    if (!highest.isEmpty() && !attributes->IsEmpty()) {
        // Letters are dropped rather than cut off by length: V0012 leaves 0012, that is 12.
        QString digits;
        for (const QChar c : highest)
            if (c.isDigit() || c == u'-' || c == u'+' || c == u'.')
                digits += c;
        RaiseCounter(*attributes, atwKojiSpL5No, StrToIntSafe(digits));
    }
    code = ZairCodeForm(municipal, NextATWNumber(*attributes, atwKojiSpL5No, store));
    return special;
}

bool TDbZQ::NewMsyoCode(const QString &workNo, QString &code, int level, bool store)
{
    return zq::NewMsyoCode(*this, workNo, code, level, store);
}

bool TDbZQ::NewZairCode(const QString &workNo, QString &code, bool store)
{
    return zq::NewZairCode(*this, workNo, code, store);
}

// False does not mean that nothing was done: it reports that a number was dropped as duplicate or
// unusable, or that the numbers ran out, and the changes are committed all the same.
bool TDbZQ::RenumberMsyoCodeSeq()
{
    TDbTblTool tool(this);
    tool.SetWorkNo(WorkId());
    TTblTRW *tree = tool.GetWorkTable<TTblTRW>(true);
    const auto release = qScopeGuard([&] { tool.ReleaseTable(tree); });
    tree->SelectIndex(0);

    // 1. The live rows.
    TSeqTRW items;
    qint32 widest = 0;
    for (tree->First(); !tree->Eof(); tree->Next()) {
        tree->ReadRecord();
        // Deleted rows take no part, so their numbers do not block the live ones.
        if (tree->GetInteger(trwDELCOUNT) != 0)
            continue;
        TItmTRW *item = items.NewItem();
        TMemTRW &row = *item->Row;
        row.AddRow();
        row.SetInteger(trwTREENO, tree->GetInteger(trwTREENO));
        row.SetSmallint(trwTREELEVEL, tree->GetSmallint(trwTREELEVEL));
        row.SetInteger(trwPARENTNO, tree->GetInteger(trwPARENTNO));
        row.SetInteger(trwTREEORDER, tree->GetInteger(trwTREEORDER));
        // Folded in the memory row only, so that codes differing in width or case fall into one
        // group; the table keeps its spelling.
        row.SetString(trwMSYOCODE,
                      LCMapStr(tree->GetString(trwMSYOCODE), kMapHalfWidth | kMapUpperCase));
        row.SetString(trwMSYOCODESEQ, tree->GetString(trwMSYOCODESEQ));
        row.SetFlag(TMemTRW::flgStandard, tree->GetFlag(TMemTRW::flgStandard));
        row.SetFlag(TMemTRW::flgSpecial, tree->GetFlag(TMemTRW::flgSpecial));
        widest = std::max(widest, tree->GetInteger(trwTREEORDER));
    }

    // 2. Tree-order keys: each ancestor's order at its level's position.
    const int width = std::max(2, int(QString::number(widest).size()));
    // With 120 as the highest order the width is 3 and the form %.3d, so 7 becomes 007 and text
    // order equals number order.
    const QString orderForm = QString::asprintf("%%.%dd", width);
    std::unordered_map<qint32, TItmTRW *> byTreeNo;
    for (int i = 0; i < items.Count(); ++i)
        byTreeNo.emplace(items[i]->Row->GetInteger(trwTREENO), items[i]);
    for (int i = 0; i < items.Count(); ++i) {
        TCSVList key;
        std::set<const TItmTRW *> seen;
        // Climbs from the row to its topmost live ancestor. The set ends the climb if the parent
        // links form a loop.
        for (TItmTRW *at = items[i]; at && seen.insert(at).second;) {
            const int level = at->Row->GetSmallint(trwTREELEVEL);
            if (level >= 0 && level < 100) {
                // Fills up to the level's position: order 2 at level 1 and 15 at level 2 give an
                // empty entry, 02 and 15.
                while (key.size() <= level)
                    key.append(QString());
                key[level] =
                    QString::asprintf(qPrintable(orderForm), at->Row->GetInteger(trwTREEORDER));
            }
            const auto parent = byTreeNo.find(at->Row->GetInteger(trwPARENTNO));
            at = parent == byTreeNo.end() ? nullptr : parent->second;
        }
        items[i]->Key = key.GetCSVText();
    }

    // 3-4. Groups of one names code.
    items.Sort();
    bool result = true;
    TMyTransaction tx(*this);
    for (int start = 0; start < items.Count();) {
        const QString code = items[start]->Row->GetString(trwMSYOCODE);
        int end = start;
        while (end < items.Count() && items[end]->Row->GetString(trwMSYOCODE) == code)
            ++end;
        if (!IsOPorYCode(code)) {
            TLnkTRW group;
            for (int i = start; i < end; ++i)
                group.AddShared(*items[i]);
            // This order decides which row keeps a number that two rows claim: the first one wins.
            group.Sort();
            QSet<int> taken;
            std::set<const TMemTRW *> kept;
            for (int i = 0; i < group.Count(); ++i) {
                TMemTRW &row = *group[i]->Row;
                const QString seq = row.GetString(trwMSYOCODESEQ);
                if (seq.isEmpty())
                    continue;
                const int n = StrToIntSafe(seq);
                // With numbers 001, 001, 003 and an empty one, the first 001 and 003 stay; the
                // other two rows receive 002 and 004.
                if (n > 0 && !taken.contains(n)) {
                    taken.insert(n);
                    kept.insert(&row);
                } else {
                    result = false;
                    row.SetString(trwMSYOCODESEQ, QString());
                }
            }
            // The qualified call sorts as the whole list was sorted above, so new numbers follow
            // that order and not the one used to settle clashes.
            group.TSeqTRW::Sort();
            int next = 0;
            for (int i = 0; i < group.Count(); ++i) {
                TMemTRW &row = *group[i]->Row;
                if (kept.count(&row))
                    continue;
                do
                    ++next;
                while (taken.contains(next));
                QString seq;
                // Past 999 the row is left without a number. Taken numbers are never released, so
                // later rows of the group end the same way.
                if (next > 999) {
                    result = false;
                    next = 0;
                } else {
                    seq = QString::asprintf("%.3d", next);
                    taken.insert(next);
                }
                if (tree->FindKey({row.GetInteger(trwTREENO)})) {
                    tree->ReadRecord();
                    // Compared with the stored value, not the memory row, whose number may have
                    // been cleared above.
                    if (tree->GetString(trwMSYOCODESEQ) != seq) {
                        tree->Edit();
                        tree->SetString(trwMSYOCODESEQ, seq);
                        tree->Post();
                    }
                }
                row.SetString(trwMSYOCODESEQ, seq);
            }
        }
        start = end;
    }
    tx.Commit();
    return result;
}

} // namespace zq
