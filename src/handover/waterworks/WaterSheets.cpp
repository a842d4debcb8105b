/*
 * Writes workbook details into a node's sheets and settles which tree nodes stay picked up.
 * WriteDetailSheetRows sorts the details into groups, pairs them with existing rows by code or by
 * name, has WriteDetailRow fill the paired and the appended rows, and returns the quantity that
 * WriteCalcRow puts on the parent's sheet. Both row writers work on the table's current record, so
 * positioning, editing and posting must keep their order. The pick-up functions come last: they
 * walk the tree view from the leaves up and rely on the TrISlt and TrWSlt values left by the sheet
 * phase.
 */
#include "handover/waterworks/WaterSheets.h"

#include "controls/VstTree.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "formula/rules/ItemCodes.h"
#include "formula/rules/ProjectCosts.h"
#include "foundation/LibNumber.h"
#include "foundation/SharedTexts.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

namespace zq {

// Builds the table of rates per premium class. The bounds 00000000 and 99999999 make an entry hold
// for any date of eight digits.
TWKbnList::TWKbnList()
{
    const std::pair<const char *, int> rates[] = {{"0", 8}, {"1", 50}, {"2", 0},  {"3", 0},
                                                  {"4", 6}, {"5", 14}, {"6", 0},  {"7", 0},
                                                  {"8", 0}, {"9", 0},  {"10", 0}, {"11", 71}};
    std::vector<std::unique_ptr<TWKbnItem>> items;
    for (const auto &[premium, rate] : rates)
        items.push_back(std::make_unique<TWKbnItem>(
            TWKbnItem{QString::fromLatin1(premium), QStringLiteral("00000000"),
                      QStringLiteral("99999999"), Extended(rate)}));
    // Classes are sorted as text, so "10" and "11" stand between "1" and "2".
    std::sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
        return std::tie(a->PremiumClass, a->FirstDate, a->LastDate) <
               std::tie(b->PremiumClass, b->FirstDate, b->LastDate);
    });
    for (auto &item : items)
        Add(std::move(item));
}

// Both ends of the period are included. Dates are compared as text, which works because they have
// a fixed width; an empty date sorts before 00000000 and finds nothing. A class with rate 0, such
// as "2", still returns an entry and so differs from an unknown class. The list keeps ownership of
// the result.
const TWKbnItem *TWKbnList::Find(const QString &premiumClass, const QString &date) const
{
    for (int i = 0; i < Count(); ++i) {
        const TWKbnItem &item = *GetItem(i);
        if (item.PremiumClass == premiumClass && item.FirstDate <= date && date <= item.LastDate)
            return &item;
    }
    return nullptr;
}

namespace {

TLsObj *FindOrAddSheet(TDbZQ &db, TDbTblTool &tool, TTrObj &node, int kind, bool create,
                       const QString &name)
{
    // Kinds are compared by their base, so a sheet of a variant kind counts as present and no
    // second one is added.
    if (node.LsList)
        for (int i = 0; i < node.LsList->Count(); ++i)
            if (TLsObj *sheet = (*node.LsList)[i]; SheetKindBase(sheet->LsTyp) == kind)
                return sheet;
    if (!create)
        return nullptr;
    TLsObj *sheet = AddLsObj(node, kind);
    if (!sheet)
        return nullptr;
    // Set before the record is added, so that the record is written from the named sheet. An empty
    // name leaves the one AddLsObj gave.
    if (!name.isEmpty())
        sheet->LsNam = name;
    db.AddListRecord(node, *sheet, tool);
    return sheet;
}

} // namespace

TLsObj *FindOrAddDetailSheet(TDbZQ &db, TDbTblTool &tool, TTrObj &node, bool create)
{
    return FindOrAddSheet(db, tool, node, skPriceBreakdown, create, QStringLiteral("明細表"));
}

TLsObj *FindOrAddCalcSheet(TDbZQ &db, TDbTblTool &tool, TTrObj &node, bool create)
{
    return FindOrAddSheet(db, tool, node, skGeneralCalc, create, QString());
}

