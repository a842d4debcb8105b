// The cover and the four overhead breakdowns of the cost forms: the project's attributes, the
// overhead statement that the cost build-up sheet stored in the attribute document, and the
// overhead settings and batch-update records collected just before.
#include "costcalc/costsheet/SethubiSheet.h"
#include "costcalc/printouts/CostFormsPrint.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "database/MasterLookups.h"
#include "foundation/LibNumber.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"

#include <QScopeGuard>

namespace zq::printouts {

namespace {

// Names of nodes and fields in the attribute document. They must match the stored text exactly,
// because a name that isn't found makes its amounts read as 0 or leaves the breakdown empty.
const QString kStatement = QStringLiteral("%blkanssyokeihi");
const QString kPreviousStatement = QStringLiteral("%blzanssyokeihi");
const QString kAmounts = QStringLiteral("%blsyukeikin");
const QString kPostings = QStringLiteral("%blkeijyokin");
const QString kTotals = QStringLiteral("%blhimokukin");
const QString kProjectCost = QStringLiteral("H0100030");

// One overhead breakdown's rows: a text row, an amount or a rate, with the settings' texts.
class TOverheadRows
{
public:
    // Keeps references to the list, to the settings' texts and to the document, so all three must
    // outlive this object.
    TOverheadRows(TSekPaPrnOptList_SKU &list, const TSekPaPrnOptItem_SKH &settings,
                  const TXMLTag &doc)
        : m_list(list)
        , m_settings(settings.Texts)
        , m_doc(doc)
    {
    }
    // No bounds check: n has to lie between 0 and 31, the size of the settings array.
    const QString &S(int n) const { return m_settings[size_t(n)]; }
    // J and K build the field name from a prefix and a number padded to two digits: J(block, 1)
    // reads "%J01" and K(block, 13) reads "%k13". The prefixes differ in case as well as in
    // letter.
    Extended J(TXMLNode *block, int n) const { return Item(block, QStringLiteral("%J"), n); }
    Extended K(TXMLNode *block, int n) const { return Item(block, QStringLiteral("%k"), n); }
    // A missing block reads as 0 instead of failing, so the rows of an absent block still appear,
    // with zero values.
    Extended Value(TXMLNode *block, const QString &name) const
    {
        return block ? m_doc.ReadFloat(block, name) : 0;
    }

    void Text(const QString &caption, const QString &remark = QString())
    {
        Add(caption, remark, false, QString(), 0);
    }
    void Amount(const QString &caption, const QString &remark, Extended value)
    {
        Add(caption, remark, true, QStringLiteral("  "), value);
    }
    // The value is passed on as stored, without scaling; only the unit text makes it a percentage.
    // Both unit texts are two characters long, so amounts and rates take the same room after the
    // number.
    void Rate(const QString &caption, const QString &remark, Extended value)
    {
        Add(caption, remark, true, QStringLiteral("% "), value);
    }

private:
    Extended Item(TXMLNode *block, const QString &prefix, int n) const
    {
        return Value(block, prefix + QString::number(n).rightJustified(2, u'0'));
    }
    void Add(const QString &caption, const QString &remark, bool hasValue, const QString &unit,
             Extended value)
    {
        // The list owns the new item. One call makes one row, so the order of the calls in
        // BuildOverhead is the order of the rows.
        TSekPaPrnOptItem_SKU &item = *m_list.AddItem();
        item.Caption = caption;
        item.Tekiyo = remark;
        item.HasValue = hasValue;
        item.UnitText = unit;
        item.Value = value;
    }

