// The Excel folder's variable list: pages of 54 lines under the heading, an entry listed again
// with the rest of its links on the next page, and the list printed to PDF read back.
#include "ZqTest.h"

#include "foundation/ZQRegistry.h"
#include "output/PdfBook.h"
#include "output/XlsFolder.h"
#include "output/XlsFolderPrint.h"
#include "output/workbook/XlsPrnBook.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Builds one folder row for the layout tests. With book false the container stays empty, and that
// alone decides which note a row without links gets. The 32 filler bytes only make the container
// non-empty; no workbook is read from them here.
std::unique_ptr<TXlsFolderEntry> Entry(const QString &name, int links, bool book = true)
{
    auto e = std::make_unique<TXlsFolderEntry>();
    e->Name = name;
    e->Memo = QStringLiteral("区間の摘要");
    e->Container = HeadlessContainers()();
    if (book)
        e->Container->LoadFromStreamEx(QByteArray(32, 'x'), 1);
    // Links are numbered from 1, so a name tells its place in the list: var53 has the value 530
    // and the position $B$53. The tests use this to see where a page break fell.
    for (int i = 1; i <= links; ++i)
        e->Links.AddLink(5, QStringLiteral("var%1").arg(i), nullptr, QString::number(i * 10),
                         QStringLiteral("Sheet1"), QStringLiteral("$B$%1").arg(i));
    return e;
}

// The returned pointers are borrowed. The vector of owners must outlive them and the layout call
// they are passed to.
std::vector<const TXlsFolderEntry *>
Pointers(const std::vector<std::unique_ptr<TXlsFolderEntry>> &v)
{
    std::vector<const TXlsFolderEntry *> p;
    for (const auto &e : v)
        p.push_back(e.get());
    return p;
}

int CountKind(const TVarListPage &page, TVarListLine::TKind kind)
{
    return int(std::count_if(page.begin(), page.end(),
                             [kind](const TVarListLine &l) { return l.Kind == kind; }));
}

// An entry takes two lines of its own before its links, so a page of 54 lines has room for 52 of
// them. Of 60 links, 8 go to the second page, under the same two entry lines. Both pages still
// hold the full number of lines, so the last one is filled up.
TEST(XlsFolderPrint, EntryWithSixtyLinksTakesTwoPagesListingItselfOnEach)
{
    std::vector<std::unique_ptr<TXlsFolderEntry>> rows;
    rows.push_back(Entry(QStringLiteral("大きい"), 60));
    const auto pages = LayoutVariableList(Pointers(rows));
    ASSERT_EQ(pages.size(), 2u);
    for (const auto &page : pages)
        EXPECT_EQ(page.size(), size_t(kVarListLines));
    EXPECT_EQ(CountKind(pages[0], TVarListLine::Number), 1);
    EXPECT_EQ(CountKind(pages[0], TVarListLine::Link), 52);
    EXPECT_EQ(CountKind(pages[1], TVarListLine::Number), 1);
    EXPECT_EQ(CountKind(pages[1], TVarListLine::Link), 8);
    EXPECT_EQ(pages[1][2].D, QStringLiteral("var53"));
    EXPECT_EQ(pages[0][0].A, QStringLiteral("    1."));
    EXPECT_TRUE(pages[1][9].Closes);
}

TEST(XlsFolderPrint, EntryWithFewerThanTwoLinesLeftStartsANewPageAndNotesExplainEmptyEntries)
{
    std::vector<std::unique_ptr<TXlsFolderEntry>> rows;
    rows.push_back(Entry(QStringLiteral("A"), 51)); // 53 lines: one left on the page
    rows.push_back(Entry(QStringLiteral("B"), 0));
    rows.push_back(Entry(QStringLiteral("C"), 0, false));
    const auto pages = LayoutVariableList(Pointers(rows));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].size(), 53u);
    EXPECT_EQ(pages[1][0].A, QStringLiteral("    2."));
    EXPECT_EQ(pages[1][2].B, QStringLiteral("※使用可能な変数が設定されていません。"));
    EXPECT_EQ(pages[1][5].B, QStringLiteral("※Excelが組み込まれていません。"));
    EXPECT_EQ(pages[1].size(), size_t(kVarListLines));
}

TEST(XlsFolderPrint, PrintedListReadsBackFromThePdf)
{
    const TZQRegistry saved = GlobalSettings;
    ApplyBuiltInDefaults(GlobalSettings, {});
    std::vector<std::unique_ptr<TXlsFolderEntry>> rows;
    rows.push_back(Entry(QStringLiteral("数量表"), 60));
    TXlsPrnBook book(nullptr);
    book.CreateBook(QStringLiteral("Excelフォルダ"), 0, 0);
    book.SelectBook(QStringLiteral("Excelフォルダ"));
    ASSERT_TRUE(WriteVariableList(book, Pointers(rows), nullptr));
    QTemporaryDir dir;
    TPdfBookJob job;
    job.FileName = QDir(dir.path()).filePath(QStringLiteral("vars.pdf"));
    job.Title = QStringLiteral("Excelフォルダ変数一覧");
    job.FormFolder = QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
    job.Options = TPagePrintOptions::FromSettings(GlobalSettings, false);
    ASSERT_EQ(WritePdfBook(book, job), 0);
    GlobalSettings = saved;

    QProcess tool;
    tool.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), job.FileName, QStringLiteral("-")});
    ASSERT_TRUE(tool.waitForFinished(120000));
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // page. It is dropped before the pages are counted.
    QStringList pages = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    ASSERT_EQ(pages.size(), 2);
    // Collects the numbers of the varN names in reading order.
    const auto links = [](const QString &page) {
        static const QRegularExpression link(QStringLiteral("\\bvar(\\d+)\\b"));
        QList<int> found;
        for (auto it = link.globalMatch(page); it.hasNext();)
            found << it.next().captured(1).toInt();
        return found;
    };
    const QList<int> first = links(pages[0]), second = links(pages[1]);
    ASSERT_EQ(first.size(), 52);
    EXPECT_EQ(first.front(), 1);
    EXPECT_EQ(first.back(), 52);
    ASSERT_EQ(second.size(), 8);
    EXPECT_EQ(second.front(), 53);
    for (const QString &page : pages) {
        EXPECT_TRUE(page.contains(QStringLiteral("Excelフォルダ変数一覧")));
        EXPECT_EQ(page.count(QStringLiteral("数量表")), 1);
        EXPECT_EQ(page.count(QStringLiteral("区間の摘要")), 1);
    }
}

} // namespace
