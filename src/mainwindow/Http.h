#pragma once
// The program's HTTP client: the proxy of the user's Internet settings, Basic authentication,
// one redirect, a time-out and certificate checks left on. A request runs a local event loop,
// so the windows keep painting while it waits.
#include "foundation/ZQTypes.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace zq {

ZQ_DECLARE_ERROR(EHTTPError, EZQError)

struct TProxyAddress
{
    QString Host;
    int Port = 0;
};

// The HTTP proxy of a "ProxyServer" value: its "http=" entry, else a first entry without a
// protocol name; nullopt when there is neither.
std::optional<TProxyAddress> ParseProxyServer(const QString &value);

// The key of the user's Internet settings ("ProxyEnable", "ProxyServer").
inline constexpr char16_t kInternetSettingsKey[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

class THTTP
{
public:
    THTTP();
    virtual ~THTTP();
    THTTP(const THTTP &) = delete;
    THTTP &operator=(const THTTP &) = delete;

    // True with host and port when the user's Internet settings enable an HTTP proxy.
    static bool GetProxy(QString &host, int &port);
    // HEAD of the URL; authenticates only when both user and password are given. A 302 is
    // followed once. Raises EHTTPError on failure, keeping the response code in ErrorCode.
    void Open(const QString &url, const QString &user, const QString &password);
    void Close();
    // 0 after creation; the response code of a failed request, -201 for an unreadable document.
    int ErrorCode() const { return m_errorCode; }
    // Milliseconds a request may stand without data before it is given up.
    void SetTimeout(int ms) { m_timeout = ms; }

protected:
    // GET of the URL with the same rules as Open; the body.
    QByteArray Get(const QString &url);
    int m_errorCode = 0;

private:
    struct TReply;
    TReply Send(const QByteArray &verb, const QUrl &url, bool withCredentials);
    TReply Request(const QByteArray &verb, const QString &url);

    std::unique_ptr<QNetworkAccessManager> m_net;
    QString m_user;
    QString m_password;
    int m_timeout = 10000;
};

} // namespace zq
