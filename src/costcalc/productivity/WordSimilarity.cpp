/*
 * Turns two condition texts into lists of normalised words and scores how alike they are in
 * percent. A text is split into characters, which are then merged into numbers and unit words. The
 * scoring functions compare the resulting Word strings for equality, while Source keeps the
 * original spelling. WordsSimilarity picks the measure from the flags and mixes in how early one
 * joined text occurs in the other; BlockSimilarity applies it to "|"-separated pieces of equal
 * number. The term and block lists are searched by bisection, so their items must stay sorted.
 */
#include "costcalc/productivity/WordSimilarity.h"

#include "foundation/LibList.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace zq {

namespace {

constexpr char16_t kHalfVoiced = 0xFF9E;     // ﾞ
constexpr char16_t kHalfSemiVoiced = 0xFF9F; // ﾟ

bool InRange(char32_t c, char32_t first, char32_t last)
{
    return c >= first && c <= last;
}

// ｶ to ﾄ and ﾊ to ﾎ take the voicing mark; ﾊ to ﾎ the semi-voicing mark too.
bool TakesMark(char32_t previous, char32_t mark)
{
    const bool ha = InRange(previous, 0xFF8A, 0xFF8E);
    if (mark == kHalfVoiced)
        return ha || InRange(previous, 0xFF76, 0xFF84);
    return mark == kHalfSemiVoiced && ha;
}

// An empty word yields the null QChar, which matches no test and so ends as wkOther.
int KindOf(const QString &word)
{
    const QChar c = word.isEmpty() ? QChar() : word.front();
    if (c >= u'0' && c <= u'9')
        return wkDigits;
    if (c == u'+' || c == u'-')
        return wkSign;
    if (c == u',' || c == u'.')
        return wkSeparator;
    return wkOther;
}

// Judges by the first character alone, which is enough because blanks, quotes and brackets are of
// kind wkOther and are not joined to a following character.
bool IsNoise(const QString &word)
{
    static const QString noise = QStringLiteral(" \n\r\"'()[]{}");
    return word.isEmpty() || noise.contains(word.front());
}

void Append(TtItem_Words &to, const TtItem_Words &from)
{
    to.Word += from.Word;
    to.Source += from.Source;
}

// The characters of the text with each one's half-width form.
void SplitCharacters(const QString &text, std::vector<TtItem_Words> &words)
{
    // Holds the character as it stands in the text, not its half-width form, because TakesMark
    // tests for half-width kana followed by a separate mark.
    char32_t previous = 0;
    int previousKind = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one character; a high surrogate at the very end of the text
        // counts as a single unit, so text[i + 1] is not read past the end.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        TtItem_Words ch;
        ch.Source = text.mid(i, n);
        ch.Word = LCMapStr(ch.Source, kMapHalfWidth);
        // The kind is taken after the half-width mapping, so that full-width digits and signs are
        // classed like their half-width forms.
        ch.Kind = KindOf(ch.Word);
        const char32_t code =
            n == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        i += n;
        // Digits run together into one word, and a voicing mark joins its kana. Other characters
        // stay words of their own: "ab12" gives "a", "b", "12".
        const bool joins =
            !words.empty() && ch.Kind == previousKind &&
            (ch.Kind == wkDigits || (ch.Kind == wkOther && TakesMark(previous, code)));
        if (joins)
            Append(words.back(), ch);
        else
            words.push_back(ch);
        previous = code;
        previousKind = ch.Kind;
    }
}

// Joins digits, separator, digits into the first word. The index stays put after a merge, so
// "1,234,567" folds up step by step into one word. A separator without digits on both sides, as in
// "5.", remains a word. Writing the bound as i + 1 < size avoids an unsigned underflow on an empty
// list.
void MergeDecimals(std::vector<TtItem_Words> &words)
{
    for (size_t i = 1; i + 1 < words.size();) {
        if (words[i].Kind == wkSeparator && words[i - 1].Kind == wkDigits &&
            words[i + 1].Kind == wkDigits) {
            Append(words[i - 1], words[i]);
            Append(words[i - 1], words[i + 1]);
            words.erase(words.begin() + qsizetype(i), words.begin() + qsizetype(i) + 2);
        } else {
            ++i;
        }
    }
}

