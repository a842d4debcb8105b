#pragma once
// The print book: the back end of the workbook interface whose books are grid books of the sheet
// model, kept in memory and cut into pages for the preview and the printer. Cell contents and
// formats become attributes of the grid cells, so the grid's own formula engine evaluates the
// formulas written into it; the Excel vocabulary that means nothing on paper is accepted and
// does nothing.
#include "output/workbook/XlsBookList.h"

#include "foundation/TreeRecords.h"

#include <optional>

namespace zq {

class TBook;
class TSheet;
class TSelectionMethod;
class TXlsPrnBook;
class TXlsPrnSheet;
class TXlsPrnCell;

// What a printed sheet carries besides its grid sheet.
struct TXlsPrnSheetInfo : TXlsSheetInfo
{
    TSheet *Sheet = nullptr; // owned by the grid book
    // Millimetres; -1 where not set (the page form's margin is used).
    Extended LeftMargin = -1;
    Extended RightMargin = -1;
    Extended TopMargin = -1;
    Extended BottomMargin = -1;
    // The header record of the source sheet: its name and kind go on the page.
    std::optional<TLsObj> Record;
    bool PrintSheet = false;
};

struct TXlsPrnBookInfo : TXlsBookInfo
{
    TXlsPrnBookInfo();
    ~TXlsPrnBookInfo() override;
    std::unique_ptr<TBook> GridBook;
};

class TXlsPrnBookMethod : public TXlsListBookMethod<TXlsPrnBook>
{
public:
    using TXlsListBookMethod::TXlsListBookMethod;
};

class TXlsPrnSheetMethod : public TXlsSheetMethod
{
public:
    explicit TXlsPrnSheetMethod(TXlsPrnSheet *sheets);

    void SetName(const QString &name) override;
    void SetDefaultFontName(const QString &name) override;
    void SetDefaultFontSize(double size) override;
    Extended GetColumnWidth(int col) override;
    Extended GetRowHeight(int row) override;
    void SetColumnWidth(int col, double width) override;
    void SetRowHeight(int row, double height) override;
    void SetPrintArea(const QString &ref) override;
    void SetPalette(int index, int32_t color) override;
    const TLsObj *GetSheetRecord() override;
    void SetSheetRecord(const TLsObj *record) override;
    bool ActivateSheet(int index) override;
    void RestoreCurrent() override;
    void PageSetup(int paper, int zoom, int orientation, double headerMargin,
                   double footerMargin) override;
    void SetMargins(const std::vector<int> &values) override;
    void SetPageOrder(int order) override;
    void Recalculate() override;
    QString PlaceObject(TObjectContainer &container, const QRect &rect) override;

private:
    TXlsPrnSheet *Owner() const;
    TXlsPrnSheetInfo *Current() const;
    TSheet *Grid() const;
};

class TXlsPrnCellMethod : public TXlsCellMethod
{
public:
    explicit TXlsPrnCellMethod(TXlsPrnCell *cell);

    // The addressed range, widened by the merged areas at its corners.
    TGridRect Bounds() const { return {m_left, m_top, m_right, m_bottom}; }

    void SetRef(const QString &ref) override;
    void SetNumberFormat(const QString &format) override;
    void SetFormatString(const QString &format) override;
    void SetFontName(const QString &name) override;
    void SetFontSize(double size) override;
    void SetFontColor(int color) override;
    void SetFontStyle(int style) override;
    void SetUnderline(int underline) override;
    void SetPattern(int pattern) override;
    void SetBackColor(int color) override;
    void SetHAlign(int align) override;
    void SetVAlign(int align) override;
    void SetBorderTop(int line, int color) override;
    void SetBorderBottom(int line, int color) override;
    void SetBorderLeft(int line, int color) override;
    void SetBorderRight(int line, int color) override;
    void SetDiagonalDown(int line, int color) override;
    void SetDiagonalUp(int line, int color) override;
    void SetBox(int kind, int line, int color) override;
    void SetMerge(bool merge) override;
    void SetPageBreak(int code) override;
    void SetValue(const QVariant &value) override;
    QVariant GetValue() override;
    void SetText(const QString &text) override;
    QString GetText() override;
    void SetDataType(int type) override;
    int GetDataType() override;
    void SetRoundKind(int kind) override;
    void SetRoundDigits(int digits) override;
    void SetFormula(const QString &formula, const QString &valueText) override;

private:
    TSheet *Grid() const;
    // The selection object aimed at the range; nil without a current sheet.
    TSelectionMethod *Target() const;
    // Gives the sides of every cell of the range (or, with Outline, only of its edge) the mapped
    // line and the colour.
    void SetSide(int side, int line, int color, bool outline);

    int m_left = -1;
    int m_top = -1;
    int m_right = -1;
    int m_bottom = -1;
};

class TXlsPrnCell : public TXlsCell
{
public:
    explicit TXlsPrnCell(TXlsPrnSheet *sheets);
    TXlsCellMethod *RangeByRef(const QString &ref) override;
    TXlsCellMethod *Cells(int col, int row) override;
    TXlsCellMethod *Range(int left, int top, int right, int bottom) override;
    TXlsPrnSheet *PrnSheets() const;
};

// The sheets of one book of the print book.
class TXlsPrnSheet : public TXlsSheetList<TXlsPrnSheetInfo>
{
public:
    TXlsPrnSheet(TXlsPrnBook *book, TXlsPrnBookInfo *info);
    ~TXlsPrnSheet() override;

    bool AddSheet(const QString &name, int position) override;
    void LoadSheetNames() override;
    int DeleteSheet(const QString &name) override;

private:
    TXlsPrnBookInfo *m_info;
};

// One page of a print book: where it lies in the book and which cells it holds.
struct TPrnPage
{
    int BookIndex = -1;
    int SheetIndex = -1;
    TGridRect Rect{-1, -1, -1, -1};
};

class TXlsPrnBook : public TXlsBookList<TXlsPrnBookInfo>
{
public:
    explicit TXlsPrnBook(QObject *owner);
    ~TXlsPrnBook() override;

    int AddBookInfo() override;
    int GetKind() const override { return xkPrint; }
    int CreateBook(const QString &fileName, int version, int option) override;
    int ReadBook(const QString &fileName) override;
    int OpenBook(const QString &fileName, const QString &saveName) override;
    int CloseBook(const QString &fileName, bool save) override;
    int SaveBook(const QString &fileName) override;

    TXlsPrnSheetInfo *SheetAt(const TPrnPage &page) const;

    // Every page of the book: book after book, sheet after sheet, each sheet's pages in its page
    // order; a rectangle without a written cell is no page.
    std::vector<TPrnPage> Pages() const;
};

} // namespace zq
