#pragma once
// A standard table of one kind with its row events and formulas, as the editor holds them.
#include "foundation/TreeRecords.h"
#include "sheetgrid/Book.h"
#include "tablesheets/CalXFormulas.h"
#include "tablesheets/CalXRows.h"
#include "tablesheets/CalXSheet.h"

#include <QStringList>
#include <memory>

namespace zqtest {

struct TTable
{
    zq::TBook work;
    zq::TBook foot;
    zq::TCalXSheet table;
    zq::TCalXRows rows;
    zq::TSheetPair pair;
    std::unique_ptr<zq::TCalXFormulas> formulas;

    explicit TTable(int kind, int numPosition = 1)
    {
        zq::TLsObj ls;
        ls.LsTyp = kind;
        ls.LsNo = 7;
        ls.LsKosn = true;
        table.RowEvents = &rows;
        table.Options = {numPosition, false};
        pair = table.BuildSheet(work, foot, ls);
        formulas = std::make_unique<zq::TCalXFormulas>(W(), kind, table.Roles);
        formulas->Options.NumPosition = numPosition;
        rows.Formulas = formulas.get();
        rows.Family = zq::CalXFamily(kind);
        rows.Kosn = true;
        rows.SheetNo = ls.LsNo;
        rows.KindCode = QStringLiteral("CVS00");
    }
    zq::TSheet &W() { return *pair.Work; }

    // A new row before the last one, set up for entry as the grid's row insertion does.
    int NewRow()
    {
        const int row = W().GetRowCount();
        W().InsertRow(row, false);
        rows.ProcessNewRow(W(), row);
        return row;
    }
    // Types Texts into the row's columns from the first (empty texts are skipped).
    int TypeRow(const QStringList &texts)
    {
        const int row = NewRow();
        for (int c = 1; c <= texts.size(); ++c)
            if (!texts[c - 1].isEmpty())
                W().SetEntryText(c, row, texts[c - 1], false);
        return row;
    }
    // Enters Text into a cell as the editor does after the grid took it.
    void Edit(int col, int row, const QString &text)
    {
        W().SetEntryText(col, row, text, false);
        formulas->ClearEmptyRow(row, false);
        formulas->CellEdited(col, row);
    }
    // A new row with Texts entered into its columns from the first, cell by cell.
    int EditRow(const QStringList &texts)
    {
        const int row = NewRow();
        for (int c = 1; c <= texts.size(); ++c)
            if (!texts[c - 1].isEmpty())
                Edit(c, row, texts[c - 1]);
        return row;
    }
    // A subtotal row inserted before Row, as 小計の挿入 does.
    void InsertSubtotal(int row)
    {
        W().InsertRow(row, false);
        formulas->UpdateChangedRows(true);
        W().RecalcAll();
    }
    // The entry text of a cell: its formula with "=", else its value.
    QString Entry(int col, int row)
    {
        QString text;
        W().GetEditText(col, row, text, false);
        return text;
    }
    QString Shown(int col, int row) { return W().GetCell(col, row, 2)->DisplayText(0); }
    // Every data row as "value/memo" cells, rows in use only.
    QStringList Dump()
    {
        QStringList out;
        for (int r = W().GetFixedRows() + 1; r <= W().GetRowCount(); ++r) {
            if (!zq::RowInUse(W(), r))
                continue;
            QStringList cells;
            for (int c = 1; c <= W().GetColCount(); ++c) {
                const zq::TCellObj *cell = W().GetCell(c, r, 2);
                cells << cell->ValueText(0) + u'/' + cell->ValueText(1);
            }
            out << cells.join(u'|');
        }
        return out;
    }
};

} // namespace zqtest
