// The cost build-up sheet's rows as the print items of the cost print dialogs: the design
// breakdown, the rough construction cost table and the track-work estimate's 細別.
#include "controls/TrNodeRules.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "costcalc/printouts/LibSekPaPrn.h"
#include "costcalc/printouts/LibSekPaPrnOpt.h"
#include "costcalc/printouts/LibSekPaPrnOptGS.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "database/MasterLookups.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/NumberFormat.h"
#include "foundation/ZQRegistry.h"

#include <QScopeGuard>
#include <array>

namespace zq::costsheet {

using namespace printouts;

namespace {

// The running names of the levels 0 (事業区分) to 5 above the current row.
using TLevelNames = std::array<QString, 6>;

// Keeps the level names of a tree row; false for a row that gives no item (a summary row
// gives one and changes nothing).
bool TrackLevel(const TSBRow &row, TLevelNames &names)
{
    const TTrObj *tr = row.Node ? GetTrObj(row.Node) : nullptr;
    if (!row.Node)
        return true;
    if (!tr)
        return false;
    // The level comes from the row and not from the tree object. Names of deeper levels are not
    // cleared when a higher row arrives; they stay until the next row of their own level replaces
    // them.
    const qint32 level = row.Obj->SbTyp;
    if (level >= 0 && level <= 5)
        names[size_t(level)] = row.Obj->SbName;
    // The 事業区分 name is taken from the tree parent, so it is right even if no level 0 row stands
    // before this one. A parent without an object gives an empty name.
    if (level == 1) {
        const TTrObj *parent = row.Node->GetParent() ? GetTrObj(row.Node->GetParent()) : nullptr;
        names[0] = parent ? parent->TrNam : QString();
    }
    // Levels 0 and 5 leave their name behind but give no print item.
    return level >= 1 && level <= 4;
}

QString UnitOf(const TSBObj &obj)
{
    // The conversion's unit wins only if the conversion is active and names one; otherwise the
    // row's own unit is printed.
    return obj.SbTrCnv.Active && !obj.SbTrCnv.Unit.isEmpty() ? obj.SbTrCnv.Unit : obj.SbTani;
}

Extended Rounded(uint8_t kind, int32_t digits, const QString &value)
{
    return RoundValue(kind, digits, StrToFloatSafe(value));
}

Extended Rounded(const TPsMarume &rule, const QString &value)
{
    return Rounded(rule.Kind, rule.Pos, value);
}

QString ChangeTitle(qint16 upCount)
{
    return upCount < 1 ? QStringLiteral("当　初") : QStringLiteral("第%1回変更").arg(upCount);
}

// The first live root row of the 細別's only 代価表; 0 without one. The work tables are open.
qint32 PriceTableNo(TDbZQ &db, const TVstNode *node)
{
    TLsObj *sheet = nullptr;
    // With no 代価表, or with more than one, there is no single table to refer to, so the result is
    // 0.
    if (TSethubiSheet::CountSheetsOfType(node, kPriceSheetType, &sheet) != 1)
        return 0;
    TTblTLW &rows = *db.TblTLW;
    rows.SelectIndex(1);
    rows.SetRange({sheet->LsNo}, {sheet->LsNo});
    // The table is the one shared through db, so its range must be lifted on each way out,
    // including the return from inside the loop. A range left behind would hide rows from the next
    // user of the table.
    const auto unrange = qScopeGuard([&rows] { rows.CancelRange(); });
    for (rows.First(); !rows.Eof(); rows.Next())
        if (rows.GetInteger(tlwDELCOUNT) == 0 && IsTLWRootRow(rows))
            return rows.GetInteger(tlwTANSLISTNO);
    return 0;
}

} // namespace

// Fills the list with one item per row of the levels 1 to 4 and per summary row, in sheet order. A
// null list is ignored, and an existing one is cleared first.
void TSethubiSheet::FillPrintBreakdown(TSekPaPrnOptList_UWK *list)
{
    if (!list)
        return;
    list->Clear();
    // Held until the method returns, because PriceTableNo reads the work tables for each 細別.
    const TOpenTables tables = OpenTables();
    TLevelNames names;
    // Declared outside the loop on purpose of use: a summary row has no tree object, so its
    // Changed value comes from the last tree row before it.
    bool updated = false;
    for (const TSBRow &row : m_rows) {
        if (!row.Obj || !TrackLevel(row, names))
            continue;
        const TSBObj &o = *row.Obj;
        TSekPaPrnOptItem_UWK &item = *list->AddItem();
        item.Key = o.SbNo;
        item.JigyoKbn = names[0];
        item.KojiKbn = names[1];
        item.Name = o.SbName;
        item.Kikaku = o.SbKika;
        item.HenkoTitle = ChangeTitle(KojiUpCount);
        if (row.Node) {
            updated = GetTrObj(row.Node)->TrLock;
            item.Level = o.SbTyp;
            item.Tani = UnitOf(o);
            item.Suryo = Rounded(o.SbKonkMcal, o.SbKonkKeta, o.SbKonkPlanNum);
            item.Tanka = Rounded(UnitPriceRounding, o.SbTanka);
            item.Kingaku = Rounded(AmountRounding, o.SbKingaku);
            if (o.SbTyp == 4)
                item.TankaNo = PriceTableNo(Db, row.Node);
            // Previous values are filled just for nodes whose TrLock is set, and only in a changed
            // design. Other rows keep the values AddItem gave them.
            if (KojiUpCount > 0 && updated) {
                item.ZenkaiSuryo = Rounded(o.SbZenkMcal, o.SbZenkKeta, o.SbZenkPlanNum);
                item.ZenkaiTanka = Rounded(UnitPriceRounding, o.SbZenkTanka);
                item.ZenkaiKingaku = Rounded(AmountRounding, o.SbZenkKingaku);
            }
        } else {
            // A summary row prints the values it holds.
            item.Tani = o.SbTani;
            item.Suryo = StrToFloatSafe(o.SbKonkPlanNum);
            item.Tanka = StrToFloatSafe(o.SbTanka);
            item.Kingaku = StrToFloatSafe(o.SbKingaku);
            if (KojiUpCount > 0) {
                item.ZenkaiSuryo = StrToFloatSafe(o.SbZenkPlanNum);
                item.ZenkaiTanka = StrToFloatSafe(o.SbZenkTanka);
                item.ZenkaiKingaku = StrToFloatSafe(o.SbZenkKingaku);
            }
        }
        // The differences need the previous values set above, so this comes after both branches.
        // An amount of 1200 against 1000 before gives 200. Summary rows get their differences in
        // any changed design.
        if (KojiUpCount > 0 && (updated || !row.Node)) {
            item.SuryoZogen = item.Suryo - item.ZenkaiSuryo;
            item.KingakuZogen = item.Kingaku - item.ZenkaiKingaku;
            item.Changed = updated;
        }
    }
}

// Works like FillPrintBreakdown but on the rough cost columns, and can add each row's share of the
// construction cost. Settings decide whether the division names and the title on summary rows are
// filled.
void TSethubiSheet::FillPrintRoughCost(TSekPaPrnOptGSList_GSU *list)
{
    if (!list)
        return;
    list->Clear();
    const TZQRegistry &o = GlobalSettings;
    const bool withRatio = o.GCSTPrnStyle == 1;
    // Read once before the loop, since it opens and closes the work tables itself.
    const TDesignMasterKey key = ReadDesignMasterKey(Db, CostMode == cmTrackWork);
    const QString baseName = GetSyokeihiName(7, key);
    // The base of the 工事費率: the amount of the last summary row named as the construction
    // cost.
    Extended base = 0;
    // The search runs from the end, so the last row with this name counts. If there is none, base
    // stays 0 and percent gives 0 for all amounts.
    for (auto r = m_rows.rbegin(); r != m_rows.rend(); ++r)
        if (!r->Node && r->Obj && r->Obj->SbName == baseName) {
            base = StrToFloatSafe(r->Obj->SbGenkKingaku);
            break;
        }
    // An amount of 250 on a base of 1000 gives 25. The zero test comes first because the base is
    // the divisor, and the result is rounded down.
    const auto percent = [&](Extended amount) -> Extended {
        if (base == 0 || amount == 0)
            return 0;
        return RoundValue(kRoundDown, 2, amount / base * 100);
    };
    TLevelNames names;
    bool updated = false;
    // Remembers the cost price's share for the general management row. It works because the cost
    // price row comes earlier in the list; before that row it is still 0.
    Extended costPercent = 0;
    for (const TSBRow &row : m_rows) {
        if (!row.Obj || !TrackLevel(row, names))
            continue;
        const TSBObj &s = *row.Obj;
        TSekPaPrnOptGSItem_GSU &item = *list->AddItem();
        item.Key = s.SbNo;
        if (o.GCSTJigoKbn)
            item.JigyoKbn = names[0];
        if (o.GCSTKojiKbn)
            item.KojiKbn = names[1];
        item.Name = s.SbName;
        item.Kikaku = s.SbKika;
        item.Tekiyo = s.SbGenkTekiyo;
        if (row.Node) {
            updated = GetTrObj(row.Node)->TrLock;
            // Tree rows carry the change title in any case; for summary rows it depends on a
            // setting.
            item.HenkoTitle = ChangeTitle(KojiUpCount);
            item.Level = s.SbTyp;
            item.Tani = UnitOf(s);
            item.Suryo = Rounded(s.SbKonkMcal, s.SbKonkKeta, s.SbKonkPlanNum);
            item.Tanka = Rounded(UnitPriceRounding, s.SbGenkTanka);
            item.Kingaku = Rounded(AmountRounding, s.SbGenkKingaku);
            if (KojiUpCount > 0 && updated) {
                item.ZenkaiSuryo = Rounded(s.SbZenkMcal, s.SbZenkKeta, s.SbZenkPlanNum);
                item.ZenkaiTanka = Rounded(UnitPriceRounding, s.SbGenkTanka2);
                item.ZenkaiKingaku = Rounded(AmountRounding, s.SbGenkKingaku2);
                item.Changed = true;
            }
            // The share is taken from the rounded amount, so it agrees with the figure printed
            // beside it.
            if (withRatio)
                item.KojiHiRitsu = percent(item.Kingaku);
            continue;
        }
        if (o.GCSTNKaiTitle)
            item.HenkoTitle = ChangeTitle(KojiUpCount);
        item.Tani = s.SbTani;
        item.Suryo = StrToFloatSafe(s.SbKonkPlanNum);
        item.Tanka = StrToFloatSafe(s.SbGenkTanka);
        item.Kingaku = StrToFloatSafe(s.SbGenkKingaku);
        if (KojiUpCount > 0) {
            item.ZenkaiSuryo = StrToFloatSafe(s.SbZenkPlanNum);
            item.ZenkaiTanka = StrToFloatSafe(s.SbGenkTanka2);
            item.ZenkaiKingaku = StrToFloatSafe(s.SbGenkKingaku2);
            item.Changed = updated;
        }
        if (!withRatio)
            continue;
        // The rows named by the cost levels 9 and 8 show a share of 0 whatever their amount, and
        // the base row is set to 100 directly instead of being calculated.
        if (s.SbName == GetCostLevelName(9) || s.SbName == GetCostLevelName(8))
            item.KojiHiRitsu = 0;
        else if (s.SbName == baseName)
            item.KojiHiRitsu = 100;
        else if (s.SbName == GetSyokeihiName(2, key))
            // The general management share completes the cost price's share to 100.
            item.KojiHiRitsu = base == 0 || item.Kingaku == 0 ? 0 : 100 - costPercent;
        else
            item.KojiHiRitsu = percent(item.Kingaku);
        // Has to follow the assignment of the share above. With 80 stored here, the general
        // management row later shows 100 - 80 = 20.
        if (s.SbName == GetCostLevelName(7))
            costPercent = item.KojiHiRitsu;
    }
}

// Gives one item per 細別, with just the previous quantity for a changed design and no previous
// price or amount.
void TSethubiSheet::FillTrackWorkBreakdown(TSekPaPrnList_UWK *list)
{
    if (!list)
        return;
    list->Clear();
    TLevelNames names;
    int number = 0;
    for (const TSBRow &row : m_rows) {
        // The order of the tests matters. TrackLevel has to see the 種別 rows to keep their names,
        // although the last test then drops them. Summary rows are out before it is called.
        if (!row.Obj || !row.Node || !TrackLevel(row, names) || row.Obj->SbTyp != 4)
            continue;
        const TSBObj &o = *row.Obj;
        TSekPaPrnItem_UWK &item = *list->AddItem();
        item.Key = o.SbNo;
        item.KoshuName = names[2];
        item.Name = o.SbName;
        item.Kikaku = o.SbKika;
        item.Tani = UnitOf(o);
        item.Suryo = Rounded(o.SbKonkMcal, o.SbKonkKeta, o.SbKonkPlanNum);
        item.Tanka = Rounded(UnitPriceRounding, o.SbTanka);
        item.Kingaku = Rounded(AmountRounding, o.SbKingaku);
        if (KojiUpCount > 0 && GetTrObj(row.Node)->TrLock) {
            item.ZenkaiSuryo = Rounded(o.SbZenkMcal, o.SbZenkKeta, o.SbZenkPlanNum);
            item.Changed = true;
        }
        // The number is raised only for rows that give an item, so the tables are numbered 1, 2, 3
        // without gaps.
        item.TankaHyoText = TrackWorkTableText(++number);
    }
}

// Collects the values by which the master lookups choose their records. The work tables are opened
// here and closed by the guard when the method ends, also on an exception.
TDesignMasterKey ReadDesignMasterKey(TDbZQ &db, bool trackWork)
{
    TDesignMasterKey key;
    db.OpenWorkTables();
    const auto close = qScopeGuard([&db] { db.CloseWorkTables(); });
    key.SystemKubn = db.TblATW->GetSmallint(atwSystemKubn);
    key.JichitaiCode = db.TblATW->GetString(atwJichitaiCode);
    key.GyomuKubn = db.GyomuKubn;
    key.TrackWorkMode = trackWork;
    TDbTblTool tool(&db);
    // The tool needs the design's work number before it is used for the master date, and the
    // attribute table has to be open still at that point.
    tool.SetWorkNo(db.WorkId());
    key.Date = GetBugakMasterYmd(tool, db.TblATW.get()).Ymd;
    return key;
}

QString TrackWorkTableText(int number)
{
    // The number is padded with blanks to four characters, so 7 gets three blanks before it. 1234
    // becomes 1,234, which is longer than four and is not cut.
    return QStringLiteral("第%1号単価表")
        .arg(FormatFloatPattern(QStringLiteral("#,##0"), number), 4, u' ');
}

} // namespace zq::costsheet
