// Number texts and number patterns. Input: a pattern line, a number line and optionally a
// rounding line "kind,position".
#include "FuzzCheck.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/NumberFormat.h"

#include <cmath>

using namespace zq;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList parts = zqfuzz::Text(data, size).split(QLatin1Char('\n'));
    const QString pattern = parts.value(0);
    const QString number = parts.value(1);

    const Extended safe = StrToFloatSafe(number);
    (void)StrToIntSafe(number);
    Extended value = safe;
    const bool strict = TryTextToFloat(number, value);
    int32_t whole = 0;
    FUZZ_CHECK(TryTextToInt(number, whole) == strict);

    // The pattern formatter never shows bytes it did not write, and its quick path for plain
    // patterns agrees with the digit-by-digit one.
    const QString shown = FormatFloatPattern(pattern, value);
    FUZZ_CHECK(!shown.contains(QChar(0)) || pattern.contains(QChar(0)));
    FUZZ_CHECK_SAME(shown, FormatFloatPatternByText(pattern, value));

    // What the plain form writes reads back, and the quick value is the value of that text.
    if (std::isfinite(value)) {
        const QString plain = FloatToPlainStr(value);
        Extended back = 0;
        FUZZ_CHECK(TryTextToFloat(plain, back));
        if (std::fabs(value) < 1e18L)
            FUZZ_CHECK(back == FloatToPlainValue(value));
    }

    if (parts.size() > 2) {
        const QStringList r = parts[2].split(QLatin1Char(','));
        const auto kind = uint8_t(StrToIntSafe(r.value(0)));
        // Positions come from stored files: any 32-bit number.
        const int32_t pos = StrToIntSafe(r.value(1));
        const int flags = StrToIntSafe(r.value(2)) & 15;
        const Extended rounded = RoundValue(kind, pos, value);
        FUZZ_CHECK(std::isnan(rounded) == std::isnan(value));
        // The pattern holds the base, a point, the decimals and the padding of a short column.
        const QString base = QStringLiteral("#,##0");
        const QString mask = FormatRoundMask(pos, flags, base, 3);
        FUZZ_CHECK(mask.size() <= base.size() + 1 + kMaxPatternDecimals + 6);
        (void)FormatRoundValue(kind, pos, flags, value, base, 3);
    }
    return 0;
}
