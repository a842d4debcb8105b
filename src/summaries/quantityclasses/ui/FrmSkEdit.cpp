#include "summaries/quantityclasses/ui/FrmSkEdit.h"

#include "controls/VstNodes.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmProgress.h"
#include "controls/ui/FrmVersion.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "foundation/Colors.h"
#include "foundation/CommandGuard.h"
#include "foundation/IniFile.h"
#include "foundation/Labels.h"
#include "foundation/LibCSV.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/ZQResource.h"
#include "mainwindow/TreeFind.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/FrmFind.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "output/ui/DesignPrintOut.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetLayoutBlocks.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FrmDesign.h"
#include "summaries/quantityclasses/SkMaster.h"
#include "summaries/quantityclasses/SkSheet.h"
#include "summaries/quantityclasses/ui/FrmSkN1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace zq {

namespace {

const QString kCaption = QStringLiteral("数量集計表作成");

QAction *Item(QWidget *owner, QMenu *menu, const char *name, const char *caption,
              const char *icon = nullptr, const QKeySequence &keys = {})
{
    auto *a = new QAction(QString::fromUtf8(caption), owner);
    a->setObjectName(QLatin1String(name));
    if (icon)
        a->setIcon(ControlsIcon(QLatin1String(icon)));
    if (!keys.isEmpty()) {
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    owner->addAction(a); // a hidden item keeps its shortcut
    if (menu)
        menu->addAction(a);
    return a;
}

// Runs a command unless another one holds the guard.
template <class F> void Guarded(F &&act)
{
    if (!CommandGuard().Enter())
        return;
    act();
}

QLabel *HeadPanel(QWidget *parent, QHBoxLayout *row, const QString &caption, const char *name)
{
    auto *label = new QLabel(caption, parent);
    row->addWidget(label);
    QLabel *value = ValuePanel(parent, name);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(value, 1);
    return value;
}

} // namespace

TFrmSkEdit::TFrmSkEdit(TDbZQ &db, QWidget *owner)
    : TFormEx(owner)
    , m_db(db)
    , m_finder(std::make_unique<TTreeFind>())
{
    setObjectName(QStringLiteral("FrmSkEdit"));
    setWindowTitle(kCaption);
    setWindowIcon(ControlsIcon(QStringLiteral("sheet-edit")));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setMinimumSize(640, 400);
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    auto *menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    layout->addWidget(ToolBar);
    auto *head = new QHBoxLayout;
    PnlKojiName = HeadPanel(this, head, ExpandDesignWord(QStringLiteral("$$名")), "PnlKojiName");
    PnlKojiKubn = HeadPanel(this, head, QStringLiteral("工事区分"), "PnlKojiKubn");
    PnlKojiJigo = HeadPanel(this, head, QStringLiteral("事業区分"), "PnlKojiJigo");
    head->setStretch(1, 3);
    layout->addLayout(head);
    Splitter = new QSplitter(this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    VstDisp = new TOverlaidVstView(Splitter);
    VstDisp->setObjectName(QStringLiteral("VstDisp"));
    VstDisp->setHeaderHidden(true);
    VstDisp->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(QString(16, u'X')));
    DesignBook = new TDesignSpred(Splitter);
    DesignBook->setObjectName(QStringLiteral("DesignBook"));
    DesignBook->SetTabSheetVisible(false);
    Splitter->addWidget(VstDisp);
    Splitter->addWidget(DesignBook);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({260, 900});
    layout->addWidget(Splitter, 1);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    layout->addWidget(StatusBar);
    m_model = std::make_unique<TSkEditModel>(db, *VstDisp);
    CreateMenus();
    for (QAction *a : {MISave, MIExcel, MICut, MICopy, MIPaste, MIFind, MIHelp})
        ToolBar->addAction(a);
    menuBar->addMenu(findChild<QMenu *>(QStringLiteral("MIFile")));
    menuBar->addMenu(MIEdit);
    menuBar->addMenu(findChild<QMenu *>(QStringLiteral("MIView")));
    menuBar->addMenu(findChild<QMenu *>(QStringLiteral("MITool")));
    menuBar->addMenu(findChild<QMenu *>(QStringLiteral("MIHelpMenu")));

    connect(DesignBook, &TDesignSpred::OnSetEditText, this,
            [this](TDesignGrid *, int col, int row, const QString &value, bool &) {
                CellCommitted(col, row, value);
            });
    // A text being typed already counts as a change, so that closing asks.
    connect(Grid(), &TCustomDrawGridEx::OnSetEditText, this, [this] {
        if (Grid()->EditorMode() && Grid()->HasPendingEdit())
            MISave->setEnabled(true);
    });
    connect(Grid(), &TDesignGrid::OnDblClick, this, [this] { GridDblClick(); });
    connect(DesignBook, &TDesignSpred::OnSelectionChange, this, [this] { GridRowChanged(); });
    Grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        UpdateEditMenu();
        PopupMenu->popup(Grid()->mapToGlobal(at));
    });
    m_find = new TFrmFind(this);
    connect(m_find, &TFrmFind::Find, this, [this](const QString &text, bool down, bool matchCase) {
        m_finder->FindNext(m_model->PaneDisp, text, down, matchCase);
        VstDisp->setFocus();
    });
    connect(m_find, &QDialog::finished, this, [this] { VstDisp->setVisible(MITree->isChecked()); });
    resize(1100, 640);
}

