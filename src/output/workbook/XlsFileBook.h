#pragma once
// The file back ends (.xls and .xlsx) share everything but the file they write: books are kept
// in the workbook model and written out when they are closed with Save, books of other programs
// are read through the import reader. A back end gives its kind, the limits of its sheets and
// the writer of its file format.
#include "output/workbook/XlsBookList.h"
#include "output/workbook/XlsModel.h"

namespace zq {

class TXlsFileBook;
class TXlsFileSheet;
class TXlsFileCell;

// The sizes a file format allows; beyond them a book is refused with a message naming the limit.
struct TXlsFileLimits
{
    int Rows = 0;
    int Cols = 0;
    int Text = 0; // characters in a cell
};

// Told of every cell whose formula the file format cannot hold: it went in as its value.
class IXlsValueCellObserver
{
public:
    virtual ~IXlsValueCellObserver() = default;
    virtual void ValueCellWritten(const QString &sheetName, const QString &reference) = 0;
};

struct TXlsFileBookInfo : TXlsBookInfo
{
    TXlsFileBookInfo();
    ~TXlsFileBookInfo() override;
    std::unique_ptr<TXlsModelBook> Model;
    // Read from a file another program made: the model does not hold all of it.
    bool Foreign = false;
};

struct TXlsFileSheetInfo : TXlsSheetInfo
{
    TXlsModelSheet *Sheet = nullptr; // owned by the book's model
};

class TXlsFileBookMethod : public TXlsListBookMethod<TXlsFileBook>
{
public:
    using TXlsListBookMethod::TXlsListBookMethod;
    int GetErrorNo() override;
    QString GetErrorMessage(bool wanted) override;
};

class TXlsFileSheetMethod : public TXlsSheetMethod
{
public:
    explicit TXlsFileSheetMethod(TXlsFileSheet *sheets);

    void SetName(const QString &name) override;
    void SetDefaultFontName(const QString &name) override;
    void SetDefaultFontSize(double size) override;
    void SetColumnWidth(int col, double width) override;
    void SetRowHeight(int row, double height) override;
    void SetGridlines(bool visible) override;
    // Pages wide and tall of the print; 0 leaves that direction free.
    void FitToPages(int wide, int tall) override;
    void SetCenterHorizontally(bool value) override;
    void SetLeftHeader(const QString &text) override { SetPart(true, 0, text); }
    void SetCenterHeader(const QString &text) override { SetPart(true, 1, text); }
    void SetRightHeader(const QString &text) override { SetPart(true, 2, text); }
    void SetLeftFooter(const QString &text) override { SetPart(false, 0, text); }
    void SetCenterFooter(const QString &text) override { SetPart(false, 1, text); }
    void SetRightFooter(const QString &text) override { SetPart(false, 2, text); }
    void SetHeader(const QString &left, const QString &center, const QString &right) override;
    void SetFooter(const QString &left, const QString &center, const QString &right) override;
    void SetPrintArea(const QString &ref) override;
    // "$1:$3" and "$A:$B" as the spreadsheet writes them; an empty text removes the titles.
    void SetPrintTitleRows(const QString &rows) override;
    void SetPrintTitleColumns(const QString &cols) override;
    bool ActivateSheet(int index) override;
    void RestoreCurrent() override;
    void PageSetup(int paper, int zoom, int orientation, double headerMargin,
                   double footerMargin) override;
    void SetMargins(const std::vector<int> &values) override;
    void SetPageOrder(int order) override;
    // Cells stay as locked as their formats say; only a protected sheet minds it.
    void Protect(const QString &password, int flags) override;
    void Unprotect(const QString &password) override;

protected:
    TXlsFileSheet *Owner() const;
    // The model sheet that is current; raises when there is none.
    TXlsModelSheet &Current() const;

private:
    void SetPart(bool header, int part, const QString &text);
};

class TXlsFileCellMethod : public TXlsCellMethod
{
public:
    explicit TXlsFileCellMethod(TXlsFileCell *cell);

    // The addressed cells, 1-based; Right and Bottom equal Left and Top for a single cell.
    TGridRect Bounds() const { return m_rect; }

