#include "handover/xml/C34Export.h"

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
#include "handover/xml/HandoverFile.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <array>
#include <optional>

namespace zq {

namespace {

constexpr int kUnitPriceSheet = 0x4A1000;
const QString kCommonCost = QStringLiteral("共通仮設費");
const QString kCommonCostCode = QStringLiteral("0320100001001");

// One row block text, parsed once, with the blocks the export reads.
struct TRowBlocks
{
    explicit TRowBlocks(const QString &text)
    {
        Doc.SetTagText(text);
        TXMLNode *root = Doc.FindRoot();
        Sekisan = Doc.FindNode(root, {QStringLiteral("%blsekisan")});
        Calc = Doc.FindNode(root, {QStringLiteral("%blcalc")});
        CalcOld = Doc.FindNode(root, {QStringLiteral("%blcalc_old")});
        StData = Doc.FindNode(root, {QStringLiteral("%blst_data")});
    }
    QString S(const char *name) const { return Doc.ReadString(Sekisan, QString::fromLatin1(name)); }
    QString St(const QString &name) const { return Doc.ReadString(StData, name); }
    QString St(const char *name) const { return St(QString::fromLatin1(name)); }
    int StInt(const char *name, int def) const
    {
        return Doc.ReadInteger(StData, QString::fromLatin1(name), def);
    }
    // The productivity rate the current quantity is multiplied by.
    Extended Rate() const
    {
        if (!Doc.ReadBool(Sekisan, QStringLiteral("%buga_hflg")))
            return 1;
        return Doc.ReadFloat(Sekisan, QStringLiteral("%buga_ritul"), 1);
    }
    // Stores the two handed-over quantities in the block.
    void StoreOut(const QString &previous, const QString &current)
    {
        TXMLNode *block = Doc.ForceNode(Doc.ForceRoot(), {QStringLiteral("%blsekisan")});
        Doc.WriteString(block, previous, QStringLiteral("%out_zenk_num"));
        Doc.WriteString(block, current, QStringLiteral("%out_konk_num"));
        Sekisan = block;
    }

    TXMLTag Doc;
    TXMLNode *Sekisan = nullptr;
    TXMLNode *Calc = nullptr;
    TXMLNode *CalcOld = nullptr;
    TXMLNode *StData = nullptr;
};

QString FirstField(const QString &csv)
{
    TCSVList line;
    line.SetCSVText(csv);
    return line.ReadString(0, QString());
}

// "DEK_NUM" and "DEKKONR_NUM" from the first fields of the progress values.
void AddProgressQuantities(TXMLNode *row, const TRowBlocks &b)
{
    for (const auto &[item, tag] :
         {std::pair{"%deki_val", "DEK_NUM"}, {"%deki_rval", "DEKKONR_NUM"}})
        if (const QString first = FirstField(b.S(item)); !first.isEmpty())
            AddElement(row, QString::fromLatin1(tag), FormatQuantity6(StrToFloatSafe(first)));
}

QString IntText(const TXMLTag &doc, TXMLNode *block, const char *name)
{
    return QString::number(doc.ReadInteger(block, QString::fromLatin1(name), 0));
}

// The productivity rate, the two row keys and the two unit prices of a node or row.
void AddRateKeysAndPrices(TXMLNode *row, const TRowBlocks &b)
{
    AddElementIfAny(row, QStringLiteral("BUGAKARIFLG"), b.S("%buga_hflg"));
    AddElement(row, QStringLiteral("BUGAKARIH"),
               FormatQuantity6(b.Doc.ReadFloat(b.Sekisan, QStringLiteral("%buga_ritul"), 0)));
    AddElementIfAny(row, QStringLiteral("UNIQUESEKISAN"), b.S("%uniq_sekisan"));
    AddElement(row, QStringLiteral("UNIQUESURYOKEISAN"), IntText(b.Doc, b.Sekisan, "%uniq_suryo"));
    AddElementIfAny(row, QStringLiteral("ZENTANKA"), b.S("%tanka_zenk"));
    AddElementIfAny(row, QStringLiteral("TANKA"), b.S("%tanka_konk"));
}

} // namespace

// The node, sheet and row passes of one export over the open work's tables.
class TSekRenC34::TPasses
{
public:
    TPasses(TSekRenC34 &job, TXMLNode *scratchRoot)
        : m_job(job)
        , m_rates(job.m_rates)
        , m_scratch(scratchRoot)
        , m_tree(*job.m_tool, std::nullopt, true)
        , m_sheets(*job.m_tool, std::nullopt, true)
        , m_rows(*job.m_tool, std::nullopt, true)
    {
    }

