// The general-table settings dialog driven by keys and clicks on an embedded table's record: the
// item count kept within its range, a column formula shown red and stored as typed, merged header
// labels, the rows per page of a paper, the header style with its caption and rows, an empty name
// kept open with its message, and the rounding form that shows only the items' rounding.
#include "calcsheets/ui/FrmLsEditCCG.h"
#include "ZqTest.h"
#include "calcsheets/CalcItem.h"
#include "controls/ui/EditUpDown.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/Labels.h"
#include "foundation/LibCSV.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "sheetgrid/ui/DesignGrid.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;

namespace {

// TCSVList turns the stored text into its fields by position. The tests read them with value(n),
// which gives an empty string past the end, so a short record fails an expectation instead of
// stopping the program.
QStringList Csv(const QString &text)
{
    TCSVList csv;
    csv.SetCSVText(text);
    return csv;
}

class FrmLsEditCCGTest : public ::testing::Test
{
protected:
    // The record gets one row with the sheet's number and a name, but no settings document and no
    // sheet.LsNam. Stored() therefore starts out empty, and a test can tell from LsNam whether OK
    // wrote anything.
    void SetUp() override
    {
        node = NewTrObj(4);
        node->TrNam = QStringLiteral("側溝工");
        sheet.LsNo = 3;
        sheet.LsTyp = skGenericCalc;
        record.SheetRow.AddRow();
        record.SheetRow.SetInteger(slwSUMLISTNO, sheet.LsNo);
        record.SheetRow.SetString(slwLISTNAME, QStringLiteral("側溝"));
    }
    // Each call builds a new dialog over the same node, sheet and record, so a second Open in a
    // test starts from what the first OK stored. Form must derive from TFrmLsEditCCG, because the
    // fixture holds it through that type. A failed ASSERT in here leaves this helper but not the
    // calling test.
    template <class Form = TFrmLsEditCCG> void Open(uint8_t purpose = cpEmbedded)
    {
        form = std::make_unique<Form>(db);
        form->Setup(nullptr, nullptr, node.get(), nullptr, &sheet, &record, purpose, 4);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Types into an edit and leaves it with Tab, as a user does; Japanese comes through the
    // input method.
    static void Type(QLineEdit *edit, const QString &text)
    {
        // With the whole text selected, the first character typed or committed replaces the old
        // text instead of being added to it.
        edit->setFocus();
        edit->selectAll();
        // One character at or above 0x80 is enough to send the whole text as a single commit,
        // since keyClicks is meant for characters that have a key. "集水桝" goes that way, "999" by
        // keys.
        if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
            QTest::keyClicks(edit, text);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(edit, &commit);
        }
        // Leaving the edit matters as much as the typing: the tests look at the corrected count,
        // the red formula or the cut name right after this call, without pressing OK first.
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    void Ok() { QTest::mouseClick(form->BtnOK, Qt::LeftButton); }
    // Reads one value of the %sheetform node in the settings document. No document at all also
    // gives an empty string, so a test that expects an empty value should also check the dialog's
    // result or some value that must be there.
    QString Stored(const QString &name)
    {
        // GetXML is given a column and no row, so the current row has to be set first.
        record.SheetRow.SetRow(0);
        const TXMLTag *doc = record.SheetRow.GetXML(slwSUMLISTSANSIKI);
        if (!doc)
            return QString();
        return doc->ReadString(doc->FindNode(doc->FindRoot(), {QStringLiteral("%sheetform")}),
                               name);
    }
    // isVisibleTo asks whether the edit would show if the form did, but a tab page that is not
    // current still counts as hidden. The rounding form hides the name edits, so the count would
    // be 0 there.
    int VisibleItems() const
    {
        int n = 0;
        for (const auto &k : form->Komk)
            n += k.EdtKomkName->isVisibleTo(form.get()) ? 1 : 0;
        return n;
    }

    zqtest::MessageScript script;
    TDbZQ db; // the record stands in for the work tables
    std::unique_ptr<TTrObj> node;
    TLsObj sheet;
    TCalcItem record;
    // Declared last and so destroyed first, while the db, node, sheet and record handed to it by
    // pointer or reference still exist.
    std::unique_ptr<TFrmLsEditCCG> form;
};

// With no settings document in the record the dialog must fall back on its defaults: one text item
// followed by two value items.
TEST_F(FrmLsEditCCGTest, NewTableShowsTheDefaultItemsAndLabels)
{
    Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("計算書の設定"));
    EXPECT_EQ(VisibleItems(), 3);
    // S is the kind without rounding, so the first item hides its rounding box. It is also the one
    // item here that offers P; the loop below checks that the others do not.
    EXPECT_TRUE(form->Komk[0].rdoKomkTypeS->isChecked());
    EXPECT_TRUE(form->Komk[0].rdoKomkTypeP->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Komk[0].CmbKomkRdTyp->isVisibleTo(form.get()));
    for (int n = 1; n < 3; ++n) {
        const auto &k = form->Komk[size_t(n)];
        EXPECT_EQ(k.EdtKomkName->text(), TLsEditCCG::ItemLetter(n));
        EXPECT_TRUE(k.rdoKomkTypeV->isChecked());
        EXPECT_FALSE(k.rdoKomkTypeP->isVisibleTo(form.get()));
        EXPECT_EQ(k.CmbKomkRdTyp->currentText(), QStringLiteral("四捨五入"));
        EXPECT_EQ(k.CmbKomkRdClm->currentText(), QStringLiteral("小数以下３桁"));
        EXPECT_FALSE(k.EdtKomkVName->isEnabled()) << "only with 小計合計";
    }
    TSheet *labels = form->grdLablGrid->Sheet();
    ASSERT_EQ(labels->GetColCount(), 3);
    ASSERT_EQ(labels->GetRowCount(), 1);
    QString text;
    // Grid columns count from 1 and items from 0, so column 2 is item 1, whose letter is ｂ.
    labels->GetEditText(2, 1, text, true);
    EXPECT_EQ(text, QStringLiteral("ｂ"));
}

TEST_F(FrmLsEditCCGTest, ItemCountIsKeptWithinItsRangeAndOkWritesOnlyTheShownItems)
{
    Open();
    const struct
    {
        const char *typed;
        // 30 is cut to the upper limit of 24 and 2 is raised to the lower limit of 3. The letters
        // come after the 2, when the count is already 3. The 5 stands last because the clicks
        // below start from it.
        int shown;
    } cases[] = {{"30", 24}, {"2", 3}, {"abc", 3}, {"5", 5}};
    for (const auto &c : cases) {
        Type(form->EdtColCount->Edit(), QString::fromLatin1(c.typed));
        EXPECT_EQ(VisibleItems(), c.shown) << c.typed;
        EXPECT_EQ(form->EdtColCount->Text(), QString::number(c.shown)) << c.typed;
        // The label grid must follow the count too, with one column for each shown item.
        EXPECT_EQ(form->grdLablGrid->Sheet()->GetColCount(), c.shown) << c.typed;
    }
    // A burst of up-down clicks is applied once, after the pause.
    form->EdtColCount->Click(TUDBtnType::btNext);
    form->EdtColCount->Click(TUDBtnType::btNext);
    // Straight after two clicks the items are still the old five; the wait below then sees 5 + 2 =
    // 7.
    EXPECT_EQ(VisibleItems(), 5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return VisibleItems() == 7; }));
    // Going from 7 down to 6 hides an item that was on show a moment ago. That item has index 6,
    // so %cols_6 must be missing while %cols_5, the sixth item, is there.
    Type(form->EdtColCount->Edit(), QStringLiteral("6"));
    Ok();
    ASSERT_EQ(form->result(), 1);
    EXPECT_FALSE(Stored(QStringLiteral("%cols_5")).isEmpty());
    EXPECT_TRUE(Stored(QStringLiteral("%cols_6")).isEmpty()) << "hidden items are not stored";
    // Field 2 of %sheet holds the item count.
    EXPECT_EQ(Csv(Stored(QStringLiteral("%sheet"))).value(2), QStringLiteral("6"));
}

