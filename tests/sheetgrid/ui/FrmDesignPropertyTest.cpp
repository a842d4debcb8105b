// The page and cell property grids, the edit tool bar and the colour and border dialogs of the
// base sheet form, driven by keys and the mouse on a minimal editor with a work and foot sheet.
#include "../../controls/ui/GridTestUtil.h"
#include "../../controls/ui/GuiEvents.h"
#include "GuiWait.h"
#include "ZqTest.h"
#include "controls/ui/PropGrid.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FrmColorPalette.h"
#include "sheetgrid/ui/FrmDesign.h"
#include "sheetgrid/ui/FrmLinePalette.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;
using C = TCellProperty;
using P = TPageProperty;

namespace {

// A table-form sheet of five columns, a heading row over five data rows, and one total row in
// the foot.
class TFrmPropSheet : public TFrmDesign
{
public:
    // The sheet must exist and have its row count before UpdateGrids, and LoadData comes last. The
    // tests rely on the sizes made here: five columns, one fixed row and one foot row.
    TFrmPropSheet()
    {
        Setup(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        DesignBook->Clear();
        DesignBook->NewSheet(QStringLiteral("集計表"), 0, 5, 6, 0, 1, 0, 1);
        WorkGrid()->Sheet()->SetRowCount(6); // rows of data, as a loaded sheet has them
        DesignBook->UpdateGrids(7);
        LoadData();
    }
};

// Common start of the editor tests: a visible editor in design mode, the page grid filled, the
// cell grid showing cell (2, 2), and a script that records message boxes in messages->shown. The
// helpers work through real key and mouse events, so they exercise the same path as a user, while
// the checks read the sheets directly.
struct EditorFixture
{
    TFrmPropSheet editor;
    MessageScript messages;

    EditorFixture()
    {
        // Shown first, because the focus and key events of the helpers need a visible, active
        // window.
        ShowActive(editor, {1100, 700});
        editor.SetDesignMode(true);
        editor.WorkGrid()->SetDesignMode(true);
        editor.ShowPageProperty();
        editor.PageProperty->ExpandSection(-1);
        editor.ShowCellProperty(editor.WorkGrid(), 2, 2);
        editor.CellProperty->ExpandSection(-1);
    }
    ~EditorFixture()
    {
        // Clears the mark first, so the close meets an unmodified form whatever the test changed.
        // The message script is still alive here, since members are destroyed only after this
        // body.
        editor.SetModified(false);
        editor.close();
    }
    TSheet *Work() { return editor.WorkGrid()->Sheet(); }
    TSheet *Foot() { return editor.FootGrid()->Sheet(); }
    TCellObj *Cell(TSheet *s, int col, int row) { return s->CellForWrite(col, row); }

