// The control grid: bindings with wild cards, showing and taking down hosted controls, their
// keys, button and check-box cells.
#include "controls/ui/CtrlGrid.h"
#include "GridTestUtil.h"
#include "ZqTest.h"
#include "controls/ui/CheckBoxCell.h"
#include "foundation/LibList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace zq;
using namespace zqtest;

namespace {

// A form with a control grid and the controls it hosts, as editors lay them out.
struct Form
{
    // This has to stay the first member: members are built in order, and the others take the
    // window as their parent. As their parent it also deletes them, so the plain pointers below
    // need no destructor.
    QWidget window;
    TCtrlGrid *grid = new TCtrlGrid(&window);
    QLineEdit *edit = new QLineEdit(&window);
    QComboBox *combo = new QComboBox(&window);
    QPlainTextEdit *memo = new QPlainTextEdit(&window);
    QPushButton *button = new QPushButton(QStringLiteral("参照"), &window);
    TCheckBoxCell *box = new TCheckBoxCell(&window);
    QLineEdit *outside = new QLineEdit(&window);

    Form()
    {
        grid->setGeometry(0, 0, 520, 260);
        grid->SetColCount(8);
        grid->SetRowCount(12);
        outside->setGeometry(0, 270, 100, 24);
        // Some tests check an index, so the order matters: m3 is 0, m2 is 1 and t is 2.
        combo->addItems({QStringLiteral("m3"), QStringLiteral("m2"), QStringLiteral("t")});
    }
    void Show() { ShowActive(window, {540, 300}); }
};

} // namespace

TEST(CtrlGrid, WildCardsMatchEveryOrTheLastColumnAndRow)
{
    Form f;
    TCtrlGrid &g = *f.grid;
    g.SetColCount(6);
    g.SetRowCount(6);
    // In a binding -1 stands for every column or row, while lower numbers count back from the end.
    // With six columns -2 is column 5, and with six rows -3 is row 4, the last but one.
    g.Ctrls().Add(-1, 1, f.edit, QString());
    g.Ctrls().Add(-2, 3, f.combo, QString());
    g.Ctrls().Add(2, -3, f.box, QString());
    struct Case
    {
        int col, row;
        QWidget *ctrl;
    };
    auto check = [&](const std::vector<Case> &cases, const char *when) {
        for (const Case &c : cases)
            EXPECT_EQ(g.ControlAt(c.col, c.row), c.ctrl) << when << " " << c.col << "," << c.row;
    };
    check({{0, 1, f.edit},
           {5, 1, f.edit},
           {5, 3, f.combo},
           {4, 3, nullptr},
           {2, 4, f.box},
           {2, 5, nullptr}},
          "6 x 6");
    g.SetColCount(8);
    g.SetRowCount(9);
    // The entries follow the new counts without being added again: the last column is now 7 and
    // the last row but one is 9 - 2 = 7. The cells they matched before are free.
    check({{7, 3, f.combo}, {5, 3, nullptr}, {2, 7, f.box}, {2, 4, nullptr}}, "8 x 9");
    EXPECT_EQ(g.Ctrls().IndexOf(-2, 3), 1);
    EXPECT_EQ(g.Ctrls().IndexOf(7, 3), -1); // exact search, no wild cards
}

TEST(CtrlGrid, TheEarlierOfTwoMatchingEntriesWins)
{
    Form f;
    TCtrlGrid &g = *f.grid;
    g.Ctrls().Add(2, 2, f.edit, QStringLiteral("a"));
    // Both entries cover cell 2,2, and the one added first supplies the control and the default
    // text together. The wild card still serves the other columns of row 2.
    g.Ctrls().Add(-1, 2, f.combo, QStringLiteral("b"));
    EXPECT_EQ(g.ControlAt(2, 2), f.edit);
    EXPECT_EQ(g.DefaultText(2, 2), QStringLiteral("a"));
    EXPECT_EQ(g.ControlAt(3, 2), f.combo);
    EXPECT_EQ(g.DefaultText(3, 2), QStringLiteral("b"));
    // A cell without a binding is no error: the search gives -1 and the default text is empty.
    EXPECT_EQ(g.FindEntry(3, 3), -1);
    EXPECT_TRUE(g.DefaultText(3, 3).isEmpty());
}

