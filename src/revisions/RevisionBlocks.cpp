/*
 * Supplies the shared parts of a revision of the open design: tables that pair value names, the
 * step from a layout code to its revised variant, the copying of a document block, and the walk
 * over the project record and the tree. The tables only name sources and targets; nothing here
 * moves the values. WalkRevision keeps the work tables open throughout and posts the project
 * record before it hands the first tree row to the caller's walk object.
 */
#include "revisions/RevisionBlocks.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "foundation/Clock.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>

namespace zq {

namespace {

// Each name paired with itself and "m": appended, or put before a trailing digit.
std::vector<TVShift> WithM(std::initializer_list<const char *> names)
{
    std::vector<TVShift> out;
    for (const char *n : names) {
        const QString source = QString::fromLatin1(n);
        QString target = source;
        // Only the last character is tested, so names must not be empty: "%val" becomes "%valm",
        // while "%val2" gets the letter at index 4 and becomes "%valm2".
        if (target.back().isDigit())
            target.insert(target.size() - 1, u'm');
        else
            target += u'm';
        out.push_back({source, target});
    }
    return out;
}

std::vector<TVShift> Pairs(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    std::vector<TVShift> out;
    for (const auto &[s, t] : pairs)
        out.push_back({QString::fromLatin1(s), QString::fromLatin1(t)});
    return out;
}

} // namespace

const std::vector<TVShift> &ProjectCostShifts()
{
    static const std::vector<TVShift> shifts = Pairs({{"%mchk", "%hchk"},
                                                      {"%mkas", "%hkas"},
                                                      {"%mgknk", "%hgknk"},
                                                      {"%mkgen", "%hkgen"},
                                                      {"%miknk", "%hiknk"},
                                                      {"%mkjka", "%hkjka"},
                                                      {"%mszek", "%hszek"},
                                                      {"%mgtol", "%hgtol"},
                                                      {"%mjunk", "%hjunk"}});
    return shifts;
}

const std::vector<TVShift> &NodeCostShifts()
{
    // "%tnk" to "%htk" does not follow the m-to-h replacement of the other pair, so the targets
    // are written out instead of derived.
    static const std::vector<TVShift> shifts = Pairs({{"%tnk", "%htk"}, {"%mkn", "%hkn"}});
    return shifts;
}

const std::vector<TVShift> &RowValueShifts(int kind)
{
    // Built once, on the first call, so the returned references stay valid for later callers.
    static const std::vector<TVShift> price = WithM({"%tni", "%val"});
    static const std::vector<TVShift> figure =
        WithM({"%typ", "%a", "%b", "%c", "%d", "%e", "%num", "%val"});
    static const std::vector<TVShift> plane = WithM({"%a", "%b", "%c", "%val"});
    static const std::vector<TVShift> steel =
        WithM({"%syo", "%kig", "%zis", "%sec", "%dst", "%wid", "%tjy", "%hjy", "%val"});
    static const std::vector<TVShift> rebar =
        WithM({"%kig", "%kei", "%dst", "%wid", "%tjy", "%hjy", "%val"});
    static const std::vector<TVShift> general = [] {
        std::vector<TVShift> out;
        // Both ends are included, which gives 24 pairs from "%fcol_a" / "%fcol_am" to "%fcol_x" /
        // "%fcol_xm".
        for (char c = 'a'; c <= 'x'; ++c) {
            const QString name = QStringLiteral("%fcol_") + QChar::fromLatin1(c);
            out.push_back({name, name + u'm'});
        }
        return out;
    }();
    static const std::vector<TVShift> other =
        WithM({"%dst", "%dstver", "%wid", "%wid2", "%wid3", "%wid4", "%avr", "%avr2", "%avr3",
               "%avr4", "%sec", "%sec2", "%sec3", "%sec4", "%val", "%val2", "%val3", "%val4"});
    // The variant is stripped here, so callers may pass a full kind and all variants of a sheet
    // share one list.
    switch (SheetKindBase(kind)) {
    case skUnitQuantityTable:
        return price;
    case skFigureVolume:
    case skFigureArea:
        return figure;
    case skPlanimeterArea:
    case skHeronArea:
        return plane;
    case skSteelCalc:
        return steel;
    case skRebarCalc:
        return rebar;
    case skGenericCalc:
        return general;
    default:
        return other;
    }
}

// Unlike RowValueShifts this does not strip the variant; pass the result of SheetKindBase.
bool IsLinkedCalcKind(int base)
{
    switch (base) {
    case skUnitQuantityTable:
    case skGeneralCalcE:
    case skGeneralRecord:
    case skAvgSectionVolume:
    case skAvgDistanceVolume:
    case skFigureVolume:
    case skVolumeRecord:
    case skAvgWidthArea:
    case skAvgSlopeArea:
    case skAvgDistanceArea:
    case skFigureArea:
    case skAreaRecord:
    case skPlanimeterArea:
    case skHeronArea:
    case skQuantityRecord:
    case skGenericCalc:
    case skSteelCalc:
    case skRebarCalc:
        return true;
    default:
        return false;
    }
}

QString RevisedLayoutCode(const QString &code, bool linked)
{
    const int kind = SheetKindFromCode(code);
    const int variant = SheetKindVariant(kind);
    const int base = SheetKindBase(kind);
    // Linked sheets of these four bases keep their code in the first two variants only; with
    // variant 0x300 they still move on to 0x400 below.
    if (linked && (variant == 0x000 || variant == 0x100) &&
        (base == skGeneralCalcE || base == skGeneralRecord || base == skFigureVolume ||
         base == skFigureArea))
        return code;
    int revised = variant;
    // Variants 0x000 and 0x100 both end at 0x200, so the step cannot be undone from the code
    // alone. A variant that is already a target, such as 0x200, falls to the default and comes
    // back unchanged, which makes a second call harmless.
    switch (variant) {
    case 0x000:
    case 0x100:
        revised = 0x200;
        break;
    case 0x300:
        revised = 0x400;
        break;
    case 0x500:
        revised = 0x600;
        break;
    case 0x700:
        revised = 0x800;
        break;
    default:
        return code;
    }
    const int newKind = SetSheetKindVariant(kind, revised);
    const QString newCode = SheetKindCode(newKind);
    // A code that does not read back as the new kind would lose the sheet's kind.
    return SheetKindFromCode(newCode) == newKind ? newCode : code;
}

bool KeepBlockCopy(TXMLTag &doc, TXMLNode *root, const QString &name, const QString &newName)
{
    if (!root)
        return false;
    // An earlier copy is removed first so that the new one replaces it. This happens even when the
    // source turns out to be absent: the result is then false and the old copy is gone. The two
    // names must differ, or this step would delete the source itself.
    if (doc.FindNode(root, {newName}))
        doc.DeleteNode(root, {newName});
    TXMLNode *source = doc.FindNode(root, {name});
    if (!source)
        return false;
    doc.CopyNode(root, source, newName);
    return true;
}

int CountTreeNodes(const TVstDisp &tree)
{
    int count = 0;
    for (TVstNode *n = tree.FirstNode(); n; n = n->GetNext())
        ++count;
    return count;
}

// Neither starts an edit nor posts; the caller does both around it.
void StoreDocument(TMyFieldAccess &row, int field, const TXMLTag &doc)
{
    if (row.Fields()[size_t(field)].IsXML())
        row.SetXML(field, &doc);
    else
        row.SetString(field, doc.GetTagText());
}

void WalkRevision(TVstDisp &tree, const TRevisionWalk &walk, IRevisionProgress *progress)
{
    TDbZQ &db = tree.Db();
    const auto close = qScopeGuard([&] { db.CloseWorkTables(); });
    db.OpenWorkTables();
    TTblATW &project = *db.TblATW;
    const int countField = project.IndexOfField(QStringLiteral("KOJIUPCOUNT"));
    project.Edit();
    project.SetString(project.IndexOfField(QStringLiteral("KOJIUPDATEYMD")),
                      Today().toString(QStringLiteral("yyyyMMdd")));
    // The walk turns the stored count into the new one, which is narrowed to 16 bits.
    project.SetSmallint(countField, qint16(walk.Count(project.GetSmallint(countField))));
    // Called between Edit and Post, so what the walk sets here is stored together with the date
    // and the count.
    walk.Project(project);
    project.Post();

    if (progress)
        progress->Start(std::max(0, CountTreeNodes(tree) - 1));
    // The first node is not visited, so five nodes give a maximum of 4; an empty tree would give
    // -1 and is raised to 0.
    TTblTRW &rows = *db.TblTRW;
    rows.SelectIndex(0);
    TVstNode *first = tree.FirstNode();
    for (TVstNode *node = first ? first->GetNext() : nullptr; node; node = node->GetNext()) {
        const TTrObj *record = tree.Record(node);
        // Takes is asked before the lookup, and Node is called with rows already read at the
        // node's record. The node must still be in the tree afterwards, because the loop goes on
        // from it.
        if (record && walk.Takes(*record) && rows.FindKey({QVariant(record->TrNo)})) {
            rows.ReadRecord();
            walk.Node(node, *record, rows);
        }
        // Skipped nodes count as steps too, which keeps the bar in line with the maximum.
        if (progress)
            progress->Step();
    }
}

// Reads the current record, so the sheet table must be positioned first; the variant is still part
// of the result.
int SheetKindOf(TTblSLW &sheet)
{
    return SheetKindFromCode(sheet.GetString(slwSUMLISTKUBN));
}

} // namespace zq
