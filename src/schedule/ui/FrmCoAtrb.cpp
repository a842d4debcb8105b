/*
 * Shows a schedule's project attributes for editing and writes them back to its document. Setup
 * has to run once before Execute: it loads the attributes into the fields, lets Arrange lay out
 * the period rows and records the shown texts, which reject() later compares to detect typed
 * changes. Leaving a field normalises its text, and the period's dates and day count are kept in
 * step with each other. BtnOKClick checks the dates and the work class, asks how a changed rate
 * reaches the tasks, and only then stores the fields and closes the dialog.
 */
#include "schedule/ui/FrmCoAtrb.h"

#include "controls/ui/ControlsResources.h"
#include "database/FieldSize.h"
#include "database/TableDefs.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/XMLTag.h"
#include "foundation/ui/InputState.h"
#include "foundation/ui/WindowUtil.h"
#include "schedule/model/PeriodCalc.h"
#include "schedule/ui/CoDialogParts.h"
#include "schedule/ui/FrmCoAtrbDlg1.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace zq {

// The period's widgets are created here but not placed, because their arrangement depends on the
// change count that only Setup knows. Arrange puts them into the grid.
TFrmCoAtrb::TFrmCoAtrb(QWidget *owner)
    : TEntryDialog(owner)
{
    setObjectName(QStringLiteral("FrmCoAtrb"));
    setWindowTitle(QStringLiteral("工事情報等入力"));
    SetScheduleWindowIcon(this);
    auto *layout = new QVBoxLayout(this);
    auto *pages = new QTabWidget;
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    pages->addTab(page, QStringLiteral("工事情報等"));
    layout->addWidget(pages, 1);

    const auto edit = NewEntryField;
    const auto dateEdit = NewDateField;
    const auto calendar = NewCalendarButton;
    int row = 0;
    const auto caption = [&](const QString &text) { grid->addWidget(new QLabel(text), row, 0); };
    caption(QStringLiteral("工事名称"));
    EdtKojiName = edit("EdtKojiName", 120, false);
    grid->addWidget(EdtKojiName, row++, 1, 1, 4);
    caption(QStringLiteral("地 先 名"));
    EdtKojiTisaki = edit("EdtKojiTisaki", 120, false);
    grid->addWidget(EdtKojiTisaki, row++, 1, 1, 4);
    // Both go into the design's attribute record too, whose columns hold 120 bytes: a longer
    // text would be cut there unseen and come back cut.
    LimitEditBytes(EdtKojiName, FieldSize(TableDefAT(), "KOJINAME"), QStringLiteral("工事名称"));
    LimitEditBytes(EdtKojiTisaki, FieldSize(TableDefAT(), "KOJITISAKI"),
                   QStringLiteral("地 先 名"));

    caption(QStringLiteral("工　 　期"));
    EdtKokiDateStt = dateEdit("EdtKokiDateStt");
    EdtKokiDateEnd1 = dateEdit("EdtKokiDateEnd1");
    EdtKokiDateEnd2 = dateEdit("EdtKokiDateEnd2");
    // The first end date is for display only. Its calendar stays disabled, and Fields() does not
    // read the text back.
    SetDisplayOnly(EdtKokiDateEnd1, true);
    BtnCalKokiDateStt = calendar();
    BtnCalKokiDateEnd1 = calendar();
    BtnCalKokiDateEnd1->setEnabled(false);
    BtnCalKokiDateEnd2 = calendar();
    EdtKokiDay = edit("EdtKokiDay", 0, true);
    EdtKokiDay->setAttribute(Qt::WA_InputMethodEnabled, false);
    SetFieldChars(EdtKokiDay, 5);
    LblKokiDay = new QLabel(QStringLiteral("日"));
    LblKojiUpCount = new QLabel;
    m_koki = new QGridLayout;
    m_koki->setContentsMargins(0, 0, 0, 0);
    m_grid = grid;
    // Two grid rows are kept free for the period: a first design fills one of them, a changed
    // design both.
    m_kokiRow = row;
    row += 2;

    caption(QStringLiteral("事業区分"));
    EdtJigoKubn = edit("EdtJigoKubn", 120, false);
    grid->addWidget(EdtJigoKubn, row++, 1, 1, 4);
    caption(QStringLiteral("工事区分"));
    EdtKojiKubn = edit("EdtKojiKubn", 120, false);
    grid->addWidget(EdtKojiKubn, row++, 1, 1, 4);
    PnlData_SbkCd = new QWidget;
    CmbSbkCd = new QComboBox(PnlData_SbkCd);
    PnlData_SbkCd->hide();

    caption(QStringLiteral("工程表開始日"));
    EdtKoteiDateStt = dateEdit("EdtKoteiDateStt");
    BtnCalKoteiDateStt = calendar();
    grid->addWidget(EdtKoteiDateStt, row, 1);
    grid->addWidget(BtnCalKoteiDateStt, row++, 2, Qt::AlignLeft);
    caption(QStringLiteral("対象工事区分"));
    CmbKubnTAb = new QComboBox;
    CmbKubnTAb->setObjectName(QStringLiteral("CmbKubnTAb"));
    grid->addWidget(CmbKubnTAb, row++, 1, 1, 4);
    // Each call takes the next grid row and advances it. The input method is switched off so that
    // digits reach the field directly, without composition.
    const auto number = [&](const QString &text, const char *name, int chars) {
        caption(text);
        QLineEdit *e = edit(name, 0, true);
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        SetFieldChars(e, chars);
        grid->addWidget(e, row++, 1, 1, 2, Qt::AlignLeft);
        return e;
    };
    EdtJunbi = number(QStringLiteral("準備工(日数)"), "EdtJunbi", 4);
    EdtAtoka = number(QStringLiteral("後片付け工(日数)"), "EdtAtoka", 4);
    EdtUkyu = number(QStringLiteral("雨休率(係数)"), "EdtUkyu", 6);
    EdtKojihi = number(QStringLiteral("直接工事費(円)"), "EdtKojihi", 15);
    LblKojihiZenk = new QLabel;
    // The helper has already advanced the row, so row - 1 puts this label beside the direct cost.
    grid->addWidget(LblKojihiZenk, row - 1, 3, 1, 2);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(row, 1);

    layout->addLayout(
        ButtonRow(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("設　定")));
    connect(BtnOK, &QPushButton::clicked, this, &TFrmCoAtrb::BtnOKClick);
    // editingFinished comes from Enter or loss of focus, not from setText, so DateExit can rewrite
    // the field without calling itself again.
    for (QLineEdit *e : {EdtKokiDateStt, EdtKokiDateEnd2, EdtKoteiDateStt})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { DateExit(e); });
    // A date taken from the calendar is not typed, so DateExit is called by hand to give it the
    // same normalising and day count.
    for (auto [button, field] : {std::pair{BtnCalKokiDateStt, EdtKokiDateStt},
                                 std::pair{BtnCalKokiDateEnd2, EdtKokiDateEnd2},
                                 std::pair{BtnCalKoteiDateStt, EdtKoteiDateStt}})
        connect(button, &QToolButton::clicked, this, [this, field] {
            if (PickDate(this, field)) {
                DateExit(field);
                field->setFocus();
            }
        });
    connect(EdtKokiDay, &QLineEdit::editingFinished, this, &TFrmCoAtrb::KokiDayChange);
    connect(EdtKojihi, &QLineEdit::editingFinished, this,
            [this] { EdtKojihi->setText(AttributeWholeText(EdtKojihi->text())); });
    for (QLineEdit *e : {EdtJunbi, EdtAtoka})
        connect(e, &QLineEdit::editingFinished, this,
                [e] { e->setText(AttributeDaysText(e->text())); });
    connect(EdtUkyu, &QLineEdit::editingFinished, this,
            [this] { EdtUkyu->setText(AttributeRateText(EdtUkyu->text())); });
    // activated is emitted only when the user chooses. Setup can therefore select the stored class
    // without CategoryExit replacing the loaded days with the class's own.
    connect(CmbKubnTAb, &QComboBox::activated, this, &TFrmCoAtrb::CategoryExit);
}

