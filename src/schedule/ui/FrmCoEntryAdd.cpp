/*
 * Provides two entry dialogs, one for a day correction given as a rate or a number of days, the
 * other for non-working dates with a range of years. A shared base builds the name row, the
 * enabled box and the buttons, and each dialog adds its own fields between them. ShowEntry fills
 * the fields, Execute runs the dialog, and StoreEntry adds a list item or updates an existing one.
 * The OK button normalizes and checks the input before accepting; StoreEntry does not check, so it
 * belongs after an accepted Execute. The widgets hold the only copy of the values.
 */
#include "schedule/ui/FrmCoEntryAdd.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/ZQResource.h"
#include "schedule/ui/CoDialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zq {

namespace {

// Pads with leading zeros up to the width: 3 with width 2 gives "03". The width is a minimum, so a
// longer number is not cut.
QString Digits(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// The label has no parent yet; the layout it is added to gives it one.
QLabel *Hint(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Lays out the common frame from top to bottom. The constructors of the two dialogs run after this
// one and can rely on CmbName, ChkEnabled and the body layout being there.
TFrmCoEntryAddBase::TFrmCoEntryAddBase(QWidget *owner, const QString &objectName,
                                       const QString &caption, const QString &nameGroup,
                                       const QStringList &presets)
    : TEntryDialog(owner)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    SetScheduleWindowIcon(this);
    setMinimumSize(460, 330);

    auto *layout = new QVBoxLayout(this);
    auto *nameBox = new QGroupBox(nameGroup);
    auto *nameRow = new QHBoxLayout(nameBox);
    nameRow->addWidget(new QLabel(QStringLiteral("種類")));
    CmbName = new QComboBox;
    CmbName->setObjectName(QStringLiteral("CmbName"));
    CmbName->setEditable(true);
    // Names typed by the user are accepted but not added to the list of presets.
    CmbName->setInsertPolicy(QComboBox::NoInsert);
    CmbName->addItems(presets);
    // Starts with no preset chosen, so an untouched name stays empty instead of taking the first
    // one.
    CmbName->setCurrentIndex(-1);
    CmbName->setMinimumContentsLength(24);
    CmbName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    SelectTextOnEntry(CmbName->lineEdit());
    // Display-only twin of the combo box for entries whose name may not change. It starts hidden,
    // and SetNameFixed shows one of the two at a time.
    EdtName = new QLineEdit;
    EdtName->setObjectName(QStringLiteral("EdtName"));
    SetDisplayOnly(EdtName, true);
    EdtName->hide();
    nameRow->addWidget(CmbName, 1);
    nameRow->addWidget(EdtName, 1);
    layout->addWidget(nameBox);

    // Empty here; each dialog adds its group boxes to it later, and they appear between the name
    // row and the enabled box.
    m_body = new QVBoxLayout;
    layout->addLayout(m_body);

    ChkEnabled = new QCheckBox(QStringLiteral("有効"));
    ChkEnabled->setObjectName(QStringLiteral("ChkEnabled"));
    layout->addWidget(ChkEnabled);
    layout->addStretch(1);
    layout->addLayout(
        ButtonRow(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("登　録")));
    // The lambda calls BtnOKClick at the time of the click, so the version of the actual dialog
    // runs.
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    // The combo takes Enter for itself; here it moves on as everywhere in the dialog.
    CmbName->installEventFilter(this);
    // In an editable combo box the typing goes to the inner line edit, so both objects are
    // watched.
    CmbName->lineEdit()->installEventFilter(this);
}

// Swallows a key press only if FocusNextOnEnter has handled it; everything else goes on to the
// base class. The type is tested first, since the cast to a key event is valid only for key
// presses.
bool TFrmCoEntryAddBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress &&
        (watched == CmbName || watched == CmbName->lineEdit()) &&
        FocusNextOnEnter(static_cast<QKeyEvent *>(event)))
        return true;
    return TEntryDialog::eventFilter(watched, event);
}

