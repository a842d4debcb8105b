// The formula editor on an item of 5 000 formula lines holding 200 objects (and of 500 lines
// holding 20): one keystroke until the editor has repainted, and one undo snapshot of the item,
// each beside a plain QTextEdit holding the same text (the objects' lines left empty there). The
// editor checks every keystroke against the objects and places the frames in view; ten times
// the lines cost about ten times a snapshot and about the same keystroke. Both sides must end
// with the same text: the shared text and one "x" for each keystroke.
#include "BenchGui.h"

#include "calcsheets/ui/RichEditZQ.h"

#include <QScrollBar>
#include <QTextEdit>
#include <memory>

using namespace zq;
using namespace zq::calcsheets;

namespace {

const QSize kScreen(1000, 700);

QString Line(int i)
{
    return QStringLiteral("断面積 A%1 = (0.50 + %2) × 2.80 / 2").arg(i).arg(i * 0.125);
}

// The editor's text as the plain control holds it: each object's line left empty.
QString Flat(QString text)
{
    return text.remove(QChar::ObjectReplacementCharacter);
}

QString PlainTextOf(int lines)
{
    QString text;
    const int every = lines / (lines / 25);
    for (int i = 0; i < lines; ++i) {
        if (i > 0 && i % every == 0)
            text += QLatin1Char('\n');
        text += Line(i) + QLatin1Char('\n');
    }
    return text;
}

// True when Text is the shared text of Lines lines with Typed keystrokes in it.
bool TookEveryKeystroke(QString text, int lines, benchmark::IterationCount typed)
{
    return text.count(QLatin1Char('x')) == typed &&
           text.remove(QLatin1Char('x')) == PlainTextOf(lines);
}

struct Editor
{
    QWidget form;
    TRichEditZQ *editor;
    explicit Editor(int lines)
    {
        form.resize(kScreen);
        editor = new TRichEditZQ(&form, nullptr, 1);
        editor->setGeometry(QRect(QPoint(), kScreen));
        editor->SetOleEnabled(true);
        const int objects = lines / 25;
        const int every = lines / objects;
        TRichEditEx::TUpdateState state;
        editor->BeginUpdate(state);
        QTextCursor cursor(editor->document());
        for (int i = 0; i < lines; ++i) {
            if (i > 0 && i % every == 0) {
                editor->setTextCursor(cursor);
                TObjItem *item = editor->NewObject(i % (2 * every) == 0 ? rkSheet : rkPageBreak);
                editor->PlaceObjectAtCaret(*item);
                cursor = editor->textCursor();
            }
            editor->InsertPlainText(cursor, Line(i) + QLatin1Char('\n'));
        }
        editor->ProtectObjects();
        state.Sel = {editor->TextLength() / 2, editor->TextLength() / 2};
        editor->EndUpdate(state, TRichEditEx::ufSelection | TRichEditEx::ufCaret);
        editor->ResetUndo();
        form.show();
        editor->setFocus();
        QCoreApplication::processEvents();
    }
};

struct Plain
{
    QTextEdit edit;
    explicit Plain(int lines)
    {
        edit.resize(kScreen);
        edit.setAcceptRichText(false);
        edit.document()->setUndoRedoEnabled(false);
        edit.setPlainText(PlainTextOf(lines));
        QTextCursor c = edit.textCursor();
        c.setPosition(edit.document()->characterCount() / 2);
        edit.setTextCursor(c);
        edit.ensureCursorVisible();
        edit.show();
        edit.setFocus();
        QCoreApplication::processEvents();
    }
};

void Keystroke(QWidget *target)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(target, &release);
    zqbench::Settle();
}

void EditorKeystroke(benchmark::State &state)
{
    Editor e(int(state.range(0)));
    for (auto _ : state)
        Keystroke(e.editor);
    if (!TookEveryKeystroke(Flat(e.editor->toPlainText()), int(state.range(0)), state.iterations()))
        state.SkipWithError("the editor lost a keystroke");
    state.SetLabel(QStringLiteral("%1 objects").arg(e.editor->ObjectCount()).toStdString());
}

void PlainKeystroke(benchmark::State &state)
{
    Plain p(int(state.range(0)));
    for (auto _ : state)
        Keystroke(&p.edit);
    if (!TookEveryKeystroke(p.edit.toPlainText(), int(state.range(0)), state.iterations()))
        state.SkipWithError("the plain control lost a keystroke");
}

// One snapshot each round: the caret moves between two places, so none is a repeat.
void EditorSnapshot(benchmark::State &state)
{
    Editor e(int(state.range(0)));
    const int a = e.editor->LineIndex(10), b = e.editor->LineIndex(20);
    int round = 0;
    for (auto _ : state) {
        const int at = ++round % 2 ? a : b;
        e.editor->SetSel({at, at});
        e.editor->TakeSnapshot();
    }
    const TDoObj *last = e.editor->UndoHistory().Current();
    if (e.editor->UndoHistory().Count() < 2 || !last ||
        Flat(last->Text) != PlainTextOf(int(state.range(0))) ||
        int(last->Objects.Count()) != e.editor->ObjectCount())
        state.SkipWithError("the snapshot does not hold the item");
    state.SetLabel(QStringLiteral("%1 chars").arg(e.editor->TextLength()).toStdString());
}

// The peer: the plain control handing out its whole text.
void PlainText(benchmark::State &state)
{
    Plain p(int(state.range(0)));
    QString text;
    for (auto _ : state) {
        text = p.edit.document()->toPlainText();
        benchmark::DoNotOptimize(text);
    }
    if (text != PlainTextOf(int(state.range(0))))
        state.SkipWithError("the plain control does not hold the item");
}

} // namespace

BENCHMARK(EditorKeystroke)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(PlainKeystroke)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(EditorSnapshot)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(PlainText)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

int main(int argc, char **argv)
{
    return zqbench::RunOffscreenWithRatios(
        argc, argv,
        {
            {"EditorKeystroke/5000/min_time:0.500", "PlainKeystroke/5000/min_time:0.500"},
            {"EditorSnapshot/5000/min_time:0.500", "PlainText/5000/min_time:0.500"},
            {"EditorKeystroke/5000/min_time:0.500", "EditorKeystroke/500/min_time:0.500"},
            {"EditorSnapshot/5000/min_time:0.500", "EditorSnapshot/500/min_time:0.500"},
        });
}
