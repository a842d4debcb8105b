#pragma once
// The workbook interface every printed page and Excel book is written through: a list of books,
// each with its list of sheets, a cell object, and the method objects that act on the current
// book, the current sheet and the addressed cells. Back ends (the xls and xlsx file writers,
// Excel automation, the print book) derive from all six classes; writers name none of them and
// may call every operation on every back end: one a back end does not support does nothing.
#include "output/workbook/XlsConstants.h"

#include "foundation/LibList.h"
#include "foundation/ZQTypes.h"
// MakeSheetName, the sheet names of every back end, lives with the sheet model.
#include "sheetgrid/SheetLayoutBlocks.h"

#include <QRect>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QObject;

namespace zq {

struct TLsObj;
class TObjectContainer;
class TXlsBook;
class TXlsSheet;
class TXlsCell;
class TXlsBookMethod;
class TXlsSheetMethod;
class TXlsCellMethod;
class TXlsShapes;
struct TXlsValidation;
struct TXlsFormatCondition;

// A book or sheet that cannot be selected, or a cell address below column or row 1.
ZQ_DECLARE_ERROR(EXlsBookError, EZQError)

inline constexpr char16_t kBookSelectError[] = u"ブックを作成できません。";
inline constexpr char16_t kSheetSelectError[] = u"シートを選択できません。";
inline constexpr char16_t kCellRefError[] = u"セル参照エラー";

// ---- A1 references

// Column letters of a column number, without an upper limit (1 A, 27 AA, 703 AAA); empty for
// 0 or less.
QString XlsColumnLetters(int col);
// Decimal text of a row number; empty for 0 or less.
QString XlsRowText(int row);
// Relative reference; only the row text when Col is 0 or less, only the letters when Row is.
QString XlsCellRef(int col, int row);
// The same with "$" before the letters and before the row text.
QString XlsCellRefAbs(int col, int row);
// The column of a reference: its letters read in base 26 (digits and "$" ignored, half-width
// upper case).
int XlsColumnNumber(const QString &ref);
// The row of a reference: what remains without letters and "$", read tolerantly (0 on failure).
int XlsRowNumber(const QString &ref);
// First column, first row, second column, second row of a range text; -1 for every part that
// is not given (B3 gives 2, 3, -1, -1; B:D gives 2, -1, 4, -1).
TGridRect ParseRangeRef(const QString &text);
// A header or footer text that begins with a digit gets a blank in front, so that a font-size
// code put before it does not swallow the digit.
QString EscapeHeaderText(const QString &text);

// ---- records

// One book of a back end. Back ends add their handle of the book.
struct TXlsBookInfo
{
    TXlsBookInfo();
    virtual ~TXlsBookInfo();
    uint8_t Open = 1; // 1 while the book is open
    int32_t Version = 0;
    QString FileName; // the key by which callers address the book
    uint8_t ReadOnly = 0;
    std::unique_ptr<TXlsSheet> Sheets;
};

// One sheet of a book. Back ends add their handle of the sheet.
struct TXlsSheetInfo
{
    virtual ~TXlsSheetInfo() = default;
    QString Name;
};

// ---- the interface classes; the bodies here are the abstract behaviour

class TXlsBookMethod
{
public:
    explicit TXlsBookMethod(TXlsBook *book)
        : m_book(book)
    {
    }
    virtual ~TXlsBookMethod() = default;
    TXlsBook *Book() const { return m_book; }

    // Makes book Index current; true on success.
    virtual bool SelectBook(int index);
    virtual QVariant GetBookObject();
    // Makes the last book selected by name current again.
    virtual void RestoreCurrent() {}
    virtual void PrintOut() {}
    virtual int GetErrorNo() { return 0; }
    virtual QString GetErrorMessage(bool wanted);

private:
    TXlsBook *m_book;
};

class TXlsSheetMethod
{
public:
    explicit TXlsSheetMethod(TXlsSheet *sheets)
        : m_sheets(sheets)
    {
    }
    virtual ~TXlsSheetMethod() = default;
    TXlsSheet *Sheets() const { return m_sheets; }