// Document, Tasks and Categories are kept as plain pointers and used again when the dialog stores,
// so they have to outlive it.
void TFrmCoAtrb::Setup(const TCoScheduleMode &Mode, TXMLTag *Document, const QString &PresetRate,
                       TSlList *Tasks, const TTAbList *Categories)
{
    TBusyScope busy(this);
    m_mode = Mode;
    m_doc = Document;
    m_tasks = Tasks;
    m_categories = Categories;
    SetDisplayOnly(EdtJigoKubn, true);
    SetDisplayOnly(EdtKojiKubn, true);
    CmbKubnTAb->clear();
    // The items are added in list order, so the combo box index is also the index into Categories.
    // CategoryExit and BtnOKClick rely on that.
    for (int i = 0; Categories && i < Categories->Count(); ++i)
        CmbKubnTAb->addItem((*Categories)[i]->Name);
    const TCoAttributes f = LoadAttributes(Mode, *Document);
    // The whole record is kept, since it also carries values that have no entry field, such as the
    // change count.
    m_loaded = f;
    EdtKojiName->setText(f.KojiName);
    EdtKojiTisaki->setText(f.KojiTisaki);
    EdtJigoKubn->setText(f.JigoKubn);
    EdtKojiKubn->setText(f.KojiKubn);
    EdtKokiDateStt->setText(f.KokiStt);
    EdtKokiDateEnd1->setText(f.KokiEnd1);
    EdtKokiDateEnd2->setText(f.KokiEnd2);
    EdtKokiDay->setText(f.KokiDay);
    EdtKojihi->setText(f.Kojihi);
    EdtKoteiDateStt->setText(f.KoteiStt);
    EdtUkyu->setText(f.Ukyu);
    EdtJunbi->setText(f.Junbi);
    EdtAtoka->setText(f.Atoka);
    LblKojihiZenk->setText(
        QStringLiteral("(%1：%2 円)")
            .arg(f.CompareCaption,
                 FormatRoundValue(kRoundHalfUp, 0, 0, f.KojihiZenk, QStringLiteral("#,##0"), 0)));
    // A stored class that is not in the list gives -1, the same as no class. BtnOKClick then
    // insists on a choice.
    m_categoryIndex = f.Category.isEmpty() ? -1 : CmbKubnTAb->findText(f.Category);
    CmbKubnTAb->setCurrentIndex(m_categoryIndex);
    // The old rate is taken before the preset replaces it, so a preset counts as a change. With
    // 1.5 stored and 1.7 preset, BtnOKClick compares 1.7 with 1.5 and asks about the tasks.
    m_oldRate = EdtUkyu->text();
    if (!PresetRate.isEmpty())
        EdtUkyu->setText(AttributeRateText(PresetRate));
    Arrange();
    // This has to come last: whatever Setup itself filled in, the preset rate included, is then
    // not taken for typed input when the dialog is closed.
    m_shown = Snapshot();
}

