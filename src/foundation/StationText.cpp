/*
 * Brings typed station numbers and ranges to one spelling and gives a bare range part the station
 * symbol it lacks. FixDecimalPoint is the first step of the text and number normalizers;
 * CompleteStationSymbols splits a range, learns the symbol from its first part and joins the parts
 * again. That symbol is state shared by the whole process, so what a range with a bare first part
 * becomes depends on earlier calls. MapSelStart carries a selection over such a rewrite.
 */
#include "StationText.h"

#include "foundation/Cp932.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"

#include <QStringList>

namespace zq {

namespace {

QString &RememberedSymbol()
{
    static QString symbol = QStringLiteral("No.");
    return symbol;
}

// The range mark; the wave dash that input methods type stands for the same CP932 character.
bool IsRangeMark(QChar c)
{
    return c == u'～' || c == u'〜';
}

// The half-width form of a full-width digit or station sign; a null character for any other.
QChar HalfStationChar(QChar c)
{
    static const QString full = QStringLiteral("０１２３４５６７８９．＋－＾");
    static const QString half = QStringLiteral("0123456789.+-^");
    if (c == u'−') // what input methods type for the full-width minus
        return u'-';
    // The two strings are parallel: a character's index in one picks its partner in the other, so
    // they must keep equal length and order.
    const qsizetype i = full.indexOf(c);
    return i < 0 ? QChar() : half[i];
}

QStringList SplitRange(const QString &text)
{
    // Starts with one empty part, so first() and last() are valid even for an empty text; "5～"
    // gives "5" and "".
    QStringList parts(QString{});
    for (QChar c : text) {
        if (IsRangeMark(c))
            parts << QString();
        else
            parts.last() += c;
    }
    return parts;
}

} // namespace

QString StationSymbolOf(const QString &part)
{
    static const QString numberStart = QStringLiteral("1234567890+-");
    const int i = FindCharOf(part, numberStart);
    // FindCharOf counts from 1, with 0 for not found: in "No.5" it gives 4, and the 3 characters
    // before it are the symbol "No.".
    return i == 0 ? part : part.left(i - 1);
}

QString StationSymbol()
{
    return RememberedSymbol();
}

void SetStationSymbol(const QString &symbol)
{
    RememberedSymbol() = symbol;
}

QString TrimControls(const QString &text)
{
    // Unlike QString::trimmed, this keeps a full-width blank at either end, as its code lies above
    // 0x20.
    qsizetype first = 0, last = text.size();
    while (first < last && text[first].unicode() <= 0x20)
        ++first;
    while (last > first && text[last - 1].unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

QString FixDecimalPoint(const QString &text)
{
    QString out = text;
    return out.replace(u'。', u'.');
}

QString NormalizeStationText(const QString &text)
{
    QString out = FixDecimalPoint(text);
    for (QChar &c : out) {
        if (const QChar half = HalfStationChar(c); !half.isNull())
            c = half;
        // Tested after the width step, so a full-width "＾" becomes a range mark too.
        if (c == u'^')
            c = u'～';
    }
    return out;
}

QString HalfWidthIfNumber(const QString &text)
{
    const QString fixed = FixDecimalPoint(text);
    const QString half = LCMapStr(fixed, kMapHalfWidth);
    Extended value = 0;
    // The commas are left out for the test only: "1,234" comes back with its comma.
    return TryTextToFloat(RemoveChars(half, QStringLiteral(",")), value) ? half : fixed;
}

QString NormalizeNumText(const QString &text)
{
    return FloatToPlainStr(StrToFloatSafe(LCMapStr(FixDecimalPoint(text), kMapHalfWidth)));
}

QString CompleteStationSymbols(const QString &text, int &caret)
{
    const QStringList parts = SplitRange(text);
    if (text.isEmpty() || parts.first().isEmpty())
        return QString();
    if (const QString own = StationSymbolOf(parts.first()); !own.isEmpty())
        SetStationSymbol(own);
    static const QString bareChars = QStringLiteral("1234567890+-.");
    QStringList completed;
    int walked = 0;
    int shift = 0;
    for (const QString &part : parts) {
        // An empty symbol alone is not enough: "5a" also starts with a digit, so the whole part
        // must consist of bare characters.
        const bool bare = !part.isEmpty() && StationSymbolOf(part).isEmpty() &&
                          CountLeadingCharsOf(part, bareChars) == LengthMB(part);
        const QString inserted = bare ? StationSymbol() : QString();
        completed << inserted + part;
        // Only parts that begin before the caret move it. For "No.1～5" with the caret at 6, the
        // second part starts with 4 characters walked, so its "No." moves the caret to 9.
        if (walked < caret) {
            walked += int(part.size());
            shift += int(inserted.size());
        }
    }
    caret += shift;
    return completed.join(u'～');
}

int MapSelStart(int position, const QString &before, const QString &after)
{
    // Characters whose first byte lies within the first Position bytes of Before.
    qsizetype chars = 0;
    qsizetype bytes = 0;
    // A two-byte character counts as soon as its first byte is inside: position 2 in "１２" is one
    // character, which in "12" is byte 1.
    for (qsizetype i = 0; i < before.size() && bytes < position; ++i) {
        if (before[i].isLowSurrogate())
            continue;
        ++chars;
        bytes += Cp932CharBytes(before[i].unicode());
    }
    qsizetype index = 0;
    for (; index < after.size() && chars > 0; ++index)
        if (!after[index].isLowSurrogate())
            --chars;
    // Steps past the second half of a surrogate pair, so the position never falls inside a
    // character.
    while (index < after.size() && after[index].isLowSurrogate())
        ++index;
    return int(Cp932ByteOfIndex(after, index));
}

} // namespace zq
