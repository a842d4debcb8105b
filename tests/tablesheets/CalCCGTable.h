#pragma once
// A general table of six columns on a work sheet, with its rows model, as the editor holds it.
#include "foundation/LibNumber.h"
#include "foundation/XMLTag.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"
#include "tablesheets/CalCCGRows.h"
#include "tablesheets/CalXRows.h"

#include <memory>

namespace zqtest {

using namespace zq;

// 測点, 距離, 断面積 (averaged), 平均 = c averaged, 体積 = b*d summed, 摘要.
struct TCCGTable
{
    TBook book;
    TSheet *sheet = book.GetSheet(book.AddSheet(QStringLiteral("S")));
    TColObjList columns;
    std::unique_ptr<TCalCCGRows> rows;

    TCCGTable()
    {
        TXMLTag doc;
        TXMLNode *form = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%sheetform")});
        doc.WriteString(form, QStringLiteral(",,6,,,1,,1,,1,9,100,25"), QStringLiteral("%sheet"));
        const QStringList items = {
            QStringLiteral("測点,3,0,0,,0,,0"),     QStringLiteral("距離,4,0,2,,0,,0"),
            QStringLiteral("断面積,2,0,2,,0,,1"),   QStringLiteral("平均,2,0,3,c,0,,1"),
            QStringLiteral("体積,2,0,3,b*d,1,V,0"), QStringLiteral("摘要,1,-1,0,,0,,0")};
        for (int i = 0; i < items.size(); ++i)
            doc.WriteString(form, items.at(i), TXMLTag::MakeTagName(QStringLiteral("%cols"), i));
        columns.LoadColumnDefs(doc, ReadCalCCGLayout(doc), false, nullptr);
        TSheet &s = W();
        s.SetColCount(6);
        s.SetRowCount(9);
        s.SetFixedRows(1);
        // The cell types the table's columns get when it is built.
        const uint8_t types[] = {CellCode::DtStation, CellCode::DtDistance, CellCode::DtNumber,
                                 CellCode::DtNumber,  CellCode::DtNumber,   CellCode::DtText};
        for (int c = 1; c <= 6; ++c)
            s.GetColRecord(c, 1)->DefCell->DataType = types[c - 1];
        s.AutoCalc = 1;
        rows = std::make_unique<TCalCCGRows>(s, columns);
    }
    TSheet &W() { return *sheet; }
    // Types into a row set up for entry, which then counts as entered.
    void Type(int row, const QStringList &texts)
    {
        TListObj *rec = W().GetRowRecord(row, 1);
        if (!rec->Object)
            rec->Object = std::make_unique<TCalXRowObj>();
        rows->SetupRow(row, false);
        for (int c = 1; c <= texts.size(); ++c)
            if (!texts[c - 1].isEmpty())
                W().SetEntryText(c, row, texts[c - 1], false);
        SetRowInUse(W(), row, true);
    }
    QString Entry(int col, int row)
    {
        QString text;
        W().GetEditText(col, row, text, false);
        return text;
    }
    double Shown(int col, int row)
    {
        return double(StrToFloatSafe(W().GetCell(col, row, 2)->DisplayText(0)));
    }
};

} // namespace zqtest
