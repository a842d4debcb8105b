/*
 * Gathers the tree's items into a list and prints them as a quantity summary sheet in an Excel
 * workbook. Sup06BuildList fills the list; Sup06WriteBook passes it to Sup06WriteSheet, which
 * drives a TSup06Writer. The writer must be called in the order SetupSheet, WriteHeader, WriteItem
 * per item, PadPage, because they share a row counter that starts below the headings. Every item
 * takes a block of two rows, and the page arithmetic depends on that.
 */
#include "handover/inputsupport/InpSupLst06.h"

#include "foundation/Cp932.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/ZQRegistry.h"
#include "handover/inputsupport/SupRows.h"
#include "handover/inputsupport/UISLConfig.h"
#include "output/BookWriter.h"
#include "output/XlsCtrl.h"

#include <cmath>

namespace zq {

namespace {

const QString kSheetName = QStringLiteral("数量総括表");
constexpr int kFirstBreak = 67; // the first upper row of the second page
// Thirty two-row blocks: rows 7 to 66 on the first page, 67 to 126 on the second. The six title
// rows are printed again on later pages but take up no sheet rows there.
constexpr int kPageRows = 60;
constexpr int kFirstPageEnd = 66;
constexpr int kLastCol = 32;
// Red sits in the lowest byte and blue in the third.
constexpr int32_t kUpperFill = 255 | 255 << 8 | 204 << 16; // RGB(255, 255, 204)
constexpr int32_t kPatternLine = 255 | 204 << 8 | 0 << 16; // RGB(255, 204, 0)
constexpr char16_t kFileNameChars[] = u"\\/:.;*?\"<>|";

// The column bands of an item block: 工種, 細別, 規格, 単位, 計算数量, 設計数量, 摘要.
struct TBand
{
    int Left, Right;
};
// Both ends are inclusive, and the bands cover columns 1 to 32 without a gap. FormatItemRows and
// WriteItem also use the columns 6, 11, 17, 19, 22 and 25 as plain numbers, so a moved band must
// be changed there too.
constexpr TBand kBands[] = {{1, 5}, {6, 10}, {11, 16}, {17, 18}, {19, 21}, {22, 24}, {25, 32}};

QString RoundMask(int32_t digits)
{
    return FormatRoundMask(digits, 10, QStringLiteral("#,##0"), 3);
}

class TSup06Writer
{
public:
    TSup06Writer(TXlsBook &book, const TSup_06List &list)
        : w(book)
        , m_list(list)
    {
    }

    void SetupSheet();
    void WriteHeader();
    void FormatItemRows(int upper);
    void WriteItem(const TSup_06Item &item);
    void PadPage();

private:
    int Code(const QVariant &value) const { return TBookWriter::Code(value); }
    void Figure(int col, int row, Extended value, uint8_t kind, int32_t digits) const;
    // Font size 7 beyond Small bytes, 8 beyond Large bytes, else as it stands.
    void FitFont(const QString &text, const TBand &band, int row, int small, int large) const;