// Every line edit below the dialog is included, so a new field is covered without a change here.
// The combo box is compared by its index.
QStringList TFrmCoAtrb::Snapshot() const
{
    QStringList texts;
    for (const QLineEdit *e : findChildren<QLineEdit *>())
        texts << e->text();
    texts << QString::number(CmbKubnTAb->currentIndex());
    return texts;
}

// Only the ways out that discard input pass through here; BtnOKClick leaves through accept() and
// is not asked.
void TFrmCoAtrb::reject()
{
    if (!MayDropChanges(
            Snapshot() != m_shown,
            QStringLiteral("入力内容は変更されています。設定せずに閉じてよろしいですか？")))
        return;
    TEntryDialog::reject();
}

// Relies on Setup having filled m_loaded and selected the work class. The layout is built by
// adding to it, so it is meant to run once for a dialog.
void TFrmCoAtrb::Arrange()
{
    const bool changed = m_loaded.ChangeCount > 0;
    const auto place = [this](QWidget *w, int r, int c) {
        m_koki->addWidget(w, r, c, Qt::AlignLeft);
    };
    place(EdtKokiDateStt, 0, 0);
    place(BtnCalKokiDateStt, 0, 1);
    place(new QLabel(QStringLiteral("～")), 0, 2);
    // A first design shows one end date, in the first row.
    const int endRow = changed ? 1 : 0;
    // In a changed design the first row shows the earlier end date, and the second the change
    // number with the end date that can be edited.
    if (changed) {
        place(EdtKokiDateEnd1, 0, 3);
        place(BtnCalKokiDateEnd1, 0, 4);
        place(LblKojiUpCount, 1, 0);
        LblKojiUpCount->setText(
            LCMapStr(QStringLiteral("(変更 第%1回)").arg(m_loaded.ChangeCount), kMapFullWidth));
        // From the first change on, the class and the days and rate that go with it are fixed.
        // Without a selected class they stay open, because BtnOKClick would otherwise demand a
        // choice the user could not make.
        if (CmbKubnTAb->currentIndex() >= 0) {
            CmbKubnTAb->setEnabled(false);
            for (QLineEdit *e : {EdtJunbi, EdtAtoka, EdtUkyu})
                SetDisplayOnly(e, true);
        }
    }
    for (QWidget *w :
         {static_cast<QWidget *>(EdtKokiDateEnd1), static_cast<QWidget *>(BtnCalKokiDateEnd1),
          static_cast<QWidget *>(LblKojiUpCount), static_cast<QWidget *>(LblKojihiZenk)})
        w->setVisible(changed);
    place(EdtKokiDateEnd2, endRow, 3);
    place(BtnCalKokiDateEnd2, endRow, 4);
    place(EdtKokiDay, endRow, 5);
    place(LblKokiDay, endRow, 6);
    m_koki->setColumnStretch(7, 1);
    // The span matches the rows filled above: two for a changed design, else one.
    m_grid->addLayout(m_koki, m_kokiRow, 1, changed ? 2 : 1, 4);
    adjustSize();
}

