/*
 * Runs the item editor with objects embedded in its text, and the view that mirrors it. An object
 * is one placeholder character followed by a line break, shown as "#" in the expected strings,
 * while its frame is a separate widget laid over the placeholder when the editor paints. The tests
 * therefore edit through keys, input-method events or ApplyUserEdit, check text and positions at
 * once, and call Paint before looking at frames. Undo works on snapshots, so a test that undoes
 * must first reset the history and then take a snapshot after the change.
 */
#include "EditorFixture.h"
#include "PictureBytes.h"
#include "ZqTest.h"
#include "calcsheets/EditorPayload.h"
#include "calcsheets/ItemEditor.h"
#include "calcsheets/SbtItem.h"
#include "calcsheets/ui/RichViewZQ.h"
#include "controls/ClipboardFormats.h"
#include "controls/ui/OLEContainerEx.h"
#include "foundation/Cp932.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using zqtest::EditorFixture;

namespace {

// "ab", a page break, "cd": the object at 3.
struct TextAndObject : EditorFixture
{
    TObjItem *item;
    TextAndObject()
    {
        Type(QStringLiteral("ab"));
        Key(Qt::Key_Return);
        item = AddObject(rkPageBreak);
        // Goes in at 5, after the object's break at 4: adding an object leaves the caret on the
        // line below it.
        Type(QStringLiteral("cd"));
    }
};

// Sends one input-method event with both parts. A preedit alone opens a composition, a commit text
// ends it, and two empty strings close it with nothing typed. sendEvent delivers before it
// returns, so the caller can check the text straight away.
void Commit(TRichEditZQ *editor, const QString &preedit, const QString &commit)
{
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QApplication::sendEvent(editor, &event);
}

} // namespace

TEST(RichEditZQ, ObjectsStandOnLinesOfTheirOwn)
{
    TextAndObject f;
    EXPECT_EQ(f.Text(), QStringLiteral("ab\n#\ncd"));
    EXPECT_EQ(f.editor->ObjectPositions(), (TObjectPositions{3}));
    EXPECT_EQ(f.editor->ObjectCp(f.item), 3);
    TObjItem *got = nullptr;
    ASSERT_TRUE(f.editor->GetObjItem(got, 0));
    EXPECT_EQ(got, f.item);
    EXPECT_EQ(got->ReObject.Cp, 3);
    EXPECT_FALSE(f.editor->GetObjItem(got, 1));
    // Inserting in the middle of a line breaks it first.
    f.Caret(6);
    // The caret stands between "c" at 5 and "d" at 6. The added break takes 6, the object 7 and
    // its own break 8, which leaves "d" and the caret at 9.
    TObjItem *second = f.AddObject(rkSheet);
    EXPECT_EQ(f.Text(), QStringLiteral("ab\n#\nc\n#\nd"));
    EXPECT_EQ(f.editor->ObjectCp(second), 7);
    EXPECT_EQ(f.editor->GetSel(), (TCharRange{9, 9}));
}

TEST(RichEditZQ, TypingInsideASpanIsRefused)
{
    TextAndObject f;
    const QString before = f.Text();
    for (int at : {3, 4}) { // in front of the placeholder and right after it
        f.Caret(at);
        f.Type(QStringLiteral("x"));
        // A commit from the input method reaches the text by another way than a key press, so the
        // refusal has to hold for both.
        Commit(f.editor, QString(), QStringLiteral("計"));
        EXPECT_EQ(f.Text(), before) << at;
    }
    // Joining the object's line with its neighbours is refused too.
    f.Caret(5);
    // Backspace at 5 would remove the break behind the object, and Delete at 2 the break in front
    // of it; either would put text on the object's line.
    f.Key(Qt::Key_Backspace);
    f.Caret(2);
    f.Key(Qt::Key_Delete);
    EXPECT_EQ(f.Text(), before);
    // Around the objects everything is typed as usual, Japanese through the input method too.
    f.Caret(5);
    Commit(f.editor, QStringLiteral("けいさん"), QString());
    EXPECT_TRUE(f.editor->Composing());
    Commit(f.editor, QString(), QStringLiteral("計算"));
    EXPECT_FALSE(f.editor->Composing());
    f.Type(QStringLiteral("="));
    EXPECT_EQ(f.Text(), QStringLiteral("ab\n#\n計算=cd"));
    // A selection over an object goes only with the allowance of a delete command.
    f.editor->SetSel({1, 6});
    f.Key(Qt::Key_Delete);
    EXPECT_EQ(f.Text(), QStringLiteral("ab\n#\n計算=cd"));
    f.editor->AllowProtectedChange = true;
    // The range {1, 6} takes "b", the break, the object, its break and the first typed kanji, so
    // "a" is joined to what follows that kanji. The object's position leaves the list together
    // with its placeholder.
    EXPECT_TRUE(f.editor->ApplyUserEdit({1, 6}, QString()));
    EXPECT_EQ(f.Text(), QStringLiteral("a算=cd"));
    EXPECT_TRUE(f.editor->ObjectPositions().empty());
}

