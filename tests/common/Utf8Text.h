#pragma once
// The tests' short name for a string of UTF-8 source text.
#include <QString>

namespace zqtest {

inline QString U(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace zqtest