    void Header(TXMLNode *root, const QString &fileName);
    void Nodes();
    void Sheets();
    void Rows();
    // Posts what the node and row passes stored back.
    void StoreEdits();

private:
    void Node();
    TTrItem *CommonCostRow(TTrItem *parent);
    void FillNode(TXMLNode *row, TTrItem &item, TRowBlocks &b, bool common);
    void SheetHeader(TTrItem *nodeItem);
    void Row(TTrItem *sheet);
    void DayNight(TXMLNode *row, const TRowBlocks &b, int def, bool labour);
    void UnitPriceRow(TXMLNode *row, const TRowBlocks &b, const QString &code);
    void Conditions(TXMLNode *row, const TRowBlocks &b, const QString &code);

    TSekRenC34 &m_job;
    TPremiumRates m_rates;
    TXMLNode *m_scratch;
    TPooledTable<TTblTRW> m_tree;
    TPooledTable<TTblSLW> m_sheets;
    TPooledTable<TTblTLW> m_rows;
    QString m_division;
    QString m_rowDate;
    TTrList m_nodes, m_common, m_sheetItems, m_rowItems;
    // What the passes store back, posted after each walk: a table walked in index order reads
    // its rows a page at a time, and a row posted on the walking cursor would make it read the
    // page again for every row.
    struct TRowEdit
    {
        qint32 No;
        QString Block;
        std::optional<Extended> Plan;
    };
    std::vector<TRowEdit> m_nodeEdits, m_rowEdits;
    template <class T> void StoreEdits(std::vector<TRowEdit> &edits, int blockField, int planField);
};

void TSekRenC34::TPasses::Header(TXMLNode *root, const QString &fileName)
{
    TPooledTable<TTblATW> attributes(*m_job.m_tool, std::nullopt, true);
    TTblATW &a = *attributes;
    if (!ReadAttributeRecord(a))
        throw EZQError(QStringLiteral("設計書の属性がありません。"));
    const auto field = [&a](const char *name) {
        return a.GetString(a.IndexOfField(QString::fromLatin1(name)));
    };
    AddElement(root, QStringLiteral("KOJI_CODE"), field("KOJICODE"));
    AddElement(root, QStringLiteral("SEKI_CODE"), field("SEKICODE"));
    AddElement(root, QStringLiteral("SURYO_KOJI_NAME"), field("KOJINAME"));
    AddElement(root, QStringLiteral("SURYO_KOJI_TISAKI"), field("KOJITISAKI"));

    TXMLTag settings;
    settings.SetTagText(a.GetString(atwKojiSansiki));
    TXMLNode *env = settings.ForceNode(settings.ForceRoot(), {QStringLiteral("%blenv")});
    const QFileInfo file(fileName);
    QString folder = QDir::toNativeSeparators(file.absolutePath());
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    settings.WriteString(env, folder, QStringLiteral("%sekrenfilepath"));
    settings.WriteString(env, file.fileName(), QStringLiteral("%sekrenfilename"));
    TXMLNode *sekisan = settings.FindNode(settings.FindRoot(), {QStringLiteral("%blsekisan")});
    const TBugakYmd date = GetBugakYmd(*m_job.m_tool, &a);
    m_division = settings.ReadString(sekisan, QStringLiteral("%seki_kubn"));
    m_rowDate = date.Ymd;
    AddElement(root, QStringLiteral("SEKISAN_KOJI_NAME"),
               settings.ReadString(sekisan, QStringLiteral("%sekisan_koji_name")));
    AddElement(root, QStringLiteral("SEKISAN_KOJI_TISAKI"),
               settings.ReadString(sekisan, QStringLiteral("%sekisan_koji_tisaki")));
    AddElement(root, QStringLiteral("BUGAKARI_YYYYMM"), ToMasterYmd(date.Ymd).left(6));
    AddElement(root, QStringLiteral("HENKOU_SU"),
               QString::number(a.GetSmallint(a.IndexOfField(QStringLiteral("KOJIUPCOUNT")))));
    AddElement(root, QStringLiteral("SEKI_KUBN"), m_division);
    a.Edit();
    a.SetString(atwKojiSansiki, settings.GetTagText());
    a.Post();
}

void TSekRenC34::TPasses::Nodes()
{
    TTblTRW &t = *m_tree;
    t.SelectIndex(1);
    for (t.First(); !t.Eof(); t.Next()) {
        t.ReadRecord();
        if (t.GetInteger(trwDELCOUNT) == 0)
            Node();
    }
}

TTrItem *TSekRenC34::TPasses::CommonCostRow(TTrItem *parent)
{
    // A top-level row right after the level-0 row the node stands under.
    TXMLNode *before = nullptr;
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
    m_nodeEdits.push_back({no, {}, std::nullopt});
    const int level = t.GetSmallint(trwTREELEVEL);
    TTrItem *parent = m_nodes.FindById(t.GetInteger(trwPARENTNO));
    TTrItem *item = m_nodes.FindById(no);
    TXMLNode *common = nullptr;
    if (!item) {
        TTrItem *under = parent;
        if (level == 1 && t.GetString(trwMSYONAME).contains(kCommonCost)) {
            TTrItem *c = CommonCostRow(parent);
            common = c->Node;
            under = c;
        }
        // Adding after the failed search keeps the list sorted by number.
        m_nodes.FindById(no);
        item = m_nodes.AddItem(false);
        item->Id = no;
        item->Level = level;
        item->Parent = under;
        TXMLNode *owner = under ? under->Node : m_scratch;
        item->Node = owner->AppendChild(TXMLNode::NewElement(kHandoverRow));
    }
    TTrObj obj;
    obj.TrLvl = qint16(level);
    InitMarume(0x221000, item->Rounding);
    ReadTrMarume(&obj, item->Rounding, t.GetString(trwTREEMARUME));
    ReadTrCnvMarume(item->Conversion, t.GetString(trwCONVERTTBL));
    if (!item->Conversion.HasAll) {
        item->Conversion.AllKind = item->Rounding.A.Kind;
        item->Conversion.AllDigits = item->Rounding.A.Digits;
    }
    TRowBlocks b(t.GetString(trwTREESANSIKI));
    if (common)
        FillNode(common, *item, b, true);
    FillNode(item->Node, *item, b, false);
    m_nodeEdits.back().Block = b.Doc.GetTagText();
}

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
    TXMLNode *current = AddElement(row, QStringLiteral("KONK_NUM"), QString());
    AddProgressQuantities(row, b);
    const auto codeAndOrder = [&] {
        AddElement(row, QStringLiteral("TREE_LEVEL"), QString::number(level));
        AddElement(row, QStringLiteral("MSYO_CODE"),
                   common
                       ? kCommonCostCode
                       : HandoverNodeCode(level, m_division, b.S("%org_msyocode"),
                                          t.GetString(trwMSYOCODE), t.GetString(trwMSYOCODESEQ)));
        AddElement(row, QStringLiteral("SYS_KBN"), IntText(b.Doc, b.Sekisan, "%sys_kbn"));
        AddElement(row, QStringLiteral("DATA_ORDER"),
                   QString::number(common ? 0 : t.GetInteger(trwTREEORDER)));
        if (common || level > 0)
            AddElement(row, QStringLiteral("SENTAKUSIGN"),
                       QString::number(t.GetSmallint(trwSENTAKUSIGN)));
        if (!common && level >= 4) {
            AddElement(row, QStringLiteral("TANSU_ZPER"), QString());
            AddElement(row, QStringLiteral("TANSU_KPER"), QString());
        }
    };
    if (!common)
        codeAndOrder();

