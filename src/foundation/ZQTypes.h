#pragma once
// Types shared by every subsystem.
#include <QString>
#include <exception>
#include <string>

namespace zq {

// Quantities, money and rates: the 80-bit real of x86-64.
using Extended = long double;

// Base of every error that carries the message shown to the user.
class EZQError : public std::exception
{
public:
    explicit EZQError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toStdString())
    {
    }
    const QString &Message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// Declares an error class with a fixed default message (or one given at the throw).
#define ZQ_DECLARE_ERROR(Name, Base)                                                               \
    class Name : public Base                                                                       \
    {                                                                                              \
    public:                                                                                        \
        using Base::Base;                                                                          \
    };

} // namespace zq
