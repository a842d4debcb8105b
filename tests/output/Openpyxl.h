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

// Python that defines office_rows(path): the rows of the book's first sheet as LibreOffice
// computes them (its CSV conversion), or None where LibreOffice is not installed.
inline constexpr const char *kOfficeRows = R"(
import csv, os, shutil, subprocess, tempfile
def office_rows(path):
    if not shutil.which('soffice'):
        return None
    work = tempfile.mkdtemp(prefix='zq-csv-')
    try:
        subprocess.run(['soffice', '--headless', '--norestore',
                        '-env:UserInstallation=file://' + os.path.join(work, 'profile'),
                        '--convert-to', 'csv:Text - txt - csv (StarCalc):44,34,76',
                        '--outdir', work, path],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        name = os.path.splitext(os.path.basename(path))[0] + '.csv'
        with open(os.path.join(work, name), encoding='utf-8', newline='') as f:
            return list(csv.reader(f))
    finally:
        shutil.rmtree(work, ignore_errors=True)
)";

// Arrays compared as their JSON text, so that a failure shows them.
inline std::string J(const QJsonValue &value)
{
    return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace zqtest
