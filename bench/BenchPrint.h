#pragma once
// What the printing benchmarks run under: the program's font aliases, no printer (the built-in
// PDF printer is the default, as on a machine without printers) and, unless a display is asked
// for, the offscreen platform. Call before the application is made.
#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QtGlobal>

namespace zqbench {

inline void UsePrintEnvironment(const QByteArray &fontAliases)
{
    qputenv("FONTCONFIG_FILE", fontAliases);
    qputenv("CUPS_SERVER", QByteArrayLiteral("/nonexistent/zq-bench/cups.sock"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The number of pages of a PDF file; -1 when it cannot be read.
inline int PdfPages(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type /Page[^s]"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

} // namespace zqbench
