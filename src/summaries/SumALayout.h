#pragma once
// The fourteen layouts of the quantity summary sheets (工種数量総括表, 設計数量総括表): the layout
// code chosen by the user's five options of the sheet type, and the one table of columns, widths,
// headings and row heights from which every layout is laid out on a pair of books.
#include "foundation/ZQTypes.h"
#include "sheetgrid/SheetStart.h"

#include <QString>
#include <vector>

namespace zq {

class TBook;
struct TSheetHead;

// The user's options of one summary type, with the options both types share.
struct TSumAOptions
{
    int Style = 1;        // "BasicSumAStyle": 1 layouts 00-15, 0 layouts 20 and 21
    int Quantities = 0;   // "BasicSumADspMSSK": 0 calculated, 1 design, 2 both
    bool TwoLine = false; // "BasicSumA2Line": previous and current in one column
    bool Code = false;    // "BasicSumADspCode"
    bool Level6 = false;  // "BasicSumADspLvl6"
    bool AbsoluteVal = false;
    bool UnitOutput = false;
    bool VolExist = false;

    // The options of TypeIndex (0 the design's summary, 1 a work type's) from the settings.
    static TSumAOptions FromSettings(int typeIndex);
};

// 0 for the design's summary (sheet type 258), 1 for the others.
int SumATypeIndex(int sheetType);
// The two digits of the layout; empty for a style other than 0 and 1.
QString SumALayoutDigits(const TSumAOptions &options);
// The five-character code: the sheet kind's mnemonic and the digits; empty without digits.
QString SumALayoutCode(int sheetKind, const TSumAOptions &options);

// What a column holds.
enum class TSumARole {
    Code,
    Kosy,
    Syub,
    Saib,
    Level6Name,
    Kika,
    Unit,
    Prev,
    Cur,
    Diff,
    Remarks,
    Prev2,
    Cur2,
    Diff2,
};

struct TSumAColumn
{
    TSumARole Role;
    Extended Width;  // Excel column-width units
    QString Heading; // of the last header row
    QString Group;   // the group heading above it (two header rows only)
};

struct TSumALayout
{
    QString Digits;
    int HeaderRows = 1;
    Extended DataHeight = 31.5L;
    int StartRows = 15;
    std::vector<TSumAColumn> Columns;

    bool Empty() const { return Columns.empty(); }
    // The column of Role, from 1; 0 when the layout has none.
    int Col(TSumARole role) const;
    // Previous and current quantities share the current column (layouts 1x and 2x).
    bool SharedColumn() const { return !Digits.startsWith(u'0'); }
};

// The layout of Digits; an empty one for digits that name none.
TSumALayout SumALayout(const QString &digits);

// A new sheet of the layout on both books, named Name, with its head record Head; an empty pair
// for an empty layout.
TSheetPair LaySumASheet(TBook &workBook, TBook &footBook, const QString &name,
                        const TSumALayout &layout, TSheetHead &head);

} // namespace zq
