#pragma once
// Condition texts split into normalised words (half-width, digit runs and decimals as one
// number, "m2"/"m3" kept whole, blanks and brackets dropped) and the similarity of two texts in
// percent: word edit distance and Jaro-Winkler, or a BM25 cosine, raised by containment.
#include "foundation/ZQTypes.h"

#include <QString>
#include <vector>

namespace zq {

// Kinds of a word, by its first character.
enum TWordKind : int {
    wkOther = 1,
    wkDigits = 2,
    wkSign = 3,      // "+" or "-"
    wkSeparator = 4, // "," or "."
};

struct TtItem_Words
{
    int Kind = wkOther;
    QString Word;   // normalised, half-width
    QString Source; // as found in the text
};

class TtList_Words
{
public:
    // Replaces the list with the words of Text; the number of words.
    int Split(const QString &text);
    int Count() const { return int(Items.size()); }
    const TtItem_Words &operator[](int index) const { return Items[size_t(index)]; }
    std::vector<TtItem_Words> Items;
};
// The normalised words one after the other.
QString JoinWords(const TtList_Words &words);

struct TtItem_Block
{
    int Number = 0;
    TtList_Words Words;
};

// The words of the pieces of a text cut at "|", by piece number (empty pieces too).
class TtList_Block
{
public:
    int Split(const QString &text);
    // The block of that number, inserted at its sorted place when absent.
    TtItem_Block &Ensure(int number);
    const TtItem_Block *Find(int number) const;
    int Count() const { return int(Items.size()); }
    std::vector<TtItem_Block> Items; // sorted by number
};

struct TtItem_TF
{
    QString Term;
    int Count = 0;
    Extended Tf = 0;
    Extended Idf = 0;
    Extended Weight = 0;
};

// Terms with their counts, sorted by term (ordinal).
class TtList_TF
{
public:
    TtItem_TF *Find(const QString &term);
    TtItem_TF &Ensure(const QString &term);
    std::vector<TtItem_TF> Items;
};

// Flags of the similarities.
inline constexpr int kSimEditDistance = 1; // else the BM25 cosine
inline constexpr int kSimNoContainment = 4;

// 0 to 100.
Extended WordTextSimilarity(int flags, const QString &text1, const QString &text2);
Extended WordsSimilarity(int flags, const TtList_Words &words1, const TtList_Words &words2);
// Block by block, each weighted by its mean word count; a block missing on one side counts
// as empty there.
Extended BlockSimilarity(int flags, const TtList_Block &blocks1, const TtList_Block &blocks2);
// 0 to 1.
Extended WordLevenshteinSimilarity(const TtList_Words &words1, const TtList_Words &words2);
Extended WordJaroWinkler(const TtList_Words &words1, const TtList_Words &words2, Extended p);
Extended Bm25Cosine(const TtList_Words &words1, const TtList_Words &words2);

} // namespace zq
