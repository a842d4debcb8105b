// The Excel folder window and its link dialogs, driven offscreen: a new book handed to the
// desktop's program and taken back when saved there, a link picked in the cell picker whose
// value follows the book, a refused import, the variable-table import, and the folder stored.
#include "../Openpyxl.h"
#include "DbTestFixture.h"
#include "GuiWait.h"
#include "ZqTest.h"

#include "controls/OleContent.h"
#include "controls/OleStorage.h"
#include "controls/ui/OLEContainerEx.h"
#include "database/DesignTables.h"
#include "database/ObjectTables.h"
#include "output/XlsFolderModel.h"
#include "output/XlsObject.h"
#include "output/ui/FrmLnkXlsCell.h"
#include "output/ui/FrmLnkXlsLst.h"
#include "output/ui/FrmXSlct.h"
#include "output/ui/FrmXlsFdr.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Sets cells of the book at Path with openpyxl, as the spreadsheet program saves it.
void EditBook(const QString &path, const char *statements)
{
    // The statements run between load and save at the top level of the script, with ws bound to
    // the first sheet and wb to the book, so they must start at column zero and may be joined by a
    // semicolon or a newline. The book is written back to the path it was read from, which is what
    // the window watches for.
    const QString program =
        QStringLiteral("import sys, json, openpyxl\n"
                       "wb = openpyxl.load_workbook(sys.argv[1])\n"
                       "ws = wb.worksheets[0]\n") +
        QString::fromUtf8(statements) +
        QStringLiteral("\nwb.save(sys.argv[1])\nprint(json.dumps({'ok': 1}))\n");
    // An answer without "ok" reads as 0 here, so a script that fails is reported with its error
    // text. The fatal assertion returns from this helper only; the calling test carries on to its
    // own wait.
    const QJsonObject answer = zqtest::Python(program, path);
    ASSERT_EQ(answer.value(QStringLiteral("ok")).toInt(), 1)
        << answer.value(QStringLiteral("error")).toString().toStdString();
}

// Key presses carrying Japanese text, as an input method commits them.
void Type(QWidget *target, const QString &text)
{
    // Each UTF-16 unit goes as its own press and release with Key_unknown, so a receiver can only
    // go by the text of the event, not by its key code.
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

// Each test gets a shown folder window over a fresh work table. The window's outside contacts are
// replaced by callbacks: DocumentOpener here, and in single tests the file chooser, the link list
// runner and the stored book chooser. Callbacks set by a test capture its locals by reference
// while the form lives in the fixture, so they may only be called while that test body is running.
class FrmXlsFdrTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        zqtest::MakeWorkTable<TTblEXW>(Db());
        ASSERT_TRUE(dir.isValid());
        form = std::make_unique<TFrmXlsFdr>();
        // No program is started. The path is recorded and true reported, after which a test plays
        // the spreadsheet program by changing the file at that path.
        form->DocumentOpener = [this](const QString &file) {
            opened << file;
            return true;
        };
        form->Setup(Db(), work, false);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override
    {
        // The form was set up on Db(), so it has to go before the base fixture takes the database
        // down.
        form.reset();
        DbTest::TearDown();
    }
    // Types Text into the cell as a person does and leaves it without Enter.
    void TypeInto(int row, int col, const QString &text)
    {
        // Row and col count from 0, with column 0 the name and column 1 the memo. The first
        // character goes to the grid, which must open an editor and give it the focus; the rest
        // goes to that editor. For 数量表 the grid gets 数 and the editor 量表. The editor is left open,
        // so the caller decides whether a shortcut, Tab, Escape or a further move ends it.
        TDesignGrid *grid = form->Grid();
        grid->setFocus();
        form->GotoEntry(row, col);
        Type(grid, text.left(1));
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, grid);
        Type(editor, text.mid(1));
    }

    const QString work = QStringLiteral("0001");
    QTemporaryDir dir;
    std::unique_ptr<TFrmXlsFdr> form;
    // One path per opening, in order, so its size also tells how often a book was handed out.
    QStringList opened;
    // Keeps the messages shown and supplies the replies, which are used up in the order they are
    // listed in answers.
    zqtest::MessageScript messages;
};

