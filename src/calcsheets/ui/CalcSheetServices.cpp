#include "calcsheets/ui/CalcSheetServices.h"

namespace zq::calcsheets {

QString EmbeddedEditorClass(int baseKind)
{
    switch (baseKind) {
    case 0x432000:
        return QStringLiteral("TFrmCalE");
    case 0x441000:
    case 0x442000:
    case 0x444000:
    case 0x451000:
    case 0x452000:
    case 0x453000:
    case 0x455000:
    case 0x456000:
    case 0x45B000:
    case 0x461000:
    case 0x471000:
    case 0x481000:
        return QStringLiteral("TFrmCalX");
    case 0x443000:
    case 0x454000:
        return QStringLiteral("TFrmCalF");
    case 0x462000:
        return QStringLiteral("TFrmCalCCG");
    case 0x4F1000:
        return QStringLiteral("TFrmFree");
    default:
        return {};
    }
}

TCalcSheetServices &CalcSheetServices()
{
    static TCalcSheetServices services;
    return services;
}

} // namespace zq::calcsheets
