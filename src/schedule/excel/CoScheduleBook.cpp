/*
 * Writes the schedule workbook from the data in m_core: the chart sheet, the data sheet and the
 * sheet of usage days. WriteScheduleWorkbook runs the steps in a fixed order. SetupScheduleSheet
 * points m_sheet and m_cells at the sheet being written, and the writers then advance the shared
 * m_row, so a call moved elsewhere would land in the wrong rows. Shapes are drawn only while
 * m_shapes is set, after the widths and heights they are measured from. The free functions collect
 * the usage items and count their days.
 */
#include "schedule/excel/CoScheduleBook.h"

#include "schedule/editor/CoSummary.h"
#include "schedule/model/TaskTree.h"

#include "foundation/Colors.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/ZQRegistry.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsBook.h"
#include "output/workbook/XlsModel.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>

namespace zq {

using namespace sched;
using namespace coedit;

namespace {

constexpr int kD = 7; // first chart column of 工程表
// Columns 1 to 20 of the data sheet are fixed. The blocks of the periods start here, and the
// remarks column follows the last block.
constexpr int kDataFirstPeriod = 21;

int32_t Rgb(TColor c)
{
    return int32_t(c & 0xFFFFFF);
}

int32_t Rgb(int r, int g, int b)
{
    return r | g << 8 | b << 16;
}

int Code(const QVariant &v)
{
    // The workbook hands out its line, alignment and colour constants as variants; the cell
    // methods here take them as plain integers.
    return v.toInt();
}

// Excel's serial of a date (1900 system).
double DateSerial(const QDate &date)
{
    // Counting from 30 December 1899 makes the serials agree with Excel from 1 March 1900 on,
    // because Excel counts a 29 February 1900 that did not exist. 1 March 1900 gives 61, 1 January
    // 2024 gives 45292.
    return double(QDate(1899, 12, 30).daysTo(date));
}

// The integer of a text, "-" when only the other text is filled, else empty.
QVariant IntCellValue(const QString &text, const QString &other)
{
    // "12" gives the number 12. An empty text beside a filled one gives "-", and two empty texts
    // leave the cell empty. Callers that write the current value pass an empty second text, so it
    // never turns into "-".
    if (!text.isEmpty())
        return QVariant(double(StrToIntSafe(text)));
    return other.isEmpty() ? QVariant(QString()) : QVariant(QStringLiteral("-"));
}

QVariant FloatCellValue(const QString &text, const QString &other)
{
    if (!text.isEmpty())
        return QVariant(double(StrToFloatSafe(text)));
    return other.isEmpty() ? QVariant(QString()) : QVariant(QStringLiteral("-"));
}

QVariant Number(const QString &text)
{
    return QVariant(double(StrToFloatSafe(text)));
}

TXMLNode *Mirror(TXMLTag &doc)
{
    TXMLNode *root = doc.FindRoot();
    return root ? doc.FindNode(root, {kMirrorBlock}) : nullptr;
}

QString Ymd(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

} // namespace

// ---------------------------------------------------------------- usage items

void CollectUsageItems(const TCoScheduleMode &Mode, const std::vector<TSlObj *> &Tasks,
                       TXMLTag &Doc, TUDnList &List)
{
    // The items are built in two passes: first the usage numbers found on the tasks, with the
    // earliest and latest period of each, then the texts from the document. The list keeps plain
    // pointers to tasks and periods, so those must outlive it.
    List.Clear();
    for (TSlObj *task : Tasks) {
        if (!task || !task->Node)
            continue;
        TTlObj &set = TaskKindData(Mode, *task);
        if (!set.Periods)
            continue;
        // A period without an end is skipped. It could not bound a span, and its empty text would
        // take part in the comparisons below as a number.
        for (int n = 1; n <= SchedulePeriodCount(); ++n) {
            TDtObj *period = set.Periods->FindPeriod(n, false);
            if (!period || period->End.isEmpty())
                continue;
            for (const QString &usage : set.Usage) {
                if (usage.isEmpty())
                    continue;
                // Usage numbers are matched by value, so tasks that name the same number share one
                // item. A new item is created at its first use, before any text is known for it.
                const int key = StrToIntSafe(usage);
                TUDnItem *item = List.FindKey(key);
                if (!item) {
                    item = List.AddNew(false);
                    item->Key = key;
                }
                // The comparison is strict, so on a tie the period met first stays and the order
                // of Tasks decides. With starts on days 8, 5 and 5 the second period is kept.
                if (!item->FirstPeriod ||
                    StrToIntSafe(item->FirstPeriod->EffStart) > StrToIntSafe(period->EffStart)) {
                    item->FirstPeriod = period;
                    item->FirstTask = task;
                }
                // Works like the start, but on the largest End. The first and the last period may
                // belong to different tasks, so each keeps its own task.
                if (!item->LastPeriod ||
                    StrToIntSafe(item->LastPeriod->End) < StrToIntSafe(period->End)) {
                    item->LastPeriod = period;
                    item->LastTask = task;
                }
            }
        }
    }
    TXMLNode *root = Doc.FindRoot();
    TXMLNode *block = root ? Doc.FindNode(root, {kUsageBlock}) : nullptr;
    for (TXMLNode *e = block ? Doc.GetNode(block, {QStringLiteral("供用")}) : nullptr; e;
         e = Doc.NextNode(e)) {
        // An entry of the document whose number no task uses is passed over. A number that is used
        // but has no entry here stays in the list with the texts it was created with.
        TUDnItem *item = List.FindKey(Doc.ReadAttrInteger(e, kNumber, 0));
        if (!item)
            continue;
        item->Item = Doc.ReadString(e, QStringLiteral("項目"));
        item->Spec = Doc.ReadString(e, QStringLiteral("規格"));
        item->Rent = Doc.ReadString(e, QStringLiteral("賃料"));
        item->Remarks = Doc.ReadString(e, QStringLiteral("備考"));
    }
}

int UsageDays(const TUDnItem &Item)
{
    if (!Item.FirstPeriod || !Item.LastPeriod)
        return 0;
    // Both end days count: a first start on day 5 and a last end on day 20 give 16 days. Gaps
    // between the periods are counted too.
    return StrToIntSafe(Item.LastPeriod->End) - StrToIntSafe(Item.FirstPeriod->EffStart) + 1;
}

int ActualWorkDays(int Days, Extended Rate)
{
    // The rate is a share on top of the working days: 30 days at a rate of 0.5 give 30 / 1.5 = 20.
    // A rate of -1 would divide by zero and gives 0 instead.
    const Extended divisor = 1 + Rate;
    if (divisor == 0)
        return 0;
    return int(std::trunc(RoundValue(3, 0, Extended(Days) / divisor)));
}

// ---------------------------------------------------------------- writer

TCoScheduleBook::TCoScheduleBook(TCoEditCore &Core, const TCoBookLabels &Labels,
                                 IXlsProgress *Progress)
    : m_core(Core)
    , m_labels(Labels)
    , m_progress(Progress)
{
}

TCoScheduleBook::~TCoScheduleBook() = default;

TXlsCellMethod *TCoScheduleBook::At(int Col, int Row) const
{
    return m_cells->Cells(Col, Row);
}

TXlsCellMethod *TCoScheduleBook::Span(int Left, int Top, int Right, int Bottom) const
{
    // A span of one cell is addressed as that cell, so callers may pass equal corners without
    // asking for a range.
    if (Left == Right && Top == Bottom)
        return At(Left, Top);
    return m_cells->Range(Left, Top, Right, Bottom);
}

void TCoScheduleBook::Height(int Row, double Points) const
{
    m_sheet->SetRowHeight(Row, Points);
}

bool TCoScheduleBook::Aborted() const
{
    // Without a progress object the export cannot be aborted. An abort only ends the loops over
    // the lines; the headings, closing rows and final steps are still written.
    return m_progress && m_progress->Aborted();
}

// One progress unit is a quarter: 工程表 takes two, the other sheets one each.
void TCoScheduleBook::Step(int Index, int Count)
{
    // m_step is the number of quarters already done. The second of four lines in the third quarter
    // (Index 1, Count 4, m_step 2) gives 12.5 + 50, cut to 62. Count is checked first because it
    // is the divisor.
    if (m_progress && Count > 0)
        m_progress->SetPosition(int(double(Index + 1) / Count * 25 + m_step * 25));
}

QString TCoScheduleBook::WorkTypeName(const TSlObj &Task) const
{
    const TCoNode *node = m_core.NodeOf(Task);
    // A line of the simple output stands for its work type itself.
    if (node && node->Rec && node->Rec->TrLvl == 2)
        return node->Rec->TrNam;
    // From the node of an item the kind is one step up and the work type two. A missing step
    // anywhere gives an empty name.
    const TCoNode *kind = node ? node->Parent : nullptr;
    const TCoNode *type = kind ? kind->Parent : nullptr;
    return type && type->Rec ? type->Rec->TrNam : QString();
}

QString TCoScheduleBook::KindName(const TSlObj &Task) const
{
    return m_core.KindName(Task);
}

QString TCoScheduleBook::ItemName(const TSlObj &Task) const
{
    // Only a node of level 4 is an item; for a summarised line or a missing node the text is
    // empty.
    return Task.Node && Task.Node->TrLvl == 4 ? Task.Node->TrNam : QString();
}

int TCoScheduleBook::LastChartCol() const
{
    // The chart has at least one column, so the result is never left of kD. 20 columns end at
    // column 26.
    return kD + std::max(1, int(m_core.Info.Columns)) - 1;
}

int TCoScheduleBook::RemarksColumn() const
{
    // The column moves with the number of periods: with nine columns per period and five periods
    // it is 21 + 45 = 66.
    return kDataFirstPeriod + kPeriodCols * SchedulePeriodCount();
}

// Builds the three sheets one after the other in the given book. Any value of Mode other than
// kBookSimple gives the full output.
void TCoScheduleBook::WriteScheduleWorkbook(TXlsBook &Book, int Mode)
{
    m_book = &Book;
    m_mode = Mode == kBookSimple ? kBookSimple : kBookFull;
    m_comparison = m_core.HasComparison();
    m_thin = Code(Book.LineThin());
    m_hair = Code(Book.LineHair());
    m_step = 0;
    // The guard clears the members that live only for this run on every way out, exceptions
    // included. m_sheetOrder points into m_copies, so it is emptied before the copies go.
    const auto release = qScopeGuard([this] {
        m_sheetOrder.clear();
        m_copies.Clear();
        m_shapes = nullptr;
        m_extents.Clear();
    });
    // The chart works on copies of the item tasks, because the export sets chart rows and later
    // sorts the list.
    m_core.CopyItemTasks(m_copies);
    for (int i = 0; i < m_copies.Count(); ++i)
        m_sheetOrder.push_back(m_copies[i]);
    if (m_progress) {
        m_progress->SetMin(0);
        m_progress->SetMax(100);
    }
    TXlsSheet *sheets = Book.GetSheets();

    // 工程表
    sheets->AddSheet(kChartSheetName, -1);
    SetupScheduleSheet(kChartSheetName, 8, 100);
    // Runs before the columns and headings, which read the column count, the unit and the chart
    // start from Info.
    ComputeRange(m_core.Tasks, m_core.Mode, m_core.Info, m_core.BarChart);
    m_row = 0;
    SetChartSheetColumns();
    WriteChartSheetTitle();
    WriteChartSheetHeader();
    // header is the row under the chart headings. The first task begins at header + 1, and the
    // drawing code works out its rows from that.
    const int header = m_row;
    // The drawing needs the automation back end's shapes.
    const bool dated = m_core.Info.ChartStart.isValid() && m_core.Info.PeriodStart.isValid();
    // With m_shapes null the drawing methods return at once, so the calls below need no test of
    // their own. An invalid chart or period start also switches the drawing off.
    m_shapes = Book.GetKind() == xkAuto && dated ? m_sheet->Shapes() : nullptr;
    m_extents.Clear();
    // Back to 0 before the first bar, because the count belongs to the shapes of this one sheet.
    m_backBars = 0;
    TSlList groups;
    std::vector<TSlObj *> lines = m_sheetOrder;
    if (m_mode == kBookSimple) {
        // The summary is made on a second set of copies. m_copies has to keep the single items,
        // since WriteUsageRows reads them later.
        m_core.CopyItemTasks(groups);
        m_core.SummariseTasks(groups, 2);
        lines.clear();
        for (int i = 0; i < groups.Count(); ++i)
            lines.push_back(groups[i]);
    }
    int ordinal = 0;
    for (size_t i = 0; i < lines.size() && !Aborted(); ++i) {
        Step(int(i), int(lines.size()));
        // Must name the row that WriteChartTaskRows takes next. The non-working marks find the
        // task's rows again through it.
        lines[i]->ChartRow = m_row + 1;
        WriteChartTaskRows(++ordinal, *lines[i]);
    }
    // The quarter is counted even when the simple output skips the links below, so the later
    // sheets keep their place on the progress scale.
    ++m_step;
    if (m_mode == kBookFull)
        for (size_t i = 0; i < lines.size() && !Aborted(); ++i) {
            Step(int(i), int(lines.size()));
            AddTaskLinkConnectors(*lines[i]);
        }
    ++m_step;
    // From here on m_row is the lower row of the last line, and the shapes are placed against the
    // finished rows. The marks also need the number of bars already sent to the back.
    AddAllNonWorkingMarks(lines, header);
    AddCostCurves(lines, m_row);
    if (m_mode == kBookFull)
        AddCriticalArrows(lines, header);
    // The drawing is finished; the rows added below must not get any shapes.
    m_shapes = nullptr;
    CloseChartTable(ordinal);
    AddDecimalFormatCondition(5, header, m_row);
    WriteChartNotes();
    WriteApprovalBox();

    // 工程表データ
    sheets->AddSheet(kDataSheetName, -1);
    SetupScheduleSheet(kDataSheetName, 8, 100);
    m_row = 0;
    SetDataSheetColumns();
    WriteDataSheetInfo();
    WriteDataSheetHeader();
    const int dataHeader = m_row;
    ordinal = 0;
    TSheet *tree = m_core.ItemTree;
    const int rows = tree ? tree->GetRowCount() : 0;
    // Walks the rows of the editor's tree instead of the copies, because WriteDataTaskRows looks
    // up protection and colours in the same row of the editor's data sheet. Only rows of level 4
    // are written, and the ordinal counts just these.
    for (int r = kFirstBodyRow; r <= rows && !Aborted(); ++r) {
        TSlObj *task = m_core.TaskOfRow(r);
        if (!task || !task->Node || task->Node->TrLvl != 4)
            continue;
        if (m_progress)
            m_progress->SetPosition(int(double(r) / rows * 25 + m_step * 25));
        WriteDataTaskRows(++ordinal, r, *task);
    }
    ++m_step;
    // This extra row carries only the line that closes the table. It also serves as the end mark
    // for the two format conditions below, which stop one row above it.
    ++m_row;
    Height(m_row, 13.5);
    Span(1, m_row, RemarksColumn(), m_row)->SetBorderTop(m_thin, -1);
    AddDecimalFormatCondition(8, dataHeader, m_row);
    AddDecimalFormatCondition(9, dataHeader, m_row);

    // 供用日数算出シート
    sheets->AddSheet(kUsageSheetName, -1);
    SetupScheduleSheet(kUsageSheetName, 11, 72);
    m_row = 0;
    SetUsageSheetColumns();
    WriteUsageSheetHeader();
    WriteUsageFooter(WriteUsageRows());
    ++m_step;

    // The empty sheets of a new book go; 工程表 is left current with A1 selected.
    for (int i = sheets->GetSheetCount() - 1; i >= 0; --i)
        if (const QString name = sheets->SheetNameAt(i); name.contains(u"Sheet"))
            sheets->DeleteSheet(name);
    // Counting down ends on the first sheet, which is then the selected one. Recalculating fills
    // in formulas that were written without a result.
    for (int i = sheets->GetSheetCount() - 1; i >= 0; --i) {
        TXlsSheetMethod *sheet = sheets->SelectSheet(sheets->SheetNameAt(i));
        if (!sheet)
            throw EXlsBookError(QString::fromUtf16(kSheetSelectError));
        sheet->Recalculate();
        sheets->GetCells()->Cells(1, 1)->Select();
    }
    if (m_progress)
        m_progress->SetStepPosition(m_progress->GetStepPosition() + 1);
}

// Makes the named sheet the target of all later cell calls, so it must follow AddSheet and come
// before the first cell of that sheet. A sheet that cannot be selected ends the export with an
// exception.
void TCoScheduleBook::SetupScheduleSheet(const QString &Name, double FontSize, int Zoom)
{
    TXlsSheet *sheets = m_book->GetSheets();
    m_sheet = sheets->SelectSheet(Name);
    if (!m_sheet)
        throw EXlsBookError(QString::fromUtf16(kSheetSelectError));
    m_cells = sheets->GetCells();
    m_sheet->SetMargins({18, 18, 19, 19, 8, 8});
    m_sheet->PageSetup(Code(m_book->PaperA4()), Zoom, Code(m_book->OrientLandscape()), -1, -1);
    m_sheet->SetName(Name);
    m_sheet->SetGridlines(false);
    // Excel then calculates with the numbers as they are displayed, so a number format on a cell
    // can change the result of a formula that reads it.
    m_sheet->SetPrecisionAsDisplayed(true);
    m_sheet->SetDefaultFontSize(FontSize);
    m_sheet->SetDefaultFontName(QStringLiteral("HGPｺﾞｼｯｸM"));
    m_sheet->SetHeader(QString(), QString(), QString());
    m_sheet->SetFooter(QString(), QStringLiteral("- &P -"),
                       GlobalSettings.PrintCompanyName ? GlobalSettings.PrintCompanyNameBuf
                                                       : QString());
}

// Whole numbers of the column show without decimals, also after later edits in the
// spreadsheet program: every cell tests its own value.
void TCoScheduleBook::AddDecimalFormatCondition(int Col, int HeaderRow, int ClosingRow)
{
    // A table without a row between the heading and the closing row gets no condition, as its
    // range would be upside down.
    if (ClosingRow - 1 < HeaderRow + 1)
        return;
    TXlsFormatCondition condition;
    // TEXT with "0.#" leaves a bare point behind a whole number: 12 gives "12." and matches, 12.5
    // gives "12.5" and does not. The formula names the first cell of the range, and the other rows
    // shift from there.
    condition.Formula =
        QStringLiteral("=RIGHT(TEXT(%1, \"0.#\"), 1)=\".\"").arg(XlsCellRef(Col, HeaderRow + 1));
    condition.NumFormat = QStringLiteral("#,###");
    condition.StopIfTrue = false;
    m_cells->Range(Col, HeaderRow + 1, Col, ClosingRow - 1)->AddFormatCondition(condition);
}

// ---------------------------------------------------------------- 工程表

void TCoScheduleBook::SetChartSheetColumns()
{
    const bool simple = m_mode == kBookSimple;
    // The simple output has nothing to show in columns 3 to 5. They get width 0 instead of being
    // dropped, so the column numbers stay the same in both outputs.
    const double widths[] = {2.75, 14.88, simple ? 0 : 20.0, simple ? 0 : 4.63, simple ? 0 : 4.88,
                             0.54};
    for (int c = 0; c < 6; ++c)
        m_sheet->SetColumnWidth(c + 1, widths[c]);
    // The narrow width reaches at least column 14, even when the chart ends sooner.
    for (int c = kD; c <= std::max(LastChartCol(), 14); ++c)
        m_sheet->SetColumnWidth(c, 4);
}

// The number of rows depends on the settings: with both optional lines the title takes rows 1 to 5
// and the headings start at row 6, without them rows 1 to 3 and row 4. This is why the code after
// it goes by m_row and not by fixed rows.
void TCoScheduleBook::WriteChartSheetTitle()
{
    TXMLTag &doc = m_core.Doc;
    TXMLNode *mirror = Mirror(doc);
    Height(++m_row, 27);
    QString title;
    if (GlobalSettings.KPLNNKaiTitle)
        title = LCMapStr(QStringLiteral("第%1回").arg(m_core.Mode.Revision), kMapFullWidth) +
                QStringLiteral(" ");
    title +=
        GlobalSettings.KPLNCalcName ? GlobalSettings.KPLNCalcNameBuf : QStringLiteral("工程表");
    At(1, m_row)->SetText(title);
    At(1, m_row)->SetFontSize(16);
    if (GlobalSettings.KPLNJigoKbn) {
        Height(++m_row, 13.5);
        At(2, m_row)->SetText(QStringLiteral("事業区分：") + m_labels.Jigo);
        At(2, m_row)->SetFontSize(10);
    }
    if (GlobalSettings.KPLNKojiKbn) {
        Height(++m_row, 13.5);
        At(2, m_row)->SetText(QStringLiteral("工事区分：") + m_labels.Kubn);
        At(2, m_row)->SetFontSize(10);
    }
    // This row is used up even when the name is not shown; only the two lines above it can be left
    // out altogether.
    Height(++m_row, 13.5);
    if (GlobalSettings.KPLNKojiName) {
        At(2, m_row)->SetText(doc.ReadString(mirror, QStringLiteral("工事名")));
        At(2, m_row)->SetFontSize(10);
    }
    Height(++m_row, 13.5);
    const TCoScheduleInfo &info = m_core.Info;
    At(kD, m_row)->SetText(QStringLiteral("工期 %1～%2 (%3日)")
                               .arg(Ymd(info.PeriodStart), Ymd(info.PeriodEnd))
                               .arg(info.ContractDays));
}

void TCoScheduleBook::WriteChartSheetHeader()
{
    const int h0 = ++m_row;
    const int L = LastChartCol();
    const TCoScheduleInfo &info = m_core.Info;
    At(1, h0)->SetText(QStringLiteral("№"));
    At(2, h0)->SetText(QStringLiteral("工種"));
    At(3, h0)->SetText(m_mode == kBookFull ? QStringLiteral("上段：種別\n下段：細別") : QString());
    At(4, h0)->SetText(QStringLiteral("単位"));
    At(5, h0)->SetText(QStringLiteral("数量"));
    Span(1, h0, 5, h0 + 3)->SetHAlign(Code(m_book->HAlignCenter()));
    // The headings are written before the merge into the top cell of each column, the cell whose
    // content a merge keeps.
    for (int c = 1; c <= 5; ++c)
        Span(c, h0, c, h0 + 3)->SetMerge(true);
    Span(1, h0, 6, h0 + 3)->SetWrapText(true);
    Span(1, h0, 6, h0)->SetBorderTop(m_thin, -1);
    Span(1, h0, 5, h0 + 3)->SetBorderLeft(m_thin, -1);
    Span(6, h0, 6, h0 + 3)->SetBorderLeft(m_thin, -1);
    Span(6, h0, 6, h0 + 3)->SetBorderRight(m_thin, -1);
    Span(1, h0, 6, h0 + 3)->SetBackRGB(Rgb(GetColorCoLightYellow()));
    Span(6, h0, 6, h0 + 3)->SetBackColor(Code(m_book->ColorGray40()));
    At(kD, h0)->SetText(QStringLiteral("【全体工程表】"));
    At(kD, h0)->SetFontStyle(Code(m_book->FontStyleItalic()));
    const int unit = std::max(1, int(info.Unit));
    // Day numbers are shown only when the chart begins on the display start; otherwise column 1 of
    // the chart would not be day 1.
    const bool atDisplay = info.ChartStart == info.DisplayStart;
    const int columns = L - kD + 1;
    for (int i = 0; i < columns; ++i) {
        const int c = kD + i;
        // Only every second column gets a date, so that one has room over two narrow columns. The
        // columns between get just the format.
        if (i % 2 == 0) {
            TXlsCellMethod *date = At(c, h0 + 1);
            if (i == 0) {
                // The first date is a plain value. The others are formulas that lead back to it,
                // so changing this one cell moves the whole scale.
                date->SetDouble(DateSerial(info.ChartStart));
            } else if (unit < 30 && atDisplay) {
                // The date is the first date plus the day number below it minus 1. With a unit of
                // 5 and i = 2 the day number is 11, which is 10 days after the start. The second
                // argument carries the same result as a serial.
                date->SetFormula(
                    QStringLiteral("%1+%2-1").arg(XlsCellRef(kD, h0 + 1), XlsCellRef(c, h0 + 2)),
                    QString::number(DateSerial(info.ChartStart.addDays(unit * i))));
                At(c, h0 + 2)->SetDouble(1 + unit * i);
            } else if (unit < 30) {
                date->SetFormula(QStringLiteral("%1+%2").arg(XlsCellRef(kD, h0 + 1)).arg(unit * i),
                                 QString::number(DateSerial(info.ChartStart.addDays(unit * i))));
            } else {
                // From a unit of 30 on the scale goes by calendar months, two columns to a month.
                // Each date adds one month to the date two columns to its left, so i = 4 is two
                // months after the start.
                date->SetFormula(QStringLiteral("EDATE(%1,1)").arg(XlsCellRef(c - 2, h0 + 1)),
                                 QString::number(DateSerial(info.ChartStart.addMonths(i / 2))));
            }
            At(c, h0 + 2)->SetHAlign(Code(m_book->HAlignLeft()));
            At(c, h0 + 2)->SetShrinkToFit(true);
        }
        TXlsCellMethod *date = At(c, h0 + 1);
        date->SetNumberFormat(QStringLiteral("m/d"));
        date->SetHAlign(Code(m_book->HAlignLeft()));
        date->SetShrinkToFit(true);
    }
    Span(kD, h0, L, h0 + 3)->SetBackRGB(Rgb(GetColorCoLightGreen()));
    Span(kD, h0, L, h0)->SetBorderTop(m_thin, -1);
    // With a single chart column there is no inner line, and the span would run backwards.
    if (L > kD)
        Span(kD + 1, h0 + 1, L, h0 + 3)->SetBorderLeft(m_hair, -1);
    Span(L, h0, L, h0 + 3)->SetBorderRight(m_thin, -1);
    for (int r = h0; r <= h0 + 3; ++r)
        Height(r, 13.5);
    // The four heading rows are followed by one narrow row without a task. The labels of the marks
    // for the whole chart are placed there.
    m_row = h0 + 4;
    Span(1, m_row, 5, m_row)->SetBorderTop(m_thin, -1);
    Span(kD, m_row, L, m_row)->SetBorderTop(m_thin, -1);
}

// Prepares the two rows of one line. It is also used for the empty lines at the end, so it writes
// no content and reads nothing from a task.
void TCoScheduleBook::FormatChartTaskRows(int r)
{
    const int r2 = r + 1;
    const int L = LastChartCol();
    Span(1, r, 5, r)->SetBorderTop(m_thin, -1);
    Span(1, r, 5, r2)->SetBorderLeft(m_thin, -1);
    TXlsCellMethod *gap = Span(6, r, 6, r2);
    gap->SetBorderLeft(m_thin, -1);
    gap->SetBorderRight(m_thin, -1);
    gap->SetMerge(true);
    gap->SetBackColor(Code(m_book->ColorGray40()));
    TXlsCellMethod *number = Span(1, r, 1, r2);
    number->SetMerge(true);
    number->SetHAlign(Code(m_book->HAlignCenter()));
    number->SetVAlign(Code(m_book->VAlignCenter()));
    Span(4, r, 4, r2)->SetMerge(true);
    Span(4, r, 4, r2)->SetVAlign(Code(m_book->VAlignCenter()));
    // With a comparison column 5 stays two cells, the compared quantity above and the current one
    // below, parted by a hair line. Otherwise both rows become one cell.
    if (m_comparison) {
        At(5, r2)->SetBorderTop(m_hair, -1);
    } else {
        Span(5, r, 5, r2)->SetMerge(true);
        Span(5, r, 5, r2)->SetVAlign(Code(m_book->VAlignCenter()));
    }
    Span(4, r, 4, r2)->SetHAlign(Code(m_book->HAlignCenter()));
    Span(5, r, 5, r2)->SetNumberFormat(QStringLiteral("#,##0.###"));
    Span(5, r, 5, r2)->SetShrinkToFit(true);
    Span(kD, r, L, r)->SetBorderTop(m_thin, -1);
    // Silver (192, 192, 192) is the palette's grey 25 %.
    const int silver = Code(m_book->ColorGray25());
    Span(kD, r2, L, r2)->SetBorderTop(m_hair, silver);
    if (L > kD)
        Span(kD + 1, r, L, r2)->SetBorderLeft(m_hair, silver);
    Span(kD, r, kD, r2)->SetBorderLeft(m_thin, -1);
    Span(L, r, L, r2)->SetBorderRight(m_thin, -1);
}

// Writes two rows and leaves m_row on the lower one, so the next call starts right below.
void TCoScheduleBook::WriteChartTaskRows(int Ordinal, TSlObj &Task)
{
    const int r = ++m_row;
    // Both heights are set before the bars are drawn at the end, because the bars take their
    // position and size from the cells.
    Height(r, 27);
    Height(r + 1, 27);
    FormatChartTaskRows(r);
    At(1, r)->SetText(QString::number(Ordinal));
    const bool full = m_mode == kBookFull;
    if (full)
        At(3, r)->SetText(KindName(Task));
    At(2, r)->SetText(WorkTypeName(Task));
    if (full) {
        At(4, r)->SetText(Task.Node ? Task.Node->TrTani : QString());
        const TTlObj &current = TaskKindData(m_core.Mode, Task);
        if (m_comparison) {
            At(5, r + 1)->SetDouble(StrToFloatSafe(current.Quantity));
            const TTlObj &compared = CompareKindData(m_core.Mode, Task);
            // The compared quantity appears only where its text differs from the current one, so
            // "5" and "5.0" count as different. A text that is not a number is written as it
            // stands.
            if (compared.Quantity != current.Quantity) {
                bool isNumber = false;
                const double v = compared.Quantity.toDouble(&isNumber);
                At(5, r)->SetValue(isNumber ? QVariant(v) : QVariant(compared.Quantity));
            }
            At(5, r)->SetFontRGB(Rgb(GetColorCoMemo(false)));
        } else {
            At(5, r)->SetDouble(StrToFloatSafe(current.Quantity));
        }
    }
    ++m_row;
    if (full)
        At(3, r + 1)->SetText(ItemName(Task));
    // The compared bars are drawn first, in the upper row of the pair; the current ones follow in
    // the lower row.
    if (m_comparison)
        AddTaskBars(Task, CompareKindData(m_core.Mode, Task), r, 1, PeriodList(Task, 1));
    AddTaskBars(Task, TaskKindData(m_core.Mode, Task), r, 0, PeriodList(Task, 0));
}

void TCoScheduleBook::CloseChartTable(int Count)
{
    while (Count < 10) {
        ++Count;
        Height(++m_row, 27);
        FormatChartTaskRows(m_row);
        At(1, m_row)->SetText(QString::number(Count));
        Height(++m_row, 27);
    }
    Height(++m_row, 27);
    Span(1, m_row, LastChartCol(), m_row)->SetBorderTop(m_thin, -1);
}

// m_row is not advanced here: the first note stands in the closing row and the second below it,
// and the approval box counts its rows from the first note.
void TCoScheduleBook::WriteChartNotes()
{
    At(kD, m_row)->SetText(
        QStringLiteral("「バーチャートは、土日、祝日%1期間を控除して表示されます、")
            .arg(QString()));
    At(kD, m_row + 1)
        ->SetText(QStringLiteral("これらの抑制期間は雨休率に含まれていますのでご注意下さい。」"));
}

void TCoScheduleBook::WriteApprovalBox()
{
    const int L = LastChartCol();
    const int c0 = L - 3;
    // On a chart that ends at column 20 or earlier the box starts one row lower. Without this its
    // first row would be the row of the second note.
    const int g = L <= 20 ? 1 : 0;
    const int across = Code(m_book->HAlignCenterAcrossSelection());
    // Keeps the top row of the box for the outer lines drawn after the loop. The box has six rows,
    // so it ends at first + 5.
    int first = 0;
    for (int step = 1; step <= 6; ++step) {
        Height(++m_row, 13.5);
        const int b = m_row + g;
        if (step == 1) {
            first = b;
            At(c0, b)->SetText(QStringLiteral("決裁"));
            At(c0, b)->SetFontSize(11);
            // Centres the text over the four columns without merging them; the half-width heads
            // below do the same over two.
            Span(c0, b, L, b)->SetHAlign(across);
        } else if (step == 2) {
            At(c0, b)->SetText(QStringLiteral("次長"));
            At(c0, b)->SetFontSize(11);
            At(L - 1, b)->SetText(QStringLiteral("課長"));
            At(L - 1, b)->SetFontSize(11);
            Span(c0, b, c0 + 1, b)->SetHAlign(across);
            Span(L - 1, b, L, b)->SetHAlign(across);
        }
        // Lines above the first three rows frame the title and the heads. The last four rows stay
        // open as one field, split in the middle by the line that starts in row 2.
        if (step <= 3)
            Span(c0, b, L, b)->SetBorderTop(m_thin, -1);
        if (step >= 2)
            At(L - 1, b)->SetBorderLeft(m_thin, -1);
    }
    const int last = first + 5;
    Span(c0, first, c0, last)->SetBorderLeft(m_thin, -1);
    Span(L, first, L, last)->SetBorderRight(m_thin, -1);
    Span(c0, last, L, last)->SetBorderBottom(m_thin, -1);
}

// ---------------------------------------------------------------- 工程表データ

void TCoScheduleBook::SetDataSheetColumns()
{
    const double widths[] = {2.75, 14.88, 20,  14.88, 7, 4.63, 8, 4.88, 5, 6,
                             4.5,  4.5,   4.5, 4.5,   5, 5,    4, 2,    2, 2};
    for (int c = 0; c < 20; ++c)
        m_sheet->SetColumnWidth(c + 1, widths[c]);
    const double period[] = {2, 5, 2, 2, 2, 2, 2, 2, 2};
    for (int k = 0; k < SchedulePeriodCount(); ++k)
        for (int i = 0; i < kPeriodCols; ++i)
            m_sheet->SetColumnWidth(kDataFirstPeriod + kPeriodCols * k + i, period[i]);
    m_sheet->SetColumnWidth(RemarksColumn(), 30);
}

// Each info row holds three pairs of caption and value, with captions in columns 2, 4 and 7. The
// merges of columns 5 to 6 and 9 to 11 mean that values go into columns 5 and 9.
void TCoScheduleBook::FormatInfoRow(int r)
{
    Height(r, 13.5);
    Span(5, r, 6, r)->SetMerge(true);
    Span(9, r, 11, r)->SetMerge(true);
    for (int c : {3, 5, 9})
        At(c, r)->SetHAlign(Code(m_book->HAlignRight()));
    for (int c : {2, 3, 4, 5, 7, 9})
        At(c, r)->SetIndent(1);
    Span(2, r, 11, r)->SetBorderTop(m_thin, -1);
    for (int c : {2, 3, 4, 5, 7, 8, 9})
        At(c, r)->SetBorderLeft(m_thin, -1);
    At(11, r)->SetBorderRight(m_thin, -1);
    const int32_t grey = Rgb(GetColorCoGray());
    const int32_t shown = Rgb(GetColorBackOnlyDisplay(false));
    At(2, r)->SetBackRGB(grey);
    At(4, r)->SetBackRGB(grey);
    Span(7, r, 8, r)->SetBackRGB(grey);
    At(3, r)->SetBackRGB(shown);
    Span(5, r, 6, r)->SetBackRGB(shown);
}

// Works with fixed rows 1 to 9 and therefore needs m_row to be 0 on entry. It sets m_row itself to
// 9, the row that closes the block.
void TCoScheduleBook::WriteDataSheetInfo()
{
    TXMLTag &doc = m_core.Doc;
    TXMLNode *mirror = Mirror(doc);
    const TCoScheduleInfo &info = m_core.Info;
    Height(++m_row, 13.5);
    Height(++m_row, 13.5);
    At(2, 2)->SetText(QStringLiteral("≪工事情報等≫"));
    At(2, 2)->SetFontSize(9);
    Span(2, 2, 11, 2)->SetBorderTop(m_thin, -1);
    At(2, 2)->SetBorderLeft(m_thin, -1);
    At(11, 2)->SetBorderRight(m_thin, -1);
    m_row = 4;
    Height(3, 13.5);
    Span(2, 3, 2, 4)->SetMerge(true);
    Span(3, 3, 11, 4)->SetMerge(true);
    At(2, 3)->SetIndent(1);
    At(3, 3)->SetIndent(1);
    // For a revision the number format adds the note to whatever name the cell holds, so the
    // cell's value stays the plain name. "@" stands for the text itself.
    if (m_core.Mode.Revision > 0)
        At(3, 3)->SetNumberFormat(
            QStringLiteral("@ \"%1\"")
                .arg(LCMapStr(QStringLiteral("(変更 第%1回)").arg(m_core.Mode.Revision),
                              kMapFullWidth)));
    Span(2, 3, 11, 3)->SetBorderTop(m_thin, -1);
    Span(2, 3, 2, 4)->SetBorderLeft(m_thin, -1);
    Span(3, 3, 3, 4)->SetBorderLeft(m_thin, -1);
    Span(11, 3, 11, 4)->SetBorderRight(m_thin, -1);
    Span(2, 3, 2, 4)->SetBackRGB(Rgb(GetColorCoGray()));
    Span(3, 3, 11, 4)->SetBackRGB(Rgb(GetColorBackOnlyDisplay(false)));
    At(2, 3)->SetText(QStringLiteral("工事名称"));
    At(3, 3)->SetText(doc.ReadString(mirror, QStringLiteral("工事名")));

    // Reads the 施工日数 of the named node at level 4. If the node is missing, an empty text is
    // converted instead.
    const auto days = [&](const QString &name) {
        TXMLNode *e = FindTaskNodes(doc, name, 4, nullptr);
        return double(StrToIntSafe(e ? doc.ReadString(e, QStringLiteral("施工日数")) : QString()));
    };
    // An invalid date leaves the cell empty, but the cell still gets its format.
    const auto date = [&](int r, const QDate &d) {
        TXlsCellMethod *cell = At(5, r);
        if (d.isValid())
            cell->SetDouble(DateSerial(d));
        cell->SetNumberFormat(QStringLiteral("YYYY年M月D日"));
        cell->SetHAlign(Code(m_book->HAlignCenter()));
    };
    const auto value = [&](int c, int r, const QVariant &v, const QString &format, TColor fill) {
        TXlsCellMethod *cell = At(c, r);
        cell->SetValue(v);
        if (!format.isEmpty())
            cell->SetNumberFormat(format);
        cell->SetBackRGB(Rgb(fill));
    };
    const QString dayFormat = QStringLiteral("#0 日");
    for (int r = 5; r <= 8; ++r)
        FormatInfoRow(r);
    // Row 5
    At(2, 5)->SetText(QStringLiteral("事業区分"));
    At(3, 5)->SetText(doc.ReadString(mirror, QStringLiteral("事業区分")));
    At(3, 5)->SetHAlign(Code(m_book->HAlignCenter()));
    At(4, 5)->SetText(QStringLiteral("工期 自"));
    date(5, info.PeriodStart);
    At(7, 5)->SetText(QStringLiteral("準備工(日数)"));
    value(9, 5, days(QStringLiteral("準備工")), dayFormat, GetColorCoYellow());
    // Row 6
    At(2, 6)->SetText(QStringLiteral("工事区分"));
    At(3, 6)->SetText(doc.ReadString(mirror, QStringLiteral("工事区分")));
    At(3, 6)->SetHAlign(Code(m_book->HAlignCenter()));
    At(4, 6)->SetText(QStringLiteral("工期 至"));
    date(6, info.PeriodEnd);
    At(7, 6)->SetText(QStringLiteral("後片付け工(日数)"));
    value(9, 6, days(QStringLiteral("後片付け工")), dayFormat, GetColorCoYellow());
    // Row 7
    At(2, 7)->SetText(QStringLiteral("直接工事費(円)"));
    value(3, 7, Number(doc.ReadString(mirror, QStringLiteral("直接工事費"))),
          QStringLiteral("#,##0 円"), GetColorCoYellow());
    At(4, 7)->SetText(QStringLiteral("工期日数(至-自)"));
    At(5, 7)->SetDouble(info.ContractDays);
    At(5, 7)->SetNumberFormat(dayFormat);
    At(7, 7)->SetText(QStringLiteral("雨休率(係数)"));
    value(9, 7, Number(doc.ReadString(mirror, QStringLiteral("雨休率"))), QStringLiteral("#0.00"),
          GetColorCoYellow());
    At(9, 7)->SetIndent(2);
    // Row 8
    At(2, 8)->SetText(QStringLiteral("算定式による日数"));
    value(3, 8, double(StrToIntSafe(m_labels.CalcDay)), dayFormat, GetColorCoPink());
    At(4, 8)->SetText(QStringLiteral("工程表工期日数"));
    // The length of the planned work runs from the earliest to the latest day found in the tasks,
    // both included: 3 April to 12 April is 10 days. If either bound is invalid, 0 is shown.
    QDate earliest, latest;
    GetBounds(m_core.Tasks, m_core.Mode, earliest, info.PeriodStart, latest, false);
    value(5, 8,
          earliest.isValid() && latest.isValid() ? double(DaysInclusive(latest, earliest)) : 0.0,
          dayFormat, GetColorCoPink());
    At(5, 8)->SetFontStyle(Code(m_book->FontStyleItalic()));
    At(7, 8)->SetText(QStringLiteral("≪工期判定≫"));
    value(9, 8, m_labels.Result, QString(), GetColorCoPink());
    At(9, 8)->SetHAlign(Code(m_book->HAlignCenter()));
    At(9, 8)->SetFontColor(
        Code(m_labels.ResultRed ? m_book->ColorRed() : m_book->ColorAutomatic()));
    m_row = 9;
    Height(9, 13.5);
    Span(2, 9, 11, 9)->SetBorderTop(m_thin, -1);
}

// Fills four rows starting below the info block. With the block ending at row 9 these are rows 10
// to 13, and the first task goes to row 14.
void TCoScheduleBook::WriteDataSheetHeader()
{
    const int h0 = m_row + 1;
    const int M = RemarksColumn();
    const int h3 = h0 + 3;
    // Each entry gives the column, the row below the first heading row and the text. Every text
    // sits in the top left cell of its later merge, the cell whose content survives.
    const struct
    {
        int col, row;
        const char16_t *text;
    } texts[] = {
        {1, 0, u"№"},
        {2, 0, u"工種"},
        {3, 0, u"上段：種別\n下段：細別"},
        {4, 0, u"規格"},
        {6, 0, u"単位"},
        {7, 0, u"金額"},
        {8, 0, u"数量"},
        {9, 0, u"1班当り"},
        {9, 1, u"日当り作業量"},
        {10, 1, u"標準作業日数"},
        {11, 1, u"雨休日"},
        {11, 2, u"合計"},
        {12, 2, u"雨休率\nによる"},
        {13, 2, u"現場\n閉所日"},
        {14, 2, u"気象\nによる"},
        {15, 0, u"設定残日数"},
        {16, 0, u"雨休率"},
        {17, 0, u"抑制期間"},
        {18, 0, u"供用"},
        {18, 1, u"①"},
        {19, 1, u"②"},
        {20, 1, u"③"},
    };
    for (const auto &t : texts)
        At(t.col, h0 + t.row)->SetText(QString::fromUtf16(t.text));
    At(M, h0)->SetText(QStringLiteral("摘要"));
    const int center = Code(m_book->HAlignCenter());
    const int across = Code(m_book->HAlignCenterAcrossSelection());
    Span(1, h0, M, h3)->SetHAlign(center);
    for (int c : {1, 2, 3, 6, 7, 8, 15, 16, 17, M})
        Span(c, h0, c, h3)->SetMerge(true);
    Span(4, h0, 5, h3)->SetMerge(true);
    // The group headings are centred across their columns without a merge, which leaves the cells
    // below them free for their own merges.
    Span(9, h0, 14, h0)->SetHAlign(across);
    Span(18, h0, 20, h0)->SetHAlign(across);
    for (int c : {9, 10, 18, 19, 20})
        Span(c, h0 + 1, c, h3)->SetMerge(true);
    Span(11, h0 + 1, 14, h0 + 1)->SetMerge(true);
    for (int c = 11; c <= 14; ++c)
        Span(c, h0 + 2, c, h3)->SetMerge(true);
    Span(1, h0, M, h3)->SetWrapText(true);
    Span(1, h0, M, h0)->SetBorderTop(m_thin, -1);
    Span(1, h0, 21, h3)->SetBorderLeft(m_thin, -1);
    Span(9, h0 + 1, 14, h0 + 1)->SetBorderTop(m_thin, -1);
    Span(18, h0 + 1, 20, h0 + 1)->SetBorderTop(m_thin, -1);
    Span(11, h0 + 2, 14, h0 + 2)->SetBorderTop(m_thin, -1);
    Span(19, h0 + 1, 20, h3)->SetBorderLeft(m_hair, -1);
    Span(M, h0, M, h3)->SetBorderLeft(m_thin, -1);
    Span(M, h0, M, h3)->SetBorderRight(m_thin, -1);
    // The order of these heads is the order of the columns in a period's block. WriteDataTaskRows
    // addresses them by the same offsets, 0 for 開始 up to 8 for 終了, so the two must change
    // together.
    static const char16_t *const periodHeads[kPeriodCols] = {
        u"開始", u"日数", u"加算", u"班数", u"クリ", u"日補", u"雨休", u"他", u"終了"};
    for (int k = 1; k <= SchedulePeriodCount(); ++k) {
        const int b = kDataFirstPeriod + kPeriodCols * (k - 1);
        At(b, h0)->SetText(QStringLiteral("期間%1").arg(k));
        Span(b, h0, b + 8, h0)->SetHAlign(across);
        for (int i = 0; i < kPeriodCols; ++i) {
            TXlsCellMethod *head = Span(b + i, h0 + 1, b + i, h3);
            head->SetMerge(true);
            head->SetTextTurn(90); // the narrow columns read upwards
            At(b + i, h0 + 1)->SetText(QString::fromUtf16(periodHeads[i]));
        }
        Span(b, h0 + 1, b + 8, h0 + 1)->SetBorderTop(m_thin, -1);
        Span(b, h0 + 1, b, h3)->SetBorderLeft(m_thin, -1);
        Span(b + 1, h0 + 1, b + 8, h3)->SetBorderLeft(m_hair, -1);
    }
    const TCoScheduleMode &mode = m_core.Mode;
    // The legend above the remarks column says which value is in the upper and which in the lower
    // row. It is written for revisions and for modes other than the plan mode; a Mode not listed
    // gives two empty lines.
    if (mode.Revision > 0 || !IsPlanMode(mode)) {
        QString upper, lower;
        switch (mode.Mode) {
        case 1:
            upper = QStringLiteral("上段 ： 前回");
            lower = QStringLiteral("下段 ： 今回");
            break;
        case 2:
            upper = QStringLiteral("上段 ： 当初");
            lower = QStringLiteral("下段 ： 今回");
            break;
        case 4:
            upper = QStringLiteral("上段 ： 今回");
            lower = QStringLiteral("下段 ： 実績");
            break;
        case 5:
            upper = QStringLiteral("上段 ： 当初");
            lower = QStringLiteral("下段 ： 実績");
            break;
        default:
            break;
        }
        At(M, h0 - 2)->SetText(upper);
        At(M, h0 - 2)->SetHAlign(Code(m_book->HAlignRight()));
        // The legend uses the colours that the task rows use for their compared and current
        // values.
        At(M, h0 - 2)->SetFontRGB(Rgb(GetColorCoMemo(false)));
        At(M, h0 - 1)->SetText(lower);
        At(M, h0 - 1)->SetHAlign(Code(m_book->HAlignRight()));
        At(M, h0 - 1)->SetFontRGB(Rgb(GetColorCoNum(false)));
    }
    Span(1, h0, M, h3)->SetBackRGB(Rgb(GetColorCoGray()));
    for (int r = h0; r <= h3; ++r)
        Height(r, 13.5);
    m_row = h3;
}

// Formats the pair of rows for one item before any value is written. Which cells are merged here
// decides in which row WriteDataTaskRows may put a value.
void TCoScheduleBook::FormatDataTaskRows(int r)
{
    const int r2 = r + 1;
    const int M = RemarksColumn();
    const bool plan = IsPlanMode(m_core.Mode);
    const int silver = Code(m_book->ColorGray25());
    Span(1, r, M, r)->SetBorderTop(m_thin, -1);
    Span(1, r, 21, r2)->SetBorderLeft(m_thin, -1);
    Span(M, r, M, r2)->SetBorderLeft(m_thin, -1);
    Span(M, r, M, r2)->SetBorderRight(m_thin, -1);
    Span(19, r, 20, r2)->SetBorderLeft(m_hair, -1);
    Span(7, r2, M, r2)->SetBorderTop(m_hair, silver);
    const int center = Code(m_book->HAlignCenter());
    const int right = Code(m_book->HAlignRight());
    const int vcenter = Code(m_book->VAlignCenter());
    TXlsCellMethod *number = Span(1, r, 1, r2);
    number->SetMerge(true);
    number->SetHAlign(center);
    number->SetVAlign(vcenter);
    Span(4, r, 5, r2)->SetMerge(true);
    At(4, r)->SetVAlign(vcenter);
    At(4, r)->SetHAlign(Code(m_book->HAlignLeft()));
    Span(4, r, 4, r + 3)->SetWrapText(true);
    for (int c = 6; c <= 20; ++c) {
        Span(c, r, c, r2)->SetVAlign(vcenter);
        // These columns can hold a compared value above the current one and so stay two cells
        // during a comparison. Column 9 counts among them only outside the plan mode, as the plan
        // shows a single daily amount. Other columns from 6 to 20 are merged in any case.
        const bool twoValues = (c == 7 || c == 8 || (c >= 10 && c <= 16) || (c == 9 && !plan));
        if (!(m_comparison && twoValues))
            Span(c, r, c, r2)->SetMerge(true);
    }
    At(6, r)->SetHAlign(center);
    Span(8, r, 16, r2)->SetHAlign(right);
    Span(17, r, 20, r2)->SetHAlign(center);
    Span(18, r, 20, r2)->SetShrinkToFit(true);
    At(M, r)->SetHAlign(Code(m_book->HAlignLeft()));
    Span(M, r, M, r + 3)->SetWrapText(true);
    Span(M, r, M, r2)->SetMerge(true);
    const struct
    {
        int first, last;
        const char *format;
    } formats[] = {{7, 7, "#,##0"},   {8, 8, "#,##0.###"}, {9, 9, "#,##0.##"},
                   {10, 10, "#0.00"}, {11, 14, "#,##0"},   {15, 16, "#0.00"}};
    for (const auto &f : formats)
        Span(f.first, r, f.last, r2)->SetNumberFormat(QString::fromLatin1(f.format));
    const int32_t shown = Rgb(GetColorBackOnlyDisplay(false));
    Span(1, r, 1, r2)->SetBackRGB(Rgb(GetColorCoGray()));
    Span(2, r, 6, r2)->SetBackRGB(shown);
    Span(11, r, 12, r2)->SetBackRGB(shown);
    Span(15, r, 15, r2)->SetBackRGB(shown);
    for (int k = 1; k <= SchedulePeriodCount(); ++k) {
        const int b = kDataFirstPeriod + kPeriodCols * (k - 1);
        // A period's block follows the same rule: nine merged cells without a comparison, two rows
        // of nine with one.
        for (int i = 0; i < kPeriodCols; ++i)
            if (!m_comparison)
                Span(b + i, r, b + i, r2)->SetMerge(true);
        Span(b, r, b + 8, r2)->SetVAlign(vcenter);
        Span(b, r, b + 8, r2)->SetShrinkToFit(true);
        Span(b, r, b, r2)->SetHAlign(center);
        Span(b + 1, r, b + 1, r2)->SetHAlign(right);
        Span(b + 1, r, b + 1, r2)->SetNumberFormat(QStringLiteral("#0.00"));
        Span(b + 2, r, b + 4, r2)->SetHAlign(right);
        Span(b + 6, r, b + 8, r2)->SetHAlign(center);
        Span(b, r, b, r2)->SetBorderLeft(m_thin, -1);
        Span(b + 1, r, b + 8, r2)->SetBorderLeft(m_hair, -1);
        Span(b, r2, b + 8, r2)->SetBorderTop(m_hair, silver);
        Span(b + 6, r, b + 8, r2)->SetBackRGB(shown);
    }
}

void TCoScheduleBook::WriteDataTaskRows(int Ordinal, int EditorRow, TSlObj &Task)
{
    const int r = ++m_row;
    // B is the offset of the row for current values: 0 without a comparison, where the two rows
    // are merged and the upper cell holds the value, and 1 with one.
    const int B = m_comparison ? 1 : 0;
    const bool plan = IsPlanMode(m_core.Mode);
    TTlObj &cur = TaskKindData(m_core.Mode, Task);
    TTlObj &cmp = CompareKindData(m_core.Mode, Task);
    Height(r, 13.5);
    FormatDataTaskRows(r);
    At(1, r)->SetText(QString::number(Ordinal));
    At(3, r)->SetText(KindName(Task));
    At(2, r)->SetText(WorkTypeName(Task));
    At(4, r)->SetText(Task.Node ? Task.Node->TrKika : QString());
    At(6, r)->SetText(Task.Node ? Task.Node->TrTani : QString());
    // The compared value above the current one where they differ.
    const auto pattern = [&](int c, const QString &compared, const QString &current,
                             const QVariant &comparedValue, const QVariant &currentValue) {
        if (m_comparison && compared != current)
            At(c, r)->SetValue(comparedValue);
        At(c, r + B)->SetValue(currentValue);
    };
    const auto numbers = [&](int c, const QString &compared, const QString &current) {
        pattern(c, compared, current, Number(compared), Number(current));
    };
    pattern(7, cmp.Amount, cur.Amount, cmp.Amount, cur.Amount);
    numbers(8, cmp.Quantity, cur.Quantity);
    // In the plan mode the daily amount has one merged cell. It is written to the upper row
    // whatever B is, and only if it is filled.
    if (plan) {
        if (!cur.DailyAmount.isEmpty())
            At(9, r)->SetValue(Number(cur.DailyAmount));
    } else {
        numbers(9, cmp.DailyAmount, cur.DailyAmount);
    }
    numbers(10, cmp.StdDays, cur.StdDays);
    // The four members are in the order of columns 11 to 14, so the index serves both as offset
    // and as choice of member.
    const QString TTlObj::*rain[] = {&TTlObj::RainTotal, &TTlObj::RainByRate, &TTlObj::SiteClosure,
                                     &TTlObj::Weather};
    for (int i = 0; i < 4; ++i)
        pattern(11 + i, cmp.*rain[i], cur.*rain[i], FloatCellValue(cmp.*rain[i], cur.*rain[i]),
                FloatCellValue(cur.*rain[i], QString()));
    numbers(15, cmp.DaysLeft, cur.DaysLeft);
    numbers(16, cmp.RainRate, cur.RainRate);
    At(17, r)->SetText(cur.Holiday == u"1" ? QStringLiteral("レ") : QString());
    At(17, r)->SetFontStyle(Code(m_book->FontStyleBold()));
    for (int i = 0; i < 3; ++i)
        if (!cur.Usage[i].isEmpty())
            At(18 + i, r)->SetDouble(StrToIntSafe(cur.Usage[i]));

    // Fonts and fills as the editor's data sheet shows them.
    const int32_t memo = Rgb(GetColorCoMemo(false));
    const int32_t num = Rgb(GetColorCoNum(false));
    const int32_t shown = Rgb(GetColorBackOnlyDisplay(false));
    const int32_t remain = Rgb(GetColorCoRemainBack());
    for (int c = 7; c <= 16; ++c) {
        // The single daily amount of the plan mode gets its colour in the upper row, and the
        // general rule for two rows is passed over.
        if (c == 9 && plan) {
            At(9, r)->SetFontRGB(num);
            continue;
        }
        if (m_comparison)
            At(c, r)->SetFontRGB(memo);
        At(c, r + B)->SetFontRGB(num);
    }
    TSheet *data = m_core.Data;
    // Gives the editor's cell in the same row, or null when there is no data sheet or the position
    // lies outside it. The helpers below treat null as neither protected nor coloured.
    const auto cell = [&](int col) -> const TCellObj * {
        return data && EditorRow <= data->GetRowCount() && col <= data->GetColCount()
                   ? data->GetCell(col, EditorRow, 0)
                   : nullptr;
    };
    const auto isProtected = [&](int col) {
        const TCellObj *c = cell(col);
        return c && c->Protect != 0;
    };
    const auto ownBack = [&](int col) {
        const TCellObj *c = cell(col);
        return c && c->BackColor != -1;
    };
    // The fills follow the state of the editor's cells, and a later fill replaces an earlier one.
    // A daily amount in the plan mode that is protected and also has its own colour ends up in the
    // second fill.
    if (isProtected(kColQuantity))
        Span(8, r, 8, r + 1)->SetBackRGB(shown);
    if (isProtected(kColDaily))
        Span(9, r, 9, r + 1)->SetBackRGB(shown);
    if (plan && ownBack(kColDaily))
        Span(9, r, 9, r + 1)->SetBackRGB(remain);
    if (isProtected(kColStdDays))
        Span(10, r, 10, r + 1)->SetBackRGB(shown);
    if (const TCellObj *c = cell(kColRainByRate); c && c->BackColor == kColorDisabledBack)
        Span(12, r, 12, r + 1)->SetBackRGB(Rgb(GetColorBackOnlyDisplayDark()));
    if (ownBack(kColDaysLeft))
        Span(15, r, 15, r + 1)->SetBackRGB(remain);
    if (ownBack(kColRainRate))
        Span(16, r, 16, r + 1)->SetBackRGB(remain);

    for (int k = 1; k <= SchedulePeriodCount(); ++k) {
        TDtObj *p = cur.Periods ? cur.Periods->FindPeriod(k, false) : nullptr;
        // Without a current period the block stays as it was formatted, and the compared data is
        // not looked at.
        if (!p)
            continue;
        TDtObj *q = cmp.Periods ? cmp.Periods->FindPeriod(k, false) : nullptr;
        const int b = kDataFirstPeriod + kPeriodCols * (k - 1);
        // Writes one integer field of the period at offset i. With a comparison, an empty text
        // before and "3" now give "-" above 3, and equal texts give an empty cell above 3.
        const auto ints = [&](int i, const QString TDtObj::*field) {
            const QString current = p->*field;
            const QString compared = q ? q->*field : QString();
            if (m_comparison && q && compared != current)
                At(b + i, r)->SetValue(IntCellValue(compared, current));
            At(b + i, r + B)->SetValue(IntCellValue(current, QString()));
        };
        ints(0, &TDtObj::Start);
        {
            const QString compared = q ? q->Days : QString();
            // The days can have decimals, so they take the same path as the other fields but are
            // converted as floating-point numbers.
            if (m_comparison && q && compared != p->Days)
                At(b + 1, r)->SetValue(FloatCellValue(compared, p->Days));
            At(b + 1, r + B)->SetValue(FloatCellValue(p->Days, QString()));
        }
        ints(2, &TDtObj::Added);
        ints(3, &TDtObj::Crews);
        ints(4, &TDtObj::Critical);
        ints(5, &TDtObj::DayCorrection);
        {
            // The rain days are not read from a field but worked out from the data set and the
            // period, each side from its own set.
            const QString current = PeriodRainDays(cur, *p);
            const QString compared = q ? PeriodRainDays(cmp, *q) : QString();
            if (m_comparison && q && compared != current)
                At(b + 6, r)->SetValue(IntCellValue(compared, current));
            At(b + 6, r + B)->SetValue(IntCellValue(current, QString()));
        }
        ints(7, &TDtObj::Other);
        ints(8, &TDtObj::End);
        Span(b, r + B, b + 8, r + B)->SetFontRGB(num);
        // b is the column in the workbook, while this is the matching column of the editor's
        // sheet; the two layouts differ.
        const int editorStart = PeriodCol(k, pcStart);
        if (isProtected(editorStart)) {
            Span(b, r, b, r + 1)->SetBackRGB(shown);
            // A protected start whose font is not the usual number colour takes the remain font in
            // both rows. For a comparison the upper row is set back to the compared colour at the
            // end of the loop.
            if (const TCellObj *c = cell(editorStart); c && c->FontColor != kColorNumber)
                Span(b, r, b, r + 1)->SetFontRGB(Rgb(GetColorCoRemainFont()));
        } else if (ownBack(editorStart)) {
            Span(b, r, b, r + 1)->SetBackRGB(remain);
        }
        // Pairs the offset in the workbook's block with the editor's cell that carries the colour:
        // days at 1, crews at 3 and rain days at 6.
        const std::pair<int, TPeriodCell> marked[] = {{1, pcDays}, {3, pcCrews}, {6, pcRain}};
        for (const auto &[i, pc] : marked)
            if (ownBack(PeriodCol(k, pc)))
                Span(b + i, r, b + i, r + 1)->SetBackRGB(remain);
        // Has to stay after the font calls above, which also reach the upper row.
        if (m_comparison)
            Span(b, r, b + 8, r)->SetFontRGB(memo);
    }
    At(RemarksColumn(), r)->SetText(cur.Remarks);
    // Only now does m_row move to the lower row, so the next item starts in the row after it.
    Height(++m_row, 13.5);
    At(3, r + 1)->SetText(ItemName(Task));
}

// ---------------------------------------------------------------- 供用日数算出シート

void TCoScheduleBook::SetUsageSheetColumns()
{
    const double widths[] = {5, 18.38, 18.38, 6.63, 18, 5, 5, 18, 5, 15, 15, 15, 18.88};
    for (int c = 0; c < 13; ++c)
        m_sheet->SetColumnWidth(c + 1, widths[c]);
    m_sheet->SetPrintTitleRows(QStringLiteral("$%1:$%2").arg(1).arg(4));
}

// Works with the fixed rows 1 to 5 and sets m_row to 5, so the first item lands in row 6.
void TCoScheduleBook::WriteUsageSheetHeader()
{
    const int center = Code(m_book->HAlignCenter());
    const int32_t grey = Rgb(GetColorCoGray());
    At(1, 1)->SetText(kUsageSheetName);
    At(1, 1)->SetIndent(1);
    At(1, 1)->SetFontSize(16);
    for (int r = 1; r <= 3; ++r)
        Height(r, 15.75);
    Height(4, 24);
    Height(5, 24);
    Span(1, 4, 13, 4)->SetBorderTop(m_thin, -1);
    At(1, 4)->SetBorderLeft(m_thin, -1);
    Span(1, 4, 13, 4)->SetBorderRight(m_thin, -1);
    Span(1, 4, 13, 4)->SetHAlign(center);
    Span(5, 4, 9, 4)->SetHAlign(Code(m_book->HAlignCenterAcrossSelection()));
    const struct
    {
        int col;
        const char16_t *text;
    } heads[] = {{1, u"№"},
                 {2, u"項目"},
                 {3, u"規格"},
                 {4, u"鋼矢板\r\n等の賃\r\n料期間"},
                 {5, u"対象項目の期間"},
                 {10, u"供用日数"},
                 {11, u"供用月数"},
                 {12, u"実作業日数\r\n（参考）"},
                 {13, u"備考"}};
    for (const auto &h : heads)
        At(h.col, 4)->SetText(QString::fromUtf16(h.text));
    Span(1, 4, 13, 4)->SetBackRGB(grey);
    At(1, 5)->SetBorderLeft(m_thin, -1);
    Span(1, 5, 13, 5)->SetBorderRight(m_thin, -1);
    Span(1, 5, 13, 5)->SetBorderBottom(m_thin, -1);
    Span(5, 5, 6, 5)->SetBorderTop(m_thin, -1);
    Span(8, 5, 9, 5)->SetBorderTop(m_thin, -1);
    At(5, 5)->SetBorderRight(m_hair, -1);
    At(8, 5)->SetBorderRight(m_hair, -1);
    Span(1, 5, 13, 5)->SetHAlign(center);
    At(5, 5)->SetText(QStringLiteral("種別、細別"));
    At(6, 5)->SetText(QStringLiteral("開始"));
    At(8, 5)->SetText(QStringLiteral("種別、細別"));
    At(9, 5)->SetText(QStringLiteral("終了"));
    Span(1, 5, 13, 5)->SetBackRGB(grey);
    // Columns without a second heading are merged over both rows. Columns 5 to 9 stay apart, since
    // row 4 holds their common heading and row 5 the single ones.
    for (int c : {1, 2, 3, 4, 10, 11, 12, 13})
        Span(c, 4, c, 5)->SetMerge(true);
    m_row = 5;
}

// Serves filled and empty lines alike, so it sets only the look of the row. The formats add the
// units 日間 and ヶ月 to the display and leave the values numeric for the formulas.
void TCoScheduleBook::FormatUsageRow(int r)
{
    Height(r, 48);
    At(1, r)->SetBorderLeft(m_thin, -1);
    Span(1, r, 13, r)->SetBorderRight(m_thin, -1);
    Span(1, r, 13, r)->SetBorderBottom(m_thin, -1);
    At(5, r)->SetBorderRight(m_hair, -1);
    At(8, r)->SetBorderRight(m_hair, -1);
    At(1, r)->SetBackRGB(Rgb(GetColorCoGray()));
    Span(5, r, 12, r)->SetBackRGB(Rgb(GetColorBackOnlyDisplay(false)));
    Span(1, r, 13, r)->SetHAlign(Code(m_book->HAlignCenter()));
    At(5, r)->SetHAlign(Code(m_book->HAlignLeft()));
    At(8, r)->SetHAlign(Code(m_book->HAlignLeft()));
    At(10, r)->SetNumberFormat(QStringLiteral("0\"日間\""));
    At(11, r)->SetNumberFormat(QStringLiteral("#0.00\"ヶ月\""));
    At(12, r)->SetNumberFormat(QStringLiteral("0\"日間\""));
    for (int c : {2, 3, 5, 8, 13})
        At(c, r)->SetWrapText(true);
}

int TCoScheduleBook::WriteUsageRows()
{
    // The order matters for more than looks: CollectUsageItems lists the items in the order of
    // their first use and keeps the earlier task on a tie.
    m_copies.SortByOrder();
    std::vector<TSlObj *> tasks;
    for (int i = 0; i < m_copies.Count(); ++i)
        tasks.push_back(m_copies[i]);
    TUDnList list;
    CollectUsageItems(m_core.Mode, tasks, m_core.Doc, list);
    const auto names = [&](const TSlObj *task) {
        // Kind and item name stand on two lines of one cell; an item without a task gives an empty
        // text.
        return task ? KindName(*task) + QStringLiteral("\r\n") + ItemName(*task) : QString();
    };
    int count = 0;
    for (int i = 0; i < list.Count() && !Aborted(); ++i) {
        Step(i, list.Count());
        const TUDnItem &item = *list[i];
        const int r = ++m_row;
        // Counts only the rows really written, so that after an abort the footer goes on with the
        // right number.
        ++count;
        FormatUsageRow(r);
        At(1, r)->SetDouble(count);
        At(2, r)->SetText(item.Item);
        At(3, r)->SetText(item.Spec);
        At(4, r)->SetText(StrToIntSafe(item.Rent) > 0 ? QStringLiteral("レ") : QString());
        At(4, r)->SetFontStyle(Code(m_book->FontStyleBold()));
        At(13, r)->SetText(item.Remarks);
        At(5, r)->SetText(names(item.FirstTask));
        const int start = item.FirstPeriod ? StrToIntSafe(item.FirstPeriod->EffStart) : 0;
        const int end = item.LastPeriod ? StrToIntSafe(item.LastPeriod->End) : 0;
        // The days as numbers, so that the formulas read them whatever the reader.
        At(6, r)->SetDouble(start);
        At(7, r)->SetText(QStringLiteral("～"));
        At(8, r)->SetText(names(item.LastTask));
        At(9, r)->SetDouble(end);
        const int days = UsageDays(item);
        // The days stay a formula over the two day cells, so a later change of start or end
        // carries through. The result worked out here is passed along with it: 5 to 20 gives 16.
        At(10, r)->SetFormula(QStringLiteral("%1-%2+1").arg(XlsCellRef(9, r), XlsCellRef(6, r)),
                              QString::number(days));
        // The months come from an average month of 365 / 12 days: 73 days are 2.4 months. No
        // result is passed, so the value appears once the sheet is recalculated.
        At(11, r)->SetFormula(QStringLiteral("ROUND(%1/(365/12),2)").arg(XlsCellRef(10, r)),
                              QString());
        // Written as a fixed number, so unlike the two cells before it, it does not follow later
        // changes of the day cells.
        At(12, r)->SetDouble(ActualWorkDays(days, m_core.Info.Rate));
    }
    return count;
}

void TCoScheduleBook::WriteUsageFooter(int Count)
{
    while (Count < 10) {
        ++Count;
        const int r = ++m_row;
        FormatUsageRow(r);
        At(1, r)->SetDouble(Count);
        At(7, r)->SetText(QStringLiteral("～"));
    }
    Height(++m_row, 15.75);
    Height(++m_row, 15.75);
    At(1, m_row)->SetText(
        QStringLiteral("※実作業日数（参考）＝（供用日数）÷（１＋雨休率）　▼小数点以下切り上げ"));
}

} // namespace zq
