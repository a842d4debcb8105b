// Copying items from the standard drawing collection.
#include "calcsheets/DrawingCopy.h"

#include "calcsheets/BodyLines.h"
#include "calcsheets/FormulaSheet.h"
#include "controls/VstTree.h"
#include "database/DbTblTool.h"
#include "database/MasterTables.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"

#include <algorithm>

namespace zq::calcsheets {

namespace {

const QString kCalc = QStringLiteral("%blcalc");

// A null node gives a null item, so the parent of a top node can be passed in unchecked.
TSbtItem *ItemOf(const TVstNode *node)
{
    return node ? node->DataAs<TSbtItem>() : nullptr;
}

QString TreeText(const TSbtItem &item, int field)
{
    auto &rows = const_cast<TMemTRW &>(item.TreeRows);
    return rows.Count() > 0 ? rows.GetString(field) : QString();
}

// The node returned belongs to the text just set in Doc; callers finish with it before they load
// the next row's text into the same Doc.
TXMLNode *CalcBlock(TXMLTag &doc, const QString &tagText)
{
    doc.SetTagText(tagText);
    return doc.GetNode(doc.FindRoot(), {kCalc});
}

// The figure of FIGUREMST into Container; false when the master has no such figure.
bool LoadMasterFigure(TDbTblTool &tool, qint32 code, TObjectContainer &container)
{
    TPooledTable<TTblFGM> figures(tool, std::nullopt, true);
    figures->SelectIndex(0);
    // The container is not touched unless the record is found, so an unknown code leaves its
    // drawing as it was.
    if (code == 0 || !figures->FindKey({code}))
        return false;
    figures->ReadRecord();
    figures->LoadFigure(container);
    return true;
}

// Lets CopySketch test a code before it adds a sketch row or holds the code back for a material.
bool FigureExists(TDbTblTool &tool, qint32 code)
{
    TPooledTable<TTblFGM> figures(tool, std::nullopt, true);
    figures->SelectIndex(0);
    return code != 0 && figures->FindKey({code});
}

// The material's 算式 lines replace every row of the item, drawings and embedded sheets too; a
// pending sketch (a figure code, 0 for none: no figure has code 0) comes first as a 詳細図.
void CopyMaterial(TDbTblTool &tool, TDrawingCopyTarget &target, TSbtItem &item, TXMLTag &doc,
                  TXMLNode *calc, const QString &answer, qint32 &pending)
{
    // The view is told before the rows go and again once the new ones are complete; the changes
    // belong between these two calls.
    if (target.View)
        target.View->ItemReplacing(item);
    // Rows point at objects, so the rows are cleared first and none is left pointing at a cleared
    // object.
    item.Rows.Clear();
    if (item.Objects)
        item.Objects->Clear();
    if (pending != 0) {
        // The row is added only when the sheet supplies an object. CopySketch has already checked
        // that the figure exists, and the observer is called after the figure has been loaded.
        if (TObjItem *obj = target.Sheet.AddRowObject(item, rkDrawingA4)) {
            item.Rows.AddRow(rkDrawingA4)->Object = obj;
            LoadMasterFigure(tool, pending, obj->Container());
            if (target.Sheet.Observer)
                target.Sheet.Observer->ObjectShown(*obj);
        }
        // Cleared even if no object could be made: a held sketch is offered to one material and no
        // more.
        pending = 0;
    }
    for (TXMLNode *line : BlockLines(doc, calc)) {
        // Lines of other kinds in the block are passed over; only formula lines become rows.
        if (LineKind(doc, line) != rkFormula)
            continue;
        TRowItem *row = item.Rows.AddRow(rkFormula);
        row->Lines = SplitFormulaText(doc.ReadText(line, QStringLiteral("%txt")));
        row->DspLines = SplitFormulaText(doc.ReadText(line, QStringLiteral("%dsp")));
    }
    item.RowsRead = true;
    item.Answer = answer;
    if (target.View)
        target.View->ItemReplaced(item);
}

// The sketch: into the sheet's sketch item where it has one, else pending for the next material;
// the quantity per unit into the figure item.
void CopySketch(TDbTblTool &tool, TDrawingCopyTarget &target, const TCopyItemChoice &choice,
                TXMLTag &doc, TXMLNode *calc, qint32 &pending)
{
    TSbtItem *figureItem = target.FigureItem;
    if (choice.CopySketch && doc.GetNodeText(calc, QStringLiteral("%fig"))) {
        const qint32 code = doc.ReadInteger(calc, QStringLiteral("%fig"), 0);
        if (!FigureExists(tool, code)) {
            // A code the master does not know also cancels a sketch held from an earlier source,
            // so that one does not end up in the next material.
            pending = 0;
        } else if (TFormulaSheet::HasSketch(target.Head.LsTyp) && figureItem) {
            TObjItem *sketch = nullptr;
            // The first sketch row that has an object is reused. A new object and row are made
            // only when there is none, so repeated copies load into the same sketch.
            for (int i = 0; i < figureItem->Rows.Count() && !sketch; ++i)
                if (figureItem->Rows[i]->Kind == rkSketch)
                    sketch = figureItem->Rows[i]->Object;
            if (!sketch && (sketch = target.Sheet.AddRowObject(*figureItem, rkSketch)))
                figureItem->Rows.AddRow(rkSketch)->Object = sketch;
            if (sketch)
                LoadMasterFigure(tool, code, sketch->Container());
            pending = 0;
        } else {
            // The sheet has no place for a sketch, so the code waits for the next CopyMaterial. A
            // later sketch replaces it, and it lapses if no material follows.
            pending = code;
        }
    }
    // Independent of the sketch choice. The figure item gets the formatted text as its formula and
    // the trimmed original as its answer; without a formatter both start from the same text.
    if (choice.CopyPerQuantity && figureItem && doc.GetNodeText(calc, QStringLiteral("%per"))) {
        const QString per = doc.ReadText(calc, QStringLiteral("%per"));
        figureItem->Sub.PerSury = target.FormatPerQuantity ? target.FormatPerQuantity(per) : per;
        figureItem->Sub.PerAnsr = per.trimmed();
        if (target.View)
            target.View->ItemReplaced(*figureItem);
    }
}

// Visits a child before its own children, with its direct parent alongside; ApplyKomkTree depends
// on this order. The starting node itself is not visited as a child.
template <class F> void EachBelow(TVstNode &node, F &&visit)
{
    for (int i = 0; i < node.ChildCount(); ++i) {
        TVstNode &child = *node.Child(i);
        visit(node, child);
        EachBelow(child, visit);
    }
}

} // namespace

// Turns the chosen entries into indexes into the source list, one for each destination and in the
// same order. A null or unknown entry becomes -1, which the copy skips.
TCopyItemChoice ChoiceFromCopyWiz(const TCopyWizUResult &result,
                                  const std::vector<const TTrObj *> &sources)
{
    TCopyItemChoice choice;
    for (const TTrObj *item : result.Items) {
        const auto at = std::find(sources.begin(), sources.end(), item);
        choice.Sources.push_back(item && at != sources.end() ? int(at - sources.begin()) : -1);
    }
    // Bit 1 stands for the sketch and bit 2 for the quantity per unit, so a value of 3 asks for
    // both.
    choice.CopySketch = (result.SketchFlags & 1) != 0;
    choice.CopyPerQuantity = (result.SketchFlags & 2) != 0;
    return choice;
}

TDrawingSources ReadDrawingSources(TDbTblTool &tool, const TTanRefChoice &drawing,
                                   const QString &date)
{
    TDrawingSources sources;
    TPooledTable<TTblTSM> rows(tool, std::nullopt, true);
    rows->SelectIndex(1);
    const qint16 system = qint16(drawing.SystemKubn);
    // Both ends of the range are the same three values, which limits the loop to the rows of one
    // drawing.
    rows->SetRange({system, drawing.JichitaiCode, drawing.TaniCode},
                   {system, drawing.JichitaiCode, drawing.TaniCode});
    TXMLTag doc;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        rows->ReadRecord();
        const QString start = rows->GetString(tsmSTARTYMD);
        // Dates are compared as text with both ends included, so they must share one fixed-width
        // form for this to follow the calendar.
        if (date < start || date > rows->GetString(tsmQUITYMD))
            continue;
        auto entry = std::make_unique<TTrObj>();
        entry->TrNo = rows->GetInteger(tsmTANINO);
        entry->TrLvl = rows->GetSmallint(tsmTANILEVEL);
        entry->TrPNo = 0;
        entry->TrOrder = rows->GetInteger(tsmTANIORDER);
        entry->TrISlt = 1;
        // Order 0 marks the sketch row, which gets a fixed name. Other rows take theirs from the
        // calculation block and count as materials, which the copy requires at least one of.
        if (entry->TrOrder == 0) {
            entry->TrNam = QStringLiteral("略図");
        } else {
            TXMLNode *calc = CalcBlock(doc, rows->GetString(tsmTANISANSIKI));
            entry->TrNam = doc.ReadString(calc, QStringLiteral("%alt"));
            ++sources.Materials;
        }
        sources.Entries.push_back(std::move(entry));
        // Kept in step with Entries: the start date completes the key by which the copy finds this
        // same row again.
        sources.StartYmd.push_back(start);
    }
    return sources;
}

