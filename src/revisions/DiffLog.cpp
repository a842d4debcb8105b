/*
 * Builds a text list of the differences between the current and the old calculation block kept in
 * the XML documents of sheets and their rows. Run visits a node and those below it in tree order,
 * DiffSheet picks the comparison by the kind of sheet, and each comparison ends in CompareBlocks,
 * which adds text when the two blocks differ. Headings are written late, by AddTreeHeader, with
 * m_sheetHeaded and m_printed remembering what is already in the list. Run must set the work
 * number on m_tool before the pooled tables are read, and it reports progress in units of 1000 per
 * node.
 */
#include "revisions/DiffLog.h"

#include "calcsheets/BodyLines.h"
#include "calcsheets/DiffNList.h"
#include "calcsheets/RowList.h"
#include "calcsheets/UpdateDiff.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "foundation/Labels.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"
#include "revisions/RevisionBlocks.h"

#include <QScopeGuard>

namespace zq {

using calcsheets::TDiffNList;

namespace {

constexpr int kEditorUnitPrice = 897;
constexpr int kEditorCommon = 3;
constexpr int kEditorGeneral = 865;

const QString kBlank9 = QString(9, u' ');

// "／" and the 規格 after a row's name, as the sheet editors head their items.
QString ItemLine(const QString &label, const QString &name, const QString &kika)
{
    // Material lines are indented by 12 blanks and the others by 9, which sets them one step below
    // the 細別 lines.
    return QStringLiteral("%1[%2] : %3")
        .arg(label.startsWith(u'材') ? QString(12, u' ') : kBlank9, label,
             AppendSlashNote(name, kika));
}

} // namespace

TDiffLog::TDiffLog(TVstDisp &tree)
    : m_tree(tree)
    , m_tool(std::make_unique<TDbTblTool>(&tree.Db()))
{
}

TDiffLog::~TDiffLog() = default;

void TDiffLog::Run(TVstNode *node)
{
    Lines.clear();
    // Null means the tree's first node. An empty tree leaves Lines empty and starts no progress.
    TVstNode *start = node ? node : m_tree.FirstNode();
    if (!start)
        return;
    int below = 0;
    // Counted beforehand to size the progress: a node with 4 nodes below it gives 1000 * 5 = 5000.
    for (TVstNode *n = start->GetNext(); n && n->HasAsParent(start); n = n->GetNext())
        ++below;
    m_position = 0;
    if (ProgressStart)
        ProgressStart(1000 * (below + 1));
    m_tool->SetWorkNo(m_tree.Db().WorkId());
    WalkTree(start);
}

void TDiffLog::WalkTree(TVstNode *node)
{
    // Forgets the headings of an earlier run, so that the new list begins with its full path.
    std::fill(std::begin(m_printed), std::end(m_printed), nullptr);
    DiffNode(node);
    for (TVstNode *n = node->GetNext(); n && n->HasAsParent(node); n = n->GetNext())
        DiffNode(n);
}

void TDiffLog::Advance(int amount)
{
    m_position += amount;
    if (ProgressMove)
        ProgressMove(m_position);
}

void TDiffLog::DiffNode(TVstNode *node)
{
    const TTrObj *record = m_tree.Record(node);
    const int count = record && record->LsList ? record->LsList->Count() : 0;
    if (count == 0) {
        Advance(1000);
        return;
    }
    // Whole-number division: 3 sheets give steps of 333, and the last Advance adds the missing 1.
    // With more than 1000 sheets the step is 0 and the node's whole share comes at the end.
    const int step = 1000 / count;
    for (int i = 0; i < count; ++i) {
        Advance(step);
        DiffSheet(node, *(*record->LsList)[i]);
    }
    Advance(1000 - step * count);
}

void TDiffLog::DiffSheet(TVstNode *node, const TLsObj &sheet)
{
    m_sheetHeaded = false;
    QStringList lines;
    // What was found stays listed, also when a failure ends the sheet.
    const auto keep = qScopeGuard([&] { Lines << lines; });
    const int variant = SheetKindVariant(sheet.LsTyp);
    switch (SheetKindEditor(sheet.LsTyp)) {
    case kEditorUnitPrice:
        if (variant == 0)
            DiffMaterials(node, sheet, lines);
        else if (variant == 0x100)
            DiffCalcSheet(node, sheet, lines);
        break;
    case kEditorCommon:
    case kEditorGeneral:
        DiffCalcSheet(node, sheet, lines);
        break;
    default:
        break;
    }
}

void TDiffLog::DiffCalcSheet(TVstNode *node, const TLsObj &sheet, QStringList &lines)
{
    TPooledTable<TTblSLW> sheets(*m_tool, std::nullopt, true);
    sheets->SelectIndex(0);
    if (!sheets->FindKey({sheet.LsNo}))
        return;
    sheets->ReadRecord();
    // A sheet that is not found or has a deletion count ends here without a line.
    if (sheets->GetInteger(slwDELCOUNT) != 0)
        return;
    switch (SheetKindBase(sheet.LsTyp)) {
    case skCommonCalc:
        CompareSheetBlock(node, sheet, *DocumentOf(*sheets, slwSUMLISTSANSIKI), lines);
        break;
    case skGeneralCalc: {
        ForEachLiveSheet(*m_tool, 1, sheet.LsNo, [&](TTblSLW &page) {
            if (SheetKindBase(SheetKindOf(page)) == skCommonCalcPage)
                CompareSheetBlock(node, sheet, *DocumentOf(page, slwSUMLISTSANSIKI), lines);
        });
        // One entry per child node; a calculation row names its child by tree number.
        struct TEntry
        {
            qint32 TreeNo = 0;
            std::optional<qint32> RowNo;
            QString Name, Kika;
        };
        // Collected in child order, so the list follows the tree and not the order in which the
        // rows are read.
        std::vector<TEntry> entries;
        for (TVstNode *child = node->GetFirstChild(); child; child = child->GetNextSibling())
            if (const TTrObj *r = m_tree.Record(child))
                entries.push_back({r->TrNo, std::nullopt, {}, {}});
        TPooledTable<TTblTRW> tree(*m_tool, std::nullopt, true);
        tree->SelectIndex(0);
        ForEachLiveCalcRow(*m_tool, sheet.LsNo, [&](TTblCLW &row) {
            const qint32 order = row.GetInteger(clwCALCLISTORDER);
            // A row fills the entry of the child whose tree number it carries, provided that the
            // tree record exists and is not deleted. A later row with the same number replaces the
            // earlier one.
            for (TEntry &entry : entries) {
                if (entry.TreeNo != order)
                    continue;
                if (!tree->FindKey({order}))
                    continue;
                tree->ReadRecord();
                if (tree->GetInteger(trwDELCOUNT) != 0)
                    continue;
                entry.RowNo = row.GetInteger(clwCALCLISTNO);
                entry.Name = tree->GetString(trwMSYONAME);
                entry.Kika = tree->GetString(trwMSYOKIKA);
                break;
            }
        });
        TPooledTable<TTblCLW> rows(*m_tool, std::nullopt, true);
        rows->SelectIndex(0);
        for (const TEntry &entry : entries) {
            // An entry without a row number found no live row or tree record and is skipped.
            if (!entry.RowNo || !rows->FindKey({*entry.RowNo}))
                continue;
            rows->ReadRecord();
            CompareBlocks(node, sheet, *DocumentOf(*rows, clwCALCLISTSANSIKI), false,
                          ItemLine(QStringLiteral("細    別"), entry.Name, entry.Kika), lines);
        }
        break;
    }
    case skPriceBreakdown:
        // Drawings and linked sheets are compared here too; DiffMaterials passes true and compares
        // formula text alone.
        DiffUnitRows(node, sheet, false, lines);
        break;
    default:
        break;
    }
}

void TDiffLog::DiffMaterials(TVstNode *node, const TLsObj &sheet, QStringList &lines)
{
    TPooledTable<TTblSLW> sheets(*m_tool, std::nullopt, true);
    sheets->SelectIndex(0);
    if (sheets->FindKey({sheet.LsNo}))
        DiffUnitRows(node, sheet, true, lines);
}

void TDiffLog::DiffUnitRows(TVstNode *node, const TLsObj &sheet, bool textOnly, QStringList &lines)
{
    ForEachLiveUnitRow(*m_tool, sheet.LsNo, [&](TTblTLW &row) {
        if (IsTLWRootRow(row))
            return;
        CompareBlocks(node, sheet, *DocumentOf(row, tlwTANSLISTSANSIKI), textOnly,
                      ItemLine(QStringLiteral("材    料"), row.GetString(tlwTANSLISTNAME),
                               row.GetString(tlwTANSLISTKIKA)),
                      lines);
    });
}

void TDiffLog::CompareSheetBlock(TVstNode *node, const TLsObj &sheet, const TXMLTag &doc,
                                 QStringList &lines)
{
    CompareBlocks(node, sheet, doc, false,
                  QStringLiteral("%1[%2]").arg(kBlank9, GlobalSettings.BasicCalCGCommon), lines);
}

bool TDiffLog::CompareBlocks(TVstNode *node, const TLsObj &sheet, const TXMLTag &doc, bool textOnly,
                             const QString &itemLine, QStringList &lines)
{
    TXMLNode *root = doc.FindRoot();
    TDiffNList now, before;
    // A missing root or block leaves the list empty, so a block found on one side alone is
    // compared with nothing. The inner node is the XML block and hides the tree node of the same
    // name.
    const auto read = [&](TDiffNList &list, const QString &block) {
        TXMLNode *node = root ? doc.FindNode(root, {block}) : nullptr;
        if (!node)
            return;
        if (textOnly)
            ReadTextLines(list, doc, node);
        else
            ReadCalcLines(list, doc, node);
    };
    read(now, calcsheets::kCalcBlock);
    read(before, calcsheets::kOldCalcBlock);
    QStringList diff;
    TDiffNList().CompareToText(now, before, diff);
    // Without a difference neither the item line nor a tree heading is written, so unchanged
    // sheets leave no trace.
    if (diff.isEmpty())
        return false;
    AddTreeHeader(node, sheet, lines);
    lines << itemLine << calcsheets::TUpdateDiffList::ColumnHeading() << diff << QString();
    return true;
}

void TDiffLog::AddTreeHeader(TVstNode *node, const TLsObj &sheet, QStringList &lines)
{
    // One sheet can bring several differing blocks; the path and sheet lines are written for the
    // first.
    if (m_sheetHeaded)
        return;
    m_sheetHeaded = true;
    static const QString captions[] = {QStringLiteral("事業区分"), QStringLiteral("工事区分"),
                                       QStringLiteral("工    種"), QStringLiteral("種    別"),
                                       QStringLiteral("細    別")};
    std::vector<const TTrObj *> path;
    // Walks up to the root and puts each record in front, so the path reads from the top down.
    // Levels outside 0 to 4 have no caption and are left out.
    for (TVstNode *n = node; n; n = n->GetParent())
        if (const TTrObj *r = m_tree.Record(n); r && r->TrLvl >= 0 && r->TrLvl <= 4)
            path.insert(path.begin(), r);
    for (const TTrObj *r : path) {
        // A heading still valid from the sheet before is not repeated: for a second 細別 under the
        // same 種別, just the 細別 line is added.
        if (m_printed[r->TrLvl] == r)
            continue;
        m_printed[r->TrLvl] = r;
        // Levels 0 and 1 have no indent; level 4 gets 3 * 3 = 9 blanks.
        const QString indent = QStringLiteral("   ").repeated(std::max(0, r->TrLvl - 1));
        lines << QStringLiteral("%1[%2] : %3")
                     .arg(indent, captions[r->TrLvl], AppendParenNote(r->TrNam, r->TrKika));
    }
    const int base = SheetKindBase(sheet.LsTyp);
    if (base == skGeneralCalc || base == skPriceBreakdown)
        lines << QStringLiteral("%1(%2 : %3)")
                     .arg(QString(base == skGeneralCalc ? 7 : 10, u' '),
                          SheetCaption(sheet.LsTyp, &sheet), sheet.LsNam);
}

// Returns an empty text for a sheet that is missing or deleted, and ReadCalcLines then drops the
// line.
QString TDiffLog::LinkedSheetText(qint32 no)
{
    TPooledTable<TTblSLW> sheets(*m_tool, std::nullopt, true);
    sheets->SelectIndex(0);
    if (!sheets->FindKey({no}))
        return {};
    sheets->ReadRecord();
    if (sheets->GetInteger(slwDELCOUNT) != 0)
        return {};
    TLsObj entry;
    ReadLsObjFields(*sheets, entry);
    entry.LsTyp = SheetKindOf(*sheets);
    return SheetCaption(entry.LsTyp, &entry) + QStringLiteral(" － ") + entry.LsNam;
}

void TDiffLog::ReadCalcLines(TDiffNList &list, const TXMLTag &xml, TXMLNode *block)
{
    int counter = 0, paragraph = 0;
    for (TXMLNode *line : calcsheets::BlockLines(xml, block)) {
        QStringList text;
        const int kind = calcsheets::LineKind(xml, line);
        switch (kind) {
        case calcsheets::rkDrawingA3:
        case calcsheets::rkDrawingA4:
        case calcsheets::rkDrawingPart:
            text << calcsheets::DrawingDiffLine(kind, xml.ReadString(line, QStringLiteral("%fnm")));
            break;
        case calcsheets::rkSheet:
            if (const QString s = LinkedSheetText(xml.ReadInteger(line, QStringLiteral("%cln")));
                !s.isEmpty())
                text << s;
            break;
        case calcsheets::rkFormula:
            text = calcsheets::SplitFormulaText(xml.ReadText(line, QStringLiteral("%dsp")));
            break;
        default:
            break;
        }
        if (text.isEmpty())
            continue;
        // The paragraph number rises just for lines that gave text, so skipped lines leave no gap
        // in the numbering.
        list.AddLines(nullptr, text, counter, paragraph++);
    }
}

// Takes formula lines alone and puts them all in paragraph 0; drawings and links to sheets do not
// count as changes here.
void TDiffLog::ReadTextLines(TDiffNList &list, const TXMLTag &xml, TXMLNode *block)
{
    int counter = 0;
    for (TXMLNode *line : calcsheets::BlockLines(xml, block))
        if (calcsheets::LineKind(xml, line) == calcsheets::rkFormula)
            list.AddLines(nullptr,
                          calcsheets::SplitFormulaText(xml.ReadText(line, QStringLiteral("%dsp"))),
                          counter, 0);
}

} // namespace zq