TEST(CtrlGrid, AControlStaysHookedUntilItsLastBindingGoes)
{
    Form f;
    TCtrlGrid &g = *f.grid;
    for (int row : {2, 4, 6})
        g.Ctrls().Add(1, row, f.edit, QString());
    EXPECT_EQ(g.Ctrls().Items(2).Ctrl, f.edit);
    f.Show();
    // Enter in a hooked control hands the focus to the grid.
    auto enterKeepsFocus = [&] {
        // A hidden widget cannot hold the focus, so the edit is shown first. The lambda returns
        // true when the edit still has the focus after Return, which means that the grid no longer
        // handles its keys.
        f.edit->show();
        f.edit->setFocus();
        QTest::keyClick(f.edit, Qt::Key_Return);
        return QApplication::focusWidget() == f.edit;
    };
    // The entries close up after a deletion, so index 0 names row 2, then row 4 and at last row 6.
    g.Ctrls().Delete(0);
    g.Ctrls().Delete(0);
    // One binding of three is left. If the hook went with the first deletion, Enter in the
    // remaining cell would no longer lead back to the grid.
    EXPECT_TRUE(g.Ctrls().IsBound(f.edit));
    EXPECT_FALSE(enterKeepsFocus());
    g.Ctrls().Delete(0);
    EXPECT_FALSE(g.Ctrls().IsBound(f.edit));
    EXPECT_TRUE(enterKeepsFocus());
    // EXPECT_THROW cannot look into the exception, so the message, which ends with the refused
    // index, is checked by hand.
    try {
        (void)g.Ctrls().Items(0);
        ADD_FAILURE() << "no error";
    } catch (const EListError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("リストのインデックスが範囲を超えています (0)"));
    }
    EXPECT_THROW(g.Ctrls().Delete(-1), EListError);
}

TEST(CtrlGrid, ControlIsLaidOverTheCurrentCellAndItsTextWrittenBack)
{
    Form f;
    TCtrlGrid &g = *f.grid;
    g.Ctrls().Add(2, -1, f.edit, QString());
    g.Ctrls().Add(3, -1, f.memo, QString());
    g.SetCells(2, 1, QStringLiteral(" 延長 "));
    QStringList shown;
    QObject::connect(&g, &TCtrlGrid::OnControlShow,
                     [&](QWidget *, const QString &text) { shown << text; });
    // The text comes by reference, and what the handler leaves in it is what the cell receives. A
    // handler taking it by value could not change the stored text.
    QObject::connect(&g, &TCtrlGrid::OnControlHide,
                     [](int, int, QWidget *, QString &text) { text = text.trimmed(); });
    f.Show();
    g.setFocus();
    g.SetCol(2);
    ASSERT_EQ(g.ShownCtrl(), f.edit);
    // The edit becomes a child of the viewport, which puts its geometry in the same coordinates as
    // CellRect.
    EXPECT_EQ(f.edit->parentWidget(), g.viewport());
    EXPECT_TRUE(f.edit->isVisible());
    // The fit depends on the kind of control: a line edit reaches one pixel beyond the cell on
    // each side, while the memo below is set two pixels inside it.
    EXPECT_EQ(f.edit->geometry(), g.CellRect(2, 1).adjusted(-1, -1, 1, 1));
    EXPECT_EQ(f.edit->text(), QStringLiteral(" 延長 "));
    EXPECT_EQ(shown, QStringList{QStringLiteral(" 延長 ")});
    Key(Qt::Key_Right);
    EXPECT_FALSE(f.edit->isVisible());
    EXPECT_EQ(g.Cells(2, 1), QStringLiteral("延長")); // the hide handler trimmed it
    ASSERT_EQ(g.ShownCtrl(), f.memo);
    EXPECT_EQ(f.memo->geometry(), g.CellRect(3, 1).adjusted(2, 2, -2, -2));
    EXPECT_EQ(g.ShownCol(), 3);
    EXPECT_EQ(g.ShownRow(), 1);
}

