// Stations typed into a sheet editor's grid with keys, the distances that follow, the station
// commands, and the cell-link and numbering dialogs driven by clicks and keys.
#include "../../controls/ui/GridTestUtil.h"
#include "GuiWait.h"
#include "ZqTest.h"
#include "controls/ui/ImageLists.h"
#include "foundation/Colors.h"
#include "foundation/StationText.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/StationColumns.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FrmDesign.h"
#include "sheetgrid/ui/FrmLnkCell.h"
#include "sheetgrid/ui/FrmLnkLst.h"
#include "sheetgrid/ui/FrmSktnEdit.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

// Decodes the source's UTF-8 bytes, so that Japanese literals and full-width digits compare equal
// to the characters the forms hold.
QString U(const char *text)
{
    return QString::fromUtf8(text);
}

// Types Text into Target (a function of its own: the editor opens on the first key) one
// character at a time, as an input method commits it.
void SendText(const std::function<QWidget *()> &target, const QString &text)
{
    // The target is asked for again before each character: the first one goes to the grid and
    // opens the cell's editor, the next ones must go to that editor. The key code stays
    // Key_unknown, so the text of the event alone carries the input.
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, target(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// A table-form sheet: station, distance, name; one heading row.
class TFrmStationSheet : public TFrmDesign
{
public:
    TFrmStationSheet()
        : TFrmDesign(nullptr)
    {
    }
    // The base set-up runs first, then its book is emptied and given the test's own sheet. Column
    // types and captions are in place before the grids are updated and the data loaded, so both
    // steps work on the finished columns.
    void Setup(TVstView *tree, TVstNode *node, TLsObj *lsObj, void *hostItems, void *hostRow,
               void *callerData, void *xlsCtrl) override
    {
        TFrmDesign::Setup(tree, node, lsObj, hostItems, hostRow, callerData, xlsCtrl);
        DesignBook->Clear();
        DesignBook->NewSheet(U("数量計算書"), 0, 3, 6, 0, 1, 0, 0);
        TSheet *work = WorkGrid()->Sheet();
        // With the heading in row 1 this leaves rows 2 to 6 for data; the tests type into rows 2
        // to 5.
        work->SetRowCount(6); // a table form starts with one data row
        const uint8_t types[] = {CellCode::DtStation, CellCode::DtDistance, CellCode::DtText};
        const char *captions[] = {"測点", "距離", "名称"};
        for (int c = 1; c <= 3; ++c) {
            // The type is set on the column's default cell, not row by row. Columns count from 1
            // and the array from 0, so column 1 takes DtStation.
            work->GetColRecord(c, 1)->DefCell->DataType = types[c - 1];
            work->SetEntryText(c, 1, U(captions[c - 1]), true);
        }
        DesignBook->UpdateGrids(7);
        LoadData();
    }
    // Records the call in place of the base's work, so that a test can tell which rows the form
    // set up and whether as subtotals.
    void SetupRow(int row, bool subtotal) override { SetUpRows.emplace_back(row, subtotal); }
    std::vector<std::pair<int, bool>> SetUpRows;
};

class StationEditor : public ::testing::Test
{
protected:
    // The station symbol, the settings and the copied stations are shared by the whole process, so
    // they get known values before the editor is set up. With a step of 20, No.1 lies at 20 and
    // No.1+5 at 25. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        SetStationSymbol(U("No."));
        GlobalSettings.BasicSktnAuto = true;
        GlobalSettings.BasicSktnKyori = 20;
        SktnList().Clear();
        editor.Setup(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        editor.resize(900, 600);
        editor.show();
        ASSERT_TRUE(WaitUntil([&] { return editor.isVisible(); }));
        editor.activateWindow();
        grid()->setFocus();
    }
    // Clears the modified mark, on which the save question depends, and puts back the shared
    // settings that a test may have changed, so the next test does not inherit them.
    void TearDown() override
    {
        editor.SetModified(false);
        GlobalSettings.BasicSktnAuto = true;
        SetStationSymbol(U("No."));
        SktnList().Clear();
    }
    TDesignGrid *grid() { return editor.WorkGrid(); }
    TSheet *sheet() { return grid()->Sheet(); }
    // Reads the stored value, not the text in an open editor. An empty string equals QString(), so
    // the tests compare blank cells with that.
    QString At(int col, int row) { return sheet()->GetCell(col, row, 2)->ValueText(0); }
    // Keys go where the user's would: into the cell's editor once it is open, else the grid.
    QWidget *KeyTarget()
    {
        // The editor object can exist while hidden, so its visibility is checked besides the
        // pointer.
        QWidget *editorBox = grid()->InplaceEditor();
        return editorBox && editorBox->isVisible() ? editorBox : grid();
    }
    // Leaves the text in the open editor without entering it, for tests that look at the
    // completion while typing. The focus goes back to the grid first, so the move to the new cell
    // starts from there.
    void Type(int col, int row, const QString &keys)
    {
        grid()->setFocus();
        grid()->GotoCell(col, row);
        SendText([this] { return KeyTarget(); }, keys);
    }
    void Key(Qt::Key key) { QTest::keyClick(KeyTarget(), key); }
    void TypeEnter(int col, int row, const QString &keys)
    {
        Type(col, row, keys);
        Key(Qt::Key_Return);
    }
    // Needs an existing cell editor, so it is called after Type has opened one.
    QString EditorText() { return grid()->InplaceEditor()->text(); }

    // Declared before the editor, so it is built earlier and destroyed later: message boxes are
    // scripted for the editor's whole life.
    MessageScript messages;
    TFrmStationSheet editor;
};

TEST_F(StationEditor, FindsItsStationAndDistanceColumns)
{
    EXPECT_EQ(editor.FStationCol, 1);
    EXPECT_EQ(editor.FDistanceCol, 2);
}

// A distance is the row's position less that of the row above. No.1+5 after No.0 gives 20 + 5 - 0
// = 25, and No.12+5 gives 12 × 20 + 5 - 25 = 220.
TEST_F(StationEditor, TypedStationsAreCompletedAndFillTheirDistances)
{
    TypeEnter(1, 2, U("0"));
    EXPECT_EQ(At(1, 2), U("No.0"));
    EXPECT_EQ(At(2, 2), QString()); // the first data row has nothing above it
    TypeEnter(1, 3, U("1+5"));
    EXPECT_EQ(At(1, 3), U("No.1+5"));
    EXPECT_EQ(At(2, 3), U("25"));
    // Full-width input is stored in half width, and a symbol that was typed is not put in front a
    // second time.
    TypeEnter(1, 4, U("No．１２＋５"));
    EXPECT_EQ(At(1, 4), U("No.12+5"));
    EXPECT_EQ(At(2, 4), U("220"));
    // The caret is turned into the range mark and the end station gets the symbol too. The range
    // starts at 60, behind the 245 of the row above, so the distance stays blank.
    TypeEnter(1, 5, U("No.3^5"));
    EXPECT_EQ(At(1, 5), U("No.3～No.5"));
    EXPECT_EQ(At(2, 5), QString()); // No.3 after No.12+5 is negative
    // Filling blank distances asks nothing; the question comes when existing ones would change.
    EXPECT_TRUE(messages->shown.empty());
    EXPECT_TRUE(editor.IsModified());
}

TEST_F(StationEditor, TildeAtTheEndAddsTheRangeMarkAndSymbol)
{
    // The digit has already brought the symbol in; the tilde then adds the mark and a second
    // symbol. The cursor must end up behind them, so that the end number can be typed straight on.
    Type(1, 2, U("3~"));
    EXPECT_EQ(EditorText(), U("No.3～No."));
    EXPECT_EQ(grid()->InplaceEditor()->cursorPosition(), EditorText().size());
    Key(Qt::Key_Escape);
    EXPECT_EQ(At(1, 2), QString()); // Esc stores nothing
    // A symbol typed in a row above is the one the next row starts with.
    TypeEnter(1, 2, U("BP.7"));
    // The default symbol is still No., so BP. can come only from the row above.
    Type(1, 3, U("8"));
    EXPECT_EQ(EditorText(), U("BP.8"));
}

// Moving the middle station from 20 to 25 changes two distances: its own row becomes 25 - 0 = 25
// and the next one 40 - 25 = 15. One question covers both.
TEST_F(StationEditor, ChangingAStationAsksBeforeOverwritingDistances)
{
    TypeEnter(1, 2, U("0"));
    TypeEnter(1, 3, U("1"));
    TypeEnter(1, 4, U("2"));
    ASSERT_EQ(At(2, 4), U("20"));
    messages->answers = {MsgAnswer::Yes};
    TypeEnter(1, 3, U("1+5"));
    // A count of one also shows that typing the first three stations raised no question.
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, U("距離を自動修正します。\r\nよろしいですか？"));
    EXPECT_EQ(At(2, 3), U("25"));
    EXPECT_EQ(At(2, 4), U("15"));
}

TEST_F(StationEditor, WithoutAutomaticDistancesNothingIsFilledOrMarked)
{
    TypeEnter(1, 2, U("0"));
    TypeEnter(1, 3, U("1"));
    // A distance entered by hand that contradicts the stations, 99 where they give 20, so that
    // there is something to mark.
    TypeEnter(2, 3, U("99"));
    const QColor info = PaletteColor(int32_t(GetColorInfoBack(false)));
    QColor color = Qt::white;
    // The colour goes in by reference and is changed only when the cell is to be marked, so white
    // coming back means unmarked.
    editor.DesignBookSetColor(grid(), 2, 3, color, sBackColor);
    EXPECT_EQ(color, info); // 99 disagrees with No.0 to No.1
    messages->shown.clear();
    // Switched off while the editor is open: the form has to look at the setting when it fills or
    // colours, not just at set-up.
    GlobalSettings.BasicSktnAuto = false;
    TypeEnter(1, 4, U("2"));
    EXPECT_EQ(At(2, 4), QString());
    color = Qt::white;
    editor.DesignBookSetColor(grid(), 2, 3, color, sBackColor);
    EXPECT_EQ(color, QColor(Qt::white));
    EXPECT_TRUE(messages->shown.empty());
    // Recalculation still works the distances out, after its question.
    messages->answers = {MsgAnswer::Yes};
    // The command works with the switch off. It replaces the 99 by 20 - 0 = 20 and fills the blank
    // row 4 with 40 - 20 = 20.
    editor.MIKyorReCalcClick();
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, U("距離の再計算を行います。\r\nよろしいですか？"));
    EXPECT_EQ(At(2, 3), U("20"));
    EXPECT_EQ(At(2, 4), U("20"));
}