TFrmSkEdit::~TFrmSkEdit()
{
    DesignBook->Clear();
}

TDesignGrid *TFrmSkEdit::Grid() const
{
    return DesignBook->WorkGrid();
}

void TFrmSkEdit::CreateMenus()
{
    auto *file = new QMenu(QStringLiteral("ファイル(&F)"), this);
    file->setObjectName(QStringLiteral("MIFile"));
    MISave = Item(this, file, "MISave", "上書き保存(&S)", "file-save", QKeySequence::Save);
    MIExcel = Item(this, file, "MIExcel", "Excel出力(&E)...", "excel");
    file->addSeparator();
    MIClose = Item(this, file, "MIClose", "閉じる(&C)", "exit");

    MIEdit = new QMenu(QStringLiteral("編集(&E)"), this);
    MIEdit->setObjectName(QStringLiteral("MIEdit"));
    MICut = Item(this, MIEdit, "MICut", "切り取り(&T)", "cut", QKeySequence::Cut);
    MICopy = Item(this, MIEdit, "MICopy", "コピー(&C)", "copy", QKeySequence::Copy);
    MIPaste = Item(this, MIEdit, "MIPaste", "貼り付け(&P)", "paste", QKeySequence::Paste);
    MIDelete = Item(this, MIEdit, "MIDelete", "削除(&D)", "delete");
    MIEdit->addSeparator();
    MIJump = Item(this, MIEdit, "MIJump", "ジャンプ(&J)", "tree-item");
    MIFind = Item(this, MIEdit, "MIFind", "検索(&F)...", "find", QKeySequence::Find);
    MIClassSep = MIEdit->addSeparator();
    MIClass = MIEdit->addMenu(ControlsIcon(QStringLiteral("master-reference")),
                              QStringLiteral("数量区分"));
    MIClass->setObjectName(QStringLiteral("MIClass"));
    MIClassSelect = Item(this, MIClass, "MIClassSelect", "選択", "master-reference");
    MIClassClear = Item(this, MIClass, "MIClassClear", "クリア", "delete");
    MIUnitSelect = Item(this, MIEdit, "MIUnitSelect", "単位選択", "master-reference");
    MIAttach = MIEdit->addMenu(ControlsIcon(QStringLiteral("link")), QStringLiteral("別紙"));
    MIAttach->setObjectName(QStringLiteral("MIAttach"));
    MIAttachNew = Item(this, MIAttach, "MIAttachNew", "新規作成＋接続", "file-new");
    MIAttachEdit = Item(this, MIAttach, "MIAttachEdit", "編集", "sheet-edit");
    MIAttachConnect = Item(this, MIAttach, "MIAttachConnect", "接続", "link");
    MIAttachCut = Item(this, MIAttach, "MIAttachCut", "切断", "cut");
    MIAttachDelete = Item(this, MIAttach, "MIAttachDelete", "削除", "delete");
    MIBreakdown = MIEdit->addMenu(ControlsIcon(QStringLiteral("sheet")), QStringLiteral("内訳書"));
    MIBreakdown->setObjectName(QStringLiteral("MIBreakdown"));
    MIBreakdownEdit = Item(this, MIBreakdown, "MIBreakdownEdit", "編集", "sheet-edit");
    PopupMenu = MIEdit;
    connect(MIEdit, &QMenu::aboutToShow, this, &TFrmSkEdit::UpdateEditMenu);

    auto *view = new QMenu(QStringLiteral("表示(&V)"), this);
    view->setObjectName(QStringLiteral("MIView"));
    MIToolBar = Item(this, view, "MIToolBar", "ツールバー(&T)", "properties");
    MIStatusBar = Item(this, view, "MIStatusBar", "ステータスバー(&S)", "properties");
    MITree = Item(this, view, "MITree", "体系ツリー(&C)", "tree-design");
    for (QAction *a : {MIToolBar, MIStatusBar, MITree}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    auto *tools = new QMenu(QStringLiteral("ツール(&T)"), this);
    tools->setObjectName(QStringLiteral("MITool"));
    MISettings = Item(this, tools, "MISettings", "環境設定(&O)...", "settings");
    auto *help = new QMenu(QStringLiteral("ヘルプ(&H)"), this);
    help->setObjectName(QStringLiteral("MIHelpMenu"));
    MIHelp = Item(this, help, "MIHelp", "トピックの検索(&H)", "help", QKeySequence::HelpContents);
    MIWeb = Item(this, help, "MIWeb", "MORLA-Web ページ(&W)", "web");
    MIVersion = Item(this, help, "MIVersion", "バージョン情報(&A)", "help");

    connect(MISave, &QAction::triggered, this, [this] { Guarded([this] { MISaveClick(); }); });
    connect(MIExcel, &QAction::triggered, this, [this] { Guarded([this] { MIExcelClick(); }); });
    connect(MIClose, &QAction::triggered, this, &TFrmSkEdit::close);
    const auto throughBook = [this](const std::function<void()> &act) {
        Guarded([&] {
            if (TSkRowObj *r = CurrentRow())
                r->Modified = true;
            act();
            for (int row = 2; row <= Grid()->Sheet()->GetRowCount(); ++row)
                RefreshRow(row);
            SetSaveEnabled(true);
        });
    };
    connect(MICut, &QAction::triggered, this,
            [=, this] { throughBook([this] { DesignBook->CutToClipboard(); }); });
    connect(MICopy, &QAction::triggered, this,
            [this] { Guarded([this] { DesignBook->CopyToClipboard(); }); });
    connect(MIPaste, &QAction::triggered, this,
            [=, this] { throughBook([this] { DesignBook->PasteFromClipboard(); }); });
    connect(MIDelete, &QAction::triggered, this, [=, this] {
        // The rows stand for the design's items: only the texts of the cells go.
        if (Grid()->HasSelectedRows())
            return;
        throughBook([this] { DesignBook->DeleteSelected(QStringLiteral("行")); });
    });
    connect(MIJump, &QAction::triggered, this, [this] { Guarded([this] { MIJumpClick(); }); });
    connect(MIFind, &QAction::triggered, this, [this] {
        VstDisp->setVisible(true);
        m_find->show();
        m_find->raise();
        m_find->activateWindow();
    });
    connect(MIClassSelect, &QAction::triggered, this,
            [this] { Guarded([this] { MIClassSelectClick(); }); });
    connect(MIClassClear, &QAction::triggered, this,
            [this] { Guarded([this] { MIClassClearClick(); }); });
    connect(MIUnitSelect, &QAction::triggered, this,
            [this] { Guarded([this] { MIUnitSelectClick(); }); });
    const std::pair<QAction *, int> modes[] = {{MIAttachNew, 0},
                                               {MIAttachConnect, 1},
                                               {MIAttachCut, 2},
                                               {MIAttachEdit, 3},
                                               {MIAttachDelete, 9}};
    for (const auto &[action, mode] : modes)
        connect(action, &QAction::triggered, this,
                [this, mode] { Guarded([this, mode] { AttachedSheetCommand(mode); }); });
    connect(MIBreakdownEdit, &QAction::triggered, this,
            [this] { Guarded([this] { MIBreakdownEditClick(); }); });
    connect(MIToolBar, &QAction::toggled, ToolBar, &QWidget::setVisible);
    connect(MIStatusBar, &QAction::toggled, this, [this](bool on) { StatusBar->setVisible(on); });
    connect(MITree, &QAction::toggled, VstDisp, &QWidget::setVisible);
    connect(MIHelp, &QAction::triggered, this, [] { ShowManual(QStringLiteral("SKEDIT")); });
    connect(MIWeb, &QAction::triggered, this, [] { OpenHelpURL(); });
    connect(MIVersion, &QAction::triggered, this, [this] {
        TFrmVersion version(this);
        version.LoadInfo();
        version.Execute(this);
    });
}

void TFrmSkEdit::ApplyPalette()
{
    const struct
    {
        int index;
        int32_t color;
        const char16_t *name;
    } entries[] = {
        {skpButtonFace, 0xF0F0F0, u"システム色：ボタンの色"},
        {skpError, 0x0000FF, u"システム色：エラー"},
        {skpOnlyDisplay, int32_t(GetSRKBColorBackOnlyDisplay(false)), u"システム色：入力不可"},
        {skpWindow, 0xFFFFFF, u"システム色：ウィンドウの背景色"},
        {skpNeedSheet, int32_t(GetSRKBColorBackNeedUB(false)),
         u"システム色：内訳書または別紙が必要"},
        {skpSelectClass, int32_t(GetSRKBColorBackSelectSKB(false)),
         u"システム色：数量区分が選択可能"},
        {skpSelectSheet, int32_t(GetSRKBColorBackSelectUB(false)),
         u"システム色：内訳書または別紙が選択可能"},
    };
    for (const auto &e : entries)
        DesignBook->SetPaletteColor(e.index, e.color, QString::fromUtf16(e.name));
    const int32_t panel = int32_t(GetSRKBColorBackOnlyDisplay(false));
    for (QLabel *label : {PnlKojiName, PnlKojiKubn, PnlKojiJigo}) {
        QPalette p = label->palette();
        p.setColor(QPalette::Window, PaletteColor(panel));
        label->setPalette(p);
        label->setAutoFillBackground(true);
    }
}

void TFrmSkEdit::Setup(TVstDisp &tree)
{
    m_source = &tree;
    ApplyPalette();
    TFrmProgress progress(this);
    progress.SetMax(std::max(1, tree.Tree().GetTotalCount()));
    progress.ShowProgress(this);
    int step = 0;
    m_model->Progress = [&] { progress.SetPosition(++step); };
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this] {
        QGuiApplication::restoreOverrideCursor();
        m_model->Progress = nullptr;
    });
    DesignBook->Clear();
    DesignBook->NewSheet(QStringLiteral("数量集計表"), 0, skcColCount, 30, 3, 1, 0, 0);
    TSheet &sheet = *Grid()->Sheet();
    LaySkEditSheet(sheet);
    Grid()->SetASelectAll(false);
    Grid()->SetAEnterCursor(CursorRight);
    m_model->Load(tree);
    FillSkEditSheet(sheet, *m_model);
    DesignBook->SetDesignMode(false);
    Grid()->SetReadOnly(m_model->TableEmpty);
    DesignBook->UpdateGrids(7);
    PnlKojiName->setText(m_model->KojiName);
    PnlKojiKubn->setText(m_model->KojiKubnName);
    PnlKojiJigo->setText(m_model->KojiJigo);
    VstDisp->expandAll();
    if (!m_model->TableEmpty)
        if (TVstNode *first = VstDisp->GetFirst())
            VstDisp->SelectNodes({first}, true, false);
    SetSaveEnabled(false);
}

