/*
 * Edits a general calculation sheet as a book of pages: a cover, common and per-item calculation
 * pages and, for a variant sheet, a statement and a quantity page. LoadData fills Model from the
 * tables, builds the pages and pours the model into them; SaveData takes pages and item editors
 * back into Model, recalculates and stores it. An edit on the quantity page is totalled first and
 * then carried into the statement through the page's linked total cell. Recalculation runs use a
 * windowless editor on the same kind of model, and RegisterCalGEditors chooses between the two.
 */
#include "calcsheets/ui/FrmCalG.h"

#include "calcsheets/BodyLines.h"
#include "calcsheets/CommonSheet.h"
#include "calcsheets/CoverTitle.h"
#include "calcsheets/GeneralStatements.h"
#include "calcsheets/ItemEditor.h"
#include "controls/ui/ImageLists.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/FieldSize.h"
#include "database/MasterLookups.h"
#include "database/MasterTables.h"
#include "database/TreeMaster.h"
#include "formula/Marume.h"
#include "foundation/CommandGuard.h"
#include "foundation/Labels.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/StationText.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ui/InputState.h"
#include "mainwindow/DesignFormEditor.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/VstCalcTree.h"
#include "mainwindow/VstDisp.h"
#include "output/XlsCtrl.h"
#include "sheetgrid/SheetEvents.h"
#include "sheetgrid/SheetLayoutBlocks.h"
#include "sheetgrid/SheetStart.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "tablesheets/references/ui/FrmTanRef.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSplitter>

