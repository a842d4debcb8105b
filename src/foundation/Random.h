#pragma once
// Random numbers through one replaceable source, so that behaviour that draws lots can be
// tested with a fixed sequence.
#include <functional>

namespace zq {

// A number from 0 to Range - 1 (0 for a range of 1 or less).
int RandomInt(int range);
// Replaces the source (an empty function restores the system generator); the source receives
// the range and answers a number in it.
void SetRandomSource(std::function<int(int range)> source);

} // namespace zq
