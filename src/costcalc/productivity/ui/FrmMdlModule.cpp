/*
 * Builds and drives the dialogs in which questions are answered in a condition tree while a grid
 * lists the chosen answers. The caller sets the item and fills the tree before ShowModalOver,
 * since the first showing already clicks the selected node. Mouse, keyboard and buttons lead to
 * NodeClicked, which passes the click to the tree and refreshes the question name, grid and OK
 * button, and to GoNext, which moves to the next question. The level-4 dialog also stores its
 * answers on OK; the level-6 dialog is handed out through a factory, and its caller reads the
 * tree.
 */
#include "costcalc/productivity/ui/FrmMdlModule.h"

#include "calcsheets/SbtItem.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "costcalc/productivity/ui/FrmSekL4Jkn.h"
#include "costcalc/ui/TrvMdlView.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "foundation/FailureText.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "foundation/TreeRecords.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace zq {

namespace {

// Input methods for which NodeClicked goes straight on from the question to its first child node,
// where the value is entered.
bool IsValueMethod(const QString &method)
{
    return method == QLatin1String("3") || method == QLatin1String("4");
}

QLineEdit *ReadOnlyEdit(const QString &name)
{
    auto *e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

} // namespace

TFrmMdlModule::TFrmMdlModule(const QString &caption, const QString &gridTop,
                             const QString &gridPrefix, QWidget *owner)
    : TEntryDialog(owner)
    , m_prefix(gridPrefix)
{
    setWindowTitle(caption);
    setMinimumSize(920, 300);
    resize(980, 560);
    auto *rows = new QVBoxLayout(this);

    auto *top = new QWidget;
    top->setObjectName(QStringLiteral("PnlTopLabel"));
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    EdtCode = ReadOnlyEdit(QStringLiteral("EdtCode"));
    EdtCode->setMaximumWidth(200);
    EdtName = ReadOnlyEdit(QStringLiteral("EdtName"));
    topRow->addWidget(new QLabel(QStringLiteral("コード")));
    topRow->addWidget(EdtCode);
    topRow->addSpacing(12);
    topRow->addWidget(new QLabel(QStringLiteral("名　称")));
    topRow->addWidget(EdtName, 1);
    rows->addWidget(top);

    auto *split = new QSplitter(Qt::Horizontal);
    auto *treePanel = new QWidget;
    treePanel->setObjectName(QStringLiteral("PnlTreeLabel"));
    auto *treeRows = new QVBoxLayout(treePanel);
    treeRows->setContentsMargins(0, 0, 0, 0);
    auto *treeTop = new QLabel(QStringLiteral("設問・回答選択欄"));
    treeTop->setObjectName(QStringLiteral("LblTreeTop"));
    treeRows->addWidget(treeTop);
    TrvMdlMain = new TTrvMdlView(m_tree, this);
    treeRows->addWidget(TrvMdlMain, 1);
    auto *foot = new QHBoxLayout;
    RdoDspMode = new QGroupBox(QStringLiteral(" 表示モード "));
    RdoDspMode->setObjectName(QStringLiteral("RdoDspMode"));
    auto *modes = new QHBoxLayout(RdoDspMode);
    RdoSelected = new QRadioButton(QStringLiteral("選択表示"));
    RdoWhole = new QRadioButton(QStringLiteral("全体表示"));
    RdoSelected->setChecked(true);
    modes->addWidget(RdoSelected);
    modes->addWidget(RdoWhole);
    foot->addWidget(RdoDspMode);
    EdtQName = ReadOnlyEdit(QStringLiteral("EdtQName"));
    foot->addWidget(EdtQName, 1, Qt::AlignBottom);
    BtnKakutei = new QPushButton(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("確定"));
    BtnKakutei->setObjectName(QStringLiteral("BtnKakutei"));
    // Push buttons in a QDialog are auto-default, so Enter could press this one too, although the
    // tree's own Enter signal already runs GoNext.
    BtnKakutei->setAutoDefault(false);
    foot->addWidget(BtnKakutei, 0, Qt::AlignBottom);
    treeRows->addLayout(foot);
    split->addWidget(treePanel);

    auto *gridPanel = new QWidget;
    gridPanel->setObjectName(QStringLiteral("PnlGridLabel"));
    m_gridPanel = new QVBoxLayout(gridPanel);
    m_gridPanel->setContentsMargins(0, 0, 0, 0);
    LblGridTop = new QLabel(gridTop);
    LblGridTop->setObjectName(QStringLiteral("LblGridTop"));
    m_gridPanel->addWidget(LblGridTop);
    GridTable = new QTableWidget(0, 4);
    GridTable->setObjectName(QStringLiteral("GridTable"));
    GridTable->setHorizontalHeaderLabels({QStringLiteral("番号"), QStringLiteral("設問内容"),
                                          QStringLiteral("回答内容"), QStringLiteral("単位")});
    GridTable->verticalHeader()->hide();
    // The grid is for display: no editing, selection or focus, so that the keyboard stays with the
    // tree.
    GridTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridTable->setSelectionMode(QAbstractItemView::NoSelection);
    GridTable->setFocusPolicy(Qt::NoFocus);
    GridTable->setWordWrap(false);
    const int widths[] = {30, 220, 220, 60};
    for (int c = 0; c < 4; ++c)
        GridTable->setColumnWidth(c, ScaleDpi(widths[c]));
    // Number and unit as wide as their texts, the two texts share the rest.
    QHeaderView *header = GridTable->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    GridTable->verticalHeader()->setDefaultSectionSize(GridTable->fontMetrics().height() + 6);
    m_gridPanel->addWidget(GridTable, 1);
    split->addWidget(gridPanel);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    rows->addWidget(split, 1);

    QHBoxLayout *buttons =
        ButtonRow(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("Ｏ　Ｋ"));
    rows->addLayout(buttons);

    // The bound check keeps the dialog usable, without its icon, when the image list is shorter.
    const QList<QIcon> &images = TreeImages();
    if (images.size() > 49)
        setWindowIcon(images.at(49));

    connect(TrvMdlMain, &TTrvMdlView::NodePressed, this, &TFrmMdlModule::NodePressed);
    connect(TrvMdlMain, &TTrvMdlView::EnterPressed, this, &TFrmMdlModule::GoNext);
    // Space clicks the node without the advance that NodePressed makes after a single choice;
    // Enter or 確定 then moves on.
    connect(TrvMdlMain, &TTrvMdlView::SpacePressed, this,
            [this] { NodeClicked(m_tree.Selected()); });
    connect(BtnKakutei, &QPushButton::clicked, this, &TFrmMdlModule::GoNext);
    // The clicked signal comes from the user's action, not from setChecked, and not from the
    // button that gets switched off, so one change of mode runs the handler once.
    connect(RdoSelected, &QRadioButton::clicked, this, &TFrmMdlModule::RdoDspModeClick);
    connect(RdoWhole, &QRadioButton::clicked, this, &TFrmMdlModule::RdoDspModeClick);
    // BtnOKClick is virtual, so this connection also reaches the level-4 dialog's override.
    connect(BtnOK, &QPushButton::clicked, this, &TFrmMdlModule::BtnOKClick);
}

void TFrmMdlModule::SetItem(const QString &code, const QString &name)
{
    EdtCode->setText(code);
    EdtName->setText(name);
    // Replaces the caption that the constructor gave the button.
    BtnOK->setText(ActionCaption(4));
}

int TFrmMdlModule::ShowModalOver(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmMdlModule::showEvent(QShowEvent *event)
{
    TEntryDialog::showEvent(event);
    // The flag limits the initial click to the first showing; a later show event leaves the user's
    // position in the tree alone.
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    EnableControls(false);
    // Undoes the cursor and the lock however the function ends. EnableControls(true) then runs
    // after the first click, so OK reflects the answers already present in the tree.
    const auto restore = qScopeGuard([this] {
        EnableControls(true);
        QGuiApplication::restoreOverrideCursor();
    });
    RdoDspModeClick();
}

void TFrmMdlModule::EnableControls(bool enable)
{
    // Enabling does not force OK on: it stays grey while a question is unanswered.
    BtnOK->setEnabled(enable && m_tree.AllAnswered());
    BtnCancel->setEnabled(enable);
    EnableCloseCommand(enable);
}

// Clicks the node in the tree and refreshes the display. For a question taking a value it then
// clicks the first child as well, which opens the entry, and moves on once the entry was not
// cancelled and the question has an answer. GoNext calls back into this method, so successive
// value questions are asked one after the other until one is cancelled or a question of another
// kind comes up.
void TFrmMdlModule::NodeClicked(TMdlNode *node)
{
    if (!node || m_busy)
        return;
    // The inner block ends before GoNext is called: its guard must have cleared m_busy by then, or
    // the nested NodeClicked would return at once and the next question would not open.
    bool cancelled = false;
    {
        // No second click while this one (or its value entry) runs.
        m_busy = true;
        const auto done = qScopeGuard([this] { m_busy = false; });
        m_tree.ClickNode(node);
        EdtQName->setText(m_tree.OpenQuestionCaption());
        FillGrid();
        BtnOK->setEnabled(m_tree.AllAnswered());
        // Other nodes end here; for an answer node it is NodePressed that decides about moving on.
        if (!node->Obj || node->Obj->Kind != 1 || !IsValueMethod(node->Obj->InputMethod) ||
            node->Children.empty())
            return;
        cancelled = m_tree.ClickNode(node->Children.front().get());
        EdtQName->setText(m_tree.OpenQuestionCaption());
        FillGrid();
    }
    // After a cancelled entry the dialog stays on the question, with OK as set by the first click.
    if (!cancelled) {
        BtnOK->setEnabled(m_tree.AllAnswered());
        if (m_tree.HasSelectedAnswer(node))
            GoNext();
    }
}

// Moves on from the selected node only if the open question has an answer; otherwise the same node
// is clicked again. With nothing selected it starts at the first node.
void TFrmMdlModule::GoNext()
{
    TMdlNode *selected = m_tree.Selected();
    TMdlNode *target = nullptr;
    if (selected) {
        TMdlNode *open = m_tree.OpenQuestion();
        target = open && m_tree.HasSelectedAnswer(open) ? m_tree.NextApplicableQuestion(selected)
                                                        : selected;
    } else {
        target = m_tree.FirstNode();
    }
    // No further question applies, so the focus goes to OK, provided that it is enabled.
    if (!target) {
        if (BtnOK->isEnabled())
            BtnOK->setFocus();
        return;
    }
    m_tree.SetSelected(target);
    // Reads the selection back from the tree instead of using target, so the click goes to the
    // node the tree really has selected.
    NodeClicked(m_tree.Selected());
}

void TFrmMdlModule::NodePressed(TMdlNode *node, Qt::MouseButton)
{
    NodeClicked(node);
    // Single choices move on; several choices stay on their question.
    if (node->Obj && node->Obj->Kind == 2 && node->Obj->InputMethod != QLatin1String("2"))
        GoNext();
}

void TFrmMdlModule::RdoDspModeClick()
{
    m_tree.SetShowAll(RdoWhole->isChecked() ? 1 : 0);
    // The click on a radio button took the focus; giving it back lets the keyboard work in the
    // tree again.
    TrvMdlMain->setFocus();
    // Clicking the selected node again refreshes question name, grid and OK. If nothing is
    // selected, NodeClicked returns without doing anything.
    NodeClicked(m_tree.Selected());
}

void TFrmMdlModule::FillGrid()
{
    // Painting is held back while the rows are rebuilt, and the guard turns it on again on
    // leaving.
    GridTable->setUpdatesEnabled(false);
    const auto redraw = qScopeGuard([this] { GridTable->setUpdatesEnabled(true); });
    const std::vector<TTrMdlObj *> answers = m_tree.SelectedAnswerNodes();
    GridTable->clearContents();
    GridTable->setRowCount(int(answers.size()));
    // Remembers the question of the row above, so that several answers to one question show its
    // number and text once. Question 3 with two answers and the prefix "J" gives "J03" in the
    // first row and blanks in the second.
    int previous = -1;
    for (int r = 0; r < int(answers.size()); ++r) {
        const TTrMdlObj *a = answers[size_t(r)];
        const TTrMdlObj *q = a->Parent;
        const int number = q ? q->Number : -1;
        const QString texts[] = {
            number == previous
                ? QString()
                : m_prefix + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')),
            number == previous || !q ? QString() : q->Name, a->Name, a->Tani};
        previous = number;
        const QColor colour = TTrvMdl::ItemFontColor(a, true);
        for (int c = 0; c < 4; ++c) {
            auto *cell = new QTableWidgetItem(texts[c]);
            // An invalid colour means no special one; the cell then keeps the table's default.
            if (colour.isValid())
                cell->setForeground(colour);
            GridTable->setItem(r, c, cell);
        }
    }
}

void TFrmMdlModule::BtnOKClick()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // Locks the buttons while the dialog closes; the 1 passed to done is what ShowModalOver
    // returns for OK.
    EnableControls(false);
    done(1);
}

// ---------------------------------------------------------------- 施工条件入力

TFrmL6MODULE::TFrmL6MODULE(QWidget *owner)
    : TFrmMdlModule(QStringLiteral("施工条件入力"), QStringLiteral("設問・確定回答内容欄"),
                    QStringLiteral("J"), owner)
{
    setObjectName(QStringLiteral("FrmL6MODULE"));
}

void TFrmL6MODULE::Setup(const QString &code, const QString &name)
{
    SetItem(code, name);
}

// ---------------------------------------------------------------- 細別条件入力

TFrmL4MODULE::TFrmL4MODULE(QWidget *owner)
    : TFrmMdlModule(QStringLiteral("細別条件入力"), QStringLiteral("設問・確定解答内容欄"),
                    QStringLiteral("Q"), owner)
{
    setObjectName(QStringLiteral("FrmL4MODULE"));
    GrpHanrei = new QGroupBox(QStringLiteral(" 凡例(文字色) "));
    GrpHanrei->setObjectName(QStringLiteral("GrpHanrei"));
    auto *legend = new QHBoxLayout(GrpHanrei);
    const auto label = [&](const char *name, const QString &text, const QColor &back,
                           const QColor &fore) {
        auto *l = new QLabel(text);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignCenter);
        // A label does not fill its background by default, so the Window colour set below would
        // not show without this.
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, back);
        p.setColor(QPalette::WindowText, fore);
        l->setPalette(p);
        // Leaves 8 pixels on either side of the centred text.
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(text) + 16);
        legend->addWidget(l);
    };
    label("LblHanrei1", QStringLiteral("選択条件"), QColor(255, 0, 0), Qt::black);
    label("LblHanrei2", QStringLiteral("規　　格"), QColor(0, 0x80, 0), Qt::black);
    label("LblHanrei3", QStringLiteral("積算条件"), Qt::black, Qt::white);
    legend->addStretch(1);
    GridPanel()->addWidget(GrpHanrei);
}