int TFrmSkEdit::Execute(QWidget *owner)
{
    m_placementLoaded = LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true);
    if (!m_placementLoaded)
        CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmSkEdit::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    if (m_placementLoaded) {
        TCSVList values;
        values.SetCSVText(ReadLayoutValue(RegRoot::CurrentUser, GetRegistryKey()));
        MITree->setChecked(values.ReadInteger(0, 1) != 0);
        if (const int width = values.ReadInteger(1, 0); width >= VstDisp->minimumWidth())
            Splitter->setSizes({width, std::max(1, Splitter->width() - width)});
    }
    Grid()->setFocus();
    Grid()->GotoCell(Grid()->GetFixedCols() + 1, Grid()->GetFixedRows() + 1);
}

void TFrmSkEdit::closeEvent(QCloseEvent *event)
{
    if (!m_closing && !CanClose()) {
        event->ignore();
        return;
    }
    m_closing = true;
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TCSVList values;
    values << QString::number(MITree->isChecked() ? 1 : 0) << QString::number(VstDisp->width());
    WriteLayoutValue(RegRoot::CurrentUser, GetRegistryKey(), values.GetCSVText());
    TFormEx::closeEvent(event);
}

void TFrmSkEdit::reject()
{
    if (!m_closing && !CanClose())
        return;
    m_closing = true;
    TFormEx::reject();
}

