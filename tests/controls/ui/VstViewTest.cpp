// The tree view driven by mouse events offscreen: the held-back press on a selected node, drags
// of the whole selection, the always-select mode, the level constraint, the collapse rule, hit
// tests, the change event, unblended selected images and large trees without row widgets.
#include "controls/ui/VstView.h"
#include "../TreeText.h"
#include "GuiEvents.h"
#include "ZqTest.h"

#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zq;
using zqtest::BuildTree;
using zqtest::Captions;

namespace {
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// A view that records the drags it starts instead of running them.
class DragView : public TVstView
{
public:
    int drags = 0;
    QString draggedSelection;

protected:
    // The base class is not called, because it would run a real drag with its own event loop and
    // block the test. The selection is noted at this moment, as a drag would carry it.
    void startDrag(Qt::DropActions) override
    {
        ++drags;
        draggedSelection = Captions(GetSelectedItems());
    }
};

// Builds a tree from a short notation in which parentheses hold the children: "A(A1,A2),B(B1),C"
// gives three top nodes, two of them with children. The view is shown, active and focused before a
// test starts.
struct ViewFixture
{
    DragView view;
    // Nodes by caption. The view owns them, so an entry dangles once its node is deleted. Looking
    // up an unknown caption with [] adds a null entry instead of failing.
    std::map<QString, TVstNode *> n;

    explicit ViewFixture(const char *tree = "A(A1,A2),B(B1),C")
    {
        view.resize(300, 300);
        n = BuildTree(view, S(tree));
        // Everything is expanded so that every node has a row on screen and At can find its
        // rectangle.
        view.Expand(nullptr, true);
        view.show();
        QApplication::setActiveWindow(&view);
        view.setFocus();
        // Lets the pending show and layout events run before a test asks for row positions.
        QCoreApplication::processEvents();
    }
    QWidget *port() { return view.viewport(); }
    // The middle of a node's caption.
    QPoint At(const char *name)
    {
        // The rectangle begins to the right of the indentation, so a point inside it misses the
        // expand button.
        const QRect r = view.visualRect(view.TreeNodeOf(n[S(name)]));
        return QPoint(r.left() + 12, r.center().y());
    }
    QString Selected() { return Captions(view.GetSelectedItems()); }
    QString QtSelected()
    {
        QStringList names;
        // Walks the nodes in tree order but asks Qt's selection model about each one. Comparing
        // the result with Selected(), which asks the tree, shows whether the two agree.
        for (TVstNode *x = view.GetFirst(); x; x = x->GetNext())
            if (view.selectionModel()->isSelected(view.TreeNodeOf(x)))
                names << x->Text();
        return names.join(u',');
    }
};
} // namespace

TEST(VstView, TreeAndToolkitSelectionAgree)
{
    ViewFixture f;
    f.view.SetMultiSelect(true);
    // The nodes are given out of tree order on purpose. The selection is still listed as A,B1,
    // while the first one given, B1, becomes the current index.
    f.view.SelectNodes({f.n[S("B1")], f.n[S("A")]}, true, false);
    EXPECT_EQ(f.QtSelected(), S("A,B1"));
    EXPECT_EQ(f.view.currentIndex(), f.view.TreeNodeOf(f.n[S("B1")]));

    zqtest::Click(f.port(), f.At("A2"), Qt::ControlModifier);
    EXPECT_EQ(f.Selected(), S("A,A2,B1")); // the cached list follows the mouse
    EXPECT_EQ(f.view.GetFocused(), f.n[S("A2")]);

    // A click without Ctrl replaces the whole selection, in the tree and in Qt's model.
    zqtest::Click(f.port(), f.At("C"));
    EXPECT_EQ(f.Selected(), S("C"));
    EXPECT_EQ(f.QtSelected(), S("C"));

    // After this the entry for C in the map must not be used again.
    f.n[S("C")]->Delete(); // the focused node goes: nobody is focused, in both
    EXPECT_EQ(f.view.GetFocused(), nullptr);
    EXPECT_FALSE(f.view.currentIndex().isValid());
    EXPECT_EQ(f.Selected(), QString());
}

