/*
 * Crosses the quantity-input children of one design node with that node's general calculation
 * sheets and shows one quantity for each pair. Load gathers the items, the sheets and a
 * Values[sheet][item] table; Build then picks an orientation, lays headings plus one template row,
 * copies that template per row, recalculates and finishes the totals. Offsets from the headings
 * serve as indexes into Items and Sheets in ReadBack, ItemAt and ReloadValues, so rows and columns
 * must stay in the order of the data. Remarks return through ReadBack and are written by Store,
 * while StoreSumGHidden does a load and store without building a sheet.
 */
#include "summaries/SumG.h"

#include "database/DbTblTool.h"
#include "database/DbTypes.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "formula/RPXls.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/MainWork.h"
#include "output/XlsCtrl.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/SheetLayoutBlocks.h"
#include "summaries/SumX.h"

#include <algorithm>
#include <optional>

namespace zq {

namespace {

using namespace CellCode;

// Numbers handed to SelectIndex before a SetRange; the values of a range have to follow the key
// order of the index chosen here.
constexpr int kSheetsByNode = 1;
constexpr int kTreeByParent = 1;
constexpr int kCalcRowsBySheet = 1;
constexpr int kExistenceFlag = 27;
// The colour of current quantities; the previous revision's foot rows take kPreviousColor instead.
constexpr int kValueColor = 45;
constexpr int kPreviousColor = 43;
// The bytes one heading line holds per sheet column. SpreadHeadingText multiplies it by the
// columns a name spans, so a name over two columns wraps at 28.
constexpr int kHeadingBytes = 14;
// A border of style 0 is drawn in the cell's own colour: it takes the rule away.
constexpr int kNoBorder = 0;
// The horizontal alignment of a cell merged with the cells to its right.
constexpr uint8_t kMergedAcross = 5;

const QString kLumpSum = QStringLiteral("式");

// Ideographic spaces count as blank along with ordinary ones, so a cell holding just full-width
// spaces is treated as empty when names are merged and totals are cleared.
bool Blank(const QString &text)
{
    return TrimChars(text, QStringLiteral(" 　")).isEmpty();
}

// The lines of Text wrapped at Bytes, at most Lines of them, joined without a separator: the
// cell wraps them again as it shows them.
QString WrappedJoined(const QString &text, int bytes, int lines)
{
    return WrapTextLines(text, bytes, lines, true, QString());
}

// Gives a freshly inserted row the look of the template: cell formats and height, not texts.
// Columns for which the template stores no cell are left as InsertRow made them. Callers insert at
// row first, which pushes the template down to row + 1.
void TakeTemplate(TSheet &work, int row, int templateRow)
{
    for (int c = 1; c <= work.GetColCount(); ++c)
        if (const TCellObj *source = work.StoredCell(c, templateRow))
            work.CellForWrite(c, row)->AssignFormat(*source);
    work.GetRowRecord(row, 1)->Size = work.GetRowRecord(templateRow, 0)->Size;
}

// The main and the memo rounding are set alike, so that the current and the previous quantity of
// an item are not rounded by different rules.
void SetRounding(TCellObj *cell, int index, int digits)
{
    cell->MarumeKind = index;
    cell->MarumeDigits = digits;
    cell->MemoMarumeKind = index;
    cell->MemoMarumeDigits = digits;
}

// The entry the totals carry: it marks them as sums for the print-out, while their value kind
// makes the grid compute them.
QString SumEntry(int remarkCol)
{
    // The row is fixed at the first one below the headings, so the same text goes into the totals
    // of every item, whatever row they stand on.
    return QStringLiteral("=%1%2").arg(XlsColName(remarkCol)).arg(TSumGModel::kHeadingRows + 1);
}

} // namespace

// A kind with a layout of its own keeps it; one that follows the settings takes the variant of the
// style code. If that code in turn means "follow the settings", that value is returned as it is,
// and SumGItemRows answers false for it.
int SumGLayoutVariant(int kind, const QString &styleCode)
{
    const int variant = SheetKindVariant(kind);
    if (variant != kSumGFollowSettings)
        return variant;
    return SheetKindVariant(SheetKindFromCode(styleCode));
}

bool SumGItemRows(int variant)
{
    return variant == kSumGRowsLandscape || variant == kSumGRowsPortrait;
}

// Decided by the unit text alone, so changing an item's unit also changes its rounding, its
// displayed values and how its totals are finished.
bool TSumGItem::LumpSum() const
{
    return Unit.trimmed() == kLumpSum;
}

// A lump sum ignores the rounding stored with the item and uses kind 1 with 0 digits, in step with
// RoundDigits; the stored rounding in Marume itself is left untouched.
int TSumGItem::RoundIndex() const
{
    return RoundKindToIndex(LumpSum() ? 1 : Marume.S.Kind);
}

int TSumGItem::RoundDigits() const
{
    return LumpSum() ? 0 : Marume.S.Digits;
}

// ---------------------------------------------------------------- work tables

void TSumGData::Load(TDbTblTool &tool, qint32 lsNo, int kind, int revisionCount)
{
    *this = TSumGData();
    // Set after the reset and before the lookup, so it holds even when the sheet is not found; in
    // that case Found stays false and the lists stay empty.
    RevisionCount = revisionCount;
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    sheets->SelectIndex(0);
    if (!sheets->FindKey({lsNo}))
        return;
    sheets->ReadRecord();
    // Found speaks for the sheet record, not for its node. If the node lookup below fails, Items,
    // Sheets and Values are all empty, yet Store can still update the sheet's own block.
    Found = true;
    SheetNo = lsNo;
    TreeNo = sheets->GetInteger(slwTREENO);
    Block = sheets->GetString(slwSUMLISTSANSIKI);
    TPooledTable<TTblTRW> tree(tool, std::nullopt, true);
    tree->SelectIndex(0);
    if (!tree->FindKey({TreeNo}))
        return;
    tree->ReadRecord();
    NodeName = tree->GetString(trwMSYONAME);
    NodeKika = tree->GetString(trwMSYOKIKA);
    NodeUnit = tree->GetString(trwMSYOTANI);
    const qint16 level = tree->GetSmallint(trwTREELEVEL);
    const bool volExist = GlobalSettings.BasicVolExist;
    tree->SelectIndex(kTreeByParent);
    // The key is level and parent, so the range holds the direct children: for a node at level 4,
    // the records of level 5 whose parent is TreeNo.
    tree->SetRange({qint16(level + 1), TreeNo}, {qint16(level + 1), TreeNo});
    for (tree->First(); !tree->Eof(); tree->Next()) {
        tree->ReadRecord();
        // Children that take no quantity, or whose selection sign is 0, get no row or column in
        // the summary.
        if (!tree->GetFlagBoolean(trfQuantityInput) || tree->GetSmallint(trwSENTAKUSIGN) == 0)
            continue;
        TSumGItem item;
        item.TreeNo = tree->GetInteger(trwTREENO);
        item.Level = tree->GetSmallint(trwTREELEVEL);
        item.Name = tree->GetString(trwMSYONAME);
        item.Kika = tree->GetString(trwMSYOKIKA);
        item.Unit = tree->GetString(trwMSYOTANI);
        item.Remark = tree->GetString(trwGSUMTEKIYO);
        // Existence items show a presence text instead of a number, and they do so only while the
        // volume-exist setting is on; with it off the same node is treated as an ordinary
        // quantity.
        item.Existence = volExist && tree->GetFlag(kExistenceFlag) == 1;
        // The defaults of the sheet kind go in before the node's own roundings are read. Row is
        // filled here as well and handed back to EditNodeRoundings when the item is stored.
        InitMarume(kind, item.Marume);
        ReadNodeRoundings(*tree, item.Level, item.Marume, item.Conversion, item.Row);
        Items.push_back(std::move(item));
    }
    sheets->SelectIndex(kSheetsByNode);
    sheets->SetRange({0, TreeNo}, {0, TreeNo});
    for (sheets->First(); !sheets->Eof(); sheets->Next()) {
        sheets->ReadRecord();
        const int listed = SheetKindFromCode(sheets->GetString(slwSUMLISTKUBN));
        // Deleted sheets, kinds that are not calculation sheets and calculation sheets of another
        // base kind are passed over. The remaining order is that of the index and becomes the
        // order of rows or columns on the grid.
        if (sheets->GetInteger(slwDELCOUNT) != 0 || !IsCalcSheetKind(listed) ||
            SheetKindBase(listed) != skGeneralCalc)
            continue;
        Sheets.push_back(
            {sheets->GetInteger(slwSUMLISTNO), sheets->GetString(slwLISTNAME).trimmed(),
             sheets->GetString(slwLISTSYBT).trimmed(), sheets->GetString(slwSUMLISTTEKIYO)});
    }
    // Comes last because the table is sized from the finished Items and Sheets.
    LoadValues(tool);
}

// Builds Values as one line per sheet with one entry per item, so Values[s][i] is valid for every
// pair, and pairs without a calculation row keep Found false.
void TSumGData::LoadValues(TDbTblTool &tool)
{
    Values.assign(Sheets.size(), std::vector<TSumGValue>(Items.size()));
    TPooledTable<TTblCLW> rows(tool, std::nullopt, true);
    rows->SelectIndex(kCalcRowsBySheet);
    for (size_t s = 0; s < Sheets.size(); ++s) {
        rows->SetRange({Sheets[s].SheetNo}, {Sheets[s].SheetNo});
        for (rows->First(); !rows->Eof(); rows->Next()) {
            rows->ReadRecord();
            // A row without an answer is not a quantity of zero: it is skipped, so Found stays
            // false and the cell shows blank, while an answered 0 is found and shown.
            if (rows->GetInteger(clwDELCOUNT) != 0 || Blank(rows->GetString(clwCALCLISTANSWER)))
                continue;
            const qint32 order = rows->GetInteger(clwCALCLISTORDER);
            // The row's order field is matched against the item's tree number. Rows that name no
            // listed item are dropped, for instance when their node is not selected.
            const auto item = std::find_if(Items.begin(), Items.end(), [order](const TSumGItem &i) {
                return i.TreeNo == order;
            });
            if (item == Items.end())
                continue;
            // An item quantified on several rows of one sheet counts them all.
            TSumGValue &v = Values[s][size_t(item - Items.begin())];
            v.Found = true;
            // Two rows of 2.5 and 3 give Current 5.5 and Rows 2. The existence flags take the
            // highest value instead of a sum.
            v.Current += rows->GetFloat(clwCALCLISTNUM1);
            v.Previous += rows->GetFloat(clwZENKCALCLISTNUM1);
            v.Exists = std::max<int>(v.Exists, rows->GetSmallint(clwKONKVOLEXIST));
            v.PrevExists = std::max<int>(v.PrevExists, rows->GetSmallint(clwZENKVOLEXIST));
            ++v.Rows;
            // The number and kind of the last row read win. They identify a source cell only while
            // Rows is 1, which SetValue checks before it makes a link.
            v.CalcNo = rows->GetInteger(clwCALCLISTNO);
            v.RowKind = SheetKindFromCode(rows->GetString(clwCALCLISTKUBN));
        }
    }
}

// Writes the items' roundings back to their nodes and leaves remarks and sheet records alone. No
// transaction is opened here.
void TSumGData::StoreRoundings(TDbTblTool &tool) const
{
    StoreItems(tool, false);
}

void TSumGData::StoreItems(TDbTblTool &tool, bool remarks) const
{
    TPooledTable<TTblTRW> tree(tool, std::nullopt, true);
    tree->SelectIndex(0);
    for (const TSumGItem &item : Items) {
        // Items without a real node, or whose node has gone since the load, are skipped without
        // stopping the others.
        if (item.TreeNo <= 0 || !tree->FindKey({item.TreeNo}))
            continue;
        tree->ReadRecord();
        EditNodeRoundings(*tree, item.Level, item.Unit, item.Marume, item.Conversion,
                          item.Row.get());
        if (remarks)
            tree->SetString(trwGSUMTEKIYO, item.Remark);
        tree->Post();
    }
}

// itemRemarks must match the layout: with items in rows the remarks belong to tree nodes, with
// items in columns they belong to the listed sheets. ReadBack fills the same side. The writes are
// several separate posts, so a caller that needs them to stand or fall together opens the
// transaction, as StoreSumGHidden does.
void TSumGData::Store(TDbTblTool &tool, bool itemRemarks,
                      const std::function<void(TXMLTag &)> &updateBlock)
{
    StoreItems(tool, itemRemarks);
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    sheets->SelectIndex(0);
    if (!itemRemarks)
        for (const TSumGSheet &sheet : Sheets) {
            if (!sheets->FindKey({sheet.SheetNo}))
                continue;
            sheets->ReadRecord();
            sheets->Edit();
            sheets->SetString(slwSUMLISTTEKIYO, sheet.Remark);
            sheets->Post();
        }
    // The items and remarks above are already posted when this returns early; just the sheet's own
    // block is left out, and updateBlock is not called.
    if (!Found || !sheets->FindKey({SheetNo}))
        return;
    sheets->ReadRecord();
    TXMLTag doc;
    // The block is parsed from the record as it stands now, not from the loaded Block, so
    // updateBlock changes the stored document and tags it does not touch are kept.
    TagTextToDoc(sheets->GetString(slwSUMLISTSANSIKI), doc);
    updateBlock(doc);
    sheets->Edit();
    sheets->SetXML(slwSUMLISTSANSIKI, &doc);
    sheets->Post();
}

// ---------------------------------------------------------------- item rows

TSheetPair TSumGModel::Build(TBook &workBook, TBook &footBook, const TLsObj &ls,
                             const TSumGData &data)
{
    // Has to be set before ItemRows is asked, as the choice between the two orientations rests on
    // it.
    Variant = SumGLayoutVariant(ls.LsTyp, GlobalSettings.BasicSumGStyle);
    VolExist = GlobalSettings.BasicVolExist;
    NumPosition = GlobalSettings.BasicNumPosition;
    if (!ItemRows())
        return BuildItemColumns(workBook, footBook, ls, data);
    const bool portrait = Variant == kSumGRowsPortrait;
    const int k = int(data.Sheets.size());
    const int p = portrait ? 2 : 5;
    // Short lists are padded with empty columns: one sheet in portrait gives 2 columns, three in
    // landscape give 6, and eight give 8.
    SheetCols = portrait ? std::max(k, 2) : (k <= 5 ? 6 : k);
    SubtotalCol = kFirstSheetCol + SheetCols;
    // Subtotal and total share one column in portrait and with up to 6 landscape sheet columns.
    // With 7, the subtotal stands at kFirstSheetCol + 7 and the total one further, which also
    // moves the remarks.
    TotalCol = SheetCols <= p + 1 || portrait ? SubtotalCol : SubtotalCol + 1;
    RemarkCol = TotalCol + 1;
    TSheetPair pair = NewDesignSheet(workBook, footBook, ls.LsNam, 0, RemarkCol, portrait ? 15 : 10,
                                     3, kHeadingRows, 0, 0);
    TSheet &work = *pair.Work;
    // Calculation stays off while cells are written one by one; FillItemRows turns it on for the
    // work sheet and recalculates once.
    work.AutoCalc = pair.Foot->AutoCalc = 0;
    auto head = std::make_unique<TSheetHead>();
    head->Items[hiSyub] = head->Items[hiKika] = 3;
    head->Items[hiTani] = 1;
    head->Items[hiTaniMode] = 2;
    // The sheet gets a bare pointer while Heads keeps the ownership. As the sheet also calls back
    // into this model through SetEvents, the model has to outlive the sheets it built.
    work.HeadRecord = head.get();
    Heads.push_back(std::move(head));
    AddSummaryRoundingItems(work);
    // Items are found again by their row offset, so a row inserted automatically would shift the
    // remarks and values of the items below it.
    work.Options = TSheetOptions(work.Options & ~tsAutoRowsInsert);
    work.CursorDir = 1;
    work.PageOrder = 0;
    work.PaperOrient = portrait ? 2 : 0;
    work.RepeatStart = kFirstSheetCol;
    work.RepeatEnd = kFirstSheetCol + SheetCols - 1;
    // The sheet columns of one page group, which MergeHeadings also uses as its limit: with 6
    // columns they stand in one group, with 7 landscape columns in groups of 5 and 2.
    work.RepeatCount = uint8_t(portrait ? 2 : (SheetCols > 6 ? 5 : 6));
    work.SetEvents(this);
    LayItemRows(work, data);
    FillItemRows(work, data);
    return pair;
}

TSheetPair TSumGModel::BuildItemColumns(TBook &workBook, TBook &footBook, const TLsObj &ls,
                                        const TSumGData &data)
{
    const bool portrait = Variant == kSumGColsPortrait;
    const int p = portrait ? 2 : 5;
    // At least 2 or 5 item columns are laid, so a short list leaves empty columns at the right.
    // FinishFoot takes the totals out of them.
    ItemCols = std::max(int(data.Items.size()), p);
    RemarkCol = kFirstItemCol + ItemCols;
    // NumPosition decides which foot rows hold current and previous figures. The roles are needed
    // before the sheets are made, because the row counts go into NewDesignSheet.
    Foot = FootRowRoles(NumPosition);
    TSheetPair pair = NewDesignSheet(workBook, footBook, ls.LsNam, 0, RemarkCol, portrait ? 25 : 15,
                                     3, kColumnHeadingRows, Foot.SubtotalRows, Foot.TotalRows);
    TSheet &work = *pair.Work;
    TSheet &foot = *pair.Foot;
    StartFootRows(work, Foot);
    work.AutoCalc = foot.AutoCalc = 0;
    auto head = std::make_unique<TSheetHead>();
    head->Items[hiSyub] = head->Items[hiKika] = 3;
    head->Items[hiTani] = 1;
    head->Items[hiTaniMode] = 2;
    work.HeadRecord = head.get();
    Heads.push_back(std::move(head));
    AddSummaryRoundingItems(work);
    work.Options = TSheetOptions(work.Options & ~(tsAutoRowsInsert | tsRowsSelect));
    work.CursorDir = 1;
    work.PageOrder = 0;
    work.PaperOrient = portrait ? 2 : 0;
    work.RepeatStart = kFirstItemCol;
    work.RepeatEnd = kFirstItemCol + ItemCols - 1;
    work.RepeatCount = uint8_t(p);
    work.SetEvents(this);
    LayItemColumns(work, foot, data);
    FillItemColumns(work, foot, data);
    return pair;
}

// Lays formats, headings and foot without any data of the items: column defaults first, then the
// heading rows that override them, then the template row and the foot.
void TSumGModel::LayItemColumns(TSheet &work, TSheet &foot, const TSumGData &data)
{
    const bool revised = data.RevisionCount > 0;
    const auto isItem = [this](int c) { return c >= kFirstItemCol && c < RemarkCol; };
    for (int c = 1; c <= RemarkCol; ++c) {
        TListObj *rec = work.GetColRecord(c, 1);
        rec->Size = c == 1 ? 19 : c == 2 ? 14 : c == 3 ? 4 : c == RemarkCol ? 20 : 14;
        TCellObj *def = rec->DefCell.get();
        def->VAlign = VaBottom;
        def->HAlign = HaLeft;
        def->DataType = DtText;
        // The captions and item columns are protected; the remarks column stays open, and it is
        // the one ReadBack reads.
        def->Protect = c <= 3 ? PrAll : 0;
        if (isItem(c)) {
            def->DataType = DtNumber;
            def->HAlign = HaRight;
            def->Protect = PrAll;
            def->MemoInput = NumPosition != 0 ? MiBelow : MiAbove;
            def->FontColor = kValueColor;
        }
    }
    const Extended heights[] = {25.5L, 49.5L, 12};
    for (int row = 1; row <= kColumnHeadingRows; ++row) {
        work.GetRowRecord(row, 1)->Size = heights[row - 1];
        for (int c = 1; c <= RemarkCol; ++c) {
            TCellObj *cell = work.CellForWrite(c, row);
            cell->HAlign = HaCenter;
            cell->VAlign = VaCenter;
            cell->DataType = DtText;
            cell->FontSize = c == 3 ? 7 : 8;
            cell->FontColor = -1;
            cell->MemoInput = NotSet;
            // Without the rules under rows 1 and 2, the name and remarks headings read as a single
            // cell over the three heading rows.
            if (row < 3 && (c <= 2 || c == RemarkCol))
                cell->Borders[bsBottom].Style = kNoBorder;
        }
    }
    // The name heading stands in one block over columns 1 and 2.
    work.GetRangeMethod(1, 1, kColumnHeadingRows, 2)->SetCellByte(1, HaCenterAcross);
    work.SetCellValue(1, 2, false, false, QStringLiteral("名　　称"), 0);
    work.SetCellValue(RemarkCol, 2, false, false, QStringLiteral("摘　　要"), 0);
    work.SetCellValue(3, 1, false, false, QStringLiteral("(細別)"), 0);
    work.SetCellValue(3, 2, false, false, QStringLiteral("(規格)"), 0);
    work.SetCellValue(3, 3, false, false, QStringLiteral("(単位)"), 0);
    // The template row. FillItemColumns inserts the sheets' rows above it, copies its formats into
    // them and deletes it at the end.
    const int row = kColumnHeadingRows + 1;
    work.GetRowRecord(row, 1)->Size = 24;
    for (int c = 1; c <= RemarkCol; ++c) {
        TCellObj *cell = work.CellForWrite(c, row);
        cell->FontSize = 8;
        cell->VAlign = VaBottom;
    }
    const std::tuple<int, int, int> entries[] = {{1, 80, 24}, {2, 80, 20}, {RemarkCol, 52, 26}};
    for (const auto &[col, length, wrap] : entries) {
        work.CellForWrite(col, row)->InputLength = length;
        work.CellForWrite(col, row)->WrapWidth = uint8_t(wrap);
    }
    // The foot: page subtotals and totals of the item columns, both revisions.
    foot.Options = TSheetOptions(foot.Options | tsZeroDisp);
    CaptionFootRows(foot, RemarkCol, QStringLiteral("小　　計"), QStringLiteral("合　　計"));
    for (int c = 1; c <= RemarkCol; ++c) {
        // The foot is a sheet of its own, so its widths are copied to keep the totals under their
        // columns.
        foot.GetColRecord(c, 1)->Size = work.GetColRecord(c, 0)->Size;
        for (int fr = 1; fr <= 4; ++fr) {
            TCellObj *cell = foot.CellForWrite(c, fr);
            cell->FontSize = 8;
            if (!isItem(c))
                continue;
            const bool current = fr == Foot.SubCur || fr == Foot.TotCur;
            cell->DataType = DtNumber;
            cell->HAlign = HaRight;
            cell->FontColor = current ? kValueColor : kPreviousColor;
            // The previous revision's foot rows are left without a computing kind when there is no
            // revision, and so stay empty.
            if (current || revised)
                cell->ValueKind = VkColumnTotal;
        }
    }
    for (int fr = 1; fr <= 4; ++fr)
        foot.GetRowRecord(fr, 1)->Size = 12.5L;
    foot.GetRangeMethod(1, 1, 4, 3)->SetCellByte(1, HaCenterAcross);
}

// Puts one item's rounding on its four foot cells and makes them column totals again.
// FillItemColumns therefore calls it before FinishFoot, which removes that kind from columns with
// nothing to add.
void TSumGModel::SetFootRounding(TSheet &foot, int col, const TSumGItem &item, bool revised)
{
    for (const int fr : {Foot.SubCur, Foot.TotCur, Foot.SubPrv, Foot.TotPrv}) {
        TCellObj *cell = foot.CellForWrite(col, fr);
        SetRounding(cell, item.RoundIndex(), item.RoundDigits());
        if (fr == Foot.SubCur || fr == Foot.TotCur || revised)
            cell->ValueKind = VkColumnTotal;
        // The current total is the one foot cell that carries a link, so other cells can refer to
        // it by the item's tree number.
        if (fr == Foot.TotCur)
            cell->Texts[2] = TotalLink(item);
    }
}

// Empty when the model has no Link. Both orientations use the same name and tree number, so a link
// to an item's total does not depend on the layout.
QString TSumGModel::TotalLink(const TSumGItem &item) const
{
    return Link ? FormatLinkSet(*Link, QStringLiteral("SumG_SUM"), item.TreeNo, -1) : QString();
}

void TSumGModel::FillItemColumns(TSheet &work, TSheet &foot, const TSumGData &data)
{
    const bool revised = data.RevisionCount > 0;
    for (size_t i = 0; i < data.Items.size(); ++i) {
        const TSumGItem &item = data.Items[i];
        const int col = kFirstItemCol + int(i);
        TCellObj *name = work.CellForWrite(col, 1);
        name->InputLength = 30;
        name->WrapWidth = 18;
        name->HAlign = HaLeft;
        TCellObj *kika = work.CellForWrite(col, 2);
        kika->InputLength = 90;
        kika->WrapWidth = 18;
        kika->HAlign = HaLeft;
        work.SetCellValue(col, 1, false, false, item.Name, 0);
        // Cuts the text to 90 bytes; the added blanks ensure there are at least 90 to cut from. A
        // text of 10 bytes grows to 100, is cut to 90 and trimmed back to 10.
        work.SetCellValue(col, 2, false, false,
                          LeftBytesMB(item.Kika + QString(90, u' '), 90).trimmed(), 0);
        // An existence item has no quantity to measure, so its unit is left blank.
        work.SetCellValue(col, 3, false, false, item.Existence ? QString() : item.Unit, 0);
        SetFootRounding(foot, col, item, revised);
    }
    const int first = kColumnHeadingRows + 1;
    for (size_t s = 0; s < data.Sheets.size(); ++s) {
        const int row = first + int(s);
        work.InsertRow(row, false);
        // With first = r, the first pass inserts at r and finds the template at r + 1, the second
        // inserts at r + 1 and finds it at r + 2. It remains the last row throughout.
        TakeTemplate(work, row, row + 1);
        work.SetCellValue(1, row, false, false, data.Sheets[s].Name, 0);
        work.SetCellValue(2, row, false, false, data.Sheets[s].Kind, 0);
        work.SetCellValue(RemarkCol, row, false, false, data.Sheets[s].Remark, 0);
        // The sheet's kind text runs over the captions column.
        work.GetRangeMethod(2, row, row, 3)->SetCellByte(1, kMergedAcross);
        for (size_t i = 0; i < data.Items.size(); ++i)
            SetValue(work, kFirstItemCol + int(i), row, data.Items[i], data.Values[s][i], revised,
                     false);
    }
    // With no sheets the last row lies before the first, and the call does nothing.
    MergeItemNames(work, first, first + int(data.Sheets.size()) - 1, work.RowsPerPage, true);
    // Equal item names side by side on one page show once across their columns.
    const int count = std::max<int>(1, work.RepeatCount);
    for (int c = kFirstItemCol; c < kFirstItemCol + int(data.Items.size());) {
        const QString name = work.GetCell(c, 1, 2)->ValueText(0);
        int span = 1;
        // With a RepeatCount of 5, equal names at offsets 3, 4 and 5 give a span over 3 and 4 and
        // a new start at 5, because a span must not cross a page group. Blank names are not
        // joined.
        while (!Blank(name) && c + span < kFirstItemCol + int(data.Items.size()) &&
               (c + span - kFirstItemCol) % count != 0 &&
               work.GetCell(c + span, 1, 2)->ValueText(0) == name)
            ++span;
        if (span > 1) {
            for (int g = c + 1; g < c + span; ++g)
                work.SetCellValue(g, 1, false, false, QString(), 0);
            work.GetRangeMethod(c, 1, 1, c + span - 1)->SetCellByte(1, HaCenterAcross);
            // The name may now run over the joined columns, so two of them wrap at 36 instead of
            // 18.
            work.CellForWrite(c, 1)->WrapWidth = uint8_t(18 * span);
        }
        c += span;
    }
    work.AutoCalc = foot.AutoCalc = 1;
    work.RecalcAll();
    // The order matters: the template row is still last and goes before the foot is totalled, and
    // FinishFoot comes after that because it reads the displayed results.
    work.DeleteRow(work.GetRowCount(), true);
    work.UpdateFootTotals();
    FinishFoot(work, foot, data);
}

// Corrects the computed foot where a plain sum would mislead: it blanks the totals of columns
// without values and of existence items, and shows a lump sum as 1.
void TSumGModel::FinishFoot(TSheet &work, TSheet &foot, const TSumGData &data)
{
    const int first = kColumnHeadingRows + 1;
    for (int col = kFirstItemCol; col < RemarkCol; ++col) {
        const size_t i = size_t(col - kFirstItemCol);
        // Null for the padding columns. The row loop then does not run and any stays false, which
        // keeps item->Existence below from being reached.
        const TSumGItem *item = i < data.Items.size() ? &data.Items[i] : nullptr;
        bool any = false;
        for (int row = first; item && row <= work.GetRowCount(); ++row)
            any = any || !Blank(work.GetCell(col, row, 2)->DisplayText(0));
        for (const int fr : {Foot.SubCur, Foot.TotCur, Foot.SubPrv, Foot.TotPrv}) {
            TCellObj *cell = foot.CellForWrite(col, fr);
            if (!any || item->Existence) {
                cell->ValueKind = NotSet;
                foot.SetCellValue(col, fr, false, false, QString(), 0);
                continue;
            }
            // Three sheets with a lump sum of 1 each add up to 3, which is replaced by a fixed 1;
            // a sum of 0 is kept. The commas go first so that a grouped number can be converted.
            if (item->LumpSum() && cell->ValueKind == VkColumnTotal &&
                StrToFloatSafe(RemoveChars(cell->DisplayText(0), QStringLiteral(","))) != 0) {
                cell->ValueKind = 1;
                foot.SetCellValue(col, fr, false, false, QStringLiteral("1"), 0);
            }
        }
    }
}

void TSumGModel::LayItemRows(TSheet &work, const TSumGData &data)
{
    const bool revised = data.RevisionCount > 0;
    const auto isSheet = [this](int c) { return c >= kFirstSheetCol && c < SubtotalCol; };
    for (int c = 1; c <= RemarkCol; ++c) {
        TListObj *rec = work.GetColRecord(c, 1);
        rec->Size = c == 1           ? 12
                    : c == 2         ? 18
                    : c == 3         ? 6
                    : isSheet(c)     ? 10.75L
                    : c == RemarkCol ? 15
                                     : 10;
        TCellObj *def = rec->DefCell.get();
        def->VAlign = VaBottom;
        def->HAlign = c == 3 ? HaCenter : HaLeft;
        def->DataType = DtText;
        def->Protect = c == RemarkCol ? 0 : PrAll;
        // Covers the sheet columns and the subtotal and total columns alike.
        if (c >= kFirstSheetCol && c <= TotalCol) {
            def->DataType = DtNumber;
            def->HAlign = HaRight;
            def->MemoInput = NumPosition != 0 ? MiBelow : MiAbove;
            def->FontColor = kValueColor;
        }
    }
    // A subtotal column that stands apart from the total is set to not visible; when both are one
    // column it has to show.
    work.GetColRecord(SubtotalCol, 1)->Visible = SubtotalCol == TotalCol ? 1 : 0;
    for (int row = 1; row <= kHeadingRows; ++row) {
        work.GetRowRecord(row, 1)->Size = 10.5L;
        for (int c = 1; c <= RemarkCol; ++c) {
            TCellObj *cell = work.CellForWrite(c, row);
            cell->HAlign = HaCenter;
            cell->VAlign = VaCenter;
            cell->DataType = DtText;
            cell->Protect = isSheet(c) ? PrAll : 0;
            cell->FontSize = 8;
            cell->FontColor = -1;
            cell->MemoInput = NotSet;
            // Sheet columns keep the rules under rows 3 and 6, which close the name block and the
            // kind block. The other columns keep just the rule under the last heading row.
            const bool gap = isSheet(c) ? row != 3 && row != 6 : row < kHeadingRows;
            if (gap)
                cell->Borders[bsBottom].Style = kNoBorder;
        }
        if (SubtotalCol != TotalCol)
            work.CellForWrite(TotalCol, row)->ValueKind = NotSet;
    }
    // The order counts when subtotal and total share a column: the total's caption is written
    // later and replaces the subtotal's.
    const std::pair<int, const char16_t *> captions[] = {
        {1, u"細　別"},           {2, u"規　格"},        {3, u"単位"},
        {SubtotalCol, u"小　計"}, {TotalCol, u"合　計"}, {RemarkCol, u"摘　要"}};
    for (const auto &[col, text] : captions)
        work.SetCellValue(col, 4, false, false, QString::fromUtf16(text), 0);
    // The template row for the items; FillItemRows copies it for each item and then deletes it.
    const int row = kHeadingRows + 1;
    work.GetRowRecord(row, 1)->Size = 44;
    for (int c = 1; c <= RemarkCol; ++c)
        work.CellForWrite(c, row)->FontSize = 8;
    TCellObj *remark = work.CellForWrite(RemarkCol, row);
    remark->InputLength = 80;
    remark->WrapWidth = 20;
    (void)revised;
}

// Writes one pair's quantity with its rounding and link. Index 0 is the current figure and index 1
// the previous one; currentOnly leaves index 1 as it stands, which ReloadValues relies on.
void TSumGModel::SetValue(TSheet &work, int col, int row, const TSumGItem &item,
                          const TSumGValue &value, bool revised, bool currentOnly)
{
    TCellObj *cell = work.CellForWrite(col, row);
    SetRounding(cell, item.RoundIndex(), item.RoundDigits());
    // A cell made of several rows has no one cell of its sheet to fetch: it keeps its value.
    cell->Texts[2] =
        Link && value.Rows == 1
            ? FormatLinkGet(*Link, LinkNameOfKind(QStringLiteral("CalCG"), value.RowKind),
                            item.TreeNo, value.CalcNo, 0, -1, 1)
            : QString();
    // Nothing found means blank, not 0, so that FinishFoot and FinishTotals can tell an empty line
    // from a line of zeros.
    if (!value.Found) {
        work.SetCellValue(col, row, false, false, QString(), 0);
        if (!currentOnly)
            work.SetCellValue(col, row, false, false, QString(), 1);
        return;
    }
    if (item.Existence) {
        // The cell changes from number to centred text, since it now holds a presence text that
        // cannot be summed.
        cell->DataType = DtText;
        cell->HAlign = HaCenter;
        work.SetCellValue(col, row, false, false, UmuText(value.Exists), 0);
        if (revised && !currentOnly)
            work.SetCellValue(col, row, false, false, UmuText(value.PrevExists), 1);
        return;
    }
    const auto text = [&item](Extended v) {
        // Any nonzero lump sum shows as 1, whether the rows gave 0.5 or 3; zero remains 0.
        return item.LumpSum() && v != 0 ? QStringLiteral("1") : FloatToPlainStr(v);
    };
    work.SetCellValue(col, row, false, false, text(value.Current), 0);
    if (revised && !currentOnly)
        work.SetCellValue(col, row, false, false, text(value.Previous), 1);
}

void TSumGModel::SetTotals(TSheet &work, int row, const TSumGItem &item, bool revised)
{
    const QString entry = SumEntry(RemarkCol);
    for (const int col : {SubtotalCol, TotalCol}) {
        TCellObj *cell = work.CellForWrite(col, row);
        // When both columns are the same one, the loop visits it twice and gives it the row total
        // kind both times, so no subtotal kind is left behind.
        cell->ValueKind = col == TotalCol ? VkRowTotal : VkRowSubtotal;
        SetRounding(cell, item.RoundIndex(), item.RoundDigits());
        if (col == TotalCol)
            cell->Texts[2] = TotalLink(item);
        work.SetCellValue(col, row, false, true, entry, 0);
        if (revised)
            work.SetCellValue(col, row, false, true, entry, 1);
    }
}

// Fills in dependent steps: item rows, sheet columns, totals, merging of names, then calculation.
// FinishTotals comes last because it reads what the cells display.
void TSumGModel::FillItemRows(TSheet &work, const TSumGData &data)
{
    const bool revised = data.RevisionCount > 0;
    const int first = kHeadingRows + 1;
    for (size_t i = 0; i < data.Items.size(); ++i) {
        const TSumGItem &item = data.Items[i];
        const int row = first + int(i);
        work.InsertRow(row, false);
        TakeTemplate(work, row, row + 1);
        TCellObj *name = work.CellForWrite(1, row);
        name->InputLength = 30;
        name->WrapWidth = 16;
        TCellObj *kika = work.CellForWrite(2, row);
        kika->InputLength = 90;
        kika->WrapWidth = 24;
        // The name is limited to 2 lines of 16 bytes and the specification to 4 lines of 24; text
        // beyond that is not shown on the sheet, though data.Items keeps it.
        work.SetCellValue(1, row, false, false, WrappedJoined(item.Name, 16, 2), 0);
        work.SetCellValue(2, row, false, false, WrappedJoined(item.Kika, 24, 4), 0);
        work.SetCellValue(3, row, false, false, item.Existence ? QString() : item.Unit, 0);
        work.SetCellValue(RemarkCol, row, false, false, item.Remark, 0);
    }
    for (size_t s = 0; s < data.Sheets.size(); ++s) {
        const int col = kFirstSheetCol + int(s);
        for (int row = 1; row <= 3; ++row) {
            TCellObj *cell = work.CellForWrite(col, row);
            cell->HAlign = NotSet;
            cell->DataType = DtText;
        }
        work.SetCellValue(col, 1, false, false, data.Sheets[s].Name, 0);
        // The name goes whole into row 1 and the kind into row 4; MergeHeadings then spreads them
        // over the rows below.
        work.SetCellValue(col, 4, false, false, data.Sheets[s].Kind, 0);
        for (size_t i = 0; i < data.Items.size(); ++i)
            SetValue(work, col, first + int(i), data.Items[i], data.Values[s][i], revised, false);
    }
    for (size_t i = 0; i < data.Items.size(); ++i)
        SetTotals(work, first + int(i), data.Items[i], revised);
    // Names are merged after every row is filled, as the comparison reads the cells, and before
    // calculation is turned on.
    MergeItemNames(work, first, first + int(data.Items.size()) - 1, work.RowsPerPage);
    MergeHeadings(work);
    work.AutoCalc = 1;
    work.RecalcAll();
    work.DeleteRow(work.GetRowCount(), true);
    FinishTotals(work, data);
}

// Joins equal sheet names within a page group and spreads names and kinds over the heading rows.
// The padding columns are visited too: their blank names give a span of 1.
void TSumGModel::MergeHeadings(TSheet &work)
{
    const int start = work.RepeatStart, count = std::max<int>(1, work.RepeatCount);
    for (int c = start; c <= work.RepeatEnd;) {
        const QString name = work.GetCell(c, 1, 2)->ValueText(0);
        int span = 1;
        while (!Blank(name) && c + span <= work.RepeatEnd && (c + span - start) % count != 0 &&
               work.GetCell(c + span, 1, 2)->ValueText(0) == name)
            ++span;
        bool noKinds = true;
        for (int g = c; g < c + span; ++g)
            noKinds = noKinds && Blank(work.GetCell(g, 4, 2)->ValueText(0));
        // If no column of the span has a kind, the name takes all 6 rows and loses the rule under
        // row 3; one kind among them is enough to keep the name to rows 1 to 3.
        const int rows = noKinds ? 6 : 3;
        if (noKinds)
            for (int g = c; g < c + span; ++g)
                work.CellForWrite(g, 3)->Borders[bsBottom].Style = kNoBorder;
        SpreadHeadingText(work, c, 1, span, rows - 3);
        // Kinds are spread column by column even under a joined name, since sheets of the same
        // name may differ in kind.
        if (!noKinds)
            for (int g = c; g < c + span; ++g)
                SpreadHeadingText(work, g, 4, 1, 0);
        if (span > 1)
            for (int row = 1; row <= rows; ++row)
                work.MergeCells(c, row, 0, span - 1);
        c += span;
    }
}

// Blanks the totals of items without values and of existence items, and fixes lump sums at 1, for
// the current and, with revisions, the previous line.
void TSumGModel::FinishTotals(TSheet &work, const TSumGData &data)
{
    const bool revised = data.RevisionCount > 0;
    const int first = kHeadingRows + 1;
    for (size_t i = 0; i < data.Items.size(); ++i) {
        const TSumGItem &item = data.Items[i];
        const int row = first + int(i);
        // A lump sum counts 1 on a line where any sheet holds it; the totals' own second lines
        // are not computed yet.
        const int lines = revised ? 2 : 1;
        bool any[2] = {false, false};
        bool held[2] = {false, false};
        for (int index = 0; index < lines; ++index)
            for (int c = kFirstSheetCol; c < SubtotalCol; ++c) {
                // The displayed text is tested, so a value that rounds to 0 counts as present but
                // not as held.
                const QString shown = work.GetCell(c, row, 2)->DisplayText(index);
                any[index] = any[index] || !Blank(shown);
                held[index] =
                    held[index] || StrToFloatSafe(RemoveChars(shown, QStringLiteral(","))) != 0;
            }
        for (int index = 0; index < lines; ++index)
            for (const int k : {0, 1}) {
                const int col = k == 0 ? SubtotalCol : TotalCol;
                TCellObj *cell = work.CellForWrite(col, row);
                if (!any[index] || item.Existence) {
                    // The value kind belongs to the whole cell, so an empty previous line must not
                    // switch off the total of the current one.
                    if (index == 0)
                        cell->ValueKind = NotSet;
                    work.SetCellValue(col, row, false, false, QString(), index);
                    continue;
                }
                // A lump sum held by two sheets would total 2; the entry "=1" replaces the sum on
                // that line. A line with values that are all 0 keeps its computed total.
                if (item.LumpSum() && held[index]) {
                    cell->ValueKind = col == TotalCol ? 6 : 4;
                    work.SetCellValue(col, row, false, true, QStringLiteral("=1"), index);
                }
            }
    }
    // The new entries are formulas, so their results appear after this pass.
    work.RecalcAll();
}

// Copies the remarks as edited back into data, to the sheets or to the items depending on
// orientation. Store must then be given the matching itemRemarks, or the edits are not the ones
// written.
void TSumGModel::ReadBack(TSheet &work, TSumGData &data) const
{
    if (!ItemRows()) {
        const int first = kColumnHeadingRows + 1;
        for (size_t s = 0; s < data.Sheets.size(); ++s)
            data.Sheets[s].Remark = work.GetCell(RemarkCol, first + int(s), 2)->ValueText(0);
        return;
    }
    const int first = kHeadingRows + 1;
    for (size_t i = 0; i < data.Items.size(); ++i)
        data.Items[i].Remark = work.GetCell(RemarkCol, first + int(i), 2)->ValueText(0);
}

// Looks at the row alone in item rows and at the column alone in item columns, so the other
// coordinate may lie outside the values. With items in columns, kFirstItemCol + 2 gives 2;
// headings, padding columns and items without a node give -1.
int TSumGModel::ItemAt(int col, int row, const TSumGData &data) const
{
    const int index = ItemRows() ? row - kHeadingRows - 1 : col - kFirstItemCol;
    return index >= 0 && index < int(data.Items.size()) && data.Items[size_t(index)].TreeNo > 0
               ? index
               : -1;
}

// Shows an item again after its rounding or unit changed. The index must be valid, as ItemAt
// returns it. Values are rewritten along with the rounding because the unit decides whether a
// quantity shows as 1.
void TSumGModel::ApplyItemRounding(TSheet &work, const TSumGData &data, int index)
{
    const TSumGItem &item = data.Items[size_t(index)];
    const bool revised = data.RevisionCount > 0;
    if (!ItemRows()) {
        const int col = kFirstItemCol + index;
        for (size_t s = 0; s < data.Sheets.size(); ++s)
            SetValue(work, col, kColumnHeadingRows + 1 + int(s), item,
                     data.Values[s][size_t(index)], revised, false);
        work.SetCellValue(col, 3, false, false, item.Existence ? QString() : item.Unit, 0);
        // The foot sheet may be absent, and then the work sheet's cells alone are updated.
        if (TSheet *foot = work.FootSheet())
            SetFootRounding(*foot, col, item, revised);
        work.UpdateFootTotals();
        return;
    }
    const int row = kHeadingRows + 1 + index;
    for (size_t s = 0; s < data.Sheets.size(); ++s)
        SetValue(work, kFirstSheetCol + int(s), row, item, data.Values[s][size_t(index)], revised,
                 false);
    work.SetCellValue(3, row, false, false, item.Existence ? QString() : item.Unit, 0);
    for (const int col : {SubtotalCol, TotalCol})
        SetRounding(work.CellForWrite(col, row), item.RoundIndex(), item.RoundDigits());
}

// Puts reloaded current values on a sheet already built and leaves the previous ones as they are.
// data must have the same items and sheets in the same order as when the sheet was filled, because
// positions are computed from the indexes.
void TSumGModel::ReloadValues(TSheet &work, const TSumGData &data)
{
    work.AutoCalc = 0;
    for (size_t s = 0; s < data.Sheets.size(); ++s)
        for (size_t i = 0; i < data.Items.size(); ++i) {
            const int col = ItemRows() ? kFirstSheetCol + int(s) : kFirstItemCol + int(i);
            const int row =
                ItemRows() ? kHeadingRows + 1 + int(i) : kColumnHeadingRows + 1 + int(s);
            SetValue(work, col, row, data.Items[i], data.Values[s][i], data.RevisionCount > 0,
                     true);
        }
    work.AutoCalc = 1;
    work.RecalcAll();
}

// ---------------------------------------------------------------- shared

void MergeItemNames(TSheet &work, int firstRow, int lastRow, int rowsPerPage, bool itemColumns)
{
    // Guards the remainder below against a division by zero when the rows per page are not set.
    const int perPage = std::max(1, rowsPerPage);
    for (int r = firstRow; r <= lastRow;) {
        const QString name = work.GetCell(1, r, 2)->ValueText(0);
        int end = r;
        // With 10 rows per page, equal names at offsets 8 to 11 form two groups, 8 to 9 and 10 to
        // 11, so the name appears again at the top of the next page.
        while (!Blank(name) && end + 1 <= lastRow && (end + 1 - firstRow) % perPage != 0 &&
               work.GetCell(1, end + 1, 2)->ValueText(0) == name)
            ++end;
        if (itemColumns) {
            bool blank = true;
            for (int g = r; g <= end; ++g)
                blank = blank && Blank(work.GetCell(2, g, 2)->ValueText(0));
            // With no text in column 2 anywhere in the group, the rule between the columns goes
            // and the name reads as one block over both.
            if (blank)
                for (int g = r; g <= end; ++g)
                    work.CellForWrite(1, g)->Borders[bsRight].Style = kNoBorder;
        }
        // Taken from the first row of the group; without that rule the block covers two columns,
        // and the inner row rules of column 2 have to go too.
        const bool rightBorder = work.GetCell(1, r, 2)->Borders[bsRight].Style != kNoBorder;
        for (int g = r + 1; g <= end; ++g) {
            work.SetCellValue(1, g, false, false, QString(), 0);
            work.CellForWrite(1, g - 1)->Borders[bsBottom].Style = kNoBorder;
            if (!rightBorder)
                work.CellForWrite(2, g - 1)->Borders[bsBottom].Style = kNoBorder;
        }
        r = end + 1;
    }
}

// Wraps the text of one heading cell and sets it line by line in 3 + extra rows, centred from top
// to bottom. The rows below are overwritten, so extra may be 3 just when the kind rows are empty,
// as MergeHeadings ensures.
void SpreadHeadingText(TSheet &work, int col, int row, int cols, int extra)
{
    const int bytes = kHeadingBytes * cols;
    const int maxLines = 3 + extra;
    QStringList lines = WrapTextLines(work.GetCell(col, row, 2)->ValueText(0), bytes, maxLines,
                                      true, QStringLiteral("\n"))
                            .split(u'\n');
    // Splitting an empty text yields one empty line; clearing it makes an empty heading count as
    // no lines.
    if (lines.size() == 1 && lines[0].isEmpty())
        lines.clear();
    if (lines.size() >= 2)
        for (QString &line : lines)
            line += QString(kHeadingBytes, u' ');
    // An uneven remainder puts the text lower: with 3 rows, one line lands in the second and two
    // lines in the second and third; with 6 rows, one line lands in the fourth.
    const int top = (maxLines - int(lines.size()) + 1) / 2;
    for (int i = 0; i < maxLines; ++i) {
        const int at = i - top;
        const QString text =
            at >= 0 && at < lines.size() ? LeftBytesMB(lines[at], bytes).trimmed() : QString();
        // Rows outside the text are written blank, which also removes the full text from the first
        // row once it has been spread.
        work.SetCellValue(col, row + i, false, false, text, 0);
    }
}

// Loads the summary afresh and stores it again with its print pages updated, without a sheet.
// Remarks go back as they were loaded.
void StoreSumGHidden(TDbZQ &db, const TLsObj &ls, int runKind)
{
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TSumGData data;
    // Without work attributes the summary is treated as one that has no revisions.
    const std::optional<TWorkAttributes> work = ReadOpenWork(db);
    data.Load(tool, ls.LsNo, ls.LsTyp, work ? work->RevisionCount : 0);
    // Opened after the load, so it spans just the writes of Store. Modified is set once the commit
    // has gone through.
    TMyTransaction transaction(db);
    data.Store(tool, SumGItemRows(SumGLayoutVariant(ls.LsTyp, GlobalSettings.BasicSumGStyle)),
               [&ls, runKind](TXMLTag &xml) {
                   UpdatePrintPages({}, ls.LsLCf, true, runKind, ls.LsTyp, xml);
               });
    transaction.Commit();
    db.Modified = true;
}

} // namespace zq