namespace zq::calcsheets {

using namespace CellCode;
using namespace Qt::StringLiterals;

namespace {

// Column widths in Excel units and headings of the row pages, the statement and the quantity
// statement.
struct TColumn
{
    const char16_t *Heading;
    Extended Width;
    uint8_t DataType;
    uint8_t HAlign;
    // Holds this and the previous issue's value; the option 数値の位置 puts one on the lower line.
    bool TwoValue = false;
};
const TColumn kStatementCols[] = {{u"細別／規格", 30, DtText, HaLeft},
                                  {u"単位", 8, DtText, HaCenter},
                                  {u"単位数量", 15, DtNumber, HaRight, true},
                                  {u"計算数量", 15, DtNumber, HaRight, true},
                                  {u"摘　　要", 21, DtText, HaLeft}};
const TColumn kQuantityCols[] = {{u"測　　点", 40, DtStation, HaLeft},
                                 {u"数 量", 17, DtNumber, HaRight, true},
                                 {u"摘　　要", 32.13, DtText, HaLeft}};
// One-based positions in kQuantityCols: the table's order and these numbers have to change
// together.
constexpr int kStation = 1, kQuantity = 2, kRemark = 3;
// These names are part of the stored documents: under a changed name the values of existing sheets
// would no longer be found.
const QString kQuantityTag = QStringLiteral("%val");
const QString kBasisTag = QStringLiteral("%per");
const QString kStatementUnitTag = QStringLiteral("%unt");

// Sets widths and default cells alike on the work sheet and its foot sheet, so that the totals
// stay under their columns. The headings go into row 1 of the work sheet only.
template <size_t N> void ApplyColumns(TSheet &work, TSheet &foot, const TColumn (&cols)[N])
{
    const uint8_t lineOrder = GlobalSettings.BasicNumPosition != 0 ? 1 : 0;
    for (int c = 1; c <= int(N); ++c) {
        const TColumn &d = cols[size_t(c - 1)];
        for (TSheet *s : {&work, &foot}) {
            TListObj *rec = s->GetColRecord(c, 1);
            rec->Size = d.Width;
            rec->DefCell->DataType = d.DataType;
            rec->DefCell->HAlign = d.HAlign;
            rec->DefCell->VAlign = VaBottom;
        }
        if (d.TwoValue)
            work.GetColRecord(c, 1)->DefCell->MemoInput = lineOrder;
        TCellObj *head = work.CellForWrite(c, 1);
        head->MemoInput = 255;
        head->HAlign = HaCenter;
        head->VAlign = VaCenter;
        head->DataType = DtText;
        head->Protect = PrAll;
        work.SetCellValue(c, 1, false, false, QString::fromUtf16(d.Heading), 0);
    }
    work.GetRowRecord(1, 1)->Size = 18;
}

// A statement page's stored layout over the page as built, unless it was stored with another
// number of heading rows (the calculation statement had one before its basis row): read, it
// would move the headings into the data.
void ReadStatementLayout(TSheet &sheet, const TXMLTag &doc)
{
    TXMLNode *attributes = doc.FindNode(doc.FindRoot(), {QStringLiteral("%sheetattr")});
    if (!attributes)
        return;
    TCSVList record;
    record.SetCSVText(doc.ReadString(attributes, QStringLiteral("%sheet"), QString()));
    // An empty field raises no objection and the layout is read. A stored 1 against a page built
    // with 2 heading rows leaves the page as built.
    const QString fixedRows = record.ReadString(7, QString()).trimmed();
    if (!fixedRows.isEmpty() && fixedRows.toInt() != sheet.GetFixedRows())
        return;
    TSheetLayoutBlocks(&sheet, sheet.FootSheet()).ReadLayout(doc);
}

// The main tree shows the signs a store wrote: a selected item's node is made visible.
void ShowStoredSigns(TVstDisp *tree, const TCalGSheet &model)
{
    if (!tree)
        return;
    for (const TSbtItem *item : model.Items) {
        TVstNode *node = tree->FindNodeByTreeNo(item->TreeNo);
        TTrObj *record = tree->Record(node);
        // Nodes that already show the sign are passed over, so only changed ones are redrawn; an
        // item without a tree record is skipped as well.
        if (!record || record->TrISlt == item->ISlt)
            continue;
        record->TrISlt = item->ISlt;
        tree->RefreshNode(node);
        if (item->ISlt == 1)
            tree->ExpandToNode(node);
    }
}

// A store that changed the items' signs picks the sheet's node up with its ancestors and
// brings it into view: a selected item would otherwise hang under a dropped 種別.
void PickUpSheetNode(TVstDisp *tree, TVstNode *node, bool treeChanged)
{
    if (!tree || !node || !treeChanged)
        return;
    tree->SetPickUp(node, 1);
    tree->ExpandToNode(node);
}

QString ItemCaption(const TSbtItem &item)
{
    return AppendSlashNote(item.Sub.Name, item.Sub.Kika);
}

// The cell's first stored text, where Display gives the text as shown. The quantity statement
// keeps both: this one under kQuantityTag, the shown one as the row's number.
QString FirstText(TSheet &sheet, int col, int row)
{
    const TCellObj *cell = sheet.StoredCell(col, row);
    return cell ? cell->Texts[0] : QString();
}

QString Display(TSheet &sheet, int col, int row)
{
    const TCellObj *cell = sheet.StoredCell(col, row);
    return cell ? cell->DisplayText(0) : QString();
}

// The quantity statement's events: the rows the grid appends.
class TCalGSheetEvents : public ISheetEvents
{
public:
    explicit TCalGSheetEvents(TFrmCalG &form)
        : m_form(form)
    {
    }
    void OnAutoRowInsert(TSheet &sheet, int row) override
    {
        // AutoRowInserted works on the quantity page alone, so a row appended to another sheet
        // must not reach it.
        if (&sheet == m_form.QuantitySheet())
            m_form.AutoRowInserted(row);
    }

private:
    TFrmCalG &m_form;
};

// The station text within the bytes of its column: more would be cut unseen when the sheet
// saves.
QString FitStation(QLineEdit *edit, const QString &text)
{
    return FitEditBytes(edit, FieldSize(TableDefCL(), "CALCLISTSOKUTEN"), QStringLiteral("測点"),
                        text);
}

} // namespace

TFrmCalG::TFrmCalG(TDbZQ *db, QWidget *owner)
    : TFrmCalN(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmCalG"));
    FMemSLW = std::make_unique<TMemSLW>();
    // editTextChanged is also raised when code sets the text. Code that fills the box therefore
    // blocks its signals; otherwise merely showing a sheet would store the unit and mark the sheet
    // modified.
    connect(CmbCyosTani, &QComboBox::editTextChanged, this, [this] { CmbCyosTaniChange(); });
    EdtSktnUpdate.setSingleShot(true);
    // Each edit starts the interval anew, so the station text is completed 150 ms after typing
    // pauses and not between two keys.
    EdtSktnUpdate.setInterval(150);
    connect(&EdtSktnUpdate, &QTimer::timeout, this, [this] { EdtSktnUpdateTimer(); });
    // textEdited is raised by the user's input only, so the setText in EdtSktnUpdateTimer does not
    // start the timer again.
    connect(EdtSktn, &QLineEdit::textEdited, this, [this] { EdtSktnChange(); });
    GridChangeTimer.setSingleShot(true);
    GridChangeTimer.setInterval(150);
    connect(&GridChangeTimer, &QTimer::timeout, this, [this] { ArrangeRowFrames(); });
    EdtSktn->installEventFilter(this);
    // The quantity variable is kept in CALCLISTANSWER: a longer name would name another variable
    // once saved.
    LimitEditBytes(EdtVariable, FieldSize(TableDefCL(), "CALCLISTANSWER"),
                   QStringLiteral("数量（変数または実数）"));
    // The sheet counts as modified from the first key, but the basis goes into the model only when
    // the field is finished.
    connect(EdtCyosTaniSury, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    connect(EdtCyosTaniSury, &QLineEdit::editingFinished, this, [this] { EdtCyosTaniSuryExit(); });
    m_images = TreeImages();
    m_sheetEvents = std::make_unique<TCalGSheetEvents>(*this);
    CreateItemCommands();
    DrawingSearch = [this](QWidget *owner) -> std::optional<TTanRefChoice> {
        if (!m_db)
            return std::nullopt;
        const std::optional<TTanRefObj> chosen = SearchStandardDrawing(*m_db, m_treeNode, 0, owner);
        if (!chosen)
            return std::nullopt;
        return TTanRefChoice{chosen->SystemKubn, chosen->JichitaiCode, chosen->TaniCode};
    };
}

void TFrmCalG::SetTree(TVstDisp *tree, TVstNode *node)
{
    TreeDisp = tree;
    m_treeNode = node;
}

TFrmCalG::~TFrmCalG()
{
    // The pages outlive this part of the form: they let go of its events first.
    for (TSheet *sheet : {StatementSheet(), QuantitySheet()})
        if (sheet)
            sheet->SetEvents(nullptr);
}

bool TFrmCalG::BatchRun() const
{
    // A form without a controller counts as interactive. While this is true, the statement pages
    // neither read nor write their stored layouts.
    return m_db && m_db->ReCalcRunning;
}

void TFrmCalG::SetupSheet(TLsObj *sheet, TVstView *tree, TVstNode *node)
{
    Sheet.BatchRun = Cycle.BatchRun = BatchRun();
    // Without a tree or node from the caller those given to SetTree are used, so SetTree has to
    // come before this call.
    if (!tree && TreeDisp)
        tree = dynamic_cast<TVstView *>(&TreeDisp->Tree());
    if (!node)
        node = m_treeNode;
    Setup(tree, node, sheet, nullptr, nullptr, nullptr, nullptr);
}

void TFrmCalG::LoadData()
{
    TFrmCalN::LoadData();
    Model.CommonName = GlobalSettings.BasicCalCGCommon;
    if (m_db) {
        if (!m_masters)
            m_masters = std::make_unique<TMstLstTRM>();
        LoadCalGTreeMasters(*m_db, *m_masters);
        // The model is given a bare pointer; the masters stay owned by m_masters.
        Model.TreeMasters = m_masters.get();
        TDbTblTool tool(m_db);
        tool.SetWorkNo(m_db->WorkId());
        // The model loads through the tables of this lease, so the lease has to stay in scope
        // until the reading is done.
        TBodyTablesLease lease(tool);
        Model.Load(lease.Tables(), FLsData.LsNo);
        std::optional<TVstCalcTree> tree;
        if (TreeDisp)
            tree.emplace(*TreeDisp);
        Model.GatherVariables(tool, tree ? &*tree : nullptr, m_treeNode, nullptr);
    }
    // The unit list and the linkage of the work serve the window only, so a recalculation run
    // passes them by.
    if (m_db && !BatchRun())
        if (const std::optional<TWorkAttributes> work = ReadOpenWork(*m_db)) {
            m_linked = work->RenkeiKubn != 0;
            m_systemKubn = GyomuKbnClass(work->SystemKubn);
            // The statement's units: those of the names master for the design, when it has
            // its masters.
            QStringList units;
            TDbTblTool tool(m_db);
            if (tool.TableExists<TTblTRM>(std::nullopt))
                FillTaniList(*m_db, m_db->MsyoTaniList, units, qint16(work->SystemKubn),
                             work->JichitaiCode);
            // Filling an empty combo box makes its first entry current, and the change handler
            // would store that unit as the sheet's own.
            const QSignalBlocker quiet(CmbCyosTani);
            CmbCyosTani->clear();
            CmbCyosTani->addItems(units);
        }
    if (Model.SheetRow.Count() > 0) {
        FMemSLW->Clear();
        FMemSLW->AddRow();
        Model.SheetRow.SetRowIndex(0);
        Model.SheetRow.CopyToMem(*FMemSLW);
    }
    Cycle.SheetKind = Model.Kind;
    NeedsRecalc = Model.NeedsRecalc;
    FSplitWarning = HasUnsplittable = Model.Unsplittable;
    FCaseWarning = CaseSettingDiffers = Model.CaseDiffers;
    // A model without a kind leaves the type in the header as it was.
    FLsData.LsTyp = Model.Kind ? Model.Kind : FLsData.LsTyp;

    m_heads.clear();
    // PageTypes runs parallel to the sheets of the book: each AddPage appends to both, and the
    // Build methods find the sheet just added at PageTypes.size() - 1. The pages stand in the book
    // in the order they are built below.
    PageTypes.clear();
    BuildCoverPage();
    BuildRowPage(ptCommon, QStringLiteral("共通計算頁"));
    if (Model.Variant()) {
        BuildStatementPage();
        BuildQuantityPage();
    }
    BuildRowPage(ptGeneral, QStringLiteral("細別計算頁"));
    DesignBook->RebuildTabs();

    Cycle.CommonItems.clear();
    Cycle.TopItems.clear();
    if (Model.Common) {
        AttachItem(Model.Common, nullptr, ItemCaption(*Model.Common), true);
        // AttachItem has to come first: from here on the item's editor and its node are taken as
        // present.
        FillItemEditor(*Model.Common, *EditorOf(Model.Common));
        LvlCommon->SetFocused(Model.Common->Node);
    }
    LvlItem->BeginUpdate();
    for (TSbtItem *item : Model.Items) {
        AttachItem(item, nullptr, ItemCaption(*item), false);
        FillItemEditor(*item, *EditorOf(item));
        RefreshItemImage(*item);
    }
    LvlItem->EndUpdate();
    Cycle.Items = Model.Items;

    LoadCoverPage();
    if (Model.Variant()) {
        LoadStatementPage();
        LoadQuantityPage();
    }
    {
        const QSignalBlocker quiet(EdtSktn);
        EdtSktn->setText(Model.Station);
    }
    // The sheet's node names the heading; without a node row the field is left as it is.
    if (HeadValues[hiSyub] && Model.NodeRow.Count() > 0)
        HeadValues[hiSyub]->setText(Model.NodeRow.GetString(trwMSYONAME));
    LblBlokPnl->setText(FLsData.LsNam);
    LblSybtPnl->setText(FLsData.LsSybt);
}

void TFrmCalG::AddPage(int pageType, const QString &name, int reportMode, int cols, int rows,
                       int fixedRows, int subtotalRows, int totalRows)
{
    DesignBook->NewSheet(name, reportMode, cols, rows, 0, fixedRows, subtotalRows, totalRows);
    PageTypes.push_back(pageType);
    TSheet *work = WorkGrid()->Book()->GetSheet(WorkGrid()->Book()->SheetCount() - 1);
    work->PaperOrient = 2;
    // Enter moves on to the right on the table pages.
    if (pageType != ptFront)
        work->CursorDir = CursorRight;
    auto head = std::make_unique<zq::TSheetHead>();
    head->PageType = pageType;
    head->CursorCol = 1;
    // The cursor starts in the first row below the headings: row 2 with one heading row, row 1 on
    // the cover, which has none.
    head->CursorRow = fixedRows + 1;
    head->Items[hiSyub] = pageType == ptStatement || pageType == ptGeneral ? 3 : 1;
    head->Items[hiSaib] = 1;
    if (pageType == ptTable)
        head->Items[hiTani] = 3;
    // The sheet holds a bare pointer while m_heads owns the record. Moving the unique_ptr into the
    // list leaves the record's address unchanged, even when the list grows.
    work->HeadRecord = head.get();
    m_heads.push_back(std::move(head));
    TMarumeList *marume = work->GetMarumeList();
    // These starting values match those in ReadQuantityRounding. That method leaves the page alone
    // when no rounding is stored, so different values here would make the page round otherwise
    // than its rounding dialog shows.
    for (int i = 0; i < 7; ++i) {
        TMarumeObj *item = marume->GetItem(marume->AddMarume());
        item->Code = 1;
        item->Kind = 1;
        item->Digits = 3;
    }
}

void TFrmCalG::BuildCoverPage()
{
    AddPage(ptFront, QStringLiteral("中表紙"), 1, 16, 64, 0, 0, 0);
}

void TFrmCalG::BuildRowPage(int pageType, const QString &name)
{
    AddPage(pageType, name, 0, 5, 10, 1, 0, 0);
    TSheet *work = WorkGrid()->Book()->GetSheet(int(PageTypes.size()) - 1);
    ArrangeRowPage(*work, *work->FootSheet(),
                   {u"細別／規格"_s, u"細別／規格"_s, u"算　　　式　／　　図　　　"_s});
}

void TFrmCalG::BuildStatementPage()
{
    AddPage(ptStatement, QStringLiteral("計算調書"), 0, 5, 10, kStatementHeadRows, 0, 0);
    TSheet *work = WorkGrid()->Book()->GetSheet(int(PageTypes.size()) - 1);
    ApplyColumns(*work, *work->FootSheet(), kStatementCols);
    ArrangeStatementHead(*work);
    ArrangeStatementRow(*work, work->FirstDataRow());
    // The unit heading is completed when it is displayed, through UnitHeading bound below, so the
    // stored heading stays free of the unit.
    work->CellForWrite(3, 1)->ValueKind = VkDisplayEvent;
    // Taken after columns, headings and first row are arranged, so that the base layout contains
    // them all.
    TSheetLayoutBlocks(work, work->FootSheet()).StoreBaseLayout();
    work->SetEvents(&m_statement);
    m_statement.UnitHeading = [this](const QString &heading) { return UnitHeaderEvent(heading); };
}

void TFrmCalG::BuildQuantityPage()
{
    // One roles value has to serve the foot-row counts, their formulas and the link to the total.
    // With differing ones the link would name the wrong foot row.
    const TFootRowRoles roles = FootRowRoles(GlobalSettings.BasicNumPosition);
    AddPage(ptTable, SheetKindName(CalGSubKind(cgsQuantity), 0xFFFF00), 0, 3, 25, 1,
            roles.SubtotalRows, roles.TotalRows);
    TSheet *work = WorkGrid()->Book()->GetSheet(int(PageTypes.size()) - 1);
    StartFootRows(*work, roles);
    TSheet &foot = *work->FootSheet();
    ApplyColumns(*work, foot, kQuantityCols);
    work->GetColRecord(kQuantity, 1)->DefCell->MarumeDef = 5;
    // Column selection is switched off and the appending of rows on; appended rows come back
    // through AutoRowInserted, which gives them their cell setup.
    work->Options = TSheetOptions((work->Options & ~tsColsSelect) | tsAutoRowsInsert);
    TCellObj *stations = foot.GetColRecord(kStation, 1)->DefCell.get();
    stations->HAlign = HaCenter;
    stations->VAlign = VaBottom;
    FootQuantityColumn(foot, kQuantity, roles, FLsData.LsKosn);
    CaptionFootRows(foot, 3, QStringLiteral("小　　計"), QStringLiteral("合　　計"));
    for (int row = 1; row <= 4; ++row)
        foot.GetRowRecord(row, 1)->Size = 14;
    ArrangeQuantityRow(*work, work->FirstDataRow());
    work->GetLnkCellList()->Clear();
    // Link 1 names the page's result cell. ReadCyosQuantity and SaveQuantityPage reach the total
    // only through it, so they need not know which foot row holds it.
    work->GetLnkCellList()->AddLink(1, QString(), foot.CellForWrite(kQuantity, roles.TotCur),
                                    QString());
    TSheetLayoutBlocks(work, &foot).StoreBaseLayout();
}

// ------------------------------------------------------------------ loading the pages

QString TFrmCalG::StatementText(const QString &tag, const QString &fallback) const
{
    // A stored text of blanks counts as missing: a blank basis is then read as 1 and a blank unit
    // as the unit of the tree node.
    const QString text = Model.StatementText(tag);
    return text.trimmed().isEmpty() ? fallback : text;
}

QString TFrmCalG::NodeUnit() const
{
    return Model.NodeRow.Count() > 0 ? const_cast<TMemTRW &>(Model.NodeRow).GetString(trwMSYOTANI)
                                     : QString();
}

void TFrmCalG::LoadCoverPage()
{
    TSheet *sheet = DividerSheet();
    if (!sheet)
        return;
    const TXMLTag &doc = Model.Subs[cgsDivider].Doc;
    // A cover that was never stored gets its title from the sheet's name; a stored one keeps the
    // cells it was saved with.
    if (doc.FindNode(doc.FindRoot(), {QStringLiteral("%sheetattr")}))
        TSheetLayoutBlocks(sheet, sheet->FootSheet()).ReadLayout(doc);
    else
        SetCoverTitle(QString());
    ArrangeCoverPrintArea(*sheet, GlobalSettings);
}

void TFrmCalG::ArrangeRowFrames()
{
    GridChangeTimer.stop();
    if (TSheet *sheet = DividerSheet()) {
        // The print area is arranged even while another page is shown, but only a visible cover
        // needs redrawing.
        ArrangeCoverPrintArea(*sheet, GlobalSettings);
        if (CurrentPageType() == ptFront)
            DesignBook->UpdateGrids(7);
    }
}

void TFrmCalG::SetCoverTitle(const QString &number)
{
    if (TSheet *sheet = DividerSheet())
        calcsheets::SetCoverTitle(*sheet, GlobalSettings, FLsData.LsNam, number);
}

void TFrmCalG::LoadStatementPage()
{
    TSheet *sheet = StatementSheet();
    if (!sheet)
        return;
    if (!BatchRun())
        ReadStatementLayout(*sheet, Model.Subs[cgsStatement].Doc);
    // Set once more after the layout is read, so that a stored heading cell does not end the
    // display of the unit.
    sheet->CellForWrite(3, 1)->ValueKind = VkDisplayEvent;
    ReloadStatementRows();
}

QString TFrmCalG::UnitHeaderEvent(const QString &heading) const
{
    const QString unit = StatementText(kStatementUnitTag, NodeUnit());
    // With the heading 単位数量 and the unit m3 the column reads 単位数量(m3); a blank unit leaves the
    // heading alone.
    return unit.trimmed().isEmpty() ? heading : heading + QStringLiteral("(%1)").arg(unit);
}

void TFrmCalG::AutoRowInserted(int row)
{
    TSheet *sheet = QuantitySheet();
    if (!sheet || row < sheet->FirstDataRow() || row > sheet->GetRowCount())
        return;
    ArrangeQuantityRow(*sheet, row);
    // A row appended below a subtotal must not count as one itself, and the cell kind set here is
    // what IsSubtotalRow goes by.
    SetupRow(row, false);
    sheet->SetCellValue(kQuantity, row, false, false, QString(), 0);
    sheet->SetCellValue(kStation, row, false, false, QString(), 0);
}

void TFrmCalG::ReloadStatementRows()
{
    TSheet *sheet = StatementSheet();
    if (!sheet)
        return;
    // One row per selected item, in tree order.
    m_statement.Items.clear();
    for (TSbtItem *item : Model.Items)
        if (item->ISlt == 1)
            m_statement.Items.push_back(item);
    const int first = sheet->FirstDataRow();
    // At least one data row stays: with first = 3, no selected item gives 3 rows and four give 6.
    sheet->SetRowCount(first - 1 + std::max<int>(1, int(m_statement.Items.size())));
    // Only the remarks are written here; the item's figures come in through FillCyosGrid below.
    for (int i = 0; i < int(m_statement.Items.size()); ++i)
        sheet->SetCellValue(5, first + i, false, false, m_statement.Items[size_t(i)]->Tekiyo, 0);
    FillCyosGrid();
}

void TFrmCalG::ReadCyosQuantity()
{
    TSheet *sheet = QuantitySheet();
    if (!sheet)
        return;
    const TLnkCellObj *link = sheet->GetLnkCellList()->FindLink(1, QString());
    TMemSLW &row = Model.Subs[cgsQuantity].Row;
    row.SetRowIndex(0);
    // The total is read as displayed, so the statement works with the rounded figure the user
    // sees. Without a link or its cell the quantity is 0.
    row.SetFloat(slwSUMLISTNUM1,
                 link && link->Cell ? NumberTextValue(link->Cell->DisplayText(0)) : 0);
}

void TFrmCalG::FillCyosGrid()
{
    if (TSheet *sheet = StatementSheet())
        m_statement.Fill(*sheet, FLsData.LsKosn != 0, FXlsCtrl ? &FXlsCtrl->Link() : nullptr);
}

std::vector<TSbtItem *> TFrmCalG::CommonItems() const
{
    if (Model.Common)
        return {Model.Common};
    return {};
}

void TFrmCalG::RefreshCyosHead()
{
    if (!Model.Variant())
        return;
    // The quantity page's total goes into the model before the statement is filled, so that the
    // statement follows the edit just made.
    ReadCyosQuantity();
    FillCyosGrid();
    if (TSheet *sheet = StatementSheet())
        ShowStatementBasis(*sheet, StatementText(kBasisTag, u"1"_s), CyosRounding());
    const QSignalBlocker quietUnit(CmbCyosTani);
    const QSignalBlocker quietBasis(EdtCyosTaniSury);
    const QString unit = StatementText(kStatementUnitTag, NodeUnit());
    CmbCyosTani->setEditText(unit);
    EdtCyosTaniSury->setText(FormatCyosUnitQuantity(StatementText(kBasisTag, u"1"_s)));
    EdtCyosSury->setReadOnly(true);
    EdtCyosSury->setText(FormatCyosUnitQuantity(Model.StatementQuantity()));
    const QSignalBlocker quietHead(CmbTani);
    CmbTani->setEditText(unit);
    LblTani->setText(unit);
    ShowUnitHeading();
    DesignBook->UpdateGrids(7);
}

void TFrmCalG::ShowUnitHeading()
{
    // Writes the heading's own text back. The value does not change, but setting it lets the
    // display event put in the current unit.
    if (TSheet *sheet = StatementSheet())
        sheet->SetCellValue(3, 1, false, false, FirstText(*sheet, 3, 1), 0);
}

void TFrmCalG::CmbCyosTaniChange()
{
    if (!Model.Variant())
        return;
    // The model takes the unit first, because the heading event reads it from there and not from
    // the box.
    Model.SetStatementText(kStatementUnitTag, CmbCyosTani->currentText());
    LblTani->setText(CmbCyosTani->currentText());
    ShowUnitHeading();
    DesignBook->Recalculate();
    DesignBook->UpdateGrids(7);
    SetModified(true);
}

void TFrmCalG::EdtCyosTaniSuryExit()
{
    const QString basis = FormatCyosUnitQuantity(EdtCyosTaniSury->text());
    Model.SetStatementText(kBasisTag, basis.trimmed());
    // On a variant sheet this writes the formatted basis back into the field. setText also resets
    // the field's modified state, so CommitPendingEdits does not take the same entry again.
    RefreshCyosHead();
}

bool TFrmCalG::CommitPendingEdits()
{
    // A field that still has the focus has not raised editingFinished, and a station typed within
    // the last 150 ms still waits for its timer. Both are completed here before the base class
    // commits its own fields.
    if (EdtCyosTaniSury->isModified())
        EdtCyosTaniSuryExit();
    if (EdtSktnUpdate.isActive())
        EdtSktnUpdateTimer();
    return TFrmCalN::CommitPendingEdits();
}

void TFrmCalG::LoadQuantityPage()
{
    TSheet *sheet = QuantitySheet();
    if (!sheet)
        return;
    sheet->SetEvents(m_sheetEvents.get());
    if (!BatchRun())
        ReadStatementLayout(*sheet, Model.Subs[cgsQuantity].Doc);
    // The rounding has to be on the page before ShowQuantity formats the loaded figures with it.
    ReadQuantityRounding();
    TMemCLW &rows = Model.Subs[cgsQuantity].Rows;
    const int first = sheet->FirstDataRow();
    // Automatic calculation stays off until all rows are in, so that no totals are formed from a
    // half-filled page. The formulas, the recalculation and the foot totals follow at the end.
    sheet->AutoCalc = 0;
    sheet->SetRowCount(first - 1 + std::max(1, rows.Count()));
    for (int i = 0; i < rows.Count(); ++i) {
        rows.SetRowIndex(i);
        const int row = first + i;
        ArrangeQuantityRow(*sheet, row);
        // In these rows the page-break flag marks a subtotal; SaveQuantityPage writes it with the
        // same meaning.
        SetupRow(row, rows.GetFlag(rfPageBreak) == 1);
        sheet->SetCellValue(kStation, row, false, false, rows.GetString(clwCALCLISTSOKUTEN), 0);
        // A quantity never entered stays empty.
        TXMLTag line;
        // The tagged text only tells an entered 0 from no entry, which the number column cannot
        // do. The figure shown is taken from CALCLISTNUM1.
        line.SetTagText(rows.GetString(clwCALCLISTSANSIKI));
        TXMLNode *block = line.FindNode(line.FindRoot(), {kCalcBlock});
        if (rows.GetFlag(rfPageBreak) != 1 && block &&
            !line.ReadString(block, kQuantityTag).trimmed().isEmpty())
            sheet->SetCellValue(kQuantity, row, false, false,
                                FloatToPlainStr(rows.GetFloat(clwCALCLISTNUM1)), 0);
        sheet->SetCellValue(kRemark, row, false, false, rows.GetString(clwCALCLISTTEKIYO), 0);
    }
    sheet->AutoCalc = 1;
    // Entered quantities show in the column's rounding, as computed ones do.
    for (int i = 0; i < rows.Count(); ++i)
        ShowQuantity(first + i);
    // Comes after the loop because the formulas are made from the list of all rows, with each
    // row's subtotal mark already set.
    SetRowFormulas();
    DesignBook->Recalculate();
    sheet->UpdateFootTotals();
}

// ------------------------------------------------------------------ the quantity statement

TLsObj TFrmCalG::QuantityHeader() const
{
    // A copy of the header carrying the quantity statement's own kind, since rounding and the
    // blank check are handled for that kind here. FLsData itself keeps the type of the whole
    // sheet.
    TLsObj header = FLsData;
    header.LsTyp = CalGSubKind(cgsQuantity);
    header.LsLCf = 0;
    return header;
}

void TFrmCalG::ReadQuantityRounding()
{
    TSheet *sheet = QuantitySheet();
    // Read only once: a second reading would replace a rounding changed in EditQuantityRounding by
    // the stored one. SaveQuantityPage also goes by this flag and writes no rounding that was
    // never read.
    if (!sheet || m_quantityMarumeRead)
        return;
    m_quantityMarumeRead = true;
    const TLsObj header = QuantityHeader();
    // The kind's defaults come first, then the page's starting values, and last whatever was
    // stored, so each step overrides the one before.
    InitMarume(header.LsTyp, m_quantityMarume);
    // Until a rounding is stored the page keeps the one it was built with.
    for (TMarumeItem *target : {&m_quantityMarume.A, &m_quantityMarume.S, &m_quantityMarume.U,
                                &m_quantityMarume.G, &m_quantityMarume.C}) {
        target->Kind = 1;
        target->Digits = 3;
    }
    for (TMarumeItem &target : m_quantityMarume.E) {
        target.Kind = 1;
        target.Digits = 3;
    }
    TMemSLW &row = Model.Subs[cgsQuantity].Row;
    if (row.Count() == 0)
        return;
    row.SetRowIndex(0);
    const QString stored = row.GetString(slwSUMLISTMARUME);
    if (stored.trimmed().isEmpty())
        return;
    ReadLsMarumeS(header, m_quantityMarume, stored);
    ReadLsMarumeCE(header, m_quantityMarume, stored);
    ApplyMarume(sheet, m_quantityMarume);
}

void TFrmCalG::EditQuantityRounding()
{
    TSheet *sheet = QuantitySheet();
    if (!sheet || !CommandGuard().Enter())
        return;
    if (!EditRounding(QuantityHeader(), m_quantityMarume))
        return;
    ApplyMarume(sheet, m_quantityMarume);
    const int first = sheet->FirstDataRow();
    // A new rounding does not touch text already shown, so each entered quantity is formatted
    // again before the totals are formed from the page.
    for (int r = first; r <= sheet->GetRowCount(); ++r)
        ShowQuantity(r);
    DesignBook->Recalculate();
    sheet->UpdateFootTotals();
    SetModified(true);
}

void TFrmCalG::ShowQuantity(int row)
{
    TSheet *sheet = QuantitySheet();
    TCellObj *cell = sheet->StoredCell(kQuantity, row);
    // A subtotal is left to its formula, and an empty cell is skipped so that it does not turn
    // into a zero.
    if (cell && !IsSubtotalRow(row) && !cell->Texts[0].trimmed().isEmpty())
        // A stored quantity of 10^18 or more is written with an exponent: its digits alone are
        // another number.
        sheet->FormatCellNumber(cell, 0, false, ShownNumberValue(cell->Texts[0]));
}

// The kind of the quantity cell is the page's only mark of a subtotal: SetupRow sets 0 for a
// subtotal and 255 for an ordinary row. A row whose cell is not stored counts as ordinary.
bool TFrmCalG::IsSubtotalRow(int row) const
{
    const TCellObj *cell = QuantitySheet()->StoredCell(kQuantity, row);
    return cell && cell->ValueKind == 0;
}

void TFrmCalG::SetupRow(int row, bool subtotal)
{
    TSheet *sheet = QuantitySheet();
    if (!sheet)
        return;
    TCellObj *quantity = sheet->CellForWrite(kQuantity, row);
    TCellObj *station = sheet->CellForWrite(kStation, row);
    quantity->ValueKind = subtotal ? 0 : 255;
    quantity->Protect = subtotal ? PrAll : 0;
    station->HAlign = subtotal ? HaCenter : HaLeft;
    // The caption is written but not taken away again: a caller that makes an ordinary row of a
    // subtotal has to empty the station cell, as AutoRowInserted does.
    if (subtotal)
        sheet->SetCellValue(kStation, row, false, false, QStringLiteral("小    計"), 0);
}

void TFrmCalG::SetRowFormulas()
{
    TSheet *sheet = QuantitySheet();
    if (!sheet)
        return;
    std::vector<TStatementRow> rows;
    const int first = sheet->FirstDataRow();
    // Ordinary rows are listed too, so that entry i of the formulas belongs to sheet row first +
    // i.
    for (int r = first; r <= sheet->GetRowCount(); ++r)
        rows.push_back({IsSubtotalRow(r)});
    const std::vector<QString> formulas = SubtotalFormulas(rows, first);
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[size_t(i)].Subtotal)
            sheet->SetCellValue(kQuantity, first + i, false, true, formulas[size_t(i)], 0);
}

// Takes the formulas out but leaves the rows marked as subtotals, so that SetRowFormulas can find
// them and write the formulas anew.
void TFrmCalG::ClearRowFormulas()
{
    TSheet *sheet = QuantitySheet();
    if (!sheet)
        return;
    for (int r = sheet->FirstDataRow(); r <= sheet->GetRowCount(); ++r)
        if (IsSubtotalRow(r))
            sheet->SetCellValue(kQuantity, r, false, false, QString(), 0);
}

void TFrmCalG::DesignBookSetEditText(TDesignGrid *grid, int col, int row)
{
    TFrmCalN::DesignBookSetEditText(grid, col, row);
    TSheet *sheet = grid ? grid->Sheet() : nullptr;
    // Each edit on the cover restarts the timer, so the print area is arranged once after a run of
    // edits.
    if (sheet && sheet == DividerSheet())
        GridChangeTimer.start();
    // A distance between stations is a quantity only when the unit is the metre. The unit is
    // compared in half-width lower case, so Ｍ, ｍ and M all count as m.
    if (sheet && sheet == QuantitySheet() && col == kStation && GlobalSettings.BasicSktnAuto &&
        LCMapStr(StatementText(kStatementUnitTag, NodeUnit()), kMapHalfWidth | kMapLowerCase) ==
            u"m") {
        const QString distance =
            StationRangeDistance(FirstText(*sheet, kStation, row), GlobalSettings.BasicSktnKyori);
        const QString now = FirstText(*sheet, kQuantity, row).trimmed();
        // An empty quantity is filled without asking, one equal to the distance is left alone, and
        // a different one is replaced only after a yes.
        if (!distance.isEmpty() && now != distance &&
            (now.isEmpty() || AskYesNo(QStringLiteral("距離を自動修正します。\r\nよろしいですか？"),
                                       MsgAnswer::Yes) == MsgAnswer::Yes)) {
            sheet->SetCellValue(kQuantity, row, true, false, distance, 0);
            ShowQuantity(row);
        }
    }
    if (sheet && sheet == QuantitySheet()) {
        // The order follows the data: the subtotals first, then the foot totals formed from the
        // rows, then the statement, which reads the linked total as displayed.
        DesignBook->Recalculate();
        sheet->UpdateFootTotals();
        RefreshCyosHead();
    }
    DesignBook->UpdateGrids(7);
}

// ------------------------------------------------------------------ pages and items shown

void TFrmCalG::ShowPage(int pageType)
{
    // ArrangeRowFrames redraws the cover only while it is the current page, so arriving there
    // starts it again.
    if (pageType == ptFront)
        GridChangeTimer.start();
    PnlSbtFrame->setVisible(pageType != ptCommon);
    PnlValue->setVisible(pageType != ptCommon);
    // The grid pages show no item; the statements show their quantity, basis and unit.
    if (pageType != ptCommon && pageType != ptGeneral && HeadValues[hiSaib])
        HeadValues[hiSaib]->clear();
    if (pageType == ptStatement || pageType == ptTable)
        RefreshCyosHead();
    // The 細別 page's panes are captioned by its column headings.
    if (TSheet *sheet = pageType == ptGeneral ? PageSheet(ptGeneral) : nullptr) {
        LblSbtLbl->setText(FirstText(*sheet, 2, 1));
        LblEditLbl->setText(FirstText(*sheet, 3, 1));
    }
}

void TFrmCalG::ShowNodeRows(TSbtItem *item)
{
    // The sheet's block and block name, also right after its settings changed them.
    LblBlokPnl->setText(FLsData.LsNam);
    LblSybtPnl->setText(FLsData.LsSybt);
    // The grid pages name no item, whichever is current in the tree.
    const int page = CurrentPageType();
    const bool gridPage = page == ptFront || page == ptStatement || page == ptTable;
    if (HeadValues[hiSaib])
        HeadValues[hiSaib]->setText(item && !gridPage ? item->Sub.Name : QString());
    const bool input = item && item->SaibFlag == 1;
    EdtVariable->setEnabled(item != nullptr);
    // An item whose SaibFlag is not 1 shows its variable but does not let it be changed.
    EdtVariable->setReadOnly(!input);
    EdtSktn->setEnabled(item != nullptr);
    // Without an item the fields would go on showing the value and unit of the one before.
    if (!item) {
        EdtValue->clear();
        EdtTani->clear();
    }
}

void TFrmCalG::EdtSktnChange()
{
    // The model takes the text at once, within the bytes of its column; completing the symbols
    // waits for the timer.
    Model.Station = FitStation(EdtSktn, EdtSktn->text());
    SetModified(true);
    EdtSktnUpdate.start();
}

void TFrmCalG::EdtSktnUpdateTimer()
{
    EdtSktnUpdate.stop();
    const QString typed = EdtSktn->text();
    QString text = NormalizeStationText(typed);
    int caret = EdtSktn->cursorPosition();
    // A text that begins with the range sign has no starting station, so its symbols are not
    // completed.
    if (!text.isEmpty() && !text.startsWith(u'～')) {
        const QString completed = CompleteStationSymbols(text, caret);
        if (!completed.isEmpty())
            text = completed;
    }
    // The field is rewritten only when the text changed, because setText moves the caret and drops
    // the undo history. The caret is then put back within the new length: position 8 in a text now
    // 6 long becomes 6.
    if (text != typed) {
        const QSignalBlocker quiet(EdtSktn);
        EdtSktn->setText(text);
        EdtSktn->setCursorPosition(std::min<int>(caret, int(text.size())));
    }
    Model.Station = FitStation(EdtSktn, text);
}

void TFrmCalG::showEvent(QShowEvent *event)
{
    TFrmCalN::showEvent(event);
    // Done at the first showing only, so that a width the user has dragged since then is kept.
    if (m_widened)
        return;
    m_widened = true;
    // The 細別 pane starts wide enough for its longest caption, up to half the page.
    int needed = 0;
    for (TSbtItem *item : Model.Items)
        needed = std::max(needed, LvlItem->fontMetrics().horizontalAdvance(ItemCaption(*item)));
    // Room for the pictures, the indentation and the frame beside the caption.
    needed += 4 * LvlItem->fontMetrics().averageCharWidth() + 2 * LvlItem->ImageSize().width() +
              LvlItem->indentation();
    QList<int> sizes = SbtSplitter->sizes();
    const int wanted = std::min(needed, PnlCalcFrame->width() / 2);
    // The added width comes out of the middle pane and the sum stays the same: 200, 500, 100 with
    // 260 wanted become 260, 440, 100. A pane that is already wide enough is not narrowed.
    if (sizes.size() == 3 && wanted > sizes[0]) {
        sizes[1] -= wanted - sizes[0];
        sizes[0] = wanted;
        SbtSplitter->setSizes(sizes);
    }
}

bool TFrmCalG::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on an item's caption or pictures toggles its selection.
    if (watched == LvlItem->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Signs can be toggled this way only in linked work; elsewhere the double click goes on to
        // the base class.
        if (mouse->button() == Qt::LeftButton &&
            TVstView::IsHitOnItem(LvlItem->GetHitTestInfoAt(mouse->position().toPoint())) &&
            m_linked) {
            MITreeSelectClick();
            return true;
        }
    }
    if (watched == EdtSktn && event->type() == QEvent::KeyPress && !EdtSktn->isReadOnly()) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint()) {
            QChar typed = text.at(0);
            FilterStationKey(EdtSktn, typed);
            // A key that comes back as null is used up and must not reach the field. As the field
            // then reports no edit of its own, the change is announced by hand.
            if (typed.isNull()) {
                EdtSktnChange();
                return true;
            }
        }
    }
    return TFrmCalN::eventFilter(watched, event);
}