// Keeps the addresses of db and view without owning them, so both must outlive the dialog's use.
// The work number is set on the tool before the module receives it, and the tree is handed over
// here, so this call has to come before the dialog is shown.
void TFrmL4MODULE::Setup(TDbZQ &db, int mode, TTrObj &node, TVstTree *view, const QString &applyYmd)
{
    m_db = &db;
    m_view = view;
    SetItem(L4ProductivityCode(node, false), node.TrNam);
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    m_module.Setup(Tree(), tool, mode, node, applyYmd);
}

TTrMdlObj *TFrmL4MODULE::FindAnswer(int question, int answer) const
{
    // Tree() has no const form, hence the cast for this lookup.
    return TL4Module::FindAnswer(const_cast<TFrmL4MODULE *>(this)->Tree(), question, answer);
}

// Asks about the rebuild first, while the normal cursor is still shown, and stores the answers
// after that. Before Setup has run m_db is null and the question is skipped.
void TFrmL4MODULE::BtnOKClick()
{
    if (m_db && m_module.Node()) {
        TFrmSekL4Jkn ask(this);
        ask.Setup(*m_db, *m_module.Node(), m_view);
        ask.SetEmptySheet(EmptySheet);
        // Without rows to rebuild nothing is asked; a cancelled question keeps this dialog.
        if (ask.HasUnitPriceRows() && ask.ShowModalOver(this) != 1)
            return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    EnableControls(false);
    // A failure is reported here because an exception must not escape from a slot into Qt's event
    // loop. The controls are enabled again and the dialog stays open with its answers, so that OK
    // can be tried once more.
    try {
        m_module.StoreAnswers(Tree());
    } catch (const std::exception &e) {
        EnableControls(true);
        ShowError(FailureText(e));
        return;
    }
    done(1);
}

namespace {

// Wraps the form for the module: the constructor sets code and name, the caller fills Tree() and
// then calls ShowModal. The owner is kept as a plain pointer and must outlive this object.
class TL6Dialog : public ISTConditionDialog
{
public:
    TL6Dialog(QWidget *owner, const calcsheets::TSbtItem &row)
        : m_owner(owner)
        , m_form(owner)
    {
        m_form.Setup(row.Sub.Code, row.Sub.Name);
    }
    TTrvMdl &Tree() override { return m_form.Tree(); }
    int ShowModal() override { return m_form.ShowModalOver(m_owner); }

private:
    QWidget *m_owner;
    TFrmL6MODULE m_form;
};

} // namespace

TSTDialogFactory L6DialogFactory(QWidget *owner)
{
    // The lambda holds the owner's pointer, so the factory must not be used after the owner is
    // gone. Each call makes a new dialog with a tree of its own.
    return [owner](const calcsheets::TSbtItem &row) -> std::unique_ptr<ISTConditionDialog> {
        return std::make_unique<TL6Dialog>(owner, row);
    };
}

void SetupInteractiveModule(TSTModule &module, QWidget *owner)
{
    module.DialogFactory = L6DialogFactory(owner);
    module.ShiftHeld = [] {
        // Queries the keyboard's state at this moment; keyboardModifiers() would give the state as
        // of the last event handled.
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    };
    // Override cursors are stacked, so each call with true needs a matching one with false, or the
    // wait cursor remains.
    module.BusyCursor = [](bool on) {
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };
}

} // namespace zq