TEST(CtrlGrid, ShowControlsOffKeepsTheShownControlUntilTheCursorMoves)
{
    Form f;
    TCtrlGrid &g = *f.grid;
    g.Ctrls().Add(2, -1, f.edit, QString());
    f.Show();
    g.setFocus();
    g.SetCol(2);
    ASSERT_EQ(g.ShownCtrl(), f.edit);
    // Switching the option off does not take the present control down; it keeps the next one from
    // appearing. Switching it on again shows the control for the current cell at once, without a
    // cursor move.
    g.SetShowControls(false);
    EXPECT_EQ(g.ShownCtrl(), f.edit);
    EXPECT_TRUE(f.edit->isVisible());
    Key(Qt::Key_Down);
    EXPECT_EQ(g.ShownCtrl(), nullptr);
    EXPECT_FALSE(f.edit->isVisible());
    g.SetShowControls(true);
    EXPECT_EQ(g.ShownCtrl(), f.edit);
}

TEST(CtrlGrid, CellPartlyScrolledOutShowsNoControl)
{
    Form f;
    TCtrlGrid &g = *f.grid;
    g.SetColCount(20);
    g.Ctrls().Add(5, -1, f.edit, QString());
    f.Show();
    // A viewport four column pitches and 30 pixels wide.
    g.resize(g.width() - g.viewport()->width() + 65 * 4 + 30, g.height());
    g.setFocus();
    g.SetCol(5);
    g.SetLeftCol(2); // column 5 now starts 260 pixels in and is cut at 290
    // Column 0 and columns 2 to 4 take 4 x 65 = 260 of the 290 pixels, so 30 of the 64 remain for
    // column 5. A control is shown only over a cell that is whole.
    EXPECT_LT(g.CellRect(5, 1).width(), 64);
    EXPECT_EQ(g.ShownCtrl(), nullptr);
    EXPECT_FALSE(f.edit->isVisible());
    // With column 3 first, column 5 starts at 195 and ends before 260, so it fits again.
    g.SetLeftCol(3);
    EXPECT_EQ(g.ShownCtrl(), f.edit);
    EXPECT_TRUE(f.edit->isVisible());
    // Narrowing the grid cuts the cell again.
    g.resize(g.width() - 40, g.height());
    // The viewport is now 250 pixels wide, too narrow for a cell that ends near 260. The resize
    // alone has to take the control down, as the cursor has not moved.
    EXPECT_EQ(g.ShownCtrl(), nullptr);
}

TEST(CtrlGrid, EscInABoundEditDiscardsAndEnterStores)
{
    Form f;
    TCtrlGrid &g = *f.grid;
    g.Ctrls().Add(2, -1, f.edit, QStringLiteral("既定"));
    g.SetCells(2, 1, QStringLiteral("旧"));
    f.Show();
    g.setFocus();
    g.SetCol(2);
    // The spy counts stores, so it tells a discarded edit from one that wrote the same text back.
    QSignalSpy stored(&g, &TCustomDrawGridEx::OnSetEditText);
    Key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), f.edit);
    Type(QStringLiteral("新しい"));
    Key(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), &g);
    EXPECT_EQ(g.Cells(2, 1), QStringLiteral("旧"));
    EXPECT_EQ(stored.count(), 0);
    EXPECT_EQ(g.ShownCtrl(), f.edit); // shown again over the cell
    EXPECT_EQ(f.edit->text(), QStringLiteral("旧"));

    Key(Qt::Key_Return);
    // With everything selected, the typed character replaces the old text wherever the text cursor
    // stands.
    f.edit->selectAll();
    Type(QStringLiteral("新"));
    Key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), &g);
    EXPECT_EQ(g.Cells(2, 1), QStringLiteral("新"));
    // Enter stores the text and also moves the focus to the grid. A count of one shows that losing
    // the focus does not store it a second time.
    ASSERT_EQ(stored.count(), 1);
    EXPECT_EQ(stored.at(0).at(2).toString(), QStringLiteral("新"));

    // An empty cell gets the binding's text when Enter opens it.
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    EXPECT_EQ(f.edit->text(), QStringLiteral("既定"));
}