    TBookWriter w;
    const TSup_06List &m_list;
    // The last row used: 6 after the headings, or 8 with a KojiTisaki block. It is even between
    // blocks, so each block starts on an odd row.
    int m_row = 0;
};

void TSup06Writer::SetupSheet()
{
    TXlsSheetMethod &s = w.Sheet();
    TXlsBook &b = w.Book();
    s.PageSetup(Code(b.PaperA4()), 100, Code(b.OrientPortrait()), -1.0, -1.0);
    s.SetMargins({20, 5, 15, 5, 15, 8});
    s.SetName(kSheetName);
    s.SetGridlines(true);
    s.SetPrecisionAsDisplayed(true);
    s.SetDefaultFontSize(9.0);
    s.SetDefaultFontName(QStringLiteral("ＭＳ Ｐゴシック"));
    s.SetCenterHorizontally(true);
    s.SetRightHeader(QStringLiteral("&P/&N"));
    s.SetRightFooter(GlobalSettings.PrintCompanyName ? GlobalSettings.PrintCompanyNameBuf
                                                     : QString());
    for (int c = 1; c <= kLastCol; ++c)
        s.SetColumnWidth(c, 2.25);
    // Column 33 is a narrow strip right of the last band; PadPage includes it in the print area as
    // AG.
    s.SetColumnWidth(kLastCol + 1, 0.85);
    // Repeats rows 1 to 6, the title and column headings, on every printed page.
    s.SetPrintTitleRows(QStringLiteral("$%1:$%2").arg(1).arg(6));
}

void TSup06Writer::WriteHeader()
{
    TXlsSheetMethod &s = w.Sheet();
    TXlsBook &b = w.Book();
    s.SetRowHeight(1, 18.75);
    w.Span(7, 1, 25, 1)->SetMerge(true);
    w.Span(7, 1, 25, 1)->SetFontSize(16);
    w.Span(1, 1, 25, 1)->SetHAlign(Code(b.HAlignCenterAcrossSelection()));
    w.At(7, 1)->SetText(QStringLiteral("数　量　総　括　表"));

    const auto label = [&](int row, const QString &text) {
        TXlsCellMethod *cell = w.Span(27, row, kLastCol, row);
        cell->SetMerge(true);
        cell->SetFontSize(9);
        cell->SetHAlign(Code(b.HAlignCenterAcrossSelection()));
        cell->SetVAlign(Code(b.VAlignBottom()));
        w.At(27, row)->SetText(text);
    };
    const int bold = Code(b.FontStyleBold());
    for (int row : {2, 3, 4})
        s.SetRowHeight(row, 13);
    w.At(2, 3)->SetText(m_list.KojiJigo);
    w.At(2, 3)->SetFontStyle(bold);
    // These legends must match WriteItem: in a changed design the upper row holds the previous
    // figures and the lower the current ones, otherwise the upper row holds the current ones and
    // the lower stays blank.
    label(3,
          m_list.Changed() ? QStringLiteral("上 段 ： 前 回") : QStringLiteral("上 段 ： 今 回"));
    w.At(2, 4)->SetText(m_list.KojiName);
    w.At(2, 4)->SetFontStyle(bold);
    if (m_list.Changed())
        label(4, QStringLiteral("下 段 ： 今 回"));

    s.SetRowHeight(5, 13);
    static const char16_t *const headings[] = {u"工種",     u"細別",     u"規格", u"単位",
                                               u"計算数量", u"設計数量", u"摘要"};
    const int thin = w.Thin();
    for (size_t i = 0; i < std::size(kBands); ++i) {
        const TBand &band = kBands[i];
        TXlsCellMethod *cell = w.Span(band.Left, 5, band.Right, 6);
        cell->SetMerge(true);
        const bool centred = i >= 3 && i <= 5;
        cell->SetHAlign(Code(centred ? b.HAlignCenterAcrossSelection() : b.HAlignDistributed()));
        if (i == 4 || i == 5)
            cell->SetShrinkToFit(true);
        w.Span(band.Right, 5, band.Right, 6)->SetBorderRight(thin, -1);
        w.At(band.Left, 5)->SetText(QString::fromUtf16(headings[i]));
    }
    w.Span(1, 5, kLastCol, 5)->SetFontSize(11);
    w.Span(1, 5, kLastCol, 5)->SetBorderTop(thin, -1);
    w.Span(1, 6, kLastCol, 6)->SetBorderBottom(thin, -1);
    w.Span(1, 5, 1, 6)->SetBorderLeft(thin, -1);
    m_row = 6;
    // KojiTisaki takes a full block, rows 7 and 8, so the items after it still start on odd rows
    // and meet the page break test.
    if (!m_list.KojiTisaki.isEmpty()) {
        FormatItemRows(7);
        w.At(1, 8)->SetText(u'(' + m_list.KojiTisaki + u')');
        m_row = 8;
    }
}

// Formats one block without writing values, so the blocks PadPage adds look the same as those of
// the items.
void TSup06Writer::FormatItemRows(int upper)
{
    TXlsBook &b = w.Book();
    const int lower = upper + 1;
    for (int row : {upper, lower})
        w.Sheet().SetRowHeight(row, 13);
    // Unit and remarks span both rows, since one entry serves the whole block. The quantities are
    // merged within each row, leaving room for two figures.
    for (int col : {17, 25})
        w.Span(col, upper, col == 17 ? 18 : kLastCol, lower)->SetMerge(true);
    for (int row : {upper, lower})
        for (int col : {19, 22})
            w.Span(col, row, col + 2, row)->SetMerge(true);
    TXlsCellMethod *fill = w.Span(19, upper, 24, upper);
    fill->SetBackRGB(kUpperFill);
    fill->SetPattern(Code(b.Pattern04())); // 25 % grey
    fill->SetPatternRGB(kPatternLine);

    const int thin = w.Thin(), hair = w.Hair();
    w.Span(1, upper, 1, lower)->SetBorderLeft(thin, -1);
    for (const TBand &band : kBands)
        w.Span(band.Right, upper, band.Right, lower)->SetBorderRight(thin, -1);
    for (const TBand &band : {kBands[4], kBands[5], kBands[6]})
        w.Span(band.Left, upper, band.Right, upper)->SetBorderBottom(hair, -1);
    w.Span(1, lower, kLastCol, lower)->SetBorderBottom(thin, -1);

    const int bottom = Code(b.VAlignBottom());
    for (int row : {upper, lower})
        for (const TBand &band : kBands)
            if (band.Left != 17)
                w.Span(band.Left, row, band.Right, row)->SetVAlign(bottom);
    w.Span(17, upper, 18, lower)->SetVAlign(bottom);
    w.Span(17, upper, 18, lower)->SetHAlign(Code(b.HAlignCenterAcrossSelection()));
    for (const TBand &band : {kBands[1], kBands[2], kBands[6]})
        w.Span(band.Left, upper, band.Right, lower)->SetWrapText(true);
    for (int row : {upper, lower}) {
        for (const TBand &band : {kBands[1], kBands[2], kBands[4], kBands[5], kBands[6]})
            w.Span(band.Left, row, band.Right, row)->SetShrinkToFit(true);
        for (const TBand &band : {kBands[1], kBands[2]})
            w.Span(band.Left, row, band.Right, row)->SetHAlign(Code(b.HAlignLeft()));
    }
}

// The digits set both the number format and the rounding. The two must agree, because SetupSheet
// turns on precision as displayed, where Excel keeps a value only as exactly as its format shows
// it.
void TSup06Writer::Figure(int col, int row, Extended value, uint8_t kind, int32_t digits) const
{
    TXlsCellMethod *cell = w.At(col, row);
    cell->SetNumberFormat(RoundMask(digits));
    cell->SetDouble(RoundValue(kind, digits, value));
}

// Small must not be less than large, because it is tested first. With 26 and 24, 12 full-width
// characters (24 bytes) keep the default size, 13 get size 8 and 14 get size 7.
void TSup06Writer::FitFont(const QString &text, const TBand &band, int row, int small,
                           int large) const
{
    const qsizetype bytes = Cp932Length(text);
    if (bytes > small)
        w.Span(band.Left, row, band.Right, row)->SetFontSize(7);
    else if (bytes > large)
        w.Span(band.Left, row, band.Right, row)->SetFontSize(8);
}

void TSup06Writer::WriteItem(const TSup_06Item &item)
{
    FormatItemRows(m_row + 1);
    const int upper = ++m_row;
    // Breaks fall before rows 67, 127, 187 and so on. Without a KojiTisaki block the 31st item is
    // the first to start a new page.
    if (upper >= kFirstBreak && (upper - kFirstBreak) % kPageRows == 0)
        w.At(1, upper)->SetPageBreak(Code(w.Book().PageBreakManual()));
    const bool changed = m_list.Changed();
    // Level 4 items carry the texts and figures. Levels 1 to 3 show only a name in the lower row,
    // and any other level leaves an empty formatted block.
    if (item.Level == 4) {
        for (const TBand &band : {kBands[1], kBands[2]})
            w.Span(band.Left, upper, band.Right, upper + 1)->SetMerge(true);
        w.At(6, upper)->SetText(item.Name);
        w.At(11, upper)->SetText(item.Spec);
        w.At(17, upper)->SetText(item.Unit);
        w.At(25, upper)->SetText(item.Remarks);
        FitFont(item.Name, kBands[1], upper, 26, 24);
        FitFont(item.Spec, kBands[2], upper, 32, 28);
        FitFont(item.Remarks, kBands[6], upper, 44, 38);
        if (changed) {
            // Previous and current calculated quantities share one rounding rule, whereas the
            // previous design quantity has its own method and digits.
            Figure(19, upper, item.CalcPrev, item.CalcMethod, item.CalcDigits);
            Figure(22, upper, item.PlanPrev, item.PlanPrevMethod, item.PlanPrevDigits);
        } else {
            Figure(19, upper, item.CalcNow, item.CalcMethod, item.CalcDigits);
            Figure(22, upper, item.PlanNow, item.PlanMethod, item.PlanDigits);
        }
    }
    const int lower = ++m_row;
    if (item.Level >= 1 && item.Level <= 3) {
        // The level doubles as the column, which indents each deeper level by one narrow column.
        w.At(item.Level, lower)->SetText(item.Name);
    } else if (item.Level == 4 && changed) {
        Figure(19, lower, item.CalcNow, item.CalcMethod, item.CalcDigits);
        Figure(22, lower, item.PlanNow, item.PlanMethod, item.PlanDigits);
    }
}

void TSup06Writer::PadPage()
{
    // Fills the last page with empty blocks: a sheet ending at row 100 is 34 rows past row 66 and
    // is padded to 126, one ending at 126 stays. Row and target are both even, so steps of two
    // meet the target exactly.
    int target = kFirstPageEnd;
    if (m_row > kFirstPageEnd) {
        const int over = (m_row - kFirstPageEnd) % kPageRows;
        target = over == 0 ? m_row : m_row + kPageRows - over;
    }
    while (m_row < target) {
        FormatItemRows(m_row + 1);
        m_row += 2;
    }
    w.Sheet().SetPrintArea(QStringLiteral("$A$1:$AG$%1").arg(m_row));
}

} // namespace

bool IsKenCode06(const QString &code)
{
    return code == u"06";
}

void Sup06BuildList(TVstDisp &tree, TSup_06List &list)
{
    // Emptied first, so a list can be filled again without keeping earlier items.
    list.Clear();
    TUISLConfigObj config;
    TSupRowGatherer gatherer(tree, config);
    gatherer.SetItemsOnly(true);
    const TSupRowList rows = gatherer.Gather();
    const TUISLDesign &design = gatherer.Design();
    list.KojiName = design.KojiName;
    list.KojiJigo = design.KojiJigo;
    list.KojiTisaki = design.KojiTisaki;
    list.RevisionCount = design.RevisionCount;
    for (const auto &row : rows) {
        if (row->IsElement())
            continue;
        // Assigns only the TSupItemValues part of the row, the part the sheet is written from.
        static_cast<TSupItemValues &>(*list.AddItem()) = *row;
    }
}

QString Sup06FileName(const QString &kojiName, bool &changed)
{
    // The result is compared with the input, so changed is set on every call, to false as well
    // when nothing had to be replaced.
    const QString name = ToFullWidthChars(kojiName, QString::fromUtf16(kFileNameChars));
    changed = name != kojiName;
    return name;
}

void Sup06WriteSheet(TXlsBook &book, IXlsProgress *progress, const TSup_06List &list)
{
    if (progress) {
        progress->SetMin(0);
        progress->SetMax(100);
    }
    TXlsSheet *sheets = book.GetSheets();
    if (!sheets)
        throw EXlsBookError(QString::fromUtf16(kBookSelectError));
    sheets->AddSheet(kSheetName, -1);
    sheets->SelectSheet(kSheetName);
    TSup06Writer writer(book, list);
    writer.SetupSheet();
    writer.WriteHeader();
    const int count = list.Count();
    for (int i = 0; i < count; ++i) {
        if (progress) {
            // An empty list skips the loop, so count is not zero here. Three items report 33, 67
            // and 100.
            progress->SetPosition(int(std::lround((i + 1) * 100.0 / count)));
            // Stopping ends only the item loop; padding, print area and sheet clean-up still run
            // for the items written so far.
            if (progress->Aborted())
                break;
        }
        writer.WriteItem(*list[i]);
    }
    writer.PadPage();
    // Runs backwards because a deletion shifts the sheets behind it. It must follow AddSheet,
    // since an Excel workbook has to keep at least one sheet; the summary's own name does not
    // contain "Sheet".
    for (int i = sheets->GetSheetCount() - 1; i >= 0; --i)
        if (const QString name = sheets->SheetNameAt(i); name.contains(u"Sheet"))
            sheets->DeleteSheet(name);
    for (int i = 0; i < sheets->GetSheetCount(); ++i)
        if (TXlsSheetMethod *sheet = sheets->SelectSheet(sheets->SheetNameAt(i))) {
            sheet->Recalculate();
            sheets->GetCells()->Cells(1, 1)->Select();
        }
}

void Sup06WriteBook(const QString &fileName, int version, int backends, TZQXlsCtrl &ctrl,
                    const TSup_06List &list)
{
    // Without the xbAuto bit nothing is written and no error is raised, so the caller cannot take
    // a normal return as proof of a file.
    if (!(backends & xbAuto))
        return;
    TXlsBook &book = ctrl.AutoBook();
    WriteWholeBook(book, fileName, version, [&] { Sup06WriteSheet(book, &ctrl.Progress(), list); });
}

} // namespace zq