// Reads the combo box even while it is hidden behind the fixed name, which is why SetKindName has
// to write both widgets.
QString TFrmCoEntryAddBase::KindName() const
{
    return CmbName->currentText();
}

void TFrmCoEntryAddBase::SetKindName(const QString &name)
{
    CmbName->setEditText(name);
    EdtName->setText(name);
}

bool TFrmCoEntryAddBase::EntryEnabled() const
{
    return ChkEnabled->isChecked();
}

void TFrmCoEntryAddBase::SetEntryEnabled(bool enabled)
{
    ChkEnabled->setChecked(enabled);
}

void TFrmCoEntryAddBase::SetNameFixed(bool fixed)
{
    CmbName->setVisible(!fixed);
    EdtName->setVisible(fixed);
}

bool TFrmCoEntryAddBase::NameFixed() const
{
    // Asks isHidden and not isVisible, because child widgets are not visible until the dialog
    // itself is shown. This way the answer is also right before Execute.
    return CmbName->isHidden();
}

// Uses the window placement stored for the current user, or centres over the owner when there is
// none. The matching save is in done.
int TFrmCoEntryAddBase::Execute(QWidget *owner)
{
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnOwner(owner);
    return ShowModalForm();
}

// Chains the name, the given fields and the enabled box: {A, B} links CmbName to A, A to B and B
// to ChkEnabled. With an empty list the name leads straight to the box.
void TFrmCoEntryAddBase::SetTabOrder(std::initializer_list<QWidget *> fields)
{
    QWidget *previous = CmbName;
    for (QWidget *field : fields) {
        QWidget::setTabOrder(previous, field);
        previous = field;
    }
    QWidget::setTabOrder(previous, ChkEnabled);
}

// The first number sets the width of the field, the second how many characters it takes. A
// maxLength of zero or less falls back to chars, so a field created with 2 and no limit of its own
// takes two characters.
QLineEdit *TFrmCoEntryAddBase::NewField(const QString &name, int chars, int maxLength)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setMaxLength(maxLength > 0 ? maxLength : chars);
    edit->setAlignment(Qt::AlignRight);
    SetFieldChars(edit, chars);
    SelectTextOnEntry(edit);
    return edit;
}

// Returns true when the check found nothing. Otherwise it shows the message first and then moves
// the focus to the field concerned, so the user can correct it at once; an error without a
// matching field shows only the message.
bool TFrmCoEntryAddBase::Accepts(const TEntryInputError &error)
{
    if (error.Field == TEntryField::None)
        return true;
    ShowWarning(error.Message);
    if (QWidget *field = FieldOf(error.Field))
        field->setFocus();
    return false;
}

// Knows only the name. The dialogs handle their own fields first and pass the rest on to this
// method.
QWidget *TFrmCoEntryAddBase::FieldOf(TEntryField field) const
{
    return field == TEntryField::Name ? CmbName : nullptr;
}

// QDialog passes through done on accept as well as on reject, so the placement is kept after
// Cancel too. It is saved before the base class closes the window.
void TFrmCoEntryAddBase::done(int result)
{
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    TEntryDialog::done(result);
}

TFrmRestdayAddXCO::TFrmRestdayAddXCO(QWidget *owner)
    : TFrmCoEntryAddBase(owner, QStringLiteral("FrmRestdayAddXCO"), QStringLiteral("日数補正"),
                         QStringLiteral("日数補正の種類を入力ください "), RestdayPresetNames())
{
    auto *box = new QGroupBox(QStringLiteral(" 補正率または補正日数を入力ください "));
    auto *grid = new QGridLayout(box);
    // Room for the formatted value ("999,999.99"), which is longer than what is typed.
    EdtHoseiRtu = NewField(QStringLiteral("EdtHoseiRtu"), 10, 12);
    EdtHoseiNsu = NewField(QStringLiteral("EdtHoseiNsu"), 10, 12);
    grid->addWidget(new QLabel(QStringLiteral("補 正 率")), 0, 0);
    grid->addWidget(EdtHoseiRtu, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("補正日数")), 1, 0);
    grid->addWidget(EdtHoseiNsu, 1, 1);
    grid->setColumnStretch(2, 1);
    Body()->addWidget(box);
    SetTabOrder({EdtHoseiRtu, EdtHoseiNsu});
    // Both fields are rewritten in normalized form when the user leaves them. setText does not
    // emit editingFinished, so the rewrite does not trigger itself.
    for (QLineEdit *edit : {EdtHoseiRtu, EdtHoseiNsu})
        connect(edit, &QLineEdit::editingFinished, this,
                [edit] { edit->setText(NormalizeCorrectionText(edit->text())); });
}

