#pragma once
// Variables bound to cells of a workbook: the cell position texts, the name rules of a link,
// the workbook read from its file or its stored bytes, the re-reading of the links' values and
// the import of a variable table ("EXCEL変数") from a book.
#include "output/XlsCellList.h"
#include "sheetgrid/ImportFile.h"
#include "sheetgrid/LnkCellList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

class QTemporaryDir;

namespace zq {

// The links a list holds, not owned, visited in sheet order.
class TLnkCellLink : public TValueList<TLnkCellObj *>
{
public:
    explicit TLnkCellLink(const TLnkCellList &links);
    // By sheet name, then cell position, then variable name (ordinal).
    void SortBySheet();
};

// "$B$3" for a cell, "$3:$3" for a whole row (Col <= 0), "$B:$B" for a whole column
// (Row <= 0); columns 1 to 702 (A to ZZ).
QString CellPosText(int Col, int Row);
// The column and row of "$B$3" or "B3"; nothing for any other text.
std::optional<std::pair<int, int>> ParseCellPos(const QString &position);

// Why Text cannot name an Excel link of Links (Editing excepted): empty, a first character
// that is a blank, digit or sign, or the name of another link in any width or case. Empty
// when it can.
QString CheckXlsLinkName(const QString &text, const TLnkCellList &links,
                         const TLnkCellObj *editing);

// A workbook read by our own readers (.xlsx, and .xls through FreeXL), from a file or from the
// bytes a design keeps. A file that is no workbook, or is protected or damaged, raises
// EImportFile naming it.
class TLinkBook
{
public:
    static std::unique_ptr<TLinkBook> FromFile(const QString &fileName);
    // Name is the file name shown in messages; its extension is taken from the bytes.
    static std::unique_ptr<TLinkBook> FromDocument(const QByteArray &bytes, const QString &name);
    ~TLinkBook();

    // "xlsx" or "xls" of bytes that are a workbook, else empty.
    static QString BookKindOf(const QByteArray &bytes);

    const QStringList &SheetNames() const { return m_sheets; }
    // The sheet of that name, ignoring case as the spreadsheet does; -1 when none.
    int SheetIndex(const QString &name) const;
    const TImportTable &Sheet(int index);
    // The cells the sheet stores, read afresh (see ReadBookSheetCells).
    TBookCells SheetCells(int index) const;
    // The text of a cell (1-based); empty outside the used range.
    QString CellText(int sheet, int col, int row);

private:
    TLinkBook() = default;
    QString m_fileName;
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_sheets;
    std::map<int, TImportTable> m_tables;
};

// Fills every link's value from the book, visiting the links by sheet. A blank sheet name or a
// cell that cannot be read empties the value. With TextValues carriage returns and line feeds
// are removed; without, a value must be a number once its commas are removed, else it is
// emptied. A sheet name the book does not have raises EZQError naming it; the links read
// before keep their new values.
void ReadLinkValues(TLinkBook &book, TLnkCellList &links, bool textValues);
// The shown value of a cell under the same rule; nothing when it is not a number in the
// numeric mode.
std::optional<QString> LinkValueText(const QString &text, bool textValues);

// What an import of a variable table read.
struct TXlsVarTable
{
    bool Found = false;  // a sheet "EXCEL変数" with the three headers was read
    TLnkCellList Links;  // kind 5, empty values
    QString Duplicate;   // the first name read twice (in any width or case)
    QStringList Refused; // names refused by the first-character rule
};

// Every sheet named "EXCEL変数" (in any width or case) whose cells A1:Z5 hold the headers
// "変数名", "シート名" and "セル位置" in one row is read, row by row below them, to the tenth
// blank row in a row or the first duplicate name; a later such sheet replaces an earlier one.
void ReadVariableTable(TLinkBook &book, TXlsVarTable &result);
// The message an import ends with, or empty: the duplicate, then the refused names.
QString VariableTableMessage(const TXlsVarTable &table);

} // namespace zq

namespace zq {

// The cell picked for a link, as the link dialog shows it: the sheet, the position and the
// value, or in Error the message of the step that failed.
struct TXlsCellPick
{
    QString Sheet;
    QString Position;
    QString Value;
    QString Error;
};
// The pick of (Col, Row) of sheet Index; the value without trailing blanks, checked as a
// number unless TextValues (whose line breaks are removed).
TXlsCellPick PickCell(TLinkBook &book, int sheet, int col, int row, bool textValues);
// Why the pick cannot be stored under Name in Links (Editing excepted); empty when it can.
QString CheckLinkPick(const TXlsCellPick &pick, const QString &name, const TLnkCellList &links,
                      const TLnkCellObj *editing);
// The caller's list replaced by the working copy as links of kind 5 without a grid cell,
// sorted by name, sheet and position.
void WriteBackLinks(const TLnkCellList &working, TLnkCellList &target);

} // namespace zq
