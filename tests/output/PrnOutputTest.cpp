// Print runs through the output engine into the built-in PDF printer, read back with the poppler
// tools: the page numbers on the pages, the pages a range, copies and collation print, a missing
// form, an empty book, and the outputs' start and end rules.
#include "output/PrnOutput.h"
#include "PrintRunFixture.h"
#include "SampleBook.h"
#include "ZqTest.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

class PrnOutputTest : public PrintRunTest
{
protected:
    // Prints the book on the PDF printer into File; the run's result.
    int Print(TXlsPrnBook &book, TStartInfo &start, const QString &file)
    {
        host.File = file;
        TPrnOutput output(host, FormFolder());
        output.Options = NumberedOptions();
        output.AddForm(kPrnPrinter, nullptr, QStringLiteral("数量計算書"));
        int result = output.StartDoc();
        if (result >= 0) {
            result = output.PrintBook(book, nullptr, start);
            const int end = output.EndDoc();
            if (result == 0)
                result = end;
        }
        output.DeleteLastForm();
        return result;
    }

    TPrintHost host;
};

} // namespace

TEST_F(PrnOutputTest, TheSampleBookPrintsWithTheSerialAndPageNumbersOfItsPapers)
{
    TXlsPrnBook book(nullptr);
    book.CreateBook(QStringLiteral("sample"), 0, 0);
    book.SelectBook(QStringLiteral("sample"));
    WriteSampleSummarySheet(book);
    WriteSampleCalcSheet(book, nullptr);
    TStartInfo start{1, 1};
    const QString pdf = dir.filePath(QStringLiteral("sample.pdf"));
    ASSERT_EQ(Print(book, start, pdf), 0);

    const QStringList texts = PdfPageTexts(pdf);
    ASSERT_GE(texts.size(), 2);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("00001"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(U("１ ～ ２"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].contains(QStringLiteral("00002"))) << texts[1].toStdString();
    EXPECT_TRUE(texts[1].contains(U("３"))) << texts[1].toStdString();
    EXPECT_FALSE(texts[1].contains(U("２ ～"))) << texts[1].toStdString();
    const QStringList papers = PdfPapers(pdf);
    ASSERT_EQ(papers.size(), texts.size());
    EXPECT_EQ(papers.front(), QStringLiteral("A3 landscape"));
    EXPECT_EQ(papers.back(), QStringLiteral("A4 portrait"));
    // The run's numbers advance by the book's pages, the A3 page counting two.
    EXPECT_EQ(start.SerialNo, 1 + texts.size());
    EXPECT_EQ(start.PageNo, 1 + texts.size() + 1);
}

TEST_F(PrnOutputTest, RangesCopiesAndCollationPrintThePagesInTheirOrder)
{
    TXlsPrnBook book(nullptr);
    WritePaperBook(book, {A4P, A3L, A4P, A3L, A4P}); // pages 1, 2-3, 4, 5-6, 7
    struct Case
    {
        const char *name;
        TPrnChoice choice;
        QStringList pages; // the marks of the pages printed
    } cases[] = {
        {"range 3 to 5", {prPageNums, 3, 5, 1, false}, {"P2", "P3", "P4"}},
        {"two copies, not collated",
         {prPageNums, 3, 5, 2, false},
         {"P2", "P2", "P3", "P3", "P4", "P4"}},
        {"two copies, collated", {prPageNums, 3, 5, 2, true}, {"P2", "P3", "P4", "P2", "P3", "P4"}},
        {"all", {prAll, 1, 1, 1, false}, {"P1", "P2", "P3", "P4", "P5"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        host.Choice = c.choice;
        TStartInfo start{1, 1};
        const QString pdf = dir.filePath(QStringLiteral("run%1.pdf").arg(++n));
        ASSERT_EQ(Print(book, start, pdf), 0) << c.name;
        EXPECT_EQ(PageMarks(pdf), c.pages) << c.name;
    }
    // The range prints the pages numbered 2-3, 4 and 5-6.
    const QStringList texts = PdfPageTexts(dir.filePath(QStringLiteral("run1.pdf")));
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].contains(U("２ ～ ３")));
    EXPECT_TRUE(texts[1].contains(U("４")));
    EXPECT_TRUE(texts[2].contains(U("５ ～ ６")));
    EXPECT_TRUE(texts[2].contains(QStringLiteral("00004")));
}

TEST_F(PrnOutputTest, WhileACostPrintDialogIsOpenAnA3PageCountsOne)
{
    TXlsPrnBook book(nullptr);
    WritePaperBook(book, {A3L, A4P});
    const TCostPrintScope scope;
    TStartInfo start{1, 1};
    const QString pdf = dir.filePath(QStringLiteral("cost.pdf"));
    ASSERT_EQ(Print(book, start, pdf), 0);
    const QStringList texts = PdfPageTexts(pdf);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_FALSE(texts[0].contains(U("～")));
    EXPECT_TRUE(texts[1].contains(U("２")));
    EXPECT_EQ(start.PageNo, 3);
}

TEST_F(PrnOutputTest, APaperWithoutAFormStopsWithAMessageAndLeavesTheFileAsItWas)
{
    TXlsPrnBook book(nullptr);
    WritePaperBook(book, {A4P, B5P, A4P});
    const QString pdf = dir.filePath(QStringLiteral("kept.pdf"));
    WriteFile(pdf, "old");
    MessageScript messages;
    TStartInfo start{1, 1};
    EXPECT_EQ(Print(book, start, pdf), kPrintNoForm);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].kind, MsgKind::Error);
    EXPECT_TRUE(messages->shown[0].text.contains(U("B5 縦")))
        << messages->shown[0].text.toStdString();
    EXPECT_EQ(ReadFile(pdf), QByteArray("old"));
    EXPECT_EQ(start.SerialNo, 4);
}