int TFrmCoAtrb::Execute(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmCoAtrb::showEvent(QShowEvent *event)
{
    TEntryDialog::showEvent(event);
    // With the period start and day count already present, entry begins at the direct cost;
    // otherwise it begins at the period start.
    QLineEdit *first = !EdtKokiDateStt->text().isEmpty() && !EdtKokiDay->text().isEmpty()
                           ? EdtKojihi
                           : EdtKokiDateStt;
    // The focus is set once the pending events of showing are handled, so that they do not move it
    // away again. With the field as context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, first, [first] { first->setFocus(); });
}

void TFrmCoAtrb::DateExit(QLineEdit *field)
{
    field->setText(AttributeDateText(field->text()));
    RecalcDayCount();
    // The period start is offered as the schedule start only while that field is blank; a date
    // already there is kept.
    if (field == EdtKokiDateStt && EdtKoteiDateStt->text().trimmed().isEmpty())
        EdtKoteiDateStt->setText(EdtKokiDateStt->text());
}

void TFrmCoAtrb::RecalcDayCount()
{
    RecountPeriodDays(EdtKokiDateStt, EdtKokiDateEnd2, EdtKokiDay);
}

// Runs when the day count itself was edited. The same three fields are handled as in
// RecalcDayCount, but here the typed count is the value to apply.
void TFrmCoAtrb::KokiDayChange()
{
    ApplyPeriodDays(EdtKokiDateStt, EdtKokiDateEnd2, EdtKokiDay);
}

void TFrmCoAtrb::CategoryExit()
{
    const int index = CmbKubnTAb->currentIndex();
    // Choosing the class that is already selected changes nothing. If a class brings 30
    // preparation days and the user typed 25, picking that class again keeps the 25.
    if (index >= 0 && index != m_categoryIndex && m_categories) {
        const TTAbItem &c = *(*m_categories)[index];
        EdtJunbi->setText(QString::number(c.Prep));
        EdtAtoka->setText(QString::number(c.Cleanup));
    }
    m_categoryIndex = index;
}

// The result is always true, so a check can be written as "condition && Refuse(...)": the warning
// appears only if the condition holds, and the caller then returns.
bool TFrmCoAtrb::Refuse(QLineEdit *field, const QString &text)
{
    Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning), text, MsgButtons::Ok,
                    MsgAnswer::Ok);
    field->setFocus();
    return true;
}

TCoAttributes TFrmCoAtrb::Fields() const
{
    // Starting from the loaded record keeps what the dialog does not edit, such as the first end
    // date and the change count. The work class is handed to StoreAttributes separately.
    TCoAttributes f = m_loaded;
    f.KojiName = EdtKojiName->text();
    f.KojiTisaki = EdtKojiTisaki->text();
    f.JigoKubn = EdtJigoKubn->text();
    f.KojiKubn = EdtKojiKubn->text();
    f.KokiStt = EdtKokiDateStt->text();
    f.KokiEnd2 = EdtKokiDateEnd2->text();
    f.KokiDay = EdtKokiDay->text();
    f.Kojihi = EdtKojihi->text();
    f.KoteiStt = EdtKoteiDateStt->text();
    f.Ukyu = EdtUkyu->text();
    f.Junbi = EdtJunbi->text();
    f.Atoka = EdtAtoka->text();
    return f;
}

