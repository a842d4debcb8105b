/*
 * Turns the open work into a C34 hand-over document and carries the job's entry points for
 * numbering and for finding or making sheets. The job prepares a document, lets WriteHandoverRows
 * drive a TPasses object over the tables, and saves the result. The passes read the record a
 * shared table currently stands on and add elements to a scratch tree, while the plan quantities
 * and changed formula blocks are collected in edit lists for the design. Header has to run before
 * the nodes and rows, because they use the division and date it reads.
 */
#include "handover/xml/C34Export.h"
#include "handover/xml/HandoverImport.h"

#include "controls/ProgressState.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "database/MasterTables.h"
#include "formula/Marume.h"
#include "formula/rules/ItemCodes.h"
#include "formula/rules/KikaiSonryo.h"
#include "foundation/DateUtil.h"
#include "foundation/Labels.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLDoc.h"
#include "handover/Numbering.h"
#include "handover/TrList.h"
#include "handover/xml/ExportPasses.h"
#include "handover/xml/HandoverFile.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <array>
#include <optional>

namespace zq {

namespace {

const QString kCommonCost = QStringLiteral("共通仮設費");
const QString kCommonCostCode = QStringLiteral("0320100001001");

// The productivity rate the current quantity is multiplied by.
Extended ProductivityRate(const TRowBlocks &b)
{
    // Without the flag the quantity is left as it is; a set flag with no stored rate also
    // multiplies by 1.
    if (!b.Doc.ReadBool(b.Sekisan, QStringLiteral("%buga_hflg")))
        return 1;
    return b.Doc.ReadFloat(b.Sekisan, QStringLiteral("%buga_ritul"), 1);
}

QString FirstField(const QString &csv)
{
    // Of a value such as "12,3" only "12" is handed over.
    TCSVList line;
    line.SetCSVText(csv);
    return line.ReadString(0, QString());
}

// "DEK_NUM" and "DEKKONR_NUM" from the first fields of the progress values.
void AddProgressQuantities(TXMLNode *row, const TRowBlocks &b)
{
    // An empty first field leaves its element out, whereas "0" is written as 0.000000.
    for (const auto &[item, tag] :
         {std::pair{"%deki_val", "DEK_NUM"}, {"%deki_rval", "DEKKONR_NUM"}})
        if (const QString first = FirstField(b.S(item)); !first.isEmpty())
            AddElement(row, QString::fromLatin1(tag), FormatQuantity6(StrToFloatSafe(first)));
}

// The productivity rate, the two row keys and the two unit prices of a node or row.
void AddRateKeysAndPrices(TXMLNode *row, const TRowBlocks &b)
{
    AddElementIfAny(row, QStringLiteral("BUGAKARIFLG"), b.S("%buga_hflg"));
    // A missing rate is written as 0 here, although ProductivityRate counts with 1 in that case.
    AddElement(row, QStringLiteral("BUGAKARIH"),
               FormatQuantity6(b.Doc.ReadFloat(b.Sekisan, QStringLiteral("%buga_ritul"), 0)));
    AddElementIfAny(row, QStringLiteral("UNIQUESEKISAN"), b.S("%uniq_sekisan"));
    AddElement(row, QStringLiteral("UNIQUESURYOKEISAN"), IntText(b.Doc, b.Sekisan, "%uniq_suryo"));
    AddElementIfAny(row, QStringLiteral("ZENTANKA"), b.S("%tanka_zenk"));
    AddElementIfAny(row, QStringLiteral("TANKA"), b.S("%tanka_konk"));
}

} // namespace

// The node, sheet and row passes of one C34 export over the open work's tables.
class TSekRenC34::TPasses : public THandoverPasses
{
public:
    TPasses(TSekRenC34 &job, TXMLNode *scratchRoot, const QString &fileName)
        : THandoverPasses(*job.m_tool, scratchRoot)
        , m_rates(job.m_rates)
        , m_fileName(fileName)
    {
    }

    void Header(TXMLNode *root) override;

private:
    void Node() override;
    void SheetHeader(TTrItem *nodeItem) override;
    void Row(TTrItem *sheet) override;
    TTrItem *CommonCostRow(TTrItem *parent);
    void FillNode(TXMLNode *row, TTrItem &item, TRowBlocks &b, bool common);
    void DayNight(TXMLNode *row, const TRowBlocks &b, int def, bool labour);

