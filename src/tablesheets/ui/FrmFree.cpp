// The free-form editor: set-up of its blank page, loading and saving by type and host, the form
// files, the print area and the row and column sizes.
#include "FrmFree.h"

#include "calcsheets/CalcItem.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "controls/ui/VistaDialog.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/Labels.h"
#include "foundation/LibCSV.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/SheetKinds.h"
#include "foundation/TextFile.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ui/WindowUtil.h"
#include "output/ui/DesignPrintOut.h"
#include "output/ui/FrmPrn.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/MarumeList.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/DesignTool.h"
#include "tablesheets/FreeFolderStore.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QShortcut>
#include <QToolBar>

namespace zq {

namespace {

// Registry value both file dialogs take their starting folder from; of the two commands below,
// only the export renews it.
const QString kFolderValue = QStringLiteral("DefExportFreeFolder");
// Tag of the child nodes of %blcln that UsedVariables collects and StoreStandardDocument writes
// back.
const QString kUsedVar = QStringLiteral("%cllvar");

// Page items shown, by their grid row; every other one is hidden.
constexpr const char16_t *kFreePageItems[] = {u"列",       u"行",           u"固定列",
                                              u"固定行",   u"用紙向き",     u"用紙サイズ",
                                              u"拡大縮小", u"ページの方向", u"印刷範囲"};
// Cell items shown, by their grid row: caption and category (改ページ is there twice).
constexpr const char16_t *kFreeCellItems[][2] = {{u"改ページ", u"基本（列）"},
                                                 {u"改ページ", u"基本（行）"},
                                                 {u"データタイプ", nullptr},
                                                 {u"入力桁数", nullptr},
                                                 {u"入力保護", nullptr},
                                                 {u"丸め種類", nullptr},
                                                 {u"丸め桁", nullptr},
                                                 {u"小数点位置合わせ", nullptr},
                                                 {u"横位置", nullptr},
                                                 {u"縦位置", nullptr},
                                                 {u"折り返し桁数", nullptr},
                                                 {u"サイズ", nullptr},
                                                 {u"色", nullptr},
                                                 {u"太字", nullptr},
                                                 {u"斜体", nullptr},
                                                 {u"下線", nullptr},
                                                 {u"打消線", nullptr},
                                                 {u"セルの色", nullptr},
                                                 {u"罫線設定", nullptr}};

// BuildSheet adds one rounding entry for each name, in this order.
const char16_t *const kMarumeNames[] = {u"入力値１", u"入力値２", u"入力値３", u"入力値４",
                                        u"算出数量", u"集計数量", u"数量"};

// The position in the table is the row in the property grid, so reordering the table reorders the
// grid: 固定行 is at 3. The value 255 stands for an item that is not shown.
uint8_t PageRow(const TPropObj &item)
{
    for (size_t i = 0; i < std::size(kFreePageItems); ++i)
        if (item.Caption == QStringView(kFreePageItems[i]))
            return uint8_t(i);
    return 255;
}

// A null category matches any category. The first two entries differ only by it: 改ページ gives 0
// under 基本（列）, 1 under 基本（行）, and 255 under any other category.
uint8_t CellRow(const TPropObj &item)
{
    for (size_t i = 0; i < std::size(kFreeCellItems); ++i)
        if (item.Caption == QStringView(kFreeCellItems[i][0]) &&
            (!kFreeCellItems[i][1] || item.Category == QStringView(kFreeCellItems[i][1])))
            return uint8_t(i);
    return 255;
}

QAction *NewAction(QObject *parent, const char *name, const QString &caption, const char *icon)
{
    auto *action = new QAction(ControlsIcon(QLatin1String(icon)), caption, parent);
    action->setObjectName(QLatin1String(name));
    return action;
}

// Puts Item into Menu right after After.
void InsertAfter(QMenu *menu, QAction *after, QAction *item)
{
    const QList<QAction *> items = menu->actions();
    const qsizetype at = items.indexOf(after);
    // QMenu can only insert before an action, so the one following After is looked up. Null makes
    // it append, which is what happens when After is last or is not in the menu.
    menu->insertAction(at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr, item);
}

// The variables used the formula sheet notes beside the links of an embedded sheet.
QStringList UsedVariables(const TXMLTag &doc)
{
    // A document without the block gives an empty list. A node without text adds an empty string,
    // so the number of entries stays the same.
    QStringList used;
    TXMLNode *block = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcln")});
    for (TXMLNode *e = block ? block->FirstChild() : nullptr; e; e = e->NextSibling())
        if (e->IsElement() && TXMLTag::SameTagName(e->Name(), kUsedVar))
            used << doc.GetNodeText(e).value_or(QString());
    return used;
}

} // namespace

// Hands out the static by reference: assigning another function to the result changes what the
// import and export commands run in place of the dialog's own Execute. The function's true or
// false decides whether they go on.
TFreeFormDialogRunner &FreeFormDialogRunner()
{
    static TFreeFormDialogRunner runner = [](TVistaStyleDialog &dialog) {
        return dialog.Execute();
    };
    return runner;
}

QString FreeFormFolder()
{
    TRegistryEx reg;
    reg.OpenKey(OptionsKeyPath(), true);
    // A value that was never stored reads as empty text, and FolderOrMyDocuments settles which
    // folder that becomes.
    const QString folder = reg.ReadStringDef(kFolderValue, QString());
    reg.CloseKey();
    return FolderOrMyDocuments(folder);
}

void RememberFreeFormFolder(const QString &fileName)
{
    TRegistry reg;
    reg.OpenKey(OptionsKeyPath(), true);
    // Stores the directory without the file name: C:/forms/a.zqf leaves C:/forms.
    reg.WriteString(kFolderValue, QFileInfo(fileName).absolutePath());
    reg.CloseKey();
}

void SetupFreeFormDialog(TVistaStyleDialog &dialog, const QString &title)
{
    dialog.Filter =
        QStringLiteral("フォームデータ（*.zqf）|*.zqf|フォームデータ－属性のみ（*.zqp）|*.zqp");
    // The index counts from 1: 1 is the .zqf form with its data, 2 the .zqp form with attributes
    // only. MIFrmExportClick reads it back to decide whether the entries are written.
    dialog.FilterIndex = 1;
    dialog.InitialDir = FreeFormFolder();
    dialog.Title = title;
}

TFrmFree::TFrmFree(TDbZQ *db, QWidget *owner)
    : TFrmTableForm(db, owner)
{
    setObjectName(QStringLiteral("FrmFree"));
    m_printOut = std::make_unique<TDesignPrintOut>(this);
    // FPrintOut is a plain pointer to the object m_printOut owns; SetPrintOut has to renew the two
    // together.
    FPrintOut = m_printOut.get();
    CreateFreeMenus();
    HideSheetCommands();
}

TFrmFree::~TFrmFree()
{
    // The sheets point through HeadRecord at heads owned by m_heads. Members are destroyed after
    // this body, so the book is emptied while the heads still exist.
    DesignBook->Clear();
}

uint8_t TFrmFree::PageItemRow(const TPropObj &item) const
{
    return PageRow(item);
}

uint8_t TFrmFree::CellItemRow(const TPropObj &item) const
{
    return CellRow(item);
}

// The move destroys the previous object, so the plain pointer is replaced at once. PrintOut must
// not be null, since Setup uses it unchecked, and it is best set before Setup, which gives its
// preview the window icon.
void TFrmFree::SetPrintOut(std::unique_ptr<TDesignPrintOut> printOut)
{
    m_printOut = std::move(printOut);
    FPrintOut = m_printOut.get();
}

void TFrmFree::CreateFreeMenus()
{
    MIFrmImport =
        NewAction(this, "MIFrmImport", QStringLiteral("フォームのインポート(&I)"), "import");
    MIFrmExport =
        NewAction(this, "MIFrmExport", QStringLiteral("フォームのエクスポート(&E)"), "export");
    MIPrintArea = new QMenu(QStringLiteral("印刷範囲(&T)"), this);
    MIPrintArea->setObjectName(QStringLiteral("MIPrintArea"));
    MIPrintArea->setIcon(ControlsIcon(QStringLiteral("print")));
    MIPrintAreaSet = NewAction(MIPrintArea, "MIPrintAreaSet", QStringLiteral("印刷範囲の設定(&S)"),
                               "select-all");
    MIPrintAreaClear = NewAction(MIPrintArea, "MIPrintAreaClear",
                                 QStringLiteral("印刷範囲のクリア(&C)"), "delete");
    MIPrintArea->addAction(MIPrintAreaSet);
    MIPrintArea->addAction(MIPrintAreaClear);
    // Each insertion takes the previous item as its anchor, which gives the order import, export,
    // print area after MILoadText. That item is hidden later but keeps its place in the menu, so
    // it still serves as the anchor.
    InsertAfter(MIFile, MILoadText, MIFrmImport);
    InsertAfter(MIFile, MIFrmImport, MIFrmExport);
    InsertAfter(MIFile, MIFrmExport, MIPrintArea->menuAction());
    MIEditSize = NewAction(this, "MIEditSize", QStringLiteral("行の高さ(&R)..."), "properties");
    PMEditSize = NewAction(this, "PMEditSize", MIEditSize->text(), "properties");
    InsertAfter(MIEdit, MIInsert, MIEditSize);
    InsertAfter(PopupMenu, PMInsert, PMEditSize);
    connect(MIFrmImport, &QAction::triggered, this, [this] { MIFrmImportClick(); });
    connect(MIFrmExport, &QAction::triggered, this, [this] { MIFrmExportClick(); });
    connect(MIPrintAreaSet, &QAction::triggered, this, [this] { MIPrintAreaSetClick(); });
    connect(MIPrintAreaClear, &QAction::triggered, this, [this] { MIPrintAreaClearClick(); });
    for (QAction *item : {MIEditSize, PMEditSize})
        connect(item, &QAction::triggered, this, [this] { MIEditSizeClick(); });
    // The sheet settings and the rounding have no menu item here, but keep their keys.
    const auto key = [this](const QKeySequence &keys, auto handler) {
        // Qt does not fire the shortcut of an invisible action, so these keys need objects of
        // their own.
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_E), [this] { MILsEditClick(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_M), [this] { MIMarumeClick(); });
}

// Only ever hides, so it can be repeated freely. It runs again after the base class versions of
// SetDesignMode and SetMenus, in case these have made a command visible.
void TFrmFree::HideSheetCommands()
{
    // Every free form is a form of its own: applying one to the others of the kind would
    // overwrite their layouts and entries.
    for (QAction *item :
         {MIImport, MIExport, MILoadText, MISktnCopy, MISktnPaste, MISktnSaiban, MILsEdit, MIMarume,
          MIEditStyle, PMSktnCopy, PMSktnPaste, PMSktnSaiban, PMLsEdit, PMMarume})
        item->setVisible(false);
    // The edit bar's font panel and the divider before it.
    for (QAction *item : ToolBarEdit->actions()) {
        // A tool bar shows an embedded widget through an action. The action has to be hidden,
        // because the tool bar's layout governs the visibility of the widget itself.
        QWidget *widget = ToolBarEdit->widgetForAction(item);
        if (widget == FontNameList || widget == FontSizeList)
            item->setVisible(false);
    }
    for (QAction *item : ToolBarEdit->actions())
        if (item->isSeparator()) {
            // Only the first separator goes. Hidden actions remain in the list, so a repeated call
            // meets the same separator again and does not hide the next one.
            item->setVisible(false);
            break;
        }
}

void TFrmFree::SetDesignMode(bool value)
{
    TFrmDesign::SetDesignMode(value);
    HideSheetCommands();
}

// Opens a form from the sheet tree. The order matters: the base class takes over the sheet's data,
// BuildSheet makes the blank page, LoadData reads into that page, and SetTitle uses what was
// loaded. Design mode is switched on last, when there is a sheet to work on.
void TFrmFree::Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
                     void *callerData, void *xlsCtrl)
{
    TFrmDesign::Setup(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl);
    for (int i = 0; i < kPropItems; ++i) {
        SetPageItem(i, PageItemRow(FPageItems[size_t(i)]));
        SetCellItem(i, CellItemRow(FCellItems[size_t(i)]));
    }
    const int image = SheetKindImage(FLsData.LsTyp);
    // A batch run sets no icons, and a sheet kind without a picture in the list keeps the default
    // one.
    if (!BatchRun() && image >= 0 && image < SheetImages().size()) {
        setWindowIcon(SheetImages().at(image));
        m_printOut->PreviewForm().setWindowIcon(SheetImages().at(image));
    }
    ApplyColors(DesignBook);
    {
        // The inner block limits the wait cursor to building and loading.
        TWaitCursor busy;
        DesignBook->Clear();
        BuildSheet();
        MIProperty->setVisible(Editable());
        LoadData();
        SetTitle();
    }
    SetDesignMode(true);
    DesignBook->SetTabSheetVisible(false);
}

