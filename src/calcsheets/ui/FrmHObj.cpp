/*
 * Edits a sheet that consists of one item on one page. LoadData copies the sheet's row and its
 * tree row into memory tables, builds the item and the page from them, and leaves them for the
 * view methods and SaveData to read. SaveData compiles and recalculates first, then writes the row
 * back inside a transaction. SetVariableSources must come before LoadData, the one place where its
 * pointers are used. A null database is allowed: the item and page are still built, and storing is
 * skipped.
 */
#include "calcsheets/ui/FrmHObj.h"

#include "calcsheets/CommonSheet.h"
#include "calcsheets/ItemEditor.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MyDb.h"
#include "formula/rules/CalcVars.h"
#include "foundation/Colors.h"
#include "foundation/Labels.h"
#include "foundation/ZQTypes.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <optional>

namespace zq::calcsheets {

namespace {

// Positions passed to GetFlag and SetFlag on the sheet's row. The recalculation flag is read on
// load and cleared by a confirmed save; the invalid and external flags are rewritten whenever the
// row is stored.
constexpr int kFlagRevised = 0;
constexpr int kFlagInvalid = 4;
constexpr int kFlagRecalc = 21;
constexpr int kFlagExternal = 22;
constexpr int kCommonImage = 77;

// The design's work tables for one load or store.
class TWorkBody
{
public:
    // The tool gets its work number and formula services before the lease is taken on it. The
    // optional makes that order possible, since a plain member would be built before this body
    // runs.
    explicit TWorkBody(TDbZQ &db)
        : m_tool(&db)
    {
        m_tool.SetWorkNo(db.WorkId());
        m_tool.Formula = db.FormulaServices.get();
        m_lease.emplace(m_tool);
    }
    TDbTblTool &Tool() { return m_tool; }
    TBodyTables &Tables() { return m_lease->Tables(); }

private:
    // Declared before the lease so that it is destroyed after it: the lease is built on this tool.
    TDbTblTool m_tool;
    std::optional<TBodyTablesLease> m_lease;
};

// Copies the row the table stands on, so the caller must have found it first. Whatever target held
// is dropped, which leaves the copy at row 0, where callers then look for it.
void CopyRow(TMyTbl &table, TMyMem &target)
{
    target.Clear();
    target.AddRow();
    table.CopyToMem(target);
}

} // namespace

TFrmHObj::TFrmHObj(TDbZQ *db, QWidget *owner)
    : TFrmCalN(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmHObj"));
    setWindowTitle(QStringLiteral("zadezizov(一般計算書)"));
    if (m_db) {
        Sheet.BatchRun = m_db->ReCalcRunning;
        Cycle.BatchRun = m_db->ReCalcRunning;
    }
    MICopyUnder = new QAction(QStringLiteral("直下に複写(&U)"), this);
    MICopyUnder->setObjectName(QStringLiteral("MICopyUnder"));
    MICopyUnder->setVisible(false);
    MIEdit->insertAction(MIDelete, MICopyUnder);
    connect(MICopyUnder, &QAction::triggered, this, [this] { MICopyUnderClick(); });
    // Pending events are handled first, so the menu states are worked out from the editor as it
    // stands when the popup opens.
    connect(PopupMenu, &QMenu::aboutToShow, this, [this] {
        QApplication::processEvents();
        UpdateStatus();
    });
}

// Only the pointers are kept. What they point to has to live until LoadData has gathered the
// variables.
void TFrmHObj::SetVariableSources(const TCalcTree *tree, TTreeNode node, const TRPItems *excelVars)
{
    m_tree = tree;
    m_node = node;
    m_excelVars = excelVars;
}

void TFrmHObj::SetupSheet(TLsObj *sheet)
{
    Setup(nullptr, nullptr, sheet, nullptr, nullptr, nullptr, nullptr);
}

void TFrmHObj::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
                     void *callerData, void *xlsCtrl)
{
    TFrmCalN::Setup(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl);
    WidePrint = true;
}

