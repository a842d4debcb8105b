#pragma once
// Switches an edit between editable and display-only, the latter in the user's display-only colour.
class QLineEdit;
class QAbstractSpinBox;
class QPlainTextEdit;
class QTextEdit;
class QString;

namespace zq {

void SetEditInputState(QLineEdit *edit, bool editable);
void SetEditUpDownInputState(QAbstractSpinBox *editUpDown, bool editable);
void SetMemoInputState(QPlainTextEdit *memo, bool editable);
void SetMemoInputState(QTextEdit *memo, bool editable);

// An edit whose text goes into a column of Bytes bytes (CP932): typing stops at the end, a
// longer paste is cut there with a word naming Caption, so that saving cuts nothing unseen.
void LimitEditBytes(QLineEdit *edit, int bytes, const QString &caption);
// The same for Text about to be shown in Edit: what fits is shown and returned.
QString FitEditBytes(QLineEdit *edit, int bytes, const QString &caption, const QString &text);
// The same for a text entered elsewhere (a grid cell): what fits is returned.
QString FitTextBytes(int bytes, const QString &caption, const QString &text);
// The same with the warning's first line given whole (TooLong).
QString ClipEditBytes(QLineEdit *edit, int bytes, const QString &text, const QString &tooLong);

} // namespace zq