TEST_F(FrmLsEditCCGTest, ColumnFormulaShowsRedWhenInvalidAndIsStoredAsTyped)
{
    Open();
    // A new table has three items, so a fourth must be added before Komk[3] is on show.
    Type(form->EdtColCount->Edit(), QStringLiteral("4"));
    QLineEdit *formula = form->Komk[3].EdtKomkCalc;
    const struct
    {
        const char *typed;
        // The check looks at how the formula is built, not at its value: b/(c-c) would divide by
        // zero and still passes, while b* lacks an operand. The invalid text comes last so that it
        // is the one standing when OK is pressed.
        bool invalid;
    } cases[] = {{"b*c", false}, {"b/(c-c)", false}, {"", false}, {"b*", true}};
    for (const auto &c : cases) {
        Type(formula, QString::fromLatin1(c.typed));
        EXPECT_EQ(form->FormulaShownInvalid(3), c.invalid) << c.typed;
        // Red text and FormulaShownInvalid must agree, so both are compared with the same flag.
        EXPECT_EQ(formula->palette().color(QPalette::Text) == QColor(255, 0, 0), c.invalid)
            << c.typed;
    }
    // "なし" from the kind box, no digits.
    QComboBox *kind = form->Komk[1].CmbKomkRdTyp;
    kind->setFocus();
    // The loop needs なし to lie below the default 四捨五入 in the list, because it moves by the Down
    // key alone.
    while (kind->currentText() != QStringLiteral("なし"))
        QTest::keyClick(kind, Qt::Key_Down);
    Ok();
    // An invalid formula is marked but does not stop OK.
    ASSERT_EQ(form->result(), 1);
    // In a %cols_ value, field 4 is the formula and field 2 the rounding kind, with -1 for なし.
    EXPECT_EQ(Csv(Stored(QStringLiteral("%cols_3"))).value(4), QStringLiteral("b*"));
    EXPECT_EQ(Csv(Stored(QStringLiteral("%cols_1"))).value(2), QStringLiteral("-1"));
}