TEST(RichEditZQ, EnterRightAfterThePlaceholderOpensALineBelowIt)
{
    TextAndObject f;
    f.Caret(4);
    // The caret is between the placeholder at 3 and its break at 4. The object keeps a break
    // directly behind it, and the caret moves on to the new empty line at 5, where typing is
    // allowed again.
    f.Key(Qt::Key_Return);
    EXPECT_EQ(f.Text(), QStringLiteral("ab\n#\n\ncd"));
    EXPECT_EQ(f.editor->GetSel(), (TCharRange{5, 5}));
    f.Type(QStringLiteral("x = 1"));
    EXPECT_EQ(f.Text(), QStringLiteral("ab\n#\nx = 1\ncd"));
    // Enter in front of it opens a line above.
    f.Caret(3);
    f.Key(Qt::Key_Enter);
    EXPECT_EQ(f.Text(), QStringLiteral("ab\n\n#\nx = 1\ncd"));
    // The new line above moves the object from 3 to 4, and the position list has to follow.
    EXPECT_EQ(f.editor->ObjectPositions(), (TObjectPositions{4}));
}

TEST(RichEditZQ, PlaceholderSizesFollowKindAndZoom)
{
    EditorFixture f;
    // Worked out once for all cases: the zoom and the kind change the height, never the width.
    const int width = f.editor->viewport()->width() - 2 * 4 - 2;
    const struct
    {
        int kind, zoom, height;
    } cases[] = {
        {rkPageBreak, 50, 14 + 2}, // 18 x 50 div 100 = 9 is raised to 14
        {rkPageBreak, 100, 18 + 2},   {rkPageBreak, 200, 36 + 2},  {rkSheet, 200, 64 + 2},
        {rkDrawingPart, 50, 112 + 2}, {rkDrawingA3, 100, 224 + 2},
    };
    for (const auto &c : cases) {
        f.editor->SetZoom(c.zoom);
        // A loose item that is in no text is enough, since the size comes from its kind and the
        // editor's zoom and width.
        TObjItem item(quint8(c.kind), nullptr);
        EXPECT_EQ(f.editor->GetObjectSize(item), QSize(width, c.height)) << c.kind << ' ' << c.zoom;
    }
}

TEST(RichEditZQ, FramesSitOnTheirPlaceholders)
{
    EditorFixture f;
    f.editor->SetZoom(50);
    f.Type(QStringLiteral("page 1"));
    f.Key(Qt::Key_Return);
    TObjItem *pageBreak = f.AddObject(rkPageBreak);
    TObjItem *sheet = f.AddObject(rkSheet);
    // Frames are placed during painting, so their geometry is worth reading only after this.
    f.Paint();
    for (TObjItem *item : {pageBreak, sheet}) {
        TObjFrame *frame = FrameOf(item);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->isVisible());
        const int cp = f.editor->ObjectCp(item);
        const QSize placeholder = f.editor->PlaceholderSize(cp);
        EXPECT_EQ(frame->size(), QSize(placeholder.width() - 4, placeholder.height() - 2));
        // The frame covers the placeholder less its bevels, from the caret in front of the
        // object to the caret after it, and within the object's line.
        QTextCursor at(f.editor->document());
        at.setPosition(cp);
        const QRect front = f.editor->cursorRect(at);
        at.setPosition(cp + 1);
        const QRect after = f.editor->cursorRect(at);
        EXPECT_NEAR(frame->x(), front.x() + 2, 1);
        // QRect::right() is the last pixel inside, x + width - 1, so it falls one short of the
        // edge; the tolerance of 2 takes that in along with rounding.
        EXPECT_NEAR(frame->geometry().right(), after.x() - 2, 2);
        EXPECT_GE(frame->y(), front.top());
        EXPECT_LE(frame->geometry().bottom(), front.bottom() + 1);
        EXPECT_EQ(frame->parentWidget(), f.editor->viewport());
    }
    // The zoom is 50: the page break's placeholder is 14 + 2 high and the sheet's 64 + 2, and each
    // frame is 2 less.
    EXPECT_EQ(FrameOf(pageBreak)->height(), 14);
    EXPECT_EQ(FrameOf(sheet)->height(), 64);
    EXPECT_LT(FrameOf(pageBreak)->geometry().bottom(), FrameOf(sheet)->geometry().top());
}