    // The plan quantity: entered or received as it is, else the calculated one rounded.
    const QString entered = b.Doc.ReadString(b.Calc, QStringLiteral("%inp_plannum"));
    const QString received = b.Doc.ReadString(b.Calc, QStringLiteral("%ren_plannum"));
    QString plan;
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
        if (!common)
            m_nodeEdits.back().Plan = planned;
        SetElement(row, QStringLiteral("KONK_NUM"), FormatQuantity6(planned * b.Rate()));
    }
    const QString previous = FormatQuantity6(t.GetFloat(trwZENKPLANNUM));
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
    DayNight(row, b, level >= 4 ? 1 : 0, false);
    AddRateKeysAndPrices(row, b);
    const QString date = b.St("%st_symd");
    AddElementIfAny(row, QStringLiteral("BUGAYM"), date.isEmpty() ? m_rowDate : date);
}

template <class T>
void TSekRenC34::TPasses::StoreEdits(std::vector<TRowEdit> &edits, int blockField, int planField)
{
    TPooledTable<T> table(*m_job.m_tool, std::nullopt, true);
    table->SelectIndex(0);
    for (const TRowEdit &e : edits) {
        if (!table->FindKey({e.No}))
            continue; // gone meanwhile: nothing to store
        table->ReadRecord();
        table->Edit();
        table->SetString(blockField, e.Block);
        if (e.Plan)
            table->SetFloat(planField, *e.Plan);
        table->Post();
    }
    edits.clear();
}

