#pragma once
// The six sheet layouts of the input-support list (the シノベ県 form, the business-support form
// and the standard layouts by paper and print style): the role of every column, the sizes,
// headings and the rules that show, hide and size columns from the settings; and the sheet built
// from a layout.
#include "foundation/ZQTypes.h"
#include "sheetgrid/SheetStart.h"

#include <QString>
#include <array>
#include <vector>

namespace zq {

class TBook;
struct TSheetHead;
struct TUISLConfigObj;

enum class TUISLLayoutKind { QOB, GYO, A4TwoRow, A4OneRow, A3TwoRow, A3OneRow };

TUISLLayoutKind ChooseUISLLayout(const TUISLConfigObj &config);

inline constexpr int kUISLCols = 18;

// Column numbers of the roles; groups are indexed 0 (A) and 1 (B).
struct TUISLRoles
{
    int Mark = 1;
    int Level = 2;
    int Code = 3;
    std::array<int, 4> Names{4, 5, 6, 7}; // levels 1-4
    int Name6 = 8;
    int Spec = 9;
    int Unit = 10;
    std::array<int, 2> Calc{11, 14};
    std::array<int, 2> Plan{12, 15};
    std::array<int, 2> Recv{13, 16};
    int PerUnit = 17;
    int Remarks = 18;
    // The name column of a record's level (1-4, 5 the element).
    int NameCol(int level) const { return level == 5 ? Name6 : Names[size_t(level - 1)]; }
};

struct TUISLColumn
{
    Extended Width = 0;
    int Input = 0; // input length of the first data row
    int Wrap = 0;  // wrap width of the first data row
    bool Visible = true;
    bool Output = true;
    QString Heading; // in the last heading row
};

// A heading of row 1 over the columns Col to Col2.
struct TUISLHeadSpan
{
    int Col = 0;
    int Col2 = 0;
    QString Text;
    bool operator==(const TUISLHeadSpan &) const = default;
};

struct TUISLLayout
{
    TUISLLayoutKind Kind = TUISLLayoutKind::A4TwoRow;
    bool A3 = false;
    bool TwoRow = true;
    int HeadingRows = 1;
    int FixedCols = 8;
    int InitialRows = 14;
    std::vector<Extended> RowHeights; // the heading rows, then the data rows
    std::vector<int> FontSizes;       // the heading rows, then the data rows
    std::array<TUISLColumn, kUISLCols + 1> Cols;
    std::vector<TUISLHeadSpan> Spans;
    TUISLRoles Roles;
    int FirstDataRow() const { return HeadingRows + 1; }
    // Columns 1-18 of the same role kind.
    bool IsQuantityCol(int col) const;
};

// The layout of the settings for a design of RevisionCount, with the column rules applied.
TUISLLayout UISLLayout(const TUISLConfigObj &config, int revisionCount);

// A new sheet pair on the books laid out by Layout; Head is the editor's head record.
TSheetPair BuildUISLSheet(TBook &workBook, TBook &footBook, const TUISLLayout &layout,
                          const QString &name, TSheetHead *head);

} // namespace zq