TEST_F(FrmLsEditCCGTest, MergedLabelsAreStoredOnceAndDissolveAgain)
{
    Open();
    // The button with id 2 gives the label grid two header rows, which a block two rows high
    // needs.
    QTest::mouseClick(form->HdLines->button(2), Qt::LeftButton);
    ASSERT_EQ(form->grdLablGrid->Sheet()->GetRowCount(), 2);
    TDesignGrid *grid = form->grdLablGrid;
    grid->setFocus();
    grid->GotoCell(2, 1);
    // Composed into the cell through the input method and left with Enter.
    QInputMethodEvent preedit(QStringLiteral("えんちょう"), {});
    // The composing text goes to the grid itself, which has no cell edit open yet. The commit and
    // the Enter key go to whatever widget has the focus by then, as real input would.
    QApplication::sendEvent(grid, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("延長"));
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Focus and cell are set again, so that the selection starts at (2,1) wherever Enter left
    // them. Shift+Right and Shift+Down then stretch it to columns 2 to 3 and rows 1 to 2.
    grid->setFocus();
    grid->GotoCell(2, 1);
    QTest::keyClick(grid, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    // The caption names what a click would do to the current selection, so it changes once the
    // cells are merged.
    EXPECT_EQ(form->BtnCellMerge->text(), QStringLiteral("セル連結"));
    QTest::mouseClick(form->BtnCellMerge, Qt::LeftButton);
    EXPECT_EQ(form->BtnCellMerge->text(), QStringLiteral("連結解除"));
    // It starts as the single cell, so the comparison fails if no merged area is reported.
    TGridRect area{2, 1, 2, 1};
    grid->Sheet()->GetMergeRect(2, 1, area);
    EXPECT_EQ(area, (TGridRect{2, 1, 3, 2}));
    Ok();
    ASSERT_EQ(form->result(), 1);
    // After the text come the extra columns and rows that the label covers: columns 2 to 3 and
    // rows 1 to 2 give 1 and 1.
    EXPECT_EQ(Csv(Stored(QStringLiteral("%cell_2-1"))),
              (QStringList{QStringLiteral("延長"), QStringLiteral("1"), QStringLiteral("1")}));
    // The other three cells of the block have no entry of their own.
    for (const char *inside : {"%cell_3-1", "%cell_2-2", "%cell_3-2"})
        EXPECT_TRUE(Stored(QString::fromLatin1(inside)).isEmpty()) << inside;

    Open();
    // This is the corner farthest from the cell that holds the text; the merge must be recognised
    // from any cell tried inside it, and undone as a whole.
    form->grdLablGrid->GotoCell(3, 2);
    form->grdLablGrid->setFocus();
    EXPECT_EQ(form->BtnCellMerge->text(), QStringLiteral("連結解除"));
    QTest::mouseClick(form->BtnCellMerge, Qt::LeftButton);
    EXPECT_EQ(form->BtnCellMerge->text(), QStringLiteral("セル連結"));
    Ok();
    // The text stays in its first cell and the two span fields are gone.
    EXPECT_EQ(Csv(Stored(QStringLiteral("%cell_2-1"))), QStringList{QStringLiteral("延長")});
}

TEST_F(FrmLsEditCCGTest, PaperGivesItsRowsPerPage)
{
    Open();
    const struct
    {
        // The first two numbers are button ids. The pairs 1/0 and 0/1 both give 25, but clicking
        // from one to the other passes through 0/0, whose row count is 15.
        int paper, orientation, rows;
    } cases[] = {{1, 1, 40}, {0, 0, 15}, {1, 0, 25}, {0, 1, 25}};
    for (const auto &c : cases) {
        QTest::mouseClick(form->Papers->button(c.paper), Qt::LeftButton);
        QTest::mouseClick(form->Orientations->button(c.orientation), Qt::LeftButton);
        EXPECT_EQ(form->EdtRowCount->Text(), QString::number(c.rows));
    }
    // The paper is chosen before the typing because choosing one sets the row count and would
    // replace a typed value.
    QTest::mouseClick(form->Papers->button(1), Qt::LeftButton);
    Type(form->EdtRowCount->Edit(), QStringLiteral("999"));
    Ok();
    const QStringList page = Csv(Stored(QStringLiteral("%sheet")));
    EXPECT_EQ(page.value(10), QStringLiteral("8"));
    // Field 12 is the row count: the 999 typed is stored as 90.
    EXPECT_EQ(page.value(12), QStringLiteral("90"));
}

TEST_F(FrmLsEditCCGTest, EmptyNameKeepsTheDialogOpenAndStoresNothing)
{
    Open();
    // The name edit sits on this page, and a widget on a hidden page cannot take the keyboard
    // focus.
    form->Tabs->setCurrentWidget(form->TabSheetInfo);
    // A single full-width space is not an empty string, yet it must count as no name.
    Type(form->EdtListName, QStringLiteral("　"));
    // This second change gives OK something to write, so the empty %sheet below shows that the
    // refusal came before any storing.
    Type(form->EdtColCount->Edit(), QStringLiteral("8"));
    Ok();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, kNameRequired);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->EdtListName->hasFocus());
    EXPECT_TRUE(Stored(QStringLiteral("%sheet")).isEmpty());
    EXPECT_EQ(sheet.LsNam, QString());
    // The same dialog is put right and accepted, so a refused OK leaves it usable.
    Type(form->EdtListName, QStringLiteral("集水桝"));
    Ok();
    EXPECT_EQ(form->result(), 1);
    EXPECT_EQ(sheet.LsNam, QStringLiteral("集水桝"));
}

