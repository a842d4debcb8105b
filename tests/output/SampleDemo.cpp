// Writes the sample book into "sample.pdf" (page number in the footer) and "sample-header.pdf"
// (page number on the header line) in the folder given, to be looked at.
#include "SampleBook.h"
#include "foundation/ZQRegistry.h"
#include "output/PdfBook.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

using namespace zq;

// Builds one book in memory and passes it to WritePdfBook twice with the same job; the position
// and file name alone change between the passes. Exit code 2 means that no folder was given, 1
// that a write answered something other than 0.
int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // Set before the QGuiApplication exists, because fontconfig takes its configuration from the
    // environment when the font system starts.
    qputenv("FONTCONFIG_FILE", QByteArrayLiteral(ZQ_SOURCE_DIR "/data/fonts.conf"));
    QGuiApplication app(argc, argv);
    ApplyBuiltInDefaults(GlobalSettings, {});
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    TObjectBytes figure;
    zqtest::LoadSampleFigure(figure,
                             QStringLiteral(ZQ_SOURCE_DIR "/tests/controls/data/emf-shapes.emf"));
    TXlsPrnBook book(nullptr);
    zqtest::WriteSampleBook(book, QString::fromUtf8("サンプル"), &figure);
    TPdfBookJob job;
    job.Title = QString::fromUtf8("サンプル");
    job.FormFolder = QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
    job.Options = TPagePrintOptions::FromSettings(GlobalSettings, false);
    job.Options.SerialNo = job.Options.PageNo = job.Options.DefaultName = true;
    job.Options.CompanyName = true;
    job.Options.CompanyNameBuf = QString::fromUtf8("ヴェスラ設計株式会社");
    // The index counts from 0: index 0 gives "00001" and "１", index 1 gives "00002" and "２ ～ ３".
    job.PageInfo = [](int index) {
        return TPageInfo{QStringLiteral("%1").arg(index + 1, 5, 10, QLatin1Char('0')),
                         index == 0 ? QString::fromUtf8("１") : QString::fromUtf8("２ ～ ３")};
    };
    int result = 0;
    for (int position : {1, 0}) {
        job.Options.PageNoPosition = position;
        job.FileName = QDir(folder).filePath(position ? QStringLiteral("sample.pdf")
                                                      : QStringLiteral("sample-header.pdf"));
        // OR-ing keeps a failure of the first pass even when the second succeeds.
        result |= WritePdfBook(book, job);
    }
    return result == 0 ? 0 : 1;
}
