/*
 * Runs a modal window that picks registered cases comparable to the current design and writes a
 * check list workbook about them. Setup opens the session and fills the window from it, Execute
 * then shows it; the session owns the job list, and the grid only displays it through a row model.
 * The filter boxes are read into a filter record, the extraction refills the job list, and
 * ShowJobs copies it into the sheet, so ShowJobs has to follow whatever changes that list. Double
 * clicks mark jobs, and the export judges the marked ones just before writing them.
 */
#include "casedata/ui/FrmJSimBase.h"

#include "casedata/CaseCheckBook.h"
#include "casedata/CaseJudgeBook.h"
#include "casedata/ui/CaseGrid.h"
#include "casedata/ui/FrmSekSupChkLst.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmVersion.h"
#include "controls/ui/HelpMenu.h"
#include "database/DbZQ.h"
#include "foundation/CommandGuard.h"
#include "foundation/DateUtil.h"
#include "foundation/IniFile.h"
#include "foundation/MessageService.h"
#include "foundation/ZQResource.h"
#include "output/ExcelPresence.h"
#include "output/XlsCtrl.h"
#include "output/ui/DesignPrintOut.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QScopeGuard>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq {

namespace {

// First entry of the prefecture, district and office boxes. It is added without item data, and the
// code recognises it by that missing data, not by this text, so real entries must carry some data.
const QString kNotChosen = QStringLiteral("(指定しない)");

// "YYYY/MM/DD" of a typed date; empty when blank or no date.
QString TypedDate(const QString &text)
{
    // Blank input returns early. Text that the conversion rejects with an exception gives the same
    // empty result, so callers have one test for "no usable date".
    if (text.trimmed().isEmpty())
        return {};
    try {
        return FormatDateText(text, QStringLiteral("yyyy/MM/dd"), QString());
    } catch (const std::exception &) {
        return {};
    }
}

// "YYYY/MM/DD" of a stored "YYYYMMDD"; as stored when blank or no date.
QString StoredDate(const QString &ymd)
{
    // For example "20240315" is cut into 2024, 03 and 15 and shown as "2024/03/15". Text of
    // another length is returned unchanged, so an unusual stored value stays visible instead of
    // turning blank.
    if (ymd.trimmed().size() != 8)
        return ymd;
    const QString shown = TypedDate(ymd.left(4) + u'/' + ymd.mid(4, 2) + u'/' + ymd.mid(6, 2));
    return shown.isEmpty() ? ymd : shown;
}

// Makes a read-only value box for the design's head data. The label has no parent yet; the form
// layout it is added to gives it one.
QLabel *HeadPanel(const char *name)
{
    auto *panel = new QLabel;
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    // A label does not paint its own background by default, so without this the Window colour set
    // below would not show.
    panel->setAutoFillBackground(true);
    panel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    panel->setMinimumWidth(160);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    panel->setPalette(p);
    return panel;
}

// The boxes are sized for a few characters, so the tooltip carries the full text of a long entry.
// It must be called after each selection made in code, because the activated signal comes only
// from the user's own choice.
void UpdateHint(QComboBox *box)
{
    box->setToolTip(box->currentText());
}

} // namespace

// Until Setup runs, the row model is bound to the empty m_noJobs list, so m_jobs can be used at
// once. Of the saved selection only entry 0, the department, is taken up; value(0) yields an empty
// text when nothing was saved. The other boxes are preset from the design instead.
TFrmJSimBase::TFrmJSimBase(QWidget *owner)
    : TFormEx(owner, Qt::Window)
{
    setObjectName(QStringLiteral("FrmJSimBase"));
    setWindowTitle(QStringLiteral("積算条件事例データ判定"));
    setMinimumSize(800, 600);
    m_jobs = std::make_unique<TJSimJobModel>(m_noJobs);
    BuildWindow();
    m_remembered = LoadJSimSelection().value(0);
}

TFrmJSimBase::~TFrmJSimBase()
{
    // Without a session the boxes were never filled, and saving them would overwrite the stored
    // choice with blanks.
    if (m_session)
        SaveSelection();
    // The sheet refers to the head record this window owns.
    Book_JGM->Clear();
}