TEST(VstView, APressOnASelectedNodeWaitsForTheRelease)
{
    ViewFixture f;
    f.view.SetMultiSelect(true);
    f.view.SelectNodes({f.n[S("A1")], f.n[S("B")]}, true, false);
    // The press alone cannot tell a click from the start of a drag. If it reduced the selection to
    // A1 at once, B could no longer be dragged along.
    zqtest::Press(f.port(), f.At("A1"));
    EXPECT_EQ(f.Selected(), S("A1,B")); // held back while the button is down
    zqtest::Release(f.port(), f.At("A1"));
    EXPECT_EQ(f.Selected(), S("A1")); // released without moving: a plain click
    EXPECT_EQ(f.view.GetFocused(), f.n[S("A1")]);

    // So does a press with Ctrl, which takes the node out of the selection only at the release.
    f.view.SelectNodes({f.n[S("A1")], f.n[S("B")]}, true, false);
    zqtest::Press(f.port(), f.At("B"), Qt::ControlModifier);
    EXPECT_EQ(f.Selected(), S("A1,B"));
    zqtest::Release(f.port(), f.At("B"), Qt::ControlModifier);
    EXPECT_EQ(f.Selected(), S("A1"));

    // A press on an unselected node acts at once.
    f.view.SelectNodes({f.n[S("A1")], f.n[S("B")]}, true, false);
    // C is not part of the selection, so there is nothing to preserve for a drag, and the press
    // replaces the selection without waiting.
    zqtest::Press(f.port(), f.At("C"));
    EXPECT_EQ(f.Selected(), S("C"));
    zqtest::Release(f.port(), f.At("C"));

    // A right-button press on the selection never changes it.
    f.view.SelectNodes({f.n[S("A1")], f.n[S("B")]}, true, false);
    zqtest::Press(f.port(), f.At("B"), Qt::NoModifier, Qt::RightButton);
    zqtest::Release(f.port(), f.At("B"), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(f.Selected(), S("A1,B"));
}

TEST(VstView, DraggingASelectedNodeTakesTheWholeSelection)
{
    ViewFixture f;
    f.view.SetMultiSelect(true);
    f.view.setDragEnabled(true);
    f.view.SelectNodes({f.n[S("A1")], f.n[S("B")]}, true, false);
    const QPoint start = f.At("A1");
    // The distance comes from Qt instead of a fixed number, because it is a setting of the
    // application.
    const int threshold = QApplication::startDragDistance();
    zqtest::Press(f.port(), start);
    zqtest::Move(f.port(), start + QPoint(threshold, 0)); // within the threshold: still waiting
    EXPECT_EQ(f.view.drags, 0);
    EXPECT_EQ(f.Selected(), S("A1,B"));
    // Moves on in small steps until a drag is recorded, at most four times. With a distance of 10
    // the first step is at (14, 4), which is 18 pixels counted as x plus y and so past the
    // threshold.
    for (int step = 1; step <= 4 && f.view.drags == 0; ++step)
        zqtest::Move(f.port(), start + QPoint(threshold + 4 * step, 4 * step));
    EXPECT_EQ(f.view.drags, 1);
    EXPECT_EQ(f.view.draggedSelection, S("A1,B"));
    // The release that ends a drag must not be taken for the held-back click, which would cut the
    // selection down to A1.
    zqtest::Release(f.port(), start + QPoint(threshold + 16, 16));
    EXPECT_EQ(f.Selected(), S("A1,B"));
}

TEST(VstView, AlwaysSelectKeepsTheSelectionOnClicksIntoEmptySpace)
{
    struct Case
    {
        bool alwaysSelect;
        const char *selectedAfter;
        bool focusKept;
    };
    // With the mode on, B keeps both selection and focus after the click into empty space; with it
    // off, the same click clears both.
    const Case cases[] = {{true, "B", true}, {false, "", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alwaysSelect);
        ViewFixture f;
        f.view.SetMultiSelect(true);
        f.view.SetAlwaysSelect(c.alwaysSelect);
        zqtest::Click(f.port(), f.At("B"));
        const QPoint empty(40, f.port()->height() - 5);
        // Makes sure that the point near the bottom edge really lies below the last row, otherwise
        // the click would test something else.
        ASSERT_EQ(f.view.GetHitTestInfoAt(empty).Node, nullptr);
        zqtest::Click(f.port(), empty);
        EXPECT_EQ(f.Selected(), S(c.selectedAfter));
        EXPECT_EQ(f.view.GetFocused() != nullptr, c.focusKept);
    }
}

TEST(VstView, SelectionsAcrossLevelsAreCutBackToTheFocusedNode)
{
    ViewFixture f;
    f.view.SetMultiSelect(true);
    f.view.SetLevelSelectConstraint(true);
    zqtest::Click(f.port(), f.At("A"));
    zqtest::Click(f.port(), f.At("B"), Qt::ControlModifier); // same level: both stay
    EXPECT_EQ(f.Selected(), S("A,B"));
    // A1 lies one level deeper than A and B. The node clicked last has the focus and wins, so the
    // other two leave the selection even though Ctrl was held.
    zqtest::Click(f.port(), f.At("A1"), Qt::ControlModifier); // another level: A1 alone
    EXPECT_EQ(f.Selected(), S("A1"));
    EXPECT_EQ(f.view.GetFocused(), f.n[S("A1")]);
    EXPECT_EQ(f.QtSelected(), S("A1"));
}

TEST(VstView, CollapsingAroundTheFocusHandsItToTheCollapsedNode)
{
    ViewFixture f;
    zqtest::Click(f.port(), f.At("A2"));
    // The expand button is drawn in the indentation left of the row's rectangle, so half an
    // indentation to the left of its edge is the middle of the button.
    const TVstHitInfo button =
        f.view.GetHitTestInfoAt(f.view.visualRect(f.view.TreeNodeOf(f.n[S("A")])).topLeft() +
                                QPoint(-f.view.indentation() / 2, 4));
    ASSERT_EQ(button.Node, f.n[S("A")]);
    ASSERT_EQ(button.Position, TVstHitPosition::Button);
    QSignalSpy collapsed(&f.view, &TVstView::Collapsed);
    // A2, which has the focus, disappears with this. Focus and selection must move up to A, or
    // they would remain on a node that nobody can see.
    f.view.collapse(f.view.TreeNodeOf(f.n[S("A")])); // as the button does
    EXPECT_FALSE(f.n[S("A")]->Expanded());
    EXPECT_EQ(f.view.GetFocused(), f.n[S("A")]);
    EXPECT_EQ(f.Selected(), S("A"));
    EXPECT_EQ(collapsed.count(), 1);

    // The tree's own expansion and visibility reach the toolkit's view.
    f.n[S("A")]->Expand();
    EXPECT_TRUE(f.view.isExpanded(f.view.TreeNodeOf(f.n[S("A")])));
    f.view.SetVisible(f.n[S("A1")], false);
    // A1 is the first child, so it is row 0 below the index of A.
    EXPECT_TRUE(f.view.isRowHidden(0, f.view.TreeNodeOf(f.n[S("A")])));
    f.n[S("B1")]->MakeVisible();
    EXPECT_TRUE(f.view.isExpanded(f.view.TreeNodeOf(f.n[S("B")])));
}

TEST(VstView, HitTestsTellButtonImageCaptionAndTheRowBeyond)
{
    ViewFixture f;
    QPixmap red(16, 16);
    red.fill(Qt::red);
    f.view.SetImages({QIcon(red)});
    f.view.SetStateImages({QIcon(red)});
    // A gets an image but no state image, B gets both. The two layouts put the image at different
    // distances from the left edge.
    f.n[S("A")]->SetImageIndex(0);
    f.n[S("B")]->SetImageIndex(0);
    f.n[S("B")]->SetStateIndex(0);
    const QRect a = f.view.visualRect(f.view.TreeNodeOf(f.n[S("A")]));
    const QRect b = f.view.visualRect(f.view.TreeNodeOf(f.n[S("B")]));
    const int textWidth = f.view.fontMetrics().horizontalAdvance(S("A"));
    struct Case
    {
        const char *what;
        QPoint point;
        const char *node;
        TVstHitPosition position;
    };
    // Offsets count from the left edge of the row's rectangle. For B the state image takes 16
    // pixels and the gap 2, so 16 + 2 + 10 = 28 lies within the normal image; for A the image is
    // already hit at 10.
    const Case cases[] = {
        {"button",
         {a.left() - f.view.indentation() / 2, a.center().y()},
         "A",
         TVstHitPosition::Button},
        {"image", {a.left() + 10, a.center().y()}, "A", TVstHitPosition::Image},
        {"caption",
         {a.left() + 16 + 6 + textWidth / 2, a.center().y()},
         "A",
         TVstHitPosition::Label},
        {"right", {a.right() - 4, a.center().y()}, "A", TVstHitPosition::Right},
        {"state image", {b.left() + 10, b.center().y()}, "B", TVstHitPosition::StateImage},
        {"image after state",
         {b.left() + 16 + 2 + 10, b.center().y()},
         "B",
         TVstHitPosition::Image},
        {"below the nodes", {a.left() + 10, f.port()->height() - 3}, "", TVstHitPosition::Nowhere},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TVstHitInfo hit = f.view.GetHitTestInfoAt(c.point);
        // A missing node is compared as an empty caption, which matches the "" of the last case.
        EXPECT_EQ(hit.Node ? hit.Node->Text() : QString(), S(c.node));
        EXPECT_EQ(hit.Position, c.position);
    }
    // These helpers are static and judge a hit made up by hand, so no mouse position is involved.
    // The last check shows that a button position without a node does not count as a hit.
    EXPECT_TRUE(TVstView::IsHitOnItem({f.n[S("A")], TVstHitPosition::StateImage}));
    EXPECT_FALSE(TVstView::IsHitOnItem({f.n[S("A")], TVstHitPosition::Right}));
    EXPECT_TRUE(TVstView::IsHitRightOfItem({f.n[S("A")], TVstHitPosition::Right}));
    EXPECT_FALSE(TVstView::IsHitOnButton({nullptr, TVstHitPosition::Button}));
}

TEST(VstView, TheDropTargetFollowsTheDraggedPointer)
{
    ViewFixture f;
    f.view.setAcceptDrops(true);
    f.view.setDragDropMode(QAbstractItemView::DragDrop);
    f.port()->setAcceptDrops(true);
    QMimeData data; // a format the model takes
    // The format is taken from the model's own list, so the test does not depend on its name. The
    // content may stay empty because nothing is dropped here.
    data.setData(f.view.Model().mimeTypes().value(0), QByteArray());
    QDragEnterEvent enter(f.At("A2"), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Drag events go to the viewport, as Qt delivers them, and in the order of a real drag: enter,
    // move, leave.
    QApplication::sendEvent(f.port(), &enter);
    QDragMoveEvent move(f.At("A2"), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.port(), &move);
    EXPECT_EQ(f.view.GetDropTarget(dmOnNode), f.n[S("A2")]);
    EXPECT_EQ(f.view.GetDropTarget(dmBelow), f.n[S("B")]); // the node after it in pre-order
    QDragLeaveEvent leave;
    QApplication::sendEvent(f.port(), &leave);
    // Leaving the view must clear the target, so that no node is still reported for a drag that
    // has gone elsewhere.
    EXPECT_EQ(f.view.GetDropTarget(dmOnNode), nullptr);
}

TEST(VstView, OwnDragsDropAboveOnOrBelowAndTheDropRunsAfterTheDrag)
{
    ViewFixture f;
    f.port()->setAcceptDrops(true);
    std::vector<std::pair<TVstNode *, TDropMode>> asked;
    // Answers yes to everything except a drop above the target, so the loop below sees both an
    // accepted and a refused answer. Each question is noted to count how often the view asks.
    f.view.DragOver = [&](TVstNode *target, TDropMode mode) {
        asked.emplace_back(target, mode);
        return mode != dmAbove;
    };
    QStringList dropped;
    f.view.DragDrop = [&](TVstNode *target, TDropMode mode, bool copy) {
        dropped << QStringLiteral("%1 %2 %3").arg(target->Text()).arg(mode).arg(copy);
    };
    // The caller owns the returned data. The events below hold a plain pointer to it, so it has to
    // outlive them.
    std::unique_ptr<QMimeData> data(f.view.NodeDragData());
    const QRect row = f.view.visualRect(f.view.TreeNodeOf(f.n[S("B")]));
    const struct
    {
        int y;
        TDropMode mode;
    } cases[] = {{row.top(), dmAbove},
                 {row.center().y(), dmOnNode},
                 {row.bottom(), dmBelow},
                 {f.port()->height() - 1, dmNowhere}};
    QDragEnterEvent enter(row.center(), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(f.port(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    for (const auto &c : cases) {
        // Cleared for each move, so that the count below belongs to this position alone.
        asked.clear();
        const QPoint at(row.left() + 4, c.y);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(f.port(), &move);
        EXPECT_EQ(f.view.DropMode(), c.mode) << c.y;
        // Above is recognised as a mode but not accepted, since DragOver returned false for it.
        EXPECT_EQ(move.isAccepted(), c.mode == dmOnNode || c.mode == dmBelow) << c.y;
        // Nowhere is refused without asking.
        EXPECT_EQ(asked.size(), c.mode == dmNowhere ? 0u : 1u) << c.y;
    }
    // With Ctrl the drop copies; it runs once control is back in the event loop.
    const QPoint below(row.left() + 4, row.bottom());
    QDropEvent drop(below, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                    Qt::ControlModifier);
    QApplication::sendEvent(f.port(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    // The drop event has been accepted, yet DragDrop has not run. It is called from the event loop
    // afterwards, so the handler can change the tree when the drag is over.
    EXPECT_TRUE(dropped.isEmpty());
    QCoreApplication::processEvents();
    // The text holds the target, the number of dmBelow and the copy flag, which prints as 1
    // because Ctrl was held.
    EXPECT_EQ(dropped, QStringList{QStringLiteral("B 3 1")});
    // Data of another view are not this view's drag.
    DragView other;
    std::unique_ptr<QMimeData> foreign(other.NodeDragData());
    QDropEvent alien(below, Qt::MoveAction, foreign.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.port(), &alien);
    // The event loop has to run before the count is checked, because a drop that was taken by
    // mistake would also arrive late.
    QCoreApplication::processEvents();
    EXPECT_EQ(dropped.size(), 1);
}

TEST(VstView, ChangeEventCanBeSwitchedOffAndBack)
{
    ViewFixture f;
    QSignalSpy changes(&f.view, &TVstView::Change);
    f.view.SetSelected(f.n[S("A")], true);
    // The event comes after a delay, so the test waits for it instead of checking right after the
    // selection.
    ASSERT_TRUE(zqtest::WaitUntil([&] { return changes.count() == 1; })); // after the delay
    EXPECT_EQ(changes.at(0).at(0).value<TVstNode *>(), f.n[S("A")]);

    f.view.EnableOnChange(false);
    // Switching off twice must not save the switched-off state over the real delay. Otherwise
    // switching on again could not restore the delay of 1 checked below.
    f.view.EnableOnChange(false); // the first switched-off state is kept
    f.view.SetSelected(f.n[S("B")], true);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 1);
    f.view.EnableOnChange(true);
    EXPECT_EQ(f.view.ChangeDelay(), 1);
    f.view.SetSelected(f.n[S("C")], true);
    ASSERT_TRUE(zqtest::WaitUntil([&] { return changes.count() == 2; }));
}

TEST(VstView, SelectedImagesAreDrawnUnblendedGhostedOnesBlended)
{
    ViewFixture f("A,B,C");
    QPixmap red(16, 16);
    red.fill(Qt::red);
    f.view.SetImages({QIcon(red)});
    for (const char *name : {"A", "B", "C"})
        f.n[S(name)]->SetImageIndex(0);
    // Three cases side by side: A plain, B selected and C ghosted. Just C may differ from pure red
    // in the picture.
    f.n[S("C")]->SetGhosted(true);
    f.view.SetSelected(f.n[S("B")], true);
    struct Case
    {
        const char *node;
        bool pureRed;
    };
    const Case cases[] = {{"A", true}, {"B", true}, {"C", false}};
    f.view.setFocus();
    // Blending of ghosted nodes depends on the focus, so the picture is of no use without it.
    ASSERT_TRUE(f.view.hasFocus());
    const QImage shot = f.port()->grab().toImage();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.node);
        const QRect r = f.view.visualRect(f.view.TreeNodeOf(f.n[S(c.node)]));
        // Ten pixels from the left edge lies inside the 16 pixel image. Any blending with another
        // colour would change the exact red there.
        const QColor pixel = shot.pixelColor(QPoint(r.left() + 10, r.center().y()));
        EXPECT_EQ(pixel == QColor(Qt::red), c.pureRed) << pixel.name().toStdString();
    }
    // Ghosted nodes blend only with the focus, unless asked to without it.
    struct Look
    {
        bool focus, ifUnfocused, ghosted, blended;
    };
    // In order: ghosted with focus blends, ghosted without focus does not, the option makes it
    // blend without focus as well, and a node that is not ghosted stays unblended even with both.
    const Look looks[] = {{true, false, true, true},
                          {false, false, true, false},
                          {false, true, true, true},
                          {true, true, false, false}};
    TVstNode *c = f.n[S("C")];
    for (const Look &l : looks) {
        f.view.SetGhostedIfUnfocused(l.ifUnfocused);
        c->SetGhosted(l.ghosted);
        if (l.focus)
            f.view.setFocus();
        else
            f.view.clearFocus();
        ASSERT_EQ(f.view.hasFocus(), l.focus);
        EXPECT_EQ(f.view.DrawsBlended(c), l.blended);
    }
    c->SetGhosted(true);
    // This switch overrides the rest: C is ghosted and the view has the focus, yet nothing is
    // blended.
    f.view.SetUseBlendedImages(false);
    f.view.setFocus();
    EXPECT_FALSE(f.view.DrawsBlended(c));
}

TEST(VstView, LargeTreesNeedNoWidgetPerRow)
{
    TVstView empty;
    empty.resize(300, 400);
    empty.show();
    // An empty view has widgets of its own, such as the viewport and the scroll bars. Counting
    // them first keeps the test independent of how many Qt creates.
    const qsizetype widgetsOfAnEmptyView = empty.findChildren<QWidget *>().size();

    TVstView view;
    view.resize(300, 400);
    // The nodes are added and expanded between BeginUpdate and EndUpdate, so the view is brought
    // up to date once for the whole batch.
    view.BeginUpdate();
    for (int i = 0; i < 2000; ++i) {
        TVstNode *top = view.AddChildText(nullptr, S("工種 %1").arg(i));
        for (int j = 0; j < 9; ++j)
            view.AddChildText(top, S("細別 %1-%2").arg(i).arg(j));
    }
    view.Expand(nullptr, true);
    view.EndUpdate();
    view.show();
    QCoreApplication::processEvents();
    // 2000 top nodes with 9 children each make 2000 * 10 = 20000 nodes.
    EXPECT_EQ(view.GetTotalCount(), 20000);
    EXPECT_EQ(view.findChildren<QWidget *>().size(), widgetsOfAnEmptyView);
    EXPECT_TRUE(view.isExpanded(view.TreeNodeOf(view.TopNode(1999))));

    TVstNode *last = view.GetLast(true);
    // Scrolls to the very last row, so the scroll bar has to end at its maximum.
    last->MakeVisible();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    EXPECT_TRUE(view.viewport()->rect().intersects(view.visualRect(view.TreeNodeOf(last))));
    // Counted again after scrolling, because widgets made on demand for rows coming into view
    // would show up here.
    EXPECT_EQ(view.findChildren<QWidget *>().size(), widgetsOfAnEmptyView);
}
