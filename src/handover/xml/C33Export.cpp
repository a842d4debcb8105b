/*
 * Turns the tree nodes and sheet rows of the open work into one C33 handover document and saves it
 * as a file. WriteHandoverFile gives WriteHandoverRows a factory for the passes object, whose
 * methods each work on the record its table currently stands on. Header has to come first, because
 * it sets the first-issue state, the division and the fallback date that Node, SheetHeader and Row
 * rely on. Besides the XML elements, Node and Row collect edits holding the rounded plan quantity
 * and the updated calculation block of their record.
 */
#include "handover/xml/C33Export.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "formula/Marume.h"
#include "formula/rules/ItemCodes.h"
#include "formula/rules/ProjectCosts.h"
#include "foundation/DateUtil.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/SharedTexts.h"
#include "foundation/XMLDoc.h"
#include "handover/Numbering.h"
#include "handover/xml/C34Document.h"
#include "handover/xml/ExportPasses.h"
#include "handover/xml/HandoverFile.h"

namespace zq {

namespace {

// The special item prefix the track-work edition hands over.
const QString kRailwayPrefix = QStringLiteral("BUT");

// A missing value is read as 0 and so comes out as a formatted zero, not as an empty text.
QString Quantity6(const TXMLTag &doc, TXMLNode *block, const char *name)
{
    return FormatQuantity6(doc.ReadFloat(block, QString::fromLatin1(name), 0));
}

} // namespace

// The node, sheet and row passes of one C33 export over the open work's tables.
class TSekRenC33::TPasses : public THandoverPasses
{
public:
    // The passes share the job's table tool through the base class but keep their own copy of the
    // settings.
    TPasses(TSekRenC33 &job, TXMLNode *scratchRoot)
        : THandoverPasses(*job.m_tool, scratchRoot)
        , m_settings(job.m_settings)
    {
    }

    void Header(TXMLNode *root) override;

private:
    void Node() override;
    void SheetHeader(TTrItem *nodeItem) override;
    void Row(TTrItem *sheet) override;
    bool LeavesOut() override;
    QString NodePlan(TXMLNode *block, const TRowBlocks &b, const TTrItem &item, bool current);
    // Shared by Node and Row, so a change to the correction elements affects both.
    void Corrections(TXMLNode *row, const TRowBlocks &b) const;
    QString UnitPriceCode(const TRowBlocks &b) const;
    // Empty at first issue, else the text.
    QString Previous(const QString &text) const { return m_firstIssue ? QString() : text; }

