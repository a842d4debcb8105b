#pragma once
// The cover sheets 表紙 and 中表紙 without a window: the default contents placed from the "Cov_"
// options, the print area that fits the paper, and which node levels print their cover.
#include <QString>

namespace zq {

class TSheet;
struct TZQRegistry;
class TZQResource;
struct TGridRect;

inline constexpr int kCoverCols = 16;
inline constexpr int kCoverRows = 64;

// What a default cover names: the node's name and 規格 (a 中表紙's heading).
struct TCoverNode
{
    QString Name;
    QString Kika;
};

// Places the cover items of Kind's options into Sheet: a 表紙 its business year, design name,
// title, date, client and company, a 中表紙 its paragraph Number and the node's heading. An item
// is placed only when its flag is on and its cell lies inside the sheet.
void BuildDefaultCover(TSheet &sheet, int kind, const TZQRegistry &options,
                       const TZQResource *resource, const TCoverNode &node,
                       const QString &number = {});

// The print area from column 1, row 1 to the last column and row that fit the sheet's paper
// (its size, orientation and zoom) inside the "ExcelMargin" starts.
TGridRect CoverPrintArea(TSheet &sheet, const TZQRegistry &options);

// Whether the cover of a node of Level is printed: "MTC_PrintHCvr_LvlI" to "_LvlL" for levels
// 0 to 3, always for -1, never for deeper levels.
bool CoverLevelPrinted(const TZQRegistry &options, int level);

} // namespace zq
