/*
 * Formats the quantities and texts of a class, reads and writes its XML block, and keeps the list
 * of which rows use which sheets. Class text is decoded and split into lines, and "$" placeholders
 * in those lines are filled from the level's parameters or the quantity when shown. Stored lines
 * go back to texts or parameters by their leading "$". The list of uses is searched by bisection,
 * so it has to be in the order its SortMode names before each search.
 */
#include "summaries/quantityclasses/SkbObj.h"

#include "database/DesignTables.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/NumberFormat.h"
#include "foundation/XMLTag.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zq {

namespace {

// These node names are the stored format; changing one would leave existing documents unreadable.
const QString kSrkb = QStringLiteral("%blsrkb");
const QString kSkh = QStringLiteral("%skh");
const QString kSkb = QStringLiteral("%skb");
const QString kLvl = QStringLiteral("%lvl");
const QString kAlt = QStringLiteral("%alt");
const QString kLine = QStringLiteral("line");
const QString kAtt = QStringLiteral("%att");
const QString kAtc = QStringLiteral("%atc");
const QString kChoiceJoin = QStringLiteral("^R");

// Digits past the third decimal are cut, not rounded: 1.2349 becomes 1.234.
Extended CutAt3(const QString &text)
{
    return RoundValue(kRoundDown, 3, StrToFloatSafe(text));
}

// A line without "=" is a name as a whole; "L=$Am" gives "L".
QString NameOf(const QString &line)
{
    const int eq = line.indexOf(u'=');
    return eq < 0 ? line : line.left(eq);
}

// The value of parameter Name ("$A") among Params, compared without regard to case.
std::optional<QString> ParamValue(const QStringList &params, const QString &name)
{
    // The first match wins, and only the first "=" separates, so a value may contain another. Name
    // "$a" finds "12.5" in "$A=12.5". Entries without "=" are passed over.
    for (const QString &p : params) {
        const int eq = p.indexOf(u'=');
        if (eq >= 0 && p.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return p.mid(eq + 1);
    }
    return std::nullopt;
}

// Full-width and accented letters are excluded, so they do not form a placeholder after "$".
bool IsAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The none and grid patterns store their level text joined in one node; the others store a node
// per line.
bool UsesLines(int pattern)
{
    return pattern != kPatternNone && pattern != kPatternGrid;
}

} // namespace

QString FormatQuantity3(const QString &text)
{
    return FormatFloatPattern(QStringLiteral("#,##0.000"), CutAt3(text));
}

QString FormatQuantityShort(const QString &text)
{
    const Extended v = CutAt3(text);
    // The test runs on the cut value: 12.0004 is cut to 12 and shows as "12", while 12.5 shows as
    // "12.500".
    const bool whole = v == std::trunc(v);
    return FormatFloatPattern(whole ? QStringLiteral("#,##0") : QStringLiteral("#,##0.000"), v);
}

QString FormatAlignedQuantity(const QString &text, uint8_t method, int32_t digits)
{
    if (text.isEmpty() || text == QStringLiteral("RL"))
        return text;
    const QString shown =
        FormatRoundValue(method, digits, kFmtAlign, StrToFloatSafe(text), QStringLiteral("#0"), 3)
            .trimmed();
    const int dot = shown.indexOf(u'.');
    // Puts the decimal point after eight characters and ends whole numbers at the same place, so
    // units digits line up. "12.5" has its point at 2 and "12" has length 2, so both get six
    // spaces. Longer numbers get no padding.
    const int lead = dot < 0 ? 8 - int(shown.size()) : 8 - dot;
    return QString(std::max(0, lead), u' ') + shown;
}

// "a^Cb" becomes two lines, and a caret before another character stays with it. Of two carets the
// first is dropped and the second is read anew, so "^^C" still yields a break. A caret at the very
// end is kept.
QString DecodeCaretBreaks(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'^' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar d = text[i + 1];
        if (d == u'^')
            continue; // the second "^" is read with the character after it
        out += d == u'C' ? QStringLiteral("\r\n") : QString(c) + d;
        ++i;
    }
    return out;
}

// A carriage return followed by other text becomes a full CR LF, and a run of them becomes one
// break: "a\r\rb" gives "a\r\nb". A lone line feed passes unchanged. A carriage return at the very
// end stays single, which ClassTextLines relies on.
QString NormalizeLineBreaks(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar d = text[i + 1];
        if (d == u'\r')
            continue;
        out += QStringLiteral("\r\n");
        if (d == u'\n')
            ++i;
    }
    return out;
}

