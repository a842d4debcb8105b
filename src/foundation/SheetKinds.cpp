/*
 * Answers what a sheet kind is called, how it is coded and which layouts it offers. A kind is one
 * number: a base code naming a table row, plus variant bits such as 0x100, plus a sub-variant
 * number in the low byte; codes such as "CVS1101" spell the same three parts as text. Constant
 * rows are copied once into a shared table, which the lookups search from the top. The table is
 * writable for the sake of the user's name columns, which ApplyCalcNameList fills and SheetCaption
 * reads.
 */
#include "foundation/SheetKinds.h"

#include "foundation/TreeRecords.h"
#include "foundation/ZQRegistry.h"

#include <array>

namespace zq {

namespace {

constexpr TSheetVariant kSingle[] = {{0x000, u'0', u"", -1}};
// The order here is the order in which ListSheetKindVariants offers the layouts, so 0x900 comes
// before 0x500.
constexpr TSheetVariant kLayouts[] = {
    {0x000, u'0', u"標準", -1},           {0x100, u'1', u"縦様式（上段）", -1},
    {0x200, u'2', u"縦様式", -1},         {0x300, u'3', u"修正長（上段）", -1},
    {0x400, u'4', u"修正長", -1},         {0x900, u'9', u"縦２列", -1},
    {0x500, u'5', u"横２列（上段）", -1}, {0x600, u'6', u"横２列", -1},
    {0x700, u'7', u"横３列（上段）", -1}, {0x800, u'8', u"横３列", -1},
    {0xA00, u'A', u"横４列", -1},
};
constexpr TSheetVariant kOrientation[] = {{0x000, u'0', u"縦様式", -1},
                                          {0x100, u'1', u"横様式", -1}};
constexpr TSheetVariant kTally[] = {{0xF00, u'F', u"環境設定に従う", -1},
                                    {0x000, u'0', u"", -1},
                                    {0x100, u'1', u"", -1},
                                    {0x200, u'2', u"", -1},
                                    {0x300, u'3', u"", -1}};
// The last field is an image index, needed here because the row's own image is -1.
constexpr TSheetVariant kGeneral[] = {{0x000, u'0', u"標準タイプ", 36},
                                      {0x100, u'1', u"調書タイプ", 40}};
constexpr TSheetVariant kRecordE[] = {{0x000, u'0', u"調書タイプ", -1},
                                      {0x200, u'2', u"調書タイプ(下段)", -1}};
constexpr TSheetVariant kRecordC[] = {{0x000, u'0', u"調書タイプ", -1},
                                      {0x200, u'2', u"調書タイプ(下段)", -1}};
constexpr TSheetVariant kUnit[] = {{0x000, u'0', u"標準タイプ", 50},
                                   {0x100, u'1', u"一般タイプ", 52}};
constexpr TSheetVariant kPrice[] = {{0x000, u'0', u"標準タイプ", 60},
                                    {0x100, u'1', u"一般タイプ", 62}};
constexpr TSheetVariant kFree[] = {{0x000, u'0', u"接続タイプ", 56},
                                   {0x100, u'1', u"標準タイプ", 58}};

constexpr TSheetSubVariant kStd[] = {{0, u"0", u"標準"}};
// The codes are decimal: 101 is 0x65 and 201 is 0xC9, so even the largest stays below 0x100 and
// clear of the variant bits.
constexpr TSheetSubVariant kAgency[] = {
    {0, u"0", u"標準"},           {1, u"1", u"国土交通省"}, {2, u"2", u"ＵＲ都市機構"},
    {3, u"3", u"農林省"},         {4, u"4", u"道路公団"},   {101, u"101", u"ゾルベ連携"},
    {201, u"201", u"自治体連携"},
};

constexpr auto kNone = u",,,,,,";

struct Row
{
    int code;
    const char16_t *mnemonic;
    const char16_t *name;
    int type;
    int image;
    std::span<const TSheetVariant> variants;
    std::span<const TSheetSubVariant> subs;
    const char16_t *headings;
};

// Codes and three-character mnemonics have to be unique, since lookups stop at the first match;
// names and types do repeat. Row 0x431000 has to stay ahead of 0x433000 for SheetCaption. An image
// of -1 refers to the images of the variants.
constexpr Row kRows[SheetKindCount] = {
    {0x111000, u"HHT", u"表紙", 1, 0, kSingle, kStd, kNone},
    {0x112000, u"HNT", u"中表紙", 2, 0, kSingle, kStd, kNone},
    {0x113000, u"HFT", u"共通計算書", 3, 0, kSingle, kStd, kNone},
    {0x114000, u"HMT", u"目次", 4, 0, kSingle, kStd, kNone},
    {0x115000, u"HNI", u"中表紙", 0, 0, kSingle, kStd, kNone},
    {0x116000, u"HFI", u"共通計算頁", 0, 0, kSingle, kStd, kNone},
    {0x221000, u"AM0", u"元設計数量総括表", 257, 1, kSingle, kStd, kNone},
    {0x222000, u"AS0", u"設計数量総括表", 258, 2, kSingle, kStd, kNone},
    {0x223000, u"AK0", u"工種数量総括表", 259, 3, kSingle, kStd, kNone},
    {0x340000, u"SV0", u"体積数量集計表", 513, 4, kSingle, kStd, u",,,,,,数量"},
    {0x441000, u"CVS", u"平均断面体積計算表", 769, 5, kLayouts, kAgency,
     u"距離,断面積,,,平均断面積,,体積"},
    {0x442000, u"CVD", u"平均距離体積計算表", 770, 7, kLayouts, kStd,
     u"距離,断面積,,,平均距離,,体積"},
    {0x443000, u"CVF", u"図形体積計算書", 801, 9, kOrientation, kStd,
     u"辺長・高さ,延長・奥行,ヶ所数,,単位体積,,体積"},
    {0x444000, u"CVC", u"体積数量調書", 785, 11, kSingle, kStd, u",,,,,,体積"},
    {0x445000, u"CVR", u"運土量計算書", 993, 60, kSingle, kAgency, u"運土距離,土量,,,,,仕事量"},
    {0x350000, u"SS0", u"面積数量集計表", 513, 13, kSingle, kStd, u",,,,,,数量"},
    {0x451000, u"CSS", u"平均幅員面積計算表", 769, 14, kLayouts, kAgency,
     u"距離,幅,,,平均幅,,面積"},
    {0x452000, u"CSN", u"平均法長面積計算表", 769, 16, kLayouts, kStd,
     u"距離,法長,,,平均法長,,面積"},
    {0x453000, u"CSD", u"平均距離面積計算表", 770, 18, kLayouts, kStd,
     u"距離,幅員,,,平均距離,,面積"},
    {0x45B000, u"CSH", u"ヘロン面積計算表", 771, 64, kSingle, kStd, u"辺の長さ,,,,,,面積"},
    {0x454000, u"CSF", u"図形面積計算書", 802, 20, kOrientation, kStd,
     u"辺長・高さ,ヶ所数,,,単位面積,,面積"},
    {0x455000, u"CSC", u"面積数量調書", 785, 22, kSingle, kStd, u",,,,,,面積"},
    {0x456000, u"CSP", u"プラニ面積数量調書", 803, 24, kSingle, kStd,
     u"面積(１～３回),,,,平均,,面積合計"},
    {0x457000, u"CSI", u"比高法面積計算書", 994, 66, kSingle, kAgency,
     u"辺長・高さ,斜比,,,面積,,面積合計"},
    {0x458000, u"CSM", u"ＣＡＤ計測面積計算書", 995, 68, kSingle, kAgency,
     u"面積(1回目～採用値),斜比,,,,,面積"},
    {0x459000, u"CSB", u"三斜求積面積計算書", 996, 70, kSingle, kAgency, u"算式内,,,,倍面積,,面積"},
    {0x45A000, u"CST", u"宅地仕上面積計算書", 997, 72, kSingle, kAgency,
     u"面積(1～3回目),,,,平均面積,,面積合計"},
    {0x360000, u"SC0", u"数量調書集計表", 514, 26, kSingle, kStd, u",,,,,,数量"},
    {0x461000, u"CCC", u"数量調書", 785, 27, kSingle, kStd, u",,,,,,数量"},
    {0x462000, u"CCG", u"汎用計算表", 817, 54, kSingle, kStd, kNone},
    {0x370000, u"SZ0", u"鋼材数量集計表", 515, 29, kSingle, kStd, u",,,,,,数量"},
    {0x471000, u"CZZ", u"鋼材数量計算表", 833, 30, kSingle, kStd,
     u"長さ,数量,単位質量,,１個当りの質量,,質量合計"},
    {0x380000, u"SK0", u"鉄筋数量集計表", 515, 32, kSingle, kStd, u",,,,,,数量"},
    {0x481000, u"CKK", u"鉄筋数量計算表", 849, 33, kSingle, kStd,
     u"長さ,本数,単位質量,,１本当りの質量,,質量合計"},
    {0x330000, u"SG0", u"数量集計表", 517, 35, kTally, kStd, u",,,,,,数量"},
    {0x431000, u"CGG", u"一般計算書", 865, -1, kGeneral, kStd, u",,,,算式内,,細別数量"},
    {0x432000, u"CGS", u"単位数量計算表", 866, 44, kSingle, kStd,
     u"単位数量,,,,調書数量,,計算数量"},
    {0x433000, u"CGE", u"一般計算書", 867, -1, kRecordE, kStd, u",,,,,単位数量,細別数量"},
    {0x434000, u"CGC", u"数量調書", 868, -1, kRecordC, kStd, u",,,,,,数量"},
    {0x491000, u"CUU", u"単位数量計算書", 881, -1, kUnit, kStd,
     u"当り数量の数位,,,,算式結果,計算数量数位,"},
    {0x4A1000, u"CPD", u"代価表", 897, -1, kPrice, kStd,
     u"当り数量の数位,,,,算式結果,計算数量数位,"},
    {0x4F1000, u"CFR", u"フリーフォーム", 1009, 56, kFree, kStd,
     u"入力値1,入力値2,入力値3,入力値4,算出数量,,集計数量"},
};

struct Group
{
    int group;
    const char16_t *code;
    const char16_t *name;
};
constexpr Group kGroups[] = {
    {0x00000, u"00000", u""},       {0x40000, u"V0000", u"体　積"}, {0x50000, u"S0000", u"面　積"},
    {0x60000, u"C0000", u"計算表"}, {0x70000, u"Z0000", u"鋼　材"}, {0x80000, u"K0000", u"鉄　筋"},
    {0x30000, u"G0000", u"一　般"}, {0xF0000, u"F0000", u"フリー"},
};

std::array<TSheetKind, SheetKindCount> BuildTable()
{
    std::array<TSheetKind, SheetKindCount> t;
    for (int i = 0; i < SheetKindCount; ++i) {
        const Row &r = kRows[i];
        // The texts are copied into QStrings, while the spans go on pointing at the constant
        // arrays, which live as long as the program. The last two fields start every row without a
        // user name.
        t[i] = TSheetKind{r.code,
                          QString::fromUtf16(r.mnemonic),
                          QString::fromUtf16(r.name),
                          r.type,
                          r.image,
                          r.variants,
                          r.subs,
                          QString::fromUtf16(r.headings),
                          false,
                          QString()};
    }
    return t;
}

// Null when the row does not offer the code, for example 0x100 on a kSingle row; the callers test
// for it.
const TSheetVariant *FindVariant(const TSheetKind &row, int code)
{
    for (const TSheetVariant &v : row.Variants)
        if (v.Code == code)
            return &v;
    return nullptr;
}

} // namespace

std::span<TSheetKind> SheetKindTable()
{
    // Built at the first call and then shared: a change made through the span or through
    // FindSheetKind is seen by all later lookups.
    static std::array<TSheetKind, SheetKindCount> table = BuildTable();
    return table;
}

// An unknown code gives 0, the same as "00000"; "V0000" gives 0x40000.
int SheetGroupFromCode(const QString &code)
{
    for (const Group &g : kGroups)
        if (code == QStringView(g.code))
            return g.group;
    return 0;
}

QString SheetGroupCode(int group)
{
    for (const Group &g : kGroups)
        if (g.group == group)
            return QString::fromUtf16(g.code);
    return {};
}

QString SheetGroupName(int group)
{
    for (const Group &g : kGroups)
        if (g.group == group)
            return QString::fromUtf16(g.name);
    return {};
}

TSheetKind *FindSheetKind(int kind)
{
    // Variant and sub-variant do not matter here: 0x441165 finds the row 0x441000.
    for (TSheetKind &row : SheetKindTable())
        if (row.Code == SheetKindBase(kind))
            return &row;
    return nullptr;
}

int SheetKindEditor(int kind)
{
    const TSheetKind *row = FindSheetKind(kind);
    // 0 means an unknown kind, but the known rows HNI and HFI give it as well.
    return row ? row->EditorType : 0;
}

QString SheetKindCode(int kind)
{
    // These defaults make an unknown kind come out as "00000", and a part the row does not list as
    // 0. Kind 0x441165 is taken apart into CVS, variant 0x100 with the character 1, and
    // sub-variant 0x65, which is 101, giving "CVS1101".
    QString mnemonic = QStringLiteral("000");
    QChar variant = u'0';
    QString sub = QStringLiteral("0");
    if (const TSheetKind *row = FindSheetKind(kind)) {
        mnemonic = row->Mnemonic;
        if (const TSheetVariant *v = FindVariant(*row, SheetKindVariant(kind)))
            variant = QChar(v->Char);
        // Sub-variants with a three-character form ("101", "201") make the code longer than
        // five characters rather than being lost.
        for (const TSheetSubVariant &s : row->SubVariants) {
            if (s.Code == SheetKindSubVariant(kind)) {
                sub = QString::fromUtf16(s.Chars);
                break;
            }
        }
    }
    return mnemonic + variant + sub;
}

int SheetKindFromCode(const QString &code)
{
    // The inverse of SheetKindCode: "CVS1101" starts from 0x441000, adds 0x100 for the fourth
    // character and 0x65 for the rest, giving 0x441165. A bare "CVS" gives the row code alone, and
    // a part the row does not list adds nothing. The mnemonic is compared with regard to case.
    const QStringView mnemonic = QStringView(code).left(3);
    for (const TSheetKind &row : SheetKindTable()) {
        if (row.Mnemonic != mnemonic)
            continue;
        int kind = row.Code;
        if (code.size() > 3) {
            for (const TSheetVariant &v : row.Variants)
                if (code.at(3) == QChar(v.Char)) {
                    kind |= v.Code;
                    break;
                }
        }
        if (code.size() > 4) {
            const QStringView subChars = QStringView(code).mid(4);
            for (const TSheetSubVariant &s : row.SubVariants)
                if (subChars == QStringView(s.Chars)) {
                    kind |= s.Code;
                    break;
                }
        }
        return kind;
    }
    return 0;
}

QString SheetKindName(int kind, int parts)
{
    const TSheetKind *row = FindSheetKind(kind);
    if (!row)
        return {};
    int variant = SheetKindVariant(kind);
    // With "SG02" in BasicSumGStyle the variant becomes 0x200. A setting that matches no row reads
    // as kind 0 and so as variant 0x000.
    if (row->Code == 0x330000 && variant == 0xF00)
        variant = SheetKindVariant(SheetKindFromCode(GlobalSettings.BasicSumGStyle));
    QString result;
    // Parts is a mask whose fields count only when fully set: 0xF00 asks for the variant name,
    // 0xFFF000 for the kind name. For 0x442200 with 0xFFFF00 the result is 平均距離体積計算表（縦様式）; with
    // 0xF00 alone it is 縦様式, without brackets.
    if ((parts & 0xF00) == 0xF00)
        if (const TSheetVariant *v = FindVariant(*row, variant))
            result = QString::fromUtf16(v->Name);
    if ((parts & 0xFFF000) == 0xFFF000) {
        if (!result.trimmed().isEmpty())
            result = u"（" + result + u"）";
        result = row->Name + result;
    }
    return result;
}

int SheetKindImage(int kind)
{
    const TSheetKind *row = FindSheetKind(kind);
    if (!row)
        return 0;
    if (row->Image >= 0)
        return row->Image;
    // Kind 0x431100 has the row image -1 and so takes 40 from its variant. The result may still be
    // -1, as for 0x433000, whereas an unknown kind gives 0.
    const TSheetVariant *v = FindVariant(*row, SheetKindVariant(kind));
    return v ? v->Image : -1;
}

QString SheetCaption(int kind, const TLsObj *lsObj)
{
    QString caption;
    for (const TSheetKind &row : SheetKindTable()) {
        // The record sheet takes the caption of the general sheet, whose row comes first.
        if (row.Code != SheetKindBase(kind) &&
            !(SheetKindBase(kind) == 0x433000 && row.Code == 0x431000))
            continue;
        // The object's own name goes first, then the user's name for the kind, then the built-in
        // name. A set flag with an empty name gives an empty caption.
        if (lsObj && lsObj->LsUserLDef)
            caption = lsObj->LsUserLNam;
        else if (row.UserNameFlag)
            caption = row.UserName;
        else
            caption = row.Name;
        break;
    }
    // A kind with no row also arrives here with an empty caption; without an object it stays
    // empty.
    if (SheetKindClass(kind) == 0xF00000 && lsObj && caption.isEmpty())
        caption = lsObj->LsNam;
    return caption;
}

TSheetVariantChoice ListSheetKindVariants(const TLsObj &lsObj, bool withCorrected)
{
    TSheetVariantChoice choice;
    const TSheetKind *row = FindSheetKind(lsObj.LsTyp);
    if (!row)
        return choice;
    const int base = row->Code;
    const bool averageTable = base == 0x441000 || base == 0x442000 || base == 0x451000 ||
                              base == 0x452000 || base == 0x453000;
    int remembered = -1;
    for (const TSheetVariant &v : row->Variants) {
        const int c = v.Code;
        // 0x900 falls in this range as well, so with LsLCf 0 an average table is left with 0x200,
        // plus 0x400 when withCorrected is set.
        if (lsObj.LsLCf == 0 && c >= 0x500 && c <= 0xA00)
            continue;
        if (averageTable && (c == 0x000 || c == 0x100 || c == 0x300 || c == 0x500 || c == 0x700 ||
                             (!withCorrected && c == 0x400)))
            continue;
        // Taken before the append, the size is the position in the filtered list: with LsLCf
        // nonzero and withCorrected false an average table offers 0x200, 0x900, 0x600, 0x800 and
        // 0xA00, so a sheet of variant 0x600 gives 2.
        if (c == SheetKindVariant(lsObj.LsTyp))
            remembered = int(choice.Items.size());
        choice.Items.append(&v);
    }
    // A sheet whose own layout was filtered out falls back to the first item.
    choice.Selected = remembered < 0 ? 0 : remembered;
    return choice;
}

} // namespace zq
