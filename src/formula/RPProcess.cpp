// The calculation-process text: a formula shown with values in place of its variables,
// hidden function parts left out and long lines wrapped at the print column's width.
#include "formula/RPCore.h"

#include "foundation/Cp932.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace zq {

namespace {

// Width is measured in CP932 bytes, where a full-width character takes two: "abc" is 3 wide and
// "あい" is 4.
int Bytes(const QString &text)
{
    return int(Cp932Length(text));
}

// The decimal text of a value rounded to `count` significant digits; plain notation unless
// the exponent is far out.
QString SignificantText(Extended value, int count)
{
    DecimalDigits d = ToDecimalDigits(value);
    RoundSignificant(d, count);
    if (d.IsZero())
        return QStringLiteral("0");
    QString out;
    if (d.Negative)
        out += u'-';
    // For 123.45 the digits are 12345 and e is 3, so a positive e counts the digits before the
    // decimal point; zero or less means the value is below 1.
    const int e = d.Exponent; // value = 0.Digits × 10^e
    const int n = int(d.Digits.size());
    if (e > 15 || e < -4) {
        out += QChar(d.Digits[0]);
        if (n > 1)
            out += u'.' + QString::fromLatin1(d.Digits.data() + 1, n - 1);
        // The mantissa has one digit before its point where 0.Digits has none, hence e - 1: digits
        // 15 with e = 20 give 1.5E19.
        out += u'E' + QString::number(e - 1);
        return out;
    }
    if (e <= 0) {
        // Digits 123 with e = -2 need two zeros after the point and give 0.00123.
        out += QStringLiteral("0.") + QString(-e, u'0') + QString::fromLatin1(d.Digits.data(), n);
        return out;
    }
    // Places beyond the last digit are filled with zeros: digits 12 with e = 4 give 1200.
    for (int i = 0; i < e; ++i)
        out += i < n ? QChar(d.Digits[size_t(i)]) : QChar(u'0');
    if (n > e)
        out += u'.' + QString::fromLatin1(d.Digits.data() + e, n - e);
    return out;
}

// The shortest text of up to 15 significant digits that reads back as the value; the
// 15-digit text when none does.
QString ShortestText(Extended value)
{
    // Infinity and NaN have no digits to try, and a NaN would fail the equality test below at
    // every count.
    if (!std::isfinite(value))
        return FloatToPlainStr(value);
    // Counting up makes the first match the shortest: 0.25 does not read back from one digit and
    // is returned at two.
    for (int count = 1; count < 15; ++count) {
        const QString text = SignificantText(value, count);
        Extended back = 0;
        if (TryTextToFloat(text, back) && back == value)
            return text;
    }
    // This text is not read back, so a value such as 1/3 is shown as 0.333333333333333 although
    // that is not exactly the value.
    return SignificantText(value, 15);
}

bool IsApostrophe(const QString &text)
{
    // Only a lone quote matches, straight or curly; longer text that contains one is ordinary
    // text.
    return text.size() == 1 &&
           (text.at(0) == u'\'' || text.at(0) == u'\u2018' || text.at(0) == u'\u2019');
}

// The shown text of an operator or function: its replacement, else its own.
QString DisplayText(const TRPItem *t)
{
    if (t->Func() && !t->Func()->Text.isEmpty())
        return t->Func()->Text;
    return t->Text();
}

// A number's text with thousands separators at the token's rounding.
QString GroupedText(const TRPItem *t, const QString &text)
{
    Extended x = 0;
    // Separators already in the text are taken out before parsing; text that is no number, such as
    // a variable's name, comes back unchanged.
    if (!TryTextToFloat(QString(text).remove(u','), x))
        return text;
    return FormatRoundValue(t->RoundKind(), t->Digits(), 0, x, QStringLiteral("#,##0"), 3);
}

// Cuts the leading whole characters that fit in width bytes (at least one character).
QString CutAt(QString &line, int width)
{
    QString piece = LeftBytesMB(line, width);
    // The first character may be wider than the width. Taking it anyway, a surrogate pair whole,
    // makes the line shorter on every call, which the cutting loops need in order to end. The line
    // must not be empty, since its first character is read.
    if (piece.isEmpty())
        piece = line.left(line.at(0).isHighSurrogate() && line.size() > 1 ? 2 : 1);
    line.remove(0, piece.size());
    return piece;
}

} // namespace

