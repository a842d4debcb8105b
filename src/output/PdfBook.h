#pragma once
// A print book drawn page by page into a PDF file: each page on the paper of its sheet's form,
// its fonts embedded, its figures kept as drawn.
#include "output/PageDrawing.h"

#include <functional>

namespace zq {

// Results of WritePdfBook.
inline constexpr int kPrintNoForm = -903;  // a page's paper and orientation have no form
inline constexpr int kPrintNoPages = -905; // the book has no page

struct TPdfBookJob
{
    QString FileName;
    QString Title;      // the document's name
    QString FormFolder; // where the page forms are
    TPagePrintOptions Options;
    // The serial and page texts of page Index (from 0); none when not set.
    std::function<TPageInfo(int index)> PageInfo;
};

// Writes every page of the book; 0 on success, kPrintNoForm at the first page whose form is
// missing (nothing is written then), kPrintNoPages for a book without pages. The file is
// replaced only when it is complete; a file that cannot be written raises.
int WritePdfBook(const TXlsPrnBook &book, const TPdfBookJob &job);

} // namespace zq
