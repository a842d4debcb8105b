/*
 * Runs the quantity summary sheet: it picks a column layout from the settings, loads the tallied
 * tree rows, shows them, follows edits and writes the results back. A row keeps its quantities
 * twice, as Source from the database and as Shown in the cells, and RecalcRow brings Shown,
 * rounding rules, difference and colour back into step after a change. Options must be set before
 * Build, which fixes the layout, and Load must come before Fill. Whether the work is in revision
 * decides which columns carry the current figures and which of them take input. StoreSumMHidden
 * goes through the whole sequence with books of its own, without a visible sheet.
 */
#include "summaries/SumM.h"

#include "controls/TrNodeRules.h"
#include "controls/VstNodes.h"
#include "database/DbTblTool.h"
#include "database/DbTypes.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/Cp932.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/MainWork.h"
#include "output/XlsCtrl.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/SheetLayoutBlocks.h"
#include "summaries/PriceRows.h"
#include "summaries/SumX.h"
#include "summaries/TallyWalk.h"
#include "summaries/TenkiMdl.h"

namespace zq {

namespace {

using namespace CellCode;
using R = TSumMRole;

constexpr int kVolExistTreeFlag = 27;
constexpr int kHintFlag = 18; // with 19 (special) and 20 (changed): the rounding hint shows

// Relies on the order of the enumeration: a role placed between Calc and Diff becomes a
// right-aligned number column in LaySumMSheet.
bool IsQuantity(R role)
{
    return role >= R::Calc && role <= R::Diff;
}

// The quantity text a column shows, by role; smCount for the other columns.
TSumMText TextOf(R role)
{
    switch (role) {
    case R::Calc:
        return smCalc;
    case R::Plan:
        return smPlan;
    case R::Keiyaku:
        return smKeiyaku;
    case R::ChgCalc:
        return smChgCalc;
    case R::ChgPlan:
        return smChgPlan;
    case R::ChgKeiyaku:
        return smChgKeiyaku;
    default:
        return smCount;
    }
}

// Calculated columns are treated apart in Normalise: the conversion factor applies to them, and
// their rule does not depend on the size of the value.
bool IsCalculated(R role)
{
    return role == R::Calc || role == R::ChgCalc;
}

// The conversion's unit stands for the item's: its rounding rules the shown values.
bool ConvertsUnit(const TSumARow &item)
{
    return ConversionChangesUnit(item.Conversion, item.Unit);
}

QString Plain(Extended value)
{
    return FloatToPlainStr(value);
}

} // namespace

TSumMOptions TSumMOptions::FromSettings()
{
    const TZQRegistry &s = GlobalSettings;
    TSumMOptions o;
    o.Contract = s.BasicSumStyle_6;
    // The contract layout wins over A4, as its thirteen columns have no A4 form. SumMLayout
    // applies the same rule again for options that were filled in some other way.
    o.A4 = s.BasicSumMStyleA4 && !o.Contract;
    o.DiffStyle = s.BasicSumStyle_08000;
    o.PlanNumCal = s.BasicSumMPlanNumCal;
    o.AbsoluteVal = s.BasicAbsoluteVal;
    o.UnitOutput = s.BasicUnitOutput;
    o.VolExist = s.BasicVolExist;
    return o;
}

// Columns count from 1, so 0 is free to mean that this layout lacks the role. Callers test for it
// before touching a cell; Keiyaku, for instance, exists only in the contract layout.
int TSumMLayout::Col(TSumMRole role) const
{
    for (size_t i = 0; i < Columns.size(); ++i)
        if (Columns[i].Role == role)
            return int(i) + 1;
    return 0;
}

TSumMLayout SumMLayout(const TSumMOptions &options)
{
    TSumMLayout l;
    l.Contract = options.Contract;
    l.A4 = options.A4 && !options.Contract;
    if (l.Contract) {
        l.Columns = {{R::Kosy, 15},      {R::Syub, 15},    {R::Saib, 15},       {R::Kika, 44},
                     {R::Tani, 8},       {R::Calc, 10},    {R::Plan, 10},       {R::Keiyaku, 10},
                     {R::ChgCalc, 10},   {R::ChgPlan, 10}, {R::ChgKeiyaku, 10}, {R::Diff, 10},
                     {R::Tekiyo, 26.63L}};
    } else if (l.A4) {
        // In the layouts without contract columns the difference stands before the changed design
        // quantity, not after it. Code elsewhere must therefore find columns through Col and not
        // by counting on from a neighbour.
        l.Columns = {{R::Kosy, 12},    {R::Syub, 12},      {R::Saib, 12},   {R::Kika, 18},
                     {R::Tani, 6},     {R::Calc, 9.5L},    {R::Plan, 9.5L}, {R::ChgCalc, 9.5L},
                     {R::Diff, 9.75L}, {R::ChgPlan, 9.5L}, {R::Tekiyo, 18}};
        l.HeaderRows = 3;
        l.RowsPerPage = 10;
        l.DataHeight = 42;
        l.HeadFontSize = 9;
        l.DataFontSize = 8;
    } else {
        l.Columns = {{R::Kosy, 15}, {R::Syub, 15},    {R::Saib, 15},  {R::Kika, 44},
                     {R::Tani, 8},  {R::Calc, 14},    {R::Plan, 14},  {R::ChgCalc, 14},
                     {R::Diff, 14}, {R::ChgPlan, 14}, {R::Tekiyo, 28}};
    }
    return l;
}

// Gives the heading texts from the top row down. The difference column returns its own two or
// three lines at once; the other roles put their name in the last heading row and leave the rest
// empty unless a group heading belongs there.
QStringList SumMHeadings(const TSumMLayout &layout, TSumMRole role, int revision, int diffStyle)
{
    const auto S = [](const char16_t *text) { return QString::fromUtf16(text); };
    QString bottom;
    switch (role) {
    case R::Kosy:
        bottom = S(u"工　種");
        break;
    case R::Syub:
        bottom = S(u"種　別");
        break;
    case R::Saib:
        bottom = S(u"細　別");
        break;
    case R::Kika:
        bottom = S(u"規　　格");
        break;
    case R::Tani:
        bottom = S(u"単位");
        break;
    case R::Calc:
        bottom = S(u"計算数量");
        break;
    case R::Plan:
        bottom = S(u"設計数量");
        break;
    case R::Keiyaku:
    case R::ChgKeiyaku:
        bottom = S(u"契約値");
        break;
    case R::ChgCalc:
        bottom = layout.Contract ? S(u"計算数量") : S(u"数量");
        break;
    case R::ChgPlan:
        bottom = layout.Contract ? S(u"設計数量") : S(u"変更設計数量");
        break;
    case R::Tekiyo:
        bottom = S(u"摘　　要");
        break;
    case R::Diff: {
        if (layout.Contract)
            return {QString(), S(u"増減")};
        // The two halves name the operands that RecalcRow subtracts: style 0 compares design with
        // design, 1 calculated with calculated, 2 the changed calculated quantity with the
        // original design one.
        const QString first = diffStyle == 1 ? S(u"元計算数量と") : S(u"元設計数量と");
        if (layout.A4)
            return {first, diffStyle == 0 ? S(u"変更設計") : S(u"変更出来高"), S(u"数量の差")};
        return {first, diffStyle == 0 ? S(u"変更設計数量の差") : S(u"変更出来高数量の差")};
    }
    }
    // One entry for each heading row. The code below needs at least two, since it also writes the
    // entry before the last.
    QStringList out(layout.HeaderRows);
    out.back() = bottom;
    if (role == R::Calc)
        out.front() = S(u"元数量");
    // 第n回 変更 spans the changed columns at the top; 変更出来高 stands right above 数量.
    if (role == R::ChgCalc && layout.Contract)
        out.front() = QStringLiteral("第%1回　変更").arg(revision);
    else if (role == R::ChgCalc)
        out[out.size() - 2] = S(u"変更出来高");
    // With two heading rows 変更出来高 lands in the first entry, with the three of A4 in the second, so
    // it touches the name below it in both.
    return out;
}

TSheetPair LaySumMSheet(TBook &workBook, TBook &footBook, const QString &name,
                        const TSumMLayout &layout, TSheetHead &head, int revision, int diffStyle)
{
    const int cols = int(layout.Columns.size());
    TSheetPair pair = NewDesignSheet(workBook, footBook, name, 0, cols, layout.RowsPerPage, 3,
                                     layout.HeaderRows, 1, 1);
    TSheet &work = *pair.Work;
    // Calculation stays off on both sheets while cells are laid out and is switched on again just
    // before the return.
    work.AutoCalc = pair.Foot->AutoCalc = 0;
    AddSummaryRoundingItems(work);
    work.Options = TSheetOptions(work.Options & ~(tsColsSelect | tsAutoRowsInsert));
    work.CursorDir = 0;
    work.PaperOrient = 0;
    work.PaperSize = layout.A4 ? 9 : 8;
    for (const THeadItem item : {hiKoji, hiJigo, hiKubn})
        head.Items[item] = 3;
    for (const THeadItem item : {hiKosy, hiSyub, hiSaib, hiKika, hiMsyo, hiTani})
        head.Items[item] = 0;
    // The sheet keeps the address of the head, so the caller's object has to live as long as the
    // sheet does.
    work.HeadRecord = &head;
    const int top = layout.HeaderRows;
    const int data = top + 1;
    for (int row = 1; row <= top; ++row)
        work.GetRowRecord(row, 1)->Size = layout.A4 ? 13 : 18;
    work.GetRowRecord(data, 1)->Size = layout.DataHeight;
    // The spanning top headings: 元数量, and 第n回 変更 in the contract layout.
    const int spanLast = layout.Col(layout.Contract ? R::Keiyaku : R::Plan);
    const int changedLast = layout.Col(R::ChgKeiyaku);
    for (int c = 1; c <= cols; ++c) {
        const R role = layout.Columns[size_t(c - 1)].Role;
        TListObj *rec = work.GetColRecord(c, 1);
        rec->Size = layout.Columns[size_t(c - 1)].Width;
        TCellObj *def = rec->DefCell.get();
        def->VAlign = VaBottom;
        def->HAlign = role == R::Tani ? HaCenter : HaLeft;
        def->DataType = DtText;
        // This is the column's default. WriteRow later sets protection row by row, depending on
        // whether the work is in revision.
        def->Protect = role == R::Plan || role == R::Keiyaku || role == R::Tekiyo ? 0 : PrAll;
        if (IsQuantity(role)) {
            def->HAlign = HaRight;
            def->DataType = DtNumber;
        }
        const QStringList headings = SumMHeadings(layout, role, revision, diffStyle);
        for (int row = 1; row <= top; ++row) {
            TCellObj *cell = work.CellForWrite(c, row);
            cell->Protect = 0;
            cell->VAlign = VaCenter;
            cell->HAlign = HaCenter;
            cell->DataType = DtText;
            cell->FontSize = role == R::Diff && !layout.A4 ? 9 : layout.HeadFontSize;
            const QString text = headings.value(row - 1);
            if (!text.isEmpty())
                work.SetCellValue(c, row, false, false, text, 0);
        }
        // Columns under a group heading keep the line below row 1, which parts the group from its
        // columns. The others drop it so that their stacked texts read as one heading.
        const bool spanned = (c >= layout.Col(R::Calc) && c <= spanLast) ||
                             (changedLast && c >= layout.Col(R::ChgCalc) && c <= changedLast);
        if (!spanned)
            work.CellForWrite(c, 1)->Borders[bsBottom].Style = -1;
        if (layout.A4)
            work.CellForWrite(c, 2)->Borders[bsBottom].Style = -1;
        TCellObj *cell = work.CellForWrite(c, data);
        cell->FontSize = layout.DataFontSize;
        if (role == R::Kosy || role == R::Syub || role == R::Saib) {
            cell->InputLength = 30;
            cell->WrapWidth = 16;
        } else if (role == R::Kika || role == R::Tekiyo) {
            cell->InputLength = 90;
            cell->WrapWidth = layout.A4 ? 24 : role == R::Kika ? 48 : 30;
        }
    }
    // The merge counts the columns added to the first one: in the contract layout 元数量 starts in
    // column 6 and ends in 8, so 2 are added.
    const int calc = layout.Col(R::Calc);
    if (spanLast > calc)
        work.MergeCells(calc, 1, 0, spanLast - calc);
    if (changedLast)
        work.MergeCells(layout.Col(R::ChgCalc), 1, 0, changedLast - layout.Col(R::ChgCalc));
    // The widths are copied once the work sheet has its own, so that the foot's columns line up
    // with those above.
    for (int c = 1; c <= cols; ++c)
        pair.Foot->GetColRecord(c, 1)->Size = work.GetColRecord(c, 0)->Size;
    work.AutoCalc = pair.Foot->AutoCalc = 1;
    return pair;
}

// ---------------------------------------------------------------- loading

namespace {

// The quantities of Row as its cells' sources; the design ones only With Plan.
void SetSources(TSumMRow &row, bool changed, bool withPlan)
{
    const TSumARow &i = row.Item;
    const bool vol = i.VolExist;
    // For a row counted by existence the volume takes the place of each quantity, calculated,
    // design and contract alike. Without withPlan the two design sources keep what they had.
    auto set = [&](TSumMText text, Extended volume, Extended value) {
        if (withPlan || (text != smPlan && text != smChgPlan))
            row.Source[text] = Plain(vol ? volume : value);
    };
    // Before any revision the current figures belong in the original columns and the changed ones
    // stay unset. In a revision the original columns take the previous figures and the changed
    // ones the current.
    if (!changed) {
        set(smCalc, i.CurVol, i.CurCalc);
        set(smPlan, i.CurVol, i.CurPlan);
        set(smKeiyaku, i.CurVol, row.CurKeiyaku);
        return;
    }
    set(smCalc, i.PrevVol, i.PrevCalc);
    set(smPlan, i.PrevVol, i.PrevPlan);
    set(smKeiyaku, i.PrevVol, row.PrevKeiyaku);
    set(smChgCalc, i.CurVol, i.CurCalc);
    set(smChgPlan, i.CurVol, i.CurPlan);
    set(smChgKeiyaku, i.CurVol, row.CurKeiyaku);
}

} // namespace

// Turns the tree walk into rows: a visited node becomes one entry in Rows, in walk order, and a
// rejected node is noted for later removal.
class TSumMModel::TLoad : public ITallyVisitor
{
public:
    explicit TLoad(TSumMModel &model)
        : m_model(model)
    {
    }
    // Only noted here, since deleting a node during the walk would pull the tree from under it.
    // Prune deletes them afterwards.
    void Dropped(TVstNode *node) override { m_dropped.push_back(node); }
    void Visit(TVstNode *node, TTrObj &record, TTblTRW &rows) override
    {
        TSumMRow row;
        TSumAOptions item;
        item.VolExist = m_model.Options.VolExist;
        ReadSumAItem(row.Item, node, record, rows, skOriginalSummary, item);
        // The option alone is not enough: the tree row must carry its own flag too. This has to be
        // settled before SetSources, which picks volumes or quantities by it.
        row.Item.VolExist = m_model.Options.VolExist && rows.GetFlag(kVolExistTreeFlag) == 1;
        row.PrevKeiyaku = rows.GetFloat(trwZENKKEIYAKNUM);
        row.CurKeiyaku = rows.GetFloat(trwKONKKEIYAKNUM);
        row.Tekiyo = rows.GetString(trwPLANTEKIYO);
        row.RoundingChanged = rows.GetFlag(trfRoundingChanged) != 0;
        row.Special = rows.GetFlag(kHintFlag) != 0 || rows.GetFlag(trfSpecial) != 0;
        TXMLTag doc;
        TagTextToDoc(row.Item.Block, doc);
        // The block may be empty or lack this node; both marks then keep their defaults.
        TXMLNode *calc =
            doc.FindRoot() ? doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")}) : nullptr;
        if (calc) {
            // The mere presence of a text counts, not its value. Store writes an empty text to
            // take the mark away again.
            row.Manual = !doc.ReadString(calc, QStringLiteral("%inp_plannum")).isEmpty();
            row.Estimate = !doc.ReadString(calc, QStringLiteral("%ren_plannum")).isEmpty();
        }
        SetSources(row, m_model.Changed(), true);
        // Both start equal. Shown then follows the cells, while Source keeps the figures as read,
        // before conversion.
        row.Shown = row.Source;
        m_model.Rows.push_back(std::move(row));
    }
    void Prune()
    {
        for (TVstNode *node : m_dropped)
            node->Delete();
    }

private:
    TSumMModel &m_model;
    std::vector<TVstNode *> m_dropped;
};

TSumMModel::TSumMModel(TDbZQ &db, TVstTree &pane)
    : Pane(pane)
    , PaneDisp(pane, db)
    , m_db(db)
{
}

// The pane belongs to the caller and has to outlive the model, which empties it here.
TSumMModel::~TSumMModel()
{
    Pane.Clear();
}

TSheetPair TSumMModel::Build(TBook &workBook, TBook &footBook, const QString &name, int revision)
{
    Layout = SumMLayout(Options);
    // The sheet holds a plain pointer to its head. Keeping heads behind unique pointers leaves
    // their addresses unchanged when the vector grows.
    Heads.push_back(std::make_unique<TSheetHead>());
    return LaySumMSheet(workBook, footBook, name, Layout, *Heads.back(), revision,
                        Options.DiffStyle);
}

void TSumMModel::Load(TDbTblTool &tool, const TVstDisp &tree)
{
    // Rows hold pointers to nodes of the pane, so they go before the nodes do.
    Rows.clear();
    Pane.Clear();
    // Without an open work the head keeps its previous values.
    if (const std::optional<TWorkAttributes> work = ReadOpenWork(m_db)) {
        Head.KojiName = work->KojiName;
        Head.Jigo = work->KojiJigo;
        Head.Kubn = work->KojiKubnName;
        Head.RevisionCount = work->RevisionCount;
        Head.RenkeiKubn = work->RenkeiKubn;
    }
    CopyPickedUpTree(tree.Tree(), Pane, nullptr, true);
    TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
    TTallyWalkOptions options;
    // What is not tallied or not picked up is dropped from the copied tree as well as from the
    // rows, so pane and sheet show the same items. Only levels 2 to 4 are walked, matching the
    // three name columns.
    options.UntalliedBranch = TTallyPass::Drop;
    options.UntalliedItem = TTallyPass::Drop;
    options.NotPickedUp = TTallyPass::Drop;
    options.MinLevel = 2;
    options.MaxLevel = 4;
    TLoad load(*this);
    WalkTallied(PaneDisp, *rows, options, load);
    load.Prune();
}

// Finds the row whose rounding hint applies at a cell, or null. Only level 4 rows that are special
// or have a changed rounding qualify, and only between the 細別 and 摘要 columns. The pointer is into
// Rows and ends with the next Load.
const TSumMRow *TSumMModel::HintRow(TSheet &work, int col, int row) const
{
    const int index = RowIndex(work, row);
    if (index < 0 || index >= int(Rows.size()) || col < Layout.Col(R::Saib) ||
        col > Layout.Col(R::Tekiyo))
        return nullptr;
    const TSumMRow &data = Rows[size_t(index)];
    if (!data.Item.Node || data.Item.Level != 4 || !(data.Special || data.RoundingChanged))
        return nullptr;
    return &data;
}

int TSumMModel::CalculatedCol() const
{
    return Layout.Col(Changed() ? R::ChgCalc : R::Calc);
}

void TSumMModel::SetCalculatedInput(TSheet &work, bool direct)
{
    const int col = CalculatedCol();
    if (!col)
        return;
    const uint8_t protect = direct ? 0 : PrAll;
    // Changes the column default as well as the existing cells. Level 2 and 3 rows under
    // UnitOutput are passed over below, as WriteRow locked them and their cells are meant to stay
    // blank.
    work.GetColRecord(col, 1)->DefCell->Protect = protect;
    for (int row = work.GetFixedRows() + 1; row <= work.GetRowCount(); ++row) {
        const int index = RowIndex(work, row);
        if (index < 0 || index >= int(Rows.size()))
            continue;
        const int level = Rows[size_t(index)].Item.Level;
        if (!(Options.UnitOutput && (level == 2 || level == 3)))
            work.CellForWrite(col, row)->Protect = protect;
    }
}

int TSumMModel::EditablePlanCol() const
{
    return Layout.Col(Changed() ? R::ChgPlan : R::Plan);
}

void TSumMModel::Fill(TSheet &work)
{
    const int first = work.GetFixedRows() + 1;
    // The rows must be prepared before writing: the entries then go one by one below the headings
    // in the order of Rows.
    PrepareSummaryRows(work, int(Rows.size()));
    for (int r = 0; r < int(Rows.size()); ++r)
        WriteRow(work, first + r, Rows[size_t(r)]);
}

void TSumMModel::WriteRow(TSheet &work, int row, TSumMRow &data)
{
    const TSumARow &i = data.Item;
    const auto put = [&](R role, const QString &text) {
        if (const int col = Layout.Col(role))
            work.SetCellValue(col, row, false, false, text, 0);
    };
    // The level chooses which of the three name columns gets the name; the other two are not
    // written, which produces the staircase look.
    switch (i.Level) {
    case 2:
        put(R::Kosy, i.Name);
        break;
    case 3:
        put(R::Syub, i.Name);
        break;
    case 4:
        put(R::Saib, i.Name);
        break;
    default:
        break;
    }
    put(R::Kika, i.Kika);
    put(R::Tani, i.Unit);
    put(R::Tekiyo, data.Tekiyo);
    const bool changed = Changed();
    for (const R role : {R::Calc, R::Plan, R::Keiyaku, R::ChgCalc, R::ChgPlan, R::ChgKeiyaku}) {
        const int col = Layout.Col(role);
        if (!col)
            continue;
        // Outside a revision the changed columns are skipped, so no figure appears in them.
        const bool current = role == R::ChgCalc || role == R::ChgPlan || role == R::ChgKeiyaku;
        if (current && !changed)
            continue;
        put(role, data.Shown[TextOf(role)]);
    }
    // The design and contract column of the revision take input.
    const auto protect = [&](R role, bool open) {
        if (const int col = Layout.Col(role))
            work.CellForWrite(col, row)->Protect = open ? 0 : PrAll;
    };
    protect(R::Plan, !changed);
    protect(R::ChgPlan, changed);
    protect(R::Keiyaku, !changed);
    protect(R::ChgKeiyaku, changed);
    // With UnitOutput the upper levels show only name, 規格 and remark. Everything from the unit to
    // the difference is blanked and locked, and the return keeps RecalcRow from being asked to
    // fill it.
    if (Options.UnitOutput && (i.Level == 2 || i.Level == 3)) {
        const int last = Layout.Col(R::Tekiyo) - 1;
        for (int col = Layout.Col(R::Tani); col <= last; ++col) {
            work.SetCellValue(col, row, false, false, QString(), 0);
            work.CellForWrite(col, row)->Protect = PrAll;
        }
        return;
    }
    if (Link && Link->Active)
        if (const int col = Layout.Col(changed ? R::ChgCalc : R::Calc))
            work.CellForWrite(col, row)->Texts[2] = SumMLinkText(*Link, i);
    // The cells now hold quantities as stored, so building is passed to have the conversion factor
    // applied once.
    RecalcRow(work, row, rcBuilding);
}

// Settles the rounding rule of one quantity cell and rewrites its number. The number is not
// rounded here: the cell gets the full value along with kind and digits, so a later change of rule
// loses nothing. Later cases override earlier ones, from the item's rule through conversion and
// lump sum to existence.
void TSumMModel::Normalise(TSheet &work, int col, int row, TSumMRow &data, bool calculated,
                           bool building)
{
    const TSumARow &i = data.Item;
    TCellObj *cell = work.CellForWrite(col, row);
    const QString text = cell->ValueText(0);
    // An empty cell is left alone after an edit. While building it still receives a rule, but the
    // last step keeps it empty instead of turning it into 0.
    if (text.trimmed().isEmpty() && !building)
        return;
    Extended value = NumberTextValue(text);
    uint8_t kind = i.Marume.A.Kind;
    int32_t digits = i.Marume.A.Digits;
    const bool converts = ConvertsUnit(i);
    if (converts) {
        kind = i.Conversion.ConvKind;
        digits = i.Conversion.ConvDigits;
        // A stored 250 with a factor of 100 becomes 2.5. Only building divides, because the cell
        // already holds the converted value afterwards and would shrink with every recalculation.
        if (building && calculated)
            value /= AtLeastOne(i.Conversion.Factor);
    }
    // The rule for design and contract quantities depends on the value itself, so it is chosen
    // after the conversion question is settled.
    if (!calculated && !i.VolExist)
        SumARoundingForValue(i, value, kind, digits);
    // Here the value changes as well as the rule: 0.3 becomes 1, and 0 stays 0.
    if (IsLumpSum(i.Unit)) {
        value = value != 0 ? 1 : 0;
        kind = 1;
        digits = 0;
    }
    if (i.VolExist) {
        kind = 2;
        digits = 0;
    }
    cell->MarumeKind = RoundKindToIndex(kind == 0 ? 1 : kind);
    cell->MarumeDigits = digits;
    if (!text.trimmed().isEmpty())
        work.SetCellValue(col, row, false, false, Plain(value), 0);
}

// Brings one sheet row and its entry in Rows into agreement. With rcEdited it first judges what
// was typed in the design column; with rcBuilding it treats the calculated cells as unconverted.
// With neither it only applies rules and refreshes what depends on them. Rows outside the model
// are ignored.
void TSumMModel::RecalcRow(TSheet &work, int row, int flags)
{
    const int index = RowIndex(work, row);
    if (index < 0 || index >= int(Rows.size()))
        return;
    TSumMRow &data = Rows[size_t(index)];
    TSumARow &i = data.Item;
    if (Options.UnitOutput && (i.Level == 2 || i.Level == 3))
        return;
    // Existence comes first, then an active conversion's unit, then the item's own. Only the cell
    // changes; i.Unit stays as it was.
    if (const int col = Layout.Col(R::Tani))
        work.SetCellValue(col, row, false, false,
                          i.VolExist            ? QStringLiteral("式")
                          : i.Conversion.Active ? i.Conversion.Unit
                                                : i.Unit,
                          0);
    const bool changed = Changed();
    const int planCol = EditablePlanCol();
    const TSumMText planText = changed ? smChgPlan : smPlan;
    if (flags & rcEdited) {
        // Read before Normalise rewrites the cell, as the text itself tells whether the user
        // emptied it.
        const QString typed = planCol ? work.GetCell(planCol, row, 2)->ValueText(0) : QString();
        if (planCol) {
            Normalise(work, planCol, row, data, false, false);
            const QString now = work.GetCell(planCol, row, 2)->ValueText(0);
            if (typed.trimmed().isEmpty()) {
                // Emptying the cell gives up the fixed value: with both marks gone, the next
                // transfer fills the design quantity from the calculated one.
                data.Manual = data.Estimate = false;
            } else if (NumberTextValue(now) != NumberTextValue(data.Shown[planText])) {
                // Numbers are compared, not texts, so typing 12.50 over 12.5 leaves the marks
                // alone. A different number counts as manual and ends the estimate.
                data.Manual = true;
                data.Estimate = false;
            }
            data.Shown[planText] = typed.trimmed().isEmpty() ? QString() : now;
        }
    }
    // Rules come before the difference, since its operands are rounded by the kind and digits that
    // this loop puts into the cells.
    for (const R role : {R::Calc, R::Plan, R::Keiyaku, R::ChgCalc, R::ChgPlan, R::ChgKeiyaku}) {
        const bool current = role == R::ChgCalc || role == R::ChgPlan || role == R::ChgKeiyaku;
        if (const int col = Layout.Col(role); col && (!current || changed))
            Normalise(work, col, row, data, IsCalculated(role), flags & rcBuilding);
    }
    for (const R role : {R::Calc, R::Plan, R::Keiyaku, R::ChgCalc, R::ChgPlan, R::ChgKeiyaku})
        if (const int col = Layout.Col(role))
            data.Shown[TextOf(role)] = work.GetCell(col, row, 2)->ValueText(0);
    if (const int diff = Layout.Col(R::Diff)) {
        if (!changed) {
            work.SetCellValue(diff, row, false, false, QString(), 0);
        } else {
            const auto operand = [&](R role) {
                const TCellObj *c = work.GetCell(Layout.Col(role), row, 2);
                // Each side is rounded first, so the difference agrees with the printed figures:
                // at two decimals half up 12.346 and 10.344 print as 12.35 and 10.34 and differ by
                // 2.01, not by 2.00.
                return RoundValue(RoundKindFromIndex(c->MarumeKind), c->MarumeDigits,
                                  NumberTextValue(c->ValueText(0)));
            };
            Extended d = 0;
            switch (Options.DiffStyle) {
            case 1:
                d = operand(R::ChgCalc) - operand(R::Calc);
                break;
            case 2:
                d = operand(R::ChgCalc) - operand(R::Plan);
                break;
            default:
                d = operand(R::ChgPlan) - operand(R::Plan);
                break;
            }
            // Applies to lump sums only: an item that falls away gives 0 less 1, shown as 1. Other
            // units keep their sign.
            if (Options.AbsoluteVal && IsLumpSum(i.Unit))
                d = std::fabs(std::trunc(d));
            const TCellObj *calc = work.GetCell(Layout.Col(R::Calc), row, 2);
            TCellObj *cell = work.CellForWrite(diff, row);
            // The difference borrows the rounding rule of the original calculated cell, whichever
            // operands were subtracted.
            cell->MarumeKind = calc->MarumeKind;
            cell->MarumeDigits = calc->MarumeDigits;
            work.SetCellValue(diff, row, false, false, Plain(d), 0);
        }
    }
    // A manual value outranks an estimate when both marks are set; -1 takes the colour off again.
    if (planCol)
        work.CellForWrite(planCol, row)->FontColor = data.Manual     ? kManualColor
                                                     : data.Estimate ? kEstimateColor
                                                                     : -1;
}

// Carries quantities across each row, from calculated to design and, in the contract layout, from
// design to contract. It reads and writes the cells themselves, so each step sees the result of
// the one before.
void TSumMModel::TransferRowQuantities(TSheet &work)
{
    const int first = work.GetFixedRows() + 1;
    for (int row = first; row <= work.GetRowCount(); ++row) {
        const int index = RowIndex(work, row);
        if (index < 0)
            continue;
        TSumMRow &data = Rows[size_t(index)];
        const TSumARow &i = data.Item;
        const auto text = [&](R role) {
            const int col = Layout.Col(role);
            return col ? work.GetCell(col, row, 2)->ValueText(0) : QString();
        };
        const auto set = [&](R role, const QString &value) {
            if (const int col = Layout.Col(role))
                work.SetCellValue(col, row, false, false, value, 0);
        };
        // A manual or estimated design quantity is kept. The contract quantity still follows it.
        const bool fixed = data.Manual || data.Estimate;
        if (!Changed()) {
            if (!fixed)
                set(R::Plan, text(R::Calc));
            if (Layout.Contract)
                set(R::Keiyaku, text(R::Plan));
        } else {
            if (!fixed) {
                QString value = text(R::ChgCalc);
                // A level 4 item takes the value chosen from its conversion and rounding together
                // with three quantities: original calculated, changed calculated and original
                // design. Lump sums, judged by the unit shown in the cell, and upper levels copy
                // the changed calculated quantity.
                if (i.Level == 4 && !IsLumpSum(text(R::Tani)))
                    value = Plain(ChooseTrCnvValue(
                        i.Conversion, i.Marume, i.Unit, NumberTextValue(text(R::Calc)),
                        NumberTextValue(value), NumberTextValue(text(R::Plan))));
                set(R::ChgPlan, value);
            }
            if (Layout.Contract)
                set(R::ChgKeiyaku, text(R::ChgPlan));
        }
        // No flags: the cells are already converted, so they must not be divided again, and a
        // transferred value must not be marked as manual.
        RecalcRow(work, row, 0);
    }
}

// Gives the sheet row showing the node, or -1 when none does. Rows that stand for no model entry
// have a negative index and are passed over.
int TSumMModel::FindRowOfNode(TSheet &work, const TVstNode *node) const
{
    for (int row = work.GetFixedRows() + 1; row <= work.GetRowCount(); ++row)
        if (const int i = RowIndex(work, row); i >= 0 && Rows[size_t(i)].Item.Node == node)
            return row;
    return -1;
}

void TSumMModel::Store(TDbTblTool &tool, TSheet &work, qint32 sheetNo, const QString &sheetCode,
                       bool runActive, const std::function<void(TXMLTag &)> &writeLayout,
                       const std::function<void(TXMLTag &)> &updateBlock)
{
    const auto value = [&](R role, int row) {
        const int col = Layout.Col(role);
        // A role the layout lacks counts as 0, so callers guard the contract fields by
        // Layout.Contract before storing.
        return col ? NumberTextValue(work.GetCell(col, row, 2)->ValueText(0)) : Extended(0);
    };
    {
        // The block gives the pooled table back before the layout and pages are stored.
        TPooledTable<TTblTRW> records(tool, std::nullopt, true);
        ForEachTreeRow(*records, work, [&](int row, TSumMRow &data, TTblTRW &tree) {
            TSumARow &i = data.Item;
            tree.Edit();
            // Blanked upper-level rows would be read as 0 and overwrite their stored quantities,
            // so only rounding and remark are stored for them.
            if (!(Options.UnitOutput && (i.Level == 2 || i.Level == 3))) {
                const bool changed = Changed();
                const Extended plan = value(changed ? R::ChgPlan : R::Plan, row);
                if (!changed) {
                    tree.SetFloat(trwKONKPLANNUM, plan);
                    if (Layout.Contract)
                        tree.SetFloat(trwKONKKEIYAKNUM, value(R::Keiyaku, row));
                } else {
                    // In a revision the original design column goes to the previous field and the
                    // changed one to the current field. Before it, the only design column is
                    // itself the current one.
                    tree.SetFloat(trwZENKPLANNUM, value(R::Plan, row));
                    tree.SetFloat(trwKONKPLANNUM, plan);
                    if (Layout.Contract) {
                        tree.SetFloat(trwZENKKEIYAKNUM, value(R::Keiyaku, row));
                        tree.SetFloat(trwKONKKEIYAKNUM, value(R::ChgKeiyaku, row));
                    }
                }
                tree.SetString(trwMSYOTANI, i.Unit);
                // The node in the pane carries the unit too and is kept equal to the table.
                if (TTrObj *record = GetTrObj(i.Node))
                    record->TrTani = i.Unit;
                TXMLTag doc;
                TagTextToDoc(tree.GetString(trwTREESANSIKI), doc);
                TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blcalc")});
                // The text is what Load reads back as the manual mark, so a row without it must
                // store an empty one.
                doc.WriteString(calc, data.Manual ? Plain(plan) : QString(),
                                QStringLiteral("%inp_plannum"));
                // An estimate is only taken away here; one that still holds keeps the text already
                // in the block.
                if (!data.Estimate)
                    doc.WriteString(calc, QString(), QStringLiteral("%ren_plannum"));
                i.Block = doc.GetTagText();
                tree.SetString(trwTREESANSIKI, i.Block);
            }
            SetTreeRowRounding(tree, i.Level, i.Marume, i.Conversion);
            if (const int col = Layout.Col(R::Tekiyo))
                data.Tekiyo = work.GetCell(col, row, 2)->ValueText(0);
            tree.SetString(trwPLANTEKIYO, data.Tekiyo);
            // The flag is only raised here. StoreRoundings is the place that can also lower it.
            if (data.RoundingChanged)
                tree.SetFlag(trfRoundingChanged, 1);
            tree.Post();
        });
    }
    // A hidden run leaves the stored layout as it is and updates only the pages.
    if (!runActive)
        StoreSummaryLayout(tool, sheetCode, writeLayout);
    StoreSummaryPages(tool, sheetNo, updateBlock);
    m_db.Modified = true;
}

void TSumMModel::ForEachTreeRow(TTblTRW &tree, TSheet &work,
                                const std::function<void(int, TSumMRow &, TTblTRW &)> &visit)
{
    // The lookup below goes by tree number, so the index is chosen first. Sheet rows without a
    // model entry and entries whose record is gone are skipped; for the rest the record is read
    // before visit is called.
    tree.SelectIndex(0);
    for (int row = work.GetFixedRows() + 1; row <= work.GetRowCount(); ++row) {
        const int index = RowIndex(work, row);
        if (index < 0 || index >= int(Rows.size()))
            continue;
        TSumMRow &data = Rows[size_t(index)];
        if (!tree.FindKey({data.Item.TreeNo}))
            continue;
        tree.ReadRecord();
        visit(row, data, tree);
    }
}

// Works from Rows and not from the sheet, so it needs no cells and leaves quantities and remarks
// untouched. The changed flag is written both ways, which lets a rounding return to unchanged.
void TSumMModel::StoreRoundings(TDbTblTool &tool)
{
    TPooledTable<TTblTRW> tree(tool, std::nullopt, true);
    tree->SelectIndex(0);
    for (const TSumMRow &data : Rows) {
        const TSumARow &i = data.Item;
        if (!tree->FindKey({i.TreeNo}))
            continue;
        tree->ReadRecord();
        tree->Edit();
        tree->SetString(trwMSYOTANI, i.Unit);
        if (TTrObj *record = GetTrObj(i.Node))
            record->TrTani = i.Unit;
        SetTreeRowRounding(*tree, i.Level, i.Marume, i.Conversion);
        tree->SetFlag(trfRoundingChanged, data.RoundingChanged ? 1 : 0);
        tree->Post();
    }
    m_db.Modified = true;
}

// Fetches newly calculated and contract quantities for the rows already shown. Design quantities
// stay as they are on the sheet, including those typed but not yet stored.
void TSumMModel::Refresh(TDbTblTool &tool, TSheet &work)
{
    TPooledTable<TTblTRW> records(tool, std::nullopt, true);
    ForEachTreeRow(*records, work, [&](int row, TSumMRow &data, TTblTRW &tree) {
        TSumARow &i = data.Item;
        i.PrevCalc = tree.GetFloat(trwZENKCALCNUM);
        i.CurCalc = tree.GetFloat(trwKONKCALCNUM);
        i.PrevVol = tree.GetSmallint(trwZENKVOLEXIST);
        i.CurVol = tree.GetSmallint(trwKONKVOLEXIST);
        data.PrevKeiyaku = tree.GetFloat(trwZENKKEIYAKNUM);
        data.CurKeiyaku = tree.GetFloat(trwKONKKEIYAKNUM);
        SetSources(data, Changed(), false);
        if (Options.UnitOutput && (i.Level == 2 || i.Level == 3))
            return;
        for (const R role : {R::Calc, R::Keiyaku, R::ChgCalc, R::ChgKeiyaku}) {
            const bool current = role == R::ChgCalc || role == R::ChgKeiyaku;
            if (const int col = Layout.Col(role); col && (!current || Changed())) {
                // The cell goes back to the unconverted figure first. RecalcRow divides by the
                // factor when building, and dividing the old cell would convert it twice.
                data.Shown[TextOf(role)] = data.Source[TextOf(role)];
                work.SetCellValue(col, row, false, false, data.Shown[TextOf(role)], 0);
            }
        }
        RecalcRow(work, row, rcBuilding);
    });
}

void TSumMModel::StorePriceRows(TDbTblTool &tool)
{
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    TPooledTable<TTblTLW> lines(tool, std::nullopt, true);
    // Rows whose node has no record are left out. The conversion and rounding handed on are those
    // held in Rows, so changes not yet stored count too.
    for (const TSumMRow &row : Rows)
        if (const TTrObj *node = GetTrObj(row.Item.Node))
            TransferItemPriceRows(*sheets, *lines, *node, row.Item.Conversion, row.Item.Marume,
                                  Head.RevisionCount);
}

void StoreSumMHidden(TDbZQ &db, const TLsObj &sheet, const TVstDisp &tree, int runKind)
{
    // Declared before the model, and so destroyed after it: the model's destructor still clears
    // this tree.
    TVstNodes pane;
    TSumMModel model(db, pane);
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    model.Options = TSumMOptions::FromSettings();
    TBook workBook, footBook;
    std::optional<TWorkAttributes> work = ReadOpenWork(db);
    TSheet *sheetOf =
        model.Build(workBook, footBook, sheet.LsNam, work ? work->RevisionCount : 0).Work;
    model.Load(tool, tree);
    model.Fill(*sheetOf);
    // Pages are counted after Fill, when the number of rows is final, and before Store, which
    // hands the count to the page callback.
    const TPageCount pages = CountPrintPages({&workBook});
    TMyTransaction transaction(db);
    // Passing true for runActive skips the layout, which is why the layout callback can be empty.
    // The transaction is committed only after the rows and pages are both stored.
    model.Store(
        tool, *sheetOf, sheet.LsNo, SheetKindCode(sheet.LsTyp), true, [](TXMLTag &) {},
        [&](TXMLTag &xml) {
            UpdatePrintPages(pages, sheet.LsLCf, true, runKind, sheet.LsTyp, xml);
        });
    transaction.Commit();
}

namespace {

// Text padded with blanks to Width CP932 bytes: on the left (right-aligned) or on the right.
QString PadBytes(const QString &text, int width, bool left = true)
{
    // Counts bytes, as a full-width character takes two: 総括数量 is 8 bytes and gets 12 blanks for a
    // width of 20. Longer text gets none and is not cut.
    const int pad = std::max<int>(0, width - int(Cp932Length(text)));
    return left ? QString(pad, u' ') + text : text + QString(pad, u' ');
}

QString RuleText(uint8_t kind, int32_t digits)
{
    return RoundKindName(kind) + u' ' + DigitPosName(digits);
}

} // namespace

QString SumMLinkText(const TXlsLink &link, const TSumARow &item)
{
    // Uses the same choice of rule as Normalise: when the conversion changes the unit, its kind,
    // digits and factor go into the link, otherwise the item's own rule and a factor of 1.
    if (ConvertsUnit(item))
        return FormatLinkGet(link, QStringLiteral("SumG_SUM"), item.TreeNo, -1,
                             item.Conversion.ConvKind, item.Conversion.ConvDigits,
                             item.Conversion.Factor);
    return FormatLinkGet(link, QStringLiteral("SumG_SUM"), item.TreeNo, -1, item.Marume.A.Kind,
                         item.Marume.A.Digits, 1);
}

QString BuildRoundingHint(const QString &name, const TTrCnvMarume &conversion,
                          const TMarume &rounding)
{
    const QString crlf = QStringLiteral("\r\n");
    QString hint = QStringLiteral("総括数量(設計数量) - ") + name + crlf;
    for (size_t c = 0; c < 3; ++c) {
        const QString &lower = conversion.Lower[c];
        const QString &upper = conversion.Upper[c];
        const QString from =
            lower.isEmpty() ? QString() : PadBytes(lower, 5) + QStringLiteral("以上～");
        const QString to =
            upper.isEmpty() ? QString() : PadBytes(upper, 5) + QStringLiteral("未満");
        // The widths come from the parts: 5 bytes of number plus 6 for 以上～ make 11, and 5 plus 4
        // for 未満 make 9. Together they are 20, the width given to その他 and 総括数量 below, so the rules
        // line up.
        const QString line = PadBytes(from, 11) + PadBytes(to, 9);
        if (!line.trimmed().isEmpty())
            hint += line + QStringLiteral("  ") +
                    RuleText(conversion.CaseKind[c], conversion.CaseDigits[c]);
        // Added for an unused case too, so the text keeps the same number of lines.
        hint += crlf;
    }
    hint += PadBytes(QStringLiteral("その他"), 20) + QStringLiteral("  ") +
            RuleText(conversion.AllKind, conversion.AllDigits) + crlf + crlf;
    hint += PadBytes(QStringLiteral("総括数量"), 20, false) + QStringLiteral("  ") +
            RuleText(rounding.A.Kind, rounding.A.Digits);
    return hint;
}

} // namespace zq
