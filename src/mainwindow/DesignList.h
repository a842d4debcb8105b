#pragma once
// The stored designs of the design-management database as the design list shows them, with
// their state from the control table; opening one as the user's work, deleting one.
#include "mainwindow/DesignSearch.h"

#include <QString>
#include <vector>

namespace zq {

class TDbZQ;
class TMyDb;
class IDesignTreeView;

// The actions the design search and list serve: 7 open, 8 delete, 9 recently used, 13 and 14
// choose a design for a reference; their window captions (with "$$") and icon names.
struct TDesignActionInfo
{
    int Action;
    const char *ListCaption;
    const char *SearchCaption;
    const char *Icon;
};
// Nullptr for an action that is none of them.
const TDesignActionInfo *DesignActionInfo(int action);

struct TDesignListRow
{
    QString Code;
    QString Name;
    QString Period; // "YYYY/MM/DD～YYYY/MM/DD"
    QString Saved;  // "YYYY/MM/DD HH:MM"
    QString State;  // "使用中", "中断中" or empty
    QString Text(int column) const;
};
inline constexpr int kDesignListColumns = 5;

// The designs under the conditions whose product group is listed, in the order the query
// returns them.
std::vector<TDesignListRow> LoadDesignList(TMyDb &db, const TDesignConditions &conditions);

// Header clicks sort by a column, byte by byte; clicking the column clicked last reverses the
// order. The last click is remembered for the whole run, across windows.
class TDesignListSort
{
public:
    static void Click(int column, std::vector<TDesignListRow> &rows);
    static void Reset(); // as at program start: no column clicked
};

enum class TOpenDesignResult { Opened, Refused, Cancelled };

// Opens stored design Code as the user's work: refuses a design another user works on, offers
// to take over an interrupted one (two questions), closes the current work, then takes over
// the holder's work or creates a work from the stored rows, and unties it from any design file.
// Raises EZQError with the user's message; Cancelled when the user said No to the business
// category question or the work could not be created (nothing is left of it then).
// AskOtherBusiness: the installation asks before opening a design of another business category.
TOpenDesignResult OpenStoredDesign(TDbZQ &db, IDesignTreeView &tree, const QString &code,
                                   bool askOtherBusiness);

// Deletes the stored rows of the design from the thirteen stored tables, in one transaction.
void DeleteStoredDesignRows(TDbZQ &db, const QString &code);

} // namespace zq