void TSekRenC34::TPasses::StoreEdits()
{
    StoreEdits<TTblTRW>(m_nodeEdits, trwTREESANSIKI, trwKONKPLANNUM);
    StoreEdits<TTblTLW>(m_rowEdits, tlwTANSLISTSANSIKI, tlwTANSPLANNUM);
}

void TSekRenC34::TPasses::DayNight(TXMLNode *row, const TRowBlocks &b, int def, bool labour)
{
    const int division = b.StInt("%st_tyuya", def);
    if (division == 0)
        return;
    AddElement(row, QStringLiteral("TYUYAKBN"), QString::number(division));
    QString rate, labourRate;
    if (b.StInt("%st_tyuya_ren", 0) == division) {
        rate = b.St("%st_ikkatuh");
        labourRate = b.St("%st_roumuikkatuh");
    } else {
        if (division == 1 || division == 2)
            rate = FormatNumber8(division == 1 ? m_rates.Rate1 : m_rates.Rate2);
        if (labour)
            labourRate = rate;
    }
    AddElementIfAny(row, QStringLiteral("IKKATUH"), rate);
    AddElementIfAny(row, QStringLiteral("ROUMUIKKATUHRITUCALC"), labourRate);
}

// Every live row of a unit-price sheet (or the sheet itself) in the order of index Index.
template <class F> void ForUnitPriceRows(TMyTbl &t, int index, int delField, int kindField, F f)
{
    t.SelectIndex(index);
    for (t.First(); !t.Eof(); t.Next()) {
        t.ReadRecord();
        if (t.GetInteger(delField) == 0 &&
            SheetKindBase(SheetKindFromCode(t.GetString(kindField))) == kUnitPriceSheet)
            f();
    }
}

