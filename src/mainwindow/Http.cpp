#include "mainwindow/Http.h"

#include "foundation/LibNumber.h"
#include "foundation/Registry.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace zq {

std::optional<TProxyAddress> ParseProxyServer(const QString &value)
{
    const QStringList lines = QString(value).replace(u';', u'\n').split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return std::nullopt;
    QString address;
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed().compare(u"http", Qt::CaseInsensitive) == 0) {
            address = line.mid(eq + 1).trimmed();
            break;
        }
    }
    if (address.isEmpty() && !lines.first().contains(u'='))
        address = lines.first().trimmed();
    if (address.isEmpty())
        return std::nullopt;
    const qsizetype colon = address.indexOf(u':');
    return TProxyAddress{colon < 0 ? address : address.left(colon),
                         colon < 0 ? 0 : int(StrToIntSafe(address.mid(colon + 1)))};
}

struct THTTP::TReply
{
    int Code = 0;
    bool Failed = true;
    QByteArray Body;
    QUrl Location;
    QString Error;
};

THTTP::THTTP()
    : m_net(std::make_unique<QNetworkAccessManager>())
{
    m_net->setProxy(QNetworkProxy::NoProxy);
}

THTTP::~THTTP() = default;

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

void THTTP::Open(const QString &url, const QString &user, const QString &password)
{
    QString host;
    int port = 0;
    if (GetProxy(host, port))
        m_net->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(port)));
    else
        m_net->setProxy(QNetworkProxy::NoProxy);
    const bool authenticate = !user.isEmpty() && !password.isEmpty();
    m_user = authenticate ? user : QString();
    m_password = authenticate ? password : QString();
    Request("HEAD", url);
}

void THTTP::Close()
{
    m_net->clearConnectionCache();
}

QByteArray THTTP::Get(const QString &url)
{
    return Request("GET", url).Body;
}

THTTP::TReply THTTP::Request(const QByteArray &verb, const QString &url)
{
    const QUrl target(url);
    TReply reply = Send(verb, target, true);
    if (reply.Failed && reply.Code == 302 && reply.Location.isValid()) {
        const QUrl next = target.resolved(reply.Location);
        // Never from a secure address to a plain one; the password goes to its own host only.
        if (target.scheme() == u"https" && next.scheme() != u"https") {
            m_errorCode = reply.Code;
            throw EHTTPError(
                QStringLiteral("安全でない転送先には接続しません: %1").arg(next.toDisplayString()));
        }
        const bool sameHost = next.scheme() == target.scheme() && next.host() == target.host() &&
                              next.port() == target.port();
        reply = Send(verb, next, sameHost);
    }
    if (reply.Failed) {
        m_errorCode = reply.Code;
        throw EHTTPError(reply.Error);
    }
    return reply;
}

THTTP::TReply THTTP::Send(const QByteArray &verb, const QUrl &url, bool withCredentials)
{
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        throw EHTTPError(
            QStringLiteral("接続先のアドレスが正しくありません: %1").arg(url.toString()));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(m_timeout);
    if (withCredentials && !m_user.isEmpty())
        request.setRawHeader("Authorization",
                             "Basic " + (m_user + u':' + m_password).toUtf8().toBase64());
    std::unique_ptr<QNetworkReply> answer(verb == "HEAD" ? m_net->head(request)
                                                         : m_net->get(request));
    QEventLoop loop;
    QObject::connect(answer.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!answer->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    TReply reply;
    reply.Code = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply.Location = QUrl::fromEncoded(answer->rawHeader("Location").trimmed());
    if (answer->isOpen())
        reply.Body = answer->readAll();
    reply.Failed =
        answer->error() != QNetworkReply::NoError || reply.Code < 200 || reply.Code >= 300;
    if (reply.Code != 0 && reply.Failed)
        reply.Error = QStringLiteral("サーバーの応答が正しくありません (%1)。").arg(reply.Code);
    else if (answer->error() != QNetworkReply::NoError)
        reply.Error = QStringLiteral("サーバーに接続できません (%1)。").arg(answer->errorString());
    return reply;
}

} // namespace zq
