/*
 * Turns a sheet and its foot into tagged text lines and back, and builds a reduced text with the
 * differences between two layouts. Every record is a comma-separated line whose field numbers the
 * writing and reading methods must agree on. WriteSheet leaves out default records and cell fields
 * equal to the column's, so reading has to set the counts first, then the column attributes, then
 * the cells and finally the cell texts. The members m_csv and m_csv2 are shared scratch records: a
 * method that fills one destroys what its caller had there.
 */
#include "DesignIO.h"

#include "Book.h"
#include "Selection.h"
#include "Sheet.h"

#include "formula/RPXls.h"
#include "foundation/LibNumber.h"

#include <QHash>
#include <algorithm>

namespace zq {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Records equal to these defaults are not written. The text must match what ListRecord builds for
// an untouched column: an empty name, the width and no flag fields.
const QString kDefaultColList = QStringLiteral(",8.38");
const QString kDefaultRowList = QStringLiteral(",13.5");
// The column record with just the unconditional fields set: 0 for protection in field 0, 3 for the
// decimal alignment in field 5, 3 digits in field 12, input type 0 in field 13 and an empty font
// name in field 14.
const QString kDefaultColCell = QStringLiteral("0,,,,,3,,,,,,,3,0,");
const char *const kLayoutBlocks[] = {"%sheetattr", "%colsattr", "%rowsattr", "%cellattr",
                                     "%celldata"};

// Counts read from a stored record stay within what a sheet can hold.
constexpr int kMaxCols = 255;
constexpr int kMaxRows = 16384;

// Negative counts become 0 and large ones the limit, so a stored 300 columns is read as 255.
int Clamp(int value, int high)
{
    return std::clamp(value, 0, high);
}

// Border fields in the order of their sides: top, left, bottom, right, two diagonals.
constexpr int kBorderField[6] = {18, 20, 19, 21, 22, 23};

// A field of the record when it exists and is not empty.
const QString *Present(const TCSVList &csv, int index)
{
    // The result points into the record itself and is good only until that record is filled again.
    if (index < 0 || index >= csv.size() || csv.at(index).isEmpty())
        return nullptr;
    return &csv.at(index);
}

// A missing field and a stored 0 both give 0. Callers for which the two differ ask Present first.
int FieldInt(const TCSVList &csv, int index)
{
    const QString *f = Present(csv, index);
    return f ? StrToIntSafe(*f) : 0;
}

bool IsBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

QString ValueLine(const QString &tag, const QString &value)
{
    return tag + QLatin1Char('=') + value;
}
QString ValueLine(const QString &tag, int a, const QString &value)
{
    return QStringLiteral("%1[%2]=%3").arg(tag).arg(a).arg(value);
}
QString ValueLine(const QString &tag, int a, int b, const QString &value)
{
    return QStringLiteral("%1[%2,%3]=%4").arg(tag).arg(a).arg(b).arg(value);
}

// The element name before "_" and its indexes.
struct TIndexedName
{
    QString Base;
    int A = 0;
    int B = 0;
};

// A name such as "cell_3_5" has the base "cell". Without "_" both indexes stay 0, which the range
// checks of the readers turn away, as they start at 1.
TIndexedName SplitName(const QString &name)
{
    TIndexedName n;
    const qsizetype u = name.indexOf(QLatin1Char('_'));
    n.Base = u < 0 ? name : name.left(u);
    if (u >= 0)
        TXMLTag::SplitTagIndex(name, n.A, n.B);
    return n;
}

QString ElementText(const TXMLTag &tree, TXMLNode *e)
{
    return tree.GetNodeText(e).value_or(QString());
}

// Font style bits as stored: bold, italic, strike-out, underline.
uint8_t StoredFontStyle(uint8_t style)
{
    using namespace CellCode;
    // The stored bits have strike-out before underline, and ReadCellRecord unpacks them in that
    // order. Bold with underline is stored as 1 + 8 = 9.
    return uint8_t(((style & FsBold) ? 1 : 0) | ((style & FsItalic) ? 2 : 0) |
                   ((style & FsStrikeOut) ? 4 : 0) | ((style & FsUnderline) ? 8 : 0));
}

// Input protection as bit 0, protection bit 2 as bit 1.
int StoredProtection(uint8_t protect)
{
    using namespace CellCode;
    // All bits of PrInput must be set for it to count as input protection. Together with the skip
    // bit the result is 3.
    return ((protect & PrInput) == PrInput ? 1 : 0) + ((protect & PrSkipEnter) ? 2 : 0);
}

} // namespace

// ------------------------------------------------------------------ writing