    // Moves the grid's cursor onto the row showing property Index.
    static bool Select(TPropGrid *grid, int index)
    {
        // A QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
        // grandparent. The page must be the current one, or its editor could not take the focus.
        auto *tabs = qobject_cast<QTabWidget *>(grid->parentWidget()->parentWidget());
        tabs->setCurrentWidget(grid);
        // Grid rows and property indexes differ because header rows take up rows too. The loop
        // therefore tries each row that is no header and compares the index it lands on. The
        // cursor really moves on the way, and after a failure it stays on the last row that could
        // be selected.
        for (int r = 0; r < grid->GridRowCount(); ++r)
            if (!grid->IsHeaderRow(r) && grid->SelectRow(r) && grid->CurrentIndex() == index)
                return true;
        return false;
    }
    // Types Text into a row as an input method commits it, then leaves the row with Down.
    static void Type(TPropGrid *grid, int index, const QString &text)
    {
        // A failed ASSERT leaves only this helper. The test is marked as failed but carries on
        // with its next line.
        ASSERT_TRUE(Select(grid, index));
        grid->Editor()->setFocus();
        // With everything selected the committed text replaces the old value instead of being
        // inserted into it.
        grid->Editor()->selectAll();
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(grid->Editor(), &event);
        // Leaving the row makes the grid take or refuse the value. On a refusal the cursor stays,
        // which the tests check through CurrentIndex().
        QTest::keyClick(grid->Editor(), Qt::Key_Down);
    }
    // Picks Text from a row's drop-down list.
    static void Pick(TPropGrid *grid, int index, const QString &text)
    {
        ASSERT_TRUE(Select(grid, index));
        grid->Editor()->setFocus();
        // Alt+Down opens the list, and the wait below keeps the pick from starting before it is
        // visible.
        QTest::keyClick(grid->Editor(), Qt::Key_Down, Qt::AltModifier);
        TPropGridPopupList *list = grid->PopupList();
        ASSERT_TRUE(WaitUntil([&] { return list->isVisible(); }));
        const auto found = list->findItems(text, Qt::MatchExactly);
        // Exactly one match is required, which also keeps first() from being called on an empty
        // result.
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->setCurrentItem(found.first());
        QTest::keyClick(list, Qt::Key_Return);
        // The row takes the text when its editor loses the focus, which an inactive offscreen
        // window may not report.
        grid->Commit();
    }
    // Translates an item constant into its current property index. The table is read at each call,
    // because SetPageItem can move an item to another row; do not keep the result across such a
    // change.
    int PageRow(int item) const { return editor.FPageItems[size_t(item)].Row; }
    int CellRow(int item) const { return editor.CellGridRow(item); }
    void SelectBlock(TDesignGrid *grid, int col, int row, int col2, int row2)
    {
        // A click sets one corner and a Shift+click extends the selection to the other. Passing
        // the same cell twice selects just that cell.
        ClickCell(*grid, col, row);
        ClickCell(*grid, col2, row2, Qt::ShiftModifier);
    }
    // The tool bar makes the button for an action itself, so this is the way to a widget the mouse
    // can click. It returns null if the action is not on the bar.
    QWidget *ButtonOf(QAction *action) { return editor.ToolBarEdit->widgetForAction(action); }
};

// Answers the next modal dialog of type T once it shows.
template <typename T> void Answer(const std::function<void(T &)> &steps)
{
    // Must be called before the action that opens the dialog, because that action blocks until the
    // dialog closes. The timer fires inside the dialog's own event loop; steps is captured by
    // value since Answer has long returned by then. The steps have to close the dialog, or the
    // opening call never comes back.
    QTimer::singleShot(0, [steps] {
        T *dialog = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            // The cast gives null while no dialog, or one of another type, is active, so the wait
            // goes on until the expected one shows.
            dialog = qobject_cast<T *>(QApplication::activeModalWidget());
            return dialog && dialog->isVisible();
        }));
        steps(*dialog);
    });
}

} // namespace

// Types into the page grid and reads both sheets, since one column count serves the work sheet and
// the foot sheet alike.
TEST(FrmDesignProperty, PageGridEditsReachTheWorkAndFootSheets)
{
    EditorFixture f;
    TPropGrid *grid = f.editor.PageProperty;
    f.Type(grid, f.PageRow(P::piCols), QStringLiteral("8"));
    EXPECT_EQ(f.Work()->GetColCount(), 8);
    EXPECT_EQ(f.Foot()->GetColCount(), 8);
    // The grid counts one column more than the sheet: 8 sheet columns make 9.
    EXPECT_EQ(f.editor.WorkGrid()->ColCount(), 9);
    EXPECT_TRUE(f.editor.IsModified());
    // A refused value changes nothing and keeps the row.
    f.Type(grid, f.PageRow(P::piCols), QStringLiteral("256"));
    EXPECT_EQ(f.Work()->GetColCount(), 8);
    EXPECT_EQ(grid->CurrentIndex(), f.PageRow(P::piCols));
    // Drops the refused text, so the next step can leave the row.
    QTest::keyClick(grid->Editor(), Qt::Key_Escape);

    f.Pick(grid, f.PageRow(P::piPaperSize), QStringLiteral("A3"));
    EXPECT_EQ(f.Foot()->PaperSize, 8);
    // The stored orientation stays 0 although A3 was picked; only its row in the grid turns
    // read-only and reads landscape.
    EXPECT_EQ(f.Work()->PaperOrient, 0);
    EXPECT_EQ(grid->GetKind(f.PageRow(P::piPaperOrient)), pkReadOnly);
    EXPECT_EQ(grid->GetValue(f.PageRow(P::piPaperOrient)), QStringLiteral("横"));

    // A descendant hides an item: the rows close up.
    f.editor.SetPageItem(P::piKindName, 255);
    // 255 hides the kind name, and every item from the columns on moves up by one, which brings
    // the columns caption to index 1. The grid follows only after the ShowPageProperty call below.
    for (int i = P::piCols; i < P::piCount; ++i)
        f.editor.SetPageItem(i, uint8_t(i - 1));
    f.editor.ShowPageProperty();
    EXPECT_EQ(grid->Count(), P::piCount - 1);
    EXPECT_EQ(grid->GetCaption(1), QStringLiteral("列"));
    f.Type(grid, f.PageRow(P::piTotalRows), QStringLiteral("2"));
    EXPECT_EQ(f.Foot()->GetRowCount(), 2);
}

