#pragma once
// A small HTTP server on the loopback address, run by the test's own event loop: each path
// answers with a fixed status, headers and body; every request is recorded.
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

namespace zqtest {

class LocalHttpServer
{
public:
    struct Answer
    {
        int Status = 200;
        QByteArray Body;
        QList<QPair<QByteArray, QByteArray>> Headers;
    };
    struct Request
    {
        QByteArray Method;
        QByteArray Target; // as sent: a path, or an absolute URL through a proxy
        QByteArray Authorization;
    };

    LocalHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { Accept(); });
    }
    quint16 Port() const { return m_server.serverPort(); }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(Port()); }

    void Serve(const QByteArray &path, Answer answer) { m_answers.insert(path, std::move(answer)); }
    // Answers only requests that carry this Basic login; others get 401.
    void RequireLogin(const QByteArray &user, const QByteArray &password)
    {
        m_login = "Basic " + QByteArray(user + ':' + password).toBase64();
    }
    // Accepts connections and never answers.
    void Silent() { m_silent = true; }
    const QList<Request> &Requests() const { return m_requests; }

private:
    void Accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto *buffer = new QByteArray;
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                delete buffer;
                socket->deleteLater();
            });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0 || m_silent)
                    return;
                Reply(socket, buffer->left(end));
                buffer->clear();
            });
        }
    }

    void Reply(QTcpSocket *socket, const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        Request request{first.value(0), first.value(1), {}};
        for (const QByteArray &line : lines)
            if (line.toLower().startsWith("authorization:"))
                request.Authorization = line.mid(line.indexOf(':') + 1).trimmed();
        m_requests << request;
        QByteArray path = request.Target;
        if (path.startsWith("http://"))
            path = path.mid(path.indexOf('/', 7));
        Answer answer = m_answers.value(path, Answer{404, "missing", {}});
        if (!m_login.isEmpty() && request.Authorization != m_login)
            answer = Answer{401, "login", {{"WWW-Authenticate", "Basic realm=\"news\""}}};
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.Status) + " X\r\n";
        out += "Content-Length: " + QByteArray::number(answer.Body.size()) + "\r\n";
        out += "Connection: close\r\n";
        for (const auto &h : answer.Headers)
            out += h.first + ": " + h.second + "\r\n";
        out += "\r\n";
        if (request.Method != "HEAD")
            out += answer.Body;
        socket->write(out);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
    QList<Request> m_requests;
    QByteArray m_login;
    bool m_silent = false;
};

} // namespace zqtest