QString TDesignIO::SheetRecord(TSheet *sheet)
{
    // The record is built in m_csv by fixed field numbers, so a new field has to go behind the
    // last one for older texts to stay readable.
    m_csv.clear();
    m_csv.WriteInteger(0, sheet->ReportForm);
    m_csv.WriteString(1, QString());
    m_csv.WriteInteger(2, sheet->GetColCount());
    m_csv.WriteInteger(3, sheet->GetRowCount());
    m_csv.WriteInteger(4, sheet->GetSubtotalRows());
    m_csv.WriteInteger(5, sheet->GetTotalRows());
    m_csv.WriteInteger(6, sheet->GetFixedCols());
    m_csv.WriteInteger(7, sheet->GetFixedRows());
    m_csv.WriteInteger(8, sheet->CursorDir);
    m_csv.WriteInteger(9, sheet->PaperOrient);
    m_csv.WriteInteger(10, sheet->PaperSize);
    m_csv.WriteInteger(11, sheet->Zoom);
    m_csv.WriteInteger(12, sheet->RowsPerPage);
    const int repeat[3] = {sheet->RepeatStart, sheet->RepeatEnd, sheet->RepeatCount};
    // A repeat value of 0 leaves its field empty, and the reader then keeps the sheet's own value.
    for (int i = 0; i < 3; ++i)
        m_csv.WriteString(13 + i, repeat[i] != 0 ? QString::number(repeat[i]) : QString());
    m_csv.WriteInteger(16, sheet->PageOrder);
    m_csv.WriteString(17, RangeToA1(sheet->PrintArea));
    if (const TSheetHead *head = sheet->HeadRecord) {
        // Both bits of every item, so that a shown and printed item stays both.
        for (int i = 0; i < 9; ++i)
            m_csv.WriteInteger(18 + i, head->Items[4 + i] & 3);
        const uint8_t unit = head->Items[13];
        // The unit mode is stored one higher, so that 0 can mean "nothing stored": mode 5 becomes
        // 6. A mode above 5 is written as 0 and ignored on reading.
        m_csv.WriteInteger(27, unit <= 5 ? unit + 1 : 0);
    }
    return m_csv.GetCSVText();
}

// List attributes come in pairs, the even index for a column and the next odd one for a row; odd
// adds that step.
QString TDesignIO::ListRecord(TSelectionMethod *method, bool row)
{
    m_csv.clear();
    const int odd = row ? 1 : 0;
    m_csv.WriteString(0, method->GetListStr(odd));
    m_csv.WriteFloat(1, method->GetListSize(odd));
    const int flags[4] = {2, 4, 6, 10}; // visible, output, selectable, further flag
    // A flag is written only when it is off. An ordinary column so ends after its size, which lets
    // it match the default record.
    for (int i = 0; i < 4; ++i)
        if (!method->GetListBool(flags[i] + odd))
            m_csv.WriteInteger(2 + i, -1);
    if (method->GetListBool(8 + odd))
        m_csv.WriteInteger(6, 1);
    return m_csv.GetCSVText();
}

