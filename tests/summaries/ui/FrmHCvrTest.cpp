// The cover editor offscreen: a new cover's default title kept by a save with what was typed, a
// form exported as attributes and imported again, a file that is no form refused, the contents
// renewal's numbering, the print area following the paper, printing by level and the page-count
// run storing a default cover.
#include "../../mainwindow/TreeWorkFixture.h"
#include "SheetPdfPages.h"

#include "controls/VstNodes.h"
#include "controls/ui/VistaDialog.h"
#include "database/DesignTables.h"
#include "foundation/Cp932.h"
#include "foundation/XMLTag.h"
#include "mainwindow/SheetDispatch.h"
#include "mainwindow/TrvSlct.h"
#include "output/ContentsRun.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "summaries/Cover.h"
#include "summaries/ui/FrmHCvr.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;

// Each test builds a small design in the database, opens a cover form on one of its sheets,
// changes it and then opens a fresh form to see what was really stored. The forms work on sheet
// objects the fixture owns, and their file dialogs are answered from two fixture fields, so a test
// sets the answer before it calls an import or export. Title, number and typed text are read by
// fixed column and row, (5,18), (4,20) and (7,20) among them, so moving the default layout breaks
// these checks. The later tests drive the same editors through the contents run and the print
// output.
constexpr qint32 kCover = 500, kInner = 501, kDeepInner = 502;

class FrmHCvrTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        TreeWorkTest::SetUp();
        // Tests below change GlobalSettings, which outlives a fixture, so the defaults are applied
        // again before each one.
        ApplyBuiltInDefaults(GlobalSettings, {});
        BuildWork(work);
        Sheet(work, kCover, 1, skCover, "表紙", 5);
        Sheet(work, kInner, 8, skSubCover, "中表紙", 5);
        Sheet(work, kDeepInner, 9, skSubCover, "中表紙", 5);
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({8}));
        t->ReadRecord();
        t->Edit();
        // This text supplies the bracketed part of the inner cover's title: sheet 501 hangs on
        // node 8 and shows 護岸工（護岸） at (7,20).
        t->SetString(trwMSYOKIKA, U("護岸"));
        t->Post();
        // The runner is global and the lambda captures this fixture, so the previous one is kept
        // and put back in TearDown; otherwise a later dialog would call into a destroyed test.
        previousRunner = FreeFormDialogRunner();
        FreeFormDialogRunner() = [this](TVistaStyleDialog &dialog) {
            dialog.FileName = answerFile;
            dialog.FilterIndex = answerFilter;
            // An empty answerFile plays the user cancelling the dialog.
            return !answerFile.isEmpty();
        };
    }
    void TearDown() override
    {
        FreeFormDialogRunner() = previousRunner;
        TreeWorkTest::TearDown();
    }
    // Gives the sheet object for a number, filling it again on each call. Numbers 500 and 600
    // become front covers and any other an inner cover, so a new front cover number has to be
    // added to the test here. Map elements do not move when others are inserted, so the pointers
    // handed to forms and print entries stay valid for the whole test.
    TLsObj &Ls(qint32 no)
    {
        TLsObj &ls = sheets[no];
        ls.LsNo = no;
        const bool front = no == kCover || no == 600;
        ls.LsTyp = front ? skCover : skSubCover;
        ls.LsNam = front ? U("表紙") : U("中表紙");
        return ls;
    }
    std::unique_ptr<TFrmHCvr> Open(qint32 no)
    {
        auto form = std::make_unique<TFrmHCvr>(&db);
        form->SetupSheet(&Ls(no));
        return form;
    }
    // A cell that was never stored reads as an empty string, so the checks for emptiness do not
    // tell a cleared cell from a missing one.
    static QString Text(TFrmHCvr &form, int col, int row)
    {
        const TCellObj *cell = form.WorkGrid()->Sheet()->StoredCell(col, row);
        return cell ? cell->Texts[0] : QString();
    }
    // Reads the layout text straight from the table, past the form; a sheet without a record gives
    // an empty string, just like one with an empty layout.
    QString StoredText(qint32 no)
    {
        auto t = WorkTable<TTblSLW>(work);
        t->SelectIndex(0);
        if (!t->FindKey({no}))
            return {};
        t->ReadRecord();
        return t->GetString(slwSUMLISTSANSIKI);
    }
    // How many sheets the cover's output wrote into a print book.
    static int OutputSheets(TFrmHCvr &form, TLsObj &ls)
    {
        TZQXlsCtrl ctrl(nullptr);
        TXlsBook &book = *ctrl.BookOfFlag(xbPrint);
        EXPECT_GE(book.CreateBook(ls.LsNam, 0, 0), 0);
        TAXType *entry = ctrl.Entries().GetItem(ctrl.Entries().AddItem());
        entry->Kind = ls.LsTyp;
        entry->Number = ls.LsNo;
        entry->Header = &ls;
        entry->BookName = ls.LsNam;
        entry->SheetName = MakeSheetName(ls.LsNam);
        book.OpenBook(ls.LsNam, ls.LsNam);
        book.SelectBook(ls.LsNam);
        // The form borrows the local controller only for this output; the pointer is reset before
        // the controller goes out of scope, since the form lives on in the caller.
        form.FXlsCtrl = &ctrl;
        form.OutputSheet(book, *entry);
        form.FXlsCtrl = nullptr;
        int count = 0;
        TXlsPrnBook &print = ctrl.PrnBook();
        for (int i = 0; i < print.Count(); ++i)
            if (TXlsPrnBookInfo *info = print.BookAt(i); info && info->GridBook)
                count += info->GridBook->SheetCount();
        return count;
    }

    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    std::map<qint32, TLsObj> sheets;
    TFreeFormDialogRunner previousRunner;
    QString answerFile;
    int answerFilter = 1;
    QTemporaryDir dir;
};

