/*
 * Reads and writes the station notation of sheet rows and cuts a row's interval to the range a
 * simulation keeps. A station is a pair, main number and plus part, which becomes one distance
 * only through the range's spacing. Row text is folded to half width, split at the tilde and
 * parsed into such pairs, and the formatter puts new pairs back into the old text's notation. For
 * cutting, each end is compared with the range, the two results select a code from a table, and
 * the code decides the kept length, the interpolated values and the new stations.
 */
#include "revisions/StationRange.h"

#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/NumberFormat.h"
#include "foundation/SheetKinds.h"

#include <cmath>

namespace zq {

namespace {

bool IsDigit(QChar c)
{
    // Only ASCII figures count, so full-width ones have to be folded before this test.
    return c >= u'0' && c <= u'9';
}

// A character as the half-width lower-case copy has it.
QChar Folded(QChar c)
{
    // Some characters become two when folded, as a voiced kana does. They come back unchanged, so
    // one character in gives one out and positions stay valid in the unfolded text.
    const QString f = LCMapStr(QString(c), kMapHalfWidth | kMapLowerCase);
    return f.size() == 1 ? f.at(0) : c;
}

QString Whole(Extended v)
{
    return FormatFloatPattern(QStringLiteral("0"), v);
}

QString TwoDecimals(Extended v)
{
    return FormatFloatPattern(QStringLiteral("0.00"), v);
}

// "+5.00", "-2.00" or nothing, after Before.
QString PlusPart(Extended plus, const QString &before = QString())
{
    // The plus sign is written by hand, while a minus comes with the number's own text. Zero gives
    // nothing at all, so Before disappears with it.
    if (plus > 0)
        return before + u'+' + TwoDecimals(plus);
    if (plus < 0)
        return before + TwoDecimals(plus);
    return QString();
}

// The text of a station side before its first digit or sign.
QString Prefix(const QString &side)
{
    for (qsizetype i = 0; i < side.size(); ++i) {
        const QChar c = Folded(side.at(i));
        if (IsDigit(c) || c == u'+' || c == u'-')
            return side.left(i);
    }
    return QString();
}

Extended Position(const TSimRange &r, Extended main, Extended plus)
{
    // With a spacing of 20, station 2+10 lies at 50.
    return main * r.Spacing + plus;
}

// The code table: rows by the start's comparison, columns by the end's (2 .. -2).
int CaseCode(int c, int g, int mode, int kind)
{
    // C and G run from 2, before the range, to -2, after it, so C below G means a descending row.
    // For the range 2 to 7, a row 1 to 4 gives 2 and 0 and is clipStart; a row 4 to 1 gives 0 and
    // 2 and is clipDescEnd.
    const bool a = IsSimAvgSectionKind(kind);
    const bool q = IsSimQuantityListKind(kind);
    const bool strict = q && mode == 2;
    switch (c) {
    case 2:
        switch (g) {
        case 2:
            return clipOutside;
        case 1:
            // The row ends exactly at the range start. Where clipStart is chosen, the kept length
            // works out at 0.
            return a ? clipKeep : strict ? clipOutside : clipStart;
        case -2:
            return clipBoth;
        default:
            return clipStart;
        }
    case 1:
        switch (g) {
        case 2:
            return clipTouchStart;
        case 1:
            return a ? clipKeep : clipStart;
        case 0:
            return a || strict ? clipKeep : clipStart;
        case -1:
            return clipKeep;
        default:
            return clipEnd;
        }
    case 0:
        // The start lies strictly inside, so only the end can need cutting.
        return g == 2 ? clipDescEnd : g == -2 ? clipEnd : clipKeep;
    case -1:
        switch (g) {
        case 2:
            return clipTouchEnd;
        case -1:
            return a ? clipKeep : strict ? clipOutside : clipEnd;
        case -2:
            return a || strict ? clipOutside : clipTouchEnd;
        default:
            return clipKeep;
        }
    default:
        switch (g) {
        case 2:
            return clipDescBoth;
        case -1:
            return a ? clipOutside : clipTouchEnd;
        case -2:
            return clipOutside;
        default:
            return clipDescStart;
        }
    }
}

// Length of the kept part, before any scaling.
Extended KeptLength(const TSimRange &r, const TSimInterval &i, int code, bool q, Extended t)
{
    const Extended sp = r.Spacing;
    const Extended rangeLength =
        Position(r, r.EndMain, r.EndPlus) - Position(r, r.StartMain, r.StartPlus);
    switch (code) {
    case clipStart:
        // Quantity lists measure from the stations: a row ending at 4+5 with the range start at
        // 2+0 and a spacing of 20 keeps (4 - 2) * 20 + 5 - 0 = 45.
        if (q)
            return (i.EndMain - r.StartMain) * sp + i.EndPlus - r.StartPlus;
        else {
            const Extended d = std::fabs(i.EndPlus - r.StartPlus);
            return i.EndMain != r.StartMain
                       ? t - ((r.StartMain - i.StartMain) * sp - i.StartPlus) - d
                       : d;
        }
    case clipEnd:
        return (r.EndMain - i.StartMain) * sp + r.EndPlus - i.StartPlus;
    case clipDescEnd:
        if (q)
            return (i.StartMain - r.StartMain) * sp + i.StartPlus - r.StartPlus;
        else {
            const Extended d = std::fabs(i.StartPlus - r.StartPlus);
            return i.StartMain != r.StartMain ? t - ((r.StartMain - i.EndMain) * sp - i.EndPlus) - d
                                              : d;
        }
    case clipDescStart:
        // A descending row ends at its low station, so the kept part reaches from there up to the
        // range end.
        return (r.EndMain - i.EndMain) * sp + r.EndPlus - i.EndPlus;
    default:
        return rangeLength;
    }
}

// Where the kept part starts, measured from the old start (99) or the old end (100).
Extended Offset(Extended g, Extended l, Extended t)
{
    // A stored length can be shorter than the stations suggest, and then the kept part would run
    // past T. It is moved back to fit: T = 60, L = 40 and G = 30 make G 20. If L alone exceeds T,
    // the result is 0.
    if (l + g > t)
        g = t - l;
    return g < 0 ? 0 : g;
}

} // namespace

bool IsSimQuantityListKind(int kind)
{
    // These kinds have their full length computed from the stations in ClipInterval, and only they
    // can get the stricter codes of mode 2.
    switch (SheetKindBase(kind)) {
    case skGeneralRecord:
    case skVolumeRecord:
    case skAreaRecord:
    case skQuantityRecord:
    case skGenericCalc:
        return true;
    default:
        return false;
    }
}

bool IsSimAvgSectionKind(int kind)
{
    // For these kinds a row ending exactly at the range start is kept, while one descending from
    // beyond the range to its end counts as outside.
    const int base = SheetKindBase(kind);
    return base == skAvgSectionVolume || base == skAvgWidthArea || base == skAvgSlopeArea;
}

int ParseNumber(Extended &value, const QString &text)
{
    // The value stays 0 on every return but the last.
    value = 0;
    const QString s = text.trimmed();
    if (s.isEmpty())
        return 1;
    QString whole, fraction;
    bool inFraction = false;
    qsizetype i = 0;
    if (s.at(0) == u'+' || s.at(0) == u'-') {
        whole += s.at(0);
        i = 1;
    }
    bool digits = false;
    // Commas before the point are dropped without checking groups of three, so "1,2" reads as 12.
    // After the point, a comma or a second point is refused.
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // A sign past the first character ("1-2", "5+") leaves no number to read: it used to
        // come out as 0, a station nobody typed.
        if (IsDigit(c)) {
            (inFraction ? fraction : whole) += c;
            digits = true;
        } else if (c == u'.' && !inFraction)
            inFraction = true;
        else if (c == u',' && !inFraction)
            continue;
        else
            return -1;
    }
    if (!digits)
        return -1; // ".", "," or a sign alone
    value = StrToFloatSafe(whole + u'.' + fraction);
    return 0;
}

