// The figure sheet editor driven by mouse and keys: a click on the 算式 cell opens the figure
// dialog, its 変　更 writes the row and the foot total, the rows are stored in the embedding
// item and come back in a fresh editor; paste into an open cell editor, links on the foot.
#include "../../controls/ui/GridTestUtil.h"
#include "../../mainwindow/ui/WhenModal.h"
#include "GuiWait.h"
#include "ZqTest.h"

#include "calcsheets/CalcItem.h"
#include "database/DesignTables.h"
#include "foundation/CommandGuard.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "tablesheets/ui/FrmCalF.h"
#include "tablesheets/ui/FrmFigr.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;
using namespace Qt::StringLiterals;

namespace {

struct TEmbedded
{
    calcsheets::TCalcItem item;
    MessageScript messages;

    explicit TEmbedded(int kind)
    {
        item.Sheet.LsTyp = kind;
        item.Sheet.LsNo = 5;
        item.Sheet.LsNam = QStringLiteral("路体盛土");
        item.SheetRow.AddRow();
        item.SheetRow.SetInteger(slwSUMLISTNO, 5);
        item.SheetRow.SetString(slwLISTNAME, QStringLiteral("盛土図形"));
    }
};

QString Entry(TFrmCalF &form, int col, int row)
{
    QString text;
    form.WorkGrid()->Sheet()->GetEditText(col, row, text, false);
    return text;
}

QString FootTotal(TFrmCalF &form)
{
    const TLnkCellObj *link = form.WorkGrid()->Sheet()->GetLnkCellList()->FindLink(1, QString());
    return link && link->Cell ? link->Cell->DisplayText(0).trimmed() : QString();
}

// Rows in use as "算式|quantity|remarks".
QStringList Dump(TFrmCalF &form)
{
    TSheet &work = *form.WorkGrid()->Sheet();
    QStringList out;
    for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r)
        if (RowInUse(work, r))
            out << Entry(form, 3, r) + u'|' + work.GetCell(4, r, 2)->DisplayText(0).trimmed() +
                       u'|' + Entry(form, 5, r);
    return out;
}

// Keys go to the dialog once it is the active window.
void ActivateDialog(TFrmFigr &dialog)
{
    EXPECT_TRUE(WaitUntil([&] {
        dialog.activateWindow();
        return dialog.isActiveWindow();
    }));
}

// Chooses the trapezoid in the open dialog and types A, B, C, 延長 and ヶ所数.
void TypeTrapezoid(TFrmFigr &dialog, const QStringList &dims)
{
    ActivateDialog(dialog);
    dialog.CmbFig->setCurrentIndex(fkTrapezoid);
    dialog.DesignGrid->setFocus();
    dialog.DesignGrid->GotoCell(2, 2);
    for (const QString &dim : dims) {
        Type(dim);
        Key(Qt::Key_Return);
    }
}

class FrmCalFTest : public ::testing::Test
{
protected:
    void SetUp() override { CommandGuard().Clear(); }
    void TearDown() override { CommandGuard().Clear(); }
};

} // namespace

TEST_F(FrmCalFTest, ClickOnTheFormulaCellOpensTheDialogAndItsOKWritesTheRow)
{
    TEmbedded e(0x443000);
    QStringList typed;
    {
        TFrmCalF form(nullptr);
        form.SetupEmbedded(e.item);
        ShowActive(form, {1100, 640});
        QString shownQuantity;
        WhenModalShown<TFrmFigr>([&](TFrmFigr &dialog) {
            EXPECT_EQ(dialog.LblSury->text(), u"体  積(m3)");
            TypeTrapezoid(dialog, {u"1.5"_s, u"2.5"_s, u"0.8"_s, u"10"_s, u"2"_s});
            shownQuantity = dialog.EdtSury->text().trimmed();
            QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
        });
        ClickCell(*form.WorkGrid(), 3, 2);
        ASSERT_TRUE(WaitUntil([&] { return !Entry(form, 4, 2).isEmpty(); }));
        EXPECT_FALSE(shownQuantity.isEmpty());
        // (1.5 + 2.5) x 0.8 / 2 = 1.6 a metre, x 10 x 2.
        EXPECT_EQ(Entry(form, 4, 2), u"32");
        const QString text = Entry(form, 3, 2);
        EXPECT_TRUE(text.contains(u"1.6"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"32"_s)) << text.toStdString();
        const QString rowShown = form.WorkGrid()->Sheet()->GetCell(4, 2, 2)->DisplayText(0);
        EXPECT_EQ(FootTotal(form), rowShown.trimmed());
        EXPECT_TRUE(form.IsModified());
        typed = Dump(form);
        ASSERT_EQ(typed.size(), 1);
        form.SaveData();
    }
    ASSERT_EQ(e.item.CalcRows.Count(), 1);
    e.item.CalcRows.SetRow(0);
    EXPECT_TRUE(e.item.CalcRows.GetString(clwCALCLISTSANSIKI).contains(u"台　形"_s));
    EXPECT_EQ(double(e.item.CalcRows.GetFloat(clwCALCLISTNUM1)), 32.0);
    e.item.SheetRow.SetRow(0);
    EXPECT_EQ(double(e.item.SheetRow.GetFloat(slwSUMLISTNUM1)), 32.0);

    TFrmCalF again(nullptr);
    again.SetupEmbedded(e.item);
    EXPECT_EQ(Dump(again), typed);
}

