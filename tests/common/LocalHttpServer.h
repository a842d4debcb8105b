#pragma once
// A small HTTP server on the loopback address, run by the test's own event loop: each path
// answers with a fixed status, headers and body; every request is recorded.
#include "GuiWait.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace zqtest {

class LocalHttpServer
{
public:
    struct Answer
    {
        int Status = 200;
        QByteArray Body;
        QList<QPair<QByteArray, QByteArray>> Headers;
        // A body sent one byte every TrickleMs, Body.size() bytes in all.
        int TrickleMs = 0;
        // A body of StreamBytes bytes sent as fast as the client takes it; its length announced
        // or not.
        qint64 StreamBytes = 0;
        bool AnnounceLength = true;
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
    // Body bytes handed to the sockets of trickled and streamed answers, and how many of those
    // answers are still being sent.
    qint64 Sent() const { return m_sent; }
    int Sending() const { return m_sending; }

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
        const bool streamed = request.Method != "HEAD" && (answer.TrickleMs || answer.StreamBytes);
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.Status) + " X\r\n";
        if (!streamed)
            out += "Content-Length: " + QByteArray::number(answer.Body.size()) + "\r\n";
        else if (answer.StreamBytes && answer.AnnounceLength)
            out += "Content-Length: " + QByteArray::number(answer.StreamBytes) + "\r\n";
        out += "Connection: close\r\n";
        for (const auto &h : answer.Headers)
            out += h.first + ": " + h.second + "\r\n";
        out += "\r\n";
        if (request.Method != "HEAD" && !streamed)
            out += answer.Body;
        socket->write(out);
        if (!streamed)
            socket->disconnectFromHost();
        else if (answer.TrickleMs)
            Trickle(socket, answer.Body, answer.TrickleMs);
        else
            Stream(socket, answer.StreamBytes);
    }

    void Trickle(QTcpSocket *socket, const QByteArray &body, int intervalMs)
    {
        ++m_sending;
        auto *timer = new QTimer(socket);
        auto *at = new qsizetype(0);
        const auto stop = [this, timer, at] {
            if (!timer->isActive())
                return;
            timer->stop();
            delete at;
            --m_sending;
        };
        QObject::connect(socket, &QTcpSocket::disconnected, timer, stop);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, body, at, stop] {
            if (*at >= body.size()) {
                stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid((*at)++, 1));
            ++m_sent;
        });
        timer->start(intervalMs);
    }

    void Stream(QTcpSocket *socket, qint64 bytes)
    {
        ++m_sending;
        auto *left = new qint64(bytes);
        const QByteArray chunk(64 * 1024, 'x');
        const auto more = [this, socket, left, chunk] {
            if (*left < 0)
                return;
            while (*left > 0 && socket->bytesToWrite() < 1024 * 1024) {
                const qint64 n = std::min<qint64>(*left, chunk.size());
                socket->write(chunk.constData(), n);
                *left -= n;
                m_sent += n;
            }
            if (*left == 0) {
                *left = -1;
                --m_sending;
                socket->disconnectFromHost();
            }
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, left] {
            if (*left >= 0)
                --m_sending;
            delete left;
        });
        more();
    }

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
    QList<Request> m_requests;
    QByteArray m_login;
    bool m_silent = false;
    qint64 m_sent = 0;
    int m_sending = 0;
};

// Starts a news check (the check itself or its window) and waits for its end: whether it listed
// something, nothing when it did not end in time.
template <class Check> std::optional<bool> RunToEnd(Check &check, bool force)
{
    std::optional<bool> listed;
    check.Start(force, [&](bool l) { listed = l; });
    WaitUntil([&] { return listed.has_value(); }, 20000);
    return listed;
}

} // namespace zqtest