TEST_F(StationEditor, ASinglePastedStationMarksTheSheetModified)
{
    TypeEnter(1, 2, U("0"));
    TypeEnter(2, 2, U("5"));
    // The copy command works on the selected rows, not on the cursor, so the row is added to the
    // selection directly.
    sheet()->GetSelectedRows()->Add(2);
    editor.MISktnCopyClick();
    ASSERT_EQ(SktnList().Count(), 1);
    EXPECT_TRUE(TFrmDesign::StationsCopied());
    // Cleared after the typing and copying, so that a mark found later can come only from the
    // paste.
    editor.SetModified(false);
    sheet()->GetSelectedRows()->Clear();
    sheet()->GetSelectedRows()->Add(4);
    editor.MISktnPasteClick();
    EXPECT_TRUE(editor.IsModified());
    EXPECT_EQ(At(1, 4), U("No.0"));
    // The distance is the copied 5, taken along with its station and not worked out anew for row
    // 4.
    EXPECT_EQ(At(2, 4), U("5"));
    EXPECT_EQ(editor.SetUpRows, (std::vector<std::pair<int, bool>>{{4, false}}));
    // One row more than the 6 at the start: the paste makes a row for the station, and that new
    // row is the one passed to SetupRow.
    EXPECT_EQ(sheet()->GetRowCount(), 7);
}

