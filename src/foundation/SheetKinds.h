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
    return SheetKindClass(kind) == 0x100000;
}
constexpr bool IsSummarySheetKind(int kind)
{
    return SheetKindClass(kind) == 0x200000;
}
constexpr bool IsTallySheetKind(int kind)
{
    return SheetKindClass(kind) == 0x300000;
}
constexpr bool IsCalcSheetKind(int kind)
{
    return SheetKindClass(kind) == 0x400000;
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
