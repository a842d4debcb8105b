/*
 * Converts between column and row numbers and A1 reference text, and gives the book, sheet and
 * cell objects their default behaviour. Book, sheet and cell each create a method object that
 * receives a pointer back to its owner; the base methods here answer with empty or zero results.
 * The write-suppression flags stand apart from this, as one set shared by every book.
 */
#include "output/workbook/XlsBook.h"

#include "foundation/LibNumber.h"
#include "foundation/LibText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace zq {

// ---- A1 references

QString XlsColumnLetters(int col)
{
    QString letters;
    // Letters act as digits 1 to 26 with no zero, so a remainder of 0 becomes 26 and is taken off
    // before dividing: 52 gives Z, then (52 - 26) / 26 = 1 gives A, hence "AZ". Numbers below 1
    // give an empty text.
    for (int n = col; n > 0;) {
        const int b = n % 26 == 0 ? 26 : n % 26;
        letters.prepend(QChar(char16_t(64 + b)));
        n = (n - b) / 26;
    }
    return letters;
}

QString XlsRowText(int row)
{
    return row > 0 ? QString::number(row) : QString();
}

QString XlsCellRef(int col, int row)
{
    return XlsColumnLetters(col) + XlsRowText(row);
}

// A part below 1 drops out together with its dollar sign: column 3 with row 0 gives "$C".
QString XlsCellRefAbs(int col, int row)
{
    const QString letters = XlsColumnLetters(col), digits = XlsRowText(row);
    return (letters.isEmpty() ? QString() : QStringLiteral("$") + letters) +
           (digits.isEmpty() ? QString() : QStringLiteral("$") + digits);
}

int XlsColumnNumber(const QString &ref)
{
    // Mapped first, so that full-width digits go with the half-width ones.
    const QString letters = TrimChars(
        RemoveChars(LCMapStr(ref, kMapHalfWidth | kMapUpperCase), QStringLiteral("0123456789$")),
        kBlanks);
    // Summed from the last letter, so "AB" is 2 + 1 * 26 = 28. Floating point lets long texts pass
    // the integer range, and the bounds are tested before the cast, which would be undefined
    // outside them.
    long double sum = 0, weight = 1;
    for (qsizetype i = letters.size() - 1; i >= 0; --i) {
        sum += weight * (letters[i].unicode() - 64);
        weight *= 26;
    }
    // Truncated; a sum beyond the integers stands at their ends.
    if (sum >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (sum <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(std::trunc(sum));
}

int XlsRowNumber(const QString &ref)
{
    return StrToIntSafe(RemoveChars(LCMapStr(ref, kMapHalfWidth | kMapUpperCase),
                                    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ$")));
}

// Order is column, row, column, row, with -1 for an absent part: "A1" gives 1, 1, -1, -1. Parts
// after the second are ignored.
TGridRect ParseRangeRef(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    std::array<int, 4> v{-1, -1, -1, -1};
    for (int k = 0; k < std::min<int>(2, int(parts.size())); ++k) {
        v[size_t(2 * k)] = XlsColumnNumber(parts[k]);
        v[size_t(2 * k + 1)] = XlsRowNumber(parts[k]);
    }
    for (int &x : v)
        if (x == 0)
            x = -1;
    return {v[0], v[1], v[2], v[3]};
}

// In header codes, digits after an ampersand set the font size; the space keeps a leading digit
// from joining a code placed before the text.
QString EscapeHeaderText(const QString &text)
{
    if (!text.isEmpty() && text.front() >= u'0' && text.front() <= u'9')
        return QStringLiteral(" ") + text;
    return text;
}

void CheckCellRef(int col, int row)
{
    if (col < 1 || row < 1)
        throw EXlsBookError(QString::fromUtf16(kCellRefError));
}

// ---- records

TXlsBookInfo::TXlsBookInfo() = default;
TXlsBookInfo::~TXlsBookInfo() = default;

// ---- abstract behaviour

bool TXlsBookMethod::SelectBook(int)
{
    return false;
}

QVariant TXlsBookMethod::GetBookObject()
{
    return QVariant();
}

QString TXlsBookMethod::GetErrorMessage(bool)
{
    return QString();
}

// Returns a valid integer 0, unlike the invalid variants of the other defaults.
QVariant TXlsSheetMethod::UngroupObject()
{
    return QVariant(0);
}

QVariant TXlsSheetMethod::GetSheetObject()
{
    return QVariant();
}

QString TXlsSheetMethod::PlaceObject(TObjectContainer &, const QRect &)
{
    return QString();
}

QVariant TXlsCellMethod::GetValue()
{
    return QVariant();
}

QString TXlsCellMethod::GetText()
{
    return QString();
}

QVariant TXlsCellMethod::GetRangeObject()
{
    return QVariant();
}

TXlsCell::TXlsCell(TXlsSheet *sheets)
    : m_sheets(sheets)
    , m_method(std::make_unique<TXlsCellMethod>(this))
{
}

TXlsCell::~TXlsCell() = default;

TXlsSheet::TXlsSheet(TXlsBook *book)
    : m_book(book)
    , m_method(std::make_unique<TXlsSheetMethod>(this))
    , m_cells(std::make_unique<TXlsCell>(this))
{
}

TXlsSheet::~TXlsSheet()
{
    // Runs while m_cells and m_method still exist, since members are destroyed after this body.
    Clear();
}

int TXlsSheet::GetUsedRange(int &col, int &row, int)
{
    col = 0;
    row = 0;
    return 0;
}

TXlsBook::TXlsBook(QObject *owner)
    : m_owner(owner)
    , m_method(std::make_unique<TXlsBookMethod>(this))
{
}

TXlsBook::~TXlsBook()
{
    Clear();
}

namespace {
std::array<bool, 5> &SuppressedFlags()
{
    static std::array<bool, 5> flags{};
    return flags;
}
} // namespace

// Returns the previous flag so that a caller can put it back afterwards; an unknown kind changes
// nothing and gives false.
bool TXlsBook::SwapWriteSuppressed(int kind, bool value)
{
    if (kind < 0 || kind >= int(SuppressedFlags().size()))
        return false;
    return std::exchange(SuppressedFlags()[size_t(kind)], value);
}

bool TXlsBook::WriteSuppressed(int kind)
{
    return kind >= 0 && kind < int(SuppressedFlags().size()) && SuppressedFlags()[size_t(kind)];
}

} // namespace zq