bool TFrmSkEdit::SaveEnabled() const
{
    return MISave->isEnabled();
}

void TFrmSkEdit::SetSaveEnabled(bool on)
{
    m_changed = on;
    MISave->setEnabled(on);
}

bool TFrmSkEdit::CanClose()
{
    Grid()->CommitPendingEdit();
    // An edit given up with Escape changed nothing.
    MISave->setEnabled(m_changed);
    if (!m_changed)
        return true;
    switch (AskYesNoCancel(QStringLiteral("データは更新されています。保存しますか？"),
                           MsgAnswer::Cancel)) {
    case MsgAnswer::Yes:
        MISaveClick();
        return !SaveEnabled();
    case MsgAnswer::No:
        return true;
    default:
        return false;
    }
}

void TFrmSkEdit::MISaveClick()
{
    Grid()->CommitPendingEdit();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    try {
        m_model->Save();
    } catch (const EZQError &e) {
        QGuiApplication::restoreOverrideCursor();
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        ShowError(e.Message());
        return;
    }
    SetSaveEnabled(false);
}

TSkRowObj *TFrmSkEdit::CurrentRow() const
{
    return m_model->RowAt(Grid()->Row());
}

void TFrmSkEdit::RefreshRow(int gridRow)
{
    TSkRowObj *r = m_model->RowAt(gridRow);
    if (!r)
        return;
    TSheet &sheet = *Grid()->Sheet();
    // Texts a book command changed go into the model first.
    for (int c = 1; c <= skcColCount; ++c)
        if (const TCellObj *cell = sheet.StoredCell(c, gridRow);
            cell && cell->ValueText(0) != r->Cell(c))
            m_model->CellEdited(*r, c, cell->ValueText(0));
    WriteSkEditRow(sheet, gridRow, *r);
    Grid()->viewport()->update();
}

