/*
 * Builds, on first use, the tables of groups and controls that the configuration pages consist of,
 * and answers look-ups in them by page, by name and by setting. One function per page drives a
 * shared builder that remembers the current page and group, so the order of its calls decides
 * where a control lands. When the page functions have run, each control is tied to its option
 * through its name and entered in a name index. The public functions hand out references and
 * pointers into these tables, which are built once and then only read.
 */
#include "mainwindow/ConfigControls.h"

#include "foundation/Colors.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"

#include <QHash>
#include <QRegularExpression>
#include <stdexcept>

namespace zq {

namespace {

using P = TConfigPageId;
using K = TConfigKind;

// No length is passed, so the text must end in a null character, as a literal does.
QString S(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The second value of a choice is what gets stored, not its place in the list. It is an integer
// here, a string in Texts and a bool in the figure radio of FigureAndMargins.
QList<TConfigChoice> Ints(std::initializer_list<std::pair<const char16_t *, int>> items)
{
    QList<TConfigChoice> out;
    for (const auto &[text, value] : items)
        out.push_back({S(text), value});
    return out;
}

// Items whose stored value is their own text.
QList<TConfigChoice> Texts(std::initializer_list<const char16_t *> items)
{
    QList<TConfigChoice> out;
    for (const char16_t *text : items)
        out.push_back({S(text), S(text)});
    return out;
}

// These values start at 1, so the list position must not be taken for the stored value: "中央揃え" is
// second in the list, position 1, but has the value 2.
QList<TConfigChoice> Horizontal()
{
    return Ints({{u"左揃え", 1}, {u"中央揃え", 2}, {u"右揃え", 3}});
}

QList<TConfigChoice> Vertical()
{
    return Ints({{u"上揃え", 1}, {u"中央揃え", 2}, {u"下揃え", 3}});
}

QList<TConfigChoice> FigureQuality()
{
    return Ints({{u"品質重視", 0}, {u"速度重視", 1}});
}

QList<TConfigChoice> FigureColour()
{
    return Ints({{u"白黒で扱う", 0}, {u"カラーで扱う", 1}});
}

QList<TConfigChoice> LineStyles()
{
    return Ints({{u"太め", 0}, {u"標準", 1}, {u"細め", 2}});
}

QList<TConfigChoice> PrintFonts()
{
    return Texts({u"ＭＳ 明朝", u"ＭＳ ゴシック"});
}

// Appends to two vectors owned by the caller and keeps the page and group that the next control
// belongs to. The adding methods return a reference into the control vector so that the caller can
// set further fields; the next added control may move the vector, so such a reference must be used
// up before anything else is added.
class Builder
{
public:
    Builder(std::vector<TConfigGroup> &groups, std::vector<TConfigControl> &controls)
        : m_groups(groups)
        , m_controls(controls)
    {
    }

    // Resets the group as well, so that a control added before the page's first Group call gets -1
    // and not the last group of the page before.
    void Page(P page)
    {
        m_page = page;
        m_group = -1;
    }
    // Starts a group on the current page; the controls added from here on belong to it. The index
    // counts through all pages: the basic page makes groups 0 and 1, so the first one of the
    // header page is 2.
    void Group(const QString &caption, int column = 0, QStringList headings = {},
               const QString &name = QString(), bool hidden = false)
    {
        m_groups.push_back({m_page, name, caption, std::move(headings), column, hidden});
        m_group = int(m_groups.size()) - 1;
    }
    // A literal picks this overload without a conversion. Turning caption and name into QString
    // makes the inner call choose the other overload instead of this one again.
    void Group(const char16_t *caption, int column = 0, QStringList headings = {},
               const char16_t *name = u"", bool hidden = false)
    {
        Group(S(caption), column, std::move(headings), S(name), hidden);
    }

    // The common end of the adding methods: fills in the current page and group, then appends. The
    // special fields are set afterwards through the returned reference.
    TConfigControl &Add(K kind, const QString &name, const QString &caption)
    {
        TConfigControl c;
        c.Name = name;
        c.Page = m_page;
        c.Kind = kind;
        c.Group = m_group;
        c.Caption = caption;
        // A hidden group passes its state on to its controls, so the page functions need not flag
        // them one by one. The test for -1 keeps a control without a group from indexing the group
        // vector.
        if (m_group >= 0 && m_groups[m_group].Hidden)
            c.Flags |= cfHidden;
        // The record is moved into the vector, so from here on only the element in the vector may
        // be changed, not the local one.
        m_controls.push_back(std::move(c));
        return m_controls.back();
    }
    TConfigControl &Check(const QString &name, const QString &caption)
    {
        return Add(K::Check, name, caption);
    }
    TConfigControl &Combo(const QString &name, const QString &caption, QList<TConfigChoice> choices)
    {
        TConfigControl &c = Add(K::Combo, name, caption);
        c.Choices = std::move(choices);
        return c;
    }
    // The length limit shares the field Max with the upper bound of Number, so its meaning depends
    // on the kind of the control.
    TConfigControl &Edit(const QString &name, const QString &caption, int maxLength)
    {
        TConfigControl &c = Add(K::Edit, name, caption);
        c.Max = maxLength;
        return c;
    }
    // An edit that a check box switches on, laid out beside it.
    TConfigControl &LinkedEdit(const QString &name, const QString &box, int maxLength)
    {
        // The caption stays empty because the box beside it carries the text. A filled Link on an
        // edit has a second effect: Build then asks ConfigSettingOf to try the name with "Buf"
        // before the plain name.
        TConfigControl &c = Edit(name, QString(), maxLength);
        c.Link = box;
        c.Flags |= cfSameRow;
        return c;
    }
    TConfigControl &Number(const QString &name, const QString &caption, int min, int max,
                           const QString &suffix)
    {
        TConfigControl &c = Add(K::Number, name, caption);
        c.Min = min;
        c.Max = max;
        c.Suffix = suffix;
        return c;
    }
    TConfigControl &Radio(const QString &name, const QString &caption, QList<TConfigChoice> choices)
    {
        TConfigControl &c = Add(K::Radio, name, caption);
        c.Choices = std::move(choices);
        return c;
    }
    // Only the address of the built-in colour's function is kept; it is not called while the table
    // is built. The panel is the control's own name unless the caller replaces it, as Color1Page
    // does for two colours that share one.
    TConfigControl &Colour(const QString &name, const QString &caption, quint32 (*builtIn)(bool))
    {
        TConfigControl &c = Add(K::Colour, name, caption);
        c.Panel = name;
        c.BuiltInColour = builtIn;
        return c;
    }

    // Searches what has been added so far, by exact name. It serves callers whose helper returns
    // no reference, such as HCoverPage after CoverGroup. A wrong name throws, and does so on the
    // first use of the tables.
    TConfigControl &Find(const QString &name)
    {
        for (TConfigControl &c : m_controls)
            if (c.Name == name)
                return c;
        throw std::logic_error("no such control");
    }

private:
    std::vector<TConfigGroup> &m_groups;
    std::vector<TConfigControl> &m_controls;
    P m_page = P::Basic;
    int m_group = -1;
};

// The four print items of a report. The module code goes into the names, so "KPLN" gives
// "ChkKPLNNKaiTitle"; as the setting is found through the name, the code must be spelled as the
// settings have it. A filled nthTitle replaces the composed caption of the first item only.
void PrintItems(Builder &b, const QString &x, const QString &report, const QString &nthTitle)
{
    b.Check(u"Chk" + x + u"NKaiTitle",
            nthTitle.isEmpty() ? report + u"に第ｎ回タイトル印字を行う" : nthTitle);
    b.Check(u"Chk" + x + u"KojiName", report + u"に$$名の印字を行う");
    b.Check(u"Chk" + x + u"JigoKbn", report + u"に事業区分の印字を行う");
    b.Check(u"Chk" + x + u"KojiKbn", report + u"に工事区分の印字を行う");
}

// "帳票名称を変更する" with its title edit, then the four print items of a module's report.
void TitlePattern(Builder &b, const QString &x, const QString &report, const QString &nthTitle)
{
    b.Check(u"Chk" + x + u"CalcName", S(u"帳票名称を変更する"));
    // The link repeats the name of the box added just before; both must be built from the same
    // code or the edit would point at no control.
    b.LinkedEdit(u"Edt" + x + u"CalcName", u"Chk" + x + u"CalcName", 40).Flags |=
        cfBlankShowsDefault;
    PrintItems(b, x, report, nthTitle);
}

// The page has two groups without a caption; only the second has a name.
void BasicPage(Builder &b)
{
    b.Page(P::Basic);
    b.Group(u"");
    b.Check(S(u"ChkBasicSktnAuto"), S(u"測点間距離の自動計算を行う"));
    // The number has no caption of its own: cfSameRow puts it beside the check box before it,
    // whose text explains it.
    b.Number(S(u"EudBasicSktnKyori"), QString(), 0, 10000, S(u" m")).Flags |= cfSameRow;
    b.Combo(S(u"CmbBasicSysDefObjType"), S(u"貼り付ける図の大きさ"),
            Ints({{u"参照図(部分)", 0}, {u"詳細図(Ａ４)", 1}}));
    b.Check(S(u"ChkBasicSysMarumeHint"), S(u"元設計数量総括表で丸めのヒント表示を行う"));
    b.Check(S(u"ChkBasicSysCopyName"), S(u"コピー作成時に「～コピー」付加する"));
    b.Check(S(u"ChkBasicSysAutoCGG"), S(u"種別作成時に一般計算書を自動生成する"));
    b.Check(S(u"ChkBasicSysHintComment"), S(u"付箋の状態に連動してコメントのヒント表示を行う"));
    b.Check(S(u"ChkBasicSysAutoLsItem"), S(u"計算書を追加した場合に自動起動する"));
    b.Check(S(u"ChkBasicSysAnsCaseSensitive"), S(u"算式内の変数の大文字小文字を区別する"));
    b.Check(S(u"ChkBasicSumMPlanNumCal"),
            S(u"変更設計の差が設計表示単位未満の場合は元設計数量を変更設計数量とする"));
    b.Combo(S(u"CmbBasicSumStyle_08000"), S(u"変更設計の差"),
            Ints({{u"変更設計の差は元設計数量と変更設計数量を使用する", 0},
                  {u"変更設計の差は元計算数量と変更出来高数量を使用する", 1},
                  {u"変更設計の差は元設計数量と変更出来高数量を使用する", 2}}));
    b.Check(S(u"ChkBasicMarumeLv6SaibLink"),
            S(u"「細別丸めに連動する」 を代価表作成時のデフォルトとする"));
    // The reference is kept only to set the link, before the next Check can move the vector. The
    // link on a combo does not change how its setting is found, since Build looks at it for edits
    // only.
    TConfigControl &mode =
        b.Combo(S(u"CmbBasicMarumeLv6LinkMode"), S(u"連動する数位"),
                Ints({{u"細別の数位の１位下位", 1}, {u"細別の数位と同じ数位", 0}}));
    mode.Link = S(u"ChkBasicMarumeLv6SaibLink");
    b.Check(S(u"ChkBasicMarumeLv6SuryCopy"),
            S(u"計算数量転記を行う際に、「材料数量」の丸め設定を「総括数量」の丸め設定（その他）"
              u"に連動する"));
    b.Check(S(u"ChkBasicSysZQDClose"), S(u"終了時に設計書を閉じる"));
    b.Group(u"", 0, {}, u"PnlBasic2");
    b.Check(S(u"ChkBasicSysNotify"), S(u"重要なアップデートやお知らせの有無を自動でチェックする"));
}

void HeaderPage(Builder &b)
{
    b.Page(P::Header);
    b.Group(u"帳票名称");
    b.Combo(S(u"CmbCalcNameDefName"), S(u"帳票名称"), Ints({{u"規定帳票名称", 0}, {u"細別名", 1}}));
    b.Group(u"印刷する項目");
    b.Check(S(u"ChkPrintDefaultName"), S(u"規定帳票名称"));
    b.Check(S(u"ChkPrintPageNo"), S(u"ページ番号"));
    b.Combo(S(u"CmbPrintPageNoPosition"), QString(), Ints({{u"右上", 0}, {u"中央下", 1}})).Flags |=
        cfSameRow;
    b.Check(S(u"ChkPrintSerialNo"), S(u"仮番号（左下固定）"));
    b.Check(S(u"ChkPrintCompanyName"), S(u"会社名"));
    b.LinkedEdit(S(u"EdtPrintCompanyName"), S(u"ChkPrintCompanyName"), 30);
    b.Combo(S(u"CmbPrintA3PageCount"), S(u"Ａ３用紙１枚のページ数"),
            Ints({{u"１ページ", 1}, {u"２ページ", 2}}));
    b.Group(u"表紙・目次・中表紙");
    b.Check(S(u"ChkPrintPageNoHHT"), S(u"表紙にページを印刷する"));
    b.Check(S(u"ChkPrintPageNoHMT"), S(u"目次にページを印刷する"));
    b.Check(S(u"ChkPrintPageNoHNT"), S(u"中表紙にページを印刷する"));
}

// The number g is both the suffix of the names and the column. 0 gives "CmbBasicSumAStyle_0" in
// the left column, 1 gives "CmbBasicSumAStyle_1" in the next one.
void SummaryGroup(Builder &b, int g, const QString &caption, const QString &summary)
{
    const QString n = QString::number(g);
    b.Group(caption, g);
    b.Combo(u"CmbBasicSumAStyle_" + n, S(u"様式"), Ints({{u"縦様式", 0}, {u"横様式", 1}}));
    b.Check(u"ChkBasicSumA2Line_" + n, summary + u"を２段印字にする");
    b.Check(u"ChkBasicSumADspCode_" + n, summary + u"でコードの表示を行う");
    b.Check(u"ChkBasicSumADspLvl6_" + n, summary + u"にレベル6の表示を行う");
    // The caption opens a bracket that the suffix closes behind the edit field, so the two texts
    // have to be changed together.
    TConfigControl &name = b.Edit(u"EdtBasicSumALvl6Name_" + n, S(u"（レベル6の名称"), 40);
    name.Suffix = S(u"）");
    name.Flags |= cfBlankShowsDefault | cfBlankStoresDefault;
    b.Radio(u"RdoBasicSumADspMSSK_" + n, S(u"数量の表示"),
            Ints({{u"計算表示単位", 0}, {u"設計表示単位", 1}, {u"両方", 2}}));
}

// The summary groups come last because each call opens a group of its own; a control added after
// them would fall into the second of these.
void Calc1Page(Builder &b)
{
    b.Page(P::Calc1);
    b.Group(u"数量総括表");
    b.Combo(S(u"CmbBasicNumPosition"), S(u"数量の位置"),
            Ints({{u"今回を下段", 0}, {u"前回を下段", 1}}));
    b.Check(S(u"ChkBasicAbsoluteVal"), S(u"単位が式の場合に増減を絶対値で表現する"));
    b.Check(S(u"ChkBasicUnitOutput"), S(u"工種、種別の単位および数値を出力しない"));
    b.Check(S(u"ChkBasicSumStyle_6"), S(u"契約数量版を使用する"));
    b.Check(S(u"ChkBasicSumMStyleA4"), S(u"元設計数量総括表をＡ４様式にする"));
    b.Group(u"印刷する項目", 1);
    b.Check(S(u"ChkBasicKojiName"), S(u"数量総括表に$$名の印字を行う"));
    b.Check(S(u"ChkBasicNKaiTitle"), S(u"数量総括表に第ｎ回タイトル印字を行う"));
    b.Check(S(u"ChkBasicJigoKbn"), S(u"数量総括表に事業区分の印字を行う"));
    b.Check(S(u"ChkBasicKojiKbn"), S(u"数量総括表に工事区分の印字を行う"));
    b.Check(S(u"ChkBasicDefJigoKoji"), S(u"事業区分、工事区分は主体系名を印字する"));
    SummaryGroup(b, 0, S(u"設計数量総括表"), S(u"設計数量総括表"));
    SummaryGroup(b, 1, S(u"工種数量総括表"), S(u"工種数量総括表"));
}

void Calc2Page(Builder &b)
{
    b.Page(P::Calc2);
    b.Group(u"数量集計表");
    const char16_t *names[] = {u"縦細別集計　横様式", u"横細別集計　横様式", u"縦細別集計　縦様式",
                               u"横細別集計　縦様式"};
    QList<TConfigChoice> styles;
    // The stored value is a sheet kind code whose variant sits above the low eight bits: 0, 0x100,
    // 0x200 and 0x300 for the four names. The order of the names therefore fixes their values, and
    // a new style belongs at the end.
    for (int v = 0; v < 4; ++v)
        styles.push_back(
            {S(names[v]), SheetKindCode(SetSheetKindVariant(skQuantityTally, v << 8))});
    b.Combo(S(u"CmbBasicSumGStyle"), S(u"様式"), styles).Flags |= cfNoMatchFirst;
    b.Group(u"計算書");
    b.Check(S(u"ChkBasicCalComPutEverName"),
            S(u"印刷時に頁を跨ぐ場合は２頁目以降にも名称と規格を出力する"));
    b.Check(S(u"ChkBasicCalComPutSepComma"), S(u"印刷時に算式を３桁カンマ区切りで出力する"));
}

// Enabled while Box is unchecked.
void InverseLinked(TConfigControl &c, const QString &box)
{
    c.Flags |= cfLinkInverse;
    c.Link = box;
}

// The value is the number of lines itself, 3 or 4, not a list position.
QList<TConfigChoice> BlockLines()
{
    return Ints({{u"３行", 3}, {u"４行", 4}});
}

// Three of the groups pair a box that drops all separator lines with one that drops only the last.
// The second is linked inversely to the first, since a choice about the last line matters only
// while separators are printed.
void Calc3Page(Builder &b)
{
    b.Page(P::Calc3);
    b.Group(u"一般計算書");
    b.Check(S(u"ChkBasicCalCGSabtLine"), S(u"細別毎の区切り線は入れない"));
    InverseLinked(b.Check(S(u"ChkBasicCalCGLastLine"), S(u"最終細別の区切り線は入れない")),
                  S(u"ChkBasicCalCGSabtLine"));
    b.Combo(S(u"CmbBasicCalCGBlckLine"), S(u"最小行数"), BlockLines());
    b.Check(S(u"ChkBasicCalCGPrnDiff"), S(u"算式の差分を２段印刷する")).Flags |= cfChangeDesignOnly;
    b.Edit(S(u"EdtBasicCalCGCommon"), S(u"共通計算頁の名称"), 30);
    b.Check(S(u"ChkBasicCalCGCommonA4Style"), S(u"共通計算頁をＡ４様式で出力する"));
    b.Group(u"単位数量計算書");
    b.Check(S(u"ChkBasicCalCUZairLine"), S(u"材料の区切り線は入れない"));
    InverseLinked(b.Check(S(u"ChkBasicCalCULastLine"), S(u"最終材料の区切り線は入れない")),
                  S(u"ChkBasicCalCUZairLine"));
    b.Combo(S(u"CmbBasicCalCUBlckLine"), S(u"最小行数"), BlockLines());
    b.Check(S(u"ChkBasicCalCUPrnDiff"), S(u"算式の差分を２段印刷する")).Flags |= cfChangeDesignOnly;
    b.Group(u"代価表", 1);
    b.Check(S(u"ChkBasicCalCPZairLine"), S(u"材料の区切り線は入れない"));
    InverseLinked(b.Check(S(u"ChkBasicCalCPLastLine"), S(u"最終材料の区切り線は入れない")),
                  S(u"ChkBasicCalCPZairLine"));
    b.Combo(S(u"CmbBasicCalCPBlckLine"), S(u"最小行数"), BlockLines());
    b.Check(S(u"ChkBasicCalCPPrnDiff"), S(u"算式の差分を２段印刷する")).Flags |= cfChangeDesignOnly;
    b.Check(S(u"ChkBasicCalCPPrnUStyle"), S(u"単位数量計算書様式で出力する"));
    b.Group(u"図形計算書", 1);
    b.Check(S(u"ChkBasicCalF1Count"), S(u"ヶ所数が１の場合には×１しない"));
    b.Group(u"共通計算書", 1);
    b.Check(S(u"ChkBasicCalHFLastLine"), S(u"算式最終の区切り線は入れない"));
    b.Group(u"平均距離計算", 1);
    b.Check(S(u"ChkBasicCalXAvrVal"), S(u"平均距離の合計を出力する"));
    b.Group(u"汎用計算表", 1);
    b.Check(S(u"ChkBasicCalCCGPrnGuide"), S(u"算式、ガイダンスを出力する"));
}

// Each row of the table makes a pair: "Add" gives the box "ChkSansikiReplaceAdd" and beside it the
// combo "CmbSansikiReplaceAdd" with the notations to choose from. The second group has one box per
// function, whose name serves as caption and as end of the control's name.
void SansikiPage(Builder &b)
{
    b.Page(P::Sansiki);
    b.Group(u"算式の表記");
    const struct
    {
        const char16_t *name;
        const char16_t *caption;
        // An initializer_list does not own its elements. The arrays behind these live as long as
        // the table in this function, so the lists must not be kept beyond it; Texts copies the
        // strings out.
        std::initializer_list<const char16_t *> items;
        // False where the list holds the same word in both cases: "PAI" and "pai" are two
        // different choices and could not be told apart if case were ignored.
        bool ignoreCase;
    } rows[] = {
        {u"Add", u"加算の表記を置換える", {u"+", u"＋"}, true},
        {u"Sub", u"減算の表記を置換える", {u"-", u"－"}, true},
        {u"Mul", u"乗算の表記を置換える", {u"*", u"＊", u"×"}, true},
        {u"Div", u"除算の表記を置換える", {u"/", u"／", u"÷"}, true},
        {u"Eql", u"代入の表記を置換える", {u"=", u"＝"}, true},
        {u"Pai", u"円周率の表記を置換える", {u"π", u"PAI", u"pai"}, false},
        {u"Sqr", u"平方根の表記を置換える", {u"√", u"SQRT", u"sqrt"}, false},
        {u"Cbr", u"立方根の表記を置換える", {u"3√", u"CBR", u"cbr"}, false},
    };
    for (const auto &r : rows) {
        const QString box = u"ChkSansikiReplace" + S(r.name);
        b.Check(box, S(r.caption)).Flags |= cfReplaceSwitch;
        TConfigControl &c = b.Combo(u"CmbSansikiReplace" + S(r.name), QString(), Texts(r.items));
        // The cast gives both branches of the conditional the same unsigned type, so that the
        // result can be joined with the other flags.
        c.Flags |= cfReplaceText | cfSameRow | cfNoMatchFirst |
                   (r.ignoreCase ? quint32(cfIgnoreCase) : 0u);
        c.Link = box;
    }
    b.Group(u"出力しない関数", 1);
    for (const char16_t *f :
         {u"IF", u"ROUND", u"ROUNDUP", u"ROUNDDOWN", u"MIN", u"MAX", u"INT", u"FIX", u"ABS"})
        b.Check(u"ChkSansikiNoDisp" + S(f), S(f));
}

// Adds the three figure settings and no margins; those come from FontMarginsLines. The code x is
// "Print" or "Excel" and keeps the settings of the two outputs apart.
void FigureAndMargins(Builder &b, const QString &x)
{
    // The stored value is a bool, unlike the integers of the other radios. The small "rdo" is a
    // prefix of its own in ConfigSettingOf, which compares prefixes with regard to case.
    b.Radio(u"rdo" + x + u"FigMetafile", S(u"図形の出力"),
            {{S(u"ビットマップで出力"), false}, {S(u"メタファイルで出力"), true}});
    b.Combo(u"Cmb" + x + u"FigQuality", S(u"図形の品質"), FigureQuality());
    b.Combo(u"Cmb" + x + u"FigColor", S(u"図形の色設定"), FigureColour());
}

// The same six settings for print and for Excel, told apart by x: "EudPrintMarginTop" and
// "EudExcelMarginTop". The font is stored as its name, the positions as whole millimetres from 0
// to 30.
void FontMarginsLines(Builder &b, const QString &x)
{
    b.Combo(u"Cmb" + x + u"DefaultFont", S(u"デフォルトフォント"), PrintFonts()).Flags |=
        cfNoMatchFirst;
    b.Number(u"Eud" + x + u"MarginTop", S(u"上余白（mm）"), 0, 30, S(u" mm"));
    b.Number(u"Eud" + x + u"MarginLeft", S(u"左余白（mm）"), 0, 30, S(u" mm"));
    b.Number(u"Eud" + x + u"HeaderPos", S(u"ヘッダ位置（mm）"), 0, 30, S(u" mm"));
    b.Number(u"Eud" + x + u"FooterPos", S(u"フッタ位置（mm）"), 0, 30, S(u" mm"));
    b.Combo(u"Cmb" + x + u"LineStyle", S(u"罫線太さ"), LineStyles());
}

// Two groups, so that the figure settings stand apart from the named group with font, margins and
// lines.
void Print1Page(Builder &b)
{
    b.Page(P::Print1);
    b.Group(u"図形");
    FigureAndMargins(b, S(u"Print"));
    b.Group(u"その他の印刷", 0, {}, u"PnlPrintEtc");
    FontMarginsLines(b, S(u"Print"));
}

// The groups need not come in column order: the third one goes back to column 0 after the second
// has gone to column 1.
void ExcelPage(Builder &b)
{
    b.Page(P::Excel);
    b.Group(u"図形");
    b.Check(S(u"ChkExcelFigObject"), S(u"オブジェクト優先で出力")).Note =
        S(u"注)図形の回転はサポートされません。");
    FigureAndMargins(b, S(u"Excel"));
    TConfigControl &morla = b.Check(S(u"ChkExcelMorlaCalc"), S(u"算式をMORLAカルク形式で出力"));
    // A hidden control stays in the table, so Build still resolves its setting and indexes its
    // name.
    morla.Flags |= cfHidden | cfLoadUnchecked;
    morla.Note = S(u"注)ExcelにMORLAカルクをアドインする必要があります。");
    b.Group(u"その他の出力", 1, {}, u"PnlExcelEtc");
    FontMarginsLines(b, S(u"Excel"));
    b.Group(u"Excelファイルのプロパティ");
    b.Check(S(u"ChkExcelDocProperty"), S(u"作成者情報を設定する"));
    // One box governs this edit and the next, so each keeps its own caption and row instead of
    // using LinkedEdit. With the link set they count as texts of a box all the same:
    // "ExcelDocAuthorBuf" is tried before "ExcelDocAuthor".
    b.Edit(S(u"EdtExcelDocAuthor"), S(u"作成者"), 40).Link = S(u"ChkExcelDocProperty");
    b.Edit(S(u"EdtExcelDocCompany"), S(u"会社"), 40).Link = S(u"ChkExcelDocProperty");
}

// Each colour carries its own built-in function; name and function have to be changed as a pair.
void SrkbPage(Builder &b)
{
    b.Page(P::SRKB);
    b.Group(u"数量の有無");
    b.Check(S(u"ChkBasicVolExist"), S(u"有無で出力する"));
    b.Combo(S(u"CmbBasicVolExistStyle"), S(u"様式"),
            Ints({{u"有無様式で出力", 0}, {u"○×様式で出力", 1}}));
    b.Group(u"色の設定", 1);
    b.Colour(S(u"PnlSRKBColorBackOnlyDisplay"), S(u"表示のみ項目の色"),
             &GetSRKBColorBackOnlyDisplay);
    b.Colour(S(u"PnlSRKBColorBackNeedUB"), S(u"内訳書または別紙が必要"), &GetSRKBColorBackNeedUB);
    b.Colour(S(u"PnlSRKBColorBackSelectSKB"), S(u"数量区分が選択可能"), &GetSRKBColorBackSelectSKB);
    b.Colour(S(u"PnlSRKBColorBackSelectUB"), S(u"内訳書または別紙が選択可能"),
             &GetSRKBColorBackSelectUB);
}

void RenkPage(Builder &b)
{
    b.Page(P::RENK);
    b.Group(u"連携データ");
    b.Combo(S(u"CmbRenkeiWari"), S(u"割戻しの設定"), Ints({{u"単価割り戻し", 0}}));
    b.Combo(S(u"CmbRenkeiForm"), S(u"データ形式"), Ints({{u"XML形式", 0}, {u"CSV形式", 1}}));
    b.Combo(S(u"CmbRenkeiSP"), S(u"スペシャル"), Ints({{u"コード手入力", 0}, {u"自動採番", 1}}));
    b.Group(u"工種の選択・非選択");
    b.Check(S(u"ChkRenkeiTrSelect"), S(u"再計算で工種の非選択、選択をセットする"));
    b.Check(S(u"ChkRenkeiOnlySelect"), S(u"再計算の対象を選択工種のみにする"));
    b.Check(S(u"ChkRenkeiSlctTypCG"), S(u"一般計算書の各細別の数量が変数の場合にのみ対象とする"));
    b.Check(S(u"ChkRenkeiSlctTypCP"), S(u"代価表の各材料の数量が変数の場合にのみ対象とする"));
}

// The schedule gets the whole title pattern, while the second report has only the box and the
// title edit, without print items.
void KplnPage(Builder &b)
{
    b.Page(P::KPLN);
    b.Group(u"印刷する項目");
    TitlePattern(b, S(u"KPLN"), S(u"工程表"), QString());
    b.Group(u"同時に印刷する項目（標準施工量）");
    b.Check(S(u"ChkUTNKCalcName"), S(u"帳票名称を変更する"));
    b.LinkedEdit(S(u"EdtUTNKCalcName"), S(u"ChkUTNKCalcName"), 40).Flags |= cfBlankShowsDefault;
    b.Group(u"バーチャート", 1);
    b.Combo(S(u"CmbKPLNBarChart"), S(u"印刷するバーチャートの種類"),
            Ints({{u"週別", 0}, {u"月別", 1}}));
    b.Combo(S(u"CmbKPLNCtrlBase"), S(u"基準設定"), Ints({{u"通算日数", 0}, {u"カレンダー", 1}}));
    b.Check(S(u"ChkKPLNCriPath"), S(u"クリティカルパス検索")).Flags |= cfHidden;
    TConfigControl &mark = b.LinkedEdit(S(u"EdtKPLNCriPathChr"), S(u"ChkKPLNCriPath"), 2);
    // The flags are added to those already there, because LinkedEdit has set cfSameRow; a plain
    // assignment would lose it.
    mark.Flags |= cfHidden | cfBlankShowsDefault | cfBlankDefaultOnExit;
    b.Group(u"色の設定", 1);
    b.Colour(S(u"PnlKPLNColorCRest"), S(u"抑制期間の色"), &GetColorCRest);
    b.Colour(S(u"PnlKPLNColorCMsDt"), S(u"今回施工日の色"), &GetColorCMsDt);
    b.Colour(S(u"PnlKPLNColorCZenk"), S(u"前回施工日の色"), &GetColorCZenk);
}

// The first group renames the reports, each with a box and an edit linked to it; the second holds
// what is printed in them. The last group is hidden, and Builder::Add passes that on to its
// controls.
void GcstPage(Builder &b)
{
    b.Page(P::GCST);
    b.Group(u"帳票名称を変更する");
    const struct
    {
        const char16_t *code;
        const char16_t *caption;
    } names[] = {{u"KGM", u"鏡"},
                 {u"UWK", u"設計内訳書"},
                 {u"TNK", u"単価表"},
                 {u"TRK", u"登録単価"},
                 {u"SKJ", u"工場管理費内訳"},
                 {u"SKK", u"共通仮設費内訳"},
                 {u"SGK", u"現場管理費内訳"},
                 {u"SIK", u"一般管理費等内訳"}};
    // The box name is kept in a variable because it is needed twice, as the name of the box and as
    // the link of the edit: "ChkGCSTPrnNameKGM" goes with "EdtGCSTPrnNameKGM".
    for (const auto &n : names) {
        const QString box = u"ChkGCSTPrnName" + S(n.code);
        b.Check(box, S(n.caption));
        b.LinkedEdit(u"EdtGCSTPrnName" + S(n.code), box, 40);
    }
    b.Check(S(u"ChkGCSTCalcName"), S(u"概算工事費算出表"));
    // This pair stands outside the loop because its names follow another pattern: the edit ends in
    // 1, the box does not. The setting is tried as "GCSTCalcName1Buf", then "GCSTCalcNameBuf1",
    // then "GCSTCalcName1".
    b.LinkedEdit(S(u"EdtGCSTCalcName1"), S(u"ChkGCSTCalcName"), 40);
    b.Group(u"印刷する項目の設定", 1);
    // Only the print items are wanted here; the box and edit for the report's title are already in
    // the first group.
    PrintItems(b, S(u"GCST"), S(u"概算工事費算出表"), QString());
    b.Check(S(u"ChkGCSTPrnStyle"), S(u"概算工事費算出表に工事費率の印字を行う"));
    b.Check(S(u"ChkGCSTTNKCode"), S(u"単価表にコードの印字を行う"));
    b.Check(S(u"ChkGCSTTNKKind"), S(u"単価表に単価の種類の印字を行う"));
    b.Check(S(u"ChkGCSTTNKSpt"), S(u"単価表に施工パッケージ単価の下位構成表の印字を行う"));
    b.Check(S(u"ChkGCSTTRKTekiyo"), S(u"登録単価に摘要の印字を行う"));
    b.Check(S(u"ChkGCSTPageNo"), S(u"帳票別にページ番号の印字を行う"));
    // Older print settings, still carried.
    b.Group(u"", 0, {}, u"PnlGCSTOLD", true);
    b.Check(S(u"ChkUTNGCalcName"), S(u"帳票名称を変更する"));
    b.LinkedEdit(S(u"EdtUTNGCalcName"), S(u"ChkUTNGCalcName"), 40).Flags |= cfBlankShowsDefault;
    // Without a link the plain name "GCSTCalcName2" is tried first, the other way round than for
    // the linked edit of number 1.
    b.Edit(S(u"EdtGCSTCalcName2"), QString(), 40);
    TConfigControl &brk = b.Radio(S(u"rdoGCSTPrnBreak"), QString(),
                                  Ints({{u"工事全体", 0}, {u"種別毎", 1}, {u"工種毎", 2}}));
    brk.Min = 2; // any other stored value checks "工種毎"
}

void ZcalPage(Builder &b)
{
    b.Page(P::ZCAL);
    b.Group(u"印刷する項目");
    TitlePattern(b, S(u"ZCAL"), S(u"材料集計表"), QString());
}

void DokoPage(Builder &b)
{
    b.Page(P::DOKO);
    b.Group(u"印刷する項目");
    TitlePattern(b, S(u"DOKO"), S(u"残土集計表"), S(u"残土集計表表に第ｎ回タイトル印字を行う"));
    // Three headings for three columns: nothing above the soil names, then the rate for cutting
    // and the rate for filling.
    b.Group(u"土量変化率", 1, {QString(), S(u"掘削／床掘"), S(u"盛土／埋戻し")});
    const char16_t *soils[] = {u"砂質土及び砂", u"粘性土", u"レキ質土", u"軟岩Ⅰ",
                               u"軟岩Ⅱ",        u"中硬岩", u"硬岩Ⅰ",    u"岩魂・玉石"};
    // Every soil has a cutting rate, numbered 1 to 8 in the names, but only the first three have a
    // filling rate. A soil inserted in the middle would shift the numbers and with them the
    // settings.
    for (int i = 0; i < 8; ++i) {
        TConfigControl &cut = b.Edit(u"EdtDOKODoryoRate" + QString::number(i + 1), S(soils[i]), 11);
        // Has to be done before the filling edit is added, which may move the vector and leave
        // this reference invalid.
        cut.Flags |= cfRate | cfRightAligned | cfNoInputMethod;
        if (i < 3) {
            TConfigControl &fill =
                b.Edit(u"EdtDOKOMoriDoryoRate" + QString::number(i + 1), QString(), 11);
            fill.Flags |= cfRate | cfRightAligned | cfNoInputMethod | cfSameRow;
        }
    }
}

// Group names are not unique: "PnlUISLKomk" is used in column 0 and again in column 1. A control
// refers to its group by index, which stays unambiguous.
void UislPage(Builder &b)
{
    b.Page(P::UISL);
    b.Group(u"様式", 0, {}, u"PnlUISLForm");
    b.Check(S(u"ChkUISLFormQOB"), S(u"シノベ県版数量集計表様式（案）を使用する"));
    b.Group(u"様式", 0, {}, u"PnlUISLGyo");
    b.Check(S(u"ChkUISLFormGYO"), S(u"業務支援数量総括表を使用する"));
    b.Group(u"印刷する項目", 0, {}, u"PnlUISLKomk");
    TitlePattern(b, S(u"UISL"), S(u"入力支援リスト"), QString());
    b.Check(S(u"ChkUISLDspNorCode"), S(u"コードの表示を行う(標準工種)"));
    b.Check(S(u"ChkUISLDspSpcCode"), S(u"コードの表示を行う(スペシャル)"));
    b.Check(S(u"ChkUISLDspPER"), S(u"単位当り数量欄を表示する"));
    b.Group(u"表示する項目", 1, {}, u"PnlUISLKomk");
    const struct
    {
        const char16_t *box;
        const char16_t *edit;
        const char16_t *caption;
    } names[] = {{u"NorName", u"NorName", u"標準工種の表示を行う"},
                 {u"CopName", u"CopName", u"標準工種複写の表示を行う（同一種別）"},
                 {u"RefName", u"RefName", u"標準工種複写の表示を行う（他種別）"},
                 {u"SpcName", u"SpcName", u"スペシャルの表示を行う"}};
    for (const auto &n : names) {
        b.Check(u"ChkUISLDsp" + S(n.box), S(n.caption));
        TConfigControl &e = b.Edit(u"EdtUISL" + S(n.edit), QString(), 4);
        // Placed beside its box but not linked to it, so the setting is looked up under the plain
        // name first, for example "UISLNorName".
        e.Flags |= cfSameRow | cfBlankShowsDefault;
    }
    b.Edit(S(u"EdtUISLLvl6Name"), S(u"レベル6の名称"), 40).Flags |= cfBlankShowsDefault;
    b.Check(S(u"ChkUISLSekiNum"), S(u"積算システムからの数値を表示する"));
    b.Check(S(u"ChkUISLDiffSeki"), S(u"数値が変更された工種のみ出力する")).Link =
        S(u"ChkUISLSekiNum");
    b.Check(S(u"ChkUISLDspNum"), S(u"工事、工種、種別の単位および数値を出力しない"));
    b.Check(S(u"ChkUISLDspTaikei"), S(u"レベル6の体系フラグを表示しない"));
    b.Check(S(u"ChkUISLCalcNum"), S(u"計算数量欄を表示する"));
    b.Check(S(u"ChkUISLDspNoRenLv6"), S(u"積算システムに連携しないレベル６を表示する"));
    b.Combo(S(u"CmbUISLSize"), S(u"サイズ"), Ints({{u"A4", 0}, {u"A3", 1}})).Flags |= cfHidden;
    b.Combo(S(u"CmbUISLStyle"), S(u"印字形式"), Ints({{u"1段印字", 0}, {u"2段印字", 1}})).Flags |=
        cfHidden;
}

// Three print patterns times ten sheet kinds give 30 controls in one group, from "Print_HHT_01" to
// "Print_CPD_03". The pattern is the outer loop, so the ten kinds of one pattern follow each
// other.
void Print2Page(Builder &b)
{
    b.Page(P::Print2);
    b.Group(u"印刷時の出力設定");
    const struct
    {
        const char16_t *code;
        const char16_t *name;
    } kinds[] = {{u"HHT", u"表紙"},           {u"HFT", u"中表紙"},
                 {u"HMT", u"目次"},           {u"AM0", u"元設計数量総括表"},
                 {u"AS0", u"設計数量総括表"}, {u"AK0", u"工種数量総括表"},
                 {u"SG0", u"数量集計表"},     {u"CGG", u"一般計算書"},
                 {u"CUU", u"単位数量計算書"}, {u"CPD", u"代価表"}};
    const QStringList texts = ConfigOutputChoices();
    for (int pattern = 1; pattern <= 3; ++pattern)
        for (const auto &k : kinds) {
            TConfigControl &c = b.Add(
                K::Output, u"Print_" + S(k.code) + QString::asprintf("_%02d", pattern), S(k.name));
            // Only the tally sheet "SG0" is offered the third choice, which depends on several
            // general calculation sheets being present; the other kinds are either printed or not.
            const int offered = QStringView(k.code) == u"SG0" ? 3 : 2;
            for (int i = 0; i < offered; ++i)
                c.Choices.push_back({texts[i], i});
            // For this kind of control Min holds the number of the pattern, 1 to 3, and is no
            // lower bound.
            c.Min = pattern;
        }
}

void Color1Page(Builder &b)
{
    b.Page(P::Color1);
    b.Group(u"色の設定（画面）");
    b.Colour(S(u"PnlColorBackOnlyDisplay"), S(u"表示のみ項目の色"), &GetColorBackOnlyDisplay);
    b.Colour(S(u"PnlColorFontMemo"), S(u"メモ欄のフォント色"), &GetColorFontMemo).Flags |=
        cfFontColour;
    b.Colour(S(u"PnlColorInfoBack"), S(u"入力必須項目の色"), &GetColorInfoBack);
    b.Colour(S(u"PnlColorFontNum"), S(u"数値欄のフォント色"), &GetColorFontNum).Flags |=
        cfFontColour;
    b.Group(u"色の設定（印刷・EXCEL出力）");
    // Font colour and background colour of the printed memo are two controls with two settings,
    // but both name the panel "PnlColorPMemo" in place of their own.
    TConfigControl &font = b.Colour(S(u"PnlColorFontPMemo"), S(u"メモ欄"), &GetColorFontPMemo);
    font.Flags |= cfFontColour;
    font.Panel = S(u"PnlColorPMemo");
    b.Colour(S(u"PnlColorBackPMemo"), S(u"メモ欄"), &GetColorBackPMemo).Panel = S(u"PnlColorPMemo");
    b.Group(u"体系ツリー", 1);
    b.Colour(S(u"PnlColorFontTrStdCpy"), S(u"標準体系のコピー"), &GetColorFontTrStdCpy).Flags |=
        cfFontColour;
    b.Colour(S(u"PnlColorFontTrSpcNod"), S(u"スペシャル"), &GetColorFontTrSpcNod).Flags |=
        cfFontColour;
    b.Group(u"元設計数量総括表", 1);
    b.Colour(S(u"PnlColorFontSumMInp"), S(u"手入力"), &GetColorFontSumMInp).Flags |= cfFontColour;
    b.Colour(S(u"PnlColorFontSumMRen"), S(u"積算で入力"), &GetColorFontSumMRen).Flags |=
        cfFontColour;
}

// Forty palette entries without captions, "ColorPalette00" to "ColorPalette39"; the two digits are
// part of the name by which the setting is found.
void Color2Page(Builder &b)
{
    b.Page(P::Color2);
    b.Group(u"パレットの設定");
    for (int i = 0; i < 40; ++i)
        b.Add(K::Palette, QString::asprintf("ColorPalette%02d", i), QString());
}

// The row position has a name part of its own because the inner cover spells it differently: "NDi"
// for the font and column, "Ndi" for the row. ConfigControlIndex respects case, so both spellings
// must be kept.
void FontAndPlace(Builder &b, const QString &g, const QString &rowName)
{
    b.Combo(u"CmbCov_" + g + u"FontSize", S(u"フォントサイズ"), ConfigFontSizes());
    b.Check(u"ChkCov_" + g + u"FontType_Bold", S(u"太字"));
    b.Check(u"ChkCov_" + g + u"FontType_Italic", S(u"斜体")).Flags |= cfSameRow;
    b.Check(u"ChkCov_" + g + u"FontType_Line", S(u"下線")).Flags |= cfSameRow;
    b.Number(u"EudCov_" + g + u"Yoko", S(u"横位置（列）"), 1, 99, S(u" "));
    b.Combo(u"CmbCov_" + g + u"PositionYoko", QString(), Horizontal()).Flags |= cfSameRow;
    b.Number(u"EudCov_" + rowName + u"Tate", S(u"縦位置（行）"), 1, 99, S(u" "));
    b.Combo(u"CmbCov_" + rowName + u"PositionTate", QString(), Vertical()).Flags |= cfSameRow;
}

// One frame of the cover: the box that switches it on, one edit per title, then font and place. No
// control is returned, so a caller that wants to change one has to fetch it with Builder::Find.
void CoverGroup(Builder &b, const QString &g, const char16_t *frame, const char16_t *box,
                int column, QStringList titles, int titleMax)
{
    b.Group(frame, column);
    b.Check(u"ChkCov_" + g + u"AutoSet", S(box));
    for (const QString &t : titles)
        b.Edit(u"EdtCov_" + t, S(u"内容"), titleMax);
    FontAndPlace(b, g, g);
}

void HCoverPage(Builder &b)
{
    b.Page(P::HCover);
    CoverGroup(b, S(u"Dai"), u"表題", u"表題を出力する", 0, {S(u"DaiTitle")}, 0);
    CoverGroup(b, S(u"Sek"), u"設計名", u"設計名を出力する", 0,
               {S(u"SekTitle1"), S(u"SekTitle2"), S(u"SekTitle3")}, 0);
    CoverGroup(b, S(u"Gyo"), u"業務年度", u"業務年度を出力する", 1, {S(u"GyoTitle")}, 0);
    CoverGroup(b, S(u"Dte"), u"日付", u"年月を出力する", 1, {S(u"DteTitle")}, 40);
    // Must follow the date group's call, since Find sees only controls that have been added
    // already.
    b.Find(S(u"EdtCov_DteTitle")).Flags |= cfYearMonth;
    b.Check(S(u"ChkCov_DteWareki"), S(u"和暦で出力"));
    CoverGroup(b, S(u"Hat"), u"発注者名", u"発注者名を出力する", 2, {S(u"HatTitle")}, 0);
    CoverGroup(b, S(u"Cop"), u"会社名", u"会社名を出力する", 2, {S(u"CopTitle")}, 0);
}

// Paragraph number and heading each get the font and place controls of the cover frames, but
// without titles or a switch of their own.
void NCoverPage(Builder &b)
{
    b.Page(P::NCover);
    b.Group(u"");
    b.Check(S(u"ChkCov_NDiAutoSet"),
            S(u"事業区分名称、工事区分名称、工種名称、種別名称、一般計算書名称を出力する"));
    b.Group(u"段落番号");
    FontAndPlace(b, S(u"NDi"), S(u"Ndi"));
    b.Group(u"見出し名称", 1);
    FontAndPlace(b, S(u"NMd"), S(u"NMd"));
    b.Check(S(u"ChkCov_NMdLinkND"), S(u"位置を段落番号に合わせる"));
    b.Number(S(u"EudCov_NMdLinkSpc"), S(u"段落番号と見出し間の空白文字数"), 0, 99, S(u" "));
}

void MokujiPage(Builder &b)
{
    b.Page(P::Mokuji);
    b.Group(u"表題");
    b.Edit(S(u"EdtMTC_HeadTitle"), S(u"目次の表題の名称"), 40);
    b.Combo(S(u"CmbMTC_HeadFontSize"), S(u"フォントサイズ"), ConfigFontSizes());
    b.Check(S(u"ChkMTC_HeadFontType_Bold"), S(u"太字")).Flags |= cfSameRow;
    b.Check(S(u"ChkMTC_HeadFontType_Italic"), S(u"斜体")).Flags |= cfSameRow;
    b.Check(S(u"ChkMTC_HeadFontType_Line"), S(u"下線")).Flags |= cfSameRow;
    b.Combo(S(u"CmbMTC_HeadPosition"), S(u"横位置（列）"), Horizontal());
    b.Number(S(u"EudMTC_HeadTate"), S(u"縦位置（行）"), 1, 10, S(u" "));
    b.Group(u"目次");
    // The range from 1 to 5 matches the five heading rows made further down; the two belong
    // together.
    b.Number(S(u"EudMTC_OutLine"), S(u"アウトラインレベル（１～５）"), 1, 5, S(u" ")).Flags |=
        cfReadOnlyText;
    b.Combo(S(u"CmbMTC_DanrakuNoKind"), S(u"段落番号の番号の種類"),
            Ints({{u"１、２、３・・・・", 1},
                  {u"①、②、③・・・・", 2},
                  {u"Ⅰ、Ⅱ、Ⅲ・・・・", 3},
                  {u"ⅰ、ⅱ、ⅲ・・・・", 4},
                  {u"Ａ、Ｂ，Ｃ・・・・", 5},
                  {u"ア、イ、ウ・・・・", 6},
                  {u"イ、ロ、ハ・・・・", 7},
                  {u"無し", 8}}));
    b.Combo(S(u"CmbMTC_DanrakuNoAlignH"), S(u"段落番号の横位置"), Horizontal());
    b.Combo(S(u"CmbMTC_TabReader"), S(u"タブリーダの選択"),
            Ints({{u"無し", 1},
                  {u"・・・・・・・・・・", 2},
                  {u"－－－－－－－－－－", 3},
                  {u"――――――――――", 4}}));
    b.Check(S(u"ChkMTC_PageNoPut"), S(u"ページ番号を出力する"));
    b.Check(S(u"ChkMTC_PageNoRight"), S(u"ページ番号を右揃え"));
    // The headings match what the loop below lays out in one row: the caption, the level edit and
    // three combos, five columns in all.
    b.Group(u"見出し", 0,
            {QString(), S(u"目次"), S(u"段落番号の修飾"), S(u"開始"), S(u"見出しと工種の関連")});
    // One list per heading, with values that keep their meaning across the lists: 3 is the form
    // with dashes, which the first heading lacks. A value is therefore not a position; "第１章" is
    // fourth in its list but has the value 5.
    const QList<TConfigChoice> formats[] = {
        Ints({{u"１", 1}, {u"１．", 2}, {u"１章", 4}, {u"第１章", 5}}),
        Ints({{u"１", 1}, {u"１．１．", 2}, {u"１－１", 3}, {u"１節", 4}, {u"第１節", 5}}),
        Ints({{u"１", 1}, {u"１．１．１．", 2}, {u"１－１－１", 3}, {u"１項", 4}, {u"第１項", 5}}),
        Ints({{u"１", 1}, {u"１．１．１．１．", 2}, {u"１－１－１－１", 3}}),
        Ints({{u"１", 1}, {u"１．１．１．１．１．", 2}, {u"１－１－１－１－１", 3}}),
    };
    QList<TConfigChoice> starts;
    for (int n = 1; n <= 10; ++n)
        starts.push_back({QString::number(n), n});
    const QList<TConfigChoice> levels = ConfigWorkLevels();
    for (int k = 1; k <= 5; ++k) {
        const QString m = QString::number(k);
        // Adding k to the full-width zero gives the full-width digit, "見出し３" for 3. The sum is an
        // int and has to be cast back to a character.
        TConfigControl &lvl =
            b.Edit(u"EditMTC_MokujiLvl_M" + m, u"見出し" + QString(QChar(char16_t(u'０' + k))), 1);
        lvl.Flags |= cfLevelText | cfNoInputMethod;
        b.Combo(u"CmbMTC_DanrakuModify_M" + m, QString(), formats[k - 1]).Flags |= cfSameRow;
        b.Combo(u"CmbMTC_DanrakuSttNo_M" + m, QString(), starts).Flags |= cfSameRow;
        // Heading k is offered only the work levels from k - 1 down. The first can take all five,
        // the third starts at "工種毎" with the value 2, and the fifth has only "一般計算書" left.
        b.Combo(u"CmbMTC_Kosyu_M" + m, QString(), levels.mid(k - 1)).Flags |= cfSameRow;
    }
    b.Group(u"印刷設定（改ページの設定）", 1);
    b.Check(S(u"ChkMTC_PrintKaiPage"), S(u"見出し１が変わったら改ページする"));
    b.Group(u"中表紙印刷", 1);
    b.Check(S(u"ChkMTC_PrintHCvr_LvlI"), S(u"事業区分"));
    b.Check(S(u"ChkMTC_PrintHCvr_LvlJ"), S(u"工事区分"));
    b.Check(S(u"ChkMTC_PrintHCvr_LvlK"), S(u"工種"));
    b.Check(S(u"ChkMTC_PrintHCvr_LvlL"), S(u"種別"));
    b.Check(S(u"ChkMTC_PrintHCvr_CGG"), S(u"一般計算書"));
}

// The index maps a control's name to its position in the control vector, which must not be
// reordered after the index is filled.
struct Tables
{
    std::vector<TConfigGroup> groups;
    std::vector<TConfigControl> controls;
    QHash<QString, int> index;
};

// The local static is filled by the first call and kept until the program ends, so references into
// it stay valid. ConfigSettingOf runs during this initialisation and must not call Build, directly
// or through FindConfigControl, because entering it again before it is done is undefined.
const Tables &Build()
{
    static const Tables tables = [] {
        Tables t;
        Builder b(t.groups, t.controls);
        BasicPage(b);
        HeaderPage(b);
        Calc1Page(b);
        Calc2Page(b);
        Calc3Page(b);
        SansikiPage(b);
        Print1Page(b);
        Print2Page(b);
        ExcelPage(b);
        SrkbPage(b);
        RenkPage(b);
        KplnPage(b);
        GcstPage(b);
        ZcalPage(b);
        DokoPage(b);
        UislPage(b);
        Color1Page(b);
        Color2Page(b);
        HCoverPage(b);
        NCoverPage(b);
        MokujiPage(b);
        // Runs after the page functions because links are set only after a control was added, and
        // an edit's link decides how its setting is looked up. Option becomes null when no setting
        // fits. Names must be unique: with a duplicate the later control would take over the index
        // entry.
        for (size_t i = 0; i < t.controls.size(); ++i) {
            const TConfigControl &c = t.controls[i];
            t.controls[i].Option = ConfigSettingOf(c.Name, c.Kind == K::Edit && !c.Link.isEmpty());
            t.index.insert(t.controls[i].Name, int(i));
        }
        return t;
    }();
    return tables;
}

} // namespace

// The rows must stand in the order of TConfigPageId, since ConfigPage uses the id as a position.
// The fourth value is the tag that ConfigPageShown tests. For pages with groups the last value is
// one more than their highest column: 3 for the cover with columns 0 to 2.
std::span<const TConfigPage> ConfigPages()
{
    static const std::vector<TConfigPage> pages = {
        {P::Basic, S(u"eTabBasic"), S(u"処理設定"), 1, 1},
        {P::Header, S(u"eTabHeader"), S(u"ヘッダー設定"), 1, 1},
        {P::Calc1, S(u"eTabCalc1"), S(u"計算書設定１"), 1, 2},
        {P::Calc2, S(u"eTabCalc2"), S(u"計算書設定２"), 1, 1},
        {P::Calc3, S(u"eTabCalc3"), S(u"計算書設定３"), 1, 2},
        {P::Sansiki, S(u"eTabSansiki"), S(u"算式設定"), 1, 2},
        {P::Print1, S(u"eTabPrint1"), S(u"印刷設定１"), 1, 1},
        {P::Print2, S(u"eTabPrint2"), S(u"印刷設定２"), 1, 1},
        {P::Excel, S(u"eTabExcel"), S(u"Excel出力設定"), 1, 2},
        {P::SRKB, S(u"eTabSRKB"), S(u"数量集計表設定"), 4096, 2},
        {P::RENK, S(u"eTabRENK"), S(u"積算連携設定"), 64, 1},
        {P::KPLN, S(u"eTabKPLN"), S(u"工程表設定"), 256, 2},
        {P::GCST, S(u"eTabGCST"), S(u"公共工事費設定"), 512, 2},
        {P::ZCAL, S(u"eTabZCAL"), S(u"材料集計表設定"), 1024, 1},
        {P::DOKO, S(u"eTabDOKO"), S(u"残土集計表設定"), 2048, 2},
        {P::UISL, S(u"eTabUISL"), S(u"入力支援リスト設定"), 16, 2},
        {P::CalcName, S(u"eTabCalcName"), S(u"帳票名称設定"), 1, 1},
        {P::Color1, S(u"eTabColor1"), S(u"色設定１"), 1, 2},
        {P::Color2, S(u"eTabColor2"), S(u"色設定２"), 1, 1},
        {P::System, S(u"eTabSystem"), S(u"*システム設定"), -1, 1},
        {P::HCover, S(u"eTabHCover"), S(u"表紙"), 2, 3},
        {P::NCover, S(u"eTabNCover"), S(u"中表紙"), 2, 2},
        {P::Mokuji, S(u"eTabMokuji"), S(u"目次"), 2, 2},
    };
    return pages;
}

// There is no range check, so the id must be one that has a row in the table.
const TConfigPage &ConfigPage(TConfigPageId id)
{
    return ConfigPages()[size_t(id)];
}

// A tag of 0 shows the page under every mask, a negative one under none, and otherwise one common
// bit is enough. With the mask 257, that is 256 + 1, the page with tag 256 is shown and the one
// with 4096 is not.
bool ConfigPageShown(const TConfigPage &page, int pageMask)
{
    if (page.Tag == 0)
        return true;
    // Has to come before the bit test: -1 has all bits set and would match every mask except 0.
    if (page.Tag < 0)
        return false;
    return (page.Tag & pageMask) != 0;
}

// The Group field of a control is a position in this vector.
const std::vector<TConfigGroup> &ConfigGroups()
{
    return Build().groups;
}

const std::vector<TConfigControl> &ConfigControls()
{
    return Build().controls;
}

// The position in ConfigControls, or -1 when the name is unknown. Upper and lower case must match,
// unlike in the search for settings.
int ConfigControlIndex(QStringView name)
{
    return Build().index.value(name.toString(), -1);
}

// Null for an unknown name; otherwise a pointer into the static table, which the caller must not
// delete.
const TConfigControl *FindConfigControl(QStringView name)
{
    const int i = ConfigControlIndex(name);
    return i < 0 ? nullptr : &ConfigControls()[size_t(i)];
}

namespace {

// Entries without a name are skipped, and the first match wins. Controls keep the returned pointer
// in Option, so the option table has to stay in place as long as they are used.
const TOptionDesc *FindOptionNoCase(const QString &name)
{
    for (const TOptionDesc &d : OptionTable())
        if (!d.Name.isEmpty() && d.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

} // namespace

// Derives the setting from the control's name: takes off the prefix of the control type, lists the
// spellings a setting may have and returns the first that exists, or null.
// "CmbBasicSumStyle_08000" is tried as "BasicSumStyle_08000", "BasicSumStyle_08000Buf" and
// "BasicSumStyle_Buf08000". The order is the priority, so a new spelling belongs where it cannot
// hide an existing one.
const TOptionDesc *ConfigSettingOf(QStringView controlName, bool belongsToBox)
{
    QString s = controlName.toString();
    for (const char *prefix : {"Chk", "Cmb", "Edit", "Edt", "Eud", "Rdo", "rdo", "Pnl"}) {
        const QLatin1StringView p(prefix);
        // A name that consists of the prefix alone is left as it is, so no empty name is looked
        // up. At most one prefix is removed; names such as "Print_HHT_01" have none and pass
        // unchanged.
        if (s.startsWith(p) && s.size() > p.size()) {
            s = s.mid(p.size());
            break;
        }
    }
    // The first part matches as little as possible, so that all digits at the end go to the
    // second. A greedy match would split only the last 0 from "08000".
    static const QRegularExpression trailingNumber(QStringLiteral("^(.*?)(\\d+)$"));
    static const QRegularExpression headingRow(QStringLiteral("^(.*)_M(\\d)$"));
    QStringList candidates{s + u"Buf"};
    if (const auto m = trailingNumber.match(s); m.hasMatch())
        candidates << m.captured(1) + u"Buf" + m.captured(2);
    // The text of a check box is its setting's "Buf"; any other control's own name comes first.
    if (belongsToBox)
        candidates << s;
    else
        candidates.prepend(s);
    // The heading rows of the contents page mark their number with "_M", which the setting lacks:
    // "MTC_Kosyu_M3" becomes "MTC_Kosyu3".
    if (const auto m = headingRow.match(s); m.hasMatch())
        candidates << m.captured(1) + m.captured(2);
    for (const QString &name : candidates)
        if (const TOptionDesc *d = FindOptionNoCase(name))
            return d;
    return nullptr;
}

// The size itself is the stored value, so sizes can be added without changing what is already
// stored.
QList<TConfigChoice> ConfigFontSizes()
{
    QList<TConfigChoice> out;
    for (int size : {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24})
        out.push_back({QString::number(size), size});
    return out;
}

// Each value equals its position, and MokujiPage relies on the order when it cuts the upper levels
// off for the lower headings.
QList<TConfigChoice> ConfigWorkLevels()
{
    return Ints(
        {{u"事業区分", 0}, {u"工事区分", 1}, {u"工種毎", 2}, {u"種別", 3}, {u"一般計算書", 4}});
}

// Print2Page stores the position as the value and offers the third text for one sheet kind only,
// so the order must not change.
QStringList ConfigOutputChoices()
{
    return {S(u"出力する"), S(u"出力しない"), S(u"一般計算書複数存在時に出力する")};
}

} // namespace zq
