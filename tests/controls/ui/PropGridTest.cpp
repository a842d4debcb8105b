// The property grid driven by keys and the mouse, the link panel and the ruler.
#include "controls/ui/PropGrid.h"
#include "GridTestUtil.h"
#include "GuiEvents.h"
#include "ZqTest.h"
#include "controls/ui/VCLPanel.h"
#include "foundation/SystemServices.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

// Text as an input method commits it.
void Commit(QWidget *target, const QString &text)
{
    // An input method event carries whole Japanese strings that key clicks cannot produce.
    // sendEvent delivers it before returning, so the editor already holds the text on the next
    // line of a test.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(target, &event);
}

// A grid of four rows: text, True/False, a named colour, an ellipsis value.
struct PropForm
{
    PropForm()
    {
        // Rows 0 and 1 belong to one section and rows 2 and 3 to another, so grouping by section
        // gives two headers with two rows each. The section test derives its row counts from this.
        grid.SetCount(4);
        grid.SetItem(0, pkText, QStringLiteral("名称"), QStringLiteral("護岸工"),
                     QStringLiteral("一般"), 0, 0x800000);
        grid.SetItem(1, pkTrueFalse, QStringLiteral("印刷"), QStringLiteral("False"),
                     QStringLiteral("一般"), 0, 0x800000);
        // This colour is left out of the pick list filled below, so the row starts with a value
        // that has no name.
        grid.SetItem(2, pkNamedColor, QStringLiteral("文字色"), QStringLiteral("$00123456"),
                     QStringLiteral("色"), 0, 0x800000);
        *grid.GetPickList(2) << QStringLiteral("黒=$00000000") << QStringLiteral("赤=$000000FF");
        grid.SetItem(3, pkFixedValueButton, QStringLiteral("書式"), QStringLiteral("#,##0"),
                     QStringLiteral("色"), 0, 0x800000);
        // The proposed value is recorded before it is accepted or refused, so refused values show
        // up in changing too. The flag is read through this at each call, which lets a test set it
        // after the form is built.
        grid.OnValueChanging = [this](int index, QString &value, bool &update) {
            changing.push_back(value);
            update = !refuse;
            (void)index;
        };
        // Each entry reads "index:before>after", for example "0:護岸工>根固工".
        grid.OnValueChange = [this](int index, const QString &before, const QString &after) {
            changes.push_back(QStringLiteral("%1:%2>%3").arg(index).arg(before, after));
        };
    }
    void Show() { ShowActive(grid, {360, 240}); }
    void Type(const QString &text)
    {
        // Selecting the old text first makes the committed string replace it. The result stays in
        // the editor; the test has to send a key or click to hand it to the grid.
        grid.Editor()->setFocus();
        grid.Editor()->selectAll();
        Commit(grid.Editor(), text);
    }

    TPropGrid grid;
    bool refuse = false;
    // Proposals put to OnValueChanging, refused ones included; changes below receives what
    // OnValueChange reports after the value was stored.
    QStringList changing;
    QStringList changes;
};

TEST(PropGrid, EditCommitsOnDownAndMovesToTheNextRow)
{
    PropForm f;
    f.Show();
    ASSERT_TRUE(f.grid.SelectRow(0));
    f.Type(QStringLiteral("根固工"));
    // Down does two things here: it stores the editor's text in row 0 and then moves to row 1. The
    // change must be reported once, with the old and the new text.
    QTest::keyClick(f.grid.Editor(), Qt::Key_Down);
    EXPECT_EQ(f.grid.GetValue(0), QStringLiteral("根固工"));
    EXPECT_EQ(f.changes, QStringList{QStringLiteral("0:護岸工>根固工")});
    EXPECT_EQ(f.grid.CurrentIndex(), 1);
}

TEST(PropGrid, RefusedChangeKeepsTheRowAndEscRestoresTheStoredText)
{
    PropForm f;
    f.Show();
    // Set after the form is shown and before typing, so the values loaded by the constructor are
    // unaffected and the next commit is turned down.
    f.refuse = true;
    ASSERT_TRUE(f.grid.SelectRow(0));
    f.Type(QStringLiteral("不可"));
    QTest::keyClick(f.grid.Editor(), Qt::Key_Down);
    // One Down asks the owner once. After the refusal the row, the stored value and the focus all
    // stay as they were, and OnValueChange is not called.
    EXPECT_EQ(f.changing, QStringList{QStringLiteral("不可")});
    EXPECT_EQ(f.grid.CurrentIndex(), 0);
    EXPECT_EQ(f.grid.GetValue(0), QStringLiteral("護岸工"));
    EXPECT_TRUE(f.grid.Editor()->hasFocus());
    EXPECT_TRUE(f.changes.isEmpty());
    // A click on another row is refused as well.
    Commit(f.grid.Editor(), QStringLiteral("再"));
    Click(f.grid.viewport(), f.grid.RowRect(3).center());
    EXPECT_EQ(f.grid.CurrentIndex(), 0);
    // More typing after the refusals makes the editor differ from the stored value, so Esc has
    // something to undo. It brings back the stored text, selected as a whole.
    QTest::keyClicks(f.grid.Editor(), QStringLiteral("xyz"));
    QTest::keyClick(f.grid.Editor(), Qt::Key_Escape);
    EXPECT_EQ(f.grid.Editor()->text(), QStringLiteral("護岸工"));
    EXPECT_EQ(f.grid.Editor()->selectedText(), QStringLiteral("護岸工"));
}

