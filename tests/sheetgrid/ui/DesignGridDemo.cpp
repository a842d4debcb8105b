// A calculation sheet as an editor would show it: a merged title, two header rows, numbers with
// formulas, borders, a memo column and a check-box column. Given a file name it saves a
// screenshot of itself and quits; given "run" as well it shows the sheet in run mode. The sheet
// fonts become the IPA fonts when fontconfig reads data/fonts.conf.
#include "controls/ui/CheckBoxCell.h"
#include "sheetgrid/ui/DesignGrid.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

using namespace zq;

namespace {

// Fills one sheet through the grid, shows it in a window and, if asked, saves a picture of it.
// Build sets sizes, column types and merged areas first, then the texts, formulas and borders, and
// refreshes the grid at the end; main chooses the mode from the arguments and starts the event
// loop. The sheet has three header rows, one row for each entry of kLines, a total row, a note and
// a last row with a hidden zero.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Texts only, numbers included, since they are entered into the cells as text. The amount has no
// field because a formula calculates it.
struct Line
{
    const char *name, *grade, *qty, *unit, *price, *note;
};

const Line kLines[] = {
    {"掘削", "土砂 オープンカット", "1250.5", "m3", "850", "BH 0.8m3"},
    {"床掘り", "土砂 障害無し", "386.5", "m3", "1320", ""},
    {"路体盛土", "W≧4.0m", "2040", "m3", "640", "流用土"},
    {"土砂運搬", "DID区間無し 5.5km以下", "420", "m3", "1850", ""},
    {"コンクリート", "18-8-40(BB)", "62.4", "m3", "18500", ""},
    {"型枠", "小型構造物", "148.6", "m2", "7200", ""},
    {"U型側溝", "300×300", "96", "m", "12400", "再利用"},
    {"集水桝", "500×500", "4", "箇所", "68000", ""},
    {"表層", "t=5cm 密粒度(13)", "1180", "m2", "2150", ""},
    {"上層路盤", "t=15cm 粒調砕石", "1180", "m2", "1680", ""},
};

// The border is written straight into the cell object, so the cell is marked as modified here as
// well.
void Border(TSheet *sheet, int col, int row, int side, int kind)
{
    sheet->CellForWrite(col, row)->Borders[side] = {-1, kind};
    sheet->CellForWrite(col, row)->Modified = 1;
}

void Build(TDesignGrid &grid, bool run)
{
    TSheet *s = grid.Sheet();
    s->AutoCalc = 1;
    // The colours an editor gives the fixed roles: error text, memo text, protected cells.
    grid.SetPaletteColor(42, PaletteColorFromRgb(0xFF0000), QString());
    grid.SetPaletteColor(43, PaletteColorFromRgb(0x0000FF), QString());
    grid.SetPaletteColor(44, PaletteColorFromRgb(0xE8E8E8), QString());
    const int lines = int(std::size(kLines));
    s->SetColCount(8);
    // Ten lines make 16 rows: headers in 1 to 3, lines in 4 to 13, the total in 14, the note in 15
    // and the zero in 16. The row numbers below rely on this.
    s->SetRowCount(lines + 6);
    s->SetFixedRows(3);
    const double widths[] = {14, 22, 10, 6, 10, 12, 12, 5};
    for (int c = 1; c <= 8; ++c)
        grid.GetColMethod(c)->SetListSize(0, widths[c - 1]);
    grid.GetRowMethod(1)->SetListSize(1, 24);
    // Column data types: texts, numbers with rounding, check boxes.
    const uint8_t types[] = {1, 1, 0, 1, 0, 0, 1, 1};
    for (int c = 1; c <= 8; ++c)
        s->GetColRecord(c, 1)->DefCell->DataType = types[c - 1];
    s->GetColRecord(8, 1)->DefCell->InputType = CellCode::ItCheckBox;
    s->GetColRecord(8, 1)->DefCell->HAlign = 1;
    s->MergeCells(1, 1, 0, 7);
    s->SetCellValue(1, 1, false, false, S("数 量 計 算 書（道路改良工事）"), 0);
    TCellObj *title = s->CellForWrite(1, 1);
    title->HAlign = 1;
    title->VAlign = 1;
    title->FontSize = 14;
    title->FontStyle = CellCode::FsBold;
    const char *heads[] = {"名称", "規格", "数量", "単位", "単価", "金額", "摘要", "済"};
    // The last two arguments are the additional rows and columns. Columns 1, 2, 7 and 8 join rows
    // 2 and 3 into one tall heading; columns 3 and 4, and 5 and 6, share a group heading in row 2
    // and keep their own in row 3.
    s->MergeCells(1, 2, 1, 0);
    s->MergeCells(2, 2, 1, 0);
    s->MergeCells(3, 2, 0, 1);
    s->MergeCells(5, 2, 0, 1);
    s->MergeCells(7, 2, 1, 0);
    s->MergeCells(8, 2, 1, 0);
    // Columns 3, 5 and 6 hold numbers, so their header cells are made text before the headings are
    // written.
    for (int c = 1; c <= 8; ++c)
        for (int r = 2; r <= 3; ++r)
            s->CellForWrite(c, r)->DataType = 1;
    for (int c = 1; c <= 8; ++c) {
        s->SetCellValue(c, 3, false, false, c == 3 || c == 5 ? S(heads[c - 1]) : QString(), 0);
        // Columns 3 to 6 are left out here because row 2 holds their group headings, written after
        // the loop. Columns 4 and 6 also get their row 3 texts there.
        if (c != 3 && c != 5 && c != 4 && c != 6)
            s->SetCellValue(c, 2, false, false, S(heads[c - 1]), 0);
    }
    s->SetCellValue(3, 2, false, false, S("数量・単位"), 0);
    s->SetCellValue(5, 2, false, false, S("金額（円）"), 0);
    s->SetCellValue(4, 3, false, false, S("単位"), 0);
    s->SetCellValue(6, 3, false, false, S("金額"), 0);
    for (int c = 1; c <= 8; ++c)
        for (int r = 2; r <= 3; ++r) {
            TCellObj *h = s->CellForWrite(c, r);
            h->HAlign = 1;
            h->VAlign = 1;
            h->BackColor = 34; // pale yellow of the default palette
            for (int side : {bsTop, bsLeft, bsBottom, bsRight})
                Border(s, c, r, side, LineKind::Thin);
        }
    for (int i = 0; i < lines; ++i) {
        const int r = i + 4;
        const Line &l = kLines[i];
        s->SetCellValue(1, r, false, false, S(l.name), 0);
        s->SetCellValue(2, r, false, false, S(l.grade), 0);
        s->SetCellValue(3, r, false, false, S(l.qty), 0);
        s->SetCellValue(4, r, false, false, S(l.unit), 0);
        s->SetCellValue(5, r, false, false, S(l.price), 0);
        // Both places take the same row number: row 4 gets =C4*E4, which is 1250.5 times 850, or
        // 1062925.
        s->SetEntryText(6, r, QStringLiteral("=C%1*E%1").arg(r), false);
        s->SetCellValue(7, r, false, false, S(l.note), 0);
        // Ticks every third line, starting with the first: rows 4, 7, 10 and 13.
        s->SetCellValue(8, r, false, false, i % 3 == 0 ? S("1") : S("0"), 0);
        for (int c = 1; c <= 8; ++c) {
            Border(s, c, r, bsLeft, LineKind::Thin);
            Border(s, c, r, bsRight, LineKind::Thin);
            // The last line gets a double border to set it off from the total row; the others get
            // a dotted one.
            Border(s, c, r, bsBottom, i == lines - 1 ? LineKind::Double : LineKind::HandDot);
        }
    }
    const int total = lines + 4;
    // Joins columns 1 to 5 for the label and leaves column 6 for the sum over F4:F13.
    s->MergeCells(1, total, 0, 4);
    s->SetCellValue(1, total, false, false, S("合　計"), 0);
    s->CellForWrite(1, total)->HAlign = 1;
    s->SetEntryText(6, total, QStringLiteral("=SUM(F4:F%1)").arg(total - 1), false);
    for (int c = 1; c <= 8; ++c) {
        Border(s, c, total, bsBottom, LineKind::Medium);
        Border(s, c, total, bsLeft, LineKind::Thin);
        Border(s, c, total, bsRight, LineKind::Thin);
    }
    s->SetCellValue(1, total + 1, false, false, S("※ 金額は数量×単価（円未満切捨て）"), 0);
    s->CellForWrite(1, total + 1)->HAlign = 4;              // runs on into the empty cells
    s->SetCellValue(3, total + 2, false, false, S("0"), 0); // a zero the sheet hides
    s->Options &= ~tsZeroDisp;
    grid.GetRowMethod(8)->SetListBool(8, true); // a page break
    grid.SetDesignMode(!run);
    // The sheet was filled directly, so the grid is brought up to date once everything is in
    // place, before the cursor is set.
    grid.UpdateLayout(7);
    grid.UpdateCheckBoxes();
    grid.GotoCell(3, 6);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    TDesignGrid grid;
    grid.setWindowTitle(S("数量計算書 - 設計書"));
    // The word counts in any position, so it works alone or after a file name.
    Build(grid, args.contains(QStringLiteral("run")));
    grid.resize(1040, 430);
    grid.show();
    grid.setFocus();
    grid.SetActiveGrid(true);
    if (args.size() > 1 && args.at(1) != u"run") {
        const QString file = args.at(1);
        // The timer fires only once the event loop below runs, which gives the window 600 ms to
        // appear and paint. The file name is captured by copy because the variable is gone by
        // then.
        QTimer::singleShot(600, &grid, [&grid, file] {
            grid.grab().save(file);
            QApplication::quit();
        });
    }
    return app.exec();
}
