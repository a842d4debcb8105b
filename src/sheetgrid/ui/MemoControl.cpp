#include "MemoControl.h"

namespace zq {

TMemoControl::~TMemoControl() = default;

} // namespace zq