// Opens a form of the form folder. The base class Setup is not called, so its members are set here
// one by one, with no tree and no host. Entry is kept as a plain pointer and must outlive the
// editing, because LoadData and SaveData work on its XML.
void TFrmFree::SetupFolderForm(TLsObj *lsObj, TFreeObj *entry)
{
    FTree = nullptr;
    FNode = nullptr;
    FLsObj = lsObj;
    // A copy: renaming the form on import changes FLsData and not the caller's object. Null gives
    // an empty description.
    FLsData = lsObj ? *lsObj : TLsObj{};
    FHostItems = FHostRow = FCallerData = nullptr;
    FXlsCtrl = nullptr;
    m_folder = entry;
    m_item = nullptr;
    // The folder's forms carry the links the connected sheets take: "変数リンク" is offered.
    FEmbedded = true;
    InitMarume(FLsData.LsTyp, FMarume);
    for (int i = 0; i < kPropItems; ++i) {
        SetPageItem(i, PageItemRow(FPageItems[size_t(i)]));
        SetCellItem(i, CellItemRow(FCellItems[size_t(i)]));
    }
    ApplyColors(DesignBook);
    {
        TWaitCursor busy;
        DesignBook->Clear();
        BuildSheet();
        LoadData();
        SetTitle();
    }
    SetDesignMode(true);
    DesignBook->SetTabSheetVisible(false);
}

