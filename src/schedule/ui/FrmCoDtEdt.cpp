/*
 * Edits the run of periods selected in a task and splits it into several periods, by their number
 * or by the quantity of each. Setup loads the selection and returns whether it can be edited; only
 * then may Execute show the dialog. Leaving a field normalises the entries, keeps number and
 * quantity in step, and on a change lets Preview calculate the resulting dates. BtnOKClick repeats
 * the checks and the preview before it applies the fields to the task.
 */
#include "schedule/ui/FrmCoDtEdt.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/TreeRecords.h"
#include "foundation/ui/WindowUtil.h"
#include "schedule/ui/CoDialogParts.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <cmath>

namespace zq {

TFrmCoDtEdt::TFrmCoDtEdt(QWidget *owner)
    : TEntryDialog(owner)
{
    setObjectName(QStringLiteral("FrmCoDtEdt"));
    setWindowTitle(QStringLiteral("期間の調整"));
    SetScheduleWindowIcon(this);
    setMinimumSize(640, 480);
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget;
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    PageControl->addTab(page, QStringLiteral("情報"));
    layout->addWidget(PageControl, 1);

    int row = 0;
    const auto caption = [&](const QString &text) { grid->addWidget(new QLabel(text), row, 0); };
    const auto label = [&](const QString &text, QLabel *&out) {
        caption(text);
        out = new QLabel;
        out->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(out, row++, 1, 1, 4);
    };
    // Builds a number field without placing it, so the callers can choose its cell; the entry
    // helper below adds the caption and the row.
    const auto field = [&](const QString &name, int chars) {
        auto *edit = new QLineEdit;
        edit->setObjectName(name);
        edit->setAlignment(Qt::AlignRight);
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        SetFieldChars(edit, chars);
        SelectTextOnEntry(edit);
        return edit;
    };
    label(QStringLiteral("細　　　別"), EdtMySaib);
    label(QStringLiteral("規　　　格"), EdtMyKika);
    label(QStringLiteral("数　　　量"), EdtMySury);
    label(QStringLiteral("期間表示"), EdtMyDtRange);
    caption(QStringLiteral("日　　　程"));
    EdtMyStt = field(QStringLiteral("EdtMyStt"), 11);
    EdtMyEnd = field(QStringLiteral("EdtMyEnd"), 11);
    SetDisplayOnly(EdtMyStt, true);
    SetDisplayOnly(EdtMyEnd, true);
    grid->addWidget(EdtMyStt, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("～")), row, 2);
    grid->addWidget(EdtMyEnd, row++, 3);

    const auto entry = [&](const QString &text, const QString &name, int chars) {
        caption(text);
        QLineEdit *edit = field(name, chars);
        grid->addWidget(edit, row++, 1);
        return edit;
    };
    EdtMStt = entry(QStringLiteral("開　　　始"), QStringLiteral("EdtMStt"), 4);
    EdtMDay = entry(QStringLiteral("日　　　数"), QStringLiteral("EdtMDay"), 7);
    EdtMAdd = entry(QStringLiteral("加　　　算"), QStringLiteral("EdtMAdd"), 4);
    EdtMPty = entry(QStringLiteral("班　　　数"), QStringLiteral("EdtMPty"), 4);
    EdtMUky = entry(QStringLiteral("雨　　　休"), QStringLiteral("EdtMUky"), 4);
    EdtMEtc = entry(QStringLiteral("　　他　　"), QStringLiteral("EdtMEtc"), 4);
    SetDisplayOnly(EdtMUky, true);
    SetDisplayOnly(EdtMEtc, true);

