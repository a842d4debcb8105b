// Display texts of cells, row states, row sums and foot totals.
#include "Sheet.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/NumberFormat.h"

#include <algorithm>
#include <cstring>

namespace zq {

QString CellErrorText(int32_t code, bool longText)
{
    struct Entry
    {
        int32_t code;
        const char *shortText;
        const char *longText;
    };
    static const Entry table[] = {
        {-999, "#OVER!", "セル番号の指定が正しくありません。シートの範囲を超えています。"},
        {-998, "#REF!", "セル番号の指定が正しくありません。"},
        {-997, "循環参照エラー", "循環参照エラーです。"},
        {-12, "予約語は使用できません", "予約語は使用できません。"},
        {-10, "数値演算エラー", "数値演算エラーです。"},
        {-9, "#DIV/0!", ""},
        {-8, "始まりと終わりが対になっていない", "始まりと終わりが対になっていません。"},
        {-7, "括弧に矛盾：個数が合わない", "括弧に矛盾があります。（個数が合わない）"},
        {-5, "算式解読不能：算出(変数未定義)", "算式にエラーがあります。(変数未定義)"},
        {-4, "算式解読不能：算出(書式異常)", "算式にエラーがあります。(書式異常)"},
        {-3, "算式解読不能：算出(演算子異常)", "算式にエラーがあります。(演算子異常)"},
        {-2, "算式解読不能：逆ポーランド", "算式にエラーがあります"},
        {-1, "未定義のエラー", "未定義のエラーです。"},
    };
    for (const Entry &e : table)
        if (e.code == code)
            return QString::fromUtf8(longText ? e.longText : e.shortText);
    return QString();
}

// A text with its thousands separators removed, read strictly; false when it is no number.
static bool ReadNumber(const QString &text, Extended &value)
{
    return TryGroupedToFloat(text, value);
}

QString NormalizeNumberEntry(const QString &text)
{
    Extended value = 0;
    if (!ReadNumber(LCMapStr(text, kMapHalfWidth | kMapLowerCase), value))
        return QString();
    return FloatToPlainStr(value);
}

static QString WithMask(const QString &mask, Extended value)
{
    QString pattern = mask;
    pattern.remove(QLatin1Char('"'));
    return FormatFloatPattern(pattern, value);
}

// A display written in place as UTF-16, so that it compares with a cell's text as memory: the
// sign and the integer part (at most 19 digits and 6 separators) backwards before kIntEnd, the
// point and the padding after it.
struct TPlainDisplay
{
    static constexpr int kIntEnd = 28;
    char16_t buf[kIntEnd + 1 + 32];
    const char16_t *begin = nullptr;
    int length = 0;
    bool Same(const QString &text) const
    {
        return text.size() == length &&
               std::memcmp(text.constData(), begin, size_t(length) * sizeof(char16_t)) == 0;
    }
    QString Text() const { return QString(reinterpret_cast<const QChar *>(begin), length); }
};

// The three digits of 0 .. 999, for writing a number a group at a time.
struct TDigitTriples
{
    char16_t d[1000][3];
    constexpr TDigitTriples()
        : d()
    {
        for (int i = 0; i < 1000; ++i) {
            d[i][0] = char16_t(u'0' + i / 100);
            d[i][1] = char16_t(u'0' + i / 10 % 10);
            d[i][2] = char16_t(u'0' + i % 10);
        }
    }
};
constexpr TDigitTriples kDigitTriples;

// The display of a value rounded at decimal or integer places (not significant digits) and
// aligned, written straight from the number as the texts below would write it: the sign, the
// integer part with separators, then the decimals and the padding cut to the reserved places
// (or, with none reserved, the bare integer part). False where the texts must decide.
static bool PlainRoundedDisplay(Extended x, uint8_t kind, int32_t digits, int align,
                                TPlainDisplay &out)
{
    static constexpr uint64_t kScale[9] = {1,      10,      100,      1000,     10000,
                                           100000, 1000000, 10000000, 100000000};
    if (digits < kSignificantDigitsBase || digits > 8 || align > 32)
        return false;
    const int decimals = std::max(digits, 0);
    Extended whole = 0;
    if (!DecimalWhole(RoundValue(kind, digits, x), decimals, whole))
        return false;
    const int64_t n = WholeToInt64(whole);
    const uint64_t u = n < 0 ? uint64_t(-n) : uint64_t(n);
    uint64_t intPart = u / kScale[decimals];
    char16_t *q = out.buf + TPlainDisplay::kIntEnd;
    for (; intPart >= 1000; intPart /= 1000) {
        q -= 3;
        std::memcpy(q, kDigitTriples.d[intPart % 1000], sizeof kDigitTriples.d[0]);
        if (align > 0)
            *--q = u',';
    }
    const char16_t *last = kDigitTriples.d[intPart];
    *--q = last[2];
    if (intPart >= 10)
        *--q = last[1];
    if (intPart >= 100)
        *--q = last[0];
    if (n < 0)
        *--q = u'-';
    char16_t *p = out.buf + TPlainDisplay::kIntEnd;
    if (align > 0) {
        // The decimals, then blanks (the padding to the column's three places and the reserved
        // blanks), cut to the reserved places.
        *p++ = digits > 0 ? u'.' : u' ';
        const int shown = std::min(decimals, align);
        uint64_t frac = (u % kScale[decimals]) / kScale[decimals - shown];
        for (int i = shown - 1; i >= 0; --i) {
            p[i] = char16_t(u'0' + frac % 10);
            frac /= 10;
        }
        std::fill(p + shown, p + align, u' ');
        p += align;
    }
    out.begin = q;
    out.length = int(p - q);
    return true;
}

static bool PlainRoundedDisplay(Extended x, uint8_t kind, int32_t digits, int align,
                                QString &display)
{
    TPlainDisplay plain;
    if (!PlainRoundedDisplay(x, kind, digits, align, plain))
        return false;
    display = plain.Text();
    return true;
}

// The rounding a cell's value is shown with: from its rounding definition, or its own kind and
// digits; false when the definition lies beyond the list (the value is shown as it is).
static bool ShownRounding(const TCellObj *cell, const TMarumeList &marume, int index, uint8_t &kind,
                          int32_t &digits)
{
    if (cell->MarumeDef >= 0 && cell->MarumeDef < marume.Count()) {
        const TMarumeObj *item = marume.GetItem(cell->MarumeDef);
        digits = item->Digits;
        kind = item->Kind;
        return true;
    }
    if (cell->MarumeDef != -1)
        return false;
    const int32_t kindIndex = index == 1 ? cell->EffectiveMemoMarumeKind() : cell->MarumeKind;
    digits = index == 1 ? cell->EffectiveMemoMarumeDigits() : cell->MarumeDigits;
    kind = kindIndex == -1 ? kRoundDown : RoundKindFromIndex(kindIndex);
    return true;
}

// Rounds and aligns a numeric value text as a cell shows it.
static QString RoundedDisplay(const TCellObj *cell, const TMarumeList &marume, int index,
                              const QString &text)
{
    Extended x = 0;
    if (!TryTextToFloat(text, x))
        x = StrToFloatSafe(text);
    QString rounded;
    int32_t digits = 0;
    uint8_t kind = 0;
    if (ShownRounding(cell, marume, index, kind, digits)) {
        QString display;
        if (PlainRoundedDisplay(x, kind, digits, cell->DecimalAlign, display))
            return display;
        rounded = FormatRoundValue(kind, digits, kFmtAlign, x, QStringLiteral("#,##0"), 3);
    } else {
        rounded = text;
    }
    // Decimal alignment: the decimals padded to the reserved places, cut to them (or to the
    // places that significant digits give), behind the integer part with separators.
    // An exponent form has no decimals to align: its point belongs to the mantissa.
    const int point = rounded.contains(QLatin1Char('E'), Qt::CaseInsensitive)
                          ? -1
                          : rounded.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? rounded.trimmed() : rounded.left(point);
    QString tail = (point < 0 ? QString() : rounded.mid(point + 1)) +
                   QString(cell->DecimalAlign, QLatin1Char(' '));
    if (cell->DecimalAlign >= 1 && cell->DecimalAlign < tail.size()) {
        const int keep =
            digits < kSignificantDigitsBase ? SignificantDigitPos(digits, x) : cell->DecimalAlign;
        tail = tail.left(std::max(keep, 0));
    }
    QString display = rounded;
    Extended intValue = 0;
    ReadNumber(intPart, intValue);
    if (!tail.isEmpty())
        display = FormatFloatPattern(QStringLiteral("#,##0"), intValue) +
                  (point < 0 ? QStringLiteral(" ") : QStringLiteral(".")) + tail;
    if (cell->DecimalAlign == 0)
        display = FloatToPlainStr(intValue);
    Extended roundedValue = 0;
    Extended shown = 0;
    if (ReadNumber(rounded.trimmed(), roundedValue) && roundedValue < 0 &&
        (!ReadNumber(display.trimmed(), shown) || shown >= 0) &&
        !display.startsWith(QLatin1Char('-')))
        display.prepend(QLatin1Char('-'));
    return display;
}

bool TSheet::DisplayEvent(const TCellObj *cell, int index, QString &display)
{
    int col = 0, row = 0;
    cell->GetColRow(col, row);
    if (m_isFoot && m_work)
        row -= m_work->m_rowCount;
    return m_events->OnDisplay(*this, col, row, index, display);
}

// Shows value in the cell as the plain rounded display, unless the display it shows was written
// from the same number the same way; false where only the texts can decide.
static bool ShowPlainNumber(TCellObj *cell, int index, uint8_t kind, int32_t digits, Extended value)
{
    QString &shown = cell->Texts[3 + index];
    TShownNumber &kept = cell->Shown;
    // A recalculation mostly gives a cell the number it had: the display written from it then
    // still stands, unless another has been put in its place.
    if (kept.Index == index && kept.Kind == kind && kept.Digits == digits &&
        kept.Align == cell->DecimalAlign && SameBits(kept.Value, value) &&
        shown.isSharedWith(kept.Text))
        return true;
    TPlainDisplay plain;
    if (!PlainRoundedDisplay(FloatToPlainValue(value), kind, digits, cell->DecimalAlign, plain))
        return false;
    // Compared in place, a string is built only for a new display.
    if (!plain.Same(shown))
        shown = plain.Text();
    kept.Text = shown;
    kept.Value = value;
    kept.Digits = digits;
    kept.Align = cell->DecimalAlign;
    kept.Kind = kind;
    kept.Index = int8_t(index);
    return true;
}

void TSheet::FormatCellNumber(TCellObj *cell, int index, bool updateRow, Extended value)
{
    index &= 1;
    // The common numeric cell is shown straight from the number its value text would give.
    uint8_t kind = 0;
    int32_t digits = 0;
    if (AutoCalc && cell && !IsDefaultCell(cell) && IsNumericType(cell->DataType) &&
        !(cell->ValueKind == CellCode::VkDisplayEvent && m_events) &&
        cell->NumberFormat.isEmpty() && !(index == 1 && cell->MemoInput == 255) &&
        ShownRounding(cell, m_marume, index, kind, digits) &&
        ShowPlainNumber(cell, index, kind, digits, value)) {
        cell->ValueFlags[index] |= CellCode::VfNumeric;
        if (updateRow && ReportForm == 0)
            UpdateRowStates(cell);
        NotifyCell(cell);
        return;
    }
    FormatCellValue(cell, index, updateRow, FloatToPlainStr(value));
}

void TSheet::FormatCellValue(TCellObj *cell, int index, bool updateRow, const QString &text)
{
    if (!AutoCalc || !cell || IsDefaultCell(cell))
        return;
    index &= 1;
    QString display;
    if (cell->ValueKind == CellCode::VkDisplayEvent && m_events &&
        DisplayEvent(cell, index, display)) {
        if (!cell->NumberFormat.isEmpty() && (index == 0 || cell->MemoInput != 255))
            display = WithMask(cell->NumberFormat, NumberTextValue(display));
    } else if (!IsNumericType(cell->DataType)) {
        display = text;
    } else if (!text.isEmpty()) {
        display = RoundedDisplay(cell, m_marume, index, text);
        if (index == 1 && cell->MemoInput == 255) {
            display.clear();
        } else if (!cell->NumberFormat.isEmpty()) {
            Extended x = 0;
            if (!TryTextToFloat(text, x))
                x = StrToFloatSafe(text);
            display = WithMask(cell->NumberFormat, x);
        }
    }
    // An unchanged display keeps its string, so what was read from it stays read.
    if (cell->Texts[3 + index] != display)
        cell->Texts[3 + index] = display;
    Extended value = 0;
    if (ReadNumber(display.trimmed(), value))
        cell->ValueFlags[index] |= CellCode::VfNumeric;
    else
        cell->ValueFlags[index] &= uint8_t(~CellCode::VfNumeric);
    if (updateRow && ReportForm == 0)
        UpdateRowStates(cell);
    NotifyCell(cell);
}

void TSheet::SetBlocked(TCellObj *cell, bool blocked)
{
    if (!cell)
        return;
    if (blocked)
        cell->ValueFlags[0] |= CellCode::VfBlocked;
    else
        cell->ValueFlags[0] &= uint8_t(~CellCode::VfBlocked);
}

static bool FullyProtected(const TCellObj *cell)
{
    return (cell->Protect & CellCode::PrAll) == CellCode::PrAll;
}

// Re-derives which cells of the cell's row block value entry (table form).
void TSheet::UpdateRowStates(TCellObj *cell)
{
    using namespace CellCode;
    int col = 0, row = 0;
    cell->GetColRow(col, row);
    if (m_isFoot && m_work)
        row -= m_work->m_rowCount;
    if (row < 1 || row > m_rowCount)
        return;
    auto at = [this](int c, int r) { return GetCell(c, r, 2); };
    auto write = [this](int c, int r) { return CellForWrite(c, r); };

    bool anyKind = false;
    for (int c = 1; c <= m_colCount && !anyKind; ++c)
        anyKind = at(c, row)->ValueKind != 255;
    if (anyKind) {
        for (int c = 1; c <= m_colCount; ++c)
            if (const TCellObj *x = at(c, row);
                x->DataType == DtNumber && x->FirstRowMode == RhCenterLine)
                SetBlocked(write(c, row), false);
        return;
    }
    const TCellObj *first = at(1, row);
    if (first->DataType == DtStation) {
        for (int c = 1; c <= m_colCount; ++c) {
            const TCellObj *number = at(c, row);
            if (number->DataType != DtNumber || FullyProtected(number))
                continue;
            int runEnd = c;
            while (runEnd + 1 <= m_colCount && FullyProtected(at(runEnd + 1, row)))
                ++runEnd;
            if (number->DisplayText(0).isEmpty()) {
                for (int k = c + 1; k <= runEnd; ++k)
                    SetBlocked(write(k, row), false);
            } else if (row > m_fixedRows) {
                if (row > 1 && !at(c, row - 1)->DisplayText(0).isEmpty() && row != FirstDataRow()) {
                    for (int k = c + 1; k <= runEnd; ++k)
                        SetBlocked(write(k, row), false);
                } else {
                    for (int k = c + 1; k <= runEnd; ++k)
                        if (at(k, row)->FirstRowMode == RhCenterLine)
                            SetBlocked(write(k, row), true);
                }
                if (row < m_rowCount && !at(c, row + 1)->DisplayText(0).isEmpty() &&
                    StrToFloatSafe(at(2, row + 1)->ValueText(0)) != 0) {
                    for (int k = c + 1; k <= runEnd && FullyProtected(at(k, row + 1)); ++k)
                        SetBlocked(write(k, row + 1), false);
                }
            }
            c = runEnd;
        }
    }
    if (first->DataType == DtStation && !first->DisplayText(0).isEmpty()) {
        const TCellObj *second = at(2, row);
        if (second->DataType == DtDistance && StrToFloatSafe(second->ValueText(0)) == 0)
            for (int c = 1; c <= m_colCount; ++c)
                if (const TCellObj *x = at(c, row);
                    x->DataType == DtNumber && x->FirstRowMode == RhCenterLine)
                    SetBlocked(write(c, row), true);
    }
    const bool firstDataModified = GetRowRecord(row, 0)->Modified && row == FirstDataRow();
    for (int c = 1; c <= m_colCount; ++c) {
        const TCellObj *x = at(c, row);
        if (x->DataType != DtDistance && x->DataType != DtCorrDistance)
            continue;
        if (!firstDataModified)
            SetBlocked(write(c, row), false);
        else if (x->FirstRowMode == RhCenterLine)
            SetBlocked(write(c, row), true);
    }
}

Extended TSheet::RowSum(int row, int index)
{
    Extended sum = 0;
    for (int c = 1; c <= m_colCount; ++c) {
        const TCellObj *cell = GetCell(c, row, 2);
        if (!IsNumericType(cell->DataType) || cell->ValueKind != 255)
            continue;
        Extended value = 0;
        if (ReadNumber(cell->DisplayText(index).trimmed(), value))
            sum += value;
    }
    return sum;
}

void TSheet::UpdateFootTotals()
{
    TSheet *work = m_isFoot ? m_work : this;
    TSheet *foot = work ? work->m_foot : nullptr;
    if (!foot)
        return;
    const int subtotal = foot->m_subtotalRows;
    const int total = foot->m_totalRows;
    for (int c = 1; c <= foot->m_colCount; ++c) {
        for (int fr = 1; fr <= foot->m_rowCount; ++fr) {
            TCellObj *footCell = foot->StoredCell(c, fr);
            if (!footCell || footCell->ValueKind > 2)
                continue;
            Extended sum = 0;
            for (int r = 1; r <= work->m_rowCount; ++r) {
                const TCellObj *cell = work->GetCell(c, r, 2);
                if (!IsNumericType(cell->DataType) || cell->IsBlocked() || cell->ValueKind <= 2)
                    continue;
                QString text;
                const bool given = foot->m_events && foot->m_events->OnCalc(*foot, c, r, 0, text);
                if (!given && cell->MemoInput != 255)
                    text = cell->DisplayText(fr == subtotal || fr == subtotal + total ? 0 : 1);
                else if (!given)
                    text = cell->DisplayText(0);
                Extended value = 0;
                if (ReadNumber(text.trimmed(), value))
                    sum += value;
            }
            // Value kind 1 counts as the printed book does: 1 wherever anything was summed.
            if (footCell->ValueKind == 1 && sum != 0)
                sum = 1;
            // The total is the cell's value: the grid draws the contents of marked cells only,
            // and a layout may give a cell its value kind without entering anything.
            footCell->Modified = 1;
            foot->FormatCellValue(footCell, 0, false, FloatToPlainStr(sum));
        }
    }
}

} // namespace zq
