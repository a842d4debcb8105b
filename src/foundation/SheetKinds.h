#pragma once
// Sheet kinds: 24-bit codes (class 0xF00000, group 0x0F0000, kind 0xFFF000, variant 0x000F00,
// sub-variant 0x0000FF), the table of the 42 kinds and their five-character stored form
// (mnemonic, variant character, sub-variant character).
#include <QList>
#include <QString>
#include <span>

namespace zq {

struct TLsObj;

struct TSheetVariant
{
    int Code;
    char16_t Char;
    const char16_t *Name; // empty when the entry has no name
    int Image;            // -1 none
};

struct TSheetSubVariant
{
    int Code;
    const char16_t *Chars;
    const char16_t *Name;
};

struct TSheetKind
{
    int Code;
    QString Mnemonic;
    QString Name; // may be renamed at run time for a client edition
    int EditorType;
    int Image; // -1: the image comes from the variant list
    std::span<const TSheetVariant> Variants;
    std::span<const TSheetSubVariant> SubVariants;
    QString Headings; // CSV line of seven column headings
    // Run-time columns, filled from the settings.
    bool UserNameFlag = false;
    QString UserName;
};

// The kinds by name (variant and sub-variant 0), for code that picks one out.
enum TSheetKindCode : int {
    skCover = 0x111000,             // 表紙
    skSubCover = 0x112000,          // 中表紙
    skCommonCalc = 0x113000,        // 共通計算書
    skContents = 0x114000,          // 目次
    skSubCoverPage = 0x115000,      // 中表紙 (page)
    skCommonCalcPage = 0x116000,    // 共通計算頁
    skOriginalSummary = 0x221000,   // 元設計数量総括表
    skDesignSummary = 0x222000,     // 設計数量総括表
    skWorkTypeSummary = 0x223000,   // 工種数量総括表
    skQuantityTally = 0x330000,     // 数量集計表
    skVolumeTally = 0x340000,       // 体積数量集計表
    skAreaTally = 0x350000,         // 面積数量集計表
    skRecordTally = 0x360000,       // 数量調書集計表
    skSteelTally = 0x370000,        // 鋼材数量集計表
    skRebarTally = 0x380000,        // 鉄筋数量集計表
    skGeneralCalc = 0x431000,       // 一般計算書
    skUnitQuantityTable = 0x432000, // 単位数量計算表
    skGeneralCalcE = 0x433000,      // 一般計算書 (record form)
    skGeneralRecord = 0x434000,     // 数量調書 (general group)
    skAvgSectionVolume = 0x441000,  // 平均断面体積計算表
    skAvgDistanceVolume = 0x442000, // 平均距離体積計算表
    skFigureVolume = 0x443000,      // 図形体積計算書
    skVolumeRecord = 0x444000,      // 体積数量調書
    skHaulVolume = 0x445000,        // 運土量計算書
    skAvgWidthArea = 0x451000,      // 平均幅員面積計算表
    skAvgSlopeArea = 0x452000,      // 平均法長面積計算表
    skAvgDistanceArea = 0x453000,   // 平均距離面積計算表
    skFigureArea = 0x454000,        // 図形面積計算書
    skAreaRecord = 0x455000,        // 面積数量調書
    skPlanimeterArea = 0x456000,    // プラニ面積数量調書
    skHeightRatioArea = 0x457000,   // 比高法面積計算書
    skCadArea = 0x458000,           // ＣＡＤ計測面積計算書
    skTriangleArea = 0x459000,      // 三斜求積面積計算書
    skLotFinishArea = 0x45A000,     // 宅地仕上面積計算書
    skHeronArea = 0x45B000,         // ヘロン面積計算表
    skQuantityRecord = 0x461000,    // 数量調書
    skGenericCalc = 0x462000,       // 汎用計算表
    skSteelCalc = 0x471000,         // 鋼材数量計算表
    skRebarCalc = 0x481000,         // 鉄筋数量計算表
    skUnitQuantityCalc = 0x491000,  // 単位数量計算書
    skPriceBreakdown = 0x4A1000,    // 代価表
    skFreeForm = 0x4F1000,          // フリーフォーム
};

// Classes (SheetKindClass) and the variant "as the settings say" of tally sheets.
enum TSheetKindClass : int {
    skcCover = 0x100000,
    skcSummary = 0x200000,
    skcTally = 0x300000,
    skcCalc = 0x400000,
};
inline constexpr int SheetVariantFromSettings = 0xF00;

inline constexpr int SheetKindCount = 42;

// The table, in search order. Its run-time columns are process-wide state.
std::span<TSheetKind> SheetKindTable();

constexpr int SheetKindClass(int kind)
{
    return kind & 0xF00000;
}
constexpr int SheetKindGroup(int kind)
{
    return kind & 0x0F0000;
}
constexpr int SheetKindBase(int kind)
{
    return kind & 0xFFF000;
}
constexpr int SheetKindVariant(int kind)
{
    return kind & 0xF00;
}
constexpr int SheetKindSubVariant(int kind)
{
    return kind & 0xFF;
}
constexpr int SetSheetKindVariant(int kind, int variant)
{
    return (kind & ~0xF00) | (variant & 0xF00);
}
constexpr bool IsCoverSheetKind(int kind)
{
    return SheetKindClass(kind) == skcCover;
}
constexpr bool IsSummarySheetKind(int kind)
{
    return SheetKindClass(kind) == skcSummary;
}
constexpr bool IsTallySheetKind(int kind)
{
    return SheetKindClass(kind) == skcTally;
}
constexpr bool IsCalcSheetKind(int kind)
{
    return SheetKindClass(kind) == skcCalc;
}

int SheetGroupFromCode(const QString &code);
QString SheetGroupCode(int group);
QString SheetGroupName(int group);

TSheetKind *FindSheetKind(int kind);
int SheetKindEditor(int kind);
// Five characters; a sub-variant whose characters do not fit one character is written "0".
QString SheetKindCode(int kind);
int SheetKindFromCode(const QString &code);
// Parts: 0xF00 the variant's name, 0xFFF000 the kind's name (variant in brackets), or both.
QString SheetKindName(int kind, int parts);
int SheetKindImage(int kind);
QString SheetCaption(int kind, const TLsObj *lsObj);

// The variants a sheet may choose, and the one to select.
struct TSheetVariantChoice
{
    QList<const TSheetVariant *> Items;
    int Selected = 0;
};
TSheetVariantChoice ListSheetKindVariants(const TLsObj &lsObj, bool withCorrected);

} // namespace zq
