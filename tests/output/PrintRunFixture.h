#pragma once
// Print runs into the built-in PDF printer: a host that answers the print dialog and the file
// choice, books of one page per paper, and what the poppler tools read back from the PDF.
#include "SampleBook.h"
#include "Utf8Text.h"
#include "ZqTest.h"
#include "foundation/ZQRegistry.h"
#include "output/PrnOutput.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zqtest {

// The sheet fonts reach fontconfig through the aliases the program ships.
inline const bool kPrintRunFontAliases = [] {
    qputenv("FONTCONFIG_FILE", QByteArrayLiteral(ZQ_SOURCE_DIR "/data/fonts.conf"));
    return true;
}();

// Answers the engine: the dialog's choice, and File as the chosen PDF file (none: cancelled).
class TPrintHost : public zq::IPrnHost
{
public:
    zq::TPrnChoice PrintChoice() override { return Choice; }
    std::unique_ptr<zq::IPrnDevice> OpenPrinter(const QString &) override
    {
        if (File.isEmpty())
            return nullptr;
        return std::make_unique<zq::TPdfFileDevice>(File);
    }
    int PreviewBook(zq::TXlsPrnBook &) override
    {
        ++Previews;
        return 0;
    }

    zq::TPrnChoice Choice;
    QString File;
    int Previews = 0;
};

// A paper and orientation as the workbook interface names them.
struct TPaper
{
    zq::TXlsCode Paper;
    zq::TXlsCode Orientation;
};
inline const TPaper A4P{zq::TXlsCode::PaperA4, zq::TXlsCode::OrientPortrait};
inline const TPaper A3L{zq::TXlsCode::PaperA3, zq::TXlsCode::OrientLandscape};
inline const TPaper B5P{zq::TXlsCode::PaperB5, zq::TXlsCode::OrientPortrait};

// One sheet of one page per paper, the page marked "P1", "P2", ...
inline void WritePaperBook(zq::TXlsPrnBook &book, const std::vector<TPaper> &papers)
{
    book.CreateBook(QStringLiteral("papers"), 0, 0);
    book.SelectBook(QStringLiteral("papers"));
    zq::TXlsSheet *sheets = book.GetSheets();
    int n = 0;
    for (const TPaper &p : papers) {
        const QString name = QStringLiteral("S%1").arg(++n);
        sheets->AddSheet(name, 0);
        zq::TXlsSheetMethod *sheet = sheets->SelectSheet(name);
        sheet->PageSetup(Ask(book, p.Paper), 100, Ask(book, p.Orientation), 0, 0);
        sheet->SetDefaultFontName(U("ＭＳ 明朝"));
        sheets->GetCells()->Cells(1, 1)->SetText(QStringLiteral("P%1").arg(n));
    }
}

inline QString ToolOutput(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(120000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The text of each page of a PDF. The page range's "～" reads back as the wave dash its glyph
// also stands for.
inline QStringList PdfPageTexts(const QString &pdf)
{
    QStringList pages = ToolOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                            .replace(QChar(0x301C), QChar(0xFF5E))
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Each page's paper as "A4 portrait", "A3 landscape".
inline QStringList PdfPapers(const QString &pdf)
{
    const QString info =
        ToolOutput(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                               QStringLiteral("-l"), QStringLiteral("9999"), pdf});
    static const QRegularExpression size(
        QStringLiteral(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts \((\w+)\))"));
    QStringList papers;
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool wide = m.captured(1).toDouble() > m.captured(2).toDouble();
        papers << m.captured(3) +
                      (wide ? QStringLiteral(" landscape") : QStringLiteral(" portrait"));
    }
    return papers;
}

// The page marks ("P1" ...) of the PDF's pages, in page order.
inline QStringList PageMarks(const QString &pdf)
{
    static const QRegularExpression mark(QStringLiteral(R"(\bP\d+\b)"));
    QStringList marks;
    for (const QString &page : PdfPageTexts(pdf))
        marks << mark.match(page).captured(0);
    return marks;
}

inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Serial and page numbers on every page.
inline zq::TPagePrintOptions NumberedOptions()
{
    zq::TPagePrintOptions options = zq::TPagePrintOptions::FromSettings(zq::GlobalSettings, false);
    options.SerialNo = options.PageNo = true;
    return options;
}

class PrintRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = zq::GlobalSettings;
        zq::ApplyBuiltInDefaults(zq::GlobalSettings, {});
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { zq::GlobalSettings = m_saved; }

    static QString FormFolder() { return QStringLiteral(ZQ_SOURCE_DIR "/data/forms"); }
    QTemporaryDir dir;

private:
    zq::TZQRegistry m_saved;
};

} // namespace zqtest