// The name stops at what LISTNAME keeps (40 bytes, a full-width character two), with a word for
// the part cut, so that the sheet keeps the name shown.
TEST_F(FrmLsEditCCGTest, NameStopsAtWhatItsColumnKeeps)
{
    Open();
    form->Tabs->setCurrentWidget(form->TabSheetInfo);
    // 25 characters take 50 bytes, so the last five are cut and 20 remain. The message comes on
    // leaving the edit, before OK.
    Type(form->EdtListName, QString(25, u'桝'));
    EXPECT_EQ(form->EdtListName->text(), QString(20, u'桝'));
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_TRUE(script->shown[0].text.contains(QStringLiteral("入りきらない部分")));
    Ok();
    EXPECT_EQ(form->result(), 1);
    EXPECT_EQ(sheet.LsNam, QString(20, u'桝'));
}

TEST_F(FrmLsEditCCGTest, HeaderStyleShowsItsCaptionAndItsRows)
{
    Open();
    form->Tabs->setCurrentWidget(form->TabSheetInfo);
    QString level = GetLevelNames().at(node->TrLvl);
    // Half-width and full-width spaces are removed from the level name, since the caption is
    // expected without them.
    level.remove(u' ').remove(u'　');
    const struct
    {
        int style;
        QString caption;
        // Style 1 comes first because the dialog opens on style 0; that way each click is a real
        // change. One of the two name rows is shown at a time.
        bool nameRow, saibRow;
    } cases[] = {{1, level + QStringLiteral("名"), false, true},
                 {0, QStringLiteral("規定帳票名称"), true, false}};
    EXPECT_EQ(form->EdtHStyle->text(), QStringLiteral("規定帳票名称"));
    EXPECT_TRUE(form->EdtHStyle->isReadOnly());
    for (const auto &c : cases) {
        QTest::mouseClick(form->HStyles->button(c.style), Qt::LeftButton);
        EXPECT_EQ(form->EdtHStyle->text(), c.caption) << c.style;
        EXPECT_EQ(form->PnlListName->isVisibleTo(form.get()), c.nameRow) << c.style;
        EXPECT_EQ(form->PnlSaibName->isVisibleTo(form.get()), c.saibRow) << c.style;
    }
    // The loop ended on style 0, which hides the row with EdtSaibName, so style 1 is chosen again
    // before typing there.
    QTest::mouseClick(form->HStyles->button(1), Qt::LeftButton);
    Type(form->EdtSaibName, QStringLiteral("側溝工"));
    Ok();
    record.SheetRow.SetRow(0);
    const TXMLTag *doc = record.SheetRow.GetXML(slwSUMLISTSANSIKI);
    ASSERT_TRUE(doc);
    // This value lies under %bltpna, not under the %sheetform node that Stored() reads, so the
    // document is read directly.
    EXPECT_EQ(doc->ReadInteger(doc->FindNode(doc->FindRoot(), {QStringLiteral("%bltpna")}),
                               QStringLiteral("%cdefna")),
              1);
}