std::vector<std::unique_ptr<TTrObj>> DrawingDestinations(const TDrawingCopyTarget &target,
                                                         std::vector<TSbtItem *> &items)
{
    // The entries and the items run in parallel. Index 0 is the sketch destination even on a sheet
    // without one, and its item may be null.
    std::vector<std::unique_ptr<TTrObj>> entries;
    items.clear();
    auto sketch = std::make_unique<TTrObj>();
    sketch->TrNam = QStringLiteral("略図");
    sketch->TrOrder = 0;
    sketch->TrISlt = 1;
    if (TSbtItem *figure = target.FigureItem;
        figure && TFormulaSheet::HasSketch(target.Head.LsTyp) && figure->TreeRows.Count() > 0) {
        sketch->TrNo = figure->TreeRows.GetInteger(1);
        sketch->TrLvl = qint16(figure->TreeRows.GetInteger(2));
        sketch->TrPNo = figure->TreeRows.GetInteger(3);
        sketch->TrOrder = figure->TreeRows.GetInteger(4);
    }
    entries.push_back(std::move(sketch));
    items.push_back(target.FigureItem);
    // A general calculation is listed flat, every item at level 4 with parent 0. Other sheets add
    // 6 to the tree level, so level 1 becomes 7, and name the parent's number.
    const bool general = SheetKindBase(target.Head.LsTyp) == skGeneralCalc;
    const std::vector<TVstNode *> &nodes = const_cast<TVstTree &>(target.ItemTree).GetAllItems();
    for (size_t index = 0; index < nodes.size(); ++index) {
        TVstNode *node = nodes[index];
        TSbtItem *item = ItemOf(node);
        if (!item)
            continue;
        auto entry = std::make_unique<TTrObj>();
        entry->TrNo = item->TreeNo;
        entry->TrLvl = qint16(general ? 4 : node->GetLevel() + 6);
        const TSbtItem *parent = ItemOf(node->GetParent());
        entry->TrPNo = general || !parent ? 0 : parent->TreeNo;
        // The index counts all tree nodes, including those without an item, so the order values
        // can have gaps.
        entry->TrOrder = qint32(index);
        entry->TrISlt = item->ISlt;
        entry->TrNam = TreeText(*item, trwMSYONAME);
        entry->TrKika = TreeText(*item, trwMSYOKIKA);
        entries.push_back(std::move(entry));
        items.push_back(item);
    }
    return entries;
}

