/*
 * Finds out whether the program already runs for this user by trying to connect to a local socket.
 * AnotherRuns is the entry point: a connection means a running copy, which is sent a raise
 * request, and otherwise Listen takes the name so that later starts reach this object. Each
 * request received there ends in the Raise signal.
 */
#include "mainwindow/SingleInstance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace zq {

namespace {
const QByteArray kRaise = QByteArrayLiteral("RAISE\n");
} // namespace

TSingleInstance::TSingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::ServerName() const
{
    // Socket names cannot hold blanks everywhere; the user's runtime folder keeps them apart
    // per user.
    const QByteArray hash =
        QCryptographicHash::hash(m_name.toUtf8(), QCryptographicHash::Md5).toHex().left(16);
    // Hashing gives a fixed length of 16 hex digits whatever m_name holds, so blanks or slashes in
    // it never reach the path.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder + QStringLiteral("/zq-") + QString::fromLatin1(hash);
}

bool TSingleInstance::AnotherRuns()
{
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    // Waits at most one second; a timeout counts as nobody running.
    if (socket.waitForConnected(1000)) {
        socket.write(kRaise);
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
        return true;
    }
    Listen();
    return false;
}

void TSingleInstance::Listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered: a socket file left by a crashed run is stale.
    QLocalServer::removeServer(ServerName());
    m_server->listen(ServerName());
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting clients, so the queue is drained.
        while (QLocalSocket *client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (client->readAll().contains(kRaise))
                    Q_EMIT Raise();
                client->disconnectFromServer();
            });
            // Frees each client when it disconnects; otherwise they would pile up until the server
            // is destroyed.
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
}

} // namespace zq
