/*
 * Switches Qt edits between editable and display-only, and keeps the text of an edit or a grid
 * cell within a byte count in CP932. The overloads for the widget types share one template. The
 * clipping functions measure a text, cut it if it is too long and tell the user by a warning or a
 * beep; LimitEditBytes runs them on each change the user makes.
 */
#include "foundation/ui/InputState.h"

#include "foundation/Colors.h"
#include "foundation/Cp932.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextEdit>

namespace zq {

namespace {

template <class W> void Apply(W *w, bool editable)
{
    const TColor c = GetColorBackOnlyDisplay(false);
    QPalette p = w->palette();
    // TColor carries red in its lowest byte, so 0x0000FF becomes QColor(255, 0, 0).
    p.setColor(QPalette::Base,
               editable ? QApplication::palette().color(QPalette::Base)
                        : QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    w->setPalette(p);
    w->setReadOnly(!editable);
    // Tab passes over a display-only edit, but a click still gives it the focus, so its text can
    // be selected and copied.
    w->setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace

void SetEditInputState(QLineEdit *edit, bool editable)
{
    Apply(edit, editable);
}
void SetEditUpDownInputState(QAbstractSpinBox *editUpDown, bool editable)
{
    Apply(editUpDown, editable);
}
void SetMemoInputState(QPlainTextEdit *memo, bool editable)
{
    Apply(memo, editable);
}
void SetMemoInputState(QTextEdit *memo, bool editable)
{
    Apply(memo, editable);
}

namespace {

QString TooLongText(int bytes, const QString &caption)
{
    // A full-width character takes two bytes in CP932, so a limit of 20 is told as 10 full-width
    // or 20 half-width characters.
    return QStringLiteral("%1は全角%2文字（半角%3文字）までです。")
        .arg(caption)
        .arg(bytes / 2)
        .arg(bytes);
}

// A word when more than a character was cut (a paste, a commit), a beep for one typed.
void TellCut(const QString &text, const QString &kept, const QString &tooLong)
{
    if (text.size() - kept.size() > 1)
        ShowWarning(tooLong + QStringLiteral("\r\n入りきらない部分は入力されませんでした。"));
    else
        QApplication::beep();
}

} // namespace

QString FitEditBytes(QLineEdit *edit, int bytes, const QString &caption, const QString &text)
{
    return ClipEditBytes(edit, bytes, text, TooLongText(bytes, caption));
}

QString FitTextBytes(int bytes, const QString &caption, const QString &text)
{
    // A limit of zero or less means no limit.
    if (bytes <= 0 || Cp932Length(text) <= bytes)
        return text;
    const QString kept = LeftBytesMB(text, bytes);
    TellCut(text, kept, TooLongText(bytes, caption));
    return kept;
}

QString ClipEditBytes(QLineEdit *edit, int bytes, const QString &text, const QString &tooLong)
{
    if (bytes <= 0 || Cp932Length(text) <= bytes)
        return text;
    const QString kept = LeftBytesMB(text, bytes);
    const int caret = edit->cursorPosition();
    {
        // setText moves the caret to the end and emits textChanged; the blocker keeps listeners
        // from seeing the cut as another change, and the caret goes back to its place or to the
        // new end.
        const QSignalBlocker quiet(edit);
        edit->setText(kept);
        edit->setCursorPosition(std::min<int>(caret, int(kept.size())));
    }
    TellCut(text, kept, tooLong);
    return kept;
}

void LimitEditBytes(QLineEdit *edit, int bytes, const QString &caption)
{
    // textEdited comes only from user input, so texts set by the program are not clipped here.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, bytes, caption](const QString &t) {
        FitEditBytes(edit, bytes, caption, t);
    });
}

} // namespace zq
