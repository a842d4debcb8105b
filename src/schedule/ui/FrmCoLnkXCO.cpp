/*
 * Edits the days of one period and its links to preceding work, recalculating the period as values
 * change. Setup copies the period's values into the fields and its links into a working list; from
 * then on Recalc hands the fields to the calculator and ShowResults shows what came out. The
 * handlers compare a field with the text it had on entry, shift the fields that depend on it,
 * normalise, and recalculate, in that order. With links present, an edit of the start day shifts
 * the link day equally, and the other way round. The caller's period gets the new values when OK
 * is pressed.
 */
#include "schedule/ui/FrmCoLnkXCO.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/Colors.h"
#include "foundation/DateUtil.h"
#include "foundation/Graphics.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/ui/WindowUtil.h"
#include "schedule/model/LinkTarget.h"
#include "schedule/ui/CoDialogParts.h"
#include "schedule/ui/FrmCoTreeXCO.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace zq {

namespace {

// The mask for StrToDateFmt. QDate::toString needs lower-case letters for year and day, hence the
// other spelling where a date is written out.
const QString kDateFormat = QStringLiteral("YYYY/MM/DD");

QString DayOf(const QString &day)
{
    return day.isEmpty() ? QString() : day + u'日';
}

// Read-only with the given background (the greyed link fields take the button face).
void Shade(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}

} // namespace

