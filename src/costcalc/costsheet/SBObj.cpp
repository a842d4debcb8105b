/*
 * Turns the way the sheet was opened into what it shows. The opening context gives a cost mode,
 * the mode gives a set of switches, and the switches decide which fields get a grid column and at
 * what number. Headings and widths are looked up by field, independent of the mode. New row
 * records also start here, with their rounding data initialised.
 */
#include "costcalc/costsheet/SBObj.h"

namespace zq::costsheet {

// The sheet kind is decided first: a summary sheet outside a batch run is cmSummary even in the
// track-work edition. For cost views only DruvoMode 2 means rough cost; every other value, 0
// included, falls to public works.
TCostMode DecideCostMode(const TCostModeContext &c)
{
    if (c.SummarySheet) {
        if (!c.BatchRecalc)
            return cmSummary;
        return c.QZQMode ? cmTrackWork : cmRecalc;
    }
    if (c.QZQMode)
        return cmTrackWork;
    return c.DruvoMode == 2 ? cmRoughCost : cmPublicWorks;
}

TCostModeLook LookOf(TCostMode mode, bool showCodeOption)
{
    TCostModeLook look;
    const bool summary = mode == cmSummary;
    const bool rough = mode == cmRoughCost;
    look.CodeColumn = summary && showCodeOption;
    look.UnitQuantityColumn = !rough;
    look.PriceColumns = !summary;
    look.HandPricedAmount = rough;
    look.PriceCellsEditable = rough;
    look.RemarkInCostBlock = mode == cmPublicWorks || rough || mode == cmRecalc;
    look.FileOutputItems = summary;
    look.MaterialViewItem = !rough;
    look.ToolMenu = !summary;
    look.EstimatingTools = !summary && !rough;
    look.OpenPriceSheet = !rough;
    look.TranscribeItems = rough;
    return look;
}

// The entries are indexed by TSBColumn, so their order must follow the enum. scCount is not a
// valid argument, as it lies one past the end.
const TSBColumnDef &ColumnDef(TSBColumn column)
{
    static const std::array<TSBColumnDef, scCount> defs = {{
        {QString(), QStringLiteral("コード"), 13, 0, 0, false},
        {QString(), QStringLiteral("名　称"), 23, 60, 30, false},
        {QString(), QStringLiteral("規　格"), 23, 60, 30, false},
        {QString(), QStringLiteral("単　位"), 6, 10, 8, false},
        {QString(), QStringLiteral("単位数量"), 8, 0, 0, true},
        {QStringLiteral("前　回"), QStringLiteral("数　量"), 10, 0, 0, true},
        {QString(), QStringLiteral("設計数量"), 10, 0, 0, true},
        {QStringLiteral("今　回"), QStringLiteral("数　量"), 10, 0, 0, true},
        {QString(), QStringLiteral("設計数量"), 10, 0, 0, true},
        {QString(), QStringLiteral("単　価"), 12, 0, 0, true},
        {QString(), QStringLiteral("金　額"), 14, 0, 0, true},
        {QString(), QStringLiteral("摘　要"), 23, 60, 30, false},
    }};
    return defs[size_t(column)];
}

TSBColumn TSBColumns::FieldAt(int gridCol) const
{
    // Hidden fields hold -1, so without the gridCol >= 0 test a lookup of -1 would return the
    // first hidden field instead of scCount.
    for (int c = 0; c < scCount; ++c)
        if (Col[size_t(c)] == gridCol && gridCol >= 0)
            return TSBColumn(c);
    return scCount;
}

// Shown fields are numbered from 1 without gaps, since column 0 is the row-number column. In the
// public works mode the code is hidden, so the name is 1 and the remark 11, which is also LastCol.
// Rough cost also hides the unit quantity, which makes LastCol 10.
TSBColumns BuildColumns(const TCostModeLook &look)
{
    TSBColumns out;
    int next = 1;
    for (int c = 0; c < scCount; ++c) {
        const auto field = TSBColumn(c);
        const bool shown = (field != scCode || look.CodeColumn) &&
                           (field != scPer || look.UnitQuantityColumn) &&
                           ((field != scTanka && field != scKingaku) || look.PriceColumns);
        out.Col[size_t(c)] = shown ? next++ : -1;
    }
    out.LastCol = next - 1;
    return out;
}

QString KanriTag(int classIndex)
{
    return QStringLiteral("%kanrihi_") + calcsheets::KanrihiClassCode(classIndex);
}

std::unique_ptr<TSBObj> NewSbObj()
{
    auto obj = std::make_unique<TSBObj>();
    ClearMarume(obj->SbMarume);
    ReadTrCnvMarume(obj->SbTrCnv, QString());
    ReadLsCnvMarume(obj->SbLsCnv, QString());
    return obj;
}

} // namespace zq::costsheet
