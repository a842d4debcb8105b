#pragma once
// The print book of a formula sheet: its items written line group by line group into Excel
// sheets of a book of the workbook interface (the print book the preview renders, or an Excel
// book), as A4 text pages with a page header, a column heading, the item's name lines beside its
// formula lines and its quantity below them, A3 pages for overall drawings, and embedded sheets
// on sheets of their own.
#include "calcsheets/DiffNList.h"
#include "foundation/LibNumber.h"
#include "foundation/SheetKinds.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace zq {
class TOLEInfo;
class TXlsBook;
class TZQXlsCtrl;
class TXlsCellMethod;
struct TAXType;
} // namespace zq

namespace zq::calcsheets {

// Row heights of a job in points.
struct TCalNGeometry
{
    double Line = 13.5;      // body, blank and closing lines
    double Title = 18.0;     // the caption row of a page header
    double HeadLine = 12.25; // name, 種別, ブロック, 区分 and 規格 rows of a page header
    int LinesPerPage = 55;
    // Only its fraction is used: it keeps the running height on whole points after each page.
    double PageHeight() const;
};

// Cuts a formula text line into display lines of at most Width CP932 bytes, each beginning with
// "'"; a double-byte character is never split. An empty line gives one line "'".
QStringList FormulaTextLines(const QString &line, int width);

// A quantity as a head shows it, into Cell: a number whose mask keeps the shown decimals and
// ends in Suffix (the print book shows the mask, the Excel books take it as the number format);
// any other text as it stands.
void WriteMaskedQuantity(TXlsCellMethod &cell, const QString &shown, const QString &suffix);

// The kind of a printed line group, as the row kinds of an item.
enum class TPrnLineKind : uint8_t { Formula, Sheet, Overall, Detail, Reference, PageBreak };

// One line group of an item (a view item).
struct TPrnLine
{
    TPrnLineKind Kind = TPrnLineKind::Formula;
    QString Text; // formula: the display text, lines joined by "\n"; drawings: the file name
    int Lines = 1;
    int FontColor = 45;
    int BackColor = -1;
    bool Total = false; // the item's blank lines, quantities and separator follow this group
    bool FullWidth = false;
    bool Framed = false; // a drawing framed with medium lines
    int FigureLines = 0; // a reference drawing's lines
    int Index = 0;       // the row's place for the embedding and drawing callbacks
};

// One 細別 item as printed.
struct TPrnItem
{
    QString Name;
    QString Kika;
    std::vector<TPrnLine> Lines;
    QString Quantity;     // current quantity text (commas allowed)
    QString OldQuantity;  // printed only when ShowOld
    bool Revised = false; // a revised design: the old quantity has its own coloured row
    bool ShowOld = false; // the item changed in the revision
    QString Unit;
    uint8_t RoundKind = 0;
    int32_t RoundDigits = 0;
    bool Last = false; // the last item of the sheet (the last-line option)
    // The page head of unit-quantity sheets and price tables.
    QString HeadName;   // the line under the caption (UnitPriceHeadName)
    QString PerUnit;    // per-unit text with "当り"
    QString OldPerUnit; // revised designs
    QString HeadKika;
    bool NewParent = false;  // a top item under another parent: a new page
    bool CommonPage = false; // the common page of a general sheet: the common sheet's head
    // The item's keys under which linked books find its quantity.
    qint32 TreeNo = 0;
    qint32 RowNo = 0;
};

// The line under the caption of a unit-quantity sheet's or price table's page: "名　　称：" and
// the name of the printed item's parent when it has one, else the level name of the sheet's node,
// "：" and the node's name.
QString UnitPriceHeadName(const std::optional<QString> &parentName, int nodeLevel,
                          const QString &nodeName);

// The old lines of a revised item placed among its current line groups: AlignedOld is the old
// side of the comparison of the item's source lines. An old line stands at the place of its
// counterpart (or its own line number), before the current line there when OldFirst, else after
// it; it is printed in the old lines' colours.
void PlaceOldLines(std::vector<TPrnLine> &lines, const TDiffNList &alignedOld, bool oldFirst,
                   bool fullWidth);

// The lines a reference drawing takes below its title: its printed size (size less the trims;
// width and height swapped when it stands turned by an odd multiple of 90 degrees), scaled to
// the text column and the page unless it prints at its own size, rounded up to whole lines.
int ReferenceFigureLines(TOLEInfo &info, int columnPixels, const TCalNGeometry &geometry);

// What a job prints besides its items.
struct TCalNPrintSetup
{
    int Kind = skGeneralCalc; // base sheet kind
    int NameStyle = 0;
    int BlockLines = 4;
    TCalNGeometry Geometry;
    std::array<double, 4> Widths{10, 50, 12, 6}; // template columns 2 to 5, Excel width units
    std::array<QString, 3> Headings;             // template row 1 of columns 2 to 4
    QString Caption;
    QString CommonCaption; // the head of a general sheet's common page
    QString KindName;      // footer
    QString BaseKindName;  // the kind's name without its variant
    // Page header texts.
    QString SheetName;
    QString LevelName;
    QString NameText;
    int Level = 0;
    QStringList Kika;
    QString Syub, Block, Kubun;
    bool ShowBlock = false;
    // A general sheet of variant 0x100: its quantity per unit and unit, closing the 区分 line.
    QString PerUnitQuantity;
    QString PerUnitUnit;
    qint32 SheetNo = 0; // the sheet's key in linked books
    // Options of the job.
    bool SeparatorOff = false;  // the kind's option that suppresses item lines
    bool LastLineOff = false;   // the kind's last-line option
    int NumPosition = 0;        // BasicNumPosition
    bool EveryPageName = false; // BasicCalComPutEverName
    bool PrintBook = true;      // figures are placed; Excel books get none
    // Page set-up values of the book's kind.
    QString Font = QStringLiteral("ＭＳ 明朝");
    int MarginLeft = 20, MarginTop = 15, HeaderPos = 5, FooterPos = 10;
    QString LeftFooter, RightFooter;
    std::vector<int32_t> Palette;
};

class TCalNPrintBook
{
public:
    TCalNPrintBook(TXlsBook &book, TZQXlsCtrl &ctrl, TAXType &entry, const TCalNPrintSetup &setup);