// Nothing is stored until the last check has passed. Each refusal shows one message, moves the
// focus to the field concerned and leaves the dialog open.
void TFrmCoAtrb::BtnOKClick()
{
    const auto blank = [](QLineEdit *e) { return e->text().trimmed().isEmpty(); };
    // A date that is no date would be stored as none: it is refused like a missing one.
    const auto bad = [](QLineEdit *e) { return !PeriodDayCount(e->text(), e->text()); };
    // The dates are normalised again here, so the checks and Fields() work on the same text even
    // if a field has not been left yet.
    for (QLineEdit *e : {EdtKoteiDateStt, EdtKokiDateStt, EdtKokiDateEnd2})
        e->setText(AttributeDateText(e->text()));
    const struct
    {
        QLineEdit *field;
        const char *missing;
        const char *wrong;
    } dates[] = {
        {EdtKoteiDateStt, "工程表開始日を入力してください。",
         "工程表開始日を正しく入力してください。"},
        {EdtKokiDateStt, "工期(自)を入力してください。", "工期(自)を正しく入力してください。"},
        {EdtKokiDateEnd2, "工期(至)を入力してください。", "工期(至)を正しく入力してください。"},
    };
    for (const auto &d : dates) {
        // The blank test comes first so that an empty field is reported as missing and not as a
        // wrong date.
        if (blank(d.field) && Refuse(d.field, QString::fromUtf8(d.missing)))
            return;
        if (bad(d.field) && Refuse(d.field, QString::fromUtf8(d.wrong)))
            return;
    }
    // A period ending before it starts was stored, and the schedule's header showed a negative
    // count of its days.
    if (const auto days = PeriodDayCount(EdtKokiDateStt->text(), EdtKokiDateEnd2->text());
        days && *days < 1 &&
        Refuse(EdtKokiDateEnd2, QStringLiteral("工期(至)は工期(自)以降の日付を入力してください。")))
        return;
    // The chart runs from the schedule start to the period's end, a column a week: a period of
    // centuries took gigabytes and minutes before the window answered again.
    if (const auto days = PeriodDayCount(EdtKokiDateStt->text(), EdtKokiDateEnd2->text());
        days && *days > kLastScheduleDay &&
        Refuse(EdtKokiDateEnd2,
               QStringLiteral("工期は%1日以内で入力してください。").arg(kLastScheduleDay)))
        return;
    // The limit on the period alone is not enough, because the schedule may start long before the
    // period: a period of 30 days can still end too far from the schedule start.
    if (const auto days = PeriodDayCount(EdtKoteiDateStt->text(), EdtKokiDateEnd2->text());
        days && *days > kLastScheduleDay &&
        Refuse(EdtKoteiDateStt,
               QStringLiteral("工程表開始日から工期(至)までは%1日以内で入力してください。")
                   .arg(kLastScheduleDay)))
        return;
    if (CmbKubnTAb->currentIndex() < 0) {
        Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning),
                        QStringLiteral("対象工事区分を選択してください。"), MsgButtons::Ok,
                        MsgAnswer::Ok);
        CmbKubnTAb->setFocus();
        return;
    }
    TRatePropagation propagation = TRatePropagation::None;
    // The rates are compared as numbers, so "1.5" against "1.50" is no change. Without tasks there
    // is nothing to pass the rate on to, and the question is left out.
    if (m_tasks && !FloatIsZero(StrToFloatSafe(EdtUkyu->text()) - StrToFloatSafe(m_oldRate))) {
        TFrmCoAtrbDlg1 question(this);
        question.ShowMessageDlg(QStringLiteral("雨休率の変更方法を指定してください。"), 33);
        const int answer = RunRateQuestion ? RunRateQuestion(question) : question.Execute(this);
        // Any other answer leaves None: the new rate is still stored with the attributes, but it
        // is not passed on to the tasks.
        if (answer == kModalOK)
            propagation =
                question.rdoPart->isChecked() ? TRatePropagation::Matching : TRatePropagation::All;
    }
    {
        TBusyScope busy(this);
        const int index = CmbKubnTAb->currentIndex();
        // The old rate goes along because the choice Matching has to find the tasks that still
        // carry it.
        StoreAttributes(m_mode, *m_doc, Fields(),
                        index >= 0 && m_categories ? (*m_categories)[index] : nullptr, propagation,
                        m_oldRate, m_tasks);
    }
    accept();
}

} // namespace zq