TEST(RichEditZQ, FramesOutOfViewStayHidden)
{
    EditorFixture f;
    TObjItem *top = f.AddObject(rkSheet);
    for (int i = 0; i < 80; ++i) {
        // arg() replaces both %1 marks with the same number, giving "x5 = 5". Eighty such lines
        // are more than the view holds, so the two objects cannot be in sight together.
        f.Type(QStringLiteral("x%1 = %1").arg(i));
        f.Key(Qt::Key_Return);
    }
    TObjItem *bottom = f.AddObject(rkSheet);
    f.editor->verticalScrollBar()->setValue(0);
    f.Paint();
    EXPECT_TRUE(FrameOf(top)->isVisible());
    EXPECT_FALSE(FrameOf(bottom)->isVisible());
    f.editor->verticalScrollBar()->setValue(f.editor->verticalScrollBar()->maximum());
    // Scrolling needs a paint of its own before the frames are shown or hidden for the new
    // position.
    f.Paint();
    EXPECT_FALSE(FrameOf(top)->isVisible());
    EXPECT_TRUE(FrameOf(bottom)->isVisible());
    EXPECT_TRUE(f.editor->viewport()->rect().contains(FrameOf(bottom)->geometry()));
}

TEST(RichEditZQ, DeletedObjectComesBackWithItsFrameAndContent)
{
    TextAndObject f;
    TObjItem *figure = f.editor->NewObject(rkDrawingPart);
    figure->Container().LoadFromStreamEx(SavePoleStream(zqtest::BmpBytes(30, 20), true), 2);
    f.Caret(0);
    f.editor->AddObjectAtCaret(*figure);
    // The history starts from the text with both objects in it, so that one undo after the
    // deletion leads back exactly here.
    f.editor->ResetUndo();
    EXPECT_EQ(f.Text(), QStringLiteral("#\nab\n#\ncd"));

    // Deleted as the delete command does: the span selected, the protection allowed once.
    f.editor->AllowProtectedChange = true;
    ASSERT_TRUE(f.editor->ApplyUserEdit({0, ObjectSpan}, QString()));
    // Undo goes from snapshot to snapshot; without this one the deletion would not be a step that
    // can be taken back.
    f.editor->TakeSnapshot();
    f.Paint();
    EXPECT_EQ(f.Text(), QStringLiteral("ab\n#\ncd"));
    EXPECT_FALSE(FrameOf(figure)->isVisible());
    EXPECT_TRUE(f.editor->OwnsObject(figure)); // the item stays for undo

    ASSERT_TRUE(f.editor->CanUndo());
    f.Key(Qt::Key_Z, Qt::ControlModifier);
    f.Paint();
    EXPECT_EQ(f.Text(), QStringLiteral("#\nab\n#\ncd"));
    // The same item has to return, not a copy: its frame and its figure hang on it. In the
    // restored text the objects stand at 0 and 5.
    EXPECT_EQ(f.editor->ObjectItemAt(0), figure);
    EXPECT_EQ(f.editor->ObjectItemAt(5), f.item);
    EXPECT_TRUE(FrameOf(figure)->isVisible());
    EXPECT_EQ(figure->Container().GetContentKind(), 2);
    // Typing is kept from the restored objects as before.
    f.Caret(1);
    f.Type(QStringLiteral("x"));
    EXPECT_EQ(f.Text(), QStringLiteral("#\nab\n#\ncd"));
    // Redo removes the object again, which also shows that the refused typing did not cut off the
    // redo steps.
    f.Key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(f.Text(), QStringLiteral("ab\n#\ncd"));
}

