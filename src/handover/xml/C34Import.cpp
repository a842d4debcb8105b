// The C34 hand-over import: the estimating system's answer read into the open work, or into a
// new work of the user when none is open. Each import is one transaction over the work tables,
// so a file that fails part-way changes nothing.
#include "handover/xml/C34Export.h"

#include "controls/ProgressState.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "database/MasterTables.h"
#include "formula/Marume.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/DateUtil.h"
#include "foundation/Labels.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "handover/TrList.h"
#include "handover/xml/C34Document.h"
#include "handover/xml/HandoverFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <vector>

namespace zq {

namespace {

constexpr int kGeneralSheet = 0x431000;
constexpr int kUnitPriceSheet = 0x4A1000;
const QString kCommonCost = QStringLiteral("共通仮設費");
const QString kCommonCostCode = QStringLiteral("0320100001001");

QString E(const TXMLNode *row, const char *name)
{
    return ElementText(row, QString::fromLatin1(name));
}

bool Has(const TXMLNode *row, const char *name)
{
    return row && row->FirstChildElement(QString::fromLatin1(name));
}

int Level(const TXMLNode *row)
{
    return StrToIntSafe(E(row, "TREE_LEVEL"));
}

bool Picked(const TXMLNode *row)
{
    const QString s = E(row, "SENTAKUSIGN").trimmed();
    return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || StrToIntSafe(s) != 0;
}

// A row that an export writes above the common temporary cost items.
bool IsCommonCostRow(const TXMLNode *row)
{
    return Level(row) <= 0 && E(row, "L0_NAME").contains(kCommonCost);
}

QString CsvLine(const QStringList &fields)
{
    TCSVList line;
    for (int i = 0; i < fields.size(); ++i)
        line.WriteString(i, fields[i]);
    return line.GetCSVText();
}

QString Today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

QString Now()
{
    return QTime::currentTime().toString(QStringLiteral("HHmm"));
}

QString FolderWithSeparator(const QString &fileName)
{
    QString folder = QDir::toNativeSeparators(QFileInfo(fileName).absolutePath());
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

const QString kNotConnected = QStringLiteral(
    "工種体系データの接続情報に誤りがあります。\r\n連携XMLデータの内容を確認してください。(%1)");

// The plan quantity of a row and whether it changed since it was handed over.
struct TPlan
{
    QString Text, Previous;
    bool Changed = true;
};

} // namespace

// One import over the work's tables.
class TSekRenC34::TImport
{
public:
    TImport(TSekRenC34 &job, TXMLTag &doc, const QString &fileName, bool openDesign)
        : m_job(job)
        , m_doc(doc)
        , m_root(doc.FindRoot())
        , m_file(fileName)
        , m_open(openDesign)
    {
        for (TXMLNode *r = m_root ? m_root->FirstChild() : nullptr; r; r = r->NextSibling())
            if (r->IsElement() && r->Name() == kHandoverRow)
                m_rows.push_back(r);
        m_path.resize(size_t(kDeepestHandoverLevel) + 1);
        m_unitNo.assign(size_t(kDeepestHandoverLevel) + 2, 0);
        m_unitCode.resize(size_t(kDeepestHandoverLevel) + 2);
    }

    // Returns whether the serial numbers need the repair question.
    bool Run();

private:
    struct TPathItem
    {
        TXMLNode *Row = nullptr;
        qint32 Id = 0;
        TTrObj *Obj = nullptr;
        qint32 Count = 0;
    };

    TDbTblTool &Tool() { return *m_job.m_tool; }
    void NewAttributes();
    void EditAttributes();
    void WriteHeader(TTblATW &a, const QString &planYmd);
    void PickUpAncestors();
    void Progress(int done);
    TTrObj *MakeObj(int level, qint32 no, qint32 parent, qint32 order, const TXMLNode *row);
    void StandardSheets(TTrObj &node, int level);
    TPlan Plan(const TXMLNode *row, const TXMLTag &blocks) const;
    void WriteBlocks(TXMLTag &blocks, const TXMLNode *row, bool node, const TPlan &plan,
                     bool keepMd5);
    void NodeRow(TXMLNode *row, int level, TTrItem *match);
    void CalcRow(TTrObj &parent, TTrObj &node, const TXMLNode *row, const TPlan &plan, bool edit,
                 const TTrCnvMarume &conversion);
    void UnitRow(TXMLNode *row, int level, TTrItem *match);
    void UnitHeader(TLsObj &sheet, TTrObj &node, bool edit);
    // The first number in Column that the query finds; 0 when none.
    qint32 FindRow(const QString &column, const QString &sql, const QVariantList &values);
    // The open design's rows as items keyed by their path.
    void BuildMirror();
    QString DocumentKey(int level, int fields) const;
    QString DocumentOrder(int level) const;
    TTrItem *Match(const TXMLNode *row, int level);
    void Unpick();