    virtual void SetName(const QString &) {}
    virtual void SetDefaultFontName(const QString &) {}
    virtual void SetDefaultFontSize(double) {}
    virtual Extended GetColumnWidth(int) { return 0; }
    virtual Extended GetRowHeight(int) { return 0; }
    virtual void SetColumnWidth(int, double) {}
    virtual void SetRowHeight(int, double) {}
    virtual void SetGridlines(bool) {}
    virtual void SetCenterHorizontally(bool) {}
    virtual void SetLeftHeader(const QString &) {}
    virtual void SetCenterHeader(const QString &) {}
    virtual void SetRightHeader(const QString &) {}
    virtual void SetLeftFooter(const QString &) {}
    virtual void SetCenterFooter(const QString &) {}
    virtual void SetRightFooter(const QString &) {}
    virtual void SetPrintTitleRows(const QString &) {}
    virtual void SetPrintTitleColumns(const QString &) {}
    virtual void SetPrintArea(const QString &) {}
    // Index 0-55 of the palette, colour as the palette keeps it (red in the low byte).
    virtual void SetPalette(int, int32_t) {}
    virtual void SetPrecisionAsDisplayed(bool) {}
    virtual void AddOleObject(const QString &) {}
    virtual void AddPicture(const QString &) {}
    // Of the last drawing object or picture.
    virtual void SetObjectWidth(double) {}
    virtual void SetObjectHeight(double) {}
    virtual void SetObjectTop(double) {}
    virtual void SetObjectLeft(double) {}
    virtual void SetObjectBorder(int) {}
    virtual void SetObjectRotation(double) {}
    virtual QVariant UngroupObject();
    virtual void SetPictureColorType(int) {}
    virtual void SetPictureBrightness(double) {}
    virtual void SetPictureContrast(double) {}
    // The header record of the source sheet attached to the sheet; nil for none.
    virtual const TLsObj *GetSheetRecord() { return nullptr; }
    virtual void SetSheetRecord(const TLsObj *) {}
    virtual QVariant GetSheetObject();
    // The sheet object's collection of drawing objects; nullptr where the back end draws none.
    virtual TXlsShapes *Shapes() { return nullptr; }
    // Makes sheet Index current; true on success.
    virtual bool ActivateSheet(int) { return false; }
    // Makes the last sheet selected by name current again.
    virtual void RestoreCurrent() {}
    // A margin of 0 or less is left unchanged.
    virtual void PageSetup(int, int, int, double, double) {}
    virtual void FitToPages(int, int) {}
    // Left, right, top, bottom, header position, footer position in millimetres.
    virtual void SetMargins(const std::vector<int> &) {}
    virtual void SetPageOrder(int) {}
    virtual void Recalculate() {}
    virtual void PrintOut() {}
    virtual void SetHeader(const QString &, const QString &, const QString &) {}
    virtual void SetFooter(const QString &, const QString &, const QString &) {}
    virtual void Protect(const QString &, int) {}
    virtual void Unprotect(const QString &) {}
    // Places a copy of the container's content at Rect (grid pixels); answers the object's name.
    virtual QString PlaceObject(TObjectContainer &, const QRect &);

private:
    TXlsSheet *m_sheets;
};

class TXlsCellMethod
{
public:
    explicit TXlsCellMethod(TXlsCell *cell)
        : m_cell(cell)
    {
    }
    virtual ~TXlsCellMethod() = default;
    TXlsCell *Cell() const { return m_cell; }

