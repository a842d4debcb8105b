// The general table editor: set-up, the sheet built from its settings, loading and saving, and
// the commands that keep the row formulas and the subtotal rows consistent.
#include "FrmCalCCG.h"

#include "calcsheets/CalcItem.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "formula/HeadTags.h"
#include "foundation/CommandGuard.h"
#include "foundation/Labels.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "output/ui/FrmPrn.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/SheetClipboard.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/HeadCaption.h"
#include "tablesheets/CalXEmbed.h"
#include "tablesheets/CalXWork.h"
#include "tablesheets/ui/CalCCGPrintOut.h"
#include "tablesheets/ui/TablePanelItems.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>

namespace zq {

namespace {

bool IsGeneralTable(int kind)
{
    return SheetKindBase(kind) == skGenericCalc;
}

} // namespace

TFrmCalCCG::TFrmCalCCG(TDbZQ *db, QWidget *owner)
    : TFrmTableForm(db, owner)
{
    CreateBuffers();
    CreateItems();
    m_printOut = std::make_unique<TCalCCGPrintOut>(*this);
    FPrintOut = m_printOut.get();
}

TFrmCalCCG::~TFrmCalCCG()
{
    // The grids' rows hand their records to the row events while the book goes.
    RowEvents.Rows = nullptr;
    DesignBook->Clear();
}

void TFrmCalCCG::CreateItems()
{
    auto make = [&](QMenu *menu, QAction *before, const char *name) {
        return AddSubtotalItem(menu, before, name);
    };
    // At the head of the Edit menu and of the pop-up menu.
    MIInsertSyokei = make(MIEdit, MIEdit->actions().value(0), "MIInsertSyokei");
    PMInsertSyokei = make(PopupMenu, PopupMenu->actions().value(0), "PMInsertSyokei");
    // The new command is now action 0, so the separator goes in front of the former first action,
    // now at index 1.
    MIEdit->insertSeparator(MIEdit->actions().value(1));
    PopupMenu->insertSeparator(PopupMenu->actions().value(1));

    const QList<QAction *> file = MIFile->actions();
    const qsizetype at = file.indexOf(MIExport);
    // The action that follows MIExport; null when MIExport is missing or last, and the insertions
    // below then append to the menu.
    QAction *before = at >= 0 && at + 1 < file.size() ? file[at + 1] : nullptr;
    // The separator goes in first. The two commands are inserted before the same action and so
    // land after the separator.
    MIFile->insertSeparator(before);
    MICalcImport = new QAction(ControlsIcon(QStringLiteral("import")),
                               QStringLiteral("帳票インポート..."), this);
    MICalcImport->setObjectName(QStringLiteral("MICalcImport"));
    MICalcExport = new QAction(ControlsIcon(QStringLiteral("export")),
                               QStringLiteral("帳票エクスポート..."), this);
    MICalcExport->setObjectName(QStringLiteral("MICalcExport"));
    MIFile->insertActions(before, {MICalcImport, MICalcExport});
    connect(MICalcImport, &QAction::triggered, this, [this] { MICalcImportClick(); });
    connect(MICalcExport, &QAction::triggered, this, [this] { MICalcExportClick(); });
}

void TFrmCalCCG::SetDesignMode(bool value)
{
    TFrmDesign::SetDesignMode(value);
    // The base import and export commands depend on the mode alone, the subtotal commands on the
    // mode and the sheet kind. The style command is switched off for a general table in either
    // mode.
    const bool own = IsGeneralTable(FLsData.LsTyp);
    for (QAction *item : {MIImport, MIExport})
        if (item)
            item->setVisible(!value);
    for (QAction *item : {MIInsertSyokei, PMInsertSyokei})
        if (item)
            item->setVisible(own && !value);
    if (own && MIEditStyle) {
        MIEditStyle->setEnabled(false);
        MIEditStyle->setVisible(false);
    }
}

// After the base class has left link mode, each column with a total takes the name of the link on
// its total cell as its variable name. Links of kinds 1 to 4 count; if several point at the same
// cell, the last in the list wins.
void TFrmCalCCG::LeaveLinkMode()
{
    TFrmDesign::LeaveLinkMode();
    if (!Work() || !Foot())
        return;
    for (int i = 0; i < Columns.Count(); ++i) {
        TColObjItem &item = Columns.Item(i);
        if (!item.SumTotal)
            continue;
        const TCellObj *total = Foot()->StoredCell(item.GridCol, Table.Roles.RowTotCur);
        for (const auto &link : *Work()->GetLnkCellList())
            if (link->Kind >= 1 && link->Kind <= 4 && total && link->Cell == total)
                item.VarName = link->Name;
    }
}

void TFrmCalCCG::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems,
                       void *hostRow, void *callerData, void *xlsCtrl)
{
    // The callback keeps a fixed order: LoadData fills the sheet row buffer and builds the sheet,
    // SetTitle reads both, and the computed cells come last.
    SetupTable(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl, kTablePageItems,
               m_printOut->PreviewForm(), [this] {
                   LoadData();
                   SetTitle();
                   RecalcCells();
               });
}

