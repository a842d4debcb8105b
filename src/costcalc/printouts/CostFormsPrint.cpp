/*
 * Fills the typed item lists of the cost forms and of the rough cost table from the design tree,
 * and hands each list to its sheet writer. The base frame drives both classes: it creates the
 * lists, passes the tree's nodes to CollectNode, runs PostProcess after the walk and later calls
 * WriteKind. Nodes with a negative level feed the breakdown, level 4 nodes the unit-price tables.
 * Table numbers, registered prices, cover and overhead breakdowns wait for PostProcess, since they
 * build on the finished walk or on stored data. The lists stay until FreeLists, so a second output
 * command finds them filled.
 */
#include "costcalc/printouts/CostFormsPrint.h"

#include "controls/TrNodeRules.h"
#include "controls/VstTree.h"
#include "costcalc/SekPaSkhOpt.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "costcalc/printouts/CostFormWriters.h"
#include "costcalc/unitprice/CalPPrintFeed.h"
#include "costcalc/unitprice/CalPWork.h"
#include "costcalc/unitprice/SekPaIkkatsu.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "formula/rules/ItemCodes.h"
#include "formula/rules/TankaList.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"

namespace zq::printouts {

namespace {

// The stored tag text carries a line end as the literal "[$D$A]": "A[$D$A]B" becomes A and B on
// two lines.
QString StoredLines(const QString &text)
{
    return QString(text).replace(QStringLiteral("[$D$A]"), QStringLiteral("\r\n"));
}

// "YYYY年MM月" of a date "YYYYMMDD".
QString RegistrationMonth(const QString &ymd)
{
    // Cuts by position and checks nothing: "20240401" gives "2024年04月", and an empty date gives
    // the bare "年月".
    return ymd.left(4) + QStringLiteral("年") + ymd.mid(4, 2) + QStringLiteral("月");
}

} // namespace

// Entry k belongs to kind k, because SetFormNames pairs names and kinds by index. A change of
// order here has to go with TCostFormKind.
std::vector<TOwnName> CostFormOwnNames(const TZQRegistry &o)
{
    return {{o.GCSTPrnNameKGM, o.GCSTPrnNameKGMBuf}, {o.GCSTPrnNameUWK, o.GCSTPrnNameUWKBuf},
            {o.GCSTPrnNameTNK, o.GCSTPrnNameTNKBuf}, {o.GCSTPrnNameTRK, o.GCSTPrnNameTRKBuf},
            {o.GCSTPrnNameSKJ, o.GCSTPrnNameSKJBuf}, {o.GCSTPrnNameSKK, o.GCSTPrnNameSKKBuf},
            {o.GCSTPrnNameSGK, o.GCSTPrnNameSGKBuf}, {o.GCSTPrnNameSIK, o.GCSTPrnNameSIKBuf}};
}

// Works in two passes. The first reads the sheet rows, keeps the remarks of priced codes in a
// lookup list and puts the special items straight into the result. The second adds the registered
// prices and asks the lookup list which of them a row uses.
void CollectRegisteredPrices(TDbZQ &db, TSekPaPrnOptList_TRK &list)
{
    list.Clear();
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TFYTankaTekiyoList remarks;
    {
        // The enclosing block ends this table object's life before the one for the registered
        // prices is made; only the remarks and the special items outlast it.
        TPooledTable<TTblTLW> rows(tool, std::nullopt, true);
        rows->SelectIndex(0);
        TXMLTag xml;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // SheetKindBase comes before the comparison, so a sheet kind that reduces to the price
            // breakdown passes as well as the plain one.
            if (rows->GetInteger(tlwDELCOUNT) != 0 || IsTLWRootRow(*rows) ||
                SheetKindBase(SheetKindFromCode(rows->GetString(tlwTANSLISTKUBN))) !=
                    skPriceBreakdown ||
                rows->GetSmallint(tlwSENTAKUSIGN) != 1)
                continue;
            xml.SetTagText(rows->GetString(tlwTANSLISTSANSIKI));
            TXMLNode *root = xml.FindRoot();
            // A row needs the calculation and the price block to count. The cost block merely
            // supplies the remark, so a row without it still counts, with an empty remark.
            TXMLNode *calc = xml.FindNode(root, {QStringLiteral("%blcalc")});
            TXMLNode *price = xml.FindNode(root, {QStringLiteral("%blktankakeiyaku")});
            TXMLNode *cost = xml.FindNode(root, {QStringLiteral("%blgenk")});
            const QString code = rows->GetString(tlwZAIRCODE);
            const QString name = rows->GetString(tlwTANSLISTNAME);
            const QString kikaku = rows->GetString(tlwTANSLISTKIKA);
            const QString unit = calc ? xml.ReadString(calc, QStringLiteral("%unt")) : QString();
            const QString remark =
                cost ? StoredLines(xml.ReadString(cost, QStringLiteral("%tek"))) : QString();
            // The sort runs only when AddItem answers true, which puts a new entry in its place
            // before the next row or the later Find looks at the list.
            if (IsPricedCode(code)) {
                if (calc && price &&
                    remarks.AddItem(code, rows->GetString(tlwTEKIYOUYMD), name, kikaku, unit,
                                    remark))
                    remarks.Sort();
            } else if (IsSpecialItemCode(code) && calc && price) {
                // A special item takes its price from the row itself, as no registered record is
                // consulted for it. Rows are not merged here: two rows with the same special code
                // give two items.
                TSekPaPrnOptItem_TRK &item = *list.AddItem();
                item.Code = code;
                item.Name = name;
                item.Kikaku = kikaku;
                item.Tani = unit;
                item.Tanka = StrToFloatSafe(xml.ReadString(price, QStringLiteral("%inptnk")));
                item.Tekiyo = remark;
                item.Used = item.Special = true;
            }
        }
    }
    TPooledTable<TTblYLW> registered(tool, std::nullopt, true);
    const auto field = [&](const char *name) {
        // The field positions are looked up by name once, ahead of the loop, and the rows are then
        // read by index.
        return registered->IndexOfField(QLatin1String(name));
    };
    const int fCode = field("YTNKCODE"), fYmd = field("KOJITANKAYMD"), fName = field("YTNKNAME"),
              fKika = field("YTNKKIKA"), fTani = field("YTNKTANI"), fPrice = field("YTNKTANKA");
    registered->SelectIndex(0);
    for (registered->First(); !registered->Eof(); registered->Next()) {
        TSekPaPrnOptItem_TRK &item = *list.AddItem();
        item.Code = registered->GetString(fCode);
        item.Name = registered->GetString(fName);
        item.Kikaku = registered->GetString(fKika);
        item.Tani = registered->GetString(fTani);
        item.Tanka = registered->GetFloat(fPrice);
        const QString ymd = registered->GetString(fYmd);
        // The item keeps year and month alone, while Find below receives the whole date.
        item.TorokuYM = RegistrationMonth(ymd);
        // A negative index means that no sheet row uses this price. The item stays in the list
        // with Used false and no remark, and the choice of what to print is left to the output.
        const int found = remarks.Find(item.Code, ymd, item.Name, item.Kikaku, item.Tani);
        item.Used = found >= 0;
        if (item.Used) {
            QStringList texts;
            const TListString &stored = remarks.GetItem(found)->Remarks;
            for (int i = 0; i < stored.Count(); ++i)
                texts << stored[i];
            // The remarks of several rows end up in one text with two spaces between them: "A" and
            // "B" give "A  B".
            item.Tekiyo = texts.join(QStringLiteral("  "));
        }
    }
    // Sorting comes last, so that the special items, which were added first, take their place
    // among the registered prices.
    if (list.Count() > 0)
        list.Sort();
}

