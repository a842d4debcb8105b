#pragma once
// Errors that cannot be passed on (a destructor's clean-up, a best-effort close) are written to
// the program log with where they happened, never dropped.
#include <QString>

namespace zq {

// Logs the exception being handled; call only inside a catch block.
void LogCurrentError(const char *where) noexcept;
// The message of the exception being handled; call only inside a catch block.
QString CurrentErrorText();

} // namespace zq