TFrmCoLnkXCO::TFrmCoLnkXCO(QWidget *owner)
    : TEntryDialog(owner)
{
    setObjectName(QStringLiteral("FrmCoLnkXCO"));
    setWindowTitle(QStringLiteral("工程の接続"));
    SetScheduleWindowIcon(this);
    auto *layout = new QVBoxLayout(this);
    auto *pages = new QTabWidget;
    auto *page = new QWidget;
    auto *pageLayout = new QHBoxLayout(page);
    pages->addTab(page, QStringLiteral("接続情報"));
    layout->addWidget(pages, 1);

    // A width of 0 characters leaves the field to the layout. The event filter is what records the
    // text on entry that FieldExit and DateExit compare with.
    const auto edit = [this](const char *name, int chars, bool right) {
        auto *e = new QLineEdit;
        e->setObjectName(QLatin1String(name));
        if (right)
            e->setAlignment(Qt::AlignRight);
        if (chars > 0)
            SetFieldChars(e, chars);
        SelectTextOnEntry(e);
        e->installEventFilter(this);
        return e;
    };
    const auto shown = [&](const char *name) {
        QLineEdit *e = edit(name, 0, false);
        SetDisplayOnly(e, true);
        return e;
    };

    // The period's own information.
    auto *own = new QGroupBox(QStringLiteral("期間の情報"));
    auto *g = new QGridLayout(own);
    int row = 0;
    const auto line = [&](const QString &caption, QLineEdit *e) {
        g->addWidget(new QLabel(caption), row, 0);
        g->addWidget(e, row++, 1, 1, 4);
    };
    line(QStringLiteral("期間表示"), EdtMyDtRange = shown("EdtMyDtRange"));
    line(QStringLiteral("細　　　別"), EdtMySaib = shown("EdtMySaib"));
    line(QStringLiteral("規　　　格"), EdtMyKika = shown("EdtMyKika"));
    line(QStringLiteral("数　　　量"), EdtMySury = shown("EdtMySury"));
    rdoMyDt = new QRadioButton(QStringLiteral("日　　　程"));
    rdoMyDt->setObjectName(QStringLiteral("rdoMyDt"));
    EdtMyStt = edit("EdtMyStt", 11, false);
    EdtMyEnd = edit("EdtMyEnd", 11, false);
    for (QLineEdit *e : {EdtMyStt, EdtMyEnd})
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
    BtnMyStt = new QToolButton;
    BtnMyEnd = new QToolButton;
    for (QToolButton *b : {BtnMyStt, BtnMyEnd})
        b->setIcon(ControlsIcon(QStringLiteral("calendar")));
    g->addWidget(rdoMyDt, row, 0);
    auto *dates = new QHBoxLayout;
    dates->addWidget(EdtMyStt);
    dates->addWidget(BtnMyStt);
    dates->addWidget(new QLabel(QStringLiteral("～")));
    dates->addWidget(EdtMyEnd);
    dates->addWidget(BtnMyEnd);
    dates->addStretch(1);
    g->addLayout(dates, row++, 1, 1, 4);
    rdoMStt = new QRadioButton(QStringLiteral("開　　　始"));
    rdoMStt->setObjectName(QStringLiteral("rdoMStt"));
    // Checked before the toggled signals are connected below, as RefreshControls needs fields that
    // do not exist yet.
    rdoMStt->setChecked(true);
    EdtMStt = edit("EdtMStt", 4, true);
    g->addWidget(rdoMStt, row, 0);
    g->addWidget(EdtMStt, row++, 1);
    const auto number = [&](const QString &caption, const char *name, int chars) {
        g->addWidget(new QLabel(caption), row, 0);
        QLineEdit *e = edit(name, chars, true);
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        g->addWidget(e, row++, 1);
        return e;
    };
    EdtMDay = number(QStringLiteral("日　　　数"), "EdtMDay", 7);
    EdtMAdd = number(QStringLiteral("加　　　算"), "EdtMAdd", 4);
    EdtMPty = number(QStringLiteral("班　　　数"), "EdtMPty", 4);
    EdtMUky = number(QStringLiteral("雨　　　休"), "EdtMUky", 4);
    EdtMEtc = number(QStringLiteral("　　他　　"), "EdtMEtc", 4);
    SetDisplayOnly(EdtMUky, true);
    SetDisplayOnly(EdtMEtc, true);
    ChkPTop = new QCheckBox(QStringLiteral("主工種区分"));
    ChkPTop->setObjectName(QStringLiteral("ChkPTop"));
    g->addWidget(ChkPTop, row++, 1, 1, 4);
    g->setColumnStretch(4, 1);
    g->setRowStretch(row, 1);
    pageLayout->addWidget(own, 1);

    // The predecessors and the condition of the one selected.
    auto *right = new QVBoxLayout;
    auto *links = new QGroupBox(QStringLiteral("作業リンクの項目"));
    auto *l = new QVBoxLayout(links);
    l->addWidget(new QLabel(QStringLiteral("接 続 項 目")));
    ALstDisp = new QListWidget;
    ALstDisp->setObjectName(QStringLiteral("ALstDisp"));
    ALstDisp->setContextMenuPolicy(Qt::CustomContextMenu);
    l->addWidget(ALstDisp);
    PopupMenu = new QMenu(this);
    PMIns = PopupMenu->addAction(ControlsIcon(QStringLiteral("insert")),
                                 QStringLiteral("先行作業の追加(&N)..."));
    PMEdit = PopupMenu->addAction(ControlsIcon(QStringLiteral("edit")),
                                  QStringLiteral("先行作業の変更(&E)..."));
    PMDel = PopupMenu->addAction(ControlsIcon(QStringLiteral("delete")),
                                 QStringLiteral("先行作業の削除(&D)..."));
    PMEdit->setVisible(false);
    // The menu is the only way to the links: its commands also stand below the list.
    auto *linkButtons = new QHBoxLayout;
    for (QAction *a : {PMIns, PMDel}) {
        auto *b = new QToolButton;
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        linkButtons->addWidget(b);
    }
    linkButtons->addStretch(1);
    l->addLayout(linkButtons);
    right->addWidget(links, 1);
    auto *cond = new QGroupBox(QStringLiteral("接続条件"));
    auto *c = new QGridLayout(cond);
    row = 0;
    const auto info = [&](const QString &caption, const char *name) {
        c->addWidget(new QLabel(caption), row, 0);
        QLineEdit *e = shown(name);
        c->addWidget(e, row++, 1, 1, 3);
        return e;
    };
    EdtKosy = info(QStringLiteral("工　　　種"), "EdtKosy");
    EdtSyub = info(QStringLiteral("種　　　別"), "EdtSyub");
    EdtSaib = info(QStringLiteral("細　　　別"), "EdtSaib");
    EdtKika = info(QStringLiteral("規　　　格"), "EdtKika");
    EdtTani = info(QStringLiteral("単　　　位"), "EdtTani");
    EdtSNum = info(QStringLiteral("数　　　量"), "EdtSNum");
    LblDtRange = new QLabel;
    c->addWidget(LblDtRange, row++, 0, 1, 4);
    EdtDStt = shown("EdtDStt");
    EdtDEnd = shown("EdtDEnd");
    c->addWidget(EdtDStt, row, 0, 1, 2);
    c->addWidget(new QLabel(QStringLiteral("～")), row, 2);
    c->addWidget(EdtDEnd, row++, 3);
    ListKubnName = new QComboBox;
    ListKubnName->setObjectName(QStringLiteral("ListKubnName"));
    // The position of an item is the value stored in LinkPoint: 0 counts from the start of the
    // preceding work, 1 from its end.
    ListKubnName->addItems({QStringLiteral("開始日より"), QStringLiteral("終了日より")});
    EdtDay = edit("EdtDay", 3, true);
    EdtDay->setAttribute(Qt::WA_InputMethodEnabled, false);
    LblDay = new QLabel(QStringLiteral("日後に開始"));
    auto *point = new QHBoxLayout;
    point->addWidget(ListKubnName);
    point->addWidget(EdtDay);
    point->addWidget(LblDay);
    point->addStretch(1);
    c->addLayout(point, row++, 0, 1, 4);
    right->addWidget(cond);
    pageLayout->addLayout(right, 1);

    layout->addLayout(
        ButtonRow(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("変　更")));
    connect(BtnOK, &QPushButton::clicked, this, &TFrmCoLnkXCO::BtnOKClick);
    // The signal comes for Enter and can come again when the focus leaves; the second call finds
    // the text unchanged and does nothing.
    for (QLineEdit *e : {EdtMStt, EdtMDay, EdtMAdd, EdtMPty, EdtDay})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { FieldExit(e); });
    for (QLineEdit *e : {EdtMyStt, EdtMyEnd})
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (!e->isReadOnly())
                DateExit(e);
        });
    for (auto [button, field] : {std::pair{BtnMyStt, EdtMyStt}, std::pair{BtnMyEnd, EdtMyEnd}})
        connect(button, &QToolButton::clicked, this, [this, field] {
            // The button works without the field being entered, so the old text is recorded here,
            // before the picker can change it; DateExit needs it for comparing and restoring.
            m_entered[field] = field->text();
            if (PickDate(this, field)) {
                DateExit(field);
                field->setFocus();
            }
        });
    // activated is sent for a choice by the user and not for setCurrentIndex, so Setup can preset
    // the combo without a recalculation.
    connect(ListKubnName, &QComboBox::activated, this, &TFrmCoLnkXCO::LinkPointChange);
    for (QRadioButton *r : {rdoMStt, rdoMyDt})
        connect(r, &QRadioButton::toggled, this, &TFrmCoLnkXCO::RefreshControls);
    connect(ALstDisp, &QListWidget::currentRowChanged, this, [this] {
        ShowLinkInfo();
        RefreshControls();
    });
    connect(ALstDisp, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu->popup(ALstDisp->viewport()->mapToGlobal(at)); });
    connect(PMIns, &QAction::triggered, this, &TFrmCoLnkXCO::AddPredecessor);
    connect(PMDel, &QAction::triggered, this, &TFrmCoLnkXCO::DeletePredecessor);
}

