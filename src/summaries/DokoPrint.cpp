#include "summaries/DokoPrint.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"

#include "output/TextSheet.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsBook.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetLayout.h"
#include "summaries/Doko.h"
#include <QCoreApplication>
#include <tuple>

namespace zq {

namespace {

using namespace CellCode;
using M = TDokoModel;
// The width of an A3 landscape page in Excel column units.
constexpr double kA3LandscapeUnits = 187;

class TForm1
{
public:
    TForm1(TXlsBook &book, const TDokoModel &model, TSheet &work, TSheet &foot,
           IXlsProgress &progress)
        : m_book(book)
        , m_model(model)
        , m_work(work)
        , m_foot(foot)
        , m_progress(progress)
        , m_print(book.GetKind() == xkPrint)
        , m_outCol(size_t(work.GetColCount()) + 1, 0)
    {
        for (int c = 1; c <= work.GetColCount(); ++c)
            if (work.GetColRecord(c, 0)->Output)
                m_outCol[size_t(c)] = ++m_q;
    }
    bool Write(const QString &sheetName, const TLsObj *header, const TDokoPrintSetup &setup)
    {
        m_progress.SetMin(0);
        m_progress.SetMax(m_work.GetRowCount() + m_foot.GetFixedRows());
        if (m_q == 0)
            return true;
        TTextSheetSetup s;
        s.Paper = 8;
        s.Landscape = true;
        s.Margins = setup.Margins;
        s.Font = setup.Font;
        s.LeftFooter = setup.LeftFooter;
        s.RightFooter = setup.RightFooter;
        s.Palette = setup.Palette;
        for (int c = 1; c <= m_work.GetColCount(); ++c)
            if (m_outCol[size_t(c)] > 0)
                s.Widths.push_back(double(m_work.GetColRecord(c, 0)->Size));
        s.PrintArea = XlsColumnLetters(1) + u':' + XlsColumnLetters(m_q);
        // The print rendering cuts what does not fit the paper: it takes the whole width at a
        // smaller scale. A spreadsheet prints the columns over as many pages as they need.
        double units = 0;
        for (double w : s.Widths)
            units += w;
        if (m_print && units > kA3LandscapeUnits)
            s.Zoom = std::max(10, int(kA3LandscapeUnits * 100 / units));
        StartTextSheet(m_book, sheetName, header, s);
        if (!Title(setup))
            return false;
        for (int row = 1; row <= m_work.GetFixedRows(); ++row)
            if (!HeadRow(row))
                return false;
        m_firstBody = m_row + 1;
        for (int row = m_work.FirstDataRow(); row <= m_work.GetRowCount(); ++row)
            if (!BodyRow(row))
                return false;
        m_lastBody = m_row;
        for (int row = 1; row <= m_foot.GetRowCount(); ++row)
            if (!FootRow(row))
                return false;
        m_progress.SetPosition(m_progress.GetPosition() + 1);
        return true;
    }

private:
    int Code(const QVariant &v) const { return v.toInt(); }
    TXlsCellMethod *Range(int left, int top, int right, int bottom)
    {
        return SheetRange(m_book, left, top, right, bottom);
    }
    TXlsCellMethod *Row(int row) { return Range(1, row, m_q, row); }
    bool NextRow(double height)
    {
        QCoreApplication::processEvents();
        if (m_progress.Aborted())
            return false;
        ++m_row;
        m_progress.SetPosition(m_progress.GetPosition() + 1);
        m_book.GetSheets()->Method()->SetRowHeight(m_row, height);
        return true;
    }
    int HAlign(uint8_t code) const
    {
        switch (code) {
        case HaCenter:
            return Code(m_book.HAlignCenter());
        case HaRight:
            return Code(m_book.HAlignRight());
        case HaCenterAcross:
            return Code(m_book.HAlignCenterAcrossSelection());
        default:
            return Code(m_book.HAlignLeft());
        }
    }
    int Thin() const { return Code(m_book.LineThin()); }
    static QString Letters(int col, int row)
    {
        return XlsColumnLetters(col) + QString::number(row);
    }
    QString Mask(const TCellObj &cell) const
    {
        return FormatRoundValue(RoundKindFromIndex(cell.MarumeKind), cell.MarumeDigits,
                                kFmtAlign | kFmtSheetMask, 0, QStringLiteral("#,##0"), 3);
    }
    void Number(int col, const QString &text)
    {
        Extended x = 0;
        if (TryGroupedToFloat(text.trimmed(), x))
            SheetCell(m_book, col, m_row)->SetValue(QVariant(double(x)));
        else
            SetSheetText(m_book, col, m_row, text);
    }
    // A formula of the spreadsheet books; the print rendering shows the value.
    void Formula(int col, const QString &formula, const QString &value)
    {
        if (m_print || formula.isEmpty())
            Number(col, value);
        else
            SheetCell(m_book, col, m_row)->SetFormula(formula, value);
    }
    // The output columns of the merged area of (Col, Row) of Sheet, and its first grid column.
    std::tuple<int, int, int> AreaOf(TSheet &sheet, int col, int row) const
    {
        TGridRect rect;
        sheet.GetMergeRect(col, row, rect);
        int first = 0, last = 0;
        for (int c = std::max(1, rect.Left); c <= std::min(rect.Right, m_work.GetColCount()); ++c)
            if (const int out = m_outCol[size_t(c)]; out > 0) {
                first = first ? first : out;
                last = out;
            }
        return {first, last, std::max(1, rect.Left)};
    }