void WriteCalcRow(TTblCLW &rows, TTrObj &node, const TLsObj &sheet, const QString &q)
{
    // Fills the current row and posts it, so the caller must have called Edit or Append just
    // before.
    const auto write = [&] {
        rows.SetInteger(clwRENKEICODE, 0);
        rows.SetInteger(clwDELCOUNT, 0);
        rows.SetSmallint(clwSENTAKUSIGN, 1);
        rows.SetSmallint(clwCALCLISTEDAB, 0);
        rows.SetString(clwCALCLISTKUBN, SheetKindCode(sheet.LsTyp));
        rows.SetString(clwCALCLISTNAME, node.TrNam);
        rows.SetSmallint(clwCALCLISTKOJO, 0);
        // Without a quantity, a rewritten row keeps the number and answer it had.
        if (!q.isEmpty()) {
            rows.SetFloat(clwCALCLISTNUM1, StrToFloatSafe(q));
            rows.SetString(clwCALCLISTANSWER, q);
        }
        // Read back from the row, not taken from q: with q empty and an answer of "12" already
        // stored, the node still counts as having content.
        node.TrWSlt = rows.GetString(clwCALCLISTANSWER).isEmpty() ? 0 : 1;
        rows.SetSmallint(clwZENKVOLEXIST, 0);
        rows.SetSmallint(clwKONKVOLEXIST, 0);
        rows.SetFlag(rfSelected, 1);
        TXMLTag doc;
        // Starting from the stored text keeps whatever else it holds; just the code and the unit
        // are replaced.
        doc.SetTagText(rows.GetString(clwCALCLISTSANSIKI));
        TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blcalc")});
        doc.WriteString(calc, node.TrCode, QStringLiteral("%zcd"));
        doc.WriteString(calc, node.TrTani, QStringLiteral("%unt"));
        rows.SetString(clwCALCLISTSANSIKI, doc.GetTagText());
        rows.Post();
    };
    // The node's rows of the sheet, by the sheet's second index; the live ones are rewritten.
    std::vector<qint32> live;
    // The numbers are collected first and the rows edited afterwards through the first index, so
    // the writes cannot disturb the walk over the range.
    rows.SelectIndex(1);
    rows.SetRange({sheet.LsNo, node.TrNo}, {sheet.LsNo, node.TrNo});
    for (rows.First(); !rows.Eof(); rows.Next())
        if (rows.GetInteger(clwDELCOUNT) == 0)
            live.push_back(rows.GetInteger(clwCALCLISTNO));
    rows.CancelRange();
    rows.SelectIndex(0);
    for (const qint32 no : live) {
        if (!rows.FindKey({no}))
            continue;
        rows.ReadRecord();
        rows.Edit();
        write();
    }
    if (!live.empty())
        return;
    const qint32 no = rows.NewIntegerKey(clwCALCLISTNO);
    rows.Append();
    rows.SetInteger(clwCALCLISTNO, no);
    rows.SetInteger(clwSUMLISTNO, sheet.LsNo);
    // The node number serves as the order, which is how the range above finds this row again on
    // the next run.
    rows.SetInteger(clwCALCLISTORDER, node.TrNo);
    // The flag texts get their initial zeros before write() sets a flag.
    rows.SetString(clwFLAG, QString(32, u'0'));
    rows.SetString(clwTOTALFLAG, QString(32, u'0'));
    write();
}

