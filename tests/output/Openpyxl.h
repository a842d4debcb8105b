#pragma once
// Books read back by openpyxl: a Python program run on a file answers what it read as JSON.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <string>

namespace zqtest {

// Runs a Python program with openpyxl on File and answers what it printed as JSON.
inline QJsonObject Python(const QString &program, const QString &file)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), program, file});
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        return {{"error", QString::fromUtf8(python.readAllStandardError())}};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Arrays compared as their JSON text, so that a failure shows them.
inline std::string J(const QJsonValue &value)
{
    return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace zqtest
