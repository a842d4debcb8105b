#pragma once
// What the kind steps of the overhead statement share.
#include "foundation/ZQTypes.h"

namespace zq::chart {

inline Extended Flag(bool on)
{
    return on ? 1 : 0;
}

// Indexes of the settings' per-kind arrays (hand-set rates, amounts and remarks).
enum { nnKk, nnIu, nnGk, nnIk, nnKr, nnKj };

} // namespace zq::chart
