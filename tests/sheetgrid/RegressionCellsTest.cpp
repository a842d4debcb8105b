// Displayed values of cell chains, recorded from the sheet before its recalculation was
// rebuilt: references, ranges, functions, displayed digits read by later cells, expression
// cells and reference errors. A change here changes what users see in their cells.
#include "ZqTest.h"

#include "BookFixture.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/NumberFormat.h"

#include <gtest/gtest.h>
#include <random>

using namespace zq;

namespace {

struct CellsCase
{
    // Entries "<cell>:<text>" in order, separated by "|".
    const char *entries;
    // Per entry the cell's display text and error code, "<display>/<code>", separated by "|".
    const char *expected;
};

// A sheet whose columns A-C show values as computed (cut to three decimals), D rounds half up
// at two decimals, E is text and F holds expressions evaluated when read.
class CellSheet : public BookFixture
{
public:
    CellSheet()
    {
        BookFixture::SetUp();
        NumberColumns();
        TCellObj *d = sheet->GetColRecord(4, 1)->DefCell.get();
        d->MarumeDef = -1;
        d->MarumeKind = 0;
        d->MarumeDigits = 2;
        sheet->GetColRecord(5, 1)->DefCell->DataType = CellCode::DtText;
        TCellObj *f = sheet->GetColRecord(6, 1)->DefCell.get();
        f->DataType = CellCode::DtExpression;
        f->MarumeDef = -1;
        sheet->ErrorMessages = 0;
    }
    void TestBody() override {}
    zq::TSheet *Sheet() const { return sheet; }

    QString Run(const char *entries)
    {
        QStringList cells;
        for (const QString &entry : QString::fromUtf8(entries).split(u'|')) {
            const int colon = entry.indexOf(u':');
            const QString ref = entry.left(colon);
            sheet->SetEntryText(XlsColOfRef(ref), XlsRowOfRef(ref), entry.mid(colon + 1), false);
            cells.append(ref);
        }
        QStringList got;
        for (const QString &ref : cells) {
            const TCellObj *cell = sheet->GetCell(XlsColOfRef(ref), XlsRowOfRef(ref), 2);
            got.append(QStringLiteral("%1/%2").arg(cell->DisplayText(0)).arg(cell->ErrorCode));
        }
        return got.join(u'|');
    }
};

const CellsCase kCells[] = {
    {"A1:2|B1:3|C1:=a1+b1", "2    /0|3    /0|5    /0"},
    {"A1:=1/3|A2:=a1*3", "0.333/0|0.999/0"},
    {"A1:=2/3|A2:=a1*3|A3:=a2/3", "0.666/0|1.998/0|0.666/0"},
    {"A1:1|A2:2|A3:3.25|B1:=sum(A1:A3)+A2", "1    /0|2    /0|3.25 /0|8.25 /0"},
    {"A1:1|A3:3|B1:=counta(A1:A3)|B2:=isblank(A2)|B3:=isblank(A1)",
     "1    /0|3    /0|2    /0|1    /0|0    /0"},
    {"A1:=pi*2|A2:=pai*2", "6.283/0|6.283/0"},
    {"A1:1|A2:=a1*1.5|A3:=a2*1.5|A4:=a3*1.5|A5:=a4*1.5|A6:=a5*1.5",
     "1    /0|1.5  /0|2.25 /0|3.375/0|5.062/0|7.593/0"},
    {"A1:0.1|A2:0.2|A3:=a1+a2|A4:=if(a3=0.3,1,0)", "0.1  /0|0.2  /0|0.3  /0|1    /0"},
    {"A1:1234.5678|B1:=a1*2|C1:=b1/3", "1,234.567/0|2,469.134/0|823.044/0"},
    {"A1:2|A2:=a1^2|A3:=sqrt(a2)|A4:=a3-a1", "2    /0|4    /0|2    /0|0    /0"},
    {"A1:=round(2.345,2)|B1:=a1*2|C1:=rounddown(b1/3,1)", "2.35 /0|4.7  /0|1.5  /0"},
    {"A1:5|A2:=-a1|A3:=abs(a2)*2", "5    /0|-5    /0|10    /0"},
    {"D1:=10/3|A1:=d1*3|D2:=a1/7", "3.33 /0|9.99 /0|1.43 /0"},
    {"D1:2.345|D2:2.355|A1:=d1+d2|D3:=d1*d2", "2.35 /0|2.36 /0|4.71 /0|5.55 /0"},
    {"F1:1+2|A1:=f1*2", "1+2/0|6    /0"},
    {"F1:1/3*3|A1:=f1*3", "1/3*3/0|2.999/0"},
    {"A1:=1/0|B1:=a0+1|C1:=a99+1|B2:=$5+1", "/-9|/-998|/-999|/-998"},
    {"A1:4|B1:=max(a1,3)+min(a1,3)|C1:=mod(a1+3,3)", "4    /0|7    /0|1    /0"},
    {"A1:1|B1:=a1+1|C1:=b1+a1|A2:=c1*b1|B2:=a2-c1|C2:=sum(A1:C1)*2",
     "1    /0|2    /0|3    /0|6    /0|3    /0|12    /0"},
    {"A1:100|A2:=a1*1.08|A3:=int(a2)|A4:=fix(-a2)|A5:=roundup(a2,-1)",
     "100    /0|108    /0|108    /0|-108    /0|110    /0"},
    {"A1:3|A2:=a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1*a1",
     "3    /0|3,486,784,401    /0"},
    {"A1:0.001|A2:=a1/1000|A3:=a2*1000000", "0.001/0|0.000/0|0    /0"},
    {"A1:1|A2:=a1+|A3:=(a1", "1    /0|/-3|/-8"},
    {"E1:text|A1:=e1+1|B1:=counta(E1:E2)", "text/0|1    /0|1    /0"},
};

} // namespace

