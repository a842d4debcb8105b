#pragma once
// The sheet "積算条件チェックリスト" that both condition check lists write: its page set-up,
// head and the design side's rows (tree items, conditions, 代価表 groups and their rows), and
// the file routine that creates, writes and saves the book.
#include "casedata/CheckList.h"
#include "output/BookWriter.h"

#include <functional>
#include <initializer_list>

namespace zq {

class TZQXlsCtrl;

inline constexpr char16_t kCheckSheetName[] = u"積算条件チェックリスト";

constexpr int CheckRgb(int r, int g, int b)
{
    return r | g << 8 | b << 16;
}
// The design side's last column (M), the rows' height, and the fills both sides share.
inline constexpr int kCheckLastCol = 13;
inline constexpr double kCheckRowHeight = 18.75;
inline constexpr int kCheckHeadFill = CheckRgb(221, 235, 247);
inline constexpr int kCheckConditionFill = CheckRgb(242, 242, 242);

// The design side (columns A to M) of the check-list sheet; Put* go through PutText and
// PutNumber so that a descendant can keep what it wrote.
class TCheckSheetWriter
{
public:
    // Adds the sheet at the end of the book and selects it.
    explicit TCheckSheetWriter(TXlsBook &book);
    virtual ~TCheckSheetWriter() = default;

    // Margins, paper, fonts, footer and the widths of A to M.
    void SetupSheet();
    // The column-header row of the design side.
    void DesignHeader(int row);
    void FormatDesignRow(int row, int level);
    // Kind 5: a 代価表 group head row.
    void FormatPriceRow(int row, int kind);
    void PrintTitles(int headerRow);
    // A tree item; Name goes into the column of its level.
    void PutItem(int row, int level, const QString &name, const QString &kikaku, Extended qty,
                 quint8 method, qint32 digits, const QString &unit);
    // Condition rows after Row (each formatted as Format(row)); "Q%.2d" for element, "J%.2d"
    // for work conditions, the latter filled grey. The last row written.
    int PutConditions(int row, TJknList &list, bool work, const std::function<void(int)> &format);
    // The head row of a 代価表 group.
    void PutGroupHead(int row, Extended unitQty, quint8 method, qint32 digits,
                      const QString &itemUnit);
    // Columns F to M of the last rows get the thin bottom border.
    void BottomLine(int row, int left, int right);
    void DeleteSheetsNamedSheet();

    TBookWriter &W() { return w; }
    static QString RoundMask(qint32 digits);

protected:
    virtual void PutText(int col, int row, const QString &text);
    virtual void PutNumber(int col, int row, Extended value, const QString &mask);
    void Fill(int left, int top, int right, int bottom, int rgb);
    // Height, alignment, the hair line under A to M and the thin left borders.
    void FormatRow(int row, std::initializer_list<int> leftBorders);
    int Code(const QVariant &v) const { return TBookWriter::Code(v); }

    TBookWriter w;
};

// Writes the check list of 15.103 onto a new sheet of the selected book.
void WriteCheckSheet(TXlsBook &book, TSekTrList &list, const TCheckListChoices &choices,
                     IXlsProgress *progress);

// The book file of a check list: created, written by Write and saved; .xlsx and .xlsm go
// through the automation back end (fills, frozen panes), anything else through the .xls
// library. A failed book leaves the file of that name as it was.
void WriteCheckBookFile(const QString &fileName, TZQXlsCtrl &ctrl,
                        const std::function<void(TXlsBook &)> &write);
// The proposed file name: the name with \ / : . ; * ? " < > | in full width; Changed tells
// whether any was there.
QString CheckBookFileName(const QString &name, bool &changed);
// The stored choices of a check list (a CSV record of three "0"/"1" fields).
TCheckListChoices LoadCheckListChoices(const QString &valueName);
void SaveCheckListChoices(const QString &valueName, const TCheckListChoices &choices);

} // namespace zq
