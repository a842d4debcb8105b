#pragma once
// The quantity-class entry dialogs of patterns 2 to 10 (summary table) and 2 to 4 (breakdown
// table) as one model configured per member: which lines of which class carry a choice list, a
// parameter, the quantity or a caption; the master entries listed (validity, headings, the
// pair choice of two lists through a hidden one); the captions of the chosen entry; and what
// "選　択" writes into the class.
#include "summaries/quantityclasses/SkMaster.h"

#include <QSize>
#include <array>
#include <optional>
#include <vector>

namespace zq {

enum class TEntryLineKind : uint8_t { None, Caption, Choice, Param, WholeParam, Quantity };

struct TEntryLine
{
    TEntryLineKind Kind = TEntryLineKind::None;
    char Param = 0; // 'A' to 'E' on parameter lines
};

// One member of the family, as its table row says.
struct TEntryMember
{
    const char *Name;
    bool Breakdown;
    int Pattern;
    // Lines 1 to 4 of classes 1 to 3.
    std::array<std::array<TEntryLine, 4>, 3> Lines;
    // The class text whose line 1 the visible list shows (1 or 2); 0 for the hidden list only.
    int ChoiceClass;
    // The pair dialogs: the line of class text 2 that forms the second part (0: no pair).
    int PairLine;
    // The class texts taken from the master.
    std::array<bool, 3> Fills;
    // The parameters written per class, in order ("AB").
    std::array<const char *, 3> Params;
    QSize MinimumSize;
};

// The member of a table and pattern; nullptr for a pattern without an entry dialog.
const TEntryMember *EntryMember(bool breakdown, int pattern);
// Every member, for tests and the layout.
const std::vector<TEntryMember> &EntryMembers();

// One entry offered: the master record, the heading in force, the decoded class texts.
struct TEntryChoice
{
    TClassEntry Entry;
    QString Heading;
    std::array<QString, 3> Texts;
    // The list texts: line 1 of the choice text, or the two parts of a pair.
    QString First, Second;
};

class TClassEntryModel
{
public:
    TClassEntryModel(const TEntryMember &member, TSkbObj &klass);

    const TEntryMember &Member;
    // The parameter memos "A" to "E" in their formats, and the quantity memo.
    std::array<QString, 5> Memos;
    QString QuantityMemo;
    std::vector<TEntryChoice> Choices;
    // The visible lists' texts (pairs: class-1 list and class-2 list, distinct, in order).
    QStringList List1, List2;
    bool NoChoices = true;
    // The chosen entry; -1 when none (a pair no entry has).
    int Selected = -1;

    // Lists the entries in force at Date and restores the class's present choice.
    void LoadChoices(const std::vector<TClassEntry> &entries, const QString &date);
    // The visible lists' current texts chose an entry (pairs: both lists).
    void ChooseFromLists(int index1, int index2 = -1);
    // The caption (with "＝" on parameter and quantity lines) and tail of line j of class i
    // (1-based) for the chosen entry; empty without one.
    QString Caption(int klass, int line) const;
    QString Tail(int klass, int line) const;
    // A memo typed: its text in the parameter's format, an exponent read as its number;
    // nothing for a number too large to be written in digits (10^18 and more).
    static std::optional<QString> TypedMemo(const QString &text, bool whole);
    // A memo loaded: TypedMemo, a number too large kept as it is stored.
    static QString FormatMemo(const QString &text, bool whole);
    bool IsWholeParam(char param) const;
    // Writes the chosen entry (as found again) and the memos into the class.
    void Take(const TClassEntry &found);

private:
    int IndexOfPair(const QString &first, const QString &second) const;
    TSkbObj &m_class;
};

} // namespace zq
