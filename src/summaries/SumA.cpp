/*
 * Builds the quantity summary sheet of a tree: loads the picked-up rows, lays them into a grid and
 * writes remarks, units and roundings back. Choose fixes options and layout and has to come first;
 * Build lays out the sheet, Load fills Rows and the pane, Fill writes the rows, and RefreshRow
 * redoes a single one. Each grid row carries an index into Rows, through which grid and data meet.
 * SumARowCells decides what a row shows, independent of the grid, and WriteRow puts it into cells.
 * TSumAHidden goes through the same steps in its constructor and then stores.
 */
#include "summaries/SumA.h"

#include "controls/TrNodeRules.h"
#include "database/DbTblTool.h"
#include "database/DbTypes.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "mainwindow/MainWork.h"
#include "output/XlsCtrl.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetLayoutBlocks.h"
#include "summaries/PriceRows.h"
#include "summaries/TallyWalk.h"
#include "summaries/TenkiMdl.h"

namespace zq {

namespace {

using R = TSumARole;

// The same mark has a different flag number in each table: 27 in tree rows, 29 in work rows.
constexpr int kVolExistTreeFlag = 27;
constexpr int kVolExistRowFlag = 29;
constexpr int kMaterialGroup = 0x30000;

// The row's record of a sheet row.
class TSumARowObj : public TListAttachment
{
public:
    // Position in TSumAModel::Rows; -1 until PrepareSummaryRows sets it.
    int Index = -1;
};

TSumAValue Number(Extended value, uint8_t kind, int32_t digits)
{
    TSumAValue v;
    v.Set = true;
    // The kind is kept as passed, so a 0 still reads as unrounded in WriteRow and in link texts,
    // although Text is rounded with kind 1.
    v.Kind = kind;
    v.Digits = digits;
    // Unrounded values have their digits already: rounding at them only drops the noise of the
    // subtraction.
    v.Text = FloatToPlainStr(RoundValue(kind == 0 ? 1 : kind, digits, value));
    return v;
}

TSumAValue Text(const QString &text)
{
    TSumAValue v;
    v.Set = true;
    v.Number = false;
    v.Text = text;
    return v;
}

// One quantity group: its three columns and what it shows.
struct TGroup
{
    R Prev, Cur, Diff;
    Extended P = 0, Q = 0;
    uint8_t PKind = 0, QKind = 0, DKind = 0;
    int32_t PDigits = 0, QDigits = 0, DDigits = 0;
};

TGroup Calculated(const TSumARow &row, R prev, R cur, R diff)
{
    TGroup g{prev, cur, diff};
    g.P = row.PrevCalc;
    g.Q = row.CurCalc;
    const TMarumeItem &rounding = row.IsMaterial() ? row.Marume.G : row.Marume.A;
    g.PKind = g.QKind = g.DKind = rounding.Kind;
    g.PDigits = g.QDigits = g.DDigits = rounding.Digits;
    // No rounding: the values as they are.
    if (rounding.Kind == 0)
        g.PDigits = g.QDigits = g.DDigits =
            std::max({rounding.Digits, DecimalsOfValue(g.P), DecimalsOfValue(g.Q)});
    // A lump sum counts as there or not there: calculated 0 before and 12.5 now show as 0 and 1,
    // with a difference of 1.
    if (IsLumpSum(row.Unit)) {
        g.PKind = g.QKind = g.DKind = 2;
        g.PDigits = g.QDigits = g.DDigits = 0;
        g.P = g.P != 0 ? 1 : 0;
        g.Q = g.Q != 0 ? 1 : 0;
    }
    return g;
}

// The design quantity a transfer gives a row not fixed by hand.
Extended TransferredPlan(const TSumARow &row, int revisionCount)
{
    if (row.Level != 4 || IsLumpSum(row.Unit))
        return row.CurCalc;
    // Reached by level 4 rows with an ordinary unit. A change of unit wins over the revision test,
    // so the factor applies even at revision count 0; without such a change and with a count of 0
    // the calculated value is taken as it is, and otherwise the previous quantities join the
    // choice.
    if (ConversionChangesUnit(row.Conversion, row.Unit))
        return row.CurCalc / AtLeastOne(row.Conversion.Factor);
    if (revisionCount == 0)
        return row.CurCalc;
    return ChooseTrCnvValue(row.Conversion, row.Marume, row.Unit, row.PrevCalc, row.CurCalc,
                            row.PrevPlan);
}

TGroup Planned(const TSumARow &row, R prev, R cur, R diff, int revisionCount, bool refresh)
{
    TGroup g{prev, cur, diff};
    g.P = row.PrevPlan;
    // Fill shows the stored plan; RefreshRow passes refresh and recomputes it unless the plan is
    // fixed, so a fixed quantity outlasts a refresh.
    g.Q = refresh && !row.PlanFixed ? TransferredPlan(row, revisionCount) : row.CurPlan;
    SumARoundingForValue(row, g.P, g.PKind, g.PDigits);
    SumARoundingForValue(row, g.Q, g.QKind, g.QDigits);
    // The difference isn't rounded again but shown with the longer of both digit counts: 1 and 3
    // digits give 3.
    g.DKind = 0;
    g.DDigits = std::max(g.PDigits, g.QDigits);
    return g;
}

TGroup Existence(const TSumARow &row, R prev, R cur, R diff)
{
    TGroup g{prev, cur, diff};
    g.P = row.PrevVol;
    g.Q = row.CurVol;
    g.PKind = g.QKind = g.DKind = 2;
    return g;
}

// Unit for the row, checked from the strongest case down. Existence rows show the lump sum;
// materials, calculated-only sheets and inactive conversions keep the row's unit. With both
// quantity groups the first fill stacks the converted unit over the original, and a refresh leaves
// the converted one.
QString UnitText(const TSumARow &row, const TSumAOptions &options, bool refresh)
{
    if (row.VolExist)
        return QStringLiteral("式");
    if (row.IsMaterial() || options.Quantities == 0 || !row.Conversion.Active)
        return row.Unit;
    const QString &target = row.Conversion.Unit;
    if (options.Quantities == 2 && !refresh && target != row.Unit)
        return target + u'\n' + row.Unit;
    return target;
}

class TCellWriter
{
public:
    TCellWriter(const TSumALayout &layout, TSumACells &cells)
        : m_layout(layout)
        , m_cells(cells)
    {
    }
    void Put(R role, int index, const TSumAValue &value)
    {
        if (!m_layout.Col(role))
            return;
        TSumACell &cell = m_cells[size_t(role)];
        cell.Written = true;
        cell.V[index] = value;
    }
    void Clear(R role)
    {
        // Written with no values set: WriteRow then blanks the cell, whereas an unwritten cell is
        // left alone.
        if (m_layout.Col(role))
            m_cells[size_t(role)] = TSumACell{true, {}};
    }

private:
    const TSumALayout &m_layout;
    TSumACells &m_cells;
};

void PutGroup(TCellWriter &out, const TGroup &g, const TSumALayout &layout, int revisionCount,
              bool absolute)
{
    // Blanked first, so columns a case below doesn't fill end up empty instead of keeping old
    // content.
    for (const R role : {g.Prev, g.Cur, g.Diff})
        out.Clear(role);
    // The texts are rounded here, and the difference is taken from them so that the shown figures
    // agree: 1.4 and 1.6 rounded half up to whole numbers show 1 and 2 and give 1, not 0.2.
    const TSumAValue p = Number(g.P, g.PKind, g.PDigits);
    const TSumAValue q = Number(g.Q, g.QKind, g.QDigits);
    if (revisionCount == 0) {
        out.Put(g.Cur, 0, q);
        return;
    }
    if (layout.SharedColumn()) {
        // One cell carries both: the current value at index 0, the previous one at index 1.
        out.Put(g.Cur, 0, q);
        out.Put(g.Cur, 1, p);
    } else {
        out.Put(g.Prev, 0, p);
        out.Put(g.Cur, 0, q);
    }
    // The difference of the values as shown.
    Extended d = StrToFloatSafe(q.Text) - StrToFloatSafe(p.Text);
    if (absolute && d != 0)
        d = std::fabs(d);
    out.Put(g.Diff, 0, Number(d, g.DKind, g.DDigits));
}

void ReadTreeQuantities(TSumARow &row, TTblTRW &rows, const TSumAOptions &options)
{
    row.PrevCalc = rows.GetFloat(trwZENKCALCNUM);
    row.CurCalc = rows.GetFloat(trwKONKCALCNUM);
    row.PrevPlan = rows.GetFloat(trwZENKPLANNUM);
    row.CurPlan = rows.GetFloat(trwKONKPLANNUM);
    row.VolExist = options.VolExist && rows.GetFlag(kVolExistTreeFlag) == 1;
    row.PrevVol = rows.GetSmallint(trwZENKVOLEXIST);
    row.CurVol = rows.GetSmallint(trwKONKVOLEXIST);
}

// Leaves the plan fields at their defaults; SumARowCells makes no planned group for a material.
void ReadPriceQuantities(TSumARow &row, const TPriceRow &price, TTblTLW &line,
                         const TSumAOptions &options)
{
    row.PrevCalc = price.PreviousCalc;
    row.CurCalc = price.Calculated;
    row.VolExist = options.VolExist && line.GetFlag(kVolExistRowFlag) == 1;
    row.PrevVol = line.GetSmallint(tlwZENKVOLEXIST);
    row.CurVol = line.GetSmallint(tlwKONKVOLEXIST);
}

} // namespace

void ReadSumAItem(TSumARow &row, TVstNode *node, TTrObj &record, TTblTRW &rows, int kind,
                  const TSumAOptions &options)
{
    row.Node = node;
    row.TreeNo = record.TrNo;
    row.Level = record.TrLvl;
    row.Code = rows.GetString(trwMSYOCODE);
    row.Name = rows.GetString(trwMSYONAME);
    row.Kika = rows.GetString(trwMSYOKIKA);
    row.Unit = rows.GetString(trwMSYOTANI);
    row.Remarks = rows.GetString(trwTEKIYO);
    row.Block = rows.GetString(trwTREESANSIKI);
    // The block is parsed just when design quantities are shown; a text that isn't tag text raises
    // there.
    if (options.Quantities != 0)
        row.PlanFixed = ReadCalcBlockFacts(row.Block).Fixed;
    // Defaults for the sheet kind go in first, then the stored rounding is read over them.
    InitMarume(kind, row.Marume);
    ReadTrMarume(&record, row.Marume, rows.GetString(trwTREEMARUME));
    ReadTrCnvMarume(row.Conversion, rows.GetString(trwCONVERTTBL));
    // Needs the rounding read above. It gives SumARoundingForValue a catch-all rule to fall back
    // on when no conversion case fits.
    if (!row.Conversion.HasAll) {
        row.Conversion.AllKind = row.Marume.A.Kind;
        row.Conversion.AllDigits = row.Marume.A.Digits;
    }
    ReadTreeQuantities(row, rows, options);
}

// The record must be in edit state; Store calls this between Edit and Post. The stored texts are
// read first and handed to the writers, and the node made here exists to tell them the level.
void SetTreeRowRounding(TTblTRW &rows, int level, const TMarume &rounding,
                        const TTrCnvMarume &conversion)
{
    TTrObj node;
    node.TrLvl = qint16(level);
    QString roundingText = rows.GetString(trwTREEMARUME);
    WriteTrMarume(&node, rounding, roundingText);
    QString conversionText = rows.GetString(trwCONVERTTBL);
    WriteTrCnvMarume(conversion, conversionText);
    rows.SetString(trwTREEMARUME, roundingText);
    rows.SetString(trwCONVERTTBL, conversionText);
}

void PrepareSummaryRows(TSheet &work, int count)
{
    const int first = work.GetFixedRows() + 1;
    if (count == 0) {
        work.DeleteRow(first, true);
        return;
    }
    // The template row becomes the first row; the others are made at once, in its format.
    work.AutoCalc = 0;
    work.SetRowCount(first + count - 1);
    const Extended height = work.GetRowRecord(first, 0)->Size;
    for (int r = 0; r < count; ++r) {
        const int row = first + r;
        if (r > 0) {
            for (int c = 1; c <= work.GetColCount(); ++c)
                if (const TCellObj *source = work.StoredCell(c, first))
                    work.CellForWrite(c, row)->AssignFormat(*source);
            work.GetRowRecord(row, 1)->Size = height;
        }
        auto obj = std::make_unique<TSumARowObj>();
        // SummaryRowIndex reads this back, which ties the grid row to its entry in the model.
        obj->Index = r;
        work.GetRowRecord(row, 1)->Object = std::move(obj);
        // The rows are in use: a table-form grid shows only those.
        work.GetRowRecord(row, 1)->Modified = 1;
    }
    work.AutoCalc = 1;
}

// Gives -1 for a row outside the sheet and for one without a TSumARowObj; callers test for it
// before indexing.
int SummaryRowIndex(TSheet &work, int row)
{
    if (row < 1 || row > work.GetRowCount())
        return -1;
    const auto *obj = dynamic_cast<const TSumARowObj *>(work.GetRowRecord(row, 0)->Object.get());
    return obj ? obj->Index : -1;
}

void StoreSummaryLayout(TDbTblTool &tool, const QString &code,
                        const std::function<void(TXMLTag &)> &writeLayout)
{
    if (code.isEmpty())
        return;
    TPooledTable<TTblLIW> lists(tool, std::nullopt, true);
    lists->SelectIndex(0);
    TXMLTag doc;
    if (lists->FindKey({code})) {
        lists->ReadRecord();
        // The stored attributes are loaded before writeLayout runs, so tags it doesn't touch
        // survive. A new record starts from an empty document.
        TagTextToDoc(lists->GetString(liwLISTATTR), doc);
        lists->Edit();
    } else {
        lists->Append();
        lists->SetString(liwLISTKUBN, code);
        lists->SetInteger(liwDELCOUNT, 0);
        lists->SetString(liwCONVERTTBL, QString());
        lists->SetString(liwMARUME, QString());
    }
    writeLayout(doc);
    lists->SetString(liwLISTATTR, doc.GetTagText());
    lists->Post();
}

void StoreSummaryPages(TDbTblTool &tool, qint32 sheetNo,
                       const std::function<void(TXMLTag &)> &updateBlock)
{
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    sheets->SelectIndex(0);
    if (!sheets->FindKey({sheetNo}))
        return;
    sheets->ReadRecord();
    TXMLTag doc;
    TagTextToDoc(sheets->GetString(slwSUMLISTSANSIKI), doc);
    updateBlock(doc);
    sheets->Edit();
    sheets->SetXML(slwSUMLISTSANSIKI, &doc);
    sheets->Post();
}

void SumARoundingForValue(const TSumARow &row, Extended &value, uint8_t &kind, int32_t &digits)
{
    // Changes the value as well as the rule: 12.5 becomes 1, 0 stays 0.
    if (IsLumpSum(row.Unit)) {
        kind = 1;
        digits = 0;
        value = value != 0 ? 1 : 0;
        return;
    }
    // Cases count from 1 and the arrays from 0: case 2 reads CaseKind[1]. Any other result falls
    // to the catch-all rule.
    const int c = FindCnvCase(row.Conversion, value);
    if (c >= 1 && c <= 3) {
        kind = row.Conversion.CaseKind[size_t(c - 1)];
        digits = row.Conversion.CaseDigits[size_t(c - 1)];
    } else {
        kind = row.Conversion.AllKind;
        digits = row.Conversion.AllDigits;
    }
}

// A material needs two numbers in the link, its item's and its own; an item gives its own and -1.
// Kind and digits are taken from the shown value.
QString SumALinkText(const TXlsLink &link, const TSumARow &row, const TSumAValue &value)
{
    if (row.IsMaterial())
        return FormatLinkGet(link, QStringLiteral("CalCP0"), row.ItemNo, row.TreeNo, value.Kind,
                             value.Digits, 1);
    return FormatLinkGet(link, QStringLiteral("SumG_SUM"), row.TreeNo, -1, value.Kind, value.Digits,
                         1);
}

TSumACells SumARowCells(const TSumARow &row, const TSumALayout &layout, const TSumAOptions &options,
                        int revisionCount, bool refresh)
{
    TSumACells cells{};
    TCellWriter out(layout, cells);
    out.Put(R::Code, 0, Text(row.Code));
    switch (row.Level) {
    case 2:
        out.Put(R::Kosy, 0, Text(row.Name));
        break;
    case 3:
        out.Put(R::Syub, 0, Text(row.Name));
        break;
    case 4:
        out.Put(R::Saib, 0, Text(row.Name));
        break;
    default:
        out.Put(R::Level6Name, 0, Text(row.Name));
        break;
    }
    out.Put(R::Kika, 0, Text(row.IsMaterial() ? QString() : row.Kika));
    out.Put(R::Remarks, 0, Text(row.Remarks));
    const QString unit = UnitText(row, options, refresh);
    // An existence material shows a word instead of a number and returns here, without previous or
    // difference cells.
    if (row.IsMaterial() && row.VolExist) {
        out.Put(R::Unit, 0, Text(QString()));
        out.Put(R::Cur, 0, Text(UmuText(row.CurVol)));
        return cells;
    }
    out.Put(R::Unit, 0, Text(unit));
    const bool absolute = options.AbsoluteVal && unit == u"式";
    // Existence takes precedence: such a row gets the same values in the planned and the
    // calculated group.
    auto group = [&](bool planned, R prev, R cur, R diff) {
        if (row.VolExist)
            return Existence(row, prev, cur, diff);
        return planned ? Planned(row, prev, cur, diff, revisionCount, refresh)
                       : Calculated(row, prev, cur, diff);
    };
    const bool material = row.IsMaterial();
    if (!material && options.Quantities != 0) {
        // Setting 0 shows calculated quantities alone, 1 puts the plan of items into the first
        // group, and 2 puts it into the second beside the calculated one. Materials have no plan
        // and use the first group in each setting.
        const bool second = options.Quantities == 2;
        const TGroup g = second ? group(true, R::Prev2, R::Cur2, R::Diff2)
                                : group(true, R::Prev, R::Cur, R::Diff);
        PutGroup(out, g, layout, revisionCount, absolute);
    }
    if (material || options.Quantities != 1)
        PutGroup(out, group(false, R::Prev, R::Cur, R::Diff), layout, revisionCount, absolute);
    // 工種 and 種別 rows without unit and quantities.
    if (options.UnitOutput && (row.Level == 2 || row.Level == 3))
        for (const R role : {R::Unit, R::Prev, R::Cur, R::Diff, R::Prev2, R::Cur2, R::Diff2})
            out.Clear(role);
    // The clearing comes last because it has to undo the unit and groups put above.
    return cells;
}

// ---------------------------------------------------------------- loading

// The walk over the pane: a row per node taken up, the material rows below 細別 rows.
class TSumAModel::TLoad : public ITallyVisitor
{
public:
    TLoad(TSumAModel &model, TDbTblTool &tool, ITransferProgress *progress)
        : m_model(model)
        , m_tool(tool)
        , m_progress(progress)
    {
    }
    void Reached(TVstNode *) override
    {
        if (m_progress)
            m_progress->Step();
    }
    // Deleting waits for Prune: the walk is still moving through these nodes.
    void Dropped(TVstNode *node) override { m_dropped.push_back(node); }
    void Visit(TVstNode *node, TTrObj &record, TTblTRW &rows) override
    {
        TSumARow row;
        ReadSumAItem(row, node, record, rows, m_model.m_kind, m_model.Options);
        m_model.Rows.push_back(std::move(row));
        const TSumAOptions &o = m_model.Options;
        if (record.TrLvl == 4 && o.Style == 1 && o.Level6 && o.Quantities == 0)
            AddMaterials(node, m_model.Rows.size() - 1);
    }
    // The pane loses what the walk dropped.
    void Prune()
    {
        for (TVstNode *node : m_dropped)
            node->Delete();
    }

private:
    void AddMaterials(TVstNode *node, size_t itemIndex)
    {
        // A copy: the rows added after it may move it.
        const TSumARow item = m_model.Rows[itemIndex];
        TPooledTable<TTblSLW> sheets(m_tool, std::nullopt, true);
        TPooledTable<TTblTLW> lines(m_tool, std::nullopt, true);
        TPriceRowOptions options;
        // Leaves the row's catch-all conversion rule as stored instead of overwriting it with its
        // total rounding. Reload uses the same setting, so both give the same roundings.
        options.CatchAllFromTotal = false;
        ForEachPriceRow(*sheets, *lines, item.TreeNo, item.Conversion, item.Marume, options,
                        [&](TPriceRow &price) { AddMaterial(node, item.TreeNo, price, *lines); });
        if (node->ChildCount() > 0)
            m_model.Pane.SetExpanded(node, true);
    }
    void AddMaterial(TVstNode *node, qint32 itemNo, const TPriceRow &price, TTblTLW &line)
    {
        const TCalcBlockFacts block = ReadCalcBlockFacts(line.GetString(tlwTANSLISTSANSIKI));
        TXMLTag doc;
        TagTextToDoc(line.GetString(tlwTANSLISTSANSIKI), doc);
        TXMLNode *calc =
            doc.FindRoot() ? doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")}) : nullptr;
        // The pane node gets a plain pointer to this record; m_created takes ownership below, and
        // the move doesn't change the address.
        std::unique_ptr<TTrObj> record = NewTrObj(5);
        record->TrGrp = kMaterialGroup;
        record->TrISlt = 1;
        record->TrNo = price.RowNo;
        record->TrCode = calc ? doc.ReadString(calc, QStringLiteral("%zcd")) : QString();
        record->TrNam = line.GetString(tlwTANSLISTNAME);
        record->TrKika = line.GetString(tlwTANSLISTKIKA);
        record->TrTani = block.Unit;
        record->TrMrk = quint8(record->TrMrk & ~4);
        TSumARow row;
        row.Node = m_model.Pane.AddChild(node, record->TrNam, TVstData(record.get()));
        // For a material TreeNo holds the work row number, not a tree number, and the item is in
        // ItemNo. Reload finds the row by it and Store must skip it.
        row.TreeNo = price.RowNo;
        row.ItemNo = itemNo;
        row.Level = 5;
        row.Code = record->TrCode;
        row.Name = record->TrNam;
        // The remarks column of a material shows its TrKika, and SumARowCells leaves the Kika
        // column empty.
        row.Remarks = record->TrKika;
        row.Unit = price.Unit;
        row.Marume = price.Rounding;
        row.Conversion = price.Conversion;
        ReadPriceQuantities(row, price, line, m_model.Options);
        m_model.m_created.push_back(std::move(record));
        m_model.Rows.push_back(std::move(row));
    }

