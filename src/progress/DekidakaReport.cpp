// The progress design document without amounts: 請負工事費明細書 with a line group per tree row and
// the 内訳書 of every numbered 細別, each 内訳 row as contract, total progress and remainder.
#include "progress/DekidakaBooks.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/ZQRegistry.h"
#include "output/BookWriter.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsBook.h"

#include <cmath>

namespace zq::progress {

namespace {

// Sheet columns are counted from 1; A to J is the full printed width.
enum : int { cA = 1, cB, cC, cD, cE, cF, cG, cH, cI, cJ };

// Blocks on one page; each block takes three sheet rows.
constexpr int kCostBlocks = 10;
constexpr int kUchiBlocks = 7;
// Compared only after a page is complete, so a sheet can run slightly over. A full cost page takes
// 5 + 30 + 1 = 36 rows, so the limit is first passed after 1667 pages, at row 60012.
constexpr int kSheetRows = 60000;

int Code(const QVariant &value)
{
    return value.toInt();
}

// Group 3 gives the title followed by <03>; group 0 means no group and leaves the title plain.
QString GroupTitle(const QString &title, int group)
{
    return group >= 1 ? title + QStringLiteral("<%1>").arg(group, 2, 10, QLatin1Char('0')) : title;
}

// Writes both documents with one row counter. Each page goes through the same steps: heading,
// formatted blocks that are then filled, empty blocks up to the page's end, footer. The page loops
// hold the number of free blocks, and a full count means that the heading is still to be written.
class TReportWriter
{
public:
    TReportWriter(TXlsBook &book, TDekidakaSheet &sheet)
        : b(book)
        , m_sheet(sheet)
        , m_medium(Code(book.LineMedium()))
        , m_hair(Code(book.LineHair()))
    {
    }
    void WriteCostStatement(IXlsProgress *progress);
    void WriteBreakdownSheets(IXlsProgress *progress);

private:
    // Valid only once NewSheet has run, since that creates the writer.
    TBookWriter &W() const { return *m_w; }
    void NewSheet(const QString &family, bool breakdown);
    void CostHeader(int group);
    void UchiHeader(int number, const QString &name, int group);
    void Title(int row, const QString &title, int group) const;
    void ColumnHeader(int row, const QStringList &heads) const;
    // Formats the block after the row counter; answers its first row.
    int FormatBlock(bool breakdown, int level);
    void Footer(bool breakdown);
    // Empty blocks up to the page's end, then the footer.
    void ClosePage(int &left, int blocks, bool breakdown);
    // After a block: the page closed when it was its last one.
    void BlockDone(int &left, int blocks, bool breakdown);
    void Figure(int row, const TSBObj &o, Extended value, Extended maskValue) const;
    void FillCostBlock(int b, size_t index) const;
    void FillUchiBlock(int b, const TSBObj *o) const;

