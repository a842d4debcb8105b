/*
 * Looks up a database version by its number, its text or its export header. Constant rows are
 * expanded into TDBVerList values on the first call of DBVerList, and that one list serves every
 * later call. The finders scan it from the top through FindFirst, so where rows share a key the
 * earlier one wins, and the index they return is a position in that list.
 */
#include "foundation/DBVersions.h"

#include <vector>

namespace zq {

namespace {

struct Row
{
    quint32 number;
    const char *version;
    const char *headerVersion; // when the export header names another version
    const char *shortName;     // when it is not "Ver" + the version text
};

// Row order is part of the result, because the finders return positions and rows may share a key.
// 0x20100 stands twice: number 0x20100 and text "2.01" both give the row whose header names
// 2.01.06, and the 2.01.05 row is found only by its header.
constexpr Row kRows[] = {
    {0x202401, "2024.01", nullptr, nullptr},  {0x202400, "2024.00", nullptr, nullptr},
    {0x202200, "2022.00", nullptr, nullptr},  {0x202100, "2021.00", nullptr, nullptr},
    {0x202000, "2020.00", nullptr, nullptr},  {0x201900, "2019.00", nullptr, nullptr},
    {0x201800, "2018.00", nullptr, nullptr},  {0x201701, "2017.01", nullptr, nullptr},
    {0x201700, "2017.00", nullptr, nullptr},  {0x201600, "2016.00", nullptr, nullptr},
    {0x201500, "2015.00", nullptr, nullptr},  {0x201400, "2014.00", nullptr, nullptr},
    {0x201301, "2013.01", nullptr, nullptr},  {0x201300, "2013.00", nullptr, nullptr},
    {0x201200, "2012.00", nullptr, nullptr},  {0x201101, "2011.01", nullptr, nullptr},
    {0x201100, "2011.00", nullptr, nullptr},  {0x201000, "2010.00", nullptr, nullptr},
    {0x200900, "2009.00", nullptr, nullptr},  {0x200800, "2008.00", nullptr, nullptr},
    {0x200700, "2007.00", nullptr, nullptr},  {0x200603, "2006.03", nullptr, nullptr},
    {0x50300, "5.03.00", nullptr, "Ver5.03"}, {0x50200, "5.02.00", nullptr, "Ver5.02"},
    {0x50100, "5.01.00", nullptr, "Ver5.01"}, {0x50000, "5.00.00", nullptr, "Ver5.0"},
    {0x47000, "4.70.00", nullptr, "Ver4.7"},  {0x46000, "4.60.00", nullptr, "Ver4.6"},
    {0x45100, "4.51.00", nullptr, "Ver4.51"}, {0x45000, "4.50.00", nullptr, "Ver4.5"},
    {0x40000, "4.00.00", nullptr, "Ver4.0"},  {0x32000, "3.20.00", nullptr, "Ver3.2"},
    {0x31000, "3.10.00", nullptr, "Ver3.1"},  {0x30001, "3.00.01", nullptr, "Ver3.0"},
    {0x30000, "3.00.00", nullptr, "Ver3.0"},  {0x26000, "2.60.00", nullptr, ""},
    {0x25000, "2.50.00", nullptr, ""},        {0x23100, "2.31.00", nullptr, ""},
    {0x23000, "2.30.00", nullptr, ""},        {0x22000, "2.20.00", nullptr, ""},
    {0x21000, "2.10.00", nullptr, ""},        {0x21000, "2.03.04", nullptr, ""},
    {0x21000, "2.03.03", nullptr, ""},        {0x21000, "2.03.02", nullptr, ""},
    {0x21000, "2.03.01", nullptr, ""},        {0x20300, "2.03", nullptr, ""},
    {0x20200, "2.02", "2.02.00", ""},         {0x20100, "2.01", "2.01.06", ""},
    {0x20100, "2.01", "2.01.05", ""},
};

std::vector<TDBVerList> Build()
{
    std::vector<TDBVerList> t;
    for (const Row &r : kRows) {
        const QString version = QString::fromLatin1(r.version);
        // A null shortName and an empty one differ: null builds "Ver2024.01" from the version
        // text, "" stays an empty name.
        t.push_back(
            {r.number, version,
             QStringLiteral("ZQ System Export Version ") +
                 (r.headerVersion ? QString::fromLatin1(r.headerVersion) : version),
             r.shortName ? QString::fromLatin1(r.shortName) : QStringLiteral("Ver") + version});
    }
    return t;
}

template <class Pred> int FindFirst(Pred &&pred)
{
    const auto list = DBVerList();
    for (size_t i = 0; i < list.size(); ++i)
        if (pred(list[i]))
            return int(i);
    return -1;
}

} // namespace

// The static is built once, on the first call, and not changed afterwards, so spans and indices
// taken from it stay valid while the program runs.
std::span<const TDBVerList> DBVerList()
{
    static const std::vector<TDBVerList> table = Build();
    return table;
}

int FindDBVersionByNumber(quint32 number)
{
    return FindFirst([&](const TDBVerList &r) { return r.Number == number; });
}

// The comparison is exact: "2024.01" is found, "2024.1" is not.
int FindDBVersionByText(const QString &version)
{
    return FindFirst([&](const TDBVerList &r) { return r.Version == version; });
}

int FindDBVersionByHeader(const QString &header)
{
    return FindFirst([&](const TDBVerList &r) { return r.ExportHeader == header; });
}

} // namespace zq