// In column mode the record describes the column's default cell in full. Otherwise it describes
// one cell, and most fields are written only where they differ from that default, which keeps a
// uniform column down to a single line.
QString TDesignIO::CellRecord(TSheet *sheet, int col, int row, bool columnMode)
{
    const TCellObj *def = sheet->GetColRecord(col, 0)->DefCell.get();
    const TCellObj *x = def;
    if (!columnMode) {
        x = sheet->GetCell(col, row, 2);
        if (x->Modified && x->MergeStart)
            return QString(); // covered by the merged area of another cell
    }
    m_csv.clear();
    // The member pointer lets one test serve fields of different types. In column mode it is true
    // for every field, as there is nothing to compare with.
    auto differs = [&](auto TCellObj::*field) { return columnMode || x->*field != def->*field; };
    auto putInt = [this](int index, int64_t value) { m_csv.WriteInteger(index, value); };

    if (x->HAlign != CellCode::NotSet) {
        TGridRect area{col, row, col, row};
        if (!columnMode)
            sheet->GetMergeRect(col, row, area);
        const bool wide = area.Left != area.Right || area.Top != area.Bottom;
        // A centred area is written by its top-left cell as the alignment code, "~" and the area
        // in A1 form. A wide area is written even when the alignment equals the column's, since
        // the extent would otherwise be lost.
        if (!columnMode && x->HAlign == CellCode::HaCenterAcross &&
            (wide || differs(&TCellObj::HAlign)))
            m_csv.WriteString(3, QStringLiteral("%1~%2%3:%4%5")
                                     .arg(x->HAlign)
                                     .arg(XlsColName(area.Left))
                                     .arg(area.Top)
                                     .arg(XlsColName(area.Right))
                                     .arg(area.Bottom));
        else if (differs(&TCellObj::HAlign))
            putInt(3, x->HAlign);
    }
    // Compared in stored form, so protection bits that have no place in the record do not count as
    // a difference.
    const int protect = StoredProtection(x->Protect);
    if (columnMode || protect != StoredProtection(def->Protect))
        putInt(0, protect);
    if (x->BackColor != -1 && differs(&TCellObj::BackColor))
        putInt(1, x->BackColor);
    if (x->VAlign != CellCode::NotSet && differs(&TCellObj::VAlign))
        putInt(2, x->VAlign);
    if (!x->NumberFormat.isEmpty())
        m_csv.WriteString(4, x->NumberFormat);
    if (differs(&TCellObj::DecimalAlign))
        putInt(5, x->DecimalAlign);
    if (x->DataType != CellCode::NotSet && differs(&TCellObj::DataType))
        putInt(6, x->DataType);
    if (x->InputLength != 0 && differs(&TCellObj::InputLength))
        putInt(7, x->InputLength);
    if (x->WrapWidth != 0 && differs(&TCellObj::WrapWidth))
        putInt(8, x->WrapWidth);
    if (x->MemoInput != CellCode::NotSet && differs(&TCellObj::MemoInput))
        putInt(9, x->MemoInput);
    if (x->MarumeDef != -1 && differs(&TCellObj::MarumeDef))
        putInt(10, x->MarumeDef);
    if (x->MarumeKind != -1 && differs(&TCellObj::MarumeKind))
        putInt(11, x->MarumeKind);
    if (differs(&TCellObj::MarumeDigits))
        putInt(12, x->MarumeDigits);
    if (differs(&TCellObj::InputType))
        putInt(13, x->InputType);
    if (differs(&TCellObj::FontName))
        m_csv.WriteString(14, x->FontName);
    if (x->FontStyle != 0)
        putInt(15, StoredFontStyle(x->FontStyle));
    if (x->FontColor != -1 && differs(&TCellObj::FontColor))
        putInt(16, x->FontColor);
    if (x->FontSize != -1 && differs(&TCellObj::FontSize))
        putInt(17, x->FontSize);
    if (!columnMode) {
        // Each side is written as style and colour joined by "~"; a style of -1 means no setting
        // and leaves the field empty.
        for (int side = 0; side < 6; ++side) {
            const TBorderRec &b = x->Borders[side];
            if (b.Style != -1)
                m_csv.WriteString(kBorderField[side],
                                  QStringLiteral("%1~%2").arg(b.Style).arg(b.Color));
        }
    }
    if (x->FirstRowMode != CellCode::NotSet)
        putInt(26, x->FirstRowMode);
    if (x->LastRowMode != CellCode::NotSet)
        putInt(27, x->LastRowMode);
    if (x->ValueKind != CellCode::NotSet)
        putInt(28, x->ValueKind);

    // An empty result tells WriteSheet to write no line. A column record never ends here, because
    // its protection field is always filled.
    if (std::all_of(m_csv.begin(), m_csv.end(), [](const QString &f) { return f.isEmpty(); }))
        return QString();
    return m_csv.GetCSVText();
}

// The order of the tests matters: formulas are returned before the template-row test, which would
// otherwise drop them along with the plain values.
QString TDesignIO::CellText(TSheet *sheet, int col, int row)
{
    const TCellObj *cell = sheet->StoredCell(col, row);
    if (!cell || (cell->Modified && cell->MergeStart))
        return QString();
    // A formula keeps its text in every row: its value text is empty, so a header formula
    // written as its value would vanish.
    if (cell->HasFormula(0))
        return QLatin1Char('=') + sheet->FormulaText(cell, 0);
    if (sheet->ReportForm == 0 && row > sheet->GetFixedRows())
        return QString(); // the template row keeps only its formulas
    return cell->ValueText(0);
}