TEST_F(StationEditor, NumberingDialogWritesStationsAfterTheLastOne)
{
    // Leaves the heading and one data row, so the numbering has to make the rows for its stations
    // itself.
    sheet()->SetRowCount(2);
    editor.DesignBook->UpdateGrids(7);
    TypeEnter(1, 2, U("BP.0"));
    editor.SetModified(false);
    QString proposed;
    // The command opens a modal dialog and returns when it closes, so the steps are queued
    // beforehand and run inside the dialog's own event loop.
    QTimer::singleShot(0, &editor, [&] {
        ASSERT_TRUE(WaitUntil(
            [&] { return qobject_cast<TFrmSktnEdit *>(QApplication::activeModalWidget()); }));
        auto *dialog = qobject_cast<TFrmSktnEdit *>(QApplication::activeModalWidget());
        // Kept in a variable outside the lambda because the dialog is closed by the time it is
        // checked. The symbol follows the last station, BP.0, and not the default No.
        proposed = dialog->KigoSktn->text();
        EXPECT_EQ(dialog->KyoriSktn->text(), U("20"));
        // The start takes the focus; Enter moves on with the next field's text selected.
        EXPECT_EQ(dialog->focusWidget(), dialog->StartSktn);
        QTest::keyClicks(dialog->StartSktn, U("5"));
        QTest::keyClick(dialog->StartSktn, Qt::Key_Return);
        EXPECT_EQ(dialog->focusWidget(), dialog->EndSktn);
        QTest::keyClicks(dialog->EndSktn, U("4"));
        QTest::mouseClick(dialog->BtnOK, Qt::LeftButton);
        // Last below first: refused, the dialog stays.
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_EQ(messages->shown[0].text, U("測点の設定に誤りがあります。"));
        EXPECT_EQ(messages->shown[0].caption, U("注意"));
        EXPECT_TRUE(dialog->isVisible());
        // Setting the text replaces the refused 5 and 4 completely. This time the dialog accepts,
        // closes, and lets the command below return.
        dialog->StartSktn->setText(U("1"));
        dialog->EndSktn->setText(U("３")); // typed in full width
        QTest::mouseClick(dialog->BtnOK, Qt::LeftButton);
    });
    editor.MISktnSaibanClick();
    EXPECT_EQ(proposed, U("BP."));
    // Stations 1 to 3 fill rows 3 to 5, below BP.0 in row 2, each 20 after the one above; the
    // first is 20 - 0.
    EXPECT_EQ(At(1, 3), U("BP.1"));
    EXPECT_EQ(At(1, 5), U("BP.3"));
    EXPECT_EQ(At(2, 3), U("20"));
    EXPECT_EQ(At(2, 5), U("20"));
    EXPECT_TRUE(editor.IsModified());
}

