/*
 * Names the editor class for a base kind and holds the one service record of the process. The
 * record starts with empty functions, so a caller has to know that a member is filled before
 * calling it.
 */
#include "calcsheets/ui/CalcSheetServices.h"

#include "foundation/SheetKinds.h"

namespace zq::calcsheets {

QString EmbeddedEditorClass(int baseKind)
{
    switch (baseKind) {
    case skUnitQuantityTable:
        return QStringLiteral("TFrmCalE");
    case skAvgSectionVolume:
    case skAvgDistanceVolume:
    case skVolumeRecord:
    case skAvgWidthArea:
    case skAvgSlopeArea:
    case skAvgDistanceArea:
    case skAreaRecord:
    case skPlanimeterArea:
    case skHeronArea:
    case skQuantityRecord:
    case skSteelCalc:
    case skRebarCalc:
        return QStringLiteral("TFrmCalX");
    case skFigureVolume:
    case skFigureArea:
        return QStringLiteral("TFrmCalF");
    case skGenericCalc:
        return QStringLiteral("TFrmCalCCG");
    case skFreeForm:
        return QStringLiteral("TFrmFree");
    default:
        return {};
    }
}

TCalcSheetServices &CalcSheetServices()
{
    // Built on first use, so registration does not depend on static initialisation order.
    static TCalcSheetServices services;
    return services;
}

} // namespace zq::calcsheets