TEST(RichEditZQ, SnapshotsKeepTheLastFifty)
{
    EditorFixture f;
    f.editor->ResetUndo();
    for (int i = 0; i < 60; ++i) {
        f.Type(QStringLiteral("x"));
        f.editor->TakeSnapshot();
    }
    f.editor->TakeSnapshot(); // unchanged: not stored
    EXPECT_EQ(f.editor->UndoHistory().Count(), 50);
    // The snapshots after each key hold 1 to 60 characters. The last fifty are those with 11 to
    // 60, so the oldest one kept has 11.
    EXPECT_EQ(f.editor->UndoHistory().Snapshot(0)->Text, QString(11, QLatin1Char('x')));
    // Nothing is stored while a composition is open.
    Commit(f.editor, QStringLiteral("か"), QString());
    f.editor->TakeSnapshot();
    EXPECT_EQ(f.editor->UndoHistory().Current()->Text, QString(60, QLatin1Char('x')));
    // Closes the open composition before the fixture is taken down.
    Commit(f.editor, QString(), QString());
}

TEST(RichEditZQ, AnItemsRowsGoInAndComeBack)
{
    QWidget form;
    form.resize(480, 360);
    TSbtItem item;
    // Built by hand instead of through the fixture, because the editor has to work on the objects
    // of a given item.
    auto *editor = new TRichEditZQ(&form, &item, 1);
    editor->setGeometry(0, 0, 480, 360);
    editor->SetOleEnabled(true);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_NE(item.Objects, nullptr); // the editor's objects are the item's
    TObjItem *pageBreak = item.Objects->AddObject(rkPageBreak, true);
    ASSERT_NE(FrameOf(pageBreak), nullptr);
    item.Rows.AddRow(rkFormula)->Lines = QStringList{QStringLiteral("a = 1")};
    // The row points to the object owned by the item's list, so reading back must give this same
    // pointer.
    item.Rows.AddRow(rkPageBreak)->Object = pageBreak;
    item.Rows.AddRow(rkFormula)->Lines =
        QStringList{QStringLiteral("b = 2"), QStringLiteral("c = 3")};
    FillItemEditor(item, *editor);
    QString text = editor->toPlainText();
    EXPECT_EQ(text.replace(QChar(kPlaceholderChar), QLatin1Char('#')),
              QStringLiteral("a = 1\n#\nb = 2\nc = 3"));
    EXPECT_EQ(editor->GetSel(), (TCharRange{0, 0}));
    // The filled text is the first and only snapshot, so an undo cannot empty the editor.
    EXPECT_EQ(editor->UndoHistory().Count(), 1);
    EXPECT_TRUE(editor->Protected());

    ReadItemEditor(item, *editor);
    // Neighbouring text lines are gathered into one row and an object ends the row before it: four
    // lines in the editor become three rows.
    ASSERT_EQ(item.Rows.Count(), 3);
    EXPECT_EQ(item.Rows[0]->Lines, QStringList{QStringLiteral("a = 1")});
    EXPECT_EQ(item.Rows[1]->Object, pageBreak);
    EXPECT_EQ(item.Rows[1]->Kind, rkPageBreak);
    EXPECT_EQ(item.Rows[2]->Lines, (QStringList{QStringLiteral("b = 2"), QStringLiteral("c = 3")}));

    // The editor goes first: the item keeps its objects, and a drawing its figure.
    TObjItem *figure = item.Objects->AddObject(rkDrawingA4, true);
    figure->Container().LoadFromStreamEx(SavePoleStream(zqtest::BmpBytes(6, 4), true), 2);
    // Deleting the editor also takes it out of the form's children, so the form does not delete it
    // a second time. The figure's panels go with the editor, while its content belongs to the item
    // and stays.
    delete editor;
    EXPECT_EQ(item.Objects->Count(), 2);
    EXPECT_EQ(figure->Panels, nullptr);
    EXPECT_EQ(figure->Container().GetContentKind(), 2);
}

