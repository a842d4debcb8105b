#pragma once
// The breakdown quantity table (内訳書数量表) of an item's 代価表: one row per breakdown line with
// its quantity for the whole item and per reference quantity, its class from the breakdown
// master, remark and attached sheets; the changed lines' classes are stored back into the
// "%blsrkb" block of their TANSLISTDAT rows, the block's other children kept.
#include "formula/Marume.h"
#include "summaries/quantityclasses/SkEdit.h"

namespace zq {

// The table's columns.
enum TUkCol : int {
    ukcName = 1,
    ukcSpec,
    ukcClass1,
    ukcClass2,
    ukcClass3,
    ukcUnit,
    ukcWhole,
    ukcPerRef,
    ukcAttach,
    ukcRemark,
    ukcColCount = ukcRemark,
};

// The number cut toward zero at four decimals, "#,##0" when whole, else "#,##0.####".
QString FormatQuantity4(Extended value);

struct TUkRowObj
{
    bool Modified = false;
    qint32 TanslistNo = 0;
    TSkbObj ClassObj;
    bool NeedsAttachment = false;
    QString BreakdownCode; // "%zcd"
    TMarume Rounding;
    QString WholeText, WholeShown, PerRefText, PerRefShown;
    int ExistenceKind = 0;
    int Existence = 0;
    // The line's own remark ("%bko"), which an existence text in column 10 does not replace.
    QString StoredRemark;
    std::array<QString, ukcColCount + 1> Cells;
    QString &Cell(int col) { return Cells[size_t(col)]; }
    const QString &Cell(int col) const { return Cells[size_t(col)]; }
    // Columns 6 to 8 and 10 show the existence mark instead of quantities.
    bool ShowsExistence() const;
};

class TUkEditModel
{
public:
    // The table of Summary's 代価表 (its PriceSheetNo); Parm collects the attachment uses.
    TUkEditModel(TDbZQ &db, TSkParm &parm, const TSkRowObj &summary);

    std::vector<std::unique_ptr<TUkRowObj>> Rows;
    bool TableEmpty = true;
    QString RefQuantity, RefUnit;
    // "<total><item unit>当り"; empty when the item unit or the reference unit is "式".
    QString HeadLabel;
    QString PerRefHeading = QStringLiteral("当り");
    QString MasterDate;

    void Load();
    static int GridRow(int index) { return index + 2; }
    TUkRowObj *RowAt(int gridRow) const;
    void RefreshClassCells(TUkRowObj &row) const;
    // The line's first breakdown-master entry in force with text gives the pattern.
    std::unique_ptr<IClassMaster> MasterOf(TDbTblTool &tool, const TUkRowObj &row) const;
    void ClassTaken(TUkRowObj &row);
    void ClearClass(TUkRowObj &row);
    void CellEdited(TUkRowObj &row, int col, const QString &text);
    void Save();
    TSkParm &Parm() const { return m_parm; }
    const TSkRowObj &Summary() const { return m_summary; }
    // Column 9 after an attached-sheet dialog.
    void AttachmentsChanged(TUkRowObj &row);

private:
    TDbZQ &m_db;
    TSkParm &m_parm;
    const TSkRowObj &m_summary;
};

} // namespace zq