    TSekPaPrnOptList_SKU &m_list;
    const std::array<QString, 32> &m_settings;
    const TXMLTag &m_doc;
};

const QString kClass1Remark = QStringLiteral("橋梁、ＰＣ桁、門扉、ポンプ等購入費");
const QString kFactoryRemark = QStringLiteral("工場原価");
const QString kGeneralOnlyRemark = QStringLiteral("一般管理費等のみ対象");
const QString kNoIndirectRemark = QStringLiteral("間接費非対象額");
const QString kDisposalRemark = QStringLiteral("処分費の補正額");

} // namespace

// Expects eight digits as year, month and day: "20240401" becomes "2024年04月01日", with leading
// zeros kept. Only the empty string is treated specially and stays empty, so an unset date prints
// as blank.
QString CostFormDate(const QString &ymd)
{
    if (ymd.isEmpty())
        return QString();
    return ymd.left(4) + QStringLiteral("年") + ymd.mid(4, 2) + QStringLiteral("月") +
           ymd.mid(6, 2) + QStringLiteral("日");
}

// Fills the list with exactly one cover item, or leaves it empty when the settings or the
// batch-update records are missing. Only the first entry of each is used.
void TCostFormsPrint::BuildCover(const TSekPaPrnOptList_SKH &settings,
                                 const TSekPaPrnOptList_IKT &update, TSekPaPrnOptList_KGM &list)
{
    list.Clear();
    if (settings.Count() == 0 || update.Count() == 0)
        return;
    const std::array<QString, 32> &skh = settings.GetItem(0)->Texts;
    const TSekPaPrnOptItem_IKT &ikt = *update.GetItem(0);
    const TDesignMasterKey key = costsheet::ReadDesignMasterKey(Db, false);
    // The job's own options win over the global settings when the job brings any.
    const TZQRegistry &o = Job.Options ? *Job.Options : GlobalSettings;

    Db.OpenWorkTables();
    // Closes the work tables on every way out. The two readers below fetch fields from the open
    // table, so they may be used only while this guard is alive.
    const auto close = qScopeGuard([this] { Db.CloseWorkTables(); });
    TTblATW &atw = *Db.TblATW;
    const auto text = [&](const char *field) {
        return atw.GetString(atw.IndexOfField(QLatin1String(field)));
    };
    const auto number = [&](const char *field) {
        return atw.GetInteger(atw.IndexOfField(QLatin1String(field)));
    };
    // The number of design changes decides which end date is current and whether any previous
    // values are looked up at all.
    const qint16 changes = atw.GetSmallint(atw.IndexOfField(QStringLiteral("KOJIUPCOUNT")));
    // A private copy of the stored document. If none is stored it stays empty, the root is not
    // found and both project costs below become 0.
    TXMLTag doc;
    if (const TXMLTag *stored = atw.GetXML(atwKojiSansiki))
        doc.CopyFrom(*stored);
    TXMLNode *root = doc.FindRoot();
    TXMLNode *now = root ? doc.FindNode(root, {kStatement, kTotals}) : nullptr;
    // The previous statement is consulted only after at least one change; for a first design the
    // pointer stays null even if the document holds such a node.
    TXMLNode *before =
        root && changes > 0 ? doc.FindNode(root, {kPreviousStatement, kTotals}) : nullptr;

    TSekPaPrnOptItem_KGM &k = *list.AddItem();
    k.KojiCode = text("KOJICODE");
    k.KojiName = text("KOJINAME");
    k.KojiChimei = text("KOJITISAKI");
    if (!o.Cov_DteTitle.isEmpty()) {
        // Formatting needs a resource object even when no global one exists. The fallback is
        // declared ahead of the pointer because the pointer may refer to it. Without a title date
        // the whole block is skipped and the month keeps its initial state.
        const TZQResource fallback;
        const TZQResource *r = ZQResource() ? ZQResource() : &fallback;
        k.HachuYM = r->FormatEraMonth(o.Cov_DteTitle, o.Cov_DteWareki);
    }
    k.HachuName = o.Cov_HatTitle;
    k.Jimusho = text("KOJIHACHU");
    k.KeiyakuKbn = text("KOJIKEIYAKU");
    k.HenkoKaisu = changes;
    k.ShuKoshu = text("KOJIKOSY");
    k.ShutaruKoshu = skh[0];
    k.KojiRyo = number("KOJIVOLUME");
    k.KokiNissu = QString::number(number("KOJIKOKI")) + QStringLiteral("日間");
    k.KokiFrom = CostFormDate(text("KOJIKOKIST"));
    // With no change the term ends on KOJIKOKIEND1. After a change, KOJIKOKIEND2 is the current
    // end and KOJIKOKIEND1 is shown as the previous one.
    k.KokiTo = CostFormDate(text(changes < 1 ? "KOJIKOKIEND1" : "KOJIKOKIEND2"));
    if (changes > 0)
        k.ZenkaiKokiTo = CostFormDate(text("KOJIKOKIEND1"));
    k.SekoKen = ikt.SekoKen;
    k.SekoChiku = ikt.SekoChiku;
    k.TekiyoYMD = CostFormDate(ikt.TekiyoYMD);
    k.KojiHi = now ? doc.ReadFloat(now, kProjectCost) : 0;
    k.ZenkaiKojiHi = before ? doc.ReadFloat(before, kProjectCost) : 0;

    // The 諸経費情報 column: each kind's name followed by its settings.
    const auto name = [&](int i) { return GetSyokeihiName(i, key); };
    // The kinds appear in the order 0, 3, 1, 6, 2, not by their number, while settings 1 to 19 run
    // straight through between the names. Setting 0 is absent because it already went into
    // ShutaruKoshu.
    std::vector<QString> column{name(0), skh[1], skh[2], name(3), skh[3], skh[4], name(1)};
    for (int i = 5; i <= 10; ++i)
        column.push_back(skh[size_t(i)]);
    column.push_back(name(6));
    for (int i = 11; i <= 15; ++i)
        column.push_back(skh[size_t(i)]);
    column.push_back(name(2));
    for (int i = 16; i <= 19; ++i)
        column.push_back(skh[size_t(i)]);
    // The column has 7 + 6 + 1 + 5 + 1 + 4 = 24 entries. std::copy doesn't check the target, so
    // Syokei must hold at least that many; adding a setting above means checking its size.
    std::copy(column.begin(), column.end(), k.Syokei.begin());
}

// Builds the rows of one breakdown from the stored statement. Figures are read, not recalculated,
// apart from the adjustment in kind 2, so the form agrees with what the build-up sheet last
// stored.
void TCostFormsPrint::BuildOverhead(int overheadKind, const TSekPaPrnOptList_SKH &settings,
                                    TSekPaPrnOptList_SKU &list)
{
    list.Clear();
    // Kinds 0, 1, 2 and 5 are accepted; for others the list stays empty. This is why the switch
    // below needs no default branch.
    if (settings.Count() == 0 || (overheadKind != 5 && (overheadKind < 0 || overheadKind > 2)))
        return;
    const TDesignMasterKey key = costsheet::ReadDesignMasterKey(Db, false);
    TXMLTag doc;
    QString date;
    {
        // The tables are open only inside this block. It copies the document and fetches the
        // effective date, and the rest of the method works on those local values.
        Db.OpenWorkTables();
        const auto close = qScopeGuard([this] { Db.CloseWorkTables(); });
        if (const TXMLTag *stored = Db.TblATW->GetXML(atwKojiSansiki))
            doc.CopyFrom(*stored);
        // The tool must be told the open work's number before GetBugakYmd uses it.
        TDbTblTool tool(&Db);
        tool.SetWorkNo(Db.WorkId());
        date = CostFormDate(GetBugakYmd(tool, Db.TblATW.get()).Ymd);
    }
    TXMLNode *root = doc.FindRoot();
    TXMLNode *statement = root ? doc.FindNode(root, {kStatement}) : nullptr;
    // A statement lacking one of these three nodes counts as absent. The check stands before the
    // first row is added, so the list stays entirely empty and doesn't show a lone date row.
    if (!statement || !doc.FindNode(statement, {kAmounts}) ||
        !doc.FindNode(statement, {kPostings}) || !doc.FindNode(statement, {kTotals}))
        return;
    const auto block = [&](const char *name) {
        return doc.FindNode(statement, {QString::fromLatin1(name)});
    };
    // These may be null, in which case their values read as 0. SY and HM can't be: their names are
    // those of kAmounts and kTotals, which were checked above.
    TXMLNode *KS = block("%blsktypkansetur"), *KJ = block("%blsktypkojyokan"),
             *KY = block("%blsktypkyotu"), *IU = block("%blsktypimage"),
             *GB = block("%blsktypgenba"), *IP = block("%blsktypippan"),
             *SY = block("%blsyukeikin"), *HM = block("%blhimokukin");
    TOverheadRows r(list, *settings.GetItem(0), doc);
    const auto name = [&](int i) { return GetSyokeihiName(i, key); };
    const QString nonObject = QStringLiteral("非対象額（－）");
    const QString objectPlus = QStringLiteral("対象額（＋）");
    const QString supplied = QStringLiteral("　対象支給品費");
    const QString class27 = QStringLiteral("　管理費区分２,７");
    const QString class5 = QStringLiteral("　管理費区分５");
    const QString class9 = QStringLiteral("　管理費区分９");
    const QString classT = QStringLiteral("　管理費区分Ｔ");
    const QString areaRate = QStringLiteral("　施工地域等補正率");
    const QString areaFactor = QStringLiteral("　施工地域等補正係数");
    const QString withoutDisposal = QStringLiteral("処分費を除く");
    // Precedes the switch, so every kind starts with the effective date.
    r.Text(QStringLiteral("適用年月日"), date);
    switch (overheadKind) {
    // Two calculations follow one another: name(4) from block KS, then name(5) from block KJ. Each
    // runs from target amount through rate to posted amount, and KJ's target is preceded by the
    // cost and the excluded amounts.
    case 5:
        r.Amount(name(4) + QStringLiteral("対象額"), QStringLiteral("管理費区分７"), r.J(KS, 1));
        r.Rate(name(4) + QStringLiteral("率"), r.S(28), r.J(KS, 2));
        r.Amount(name(4) + QStringLiteral("計上額"), QString(), r.K(KS, 1));
        r.Amount(GetCostLevelName(1), QString(), r.K(KJ, 1));
        r.Amount(name(5) + nonObject, QString(), r.K(KJ, 2));
        r.Amount(class5, kGeneralOnlyRemark, r.J(KJ, 4));
        r.Amount(class9, kNoIndirectRemark, r.J(KJ, 5));
        r.Amount(name(5) + QStringLiteral("対象額"), QString(), r.K(KJ, 3));
        r.Rate(name(5) + QStringLiteral("率"), r.S(30), r.J(KJ, 9));
        r.Amount(name(5) + QStringLiteral("計上額"), QString(), r.K(KJ, 4));
        break;
    // The longest breakdown: the rate part from KY, the optional part from IU, then the itemised
    // amounts from SY and the total from HM.
    case 0:
        r.Text(QStringLiteral("主たる工種"), r.S(0));
        r.Amount(QStringLiteral("対象工事費"), QString(), r.K(KY, 1));
        r.Amount(QStringLiteral("　直接工事費"), QString(), r.J(KY, 2));
        r.Amount(QStringLiteral("　準備費（処分費）"), QString(), r.J(KY, 3));
        r.Amount(QStringLiteral("　事業損失防止施設費"), QString(), r.J(KY, 4));
        r.Amount(QStringLiteral("　対象工事費に含まれる処分費"), QString(), r.J(KY, 12));
        r.Amount(nonObject, QString(), r.K(KY, 3));
        r.Amount(QStringLiteral("　管理費区分１"), kClass1Remark, r.J(KY, 5));
        r.Amount(class27, kFactoryRemark, r.K(KY, 13));
        r.Amount(class5, kGeneralOnlyRemark, r.J(KY, 7));
        r.Amount(class9, kNoIndirectRemark, r.J(KY, 8));
        r.Amount(classT, kDisposalRemark, r.K(KY, 5));
        // The plus group has a single component, the supplied goods, so its heading row and the
        // component row read the same field. The IU and GB sections do likewise.
        r.Amount(objectPlus, QString(), r.J(KY, 10));
        r.Amount(supplied, QString(), r.J(KY, 10));
        r.Amount(name(0) + QStringLiteral("対象額"), QString(), r.K(KY, 6));
        r.Amount(withoutDisposal + name(0) + QStringLiteral("対象額"), QString(), r.K(KY, 7));
        r.Rate(name(0) + QStringLiteral("率（補正前）"), r.S(20), r.K(KY, 8));
        // Exactly one regional correction row is printed. A nonzero J31 is a factor and is shown
        // without a percent sign, so 1.3 prints as 1.3; when it is zero, the percentage in J23 is
        // shown instead.
        if (FloatIsZero(r.J(KY, 31)))
            r.Rate(areaRate, r.S(1), r.J(KY, 23));
        else
            r.Amount(areaFactor, r.S(1), r.J(KY, 31));
        r.Amount(QStringLiteral("　除雪工事補正係数"), r.S(2), r.J(KY, 24));
        r.Rate(name(0) + QStringLiteral("率（補正後）"), QString(), r.K(KY, 9));
        r.Amount(name(0) + QStringLiteral("計上額"), QString(), r.K(KY, 12));
        r.Text(name(3) + QStringLiteral("計上の有無"), r.S(3));
        // Two blank rows stand ahead of the optional section. They are added whether or not that
        // section follows.
        r.Text(QString());
        r.Text(QString());
        // Unlike the other blocks, a missing IU drops its 15 rows altogether instead of printing
        // them with zeros. Row positions after this point therefore depend on it.
        if (IU) {
            // Direct cost is the only component listed for this target, so both rows read the same
            // field.
            r.Amount(name(3) + QStringLiteral("対象工事費"), QString(), r.J(IU, 1));
            r.Amount(QStringLiteral("　直接工事費"), QString(), r.J(IU, 1));
            r.Amount(nonObject, QString(), r.K(IU, 1));
            r.Amount(QStringLiteral("　管理費区分１"), kClass1Remark, r.J(IU, 2));
            r.Amount(class27, kFactoryRemark, r.K(IU, 8));
            r.Amount(class5, kGeneralOnlyRemark, r.J(IU, 4));
            r.Amount(class9, kNoIndirectRemark, r.J(IU, 5));
            r.Amount(classT, QStringLiteral("処分費"), r.J(IU, 6));
            r.Amount(objectPlus, QString(), r.J(IU, 7));
            r.Amount(supplied, QString(), r.J(IU, 7));
            r.Amount(name(3) + QStringLiteral("対象額"), QString(), r.K(IU, 2));
            r.Rate(name(3) + QStringLiteral("率（補正前）"), r.S(22), r.K(IU, 3));
            r.Amount(QStringLiteral("　市街地補正"), r.S(4), r.J(IU, 13));
            r.Rate(name(3) + QStringLiteral("率（補正後）"), QString(), r.K(IU, 4));
            r.Amount(name(3) + QStringLiteral("計上額"), QString(), r.K(IU, 7));
        }
        r.Amount(name(0) + QStringLiteral("（積上分）"), QString(),
                 r.Value(SY, QStringLiteral("%tkkin_02")));
        {
            // The codes skip 103, so they can't be computed from the index. Entry i - 3 belongs to
            // item name i: 3 gives 101, 5 gives 104 and 10 gives 109. The loop range and the table
            // must be changed together.
            static const char *const codes[] = {"101", "102", "104", "105",
                                                "106", "107", "108", "109"};
            for (int i = 3; i <= 10; ++i)
                r.Amount(QStringLiteral("　") + GetKasetuItemName(i, key), QString(),
                         r.Value(SY, QStringLiteral("%krkin_") + QLatin1String(codes[i - 3])));
        }
        r.Amount(name(0) + QStringLiteral("計"), QString(),
                 r.Value(HM, QStringLiteral("H0101020")));
        break;
    // Follows the pattern of kind 0, reading GB throughout: base cost, excluded amounts,
    // additions, target, rate before and after correction, and posted amount.
    case 1:
        r.Text(QStringLiteral("主たる工種"), r.S(0));
        r.Amount(QStringLiteral("純工事費"), QString(), r.K(GB, 1));
        r.Amount(QStringLiteral("　直接工事費"), QString(), r.J(GB, 2));
        r.Amount(QStringLiteral("　") + name(0), QString(), r.K(GB, 2));
        r.Amount(nonObject, QString(), r.K(GB, 3));
        r.Amount(class27, kFactoryRemark, r.K(GB, 13));
        r.Amount(class5, kGeneralOnlyRemark, r.J(GB, 8));
        r.Amount(class9, kNoIndirectRemark, r.J(GB, 9));
        r.Amount(classT, kDisposalRemark, r.J(GB, 10));
        r.Amount(objectPlus, QString(), r.J(GB, 11));
        r.Amount(supplied, QString(), r.J(GB, 11));
        r.Amount(name(1) + QStringLiteral("対象額"), QString(), r.K(GB, 4));
        r.Amount(withoutDisposal + name(1) + QStringLiteral("対象額"), QString(), r.K(GB, 5));
        r.Rate(name(1) + QStringLiteral("率（補正前）"), r.S(24), r.K(GB, 6));
        // The same choice as for kind 0: a nonzero factor in J33 replaces the percentage in J22,
        // so one row results either way.
        if (FloatIsZero(r.J(GB, 33)))
            r.Rate(areaRate, r.S(5), r.J(GB, 22));
        else
            r.Amount(areaFactor, r.S(5), r.J(GB, 33));
        // The row is printed in both cases. The three settings that explain the correction are
        // joined into the remark only when there is a correction to explain.
        if (FloatIsZero(r.K(GB, 8)))
            r.Rate(QStringLiteral("　施工時期補正率"), QString(), 0);
        else
            r.Rate(QStringLiteral("　施工時期補正率"),
                   r.S(6) + QStringLiteral(" ") + r.S(7) + QStringLiteral(" ") + r.S(8),
                   r.K(GB, 8));
        r.Rate(QStringLiteral("　緊急工事補正率"), QString(), r.J(GB, 26));
        r.Rate(QStringLiteral("　砂防・地すべり補正率"), QString(), r.J(GB, 27));
        r.Rate(name(1) + QStringLiteral("率（補正後）"), QString(), r.K(GB, 9));
        r.Amount(name(1) + QStringLiteral("計上額"), QString(), r.K(GB, 12));
        break;
    // Takes its figures from IP, except for the one component that is read from the totals block
    // HM.
    case 2:
        r.Amount(QStringLiteral("工事原価"), QString(), r.K(IP, 1));
        r.Amount(QStringLiteral("　純工事費"), QString(), r.J(IP, 2));
        r.Amount(QStringLiteral("　") + name(1), QString(), r.J(IP, 3));
        r.Amount(QStringLiteral("　") + name(6), QString(), r.J(IP, 4));
        r.Amount(QStringLiteral("　") + GetCostLevelName(2), QString(),
                 r.Value(HM, QStringLiteral("H0103030")));
        r.Amount(nonObject, QString(), r.K(IP, 3));
        r.Amount(class9, QStringLiteral("支給品を除く間接費非対象額"), r.J(IP, 11));
        r.Amount(classT, kDisposalRemark, r.J(IP, 12));
        r.Amount(name(2) + QStringLiteral("対象額"), QString(), r.K(IP, 4));
        r.Amount(withoutDisposal + name(2) + QStringLiteral("対象額"), QString(), r.K(IP, 5));
        r.Rate(name(2) + QStringLiteral("率（補正前）"), r.S(26), r.K(IP, 6));
        r.Amount(QStringLiteral("　前払金支出割合による補正係数"), r.S(17), r.J(IP, 20));
        r.Amount(QStringLiteral("　財団法人等による補正係数"), QString(), r.J(IP, 21));
        r.Rate(name(2) + QStringLiteral("率（補正後）"), QString(), r.K(IP, 7));
        r.Amount(QStringLiteral("契約保証に係る") + name(2) + QStringLiteral("対象工事原価"),
                 QString(), r.J(IP, 10));
        r.Rate(QStringLiteral("　契約保証に係る補正率"), r.S(18), r.J(IP, 22));
        r.Amount(name(2) + QStringLiteral("計上額（調整前）"), QString(), r.K(IP, 8));
        // The adjustment isn't read as such but derived from the amounts before and after it:
        // 1,234,567 before and 1,234,000 after give 567. An amount cut down thus shows as a
        // positive number.
        r.Amount(QStringLiteral("　調整額"), QString(), r.K(IP, 8) - r.K(IP, 10));
        r.Amount(name(2) + QStringLiteral("計上額"), QString(), r.K(IP, 10));
        break;
    }
}

} // namespace zq::printouts