// Adds the blank page that the loading functions fill. Both set-up functions clear the book first,
// so that this page stands at index 0.
void TFrmFree::BuildSheet()
{
    DesignBook->NewSheet(FLsData.LsNam, 1, 16, 64, 0, 0, 1, 1);
    TSheet *work = Work();
    BuildFreeSheet(*work, FLsData.LsNam, Editable());
    auto head = std::make_unique<TSheetHead>();
    work->HeadRecord = head.get();
    // The sheet keeps only a plain pointer; ownership goes to m_heads on the next line, and the
    // head must stay there as long as the sheet exists.
    m_heads.push_back(std::move(head));
    TMarumeList *marume = work->GetMarumeList();
    // The seven entries start out alike, with Code 1, Kind 1 and Digits 3.
    for (const char16_t *name : kMarumeNames) {
        TMarumeObj *item = marume->GetItem(marume->AddMarume());
        item->Code = 1;
        item->Name = QString::fromUtf16(name);
        item->Kind = 1;
        item->Digits = 3;
    }
    WorkGrid()->SetLsTyp(FLsData.LsTyp);
    FootGrid()->SetLsTyp(FLsData.LsTyp);
    DesignBook->RebuildTabs();
    DesignBook->SetSheetIndex(0);
    DesignBook->UpdateGrids(7);
    // 初期設定に戻す goes back to the blank page.
    StoreBaseLayout();
}

