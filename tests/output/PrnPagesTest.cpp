// The page loop of a print run: page and serial numbers with the A3 weight, the pages a range
// selects, copies and collation, and how the run's start numbers advance.
#include "output/PrnPages.h"
#include "ZqTest.h"

#include <climits>
#include <gtest/gtest.h>

using namespace zq;

namespace {

constexpr int A3 = 8;
constexpr int A4 = 9;

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// Pages printed as 1, 2-3, 4, 5-6, 7 with an A3 page counting two.
TPageNumbering FivePages()
{
    return TPageNumbering({A4, A3, A4, A3, A4}, 2);
}

class CountingProgress : public IPrnProgress
{
public:
    void Reset(int max) override
    {
        Max = max;
        Position = 0;
    }
    void Advance() override { ++Position; }
    int Max = -1;
    int Position = -1;
};

// The page indexes a run renders, in order.
std::vector<int> PrintedPages(const TPageNumbering &numbering, const TPrnChoice &choice,
                              TStartInfo &start, IPrnProgress *progress = nullptr)
{
    std::vector<int> printed;
    EXPECT_EQ(PrintPageLoop(numbering, choice, start, progress,
                            [&](int index, const TPageInfo &) {
                                printed.push_back(index);
                                return 0;
                            }),
              0);
    return printed;
}

} // namespace