// Builds the widgets first and connects them at the end, so that nothing set up on the way, such
// as the initial check marks, reaches a handler whose target does not exist yet.
void TFrmJSimBase::BuildWindow()
{
    auto *menus = new QMenuBar(this);
    QMenu *file = menus->addMenu(QStringLiteral("ファイル(&F)"));
    MIPut_Excel = file->addAction(ControlsIcon(QStringLiteral("excel")),
                                  QStringLiteral("積算条件照査一覧表作成"));
    MIPut_Excel->setObjectName(QStringLiteral("MIPut_Excel"));
    file->addSeparator();
    QAction *close =
        file->addAction(ControlsIcon(QStringLiteral("exit")), QStringLiteral("閉じる(&C)"));
    close->setObjectName(QStringLiteral("MIClose"));
    QMenu *view = menus->addMenu(QStringLiteral("表示(&V)"));
    MIToolBar =
        view->addAction(ControlsIcon(QStringLiteral("toolbar")), QStringLiteral("ツールバー(&T)"));
    MIToolBar->setObjectName(QStringLiteral("MIToolBar"));
    MIStatusBar = view->addAction(ControlsIcon(QStringLiteral("statusbar")),
                                  QStringLiteral("ステータスバー(&B)"));
    MIStatusBar->setObjectName(QStringLiteral("MIStatusBar"));
    for (QAction *a : {MIToolBar, MIStatusBar}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    QMenu *help = menus->addMenu(QStringLiteral("ヘルプ(&H)"));
    QAction *topic =
        help->addAction(ControlsIcon(QStringLiteral("help")), QStringLiteral("トピックの検索(&C)"));
    topic->setObjectName(QStringLiteral("MITopic"));
    QAction *web = help->addAction(ControlsIcon(QStringLiteral("web")),
                                   QStringLiteral("MORLA-Web ページ(&W)"));
    web->setObjectName(QStringLiteral("MIMorlaWeb"));
    help->addSeparator();
    QAction *version = help->addAction(ControlsIcon(QStringLiteral("properties")),
                                       QStringLiteral("バージョン情報(&A)"));
    version->setObjectName(QStringLiteral("MIVersion"));

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->addAction(MIPut_Excel);
    m_toolBar->addSeparator();
    AddHelpToolButton(m_toolBar, topic);

    Book_JGM = new TDesignSpred;
    Book_JGM->setObjectName(QStringLiteral("Book_JGM"));

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->addWidget(BuildLeftPane());
    m_splitter->addWidget(Book_JGM);
    // Extra width goes to the job grid at index 1; the condition pane at index 0 is held by its
    // own width limits.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);

    m_statusBar = new QStatusBar;
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    m_statusBar->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menus);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_statusBar);

    connect(MIPut_Excel, &QAction::triggered, this, [this] { MIPut_ExcelClick(); });
    connect(close, &QAction::triggered, this, &QWidget::close);
    connect(MIToolBar, &QAction::toggled, m_toolBar, &QWidget::setVisible);
    connect(MIStatusBar, &QAction::toggled, m_statusBar, &QWidget::setVisible);
    // When the guard refuses entry, the && stops there: neither the manual nor the message
    // appears. The message comes only after a real attempt that found nothing. The web page
    // command below works the same way.
    connect(topic, &QAction::triggered, this, [] {
        if (CommandGuard().Enter() && !ShowManual(QString()))
            ShowInfo(QStringLiteral("マニュアルが見つかりません。"));
    });
    connect(web, &QAction::triggered, this, [] {
        if (CommandGuard().Enter() && !OpenHelpURL())
            ShowInfo(QStringLiteral("ホームページのアドレスが設定されていません。"));
    });
    connect(version, &QAction::triggered, this, [this] {
        if (!CommandGuard().Enter())
            return;
        TFrmVersion dialog(this);
        dialog.LoadInfo();
        dialog.Execute(this);
    });
    connect(Book_JGM, &TDesignSpred::OnDrawCell, this,
            [this](TDesignGrid *grid, QPainter *painter, int col, int row, const QRect &rect,
                   TGridDrawState) { Book_JGMDrawCell(grid, *painter, col, row, rect); });
    // A double click on 選択 marks or unmarks the row's job.
    connect(Book_JGM, &TDesignSpred::OnMouseDown, this,
            [this](TDesignGrid *grid, Qt::MouseButton button, TShiftState shift, int x, int y) {
                // Only a left double click in the work grid itself counts, since the spread can
                // report mouse events for other grids too.
                if (button != Qt::LeftButton || !(shift & ssDouble) || grid != GridJGM())
                    return;
                const TGridCoord cell = grid->MouseCoord(x, y);
                // Column 1 is 選択. The sheet row is turned into a 0-based job index by taking off
                // the first data row: with data starting at row 3, a click on row 5 means job 2.
                if (cell.X == 1)
                    ToggleRow(cell.Y - grid->Sheet()->FirstDataRow());
            });
}