    // A copy of the job's rates, used by DayNight when a division has no received rates.
    TPremiumRates m_rates;
    QString m_fileName;
    // Set by Header and passed into the code of a node; while it is empty, nodes go out under
    // their composed code even if they hold an original one.
    QString m_division;
    // The date from Header, used for nodes and rows that store none of their own.
    QString m_rowDate;
    // Items of the added common-cost rows. They are kept out of m_nodes, which is searched by tree
    // number, because they stand for no tree record.
    TTrList m_common;
};

void TSekRenC34::TPasses::Header(TXMLNode *root)
{
    TPooledTable<TTblATW> attributes(m_tool, std::nullopt, true);
    TTblATW &a = *attributes;
    // Without an attribute record the export ends here, before this method has changed anything in
    // the design.
    if (!ReadAttributeRecord(a))
        throw EZQError(QStringLiteral("設計書の属性がありません。"));
    TXMLTag settings;
    settings.SetTagText(a.GetString(atwKojiSansiki));
    TXMLNode *env = settings.ForceNode(settings.ForceRoot(), {QStringLiteral("%blenv")});
    const QFileInfo file(m_fileName);
    QString folder = QDir::toNativeSeparators(file.absolutePath());
    // The path of a drive's root folder already ends with a separator, so one is added only where
    // it is missing.
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    settings.WriteString(env, folder, QStringLiteral("%sekrenfilepath"));
    settings.WriteString(env, file.fileName(), QStringLiteral("%sekrenfilename"));
    TXMLNode *sekisan = settings.FindNode(settings.FindRoot(), {QStringLiteral("%blsekisan")});
    const TBugakYmd date = GetBugakYmd(m_tool, &a);
    m_division = settings.ReadString(sekisan, QStringLiteral("%seki_kubn"));
    m_rowDate = date.Ymd;
    // The header is made from the settings before their text is stored, so the record below keeps
    // them as they stand after this call, with the path and file name included.
    AddHandoverHeader(root, a, settings, date.Ymd, 6);
    a.Edit();
    a.SetString(atwKojiSansiki, settings.GetTagText());
    a.Post();
}

TTrItem *TSekRenC34::TPasses::CommonCostRow(TTrItem *parent)
{
    // A top-level row right after the level-0 row the node stands under.
    TXMLNode *before = nullptr;
    // The search begins behind the parent and stops at the first hand-over row, passing over other
    // nodes. Without a parent or a later row, "before" stays null.
    if (parent)
        for (TXMLNode *n = parent->Node->NextSibling(); n && !before; n = n->NextSibling())
            if (n->IsElement() && n->Name() == kHandoverRow)
                before = n;
    TTrItem *item = m_common.AddItem(true);
    item->Node = m_scratch->InsertBefore(TXMLNode::NewElement(kHandoverRow), before);
    return item;
}

void TSekRenC34::TPasses::Node()
{
    TTblTRW &t = *m_tree;
    const qint32 no = t.GetInteger(trwTREENO);
    // The edit entry is opened first because FillNode writes the plan quantity into the last entry
    // and the block text is added to the same one at the end.
    m_nodeEdits.push_back({no, {}, std::nullopt});
    const int level = t.GetSmallint(trwTREELEVEL);
    TTrItem *parent = m_nodes.FindById(t.GetInteger(trwPARENTNO));
    TTrItem *item = m_nodes.FindById(no);
    TXMLNode *common = nullptr;
    if (!item) {
        TTrItem *under = parent;
        // A first-level node whose name contains the common-cost text gets an extra level-0 row
        // and hangs under that instead of under its own parent. This happens only when the node's
        // item is first made, so the extra row is not repeated for an item already in the list.
        if (level == 1 && t.GetString(trwMSYONAME).contains(kCommonCost)) {
            TTrItem *c = CommonCostRow(parent);
            common = c->Node;
            under = c;
        }
        // Adding after the failed search keeps the list sorted by number.
        m_nodes.FindById(no);
        item = AddNodeItem(no, level, under);
    }
    // The rounding is read ahead of both fills, which take the unit and the quantity form from the
    // item's conversion.
    ReadNodeRounding(*item);
    TRowBlocks b(t.GetString(trwTREESANSIKI));
    // Both fills work on the same blocks, and the block text is taken once, after the second of
    // them.
    if (common)
        FillNode(common, *item, b, true);
    FillNode(item->Node, *item, b, false);
    m_nodeEdits.back().Block = b.Doc.GetTagText();
}

// Writes the elements of a tree node, or with "common" set the shorter level-0 row above it. That
// row takes its quantities from the same tree record but has a fixed name and code and order 0,
// and it ends after the quantities.
void TSekRenC34::TPasses::FillNode(TXMLNode *row, TTrItem &item, TRowBlocks &b, bool common)
{
    TTblTRW &t = *m_tree;
    const int level = common ? 0 : item.Level;
    AddElement(row, LevelNameTag(level), common ? kCommonCost : t.GetString(trwMSYONAME));
    if (!common) {
        AddElementIfAny(row, QStringLiteral("MSYO_KIKA"), t.GetString(trwMSYOKIKA));
        AddElementIfAny(row, QStringLiteral("MSYO_TANI"),
                        item.Conversion.Active ? item.Conversion.Unit : t.GetString(trwMSYOTANI));
    }
    AddElement(row, QStringLiteral("ZENK_NUM"), b.S("%val_zenk"));
    // The element is made empty now to hold its place right after the previous quantity; its value
    // is known only further down and is set there.
    TXMLNode *current = AddElement(row, QStringLiteral("KONK_NUM"), QString());
    AddProgressQuantities(row, b);
    // Kept as a closure because the keys stand at different places: before the plan quantities in
    // a node, after them in the common-cost row.
    const auto codeAndOrder = [&] {
        AddNodeKeys(row, b, level,
                    common
                        ? kCommonCostCode
                        : HandoverNodeCode(level, m_division, b.S("%org_msyocode"),
                                           t.GetString(trwMSYOCODE), t.GetString(trwMSYOCODESEQ)),
                    common ? 0 : t.GetInteger(trwTREEORDER), common || level > 0);
    };
    if (!common)
        codeAndOrder();

    // The plan quantity: entered or received as it is, else the calculated one rounded.
    const QString entered = b.Doc.ReadString(b.Calc, QStringLiteral("%inp_plannum"));
    const QString received = b.Doc.ReadString(b.Calc, QStringLiteral("%ren_plannum"));
    QString plan;
    // An entered quantity wins over a received one: with 1.5 entered and 2 received, 1.500000 goes
    // out. On this path neither rounding nor the productivity rate is applied, and no plan is
    // noted for the tree record.
    if (!entered.isEmpty() || !received.isEmpty()) {
        plan = entered.isEmpty() ? received : entered;
        SetElement(current->ParentNode(), QStringLiteral("KONK_NUM"),
                   FormatQuantity6(StrToFloatSafe(plan)));
    } else {
        QString unit = t.GetString(trwMSYOTANI);
        uint8_t kind = 0;
        int32_t digits = 0;
        FormatTrCnvValue(item.Conversion, unit, kind, plan, 1, digits, t.GetFloat(trwKONKCALCNUM));
        const Extended planned = StrToFloatSafe(plan);
        // The common-cost row leaves the plan to the node's own fill, which follows it.
        if (!common)
            m_nodeEdits.back().Plan = planned;
        // Only this element carries the productivity rate. A plan of 10 at a rate of 0.8 gives
        // 8.000000 here, while "MSTSURYO" below still holds the plan of 10, the value the import
        // prefers to read back.
        SetElement(row, QStringLiteral("KONK_NUM"), FormatQuantity6(planned * ProductivityRate(b)));
    }
    const QString previous = FormatQuantity6(t.GetFloat(trwZENKPLANNUM));
    // The handed-over pair goes into the block as well, before Node takes the block text for the
    // design.
    b.StoreOut(previous, plan);
    AddElement(row, QStringLiteral("ZENMSTSURYO"), previous);
    AddElement(row, QStringLiteral("MSTSURYO"), plan);
    if (common) {
        codeAndOrder();
        return;
    }
    for (const auto &[item, tag] : {std::pair{"%kbn_syukei", "SYUKEI"},
                                    {"%kbn_kasetu", "KASETU"},
                                    {"%kbn_kanrihi", "KANRIHI"},
                                    {"%kbn_setubi", "SETUBI"}})
        AddElementIfAny(row, QString::fromLatin1(tag), b.S(item));
    AddElement(row, QStringLiteral("OPTKBN"), IntText(b.Doc, b.Sekisan, "%kbn_optkbn"));
    // From level 4 down a node without a stored division counts as division 1; higher up it counts
    // as 0 and gets no day/night elements.
    DayNight(row, b, level >= 4 ? 1 : 0, false);
    AddRateKeysAndPrices(row, b);
    const QString date = b.St("%st_symd");
    AddElementIfAny(row, QStringLiteral("BUGAYM"), date.isEmpty() ? m_rowDate : date);
}

// Writes the division with its premium rates. The rates come from the row's own block as long as
// they belong to the current division, and otherwise from the bulk rates of the installation. Def
// stands in for a missing division, and 0 writes nothing.
void TSekRenC34::TPasses::DayNight(TXMLNode *row, const TRowBlocks &b, int def, bool labour)
{
    const int division = b.StInt("%st_tyuya", def);
    if (division == 0)
        return;
    AddElement(row, QStringLiteral("TYUYAKBN"), QString::number(division));
    QString rate, labourRate;
    // The import stores the received division under both items, so they agree until the division
    // is altered in the design. With both at 2 the stored rates go out; once the first is set to
    // 1, the bulk rate takes over, which is 6 by default.
    if (b.StInt("%st_tyuya_ren", 0) == division) {
        rate = b.St("%st_ikkatuh");
        labourRate = b.St("%st_roumuikkatuh");
    } else {
        // A division other than 1 and 2 has no bulk rate, so both rate elements are left out.
        if (division == 1 || division == 2)
            rate = FormatNumber8(division == 1 ? m_rates.Rate1 : m_rates.Rate2);
        // The labour rate follows the bulk rate only for rows with a labour code; nodes pass false
        // and get none on this path.
        if (labour)
            labourRate = rate;
    }
    AddElementIfAny(row, QStringLiteral("IKKATUH"), rate);
    AddElementIfAny(row, QStringLiteral("ROUMUIKKATUHRITUCALC"), labourRate);
}

// The head record of a sheet has no row of its own: its two "%per" values and the mark are set on
// the node the sheet belongs to. SetElement keeps them single if the node already has such
// elements.
void TSekRenC34::TPasses::SheetHeader(TTrItem *nodeItem)
{
    if (!nodeItem)
        return;
    TRowBlocks b(m_rows->GetString(tlwTANSLISTSANSIKI));
    TXMLNode *row = nodeItem->Node;
    SetElement(row, QStringLiteral("TANSU_ZPER"),
               FormatQuantity6(b.Doc.ReadFloat(b.CalcOld, QStringLiteral("%per"), 0)));
    SetElement(row, QStringLiteral("TANSU_KPER"),
               FormatQuantity6(b.Doc.ReadFloat(b.Calc, QStringLiteral("%per"), 0)));
    SetElement(row, QStringLiteral("UKOUSEI"), QStringLiteral("1"));
}

// Writes one unit-price row below its sheet. The current quantity follows from the stored number
// by way of the node's conversion, the rounded plan and the productivity rate, in that order.
void TSekRenC34::TPasses::Row(TTrItem *sheet)
{
    TTblTLW &t = *m_rows;
    const qint32 no = t.GetInteger(tlwTANSLISTNO);
    TTrItem *nodeItem = sheet->Parent;
    TXMLNode *row = AddRowElement(sheet);
    const int level = t.GetSmallint(tlwTANSLISTLEVEL);
    AddElement(row, LevelNameTag(level), t.GetString(tlwTANSLISTNAME));
    AddElementIfAny(row, QStringLiteral("MSYO_KIKA"), t.GetString(tlwTANSLISTKIKA));
    TRowBlocks b(t.GetString(tlwTANSLISTSANSIKI));
    const Extended previousPer = b.Doc.ReadFloat(b.CalcOld, QStringLiteral("%per"), 0);
    const Extended currentPer = b.Doc.ReadFloat(b.Calc, QStringLiteral("%per"), 0);
    // The conversion belongs to the node above the sheet; when active, its unit is shown instead
    // of the unit held in the row's block.
    const TLsCnvMarume conversion = RowConversion(nodeItem);
    const QString unit = b.Doc.ReadString(b.Calc, QStringLiteral("%unt"));
    AddElementIfAny(row, QStringLiteral("MSYO_TANI"), conversion.Active ? conversion.Unit : unit);
    AddElement(row, QStringLiteral("SENTAKUSIGN"), QString::number(t.GetSmallint(tlwSENTAKUSIGN)));
    AddElement(row, QStringLiteral("ZENK_NUM"), b.S("%val_zenk"));
    TXMLNode *current = AddElement(row, QStringLiteral("KONK_NUM"), QString());
    AddProgressQuantities(row, b);

    QString plan, shownUnit = unit;
    uint8_t kind = 0;
    int32_t digits = 0;
    // Unlike a node, a row looks for no entered or received quantity: its plan is formatted from
    // the stored number in every case.
    FormatLsCnvValue(conversion, shownUnit, kind, plan, 1, digits, t.GetFloat(tlwTANSLISTNUM1));
    const Extended planned = StrToFloatSafe(plan);
    // The edit takes the plan before the productivity rate is applied, so the rate does not get
    // into the design's plan quantity.
    m_rowEdits.push_back({no, {}, planned});
    SetElement(current->ParentNode(), QStringLiteral("KONK_NUM"),
               FormatQuantity6(planned * ProductivityRate(b)));
    const QString previous = FormatQuantity6(t.GetFloat(tlwZENKTANSPLANNUM));
    b.StoreOut(previous, plan);
    AddElement(row, QStringLiteral("ZENMSTSURYO"), previous);
    AddElement(row, QStringLiteral("MSTSURYO"), plan);
    AddRowKeys(row, b);

    const QString code = HandoverUnitCode(t.GetString(tlwZAIRCODE), t.GetString(tlwTANICODE));
    AddElement(row, QStringLiteral("TANKA_CODE"), code);
    AddElement(row, QStringLiteral("TANSU_ZPER"), FormatQuantity6(previousPer));
    AddElement(row, QStringLiteral("TANSU_KPER"), FormatQuantity6(currentPer));
    // A row without a stored division counts as division 1, so it goes out with the first bulk
    // rate.
    DayNight(row, b, 1, IsRoumuCode(code));
    AddElementIfAny(row, QStringLiteral("TANKAHOSEI"), b.St("%st_tankahoseikeisu"));
    AddElementIfAny(row, QStringLiteral("TANKAMARUME"), b.St("%st_tankamarume"));
    AddRateKeysAndPrices(row, b);
    const QString stored = b.St("%st_symd");
    const QString date = stored.isEmpty() ? m_rowDate : stored;
    MachineElements(row, b, code, date, date);
    Conditions(row, b, code);
    // Taken last, so that the text includes what StoreOut and the later calls have put into the
    // blocks.
    m_rowEdits.back().Block = b.Doc.GetTagText();
}

// ---------------------------------------------------------------- the job

TSekRenC34::TSekRenC34(TDbZQ &db, const TPremiumRates &rates, IProgressBar *progress)
    : m_db(db)
    , m_rates(rates)
    , m_progress(progress)
    , m_tool(std::make_unique<TDbTblTool>(&db))
{
}

// Defined here because the header only declares TDbTblTool, and the unique_ptr needs the whole
// type to delete it.
TSekRenC34::~TSekRenC34() = default;

bool TSekRenC34::NumberUniqueRows()
{
    // The table tool has to be set to the open work before the numbering runs over its tables.
    m_tool->SetWorkNo(m_db.WorkId());
    return NumberHandoverRows(*m_tool, false);
}

void TSekRenC34::ExportFile(const QString &fileName)
{
    TXMLDoc doc;
    PrepareHandoverDocument(doc);
    // The design's tables are worked on in this step and the file is written only in the next, so
    // a failed save does not take back what was stored.
    WriteHandoverFile(doc, fileName);
    SaveHandoverDocument(doc, fileName);
}

void TSekRenC34::WriteHandoverFile(TXMLDoc &doc, const QString &fileName)
{
    WriteHandoverRows(m_db, *m_tool, false, doc, m_progress,
                      [this, &fileName](TXMLNode *scratchRoot) {
                          // The scratch root exists only inside WriteHandoverRows, so the passes
                          // are made through this factory. It holds the file name by reference and
                          // must not outlive the call.
                          return std::make_unique<TPasses>(*this, scratchRoot, fileName);
                      });
}

bool TSekRenC34::FindStoredSheet(const TTrObj &node, TLsObj &sheet, int kind)
{
    // The qualifier is needed: the member of the same name hides the free function and would be
    // looked up instead.
    return zq::FindStoredSheet(m_db, *m_tool, node, sheet, kind);
}

bool TSekRenC34::EnsureNodeSheet(TTrObj &node, TLsObj *&sheet, int kind)
{
    return zq::EnsureNodeSheet(m_db, *m_tool, node, sheet, kind);
}

} // namespace zq