// "m" followed by the number 2 or 3 is one unit word.
void MergeUnits(std::vector<TtItem_Words> &words)
{
    // Needs the digit runs and decimals complete: "m23" and "m2.5" carry the numbers 23 and 2.5
    // and are left alone, while "mm2" becomes "m", "m2". The merged word keeps the kind of the
    // "m".
    for (size_t i = 1; i < words.size();) {
        const TtItem_Words &w = words[i];
        if (w.Kind == wkDigits && (w.Word == u"2" || w.Word == u"3") && words[i - 1].Word == u"m") {
            Append(words[i - 1], w);
            words.erase(words.begin() + qsizetype(i));
        } else {
            ++i;
        }
    }
}

// 1-based character position of Needle in Text; 0 when absent or empty.
int CharPos(const QString &needle, const QString &text)
{
    if (needle.isEmpty())
        return 0;
    // The position is measured with LengthMB, the unit Containment uses for its divisor, so that
    // the two can be divided by each other.
    const qsizetype at = text.indexOf(needle);
    return at < 0 ? 0 : LengthMB(text.left(at)) + 1;
}

// Looks for the shorter text in the longer one and lowers the result the later it begins: "bc" in
// "abcd" starts at 2, giving 1 - 1/4 = 0.75. A match at the start gives 1, no match 0. With two
// empty texts the position is 0, so the zero divisor is not used.
Extended Containment(const QString &t1, const QString &t2)
{
    const int l1 = LengthMB(t1);
    const int l2 = LengthMB(t2);
    const bool shorter = l1 < l2;
    const int p = shorter ? CharPos(t1, t2) : CharPos(t2, t1);
    const int divisor = shorter ? l2 : l1;
    return p > 0 ? 1 - Extended(p - 1) / divisor : 0;
}

// The list tf must come in empty: a count still at 0 marks the first occurrence in this text, and
// then df goes up by one. After both texts df holds 1 or 2 for a term.
void CountTerms(const TtList_Words &words, TtList_TF &tf, TtList_TF &df)
{
    for (const TtItem_Words &w : words.Items) {
        TtItem_TF &t = tf.Ensure(w.Word);
        if (t.Count++ == 0)
            ++df.Ensure(w.Word).Count;
    }
    for (TtItem_TF &t : tf.Items)
        t.Tf = t.Count;
}

Extended Bm25Weight(const TtList_TF &tf, const QString &term, Extended idf, Extended avgdl)
{
    constexpr Extended k1 = 1.2L, b = 0.75L;
    const auto it =
        std::lower_bound(tf.Items.begin(), tf.Items.end(), term,
                         [](const TtItem_TF &t, const QString &k) { return t.Term < k; });
    if (it == tf.Items.end() || it->Term != term)
        return 0;
    const Extended nd = Extended(tf.Items.size());
    return (k1 + 1) * it->Tf / ((nd / avgdl * b + (1 - b)) * k1 + it->Tf) * idf;
}

} // namespace

// ---------------------------------------------------------------- words

int TtList_Words::Split(const QString &text)
{
    Items.clear();
    SplitCharacters(text, Items);
    MergeDecimals(Items);
    // Rewriting through a float gives equal numbers the same word, such as "1.50" and "1.5". It
    // follows the decimal merge, which supplies whole numbers, and precedes MergeUnits, which
    // compares with "2" and "3".
    for (TtItem_Words &w : Items)
        if (w.Kind == wkDigits)
            w.Word = FloatToPlainStr(StrToFloatSafe(w.Word));
    MergeUnits(Items);
    // Blanks go last because until then they keep neighbours apart: "m 2" does not become "m2",
    // nor "1 2" the number 12.
    std::erase_if(Items, [](const TtItem_Words &w) { return IsNoise(w.Word); });
    return Count();
}

QString JoinWords(const TtList_Words &words)
{
    QString text;
    for (const TtItem_Words &w : words.Items)
        text += w.Word;
    return text;
}

int TtList_Block::Split(const QString &text)
{
    Items.clear();
    std::unique_ptr<QStringList> pieces;
    SplitToList(pieces, text, QStringLiteral("|"));
    // Numbers start at 0 and rise, so each Ensure appends at the end.
    for (int i = 0; i < int(pieces->size()); ++i)
        Ensure(i).Words.Split(pieces->at(i));
    return Count();
}

