#pragma once
// The book readers behind ReadBookSheetNames and ReadBookSheet: .xlsx and .xlsm through a zip
// reader and the XML parser, .xls through FreeXL.
#include "sheetgrid/ImportFile.h"

namespace zq::detail {

QStringList XlsxSheetNames(const QString &fileName);
TImportTable XlsxSheet(const QString &fileName, int index, const TImportProgress &progress);
QStringList XlsSheetNames(const QString &fileName);
TImportTable XlsSheet(const QString &fileName, int index, const TImportProgress &progress);
TBookCells XlsxSheetCells(const QString &fileName, int index);
TBookCells XlsSheetCells(const QString &fileName, int index);

// Drops empty rows and columns after the last cell with a text.
void TrimTable(TImportTable &table);
// The message of a book that cannot be read.
QString BookError(const QString &fileName, const QString &cause);

} // namespace zq::detail