// The key is passed by reference. For the 7 the symbol is put in and the key kept, so that the box
// can still insert the digit; for the tilde the filter writes everything itself and clears the
// key, or a stray tilde would follow.
TEST_F(StationEditor, PlainStationBoxesCompleteLikeCells)
{
    QLineEdit box;
    QChar key = u'7';
    editor.FilterStationKey(&box, key);
    EXPECT_EQ(box.text(), U("No."));
    EXPECT_EQ(key, QChar(u'7'));
    box.setText(U("A.1"));
    box.end(false);
    key = u'~';
    editor.FilterStationKey(&box, key);
    EXPECT_EQ(box.text(), U("A.1～A."));
    EXPECT_TRUE(key.isNull());
}

// ---- cell-link dialogs

class LinkDialogs : public StationEditor
{
protected:
    TFrmLnkLst *List() { return editor.findChild<TFrmLnkLst *>(); }
    // The list is not modal: the call returns while it is open, so a test can go on moving the
    // grid's cursor to choose the next cell.
    void OpenList()
    {
        editor.ShowLinkList();
        ASSERT_TRUE(WaitUntil([&] { return List()->isVisible(); }));
    }
    // Opens the link dialog with Button, types Name and sets it.
    void NameLink(QPushButton *button, const QString &name)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return editor.FLnkCell->isVisible(); }));
        // Selected first, so that on a rename the typed name replaces the old one. The helper does
        // not check whether the name was accepted, since some callers expect a refusal that leaves
        // the dialog open.
        editor.FLnkCell->EdtVariable->selectAll();
        SendText([this] { return editor.FLnkCell->EdtVariable; }, name);
        QTest::mouseClick(editor.FLnkCell->BtnCellSet, Qt::LeftButton);
    }
    // The list has no cancel: closed by CloseList it keeps the links set in it, as 閉じる
    // does; closed with nothing set it leaves the sheet as it was.
    void ExpectClosingKeepsTheLinksSet(const std::function<void()> &closeList)
    {
        TypeEnter(3, 2, U("擁壁"));
        grid()->GotoCell(3, 2);
        // Cleared after the cell text was entered, so the mark tells solely whether closing the
        // list changed the sheet.
        editor.SetModified(false);
        for (const bool setOne : {false, true}) {
            SCOPED_TRACE(setOne ? "a link set" : "nothing set");
            OpenList();
            if (setOne)
                NameLink(List()->BtnVarAdd, U("擁壁高"));
            closeList();
            ASSERT_TRUE(WaitUntil([&] { return !List()->isVisible(); }));
            EXPECT_TRUE(editor.MIEdit->menuAction()->isEnabled());
            EXPECT_EQ(editor.IsModified(), setOne);
            const TLnkCellList *links = sheet()->GetLnkCellList();
            ASSERT_EQ(links->Count(), setOne ? 1 : 0);
            if (setOne) {
                EXPECT_EQ(links->GetItem(0)->Name, U("擁壁高"));
                EXPECT_EQ(links->GetItem(0)->Cell, sheet()->StoredCell(3, 2));
            }
        }
    }
    QStringList Names()
    {
        QStringList out;
        for (int i = 0; i < List()->LnkCellView->topLevelItemCount(); ++i)
            out << List()->LnkCellView->topLevelItem(i)->text(0);
        return out;
    }
};

