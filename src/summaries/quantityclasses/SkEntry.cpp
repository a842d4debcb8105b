/*
 * Describes the entry dialogs as a table of layouts and holds the model that works behind each of
 * them. EntryMember finds the layout for a pattern; the constructor takes parameters and quantity
 * out of the class into memos, and LoadChoices turns the master entries into choices and selects
 * one. ChooseFromLists moves the selection, from which Caption and Tail make the texts around the
 * input fields. Take finally writes the entry found and the memos into the class. LoadChoices must
 * come before the selection and the texts, since Selected is an index into its choices.
 */
#include "summaries/quantityclasses/SkEntry.h"

#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/StationText.h"

#include <cmath>

namespace zq {

namespace {

using K = TEntryLineKind;

// Short names that keep the layout table readable. Lines that take no parameter carry 0 instead of
// a letter.
constexpr TEntryLine None{};
constexpr TEntryLine Cap{K::Caption, 0};
constexpr TEntryLine Choice{K::Choice, 0};
constexpr TEntryLine Qty{K::Quantity, 0};
constexpr TEntryLine P(char c)
{
    return {K::Param, c};
}
// Differs from P only in how the memo is formatted: IsWholeParam finds this kind, and TypedMemo
// then uses the short form.
constexpr TEntryLine W(char c)
{
    return {K::WholeParam, c};
}

using Col = std::array<TEntryLine, 4>;
const Col kNoLines{None, None, None, None};

const QString kPairMark = QStringLiteral("／");
const QString kSuffix = QStringLiteral("＝");

// Caret breaks are decoded before the split, so a single stored line can give several; line
// numbers in the layouts count the lines after decoding.
QStringList DecodedLines(const QString &text)
{
    return ClassTextLines(DecodeCaretBreaks(text));
}

// A layout made of parameters and quantity alone, such as TFrmSkE4, gives the user no list, and
// LoadChoices then stays with the first choice.
bool HasVisibleList(const TEntryMember &m)
{
    for (const Col &c : m.Lines)
        for (const TEntryLine &l : c)
            if (l.Kind == K::Choice)
                return true;
    return false;
}

} // namespace

const std::vector<TEntryMember> &EntryMembers()
{
    // Each letter stands twice in a row, in the lines and in the parameter string of the same
    // class, and both must agree: the strings decide what is loaded and stored, the lines what is
    // shown and how it is formatted. In TFrmSkE1 class 1 has A, class 2 has B and the list, class
    // 3 has C and D around the quantity. The pattern numbers repeat between the two groups, so the
    // breakdown flag is part of the key.
    static const std::vector<TEntryMember> members = {
        {"TFrmSkE1",
         false,
         2,
         {{{Cap, W('A'), None, None}, {Choice, W('B'), None, None}, {P('C'), Qty, P('D'), None}}},
         2,
         0,
         {true, true, true},
         {"A", "B", "CD"},
         {448, 164}},
        {"TFrmSkE2",
         false,
         3,
         {{{Cap, W('A'), None, None}, {Choice, None, None, None}, {P('B'), Qty, None, None}}},
         2,
         0,
         {true, true, true},
         {"A", "", "B"},
         {416, 164}},
        {"TFrmSkE3",
         false,
         4,
         {{{Choice, None, None, None}, {Qty, P('A'), P('B'), None}, kNoLines}},
         1,
         0,
         {true, true, false},
         {"", "AB", ""},
         {324, 164}},
        {"TFrmSkE4",
         false,
         5,
         {{{P('A'), Qty, None, None}, kNoLines, kNoLines}},
         1,
         0,
         {true, false, false},
         {"A", "", ""},
         {232, 164}},
        {"TFrmSkE5",
         false,
         6,
         {{{Qty, P('A'), P('B'), None}, kNoLines, kNoLines}},
         1,
         0,
         {true, false, false},
         {"AB", "", ""},
         {232, 164}},
        {"TFrmSkE6",
         false,
         7,
         {{{Choice, None, None, None}, {Qty, P('A'), None, None}, kNoLines}},
         1,
         0,
         {true, true, false},
         {"", "A", ""},
         {324, 164}},
        {"TFrmSkE7",
         false,
         8,
         {{{Choice, None, None, None},
           {W('A'), Choice, W('B'), None},
           {P('C'), Qty, P('D'), P('E')}}},
         1,
         2,
         {true, true, true},
         {"", "AB", "CDE"},
         {500, 192}},
        {"TFrmSkE8",
         false,
         9,
         {{{Choice, None, None, None}, {Choice, None, None, None}, {Qty, P('A'), None, None}}},
         1,
         1,
         {true, true, true},
         {"", "", "A"},
         {483, 145}},
        {"TFrmSkE9",
         false,
         10,
         {{{Cap, W('A'), None, None}, {Choice, W('B'), None, None}, {P('C'), Qty, P('D'), P('E')}}},
         2,
         0,
         {true, true, true},
         {"A", "B", "CDE"},
         {488, 192}},
        {"TFrmUkE1",
         true,
         2,
         {{{Choice, W('A'), None, None}, {P('B'), Qty, P('C'), None}, kNoLines}},
         1,
         0,
         {true, true, false},
         {"A", "BC", ""},
         {312, 164}},
        {"TFrmUkE2",
         true,
         3,
         {{{P('A'), Qty, P('B'), None}, kNoLines, kNoLines}},
         1,
         0,
         {true, false, false},
         {"AB", "", ""},
         {232, 164}},
        {"TFrmUkE3",
         true,
         4,
         {{{Qty, P('A'), None, None}, kNoLines, kNoLines}},
         1,
         0,
         {true, false, false},
         {"A", "", ""},
         {232, 164}},
    };
    return members;
}

// The pointer leads into the static table and stays valid. Pairs without a layout give null, for
// instance a breakdown with pattern 5.
const TEntryMember *EntryMember(bool breakdown, int pattern)
{
    for (const TEntryMember &m : EntryMembers())
        if (m.Breakdown == breakdown && m.Pattern == pattern)
            return &m;
    return nullptr;
}

TClassEntryModel::TClassEntryModel(const TEntryMember &member, TSkbObj &klass)
    : Member(member)
    , m_class(klass)
{
    // Looks for "$A=..." among the parameters of the class to which the letter belongs, ignoring
    // case. When a name occurs twice the last one counts, and everything after the first "=" is
    // the value. Letter A goes to memo 0, B to memo 1 and so on, so the layouts must use capitals.
    for (int c = 0; c < 3; ++c)
        for (const char *p = member.Params[size_t(c)]; *p; ++p) {
            const QString name = QStringLiteral("$") + QLatin1Char(*p);
            QString value;
            for (const QString &line : klass.Params(c + 1))
                if (line.section(u'=', 0, 0).compare(name, Qt::CaseInsensitive) == 0)
                    value = line.section(u'=', 1);
            Memos[size_t(*p - 'A')] = FormatMemo(value, IsWholeParam(*p));
        }
    QuantityMemo = FormatQuantity3(klass.Quantity);
}

bool TClassEntryModel::IsWholeParam(char param) const
{
    // A letter stands on one line of a layout at most, so the first match decides.
    for (const Col &c : Member.Lines)
        for (const TEntryLine &l : c)
            if (l.Param == param)
                return l.Kind == K::WholeParam;
    return false;
}

std::optional<QString> TClassEntryModel::TypedMemo(const QString &text, bool whole)
{
    // An input method gives full-width digits: they are read as the digits they are.
    const Extended value = NumberTextValue(LCMapStr(FixDecimalPoint(text), kMapHalfWidth));
    // Refused are values that are not finite and those whose plain text still needs an exponent.
    const QString number = FloatToPlainStr(value);
    if (!std::isfinite(value) || number.contains(u'E'))
        return std::nullopt;
    return whole ? FormatQuantityShort(number) : FormatQuantity3(number);
}

QString TClassEntryModel::FormatMemo(const QString &text, bool whole)
{
    // A stored text that cannot be read as a number is kept as it stands, so opening the dialog
    // does not lose it.
    return TypedMemo(text, whole).value_or(text);
}

void TClassEntryModel::LoadChoices(const std::vector<TClassEntry> &entries, const QString &date)
{
    Choices.clear();
    List1.clear();
    List2.clear();
    // The last heading met is given to each choice after it, so the order of the entries matters.
    // Headings not in force are passed over like other entries, and breakdown layouts do not look
    // for headings.
    QString heading;
    const bool pair = Member.PairLine > 0;
    const int listClass = Member.ChoiceClass;
    for (const TClassEntry &e : entries) {
        if (!e.InForce(date))
            continue;
        if (!Member.Breakdown && e.IsHeading()) {
            heading = e.Texts[0];
            continue;
        }
        TEntryChoice c{e, heading, {e.Texts[0], e.Texts[1], e.Texts[2]}, {}, {}};
        for (QString &t : c.Texts)
            t = DecodeCaretBreaks(t);
        // With two lists a choice is the first line of class 1 together with line PairLine of
        // class 2, and an entry lacking either is not offered. Each list shows a text once, so its
        // index is no index into Choices: entries A/x, A/y and B/x give the lists A, B and x, y
        // but three choices.
        if (pair) {
            c.First = DecodedLines(e.Texts[0]).value(0);
            c.Second = DecodedLines(e.Texts[1]).value(Member.PairLine - 1);
            if (c.First.isEmpty() || c.Second.isEmpty())
                continue;
            if (!List1.contains(c.First, Qt::CaseInsensitive))
                List1 << c.First;
            if (!List2.contains(c.Second, Qt::CaseInsensitive))
                List2 << c.Second;
        } else {
            // With one list each choice adds one line, repeated texts included, so that a list
            // index is also the index into Choices. ChooseFromLists depends on this.
            const QStringList lines = DecodedLines(e.Texts[size_t(listClass - 1)]);
            if (lines.isEmpty())
                continue;
            c.First = lines[0];
            List1 << c.First;
        }
        Choices.push_back(std::move(c));
    }
    NoChoices = Choices.empty();
    // The first choice is the default; a layout without a list needs no more than that.
    Selected = NoChoices ? -1 : 0;
    if (NoChoices || !HasVisibleList(Member))
        return;
    // The present choice of the class, when its lines are still offered.
    const QString first = m_class.Text(pair ? 1 : listClass).value(0);
    if (pair) {
        const QString second = m_class.Text(2).value(Member.PairLine - 1);
        const int i1 = int(List1.indexOf(first));
        const int i2 = int(List2.indexOf(second));
        // A stored line that is not found falls back to the first line of its list. If the two
        // lines then belong to no common entry, nothing is selected.
        ChooseFromLists(std::max(0, i1), std::max(0, i2));
        return;
    }
    // The first choice with the same line wins; with an empty or unknown line the default stays.
    for (size_t i = 0; i < Choices.size(); ++i)
        if (!first.isEmpty() && Choices[i].First.compare(first, Qt::CaseInsensitive) == 0) {
            Selected = int(i);
            break;
        }
}

int TClassEntryModel::IndexOfPair(const QString &first, const QString &second) const
{
    for (size_t i = 0; i < Choices.size(); ++i)
        if (Choices[i].First.compare(first, Qt::CaseInsensitive) == 0 &&
            Choices[i].Second.compare(second, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TClassEntryModel::ChooseFromLists(int index1, int index2)
{
    if (Member.PairLine > 0) {
        // An index outside a list gives an empty text, which matches no choice because both parts
        // of a pair are filled. Two lines no entry combines, such as B and y above, also give -1.
        Selected = IndexOfPair(List1.value(index1), List2.value(index2));
        return;
    }
    Selected = index1 >= 0 && index1 < int(Choices.size()) ? index1 : -1;
}

QString TClassEntryModel::Caption(int klass, int line) const
{
    if (Selected < 0)
        return {};
    const TEntryLine &l = Member.Lines[size_t(klass - 1)][size_t(line - 1)];
    if (l.Kind == K::None || l.Kind == K::Choice)
        return {};
    const QStringList lines = ClassTextLines(Choices[size_t(Selected)].Texts[size_t(klass - 1)]);
    // The chosen entry may have fewer lines than the layout; the surplus lines get no caption.
    if (line > lines.size())
        return {};
    // Lines that lead to an input field get the "＝" after their text, pure caption lines do not.
    return m_class.LineCaption(&lines, line - 1, klass) +
           (l.Kind == K::Caption ? QString() : kSuffix);
}

QString TClassEntryModel::Tail(int klass, int line) const
{
    if (Selected < 0)
        return {};
    const TEntryLine &l = Member.Lines[size_t(klass - 1)][size_t(line - 1)];
    // Only lines with an input field have a text behind it.
    if (l.Kind != K::Param && l.Kind != K::WholeParam && l.Kind != K::Quantity)
        return {};
    const QStringList lines = ClassTextLines(Choices[size_t(Selected)].Texts[size_t(klass - 1)]);
    return m_class.LineTail(&lines, line - 1, klass);
}

void TClassEntryModel::Take(const TClassEntry &found)
{
    m_class.ClassKey = found.Key();
    m_class.Unit = found.Unit;
    // The heading comes from the selected choice, since the entry passed in does not carry it. For
    // a breakdown, or with nothing selected, the class keeps its heading.
    if (!Member.Breakdown && Selected >= 0)
        m_class.Heading = Choices[size_t(Selected)].Heading;
    m_class.Remark = found.Texts[3];
    m_class.Warning = found.Texts[4];
    // Both lists are emptied for every class, also for those the layout does not fill, so nothing
    // of the former class remains. After TFrmSkE4 only class 1 has lines.
    for (int c = 1; c <= 3; ++c) {
        m_class.Text(c).clear();
        m_class.Params(c).clear();
        if (Member.Fills[size_t(c - 1)])
            m_class.Text(c) = DecodedLines(found.Texts[size_t(c - 1)]);
        // Writes the memos in the form the constructor reads, for instance "$A=12.5". They are
        // taken as they are at this moment, so typed values must already be in them.
        for (const char *p = Member.Params[size_t(c - 1)]; *p; ++p)
            m_class.Params(c) << QStringLiteral("$") + QLatin1Char(*p) + u'=' +
                                     Memos[size_t(*p - 'A')];
    }
}

} // namespace zq
