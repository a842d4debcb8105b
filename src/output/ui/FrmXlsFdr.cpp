/*
 * Shows a design's Excel folder as a two-column sheet of names and memos, and runs the commands on
 * its rows and their books. The entries live in m_folder, the model changes them, and the sheet is
 * only a picture of them: a model reset refills it, a data change rewrites its texts, and typed
 * text goes back through the model. Setup loads the entries before Execute shows the window. Books
 * are edited in another program and come back through their container's signal, after which a
 * short timer reads the linked values again. The enabled state of the save action tells whether
 * anything is unsaved.
 */
#include "FrmXlsFdr.h"

#include "DesignPrintOut.h"
#include "FrmLnkXlsLst.h"
#include "FrmPrn.h"
#include "PrnDialog.h"

#include "XlsDialogs.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/HelpMenu.h"
#include "controls/ui/OLEContainerEx.h"
#include "database/MyDb.h"
#include "foundation/MessageService.h"
#include "foundation/SaveFile.h"
#include "foundation/SettingsStorage.h"
#include "foundation/TextFile.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "output/ExcelPresence.h"
#include "output/PrnOutput.h"
#include "output/XlsFolderModel.h"
#include "output/XlsFolderPrint.h"
#include "output/XlsObject.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/FolderSheet.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FolderPalette.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace zq {

namespace {

const QString kNoBook = QStringLiteral("Excelが組み込まれていません。");

} // namespace