    TSekRenC34 &m_job;
    TXMLTag &m_doc;
    TXMLNode *m_root;
    QString m_file;
    bool m_open;
    std::vector<TXMLNode *> m_rows;
    std::vector<TPathItem> m_path;
    std::vector<qint32> m_unitNo;
    std::vector<QString> m_unitCode;
    std::vector<std::unique_ptr<TTrObj>> m_objs;
    TTrList m_nodes, m_common, m_units;
    TTrLink m_byName, m_byUnique;
    std::vector<qint32> m_newUnitAncestors;
    // The TANSU_ZPER and TANSU_KPER of each level-4 node, by its tree object.
    QHash<const TTrObj *, std::pair<QString, QString>> m_pers;
    int m_progress = -1;
};

void TSekRenC34::TImport::Progress(int done)
{
    if (!m_job.m_progress || m_rows.empty())
        return;
    const int at = int((qint64(done) + 1) * 100 / qint64(m_rows.size()));
    if (at == m_progress)
        return;
    m_progress = at;
    m_job.m_progress->SetPosition(at);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TSekRenC34::TImport::WriteHeader(TTblATW &a, const QString &planYmd)
{
    const auto set = [&a](const char *field, const QString &value) {
        a.SetString(a.IndexOfField(QString::fromLatin1(field)), value);
    };
    set("KOJICODE", E(m_root, "KOJI_CODE"));
    a.SetSmallint(a.IndexOfField(QStringLiteral("RENKEIKUBN")), 1);
    set("KOJINAME", E(m_root, "SURYO_KOJI_NAME"));
    set("KOJITISAKI", E(m_root, "SURYO_KOJI_TISAKI"));
    set("SEKICODE", E(m_root, "SEKI_CODE"));
    set("KOJIPLANYMD", planYmd);
    set("KOJITANKAYMD", planYmd);
    set("KOJIBUGAKYMD", planYmd);
    a.SetSmallint(a.IndexOfField(QStringLiteral("KOJIUPCOUNT")),
                  qint16(StrToIntSafe(E(m_root, "HENKOU_SU"))));
    set("KOJIUPDATEYMD", Today());
    set("KOJIUPDATEHHMM", Now());
}

void TSekRenC34::TImport::NewAttributes()
{
    TPooledTable<TTblATW> attributes(Tool(), std::nullopt, true);
    TTblATW &a = *attributes;
    a.Append();
    // A six-character month form gets its first day; blanks and "*" stand for zeros.
    QString ymd = E(m_root, "BUGAKARI_YYYYMM");
    if (ymd.size() == 6)
        ymd += QStringLiteral("01");
    ymd.replace(u' ', u'0').replace(u'*', u'0');
    WriteHeader(a, ymd);
    const auto set = [&a](const char *field, const QString &value) {
        a.SetString(a.IndexOfField(QString::fromLatin1(field)), value);
    };
    const bool waterworks = m_job.m_waterworks;
    a.SetSmallint(a.IndexOfField(QStringLiteral("GYOMUKUBN")), waterworks ? 9 : 1);
    a.SetSmallint(a.IndexOfField(QStringLiteral("SYSTEMKUBN")), waterworks ? 101 : 1);
    set("JICHITAICODE", QStringLiteral("99999"));
    for (const char *f : {"KOJIJIGOCODE", "KOJIJIGO", "KOJIKUBN", "KOJIKUBNNAME"})
        set(f, QString());
    set("KOJIMAKEYMD", Today());
    set("KOJIMAKEHHMM", Now());
    a.SetInteger(atwDelCount, 0);

    TXMLTag settings;
    TXMLNode *root = settings.ForceRoot();
    TXMLNode *env = settings.ForceNode(root, {QStringLiteral("%blenv")});
    settings.WriteString(env, FolderWithSeparator(m_file), QStringLiteral("%sekrenfilepath"));
    settings.WriteString(env, QFileInfo(m_file).fileName(), QStringLiteral("%sekrenfilename"));
    TXMLNode *sekisan = settings.ForceNode(root, {QStringLiteral("%blsekisan")});
    settings.WriteString(sekisan, E(m_root, "SEKISAN_KOJI_NAME"),
                         QStringLiteral("%sekisan_koji_name"));
    settings.WriteString(sekisan, E(m_root, "SEKISAN_KOJI_TISAKI"),
                         QStringLiteral("%sekisan_koji_tisaki"));
    settings.WriteString(sekisan, E(m_root, "SEKI_KUBN"), QStringLiteral("%seki_kubn"));
    a.SetXML(atwKojiSansiki, &settings);
    if (a.GetString(a.IndexOfField(QStringLiteral("KOJINAME"))).isEmpty())
        set("KOJINAME", E(m_root, "SEKISAN_KOJI_NAME"));
    if (a.GetString(a.IndexOfField(QStringLiteral("KOJITISAKI"))).isEmpty())
        set("KOJITISAKI", E(m_root, "SEKISAN_KOJI_TISAKI"));
    a.SetSmallint(atwProduct, qint16(GetProductCode(true)));
    a.Post();
}

void TSekRenC34::TImport::EditAttributes()
{
    TPooledTable<TTblATW> attributes(Tool(), std::nullopt, true);
    TTblATW &a = *attributes;
    if (!ReadAttributeRecord(a))
        throw EZQError(QStringLiteral("設計書の属性がありません。"));
    if (StrToIntSafe(E(m_root, "HENKOU_SU")) !=
        a.GetSmallint(a.IndexOfField(QStringLiteral("KOJIUPCOUNT"))))
        throw EZQError(
            QStringLiteral("この連携XMLデータは、異なる変更回数のためインポートできません。"
                           "\r\n連携XMLデータの内容を確認してください。"));
    const QString month = E(m_root, "BUGAKARI_YYYYMM");
    const QString planYmd = month.isEmpty() ? GetBugakYmd(Tool(), &a).Ymd
                                            : NormalizeDateText(month, QStringLiteral("YYYYMMDD"));
    TXMLTag settings;
    settings.SetTagText(a.GetString(atwKojiSansiki));
    TXMLNode *root = settings.ForceRoot();
    TXMLNode *sekisan = settings.ForceNode(root, {QStringLiteral("%blsekisan")});
    // The design's own division, before anything is written.
    const QString division = settings.ReadString(sekisan, QStringLiteral("%seki_kubn"));
    if (division != E(m_root, "SEKI_KUBN"))
        throw EZQError(
            QStringLiteral("この連携XMLデータは、設計書区分が異なるためインポートできません。"
                           "\r\n連携XMLデータの内容を確認してください。"));
    a.Edit();
    WriteHeader(a, planYmd);
    TXMLNode *env = settings.ForceNode(root, {QStringLiteral("%blenv")});
    settings.WriteString(env, FolderWithSeparator(m_file), QStringLiteral("%sekrenfilepath"));
    settings.WriteString(env, QFileInfo(m_file).fileName(), QStringLiteral("%sekrenfilename"));
    settings.WriteString(sekisan, E(m_root, "SEKISAN_KOJI_NAME"),
                         QStringLiteral("%sekisan_koji_name"));
    settings.WriteString(sekisan, E(m_root, "SEKISAN_KOJI_TISAKI"),
                         QStringLiteral("%sekisan_koji_tisaki"));
    settings.WriteString(sekisan, E(m_root, "SEKI_KUBN"), QStringLiteral("%seki_kubn"));
    a.SetString(atwKojiSansiki, settings.GetTagText());
    const auto fill = [&a](const char *field, const QString &value) {
        const int i = a.IndexOfField(QString::fromLatin1(field));
        if (a.GetString(i).isEmpty())
            a.SetString(i, value);
    };
    fill("KOJINAME", E(m_root, "SEKISAN_KOJI_NAME"));
    fill("KOJITISAKI", E(m_root, "SEKISAN_KOJI_TISAKI"));
    a.SetSmallint(atwProduct, qint16(GetProductCode(true)));
    a.Post();
}

void TSekRenC34::TImport::PickUpAncestors()
{
    std::vector<TXMLNode *> path(5, nullptr);
    for (TXMLNode *row : m_rows) {
        const int level = Level(row);
        if (level < 0 || level > 4)
            continue;
        path[size_t(level)] = row;
        if (!Picked(row))
            continue;
        for (int l = 0; l < level; ++l)
            if (path[size_t(l)])
                SetElement(path[size_t(l)], QStringLiteral("SENTAKUSIGN"), QStringLiteral("true"));
    }
}

TTrObj *TSekRenC34::TImport::MakeObj(int level, qint32 no, qint32 parent, qint32 order,
                                     const TXMLNode *row)
{
    m_objs.push_back(NewTrObj(qint16(level)));
    TTrObj *obj = m_objs.back().get();
    obj->TrNo = no;
    obj->TrPNo = parent;
    obj->TrOrder = order;
    if (row) {
        obj->TrCode = GetCodeHead(level, E(row, "MSYO_CODE"));
        obj->TrNam = ElementText(row, LevelNameTag(level));
        obj->TrTani = E(row, "MSYO_TANI");
    }
    return obj;
}

void TSekRenC34::TImport::StandardSheets(TTrObj &node, int level)
{
    std::vector<int> kinds;
    if (level < 0)
        kinds = {0x111000, 0x114000, 0x221000, 0x222000};
    else if (level <= 3)
        kinds = {0x112000, 0x113000};
    if (level == 2)
        kinds.push_back(0x223000);
    if (level == 3) {
        kinds.push_back(0x330000);
        kinds.push_back(kGeneralSheet);
    }
    for (const int kind : kinds) {
        TLsObj *sheet = nullptr;
        m_job.EnsureNodeSheet(node, sheet, kind);
    }
}

TPlan TSekRenC34::TImport::Plan(const TXMLNode *row, const TXMLTag &blocks) const
{
    TPlan plan;
    plan.Text = Has(row, "MSTSURYO") ? E(row, "MSTSURYO") : E(row, "KONK_NUM");
    plan.Previous = Has(row, "ZENMSTSURYO") ? E(row, "ZENMSTSURYO") : E(row, "ZENK_NUM");
    TXMLNode *sekisan = blocks.FindNode(blocks.FindRoot(), {QStringLiteral("%blsekisan")});
    if (sekisan && sekisan->FirstChildElement(QStringLiteral("%out_konk_num"))) {
        const QString out = blocks.ReadString(sekisan, QStringLiteral("%out_konk_num"));
        plan.Changed =
            FormatQuantity6(StrToFloatSafe(plan.Text)) != FormatQuantity6(StrToFloatSafe(out));
    }
    return plan;
}

void TSekRenC34::TImport::WriteBlocks(TXMLTag &blocks, const TXMLNode *row, bool node,
                                      const TPlan &plan, bool keepMd5)
{
    TXMLNode *root = blocks.ForceRoot();
    TXMLNode *sekisan = blocks.ForceNode(root, {QStringLiteral("%blsekisan")});
    const auto put = [&blocks](TXMLNode *block, const char *item, const QString &value) {
        blocks.WriteStringOrDelete(block, value, QString::fromLatin1(item));
    };
    put(sekisan, "%sys_kbn", E(row, "SYS_KBN"));
    if (node)
        put(sekisan, "%org_msyocode", E(row, "MSYO_CODE"));
    else
        put(sekisan, "%keijyo_flg", E(row, "KEIJYO_FLG"));
    put(sekisan, "%val_zenk", E(row, "ZENK_NUM"));
    put(sekisan, "%val_konk", E(row, "KONK_NUM"));
    put(sekisan, "%kbn_syukei", E(row, "SYUKEI"));
    put(sekisan, "%kbn_kasetu", E(row, "KASETU"));
    if (node)
        put(sekisan, "%kbn_kanrihi", E(row, "KANRIHI"));
    for (const auto &[item, tag] : {std::pair{"%kbn_setubi", "SETUBI"},
                                    {"%kbn_optkbn", "OPTKBN"},
                                    {"%flg_ukousei", "UKOUSEI"},
                                    {"%buga_hflg", "BUGAKARIFLG"},
                                    {"%buga_ritul", "BUGAKARIH"},
                                    {"%tanka_zenk", "ZENTANKA"},
                                    {"%tanka_konk", "TANKA"},
                                    {"%uniq_sekisan", "UNIQUESEKISAN"},
                                    {"%uniq_suryo", "UNIQUESURYOKEISAN"}})
        put(sekisan, item, E(row, tag));
    // The progress quantities keep their other fields; only the first one comes back.
    for (const auto &[item, tag] :
         {std::pair{"%deki_val", "DEK_NUM"}, {"%deki_rval", "DEKKONR_NUM"}}) {
        TCSVList fields;
        fields.SetCSVText(blocks.ReadString(sekisan, QString::fromLatin1(item)));
        fields.WriteString(0, E(row, tag));
        const QString joined = fields.GetCSVText();
        if (!QString(joined).remove(u'"').isEmpty())
            blocks.WriteString(sekisan, joined, QString::fromLatin1(item));
    }

    if (plan.Changed) {
        TXMLNode *calc = blocks.ForceNode(root, {QStringLiteral("%blcalc")});
        blocks.WriteStringOrDelete(calc, QString(), QStringLiteral("%inp_plannum"));
        blocks.WriteStringOrDelete(calc, plan.Text, QStringLiteral("%ren_plannum"));
    }

    TXMLNode *data = blocks.ForceNode(root, {QStringLiteral("%blst_data")});
    put(data, "%st_tyuya", E(row, "TYUYAKBN"));
    put(data, "%st_tyuya_ren", E(row, "TYUYAKBN"));
    put(data, "%st_ikkatuh", E(row, "IKKATUH"));
    put(data, "%st_roumuikkatuh", E(row, "ROUMUIKKATUHRITUCALC"));
    put(data, "%st_symd", E(row, "BUGAYM"));
    if (!node) {
        put(data, "%st_kanrihi", E(row, "KANRIHI"));
        put(data, "%st_tankahoseikeisu", E(row, "TANKAHOSEI"));
        put(data, "%st_tankamarume", E(row, "TANKAMARUME"));
        put(data, "%st_zsflg", E(row, "ZSFLG"));
        for (int n = 1; n <= 5; ++n)
            blocks.WriteStringOrDelete(data, ElementText(row, QStringLiteral("ZSKBN%1").arg(n)),
                                       QStringLiteral("%st_zs%1").arg(n));
        for (int n = 1; n <= 2; ++n)
            blocks.WriteStringOrDelete(data, ElementText(row, QStringLiteral("KIKAIKBN%1").arg(n)),
                                       QStringLiteral("%kikaikbn%1").arg(n));
        put(data, "%hosei1", E(row, "HOSEI1"));
        // Shifted back exactly where the export shifted them, so a round trip keeps them.
        const int unitLevel = Level(row) + 1;
        const QString code = E(row, "TANKA_CODE");
        const bool shifted =
            IsKikaiCode(code) &&
            UsesShiftedCorrections(unitLevel >= 1 ? m_unitCode[size_t(unitLevel - 1)] : QString(),
                                   E(row, "KIKAIKBN1"));
        for (int n = 1; n <= 15; ++n) {
            const QString text = ElementText(row, QStringLiteral("KIKAIH%1").arg(n));
            blocks.WriteStringOrDelete(data, shifted ? ShiftCorrectionValue(n, text, -1) : text,
                                       QStringLiteral("%kikaih%1").arg(n));
        }
        if (!keepMd5)
            blocks.WriteStringOrDelete(data, QString(), QStringLiteral("%st_jmd5"));
    }

    // The answered conditions replace the ones held before.
    while (TXMLNode *old = blocks.FindNode(data, {QStringLiteral("%blst_jyoken")}))
        blocks.DeleteNode(old);
    for (const TXMLNode *c = row->FirstChild(); c; c = c->NextSibling()) {
        if (!c->IsElement() || c->Name() != QLatin1String("JYOKEN_DATA"))
            continue;
        TXMLNode *j = blocks.AddNode(data, {QStringLiteral("%blst_jyoken")});
        for (const auto &[item, tag] : {std::pair{"%st_j", "QUESTION_NO"},
                                        {"%st_jname", "QUESTION_NAME"},
                                        {"%st_jkind", "QUESTION_KIND"},
                                        {"%st_jtype", "INPUT_METHOD"},
                                        {"%st_jslct", "SENTAKU"},
                                        {"%st_a", "ANSWER_NO"},
                                        {"%st_aname", "ANSWER_NAME"},
                                        {"%st_atani", "MSYO_TANI"},
                                        {"%st_value", "ANSWER_NUM"}})
            put(j, item, E(c, tag));
    }
}

qint32 TSekRenC34::TImport::FindRow(const QString &column, const QString &sql,
                                    const QVariantList &values)
{
    TPooledQuery q(Tool());
    const auto close = qScopeGuard([&] { q->Close(); });
    q->GetSQL() = QStringList{sql};
    for (int i = 0; i < values.size(); ++i)
        q->ParamByName(QStringLiteral("P%1").arg(i)).SetAsInteger(values[i].toInt());
    q->Open();
    q->First();
    return q->Eof() ? 0 : q->FieldByName(column).AsInteger();
}

void TSekRenC34::TImport::NodeRow(TXMLNode *row, int level, TTrItem *match)
{
    TPathItem &own = m_path[size_t(level)];
    const qint32 parentNo = level > 0 ? m_path[size_t(level - 1)].Id : 0;
    TPooledTable<TTblTRW> tree(Tool(), std::nullopt, true);
    TTblTRW &t = *tree;
    t.SelectIndex(0);
    const bool edit = match && match->Id != 0 && t.FindKey({match->Id});
    qint32 no = 0;
    if (edit) {
        t.ReadRecord();
        no = match->Id;
        t.Edit();
    } else {
        no = t.NewIntegerKey(trwTREENO);
        t.Append();
        t.SetInteger(trwTREENO, no);
        t.SetSmallint(trwHONFUTAIKUBN, 0);
        t.SetInteger(trwDELCOUNT, 0);
        t.SetString(trwFLAG, QString(32, u'0'));
        if (match)
            match->Id = no;
    }
    const qint32 order = own.Count++;
    const QString code = E(row, "MSYO_CODE");
    t.SetSmallint(trwTREELEVEL, qint16(level));
    t.SetInteger(trwPARENTNO, parentNo);
    t.SetInteger(trwTREEORDER, order);
    t.SetInteger(trwRENKEICODE, 0);
    t.SetSmallint(trwSENTAKUSIGN, Picked(row) ? 1 : 0);
    t.SetString(trwMSYOCODE, GetCodeHead(level, code));
    t.SetString(trwMSYOCODESEQ, GetCodeTail(level, code));
    t.SetString(trwMSYONAME, ElementText(row, LevelNameTag(level)));
    t.SetString(trwMSYOKIKA, E(row, "MSYO_KIKA"));
    // A node shown in a converted unit takes the handed-over unit as its conversion's.
    TTrCnvMarume conversion;
    if (edit)
        ReadTrCnvMarume(conversion, t.GetString(trwCONVERTTBL));
    if (conversion.Active) {
        conversion.Unit = E(row, "MSYO_TANI");
        QString text;
        WriteTrCnvMarume(conversion, text);
        t.SetString(trwCONVERTTBL, text);
    } else {
        t.SetString(trwMSYOTANI, E(row, "MSYO_TANI"));
    }
    t.SetString(trwLISTKUBN, SheetGroupCode(level == 3 ? 0x30000 : 0));
    TXMLTag blocks;
    blocks.SetTagText(edit ? t.GetString(trwTREESANSIKI) : QString());
    const TPlan plan = Plan(row, blocks);
    t.SetFloat(trwZENKPLANNUM, StrToFloatSafe(plan.Previous));
    t.SetFloat(trwKONKPLANNUM, StrToFloatSafe(plan.Text));
    t.SetFlag(4, 1);
    t.SetFlag(5, Picked(row) ? 1 : 0);
    for (const int f : {6, 8, 17})
        t.SetFlagBoolean(f, true);
    const bool special = IsOPorYCode(t.GetString(trwMSYOCODE));
    t.SetFlag(14, special ? 0 : 1);
    t.SetFlag(19, special ? 1 : 0);
    t.SetFlag(21, 1);
    WriteBlocks(blocks, row, true, plan, true);
    t.SetString(trwTREESANSIKI, blocks.GetTagText());
    const QString unit = t.GetString(trwMSYOTANI);
    t.Post();

    own.Row = row;
    own.Id = no;
    own.Obj = MakeObj(level, no, parentNo, order, row);
    own.Obj->TrTani = unit;
    StandardSheets(*own.Obj, level);
    if (level == 4) {
        m_pers.insert(own.Obj, {E(row, "TANSU_ZPER"), E(row, "TANSU_KPER")});
        if (TTrObj *parent = m_path[3].Obj)
            CalcRow(*parent, *own.Obj, row, plan, edit, conversion);
    }
}

void TSekRenC34::TImport::CalcRow(TTrObj &parent, TTrObj &node, const TXMLNode *row,
                                  const TPlan &plan, bool edit, const TTrCnvMarume &conversion)
{
    TLsObj *sheet = nullptr;
    m_job.EnsureNodeSheet(parent, sheet, kGeneralSheet);
    TPooledTable<TTblCLW> rows(Tool(), std::nullopt, true);
    TTblCLW &c = *rows;
    c.SelectIndex(0);
    const qint32 existing =
        edit ? FindRow(QStringLiteral("CALCLISTNO"),
                       QStringLiteral("Select CALCLISTNO From %1 Where SUMLISTNO = :P0 And "
                                      "CALCLISTORDER = :P1 And DELCOUNT = 0 Order by CALCLISTNO")
                           .arg(c.TableName()),
                       {sheet->LsNo, node.TrNo})
             : 0;
    if (existing && c.FindKey({existing})) {
        c.ReadRecord();
        if (!plan.Changed)
            return;
        Extended value = StrToFloatSafe(plan.Text);
        if (conversion.Active)
            value = ConvertTrCnvValue(conversion, node.TrTani, 0, value, value);
        c.Edit();
        c.SetString(clwCALCLISTANSWER, FormatNumber8(value));
        c.Post();
        return;
    }
    const qint32 no = c.NewIntegerKey(clwCALCLISTNO);
    c.Append();
    c.SetInteger(clwCALCLISTNO, no);
    c.SetInteger(clwSUMLISTNO, sheet->LsNo);
    c.SetInteger(clwCALCLISTORDER, node.TrNo);
    c.SetInteger(clwRENKEICODE, 0);
    c.SetInteger(clwDELCOUNT, 0);
    c.SetSmallint(clwSENTAKUSIGN, 1);
    c.SetSmallint(clwCALCLISTEDAB, 0);
    c.SetString(clwCALCLISTKUBN, SheetKindCode(sheet->LsTyp));
    c.SetString(clwCALCLISTNAME, node.TrNam);
    c.SetString(clwCALCLISTANSWER, plan.Changed ? plan.Text : QString());
    c.SetString(clwFLAG, QString(32, u'0'));
    c.SetFlag(4, 1);
    TXMLTag blocks;
    TXMLNode *calc = blocks.ForceNode(blocks.ForceRoot(), {QStringLiteral("%blcalc")});
    blocks.WriteString(calc, node.TrCode, QStringLiteral("%zcd"));
    blocks.WriteString(calc, E(row, "MSYO_TANI"), QStringLiteral("%unt"));
    c.SetString(clwCALCLISTSANSIKI, blocks.GetTagText());
    c.Post();
}

void TSekRenC34::TImport::UnitHeader(TLsObj &sheet, TTrObj &node, bool edit)
{
    TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
    TTblTLW &t = *rows;
    t.SelectIndex(0);
    const qint32 existing =
        edit ? FindRow(QStringLiteral("TANSLISTNO"),
                       QStringLiteral("Select TANSLISTNO From %1 Where SUMLISTNO = :P0 And "
                                      "TANSLISTLEVEL = 0 And DELCOUNT = 0 Order by TANSLISTNO")
                           .arg(t.TableName()),
                       {sheet.LsNo})
             : 0;
    TXMLTag blocks;
    if (existing && t.FindKey({existing})) {
        t.ReadRecord();
        t.Edit();
        blocks.SetTagText(t.GetString(tlwTANSLISTSANSIKI));
    } else {
        const qint32 no = t.NewIntegerKey(tlwTANSLISTNO);
        t.Append();
        t.SetInteger(tlwTANSLISTNO, no);
        t.SetSmallint(tlwTANSLISTLEVEL, 0);
        t.SetInteger(tlwPARENTNO, 0);
        t.SetInteger(tlwTANSLISTORDER, 0);
        t.SetInteger(tlwDELCOUNT, 0);
        t.SetString(tlwFLAG, QString(32, u'0'));
    }
    t.SetInteger(tlwSUMLISTNO, sheet.LsNo);
    t.SetString(tlwTANSLISTKUBN, SheetKindCode(sheet.LsTyp));
    t.SetInteger(tlwRENKEICODE, 0);
    t.SetSmallint(tlwSENTAKUSIGN, 1);
    const auto [previousPer, currentPer] = m_pers.value(&node);
    TXMLNode *root = blocks.ForceRoot();
    blocks.WriteString(blocks.ForceNode(root, {QStringLiteral("%blcalc_old")}), previousPer,
                       QStringLiteral("%per"));
    TXMLNode *calc = blocks.ForceNode(root, {QStringLiteral("%blcalc")});
    blocks.WriteString(calc, node.TrTani, QStringLiteral("%unt"));
    blocks.WriteString(calc, currentPer, QStringLiteral("%per"));
    t.SetString(tlwTANSLISTSANSIKI, blocks.GetTagText());
    t.Post();
}

void TSekRenC34::TImport::UnitRow(TXMLNode *row, int level, TTrItem *match)
{
    TTrObj *node = m_path[4].Obj;
    if (!node)
        return; // no item above it to price
    const int unitLevel = level + 1;
    TLsObj *sheet = nullptr;
    if (!m_job.EnsureNodeSheet(*node, sheet, kUnitPriceSheet))
        UnitHeader(*sheet, *node, m_open);

    TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
    TTblTLW &t = *rows;
    t.SelectIndex(0);
    const bool edit = match && match->Id != 0 && t.FindKey({match->Id});
    qint32 no = 0;
    TXMLTag blocks;
    if (edit) {
        t.ReadRecord();
        no = match->Id;
        t.Edit();
        blocks.SetTagText(t.GetString(tlwTANSLISTSANSIKI));
    } else {
        no = t.NewIntegerKey(tlwTANSLISTNO);
        t.Append();
        t.SetInteger(tlwTANSLISTNO, no);
        t.SetInteger(tlwTANSLISTORDER, StrToIntSafe(E(row, "DATA_ORDER")));
        t.SetInteger(tlwDELCOUNT, 0);
        t.SetString(tlwFLAG, QString(32, u'0'));
        if (match)
            match->Id = no;
        if (m_open)
            for (int l = 6; l < unitLevel; ++l)
                if (const qint32 above = m_unitNo[size_t(l)])
                    m_newUnitAncestors.push_back(above);
    }
    if (!m_open)
        t.SetInteger(tlwTANSLISTORDER, StrToIntSafe(E(row, "DATA_ORDER")));
    const QString code = E(row, "TANKA_CODE");
    const QString zairCode = GetCodeHead(5, code);
    t.SetSmallint(tlwTANSLISTLEVEL, qint16(unitLevel));
    t.SetInteger(tlwPARENTNO, m_unitNo[size_t(unitLevel - 1)]);
    t.SetInteger(tlwSUMLISTNO, sheet->LsNo);
    t.SetInteger(tlwRENKEICODE, 0);
    t.SetSmallint(tlwSENTAKUSIGN, 1);
    t.SetString(tlwTANSLISTKUBN, SheetKindCode(sheet->LsTyp));
    t.SetString(tlwZAIRCODE, zairCode);
    t.SetString(tlwTANICODE, code);
    t.SetString(tlwTANSLISTNAME, ElementText(row, LevelNameTag(6)));
    t.SetString(tlwTANSLISTKIKA, E(row, "MSYO_KIKA"));
    const TPlan plan = Plan(row, blocks);
    t.SetFloat(tlwZENKTANSPLANNUM, StrToFloatSafe(plan.Previous));
    t.SetFloat(tlwTANSPLANNUM, StrToFloatSafe(plan.Text));
    if (plan.Changed)
        t.SetString(tlwTANSLISTANSWER, plan.Text);
    t.SetFlag(4, 1);
    t.SetFlagBoolean(22, true);
    t.SetFlagBoolean(23, true);
    t.SetFlag(24, GetCodeKind(code));
    TXMLNode *root = blocks.ForceRoot();
    blocks.WriteString(blocks.ForceNode(root, {QStringLiteral("%blcalc_old")}),
                       E(row, "TANSU_ZPER"), QStringLiteral("%per"));
    TXMLNode *calc = blocks.ForceNode(root, {QStringLiteral("%blcalc")});
    blocks.WriteString(calc, zairCode, QStringLiteral("%zcd"));
    blocks.WriteString(calc, E(row, "MSYO_TANI"), QStringLiteral("%unt"));
    blocks.WriteString(calc, E(row, "TANSU_KPER"), QStringLiteral("%per"));
    WriteBlocks(blocks, row, false, plan, m_open);
    t.SetString(tlwTANSLISTSANSIKI, blocks.GetTagText());
    t.Post();
    m_unitNo[size_t(unitLevel)] = no;
    m_unitCode[size_t(unitLevel)] = code;
}

// ---------------------------------------------------------------- the open design's mirror

void TSekRenC34::TImport::BuildMirror()
{
    TPooledTable<TTblATW> attributes(Tool(), std::nullopt, true);
    QString division;
    if (ReadAttributeRecord(*attributes)) {
        TXMLTag settings;
        settings.SetTagText(attributes->GetString(atwKojiSansiki));
        division = settings.ReadString(
            settings.FindNode(settings.FindRoot(), {QStringLiteral("%blsekisan")}),
            QStringLiteral("%seki_kubn"));
    }
    const auto uniqueOf = [](const QString &block) {
        TXMLTag doc;
        doc.SetTagText(block);
        return doc.ReadInteger(doc.FindNode(doc.FindRoot(), {QStringLiteral("%blsekisan")}),
                               QStringLiteral("%uniq_suryo"), 0);
    };
    const auto originalCode = [](const QString &block) {
        TXMLTag doc;
        doc.SetTagText(block);
        return doc.ReadString(doc.FindNode(doc.FindRoot(), {QStringLiteral("%blsekisan")}),
                              QStringLiteral("%org_msyocode"));
    };

    // Nodes, with their parent numbers kept in Count until every node is known.
    std::vector<std::pair<TTrItem *, qint32>> parents;
    {
        TPooledTable<TTblTRW> tree(Tool(), std::nullopt, true);
        TTblTRW &t = *tree;
        t.SelectIndex(1);
        for (t.First(); !t.Eof(); t.Next()) {
            t.ReadRecord();
            if (t.GetInteger(trwDELCOUNT) != 0)
                continue;
            const qint32 no = t.GetInteger(trwTREENO);
            if (m_nodes.FindById(no))
                continue;
            TTrItem *item = m_nodes.AddItem(false);
            item->Id = no;
            item->Level = t.GetSmallint(trwTREELEVEL);
            const QString block = t.GetString(trwTREESANSIKI);
            item->Code = HandoverNodeCode(item->Level, division, originalCode(block),
                                          t.GetString(trwMSYOCODE), t.GetString(trwMSYOCODESEQ));
            item->Name2 = QString::number(t.GetInteger(trwTREEORDER));
            item->UniqueNo = uniqueOf(block);
            parents.push_back({item, t.GetInteger(trwPARENTNO)});
            if (item->Level == 1 && t.GetString(trwMSYONAME).contains(kCommonCost)) {
                TTrItem *common = m_common.AddItem(true);
                common->Level = 0;
                common->Code = kCommonCostCode;
                common->Name2 = QStringLiteral("0");
                item->Parent = common;
            }
        }
    }
    for (auto &[item, parentNo] : parents) {
        TTrItem *parent = m_nodes.FindById(parentNo);
        if (item->Parent) // the common item stands where the parent would
            item->Parent->Parent = parent;
        else
            item->Parent = parent;
    }

    // Rows of the unit-price sheets whose node is in the tree, without their header rows.
    TTrList sheets;
    {
        TPooledTable<TTblSLW> list(Tool(), std::nullopt, true);
        TTblSLW &s = *list;
        s.SelectIndex(0);
        for (s.First(); !s.Eof(); s.Next()) {
            s.ReadRecord();
            if (s.GetInteger(slwDELCOUNT) != 0 ||
                SheetKindBase(SheetKindFromCode(s.GetString(slwSUMLISTKUBN))) != kUnitPriceSheet)
                continue;
            TTrItem *node = m_nodes.FindById(s.GetInteger(slwTREENO));
            const qint32 no = s.GetInteger(slwSUMLISTNO);
            if (!node || sheets.FindById(no))
                continue;
            TTrItem *sheet = sheets.AddItem(false);
            sheet->Id = no;
            sheet->Parent = node;
        }
    }
    std::vector<std::pair<TTrItem *, qint32>> rowParents;
    {
        TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
        TTblTLW &t = *rows;
        t.SelectIndex(1);
        for (t.First(); !t.Eof(); t.Next()) {
            t.ReadRecord();
            if (t.GetInteger(tlwDELCOUNT) != 0 || t.GetSmallint(tlwTANSLISTLEVEL) == 0)
                continue;
            TTrItem *sheet = sheets.FindById(t.GetInteger(tlwSUMLISTNO));
            const qint32 no = t.GetInteger(tlwTANSLISTNO);
            if (!sheet || m_units.FindById(no))
                continue;
            TTrItem *item = m_units.AddItem(false);
            item->Id = no;
            item->Level = t.GetSmallint(tlwTANSLISTLEVEL) - 1;
            item->Code = GetCodeHead(
                item->Level, HandoverUnitCode(t.GetString(tlwZAIRCODE), t.GetString(tlwTANICODE)));
            item->Name2 = QString::number(t.GetInteger(tlwTANSLISTORDER));
            item->UniqueNo = uniqueOf(t.GetString(tlwTANSLISTSANSIKI));
            item->Parent = sheet->Parent;
            rowParents.push_back({item, t.GetInteger(tlwPARENTNO)});
        }
    }
    for (auto &[item, parentNo] : rowParents)
        if (TTrItem *parent = m_units.FindById(parentNo))
            item->Parent = parent;

    // Path keys and orders: one field per level, from the ancestors.
    const auto keys = [](TTrItem *item) {
        QStringList codes(item->Level + 1), orders(item->Level + 1);
        std::vector<bool> filled(size_t(item->Level) + 1, false);
        // The nearest ancestor of a level holds it: a common item stands below its level-0 node.
        for (TTrItem *a = item; a; a = a->Parent)
            if (a->Level >= 0 && a->Level <= item->Level && !filled[size_t(a->Level)]) {
                filled[size_t(a->Level)] = true;
                codes[a->Level] = a->Code;
                orders[a->Level] = QStringLiteral("%1").arg(a->Name2.toInt(), 6, 10, QChar(u'0'));
            }
        item->Name = CsvLine(codes);
        item->Name2 = CsvLine(orders);
    };
    std::vector<TTrItem *> all;
    for (TTrList *list : {&m_nodes, &m_common, &m_units})
        for (int i = 0; i < list->Count(); ++i)
            all.push_back((*list)[i]);
    // Orders are read from the ancestors' own orders, so all keys are made from a copy first.
    std::vector<std::pair<QString, QString>> made;
    made.reserve(all.size());
    for (TTrItem *item : all) {
        const QString order = item->Name2;
        keys(item);
        made.push_back({item->Name, item->Name2});
        item->Name2 = order;
    }
    for (size_t i = 0; i < all.size(); ++i) {
        all[i]->Name = made[i].first;
        all[i]->Name2 = made[i].second;
        m_byName.AddRef(all[i], true);
        m_byUnique.AddRef(all[i], true);
    }
    m_byName.SortByName();
    m_byUnique.SortByUnique();
}

QString TSekRenC34::TImport::DocumentKey(int level, int fields) const
{
    QStringList codes;
    for (int n = 0; n < fields && n <= level; ++n) {
        const TXMLNode *row = m_path[size_t(n)].Row;
        codes << (!row     ? QString()
                  : n <= 4 ? E(row, "MSYO_CODE")
                           : GetCodeHead(n, E(row, "TANKA_CODE")));
    }
    return CsvLine(codes);
}

QString TSekRenC34::TImport::DocumentOrder(int level) const
{
    QStringList orders;
    for (int n = 0; n <= level; ++n) {
        const TXMLNode *row = m_path[size_t(n)].Row;
        orders << (row ? QStringLiteral("%1").arg(StrToIntSafe(E(row, "DATA_ORDER")), 6, 10,
                                                  QChar(u'0'))
                       : QString());
    }
    return CsvLine(orders);
}

TTrItem *TSekRenC34::TImport::Match(const TXMLNode *row, int level)
{
    const QString key = DocumentKey(level, level + 1);
    const qint32 unique = StrToIntSafe(E(row, "UNIQUESURYOKEISAN"));
    TTrItem *match = m_byUnique.FindByUnique(unique);
    if (!(match && !match->Used && match->Name == key))
        match = m_byName.FindFreeByName(key);
    if (match) {
        match->Used = true;
        return match;
    }
    // A new row: it must have a counterpart of its parent.
    const QString parentKey = DocumentKey(level, level);
    const bool underCommon = level == 1 && m_path[0].Row && IsCommonCostRow(m_path[0].Row);
    TTrItem *parent = level > 0 ? m_byName.FindByName(parentKey) : nullptr;
    if (level > 0 && !parent && !underCommon)
        throw EZQError(kNotConnected.arg(unique));
    TTrList &owner = level <= 4 ? m_nodes : m_units;
    TTrItem *item = owner.AddItem(true);
    item->Level = level;
    item->Parent = parent;
    item->Name = key;
    item->Name2 = DocumentOrder(level);
    item->UniqueNo = unique;
    // Found as a parent by the rows after it, never matched by them.
    item->Used = true;
    m_byName.FindByName(key);
    m_byName.AddRef(item, false);
    m_byUnique.FindByUnique(unique);
    m_byUnique.AddRef(item, false);
    return item;
}

void TSekRenC34::TImport::Unpick()
{
    {
        TPooledTable<TTblTRW> tree(Tool(), std::nullopt, true);
        tree->SelectIndex(0);
        for (int i = 0; i < m_nodes.Count(); ++i) {
            const TTrItem *item = m_nodes[i];
            if (item->Used || item->Id == 0 || !tree->FindKey({item->Id}))
                continue;
            tree->ReadRecord();
            tree->Edit();
            tree->SetSmallint(trwSENTAKUSIGN, 0);
            tree->Post();
        }
    }
    TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
    rows->SelectIndex(0);
    for (int i = 0; i < m_units.Count(); ++i) {
        const TTrItem *item = m_units[i];
        if (item->Used || item->Id == 0 || !rows->FindKey({item->Id}))
            continue;
        rows->ReadRecord();
        rows->Edit();
        rows->SetSmallint(tlwSENTAKUSIGN, 0);
        rows->Post();
    }
    for (const qint32 no : m_newUnitAncestors) {
        if (!rows->FindKey({no}))
            continue;
        rows->ReadRecord();
        TXMLTag blocks;
        blocks.SetTagText(rows->GetString(tlwTANSLISTSANSIKI));
        TXMLNode *data = blocks.FindNode(blocks.FindRoot(), {QStringLiteral("%blst_data")});
        if (!data)
            continue;
        blocks.WriteStringOrDelete(data, QString(), QStringLiteral("%st_jmd5"));
        rows->Edit();
        rows->SetString(tlwTANSLISTSANSIKI, blocks.GetTagText());
        rows->Post();
    }
}

bool TSekRenC34::TImport::Run()
{
    if (m_job.m_progress) {
        m_job.m_progress->SetMinimum(0);
        m_job.m_progress->SetMaximum(100);
        m_job.m_progress->SetPosition(0);
    }
    Tool().SetWorkNo(m_job.m_db.WorkId());
    const bool codesOk = m_job.m_db.RenumberMsyoCodeSeq();
    const bool numbersOk = m_job.NumberUniqueRows();
    if (m_open) {
        BuildMirror();
        EditAttributes();
    } else {
        NewAttributes();
        TTrObj *top = MakeObj(-1, 0, 0, 0, nullptr);
        StandardSheets(*top, -1);
    }
    PickUpAncestors();

    for (size_t i = 0; i < m_rows.size(); ++i) {
        Progress(int(i));
        TXMLNode *row = m_rows[i];
        const int level = Level(row);
        if (IsCommonCostRow(row)) {
            // Its branch stands under the level-0 node before it: the row counts for the keys only.
            TPathItem &top = m_path[0];
            top.Row = row;
            for (size_t l = 1; l < m_path.size(); ++l)
                m_path[l].Row = nullptr, m_path[l].Id = 0, m_path[l].Obj = nullptr;
            continue;
        }
        // The lists kept per level never grow from a number read in the file.
        if (level < 0 || level > kDeepestHandoverLevel)
            throw EZQError(kNotConnected.arg(StrToIntSafe(E(row, "UNIQUESURYOKEISAN"))));
        for (size_t l = size_t(level) + 1; l < m_path.size(); ++l)
            m_path[l] = TPathItem{};
        m_path[size_t(level)].Row = row;
        TTrItem *match = m_open ? Match(row, level) : nullptr;
        if (level <= 4)
            NodeRow(row, level, match);
        else
            UnitRow(row, level, match);
    }
    if (m_open)
        Unpick();
    return !(codesOk && numbersOk) && E(m_root, "SEKI_KUBN").isEmpty();
}

// ---------------------------------------------------------------- the job's entries

void TSekRenC34::ImportFile(const QString &fileName)
{
    THandoverReadFrame frame(fileName);
    const bool open = m_db.Connected() && m_db.TblCTD->IsWorkOpen();
    const bool repaired = open ? ImportIntoOpenDesign(frame.Doc(), fileName, frame.CopyName())
                               : ImportAsNewDesign(frame.Doc(), fileName, frame.CopyName());
    frame.Finish(repaired);
}

// After the rows are stored: the question whether the file's numbers are to be repaired.
static bool AskRepair(bool needed, const QString &tempFileName)
{
    if (!needed ||
        Messages().Show(
            MsgKind::Warning, QStringLiteral("警告"),
            QStringLiteral("連携XMLデータの連番に誤りがあります、修正してよろしいですか？"),
            MsgButtons::YesNo, MsgAnswer::Yes) != MsgAnswer::Yes)
        return false;
    RepairFileSerials(tempFileName);
    return true;
}

bool TSekRenC34::ImportAsNewDesign(TXMLTag &doc, const QString &fileName,
                                   const QString &tempFileName)
{
    // A design that could not be built whole is taken back with its work.
    TNewWork work(m_db, 1, ElementText(doc.FindRoot(), QStringLiteral("KOJI_CODE")));
    if (!work.Created())
        return false;
    bool ask = false;
    {
        TMyTransaction transaction(m_db);
        TImport import(*this, doc, fileName, false);
        ask = import.Run();
        transaction.Commit();
    }
    work.Keep();
    return AskRepair(ask, tempFileName);
}

bool TSekRenC34::ImportIntoOpenDesign(TXMLTag &doc, const QString &fileName,
                                      const QString &tempFileName)
{
    bool ask = false;
    {
        TMyTransaction transaction(m_db);
        TImport import(*this, doc, fileName, true);
        ask = import.Run();
        transaction.Commit();
    }
    m_db.Modified = true;
    return AskRepair(ask, tempFileName);
}

} // namespace zq