TEST_F(LinkDialogs, LinksAreAddedRenamedAndStoredOnClose)
{
    TypeEnter(3, 2, U("擁壁"));
    TypeEnter(3, 3, U("側溝"));
    grid()->GotoCell(3, 2);
    OpenList();
    // Cell-link mode: the file, edit and tool menus and the tool bars are off, help stays.
    EXPECT_FALSE(editor.MIFile->menuAction()->isEnabled());
    EXPECT_FALSE(editor.MIEdit->menuAction()->isEnabled());
    EXPECT_FALSE(editor.CoolBar->isEnabled());
    EXPECT_TRUE(editor.MIHelp->menuAction()->isEnabled());
    // The sheet displays the list's working copy while the list is open; the sheet's own links
    // stay untouched until it closes.
    EXPECT_EQ(sheet()->GetLinkViewList(), List()->WorkLinks());
    // A full-width digit may start a name, while the half-width 1 tried next is refused. The link
    // goes to the cell under the grid's cursor, here column 3 of row 2.
    NameLink(List()->BtnVarAdd, U("１号"));
    EXPECT_FALSE(editor.FLnkCell->isVisible());
    EXPECT_EQ(Names(), QStringList({U("１号")}));
    EXPECT_EQ(List()->LnkCellView->topLevelItem(0)->text(1), U("擁壁"));

    grid()->GotoCell(3, 3);
    NameLink(List()->BtnVarAdd, U("1号"));
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, U("数字または記号から始まる変数名は使えません。"));
    EXPECT_EQ(messages->shown[0].caption, U("エラー"));
    EXPECT_TRUE(editor.FLnkCell->isVisible()); // stays open, nothing stored
    // The list cannot be closed while a name is still being asked for.
    EXPECT_FALSE(List()->BtnClose->isEnabled());
    editor.FLnkCell->EdtVariable->setText(U("１号"));
    QTest::mouseClick(editor.FLnkCell->BtnCellSet, Qt::LeftButton);
    EXPECT_EQ(messages->shown.back().text, U("変数名 [１号] は既に使用されています。"));
    editor.FLnkCell->EdtVariable->setText(U("側溝幅"));
    QTest::mouseClick(editor.FLnkCell->BtnCellSet, Qt::LeftButton);
    EXPECT_EQ(Names(), QStringList({U("１号"), U("側溝幅")}));

    // Renamed to its own name: accepted.
    List()->LnkCellView->topLevelItem(1)->setSelected(true);
    NameLink(List()->BtnVarEdt, U("側溝幅"));
    EXPECT_FALSE(editor.FLnkCell->isVisible());
    EXPECT_TRUE(sheet()->GetLnkCellList()->Count() == 0); // not stored before Close
    editor.SetModified(false);
    QTest::mouseClick(List()->BtnClose, Qt::LeftButton);
    EXPECT_FALSE(List()->isVisible());
    EXPECT_TRUE(editor.MIEdit->menuAction()->isEnabled());
    EXPECT_TRUE(editor.CoolBar->isEnabled());
    EXPECT_TRUE(editor.IsModified());
    const TLnkCellList *links = sheet()->GetLnkCellList();
    ASSERT_EQ(links->Count(), 2);
    EXPECT_EQ(links->GetItem(0)->Name, U("１号"));
    EXPECT_EQ(links->GetItem(0)->Cell, sheet()->StoredCell(3, 2));
    EXPECT_EQ(links->GetItem(1)->Cell, sheet()->StoredCell(3, 3));
    EXPECT_EQ(links->GetItem(0)->Kind, 5);
}

