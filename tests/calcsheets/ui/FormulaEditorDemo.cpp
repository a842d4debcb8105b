// A formula editor as a sheet shows it: formula lines, a drawing holding a metafile, an
// embedded calculation sheet with its variable links and a page break, wired as the sheet
// editor wires its frames. Pictures of it (scrolled, zoomed) and of the paste-special dialog go
// into the folder given; a second argument sets the application's point size. With "drop" as a
// third argument it waits a minute for files dragged in from a file manager instead, then saves
// "drop.png" and prints what became of them. Run it under a real X server with FONTCONFIG_FILE
// pointing at data/fonts.conf for the sheet fonts.
#include "DemoFolder.h"
#include "calcsheets/RowCaptions.h"
#include "calcsheets/ui/PasteSpecial.h"
#include "calcsheets/ui/RichEditZQ.h"
#include "controls/ClipboardFormats.h"
#include "controls/ui/EditUpDown.h"
#include "controls/ui/OLEContainerEx.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>

using namespace zq;
using namespace zq::calcsheets;

namespace {

// What the sheet editor does when an object is made and shown.
void Wire(TRichEditZQ *editor)
{
    QObject::connect(editor, &TRichEditZQ::OnObjectCreated, editor,
                     [](TRichEditZQ *e, TObjItem *item, int) {
                         TObjFrame *frame = FrameOf(item);
                         QObject::connect(frame, &TObjFrame::FocusEntered, e,
                                          [e](TObjFrame *f) { e->SelectObjectOfFrame(*f); });
                         QObject::connect(frame, &TObjFrame::FocusLeft, e,
                                          [e](TObjFrame *f) { e->ResetFrameColor(*f); });
                         frame->OnKeyDown = [e](TObjFrame &f, int key, Qt::KeyboardModifiers m) {
                             return e->HandleFrameKey(f, key, m);
                         };
                     });
    QObject::connect(
        editor, &TRichEditZQ::OnObjectShown, editor, [](TRichEditZQ *, TObjItem *item, int kind) {
            TObjFrame *frame = FrameOf(item);
            frame->SetKindColor(kind);
            frame->CaptionLabel->setText(QStringLiteral(" %1　").arg(RowFrameCaption(*item)));
            if (frame->ContentLabel)
                frame->ContentLabel->setText(
                    QStringLiteral(" [変数左]断面積Ａ     [変数右]延長Ｌ    "));
        });
    // The sheet's snapshot after each pause in typing.
    auto *pause = new QTimer(editor);
    pause->setSingleShot(true);
    pause->setInterval(150);
    QObject::connect(pause, &QTimer::timeout, editor, [editor] { editor->TakeSnapshot(); });
    QObject::connect(editor, &TRichEditEx::OnChange, pause, qOverload<>(&QTimer::start));
}

void AddObject(TRichEditZQ *editor, int kind, const QString &figure = QString())
{
    TObjItem *item = editor->NewObject(kind);
    if (!figure.isEmpty()) {
        auto *container = static_cast<TOLEContainerEx *>(&item->Container());
        container->LoadFile(figure);
        FrameOf(item)->CaptionEdit->setText(QFileInfo(figure).fileName());
    }
    editor->AddObjectAtCaret(*item);
}

void Type(TRichEditZQ *editor, const QString &text)
{
    QTextCursor cursor = editor->textCursor();
    editor->InsertPlainText(cursor, text);
    editor->setTextCursor(cursor);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zqtest::ApplyDemoFontSize(argc, argv);
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    const QString data = QStringLiteral(ZQ_SOURCE_DIR "/tests/controls/data/");

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("一般計算書 － 護岸工"));
    window.resize(1000, 700);
    auto *editor = new TRichEditZQ(&window, nullptr, 1);
    editor->setFont(QFont(QStringLiteral("ＭＳ ゴシック"), 12));
    editor->SetOleEnabled(true);
    editor->SetAcceptFiles(true);
    window.setCentralWidget(editor);
    window.statusBar()->showMessage(QStringLiteral("挿入"));
    Wire(editor);
    window.show();
    zqtest::RunEvents(200);

    Type(editor, QStringLiteral("【護岸工】\n天端幅 B1 = 0.50\n法長 L = 3.20 ＊ 勾配補正 1.118\n"
                                "断面積 A = (B1 + 0.50 + 3.20 × 0.5) × 2.80 / 2\n"));
    AddObject(editor, rkDrawingPart, data + QStringLiteral("emf-shapes.emf"));
    Type(editor, QStringLiteral("延長 L = 125.0\n"));
    AddObject(editor, rkSheet);
    Type(editor, QStringLiteral("体積 V = A × L\n"));
    AddObject(editor, rkPageBreak);
    for (int i = 1; i <= 30; ++i)
        Type(editor, QStringLiteral("測点 No.%1 断面積 A%1 = %2\n").arg(i).arg(2.5 + i * 0.125));
    AddObject(editor, rkDrawingA4, data + QStringLiteral("wmf-shapes.wmf"));
    editor->ResetUndo();
    editor->SetSel({0, 0});
    editor->setFocus();

    const QDir out(dir);
    if (argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("drop")) {
        window.move(0, 0);
        QObject::connect(editor, &TRichEditZQ::OnFilesDropped, &window,
                         [&](TRichEditZQ *, const QStringList &files) {
                             std::printf("dropped %s: %d objects, text:\n%s\n",
                                         qPrintable(files.join(QLatin1Char(' '))),
                                         editor->ObjectCount(),
                                         qPrintable(editor->toPlainText().left(200)));
                             std::fflush(stdout);
                             QTimer::singleShot(500, &app, [&] {
                                 window.grab().save(out.filePath(QStringLiteral("drop.png")));
                                 app.quit();
                             });
                         });
        QTimer::singleShot(60000, &app, &QApplication::quit);
        return app.exec();
    }
    auto shot = [&](const QString &name) {
        zqtest::RunEvents(300);
        return window.grab().save(out.filePath(name));
    };
    bool ok = shot(QStringLiteral("editor-top.png"));
    editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->value() + 150);
    ok = shot(QStringLiteral("editor-scrolled.png")) && ok;
    editor->SetZoom(150);
    ok = shot(QStringLiteral("editor-zoom150.png")) && ok;
    editor->SetZoom(75);
    ok = shot(QStringLiteral("editor-zoom75.png")) && ok;
    editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->maximum());
    ok = shot(QStringLiteral("editor-bottom.png")) && ok;
    editor->SetZoom(100);

    // The paste-special dialog over a copied range.
    editor->SetSel({0, editor->LineIndex(8)});
    editor->CopyToClipboard();
    TPasteSpecial dialog(&window);
    dialog.Prepare();
    dialog.adjustSize();
    dialog.show();
    zqtest::RunEvents(300);
    ok = dialog.grab().save(out.filePath(QStringLiteral("paste-special.png"))) && ok;
    return ok ? 0 : 1;
}