// A folder form comes whole from its entry's XML, and an entry without XML leaves the blank page.
// Any other form takes its rows first and then its layout through LoadSheet.
void TFrmFree::LoadData()
{
    TFrmDesign::LoadData();
    // Cleared before the early returns, so that links of a form loaded earlier are not reported
    // for this one.
    m_outside.clear();
    if (!Work())
        return;
    if (m_folder) {
        if (m_folder->XML)
            m_outside = ReadFreeForm(*m_folder->XML, *Work()).OutsideLinks;
    } else {
        LoadRows();
        LoadSheet();
    }
    // The grids are brought up to date first, because the warning that may follow opens over them.
    DesignBook->UpdateGrids(7);
    ReportOutsideLinks();
}

// The layout has one of two sources: the document stored with the sheet if it owns its layout,
// otherwise the user form it is connected to, found by name. If neither is available, the document
// stays empty and the layout is read from that.
void TFrmFree::LoadSheet()
{
    TXMLTag form;
    const TXMLTag *stored = nullptr;
    if (FMemSLW->Count() > 0) {
        FMemSLW->SetRow(0);
        stored = FMemSLW->GetXML(slwSUMLISTSANSIKI);
    }
    if (OwnsLayout()) {
        if (stored)
            form.CopyFrom(*stored);
    } else if (m_db) {
        ParseFreeFormText(ReadUserFormText(*m_db, m_db->WorkId(), ConnectedFormName(stored)), form);
    }
    // The layout is read before the links, since links are tied to cells of the sheet.
    ReadFreeFormLayout(form, *Work());
    // Embedded, the formula sheet holds the links; standalone, the document they were stored in.
    m_outside =
        m_item ? AttachFreeFormLinks(m_item->Links, *Work()) : ReadFreeFormLinks(form, *Work());
}

