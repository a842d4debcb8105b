#include "foundation/SaveFile.h"

#include <QSaveFile>

namespace zq {

bool CommitSaveFile(QSaveFile &file)
{
    // Uncommitted, the file is dropped when it is freed: the target stays as it was.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return false;
    return file.commit();
}

} // namespace zq