TEST(RegressionCells, DisplaysOfCellChainsAreUnchanged)
{
    for (const CellsCase &c : kCells) {
        CellSheet sheet;
        EXPECT_EQ(sheet.Run(c.entries), QString::fromUtf8(c.expected)) << c.entries;
    }
}

namespace {

// The display of a numeric cell as it was made from texts, kept as the reference.
QString ReferenceDisplay(const TCellObj *cell, const QString &text)
{
    auto readNumber = [](const QString &t, Extended &v) {
        return TryTextToFloat(QString(t).remove(QLatin1Char(',')), v);
    };
    Extended x = 0;
    if (!TryTextToFloat(text, x))
        x = StrToFloatSafe(text);
    QString rounded;
    int32_t digits = 0;
    if (cell->MarumeDef == -1) {
        digits = cell->MarumeDigits;
        const uint8_t kind =
            cell->MarumeKind == -1 ? kRoundDown : RoundKindFromIndex(cell->MarumeKind);
        rounded = FormatRoundValue(kind, digits, kFmtAlign, x, QStringLiteral("#,##0"), 3);
    } else {
        rounded = text;
    }
    const int point = rounded.indexOf(QLatin1Char('.'));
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
    readNumber(intPart, intValue);
    if (!tail.isEmpty())
        display = FormatFloatPattern(QStringLiteral("#,##0"), intValue) +
                  (point < 0 ? QStringLiteral(" ") : QStringLiteral(".")) + tail;
    if (cell->DecimalAlign == 0)
        display = FloatToPlainStr(intValue);
    Extended roundedValue = 0, shown = 0;
    if (readNumber(rounded.trimmed(), roundedValue) && roundedValue < 0 &&
        (!readNumber(display.trimmed(), shown) || shown >= 0) &&
        !display.startsWith(QLatin1Char('-')))
        display.prepend(QLatin1Char('-'));
    return display;
}

} // namespace

TEST(RegressionCells, NumbersAreShownAsTheTextsShowedThem)
{
    CellSheet s;
    TCellObj *cell = s.Sheet()->CellForWrite(1, 1);
    std::mt19937_64 rng(99);
    const int32_t digitCodes[] = {-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 8, 9, -901, -902, -904};
    for (int n = 0; n < 100000; ++n) {
        cell->DataType = CellCode::DtNumber;
        cell->MarumeDef = rng() % 6 == 0 ? 99 : -1;
        cell->MarumeKind = int32_t(rng() % 7) - 1;
        cell->MarumeDigits = digitCodes[rng() % std::size(digitCodes)];
        cell->DecimalAlign = uint8_t(rng() % 10);
        const int intDigits = int(rng() % 10), decDigits = int(rng() % 10);
        QString text = rng() % 3 == 0 ? QStringLiteral("-") : QString();
        for (int i = 0; i < intDigits; ++i)
            text += QChar(u'0' + char16_t(rng() % 10));
        if (intDigits == 0)
            text += u'0';
        if (decDigits > 0)
            text += u'.';
        for (int i = 0; i < decDigits; ++i)
            text += QChar(u'0' + char16_t(rng() % 3 == 0 ? 5 : rng() % 10));
        s.Sheet()->FormatCellValue(cell, 0, false, text);
        ASSERT_EQ(cell->DisplayText(0), ReferenceDisplay(cell, text))
            << text.toStdString() << " kind " << cell->MarumeKind << " digits "
            << cell->MarumeDigits << " align " << int(cell->DecimalAlign) << " def "
            << cell->MarumeDef;
        // A computed value, with more digits than its text keeps.
        const Extended computed = StrToFloatSafe(text) / 7;
        s.Sheet()->FormatCellNumber(cell, 0, false, computed);
        ASSERT_EQ(cell->DisplayText(0), ReferenceDisplay(cell, FloatToPlainStr(computed)))
            << text.toStdString() << " / 7";
        ASSERT_TRUE(cell->ValueFlags[0] & CellCode::VfNumeric);
    }
}