    TXlsBook &b;
    TDekidakaSheet &m_sheet;
    std::unique_ptr<TBookWriter> m_w;
    const int m_medium, m_hair;
    // The last row used on the current sheet; 0 makes the page loops open a new sheet before the
    // next block.
    int m_row = 0;
    int m_sheetCount = 0;
};

// The first sheet of a family takes the bare name, the next ones ~2, ~3 and so on. The count
// restarts with each document.
void TReportWriter::NewSheet(const QString &family, bool breakdown)
{
    TXlsSheet *sheets = b.GetSheets();
    ++m_sheetCount;
    const QString name =
        m_sheetCount == 1 ? family : family + QStringLiteral("~%1").arg(m_sheetCount);
    sheets->AddSheet(name, -1);
    sheets->SelectSheet(name);
    m_w = std::make_unique<TBookWriter>(b);
    TXlsSheetMethod &s = W().Sheet();
    s.SetDefaultFontName(QStringLiteral("ＭＳ 明朝"));
    s.SetDefaultFontSize(9);
    s.SetGridlines(false);
    // The workbook then calculates with values as their number formats show them, so the remainder
    // formulas agree with the printed figures.
    s.SetPrecisionAsDisplayed(true);
    s.PageSetup(Code(b.PaperA4()), 100, Code(b.OrientLandscape()), -1.0, -1.0);
    s.SetMargins({15, 10, 15, 10, 13, 8});
    s.SetHeader(QString(), QString(), QString());
    s.SetFooter(QString(), QStringLiteral("- &P -"),
                GlobalSettings.PrintCompanyName ? GlobalSettings.PrintCompanyNameBuf : QString());
    s.SetPrintArea(XlsCellRefAbs(cA, 0) + u':' + XlsCellRefAbs(cJ, 0));
    // The base widths times 0.6, rounded up at two decimals.
    static const std::vector<double> cost = {20.7,  20.7, 20.4,  8.22, 12.9,
                                             15.54, 15,   12.72, 15,   15.6};
    static const std::vector<double> uchi = {15.3,  7.26, 36.6,  8.22, 12.6,
                                             14.88, 17.4, 11.52, 17.4, 14.7};
    W().Widths(breakdown ? uchi : cost);
}

// Centring across the selection places the text of column A over A to J without merging the cells.
void TReportWriter::Title(int row, const QString &title, int group) const
{
    W().Sheet().SetRowHeight(row, 18);
    TXlsCellMethod *span = W().Span(cA, row, cJ, row);
    span->SetFontSize(16);
    span->SetHAlign(Code(b.HAlignCenterAcrossSelection()));
    W().At(cA, row)->SetText(GroupTitle(title, group));
}

// Column B gets neither a caption nor a left border because the name covers A and B. The column
// list has nine entries, so heads must not hold more than nine texts.
void TReportWriter::ColumnHeader(int row, const QStringList &heads) const
{
    W().At(cA, row)->SetBorderLeft(m_medium, -1);
    for (int c = cC; c <= cJ; ++c)
        W().At(c, row)->SetBorderLeft(m_hair, -1);
    W().At(cJ, row)->SetBorderRight(m_medium, -1);
    W().Span(cA, row, cJ, row)->SetHAlign(Code(b.HAlignCenter()));
    static const int cols[] = {cA, cC, cD, cE, cF, cG, cH, cI, cJ};
    for (int i = 0; i < heads.size(); ++i)
        W().At(cols[i], row)->SetText(heads[i]);
}

// Leaves the row counter on the column captions, so the first block starts right below them.
void TReportWriter::CostHeader(int group)
{
    const int r = m_row;
    Title(r + 2, QString::fromUtf16(kReportSheetName), group);
    W().Span(cA, r + 5, cJ, r + 5)->SetBorderTop(m_medium, -1);
    ColumnHeader(r + 5, {QStringLiteral("工種　名称"), QStringLiteral("形状寸法"),
                         QStringLiteral("単位"), QStringLiteral("数 量"), QStringLiteral("単 価"),
                         QStringLiteral("金 額"), QStringLiteral("数量増減"),
                         QStringLiteral("金額増減"), QStringLiteral("備　考")});
    m_row += 5;
}

// Uses four rows: a thin spacer, the title, the sheet number with the name merged over B to J, and
// the column captions.
void TReportWriter::UchiHeader(int number, const QString &name, int group)
{
    const int r = m_row;
    W().Sheet().SetRowHeight(r + 1, 8);
    Title(r + 2, QString::fromUtf16(kUchiReportSheetName), group);
    const int head = r + 3;
    W().Sheet().SetRowHeight(head, 36);
    W().Span(cA, head, cJ, head)->SetBorderTop(m_medium, -1);
    W().At(cA, head)->SetBorderLeft(m_medium, -1);
    W().At(cB, head)->SetBorderLeft(m_hair, -1);
    W().At(cJ, head)->SetBorderRight(m_medium, -1);
    W().Span(cB, head, cJ, head)->SetMerge(true);
    W().At(cA, head)->SetText(UchiSheetCaptionNo(number));
    W().At(cB, head)->SetText(name);
    W().Span(cA, r + 4, cJ, r + 4)->SetBorderTop(m_hair, -1);
    ColumnHeader(r + 4, {QStringLiteral("名称"), QStringLiteral("規格"), QStringLiteral("単位"),
                         QStringLiteral("数 量"), QStringLiteral("単 価"), QStringLiteral("金 額"),
                         QStringLiteral("数量増減"), QStringLiteral("金額増減"),
                         QStringLiteral("備　考")});
    m_row += 4;
}

// With the counter at 5 the block takes rows 6 to 8, answers 6 and leaves the counter at 8. Level
// matters only for the indent in the cost statement; empty blocks pass 0.
int TReportWriter::FormatBlock(bool breakdown, int level)
{
    const int top = m_row + 1, last = m_row + 3;
    for (int r = top; r <= last; ++r)
        W().Sheet().SetRowHeight(r, breakdown ? 22 : 16);
    W().Span(cA, top, cJ, top)->SetBorderTop(m_hair, -1);
    W().Span(cA, top, cA, last)->SetBorderLeft(m_medium, -1);
    W().Span(cJ, top, cJ, last)->SetBorderRight(m_medium, -1);
    for (int c = cC; c <= cJ; ++c)
        W().Span(c, top, c, last)->SetBorderLeft(m_hair, -1);
    W().Span(cA, last, cJ, last)->SetBorderBottom(m_hair, -1);
    W().Span(cA, top, cB, last)->SetMerge(true);
    for (int c : {cC, cD, cJ})
        W().Span(c, top, c, last)->SetMerge(true);
    for (const auto &[left, right] : {std::pair{cA, cB}, {cC, cC}, {cJ, cJ}}) {
        TXlsCellMethod *span = W().Span(left, top, right, last);
        span->SetWrapText(true);
        span->SetVAlign(Code(b.VAlignTop()));
    }
    TXlsCellMethod *unit = W().Span(cD, top, cD, last);
    unit->SetHAlign(Code(b.HAlignCenter()));
    unit->SetVAlign(Code(b.VAlignCenter()));
    W().At(cE, top + 1)->SetFontStyle(Code(b.FontStyleBold()));
    if (!breakdown && level > 1)
        W().At(cA, top)->SetIndent(level - 1);
    m_row += 3;
    return top;
}

void TReportWriter::Footer(bool breakdown)
{
    const int f = m_row + 1;
    W().Span(cA, f, cJ, f)->SetBorderTop(m_medium, -1);
    if (breakdown) {
        TXlsCellMethod *note = W().At(cA, f);
        // The bold part starts at character 10, counted from 1: five characters up to the
        // full-width space, three for 契約高 and one slash come before it. It is five characters
        // long, so a change of the text must move both numbers.
        note->SetText(QStringLiteral("上段から　契約高／合計出来高／差引残"));
        // 合計出来高
        note->SetCharactersFontStyle(10, 5, Code(b.FontStyleBold()));
    }
    // The break is set on the row after the footer, which is where the next heading starts
    // counting.
    W().At(cA, f + 1)->SetPageBreak(Code(b.PageBreakManual()));
    m_row = f;
}

// With three blocks left it draws three empty ones, writes the footer and sets the count back to a
// full page. Passing the row limit clears the row counter, which sends the next block to a new
// sheet.
void TReportWriter::ClosePage(int &left, int blocks, bool breakdown)
{
    for (; left > 0; --left)
        FormatBlock(breakdown, 0);
    Footer(breakdown);
    left = blocks;
    if (m_row > kSheetRows)
        m_row = 0;
}

void TReportWriter::BlockDone(int &left, int blocks, bool breakdown)
{
    // The block just written was the page's last, so the count goes to 0 first and ClosePage adds
    // no empty blocks.
    if (left == 1) {
        left = 0;
        ClosePage(left, blocks, breakdown);
    } else {
        --left;
    }
}

// MaskValue only shapes the number format; Value is what the cell holds.
void TReportWriter::Figure(int row, const TSBObj &o, Extended value, Extended maskValue) const
{
    TXlsCellMethod *cell = W().At(cE, row);
    cell->SetNumberFormat(QuantityMask(o, maskValue));
    cell->SetDouble(value);
}

void TReportWriter::FillCostBlock(int top, size_t index) const
{
    const TSBObj &o = *m_sheet.Rows()[index].Obj;
    W().At(cA, top)->SetText(o.Name);
    W().At(cC, top)->SetText(o.Kika);
    W().At(cD, top)->SetText(m_sheet.UnitText(int(index)));
    const Extended value = StrToFloatSafe(o.KeiyakuText);
    // The statement uses only the bottom row of the block for its quantity; the two rows above
    // stay empty.
    Figure(top + 2, o, value, value);
    if (const int number = o.Level == 4 ? m_sheet.Numbering().UchiNoOf(o) : 0; number > 0)
        W().At(cJ, top)->SetText(UchiSheetCaptionNo(number) + u'\n');
}

// A null entry stands for the total line, which gets its caption and no figures. For other rows
// the contract goes in the top row, the total progress in the middle and the remainder at the
// bottom.
void TReportWriter::FillUchiBlock(int top, const TSBObj *o) const
{
    if (!o) {
        W().At(cA, top)->SetText(QStringLiteral("合　計"));
        return;
    }
    W().At(cA, top)->SetText(o->Name);
    W().At(cC, top)->SetText(o->Kika);
    W().At(cD, top)->SetText(ShownUnit(*o));
    if (!o->KeiyakuText.isEmpty()) {
        const Extended contract =
            RoundValue(o->KeiyakuKind, o->KeiyakuKeta, StrToFloatSafe(o->KeiyakuText));
        Figure(top, *o, contract, contract);
    }
    // The total is rounded up at the contract's position, whatever the contract's rounding.
    const Extended deki = RoundValue(3, o->KeiyakuKeta, StrToFloatSafe(o->DekiText));
    // An empty total leaves its cell blank. The formula below counts a blank as 0, so the
    // remainder then equals the contract.
    if (!o->DekiText.isEmpty())
        Figure(top + 1, *o, deki, deki);
    TXlsCellMethod *zan = W().At(cE, top + 2);
    // The remainder is calculated by the workbook, so its format is built from the rounded total
    // instead of its own value. For a block at row 5 the formula takes E6 from E5 and stands in
    // E7.
    zan->SetNumberFormat(QuantityMask(*o, deki));
    zan->SetFormula(QStringLiteral("%1-%2").arg(XlsCellRefAbs(cE, top), XlsCellRefAbs(cE, top + 1)),
                    QString());
}

void TReportWriter::WriteCostStatement(IXlsProgress *progress)
{
    const TPTrNoList &tops = m_sheet.Numbering().PTrNoList;
    const size_t count = m_sheet.Rows().size();
    int left = kCostBlocks, group = 0;
    m_row = 0;
    m_sheetCount = 0;
    for (size_t i = 0; i < count; ++i) {
        if (progress) {
            // The statement covers the first half of the progress range: with 9 rows the last one
            // reports 9 / 10 * 50 = 45.
            progress->SetPosition(int(std::lround(double(i + 1) / double(count + 1) * 50)));
            if (progress->Aborted())
                break;
        }
        const TDekidakaRow &row = m_sheet.Rows()[i];
        // These rows belong to the breakdown sheets.
        if (row.Obj->Level == kUchiLevel)
            continue;
        // A top node without numbered 細別 keeps the group it follows.
        if (tops.Count() > 1)
            if (const TPTrNoItem *top = tops.Find(PTrNoOfNode(row.Node)); top) {
                // A new group must start under its own numbered heading, so a page already begun
                // is filled up and closed first. When the page has just been closed, the full
                // count keeps it from being closed again.
                if (group > 0 && top->Seq != group && left < kCostBlocks)
                    ClosePage(left, kCostBlocks, false);
                group = top->Seq;
            }
        if (m_row == 0)
            NewSheet(QString::fromUtf16(kReportSheetName), false);
        // A full count means that nothing stands on this page yet, so the heading comes before the
        // block.
        if (left == kCostBlocks)
            CostHeader(group);
        FillCostBlock(FormatBlock(false, row.Obj->Level), i);
        BlockDone(left, kCostBlocks, false);
    }
    // Also reached after an abort, so a page already begun still gets its empty blocks and footer.
    if (left < kCostBlocks)
        ClosePage(left, kCostBlocks, false);
    // A table without rows still gets its statement's heading.
    if (m_sheetCount == 0) {
        NewSheet(QString::fromUtf16(kReportSheetName), false);
        CostHeader(0);
    }
}

// Renumbers first so that the list matches the current rows, then gives every numbered item its
// own pages.
void TReportWriter::WriteBreakdownSheets(IXlsProgress *progress)
{
    m_sheet.NumberUchiSheets();
    const TUchiNumbering &n = m_sheet.Numbering();
    m_row = 0;
    m_sheetCount = 0;
    const int count = n.UchiNoList.Count();
    for (int i = 0; i < count; ++i) {
        if (progress) {
            // The second half of the range: four items report 63, 75, 88 and 100. With no items
            // the loop is not entered, so count is never 0 here.
            progress->SetPosition(50 + int(std::lround(double(i + 1) / count * 50)));
            if (progress->Aborted())
                break;
        }
        const TUchiNoItem &item = n.UchiNoList[i];
        int left = kUchiBlocks;
        for (const TSBObj *o : *item.Rows) {
            if (m_row == 0)
                NewSheet(QString::fromUtf16(kUchiReportSheetName), true);
            // With fewer than two top nodes the titles carry no group number, as in the cost
            // statement.
            const TPTrNoItem *top =
                n.PTrNoList.Count() < 2 ? nullptr : n.PTrNoList.Find(item.SBRow->PTrNo);
            if (left == kUchiBlocks)
                UchiHeader(item.UchiNo, item.SBRow->Name, top ? top->Seq : 0);
            FillUchiBlock(FormatBlock(true, 0), o);
            BlockDone(left, kUchiBlocks, true);
        }
        // Eight entries give two pages, the second with one filled and six empty blocks. Exactly
        // seven entries were already closed by BlockDone.
        if (left < kUchiBlocks)
            ClosePage(left, kUchiBlocks, true);
    }
}

} // namespace

// Writes the statement, then the breakdown unless the run was aborted. Throws when the book gives
// no sheet list.
void WriteReportSheets(TXlsBook &book, TDekidakaSheet &sheet, IXlsProgress *progress)
{
    TXlsSheet *sheets = book.GetSheets();
    if (!sheets)
        throw EXlsBookError(QString::fromUtf16(kBookSelectError));
    if (progress) {
        progress->SetMin(0);
        progress->SetMax(100);
    }
    TReportWriter writer(book, sheet);
    writer.WriteCostStatement(progress);
    if (!progress || !progress->Aborted())
        writer.WriteBreakdownSheets(progress);
    // Every named sheet of the book is recalculated, including those that were there before. Going
    // backwards ends on the first of them.
    for (int i = sheets->GetSheetCount() - 1; i >= 0; --i)
        if (const QString n = sheets->SheetNameAt(i); !n.isEmpty())
            if (TXlsSheetMethod *s = sheets->SelectSheet(n))
                s->Recalculate();
}

} // namespace zq::progress
