/*
 * Repeats the same heap round trip for the second library.
 */
#include "Shared.h"

namespace zq {

int SharedBValue()
{
    TShared *shared = new TShared;
    const int value = shared->Value();
    delete shared;
    return value;
}

} // namespace zq