TEST(PropGrid, DoubleClickTogglesTrueFalse)
{
    PropForm f;
    f.Show();
    ASSERT_TRUE(f.grid.SelectRow(1));
    // The editor of a True/False row takes no typing; the value changes through the drop-down
    // button or, as below, a double click that flips "False" to "True".
    EXPECT_TRUE(f.grid.Editor()->isReadOnly());
    EXPECT_FALSE(f.grid.DropDownButton()->isHidden());
    f.grid.Editor()->setFocus();
    QTest::mouseDClick(f.grid.Editor(), Qt::LeftButton);
    EXPECT_EQ(f.grid.GetValue(1), QStringLiteral("True"));
    EXPECT_EQ(f.changes, QStringList{QStringLiteral("1:False>True")});
}

TEST(PropGrid, NamedColourWithoutNameShowsItsHexValueAndPicksFromTheList)
{
    PropForm f;
    f.Show();
    // 1193046 is 0x123456 in decimal, so a value given as a plain number is shown in the
    // eight-digit hex form. No pick list entry matches it, hence no name.
    f.grid.SetValue(2, QStringLiteral("1193046"));
    EXPECT_EQ(f.grid.DisplayText(2), QStringLiteral("$00123456"));
    // This value equals the entry "黒=$00000000", so both the cell and the editor show the name in
    // place of the number.
    f.grid.SetValue(2, QStringLiteral("$00000000"));
    EXPECT_EQ(f.grid.DisplayText(2), QStringLiteral("黒"));
    ASSERT_TRUE(f.grid.SelectRow(2));
    EXPECT_EQ(f.grid.Editor()->text(), QStringLiteral("黒"));
    f.grid.Editor()->setFocus();
    // With Alt, Down opens the pick list; without it the key would commit and move to the next
    // row.
    QTest::keyClick(f.grid.Editor(), Qt::Key_Down, Qt::AltModifier);
    TPropGridPopupList *list = f.grid.PopupList();
    ASSERT_TRUE(WaitUntil([&] { return list->isVisible(); }));
    EXPECT_EQ(list->count(), 2);
    // The list opens with the item of the current value selected, so a plain Return would keep the
    // value.
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("黒"));
    // Item 1 is "赤=$000000FF": the list shows the part before the equals sign and the grid stores
    // the part after it.
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(f.grid.GetValue(2), QStringLiteral("$000000FF"));
    // The single entry comes from the pick. The two SetValue calls above did not ask
    // OnValueChanging.
    EXPECT_EQ(f.changing, QStringList{QStringLiteral("$000000FF")});
    // Esc closes the list without taking its item.
    f.grid.Editor()->setFocus();
    QTest::keyClick(f.grid.Editor(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(WaitUntil([&] { return list->isVisible(); }));
    // Moving to an item other than the stored one makes the check meaningful: if Esc took the
    // item, the value would become $00000000.
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(f.grid.GetValue(2), QStringLiteral("$000000FF"));
}

TEST(PropGrid, EllipsisAsksTheOwnerWithTheRowAndValue)
{
    PropForm f;
    f.Show();
    QStringList asked;
    // The owner answers by writing the new value into the row during the call. The second request
    // therefore carries "0.00", where the first carried "#,##0".
    f.grid.OnNeedValue = [&](int index, const QString &value) {
        asked << QStringLiteral("%1:%2").arg(index).arg(value);
        f.grid.SetValue(index, QStringLiteral("0.00"));
    };
    ASSERT_TRUE(f.grid.SelectRow(3));
    EXPECT_FALSE(f.grid.EllipsisButton()->isHidden());
    f.grid.Editor()->setFocus();
    // Ctrl+Return and a click on the ellipsis button must lead to the same request, so both are
    // tried in turn.
    QTest::keyClick(f.grid.Editor(), Qt::Key_Return, Qt::ControlModifier);
    f.grid.EllipsisButton()->click();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("3:#,##0"), QStringLiteral("3:0.00")}));
    EXPECT_EQ(f.grid.Editor()->text(), QStringLiteral("0.00"));
}