// The first variable with a matching name is returned, or null. Whether "a1" finds "A1" depends on
// the global case setting. LoadData refills m_hostVars before RebuildSheet, so lookups during the
// build see the host's current variables.
const TRPItem *TFrmCalCCG::HostVariable(const QString &name)
{
    const bool exact = GlobalSettings.BasicSysAnsCaseSensitive;
    for (int i = 0; i < m_hostVars.Count(); ++i) {
        const TRPItem *v = m_hostVars.GetItem(i);
        if (v->Name().compare(name, exact ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
            return v;
    }
    return nullptr;
}

void TFrmCalCCG::RebuildSheet()
{
    // Teardown runs from the users to the used: the row events let go of Rows, Rows goes, and only
    // then the book that Rows works on. For a sheet of another kind the method ends here with Rows
    // null, which is why the other methods test it.
    RowEvents.Rows = nullptr;
    Rows.reset();
    DesignBook->Clear();
    if (!IsGeneralTable(FLsData.LsTyp))
        return;
    TXMLTag doc;
    // Without a stored sheet row or settings document the table is built from an empty one.
    if (FMemSLW->Count() > 0) {
        FMemSLW->SetRow(0);
        if (const TXMLTag *stored = FMemSLW->GetXML(slwSUMLISTSANSIKI))
            doc.CopyFrom(*stored);
    }
    Table.NumPosition = GlobalSettings.BasicNumPosition;
    Table.RowEvents = &RowEvents;
    const TSheetPair pair =
        Table.BuildSheet(*WorkGrid()->Book(), *FootGrid()->Book(), FLsData, doc,
                         [this](const QString &name) { return HostVariable(name); });
    ShowBuiltSheet();
    // Rows needs the finished work sheet. It is attached to the row events only now, so events
    // raised during the build find no Rows.
    Rows = std::make_unique<TCalCCGRows>(*pair.Work, Columns);
    RowEvents.Rows = Rows.get();
    StoreBaseLayout();
}

// A new store is made at each call, bound to the current sheet and Rows. Both are dereferenced
// without a test, so callers check Work() and Rows first.
TCalCCGStore TFrmCalCCG::Store()
{
    TCalCCGStore store(*Work(), Columns, *Rows);
    store.SheetNo = FLsData.LsNo;
    store.KindCode = SheetKindCode(FLsData.LsTyp);
    store.MemoSums = FLsData.LsKosn;
    return store;
}

void TFrmCalCCG::LoadData()
{
    TFrmDesign::LoadData();
    NeedsRecalc = HasUnsplittable = CaseSettingDiffers = false;
    QString kindName = HeadValues[hiSyub] ? HeadValues[hiSyub]->text() : QString();
    // During an import WriteBack is false: ReplaceTable has already put the file's records into
    // the buffers, so the rows are not loaded again and the host variables stay as they were.
    if (WriteBack) {
        kindName = LoadRows();
        m_hostVars.Clear();
        if (m_item)
            m_hostVars.AddFrom(m_item->VarsSeen);
    }
    RebuildSheet();
    if (!Work() || !Rows)
        return;
    if (HeadValues[hiSyub])
        HeadValues[hiSyub]->setText(kindName);
    // The rounding is set on the work sheet and shared with the foot before the rows are loaded
    // into the cells.
    InitMarume(FLsData.LsTyp, FMarume);
    ReadSheetHead(true);
    ApplyMarume(Work(), FMarume);
    TCalCCGSheet::ShareRounding(*Work(), *Foot());
    const TCalXLoadFlags flags = Store().Load(*FMemCLW);
    NeedsRecalc = flags.NeedsRecalc;
    HasUnsplittable = flags.HasUnsplittable;
    // An import takes its named links from the list ReplaceTable filled, an embedded table from
    // its item. A table from the work tables has no list to restore.
    if (!WriteBack)
        RestoreNamedLinks(m_importLinks);
    else if (m_item)
        RestoreNamedLinks(m_item->Links);
    TSheet &work = *Work();
    for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r) {
        TListObj *record = work.GetRowRecord(r, 1);
        // Each data row gets a row object here, because the lines below and the later commands
        // read Dirty through it.
        if (!RowObject(work, r))
            record->Object = std::make_unique<TCalXRowObj>();
        // Rows still pending are set up but marked as not in use; UpdateChangedRows can bring them
        // into use later.
        if (RowObject(work, r)->Dirty) {
            RowEvents.SetupPendingRow(work, r, false);
            SetRowInUse(work, r, false);
        }
    }
    // The first pass gives RecalcCells current values to work with, and the second carries its
    // changes on to the formulas that depend on them.
    DesignBook->Recalculate();
    RecalcCells();
    DesignBook->Recalculate();
    WorkGrid()->UpdateLayout(7);
}

// The sheet has just been rebuilt, so a stored link cannot keep its old cell. Its stored position
// is resolved against the new sheets, and that position is kept with the new link. Links of other
// kinds are passed over.
void TFrmCalCCG::RestoreNamedLinks(const TLnkCellList &stored)
{
    TLnkCellList &links = *Work()->GetLnkCellList();
    for (const auto &link : stored)
        if (link->Kind == 5)
            links.AddLink(5, link->Name,
                          ResolveLinkPosition(link->Position, *Work(), *Foot(), Table.Roles),
                          link->Value, link->SecondText, link->Position);
}

void TFrmCalCCG::SetTitle()
{
    m_nameKind = 0;
    const TTrObj node = NodeRecord();
    // The tree node supplies the defaults; the document of the sheet row, when there is one,
    // replaces them below.
    QString saib = node.TrNam;
    QStringList kika;
    // A period text of blanks only is left out, so that it does not add an empty line to the
    // heading.
    if (!TrimChars(node.TrKika, kBlanks).isEmpty())
        kika << node.TrKika;
    QString listName;
    int guide = -1;
    if (FMemSLW->Count() > 0) {
        FMemSLW->SetRow(0);
        listName = FMemSLW->GetString(slwLISTNAME);
        if (const TXMLTag *xml = FMemSLW->GetXML(slwSUMLISTSANSIKI)) {
            ReadLayout(*xml);
            TXMLNode *names = xml->FindNode(xml->FindRoot(), {QStringLiteral("%bltpna")});
            if (names) {
                m_nameKind = xml->ReadInteger(names, QStringLiteral("%cdefna"), 0);
                guide = xml->ReadInteger(names, QStringLiteral("%prnguide"), -1);
            }
            GetHeadSabt(&node, *xml, names, saib);
            kika = GetHeadKika(&node, *xml, names);
        }
    }
    // The columns are fitted after ReadLayout, so the fit starts from the stored layout.
    if (Work())
        Table.FitTextColumns(*Work());
    setWindowTitle(SheetKindName(FLsData.LsTyp, 0xFFFF00) + QStringLiteral(" － ") +
                   SheetCaption(FLsData.LsTyp, &FLsData));
    if (HeadValues[hiMsyo])
        HeadValues[hiMsyo]->setText(listName);
    if (HeadValues[hiSaib])
        HeadValues[hiSaib]->setText(saib);
    if (HeadValues[hiKika])
        HeadValues[hiKika]->setText(kika.join(u'\n'));
    // A stored 0 or 1 wins over the global setting: a stored 0 keeps the guidance off even when
    // the setting is on. With -1, meaning nothing stored, the setting decides.
    PrintGuidance = guide == 0 || guide == 1 ? guide : GlobalSettings.BasicCalCCGPrnGuide ? 1 : 0;
}

void TFrmCalCCG::SetupRow(int row, bool subtotal)
{
    if (Rows && IsGeneralTable(FLsData.LsTyp))
        Rows->SetupRow(row, subtotal);
}

void TFrmCalCCG::RecalcCells()
{
    if (Rows)
        Rows->RecalcCells();
}

void TFrmCalCCG::ClearRowFormulas()
{
    if (!Rows)
        return;
    TInputModePause input(*Work());
    TCalcPause calc(*Work());
    // Rows are walked from the last to the first, and only subtotal rows are passed on. Input mode
    // and calculation stay paused until the method returns.
    for (int r = Work()->GetRowCount(); r >= Work()->FirstDataRow(); --r)
        if (Rows->IsSubtotalRow(r))
            Rows->UpdateSubtotalRow(r, true);
}

// Handles just the rows marked Dirty. A flag of 0 sets them up without changing whether they are
// in use; any other flag also brings them into use. Recalculation and repainting follow once,
// after the loop, rather than for each row.
void TFrmCalCCG::UpdateChangedRows(int flag)
{
    if (!Rows)
        return;
    TSheet &work = *Work();
    for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r) {
        TCalXRowObj *obj = RowObject(work, r);
        if (!obj || !obj->Dirty)
            continue;
        RowEvents.SetupPendingRow(work, r, flag != 0);
        if (flag != 0)
            SetRowInUse(work, r, true);
    }
    RecalcCells();
    DesignBook->Recalculate();
    Repaint();
    WorkGrid()->ReselectCell();
}

