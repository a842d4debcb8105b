/*
 * Leads the user through a simulation over a range of stations, in one dialog with four pages:
 * input, confirmation, progress and end. SetPhase is the single place that switches the page,
 * caption and buttons, and the other methods decide by the current phase what they may do. The OK
 * button checks the input each time, first to reach the confirmation and then to start Run. During
 * the run the simulation calls back for the bar and the log lines shown below the pages. Setup
 * must have supplied the tree before that.
 */
#include "revisions/ui/FrmSimulation.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "foundation/Graphics.h"
#include "foundation/MessageService.h"
#include "foundation/SystemServices.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "mainwindow/VstDisp.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zq {

namespace {

constexpr int kMenuImage = 47;

QLabel *Label(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPushButton *Button(QWidget *parent, const char *name, const char *icon, const QString &text)
{
    auto *button = new QPushButton(ControlsIcon(QLatin1String(icon)), text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Qt makes buttons in a dialog react to Enter by default. That is off here, because Enter in
    // the fields moves to the next one.
    button->setAutoDefault(false);
    return button;
}

// Looked up with the phase's value as index, so the order must stay that of TPhase.
const char16_t *const kGroupCaptions[] = {
    u"シミュレーションの範囲を入力してください",
    u"シミュレーションの範囲を確認してください",
    u"シミュレーションを実行中です...",
    u"シミュレーションは終了しました",
};

} // namespace

TFrmSimulation::TFrmSimulation(QWidget *owner)
    : TFormEx(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint)
    , m_group(new QGroupBox(this))
    , m_panels(new QStackedWidget(m_group))
    , m_level6(new QCheckBox(QStringLiteral("レベル６をシミュレーション対象とする")))
    , m_info1(Label(nullptr, "LblInfo1", QString()))
    , m_end(Label(nullptr, "LblEnd", QString()))
    , m_bar(new QProgressBar)
    , m_ok(Button(this, "BtnOK", "simulation", QStringLiteral("開  始")))
    , m_close(Button(this, "BtnClose", "exit", QStringLiteral("閉じる(&C)")))
    , m_log(Button(this, "BtnLog", "list", QStringLiteral("ログ参照(&L)")))
    , m_result(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("FrmSimulation"));
    setWindowTitle(QStringLiteral("シミュレーション"));
    m_group->setObjectName(QStringLiteral("GrpBox"));
    m_level6->setObjectName(QStringLiteral("ChkTargetLvl6"));
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setTextVisible(false);
    m_result->setObjectName(QStringLiteral("ResultLog"));
    m_result->setReadOnly(true);
    m_result->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_result->setFont(QFont(QStringLiteral("ＭＳ ゴシック")));

    // Input.
    auto *start = new QWidget;
    start->setObjectName(QStringLiteral("PnlStart"));
    auto *grid = new QGridLayout(start);
    const struct
    {
        const char *Label, *Input;
        const char16_t *Text;
        int Row, Column;
    } fields[] = {
        {"LblSttKTen", "InpSttKTen", u"開始管理測点", 0, 0},
        {"LblEndKTen", "InpEndKTen", u"終了管理測点", 0, 2},
        {"LblSttFTen", "InpSttFTen", u"開始変化測点", 1, 0},
        {"LblEndFTen", "InpEndFTen", u"終了変化測点", 1, 2},
        {"LblTenWidth", "InpTenWidth", u"測点間距離", 2, 0},
    };
    // Row i of the table above becomes the input with index order[i], so both lists must keep the
    // same order. For example, i = 1 creates the end station's field and stores it under
    // sfEndMain.
    const int order[] = {sfStartMain, sfEndMain, sfStartPlus, sfEndPlus, sfSpacing};
    for (int i = 0; i < 5; ++i) {
        auto *edit = new QLineEdit(start);
        edit->setObjectName(QString::fromLatin1(fields[i].Input));
        edit->setAlignment(Qt::AlignRight);
        edit->setMinimumWidth(ScaleDpi(90));
        m_inputs[order[i]] = edit;
        grid->addWidget(Label(start, fields[i].Label, QString::fromUtf16(fields[i].Text)),
                        fields[i].Row, fields[i].Column);
        // The field stands one column right of its label: the end station has its label in column
        // 2 and its field in column 3.
        grid->addWidget(edit, fields[i].Row, fields[i].Column + 1);
    }
    grid->addWidget(Label(start, "LblTanni", QStringLiteral("ｍ")), 2, 2);
    grid->addWidget(m_level6, 3, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Tab follows the indices of m_inputs, not the order in which the fields were created, and
    // then goes on to the check box.
    for (int i = 0; i + 1 < 5; ++i)
        setTabOrder(m_inputs[i], m_inputs[i + 1]);
    setTabOrder(m_inputs[sfSpacing], m_level6);

    // Confirmation.
    auto *info = new QWidget;
    info->setObjectName(QStringLiteral("PnlInfo"));
    auto *infoLayout = new QVBoxLayout(info);
    infoLayout->addWidget(m_info1);
    infoLayout->addWidget(Label(info, "LblInfo2", QStringLiteral("元に戻すことはできません。")));
    infoLayout->addStretch(1);

    // Running.
    auto *prog = new QWidget;
    prog->setObjectName(QStringLiteral("PnlProg"));
    auto *progLayout = new QVBoxLayout(prog);
    progLayout->addWidget(Label(prog, "LblProg1", QStringLiteral("キャンセルはできません。")));
    progLayout->addWidget(
        Label(prog, "LblProg2", QStringLiteral("完了するまで、しばらくお待ちください。")));
    progLayout->addWidget(m_bar);
    progLayout->addStretch(1);

    // Finished.
    auto *end = new QWidget;
    end->setObjectName(QStringLiteral("PnlEnd"));
    auto *endLayout = new QVBoxLayout(end);
    m_end->setWordWrap(true);
    endLayout->addWidget(m_end);
    endLayout->addStretch(1);

    // The pages are added in the order of the phases, because SetPhase uses the phase's value as
    // the page index.
    for (QWidget *panel : {start, info, prog, end})
        m_panels->addWidget(panel);
    auto *groupLayout = new QVBoxLayout(m_group);
    groupLayout->addWidget(m_panels);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_log);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_group);
    layout->addLayout(buttons);
    layout->addWidget(m_result, 1);
    setMinimumSize(ScaleDpi(460), ScaleDpi(440));
    resize(ScaleDpi(560), ScaleDpi(480));