// Prepares the details for pairing with rows. Codes with the special prefix go to one group and
// the rest to the other; both only point at rows that the list keeps. Ordinal is the place in the
// list and later becomes the row order, and Used starts out false.
void GroupDetailRows(TSL6List &details, TSL6Link &coded, TSL6Link &special)
{
    std::vector<TSL6Item *> c, w;
    for (int i = 0; i < details.Count(); ++i) {
        TSL6Item *row = details[i];
        row->Ordinal = i;
        row->Occurrence = 0;
        row->Used = false;
        (row->Code.startsWith(SpecialItemCodePrefix) ? w : c).push_back(row);
    }
    // Ordinal as the last key makes the order definite, since std::sort does not keep equal
    // elements in place.
    std::sort(c.begin(), c.end(), [](const TSL6Item *a, const TSL6Item *b) {
        return std::tie(a->Code, a->Ordinal) < std::tie(b->Code, b->Ordinal);
    });
    // Special items are ordered by name and kika because their code may be the bare prefix, which
    // tells nothing apart until a code is allocated.
    std::sort(w.begin(), w.end(), [](const TSL6Item *a, const TSL6Item *b) {
        return std::tie(a->Name, a->Kika, a->Ordinal) < std::tie(b->Name, b->Kika, b->Ordinal);
    });
    // Numbers repeats from 0. Codes A, B, A have ordinals 0, 1, 2 and sort to A(0), A(2), B(1),
    // which gives the occurrences 0, 1, 0.
    for (size_t i = 1; i < c.size(); ++i)
        if (c[i]->Code == c[i - 1]->Code)
            c[i]->Occurrence = c[i - 1]->Occurrence + 1;
    for (size_t i = 1; i < w.size(); ++i)
        if (w[i]->Name == w[i - 1]->Name && w[i]->Kika == w[i - 1]->Kika)
            w[i]->Occurrence = w[i - 1]->Occurrence + 1;
    for (TSL6Item *row : c)
        coded.Add(row);
    for (TSL6Item *row : w)
        special.Add(row);
}

TMBJList::TMBJList(const TLstMBJ &conditions)
{
    for (int i = 0; i < conditions.Count(); ++i) {
        const TRecMBJ *c = conditions.GetItem(i);
        // The record is kept by pointer, so the conditions must outlive this index.
        m_items.push_back({c->Int(mbjQUESTIONNO), c->Int(mbjANSWERNO), c});
    }
    std::stable_sort(m_items.begin(), m_items.end(), [](const TItem &a, const TItem &b) {
        return std::tie(a.Question, a.Answer) < std::tie(b.Question, b.Answer);
    });
}

const TRecMBJ *TMBJList::Find(qint32 question, qint32 answer) const
{
    const auto at = std::lower_bound(
        m_items.begin(), m_items.end(), std::make_pair(question, answer),
        [](const TItem &a, const std::pair<qint32, qint32> &key) {
            return std::tie(a.Question, a.Answer) < std::tie(key.first, key.second);
        });
    // The search stops at the first entry not below the key, so question and answer are both
    // checked again before it counts as found.
    return at != m_items.end() && at->Question == question && at->Answer == answer ? at->Record
                                                                                   : nullptr;
}

// Brings the condition blocks under data in line with the answers. Blocks of questions that have
// no answer here are left as they are, and without conditions the answers are written without
// names.
void WriteConditionAnswers(TXMLTag &doc, TXMLNode *data, const TQAList &answers,
                           const TMBJList *conditions)
{
    const QString block = QStringLiteral("%blst_jyoken");
    const QString j = QStringLiteral("%st_j"), jname = QStringLiteral("%st_jname"),
                  jkind = QStringLiteral("%st_jkind"), jtype = QStringLiteral("%st_jtype"),
                  jslct = QStringLiteral("%st_jslct"), a = QStringLiteral("%st_a"),
                  aname = QStringLiteral("%st_aname"), atani = QStringLiteral("%st_atani"),
                  value = QStringLiteral("%st_value");
    doc.WriteString(data, QStringLiteral("*"), QStringLiteral("%st_jmd5"));
    doc.WriteString(data, QString(), QStringLiteral("%st_jsts"));
    for (int k = 0; k < answers.Count(); ++k) {
        const TQAItem &answer = *answers.GetItem(k);
        const QString question = QString::number(answer.Column);
        // Answer 1 is fetched merely to learn the question's input method.
        const TRecMBJ *found = conditions ? conditions->Find(answer.Column, 1) : nullptr;
        const auto method = [](const TRecMBJ *c) { return c->Str(mbjINPUTMETHOD).trimmed(); };
        const bool typed = found && (method(found) == u"3" || method(found) == u"4");
        // For methods other than 3 and 4 the answer text is the number of a choice. Take column 2
        // with answer "3": under method "1" the record (2, 3) supplies the names, while under
        // method "3" the record (2, 1) stays and "3" is written as the value. An unknown choice
        // ends up without a record.
        if (found && !typed)
            found = conditions->Find(answer.Column, qint32(StrToIntSafe(answer.Answer)));
        TXMLNode *entry = doc.FindNode(data, {block});
        // A block already present for the question is reused, so a repeated run does not add a
        // second one.
        while (entry && doc.ReadString(entry, j) != question)
            entry = doc.NextNode(entry);
        if (!entry)
            entry = doc.AddNode(data, {block});
        if (!found) {
            doc.WriteString(entry, question, j);
            doc.WriteString(entry, answer.Answer, a);
            // Clears names and values a former run may have left, as they would no longer fit the
            // answer.
            for (const QString &name : {jname, jkind, jtype, jslct, aname, atani, value})
                doc.WriteStringOrDelete(entry, QString(), name);
            continue;
        }
        doc.WriteString(entry, QString::number(found->Int(mbjQUESTIONNO)), j);
        doc.WriteString(entry, found->Str(mbjQUESTIONNAME), jname);
        doc.WriteString(entry, found->Str(mbjQUESTIONKIND), jkind);
        doc.WriteString(entry, found->Str(mbjINPUTMETHOD), jtype);
        doc.WriteStringOrDelete(entry, found->Str(mbjHISSUSENTAKU), jslct);
        doc.WriteString(entry, QString::number(found->Int(mbjANSWERNO)), a);
        doc.WriteString(entry, found->Str(mbjANSWERNAME), aname);
        doc.WriteStringOrDelete(entry, found->Str(mbjTANI), atani);
        doc.WriteStringOrDelete(entry, typed ? answer.Answer : QString(), value);
    }
}