void TSekRenC34::TPasses::Sheets()
{
    TTblSLW &t = *m_sheets;
    ForUnitPriceRows(t, 0, slwDELCOUNT, slwSUMLISTKUBN, [&] {
        const qint32 no = t.GetInteger(slwSUMLISTNO);
        if (m_sheetItems.FindById(no))
            return;
        TTrItem *item = m_sheetItems.AddItem(false);
        item->Id = no;
        item->Parent = m_nodes.FindById(t.GetInteger(slwTREENO));
    });
}

void TSekRenC34::TPasses::Rows()
{
    TTblTLW &t = *m_rows;
    ForUnitPriceRows(t, 1, tlwDELCOUNT, tlwTANSLISTKUBN, [&] {
        // Rows of a sheet that is gone are not handed over.
        TTrItem *sheet = m_sheetItems.FindById(t.GetInteger(tlwSUMLISTNO));
        if (!sheet)
            return;
        if (t.GetSmallint(tlwTANSLISTLEVEL) == 0)
            SheetHeader(sheet->Parent);
        else
            Row(sheet);
    });
}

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

void TSekRenC34::TPasses::Row(TTrItem *sheet)
{
    TTblTLW &t = *m_rows;
    const qint32 no = t.GetInteger(tlwTANSLISTNO);
    TTrItem *nodeItem = sheet->Parent;
    TXMLNode *owner = m_scratch;
    if (TTrItem *parentRow = m_rowItems.FindById(t.GetInteger(tlwPARENTNO)))
        owner = parentRow->Node;
    else if (nodeItem)
        owner = nodeItem->Node;
    TXMLNode *row = owner->AppendChild(TXMLNode::NewElement(kHandoverRow));
    if (nodeItem && !m_rowItems.FindById(no)) {
        TTrItem *item = m_rowItems.AddItem(false);
        item->Id = no;
        item->Parent = sheet;
        item->Node = row;
    }
    const int level = t.GetSmallint(tlwTANSLISTLEVEL);
    AddElement(row, LevelNameTag(level), t.GetString(tlwTANSLISTNAME));
    AddElementIfAny(row, QStringLiteral("MSYO_KIKA"), t.GetString(tlwTANSLISTKIKA));
    TRowBlocks b(t.GetString(tlwTANSLISTSANSIKI));
    const Extended previousPer = b.Doc.ReadFloat(b.CalcOld, QStringLiteral("%per"), 0);
    const Extended currentPer = b.Doc.ReadFloat(b.Calc, QStringLiteral("%per"), 0);
    TLsCnvMarume own, conversion;
    ReadLsCnvMarume(own, t.GetString(tlwCONVERTTBL));
    conversion = own;
    if (nodeItem)
        MergeLsCnvMarume(own, nodeItem->Conversion, 0, conversion);
    const QString unit = b.Doc.ReadString(b.Calc, QStringLiteral("%unt"));
    AddElementIfAny(row, QStringLiteral("MSYO_TANI"), conversion.Active ? conversion.Unit : unit);
    AddElement(row, QStringLiteral("SENTAKUSIGN"), QString::number(t.GetSmallint(tlwSENTAKUSIGN)));
    AddElement(row, QStringLiteral("ZENK_NUM"), b.S("%val_zenk"));
    TXMLNode *current = AddElement(row, QStringLiteral("KONK_NUM"), QString());
    AddProgressQuantities(row, b);

    QString plan, shownUnit = unit;
    uint8_t kind = 0;
    int32_t digits = 0;
    FormatLsCnvValue(conversion, shownUnit, kind, plan, 1, digits, t.GetFloat(tlwTANSLISTNUM1));
    const Extended planned = StrToFloatSafe(plan);
    m_rowEdits.push_back({no, {}, planned});
    SetElement(current->ParentNode(), QStringLiteral("KONK_NUM"),
               FormatQuantity6(planned * b.Rate()));
    const QString previous = FormatQuantity6(t.GetFloat(tlwZENKTANSPLANNUM));
    b.StoreOut(previous, plan);
    AddElement(row, QStringLiteral("ZENMSTSURYO"), previous);
    AddElement(row, QStringLiteral("MSTSURYO"), plan);
    AddElement(row, QStringLiteral("TREE_LEVEL"), QString::number(level - 1));
    AddElement(row, QStringLiteral("SYS_KBN"), IntText(b.Doc, b.Sekisan, "%sys_kbn"));
    AddElementIfAny(row, QStringLiteral("SYUKEI"), b.S("%kbn_syukei"));
    AddElementIfAny(row, QStringLiteral("KASETU"), b.S("%kbn_kasetu"));
    AddElementIfAny(row, QStringLiteral("KANRIHI"), b.St("%st_kanrihi"));
    AddElementIfAny(row, QStringLiteral("SETUBI"), b.S("%kbn_setubi"));
    AddElement(row, QStringLiteral("OPTKBN"), IntText(b.Doc, b.Sekisan, "%kbn_optkbn"));
    AddElement(row, QStringLiteral("UKOUSEI"), QStringLiteral("0"));
    AddElement(row, QStringLiteral("DATA_ORDER"), QString::number(t.GetInteger(tlwTANSLISTORDER)));
    AddElement(row, QStringLiteral("KEIJYO_FLG"), QString());

    const QString code = HandoverUnitCode(t.GetString(tlwZAIRCODE), t.GetString(tlwTANICODE));
    AddElement(row, QStringLiteral("TANKA_CODE"), code);
    AddElement(row, QStringLiteral("TANSU_ZPER"), FormatQuantity6(previousPer));
    AddElement(row, QStringLiteral("TANSU_KPER"), FormatQuantity6(currentPer));
    DayNight(row, b, 1, IsRoumuCode(code));
    AddElementIfAny(row, QStringLiteral("TANKAHOSEI"), b.St("%st_tankahoseikeisu"));
    AddElementIfAny(row, QStringLiteral("TANKAMARUME"), b.St("%st_tankamarume"));
    AddRateKeysAndPrices(row, b);
    UnitPriceRow(row, b, code);
    Conditions(row, b, code);
    m_rowEdits.back().Block = b.Doc.GetTagText();
}