TFrmXlsFdr::TFrmXlsFdr(QWidget *owner)
    : TFormEx(owner)
    , m_folder([this] { return NewContainer(); })
{
    setObjectName(QStringLiteral("FrmXlsFdr"));
    setWindowTitle(QStringLiteral("Excel フォルダ"));
    setWindowIcon(ControlsIcon(QStringLiteral("excel")));
    setMinimumSize(640, 400);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    m_model = new TXlsFolderModel(m_folder, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    ToolBar = new QToolBar(this);
    ToolBar->setIconSize(QSize(20, 20));
    layout->addWidget(ToolBar);
    auto *group = new QGroupBox(QStringLiteral("現在リンクされているブック一覧"), this);
    auto *groupLayout = new QVBoxLayout(group);
    DesignBook = new TDesignSpred(group);
    DesignBook->setObjectName(QStringLiteral("DesignBook"));
    DesignBook->SetTabSheetVisible(false);
    groupLayout->addWidget(DesignBook);
    layout->addWidget(group, 1);
    StatusBar = new QStatusBar(this);
    layout->addWidget(StatusBar);
    resize(820, 560);

    BuildMenus();
    auto *menuBar = bar;
    QMenu *file = menuBar->addMenu(QStringLiteral("ファイル(&F)"));
    file->addActions({MISave});
    file->addSeparator();
    file->addActions({MIValLsView, MIValLsPrint});
    file->addSeparator();
    file->addAction(MIClose);
    QMenu *edit = menuBar->addMenu(QStringLiteral("編集(&E)"));
    edit->addActions({MICut, MICopy, MIPaste, MIDelete, MIInsert});
    QMenu *book = menuBar->addMenu(QStringLiteral("ブック(&B)"));
    book->addActions({MIBookCrt, MIBookEdt, MIBookImp, MIBookExp, MIBookRef});
    book->addSeparator();
    book->addAction(MIExcelLnk);
    QMenu *view = menuBar->addMenu(QStringLiteral("表示(&V)"));
    QAction *toolBar = view->addAction(QStringLiteral("ツールバー(&T)"));
    toolBar->setCheckable(true);
    toolBar->setChecked(true);
    connect(toolBar, &QAction::toggled, ToolBar, &QWidget::setVisible);
    QAction *statusBar = view->addAction(QStringLiteral("ステータスバー(&B)"));
    statusBar->setCheckable(true);
    statusBar->setChecked(true);
    connect(statusBar, &QAction::toggled, StatusBar, &QWidget::setVisible);
    const THelpItems help = AddHelpMenu(menuBar, this, QStringLiteral("XLSFDR"), true);
    MITopic = help.Topic;
    MIWebPage = help.WebPage;
    MIVersion = help.Version;
    // The menus are set again each time they open, because another program may have changed the
    // system clipboard since the last selection change.
    connect(edit, &QMenu::aboutToShow, this, &TFrmXlsFdr::SetMenus);
    connect(book, &QMenu::aboutToShow, this, &TFrmXlsFdr::SetMenus);
    ToolBar->addActions({MISave, MIValLsPrint, MIValLsView});
    ToolBar->addSeparator();
    ToolBar->addActions({MICut, MICopy, MIPaste, MIDelete, MIInsert});
    ToolBar->addSeparator();
    ToolBar->addActions({MIBookCrt, MIBookEdt, MIBookImp, MIExcelLnk});
    ToolBar->addSeparator();
    ToolBar->addAction(MITopic);

    BuildSheet();
    Grid()->setContextMenuPolicy(Qt::ActionsContextMenu);
    Grid()->addActions({MICut, MICopy, MIPaste, MIDelete, MIInsert});
    auto *sep = new QAction(Grid());
    sep->setSeparator(true);
    Grid()->addActions({sep, MIBookCrt, MIBookEdt, MIBookImp, MIBookExp, MIBookRef, MIExcelLnk});

    // Single shot: each start sets the 200 ms going again, and the linked values are read once
    // when they have passed.
    ExcelVarUpdateTimer.setInterval(200);
    ExcelVarUpdateTimer.setSingleShot(true);
    connect(&ExcelVarUpdateTimer, &QTimer::timeout, this, &TFrmXlsFdr::ExcelVarUpdateTimerTimer);
    connect(m_model, &TXlsFolderModel::Edited, this, &TFrmXlsFdr::EnableSave);
    // Two ways back to the sheet: a reset may change the number of rows and needs the full refill,
    // while a data change only needs the texts.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TFrmXlsFdr::FillSheet);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &TFrmXlsFdr::ShowTexts);
    connect(DesignBook, &TDesignSpred::OnSelectionChange, this,
            [this](TDesignGrid *) { SelectionChanged(); });
    connect(DesignBook, &TDesignSpred::OnSetEditText, this,
            [this](TDesignGrid *grid, int col, int row, const QString &value, bool &) {
                // Only the work grid shows folder entries; signals of other grids in the spread
                // are ignored.
                if (grid == Grid())
                    GridSetEditText(col, row, value);
            });
    connect(DesignBook, &TDesignSpred::OnDrawCell, this,
            [this](TDesignGrid *grid, QPainter *painter, int col, int row, const QRect &rect,
                   TGridDrawState) {
                if (grid == Grid())
                    DrawHint(painter, col, row, rect);
            });

    // Both calls go through replaceable functions, so a caller can answer the file dialog or the
    // link list without showing them.
    FileChooser = ExecFileDialog;
    LinkListRunner = [this](TFrmLnkXlsLst &dialog) {
        return dialog.ShowDialog(this) == QDialog::Accepted;
    };
}

// The model is disconnected first, so that no signal reaches the slots of a window that is being
// destroyed. Then the copied rows and the folder's rows go, both of which hold entries.
TFrmXlsFdr::~TFrmXlsFdr()
{
    // The containers are children of the window: the rows free them first.
    disconnect(m_model, nullptr, this, nullptr);
    m_clipboard.clear();
    m_folder.Rows.clear();
    DesignBook->Clear();
}

TDesignGrid *TFrmXlsFdr::Grid() const
{
    return DesignBook->WorkGrid();
}

TSheet *TFrmXlsFdr::Work() const
{
    return Grid()->Sheet();
}

void TFrmXlsFdr::BuildSheet()
{
    DesignBook->NewSheet(QStringLiteral("Excelフォルダ"), 0, 2, TXlsFolderModel::PageRows, 0, 1, 0,
                         0);
    TSheet &work = *Work();
    // Ranges may be selected; rows are added only by the folder's commands.
    work.Options = TSheetOptions(work.Options & ~(tsMultiSelect | tsAutoRowsInsert));
    work.PaperOrient = 2;
    Grid()->SetLsTyp(-1);
    Grid()->SetASelectAll(false);
    Grid()->SetAEnterCursor(CursorRight);
    LayoutFolderColumns(work, false);
    // Names and memos stand at the top, above the red hint of an entry without a book.
    for (int c = 1; c <= 2; ++c) {
        work.GetColRecord(c, 1)->DefCell->VAlign = CellCode::VaTop;
        work.CellForWrite(c, 2)->VAlign = CellCode::VaTop;
    }
    FillSheet();
}

void TFrmXlsFdr::FillSheet()
{
    TSheet *work = Work();
    if (!work)
        return;
    // The heading rows come on top of the model's rows: with the first data row 2 and 20 entries
    // the sheet needs 1 + 20 = 21 rows. Rows are added and removed at the end only, which is
    // enough because ShowTexts writes the texts anew afterwards.
    const int first = work->FirstDataRow();
    const int rows = first - 1 + m_model->rowCount();
    while (work->GetRowCount() > rows)
        work->DeleteRow(work->GetRowCount(), true);
    while (work->GetRowCount() < rows)
        work->InsertRow(work->GetRowCount(), false);
    ShowTexts();
    // Which cells are protected depends on the entry behind each row, so this is repeated at each
    // refill. The function turns a sheet row into a model row by taking off the heading rows.
    ProtectFolderCells(*work, [this, first](int row) { return m_model->Entry(row - first); });
    DesignBook->UpdateGrids(7);
}

void TFrmXlsFdr::ShowTexts()
{
    TSheet *work = Work();
    if (!work)
        return;
    const int first = work->FirstDataRow();
    for (int r = first; r <= work->GetRowCount(); ++r) {
        const TXlsFolderEntry *entry = m_model->Entry(r - first);
        for (int c = 1; c <= 2; ++c) {
            // A sheet row without an entry gets empty texts, which wipes what an earlier entry
            // left there.
            const QString text = entry ? (c == 1 ? entry->Name : entry->Memo) : QString();
            // Only cells whose text differs are written, so a single edit does not rewrite the
            // whole sheet.
            if (work->CellForWrite(c, r)->Texts[0] != text)
                work->SetEntryText(c, r, text, false);
        }
    }
    Grid()->viewport()->update();
}

int TFrmXlsFdr::CursorRow() const
{
    // Negative while the cursor stands in the heading; callers that need a real row raise it to 0
    // themselves.
    return Grid()->Row() - Work()->FirstDataRow();
}

int TFrmXlsFdr::CursorCol() const
{
    // Grid column 1 is the name and 2 the memo, which the model counts as 0 and 1.
    return std::max(0, Grid()->Col() - 1);
}

void TFrmXlsFdr::GotoEntry(int row, int col)
{
    // Row and column are model positions and are pulled into the sheet: column 5 becomes 1, thus
    // grid column 2, and a row past the end becomes the last one. The sheet needs at least one
    // data row, or the lower bound of the clamp would exceed the upper.
    const int first = Work()->FirstDataRow();
    Grid()->GotoCell(std::clamp(col, 0, 1) + 1,
                     std::clamp(first + row, first, Work()->GetRowCount()));
    // Called directly, so that menus and status text are right even when the cursor stays on the
    // same cell, for instance after the entry under it was deleted.
    SelectionChanged();
}

void TFrmXlsFdr::GridSetEditText(int col, int row, const QString &value)
{
    // The text goes to the model and not straight to the entry, so that the model's signals enable
    // saving and redraw the cell. Text typed in a row without an entry is not passed on.
    const int entry = row - Work()->FirstDataRow();
    if (m_model->Entry(entry) && col >= 1 && col <= 2)
        m_model->setData(m_model->index(entry, col - 1), value, Qt::EditRole);
}

void TFrmXlsFdr::DrawHint(QPainter *painter, int col, int row, const QRect &rect)
{
    if (col != 1)
        return;
    // The model decides whether an entry has a hint. It is drawn at the bottom of the name cell,
    // below the name, which stands at the top.
    const QString hint =
        m_model->index(row - Work()->FirstDataRow(), 0).data(TXlsFolderModel::HintRole).toString();
    if (hint.isEmpty())
        return;
    // Saved and restored so that the red pen does not carry over to whatever the grid draws next.
    painter->save();
    painter->setPen(QColor(255, 0, 0));
    painter->drawText(rect.adjusted(2, 1, -3, -2),
                      Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, hint);
    painter->restore();
}

void TFrmXlsFdr::BuildMenus()
{
    // Makes an action owned by the window and connects it to its handler. The icon may be null and
    // the keys empty, which leaves the action without them. Shortcuts apply to the whole window,
    // so they work wherever the focus is in it.
    const auto action = [this](const QString &text, const char *icon, auto handler,
                               QKeySequence keys = {}) {
        auto *a = new QAction(text, this);
        if (icon)
            a->setIcon(ControlsIcon(QString::fromLatin1(icon)));
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    MISave = action(QStringLiteral("上書き保存(&S)"), "file-save", &TFrmXlsFdr::MISaveClick,
                    QKeySequence::Save);
    MIValLsView = action(QStringLiteral("変数一覧印刷プレビュー(&V)"), "preview",
                         &TFrmXlsFdr::MIValLsViewClick);
    MIValLsPrint = action(QStringLiteral("変数一覧印刷(&P)..."), "print",
                          &TFrmXlsFdr::MIValLsPrintClick, QKeySequence::Print);
    MIClose = action(QStringLiteral("閉じる(&C)"), "file-close", &QWidget::close);
    MICut =
        action(QStringLiteral("切り取り(&T)"), "cut", &TFrmXlsFdr::MICutClick, QKeySequence::Cut);
    MICopy =
        action(QStringLiteral("コピー(&C)"), "copy", &TFrmXlsFdr::MICopyClick, QKeySequence::Copy);
    MIPaste = action(QStringLiteral("貼り付け(&P)"), "paste", &TFrmXlsFdr::MIPasteClick,
                     QKeySequence::Paste);
    MIDelete = action(QStringLiteral("削除(&D)"), "delete", &TFrmXlsFdr::MIDeleteClick);
    MIInsert = action(QStringLiteral("挿入(&I)"), "insert", &TFrmXlsFdr::MIInsertClick);
    MIBookCrt =
        action(QStringLiteral("ブックの新規作成(&N)..."), "file-new", &TFrmXlsFdr::MIBookCrtClick);
    MIBookEdt =
        action(QStringLiteral("ブックの編集(&E)..."), "sheet-edit", &TFrmXlsFdr::MIBookEdtClick);
    MIBookImp =
        action(QStringLiteral("ブックのインポート..."), "import", &TFrmXlsFdr::MIBookImpClick);
    MIBookExp =
        action(QStringLiteral("ブックのエクスポート..."), "export", &TFrmXlsFdr::MIBookExpClick);
    MIBookRef = action(QStringLiteral("Excelブックの参照..."), "master-reference",
                       &TFrmXlsFdr::MIBookRefClick);
    MIExcelLnk =
        action(QStringLiteral("Excel リンク(&E)..."), "link", &TFrmXlsFdr::MIExcelLnkClick);
    // This state doubles as the mark for unsaved changes: EnableSave sets it, saving and loading
    // clear it, and closeEvent asks its question by it. Enabling or disabling the action for
    // another reason would break that question.
    MISave->setEnabled(false);
}

// The folder calls this for each container it needs. The container is a hidden child of the
// window, yet the entry that receives it owns it and may free it earlier; Qt then drops it from
// the window's children.
std::unique_ptr<TObjectContainer> TFrmXlsFdr::NewContainer()
{
    auto container = std::make_unique<TOLEContainerEx>(this);
    container->hide();
    container->SetSizeMode(TSizeMode::smScale);
    TOLEContainerEx *c = container.get();
    // DocumentOpener is looked up when a book is opened, not here, so it may be set after the
    // containers were made. Without it the desktop's own program for the file type opens the book.
    container->SetDocumentOpener([this](const QString &file) {
        return DocumentOpener ? DocumentOpener(file)
                              : QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    });
    // The plain pointer stays valid after the unique pointer has been moved to the caller, and the
    // connection ends with the container, so the handler never gets a freed one.
    connect(c, &TOLEContainerEx::OnDone, this, [this, c] { BookTakenBack(c); });
    return container;
}

TOLEContainerEx *TFrmXlsFdr::ContainerOf(int row) const
{
    const TXlsFolderEntry *entry = m_model->Entry(row);
    // The cast relies on the folder getting its containers from NewContainer; a factory that made
    // another type would break it here and at the other casts.
    return entry ? static_cast<TOLEContainerEx *>(entry->Container.get()) : nullptr;
}

void TFrmXlsFdr::Setup(TMyDb &db, const QString &workNo, bool textValues)
{
    m_db = &db;
    m_workNo = workNo;
    m_textValues = textValues;
    SetFolderPalette(*DesignBook);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DesignBook->Clear();
    // The sheet is built anew before loading, so a second Setup starts from a fresh sheet and not
    // from the previous design's cells.
    BuildSheet();
    try {
        m_folder.Load(db, workNo);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        // Even a failed load is followed by a reset, so the sheet shows what the folder holds now
        // and not rows from before. The caller gets the error.
        ResetRows();
        throw;
    }
    QApplication::restoreOverrideCursor();
    DesignBook->SetDesignMode(false);
    ResetRows();
    // Comes after the reset, so that a freshly loaded folder counts as unchanged whatever the
    // steps before have signalled.
    MISave->setEnabled(false);
    SetMenus();
}

int TFrmXlsFdr::Execute(QWidget *owner)
{
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnOwner(owner);
    // Puts the cursor on the first entry before the window shows, which also sets the menus and
    // the status text for it.
    GotoEntry(0);
    return exec();
}

bool TFrmXlsFdr::RecalcNeeded() const
{
    return m_folder.RecalcNeeded;
}

bool TFrmXlsFdr::Saved() const
{
    return m_folder.Saved;
}

QString TFrmXlsFdr::ChooseFile(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // An empty name means that the user cancelled; the callers then leave without changing the
    // entry. A missing chooser counts as cancelling too.
    return FileChooser ? FileChooser(dialog) : QString();
}

// ---------------------------------------------------------------- state

std::vector<int> TFrmXlsFdr::SelectedRows() const
{
    // Gives model rows in ascending order, so the front one is the topmost. With the first data
    // row 2, selected sheet rows 5, 1 and 3 give 1 and 3: the heading row 1 is left out. With no
    // data row selected the cursor's row stands in, and the result is empty only when the cursor
    // is in the heading.
    std::vector<int> rows;
    const int first = Work()->FirstDataRow();
    if (Grid()->HasSelectedRows()) {
        TGridSelection *selected = Grid()->GetSelectedRows();
        for (int i = 0; i < selected->GetCount(); ++i)
            if (selected->GetItem(i) >= first)
                rows.push_back(selected->GetItem(i) - first);
    }
    std::sort(rows.begin(), rows.end());
    if (rows.empty() && CursorRow() >= 0)
        rows.push_back(CursorRow());
    return rows;
}

int TFrmXlsFdr::CurrentRow() const
{
    // Book commands work on one entry, the topmost selected. The answer is -1 when that row has no
    // entry, and the commands rely on the model answering null for -1.
    const std::vector<int> rows = SelectedRows();
    return !rows.empty() && m_model->Entry(rows.front()) ? rows.front() : -1;
}

void TFrmXlsFdr::ResetRows()
{
    // The reset signal leads to FillSheet, so the sheet needs no call of its own after this.
    m_model->Reset();
}

void TFrmXlsFdr::EnableSave()
{
    MISave->setEnabled(true);
}

void TFrmXlsFdr::SetMenus()
{
    const std::vector<int> rows = SelectedRows();
    const int row = rows.empty() ? -1 : rows.front();
    // The row may be -1 here; the null entry that comes back then turns off the commands that need
    // one.
    const TXlsFolderEntry *entry = m_model->Entry(row);
    for (QAction *a : {MICut, MICopy, MIDelete})
        a->setEnabled(entry != nullptr);
    // Pasting is possible with rows kept in the window or with any text on the system clipboard;
    // which of the two is used is decided only when pasting.
    MIPaste->setEnabled(!m_clipboard.empty() || !QGuiApplication::clipboard()->text().isEmpty());
    MIInsert->setEnabled(true);
    for (QAction *a : {MIBookCrt, MIBookImp})
        a->setEnabled(entry != nullptr);
    MIBookRef->setEnabled(entry != nullptr && StoredBookChooser != nullptr);
    const bool book = entry && EntryHasBook(*entry);
    MIBookEdt->setEnabled(book);
    MIBookExp->setEnabled(book);
    bool excel = false;
    // Linking needs a book that is an Excel object, so the content is looked at only when the
    // entry has a book.
    if (book)
        excel = IsExcelObject(static_cast<TOLEContainerEx *>(entry->Container.get())->Content());
    MIExcelLnk->setEnabled(excel);
}

void TFrmXlsFdr::SelectionChanged()
{
    SetMenus();
    StatusBar->showMessage(m_model->StatusText(CursorRow()));
}

// ---------------------------------------------------------------- saving and closing

void TFrmXlsFdr::MISaveClick()
{
    if (!m_db)
        return;
    // What the cell editor holds is the user's too.
    Grid()->CommitPendingEdit();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_folder.Save(*m_db, m_workNo);
    } catch (...) {
        // The override cursor is a stack, so each set needs its restore on the error path as well.
        // The error goes on to the caller, and the save action stays enabled because its disabling
        // below is not reached.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // Runs only after a successful save.
    if (DesignModified)
        DesignModified();
    MISave->setEnabled(false);
}

void TFrmXlsFdr::closeEvent(QCloseEvent *event)
{
    // First of all, so that a text still in the cell editor counts as a change when the save
    // action is checked below.
    Grid()->CommitPendingEdit();
    // A book still open in the other program is taken back only while the folder is open.
    bool open = false;
    // One open book is enough for the question. The answer No, which is also the default, keeps
    // the window open.
    for (const auto &entry : m_folder.Rows)
        open = open || static_cast<TOLEContainerEx *>(entry->Container.get())->GetState() == osOpen;
    if (open && Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                                QStringLiteral("表計算プログラムで開いているブックがあります。\n"
                                               "これから保存する内容は取り込まれません。"
                                               "閉じてもよろしいですか？"),
                                MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
        event->ignore();
        return;
    }
    if (MISave->isEnabled()) {
        const MsgAnswer answer =
            Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                            QStringLiteral("データは更新されています。保存しますか？"),
                            MsgButtons::YesNoCancel, MsgAnswer::Cancel);
        if (answer == MsgAnswer::Cancel) {
            event->ignore();
            return;
        }
        // When saving fails the window stays open, so the changes are not lost. The answer No
        // falls through and closes without saving.
        if (answer == MsgAnswer::Yes) {
            try {
                MISaveClick();
            } catch (const EZQError &e) {
                ShowError(e.Message());
                event->ignore();
                return;
            }
        }
    }
    // Reached only when closing goes ahead; a cancelled close stores no placement.
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TFormEx::closeEvent(event);
}

void TFrmXlsFdr::keyPressEvent(QKeyEvent *event)
{
    // Escape does not close the folder past its question.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TFormEx::keyPressEvent(event);
}

// ---------------------------------------------------------------- the variable list

void TFrmXlsFdr::MIValLsViewClick()
{
    RunVariableList(false);
}

void TFrmXlsFdr::MIValLsPrintClick()
{
    RunVariableList(true);
}

// Writes the list of variables of the folder's entries into a book of its own and sends that to
// the printer or the preview. It works on the entries as they stand in memory, so changes not yet
// saved are in the list, including the text in the cell editor, which is committed first.
void TFrmXlsFdr::RunVariableList(bool printer)
{
    Grid()->CommitPendingEdit();
    std::vector<const TXlsFolderEntry *> entries;
    // Plain pointers into the folder's rows: they hold only as long as no row is removed while the
    // list is written.
    for (const auto &e : m_folder.Rows)
        entries.push_back(e.get());
    // Made at the first use and kept for later lists.
    if (!m_preview)
        m_preview = std::make_unique<TFrmPrn>(this);
    TStartInfo start{1, 1};
    try {
        TXlsCtrlJob job(this);
        if (printer) {
            TPrnDialog *dialog = m_preview->GetPrnDialog();
            dialog->Options = 0x0002;
            // The print dialog comes before the progress window, so cancelling it leaves nothing
            // to close.
            if (!dialog->Execute())
                return;
            start = dialog->GetPrnStartInfo();
        }
        job.SetProgressSteps(0, printer ? 2 : 1);
        job.ShowProgress(this);
        // Closes the progress on each way out, errors and early returns included. Declared after
        // the job, it runs while the job still exists.
        const auto closing = qScopeGuard([&job] { job.CloseProgress(); });
        const QString name = QStringLiteral("Excelフォルダ");
        TXlsPrnBook &book = job.Ctrl()->PrnBook();
        if (book.CreateBook(name, 0, 0) < 0)
            return;
        book.OpenBook(name, name);
        book.SelectBook(name);
        book.SetWriteSuppressed(false);
        // False ends the run before a form is added, so nothing is printed or previewed.
        if (!WriteVariableList(book, entries, &job.Ctrl()->Progress()))
            return;
        m_preview->AddForm(printer ? kPrnPrinter : kPrnPreview, m_preview->LastForm(),
                           QStringLiteral("Excelフォルダ変数一覧"));
        // Takes the form added above off again when the block is left, also when StartDoc refuses
        // or printing throws; otherwise the kept preview would gather one form per run.
        const auto remove = qScopeGuard([this] { m_preview->DeleteLastForm(); });
        if (m_preview->StartDoc() < 0)
            return;
        m_preview->PrintBook(book, &job.ProgressForm(), start);
        m_preview->EndDoc();
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
    Grid()->setFocus();
}

// ---------------------------------------------------------------- rows

void TFrmXlsFdr::PutRowsOnClipboard(const std::vector<int> &rows)
{
    // The cells go to the system clipboard for other programs; the rows with their books stay
    // in the window until the clipboard holds something else.
    m_clipText = m_model->RowsClipText(rows);
    QGuiApplication::clipboard()->setText(m_clipText);
}

void TFrmXlsFdr::MICutClick()
{
    // The text and the copies are taken before the rows are deleted, as afterwards the same row
    // numbers would mean other entries. The cursor's row is remembered for the same reason and set
    // again at the end.
    const std::vector<int> rows = SelectedRows();
    PutRowsOnClipboard(rows);
    m_clipboard = m_model->TakeCopies(rows, true);
    m_clipboardCut = true;
    const int current = CursorRow();
    if (m_model->DeleteEntries(rows) > 0)
        EnableSave();
    // The selection holds sheet row numbers, which after the deletion would point at the entries
    // that moved up.
    Grid()->GetSelectedRows()->Clear();
    GotoEntry(std::max(0, current));
    SetMenus();
}

void TFrmXlsFdr::MICopyClick()
{
    PutRowsOnClipboard(SelectedRows());
    m_clipboard = m_model->TakeCopies(SelectedRows(), false);
    m_clipboardCut = false;
    SetMenus();
}

void TFrmXlsFdr::MIPasteClick()
{
    const QString text = QGuiApplication::clipboard()->text();
    // The window's own rows are pasted only while the clipboard still has the text that went with
    // them. If another program has put different text there, that text is pasted into names and
    // memos instead. The same happens at a second paste after a cut, since the first one used up
    // the rows.
    if (m_clipboard.empty() || text != m_clipText) {
        // Cells copied in another program: names and memos from the current cell on.
        if (text.isEmpty())
            return;
        if (m_model->PasteCellText(std::max(0, CursorRow()), CursorCol(), text) > 0)
            EnableSave();
        SetMenus();
        return;
    }
    const std::vector<int> rows = SelectedRows();
    // The rows go in at the topmost selected row, or at the end when there is none.
    const int at = rows.empty() ? int(m_folder.Rows.size()) : rows.front();
    std::vector<std::unique_ptr<TXlsFolderEntry>> entries;
    // Cut rows are moved in themselves, which empties the window's clipboard. Copied rows are
    // copied once more, so that they can be pasted again and no two rows share an entry or a
    // container.
    if (m_clipboardCut) {
        entries = std::move(m_clipboard);
        m_clipboard.clear();
    } else {
        for (const auto &e : m_clipboard)
            entries.push_back(CopyFolderEntry(*e, false, m_folder.Containers()));
    }
    const int count = m_model->PasteEntries(at, std::move(entries));
    GotoEntry(at);
    TGridSelection *selected = Grid()->GetSelectedRows();
    selected->Clear();
    // Selects what was pasted, in sheet rows: with the first data row 2, two entries pasted at 3
    // select the rows 5 and 6.
    for (int i = 0; i < count; ++i)
        selected->Add(Work()->FirstDataRow() + at + i);
    Grid()->viewport()->update();
    EnableSave();
    SetMenus();
}

void TFrmXlsFdr::MIDeleteClick()
{
    const std::vector<int> rows = SelectedRows();
    // Checked before asking, so no question appears for a row without an entry.
    if (rows.empty() || !m_model->Entry(rows.front()))
        return;
    if (Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                        QStringLiteral("行を削除してもよろしいですか？"), MsgButtons::YesNo,
                        MsgAnswer::No) != MsgAnswer::Yes)
        return;
    const int current = CursorRow();
    if (m_model->DeleteEntries(rows) > 0)
        EnableSave();
    Grid()->GetSelectedRows()->Clear();
    GotoEntry(std::max(0, current));
    SetMenus();
}

void TFrmXlsFdr::MIInsertClick()
{
    const std::vector<int> rows = SelectedRows();
    // Inserts at the topmost selected row, else at the end. The cursor goes to the row the model
    // reports.
    const int row = m_model->InsertEntry(rows.empty() ? int(m_folder.Rows.size()) : rows.front());
    GotoEntry(row);
    EnableSave();
    SetMenus();
}

// ---------------------------------------------------------------- books

bool TFrmXlsFdr::AskReplaceBook(int row)
{
    const TXlsFolderEntry *entry = m_model->Entry(row);
    // With no book to lose there is nothing to ask, and the answer is yes. Otherwise only an
    // explicit Yes lets the caller replace the book.
    if (!entry || !EntryHasBook(*entry))
        return true;
    return Messages().Show(
               MsgKind::Warning, MsgCaption(MsgKind::Warning),
               QStringLiteral(
                   "現在組み込まれているExcelのオブジェクトが削除されますがよろしいですか？"),
               MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
}

bool TFrmXlsFdr::RunBook(int row)
{
    TOLEContainerEx *container = ContainerOf(row);
    if (!container)
        return false;
    // Starts the program that edits the book. The edited book does not come back here but later
    // through the container's OnDone signal, which calls BookTakenBack. A failure has been shown
    // to the user by the time false is returned.
    try {
        container->DoVerb(0);
    } catch (const EZQError &) {
        ShowError(QStringLiteral("このオブジェクトの作成元アプリケーションを起動出来ません。"));
        return false;
    }
    return true;
}

void TFrmXlsFdr::BookTakenBack(TOLEContainerEx *container)
{
    for (const auto &entry : m_folder.Rows) {
        // The entry is found by its container's address, as rows may have moved since the book was
        // opened. A container that no row of the folder holds, such as that of a row cut
        // meanwhile, changes nothing.
        if (entry->Container.get() != container)
            continue;
        entry->Changed = true;
        EnableSave();
        // Only an Excel book with links has values to read again. That waits for the timer, so the
        // container's signal handler is finished before the book is opened.
        if (entry->Links.Count() > 0 && IsExcelObject(container->Content())) {
            m_updateEntry = entry.get();
            m_folder.LinksChanged = true;
            ExcelVarUpdateTimer.start();
        }
        ResetRows();
        SelectionChanged();
        return;
    }
}

void TFrmXlsFdr::MIBookCrtClick()
{
    const int row = CurrentRow();
    TXlsFolderEntry *entry = m_model->Entry(row);
    if (!entry || !AskReplaceBook(row))
        return;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The new book is made before the old one is cleared, so an error in making it leaves the
        // entry as it was. The links go with the old book, whose cells they pointed to.
        const QByteArray stream = ExcelObjectStream(NewExcelBook(), entry->Name);
        entry->Container->ClearContent();
        entry->Links.Clear();
        entry->Container->LoadFromStreamEx(stream, 1);
        QApplication::restoreOverrideCursor();
    } catch (const EZQError &e) {
        QApplication::restoreOverrideCursor();
        ShowError(e.Message());
        return;
    }
    entry->Changed = true;
    EnableSave();
    ResetRows();
    // Opens the new book for editing at once. The entry is already marked as changed, so the empty
    // book is saved even if the program does not start.
    RunBook(row);
    SelectionChanged();
}

void TFrmXlsFdr::MIBookEdtClick()
{
    const int row = CurrentRow();
    const TXlsFolderEntry *entry = m_model->Entry(row);
    if (!entry)
        return;
    if (!EntryHasBook(*entry)) {
        ShowError(kNoBook);
        return;
    }
    RunBook(row);
}

void TFrmXlsFdr::MIBookImpClick()
{
    const int row = CurrentRow();
    TXlsFolderEntry *entry = m_model->Entry(row);
    if (!entry || !AskReplaceBook(row))
        return;
    // The file is chosen only after the user agreed to lose the present book; cancelling the
    // choice still keeps it.
    QFileDialog dialog(this, QStringLiteral("インポート"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Excel ブック (*.xlsx *.xlsm *.xls)"),
                           QStringLiteral("すべてのファイル (*)")});
    LoadDefaultOptions();
    dialog.setDirectory(FolderOrMyDocuments(GlobalSettings.DefXlsImpFolder));
    const QString file = ChooseFile(dialog);
    if (file.isEmpty())
        return;
    QByteArray stream;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The whole file is read before the container is touched, so an unreadable file costs
        // nothing.
        stream = ExcelObjectStreamFromFile(file);
        QApplication::restoreOverrideCursor();
    } catch (const EZQError &e) {
        // The entry keeps its book.
        QApplication::restoreOverrideCursor();
        ShowError(e.Message());
        return;
    }
    entry->Container->ClearContent();
    entry->Container->LoadFromStreamEx(stream, 1);
    const QString name = QFileInfo(file).fileName();
    // A file of the same name counts as a new state of the same book and keeps its links without a
    // question. For another name the user decides, and No, the default, keeps them.
    if (name != entry->FileName) {
        if (entry->Links.Count() > 0 &&
            Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                            QStringLiteral("設定済みの変数リンクをクリアしますか？"),
                            MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes)
            entry->Links.Clear();
        entry->FileName = name;
    }
    // Only a blank name is filled in. The base name runs up to the last dot, so "a.v2.xlsx" gives
    // "a.v2", and it is cut to 40 characters.
    if (entry->Name.trimmed().isEmpty())
        entry->Name = QFileInfo(file).completeBaseName().left(40);
    // Links that were kept still hold the values of the previous book, so they are read again from
    // the new one when the timer fires.
    if (entry->Links.Count() > 0) {
        m_updateEntry = entry;
        m_folder.LinksChanged = true;
        ExcelVarUpdateTimer.start();
    }
    // The folder is remembered only after a successful import and is where the next import starts.
    GlobalSettings.DefXlsImpFolder = QFileInfo(file).absolutePath();
    SaveDefaultOptions();
    entry->Changed = true;
    EnableSave();
    ResetRows();
    SelectionChanged();
}

