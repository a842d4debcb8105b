#include "ErrorLog.h"

#include "ZQTypes.h"

#include <QLoggingCategory>
#include <cstdio>
#include <exception>

namespace zq {

Q_LOGGING_CATEGORY(lcErrors, "zq.errors")

QString CurrentErrorText()
{
    try {
        throw;
    } catch (const EZQError &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("不明なエラー");
    }
}

void LogCurrentError(const char *where) noexcept
{
    try {
        qCWarning(lcErrors).noquote() << where << CurrentErrorText();
    } catch (...) { // NOLINT: logging itself failed (out of memory); nothing is left to report to
        std::fputs(where, stderr);
    }
}

} // namespace zq
