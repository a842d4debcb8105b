/*
 * Supplies the small building blocks that schedule dialogs are put together from: entry and date
 * fields, display-only styling, a date picker and the sheet palette. The field makers build on
 * each other, a date field being an entry field with a fixed length and width. The period helpers
 * work on three line edits at once and keep their texts consistent, with the day count as the
 * value that finally sets the end date.
 */
#include "schedule/ui/CoDialogParts.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmCalendar.h"
#include "foundation/Colors.h"
#include "foundation/Graphics.h"
#include "foundation/LibNumber.h"
#include "foundation/ZQResource.h"
#include "schedule/model/CoAttributes.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace zq {

namespace {

// Selects after the focus change: a mouse click would otherwise place the caret over the
// selection at once.
class TSelectOnFocus : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The selection is queued with the field as its context, so it is dropped if the field is
        // destroyed first. Returning false lets the focus event take its normal course.
        if (event->type() == QEvent::FocusIn)
            if (auto *edit = qobject_cast<QLineEdit *>(watched))
                QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        return false;
    }
};

} // namespace

void SetScheduleWindowIcon(QWidget *form)
{
    form->setWindowIcon(ControlsIcon(QStringLiteral("calendar")));
}

void SelectTextOnEntry(QLineEdit *edit)
{
    // The field is the filter's parent and deletes it along with itself.
    edit->installEventFilter(new TSelectOnFocus(edit));
}

void SetDisplayOnly(QLineEdit *edit, bool displayOnly)
{
    edit->setReadOnly(displayOnly);
    edit->setFocusPolicy(displayOnly ? Qt::NoFocus : Qt::StrongFocus);
    QPalette p = edit->palette();
    // Only the base colour changes. Going back to editable takes it from the style's standard
    // palette, so a custom base colour set earlier is not restored.
    p.setColor(QPalette::Base, displayOnly
                                   ? ToQColor(GetColorBackOnlyDisplay(false))
                                   : edit->style()->standardPalette().color(QPalette::Base));
    edit->setPalette(p);
}

// The field is created without a parent; the caller has to place it in a layout or parent that
// will own it.
QLineEdit *NewEntryField(const char *name, int maxLength, bool rightAligned)
{
    auto *e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    if (rightAligned)
        e->setAlignment(Qt::AlignRight);
    SelectTextOnEntry(e);
    return e;
}

QLineEdit *NewDateField(const char *name)
{
    QLineEdit *e = NewEntryField(name, 10, false);
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    SetFieldChars(e, 10);
    return e;
}

QToolButton *NewCalendarButton()
{
    auto *b = new QToolButton;
    b->setIcon(ControlsIcon(QStringLiteral("calendar")));
    // Clicking the button leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void SetFieldChars(QLineEdit *edit, int chars)
{
    // One digit more than asked for is measured, plus both frames and 8 pixels: for 10 characters
    // at 7 pixels a digit and a frame of 1, the width is 77 + 2 + 8 = 87. The font is read once,
    // so a later font change needs another call.
    const int digits = edit->fontMetrics().horizontalAdvance(QString(chars + 1, u'0'));
    edit->setFixedWidth(digits + 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8);
}

bool PickDate(QWidget *owner, QLineEdit *field)
{
    const QString format = QStringLiteral("yyyy/MM/dd");
    QDate date = QDate::fromString(field->text().trimmed(), format);
    if (!date.isValid())
        date = QDate::currentDate();
    TFrmCalendar calendar(owner);
    const TZQResource *resource = ZQResource();
    // Without a resource the calendar gets null lists and opens all the same.
    calendar.Setup(resource ? &resource->HolidayList() : nullptr,
                   resource ? &resource->SixdaysList() : nullptr, date);
    if (calendar.ShowModal(owner) != 1)
        return false;
    field->setText(calendar.Date().toString(format));
    return true;
}

// When the dates give no count, the days field is blanked and ApplyPeriodDays then leaves the end
// date alone.
void RecountPeriodDays(QLineEdit *start, QLineEdit *end, QLineEdit *days)
{
    const auto count = PeriodDayCount(start->text(), end->text());
    days->setText(count ? QString::number(*count) : QString());
    ApplyPeriodDays(start, end, days);
}

void ApplyPeriodDays(QLineEdit *start, QLineEdit *end, QLineEdit *days)
{
    const int count = StrToIntSafe(days->text());
    if (count <= 0) {
        days->clear();
        return;
    }
    // Writes the parsed number back, so a typed "05" becomes "5", before the end date is worked
    // out from the start and the count.
    days->setText(QString::number(count));
    end->setText(PeriodEndForDays(start->text(), count));
}

void ApplySchedulePalette(TDesignSpred *book)
{
    // The index ties a colour to its place in the palette, so entries may be reordered here but
    // not renumbered without changing the sheets that use them.
    const struct
    {
        int index;
        TColor color;
        const char *name;
    } entries[] = {
        {46, GetColorFontPMemo(false), "システム色：印刷時メモ-フォント色"},
        {47, GetColorBackPMemo(false), "システム色：印刷時メモ-バック色"},
        {43, GetColorCoMemo(false), "システム色：メモ"},
        {45, GetColorCoNum(false), "システム色：数値"},
        {44, GetColorBackOnlyDisplay(false), "システム色：入力不可"},
        {48, GetColorCoRemainBack(), "システム色：設定残日数、雨休率の部分"},
        {49, GetColorCoRemainFont(), "システム色：設定残日数、雨休率の部分"},
        {50, GetColorBackOnlyDisplayDark(), "システム色：入力不可(無効状態)"},
    };
    for (const auto &e : entries)
        book->SetPaletteColor(e.index, int32_t(e.color), QString::fromUtf8(e.name));
}

} // namespace zq
