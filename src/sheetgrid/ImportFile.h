#pragma once
// Files the sheet import reads: CSV text in CP932 or UTF-8 and sheets of .xls and .xlsx books,
// each as rows of texts; and the table of spreadsheet file types the file dialogs offer.
#include "foundation/ZQTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace zq {

// A file that cannot be read as the kind it claims to be; the message names the file.
ZQ_DECLARE_ERROR(EImportFile, EZQError)

// The rows of a file, each a list of cell texts (a row may be shorter than Cols).
struct TImportTable
{
    int Cols = 0;
    std::vector<QStringList> Rows;
};

// Told the work done of the whole; false aborts the reading (EImportAborted).
using TImportProgress = std::function<bool(qint64 done, qint64 total)>;
ZQ_DECLARE_ERROR(EImportAborted, EZQError)

// ---------------------------------------------------------------- file types

// One row of the spreadsheet file-type table. Kind: 0 .xlsx or .xls book, 1 macro book,
// 2 CSV, 3 XML, 4 any file.
struct TExcelFilter
{
    QString Caption;
    QString Extension; // lower case, without the dot; "*" for any file
    int Version = 0;   // the first spreadsheet version that writes the type
    int Kind = 4;
};

// The rows in table order: all files, csv, xml, xlsx, xlsm, xls.
const std::vector<TExcelFilter> &ExcelFilterTable();
// The row of the file's lower-case extension; the all-files row for any other.
const TExcelFilter &ExcelFilterOfFile(const QString &fileName);
// "caption|*.ext|caption|*.ext" of the rows of the given kinds, in table order.
QString ExcelDialogFilter(std::initializer_list<int> kinds);
// True for the extensions read as books (.xlsx, .xlsm, .xls).
bool IsBookFile(const QString &fileName);

// ---------------------------------------------------------------- CSV

// Text of a CSV file: UTF-8 (with or without its byte-order mark) when the bytes are valid
// UTF-8, UTF-16 with its mark, CP932 otherwise.
QString DecodeImportText(const QByteArray &bytes);
// The records of a CSV text: split at CR LF, CR or LF, except inside a quoted field. An empty
// text is one empty record; a line break that ends the text starts none.
QStringList SplitCsvRecords(const QString &text);
// Every record split into fields (quotes, "" for a quote); Cols is the largest field count,
// at least 2.
TImportTable ReadCsvTable(const QString &fileName, const TImportProgress &progress = {});
TImportTable CsvTableOfText(const QString &text, const TImportProgress &progress = {});

// ---------------------------------------------------------------- books

// The names of the book's sheets in book order; EImportFile when it cannot be read.
QStringList ReadBookSheetNames(const QString &fileName);
// The cells of sheet Index (0-based, book order) as texts up to the last used column and row;
// numbers as their shortest text, dates as "yyyy/MM/dd".
TImportTable ReadBookSheet(const QString &fileName, int index,
                           const TImportProgress &progress = {});

// The cells of sheet Index that hold a text, as ReadBookSheet reads them, by row and then column
// (1-based): only the cells stored are visited, so a stray cell far out costs no more than any
// other.
using TBookCells = std::map<int, std::map<int, QString>>;
TBookCells ReadBookSheetCells(const QString &fileName, int index);

// Shared by the readers: the text of a number cell and of a date serial of the 1900 system.
QString BookNumberText(double value);
QString BookDateText(double serial, bool withTime);

} // namespace zq