bool TFrmHObj::BatchRun() const
{
    // Reads the flag afresh on each call, unlike the copies the constructor hands to Sheet and
    // Cycle.
    return m_db && m_db->ReCalcRunning;
}

bool TFrmHObj::IsLinked(const QString &name) const
{
    return Cycle.IsLinkedName(name);
}

void TFrmHObj::GatherVariables(TDbTblTool &tool)
{
    Cycle.GatherReferenceLists(tool, m_tree, m_node, &FLsData, m_excelVars);
}

// ------------------------------------------------------------------ the page

void TFrmHObj::SetColumnLayout(int pageType)
{
    // Only ptCommon builds a page; any other type goes straight to StoreBaseLayout.
    if (pageType == ptCommon) {
        const TSheetPair pair =
            BuildCommonPage(*WorkGrid()->Book(), *FootGrid()->Book(), FLsData, m_head);
        // The new page's index is the last entry of PageTypes. LoadData empties the list first, so
        // after this push the size is 1 and index 0 is selected; without the clearing, a reload
        // would select index 1.
        PageTypes.push_back(ptCommon);
        DesignBook->RebuildTabs();
        DesignBook->SetSheetIndex(int(PageTypes.size()) - 1);
        WorkGrid()->SetLsTyp(FLsData.LsTyp);
        FootGrid()->SetLsTyp(FLsData.LsTyp);
        WorkGrid()->SetASelectAll(true);
        WorkGrid()->SetAEnterCursor(CursorRight);
        (void)pair;
    }
    StoreBaseLayout();
}

// ------------------------------------------------------------------ load and store

void TFrmHObj::LoadData()
{
    TFrmCalN::LoadData();
    NeedsRecalc = HasUnsplittable = CaseSettingDiffers = false;
    Cycle.SheetKind = FLsData.LsTyp;
    Sheet.SheetNo = FLsData.LsNo;
    // Emptied up front because the later steps use Count() to tell whether a row was found. A row
    // left from an earlier load would pass for this sheet's.
    FMemTRW->Clear();
    FMemSLW->Clear();
    FMemCLW->Clear();
    PageTypes.clear();
    TSbtItem *item = AddItem(nullptr, QStringLiteral("図"));
    CommonItem = item;
    item->SaibFlag = 0;
    InitMarume(FLsData.LsTyp, item->Marume);
    EditorOf(item)->DefaultFigureKind = rkDrawingA4;
    // Filled only when there is a database, and kept to the end of the method because
    // ReadSheetBody needs the tables again further down.
    std::optional<TWorkBody> work;
    if (m_db)
        work.emplace(*m_db);
    if (work) {
        GatherVariables(work->Tool());
        TBodyTables &t = work->Tables();
        if (FindByKey(t.Sheets, FLsData.LsNo)) {
            CopyRow(t.Sheets, *FMemSLW);
            FMemSLW->SetRow(0);
            // The sheet's row supplies the tree number that the next lookup searches by, so the
            // sheet has to be found first.
            item->TreeNo = FMemSLW->GetInteger(slwTREENO);
        }
        // The tree row is copied twice: FMemTRW serves the head of the window, and item->TreeRows
        // belongs to the item.
        if (FindByKey(t.Tree, item->TreeNo)) {
            CopyRow(t.Tree, *FMemTRW);
            CopyRow(t.Tree, item->TreeRows);
        }
    }
    QString kika;
    if (FMemSLW->Count() > 0) {
        FMemSLW->SetRow(0);
        item->KosnFlag = quint8(FMemSLW->GetFlag(kFlagRevised));
        if (FMemSLW->GetFlag(kFlagRecalc) == 1)
            NeedsRecalc = true;
        // The stored document goes into the item before ReadSheetBody is handed that item.
        if (const TXMLTag *doc = FMemSLW->GetXML(slwSUMLISTSANSIKI))
            item->Body.CopyFrom(*doc);
        if (work)
            Sheet.ReadSheetBody(*item, work->Tables());
        for (const auto &row : item->Rows)
            if ((row->Kind == rkDrawingA3 || row->Kind == rkDrawingA4) && row->Object &&
                row->Object->Figure)
                row->Object->Figure->PrintHead = true;
    }
    // The page is built before the stored layout is read. SetColumnLayout ends with
    // StoreBaseLayout, so the base layout is taken before ReadLayout applies the document's own.
    SetColumnLayout(ptCommon);
    if (FMemSLW->Count() > 0) {
        FMemSLW->SetRow(0);
        if (const TXMLTag *doc = FMemSLW->GetXML(slwSUMLISTSANSIKI))
            TFrmDesign::ReadLayout(*doc);
        MergeQuantityHeading(*WorkGrid()->Sheet());
    }
    if (item->TreeRows.Count() > 0) {
        item->TreeRows.SetRow(0);
        kika = item->TreeRows.GetString(trwMSYOKIKA);
    }
    // kika is still empty here when no tree row was found, so the note is then empty as well.
    item->Node->SetText(AppendSlashNote(QStringLiteral("図"), kika));
    FillItemEditor(*item, *EditorOf(item));
}