// The reference holds until the next insertion, which may move the vector's items.
TtItem_Block &TtList_Block::Ensure(int number)
{
    auto it = std::lower_bound(Items.begin(), Items.end(), number,
                               [](const TtItem_Block &b, int n) { return b.Number < n; });
    if (it == Items.end() || it->Number != number) {
        TtItem_Block block;
        block.Number = number;
        it = Items.insert(it, std::move(block));
    }
    return *it;
}

const TtItem_Block *TtList_Block::Find(int number) const
{
    const auto it = std::lower_bound(Items.begin(), Items.end(), number,
                                     [](const TtItem_Block &b, int n) { return b.Number < n; });
    return it != Items.end() && it->Number == number ? &*it : nullptr;
}

TtItem_TF *TtList_TF::Find(const QString &term)
{
    const auto it =
        std::lower_bound(Items.begin(), Items.end(), term,
                         [](const TtItem_TF &t, const QString &k) { return t.Term < k; });
    return it != Items.end() && it->Term == term ? &*it : nullptr;
}

// CountTerms can keep this reference while it inserts into df, since that is a separate list;
// another insertion into the same list could invalidate it.
TtItem_TF &TtList_TF::Ensure(const QString &term)
{
    auto it = std::lower_bound(Items.begin(), Items.end(), term,
                               [](const TtItem_TF &t, const QString &k) { return t.Term < k; });
    if (it == Items.end() || it->Term != term) {
        TtItem_TF item;
        item.Term = term;
        it = Items.insert(it, std::move(item));
    }
    return *it;
}

// ---------------------------------------------------------------- measures

Extended WordLevenshteinSimilarity(const TtList_Words &words1, const TtList_Words &words2)
{
    // An empty side gives 0, even when both are empty, which also keeps the division below from
    // being 0 / 0.
    const int n = words1.Count();
    const int m = words2.Count();
    if (n == 0 || m == 0)
        return 0;
    std::vector<int> d(size_t(n + 1) * size_t(m + 1));
    auto at = [&](int i, int j) -> int & { return d[size_t(i) * size_t(m + 1) + size_t(j)]; };
    for (int i = 0; i <= n; ++i)
        at(i, 0) = i;
    for (int j = 0; j <= m; ++j)
        at(0, j) = j;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j) {
            const int cost = words1[i - 1].Word == words2[j - 1].Word ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
        }
    // The distance is at most the longer count, so the result stays within 0 to 1: one differing
    // word out of three gives 1 - 1/3.
    return 1 - Extended(at(n, m)) / std::max(n, m);
}

Extended WordJaroWinkler(const TtList_Words &words1, const TtList_Words &words2, Extended p)
{
    const bool firstShorter = words1.Count() <= words2.Count();
    const TtList_Words &a = firstShorter ? words1 : words2;
    const TtList_Words &b = firstShorter ? words2 : words1;
    const int na = a.Count(), nb = b.Count();
    if (na == 0 || nb == 0)
        return 0;
    // How far apart two equal words may stand and still match: at least 2 places, and 4 for a
    // longer list of 10 words.
    const int window = std::max(2, std::max(na, nb) / 2 - 1);
    std::vector<bool> matchedA(static_cast<size_t>(na)), matchedB(static_cast<size_t>(nb));
    // Each word of a takes the first equal word of b in the window, even one matched before. So
    // {x, x} against {x, y} marks two words in a but one in b, and the two matched counts can
    // differ.
    for (int i = 1; i <= na; ++i)
        for (int j = std::max(i - window, 1); j <= std::min(i + window, nb); ++j)
            if (a[i - 1].Word == b[j - 1].Word) {
                matchedA[size_t(i - 1)] = matchedB[size_t(j - 1)] = true;
                break;
            }
    QStringList inA, inB;
    for (int i = 0; i < na; ++i)
        if (matchedA[size_t(i)])
            inA << a[i].Word;
    for (int j = 0; j < nb; ++j)
        if (matchedB[size_t(j)])
            inB << b[j].Word;
    const int e = int(inA.size()), g = int(inB.size());
    if (e + g == 0)
        return 0;
    int t = 0;
    // Compares the matched words in order; each differing pair counts as half a transposition
    // below.
    for (int k = 0; k < std::min(e, g); ++k)
        if (inA[k] != inB[k])
            ++t;
    const Extended u = std::max(e, g);
    const Extended j = (Extended(e) / na + Extended(g) / nb + (u - Extended(t) / 2) / u) / 3;
    int lead = 0;
    // Up to four equal leading words lift the score towards 1: j = 0.8 with three of them and p =
    // 0.1 gives 0.8 + 0.3 * 0.2 = 0.86.
    while (lead < std::min({4, na, nb}) && a[lead].Word == b[lead].Word)
        ++lead;
    return j + lead * p * (1 - j);
}