// The tables have to be numbered first, because the breakdown items copy the finished number from
// the table they refer to.
void NumberPriceTables(TSekPaPrnOptList_TNK &tables, TSekPaPrnOptList_UWK &breakdown)
{
    NumberTables(tables);
    for (int i = 0; i < breakdown.Count(); ++i) {
        TSekPaPrnOptItem_UWK &item = *breakdown.GetItem(i);
        if (item.Level != 4 || item.TankaNo == 0)
            continue;
        // An item whose table is not in the list keeps the TankaHyoNo it had.
        if (const int t = IndexOfTable(tables, item.TankaNo); t >= 0)
            item.TankaHyoNo = tables.GetItem(t)->TankaHyoNo;
    }
}

// ---------------------------------------------------------------- the cost forms

TCostFormsPrint::TCostFormsPrint(TDbZQ &db)
    : TCostPrintFrame(db, {TPrnOptType_Str.begin(), TPrnOptType_Str.end()})
{
}

TCostFormsPrint::~TCostFormsPrint() = default;

// A list that does not exist counts as empty, so this may be asked before a collection or after an
// abort. The overhead kinds 4 to 7 use the places 0 to 3 of SKU: kind 6 reads SKU[2].
int TCostFormsPrint::ItemCount(int kind) const
{
    switch (kind) {
    case pkCover:
        return KGM ? KGM->Count() : 0;
    case pkBreakdown:
        return UWK ? UWK->Count() : 0;
    case pkPriceTables:
        return TNK ? TNK->Count() : 0;
    case pkPrices:
        return TRK ? TRK->Count() : 0;
    default:
        if (kind > pkPrices && kind < pkCostFormCount && SKU[size_t(kind - pkFactory)])
            return SKU[size_t(kind - pkFactory)]->Count();
        return 0;
    }
}