TEST_P(FrmXlsFdrTest, NewBookIsOpenedTakenBackWhenSavedAndItsLinkFollowsTheCell)
{
    form->MIInsertClick();
    TypeInto(0, 0, QStringLiteral("数量表"));
    // Saved by its shortcut while the cell editor is still open.
    QTest::keySequence(QApplication::focusWidget(), QKeySequence::Save);
    // Both checks together show that the open editor's text was committed before the save: the
    // name has reached the entry and nothing is left to save.
    EXPECT_FALSE(form->MISave->isEnabled());
    EXPECT_EQ(form->Folder().Rows.at(0)->Name, QStringLiteral("数量表"));

    form->GotoEntry(0, 0);
    form->MIBookCrtClick();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral(".xlsx")));
    TOLEContainerEx *container = form->ContainerOf(0);
    // Kept as its own value, because the container's document is replaced later and the wait below
    // needs the earlier bytes to compare with.
    const QByteArray fresh = container->Content().ObjectInfo().Document;

    EditBook(opened[0], "ws['B3'] = 120.5\nws.title = '集計'");
    // Nothing tells the form that the file changed; it has to notice by itself. The wait therefore
    // polls for up to 20 seconds until the container holds other bytes than the fresh book.
    ASSERT_TRUE(zqtest::WaitUntil(
        [&] { return container->Content().ObjectInfo().Document != fresh; }, 20000));
    EXPECT_TRUE(form->MISave->isEnabled());

    // The link list picks B3 in the cell picker.
    form->SetMenus();
    ASSERT_TRUE(form->MIExcelLnk->isEnabled());
    QString shown;
    // Stands in for running the link list modally. It is called from within MIExcelLnkClick, and
    // the cell picker's runner from within BtnVarAddClick, so the whole exchange is over when the
    // menu call returns.
    form->LinkListRunner = [&](TFrmLnkXlsLst &list) {
        list.CellDialogRunner = [&](TFrmLnkXlsCell &cell) {
            cell.show();
            // The table counts from 0, so row 2 and column 1 are sheet row 3 and column B, which
            // the picker must show as $B$3.
            cell.Cells->setCurrentCell(2, 1); // B3, as a click selects it
            shown =
                cell.XlsCells->text() + u' ' + cell.XlsValue->text() + u' ' + cell.XlsSheet->text();
            // A refused name must leave the picker unaccepted and usable, so that the second name
            // can be set in the same dialog.
            cell.XlsVariable->setText(QStringLiteral("1幅"));
            cell.BtnXlsSetClick(); // refused: a digit first
            EXPECT_FALSE(cell.result() == QDialog::Accepted);
            cell.XlsVariable->setText(QStringLiteral("幅"));
            cell.BtnXlsSetClick();
            return cell.result() == QDialog::Accepted;
        };
        // False adds a link through the cell picker; true, used in the import test below, reads a
        // variable table from a chosen file instead.
        list.BtnVarAddClick(false);
        list.BtnCloseClick();
        return true;
    };
    form->MIExcelLnkClick();
    EXPECT_EQ(shown, QStringLiteral("$B$3 120.5 集計"));
    ASSERT_FALSE(messages->shown.empty());
    EXPECT_EQ(messages->shown.back().text,
              QStringLiteral("数字または記号から始まる変数名は使えません。"));
    // This reference is used across the second take-back, so that step must update the entry in
    // place and not replace it.
    TXlsFolderEntry &entry = *form->Folder().Rows.at(0);
    ASSERT_EQ(entry.Links.Count(), 1);
    EXPECT_EQ(entry.Links[0]->Value, QStringLiteral("120.5"));
    EXPECT_EQ(entry.Links[0]->Position, QStringLiteral("$B$3"));

    // Editing the book again: the link's value follows the taken-back file.
    form->MIBookEdtClick();
    ASSERT_EQ(opened.size(), 2);
    // The edit goes to the path of the latest opening, and no link call follows it. The value can
    // only turn from 120.5 to 99 if taking the book back reads the linked cell again.
    EditBook(opened[1], "ws['B3'] = 99");
    ASSERT_TRUE(zqtest::WaitUntil([&] { return entry.Links[0]->Value == u"99"; }, 20000));

    form->MISaveClick();
    // A second folder object loads from the database, so the checks see what was written and not
    // what the form still holds in memory.
    TXlsFolder stored;
    stored.Load(Db(), work);
    ASSERT_EQ(stored.Rows.size(), 1u);
    EXPECT_EQ(stored.Rows[0]->Links[0]->Value, QStringLiteral("99"));
    EXPECT_EQ(stored.Rows[0]->Container->SaveToStreamEx(false), container->SaveToStreamEx(false));
    EXPECT_TRUE(form->RecalcNeeded());
}