void TDesignIO::WriteSheet(TSheet *Sheet, TSheet *Foot, QString &Text, bool WithData)
{
    m_lines.clear();
    const int cols = Sheet->GetColCount();
    // A table-form sheet is described by its fixed rows and one template row below them: with 3
    // fixed rows and 40 rows, 4 are written. The minimum covers a sheet that has no template row.
    const int rows = Sheet->ReportForm == 0
                         ? std::min(Sheet->GetFixedRows() + 1, Sheet->GetRowCount())
                         : Sheet->GetRowCount();

    m_lines << QStringLiteral("%sheetattr")
            << ValueLine(QStringLiteral("%sheet"), SheetRecord(Sheet))
            << QStringLiteral("/%sheetattr");

    m_lines << QStringLiteral("%colsattr");
    for (int c = 1; c <= cols; ++c) {
        TSelectionMethod *m = Sheet->GetColMethod(c);
        // A size of -1 means that there is no list record to write for this column.
        if (m->GetListSize(0) == -1)
            continue;
        const QString list = ListRecord(m, false);
        if (list != kDefaultColList)
            m_lines << ValueLine(QStringLiteral("%list"), c, list);
    }
    m_lines << QStringLiteral("/%colsattr");

    m_lines << QStringLiteral("%rowsattr");
    for (int r = 1; r <= rows; ++r) {
        TSelectionMethod *m = Sheet->GetRowMethod(r);
        if (m->GetListSize(1) == -1)
            continue;
        const QString list = ListRecord(m, true);
        if (list != kDefaultRowList)
            m_lines << ValueLine(QStringLiteral("%list"), r, list);
    }
    // Foot rows are written without a test against the default record.
    if (Foot)
        for (int r = 1; r <= Foot->GetRowCount(); ++r)
            m_lines << ValueLine(QStringLiteral("%listfoot"), r,
                                 ListRecord(Foot->GetRowMethod(r), true));
    m_lines << QStringLiteral("/%rowsattr");

    m_lines << QStringLiteral("%cellattr");
    for (int c = 1; c <= cols; ++c) {
        // Row -1 goes with column mode; it is not used to look up a cell.
        const QString rec = CellRecord(Sheet, c, -1, true);
        if (rec != kDefaultColCell)
            m_lines << ValueLine(QStringLiteral("%cols"), c, rec);
    }
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            const QString rec = CellRecord(Sheet, c, r, false);
            if (!rec.isEmpty())
                m_lines << ValueLine(QStringLiteral("%cell"), c, r, rec);
        }
    if (Foot) {
        const int footCols = Foot->GetColCount();
        for (int c = 1; c <= footCols; ++c) {
            const QString rec = CellRecord(Foot, c, -1, true);
            if (!rec.isEmpty())
                m_lines << ValueLine(QStringLiteral("%colsfoot"), c, rec);
        }
        for (int r = 1; r <= Foot->GetRowCount(); ++r)
            for (int c = 1; c <= footCols; ++c) {
                const QString rec = CellRecord(Foot, c, r, false);
                if (!rec.isEmpty())
                    m_lines << ValueLine(QStringLiteral("%cellfoot"), c, r, rec);
            }
    }
    m_lines << QStringLiteral("/%cellattr");

    if (WithData) {
        m_lines << QStringLiteral("%celldata");
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) {
                // The text is made line-proof before it enters the record, as a following line
                // that looks like a tag would end the entry.
                const QString text = ProtectTagLines(CellText(Sheet, c, r));
                if (text.isEmpty())
                    continue;
                m_csv.clear();
                m_csv.append(text);
                // A value that reads like a formula is marked, so that it is read back as the
                // value it is.
                const TCellObj *cell = Sheet->StoredCell(c, r);
                // The cell cannot be null here: CellText gives an empty text for a missing cell,
                // and those were skipped above.
                if (!cell->HasFormula(0) && IsFormulaEntry(text))
                    m_csv.append(QStringLiteral("1"));
                m_lines << ValueLine(QStringLiteral("%cell"), c, r, m_csv.GetCSVText());
            }
        if (Foot)
            for (int r = 1; r <= Foot->GetRowCount(); ++r)
                for (int c = 1; c <= cols; ++c) {
                    m_csv.clear();
                    m_csv.append(Foot->GetCell(c, r, 0)->ValueText(0));
                    m_lines << ValueLine(QStringLiteral("%cellfoot"), c, r, m_csv.GetCSVText());
                }
        m_lines << QStringLiteral("/%celldata");
    }
    // Lines are joined with CR LF and none follows the last line. The line list is emptied to
    // release its texts.
    Text = m_lines.join(kCrLf);
    m_lines.clear();
}

// ------------------------------------------------------------------ reading

void TDesignIO::ReadSheetRecord(TSheet *sheet, const QString &text)
{
    // A blank record leaves the sheet as it is, counts included.
    if (IsBlank(text))
        return;
    TCSVList &f = m_csv;
    f.SetCSVText(text);
    // The report form comes first, because it decides whether the stored row count is used. The
    // column count is set even when its field is empty, and then becomes 0, which is why
    // MakeLayoutDiff keeps the counts.
    sheet->ReportForm = uint8_t(FieldInt(f, 0));
    sheet->SetColCount(Clamp(FieldInt(f, 2), kMaxCols));
    if (sheet->ReportForm != 0 && Present(f, 3))
        sheet->SetRowCount(Clamp(FieldInt(f, 3), kMaxRows));
    if (Present(f, 6))
        sheet->SetFixedCols(FieldInt(f, 6));
    if (Present(f, 7))
        sheet->SetFixedRows(FieldInt(f, 7));
    if (Present(f, 8))
        sheet->CursorDir = uint8_t(FieldInt(f, 8));
    if (Present(f, 9))
        sheet->PaperOrient = uint8_t(FieldInt(f, 9));
    if (Present(f, 10))
        sheet->PaperSize = uint8_t(FieldInt(f, 10));
    if (Present(f, 11))
        sheet->Zoom = int16_t(FieldInt(f, 11));
    if (Present(f, 12))
        sheet->RowsPerPage = uint8_t(FieldInt(f, 12));
    if (Present(f, 13))
        sheet->RepeatStart = FieldInt(f, 13);
    if (Present(f, 14))
        sheet->RepeatEnd = FieldInt(f, 14);
    if (Present(f, 15))
        sheet->RepeatCount = uint8_t(FieldInt(f, 15));
    if (Present(f, 16))
        sheet->PageOrder = uint8_t(FieldInt(f, 16));
    if (const QString *area = Present(f, 17))
        sheet->PrintArea = ParseA1Range(*area);
    if (TSheetHead *head = sheet->HeadRecord) {
        // The stored bits are added to those already in the head record, so reading can switch an
        // item on but not off.
        for (int i = 0; i < 9; ++i)
            if (Present(f, 18 + i))
                head->Items[4 + i] |= uint8_t(FieldInt(f, 18 + i) & 3);
        // Undoes the shift made on writing: 6 gives mode 5. A missing field reads as 0 and keeps
        // the present mode.
        const int unit = FieldInt(f, 27);
        if (unit >= 1 && unit <= 6)
            head->Items[13] = uint8_t(unit - 1);
    }
}