void TCostFormsPrint::CreateLists()
{
    KGM = std::make_unique<TSekPaPrnOptList_KGM>();
    UWK = std::make_unique<TSekPaPrnOptList_UWK>();
    TNK = std::make_unique<TSekPaPrnOptList_TNK>();
    TRK = std::make_unique<TSekPaPrnOptList_TRK>();
    for (auto &list : SKU)
        list = std::make_unique<TSekPaPrnOptList_SKU>();
    // The counter is a member so that it lasts over the nodes of one walk; new lists need it back
    // at zero.
    m_tableCounter = 0;
}

// Once UWK is null ListsExist answers false, which makes the next CollectItems walk the tree
// again.
void TCostFormsPrint::FreeLists()
{
    KGM.reset();
    UWK.reset();
    TNK.reset();
    TRK.reset();
    for (auto &list : SKU)
        list.reset();
}

void TCostFormsPrint::CollectNode(TVstNode *node)
{
    const TTrObj *obj = GetTrObj(node);
    if (!obj)
        return;
    // The other levels, 0 to 3 and 5 upwards, add nothing of their own; the frame visits their
    // child nodes separately.
    if (obj->TrLvl < 0)
        CollectBreakdown(node);
    else if (obj->TrLvl == 4)
        CollectTables(node);
}

void TCostFormsPrint::CollectBreakdown(TVstNode *node)
{
    const TLsObj *sheet = PickedSheet(*GetTrObj(node), costsheet::kSummarySheetType);
    if (!sheet)
        return;
    Show(GetSheetName(*sheet));
    // The mode matters only when a hidden sheet has to be opened; a sheet the dialog already has
    // is used as it stands.
    WithCostSheet(costsheet::cmPublicWorks,
                  [this](costsheet::TSethubiSheet &s) { s.FillPrintBreakdown(UWK.get()); });
}

void TCostFormsPrint::CollectTables(TVstNode *node)
{
    const TTrObj &obj = *GetTrObj(node);
    const TLsObj *sheet = PickedSheet(obj, costsheet::kPriceSheetType);
    if (!sheet)
        return;
    Show(obj.TrNam + QStringLiteral(" - ") + GetSheetName(*sheet));
    unitprice::TCalPWork work(Db, *sheet);
    // The remarks of the cost calculation come from the rows' "%blgenk".
    work.Model.RemarksBlock = true;
    // A sheet that cannot be opened adds no tables, and the walk goes on with the next node.
    if (!work.Open())
        return;
    unitprice::TCalPPrintFeed feed(work.Model, unitprice::CostTableContext(work.Model, false));
    // Without an options record the package tables are switched on.
    feed.PackageTables = Job.Options ? Job.Options->GCSTTNKSpt : true;
    feed.FillPrintTables(*TNK, m_tableCounter);
}

