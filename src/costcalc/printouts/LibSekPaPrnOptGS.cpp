/*
 * Supplies the default name of the rough cost print kind.
 */
#include "costcalc/printouts/LibSekPaPrnOptGS.h"

namespace zq::printouts {

const std::array<QString, 1> TPrnOptGSType_Str = {QStringLiteral("概算工事費算出表")};

} // namespace zq::printouts
