// The standard table editor: set-up, loading and saving around the table's headless parts.
#include "FrmCalX.h"

#include "calcsheets/CalcItem.h"
#include "controls/ui/FrmProgress.h"
#include "controls/ui/ImageLists.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/IncompleteMarks.h"
#include "database/MasterLookups.h"
#include "database/MasterTables.h"
#include "formula/HeadTags.h"
#include "formula/Marume.h"
#include "foundation/CommandGuard.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/MainWork.h"
#include "output/ui/FrmPrn.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/HeadCaption.h"
#include "tablesheets/CalXWork.h"
#include "tablesheets/ui/CalXPrintOut.h"
#include "tablesheets/ui/TablePanelItems.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScopeGuard>

namespace zq {

namespace {

// The place of the unit in the sheet document of a quantity record. SaveData writes it and
// StoredUnit reads it back, so a change to either name loses the unit of sheets already saved.
const QString kUnitBlock = QStringLiteral("%blcalc");
const QString kUnitTag = QStringLiteral("%unt");

bool IsQuantityRecord(int kind)
{
    return SheetKindBase(kind) == skQuantityRecord;
}

// From this many rows on the rows load under the progress window.
constexpr int kProgressRows = 500;

} // namespace

TFrmCalX::TFrmCalX(TDbZQ *db, QWidget *owner)
    : TFrmTableForm(db, owner)
{
    CreateBuffers();
    // The row events are tied to the table before any sheet is built. FPrintOut is a plain
    // pointer, and m_printOut keeps the ownership.
    Table.RowEvents = &Rows;
    CreateSubtotalItemsBelowInsert();
    m_printOut = std::make_unique<TCalXPrintOut>(*this);
    FPrintOut = m_printOut.get();
}

TFrmCalX::~TFrmCalX()
{
    // The grids' rows hand their records to the row events while the book goes.
    Rows.Formulas = nullptr;
    // The book belongs to the base form and would outlive Rows, which is destroyed with this
    // class's members. Clearing it here lets the row events still reach a living object.
    DesignBook->Clear();
}

void TFrmCalX::SetDesignMode(bool value)
{
    TFrmDesign::SetDesignMode(value);
    if (MIImport)
        MIImport->setVisible(!value);
    if (MIExport)
        MIExport->setVisible(!value);
    for (QAction *item : {MIInsertSyokei, PMInsertSyokei})
        if (item)
            item->setVisible(!value);
}

void TFrmCalX::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
                     void *callerData, void *xlsCtrl)
{
    SetupTable(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl, kTablePageItems,
               m_printOut->PreviewForm(), [this] {
                   // The order matters: loading needs the built sheet and its Formulas, the title
                   // fills in a unit only where loading left none, and the computing comes last,
                   // on the loaded rows.
                   BuildSheet();
                   LoadData();
                   SetTitle();
                   ComputeAll();
               });
}

void TFrmCalX::BuildSheet()
{
    Table.Options = {GlobalSettings.BasicNumPosition, GlobalSettings.BasicCalXAvrVal};
    const TSheetPair pair = Table.BuildSheet(*WorkGrid()->Book(), *FootGrid()->Book(), FLsData);
    if (pair.Work) {
        ShowBuiltSheet();
        LoadMasters();
        Formulas = std::make_unique<TCalXFormulas>(*pair.Work, FLsData.LsTyp, Table.Roles);
        Formulas->Options = {GlobalSettings.BasicCalXAvrVal, GlobalSettings.BasicSktnAuto,
                             GlobalSettings.BasicSktnKyori, GlobalSettings.BasicNumPosition};
        // Formulas gets addresses, not copies, so masters or rounding changed later in the form
        // take effect without building it again. The unit and the current row are likewise asked
        // for at the time of use.
        Formulas->RebarMasters = &RebarMasters;
        Formulas->SteelMasters = &SteelMasters;
        Formulas->MassMarume = &FMarume.S;
        Formulas->Unit = [this] { return CmbTani ? CmbTani->currentText() : QString(); };
        Formulas->CurrentRow = [this] { return WorkGrid()->Row(); };
        Formulas->AskReplaceLength = [] {
            return AskYesNo(QStringLiteral("距離を自動修正します。\r\nよろしいですか？"),
                            MsgAnswer::Yes) == MsgAnswer::Yes;
        };
        // Rows gets a plain pointer to an object that Formulas owns, so it must be set to nil
        // before Formulas is released, as ReleaseRows does.
        Rows.Formulas = Formulas.get();
    }
    StoreBaseLayout();
}

void TFrmCalX::LoadMasters()
{
    const TCalXFamily family = CalXFamily(FLsData.LsTyp);
    // Only the Tekkin and Kozai families load masters. An embedded table without a database, or an
    // alias without a folder, leaves them as they are, and the table is built all the same.
    if (!m_db || (family != TCalXFamily::Tekkin && family != TCalXFamily::Kozai))
        return;
    const QString folder = m_db->GetAliasPath(m_db->Alias);
    if (folder.isEmpty())
        return;
    if (family == TCalXFamily::Tekkin)
        RebarMasters.LoadFrom(folder);
    else
        SteelMasters.LoadFrom(folder);
}