QWidget *TFrmJSimBase::BuildLeftPane()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("PnlListJBM"));
    auto *layout = new QVBoxLayout(pane);

    BtnJLstFilter = new QToolButton;
    BtnJLstFilter->setObjectName(QStringLiteral("BtnJLstFilter"));
    BtnJLstFilter->setText(QStringLiteral("抽出"));
    BtnJLstFilter->setIcon(ControlsIcon(QStringLiteral("find")));
    BtnJLstFilter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(BtnJLstFilter, 0, Qt::AlignLeft);

    auto *conditions = new QGroupBox(QStringLiteral("事例データ抽出条件"));
    conditions->setObjectName(QStringLiteral("GrpJyoken"));
    auto *form = new QFormLayout(conditions);
    // The box parameter is a reference to the member pointer, so the new widget is stored in the
    // form's own field as well as placed in the layout.
    const auto combo = [&](QComboBox *&box, const char *name, const QString &label) {
        box = new QComboBox;
        box->setObjectName(QLatin1String(name));
        // Takes the width from the minimum length of 12 characters instead of the longest entry,
        // so a long office name cannot force the pane wider.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(12);
        form->addRow(label, box);
    };
    combo(CmbFBumon, "CmbFBumon", QStringLiteral("部　　門"));
    combo(CmbFKen, "CmbFKen", QStringLiteral("施 工 県"));
    combo(CmbFChiku, "CmbFChiku", QStringLiteral("地　　区"));
    combo(CmbFJimusyo, "CmbFJimusyo", QStringLiteral("事 務 所"));
    const auto period = [&](QLineEdit *&box, const char *name, const QString &after) {
        box = new QLineEdit;
        box->setObjectName(QLatin1String(name));
        box->setPlaceholderText(QStringLiteral("YYYY/MM/DD"));
        // Leads the focus events of the box to eventFilter, which selects the text on entry.
        box->installEventFilter(this);
        auto *row = new QHBoxLayout;
        row->addWidget(box, 1);
        row->addWidget(new QLabel(after));
        form->addRow(QStringLiteral("工期"), row);
        // The lambda copies the pointer held in box, not the reference, so it remains valid after
        // this helper has returned.
        connect(box, &QLineEdit::editingFinished, this, [this, box] { EdtFKokiExit(box); });
    };
    period(EdtFKokiS, "EdtFKokiS", QStringLiteral("以降"));
    period(EdtFKokiE, "EdtFKokiE", QStringLiteral("以前"));
    layout->addWidget(conditions);

    auto *head = new QGroupBox(QStringLiteral("設計書鏡情報"));
    head->setObjectName(QStringLiteral("GroupBox1"));
    auto *headForm = new QFormLayout(head);
    // The table holds the addresses of the label fields, not their values, because the fields are
    // still null here and are assigned in the loop below.
    const std::pair<QLabel **, std::pair<const char *, const char16_t *>> panels[] = {
        {&PnlSJigyoKubn, {"PnlSJigyoKubn", u"事業区分"}},
        {&PnlSKoujiKubn, {"PnlSKoujiKubn", u"工事区分"}},
        {&PnlSKen, {"PnlSKen", u"施 工 県"}},
        {&PnlSChiku, {"PnlSChiku", u"地　　区"}},
        {&PnlSJimusyo, {"PnlSJimusyo", u"事 務 所"}},
        {&PnlSKokiS, {"PnlSKokiS", u"工期(自)"}},
        {&PnlSKokiE, {"PnlSKokiE", u"工期(至)"}}};
    for (const auto &[panel, names] : panels) {
        *panel = HeadPanel(names.first);
        headForm->addRow(QString::fromUtf16(names.second), *panel);
    }
    layout->addWidget(head);
    layout->addStretch(1);
    // The minimum follows the font, 48 capital X wide, and resizeEvent uses it as the floor for
    // the pane's maximum width.
    pane->setMinimumWidth(fontMetrics().horizontalAdvance(QString(48, u'X')));

    connect(BtnJLstFilter, &QToolButton::clicked, this, [this] { BtnJLstFilterClick(); });
    // The activated signal is used so that filling the boxes in FillConditions does not count as a
    // change of department and clear the jobs.
    connect(CmbFBumon, &QComboBox::activated, this, [this] { CmbFBumonChange(); });
    connect(CmbFKen, &QComboBox::activated, this, [this] {
        FillDistricts();
        UpdateHint(CmbFKen);
    });
    connect(CmbFChiku, &QComboBox::activated, this, [this] { UpdateHint(CmbFChiku); });
    connect(CmbFJimusyo, &QComboBox::activated, this, [this] { UpdateHint(CmbFJimusyo); });
    return pane;
}