    TSumAModel &m_model;
    TDbTblTool &m_tool;
    ITransferProgress *m_progress;
    std::vector<TVstNode *> m_dropped;
};

// ---------------------------------------------------------------- the model

TSumAModel::TSumAModel(TDbZQ &db, TVstTree &pane)
    : Pane(pane)
    , PaneDisp(pane, db)
    , m_db(db)
{
}

TSumAModel::~TSumAModel()
{
    // The pane's nodes point to records in m_created, so they go while the records still exist.
    Pane.Clear();
}

void TSumAModel::Choose(const TLsObj &sheet, const TSumAOptions &options)
{
    m_kind = sheet.LsTyp;
    Options = options;
    LayoutCode = SumALayoutCode(sheet.LsTyp, options);
    Layout = SumALayout(SumALayoutDigits(options));
    // Empties the layout, on which Build returns no sheet and Load stops after the heading data.
    if (LayoutCode.isEmpty())
        Layout = TSumALayout();
}

TSheetPair TSumAModel::Build(TBook &workBook, TBook &footBook, const QString &name)
{
    if (Layout.Empty())
        return {};
    // Held by pointer, so a head given to an earlier sheet keeps its address when the list grows.
    Heads.push_back(std::make_unique<TSheetHead>());
    return LaySumASheet(workBook, footBook, name, Layout, *Heads.back());
}

void TSumAModel::Load(TDbTblTool &tool, const TVstDisp &tree, TVstNode *node, int sheetType,
                      ITransferProgress *progress)
{
    Rows.clear();
    // Before m_created: the pane's nodes still point to its records.
    Pane.Clear();
    m_created.clear();
    if (const std::optional<TWorkAttributes> work = ReadOpenWork(m_db)) {
        Head.KojiName = work->KojiName;
        Head.Jigo = work->KojiJigo;
        Head.Kubn = work->KojiKubnName;
        Head.RevisionCount = work->RevisionCount;
        Head.RenkeiKubn = work->RenkeiKubn;
    }
    if (sheetType == 259 && node && node->GetParent())
        if (const TTrObj *parent = GetTrObj(node->GetParent()); parent && parent->TrLvl == 1)
            Head.Kubn = parent->TrNam;
    if (Layout.Empty())
        return;
    // Type 258 copies from the whole tree, the others from the given node. The copy is what gets
    // pruned, so the main tree keeps its nodes.
    CopyPickedUpTree(tree.Tree(), Pane, sheetType == 258 ? nullptr : node, true);
    if (progress)
        progress->Start(QStringLiteral("処理中"), QStringLiteral("処理中です。"),
                        Pane.GetTotalCount());
    TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
    TTallyWalkOptions options;
    options.UntalliedBranch = TTallyPass::Drop;
    options.UntalliedItem = TTallyPass::Drop;
    options.NotPickedUp = TTallyPass::Drop;
    options.MinLevel = 2;
    options.MaxLevel = 4;
    Rows.reserve(size_t(Pane.GetTotalCount()));
    TLoad load(*this, tool, progress);
    WalkTallied(PaneDisp, *rows, options, load);
    load.Prune();
}

void TSumAModel::Reload(TDbTblTool &tool)
{
    TPooledTable<TTblTRW> tree(tool, std::nullopt, true);
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    TPooledTable<TTblTLW> lines(tool, std::nullopt, true);
    TPriceRowOptions priceOptions;
    priceOptions.CatchAllFromTotal = false;
    for (size_t i = 0; i < Rows.size(); ++i) {
        TSumARow &row = Rows[i];
        if (row.IsMaterial())
            continue;
        tree->SelectIndex(0);
        if (!tree->FindKey({row.TreeNo}))
            continue;
        tree->ReadRecord();
        // Quantities alone are read again; the item's texts, unit and roundings keep what Rows
        // holds.
        ReadTreeQuantities(row, *tree, Options);
        if (i + 1 >= Rows.size() || !Rows[i + 1].IsMaterial())
            continue;
        // The material rows that follow the item, by their row numbers.
        ForEachPriceRow(*sheets, *lines, row.TreeNo, row.Conversion, row.Marume, priceOptions,
                        [&](TPriceRow &price) {
                            // Stops at the next item, as materials stand right behind theirs. A
                            // stored row with no match is ignored, and a loaded row with none
                            // keeps its old values.
                            for (size_t m = i + 1; m < Rows.size() && Rows[m].IsMaterial(); ++m)
                                if (Rows[m].TreeNo == price.RowNo) {
                                    Rows[m].Marume = price.Rounding;
                                    Rows[m].Conversion = price.Conversion;
                                    ReadPriceQuantities(Rows[m], price, *lines, Options);
                                }
                        });
    }
}

QString TSumAModel::StoredLayout(TDbTblTool &tool) const
{
    if (LayoutCode.isEmpty())
        return {};
    TPooledTable<TTblLIW> lists(tool, std::nullopt, true);
    lists->SelectIndex(0);
    if (!lists->FindKey({LayoutCode}))
        return {};
    lists->ReadRecord();
    return lists->GetString(liwLISTATTR);
}

void TSumAModel::WriteRow(TSheet &work, int row, const TSumARow &data, bool refresh)
{
    const TSumACells cells = SumARowCells(data, Layout, Options, Head.RevisionCount, refresh);
    for (size_t role = 0; role < cells.size(); ++role) {
        const int col = Layout.Col(TSumARole(role));
        const TSumACell &cell = cells[role];
        if (!col || !cell.Written)
            continue;
        TCellObj *target = work.CellForWrite(col, row);
        // Index 0 is the cell's main value, 1 its memo value, which holds the previous quantity in
        // a shared column.
        for (int index = 0; index < 2; ++index) {
            const TSumAValue &v = cell.V[index];
            if (v.Set && v.Number) {
                // A value that is not rounded has its digits already: half-up keeps it.
                const int kind = RoundKindToIndex(v.Kind == 0 ? 1 : v.Kind);
                (index == 0 ? target->MarumeKind : target->MemoMarumeKind) = kind;
                (index == 0 ? target->MarumeDigits : target->MemoMarumeDigits) = v.Digits;
            } else if (v.Set && index == 0 && TSumARole(role) == R::Cur) {
                // A text in the current quantity column is the existence word of a material; it is
                // centred and not treated as a number.
                target->DataType = CellCode::DtText;
                target->HAlign = CellCode::HaCenter;
            }
            // An unset value writes an empty string, which wipes what the cell held before.
            work.SetCellValue(col, row, false, false, v.Set ? v.Text : QString(), index);
        }
        // The link text goes with a calculated figure. With setting 1 an item's column holds the
        // plan, so its link is emptied rather than left pointing at another value.
        if (TSumARole(role) == R::Cur && Link && Link->Active)
            target->Texts[2] =
                cell.V[0].Set && cell.V[0].Number && (data.IsMaterial() || Options.Quantities != 1)
                    ? SumALinkText(*Link, data, cell.V[0])
                    : QString();
    }
    // The cell shows the record's TrKika, and Store writes no remarks for materials, so input here
    // would be lost.
    if (data.IsMaterial())
        if (const int col = Layout.Col(R::Remarks))
            work.CellForWrite(col, row)->Protect = CellCode::PrAll;
}

void TSumAModel::Fill(TSheet &work)
{
    const int first = work.GetFixedRows() + 1;
    PrepareSummaryRows(work, int(Rows.size()));
    for (int r = 0; r < int(Rows.size()); ++r)
        WriteRow(work, first + r, Rows[size_t(r)], false);
}

void TSumAModel::RefreshRow(TSheet &work, int row)
{
    const int i = RowIndex(work, row);
    // A row without a valid index is left alone. Passing true lets an item take its plan from the
    // calculated quantity unless it is fixed.
    if (i >= 0 && i < int(Rows.size()))
        WriteRow(work, row, Rows[size_t(i)], true);
}

int TSumAModel::RowIndex(TSheet &work, int row) const
{
    return SummaryRowIndex(work, row);
}

int TSumAModel::FindRowOfNode(TSheet &work, const TVstNode *node) const
{
    for (int row = work.GetFixedRows() + 1; row <= work.GetRowCount(); ++row) {
        const int i = RowIndex(work, row);
        if (i >= 0 && i < int(Rows.size()) && Rows[size_t(i)].Node == node)
            return row;
    }
    return -1;
}

void TSumAModel::Store(TDbTblTool &tool, TSheet *work, qint32 sheetNo, bool runActive,
                       const std::function<void(TXMLTag &)> &writeLayout,
                       const std::function<void(TXMLTag &)> &updateBlock)
{
    const int remarks = Layout.Col(R::Remarks);
    // Remarks edited in the grid are taken back into Rows before the records are written; without
    // a sheet or that column the loaded ones stand.
    if (work && remarks > 0)
        for (int row = work->GetFixedRows() + 1; row <= work->GetRowCount(); ++row)
            if (const int i = RowIndex(*work, row); i >= 0 && i < int(Rows.size()))
                Rows[size_t(i)].Remarks = work->GetCell(remarks, row, 2)->ValueText(0);
    {
        TPooledTable<TTblTRW> tree(tool, std::nullopt, true);
        tree->SelectIndex(0);
        for (const TSumARow &row : Rows) {
            // Materials are passed over: their TreeNo is a work row number and could match a
            // foreign tree record.
            if (row.Level > 4 || !tree->FindKey({row.TreeNo}))
                continue;
            tree->ReadRecord();
            TTrObj *record = GetTrObj(row.Node);
            tree->Edit();
            // With UnitOutput the unit cells of levels 2 and 3 are blank, so their stored units
            // are left as they were.
            if (!(Options.UnitOutput && (row.Level == 2 || row.Level == 3))) {
                tree->SetString(trwMSYOTANI, row.Unit);
                if (record)
                    record->TrTani = row.Unit;
            }
            SetTreeRowRounding(*tree, row.Level, row.Marume, row.Conversion);
            if (remarks > 0)
                tree->SetString(trwTEKIYO, row.Remarks);
            tree->Post();
        }
    }
    if (!runActive)
        StoreSummaryLayout(tool, LayoutCode, writeLayout);
    StoreSummaryPages(tool, sheetNo, updateBlock);
    m_db.Modified = true;
}

TSumAHidden::TSumAHidden(TDbZQ &db, const TLsObj &sheet, const TVstDisp &tree, TVstNode *node)
    : Model(db, Pane)
    , m_db(db)
    , m_sheet(sheet)
    , m_tool(std::make_unique<TDbTblTool>(&db))
{
    m_tool->SetWorkNo(db.WorkId());
    const int type = SheetKindEditor(sheet.LsTyp);
    Model.Choose(sheet, TSumAOptions::FromSettings(SumATypeIndex(type)));
    Work = Model.Build(WorkBook, FootBook, sheet.LsNam).Work;
    Model.Load(*m_tool, tree, node, type);
    if (Work)
        Model.Fill(*Work);
}

void TSumAHidden::Store(int runKind)
{
    // Counted before the transaction opens; without a sheet a default count is passed on.
    const TPageCount pages = Work ? CountPrintPages({&WorkBook}) : TPageCount();
    TMyTransaction transaction(m_db);
    // runActive is true, so the empty layout writer isn't called and the layout record stays
    // untouched.
    Model.Store(
        *m_tool, Work, m_sheet.LsNo, true, [](TXMLTag &) {},
        [&](TXMLTag &xml) {
            UpdatePrintPages(pages, m_sheet.LsLCf, true, runKind, m_sheet.LsTyp, xml);
        });
    transaction.Commit();
}

void StoreSumAHidden(TDbZQ &db, const TLsObj &sheet, const TVstDisp &tree, TVstNode *node,
                     int runKind)
{
    TSumAHidden(db, sheet, tree, node).Store(runKind);
}

} // namespace zq
