#pragma once
// A shown spreadsheet control on a sheet of 6 columns and 10 rows with one fixed row, and ways
// to look at what it draws.
#include "../../controls/ui/GridTestUtil.h"
#include "sheetgrid/ui/DesignGrid.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

class DesignGridFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sheet = grid.Sheet();
        sheet->SetColCount(6);
        sheet->SetRowCount(10);
        sheet->SetFixedRows(1);
        sheet->AutoCalc = 1;
        grid.UpdateLayout(7);
        zqtest::ShowActive(grid, {640, 360});
        grid.setFocus();
    }
    // What the control shows, drawn afresh.
    QImage Render()
    {
        QImage img(grid.viewport()->size(), QImage::Format_RGB32);
        img.fill(Qt::magenta);
        QPainter p(&img);
        grid.PaintCells(p, img.rect());
        return img;
    }
    QRect Cell(int col, int row) const { return grid.CellRect(col, row); }
    // Pixels inside Rect whose colour is Color.
    static int Count(const QImage &img, const QRect &rect, const QColor &color)
    {
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                n += img.pixelColor(x, y) == color;
        return n;
    }
    template <typename Pred> static int CountWhere(const QImage &img, const QRect &rect, Pred pred)
    {
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                n += pred(img.pixelColor(x, y));
        return n;
    }
    // Pixels inside Rect darker than mid grey (text and lines).
    static int Ink(const QImage &img, const QRect &rect)
    {
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                n += qGray(img.pixel(x, y)) < 128;
        return n;
    }
    void Enter(int col, int row, const char *text, bool asValue = true)
    {
        sheet->SetEntryText(col, row, QString::fromUtf8(text), asValue);
    }
    zq::TDesignGrid grid;
    zq::TSheet *sheet = nullptr;
};
