// A sample book written through the workbook interface and drawn into a PDF, checked with the
// poppler tools: page count and paper, embedded sheet fonts, and where the decorations land.
#include "output/PdfBook.h"
#include "SampleBook.h"
#include "ZqTest.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// The sheet fonts reach fontconfig through the aliases the program ships; set before the
// application reads its fonts.
const bool kFontAliases = [] {
    // The initialiser of a variable at namespace scope runs before main, so the setting is there
    // before a test can touch a font.
    qputenv("FONTCONFIG_FILE", QByteArrayLiteral(ZQ_SOURCE_DIR "/data/fonts.conf"));
    return true;
}();

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// Runs a program and answers its output. One that cannot be started, takes longer than two minutes
// or ends with an error code gives an empty string, so the checks on the text fail rather than the
// call.
QString RunTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct Word
{
    QString Text;
    QRectF Box; // millimetres
};

// The words of every page with their boxes, as pdftotext finds them.
std::vector<std::vector<Word>> PageWords(const QString &pdf)
{
    // With -bbox pdftotext writes a tag for each page and each word; the dash sends them to
    // standard output instead of a file.
    const QString html =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    std::vector<std::vector<Word>> pages;
    // Matches either the start of a page or a whole word with its four edges and its text, so one
    // pass meets them in the order of the document.
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    // The boxes are in points, 72 to the inch, so 72 becomes 25.4 mm.
    constexpr qreal mm = 25.4 / 72;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A page tag opens a new list, and the words that follow belong to it until the next one.
        if (m.captured(0) == QLatin1String("<page ")) {
            pages.emplace_back();
            continue;
        }
        if (pages.empty())
            continue;
        const QRectF box(QPointF(m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm),
                         QPointF(m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm));
        pages.back().push_back({m.captured(5), box});
    }
    return pages;
}

// Answers the first word that contains the text, so a longer word also matches, or null. The
// pointer leads into the caller's list and lasts as long as that does.
const Word *Find(const std::vector<Word> &words, const QString &text)
{
    for (const Word &w : words)
        if (w.Text.contains(text))
            return &w;
    return nullptr;
}

// The width of a sheet's first Count columns and height of its first Rows rows, in mm as
// printed.
qreal ColumnsMm(TSheet *sheet, int count)
{
    int pixels = 0;
    for (int c = 1; c <= count; ++c) {
        const Extended size = sheet->GetColRecord(c, 0)->Size;
        pixels += ExcelWidthToPixel(false, size < 0 ? sheet->DefColWidth : size);
    }
    // From hundredths of a millimetre to millimetres; dividing by 100.0 keeps the fraction.
    return GridPixelsToUnits(pixels) / 100.0;
}

class PdfBookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are shared by the whole program. They are saved before anything here can
        // fail, because TearDown puts them back even when SetUp stops at an assertion.
        m_saved = GlobalSettings;
        ApplyBuiltInDefaults(GlobalSettings, {});
        ASSERT_TRUE(zqtest::LoadSampleFigure(
            figure, QStringLiteral(ZQ_SOURCE_DIR "/tests/controls/data/emf-shapes.emf")));
        zqtest::WriteSampleBook(book, U("サンプル"), &figure);
        job.Title = U("サンプル");
        job.FormFolder = QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
        job.Options.SerialNo = true;
        job.Options.PageNo = true;
        job.Options.DefaultName = true;
        job.Options.CompanyName = true;
        job.Options.CompanyNameBuf = U("ヴェスラ設計株式会社");
        job.Options.DefaultFont = U("ＭＳ 明朝");
        // Called with the page's index from 0: index 0 gives the serial number 00001 and the first
        // text. An index past 1 keeps to the second text instead of reading beyond the array.
        job.PageInfo = [](int index) {
            const QString pages[] = {U("１"), U("２ ～ ３")};
            return TPageInfo{QStringLiteral("%1").arg(index + 1, 5, 10, QLatin1Char('0')),
                             pages[std::min(index, 1)]};
        };
        // The tests share this folder and write files of different names into it.
        folder = zqtest::TempRoot() + QStringLiteral("/pdf");
        QDir().mkpath(folder);
    }
    void TearDown() override { GlobalSettings = m_saved; }

    TSheet *Sheet(int index) const { return book.BookAt(0)->GridBook->GetSheet(index); }

    TXlsPrnBook book{nullptr};
    TObjectBytes figure;
    TPdfBookJob job;
    QString folder;

private:
    TZQRegistry m_saved;
};

