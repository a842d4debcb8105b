// The layouts of the standard tables, kind by kind, as data.
#include "CalXLayout.h"

#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/SheetStart.h"

namespace zq {

namespace {

using namespace CellCode;

constexpr int32_t kNumberColor = 45; // "システム色：数値"

// Heading, column name, second name, tag.
struct TColText
{
    const char16_t *Heading;
    const char16_t *Name;
    const char16_t *Name2;
    const char16_t *Tag;
};

TCalXColumn Column(const TColText &t, Extended width)
{
    TCalXColumn c;
    c.Heading = QString::fromUtf16(t.Heading);
    c.Name = QString::fromUtf16(t.Name);
    c.Name2 = QString::fromUtf16(t.Name2);
    c.Tag = QString::fromUtf16(t.Tag);
    c.Width = width;
    return c;
}

// A number column: right-aligned, in the number colour, its rounding item and line order.
TCalXColumn &Numeric(TCalXColumn &c, int32_t marume, uint8_t dataType = DtNumber)
{
    c.DataType = dataType;
    c.HAlign = HaRight;
    // The corrected distance keeps -1, the value a column starts with, so it does not get the
    // number colour.
    c.FontColor = dataType == DtCorrDistance ? -1 : kNumberColor;
    c.Marume = marume;
    c.TwoValue = true;
    return c;
}

// A foot column that carries the table's values.
void FootValue(TCalXColumn &c, uint8_t dataType, int32_t marume)
{
    c.FootDataType = dataType;
    c.FootHAlign = HaRight;
    c.FootMarume = marume;
    c.FootValue = true;
    c.FootColors = true;
}

int VariantOf(int kind)
{
    // The variant sits above the low byte, so variant bits of 0x0300 give 3.
    return SheetKindVariant(kind) >> 8;
}

// Row of the width tables: 0 (0-2), 1 (3, 4), 2 (5, 6), 3 (7, 8), 4 (9), 5 (A).
int WidthClass(int variant)
{
    static constexpr int kClass[] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 5, 5, 5, 5};
    // The mask keeps the index within the sixteen entries.
    return kClass[variant & 15];
}

// Decides three things in the average tables: the paper direction, 25 or 15 rows per page, and the
// height of the template row.
bool Upright(int variant)
{
    return variant <= 2 || variant == 9;
}

constexpr TColText kSktn{u"測　点", u"測点", u"", u"%skn"};
constexpr TColText kKyor{u"距 離(m)", u"距離", u"距離", u"%dst"};
constexpr TColText kKyorVer{u"修正距離(m)", u"修正距離", u"", u"%dstver"};
constexpr TColText kAvrKyor{u"平均距離(m)", u"平均距離", u"平均距離", u"%avr"};
constexpr TColText kBiko{u"摘　要", u"摘要", u"", u"%bik"};
constexpr TColText kBikoWide{u"摘　　要", u"摘要", u"", u"%bik"};

// The value, average and result columns of group 1, by base kind.
struct TAvrTexts
{
    int Kind;
    TColText Sec;
    TColText Avr;
    TColText Val;
};
constexpr TAvrTexts kAvrTexts[] = {
    {skAvgSectionVolume,
     {u"断面積(m2)", u"断面積", u"断面積", u"%sec"},
     {u"平均断面積(m2)", u"平均断面積", u"平均断面積", u"%avr"},
     {u"体 積(m3)", u"体積", u"体積", u"%val"}},
    {skAvgWidthArea,
     {u"幅(m)", u"幅", u"幅", u"%wid"},
     {u"平均幅(m)", u"平均幅", u"平均幅", u"%avr"},
     {u"面 積(m2)", u"面積", u"面積", u"%val"}},
    {skAvgSlopeArea,
     {u"法 長(m)", u"法長", u"法長", u"%wid"},
     {u"平均法長(m)", u"平均法長", u"平均法長", u"%avr"},
     {u"面 積(m2)", u"面積", u"面積", u"%val"}},
    {skAvgDistanceVolume,
     {u"断面積(m2)", u"断面積", u"断面積", u"%sec"},
     {u"", u"", u"", u""},
     {u"体 積(m3)", u"体積", u"体積", u"%val"}},
    {skAvgDistanceArea,
     {u"幅 員(m)", u"幅員", u"幅員", u"%wid"},
     {u"", u"", u"", u""},
     {u"面 積(m2)", u"面積", u"面積", u"%val"}},
};

// Widths: station, distance, corrected distance, value, average, result, remarks.
constexpr Extended kAvrSecWidths[6][7] = {
    {20, 11, 0, 14, 14, 14, 14.25},         {30, 14, 14, 14, 14, 16, 31},
    {22, 13, 0, 13, 13, 14, 16.75},         {18, 9.75, 0, 9.75, 9.75, 10, 13.75},
    {14, 7.25, 0, 8.25, 8.25, 9.25, 12.63}, {14, 7.75, 0, 7.75, 8.25, 8.25, 9.25},
};
// Widths: station, distance, average distance, corrected distance, value, result, remarks.
constexpr Extended kAvrKyorWidths[6][7] = {
    {20, 11, 14, 0, 14, 14, 14.25}, {30, 14, 14, 14, 14, 16, 31}, {20, 15, 15, 0, 16, 16, 18.5},
    {18, 11, 11, 0, 12, 13, 16.25}, {15, 9, 9, 0, 10, 10, 13},    {16, 10, 10, 0, 10, 10.25, 13},
};

// Sets the three roles of group K, which must be 1 to 4. The pointer arrays must list the fields
// in the same order as Sec, Avr and Val of TCalXRoles read them.
void SetGroupRoles(TCalXRoles &r, int k, int sec, int avr, int val)
{
    int *secs[] = {&r.ColSec1, &r.ColSec2, &r.ColSec3, &r.ColSec4};
    int *avrs[] = {&r.ColAvr1, &r.ColAvr2, &r.ColAvr3, &r.ColAvr4};
    int *vals[] = {&r.ColVal1, &r.ColVal2, &r.ColVal3, &r.ColVal4};
    *secs[k - 1] = sec;
    *avrs[k - 1] = avr;
    *vals[k - 1] = val;
}

// Column roles of the average tables; groups a variant lacks repeat the last real group.
void AvrRoles(TCalXRoles &r, int kind)
{
    // Columns are numbered from left to right. A section table of variant 5 has two groups and no
    // corrected distance, so group 1 gets columns 3, 4, 5 and group 2 gets 6, 7, 8; groups 3 and 4
    // repeat 6, 7, 8. A distance table of variant 3 has the corrected distance in 3, the average
    // distance in 4, the value in 5 and the result in 6.
    const bool section = CalXFamily(kind) == TCalXFamily::AvrSec;
    const int groups = CalXGroups(kind);
    r.ColSktn = 1;
    r.ColKyor = 2;
    // Without a corrected column the role points at the plain distance, so a reader of the role
    // still finds a distance and the numbering goes on from column 2.
    r.ColKyorVer = CalXHasCorrected(kind) ? 3 : r.ColKyor;
    int last = r.ColKyorVer;
    if (!section)
        r.ColAvrKyor = ++last;
    for (int k = 1; k <= 4; ++k) {
        // There is at least one group, so K is 2 or more here and group K - 1 has already been
        // set.
        if (k > groups) {
            SetGroupRoles(r, k, r.Sec(k - 1), r.Avr(k - 1), r.Val(k - 1));
            continue;
        }
        const int sec = last + 1;
        // Distance tables have no average column inside a group; their average role stays 0 and
        // must not be used as a column.
        const int avr = section ? sec + 1 : 0;
        const int val = section ? sec + 2 : sec + 1;
        SetGroupRoles(r, k, sec, avr, val);
        last = val;
    }
}

// Fixed column numbers for the tables without repeated groups. They must agree with the column
// counts and the order of the widths in SingleLayout and MassLayout. Column 1 of the two mass
// tables has no role, so ColSktn stays 0 there.
void SingleRoles(TCalXRoles &r, int kind)
{
    switch (CalXFamily(kind)) {
    case TCalXFamily::Heron:
    case TCalXFamily::Plani:
        r.ColSktn = 1;
        r.ColSideA = 2;
        r.ColSideB = 3;
        r.ColSideC = 4;
        r.ColAns = 5;
        break;
    case TCalXFamily::Suryo:
        r.ColSktn = 1;
        r.ColAns = 2;
        break;
    case TCalXFamily::Tekkin:
        r.ColKei = 2;
        r.ColNaga = 3;
        r.ColHonsu = 4;
        r.ColTanjyu = 5;
        r.ColHonjyu = 6;
        r.ColAns = 7;
        break;
    case TCalXFamily::Kozai:
        r.ColKigo = 2;
        r.ColZais = 3;
        r.ColDanm = 4;
        r.ColNaga = 5;
        r.ColHonsu = 6;
        r.ColTanjyu = 7;
        r.ColHonjyu = 8;
        r.ColAns = 9;
        break;
    default:
        break;
    }
}

// Fills the layout of both average families. Family and Roles must be set before the call, since
// every column is placed through its role. The section family averages the values of neighbouring
// rows, while the distance family averages the distances, and this decides which columns exist and
// how the first and last rows are treated.
void AvrLayout(TCalXLayout &l, const TCalXOptions &options)
{
    const int kind = l.Kind;
    const int variant = VariantOf(kind);
    const bool section = l.Family == TCalXFamily::AvrSec;
    const bool corrected = CalXHasCorrected(kind);
    const int groups = CalXGroups(kind);
    const TCalXRoles &r = l.Roles;
    const TAvrTexts *texts = nullptr;
    // Each base kind of the two average families has an entry in the table, so a text set is found
    // for the kinds that reach this function.
    for (const TAvrTexts &t : kAvrTexts)
        if (t.Kind == SheetKindBase(kind))
            texts = &t;
    const int wc = WidthClass(variant);
    // The two width tables order their columns differently: the corrected distance is entry 2 for
    // sections but 3 for distances, and the value is entry 3 or 4. The average width is used only
    // for sections, where entry 4 really is the average.
    const Extended *w = section ? kAvrSecWidths[wc] : kAvrKyorWidths[wc];
    const Extended wValue = section ? w[3] : w[4], wAvr = w[4], wVal = w[5], wBiko = w[6];
    const Extended wVer = section ? w[2] : w[3];

    // The remarks column follows the last result. Section variant 5 ends its results in column 8,
    // which gives 9 columns.
    l.ColCount = r.Val(groups) + 1;
    l.FixedRows = 2;
    l.RowsPerPage = Upright(variant) ? 25 : 15;
    l.Portrait = Upright(variant);
    // One extra element because columns count from 1. The size must be final before the references
    // below are taken, as a later resize could leave them dangling.
    l.Cols.resize(size_t(l.ColCount + 1));

    TCalXColumn &sktn = l.Cols[size_t(r.ColSktn)] = Column(kSktn, w[0]);
    sktn.DataType = DtStation;
    sktn.Input = TInputRule::Doubled40;
    sktn.NoTopBorder = true;

    TCalXColumn &kyor = l.Cols[size_t(r.ColKyor)] = Column(kKyor, w[1]);
    Numeric(kyor, 0, DtDistance).FirstRow = RhCenterLine;
    kyor.NoTopBorder = true;
    FootValue(kyor, DtDistance, 0);
    // The distance tables treat the last row of the template specially, and the section tables the
    // first row, for the value columns as well as for the distances.
    if (!section)
        kyor.LastRow = RhCarryValue;
    if (corrected) {
        TCalXColumn &ver = l.Cols[size_t(r.ColKyorVer)] = Column(kKyorVer, wVer);
        Numeric(ver, 0, DtCorrDistance).FirstRow = RhCenterLine;
        ver.NoTopBorder = true;
        if (!section)
            ver.LastRow = RhCarryValue;
    }
    if (!section) {
        TCalXColumn &avr = l.Cols[size_t(r.ColAvrKyor)] = Column(kAvrKyor, w[2]);
        Numeric(avr, 4).Protected = true;
        avr.NoTopBorder = true;
        // The average distance gets foot values only when the option asks for its total; otherwise
        // its foot settings stay unset.
        if (options.AvrVal)
            FootValue(avr, DtNumber, 4);
    }
    // Names of group 1 get "1" when there are more groups, but the average-distance tables
    // leave them bare in their two-group variants.
    const bool numberFirst =
        groups > 1 && (section || !(variant == 5 || variant == 6 || variant == 9));
    for (int k = 1; k <= groups; ++k) {
        // The name suffix and the group differ for group 1. In section variant 5 the names end in
        // 1 and 2, but the groups are empty and "2", so the first group never carries a group
        // mark.
        const QString suffix = k > 1 || numberFirst ? QString::number(k) : QString();
        const QString group = k > 1 ? QString::number(k) : QString();
        TCalXColumn &sec = l.Cols[size_t(r.Sec(k))] = Column(texts->Sec, wValue);
        Numeric(sec, 1);
        if (section)
            sec.FirstRow = RhCarryValue;
        else
            sec.LastRow = RhCenterLine;
        sec.Name += suffix;
        sec.Group = group;
        if (section) {
            TCalXColumn &avr = l.Cols[size_t(r.Avr(k))] = Column(texts->Avr, wAvr);
            Numeric(avr, 4).FirstRow = RhCenterLine;
            avr.Protected = true;
            avr.Name += suffix;
            avr.Group = group;
        }
        TCalXColumn &val = l.Cols[size_t(r.Val(k))] = Column(texts->Val, wVal);
        Numeric(val, 5).Protected = true;
        if (section)
            val.FirstRow = RhCenterLine;
        val.Name += suffix;
        val.Group = group;
        FootValue(val, DtNumber, 5);
        // Row 1 is merged over the whole group, from its value to its result, while the headings
        // stand in row 2. Columns outside the groups lose the top border of row 2 instead.
        l.HeadMerges.push_back({1, r.Sec(k), r.Val(k), QString()});
    }
    TCalXColumn &biko = l.Cols[size_t(l.ColCount)] = Column(kBiko, wBiko);
    biko.Input = TInputRule::Doubled60;
    biko.NoTopBorder = true;
    // Only variants 3 and 4 have a corrected distance, and both have a single group, so the fixed
    // letters fit: B is the distance, C the corrected distance, D the section value, E the
    // average. With 10 and 20 in D the average is 15; with B at 5 and C blank the result is 75,
    // and with C at 4 it is 60.
    if (section && corrected) {
        l.Cols[size_t(r.ColAvr1)].Formula = QStringLiteral("=(D1+D2)/2");
        l.Cols[size_t(r.ColVal1)].Formula = QStringLiteral("=IF(ISBLANK(C2),B2*E2,C2*E2)");
    }

    // Distance tables of variants 0 to 6 match no branch and keep -1, the book's default size.
    if (section)
        l.HeaderFontSize = variant <= 6 ? 9 : 7;
    else if (variant == 7 || variant == 8)
        l.HeaderFontSize = 9;
    else if (variant >= 9)
        l.HeaderFontSize = 7;
    l.TemplateFontSize = 9;
    l.TemplateHeight = Upright(variant) ? 26 : 24;
    l.FootFontSize = 9;
    l.FootHeight = 14;
    // One value link for each real group; the links of groups the variant lacks stay 0.
    for (int k = 1; k <= groups; ++k)
        l.Links[size_t(k - 1)] = r.Val(k);
}

// Builds the Heron, planimeter and quantity tables. The first two have six columns: the place,
// three inputs, the result and the remarks. The quantity tables have three, because they hold only
// the place, the result and the remarks. Roles must be set first.
void SingleLayout(TCalXLayout &l)
{
    const TCalXRoles &r = l.Roles;
    const bool heron = l.Family == TCalXFamily::Heron;
    const bool plani = l.Family == TCalXFamily::Plani;
    const int base = SheetKindBase(l.Kind);
    l.FixedRows = 1;
    l.ColCount = l.Family == TCalXFamily::Suryo ? 3 : 6;
    l.Cols.resize(size_t(l.ColCount + 1));
    const bool wide = l.Family == TCalXFamily::Suryo;

    TColText sktn = plani   ? TColText{u"測　点・位　置", u"測点・位置", u"", u"%skn"}
                    : heron ? TColText{u"図形番号", u"図形番号", u"", u"%skn"}
                            : TColText{u"測　　点", u"測点", u"", u"%skn"};
    TCalXColumn &first = l.Cols[1] = Column(sktn, wide ? 40 : 20);
    first.DataType = heron ? DtText : DtStation;
    first.Input = wide ? TInputRule::Plain40 : TInputRule::Doubled40;
    if (!wide) {
        static constexpr TColText kHeronSides[] = {
            {u"ａ辺の長さ(m)", u"ａ辺の長さ", u"辺の長さ", u"%a"},
            {u"ｂ辺の長さ(m)", u"ｂ辺の長さ", u"辺の長さ", u"%b"},
            {u"ｃ辺の長さ(m)", u"ｃ辺の長さ", u"辺の長さ", u"%c"}};
        static constexpr TColText kPlaniSides[] = {{u"１回目", u"１回目", u"面積(1～3回目)", u"%a"},
                                                   {u"２回目", u"２回目", u"", u"%b"},
                                                   {u"３回目", u"３回目", u"", u"%c"}};
        // The side roles are 0 in the quantity tables, so this must stay inside the branch that
        // leaves them out; otherwise the unused column 0 would be filled.
        const int sides[] = {r.ColSideA, r.ColSideB, r.ColSideC};
        for (int i = 0; i < 3; ++i)
            Numeric(l.Cols[size_t(sides[i])] = Column((heron ? kHeronSides : kPlaniSides)[i], 13),
                    0);
    }
    // This text holds for the Heron table; the other kinds replace it below.
    TColText ans{u"面積(m2)", u"面積", u"面積", u"%val"};
    if (plani)
        ans = {u"平　　均", u"平均", u"平均", u"%val"};
    else if (base == skVolumeRecord)
        ans = {u"体 積(m3)", u"体積", u"体積", u"%val"};
    else if (base == skAreaRecord)
        ans = {u"面 積(m2)", u"面積", u"面積", u"%val"};
    else if (base == skQuantityRecord)
        ans = {u"数 量", u"数量", u"数量", u"%val"};
    TCalXColumn &a = l.Cols[size_t(r.ColAns)] = Column(ans, wide ? 17 : 14);
    // The result can be typed in the quantity tables and is protected in the other two. The
    // planimeter average uses rounding item 4 in its rows but item 5 in the foot, as the next line
    // sets.
    Numeric(a, plani ? 4 : 5).Protected = !wide;
    FootValue(a, DtNumber, 5);
    TCalXColumn &biko = l.Cols[size_t(l.ColCount)] = Column(kBikoWide, wide ? 32.13L : 14.25L);
    biko.Input = TInputRule::Doubled60;

    l.TemplateFontSize = 10;
    l.TemplateHeight = 26;
    l.FootHeight = 14;
    l.Links[0] = r.ColAns;
}

// Builds the rebar and steel tables, whose masses come from the calc event. The rebar table has
// one header row; the steel table has two, as it merges headings over its dimension and mass
// columns.
void MassLayout(TCalXLayout &l)
{
    const TCalXRoles &r = l.Roles;
    const bool rebar = l.Family == TCalXFamily::Tekkin;
    l.FixedRows = rebar ? 1 : 2;
    l.ColCount = rebar ? 7 : 9;
    l.Cols.resize(size_t(l.ColCount + 1));
    // The leading 0 lets a column number serve directly as the index, as with the columns
    // themselves.
    static constexpr Extended kRebarWidths[] = {0, 10.5, 10.5, 13, 13, 13, 14, 14};
    static constexpr Extended kSteelWidths[] = {0, 8, 4, 7.5, 18, 10, 9.75, 9, 9, 12};
    const Extended *w = rebar ? kRebarWidths : kSteelWidths;
    // Both helpers replace the whole column and return a pointer into the vector, which stays
    // valid because the vector is not resized afterwards.
    auto text = [&](int col, const TColText &t, TInputRule input) {
        TCalXColumn &c = l.Cols[size_t(col)] = Column(t, w[col]);
        c.Input = input;
        return &c;
    };
    auto number = [&](int col, const TColText &t, int32_t marume) {
        TCalXColumn &c = l.Cols[size_t(col)] = Column(t, w[col]);
        // Numeric turns the two-value order on for each number column; here it is kept only for
        // the count and the total mass and switched off for lengths and unit masses.
        Numeric(c, marume).TwoValue = col == r.ColHonsu || col == r.ColAns;
        return &c;
    };
    if (rebar) {
        text(1, {u"記号", u"記号", u"", u"%kig"}, TInputRule::Plain);
        text(r.ColKei, {u"径・呼び名", u"径・呼び名", u"", u"%kei"}, TInputRule::Plain);
        number(r.ColNaga, {u"長さ(mm)", u"長さ", u"長さ", u"%dst"}, 0);
        number(r.ColHonsu, {u"本 数", u"本数", u"本数", u"%wid"}, 1);
        number(r.ColTanjyu, {u"単位質量(kg/m)", u"単位質量", u"単位質量", u"%tjy"}, 2);
        number(r.ColHonjyu, {u"１本当りの質量(kg)", u"１本当りの質量", u"１本当りの質量", u"%hjy"},
               4);
        number(r.ColAns, {u"質量(kg)", u"質量", u"質量合計", u"%val"}, 5);
        l.FootMergeTo = r.ColKei;
        l.FootHeight = 14;
        l.HeaderFontSize = 9;
        l.TemplateFontSize = 9;
    } else {
        text(1, {u"使用箇所", u"使用箇所", u"", u"%syo"}, TInputRule::Plain)->NoTopBorder = true;
        text(r.ColKigo, {u"記号", u"記号", u"", u"%kig"}, TInputRule::Plain)->NoTopBorder = true;
        text(r.ColZais, {u"材質", u"材質", u"", u"%zis"}, TInputRule::PlainPlus)->NoTopBorder =
            true;
        // The section and length columns lie under a merged heading of row 1, so they keep the top
        // border that the columns without such a heading lose.
        text(r.ColDanm, {u"断 面", u"断 面", u"", u"%sec"}, TInputRule::Plain);
        number(r.ColNaga, {u"長さ", u"長さ", u"長さ", u"%dst"}, 0);
        number(r.ColHonsu, {u"数量", u"数量", u"数量", u"%wid"}, 1)->NoTopBorder = true;
        number(r.ColTanjyu, {u"単質(kg/m)", u"単質(kg/m)", u"単位質量", u"%tjy"}, 2);
        number(r.ColHonjyu, {u"1個質(kg)", u"1個質(kg)", u"１個質", u"%hjy"}, 4);
        number(r.ColAns, {u"計(kg)", u"計(kg)", u"質量合計", u"%val"}, 5);
        l.HeadMerges.push_back({1, r.ColDanm, r.ColNaga, QStringLiteral("寸　　　法(mm)")});
        l.HeadMerges.push_back({1, r.ColTanjyu, r.ColAns, QStringLiteral("質　　　量")});
        l.FootMergeTo = r.ColZais;
        l.FootHeight = 13.5L;
        l.HeaderFontSize = 9;
        l.TemplateFontSize = 10;
    }
    l.TemplateHeight = 26;
    // Protection is set after the columns are built, since building one replaces it and would lose
    // the mark.
    l.Cols[size_t(r.ColHonjyu)].Protected = true;
    TCalXColumn &ans = l.Cols[size_t(r.ColAns)];
    ans.Protected = true;
    // This value kind and the CalcEvent mark below belong together: the cells take their mass from
    // the event, which TCalXRows::OnCalc answers for a row's first value.
    ans.ValueKind = VkCalcEvent;
    FootValue(ans, DtNumber, 5);
    l.FootFontSize = 10;
    // Column 1 holds a mark or a place of use as text, so the foot must not treat it as a station
    // column.
    l.FootFirstStation = false;
    l.Links[0] = r.ColAns;
    l.CalcEvent = true;
}

} // namespace

