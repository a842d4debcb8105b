#pragma once
// Shared helpers of the test programs.
#include "foundation/MessageService.h"
#include <QByteArray>
#include <QString>
#include <ostream>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << "0x" << b.toHex().toStdString();
}
QT_END_NAMESPACE

namespace zqtest {

// Answers every message from a script and records what was shown.
class ScriptedMessages : public zq::IMessageService
{
public:
    struct Shown
    {
        zq::MsgKind kind;
        QString caption;
        QString text;
        zq::MsgButtons buttons = zq::MsgButtons::Ok;
        zq::MsgButtonTexts texts = {};
    };
    std::vector<Shown> shown;
    std::vector<zq::MsgAnswer> answers; // consumed front to back; empty means the default button
    zq::MsgAnswer Show(zq::MsgKind kind, const QString &caption, const QString &text,
                       zq::MsgButtons buttons, zq::MsgAnswer defaultAnswer) override;
    zq::MsgAnswer ShowWithTexts(zq::MsgKind kind, const QString &caption, const QString &text,
                                zq::MsgButtons buttons, zq::MsgAnswer defaultAnswer,
                                const zq::MsgButtonTexts &texts) override;
};

// Installs a ScriptedMessages for the life of the guard.
class MessageScript
{
public:
    MessageScript();
    ~MessageScript();
    ScriptedMessages &operator*() { return m_messages; }
    ScriptedMessages *operator->() { return &m_messages; }

private:
    ScriptedMessages m_messages;
    zq::IMessageService *m_previous;
};

// A private temporary folder made for the whole test run.
QString TempRoot();

} // namespace zqtest