void TFrmXlsFdr::MIBookExpClick()
{
    const int row = CurrentRow();
    TOLEContainerEx *container = ContainerOf(row);
    if (!container || !container->Content().HasObject()) {
        ShowError(kNoBook);
        return;
    }
    const TXlsFolderEntry *entry = m_model->Entry(row);
    const QByteArray book = container->Content().ObjectInfo().Document;
    // The extension follows the kind found in the book's bytes. If none is recognised, the
    // container's own extension is used without its dot, ".xls" becoming "xls".
    const QString ext = TLinkBook::BookKindOf(book).isEmpty() ? container->GetObjectFileExt().mid(1)
                                                              : TLinkBook::BookKindOf(book);
    QFileDialog dialog(this, QStringLiteral("エクスポート"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(ext);
    dialog.setNameFilters({QStringLiteral("Excel ブック (*.%1)").arg(ext)});
    dialog.setDirectory(FolderOrMyDocuments(QString()));
    QString base =
        entry->FileName.isEmpty() ? entry->Name : QFileInfo(entry->FileName).completeBaseName();
    // Takes out the characters that Windows does not allow in file names: "A/B:1" becomes "AB1".
    // If nothing is left, the name is "book".
    base.remove(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")));
    dialog.selectFile((base.isEmpty() ? QStringLiteral("book") : base) + u'.' + ext);
    const QString file = ChooseFile(dialog);
    if (file.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves an existing file of that name as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(book) != book.size() || !CommitSaveFile(out))
        ShowError(QStringLiteral("ファイル\"%1\"に書き込めません。").arg(file));
}

void TFrmXlsFdr::MIBookRefClick()
{
    const int row = CurrentRow();
    TXlsFolderEntry *entry = m_model->Entry(row);
    if (!entry || !m_db || !StoredBookChooser || !AskReplaceBook(row))
        return;
    // Nothing has been cleared yet, so leaving the choice without a book keeps the entry's present
    // one.
    const std::optional<TStoredChoice> choice = StoredBookChooser(this);
    if (!choice)
        return;
    try {
        entry->Container->ClearContent();
        entry->Links.Clear();
        // The row keeps its own key: the book becomes this design's.
        if (!ReadStoredBook(*m_db, choice->KojiCode, choice->Key, *entry))
            return;
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return;
    }
    entry->Changed = true;
    EnableSave();
    ResetRows();
    SelectionChanged();
}

void TFrmXlsFdr::MIExcelLnkClick()
{
    const int row = CurrentRow();
    TXlsFolderEntry *entry = m_model->Entry(row);
    TOLEContainerEx *container = ContainerOf(row);
    if (!entry || !container || !IsExcelObject(container->Content()))
        return;
    // The imported file's name identifies the book to the dialog; a book that did not come from a
    // file goes by the entry's name.
    const QString name = entry->FileName.isEmpty() ? entry->Name : entry->FileName;
    TFrmLnkXlsLst dialog(this);
    dialog.FileChooser = FileChooser;
    // The dialog gets a function and not an opened book, so it opens the book when it needs it.
    // The links are handed over by pointer, so the dialog works on the entry's own.
    dialog.Execute([container, name] { return OpenObjectBook(container->Content(), name); },
                   &entry->Links, m_textValues);
    if (!LinkListRunner(dialog))
        return;
    m_folder.LinksChanged = true;
    entry->Changed = true;
    EnableSave();
    SelectionChanged();
}

void TFrmXlsFdr::ExcelVarUpdateTimerTimer()
{
    ExcelVarUpdateTimer.stop();
    // Taken out and reset first, so the pointer is not kept beyond this call.
    TXlsFolderEntry *entry = m_updateEntry;
    m_updateEntry = nullptr;
    bool known = false;
    // In the time since the timer started the row may have been deleted or cut. The pointer is
    // therefore only compared with the present rows and not followed until it is found; null
    // matches none of them.
    for (const auto &e : m_folder.Rows)
        known = known || e.get() == entry;
    if (!known)
        return;
    auto *container = static_cast<TOLEContainerEx *>(entry->Container.get());
    if (!container->Content().HasObject()) {
        ShowError(kNoBook);
        return;
    }
    try {
        TWaitScope wait(this, QStringLiteral("処理中"),
                        QStringLiteral("変数リストを更新しています。"));
        // Opens the book from the container's content and reads the values into the entry's links.
        // The wait message goes away with the block, also on an error.
        auto book = OpenObjectBook(container->Content(), entry->FileName);
        ReadLinkValues(*book, entry->Links, m_textValues);
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
    entry->Changed = true;
    EnableSave();
}

} // namespace zq