void TDesignIO::ReadListRecord(TSelectionMethod *method, const QString &text)
{
    if (IsBlank(text))
        return;
    TCSVList &f = m_csv;
    f.SetCSVText(text);
    if (const QString *name = Present(f, 0))
        method->SetListStr(0, *name);
    if (const QString *size = Present(f, 1)) {
        // Beyond what a spreadsheet allows (409 points high, 255 characters wide) a size is read
        // as the largest: a huge one would be written in exponent form, which reads back as
        // another number.
        const bool row = method->IsRowTarget();
        // The limit depends on the target: a stored 500 becomes 409 for a row and 255 for a
        // column. A size of 0 or less leaves the present one.
        const Extended value = std::min(StrToFloatSafe(*size), row ? 409.0L : 255.0L);
        if (value > 0)
            method->SetListSize(row ? 1 : 0, value);
    }
    const int flags[4] = {2, 4, 6, 10};
    // An empty field reads as 0, which is not -1, so the flag is switched on. This is the
    // counterpart of writing only the flags that are off.
    for (int i = 0; i < 4; ++i)
        method->SetListBool(flags[i], FieldInt(f, 2 + i) != -1);
    method->SetListBool(8, FieldInt(f, 6) == 1);
}

// A negative row means a column record. Fields that are missing or empty leave the target's
// attribute alone, so the column records have to be applied before the cells that build on them.
void TDesignIO::ReadCellRecord(TSheet *sheet, int col, int row, const QString &text)
{
    if (IsBlank(text))
        return;
    TCSVList &f = m_csv;
    f.SetCSVText(text);
    const bool columnLine = row < 0;
    // Fetches the target afresh. It is called again after the range call below, so that the
    // remaining fields go to this cell even if both calls share one target object.
    auto aim = [&] {
        return columnLine ? sheet->GetColMethod(col) : sheet->GetCellMethod(col, row);
    };
    TSelectionMethod *m = aim();

    if (const QString *align = Present(f, 3)) {
        const qsizetype tilde = align->indexOf(QLatin1Char('~'));
        const int value = StrToIntSafe(tilde < 0 ? *align : align->left(tilde));
        // The area starts as invalid, so a plain alignment without "~" fails the test below and is
        // written as a single byte.
        TGridRect area{-1, -1, -1, -1};
        if (tilde >= 0 && value == CellCode::HaCenterAcross && !columnLine)
            area = ParseA1Range(align->mid(tilde + 1));
        if (area.Left > 0 && area.Top > 0 && area.Right >= area.Left && area.Bottom >= area.Top) {
            sheet->GetRangeMethod(area.Left, area.Top, area.Bottom, area.Right)
                ->SetCellByte(1, uint8_t(value));
            // The record's other fields describe one cell. When the line's cell is not the area's
            // corner, nothing but the alignment is taken from it.
            if (col != area.Left || row != area.Top)
                return; // the rest belongs to the area's top-left cell
            m = aim();
        } else {
            m->SetCellByte(1, uint8_t(value));
        }
    }
    if (Present(f, 0)) {
        const int protect = FieldInt(f, 0);
        m->SetCellBool(0, protect & 1);
        m->SetCellBool(3, protect & 2);
    }
    struct IntField
    {
        int Field;
        int Index;
    };
    // Pairs of record field and attribute index: field 7, the input length, goes to integer
    // attribute 8. The pairs must mirror the field numbers in CellRecord.
    static const IntField ints[] = {{1, 0}, {7, 8}, {10, 3}, {11, 4}, {12, 5}, {16, 1}, {17, 2}};
    for (const IntField &i : ints)
        if (Present(f, i.Field))
            m->SetCellInt(i.Index, FieldInt(f, i.Field));
    static const IntField bytes[] = {{2, 0},  {5, 4},  {6, 2},  {8, 3}, {9, 6},
                                     {13, 5}, {26, 7}, {27, 8}, {28, 9}};
    for (const IntField &b : bytes)
        if (Present(f, b.Field))
            m->SetCellByte(b.Index, uint8_t(FieldInt(f, b.Field)));
    // An empty or blank format is skipped, so it does not wipe out the format already there.
    if (const QString *format = Present(f, 4); format && !IsBlank(*format))
        m->SetCellStr(0, format->trimmed());
    if (const QString *font = Present(f, 14); font && !IsBlank(*font))
        m->SetCellStr(1, font->trimmed());
    if (Present(f, 15)) {
        const int style = FieldInt(f, 15);
        // The third and fourth bits go to flags 8 and 7, since the stored order of strike-out and
        // underline is the reverse of the flag order.
        m->SetCellBool(5, style & 1); // bold
        m->SetCellBool(6, style & 2); // italic
        m->SetCellBool(8, style & 4); // strike-out
        m->SetCellBool(7, style & 8); // underline
    }
    if (columnLine)
        return; // borders belong to cells only
    for (int side = 0; side < 6; ++side) {
        const QString *line = Present(f, kBorderField[side]);
        if (!line)
            continue;
        const qsizetype tilde = line->indexOf(QLatin1Char('~'));
        TBorderRec *border = m->GetBorder(side);
        border->Style = StrToIntSafe(tilde < 0 ? *line : line->left(tilde));
        // A border without a colour part gets -1.
        border->Color = tilde < 0 ? -1 : StrToIntSafe(line->mid(tilde + 1));
        // The border is changed directly through its pointer, not through a setter, so the cell
        // has to be marked as modified here.
        m->GetCellObj()->Modified = 1;
    }
}

