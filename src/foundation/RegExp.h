#pragma once
// Regular expressions with ECMAScript-style patterns and $-references in replacements.
// Match positions are reported in CP932 bytes, as the rest of the system counts them.
#include "foundation/ZQTypes.h"

#include <QString>
#include <memory>
#include <vector>

namespace zq {

ZQ_DECLARE_ERROR(ERegExpError, EZQError)

// Flag bits of the operations below.
enum RegExpFlag : int {
    reIgnoreCase = 1, // case-insensitive
    reGlobal = 2,     // every match instead of the first
    reMultiLine = 4,  // ^ and $ also at line breaks
};

struct TRegExpItem
{
    qsizetype Offset = 0; // 0-based CP932 byte offset of the match in the searched text
    qsizetype Length = 0; // CP932 byte length of the match
    QString Text;         // the matched text
};

class TRegExpList
{
public:
    int Count() const { return int(m_items.size()); }
    const TRegExpItem &GetItem(int index) const { return m_items.at(size_t(index)); }
    void Add(TRegExpItem item) { m_items.push_back(std::move(item)); }

private:
    std::vector<TRegExpItem> m_items;
};

// The matches of pattern in text: all of them with reGlobal, else at most the first.
std::unique_ptr<TRegExpList> RegExpExecute(const QString &text, const QString &pattern, int flags);
// True when pattern matches somewhere in text (reGlobal is irrelevant).
bool RegExpTest(const QString &text, const QString &pattern, int flags);
// Text with the first match (every match with reGlobal) replaced. The replacement may hold
// $1..$99 (groups), $& (the match), $` and $' (text before and after it) and $$ (a dollar).
QString RegExpReplace(const QString &text, const QString &pattern, const QString &replacement,
                      int flags);

} // namespace zq