TEST_F(PrnOutputTest, AnEmptyBookPrintsNothingAndAdvancesNoNumber)
{
    TXlsPrnBook book(nullptr);
    book.CreateBook(QStringLiteral("empty"), 0, 0);
    TStartInfo start{3, 5};
    const QString pdf = dir.filePath(QStringLiteral("empty.pdf"));
    MessageScript messages;
    EXPECT_EQ(Print(book, start, pdf), 0);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(messages->shown.empty());
    EXPECT_EQ(start.SerialNo, 3);
    EXPECT_EQ(start.PageNo, 5);
}

TEST_F(PrnOutputTest, ACancelledFileChoiceSaysNothingAndAnUnwritableFileIsNamed)
{
    TXlsPrnBook book(nullptr);
    WritePaperBook(book, {A4P});
    MessageScript messages;
    TStartInfo start{1, 1};
    EXPECT_EQ(Print(book, start, QString()), kPrintDocStart);
    EXPECT_TRUE(messages->shown.empty());
    EXPECT_EQ(start.SerialNo, 1);

    const QString bad = dir.filePath(QStringLiteral("missing/folder/out.pdf"));
    EXPECT_EQ(Print(book, start, bad), kPrintDocStart);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_TRUE(messages->shown[0].text.contains(bad));
}

TEST_F(PrnOutputTest, OutputsShareControlsAndAnswerTheirCodes)
{
    TXlsPrnBook book(nullptr);
    WritePaperBook(book, {A4P, A4P});
    TPrnOutput output(host, FormFolder());
    EXPECT_EQ(output.StartDoc(), kPrintDocStart); // no entry
    TPrnDev *preview = output.AddForm(kPrnPreview, nullptr, QString());
    EXPECT_EQ(preview->Control->DocumentName, U("無題"));
    EXPECT_EQ(output.StartDoc(), 0);
    TPrnDev *second = output.AddForm(0, preview, QStringLiteral("ignored"));
    EXPECT_EQ(second->Kind, kPrnPreview);
    EXPECT_EQ(second->Control, preview->Control);
    EXPECT_EQ(output.StartDoc(), 0); // shares an entry of its kind
    EXPECT_EQ(output.EndDoc(), 0);
    output.DeleteLastForm();

    TPrnPage page;
    EXPECT_EQ(output.LocatePage(book, 1, page), 0);
    EXPECT_EQ(output.LocatePage(book, 2, page), kPrintNoPages);
    EXPECT_EQ(output.LocatePage(book, -1, page), kPrintNoPages);

    output.AddForm(2, nullptr, QStringLiteral("other"));
    TStartInfo start;
    EXPECT_EQ(output.StartDoc(), kPrintDocStart);
    EXPECT_EQ(output.PrintBook(book, nullptr, start), kPrintWrongKind);
    EXPECT_EQ(output.EndDoc(), kPrintDocEnd);
    output.DeleteLastForm();
    EXPECT_EQ(output.Count(), 1);

    // The form list keeps each form once, a missing one as none.
    EXPECT_NE(output.SelectForm(9, 1), nullptr);
    EXPECT_NE(output.SelectForm(9, 1), nullptr);
    EXPECT_EQ(output.SelectForm(13, 1), nullptr);
    EXPECT_EQ(preview->Control->Forms.Count(), 2);
}

TEST_F(PrnOutputTest, ThePreviewDrawsAPageAtTheChosenScale)
{
    TXlsPrnBook book(nullptr);
    WritePaperBook(book, {A4P, A3L});
    TPrnOutput output(host, FormFolder());
    output.AddForm(kPrnPreview, nullptr, QStringLiteral("doc"));
    ASSERT_EQ(output.StartDoc(), 0);
    TPrnPage page;
    ASSERT_EQ(output.LocatePage(book, 0, page), 0);
    const QImage &image = output.LastForm()->Control->PreviewImage;
    output.SetPreviewView({100, 0, 96});
    ASSERT_EQ(output.RenderPage(book, 1, {}, page), 0);
    EXPECT_EQ(image.size(), QSize(794, 1123)); // A4 at 96 dpi
    output.SetPreviewView({50, 0, 96});
    output.RenderPage(book, 1, {}, page);
    EXPECT_EQ(image.size(), QSize(397, 561));
    // 自動調整: as wide as the page area.
    output.SetPreviewView({-1, 600, 96});
    output.RenderPage(book, 1, {}, page);
    EXPECT_EQ(image.width(), 600);
    EXPECT_EQ(image.height(), 849);
    // Something is drawn: not every pixel is white.
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; y += 2)
        for (int x = 0; x < image.width() && !drawn; x += 2)
            drawn = image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(drawn);
}
