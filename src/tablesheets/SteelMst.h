#pragma once
// The steel and rebar unit-mass file "STEELMST.CSV": its rebar rows (kinds "SE" and "SR") and
// its steel rows, each list sorted by ordinal text order for look-up by bisection.
#include "foundation/LibList.h"
#include "foundation/ZQTypes.h"

#include <QString>
#include <optional>

namespace zq {

inline constexpr char16_t SteelMasterFile[] = u"STEELMST.CSV";

// One rebar row: kind, name and unit mass as texts; the key is the name's number.
struct TKKObj
{
    QString Kind;
    QString Name;
    QString Mass;
    Extended Key = 0;
};

// One steel row: kind (the sign), three dimensions and the unit mass as texts, and the numbers
// of the dimensions.
struct TZZObj
{
    QString Kind;
    QString Dim1;
    QString Dim2;
    QString Dim3;
    QString Mass;
    Extended Key1 = 0;
    Extended Key2 = 0;
    Extended Key3 = 0;
};

class TKKLst : public TListObject<TKKObj>
{
public:
    // Replaces the list by the rebar rows of the file in Folder; nothing changes when the file
    // is missing. Raises EFileError naming the file when it exists and cannot be read.
    void LoadFrom(const QString &folder);
    void SortByKey();
    // The unit mass of a bar: the "SE" row of the name, else the "SR" row.
    std::optional<QString> FindMass(const QString &name) const;
    const TKKObj *Find(const QString &kind, const QString &name) const;
};

class TZZLst : public TListObject<TZZObj>
{
public:
    void LoadFrom(const QString &folder);
    void SortByKey();
    const TZZObj *Find(const QString &kind, const QString &dim1, const QString &dim2,
                       const QString &dim3) const;
    // The row of a sign and a section typed as up to three parts split at "x", "×", "*" or
    // "＊".
    const TZZObj *FindSection(const QString &kind, const QString &section) const;
};

// The lines of the file in Folder decoded from CP932; nullopt when it does not exist.
std::optional<QStringList> ReadSteelMasterLines(const QString &folder);

} // namespace zq