// The row height of 40 and the typed text must both come back, which shows that the save stores
// attributes as well as contents.
TEST_P(FrmHCvrTest, NewCoverShowsTheTitleAndASaveKeepsWhatWasTyped)
{
    {
        std::unique_ptr<TFrmHCvr> form = Open(kCover);
        EXPECT_EQ(form->windowTitle(), U("表紙 － 表紙"));
        EXPECT_TRUE(form->DesignBook->DesignMode());
        EXPECT_FALSE(form->WorkGrid()->GetReadOnly());
        EXPECT_EQ(Text(*form, 5, 18), U("数量計算書"));
        EXPECT_FALSE(form->MILsEdit->isVisible());
        EXPECT_FALSE(form->MIMarume->isVisible());
        form->WorkGrid()->Sheet()->SetEntryText(3, 30, U("追記"), false);
        form->WorkGrid()->Sheet()->GetRowRecord(30, 1)->Size = 40;
        form->SaveData();
    }
    EXPECT_TRUE(StoredText(kCover).contains(U("%sheetattr")));
    std::unique_ptr<TFrmHCvr> again = Open(kCover);
    EXPECT_EQ(Text(*again, 5, 18), U("数量計算書"));
    EXPECT_EQ(Text(*again, 3, 30), U("追記"));
    EXPECT_EQ(again->WorkGrid()->Sheet()->GetRowRecord(30, 0)->Size, 40);
    // The stored layout wins over the options.
    GlobalSettings.Cov_DaiTitle = U("別の表題");
    std::unique_ptr<TFrmHCvr> third = Open(kCover);
    EXPECT_EQ(Text(*third, 5, 18), U("数量計算書"));
}

TEST_P(FrmHCvrTest, AttributesExportedAndImportedKeepTheLayoutAndDropTheContents)
{
    std::unique_ptr<TFrmHCvr> form = Open(kCover);
    TSheet &sheet = *form->WorkGrid()->Sheet();
    sheet.GetRowRecord(7, 1)->Size = 33;
    sheet.CellForWrite(5, 18)->FontStyle = CellCode::FsBold;
    answerFile = dir.filePath(U("表紙の様式"));
    answerFilter = 2;
    // The answer has no extension: with filter 2 the export itself appends .zqp, which is why the
    // file is looked up under the longer name.
    form->MIFrmExportClick();
    const QString file = answerFile + U(".zqp");
    ASSERT_TRUE(QFile::exists(file));
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QString text = Cp932Decode(read.readAll());
    EXPECT_TRUE(text.contains(U("%sheetattr")));
    EXPECT_FALSE(text.contains(U("数量計算書")));

    std::unique_ptr<TFrmHCvr> other = Open(kInner);
    TSheet &target = *other->WorkGrid()->Sheet();
    // Text placed in the target beforehand shows that an import clears existing contents; the
    // exported title must not arrive at (5,18) either, while the height 33 and the bold style
    // must.
    target.SetEntryText(2, 2, U("消える"), false);
    answerFile = file;
    other->MIFrmImportClick();
    EXPECT_EQ(target.GetRowRecord(7, 0)->Size, 33);
    EXPECT_EQ(target.CellForWrite(5, 18)->FontStyle, CellCode::FsBold);
    EXPECT_EQ(Text(*other, 2, 2), QString());
    EXPECT_EQ(Text(*other, 5, 18), QString());
    EXPECT_TRUE(other->IsModified());
}

