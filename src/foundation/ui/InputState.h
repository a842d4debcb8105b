#pragma once
// Switches an edit between editable and display-only, the latter in the user's display-only colour.
class QLineEdit;
class QAbstractSpinBox;
class QPlainTextEdit;
class QTextEdit;

namespace zq {

void SetEditInputState(QLineEdit *edit, bool editable);
void SetEditUpDownInputState(QAbstractSpinBox *editUpDown, bool editable);
void SetMemoInputState(QPlainTextEdit *memo, bool editable);
void SetMemoInputState(QTextEdit *memo, bool editable);

} // namespace zq
