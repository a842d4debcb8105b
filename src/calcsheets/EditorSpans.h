#pragma once
// Positions in the formula editor. A row object stands in the text as one placeholder
// character followed by its line break, so it spans ObjectSpan positions from its character
// position cp, and the next line starts at cp + ObjectSpan. An object always stands alone on
// its line. Snapping, blocks, the split into parts and the check of an edit against the
// objects are worked out here on the ascending list of object positions.
#include <QChar>
#include <QStringView>
#include <vector>

namespace zq::calcsheets {

inline constexpr int ObjectSpan = 2;
inline constexpr char16_t kPlaceholderChar = u'\uFFFC';

struct TCharRange
{
    int Start = 0;
    int End = 0;
    bool operator==(const TCharRange &) const = default;
};
inline bool RangeNotEmpty(const TCharRange &range)
{
    return range.End - range.Start > 0;
}

// The character positions of a text's objects, ascending.
using TObjectPositions = std::vector<int>;

// The index of the object whose span holds Pos strictly inside (0 < Pos - cp < ObjectSpan), or -1.
int ObjectStrictlyAround(const TObjectPositions &cps, int pos);
// The index of the first object at or after Pos (cps.size() when none).
int FirstObjectFrom(const TObjectPositions &cps, int pos);

// An empty range strictly inside a span moves past the span (plus Offset); a non-empty one
// grows to take whole spans at its ends. True when anything moved.
bool SnapToObjects(const TObjectPositions &cps, TCharRange &range, int offset);

// The text block around Pos: from the end of the last span that starts before Pos (0 when
// none) to the first object at or after Pos (TextLength when none).
TCharRange GetBlockAt(const TObjectPositions &cps, int pos, int textLength);

// One part of a range: text, or the object with index Object.
struct TRangePart
{
    bool IsObject = false;
    int Object = -1;
    TCharRange Range;
};
// Text before each object that starts inside the range, the object, and the text after the
// last one; positions inside a span belong to the object, and empty texts make no part.
std::vector<TRangePart> SplitRangeParts(const TObjectPositions &cps, const TCharRange &range);

bool IsLineBreak(QChar c);

// Whether replacing [Start, End) by Inserted removes no placeholder and leaves every object
// alone on its line. Before is the character at Start - 1 and After the one at End (a line
// break stands for the start and the end of the text).
bool EditKeepsObjects(const TObjectPositions &cps, int start, int end, QStringView inserted,
                      QChar before, QChar after);

// The positions after replacing [Start, End) by Added characters: objects inside go, objects
// behind move. Objects inside the inserted text are the caller's to add.
void ShiftPositions(TObjectPositions &cps, int start, int removed, int added);

} // namespace zq::calcsheets