TEST_P(FrmHCvrTest, FileThatIsNoFormIsRefusedNamingItAndTheCoverStays)
{
    std::unique_ptr<TFrmHCvr> form = Open(kCover);
    const QString file = dir.filePath(U("メモ.zqf"));
    QFile write(file);
    ASSERT_TRUE(write.open(QIODevice::WriteOnly));
    write.write("just some notes\r\nnot a form\r\n");
    // Closing flushes the text to disk before the form opens the same path.
    write.close();
    answerFile = file;
    // Emptied so that the count of one covers the import's message alone.
    script->shown.clear();
    form->MIFrmImportClick();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_TRUE(script->shown[0].text.contains(file)) << script->shown[0].text.toStdString();
    EXPECT_EQ(Text(*form, 5, 18), U("数量計算書"));
    EXPECT_EQ(form->windowTitle(), U("表紙 － 表紙"));
}

// The renewal goes through an editor made by the factory and no save is called here, so the number
// seen by the next form was stored by RenewCoverNumber itself. With clear false the handwritten
// cell survives and only the number is added; with clear true it is gone and the number is
// replaced.
TEST_P(FrmHCvrTest, ContentsRenewalNumbersTheInnerCoverAndClearsOnlyWhenAsked)
{
    TSheetEditorFactory editors;
    RegisterCoverEditors(editors, db);
    const auto renew = [&](const QString &number, bool clear) {
        TSheetEditorContext context;
        context.Sheet = &Ls(kInner);
        context.EditorType = SheetKindEditor(skSubCover);
        std::unique_ptr<ISheetEditor> editor = editors.Create(context);
        // A fatal assertion inside the lambda leaves only the lambda, so the test would go on to
        // its later checks.
        ASSERT_TRUE(editor);
        EXPECT_TRUE(editor->RenewCoverNumber(number, clear));
    };
    {
        std::unique_ptr<TFrmHCvr> form = Open(kInner);
        EXPECT_EQ(Text(*form, 7, 20), U("護岸工（護岸）"));
        form->WorkGrid()->Sheet()->SetEntryText(2, 2, U("手書き"), false);
        form->SaveData();
    }
    renew(U("第１章"), false);
    {
        std::unique_ptr<TFrmHCvr> form = Open(kInner);
        EXPECT_EQ(Text(*form, 4, 20), U("第１章"));
        EXPECT_EQ(Text(*form, 7, 20), U("護岸工（護岸）"));
        EXPECT_EQ(Text(*form, 2, 2), U("手書き"));
    }
    renew(U("第２章"), true);
    std::unique_ptr<TFrmHCvr> form = Open(kInner);
    EXPECT_EQ(Text(*form, 4, 20), U("第２章"));
    EXPECT_EQ(Text(*form, 2, 2), QString());
}

// 目次・（中）表紙の更新 over a design with a cover and inner covers on levels 0 to 2: every cover
// is renewed by its editor, the inner covers numbered by their level.
TEST_P(FrmHCvrTest, ContentsRunNumbersTheInnerCoversOfEachLevel)
{
    Sheet(work, 600, 0, skCover, "表紙", 0);
    Sheet(work, 601, 1, skSubCover, "中表紙", 0);
    Sheet(work, 602, 2, skSubCover, "中表紙", 0);
    // The three sheets are added first, because the tree used by the selection is filled from the
    // database here.
    ASSERT_NO_FATAL_FAILURE(Load());
    TVstNodes tickNodes;
    TTrvSlct slct(tickNodes);
    slct.LinkTree(&disp);
    slct.Build();
    db.PrintSelection(slct, false, 0);
    // Ticks the sheets of each node, passing over nodes without a sheet list and sheets that
    // cannot be ticked, then brings the node's own mark in line with them.
    for (TVstNode *n : slct.Tree().GetAllItems()) {
        TTrObj *record = slct.Record(n);
        for (int i = 0; record->LsList && i < record->LsList->Count(); ++i)
            if (!TTrvSlct::IsUntickable(*(*record->LsList)[i]))
                (*record->LsList)[i]->LsWSlt = 1;
        slct.UpdateMarkFromSheets(n);
    }
    TSheetEditorFactory editors;
    RegisterCoverEditors(editors, db);
    TCoverRenewal renewal(editors, &disp, slct, GlobalSettings);
    // The run returns a list of strings, and an empty one is expected here.
    EXPECT_EQ(renewal.Run(), QStringList{});
    const auto texts = [&](qint32 no) {
        std::unique_ptr<TFrmHCvr> form = Open(no);
        return QStringList{Text(*form, 4, 20), Text(*form, 7, 20)};
    };
    // The unit of the number follows the depth: 章 for sheet 601, 節 for 602 one level down, 項 for
    // 501 below that. Each number ends in a full-width space, which belongs to the expected text.
    EXPECT_EQ(texts(601), (QStringList{U("第１章　"), U("河川")}));
    EXPECT_EQ(texts(602), (QStringList{U("第１節　"), U("護岸工事")}));
    EXPECT_EQ(texts(kInner), (QStringList{U("第１項　"), U("護岸工（護岸）")}));
    std::unique_ptr<TFrmHCvr> cover = Open(600);
    EXPECT_EQ(Text(*cover, 5, 18), U("数量計算書"));
    EXPECT_TRUE(StoredText(600).contains(U("%sheetattr")));
}