    TC33Settings m_settings;
    // Set by Header. Until then it is true, and Previous would blank the previous quantities of a
    // revision too.
    bool m_firstIssue = true;
    // Read from the work's settings by Header and passed by Node into each node code.
    QString m_division;
    // The work's date, used for nodes and rows that carry no date of their own.
    QString m_rowDate;
};

void TSekRenC33::TPasses::Header(TXMLNode *root)
{
    TPooledTable<TTblATW> attributes(m_tool, std::nullopt, true);
    TTblATW &a = *attributes;
    // Without the attribute record there is no date, division or issue count to work from, so the
    // pass stops with an exception.
    if (!ReadAttributeRecord(a))
        throw EZQError(QStringLiteral("設計書の属性がありません。"));
    TXMLTag settings;
    settings.SetTagText(a.GetString(atwKojiSansiki));
    const TBugakYmd date = GetBugakYmd(m_tool, &a);
    m_rowDate = date.Ymd;
    m_division =
        settings.ReadString(settings.FindNode(settings.FindRoot(), {QStringLiteral("%blsekisan")}),
                            QStringLiteral("%seki_kubn"));
    // A count of 0 is the first issue, where Previous answers an empty text; from 1 on the
    // previous quantities are handed over.
    m_firstIssue = a.GetSmallint(a.IndexOfField(QStringLiteral("KOJIUPCOUNT"))) < 1;
    AddHandoverHeader(root, a, settings, date.Ymd, m_settings.HandoverSupportMode ? 8 : 6);
    TFSekoChikuItem area;
    GetSekoChiku(&a, area);
    AddElement(root, QStringLiteral("KEN_CODE"), area.KenCode);
    AddElement(root, QStringLiteral("CHIKU_CODE"), area.ChikuCode);
    AddElement(
        root, QStringLiteral("RIKKATUHOSEI2"),
        settings.ReadString(settings.FindNode(settings.FindRoot(), {QStringLiteral("%blst_data")}),
                            QStringLiteral("%st_roumuhosei2")));
}

void TSekRenC33::TPasses::Node()
{
    TTblTRW &t = *m_tree;
    const qint32 no = t.GetInteger(trwTREENO);
    // The edit entry must exist before NodePlan runs, since NodePlan writes the rounded plan into
    // the last entry. It starts without a plan, and its block text is filled at the end of this
    // method.
    m_nodeEdits.push_back({no, {}, std::nullopt});
    const int level = t.GetSmallint(trwTREELEVEL);
    TTrItem *parent = m_nodes.FindById(t.GetInteger(trwPARENTNO));
    // The node may already have an item, which is then reused; only an unknown number gets a new
    // one under its parent.
    TTrItem *item = m_nodes.FindById(no);
    if (!item)
        item = AddNodeItem(no, level, parent);
    // Has to precede the NodePlan calls below, which use the item's conversion.
    ReadNodeRounding(*item);
    TXMLNode *row = item->Node;
    AddElement(row, LevelNameTag(level), t.GetString(trwMSYONAME));
    AddElementIfAny(row, QStringLiteral("MSYO_KIKA"), t.GetString(trwMSYOKIKA));
    AddElementIfAny(row, QStringLiteral("MSYO_TANI"), t.GetString(trwMSYOTANI));
    // Both quantities are added empty to hold their place ahead of the node keys; they are filled
    // in below, once the calculation block is open and the plans are known.
    AddElement(row, QStringLiteral("ZENK_NUM"), QString());
    AddElement(row, QStringLiteral("KONK_NUM"), QString());

    TRowBlocks b(t.GetString(trwTREESANSIKI));
    AddNodeKeys(row, b, level,
                HandoverNodeCode(level, m_division, b.S("%org_msyocode"), t.GetString(trwMSYOCODE),
                                 t.GetString(trwMSYOCODESEQ)),
                t.GetInteger(trwTREEORDER), level > 0);
    // At first issue the previous plan is still worked out but replaced by an empty text. That
    // call stores nothing in the edit entry, as only the current revision does.
    const QString previous = Previous(NodePlan(b.CalcOld, b, *item, false));
    const QString current = NodePlan(b.Calc, b, *item, true);
    SetElement(row, QStringLiteral("ZENK_NUM"), previous);
    SetElement(row, QStringLiteral("KONK_NUM"), current);
    b.StoreOut(previous, current);
    AddElement(row, QStringLiteral("ZENMSTSURYO"), previous);
    AddElement(row, QStringLiteral("MSTSURYO"), current);
    for (const auto &[name, tag] : {std::pair{"%kbn_syukei", "SYUKEI"},
                                    {"%kbn_kasetu", "KASETU"},
                                    {"%kbn_kanrihi", "KANRIHI"},
                                    {"%kbn_setubi", "SETUBI"}})
        AddElementIfAny(row, QString::fromLatin1(tag), b.S(name));
    // Flag 14 marks a node the estimating system left out of its options.
    AddElement(row, QStringLiteral("OPTKBN"),
               t.GetFlag(14) == 1 ? QStringLiteral("0") : QStringLiteral("1"));
    Corrections(row, b);
    AddElementIfAny(row, QStringLiteral("UNIQUESEKISAN"), b.S("%uniq_sekisan"));
    AddElement(row, QStringLiteral("UNIQUESURYOKEISAN"), IntText(b.Doc, b.Sekisan, "%uniq_suryo"));
    // The node's own contract date wins; an empty one falls back to the work's date from Header.
    const QString date = b.Item("%blktankakeiyaku", "%mstymd");
    AddElementIfAny(row, QStringLiteral("BUGAYM"), ToMasterYmd(date.isEmpty() ? m_rowDate : date));
    // Taken after StoreOut has received both quantities, so that whatever it puts into the block
    // goes into the edit as well.
    m_nodeEdits.back().Block = b.Doc.GetTagText();
}

// The plan quantity of a revision: entered (in the conversion's unit), received (as it came)
// or, for the current one without either, the calculated one rounded and stored.
QString TSekRenC33::TPasses::NodePlan(TXMLNode *block, const TRowBlocks &b, const TTrItem &item,
                                      bool current)
{
    TTblTRW &t = *m_tree;
    const QString unit = t.GetString(trwMSYOTANI);
    const Extended calc = t.GetFloat(current ? trwKONKCALCNUM : trwZENKCALCNUM);
    const TTrCnvMarume &conversion = item.Conversion;
    // Converts only when the node has an active conversion, with the calculated quantity of the
    // same revision as reference; otherwise the value is just formatted.
    const auto handedOver = [&](Extended value) {
        return FormatQuantity6(
            conversion.Active ? ConvertTrCnvValue(conversion, unit, 1, calc, value) : value);
    };
    // The test is on the text, not the number: an entered "0" counts as an entry and is handed
    // over as zero instead of falling through to the received or calculated quantity.
    if (const QString entered = b.Doc.ReadString(block, QStringLiteral("%inp_plannum"));
        !entered.isEmpty())
        return handedOver(StrToFloatSafe(entered));
    if (const QString received = b.Doc.ReadString(block, QStringLiteral("%ren_plannum"));
        !received.isEmpty())
        return FormatQuantity6(StrToFloatSafe(received));
    // The stored plan stands for the previous revision only; for the current one it is replaced by
    // the rounded calculated quantity below.
    Extended plan = t.GetFloat(current ? trwKONKPLANNUM : trwZENKPLANNUM);
    if (current) {
        // Formatting works on a copy of the unit, so the conversion in handedOver still sees the
        // node's own unit.
        QString shownUnit = unit, text;
        uint8_t kind = 0;
        int32_t digits = 0;
        FormatTrCnvValue(conversion, shownUnit, kind, text, 1, digits, calc);
        plan = StrToFloatSafe(text);
        // Only this path sets a plan in the edit; with an entered or received quantity the entry
        // keeps none.
        m_nodeEdits.back().Plan = plan;
    }
    return handedOver(plan);
}

void TSekRenC33::TPasses::Corrections(TXMLNode *row, const TRowBlocks &b) const
{
    // A rate of zero, stored or missing, means no labour correction, and no rate element is
    // written for it.
    const Extended labour = b.Doc.ReadFloat(b.StData, QStringLiteral("%st_roumuhoseirtu"), 0);
    const bool labourRate = !FloatIsZero(labour);
    if (m_settings.HandoverSupportMode) {
        TCSVList kinds;
        kinds.SetCSVText(b.St("%st_roumuhoseikbn"));
        AddElementIfAny(row, QStringLiteral("RIKKATUFLG"), kinds.GetCSVText());
        if (labourRate)
            AddElement(row, QStringLiteral("RIKKATUH"), FormatQuantity6(labour));
        // Only the first entry of the kinds list decides: "1,0" writes one element for each
        // schedule node, "0,1" writes none.
        if (StrToIntSafe(kinds.ReadString(0, QString())) == 1)
            for (TXMLNode *s = b.Doc.FindNode(b.StData, {QStringLiteral("%st_roumusch")}); s;
                 s = b.Doc.NextNode(s))
                AddElementIfAny(row, QStringLiteral("RIKKATUSCH"),
                                b.Doc.GetNodeText(s).value_or(QString()));
        const Extended material =
            b.Doc.ReadFloat(b.StData, QStringLiteral("%st_zairyohoseikeisu"), 0);
        if (!FloatIsZero(material))
            AddElement(row, QStringLiteral("ZIKKATUH"), FormatQuantity6(material));
    } else if (labourRate) {
        // Outside support mode the labour rate goes under a different tag, and the kinds,
        // schedules and material factor are not handed over.
        AddElement(row, QStringLiteral("IKKATUH"), FormatQuantity6(labour));
    }
    const Extended productivity =
        b.Doc.ReadFloat(b.StData, QStringLiteral("%st_bugakarihoseirtu"), 0);
    // Ends the method when there is no productivity correction, so an element that doesn't depend
    // on that rate must be added above this point.
    if (FloatIsZero(productivity))
        return;
    if (m_settings.HandoverSupportMode)
        AddElementIfAny(row, QStringLiteral("BUGAKARIFLG"), b.St("%st_bugakarihoseikbn"));
    else
        AddElement(row, QStringLiteral("BUGAKARIFLG"), QStringLiteral("0000"));
    AddElement(row, QStringLiteral("BUGAKARIH"), FormatQuantity6(productivity));
}

// Adds to the element of the node that owns the sheet instead of making one of its own; a sheet
// without a node item is passed over.
void TSekRenC33::TPasses::SheetHeader(TTrItem *nodeItem)
{
    if (!nodeItem)
        return;
    TRowBlocks b(m_rows->GetString(tlwTANSLISTSANSIKI));
    TXMLNode *row = nodeItem->Node;
    SetElement(row, QStringLiteral("TANSU_ZPER"), Previous(Quantity6(b.Doc, b.CalcOld, "%per")));
    SetElement(row, QStringLiteral("TANSU_KPER"), Quantity6(b.Doc, b.Calc, "%per"));
    SetElement(row, QStringLiteral("UKOUSEI"), QStringLiteral("1"));
}

bool TSekRenC33::TPasses::LeavesOut()
{
    // The rows of a construction package are the estimating system's own.
    TTblTLW &t = *m_rows;
    if (t.GetSmallint(tlwTANSLISTLEVEL) <= 0)
        return false;
    // Only the direct parent is tested, and a row whose parent is not among the row items is kept.
    // Parents must therefore be registered before their children come up.
    const TTrItem *parent = m_rowItems.FindById(t.GetInteger(tlwPARENTNO));
    return parent && IsSekoPCode(parent->Code);
}

QString TSekRenC33::TPasses::UnitPriceCode(const TRowBlocks &b) const
{
    QString code = HandoverUnitCode(m_rows->GetString(tlwZAIRCODE), m_rows->GetString(tlwTANICODE));
    // The replacement comes before the registered-code test, which thus sees the code as it will
    // be handed over.
    if (m_settings.RailwayEditionMode && code.left(3) == SpecialItemCodePrefix)
        code = ReplaceAllText(code, SpecialItemCodePrefix, kRailwayPrefix);
    // A registered code keeps its first ten places and gets a three-digit number, padded by
    // putting "000" in front and cutting from the right: "7" becomes "0007" and then "007", while
    // "123" stays "123".
    if (IsTorokuCode(code))
        code = LeftStrMB(code, 10) + RightStrMB(QStringLiteral("000") + b.S("%uniq_ytnkeda"), 3);
    return code;
}

void TSekRenC33::TPasses::Row(TTrItem *sheet)
{
    TTblTLW &t = *m_rows;
    TTrItem *nodeItem = sheet->Parent;
    TXMLNode *row = AddRowElement(sheet);
    const int level = t.GetSmallint(tlwTANSLISTLEVEL);
    AddElement(row, LevelNameTag(level), t.GetString(tlwTANSLISTNAME));
    AddElementIfAny(row, QStringLiteral("MSYO_KIKA"), t.GetString(tlwTANSLISTKIKA));
    TRowBlocks b(t.GetString(tlwTANSLISTSANSIKI));
    const QString previousPer = Previous(Quantity6(b.Doc, b.CalcOld, "%per"));
    const QString currentPer = Quantity6(b.Doc, b.Calc, "%per");
    // The rounding rules come from the node above the sheet, while the unit is the row's own.
    const TLsCnvMarume conversion = RowConversion(nodeItem);
    const QString unit = b.Doc.ReadString(b.Calc, QStringLiteral("%unt"));
    AddElementIfAny(row, QStringLiteral("MSYO_TANI"), unit);
    AddElement(row, QStringLiteral("SENTAKUSIGN"), QString::number(t.GetSmallint(tlwSENTAKUSIGN)));

    // The row's plan quantity is its quantity rounded under its own unit.
    QString plan, shownUnit = unit;
    uint8_t kind = 0;
    int32_t digits = 0;
    FormatLsCnvValue(conversion, shownUnit, kind, plan, 1, digits, t.GetFloat(tlwTANSLISTNUM1));
    // The rounded plan goes into the edit only; the elements below carry the displayed and the
    // unrounded quantities. Nothing up to the end of this method may append another entry, as the
    // block text is stored in the last one.
    m_rowEdits.push_back({t.GetInteger(tlwTANSLISTNO), {}, StrToFloatSafe(plan)});
    // Unlike in Node, this pair and the ZENMSTSURYO pair can differ: these are the display
    // quantities from the contract blocks, the others come from the table's quantity columns.
    AddElement(row, QStringLiteral("ZENK_NUM"),
               Previous(FormatQuantity6(StrToFloatSafe(b.Item("%blztankakeiyaku", "%dspsur")))));
    AddElement(row, QStringLiteral("KONK_NUM"),
               FormatQuantity6(StrToFloatSafe(b.Item("%blktankakeiyaku", "%dspsur"))));
    const QString previous = Previous(FormatQuantity6(t.GetFloat(tlwZENKTANSLISTNUM1)));
    const QString current = FormatQuantity6(t.GetFloat(tlwTANSLISTNUM1));
    b.StoreOut(previous, current);
    AddElement(row, QStringLiteral("ZENMSTSURYO"), previous);
    AddElement(row, QStringLiteral("MSTSURYO"), current);
    AddRowKeys(row, b);

    // The machine and condition elements get this same converted code, so they agree with
    // TANKA_CODE.
    const QString code = UnitPriceCode(b);
    AddElement(row, QStringLiteral("TANKA_CODE"), code);
    AddElement(row, QStringLiteral("TANSU_ZPER"), previousPer);
    AddElement(row, QStringLiteral("TANSU_KPER"), currentPer);
    Corrections(row, b);
    AddElementIfAny(row, QStringLiteral("TANKAHOSEI"), b.St("%st_tankahoseikeisu"));
    AddElementIfAny(row, QStringLiteral("TANKAMARUME"), b.St("%st_tankamarume"));
    AddElementIfAny(row, QStringLiteral("UNIQUESEKISAN"), b.S("%uniq_sekisan"));
    AddElement(row, QStringLiteral("UNIQUESURYOKEISAN"), IntText(b.Doc, b.Sekisan, "%uniq_suryo"));
    const QString stored = t.GetString(tlwTEKIYOUYMD);
    const QString date = stored.isEmpty() ? m_rowDate : stored;
    // The date is passed both in master form and as stored, after the fallback to the work's date.
    MachineElements(row, b, code, ToMasterYmd(date), date);
    Conditions(row, b, code);
    m_rowEdits.back().Block = b.Doc.GetTagText();
}

// ---------------------------------------------------------------- the job

TSekRenC33::TSekRenC33(TDbZQ &db, const TC33Settings &settings, IProgressBar *progress)
    : m_db(db)
    , m_settings(settings)
    , m_progress(progress)
    , m_tool(std::make_unique<TDbTblTool>(&db))
{
}

// Defined here, where TDbTblTool is a complete type, as deleting it through the unique_ptr
// requires.
TSekRenC33::~TSekRenC33() = default;

// The mode changes the encoding name that ExportFile sets on the document just before saving.
QString TSekRenC33::FileEncoding() const
{
    return m_settings.HandoverSupportMode ? QStringLiteral("Shift_JIS") : QStringLiteral("MS932");
}

// The tool must be set to the open work before the rows are numbered. ExportFile does not call
// this method itself.
bool TSekRenC33::NumberUniqueRows()
{
    m_tool->SetWorkNo(m_db.WorkId());
    return NumberHandoverRows(*m_tool, true);
}

// The document is built completely in memory first; an exception leaving WriteHandoverFile skips
// the save.
void TSekRenC33::ExportFile(const QString &fileName)
{
    TXMLDoc doc;
    PrepareHandoverDocument(doc);
    WriteHandoverFile(doc);
    // The declaration the finished file carries, written with it in one go.
    doc.SetEncoding(FileEncoding());
    SaveHandoverDocument(doc, fileName);
}

void TSekRenC33::WriteHandoverFile(TXMLDoc &doc)
{
    // A factory is passed because the scratch root the passes need is supplied by
    // WriteHandoverRows; the caller owns the object returned.
    WriteHandoverRows(m_db, *m_tool, true, doc, m_progress, [this](TXMLNode *scratchRoot) {
        return std::make_unique<TPasses>(*this, scratchRoot);
    });
}

} // namespace zq
