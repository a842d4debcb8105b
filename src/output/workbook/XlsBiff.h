#pragma once
// The workbook model written as the workbook stream of an Excel 97-2003 book (BIFF8): globals
// with fonts, number formats, cell formats, sheets, print areas and shared strings; per sheet
// its page set-up, column widths, rows, cells, formulas with their results and merged ranges;
// after the published description of the binary file format.
#include "output/workbook/XlsModel.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace zq {

inline constexpr int kXlsMaxRows = 65536;
inline constexpr int kXlsMaxCols = 256;
inline constexpr int kXlsMaxText = 32767;
inline constexpr int kXlsMaxFormats = 4000;

// A cell whose formula the format cannot hold: it went in as its value.
struct TXlsValueCell
{
    QString SheetName;
    QString Reference;
};

// The workbook stream of the book. Raises EXlsFileError naming FileName when the book exceeds
// what the format holds (the cell formats, a header or footer of more than 255 characters, a
// sheet name); ValueCells gets the cells whose formulas went in as values.
QByteArray XlsBookStream(const TXlsModelBook &book, const QString &fileName,
                         std::vector<TXlsValueCell> &valueCells);

} // namespace zq