QStringList ClassTextLines(const QString &text)
{
    // Splitting an empty text would give one empty line, and HighestTextLevel would then count the
    // level as filled.
    if (text.isEmpty())
        return {};
    QString t = NormalizeLineBreaks(text);
    // The single carriage return that normalizing leaves at the end would otherwise stick to the
    // last line.
    if (t.endsWith(u'\r'))
        t.chop(1);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(u'\n');
}

// ---- TSkbObj

TExpandedLine TSkbObj::ExpandLine(const QString &line, const QStringList &params, bool aligned,
                                  uint8_t method, int32_t digits) const
{
    // Trimming removes the padding of the aligned form, so within a line only its rounding and
    // digits remain.
    const auto format = [&](const QString &value) {
        return (aligned ? FormatAlignedQuantity(value, method, digits) : FormatQuantityShort(value))
            .trimmed();
    };
    TExpandedLine r;
    // Set after a "$" has been read; the next character decides what the pair means. For "L=$Am"
    // with "$A=2.5" the short format gives the text "L=2.500m", the last value "2.500" and the
    // tail "m".
    bool pending = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (!pending) {
            if (c == u'$')
                pending = true;
            else
                r.Text += c;
            continue;
        }
        pending = false;
        // Overwritten at each pair, so the tail ends up as what follows the last one. A line
        // without "$" has an empty tail.
        r.Tail = line.mid(i + 1);
        if (IsAsciiLetter(c)) {
            // A parameter that is not found leaves nothing in the text, and the last value stays
            // as it was.
            if (const auto value = ParamValue(params, QStringLiteral("$") + c)) {
                r.LastValue = format(*value);
                r.Text += r.LastValue;
            }
        } else if (c == u'$') {
            // "$$" stands for the quantity with its unit, the item's unit going before the
            // class's. Quantity 12.5 in "m3" gives "12.500m3" in the short format, and the unit
            // becomes the tail.
            r.Tail = ItemUnit.isEmpty() ? Unit : ItemUnit;
            r.LastValue = format(Quantity);
            r.Text += r.LastValue + r.Tail;
        } else {
            // Not a placeholder: both characters are kept, so "$5" stays "$5".
            r.Text += u'$';
            r.Text += c;
        }
    }
    // A "$" ending the line has no partner and is put back as plain text.
    if (pending)
        r.Text += u'$';
    return r;
}

QString TSkbObj::LevelText(int level) const
{
    // Level 0 matches none of the levels 1 to 3, so no level is rounded and the short format
    // applies.
    return LevelTextRounded(level, 0, 0, 0);
}

QString TSkbObj::LevelTextRounded(int level, int firstLevel, uint8_t method, int32_t digits) const
{
    QStringList out;
    for (const QString &line : Text(level)) {
        // Only the level equal to firstLevel uses the given rounding. Lines that expand to blanks
        // are left out, so the result can have fewer lines than the level's text.
        const QString t = ExpandText(line, Params(level), level == firstLevel, method, digits);
        if (!t.trimmed().isEmpty())
            out << t;
    }
    return out.join(QStringLiteral("\r\n"));
}

QString TSkbObj::JoinLevelChoices(int level) const
{
    return Text(level).join(kChoiceJoin);
}

QString TSkbObj::JoinLevelLines(int level) const
{
    return (Text(level) + Params(level)).join(u'\r');
}

QString TSkbObj::LineCaption(const QStringList *lines, int index, int level) const
{
    // A list passed in takes the place of the class's own text; an index outside it gives an empty
    // caption.
    const QStringList &list = lines ? *lines : Text(level);
    if (index < 0 || index >= list.size())
        return {};
    return NameOf(list[index]);
}

QString TSkbObj::LineTail(const QStringList *lines, int index, int level) const
{
    const QStringList &list = lines ? *lines : Text(level);
    if (index < 0 || index >= list.size())
        return {};
    // The parameters come from the class even when the lines are passed in. They affect the values
    // but not the tail.
    return ExpandLine(list[index], Params(level), false, 0, 0).Tail;
}

// A level counts by having lines, even if those are empty strings. 0 means that no level has any.
int TSkbObj::HighestTextLevel() const
{
    for (int level = 3; level >= 1; --level)
        if (!Text(level).isEmpty())
            return level;
    return 0;
}

// Pattern, heading, unit and quantity are left as they are.
void TSkbObj::ClearClass()
{
    ClassKey.clear();
    Remark.clear();
    Warning.clear();
    ClearLevels();
}