void TFrmSkEdit::CellCommitted(int col, int row, const QString &value)
{
    TSkRowObj *r = m_model->RowAt(row);
    if (!r)
        return;
    m_model->CellEdited(*r, col, value);
    WriteSkEditRow(*Grid()->Sheet(), row, *r);
    Grid()->viewport()->update();
    SetSaveEnabled(true);
}

void TFrmSkEdit::GridRowChanged()
{
    if (!Grid()->EditorMode())
        MISave->setEnabled(m_changed);
    const int row = Grid()->Row();
    if (row == m_lastRow)
        return;
    m_lastRow = row;
    if (TSkRowObj *r = m_model->RowAt(row); r && r->Node) {
        VstDisp->SelectNodes({r->Node}, true, false);
        VstDisp->scrollTo(VstDisp->TreeNodeOf(r->Node));
    }
}

void TFrmSkEdit::MIJumpClick()
{
    const int row = m_model->FindRowOfNode(VstDisp->GetFocused());
    if (row < 0)
        return;
    Grid()->SetTopRow(row);
    Grid()->GotoCell(skcClass1, row);
    Grid()->setFocus();
}

void TFrmSkEdit::GridDblClick()
{
    TSkRowObj *r = CurrentRow();
    if (!r || !r->IsItem())
        return;
    switch (Grid()->Col()) {
    case skcUnit:
    case skcClass1:
    case skcClass2:
    case skcClass3:
        Guarded([this] { MIClassSelectClick(); });
        break;
    case skcAttach:
        Guarded([this] { AttachedSheetCommand(3); });
        break;
    case skcBreakdown:
        Guarded([this] { MIBreakdownEditClick(); });
        break;
    default:
        break;
    }
}

