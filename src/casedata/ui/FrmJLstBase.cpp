/*
 * Shows departments in an upper grid and the jobs of the selected department in a lower one, and
 * lets the user edit, import and save them. The registry holds the data; the form keeps lists of
 * pointers to the displayed entries, in grid order, to translate a cursor row into an entry. An
 * edit changes the registry first, then marks the window as modified and refills the grids,
 * departments before jobs. Setup has to run before the window is used, because it creates the
 * registry and the sheets. Saving and closing first commit a name that is still being typed.
 */
#include "casedata/ui/FrmJLstBase.h"

#include "casedata/CaseRegistrationRun.h"
#include "casedata/ui/CaseGrid.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/HelpMenu.h"
#include "controls/ui/ImageLists.h"
#include "database/DbZQ.h"
#include "foundation/CommandGuard.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageService.h"
#include "foundation/SettingsStorage.h"
#include "foundation/SystemServices.h"
#include "foundation/TextFile.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "foundation/ui/WindowUtil.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FolderPalette.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace zq {

namespace {

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

const char *const kFilter = "入力データリスト (*.xls *.xlsx);;数量計算ファイル形式 (*.zqd *.ZQD)";

// "YYYY/MM/DD" of a stored "YYYYMMDD"; any other text as it stands.
QString ShownDate(const QString &ymd)
{
    const QDate d = QDate::fromString(ymd, QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : ymd;
}

// The status bar of a run: a progress bar in a 180-pixel panel, then the text.
class TStatusRunHost : public ICaseRunHost
{
public:
    // The two widgets sit in the status bar for as long as this object lives, so it is created for
    // one run and destroyed with it.
    explicit TStatusRunHost(QStatusBar &bar)
        : m_bar(bar)
        , m_progress(new QProgressBar(&bar))
        , m_text(new QLabel(&bar))
    {
        m_progress->setRange(0, 100);
        m_progress->setValue(0);
        m_progress->setTextVisible(false);
        m_progress->setFixedWidth(180);
        bar.addWidget(m_progress);
        bar.addWidget(m_text, 1);
        m_progress->show();
        m_text->show();
    }
    // Takes the widgets out of the bar before deleting them, which leaves the bar as it was before
    // the run.
    ~TStatusRunHost() override
    {
        m_bar.removeWidget(m_progress);
        m_bar.removeWidget(m_text);
        delete m_progress;
        delete m_text;
    }
    TStatusRunHost(const TStatusRunHost &) = delete;
    TStatusRunHost &operator=(const TStatusRunHost &) = delete;
    void SetProgress(int percent) override
    {
        m_progress->setValue(percent);
        // The run keeps the event loop busy, so the bar is painted at once instead of waiting for
        // a paint event.
        m_progress->repaint();
    }
    void SetStatusText(const QString &text) override
    {
        m_text->setText(text);
        m_bar.repaint();
        // Lets pending paints through during the run but holds back clicks and keys, which could
        // otherwise start another command on the same data.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QStatusBar &m_bar;
    QProgressBar *m_progress;
    QLabel *m_text;
};

constexpr TCaseGridColumn kJBMColumns[] = {{u"部門名", 20}, {u"登録数", 8}};
// The order has to match the list of texts in FillJGM, whose loop also counts these eleven
// columns.
constexpr TCaseGridColumn kJGMColumns[] = {
    {u"業務名", 30},     {u"地先名", 24},   {u"事業区分名", 16}, {u"工事区分名", 16},
    {u"都道府県名", 10}, {u"地区名", 10},   {u"事務所名", 10},   {u"適用年月日", 10},
    {u"工期(自)", 10},   {u"工期(至)", 10}, {u"変更回数", 8}};

} // namespace

// Creates the controls, menus and connections but loads no data; the grids get their sheets in
// Setup.
TFrmJLstBase::TFrmJLstBase(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmJLstBase"));
    setWindowTitle(U("積算条件事例データ登録"));
    setWindowIcon(ControlsIcon(QStringLiteral("database-save")));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setMinimumSize(800, 400);

    const TFormBars bars = AddFormBars(this);
    QVBoxLayout *layout = bars.Layout;
    ToolBar = bars.Tools;

    const auto button = [this](const char *caption, const QIcon &icon) {
        auto *b = new QPushButton(icon, U(caption), this);
        // Otherwise Enter could press one of these buttons in a dialog, although the grids use it
        // to move the cursor.
        b->setAutoDefault(false);
        return b;
    };
    const QList<QIcon> &menuImages = ResImages(TResImageList::ImgMenu);
    BtnRowAdd = button("行追加", ControlsIcon(QStringLiteral("insert")));
    BtnRowDel = button("行削除", ControlsIcon(QStringLiteral("delete")));
    BtnUp = button("上へ", menuImages.value(43));
    BtnDown = button("下へ", menuImages.value(44));
    BtnJGMAdd = button("業務追加", ControlsIcon(QStringLiteral("import")));
    BtnJGMDel = button("業務削除", ControlsIcon(QStringLiteral("delete")));

    auto *splitter = new QSplitter(Qt::Vertical, this);
    auto *upper = new QGroupBox(U("部門"), splitter);
    auto *upperLayout = new QHBoxLayout(upper);
    Book_JBM = new TDesignSpred(upper);
    Book_JBM->setObjectName(QStringLiteral("Book_JBM"));
    upperLayout->addWidget(Book_JBM, 1);
    auto *upperButtons = new QVBoxLayout;
    for (QPushButton *b : {BtnRowAdd, BtnRowDel, BtnUp, BtnDown})
        upperButtons->addWidget(b);
    upperButtons->addStretch(1);
    upperLayout->addLayout(upperButtons);
    auto *lower = new QGroupBox(U("業務"), splitter);
    auto *lowerLayout = new QHBoxLayout(lower);
    Book_JGM = new TDesignSpred(lower);
    Book_JGM->setObjectName(QStringLiteral("Book_JGM"));
    lowerLayout->addWidget(Book_JGM, 1);
    auto *lowerButtons = new QVBoxLayout;
    for (QPushButton *b : {BtnJGMAdd, BtnJGMDel})
        lowerButtons->addWidget(b);
    lowerButtons->addStretch(1);
    lowerLayout->addLayout(lowerButtons);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);
    StatusBar = new QStatusBar(this);
    layout->addWidget(StatusBar);
    resize(1000, 600);

    // Needs the tool bar and the status bar to exist already, because the view actions are
    // connected to them.
    BuildMenus();
    connect(BtnRowAdd, &QPushButton::clicked, this, &TFrmJLstBase::BtnRowAddClick);
    connect(BtnRowDel, &QPushButton::clicked, this, &TFrmJLstBase::BtnRowDelClick);
    connect(BtnUp, &QPushButton::clicked, this, &TFrmJLstBase::BtnUpClick);
    connect(BtnDown, &QPushButton::clicked, this, &TFrmJLstBase::BtnDownClick);
    connect(BtnJGMAdd, &QPushButton::clicked, this, &TFrmJLstBase::BtnJGMAddClick);
    connect(BtnJGMDel, &QPushButton::clicked, this, &TFrmJLstBase::BtnJGMDelClick);
    // The grid is compared because the signal reports which one was edited, and only the
    // department sheet's names may be changed here.
    connect(Book_JBM, &TDesignSpred::OnSetEditText, this,
            [this](TDesignGrid *grid, int col, int row, const QString &value, bool &) {
                if (grid == GridJBM())
                    JBMSetEditText(col, row, value);
            });
    connect(Book_JBM, &TDesignSpred::OnSelectionChange, this,
            [this](TDesignGrid *) { JBMSelectionChanged(); });

    // The file dialog, the Shift test and the log display are held as replaceable functions, and
    // the handlers check them for being empty before the call.
    FileChooser = [](QFileDialog &dialog) {
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    };
    ShiftHeld = [] { return QApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); };
    LogShower = ShowInExplorer;
    // The result is kept for ShowOver, which centres the window on its owner when no stored
    // position was restored.
    m_placementLoaded = LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true);
    if (!m_placementLoaded)
        CenterOnWorkArea();
}

