/*
 * Turns the paper codes of a book's pages into running totals of printed pages and derives every
 * page number from them. OfBook collects the codes and builds the totals; PrintPageLoop then asks
 * Selected and PrintInfo about each page index and hands the chosen pages to the render callback.
 * The start numbers are added when a question is asked, so one numbering serves any start. The
 * count of open cost print scopes matters at the moment OfBook runs: a numbering already built
 * keeps its totals.
 */
#include "output/PrnPages.h"

#include "foundation/LibText.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/Sheet.h"

#include <algorithm>
#include <climits>

namespace zq {

namespace {

constexpr int kPaperA3 = 8;
// A count instead of a flag, so that closing an inner scope leaves an outer one in force.
int g_costPrintScopes = 0;

// Only the digits: the separator keeps its half-width blanks.
QString FullWidthDigits(const QString &text)
{
    return ToFullWidthChars(text, QStringLiteral("0123456789"));
}

QString NumberText(int n)
{
    return n < 1 ? QString() : QString::number(n);
}

} // namespace

QString PageRangeText(int a, int b)
{
    const QString first = NumberText(a), second = NumberText(b);
    QString text;
    if (a == b || second.isEmpty())
        text = first;
    else if (first.isEmpty())
        text = second;
    else
        text = first + QStringLiteral(" ～ ") + second;
    return FullWidthDigits(text);
}

TCostPrintScope::TCostPrintScope()
{
    ++g_costPrintScopes;
}

TCostPrintScope::~TCostPrintScope()
{
    --g_costPrintScopes;
}

bool TCostPrintScope::Active()
{
    return g_costPrintScopes > 0;
}

// Codes 9, 8, 9 with a3Count 2 give the totals 0, 1, 3, 4. The leading 0 lets Before(0) work, and
// the last entry is the book's total.
TPageNumbering::TPageNumbering(const std::vector<int> &paperCodes, int a3Count)
{
    // A count below one would number pages backwards.
    const int a3 = std::max(1, a3Count);
    m_before.reserve(paperCodes.size() + 1);
    m_before.push_back(0);
    for (const int code : paperCodes)
        m_before.push_back(m_before.back() + (code == kPaperA3 ? a3 : 1));
}

TPageNumbering TPageNumbering::OfBook(const TXlsPrnBook &book, const std::vector<TPrnPage> &pages)
{
    std::vector<int> codes;
    codes.reserve(pages.size());
    for (const TPrnPage &page : pages) {
        const TXlsPrnSheetInfo *info = book.SheetAt(page);
        // A page without a sheet still takes a slot, with code 0 and one printed page, so indexes
        // here stay equal to indexes in the page list.
        codes.push_back(info && info->Sheet ? info->Sheet->PaperSize : 0);
    }
    return TPageNumbering(codes, TCostPrintScope::Active() ? 1 : GlobalSettings.PrintA3PageCount);
}

TPageInfo TPageNumbering::PreviewInfo(int index) const
{
    return {QString::asprintf("%.5d", index + 1),
            PageRangeText(Before(index) + 1, Before(index + 1))};
}

// With totals 0, 1, 3, 4 and a start of serial 5 and page 10, index 1 gets serial "00006" and
// pages 11 to 12.
TPageInfo TPageNumbering::PrintInfo(int index, const TStartInfo &start) const
{
    return {QString::asprintf("%.5d", index + start.SerialNo),
            PageRangeText(Before(index) + start.PageNo, Before(index + 1) + start.PageNo - 1)};
}

bool TPageNumbering::Selected(int index, const TStartInfo &start, const TPrnChoice &choice) const
{
    if (choice.Range != prPageNums)
        return true;
    const int first = Before(index) + start.PageNo;
    const int last = Before(index + 1) + start.PageNo - 1;
    if (first >= choice.FromPage && last <= choice.ToPage)
        return true;
    // A page of several numbers prints when the range starts or ends on one of its ends.
    return choice.FromPage == first || choice.FromPage == last || choice.ToPage == first ||
           choice.ToPage == last;
}

int PrintPageLoop(const TPageNumbering &numbering, const TPrnChoice &choice, TStartInfo &start,
                  IPrnProgress *progress,
                  const std::function<int(int index, const TPageInfo &info)> &render)
{
    const int n = numbering.Count();
    const int copies = std::max(1, choice.Copies);
    // Every copy is numbered from this snapshot, because the caller's start moves on at the end.
    const TStartInfo first = start;
    auto run = [&]() -> int {
        if (choice.Collate) {
            if (progress)
                // Typed copies have no upper bound: the bar's end must not overflow.
                progress->Reset(int(std::min<qint64>(qint64(n) * copies, INT_MAX)));
            for (int copy = 0; copy < copies; ++copy) {
                for (int i = 0; i < n; ++i) {
                    // The bar moves before the selection test, so skipped pages count too and it
                    // still reaches its end.
                    if (progress)
                        progress->Advance();
                    if (!numbering.Selected(i, first, choice))
                        continue;
                    if (const int r = render(i, numbering.PrintInfo(i, first)))
                        return r;
                }
            }
            return 0;
        }
        if (progress)
            progress->Reset(n);
        for (int i = 0; i < n; ++i) {
            if (progress)
                progress->Advance();
            if (!numbering.Selected(i, first, choice))
                continue;
            const TPageInfo info = numbering.PrintInfo(i, first);
            for (int copy = 0; copy < copies; ++copy)
                if (const int r = render(i, info))
                    return r;
        }
        return 0;
    };
    // The loops sit in a lambda so that an early return from them still reaches the advance of the
    // start numbers.
    const int result = run();
    start.SerialNo += n;
    start.PageNo += numbering.Before(n);
    return result;
}

} // namespace zq