// Text values are passed through as they are, numbers with a rounding kind are formatted at their
// own digits, and other numbers take their shortest text. A null item gives empty text.
void TRPCore::ValueText(const TRPItem *item, QString &text)
{
    text.clear();
    if (!item)
        return;
    if (item->Value().IsText()) {
        text = item->Value().Text();
        return;
    }
    const Extended x = item->Value().Number();
    if (item->RoundKind() != 0) {
        text = FormatRoundValue(item->RoundKind(), item->Digits(), 0, x, QStringLiteral("#0"), 0);
        return;
    }
    text = ShortestText(x);
}

// Tokens are gathered in current, which moves to lines at a line end, at a marker, or when the
// width is exceeded. The tokens are only read, so hidden parts must have been marked beforehand.
void TRPCore::ItemsToLines(QStringList &lines, const TRPItems &tokens, int width, bool wrapAtTokens,
                           bool markerLines, bool substitute, bool groupDigits) const
{
    lines.clear();
    QString current;
    auto append = [&](const QString &text) {
        if (text.isEmpty())
            return;
        // A token that does not fit starts a new line whole: at width 10, 8 bytes followed by 3
        // would make 11, so the 8 are written first.
        if (wrapAtTokens && !current.isEmpty() && Bytes(current) + Bytes(text) > width) {
            lines.append(current);
            current.clear();
        }
        current += text;
        // What is left after cutting stays in current, and the next token continues behind it: 25
        // single-byte characters at width 10 give two lines and leave 5. A width of 0 or less
        // turns the cutting off.
        while (width > 0 && Bytes(current) > width)
            lines.append(CutAt(current, width));
    };
    bool lineHasTokens = false;
    for (int i = 0; i < tokens.Count(); ++i) {
        const TRPItem *t = tokens.GetItem(i);
        if (t->Kind() == RPKind::EndOfLine) {
            // An empty line is kept only where the source line had no tokens; a line whose tokens
            // were all hidden disappears.
            if (!current.isEmpty() || !lineHasTokens)
                lines.append(current);
            current.clear();
            lineHasTokens = false;
            continue;
        }
        // This is set before the hidden test, so that hidden tokens count as well.
        lineHasTokens = true;
        if (t->DisplayKind() == RPKind::HiddenText || t->DisplayKind() == RPKind::Hash)
            continue;
        switch (t->Kind()) {
        case RPKind::Bang:
            break;
        case RPKind::Number:
            append(groupDigits ? GroupedText(t, t->Text()) : t->Text());
            break;
        case RPKind::Name: {
            QString text = t->Text();
            // A name marked ByName keeps its name even when values are substituted.
            if (substitute && t->DisplayKind() != RPDisplay::ByName)
                ValueText(t, text);
            append(groupDigits ? GroupedText(t, text) : text);
            break;
        }
        case RPKind::Marker:
            // A marker always ends the line gathered so far; its name is written on a line of its
            // own only when markerLines is set.
            if (!current.isEmpty())
                lines.append(current);
            current.clear();
            if (markerLines)
                lines.append(t->Name());
            break;
        case RPKind::ShownText:
            if (!IsApostrophe(t->Text()))
                append(t->Text());
            break;
        default:
            append(DisplayText(t));
            break;
        }
    }
    // The last line may come without an EndOfLine token.
    if (!current.isEmpty())
        lines.append(current);
}

// Stops at the first line that fails and returns its code; marks already set on earlier lines
// stay.
int TRPCore::MarkSkipped(TRPItems &tokens, const TRPLines &lines)
{
    for (int i = 0; i < lines.Count(); ++i) {
        const int code = MarkSkippedLine(tokens, *lines.GetItem(i));
        if (code != 0)
            return code;
    }
    return 0;
}