void TSekRenC34::TPasses::UnitPriceRow(TXMLNode *row, const TRowBlocks &b, const QString &code)
{
    // Miscellaneous costs carry their flag as the division of that number.
    std::array<QString, 5> divisions;
    QString flag;
    if (IsSyozappiCode(code)) {
        if (const int n = b.StInt("%st_zsflg", 0); n >= 1 && n <= 5)
            divisions[size_t(n - 1)] = QString::number(n);
    } else {
        flag = QString::number(b.StInt("%st_zsflg", 0));
    }
    AddElement(row, QStringLiteral("ZSFLG"), flag);
    for (int n = 1; n <= 5; ++n) {
        QString &d = divisions[size_t(n - 1)];
        if (d.isEmpty())
            d = b.St(QStringLiteral("%st_zs%1").arg(n));
        AddElementIfAny(row, QStringLiteral("ZSKBN%1").arg(n), d);
    }
    const QString stored = b.St("%st_symd");
    const QString date = stored.isEmpty() ? m_rowDate : stored;
    AddElementIfAny(row, QStringLiteral("BUGAYM"), date);

    const bool machine = IsKikaiCode(code);
    QString class1 = QStringLiteral("0"), class2 = QStringLiteral("0");
    if (machine)
        GetKikaiKubn(*m_job.m_tool, code, date, class1, class2);
    for (const auto &[n, def] : {std::pair{1, &class1}, {2, &class2}})
        AddElement(row, QStringLiteral("KIKAIKBN%1").arg(n),
                   b.Doc.ReadString(b.StData, QStringLiteral("%kikaikbn%1").arg(n), *def));
    AddElement(row, QStringLiteral("HOSEI1"),
               FormatQuantity6(b.Doc.ReadFloat(b.StData, QStringLiteral("%hosei1"), 0)));
    const bool shifted =
        machine && UsesShiftedCorrections(ParentTankaCode(row), FirstMachineClass(row));
    for (int n = 1; n <= 15; ++n) {
        const QString name = QStringLiteral("%kikaih%1").arg(n);
        const Extended value = shifted ? StrToFloatSafe(ShiftCorrectionValue(n, b.St(name), 1))
                                       : b.Doc.ReadFloat(b.StData, name, 0);
        AddElement(row, QStringLiteral("KIKAIH%1").arg(n), FormatQuantity6(value));
    }
}