// Fills the current row from one detail and returns the quantity for the parent's line. The caller
// has the row in edit or append state and posts it.
QString WriteDetailRow(const TDetailContext &ctx, TSL6Item &detail, TTblTLW &row, bool single)
{
    row.SetInteger(tlwTANSLISTORDER, detail.Ordinal);
    row.SetInteger(tlwRENKEICODE, 0);
    row.SetString(tlwTANSLISTKUBN, SheetKindCode(ctx.SheetKind));
    QString code = detail.Code;
    // The bare prefix means that no code is allocated yet. The new code goes into the row, where
    // WriteDetailSheetRows picks it up again on a later run.
    if (code == SpecialItemCodePrefix)
        ctx.Db.NewZairCode(ctx.WorkNo, code, true);
    row.SetString(tlwZAIRCODE, code);
    // A construction item the user locked keeps the names it has.
    const bool names = !(IsSekoCode(code) && row.GetFlag(rfLock) == 1);
    if (names) {
        row.SetString(tlwTANSLISTNAME, detail.Name);
        row.SetString(tlwTANSLISTKIKA, detail.Kika);
    }
    row.SetFlag(22, 1);
    row.SetFlag(rfCounted, 1);
    // Derived from the code after any allocation above.
    row.SetFlag(rfMaterialKind, GetCodeKind(code));
    const bool quantity = !detail.Quantity.isEmpty();
    // Decides which side carries the quantity. With "12.5" and single, the row gets 1 and the
    // caller 12.5; otherwise the row gets 12.5 and the caller 1. An empty quantity returns empty
    // and leaves the row's number untouched.
    const QString one = quantity ? QStringLiteral("1") : QString();
    const QString q = single ? detail.Quantity : one;
    const QString rowQuantity = single ? one : detail.Quantity;
    if (!rowQuantity.isEmpty()) {
        row.SetFloat(tlwTANSLISTNUM1, StrToFloatSafe(rowQuantity));
        row.SetString(tlwTANSLISTANSWER, rowQuantity);
    }
    row.SetString(tlwTEKIYOUYMD, ctx.Date);

    TXMLTag doc;
    doc.SetTagText(row.GetString(tlwTANSLISTSANSIKI));
    TXMLNode *root = doc.ForceRoot();
    TXMLNode *calc = doc.ForceNode(root, {QStringLiteral("%blcalc")});
    doc.WriteString(calc, code, QStringLiteral("%zcd"));
    if (names) {
        doc.WriteString(calc, detail.Name, QStringLiteral("%alt"));
        doc.WriteString(calc, detail.Unit, QStringLiteral("%unt"));
    }
    doc.WriteString(calc, QStringLiteral("9"), QStringLiteral("%seki_taikeck"));
    TXMLNode *data = doc.ForceNode(root, {QStringLiteral("%blst_data")});
    const QString kind = QStringLiteral("%st_roumuhoseikbn");
    const QString rate = QStringLiteral("%st_roumuhoseirtu");
    const TWKbnItem *premium = ctx.Rates.Find(detail.PremiumClass, ctx.Date);
    // The premium applies to rows without a code and to codes that IsSekoCode or IsRoumuCode
    // accepts. For others, or for an unknown class, both entries are removed so that no earlier
    // premium lingers.
    if (premium && (code.isEmpty() || IsSekoCode(code) || IsRoumuCode(code))) {
        doc.WriteString(data, QStringLiteral("02"), kind);
        doc.WriteString(data, FloatToPlainStr(premium->Rate), rate);
    } else {
        doc.WriteStringOrDelete(data, QString(), kind);
        doc.WriteStringOrDelete(data, QString(), rate);
    }
    // The conditions of the productivity standard valid at the work's date; answers of a
    // standard that is not found stay without names.
    if (ctx.Tool && IsSekoCode(code) && row.GetFlag(rfLock) == 0) {
        QString start;
        GetBugakStartYmd(*ctx.Tool, ctx.SystemKubn, ctx.JichitaiCode, code, ctx.Date, start);
        const TRecMBA *standard =
            GetBugakStandard(*ctx.Tool, ctx.SystemKubn, ctx.JichitaiCode, code, start);
        // The index points into the standard's conditions and is used up within this call. It
        // stays empty when no standard is found.
        const std::optional<TMBJList> conditions =
            standard ? std::optional<TMBJList>(std::in_place, standard->Conditions) : std::nullopt;
        WriteConditionAnswers(doc, data, detail.Answers, conditions ? &*conditions : nullptr);
    }
    row.SetString(tlwTANSLISTSANSIKI, doc.GetTagText());
    return q;
}