int ParseStation(Extended &main, Extended &plus, const QString &text)
{
    // After -2 the main number may already be filled ("1+2.3.4" leaves 1), so the result has to be
    // checked before the values are used.
    main = plus = 0;
    QString kept;
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            continue; // double-byte characters (and half-width kana) carry no number
        if (c == u'.' && kept.isEmpty())
            continue; // the "." of "No."
        if (IsDigit(c) || c == u'+' || c == u'-' || c == u'.')
            kept += c;
    }
    QString mainText, plusText;
    bool inPlus = false;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QChar c = kept.at(i);
        const bool sign = c == u'+' || c == u'-';
        // A sign in front belongs to the main number. A later one opens the plus part and stays
        // with it, so "3-2" gives main 3 and plus -2; another sign after that, as in "1+2+3", is
        // refused.
        if (sign && i > 0) {
            if (inPlus)
                return -2;
            inPlus = true;
        }
        (inPlus ? plusText : mainText) += c;
    }
    // A part without a figure ("No.3+") reads as none, as it always has.
    const auto part = [](Extended &value, const QString &text) {
        return std::none_of(text.begin(), text.end(), IsDigit) ? 1 : ParseNumber(value, text);
    };
    if (part(main, mainText) < 0 || part(plus, plusText) < 0)
        return -2;
    return 0;
}