TFrmJLstBase::~TFrmJLstBase()
{
    // The sheets point to the head records in m_heads. Members are destroyed before the child
    // widgets, so the books must let go of their sheets here, while those records still exist.
    Book_JBM->Clear();
    Book_JGM->Clear();
}

void TFrmJLstBase::BuildMenus()
{
    const auto action = [this](const char *caption, const char *icon) {
        auto *a = new QAction(U(caption), this);
        if (icon)
            a->setIcon(ControlsIcon(QString::fromLatin1(icon)));
        return a;
    };
    MIPut_JLST = action("事例データ登録", "database-save");
    // The menu and the tool bar share one action, so enabling or disabling it affects both.
    TBPut_JLST = MIPut_JLST;
    MIClose = action("閉じる(&C)", "exit");
    MIToolBar = action("ツールバー(&T)", "toolbar");
    MIStatusBar = action("ステータスバー(&B)", "statusbar");
    MIDispWEC = action("除外する用語", "list");
    for (QAction *a : {MIToolBar, MIStatusBar}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    auto *bar = qobject_cast<QMenuBar *>(layout()->menuBar());
    QMenu *file = bar->addMenu(U("ファイル(&F)"));
    file->addAction(MIPut_JLST);
    file->addSeparator();
    file->addAction(MIClose);
    QMenu *view = bar->addMenu(U("表示(&V)"));
    view->addActions({MIToolBar, MIStatusBar});
    view->addSeparator();
    view->addAction(MIDispWEC);
    const THelpItems help = AddHelpMenu(bar, this, QString(), true);
    ToolBar->addAction(MIPut_JLST);
    ToolBar->addSeparator();
    AddHelpToolButton(ToolBar, help.Topic);
    connect(MIPut_JLST, &QAction::triggered, this, &TFrmJLstBase::MIPutClick);
    connect(MIClose, &QAction::triggered, this, &QWidget::close);
    connect(MIToolBar, &QAction::toggled, ToolBar, &QWidget::setVisible);
    connect(MIStatusBar, &QAction::toggled, StatusBar, &QWidget::setVisible);
    // Saving stays unavailable until SetModified reports a change.
    MIPut_JLST->setEnabled(false);
}

TDesignGrid *TFrmJLstBase::GridJBM() const
{
    return Book_JBM->WorkGrid();
}

TDesignGrid *TFrmJLstBase::GridJGM() const
{
    return Book_JGM->WorkGrid();
}

void TFrmJLstBase::Setup(TDbZQ &db)
{
    // The address is kept for later imports, so the database object must outlive the window.
    m_db = &db;
    m_registry = std::make_unique<TCaseRegistry>(db);
    TWaitCursor busy;
    BuildCaseGrid(*Book_JBM, U("事例_部門"), kJBMColumns, m_heads[0]);
    BuildCaseGrid(*Book_JGM, U("事例_業務"), kJGMColumns, m_heads[1]);
    {
        TSheet &jbm = *GridJBM()->Sheet();
        // The department buttons act on the cursor row, so selecting columns, rows or several
        // cells is switched off.
        jbm.Options = TSheetOptions(jbm.Options & ~(tsColsSelect | tsRowsSelect | tsMultiSelect));
        // Department names are typed in column 1.
        jbm.GetColRecord(1, 1)->DefCell->Protect = 0;
        TCellObj *name = jbm.CellForWrite(1, 2);
        name->InputLength = 40;
        name->FontSize = 10;
        jbm.CellForWrite(2, 2)->FontSize = 10;
        TSheet &jgm = *GridJGM()->Sheet();
        // Row selection stays available here, because several jobs can be deleted at once.
        jgm.Options = TSheetOptions(jgm.Options & ~(tsColsSelect | tsAutoRowsInsert));
    }
    LoadCases(true);
    // Filling the grids is not an edit, so the flag is cleared after the first load.
    SetModified(false);
}

int TFrmJLstBase::ShowOver(QWidget *owner)
{
    if (!m_placementLoaded)
        CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmJLstBase::LoadCases(bool placeCursor)
{
    Registry().LoadCases();
    // Forgets the department shown before the load, so that a later selection change is not
    // compared with an outdated pointer.
    m_lastDepartment = nullptr;
    RefreshGrids(placeCursor);
}

TJBMItem *TFrmJLstBase::SelectedDepartment() const
{
    const int row = DepartmentRow();
    return row >= 0 && row < int(m_jbmRows.size()) ? m_jbmRows[size_t(row)] : nullptr;
}

// The index of the cursor's department in m_jbmRows, or -1 before Setup, on the heading, or on the
// placeholder line. With data starting in row 2, cursor row 4 gives index 2.
int TFrmJLstBase::DepartmentRow() const
{
    if (!m_registry || !GridJBM()->Sheet())
        return -1;
    const int row = GridJBM()->Row() - GridJBM()->Sheet()->FirstDataRow();
    return row >= 0 && row < int(m_jbmRows.size()) ? row : -1;
}

// Keeps the flag and the save command in step, so changes to the flag should go through here.
void TFrmJLstBase::SetModified(bool value)
{
    m_modified = value;
    MIPut_JLST->setEnabled(value);
}

void TFrmJLstBase::EnableEditButtons(bool value)
{
    for (QPushButton *b : {BtnRowAdd, BtnRowDel, BtnUp, BtnDown, BtnJGMAdd, BtnJGMDel})
        b->setEnabled(value);
}

void TFrmJLstBase::RefreshGrids(bool placeCursor)
{
    // The departments come first, because FillJGM looks up the selected one in the list this call
    // rebuilds.
    FillJBM(placeCursor);
    FillJGM(placeCursor);
}

void TFrmJLstBase::FillJBM(bool placeCursor)
{
    TDesignGrid &grid = *GridJBM();
    TSheet &work = *grid.Sheet();
    const TJBMLink &shown = Registry().Displayed();
    // Entry i belongs to grid row first + i. The list is renewed before rows or cursor change,
    // since the selection handler reads it.
    m_jbmRows.assign(shown.begin(), shown.end());
    const int first = work.FirstDataRow();
    // A protected first name cell means the placeholder line was showing. This must be read before
    // the loop below sets the protection anew.
    const bool wasProtected = work.CellForWrite(1, first)->Protect != 0;
    FitCaseRows(work, int(m_jbmRows.size()));
    const bool empty = m_jbmRows.empty();
    // An empty list still takes one pass, which writes the placeholder and locks its name cell
    // against typing.
    for (int i = 0; i < std::max(1, int(m_jbmRows.size())); ++i) {
        const TJBMItem *d = empty ? nullptr : m_jbmRows[size_t(i)];
        SetCaseText(work, 1, first + i, d ? d->VBUMONNAME : U("≪部門が見つかりません≫"));
        SetCaseText(work, 2, first + i,
                    d ? U("%1件").arg(TCaseRegistry::DisplayedJobs(*d).Count()) : QString());
        work.CellForWrite(1, first + i)->Protect = empty ? CellCode::PrAll : 0;
        work.CellForWrite(2, first + i)->Protect = CellCode::PrAll;
    }
    // The cursor is also placed anew when the list changes between empty and filled. Going through
    // column 2 makes the step to column 1 a real move even if the cursor was already there.
    if (placeCursor || wasProtected != empty) {
        grid.GotoCell(2, first);
        grid.GotoCell(1, first);
    }
    Book_JBM->UpdateGrids(7);
}

void TFrmJLstBase::FillJGM(bool placeCursor)
{
    TDesignGrid &grid = *GridJGM();
    TSheet &work = *grid.Sheet();
    TJBMItem *department = SelectedDepartment();
    // Records whose jobs are showing, so that JBMSelectionChanged can skip a refill for the same
    // department.
    m_lastDepartment = department;
    m_jgmRows.clear();
    if (department) {
        // Without a selected department the list stays empty and the grid shows its placeholder
        // line.
        const TJGMLink &jobs = TCaseRegistry::DisplayedJobs(*department);
        m_jgmRows.assign(jobs.begin(), jobs.end());
    }
    const int first = work.FirstDataRow();
    FitCaseRows(work, int(m_jgmRows.size()));
    for (int i = 0; i < std::max(1, int(m_jgmRows.size())); ++i) {
        const TJGMItem *j = m_jgmRows.empty() ? nullptr : m_jgmRows[size_t(i)];
        const QStringList texts = j ? QStringList{j->VGYOUMUNAME,
                                                  j->VGYOUMUTISAKI,
                                                  j->VJIGYOKUBN,
                                                  j->VKOUJIKUBN,
                                                  j->VKENNAME,
                                                  j->VCHIKUNAME,
                                                  j->VJIMUSYONAME,
                                                  ShownDate(j->CBUGAKYMD),
                                                  ShownDate(j->CKOKIS),
                                                  ShownDate(j->CKOKIE),
                                                  U("第%1回").arg(j->DUPCOUNT)}
                                    : QStringList{U("≪業務が見つかりません≫")};
        // value() gives an empty text past the end of the list, so the one-entry placeholder also
        // clears columns 2 to 11 of its row.
        for (int c = 1; c <= 11; ++c) {
            SetCaseText(work, c, first + i, texts.value(c - 1));
            work.CellForWrite(c, first + i)->Protect = CellCode::PrAll;
        }
    }
    if (placeCursor) {
        grid.GotoCell(2, first);
        grid.GotoCell(1, first);
    }
    Book_JGM->UpdateGrids(7);
}

// The common end of adding, deleting and moving a department; cursorRow is the index the cursor
// should have afterwards.
void TFrmJLstBase::AfterDepartmentEdit(int cursorRow)
{
    SetModified(true);
    RefreshGrids(false);
    if (!m_jbmRows.empty()) {
        const int first = GridJBM()->Sheet()->FirstDataRow();
        // The index is limited to the new list: deleting the last of three departments passes 2,
        // which becomes 1.
        GridJBM()->GotoCell(1, first + std::clamp(cursorRow, 0, int(m_jbmRows.size()) - 1));
    }
    // RefreshGrids filled the jobs for the old cursor position, so they are filled again now that
    // the cursor has moved.
    FillJGM(false);
}

void TFrmJLstBase::BtnRowAddClick()
{
    GridJBM()->setFocus();
    // With no department under the cursor the result is -1, and index 0 is used so that the first
    // department can be added to an empty list.
    const int row = std::max(0, DepartmentRow());
    Registry().AddDepartment(row);
    AfterDepartmentEdit(row);
}

void TFrmJLstBase::BtnRowDelClick()
{
    GridJBM()->setFocus();
    const int row = DepartmentRow();
    if (row < 0)
        return;
    Registry().DeleteDepartment(row);
    AfterDepartmentEdit(row);
}

void TFrmJLstBase::BtnUpClick()
{
    GridJBM()->setFocus();
    const int row = DepartmentRow();
    // The cursor follows the moved department. If MoveDepartment reports no move, nothing is
    // refreshed and the window is not marked as modified.
    if (row > 0 && Registry().MoveDepartment(row, -1))
        AfterDepartmentEdit(row - 1);
}

void TFrmJLstBase::BtnDownClick()
{
    GridJBM()->setFocus();
    const int row = DepartmentRow();
    if (row >= 0 && Registry().MoveDepartment(row, 1))
        AfterDepartmentEdit(row + 1);
}

void TFrmJLstBase::JBMSetEditText(int col, int row, const QString &value)
{
    const int index = row - GridJBM()->Sheet()->FirstDataRow();
    if (col != 1)
        return;
    // A row without a department, such as the placeholder line, has nothing to rename; the beep
    // tells the user that the entry was not taken.
    if (index < 0 || index >= int(m_jbmRows.size())) {
        QApplication::beep();
        return;
    }
    // The grid already holds the typed text, so only the registry and the modified flag need
    // updating.
    Registry().RenameDepartment(index, value);
    SetModified(true);
}

void TFrmJLstBase::JBMSelectionChanged()
{
    // Moving between the cells of one department changes nothing below, so the jobs are refilled
    // only for a different one. The registry test covers signals that arrive before Setup has
    // finished.
    if (m_registry && SelectedDepartment() != m_lastDepartment)
        FillJGM(false);
}

void TFrmJLstBase::BtnJGMDelClick()
{
    TJBMItem *department = SelectedDepartment();
    if (!department || m_jgmRows.empty())
        return;
    TDesignGrid &grid = *GridJGM();
    const int first = grid.Sheet()->FirstDataRow();
    std::vector<TJGMItem *> jobs;
    // Translates a grid row into a job and passes over rows without one, such as the heading.
    const auto take = [&](int row) {
        const int index = row - first;
        if (index >= 0 && index < int(m_jgmRows.size()))
            jobs.push_back(m_jgmRows[size_t(index)]);
    };
    // Selected rows take precedence over the cursor row. They are collected before the selection
    // is cleared, since the list is read from it.
    if (grid.HasSelectedRows()) {
        const TGridSelection &rows = *grid.GetSelectedRows();
        for (int i = 0; i < rows.GetCount(); ++i)
            take(rows.GetItem(i));
        grid.ClearSelection();
    } else {
        take(grid.Row());
    }
    if (jobs.empty())
        return;
    Registry().DeleteJobs(*department, jobs);
    SetModified(true);
    // The refill also replaces m_jgmRows, which still points to the deleted jobs until then.
    RefreshGrids(false);
}

// Fills files and returns whether there is anything to register. Holding Shift as the dialog
// closes turns the choice into a search of the whole folder tree, even when the dialog was
// cancelled.
bool TFrmJLstBase::SelectCaseFiles(QStringList &files)
{
    QFileDialog dialog(this, U("事例データとして登録する設計書ファイルを選択してください。"));
    dialog.setNameFilter(U(kFilter));
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    LoadDefaultOptions();
    dialog.setDirectory(FolderOrMyDocuments(GlobalSettings.DefRenIOFolder));
    const QStringList chosen = FileChooser ? FileChooser(dialog) : QStringList();
    files.clear();
    if (ShiftHeld && ShiftHeld()) {
        // Every file of the chosen filter's extensions below the dialog's folder.
        const QString pattern = dialog.selectedNameFilter().toLower();
        const bool every = pattern.contains(QStringLiteral("*.*"));
        // The folder of the first chosen file is searched, or the folder the dialog was showing
        // when nothing was chosen.
        const QString folder =
            chosen.isEmpty() ? dialog.directory().path() : QFileInfo(chosen.front()).path();
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            const QString ext = info.suffix().toLower();
            if (every || (!ext.isEmpty() && pattern.contains(QStringLiteral("*.") + ext)))
                files << info.filePath();
        }
        // The directory iterator promises no order, so sorting makes the registration order
        // repeatable.
        files.sort();
        return !files.isEmpty();
    }
    if (chosen.isEmpty())
        return false;
    files = chosen;
    // The folder is remembered for an ordinary choice; a folder search returns before this point.
    GlobalSettings.DefRenIOFolder = QFileInfo(chosen.front()).absolutePath();
    SaveDefaultOptions();
    return true;
}

void TFrmJLstBase::BtnJGMAddClick()
{
    QStringList files;
    if (!SelectCaseFiles(files))
        return;
    // All files are checked before the first is registered, so a missing one stops the command
    // with nothing added.
    for (const QString &file : files)
        if (!QFileInfo::exists(file)) {
            ShowWarning(U("ファイルが見つかりません。\r\n[%1]\r\n"
                          "ファイルの指定数が多い場合には選択数を減らしてください。")
                            .arg(file));
            return;
        }
    const bool batch = files.size() >= kCaseBatchFiles;
    if (batch)
        ShowInfo(U("ファイルの指定数が10以上指定されしまた。\r\n一括処理を行います。"));
    if (!CommandGuard().Enter())
        return;
    int registered = 0;
    QStringList log;
    QString failure;
    {
        // The inner block ends the wait cursor, the button lock and the status bar display before
        // any message is shown.
        TWaitCursor busy;
        EnableEditButtons(false);
        const auto enable = qScopeGuard([this] { EnableEditButtons(true); });
        TStatusRunHost host(*StatusBar);
        TCaseRegistrationRun run(*m_db, Registry(), host);
        run.Department = SelectedDepartment();
        run.Batch = batch;
        try {
            registered = run.RegisterFiles(files);
        } catch (...) {
            // The error text is kept and shown later, so the log and the jobs registered up to
            // that point are still dealt with.
            failure = CurrentErrorText();
        }
        log = run.Log;
    }
    // Needed after a failure too, because the model may already have gained jobs that the grids do
    // not show.
    RefreshGrids(false);
    // Jobs registered before a failure stay in the model, so the window counts as modified.
    if (registered > 0 || !failure.isEmpty())
        SetModified(true);
    if (!failure.isEmpty())
        ShowError(failure);
    else if (registered > 0)
        ShowInfo(U("業務を追加しました。"));
    if (log.isEmpty())
        return;
    // The log is written for successful and failed runs alike, as long as it has lines. If writing
    // fails there is no file to show, so the handler stops after the message.
    try {
        WriteResultLog(log);
    } catch (...) {
        ShowError(CurrentErrorText());
        return;
    }
    if (LogShower)
        LogShower(TCaseRegistrationRun::ResultLogFileName());
}

void TFrmJLstBase::MIPutClick()
{
    if (!CommandGuard().Enter())
        return;
    // A name typed and not entered is saved with the others.
    GridJBM()->CommitPendingEdit();
    if (Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                        U("事例データの変更または登録結果を保存します。\r\nよろしいですか？"),
                        MsgButtons::YesNo, MsgAnswer::Yes) != MsgAnswer::Yes)
        return;
    {
        TWaitCursor busy;
        EnableEditButtons(false);
        const auto enable = qScopeGuard([this] { EnableEditButtons(true); });
        try {
            Registry().Save();
        } catch (...) {
            const QString message = CurrentErrorText();
            // The message should appear with the normal cursor. The wait cursor is set again
            // afterwards because TWaitCursor takes one off when the block ends, and the two have
            // to balance.
            QApplication::restoreOverrideCursor();
            ShowError(message);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // The modified flag stays set after a failed save, so the user can try again and is
            // still asked before closing.
            return;
        }
        // The remembered department is dropped before the refill, so no pointer from before the
        // save is used for comparison.
        m_lastDepartment = nullptr;
        RefreshGrids(false);
        SetModified(false);
    }
    Messages().Show(MsgKind::Information, MsgCaption(MsgKind::Information),
                    U("事例データを保存しました。"), MsgButtons::Ok, MsgAnswer::Ok);
}

bool TFrmJLstBase::CanClose()
{
    // A name typed and not entered counts as a change.
    GridJBM()->CommitPendingEdit();
    // An unchanged window closes without a question. Otherwise No is the preset answer, so a hasty
    // Enter does not discard the changes.
    return !m_modified || Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning),
                                          U("事例データの変更または登録結果は破棄されます。\r\n"
                                            "終了してもよろしいですか？"),
                                          MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
}

// QDialog's close handling calls reject() itself. The flag tells that call from Escape; without
// it, reject() would call close() again and repeat the question.
void TFrmJLstBase::reject()
{
    // Escape closes as 閉じる does, with its question.
    if (m_closing)
        TFormEx::reject();
    else
        close();
}

void TFrmJLstBase::closeEvent(QCloseEvent *event)
{
    if (!CanClose()) {
        event->ignore();
        return;
    }
    // The position is stored only once the user has agreed to close, and before the base class
    // takes the window down.
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    m_closing = true;
    // Clears the flag however the base handler ends, so that Escape asks again if the window is
    // shown another time.
    const auto reset = qScopeGuard([this] { m_closing = false; });
    TFormEx::closeEvent(event);
}

} // namespace zq