    bool Title(const TDokoPrintSetup &setup)
    {
        if (!NextRow(48))
            return false;
        SetSheetText(m_book, 1, m_row, setup.Title);
        TXlsCellMethod *title = Row(m_row);
        title->SetHAlign(Code(m_book.HAlignCenterAcrossSelection()));
        title->SetFontSize(16);
        const QStringList lines =
            !setup.ShowKojiName || setup.KojiName.isEmpty()
                ? QStringList()
                : WrapTextLines(setup.KojiName, 30, 3, true, QStringLiteral("\n")).split(u'\n');
        const int first = m_row + 1;
        for (int i = 0; i < 3; ++i) {
            if (!NextRow(18))
                return false;
            if (i < lines.size())
                SetSheetText(m_book, 1, m_row,
                             (i == 0 ? setup.KojiCaption + QStringLiteral("：")
                                     : QStringLiteral("　　　　")) +
                                 lines[i]);
        }
        Range(1, first, m_q, m_row)->SetFontSize(9);
        const auto right = [&](bool shown, int row, const QString &caption, const QString &text) {
            if (!shown)
                return;
            const QString cut = LeftBytesMB(text, 30);
            SetSheetText(m_book, m_q, row,
                         caption + QStringLiteral("：") + cut + Spaces(30 - LengthMB(cut)));
            TXlsCellMethod *cell = SheetCell(m_book, m_q, row);
            cell->SetVAlign(Code(m_book.VAlignTop()));
            cell->SetHAlign(Code(m_book.HAlignRight()));
            cell->SetFontSize(8);
        };
        right(setup.ShowJigo, first, QStringLiteral("事業区分"), setup.Jigo);
        right(setup.ShowKubn, first + 1, QStringLiteral("工事区分"), setup.Kubn);
        return true;
    }

    bool HeadRow(int gridRow)
    {
        if (!NextRow(24))
            return false;
        TXlsCellMethod *row = Row(m_row);
        row->SetFontSize(9);
        row->SetVAlign(Code(m_book.VAlignCenter()));
        if (gridRow == 1)
            row->SetBorderTop(Thin(), -1);
        SheetCell(m_book, 1, m_row)->SetBorderLeft(Thin(), -1);
        for (int c = 1; c <= m_work.GetColCount(); ++c)
            if (const int out = m_outCol[size_t(c)])
                AreaCell(m_work, c, gridRow, out, true);
        return true;
    }

