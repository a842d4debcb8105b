/*
 * Builds a package row in memory, without a database, for the calculation basis window. The
 * constructor makes the package row first, fills its block with prices, ratios and terms, and then
 * hangs the priced rows below it. Terms and rows are tied together by code. The sample keeps both
 * nodes and items, so it has to outlive whatever displays it.
 */
#pragma once
// A package row as the package module leaves it: its block with the price and two labour, one
// material and one machine term, and the labour and material rows below it with their prices.
#include "calcsheets/SbtItem.h"
#include "controls/VstNodes.h"
#include "costcalc/PackageBlock.h"
#include "foundation/XMLTag.h"

#include <memory>
#include <vector>

namespace zqtest {

struct PackageRowSample
{
    zq::TVstNodes view;
    // The nodes refer to the items by plain pointer. Holding each item through unique_ptr keeps
    // its address fixed while the vector grows.
    std::vector<std::unique_ptr<zq::calcsheets::TSbtItem>> items;
    zq::TVstNode *Package = nullptr;

    zq::TVstNode *Row(zq::TVstNode *parent, const char *code, const char *name, double price)
    {
        items.push_back(std::make_unique<zq::calcsheets::TSbtItem>());
        zq::calcsheets::TSbtItem *item = items.back().get();
        item->Sub.Code = QString::fromLatin1(code);
        item->Sub.Name = QString::fromUtf8(name);
        item->Tanka[0][zq::calcsheets::dvDspTnk] = price;
        return view.AddChild(parent, item->Sub.Name, zq::TVstData(item));
    }
    // Each call adds a new element under the block, so a group can hold several terms, told apart
    // by their number.
    static void Term(zq::TXMLTag &doc, zq::TXMLNode *block, const QString &group, int no,
                     const char *code, double standard, double ratio)
    {
        zq::TXMLNode *e = doc.AddNode(block, {group});
        doc.WriteInteger(e, no, QStringLiteral("%sp_no"));
        doc.WriteString(e, QString::fromLatin1(code), QStringLiteral("%sp_cd"));
        doc.WriteFloat(e, standard, QStringLiteral("%sp_dmsttanka"));
        doc.WriteFloat(e, ratio, QStringLiteral("%sp_dkr"));
    }
    PackageRowSample()
    {
        Package = Row(nullptr, "CB101", "コンクリートブロック積", 0);
        zq::calcsheets::TSbtItem &p = *Package->DataAs<zq::calcsheets::TSbtItem>();
        p.Sub.Kika = QStringLiteral("間知 控35cm");
        p.Sub.Tani = QStringLiteral("m2");
        zq::TXMLTag &doc = p.Body;
        // ForceRoot comes first because the block needs a root to hang from.
        zq::TXMLNode *b = doc.AddNode(doc.ForceRoot(), {zq::kPackageBlock});
        doc.WriteFloat(b, 12800, QStringLiteral("%sp_dmsttanka"));
        doc.WriteFloat(b, 13245.678, QStringLiteral("%sp_p0000001maekin"));
        doc.WriteFloat(b, 45, QStringLiteral("%sp_droumukr"));
        doc.WriteFloat(b, 30, QStringLiteral("%sp_dzairyokr"));
        doc.WriteFloat(b, 10, QStringLiteral("%sp_dkikaikr"));
        Term(doc, b, zq::kPackageLabour, 1, "R001", 24000, 35);
        Term(doc, b, zq::kPackageLabour, 2, "R002", 27000, 5.5);
        Term(doc, b, zq::kPackageMaterial, 1, "Z1001", 17000, 20);
        // Unlike the other terms, M1001 gets no row below the package, so its price exists only in
        // the term.
        Term(doc, b, zq::kPackageMachine, 1, "M1001", 30000, 6);
        Row(Package, "R001", "普通作業員", 25900);
        // This row's 28100 differs from the 27000 in its term, so a mix-up of the two prices
        // shows.
        Row(Package, "R002", "特殊作業員", 28100);
        Row(Package, "Z1001", "生コンクリート", 17800);
    }
};

} // namespace zqtest
