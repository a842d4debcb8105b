// CSV records: whatever a record reads as is written so that it reads back the same. Empty
// fields at the end count as missing ones (a trailing comma adds no field), as every reader
// of the records takes them.
#include "FuzzCheck.h"

#include "foundation/LibCSV.h"

using namespace zq;

namespace {

QString Fields(QStringList fields)
{
    while (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields.join(QLatin1Char('|'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TCSVList first;
    first.SetCSVText(zqfuzz::Text(data, size));
    for (bool quoted : {false, true}) {
        first.SetAlwaysQuote(quoted);
        const QString written = first.GetCSVText();
        TCSVList second;
        second.SetCSVText(written);
        FUZZ_CHECK_SAME(Fields(second), Fields(first));
    }
    return 0;
}