// The name in the sheet's own data has precedence. With neither a name nor a stored document the
// result is empty.
QString TFrmFree::ConnectedFormName(const TXMLTag *stored) const
{
    if (!FLsData.LsUserLNam.isEmpty() || !stored)
        return FLsData.LsUserLNam;
    // Opened from the sheet list: the name the formula sheet stored in the sheet's document.
    const QString frnam = stored->ReadString(
        stored->FindNode(stored->FindRoot(), {QStringLiteral("%blcln")}), QStringLiteral("%frnam"));
    TCSVList fields;
    fields.SetCSVText(frnam);
    // The stored text is a CSV line whose first field is the name: from A,B the form A is taken.
    return fields.value(0);
}

// Says nothing in a batch run, where a message box would hold up the work. The list is kept all
// the same. With the links A1 and C9 the message names A1、C9.
void TFrmFree::ReportOutsideLinks()
{
    if (m_outside.isEmpty() || BatchRun())
        return;
    ShowWarning(QStringLiteral("シートの範囲外のセルを指すリンクがあります（%1）。\n"
                               "これらのリンクはセルに結び付けずに残します。")
                    .arg(m_outside.join(QStringLiteral("、"))));
}

// A folder form is written into its entry's XML and is finished there. Otherwise the document, the
// rows and, if embedded, the links are stored in turn. Without a sheet nothing is saved.
void TFrmFree::SaveData()
{
    if (!Work())
        return;
    OutputBatchExcel(BatchRun(), m_db ? m_db->ReCalcMode : 0);
    if (m_folder) {
        if (m_folder->XML)
            WriteFreeFormSheet(*Work(), *m_folder->XML, true);
        TFrmDesign::SaveData();
        return;
    }
    if (FMemSLW->Count() > 0) {
        FMemSLW->SetRow(0);
        // Three cases: a sheet with its own layout stores a full document; an embedded one that
        // uses a shared form clears the document, so that no copy of the layout is kept; a
        // standalone one with a shared form leaves the document untouched.
        if (OwnsLayout())
            StoreStandardDocument();
        else if (m_item)
            // The formula sheet writes the folder form's name into it.
            FMemSLW->SetXML(slwSUMLISTSANSIKI, nullptr);
    }
    StoreRows();
    // The links of an embedded sheet belong in the formula sheet's item, which is where LoadSheet
    // takes them from.
    if (m_item)
        StoreFreeFormLinks(*Work(), m_item->Links);
}

// Works on a copy of the stored document and sets it back at the end. An absent document starts as
// an empty one, to which ForceRoot gives a root.
void TFrmFree::StoreStandardDocument()
{
    TXMLTag doc;
    if (const TXMLTag *stored = FMemSLW->GetXML(slwSUMLISTSANSIKI))
        doc.CopyFrom(*stored);
    doc.ForceRoot();
    // A batch run skips the layout unless StoresLayoutInRun allows it; the print pages below are
    // updated in either case.
    if (!BatchRun() || StoresLayoutInRun()) {
        // Collected before the sheet is written and added again afterwards, so that the used
        // variables survive the rewriting of the document.
        const QStringList used = UsedVariables(doc);
        WriteFreeFormSheet(*Work(), doc, true);
        TXMLNode *block = doc.ForceNode(doc.FindRoot(), {QStringLiteral("%blcln")});
        for (const QString &text : used)
            doc.AddString(block, text, kUsedVar);
    }
    // Comes after the layout is written, so the page data goes into the document in its final
    // state.
    UpdatePrintPages(BatchRun(), m_db ? m_db->ReCalcMode : 0, doc);
    FMemSLW->SetXML(slwSUMLISTSANSIKI, &doc);
}