TEST_F(LinkDialogs, EscapeKeepsTheLinksSet)
{
    ExpectClosingKeepsTheLinksSet([this] { QTest::keyClick(List(), Qt::Key_Escape); });
}

TEST_F(LinkDialogs, TheTitleBarsCloseKeepsTheLinksSet)
{
    ExpectClosingKeepsTheLinksSet([this] { List()->close(); });
}
// Names differing only in case count as different, so WIDTH is accepted beside Width. Both links
// are value links, without a cell; the second starts unnamed, which the list shows with a
// placeholder and an icon.
TEST_F(LinkDialogs, RenamingToAnotherNameInOtherCaseIsAccepted)
{
    sheet()->GetLnkCellList()->AddLink(0, U("Width"), nullptr, U("3"));
    sheet()->GetLnkCellList()->AddLink(1, QString(), nullptr, U("4"), U("second"), U("B2"));
    OpenList();
    EXPECT_EQ(Names(), QStringList({U("Width"), U("[変数名未設定]")}));
    EXPECT_FALSE(List()->LnkCellView->topLevelItem(1)->icon(0).isNull());
    List()->LnkCellView->topLevelItem(1)->setSelected(true);
    NameLink(List()->BtnVarEdt, U("WIDTH"));
    EXPECT_TRUE(messages->shown.empty());
    // The list keeps its selection while the link dialog is open.
    QTest::mouseClick(List()->BtnVarEdt, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return editor.FLnkCell->isVisible(); }));
    // Making another item current would normally select it. The selection has to stay on the item
    // being renamed, or the result would go to the wrong link.
    List()->LnkCellView->setCurrentItem(List()->LnkCellView->topLevelItem(0));
    EXPECT_EQ(List()->LnkCellView->selectedItems(),
              QList<QTreeWidgetItem *>({List()->LnkCellView->topLevelItem(1)}));
    List()->close();
    EXPECT_TRUE(List()->isVisible()); // nor does it close
    QTest::mouseClick(editor.FLnkCell->BtnCancel, Qt::LeftButton);
    QTest::mouseClick(List()->BtnClose, Qt::LeftButton);
    const TLnkCellList *links = sheet()->GetLnkCellList();
    ASSERT_EQ(links->Count(), 2);
    EXPECT_EQ(links->GetItem(1)->Name, U("WIDTH"));
    // A value link keeps its second text and position through the dialog.
    EXPECT_EQ(links->GetItem(1)->SecondText, U("second"));
    EXPECT_EQ(links->GetItem(1)->Position, U("B2"));
    EXPECT_EQ(links->GetItem(1)->Kind, 1);
}

