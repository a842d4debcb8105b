/*
 * Lays out and fills the soil summary on a body sheet and a foot sheet, with the columns taken
 * from a TDokoModel. LayDokoSheet has to run first: it makes both sheets, sets the column
 * defaults, writes the three head rows and prepares two foot rows per soil class. FillDokoSheet
 * then gives each entry of level 2 or deeper a body row and leaves its numbers to ShowDokoRow. The
 * combination columns run from 10 to just before the remark column, and heads, body and foot all
 * rely on that same range. Foot sums and balances are put in as values the model has worked out.
 */
#include "summaries/DokoSheet.h"

#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/Sheet.h"
#include "summaries/Doko.h"
#include "summaries/SumX.h"

namespace zq {

namespace {

using namespace CellCode;
using M = TDokoModel;
constexpr int kHeadRows = 3;

void SetRounding(TCellObj &cell, int digits)
{
    cell.MarumeKind = 0; // 四捨五入
    cell.MarumeDigits = digits;
}

void LayColumns(TSheet &work, int cols)
{
    // The remark column is the last one, so its number is also the column count.
    const int remark = cols;
    for (int c = 1; c <= cols; ++c) {
        TListObj *rec = work.GetColRecord(c, 1);
        TCellObj *def = rec->DefCell.get();
        def->VAlign = VaBottom;
        def->HAlign = HaRight;
        def->DataType = DtText;
        def->Protect = PrAll;
        def->FontSize = 9;
        if (c <= M::kColKika || c == remark)
            def->HAlign = HaLeft;
        else if (c == M::kColUnit)
            def->HAlign = HaCenter;
        // The tests run from left to right and lean on the ones before them. The remark column is
        // caught here by name, because its number is higher than the rate columns and it would
        // otherwise end up among the combination columns in the last branch.
        if (c <= M::kColKomoku || c == remark) {
            rec->Size = 14;
            def->InputLength = 30;
            def->WrapWidth = 16;
        } else if (c == M::kColKika) {
            rec->Size = 28;
            def->InputLength = 90;
            def->WrapWidth = 46;
        } else if (c == M::kColUnit) {
            rec->Size = 8;
        } else if (c == M::kColQuantity) {
            rec->Size = 10;
        } else if (c <= M::kColUseRate) {
            rec->Size = 9;
        } else {
            rec->Size = 11;
        }
        if (c >= M::kColQuantity && c <= M::kColUseRate) {
            def->InputLength = 20;
            def->WrapWidth = 10;
        }
        if (c >= M::kColQuantity && c < remark) {
            def->DataType = DtNumber;
            // The two rates round with 3 digits, the quantity and the combination volumes with 1.
            SetRounding(*def, c == M::kColChangeRate || c == M::kColUseRate ? 3 : 1);
        }
    }
}

// Formats a head cell and writes its text if there is one. An empty text leaves the cell's text
// alone, so LayHeader can format the whole head first and add captions later. Borders are not
// touched, so a second call keeps the lines already set.
TCellObj *Head(TSheet &work, int c, int row, const QString &text)
{
    TCellObj *cell = work.CellForWrite(c, row);
    cell->Protect = PrAll;
    cell->HAlign = HaCenter;
    cell->VAlign = VaCenter;
    cell->DataType = DtText;
    cell->FontSize = 9;
    if (!text.isEmpty())
        work.SetCellValue(c, row, false, false, text, 0);
    return cell;
}

// The fixed width of 20 keeps joined keys apart: without the padding, "AB" with "C" and "A" with
// "BC" would give the same key for row 2.
QString HeadKey(const QString &text)
{
    return text.trimmed().leftJustified(20, u' ', true);
}

// Equal work classes share one row-1 head, equal work and procurement pairs one row-2 head.
void MergeColumnHeads(TSheet &work, int first, int last)
{
    for (int row = 1; row <= 2; ++row) {
        const auto key = [&](int c) {
            QString k = HeadKey(work.GetCell(c, 1, 0)->Texts[0]);
            // Row 2 compares row 1 as well, so equal procurement heads under different work
            // classes stay separate.
            if (row == 2)
                k += HeadKey(work.GetCell(c, 2, 0)->Texts[0]);
            return k;
        };
        int start = first;
        // Goes one column past the last so that the final run is closed too. With heads A, A, B in
        // columns 10 to 12, c = 12 closes the run 10 to 11 and merges it; c = 13 closes the single
        // column 12, which needs no merge.
        for (int c = first + 1; c <= last + 1; ++c) {
            if (c <= last && key(c) == key(start))
                continue;
            if (c - 1 > start) {
                // The last argument counts the columns added to the first one: a run from 10 to 11
                // passes 1.
                work.MergeCells(start, row, 0, c - 1 - start);
                work.CellForWrite(start, row)->HAlign = HaCenterAcross;
            }
            start = c;
        }
    }
}

void LayHeader(TSheet &work, const TDokoModel &model)
{
    for (int row = 1; row <= kHeadRows; ++row)
        work.GetRowRecord(row, 1)->Size = 24;
    static const char16_t *const heads[] = {u"工　種", u"種　別", u"細  別",    u"項　目",
                                            u"規　格", u"単位",   u"総括表数量"};
    const int remark = model.RemarkColumn();
    for (int c = 1; c <= remark; ++c)
        for (int row = 1; row <= kHeadRows; ++row) {
            TCellObj *cell = Head(work, c, row, QString());
            cell->Borders[bsBottom].Style = 0;
            cell->Borders[bsRight].Style = 0;
        }
    for (int c = 1; c <= M::kColQuantity; ++c)
        Head(work, c, 2, QString::fromUtf16(heads[c - 1]));
    Head(work, remark, 2, QStringLiteral("備　考"));
    // Those columns read as one cell over their three head rows.
    for (int c : {1, 2, 3, 4, 5, 6, 7, remark})
        for (int row = 1; row <= 2; ++row)
            work.CellForWrite(c, row)->Borders[bsBottom].Style = -1;
    Head(work, M::kColChangeRate, 1, QStringLiteral("作業区分"));
    Head(work, M::kColChangeRate, 2, QStringLiteral("調達区分"));
    work.MergeCells(M::kColChangeRate, 1, 0, 1);
    work.MergeCells(M::kColChangeRate, 2, 0, 1);
    Head(work, M::kColChangeRate, 3, QStringLiteral("土量変化率"));
    Head(work, M::kColUseRate, 3, QStringLiteral("使用率"));
    for (size_t i = 0; i < model.Columns.size(); ++i) {
        const TDokoColumn &col = model.Columns[i];
        // Column i of the model stands at 10 + i, right after the nine fixed columns.
        // MergeColumnHeads gets the same range: three combinations give 10 to 12.
        const int c = 10 + int(i);
        const QString texts[] = {DokoWorkClassName(col.Work), DokoProcurementName(col.Procurement),
                                 DokoSoilClassName(col.Soil)};
        for (int row = 1; row <= kHeadRows; ++row) {
            TCellObj *cell = Head(work, c, row, texts[row - 1]);
            cell->InputLength = 20;
            cell->WrapWidth = 12;
        }
    }
    if (!model.Columns.empty())
        MergeColumnHeads(work, 10, 9 + int(model.Columns.size()));
}

void LayFoot(TSheet &work, TSheet &foot, const TDokoModel &model)
{
    const int cols = model.RemarkColumn();
    foot.Options = TSheetOptions(foot.Options | tsZeroDisp);
    for (int c = 1; c <= cols; ++c) {
        foot.GetColRecord(c, 1)->Size = work.GetColRecord(c, 0)->Size;
        TCellObj *def = foot.GetColRecord(c, 1)->DefCell.get();
        def->Protect = PrAll;
        def->FontSize = 9;
        def->VAlign = VaBottom;
        // Outside the combination columns the default is text, which includes the remark column;
        // its balance cells are changed to numbers one by one below.
        if (c >= 10 && c < cols) {
            def->DataType = DtNumber;
            def->HAlign = HaRight;
            SetRounding(*def, 1);
        } else {
            def->DataType = DtText;
        }
    }
    for (int j = 1; j <= int(model.Soils.size()); ++j) {
        const int label = M::FootLabelRow(j), value = M::FootValueRow(j);
        for (const int row : {label, value})
            foot.GetRowRecord(row, 1)->Size = 12;
        TCellObj *total = foot.CellForWrite(cols, label);
        total->HAlign = HaCenter;
        foot.SetCellValue(cols, label, false, false, QStringLiteral("（残土合計）"), 0);
        // The label and the value row read as one; columns 1 to 6 as one name.
        for (int c = 1; c <= cols; ++c)
            for (const int row : {label, value}) {
                TCellObj *cell = foot.CellForWrite(c, row);
                cell->Borders[bsBottom].Style = row == value ? 0 : -1;
                // Columns 1 to 5 lose their right line and column 6 keeps it, which closes the
                // name before the quantity column.
                cell->Borders[bsRight].Style = c <= 5 ? -1 : 0;
            }
        const QString soil = DokoSoilClassName(model.Soils[j - 1].toInt());
        // The caption is padded or cut to 12 characters. The fixed parts take 6 of them, so a soil
        // name of up to 6 characters fits whole.
        const QString caption = QString(QStringLiteral("小　　計（") + soil + QStringLiteral("）"))
                                    .leftJustified(12, u'　', true);
        // The balance is a number under its label.
        TCellObj *balance = foot.CellForWrite(cols, value);
        balance->DataType = DtNumber;
        balance->HAlign = HaRight;
        SetRounding(*balance, 1);
        TCellObj *name = foot.CellForWrite(1, value);
        name->HAlign = HaCenter;
        foot.SetCellValue(1, value, false, false, caption, 0);
        for (const int row : {label, value})
            foot.MergeCells(1, row, 0, 5);
    }
}

void Put(TSheet &work, int c, int row, const QString &text)
{
    work.SetCellValue(c, row, false, false, text, 0);
}

} // namespace

// The work sheet keeps a pointer to head, so the caller must keep head alive for as long as the
// sheet uses it. The number of foot rows is fixed here from the model's soil classes; a model with
// other soils or columns needs a new layout.
TSheetPair LayDokoSheet(TBook &workBook, TBook &footBook, const TDokoModel &model, TSheetHead &head)
{
    const int cols = model.RemarkColumn();
    TSheetPair pair = NewDesignSheet(workBook, footBook, QStringLiteral("残土集計表"), 0, cols, 20,
                                     4, kHeadRows, 0, 2 * int(model.Soils.size()));
    TSheet &work = *pair.Work;
    TSheet &foot = *pair.Foot;
    // Automatic calculation is off on both sheets while the cells are laid and comes back on once
    // the layout is complete.
    work.AutoCalc = foot.AutoCalc = 0;
    SetSummaryHead(head);
    work.HeadRecord = &head;
    AddSummaryRoundingItems(work);
    work.Options = TSheetOptions(work.Options & ~(tsColsSelect | tsAutoRowsInsert | tsMemoProc));
    work.CursorDir = 1;   // right
    work.PaperSize = 8;   // A3
    work.PaperOrient = 0; // landscape
    LayColumns(work, cols);
    LayHeader(work, model);
    LayFoot(work, foot, model);
    work.AutoCalc = foot.AutoCalc = 1;
    return pair;
}

// Writes the numbers of one row whose texts are already there. An entry without volumes returns at
// once, which leaves its number cells as they were; FillDokoSheet has blanked them beforehand.
void ShowDokoRow(TSheet &work, int row, const TModObj &e)
{
    if (!e.HasVolumes())
        return;
    Put(work, M::kColChangeRate, row, e.ChangeRate);
    Put(work, M::kColUseRate, row, e.UseRate);
    // The column default protects every cell, so the two rates are opened here, just on rows that
    // have volumes.
    for (const int c : {M::kColChangeRate, M::kColUseRate})
        work.CellForWrite(c, row)->Protect = 0;
    Put(work, M::kColQuantity, row, FormatRoundValue(1, 1, 0, e.Quantity, QStringLiteral("#0"), 0));
    // A column number of 0 or less means the entry has no such volume column, and nothing is
    // written for it.
    if (e.UseCol > 0)
        Put(work, e.UseCol, row, e.UseQty);
    if (e.WasteCol > 0)
        Put(work, e.WasteCol, row, e.WasteQty);
}

// Rewrites just the value row of each soil class; the label rows keep what LayFoot put there. Soil
// numbers j count from 1, as FootValueRow, FootSum and Balance expect.
void ShowDokoFoot(TSheet &foot, const TDokoModel &model)
{
    const int remark = model.RemarkColumn();
    for (int j = 1; j <= int(model.Soils.size()); ++j) {
        const int row = M::FootValueRow(j);
        for (int c = 10; c < remark; ++c)
            foot.SetCellValue(c, row, false, false, model.FootSum(j, c), 0);
        foot.SetCellValue(remark, row, false, false, model.Balance(j), 0);
    }
}

// Element i of the answer belongs to sheet row FirstDataRow() + i. The pointers are not owned:
// they point into model.Entries and hold only while those entries exist.
std::vector<TModObj *> FillDokoSheet(TSheet &work, TSheet &foot, TDokoModel &model)
{
    std::vector<TModObj *> rows;
    for (const auto &e : model.Entries)
        if (e->Level >= 2)
            rows.push_back(e.get());
    const int first = work.FirstDataRow();
    work.AutoCalc = 0;
    // At least one body row remains even without entries. If the data starts at row 4, three
    // entries give a count of 6 (rows 4 to 6), and none gives 4.
    work.SetRowCount(first - 1 + std::max<int>(1, int(rows.size())));
    const int remark = model.RemarkColumn();
    for (int i = 0; i < int(rows.size()); ++i) {
        const TModObj &e = *rows[size_t(i)];
        const int row = first + i;
        work.GetRowRecord(row, 1)->Size = 32;
        // Blanks the row up to the remark column first, because the steps below write just the
        // cells that the entry's level and volumes call for. Old texts would otherwise stay after
        // a refill.
        for (int c = 1; c < remark; ++c)
            Put(work, c, row, QString());
        // The level picks the column for the name, so the tree shows as steps to the right.
        // Specification and unit come in from level 4 on, and levels past 4 share one name column.
        switch (e.Level) {
        case 2:
            Put(work, M::kColKosyu, row, e.Name);
            break;
        case 3:
            Put(work, M::kColSyubetu, row, e.Name);
            break;
        case 4:
            Put(work, M::kColSaibetu, row, e.Name);
            Put(work, M::kColKika, row, e.Kika);
            Put(work, M::kColUnit, row, e.Unit);
            break;
        default:
            Put(work, M::kColKomoku, row, e.Name);
            Put(work, M::kColKika, row, e.Kika);
            Put(work, M::kColUnit, row, e.Unit);
            break;
        }
        Put(work, remark, row, e.Biko);
        // Remarks are opened on each row, with or without volumes.
        work.CellForWrite(remark, row)->Protect = 0;
        ShowDokoRow(work, row, e);
    }
    ShowDokoFoot(foot, model);
    work.AutoCalc = 1;
    // The rows were written with calculation off, so one full pass follows after it is back on.
    work.RecalcAll();
    return rows;
}

} // namespace zq