// Recalculates, then stores. The document is read from the memory row, changed in several steps
// and put back into the row, which is finally copied to the table. A throw before Commit skips
// both the commit and the Modified mark.
void TFrmHObj::SaveData()
{
    const bool batch = BatchRun();
    // Reset before compiling and recalculating, so that the external flag stored further down
    // reflects this run alone.
    Cycle.Engine.SetExternalValue(false);
    CompileItems(false, nullptr);
    Cycle.RecalcFormula(0, nullptr);
    // Runs after the recalculation and also without a database, in which case the mode is 0.
    OutputBatchExcel(batch, m_db ? m_db->ReCalcMode : 0);
    if (m_db && CommonItem) {
        TWorkBody work(*m_db);
        TBodyTables &t = work.Tables();
        TMyTransaction tx(*m_db);
        Sheet.BeginStore();
        TSbtItem &item = *CommonItem;
        if (FMemSLW->Count() > 0 && FindByKey(t.Sheets, FLsData.LsNo)) {
            FMemSLW->SetRow(0);
            // Starts as a copy of the stored document, so whatever the steps below do not rewrite
            // is carried over.
            TXMLTag doc;
            if (const TXMLTag *stored = FMemSLW->GetXML(slwSUMLISTSANSIKI))
                doc.CopyFrom(*stored);
            if (FCaseConfirmed)
                FMemSLW->SetFlag(kFlagRecalc, 0);
            if (!batch)
                WriteLayoutDiff(doc);
            FMemSLW->SetFlag(kFlagExternal, Cycle.Engine.ExternalValue() ? 1 : 0);
            // The comparison and the writing share this test, so both treat the same names as
            // linked.
            const TLinkedName linked = [this](const QString &name) { return IsLinked(name); };
            TVariableChange change;
            // Has to come before WriteSheetVariables, which puts the new variables into the very
            // document that holds the old ones. A batch run skips the comparison and leaves change
            // at its defaults.
            if (!batch)
                change = CompareSheetVariables(doc, Cycle.Engine.Variables(), linked);
            WriteSheetVariables(doc, Cycle.Engine.Variables(), linked);
            UpdatePrintPages(batch, m_db->ReCalcMode, doc);
            // StoreItem works on the item, not on doc. The document is therefore handed over
            // through item.Body and fetched back afterwards; without the second copy, changes made
            // to the body while storing would be missing from the row.
            item.Body.CopyFrom(doc);
            Sheet.StoreItem(item, t);
            doc.CopyFrom(item.Body);
            const bool invalid = !Cycle.ItemIsValid(item);
            FMemSLW->SetXML(slwSUMLISTSANSIKI, &doc);
            FMemSLW->SetFlag(kFlagInvalid, invalid ? 1 : 0);
            // The item's store moved the table onto its embedded sheets' rows.
            if (!FindByKey(t.Sheets, FLsData.LsNo))
                throw EZQError(QStringLiteral("共通計算書の行が見つかりません。"));
            t.Sheets.CopyFromMem(*FMemSLW, 2);
            // Added and changed variables are reported only for a valid item. For an invalid one,
            // FRecalcA and FRecalcB keep the values they had.
            if (!invalid) {
                FRecalcA = change.Added;
                FRecalcB = change.Changed;
            }
        }
        // Closes what BeginStore opened, and so runs even when the sheet's row was not found.
        Sheet.EndStore(t);
        tx.Commit();
        m_db->Modified = true;
    }
    TFrmCalN::SaveData();
}