// Marks with Hash everything of a not-shown call except the argument that stands for it. Marks are
// only added, so what an enclosing call hides stays hidden whatever its nested calls keep.
int TRPCore::MarkSkippedLine(TRPItems &tokens, const TRPLinks &line)
{
    // A not-shown function's own brackets and commas are found in the source by bracket
    // depth, so marks of calls nested in any of its arguments are never taken for its own.
    std::unordered_map<const TRPItem *, int> position;
    // The index is built at the first lookup, so a line without not-shown functions does not pay
    // for it.
    auto indexOf = [&](const TRPItem *t) {
        if (position.empty()) {
            for (int i = 0; i < tokens.Count(); ++i)
                position.emplace(tokens.GetItem(i), i);
        }
        const auto it = position.find(t);
        return it == position.end() ? -1 : it->second;
    };
    auto hide = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            tokens.GetItem(i)->SetDisplayKind(RPKind::Hash);
    };
    auto fail = [&]() {
        tokens.ErrorCode = RPError::Format;
        return RPError::Format;
    };
    for (int k = 0; k < line.Count(); ++k) {
        const TRPItem *f = line.GetItem(k);
        if (f->Kind() != RPKind::Function || !f->Func() || f->Func()->Shown != 0)
            continue;
        const int at = indexOf(f);
        if (at < 0)
            return fail();
        int open = at + 1;
        while (open < tokens.Count() && tokens.GetItem(open)->Kind() == RPKind::Blank)
            ++open;
        if (open >= tokens.Count() || tokens.GetItem(open)->Kind() != RPKind::Open)
            return fail();
        std::vector<int> commas;
        int close = -1;
        int depth = 0;
        // Only commas at depth 1 belong to this call: in round(max(a,b),2) the comma inside max is
        // at depth 2 and is passed over. The bracket that brings the depth back to 0 is the call's
        // own.
        for (int i = open; i < tokens.Count() && close < 0; ++i) {
            const int32_t kind = tokens.GetItem(i)->Kind();
            if (kind == RPKind::Open)
                ++depth;
            else if (kind == RPKind::Close && --depth == 0)
                close = i;
            else if (kind == RPKind::Separator && depth == 1)
                commas.push_back(i);
        }
        if (close < 0)
            return fail();
        const QString &name = f->Func()->Name;
        // The number held by the function token selects the argument to keep, so it must be set
        // before marking: nonzero keeps the earlier one, zero the last.
        const bool first = f->Value().Number() != 0;
        if (name == u"if") {
            if (commas.size() < 2)
                return fail();
            // For if(c,a,b) with tokens 0 to 7 the commas are at 3 and 5. Nonzero hides 0-3 and
            // 5-7 and leaves a; zero hides 0-5 and 7 and leaves b.
            const int c1 = commas[commas.size() - 2];
            const int c2 = commas.back();
            if (first) {
                hide(at, c1);
                hide(c2, close);
            } else {
                hide(at, c2);
                hide(close, close);
            }
        } else if (name == u"round" || name == u"roundup" || name == u"rounddown" ||
                   name == u"max" || name == u"min") {
            if (commas.empty())
                return fail();
            // The rounding functions always keep what precedes the last comma, so round(x,2) is
            // shown as x; max and min keep the side that was selected.
            const int c = commas.back();
            if (first || name.startsWith(u"round")) {
                hide(at, open);
                hide(c, close);
            } else {
                hide(at, c);
                hide(close, close);
            }
        } else if (name == u"fix" || name == u"int" || name == u"abs") {
            // Only the name and the brackets go, leaving the argument. A function with a name not
            // listed here keeps its whole text even though it is marked not shown.
            hide(at, open);
            hide(close, close);
        }
    }
    return 0;
}

namespace {

// Gathers the step text: the current line, the step's buffer and the output entries.
class TStepWriter
{
public:
    TStepWriter(QStringList &out, int width, bool wrap, bool cellMode)
        : m_out(out)
        , m_width(width)
        , m_wrap(wrap)
        , m_cellMode(cellMode)
    {
    }

    // Appends text counted with `counted` bytes; an unbreakable piece is never cut.
    void Append(const QString &text, int counted, bool unbreakable = false)
    {
        if (text.isEmpty())
            return;
        // Text counted as 0 never starts a new line, and neither does the first counted text of a
        // line, however wide.
        if (m_wrap && counted > 0 && m_lineWidth > 0 && m_lineWidth + counted > m_width)
            LineToBuffer();
        m_line += text;
        m_lineWidth += counted;
        // One unbreakable piece protects the whole line until LineToBuffer; in cell mode no line
        // is cut.
        m_noCut = m_noCut || unbreakable || m_cellMode;
        if (m_noCut || m_width <= 0)
            return;
        // The counted width can exceed the real text, as for a name counted by its value, so the
        // loop must also stop when the text runs out.
        while (m_lineWidth > m_width && !m_line.isEmpty()) {
            const QString piece = CutAt(m_line, m_width);
            m_buff.append(piece);
            m_buff.Width += Bytes(piece);
            // The piece may contain text counted as 0, so its bytes can be more than the width
            // counted.
            m_lineWidth = std::max(0, m_lineWidth - Bytes(piece));
        }
    }

