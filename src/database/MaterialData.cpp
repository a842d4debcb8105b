// The list of material records.
#include "database/MaterialData.h"

namespace zq {

int TZryList::FindCode(const QString &code) const
{
    return BinarySearch(code, [](const auto &list, int i, const QString &key) {
        return QString::compare(list[i]->Code, key, Qt::CaseSensitive);
    });
}

} // namespace zq
