/*
 * Sends one HTTP request at a time and reports its end through a callback run from the event loop.
 * Open and Get cut off whatever still runs, then Request passes the URL to Send, which wraps the
 * network reply in a TRequest; that collects the body, watches deadline and size, and builds a
 * TReply. The result travels through Post back to Request, which follows one 302 or calls done or
 * failed. Queued results hold a weak reference to m_alive, so Close drops them by replacing it.
 */
#include "mainwindow/Http.h"

#include "foundation/LibNumber.h"
#include "foundation/Registry.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace zq {

std::optional<TProxyAddress> ParseProxyServer(const QString &value)
{
    const QStringList lines = QString(value).replace(u';', u'\n').split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return std::nullopt;
    QString address;
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        // An entry for http wins wherever it stands: "https=a:1;http=b:8080" gives "b:8080".
        if (eq > 0 && line.left(eq).trimmed().compare(u"http", Qt::CaseInsensitive) == 0) {
            address = line.mid(eq + 1).trimmed();
            break;
        }
    }
    // A first entry without "=", such as "proxy:8080", is taken as it is. A list that names only
    // other protocols, such as "https=a:1", leaves the address empty and yields no proxy.
    if (address.isEmpty() && !lines.first().contains(u'='))
        address = lines.first().trimmed();
    if (address.isEmpty())
        return std::nullopt;
    const qsizetype colon = address.indexOf(u':');
    return TProxyAddress{colon < 0 ? address : address.left(colon),
                         colon < 0 ? 0 : int(StrToIntSafe(address.mid(colon + 1)))};
}

// Starts out as failed with code 0, so a result built without any server answer, as Send does for
// a refused address, goes to the failed callback.
struct THTTP::TReply
{
    int Code = 0;
    bool Failed = true;
    QByteArray Body;
    QUrl Location;
    QString Error;
};

// One request on the wire: its reply, the deadline of the whole request and the body read so
// far; Finished gets the result inside the reply's signals.
class THTTP::TRequest
{
public:
    TRequest(QNetworkReply *reply, int timeout, qint64 limit, std::function<void(TReply)> finished)
        : m_reply(reply)
        , m_limit(limit)
        , m_finished(std::move(finished))
    {
        // Qt keeps no more than this beside what is read here.
        m_reply->setReadBufferSize(64 * 1024);
        // (A HEAD announces the length of a body it does not send.)
        if (m_reply->operation() != QNetworkAccessManager::HeadOperation)
            QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_reply, [this] {
                const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
                if (length.isValid() && length.toLongLong() > m_limit)
                    Refuse(m_tooLarge);
            });
        QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, [this] { Read(); });
        QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [this] { Finish(); });
        m_deadline.setSingleShot(true);
        QObject::connect(&m_deadline, &QTimer::timeout, m_reply, [this] { Refuse(m_timedOut); });
        m_deadline.start(timeout);
        // The reply may have ended before its signals were connected. Finishing inside the
        // constructor works because the callback only queues the result: Send has stored this
        // object in m_request by the time the queued call resets it.
        if (m_reply->isFinished())
            Finish();
    }
    ~TRequest()
    {
        m_deadline.stop();
        // Signals are cut before the abort, because abort emits finished and would otherwise run
        // Finish on an object being destroyed and report a request that was closed.
        m_reply->disconnect();
        if (!m_reply->isFinished())
            m_reply->abort();
        m_reply->deleteLater();
    }
    TRequest(const TRequest &) = delete;
    TRequest &operator=(const TRequest &) = delete;

private:
    void Refuse(bool &why)
    {
        if (m_done)
            return;
        // The reason is set before the abort, because the abort makes the reply emit finished and
        // Finish picks its message by these flags.
        why = true;
        m_reply->abort();
    }
    void Read()
    {
        if (m_tooLarge || m_timedOut)
            return;
        // One byte past the limit is enough to notice an oversized body without holding the rest:
        // with a limit of 100 and 60 bytes held, at most 41 are read.
        m_body += m_reply->read(m_limit + 1 - m_body.size());
        if (m_body.size() > m_limit)
            Refuse(m_tooLarge);
    }
    void Finish()
    {
        if (m_done)
            return;
        m_done = true;
        m_deadline.stop();
        Read();
        TReply reply;
        reply.Location = QUrl::fromEncoded(m_reply->rawHeader("Location").trimmed());
        reply.Body = std::move(m_body);
        if (m_timedOut || m_tooLarge) {
            reply.Error =
                m_timedOut
                    ? QStringLiteral("サーバーが時間内に応答しません。")
                    : QStringLiteral("サーバーの応答が大きすぎます (%1 バイトまで)。").arg(m_limit);
            reply.Body.clear();
        } else {
            // The code stays 0 when no HTTP status arrived; this separates an error status sent by
            // the server from a connection that failed.
            reply.Code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply.Failed =
                m_reply->error() != QNetworkReply::NoError || reply.Code < 200 || reply.Code >= 300;
            if (reply.Code != 0 && reply.Failed)
                reply.Error =
                    QStringLiteral("サーバーの応答が正しくありません (%1)。").arg(reply.Code);
            else if (m_reply->error() != QNetworkReply::NoError)
                reply.Error =
                    QStringLiteral("サーバーに接続できません (%1)。").arg(m_reply->errorString());
        }
        m_finished(reply);
    }

    QNetworkReply *m_reply;
    QTimer m_deadline;
    QByteArray m_body;
    qint64 m_limit;
    std::function<void(TReply)> m_finished;
    bool m_timedOut = false;
    bool m_tooLarge = false;
    bool m_done = false;
};