int ParseStationRange(Extended &startMain, Extended &startPlus, Extended &endMain,
                      Extended &endPlus, const QString &text)
{
    startMain = startPlus = endMain = endPlus = 0;
    // Folding has to come first: it turns full-width figures and "～" into ASCII, and ParseStation
    // drops everything above 0x7F.
    const QString s = LCMapStr(text.trimmed(), kMapHalfWidth | kMapLowerCase);
    if (s.isEmpty())
        return -1;
    // Without this test "No." would pass as station 0, because ParseStation accepts a text without
    // figures.
    if (!std::any_of(s.begin(), s.end(), IsDigit))
        return -2;
    const qsizetype tilde = s.indexOf(u'~');
    if (ParseStation(startMain, startPlus, tilde < 0 ? s : s.left(tilde)) != 0)
        return -2;
    if (tilde < 0)
        return 1;
    if (tilde == s.size() - 1)
        return -2;
    return ParseStation(endMain, endPlus, s.mid(tilde + 1)) == 0 ? 0 : -2;
}

QString FormatStationRange(const QString &text, int mode, Extended startMain, Extended startPlus,
                           Extended endMain, Extended endPlus)
{
    // The tilde is searched in the original text, since positions in a folded copy could differ.
    qsizetype tilde = -1;
    for (qsizetype i = 0; i < text.size() && tilde < 0; ++i)
        if (Folded(text.at(i)) == u'~')
            tilde = i;
    const QString startSide = tilde < 0 ? text : text.left(tilde);
    const QString endSide = tilde < 0 ? QString() : text.mid(tilde + 1);
    // Only the prefixes survive from the old text: "No.3+5～No.7" with start 4+2.5 and end 7+0
    // becomes "No.4+2.50～No.7".
    const QString start = Prefix(startSide) + Whole(startMain) + PlusPart(startPlus);
    if (mode == 1)
        return start;
    return start + u'～' + Prefix(endSide) + Whole(endMain) + PlusPart(endPlus);
}

QString SimRangeText(const TSimRange &r)
{
    return QStringLiteral("測点範囲   ") + Whole(r.StartMain) +
           PlusPart(r.StartPlus, QStringLiteral(" ")) + QStringLiteral("  ～  ") +
           Whole(r.EndMain) + PlusPart(r.EndPlus, QStringLiteral(" "));
}

int CompareStation(const TSimRange &r, Extended main, Extended plus)
{
    // The plus parts matter only when the main numbers are equal, and the spacing is not
    // consulted: 2+25 lies before a range start of 3+0 even at a spacing of 20.
    if (main < r.StartMain || (main == r.StartMain && plus < r.StartPlus))
        return 2;
    // Tested before the range end, so a range whose two ends coincide gives 1 for that station,
    // not -1.
    if (main == r.StartMain && plus == r.StartPlus)
        return 1;
    if (main > r.EndMain || (main == r.EndMain && plus > r.EndPlus))
        return -2;
    if (main == r.EndMain && plus == r.EndPlus)
        return -1;
    return 0;
}