    m_inputs[sfSpacing]->setText(QString::number(GlobalSettings.BasicSktnKyori));
    m_level6->setChecked(true);

    connect(m_ok, &QPushButton::clicked, this, &TFrmSimulation::BtnOKClick);
    connect(m_close, &QPushButton::clicked, this, &TFrmSimulation::BtnCloseClick);
    connect(m_log, &QPushButton::clicked, this, &TFrmSimulation::BtnChkClick);
    // Comes last because it touches the pages, buttons and inputs, which must all exist by then.
    SetPhase(phInput);
}

TFrmSimulation::~TFrmSimulation() = default;

void TFrmSimulation::Setup(TVstDisp &tree)
{
    m_tree = &tree;
    const QList<QIcon> &images = ResImages(TResImageList::ImgMenu);
    if (images.size() > kMenuImage)
        setWindowIcon(images.at(kMenuImage));
}

int TFrmSimulation::Execute(QWidget *owner)
{
    setModal(true);
    // The window is centred only when no stored placement could be loaded.
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(owner);
    ShowModalForm();
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    // The dialog's own result is not used: what counts for the caller is whether a run was
    // started.
    return m_ran ? 1 : 2;
}

void TFrmSimulation::SetPhase(TPhase phase)
{
    m_phase = phase;
    m_group->setTitle(QString::fromUtf16(kGroupCaptions[phase]));
    m_panels->setCurrentIndex(phase);
    m_close->setText(phase == phConfirm || phase == phRunning ? QStringLiteral("戻 る(&B)")
                                                              : QStringLiteral("閉じる(&C)"));
    const bool running = phase == phRunning;
    // OK works on the input and confirmation pages only, so another simulation needs a new dialog.
    m_ok->setEnabled(!running && phase != phFinished);
    m_close->setEnabled(!running);
    m_log->setEnabled(!running);
    if (phase == phInput)
        m_inputs[sfStartMain]->setFocus();
    // Lets the new page be painted at once; otherwise the progress page would appear only after
    // the run had begun to handle events.
    QCoreApplication::processEvents();
}