TEST_F(FrmLsEditCCGTest, RoundingFormShowsOnlyNumberNameAndRounding)
{
    Open();
    Type(form->EdtColCount->Edit(), QStringLiteral("4"));
    // The normal dialog first stores four items with the third turned into text, which the
    // rounding form then has to respect.
    QTest::mouseClick(form->Komk[2].rdoKomkTypeS, Qt::LeftButton);
    Ok();
    ASSERT_EQ(form->result(), 1);

    Open<TFrmMarumeLsCCG>(cpRounding);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("丸め設定"));
    EXPECT_FALSE(form->Tabs->isTabVisible(form->Tabs->indexOf(form->TabSheetInfo)));
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "a fixed size";
    for (int n = 0; n < 4; ++n) {
        const auto &k = form->Komk[size_t(n)];
        EXPECT_TRUE(k.LblKomkName->isVisibleTo(form.get()));
        EXPECT_FALSE(k.EdtKomkName->isVisibleTo(form.get()));
        EXPECT_FALSE(k.PnlLSFieldKomkType->isVisibleTo(form.get()));
        EXPECT_FALSE(k.PnlLSFieldKomkCalc->isVisibleTo(form.get()));
        EXPECT_FALSE(k.PnlLSFieldKomkVName->isVisibleTo(form.get()));
        // Item 0 is text by default and item 2 was made so above. Text has nothing to round, so
        // items 1 and 3 alone show a rounding box.
        const bool text = n == 0 || n == 2;
        EXPECT_EQ(k.CmbKomkRdTyp->isVisibleTo(form.get()), !text) << n;
    }
    QComboBox *kind = form->Komk[1].CmbKomkRdTyp;
    kind->setFocus();
    // One step down from the default 四捨五入 is 切り捨て, stored as 1.
    QTest::keyClick(kind, Qt::Key_Down);
    Ok();
    ASSERT_EQ(form->result(), 1);
    EXPECT_EQ(Csv(Stored(QStringLiteral("%cols_1"))).value(2), QStringLiteral("1")); // 切り捨て
    // Field 1 is the item's kind. The rounding form does not show it, so OK must carry it over
    // unchanged.
    EXPECT_EQ(Csv(Stored(QStringLiteral("%cols_2"))).value(1), QStringLiteral("1"));
}

} // namespace

TEST_F(FrmLsEditCCGTest, AFormulaReachedByClickOrTabKeepsTheFocusForTyping)
{
    Open();
    Type(form->EdtColCount->Edit(), QStringLiteral("4"));
    const auto &d = form->Komk[3];
    // Kept to show later that the keys went into the formula and did not replace the name in the
    // same item.
    const QString name = d.EdtKomkName->text();
    // From another item's row a click goes into d's formula; the item grid follows to d.
    form->Komk[1].EdtKomkName->setFocus();
    QTest::mouseClick(d.EdtKomkCalc, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), d.EdtKomkCalc);
    // Item 3 is grid column 4, as the grid counts from 1.
    EXPECT_EQ(form->grdKomkGrid->Col(), 4);
    // The keys go to the focused widget, not straight to the formula, so a focus taken away by the
    // grid's move would show up as missing text.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("b*c"));
    EXPECT_EQ(d.EdtKomkCalc->text(), QStringLiteral("b*c"));
    EXPECT_EQ(d.EdtKomkName->text(), name);
    // Tab from the digits of c's rounding goes on into c's formula.
    form->Komk[2].CmbKomkRdClm->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->Komk[2].EdtKomkCalc);
}
