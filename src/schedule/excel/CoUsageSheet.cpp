// The usage-days sheet of the schedule editor and its stored texts.
#include "schedule/excel/CoUsageSheet.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/NumberFormat.h"
#include "foundation/XMLTag.h"
#include "schedule/editor/CoEditCore.h"
#include "schedule/editor/CoEditSheets.h"
#include "schedule/excel/CoScheduleBook.h"
#include "schedule/model/CoLibData.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetStart.h"

namespace zq {

using namespace CellCode;
using namespace coudn;
using namespace sched;

namespace {

// The item a data row stands for (the usage list owns it).
struct TUsageRow : TListAttachment
{
    // Borrows the item without copying it, so the item in the list must outlive the row that
    // carries this link.
    explicit TUsageRow(TUDnItem *item)
        : Item(item)
    {
    }
    TUDnItem *Item;
};

// Layout of one column: Build applies it to the header rows and to the first data row, whose cell
// formats Load then hands on to the rows it inserts.
struct TUsageCol
{
    Extended Width;
    const char16_t *Head1;
    const char16_t *Head2; // null: the first row's text over both rows
    // Pattern for the shown text, applied in SetCell; null shows the value as it is.
    const char16_t *Format;
    int Input;
    int Wrap;
};

// Entry c - 1 describes column c, so the order must follow the kCol constants. Columns 4 to 8 have
// a Head2 and share one heading in the first row, taken from column 4; the Head1 of columns 5 to 8
// is not read.
const TUsageCol kUsageCols[kCols] = {
    {18.38, u"項目", nullptr, nullptr, 48, 20},
    {18.38, u"規格", nullptr, nullptr, 48, 20},
    {6.63, u"鋼矢板\r\n等の賃\r\n料期間", nullptr, nullptr, 0, 0},
    {18, u"対象項目の期間", u"種別、細別", nullptr, 0, 0},
    {5, u"", u"開始", u"#,##0", 0, 0},
    {5, u"", u"", nullptr, 0, 0},
    {18, u"", u"種別、細別", nullptr, 0, 0},
    {5, u"", u"終了", u"#,##0", 0, 0},
    {15, u"供用日数", nullptr, u"#,##0 日間", 0, 0},
    {15, u"供用月数", nullptr, u"#,##0.00ヶ月", 0, 0},
    {15, u"実作業日数\r\n（参考）", nullptr, u"#,##0 日間", 0, 0},
    {18.88, u"備考", nullptr, nullptr, 54, 20},
};

const QString kUsageElement = QStringLiteral("供用");
// Save pairs these names with the item's texts by index, so both arrays must keep the same order.
const QString kTextNames[4] = {QStringLiteral("項目"), QStringLiteral("規格"),
                               QStringLiteral("賃料"), QStringLiteral("備考")};

// Two lines, the kind name above the task's own name; an empty text when there is no task or it
// has no node, which leaves the cell blank.
QString TaskLines(const TCoEditCore &core, const TSlObj *task)
{
    if (!task || !task->Node)
        return QString();
    return core.KindName(*task) + QStringLiteral("\r\n") + task->Node->TrNam;
}

} // namespace

// A month counts as 365 / 12 = 30.4166... days, so 100 days give 3.2876... and are shown as 3.29.
Extended UsageMonths(int Days)
{
    return RoundValue(1, 2, Extended(Days) / (365.0L / 12.0L));
}

// Must run before Load, because it sets Sheet and prepares the data row that Load uses as its
// pattern.
TSheet *TCoUsageSheet::Build(TBook &Work, TBook &Foot, TSheetHead *Head)
{
    TSheet &s =
        *NewDesignSheet(Work, Foot, QStringLiteral("供用日数"), 0, kCols, 15, 0, kHeadRows, 0, 0)
             .Work;
    s.HeadRecord = Head;
    s.PaperOrient = 0;
    s.CursorDir = 1;
    // A row means something only through the item attached to it, so rows come from Load and not
    // from automatic insertion.
    s.Options = TSheetOptions(s.Options &
                              ~(tsColsSelect | tsRowsSelect | tsMultiSelect | tsAutoRowsInsert));
    for (int r = 1; r <= kHeadRows; ++r)
        s.GetRowRecord(r, 1)->Size = 18;
    s.GetRowRecord(kFirstRow, 1)->Size = 36;
    for (int c = 1; c <= kCols; ++c) {
        const TUsageCol &col = kUsageCols[c - 1];
        s.GetColRecord(c, 1)->Size = col.Width;
        CoHeadCells(s, c, kHeadRows);
        for (int r = 1; r <= kHeadRows; ++r)
            s.CellForWrite(c, r)->Protect = 0;
        if (!col.Head2)
            CoSheetHeading(s, c, 1, kHeadRows, QString::fromUtf16(col.Head1));
        else
            s.SetCellValue(c, 2, false, false, QString::fromUtf16(col.Head2), 0);
        TCellObj *cell = s.CellForWrite(c, kFirstRow);
        // Protect is what Edit tests later. A column opened here also needs a field in Edit, or
        // its input is refused.
        const bool editable = c <= kColRent || c == kColRemarks;
        cell->Protect = editable ? 0 : PrAll;
        cell->HAlign = c == kColFirst || c == kColLast ? HaLeft : HaCenter;
        cell->VAlign = editable ? 255 : VaCenter;
        cell->DataType = DtText;
        cell->InputLength = col.Input;
        cell->WrapWidth = uint8_t(col.Wrap);
        if (col.Format)
            cell->NumberFormat = QString::fromUtf16(col.Format);
    }
    // One heading over columns 4 to 8 (8 - 4 + 1 = 5 columns); the loop has already given each of
    // them its own text in the second row.
    CoSheetHeading(s, kColFirst, 1, 1, QString::fromUtf16(kUsageCols[kColFirst - 1].Head1),
                   kColEnd - kColFirst + 1);
    s.CellForWrite(kColRent, kFirstRow)->InputType = ItCheckBox;
    Sheet = &s;
    return &s;
}

void TCoUsageSheet::Load(TCoEditCore &Core)
{
    // Gathered from the top row down, since CollectUsageItems expects the tasks in row order.
    std::vector<TSlObj *> tasks;
    for (int r = coedit::kFirstBodyRow; r < coedit::kFirstBodyRow + Core.BodyRows(); ++r)
        if (TSlObj *task = Core.TaskOfRow(r))
            tasks.push_back(task);
    CollectUsageItems(Core.Mode, tasks, Core.Doc, List);
    TSheet &s = *Sheet;
    // Rows of an earlier load go, down to a single data row that serves as the pattern for the
    // inserts below.
    while (s.GetRowCount() > kFirstRow)
        s.DeleteRow(kFirstRow, true);
    int row = kFirstRow;
    for (int i = 0; i < List.Count(); ++i, ++row) {
        // The row below is the template: the new row takes its look.
        s.InsertRow(row, false);
        s.GetRowRecord(row, 1)->Size = s.GetRowRecord(row + 1, 1)->Size;
        for (int c = 1; c <= kCols; ++c)
            s.CellForWrite(c, row)->AssignFormat(*s.CellForWrite(c, row + 1));
        // Comes after the formats are copied, because SetCell reads the cell's NumberFormat to
        // build the shown text.
        WriteRow(Core, row, *List[i]);
    }
    // Each insert pushed the template one row down: with 3 items it has moved from row 3 to row 6,
    // and rows 3 to 5 remain.
    s.DeleteRow(s.GetRowCount(), true);
}

// Keeps the plain value in the cell and the formatted text beside it: a value of 1234 in the days
// column is shown as "1,234 日間".
void TCoUsageSheet::SetCell(int Col, int Row, const QString &Value)
{
    TCellObj *cell = Sheet->CellForWrite(Col, Row);
    Sheet->SetCellValue(Col, Row, false, false, Value, 0);
    // An empty value bypasses the pattern, as it would otherwise be formatted as a number; a
    // missing start or end thus stays blank.
    cell->Texts[3] = Value.isEmpty() || cell->NumberFormat.isEmpty()
                         ? Value
                         : FormatFloatPattern(cell->NumberFormat, StrToFloatSafe(Value));
    // Last, so that the value and its shown text are both in place when the change is announced.
    Sheet->NotifyCell(cell);
}

void TCoUsageSheet::WriteRow(const TCoEditCore &Core, int Row, TUDnItem &Item)
{
    // This link is how ItemOfRow, and through it Edit, gets from a row back to its item.
    Sheet->GetRowRecord(Row, 1)->Object = std::make_unique<TUsageRow>(&Item);
    // Months and actual working days both derive from this one number: 100 days at a rate of 0.7
    // give 100 / 1.7 = 58.8..., rounded up to 59.
    const int days = UsageDays(Item);
    SetCell(kColItem, Row, Item.Item);
    SetCell(kColSpec, Row, Item.Spec);
    SetCell(kColRent, Row, Item.Rent);
    SetCell(kColFirst, Row, TaskLines(Core, Item.FirstTask));
    SetCell(kColStart, Row, Item.FirstPeriod ? Item.FirstPeriod->EffStart : QString());
    SetCell(kColTilde, Row, QStringLiteral("～"));
    SetCell(kColLast, Row, TaskLines(Core, Item.LastTask));
    SetCell(kColEnd, Row, Item.LastPeriod ? Item.LastPeriod->End : QString());
    SetCell(kColDays, Row, QString::number(days));
    SetCell(kColMonths, Row, FloatToPlainStr(UsageMonths(days)));
    SetCell(kColWork, Row, QString::number(ActualWorkDays(days, Core.Info.Rate)));
    SetCell(kColRemarks, Row, Item.Remarks);
}

// Null before Build, for header rows, for rows past the end and for a row without a usage link, so
// callers need no range check of their own.
TUDnItem *TCoUsageSheet::ItemOfRow(int Row) const
{
    if (!Sheet || Row < kFirstRow || Row > Sheet->GetRowCount())
        return nullptr;
    const auto *link = dynamic_cast<const TUsageRow *>(Sheet->GetRowRecord(Row, 1)->Object.get());
    return link ? link->Item : nullptr;
}

bool TCoUsageSheet::Edit(int Col, int Row, const QString &Text)
{
    TUDnItem *item = ItemOfRow(Row);
    // The item test comes first: it also rules out a missing Sheet and the header rows, whose
    // cells are unprotected too.
    if (!item || Sheet->CellForWrite(Col, Row)->Protect != 0)
        return false;
    QString *field = Col == kColItem      ? &item->Item
                     : Col == kColSpec    ? &item->Spec
                     : Col == kColRent    ? &item->Rent
                     : Col == kColRemarks ? &item->Remarks
                                          : nullptr;
    if (!field)
        return false;
    *field = Text;
    // The item already holds the new text, so sheet and list agree; the document changes only when
    // Save runs.
    SetCell(Col, Row, Text);
    return true;
}

// Writes what List holds at the moment, so Load has to come first: with an empty List the old
// entries are removed and none are added. Without a root element nothing is changed.
void TCoUsageSheet::Save(TXMLTag &Doc) const
{
    TXMLNode *root = Doc.FindRoot();
    if (!root)
        return;
    TXMLNode *block = Doc.ForceNode(root, {kUsageBlock});
    // All old entries go before new ones are added, so a usage number no longer in List loses its
    // stored texts.
    while (TXMLNode *old = Doc.GetNode(block, {kUsageElement}))
        Doc.DeleteNode(old);
    for (int i = 0; i < List.Count(); ++i) {
        const TUDnItem &item = *List[i];
        TXMLNode *e = Doc.AddNode(block, {kUsageElement});
        // The number is written even when all four texts are blank, so each item gets an entry.
        Doc.WriteAttrInteger(e, item.Key, kNumber);
        const QString *texts[4] = {&item.Item, &item.Spec, &item.Rent, &item.Remarks};
        for (int t = 0; t < 4; ++t)
            Doc.AddStringIfNotBlank(e, *texts[t], kTextNames[t]);
    }
}

} // namespace zq