    void SetRef(const QString &ref) override;
    void SetPos(int col1, int row1, int col2, int row2) override;
    void SetNumberFormat(const QString &format) override;
    void SetFormatString(const QString &format) override { SetNumberFormat(format); }
    void SetFontName(const QString &name) override;
    void SetFontSize(double size) override;
    void SetFontColor(int color) override;
    void SetFontStyle(int style) override;
    // Characters past the end of the text are none; a cell that holds no text takes none.
    void SetCharactersFontStyle(int start, int length, int style) override;
    void SetUnderline(int underline) override;
    void SetPattern(int pattern) override;
    void SetBackColor(int color) override;
    // The nearest colour of the books' palette.
    void SetBackRGB(int32_t rgb) override;
    void SetPatternRGB(int32_t rgb) override;
    void SetHAlign(int align) override;
    void SetVAlign(int align) override;
    void SetTextTurn(int turn) override;
    void SetWrapText(bool on) override;
    void SetShrinkToFit(bool on) override;
    void SetIndent(int level) override;
    void SetBorderTop(int line, int color) override { SetSide(0, line, color, false); }
    void SetBorderBottom(int line, int color) override { SetSide(1, line, color, false); }
    void SetBorderLeft(int line, int color) override { SetSide(2, line, color, false); }
    void SetBorderRight(int line, int color) override { SetSide(3, line, color, false); }
    void SetDiagonalDown(int line, int color) override { SetDiagonal(2, line, color); }
    void SetDiagonalUp(int line, int color) override { SetDiagonal(1, line, color); }
    void SetBox(int kind, int line, int color) override;
    void SetMerge(bool merge) override;
    // Only a protected sheet minds it: the cells a user may still type in.
    void SetLocked(bool locked) override;
    void SetValidation(const TXlsValidation &rule) override;
    void AddFormatCondition(const TXlsFormatCondition &condition) override;
    void SetPageBreak(int code) override;
    // Panes frozen above and left of the addressed cell.
    void FreezePanes() override;
    // The cells selected when the sheet is opened.
    void Select() override;
    void SetValue(const QVariant &value) override;
    QVariant GetValue() override;
    void SetText(const QString &text) override;
    QString GetText() override;
    void SetDouble(Extended value) override;
    Extended GetDouble() override;
    void SetFormula(const QString &formula, const QString &valueText) override;
    void SetAddInFormula(const QString &addIn, const QString &formula,
                         const QString &valueText) override;

protected:
    TXlsFileSheet *Owner() const;
    TXlsModelSheet &Sheet() const;
    TXlsModelBook &Model() const;
    // Changes the format of every addressed cell.
    // Applies Change to the format of every cell of the range; Key, when not 0, names the
    // change (its kind and value) for a change that does not depend on the cell.
    template <typename F> void Format(F change, uint64_t key = 0);
    // Gives Side (top, bottom, left, right) of every cell, or with Outline of the edge only.
    void SetSide(int side, int line, int color, bool outline);
    void SetDiagonal(int bit, int line, int color);
    // The addressed cells' character styles are gone with the texts they styled.
    void ForgetRuns() const;

private:
    TGridRect m_rect{-1, -1, -1, -1};
};

class TXlsFileCell : public TXlsCell
{
public:
    explicit TXlsFileCell(TXlsFileSheet *sheets);
    TXlsCellMethod *RangeByRef(const QString &ref) override;
    TXlsCellMethod *Cells(int col, int row) override;
    TXlsCellMethod *Range(int left, int top, int right, int bottom) override;
};

class TXlsFileSheet : public TXlsSheetList<TXlsFileSheetInfo>
{
public:
    TXlsFileSheet(TXlsFileBook *book, TXlsFileBookInfo *info);
    ~TXlsFileSheet() override;

    bool AddSheet(const QString &name, int position) override;
    int GetSheetCount() override;
    void LoadSheetNames() override;
    int DeleteSheet(const QString &name) override;
    int GetUsedRange(int &col, int &row, int flag) override;
    TGridRect GetPrintArea() override;

    TXlsFileBookInfo *Info() const { return m_info; }
    TXlsFileBook *FileBook() const;
    // Remembered by PageSetup for SetMargins.
    int Paper = -1, Zoom = -1, Orientation = -1;

private:
    TXlsFileBookInfo *m_info;
};

class TXlsFileBook : public TXlsBookList<TXlsFileBookInfo>
{
public:
    ~TXlsFileBook() override;

    int AddBookInfo() override;
    int GetKind() const override { return m_kind; }
    bool SetWriteSuppressed(bool value) override;
    int CreateBook(const QString &fileName, int version, int option) override;
    int ReadBook(const QString &fileName) override;
    int OpenBook(const QString &fileName, const QString &saveName) override;
    int CloseBook(const QString &fileName, bool save) override;
    int CloseAllBooks(bool save) override;
    int SaveBook(const QString &fileName) override;

    bool Suppressed() const { return WriteSuppressed(GetKind()); }
    int ErrorNo() const { return m_errorNo; }
    const QString &ErrorMessage() const { return m_errorMessage; }

    virtual const TXlsFileLimits &Limits() const = 0;
    // The message of a cell address beyond the sheet; it names the book and the limits.
    QString OutsideSheetText(int col, int row) const;
    void SetValueCellObserver(IXlsValueCellObserver *observer) { m_observer = observer; }
    IXlsValueCellObserver *ValueCellObserver() const { return m_observer; }

protected:
    TXlsFileBook(QObject *owner, TXlsKind kind);
    // Writes the book into FileName (the old file stays on failure); raises EXlsFileError.
    virtual void WriteFile(const TXlsModelBook &model, const QString &fileName) = 0;
    // The version a book read from a file is registered with.
    virtual int ReadVersion() const = 0;

    // Registers a book read from FileName under Key; -1 with the error kept on failure.
    int LoadBook(const QString &fileName, const QString &key, bool readOnly);
    void SetError(int number, const QString &message)
    {
        m_errorNo = number;
        m_errorMessage = message;
    }

private:
    TXlsKind m_kind;
    int m_errorNo = 0;
    QString m_errorMessage;
    IXlsValueCellObserver *m_observer = nullptr;
};

} // namespace zq
