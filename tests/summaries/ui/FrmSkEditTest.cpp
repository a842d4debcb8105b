// The quantity summary table on the sample design as a user drives it: the tallied rows beside
// the tree, a class picked in the grid of 数量区分選択 (the version in force, headings carried,
// repeats blanked), a unit chosen, a remark typed and left without Enter, saved by shortcut, and
// the same table after reopening; closing after an edit asks first, Cancel keeping the window.
#include "../../mainwindow/ui/SampleWorkFixture.h"
#include "../../mainwindow/ui/WhenModal.h"
#include "../SummaryWorkFixture.h"

#include "controls/TrNodeRules.h"
#include "controls/VstNodes.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/CommandGuard.h"
#include "foundation/XMLTag.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/quantityclasses/BeEdit.h"
#include "summaries/quantityclasses/BeText.h"
#include "summaries/quantityclasses/ui/FrmBeEdit.h"
#include "summaries/quantityclasses/ui/FrmBeSel.h"
#include "summaries/quantityclasses/ui/FrmSkE.h"
#include "summaries/quantityclasses/ui/FrmSkEdit.h"
#include "summaries/quantityclasses/ui/FrmSkN1.h"
#include "summaries/quantityclasses/ui/FrmUkEdit.h"

#include "ActivateWindow.h"
#include "FileDialogAnswer.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

using namespace zq;
using namespace zqtest;

// Two fixtures drive the quantity summary window and the dialogs it opens: one on the sample work,
// one on a small work with a single breakdown line. The dialogs are modal, so a test first arms
// WhenModalShown with the steps to do inside, clears the command guard, and then triggers the menu
// action, which returns after the dialog has closed. Message boxes go through the script: shown
// records them and answers supplies the reply. Results are checked at three places, the sheet's
// cells, the row objects and the text stored in the database, as a change can reach one without
// the others.
QString U(const char *s)
{
    return QString::fromUtf8(s);
}

class FrmSkEditTest : public SampleWorkTest
{
protected:
    // A fatal failure in SetUp keeps googletest from running the test body, so the tests can rely
    // on a logged-in database and a filled tree in disp.
    void SetUp() override
    {
        SampleWorkTest::SetUp();
        db.FormulaServices = std::make_unique<TFormulaServices>();
        ASSERT_TRUE(db.Login());
        ASSERT_TRUE(db.OpenDesignTree(disp, false));
    }
    // Hands the caller an owned window that is set up on disp, shown and active; keyboard focus
    // needs the active window. The check is an EXPECT because the ASSERT macros return without a
    // value and cannot stand in a function that returns one.
    std::unique_ptr<TFrmSkEdit> Open()
    {
        auto form = std::make_unique<TFrmSkEdit>(db);
        form->Setup(disp);
        form->show();
        EXPECT_TRUE(ActivateWindow(*form));
        return form;
    }
    // Finds the grid row of a tree number. Rows[0] sits in grid row 2, so index 2 gives row 4. A
    // number that is not in the table gives -1, which is why callers assert that the row is above
    // 0.
    static int RowOf(TFrmSkEdit &form, qint32 treeNo)
    {
        for (size_t i = 0; i < form.Model().Rows.size(); ++i)
            if (form.Model().Rows[i]->TreeNo == treeNo)
                return TSkEditModel::GridRow(int(i));
        return -1;
    }
    // Reads from the sheet and not from the row object, so a check made with it also proves that a
    // change in the model was written to the grid.
    static QString Cell(TFrmSkEdit &form, int col, int row)
    {
        return form.Grid()->Sheet()->GetCell(col, row, 2)->ValueText(0);
    }
    // Reads through a table object of its own, so the result is what was saved and not what an
    // open form holds. The record must be found by key and read before the field is fetched.
    QString StoredBlock(qint32 treeNo)
    {
        TTblTRW t(&db);
        t.DeclareWork(db.WorkId());
        t.Open();
        t.SelectIndex(0);
        EXPECT_TRUE(t.FindKey({treeNo}));
        t.ReadRecord();
        return t.GetString(trwTREESANSIKI);
    }
    MessageScript script;
    TDbZQ db;
    TVstNodes nodes;
    // Built from nodes and db, so it has to stay declared after both.
    TVstDisp disp{nodes, db};
};

