// The free-form editor offscreen: a standard form embedded in a formula sheet stores its layout
// and links in the item and shows them again, a link outside the sheet is kept and said, the
// form commands (import of a file that is missing, export, print area, sizes) and the folder form.
#include "../../controls/ui/GridTestUtil.h"
#include "../../mainwindow/ui/WhenModal.h"
#include "ZqTest.h"

#include "calcsheets/CalcItem.h"
#include "controls/ui/VistaDialog.h"
#include "database/DesignTables.h"
#include "foundation/CommandGuard.h"
#include "foundation/Cp932.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "output/PdfBook.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/SheetLayoutBlocks.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/DesignTool.h"
#include "tablesheets/ui/FrmFree.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;

namespace {

// The tests run TFrmFree without a database: a calculation item or a folder entry in memory takes
// the place of the stored sheet. A form is set up on it, cells are entered directly in its TSheet,
// and SaveData carries layout and links back to the holder, where the test or a second reader
// looks at them. Entry and Links turn cells and links into text, so that whole states can be
// compared in one line. Printing is checked on the text of a real PDF, and the command tests share
// a fixture that answers file dialogs through a hook.
QString Entry(TSheet &s, int col, int row)
{
    const TCellObj *cell = s.CellForWrite(col, row);
    // A formula is returned as its source with "=" in front, for example "=B3*2", and not as its
    // result, so a formula that was saved as a plain number would be noticed.
    return cell->HasFormula(0) ? QStringLiteral("=") + s.FormulaText(cell, 0) : cell->Texts[0];
}

// Gives kind, name, value, position and whether a cell is attached, as in "5|幅|12.5|B-3|cell". The
// last part is "-" for a link without a cell.
QStringList Links(const TLnkCellList &links)
{
    QStringList out;
    // The four strings go into one arg call, so a percent sign with a digit inside a name or value
    // is not taken for a placeholder.
    for (const auto &l : links)
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(l->Kind)
                   .arg(l->Name, l->Value, l->Position,
                        l->Cell ? QStringLiteral("cell") : QStringLiteral("-"));
    return out;
}

// An item of the standard type with two links. B-3 lies on the sheet; Z-99 is column 26, row 99,
// beyond the 16 columns and 64 rows, so each set-up on this item meets a link it cannot place.
struct TStandardItem
{
    calcsheets::TCalcItem item;
    TStandardItem()
    {
        item.Sheet.LsTyp = SetSheetKindVariant(skFreeForm, kFreeFormStandard);
        item.Sheet.LsNam = QStringLiteral("数量表");
        // The row has to exist before its fields can be set and before a form can store its layout
        // in it.
        item.SheetRow.AddRow();
        item.SheetRow.SetInteger(slwSUMLISTNO, 7);
        item.Links.AddLink(5, QStringLiteral("幅"), nullptr, QString(), QString(),
                           QStringLiteral("B-3"));
        // The value 7 is there to show that saving leaves an unplaced link's value alone, although
        // there is no cell to read it from.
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
        // Fatal, because the next line reads the first message.
        ASSERT_EQ(messages->shown.size(), 1u);
        EXPECT_TRUE(messages->shown[0].text.contains(QStringLiteral("Z-99")));
        EXPECT_EQ(Links(*work.GetLnkCellList()),
                  (QStringList{"5|幅||B-3|cell", "5|遠い|7|Z-99|-"}));
        // Column 2, row 3 is B-3, so this entry must become the value of the link 幅 when the form
        // is saved.
        work.SetEntryText(2, 3, QStringLiteral("12.5"), false);
        work.SetEntryText(3, 3, QStringLiteral("=B3*2"), false);
        work.SetEntryText(1, 1, QStringLiteral("表題"), false);
        work.CellForWrite(1, 1)->HAlign = CellCode::HaCenterAcross;
        // The last two arguments are extra rows and extra columns: 0 and 2 from cell (1,1) give
        // the rectangle {1, 1, 3, 1} expected below.
        work.MergeCells(1, 1, 0, 2);
        form.SaveData();
        EXPECT_TRUE(form.FSaved);
    }
    // The item's links hold no cells even for B-3; a cell is attached only in the sheet of an open
    // form. The first form is already destroyed here, so nothing can come from it.
    EXPECT_EQ(Links(host.item.Links), (QStringList{"5|幅|12.5|B-3|-", "5|遠い|7|Z-99|-"}));
    const TXMLTag *doc = host.item.SheetRow.GetXML(slwSUMLISTSANSIKI);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->GetTagText().contains(QStringLiteral("%celldata")));

