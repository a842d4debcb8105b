/*
 * Walks the items of a loaded sheet and copies the tables from BuildPriceTable and
 * BuildPackageTable into print records. The RowNo of a table's owner identifies it:
 * ForEachNewTable uses it to skip tables already listed, and print rows use the same number to
 * refer to their item's own table. The caller keeps the list and the counter, so both can run on
 * over several sheets. The feed holds the sheet by reference and must not outlive it.
 */
#include "costcalc/unitprice/CalPPrintFeed.h"

#include "costcalc/printouts/LibSekPaPrn.h"
#include "costcalc/printouts/LibSekPaPrnOpt.h"
#include "costcalc/unitprice/CalPSheet.h"
#include "database/DesignTables.h"
#include "database/MasterLookups.h"
#include "formula/rules/CorrectionRules.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"

#include <cmath>

namespace zq::unitprice {

using namespace Qt::StringLiterals;
using namespace calcsheets;
using namespace printouts;

namespace {

bool NonZero(Extended x)
{
    return std::fabs(x) > 1e-10L;
}

// The table an item belongs to: its parent's, the header item's for a top-level item.
TSbtItem *TableOwner(TCalPSheet &sheet, const TSbtItem &item)
{
    // Null when a top-level item meets a sheet without a root; ForEachNewTable checks for that.
    TSbtItem *parent = ParentItemOf(item);
    return parent ? parent : sheet.Root;
}

template <class List> bool Listed(const List &list, qint32 tankaNo)
{
    for (const auto &entry : list)
        if (entry->TankaNo == tankaNo)
            return true;
    return false;
}

// Each selected item whose table the list lacks, with that table's owner, in depth-first order;
// Add returns whether it added the table.
template <class List, class F> void ForEachNewTable(TCalPSheet &sheet, const List &list, F add)
{
    // Siblings share one owner, so the first selected one adds the table and Listed stops the
    // others. With three selected children under RowNo 12, table 12 is added once. If add
    // declines, the next sibling asks again.
    for (TVstNode *node : sheet.AllNodes()) {
        TSbtItem *item = TCalPSheet::ItemOf(node);
        if (!item || item->ISlt != 1)
            continue;
        TSbtItem *owner = TableOwner(sheet, *item);
        if (owner && !Listed(list, owner->RowNo))
            add(*item, *owner);
    }
}

// The head of a table entry: what the owner prices, now and (locked in a revised design) before.
template <class Entry>
void FillTableHead(TCalPSheet &sheet, const TSbtItem &item, const TSbtItem &owner, int &counter,
                   Entry &entry)
{
    // Numbering continues from the caller: a counter of 4 gives this table 5 and stays at 5.
    entry.Order = ++counter;
    entry.TankaNo = owner.RowNo;
    entry.Jisu = qint16((item.Node ? item.Node->GetLevel() : 0) + 1);
    // The header item takes its name and 規格 from the sheet's node row if one is loaded, otherwise
    // from its own Sub like other owners.
    if (&owner == sheet.Root && sheet.NodeRow.Count() > 0) {
        entry.Name = sheet.NodeRow.GetString(trwMSYONAME);
        entry.Kikaku = sheet.NodeRow.GetString(trwMSYOKIKA);
    } else {
        entry.Name = owner.Sub.Name;
        entry.Kikaku = owner.Sub.Kika;
    }
    entry.Tani = owner.Sub.Tani;
    entry.TaniSuryo = owner.Sub.PerSury;
    entry.Tanka = FloatToPlainStr(owner.Tanka[0][dvDspTnk]);
    if (sheet.IsUpdatedItem(owner)) {
        entry.ZenkaiTaniSuryo = owner.Sub.ZenkPerSury;
        entry.ZenkaiTanka = FloatToPlainStr(owner.Tanka[1][dvDspTnk]);
        entry.Changed = true;
    }
}

// The texts every print row of an item takes from the table row.
template <class Row> void FillItemTexts(const TCalPPriceRow &r, Row &row)
{
    // The row must have an item, so callers deal with total rows first. This number equals the
    // TankaNo of the table that breaks the item down, if that table is listed.
    row.RefTankaNo = r.Item->RowNo;
    row.Code = r.Item->Sub.Code;
    row.Name = r.Name;
    row.Kikaku = r.Kika;
    row.Tani = r.Tani;
    row.Suryo = r.SuryDisp;
    row.Tanka = r.TankaDisp;
    row.Kingaku = r.KingakuDisp;
    row.KanrihiKbn = r.Item->Sub.kanrihikbn;
}

template <class Row> void FillPreviousTexts(const TCalPPriceRow &r, Row &row)
{
    row.ZenkaiSuryo = r.ZenkSuryDisp;
    row.ZenkaiTanka = r.ZenkTankaDisp;
    row.ZenkaiKingaku = r.ZenkKingakuDisp;
    row.Changed = true;
}

// The estimate's remarks of a row item: labour, productivity and unit-price corrections.
void FillEstimateRemarks(const TSbtItem &item, TSekPaPrnItem_TNK_M &row)
{
    const TFKomkItem &k = item.Komk;
    const QString &code = item.Sub.Code;
    const bool composite = IsCompositeItem(&item);
    // The rate is a percentage: 110 prints as the factor 1.1 for a labour code and as 110% for a
    // composite item. The labour code takes precedence, and other items get no text.
    if (NonZero(k.RoumuHoseiRtu)) {
        if (IsRoumuCode(code))
            row.RomuHosei = u"労務補正[単価] "_s + FloatToPlainStr(k.RoumuHoseiRtu / 100);
        else if (composite)
            row.RomuHosei = u"割増率 "_s + FloatToPlainStr(k.RoumuHoseiRtu) + u"%"_s;
    }
    // Composite items that are misc or unpriced show the percentage. Otherwise a priced code shows
    // a factor, 95 becoming 0.95, and only if hoseitaiflg is 1.
    if (NonZero(k.BugakariHoseiRtu)) {
        if (composite && (IsSyozappiCode(code) || !IsPricedCode(code)))
            row.BugakariHosei = u"歩掛補正 "_s + FloatToPlainStr(k.BugakariHoseiRtu) + u"%"_s;
        else if (IsPricedCode(code) && item.Sub.hoseitaiflg == u"1"_s)
            row.BugakariHosei = u"歩掛補正[数量] "_s + FloatToPlainStr(k.BugakariHoseiRtu / 100);
    }
    if (IsTankaCode(code) && !k.TankaHoseiKeisu.trimmed().isEmpty())
        row.TankaHosei = u"単価補正係数 "_s + k.TankaHoseiKeisu;
}

// Expects four digits of year, two of month and two of day without separators; leading zeros are
// kept.
QString DateText(const QString &ymd)
{
    return u"適用年月日 "_s + ymd.left(4) + u"年"_s + ymd.mid(4, 2) + u"月"_s + ymd.mid(6, 2) +
           u"日"_s;
}

// The cost forms' remarks of a row item; First: a first-level table (not a package's).
void FillCostFormRemarks(TCalPSheet &sheet, const TSbtItem &item, bool first,
                         TSekPaPrnOptItem_TNK_M &row)
{
    const TFKomkItem &k = item.Komk;
    const QString &code = item.Sub.Code;
    // In a package table no item counts as composite, so the labour and material remarks depend on
    // the code alone.
    const bool composite = first && IsCompositeItem(&item);
    if (k.SFlg)
        row.Shikyuhin = u"支給品"_s;
    if ((IsRoumuCode(code) || composite) && NonZero(k.RoumuHoseiRtu))
        row.RomuWarimashi = u"労務割増"_s + FloatToPlainStr(k.RoumuHoseiRtu) + u"%"_s;
    if ((IsZLQVCode(code) || composite) && NonZero(k.ZairyoHoseiKeisu))
        row.ZairyoHosei = u"材料補正"_s + FloatToPlainStr(k.ZairyoHoseiKeisu);
    if (IsTankaCode(code) && !k.TankaHoseiKeisu.trimmed().isEmpty())
        row.TankaHosei = u"単価補正"_s + k.TankaHoseiKeisu;
    const QString &ymd = item.Sub.mstymd;
    // A revised design prints any date that is not blank; otherwise only a date that differs from
    // the project's is worth a remark.
    if (!IsSpecialItemCode(code) && !ymd.trimmed().isEmpty() &&
        (sheet.Project.Revised() || ymd != sheet.Project.MasterYmd))
        row.TekiyoText = DateText(ymd);
}

} // namespace

// The index order must match the rates and amounts in AddOverheadRows, which pairs them with these
// names.
std::array<QString, 3> OverheadKindNames(const TCalPProject &project, bool trackWork)
{
    TDesignMasterKey key;
    key.Date = project.MasterYmd;
    key.SystemKubn = qint16(project.SystemKubn);
    key.JichitaiCode = project.JichitaiCode;
    key.GyomuKubn = qint16(project.GyomuKubn.toInt());
    key.TrackWorkMode = trackWork;
    std::array<QString, 3> names;
    for (int i = 0; i < 3; ++i)
        names[size_t(i)] = GetSyokeihiName(i, key);
    return names;
}

// DruvoMode is fixed at 1, which makes the builders add total rows and the cost rows of packages.
// Without a node row AggregationKind stays 0, which does not suppress the overhead rows.
TCalPTableContext CostTableContext(TCalPSheet &sheet, bool trackWork)
{
    TCalPTableContext c;
    c.Facts.PriceSheet = sheet.IsPriceTable();
    c.Facts.Revised = sheet.Project.Revised();
    c.Facts.DruvoMode = 1;
    c.Facts.EstimateClass = !sheet.Project.SekiKubn.isEmpty();
    c.TrackWork = trackWork;
    if (sheet.NodeRow.Count() > 0) {
        TFTrDruvoItem aggregation;
        ReadTrSyukeiItem(sheet.NodeRow, aggregation);
        c.AggregationKind = aggregation.Kind;
    }
    c.Header = sheet.Root;
    c.OverheadNames = OverheadKindNames(sheet.Project, trackWork);
    return c;
}

// The list methods must check this first, since they use Root afterwards without another test.
bool TCalPPrintFeed::Fillable() const
{
    return Sheet.IsPriceTable() && Sheet.Root && Sheet.LvlItem.TopCount() > 0;
}

bool TCalPPrintFeed::FillPriceTablePrintList(TSekPaPrnList_TNK &list, int &counter) const
{
    if (!Fillable())
        return false;
    const TSbtItem &header = *Sheet.Root;
    // An updated header with an unchanged price ends the sheet here, before the list or the
    // counter is touched.
    if (Sheet.IsUpdatedItem(header) &&
        !NonZero(header.Tanka[1][dvDspTnk] - header.Tanka[0][dvDspTnk]))
        return false;
    bool added = false;
    ForEachNewTable(Sheet, list, [&](TSbtItem &item, TSbtItem &owner) {
        // Returning before AddItem leaves no gap in the numbering.
        if (IsPackageComposite(&owner))
            return;
        TSekPaPrnItem_TNK &entry = *list.AddItem();
        FillTableHead(Sheet, item, owner, counter, entry);
        added = true;
        for (const TCalPPriceRow &r : BuildPriceTable(Context, &item).Rows) {
            TSekPaPrnItem_TNK_M &row = *entry.Rows.AddItem();
            if (!r.Item) {
                row.Name = r.Name;
                row.Kikaku = r.Kika;
                row.Tani = r.Tani;
                row.Kingaku = r.KingakuDisp;
                continue;
            }
            FillItemTexts(r, row);
            if (Sheet.IsUpdatedItem(*r.Item))
                FillPreviousTexts(r, row);
            FillEstimateRemarks(*r.Item, row);
        }
    });
    return added;
}

void TCalPPrintFeed::FillPrintTables(TSekPaPrnOptList_TNK &list, int &counter) const
{
    if (!Fillable())
        return;
    const bool revised = Sheet.Project.Revised();
    ForEachNewTable(Sheet, list, [&](TSbtItem &item, TSbtItem &owner) {
        const bool package = IsPackageComposite(&owner);
        // Package tables are optional here; a declined one takes no number from the counter.
        if (package && !PackageTables)
            return;
        TSekPaPrnOptItem_TNK &entry = *list.AddItem();
        FillTableHead(Sheet, item, owner, counter, entry);
        entry.RatioMode = package;
        const TCalPPriceTable table =
            package ? BuildPackageTable(Context, &item) : BuildPriceTable(Context, &item);
        for (const TCalPPriceRow &r : table.Rows) {
            TSekPaPrnOptItem_TNK_M &row = *entry.Rows.AddItem();
            if (!r.Item) {
                row.Name = r.Name;
                row.Kikaku = r.Kika;
                row.Tani = r.Tani;
                if (package) {
                    // The standard price and ratio rows of a package carry their figures in the
                    // cell texts.
                    row.Suryo = r.SuryCell;
                    row.Tanka = r.TankaCell;
                } else {
                    row.Kingaku = r.KingakuDisp;
                    // Totals of a revised design get their previous amount even if it is
                    // unchanged, since no lock is checked here.
                    if (revised) {
                        row.ZenkaiKingaku = r.ZenkKingakuDisp;
                        row.Changed = true;
                    }
                }
                continue;
            }
            FillItemTexts(r, row);
            if (Sheet.IsUpdatedItem(*r.Item)) {
                // Component rows have no previous texts to copy, so only the mark is set.
                if (package)
                    row.Changed = true;
                else
                    FillPreviousTexts(r, row);
            }
            FillCostFormRemarks(Sheet, *r.Item, !package, row);
            row.Tekiyo = r.Tekiyo;
        }
    });
}

void TCalPPrintFeed::FillOverheadPrintItem(TSekPaPrnItem_SKH &item) const
{
    if (!Sheet.IsPriceTable() || !Sheet.Root)
        return;
    const TKeiyakuItem &values = Sheet.Root->Tanka[0];
    // Copies a consecutive run of header values starting at dvHeadRitsuK. The record's Values must
    // therefore keep the order of the dv constants, and their count decides how far the run reads.
    for (int i = 0; i < int(item.Values.size()); ++i)
        item.Values[size_t(i)] = values.Values[size_t(dvHeadRitsuK + i)];
}

} // namespace zq::unitprice
