/*
 * Decides cost linking: class 200 fails, as does a blank-only code.
 */
#include "database/DesignClass.h"

namespace zq {

bool IsCostLinkedDesign(int systemKubn, const QString &jichitaiCode)
{
    const QString code = jichitaiCode.trimmed();
    return systemKubn > 200 && !code.isEmpty() && code != QLatin1String("99999");
}

} // namespace zq