bool CopyStandardDrawingItems(TDbTblTool &tool, TDrawingCopyTarget &target,
                              const TTanRefChoice &drawing, const QString &masterDate,
                              ICopyItemChooser &chooser)
{
    const TDrawingSources sources = ReadDrawingSources(tool, drawing, masterDate);
    std::vector<TSbtItem *> items;
    const std::vector<std::unique_ptr<TTrObj>> destinations = DrawingDestinations(target, items);
    if (sources.Materials == 0) {
        ShowWarning(QStringLiteral("複写元に材料が存在しません。"));
        return false;
    }
    // The sketch entry is always present, so fewer than two destinations means the tree gave no
    // item.
    if (destinations.size() < 2) {
        ShowWarning(SheetKindBase(target.Head.LsTyp) == skPriceBreakdown
                        ? QStringLiteral("複写先に材料が存在しません。")
                        : QStringLiteral("複写先に細別が存在しません。"));
        return false;
    }
    std::vector<const TTrObj *> sourceEntries, destinationEntries;
    for (const auto &e : sources.Entries)
        sourceEntries.push_back(e.get());
    for (const auto &e : destinations)
        destinationEntries.push_back(e.get());
    const std::optional<TCopyItemChoice> choice =
        chooser.Choose(target.Head, sourceEntries, destinationEntries);
    // Up to here the sheet has not been changed, so cancelling needs nothing undone.
    if (!choice)
        return false;
    TPooledTable<TTblTSM> rows(tool, std::nullopt, true);
    rows->SelectIndex(0);
    TXMLTag doc;
    qint32 pending = 0;
    const qint16 system = qint16(drawing.SystemKubn);
    // Destinations are taken in order with the sketch at index 0, so a sketch held back there
    // reaches a material that follows.
    for (size_t d = 0; d < destinations.size() && d < choice->Sources.size(); ++d) {
        const int s = choice->Sources[d];
        if (s < 0 || size_t(s) >= sources.Entries.size())
            continue;
        const TTrObj &source = *sources.Entries[size_t(s)];
        // The row the user saw: the one valid at the master date, not the first version of its
        // number.
        if (!rows->FindKey(
                {system, drawing.JichitaiCode, source.TrNo, sources.StartYmd[size_t(s)]}))
            continue;
        rows->ReadRecord();
        TXMLNode *calc = CalcBlock(doc, rows->GetString(tsmTANISANSIKI));
        // A source whose level, parent and order are all 0 is the sketch; a non-zero value in any
        // of them makes it a material.
        if (source.TrLvl != 0 || source.TrPNo != 0 || source.TrOrder != 0) {
            if (items[d])
                CopyMaterial(tool, target, *items[d], doc, calc, rows->GetString(tsmANSWERVAR),
                             pending);
        } else {
            CopySketch(tool, target, *choice, doc, calc, pending);
        }
    }
    return true;
}