    virtual void SetRef(const QString &) {}
    virtual void SetPos(int, int, int, int) {}
    virtual void SetNumberFormat(const QString &) {}
    virtual void SetFormatString(const QString &) {}
    virtual void SetFontName(const QString &) {}
    virtual void SetFontSize(double) {}
    // The codes below are those the book answers (its constant getters).
    virtual void SetFontColor(int) {}
    virtual void SetFontStyle(int) {}
    // The font style of Length characters of the text from character Start (1-based) on; the
    // text is set first, and setting it again clears its character styles.
    virtual void SetCharactersFontStyle(int, int, int) {}
    virtual void SetUnderline(int) {}
    virtual void SetPattern(int) {}
    virtual void SetBackColor(int) {}
    virtual void SetHAlign(int) {}
    virtual void SetVAlign(int) {}
    virtual void SetTextTurn(int) {}
    virtual void SetWrapText(bool) {}
    virtual void SetShrinkToFit(bool) {}
    virtual void SetIndent(int) {}
    // Line code and colour (palette position; -1 automatic).
    virtual void SetBorderTop(int, int) {}
    virtual void SetBorderBottom(int, int) {}
    virtual void SetBorderLeft(int, int) {}
    virtual void SetBorderRight(int, int) {}
    virtual void SetDiagonalDown(int, int) {}
    virtual void SetDiagonalUp(int, int) {}
    // Box kind (passed to the file libraries), line code, colour.
    virtual void SetBox(int, int, int) {}
    virtual void SetLocked(bool) {}
    // Replaces the rule typed values of the addressed cells must keep.
    virtual void SetValidation(const TXlsValidation &) {}
    // Adds a format that a cell of the range shows while the condition holds for it; the
    // spreadsheet program evaluates it again after every edit.
    virtual void AddFormatCondition(const TXlsFormatCondition &) {}
    virtual void SetMerge(bool) {}
    // Before the addressed row (and column).
    virtual void SetPageBreak(int) {}
    virtual void FreezePanes() {}
    virtual void SetColumnsHidden(bool) {}
    virtual bool GetColumnsHidden() { return false; }
    virtual void SetRowsHidden(bool) {}
    virtual bool GetRowsHidden() { return false; }
    virtual void SetValue(const QVariant &) {}
    virtual QVariant GetValue();
    virtual void SetText(const QString &) {}
    virtual QString GetText();
    virtual void SetDouble(Extended) {}
    virtual Extended GetDouble() { return 0; }
    // The sheet grid's data-type code.
    virtual void SetDataType(int) {}
    virtual int GetDataType() { return -1; }
    // Rounding kind 1-6 and digit position.
    virtual void SetRoundKind(int) {}
    virtual void SetRoundDigits(int) {}
    // Colours as RGB(r, g, b) makes them (red in the low byte).
    virtual void SetFontRGB(int32_t) {}
    virtual void SetBackRGB(int32_t) {}
    // The colour of the lines of a fill pattern.
    virtual void SetPatternRGB(int32_t) {}
    // Where the back end draws: the addressed cells' Left, Top, Width and Height in points as a
    // QRectF; invalid elsewhere.
    virtual QVariant GetRangeObject();
    virtual void Select() {}
    // Formula without "="; an empty formula does nothing.
    virtual void SetFormula(const QString &, const QString &) {}
    // The formula holds "$ADDINPATH$" where the add-in's path goes.
    virtual void SetAddInFormula(const QString &, const QString &, const QString &) {}
    virtual void InsertColumns() {}
    virtual void InsertRows() {}
    // The line style of an edge as the sheet grid's line code.
    virtual int GetBorderTopStyle() { return 0; }
    virtual int GetBorderBottomStyle() { return 0; }
    virtual int GetBorderLeftStyle() { return 0; }
    virtual int GetBorderRightStyle() { return 0; }

private:
    TXlsCell *m_cell;
};

class TXlsCell
{
public:
    explicit TXlsCell(TXlsSheet *sheets);
    virtual ~TXlsCell();
    TXlsCell(const TXlsCell &) = delete;
    TXlsCell &operator=(const TXlsCell &) = delete;
    TXlsSheet *Sheets() const { return m_sheets; }

    // Aim the cell method object at an A1 reference, a cell or a range (a second corner of 0 or
    // -1 is none) and answer it; nil in the abstract class. A first corner below 1 raises
    // kCellRefError.
    virtual TXlsCellMethod *RangeByRef(const QString &) { return nullptr; }
    virtual TXlsCellMethod *Cells(int, int) { return nullptr; }
    virtual TXlsCellMethod *Range(int, int, int, int) { return nullptr; }

    TXlsCellMethod *Method() const { return m_method.get(); }

protected:
    // A back end's constructor puts its own method object in place of the abstract one.
    void SetMethod(std::unique_ptr<TXlsCellMethod> method) { m_method = std::move(method); }

private:
    TXlsSheet *m_sheets;
    std::unique_ptr<TXlsCellMethod> m_method;
};

class TXlsSheet : public TListObject<TXlsSheetInfo>
{
public:
    explicit TXlsSheet(TXlsBook *book);
    ~TXlsSheet() override;
    TXlsBook *Book() const { return m_book; }

