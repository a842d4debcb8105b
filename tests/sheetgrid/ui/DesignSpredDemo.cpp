// A workbook panel as a quantity sheet editor shows it: a table-form sheet of many columns with
// subtotal and total rows in the foot grid, and several sheet tabs. Writes pictures of it in
// design and run mode into the folder given.
#include "DemoFolder.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QApplication>

using namespace zq;

namespace {

QString S(const char *s)
{
    return QString::fromUtf8(s);
}

struct Line
{
    const char *station, *name, *width, *length, *area;
};

const Line kLines[] = {
    {"No.0", "左岸 護岸工", "2.50", "20.00", "50.00"},
    {"No.1", "左岸 護岸工", "2.40", "20.00", "48.00"},
    {"No.2", "左岸 護岸工（曲線部）", "2.35", "18.50", "43.48"},
    {"No.3", "右岸 根固め工", "3.10", "20.00", "62.00"},
    {"No.4", "右岸 根固め工", "3.05", "20.00", "61.00"},
    {"No.5", "床止め工", "4.20", "12.00", "50.40"},
};

void Build(TDesignSpred &panel)
{
    panel.Clear();
    // The colours an editor gives the fixed roles: error text, memo text, protected cells.
    panel.SetPaletteColor(42, PaletteColorFromRgb(0xFF0000), QString());
    panel.SetPaletteColor(43, PaletteColorFromRgb(0x0000FF), QString());
    panel.SetPaletteColor(44, PaletteColorFromRgb(0xE8E8E8), QString());
    for (const char *name : {"面積計算", "体積計算", "数量集計", "鉄筋数量", "型枠数量"})
        panel.NewSheet(S(name), 0, 12, 40, 1, 1, 1, 1);
    panel.SetSheetIndex(0);
    TDesignGrid *g = panel.WorkGrid();
    TSheet *work = g->Sheet();
    TSheet *foot = panel.FootGrid()->Sheet();
    const char *heads[] = {"測点", "名称", "幅員(m)", "延長(m)", "面積(m2)", "摘要",
                           "備考", "区分", "単位",    "数量",    "単価",     "金額"};
    const double widths[] = {8, 22, 9, 9, 10, 14, 12, 8, 6, 10, 10, 12};
    for (int c = 1; c <= 12; ++c) {
        work->SetCellValue(c, 1, false, false, S(heads[c - 1]), 0);
        TCellObj *h = work->CellForWrite(c, 1);
        h->HAlign = 1;
        h->BackColor = 34;
        g->GetColMethod(c)->SetListSize(0, widths[c - 1]);
    }
    work->SetRowCount(1 + int(std::size(kLines)));
    for (size_t i = 0; i < std::size(kLines); ++i) {
        const int r = int(i) + 2;
        const Line &l = kLines[i];
        work->SetCellValue(1, r, false, false, S(l.station), 0);
        work->SetCellValue(2, r, false, false, S(l.name), 0);
        work->SetCellValue(3, r, false, false, S(l.width), 0);
        work->SetCellValue(4, r, false, false, S(l.length), 0);
        work->SetCellValue(5, r, false, false, S(l.area), 0);
    }
    foot->SetCellValue(2, 1, false, false, S("小　計"), 0);
    foot->SetCellValue(5, 1, false, false, S("314.88"), 0);
    foot->SetCellValue(2, 2, false, false, S("合　計"), 0);
    foot->SetCellValue(5, 2, false, false, S("314.88"), 0);
    panel.SetColsNoBarVisible(true);
    panel.UpdateGrids(7);
    g->GotoCell(2, 3);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    TDesignSpred panel;
    panel.setWindowTitle(S("面積計算書 - 設計書"));
    Build(panel);
    panel.resize(1000, 420);
    panel.show();
    panel.WorkGrid()->setFocus();
    QApplication::processEvents();
    panel.UpdateGrids(7);
    QApplication::processEvents();
    panel.grab().save(dir + QStringLiteral("/workbook-design.png"));
    panel.SetDesignMode(false);
    panel.UpdateGrids(7);
    QApplication::processEvents();
    panel.grab().save(dir + QStringLiteral("/workbook-run.png"));
    // The smallest screen the program is made for, with a larger font.
    QFont f = QApplication::font();
    f.setPointSize(f.pointSize() + 3);
    QApplication::setFont(f);
    panel.resize(1366, 700);
    panel.UpdateGrids(7);
    QApplication::processEvents();
    panel.grab().save(dir + QStringLiteral("/workbook-large-font.png"));
    return 0;
}