void TSkbObj::ClearLevels()
{
    for (int level = 1; level <= 3; ++level) {
        Text(level).clear();
        Params(level).clear();
    }
}

// ---- the block

void ReadClassBlock(TXMLTag &doc, TSkbObj &klass)
{
    TXMLNode *skb = doc.GetNode(doc.FindRoot(), {kSrkb, kSkb});
    // Without a block the class is left untouched, so it keeps whatever the caller had in it.
    if (!skb)
        return;
    // A missing or zero number both arrive as 0 and become the "none" pattern.
    klass.Pattern = doc.ReadInteger(skb, QString(), 0);
    if (klass.Pattern == 0)
        klass.Pattern = kPatternNone;
    klass.ClassKey = doc.ReadString(skb, QStringLiteral("%scd"));
    klass.Heading = doc.ReadString(skb, QStringLiteral("%hed"));
    klass.ClearLevels();
    for (TXMLNode *lvl = doc.GetNode(skb, {kLvl}); lvl; lvl = doc.NextNode(lvl)) {
        const int level = doc.ReadInteger(lvl, QString(), 0);
        // Only levels 1 to 3 exist in the class; a node with another number is skipped with its
        // lines.
        if (level < 1 || level > 3)
            continue;
        for (TXMLNode *alt = doc.GetNode(lvl, {kAlt}); alt; alt = doc.NextNode(alt))
            klass.Text(level) << doc.ReadString(alt, QString());
        for (TXMLNode *line = doc.GetNode(lvl, {kLine}); line; line = doc.NextNode(line)) {
            // The leading "$" alone tells parameters from texts, since the writer stores both
            // under the same node name.
            const QString text = doc.ReadString(line, QString());
            (text.startsWith(u'$') ? klass.Params(level) : klass.Text(level)) << text;
        }
    }
}

void WriteClassBlock(TXMLTag &doc, const TSkbObj &klass, bool everyLevel)
{
    TXMLNode *skb = doc.ForceNode(doc.ForceRoot(), {kSrkb, kSkb});
    // Emptying the node first keeps levels of an earlier state from surviving. The attachments lie
    // under a sibling node and are not affected.
    doc.ClearNode(skb);
    doc.WriteString(skb, QString::number(klass.Pattern), QString());
    doc.AddStringIfNotBlank(skb, klass.ClassKey, QStringLiteral("%scd"));
    doc.AddStringIfNotBlank(skb, klass.Heading, QStringLiteral("%hed"));
    for (int level = 1; level <= 3; ++level) {
        if (!UsesLines(klass.Pattern)) {
            const QString choices = klass.JoinLevelChoices(level);
            if (choices.isEmpty())
                continue;
            TXMLNode *lvl = doc.AddString(skb, QString::number(level), kLvl);
            doc.AddString(lvl, choices, kAlt);
            continue;
        }
        // Empty levels are skipped unless every level is asked for, in which case they get a node
        // without lines. A level holding one empty line also joins to nothing and counts as empty.
        if (!everyLevel && klass.JoinLevelLines(level).isEmpty())
            continue;
        TXMLNode *lvl = doc.AddString(skb, QString::number(level), kLvl);
        // Texts are written before parameters; reading separates them again and keeps the order
        // within each group.
        for (const QString &line : klass.Text(level) + klass.Params(level))
            doc.AddString(lvl, line, kLine);
    }
}

QStringList ReadAttachmentBlock(TXMLTag &doc)
{
    QStringList out;
    TXMLNode *att = doc.GetNode(doc.FindRoot(), {kSrkb, kSkh, kAtt});
    for (TXMLNode *atc = doc.GetNode(att, {kAtc}); atc; atc = doc.NextNode(atc))
        out << doc.ReadString(atc, QString()).trimmed();
    return out;
}

TXMLNode *ForceClassHead(TXMLTag &doc)
{
    return doc.ForceNode(doc.ForceRoot(), {kSrkb, kSkh});
}

void WriteAttachmentBlock(TXMLTag &doc, TXMLNode *head, const QStringList &attachments)
{
    // The old list goes first, so an empty list leaves no node behind and a new one starts without
    // former entries.
    doc.DeleteNode(head, {kAtt});
    if (attachments.isEmpty())
        return;
    TXMLNode *att = doc.ForceNode(head, {kAtt});
    for (const QString &a : attachments)
        doc.AddString(att, a, kAtc);
}

// ---- the uses of attached sheets

