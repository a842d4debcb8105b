/*
 * Hands a new application date and construction district to the model and has it refresh the
 * sheets of a tree, with progress shown in one of two displays. The widgets write the user's
 * choices into m_model and are repainted from it, so the model stays the source for date, lists
 * and permissions. Setup has to run first, because it gives the model its tree, start node and
 * mode. After that the start button runs the model's Start behind the busy state, or ExecuteUpdate
 * runs UpdateSheets without showing the dialog. The free function and the class at the end take
 * that second way.
 */
#include "costcalc/unitprice/ui/FrmSekPaIkkatsu.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmCalendar.h"
#include "controls/ui/FrmProgress.h"
#include "controls/ui/ImageLists.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/Colors.h"
#include "foundation/CommandGuard.h"
#include "foundation/FailureText.h"
#include "foundation/Graphics.h"
#include "foundation/MessageService.h"
#include "foundation/ZQResource.h"
#include "mainwindow/VstDisp.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq::unitprice {

using namespace Qt::StringLiterals;

namespace {

// The run's progress in the dialog's own box, letting events run between the items.
class TOwnProgress : public ISekPaIkkatsuProgress
{
public:
    TOwnProgress(QLabel &label, QProgressBar &bar)
        : m_label(label)
        , m_bar(bar)
    {
    }
    void Start(int maximum) override
    {
        // The range has at least one step, since QProgressBar shows a moving busy bar for 0 to 0.
        // With a maximum of 0 it becomes 0 to 1, and Finish fills it.
        m_bar.setRange(0, std::max(maximum, 1));
        m_bar.setValue(0);
        m_label.clear();
    }
    void Message(const QString &name) override { m_label.setText(name); }
    void Step() override
    {
        m_bar.setValue(m_bar.value() + 1);
        // This repaints the box during the run, but it also delivers clicks and close requests in
        // the middle of it. SetReady(false) and closeEvent hold those off.
        QCoreApplication::processEvents();
    }
    // Jumps to the end even when fewer steps were reported than Start announced.
    void Finish() override { m_bar.setValue(m_bar.maximum()); }

private:
    QLabel &m_label;
    QProgressBar &m_bar;
};

// The same in the progress window of a run without the dialog.
class TWindowProgress : public ISekPaIkkatsuProgress
{
public:
    explicit TWindowProgress(TFrmProgress &window)
        : m_window(window)
    {
    }
    void Start(int maximum) override
    {
        m_window.SetMin(0);
        m_window.SetMax(maximum);
        m_window.SetPosition(0);
        m_window.LblComment()->clear();
    }
    void Message(const QString &name) override
    {
        // An empty name clears the line; otherwise the suffix would stand there alone.
        m_window.LblComment()->setText(name.isEmpty() ? QString() : name + u"を処理中です。"_s);
    }
    void Step() override { m_window.SetPosition(m_window.GetPosition() + 1); }
    void Finish() override { m_window.SetPosition(m_window.GetMax()); }

private:
    TFrmProgress &m_window;
};

void SetInputColor(QWidget *field, bool input)
{
    QPalette palette = field->palette();
    const QColor colour =
        ToQColor(input ? GetColorInfoBack(false) : GetColorBackOnlyDisplay(false));
    palette.setColor(QPalette::Base, colour);
    // A drop-down list paints its face with the button colour.
    palette.setColor(QPalette::Button, colour);
    field->setPalette(palette);
}

} // namespace