    rdoMCnt = new QRadioButton(QStringLiteral("期間数で分割"));
    rdoMCnt->setObjectName(QStringLiteral("rdoMCnt"));
    rdoMCnt->setChecked(true);
    EdtMCnt = field(QStringLiteral("EdtMCnt"), 4);
    grid->addWidget(rdoMCnt, row, 0);
    grid->addWidget(EdtMCnt, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("期間")), row++, 2);
    rdoMSury = new QRadioButton(QStringLiteral("数量で分割"));
    rdoMSury->setObjectName(QStringLiteral("rdoMSury"));
    EdtMSury = field(QStringLiteral("EdtMSury"), 8);
    LblMTani = new QLabel;
    grid->addWidget(rdoMSury, row, 0);
    grid->addWidget(EdtMSury, row, 1);
    grid->addWidget(LblMTani, row++, 2, 1, 3);
    caption(QStringLiteral("日数間隔"));
    EdtMItv = field(QStringLiteral("EdtMItv"), 4);
    grid->addWidget(EdtMItv, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("日")), row++, 2);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(row, 1);

    layout->addLayout(
        ButtonRow(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("変　更")));
    connect(BtnOK, &QPushButton::clicked, this, &TFrmCoDtEdt::BtnOKClick);
    // These are the fields the user can type in. Rain and other days are left out because Preview
    // fills them.
    for (QLineEdit *edit : {EdtMStt, EdtMDay, EdtMAdd, EdtMPty, EdtMCnt, EdtMSury, EdtMItv}) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { FieldExit(edit); });
    }
    // Switching the choice emits toggled from both buttons, so RefreshControls runs twice and has
    // to give the same result each time.
    for (QRadioButton *radio : {rdoMCnt, rdoMSury})
        connect(radio, &QRadioButton::toggled, this, &TFrmCoDtEdt::RefreshControls);
}

bool TFrmCoDtEdt::Setup(const TCoScheduleMode &Mode, const TCoScheduleInfo &Info,
                        TCoHoliday_List *Holidays, TCoRestday_List *Restdays, int SelectionMode,
                        TSlObj *Task, TSlList *Tasks)
{
    m_mode = Mode;
    m_info = Info;
    m_holidays = Holidays;
    m_restdays = Restdays;
    m_task = Task;
    m_tasks = Tasks;
    TBusyScope busy(this);
    // With closure weather days set, Preview neither adds up the rain days nor rewrites their
    // field.
    m_closureWeather = ClosureWeatherDays(TaskKindData(Mode, *Task), false) != 0;
    // On false the calculator and the fields are not set up, so the caller must not go on to
    // Execute.
    if (!m_adjust.Load(Mode, SelectionMode, *Task, *Tasks))
        return false;
    // The calculator needs the start period of the selection, which is available only after Load
    // has succeeded.
    m_calc.Setup(Mode, Info, Holidays, Restdays, *m_adjust.StartPeriod(), Task, Tasks);
    ShowFields(m_adjust.Fields());

    const TTlObj &set = TaskKindData(Mode, *Task);
    const QString unit = Task->Node ? Task->Node->TrTani : QString();
    EdtMySaib->setText(Task->Node ? Task->Node->TrNam : QString());
    EdtMyKika->setText(Task->Node ? Task->Node->TrKika : QString());
    EdtMySury->setText(FormatKindQuantity(*Task, set, 0) + u' ' + unit);
    const Extended run = m_adjust.RunQuantity();
    // The quantity of the selected run is added as a reference value, except where it is zero or
    // the unit is a lump sum.
    if (FloatIsZero(run) || LumpSum())
        LblMTani->setText(unit);
    else
        LblMTani->setText(QStringLiteral("%1 (対象期間の数量は%2%3(参考値)です)")
                              .arg(unit, FormatQuantity(*Task, 0, run), unit));
    // An empty or zero count is taken as 1, which also keeps the division below defined. A run of
    // 120 in 3 periods shows 40 for each.
    const int count = std::max(1, StrToIntSafe(EdtMCnt->text()));
    EdtMSury->setText(LumpSum() ? FormatKindQuantity(*Task, set, 0)
                                : FormatQuantity(*Task, 0, run / count));
    EdtMyDtRange->setText(m_adjust.RangeText(
        m_adjust.SelectedCount(), m_adjust.StartPeriod()->Start, m_adjust.EndPeriod()->End));
    EdtMyStt->setText(DayText(StrToIntSafe(m_adjust.StartPeriod()->Start)));
    EdtMyEnd->setText(DayText(StrToIntSafe(m_adjust.EndPeriod()->End)));

    const TDtObj &tmpl = m_adjust.Template();
    // If the first link is in use, the start is shown but cannot be typed, and entry begins at the
    // number of days.
    const bool linkedStart = tmpl.Links.Count() > 0 && tmpl.Links[0]->InUse;
    SetDisplayOnly(EdtMStt, linkedStart);
    (linkedStart ? EdtMDay : EdtMStt)->setFocus();
    RefreshControls();
    return true;
}