TEST(CtrlGrid, EnterBreaksALineInAMemoAndLeavesAComboBox)
{
    Form f;
    TCtrlGrid &g = *f.grid;
    g.Ctrls().Add(3, -1, f.memo, QString());
    g.Ctrls().Add(4, -1, f.combo, QStringLiteral("m2"));
    f.Show();
    g.setFocus();
    g.SetCol(3);
    Type(QStringLiteral("a")); // typing on the grid starts the memo with the character
    ASSERT_EQ(QApplication::focusWidget(), f.memo);
    EXPECT_EQ(f.memo->toPlainText(), QStringLiteral("a"));
    // The grid's own cell editor must stay away from a bound cell. It may not have been created at
    // all, so null passes too.
    EXPECT_TRUE(!g.InplaceEditor() || !g.InplaceEditor()->isVisible());
    // Return belongs to the text in a memo, so only a focus change ends the edit. In the combo box
    // further down the same key stores the choice and goes back to the grid.
    Key(Qt::Key_Return);
    Type(QStringLiteral("b"));
    EXPECT_EQ(QApplication::focusWidget(), f.memo);
    EXPECT_EQ(f.memo->toPlainText(), QStringLiteral("a\nb"));
    f.grid->setFocus(); // leaving the memo writes it back
    EXPECT_EQ(g.Cells(3, 1), QStringLiteral("a\nb"));

    Key(Qt::Key_Right);
    ASSERT_EQ(g.ShownCtrl(), f.combo);
    Key(Qt::Key_Return); // an empty cell takes the default item
    ASSERT_EQ(QApplication::focusWidget(), f.combo);
    EXPECT_EQ(f.combo->currentText(), QStringLiteral("m2"));
    Key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), &g);
    EXPECT_EQ(g.Cells(4, 1), QStringLiteral("m2"));
}

TEST(CtrlGrid, ComboBoxShowsATextNotAmongItsItemsAndKeepsIt)
{
    Form f;
    TCtrlGrid &g = *f.grid;
    g.Ctrls().Add(4, -1, f.combo, QString());
    g.SetCells(4, 1, QStringLiteral("式"));
    g.SetCells(4, 3, QStringLiteral("t"));
    f.Show();
    g.setFocus();
    g.SetCol(4);
    // The cell's text is not among the three items, so no item is current. ControlText still
    // returns it, which is what keeps the cell from being emptied when the cursor leaves.
    EXPECT_EQ(f.combo->currentIndex(), -1);
    EXPECT_EQ(TCtrlGrid::ControlText(f.combo), QStringLiteral("式"));
    Key(Qt::Key_Down);
    // The index is -1 here as well, but the text must now be empty: the one shown for the cell
    // above must not linger and end up in this cell.
    EXPECT_EQ(f.combo->currentIndex(), -1);
    EXPECT_TRUE(TCtrlGrid::ControlText(f.combo).isEmpty());
    Key(Qt::Key_Down);
    EXPECT_EQ(f.combo->currentIndex(), 2);
    EXPECT_EQ(g.Cells(4, 1), QStringLiteral("式"));
    EXPECT_TRUE(g.Cells(4, 2).isEmpty());
}

TEST(CtrlGrid, ButtonCellClicksOnlyWhenReleasedOnTheCell)
{
    Form f;
    TCtrlGrid &g = *f.grid;
    g.Ctrls().Add(2, -1, f.button, QString());
    f.Show();
    g.setFocus();
    g.SetCol(2);
    ASSERT_EQ(g.ShownCtrl(), f.button);
    // The button counts as the shown control but stays hidden, so the mouse events below go to the
    // viewport and the grid has to turn them into clicks.
    EXPECT_FALSE(f.button->isVisible()); // the grid paints its face
    QSignalSpy clicked(f.button, &QPushButton::clicked);
    const QPoint on = CellCenter(g, 2, 1);
    const QPoint off = CellCenter(g, 4, 3);
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, on);
    QTest::mouseMove(g.viewport(), off);
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, off);
    EXPECT_EQ(clicked.count(), 0);
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, on);
    // Leaving the cell does not cancel the press for good; only the place of the release decides.
    QTest::mouseMove(g.viewport(), off);
    QTest::mouseMove(g.viewport(), on);
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, on);
    EXPECT_EQ(clicked.count(), 1);
    QTest::keyPress(&g, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1); // clicks on release
    QTest::keyRelease(&g, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 2);
    Key(Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 3);
}