TEST_F(LinkDialogs, DeletingAsksAndNeedsASelection)
{
    sheet()->GetLnkCellList()->AddLink(0, U("幅"), nullptr, U("3"));
    OpenList();
    // Nothing is selected yet, so Delete and Change answer with a hint and leave the links alone.
    QTest::mouseClick(List()->BtnVarDel, Qt::LeftButton);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, U("削除する変数を選択してください。"));
    QTest::mouseClick(List()->BtnVarEdt, Qt::LeftButton);
    EXPECT_EQ(messages->shown.back().text, U("変更する変数を選択してください。"));
    List()->LnkCellView->topLevelItem(0)->setSelected(true);
    messages->answers = {MsgAnswer::Yes};
    QTest::mouseClick(List()->BtnVarDel, Qt::LeftButton);
    EXPECT_EQ(messages->shown.back().text, U("幅を削除してもよろしいですか？"));
    EXPECT_EQ(messages->shown.back().buttons, MsgButtons::YesNo);
    EXPECT_EQ(List()->LnkCellView->topLevelItemCount(), 0);
    EXPECT_EQ(List()->WorkLinks()->Count(), 0);
    // Deleting emptied the working links; Close carries the empty list over to the sheet, which
    // started with one link.
    QTest::mouseClick(List()->BtnClose, Qt::LeftButton);
    EXPECT_EQ(sheet()->GetLnkCellList()->Count(), 0);
}

TEST_F(LinkDialogs, ModeOneNamesWithoutATargetAndModeTwoOnlyShows)
{
    TLnkCellList list;
    // In this mode the dialog writes its result straight into the caller's link, which is why the
    // link is read directly afterwards.
    TLnkCellObj link;
    link.Kind = 5;
    editor.FLnkCell->Setup(1, editor.DesignBook, &link, &list);
    editor.FLnkCell->show();
    EXPECT_FALSE(editor.FLnkCell->PnlExcel->isVisible());
    editor.FLnkCell->EdtVariable->setText(U(" 幅員 "));
    messages->shown.clear();
    QTest::mouseClick(editor.FLnkCell->BtnCellSet, Qt::LeftButton);
    EXPECT_EQ(messages->shown.size(), 1u); // a leading blank counts as a symbol
    // A trailing blank is accepted and cut off, unlike the leading one refused before.
    editor.FLnkCell->EdtVariable->setText(U("幅員 "));
    QTest::mouseClick(editor.FLnkCell->BtnCellSet, Qt::LeftButton);
    EXPECT_TRUE(editor.FLnkCell->Result());
    EXPECT_EQ(link.Name, U("幅員"));
    EXPECT_EQ(link.Cell, nullptr);

    // Declared after the links it shows, so it is destroyed before them.
    TFrmLnkLst view(&editor);
    view.Setup(2, editor.DesignBook, &list, editor.FLnkCell);
    view.show();
    EXPECT_FALSE(view.BtnVarAdd->isVisible());
    EXPECT_FALSE(view.BtnVarEdt->isVisible());
    EXPECT_FALSE(view.BtnVarDel->isVisible());
    // The same form can be set up again for another mode: mode 1 brings back the buttons mode 2
    // hides, but leaves Add disabled.
    view.Setup(1, editor.DesignBook, &list, editor.FLnkCell);
    EXPECT_FALSE(view.BtnVarAdd->isEnabled());
    EXPECT_TRUE(view.BtnVarEdt->isEnabled());
    EXPECT_TRUE(view.BtnVarDel->isVisible());
    view.hide();
}

} // namespace
