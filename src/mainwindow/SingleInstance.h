#pragma once
// One running program per user: the first start listens on a local socket of the given name;
// a later start finds it, asks it to come to the front and ends.
#include <QObject>
#include <QString>

class QLocalServer;

namespace zq {

class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit TSingleInstance(const QString &name, QObject *parent = nullptr);
    ~TSingleInstance() override;

    // True when another instance answered (it was asked to come to the front); false when this
    // one now holds the name.
    bool AnotherRuns();
    // The socket name, private to the user.
    QString ServerName() const;

Q_SIGNALS:
    // A later start asked this one to come to the front.
    void Raise();

private:
    void Listen();
    QString m_name;
    QLocalServer *m_server = nullptr;
};

} // namespace zq