// The order of the blocks is part of the job. The sheet record sets the counts that the later
// range checks rely on, columns come before cells, and texts come last, so that they are entered
// under the final attributes.
void TDesignIO::ReadSheet(TSheet *Sheet, TSheet *Foot, bool SkipCellAttributes, const TXMLTag &Tree)
{
    TXMLNode *root = Tree.FindRoot();
    if (!root || !Sheet)
        return;
    auto block = [root](const char *name) { return root->FirstChildElement(QLatin1String(name)); };
    // Visits the element children in document order and passes each name already split. A missing
    // block has a null parent and is passed over without a visit.
    auto children = [](TXMLNode *parent, auto &&visit) {
        for (TXMLNode *e = parent ? parent->FirstChild() : nullptr; e; e = e->NextSibling())
            if (e->IsElement())
                visit(e, SplitName(e->Name()));
    };
    // A missing foot fails here, so its elements are ignored without a test at each place.
    auto within = [](const TSheet *s, int col, int row) {
        return s && col >= 1 && col <= s->GetColCount() && row >= 1 && row <= s->GetRowCount();
    };

    if (TXMLNode *attr = block("sheetattr"))
        if (TXMLNode *rec = attr->FirstChildElement(QStringLiteral("sheet")))
            ReadSheetRecord(Sheet, ElementText(Tree, rec));

    children(block("colsattr"), [&](TXMLNode *e, const TIndexedName &n) {
        if (n.Base == QLatin1String("list") && n.A >= 1 && n.A <= Sheet->GetColCount())
            ReadListRecord(Sheet->GetColMethod(n.A), ElementText(Tree, e));
    });
    children(block("rowsattr"), [&](TXMLNode *e, const TIndexedName &n) {
        // An element with an unknown name gets no target, and the range check then rejects it.
        TSheet *target = n.Base == QLatin1String("list")       ? Sheet
                         : n.Base == QLatin1String("listfoot") ? Foot
                                                               : nullptr;
        if (within(target, 1, n.A))
            ReadListRecord(target->GetRowMethod(n.A), ElementText(Tree, e));
    });

    if (!SkipCellAttributes) {
        children(block("cellattr"), [&](TXMLNode *e, const TIndexedName &n) {
            const bool foot = n.Base.endsWith(QLatin1String("foot"));
            TSheet *target = foot ? Foot : Sheet;
            // Taking off the four letters of "foot" lets both sheets share the tests below:
            // "cellfoot" becomes "cell".
            const QString base = foot ? n.Base.chopped(4) : n.Base;
            if (base == QLatin1String("cols") && within(target, n.A, 1))
                ReadCellRecord(target, n.A, -1, ElementText(Tree, e));
            else if (base == QLatin1String("cell") && within(target, n.A, n.B))
                ReadCellRecord(target, n.A, n.B, ElementText(Tree, e));
        });
    }

    // Stored formulas that no longer parse stay as entered, without a message per cell.
    const uint8_t messages[2] = {Sheet->ErrorMessages, Foot ? Foot->ErrorMessages : uint8_t(0)};
    Sheet->ErrorMessages = 0;
    if (Foot)
        Foot->ErrorMessages = 0;
    children(block("celldata"), [&](TXMLNode *e, const TIndexedName &n) {
        TSheet *target = n.Base == QLatin1String("cell")       ? Sheet
                         : n.Base == QLatin1String("cellfoot") ? Foot
                                                               : nullptr;
        if (!within(target, n.A, n.B))
            return;
        m_csv.SetCSVText(ElementText(Tree, e));
        const QString text = RestoreTagLines(m_csv.ReadString(0, QString()));
        if (text.isEmpty())
            return;
        if (m_csv.ReadString(1, QString()) == QLatin1String("1")) {
            // A value entered as it stands, although it reads like a formula.
            const TCellObj *cell = target->GetCell(n.A, n.B, 2);
            // A blocked cell gets an empty entry instead of the stored text.
            target->SetEntryText(n.A, n.B, cell->IsBlocked() ? QString() : text, true);
        } else {
            target->GetCellMethod(n.A, n.B)->SetCellStr(4, text);
        }
    });
    Sheet->ErrorMessages = messages[0];
    if (Foot)
        Foot->ErrorMessages = messages[1];
}

