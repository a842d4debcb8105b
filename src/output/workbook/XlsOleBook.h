#pragma once
// The automation back end as written books: no spreadsheet program can be driven here, so its
// books are kept in the same workbook model as the .xlsx back end and written as .xlsx when
// closed with Save. It does what only a driven program did: pictures, hidden rows and columns,
// print titles, frozen panes, inserted rows and columns, and reading back widths,
// heights, border styles and the print area. No program is started and nothing is printed.
#include "output/workbook/XlsFileBook.h"
#include "output/workbook/XlsxBook.h"

namespace zq {

class TXlsOleBook;
class TXlsOleSheet;
class TXlsOleCell;

class TXlsOleSheetMethod : public TXlsxCrtSheetMethod
{
public:
    explicit TXlsOleSheetMethod(TXlsOleSheet *sheets);

    Extended GetColumnWidth(int col) override;
    Extended GetRowHeight(int row) override;
    // A picture file (any format QImage reads) at 100 by 100 points, its own size.
    void AddPicture(const QString &fileName) override;
    void AddOleObject(const QString &fileName) override { AddPicture(fileName); }
    // Of the last picture, in points.
    void SetObjectWidth(double value) override;
    void SetObjectHeight(double value) override;
    void SetObjectTop(double value) override;
    void SetObjectLeft(double value) override;
    TXlsShapes *Shapes() override;
    // The container's picture placed over Rect (grid pixels at 96 dots per inch); empty when
    // the container holds nothing that draws.
    QString PlaceObject(TObjectContainer &container, const QRect &rect) override;

private:
    TXlsPicture *LastPicture();
    QString AddPictureData(const QByteArray &png, const QSize &size);
};

class TXlsOleCellMethod : public TXlsxCrtCellMethod
{
public:
    explicit TXlsOleCellMethod(TXlsOleCell *cell);

    // The alignments come in the automation codes of this back end (-4108 centre, ...).
    void SetHAlign(int align) override;
    void SetVAlign(int align) override;
    void SetColumnsHidden(bool hidden) override;
    bool GetColumnsHidden() override;
    void SetRowsHidden(bool hidden) override;
    bool GetRowsHidden() override;
    // Inserts as many rows (columns) as are addressed before the first of them.
    void InsertRows() override;
    void InsertColumns() override;
    // The line style of an edge as a grid line code: continuous lines read as thin.
    int GetBorderTopStyle() override { return SideStyle(0); }
    int GetBorderBottomStyle() override { return SideStyle(1); }
    int GetBorderLeftStyle() override { return SideStyle(2); }
    int GetBorderRightStyle() override { return SideStyle(3); }
    // The cells' box in points, the columns sized as the written book sizes them.
    QVariant GetRangeObject() override;

private:
    int SideStyle(int side);
};

class TXlsOleCell : public TXlsxCrtCell
{
public:
    explicit TXlsOleCell(TXlsOleSheet *sheets);
};

class TXlsOleSheet : public TXlsxCrtSheet
{
public:
    TXlsOleSheet(TXlsOleBook *book, TXlsxBookInfo *info);
    // The print area, else the used range from A1.
    TGridRect GetPrintArea() override;
};

class TXlsOleBook : public TXlsFileBook
{
public:
    explicit TXlsOleBook(QObject *owner);

    const TXlsFileLimits &Limits() const override;
    int GetExcelVersion() override;
    int AddBookInfo() override;

    // The workbook an object container keeps (an .xlsx package) read into a book named after
    // the container's object; -1 with the error kept when it holds none.
    int OpenContainerBook(TObjectContainer &container);
    // Removes the container's book; the container keeps its workbook as it was (the model
    // does not hold all of another program's book). -1 when it is not open.
    int CloseContainerBook(TObjectContainer &container);

protected:
    void WriteFile(const TXlsModelBook &model, const QString &fileName) override;
    int ReadVersion() const override { return 2007; }
};

} // namespace zq
