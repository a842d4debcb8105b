// The free-form editor offscreen: a standard form embedded in a formula sheet stores its layout
// and links in the item and shows them again, a link outside the sheet is kept and said, the
// form commands (import of a file that is missing, export, print area, sizes) and the folder form.
#include "../../controls/ui/GridTestUtil.h"
#include "../../mainwindow/ui/WhenModal.h"
#include "ZqTest.h"

#include "calcsheets/CalcItem.h"
#include "controls/ui/VistaDialog.h"
#include "database/DesignTables.h"
#include "foundation/Cp932.h"
#include "foundation/XMLTag.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/DesignTool.h"
#include "tablesheets/ui/FrmFree.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

QString Entry(TSheet &s, int col, int row)
{
    const TCellObj *cell = s.CellForWrite(col, row);
    return cell->HasFormula(0) ? QStringLiteral("=") + s.FormulaText(cell, 0) : cell->Texts[0];
}

QStringList Links(const TLnkCellList &links)
{
    QStringList out;
    for (const auto &l : links)
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(l->Kind)
                   .arg(l->Name, l->Value, l->Position,
                        l->Cell ? QStringLiteral("cell") : QStringLiteral("-"));
    return out;
}

struct TStandardItem
{
    calcsheets::TCalcItem item;
    TStandardItem()
    {
        item.Sheet.LsTyp = SetSheetKindVariant(skFreeForm, kFreeFormStandard);
        item.Sheet.LsNam = QStringLiteral("数量表");
        item.SheetRow.AddRow();
        item.SheetRow.SetInteger(slwSUMLISTNO, 7);
        item.Links.AddLink(5, QStringLiteral("幅"), nullptr, QString(), QString(),
                           QStringLiteral("B-3"));
        item.Links.AddLink(5, QStringLiteral("遠い"), nullptr, QStringLiteral("7"), QString(),
                           QStringLiteral("Z-99"));
    }
};

TEST(FrmFree, StandardFormKeepsItsLayoutAndLinksInTheItemAndAnOutsideLinkWithoutACell)
{
    MessageScript messages;
    TStandardItem host;
    {
        TFrmFree form(nullptr);
        form.SetupEmbedded(host.item);
        TSheet &work = *form.WorkGrid()->Sheet();
        EXPECT_EQ(work.GetColCount(), 16);
        EXPECT_EQ(work.GetRowCount(), 64);
        EXPECT_FALSE(form.WorkGrid()->GetReadOnly());
        EXPECT_TRUE(form.DesignBook->DesignMode());
        EXPECT_EQ(form.windowTitle(), QStringLiteral("フリーフォーム（標準タイプ） － 数量表"));
        // The far link stays, without a cell, and the load says so.
        EXPECT_EQ(form.OutsideLinks(), QStringList{QStringLiteral("Z-99")});
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_TRUE(messages->shown[0].text.contains(QStringLiteral("Z-99")));
        EXPECT_EQ(Links(*work.GetLnkCellList()),
                  (QStringList{"5|幅||B-3|cell", "5|遠い|7|Z-99|-"}));
        work.SetEntryText(2, 3, QStringLiteral("12.5"), false);
        work.SetEntryText(3, 3, QStringLiteral("=B3*2"), false);
        work.SetEntryText(1, 1, QStringLiteral("表題"), false);
        work.CellForWrite(1, 1)->HAlign = CellCode::HaCenterAcross;
        work.MergeCells(1, 1, 0, 2);
        form.SaveData();
        EXPECT_TRUE(form.FSaved);
    }
    EXPECT_EQ(Links(host.item.Links), (QStringList{"5|幅|12.5|B-3|-", "5|遠い|7|Z-99|-"}));
    const TXMLTag *doc = host.item.SheetRow.GetXML(slwSUMLISTSANSIKI);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->GetTagText().contains(QStringLiteral("%celldata")));

    TFrmFree again(nullptr);
    again.SetupEmbedded(host.item);
    TSheet &work = *again.WorkGrid()->Sheet();
    EXPECT_EQ(Entry(work, 2, 3), QStringLiteral("12.5"));
    EXPECT_EQ(Entry(work, 3, 3), QStringLiteral("=B3*2"));
    TGridRect merged{1, 1, 1, 1};
    work.GetMergeRect(1, 1, merged);
    EXPECT_EQ(merged, (TGridRect{1, 1, 3, 1}));
    EXPECT_EQ(Links(*work.GetLnkCellList()),
              (QStringList{"5|幅|12.5|B-3|cell", "5|遠い|7|Z-99|-"}));
}

