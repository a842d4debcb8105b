#include "foundation/ui/InputState.h"

#include "foundation/Colors.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace zq {

namespace {

template <class W> void Apply(W *w, bool editable)
{
    const TColor c = GetColorBackOnlyDisplay(false);
    QPalette p = w->palette();
    p.setColor(QPalette::Base,
               editable ? QApplication::palette().color(QPalette::Base)
                        : QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    w->setPalette(p);
    w->setReadOnly(!editable);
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

} // namespace zq
