#pragma once
// A sample of what the sheet print-outs write, through the workbook interface alone (any back
// end): an A4 portrait calculation sheet with a merged bold italic heading, headers in the
// Gothic sheet font, Japanese rows in the Mincho sheet font, every border style, fills and
// patterns, a right-aligned text running over its neighbour and a figure kept in aspect, and an
// A3 landscape summary with a double-ruled table.
#include "foundation/ObjectBytes.h"
#include "foundation/TreeRecords.h"
#include "output/workbook/XlsBook.h"

#include <QFile>
#include <QString>

namespace zqtest {

inline QString SampleText(const char *s)
{
    return QString::fromUtf8(s);
}

inline int Ask(const zq::TXlsBook &book, zq::TXlsCode code)
{
    return book.Code(code).toInt();
}

// The header record the sample's first sheet carries.
inline zq::TLsObj SampleRecord()
{
    zq::TLsObj record;
    record.LsTyp = 0x431000;
    record.LsNam = SampleText("土工（掘削）");
    return record;
}

// Rows of the border-style table: the line getter and its caption.
struct SampleLine
{
    zq::TXlsCode Code;
    const char *Caption;
};
inline const SampleLine kSampleLines[] = {
    {zq::TXlsCode::LineHair, "極細線"},
    {zq::TXlsCode::LineThin, "細線"},
    {zq::TXlsCode::LineMedium, "中線"},
    {zq::TXlsCode::LineThick, "太線"},
    {zq::TXlsCode::LineDouble, "二重線"},
    {zq::TXlsCode::LineDotted, "点線"},
    {zq::TXlsCode::LineDashed, "破線"},
    {zq::TXlsCode::LineMediumDashed, "中破線"},
    {zq::TXlsCode::LineDashDot, "一点鎖線"},
    {zq::TXlsCode::LineMediumDashDot, "中一点鎖線"},
    {zq::TXlsCode::LineSlantDashDot, "斜一点鎖線"},
    {zq::TXlsCode::LineDashDotDot, "二点鎖線"},
    {zq::TXlsCode::LineMediumDashDotDot, "中二点鎖線"},
};

// The calculation sheet of the sample (A4 portrait); Figure, when given, is placed kept in
// aspect.
inline void WriteSampleCalcSheet(zq::TXlsBook &book, zq::TObjectContainer *figure)
{
    using namespace zq;
    using C = TXlsCode;
    const QString mincho = SampleText("ＭＳ 明朝"), gothic = SampleText("ＭＳ ゴシック");
    TXlsSheet *sheets = book.GetSheets();
    sheets->AddSheet(SampleText("数量計算書"), 0);
    TXlsSheetMethod *sheet = sheets->SelectSheet(SampleText("数量計算書"));
    TXlsCell *cells = sheets->GetCells();
    sheet->PageSetup(Ask(book, C::PaperA4), 100, Ask(book, C::OrientPortrait), 0, 0);
    sheet->SetMargins({20, 10, 15, 10, 5, 10});
    sheet->SetDefaultFontName(mincho);
    sheet->SetDefaultFontSize(11);
    const zq::TLsObj record = SampleRecord();
    sheet->SetSheetRecord(&record);
    const double widths[] = {5, 18, 20, 6, 12, 14};
    for (int c = 1; c <= 6; ++c)
        sheet->SetColumnWidth(c, widths[c - 1]);

    TXlsCellMethod *title = cells->Range(1, 1, 6, 1);
    title->SetMerge(true);
    title->SetText(SampleText("数量計算書　土工（掘削）"));
    title->SetFontName(gothic);
    title->SetFontSize(16);
    title->SetFontStyle(Ask(book, C::FontStyleBold) + Ask(book, C::FontStyleItalic));
    title->SetHAlign(Ask(book, C::HAlignCenter));
    title->SetVAlign(Ask(book, C::VAlignCenter));
    sheet->SetRowHeight(1, 30);

    const char *heads[] = {"No", "名称", "規格", "単位", "数量", "摘要"};
    for (int c = 1; c <= 6; ++c) {
        TXlsCellMethod *cell = cells->Cells(c, 3);
        cell->SetText(SampleText(heads[c - 1]));
        cell->SetFontName(gothic);
        cell->SetFontStyle(Ask(book, C::FontStyleBold));
        cell->SetHAlign(Ask(book, C::HAlignCenter));
        cell->SetVAlign(Ask(book, C::VAlignCenter));
        cell->SetBackColor(Ask(book, C::ColorLightTurquoise));
    }
    cells->Range(1, 3, 6, 3)->SetBox(0, Ask(book, C::LineMedium), -1);

    struct Row
    {
        const char *name, *grade, *unit, *qty, *note;
    };
    const Row rows[] = {
        {"掘削", "土砂 オープンカット", "m3", "1250.5", "BH 0.8m3"},
        {"床掘り", "土砂 障害無し", "m3", "386.25", ""},
        {"路体盛土", "W≧4.0m", "m3", "2040", "流用土"},
        {"土砂運搬", "DID区間無し", "m3", "420.125", ""},
    };
    int r = 4;
    for (const Row &row : rows) {
        cells->Cells(1, r)->SetValue(r - 3);
        cells->Cells(1, r)->SetHAlign(Ask(book, C::HAlignCenter));
        cells->Cells(2, r)->SetText(SampleText(row.name));
        cells->Cells(3, r)->SetText(SampleText(row.grade));
        cells->Cells(4, r)->SetText(SampleText(row.unit));
        cells->Cells(4, r)->SetHAlign(Ask(book, C::HAlignCenter));
        TXlsCellMethod *qty = cells->Cells(5, r);
        qty->SetNumberFormat(QStringLiteral("#,##0.000"));
        qty->SetValue(QString::fromLatin1(row.qty));
        qty->SetHAlign(Ask(book, C::HAlignRight));
        cells->Cells(6, r)->SetText(SampleText(row.note));
        ++r;
    }
    TXlsCellMethod *total = cells->Cells(5, r);
    total->SetNumberFormat(QStringLiteral("#,##0.000"));
    total->SetFormula(QStringLiteral("SUM(E4:E7)"), QString());
    total->SetHAlign(Ask(book, C::HAlignRight));
    total->SetFontStyle(Ask(book, C::FontStyleBold));
    cells->Cells(2, r)->SetText(SampleText("合計"));
    cells->Range(1, 4, 6, r)->SetBorderBottom(Ask(book, C::LineHair), -1);
    for (int c = 1; c <= 6; ++c)
        cells->Range(c, 3, c, r)->SetBorderRight(Ask(book, C::LineThin), -1);
    cells->Range(1, 3, 6, r)->SetBox(0, Ask(book, C::LineMedium), -1);
    cells->Range(1, r, 6, r)->SetBorderTop(Ask(book, C::LineDouble), -1);

    // Every border style under its caption.
    r += 2;
    cells->Cells(2, r)->SetText(SampleText("罫線の種類"));
    cells->Cells(2, r)->SetFontName(gothic);
    r += 1;
    for (const SampleLine &line : kSampleLines) {
        cells->Cells(2, r)->SetText(SampleText(line.Caption));
        cells->Range(3, r, 5, r)->SetBorderBottom(Ask(book, line.Code), -1);
        sheet->SetRowHeight(r, 18);
        ++r;
    }

    // Fills and patterns.
    r += 1;
    cells->Cells(2, r)->SetText(SampleText("塗りつぶしと模様"));
    cells->Cells(2, r)->SetFontName(gothic);
    r += 1;
    const C patterns[] = {C::Pattern01, C::Pattern11, C::Pattern12, C::Pattern13,
                          C::Pattern14, C::Pattern15, C::Pattern16};
    const C backs[] = {C::ColorLightYellow, C::ColorLightGreen, C::ColorPaleBlue, C::ColorGray25,
                       C::ColorYellow,      C::ColorTurquoise,  C::ColorPink};
    for (int i = 0; i < 7; ++i) {
        TXlsCellMethod *back = cells->Cells(3, r);
        back->SetBackColor(Ask(book, backs[i]));
        back->SetBox(0, Ask(book, C::LineThin), -1);
        TXlsCellMethod *pattern = cells->Cells(5, r);
        if (i > 0)
            pattern->SetBackColor(Ask(book, backs[i]));
        pattern->SetPattern(Ask(book, patterns[i]));
        pattern->SetBox(0, Ask(book, C::LineThin), -1);
        cells->Cells(2, r)->SetText(SampleText("模様 %1").arg(i + 1));
        ++r;
    }

    // A right-aligned note longer than its column runs over the empty cell on its left.
    r += 1;
    TXlsCellMethod *note = cells->Cells(6, r);
    note->SetText(SampleText("右寄せの長い注記は左へはみ出す"));
    note->SetHAlign(Ask(book, C::HAlignRight));
    note->SetFontColor(Ask(book, C::ColorRed));
    cells->Cells(2, r)->SetText(SampleText("はみ出し"));

    if (figure) {
        r += 2;
        cells->Cells(2, r)->SetText(SampleText("図（縦横比固定）"));
        // A box of 6 columns' width and 8 rows: the figure keeps its ratio inside it.
        sheet->PlaceObject(*figure, QRect(20, (r + 1) * 18 + 40, 600, 160));
        cells->Cells(6, r + 12)->SetText(SampleText("以上"));
    }
    sheet->Recalculate();
}

// The summary sheet of the sample (A3 landscape).
inline void WriteSampleSummarySheet(zq::TXlsBook &book)
{
    using namespace zq;
    using C = TXlsCode;
    TXlsSheet *sheets = book.GetSheets();
    sheets->AddSheet(SampleText("総括表"), 0);
    TXlsSheetMethod *sheet = sheets->SelectSheet(SampleText("総括表"));
    TXlsCell *cells = sheets->GetCells();
    sheet->PageSetup(Ask(book, C::PaperA3), 100, Ask(book, C::OrientLandscape), 0, 0);
    sheet->SetMargins({20, 10, 15, 10, 5, 10});
    for (int c = 1; c <= 12; ++c)
        sheet->SetColumnWidth(c, c == 1 ? 24 : 11);
    TXlsCellMethod *title = cells->Range(1, 1, 12, 1);
    title->SetMerge(true);
    title->SetText(SampleText("元設計数量総括表"));
    title->SetFontName(SampleText("ＭＳ ゴシック"));
    title->SetFontSize(20);
    title->SetHAlign(Ask(book, C::HAlignCenter));
    sheet->SetRowHeight(1, 36);
    for (int c = 2; c <= 12; ++c) {
        cells->Cells(c, 3)->SetText(SampleText("%1工区").arg(c - 1));
        cells->Cells(c, 3)->SetHAlign(Ask(book, C::HAlignCenter));
    }
    const char *items[] = {"掘削",     "床掘り",   "埋戻し",   "路体盛土",
                           "路床盛土", "法面整形", "土砂運搬", "残土処理"};
    for (int i = 0; i < 8; ++i) {
        cells->Cells(1, 4 + i)->SetText(SampleText(items[i]));
        for (int c = 2; c <= 12; ++c) {
            TXlsCellMethod *cell = cells->Cells(c, 4 + i);
            cell->SetNumberFormat(QStringLiteral("#,##0.0"));
            cell->SetValue(QString::number(100.0 * (i + 1) + c * 3.25, 'f', 2));
            cell->SetHAlign(Ask(book, C::HAlignRight));
        }
    }
    cells->Range(1, 3, 12, 11)->SetBorderBottom(Ask(book, C::LineThin), -1);
    cells->Range(1, 3, 12, 11)->SetBorderRight(Ask(book, C::LineThin), -1);
    cells->Range(1, 3, 12, 11)->SetBox(0, Ask(book, C::LineThick), -1);
    cells->Range(1, 3, 12, 3)->SetBorderBottom(Ask(book, C::LineDouble), -1);
}

// The whole sample book, created and selected under Name.
inline void WriteSampleBook(zq::TXlsBook &book, const QString &name, zq::TObjectContainer *figure)
{
    book.CreateBook(name, 0, 0);
    book.SelectBook(name);
    WriteSampleCalcSheet(book, figure);
    WriteSampleSummarySheet(book);
}

// The sample figure: an enhanced metafile, kept in aspect.
inline bool LoadSampleFigure(zq::TObjectBytes &figure, const QString &emfPath)
{
    QFile file(emfPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    figure.SetContent(file.readAll(), 3);
    zq::TOLEInfo &info = figure.GetInfo();
    info.Normalize();
    info.HoldAspect = true;
    return figure.PixelWidth() > 0;
}

} // namespace zqtest