void TFrmSimulation::BtnOKClick()
{
    if (m_phase != phInput && m_phase != phConfirm)
        return;
    TSimInput input;
    input.StartMain = m_inputs[sfStartMain]->text();
    input.EndMain = m_inputs[sfEndMain]->text();
    input.StartPlus = m_inputs[sfStartPlus]->text();
    input.EndPlus = m_inputs[sfEndPlus]->text();
    input.Spacing = m_inputs[sfSpacing]->text();
    input.Level6 = m_level6->isChecked();
    TSimRange range;
    // Runs on the first click and again on the confirming one, so m_range always comes from input
    // that has just passed the check. The error names the field at fault.
    if (const std::optional<TSimInputError> error = CheckSimInput(input, range)) {
        ShowWarning(error->Message);
        // The field must be on the visible page before it can take the focus. SetPhase itself
        // focuses the start station, so the faulty field is chosen after it.
        if (m_phase == phConfirm)
            SetPhase(phInput);
        m_inputs[error->Field]->setFocus();
        m_inputs[error->Field]->selectAll();
        return;
    }
    m_range = range;
    QString text = SimRangeText(range);
    if (range.Level6)
        text += QStringLiteral("\n\nレベル６シミュレーション対象");
    m_info1->setText(text);
    if (m_phase == phInput) {
        SetPhase(phConfirm);
        // SetPhase sets the focus for the input page only.
        m_ok->setFocus();
        return;
    }
    Run();
}

void TFrmSimulation::Run()
{
    // Set before the work starts, so a run that fails midway still makes the dialog return 1.
    m_ran = true;
    SetMouseCursor(Qt::WaitCursor);
    EnableCloseCommand(false);
    SetPhase(phRunning);
    raise();
    activateWindow();
    m_result->clear();
    // Lives outside the try, so that LogWritten can still be asked after a failure.
    TSimulation run(*m_tree);
    QString end;
    try {
        run.Execute(m_range, this);
        end = QStringLiteral("シミュレーションは正常に終了しました。");
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        ShowError(message);
        end = QStringLiteral("更新処理は異常終了しました。\n") + message;
    }
    // Added to either ending: a log that could not be written does not turn a successful run into
    // a failed one.
    if (!run.LogWritten())
        end += QStringLiteral("\nログファイル「%1」に書き込めませんでした。")
                   .arg(QDir::toNativeSeparators(TSimulation::LogPath()));
    m_end->setText(end);
    raise();
    activateWindow();
    EnableCloseCommand(true);
    SetMouseCursor(Qt::ArrowCursor);
    SetPhase(phFinished);
    // Must follow SetPhase, because the button was disabled during the run and a disabled widget
    // cannot take the focus.
    m_close->setFocus();
}

void TFrmSimulation::BtnCloseClick()
{
    // On the confirmation page the button only goes back, and the fields keep their contents. On
    // the input and end pages it closes the dialog.
    if (m_phase == phConfirm)
        SetPhase(phInput);
    else if (m_phase != phRunning)
        done(m_ran ? 1 : 2);
}

void TFrmSimulation::BtnChkClick()
{
    // The log is not opened while a run is going on, even if this is called other than through the
    // disabled button.
    if (m_phase == phRunning)
        return;
    const QString path = TSimulation::LogPath();
    if (QFileInfo::exists(path))
        OpenDocumentOrWarn(path);
    else
        ShowWarning(
            QStringLiteral("ログファイル「%1」はありません。").arg(QDir::toNativeSeparators(path)));
}

void TFrmSimulation::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    // The constructor chose this field before the window was visible, so the focus is set once
    // more when it appears.
    if (m_phase == phInput)
        m_inputs[sfStartMain]->setFocus();
}

void TFrmSimulation::keyPressEvent(QKeyEvent *event)
{
    // An Enter that moved the focus is used up here and does not reach the dialog's own key
    // handling.
    if (FocusNextOnEnter(event))
        return;
    TFormEx::keyPressEvent(event);
}

void TFrmSimulation::reject()
{
    // Escape and the window's close button act as 閉じる; nothing stops a run.
    if (m_phase == phRunning)
        return;
    // Unlike the button, this closes the dialog from the confirmation page too, giving 2 as no run
    // has started.
    done(m_ran ? 1 : 2);
}

void TFrmSimulation::SetMaximum(int maximum)
{
    // A simulation with nothing to count still gets a range of 0 to 1, since 0 to 0 would show the
    // endless busy animation.
    m_bar->setRange(0, std::max(1, maximum));
}

void TFrmSimulation::Step()
{
    // Extra steps stay at the end: with a maximum of 10, a step at 9 gives 10 and a further one
    // leaves 10.
    m_bar->setValue(std::min(m_bar->maximum(), m_bar->value() + 1));
    QCoreApplication::processEvents();
}

void TFrmSimulation::Line(const QString &line)
{
    m_result->appendPlainText(line);
    // Makes each line visible while the run continues. Closing is held off meanwhile by reject and
    // the disabled buttons.
    QCoreApplication::processEvents();
}

} // namespace zq
