#pragma once
// The page loop of a print run: which pages of a print book print, how often and in which order,
// and the serial and page numbers they carry. Pages are counted in printed pages: an A3 page
// counts as the option's number of pages, unless a cost print dialog is open.
#include "output/PageDrawing.h"

#include <functional>
#include <vector>

namespace zq {

// The numbers a print run starts from: the first page's serial number and page number. A run
// advances them by the pages of each book it prints.
struct TStartInfo
{
    int SerialNo = 0;
    int PageNo = 0;
};

// The range choices of the print dialog.
enum TPrnRange : int { prAll = 0, prSelection = 1, prPageNums = 2 };

// What the print dialog chose for the pages of a run.
struct TPrnChoice
{
    int Range = prAll;
    int FromPage = 1;
    int ToPage = 1;
    int Copies = 1;
    bool Collate = false;
};

// The progress window as a print run moves it.
class IPrnProgress
{
public:
    virtual ~IPrnProgress() = default;
    // Minimum 0, maximum Max, position 0.
    virtual void Reset(int max) = 0;
    virtual void Advance() = 0;
};

// "a" and "b" as full-width digits: the first alone when they are equal, else "a ～ b"; a number
// below 1 gives no text.
QString PageRangeText(int a, int b);

// While a cost print dialog is open every page counts as one; the dialogs hold a scope.
class TCostPrintScope
{
public:
    TCostPrintScope();
    ~TCostPrintScope();
    TCostPrintScope(const TCostPrintScope &) = delete;
    TCostPrintScope &operator=(const TCostPrintScope &) = delete;
    static bool Active();
};

class TPageNumbering
{
public:
    // Paper codes of the pages in order; an A3 page (code 8) counts as A3Count pages.
    TPageNumbering(const std::vector<int> &paperCodes, int a3Count);
    // The pages of a book under the print options and the cost print state.
    static TPageNumbering OfBook(const TXlsPrnBook &book, const std::vector<TPrnPage> &pages);

    int Count() const { return int(m_before.size()) - 1; }
    // Printed pages before page Index (0 to Count).
    int Before(int index) const { return m_before[size_t(index)]; }
    // The preview's numbers of page Index: serial Index + 1, pages from 1.
    TPageInfo PreviewInfo(int index) const;
    // The printed numbers of page Index in a run starting at Start.
    TPageInfo PrintInfo(int index, const TStartInfo &start) const;
    // Whether page Index prints under the choice in a run starting at Start.
    bool Selected(int index, const TStartInfo &start, const TPrnChoice &choice) const;

private:
    std::vector<int> m_before;
};

// Prints the pages of a run: Render gets each selected page (index, numbers) as often as the
// copies and collation ask, one copy at a time; the bar moves once per page and copy (collated)
// or once per page. The first non-zero answer of Render stops the run and is answered. At the
// end, also after a stop, Start advances by the book's pages.
int PrintPageLoop(const TPageNumbering &numbering, const TPrnChoice &choice, TStartInfo &start,
                  IPrnProgress *progress,
                  const std::function<int(int index, const TPageInfo &info)> &render);

} // namespace zq
