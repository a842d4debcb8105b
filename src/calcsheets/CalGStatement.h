#pragma once
// The calculation statement (計算調書) of a general calculation sheet with variant: one row per
// selected 細別 item with its name and 規格, unit, quantity and calculated quantity. The
// calculated quantity is a calc-event cell: on screen the item's quantity times the quantity
// statement's quantity over the basis, in a book the spreadsheet formula of it.
#include "sheetgrid/SheetEvents.h"

#include <functional>
#include <vector>

namespace zq {
class TSheet;
class TXlsLink;
struct TMarumeItem;
} // namespace zq

namespace zq::calcsheets {

class TCalGSheet;
struct TSbtItem;

// The statement's two heading rows: 18 points, font 9, centred and protected, no line between
// them; the headings stand in the first, the second holds the basis under 単位数量.
constexpr int kStatementHeadRows = 2;
void ArrangeStatementHead(TSheet &sheet);
// A data row as the page's template row has it: 69.75 points, font 11, the name column 150
// characters wrapped at 30, the unit 8, the remark 60 wrapped at 20; all but the remark
// protected.
void ArrangeStatementRow(TSheet &sheet, int row);
// A data row of the quantity statement as its template row has it: font 10, the station as
// many characters as fit its column (at most 40) wrapped there, the remark twice what fits
// its column (at most 60) wrapped at what fits.
void ArrangeQuantityRow(TSheet &sheet, int row);
// The basis in cell (3, 2) as a number in brackets, in the digits of Rounding; empty when
// Basis is no number.
void ShowStatementBasis(TSheet &sheet, const QString &basis, const TMarumeItem &rounding);

class TCalGStatementRows : public ISheetEvents
{
public:
    explicit TCalGStatementRows(TCalGSheet &model);

    // The items of the data rows from the sheet's first data row on.
    std::vector<TSbtItem *> Items;
    TSbtItem *ItemOfRow(const TSheet &sheet, int row) const;

    // The rows from their items: column 1 the name (30 bytes) and the 規格 (90) on lines of
    // their own, 2 the unit, 3 the quantity by the item's z rounding, 4 the calculated
    // quantity by its s rounding, which the item takes as its statement quantity. Updated
    // (the sheet header's update flag) gives columns 3 and 4 the previous two quantities as
    // second values. While the output job's Link is active, column 3 reads the item's quantity
    // cell of the printed sheet ("CalCG0") and column 4 registers itself ("CalCG1"), both by
    // the item's tree and row numbers.
    void Fill(TSheet &sheet, bool updated, const TXlsLink *link = nullptr);

    // The unit heading (cell (3, 1), a display-event cell) as shown for its entry.
    std::function<QString(const QString &heading)> UnitHeading;

    bool OnCalc(TSheet &sheet, int col, int row, int valueIndex, QString &text) override;
    bool OnDisplay(TSheet &sheet, int col, int row, int valueIndex, QString &text) override;
    bool OnCalcFormula(TSheet &sheet, int col, int row, int outRow, int firstBodyRow,
                       QString &text) override;

private:
    // The item shows 有/無 instead of a quantity.
    bool ShowsPresence(const TSbtItem &item) const;
    // The calculation statement's quantity basis ("%per"), 1 when blank.
    QString Basis() const;
    TCalGSheet &m_model;
};

} // namespace zq::calcsheets
