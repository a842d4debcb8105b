#pragma once
// The program's HTTP client: the proxy of the user's Internet settings, Basic authentication,
// one redirect and certificate checks left on. Requests run in the background of the event loop
// and report through callbacks, so the windows keep taking input while they wait; each request
// has one deadline for the whole of it and a cap on the body it accepts.
#include "foundation/ZQTypes.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QObject;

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
    using TDone = std::function<void()>;
    using TFailed = std::function<void(const EHTTPError &error)>;

    THTTP();
    virtual ~THTTP(); // a request still running is cut off; its callbacks never run
    THTTP(const THTTP &) = delete;
    THTTP &operator=(const THTTP &) = delete;

    // True with host and port when the user's Internet settings enable an HTTP proxy.
    static bool GetProxy(QString &host, int &port);
    // Starts a HEAD of the URL; authenticates only when both user and password are given. A 302
    // is followed once. Done or Failed runs when it has ended (the response code of a failure is
    // kept in ErrorCode).
    void Open(const QString &url, const QString &user, const QString &password, TDone done,
              TFailed failed);
    // Cuts off a running request (its callbacks do not run) and drops the connections.
    void Close();
    bool Running() const;
    // 0 after creation; the response code of a failed request, -201 for an unreadable document.
    int ErrorCode() const { return m_errorCode; }
    // Milliseconds a request may take in all, and the largest body accepted.
    void SetTimeout(int ms) { m_timeout = ms; }
    void SetBodyLimit(qint64 bytes) { m_bodyLimit = bytes; }

protected:
    // Starts a GET of the URL with the same rules as Open; Done gets the body.
    void Get(const QString &url, std::function<void(const QByteArray &body)> done, TFailed failed);
    int m_errorCode = 0;

private:
    struct TReply;
    class TRequest;
    void Request(const QByteArray &verb, const QString &url,
                 std::function<void(const TReply &)> done, TFailed failed);
    void Send(const QByteArray &verb, const QUrl &url, bool withCredentials,
              std::function<void(TReply)> finished);
    // Runs Call from the event loop unless Close comes first.
    void Post(std::function<void()> call);

    std::unique_ptr<QNetworkAccessManager> m_net;
    // The receiver of results on their way, and their token: replaced to drop them.
    std::unique_ptr<QObject> m_context;
    std::shared_ptr<char> m_alive;
    std::unique_ptr<TRequest> m_request;
    QString m_user;
    QString m_password;
    int m_timeout = 10000;
    qint64 m_bodyLimit = 1024 * 1024;
};

} // namespace zq
