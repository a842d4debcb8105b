#pragma once
// Properties of a design decided by its system class and municipality code.
#include <QString>

namespace zq {

// A cost-linked design: one of a municipality's own master systems (system class above 200 and
// a municipality code other than the nationwide "99999"), whose unit prices and costs come
// from that municipality's cost tables.
bool IsCostLinkedDesign(int systemKubn, const QString &jichitaiCode);

// The code of the water-supply business category.
inline constexpr int kWaterSupplyGyomuKubn = 9;
// The code of the mechanical-equipment business category (機械設備), whose class choice reaches
// down to the work classes (工種).
inline constexpr int kMachineEquipmentGyomuKubn = 3;
inline bool IsMachineEquipmentBusiness(int gyomuKubn)
{
    return gyomuKubn == kMachineEquipmentGyomuKubn;
}

} // namespace zq