    // A head or foot cell within its merged area.
    void AreaCell(TSheet &sheet, int c, int gridRow, int out, bool wrap)
    {
        const TCellObj *cell = sheet.GetCell(c, gridRow, 2);
        const auto [first, last, start] = AreaOf(sheet, c, gridRow);
        if (out == first) {
            if (IsNumericType(cell->DataType)) {
                SheetCell(m_book, out, m_row)->SetNumberFormat(Mask(*cell));
                if (const QString text = cell->DisplayText(0); !text.trimmed().isEmpty())
                    FootFormula(c, out, text);
            } else if (const QString text = cell->ValueText(0); !text.isEmpty()) {
                if (wrap)
                    SheetCell(m_book, out, m_row)->SetWrapText(true);
                SetSheetText(m_book, out, m_row, text);
            }
        }
        if (out == last) {
            // A head over several columns stands in their middle.
            const uint8_t own = sheet.GetCell(start, gridRow, 2)->HAlign;
            const uint8_t align = last > first && own == HaCenter ? HaCenterAcross : own;
            Range(first, m_row, last, m_row)->SetHAlign(HAlign(align));
            SheetCell(m_book, last, m_row)->SetBorderRight(Thin(), -1);
        }
        if (cell->Borders[bsBottom].Style != -1)
            SheetCell(m_book, out, m_row)->SetBorderBottom(Thin(), -1);
    }

    bool BodyRow(int gridRow)
    {
        if (!NextRow(24))
            return false;
        TXlsCellMethod *row = Row(m_row);
        row->SetFontSize(9);
        row->SetVAlign(Code(m_book.VAlignBottom()));
        row->SetBorderBottom(Thin(), -1);
        SheetCell(m_book, 1, m_row)->SetBorderLeft(Thin(), -1);
        const int n = int(m_model.Columns.size());
        for (int c = 1; c <= m_work.GetColCount(); ++c) {
            const int out = m_outCol[size_t(c)];
            if (!out)
                continue;
            const TCellObj *cell = m_work.GetCell(c, gridRow, 2);
            TXlsCellMethod *at = SheetCell(m_book, out, m_row);
            if (IsNumericType(cell->DataType)) {
                at->SetNumberFormat(Mask(*cell));
                const QString text = cell->DisplayText(0);
                if (!text.trimmed().isEmpty()) {
                    if (c >= 10 && c < 10 + n)
                        Formula(out, VolumeFormula(c), text);
                    else
                        Number(out, text);
                }
            } else {
                at->SetWrapText(true);
                SetSheetText(m_book, out, m_row, cell->ValueText(0));
            }
            at->SetHAlign(HAlign(cell->HAlign));
            at->SetBorderRight(Thin(), -1);
        }
        return true;
    }

    // The volume of a combination column from the row's quantity and rates; empty when one of
    // them is not in the book.
    QString VolumeFormula(int col) const
    {
        const int g = m_outCol[size_t(M::kColQuantity)], h = m_outCol[size_t(M::kColChangeRate)],
                  i = m_outCol[size_t(M::kColUseRate)];
        if (!g || !h || !i)
            return {};
        const QString q = Letters(g, m_row), c = Letters(h, m_row), u = Letters(i, m_row);
        if (m_model.Columns[size_t(col - 10)].Work == 9)
            return QStringLiteral("ROUND(%1*%2,1)-ROUND(%1*%2*%3,1)").arg(q, c, u);
        return QStringLiteral("%1*%2*%3").arg(q, c, u);
    }

    bool FootRow(int gridRow)
    {
        if (!NextRow(double(m_foot.GetRowRecord(gridRow, 0)->Size)))
            return false;
        TXlsCellMethod *row = Row(m_row);
        row->SetFontSize(9);
        row->SetVAlign(Code(m_book.VAlignBottom()));
        if (gridRow == 1)
            row->SetBorderTop(Thin(), -1);
        SheetCell(m_book, 1, m_row)->SetBorderLeft(Thin(), -1);
        for (int c = 1; c <= m_work.GetColCount(); ++c)
            if (const int out = m_outCol[size_t(c)]) {
                AreaCell(m_foot, c, gridRow, out, false);
                const TCellObj *cell = m_foot.GetCell(c, gridRow, 2);
                if (cell->Borders[bsRight].Style != -1)
                    SheetCell(m_book, out, m_row)->SetBorderRight(Thin(), -1);
            }
        return true;
    }

