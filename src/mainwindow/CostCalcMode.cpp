/*
 * Keeps one program-wide mode value, 0 until SetCostCalcMode changes it.
 */
#include "mainwindow/CostCalcMode.h"

namespace zq {

namespace {

quint8 g_costCalcMode = 0;

} // namespace

quint8 CostCalcMode()
{
    return g_costCalcMode;
}

void SetCostCalcMode(quint8 mode)
{
    g_costCalcMode = mode;
}

} // namespace zq