// The order matters: the grid must have its columns before ShowJobs writes rows, and the design
// and conditions must be loaded before FillConditions presets the boxes from them. The guard gives
// the cursor back even when a load throws.
void TFrmJSimBase::Setup(TDbZQ &db)
{
    m_db = &db;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_session = std::make_unique<TJSimSession>(db);
    // From here on the model reads the job list inside the session's judgement, the same list that
    // the extraction fills and CmbFBumonChange clears.
    m_jobs = std::make_unique<TJSimJobModel>(m_session->Judgement().Jobs());
    InitJobGrid();
    m_session->LoadDesign();
    m_session->LoadConditions();
    FillConditions();
    ShowDesignHead();
    ShowJobs();
}

TDesignGrid *TFrmJSimBase::GridJGM() const
{
    return Book_JGM->WorkGrid();
}

// The column order is relied on elsewhere: ShowJobs writes model column c - 1 into sheet column c,
// and the drawing and mouse code take column 1 to be 選択.
void TFrmJSimBase::InitJobGrid()
{
    using namespace CellCode;
    static constexpr TCaseGridColumn columns[] = {
        {u"選択", 4, HaCenter},      {u"業務名", 30, HaLeft},     {u"地先名", 24, HaLeft},
        {u"地区名", 10, HaLeft},     {u"事務所名", 10, HaLeft},   {u"適用年月日", 10, HaCenter},
        {u"工期(自)", 10, HaCenter}, {u"工期(至)", 10, HaCenter}, {u"変更回数", 8, HaCenter},
        {u"類似率", 6, HaCenter}};
    BuildCaseGrid(*Book_JGM, QStringLiteral("事例_業務"), columns, m_head);
    TSheet &work = *GridJGM()->Sheet();
    // Clears just these two option bits and keeps the others as BuildCaseGrid left them.
    work.Options = TSheetOptions(work.Options & ~(tsColsSelect | tsAutoRowsInsert));
    Book_JGM->UpdateGrids(7);
}

// Copies the whole job list into the sheet. The model is reloaded first, because the list may have
// been changed without the model being told.
void TFrmJSimBase::ShowJobs()
{
    TDesignGrid &grid = *GridJGM();
    TSheet &work = *grid.Sheet();
    m_jobs->Reload();
    {
        // Calculation is off while the cells are written, so it runs once at the end and not per
        // cell. The guard turns it on again even if a write throws, and its block ends before the
        // cursor is moved.
        work.AutoCalc = 0;
        const auto recalc = qScopeGuard([&] {
            work.AutoCalc = 1;
            Book_JGM->Recalculate();
            grid.UpdateCheckBoxes();
        });
        const int first = work.FirstDataRow();
        const int rows = m_jobs->rowCount();
        FitCaseRows(work, rows);
        // Sheet columns count from 1 and model columns from 0: job 2, column 4 is read from model
        // index (2, 3) and written to cell (4, first + 2).
        for (int r = 0; r < rows; ++r)
            for (int c = 1; c <= m_jobs->columnCount(); ++c) {
                // 選択 is drawn, never written.
                SetCaseText(work, c, first + r,
                            c == 1 ? QString() : m_jobs->index(r, c - 1).data().toString());
                work.CellForWrite(c, first + r)->Protect = CellCode::PrAll;
            }
    }
    // Column 2 is 業務名, the first column holding text. The cursor goes back to the top after each
    // refill, also when the list is empty.
    grid.GotoCell(2, work.FirstDataRow());
    Book_JGM->UpdateGrids(7);
}

