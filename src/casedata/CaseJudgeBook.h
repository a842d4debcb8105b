#pragma once
// The condition check list of the judgement (積算条件照査一覧表): the design's tree entries,
// 代価表 groups, rows and conditions on the left, beside each level-4 entry the unit-price data
// of its best case rows on the right, and the cells where the two differ coloured.
#include "casedata/CheckList.h"

#include <QString>

namespace zq {

class IXlsProgress;
class TJAT_WorkItem;
class TXlsBook;

struct TJSimBookOptions
{
    TCheckListChoices Choices;
    // The rates beside the reference groups ([SETTING] SEKJAPDSPRATE of the INI).
    bool ShowRate = false;
    // RGB of differing cells.
    int DiffColor = 0;
};

// The N-th of ① to ⑳; empty beyond.
QString CircledNumber(int n);
// The colour setting ColorBackDiffCell, or the built-in one (255, 50, 50) when UseDefault, -1
// or missing.
int GetColorBackDiffCell(bool useDefault);
bool ReadJSimShowRate();

// Writes the sheet onto the selected book; Work after the row stage of the judgement.
void WriteJSimSheet(TXlsBook &book, TJAT_WorkItem &work, const TJSimBookOptions &options,
                    IXlsProgress *progress);

} // namespace zq