TEST_F(PdfBookTest, TheSampleBookPrintsOnItsPapersWithItsFontsEmbedded)
{
    job.FileName = folder + QStringLiteral("/sample.pdf");
    ASSERT_EQ(WritePdfBook(book, job), 0);

    // Given a range of pages, pdfinfo lists the size of each, which it otherwise does for the
    // first alone.
    const QString info = RunTool(QStringLiteral("pdfinfo"),
                                 {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                  QStringLiteral("9"), job.FileName});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))))
        << info.toStdString();
    // A4 upright is about 595 x 842 points; the pattern leaves room for the way the fractions are
    // rounded.
    EXPECT_TRUE(info.contains(QRegularExpression(
        QStringLiteral("Page\\s+1 size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts"))))
        << info.toStdString();
    // A3 on its side: about 1191 points wide and as high as the A4 page, so one book mixes both
    // papers.
    EXPECT_TRUE(info.contains(QRegularExpression(
        QStringLiteral("Page\\s+2 size:\\s+(1190\\.\\d+|1191) x 84[12](\\.\\d+)? pts"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(U("サンプル")));

    const QString fonts = RunTool(QStringLiteral("pdffonts"), {job.FileName});
    // name, type, encoding, then embedded, subset and unicode flags and the object's number.
    for (const char *family : {"IPAMincho", "IPAGothic"}) {
        // An embedded subset carries a prefix ending in a plus sign before the family name, which
        // may also be missing. The second group is the flag for embedding, the first being the
        // prefix.
        const QRegularExpression line(
            QStringLiteral("\\n(\\w+\\+)?%1 .*? (yes|no) +(yes|no) +(yes|no) +\\d+ +\\d+")
                .arg(QString::fromLatin1(family)));
        const QRegularExpressionMatch m = line.match(fonts);
        EXPECT_TRUE(m.hasMatch() && m.captured(2) == QLatin1String("yes")) << family << "\n"
                                                                           << fonts.toStdString();
    }

    // Reading the words back shows that the fonts map their glyphs to characters, besides that the
    // cells were drawn.
    const QString text = RunTool(QStringLiteral("pdftotext"), {job.FileName, QStringLiteral("-")});
    for (const char *expected : {"数量計算書", "土工（掘削）", "路体盛土", "4,096.875", "二重線",
                                 "中二点鎖線", "元設計数量総括表", "残土処理"})
        EXPECT_TRUE(text.contains(U(expected))) << expected;

    // The figure, an enhanced metafile, stays drawn: the file holds no picture.
    const QString images =
        RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), job.FileName});
    // The list has two heading lines even when it is empty, so two line ends mean no picture.
    EXPECT_EQ(images.count(u'\n'), 2) << images.toStdString();

    // Every page renders.
    const QString prefix = folder + QStringLiteral("/page");
    // A low resolution is enough, as the test asks whether the pages can be rendered and not how
    // they look.
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"),
                                         QStringLiteral("-png"), job.FileName, prefix});
    EXPECT_TRUE(QFileInfo::exists(prefix + QStringLiteral("-1.png")));
    EXPECT_TRUE(QFileInfo::exists(prefix + QStringLiteral("-2.png")));
}