TEST_P(FrmXlsFdrTest, BookSavedByLibreOfficeCalcIsTakenBackWhole)
{
    form->MIInsertClick();
    form->GotoEntry(0, 0);
    form->MIBookCrtClick();
    ASSERT_EQ(opened.size(), 1);
    TOLEContainerEx *container = form->ContainerOf(0);
    const QByteArray fresh = container->Content().ObjectInfo().Document;
    // Calc saves the book over itself, as its 上書き保存 does.
    QTemporaryDir out;
    QProcess soffice;
    // The separate UserInstallation directory gives this run its own profile, so it neither joins
    // a LibreOffice that is already running nor touches the user's settings. Building a new
    // profile takes time, hence the wait of up to three minutes.
    soffice.start(
        QStringLiteral("soffice"),
        {QStringLiteral("--headless"), QStringLiteral("--norestore"),
         QStringLiteral("-env:UserInstallation=file://") + out.filePath(QStringLiteral("p")),
         QStringLiteral("--convert-to"), QStringLiteral("xlsx:Calc MS Excel 2007 XML"),
         QStringLiteral("--outdir"), out.path(), opened[0]});
    ASSERT_TRUE(soffice.waitForFinished(180000));
    // The converter keeps the base name and writes into the output directory, so the result has
    // the same file name as the opened book but another folder.
    const QString saved = out.filePath(QFileInfo(opened[0]).fileName());
    ASSERT_TRUE(QFile::exists(saved));
    // QFile::copy does not overwrite an existing file, so the old book is removed first. The form
    // therefore has to cope with a file that vanishes for a moment and then comes back.
    QFile::remove(opened[0]);
    ASSERT_TRUE(QFile::copy(saved, opened[0]));
    ASSERT_TRUE(zqtest::WaitUntil(
        [&] { return container->Content().ObjectInfo().Document != fresh; }, 20000));
    QFile mine(saved);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    // Compared byte for byte: the book must be kept as Calc wrote it, without being parsed and
    // written anew.
    EXPECT_EQ(container->Content().ObjectInfo().Document, mine.readAll());
    form->MISaveClick();

    TXlsFolder stored;
    stored.Load(Db(), work);
    ASSERT_EQ(stored.Rows.size(), 1u);
    TOLEContent content;
    content.SetContent(stored.Rows[0]->Container->SaveToStreamEx(false), 1);
    const QString file = out.filePath(QStringLiteral("stored.xlsx"));
    QFile back(file);
    ASSERT_TRUE(back.open(QIODevice::WriteOnly));
    back.write(content.ObjectInfo().Document);
    // Closed before unzip runs, so that buffered bytes are on disk when the other process reads
    // the file.
    back.close();
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-l"), file});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    const QString listing = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(listing.contains(QStringLiteral("xl/workbook.xml"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("xl/worksheets/sheet1.xml")));
}