// Searches without creating anything, so a memo lacking the %blcalc block simply gives false.
bool HasCalcLines(const QString &memo)
{
    TXMLTag doc;
    doc.SetTagText(memo);
    TXMLNode *calc = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")});
    return calc && doc.CountNodes(calc, QStringLiteral("line")) > 0;
}

namespace {

// The key of a live row of a 明細表 in the order the rows are visited.
struct TTLWKey
{
    // This number finds the row again once the range is gone. The other fields serve to sort the
    // rows and to tell root and child rows apart.
    qint32 No = 0;
    qint32 Level = 0;
    qint32 Parent = 0;
    qint32 Order = 0;
    qint32 Sheet = 0;
};

// The result a visited row hands its children.
struct TLvlRecord
{
    // Live rows have 0; -1 takes a row out of the live ones, which the scans here recognise by 0.
    qint32 DelCount = 0;
    qint16 Selected = 1;
};

TSL6Item *Unused(const TSL6Link &group, const std::function<bool(const TSL6Item &)> &fits)
{
    // Skipping used details keeps one detail from being written into two rows.
    for (int i = 0; i < group.Count(); ++i)
        if (TSL6Item *row = group[i]; !row->Used && fits(*row))
            return row;
    return nullptr;
}

} // namespace

// Brings a sheet's rows in line with the item's details: paired rows are rewritten, unpaired ones
// kept or taken out, and remaining details appended. The result is the quantity for the parent's
// line. Every written detail replaces it, so with several of them the last one written decides;
// without details it is empty.
QString WriteDetailSheetRows(const TDetailContext &ctx, TTblTLW &rows, const TTrObj &node,
                             const TLsObj &sheet, TTreeItem &item)
{
    if (!item.Details)
        item.Details = std::make_unique<TSL6List>();
    TSL6List &details = *item.Details;
    TSL6Link coded, special;
    GroupDetailRows(details, coded, special);
    QString q;
    // True when one detail can stand for the whole node: a node in "m" with a single detail of 120
    // m gets a row of 1 and passes 120 to its parent's line. The unit 式 is excluded.
    const bool single = details.Count() == 1 && node.TrTani == details[0]->Unit &&
                        node.TrTani != QStringLiteral("式");

    std::vector<TTLWKey> keys;
    rows.SelectIndex(1);
    rows.SetRange({sheet.LsNo}, {sheet.LsNo});
    for (rows.First(); !rows.Eof(); rows.Next())
        if (rows.GetInteger(tlwDELCOUNT) == 0)
            keys.push_back({rows.GetInteger(tlwTANSLISTNO), rows.GetSmallint(tlwTANSLISTLEVEL),
                            rows.GetInteger(tlwPARENTNO), rows.GetInteger(tlwTANSLISTORDER),
                            rows.GetInteger(tlwSUMLISTNO)});
    rows.CancelRange();
    // Sorting by level lets a parent row be decided before rows of a deeper level that depend on
    // it.
    std::sort(keys.begin(), keys.end(), [](const TTLWKey &a, const TTLWKey &b) {
        return std::tie(a.Sheet, a.Level, a.Parent, a.Order) <
               std::tie(b.Sheet, b.Level, b.Parent, b.Order);
    });

    std::map<qint32, TLvlRecord> visited;
    std::map<QString, int> codesMet;
    std::map<std::pair<QString, QString>, int> namesMet;
    rows.SelectIndex(0);
    for (const TTLWKey &key : keys) {
        if (!rows.FindKey({key.No}))
            continue;
        rows.ReadRecord();
        if (key.Level == 0 && key.Parent == 0 && key.Order == 0)
            continue; // the sheet's root row stays as it is
        // The entry exists before the parent is looked up, so a row naming itself as parent would
        // find itself; the check on first below rules that out. References into a std::map stay
        // valid while later entries are added.
        TLvlRecord &result = visited[key.No];
        rows.Edit();
        if (const auto parent = visited.find(key.Parent);
            key.Parent != 0 && parent != visited.end() && parent->first != key.No) {
            // Rows below a visited row are not matched themselves but share its fate: if the
            // parent goes to -1 and unselected, so do its descendants. Children of the root row
            // are matched, because the root is never entered in visited.
            result = parent->second;
        } else {
            const QString code = rows.GetString(tlwZAIRCODE);
            TSL6Item *match = nullptr;
            if (!code.startsWith(SpecialItemCodePrefix)) {
                // Pairs the nth row of a code with the nth detail of that code. If the sheet has A
                // twice and the workbook once, the first row is paired and the second finds no
                // match.
                const int occurrence = codesMet[code]++;
                match = Unused(coded, [&](const TSL6Item &d) {
                    return d.Code == code && d.Occurrence == occurrence;
                });
            } else {
                const std::pair<QString, QString> name{rows.GetString(tlwTANSLISTNAME),
                                                       rows.GetString(tlwTANSLISTKIKA)};
                const int occurrence = namesMet[name]++;
                match = Unused(special, [&](const TSL6Item &d) {
                    return d.Name == name.first && d.Kika == name.second &&
                           d.Occurrence == occurrence;
                });
                if (match)
                    match->Code = code; // the code allocated before stays
            }
            if (match) {
                result = {0, 1};
                match->Used = true;
                q = WriteDetailRow(ctx, *match, rows, single);
            } else if (rows.GetFlag(rfLock) == 1) {
                // A locked row stays live and selected although no detail feeds it.
                result = {0, 1};
            } else if (HasCalcLines(rows.GetString(tlwTANSLISTSANSIKI))) {
                // A row with calculation lines is kept, so its lines are not lost, but it is
                // unselected and its quantity is emptied.
                result = {0, 0};
                rows.SetFloat(tlwTANSLISTNUM1, 0);
                rows.SetString(tlwTANSLISTANSWER, QString());
            } else {
                result = {-1, 0};
            }
        }
        rows.SetInteger(tlwDELCOUNT, result.DelCount);
        rows.SetSmallint(tlwSENTAKUSIGN, result.Selected);
        rows.Post();
    }
    for (int i = 0; i < details.Count(); ++i) {
        TSL6Item &detail = *details[i];
        if (detail.Used)
            continue;
        rows.SelectIndex(0);
        const qint32 no = rows.NewIntegerKey(tlwTANSLISTNO);
        rows.Append();
        rows.SetInteger(tlwDELCOUNT, 0);
        rows.SetSmallint(tlwSENTAKUSIGN, 1);
        rows.SetInteger(tlwTANSLISTNO, no);
        // With level 6, a first detail of order 0 under parent 0 is not mistaken for the root row
        // on the next run, since that test also asks for level 0.
        rows.SetSmallint(tlwTANSLISTLEVEL, 6);
        rows.SetInteger(tlwPARENTNO, 0);
        rows.SetInteger(tlwSUMLISTNO, sheet.LsNo);
        rows.SetString(tlwFLAG, QString(32, u'0'));
        rows.SetString(tlwTOTALFLAG, QString(32, u'0'));
        q = WriteDetailRow(ctx, detail, rows, single);
        rows.Post();
        detail.Used = true;
    }
    return q;
}