TEST_F(PdfBookTest, TheDecorationsLandWhereThePageLayoutPutsThem)
{
    job.FileName = folder + QStringLiteral("/footer.pdf");
    ASSERT_EQ(WritePdfBook(book, job), 0);
    const auto pages = PageWords(job.FileName);
    ASSERT_EQ(pages.size(), 2u);
    constexpr qreal tolerance = 0.5;
    const qreal left = 20; // the sample's left margin
    // Portrait A4: serial number up the left edge, names and page number on the footer line.
    const std::vector<Word> &a4 = pages[0];
    // The decorations are laid out over the width of the printed columns, six on this sheet, and
    // not over the paper.
    const qreal cw = ColumnsMm(Sheet(0), 6);
    const Word *serial = Find(a4, QStringLiteral("00001"));
    ASSERT_NE(serial, nullptr);
    EXPECT_NEAR(serial->Box.left(), 6, tolerance);
    // The number runs upwards from its start, so the lower end of its box lies 25 mm above the
    // paper's edge.
    EXPECT_NEAR(serial->Box.bottom(), 297 - 25, tolerance);
    const Word *name = Find(a4, U("一般計算書"));
    ASSERT_NE(name, nullptr);
    EXPECT_NEAR(name->Box.left(), left, tolerance);
    EXPECT_NEAR(name->Box.top(), 297 - 10, tolerance);
    const Word *company = Find(a4, U("ヴェスラ設計株式会社"));
    ASSERT_NE(company, nullptr);
    // A right-aligned text ends half a millimetre inside its box.
    EXPECT_NEAR(company->Box.right(), left + cw - 0.5, tolerance);
    EXPECT_NEAR(company->Box.top(), 297 - 10, tolerance);
    const Word *page = Find(a4, U("１"));
    ASSERT_NE(page, nullptr);
    // Centred over the columns, so the left margin comes on top of half their width.
    EXPECT_NEAR(page->Box.center().x(), left + cw / 2, tolerance);
    EXPECT_NEAR(page->Box.top(), 297 - 10, tolerance);
    // The right-aligned note runs over the column before its own.
    const Word *note = Find(a4, U("右寄せの長い注記"));
    ASSERT_NE(note, nullptr);
    EXPECT_NEAR(note->Box.right(), left + cw - 0.5, tolerance);
    // The first five columns end where the note's own begins, so a smaller left edge means that it
    // has run over.
    EXPECT_LT(note->Box.left(), left + ColumnsMm(Sheet(0), 5));

    // A3 landscape keeps the footer line and puts the page number at its right end, the
    // company name ending before it.
    const std::vector<Word> &a3 = pages[1];
    const qreal cw3 = ColumnsMm(Sheet(1), 12);
    // The spaces in the text make pdftotext split it into several words; this one is enough to
    // find the line.
    const Word *pages23 = Find(a3, U("３"));
    ASSERT_NE(pages23, nullptr);
    EXPECT_NEAR(pages23->Box.top(), 297 - 10, tolerance);
    // The closing dash may be a word of its own, so the end of the line is the rightmost edge
    // among the words at the same height.
    qreal lineEnd = 0;
    for (const Word &w : a3)
        if (std::abs(w.Box.top() - pages23->Box.top()) < 0.1)
            lineEnd = std::max(lineEnd, w.Box.right());
    EXPECT_NEAR(lineEnd, left + cw3 - 0.5, tolerance);
    const Word *serial2 = Find(a3, QStringLiteral("00002"));
    ASSERT_NE(serial2, nullptr);
    EXPECT_NEAR(serial2->Box.left(), 6, tolerance);
    // A3 on its side is 297 mm high like A4 upright, so the same distances hold.
    EXPECT_NEAR(serial2->Box.bottom(), 297 - 25, tolerance);
    const Word *company3 = Find(a3, U("ヴェスラ設計株式会社"));
    ASSERT_NE(company3, nullptr);
    // The number with its dashes takes 16 half widths at 9 points: six full-width characters and
    // the two dashes without the spaces come to 14 and the two plain spaces to 2, together about
    // 25.4 mm.
    const qreal pageNumberWidth = 16 * PointsToUnits(9) / 2 / 100.0;
    // The company name gives way to the number and a gap of 2 mm, then ends the usual half
    // millimetre inside its box.
    EXPECT_NEAR(company3->Box.right(), left + cw3 - pageNumberWidth - 2 - 0.5, tolerance);
}

TEST_F(PdfBookTest, ThePageNumberOnTheHeaderLine)
{
    job.FileName = folder + QStringLiteral("/header.pdf");
    // Position 0 moves the number from the footer to the header line, where it is aligned right.
    job.Options.PageNoPosition = 0;
    ASSERT_EQ(WritePdfBook(book, job), 0);
    const auto pages = PageWords(job.FileName);
    ASSERT_EQ(pages.size(), 2u);
    const Word *page = Find(pages[0], U("１"));
    ASSERT_NE(page, nullptr);
    // The header line lies 5 mm below the paper's upper edge, inside the top margin.
    EXPECT_NEAR(page->Box.top(), 5, 0.5);
    EXPECT_NEAR(page->Box.right(), 20 + ColumnsMm(Sheet(0), 6) - 0.5, 0.5);
}

TEST_F(PdfBookTest, NothingIsWrittenWithoutAFormOrAPage)
{
    job.FileName = folder + QStringLiteral("/none.pdf");
    job.FormFolder = folder + QStringLiteral("/no-forms");
    EXPECT_EQ(WritePdfBook(book, job), kPrintNoForm);
    // The error must come before the file is made, so that no empty PDF is left behind.
    EXPECT_FALSE(QFileInfo::exists(job.FileName));
    TXlsPrnBook empty(nullptr);
    empty.CreateBook(QStringLiteral("x"), 0, 0);
    // The proper forms are set again, so that the second refusal comes from the book without pages
    // and not from the folder.
    job.FormFolder = QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
    EXPECT_EQ(WritePdfBook(empty, job), kPrintNoPages);
    EXPECT_FALSE(QFileInfo::exists(job.FileName));
}

} // namespace
