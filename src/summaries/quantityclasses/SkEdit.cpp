/*
 * Builds the rows of the table from a copy of the design tree, keeps each row's cells and class
 * object in step while it is edited, and writes changed rows back. Load empties the model, copies
 * the tree into the pane and walks it with TLoad, which turns each visited node into one row; the
 * nodes it was told to drop are deleted after the walk. The editing methods update the cells and
 * set Modified, by which Save picks its rows. Save takes unit, remark and warning from the cells,
 * but the class lines from the class object, except for the patterns whose cells are typed in
 * directly.
 */
#include "summaries/quantityclasses/SkEdit.h"

#include "controls/TrNodeRules.h"
#include "controls/VstNodes.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/XMLTag.h"
#include "mainwindow/MainWork.h"
#include "summaries/PriceRows.h"
#include "summaries/TallyWalk.h"
#include "summaries/quantityclasses/SkMaster.h"

#include <QRegularExpression>
#include <map>

namespace zq {

namespace {

// Fills the fourth code place when a category row looks up its unit, since a category has no item
// code of its own.
const QString kCategoryItem = QStringLiteral("0000000");

TXMLNode *Head(TXMLTag &doc)
{
    return doc.GetNode(doc.FindRoot(), {QStringLiteral("%blsrkb"), QStringLiteral("%skh")});
}

// The numbers of Wanted that exist in the attachment table; false when one did not.
bool KeepExisting(TTblAHW &attachments, QStringList &wanted)
{
    // Wanted is shortened in place. The false result lets Visit mark the row as changed, so the
    // shortened list is stored with the next Save; AddBreakdownUses ignores it because it stores
    // nothing.
    const qsizetype before = wanted.size();
    wanted.removeIf(
        [&](const QString &key) { return !AttachmentExists(attachments, key.toInt()); });
    return wanted.size() == before;
}

} // namespace

// Only the first non-blank character is tested here: empty text passes and anything else must
// start with "%". Errors found deeper by the parser are turned into the same message, so the user
// learns which row is unreadable.
void ReadRowBlock(const QString &text, const QString &name, TXMLTag &doc)
{
    const QString unreadable = QStringLiteral("「%1」のデータを読み込めません。").arg(name);
    const QString start = text.trimmed();
    if (!start.isEmpty() && !start.startsWith(u'%'))
        throw EZQError(unreadable);
    try {
        doc.SetTagText(text);
    } catch (const std::exception &) {
        throw EZQError(unreadable);
    }
}

QString CountedMark(const QString &word, int count)
{
    if (count <= 0)
        return {};
    return count >= 2 ? word + QStringLiteral("(%1)").arg(count) : word;
}

QStringList CellLines(const QString &text)
{
    // Splitting an empty text would give one empty line; an empty cell must give no lines at all.
    if (text.isEmpty())
        return {};
    // CR LF stands first so that the pair counts as one break: "a", CR LF, "b" gives two lines,
    // not three with an empty one between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

// The visitor of one Load: it appends the rows in walk order and keeps the tables and master
// lookups that the rows share. It must not outlive the walk, since it refers to the model and to
// the tool of that Load.
class TSkEditModel::TLoad : public ITallyVisitor
{
public:
    TLoad(TSkEditModel &model, TDbTblTool &tool)
        : m_model(model)
        , m_tool(tool)
        , m_attachments(tool, std::nullopt, true)
        , m_references(tool, std::nullopt, true)
        , m_sheets(tool, std::nullopt, true)
        , m_lines(tool, std::nullopt, true)
    {
    }
    void Reached(TVstNode *) override
    {
        // Progress is optional, and calling an empty std::function would throw.
        if (m_model.Progress)
            m_model.Progress();
    }
    // The node is only noted, because the walk is still moving through the tree; Prune deletes it
    // afterwards.
    void Dropped(TVstNode *node) override { m_dropped.push_back(node); }
    void Visit(TVstNode *node, TTrObj &record, TTblTRW &rows) override
    {
        auto row = std::make_unique<TSkRowObj>();
        TSkRowObj &r = *row;
        // Taken before the row is appended, so the size is the index this row will get: the first
        // row has index 0 and grid row 2. The attachment uses below are entered under this number.
        const int gridRow = GridRow(int(m_model.Rows.size()));
        r.TreeNo = record.TrNo;
        m_model.Parm.TableTreeNos.insert(r.TreeNo);
        r.Node = node;
        r.Level = record.TrLvl;
        ClearMarume(r.Rounding);
        ReadTrMarume(&record, r.Rounding, rows.GetString(trwTREEMARUME));
        const QString name = rows.GetString(trwMSYONAME);
        TXMLTag doc;
        ReadRowBlock(rows.GetString(trwTREESANSIKI), name, doc);
        TXMLNode *calc = doc.GetNode(doc.FindRoot(), {QStringLiteral("%blcalc")});
        QString path = doc.ReadString(calc, QStringLiteral("%trdna"));
        // The code path stored with the calculation comes first; without one it is rebuilt from
        // the tree.
        if (path.isEmpty())
            path = CodePath(node);
        TCSVList codes;
        codes.SetCSVText(path);
        for (int i = 0; i < 4; ++i)
            r.Codes[size_t(i)] = codes.value(i);
        r.BreakdownMark = doc.ReadString(calc, QStringLiteral("%utc"));

        const QString unit = rows.GetString(trwMSYOTANI);
        r.Cell(skcSpec) = rows.GetString(trwMSYOKIKA);
        // The row's own unit goes to different columns by level: to the unit column for levels 2
        // and 3, to the calculation unit for an item. The unit stored in the head fills the other
        // one. An item with row unit "m3" and stored "%unt" of "m2" shows m2 as its unit and m3 as
        // its calculation unit.
        if (r.Level == 2 || r.Level == 3) {
            r.Cell(r.Level == 2 ? skcWorkType : skcCategory) = name;
            r.Cell(skcUnit) = unit;
        } else {
            r.Cell(skcItem) = name;
            r.Cell(skcCalcUnit) = unit;
            r.ClassObj.ItemUnit = unit;
            r.NeedsAttachment = NeedsAttachment(r.Codes);
            r.NeedsBreakdown = !r.BreakdownMark.isEmpty();
        }

        TXMLNode *head = Head(doc);
        const QString stored = doc.ReadString(head, QStringLiteral("%unt"));
        if (r.IsItem()) {
            r.ClassObj.Unit = stored;
            r.Cell(skcUnit) = stored;
        } else {
            r.Cell(skcCalcUnit) = stored;
        }
        // Numbers that no longer exist in the attachment table are taken out, and the row counts
        // as changed so that Save stores the shorter list.
        r.ClassObj.Attachments = ReadAttachmentBlock(doc);
        if (!KeepExisting(*m_attachments, r.ClassObj.Attachments))
            r.Modified = true;
        r.Cell(skcRemark) = doc.ReadString(head, QStringLiteral("%bko"));
        r.Cell(skcWarning) = doc.ReadString(head, QStringLiteral("%wrn"));

        // A category without a stored unit shows the master's first one. This does not mark the
        // row as changed, so the unit is stored only when something else causes the row to be
        // saved.
        if (r.Level == 3 && r.Cell(skcCalcUnit).isEmpty())
            r.Cell(skcCalcUnit) = FirstClassUnit(
                EntriesOf({r.Codes[0], r.Codes[1], r.Codes[2], kCategoryItem}), m_model.MasterDate);
        std::vector<TClassEntry> entries;
        if (r.IsItem()) {
            entries = EntriesOf(r.Codes);
            // The unit has to be settled before the total, because TotalOf passes the unit cell to
            // the formatting.
            if (r.Cell(skcUnit).isEmpty()) {
                r.ClassObj.Unit = FirstClassUnit(entries, m_model.MasterDate);
                r.Cell(skcUnit) = r.ClassObj.Unit;
            }
            r.ClassObj.Quantity = FloatToPlainStr(rows.GetFloat(trwKONKCALCNUM));
            r.ClassObj.TotalText = m_model.TotalOf(r);
            r.Cell(skcTotal) = r.ClassObj.TotalText;
        }

        // The class cells are made from the class lines, so the block is read first.
        ReadClassBlock(doc, r.ClassObj);
        m_model.RefreshClassCells(r);
        // An item stored without a pattern takes the one its master entries give; when they give
        // none it stays without.
        if (r.IsItem() && r.ClassObj.Pattern == kPatternNone)
            if (const auto p = FirstClassPattern(entries, m_model.MasterDate))
                r.ClassObj.Pattern = *p;

        r.Cell(skcAttach) = CountedMark(QStringLiteral("別紙"), int(r.ClassObj.Attachments.size()));
        m_model.Parm.AttachmentUses.ApplyAttachments(gridRow, r.ClassObj.Attachments, 1, KindOf());

        // With a price sheet the list gets exactly one entry, so the breakdown mark is the bare
        // word without a number.
        if (r.IsItem())
            if (const auto price = FindPriceSheet(*m_sheets, r.TreeNo)) {
                r.PriceSheetNo = *price;
                r.ClassObj.Breakdowns = QStringList{QStringLiteral("TreeNo=%1").arg(r.TreeNo)};
                AddBreakdownUses(gridRow, *price);
            }
        r.Cell(skcBreakdown) =
            CountedMark(QStringLiteral("内訳書"), int(r.ClassObj.Breakdowns.size()));
        m_model.Rows.push_back(std::move(row));
    }
    // The names codes from the top down to Node; the pane's copies carry the records.
    QString CodePath(TVstNode *node) const
    {
        // Climbs from the node to the root and puts each code in front, so the highest level comes
        // first. Records of level 0 add nothing; an item at level 4 thus gives up to four codes in
        // the order work, work type, category, item.
        QStringList codes;
        for (TVstNode *n = node; n; n = n->GetParent()) {
            const TTrObj *r = m_model.PaneDisp.Record(n);
            if (!r)
                r = GetTrObj(n);
            if (r && r->TrLvl > 0)
                codes.prepend(r->TrCode);
        }
        return codes.join(u',');
    }
    // To be called once, after the walk: the list is not emptied, so a second call would touch
    // deleted nodes.
    void Prune()
    {
        for (TVstNode *node : m_dropped)
            node->Delete();
    }

private:
    // Many items share their codes: each master range is read once per build.
    const std::vector<TClassEntry> &EntriesOf(const std::array<QString, 4> &codes)
    {
        // The four codes joined by commas are the cache key. The returned reference stays good
        // while more entries are added, since a std::map does not move its elements.
        const QString key = QStringList(codes.begin(), codes.end()).join(u',');
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            it = m_entries.emplace(key, TSummaryClassMaster(m_tool, codes).Entries()).first;
        return it->second;
    }
    // True when the reference table has at least one row for the four codes; the answer is kept
    // per code path, as in EntriesOf.
    bool NeedsAttachment(const std::array<QString, 4> &codes)
    {
        const QString key = QStringList(codes.begin(), codes.end()).join(u',');
        auto it = m_needs.find(key);
        if (it == m_needs.end()) {
            m_references->SetRangeFor(1, codes[0], codes[1], codes[2], codes[3]);
            it = m_needs.emplace(key, !m_references->IsEmpty()).first;
        }
        return it->second;
    }
    std::function<QString(qint32)> KindOf()
    {
        // The function captures this object and its attachment table, so it must not be kept
        // beyond the load.
        return [this](qint32 code) { return AttachmentKindCode(*m_attachments, code); };
    }
    // The attachments of the breakdown lines of the item's price sheet count as its uses.
    void AddBreakdownUses(int gridRow, qint32 sheetNo)
    {
        TTblTLW &lines = *m_lines;
        lines.SelectIndex(1);
        // The range with the same number at both ends limits the loop to the lines of this one
        // price sheet.
        lines.SetRange({sheetNo}, {sheetNo});
        for (lines.First(); !lines.Eof(); lines.Next()) {
            lines.ReadRecord();
            // Root rows, deleted lines and lines of a level other than 6 are passed over. Every
            // other line enters its number in TableLineNos, even when it has no attachments.
            if (IsTLWRootRow(lines) || lines.GetInteger(tlwDELCOUNT) != 0 ||
                lines.GetSmallint(tlwTANSLISTLEVEL) != 6)
                continue;
            TXMLTag doc;
            ReadRowBlock(lines.GetString(tlwTANSLISTSANSIKI), lines.GetString(tlwTANSLISTNAME),
                         doc);
            QStringList keys = ReadAttachmentBlock(doc);
            KeepExisting(*m_attachments, keys);
            m_model.Parm.TableLineNos.insert(lines.GetInteger(tlwTANSLISTNO));
            m_model.Parm.AttachmentUses.ApplyAttachments(gridRow, keys, 1, KindOf());
        }
        // The table object serves all items of the load, so the range of this sheet is lifted
        // again.
        lines.CancelRange();
    }

    TSkEditModel &m_model;
    TDbTblTool &m_tool;
    TPooledTable<TTblAHW> m_attachments;
    TPooledTable<TTblARM> m_references;
    TPooledTable<TTblSLW> m_sheets;
    TPooledTable<TTblTLW> m_lines;
    std::vector<TVstNode *> m_dropped;
    std::map<QString, std::vector<TClassEntry>> m_entries;
    std::map<QString, bool> m_needs;
};

TSkEditModel::TSkEditModel(TDbZQ &db, TVstTree &pane)
    : Pane(pane)
    , PaneDisp(pane, db)
    , m_db(db)
{
}

TSkEditModel::~TSkEditModel()
{
    // The pane belongs to the caller and outlives the model; the nodes in it are the copy made by
    // Load and go with the model.
    Pane.Clear();
}

int TSkEditModel::NodeCount() const
{
    return Pane.GetTotalCount();
}

void TSkEditModel::Load(const TVstDisp &source)
{
    // The rows hold pointers to pane nodes, so they go before the pane is emptied and filled anew.
    Rows.clear();
    Parm.Clear();
    Pane.Clear();
    CopyPickedUpTree(source.Tree(), Pane, nullptr, true);
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    if (const std::optional<TWorkAttributes> work = ReadOpenWork(m_db)) {
        KojiName = work->KojiName;
        KojiKubnName = work->KojiKubnName;
        KojiJigo = work->KojiJigo;
        LinkKind = work->RenkeiKubn;
    }
    // Needed before the walk: TLoad chooses units and patterns by this date.
    MasterDate = DesignMasterDate(tool);
    TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
    TTallyWalkOptions options;
    options.UntalliedBranch = TTallyPass::Jump;
    options.UntalliedItem = TTallyPass::Drop;
    options.NotPickedUp = TTallyPass::Drop;
    // With these limits Visit gets levels 2 to 4 only, which is why it can treat a row that is
    // neither 2 nor 3 as an item.
    options.MinLevel = 2;
    options.MaxLevel = 4;
    TLoad load(*this, tool);
    WalkTallied(PaneDisp, *rows, options, load);
    load.Prune();
    TableEmpty = Rows.empty();
}

TSkRowObj *TSkEditModel::RowAt(int gridRow) const
{
    // Grid rows above the first data row give a negative index and so null: grid row 1 gives -1,
    // grid row 2 the first row.
    const int i = RowIndex(gridRow);
    return i >= 0 && i < int(Rows.size()) ? Rows[size_t(i)].get() : nullptr;
}

int TSkEditModel::FindRowOfNode(const TVstNode *node) const
{
    for (size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i]->Node == node)
            return GridRow(int(i));
    return -1;
}

// Formats the unrounded quantity by the row's A rounding. It reads the unit from the cell, not
// from the class, so callers set the cell first.
QString TSkEditModel::TotalOf(const TSkRowObj &row) const
{
    QString out;
    FormatQuantityText(row.ClassObj.Quantity, row.Rounding.A.Kind, row.Rounding.A.Digits, out, 1,
                       row.Cell(skcUnit));
    return out;
}

void TSkEditModel::RefreshClassCells(TSkRowObj &row) const
{
    if (!row.IsItem())
        return;
    const TSkbObj &k = row.ClassObj;
    // Line patterns are shown with the rounding applied. Classes without a pattern and grid
    // classes keep their plain text, because Save reads these cells back into the class and would
    // store a rounded text as the original.
    const bool lines = k.Pattern != kPatternNone && k.Pattern != kPatternGrid;
    const int first = k.HighestTextLevel();
    // A grid class keeps its lines joined with "^R" in one stored line: the cell shows them as
    // lines again, so that a save and a reopening give the same table.
    for (int level = 1; level <= 3; ++level)
        row.Cell(skcClass1 + level - 1) =
            lines ? k.LevelTextRounded(level, first, row.Rounding.A.Kind, row.Rounding.A.Digits)
                  : k.LevelText(level).replace(QStringLiteral("^R"), QStringLiteral("\r\n"));
}

std::unique_ptr<IClassMaster> TSkEditModel::MasterOf(TDbTblTool &tool, const TSkRowObj &row) const
{
    return std::make_unique<TSummaryClassMaster>(tool, row.Codes);
}

int TSkEditModel::LookupPattern(TSkRowObj &row)
{
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    // Load normally sets the date; it is fetched here only when it is still empty. The pattern is
    // replaced without marking the row as changed.
    if (MasterDate.isEmpty())
        MasterDate = DesignMasterDate(tool);
    if (const auto p = FirstClassPattern(MasterOf(tool, row)->Entries(), MasterDate))
        row.ClassObj.Pattern = *p;
    return row.ClassObj.Pattern;
}

void TSkEditModel::ClassTaken(TSkRowObj &row)
{
    RefreshClassCells(row);
    // The unit cell is set before TotalOf is called, which formats with it.
    row.Cell(skcUnit) = row.ClassObj.Unit;
    row.Cell(skcRemark) = row.ClassObj.Remark;
    row.Cell(skcWarning) = row.ClassObj.Warning;
    row.ClassObj.TotalText = TotalOf(row);
    row.Cell(skcTotal) = row.ClassObj.TotalText;
    row.Modified = true;
}

void TSkEditModel::UnitTaken(TSkRowObj &row)
{
    // For a row that is no item, Save stores this column as "%unt", so the cell alone carries the
    // choice.
    row.Cell(skcCalcUnit) = row.ClassObj.Unit;
    row.Modified = true;
}

void TSkEditModel::ClearClass(TSkRowObj &row)
{
    row.ClassObj.ClearClass();
    for (int c = skcClass1; c <= skcClass3; ++c)
        row.Cell(c).clear();
    // Read after the clearing, so the cell shows whatever unit the class was left with.
    row.Cell(skcUnit) = row.ClassObj.Unit;
    row.Cell(skcRemark).clear();
    row.Cell(skcWarning).clear();
    row.Modified = true;
}

void TSkEditModel::CellEdited(TSkRowObj &row, int col, const QString &text)
{
    // For most columns the cell is all that changes, and Save picks up the ones it stores from
    // there. The unit of an item is also kept in the class and enters the total, so these two
    // follow at once.
    row.Cell(col) = text;
    row.Modified = true;
    if (col == skcUnit && row.IsItem()) {
        row.ClassObj.Unit = text;
        row.ClassObj.TotalText = TotalOf(row);
        row.Cell(skcTotal) = row.ClassObj.TotalText;
    }
}

void TSkEditModel::AttachmentsChanged(TSkRowObj &row)
{
    row.Cell(skcAttach) = CountedMark(QStringLiteral("別紙"), int(row.ClassObj.Attachments.size()));
    row.Modified = true;
}

void TSkEditModel::Save()
{
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
    rows->SelectIndex(0);
    for (const auto &row : Rows) {
        TSkRowObj &r = *row;
        // A changed row whose tree number is no longer found in the table is passed over, and the
        // others are still stored.
        if (!r.Modified || !rows->FindKey({r.TreeNo}))
            continue;
        rows->ReadRecord();
        // The stored text is read again and only the head is emptied, so the other blocks, such as
        // the calculation, keep their contents. Whatever belongs in the head has to be written
        // again below.
        TXMLTag doc;
        ReadRowBlock(rows->GetString(trwTREESANSIKI), rows->GetString(trwMSYONAME), doc);
        TXMLNode *head = ForceClassHead(doc);
        doc.ClearNode(head);
        // Mirrors Visit: an item stores its unit, other rows their calculation unit. A blank one
        // is left out, and the next Load then offers the master's unit instead.
        doc.AddStringIfNotBlank(head, r.Cell(r.IsItem() ? skcUnit : skcCalcUnit).trimmed(),
                                QStringLiteral("%unt"));
        doc.AddStringIfNotBlank(head, r.Cell(skcRemark).trimmed(), QStringLiteral("%bko"));
        doc.AddStringIfNotBlank(head, r.Cell(skcWarning).trimmed(), QStringLiteral("%wrn"));
        WriteAttachmentBlock(doc, head, r.ClassObj.Attachments);
        TSkbObj &k = r.ClassObj;
        // In these patterns the user types straight into the class cells, so their lines are taken
        // into the class before its block is written. For the others the cells hold rounded text
        // and the class keeps the true lines.
        if (k.Pattern == kPatternNone || k.Pattern == kPatternGrid)
            for (int level = 1; level <= 3; ++level)
                k.Text(level) = CellLines(r.Cell(skcClass1 + level - 1));
        WriteClassBlock(doc, k, false);
        rows->Edit();
        rows->SetString(trwTREESANSIKI, doc.GetTagText());
        rows->Post();
    }
    m_db.Modified = true;
}

} // namespace zq
