#pragma once
// What the fuzz targets share: a check that stops the run with a message when something that
// must hold does not, and the input bytes as text.
#include "foundation/MessageService.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace zqfuzz {

[[noreturn]] inline void Broken(const char *file, int line, const char *what, const QString &a = {},
                                const QString &b = {})
{
    std::fprintf(stderr, "%s:%d: does not hold: %s\n", file, line, what);
    if (!a.isEmpty() || !b.isEmpty()) {
        std::fprintf(stderr, "--- first\n%s\n--- second\n%s\n", a.toUtf8().constData(),
                     b.toUtf8().constData());
        // Last, so that the tail of a long log still shows where the two part.
        const QStringList la = a.split(QLatin1Char('\n')), lb = b.split(QLatin1Char('\n'));
        qsizetype i = 0;
        while (i < la.size() && i < lb.size() && la[i] == lb[i])
            ++i;
        std::fprintf(stderr, "--- they part at line %lld\nfirst:  %s\nsecond: %s\n",
                     static_cast<long long>(i + 1), la.value(i).toUtf8().constData(),
                     lb.value(i).toUtf8().constData());
    }
    std::abort();
}

// Answers every message with its default button, so no input waits on a window.
class SilentMessages : public zq::IMessageService
{
public:
    zq::MsgAnswer Show(zq::MsgKind, const QString &, const QString &, zq::MsgButtons,
                       zq::MsgAnswer defaultAnswer) override
    {
        return defaultAnswer;
    }
};

inline QString Text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace zqfuzz

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond))                                                                               \
            zqfuzz::Broken(__FILE__, __LINE__, #cond);                                             \
    } while (0)

// Two texts that must be equal; both are printed when they are not.
#define FUZZ_CHECK_SAME(a, b)                                                                      \
    do {                                                                                           \
        const QString fuzzA_ = (a), fuzzB_ = (b);                                                  \
        if (fuzzA_ != fuzzB_)                                                                      \
            zqfuzz::Broken(__FILE__, __LINE__, #a " == " #b, fuzzA_, fuzzB_);                      \
    } while (0)
