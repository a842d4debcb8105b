/*
 * Reads 3 through TShared's virtual Value on a heap object.
 */
#include "Shared.h"

namespace zq {

int SharedAValue()
{
    TShared *shared = new TShared;
    const int value = shared->Value();
    delete shared;
    return value;
}

} // namespace zq