void TSekRenC34::TPasses::Conditions(TXMLNode *row, const TRowBlocks &b, const QString &code)
{
    const TXMLTag &doc = b.Doc;
    const QString block = QStringLiteral("%blst_jyoken");
    TXMLNode *first = doc.FindNode(b.StData, {block});
    const QString md5 = b.St("%st_jmd5");
    if (first || (IsSekoCode(code) && !IsSpecialItemCode(code) && !md5.isEmpty() &&
                  md5 != QLatin1String("NEW"))) {
        SetElement(row, QStringLiteral("UKOUSEI"), QStringLiteral("1"));
        SetElement(row, QStringLiteral("KEIJYO_FLG"), QStringLiteral("1"));
    } else {
        RemoveElement(row, QStringLiteral("KEIJYO_FLG"));
    }
    const QString rawCode = m_rows->GetString(tlwZAIRCODE);
    int order = 0;
    for (TXMLNode *c = first; c; c = doc.NextNode(c)) {
        TXMLNode *e = AddElement(row, QStringLiteral("JYOKEN_DATA"), QString());
        const auto item = [&](const char *name) {
            return doc.ReadString(c, QString::fromLatin1(name));
        };
        AddElement(e, QStringLiteral("TANKA_CODE"), code);
        AddElement(e, QStringLiteral("DATA_ORDER"), QString::number(++order));
        AddElement(e, QStringLiteral("BUGAKARI_CODE"), rawCode);
        AddElement(e, QStringLiteral("QUESTION_NO"), item("%st_j"));
        AddElementIfAny(e, QStringLiteral("QUESTION_NAME"), item("%st_jname"));
        AddElementIfAny(e, QStringLiteral("QUESTION_KIND"), item("%st_jkind"));
        AddElementIfAny(e, QStringLiteral("INPUT_METHOD"), item("%st_jtype"));
        AddElementIfAny(e, QStringLiteral("SENTAKU"), item("%st_jslct"));
        AddElement(e, QStringLiteral("ANSWER_NO"), item("%st_a"));
        AddElementIfAny(e, QStringLiteral("ANSWER_NAME"), item("%st_aname"));
        AddElementIfAny(e, QStringLiteral("MSYO_TANI"), item("%st_atani"));
        const QString value = item("%st_value");
        if (item("%st_jtype") == QLatin1String("3"))
            AddElement(e, QStringLiteral("ANSWER_NUM"), FormatNumber8(StrToFloatSafe(value)));
        else
            AddElementIfAny(e, QStringLiteral("ANSWER_NUM"), value);
    }
}

// ---------------------------------------------------------------- the job

TSekRenC34::TSekRenC34(TDbZQ &db, const TPremiumRates &rates, IProgressBar *progress)
    : m_db(db)
    , m_rates(rates)
    , m_progress(progress)
    , m_tool(std::make_unique<TDbTblTool>(&db))
{
}

TSekRenC34::~TSekRenC34() = default;

