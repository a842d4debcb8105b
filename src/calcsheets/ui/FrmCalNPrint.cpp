// The formula sheet's output: its print book written for the preview, print and Excel
// commands, their "(算式出力)" forms, and the items as they are printed.
#include "calcsheets/ui/CalNPrintOut.h"
#include "calcsheets/ui/CalcSheetServices.h"
#include "calcsheets/ui/FrmCalN.h"

#include "calcsheets/CalcItem.h"
#include "calcsheets/ReferenceLines.h"
#include "database/DesignTables.h"
#include "foundation/Labels.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/SheetLayout.h"
#include "sheetgrid/SheetLayoutBlocks.h"
#include "sheetgrid/ui/DesignGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRect>
#include <QScopeGuard>

namespace zq::calcsheets {

namespace {

// The page of the sheet kind whose columns the print takes.
int TemplatePageType(int kind)
{
    // Both common kinds read the same page. A kind not listed here, the price breakdown included,
    // takes its columns from the unit quantity page.
    switch (kind) {
    case skCommonCalc:
    case skCommonCalcPage:
        return ptCommon;
    case skGeneralCalc:
        return ptGeneral;
    default:
        return ptUnitQuantity;
    }
}

// The default turns an unlisted row kind into a formula line, so callers pass rows that
// IsPrintedKind has already let through.
TPrnLineKind LineKindOf(int rowKind)
{
    switch (rowKind) {
    case rkSheet:
        return TPrnLineKind::Sheet;
    case rkDrawingA3:
        return TPrnLineKind::Overall;
    case rkDrawingA4:
        return TPrnLineKind::Detail;
    case rkDrawingPart:
        return TPrnLineKind::Reference;
    case rkPageBreak:
        return TPrnLineKind::PageBreak;
    default:
        return TPrnLineKind::Formula;
    }
}

// This is a range test, so it depends on the order of the row kind constants. A kind inserted
// between rkFormula and rkPageBreak would be printed, and LineKindOf would treat it as a formula
// until it gets a case there.
bool IsPrintedKind(int rowKind)
{
    return rowKind >= rkFormula && rowKind <= rkPageBreak;
}

} // namespace

// m_printOut owns the output object and FPrintOut only points at it, so the pointer is valid no
// longer than the owner. The three extra menu items are built from the existing commands and reuse
// their icons.
void TFrmCalN::CreatePrintCommands()
{
    m_printOut = std::make_unique<TCalNPrintOut>(*this);
    FPrintOut = m_printOut.get();
    // The "(算式出力)" forms run the command with the formula text printed as typed.
    auto textForm = [this](QAction *command, const char *name, const QString &caption) {
        auto *item = new QAction(command->icon(), caption, this);
        item->setObjectName(QLatin1String(name));
        // Qt can only insert an action before another one. The new item goes in front of the
        // command, then the command is taken out and put back in front of the item, which leaves
        // the pair in the order command, text form.
        MIFile->insertAction(command, item);
        MIFile->removeAction(command);
        MIFile->insertAction(item, command);
        connect(item, &QAction::triggered, this, [this, command] {
            FormulaTextMode = true;
            // trigger() runs the connected slots before it returns, so the mode covers the whole
            // command and the guard clears it on each way out. Work that a command postponed to a
            // later event would see the mode already off.
            const auto reset = qScopeGuard([this] { FormulaTextMode = false; });
            command->trigger();
        });
        return item;
    };
    MIOrgExcel = textForm(MIExcel, "MIOrgExcel", QStringLiteral("Excel出力(算式出力)..."));
    MIOrgView = textForm(MIView, "MIOrgView", QStringLiteral("印刷プレビュー(算式出力)"));
    MIOrgPrint = textForm(MIPrint, "MIOrgPrint", QStringLiteral("印刷(算式出力)..."));
}

// Both conditions are needed: a price breakdown sheet, and the option that prints it in the style
// of a unit quantity sheet. Names, caption and first heading all ask here, so they switch
// together.
bool TFrmCalN::PrintsUnitStyle() const
{
    return Cycle.BaseKind() == skPriceBreakdown && GlobalSettings.BasicCalCPPrnUStyle;
}

// In unit style the kind's own name is replaced wherever it occurs inside the text, so a sheet
// name that contains it changes as well. In other cases the name is returned untouched.
QString TFrmCalN::PrintedName(const QString &name) const
{
    if (!PrintsUnitStyle())
        return name;
    return ReplaceAllText(name, SheetKindName(skPriceBreakdown, 0xFFF000),
                          SheetKindName(skUnitQuantityCalc, 0xFFF000));
}

QString TFrmCalN::OutputBookName() const
{
    return PrintBookName(PrintedName(FLsData.LsNam));
}

// The base class fills the entry first, then both names are overwritten. The Excel name goes
// through MakeSheetName, while SheetName keeps the plain printed name.
TExportEntry TFrmCalN::OutputEntry(const QString &bookName) const
{
    TExportEntry entry = TFrmDesign::OutputEntry(bookName);
    entry.ExcelSheetName = MakeSheetName(PrintedName(GetSheetName(FLsData)));
    entry.SheetName = PrintedName(FLsData.LsNam);
    return entry;
}

// Collects what the writer and PrintItem need into one value: layout, captions, options, margins
// and colours. It reads the live head controls and the current node, so it has to run after the
// head has been refreshed.
TCalNPrintSetup TFrmCalN::PrintSetup(const TXlsBook &book) const
{
    const TZQRegistry &o = GlobalSettings;
    TCalNPrintSetup s;
    s.Kind = Cycle.BaseKind();
    s.NameStyle = NameStyle;
    s.BlockLines = BlockLines;
    // Only the common sheet with name style 2 changes the page length; other sheets keep the
    // default of the geometry.
    if (s.Kind == skCommonCalc && NameStyle == 2)
        s.Geometry.LinesPerPage = 60;
    if (const TSheet *page = PageSheet(TemplatePageType(s.Kind))) {
        // Grid columns 2 to 5 become widths 0 to 3, so column 3 lands in Widths[1], the formula
        // column. A negative Size means the column has no width of its own and takes the sheet's
        // default. Columns the page lacks leave the preset width in place.
        for (int c = 2; c <= 5 && c <= page->GetColCount(); ++c) {
            const TListObj *rec = const_cast<TSheet *>(page)->GetColRecord(c, 0);
            s.Widths[size_t(c - 2)] =
                double(rec->Size >= 0 ? rec->Size : const_cast<TSheet *>(page)->DefColWidth);
        }
        // The headings come from row 1 of columns 2 to 4, one column fewer than the widths.
        for (int c = 2; c <= 4 && c <= page->GetColCount(); ++c)
            s.Headings[size_t(c - 2)] = const_cast<TSheet *>(page)->GetCell(c, 1, 2)->ValueText(0);
    }
    const bool unitStyle = PrintsUnitStyle();
    // In unit style the caption and both kind names are those of the unit quantity sheet, while
    // Kind above stays the real one, so the rules that depend on the kind still follow the price
    // breakdown.
    const int captionKind = unitStyle ? skUnitQuantityCalc : FLsData.LsTyp;
    s.Caption = SheetCaption(captionKind, &FLsData);
    s.KindName = SheetKindName(captionKind, 0xFFFF00);
    s.BaseKindName = SheetKindName(captionKind, 0xFFF000);
    s.CommonCaption = SheetCaption(skCommonCalcPage, nullptr);
    s.SheetName = PrintedName(FLsData.LsNam);
    // This has to come after the headings are read from the page, or the template's text would
    // overwrite it.
    if (unitStyle)
        s.Headings[0] = QStringLiteral("材料／規格");
    // The sheet's own name is the fallback; the tree node's name replaces it below when there is a
    // node.
    s.NameText = FLsData.LsNam;
    s.SheetNo = FLsData.LsNo;
    if (const TTrObj *node = GetNodeData()) {
        s.Level = node->TrLvl;
        s.LevelName = GetLevelName(node->TrLvl, 2);
        s.NameText = node->TrNam;
        // A blank text is left out entirely, because splitting it would still yield an entry and
        // so an empty line.
        if (!node->TrKika.trimmed().isEmpty())
            s.Kika = node->TrKika.split(u'\n');
    }
    s.Syub = HeadValues[hiSyub] ? HeadValues[hiSyub]->text() : QString();
    // The statements' basis closes the 区分 line of a 調書タイプ.
    if (s.Kind == skGeneralCalc && SheetKindVariant(FLsData.LsTyp) == 0x100) {
        s.PerUnitQuantity = EdtCyosTaniSury->text();
        s.PerUnitUnit = CmbCyosTani->currentText();
    }
    // The values are read from the first row, which moves the current row of the shared list to 0
    // even though this method is const.
    if (FMemSLW && FMemSLW->Count() > 0) {
        FMemSLW->SetRowIndex(0);
        s.Block = FMemSLW->GetString(slwLISTNAME);
        s.Kubun = FMemSLW->GetString(slwLISTSYBT);
    }
    // A block named as the kind is not printed, with or without its variant.
    s.ShowBlock =
        (!s.Block.trimmed().isEmpty() && s.Block != s.KindName && s.Block != s.BaseKindName) ||
        !s.Kubun.trimmed().isEmpty();
    // Each kind has its own pair of line options. The default branch sets the separator alone, and
    // LastLineOff keeps its initial value there.
    switch (s.Kind) {
    case skGeneralCalc:
        s.SeparatorOff = o.BasicCalCGSabtLine;
        s.LastLineOff = o.BasicCalCGLastLine;
        break;
    case skUnitQuantityCalc:
        s.SeparatorOff = o.BasicCalCUZairLine;
        s.LastLineOff = o.BasicCalCULastLine;
        break;
    case skPriceBreakdown:
        s.SeparatorOff = o.BasicCalCPZairLine;
        s.LastLineOff = o.BasicCalCPLastLine;
        break;
    default:
        s.SeparatorOff = o.BasicCalHFLastLine;
        break;
    }
    s.NumPosition = o.BasicNumPosition;
    s.EveryPageName = o.BasicCalComPutEverName;
    // The book's kind decides between two parallel sets of settings: a print book takes the print
    // font, margins and header positions, any other book the Excel ones.
    const bool print = const_cast<TXlsBook &>(book).GetKind() == xkPrint;
    s.PrintBook = print;
    s.Font = print ? o.PrintDefaultFont : o.ExcelDefaultFont;
    s.MarginLeft = print ? o.PrintMarginLeft : o.ExcelMarginLeft;
    s.MarginTop = print ? o.PrintMarginTop : o.ExcelMarginTop;
    s.HeaderPos = print ? o.PrintHeaderPos : o.ExcelHeaderPos;
    s.FooterPos = print ? o.PrintFooterPos : o.ExcelFooterPos;
    // In header and footer text "&6" and "&11" are font size codes, so they are put in front after
    // the name itself has been escaped.
    if (o.PrintDefaultName)
        s.LeftFooter = QStringLiteral("&6") + EscapeHeaderText(s.KindName);
    if (o.PrintCompanyName)
        s.RightFooter = QStringLiteral("&11") + EscapeHeaderText(o.PrintCompanyNameBuf);
    // Without a sheet in the grid, or without a palette on it, the list of colours stays empty.
    if (const TColorPalette *palette =
            WorkGrid()->Sheet() ? WorkGrid()->Sheet()->GetPalette() : nullptr)
        for (int i = 0; i < TColorPalette::Count; ++i)
            s.Palette.push_back(palette->GetColor(i));
    return s;
}

// In formula text mode each typed line is wrapped to the width separately. Otherwise the lines are
// produced from the row's compiled tokens, so the tokens must be up to date before printing.
QStringList TFrmCalN::PrintLines(const TRowItem &row, int width) const
{
    QStringList lines;
    if (FormulaTextMode) {
        for (const QString &source : row.Lines)
            lines << FormulaTextLines(source, width);
    } else {
        Cycle.Engine.ItemsToLines(lines, row.Tokens, width, true, false, true,
                                  Cycle.ThousandsSeparators);
    }
    return lines;
}

// Chooses the rows of an item that print and wraps its formulas. Rows other than formulas come
// back with no lines, and PrintItem builds their text itself. The result holds pointers to the
// item's rows, so the item must stay unchanged while it is in use.
std::vector<TPrintRow> TFrmCalN::PreparePrintRows(const TSbtItem &item, int width) const
{
    std::vector<TPrintRow> out;
    // An item shown as 有/無 prints its first formula row only.
    const bool volExist = Cycle.VolExist && item.Sub.VolExistFlag == 1;
    bool formula = false;
    bool onlyCounted = true;
    for (const auto &r : item.Rows) {
        const TRowItem *row = r.get();
        if (!IsPrintedKind(row->Kind))
            continue;
        if (row->Kind == rkFormula) {
            QStringList lines = PrintLines(*row, width);
            // A formula that yields no lines does not count as the first one, so with 有/無 the next
            // formula that has text is printed instead.
            if (lines.isEmpty() || (volExist && formula))
                continue;
            formula = true;
            onlyCounted = false;
            out.push_back({row, std::move(lines)});
            continue;
        }
        // onlyCounted stays true while nothing but sheets and A3 or A4 drawings has been seen, and
        // also when the item has no rows. A part drawing or a page break ends it, as a formula
        // does.
        if (row->Kind != rkSheet && row->Kind != rkDrawingA3 && row->Kind != rkDrawingA4)
            onlyCounted = false;
        out.push_back({row, {}});
    }
    // An entry without a row and with one empty string becomes a single blank line whose Index
    // stays -1, since no row stands behind it.
    const auto addEmpty = [&out] { out.push_back({nullptr, {QString()}}); };
    // The kind's rules come last because they need to know what the rows contained. In these kinds
    // an item with ISlt 0 loses all its lines. For example, a unit quantity item with one A3
    // drawing and SansikiChkFlag 1 keeps the drawing and gains a blank line after it.
    switch (Cycle.BaseKind()) {
    case skGeneralCalc:
        if (item.ISlt == 0)
            out.clear();
        else if (volExist && !formula)
            addEmpty();
        break;
    case skUnitQuantityCalc:
    case skPriceBreakdown:
        if (item.ISlt == 0)
            out.clear();
        else if (item.Sub.SansikiChkFlag == 1 && onlyCounted)
            addEmpty();
        break;
    default:
        break;
    }
    return out;
}

// Compares the rows being printed with the item's old rows and places the old lines among the
// printed ones. The comparison uses the typed formula lines, not the wrapped output, so a
// different column width does not look like a change.
void TFrmCalN::AddOldLines(const TSbtItem &item, const std::vector<TPrintRow> &printed,
                           std::vector<TPrnLine> &lines, bool fullWidth) const
{
    TDiffNList current;
    int lineNo = 0;
    for (size_t i = 0; i < printed.size(); ++i) {
        const TRowItem *row = printed[i].Row;
        if (!row)
            continue;
        // A row that is not a formula is represented by a text made from its kind. The last
        // argument is the position in the printed list, which keeps counting across blank entries:
        // with a blank at 0, the next row is still entered as 1.
        current.AddLines(row,
                         row->Kind == rkFormula
                             ? row->Lines
                             : QStringList{QStringLiteral("ObjType(%1)").arg(row->Kind)},
                         lineNo, int(i));
    }
    TDiffNList old;
    AddOldRowLines(old, item.OldRows);
    TDiffNList alignedCurrent, alignedOld;
    // Only the aligned old list is used afterwards; it tells PlaceOldLines where each old line
    // belongs.
    current.Compare(current, old, alignedCurrent, alignedOld);
    PlaceOldLines(lines, alignedOld, GlobalSettings.BasicNumPosition == 0, fullWidth);
}

// Lists the sheet's top items in order, leaving out those with ZairDist 9 on a unit-price sheet.
// The entries borrow the items and the header. Each one made here carries an item, so
// WritePrintBook sends it to WriteItem and not to the grid page branch.
std::vector<TPrintObject> TFrmCalN::PrintObjects()
{
    std::vector<TPrintObject> out;
    const bool unitPrice = Cycle.IsUnitPriceSheet();
    for (TSbtItem *item : Cycle.TopItems)
        if (!unitPrice || item->Sub.ZairDist != 9)
            out.push_back({Cycle.BaseKind(), &FLsData, item});
    return out;
}

// Turns one item into lines ready for the writer. The rows list is shared by all items of a run
// and only grows; each line keeps its row's position there, through which the writer's callbacks
// find the sheet or figure again.
TPrnItem TFrmCalN::PrintItem(const TCalNPrintSetup &setup, TSbtItem &item, bool fullWidth,
                             std::vector<const TRowItem *> &rows) const
{
    const bool unitPrice = Cycle.IsUnitPriceSheet();
    const auto &w = setup.Widths;
    // Wide lines run over all four columns, normal ones over the formula column alone. With widths
    // 10, 50, 8 and 12 that is 80 against 50.
    const int width = int(fullWidth ? w[0] + w[1] + w[2] + w[3] : w[1]);
    const int figureWidth = ExcelWidthToPixel(false, double(width));
    TPrnItem p;
    // The name alone: the tree's caption carries the 規格 too, which prints below it.
    p.Name = !item.Sub.Name.isEmpty() ? item.Sub.Name : item.Node ? item.Node->Text() : QString();
    // A unit-price sheet's material carries its 規格 itself, a general sheet's item in its tree
    // row.
    if (unitPrice) {
        p.Kika = item.Sub.Kika;
    } else if (item.TreeRows.Count() > 0) {
        // The list has a current row, so it must be set before the text is fetched; this moves it
        // to 0 for later readers too.
        item.TreeRows.SetRow(0);
        p.Kika = item.TreeRows.GetString(trwMSYOKIKA);
    }
    const std::vector<TPrintRow> printed = PreparePrintRows(item, width);
    for (const TPrintRow &prepared : printed) {
        const TRowItem *row = prepared.Row;
        TPrnLine line;
        line.FullWidth = fullWidth;
        line.Index = -1;
        if (row) {
            line.Kind = LineKindOf(row->Kind);
            // The size is taken before the push, so it equals the position the row is about to
            // get: with five rows already listed, this one gets 5.
            line.Index = int(rows.size());
            rows.push_back(row);
        }
        if (row && row->Kind != rkFormula) {
            // A row that is not a formula gives exactly one line, with its text parts joined
            // without a separator.
            line.Text = row->Lines.join(QString());
            // Only a part drawing that holds content gets a height in lines, worked out from its
            // size and the width available. An empty one keeps the preset value.
            if (row->Kind == rkDrawingPart && row->Object &&
                row->Object->Container().GetContentKind() != 0)
                line.FigureLines = ReferenceFigureLines(row->Object->Container().GetInfo(),
                                                        figureWidth, setup.Geometry);
            if (row->Object && row->Object->Figure)
                line.Framed = row->Object->Figure->PrintFrame;
            p.Lines.push_back(line);
            continue;
        }
        // All wrapped lines of one formula share the same Index, so several lines can lead back to
        // one row.
        for (const QString &text : prepared.Lines) {
            line.Text = text;
            p.Lines.push_back(line);
        }
    }
    p.Revised = FLsData.LsKosn;
    p.ShowOld = item.KosnFlag == 1;
    p.TreeNo = item.TreeNo;
    p.RowNo = item.RowNo;
    // Old lines are compared only in the normal form, for a revised sheet whose item asks for
    // them. This comes before the search below, so that the quantity is set on the finished list
    // of lines.
    if (!FormulaTextMode && p.Revised && p.ShowOld && ShowsOldRows())
        AddOldLines(item, printed, p.Lines, fullWidth);
    // The quantity follows the last formula or reference drawing line.
    for (auto it = p.Lines.rbegin(); it != p.Lines.rend(); ++it)
        if (it->Kind == TPrnLineKind::Formula || it->Kind == TPrnLineKind::Reference) {
            // Sheets, overall and detail drawings and page breaks at the end are passed over. With
            // formula, formula, detail drawing, the second formula gets the quantity. If no line
            // qualifies, no line is marked.
            it->Total = true;
            break;
        }
    p.Quantity = Cycle.QuantityText(item, 0);
    p.OldQuantity = Cycle.QuantityText(item, Cycle.HasVariant() ? 2 : 1);
    p.Unit = Cycle.QuantityUnitText(item);
    const TMarumeItem rounding = Cycle.QuantityRounding(item);
    p.RoundKind = rounding.Kind;
    p.RoundDigits = rounding.Digits;
    if (unitPrice)
        FillUnitPriceHead(p, item);
    return p;
}

// Without a current node both texts stay empty. PerUnitItem is not set here, so callers have to
// allow for its being null.
TFrmCalN::TUnitPriceHead TFrmCalN::UnitPriceHead() const
{
    TUnitPriceHead head;
    if (const TTrObj *node = GetNodeData()) {
        head.Name = node->TrNam;
        head.Kika = node->TrKika;
    }
    return head;
}

// Finds the heading and the per-unit basis for an item. An item under a parent takes both from the
// parent; one without takes the sheet's heading. It is also called for the sketch with an
// otherwise empty TPrnItem, which is why it sets Revised itself.
void TFrmCalN::FillUnitPriceHead(TPrnItem &p, const TSbtItem &item) const
{
    p.Revised = FLsData.LsKosn;
    const TSbtItem *parent =
        item.Node && item.Node->GetParent() ? item.Node->GetParent()->DataAs<TSbtItem>() : nullptr;
    const TSbtItem *perUnit = parent;
    if (parent) {
        p.HeadName = UnitPriceHeadName(parent->Sub.Name, 0, QString());
        p.HeadKika = parent->Sub.Kika;
    } else {
        const TUnitPriceHead sheet = UnitPriceHead();
        const TTrObj *node = GetNodeData();
        // With no node to ask, level 4 is assumed for the heading.
        p.HeadName = UnitPriceHeadName(std::nullopt, node ? node->TrLvl : 4, sheet.Name);
        // The sheet's own item (the sketch's, outside the tree) may carry a 規格 of its own.
        const bool own = !item.Node;
        p.HeadKika = own && !item.Sub.Kika.trimmed().isEmpty() ? item.Sub.Kika : sheet.Kika;
        // An item outside the tree supplies its own basis; one in the tree uses the sheet's, which
        // may be null and then leaves both per-unit texts empty.
        perUnit = own ? &item : sheet.PerUnitItem;
    }
    if (!perUnit)
        return;
    // The text is quantity, unit and suffix joined without spaces, so 10 and m read 10m当り. A blank
    // quantity prints nothing rather than a bare unit.
    if (!perUnit->Sub.PerSury.trimmed().isEmpty())
        p.PerUnit =
            FormatPerQuantity(perUnit->Sub.PerSury) + perUnit->Sub.Tani + QStringLiteral("当り");
    if (p.Revised && !perUnit->Sub.ZenkPerSury.trimmed().isEmpty())
        p.OldPerUnit = FormatPerQuantity(perUnit->Sub.ZenkPerSury) + perUnit->Sub.Tani +
                       QStringLiteral("当り");
}

// Gives one result for each object that has an item, in the same order. WritePrintBook relies on
// this when it walks both lists together, so no further item may be dropped here.
std::vector<TPrnItem> TFrmCalN::PrintItems(const TCalNPrintSetup &setup,
                                           const std::vector<TPrintObject> &objects,
                                           std::vector<const TRowItem *> &rows) const
{
    std::vector<TPrnItem> out;
    // Zero means no item has been seen yet, so the first one never counts as a new parent. After
    // two items of the common page, the first general item differs in kind and is marked.
    int previousKind = 0;
    for (const TPrintObject &object : objects) {
        if (!object.Item)
            continue;
        const bool common = object.Kind == skCommonCalcPage;
        // The option prints a general sheet's common page in the common sheet's wide form.
        const bool wide = WidePrint || (common && GlobalSettings.BasicCalCGCommonA4Style);
        TPrnItem p = PrintItem(setup, *object.Item, wide, rows);
        p.CommonPage = common;
        // The 細別 items after the common page stand under another parent.
        p.NewParent = previousKind != 0 && object.Kind != previousKind;
        previousKind = object.Kind;
        out.push_back(std::move(p));
    }
    // The last item that ends on a formula or reference line takes the last-line option.
    for (auto it = out.rbegin(); it != out.rend(); ++it)
        if (!it->Lines.empty()) {
            // The search stops at the last item that has lines, whatever it ends on. If that item
            // ends on a drawing, Last is false and earlier items are not tried.
            it->Last = it->Lines.back().Total;
            break;
        }
    return out;
}

// The new entry belongs to the control's list and is returned by reference. It stores the address
// of the header, not a copy, so the header must outlive the output. OwnName keeps the sheet's
// stored name, without the unit style replacement.
TAXType &TFrmCalN::AddEntryCopy(TZQXlsCtrl &ctrl, const TAXType &entry, const TLsObj &header,
                                const QString &sheetName)
{
    TAXType &copy = *ctrl.Entries().GetItem(ctrl.Entries().AddItem());
    copy.Node = entry.Node;
    copy.Kind = header.LsTyp;
    copy.Number = header.LsNo;
    copy.Header = &header;
    copy.BookName = entry.BookName;
    copy.SheetName = sheetName;
    copy.OwnName = header.LsNam;
    return copy;
}

void TFrmCalN::PrintEmbeddedSheet(TCalcItem &calc, TXlsBook &book, const TAXType &entry,
                                  TZQXlsCtrl &ctrl, const QString &sheetName)
{
    // The sheet's own editor writes it, asked for by the sheet's base kind.
    TEmbeddedSheetContext context;
    context.Item = &calc;
    context.Hidden = true;
    context.XlsCtrl = &ctrl;
    context.HostSheetRow = FMemSLW.get();
    std::unique_ptr<IEmbeddedSheetEditor> editor =
        CalcSheetServices().EmbeddedEditors.Create(SheetKindBase(calc.Sheet.LsTyp), context);
    // The missing editor is handled before an entry is added, so a sheet that cannot be written
    // leaves its name in the warning list and nothing in the control's entries.
    if (!editor) {
        UnprintedSheets << calc.Sheet.LsNam;
        return;
    }
    TAXType &copy = AddEntryCopy(ctrl, entry, calc.Sheet, sheetName);
    // Its progress does not move the sheet's bar.
    IXlsProgress &progress = ctrl.Progress();
    // The embedded editor works with the same control and so the same progress bar. The position
    // is put back after success and failure alike.
    const int position = progress.GetPosition();
    if (!editor->OutputSheet(book, copy))
        UnprintedSheets << calc.Sheet.LsNam;
    progress.SetPosition(position);
}

// Runs a whole output: bring the sheet up to date, collect setup and items, write the sketch and
// then the objects, and finish the book. Without a control there is nothing to write with, so it
// returns before touching the sheet.
void TFrmCalN::WritePrintBook(TXlsBook &book, TAXType &entry, TZQXlsCtrl *ctrl)
{
    if (!ctrl)
        return;
    // The order matters: lines come from the compiled tokens, quantities from the recalculation,
    // and PrintSetup reads the head controls that are refreshed last.
    CompileItems(false, nullptr);
    Cycle.RecalcFormula(0, nullptr);
    RefreshCyosHead();
    const TCalNPrintSetup setup = PrintSetup(book);
    const std::vector<TPrintObject> objects = PrintObjects();
    // The callbacks below look rows up here by line index until the writer finishes, so the list
    // must outlive the writer's work and the items must not be rebuilt meanwhile.
    std::vector<const TRowItem *> rows;
    const std::vector<TPrnItem> items = PrintItems(setup, objects, rows);
    TCalNPrintBook writer(book, *ctrl, entry, setup);
    UnprintedSheets.clear();
    // Indexing needs a line that came from a row; a blank or old line with Index -1 must not get
    // here. A sheet row without a calculation object is reported by its text instead.
    writer.EmbedSheet = [this, &rows, &book, &entry, ctrl](const TPrnLine &line,
                                                           const QString &sheetName) {
        const TRowItem *row = rows[size_t(line.Index)];
        TCalcItem *calc = row->Object ? row->Object->Calc : nullptr;
        if (calc)
            PrintEmbeddedSheet(*calc, book, entry, *ctrl, sheetName);
        else
            UnprintedSheets << line.Text;
    };
    writer.PlaceFigure = [&book, &rows](const TPrnLine &line, int left, int top, int width,
                                        int height) {
        const TRowItem *row = rows[size_t(line.Index)];
        // A row without an object, or with an empty container, leaves its reserved space blank.
        if (!row->Object || row->Object->Container().GetContentKind() == 0)
            return;
        book.GetSheets()->Method()->PlaceObject(row->Object->Container(),
                                                QRect(left, top, width, height));
    };
    // The sketch of a unit-price sheet, when it holds a figure, opens the first page.
    if (TObjItem *sketch = CurrentRowObject(nullptr);
        sketch && sketch->Container().GetContentKind() != 0) {
        TPrnItem head;
        // The sketch belongs to FigureItem and not to a printed item, so its heading is worked out
        // separately, before the first item is written.
        FillUnitPriceHead(head, *FigureItem);
        writer.WriteSketch(head, [&book, sketch](int left, int top, int width, int height) {
            book.GetSheets()->Method()->PlaceObject(sketch->Container(),
                                                    QRect(left, top, width, height));
        });
    }
    IXlsProgress &progress = ctrl->Progress();
    progress.SetMin(0);
    progress.SetMax(int(objects.size()));
    int done = 0;
    // This moves on only for objects that have an item, matching the ones PrintItems skipped. With
    // item, page, item, the third object takes the second entry.
    auto item = items.begin();
    for (const TPrintObject &object : objects) {
        progress.SetPosition(++done);
        if (object.Item)
            writer.WriteItem(*item++);
        else
            writer.WritePage([&](const QString &sheetName) {
                return WriteGridPage(object, book,
                                     AddEntryCopy(*ctrl, entry, *object.Header, sheetName), *ctrl);
            });
        // An abort is noticed between objects, and Finish below still runs so the writer can close
        // what it has begun.
        if (writer.Aborted())
            break;
    }
    writer.Finish();
    progress.SetStepPosition(progress.GetStepPosition() + 1);
    // The message appears only when this form is on screen; a form that prints while hidden keeps
    // the names in UnprintedSheets without opening a box.
    if (!UnprintedSheets.isEmpty() && isVisible())
        ShowWarning(QStringLiteral("次の計算書は、この版では印刷・出力されません。\n%1")
                        .arg(UnprintedSheets.join(u'\n')));
}

} // namespace zq::calcsheets