TEST(PropGrid, SectionsOpenAndCloseByKeysAndClicks)
{
    PropForm f;
    f.grid.SetBreakBySection(true);
    f.Show();
    EXPECT_EQ(f.grid.GridRowCount(), 3); // two headers and the end row
    f.grid.ExpandSection(-1);
    // With every section open there are four value rows, two headers and the end row, seven in
    // all.
    EXPECT_EQ(f.grid.GridRowCount(), 7);
    // Rows are counted as displayed here: header 0, its values 1 and 2, then this header at 3.
    ASSERT_TRUE(f.grid.SelectRow(3)); // the header of "色"
    ASSERT_TRUE(f.grid.IsHeaderRow(3));
    f.grid.setFocus();
    QTest::keyClick(&f.grid, Qt::Key_Left);
    // Closing one section hides its two value rows, so 7 becomes 5.
    EXPECT_EQ(f.grid.GridRowCount(), 5);
    QTest::keyClick(&f.grid, Qt::Key_Right);
    EXPECT_EQ(f.grid.GridRowCount(), 7);
    // A press on the box of the first header closes it.
    Click(f.grid.viewport(), QPoint(5, f.grid.RowRect(0).center().y()));
    EXPECT_EQ(f.grid.GridRowCount(), 5);
    EXPECT_FALSE(f.grid.GetSectionOpen(0));
    // With the first section closed the rows are header 0, header 1, values 2 and 3, and the end
    // row 4, which cannot be selected.
    EXPECT_FALSE(f.grid.SelectRow(4)); // the end row
}

TEST(PropGrid, CaptionColumnIsDraggedButNotNearTheEdges)
{
    PropForm f;
    f.Show();
    const int y = f.grid.RowRect(0).center().y();
    const int w = f.grid.viewport()->width();
    struct Case
    {
        int to;
        int width;
    };
    // Each case starts from the width the one before it left. Dragging to 20 or to 10 pixels
    // before the right edge is refused and leaves 100, while 200 is far enough from both edges.
    const Case cases[] = {{100, 100}, {20, 100}, {w - 10, 100}, {200, 200}};
    for (const Case &c : cases) {
        // The border has to be gripped where it is now, so its position is read again for every
        // drag.
        const int from = f.grid.KeyColWidth();
        Press(f.grid.viewport(), QPoint(from, y));
        Move(f.grid.viewport(), QPoint(c.to, y));
        Release(f.grid.viewport(), QPoint(c.to, y));
        EXPECT_EQ(f.grid.KeyColWidth(), c.width) << c.to;
    }
}

TEST(PropGrid, PopupStaysOnTheScreen)
{
    const QRect screen(0, 0, 1366, 768);
    EXPECT_EQ(TPropGridPopupList::FitOnScreen({100, 100}, {200, 75}, screen), QPoint(100, 100));
    // A list that would cross an edge is shifted back just far enough: 1366 - 200 = 1166 here, and
    // 768 - 75 = 693 vertically in the next line.
    EXPECT_EQ(TPropGridPopupList::FitOnScreen({1300, 100}, {200, 75}, screen), QPoint(1166, 100));
    EXPECT_EQ(TPropGridPopupList::FitOnScreen({100, 750}, {200, 75}, screen), QPoint(100, 693));
}

TEST(PanelURL, OpensOnlyWebAddresses)
{
    QList<QUrl> opened;
    // The opener is replaced for the whole program, so no browser starts and the addresses are
    // collected. The former one is kept and put back after the loop, or later tests would call a
    // lambda whose captured list is gone.
    const TUrlOpener previous = SetUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    MessageScript messages;
    TPanelURL panel;
    struct Case
    {
        const char *url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.jp/support", true},
        {"http://example.jp", true},
        {"file:///usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"smb://server/share", false},
    };
    for (const Case &c : cases) {
        panel.SetURL(QLatin1String(c.url));
        // The panel shows the address as given, including those it then declines to open.
        EXPECT_EQ(panel.text(), QLatin1String(c.url));
        EXPECT_EQ(panel.OpenLink(), c.opens) << c.url;
    }
    SetUrlOpener(previous);
    EXPECT_EQ(opened.size(), 2);
    // Of six addresses two are opened and the other four each show one warning. The assertion
    // stops the test before the indexing below if there are fewer.
    ASSERT_EQ(messages->shown.size(), 4u);
    EXPECT_EQ(messages->shown[0].kind, MsgKind::Warning);
    EXPECT_TRUE(messages->shown[0].text.contains(QStringLiteral("file:///usr/bin/xterm")));
}

TEST(PanelRuler, TicksEveryCharacterAndHidingIsReported)
{
    TPanelRuler ruler;
    ruler.resize(300, ruler.height());
    const QList<int> ticks = ruler.TickPositions();
    // Stops here if there are too few ticks, since ticks[0] and ticks[1] are read next.
    ASSERT_GT(ticks.size(), 10);
    const int step = ticks[1] - ticks[0];
    EXPECT_GT(step, 0);
    for (int i = 1; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i] - ticks[i - 1], step);
    // -1 stands for no cursor until a position has been set.
    EXPECT_EQ(ruler.CursorX(), -1);
    ruler.SetCursorX(4);
    EXPECT_EQ(ruler.CursorX(), 4);

    TPanelEx panel;
    int hidden = 0;
    QObject::connect(&panel, &TPanelEx::OnHide, [&] { ++hidden; });
    panel.show();
    panel.hide();
    // Showing the panel must not count; the one hide reports once.
    EXPECT_EQ(hidden, 1);
}

} // namespace
