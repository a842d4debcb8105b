/*
 * Lays out the row page of a calculation sheet and exchanges the sheet's variables with its XML
 * document. BuildCommonPage creates the work and foot sheets, sets the head and the rounding
 * entries, and leaves columns and rows to ArrangeRowPage, which sizes the columns of both sheets
 * from one table. WriteSheetVariables stores the engine's own variables, and CompareSheetVariables
 * reads the stored ones back to find differences. Both decide through Own which of the engine's
 * variables belong to the sheet, so that rule must stay the same for the two.
 */
#include "calcsheets/CommonSheet.h"

#include "formula/CalcOrder.h"
#include "formula/RPCore.h"
#include "foundation/LibCSV.h"
#include "foundation/LibRound.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/Sheet.h"

namespace zq::calcsheets {

using namespace CellCode;

namespace {

const QString kCalcBlock = QStringLiteral("%blcalc");
const QString kVarBlock = QStringLiteral("%blvar");
const QString kVarTag = QStringLiteral("%clval");
constexpr int kCommonPageType = 2;
constexpr int kRoundingEntries = 7;

// One column of the row page. The width goes to the work and the foot sheet alike, so that their
// columns line up; the other fields go to the work sheet alone.
struct TColumn
{
    double Width;
    uint8_t DataType;
    uint8_t HAlign;
    uint8_t VAlign;
    bool Shown;
    int32_t FontColor;
};

// 区分 (hidden), the name column, 算式, 数量 and 単位.
const TColumn kColumns[] = {
    {12, DtText, HaCenter, 255, false, -1},  {16.5, DtText, 255, 255, true, -1},
    {60.5, DtText, 255, 255, true, -1},      {10, DtNumber, HaRight, 255, true, 45},
    {4, DtText, HaLeft, VaBottom, true, -1},
};

QString ValueTextOf(const TRPItem &item)
{
    QString text;
    TRPCore::ValueText(&item, text);
    return text;
}

bool Own(const TRPItem &item, const TLinkedName &linked)
{
    // An empty Linked function means that no variable counts as linked. Blank names and names
    // starting with % are dropped in either case, so "%A" is neither stored nor reported as added.
    return !item.Name().trimmed().isEmpty() && !item.Name().startsWith(u'%') &&
           !(linked && linked(item.Name()));
}

} // namespace

TSheetPair BuildCommonPage(TBook &workBook, TBook &footBook, const TLsObj &sheet, TSheetHead &head)
{
    const int cols = int(std::size(kColumns));
    TSheetPair pair = NewDesignSheet(workBook, footBook, sheet.LsNam, 0, cols, 10, 0, 1, 0, 0);
    TSheet &work = *pair.Work;
    // Automatic calculation stays off in both sheets while the page is built and is switched on
    // again before the return.
    work.AutoCalc = pair.Foot->AutoCalc = 0;
    work.PaperOrient = 2;
    head = zq::TSheetHead();
    head.PageType = kCommonPageType;
    // The page head names the node the sheet belongs to.
    head.Items[hiSyub] = 1;
    // The page keeps a pointer to the caller's head, so the head must live as long as the page
    // uses it.
    work.HeadRecord = &head;
    TMarumeList *marume = work.GetMarumeList();
    for (int i = 0; i < kRoundingEntries; ++i) {
        TMarumeObj *item = marume->GetItem(marume->AddMarume());
        item->Code = 1;
        item->Name.clear();
        item->Kind = 1;
        item->Digits = 3;
    }
    ArrangeRowPage(work, *pair.Foot,
                   {QStringLiteral("種別"), QStringLiteral("種　別"),
                    QStringLiteral("算　　　式　／　　図　　")});
    work.AutoCalc = pair.Foot->AutoCalc = 1;
    return pair;
}

void ArrangeRowPage(TSheet &work, TSheet &foot, const TRowPageNames &names)
{
    const int cols = int(std::size(kColumns));
    const QString colNames[] = {QStringLiteral("区分"), names.Name, QStringLiteral("算式"),
                                QStringLiteral("数量"), QStringLiteral("単位")};
    const QString headings[] = {QStringLiteral("区　分"), names.NameHeading, names.FormulaHeading,
                                QStringLiteral("数 　量"), QString()};
    work.FirstEditCol = 1;
    work.FirstEditRow = 2;
    // Takes out three options and adds row sizing; the other options stay as they were.
    work.Options = TSheetOptions(
        (work.Options & ~(tsColsSelect | tsRangeSelect | tsAutoRowsInsert)) | tsRowsSizing);
    work.XlsDivMode = foot.XlsDivMode = 1;
    for (int c = 1; c <= cols; ++c) {
        // Columns count from 1 and the tables from 0: column 4 takes kColumns[3], which is 10 wide
        // and numeric.
        const TColumn &d = kColumns[c - 1];
        TListObj *rec = work.GetColRecord(c, 1);
        rec->Name = colNames[size_t(c - 1)];
        rec->Size = d.Width;
        rec->Visible = d.Shown ? 1 : 0;
        rec->Output = d.Shown ? 1 : 0;
        TCellObj *def = rec->DefCell.get();
        def->DataType = d.DataType;
        def->HAlign = d.HAlign;
        def->VAlign = d.VAlign;
        def->FontColor = d.FontColor;
        foot.GetColRecord(c, 1)->Size = d.Width;
    }
    work.GetRowRecord(1, 1)->Size = 18;
    for (int c = 1; c <= cols; ++c) {
        // The column defaults are meant for the data, column 4 being numeric for one, so the
        // heading cells get a text type and centring of their own.
        TCellObj *cell = work.CellForWrite(c, 1);
        cell->HAlign = HaCenter;
        cell->VAlign = VaCenter;
        cell->DataType = DtText;
        work.SetCellValue(c, 1, false, false, headings[size_t(c - 1)], 0);
    }
    work.CellForWrite(1, 1)->Protect = PrAll;
    MergeQuantityHeading(work);
    work.GetRowRecord(2, 1)->Size = 24;
    for (int c = 1; c <= cols; ++c) {
        TCellObj *cell = work.CellForWrite(c, 2);
        cell->VAlign = VaBottom;
        if (c != 3)
            cell->Protect = PrAll;
    }
    TCellObj *formula = work.CellForWrite(3, 2);
    formula->DataType = DtText;
    formula->Protect = PrAll;
    formula->InputLength = 0;
    formula->WrapWidth = 0;
    work.CellForWrite(5, 2)->InputLength = 10;
}

void MergeQuantityHeading(TSheet &page)
{
    // Columns 4 and 5 of row 1. ArrangeRowPage gives column 5 an empty heading, so the quantity
    // heading stands over both.
    page.MergeCells(4, 1, 0, 1);
}

TVariableChange CompareSheetVariables(const TXMLTag &doc, TRPItems &current,
                                      const TLinkedName &linked)
{
    // With A and B stored and A and C current, A being unaltered, the first loop misses B and sets
    // Changed, and the second finds C new and sets Added if it is the sheet's own. A renamed
    // variable therefore sets both.
    TRPItems stored;
    GatherSheetVarsFromBlock(stored, doc);
    TVariableChange change;
    for (int i = 0; i < stored.Count(); ++i) {
        const TRPItem &was = *stored.GetItem(i);
        const int at = current.IndexOf(was.Name());
        const TRPItem *now = at >= 0 ? current.GetItem(at) : nullptr;
        if (!now || ValueTextOf(*now) != ValueTextOf(was) || now->RoundKind() != was.RoundKind() ||
            now->Digits() != was.Digits())
            change.Changed = true;
    }
    for (int i = 0; i < current.Count(); ++i) {
        const TRPItem &now = *current.GetItem(i);
        if (Own(now, linked) && stored.IndexOf(now.Name()) < 0)
            change.Added = true;
    }
    return change;
}

void WriteSheetVariables(TXMLTag &doc, const TRPItems &current, const TLinkedName &linked)
{
    TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {kCalcBlock});
    // The old block goes first so that variables no longer current do not linger; without any own
    // variable an empty block remains.
    doc.DeleteNode(calc, {kVarBlock});
    TXMLNode *block = doc.ForceNode(calc, {kVarBlock});
    for (int i = 0; i < current.Count(); ++i) {
        const TRPItem &v = *current.GetItem(i);
        if (!Own(v, linked))
            continue;
        TCSVList csv;
        csv.SetAlwaysQuote(true);
        // A variable W with the value text 2.5, rounding index 1 and 2 digits becomes
        // "W","2.5","1","2". The name stands in when the text is empty.
        csv << (v.Text().isEmpty() ? v.Name() : v.Text()) << ValueTextOf(v)
            << QString::number(RoundKindToIndex(v.RoundKind())) << QString::number(v.Digits());
        doc.AddString(block, csv.GetCSVText(), kVarTag);
    }
}

} // namespace zq::calcsheets