void TFrmFree::SetTitle()
{
    setWindowTitle(SheetKindName(FLsData.LsTyp, 0xFFFF00) + QStringLiteral(" － ") + FLsData.LsNam);
    // Folder forms have no host row to fill the head from, and an empty table has no row 0 to
    // select.
    if (m_folder || FMemTRW->Count() == 0)
        return;
    FMemTRW->SetRow(0);
    // The head's controls need not all exist, so each is checked before it is filled.
    if (HeadValues[hiSaib])
        HeadValues[hiSaib]->setText(FMemTRW->GetString(trwMSYONAME));
    if (HeadValues[hiKika])
        HeadValues[hiKika]->setText(FMemTRW->GetString(trwMSYOKIKA));
    if (CmbTani)
        CmbTani->setEditText(FMemTRW->GetString(trwMSYOTANI));
}

// The file is read into a tree of its own first, so an error thrown while loading leaves the page
// as it was. Errors go on to the caller; MIFrmImportClick shows them.
void TFrmFree::ImportFormFile(const QString &fileName)
{
    TXMLTag tree;
    LoadFreeFormFile(fileName, tree);
    ApplyForm(tree);
}

// Takes over the form's name along with its content. It neither redraws nor marks the form as
// modified: the caller does that, as MIFrmImportClick shows. The sheet must already exist.
void TFrmFree::ApplyForm(const TXMLTag &tree)
{
    FLsData.LsNam = FreeFormName(tree);
    m_outside = ReadFreeForm(tree, *Work()).OutsideLinks;
}

// Writes the sheet as it stands. Text still in an open editor is not included unless the caller
// commits it first.
void TFrmFree::ExportFormFile(const QString &fileName, bool withData)
{
    SaveFreeFormFile(fileName, *Work(), FLsData.LsNam, withData);
}

void TFrmFree::Relayout()
{
    Repaint();
    DesignBook->UpdateGrids(7);
}

void TFrmFree::MIFrmImportClick()
{
    // Runs on every way out, after a cancel or an error as well as after a success, so the grids
    // are laid out again even if an import stopped halfway.
    const auto relayout = qScopeGuard([this] { Relayout(); });
    TVistaOpenDialog dialog(this);
    SetupFreeFormDialog(dialog, QStringLiteral("フォームファイルの取り込み"));
    if (!FreeFormDialogRunner()(dialog))
        return;
    try {
        TWaitCursor busy;
        // An open editor belongs to a cell of the old content and is closed before that content is
        // replaced.
        WorkGrid()->HideEditor();
        ImportFormFile(FreeFormFileName(dialog.FileName, dialog.FilterIndex));
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return;
    }
    // Reached only after a successful import. The title is renewed because the form may have
    // brought another name.
    ShowPageProperty();
    SetTitle();
    SetModified(true);
    ReportOutsideLinks();
}

// Asks for a file and writes the form into it, with entries for the .zqf type and attributes only
// for .zqp. A cancelled dialog changes nothing.
void TFrmFree::MIFrmExportClick()
{
    TVistaSaveDialog dialog(this);
    SetupFreeFormDialog(dialog, QStringLiteral("フォームファイルのエクスポート"));
    dialog.DefaultExt = QStringLiteral("zqf");
    dialog.FileName = FreeFormExportName(FLsData.LsNam);
    if (!FreeFormDialogRunner()(dialog))
        return;
    const QString fileName = FreeFormFileName(dialog.FileName, dialog.FilterIndex);
    try {
        TWaitCursor busy;
        // Brings text that is still being typed into the sheet, so that the file contains it.
        CommitPendingEdits();
        ExportFormFile(fileName, dialog.FilterIndex == 1);
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return;
    }
    // Both the cancel and the error path have returned by now, so only a folder that took a file
    // is remembered.
    RememberFreeFormFolder(fileName);
}