THTTP::THTTP()
    : m_net(std::make_unique<QNetworkAccessManager>())
    , m_context(std::make_unique<QObject>())
    , m_alive(std::make_shared<char>())
{
    m_net->setProxy(QNetworkProxy::NoProxy);
}

THTTP::~THTTP()
{
    // The request goes first, while the network manager that its reply belongs to still lives;
    // deleting the context then discards the calls still queued to it.
    m_request.reset();
    m_context.reset();
}

bool THTTP::GetProxy(QString &host, int &port)
{
    TRegistryEx reg(RegRoot::CurrentUser);
    if (!reg.OpenKeyReadOnly(QString::fromUtf16(kInternetSettingsKey)) ||
        !reg.ReadBoolDef(QStringLiteral("ProxyEnable"), false))
        return false;
    const std::optional<TProxyAddress> proxy =
        ParseProxyServer(reg.ReadStringDef(QStringLiteral("ProxyServer"), QString()));
    if (!proxy)
        return false;
    host = proxy->Host;
    port = proxy->Port;
    return true;
}

void THTTP::Open(const QString &url, const QString &user, const QString &password, TDone done,
                 TFailed failed)
{
    QString host;
    int port = 0;
    // The proxy chosen here also serves later calls of Get, as do the user and password stored
    // below.
    if (GetProxy(host, port))
        m_net->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(port)));
    else
        m_net->setProxy(QNetworkProxy::NoProxy);
    if (Running())
        Close();
    const bool authenticate = !user.isEmpty() && !password.isEmpty();
    m_user = authenticate ? user : QString();
    m_password = authenticate ? password : QString();
    Request(
        "HEAD", url, [done = std::move(done)](const TReply &) { done(); }, std::move(failed));
}

void THTTP::Close()
{
    m_request.reset();
    // Results already on their way are dropped.
    m_alive = std::make_shared<char>();
    m_net->clearConnectionCache();
}

bool THTTP::Running() const
{
    return m_request != nullptr;
}

void THTTP::Get(const QString &url, std::function<void(const QByteArray &body)> done,
                TFailed failed)
{
    if (Running())
        Close();
    Request(
        "GET", url, [done = std::move(done)](const TReply &reply) { done(reply.Body); },
        std::move(failed));
}

void THTTP::Request(const QByteArray &verb, const QString &url,
                    std::function<void(const TReply &)> done, TFailed failed)
{
    const auto complete = [this, done, failed](const TReply &reply) {
        if (!reply.Failed)
            return done(reply);
        m_errorCode = reply.Code;
        failed(EHTTPError(reply.Error));
    };
    const QUrl target(url);
    Send(verb, target, true, [this, verb, target, complete, failed](TReply reply) {
        // Anything but a 302 with a usable Location ends here. The second Send hands its reply
        // straight to complete, so a further 302 counts as a failure with error code 302.
        if (!reply.Failed || reply.Code != 302 || !reply.Location.isValid())
            return complete(reply);
        const QUrl next = target.resolved(reply.Location);
        // Never from a secure address to a plain one; the password goes to its own host only.
        if (target.scheme() == u"https" && next.scheme() != u"https") {
            m_errorCode = reply.Code;
            return failed(EHTTPError(QStringLiteral("安全でない転送先には接続しません: %1")
                                         .arg(next.toDisplayString())));
        }
        const bool sameHost = next.scheme() == target.scheme() && next.host() == target.host() &&
                              next.port() == target.port();
        Send(verb, next, sameHost, complete);
    });
}

void THTTP::Post(std::function<void()> call)
{
    QMetaObject::invokeMethod(
        m_context.get(),
        [alive = std::weak_ptr<char>(m_alive), call = std::move(call)] {
            if (!alive.expired())
                call();
        },
        Qt::QueuedConnection);
}

void THTTP::Send(const QByteArray &verb, const QUrl &url, bool withCredentials,
                 std::function<void(TReply)> finished)
{
    // Handed on from the event loop, never from inside the reply's signals, so that the one it
    // reaches may start the next request or end them all.
    const auto handOn = [this, finished](TReply reply) {
        Post([this, finished, reply] {
            // The ended request is released before the callback runs, so Running() is false there
            // and the callback can start the next request.
            m_request.reset();
            finished(reply);
        });
    };
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")) {
        TReply refused;
        refused.Error =
            QStringLiteral("接続先のアドレスが正しくありません: %1").arg(url.toString());
        return handOn(refused);
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    if (withCredentials && !m_user.isEmpty())
        request.setRawHeader("Authorization",
                             "Basic " + (m_user + u':' + m_password).toUtf8().toBase64());
    QNetworkReply *reply = verb == "HEAD" ? m_net->head(request) : m_net->get(request);
    // Each call makes a new TRequest, so a followed redirect gets the full timeout and body limit
    // again.
    m_request = std::make_unique<TRequest>(reply, m_timeout, m_bodyLimit, handOn);
}

} // namespace zq