namespace {

// The picked-up sign and the blank mark of a node stored into its tree row.
void StoreSign(TTblTRW &rows, const TTrObj &obj)
{
    rows.SelectIndex(0);
    // A node without a tree row keeps its sign in the object alone.
    if (!rows.FindKey({obj.TrNo}))
        return;
    rows.ReadRecord();
    rows.Edit();
    rows.SetSmallint(trwSENTAKUSIGN, obj.TrISlt);
    rows.SetFlag(trfIncomplete, (obj.TrMrk & 4) ? 1 : 0);
    rows.Post();
}

bool Propagate(TVstDisp &view, TTblTRW &rows, TVstNode *node)
{
    TTrObj *obj = view.Record(node);
    bool picked = obj && obj->TrISlt == 1;
    // The recursive call stands before the ||, so all children are processed even after one was
    // found picked. Swapping the operands would leave later branches without their signs.
    for (int i = 0; i < node->ChildCount(); ++i)
        picked = Propagate(view, rows, node->Child(i)) || picked;
    // Nodes without an object, or with a negative level, pass the result upward but store nothing.
    // A branch with nothing picked is not written to.
    if (obj && obj->TrLvl >= 0 && picked) {
        obj->TrISlt = 1;
        obj->TrMrk |= 4;
        StoreSign(rows, *obj);
    }
    return picked;
}

// Clears the signs of nodes without content, children first, and tells whether the node is kept. A
// node that is not visible counts as not kept, and neither it nor its subtree is changed.
bool ClearEmpty(TVstDisp &view, TTblTRW &rows, TVstNode *node)
{
    if (!node->Visible())
        return false;
    TTrObj *obj = view.Record(node);
    bool kept = obj && obj->TrWSlt == 1;
    bool childKept = false;
    for (int i = 0; i < node->ChildCount(); ++i)
        childKept = ClearEmpty(view, rows, node->Child(i)) || childKept;
    // Above level 4 a node needs a kept child as well as its own TrWSlt of 1. From level 4 on its
    // own TrWSlt decides.
    if (!childKept && obj && obj->TrLvl < 4)
        kept = false;
    if (obj && obj->TrLvl >= 0 && !kept) {
        obj->TrISlt = 0;
        obj->TrWSlt = 0;
        obj->TrMrk |= 4;
        StoreSign(rows, *obj);
    }
    return kept;
}

} // namespace

bool PropagatePickUp(TVstDisp &view, TDbTblTool &tool, TVstNode *node)
{
    TTblTRW *rows = tool.GetWorkTable<TTblTRW>(true);
    // One table serves the whole recursion and is released on return. A null node gives false.
    const auto release = qScopeGuard([&] { tool.ReleaseTable(rows); });
    return node && Propagate(view, *rows, node);
}

bool ClearEmptyPickUp(TVstDisp &view, TDbTblTool &tool, TVstNode *node)
{
    TTblTRW *rows = tool.GetWorkTable<TTblTRW>(true);
    const auto release = qScopeGuard([&] { tool.ReleaseTable(rows); });
    return node && ClearEmpty(view, *rows, node);
}

} // namespace zq