TEST_P(FrmSkEditTest, APickedClassAUnitAndATypedRemarkAreSavedAndComeBackTheSame)
{
    auto form = Open();
    QStringList names;
    for (const auto &r : form->Model().Rows)
        names << r->Cell(skcWorkType) + r->Cell(skcCategory) + r->Cell(skcItem);
    EXPECT_EQ(names.mid(0, 4),
              QStringList({U("道路土工"), U("掘削工"), U("掘削(土砂)"), U("掘削(軟岩)")}));
    const int row = RowOf(*form, 5);
    ASSERT_GT(row, 0);
    EXPECT_EQ(Cell(*form, skcUnit, row), U("m3"));
    TDesignGrid *grid = form->Grid();
    grid->setFocus();
    grid->GotoCell(skcClass1, row);

    // The grid lists what is in force, headings carried, repeated texts blanked.
    QStringList listed;
    QString heading;
    WhenModalShown<TFrmSkN1>([&](TFrmSkN1 &dialog) {
        for (const TListedClass &l : dialog.Listing().Rows)
            listed << QStringList(l.Shown.begin(), l.Shown.end()).join(u'|');
        // Rows.at(2) is the third listed class; the two header rows put it at grid row 2 + 2, the
        // cell chosen on the next line.
        heading = dialog.Listing().Rows.at(2).Heading;
        dialog.Grid()->GotoCell(2, 2 + 2);
        dialog.BtnSelect->click();
    });
    CommandGuard().Clear();
    form->MIClassSelect->trigger();
    // In the second line 土砂 is blanked as a repeat, yet オープンカット is shown again although the line
    // above has it too, because 粘性土 to its left differs from 普通土.
    EXPECT_EQ(listed.mid(0, 3), QStringList({U("土砂|普通土|オープンカット||"),
                                             U("|粘性土|オープンカット||含水比に注意"),
                                             U("|礫質土|掘削深さ\r\n5m以下||")}));
    // These two checks search the whole listing, as the comparison above looks at three lines. A
    // class without an end date and the 旧 ones must not be offered.
    EXPECT_FALSE(listed.join(u'\n').contains(U("終了日のない区分")));
    EXPECT_FALSE(listed.join(u'\n').contains(U("旧")));
    EXPECT_EQ(heading, U("土質による区分"));
    EXPECT_EQ(Cell(*form, skcClass2, row), U("礫質土"));
    EXPECT_TRUE(form->SaveEnabled());

    // A unit for the category from 単位選択.
    const int category = RowOf(*form, 4);
    // The unit is chosen on the row of 掘削工, tree number 4, which shows that a category can have a
    // calculation unit of its own and not just the items below it.
    grid->GotoCell(skcCalcUnit, category);
    WhenModalShown<TFrmSkTani>([](TFrmSkTani &dialog) {
        EXPECT_GT(dialog.CmbTNName->count(), 0);
        dialog.BtnSelect->click();
    });
    CommandGuard().Clear();
    form->MIUnitSelect->trigger();
    EXPECT_EQ(Cell(*form, skcCalcUnit, category), U("m3"));

    // A remark typed and left without Enter, then saved by the shortcut.
    ASSERT_TRUE(ActivateWindow(*form));
    grid->setFocus();
    grid->GotoCell(skcRemark, row);
    QTest::keyClicks(grid, QStringLiteral("abc"));
    CommandGuard().Clear();
    // The text is still in the cell's editor at this point. The shortcut has to take it over
    // before saving, otherwise the remark would be missing from the stored row.
    QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(form->SaveEnabled());
    // A copy by value of the rows' cells, to be compared with a second window that is filled from
    // the database.
    std::vector<std::array<QString, skcColCount + 1>> before;
    for (const auto &r : form->Model().Rows)
        before.push_back(r->Cells);
    // Subtracting 2 undoes GridRow: grid row 4 is Rows[2].
    EXPECT_EQ(form->Model().Rows[size_t(row - 2)]->Cell(skcRemark), U("abc"));
    form->close();
    // Saving left nothing changed, so closing asked no question.
    EXPECT_TRUE(script->shown.empty());

    TXMLTag doc;
    doc.SetTagText(StoredBlock(5));
    TSkbObj stored;
    ReadClassBlock(doc, stored);
    EXPECT_EQ(stored.Pattern, 1);
    // The third listed class was picked, and its order number 000001000030 stands near the end of
    // the key. Pattern 1 above marks a class taken from the grid, in contrast to pattern 3, which
    // is entered with parameters.
    EXPECT_EQ(stored.ClassKey, U("B1000,C1100,D1110,E1111,000001000030,0"));
    EXPECT_EQ(stored.Heading, U("土質による区分"));

    auto again = Open();
    // Equal sizes are asserted first because the loop indexes the reopened rows by the old count.
    ASSERT_EQ(again->Model().Rows.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(again->Model().Rows[i]->Cells, before[i]) << i;
    again->close();
}

TEST_P(FrmSkEditTest, ClosingAfterAnEditAsksWithCancelTheDefault)
{
    auto form = Open();
    const int row = RowOf(*form, 5);
    TDesignGrid *grid = form->Grid();
    grid->setFocus();
    grid->GotoCell(skcRemark, row);
    QTest::keyClicks(grid, QStringLiteral("x"));
    // Return takes the typed text into the row, so the window is changed and no editor is open
    // when it is closed.
    QTest::keyClick(grid, Qt::Key_Return);
    // No answer has been scripted yet. The window stays open, so an unanswered question counts as
    // Cancel, the default.
    form->close();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, U("データは更新されています。保存しますか？"));
    EXPECT_EQ(script->shown[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_TRUE(form->isVisible());
    script->answers = {MsgAnswer::No};
    form->close();
    EXPECT_FALSE(form->isVisible());
    // After No the stored block has no %bko entry, so the typed remark was dropped and not
    // written.
    EXPECT_FALSE(StoredBlock(5).contains(U("%bko")));
}

TEST_P(FrmSkEditTest, EscapeClosesAnUnchangedTableWithoutAQuestionAndKeepsATypedText)
{
    auto form = Open();
    TDesignGrid *grid = form->Grid();
    grid->setFocus();
    grid->GotoCell(skcRemark, RowOf(*form, 5));
    QTest::keyClicks(grid, QStringLiteral("y"));
    ASSERT_TRUE(grid->EditorMode());
    // What was typed is not lost without a question.
    script->answers = {MsgAnswer::Cancel};
    // The first Escape may go to the open cell editor and not to the window, so up to three are
    // sent, to whichever widget has the focus. The loop stops once a question has been shown or
    // the window has closed.
    for (int i = 0; i < 3 && form->isVisible() && script->shown.empty(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_TRUE(form->isVisible());
    script->answers = {MsgAnswer::No};
    form->close();
    EXPECT_FALSE(form->isVisible());

    auto unchanged = Open();
    // Clears the questions of the first window, so that the empty check at the end speaks for the
    // unchanged one.
    script->shown.clear();
    unchanged->Grid()->setFocus();
    QTest::keyClick(unchanged->Grid(), Qt::Key_Escape);
    EXPECT_FALSE(unchanged->isVisible());
    EXPECT_TRUE(script->shown.empty());
}

TEST_P(FrmSkEditTest, APatternThreeClassIsEnteredWithItsParameters)
{
    auto form = Open();
    const int row = RowOf(*form, 8); // 路体盛土
    ASSERT_GT(row, 0);
    form->Grid()->GotoCell(skcClass1, row);
    // Taken before the dialog opens and captured by value, in the same three-decimal format that
    // the dialog's quantity field is compared with.
    const QString quantity = FormatQuantity3(form->Model().RowAt(row)->ClassObj.Quantity);
    WhenModalShown<TFrmSkE>([quantity](TFrmSkE &dialog) {
        EXPECT_EQ(dialog.objectName(), U("FrmSkE2"));
        // The pointer is asserted because the next line uses it; a failed assertion leaves the
        // lambda, not the whole test.
        ASSERT_TRUE(dialog.List(2, 1));
        EXPECT_EQ(dialog.List(2, 1)->count(), 2);
        EXPECT_EQ(dialog.CaptionLabel(1, 1)->text(), U("路体盛土"));
        EXPECT_EQ(dialog.CaptionLabel(1, 2)->text(), U("幅＝"));
        EXPECT_EQ(dialog.TailLabel(1, 2)->text(), U("m"));
        EXPECT_EQ(dialog.Memo('A')->text(), U("0"));
        EXPECT_EQ(dialog.EdtVal->text(), quantity); // the row's quantity, three decimals
        // Full-width digits as an input method gives them.
        dialog.Memo('A')->setFocus();
        dialog.Memo('A')->setText(U("１２"));
        // QLineEdit does not send editingFinished on setText, so the signal is raised by hand. The
        // handler turns the full-width １２ into 12.
        Q_EMIT dialog.Memo('A')->editingFinished();
        EXPECT_EQ(dialog.Memo('A')->text(), U("12"));
        dialog.Memo('B')->setText(U("2.5"));
        Q_EMIT dialog.Memo('B')->editingFinished();
        // Index 1 is the second choice, 砂質土, which gives the order number 000001000020 in the key
        // checked below.
        dialog.List(2, 1)->setCurrentIndex(1);
        dialog.BtnSelect->click();
    });
    CommandGuard().Clear();
    form->MIClassSelect->trigger();
    TSkRowObj &r = *form->Model().RowAt(row);
    EXPECT_EQ(r.ClassObj.Pattern, 3);
    EXPECT_EQ(r.ClassObj.ClassKey, U("B1000,C1100,D1120,E1121,000001000020,0"));
    // A belongs to the first class column and is kept without decimals, B to the third and with
    // three: 12 stays 12, while 2.5 becomes 2.500.
    EXPECT_EQ(r.ClassObj.Params(1), QStringList{U("$A=12")});
    EXPECT_EQ(r.ClassObj.Params(3), QStringList{U("$B=2.500")});
    // The second line of the cell is put together from the label, the value and the unit: 幅, 12
    // and m give 幅=12m, with the full-width ＝ of the label written as a half-width one.
    EXPECT_EQ(Cell(*form, skcClass1, row), U("路体盛土\r\n幅=12m"));
    EXPECT_EQ(Cell(*form, skcClass2, row), U("砂質土"));
    EXPECT_EQ(Cell(*form, skcWarning, row), U("締固め度に注意"));
    EXPECT_TRUE(form->SaveEnabled());
    // The test leaves the table changed, so No is scripted to let it close without saving.
    script->answers = {MsgAnswer::No};
    form->close();
}

TEST_P(FrmSkEditTest, AParameterWithAnExponentIsTakenAsItsNumberOrRefusedWhenTooLarge)
{
    auto form = Open();
    const int row = RowOf(*form, 8); // 路体盛土
    ASSERT_GT(row, 0);
    form->Grid()->GotoCell(skcClass1, row);
    // Types as a user does: the old text is selected so that the keys replace it, and Return
    // finishes the entry, which makes the dialog check the value.
    const auto type = [](QLineEdit *memo, const char *text) {
        memo->setFocus();
        memo->selectAll();
        QTest::keyClicks(memo, U(text));
        QTest::keyClick(memo, Qt::Key_Return);
    };
    WhenModalShown<TFrmSkE>([&](TFrmSkE &dialog) {
        QLineEdit *width = dialog.Memo('A');
        type(width, "1e5");
        // The exponent is resolved and the result gets thousands separators: 1e5 is 100000, shown
        // as 100,000.
        EXPECT_EQ(width->text(), U("100,000"));
        // The values cover different ways of being too large: 1e18 still fits a double, -2.5E400
        // and 1e99999 lie beyond its range, and the last has no exponent but 21 digits. In each
        // case the field must go back to 100,000.
        for (const char *tooLarge : {"1e18", "-2.5E400", "1e99999", "100000000000000000000"}) {
            // Cleared for each value, so that the count of one below belongs to this entry alone.
            script->shown.clear();
            type(width, tooLarge);
            EXPECT_EQ(width->text(), U("100,000")) << tooLarge;
            EXPECT_EQ(script->shown.size(), 1u) << tooLarge;
            // Without a message shown[0] would be out of range, so the next value is tried
            // instead.
            if (script->shown.empty())
                continue;
            EXPECT_EQ(script->shown[0].kind, MsgKind::Warning);
            // The warning quotes the text as it was typed, not a converted number.
            EXPECT_EQ(script->shown[0].text,
                      U("幅「%1」は大きすぎるため、入力前の値に戻しました。").arg(U(tooLarge)));
        }
        type(dialog.Memo('B'), "2.5e-1");
        EXPECT_EQ(dialog.Memo('B')->text(), U("0.250"));
        dialog.BtnSelect->click();
    });
    CommandGuard().Clear();
    form->MIClassSelect->trigger();
    TSkRowObj &r = *form->Model().RowAt(row);
    // The stored parameter keeps the separator of the display, $A=100,000, so whoever reads it
    // back has to accept the comma.
    EXPECT_EQ(r.ClassObj.Params(1), QStringList{U("$A=100,000")});
    EXPECT_EQ(r.ClassObj.Params(3), QStringList{U("$B=0.250")});
    script->answers = {MsgAnswer::No};
    form->close();
}

TEST_P(FrmSkEditTest, ExcelOutputWritesTheTableIntoTheChosenBook)
{
    auto form = Open();
    // The flag becomes 1 for SQLite and 0 otherwise, so the backends write to different files, for
    // example skedit-1.xlsx.
    const QString file = QDir(TempRoot())
                             .filePath(QStringLiteral("skedit-%1.xlsx")
                                           .arg(QString::number(GetParam() == DbBackend::SQLite)));
    // A file left by an earlier run would satisfy the size check below, so it is removed first.
    QFile::remove(file);
    WhenModalShown<QFileDialog>([&](QFileDialog &dialog) {
        ChooseFile(&dialog, file);
        // QFileDialog's accept is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    CommandGuard().Clear();
    form->MIExcel->trigger();
    EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
    // Writing the book reads the table and must not mark it as changed.
    EXPECT_FALSE(form->SaveEnabled());
    form->close();
}

TEST_P(FrmSkEditTest, ThePaneBuildsItsCaptionsByTheLinkKindAndARightClickMovesTheCell)
{
    {
        TTblATW t(&db);
        t.DeclareWork(db.WorkId());
        t.Open();
        // Finds the attribute record first; Edit then works on the record it stands on.
        ASSERT_TRUE(ReadAttributeRecord(t));
        t.Edit();
        t.SetSmallint(atwRenkeiKubn, 1);
        t.Post();
    }
    // The 事業区分 node names its cost class in a linked design; the pane does not copy the
    // source tree's text.
    const auto jigo = [](TVstNode *n) {
        while (n && (!GetTrObj(n) || GetTrObj(n)->TrLvl != 0))
            n = n->GetNext();
        return n;
    };
    TVstNode *source = jigo(disp.Tree().GetFirst());
    ASSERT_TRUE(source);
    // The source node is prepared before Open, as the pane is built during Setup. The cost class 1
    // should appear as (本工事費), and the odd text set next would show up in the pane if the caption
    // were copied.
    GetTrObj(source)->TrHonFutai = 1;
    source->SetText(U("元の表題"));
    auto form = Open();
    TVstNode *pane = jigo(form->VstDisp->GetFirst());
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->Text(), GetTrObj(source)->TrNam + U(" (本工事費)"));

    TDesignGrid *grid = form->Grid();
    const int row = RowOf(*form, 5);
    // Puts the cell on another row first, so that the right click has a move to make.
    grid->GotoCell(skcItem + 1, RowOf(*form, 4));
    const QPoint at = grid->CellRect(skcUnit, row).center();
    // A null point would mean that the cell has no rectangle on screen, and the click would land
    // in the corner instead.
    ASSERT_FALSE(at.isNull());
    // The event is handed straight to the viewport: the grid finds the cell from the local
    // position, and the global one says where on the screen the click is.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &click);
    EXPECT_EQ(grid->Col(), skcUnit);
    EXPECT_EQ(grid->Row(), row);
    form->PopupMenu->close();
    // On the fixed area the cell stays.
    const QPoint head = grid->CellRect(skcUnit, 1).center();
    QContextMenuEvent onHead(QContextMenuEvent::Mouse, head, grid->viewport()->mapToGlobal(head));
    QApplication::sendEvent(grid->viewport(), &onHead);
    EXPECT_EQ(grid->Row(), row);
    form->PopupMenu->close();
    form->close();
}

TEST_P(FrmSkEditTest, TheDesignerSaysWhatItCouldNotReadAndOpensNoSheetThatIsGone)
{
    {
        TTblAHW t(&db);
        t.DeclareWork(db.WorkId());
        t.Open();
        // Sheet 901 mixes a line whose row number is the letter x with a readable one, to show
        // that one bad line does not cost the rest. Sheet 902 asks for 999 columns, more than the
        // designer takes.
        const std::pair<qint32, const char *> sheets[] = {
            {901,
             "%sheet=0\r\n%sheetattr\r\n  colcnt=5\r\n  rowcnt=5\r\n/%sheetattr\r\n%sheetdata\r\n"
             "  cell[1,x]=caption=壊れた行\r\n  "
             "cell[2,2]=caption=読める\r\n/%sheetdata\r\n/%sheet\r\n"},
            {902, "%sheet=0\r\n%sheetattr\r\n  sheetname=大きすぎ\r\n  "
                  "colcnt=999\r\n/%sheetattr\r\n/%sheet\r\n"}};
        for (const auto &[code, text] : sheets) {
            t.Append();
            t.SetInteger(ahwATTACODE, code);
            t.SetSmallint(ahwATTAFLAG, 1);
            t.SetInteger(ahwDELCOUNT, 0);
            t.SetString(ahwATTAKUBN, U("010-00030"));
            t.SetString(ahwATTANAME, U("別紙%1").arg(code));
            t.SetString(ahwATTACONT, U(text));
            t.Post();
        }
    }
    TFrmBeEdit gone(db);
    // There is no record with code 999, so Setup must return false after an error message, and its
    // caller must not show the designer.
    EXPECT_FALSE(gone.Setup(&disp, nullptr, nullptr, 999, 0));
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].kind, MsgKind::Error);

    script->shown.clear();
    TFrmBeEdit damaged(db);
    ASSERT_TRUE(damaged.Setup(&disp, nullptr, nullptr, 901, 0));
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_TRUE(script->shown[0].text.contains(U("cell[1,x]=caption=壊れた行")));
    QString text;
    damaged.Grid()->Sheet()->GetEditText(2, 2, text, false);
    EXPECT_EQ(text, U("読める"));
    // Leaving out a line that could not be read does not count as an edit, so the sheet is not
    // offered for saving.
    EXPECT_FALSE(damaged.SaveEnabled());
    // Cut, copy and paste work on cells, not on whole rows.
    damaged.Grid()->Sheet()->GetSelectedRows()->Add(2);
    Q_EMIT damaged.PopupMenu->aboutToShow();
    EXPECT_FALSE(damaged.MICut->isEnabled());
    EXPECT_FALSE(damaged.MICopy->isEnabled());
    EXPECT_TRUE(damaged.MIDelete->isEnabled());
    damaged.Grid()->Sheet()->GetSelectedRows()->Clear();
    Q_EMIT damaged.PopupMenu->aboutToShow();
    EXPECT_TRUE(damaged.MICut->isEnabled());
    // Excel出力 writes the sheet into the chosen book.
    const QString file = QDir(TempRoot()).filePath(QStringLiteral("beedit.xlsx"));
    QFile::remove(file);
    WhenModalShown<QFileDialog>([&](QFileDialog &dialog) {
        ChooseFile(&dialog, file);
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    script->shown.clear();
    CommandGuard().Clear();
    damaged.MIExcel->trigger();
    EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
    EXPECT_TRUE(script->shown.empty());

    script->shown.clear();
    TFrmBeEdit large(db);
    ASSERT_TRUE(large.Setup(&disp, nullptr, nullptr, 902, 0));
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_TRUE(script->shown[0].text.contains(U("「colcnt」")));
    TSheet &s = *large.Grid()->Sheet();
    // The refused 999 leaves the sheet at the start size for columns and rows.
    EXPECT_EQ(s.GetColCount(), kAttachStartCols);
    EXPECT_EQ(s.GetRowCount(), kAttachStartRows);
    // The sheet goes by the name in its record, not by the sheetname 大きすぎ in its text.
    EXPECT_EQ(s.Name, U("別紙902"));
    // Closed unchanged, the stored text stays.
    large.close();
    EXPECT_TRUE(LoadAttachRecord(db, 902)->AttaCont.contains(U("colcnt=999")));
}

// ---- 別紙: created from a format valid at the design's date, edited in the designer

TEST_P(FrmSkEditTest, ANewAttachedSheetIsDesignedSavedAndReopenedTheSame)
{
    auto form = Open();
    const int row = RowOf(*form, 5);
    ASSERT_GT(row, 0);
    TDesignGrid *grid = form->Grid();
    grid->GotoCell(skcAttach, row);
    QStringList listed, marked;
    QString entered, twoLines = U("一行目\r\n二行目");
    WhenModalShown<TFrmBeSel>([&](TFrmBeSel &sel) {
        EXPECT_EQ(sel.windowTitle(), U("別紙－新規作成"));
        EXPECT_EQ(sel.OkButton->text(), U("作成"));
        for (int i = 0; i < sel.ListView->topLevelItemCount(); ++i) {
            listed << sel.ListView->topLevelItem(i)->text(0);
            // The flag under UserRole marks the formats that suit the row's kind of work; the
            // others are listed too, but unmarked.
            if (sel.ListView->topLevelItem(i)->data(0, Qt::UserRole).toBool())
                marked << listed.last();
        }
        sel.ListView->setCurrentItem(sel.ListView->topLevelItem(0));
        // The designer opens from inside the list dialog, so its steps have to be armed before the
        // click on the list's button, which comes back after the designer has closed.
        WhenModalShown<TFrmBeEdit>([&](TFrmBeEdit &designer) {
            EXPECT_EQ(designer.windowTitle(), U("数量集計表作成"));
            TDesignGrid *g = designer.Grid();
            EXPECT_EQ(g->Sheet()->Name, U("土量計算書"));
            EXPECT_TRUE(ActivateWindow(designer));
            g->setFocus();
            g->Sheet()->SetEntryText(2, 3, twoLines, false);
            g->GotoCell(3, 3);
            QTest::keyClicks(g, QStringLiteral("=A1"));
            // Left without Enter and saved by the shortcut.
            CommandGuard().Clear();
            QTest::keyClick(g, Qt::Key_S, Qt::ControlModifier);
            EXPECT_FALSE(designer.SaveEnabled());
            // Reads the entry text and not the displayed value, so the formula comes back as =A1.
            g->Sheet()->GetEditText(3, 3, entered, false);
            script->answers = {MsgAnswer::No};
            designer.close();
        });
        sel.OkButton->click();
    });
    CommandGuard().Clear();
    form->MIAttachNew->trigger();
    EXPECT_EQ(listed, (QStringList{U("土量計算書"), U("施工延長内訳")}));
    EXPECT_EQ(marked, QStringList{U("土量計算書")});
    EXPECT_EQ(entered, U("=A1"));
    TSkRowObj &item = *form->Model().RowAt(row);
    ASSERT_EQ(item.ClassObj.Attachments.size(), 1);
    EXPECT_EQ(Cell(*form, skcAttach, row), U("別紙"));
    EXPECT_TRUE(form->SaveEnabled());
    // The count comes from the parameters shared by the table. It is already 1 although the
    // summary table itself has not been saved.
    EXPECT_EQ(form->Model().Parm.CountAttachmentUses(item.ClassObj.Attachments[0]), 1);

    // 編集 of the row's only sheet opens the designer without the list.
    bool listShown = false;
    // Armed together with the designer's steps below. It does nothing but note a list that should
    // not appear, since a row with one sheet has nothing to choose from.
    WhenModalShown<TFrmBeSel>([&](TFrmBeSel &) { listShown = true; });
    QString back1, back2;
    WhenModalShown<TFrmBeEdit>([&](TFrmBeEdit &designer) {
        designer.Grid()->Sheet()->GetEditText(2, 3, back1, false);
        designer.Grid()->Sheet()->GetEditText(3, 3, back2, false);
        EXPECT_FALSE(designer.SaveEnabled());
        designer.close();
    });
    CommandGuard().Clear();
    form->MIAttachEdit->trigger();
    EXPECT_FALSE(listShown);
    EXPECT_EQ(back1, twoLines);
    EXPECT_EQ(back2, U("=A1"));

    // The row uses the sheet: 削除 names the count and deletes nothing.
    WhenModalShown<TFrmBeSel>([&](TFrmBeSel &sel) {
        EXPECT_EQ(sel.CancelButton->text(), U("閉じる"));
        ASSERT_EQ(sel.ListView->topLevelItemCount(), 1);
        sel.ListView->setCurrentItem(sel.ListView->topLevelItem(0));
        sel.OkButton->click();
        // The button is the delete command in this mode. The sheet stays listed because the row
        // connected above still uses it, and the message gives that use as 1件.
        EXPECT_EQ(sel.ListView->topLevelItemCount(), 1);
        sel.CancelButton->click();
    });
    CommandGuard().Clear();
    script->shown.clear();
    form->MIAttachDelete->trigger();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, U("「土量計算書」は接続されています。（1件）"));
    EXPECT_EQ(item.ClassObj.Attachments.size(), 1);
    script->answers = {MsgAnswer::No};
    form->close();
}

TEST_P(FrmSkEditTest, AWideFormatOpensWithNarrowColumnsFromTheTwentySecond)
{
    auto form = Open();
    const int row = RowOf(*form, 6);
    ASSERT_GT(row, 0);
    form->Grid()->GotoCell(skcAttach, row);
    std::vector<double> widths;
    int cols = 0;
    WhenModalShown<TFrmBeSel>([&](TFrmBeSel &sel) {
        ASSERT_EQ(sel.ListView->topLevelItemCount(), 2);
        // 掘削(軟岩) takes its kinds from the common work code's row.
        EXPECT_FALSE(sel.ListView->topLevelItem(0)->data(0, Qt::UserRole).toBool());
        // The mark is on the second format for this row, where the row of 掘削(土砂) had it on the
        // first.
        EXPECT_TRUE(sel.ListView->topLevelItem(1)->data(0, Qt::UserRole).toBool());
        sel.ListView->setCurrentItem(sel.ListView->topLevelItem(1));
        WhenModalShown<TFrmBeEdit>([&](TFrmBeEdit &designer) {
            TSheet &s = *designer.Grid()->Sheet();
            cols = s.GetColCount();
            // Starts two columns before the change of width: columns 20 and 21 have 8.38 and
            // columns 22 to 25 have 4, which gives the six values expected below.
            for (int c = 20; c <= cols; ++c)
                widths.push_back(double(s.GetColRecord(c, 0)->Size));
            designer.close();
        });
        sel.OkButton->click();
    });
    CommandGuard().Clear();
    form->MIAttachNew->trigger();
    EXPECT_EQ(cols, 25);
    EXPECT_EQ(widths, (std::vector<double>{8.38, 8.38, 4, 4, 4, 4}));
    script->answers = {MsgAnswer::No};
    form->close();
}

TEST_P(FrmSkEditTest, ClosingTheDesignerAfterAnEditAsksAndNoKeepsTheStoredText)
{
    auto form = Open();
    const int row = RowOf(*form, 5);
    form->Grid()->GotoCell(skcAttach, row);
    QString before, after;
    WhenModalShown<TFrmBeSel>([&](TFrmBeSel &sel) {
        sel.ListView->setCurrentItem(sel.ListView->topLevelItem(0));
        WhenModalShown<TFrmBeEdit>([&](TFrmBeEdit &designer) {
            // Kept from the first opening, before an edit, as the text that must still be stored
            // after No.
            before = designer.Record().AttaCont;
            designer.close(); // unchanged: no question
            EXPECT_TRUE(script->shown.empty());
        });
        sel.OkButton->click();
    });
    CommandGuard().Clear();
    form->MIAttachNew->trigger();
    WhenModalShown<TFrmBeEdit>([&](TFrmBeEdit &designer) {
        TDesignGrid *g = designer.Grid();
        EXPECT_TRUE(ActivateWindow(designer));
        g->setFocus();
        g->GotoCell(2, 4);
        QTest::keyClicks(g, QStringLiteral("12"));
        QTest::keyClick(g, Qt::Key_Return);
        // One edit, two attempts to close: Cancel keeps the designer and its change, No closes it
        // and drops the change. This is where the two messages counted at the end come from.
        script->answers = {MsgAnswer::Cancel};
        designer.close();
        EXPECT_TRUE(designer.isVisible());
        script->answers = {MsgAnswer::No};
        designer.close();
        EXPECT_FALSE(designer.isVisible());
        // Loaded again from the database, as the designer's own record would not prove what is
        // stored.
        after = LoadAttachRecord(db, designer.Record().AttaCode)->AttaCont;
    });
    CommandGuard().Clear();
    form->MIAttachEdit->trigger();
    ASSERT_EQ(script->shown.size(), 2u);
    EXPECT_EQ(script->shown[0].text, U("データは更新されています。保存しますか？"));
    EXPECT_EQ(after, before);
    script->answers = {MsgAnswer::No};
    form->close();
}

// The sample database is registered as an embedded SQLite database.
INSTANTIATE_TEST_SUITE_P(Db, FrmSkEditTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace

namespace {

using namespace zq;
using namespace zqtest;
// The breakdown table of an item's 代価表 opened from the summary table: a line's class taken
// from the grid of the breakdown master and saved by the shortcut; the summary table hears OK.
class FrmUkEditTest : public SummaryWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    // Builds a tree of five nodes, one below the other, with item 100 of 10 m2 at the end, and
    // gives it a price breakdown of one line. The breakdown master gets two classes for the code
    // Z1, the code that the line carries in %zcd, so that there is something to choose from.
    void SetUp() override
    {
        SummaryWorkTest::SetUp();
        TTblSKM(&Db()).CreateTable();
        TTblUKM(&Db()).CreateTable();
        TTblARM(&Db()).CreateTable();
        Row(work, 1, 0, 0, 0, "河川", 0, kTallied);
        Row(work, 2, 1, 1, 0, "工事", 0, kTallied);
        Row(work, 3, 2, 2, 0, "工種A", 0, kTallied);
        Row(work, 4, 3, 3, 0, "種別A", 0, kTallied);
        Row(work, 100, 4, 4, 0, "細別A", 0, kTallied);
        Set<TTblTRW>(100, {{trwMSYOTANI, U("m2")}, {trwKONKCALCNUM, 10.0}});
        Sheet(work, 200, 100, skPriceBreakdown, "代価", 1);
        // The head row has level 0 and no parent and states the basis, 1 m2. The line below it has
        // 0.5 m3 of concrete for that basis.
        Material(1000, 200, 0, Block({{"%unt", "m2"}, {"%per", "1"}}), 0,
                 {{tlwTANSLISTLEVEL, 0}, {tlwPARENTNO, 0}});
        Material(1001, 200, 0, Block({{"%unt", "m3"}, {"%zcd", "Z1"}}), 0.5,
                 {{tlwTANSLISTNAME, U("生コンクリート")}});
        TTblUKM t(&Db());
        t.Open();
        for (const char *order : {"000001000010", "000001000020"}) {
            t.Append();
            const QVariantList v{U("Z1"),   U(order),  0,        U("20000101"), U("20991231"),
                                 QString(), U("m3"),   1,        U("構造物"),   U(order).right(2),
                                 QString(), QString(), QString()};
            // The values are listed in the order of the table's fields, since the index in v is
            // also the field number. The last two digits of the order number serve as the second
            // class, 10 or 20.
            for (int i = 0; i < v.size(); ++i)
                t.SetVariant(i, v[i]);
            t.Post();
        }
    }
    MessageScript script;
    TVstNodes nodes;
    TVstDisp disp{nodes, db};
};

TEST_P(FrmUkEditTest, ALinesClassIsPickedAndSavedAndTheSummaryHearsOk)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    TFrmSkEdit summary(db);
    summary.Setup(disp);
    // Data starts at grid row 2, and two rows of the table come before item 100; the next line
    // checks this.
    const int row = 4;
    ASSERT_EQ(summary.Model().RowAt(row)->TreeNo, 100);
    // Setting the cell chooses the item, since the breakdown command works on the current row.
    summary.Grid()->GotoCell(skcBreakdown, row);
    // The checks inside the lambda do not run if the breakdown table never opens; this flag keeps
    // the test from passing in that case.
    bool shown = false;
    WhenModalShown<TFrmUkEdit>([&](TFrmUkEdit &form) {
        shown = true;
        EXPECT_EQ(form.PnlPer->text(),
                  summary.Model().RowAt(row)->ClassObj.TotalText.trimmed() + U("m2当り"));
        ASSERT_EQ(form.Model().Rows.size(), 1u);
        // The line's whole quantity is 0.5 m3 per 1 m2 times the item's 10 m2, which is 5.
        EXPECT_EQ(form.Model().Rows[0]->WholeText, U("5"));
        form.Grid()->GotoCell(ukcClass2, 2);
        WhenModalShown<TFrmUkN1>([](TFrmUkN1 &dialog) {
            EXPECT_EQ(dialog.Listing().Rows.size(), 2u);
            // Grid row 3 is the second class, the one with order number 000001000020, hence the 20
            // in the cell and in the key checked below.
            dialog.Grid()->GotoCell(2, 3);
            dialog.BtnSelect->click();
        });
        CommandGuard().Clear();
        form.MIClassSelect->trigger();
        EXPECT_EQ(form.Model().Rows[0]->Cell(ukcClass2), U("20"));
        CommandGuard().Clear();
        form.MISave->trigger();
        EXPECT_FALSE(form.SaveEnabled());
        form.close();
    });
    CommandGuard().Clear();
    summary.MIBreakdownEdit->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(summary.SaveEnabled()); // the summary row changed
    TXMLTag doc;
    doc.SetTagText(GetText<TTblTLW>(1001, tlwTANSLISTSANSIKI));
    TSkbObj k;
    ReadClassBlock(doc, k);
    EXPECT_EQ(k.ClassKey, U("Z1,000001000020,0"));
    EXPECT_EQ(k.Text(2), QStringList{U("20")});
    script->answers = {MsgAnswer::No};
    summary.close();
}

TEST_P(FrmUkEditTest, ALineIsConnectedToAnAttachedSheetAndTheSummaryCountsTheUse)
{
    {
        // The sheet has to exist before Load and Setup, so that the connecting list has an entry
        // to offer.
        auto t = WorkTable<TTblAHW>(work);
        t->Append();
        t->SetInteger(ahwATTACODE, 5);
        t->SetSmallint(ahwATTAFLAG, 1);
        t->SetInteger(ahwDELCOUNT, 0);
        t->SetString(ahwATTAKUBN, U("010-00030"));
        t->SetString(ahwATTANAME, U("配筋図"));
        t->Post();
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    TFrmSkEdit summary(db);
    summary.Setup(disp);
    const int row = 4;
    // The steps are armed well ahead; they run when the breakdown command is triggered further
    // down.
    WhenModalShown<TFrmUkEdit>([&](TFrmUkEdit &form) {
        form.Grid()->GotoCell(ukcAttach, 2);
        WhenModalShown<TFrmBeSel>([](TFrmBeSel &sel) {
            EXPECT_EQ(sel.windowTitle(), U("別紙－接続"));
            ASSERT_EQ(sel.ListView->topLevelItemCount(), 1);
            sel.ListView->setCurrentItem(sel.ListView->topLevelItem(0));
            sel.OkButton->click();
        });
        CommandGuard().Clear();
        // This action is looked up by its object name, so renaming it breaks the test at run time
        // and not when compiling.
        form.findChild<QAction *>(U("MIAttachConnect"))->trigger();
        EXPECT_EQ(form.Model().Rows[0]->Cell(ukcAttach), U("別紙"));
        EXPECT_EQ(form.Model().Rows[0]->ClassObj.Attachments, QStringList{U("5")});
        EXPECT_TRUE(form.SaveEnabled());
        // Checked before the save: the breakdown table counts the use in the summary's own
        // parameters, so a delete from the summary would find the sheet in use. The attachment is
        // kept as its code in text form, 5.
        EXPECT_GE(summary.Model().Parm.CountAttachmentUses(U("5")), 1);
        CommandGuard().Clear();
        form.MISave->trigger();
        form.close();
    });
    summary.Grid()->GotoCell(skcBreakdown, row);
    CommandGuard().Clear();
    summary.MIBreakdownEdit->trigger();
    TXMLTag doc;
    doc.SetTagText(GetText<TTblTLW>(1001, tlwTANSLISTSANSIKI));
    EXPECT_EQ(ReadAttachmentBlock(doc), QStringList{U("5")});
    script->answers = {MsgAnswer::No};
    summary.close();
}

ZQ_DB_TEST_SUITE(FrmUkEditTest);

} // namespace
