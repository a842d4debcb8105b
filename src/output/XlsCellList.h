#pragma once
// Worksheet cell texts indexed by position and by text, as the Excel readers and writers of
// several subsystems keep them, and the variable names an import has already read.
#include "foundation/LibList.h"

#include <QString>

namespace zq::xlscells {

// One cell text. Distinct from the workbook interface's cell class of the same name.
struct TXlsCell
{
    int Tag = 0; // not used
    QString Text;
    int Col = 0; // 1-based
    int Row = 0; // 1-based
    int Extra1 = -1;
    int Extra2 = -1;
};

// The searches need their order: the name searches a list sorted by SortByName, FindAt one
// sorted by SortByPos. A writer that caches what it wrote keeps the list in position order by
// calling FindAt(Col, Row, true) and, when that answers nullptr, AddCell(false) with the same
// position, so the new record goes where the search ended.
class TXlsCellList : public TListObject<TXlsCell>
{
public:
    TXlsCellList();

    // A new record (empty, position 0, 0, the further integers 0, -1, -1): appended with
    // Append, else inserted where the last search ended (appended when that is outside).
    TXlsCell *AddCell(bool Append);
    // The first record of text Name in text order; sets the current match.
    TXlsCell *FindFirstName(const QString &Name);
    // The record after the current match while its text is still the name.
    TXlsCell *FindNextName();
    // The N-th record (1-based, N <= 1 the first) of text Name.
    TXlsCell *FindByName(const QString &Name, int N = 1);
    int ColumnOfName(const QString &Name, int N = 1);
    int RowOfName(const QString &Name, int N = 1);
    // The record at (Col, Row); when absent nullptr, or with NilWhenAbsent false a spare
    // empty record.
    TXlsCell *FindAt(int Col, int Row, bool NilWhenAbsent);
    // In list order the N-th record whose text matches the pattern, ignoring case.
    TXlsCell *FindByPattern(const QString &Pattern, int N = 1) const;

    void SortByName(); // text (ordinal), then column, then row
    void SortByPos();  // column, then row
    void SortByRow();  // row, then column

private:
    QString m_key;
    int m_match = -1;
    int m_lastIndex = -1;
    int m_lastResult = 0;
    TXlsCell m_spare;
};

// A variable name already read, in half-width lower case.
struct TXlsVarItem
{
    QString Name;
};

class TXlsVarList : public TListObject<TXlsVarItem>
{
public:
    // A new item with an empty name, placed as TXlsCellList::AddCell places its records.
    TXlsVarItem *AddItem(bool Append);
    // The item whose name is Name in half-width lower case; the list is kept sorted when items
    // are added after a failed Find.
    TXlsVarItem *Find(const QString &Name);
    // Find, and when absent the folded name inserted at its sorted place; true when it was new.
    bool Remember(const QString &Name);

    static QString Fold(const QString &Name);

private:
    int m_lastIndex = -1;
    int m_lastResult = 0;
};

} // namespace zq::xlscells