QString TFrmRestdayAddXCO::Rate() const
{
    return EdtHoseiRtu->text();
}

// Values set from code are normalized like typed ones, so Rate gives the same form whichever way
// the value came in.
void TFrmRestdayAddXCO::SetRate(const QString &rate)
{
    EdtHoseiRtu->setText(NormalizeCorrectionText(rate));
}

QString TFrmRestdayAddXCO::Days() const
{
    return EdtHoseiNsu->text();
}

void TFrmRestdayAddXCO::SetDays(const QString &days)
{
    EdtHoseiNsu->setText(NormalizeCorrectionText(days));
}

// A null item means a new entry: it is preset to enabled and the other fields stay as they are.
void TFrmRestdayAddXCO::ShowEntry(const TCoRestday_Item *item)
{
    if (!item) {
        SetEntryEnabled(true);
        return;
    }
    SetKindName(item->Name);
    SetRate(item->Rate);
    SetDays(item->Days);
    SetEntryEnabled(item->Enabled);
}

// Without an item a new one is added and the list's pointer to it returned; otherwise the given
// item is updated and returned. Either way the caller gets the item that now holds the input.
TCoRestday_Item *TFrmRestdayAddXCO::StoreEntry(TCoRestday_List &list, TCoRestday_Item *item) const
{
    if (!item)
        return list.AddItem(KindName(), Rate(), Days(), EntryEnabled());
    list.UpdateItem(item, KindName(), Rate(), Days(), EntryEnabled());
    return item;
}

// The days field has no case of its own here, so only errors reported for the rate or the name
// move the focus.
QWidget *TFrmRestdayAddXCO::FieldOf(TEntryField field) const
{
    return field == TEntryField::Rate ? EdtHoseiRtu : TFrmCoEntryAddBase::FieldOf(field);
}

void TFrmRestdayAddXCO::BtnOKClick()
{
    // A value typed and not left yet counts as it will be shown.
    SetRate(Rate());
    SetDays(Days());
    // The check is told whether the name can still be edited. Accepting only closes the dialog;
    // the list changes when StoreEntry is called.
    if (Accepts(CheckRestdayInput(!NameFixed(), KindName(), Rate(), Days())))
        accept();
}