    virtual TXlsSheetInfo *GetSheetInfo(int) { return nullptr; }
    virtual int AddSheetInfo() { return -1; }
    // Finds the sheet by name and makes it current; answers the sheet method object.
    virtual TXlsSheetMethod *SelectSheet(const QString &) { return nullptr; }
    virtual TXlsCell *GetCells() { return m_cells.get(); }
    void ExchangeSheets(int index1, int index2) { Exchange(index1, index2); }
    // An existing name does nothing and answers false.
    virtual bool AddSheet(const QString &, int) { return false; }
    virtual int GetSheetCount() { return 0; }
    virtual void LoadSheetNames() {}
    // The sheet's former index, -1 when absent or refused.
    virtual int DeleteSheet(const QString &) { return -1; }
    virtual int IndexOfSheet(const QString &) { return -1; }
    virtual QString SheetNameAt(int) { return QString(); }
    // The last used column and row (1-based).
    virtual int GetUsedRange(int &col, int &row, int);
    virtual TGridRect GetPrintArea() { return {0, 0, 0, 0}; }

    TXlsSheetMethod *Method() const { return m_method.get(); }

protected:
    // A back end's constructor puts its own method and cell objects in place of the abstract
    // ones.
    void SetMethod(std::unique_ptr<TXlsSheetMethod> method) { m_method = std::move(method); }
    void SetCells(std::unique_ptr<TXlsCell> cells) { m_cells = std::move(cells); }

private:
    TXlsBook *m_book;
    std::unique_ptr<TXlsSheetMethod> m_method;
    std::unique_ptr<TXlsCell> m_cells;
};

class TXlsBook : public TListObject<TXlsBookInfo>
{
public:
    // Owner: the form that created the output controller.
    explicit TXlsBook(QObject *owner);
    ~TXlsBook() override;
    QObject *Owner() const { return m_owner; }

    virtual TXlsBookInfo *GetBookInfo(int) { return nullptr; }
    virtual int AddBookInfo() { return -1; }
    // Finds the open book by file name and makes it current; answers the book method object.
    virtual TXlsBookMethod *SelectBook(const QString &) { return nullptr; }
    // The sheet list of the current book.
    virtual TXlsSheet *GetSheets() { return nullptr; }
    // Exact, case-sensitive; -1 when not open.
    virtual int IndexOfBook(const QString &) { return -1; }
    virtual int GetKind() const { return xkAbstract; }
    QString GetFileExt(int index) const { return XlsFileExtOf(GetKind(), index); }
    virtual void SuspendAddIn(const QString &) {}
    // Switches the writes of this back end off or on; answers the previous value.
    virtual bool SetWriteSuppressed(bool) { return false; }
    void ExchangeBooks(int index1, int index2) { Exchange(index1, index2); }
    // The back end's last error, through the book method object.
    int GetErrorNo() { return m_method->GetErrorNo(); }
    QString GetErrorMessage(bool wanted) { return m_method->GetErrorMessage(wanted); }
    virtual int GetExcelVersion() { return 0; }
    // Each answers the book's index, -1 on failure.
    virtual int CreateBook(const QString &, int, int) { return -1; }
    virtual int ReadBook(const QString &) { return -1; }
    virtual int OpenBook(const QString &, const QString &) { return -1; }
    virtual int CloseBook(const QString &, bool) { return -1; }
    // 0, or -1 when any close failed.
    virtual int CloseAllBooks(bool) { return -1; }
    virtual int SaveBook(const QString &) { return -1; }

    TXlsBookMethod *Method() const { return m_method.get(); }

protected:
    // A back end's constructor puts its own method object in place of the abstract one.
    void SetMethod(std::unique_ptr<TXlsBookMethod> method) { m_method = std::move(method); }

    // The write-suppression switch of a back end kind: one value shared by all its books.
    static bool SwapWriteSuppressed(int kind, bool value);
    static bool WriteSuppressed(int kind);

private:
    QObject *m_owner;
    std::unique_ptr<TXlsBookMethod> m_method;

public:
    // The codes of this back end; an invalid variant where it leaves the code unset.
    QVariant Code(TXlsCode code) const { return XlsCodeOf(GetKind(), code); }
    // clang-format off
#define ZQ_XLS_CODE_GETTER(name) QVariant name() const { return Code(TXlsCode::name); }
    ZQ_XLS_CODES(ZQ_XLS_CODE_GETTER)
#undef ZQ_XLS_CODE_GETTER
    // clang-format on
};

// Raises kCellRefError when a first corner lies below column or row 1.
void CheckCellRef(int col, int row);

} // namespace zq
