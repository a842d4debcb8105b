/*
 * Fills a sheet that compares each node's design quantity with what the sections hold for it. The
 * calls run in order: Load gathers sections and rows from the tree, Build lays out an empty sheet
 * whose width follows the section count, and Fill writes values and formulas. Build and Fill both
 * derive their column numbers from Sections, so it must not change between them. Section
 * quantities are not kept in the rows; Fill reads them from each row's block text when it needs
 * them. Totals and remainders are cell formulas over the written cells.
 */
#include "summaries/SumK.h"

#include "controls/TrNodeRules.h"
#include "database/DbTblTool.h"
#include "database/DbTypes.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "formula/RPXls.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "mainwindow/MainWork.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/SheetLayout.h"
#include "summaries/PriceRows.h"
#include "summaries/SumX.h"
#include "summaries/TallyWalk.h"
#include "summaries/TenkiMdl.h"

namespace zq::summaries {

namespace {

using namespace CellCode;

constexpr int kManualColor = 48;   // 手入力
constexpr int kEstimateColor = 49; // 積算入力

// Formats with thousands grouping at the given rounding. Fill trims the result because aligned
// text can carry padding, and the cell has its own DecimalAlign.
QString Shown(Extended value, uint8_t kind, int32_t digits)
{
    return FormatRoundValue(kind, digits, kFmtAlign, value, QStringLiteral("#,##0"), 3);
}

QString Ref(int col, int row)
{
    return XlsColName(col) + XlsRowName(row);
}

// Turns the tree walk into rows: Reached only moves the progress on, while Visit appends one row,
// so Rows keeps the order of the walk. The model and the progress are borrowed and must outlive
// the walk; the progress may be null.
class TSumKLoad : public ITallyVisitor
{
public:
    TSumKLoad(TSumKModel &model, ITransferProgress *progress)
        : m_model(model)
        , m_progress(progress)
    {
    }
    void Reached(TVstNode *) override
    {
        if (m_progress)
            m_progress->Step();
    }
    void Visit(TVstNode *node, TTrObj &record, TTblTRW &rows) override
    {
        TRowObjItem row;
        TSumAOptions plain;
        plain.Quantities = 1;
        ReadSumAItem(row.Item, node, record, rows, skOriginalSummary, plain);
        row.Unit = row.Item.Conversion.Active ? row.Item.Conversion.Unit : row.Item.Unit;
        row.Quantity = row.Item.CurPlan;
        // The rounding is looked up on a copy that carries the displayed unit, so a converted row
        // rounds by its converted unit while row.Item keeps its own. Unit and Quantity must
        // therefore be set before this step.
        TSumARow forRule = row.Item;
        forRule.Unit = row.Unit;
        SumARoundingForValue(forRule, row.Quantity, row.RoundKind, row.RoundDigits);
        m_model.Rows.push_back(std::move(row));
    }

private:
    TSumKModel &m_model;
    ITransferProgress *m_progress;
};

} // namespace

// Looks up the section's entry under "%blkbsum" by its tag name. A missing root or entry gives the
// default result: quantity 0, kind 0, source 0. The block text is parsed anew on each call, so
// Fill parses it once per section of a row.
TSumKQuantity TRowObjItem::SectionQuantity(const TColObjItem &section) const
{
    TSumKQuantity q;
    TXMLTag doc;
    TagTextToDoc(Item.Block, doc);
    TXMLNode *root = doc.FindRoot();
    TXMLNode *item =
        root ? doc.FindNode(root, {QStringLiteral("%blkbsum"), section.TagName()}) : nullptr;
    if (!item)
        return q;
    TCSVList fields;
    // The fields are read by position: "12.5,1,2,1" gives quantity 12.5, the kind at list index 1,
    // 2 digits and source 1. The second field is a list index and needs converting to a kind.
    fields.SetCSVText(doc.ReadString(item, QStringLiteral("%konkplannum")));
    q.Quantity = StrToFloatSafe(fields.ReadString(0, QString()));
    q.Kind = RoundKindFromIndex(fields.ReadInteger(1, -1));
    q.Digits = fields.ReadInteger(2, 0);
    q.Source = fields.ReadInteger(3, 0);
    q.Price = StrToFloatSafe(doc.ReadString(item, QStringLiteral("%tnk")));
    // A lump-sum row only records presence: 0.4 and 7 both become 1, and 0 stays 0. Unit is the
    // displayed unit, so it must be set before this call. Source is left as read, so the cell
    // still gets its colour.
    if (IsLumpSum(Unit)) {
        q.Quantity = q.Quantity != 0 ? 1 : 0;
        q.Kind = 1;
        q.Digits = 0;
    }
    return q;
}

// Returns 0 when the block has no "%blgenk" element.
Extended TRowObjItem::UnitPrice() const
{
    TXMLTag doc;
    TagTextToDoc(Item.Block, doc);
    TXMLNode *root = doc.FindRoot();
    TXMLNode *block = root ? doc.FindNode(root, {QStringLiteral("%blgenk")}) : nullptr;
    return block ? StrToFloatSafe(doc.ReadString(block, QStringLiteral("%tnk"))) : 0;
}

void TSumKModel::Load(TDbZQ &db, TDbTblTool &tool, TVstDisp &tree, ITransferProgress *progress)
{
    Rows.clear();
    // Without an open work the head texts keep their earlier values, whereas Rows is always
    // emptied first.
    if (const std::optional<TWorkAttributes> work = ReadOpenWork(db)) {
        Head.KojiName = work->KojiName;
        Head.Jigo = work->KojiJigo;
        Head.Kubn = work->KojiKubnName;
    }
    TKBSections(db, tool).Read(Sections);
    if (progress)
        progress->Start(QStringLiteral("処理中"), QStringLiteral("処理中です。"),
                        tree.Tree().GetTotalCount());
    TPooledTable<TTblTRW> rows(tool, std::nullopt, true);
    TTallyWalkOptions options;
    options.UntalliedBranch = TTallyPass::Jump;
    options.BranchMinLevel = 1;
    options.UntalliedItem = TTallyPass::Jump;
    options.NotPickedUp = TTallyPass::Skip;
    options.MinLevel = 1;
    options.MaxLevel = 4;
    TSumKLoad load(*this, progress);
    WalkTallied(tree, *rows, options, load);
}

TSheetPair TSumKModel::Build(TBook &workBook, TBook &footBook, const QString &name)
{
    // The remainder is the last column. With two sections the count is still three, so sections
    // take columns 6 to 8, the total 9 and the remainder 10.
    const int cols = RemainderCol();
    workBook.Clear();
    footBook.Clear();
    TSheetPair pair = NewDesignSheet(workBook, footBook, name, 0, cols, 25, 0, 2, 1, 1);
    TSheet &work = *pair.Work;
    work.AutoCalc = 0;
    AddSummaryRoundingItems(work);
    work.Options = TSheetOptions(work.Options & ~(tsColsSelect | tsAutoRowsInsert));
    work.CursorDir = 0;
    work.PaperOrient = 0;
    work.PaperSize = 8; // A3
    // The sheet keeps a plain pointer to its head, so the model must outlive the sheet. Holding
    // heads by unique_ptr keeps their addresses stable when the vector grows.
    Heads.push_back(std::make_unique<TSheetHead>());
    TSheetHead &head = *Heads.back();
    for (const THeadItem item : {hiKoji, hiJigo, hiKubn})
        head.Items[item] = 3;
    for (const THeadItem item : {hiKosy, hiSyub, hiSaib, hiKika, hiMsyo, hiTani})
        head.Items[item] = 0;
    work.HeadRecord = &head;
    QStringList headings = {QString(), QStringLiteral("工事区分・工種・種別・細別"),
                            QStringLiteral("規　　格"), QStringLiteral("単位"),
                            QStringLiteral("設計数量")};
    // Padding columns get an empty heading, which keeps the list in step with the column numbers:
    // the heading of column c is entry c - 1.
    for (int s = 0; s < SectionColumnCount(); ++s)
        headings << (s < Sections.Count() ? Sections[s].KojiName : QString());
    headings << QStringLiteral("合計") << QStringLiteral("残");
    for (int row = 1; row <= 2; ++row)
        work.GetRowRecord(row, 1)->Size = 18;
    work.GetRowRecord(3, 1)->Size = 36;
    for (int c = 1; c <= cols; ++c) {
        TListObj *rec = work.GetColRecord(c, 1);
        rec->Size = c == kLevelCol                   ? 1.0L
                    : c == kNameCol || c == kKikaCol ? 30
                    : c == kUnitCol                  ? 8
                                                     : 12.75L;
        TCellObj *def = rec->DefCell.get();
        def->Protect = PrAll;
        def->HAlign = c == kLevelCol || c == kUnitCol ? HaCenter : c < kPlanCol ? HaLeft : HaRight;
        def->DataType = c == kLevelCol || c >= kPlanCol ? DtNumber : DtText;
        for (int row = 1; row <= 2; ++row) {
            TCellObj *cell = work.CellForWrite(c, row);
            cell->Protect = 0;
            cell->HAlign = HaCenter;
            cell->VAlign = VaCenter;
            cell->DataType = DtText;
            cell->FontSize = 10;
        }
        work.CellForWrite(c, 1)->Borders[bsBottom].Style = -1;
        const QString heading = headings.value(c - 1);
        // A section's name, wrapped at the CP932 bytes its column holds into two lines at most,
        // ends on the second row.
        QStringList lines = {heading};
        // The width 12.75 is cut to 12 bytes, which is six double-byte characters per line.
        if (c >= kFirstSectionCol && c < TotalCol())
            lines =
                WrapTextLines(heading, std::max(2, int(rec->Size)), 2, true, QStringLiteral("\n"))
                    .split(u'\n');
        // With a single line, front and back are the same text, so it is written on row 2 only and
        // row 1 stays empty.
        if (lines.size() > 1)
            work.SetCellValue(c, 1, false, false, lines.front(), 0);
        if (!lines.back().isEmpty())
            work.SetCellValue(c, 2, false, false, lines.back(), 0);
        TCellObj *data = work.CellForWrite(c, 3);
        data->VAlign = VaBottom;
        data->FontSize = 10;
        if (c == kNameCol || c == kKikaCol) {
            data->WrapWidth = 30;
            data->InputLength = 90;
        }
    }
    work.AutoCalc = 1;
    return pair;
}

void TSumKModel::Fill(TSheet &work)
{
    const int first = work.GetFixedRows() + 1;
    PrepareSummaryRows(work, int(Rows.size()));
    for (int r = 0; r < int(Rows.size()); ++r) {
        const TRowObjItem &data = Rows[size_t(r)];
        const TSumARow &i = data.Item;
        const int row = first + r;
        TCellObj *level = work.CellForWrite(kLevelCol, row);
        level->MarumeKind = RoundKindToIndex(1);
        level->MarumeDigits = 0;
        level->DecimalAlign = 0;
        // Level 3 indents the name by two full-width spaces; the max keeps a level of 0 from
        // asking for a negative count.
        work.SetCellValue(kLevelCol, row, false, false, QString::number(i.Level), 0);
        work.SetCellValue(kNameCol, row, false, false,
                          QString(std::max(0, i.Level - 1), QChar(0x3000)) + i.Name, 0);
        work.SetCellValue(kKikaCol, row, false, false, i.Kika, 0);
        work.SetCellValue(kUnitCol, row, false, false, data.Unit, 0);
        // Kind 0, which a section without an entry has, is stored on the cell as kind 1.
        const auto number = [&](int col, Extended value, uint8_t kind, int32_t digits) {
            TCellObj *cell = work.CellForWrite(col, row);
            cell->MarumeKind = RoundKindToIndex(kind == 0 ? 1 : kind);
            cell->MarumeDigits = digits;
            cell->DecimalAlign = 3;
            work.SetCellValue(col, row, false, false, Shown(value, kind, digits).trimmed(), 0);
        };
        number(kPlanCol, data.Quantity, data.RoundKind, data.RoundDigits);
        QStringList refs;
        // Runs over the real sections only, so padding columns stay blank and out of the sum.
        for (int s = 0; s < Sections.Count(); ++s) {
            const TSumKQuantity q = data.SectionQuantity(Sections[s]);
            const int col = kFirstSectionCol + s;
            number(col, q.Quantity, q.Kind, q.Digits);
            // Sources other than 1 and 2, including the 0 of a missing entry, set -1.
            work.CellForWrite(col, row)->FontColor = q.Source == 1   ? kManualColor
                                                     : q.Source == 2 ? kEstimateColor
                                                                     : -1;
            refs << Ref(col, row);
        }
        for (const int col : {TotalCol(), RemainderCol()}) {
            TCellObj *cell = work.CellForWrite(col, row);
            cell->MarumeKind = RoundKindToIndex(data.RoundKind == 0 ? 1 : data.RoundKind);
            cell->MarumeDigits = data.RoundDigits;
            cell->DecimalAlign = 3;
        }
        // Without sections there is nothing to add, and the total cell gets no formula. For a lump
        // sum, two sections holding 1 each add up to 2, which the IF brings back to 1; a plain sum
        // would leave a remainder of -1 against a design quantity of 1.
        if (!refs.isEmpty()) {
            const QString sum = refs.join(u'+');
            work.SetCellValue(
                TotalCol(), row, false, true,
                IsLumpSum(data.Unit) ? QStringLiteral("=IF(%1<>0,1,0)").arg(sum) : u'=' + sum, 0);
        }
        // A design quantity of 100 with sections of 40 and 35 leaves 25; the result turns negative
        // when the sections hold more than the design.
        work.SetCellValue(RemainderCol(), row, false, true,
                          QStringLiteral("=%1-%2").arg(Ref(kPlanCol, row), Ref(TotalCol(), row)),
                          0);
    }
    // Runs after the last row is written, when every cell the formulas refer to is in place; each
    // remainder depends on its row's total.
    work.RecalcAll();
}

} // namespace zq::summaries