// ---- saving

void TFrmCalCCG::WriteSheetForm(TXMLTag &doc)
{
    Columns.WriteColumnDefs(doc);
    if (Work())
        TCalCCGSheet::WriteHeaderCells(*Work(), doc);
}

void TFrmCalCCG::WriteSheetForm()
{
    if (!Work() || FMemSLW->Count() == 0)
        return;
    // Link values are refreshed from their cells before the document is written; a link without a
    // cell keeps the value it had.
    for (const auto &link : *Work()->GetLnkCellList())
        if (link->Cell)
            link->Value = TLnkCellList::GetLinkValue(link.get()).trimmed();
    FMemSLW->SetRow(0);
    // Work starts from a copy of the stored document, so entries that the two writers below do not
    // touch survive.
    TXMLTag doc;
    if (const TXMLTag *stored = FMemSLW->GetXML(slwSUMLISTSANSIKI))
        doc.CopyFrom(*stored);
    WriteLayoutDiff(doc);
    WriteSheetForm(doc);
    FMemSLW->SetXML(slwSUMLISTSANSIKI, &doc);
}

void TFrmCalCCG::SaveData()
{
    if (!Work() || !Rows)
        return;
    // In a batch run the column definitions and header cells are not written again; the rest of
    // the saving goes on.
    const bool batch = BatchRun();
    OutputBatchExcel(batch, m_db ? m_db->ReCalcMode : 0);
    const Extended none[4] = {};
    // When WriteSheetRow returns false only the sheet document is skipped; the rows are still
    // saved below.
    if (WriteSheetRow(FLsData, FMarume, FCaseConfirmed, none, *FMemSLW, *FMemTRW))
        StoreSheetDocument([this, batch](TXMLTag &doc) {
            if (!batch)
                WriteSheetForm(doc);
        });
    Store().Save(*FMemCLW);
    // With WriteBack off the saving ends here: the buffers are up to date, which is what
    // ExportTable needs, and the host has not been touched.
    if (!WriteBack)
        return;
    StoreRows();
    if (m_item) {
        // The item's list is replaced, not extended, so variables the columns no longer use drop
        // out of it.
        m_item->VarsUsed.Clear();
        m_item->VarsUsed.AddFrom(Columns.Variables());
    }
}

