#pragma once
// Which tree commands of the progress-quantity table are shown, enabled and checked: derived
// from the tree's selection, where the focus is and the work's link to an estimating system,
// without the window.
#include "costcalc/costsheet/SBCommandState.h"

namespace zq::progress {

using costsheet::TSBCommand;
using costsheet::TSBCommandStates;

struct TDekidakaMenuFacts : costsheet::TSBCommandFacts
{
    // The single selected 内訳 node's switches: quantity input 要, 積算システムに連携する.
    bool InputRequired = false;
    bool Linked = false;
};

struct TDekidakaMenuStates
{
    TSBCommandStates States{};
    // The checked item of each pair (要 / 不要, 連携する / 連携しない); both unchecked when
    // neither.
    bool InputOn = false, InputOff = false, LinkOn = false, LinkOff = false;
    const costsheet::TSBCommandState &operator[](TSBCommand c) const { return States[size_t(c)]; }
};

TDekidakaMenuStates DekidakaMenuStates(const TDekidakaMenuFacts &facts);

} // namespace zq::progress