// ------------------------------------------------------------------ layout difference

void TDesignIO::MakeLayoutDiff(const QString &BaseText, const QString &CurrentText, QString &Text)
{
    TXMLTag base, current, result;
    base.SetTagText(BaseText);
    current.SetTagText(CurrentText);
    TXMLNode *outRoot = result.NewDocument();
    TXMLNode *baseRoot = base.FindRoot();
    TXMLNode *curRoot = current.FindRoot();

    auto child = [](TXMLNode *parent, const QString &name) {
        return parent ? parent->FirstChildElement(name) : nullptr;
    };
    auto textOf = [](const TXMLTag &tree, TXMLNode *e) {
        return e ? ElementText(tree, e) : QString();
    };
    auto append = [](TXMLNode *parent, const QString &name, const QString &text) {
        TXMLNode *e = parent->AppendChild(TXMLNode::NewElement(name));
        e->AppendChild(TXMLNode::NewText(text));
        return e;
    };

    // The sheet record: fields equal to the base's go; the report form and the four counts
    // stay, since a reader takes them even when empty.
    m_csv.SetCSVText(textOf(
        current, child(child(curRoot, QStringLiteral("sheetattr")), QStringLiteral("sheet"))));
    m_csv2.SetCSVText(
        textOf(base, child(child(baseRoot, QStringLiteral("sheetattr")), QStringLiteral("sheet"))));
    // Fields 0 and 2 to 5 are exempt. Fields beyond the end of the base record have nothing to be
    // compared with and stay as well.
    for (int i = 0; i < m_csv2.size() && i < m_csv.size(); ++i)
        if (i != 0 && (i < 2 || i > 5) && m_csv[i] == m_csv2[i])
            m_csv[i].clear();
    const QString sheetText = m_csv.isEmpty() ? QString() : m_csv.GetCSVText();
    append(outRoot->AppendChild(TXMLNode::NewElement(QStringLiteral("sheetattr"))),
           QStringLiteral("sheet"), sheetText);

    // The counts are taken now, because diffBlock fills m_csv again for every element. They are
    // still present, as the loop above does not empty them.
    const int cols = Clamp(FieldInt(m_csv, 2), kMaxCols);
    const int rows = Clamp(FieldInt(m_csv, 3), kMaxRows);
    // Summed in 64 bits: two counts near the integer limit must not wrap.
    const int footRows =
        int(std::clamp<int64_t>(int64_t(FieldInt(m_csv, 4)) + FieldInt(m_csv, 5), 0, kMaxRows));

    struct Kind
    {
        const char *Base;
        int Cols; // 0: a list indexed by one number up to Rows
        int Rows;
        bool Flags = false; // a list record
    };
    // Compares one block. The kinds are handled in the given order, so the output lists columns
    // before cells and the sheet before the foot.
    auto diffBlock = [&](const char *blockName, std::initializer_list<Kind> kinds) {
        TXMLNode *curBlock = child(curRoot, QLatin1String(blockName));
        if (!curBlock)
            return;
        QHash<QString, TXMLNode *> baseElements;
        // If a name occurs twice in the base, the first element counts.
        if (TXMLNode *baseBlock = child(baseRoot, QLatin1String(blockName)))
            for (TXMLNode *e = baseBlock->FirstChild(); e; e = e->NextSibling())
                if (e->IsElement() && !baseElements.contains(e->Name()))
                    baseElements.insert(e->Name(), e);
        // Created at the first real difference, so that an unchanged block leaves no empty element
        // in the result.
        TXMLNode *outBlock = nullptr;
        for (const Kind &kind : kinds) {
            // The current elements of this kind within the counts, by column, then row.
            std::vector<std::pair<TIndexedName, TXMLNode *>> found;
            for (TXMLNode *e = curBlock->FirstChild(); e; e = e->NextSibling()) {
                if (!e->IsElement())
                    continue;
                TIndexedName n = SplitName(e->Name());
                // With Cols 0 one index is checked, so "list_7" needs at least 7 rows or columns;
                // the cell kinds check both. Elements outside the counts are dropped.
                const bool inRange =
                    kind.Cols == 0 ? n.A >= 1 && n.A <= kind.Rows
                                   : n.A >= 1 && n.A <= kind.Cols && n.B >= 1 && n.B <= kind.Rows;
                if (n.Base == QLatin1String(kind.Base) && inRange)
                    found.emplace_back(std::move(n), e);
            }
            // The stable sort keeps elements with the same indexes in document order.
            std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
                return std::pair(a.first.A, a.first.B) < std::pair(b.first.A, b.first.B);
            });
            for (const auto &[name, e] : found) {
                const QString curText = ElementText(current, e);
                // An element that is new has an empty base text, so its filled fields all stay.
                const QString baseText = textOf(base, baseElements.value(e->Name()));
                if (curText == baseText)
                    continue;
                m_csv.SetCSVText(curText);
                m_csv2.SetCSVText(baseText);
                // The flags of a list record read an empty field as set: they stay as they are.
                const int keepFrom = kind.Flags ? 2 : m_csv.size();
                // For a column list "A,12,-1" against "A,8.38,-1" the name is emptied and the
                // width stays, and so does the flag, as the limit is 2. The result is ",12,-1".
                for (int i = 0; i < m_csv.size() && i < m_csv2.size(); ++i)
                    if (i < keepFrom && m_csv[i] == m_csv2[i])
                        m_csv[i].clear();
                // Nothing is left to report when the fields that differ are empty in the current
                // record.
                if (std::all_of(m_csv.begin(), m_csv.end(),
                                [](const QString &f) { return f.isEmpty(); }))
                    continue;
                if (!outBlock)
                    outBlock = outRoot->AppendChild(TXMLNode::NewElement(QLatin1String(blockName)));
                append(outBlock, e->Name(), m_csv.GetCSVText());
            }
        }
    };
    diffBlock("colsattr", {{"list", 0, cols, true}});
    diffBlock("rowsattr", {{"list", 0, rows, true}, {"listfoot", 0, footRows, true}});
    diffBlock("cellattr", {{"cols", 0, cols},
                           {"colsfoot", 0, cols},
                           {"cell", cols, rows},
                           {"cellfoot", cols, footRows}});
    diffBlock("celldata", {{"cell", cols, rows}, {"cellfoot", cols, footRows}});
    Text = result.GetTagText();
}

