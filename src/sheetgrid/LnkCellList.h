#pragma once
// Cell links of a sheet: cells tied to named variables and to the value slots A-D of the
// formula sheets.
#include "foundation/LibList.h"

#include <QString>
#include <cstdint>
#include <unordered_set>

namespace zq {

class TCellObj;

struct TLnkCellObj
{
    uint8_t Kind = 0; // 0 named variable, 1-4 value links A-D, 5 named link of the link dialog
    QString Name;
    TCellObj *Cell = nullptr; // nil when the cell was deleted
    QString Value;
    QString SecondText;
    QString Position;
};

class TLnkCellList;

// A character a variable name cannot begin with: a blank, digit or sign that formulas read as
// an operator, in either width.
bool IsForbiddenNameStart(QChar c);

// Why Text cannot name a link of List (Editing, the link being named, excepted): empty name
// (once trimmed of the characters at or below the blank),
// a first character that is a digit, blank or symbol, or a name another link has (compared
// exactly). Empty when it can.
QString CheckLinkName(const QString &text, const TLnkCellList &list, const TLnkCellObj *editing);

class TLnkCellList : public TListObject<TLnkCellObj>
{
public:
    int AddLink(uint8_t Kind, const QString &Name, TCellObj *Cell, const QString &Value,
                const QString &SecondText = QString(), const QString &Position = QString());
    // Kinds 1-4: the last link of the kind; others: the last of the kind whose name matches
    // ignoring case and character width. Nil when none.
    TLnkCellObj *FindLink(uint8_t Kind, const QString &Name) const;
    void Assign(const TLnkCellList *Source);
    void AppendFrom(const TLnkCellList *Source);
    // The display text of the linked cell, or the link's own value without a cell.
    static QString GetLinkValue(const TLnkCellObj *Link);
    // By name, then second text, then position.
    void Sort();
    // Links to cells about to be freed lose their cell; their value stays.
    void ForgetCells(const std::unordered_set<const TCellObj *> &Gone);
};

} // namespace zq