// A display is compared with the one shown before it is built: every change of value, sign,
// rounding or alignment must still reach the cell, also where the length stays the same.
TEST(RegressionCells, NewDisplaysReplaceTheShownOnesOfTheSameLength)
{
    struct Step
    {
        int32_t kindIndex, digits;
        uint8_t align;
        Extended value;
        const char *shown;
    };
    const Step steps[] = {
        {0, 3, 3, 1.2344L, "1.234"},
        {0, 3, 3, 1.2346L, "1.235"}, // the last digit
        {0, 3, 3, 12.345L, "12.345"},
        {0, 3, 3, -2.345L, "-2.345"},  // the sign for a digit
        {0, 2, 3, -2.345L, "-2.35 "},  // fewer decimals, padded
        {1, 2, 3, -2.345L, "-2.34 "},  // cut instead of rounded
        {1, 2, 4, -2.345L, "-2.34  "}, // more reserved places
        {1, 2, 4, -2.345L, "-2.34  "}, // unchanged
        {0, 3, 3, 1234567.8914L, "1,234,567.891"},
        {0, 3, 3, 7234567.8914L, "7,234,567.891"},
        {0, 0, 3, 7234567.8914L, "7,234,568    "},
        {0, 0, 0, 7234567.8914L, "7234568"},
        {0, 0, 0, -234567.8914L, "-234568"},
    };
    CellSheet s;
    TCellObj *cell = s.Sheet()->CellForWrite(1, 1);
    cell->DataType = CellCode::DtNumber;
    cell->MarumeDef = -1;
    for (const Step &step : steps) {
        cell->MarumeKind = step.kindIndex;
        cell->MarumeDigits = step.digits;
        cell->DecimalAlign = step.align;
        const QString before = cell->DisplayText(0);
        s.Sheet()->FormatCellNumber(cell, 0, false, step.value);
        const QString &after = cell->DisplayText(0);
        EXPECT_EQ(after, QString::fromLatin1(step.shown)) << step.shown;
        // An unchanged display keeps its string.
        if (before == after) {
            EXPECT_TRUE(after.isSharedWith(before)) << step.shown;
        }
        EXPECT_TRUE(cell->ValueFlags[0] & CellCode::VfNumeric);
    }
    // Another text put in place of the display is replaced, though the number is the same.
    cell->Texts[3] = QStringLiteral("x");
    s.Sheet()->FormatCellNumber(cell, 0, false, -234567.8914L);
    EXPECT_EQ(cell->DisplayText(0), QStringLiteral("-234568"));
    // The memo value is shown from its own number.
    cell->MemoInput = 0;
    cell->Texts[4] = QStringLiteral("y");
    s.Sheet()->FormatCellNumber(cell, 1, false, -234567.8914L);
    EXPECT_EQ(cell->DisplayText(1), QStringLiteral("-234568"));
}

// Running totals pass ten and more integer digits, where the rounding and the display are
// worked out on the digits of the value's expansion: they show what the texts showed.
TEST(RegressionCells, LargeValuesAreShownAsTheTextsShowedThem)
{
    CellSheet s;
    TCellObj *cell = s.Sheet()->CellForWrite(1, 1);
    cell->DataType = CellCode::DtNumber;
    cell->MarumeDef = -1;
    const Extended values[] = {46116860184.2738791L, 92233720368.5477581L, 92233720368.0005L,
                               99999999999.9999995L, 334475000000.0625L,   999999999999999.5L,
                               1e15L + 0.125L,       12345678901234.5678L};
    for (const Extended v : values)
        for (const Extended x : {v, -v})
            for (int32_t kindIndex = -1; kindIndex <= 5; ++kindIndex)
                for (int32_t digits = -2; digits <= 8; ++digits)
                    for (const uint8_t align : {uint8_t(0), uint8_t(3), uint8_t(8)}) {
                        cell->MarumeKind = kindIndex;
                        cell->MarumeDigits = digits;
                        cell->DecimalAlign = align;
                        s.Sheet()->FormatCellNumber(cell, 0, false, x);
                        ASSERT_EQ(cell->DisplayText(0), ReferenceDisplay(cell, FloatToPlainStr(x)))
                            << double(x) << " kind " << kindIndex << " digits " << digits
                            << " align " << int(align);
                    }
}