TEST(PrnPages, RangeTextsAreFullWidthAndLeaveOutNumbersBelowOne)
{
    struct Case
    {
        int a, b;
        const char *text;
    } cases[] = {
        {1, 1, "１"}, {1, 2, "１ ～ ２"}, {10, 11, "１０ ～ １１"}, {0, 0, ""}, {0, 2, "２"},
        {3, 0, "３"}, {-9, -8, ""},       {5, 4, "５ ～ ４"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PageRangeText(c.a, c.b), U(c.text)) << c.a << "," << c.b;
}

TEST(PrnPages, AnA3PageCountsAsTheOptionsNumberOfPages)
{
    const TPageNumbering two({A3, A4, A3}, 2);
    EXPECT_EQ(two.Count(), 3);
    EXPECT_EQ(two.Before(3), 5);
    EXPECT_EQ(two.PreviewInfo(0).SerialText, U("00001"));
    EXPECT_EQ(two.PreviewInfo(0).PageText, U("１ ～ ２"));
    EXPECT_EQ(two.PreviewInfo(1).SerialText, U("00002"));
    EXPECT_EQ(two.PreviewInfo(1).PageText, U("３"));
    EXPECT_EQ(two.PreviewInfo(2).PageText, U("４ ～ ５"));

    const TPageNumbering one({A3, A4, A3}, 1);
    EXPECT_EQ(one.PreviewInfo(0).PageText, U("１"));
    EXPECT_EQ(one.PreviewInfo(2).PageText, U("３"));
    // A count below one would number backwards: it counts as one.
    EXPECT_EQ(TPageNumbering({A3, A3}, 0).Before(2), 2);
}

TEST(PrnPages, PrintedNumbersStartFromTheRunsStartNumbers)
{
    const TPageNumbering numbering({A3, A4}, 2);
    const TStartInfo start{41, 10};
    EXPECT_EQ(numbering.PrintInfo(0, start).SerialText, U("00041"));
    EXPECT_EQ(numbering.PrintInfo(0, start).PageText, U("１０ ～ １１"));
    EXPECT_EQ(numbering.PrintInfo(1, start).SerialText, U("00042"));
    EXPECT_EQ(numbering.PrintInfo(1, start).PageText, U("１２"));
    // Start numbers of 0 (the dialog's "none"): pages below 1 print no number.
    const TStartInfo none{0, 0};
    EXPECT_EQ(numbering.PrintInfo(0, none).SerialText, U("00000"));
    EXPECT_EQ(numbering.PrintInfo(0, none).PageText, U("１"));
    EXPECT_EQ(numbering.PrintInfo(1, {0, -1}).PageText, U("１"));
    EXPECT_EQ(numbering.PrintInfo(0, {0, -1}).PageText, U(""));
}

TEST(PrnPages, RangesCopiesAndCollationGiveThePageSequences)
{
    struct Case
    {
        const char *name;
        TPrnChoice choice;
        std::vector<int> pages;
        int barMax;
    } cases[] = {
        {"all", {prAll, 1, 1, 1, false}, {0, 1, 2, 3, 4}, 5},
        {"selection prints all", {prSelection, 9, 9, 1, false}, {0, 1, 2, 3, 4}, 5},
        {"range 3 to 5", {prPageNums, 3, 5, 1, false}, {1, 2, 3}, 5},
        {"range 2 to 3 takes the A3 page", {prPageNums, 2, 3, 1, false}, {1}, 5},
        {"range 6 to 6 ends on an A3 page", {prPageNums, 6, 6, 1, false}, {3}, 5},
        {"range beyond the book", {prPageNums, 8, 20, 1, false}, {}, 5},
        {"two copies not collated", {prPageNums, 3, 5, 2, false}, {1, 1, 2, 2, 3, 3}, 5},
        {"two copies collated", {prPageNums, 3, 5, 2, true}, {1, 2, 3, 1, 2, 3}, 10},
        {"no copies count one", {prAll, 1, 1, 0, true}, {0, 1, 2, 3, 4}, 5},
    };
    for (const Case &c : cases) {
        TStartInfo start{1, 1};
        CountingProgress progress;
        EXPECT_EQ(PrintedPages(FivePages(), c.choice, start, &progress), c.pages) << c.name;
        EXPECT_EQ(progress.Max, c.barMax) << c.name;
        EXPECT_EQ(progress.Position, c.barMax) << c.name;
        EXPECT_EQ(start.SerialNo, 6) << c.name;
        EXPECT_EQ(start.PageNo, 8) << c.name;
    }
}

TEST(PrnPages, TheRangeIsReadInTheRunsPageNumbers)
{
    // Starting at page 11 the book prints as 11, 12-13, 14, 15-16, 17.
    TStartInfo start{1, 11};
    EXPECT_EQ(PrintedPages(FivePages(), {prPageNums, 13, 15, 1, false}, start),
              (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(start.PageNo, 18);
}

TEST(PrnPages, AFailingPageStopsTheRunWhichStillAdvancesTheNumbers)
{
    TStartInfo start{5, 3};
    std::vector<int> printed;
    const int result = PrintPageLoop(FivePages(), {prAll, 1, 1, 1, false}, start, nullptr,
                                     [&](int index, const TPageInfo &) {
                                         printed.push_back(index);
                                         return index == 2 ? -903 : 0;
                                     });
    EXPECT_EQ(result, -903);
    EXPECT_EQ(printed, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(start.SerialNo, 10);
    EXPECT_EQ(start.PageNo, 10);
}

TEST(PrnPages, AnEmptyBookPrintsNothingAndAdvancesNoNumber)
{
    TStartInfo start{7, 4};
    EXPECT_TRUE(PrintedPages(TPageNumbering({}, 2), {prAll, 1, 1, 3, true}, start).empty());
    EXPECT_EQ(start.SerialNo, 7);
    EXPECT_EQ(start.PageNo, 4);
}

TEST(PrnPages, TheSerialAndPageTextsReachTheRenderer)
{
    TStartInfo start{1, 1};
    std::vector<QString> texts;
    PrintPageLoop(FivePages(), {prPageNums, 3, 5, 1, false}, start, nullptr,
                  [&](int, const TPageInfo &info) {
                      texts.push_back(info.SerialText + QLatin1Char(' ') + info.PageText);
                      return 0;
                  });
    EXPECT_EQ(texts,
              (std::vector<QString>{U("00002 ２ ～ ３"), U("00003 ４"), U("00004 ５ ～ ６")}));
}

TEST(PrnPages, AHugeNumberOfCopiesKeepsTheBarsEndInRange)
{
    TStartInfo start{1, 1};
    CountingProgress progress;
    // The first page fails, so the run stops at once.
    PrintPageLoop(FivePages(), {prAll, 1, 1, INT_MAX, true}, start, &progress,
                  [](int, const TPageInfo &) { return -903; });
    EXPECT_EQ(progress.Max, INT_MAX);
}