// ---- commands

void TFrmCalCCG::SetMenus()
{
    TFrmDesign::SetMenus();
    SetRowMenus(MIInsertSyokei, PMInsertSyokei);
}

bool TFrmCalCCG::RowsReady() const
{
    return Rows != nullptr;
}

bool TFrmCalCCG::SubtotalsAllowed() const
{
    return Rows && IsGeneralTable(FLsData.LsTyp);
}

std::unique_ptr<TListAttachment> TFrmCalCCG::NewRowObject() const
{
    return std::make_unique<TCalXRowObj>();
}

// The row must already have its row object. It is marked pending before the insert event, so the
// event sees it in that state.
void TFrmCalCCG::SetupEntryRow(int row)
{
    RowObject(*Work(), row)->Dirty = 1;
    RowEvents.OnAutoRowInsert(*Work(), row);
}

void TFrmCalCCG::MIEditDataClick(QAction *sender)
{
    // Each row is set up again as what it already is, a subtotal row or an ordinary one.
    SwitchInputMode(sender, [this](int row) { Rows->SetupRow(row, Rows->IsSubtotalRow(row)); });
}

void TFrmCalCCG::MIEditResetClick()
{
    TFrmDesign::MIEditResetClick();
    if (Work())
        Table.FitTextColumns(*Work());
}

