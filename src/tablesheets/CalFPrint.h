#pragma once
// The print book of a figure sheet: its rows written page by page into a book of the workbook
// interface (the print book the preview renders, or an Excel book): a page head, the column
// heading, P entries of L lines each (a row's calculation lines bottom-up beside its station,
// position, quantity and remarks, blank entries to fill the page), then the page's subtotal and,
// on the last page only, the total over the page subtotals.
#include "foundation/LibNumber.h"

#include <QString>
#include <QStringList>
#include <array>
#include <utility>
#include <vector>

namespace zq {

class TXlsBook;
class TXlsCellMethod;
class TZQXlsCtrl;
struct TAXType;

// One row of the sheet as printed.
struct TCalFPrintEntry
{
    QStringList Lines; // the calculation's display lines; none when the figure failed
    QString Station, Position, Remarks;
    QString Memo;  // the quantity's memo value text; empty none
    QString Value; // the quantity's displayed text; empty none
};

struct TCalFPrintSetup
{
    bool StationPrinted = false;
    int LinesPerEntry = 6;   // L
    int EntriesPerPage = 10; // P
    double UnitHeight = 11.25;
    int Paper = 9; // 8 A3, 9 A4
    int Zoom = 100;
    bool Landscape = false;
    double PrintedWidth = 0; // W, mm
    // The output columns: widths (Excel units) and the heading texts.
    std::vector<double> Widths;
    QStringList Headings;
    std::vector<int> WrapChars; // characters that fit each output column
    double HeaderHeight = 18;
    QString Caption;
    // Page head lines after the title: text and height (below 0: the default height).
    std::vector<std::pair<QString, double>> HeadLines;
    // Foot rows 1 to 4: heights and labels.
    std::array<double, 4> FootHeights{14, 14, 14, 14};
    std::array<QString, 4> FootLabels;
    int NumPosition = 0;
    bool Kosn = false; // memo subtotals and totals
    uint8_t RoundKind = 1;
    int RoundDigits = 3;
    QString Font = QStringLiteral("ＭＳ 明朝");
    int MarginTop = 15, MarginLeft = 20, HeaderPos = 5, FooterPos = 10;
    QString LeftFooter, RightFooter;
    std::vector<int32_t> Palette;
};

// Left and top page margins (mm) of the sheet's paper, as every sheet's print-out has them: on A4
// landscape 297 − W − the top option (never below 0) and the left option as the top.
std::pair<int, int> CalFMargins(const TCalFPrintSetup &setup);

class TCalFPrintBook
{
public:
    TCalFPrintBook(TXlsBook &book, TZQXlsCtrl &ctrl, TAXType &entry, const TCalFPrintSetup &setup);

    void Write(const std::vector<TCalFPrintEntry> &entries);
    int Pages() const { return m_pages; }

private:
    TXlsCellMethod *Cell(int col, int row) const;
    TXlsCellMethod *Range(int left, int top, int right, int bottom) const;
    int NextRow(double height);
    void BeginSheet();
    void PageHead();
    void LineFormat(int row);
    void WriteEntry(const TCalFPrintEntry *entry);
    void WriteBlocks(bool last);
    void WriteNumber(int row, const QString &text, int color);
    void SetText(int col, int row, const QString &text);
    int QuantityCol() const { return m_setup.StationPrinted ? 4 : 3; }
    int FormulaCol() const { return m_setup.StationPrinted ? 3 : 2; }
    int LastCol() const { return QuantityCol() + 1; }
    QString Ref(int row) const;

    TXlsBook &m_book;
    TZQXlsCtrl &m_ctrl;
    TAXType &m_entry;
    TCalFPrintSetup m_setup;
    int m_row = 0;
    int m_pages = 0;
    QStringList m_pageValues, m_pageMemos;
    QStringList m_subValues, m_subMemos;
};

} // namespace zq