void TFrmSkEdit::UpdateEditMenu()
{
    const bool gridFocused = Grid()->hasFocus() || Grid()->isAncestorOf(focusWidget());
    for (QAction *a : {MICut, MICopy, MIPaste, MIDelete})
        a->setEnabled(gridFocused);
    MIJump->setEnabled(!gridFocused && VstDisp->GetFocused() &&
                       VstDisp->GetFocused() != VstDisp->GetFirst());
    const TSkRowObj *r = CurrentRow();
    const int col = Grid()->Col();
    const bool item = r && r->IsItem();
    const bool classCell = item && (col == skcUnit || (col >= skcClass1 && col <= skcClass3));
    const bool unitCell = r && r->Level == 3 && col == skcCalcUnit;
    const bool attachCell = item && col == skcAttach;
    const bool breakdownCell = item && col == skcBreakdown && r->HasPriceSheet();
    MIClass->menuAction()->setVisible(classCell);
    MIUnitSelect->setVisible(unitCell);
    MIAttach->menuAction()->setVisible(attachCell);
    MIBreakdown->menuAction()->setVisible(breakdownCell);
    MIClassSep->setVisible(classCell || unitCell || attachCell || breakdownCell);
}

void TFrmSkEdit::MIExcelClick()
{
    Grid()->CommitPendingEdit();
    TLsObj header;
    header.LsNam = QStringLiteral("数量集計表");
    TDesignPrintOut printOut(this);
    std::unique_ptr<IXlsCtrl> ctrl;
    const auto release = qScopeGuard([&ctrl] {
        if (ctrl)
            ctrl->CloseProgress();
    });
    try {
        ctrl = printOut.CreateXlsCtrl(this);
        printOut.Setup(header, ctrl->Ctrl(), Grid(), nullptr);
        const std::optional<TExcelTarget> target =
            ctrl->ExecuteExportDialog(PrintBookName(header.LsNam));
        if (!target)
            return;
        ctrl->ShowProgress(this);
        ctrl->SetProgressSteps(0, 1);
        const TExportEntry entry{
            nullptr, 0, 0, &header, target->FileName, MakeSheetName(header.LsNam), header.LsNam};
        if (!WriteOutputBook(*ctrl, printOut, target->BackEnd, target->FileName, entry, false))
            throw EZQError(QStringLiteral("ブック %1 を作成できません。").arg(target->FileName));
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
}

void TFrmSkEdit::NotBuilt(const QString &what)
{
    ShowInfo(QStringLiteral("%1の画面は、まだ利用できません。").arg(what));
}

void TFrmSkEdit::MIClassSelectClick()
{
    TSkRowObj *r = CurrentRow();
    if (!r || !r->IsItem())
        return;
    const int pattern = m_model->LookupPattern(*r);
    bool ok = false;
    if (pattern == kPatternGrid) {
        TDbTblTool tool(&m_db);
        tool.SetWorkNo(m_db.WorkId());
        TFrmSkN1 dialog(this);
        dialog.Setup(r->ClassObj, m_model->MasterOf(tool, *r), m_model->MasterDate);
        ok = dialog.Execute(this) == QDialog::Accepted;
    } else if (pattern >= 2 && pattern <= 10) {
        if (!Dialogs.EntryDialog) {
            NotBuilt(QStringLiteral("数量区分入力"));
            return;
        }
        ok = Dialogs.EntryDialog(*r, pattern, this);
    }
    if (ok) {
        m_model->ClassTaken(*r);
        WriteSkEditRow(*Grid()->Sheet(), Grid()->Row(), *r);
        SetSaveEnabled(true);
    }
    Grid()->viewport()->update();
}

void TFrmSkEdit::MIClassClearClick()
{
    TSkRowObj *r = CurrentRow();
    if (!r || !r->IsItem())
        return;
    if (Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                        QStringLiteral("数量区分をクリアします。\r\nよろしいですか？"),
                        MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
        return;
    m_model->ClearClass(*r);
    WriteSkEditRow(*Grid()->Sheet(), Grid()->Row(), *r);
    Grid()->viewport()->update();
    SetSaveEnabled(true);
}

void TFrmSkEdit::MIUnitSelectClick()
{
    TSkRowObj *r = CurrentRow();
    if (!r || r->Level != 3)
        return;
    QStringList units;
    {
        TDbTblTool tool(&m_db);
        tool.SetWorkNo(m_db.WorkId());
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        units = ClassUnits(tool);
    }
    r->ClassObj.Unit = r->Cell(skcCalcUnit);
    TFrmSkTani dialog(this);
    dialog.Setup(r->ClassObj, units);
    if (dialog.Execute(this) != QDialog::Accepted)
        return;
    m_model->UnitTaken(*r);
    WriteSkEditRow(*Grid()->Sheet(), Grid()->Row(), *r);
    Grid()->viewport()->update();
    SetSaveEnabled(true);
}

void TFrmSkEdit::AttachedSheetCommand(int mode)
{
    TSkRowObj *r = CurrentRow();
    if (!r || !r->IsItem())
        return;
    if (!Dialogs.AttachedSheets) {
        NotBuilt(QStringLiteral("別紙"));
        return;
    }
    QStringList result;
    const bool ok = Dialogs.AttachedSheets(*r, m_model->Parm, mode, result, this);
    if (ok || mode == 9) {
        m_model->AttachmentsChanged(*r);
        WriteSkEditRow(*Grid()->Sheet(), Grid()->Row(), *r);
        SetSaveEnabled(true);
    }
    ApplyPalette();
    Grid()->viewport()->update();
}

void TFrmSkEdit::MIBreakdownEditClick()
{
    TSkRowObj *r = CurrentRow();
    if (!r || !r->HasPriceSheet())
        return;
    if (!Dialogs.BreakdownTable) {
        NotBuilt(QStringLiteral("内訳書"));
        return;
    }
    if (Dialogs.BreakdownTable(*r, m_model->Parm, this)) {
        r->ClassObj.Breakdowns = QStringList{QStringLiteral("TreeNo=%1").arg(r->TreeNo)};
        r->Cell(skcBreakdown) = CountedMark(QStringLiteral("内訳書"), 1);
        r->Modified = true;
        WriteSkEditRow(*Grid()->Sheet(), Grid()->Row(), *r);
        SetSaveEnabled(true);
    }
    ApplyPalette();
    Grid()->viewport()->update();
}

void RunSkEdit(TDbZQ &db, TVstDisp &tree, QWidget *owner, const TSkEditDialogs &dialogs)
{
    TFrmSkEdit form(db, owner);
    form.Dialogs = dialogs;
    form.Setup(tree);
    form.Execute(owner);
}

} // namespace zq
