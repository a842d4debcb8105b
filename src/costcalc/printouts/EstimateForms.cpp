/*
 * Collects and writes the four estimate forms of one design. The node with a negative level fills
 * the breakdown; each level 4 node then finds its row there by key and adds its tables and
 * overhead statement, or has the row deleted when it gives no table. Post-processing builds the
 * cover from the rows that are left, so its total agrees with the printed breakdown. CreateLists
 * must run before any node is collected, because the collecting steps use the lists without
 * checking them.
 */
#include "costcalc/printouts/EstimateForms.h"

#include "controls/TrNodeRules.h"
#include "controls/VstTree.h"
#include "costcalc/costsheet/SethubiSheet.h"
#include "costcalc/printouts/EstimateFormWriters.h"
#include "costcalc/unitprice/CalPPrintFeed.h"
#include "costcalc/unitprice/CalPWork.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLookups.h"
#include "foundation/Labels.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQResource.h"

#include <QScopeGuard>

namespace zq::printouts {

namespace {

// The aggregation class of an item that gets tables but no overhead statement.
constexpr quint8 kNoOverheadClass = 2;

} // namespace

// The order follows TEstimateFormKind, so a kind's number is also the index of its name.
QStringList EstimateFormNames()
{
    return {QStringLiteral("見積書（鏡）"), QStringLiteral("見積内訳書"), QStringLiteral("単価表"),
            QStringLiteral("諸経費計算書")};
}

QString EstimateDate(const QString &text)
{
    const TZQResource fallback;
    // The local resource takes over when there is no global one. It is declared first because r
    // may point to it until the return.
    const TZQResource *r = ZQResource() ? ZQResource() : &fallback;
    return r->FormatEraDate(text, false);
}

TEstimateData ReadEstimateData(TDbZQ &db)
{
    TEstimateData e;
    {
        db.OpenWorkTables();
        // The guard closes the work tables when this block ends, also on an exception, and so
        // before the design master key is read below.
        const auto close = qScopeGuard([&db] { db.CloseWorkTables(); });
        TXMLTag doc;
        doc.SetTagText(db.TblATW->GetString(atwKojiSansiki));
        TXMLNode *block = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blktankakeiyaku")});
        // A design without the estimate block gives empty texts here instead of an error, and
        // DairiNoPut stays false.
        const auto read = [&](const char *key) {
            return block ? doc.ReadString(block, QString::fromLatin1(key)) : QString();
        };
        e.KojiBangou = read("%kojibangou");
        e.HakkouBi = EstimateDate(read("%hakkoubi"));
        e.AteSyaName = read("%atesyaname");
        e.AteDaiName = read("%atedainame");
        e.KaisyaName = read("%kaisyaname");
        e.KaisyaJyusyo = read("%kaisyajyusyo");
        e.DaiHyoYakuName = read("%daihyoyakuname");
        e.DaiHyoShimei = read("%daihyoshimei");
        e.DairiNoPut = block && doc.ReadBool(block, QStringLiteral("%dairiput"));
        e.DairiName = read("%dairiname");
        e.DairiShimei = read("%dairishimei");
    }
    const TDesignMasterKey key = costsheet::ReadDesignMasterKey(db, true);
    for (int i = 0; i < 3; ++i)
        e.OverheadNames[size_t(i)] = GetSyokeihiName(i, key);
    return e;
}

TEstimateFormsPrint::TEstimateFormsPrint(TDbZQ &db)
    : TCostPrintFrame(db, EstimateFormNames())
{
}

TEstimateFormsPrint::~TEstimateFormsPrint() = default;

// A list that has not been created counts as 0, so the counts can be asked for before collecting
// and after FreeLists.
int TEstimateFormsPrint::ItemCount(int kind) const
{
    switch (kind) {
    case ekCover:
        return KGM ? KGM->Count() : 0;
    case ekBreakdown:
        return UWK ? UWK->Count() : 0;
    case ekPriceTables:
        return TNK ? TNK->Count() : 0;
    case ekOverheads:
        return SKH ? SKH->Count() : 0;
    default:
        return 0;
    }
}

void TEstimateFormsPrint::CreateLists()
{
    KGM = std::make_unique<TSekPaPrnList_KGM>();
    UWK = std::make_unique<TSekPaPrnList_UWK>();
    TNK = std::make_unique<TSekPaPrnList_TNK>();
    SKH = std::make_unique<TSekPaPrnList_SKH>();
    // The names and the counter start afresh with the lists, so nothing is carried over from an
    // earlier collection.
    m_levelNames = {};
    m_tableCounter = 0;
}

void TEstimateFormsPrint::FreeLists()
{
    KGM.reset();
    UWK.reset();
    TNK.reset();
    SKH.reset();
}

// Works only if parents come before their children: a level's name stays until the next node of
// that level replaces it, and CollectItem takes the level 2 name as that of the item's own branch.
void TEstimateFormsPrint::CollectNode(TVstNode *node)
{
    const TTrObj *obj = GetTrObj(node);
    if (!obj)
        return;
    if (obj->TrLvl >= 0 && obj->TrLvl <= 5)
        m_levelNames[size_t(obj->TrLvl)] = obj->TrNam;
    // Without a picked summary sheet the breakdown stays empty; later items then find no row, and
    // PostProcess makes no cover.
    if (obj->TrLvl < 0) {
        const TLsObj *sheet = PickedSheet(*obj, costsheet::kSummarySheetType);
        if (!sheet)
            return;
        Show(GetSheetName(*sheet));
        WithCostSheet(costsheet::cmTrackWork,
                      [this](costsheet::TSethubiSheet &s) { s.FillTrackWorkBreakdown(UWK.get()); });
    } else if (obj->TrLvl == 4) {
        CollectItem(node);
    }
}

// Called for nodes whose object CollectNode has already checked. A missing row gives a negative
// record, and the item is then skipped without opening its sheet.
void TEstimateFormsPrint::CollectItem(TVstNode *node)
{
    const TTrObj &obj = *GetTrObj(node);
    const int record = UWK->IndexOfKey(obj.TrNo);
    bool added = false;
    if (const TLsObj *sheet = PickedSheet(obj, costsheet::kPriceSheetType); sheet && record >= 0) {
        Show(obj.TrNam + QStringLiteral(" - ") + GetSheetName(*sheet));
        unitprice::TCalPWork work(Db, *sheet, true);
        // A sheet that cannot be opened leaves added false, so its row is deleted just like that
        // of an item without a table.
        if (work.Open()) {
            const unitprice::TCalPPrintFeed feed(work.Model,
                                                 unitprice::CostTableContext(work.Model, true));
            added = feed.FillPriceTablePrintList(*TNK, m_tableCounter);
            // An item of class 2 keeps its breakdown row and its tables and only goes without the
            // statement.
            if (added && obj.TrSyukei.Kind != kNoOverheadClass) {
                TSekPaPrnItem_SKH &item = *SKH->AddItem();
                item.KojiBangou = Estimate.KojiBangou;
                item.KojiName = Job.KojiName;
                item.ZaisanName = m_levelNames[2];
                item.KojiKoshu = obj.TrNam;
                item.KojiShurui = obj.TrKika;
                feed.FillOverheadPrintItem(item);
            }
        }
    }
    // An item whose 代価表 gives no table is left out of the estimate.
    if (!added && record >= 0)
        UWK->Delete(record);
}

// Runs after all items are collected, since deletions change both the numbers and the total. If
// the second of three rows was deleted, the old third row is now at index 1 and gets the text for
// table 2. An empty breakdown gives no cover at all, so ItemCount reports 0 for it.
void TEstimateFormsPrint::PostProcess()
{
    NumberTables(*TNK);
    if (UWK->Count() == 0)
        return;
    TSekPaPrnItem_KGM &cover = *KGM->AddItem();
    const TEstimateData &e = Estimate;
    cover.KojiBangou = e.KojiBangou;
    cover.HakkouBi = e.HakkouBi;
    cover.AteSyaName = e.AteSyaName;
    cover.AteDaiName = e.AteDaiName;
    cover.KaisyaName = e.KaisyaName;
    cover.KaisyaJyusyo = e.KaisyaJyusyo;
    cover.DaiHyoYakuName = e.DaiHyoYakuName;
    cover.DaiHyoShimei = e.DaiHyoShimei;
    cover.DairiNoPut = e.DairiNoPut;
    cover.DairiName = e.DairiName;
    cover.DairiShimei = e.DairiShimei;
    cover.KojiName = Job.KojiName;
    for (int i = 0; i < UWK->Count(); ++i) {
        TSekPaPrnItem_UWK &item = *UWK->GetItem(i);
        // Numbered again without the gaps of the items left out.
        item.TankaHyoText = costsheet::TrackWorkTableText(i + 1);
        cover.Kingaku += item.Kingaku;
    }
}

// The lists are dereferenced unchecked, so they must still exist here. Any kind other than the
// first three is written as overhead statements.
void TEstimateFormsPrint::WriteKind(int kind, TXlsBook &book, const TAXType &entry)
{
    switch (kind) {
    case ekCover:
        WriteEstimateCover(book, entry, Job, *KGM);
        break;
    case ekBreakdown:
        WriteEstimateBreakdown(book, entry, Job, *UWK);
        break;
    case ekPriceTables:
        WriteEstimateTables(book, entry, Job, *TNK);
        break;
    default:
        WriteEstimateOverheads(book, entry, Job, Estimate.OverheadNames, *SKH);
        break;
    }
}

} // namespace zq::printouts