TEST_P(FrmHCvrTest, PrintAreaFollowsThePaperAfterAGridChange)
{
    std::unique_ptr<TFrmHCvr> form = Open(kCover);
    form->show();
    TDesignGrid *grid = form->WorkGrid();
    grid->SetAPaperSize(A3);
    form->AutoPrintArea();
    // Kept as the reference: the A4 area must end higher, while its right edge may stay where it
    // was.
    const TGridRect a3 = grid->GetPrintArea();
    EXPECT_EQ(a3, CoverPrintArea(*grid->Sheet(), GlobalSettings));
    grid->SetAPaperSize(A4);
    // A grid change brings the area to the paper again.
    grid->GetColMethod(2)->SetListSize(0, 12);
    // The area is polled while events are processed, because it need not have changed by the time
    // the resize call returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->GetPrintArea() != a3; }));
    const TGridRect a4 = grid->GetPrintArea();
    EXPECT_LT(a4.Bottom, a3.Bottom);
    EXPECT_LE(a4.Right, a3.Right);
}

// The front cover and the inner cover on node 8 print one sheet each, while the one at level 3
// prints none until the option is switched on. The same level 3 form is used for both outputs, so
// the option has to be read at output time and not when the form is opened.
TEST_P(FrmHCvrTest, CoversPrintByTheLevelOfTheirNode)
{
    std::unique_ptr<TFrmHCvr> cover = Open(kCover);
    const QStringList pages = SheetPdfPages(*cover, Ls(kCover));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(U("数量計算書")));
    std::unique_ptr<TFrmHCvr> level2 = Open(kInner);
    EXPECT_EQ(OutputSheets(*level2, Ls(kInner)), 1);
    std::unique_ptr<TFrmHCvr> level3 = Open(kDeepInner);
    EXPECT_EQ(level3->NodeLevel(), 3);
    EXPECT_EQ(OutputSheets(*level3, Ls(kDeepInner)), 0);
    GlobalSettings.MTC_PrintHCvr_LvlL = true;
    EXPECT_EQ(OutputSheets(*level3, Ls(kDeepInner)), 1);
}

TEST_P(FrmHCvrTest, PageCountRunStoresTheDefaultCoverOfACoverWithoutLayout)
{
    // Without this precondition a layout already in the record would make the final checks pass
    // for nothing.
    ASSERT_FALSE(StoredText(kCover).contains(U("%sheetattr")));
    // The run state is set before the form opens and stays until it has saved and closed. Nothing
    // is typed in between, so the title found afterwards comes from the default cover.
    db.ReCalcRunning = true;
    db.ReCalcMode = 11;
    {
        std::unique_ptr<TFrmHCvr> form = Open(kCover);
        form->SaveData();
    }
    db.ReCalcRunning = false;
    db.ReCalcMode = 0;
    const QString stored = StoredText(kCover);
    EXPECT_TRUE(stored.contains(U("%sheetattr")));
    EXPECT_TRUE(stored.contains(U("数量計算書")));
}

// TEST_P bodies run only for the parameters a suite instantiation supplies, so this line has to
// stay with the tests.
ZQ_DB_TEST_SUITE(FrmHCvrTest);

} // namespace