// A form drawn by hand, shown as a person sees it: ZQ_PICTURES names a folder for its picture,
// ZQ_PICTURE_FONT a point size.
TEST(FrmFree, DrawnFormShowsInDesignModeWithTheFormCommands)
{
    MessageScript messages;
    if (const int points = qEnvironmentVariableIntValue("ZQ_PICTURE_FONT"))
        QApplication::setFont(QFont(QApplication::font().family(), points));
    const auto restore = qScopeGuard([] { QApplication::setFont(QFont()); });
    TStandardItem host;
    TFrmFree form(nullptr);
    form.SetupEmbedded(host.item);
    TSheet &work = *form.WorkGrid()->Sheet();
    work.SetEntryText(1, 1, QStringLiteral("数量計算表（擁壁工）"), false);
    work.CellForWrite(1, 1)->HAlign = CellCode::HaCenterAcross;
    work.MergeCells(1, 1, 0, 3);
    work.SetEntryText(1, 3, QStringLiteral("幅"), false);
    work.SetEntryText(2, 3, QStringLiteral("12.5"), false);
    work.SetEntryText(1, 4, QStringLiteral("高さ"), false);
    work.SetEntryText(2, 4, QStringLiteral("3.2"), false);
    work.SetEntryText(1, 5, QStringLiteral("面積"), false);
    work.SetEntryText(2, 5, QStringLiteral("=B3*B4"), false);
    for (int r = 3; r <= 5; ++r)
        for (int c = 1; c <= 2; ++c)
            for (const TBorderSide side : {bsTop, bsLeft, bsBottom, bsRight})
                work.CellForWrite(c, r)->Borders[side].Style = 1;
    form.DesignBook->UpdateGrids(7);
    zqtest::ShowActive(form, {1300, 720});
    EXPECT_EQ(work.CellForWrite(2, 5)->DisplayText(0).trimmed(), QStringLiteral("40"));
    EXPECT_TRUE(form.PageControl->isVisible());
    EXPECT_TRUE(form.MIFrmImport->isVisible());
    EXPECT_FALSE(form.MIImport->isVisible());
    EXPECT_FALSE(form.MILsEdit->isVisible());
    for (QAction *a : {form.MIFrmImport, form.MIFrmExport, form.MIEditSize})
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
    if (const QString folder = qEnvironmentVariable("ZQ_PICTURES"); !folder.isEmpty())
        form.grab().save(QDir(folder).filePath(QStringLiteral("free-editor.png")));
}

TEST(FrmFree, FolderFormIsWrittenIntoItsEntryAndOffersLinks)
{
    MessageScript messages;
    TXMLTag xml;
    xml.ForceRoot();
    TFreeObj entry{QStringLiteral("様式A"), &xml};
    TLsObj ls;
    ls.LsTyp = skFreeForm;
    ls.LsNam = ls.LsUserLNam = entry.Name;
    ls.LsUserLDef = true;
    {
        TFrmFree form(nullptr);
        form.SetupFolderForm(&ls, &entry);
        EXPECT_FALSE(form.WorkGrid()->GetReadOnly());
        form.SetMenus();
        EXPECT_TRUE(form.MILnkCell->isVisible());
        form.WorkGrid()->Sheet()->SetEntryText(4, 2, QStringLiteral("入力"), false);
        form.SaveData();
    }
    TBook book;
    TSheet *sheet = book.GetSheet(book.AddSheet(QStringLiteral("s")));
    BuildFreeSheet(*sheet, QString(), true);
    ReadFreeForm(xml, *sheet);
    EXPECT_EQ(Entry(*sheet, 4, 2), QStringLiteral("入力"));
}

class FrmFreeCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.SetupEmbedded(host.item);
        messages->shown.clear();
        previous = FreeFormDialogRunner();
        FreeFormDialogRunner() = [this](TVistaStyleDialog &dialog) {
            asked.push_back(dialog.Title);
            dialog.FileName = answerFile;
            dialog.FilterIndex = answerFilter;
            return !answerFile.isEmpty();
        };
    }
    void TearDown() override { FreeFormDialogRunner() = previous; }

    MessageScript messages;
    TStandardItem host;
    TFrmFree form{nullptr};
    TFreeFormDialogRunner previous;
    QStringList asked;
    QString answerFile;
    int answerFilter = 1;
    QTemporaryDir dir;
};

TEST_F(FrmFreeCommands, ImportOfAMissingFileNamesItAndChangesNothing)
{
    TSheet &work = *form.WorkGrid()->Sheet();
    work.SetEntryText(2, 2, QStringLiteral("残る"), false);
    answerFile = dir.filePath(QStringLiteral("無い.zqf"));
    form.MIFrmImportClick();
    EXPECT_EQ(asked, QStringList{QStringLiteral("フォームファイルの取り込み")});
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_TRUE(messages->shown[0].text.contains(answerFile));
    EXPECT_EQ(Entry(work, 2, 2), QStringLiteral("残る"));
    EXPECT_EQ(work.GetLnkCellList()->Count(), 2);
    EXPECT_FALSE(form.IsModified());
}

TEST_F(FrmFreeCommands, ExportedAttributesFileTakesItsExtensionFromTheFilterAndReadsBack)
{
    TSheet &work = *form.WorkGrid()->Sheet();
    work.SetEntryText(2, 3, QStringLiteral("9"), false);
    answerFile = dir.filePath(QStringLiteral("様式"));
    answerFilter = 2;
    form.MIFrmExportClick();
    const QString written = answerFile + QStringLiteral(".zqp");
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = Cp932Decode(file.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("%celldata")));
    EXPECT_TRUE(text.contains(QStringLiteral("%frnam=数量表\r\n")));
    EXPECT_EQ(FreeFormFolder(), dir.path());

    // Read back into the editor: the layout only, the entry stays, the name is the file's.
    work.SetEntryText(2, 3, QStringLiteral("10"), false);
    answerFile = written;
    form.MIFrmImportClick();
    EXPECT_EQ(Entry(work, 2, 3), QStringLiteral("10"));
    EXPECT_TRUE(form.IsModified());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("フリーフォーム（標準タイプ） － 数量表"));
}

TEST_F(FrmFreeCommands, PrintAreaOfWholeColumnsAndTheSizeOfSelectedRows)
{
    TSheet &work = *form.WorkGrid()->Sheet();
    work.GetSelectedCols()->Add(3);
    work.GetSelectedCols()->Add(5);
    form.MIPrintAreaSetClick();
    EXPECT_EQ(work.PrintArea, (TGridRect{3, -1, 5, -1}));
    form.MIPrintAreaClearClick();
    EXPECT_EQ(work.PrintArea, kNoPrintArea);
    form.SetMenus();
    EXPECT_EQ(form.MIEditSize->text(), QStringLiteral("列幅の変更(&C)..."));
    EXPECT_TRUE(form.PMEditSize->isEnabled());

    work.GetSelectedCols()->Clear();
    work.GetSelectedRows()->Add(4);
    work.GetSelectedRows()->Add(6);
    form.SetMenus();
    EXPECT_EQ(form.MIEditSize->text(), QStringLiteral("行高の変更(&R)..."));
    WhenModalShown<TFrmDesignTool>([](TFrmDesignTool &dialog) {
        dialog.EdtSize->setText(QStringLiteral("30"));
        dialog.BtnOK->click();
    });
    form.MIEditSizeClick();
    for (const int row : {4, 6})
        EXPECT_EQ(double(form.WorkGrid()->GetRowMethod(row)->GetListSize(1)), 30.0) << row;
    EXPECT_NE(double(form.WorkGrid()->GetRowMethod(5)->GetListSize(1)), 30.0);
}

} // namespace