void TFrmCalX::LoadData()
{
    TFrmDesign::LoadData();
    NeedsRecalc = HasUnsplittable = CaseSettingDiffers = false;
    // Rows needs the family and the sheet's keys before Load runs further down, so they are taken
    // from the sheet record first.
    Rows.Family = CalXFamily(FLsData.LsTyp);
    Rows.Kosn = FLsData.LsKosn;
    Rows.SheetNo = FLsData.LsNo;
    Rows.KindCode = SheetKindCode(FLsData.LsTyp);
    if (IsQuantityRecord(FLsData.LsTyp) && CmbTani && !BatchRun())
        FillUnits();
    const QString kindName = LoadRows();
    if (!Work())
        return;
    if (HeadValues[hiSyub])
        HeadValues[hiSyub]->setText(kindName);
    if (ReadSheetHead()) {
        ApplyMarume(Work(), FMarume);
        // A nonzero LsLCf means the unit was kept in the sheet's own document; with 0 the node's
        // unit is shown. SaveData uses the same test when it writes the unit.
        if (IsQuantityRecord(FLsData.LsTyp) && CmbTani)
            CmbTani->setEditText(FLsData.LsLCf != 0 ? StoredUnit() : NodeUnit());
    }
    // A large table loads under the progress window; the rows load without letting other
    // events in, so the window is only repainted.
    std::unique_ptr<TFrmProgress> progress;
    // The progress window needs a window to stand over: this form if visible, else the active one.
    // Without either, even a large table loads with no progress shown.
    QWidget *over = isVisible() ? this : QApplication::activeWindow();
    if (FMemCLW->Count() >= kProgressRows && over) {
        progress = std::make_unique<TFrmProgress>(over);
        progress->LblComment()->setText(QStringLiteral("計算表を読み込んでいます。"));
        progress->SetMax(FMemCLW->Count());
        progress->ShowProgress(over);
    }
    Rows.BeforeRow = [&progress](int index, int) {
        if (!progress)
            return;
        progress->SetPosition(index);
        // The position is set for each row, but the window is repainted only at rows 0, 64, 128
        // and so on, to keep the drawing from slowing the load.
        if (index % 64 == 0)
            progress->repaint();
    };
    // The hook refers to the local progress pointer, so it must be gone when this method is left,
    // by whatever way; a later load would otherwise call into a dead reference.
    const auto noProgress = qScopeGuard([this] { Rows.BeforeRow = nullptr; });
    const TCalXLoadFlags flags = Rows.Load(*Work(), *FMemCLW);
    NeedsRecalc = flags.NeedsRecalc;
    HasUnsplittable = flags.HasUnsplittable;
    // The links of an embedded table point at cells, so they are restored only after the rows
    // exist.
    if (m_item)
        RestoreLinks(*Work()->GetLnkCellList(), m_item->Links, *Work(), *Foot(), Table.Roles);
    for (int r = Work()->GetFixedRows() + 1; r <= Work()->GetRowCount(); ++r)
        Rows.ProcessNewRow(*Work(), r);
    // Empty rows are cleared before the row formulas are set, and the book is recalculated once
    // after both, so that the totals see the final formulas.
    RecalcRows();
    SetRowFormulas();
    DesignBook->Recalculate();
    WorkGrid()->UpdateLayout(7);
}

void TFrmCalX::SetTitle()
{
    m_nameKind = SetTableTitle();
    // Only a blank unit is filled from the node, so the unit that LoadData took from the document
    // or the user typed stays.
    if (CmbTani && CmbTani->currentText().trimmed().isEmpty())
        CmbTani->setEditText(NodeUnit());
}

void TFrmCalX::FillUnits()
{
    // Clearing and refilling the combo would otherwise signal a change of unit for each step.
    const QSignalBlocker quiet(CmbTani);
    CmbTani->clear();
    CmbTani->addItems(NameUnits());
}

QString TFrmCalX::NodeUnit()
{
    if (FMemTRW->Count() == 0)
        return QString();
    // This moves the buffer's current row to the first one and leaves it there.
    FMemTRW->SetRow(0);
    return FMemTRW->GetString(trwMSYOTANI);
}

QString TFrmCalX::StoredUnit()
{
    if (FMemSLW->Count() == 0)
        return QString();
    FMemSLW->SetRow(0);
    TXMLTag *xml = FMemSLW->GetXML(slwSUMLISTSANSIKI);
    return xml ? xml->ReadText(xml->FindNode(xml->FindRoot(), {kUnitBlock}), kUnitTag) : QString();
}