// Paints the 選択 cell straight from the job's Selected flag. As the cell has no text of its own,
// repainting it is enough to show a changed mark.
void TFrmJSimBase::Book_JGMDrawCell(TDesignGrid *grid, QPainter &painter, int col, int row,
                                    const QRect &rect)
{
    if (col != 1 || grid != GridJGM() || !grid->Sheet())
        return;
    const TJSim_JGMItem *judged = m_jobs->Job(row - grid->Sheet()->FirstDataRow());
    // Header rows lie above the first data row and give a negative index; they and rows without a
    // job keep the grid's normal drawing.
    if (!judged || row < grid->Sheet()->FirstDataRow())
        return;
    // The last pixel column and row of the cell are left as the grid drew them.
    painter.fillRect(rect.adjusted(0, 0, -1, -1), GridColors::Window);
    if (!judged->Selected)
        return;
    painter.save();
    painter.setPen(GridColors::WindowText);
    painter.drawText(rect.adjusted(1, 1, -2, -2), Qt::AlignCenter | Qt::TextSingleLine,
                     QStringLiteral("○"));
    painter.restore();
}

// Setup must have run before. With no stored placement the window grows to at least 1100 by 640,
// so a default of 800 by 600 becomes 1100 by 640, while a larger size is kept, and it is then
// centred on the caller.
int TFrmJSimBase::Execute(QWidget *caller)
{
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true)) {
        resize(std::max(width(), 1100), std::max(height(), 640));
        CenterOnOwner(caller);
    }
    return exec();
}

void TFrmJSimBase::FillConditions()
{
    TJAT_WorkItem &design = m_session->Design();
    CmbFBumon->clear();
    // The item keeps the raw department pointer as void*, and BtnJLstFilterClick has to read it
    // back as void* before casting. It is no copy, so the department must live as long as the
    // entry.
    for (TJBMItem *department : m_session->Departments())
        CmbFBumon->addItem(department->VBUMONNAME, QVariant::fromValue<void *>(department));
    // findText gives -1 when the remembered department no longer exists, and the first one is
    // chosen. With no departments the box stays unselected, and the filter button then finds a
    // null pointer and does nothing.
    const int remembered = CmbFBumon->findText(m_remembered);
    CmbFBumon->setCurrentIndex(remembered >= 0 ? remembered : 0);
    UpdateHint(CmbFBumon);

    CmbFKen->clear();
    CmbFKen->addItem(kNotChosen);
    for (const QString &name : m_session->Prefectures())
        CmbFKen->addItem(name, true);
    // Index 0 is the "not chosen" entry and -1 means no match; both end at 0, so an unknown
    // prefecture in the design sets no condition.
    const int ken = CmbFKen->findText(design.Prefecture);
    CmbFKen->setCurrentIndex(ken > 0 ? ken : 0);
    UpdateHint(CmbFKen);
    // Has to come after the prefecture is selected, because it reads the current entry of that
    // box.
    FillDistricts();

    CmbFJimusyo->clear();
    CmbFJimusyo->addItem(kNotChosen);
    int office = 0;
    // The office is matched by key, not by displayed name, so the design's text goes through the
    // same key function first.
    const QString key = TMJIList::OfficeKey(design.Office);
    for (const auto &item : m_session->Offices()) {
        CmbFJimusyo->addItem(item->Name, item->Key);
        // An empty key is excluded, otherwise a design without an office could match an entry
        // whose key is empty too. The entry was just added, so its index is count() - 1.
        if (item->Key == key && !key.isEmpty())
            office = CmbFJimusyo->count() - 1;
    }
    CmbFJimusyo->setCurrentIndex(office);
    UpdateHint(CmbFJimusyo);
}

