#include "output/workbook/XlsConstants.h"

#include <array>
#include <optional>

namespace zq {

namespace {

constexpr int kKinds = 5; // xls, xlsx, auto, print, abstract
constexpr int kCodes = int(TXlsCode::Count);
using TRow = std::array<std::optional<int>, kKinds>;
using TTable = std::array<TRow, kCodes>;

// One value in every back end and the abstract class.
TRow All(int value)
{
    return {value, value, value, value, value};
}
// The four back ends as given; the abstract class answers 0.
TRow Ends(std::optional<int> xls, std::optional<int> xlsx, std::optional<int> ole,
          std::optional<int> print)
{
    return {xls, xlsx, ole, print, 0};
}
TRow Same(int value)
{
    return Ends(value, value, value, value);
}
// Only the two file libraries know these; automation and the print book leave them unset.
TRow Files(int xls, int xlsx)
{
    return Ends(xls, xlsx, std::nullopt, std::nullopt);
}

void Put(TTable &t, TXlsCode code, const TRow &row)
{
    t[size_t(code)] = row;
}
// Count consecutive codes from First, the n-th (from 0) given by Row(n).
template <typename F> void PutRun(TTable &t, TXlsCode first, int count, F row)
{
    for (int n = 0; n < count; ++n)
        t[size_t(int(first) + n)] = row(n);
}

TTable MakeTable()
{
    using C = TXlsCode;
    TTable t{};
    const int versions[] = {95, 97, 2000, 2002, 2003, 2007, 2010};
    PutRun(t, C::XlVer95, 7, [&](int n) { return All(versions[n]); });

    Put(t, C::ColorAutomatic, {0, int(0x80000000u), -4105, 0, 0});
    // Palette positions of the named colours; the same everywhere.
    const int colours[] = {0, 39, 16, 27, 13, 26, 24, 28, 23, 34, 35, 36, 37, 31};
    PutRun(t, C::ColorBlack, 14, [&](int n) { return All(colours[n]); });
    PutRun(t, C::ColorChart17, 16, [](int n) { return All(40 + n); });

    const int fontStyles[] = {0, 0, 1, 2, 4, 8, 16};
    PutRun(t, C::FontStyleRegular, 7, [&](int n) { return Same(fontStyles[n]); });
    const int underlines[] = {0, 0, 1, 2};
    PutRun(t, C::UnderlineNone, 4, [&](int n) { return Same(underlines[n]); });
    Put(t, C::LineNone, Same(0));
    Put(t, C::LineSpare, Same(0));
    // Line codes 1 to 13 in the top byte, in getter order.
    PutRun(t, C::LineThin, 13, [](int n) { return Same((n + 1) << 24); });
    Put(t, C::PageBreakManual, Ends(1, 1, -4135, -4135));
    Put(t, C::PageOrderDownThenOver, Ends(0, 0, 1, 1));
    Put(t, C::PageOrderOverThenDown, Ends(1, 1, 2, 2));
    PutRun(t, C::Pattern01, 18, [](int n) { return Same((n + 1) << 24); });

    // General, left, centre, right, the three merged-row forms, fill, justify, centre across
    // the selection, distributed.
    const int fileH[] = {20, 21, 22, 23, 21, 22, 23, 24, 25, 26, 27};
    const int oleH[] = {1, -4131, -4108, -4152, -4131, -4108, -4152, 5, -4130, 7, -4117};
    const int printH[] = {20, 21, 22, 23, 521, 522, 523, 24, 25, 26, 27};
    PutRun(t, C::HAlignGeneral, 11,
           [&](int n) { return Ends(fileH[n], fileH[n], oleH[n], printH[n]); });
    const int oleV[] = {-4160, -4108, -4107, -4130, -4117};
    PutRun(t, C::VAlignTop, 5, [&](int n) { return Ends(n, n + 1, oleV[n], n); });

    const int papers[] = {8, 9, 11, 12, 13};
    PutRun(t, C::PaperA3, 5, [&](int n) { return Same(papers[n]); });
    Put(t, C::OrientLandscape, Same(0));
    Put(t, C::OrientPortrait, Same(2));

    PutRun(t, C::LibCodeA1, 6, [](int n) { return Files(n, n); });
    const int codesB[] = {100, 101, 102, 103, 1, 3, 5, 7};
    PutRun(t, C::LibCodeB1, 8, [&](int n) { return Files(codesB[n], codesB[n]); });
    const int codesC[] = {0, 1, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2};
    PutRun(t, C::LibCodeC1, 20, [&](int n) { return Files(codesC[n], 0); });
    PutRun(t, C::LibCodeD1, 7, [](int n) { return Files(n + 1, n + 1); });
    const int codesE[] = {31, 32, 33, 34, 35, 36, 37, 40, 41, 50, 100};
    PutRun(t, C::LibCodeE1, 11, [&](int n) { return Files(codesE[n], codesE[n]); });
    return t;
}

} // namespace

QVariant XlsCodeOf(int kind, TXlsCode code)
{
    static const TTable table = MakeTable();
    if (kind < 0 || kind >= kKinds)
        kind = xkAbstract;
    if (int(code) < 0 || int(code) >= kCodes)
        return QVariant();
    const std::optional<int> &value = table[size_t(code)][size_t(kind)];
    return value ? QVariant(*value) : QVariant();
}

QString XlsFileExtOf(int kind, int index)
{
    static const char *const xls[] = {".xls", ".xls", ".csv", ".xml", ".*"};
    static const char *const xlsx[] = {".xlsx", ".xlsm", ".csv", ".xml", ".*"};
    if (index < 0 || index >= 5)
        return QString();
    if (kind == xkXls)
        return QString::fromLatin1(xls[index]);
    if (kind == xkXlsx)
        return QString::fromLatin1(xlsx[index]);
    return QString();
}

} // namespace zq