int TFrmCoDtEdt::Execute(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm();
}

bool TFrmCoDtEdt::LumpSum() const
{
    return m_task && m_task->Node && IsLumpSumUnit(m_task->Node->TrTani);
}

// Day numbers become dates only if the period start is known; otherwise day 5 is shown as "5日".
QString TFrmCoDtEdt::DayText(int day) const
{
    if (m_info.PeriodStart.isValid())
        return DayToDate(day, m_info.PeriodStart).toString(QStringLiteral("yyyy/MM/dd"));
    return QStringLiteral("%1日").arg(day);
}

// The quantity per period is not among the fields. It acts only through the count that FieldExit
// derives from it.
TPeriodAdjustFields TFrmCoDtEdt::TypedFields() const
{
    TPeriodAdjustFields f;
    f.Start = EdtMStt->text();
    f.Days = EdtMDay->text();
    f.Added = EdtMAdd->text();
    f.Crews = EdtMPty->text();
    f.Rain = EdtMUky->text();
    f.Other = EdtMEtc->text();
    f.Count = EdtMCnt->text();
    f.Interval = EdtMItv->text();
    return f;
}

// setText does not emit editingFinished, so writing the fields back does not start FieldExit
// again.
void TFrmCoDtEdt::ShowFields(const TPeriodAdjustFields &f)
{
    EdtMStt->setText(f.Start);
    EdtMDay->setText(f.Days);
    EdtMAdd->setText(f.Added);
    EdtMPty->setText(f.Crews);
    EdtMUky->setText(f.Rain);
    EdtMEtc->setText(f.Other);
    EdtMCnt->setText(f.Count);
    EdtMItv->setText(f.Interval);
}

void TFrmCoDtEdt::RefreshControls()
{
    TPeriodAdjustFields f = TypedFields();
    NormalizeAdjustFields(f);
    ShowFields(f);
    if (LumpSum()) {
        // If this changes the choice, toggled calls RefreshControls once more. In that nested call
        // the button is already checked, so no further signal follows.
        rdoMCnt->setChecked(true);
        rdoMSury->setEnabled(false);
        EdtMSury->setEnabled(false);
        SetDisplayOnly(EdtMCnt, false);
        return;
    }
    rdoMSury->setEnabled(true);
    EdtMSury->setEnabled(true);
    // Only the field of the chosen way of splitting can be typed in; the other shows the value
    // that results from it.
    SetDisplayOnly(EdtMCnt, !rdoMCnt->isChecked());
    SetDisplayOnly(EdtMSury, rdoMCnt->isChecked());
}

bool TFrmCoDtEdt::eventFilter(QObject *watched, QEvent *event)
{
    // A field remembers its text on entry: leaving it unchanged previews nothing.
    if (event->type() == QEvent::FocusIn)
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            m_entered[edit] = edit->text();
    return TEntryDialog::eventFilter(watched, event);
}

void TFrmCoDtEdt::FieldExit(QLineEdit *field)
{
    // This has to be decided before the code below rewrites the fields. A field with no remembered
    // text counts as changed.
    const bool changed = m_entered.count(field) == 0 || m_entered[field] != field->text();
    const Extended run = m_adjust.RunQuantity();
    if (field == EdtMSury && !LumpSum()) {
        const Extended each = StrToFloatSafe(EdtMSury->text());
        // The count is rounded up so that the periods cover the whole run: 100 at 30 each is 3.33,
        // hence 4 periods. Taking off 1e-9 first keeps a quotient such as 3.0000000001 at 3. A
        // quantity or run that is not positive clears the count.
        EdtMCnt->setText(each > 0 && run > 0
                             ? QString::number(qint64(std::ceil(double(run / each) - 1e-9)))
                             : QString());
    }
    RefreshControls();
    // Leaving the count works the other way round: a run of 100 in 4 periods shows 25. Without a
    // positive run the quantity is cleared, unless the unit is a lump sum.
    if (field == EdtMCnt) {
        const int count = std::max(1, StrToIntSafe(EdtMCnt->text()));
        const TTlObj &set = TaskKindData(m_mode, *m_task);
        EdtMSury->setText(LumpSum() ? FormatKindQuantity(*m_task, set, 0)
                          : run > 0 ? FormatQuantity(*m_task, 0, run / count)
                                    : QString());
    }
    if (changed)
        Preview();
    // The text is remembered as it stands now, so Enter followed by loss of focus does not
    // calculate the same preview twice.
    m_entered[field] = field->text();
}