void TFrmCalX::ComputeAll()
{
    if (!Work() || !Formulas)
        return;
    // The Suryo family gets no cell formulas here; its book is only recalculated.
    if (Formulas->Family() != TCalXFamily::Suryo)
        Formulas->SetAllCellFormulas();
    DesignBook->Recalculate();
}

void TFrmCalX::SetupRow(int row, bool subtotal)
{
    if (Formulas)
        Formulas->SetupRow(row, subtotal);
}

void TFrmCalX::RecalcRows()
{
    if (Formulas)
        Formulas->ClearEmptyRows();
}

void TFrmCalX::RecalcCells()
{
    if (Formulas)
        Formulas->SetAllCellFormulas();
}

void TFrmCalX::SetRowFormulas()
{
    if (Formulas)
        Formulas->SetRowFormulas();
}

void TFrmCalX::ClearRowFormulas()
{
    if (Formulas)
        Formulas->ClearRowFormulas();
}

void TFrmCalX::UpdateChangedRows(int flag)
{
    if (!Formulas)
        return;
    Formulas->UpdateChangedRows(flag != 0);
    DesignBook->Recalculate();
    Repaint();
    WorkGrid()->ReselectCell();
}

// ---- commands

void TFrmCalX::SetMenus()
{
    TFrmDesign::SetMenus();
    SetRowMenus(MIInsertSyokei, PMInsertSyokei);
}

void TFrmCalX::ReleaseRows()
{
    // The pointer in Rows goes first, so that no row event can reach the formulas once they are
    // deleted.
    Rows.Formulas = nullptr;
    Formulas.reset();
}

bool TFrmCalX::RowsReady() const
{
    return Formulas && Work();
}

void TFrmCalX::SetupPastedRows()
{
    // Formulas is used without a test here, so RowsReady must hold before this is called.
    Formulas->SetupPastedRows();
}

std::unique_ptr<TListAttachment> TFrmCalX::NewRowObject() const
{
    return std::make_unique<TCalXRowObj>();
}

void TFrmCalX::SetupEntryRow(int row)
{
    Rows.ProcessNewRow(*Work(), row);
}

void TFrmCalX::MIEditDataClick(QAction *sender)
{
    SwitchInputMode(sender, [this](int row) {
        Formulas->SetupRow(row, IsSubtotalRow(*Work(), Table.Roles, row));
    });
}

void TFrmCalX::DesignBookSetEditText(TDesignGrid *grid, int col, int row)
{
    // Edits outside the work grid, with the cell editor open or after Escape take the plain path
    // of the base form, with no formula work.
    if (!Formulas || grid != WorkGrid() || grid->EditorMode() || FEscPressed) {
        TFrmDesign::DesignBookSetEditText(grid, col, row);
        return;
    }
    // The row is cleared before the base form stores the text and CellEdited looks at it after.
    // The book is recalculated only when CellEdited says so.
    Formulas->ClearEmptyRow(row, false);
    TFrmDesign::DesignBookSetEditText(grid, col, row);
    if (Formulas->CellEdited(col, row))
        DesignBook->Recalculate();
    Repaint();
}

void TFrmCalX::PrepareFootForPrint(bool hideSubtotal)
{
    if (Foot())
        Table.PrepareFootForPrint(*Foot(), FLsData.LsTyp, hideSubtotal);
}

void TFrmCalX::SaveData()
{
    if (!Work())
        return;
    const bool batch = BatchRun();
    OutputBatchExcel(batch, m_db ? m_db->ReCalcMode : 0);
    std::array<Extended, 4> totals{};
    for (uint8_t kind = 1; kind <= 4; ++kind) {
        const TLnkCellObj *link = Work()->GetLnkCellList()->FindLink(kind, QString());
        // The total is read from the text as displayed, so it is saved with the rounding the user
        // sees. Link kind 3, for example, goes to totals[2], and a kind without a linked cell
        // gives 0.
        totals[kind - 1u] = link && link->Cell ? NumberTextValue(link->Cell->DisplayText(0)) : 0;
    }
    // The sheet document is stored only when WriteSheetRow returns true, while the rows below are
    // saved in either case.
    if (WriteSheetRow(FLsData, FMarume, FCaseConfirmed, totals, *FMemSLW, *FMemTRW))
        StoreSheetDocument([this](TXMLTag &doc) {
            if (IsQuantityRecord(FLsData.LsTyp) && FLsData.LsLCf != 0 && CmbTani)
                doc.WriteString(doc.ForceNode(doc.ForceRoot(), {kUnitBlock}),
                                CmbTani->currentText(), kUnitTag);
        });
    // This must be set before Save, which runs with the user's answer about rows that cannot be
    // split.
    Rows.DropUnsplittable = FSplitConfirmed;
    Rows.Save(*Work(), *FMemCLW);
    StoreRows();
}

TCalXHead TFrmCalX::PrintHead() const
{
    return HeadForPrint(m_nameKind, m_sheetName, m_sheetType, m_connectFlag);
}

} // namespace zq