// Looks at the base kind alone, so all variants of a kind share a family. The layout, the roles
// and the group count branch on this result, and a kind not listed here gets an empty layout.
TCalXFamily CalXFamily(int kind)
{
    switch (SheetKindBase(kind)) {
    case skAvgSectionVolume:
    case skAvgWidthArea:
    case skAvgSlopeArea:
        return TCalXFamily::AvrSec;
    case skAvgDistanceVolume:
    case skAvgDistanceArea:
        return TCalXFamily::AvrKyor;
    case skHeronArea:
        return TCalXFamily::Heron;
    case skVolumeRecord:
    case skAreaRecord:
    case skQuantityRecord:
        return TCalXFamily::Suryo;
    case skPlanimeterArea:
        return TCalXFamily::Plani;
    case skRebarCalc:
        return TCalXFamily::Tekkin;
    case skSteelCalc:
        return TCalXFamily::Kozai;
    default:
        return TCalXFamily::None;
    }
}

int CalXGroups(int kind)
{
    // Indexed by variant: 5, 6 and 9 have two groups, 7 and 8 three, 10 four. The table must cover
    // each variant in use, and four is the most the roles and links can hold.
    static constexpr int kGroups[] = {1, 1, 1, 1, 1, 2, 2, 3, 3, 2, 4, 1, 1, 1, 1, 1};
    const TCalXFamily family = CalXFamily(kind);
    if (family != TCalXFamily::AvrSec && family != TCalXFamily::AvrKyor)
        return 1;
    return kGroups[VariantOf(kind)];
}