namespace {

// Key order ignores the row, so the uses of one sheet stand together across rows. The other order
// goes by row, then key, then kind code. The item kind 1 or 2 that Apply sets is not compared.
bool Before(TSkSortMode mode, const TSkItem &a, const TSkItem &b)
{
    if (mode == TSkSortMode::Key)
        return a.Key < b.Key;
    if (a.Row != b.Row)
        return a.Row < b.Row;
    if (a.Key != b.Key)
        return a.Key < b.Key;
    return a.KindCode < b.KindCode;
}

} // namespace

void TSkList::SortBy(TSkSortMode mode)
{
    SortMode = mode;
    // Being stable, the sort keeps items that compare equal in their previous order.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [mode](const auto &a, const auto &b) { return Before(mode, *a, *b); });
}

int TSkList::FindItem(TSkSortMode mode, const TSkItem &probe)
{
    // Sorts only when the mode changes. After an Append in the same mode the caller has to sort
    // itself, as Apply does.
    if (SortMode != mode)
        SortBy(mode);
    SearchKey = probe;
    const auto it = std::lower_bound(
        m_items.begin(), m_items.end(), probe,
        [mode](const auto &item, const TSkItem &p) { return Before(mode, *item, p); });
    // The bisection gives the first item not before the probe. If the probe is before that item,
    // the two differ and there is no match.
    if (it == m_items.end() || Before(mode, probe, **it))
        return -1;
    return int(it - m_items.begin());
}

void TSkList::DeleteItem(int index)
{
    // Removing an item keeps the order of the rest, so no new sort is needed.
    m_items.erase(m_items.begin() + index);
}

void TSkList::Append(const TSkItem &item)
{
    m_items.push_back(std::make_unique<TSkItem>(item));
}

void TSkList::ApplyKeys(int row, const QStringList &keys, int op)
{
    Apply(row, keys, op, 2, nullptr);
}

void TSkList::ApplyAttachments(int row, const QStringList &keys, int op,
                               const std::function<QString(qint32 code)> &kindOf)
{
    Apply(row, keys, op, 1, kindOf);
}

// Operations 0 and 1 add each key the row does not have yet, 2 removes it from the row, and 9
// removes it from every row. Another number changes nothing but the order.
void TSkList::Apply(int row, const QStringList &keys, int op, int itemKind,
                    const std::function<QString(qint32 code)> &kindOf)
{
    const auto probe = [&](const QString &key) {
        TSkItem item{row, key, QString(), itemKind};
        // Keys are numeric codes for attachments; a key that is not a number is looked up as 0.
        if (kindOf)
            item.KindCode = kindOf(key.toInt());
        return item;
    };
    if (op == 9) {
        for (const QString &key : keys)
            std::erase_if(m_items, [&key](const auto &item) { return item->Key == key; });
        // Operation 9 leaves the list in key order, unlike the others, which leave it by row.
        SortBy(TSkSortMode::Key);
        return;
    }
    SortBy(TSkSortMode::RowKeyKind);
    for (const QString &key : keys) {
        const TSkItem item = probe(key);
        const int found = FindItem(TSkSortMode::RowKeyKind, item);
        if (op == 0 || op == 1) {
            if (found < 0) {
                Append(item);
                // The next key is searched in the same mode, and FindItem would not sort, so the
                // order is restored at once. This also makes a key repeated in the list count
                // once.
                SortBy(TSkSortMode::RowKeyKind);
            }
        } else if (op == 2 && found >= 0) {
            DeleteItem(found);
        }
    }
}

int TSkParm::CountAttachmentUses(const QString &key) const
{
    int n = 0;
    // Uses in all rows are counted, whatever their kind, and the list may be in either order.
    for (int i = 0; i < AttachmentUses.Count(); ++i)
        n += AttachmentUses.Item(i).Key == key ? 1 : 0;
    return n;
}

QString AttachmentKindCode(TTblAHW &attachments, qint32 code)
{
    // FindKey searches the index selected, so index 0 is set before each search by code. The call
    // moves the table's position.
    attachments.SelectIndex(0);
    if (!attachments.FindKey({code}))
        return {};
    attachments.ReadRecord();
    // Only the first five characters of the field form the kind code; an unknown attachment gives
    // an empty one.
    return attachments.GetString(ahwATTAKUBN).left(5);
}

bool AttachmentExists(TTblAHW &attachments, qint32 code)
{
    attachments.SelectIndex(0);
    return attachments.FindKey({code});
}

} // namespace zq