void TFrmCalCCG::DesignBookSetEditText(TDesignGrid *grid, int col, int row)
{
    // Before the table is built, in another grid or after Escape, there are no row formulas to
    // keep in step and the base class does all the work.
    if (!Rows || grid != WorkGrid() || FEscPressed) {
        TFrmDesign::DesignBookSetEditText(grid, col, row);
        return;
    }
    // Results computed from the old text are dropped before the base call takes the new one.
    Rows->ClearComputed(row);
    TFrmDesign::DesignBookSetEditText(grid, col, row);
    // Header rows carry no row formulas. For a data row the formulas are rendered from the new
    // text, the results dropped once more, and the row's subtotal state brought up to date.
    if (row >= Work()->FirstDataRow()) {
        Rows->RenderRowFormulas(row);
        Rows->ClearComputed(row);
        Rows->UpdateSubtotalRow(row, false);
    }
    Repaint();
}

// ---- print-out

TCalXHead TFrmCalCCG::PrintHead() const
{
    return HeadForPrint(m_nameKind, m_sheetName, m_sheetType, m_connectFlag);
}

QStringList TFrmCalCCG::PrintGuidanceLines() const
{
    return PrintGuidance == 1 ? Table.GuidanceLines() : QStringList();
}

void TFrmCalCCG::PrepareFootForPrint()
{
    if (!Work() || !Foot() || !Rows)
        return;
    TSheet &work = *Work();
    bool own = false;
    // The search stops at the first subtotal row that is in use; one that is not in use does not
    // count and leaves own false.
    for (int r = work.FirstDataRow(); r <= work.GetRowCount() && !own; ++r)
        own = RowObject(work, r) && RowInUse(work, r) && Rows->IsSubtotalRow(r);
    Table.PrepareFootForPrint(*Foot(), own);
}

} // namespace zq
