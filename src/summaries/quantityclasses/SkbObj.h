#pragma once
// The quantity class (数量区分) of a summary item or breakdown row: its texts with the "$"
// placeholders, the number formats they show, the uses of attached sheets per table row, and
// the "%blsrkb" block the class is stored in.
#include "foundation/ZQTypes.h"

#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace zq {

class TXMLTag;
class TXMLNode;
class TTblAHW;

// The text as a number cut toward zero at three decimals, "#,##0.000".
QString FormatQuantity3(const QString &text);
// The same cut; "#,##0" when whole, else "#,##0.000".
QString FormatQuantityShort(const QString &text);
// Rounded by Method and Digits, blank-filled decimals, then blanks in front so that the "." is
// the 9th character (8 characters without one). Empty text and "RL" come back unchanged.
QString FormatAlignedQuantity(const QString &text, uint8_t method, int32_t digits);
// "^C" becomes CR LF; "^^" reads the second "^" with the next character; other "^x" stay.
QString DecodeCaretBreaks(const QString &text);
// A lone CR becomes CR LF; "CR CR" drops the first; a CR at the end stays.
QString NormalizeLineBreaks(const QString &text);
// Lines of a master text whose lines are separated by CR, CR LF or LF.
QStringList ClassTextLines(const QString &text);

// What ExpandLine gives: the text after the last placeholder, the last value put in, the line.
struct TExpandedLine
{
    QString Tail;
    QString LastValue;
    QString Text;
};

// Entry patterns: none known, the selection grid, the first and last entry dialog.
inline constexpr int kPatternNone = -1;
inline constexpr int kPatternGrid = 1;

class TSkbObj
{
public:
    QString ClassKey;
    int Pattern = kPatternNone;
    QString Unit;
    QString ItemUnit;
    QString Quantity;
    QString TotalText;
    // Levels 1 to 3 at indexes 0 to 2.
    std::array<QStringList, 3> ClassText;
    std::array<QStringList, 3> ClassParams;
    QStringList Attachments;
    QStringList Breakdowns;
    QString Heading;
    QString Remark;
    QString Warning;

    TExpandedLine ExpandLine(const QString &line, const QStringList &params, bool aligned,
                             uint8_t method, int32_t digits) const;
    QString ExpandText(const QString &line, const QStringList &params, bool aligned, uint8_t method,
                       int32_t digits) const
    {
        return ExpandLine(line, params, aligned, method, digits).Text;
    }
    QString LevelText(int level) const;
    QString LevelTextRounded(int level, int firstLevel, uint8_t method, int32_t digits) const;
    QString JoinLevelChoices(int level) const;
    QString JoinLevelLines(int level) const;
    // From Lines, or the class text of Level when Lines is null.
    QString LineCaption(const QStringList *lines, int index, int level) const;
    QString LineTail(const QStringList *lines, int index, int level) const;
    // The highest level that has class-text lines; 0 when none has.
    int HighestTextLevel() const;
    // Clears the key, remark, warning and the six class lists (not the pattern).
    void ClearClass();
    // Empties the texts and parameters of the three levels.
    void ClearLevels();

    QStringList &Text(int level) { return ClassText[size_t(level - 1)]; }
    const QStringList &Text(int level) const { return ClassText[size_t(level - 1)]; }
    QStringList &Params(int level) { return ClassParams[size_t(level - 1)]; }
    const QStringList &Params(int level) const { return ClassParams[size_t(level - 1)]; }
};

// "%blsrkb"/"%skb" of Doc into Class: pattern (a stored 0 is none), key, heading and texts;
// a level outside 1 to 3 is ignored. Nothing changes without the block.
void ReadClassBlock(TXMLTag &doc, TSkbObj &klass);
// Writes "%skb" of Doc from Class: patterns 1 and none as "%alt" of each level with choices,
// other patterns as "line" elements (EveryLevel: all three levels, empty or not).
void WriteClassBlock(TXMLTag &doc, const TSkbObj &klass, bool everyLevel);
// The attachment numbers of "%blsrkb"/"%skh"/"%att".
QStringList ReadAttachmentBlock(TXMLTag &doc);
// "%blsrkb"/"%skh" of Doc, created when absent.
TXMLNode *ForceClassHead(TXMLTag &doc);
// Writes "%att" under Head: removed without attachments, else one "%atc" per number.
void WriteAttachmentBlock(TXMLTag &doc, TXMLNode *head, const QStringList &attachments);

// One use of an attached sheet by a table row.
struct TSkItem
{
    int Row = 0;
    QString Key;
    QString KindCode;
    int ItemKind = 0;
};

enum class TSkSortMode { RowKeyKind = 0, Key = 2 };

// The uses of attached sheets, owned; sorted and searched by row, key and kind, or by key.
class TSkList
{
public:
    virtual ~TSkList() = default;
    int Count() const { return int(m_items.size()); }
    const TSkItem &Item(int index) const { return *m_items.at(size_t(index)); }
    TSkItem SearchKey;
    TSkSortMode SortMode = TSkSortMode::RowKeyKind;

    void SortBy(TSkSortMode mode);
    int FindItem(TSkSortMode mode, const TSkItem &probe);
    void DeleteItem(int index);
    void Clear() { m_items.clear(); }
    void Append(const TSkItem &item);
    // Op 0 or 1 adds (Row, key) once, 2 removes it for Row, 9 removes the keys from every row.
    void ApplyKeys(int row, const QStringList &keys, int op);
    // As ApplyKeys, with the kind of each sheet from the attachment work table (opened for the
    // call through Lookup, which answers the kind code or nothing).
    void ApplyAttachments(int row, const QStringList &keys, int op,
                          const std::function<QString(qint32 code)> &kindOf);

private:
    void Apply(int row, const QStringList &keys, int op, int itemKind,
               const std::function<QString(qint32 code)> &kindOf);
    std::vector<std::unique_ptr<TSkItem>> m_items;
};

class TBeList : public TSkList
{
};
class TUkList : public TSkList
{
};

// What the summary table's editors share of attached sheets: every (row, sheet) use.
class TSkParm
{
public:
    TBeList AttachmentUses;
    // The tree rows and breakdown lines whose uses AttachmentUses holds: their stored
    // references are superseded by the open tables.
    std::set<qint32> TableTreeNos;
    std::set<qint32> TableLineNos;
    int CountAttachmentUses(const QString &key) const;
    void Clear()
    {
        AttachmentUses.Clear();
        TableTreeNos.clear();
        TableLineNos.clear();
    }
};

// The kind code of an attached sheet: the first five characters of its ATTAKUBN; empty when the
// sheet is not in the table.
QString AttachmentKindCode(TTblAHW &attachments, qint32 code);
// Whether the attached sheet exists in the table.
bool AttachmentExists(TTblAHW &attachments, qint32 code);

} // namespace zq