// Creates the six number fields first and then places them in two groups, the dates and the years
// in which they apply.
TFrmHolidayAddXCO::TFrmHolidayAddXCO(QWidget *owner)
    : TFrmCoEntryAddBase(owner, QStringLiteral("FrmHolidayAddXCO"), QStringLiteral("作業不能日"),
                         QStringLiteral("作業不能日の種類を入力ください "), HolidayPresetNames())
{
    EdtMonthStt = NewField(QStringLiteral("EdtMonthStt"), 2);
    EdtDayStt = NewField(QStringLiteral("EdtDayStt"), 2);
    EdtMonthEnd = NewField(QStringLiteral("EdtMonthEnd"), 2);
    EdtDayEnd = NewField(QStringLiteral("EdtDayEnd"), 2);
    EdtYearStt = NewField(QStringLiteral("EdtYearStt"), 4);
    EdtYearEnd = NewField(QStringLiteral("EdtYearEnd"), 4);

    auto *dates = new QGroupBox(QStringLiteral(" 日付の範囲を入力ください "));
    auto *dateLayout = new QVBoxLayout(dates);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("期間　自")));
    dateRow->addWidget(EdtMonthStt);
    dateRow->addWidget(new QLabel(QStringLiteral("月")));
    dateRow->addWidget(EdtDayStt);
    dateRow->addWidget(new QLabel(QStringLiteral("日")));
    dateRow->addWidget(new QLabel(QStringLiteral("～  期間　至")));
    dateRow->addWidget(EdtMonthEnd);
    dateRow->addWidget(new QLabel(QStringLiteral("月")));
    dateRow->addWidget(EdtDayEnd);
    dateRow->addWidget(new QLabel(QStringLiteral("日")));
    dateRow->addStretch(1);
    dateLayout->addLayout(dateRow);
    dateLayout->addWidget(
        Hint(QStringLiteral("日付が１日の場合は終了日付に開始日付と同じ日を入力ください")));
    Body()->addWidget(dates);

    auto *years = new QGroupBox(QStringLiteral(" 適用年の範囲を入力ください "));
    auto *yearLayout = new QVBoxLayout(years);
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(new QLabel(QStringLiteral("開始適用年")));
    yearRow->addWidget(EdtYearStt);
    yearRow->addWidget(new QLabel(QStringLiteral("年")));
    yearRow->addWidget(new QLabel(QStringLiteral("～")));
    yearRow->addWidget(new QLabel(QStringLiteral("終了適用年")));
    yearRow->addWidget(EdtYearEnd);
    yearRow->addWidget(new QLabel(QStringLiteral("年")));
    yearRow->addStretch(1);
    yearLayout->addLayout(yearRow);
    yearLayout->addWidget(Hint(
        QStringLiteral("適用年が１年のみの場合は終了適用年に開始適用年と同じ年を入力ください")));
    yearLayout->addWidget(
        Hint(QStringLiteral("適用年が開始適用年以降続く場合は終了適用年に9999を入力ください")));
    Body()->addWidget(years);
    SetTabOrder({EdtMonthStt, EdtDayStt, EdtMonthEnd, EdtDayEnd, EdtYearStt, EdtYearEnd});

    // Month and day are normalized as a pair, so leaving either field may rewrite both. The start
    // pair and the end pair are handled independently of each other.
    for (auto [month, day] : {std::pair{EdtMonthStt, EdtDayStt}, std::pair{EdtMonthEnd, EdtDayEnd}})
        for (QLineEdit *edit : {month, day})
            connect(edit, &QLineEdit::editingFinished, this,
                    [this, month, day] { NormalizeMonthDay(month, day); });
    // Leaving either year normalizes both, since the function works on the range as a whole.
    for (QLineEdit *edit : {EdtYearStt, EdtYearEnd})
        connect(edit, &QLineEdit::editingFinished, this, &TFrmHolidayAddXCO::NormalizeYears);
}

void TFrmHolidayAddXCO::NormalizeMonthDay(QLineEdit *month, QLineEdit *day)
{
    QString m = month->text(), d = day->text();
    // The member function of the same name hides the free one, hence the zq:: qualifier. The free
    // function changes its arguments in place, so it works on local copies that are then written
    // back.
    zq::NormalizeMonthDay(m, d);
    month->setText(m);
    day->setText(d);
}

void TFrmHolidayAddXCO::NormalizeYears()
{
    QString start = EdtYearStt->text(), end = EdtYearEnd->text();
    zq::NormalizeYears(start, end);
    EdtYearStt->setText(start);
    EdtYearEnd->setText(end);
}

// This and the five getters below parse the field text on each call, so they follow what is shown
// at that moment.
int TFrmHolidayAddXCO::StartMonth() const
{
    return StrToIntSafe(EdtMonthStt->text());
}

int TFrmHolidayAddXCO::StartDay() const
{
    return StrToIntSafe(EdtDayStt->text());
}

