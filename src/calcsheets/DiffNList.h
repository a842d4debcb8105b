#pragma once
// Two versions of a text compared line by line: lines are matched in six passes of decreasing
// strictness on keys made from a normalised form of each line (numbers, names and operators
// replaced by markers through the formula tokenizer), ties broken by a token similarity and
// matches that would cross earlier ones undone; the lines that differ come out as two aligned
// lists, and the block-and-line variant writes them side by side.
#include "formula/RPCore.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace zq::calcsheets {

class TRowItem;

class TTextDiffItem
{
public:
    virtual ~TTextDiffItem() = default;
    virtual void Assign(const TTextDiffItem &other);

    int Position = 0; // place in its text; -1 for a blank filler
    QString Text;
    TTextDiffItem *Partner = nullptr;
    QString Trimmed; // without half-width and full-width blanks at both ends
    QString Pattern; // the normalised form of the last keying pass
    int PartnerPosition = 0;
    bool Exact = false; // still keyed on its exact text
    quint16 Crc = 0;
    QString Key;
    double Rate = 0;

    bool IsFiller() const { return Position < 0; }

private:
    friend class TTextDiffList;
    // Working state of a comparison.
    bool m_matched = false;
    int m_matchedIn = -1; // the pass that matched it
    int m_slot = -1;      // where the comparison keeps it
    bool m_tokensRead = false;
    QStringList m_tokens; // lower-case non-blank tokens, for the similarity
};

class TDiffNItem : public TTextDiffItem
{
public:
    void Assign(const TTextDiffItem &other) override;

    const TRowItem *Data = nullptr; // the calculation row the line came from, not owned
    int Paragraph = 0;              // the block the line came from, from 0
    int LineNo = 0;                 // the line within its block, from 0
};

class TTextDiffList
{
public:
    TTextDiffList();
    virtual ~TTextDiffList();
    TTextDiffList(const TTextDiffList &) = delete;
    TTextDiffList &operator=(const TTextDiffList &) = delete;

    int Count() const { return int(m_items.size()); }
    TTextDiffItem *GetItem(int index) const { return m_items.at(size_t(index)).get(); }
    void Clear() { m_items.clear(); }

    // A new item of the list's class, all fields zero.
    virtual std::unique_ptr<TTextDiffItem> NewItem() const;
    // Trims the line and keys it on its exact text; a blank line is dropped, any other appended.
    virtual void PrepareLine(std::unique_ptr<TTextDiffItem> item);
    // Keys the item for a level from 1 to 5; other levels leave the key.
    virtual void MakeKey(TTextDiffItem &item, int level);
    // Empties the item; a blank filler is NewItem and InitItem.
    virtual void InitItem(TTextDiffItem &item);

    // Compares the prepared lines of NewLines (after the change) with those of OldLines (before)
    // and fills OutNew and OutOld with rows of equal number, either side possibly a filler.
    // Both inputs are emptied; lines matched with equal text are freed.
    void Compare(TTextDiffList &newLines, TTextDiffList &oldLines, TTextDiffList &outNew,
                 TTextDiffList &outOld);
    // Item's similarity to Other in percent: tokens of Item found in Other, out of order ones
    // and the ones Other has left over counting against it.
    void TokenRate(TTextDiffItem &item, TTextDiffItem &other);
    // The normalised form of a line at a level from 1 to 5.
    QString Pattern(const QString &text, int level);

    static QString TrimBlanks(const QString &text);

protected:
    void Append(std::unique_ptr<TTextDiffItem> item) { m_items.push_back(std::move(item)); }
    TRPCore &Engine();

private:
    class TComparison;
    const QStringList &RateTokens(TTextDiffItem &item);

    std::vector<std::unique_ptr<TTextDiffItem>> m_items;
    std::unique_ptr<TRPCore> m_engine; // made on first need: only the comparing list uses it
    TRPItems m_tokens;
};

class TDiffNList : public TTextDiffList
{
public:
    TDiffNItem *GetItem(int index) const
    {
        return static_cast<TDiffNItem *>(TTextDiffList::GetItem(index));
    }

    std::unique_ptr<TTextDiffItem> NewItem() const override;
    void MakeKey(TTextDiffItem &item, int level) override;
    void InitItem(TTextDiffItem &item) override;

    // One item per line of a block; Counter numbers the lines over every call.
    void AddLines(const TRowItem *data, const QStringList &lines, int &counter, int paragraph);
    // The rows of the comparison side by side (SideBySide).
    void CompareToText(TDiffNList &newLines, TDiffNList &oldLines, QStringList &strings);
    // Each row "%-71.71s ｜ %s" of the new and old sides " %3d/%3d : %s" (block and line from
    // 1, the text cut to 60 bytes on a character boundary), a filler's side empty.
    static void SideBySide(QStringList &strings, const TDiffNList &outNew,
                           const TDiffNList &outOld);
};

} // namespace zq::calcsheets
