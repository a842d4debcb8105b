/*
 * Collects the header of a plan and registers it with rows built from the schedule being edited.
 * Setup fills the fields from the document's attributes and keeps pointers to the editor core and
 * the database path; the two dates and the day count then keep each other current as fields are
 * left. BtnOKClick normalises and checks the input, builds the header and rows, and hands them to
 * RegisterPlan. The dialog closes with acceptance after a successful registration and otherwise
 * stays open with its input.
 */
#include "schedule/ui/FrmCoPlnDb.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/MessageService.h"
#include "foundation/ui/WindowUtil.h"
#include "schedule/assist/CoPlanAssist.h"
#include "schedule/editor/CoEditCore.h"
#include "schedule/model/CoAttributes.h"
#include "schedule/ui/CoDialogParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace zq {

TFrmCoPlnDb::TFrmCoPlnDb(QWidget *owner)
    : TEntryDialog(owner)
{
    setObjectName(QStringLiteral("FrmCoPlnDb"));
    setWindowTitle(QStringLiteral("工程表登録"));
    setWindowIcon(ControlsIcon(QStringLiteral("database-save")));
    auto *layout = new QVBoxLayout(this);
    auto *pages = new QTabWidget;
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    pages->addTab(page, QStringLiteral("工事情報等"));
    layout->addWidget(pages, 1);

    const auto edit = [](const char *name, int maxLength) {
        return NewEntryField(name, maxLength, false);
    };
    const auto dateEdit = NewDateField;
    const auto calendar = NewCalendarButton;
    int row = 0;
    const auto caption = [&](const QString &text) { grid->addWidget(new QLabel(text), row, 0); };
    caption(QStringLiteral("工事名称"));
    EdtKojiName = edit("EdtKojiName", 120);
    grid->addWidget(EdtKojiName, row++, 1);

    caption(QStringLiteral("工　 　期"));
    EdtKokiDateStt = dateEdit("EdtKokiDateStt");
    EdtKokiDateEnd = dateEdit("EdtKokiDateEnd");
    BtnCalKokiDateStt = calendar();
    BtnCalKokiDateEnd = calendar();
    EdtKokiDay = NewEntryField("EdtKokiDay", 0, true);
    EdtKokiDay->setAttribute(Qt::WA_InputMethodEnabled, false);
    SetFieldChars(EdtKokiDay, 5);
    auto *koki = new QHBoxLayout;
    koki->setContentsMargins(0, 0, 0, 0);
    koki->addWidget(EdtKokiDateStt);
    koki->addWidget(BtnCalKokiDateStt);
    koki->addWidget(new QLabel(QStringLiteral("～")));
    koki->addWidget(EdtKokiDateEnd);
    koki->addWidget(BtnCalKokiDateEnd);
    koki->addWidget(EdtKokiDay);
    koki->addWidget(new QLabel(QStringLiteral("日")));
    koki->addStretch(1);
    grid->addLayout(koki, row++, 1);

    caption(QStringLiteral("事業区分"));
    EdtJigoKubn = edit("EdtJigoKubn", 120);
    grid->addWidget(EdtJigoKubn, row++, 1);
    caption(QStringLiteral("工事区分"));
    EdtKojiKubn = edit("EdtKojiKubn", 120);
    grid->addWidget(EdtKojiKubn, row++, 1);
    caption(QStringLiteral("対象工事区分"));
    CmbKubnTAb = new QComboBox;
    CmbKubnTAb->setObjectName(QStringLiteral("CmbKubnTAb"));
    grid->addWidget(CmbKubnTAb, row++, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    // Room for a long name without widening the dialog past the screen.
    EdtKojiName->setMinimumWidth(EdtKojiName->fontMetrics().horizontalAdvance(QString(30, u'工')));

    layout->addLayout(
        ButtonRow(ControlsIcon(QStringLiteral("database-save")), QStringLiteral("登　録")));
    connect(BtnOK, &QPushButton::clicked, this, &TFrmCoPlnDb::BtnOKClick);
    for (QLineEdit *e : {EdtKokiDateStt, EdtKokiDateEnd})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { DateExit(e); });
    // setText() emits no editingFinished, so a date taken from the calendar needs an explicit
    // DateExit to be normalised and to bring the day count up to date. A cancelled pick leaves the
    // field and the focus alone.
    for (auto [button, field] : {std::pair{BtnCalKokiDateStt, EdtKokiDateStt},
                                 std::pair{BtnCalKokiDateEnd, EdtKokiDateEnd}})
        connect(button, &QToolButton::clicked, this, [this, field] {
            if (PickDate(this, field)) {
                DateExit(field);
                field->setFocus();
            }
        });
    // This is the opposite direction to DateExit: here the typed day count drives the period.
    // Changing a field by program does not emit editingFinished, so the two handlers cannot set
    // each other off in a loop.
    connect(EdtKokiDay, &QLineEdit::editingFinished, this,
            [this] { ApplyPeriodDays(EdtKokiDateStt, EdtKokiDateEnd, EdtKokiDay); });
}