    // A second form set up on the same item proves that the item alone is enough to rebuild cells,
    // merge and links.
    TFrmFree again(nullptr);
    again.SetupEmbedded(host.item);
    TSheet &work = *again.WorkGrid()->Sheet();
    EXPECT_EQ(Entry(work, 2, 3), QStringLiteral("12.5"));
    EXPECT_EQ(Entry(work, 3, 3), QStringLiteral("=B3*2"));
    // Starts as the single cell, so a merge that was lost would leave a rectangle unlike the
    // expected one.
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
    // Resets the application font however the test ends, so that the size chosen for pictures does
    // not reach later tests.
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
    // Draws all four sides of the six cells in rows 3 to 5, columns 1 and 2.
    for (int r = 3; r <= 5; ++r)
        for (int c = 1; c <= 2; ++c)
            for (const TBorderSide side : {bsTop, bsLeft, bsBottom, bsRight})
                work.CellForWrite(c, r)->Borders[side].Style = 1;
    form.DesignBook->UpdateGrids(7);
    zqtest::ShowActive(form, {1300, 720});
    // The formula =B3*B4 gives 12.5 × 3.2 = 40, so the display shows that the entries were
    // calculated.
    EXPECT_EQ(work.CellForWrite(2, 5)->DisplayText(0).trimmed(), QStringLiteral("40"));
    EXPECT_TRUE(form.PageControl->isVisible());
    EXPECT_TRUE(form.MIFrmImport->isVisible());
    EXPECT_FALSE(form.MIImport->isVisible());
    EXPECT_FALSE(form.MILsEdit->isVisible());
    form.SetMenus();
    EXPECT_FALSE(form.MIEditStyle->isVisible());
    for (QAction *a : {form.MIFrmImport, form.MIFrmExport, form.MIEditSize})
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
    // The pop-up's 切り取り cuts.
    form.WorkGrid()->setFocus();
    form.WorkGrid()->GotoCell(1, 4);
    // SetMenus works out the menu state for the present cursor, so it has to run after the move
    // and before the action is tested or triggered.
    form.SetMenus();
    ASSERT_TRUE(form.PMCut->isEnabled());
    form.PMCut->trigger();
    CommandGuard().Clear();
    EXPECT_EQ(Entry(work, 1, 4), QString());
    // Trimmed, because the clipboard text may carry white space such as a line end after the cell.
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), QStringLiteral("高さ"));
    if (const QString folder = qEnvironmentVariable("ZQ_PICTURES"); !folder.isEmpty()) {
        form.grab().save(QDir(folder).filePath(QStringLiteral("free-editor.png")));
        for (QMenu *menu : {form.MIFile, form.MIEdit}) {
            form.SetMenus();
            menu->popup(form.mapToGlobal(QPoint(20, 20)));
            // Lets the event loop run for a moment so that the menu is painted before it is
            // grabbed.
            QTest::qWait(200);
            menu->grab().save(QDir(folder).filePath(menu->objectName() + QStringLiteral(".png")));
            menu->hide();
        }
    }
}

TEST(FrmFree, FolderFormIsWrittenIntoItsEntryAndOffersLinks)
{
    MessageScript messages;
    TXMLTag xml;
    xml.ForceRoot();
    // The entry holds only a pointer to xml. SaveData writes through it, so the document must live
    // longer than the form.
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
    // Reads the document into a bare sheet without an editor, so the entry is shown to be in the
    // XML itself. BuildFreeSheet has to come first, as it prepares the sheet that ReadFreeForm
    // fills.
    TBook book;
    TSheet *sheet = book.GetSheet(book.AddSheet(QStringLiteral("s")));
    BuildFreeSheet(*sheet, QString(), true);
    ReadFreeForm(xml, *sheet);
    EXPECT_EQ(Entry(*sheet, 4, 2), QStringLiteral("入力"));
}