// Fills Komk from the body for the node itself and everything below it, which gives ApplyKomkTree
// its values to work on.
void ReadKomkTree(TVstNode &node)
{
    if (TSbtItem *item = ItemOf(&node))
        ReadKomkItem(item->Body, nullptr, item->Komk);
    EachBelow(node, [](TVstNode &, TVstNode &child) {
        if (TSbtItem *item = ItemOf(&child))
            ReadKomkItem(item->Body, nullptr, item->Komk);
    });
}

void ApplyKomkTree(TVstNode &node)
{
    // Parents come before their children, so what an item receives can be handed further down in
    // the same walk. Where either node has no item the pair is skipped, and the walk still goes on
    // below.
    EachBelow(node, [](TVstNode &parent, TVstNode &child) {
        TSbtItem *from = ItemOf(&parent);
        TSbtItem *to = ItemOf(&child);
        if (from && to)
            ApplyKomkItem(from->Komk, to->Komk, to->Body, to->Sub.Code);
    });
}

void FillPerQuantityTree(TVstNode &node, const std::function<QString(const QString &)> &format)
{
    const auto fill = [&format](TVstNode &n) {
        if (TSbtItem *item = ItemOf(&n)) {
            // An empty quantity becomes "1" before the formula text is made from it, so the two
            // agree. Without a formatter the formula text is the bare answer.
            if (item->Sub.PerAnsr.isEmpty())
                item->Sub.PerAnsr = QStringLiteral("1");
            item->Sub.PerSury = format ? format(item->Sub.PerAnsr) : item->Sub.PerAnsr;
        }
    };
    fill(node);
    EachBelow(node, [&fill](TVstNode &, TVstNode &child) { fill(child); });
}

} // namespace zq::calcsheets