bool TFrmCoLnkXCO::eventFilter(QObject *watched, QEvent *event)
{
    // A field remembers its text on entry: leaving it unchanged costs no recalculation.
    if (event->type() == QEvent::FocusIn)
        if (auto *e = qobject_cast<QLineEdit *>(watched))
            m_entered[e] = e->text();
    return TEntryDialog::eventFilter(watched, event);
}

// Returns false when the links could not be filled; the fields are then not loaded and the dialog
// should not be run. The pointers are kept, so nodes, lists, period and task must outlive the
// dialog.
bool TFrmCoLnkXCO::Setup(const TCoScheduleMode &Mode,
                         const std::vector<std::unique_ptr<TCoNode>> *Nodes,
                         TCoHoliday_List *Holidays, TCoRestday_List *Restdays, TDtObj *Period,
                         TSlObj *Task, TSlList *Tasks, const TCoScheduleInfo &Info)
{
    m_mode = Mode;
    m_nodes = Nodes;
    m_info = Info;
    m_holidays = Holidays;
    m_restdays = Restdays;
    m_period = Period;
    m_task = Task;
    m_tasks = Tasks;
    m_calc.Setup(Mode, Info, Holidays, Restdays, *Period, Task, Tasks);
    {
        TBusyScope busy(this);
        ALstDisp->clear();
        const bool filled = FillPeriodLinks(Mode, *Tasks, *Period, m_working);
        if (!filled)
            return false;
        for (int i = 0; i < m_working.Count(); ++i)
            AddLinkRow(*m_working[i]);
    }
    ChkPTop->setChecked(Period->Priority != 0);
    ListKubnName->setCurrentIndex(Period->LinkPoint == 0 ? 0 : 1);
    m_enteredPoint = ListKubnName->currentIndex();
    EdtDay->setText(QString::number(Period->LinkDay));
    EdtMStt->setText(Period->Start);
    EdtMDay->setText(Period->Days);
    EdtMAdd->setText(Period->Added);
    EdtMPty->setText(Period->Crews);
    // Recalc reads the fields, so they must be loaded first. The start is then taken from the
    // result, since the calculation may give another one than was stored.
    Recalc();
    const TDtObj &result = *m_calc.Period();
    EdtMStt->setText(result.Start);
    Extended rain = 0;
    // Outside plan mode the rain stays 0 and its field blank. In plan mode the task's closure
    // weather days decide which of the two results is shown: RainSet when they are not 0, else
    // Rain.
    if (IsPlanMode(Mode))
        rain = StrToFloatSafe(ClosureWeatherDays(TaskKindData(Mode, *Task), false) != 0
                                  ? result.RainSet
                                  : result.Rain);
    EdtMUky->setText(FloatIsZero(rain) ? QString() : FloatToPlainStr(rain));
    const Extended other = StrToFloatSafe(result.Other);
    EdtMEtc->setText(FloatIsZero(other) ? QString() : FloatToPlainStr(other));
    EdtMyDtRange->setText(RangeText(result, result.End));
    EdtMySaib->setText(Task->Node ? Task->Node->TrNam : QString());
    EdtMyKika->setText(Task->Node ? Task->Node->TrKika : QString());
    EdtMySury->setText(FormatKindQuantity(*Task, TaskKindData(Mode, *Task), 0) + u' ' +
                       (Task->Node ? Task->Node->TrTani : QString()));
    EdtMyStt->setText(DayText(result.Start));
    EdtMyEnd->setText(DayText(result.End));
    SetDisplayOnly(EdtMStt, false);
    RefreshControls();
    EdtMStt->setFocus();
    return true;
}