Extended Bm25Cosine(const TtList_Words &words1, const TtList_Words &words2)
{
    if (words1.Count() == 0 || words2.Count() == 0)
        return 0;
    TtList_TF tf1, tf2, df;
    CountTerms(words1, tf1, df);
    CountTerms(words2, tf2, df);
    const Extended avgdl = Extended(tf1.Items.size() + tf2.Items.size()) / 2;
    Extended dot = 0, sum1 = 0, sum2 = 0;
    for (TtItem_TF &term : df.Items) {
        // A term in both texts gets 1, a term in one text 2, so unshared terms weigh more. {a, b}
        // against {a, c} gives dot 1 and both sums 5, hence 0.2.
        term.Idf = std::log2(Extended(2) / term.Count) + 1;
        const Extended w1 = Bm25Weight(tf1, term.Term, term.Idf, avgdl);
        const Extended w2 = Bm25Weight(tf2, term.Term, term.Idf, avgdl);
        dot += w1 * w2;
        sum1 += w1 * w1;
        sum2 += w2 * w2;
    }
    const Extended norm = std::sqrt(sum2) * std::sqrt(sum1);
    return norm > 0 ? dot / norm : 0;
}

Extended WordsSimilarity(int flags, const TtList_Words &words1, const TtList_Words &words2)
{
    const Extended c =
        flags & kSimNoContainment ? 0 : Containment(JoinWords(words1), JoinWords(words2));
    // A containment found makes up nine tenths of the score: c = 0.75 and x = 0.5 give 0.725.
    // Without one the measure counts alone.
    auto raised = [c](Extended x) { return c != 0 ? (c * 9 + x) / 10 : x; };
    Extended s;
    if (flags & kSimEditDistance) {
        const Extended e = raised(WordLevenshteinSimilarity(words1, words2));
        const Extended f = raised(WordJaroWinkler(words1, words2, 0.1L));
        s = std::max(f, e) * 100;
    } else {
        s = raised(Bm25Cosine(words1, words2)) * 100;
    }
    return std::min<Extended>(s, 100);
}

Extended WordTextSimilarity(int flags, const QString &text1, const QString &text2)
{
    TtList_Words words1, words2;
    words1.Split(text1);
    words2.Split(text2);
    return WordsSimilarity(flags, words1, words2);
}

Extended BlockSimilarity(int flags, const TtList_Block &blocks1, const TtList_Block &blocks2)
{
    // Stands in for a block missing on one side; the similarity is then 0, but half the other
    // side's word count still enters the total and pulls the result down.
    static const TtList_Words none;
    std::vector<int> numbers;
    for (const TtList_Block *list : {&blocks1, &blocks2})
        for (const TtItem_Block &b : list->Items)
            numbers.push_back(b.Number);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    Extended sum = 0, total = 0;
    for (int number : numbers) {
        const TtItem_Block *b1 = blocks1.Find(number);
        const TtItem_Block *b2 = blocks2.Find(number);
        const TtList_Words &w1 = b1 ? b1->Words : none;
        const TtList_Words &w2 = b2 ? b2->Words : none;
        const Extended weight = Extended(w1.Count() + w2.Count()) / 2;
        sum += WordsSimilarity(flags, w1, w2) * weight / 100;
        total += weight;
    }
    // Blocks of weight 4 at 100 and weight 1 at 50 give 4.5 / 5, thus 90. When no block has words
    // the total is 0, and so is the result.
    return total > 0 ? std::min<Extended>(sum / total * 100, 100) : 0;
}

} // namespace zq