bool TFrmCalG::SetItemQuantity(qint32 treeNo, const QString &text)
{
    // Follows the path a user would take: the item page is shown, the item is made current and its
    // variable field is written. setText raises no edit signal, so the normalising is called
    // directly. False means that no item has this number or that its field is disabled.
    SelectPageOfType(ptGeneral);
    for (TSbtItem *item : Model.Items) {
        if (item->TreeNo != treeNo)
            continue;
        LvlItem->SetFocused(item->Node);
        LvlItem->SetSelected(item->Node, true);
        LvlItemChange(item->Node);
        if (!EdtVariable->isEnabled())
            return false;
        EdtVariable->setText(text);
        NormalizeQuantityVariable();
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ storing

void TFrmCalG::SaveCoverPage()
{
    TSheet *sheet = DividerSheet();
    if (!sheet)
        return;
    TCalGSub &sub = Model.Subs[cgsDivider];
    ArrangeCoverPrintArea(*sheet, GlobalSettings);
    // The cover is stored whole, cells included, because its contents are kept nowhere else; the
    // statement pages store only their layout and get their rows from items or table rows.
    TSheetLayoutBlocks(sheet, nullptr).WriteSheetData(sub.Doc, true);
    sub.Row.SetRowIndex(0);
    sub.Row.SetFlag(slfIncomplete, 0);
}

void TFrmCalG::SaveStatementPage()
{
    TSheet *sheet = StatementSheet();
    if (!sheet)
        return;
    // The rows are the items' at each load: only what the user made of the page is kept.
    if (!BatchRun())
        TSheetLayoutBlocks(sheet, sheet->FootSheet())
            .WriteHeadLayoutDiff(Model.Subs[cgsStatement].Doc, sheet->GetFixedRows());
    // The statement is blank exactly when the quantity it is drawn from is.
    TMemSLW &own = Model.Subs[cgsStatement].Row;
    TMemSLW &quantity = Model.Subs[cgsQuantity].Row;
    if (own.Count() > 0 && quantity.Count() > 0) {
        quantity.SetRowIndex(0);
        own.SetRowIndex(0);
        // Copies the flag as SaveQuantityPage left it, which is why SaveData stores the quantity
        // page before this one.
        own.SetFlag(slfIncomplete, quantity.GetFlag(slfIncomplete));
    }
    TakeStatementRemarks();
}

void TFrmCalG::TakeStatementRemarks()
{
    TSheet *sheet = StatementSheet();
    if (!sheet)
        return;
    const int first = sheet->FirstDataRow();
    // The list still holds the items as the rows were last laid out, whatever their signs are now,
    // so each remark returns to the item it is shown beside.
    for (int i = 0; i < int(m_statement.Items.size()); ++i)
        m_statement.Items[size_t(i)]->Tekiyo = FirstText(*sheet, 5, first + i);
}

void TFrmCalG::SaveQuantityPage()
{
    TSheet *sheet = QuantitySheet();
    if (!sheet)
        return;
    TCalGSub &sub = Model.Subs[cgsQuantity];
    // The rows are stored as rows of their own.
    if (!BatchRun())
        TSheetLayoutBlocks(sheet, sheet->FootSheet())
            .WriteHeadLayoutDiff(sub.Doc, sheet->GetFixedRows());
    const TLnkCellObj *link = sheet->GetLnkCellList()->FindLink(1, QString());
    sub.Row.SetRowIndex(0);
    // Without a reading, m_quantityMarume holds nothing of the sheet's and would overwrite the
    // stored rounding. The text is changed part by part, starting from the stored one.
    if (m_quantityMarumeRead) {
        QString rounding = sub.Row.GetString(slwSUMLISTMARUME);
        const TLsObj header = QuantityHeader();
        WriteLsMarumeS(header, m_quantityMarume, rounding);
        WriteLsMarumeCE(header, m_quantityMarume, rounding);
        sub.Row.SetString(slwSUMLISTMARUME, rounding);
    }
    sub.Row.SetFloat(slwSUMLISTNUM1,
                     link && link->Cell ? NumberTextValue(link->Cell->DisplayText(0)) : 0);
    // The new rows are gathered apart, because the old ones are still being read by index while
    // the loop runs.
    TMemCLW kept;
    TMemCLW &rows = sub.Rows;
    for (int r = sheet->FirstDataRow(); r <= sheet->GetRowCount(); ++r) {
        const bool subtotal = IsSubtotalRow(r);
        const QString station = Display(*sheet, kStation, r);
        const QString quantity = Display(*sheet, kQuantity, r);
        const QString remark = FirstText(*sheet, kRemark, r);
        // Rows blank in all three columns are dropped, but a subtotal stays even when it shows
        // nothing.
        if (!subtotal && station.trimmed().isEmpty() && quantity.trimmed().isEmpty() &&
            remark.trimmed().isEmpty())
            continue;
        // Rows keep their stored keys in order; further rows are new.
        const int index = kept.Count();
        kept.AddRow();
        // Keys go by position among the kept rows and not by page row: when the second page row is
        // blank, the third is kept as second and takes over the second stored row.
        if (index < rows.Count()) {
            rows.SetRowIndex(index);
            rows.CopyToMem(kept);
        } else {
            kept.SetInteger(clwCALCLISTNO, 0);
            kept.SetSmallint(clwSENTAKUSIGN, 1);
            kept.SetInteger(clwCALCLISTEDAB, 0);
            kept.SetInteger(clwRENKEICODE, 0);
        }
        // What the page shows replaces the copied fields; the other columns of a stored row keep
        // their values.
        kept.SetString(clwCALCLISTKUBN, SheetKindCode(CalGSubKind(cgsQuantity)));
        kept.SetString(clwCALCLISTSOKUTEN, station);
        kept.SetString(clwCALCLISTTEKIYO, remark);
        kept.SetFloat(clwCALCLISTNUM1, NumberTextValue(quantity));
        kept.SetFloat(clwCALCLISTNUM2, 0);
        kept.SetFlag(rfPageBreak, subtotal ? 1 : 0);
        kept.SetFlag(rfIncomplete, 0);
        kept.SetFlag(rfNeedsRecalc, 0);
        TXMLTag line;
        line.WriteString(line.ForceNode(line.ForceRoot(), {kCalcBlock}),
                         FirstText(*sheet, kQuantity, r), kQuantityTag);
        kept.SetString(clwCALCLISTSANSIKI, line.GetTagText());
    }
    rows.Clear();
    for (int i = 0; i < kept.Count(); ++i) {
        kept.SetRowIndex(i);
        rows.AddRow();
        kept.CopyToMem(rows);
    }
    // Judged after the rows are final. The quantity statement has no unit rows, so an empty buffer
    // stands for them.
    TLsObj header = QuantityHeader();
    TMemTLW noUnits;
    TDbZQ::UpdateListBlank(header, sub.Row, noUnits, rows);
}

void TFrmCalG::SaveData()
{
    // Entries still open in a field have to be in before anything is read, or this store would
    // miss them.
    TakePendingEdits();
    // The text of an item lives in its editor until it is read here; an item without an editor
    // keeps what it has.
    for (TSbtItem *item : Cycle.CommonItems)
        if (TRichEditZQ *editor = EditorOf(item))
            ReadItemEditor(*item, *editor);
    for (TSbtItem *item : Model.Items)
        if (TRichEditZQ *editor = EditorOf(item))
            ReadItemEditor(*item, *editor);
    Model.Station = EdtSktn->text();
    // Both marks are cleared only when the user has confirmed the matching warning.
    Model.ClearCaseFlag = FCaseConfirmed;
    Model.ClearSplitMarks = FSplitConfirmed;
    SaveCoverPage();
    SaveQuantityPage();
    SaveStatementPage();
    // Runs after all pages are read and before the store, so that the stored results belong to the
    // texts just taken.
    Model.Recalculate();
    if (m_db) {
        TDbTblTool tool(m_db);
        tool.SetWorkNo(m_db->WorkId());
        TBodyTablesLease lease(tool);
        // Only a recalculation run may set the items' signs by itself, and only when both the
        // setting and the run ask for it.
        Model.AutoSelect = BatchRun() && GlobalSettings.RenkeiTrSelect && m_db->ReCalcSelect;
        Model.OnlyVariables = GlobalSettings.RenkeiSlctTypCG;
        Model.Store(*m_db, lease.Tables());
        Model.RetotalUntallied(*m_db);
        m_db->Modified = true;
        ShowStoredSigns(TreeDisp, Model);
        // The flag is set here but not taken back, so an earlier tree change still counts for the
        // node shown below.
        if (Model.TreeChanged || Model.SelectionChanged)
            FTreeChanged = true;
    }
    TFrmCalN::SaveData();
    PickUpSheetNode(TreeDisp, m_treeNode, FTreeChanged);
    if (TSbtItem *item = CurrentItem())
        CalcNode(*item);
}

// ------------------------------------------------------------------ the editors of type 865

namespace {

// A recalculation run's store: the sheet read, its items evaluated and stored as the window
// stores them, without a window.
class TCalGHiddenEditor : public ISheetEditor
{
public:
    TCalGHiddenEditor(TDbZQ &db, const TSheetEditorContext &context)
        : m_db(db)
        , m_tree(context.Tree)
        , m_node(context.TreeNode)
    {
        m_cycle.ReadOptions(GlobalSettings);
        m_cycle.BatchRun = m_sheet.BatchRun = true;
        // Sheet and cycle have to treat letter case alike, or a name found by one could be missed
        // by the other.
        m_sheet.CaseSensitive = m_cycle.CaseSensitive;
        m_sheet.Answers = context.Data;
        m_model.CommonName = GlobalSettings.BasicCalCGCommon;
        LoadCalGTreeMasters(m_db, m_masters);
        m_model.TreeMasters = &m_masters;
        TDbTblTool tool(&m_db);
        tool.SetWorkNo(m_db.WorkId());
        TBodyTablesLease lease(tool);
        // Without a sheet, or when loading fails, the editor stays inert: SaveData does nothing
        // and SetItemQuantity returns false.
        m_loaded = context.Sheet && m_model.Load(lease.Tables(), context.Sheet->LsNo);
        std::optional<TVstCalcTree> tree;
        if (context.Tree)
            tree.emplace(*context.Tree);
        // A run may bring its own Excel variables, which the window's loading passes as null.
        if (m_loaded)
            m_model.GatherVariables(tool, tree ? &*tree : nullptr, context.TreeNode,
                                    context.Vars ? context.Vars->ExcelVars.get() : nullptr);
        m_model.AutoSelect = GlobalSettings.RenkeiTrSelect && m_db.ReCalcSelect;
        m_model.OnlyVariables = GlobalSettings.RenkeiSlctTypCG;
    }
    int ShowModal() override { return 0; }
    bool SetItemQuantity(qint32 treeNo, const QString &text) override
    {
        return m_loaded && m_model.SetItemQuantity(treeNo, text);
    }
    TEditorResult Result() const override
    {
        TEditorResult result;
        result.Saved = m_saved;
        result.TreeChanged = m_model.TreeChanged || m_model.SelectionChanged;
        return result;
    }
    void SaveData() override
    {
        if (!m_loaded)
            return;
        m_model.Recalculate();
        TDbTblTool tool(&m_db);
        tool.SetWorkNo(m_db.WorkId());
        TBodyTablesLease lease(tool);
        m_model.Store(m_db, lease.Tables());
        m_model.RetotalUntallied(m_db);
        // Set only once the store has finished, so an exception on the way leaves the result as
        // not saved.
        m_saved = true;
        ShowStoredSigns(m_tree, m_model);
        PickUpSheetNode(m_tree, m_node, m_model.TreeChanged || m_model.SelectionChanged);
    }

private:
    TDbZQ &m_db;
    TVstDisp *m_tree;
    TVstNode *m_node;
    TFormulaSheet m_sheet;
    TRecalcCycle m_cycle;
    TMstLstTRM m_masters;
    // The model is constructed from the sheet and the cycle and points to the masters. Members are
    // built in order of declaration and destroyed in reverse, so those three have to stay above
    // it.
    TCalGSheet m_model{m_sheet, m_cycle};
    bool m_loaded = false;
    bool m_saved = false;
};

// The window's editor; the contents renewal numbers its divider page's title.
class TCalGEditor : public TDesignFormEditor<TFrmCalG>
{
public:
    using TDesignFormEditor::TDesignFormEditor;
    bool RenewCoverNumber(const QString &number, bool clear) override
    {
        (void)clear; // the title cells are written over; the rest of the page stays
        Form().SetCoverTitle(number);
        // Saves the entire sheet and not just the cover, so a renewal also recalculates and stores
        // the items.
        Form().SaveData();
        return true;
    }
};

} // namespace

void RegisterCalGEditors(TSheetEditorFactory &editors, TDbZQ &db)
{
    // The function keeps references to the controller and the factory, so both have to live as
    // long as the registration.
    editors.Register(
        865, [&db, &editors](const TSheetEditorContext &context) -> std::unique_ptr<ISheetEditor> {
            // A hidden context gets the editor without a window, so a recalculation run builds no
            // form.
            if (context.Hidden)
                return std::make_unique<TCalGHiddenEditor>(db, context);
            auto form = std::make_unique<TFrmCalG>(&db);
            // The tree is handed over before the form goes into its editor, since SetupSheet and
            // LoadData fall back on it.
            form->SetTree(context.Tree, context.TreeNode);
            form->Editors = &editors;
            return std::make_unique<TCalGEditor>(std::move(form), context);
        });
}

} // namespace zq::calcsheets