// ------------------------------------------------------------------ the view

void TFrmHObj::ArrangeHead()
{
    // The base class arranges the head first; the lines below then override it for a sheet with a
    // single item.
    TFrmCalN::ArrangeHead();
    PnlHead->show();
    // The 種別 row is captioned with the level of the sheet's node.
    QLayoutItem *caption = HeadRows[hiSyub]->layout()->itemAt(0);
    if (caption && FMemTRW->Count() > 0) {
        FMemTRW->SetRow(0);
        const int level = FMemTRW->GetSmallint(trwTREELEVEL);
        if (auto *label = qobject_cast<QLabel *>(caption->widget()))
            label->setText(
                GetLevelNames().value(level).replace(QStringLiteral("　　"), QStringLiteral("　")));
    }
    PnlBlok->hide();
    PnlSbtFrame->hide();
    PnlValue->hide();
    ToolBarMenu->hide();
    ToolBarMenuCalG->show();
}

void TFrmHObj::ShowPage(int pageType)
{
    (void)pageType;
    // The head grid and the calculation frame take turns: showing one hides the other. The head
    // grid is filled each time it is shown.
    if (IsHeadInput()) {
        DesignBook->Splitter()->show();
        PnlCalcFrame->hide();
        FillHeadGrid();
    } else {
        PnlCalcFrame->show();
        DesignBook->Splitter()->hide();
    }
    if (TSheet *page = PageSheet(ptCommon))
        LblEditLbl->setText(page->GetCell(3, 1, 2)->ValueText(0));
}

void TFrmHObj::ShowNodeRows(TSbtItem *item)
{
    if (FMemTRW->Count() > 0) {
        FMemTRW->SetRow(0);
        HeadValues[hiSyub]->setText(FMemTRW->GetString(trwMSYONAME));
    }
    if (FMemSLW->Count() > 0) {
        FMemSLW->SetRow(0);
        LblBlokPnl->setText(FMemSLW->GetString(slwLISTNAME));
        LblSybtPnl->setText(FMemSLW->GetString(slwLISTSYBT));
    }
    // Without an item the fields are disabled and cleared, while the head texts set above stay,
    // since they come from the rows and not from the item.
    EdtSktn->setEnabled(item != nullptr);
    EdtVariable->setEnabled(item != nullptr);
    if (!item) {
        EdtVariable->clear();
        EdtValue->clear();
        EdtTani->clear();
        return;
    }
    // Only an item whose SaibFlag is 1 shows its variable and can be edited here. LoadData sets
    // the flag to 0, so after loading both fields are read-only and the variable is blank.
    const bool own = item->SaibFlag == 1;
    for (QLineEdit *edit : {EdtSktn, EdtVariable})
        edit->setReadOnly(!own);
    EdtVariable->setText(own ? item->Answer : QString());
    EdtTani->setText(Cycle.QuantityUnitText(*item));
}

void TFrmHObj::CalcNode(TSbtItem &item)
{
    TFrmCalN::CalcNode(item);
    if (!item.Node)
        return;
    // Set after the base class has handled the node, so this image and state are the ones that
    // remain.
    item.Node->SetImageIndex(kCommonImage);
    item.Node->SetStateIndex(1);
}