TFrmSekPaIkkatsu::TFrmSekPaIkkatsu(TDbZQ &db, QWidget *owner)
    : TEntryDialog(owner)
    , m_model(db)
{
    setObjectName(u"FrmSekPaIkkatsu"_s);
    setWindowTitle(u"一括更新処理"_s);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    ChkKojiYMD = new QCheckBox(u"適用年月日"_s);
    ChkKojiYMD->setObjectName(u"ChkKojiYMD"_s);
    KojiYMD = new QLineEdit;
    KojiYMD->setObjectName(u"KojiYMD"_s);
    // Ten characters hold a date as yyyy/MM/dd, the form the calendar button writes.
    KojiYMD->setMaxLength(10);
    KojiYMD->setMinimumWidth(fontMetrics().horizontalAdvance(u"0000/00/00"_s) + 16);
    KojiYMD->installEventFilter(this);
    BtnCalKojiYMD = new QToolButton;
    BtnCalKojiYMD->setObjectName(u"BtnCalKojiYMD"_s);
    BtnCalKojiYMD->setIcon(ControlsIcon(u"calendar"_s));
    BtnCalKojiYMD->setToolTip(u"カレンダー"_s);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(KojiYMD);
    dateRow->addWidget(BtnCalKojiYMD);
    dateRow->addStretch(1);
    grid->addWidget(ChkKojiYMD, 0, 0);
    grid->addLayout(dateRow, 0, 1);

    ChkSekoChiku = new QCheckBox(u"施工地区"_s);
    ChkSekoChiku->setObjectName(u"ChkSekoChiku"_s);
    CmbSekoKen = new QComboBox;
    CmbSekoKen->setObjectName(u"CmbSekoKen"_s);
    CmbSekoChiku = new QComboBox;
    CmbSekoChiku->setObjectName(u"CmbSekoChiku"_s);
    for (QComboBox *box : {CmbSekoKen, CmbSekoChiku}) {
        box->setMinimumWidth(fontMetrics().horizontalAdvance(u"00：ＸＸＸＸＸＸＸＸ"_s) + 32);
        // The width comes from a minimum length and not from the entries, so long names filled in
        // later do not widen the dialog.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    grid->addWidget(ChkSekoChiku, 1, 0);
    grid->addWidget(CmbSekoKen, 1, 1);
    grid->addWidget(CmbSekoChiku, 2, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    DspProcessing = new QGroupBox(u" 処理中 "_s);
    DspProcessing->setObjectName(u"DspProcessing"_s);
    auto *box = new QVBoxLayout(DspProcessing);
    LblProcessingName = new QLabel;
    LblProcessingName->setObjectName(u"LblProcessingName"_s);
    ProgressBar = new QProgressBar;
    ProgressBar->setObjectName(u"ProgressBar"_s);
    ProgressBar->setTextVisible(false);
    box->addWidget(LblProcessingName);
    box->addWidget(ProgressBar);
    layout->addWidget(DspProcessing);
    layout->addStretch(1);
    layout->addLayout(ButtonRow(ControlsIcon(u"update"_s), u"開　始"_s));
    BtnOK->setObjectName(u"BtnOK"_s);

    // The model gets the flag first, because ApplyInputState asks its StartAllowed for the start
    // button.
    connect(ChkKojiYMD, &QCheckBox::toggled, this, [this](bool on) {
        m_model.ChangeDate = on;
        ApplyInputState();
    });
    connect(ChkSekoChiku, &QCheckBox::toggled, this, [this](bool on) {
        m_model.ChangeDistrict = on;
        ApplyInputState();
    });
    // A choice here goes to the model, and both lists are then filled again from it. Changes made
    // by ShowLists itself are skipped, or a refill would come back as a choice and start another
    // refill.
    connect(CmbSekoKen, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling)
            return;
        m_model.SelectKen(index);
        ShowLists();
    });
    connect(CmbSekoChiku, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling)
            m_model.SelectChiku(index);
    });
    connect(BtnCalKojiYMD, &QToolButton::clicked, this, &TFrmSekPaIkkatsu::BtnCalKojiYMDClick);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmSekPaIkkatsu::BtnOKClick);
    // Hidden before the minimum size is taken below, since a hidden widget needs no room in a
    // layout.
    DspProcessing->hide();
    // Never smaller than 461 x 293, nor than a larger font needs.
    setMinimumSize(QSize(461, 293).expandedTo(layout->minimumSize()));
}