int TFrmCoLnkXCO::Execute(QWidget *owner)
{
    CenterOnControl(owner);
    if (ALstDisp->count() > 0)
        ALstDisp->setCurrentRow(0);
    return ShowModalForm();
}

QString TFrmCoLnkXCO::DayText(const QString &day) const
{
    return day.trimmed().isEmpty() ? QString() : DayText(StrToIntSafe(day));
}

QString TFrmCoLnkXCO::DayText(int day) const
{
    if (m_info.PeriodStart.isValid())
        return DayToDate(day, m_info.PeriodStart).toString(QStringLiteral("yyyy/MM/dd"));
    return QStringLiteral("%1日").arg(day);
}

// Gives, for period 2 from day 5 to 14, the text 期間2 [5日～14日]. The end is a separate argument
// because ShowResults pairs the start in the field with a calculated end.
QString TFrmCoLnkXCO::RangeText(const TDtObj &period, const QString &end) const
{
    return QStringLiteral("期間%1 [%2～%3]")
        .arg(period.Number)
        .arg(DayOf(period.Start), DayOf(end));
}

// Counts rows, not working links: a link whose task is not found has no row and does not enable
// the link fields.
bool TFrmCoLnkXCO::HasLinks() const
{
    return ALstDisp->count() > 0;
}

// A link to an unknown task gets no row but stays in the working list, so OK still writes it back
// if it is in use.
void TFrmCoLnkXCO::AddLinkRow(const TPaItem &link)
{
    TSlObj *task = m_tasks->FindByKey(link.TaskNo);
    if (!task)
        return;
    auto *item = new QListWidgetItem(ControlsIcon(QStringLiteral("tree-item")),
                                     task->Node ? task->Node->TrNam : QString(), ALstDisp);
    item->setData(Qt::UserRole, link.TaskNo);
    item->setData(Qt::UserRole + 1, link.PeriodNo);
}