// The text of each page of a PDF, as pdftotext reads it.
QStringList PdfPageTexts(const QString &pdf)
{
    QProcess tool;
    // Needs pdftotext on the search path. The last argument "-" sends the text to standard output,
    // and -layout keeps it arranged as on the page.
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(tool.waitForFinished(120000));
    // Each page ends with a form feed, so two pages split into three parts with the last one
    // empty; that part is dropped below, or the page count would be one too high.
    QStringList pages = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The printed page holds the user's cells alone, the whole form whatever print area it shows.
TEST(FrmFree, PrintedPageHoldsOnlyTheFormsCellsAndIgnoresThePrintArea)
{
    MessageScript messages;
    TStandardItem host;
    // Chosen so that it is not part of the title cell 擁壁工数量表. Finding 擁壁数量 on the page can then
    // only mean that the sheet name was printed.
    host.item.Sheet.LsNam = QStringLiteral("擁壁数量");
    TFrmFree form(nullptr);
    form.SetupEmbedded(host.item);
    TSheet &work = *form.WorkGrid()->Sheet();
    work.SetEntryText(1, 1, QStringLiteral("擁壁工数量表"), false);
    work.SetEntryText(2, 3, QStringLiteral("12.5"), false);
    work.SetEntryText(3, 3, QStringLiteral("=B3*2"), false);
    // Column 6, row 20 lies outside the print area of columns 1 to 3 and rows 1 to 3 set next, yet
    // it must appear on the page.
    work.SetEntryText(6, 20, QStringLiteral("範囲の外"), false);
    form.WorkGrid()->SetPrintArea({1, 1, 3, 3});
    TZQXlsCtrl ctrl(nullptr);
    TXlsBook &book = *ctrl.BookOfFlag(xbPrint);
    const QString name = QStringLiteral("擁壁数量");
    ASSERT_GE(book.CreateBook(name, 0, 0), 0);
    TAXType *entry = ctrl.Entries().GetItem(ctrl.Entries().AddItem());
    entry->Kind = form.FLsData.LsTyp;
    // The entry points into the form's own data, so the form has to stay alive while the entry is
    // in use.
    entry->Header = &form.FLsData;
    entry->BookName = name;
    entry->SheetName = MakeSheetName(name);
    book.OpenBook(name, name);
    book.SelectBook(name);
    book.SetWriteSuppressed(false);
    // The controller is lent to the form just for the output. It is declared after the form and so
    // destroyed first, and the pointer is cleared again before that.
    form.FXlsCtrl = &ctrl;
    form.OutputSheet(book, *entry);
    form.FXlsCtrl = nullptr;
    QTemporaryDir dir;
    TPdfBookJob job;
    job.FileName = dir.filePath(QStringLiteral("free.pdf"));
    job.Title = name;
    job.FormFolder = QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
    job.Options = TPagePrintOptions::FromSettings(GlobalSettings, false);
    // The cast to a reference throws if the print flag gave another kind of book; a return of 0 is
    // what the test takes as success.
    ASSERT_EQ(WritePdfBook(dynamic_cast<TXlsPrnBook &>(book), job), 0);
    if (const QString folder = qEnvironmentVariable("ZQ_PICTURES"); !folder.isEmpty())
        QFile::copy(job.FileName, QDir(folder).filePath(QStringLiteral("free-print.pdf")));
    const QStringList pages = PdfPageTexts(job.FileName);
    ASSERT_EQ(pages.size(), 1);
    const QString page = pages[0];
    // 25 is the result of =B3*2 with 12.5 in B3, so its presence shows that calculated values are
    // printed.
    for (const char *text : {"擁壁工数量表", "12.5", "25", "範囲の外"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
    // No page head: no sheet name, no item names.
    for (const char *text : {"擁壁数量", "細別", "名称"})
        EXPECT_FALSE(page.contains(QString::fromUtf8(text))) << text;
}

// Sets up an embedded standard form and answers each file dialog from answerFile and answerFilter,
// while asked collects the dialog titles.
class FrmFreeCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.SetupEmbedded(host.item);
        // Set-up has already reported the link at Z-99; discarding that message lets the tests
        // count from zero.
        messages->shown.clear();
        previous = FreeFormDialogRunner();
        FreeFormDialogRunner() = [this](TVistaStyleDialog &dialog) {
            asked.push_back(dialog.Title);
            dialog.FileName = answerFile;
            dialog.FilterIndex = answerFilter;
            // An empty answerFile acts as a cancelled dialog.
            return !answerFile.isEmpty();
        };
    }
    // The hook captures the fixture and would point to a destroyed object if it stayed installed.
    void TearDown() override { FreeFormDialogRunner() = previous; }

    MessageScript messages;
    // Declared before the form, so it is destroyed after the form that was set up on its item.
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
    // Entering text straight into the sheet does not mark the form as modified, so this shows that
    // the failed import did not mark it either.
    EXPECT_FALSE(form.IsModified());
}

TEST_F(FrmFreeCommands, ExportedAttributesFileTakesItsExtensionFromTheFilterAndReadsBack)
{
    TSheet &work = *form.WorkGrid()->Sheet();
    work.SetEntryText(2, 3, QStringLiteral("9"), false);
    answerFile = dir.filePath(QStringLiteral("様式"));
    // The path has no extension; with the second filter the export adds .zqp, and the file it
    // writes leaves out the cell data.
    answerFilter = 2;
    form.MIFrmExportClick();
    const QString written = answerFile + QStringLiteral(".zqp");
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = Cp932Decode(file.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("%celldata")));
    EXPECT_TRUE(text.contains(QStringLiteral("%frnam=数量表\r\n")));
    // The folder of the exported file is remembered.
    EXPECT_EQ(FreeFormFolder(), dir.path());

    // Read back into the editor: the layout only, the entry stays, the name is the file's.
    work.SetEntryText(2, 3, QStringLiteral("10"), false);
    answerFile = written;
    form.MIFrmImportClick();
    // The cell was changed from 9 to 10 after the export. Since the file holds no cells, the
    // import must leave 10 in place.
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
    // The area runs from the first to the last selected column, so column 4 is included although
    // it was not selected; -1 for top and bottom stands for whole columns.
    EXPECT_EQ(work.PrintArea, (TGridRect{3, -1, 5, -1}));
    form.MIPrintAreaClearClick();
    EXPECT_EQ(work.PrintArea, kNoPrintArea);
    form.SetMenus();
    EXPECT_EQ(form.MIEditSize->text(), QStringLiteral("列幅の変更(&C)..."));
    EXPECT_TRUE(form.PMEditSize->isEnabled());

    // The column selection has to go first, since the size command takes its wording and its
    // target from what is selected.
    work.GetSelectedCols()->Clear();
    work.GetSelectedRows()->Add(4);
    work.GetSelectedRows()->Add(6);
    form.SetMenus();
    EXPECT_EQ(form.MIEditSize->text(), QStringLiteral("行高の変更(&R)..."));
    // Registered before the click, because the command does not return until its dialog has
    // closed.
    WhenModalShown<TFrmDesignTool>([](TFrmDesignTool &dialog) {
        dialog.EdtSize->setText(QStringLiteral("30"));
        dialog.BtnOK->click();
    });
    form.MIEditSizeClick();
    for (const int row : {4, 6})
        EXPECT_EQ(double(form.WorkGrid()->GetRowMethod(row)->GetListSize(1)), 30.0) << row;
    // Row 5 lies between the selected rows and keeps its height: unlike the print area, the size
    // applies to the selected rows and not to the span between them.
    EXPECT_NE(double(form.WorkGrid()->GetRowMethod(5)->GetListSize(1)), 30.0);
}

} // namespace
