/*
 * Loads, checks, stores and describes the overhead settings of one design, and previews the
 * statement they would give. Setup comes first: it creates the table tool that loading, saving and
 * the preview share, and fills Design and Lists, on which names, texts and checks depend. Settings
 * travel as a plain value from LoadSettings through ValidateSettings to SaveSettings.
 * BuildStatement leaves its outcome in Statement and Results, and StatementRows reads both to make
 * the display rows, so the two must be built and cleared together.
 */
#include "costcalc/SekPaSkhOpt.h"

#include "costcalc/printouts/LibSekPaPrnOpt.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLists.h"
#include "database/MasterTables.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/NumberFormat.h"
#include "foundation/ZQResource.h"

namespace zq {

namespace {

// The code a list takes when the stored one is empty.
const char *const kDefaultCodes[scChoiceCount] = {"99",   "1104", "1200", "4104",
                                                  "4301", "5101", "6101", "6401"};
// The labels the checks name.
const char16_t *const kChoiceLabels[scChoiceCount] = {
    u"主たる工種",   u"施工地域・工事場所", u"除雪工事",       u"施工地域・工事場所",
    u"積雪寒冷地域", u"施工地域・工事場所", u"前払金支出割合", u"契約保証"};
// The overhead kind of each list's group (the work kind has none).
const int kChoiceKinds[scChoiceCount] = {-1,      okKyotu,     okKyotu, okGenba,
                                         okGenba, okTyugeniji, okIppan, okIppan};

// Maps a list to the settings member that holds its code, so loading and checking can loop over
// the lists. The reference lets LoadSettings put a default in place. The default branch stands for
// scIKKeiyakuHosyou, so a list added to the enum needs a case of its own.
QString &CodeOf(TFSyokeihiHoseiItem &s, TSkhChoice c)
{
    switch (c) {
    case scSyuKousyu:
        return s.Syukousyu;
    case scKKSekouTiiki:
        return s.KkSekouTiiki;
    case scKKJyosetu:
        return s.KkJyosetu;
    case scGKSekouTiiki:
        return s.GkSekouTiiki;
    case scGKSekiSetuTiiki:
        return s.GkSekisetuTiiki;
    case scTKSekouTiiki:
        return s.TkSekouTiiki;
    case scIKMaeBarai:
        return s.IkMaebarai;
    default:
        return s.IkKeiyakuHosyou;
    }
}

// The cast is used for reading only and the result is a copy, so the constant settings stay
// unchanged and the mapping lives in one switch.
QString CodeOf(const TFSyokeihiHoseiItem &s, TSkhChoice c)
{
    return CodeOf(const_cast<TFSyokeihiHoseiItem &>(s), c);
}

// Groups the thousands and shows no decimals: 1234567 becomes 1,234,567.
QString Number(Extended x)
{
    return FormatFloatPattern(QStringLiteral("#,##0"), x);
}

} // namespace

// The date comes from GetBugakYmd, the other parts from the record's fields by name. The two
// numeric fields are read as int and narrowed to 16 bits for the key.
TDesignMasterKey ReadDesignKey(TDbTblTool &tool, TTblATW &attributes)
{
    const auto field = [&](const char *name) {
        return attributes.GetVariant(attributes.IndexOfField(QLatin1String(name)));
    };
    TDesignMasterKey design;
    design.Date = GetBugakYmd(tool, &attributes).Ymd;
    design.SystemKubn = qint16(field("SYSTEMKUBN").toInt());
    design.JichitaiCode = field("JICHITAICODE").toString();
    design.GyomuKubn = qint16(field("GYOMUKUBN").toInt());
    return design;
}

// Index 0 is the text of a cleared flag and 1 that of a set one, so a bool can index the pair
// directly. The rows must follow the order of TSkhFlag. The returned reference stays valid because
// the table is static.
const std::array<QString, 2> &FlagTexts(TSkhFlag flag)
{
    static const std::array<std::array<QString, 2>, sfCount> texts{{
        {QStringLiteral("計上しない"), QStringLiteral("計上する")},
        {QStringLiteral("地方部"), QStringLiteral("市街地")},
        {QStringLiteral("補正しない"), QStringLiteral("補正する")},
        {QStringLiteral("補正しない"), QStringLiteral("補正する")},
        {QStringLiteral("計上しない"), QStringLiteral("計上する")},
        {QStringLiteral("補正しない"), QStringLiteral("補正する")},
    }};
    return texts[size_t(flag)];
}

TSekPaSkhOpt::TSekPaSkhOpt(TDbZQ &db)
    : m_db(db)
{
}

// Defined here, where TDbTblTool is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
TSekPaSkhOpt::~TSekPaSkhOpt() = default;

// Must run before loading, saving or the preview, which all dereference m_tool. A repeated call
// replaces the tool and empties the lists before filling them again.
void TSekPaSkhOpt::Setup()
{
    m_tool = std::make_unique<TDbTblTool>(&m_db);
    m_tool->SetWorkNo(m_db.WorkId());
    {
        TPooledTable<TTblATW> attributes(*m_tool, std::nullopt, true);
        if (ReadAttributeRecord(*attributes)) {
            ChangeCount =
                attributes->GetSmallint(attributes->IndexOfField(QStringLiteral("KOJIUPCOUNT")));
            Design = ReadDesignKey(*m_tool, *attributes);
        }
    }
    for (TSkhChoiceList &l : Lists)
        l = {};
    // Without a complete key the lists stay empty. ValidateSettings then reports no missing
    // choice, as it skips empty lists.
    if (!Design.Complete())
        return;
    TSkhChoiceList &kinds = Lists[scSyuKousyu];
    FillKousyuLists(m_db, Design, &kinds.Texts, &kinds.Codes, &kinds.Standards);
    // The correction kinds are counted from 0 and start after the work kind: scKKSekouTiiki (1)
    // asks for kind 0, scIKKeiyakuHosyou (7) for kind 6.
    for (int c = scKKSekouTiiki; c < scChoiceCount; ++c) {
        TSkhChoiceList &l = Lists[size_t(c)];
        FillYougoLists(m_db, Design, &l.Texts, &l.Codes, &l.Standards, c - scKKSekouTiiki);
    }
}

// Starts from a default-constructed item, so even a work without an attribute record yields
// settings with a code for each list.
TFSyokeihiHoseiItem TSekPaSkhOpt::LoadSettings() const
{
    TFSyokeihiHoseiItem s;
    {
        TPooledTable<TTblATW> attributes(*m_tool, std::nullopt, true);
        if (ReadAttributeRecord(*attributes))
            ReadSyokeihiHosei(0, &*attributes, s);
    }
    // Only an empty code is replaced. A stored code that its list does not hold is kept, so that
    // ValidateSettings can report it.
    for (int c = 0; c < scChoiceCount; ++c) {
        QString &code = CodeOf(s, TSkhChoice(c));
        if (code.isEmpty())
            code = QString::fromLatin1(kDefaultCodes[c]);
    }
    // 0 and 999 are kept, while -1 and 1000 are replaced. Without a resource file the rate becomes
    // 0.
    if (s.SyouhizeiRitu < 0 || s.SyouhizeiRitu > 999)
        s.SyouhizeiRitu = ZQResource() ? GetDesignSalesTaxRate(*ZQResource(), Design) : 0;
    return s;
}

QString TSekPaSkhOpt::KindName(int kind) const
{
    return GetSyokeihiName(kind, Design);
}

QString TSekPaSkhOpt::ChoiceText(TSkhChoice list, const QString &code) const
{
    const TSkhChoiceList &l = Lists[size_t(list)];
    const int i = l.IndexOf(code);
    return i >= 0 ? l.Texts.value(i) : QString();
}

// The checks run in a fixed order and stop at the first problem. Each region code is looked for in
// its list before its standard is judged, so the user first gets the request to choose and only
// then the finer messages.
std::optional<TSekPaSkhOpt::TProblem>
TSekPaSkhOpt::ValidateSettings(const TFSyokeihiHoseiItem &settings) const
{
    // A list without items offers nothing to choose, so it does not count as missing; otherwise
    // the user could never satisfy the check.
    const auto missing = [&](TSkhChoice c) {
        const TSkhChoiceList &l = Lists[size_t(c)];
        return !l.Codes.isEmpty() && l.IndexOf(CodeOf(settings, c)) < 0;
    };
    // The work kind belongs to no overhead group (kind -1), so its message names the label alone.
    // The others need the group name, because three lists share the label 施工地域・工事場所. Blanks are
    // taken out of the name before it goes into the sentence.
    const auto ask = [&](TSkhChoice c) {
        const QString label = QString::fromUtf16(kChoiceLabels[c]);
        if (kChoiceKinds[c] < 0)
            return TProblem{QStringLiteral("%1を設定してください。").arg(label), c};
        const QString group = RemoveChars(KindName(kChoiceKinds[c]), kBlanks);
        return TProblem{QStringLiteral("%1の%2を設定してください。").arg(group, label), c};
    };
    // A code outside the list has index -1, for which value() returns an empty text, so the
    // standard is then empty and cannot equal "05".
    const auto standard = [&](TSkhChoice c) {
        const TSkhChoiceList &l = Lists[size_t(c)];
        return TrimChars(l.Standards.value(l.IndexOf(CodeOf(settings, c))), kBlanks);
    };
    // A regional correction of the big-city standard needs the work kind's coefficient.
    const auto inapplicable = [&](TSkhChoice c) {
        // Only the return value of the lookup matters here; the coefficient itself is dropped.
        Extended coefficient = 0;
        return standard(c) == QStringLiteral("05") &&
               !GetDaitoshiKeisu(m_db, Design, settings.Syukousyu, CodeOf(settings, c),
                                 coefficient);
    };
    const QString notApplicable =
        QStringLiteral("主たる工種が施工地域補正の適用工種外となっています。\r\nご確認ください。");
    // Both codes are settled before the check below, because the coefficient lookup takes the work
    // kind and the region together.
    for (TSkhChoice c : {scSyuKousyu, scKKSekouTiiki}) {
        if (missing(c))
            return ask(c);
    }
    if (inapplicable(scKKSekouTiiki))
        return TProblem{notApplicable, scKKSekouTiiki};
    for (TSkhChoice c : {scKKJyosetu, scGKSekouTiiki})
        if (missing(c))
            return ask(c);
    if (inapplicable(scGKSekouTiiki))
        return TProblem{notApplicable, scGKSekouTiiki};
    // Compares the standards, not the codes: two different codes with the same standard pass,
    // while "05" against an empty standard is reported.
    if (standard(scKKSekouTiiki) != standard(scGKSekouTiiki))
        return TProblem{QStringLiteral("施工地域補正が共通仮設費と現場管理費とで相違があります。"
                                       "\r\nご確認ください。"),
                        scGKSekouTiiki};
    if (settings.GkToukiNissu > 0 && missing(scGKSekiSetuTiiki))
        return ask(scGKSekiSetuTiiki);
    if (settings.TkKeijyoumu && missing(scTKSekouTiiki))
        return ask(scTKSekouTiiki);
    for (TSkhChoice c : {scIKMaeBarai, scIKKeiyakuHosyou})
        if (missing(c))
            return ask(c);
    return std::nullopt;
}

// Stores what it is given without checking it, so ValidateSettings belongs before it. The record
// is looked for first, and a work without one throws before anything is written.
void TSekPaSkhOpt::SaveSettings(const TFSyokeihiHoseiItem &settings)
{
    TPooledTable<TTblATW> attributes(*m_tool, std::nullopt, true);
    if (!ReadAttributeRecord(*attributes))
        throw EZQError(
            QStringLiteral("作業用ファイルが壊れています。[%1]").arg(attributes->TableName()));
    WriteSyokeihiHosei(0, *attributes, settings);
}

// Each position has a fixed meaning, so a text that does not apply stays empty instead of the
// later ones moving up. Place 4 needs IuKeijyoumu, place 8 needs winter days, and places 12 to 15
// need TkKeijyoumu.
std::array<QString, 32> TSekPaSkhOpt::DescribeSettings(const TFSyokeihiHoseiItem &s) const
{
    std::array<QString, 32> d;
    const QString kind = ChoiceText(scSyuKousyu, s.Syukousyu);
    // Keeps the part between the first and the second full-width colon: "A：B：C" gives "B", and
    // "A：B" gives "B" too. A text without a colon leaves the place empty.
    if (const qsizetype at = kind.indexOf(QStringLiteral("：")); at >= 0)
        d[0] = kind.mid(at + 1).section(QStringLiteral("："), 0, 0);
    d[1] = ChoiceText(scKKSekouTiiki, s.KkSekouTiiki);
    d[2] = ChoiceText(scKKJyosetu, s.KkJyosetu);
    d[3] = FlagTexts(sfIuKeijyo)[s.IuKeijyoumu];
    if (s.IuKeijyoumu)
        d[4] = FlagTexts(sfIuSigaiti)[s.IuSigaiti];
    d[5] = ChoiceText(scGKSekouTiiki, s.GkSekouTiiki);
    d[6] = QStringLiteral("冬期：%1日").arg(Number(s.GkToukiNissu));
    d[7] = QStringLiteral("工期：%1日").arg(Number(s.GkKoukiNissu));
    if (s.GkToukiNissu > 0)
        d[8] = QStringLiteral("積雪寒冷地域：") + ChoiceText(scGKSekiSetuTiiki, s.GkSekisetuTiiki);
    d[9] = FlagTexts(sfGkKinkyu)[s.GkKinkyu];
    d[10] = FlagTexts(sfGkSabo)[s.GkSaboujisuberi];
    d[11] = FlagTexts(sfTkKeijyo)[s.TkKeijyoumu];
    if (s.TkKeijyoumu) {
        d[12] = ChoiceText(scTKSekouTiiki, s.TkSekouTiiki);
        d[13] = Number(s.TkJyunkoujihi);
        d[14] = Number(s.TkTsumiageHiyou);
        d[15] = Number(s.TkTyusiNissu);
    }
    d[16] = FlagTexts(sfIkZaidan)[s.IkZaidanHoujin];
    d[17] = ChoiceText(scIKMaeBarai, s.IkMaebarai);
    d[18] = ChoiceText(scIKKeiyakuHosyou, s.IkKeiyakuHosyou);
    d[19] = FormatFloatPattern(QStringLiteral("#0"), s.SyouhizeiRitu);
    // Entry k takes places 20 + 2k and 21 + 2k: entry 0 uses 20 and 21, entry 5 uses 30 and 31.
    // The array ends there, so Nin must not grow beyond six entries. Entries with Umu cleared
    // leave both places empty.
    for (size_t k = 0; k < s.Nin.size(); ++k)
        if (s.Nin[k].Umu) {
            d[20 + 2 * k] = QStringLiteral("諸経費率任意設定あり");
            d[21 + 2 * k] = FormatFloatPattern(QStringLiteral("#0.00"), s.Nin[k].Value);
        }
    return d;
}

// Describes the settings as stored, read afresh, so edits that have not been saved do not appear.
void TSekPaSkhOpt::FillPrintList(printouts::TSekPaPrnOptList_SKH *list) const
{
    if (!list)
        return;
    list->Clear();
    list->AddItem()->Texts = DescribeSettings(LoadSettings());
}

// ---------------------------------------------------------------- preview

void TSekPaSkhOpt::BuildStatement(const TFSyokeihiHoseiItem &settings)
{
    // Works on a copy, because the table object that supplies the document ends with the inner
    // block. A work without a stored document goes on with an empty one, whose root is forced
    // below.
    TXMLTag stored;
    {
        TPooledTable<TTblATW> attributes(*m_tool, std::nullopt, true);
        if (ReadAttributeRecord(*attributes))
            if (const TXMLTag *doc = attributes->GetXML(atwKojiSansiki))
                stored.CopyFrom(*doc);
    }
    TXMLNode *root = stored.ForceRoot();
    TChartModule module(m_db);
    // The settings come from the caller and not from the record, so unsaved edits show in the
    // preview. Results is handed over by address and is read later by StatementRows.
    module.Prepare(Design.SystemKubn, Design.JichitaiCode, Design.GyomuKubn, Design.Date, &Results,
                   &settings, m_tool.get());
    // Slots 1 and 2 are loaded only for a change count above 0. Slot 0, from which the statement
    // is written, is loaded in either case.
    if (ChangeCount > 0) {
        module.LoadAmounts(1, stored, stored.FindNode(root, {QStringLiteral("%blzanssyokeihi")}));
        module.LoadAmounts(2, stored, stored.FindNode(root, {QStringLiteral("%bltanssyokeihi")}));
    }
    // The amounts are those the cost build-up sheet stored last.
    module.LoadAmounts(0, stored, stored.FindNode(root, {QStringLiteral("%blkanssyokeihi")}));
    // The block of an earlier preview is deleted first, so none of its values can remain among the
    // new ones.
    TXMLNode *target = Statement.ForceRoot();
    Statement.DeleteNode(target, {QStringLiteral("%blkanssyokeihi")});
    module.WriteStatement(0, Statement,
                          Statement.ForceNode(target, {QStringLiteral("%blkanssyokeihi")}));
}

// Clears the block and the results as a pair, since StatementRows draws on both. FindRoot is used
// rather than ForceRoot, so clearing an empty document does not create a root.
void TSekPaSkhOpt::ClearStatement()
{
    if (TXMLNode *root = Statement.FindRoot())
        Statement.DeleteNode(root, {QStringLiteral("%blkanssyokeihi")});
    ClearStatementResults(Results);
}

// Tests for the same block that StatementRows looks up; while it is absent, that method returns no
// rows.
bool TSekPaSkhOpt::HasStatement() const
{
    TXMLNode *root = Statement.FindRoot();
    return root && Statement.FindNode(root, {QStringLiteral("%blkanssyokeihi")});
}

// Two pages, spKyotu and spTsumiage, belong to the kind okKyotu, so the second takes an extended
// name to differ. Its entry in kKinds only holds the place, which lets the table be indexed by
// page.
QString TSekPaSkhOpt::PageHeading(TSkhPage page) const
{
    static const int kKinds[spCount] = {okKyotu,   okImage,    okKyotu, okGenba,
                                        okKansetu, okKojyokan, okIppan};
    if (page == spTsumiage)
        return GetSyokeihiNameEx(okKyotu, 0, 1, Design);
    return KindName(kKinds[page]);
}

namespace {

// A value row's source: an input Jnn, an output knn, or a value the caller gives.
struct TValueOf
{
    // The letter becomes part of the node name, so its case matters.
    char Kind; // 'J', 'k' or 'v'
    int No = 0;
    Extended Value = 0;
};
// An input node: J(2) is read from "%J02".
TValueOf J(int n)
{
    return {'J', n};
}
// An output node, with a small letter: K(13) is read from "%k13".
TValueOf K(int n)
{
    return {'k', n};
}
// An amount already at hand, which needs no node in the statement.
TValueOf V(Extended x)
{
    return {'v', 0, x};
}

// A row before formatting: its label and the source of its value. The number is added when the row
// is put out.
struct TLine
{
    QString Label;
    TValueOf Value;
};

// A full-width blank, put before a label to indent a part below its heading or sum.
const char16_t kBlank[] = u"　";

} // namespace

// Each page is first described as pairs of label and source, then one loop numbers and formats
// them. The heading row is set to -1 at the start and keeps that value unless all pages are asked
// for and the given page is among those put out.
std::vector<TSkhRow> TSekPaSkhOpt::StatementRows(TSkhPage page, bool all, int *headingRow) const
{
    std::vector<TSkhRow> rows;
    if (headingRow)
        *headingRow = -1;
    TXMLNode *root = Statement.FindRoot();
    TXMLNode *statement =
        root ? Statement.FindNode(root, {QStringLiteral("%blkanssyokeihi")}) : nullptr;
    if (!statement)
        return rows;
    // Amounts that are not read from statement nodes come from slot 0 of the results, so Statement
    // and Results must stem from the same build.
    const TFSyukeiKinItem &r = Results[0];
    const QString b = QString::fromUtf16(kBlank);
    const QString n0 = KindName(okKyotu), n1 = KindName(okGenba), n2 = KindName(okIppan),
                  n3 = KindName(okImage), n4 = KindName(okKansetu), n5 = KindName(okKojyokan),
                  n6 = KindName(okTyugeniji);
    const QString kanri1 =
        b + QStringLiteral("管理費区分１　　　　　（橋梁、ＰＣ桁、門扉、ポンプ等購入費）");
    const QString kanri27 = b + QStringLiteral("管理費区分２,７　　　 （工場原価）");
    const QString kanri5 = b + QStringLiteral("管理費区分５　　　　　（一般管理費等のみ対象）");
    const QString kanri9 = b + QStringLiteral("管理費区分９　　　　　（間接費非対象額）");
    const QString kanriT = b + QStringLiteral("管理費区分Ｔ　　　　　（処分費の補正額）");
    const QString taisyo = QStringLiteral("対象額（＋）");
    const QString shikyu = b + QStringLiteral("対象支給品費");
    const QString hitaisyo = QStringLiteral("非対象額（－）");
    const QString keijyo = QStringLiteral("計上額");

    // A 'v' source returns before the block is touched, which spTsumiage relies on, as its block
    // is null. Otherwise the node name is a percent sign, the letter and the number in two digits:
    // 'J' and 5 give "%J05".
    const auto read = [&](TXMLNode *block, const TValueOf &v) -> Extended {
        if (v.Kind == 'v')
            return v.Value;
        return Statement.ReadFloat(block, QString::asprintf("%%%c%.2d", v.Kind, v.No));
    };
    // One row serves two forms of the correction, and label and value switch together. With
    // numbers 23 and 31, a zero in "%J31" shows "%J23" as a rate; a 1.2 there shows 1.2 as a
    // coefficient.
    const auto siteLabel = [&](TXMLNode *block, int rateNo, int coefficientNo) {
        const bool rate = FloatIsZero(read(block, J(coefficientNo)));
        return TLine{
            b + (rate ? QStringLiteral("施工地域等補正率") : QStringLiteral("施工地域等補正係数")),
            rate ? J(rateNo) : J(coefficientNo)};
    };
    // The order of the entries is the order on screen and sets the row numbers, so an inserted
    // entry shifts those after it. Where a sum has a single part, both rows read the same node, as
    // 対象額 and 対象支給品費 do.
    const auto lines = [&](TSkhPage p, TXMLNode *block) -> std::vector<TLine> {
        switch (p) {
        case spKyotu:
            return {{QStringLiteral("対象工事費"), K(1)},
                    {b + QStringLiteral("直接工事費"), J(2)},
                    {b + QStringLiteral("準備費（処分費）"), J(3)},
                    {b + QStringLiteral("事業損失防止施設費"), J(4)},
                    {b + QStringLiteral("対象工事費に含まれる処分費"), J(12)},
                    {hitaisyo, K(3)},
                    {kanri1, J(5)},
                    {kanri27, K(13)},
                    {kanri5, J(7)},
                    {kanri9, J(8)},
                    {kanriT, K(5)},
                    {taisyo, J(10)},
                    {shikyu, J(10)},
                    {n0 + QStringLiteral("対象額"), K(6)},
                    {QStringLiteral("処分費を除く") + n0 + QStringLiteral("対象額"), K(7)},
                    {n0 + QStringLiteral("率（補正前）"), K(8)},
                    siteLabel(block, 23, 31),
                    {b + QStringLiteral("除雪工事補正係数"), J(24)},
                    {n0 + QStringLiteral("率（補正後）"), K(9)},
                    {keijyo, K(12)}};
        case spImage:
            return {{QStringLiteral("対象工事費"), J(1)},
                    {b + QStringLiteral("直接工事費"), J(1)},
                    {hitaisyo, K(1)},
                    {kanri1, J(2)},
                    {kanri27, K(8)},
                    {kanri5, J(4)},
                    {kanri9, J(5)},
                    {b + QStringLiteral("管理費区分Ｔ　　　　　（処分費）"), J(6)},
                    {taisyo, J(7)},
                    {shikyu, J(7)},
                    {n3 + QStringLiteral("対象額"), K(2)},
                    {n3 + QStringLiteral("率（補正前）"), K(3)},
                    {b + QStringLiteral("市街地補正"), J(13)},
                    {n3 + QStringLiteral("率（補正後）"), K(4)},
                    {keijyo, K(7)}};
        // This page has no block, so its values all come from Results. It gives ten rows: an
        // opening one, eight items from krkin[3] to krkin[10], and the closing total.
        case spTsumiage: {
            std::vector<TLine> l{
                {GetSyokeihiNameEx(okKyotu, 0, 1, Design), V(r.tkkin[skKyotuTsumiage])}};
            for (int i = 3; i <= 10; ++i)
                l.push_back({b + GetKasetuItemName(i, Design), V(r.krkin[size_t(i)])});
            l.push_back(
                {n0 + QStringLiteral("計（率計上分を含む）"), V(r.himokukin[hkKyotuKasetu])});
            return l;
        }
        case spGenba:
            return {{QStringLiteral("純工事費"), K(1)},
                    {b + QStringLiteral("直接工事費"), J(2)},
                    {b + n0, K(2)},
                    {hitaisyo, K(3)},
                    {kanri27, K(13)},
                    {kanri5, J(8)},
                    {kanri9, J(9)},
                    {kanriT, J(10)},
                    {taisyo, J(11)},
                    {shikyu, J(11)},
                    {n1 + QStringLiteral("対象額"), K(4)},
                    {QStringLiteral("処分費を除く") + n1 + QStringLiteral("対象額"), K(5)},
                    {n1 + QStringLiteral("率（補正前）"), K(6)},
                    siteLabel(block, 22, 33),
                    {b + QStringLiteral("施工時期補正率"), K(8)},
                    {b + QStringLiteral("緊急工事補正率"), J(26)},
                    {b + QStringLiteral("砂防・地すべり補正率"), J(27)},
                    {n1 + QStringLiteral("率（補正後）"), K(9)},
                    {keijyo, K(12)}};
        case spKansetu:
            return {{n4 + QStringLiteral("対象額"), J(1)},
                    {n4 + QStringLiteral("率"), J(2)},
                    {keijyo, K(1)}};
        case spKojyokan:
            return {{QStringLiteral("工場純工事費"), K(1)},
                    {b + QStringLiteral("工場製作費"), J(1)},
                    {b + n4, J(2)},
                    {hitaisyo, K(2)},
                    {kanri5, J(4)},
                    {kanri9, J(5)},
                    {n5 + QStringLiteral("対象額"), K(3)},
                    {n5 + QStringLiteral("率"), J(9)},
                    {keijyo, K(4)}};
        // Serves spIppan, the one page without a case label of its own.
        default: {
            // The difference between the amount before adjustment and the final one: 1,000,500 and
            // 1,000,000 give 500. A positive figure therefore means the amount was lowered.
            const Extended adjusted = read(block, K(8)) - read(block, K(10));
            return {
                {QStringLiteral("工事原価"), K(1)},
                {b + QStringLiteral("純工事費"), J(2)},
                {b + n1, J(3)},
                {b + n6, J(4)},
                {b + GetCostLevelNameEx(hkKojoSeisakuGenka, true),
                 V(r.himokukin[hkKojoSeisakuGenka])},
                {hitaisyo, K(3)},
                {b + QStringLiteral("管理費区分９　　　　　（支給品を除く間接費非対象額）"), J(11)},
                {kanriT, J(12)},
                {n2 + QStringLiteral("対象額"), K(4)},
                {QStringLiteral("処分費を除く") + n2 + QStringLiteral("対象額"), K(5)},
                {n2 + QStringLiteral("率（補正前）"), K(6)},
                {b + QStringLiteral("前払金割合による補正係数"), J(20)},
                {b + QStringLiteral("財団法人等による補正係数"), J(21)},
                {n2 + QStringLiteral("率（補正後）"), K(7)},
                {QStringLiteral("契約保証に係る") + n2 + QStringLiteral("対象工事原価"), J(10)},
                {b + QStringLiteral("契約保証に係る補正率"), J(22)},
                {QStringLiteral("計上額（調整前）"), K(8)},
                {b + QStringLiteral("調整額"), V(adjusted)},
                {keijyo, K(10)}};
        }
        }
    };
    // The value -1 marks the page without a block. The entries must follow the order of TSkhPage,
    // because the loop below uses its index both as page and as position here.
    static const int kBlocks[spCount] = {okKyotu,   okImage,    -1,     okGenba,
                                         okKansetu, okKojyokan, okIppan};
    for (int p = 0; p < spCount; ++p) {
        if (!all && p != page)
            continue;
        TXMLNode *block =
            kBlocks[p] < 0 ? nullptr : Statement.FindNode(statement, {OverheadBlock(kBlocks[p])});
        // A page whose block is absent is left out altogether, heading included. If it is the
        // requested page, the heading row stays -1.
        if (kBlocks[p] >= 0 && !block)
            continue;
        if (all) {
            // The empty row goes in before the heading's index is taken, so the index points at
            // the heading itself. With the first heading at 0 and the 20 rows of spKyotu at 1 to
            // 20, the empty row is 21 and the next heading 22.
            if (!rows.empty())
                rows.push_back({});
            if (p == page && headingRow)
                *headingRow = int(rows.size());
            rows.push_back({QString(),
                            QStringLiteral("【") + PageHeading(TSkhPage(p)) + QStringLiteral("】"),
                            QString(), true});
        }
        // Numbering starts again at 1 on each page; headings and empty rows take no number.
        int no = 0;
        for (const TLine &l : lines(TSkhPage(p), block))
            rows.push_back(
                {QString::number(++no), l.Label,
                 FormatRoundValue(2, 2, 3, read(block, l.Value), QStringLiteral("#,##0"), 3)});
    }
    return rows;
}

} // namespace zq