    // An embedded sheet writes itself into the book under the name it is given.
    std::function<void(const TPrnLine &, const QString &sheetName)> EmbedSheet;
    // Places the drawing of a line in the given box (pixels); the print book only.
    std::function<void(const TPrnLine &, int left, int top, int width, int height)> PlaceFigure;

    // The sketch of a unit-price sheet opens the first page: its page header (from Head), the
    // sketch placed through Place in a frame of 25 lines under a "略　図" row, then the column
    // heading; the items follow on the same page. Place gets the box in pixels (print book only).
    void WriteSketch(const TPrnItem &head,
                     const std::function<void(int left, int top, int width, int height)> &place);
    void WriteItem(const TPrnItem &item);
    // A page that another print-out writes (a grid page of the sheet): the current page is
    // finished, Write gets the page's sheet name (true when it wrote the page) and whatever
    // follows begins a new sheet.
    void WritePage(const std::function<bool(const QString &sheetName)> &write);
    // Finishes the last page, recalculates the sheets and marks an empty job's entry inactive.
    void Finish();

    const QStringList &SheetNames() const { return m_sheets; }
    bool Aborted() const;

private:
    enum TPaper { paNone, paA4, paA3 };
    TXlsCellMethod *Cell(int col, int row) const;
    TXlsCellMethod *Range(int left, int top, int right, int bottom) const;
    int ColumnPixels(int first, int last) const;
    void SetText(int col, int row, const QString &text);
    int NextRow(double height);
    void BeginSheet(TPaper paper);
    void HeadCaption(const QString &text);
    int HeadLine(const QString &text, double height, double fontSize = 0);
    void PageHeader(const TPrnItem &item);
    void ColumnHeading(bool fullWidth);
    void BodyFormat(int row, bool fullWidth, int lines);
    int BodyRow(int lines, bool fullWidth);
    void BlankLines(int count);
    void Separator(int row);
    void FinishPage();
    void ClosePage();
    void NewPage();
    void RestartPage(const TPrnItem &item, bool fullWidth);
    void WriteFormula(const TPrnItem &item, const TPrnLine &line);
    void WriteReference(const TPrnItem &item, const TPrnLine &line);
    void WriteDrawing(const TPrnLine &line);
    void WriteSheet(const TPrnLine &line);
    void EndBlock(const TPrnItem &item);
    void WriteLink(const QString &linkText, int col, int row);
    int LastCol() const { return m_paper == paA3 ? 8 : 4; }

    TXlsBook &m_book;
    TZQXlsCtrl &m_ctrl;
    TAXType &m_entry;
    TCalNPrintSetup m_setup;
    QStringList m_sheets;
    TPaper m_paper = paNone;
    int m_row = 0;
    double m_height = 0;
    int m_left = 0;
    int m_part = 0;
    bool m_pageOpen = false;
    bool m_headerDue = false;
    bool m_topLineDue = false; // full-width text under the page header
    int m_prevClass = 0;
    bool m_prevFull = false;
    bool m_printed = false;
    // The item block being written.
    QStringList m_nameLines;
    int m_nameLine = 0;
    int m_blockLines = 0;
    int m_used = 0;
    int m_pendingSeparator = 0;
};

} // namespace zq::calcsheets
