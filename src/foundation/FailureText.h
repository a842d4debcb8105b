#pragma once
// The text a failure shows the user: the system's own message, else the library's.
#include "foundation/ZQTypes.h"

#include <QString>
#include <exception>

namespace zq {

inline QString FailureText(const std::exception &e)
{
    const auto *z = dynamic_cast<const EZQError *>(&e);
    return z ? z->Message() : QString::fromLocal8Bit(e.what());
}

} // namespace zq
