/*
 * Writes the condition check list onto a sheet of an Excel book: page set-up and head rows first,
 * then for each list item its row, conditions and price breakdown. The row number links the steps:
 * PutConditions, Item and Breakdown take the last row used, move on before they write and return
 * the new last row. TCheckSheetWriter holds the layout, TSekSupWriter walks one item, and
 * WriteCheckSheet fixes the order of calls. WriteCheckBookFile picks the back end by file
 * extension, and the remaining functions handle the proposed file name and the stored choices.
 */
#include "casedata/CaseCheckBook.h"

#include "formula/rules/ItemCodes.h"
#include "foundation/Labels.h"
#include "foundation/LibCSV.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/ZQRegistry.h"
#include "output/XlsCtrl.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>

namespace zq {

namespace {

// Level 4 rows get the stronger green, the head row of a price group the paler one.
constexpr int kItemFill = CheckRgb(144, 255, 144);
constexpr int kGroupFill = CheckRgb(226, 239, 218);
constexpr char16_t kFileNameChars[] = u"\\/:.;*?\"<>|";

} // namespace

namespace {

// The new sheet is selected before the writer takes the book's current sheet.
TXlsBook &AddCheckSheet(TXlsBook &book)
{
    TXlsSheet *sheets = book.GetSheets();
    if (!sheets)
        throw EXlsBookError(QString::fromUtf16(kBookSelectError));
    const QString name = QString::fromUtf16(kCheckSheetName);
    sheets->AddSheet(name, -1);
    if (!sheets->SelectSheet(name))
        throw EXlsBookError(QString::fromUtf16(kBookSelectError));
    return book;
}

} // namespace

TCheckSheetWriter::TCheckSheetWriter(TXlsBook &book)
    : w(AddCheckSheet(book))
{
}

QString TCheckSheetWriter::RoundMask(qint32 digits)
{
    return FormatRoundMask(digits, 10, QStringLiteral("#,##0"), 3);
}

void TCheckSheetWriter::PutText(int col, int row, const QString &text)
{
    w.At(col, row)->SetText(text);
}

void TCheckSheetWriter::PutNumber(int col, int row, Extended value, const QString &mask)
{
    w.Number(col, row, value, mask);
}

void TCheckSheetWriter::Fill(int left, int top, int right, int bottom, int rgb)
{
    w.Span(left, top, right, bottom)->SetBackRGB(rgb);
}

void TCheckSheetWriter::SetupSheet()
{
    const QString name = QString::fromUtf16(kCheckSheetName);
    TXlsSheetMethod &s = w.Sheet();
    TXlsBook &b = w.Book();
    s.SetMargins({15, 10, 15, 12, 13, 8});
    s.PageSetup(Code(b.PaperA4()), 100, Code(b.OrientPortrait()), -1.0, -1.0);
    s.SetName(name);
    s.SetGridlines(false);
    // With precision as displayed, Excel calculates with values as their number format shows them,
    // so the masks given to PutNumber affect results as well as looks.
    s.SetPrecisionAsDisplayed(true);
    s.SetDefaultFontName(QStringLiteral("Yu Gothic"));
    s.SetDefaultFontSize(11.0);
    s.SetHeader(QString(), QString(), QString());
    s.SetFooter(QString(), QStringLiteral("&P/&N"),
                GlobalSettings.PrintCompanyName ? GlobalSettings.PrintCompanyNameBuf : QString());
    // Thirteen widths for columns 1 to 13. The first five are narrow because PutItem uses them as
    // indents: a name of level 0 starts in column 1, one of level 4 in column 5.
    w.Widths({2, 2, 2, 4, 6, 12, 14, 6, 36, 4, 40, 12, 12});
}

void TCheckSheetWriter::PrintTitles(int headerRow)
{
    TXlsSheetMethod &s = w.Sheet();
    s.SetPrintTitleRows(QStringLiteral("$%1:$%2").arg(1).arg(headerRow));
    s.SetPrintArea(XlsCellRefAbs(1, 0) + u':' + XlsCellRefAbs(kCheckLastCol, 0));
    s.FitToPages(1, 0);
}

void TCheckSheetWriter::DesignHeader(int row)
{
    TXlsBook &b = w.Book();
    const int thin = w.Thin();
    w.Sheet().SetRowHeight(row, kCheckRowHeight);
    PutText(1, row, QStringLiteral("事業区分 ・ 工事区分 ・ 工種 ・ 種別 ・ 細別"));
    PutText(8, row, QStringLiteral("規　　格"));
    PutText(12, row, QStringLiteral("数 量"));
    PutText(13, row, QStringLiteral("単 位"));
    w.Span(1, row, 7, row)->SetMerge(true);
    w.Span(8, row, 11, row)->SetMerge(true);
    TXlsCellMethod *all = w.Span(1, row, kCheckLastCol, row);
    all->SetHAlign(Code(b.HAlignCenterAcrossSelection()));
    all->SetVAlign(Code(b.VAlignBottom()));
    all->SetBorderTop(thin, -1);
    all->SetBorderBottom(thin, -1);
    Fill(1, row, kCheckLastCol, row, kCheckHeadFill);
    for (int col : {1, 8, 12, 13})
        w.At(col, row)->SetBorderLeft(thin, -1);
    w.At(kCheckLastCol, row)->SetBorderRight(thin, -1);
}

// Sets the base look of a row, so it must run before a caller's own borders: the thin lines of a
// group head replace the hair line set here. Column 10 is right-aligned for the answer numbers of
// PutConditions.
void TCheckSheetWriter::FormatRow(int row, std::initializer_list<int> leftBorders)
{
    TXlsBook &b = w.Book();
    const int thin = w.Thin();
    w.Sheet().SetRowHeight(row, kCheckRowHeight);
    w.At(10, row)->SetHAlign(Code(b.HAlignRight()));
    TXlsCellMethod *all = w.Span(1, row, kCheckLastCol, row);
    all->SetVAlign(Code(b.VAlignBottom()));
    all->SetBorderBottom(w.Hair(), -1);
    for (int col : leftBorders)
        w.At(col, row)->SetBorderLeft(thin, -1);
    w.At(kCheckLastCol, row)->SetBorderRight(thin, -1);
}

// Level 4 is filled from column 5, where PutItem puts its name; condition rows pass -1 to stay
// unfilled.
void TCheckSheetWriter::FormatDesignRow(int row, int level)
{
    FormatRow(row, {1, 8, 12, 13});
    if (level == 4)
        Fill(5, row, kCheckLastCol, row, kItemFill);
}

void TCheckSheetWriter::FormatPriceRow(int row, int kind)
{
    FormatRow(row, {1, 6, 8, 12, 13});
    if (kind != 5)
        return;
    Fill(6, row, kCheckLastCol, row, kGroupFill);
    w.Span(6, row, kCheckLastCol, row)->SetBorderTop(w.Thin(), -1);
    w.Span(6, row, kCheckLastCol, row)->SetBorderBottom(w.Thin(), -1);
}

void TCheckSheetWriter::PutItem(int row, int level, const QString &name, const QString &kikaku,
                                Extended qty, quint8 method, qint32 digits, const QString &unit)
{
    if (level >= 0)
        PutText(level + 1, row, name);
    PutText(8, row, kikaku);
    // Levels 1 to 4 carry a quantity and unit. Level 0 stops after its name and spec, and a
    // negative level has no name either.
    if (level < 1 || level > 4)
        return;
    PutNumber(12, row, RoundValue(method, digits, qty), RoundMask(digits));
    PutText(13, row, unit);
}

int TCheckSheetWriter::PutConditions(int row, TJknList &list, bool work,
                                     const std::function<void(int)> &format)
{
    // Sorting brings equal numbers together, which the comparison with the previous entry below
    // relies on. It reorders the caller's list itself. An empty list returns Row unchanged.
    list.Sort();
    for (int k = 0; k < list.Count(); ++k) {
        const TJknItem &c = *list[k];
        format(++row);
        if (k == 0)
            PutText(6, row, work ? QStringLiteral("(施工条件)") : QStringLiteral("(細別条件)"));
        // Number and name stand only on the first row of a question. Work conditions (1,1), (1,2),
        // (2,1) as number and answer give J01, a blank and J02.
        if (k == 0 || list[k - 1]->No != c.No) {
            PutText(8, row, QString::asprintf(work ? "J%.2d" : "Q%.2d", int(c.No)));
            PutText(9, row, c.Name);
        }
        PutText(10, row, QStringLiteral("%1：").arg(c.AnswerNo));
        PutText(11, row, c.Answer);
        PutText(13, row, c.Unit);
        if (work)
            Fill(6, row, kCheckLastCol, row, kCheckConditionFill);
    }
    return row;
}

void TCheckSheetWriter::PutGroupHead(int row, Extended unitQty, quint8 method, qint32 digits,
                                     const QString &itemUnit)
{
    PutText(6, row, QStringLiteral("代価表"));
    PutText(8, row, QStringLiteral("名称"));
    PutText(9, row, QStringLiteral("設問"));
    PutText(11, row, QStringLiteral("回答"));
    PutNumber(12, row, RoundValue(method, digits, unitQty), RoundMask(digits));
    // A unit of blanks alone is written as it is, so that 当り never stands without a unit; m
    // becomes m当り.
    const bool blank = TrimChars(itemUnit, kBlanks).isEmpty();
    PutText(13, row, blank ? itemUnit : itemUnit + QStringLiteral("当り"));
}

void TCheckSheetWriter::BottomLine(int row, int left, int right)
{
    w.Span(left, row, right, row)->SetBorderBottom(w.Thin(), -1);
}

// Runs once the check sheet exists, as an Excel book must keep at least one sheet. Counting down
// keeps the indexes still to be visited valid after a deletion. The match is on part of the name
// and on case, so both Sheet1 and MySheet go.
void TCheckSheetWriter::DeleteSheetsNamedSheet()
{
    TXlsSheet *sheets = w.Book().GetSheets();
    for (int i = sheets->GetSheetCount() - 1; i >= 0; --i)
        if (const QString name = sheets->SheetNameAt(i); name.contains(u"Sheet"))
            sheets->DeleteSheet(name);
    sheets->SelectSheet(QString::fromUtf16(kCheckSheetName));
}

// ------------------------------------------------------------------ 15.103's sheet

namespace {

class TSekSupWriter : public TCheckSheetWriter
{
public:
    TSekSupWriter(TXlsBook &book, const TCheckListChoices &choices)
        : TCheckSheetWriter(book)
        , m_choices(choices)
    {
    }
    int Head(const TSekTrList &list);
    int Item(int row, TSekTrItem &item);

private:
    int Breakdown(int row, TCPDList &breakdown);
    TCheckListChoices m_choices;
};

int TSekSupWriter::Head(const TSekTrList &list)
{
    for (int row = 1; row <= 3; ++row)
        w.Sheet().SetRowHeight(row, kCheckRowHeight);
    PutText(1, 1, QString::fromUtf16(kCheckSheetName));
    // Revision 3 gives （第３回） after the project name.
    PutText(1, 3,
            list.ProjectName +
                LCMapStr(QString::asprintf("(第%d回)", int(list.Revision)), kMapFullWidth));
    DesignHeader(4);
    return 4;
}

// Conditions need both the choice and a list, while the breakdown depends only on having entries.
// Each part goes on from the row where the one before it ended.
int TSekSupWriter::Item(int row, TSekTrItem &item)
{
    FormatDesignRow(++row, item.Level);
    PutItem(row, item.Level, item.Name, item.Spec, item.Qty, item.RoundMethod, item.RoundDigits,
            item.Unit);
    if (m_choices.PutL4Jkn && item.Conditions)
        row =
            PutConditions(row, *item.Conditions, false, [this](int r) { FormatDesignRow(r, -1); });
    if (item.Breakdown && item.Breakdown->Count() > 0)
        row = Breakdown(row, *item.Breakdown);
    return row;
}

// Work conditions go directly under the price row they belong to. The thin bottom line is drawn
// last, when the final row is known, and replaces that row's hair line.
int TSekSupWriter::Breakdown(int row, TCPDList &breakdown)
{
    FormatPriceRow(++row, 5);
    PutGroupHead(row, breakdown.UnitQty, breakdown.RoundMethod, breakdown.RoundDigits,
                 breakdown.Unit);
    for (const auto &r : breakdown) {
        FormatPriceRow(++row, -1);
        PutText(6, row, CodeKindLabel(r->Level, r->Code));
        if (m_choices.PutCode)
            PutText(7, row, r->Code);
        PutText(8, row, AppendSlashNote(r->Name, r->Spec));
        PutNumber(12, row, RoundValue(r->RoundMethod, r->RoundDigits, r->Qty),
                  RoundMask(r->RoundDigits));
        PutText(13, row, r->Unit);
        if (m_choices.PutL6Jkn && r->Conditions)
            row =
                PutConditions(row, *r->Conditions, true, [this](int x) { FormatPriceRow(x, -1); });
    }
    BottomLine(row, 6, kCheckLastCol);
    return row;
}

} // namespace

void WriteCheckSheet(TXlsBook &book, TSekTrList &list, const TCheckListChoices &choices,
                     IXlsProgress *progress)
{
    TSekSupWriter writer(book, choices);
    writer.SetupSheet();
    int row = writer.Head(list);
    // Head uses four rows, so rows 1 to 4 become the print titles and the panes freeze at row 5.
    writer.PrintTitles(4);
    writer.W().At(1, row + 1)->FreezePanes();
    if (progress) {
        progress->SetMin(0);
        progress->SetMax(100);
    }
    const int count = list.Count();
    for (int i = 0; i < count; ++i) {
        // Three items give 33, 66 and 100. The bar is touched only when the percentage changes,
        // and an empty list skips the loop, so count is never a zero divisor.
        const int percent = int(std::trunc((i + 1) * 100.0 / count));
        if (progress && percent != progress->GetPosition())
            progress->SetPosition(percent);
        row = writer.Item(row, *list[i]);
    }
    writer.BottomLine(row, 1, kCheckLastCol);
    writer.DeleteSheetsNamedSheet();
    if (progress)
        progress->SetStepPosition(progress->GetStepPosition() + 1);
}

// ------------------------------------------------------------------ the file

void WriteCheckBookFile(const QString &fileName, TZQXlsCtrl &ctrl,
                        const std::function<void(TXlsBook &)> &write)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    // The extension is already lower-cased, so BOOK.XLSX counts as 2007; a name without an
    // extension falls to 2003.
    const int version = ext == u"xlsx" || ext == u"xlsm" ? 2007 : 2003;
    TXlsBook &book = version == 2007 ? ctrl.AutoBook() : ctrl.XlsBook();
    WriteWholeBook(book, fileName, version, [&] {
        QCoreApplication::processEvents();
        write(book);
    });
}