int TFrmHolidayAddXCO::EndMonth() const
{
    return StrToIntSafe(EdtMonthEnd->text());
}

int TFrmHolidayAddXCO::EndDay() const
{
    return StrToIntSafe(EdtDayEnd->text());
}

int TFrmHolidayAddXCO::StartYear() const
{
    return StrToIntSafe(EdtYearStt->text());
}

int TFrmHolidayAddXCO::EndYear() const
{
    return StrToIntSafe(EdtYearEnd->text());
}

// Month and day are shown with two digits: 4 and 1 become "04" and "01".
void TFrmHolidayAddXCO::SetStart(int month, int day)
{
    EdtMonthStt->setText(Digits(month, 2));
    EdtDayStt->setText(Digits(day, 2));
}

void TFrmHolidayAddXCO::SetEnd(int month, int day)
{
    EdtMonthEnd->setText(Digits(month, 2));
    EdtDayEnd->setText(Digits(day, 2));
}

// Years take four digits, which also fits 9999, the end year that the hint in the dialog gives for
// an open range.
void TFrmHolidayAddXCO::SetYears(int startYear, int endYear)
{
    EdtYearStt->setText(Digits(startYear, 4));
    EdtYearEnd->setText(Digits(endYear, 4));
}

// As in the correction dialog, a null item stands for a new entry and only sets the enabled box.
void TFrmHolidayAddXCO::ShowEntry(const TCoHoliday_Item *item)
{
    if (!item) {
        SetEntryEnabled(true);
        return;
    }
    SetKindName(item->Name);
    SetStart(item->StartMonth, item->StartDay);
    SetEnd(item->EndMonth, item->EndDay);
    SetYears(item->StartYear, item->EndYear);
    SetEntryEnabled(item->Enabled);
}

// Adds a new item for null and updates the given one otherwise. The dates and years pass through
// the number getters, so the list receives integers and not the padded texts.
TCoHoliday_Item *TFrmHolidayAddXCO::StoreEntry(TCoHoliday_List &list, TCoHoliday_Item *item) const
{
    if (!item)
        return list.AddItem(KindName(), StartMonth(), StartDay(), EndMonth(), EndDay(), StartYear(),
                            EndYear(), EntryEnabled(), true);
    list.UpdateItem(item, KindName(), StartMonth(), StartDay(), EndMonth(), EndDay(), StartYear(),
                    EndYear(), EntryEnabled());
    return item;
}

// Maps each of the six date and year errors to its field; the name and anything else are left to
// the base class.
QWidget *TFrmHolidayAddXCO::FieldOf(TEntryField field) const
{
    switch (field) {
    case TEntryField::StartMonth:
        return EdtMonthStt;
    case TEntryField::StartDay:
        return EdtDayStt;
    case TEntryField::EndMonth:
        return EdtMonthEnd;
    case TEntryField::EndDay:
        return EdtDayEnd;
    case TEntryField::StartYear:
        return EdtYearStt;
    case TEntryField::EndYear:
        return EdtYearEnd;
    default:
        return TFrmCoEntryAddBase::FieldOf(field);
    }
}

// Normalizes all six fields again, because a value may have been typed and not yet left when OK is
// triggered. The check then gets the texts instead of the parsed numbers, so it judges exactly
// what the fields show, and the dialog closes only if it passes.
void TFrmHolidayAddXCO::BtnOKClick()
{
    NormalizeMonthDay(EdtMonthStt, EdtDayStt);
    NormalizeMonthDay(EdtMonthEnd, EdtDayEnd);
    NormalizeYears();
    const THolidayInput input{KindName(),          EdtMonthStt->text(), EdtDayStt->text(),
                              EdtMonthEnd->text(), EdtDayEnd->text(),   EdtYearStt->text(),
                              EdtYearEnd->text()};
    if (Accepts(CheckHolidayInput(input)))
        accept();
}

} // namespace zq