    void LineToBuffer()
    {
        if (m_line.isEmpty())
            return;
        // An uncut line takes up several rows when shown: a width of 45 in a column of 20 gives
        // 2.25, rounded up to 3, so 2 blank lines are owed to the step.
        if (m_noCut && m_width > 0 && m_lineWidth > m_width) {
            const int rows = int(RoundValue(kRoundUp, 0, Extended(m_lineWidth) / m_width));
            m_buff.PendingBlank += rows - 1;
        }
        m_buff.append(m_line);
        m_buff.Width += m_lineWidth;
        m_line.clear();
        m_lineWidth = 0;
        m_noCut = false;
    }

    // Writes the buffered lines as one entry. The current line is not included, so LineToBuffer
    // has to be called first to have it in the step.
    void Flush()
    {
        if (m_buff.isEmpty())
            return;
        // The blank lines owed come after all the text of the step, not after the long line that
        // caused them.
        for (int i = 0; i < m_buff.PendingBlank; ++i)
            m_buff.append(QString());
        QString text = m_buff.join(u'\n');
        text.remove(u'\r');
        // A leading apostrophe makes a spreadsheet keep the entry as text instead of reading it as
        // a formula or number.
        m_out.append(m_cellMode ? u'\'' + text : text);
        m_buff.Reset();
    }

    // Goes straight to the output, past the buffer, so pending text must be flushed first to keep
    // the order.
    void Entry(const QString &text) { m_out.append(text); }
    bool LineEmpty() const { return m_line.isEmpty(); }

private:
    QStringList &m_out;
    TRPBuff m_buff;
    QString m_line;
    // The sum of the counted widths, which can differ from the bytes in m_line.
    int m_lineWidth = 0;
    bool m_noCut = false;
    const int m_width;
    const bool m_wrap;
    const bool m_cellMode;
};

// Operands and the tokens that take part in a statement's numbering.
bool IsOperand(int32_t kind)
{
    return kind == RPKind::Number || kind == RPKind::Name;
}
// The second test excludes a numeric range, Marker to EndOfLine, so it depends on the order of the
// RPKind constants.
bool IsSignificant(int32_t kind)
{
    return kind != RPKind::Blank && kind != RPKind::Unary &&
           (kind < RPKind::Marker || kind > RPKind::EndOfLine);
}

} // namespace