void TFrmCoLnkXCO::Recalc()
{
    m_calc.Recalc(EdtMStt->text(), EdtMDay->text(), EdtMAdd->text(), EdtMPty->text(), &m_working,
                  ListKubnName->currentIndex(), StrToIntSafe(EdtDay->text()));
}

// For changes that can move the start. The start must go into its field before ShowResults, which
// takes it from there for the range and the date.
void TFrmCoLnkXCO::RecalcTakingStart()
{
    Recalc();
    EdtMStt->setText(m_calc.Period()->Start);
    ShowResults();
}

void TFrmCoLnkXCO::ShowResults()
{
    const TDtObj &result = *m_calc.Period();
    TDtObj shown;
    shown.Number = m_period->Number;
    shown.Start = EdtMStt->text();
    EdtMyDtRange->setText(RangeText(shown, result.End));
    EdtMyStt->setText(DayText(EdtMStt->text()));
    EdtMyEnd->setText(DayText(result.End));
    if (IsPlanMode(m_mode) && ClosureWeatherDays(TaskKindData(m_mode, *m_task), false) == 0)
        EdtMUky->setText(result.Rain);
    EdtMEtc->setText(result.Other);
}

// Brings enabled states, shading and number texts in line with the links and the chosen radio
// button. Handlers call it before Recalc, so the calculation reads normalised text.
void TFrmCoLnkXCO::RefreshControls()
{
    const bool links = HasLinks();
    const QColor face = palette().color(QPalette::Button);
    const QColor shownColour = ToQColor(GetColorBackOnlyDisplay(false));
    for (QLineEdit *e : {EdtKosy, EdtSyub, EdtSaib, EdtKika, EdtTani, EdtSNum, EdtDStt, EdtDEnd})
        Shade(e, links ? shownColour : face);
    ListKubnName->setEnabled(links);
    EdtDay->setEnabled(links);
    LblDay->setEnabled(links);
    // Start and added days are passed without limits, crews with a lower limit of 1, and days with
    // two decimals and the limits 0.01 and 9999.99.
    EdtMStt->setText(NormalizeIntText(EdtMStt->text(), false, 0, false, 0));
    EdtMAdd->setText(NormalizeIntText(EdtMAdd->text(), false, 0, false, 0));
    EdtMPty->setText(NormalizeIntText(EdtMPty->text(), true, 1, false, 0));
    EdtMDay->setText(NormalizeRealText(EdtMDay->text(), 2, true, 0.01L, true, 9999.99L));
    // Either the dates or the numbers can be typed, not both, so the two sides cannot be changed
    // against each other.
    const bool dates = rdoMyDt->isChecked();
    SetDisplayOnly(EdtMyStt, !dates);
    SetDisplayOnly(EdtMyEnd, !dates);
    BtnMyStt->setEnabled(dates);
    BtnMyEnd->setEnabled(dates);
    for (QLineEdit *e : {EdtMStt, EdtMDay, EdtMAdd, EdtMPty})
        SetDisplayOnly(e, dates);
}

void TFrmCoLnkXCO::FieldExit(QLineEdit *field)
{
    const QString entered = m_entered.count(field) ? m_entered[field] : field->text();
    if (field->text() == entered)
        return;
    if (field == EdtDay) {
        // The start follows the link day: from 2 to 5 the difference is 3, and a start of 10
        // becomes 13.
        const int moved = StrToIntSafe(EdtDay->text()) - StrToIntSafe(entered);
        EdtMStt->setText(QString::number(StrToIntSafe(EdtMStt->text()) + moved));
        RefreshControls();
        Recalc();
        ShowResults();
    } else if (field == EdtMStt) {
        if (HasLinks()) {
            // The reverse of the case above: a start moved from 10 to 8 takes a link day of 3 down
            // to 1, so that link and start still agree.
            const int moved = StrToIntSafe(EdtMStt->text()) - StrToIntSafe(entered);
            EdtDay->setText(QString::number(StrToIntSafe(EdtDay->text()) + moved));
        }
        RefreshControls();
        Recalc();
        ShowResults();
    } else {
        // Days, added days and crews can change the calculated start, so it is taken from the
        // result here; in the cases above the shifted or typed start stands.
        RefreshControls();
        RecalcTakingStart();
    }
    // Read again rather than reusing the typed text, because normalising may have rewritten it.
    m_entered[field] = field->text();
}

