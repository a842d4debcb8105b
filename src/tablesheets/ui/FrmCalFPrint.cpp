// The figure sheet's output: the print book of its rows for the preview, print and Excel
// commands of the base form.
#include "tablesheets/ui/CalFPrintOut.h"
#include "tablesheets/ui/FrmCalF.h"

#include "database/DesignTables.h"
#include "formula/HeadTags.h"
#include "foundation/Graphics.h"
#include "foundation/Labels.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "output/PrintOut.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/ui/DesignGrid.h"

#include <QLabel>
#include <cmath>

namespace zq {

TCalFPrintOut::TCalFPrintOut(TFrmCalF &form)
    : TDesignPrintOut(&form)
    , m_form(form)
{
}

void TCalFPrintOut::OutputBook(TXlsBook &book, TAXType &entry)
{
    // The print-out holds no sheet data of its own: it hands the book and the entry back to the
    // form together with its own Excel control, so the form's rows must still be there when it is
    // called.
    m_form.WritePrintBook(book, entry, Ctrl());
}

namespace {

constexpr double kHeadHeight = 13.5;

} // namespace

// Each pair is a line's text and its row height. Any name kind but 1 gives just the name line and
// an empty line of height -1. Name kind 1 builds the head from the node record and the sheet
// document, read in that order.
std::vector<std::pair<QString, double>> TFrmCalF::PrintHeadLines() const
{
    std::vector<std::pair<QString, double>> lines;
    const auto label = [this](THeadItem item) {
        return HeadValues[item] ? HeadValues[item]->text() : QString();
    };
    if (m_nameKind != 1) {
        lines.emplace_back(QStringLiteral("名　　称：") + label(hiMsyo), kHeadHeight);
        lines.emplace_back(QString(), -1);
        return lines;
    }
    const TTrObj node = NodeRecord();
    if (node.TrLvl == 4)
        lines.emplace_back(QStringLiteral("種　　別：") + label(hiSyub), kHeadHeight);
    if (m_connectFlag == 1 && node.TrLvl == 4) {
        lines.emplace_back(QStringLiteral("ブロック：") + m_sheetName, kHeadHeight);
        lines.emplace_back(QStringLiteral("区　　分：") + m_sheetType, kHeadHeight);
    }
    QString saib = node.TrNam;
    QStringList kika;
    if (!node.TrKika.trimmed().isEmpty())
        kika = node.TrKika.split(u'\n');
    // When the sheet keeps a document of its own, its head texts are used over the node's. The
    // node's lines are cleared first, so the two sources never mix in one head.
    if (FMemSLW->Count() > 0) {
        FMemSLW->SetRow(0);
        if (const TXMLTag *xml = FMemSLW->GetXML(slwSUMLISTSANSIKI)) {
            TXMLNode *names = xml->FindNode(xml->FindRoot(), {QStringLiteral("%bltpna")});
            GetHeadSabt(&node, *xml, names, saib);
            kika.clear();
            for (const QString &line : GetHeadKika(&node, *xml, names))
                kika << line;
        }
    }
    // A level outside the list of names gives an empty label rather than an index out of range,
    // and the line then starts with the colon.
    const QStringList levels = GetLevelNames();
    const QString level =
        node.TrLvl >= 0 && node.TrLvl < levels.size() ? levels[node.TrLvl] : QString();
    lines.emplace_back(level + QStringLiteral("：") + saib, kHeadHeight);
    if (node.TrLvl >= 2) {
        if (kika.isEmpty())
            kika << QString();
        for (qsizetype i = 0; i < kika.size(); ++i)
            lines.emplace_back(
                (i == 0 ? QStringLiteral("規　　格：") : QStringLiteral("　        ")) + kika[i],
                kHeadHeight);
    } else {
        lines.emplace_back(QString(), kHeadHeight);
    }
    return lines;
}

TCalFPrintSetup TFrmCalF::PrintSetup(bool printBook) const
{
    const TZQRegistry &o = GlobalSettings;
    TSheet &work = *Work();
    TSheet &foot = *Foot();
    TCalFPrintSetup s;
    s.StationPrinted = work.GetColRecord(1, 0)->Output != 0;
    s.LinesPerEntry = SheetKindVariant(FLsData.LsTyp) != 0 ? 4 : 6;
    const Extended templateHeight = work.GetRowRecord(work.FirstDataRow(), 0)->Size;
    s.UnitHeight = double(templateHeight > 0 ? templateHeight : 67.5L) / s.LinesPerEntry;
    s.EntriesPerPage = m_nameKind == 1 && NodeRecord().TrLvl >= 4 ? 9 : 10;
    s.Paper = work.PaperSize == 8 ? 8 : 9;
    s.Zoom = work.Zoom > 0 ? work.Zoom : 100;
    s.Landscape = work.PaperOrient == 0;
    int pixels = 0;
    // Widths, Headings and WrapChars get one item per column, also for a column that is not
    // output, so they keep the same index. Index 0 is column 1 when the station is printed and
    // column 2 otherwise. Only the pixel sum leaves out columns without output.
    for (int c = s.StationPrinted ? 1 : 2; c <= work.GetColCount(); ++c) {
        const Extended size = work.GetColRecord(c, 0)->Size;
        // A negative size means the column has no width of its own and takes the sheet's default.
        const Extended excel = size >= 0 ? size : work.DefColWidth;
        s.Widths.push_back(double(excel));
        s.Headings << work.GetCell(c, 1, 2)->ValueText(0);
        s.WrapChars.push_back(CharsInColWidth(9, excel));
        if (work.GetColRecord(c, 0)->Output != 0)
            pixels += ExcelWidthToPixel(false, excel);
    }
    // The zoom scales the finished width, not the single columns: a width of 500 at zoom 80 gives
    // 400.
    s.PrintedWidth = std::round(double(ConvertWidth96(8, 6, pixels)) * s.Zoom / 100.0);
    const Extended header = work.GetRowRecord(1, 0)->Size;
    s.HeaderHeight = header > 0 ? double(header) : 18;
    s.Caption = SheetCaption(FLsData.LsTyp, &FLsData);
    s.HeadLines = PrintHeadLines();
    for (int f = 1; f <= 4 && f <= foot.GetRowCount(); ++f) {
        const Extended h = foot.GetRowRecord(f, 0)->Size;
        s.FootHeights[size_t(f - 1)] = h > 0 ? double(h) : 14;
        s.FootLabels[size_t(f - 1)] = foot.GetCell(1, f, 2)->ValueText(0);
    }
    s.NumPosition = o.BasicNumPosition;
    s.Kosn = FLsData.LsKosn;
    s.RoundKind = FMarume.S.Kind;
    s.RoundDigits = FMarume.S.Digits;
    s.Font = printBook ? o.PrintDefaultFont : o.ExcelDefaultFont;
    s.MarginLeft = printBook ? o.PrintMarginLeft : o.ExcelMarginLeft;
    s.MarginTop = printBook ? o.PrintMarginTop : o.ExcelMarginTop;
    s.HeaderPos = printBook ? o.PrintHeaderPos : o.ExcelHeaderPos;
    s.FooterPos = printBook ? o.PrintFooterPos : o.ExcelFooterPos;
    // The forced base name wins over the kind name, and with neither set the left footer is not
    // filled. The name is escaped because a plain & in it would be read as a format code like the
    // &11 before it.
    if (m_printOut->ForceBaseName)
        s.LeftFooter = QStringLiteral("&11") + EscapeHeaderText(GetChikuBase());
    else if (o.PrintDefaultName)
        s.LeftFooter =
            QStringLiteral("&6") + EscapeHeaderText(SheetKindName(FLsData.LsTyp, 0xFFFF00));
    if (o.PrintCompanyName)
        s.RightFooter = QStringLiteral("&11") + EscapeHeaderText(o.PrintCompanyNameBuf);
    if (const TColorPalette *palette = work.GetPalette())
        for (int i = 0; i < TColorPalette::Count; ++i)
            s.Palette.push_back(palette->GetColor(i));
    return s;
}

std::vector<TCalFPrintEntry> TFrmCalF::PrintEntries()
{
    TSheet &work = *Work();
    const TCalXTagColumns cols = FindTagColumns(work);
    const int wrap = TCalFRows::WrapWidth(work);
    TRPZQFigr engine;
    std::vector<TCalFPrintEntry> out;
    auto value = [&](int col, int row, int index) {
        return col > 0 ? work.GetCell(col, row, 2)->ValueText(index) : QString();
    };
    for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r) {
        const TCalFRowObj *obj = FigureRowObject(work, r);
        // The first row without a figure object or not in use ends the list, so rows below a gap
        // are not printed.
        if (!obj || !RowInUse(work, r))
            break;
        TCalFPrintEntry e;
        // The calculation lines are worked out again from the row's stored formula, not taken from
        // its cells. A formula with an error leaves Lines empty, but the entry is still printed
        // with its other texts.
        const TFigureRowTexts texts = FigureRowTexts(engine, obj->Figure.Formula, wrap,
                                                     GlobalSettings.BasicCalComPutSepComma);
        if (texts.ErrorCode == 0 && !texts.Calculation.isEmpty())
            e.Lines = texts.Calculation.split(QStringLiteral("\r\n"));
        e.Station = value(cols.Skn, r, 0);
        e.Position = value(cols.Ich, r, 0);
        e.Remarks = value(cols.Bik, r, 0);
        if (cols.Val > 0) {
            const TCellObj *cell = work.GetCell(cols.Val, r, 2);
            // Memo and value are texts 1 and 0 of the same cell. Blankness is tested on the raw
            // text and the formatted text is printed, so an empty cell stays empty whatever its
            // format would show.
            e.Memo = cell->ValueText(1).trimmed().isEmpty() ? QString() : cell->DisplayText(1);
            e.Value = cell->ValueText(0).trimmed().isEmpty() ? QString() : cell->DisplayText(0);
        }
        out.push_back(std::move(e));
    }
    return out;
}

void TFrmCalF::WritePrintBook(TXlsBook &book, TAXType &entry, TZQXlsCtrl *ctrl)
{
    // PrintSetup and PrintEntries use the work sheet without testing it, so this check has to come
    // before both.
    if (!ctrl || !Work())
        return;
    TCalFPrintBook writer(book, *ctrl, entry, PrintSetup(book.GetKind() == xkPrint));
    writer.Write(PrintEntries());
}

} // namespace zq
