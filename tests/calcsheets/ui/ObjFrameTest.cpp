/*
 * Checks the frames that show objects inside the sheet editor: their colours and contents by kind,
 * the layout of a page break, and the way focus, keys and the wheel pass between frame and editor.
 * A frame exists as soon as its object does, but becomes visible when the object is in the text
 * and the editor has painted, hence the calls to Paint before geometry or focus is examined. The
 * tests that need the frame and editor to work together first connect them with Wire.
 */
#include "EditorFixture.h"
#include "GuiEvents.h"
#include "ZqTest.h"
#include "controls/ClipboardFormats.h"
#include "controls/ui/EditUpDown.h"
#include "controls/ui/OLEContainerEx.h"

#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using zqtest::EditorFixture;

namespace {

// Frames wired as the sheet editor wires them.
void Wire(TRichEditZQ *editor, TObjItem *item)
{
    // Focus entering a frame selects its object, and focus leaving restores the frame's colour.
    // Keys go to the editor, whose result is passed back to the frame as the handler's own.
    TObjFrame *frame = FrameOf(item);
    QObject::connect(frame, &TObjFrame::FocusEntered, editor,
                     [editor](TObjFrame *f) { editor->SelectObjectOfFrame(*f); });
    QObject::connect(frame, &TObjFrame::FocusLeft, editor,
                     [editor](TObjFrame *f) { editor->ResetFrameColor(*f); });
    frame->OnKeyDown = [editor](TObjFrame &f, int key, Qt::KeyboardModifiers modifiers) {
        return editor->HandleFrameKey(f, key, modifiers);
    };
}

} // namespace