TEST_P(FrmXlsFdrTest, ClosingAsksWhileABookIsOpenAndBeforeUnsavedChangesAreLost)
{
    form->MIInsertClick();
    form->GotoEntry(0, 0);
    form->MIBookCrtClick();
    ASSERT_EQ(opened.size(), 1);
    // The first question is about the book still being open. No ends the closing there, so exactly
    // one message is shown and the question about saving is never reached.
    messages->answers = {MsgAnswer::No};
    form->close();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_TRUE(messages->shown[0].text.startsWith(QStringLiteral("表計算プログラムで開いている")));
    // Yes to closing, then No to saving: the folder closes without writing.
    messages->answers = {MsgAnswer::Yes, MsgAnswer::No};
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(messages->shown.back().text,
              QStringLiteral("データは更新されています。保存しますか？"));
    // The inserted row and its book existed only in the form, so after declining to save the
    // stored folder has no rows.
    TXlsFolder stored;
    stored.Load(Db(), work);
    EXPECT_TRUE(stored.Rows.empty());
}

TEST_P(FrmXlsFdrTest, ImportRefusesWhatIsNoBookAndTheEntryKeepsItsBook)
{
    form->MIInsertClick();
    form->GotoEntry(0, 0);
    const QString bad = dir.filePath(QStringLiteral("壊れた.xlsx"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The content starts with the signature of a zip file, as a real .xlsx does, but no archive
    // follows. A check of the first bytes alone would let it through.
    f.write("PK\x03\x04 broken");
    f.close();
    form->FileChooser = [&](QFileDialog &) { return bad; };
    form->MIBookImpClick();
    ASSERT_FALSE(messages->shown.empty());
    EXPECT_TRUE(messages->shown.back().text.contains(QStringLiteral("壊れた.xlsx")));
    // The row was new and had no book, so its container must still be empty after the refusal.
    EXPECT_EQ(form->ContainerOf(0)->GetContentKind(), 0);

    // A good book comes in with its name and file name.
    const QString good = dir.filePath(QStringLiteral("工事数量.xlsx"));
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    const QByteArray bytes = NewExcelBook();
    g.write(bytes);
    g.close();
    form->FileChooser = [&](QFileDialog &) { return good; };
    form->MIBookImpClick();
    // The entry's name is the file name without its suffix, while FileName keeps the suffix and
    // drops the folder.
    TXlsFolderEntry &entry = *form->Folder().Rows.at(0);
    EXPECT_EQ(entry.Name, QStringLiteral("工事数量"));
    EXPECT_EQ(entry.FileName, QStringLiteral("工事数量.xlsx"));
    EXPECT_EQ(form->ContainerOf(0)->Content().ObjectInfo().Document, bytes);

    // Refused again: the imported book stays.
    messages->answers = {MsgAnswer::Yes};
    form->FileChooser = [&](QFileDialog &) { return bad; };
    form->MIBookImpClick();
    EXPECT_EQ(form->ContainerOf(0)->Content().ObjectInfo().Document, bytes);
}

TEST_P(FrmXlsFdrTest, LinkListImportsAVariableTableAndOnlyItsCloseButtonWritesBack)
{
    const QString file = dir.filePath(QStringLiteral("vars.xlsx"));
    // The sheet has a heading row and three variables in the order b, a, Ａ, the last being a
    // full-width letter. Two links must result: Ａ is left out and named at the end of the message.
    const QJsonObject made = zqtest::Python(
        QStringLiteral("import sys, json, openpyxl\nwb = openpyxl.Workbook()\n"
                       "t = wb.create_sheet('EXCEL変数')\n"
                       "t['A1'] = '変数名'; t['B1'] = 'シート名'; t['C1'] = 'セル位置'\n"
                       "t['A2'] = 'b'; t['B2'] = 'Sheet'; t['C2'] = '$A$1'\n"
                       "t['A3'] = 'a'; t['B3'] = 'Sheet'; t['C3'] = '$A$2'\n"
                       "t['A4'] = 'Ａ'; t['B4'] = 'Sheet'; t['C4'] = '$A$3'\n"
                       "wb.save(sys.argv[1])\nprint(json.dumps({'ok': 1}))\n"),
        file);
    ASSERT_EQ(made.value(QStringLiteral("ok")).toInt(), 1);
    // The dialog edits its own list, seen through Working(). This one stands for the caller's and
    // shows when a change is handed back.
    TLnkCellList caller;
    caller.AddLink(5, QStringLiteral("old"), nullptr, QStringLiteral("1"), QStringLiteral("Sheet"),
                   QStringLiteral("$A$9"));
    const QByteArray book = NewExcelBook();
    {
        TFrmLnkXlsLst list;
        list.FileChooser = [&](QFileDialog &) { return file; };
        list.Execute([&] { return TLinkBook::FromDocument(book, QStringLiteral("b.xlsx")); },
                     &caller, true);
        list.BtnVarAddClick(true);
        // The link "old" was in the list before, so a count of 2 means the import replaces the
        // links and does not add to them, which would give 3.
        ASSERT_EQ(list.Working().Count(), 2);
        ASSERT_FALSE(messages->shown.empty());
        EXPECT_TRUE(messages->shown.back().text.endsWith(QStringLiteral("[Ａ]")));
        list.close(); // the close box
        EXPECT_EQ(caller.Count(), 1);
    }
    TFrmLnkXlsLst list;
    list.FileChooser = [&](QFileDialog &) { return file; };
    list.Execute([&] { return TLinkBook::FromDocument(book, QStringLiteral("b.xlsx")); }, &caller,
                 true);
    list.BtnVarAddClick(true);
    list.BtnCloseClick();
    // Only now does the caller's list change. The rows were written as b, a and arrive as a, b, so
    // the links come back ordered by name.
    ASSERT_EQ(caller.Count(), 2);
    EXPECT_EQ(caller[0]->Name, QStringLiteral("a"));
    EXPECT_EQ(caller[1]->Name, QStringLiteral("b"));
}

// Escape in the link list closes at once while its links are as given; with a link deleted it
// asks, No keeps the dialog open, Yes drops the change; the caller's links stay as they were.
TEST(FrmLnkXlsLst, EscapeAsksBeforeDroppingChangedLinks)
{
    zqtest::MessageScript messages;
    const QByteArray book = NewExcelBook();
    // The first two fields set up the case and the last two are what must follow. In the first
    // case the answer is never used, because nothing is asked.
    const struct
    {
        bool deleted;
        MsgAnswer answer;
        bool asked, closed;
    } cases[] = {
        {false, MsgAnswer::No, false, true},
        {true, MsgAnswer::No, true, false},
        {true, MsgAnswer::Yes, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "deleted " << c.deleted << " answer " << int(c.answer));
        TLnkCellList caller;
        caller.AddLink(5, QStringLiteral("幅"), nullptr, QStringLiteral("1"),
                       QStringLiteral("Sheet"), QStringLiteral("$A$1"));
        // Dialog and caller list are made anew for each case, so a deletion or a result from one
        // cannot reach the next.
        TFrmLnkXlsLst list;
        list.Execute([&] { return TLinkBook::FromDocument(book, QStringLiteral("b.xlsx")); },
                     &caller, true);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        if (c.deleted) {
            list.XlsVarLs->setCurrentItem(list.XlsVarLs->topLevelItem(0));
            // This Yes is for the deletion's own question, not for the one Escape brings.
            messages->answers = {MsgAnswer::Yes};
            list.BtnVarDelClick();
            ASSERT_EQ(list.Working().Count(), 0);
        }
        // Cleared after the deletion, so that its question is not counted and messages->shown
        // holds only what Escape causes.
        messages->shown.clear();
        messages->answers = {c.answer};
        // The key is sent to the list inside the dialog, where the focus would be, so it has to
        // get from the child widget to the dialog.
        QTest::keyClick(list.XlsVarLs, Qt::Key_Escape);
        ASSERT_EQ(messages->shown.size(), c.asked ? 1u : 0u);
        if (c.asked)
            EXPECT_EQ(
                messages->shown[0].text,
                QStringLiteral("変数リンクは変更されています。変更せずに閉じてよろしいですか？"));
        EXPECT_EQ(list.isVisible(), !c.closed);
        if (c.closed)
            EXPECT_EQ(list.result(), QDialog::Rejected);
        EXPECT_EQ(caller.Count(), 1);
    }
}

TEST_P(FrmXlsFdrTest, BookStoredByAnotherInstallationOpensByteForByte)
{
    // A compound file as other installations keep a workbook: a class record and the book in
    // its "Package" stream; and an older one whose storage is the .xls book itself.
    const QByteArray book = NewExcelBook();
    const QByteArray package = MakeDocumentStorage(QStringLiteral("Excel.Sheet.12"),
                                                   QStringLiteral("Microsoft Excel Worksheet"),
                                                   QStringLiteral("Package"), book, {});
    // The stream is filler and not a readable workbook. The form must therefore recognise the old
    // kind by the storage having a "Workbook" stream, without parsing the cells.
    const QByteArray biff = WriteOleStorage({{QStringLiteral("Workbook"), QByteArray(600, 'w')}});
    {
        TXlsFolder folder;
        for (const QByteArray &storage : {package, biff}) {
            TXlsFolderEntry &e = folder.AddRow();
            e.Name = QStringLiteral("other");
            e.Container->LoadFromStreamEx(MakeObjectStream(storage), 1);
        }
        folder.Save(Db(), work);
    }
    // SetUp loaded the folder while the table was still empty, so it is set up again to read the
    // two rows just saved.
    form->Setup(Db(), work, false);
    ASSERT_EQ(form->Folder().Rows.size(), 2u);
    for (int row = 0; row < 2; ++row) {
        form->GotoEntry(row, 0);
        form->SetMenus();
        EXPECT_TRUE(form->MIExcelLnk->isEnabled()) << row;
        form->MIBookEdtClick();
        ASSERT_EQ(opened.size(), row + 1);
        QFile file(opened.back());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // For the first row the book is taken out of its "Package" stream; for the second the
        // whole compound file is the book and goes out unchanged.
        EXPECT_EQ(file.readAll(), row == 0 ? book : biff);
        EXPECT_TRUE(
            opened.back().endsWith(row == 0 ? QStringLiteral(".xlsx") : QStringLiteral(".xls")));
    }
    // Handing a book out for editing must not convert or rewrite the object kept in the entry.
    EXPECT_EQ(form->ContainerOf(1)->Content().Storage(), biff);
}

TEST_P(FrmXlsFdrTest, BookTakenFromAnotherDesignKeepsTheRowsOwnKey)
{
    // Another design's folder in the stored table.
    {
        // The book goes the way of a real design: a work table for 0002, the folder saved into it,
        // then its rows copied to the stored table under K-0001. The block ends the tables' use
        // before the form reads the stored one.
        TTblEXW made(&Db());
        made.DeclareWork(QStringLiteral("0002"));
        made.CreateWork();
        TXlsFolder other;
        TXlsFolderEntry &e = other.AddRow();
        e.Name = QStringLiteral("他工事の数量");
        e.Memo = QStringLiteral("参照元");
        e.FileName = QStringLiteral("other.xlsx");
        e.Container->LoadFromStreamEx(ExcelObjectStream(NewExcelBook(), e.FileName), 1);
        e.Links.AddLink(5, QStringLiteral("延長"), nullptr, QStringLiteral("12"),
                        QStringLiteral("Sheet1"), QStringLiteral("$A$1"));
        other.Save(Db(), QStringLiteral("0002"));
        TTblEXW work2(&Db());
        work2.DeclareWork(QStringLiteral("0002"));
        work2.Open();
        TTblEXF stored(&Db());
        stored.CreateTable();
        stored.Open();
        stored.CopyFromWork(work2, QStringLiteral("K-0001"), false);
        stored.Close();
        work2.Close();
        const std::vector<TStoredBook> books = ReadStoredBooks(Db(), QStringLiteral("K-0001"));
        ASSERT_EQ(books.size(), 1u);
        EXPECT_EQ(books[0].Name, QStringLiteral("他工事の数量"));
        EXPECT_TRUE(books[0].State.isEmpty());
    }
    form->MIInsertClick();
    // Saved before the book is fetched, so the row has its key to compare with. The save also
    // disables MISave, so finding it enabled at the end shows that the fetch itself marked the
    // folder as changed.
    form->MISaveClick();
    const int key = form->Folder().Rows.at(0)->Key;
    form->GotoEntry(0, 0);
    form->StoredBookChooser = [](QWidget *) {
        // Names the stored design and the key of the book in it; 1 is the key of the only row
        // added above.
        return std::optional(TFrmXlsFdr::TStoredChoice{QStringLiteral("K-0001"), 1});
    };
    form->MIBookRefClick();
    const TXlsFolderEntry &entry = *form->Folder().Rows.at(0);
    // Name, file name, links and object come from the other design, but the key must stay: it
    // identifies this folder's row, and the other book's key belongs to another folder.
    EXPECT_EQ(entry.Key, key);
    EXPECT_EQ(entry.Name, QStringLiteral("他工事の数量"));
    EXPECT_EQ(entry.FileName, QStringLiteral("other.xlsx"));
    ASSERT_EQ(entry.Links.Count(), 1);
    EXPECT_EQ(entry.Links[0]->Name, QStringLiteral("延長"));
    EXPECT_TRUE(form->ContainerOf(0)->Content().HasObject());
    EXPECT_TRUE(form->MISave->isEnabled());
}

// Copied rows reach the system clipboard as cells; cells copied in a spreadsheet paste into the
// names and memos, making the rows they need, while the folder's own rows paste as rows.
TEST_P(FrmXlsFdrTest, RowsGoToTheSystemClipboardAndCellsFromASpreadsheetPasteIn)
{
    form->MIInsertClick();
    TypeInto(0, 0, QStringLiteral("数量表"));
    TypeInto(0, 1, QStringLiteral("第1工区"));
    form->GotoEntry(0, 0);
    // The selection counts in sheet rows, headings included, so entry 0 is the sheet's first data
    // row.
    form->Grid()->GetSelectedRows()->Add(form->Work()->FirstDataRow());
    form->MICopyClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("数量表\t第1工区"));
    // The folder's own rows paste as rows with their books.
    form->GotoEntry(1, 0);
    form->MIPasteClick();
    ASSERT_EQ(form->Folder().Rows.size(), 2u);
    EXPECT_EQ(form->Folder().Rows[1]->Name, QStringLiteral("数量表"));

    // Copied elsewhere: two rows of cells from the memo column of row 2 on.
    QGuiApplication::clipboard()->setText(QStringLiteral("掘削\t余り\r\n盛土\r\n"));
    form->SetMenus();
    EXPECT_TRUE(form->MIPaste->isEnabled());
    form->GotoEntry(1, 1);
    form->MIPasteClick();
    ASSERT_EQ(form->Folder().Rows.size(), 3u);
    EXPECT_EQ(form->Folder().Rows[1]->Name, QStringLiteral("数量表"));
    EXPECT_EQ(form->Folder().Rows[1]->Memo, QStringLiteral("掘削"));
    EXPECT_EQ(form->Folder().Rows[2]->Memo, QStringLiteral("盛土"));
    EXPECT_TRUE(form->MISave->isEnabled());
}

// The folder is the shared workbook control: its sheet shows the entries' names and memos with
// the folder palette, only entry rows take input, and a memo typed
// reaches the entry when Tab leaves the cell; Escape leaves the entry as it was.
TEST_P(FrmXlsFdrTest, TheGridShowsTheEntriesAndOnlyEntryRowsTakeInput)
{
    {
        TXlsFolder folder;
        TXlsFolderEntry &e = folder.AddRow();
        e.Name = QStringLiteral("数量表");
        e.Memo = QStringLiteral("第1工区");
        folder.Save(Db(), work);
    }
    form->Setup(Db(), work, false);
    TSheet &sheet = *form->Work();
    // GetCell takes the column first and counts from 1, unlike GotoEntry, which takes the entry
    // first and counts from 0. Entry 0's memo is thus GetCell(2, first, 0).
    const int first = sheet.FirstDataRow();
    EXPECT_EQ(sheet.GetCell(1, 1, 0)->Texts[0], QStringLiteral("名　　称"));
    EXPECT_EQ(sheet.GetCell(1, first, 0)->Texts[0], QStringLiteral("数量表"));
    EXPECT_EQ(sheet.GetCell(2, first, 0)->Texts[0], QStringLiteral("第1工区"));
    // Both ends of the range from first to the last sheet row count, hence the 1 added: data rows
    // 3 to 12 would be 12 - 3 + 1 = 10.
    EXPECT_EQ(sheet.GetRowCount() - first + 1, form->Model()->rowCount());
    TColorPalette *palette = form->Grid()->GetColorPalette();
    EXPECT_EQ(palette->GetName(41), QStringLiteral("システム色：ボタンの色"));
    EXPECT_EQ(palette->GetColor(42), 0x0000FF);
    EXPECT_EQ(palette->GetName(43), QStringLiteral("システム色：メモ"));
    EXPECT_EQ(palette->GetName(44), QStringLiteral("システム色：入力不可"));
    EXPECT_EQ(sheet.GetCell(2, first, 0)->Protect, 0);
    EXPECT_EQ(sheet.GetCell(2, first + 1, 0)->Protect, CellCode::PrInput);

    // Typed into an empty row: nothing is made.
    form->Grid()->setFocus();
    form->GotoEntry(1);
    // Type is used directly because TypeInto asserts that an editor opens, and on a row without an
    // entry none may.
    Type(form->Grid(), QStringLiteral("x"));
    EXPECT_EQ(form->Folder().Rows.size(), 1u);
    EXPECT_FALSE(form->MISave->isEnabled());

    TypeInto(0, 1, QStringLiteral("第2工区"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(form->Folder().Rows[0]->Memo, QStringLiteral("第2工区"));
    EXPECT_TRUE(form->MISave->isEnabled());
    // The new name is still only in the editor when Escape comes, so both the entry and the cell
    // must show the old one.
    TypeInto(0, 0, QStringLiteral("別名"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(form->Folder().Rows[0]->Name, QStringLiteral("数量表"));
    EXPECT_EQ(sheet.GetCell(1, first, 0)->Texts[0], QStringLiteral("数量表"));
    EXPECT_TRUE(form->isVisible()) << "Escape in the cell closes only the editor";
}

// Supplies the parameters the TEST_P tests above run with. The plain TEST cases use no database
// and need none.
ZQ_DB_TEST_SUITE(FrmXlsFdrTest);

TEST(FrmXSlct, ChosenBookAnswersItsKeyAndAnEmptyListOffersNothing)
{
    zqtest::MessageScript messages;
    TFrmXSlct form;
    form.Setup({});
    // The notice takes the place of a row, so the list does have a first item; the disabled OK
    // button is what keeps it from being chosen.
    EXPECT_EQ(form.ListView->topLevelItem(0)->text(0),
              QStringLiteral("※一覧可能なブックはありません。"));
    EXPECT_FALSE(form.BtnOK->isEnabled());
    form.Setup({{7, QStringLiteral("乙"), QString(), QString()},
                {3, QStringLiteral("甲"), QStringLiteral("摘要"),
                 QStringLiteral("※Excelが組み込まれていません。")}});
    // 乙 is U+4E59 and 甲 is U+7532, so ascending order puts 乙 with key 7 first, although 3 is the
    // smaller key.
    form.ListView->sortByColumn(0, Qt::AscendingOrder);
    form.ListView->setCurrentItem(form.ListView->topLevelItem(0));
    EXPECT_EQ(form.ListView->currentItem()->text(0), QStringLiteral("乙"));
    form.BtnOK->click();
    EXPECT_EQ(form.result(), TFrmXSlct::mrChosen);
    EXPECT_EQ(form.ChosenKey(), 7);
    // The dialog answers with its own result codes. Going back replaces the earlier one, so a
    // caller must tell the two apart by the result.
    form.BtnBack->click();
    EXPECT_EQ(form.result(), TFrmXSlct::mrBack);
}

} // namespace