// Runs in a fixed order: numbers first, then prices, then the two settings records, which the
// cover needs together. Abort is tested between the stages; after an abort the caller frees the
// lists, so half-filled ones do no harm.
void TCostFormsPrint::PostProcess()
{
    NumberPriceTables(*TNK, *UWK);
    if (!Abort)
        CollectRegisteredPrices(Db, *TRK);
    TSekPaPrnOptList_SKH settings;
    TSekPaPrnOptList_IKT update;
    if (!Abort) {
        TSekPaSkhOpt overhead(Db);
        overhead.Setup();
        overhead.FillPrintList(&settings);
    }
    if (!Abort) {
        unitprice::TSekPaIkkatsu batch(Db);
        batch.Setup(nullptr, nullptr, 0);
        batch.FillPrintList(update);
    }
    if (Abort)
        return;
    BuildCover(settings, update, *KGM);
    // The breakdown kinds in kind order, each with its overhead kind.
    constexpr std::array<std::pair<int, int>, 4> breakdowns{
        {{pkFactory, 5}, {pkCommon, 0}, {pkSite, 1}, {pkGeneral, 2}}};
    // The two numbers of a pair follow different orders: pkSite is kind 6 but overhead 1, and its
    // breakdown goes to SKU[6 - 4], that is SKU[2].
    for (const auto &[kind, overhead] : breakdowns) {
        PumpEvents();
        if (Abort)
            break;
        BuildOverhead(overhead, settings, *SKU[size_t(kind - pkFactory)]);
    }
}

// The lists are used without a null test. The frame's output runs call this just for kinds with
// Tag 1, which CollectItems gives only to kinds whose list has items.
void TCostFormsPrint::WriteKind(int kind, TXlsBook &book, const TAXType &entry)
{
    switch (kind) {
    case pkCover:
        WriteCoverSheet(book, entry, Job, *KGM);
        break;
    case pkBreakdown:
        WriteBreakdownSheet(book, entry, Job, *UWK);
        break;
    case pkPriceTables:
        WritePriceTableSheets(book, entry, Job, *TNK);
        break;
    case pkPrices:
        WriteRegisteredPriceSheet(book, entry, Job, *TRK);
        break;
    default:
        WriteOverheadSheet(book, entry, Job, *SKU[size_t(kind - pkFactory)]);
        break;
    }
}

// ---------------------------------------------------------------- the rough cost table

TRoughCostPrint::TRoughCostPrint(TDbZQ &db)
    : TCostPrintFrame(db, {TPrnOptGSType_Str.begin(), TPrnOptGSType_Str.end()})
{
}

TRoughCostPrint::~TRoughCostPrint() = default;

// The kind is ignored, as the single list answers for whatever kind is asked.
int TRoughCostPrint::ItemCount(int) const
{
    return GSU ? GSU->Count() : 0;
}

void TRoughCostPrint::CreateLists()
{
    GSU = std::make_unique<TSekPaPrnOptGSList_GSU>();
}

void TRoughCostPrint::FreeLists()
{
    GSU.reset();
}

// Unlike the cost forms this needs no PostProcess: the list is complete when the walk ends.
void TRoughCostPrint::CollectNode(TVstNode *node)
{
    const TTrObj *obj = GetTrObj(node);
    if (!obj || obj->TrLvl >= 0)
        return;
    const TLsObj *sheet = PickedSheet(*obj, costsheet::kSummarySheetType);
    if (!sheet)
        return;
    Show(GetSheetName(*sheet));
    WithCostSheet(costsheet::cmRoughCost,
                  [this](costsheet::TSethubiSheet &s) { s.FillPrintRoughCost(GSU.get()); });
}

void TRoughCostPrint::WriteKind(int, TXlsBook &book, const TAXType &entry)
{
    WriteRoughCostSheet(book, entry, Job, *GSU);
}

} // namespace zq::printouts