TEST(RichEditZQ, DoubleClickRightOfALineSelectsItsBlock)
{
    EditorFixture f;
    f.Type(QStringLiteral("a = 1"));
    f.Key(Qt::Key_Return);
    f.Type(QStringLiteral("b = 2"));
    f.Key(Qt::Key_Return);
    f.AddObject(rkSheet);
    f.Type(QStringLiteral("c = 3"));
    // Far to the right of "b = 2": the text block up to the object.
    const QPoint right(f.editor->viewport()->width() - 20, f.editor->PosFromChar(8).y() + 3);
    QTest::mouseClick(f.editor->viewport(), Qt::LeftButton, {}, right);
    QTest::mouseDClick(f.editor->viewport(), Qt::LeftButton, {}, right);
    QTest::mouseRelease(f.editor->viewport(), Qt::LeftButton, {}, right);
    // The two lines take 0 to 11 with their breaks, and the object stands at 12, where the block
    // ends.
    EXPECT_EQ(f.editor->GetSel(), (TCharRange{0, 12}));
    // On a word inside the text it selects the word only.
    const QPoint word = f.editor->PosFromChar(14) + QPoint(2, 3);
    QTest::mouseClick(f.editor->viewport(), Qt::LeftButton, {}, word);
    QTest::mouseDClick(f.editor->viewport(), Qt::LeftButton, {}, word);
    QTest::mouseRelease(f.editor->viewport(), Qt::LeftButton, {}, word);
    EXPECT_EQ(f.editor->GetTextRange(f.editor->GetSel()), QStringLiteral("c"));
}

TEST(RichEditZQ, PlaceholdersFollowTheEditorsWidth)
{
    EditorFixture f;
    TObjItem *item = f.AddObject(rkPageBreak);
    const int before = f.editor->PlaceholderSize(0).width();
    f.editor->resize(300, 360);
    // The new size holds at once, before any paint; just the frame waits for the next one.
    EXPECT_EQ(f.editor->PlaceholderSize(0), f.editor->GetObjectSize(*item));
    EXPECT_LT(f.editor->PlaceholderSize(0).width(), before);
    f.Paint();
    EXPECT_EQ(FrameOf(item)->width(), f.editor->PlaceholderSize(0).width() - 4);
}

TEST(RichViewZQ, MirrorShowsTheFramesPictures)
{
    EditorFixture f;
    auto *mirror = new TRichViewZQ(&f.form);
    mirror->setGeometry(0, 0, 480, 360);
    // Comes before the object is added, so that the object's view has the mirror's viewport as its
    // parent.
    f.editor->SetViewParents(mirror->viewport(), nullptr);
    TObjItem *sheet = f.AddObject(rkSheet);
    FrameOf(sheet)->CaptionLabel->setText(QStringLiteral(" 計算書　"));
    ASSERT_NE(View1Of(sheet), nullptr);
    mirror->BindTo(f.editor);
    mirror->GetFrame = [&](int index) { return FrameOf(f.editor->ObjList()[index]); };
    mirror->GetView = [&](int index) { return View1Of(f.editor->ObjList()[index]); };
    // The mirror has a text of its own, so the object needs a placeholder there too. It is the
    // first object in both, which is why index 0 serves for the frame and the view.
    mirror->InsertObjectAtCaret(*sheet, mirror->GetObjectSize(*sheet));
    // The frame stands in the editor, as it does while a sheet shows both.
    f.Paint();
    ASSERT_TRUE(FrameOf(sheet)->isVisible());
    mirror->show();
    // Editor and mirror are children of the same form, so the mirror has to be brought to the
    // front to be seen.
    mirror->raise();
    mirror->viewport()->repaint();
    TObjView *view = View1Of(sheet);
    ASSERT_TRUE(zqtest::WaitUntil([&] { return view->isVisible(); }));
    EXPECT_EQ(view->size(), QSize(mirror->PlaceholderSize(0).width() - 4, 64));
    EXPECT_FALSE(view->SizeDiffers());
    // The picture is the frame's: its border in the frame's colour, its caption drawn.
    const QImage picture = view->Image->pixmap().toImage();
    // Column 0 at half the height is the left border, away from the caption at the top.
    EXPECT_EQ(picture.pixel(0, 30), FrameOf(sheet)->FrameColor().rgb());
    // The exact glyphs depend on the font, so one dark pixel in the caption's area is proof enough
    // that the text was drawn.
    bool dark = false;
    for (int x = 2; x < 80 && !dark; ++x)
        for (int y = 2; y < 18 && !dark; ++y)
            dark = qGray(picture.pixel(x, y)) < 100;
    EXPECT_TRUE(dark);
    // Unbound, the mirror places nothing of the editor's.
    mirror->BindTo(nullptr);
    EXPECT_FALSE(mirror->BoundEditor());
}
