#pragma once
// Building a general table (汎用計算表) on the two books: its columns by type, the header rows
// with their captions and merged blocks, the four foot rows, the rounding items and the links
// of the summed columns' totals; the header cells written back into the settings document, the
// print guidance lines and the foot made ready for print.
#include "CalCCGColumns.h"
#include "CalXLayout.h"

#include "sheetgrid/SheetStart.h"

#include <QStringList>
#include <memory>

namespace zq {

class ISheetEvents;
class TBook;
class TSheet;
class TXMLTag;
struct TLsObj;
struct TSheetHead;

class TCalCCGSheet
{
public:
    explicit TCalCCGSheet(TColObjList &columns);
    ~TCalCCGSheet();

    int NumPosition = 0;               // the option 数値の位置
    TCalXRoles Roles;                  // the foot rows: Sub/Tot Cur are the value rows
    TCalCCGLayout Layout;              // as last read
    ISheetEvents *RowEvents = nullptr; // installed on the work sheet (not owned)

    // Reads the layout and the columns of Document and builds the table as a new sheet of the
    // two books (automatic calculation left on).
    TSheetPair BuildSheet(TBook &workBook, TBook &footBook, const TLsObj &ls,
                          const TXMLTag &document, const TColObjList::TVariableLookup &variables);
    // The rounding items, the foot's value kinds, the data rows' set-up and the total links
    // after the columns were read again (the rounding dialog).
    void ApplyColumnDefs(TSheet &work, TSheet &foot, const TLsObj &ls);
    // The links of kind 1 of the summed columns' totals, named by their variables.
    void LinkTotals(TSheet &work, TSheet &foot);
    // Merges the header cells from (Col, Row) over Width further columns and Height further
    // rows: each row joined across, the rows below without their top line.
    static void MergeHeader(TSheet &work, int col, int row, int width, int height);
    static void UnmergeHeader(TSheet &work, int col, int row, int width, int height);
    // Each header cell of the work sheet into its "%cell_c-r" element of "%sheetform" (text,
    // and the size of the block it opens), an empty one deleted.
    static void WriteHeaderCells(TSheet &work, TXMLTag &document);
    // The print guidance: "名=b×c [平均]" per number or distance column with a formula.
    QStringList GuidanceLines() const;
    // The foot's colours again before print; HideSubtotals hides the page subtotals of the
    // summed columns and of a first text or station column.
    void PrepareFootForPrint(TSheet &foot, bool hideSubtotals) const;
    // The foot rounds as the work sheet: its rounding items become copies of the work sheet's.
    static void ShareRounding(TSheet &work, TSheet &foot);
    // The wrap width and input length of the text and station columns from their widths.
    void FitTextColumns(TSheet &work);

private:
    void ApplyColumns(TSheet &work);
    void ApplyHeader(TSheet &work, const TXMLTag &document);
    void ApplyFoot(TSheet &work, TSheet &foot, const TLsObj &ls);
    void ApplyFootValueKinds(TSheet &foot, const TColObjItem &item, const TLsObj &ls);

    TColObjList &m_columns;
    std::unique_ptr<TSheetHead> m_head;
};

// The captions of the foot's subtotal and total rows.
inline constexpr char16_t CalCCGSubtotalFoot[] = u"小　　計";
inline constexpr char16_t CalCCGTotalFoot[] = u"合　　計";

} // namespace zq
