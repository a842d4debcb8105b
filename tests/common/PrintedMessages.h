#pragma once
// The message service of the picture-making demo programs: every message is printed and answered
// with its default, so nothing waits for a click.
#include "foundation/MessageService.h"

#include <cstdio>

namespace zqtest {

class TPrintedMessages : public zq::IMessageService
{
public:
    zq::MsgAnswer Show(zq::MsgKind, const QString &caption, const QString &text, zq::MsgButtons,
                       zq::MsgAnswer answer) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(caption), qPrintable(text));
        return answer;
    }
};

} // namespace zqtest