void TFrmSekPaIkkatsu::Setup(TVstDisp *tree, TVstNode *start, int mode)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // The model comes first: the date, the lists and the permission to change the district are
    // read from it in the steps below.
    m_model.Setup(tree, start, mode);
    KojiYMD->setText(m_model.Date);
    ShowLists();
    setWindowIcon(ResImages(TResImageList::ImgMenu).value(98, ControlsIcon(u"update"_s)));
    SetReady(true);
}

void TFrmSekPaIkkatsu::ShowLists()
{
    // Refilling a combo box emits index changes. A refill that ends at index 3 passes through -1
    // and 0, and without the flag these would reach the model as choices.
    m_filling = true;
    const auto done = qScopeGuard([this] { m_filling = false; });
    CmbSekoKen->clear();
    CmbSekoKen->addItems(m_model.KenTexts);
    CmbSekoKen->setCurrentIndex(m_model.KenIndex);
    CmbSekoChiku->clear();
    CmbSekoChiku->addItems(m_model.ChikuTexts);
    CmbSekoChiku->setCurrentIndex(m_model.ChikuIndex);
}

void TFrmSekPaIkkatsu::ApplyInputState()
{
    // The colour follows the check box alone, while enabling also needs the dialog to be idle.
    // During a run a ticked field keeps its input colour but takes no typing.
    const bool date = ChkKojiYMD->isChecked();
    const bool district = ChkSekoChiku->isChecked();
    KojiYMD->setEnabled(date && !m_busy);
    BtnCalKojiYMD->setEnabled(date && !m_busy);
    SetInputColor(KojiYMD, date);
    for (QComboBox *box : {CmbSekoKen, CmbSekoChiku}) {
        box->setEnabled(district && !m_busy);
        SetInputColor(box, district);
    }
    BtnOK->setEnabled(m_model.StartAllowed() && !m_busy);
}

void TFrmSekPaIkkatsu::SetReady(bool ready)
{
    // Set before ApplyInputState, which reads it for the fields and the start button.
    m_busy = !ready;
    ChkKojiYMD->setEnabled(ready);
    ChkSekoChiku->setEnabled(ready && m_model.DistrictChangeAllowed());
    BtnCancel->setEnabled(ready);
    ApplyInputState();
    DspProcessing->setVisible(!ready);
}

void TFrmSekPaIkkatsu::DateLeft()
{
    // Nothing is done only if the text is unchanged since entry and is also the model's date.
    // Otherwise the model takes the text, and its own Date is shown back together with its lists.
    if (KojiYMD->text() == m_enteredDate && KojiYMD->text() == m_model.Date)
        return;
    m_model.SetDate(KojiYMD->text());
    KojiYMD->setText(m_model.Date);
    ShowLists();
}

void TFrmSekPaIkkatsu::BtnCalKojiYMDClick()
{
    // Records the text as on entering the field, so that DateLeft can tell whether the calendar
    // changed it.
    m_enteredDate = KojiYMD->text();
    // Text that does not parse passes an invalid QDate to the calendar. If no date is chosen the
    // field keeps its text.
    const std::optional<QDate> chosen =
        PickCalendarDate(this, QDate::fromString(KojiYMD->text(), u"yyyy/MM/dd"_s));
    if (chosen) {
        KojiYMD->setText(chosen->toString(u"yyyy/MM/dd"_s));
        DateLeft();
    }
    KojiYMD->setFocus();
}

bool TFrmSekPaIkkatsu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == KojiYMD) {
        if (event->type() == QEvent::FocusIn) {
            m_enteredDate = KojiYMD->text();
            KojiYMD->selectAll();
        } else if (event->type() == QEvent::FocusOut) {
            DateLeft();
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Enter takes over the date and moves to the next field. The event ends here so that
            // it does not also press the dialog's default button; with Ctrl held it goes on to the
            // base class.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                !(key->modifiers() & Qt::ControlModifier)) {
                DateLeft();
                focusNextChild();
                return true;
            }
        }
    }
    return TEntryDialog::eventFilter(watched, event);
}

