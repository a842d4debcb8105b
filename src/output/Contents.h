#pragma once
// The table of contents (目次) of a design: the section numbers of chapters, sections and items
// in the numeral styles of the contents options, the contents list kept in the 目次 sheet's XML
// (block "%blmtmeisai"), its rebuilding from the chosen sheets in print order with their page
// counts, and the two-column contents sheet written into a workbook.
#include <QString>
#include <optional>
#include <vector>

namespace zq {

class IXlsProgress;
class TXMLTag;
class TXlsBook;
struct TAXType;
struct TTrObj;
struct TZQRegistry;

// ---- numbering

// Item Value (from 1) of numeral list Kind (2 circled, 3 upper roman, 4 lower roman, 5 Latin
// letters, 6 アイウ, 7 イロハ); empty below 1, beyond the list or for another kind.
QString PickListItem(int kind, int value);
// Text padded with half-width blanks to the width of a number of Digits + 1 digits, placed by
// MTC_DanrakuNoAlignH (1 after, 3 before, else both sides); unchanged when already as wide.
QString PadNumber(const TZQRegistry &options, const QString &text, int value, int digits);
// The numeral of Value in the style MTC_DanrakuNoKind; style 1 (full-width digits) is padded to
// Digits + 1 digits.
QString FormatNumber(const TZQRegistry &options, int value, int digits);
// The section number of contents Level (1-5) in the form MTC_DanrakuModify<Level>, from the
// counters of levels 1 to n and the digits (the largest number's digits less one) of each
// level; an empty digit list leaves every numeral unpadded.
QString SectionNumberText(const TZQRegistry &options, int level, const std::vector<int> &counters,
                          const std::vector<int> &digits);
// The contents level (1-5) that tree level TreeLevel stands for; -1 when none does or it lies
// deeper than MTC_OutLine.
int TocLevelOf(const TZQRegistry &options, int treeLevel);
// Whether nodes of tree level 0-3 (4: the general calculation sheets of level-3 nodes) are
// numbered.
bool LevelHasCover(const TZQRegistry &options, int treeLevel);
// Text followed by leader characters of Kind (1 "　", 2 "・", 3 "－", 4 "―", else "　") up to
// exactly Width CP932 bytes, an odd gap beginning with one half-width blank; unchanged when it
// is Width bytes or longer.
QString PadWithLeader(const QString &text, int width, int kind);

// The counters of one numbering run: a number taken on a level resets the deeper levels.
class TSectionCounter
{
public:
    TSectionCounter() { Reset(); }
    void Reset();
    // Counts one more on Level (1-5) and answers the counters of levels 1 to Level.
    std::vector<int> Next(int level);
    // The largest value each level reached.
    int Maximum(int level) const { return m_max[size_t(level - 1)]; }
    // The digit list of the largest numbers: the digits less one of each level counted.
    std::vector<int> Digits() const;

private:
    std::vector<int> m_counters;
    std::vector<int> m_max;
};

// ---- the contents list

struct TContentsEntry
{
    int Level = 0;
    QString Name;
    QString Number; // "%mtdanr"
    std::optional<int> Page;
    std::optional<int> Kai; // level-1 node entries: their running number
    bool operator==(const TContentsEntry &) const = default;
};

// The entries of the sheet XML's "%blmtmeisai" block; none when the block is missing.
std::optional<std::vector<TContentsEntry>> ReadContentsBlock(const TXMLTag &xml);
// Replaces the block by one holding Entries.
void StoreContentsBlock(TXMLTag &xml, const std::vector<TContentsEntry> &entries);
// Adds Pages to every entry's page.
void ShiftPageNumbers(TXMLTag &xml, int pages);

// One chosen sheet in print order, as the contents see it.
struct TContentsItem
{
    const TTrObj *Node = nullptr; // the node's record: an item with another starts a node
    int NodeLevel = 0;            // -1 the design root
    QString NodeName;             // name with its 規格 in parentheses
    bool AfterChildren = false;   // sorted after the node's descendants (never starts a node)
    int KindBase = 0;
    int EditorType = 0;
    bool Chosen = false;
    bool NodeHasContent = false;
    bool RowFound = true;  // the sheet's row exists in the work table
    QString PageCountText; // "%prnpgcnt" of the sheet's XML
    QString EntryName;     // the sheet's own entry title
};

// The pages an item adds: 1 for a chosen cover (and a chosen inner cover of a node with chosen
// content), 0 for the contents and a missing row, else its stored count.
int ItemPageCount(const TZQRegistry &options, const TContentsItem &item);
// The contents entries of Items (in print order), their pages from StartPage on.
std::vector<TContentsEntry> BuildEntries(const TZQRegistry &options,
                                         const std::vector<TContentsItem> &items, int startPage);

// ---- the contents sheet

// Adds and fills the contents sheet of Entry in Book's current book: the title rows, then (when
// Entries is given) one line per entry down to MTC_OutLine, with a leader and the page number
// while PageNumbers is set. Progress (may be nil) advances by one per entry.
void WriteContents(TXlsBook &book, const TAXType &entry, const TZQRegistry &options,
                   const std::optional<std::vector<TContentsEntry>> &entries, bool pageNumbers,
                   IXlsProgress *progress);

// Lines of a contents page and the entries that fit the first and every further page.
inline constexpr int kContentsPageLines = 30;

} // namespace zq