void TSekRenC34::Progress(int step)
{
    if (!m_progress)
        return;
    if (step < 0) {
        m_progress->SetMinimum(0);
        m_progress->SetMaximum(100);
        m_progress->SetPosition(0);
    } else {
        m_progress->SetPosition(m_progress->Position() + step);
    }
}

bool TSekRenC34::NumberUniqueRows()
{
    m_tool->SetWorkNo(m_db.WorkId());
    return NumberHandoverRows(*m_tool, false);
}

void TSekRenC34::ExportFile(const QString &fileName)
{
    TXMLDoc doc;
    PrepareHandoverDocument(doc);
    WriteHandoverFile(doc, fileName);
    SaveHandoverDocument(doc, fileName);
}

void TSekRenC34::WriteHandoverFile(TXMLDoc &doc, const QString &fileName)
{
    Progress(-1);
    m_tool->SetWorkNo(m_db.WorkId());
    // From here on the work's tables change: the design must be saved to keep what was
    // handed over, whether or not the file gets written.
    m_db.Modified = true;
    m_db.RenumberMsyoCodeSeq();
    NumberUniqueRows();

    TXMLDoc scratch;
    scratch.SetRootName(kHandoverRoot);
    TXMLNode *scratchRoot = scratch.ForceRoot();
    TXMLNode *root = doc.FindRoot();
    {
        TMyTransaction transaction(m_db);
        TPasses passes(*this, scratchRoot);
        passes.Header(root, fileName);
        passes.Nodes();
        Progress(30);
        passes.Sheets();
        Progress(10);
        passes.Rows();
        passes.StoreEdits();
        Progress(50);
        transaction.Commit();
    }
    int counter = 0;
    FlattenHandoverRows(root, scratchRoot, counter);
    Progress(10);
}

bool TSekRenC34::FindStoredSheet(const TTrObj &node, TLsObj &sheet, int kind)
{
    m_tool->SetWorkNo(m_db.WorkId());
    TPooledTable<TTblSLW> table(*m_tool, std::nullopt, false);
    TPooledQuery q(*m_tool);
    const auto close = qScopeGuard([&] { q->Close(); });
    q->GetSQL() = QStringList{
        QStringLiteral("Select SUMLISTNO, CONNECTFLAG, TREENO, SUMLISTORDER, SUMLISTKUBN"),
        QStringLiteral("From %1").arg(table->TableName()),
        QStringLiteral("Where CONNECTFLAG = :AConnectFlg And TREENO = :ATreeNo And DELCOUNT = 0"),
        QStringLiteral("Order by CONNECTFLAG, TREENO, SUMLISTORDER")};
    q->ParamByName(QStringLiteral("AConnectFlg")).SetAsInteger(0);
    q->ParamByName(QStringLiteral("ATreeNo")).SetAsInteger(node.TrNo);
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        const int found =
            SheetKindFromCode(q->FieldByName(QStringLiteral("SUMLISTKUBN")).AsString());
        if (SheetKindBase(found) == SheetKindBase(kind)) {
            sheet.LsNo = q->FieldByName(QStringLiteral("SUMLISTNO")).AsInteger();
            sheet.LsTyp = found;
            return true;
        }
    }
    return false;
}

bool TSekRenC34::EnsureNodeSheet(TTrObj &node, TLsObj *&sheet, int kind)
{
    sheet = nullptr;
    if (node.LsList)
        for (int i = 0; i < node.LsList->Count() && !sheet; ++i)
            if (SheetKindBase((*node.LsList)[i]->LsTyp) == SheetKindBase(kind))
                sheet = (*node.LsList)[i];
    const bool listed = sheet != nullptr;
    if (!sheet)
        sheet = AddLsObj(node, kind);
    if (!sheet)
        throw EZQError(QStringLiteral("シートの種類 %1 はありません。").arg(kind, 0, 16));
    if (!FindStoredSheet(node, *sheet, kind))
        m_db.AddListRecord(node, *sheet, *m_tool);
    return listed;
}

} // namespace zq