// Calculates the periods one after another from the typed fields and shows their overall range.
// The last day is returned so that BtnOKClick can hold it against the limit.
int TFrmCoDtEdt::Preview()
{
    const TPeriodAdjustFields f = TypedFields();
    const int n = std::max(1, StrToIntSafe(f.Count));
    const int interval = StrToIntSafe(f.Interval);
    const TPeriodShare share = PeriodShareOf(f);
    const QString &d = share.Days;
    const QString a = QString::number(share.Added);
    const QString c = QString::number(share.Crews);
    const TDtObj &tmpl = m_adjust.Template();
    const TPaList none;
    QString e = f.Start;
    QString first;
    Extended rain = 0, other = 0;
    int end = 0;
    for (int i = 0; i < n; ++i) {
        // Only the first period follows the links of the selection. The later ones get an empty
        // link list and follow their predecessor at the typed interval.
        if (i == 0)
            m_calc.Recalc(e, d, a, c, &tmpl.Links, tmpl.LinkPoint, tmpl.LinkDay);
        else
            m_calc.Recalc(e, d, a, c, &none, 1, interval);
        const TDtObj &p = *m_calc.Period();
        if (i == 0) {
            first = p.Start;
            // A start left empty is filled with the calculated one, and only from the first
            // period.
            if (f.Start.isEmpty())
                EdtMStt->setText(p.Start);
        }
        end = StrToIntSafe(p.End);
        if (IsPlanMode(m_mode) && !m_closureWeather)
            rain += StrToFloatSafe(p.Rain);
        other += StrToFloatSafe(p.Other);
        // Each period hands its end to the next: after an end on day 10, an interval of 2 passes
        // 12 as the next start.
        e = QString::number(end + interval);
    }
    EdtMyStt->setText(DayText(StrToIntSafe(first)));
    EdtMyEnd->setText(DayText(end));
    EdtMyDtRange->setText(m_adjust.RangeText(n, first, QString::number(end)));
    // Outside plan mode, or with closure weather days, the rain field keeps its text. A sum of
    // zero is shown as an empty field.
    if (IsPlanMode(m_mode) && !m_closureWeather)
        EdtMUky->setText(FloatIsZero(rain) ? QString() : FloatToPlainStr(rain));
    EdtMEtc->setText(FloatIsZero(other) ? QString() : FloatToPlainStr(other));
    return end;
}

void TFrmCoDtEdt::BtnOKClick()
{
    // A value typed and not left yet counts.
    RefreshControls();
    const TPeriodAdjustFields f = TypedFields();
    // An empty text means that the fields are accepted; anything else is the message to show.
    const QString refusal = TCoPeriodAdjust::CheckFields(f);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    // The preview runs before Apply, so a split that goes too far is refused while the selected
    // periods are still unchanged. An end exactly on the last allowed day passes.
    if (const int end = Preview(); end > kLastScheduleDay) {
        ShowWarning(QStringLiteral("分割後の期間は%1日目まで続き、%2日目を超えます。"
                                   "期間数、日数または日数間隔を見直してください。")
                        .arg(end)
                        .arg(kLastScheduleDay));
        return;
    }
    {
        TBusyScope busy(this);
        // The buttons are disabled while the change is applied, so it cannot be started a second
        // time from them.
        EnableButtons(false);
        m_adjust.Apply(f);
        EnableButtons(true);
    }
    accept();
}

} // namespace zq