TEST(ObjFrame, KindColours)
{
    const QColor window(255, 255, 250);
    // The drawing-part colours follow from 1.8 times each shadow channel with the fraction
    // dropped, or 229 where that reaches 256. For (100, 150, 142) this gives 180, 270 and 255.6,
    // so the result is (180, 229, 255). A page break takes the window colour, and the sheet and A4
    // drawing rows keep the shadow unchanged.
    const struct
    {
        int kind;
        QColor shadow, expected;
    } cases[] = {
        {rkDrawingPart, QColor(128, 128, 128), QColor(230, 230, 230)},
        {rkDrawingPart, QColor(160, 160, 160), QColor(229, 229, 229)}, // 288 is 256 or more
        {rkDrawingPart, QColor(100, 150, 142), QColor(180, 229, 255)},
        {rkPageBreak, QColor(128, 128, 128), window},
        {rkSheet, QColor(128, 128, 128), QColor(128, 128, 128)},
        {rkDrawingA4, QColor(10, 20, 30), QColor(10, 20, 30)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KindColor(c.kind, c.shadow, window), c.expected) << c.kind;
}

TEST(ObjFrame, ContentFollowsTheKind)
{
    EditorFixture f;
    const struct
    {
        int kind;
        bool edit, container, content, lines;
    } cases[] = {
        {rkDrawingPart, true, true, false, false}, {rkDrawingA3, true, true, false, false},
        {rkSheet, false, false, true, false},      {rkPageBreak, false, false, false, true},
        {rkFormula, false, false, false, false},
    };
    for (const auto &c : cases) {
        TObjItem *item = f.editor->NewObject(c.kind);
        TObjFrame *frame = FrameOf(item);
        // Stops the test here, as the checks below go through the pointer.
        ASSERT_NE(frame, nullptr) << c.kind;
        EXPECT_EQ(frame->CaptionEdit != nullptr, c.edit) << c.kind;
        EXPECT_EQ(frame->Container != nullptr, c.container) << c.kind;
        EXPECT_EQ(frame->ContentLabel != nullptr, c.content) << c.kind;
        EXPECT_EQ(frame->LeftLine != nullptr, c.lines) << c.kind;
        // NewObject alone does not put the object into the text, so its frame has no place to
        // appear yet.
        EXPECT_FALSE(frame->isVisible());
    }
}

TEST(ObjFrame, PageBreakLinesFrameTheCaption)
{
    EditorFixture f;
    TObjItem *item = f.AddObject(rkPageBreak);
    TObjFrame *frame = FrameOf(item);
    frame->CaptionLabel->setText(QStringLiteral(" 改ページ　"));
    f.Paint();
    ASSERT_TRUE(frame->isVisible());
    // Pending layout events must be handled before the positions of the lines are read.
    QCoreApplication::processEvents();
    // The two pixels are the frame's border, one on each side; the same two come off the width
    // below.
    const int head = frame->height() - 2;
    const QFontMetrics metrics(frame->CaptionLabel->font());
    const int text = metrics.horizontalAdvance(frame->CaptionLabel->text());
    const int blank = metrics.horizontalAdvance(QLatin1Char(' '));
    // What the text and four blanks leave of the inner width is shared by the two lines. With a
    // width of 202, a text of 60 and blanks of 5, each line is (200 - 60 - 20) / 2 = 60 long. The
    // right one then starts at 60 + 15 + 60 = 135 and ends at 195, one blank short of the inner
    // edge.
    const int line = (frame->width() - 2 - text - 4 * blank) / 2;
    EXPECT_EQ(frame->LeftLine->geometry(), QRect(0, head / 2, line, 1));
    EXPECT_EQ(frame->RightLine->geometry(), QRect(text + 3 * blank + line, head / 2, line, 1));
    EXPECT_TRUE(frame->BottomLine->isHidden());
    // The caption is never cut: a short break takes a smaller font.
    f.editor->SetZoom(50);
    f.Paint();
    // At half zoom the whole frame is 14 pixels high, so the caption's font has to shrink to fit
    // the head, which the next check measures.
    EXPECT_EQ(frame->height(), 14);
    EXPECT_LE(QFontMetrics(frame->CaptionLabel->font()).height(), frame->HeadHeight());
}

TEST(ObjFrame, EnterInTheCaptionEditMovesOnLikeDown)
{
    EditorFixture f;
    TObjItem *item = f.AddObject(rkDrawingPart);
    TObjFrame *frame = FrameOf(item);
    // Records what reaches the frame's handler. It stands in for the editor here, so a key missing
    // from the list was dealt with inside the frame.
    std::vector<int> keys;
    frame->OnKeyDown = [&](TObjFrame &, int key, Qt::KeyboardModifiers) {
        keys.push_back(key);
        return true;
    };
    frame->CaptionEdit->setText(QStringLiteral("図面.dxf"));
    f.Paint();
    frame->CaptionEdit->setFocus();
    QTest::keyClick(frame->CaptionEdit, Qt::Key_Return);
    QTest::keyClick(frame->CaptionEdit, Qt::Key_Left); // takes its normal course in the edit
    // Return arrives as Down, and Left does not arrive at all. The caption text must survive both
    // keys.
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Down}));
    EXPECT_EQ(frame->CaptionEdit->text(), QStringLiteral("図面.dxf"));
    // Japanese typed into the caption through the input method.
    frame->CaptionEdit->end(false);
    // The caret was put back to the end just before, since the Left key had moved it and the
    // commit inserts at the caret.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("平面"));
    QApplication::sendEvent(frame->CaptionEdit, &commit);
    EXPECT_EQ(frame->CaptionEdit->text(), QStringLiteral("図面.dxf平面"));
    // Elsewhere in the frame the arrows go to the handler.
    frame->Container->setFocus();
    QTest::keyClick(frame->Container, Qt::Key_Up);
    QTest::keyClick(frame->Container, Qt::Key_PageDown);
    // The list still starts with the earlier Down, and the text committed by the input method has
    // added no key to it.
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown}));
}

