#pragma once
// The construction-package block "%blsp_data" of a unit-price row: written from an
// M_SEKOUPACKAGE row (the package's master price, group shares and up to 6 labour, 8 material,
// 4 market and 6 machine items) for the package module to price.
#include "costcalc/RPModule.h"

#include <map>

namespace zq {

class TFieldRecord;
class TXMLTag;

inline const QString kPackageBlock = QStringLiteral("%blsp_data");
// The item elements of the four groups, in the order the block writer appends them.
inline const QString kPackageLabour = QStringLiteral("%blsp_roumudata");
inline const QString kPackageMaterial = QStringLiteral("%blsp_zairyodata");
inline const QString kPackageMarket = QStringLiteral("%blsp_shijyodata");
inline const QString kPackageMachine = QStringLiteral("%blsp_kikaidata");

// The productivity module's constant and answer names (folded to half-width capitals) with the
// item codes they stand for.
using TCodList = std::map<QString, QString>;
QString FoldCodeName(const QString &name);

// The item code of a package item's code text: a "J" or "T" name the list knows gives its
// code, anything else the trimmed text.
QString MapPackageCode(const QString &text, const TCodList &codes);
// A surcharge factor: empty stays empty, a variable of the engine gives its value text, any
// other text stays as it is (trimmed).
QString ResolveFactorText(const QString &text, TRPModule &engine);
// Replaces the document's "%blsp_data" by one built from Package (a row of M_SEKOUPACKAGE).
void WritePackageBlock(const TFieldRecord &package, TXMLTag &doc, TRPModule &engine,
                       const TCodList &codes);

} // namespace zq
