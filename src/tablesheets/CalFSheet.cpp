// The figure calculation sheets: layout, row records, load and save.
#include "CalFSheet.h"

#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/LibNumber.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/SheetStart.h"

namespace zq {

namespace {

using namespace CellCode;

const QString kBlock = QStringLiteral("%blcalc");
// The block's elements of the figure: its kind, then A to E and the count.
const QString kKindTag = QStringLiteral("%typ");
// Load and Save use one index for these tags and for the figure's Dims, so the order here must
// stay that of Dims, or stored dimensions would change places.
const char16_t *const kDimTags[kFigureDimCount] = {u"%a", u"%b", u"%c", u"%d", u"%e", u"%num"};
constexpr int32_t kNumberColor = 45;
constexpr int kTemplateFont = 9;

TCalXColumn Column(const char16_t *heading, const char16_t *name, const char16_t *tag,
                   Extended width, TInputRule input)
{
    TCalXColumn c;
    c.Heading = QString::fromUtf16(heading);
    c.Name = QString::fromUtf16(name);
    c.Tag = QString::fromUtf16(tag);
    c.Width = width;
    c.Input = input;
    return c;
}

// Gives null for a missing object and for one of another type, which the callers take as a row
// without a figure.
TCalFRowObj *AsFigureRow(TListAttachment *object)
{
    return dynamic_cast<TCalFRowObj *>(object);
}

} // namespace

bool IsFigureSheet(int kind)
{
    const int base = SheetKindBase(kind);
    return base == skFigureVolume || base == skFigureArea;
}

bool FigureSheetVolume(int kind)
{
    return SheetKindBase(kind) == skFigureVolume;
}

// A variant other than 0 is the wide form: landscape, with wider columns and the station printed,
// which the portrait form leaves out. A kind that is not a figure sheet's gets only the kind and
// the roles, with no columns set up.
TCalXLayout CalFLayout(int kind, int numPosition)
{
    TCalXLayout l;
    l.Kind = kind;
    const TFootRowRoles foot = FootRowRoles(numPosition);
    l.Roles.RowSubCur = foot.SubCur;
    l.Roles.RowSubPrv = foot.SubPrv;
    l.Roles.RowTotCur = foot.TotCur;
    l.Roles.RowTotPrv = foot.TotPrv;
    l.Roles.ColSktn = 1;
    l.Roles.ColAns = 4;
    if (!IsFigureSheet(kind))
        return l;
    const bool wide = SheetKindVariant(kind) != 0;
    const bool volume = FigureSheetVolume(kind);
    l.ColCount = 5;
    l.FixedRows = 1;
    l.RowsPerPage = 10;
    l.Portrait = !wide;
    // Columns count from 1, so five of them need six elements. The sizing comes before the
    // references below are taken, since a later resize could leave them dangling.
    l.Cols.resize(6);
    TCalXColumn &station = l.Cols[1] =
        Column(u"測　点", u"測点", u"%skn", wide ? 22 : 20, TInputRule::Doubled40);
    station.DataType = DtStation;
    station.Unprinted = !wide;
    l.Cols[2] = Column(u"位　置", u"位置", u"%ich", wide ? 12 : 10, TInputRule::Doubled40);
    TCalXColumn &formula = l.Cols[kCalFFormulaCol] =
        Column(u"算　　　　　式", u"算式", u"", wide ? 74.25L : 52.5L, TInputRule::Quintuple);
    formula.Protect = PrInput;
    TCalXColumn &quantity = l.Cols[4] =
        volume ? Column(u"体　積(m3)", u"体積", u"%val", 12, TInputRule::None)
               : Column(u"面　積(m2)", u"面積", u"%val", 12, TInputRule::None);
    quantity.DataType = DtNumber;
    quantity.HAlign = HaRight;
    quantity.FontColor = kNumberColor;
    quantity.Marume = 5;
    // The cell holds two values: index 0 is the quantity, index 1 the memo that Load fills from
    // %valm.
    quantity.TwoValue = true;
    quantity.Protected = true;
    quantity.FootDataType = DtNumber;
    quantity.FootHAlign = HaRight;
    quantity.FootMarume = 5;
    quantity.FootValue = true;
    quantity.FootColors = true;
    l.Cols[5] = Column(u"摘　　要", u"摘要", u"%bik", 14, TInputRule::Doubled60);
    l.HeaderHeight = 18;
    l.TemplateFontSize = kTemplateFont;
    l.TemplateHeight = wide ? 44 : 67.5L;
    l.FootHeight = 14;
    l.FootFirstStation = false;
    l.FootSubtotal = QStringLiteral("小　　　　　計");
    l.FootTotal = QStringLiteral("合　　　　　計");
    l.HeadBytes = {0, 0, 0, 0, 3, 0, 0};
    l.HeadMode = volume ? 2 : 1;
    l.Links[0] = 4;
    return l;
}

// Gives null for a row outside 1 to the row count and for a row whose record carries no figure, so
// callers can pass a row number unchecked.
TCalFRowObj *FigureRowObject(TSheet &work, int row)
{
    if (row < 1 || row > work.GetRowCount())
        return nullptr;
    return AsFigureRow(work.GetRowRecord(row, 1)->Object.get());
}

// ---- row events

void TCalFRows::OnRowCreate(TSheet &, std::unique_ptr<TListAttachment> &slot)
{
    slot = std::make_unique<TCalFRowObj>();
}

// A pasted row takes over the figure but not the record of its source: Index -1 makes Save append
// a new record instead of writing over the old one. A source without a figure leaves the target's
// figure as it was.
void TCalFRows::OnRowPaste(TSheet &, TListAttachment *source, TListAttachment *target, uint8_t &,
                           int, int, int)
{
    const TCalFRowObj *from = AsFigureRow(source);
    TCalFRowObj *to = AsFigureRow(target);
    if (!to)
        return;
    to->Index = -1;
    to->Dirty = 0;
    if (from)
        to->Figure = from->Figure;
}

void TCalFRows::OnAutoRowInsert(TSheet &sheet, int row)
{
    ProcessNewRow(sheet, row);
}

// Works only on a row with Dirty set and clears it, so a second call does nothing. The row loses
// its quantity and its in-use mark, and Save passes over rows without that mark.
void TCalFRows::ProcessNewRow(TSheet &work, int row)
{
    TCalFRowObj *obj = FigureRowObject(work, row);
    if (!obj || !obj->Dirty)
        return;
    if (const int val = FindTagColumns(work).Val; val > 0)
        work.SetCellValue(val, row, true, false, QString(), 0);
    obj->Dirty = 0;
    SetRowInUse(work, row, false);
}

// ---- figures

QString TCalFRows::FinalFormula(const TRecFigr &figure) const
{
    TFigrModel model;
    model.Setup(Volume, Marume);
    model.Run(figure, Collapse);
    return model.FinalFormula();
}

// Counts the characters that fit the formula column, 0 when the sheet lacks that column. The font
// size is the first data row's, or the template's 9 when there is no such row or size. A negative
// column width stands for the sheet's default width.
int TCalFRows::WrapWidth(TSheet &work)
{
    if (work.GetColCount() < kCalFFormulaCol)
        return 0;
    const Extended width = work.GetColRecord(kCalFFormulaCol, 0)->Size;
    int size = kTemplateFont;
    if (work.GetRowCount() >= work.FirstDataRow())
        if (const TCellObj *cell = work.GetCell(kCalFFormulaCol, work.FirstDataRow(), 2);
            cell && cell->FontSize > 0)
            size = cell->FontSize;
    return CharsInColWidth(size, width >= 0 ? width : work.DefColWidth);
}

// Takes the wrapped cell with the most lines, and at least 1. The wrap width is capped at 127
// because it is passed as a signed byte, where 200 would turn into -56.
int TCalFRows::FormulaLines(TSheet &work, int row)
{
    int lines = 1;
    for (int c = 1; c <= work.GetColCount(); ++c) {
        const TCellObj *cell = work.GetCell(c, row, 2);
        if (cell && cell->WrapWidth > 0)
            lines = std::max(lines, CountTextLines(QString(), cell->InputLength,
                                                   int8_t(std::min<int>(cell->WrapWidth, 127))));
    }
    return lines;
}

// Shows the formula already stored in the row. After a change of kind or dimensions Recompute has
// to run instead, or the cells would show the old figure.
void TCalFRows::ShowFormula(TSheet &work, int row)
{
    const TCalFRowObj *obj = FigureRowObject(work, row);
    if (!obj || work.GetColCount() < kCalFFormulaCol)
        return;
    const TFigureRowTexts texts =
        FigureRowTexts(m_engine, obj->Figure.Formula, WrapWidth(work), GroupDigits);
    work.SetCellValue(kCalFFormulaCol, row, true, false, texts.Calculation, 0);
    if (const int val = FindTagColumns(work).Val; val > 0)
        work.SetCellValue(val, row, true, false, texts.Quantity, 0);
}

void TCalFRows::Recompute(TSheet &work, int row)
{
    TCalFRowObj *obj = FigureRowObject(work, row);
    if (!obj)
        return;
    obj->Figure.Formula = FinalFormula(obj->Figure);
    ShowFormula(work, row);
}

// ---- storage

TCalXLoadFlags TCalFRows::Load(TSheet &work, TMemCLW &rows)
{
    TCalXLoadFlags flags;
    const TCalXTagColumns cols = FindTagColumns(work);
    // Entered with the sheet calculating, so that each quantity shows by its rounding.
    TXMLTag xml;
    int row = work.GetFixedRows();
    for (int i = 0; i < rows.Count(); ++i) {
        rows.SetRow(i);
        if (rows.GetInteger(clwDELCOUNT) != 0)
            continue;
        ++row;
        InsertRowAsTemplate(work, row);
        TListObj *rec = work.GetRowRecord(row, 1);
        if (!AsFigureRow(rec->Object.get()))
            rec->Object = std::make_unique<TCalFRowObj>();
        TCalFRowObj *obj = FigureRowObject(work, row);
        // This is the position in the buffer, not the grid row, and deleted records count too:
        // with records 0 to 2 and record 1 deleted, grid rows 2 and 3 get 0 and 2.
        obj->Index = i;
        obj->Dirty = 0;
        if (rows.GetFlag(cxfUnsplittable) == 1)
            SetRowUnsplittable(work, row, true);
        ReadRowFields(work, cols, row, rows);
        xml.ResetDocument();
        xml.SetTagText(rows.GetString(clwCALCLISTSANSIKI));
        TXMLNode *block = xml.FindNode(xml.FindRoot(), {kBlock});
        if (cols.Val > 0 && xml.GetNodeText(block, QStringLiteral("%valm")))
            work.SetCellValue(cols.Val, row, true, false,
                              xml.ReadText(block, QStringLiteral("%valm")), 1);
        obj->Figure.Kind = FigureKindOfName(xml.ReadText(block, kKindTag));
        for (int d = 0; d < kFigureDimCount; ++d)
            obj->Figure.Dims[size_t(d)] = xml.ReadText(block, QString::fromUtf16(kDimTags[d]));
        // Has to follow the reading of the kind and all dimensions, as the formula and the
        // quantity are derived from them.
        Recompute(work, row);
        SetRowInUse(work, row, true);
        // Both flags speak for the whole table, so one such row is enough to set them.
        flags.HasUnsplittable = flags.HasUnsplittable || RowUnsplittable(work, row);
        flags.NeedsRecalc = flags.NeedsRecalc || rows.GetFlag(cxfNeedsRecalc) == 1;
    }
    return flags;
}

void TCalFRows::Save(TSheet &work, TMemCLW &rows)
{
    const TCalXTagColumns cols = FindTagColumns(work);
    // Done before the loop, so that a record whose grid row is gone, and which no row below writes
    // to, stays marked.
    MarkRowsDeleted(rows);
    TXMLTag xml;
    const int first = work.FirstDataRow();
    for (int r = first; r <= work.GetRowCount(); ++r) {
        TCalFRowObj *obj = FigureRowObject(work, r);
        if (!obj || !RowInUse(work, r))
            continue;
        // A new or pasted row gets its record here. The index stays with the row, so the next Save
        // writes to the same record.
        if (obj->Index < 0)
            obj->Index = AppendTableRow(rows, SheetNo);
        rows.SetRow(obj->Index);
        xml.ResetDocument();
        // The stored text is read in first and single tags are then replaced, so that other
        // elements in it are kept.
        xml.SetTagText(rows.GetString(clwCALCLISTSANSIKI));
        TXMLNode *block = xml.ForceNode(xml.ForceRoot(), {kBlock});
        const TCellObj *quantity = cols.Val > 0 ? work.GetCell(cols.Val, r, 2) : nullptr;
        if (quantity && quantity->MemoInput != NotSet)
            xml.WriteString(block, quantity->DisplayText(1).trimmed(), QStringLiteral("%valm"));
        xml.WriteString(block, FigureKindName(obj->Figure.Kind), kKindTag);
        for (int d = 0; d < kFigureDimCount; ++d)
            xml.WriteString(block, obj->Figure.Dims[size_t(d)], QString::fromUtf16(kDimTags[d]));
        // Stores the quantity as displayed, in its rounded form, or empty text when there is no
        // quantity cell.
        xml.WriteString(block, quantity ? quantity->DisplayText(0).trimmed() : QString(),
                        QStringLiteral("%val"));
        WriteRowFields(work, cols, r, r - first, KindCode, rows);
        rows.SetString(clwCALCLISTSANSIKI, xml.GetTagText());
        // Has to come before the unsplittable flag is taken from the row below, or the record
        // would keep the mark.
        if (DropUnsplittable)
            SetRowUnsplittable(work, r, false);
        rows.SetFlag(4, 0);
        rows.SetFlag(cxfNeedsRecalc, 0);
        rows.SetFlag(cxfUnsplittable, RowUnsplittable(work, r) ? 1 : 0);
        rows.SetFlag(cxfSubtotal, 0);
    }
}

} // namespace zq