// Core is kept by address and read again in BtnOKClick, so it must outlive the dialog's use. Mode
// serves the loading of the attributes and is not kept.
void TFrmCoPlnDb::Setup(const TCoScheduleMode &Mode, TCoEditCore &Core, const QString &DatabasePath,
                        const TTAbList &Categories)
{
    TBusyScope busy(this);
    m_core = &Core;
    m_path = DatabasePath;
    SetDisplayOnly(EdtJigoKubn, true);
    SetDisplayOnly(EdtKojiKubn, true);
    // Emptied first, so a second Setup does not list the categories twice.
    CmbKubnTAb->clear();
    for (int i = 0; i < Categories.Count(); ++i)
        CmbKubnTAb->addItem(Categories[i]->Name);
    const TCoAttributes f = LoadAttributes(Mode, Core.Doc);
    EdtKojiName->setText(f.KojiName);
    EdtKokiDateStt->setText(f.KokiStt);
    EdtKokiDateEnd->setText(f.KokiEnd2);
    EdtKokiDay->setText(f.KokiDay);
    EdtJigoKubn->setText(f.JigoKubn);
    EdtKojiKubn->setText(f.KojiKubn);
    // Index -1 means no choice. It results from an empty category and also from a name missing in
    // the list, since findText() returns -1 then; BtnOKClick refuses to go on until one is picked.
    CmbKubnTAb->setCurrentIndex(f.Category.isEmpty() ? -1 : CmbKubnTAb->findText(f.Category));
    adjustSize();
}

int TFrmCoPlnDb::Execute(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm();
}

// The text is normalised before the recount, because the recount reads the fields themselves.
void TFrmCoPlnDb::DateExit(QLineEdit *field)
{
    field->setText(AttributeDateText(field->text()));
    RecountPeriodDays(EdtKokiDateStt, EdtKokiDateEnd, EdtKokiDay);
}

// The result is true in every case, so a call can stand behind && in a condition: the message
// appears when the test before it holds, and the caller then returns. The focus goes to the field
// at fault after the message is closed.
bool TFrmCoPlnDb::Refuse(QWidget *field, const QString &text)
{
    Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning), text, MsgButtons::Ok,
                    MsgAnswer::Ok);
    field->setFocus();
    return true;
}

void TFrmCoPlnDb::BtnOKClick()
{
    // Dates filled in by Setup may never have passed through DateExit, so both are normalised here
    // before they are checked and stored.
    for (QLineEdit *e : {EdtKokiDateStt, EdtKokiDateEnd})
        e->setText(AttributeDateText(e->text()));
    const auto blank = [](QLineEdit *e) { return e->text().trimmed().isEmpty(); };
    // A date that is no date would be stored as today's: refused like the attributes do.
    const auto bad = [](QLineEdit *e) { return !PeriodDayCount(e->text(), e->text()); };
    // Checks run in field order and stop at the first failure, so one press shows at most one
    // message. Blank is tested before bad so that an empty date gets the request to enter it, not
    // the one to correct it.
    if (blank(EdtKokiDateStt) &&
        Refuse(EdtKokiDateStt, QStringLiteral("工期(自)を入力してください。")))
        return;
    if (bad(EdtKokiDateStt) &&
        Refuse(EdtKokiDateStt, QStringLiteral("工期(自)を正しく入力してください。")))
        return;
    if (blank(EdtKokiDateEnd) &&
        Refuse(EdtKokiDateEnd, QStringLiteral("工期(至)を入力してください。")))
        return;
    if (bad(EdtKokiDateEnd) &&
        Refuse(EdtKokiDateEnd, QStringLiteral("工期(至)を正しく入力してください。")))
        return;
    if (CmbKubnTAb->currentIndex() < 0 &&
        Refuse(CmbKubnTAb, QStringLiteral("対象工事区分を選択してください。")))
        return;
    TBusyScope busy(this);
    TtPLItem header;
    // Relies on the date checks above having passed, as TodayText falls back to the current day
    // for other text.
    const auto ymd = [](QLineEdit *e) { return TodayText(e->text()); };
    header.cSYMD = ymd(EdtKokiDateStt);
    header.cEYMD = ymd(EdtKokiDateEnd);
    header.cJigoKubn = EdtJigoKubn->text().trimmed();
    header.cKojiKubn = EdtKojiKubn->text().trimmed();
    header.cTAbKubn = CmbKubnTAb->currentText().trimmed();
    header.cName = EdtKojiName->text().trimmed();
    TtPDList rows;
    // The rows are built at this moment, not in Setup, so they reflect the editor's state when the
    // button is pressed.
    BuildPlanRows(*m_core, rows);
    // Passed to RegisterPlan as the question about overwriting a plan with the same details. No is
    // the preselected answer, and anything but an explicit Yes counts as a refusal.
    const auto confirm = [this](const QString &name) {
        return Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning),
                               QStringLiteral("同じ工事情報の工程表データが既に登録されています、"
                                              "上書きしてよろしいですか？\r\n\"%1\"")
                                   .arg(name),
                               MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
    };
    try {
        // A false result leaves the dialog open without a further message, and an EZQError is
        // shown and also leaves it open, so the user can change the input and press again.
        if (RegisterPlan(m_path, header, rows, confirm))
            accept();
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
}

} // namespace zq