// Each case types a bad value and expects exactly one message, the cursor still on the row, and
// the old text back after Escape. The sheet itself is compared after all the cases, so a change
// made by any of them would show.
TEST(FrmDesignProperty, PageGridRefusesWhatTheSheetCannotTakeAndSaysSo)
{
    EditorFixture f;
    TPropGrid *grid = f.editor.PageProperty;
    const int rows = f.Work()->GetRowCount();
    const TGridRect area = f.Work()->PrintArea;
    struct Case
    {
        int item;
        const char *typed;
        const char *message;
    };
    // Two integers above the limit of 254, a text that is no cell range, and a negative margin.
    // 2000000000 still fits a 32-bit int, so it is refused for its range and not as unreadable.
    const Case cases[] = {
        {P::piFixedRows, "100000", "固定行には1～254の整数を入力してください。"},
        {P::piFixedRows, "2000000000", "固定行には1～254の整数を入力してください。"},
        {P::piPrintArea, "hello", "印刷範囲はB3:H40のようなセル範囲で入力してください。"},
        {P::piTopMargin, "-5", "余白上には0～99の整数を入力してください。"},
    };
    for (const Case &c : cases) {
        // Emptied for each case, so the count of one below covers this case alone.
        f.messages->shown.clear();
        const QString before = grid->GetValue(f.PageRow(c.item));
        f.Type(grid, f.PageRow(c.item), QString::fromUtf8(c.typed));
        // An ASSERT rather than an EXPECT, because the next lines read shown[0].
        ASSERT_EQ(f.messages->shown.size(), 1u) << c.typed;
        EXPECT_EQ(f.messages->shown[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(f.messages->shown[0].caption, QStringLiteral("情報"));
        EXPECT_EQ(grid->CurrentIndex(), f.PageRow(c.item)); // the row keeps its place
        QTest::keyClick(grid->Editor(), Qt::Key_Escape);
        EXPECT_EQ(grid->GetValue(f.PageRow(c.item)), before) << c.typed;
    }
    EXPECT_EQ(f.Work()->GetFixedRows(), 1);
    EXPECT_EQ(f.Work()->GetRowCount(), rows);
    EXPECT_EQ(f.Work()->PrintArea, area);
    EXPECT_EQ(double(f.Work()->TopMargin), 0.0);
    // A print area typed as the user would is taken.
    f.Type(grid, f.PageRow(P::piPrintArea), QStringLiteral("b2:d5"));
    // Lower case is accepted. Column b is 2 and d is 4, and the rectangle lists column, row,
    // column, row, so b2:d5 becomes {2, 2, 4, 5}.
    EXPECT_EQ(f.Work()->PrintArea, (TGridRect{2, 2, 4, 5}));
}

// Follows one grid through four kinds of selection: a block of cells, a whole column, a foot cell
// and a drop-list cell. Each decides where an edit is stored and which rows can be set.
TEST(FrmDesignProperty, CellGridEditsReachTheSelectionAndRefusalsSaySo)
{
    EditorFixture f;
    TPropGrid *grid = f.editor.CellProperty;
    f.SelectBlock(f.editor.WorkGrid(), 2, 2, 3, 3);
    f.Pick(grid, f.CellRow(C::ciHAlign), QStringLiteral("右揃え"));
    // Checks the far corner of the block, so the edit must have reached more than the clicked
    // cell. Column 4 lies outside and still matches its column default.
    EXPECT_EQ(f.Cell(f.Work(), 3, 3)->HAlign, 2);
    EXPECT_EQ(f.Cell(f.Work(), 4, 3)->HAlign, f.Work()->GetColRecord(4, 0)->DefCell->HAlign);
    EXPECT_TRUE(f.editor.TBRight->isChecked());
    f.Type(grid, f.CellRow(C::ciNumberFormat), QStringLiteral("#,##0.00"));
    EXPECT_EQ(f.Cell(f.Work(), 2, 3)->NumberFormat, QStringLiteral("#,##0.00"));

    // Whole columns: the second distance column is refused with its message.
    f.Work()->GetColMethod(5)->SetCellByte(2, 3);
    f.Work()->GetSelectedCols()->Select(1, 0); // the sheet hides its column numbers
    ASSERT_TRUE(f.Work()->HasSelectedCols());
    // Row -1 stands for the whole column. The selection was made in code, not by a click, so the
    // cell grid is told about it explicitly.
    f.editor.ShowCellProperty(f.editor.WorkGrid(), 1, -1);
    f.Pick(grid, f.CellRow(C::ciDataType), QStringLiteral("［距離］"));
    ASSERT_EQ(f.messages->shown.size(), 1u);
    EXPECT_EQ(f.messages->shown[0].text, QStringLiteral("［距離］は既に選択されています。"));
    EXPECT_EQ(f.messages->shown[0].caption, QStringLiteral("情報"));
    // A whole-column edit is stored in the column's default cell. After the refusal that cell
    // still has 255, and after the accepted pick below it has 2.
    EXPECT_EQ(f.Work()->GetColRecord(1, 0)->DefCell->DataType, 255);
    f.Pick(grid, f.CellRow(C::ciDataType), QStringLiteral("［測点］"));
    EXPECT_EQ(f.Work()->GetColRecord(1, 0)->DefCell->DataType, 2);
    EXPECT_EQ(grid->GetValue(f.CellRow(C::ciMemoInput)), NotSettableText());

    // The column selection has to go before cells are selected again.
    f.Work()->GetSelectedCols()->Clear();

    // A foot cell takes its own value; its memo and row-end items do not apply.
    f.SelectBlock(f.editor.FootGrid(), 2, 1, 2, 1);
    f.Pick(grid, f.CellRow(C::ciVAlign), QStringLiteral("下揃え"));
    EXPECT_EQ(f.Cell(f.Foot(), 2, 1)->VAlign, 2);
    // The same position in the work sheet keeps its column default, so the edit went to the foot
    // sheet only.
    EXPECT_EQ(f.Cell(f.Work(), 2, 1)->VAlign, f.Work()->GetColRecord(2, 0)->DefCell->VAlign);
    EXPECT_EQ(grid->GetValue(f.CellRow(C::ciFirstRow)), NotSettableText());

    // A drop-list cell offers only its input type.
    f.SelectBlock(f.editor.WorkGrid(), 4, 2, 4, 2);
    f.Pick(grid, f.CellRow(C::ciInputType), QStringLiteral("ドロップリスト"));
    EXPECT_EQ(f.Cell(f.Work(), 4, 2)->InputType, 2);
    EXPECT_EQ(grid->GetValue(f.CellRow(C::ciInputType)), QStringLiteral("ドロップリスト"));
    // Once the cell is a drop list its input type can still be read and set, while bold shows the
    // not-settable text.
    EXPECT_EQ(grid->GetValue(f.CellRow(C::ciBold)), NotSettableText());
}

// Most checks read a cell at the end of the block or the property grid, to show that a button
// formats the whole selection and that the grid follows by itself.
TEST(FrmDesignProperty, EditToolBarFormatsTheSelection)
{
    EditorFixture f;
    f.SelectBlock(f.editor.WorkGrid(), 2, 2, 3, 2);
    QTest::mouseClick(f.ButtonOf(f.editor.TBBold), Qt::LeftButton);
    EXPECT_TRUE(f.Cell(f.Work(), 3, 2)->FontStyle & CellCode::FsBold);
    EXPECT_EQ(f.editor.CellProperty->GetValue(f.CellRow(C::ciBold)), QStringLiteral("Yes"));
    // The second click on the same button takes the style off again.
    QTest::mouseClick(f.ButtonOf(f.editor.TBBold), Qt::LeftButton);
    EXPECT_FALSE(f.Cell(f.Work(), 3, 2)->FontStyle & CellCode::FsBold);

    QTest::mouseClick(f.ButtonOf(f.editor.TBSelCenter), Qt::LeftButton);
    EXPECT_EQ(f.Cell(f.Work(), 2, 2)->HAlign, 3);
    TGridRect merged;
    // Centring across the selection joins the two cells: the rectangle runs from column 2 to
    // column 3 in row 2. The second click returns the alignment to 1.
    f.Work()->GetMergeRect(2, 2, merged);
    EXPECT_EQ(merged, (TGridRect{2, 2, 3, 2}));
    QTest::mouseClick(f.ButtonOf(f.editor.TBSelCenter), Qt::LeftButton);
    EXPECT_EQ(f.Cell(f.Work(), 2, 2)->HAlign, 1);

    // The plain button applies the entry it remembers without a dialog, here 26 for the fill and
    // 16 for the font.
    QTest::mouseClick(f.ButtonOf(f.editor.TBBackColor), Qt::LeftButton);
    EXPECT_EQ(f.Cell(f.Work(), 3, 2)->BackColor, 26);
    QTest::mouseClick(f.ButtonOf(f.editor.TBFontColor), Qt::LeftButton);
    EXPECT_EQ(f.Cell(f.Work(), 3, 2)->FontColor, 16);

    f.editor.FontSizeList->setFocus();
    f.editor.FontSizeList->lineEdit()->selectAll();
    QTest::keyClicks(f.editor.FontSizeList, QStringLiteral("14"));
    QTest::keyClick(f.editor.FontSizeList, Qt::Key_Return);
    EXPECT_EQ(f.Cell(f.Work(), 2, 2)->FontSize, 14);
    // A size that is no size is not taken; the box shows the cells' size again.
    f.editor.FontSizeList->lineEdit()->selectAll();
    QTest::keyClicks(f.editor.FontSizeList, QStringLiteral("abc"));
    QTest::keyClick(f.editor.FontSizeList, Qt::Key_Return);
    EXPECT_EQ(f.Cell(f.Work(), 2, 2)->FontSize, 14);
    EXPECT_EQ(f.editor.FontSizeList->currentText(), QStringLiteral("14"));
    EXPECT_EQ(f.editor.FontSizeList->count(), 17);
    f.editor.FontNameList->setFocus();
    // The full-width name is put straight into the line edit; Return is still what applies it.
    f.editor.FontNameList->lineEdit()->setText(QStringLiteral("ＭＳ ゴシック"));
    QTest::keyClick(f.editor.FontNameList, Qt::Key_Return);
    EXPECT_EQ(f.Cell(f.Work(), 2, 2)->FontName, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(f.editor.CellProperty->GetValue(f.CellRow(C::ciFontSize)), QStringLiteral("14"));
}

// Covers both ways out of the dialog. OK writes the entry to the cells, remembers it on the button
// and passes the changed colour to the palettes of both sheets; closing writes no colour but
// leaves the form marked as modified.
TEST(FrmDesignProperty, ColourDialogAppliesTheChosenEntryAndCancelStillMarksModified)
{
    EditorFixture f;
    f.SelectBlock(f.editor.WorkGrid(), 2, 3, 2, 4);
    f.editor.SetModified(false);
    Answer<TFrmColorPalette>([](TFrmColorPalette &d) {
        EXPECT_EQ(d.GetSelected(), 26); // the button's remembered entry
        EXPECT_EQ(d.PnlDefaultCaption->text(), QStringLiteral("塗りつぶしなし"));
        Press(d.Shapes[5], {3, 3});
        EXPECT_EQ(d.GetSelected(), 5);
        d.SetColor(5, 0x123456);
        QTest::mouseClick(d.BtnOk, Qt::LeftButton);
    });
    // This click blocks until the steps given to Answer have closed the dialog, so the checks
    // below see the final state.
    QTest::mouseClick(f.editor.PopupBackColor, Qt::LeftButton);
    EXPECT_EQ(f.Cell(f.Work(), 2, 4)->BackColor, 5);
    EXPECT_EQ(f.editor.TBBackColor->data().toInt(), 5);
    EXPECT_EQ(f.Work()->GetPalette()->GetColor(5), 0x123456);
    EXPECT_EQ(f.Foot()->GetPalette()->GetColor(5), 0x123456);
    // The colour is formatted in decimal, so 0x123456 goes to ColorValueText as 1193046.
    EXPECT_EQ(f.editor.CellProperty->GetValue(f.CellRow(C::ciBackColor)),
              ColorValueText(QStringLiteral("%1").arg(0x123456)));

    // Cleared so that the mark found at the end can only come from the cancelled dialog.
    f.editor.SetModified(false);
    Answer<TFrmColorPalette>([](TFrmColorPalette &d) {
        EXPECT_EQ(d.GetSelected(), 16);
        Press(d.Shapes[7], {3, 3});
        QTest::mouseClick(d.BtnClose, Qt::LeftButton);
    });
    QTest::mouseClick(f.editor.PopupFontColor, Qt::LeftButton);
    EXPECT_EQ(f.Cell(f.Work(), 2, 4)->FontColor, -1);
    EXPECT_TRUE(f.editor.IsModified());
}

// The block covers columns 2 to 3 and rows 2 to 4. Only its top side and its inner lines are set,
// so the right and bottom sides must stay at -1.
TEST(FrmDesignProperty, BorderDialogWritesTheClickedSidesOverTheBlock)
{
    EditorFixture f;
    f.SelectBlock(f.editor.WorkGrid(), 2, 2, 3, 4);
    Answer<TFrmLinePalette>([](TFrmLinePalette &d) {
        EXPECT_EQ(d.GetBorder(TLineBorders::lbTop).Style, -1);
        d.StyleButtons[8]->click();
        // Half the width and 2 pixels down hits the top side of the preview, away from the
        // corners.
        Press(d.PaintBox, {d.PaintBox->width() / 2, 2});
        d.BtnInner->click();
        QTest::mouseClick(d.BtnOk, Qt::LeftButton);
    });
    ASSERT_TRUE(f.Select(f.editor.CellProperty, f.CellRow(C::ciBorders)));
    f.editor.CellProperty->EllipsisButton()->click();
    // A line between two cells is kept by both of them: the top of row 2 is also the bottom of row
    // 1, outside the block. The top of row 3 is an inner line.
    for (int c = 2; c <= 3; ++c) {
        EXPECT_EQ(f.Cell(f.Work(), c, 2)->Borders[bsTop].Style, 8);
        EXPECT_EQ(f.Cell(f.Work(), c, 1)->Borders[bsBottom].Style, 8);
        EXPECT_EQ(f.Cell(f.Work(), c, 3)->Borders[bsTop].Style, 8);
    }
    // The right side of column 2 is the inner vertical line and has style 8; the right side of
    // column 3 is the outer edge, which was not clicked.
    EXPECT_EQ(f.Cell(f.Work(), 2, 3)->Borders[bsRight].Style, 8);
    EXPECT_EQ(f.Cell(f.Work(), 3, 3)->Borders[bsRight].Style, -1);
    EXPECT_EQ(f.Cell(f.Work(), 2, 4)->Borders[bsBottom].Style, -1);

    // Cancelled: nothing is written, the sheet is modified all the same.
    f.editor.SetModified(false);
    Answer<TFrmLinePalette>([](TFrmLinePalette &d) {
        // The reopened dialog starts from the borders the cells now have.
        EXPECT_EQ(d.GetBorder(TLineBorders::lbTop).Style, 8);
        EXPECT_EQ(d.GetBorder(TLineBorders::lbInnerV).Style, 8);
        d.BtnNoneClick();
        QTest::mouseClick(d.BtnClose, Qt::LeftButton);
    });
    f.editor.CellProperty->EllipsisButton()->click();
    EXPECT_EQ(f.Cell(f.Work(), 2, 2)->Borders[bsTop].Style, 8);
    EXPECT_TRUE(f.editor.IsModified());
}

// Checks the index limits first and then a modal run, in which the dialog found by Answer is d
// itself.
TEST(FrmColorPalette, SelectionAndPlacement)
{
    TColorPalette palette;
    palette.SetName(3, QStringLiteral("緑"));
    TFrmColorPalette d;
    // Valid entries run from 0 to 55. Both 56 and -1 give -1 and hide the selection mark, and the
    // last pair shows that a valid index works again afterwards. isVisibleTo is used because the
    // dialog has not been shown yet, when isVisible would be false throughout.
    for (auto [index, selected] : {std::pair{0, 0}, {55, 55}, {56, -1}, {-1, -1}, {12, 12}}) {
        d.SetSelected(index);
        EXPECT_EQ(d.GetSelected(), selected) << index;
        EXPECT_EQ(d.BvlColorNone->isVisibleTo(&d), selected >= 0) << index;
    }
    EXPECT_EQ(d.GetColor(56), TColor(TColorPalette::WindowColor));
    EXPECT_EQ(d.GetName(60), QString());
    // There is no entry 60, so this call only has to pass without harm.
    d.SetName(60, QStringLiteral("x"));

    // A double click selects and closes with OK.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Answer<TFrmColorPalette>([](TFrmColorPalette &dialog) {
        EXPECT_EQ(dialog.Shapes[3]->toolTip(), QStringLiteral("緑"));
        SendMouse(dialog.Panels[9], QEvent::MouseButtonDblClick, {2, 2}, Qt::LeftButton,
                  Qt::LeftButton);
    });
    // Asked to open 10 pixels above the bottom edge, the dialog cannot fit and has to move up; the
    // left position of 20 is kept.
    EXPECT_EQ(
        d.Execute(nullptr, palette, 20, screen.bottom() - 10, QStringLiteral("自動"), Qt::black),
        QDialog::Accepted);
    EXPECT_EQ(d.GetSelected(), 9);
    EXPECT_EQ(d.PnlDefaultCaption->text(), QStringLiteral("自動"));
    // Lifted by its size as known before it showed (the window frame comes with showing).
    EXPECT_EQ(d.frameGeometry().top(), screen.bottom() + 1 - d.height() - d.ScaleDpi(34));
    EXPECT_EQ(d.frameGeometry().left(), 20);

    // The keyboard-only buttons: a new colour for the selected entry, and the defaults again.
    d.ChooseColor = [](const QColor &) { return std::optional<QColor>(QColor(1, 2, 3)); };
    // The ChooseColor hook returns a fixed colour in place of a colour dialog, and the button
    // gives it to entry 9, still selected from the double click.
    d.BtnRelative->click();
    EXPECT_EQ(d.GetColor(9), FromQColor(QColor(1, 2, 3)));
    // The reset brings back the entry's colour and leaves the name given to entry 3 in place.
    d.BtnResetClick();
    EXPECT_EQ(d.GetColor(9), TColor(palette.GetColor(9)));
    EXPECT_EQ(d.GetName(3), QStringLiteral("緑"));
}

TEST(FrmLinePalette, LineColourComesFromThePaletteDialogAndClicksUseIt)
{
    // The dialog is handed this palette by address, so the palette is declared first and outlives
    // it.
    TColorPalette palette;
    palette.SetName(12, QStringLiteral("青"));
    TFrmLinePalette d;
    d.SetPalette(&palette);
    // Without the column and row flags this is the shape of a single cell.
    d.SetShape(0);
    ShowActive(d, {447, 233});
    EXPECT_EQ(d.GetLineStyle(), 6);
    Answer<TFrmColorPalette>([](TFrmColorPalette &colors) {
        // No colour has been picked yet, so nothing is selected and the caption reads automatic.
        EXPECT_EQ(colors.GetSelected(), -1);
        EXPECT_EQ(colors.PnlDefaultCaption->text(), QStringLiteral("自動"));
        Press(colors.Shapes[12], {3, 3});
        QTest::mouseClick(colors.BtnOk, Qt::LeftButton);
    });
    QTest::mouseClick(d.BtnColor, Qt::LeftButton);
    EXPECT_EQ(d.LineColorIndex(), 12);
    d.StyleButtons[2]->click();
    // The inner vertical side is marked even on one column; a corner changes nothing.
    Press(d.PaintBox, {d.PaintBox->width() / 2, 40});
    Press(d.PaintBox, {2, 2});
    EXPECT_EQ(d.GetBorder(TLineBorders::lbInnerV).Style, 2);
    EXPECT_EQ(d.GetBorder(TLineBorders::lbInnerV).Color, 12);
    // Changed tells a side that was set from one left alone; the press in the corner must not have
    // set the top or the left side.
    for (int side : {TLineBorders::lbTop, TLineBorders::lbLeft, TLineBorders::lbInnerH})
        EXPECT_EQ(d.GetBorder(side).Changed, 0) << side;
    QTest::mouseClick(d.BtnOuter, Qt::LeftButton);
    EXPECT_EQ(d.GetBorder(TLineBorders::lbRight).Style, 2);
    // A cancelled colour dialog keeps the line colour.
    Answer<TFrmColorPalette>([](TFrmColorPalette &colors) {
        EXPECT_EQ(colors.GetSelected(), 12);
        // Pressing the caption would choose automatic, but the dialog is then closed without OK,
        // so entry 12 remains.
        Press(colors.PnlDefaultCaption, {2, 2});
        QTest::mouseClick(colors.BtnClose, Qt::LeftButton);
    });
    QTest::mouseClick(d.BtnColor, Qt::LeftButton);
    EXPECT_EQ(d.LineColorIndex(), 12);
    d.close();
}
