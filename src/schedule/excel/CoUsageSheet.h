#pragma once
// The usage-days sheet "供用日数" of the schedule editor: one row per usage number with its first
// and last task, the usage days and months and the actual working days, and the four texts the
// user enters (項目, 規格, 賃料, 備考), kept under 供用ブロック of the schedule document.
#include "schedule/model/ScheduleLists.h"
#include "sheetgrid/Sheet.h"

namespace zq {

class TBook;
class TCoEditCore;
class TXMLTag;

namespace coudn {
inline constexpr int kHeadRows = 2;
inline constexpr int kFirstRow = kHeadRows + 1;
inline constexpr int kColItem = 1, kColSpec = 2, kColRent = 3, kColFirst = 4, kColStart = 5,
                     kColTilde = 6, kColLast = 7, kColEnd = 8, kColDays = 9, kColMonths = 10,
                     kColWork = 11, kColRemarks = 12, kCols = 12;
} // namespace coudn

// Usage days / (365 / 12), rounded half away from zero to two decimals.
Extended UsageMonths(int Days);

class TCoUsageSheet
{
public:
    // The sheet with its header rows and the template data row, in both books.
    TSheet *Build(TBook &Work, TBook &Foot, TSheetHead *Head);
    // Collects the usage items of the editor's task rows with their stored texts and writes one
    // row per item (actual working days by the schedule-wide 雨休率); the template row goes.
    void Load(TCoEditCore &Core);
    // An edit of an unprotected cell of 項目, 規格, 賃料 or 備考 reaches its item; false for any
    // other cell, which changes nothing.
    bool Edit(int Col, int Row, const QString &Text);
    // Replaces the 供用 entries under 供用ブロック by the items' texts (blank texts left out).
    void Save(TXMLTag &Doc) const;
    TUDnItem *ItemOfRow(int Row) const;

    TUDnList List;
    TSheet *Sheet = nullptr;

private:
    void WriteRow(const TCoEditCore &Core, int Row, TUDnItem &Item);
    void SetCell(int Col, int Row, const QString &Value);
};

} // namespace zq
