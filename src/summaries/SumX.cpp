/*
 * Builds, fills and stores the summary that lists the calculation sheets of one tree node and
 * totals their quantities, with ticks for deduction and apportioning in some layouts, and writes
 * the printed head of summaries. The work passes through TSumXData::Load, TSumXSheet::Build,
 * ApplySumXMarume and Fill, then ReadBack and GrandTotal, and ends in TSumXData::Store. Columns
 * are found by tag rather than position, and a data row carries the index of its TSumXRow, which
 * ties edits back to the data. OnCalc gives a deducted quantity its negative sign. StoreSumXHidden
 * takes the same path without ReadBack.
 */
#include "summaries/SumX.h"

#include "summaries/SumA.h"

#include "database/DbTblTool.h"
#include "database/DbTypes.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "database/RowBuffers.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "output/PageHead.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/SheetLayoutBlocks.h"

#include <optional>

namespace zq {

namespace {

using namespace CellCode;

constexpr int kSheetsByNode = 1;
constexpr int kUnitPriceGroup = 0xA0000;
constexpr int kQuantityMarume = 5;
constexpr int kMarumeItems = 7;

const QString kName = QStringLiteral("%msy");
const QString kValue = QStringLiteral("%val");
const QString kDeduct = QStringLiteral("%kjo");
const QString kApportion = QStringLiteral("%anb");
const QString kRemark = QStringLiteral("%bik");

struct TColumnDef
{
    QString Tag;
    Extended Width;
    const char16_t *Heading;
};

std::vector<TColumnDef> Columns(TSumXLayout layout)
{
    const TColumnDef name{kName, 41, u"名　　称"};
    const TColumnDef value{kValue, 19, u"数　　量"};
    const TColumnDef deduct{kDeduct, 8, u"控  除"};
    const TColumnDef apportion{kApportion, 8, u"按分分割"};
    const TColumnDef remark{kRemark, 30, u"摘　　要"};
    switch (layout) {
    case TSumXLayout::Plain:
        return {name, value, remark};
    case TSumXLayout::Apportioning:
        return {name, value, apportion, remark};
    case TSumXLayout::Deduction:
        return {name, value, deduct, apportion, remark};
    case TSumXLayout::None:
        break;
    }
    return {};
}

// The column whose tag is Tag; 0 when the layout has none.
int FindColumn(TSheet &work, const QString &tag)
{
    for (int c = 1; c <= work.GetColCount(); ++c)
        if (work.GetColRecord(c, 0)->Text2 == tag)
            return c;
    return 0;
}

// The row's listed sheet (its index into the rows loaded), -1 for none.
class TSumXRowObj : public TListAttachment
{
public:
    int Index = -1;
};

int RowIndex(TSheet &work, int row)
{
    const auto *obj = dynamic_cast<const TSumXRowObj *>(work.GetRowRecord(row, 0)->Object.get());
    return obj ? obj->Index : -1;
}

// A tick is the text 1 in the check box cell. A column the layout lacks counts as unticked, so
// ReadBack can ask for both ticks in any layout.
bool Ticked(TSheet &work, int col, int row)
{
    return col > 0 && StrToIntSafe(work.GetCell(col, row, 2)->DisplayText(0)) == 1;
}

// Column 0, the answer of FindColumn for a missing tag, is ignored, which lets Fill write the same
// set of texts for all layouts.
void SetText(TSheet &work, int col, int row, const QString &text)
{
    if (col > 0)
        work.SetCellValue(col, row, false, false, text, 0);
}

void LayColumns(TSheet &work, const std::vector<TColumnDef> &defs)
{
    for (int c = 1; c <= int(defs.size()); ++c) {
        const TColumnDef &d = defs[size_t(c - 1)];
        TListObj *rec = work.GetColRecord(c, 1);
        rec->Text2 = d.Tag;
        rec->Size = d.Width;
        TCellObj *def = rec->DefCell.get();
        if (d.Tag == kName || d.Tag == kRemark) {
            def->DataType = DtText;
            def->HAlign = HaLeft;
        }
        if (d.Tag == kName)
            def->Protect = PrAll;
        if (d.Tag == kValue) {
            def->DataType = DtNumber;
            def->HAlign = HaRight;
            def->Protect = PrAll;
            def->MarumeDef = kQuantityMarume;
        }
        // The ticks are the editor's own: never printed or exported.
        if (d.Tag == kDeduct || d.Tag == kApportion)
            rec->Output = 0;
    }
}

// Row 1 is the heading and row 2 the template from which TakeTemplate formats the data rows, so
// settings made on row 2 here reach the whole list.
void LayRows(TSheet &work, const std::vector<TColumnDef> &defs, TSumXLayout layout)
{
    work.GetRowRecord(1, 1)->Size = 18;
    for (int c = 1; c <= int(defs.size()); ++c) {
        TCellObj *head = work.CellForWrite(c, 1);
        head->Protect = 0;
        head->DataType = DtText;
        head->HAlign = HaCenter;
        head->VAlign = VaCenter;
        work.SetCellValue(c, 1, false, false, QString::fromUtf16(defs[size_t(c - 1)].Heading), 0);
        TCellObj *cell = work.CellForWrite(c, 2);
        cell->VAlign = VaBottom;
        const QString &tag = defs[size_t(c - 1)].Tag;
        if (tag == kDeduct || tag == kApportion)
            cell->InputType = ItCheckBox;
        if (tag == kRemark) {
            cell->InputLength = 60;
            cell->WrapWidth = 30;
        }
        // Only this layout has a deduction tick, so only here must the value pass through OnCalc
        // to get its sign; the other layouts total the cell as it stands.
        if (tag == kValue && layout == TSumXLayout::Deduction)
            cell->ValueKind = VkCalcEvent;
    }
    work.GetRowRecord(2, 1)->Modified = 0;
}

void LayFoot(TSheet &work, TSheet &foot, int cols)
{
    for (int c = 1; c <= cols; ++c) {
        TListObj *rec = foot.GetColRecord(c, 1);
        rec->Size = work.GetColRecord(c, 0)->Size;
        TCellObj *def = rec->DefCell.get();
        if (c == 1) {
            def->HAlign = HaCenter;
            def->VAlign = VaBottom;
        } else if (c == 2) {
            def->HAlign = HaRight;
            def->DataType = DtNumber;
            def->MarumeDef = kQuantityMarume;
        }
        for (int row = 1; row <= foot.GetRowCount(); ++row)
            foot.CellForWrite(c, row)->Protect = PrAll;
    }
    foot.SetCellValue(1, 1, false, false, QStringLiteral("小　　計"), 0);
    foot.SetCellValue(1, 2, false, false, QStringLiteral("合　　計"), 0);
    foot.CellForWrite(2, 1)->ValueKind = VkColumnTotal;
    foot.CellForWrite(2, 2)->ValueKind = VkColumnTotal;
    TLnkCellList *links = work.GetLnkCellList();
    // Link 1 is the handle of the grand total cell: GrandTotal looks it up by this number, so both
    // places must agree.
    links->Clear();
    links->AddLink(1, QString(), foot.CellForWrite(2, 2), QString());
}

// A data row takes the attributes of the template row, the last one.
void TakeTemplate(TSheet &work, int row)
{
    // Fill inserts its rows above the template, so the last row is still the template while rows
    // are being added. Called after the template's removal, this would copy from a data row.
    const int last = work.GetRowCount();
    for (int c = 1; c <= work.GetColCount(); ++c)
        if (const TCellObj *source = work.StoredCell(c, last))
            work.CellForWrite(c, row)->AssignFormat(*source);
}

} // namespace

TSumXLayout SumXLayoutOf(int kind)
{
    switch (SheetKindBase(kind)) {
    case skVolumeTally:
    case skAreaTally:
        return TSumXLayout::Deduction;
    case skRecordTally:
        return TSumXLayout::Apportioning;
    case skSteelTally:
    case skRebarTally:
        return TSumXLayout::Plain;
    default:
        return TSumXLayout::None;
    }
}

bool SumXCanApportion(int kind)
{
    const int base = SheetKindBase(kind);
    return base == skVolumeRecord || base == skAreaRecord || base == skQuantityRecord;
}

// ---------------------------------------------------------------- work tables

void TSumXData::Load(TDbTblTool &tool, qint32 lsNo, int kind)
{
    *this = TSumXData();
    // Start values by kind, set first so that they stand when the sheet or its node is not found;
    // ReadNodeRoundings then reads the node's own roundings.
    InitMarume(kind, Marume);
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    sheets->SelectIndex(0);
    if (!sheets->FindKey({lsNo}))
        return;
    sheets->ReadRecord();
    Found = true;
    SheetNo = lsNo;
    // Taken before the index changes below, because the same table object then runs over the other
    // sheets of the node.
    TreeNo = sheets->GetInteger(slwTREENO);
    Block = sheets->GetString(slwSUMLISTSANSIKI);
    {
        TPooledTable<TTblTRW> tree(tool, std::nullopt, true);
        tree->SelectIndex(0);
        if (tree->FindKey({TreeNo})) {
            tree->ReadRecord();
            NodeFound = true;
            NodeName = tree->GetString(trwMSYONAME);
            NodeKika = tree->GetString(trwMSYOKIKA);
            NodeUnit = tree->GetString(trwMSYOTANI);
            NodeLevel = tree->GetSmallint(trwTREELEVEL);
            ReadNodeRoundings(*tree, NodeLevel, Marume, Conversion, NodeRow);
        }
    }
    sheets->SelectIndex(kSheetsByNode);
    sheets->SetRange({0, TreeNo}, {0, TreeNo});
    for (sheets->First(); !sheets->Eof(); sheets->Next()) {
        sheets->ReadRecord();
        const int listed = SheetKindFromCode(sheets->GetString(slwSUMLISTKUBN));
        if (sheets->GetInteger(slwDELCOUNT) != 0 || !IsCalcSheetKind(listed) ||
            SheetKindGroup(listed) == kUnitPriceGroup)
            continue;
        TSumXRow row;
        row.SheetNo = sheets->GetInteger(slwSUMLISTNO);
        row.Kind = listed;
        row.Name = sheets->GetString(slwLISTNAME);
        row.Quantity = sheets->GetFloat(slwSUMLISTNUM1);
        row.Deducted = sheets->GetSmallint(slwSUMLISTKOJO) == 1;
        row.Apportioned = sheets->GetFlagBoolean(slfProportional);
        row.Remark = sheets->GetString(slwSUMLISTTEKIYO);
        Rows.push_back(row);
    }
}

// The list changed holds positions in Rows, as ReadBack returns them. A listed sheet that is gone
// from the table is skipped. When the summary's own row is gone, the method ends after the listed
// sheets, and neither the node nor the total nor the block is written.
void TSumXData::Store(TDbTblTool &tool, const std::vector<int> &changed, Extended total,
                      const std::function<void(TXMLTag &)> &updateBlock)
{
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    sheets->SelectIndex(0);
    for (const int i : changed) {
        const TSumXRow &row = Rows[size_t(i)];
        if (!sheets->FindKey({row.SheetNo}))
            continue;
        sheets->ReadRecord();
        sheets->Edit();
        sheets->SetSmallint(slwSUMLISTKOJO, row.Deducted ? 1 : 0);
        sheets->SetFlagBoolean(slfProportional, row.Apportioned);
        sheets->SetString(slwSUMLISTTEKIYO, row.Remark);
        sheets->Post();
    }
    if (!Found || !sheets->FindKey({SheetNo}))
        return;
    sheets->ReadRecord();
    if (NodeFound)
        StoreNode(tool);
    TXMLTag doc;
    // The stored block is parsed and then edited, so what updateBlock leaves alone is written back
    // with it.
    TagTextToDoc(sheets->GetString(slwSUMLISTSANSIKI), doc);
    updateBlock(doc);
    sheets->Edit();
    sheets->SetFloat(slwSUMLISTNUM1, total);
    sheets->SetXML(slwSUMLISTSANSIKI, &doc);
    sheets->Post();
}

void TSumXData::StoreNode(TDbTblTool &tool)
{
    TPooledTable<TTblTRW> tree(tool, std::nullopt, true);
    tree->SelectIndex(0);
    if (!tree->FindKey({TreeNo}))
        return;
    tree->ReadRecord();
    EditNodeRoundings(*tree, NodeLevel, NodeUnit, Marume, Conversion, NodeRow.get());
    tree->Post();
}

void ReadNodeRoundings(TTblTRW &tree, qint16 level, TMarume &marume, TTrCnvMarume &conversion,
                       std::shared_ptr<TMemTRW> &row)
{
    TTrObj node;
    node.TrLvl = level;
    ReadTrMarume(&node, marume, tree.GetString(trwTREEMARUME));
    ReadTrCnvMarume(conversion, tree.GetString(trwCONVERTTBL));
    row = std::make_shared<TMemTRW>();
    row->AddRow();
    tree.CopyToMem(*row);
    // Without an entry for all cases the conversion takes the kind and digits of the item's own A
    // rounding, so the two start out alike.
    if (!conversion.HasAll) {
        conversion.AllKind = marume.A.Kind;
        conversion.AllDigits = marume.A.Digits;
    }
}

// Opens the edit but leaves the post to the caller, as StoreNode does. The tree must already stand
// on the row to be changed. The flag trfRoundingChanged is carried over from the in-memory copy
// only when set there; this function does not write a 0.
void EditNodeRoundings(TTblTRW &tree, qint16 level, const QString &unit, const TMarume &marume,
                       const TTrCnvMarume &conversion, TMemTRW *row)
{
    tree.Edit();
    tree.SetString(trwMSYOTANI, unit);
    SetTreeRowRounding(tree, level, marume, conversion);
    if (row && row->GetFlag(trfRoundingChanged) != 0)
        tree.SetFlag(trfRoundingChanged, 1);
}

// ---------------------------------------------------------------- the sheet

TSheetPair TSumXSheet::Build(TBook &workBook, TBook &footBook, const TLsObj &ls)
{
    const TSumXLayout layout = SumXLayoutOf(ls.LsTyp);
    // Kinds without a layout give an empty pair, which a caller must test before touching the
    // sheets, as StoreSumXHidden does.
    if (layout == TSumXLayout::None)
        return {};
    const std::vector<TColumnDef> defs = Columns(layout);
    const int cols = int(defs.size());
    TSheetPair pair = NewDesignSheet(workBook, footBook, ls.LsNam, 0, cols, 25, 0, 1, 1, 1);
    TSheet &work = *pair.Work;
    TSheet &foot = *pair.Foot;
    // Calculation stays off while columns, rows and foot are laid out, so that no total is worked
    // out on a half-built sheet; it is switched on again just before the return.
    work.AutoCalc = foot.AutoCalc = 0;
    auto head = std::make_unique<TSheetHead>();
    head->Items[9] = head->Items[10] = head->Items[12] = 3; // 細別, 規格, 単位
    head->Items[13] = 3;                                    // the unit on the 細別 line
    // The sheet gets only a plain pointer; Heads owns the record, and moving the unique_ptr into
    // it leaves the address unchanged.
    work.HeadRecord = head.get();
    Heads.push_back(std::move(head));
    AddSummaryRoundingItems(work);
    work.Options = TSheetOptions(work.Options &
                                 ~(tsColsSelect | tsRowsSelect | tsMultiSelect | tsAutoRowsInsert));
    work.SetEvents(this);
    foot.SetEvents(this);
    LayColumns(work, defs);
    LayRows(work, defs, layout);
    LayFoot(work, foot, cols);
    work.AutoCalc = foot.AutoCalc = 1;
    return pair;
}

// Expects a sheet fresh from Build, with the template row still last. With one heading row and
// three listed sheets the data goes into rows 2, 3 and 4, while the template slides down to row 5
// and is deleted at the end. A filled sheet has no template left, so Fill runs once per Build.
void TSumXSheet::Fill(TSheet &work, const std::vector<TSumXRow> &rows)
{
    const int name = FindColumn(work, kName), value = FindColumn(work, kValue),
              deduct = FindColumn(work, kDeduct), apportion = FindColumn(work, kApportion),
              remark = FindColumn(work, kRemark);
    work.AutoCalc = 0;
    const int first = work.GetFixedRows() + 1;
    for (int r = 0; r < int(rows.size()); ++r) {
        const TSumXRow &s = rows[size_t(r)];
        const int row = first + r;
        work.InsertRow(row, false);
        TakeTemplate(work, row);
        TListObj *rec = work.GetRowRecord(row, 1);
        // OnRowCreate supplies this attachment for new rows; the check covers a row that came
        // without one, so that the static cast below holds.
        if (!dynamic_cast<TSumXRowObj *>(rec->Object.get()))
            rec->Object = std::make_unique<TSumXRowObj>();
        static_cast<TSumXRowObj *>(rec->Object.get())->Index = r;
        SetText(work, name, row, s.Name);
        SetText(work, value, row, FloatToPlainStr(s.Quantity));
        SetText(work, deduct, row, s.Deducted ? QStringLiteral("1") : QString());
        if (apportion > 0) {
            // Whether the box can be ticked depends on the listed sheet, row by row, not on the
            // summary. A sheet that cannot be apportioned gets a locked, empty box even if its
            // stored flag is set.
            const bool open = SumXCanApportion(s.Kind);
            work.CellForWrite(apportion, row)->Protect = open ? 0 : PrAll;
            SetText(work, apportion, row, open && s.Apportioned ? QStringLiteral("1") : QString());
        }
        SetText(work, remark, row, s.Remark);
    }
    work.AutoCalc = 1;
    work.DeleteRow(work.GetRowCount(), true);
    // Needed because calculation was off during the inserts: the rows are worked out first, then
    // the foot totals drawn from them.
    work.RecalcAll();
    work.UpdateFootTotals();
}

// Reads the total as displayed, after rounding, and strips the commas before converting: the text
// 1,234.5 gives 1234.5. Fill must have run before, since it brings the foot up to date. Without
// the link the total is 0.
Extended TSumXSheet::GrandTotal(TSheet &work) const
{
    const TLnkCellObj *link = work.GetLnkCellList()->FindLink(1, QString());
    if (!link || !link->Cell)
        return 0;
    return NumberTextValue(RemoveChars(link->Cell->DisplayText(0), QStringLiteral(",")));
}

// Updates rows in place and returns the positions that differ, which is the list Store expects. A
// second call without further edits returns an empty list, so the first result must be kept until
// it is stored.
std::vector<int> TSumXSheet::ReadBack(TSheet &work, std::vector<TSumXRow> &rows) const
{
    const int deduct = FindColumn(work, kDeduct), apportion = FindColumn(work, kApportion),
              remark = FindColumn(work, kRemark);
    std::vector<int> changed;
    for (int row = work.GetFixedRows() + 1; row <= work.GetRowCount(); ++row) {
        const int i = RowIndex(work, row);
        if (i < 0 || i >= int(rows.size()) || !work.GetRowRecord(row, 0)->Modified)
            continue;
        // A row shown is marked as in use from the start, so what was edited is told by its
        // ticks and remark differing from the stored ones.
        TSumXRow &s = rows[size_t(i)];
        TSumXRow now = s;
        now.Deducted = Ticked(work, deduct, row);
        now.Apportioned = Ticked(work, apportion, row);
        if (remark > 0)
            now.Remark = work.GetCell(remark, row, 2)->ValueText(0);
        if (now.Deducted == s.Deducted && now.Apportioned == s.Apportioned &&
            now.Remark == s.Remark)
            continue;
        s = now;
        changed.push_back(i);
    }
    return changed;
}

bool TSumXSheet::OnCalc(TSheet &sheet, int col, int row, int valueIndex, QString &text)
{
    (void)valueIndex;
    // The foot may ask with its own sheet, but the quantities and ticks live in the work sheet. A
    // cell outside that sheet answers 0.
    TSheet *work = sheet.IsFoot() ? sheet.WorkSheet() : &sheet;
    text = QStringLiteral("0");
    if (!work || row < 1 || row > work->GetRowCount() || col < 1 || col > work->GetColCount())
        return true;
    const int deduct = FindColumn(*work, kDeduct);
    const TCellObj *tick = deduct > 0 ? work->GetCell(deduct, row, 2) : nullptr;
    // Works on the displayed text, so the totals add up the figures the sheet shows. A quantity of
    // 12.5 returns as 12.5 when unticked and as -12.5 with the deduction ticked.
    const Extended value = NumberTextValue(
        RemoveChars(work->GetCell(col, row, 2)->DisplayText(0), QStringLiteral(",")));
    const bool negate = tick && tick->InputType == ItCheckBox && tick->DisplayText(0) == u"1";
    text = FloatToPlainStr(negate ? -value : value);
    return true;
}

void TSumXSheet::OnRowCreate(TSheet &, std::unique_ptr<TListAttachment> &slot)
{
    slot = std::make_unique<TSumXRowObj>();
}

// The value 3 contains the bit that HeadPrinted tests, 0 does not. The entry hiTaniMode is no such
// switch but a code: WriteSummaryHead compares it with the codes of each line to place the unit.
void SetSummaryHead(TSheetHead &head)
{
    for (const THeadItem item : {hiKoji, hiJigo, hiKubn})
        head.Items[item] = 3;
    for (const THeadItem item : {hiKosy, hiSyub, hiSaib, hiKika, hiMsyo, hiTani})
        head.Items[item] = 0;
    head.Items[hiTaniMode] = 3;
}

// Adds kMarumeItems entries with preliminary digits, enough for the entry that the value column
// names in MarumeDef; ApplySumXMarume later puts in the roundings of the node.
void AddSummaryRoundingItems(TSheet &work)
{
    TMarumeList *marume = work.GetMarumeList();
    for (int i = 0; i < kMarumeItems; ++i) {
        TMarumeObj *item = marume->GetItem(marume->AddMarume());
        item->Code = 1;
        item->Kind = 1;
        item->Digits = 3;
    }
}

// Rows and totals are rounded through separate lists, so both are set to keep them alike. Call it
// before Fill, whose recalculation then already uses these roundings.
void ApplySumXMarume(TSheet &work, TSheet &foot, const TMarume &marume)
{
    ApplyMarumeItems(*work.GetMarumeList(), marume);
    ApplyMarumeItems(*foot.GetMarumeList(), marume);
}

// Nothing is edited in a hidden run, so Store gets an empty change list: the listed sheets stay
// untouched, and only the node's roundings, the total and the print pages are written. A kind
// without a layout stores a total of 0.
void StoreSumXHidden(TDbZQ &db, const TLsObj &ls, int runKind)
{
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TSumXData data;
    data.Load(tool, ls.LsNo, ls.LsTyp);
    TBook workBook, footBook;
    TSumXSheet sheet;
    const TSheetPair pair = sheet.Build(workBook, footBook, ls);
    Extended total = 0;
    if (pair.Work) {
        ApplySumXMarume(*pair.Work, *pair.Foot, data.Marume);
        sheet.Fill(*pair.Work, data.Rows);
        total = sheet.GrandTotal(*pair.Work);
    }
    TMyTransaction transaction(db);
    data.Store(tool, {}, total, [&ls, runKind](TXMLTag &xml) {
        UpdatePrintPages({}, ls.LsLCf, true, runKind, ls.LsTyp, xml);
    });
    transaction.Commit();
    db.Modified = true;
}

// Lines are measured in CP932 bytes, while the rest advances by the characters actually taken. A
// text of 70 half-width characters gives lines of 30, 30 and 10; of 100 characters the last ten
// are dropped. Empty text gives an empty string without a line break.
QString WrapKika(const QString &text)
{
    QStringList lines;
    QString rest = text;
    while (!rest.isEmpty() && lines.size() < 3) {
        const QString line = LeftBytesMB(rest, 30);
        if (line.isEmpty())
            break;
        lines << line;
        rest = rest.mid(line.size());
    }
    return lines.join(QStringLiteral("\r\n"));
}

namespace {

constexpr double kHeadCaptionHeight = 18;
constexpr double kHeadLineHeight = 13.5;

bool HeadPrinted(const TSumXHead &head, int item)
{
    return head.Items[size_t(item)] & 2;
}

QString HeadLine(const QString &caption, const QString &text)
{
    return caption + QStringLiteral("：") + text;
}

} // namespace

// Each line lists the unit codes that place the unit beside it. Build sets code 3, which only the
// 細別 line carries here.
const TSumHeadForm &SumXHeadForm()
{
    static const TSumHeadForm form{{{hiSaib, {3, 5, 0, 4}}, {hiKika, {}}, {hiMsyo, {0, 4}}}};
    return form;
}

// Code 1 puts the unit beside the 工種 line and 2 beside the 種別 line; 0, 4 and 5 are listed on
// several lines, of which the last printed one wins.
const TSumHeadForm &SumGHeadForm()
{
    static const TSumHeadForm form{
        {{hiKosy, {1, 0, 4, 5}}, {hiSyub, {2, 0, 4, 5}}, {hiKika, {}}, {hiMsyo, {0, 4}}},
        true,
        true,
        true};
    return form;
}

namespace {

constexpr double kHeadSpacerHeight = 4;

std::pair<QString, QString> HeadTexts(const TSumXHead &head, int item)
{
    switch (item) {
    case hiKosy:
        return {head.KosyCaption, head.Kosy};
    case hiSyub:
        return {head.SyubCaption, head.Syub};
    case hiSaib:
        return {head.SaibCaption, head.Saib};
    case hiKika:
        return {head.KikaCaption, head.Kika};
    case hiMsyo:
        return {head.MsyoCaption, head.Msyo};
    default:
        return {};
    }
}

} // namespace

void WriteSummaryHead(TPageHead &page, const TSumXHead &head, const TSumHeadForm &form)
{
    const int unitCode = head.Items[hiTaniMode];
    // The unit label padded and cut, as the head panel sizes it.
    const QString padded = head.Unit + QString(14, u' ');
    // Trimming removes the padding again, so a short unit prints unchanged and only a longer one
    // is cut.
    const QString unit =
        (form.UnitInChars ? LeftStrMB(padded, 14) : LeftBytesMB(padded, 14)).trimmed();
    for (const TPageHead::TCopy &copy : page.Copies()) {
        page.Begin(copy);
        page.Caption(page.Info().Caption, kHeadCaptionHeight);
        // Starts empty for every copy, as the row is looked up anew on each. When no printed line
        // carries the code it stays empty, and no unit is written.
        std::optional<int> unitRow;
        for (const TSumHeadLine &line : form.Lines) {
            if (!HeadPrinted(head, line.Item))
                continue;
            const auto [caption, text] = HeadTexts(head, line.Item);
            // Later matches overwrite earlier ones: with code 4 in SumXHeadForm the unit stands
            // beside the 細別 line, but moves down to the hiMsyo line when that is printed too. The
            // row must be taken before page.Line moves on.
            if (std::find(line.UnitCodes.begin(), line.UnitCodes.end(), unitCode) !=
                line.UnitCodes.end())
                unitRow = page.Row();
            if (line.Item != hiKika) {
                page.Line(HeadLine(caption, text), kHeadLineHeight);
                continue;
            }
            // An empty text still yields one empty line, so the caption is printed.
            const QStringList lines = form.KikaOneLine
                                          ? QStringList{RemoveChars(text, QStringLiteral("\r\n"))}
                                          : WrapKika(text).split(QStringLiteral("\r\n"));
            for (qsizetype i = 0; i < lines.size(); ++i)
                page.Line(i == 0 ? HeadLine(caption, lines[i])
                                 : QStringLiteral("　　　　") + lines[i],
                          kHeadLineHeight);
        }
        if (form.Spacer)
            page.Line(QString(), kHeadSpacerHeight);
        if (unitRow && HeadPrinted(head, hiTani))
            page.RightText(*unitRow,
                           head.UnitCaption.isEmpty() ? unit : HeadLine(head.UnitCaption, unit));
    }
    page.Finish();
}

} // namespace zq
