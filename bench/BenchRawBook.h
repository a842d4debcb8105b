#pragma once
// The peer of a book written through the workbook interface: the cells that book holds, read
// back, written straight into libxlsxwriter. A text that reads back as the number it shows goes
// in as that number, any other as a string.
#include "BenchBookDigest.h"
#include "BenchRatios.h"

#include "sheetgrid/ImportFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace zqbench {

// WriteShot(file) writes the interface's book once; its first sheet's cells are then written
// through libxlsxwriter in every round, as sheet Sheet in Font.
template <class WriteShot>
void RawXlsxwriterBook(benchmark::State &state, const std::string &name, WriteShot writeShot,
                       const char *sheet, const char *font)
{
    using namespace zq;
    QTemporaryDir dir;
    const QString shotFile = dir.filePath(QStringLiteral("shot.xlsx"));
    writeShot(shotFile);
    const TBookCells cells = ReadBookSheetCells(shotFile, 0);
    const QString file = dir.filePath(QStringLiteral("raw.xlsx"));
    for (auto _ : state) {
        lxw_workbook *wb = workbook_new(QFile::encodeName(file).constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, sheet);
        lxw_format *text = workbook_add_format(wb);
        format_set_font_name(text, font);
        for (const auto &[row, columns] : cells)
            for (const auto &[col, value] : columns) {
                bool number = false;
                const double x = value.toDouble(&number);
                if (number && BookNumberText(x) == value)
                    worksheet_write_number(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), x, text);
                else
                    worksheet_write_string(ws, lxw_row_t(row - 1), lxw_col_t(col - 1),
                                           value.toUtf8().constData(), text);
            }
        workbook_close(wb);
    }
    NoteResult(name, BookDigest(state, file));
}

} // namespace zqbench