TEST_F(FrmCalFTest, CancelLeavesTheRowEmptyAndSpaceOpensTheDialogAgain)
{
    TEmbedded e(0x454000);
    TFrmCalF form(nullptr);
    form.SetupEmbedded(e.item);
    ShowActive(form, {1100, 640});
    int opened = 0;
    WhenModalShown<TFrmFigr>([&](TFrmFigr &dialog) {
        ++opened;
        EXPECT_EQ(dialog.CmbFig->count(), 5); // no obelisk on an area sheet
        QTest::mouseClick(dialog.BtnCancel, Qt::LeftButton);
    });
    ClickCell(*form.WorkGrid(), 3, 2);
    ASSERT_TRUE(WaitUntil([&] { return opened == 1 && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(Dump(form).isEmpty());
    WhenModalShown<TFrmFigr>([&](TFrmFigr &dialog) {
        ++opened;
        ActivateDialog(dialog);
        dialog.CmbFig->setCurrentIndex(fkRectangle);
        dialog.DesignGrid->setFocus();
        dialog.DesignGrid->GotoCell(2, 2);
        for (const char *dim : {"2", "3.5", "1"}) {
            Type(QString::fromUtf8(dim));
            Key(Qt::Key_Return);
        }
        QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
    });
    // The cursor stayed on the cell: Space asks only once the editor left that column.
    form.WorkGrid()->GotoCell(2, 2);
    form.WorkGrid()->GotoCell(3, 2);
    ASSERT_TRUE(WaitUntil([&] { return opened == 2 && !Entry(form, 4, 2).isEmpty(); }));
    EXPECT_EQ(Entry(form, 4, 2), u"7");
}

// Paste while a cell is being edited goes into the cell editor only: nothing is deleted from
// what was typed and no row changes.
TEST_F(FrmCalFTest, PasteIntoAnOpenCellEditorOnlyInsertsTheText)
{
    TEmbedded e(0x443000);
    TFrmCalF form(nullptr);
    form.SetupEmbedded(e.item);
    ShowActive(form, {1100, 640});
    TDesignGrid *grid = form.WorkGrid();
    grid->setFocus();
    grid->GotoCell(5, 2);
    Type(u"abc"_s);
    ASSERT_TRUE(grid->EditorMode());
    Key(Qt::Key_Home);
    QApplication::clipboard()->setText(u"XY"_s);
    form.MIPaste->trigger();
    ASSERT_TRUE(grid->EditorMode());
    Key(Qt::Key_Return);
    EXPECT_EQ(Entry(form, 5, 2), u"XYabc");
}

// A stored link on the foot ("<column>-合計") comes back on the foot's total value row, where
// the sheet's own total link is, whichever row the option puts it on.
TEST_F(FrmCalFTest, FootLinksComeBackOnTheTotalValueRow)
{
    for (const int numPosition : {0, 1}) {
        SCOPED_TRACE(numPosition);
        const int saved = GlobalSettings.BasicNumPosition;
        GlobalSettings.BasicNumPosition = numPosition;
        const auto restore = qScopeGuard([saved] { GlobalSettings.BasicNumPosition = saved; });
        TEmbedded e(0x443000);
        e.item.Links.AddLink(1, u"総量"_s, nullptr, QString(), QString(), u"D-合計"_s);
        e.item.Links.AddLink(5, u"外部"_s, nullptr, QString(), u"Sheet1"_s, u"D-合計"_s);
        TFrmCalF form(nullptr);
        form.SetupEmbedded(e.item);
        TLnkCellList &links = *form.WorkGrid()->Sheet()->GetLnkCellList();
        const TLnkCellObj *own = links.FindLink(1, QString());
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->Name, u"総量");
        const TLnkCellObj *outer = links.FindLink(5, u"外部"_s);
        ASSERT_NE(outer, nullptr);
        EXPECT_EQ(outer->Cell, own->Cell);
        EXPECT_EQ(form.Table.Roles.RowTotCur, numPosition == 0 ? 4 : 3);
    }
}