// Takes the layout and cell data blocks out of the tree; a tree without a root is left as it is.
void TDesignIO::RemoveLayoutBlocks(TXMLTag &Tree)
{
    TXMLNode *root = Tree.FindRoot();
    if (!root)
        return;
    for (const char *name : kLayoutBlocks)
        Tree.DeleteNode(root, {QLatin1String(name)});
}

namespace {

const QString kBreakMark = QStringLiteral("[$D$A]");

// A later line beginning with "%" or "/%" would end the entry when the lines are read back.
bool BreaksTagLines(const QString &entry)
{
    const QStringList lines = entry.split(kCrLf);
    // Starts at the second line, because the first one follows the tag and "=" on the same line
    // and cannot be taken for a tag.
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (lines[i].startsWith(u'%') || lines[i].startsWith(QLatin1String("/%")))
            return true;
    return false;
}

} // namespace

QString EscapeLineBreaks(QString text)
{
    // The pair goes first, since replacing CR and LF singly would turn one line break into two
    // marks.
    return text.replace(kCrLf, kBreakMark).replace(u'\r', kBreakMark).replace(u'\n', kBreakMark);
}

QString UnescapeLineBreaks(QString text)
{
    // Every mark comes back as CR LF, so a break that was a lone CR or LF does not return in its
    // old form.
    return text.replace(kBreakMark, kCrLf);
}

// Escapes only when needed, so that ordinary entries of several lines stay readable in the text.
QString ProtectTagLines(const QString &entry)
{
    return BreaksTagLines(entry) ? EscapeLineBreaks(entry) : entry;
}

QString RestoreTagLines(const QString &entry)
{
    if (!entry.contains(kBreakMark))
        return entry;
    const QString restored = UnescapeLineBreaks(entry);
    // The mark is undone only where ProtectTagLines would have set it. "a[$D$A]%b" becomes two
    // lines, while "a[$D$A]b" stays as it is, as those characters must have been part of the entry
    // itself.
    return BreaksTagLines(restored) ? restored : entry;
}

} // namespace zq