// First gives every token of a statement a step number, then walks the tokens and writes each step
// as one entry, its lines joined by line breaks. Step 0 means that a token belongs to no step.
void TRPCore::ItemsToSteps(QStringList &lines, TRPItems &tokens, int width, bool wrapAtTokens,
                           bool cellMode, bool showHidden, bool substitute)
{
    lines.clear();
    const int n = tokens.Count();
    // The numbering below takes a nonzero step as already assigned, so numbers from an earlier run
    // must go.
    for (int i = 0; i < n; ++i)
        tokens.GetItem(i)->SetStep(0);
    TRPLines statements;
    TRPLines rpLines;
    ConvertToLines(tokens, statements, rpLines);

    // Numbering.
    std::unordered_map<const TRPItem *, int> position;
    for (int i = 0; i < n; ++i)
        position.emplace(tokens.GetItem(i), i);
    int counter = 1;
    for (int s = 0; s < statements.Count(); ++s) {
        const TRPLinks *st = statements.GetItem(s);
        if (st->IsEmpty())
            continue;
        const int first = position.at(st->GetItem(0));
        const int last = position.at(st->GetItem(st->Count() - 1));
        // Tokens ahead of the statement on its line, such as leading text, join its step; the walk
        // back ends at a line end or at a token already numbered.
        for (int i = first - 1; i >= 0; --i) {
            TRPItem *t = tokens.GetItem(i);
            if (t->Kind() == RPKind::EndOfLine || t->Step() != 0)
                break;
            t->SetStep(counter);
        }
        int previousOperand = -1;
        int previousSignificant = -1;
        for (int i = first; i <= last; ++i) {
            TRPItem *t = tokens.GetItem(i);
            if (IsSignificant(t->Kind())) {
                // Two operands with no operator between them start a new step: in 3 + 4 text 5,
                // the tokens 3, + and 4 get step 1, while the text and 5 get step 2.
                if (IsOperand(t->Kind()) && previousSignificant >= 0 &&
                    previousSignificant == previousOperand) {
                    ++counter;
                    // The tokens between were numbered with the old step as they were passed, so
                    // they are moved to the new one.
                    for (int k = previousOperand + 1; k < i; ++k)
                        tokens.GetItem(k)->SetStep(counter);
                }
                if (IsOperand(t->Kind()))
                    previousOperand = i;
                previousSignificant = i;
            }
            t->SetStep(counter);
        }
        ++counter;
    }
    // Going left to right lets a step spread over all the tokens that trail a statement, its line
    // end included, but not into the next line.
    for (int i = 1; i < n; ++i) {
        TRPItem *t = tokens.GetItem(i);
        const TRPItem *before = tokens.GetItem(i - 1);
        if (t->Step() == 0 && before->Kind() != RPKind::EndOfLine)
            t->SetStep(before->Step());
    }

    // Writing.
    TStepWriter w(lines, width, wrapAtTokens, cellMode);
    const bool hiddenMode = cellMode && showHidden;
    int step = 0;
    bool lineStart = true;
    for (int i = 0; i < n; ++i) {
        TRPItem *t = tokens.GetItem(i);
        // A higher step, or leaving the steps for unnumbered text, completes the entry gathered so
        // far.
        if (t->Step() > step || (t->Step() == 0 && step != 0)) {
            w.LineToBuffer();
            w.Flush();
        }
        step = t->Step();
        if (t->Kind() == RPKind::EndOfLine) {
            // An empty source line becomes an empty entry, written after any pending step.
            if (lineStart) {
                w.Flush();
                w.Entry(QString());
            } else {
                w.LineToBuffer();
                // Within a step the line end only breaks the line, so a statement over several
                // lines stays one entry; an unnumbered line becomes an entry of its own.
                if (step == 0)
                    w.Flush();
            }
            lineStart = true;
            continue;
        }
        lineStart = false;
        auto nameText = [&](QString &text, int &counted) {
            text = t->Text();
            counted = Bytes(text);
            if (!substitute || t->DisplayKind() == RPDisplay::ByName)
                return;
            QString value;
            ValueText(t, value);
            // Such a name keeps its reference as text but is counted by its value: B12 holding
            // 1234.567 counts 8 bytes, not 3.
            if (t->State() == RPState::Own || t->State() == RPState::External)
                counted = Bytes(value);
            else {
                text = value;
                counted = Bytes(value);
            }
        };
        if (t->DisplayKind() == RPKind::HiddenText)
            continue;
        // Hidden parts are written only in cell mode with showHidden, and counted as 0 so that
        // they do not affect wrapping.
        if (t->DisplayKind() == RPKind::Hash) {
            if (!hiddenMode)
                continue;
            QString text;
            if (t->Kind() == RPKind::Number) {
                text = t->Text();
                // The sign follows the width of the digits: text that half-width mapping would
                // change is full-width and gets the full-width minus.
                if (t->Value().IsNumber() && t->Value().Number() < 0)
                    text.prepend(LCMapStr(t->Text(), kMapHalfWidth) != t->Text() ? u'－' : u'-');
            } else if (t->Kind() == RPKind::Name) {
                int ignored = 0;
                nameText(text, ignored);
            } else {
                text = DisplayText(t);
            }
            w.Append(text, 0);
            continue;
        }
        switch (t->Kind()) {
        case RPKind::Bang:
            if (cellMode)
                w.Append(t->Text(), 0);
            break;
        case RPKind::Number:
            w.Append(t->Text(), Bytes(t->Text()));
            break;
        case RPKind::Name: {
            QString text;
            int counted = 0;
            nameText(text, counted);
            w.Append(text, counted);
            break;
        }
        // A marker closes the entry even in the middle of a step; tokens after it begin another
        // one.
        case RPKind::Marker:
            w.LineToBuffer();
            w.Flush();
            if (cellMode)
                w.Entry(t->Name());
            break;
        case RPKind::ShownText:
            // The apostrophe takes no width, and outside cell mode it is dropped.
            if (IsApostrophe(t->Text())) {
                if (cellMode)
                    w.Append(t->Text(), 0, true);
            } else {
                w.Append(t->Text(), Bytes(t->Text()), true);
            }
            break;
        default: {
            const QString text = DisplayText(t);
            w.Append(text, Bytes(text));
            break;
        }
        }
    }
    // The last step has no following token to trigger its writing.
    w.LineToBuffer();
    w.Flush();
}

} // namespace zq
