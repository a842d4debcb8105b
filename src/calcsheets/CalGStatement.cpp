/*
 * Builds and evaluates the rows of the calculation statement and sizes the rows of the quantity
 * statement. Fill writes one row per entry of Items, makes column 4 a calc-event cell,
 * recalculates the sheet and copies the displayed results back into the items, so Items must be
 * set before it runs. During that recalculation OnCalc works out column 4 from the text shown in
 * column 3, the model's statement quantity and the basis. For a book, OnCalcFormula answers the
 * same cells with a spreadsheet formula instead.
 */
#include "calcsheets/CalGStatement.h"

#include "calcsheets/CalGSheet.h"
#include "calcsheets/GeneralStatements.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "output/XlsCtrl.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetLayout.h"

namespace zq::calcsheets {

namespace {

constexpr int kName = 1, kUnit = 2, kQuantity = 3, kCalculated = 4, kRemark = 5, kCols = 5;
constexpr qsizetype kNameBytes = 30, kKikaBytes = 90;
constexpr int kBasisRow = 2;

// The padding is counted from the text left after the cut, not from the original, so a long name
// never asks for a negative number of spaces.
QString PaddedBytes(const QString &text, int bytes)
{
    const QString cut = LeftBytesMB(text, bytes);
    return cut + Spaces(bytes - LengthMB(cut));
}

// A quantity as a plain number, empty when it is none.
QString PlainQuantity(const QString &text)
{
    // Full-width digits are mapped to half width before parsing; text that still does not parse,
    // or is blank, gives an empty string rather than 0.
    Extended x = 0;
    const QString half = LCMapStr(text, kMapHalfWidth).trimmed();
    return !half.isEmpty() && TryGroupedToFloat(half, x) ? FloatToPlainStr(x) : QString();
}

// The cell keeps the rounding kind as an index, so the item's kind has to go through
// RoundKindToIndex and cannot be assigned directly.
void SetRounding(TCellObj &cell, const TMarumeItem &rounding)
{
    cell.MarumeKind = RoundKindToIndex(rounding.Kind);
    cell.MarumeDigits = rounding.Digits;
}

} // namespace

void ArrangeStatementHead(TSheet &sheet)
{
    using namespace CellCode;
    for (int r = 1; r <= kStatementHeadRows; ++r) {
        sheet.GetRowRecord(r, 1)->Size = 18;
        for (int c = 1; c <= kCols; ++c) {
            TCellObj *cell = sheet.CellForWrite(c, r);
            cell->HAlign = HaCenter;
            cell->VAlign = VaCenter;
            cell->DataType = DtText;
            cell->MemoInput = NotSet;
            cell->FontSize = 9;
            cell->Protect = PrAll;
            // The edge between the two heading rows belongs to both cells, so row 1 clears its
            // bottom border and row 2 its top one.
            cell->Borders[r == 1 ? bsBottom : bsTop].Style = 0;
        }
    }
    // This must follow the loop, which has just set every heading cell to text; the basis is the
    // one number among them.
    sheet.CellForWrite(kQuantity, kBasisRow)->DataType = DtNumber;
}

void ArrangeStatementRow(TSheet &sheet, int row)
{
    using namespace CellCode;
    sheet.GetRowRecord(row, 1)->Size = 69.75;
    for (int c = 1; c <= kCols; ++c) {
        TCellObj *cell = sheet.CellForWrite(c, row);
        cell->FontSize = 11;
        cell->Protect = c == kRemark ? 0 : PrAll;
    }
    TCellObj *name = sheet.CellForWrite(kName, row);
    name->InputLength = 150;
    name->WrapWidth = 30;
    name->VAlign = VaBottom;
    sheet.CellForWrite(kUnit, row)->InputLength = 8;
    TCellObj *remark = sheet.CellForWrite(kRemark, row);
    remark->InputLength = 60;
    remark->WrapWidth = 20;
}

void ArrangeQuantityRow(TSheet &sheet, int row)
{
    constexpr int kFont = 10, kStation = 1, kRemarkCol = 3;
    for (int c = 1; c <= kRemarkCol; ++c)
        sheet.CellForWrite(c, row)->FontSize = kFont;
    const auto fits = [&](int col) {
        return CharsInColWidth(kFont, sheet.GetColRecord(col, 1)->Size);
    };
    TCellObj *station = sheet.CellForWrite(kStation, row);
    // If 24 characters fit, the station takes 24 and wraps at 24; if 50 fit, it stops at 40. That
    // cap also keeps the value within the uint8_t wrap width.
    station->InputLength = std::min(40, fits(kStation));
    station->WrapWidth = uint8_t(station->InputLength);
    TCellObj *remark = sheet.CellForWrite(kRemarkCol, row);
    remark->InputLength = std::min(60, 2 * fits(kRemarkCol));
    // With 20 characters fitting, the remark takes 40 and wraps at 20; with 35 it takes 60 and
    // wraps at 35. The wrap width has no cap of its own, so it is limited to 255 before the cast,
    // which would otherwise drop the high bits.
    remark->WrapWidth = uint8_t(std::min(255, fits(kRemarkCol)));
}

void ShowStatementBasis(TSheet &sheet, const QString &basis, const TMarumeItem &rounding)
{
    Extended value = 0;
    const QString half = LCMapStr(basis, kMapHalfWidth).trimmed();
    const bool number = !half.isEmpty() && TryGroupedToFloat(half, value);
    TCellObj *cell = sheet.CellForWrite(kQuantity, kBasisRow);
    // The brackets are quoted literals inside the number format, so the cell's value stays a plain
    // number. Negative digits count as 0 for the format, while the rounding below still receives
    // them unchanged.
    cell->NumberFormat =
        QStringLiteral("\"[\"%1\"]\"")
            .arg(MakeNumberFormat(QString(), std::max(0, rounding.Digits), 0).trimmed());
    sheet.SetCellValue(
        kQuantity, kBasisRow, false, false,
        number ? FloatToPlainStr(RoundValue(rounding.Kind, rounding.Digits, value)) : QString(), 0);
}

TCalGStatementRows::TCalGStatementRows(TCalGSheet &model)
    : m_model(model)
{
}

// Reverses the row numbering of Fill, where item i stands in row first + i. Heading rows give a
// negative index and rows past the last item an index too large; both return null, which the event
// handlers rely on.
TSbtItem *TCalGStatementRows::ItemOfRow(const TSheet &sheet, int row) const
{
    const int index = row - sheet.FirstDataRow();
    return index >= 0 && index < int(Items.size()) ? Items[size_t(index)] : nullptr;
}

// Only a blank basis becomes 1. A typed 0 or text that is no number passes through, and
// OnCalcFormula tests for it before dividing.
QString TCalGStatementRows::Basis() const
{
    const QString basis = m_model.StatementText(QStringLiteral("%per"));
    return basis.trimmed().isEmpty() ? QStringLiteral("1") : basis;
}

bool TCalGStatementRows::ShowsPresence(const TSbtItem &item) const
{
    return item.SaibFlag == 1 && m_model.Cycle.VolExist && item.Sub.VolExistFlag == 1;
}

void TCalGStatementRows::Fill(TSheet &sheet, bool updated, const TXlsLink *link)
{
    const TRecalcCycle &cycle = m_model.Cycle;
    const int first = sheet.FirstDataRow();
    for (int i = 0; i < int(Items.size()); ++i) {
        TSbtItem &item = *Items[size_t(i)];
        const int row = first + i;
        // Name and 規格 stand on their own lines of a row five lines high.
        ArrangeStatementRow(sheet, row);
        sheet.SetCellValue(kName, row, false, false,
                           PaddedBytes(item.Sub.Name, kNameBytes) + QStringLiteral("\r\n\r\n") +
                               LeftBytesMB(item.Sub.Kika, kKikaBytes),
                           0);
        sheet.SetCellValue(kUnit, row, false, false, cycle.QuantityUnitText(item), 0);
        TCellObj *quantity = sheet.CellForWrite(kQuantity, row);
        TCellObj *calculated = sheet.CellForWrite(kCalculated, row);
        SetRounding(*quantity, item.Marume.G);
        SetRounding(*calculated, item.Marume.S);
        // From here on the cell's value comes from OnCalc, so the formula written below for row 5,
        // "=C5", names the cell it depends on rather than giving the final result.
        calculated->ValueKind = CellCode::VkCalcEvent;
        if (ShowsPresence(item)) {
            const QString shown = cycle.QuantityText(item, 0);
            sheet.SetCellValue(kQuantity, row, false, false, shown, 0);
            sheet.SetCellValue(kCalculated, row, false, false, shown, 0);
        } else {
            sheet.SetCellValue(kQuantity, row, false, false, PlainQuantity(item.Sryo), 0);
            sheet.SetCellValue(kCalculated, row, false, true, QStringLiteral("=C%1").arg(row), 0);
        }
        // The previous quantities go in as value index 1. OnCalc answers index 0 only, so the
        // recalculation does not replace them through the event.
        if (updated) {
            sheet.SetCellValue(kQuantity, row, false, false, cycle.QuantityText(item, 2), 1);
            sheet.SetCellValue(kCalculated, row, false, false, cycle.QuantityText(item, 1), 1);
        }
        // Without a link an inactive default one stands in, so both format calls can be made the
        // same way for each row.
        const TXlsLink inactive;
        const TXlsLink &l = link ? *link : inactive;
        quantity->Texts[2] = FormatLinkGet(l, QStringLiteral("CalCG0"), item.TreeNo, item.RowNo,
                                           item.Marume.G.Kind, item.Marume.G.Digits, 1);
        calculated->Texts[2] = FormatLinkSet(l, QStringLiteral("CalCG1"), item.TreeNo, item.RowNo);
    }
    // The formulas are evaluated through the calc event; the items take what it shows.
    sheet.RecalcAll();
    // This needs a second loop because the calculated texts are current only after RecalcAll. An
    // item whose cell is not stored keeps its earlier SryoCyos.
    for (int i = 0; i < int(Items.size()); ++i)
        if (const TCellObj *cell = sheet.StoredCell(kCalculated, first + i))
            Items[size_t(i)]->SryoCyos = cell->DisplayText(0);
}

bool TCalGStatementRows::OnCalc(TSheet &sheet, int col, int row, int valueIndex, QString &text)
{
    const TSbtItem *item = col == kCalculated && valueIndex == 0 ? ItemOfRow(sheet, row) : nullptr;
    if (!item)
        return false;
    if (ShowsPresence(*item)) {
        text = m_model.Cycle.QuantityText(*item, 0);
        return true;
    }
    const TCellObj *unit = sheet.StoredCell(kQuantity, row);
    const QString shown = unit ? unit->DisplayText(0) : QString();
    // A blank quantity gives a blank result, not 0, and still counts as handled.
    if (shown.trimmed().isEmpty()) {
        text.clear();
        return true;
    }
    // The quantity enters as column 3 displays it. A quantity of 2 with a statement quantity of 50
    // and a basis of 10 gives 2 × 50 / 10 = 10, then rounded by the item's S rounding.
    text = CalculatedQuantity(shown, m_model.StatementQuantity(), Basis(), item->Marume.S);
    return true;
}

bool TCalGStatementRows::OnCalcFormula(TSheet &sheet, int col, int row, int outRow,
                                       int firstBodyRow, QString &text)
{
    // The item is found by the sheet's row, but references are written with outRow, the row in the
    // book: sheet row 3 printed at row 12 refers to C12.
    const TSbtItem *item = col == kCalculated ? ItemOfRow(sheet, row) : nullptr;
    if (!item)
        return false;
    text.clear();
    if (ShowsPresence(*item)) {
        text = QStringLiteral("C%1").arg(outRow);
        return true;
    }
    const TCellObj *unit = sheet.StoredCell(kQuantity, row);
    if (!unit || unit->DisplayText(0).trimmed().isEmpty())
        return true;
    // No basis to divide by gives what the screen shows.
    if (StrToFloatSafe(Basis()) == 0) {
        text = QStringLiteral("0");
        return true;
    }
    // The page head holds the statement's quantity four rows above the first body row, the
    // basis row of the headings the basis right above it. Columns 3 and 4 take the same memo
    // input, so the value of column 3 stands on the output row of column 4's value.
    text = CalculatedQuantityFormula(outRow, false, firstBodyRow, item->Marume.S);
    return true;
}

bool TCalGStatementRows::OnDisplay(TSheet &sheet, int col, int row, int valueIndex, QString &text)
{
    // UnitHeading is optional, and calling an empty std::function throws, so it is tested first.
    // Only the first value of cell (3, 1) is replaced.
    if (!UnitHeading || col != kQuantity || row != 1 || valueIndex != 0)
        return false;
    const TCellObj *cell = sheet.StoredCell(col, row);
    text = UnitHeading(cell ? cell->Texts[0] : QString());
    return true;
}

} // namespace zq::calcsheets