// Takes the name without its extension: the dot is among the replaced characters, so the one in
// a.xlsx would be widened too. For A:1 the colon becomes full-width and Changed is true.
QString CheckBookFileName(const QString &name, bool &changed)
{
    const QString out = ToFullWidthChars(name, QString::fromUtf16(kFileNameChars));
    changed = out != name;
    return out;
}

TCheckListChoices LoadCheckListChoices(const QString &valueName)
{
    TCheckListChoices choices;
    TRegistryEx reg(RegRoot::CurrentUser);
    // If the key cannot be opened, the defaults of TCheckListChoices itself apply, not the ones
    // passed to ReadBool below.
    if (!reg.OpenKeyReadOnly(OptionsKeyPath()))
        return choices;
    TCSVList csv;
    csv.SetCSVText(reg.ReadStringDef(valueName, QString()));
    choices.PutCode = csv.ReadBool(0, true);
    choices.PutL4Jkn = csv.ReadBool(1, false);
    choices.PutL6Jkn = csv.ReadBool(2, true);
    return choices;
}

// The field order 0, 1, 2 must match LoadCheckListChoices. If the key cannot be opened, nothing is
// stored and the caller is not told.
void SaveCheckListChoices(const QString &valueName, const TCheckListChoices &choices)
{
    TRegistry reg(RegRoot::CurrentUser);
    if (!reg.OpenKey(OptionsKeyPath(), true))
        return;
    TCSVList csv;
    csv.WriteString(0, choices.PutCode ? QStringLiteral("1") : QStringLiteral("0"));
    csv.WriteString(1, choices.PutL4Jkn ? QStringLiteral("1") : QStringLiteral("0"));
    csv.WriteString(2, choices.PutL6Jkn ? QStringLiteral("1") : QStringLiteral("0"));
    reg.WriteString(valueName, csv.GetCSVText());
    reg.CloseKey();
}

} // namespace zq
