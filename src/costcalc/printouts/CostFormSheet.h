#pragma once
// The skeleton every cost form writer shares: the worksheet added and set up (A4 landscape, the
// print or Excel margins and font), the page head with its title and page text, the framed
// heading row, the page foot with its manual page break, the body's lines, and cells written as
// text or as numbers with the truncating digit format.
#include "foundation/ZQTypes.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace zq {
class IXlsProgress;
class TXlsBook;
class TXlsCellMethod;
struct TZQRegistry;
} // namespace zq

namespace zq::printouts {

// What a writer needs besides its item list: the options, the project, the dialog's choices and
// the job's progress.
struct TCostFormJob
{
    const TZQRegistry *Options = nullptr;
    QString KojiName;
    qint16 KojiUpCount = 0;
    IXlsProgress *Progress = nullptr;
    int TableChoice = 0;        // 単価表: 0 全て, 1 １次のみ
    int PriceChoice = 0;        // 登録単価: 0 全て, 1 使用のみ
    bool SpecialPrices = false; // 登録単価: スペシャルを出力する
    int RoughDepth = 0;         // 概算工事費算出表: 0 細別毎, 1 種別毎, 2 工種毎
    QString FootText;           // the page foot: "Cov_CopTitle", or the estimate's company
};

// The number format of d decimals: truncated, decimals only as needed, padded with blanks.
QString DigitFormat(int digits, Extended value);
// The page text "page / pages" (blanks make pages up to two characters).
QString PageText(int page, int pages);
// The estimate forms' page text "pages - page" (blanks make the page up to two characters).
QString EstimatePageText(int page, int pages);
// Texts cut to MaxBytes without splitting a character, then wrapped at Width bytes (CR LF).
QString CutWrap(const QString &text, int maxBytes, int width);
// Full-width digits of a number.
QString FullWidthNumber(int value);
// "単-%s号" with the number in "##0".
QString TableNumberText(int number);

// Whether a table of order Jisu is written under the choice (0 全て, 1 １次のみ).
inline bool TablePrinted(int jisu, int tableChoice)
{
    return tableChoice == 0 || jisu <= 1;
}
// The pages of a table of Rows rows, eight to a page.
inline int TablePages(int rows)
{
    return std::max(1, (rows + 7) / 8);
}
// The tables (their indexes) that start a new sheet so that a sheet holds at most 1000 pages,
// unless one table alone is longer.
template <class TTables> std::vector<int> TableSheetStarts(const TTables &list, int tableChoice)
{
    std::vector<int> starts;
    int sum = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const auto &t = *list.GetItem(i);
        if (!TablePrinted(t.Jisu, tableChoice))
            continue;
        const int pages = TablePages(t.Rows.Count());
        if (sum + pages < 1001) {
            sum += pages;
        } else {
            starts.push_back(i);
            sum = pages;
        }
    }
    return starts;
}

class TCostFormSheet
{
public:
    // Widths from column A; the last column is the last width's.
    TCostFormSheet(TXlsBook &book, const TCostFormJob &job, std::vector<double> widths);

    TXlsBook &Book;
    const TCostFormJob &Job;
    const int Last;
    int Row = 0; // the last row written

    bool IsPrintBook() const;
    bool IsAutomationBook() const;
    // Adds the sheet (nothing when it exists) and sets it up: paper, margins, font, widths and
    // print area.
    void AddSheet(const QString &name);
    // The same with fixed margins (left, right, top, bottom, header, footer), font and size.
    void AddSheet(const QString &name, const std::vector<int> &margins, const QString &font,
                  double fontSize);
    // The progress over the body's items.
    void StartProgress(int count) const;
    void Step(int position) const;
    // Makes the sheet current again and recalculates it.
    void Finish(const QString &name) const;

    TXlsCellMethod *At(int col, int row) const;
    TXlsCellMethod *Span(int left, int top, int right, int bottom) const;
    void Text(int col, int row, const QString &text) const;
    // A number with DigitFormat; a text is read with StrToFloatSafe.
    void Number(int col, int row, Extended value, int digits) const;
    void Number(int col, int row, const QString &value, int digits) const;
    // Row of Height written next; answers it.
    int NextRow(double height);
    void Merge(int left, int top, int right, int bottom) const;

    int Thin() const;
    int Medium() const;

    // Title merged over A..last, centred, font size Size.
    void TitleRow(const QString &title, double height, double size);
    // The project name in A and, with the option, the page text in the last column.
    void ProjectRow(int page, int pages, bool withName, double height);
    // Headings from column A (an empty text leaves its cell empty), centred both ways, framed by
    // medium lines with thin lines between the columns.
    void HeadingRow(const QStringList &headings, double height);
    // The option "Cov_CopTitle" right-aligned over A..last, then a manual page break.
    void Foot(double height, const QString &text);
    // Lines of the body rows Top..Bottom: medium outside, thin between the columns, and below
    // them a thin line, medium when PageEnd.
    void BodyLines(int top, int bottom, bool pageEnd) const;
    void PageBreakAfter(int row) const;

    // Pages of Count items, PerPage to a page (at least one page): Head(page, pages) before each
    // page, Slot(k) for every slot (k from 0; past Count the slot stays empty but framed) with
    // its rows framed, and the page foot of FootHeight after every page.
    template <class THead, class TSlot>
    void Pages(int count, int perPage, double footHeight, THead head, TSlot slot)
    {
        const int pages = std::max(1, (count + perPage - 1) / perPage);
        for (int page = 1; page <= pages; ++page) {
            head(page, pages);
            for (int i = 0; i < perPage; ++i) {
                const int k = (page - 1) * perPage + i;
                const int top = Row + 1;
                slot(k);
                BodyLines(top, Row, i == perPage - 1);
            }
            Foot(footHeight, Job.FootText);
        }
    }

private:
    std::vector<double> m_widths;
};

} // namespace zq::printouts
