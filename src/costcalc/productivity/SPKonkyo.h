#pragma once
// What the calculation basis of a construction-package price (計算根拠) shows: the package's
// standard price and ratios, and per cost kind up to four terms with their ratio, current and
// standard price, all from the row's "%blsp_data" block and the rows below it.
#include <QString>

#include <array>

namespace zq {

class TVstNode;

struct TSPKonkyoTerm
{
    QString Ratio = QStringLiteral("0");
    QString Current = QStringLiteral("0");
    QString Standard = QStringLiteral("100");
    QString Hint; // the matching row's code, name and 規格, one a line
};

struct TSPKonkyoKind
{
    QString Share = QStringLiteral("0");             // the kind's ratio in the package
    QString Terms = QStringLiteral("0 + 0 + 0 + 0"); // the ratios of its terms
    std::array<TSPKonkyoTerm, 4> Term;
};

struct TSPKonkyo
{
    enum TKind { Labour, Material, Machine, Market, KindCount };

    QString Name, Kika, Tani;
    QString MstTanka = QStringLiteral("0");
    QString SPTanka = QStringLiteral("0");    // four significant digits
    QString SPMaeTanka = QStringLiteral("0"); // as computed
    QString Whole = QStringLiteral("100");
    QString Rest = QStringLiteral("100 - 0 - 0 - 0 - 0");
    std::array<TSPKonkyoKind, KindCount> Kinds;

    // The texts of the package row of Node (the initial ones without row or block).
    static TSPKonkyo Of(const TVstNode *node);
};

} // namespace zq
