#pragma once
// The rows of the 単価表 page of a 代価表: the breakdown of the focused item's parent into its
// selected children with quantity, unit price, amount and remarks and the total rows (or, under
// a construction-package item, the package's standard price, composition ratios and components),
// and the column map of the page.
#include "costcalc/unitprice/CalPItemLook.h"

#include <QString>
#include <array>
#include <vector>

namespace zq::unitprice {

// Columns of the page; a column not shown is -1.
struct TCalPColumns
{
    int Name = 1, Kika = 2, Tani = 3, Sury = 4, Tanka = -1, Kingaku = -1, Tekiyo = -1;
    int First = 1, Last = 4;
};
TCalPColumns PriceTableColumns(int druvoMode, bool trackWork);

// One row of the table (TRowObj).
struct TCalPPriceRow
{
    TSbtItem *Item = nullptr; // nil on total and overhead rows
    QString Name, Kika, Tani;
    Extended Sury = 0;
    QString SuryText, SuryDisp, SuryCell; // the cell: previous and current on two lines
    Extended ZenkSury = 0;
    QString ZenkSuryDisp;
    Extended Tanka = 0;
    QString TankaText, TankaDisp, TankaCell;
    Extended ZenkTanka = 0;
    QString ZenkTankaDisp;
    Extended Kingaku = 0;
    QString KingakuDisp, KingakuCell;
    Extended ZenkKingaku = 0;
    QString ZenkKingakuDisp;
    QString Tekiyo;
    quint8 SuryKind = 1;
    qint32 SuryPos = 3;
    quint8 KinKind = 1;
    qint32 KinPos = 2;
    // Which cells take input; every other cell of the row is protected.
    bool SuryOpen = false, TankaOpen = false, TekiyoOpen = false;
};

struct TCalPPriceTable
{
    std::vector<TCalPPriceRow> Rows; // empty: one empty protected row of back colour 41
    QString Title = QStringLiteral(" ");
    QString SuryHeading = QStringLiteral("数　量");
    QString DspTanka, ZenkDspTanka; // the labels beside the quantity header
    TSbtItem *Parent = nullptr;     // the item the table breaks down
};

// What the table needs of the sheet beside its items.
struct TCalPTableContext
{
    TCalPSheetFacts Facts;
    bool TrackWork = false;     // the ホルテナ edition
    int AggregationKind = 0;    // of the sheet's tree node
    TSbtItem *Header = nullptr; // the sheet's header item
    std::array<QString, 3> OverheadNames;
};

// The table of the item's parent (of the header item for a top-level item); nullptr: no item.
TCalPPriceTable BuildPriceTable(const TCalPTableContext &context, TSbtItem *item);
// The package table of the item's parent, a construction-package item.
TCalPPriceTable BuildPackageTable(const TCalPTableContext &context, TSbtItem *item);
// The first-level or the package table, as the parent is.
TCalPPriceTable BuildTableFor(const TCalPTableContext &context, TSbtItem *item);

// The texts of a number in the table: unit prices and amounts toward zero at 3 with width 3.
QString FormatPrice(Extended value, int width = 3);
// " ２ 次 単 価 表 " for an item at tree level 1.
QString PriceTableTitle(int level);
// Previous and current display on two lines when they differ, else the current one.
QString TwoLineText(bool locked, const QString &previous, const QString &current);

} // namespace zq::unitprice
