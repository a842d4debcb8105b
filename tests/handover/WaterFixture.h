#pragma once
// A water-supply quantity sheet for the composition's tests: the twelve headers with decoys in
// the rows and columns before them, the data rows the issue lists, and the same sheet as a
// workbook written by openpyxl.
#include "../output/Openpyxl.h"
#include "sheetgrid/ImportFile.h"

#include <QFile>
#include <QProcess>
#include <map>
#include <vector>

namespace zqtest::water {

using zq::TBookCells;

// Column numbers of the fixture sheet's headers (row 3); conditions follow the count.
enum { cL2 = 6, cL3, cL4, cSpec4, cUnit, cQty, cUnitQty, cCode, cName, cSpec5, cPremium, cCount };

// The header rows: decoys in rows 1 and 2 and left of the real headers, so that only the
// occurrences counted by column and then row find row 3.
inline TBookCells Headers()
{
    TBookCells cells;
    const auto put = [&](int col, int row, const char *text) {
        cells[row][col] = QString::fromUtf8(text);
    };
    const std::pair<int, const char *> real[] = {
        {cL2, "工種"},   {cL3, "種別"},    {cL4, "細別"},          {cSpec4, "規格"},
        {cUnit, "単位"}, {cQty, "数量"},   {cUnitQty, "単位数量"}, {cCode, "コード"},
        {cName, "名称"}, {cSpec5, "規格"}, {cPremium, "割増区分"}, {cCount, "条件個数"}};
    for (const auto &[col, text] : real)
        put(col, 3, text);
    for (const int col : {cL2, cL3, cL4, cSpec4, cCode}) {
        put(col, 1, cells[3][col].toUtf8().constData());
        put(col, 2, cells[3][col].toUtf8().constData());
    }
    for (const int col : {cUnit, cQty, cUnitQty, cName, cPremium, cCount})
        put(col, 1, cells[3][col].toUtf8().constData());
    put(1, 1, "規格");
    put(2, 1, "コード");
    put(3, 2, " 工\n種 "); // a line break inside a header cell: no match
    return cells;
}

struct TRowCells
{
    std::map<int, const char *> Cells;
};

inline TBookCells Sheet(const std::vector<TRowCells> &rows)
{
    TBookCells cells = Headers();
    int row = 4;
    for (const TRowCells &r : rows) {
        for (const auto &[col, text] : r.Cells)
            cells[row][col] = QString::fromUtf8(text);
        ++row;
    }
    return cells;
}

// The fixture's data rows, as the issue lists them.
inline std::vector<TRowCells> FixtureRows()
{
    return {
        // 規格 without 細別 before any 細別
        {{{cL2, "準備工"}, {cL3, "準備"}, {cSpec4, "規格0"}, {cUnit, "式"}}},
        {{{cL2, "土工"},
          {cL3, "掘削工"},
          {cL4, "床掘り"},
          {cSpec4, "規格A"},
          {cUnit, "m3"},
          {cQty, "120.5"},
          {cCode, "C001"},
          {cName, "床掘り掘削"},
          {cSpec5, "BH0.45"},
          {cPremium, "11"},
          {cCount, "3"},
          {cCount + 1, "条件1"},
          {cCount + 3, " 条件3　"}}},
        // a code alone below an ordinary group: a further 細別 of the same name and kika
        {{{cUnit, "m3"}, {cQty, "50"}, {cCode, "C002"}, {cName, "残土処理"}}},
        {{{cL3, "材料"}, {cL4, "材料"}, {cUnit, "本"}, {cCode, "Z001"}, {cName, "管"}}},
        // pooled: the code joins 材料/材料, the line break of the cell is dropped
        {{{cUnit, "個"}, {cCode, "Z002"}, {cName, "弁\n類"}}},
        {{{cL2, "共通仮設費"}, {cL3, "運搬"}, {cL4, "運搬費"}, {cUnit, "式"}, {cCode, "K001"}}},
        {{{cCode, "K002"}, {cCount, "99999"}}},
    };
}

// A book of one "積算総括表" sheet and a sheet of another name, written by openpyxl.
inline QByteArray FixtureBook(const QString &dir, bool strayCell)
{
    const TBookCells cells = Sheet(FixtureRows());
    QString program =
        QStringLiteral("import sys, json, openpyxl\nwb = openpyxl.Workbook()\n"
                       "other = wb.active\nother.title = '表紙'\nother['A1'] = '工種'\n"
                       "ws = wb.create_sheet('積算総括表')\ncells = json.loads(sys.argv[2])\n"
                       "for r, row in cells.items():\n"
                       "    for c, v in row.items():\n"
                       "        ws.cell(row=int(r), column=int(c), value=v)\n");
    if (strayCell)
        program += QStringLiteral("ws['XFD1048576'] = 'x'\n");
    program += QStringLiteral("wb.save(sys.argv[1])\nprint('{}')\n");
    QJsonObject json;
    for (const auto &[r, row] : cells) {
        QJsonObject line;
        for (const auto &[c, text] : row)
            line[QString::number(c)] = text;
        json[QString::number(r)] = line;
    }
    const QString file = dir + QStringLiteral("/book.xlsx");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), program, file,
                  QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact))});
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        return QByteArray();
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace zqtest::water