bool CalXHasCorrected(int kind)
{
    const TCalXFamily family = CalXFamily(kind);
    const int variant = VariantOf(kind);
    return (family == TCalXFamily::AvrSec || family == TCalXFamily::AvrKyor) &&
           (variant == 3 || variant == 4);
}

// The foot rows depend only on the number position and are set for every kind, even one without a
// family, whose column roles all stay 0.
TCalXRoles CalXRolesOf(int kind, const TCalXOptions &options)
{
    TCalXRoles r;
    const TFootRowRoles foot = FootRowRoles(options.NumPosition);
    r.RowSubCur = foot.SubCur;
    r.RowSubPrv = foot.SubPrv;
    r.RowTotCur = foot.TotCur;
    r.RowTotPrv = foot.TotPrv;
    const TCalXFamily family = CalXFamily(kind);
    if (family == TCalXFamily::AvrSec || family == TCalXFamily::AvrKyor)
        AvrRoles(r, kind);
    else
        SingleRoles(r, kind);
    return r;
}

TCalXLayout CalXLayout(int kind, const TLsObj &ls, const TCalXOptions &options)
{
    TCalXLayout l;
    l.Kind = kind;
    l.Family = CalXFamily(kind);
    l.Roles = CalXRolesOf(kind, options);
    // Such a layout has no columns, so a caller must check the family before using them.
    if (l.Family == TCalXFamily::None)
        return l;
    // Index 0 here is byte 7 of the head record, so bytes 8 to 11 have bit 1 set, the printed bit.
    // The additions below go to bytes 12 and 13.
    l.HeadBytes = {0, 2, 2, 2, 3, 0, 0};
    switch (l.Family) {
    case TCalXFamily::AvrSec:
    case TCalXFamily::AvrKyor:
        AvrLayout(l, options);
        break;
    case TCalXFamily::Tekkin:
    case TCalXFamily::Kozai:
        MassLayout(l);
        break;
    default:
        SingleLayout(l);
        break;
    }
    const int base = SheetKindBase(kind);
    if (base == skPlanimeterArea || base == skQuantityRecord)
        l.HeadBytes[5] = 3;
    if (base == skQuantityRecord && ls.LsLCf != 0)
        l.HeadBytes[6] = 5;
    return l;
}

} // namespace zq