// Refills the district box for the selected prefecture. Called on filling the window and whenever
// the user picks a prefecture.
void TFrmJSimBase::FillDistricts()
{
    if (CmbFKen->currentIndex() < 0) {
        CmbFChiku->clear();
        return;
    }
    // "(指定しない)" keeps the districts of the prefecture chosen before.
    if (CmbFKen->currentData().isValid())
        m_districts = m_session->Districts(CmbFKen->currentText());
    CmbFChiku->clear();
    CmbFChiku->addItem(kNotChosen);
    for (const QString &name : m_districts)
        CmbFChiku->addItem(name, true);
    // The design's own district is selected again if the new list holds it; otherwise the box
    // falls back to index 0 and the district no longer limits the extraction.
    const int chosen = CmbFChiku->findText(m_session->Design().District);
    CmbFChiku->setCurrentIndex(chosen > 0 ? chosen : 0);
    UpdateHint(CmbFChiku);
}

void TFrmJSimBase::ShowDesignHead()
{
    const TJAT_WorkItem &d = m_session->Design();
    const std::pair<QLabel *, QString> values[] = {{PnlSJigyoKubn, d.Business},
                                                   {PnlSKoujiKubn, d.WorkClass},
                                                   {PnlSKen, d.Prefecture},
                                                   {PnlSChiku, d.District},
                                                   {PnlSJimusyo, d.Office},
                                                   {PnlSKokiS, StoredDate(d.PeriodFrom)},
                                                   {PnlSKokiE, StoredDate(d.PeriodTo)}};
    for (const auto &[panel, text] : values) {
        panel->setText(text);
        panel->setToolTip(text);
    }
}

// The listed jobs belong to the department chosen before, so they are dropped together with their
// marks, and the user has to extract again. The prefecture, district, office and period conditions
// stay as they are.
void TFrmJSimBase::CmbFBumonChange()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BtnJLstFilter->setEnabled(false);
    const auto restore = qScopeGuard([this] {
        BtnJLstFilter->setEnabled(true);
        QApplication::restoreOverrideCursor();
    });
    m_session->Judgement().Jobs().Clear();
    ShowJobs();
    UpdateHint(CmbFBumon);
}

// Rewrites the entry in the form YYYY/MM/DD. Text that is no date is blanked, which shows the user
// that this end of the period will not be applied.
void TFrmJSimBase::EdtFKokiExit(QLineEdit *box)
{
    box->setText(TypedDate(box->text()));
    box->setToolTip(box->text());
}

// A box standing on its first entry leaves its field at the default, meaning no condition. The
// dates are converted again here, so the result does not depend on the edit box having lost focus
// before.
TJSimFilter TFrmJSimBase::Filter() const
{
    TJSimFilter filter;
    if (CmbFKen->currentData().isValid())
        filter.Prefecture = CmbFKen->currentText();
    if (CmbFChiku->currentData().isValid())
        filter.District = CmbFChiku->currentText();
    if (CmbFJimusyo->currentData().isValid())
        filter.Office = CmbFJimusyo->currentText();
    // "2024/03/15" becomes "20240315", the stored form without separators; a blank or unreadable
    // date stays empty.
    const auto ymd = [](const QLineEdit *box) { return TypedDate(box->text()).remove(u'/'); };
    filter.PeriodFrom = ymd(EdtFKokiS);
    filter.PeriodTo = ymd(EdtFKokiE);
    return filter;
}