TEST(CtrlGrid, CheckBoxCellsShowTheirMarkAndSpaceTogglesOnce)
{
    Form f;
    TCtrlGrid &g = *f.grid;
    f.box->SetCheckColor(QColor(200, 0, 0));
    g.Ctrls().Add(1, -1, f.box, QString());
    g.SetCells(1, 2, QStringLiteral("1"));
    g.SetCells(1, 3, QStringLiteral("0"));
    f.Show();
    g.setFocus();
    // The picture is taken while the cursor is in row 1, so the marks in rows 2 and 3 are painted
    // by the grid and not by the hosted box.
    const QImage image = g.viewport()->grab().toImage();
    auto markPixel = [&](int row) {
        // The last pixel column and row are dropped before halving. A cell of 64 by 24 becomes 63
        // by 23 with its centre at 31,11, so the probe at -2,+1 reads the pixel 29,12 from the
        // corner.
        const QRect r = g.CellRect(1, row).adjusted(0, 0, -1, -1);
        const QPoint c(r.x() + r.width() / 2, r.y() + r.height() / 2);
        return image.pixelColor(c + QPoint(-2, 1)); // inside the left arm of the mark
    };
    EXPECT_EQ(markPixel(2), QColor(200, 0, 0));
    EXPECT_EQ(markPixel(3), f.box->Color());

    g.SetRow(2);
    ASSERT_EQ(g.ShownCtrl(), f.box);
    QSignalSpy stored(&g, &TCustomDrawGridEx::OnSetEditText);
    EXPECT_TRUE(f.box->Checked());
    QSignalSpy clicks(f.box, &TCheckBoxCell::OnClick);
    Key(Qt::Key_Space);
    EXPECT_FALSE(f.box->Checked());
    EXPECT_EQ(clicks.count(), 1);
    // Moving on leaves 0 in the cell and a single store for the single toggle.
    Key(Qt::Key_Down);
    EXPECT_EQ(g.Cells(1, 2), QStringLiteral("0"));
    ASSERT_EQ(stored.count(), 1);
    // A click on the box over the current cell toggles it once.
    QTest::mouseClick(f.box, Qt::LeftButton, {}, f.box->rect().center());
    EXPECT_TRUE(f.box->Checked());
    // One click came from Space and one from the mouse. Were the press handled by both the box and
    // the grid, the count would be higher and the mark back where it was.
    EXPECT_EQ(clicks.count(), 2);
}

TEST(CtrlGrid, SelectionIsRememberedBeforeEachKey)
{
    Form f;
    TCtrlGrid &g = *f.grid;
    g.SetOptions(g.Options() | goRangeSelect);
    f.Show();
    g.setFocus();
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    const TGridRect range{1, 1, 2, 2};
    EXPECT_EQ(g.Selection(), range);
    // A plain arrow collapses the block, but LastSelection still gives it as it stood before the
    // key, from 1,1 to 2,2.
    Key(Qt::Key_Down);
    EXPECT_EQ(g.LastSelection(), range);
}

TEST(CtrlGrid, DestroyingTheGridReturnsItsControlsToTheirForm)
{
    Form f;
    f.grid->Ctrls().Add(2, -1, f.edit, QString());
    f.Show();
    f.grid->setFocus();
    f.grid->SetCol(2);
    // As a child of the viewport the edit would be deleted together with the grid, so the grid has
    // to hand it back before it goes.
    ASSERT_EQ(f.edit->parentWidget(), f.grid->viewport());
    // A QPointer turns null when its object dies, so the check below never touches freed memory.
    QPointer<QLineEdit> edit = f.edit;
    delete f.grid;
    ASSERT_FALSE(edit.isNull());
    EXPECT_EQ(edit->parentWidget(), &f.window);
    EXPECT_FALSE(edit->isVisible());
    f.grid = nullptr;
}
