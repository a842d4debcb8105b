/*
 * Answers position questions by binary search in the ascending list of object positions; nothing
 * is kept between calls. FirstObjectFrom is the base of the others: the object before its result
 * is the only one that can reach over the position asked for. A list that is out of order gives
 * wrong answers everywhere, so ShiftPositions has to follow each change of the text.
 */
#include "calcsheets/EditorSpans.h"

#include <algorithm>

namespace zq::calcsheets {

int FirstObjectFrom(const TObjectPositions &cps, int pos)
{
    return int(std::lower_bound(cps.begin(), cps.end(), pos) - cps.begin());
}

int ObjectStrictlyAround(const TObjectPositions &cps, int pos)
{
    // The last object before Pos is the only one whose span can hold it.
    const int i = FirstObjectFrom(cps, pos) - 1;
    // With ObjectSpan 2 this holds for Pos == cp + 1 alone: the object at 4 is found for 5, not
    // for 4 or 6.
    if (i >= 0 && pos - cps[size_t(i)] > 0 && pos - cps[size_t(i)] < ObjectSpan)
        return i;
    return -1;
}

bool SnapToObjects(const TObjectPositions &cps, TCharRange &range, int offset)
{
    if (!RangeNotEmpty(range)) {
        const int i = ObjectStrictlyAround(cps, range.Start);
        if (i < 0)
            return false;
        // Object at 4, caret at 5, Offset 0: the caret goes to 6, the start of the next line.
        range.Start = range.End = cps[size_t(i)] + ObjectSpan + offset;
        return true;
    }
    bool moved = false;
    const int s = ObjectStrictlyAround(cps, range.Start);
    if (s >= 0) {
        range.Start = cps[size_t(s)];
        moved = true;
    }
    const int e = ObjectStrictlyAround(cps, range.End);
    if (e >= 0 && range.End != cps[size_t(e)] + ObjectSpan - 1) {
        range.End = cps[size_t(e)] + ObjectSpan - 1;
        moved = true;
    }
    return moved;
}

TCharRange GetBlockAt(const TObjectPositions &cps, int pos, int textLength)
{
    const int next = FirstObjectFrom(cps, pos);
    // Objects at 5 and 12, Pos 8, TextLength 20 give the block 7 to 12. The minimum below matters
    // when the last object has no line break behind it: its span would end past the text.
    TCharRange block{0, textLength};
    if (next > 0)
        block.Start = std::min(cps[size_t(next - 1)] + ObjectSpan, textLength);
    if (size_t(next) < cps.size())
        block.End = cps[size_t(next)];
    return block;
}

std::vector<TRangePart> SplitRangeParts(const TObjectPositions &cps, const TCharRange &range)
{
    std::vector<TRangePart> parts;
    int textStart = range.Start;
    // A start strictly inside a span leaves that object out and its line break too.
    if (const int around = ObjectStrictlyAround(cps, range.Start); around >= 0)
        textStart = cps[size_t(around)] + ObjectSpan;
    // Objects at 4 and 9, range 2 to 12: text 2-4, object 4-6, text 6-9, object 9-11, text 11-12.
    // A range that ends at 5 cuts the first object's part to 4-5.
    for (size_t i = size_t(FirstObjectFrom(cps, range.Start)); i < cps.size(); ++i) {
        const int cp = cps[i];
        if (cp >= range.End)
            break;
        if (cp > textStart)
            parts.push_back({false, -1, {textStart, cp}});
        parts.push_back({true, int(i), {cp, std::min(cp + ObjectSpan, range.End)}});
        textStart = cp + ObjectSpan;
    }
    if (range.End > textStart)
        parts.push_back({false, -1, {textStart, range.End}});
    return parts;
}

bool IsLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

bool EditKeepsObjects(const TObjectPositions &cps, int start, int end, QStringView inserted,
                      QChar before, QChar after)
{
    // Only objects next to the edit can change: those from Start - 1 to End.
    for (size_t i = size_t(FirstObjectFrom(cps, start - 1)); i < cps.size(); ++i) {
        const int cp = cps[i];
        if (cp > end)
            break;
        if (cp >= start && cp < end)
            return false; // the placeholder itself goes
        // A pure deletion joins the characters Before and After, so the one beyond the edit is
        // tested; otherwise the nearest inserted character decides.
        if (cp < start) {
            // cp == Start - 1: what follows the placeholder changes.
            const QChar next = inserted.isEmpty() ? after : inserted.front();
            if (!IsLineBreak(next))
                return false;
        } else {
            // cp == End: what precedes it changes.
            const QChar prev = inserted.isEmpty() ? before : inserted.back();
            if (!IsLineBreak(prev))
                return false;
        }
    }
    return true;
}

void ShiftPositions(TObjectPositions &cps, int start, int removed, int added)
{
    // Objects at 4, 9 and 15, Start 8, Removed 3, Added 1: 9 goes, 15 becomes 13. An object
    // exactly at Start moves when nothing is removed.
    const auto first = std::lower_bound(cps.begin(), cps.end(), start);
    const auto last = std::lower_bound(first, cps.end(), start + removed);
    const auto kept = cps.erase(first, last);
    for (auto it = kept; it != cps.end(); ++it)
        *it += added - removed;
}

} // namespace zq::calcsheets