void TFrmHObj::EditFigureStyle(TObjItem *object)
{
    EditFigureStyleOf(object, true);
}

// Works out every command's state from three facts: whether a formula editor is active, what kind
// of object the active row holds, and whether the sheet is marked by LsKosn. SetMenus runs first,
// so the settings below override it.
void TFrmHObj::UpdateStatus()
{
    TFrmDesign::SetMenus();
    TRichEditZQ *editor = ActiveFormulaEditor();
    TObjItem *object = ActiveRowObject();
    const int kind = object ? object->Kind : 0;
    // A range test: it relies on the drawing kinds being numbered in one run from rkDrawingA3 to
    // rkDrawingPart. A kind inserted between them would count as a drawing.
    const bool drawing = kind >= rkDrawingA3 && kind <= rkDrawingPart;
    const bool sheetRow = kind == rkSheet;
    for (QAction *hidden : {MIImport, MIExport, MIInsert, MIMarume, MICopyUnder})
        hidden->setVisible(false);
    // The sheet has no item tree to show, select in or close.
    for (QAction *tree : {MIPickUpDispOff, MIPickUpDispOn, MITreeCollapse, PMPickUpDispOff,
                          PMPickUpDispOn, PMTreeCollapse, TGTreeAll, TGTreeSelected, TGTreeClose})
        if (tree)
            tree->setVisible(false);
    MILoadText->setVisible(editor != nullptr);
    for (QAction *undo : {MIUndo, MIRedo})
        undo->setVisible(editor != nullptr);
    // Undo and redo are hidden without an editor, so their enabled state needs refreshing only
    // when there is one.
    if (editor) {
        MIUndo->setEnabled(editor->CanUndo());
        MIRedo->setEnabled(editor->CanRedo());
    }
    MIPasteFormat->setVisible(editor != nullptr);
    MIPasteFormat->setEnabled(editor != nullptr);
    MIDelete->setVisible(true);
    MISelectAll->setVisible(editor != nullptr);
    for (QAction *rowItem : {MIPgBrkAdd, MILineAdd, MIFigrAdd, MIFigrRef}) {
        rowItem->setVisible(editor != nullptr);
        rowItem->setEnabled(editor != nullptr);
    }
    for (QAction *objectItem : {MIFigrEdit, MIFigrStyle})
        objectItem->setVisible(editor != nullptr);
    MIFigrEdit->setEnabled(drawing);
    MIFigrStyle->setEnabled(drawing);
    MIXlsLnk->setVisible(editor != nullptr);
    MIXlsLnk->setEnabled(IsExcelDrawing(object));
    MICalcAdd->menuAction()->setVisible(editor != nullptr);
    MICalcAdd->setEnabled(editor != nullptr);
    for (QAction *sheetItem : {MICalcOpen, MICalcStyle, MILnkCell}) {
        sheetItem->setVisible(editor != nullptr);
        sheetItem->setEnabled(sheetRow);
    }
    // sheetRow also guards the pointer: kind is 0 without an object, so this relies on rkSheet not
    // being 0.
    MIRowFreeLnk->setVisible(sheetRow && object->Calc && object->Calc->IsFolderFreeForm());
    MIRowFreeLnk->setEnabled(MIRowFreeLnk->isVisible());
    const bool revised = FLsData.LsKosn;
    MIDiffList->setVisible(revised);
    MITool->menuAction()->setVisible(revised);
    MirrorRowCommands();
    // The popup's submenu and the drop-down buttons copy the state of MICalcAdd, so these lines
    // must stay below the ones that set it.
    PMCalcAdd->menuAction()->setVisible(MICalcAdd->menuAction()->isVisible());
    PMCalcAdd->setEnabled(MICalcAdd->isEnabled());
    for (QToolButton *button : CalcAddButtons)
        EnableDropdownItems(button, MICalcAdd->isEnabled());
}

} // namespace zq::calcsheets