// Extracts the jobs of the selected department that meet the conditions. The button is disabled
// for the duration, and the guard restores button, status bar and cursor on every way out.
void TFrmJSimBase::BtnJLstFilterClick()
{
    auto *department = static_cast<TJBMItem *>(CmbFBumon->currentData().value<void *>());
    if (!m_session || !department)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BtnJLstFilter->setEnabled(false);
    const auto restore = qScopeGuard([this] {
        BtnJLstFilter->setEnabled(true);
        m_statusBar->clearMessage();
        QApplication::restoreOverrideCursor();
    });
    try {
        m_session->Judgement().ExtractJobs(
            *department, Filter(), [this](int percent, const QString &name) {
                // With 45 and a job name this reads "45%" followed by the name.
                m_statusBar->showMessage(QStringLiteral("%1% %2").arg(percent).arg(name));
                // The extraction occupies the user interface thread, so the message is painted
                // only if events are processed here. User input is held back, so that no click or
                // key can start another command in the middle of the extraction.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
    } catch (const EZQError &e) {
        // The list may already have changed when the error came, so the grid is brought in line
        // with it before the message is shown.
        ShowJobs();
        ShowError(e.Message());
        return;
    }
    ShowJobs();
}

// Only a toggle that took effect repaints, and only the 選択 cell, since nothing else in the row
// depends on the mark.
void TFrmJSimBase::ToggleRow(int row)
{
    if (m_jobs->ToggleSelected(row))
        GridJGM()->InvalidateCell(1, GridJGM()->Sheet()->FirstDataRow() + row);
}

void TFrmJSimBase::MIPut_ExcelClick()
{
    if (!m_session || !CommandGuard().Enter())
        return;
    const int selected = m_session->SelectedCount();
    if (selected == 0) {
        ShowWarning(QStringLiteral("事例データの抽出及び対象データの選択をしてください。"));
        return;
    }
    // Exactly 20 jobs are still accepted; 21 are refused before the dialog for the output items
    // opens.
    if (selected > 20) {
        ShowWarning(QStringLiteral("選択可能な業務数は最大２０件までです。"));
        return;
    }
    // Stays empty when the user cancels, which ends the command before a file is asked for. The
    // block around the dialog destroys it before the export begins.
    std::optional<TCheckListChoices> choices;
    {
        TFrmJSimSFlg dialog(this);
        dialog.Setup();
        // AskOutputItems, when set, answers in place of the modal dialog but receives the prepared
        // dialog, so it works from the same initial choices.
        if (AskOutputItems)
            choices = AskOutputItems(dialog);
        else if (dialog.ShowModalOver(this) == kModalOK)
            choices = dialog.Choices();
    }
    if (!choices)
        return;
    ExportCheckBook(this, m_session->Design().Name, {ChooseExportFile, OpenWrittenBook},
                    [&](TZQXlsCtrl &ctrl, const QString &file) {
                        // Judging must come before WriteJSimSheet. It is done here and not when a
                        // job is marked, so the book reflects the marks as they stand at export.
                        m_session->Judgement().JudgeSelectedJobs();
                        TJSimBookOptions options;
                        options.Choices = *choices;
                        options.ShowRate = ReadJSimShowRate();
                        options.DiffColor = GetColorBackDiffCell(false);
                        WriteCheckBookFile(file, ctrl, [&](TXlsBook &book) {
                            WriteJSimSheet(book, m_session->Design(), options, &ctrl.Progress());
                        });
                    });
}

// The order is part of the stored format: the constructor reads the department from position 0.
void TFrmJSimBase::SaveSelection()
{
    SaveJSimSelection({CmbFBumon->currentText(), CmbFKen->currentText(), CmbFChiku->currentText(),
                       CmbFJimusyo->currentText()});
}

// The selection is delayed by a zero timer because a mouse click that brings the focus is handled
// after the focus event and would undo it. The event itself is passed on, so the box still gets
// its normal focus handling.
bool TFrmJSimBase::eventFilter(QObject *watched, QEvent *event)
{
    // A period box selects its whole text on entry.
    if (event->type() == QEvent::FocusIn)
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    return TFormEx::eventFilter(watched, event);
}

// The placement is stored under the key that Execute reads, and before the base class closes the
// dialog, while the window still has its geometry.
void TFrmJSimBase::done(int result)
{
    // Every way out (閉じる, the title bar, Escape) passes here and keeps the placement.
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TFormEx::done(result);
}

// Enter is not handed to the base class, because a dialog would use it to press a default button.
void TFrmJSimBase::keyPressEvent(QKeyEvent *event)
{
    // Enter moves to the next control.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    TFormEx::keyPressEvent(event);
}

void TFrmJSimBase::resizeEvent(QResizeEvent *event)
{
    TFormEx::resizeEvent(event);
    // A resize can arrive before the splitter exists, hence the null test. The left pane may take
    // half the window but never less than its minimum: at a width of 1100 the limit is 550, or the
    // minimum width if that is larger.
    if (QWidget *left = m_splitter ? m_splitter->widget(0) : nullptr)
        left->setMaximumWidth(std::max(left->minimumWidth(), width() / 2));
}

// The form lives on the stack for the length of the modal run; leaving this function destroys it,
// and the destructor then saves the selected conditions.
void RunCaseJudgement(TDbZQ &db, QWidget *owner)
{
    TFrmJSimBase form(owner);
    form.Setup(db);
    form.Execute(owner);
}

} // namespace zq