void TFrmCoLnkXCO::LinkPointChange()
{
    const int point = ListKubnName->currentIndex();
    if (point == m_enteredPoint)
        return;
    // The count means something else from the other end, so it is reset: 0 days after the start is
    // the same day, 1 day after the end is the following day.
    EdtDay->setText(point == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    RefreshControls();
    RecalcTakingStart();
    m_enteredPoint = point;
}

// Takes over a date typed or picked. An empty field gets its old text back, and an unreadable or
// out-of-range date is reported with the focus returned; in these cases nothing is recalculated.
void TFrmCoLnkXCO::DateExit(QLineEdit *field)
{
    const QString entered = m_entered.count(field) ? m_entered[field] : QString();
    QDate date;
    if (field->text().trimmed().isEmpty()) {
        field->setText(entered);
    } else {
        try {
            date = StrToDateFmt(field->text(), kDateFormat);
        } catch (const EZQError &) {
            ShowWarning(QStringLiteral("日付を正しく入力してください。"));
            field->setFocus();
            return;
        }
        field->setText(date.toString(QStringLiteral("yyyy/MM/dd")));
    }
    if (field->text() == entered)
        return;
    QDate from;
    // The start date is needed as the lower limit of an end date. If it cannot be read, from stays
    // invalid and day 1 is the limit.
    if (field == EdtMyEnd) {
        try {
            from = StrToDateFmt(EdtMyStt->text(), kDateFormat);
        } catch (const EZQError &) {
        }
    }
    // "9999/12/31" made a schedule of 8,000 years whose book could not be written.
    if (m_info.PeriodStart.isValid() && date.isValid()) {
        // Both limits are day numbers counted from the schedule's start. With a period starting on
        // day 10 an end on day 9 is refused; a start date is held to day 1 or later.
        const int day = DaysInclusive(date, m_info.PeriodStart);
        const int first = from.isValid() ? std::max(DaysInclusive(from, m_info.PeriodStart), 1) : 1;
        if (day < first || day > kLastScheduleDay) {
            ShowWarning(
                QStringLiteral("日程の%1は、%2から%3までの日付を入力してください。")
                    .arg(field == EdtMyStt ? QStringLiteral("開始") : QStringLiteral("終了"))
                    .arg(DayText(first), DayText(kLastScheduleDay)));
            field->setText(entered);
            field->setFocus();
            return;
        }
    }
    // Recorded only after the checks, so a refused date never becomes the text to compare with.
    m_entered[field] = field->text();
    if (field == EdtMyStt) {
        // The link day moves by as many days as the start: from 10 to 12 a link day of 1 becomes
        // 3. Without a schedule start there is no day number to work out and the old start stays.
        const int oldStart = StrToIntSafe(EdtMStt->text());
        const int start =
            m_info.PeriodStart.isValid() ? DaysInclusive(date, m_info.PeriodStart) : oldStart;
        EdtMStt->setText(QString::number(start));
        if (HasLinks())
            EdtDay->setText(QString::number(StrToIntSafe(EdtDay->text()) + start - oldStart));
    } else {
        // The end is not stored as such. The span from start to end, both days counted, is turned
        // into added days, and the recalculation derives the end from them; a span of 0 stands for
        // a missing date.
        const int span = from.isValid() && date.isValid() ? DaysInclusive(date, from) : 0;
        const int added =
            AddedDaysForSpan(IsPlanMode(m_mode), span, StrToFloatSafe(EdtMDay->text()),
                             StrToIntSafe(EdtMUky->text()), StrToIntSafe(EdtMEtc->text()),
                             StrToIntSafe(EdtMPty->text()));
        EdtMAdd->setText(added == 0 ? QString() : QString::number(added));
    }
    RefreshControls();
    Recalc();
    ShowResults();
}

void TFrmCoLnkXCO::ShowLinkInfo()
{
    QListWidgetItem *item = ALstDisp->currentItem();
    TSlObj *task = item ? m_tasks->FindByKey(item->data(Qt::UserRole).toInt()) : nullptr;
    // Cleared first, so a missing task or period leaves blanks and not the details of the row
    // before.
    for (QLineEdit *e : {EdtKosy, EdtSyub, EdtSaib, EdtKika, EdtTani, EdtSNum, EdtDStt, EdtDEnd})
        e->clear();
    LblDtRange->clear();
    if (!task)
        return;
    const TCoNode *node = nullptr;
    // The task points to a record while the parents hang on the tree node, so the node holding
    // that record is searched; without a node list the loop ends at once.
    for (size_t i = 0; m_nodes && i < m_nodes->size(); ++i)
        if ((*m_nodes)[i]->Rec.get() == task->Node)
            node = (*m_nodes)[i].get();
    // Climbs from the task's node towards the root and fills the fields by level: a node at level
    // 4 gives name, standard and unit, its parents at 3 and 2 the two fields above. Other levels
    // are passed over.
    for (; node; node = node->Parent) {
        const TTrObj &rec = *node->Rec;
        if (rec.TrLvl == 2)
            EdtKosy->setText(rec.TrNam);
        else if (rec.TrLvl == 3)
            EdtSyub->setText(rec.TrNam);
        else if (rec.TrLvl == 4) {
            EdtSaib->setText(rec.TrNam);
            EdtKika->setText(rec.TrKika);
            EdtTani->setText(rec.TrTani);
        }
    }
    TTlObj &set = TaskKindData(m_mode, *task);
    EdtSNum->setText(FormatKindQuantity(*task, set, 0));
    if (const TDtObj *linked =
            set.Periods->FindPeriod(item->data(Qt::UserRole + 1).toInt(), false)) {
        LblDtRange->setText(RangeText(*linked, linked->End));
        EdtDStt->setText(DayText(linked->Start));
        EdtDEnd->setText(DayText(linked->End));
    }
}

void TFrmCoLnkXCO::AddPredecessor()
{
    TPaItem chosen;
    bool accepted = false;
    {
        TFrmCoTreeXCO tree(this);
        tree.Setup(m_mode, m_nodes, &chosen, &m_working, m_period, m_task, m_tasks);
        accepted = (RunTreeDialog ? RunTreeDialog(tree) : tree.Execute(this)) == QDialog::Accepted;
    }
    if (!accepted || !chosen.InUse)
        return;
    m_working.AddLink(chosen.TaskNo, chosen.PeriodNo);
    // AddLinkRow adds nothing for an unknown task, so the new row is selected only if the count
    // has grown.
    const int before = ALstDisp->count();
    AddLinkRow(chosen);
    if (ALstDisp->count() > before) {
        ALstDisp->setCurrentRow(ALstDisp->count() - 1);
        ALstDisp->scrollToItem(ALstDisp->currentItem());
        ALstDisp->setFocus();
    }
    RefreshControls();
    RecalcTakingStart();
}

void TFrmCoLnkXCO::DeletePredecessor()
{
    QListWidgetItem *item = ALstDisp->currentItem();
    if (!item)
        return;
    if (Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                        QStringLiteral("%1を削除してもよろしいですか？").arg(item->text()),
                        MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
        return;
    const int at = m_working.IndexOfLink(item->data(Qt::UserRole).toInt(),
                                         item->data(Qt::UserRole + 1).toInt());
    if (at >= 0)
        m_working.Delete(at);
    delete item;
    // Repeated after the deletion, since HasLinks counts the rows that are left; with the last one
    // gone the link fields are greyed and disabled.
    ShowLinkInfo();
    RefreshControls();
    RecalcTakingStart();
}

void TFrmCoLnkXCO::BtnOKClick()
{
    // The place where the dialog writes to the caller's period. It stores the field texts, not the
    // calculated period.
    TDtObj &p = *m_period;
    p.Priority = ChkPTop->isChecked() ? 1 : 0;
    p.LinkPoint = ListKubnName->currentIndex();
    p.LinkDay = StrToIntSafe(EdtDay->text());
    p.Start = EdtMStt->text();
    p.Days = EdtMDay->text();
    p.Added = EdtMAdd->text();
    p.Crews = EdtMPty->text();
    p.Links.Clear();
    // The links are rebuilt from the working list, leaving out those not in use; clearing first
    // keeps old ones from doubling.
    for (int i = 0; i < m_working.Count(); ++i)
        if (m_working[i]->InUse)
            p.Links.AddLink(m_working[i]->TaskNo, m_working[i]->PeriodNo);
    accept();
}

} // namespace zq