// Collects the selected columns, the selected rows and the cell selection and leaves the choice
// between them to FreeFormPrintArea. It needs an existing sheet; SetMenus hides the menu when
// there is none or it is read-only.
void TFrmFree::MIPrintAreaSetClick()
{
    TSheet *work = Work();
    // Copies the numbers out of the selection object; a null selection gives an empty list.
    const auto numbers = [](TGridSelection *selection) {
        std::vector<int> out;
        for (int i = 0; selection && i < selection->GetCount(); ++i)
            out.push_back(selection->GetItem(i));
        return out;
    };
    const std::vector<int> cols =
        work->HasSelectedCols() ? numbers(work->GetSelectedCols()) : std::vector<int>{};
    const std::vector<int> rows =
        work->HasSelectedRows() ? numbers(work->GetSelectedRows()) : std::vector<int>{};
    WorkGrid()->SetPrintArea(FreeFormPrintArea(cols, rows, WorkGrid()->Selection()));
    ShowPageProperty();
    SetModified(true);
    Repaint();
}

void TFrmFree::MIPrintAreaClearClick()
{
    WorkGrid()->SetPrintArea(kNoPrintArea);
    ShowPageProperty();
    SetModified(true);
    Repaint();
}

// Adjusts what the base class has set, so the base call comes first. The popup menu and the tool
// bar are matched at the end, when the main menu's items have their final state.
void TFrmFree::SetMenus()
{
    TFrmDesign::SetMenus();
    HideSheetCommands();
    TDesignGrid *work = WorkGrid();
    const bool readOnly = !work->Sheet() || work->GetReadOnly();
    MIPrintArea->menuAction()->setVisible(!readOnly);
    // Only switches off: on a writable sheet the states chosen by the base class stand.
    if (readOnly)
        for (QAction *item : {MICut, MIPaste, MIDelete, MIInsert, MIEditReset, PMEditReset})
            item->setEnabled(false);
    // Starts from the disabled state with the row caption, which remains when neither whole rows
    // nor whole columns are selected. If both are, the rows win, and MIEditSizeClick decides the
    // same way.
    MIEditSize->setEnabled(false);
    MIEditSize->setText(QStringLiteral("行の高さ(&R)..."));
    if (work->Sheet() && work->HasSelectedRows()) {
        MIEditSize->setText(QStringLiteral("行高の変更(&R)..."));
        MIEditSize->setEnabled(true);
    } else if (work->Sheet() && work->HasSelectedCols()) {
        MIEditSize->setText(QStringLiteral("列幅の変更(&C)..."));
        MIEditSize->setEnabled(true);
    }
    PMEditSize->setText(MIEditSize->text());
    PMEditSize->setEnabled(MIEditSize->isEnabled());
    MirrorPopups({{PMCut, MICut},
                  {PMCopy, MICopy},
                  {PMPaste, MIPaste},
                  {PMDelete, MIDelete},
                  {PMInsert, MIInsert}});
    // The read-only rule above may have switched these off after the base class set the buttons,
    // so they are matched once more.
    TBCut->setEnabled(MICut->isEnabled());
    TBPaste->setEnabled(MIPaste->isEnabled());
}

// Gives all selected rows, or else all selected columns, one common size. The checks at the start
// also ensure that the selection has a first item to read.
void TFrmFree::MIEditSizeClick()
{
    const auto relayout = qScopeGuard([this] { DesignBook->UpdateGrids(7); });
    TSheet *work = Work();
    if (!work)
        return;
    const bool rows = work->HasSelectedRows();
    if (!rows && !work->HasSelectedCols())
        return;
    TGridSelection *selection = rows ? work->GetSelectedRows() : work->GetSelectedCols();
    // The dialog opens with the size of the first selected line only. With rows 3, 5 and 8
    // selected it offers the height of row 3, and on confirmation all three rows get the entered
    // value, even if their heights differed.
    const int first = selection->GetItem(0);
    TFrmDesignTool dialog(this);
    dialog.Setup(rows, rows ? WorkGrid()->GetRowMethod(first)->GetListSize(1)
                            : WorkGrid()->GetColMethod(first)->GetListSize(0));
    // Any result but 1 leaves every size as it was.
    if (dialog.ShowModalOver(this) != 1)
        return;
    const Extended size = dialog.GetSize();
    for (int i = 0; i < selection->GetCount(); ++i) {
        const int n = selection->GetItem(i);
        // The first argument follows the direction: 1 for row heights, 0 for column widths, the
        // same as when the sizes were read for the dialog.
        if (rows)
            WorkGrid()->GetRowMethod(n)->SetListSize(1, size);
        else
            WorkGrid()->GetColMethod(n)->SetListSize(0, size);
    }
}

} // namespace zq