    // A number of the foot: the sum of its column over the body, or in the remark column the
    // soil class's balance.
    void FootFormula(int col, int out, const QString &value)
    {
        const int n = int(m_model.Columns.size());
        QString formula;
        if (col == m_model.RemarkColumn()) {
            for (int i = 0; i < n; ++i) {
                const TDokoColumn &c = m_model.Columns[size_t(i)];
                const bool plus = c.Work == 1 || c.Work == 2 || c.Work == 9;
                const bool minus = c.Work == 5 || ((c.Work == 3 || c.Work == 4 || c.Work == 6) &&
                                                   c.Procurement == 1);
                if (!plus && !minus)
                    continue;
                const int term = m_outCol[size_t(10 + i)];
                if (!term) {
                    // A term that is not in the book: the balance goes in as its value.
                    formula.clear();
                    break;
                }
                if (minus)
                    formula += u'-';
                else if (!formula.isEmpty())
                    formula += u'+';
                formula += Letters(term, m_row);
            }
        } else if (col >= 10 && col < 10 + n && m_lastBody >= m_firstBody) {
            const QString letters = XlsColumnLetters(out);
            formula =
                QStringLiteral("SUM(%1%2:%1%3)").arg(letters).arg(m_firstBody).arg(m_lastBody);
        }
        Formula(out, formula, value);
    }

    TXlsBook &m_book;
    const TDokoModel &m_model;
    TSheet &m_work;
    TSheet &m_foot;
    IXlsProgress &m_progress;
    const bool m_print;
    std::vector<int> m_outCol; // by grid column: the output column, 0 when not written
    int m_q = 0;
    int m_row = 0;
    int m_firstBody = 0, m_lastBody = 0;
};

} // namespace

TDokoPrintSetup DokoPrintSetup(bool print, int revision, bool baseName, const QString &kojiName,
                               const QString &jigo, const QString &kubn)
{
    const TZQRegistry &o = GlobalSettings;
    TDokoPrintSetup s;
    s.Font = print ? o.PrintDefaultFont : o.ExcelDefaultFont;
    s.Margins = {
        print ? o.PrintMarginLeft : o.ExcelMarginLeft, 0,
        print ? o.PrintMarginTop : o.ExcelMarginTop,   0,
        print ? o.PrintHeaderPos : o.ExcelHeaderPos,   print ? o.PrintFooterPos : o.ExcelFooterPos};
    s.Title = o.DOKOCalcName ? o.DOKOCalcNameBuf : QStringLiteral("残土集計表");
    if (o.DOKONKaiTitle)
        s.Title = LCMapStr(QStringLiteral("第%1回").arg(revision), kMapFullWidth) + u' ' + s.Title;
    if (baseName)
        s.LeftFooter = QStringLiteral("&11") + GetChikuBase();
    else if (o.PrintDefaultName)
        s.LeftFooter = QStringLiteral("&6") + EscapeHeaderText(QStringLiteral("残土集計表"));
    if (o.PrintCompanyName)
        s.RightFooter = QStringLiteral("&11") + EscapeHeaderText(o.PrintCompanyNameBuf);
    s.KojiCaption = QStringLiteral("設計書名");
    s.KojiName = kojiName;
    s.Jigo = jigo;
    s.Kubn = kubn;
    s.ShowKojiName = o.DOKOKojiName;
    s.ShowJigo = o.DOKOJigoKbn;
    s.ShowKubn = o.DOKOKojiKbn;
    return s;
}

bool WriteDokoForm1(TXlsBook &book, const QString &sheetName, const TLsObj *header,
                    const TDokoModel &model, TSheet &work, TSheet &foot,
                    const TDokoPrintSetup &setup, IXlsProgress &progress)
{
    return TForm1(book, model, work, foot, progress).Write(sheetName, header, setup);
}

} // namespace zq