TEST(ObjFrame, RightPressFocusesTheFrameBeforeItsMenu)
{
    EditorFixture f;
    // Two sheets are needed so that the selection can be seen to follow the clicked frame and not
    // simply the first object.
    TObjItem *first = f.AddObject(rkSheet);
    TObjItem *second = f.AddObject(rkSheet);
    Wire(f.editor, first);
    Wire(f.editor, second);
    f.Paint();
    TObjFrame *frame = FrameOf(second);
    ASSERT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->Hooked());
    // Focus starts in the editor, so finding it on the frame later proves that the press moved it.
    f.editor->setFocus();
    // Taken at the moment the menu is asked for; a check after the release could not tell whether
    // focus came before or after the menu.
    QWidget *focusAtMenu = nullptr;
    frame->CaptionLabel->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(frame->CaptionLabel, &QWidget::customContextMenuRequested, frame,
                     [&] { focusAtMenu = QApplication::focusWidget(); });
    QTest::mousePress(frame->CaptionLabel, Qt::RightButton, {}, QPoint(5, 5));
    // The simulated press does not bring a context menu event with it, so one is sent by hand
    // between press and release.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                           frame->CaptionLabel->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(frame->CaptionLabel, &menu);
    QTest::mouseRelease(frame->CaptionLabel, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(focusAtMenu, frame);
    // The focused frame is black and its object selected; leaving gives the colour back.
    EXPECT_EQ(frame->FrameColor(), QColor(Qt::black));
    // Through the wiring, the focus selected the whole object, from its position over ObjectSpan
    // characters.
    const int cp = f.editor->ObjectCp(second);
    EXPECT_EQ(f.editor->GetSel(), (TCharRange{cp, cp + ObjectSpan}));
    f.editor->setFocus();
    // Once focus has left, the colour is again the one KindColor works out, with the palette's
    // dark colour as the shadow.
    EXPECT_EQ(frame->FrameColor(), KindColor(rkSheet, frame->palette().color(QPalette::Dark),
                                             frame->palette().color(QPalette::Base)));
    // Hidden frames leave the hook.
    f.editor->hide();
    EXPECT_FALSE(frame->Hooked());
}

TEST(ObjFrame, KeysWalkFromTheObjectIntoTheText)
{
    EditorFixture f;
    f.Type(QStringLiteral("abc"));
    f.Key(Qt::Key_Return);
    TObjItem *item = f.AddObject(rkSheet);
    f.Type(QStringLiteral("def"));
    Wire(f.editor, item);
    f.Paint();
    TObjFrame *frame = FrameOf(item);
    // "abc" takes positions 0 to 2 and its line break 3, so the object starts at 4. With its own
    // line break it ends at 6, where "def" begins.
    ASSERT_EQ(f.editor->ObjectCp(item), 4);
    // Up goes to the start of the line above and Down to the start of the line below. Left and
    // Home stop before the object at 4, Right and End behind it at 5, still ahead of its line
    // break.
    const struct
    {
        Qt::Key key;
        TCharRange sel;
    } cases[] = {
        {Qt::Key_Up, {0, 0}},    {Qt::Key_Down, {6, 6}}, {Qt::Key_Left, {4, 4}},
        {Qt::Key_Right, {5, 5}}, {Qt::Key_Home, {4, 4}}, {Qt::Key_End, {5, 5}},
    };
    for (const auto &c : cases) {
        // Focusing the frame selects the object again, so each key starts from the same state
        // whatever the one before did.
        frame->setFocus();
        QTest::keyClick(frame, c.key);
        EXPECT_EQ(f.editor->GetSel(), c.sel) << c.key;
        EXPECT_TRUE(f.editor->hasFocus()) << c.key;
    }
    // Copy and undo pressed on a frame act on the editor.
    frame->setFocus();
    QTest::keyClick(frame, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(
        ClipPayload(*QApplication::clipboard()->mimeData(), TClipFormat::Sansiki).isEmpty());
    // A child widget leads to the frame around it, while a widget outside any frame gives null.
    EXPECT_EQ(FindObjFrame(frame->CaptionLabel), frame);
    EXPECT_EQ(FindObjFrame(f.editor), nullptr);
}

TEST(ObjFrame, WheelOnAFrameScrollsTheEditor)
{
    EditorFixture f;
    TObjItem *item = f.AddObject(rkSheet);
    // Enough lines to overflow the view; without them the scroll bar would have no range and could
    // not move.
    for (int i = 0; i < 60; ++i) {
        f.Type(QStringLiteral("x = %1").arg(i));
        f.Key(Qt::Key_Return);
    }
    // Typing has scrolled to the caret at the end. The view goes back to the top so that the frame
    // is visible and 0 is a known starting value.
    f.editor->verticalScrollBar()->setValue(0);
    f.Paint();
    TObjFrame *frame = FrameOf(item);
    ASSERT_TRUE(frame->isVisible());
    // An angle of -120 is one wheel step downwards, sent to the frame itself and not to the
    // editor.
    QWheelEvent wheel(QPointF(10, 10), frame->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(frame, &wheel);
    EXPECT_GT(f.editor->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(f.editor->hasFocus());
}
