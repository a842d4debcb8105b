#pragma once
// The pages LibreOffice prints of a book, with the sheet fonts the program hands the programs it
// opens books in.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace zqtest {

// The page count of the PDF LibreOffice makes of Book (in a profile and output folder under
// WorkDir); -1 when it could not convert the book.
inline int OfficePrintedPages(const QString &book, const QString &workDir)
{
    const QDir work(workDir);
    QProcess office;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), QStringLiteral(ZQ_SOURCE_DIR "/data/fonts.conf"));
    office.setProcessEnvironment(env);
    const QString out = work.filePath(QStringLiteral("pdf"));
    office.start(
        QStringLiteral("soffice"),
        {QStringLiteral("--headless"), QStringLiteral("--norestore"),
         QStringLiteral("-env:UserInstallation=file://") + work.filePath(QStringLiteral("office")),
         QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), out,
         book});
    if (!office.waitForFinished(180000))
        return -1;
    QProcess info;
    info.start(QStringLiteral("pdfinfo"),
               {QDir(out).filePath(QFileInfo(book).completeBaseName() + QStringLiteral(".pdf"))});
    if (!info.waitForFinished(60000))
        return -1;
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = pages.match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace zqtest