int TFrmSekPaIkkatsu::ShowModalOver(QWidget *owner)
{
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmSekPaIkkatsu::closeEvent(QCloseEvent *event)
{
    // A close request can arrive during the run, because the progress steps let events through.
    // Closing then would hide the dialog while the model is still working.
    if (m_busy) {
        event->ignore();
        return;
    }
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TEntryDialog::closeEvent(event);
}

void TFrmSekPaIkkatsu::ExecuteUpdate(QWidget *owner)
{
    TFrmProgress window(owner);
    window.setWindowTitle(u"一括更新処理"_s);
    window.SetAbortable(false);
    window.ShowProgress(owner);
    TWindowProgress progress(window);
    // UpdateSheets is called directly, where the start button goes through Start. An exception is
    // not caught here and reaches the caller.
    m_model.UpdateSheets(progress);
    window.Pause();
}

void TFrmSekPaIkkatsu::BtnOKClick()
{
    if (AskYesNo(u"一括更新処理を行います。よろしいですか？"_s, MsgAnswer::No) != MsgAnswer::Yes)
        return;
    // Takes over a date still being edited, since the start can be triggered without the field
    // losing the focus.
    DateLeft();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    SetReady(false);
    // Runs on every way out, after a failure as well, so the controls and the cursor come back in
    // step.
    const auto restore = qScopeGuard([this] {
        SetReady(true);
        QGuiApplication::restoreOverrideCursor();
    });
    try {
        TOwnProgress progress(*LblProcessingName, *ProgressBar);
        m_model.Start(progress);
    } catch (const std::exception &e) {
        // A failure ends in a message without accept(), so the dialog stays open and the guard
        // makes it usable again.
        ShowError(FailureText(e));
        return;
    }
    // Cleared before accept(), ahead of the guard, so that closeEvent would not refuse a close.
    // The placement is saved here because QDialog::accept sends no close event.
    m_busy = false;
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    accept();
}

TKEntryBatchUpdate::TKEntryBatchUpdate(TDbZQ &db, TVstDisp &tree, QWidget *owner)
    : m_db(db)
    , m_tree(tree)
    , m_owner(owner)
{
}

void TKEntryBatchUpdate::ExecuteUpdate()
{
    TFrmSekPaIkkatsu update(m_db, m_owner);
    // No start node means the whole tree is refreshed.
    update.Setup(&m_tree, nullptr, 0);
    update.ExecuteUpdate(m_owner);
}

void TKEntryBatchUpdate::RecalcAll()
{
    m_tree.RunRecalc(nullptr, 1, false);
}

bool RunCostDistrictUpdate(TDbZQ &db, TVstDisp &tree, QWidget *owner)
{
    {
        // The inner block gives up the table and its tool before the refresh begins.
        TDbTblTool tool(&db);
        tool.SetWorkNo(db.WorkId());
        TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
        // Without an attribute record, or without a mismatch, the function returns before a form
        // is built and nothing is recalculated.
        if (!ReadAttributeRecord(*attributes) || !HasTankaChikuMismatch(tool, *attributes))
            return false;
    }
    TFrmSekPaIkkatsu update(db, owner);
    update.Setup(&tree, nullptr, 2);
    update.ExecuteUpdate(owner);
    // The run recalculates the sheets the update marked, as after a hand-over.
    RunStateFlags().HandoverReCalc1 = true;
    // The flag is shared by the whole run, so the guard clears it even if the recalculation
    // throws; left set, it would affect later ones.
    const auto clear = qScopeGuard([] { RunStateFlags().HandoverReCalc1 = false; });
    tree.RunRecalc(nullptr, 5, false);
    return true;
}

} // namespace zq::unitprice