int ClipInterval(const TSimRange &r, TSimInterval &iv, std::vector<Extended> &sv,
                 std::vector<Extended> &ev, int mode, int kind)
{
    const int code = CaseCode(CompareStation(r, iv.StartMain, iv.StartPlus),
                              CompareStation(r, iv.EndMain, iv.EndPlus), mode, kind);
    switch (code) {
    case clipStart:
    case clipEnd:
    case clipBoth:
    case clipDescEnd:
    case clipDescStart:
    case clipDescBoth:
        break;
    default:
        return code;
    }
    const bool q = IsSimQuantityListKind(kind);
    const Extended t =
        q ? (iv.EndMain - iv.StartMain) * r.Spacing + iv.EndPlus - iv.StartPlus : iv.Length;
    Extended l = KeptLength(r, iv, code, q, t);
    // Brings a length measured by stations to the scale of the stored one: 30 kept of 40, with 44
    // stored, becomes 33. For the other kinds T is the stored length, so nothing changes. A T of 0
    // keeps the stored length instead of dividing by it.
    if (mode != 0)
        l = t != 0 ? l / t * iv.Length : iv.Length;

    if (t != 0) {
        // Copies are needed because the two-sided cuts write a start value before the end value is
        // worked out from the same old pair.
        const std::vector<Extended> s0 = sv, e0 = ev;
        // The value at distance X from the old start.
        const auto at = [&](size_t k, Extended x) { return s0[k] + (e0[k] - s0[k]) * x / t; };
        // The same measured from the old end towards the old start.
        const auto back = [&](size_t k, Extended x) { return e0[k] + (s0[k] - e0[k]) * x / t; };
        const size_t ns = std::min(sv.size(), e0.size());
        const size_t ne = std::min(ev.size(), s0.size());
        switch (code) {
        // In mode 0, a start value of 4 and an end value of 10 over T = 60 with L = 40 give the
        // new start 4 + 6 * 20 / 60 = 6.
        case clipStart:
            for (size_t k = 0; k < ns; ++k)
                sv[k] = at(k, t - l);
            break;
        case clipEnd:
        case clipDescEnd:
            for (size_t k = 0; k < ne; ++k)
                ev[k] = at(k, l);
            break;
        case clipBoth: {
            // The offset is read from the row's old stations, which is why these are overwritten
            // only after the values.
            const Extended g = Offset(Position(r, r.StartMain, r.StartPlus) -
                                          Position(r, iv.StartMain, iv.StartPlus),
                                      l, t);
            for (size_t k = 0; k < ns; ++k) {
                sv[k] = at(k, g);
                if (k < ev.size())
                    ev[k] = at(k, g + l);
            }
            break;
        }
        case clipDescStart:
            // The new start stands at the range end, L before the old end.
            for (size_t k = 0; k < ns; ++k)
                sv[k] = at(k, t - l);
            break;
        case clipDescBoth: {
            // Distances here count from the old end, the low station: G reaches the range start,
            // which becomes the new end, and G + L the range end, which becomes the new start.
            const Extended g = Offset(
                Position(r, r.StartMain, r.StartPlus) - Position(r, iv.EndMain, iv.EndPlus), l, t);
            for (size_t k = 0; k < ns; ++k) {
                if (k < ev.size())
                    ev[k] = back(k, g);
                sv[k] = back(k, g + l);
            }
            break;
        }
        default:
            break;
        }
        iv.Second = l / t * iv.Second;
    }
    // The stations are taken from the range itself, not from the lengths, so they are replaced
    // even when T is 0 and the values stayed as they were.
    switch (code) {
    case clipStart:
        iv.StartMain = r.StartMain, iv.StartPlus = r.StartPlus;
        break;
    case clipEnd:
        iv.EndMain = r.EndMain, iv.EndPlus = r.EndPlus;
        break;
    case clipBoth:
        iv.StartMain = r.StartMain, iv.StartPlus = r.StartPlus;
        iv.EndMain = r.EndMain, iv.EndPlus = r.EndPlus;
        break;
    case clipDescEnd:
        iv.EndMain = r.StartMain, iv.EndPlus = r.StartPlus;
        break;
    case clipDescStart:
        iv.StartMain = r.EndMain, iv.StartPlus = r.EndPlus;
        break;
    default: // clipDescBoth
        iv.StartMain = r.EndMain, iv.StartPlus = r.EndPlus;
        iv.EndMain = r.StartMain, iv.EndPlus = r.StartPlus;
        break;
    }
    iv.Length = l;
    return code;
}

} // namespace zq
