// The cost build-up sheet's window opened as the main window opens it, edited by keys: what the
// rows show per cost mode, a typed quantity written into the work at once, Escape, read-only
// cells, the menus and the copied rows.
#include "../../../mainwindow/TreeWorkFixture.h"
#include "../../../mainwindow/ui/WhenModal.h"
#include "FileDialogAnswer.h"
#include "GridTestUtil.h"
#include "GuiWait.h"
#include "OutputUiFixture.h"
#include "PrintRunFixture.h"
#include "PrinterFixture.h"

#include "controls/TrNodeRules.h"
#include "controls/VstNodes.h"
#include "controls/ui/FrmVersion.h"
#include "controls/ui/ImageLists.h"
#include "controls/ui/VstView.h"
#include "costcalc/costsheet/ui/FrmSethubi.h"
#include "costcalc/printouts/LibSekPaPrnOpt.h"
#include "costcalc/printouts/ui/FrmSekPaPrnOpt.h"
#include "costcalc/ui/FrmSekPaSkhOpt.h"
#include "costcalc/unitprice/ui/FrmSekPaIkkatsu.h"
#include "database/DesignTables.h"
#include "database/SampleMasters.h"
#include "foundation/CommandGuard.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/PDFManual.h"
#include "foundation/SheetKinds.h"
#include "foundation/SystemServices.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQResource.h"
#include "mainwindow/CostCalcMode.h"
#include "mainwindow/SheetDispatch.h"
#include "mainwindow/TrvSlct.h"
#include "mainwindow/ui/FrmTrEdit.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "output/ui/FrmPSlct.h"
#include "output/ui/FrmPrn.h"
#include "output/ui/PrinterUnit.h"
#include "output/ui/PrnDialog.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/ImportFile.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetLayoutBlocks.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/ui/FrmSumA.h"
#include "summaries/ui/TreePane.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace zqtest {

using namespace zq;
using namespace zq::costsheet;
using namespace Qt::StringLiterals;

// Sheet numbers given to the two sheets that SetUp stores; the tests find the sheets again by
// them.
constexpr qint32 kSummaryNo = 95;
constexpr qint32 kCalcNo = 90;
// Tree flags of a 細別 whose quantity is input and summed up.
constexpr const char *kCounted = "000001101";
constexpr int kSummaryKind = 0x222000; // 設計数量総括表

// SetUp writes a small design into the work and loads it into disp. The tests open the window on
// that tree, act in it from a callback while it is modal, and then read the work's tables to see
// what was really stored. Messages do not block: script answers them from its answers and keeps
// their texts in shown.
class FrmSethubiTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    // The cost view of the main tree's first node in cost mode Mode, set up as the main window
    // sets it up (the mode back to 0 afterwards); Header must outlive the form.
    void SetupCostView(TFrmSethubi &form, TLsObj &header, quint8 mode, const QString &name)
    {
        // The mode is process-wide. It is set before the context reads it back and stays set while
        // SetupSheet runs, then returns to 0 so that the next window starts from the plain state.
        SetCostCalcMode(mode);
        header.LsTyp = kCostViewKind;
        header.LsNam = name;
        TCostModeContext context;
        context.DruvoMode = CostCalcMode();
        form.SetupSheet(disp, Main(1), &header, context);
        SetCostCalcMode(0);
    }
    // The cost view set up and shown as the active window.
    bool ShowCostView(TFrmSethubi &form, TLsObj &header, quint8 mode, const QString &name)
    {
        SetupCostView(form, header, mode, name);
        form.show();
        form.activateWindow();
        // False when the window did not become active in time. Callers assert on it, because typed
        // keys and focus need the active window.
        return QTest::qWaitForWindowActive(&form);
    }
    void SetUp() override
    {
        // An ASSERT that fails in the base's SetUp leaves only that function, so the failure is
        // checked before rows are added to a work that may not be there.
        TreeWorkTest::SetUp();
        if (HasFatalFailure())
            return;
        // 河川 > 護岸工事 > 護岸工 > ブロック積 (a general 種別) > 基礎, 天端; 盛土 (not general).
        Row(work, 1, 0, 0, 0, "河川");
        // The numbers are the tree number, the level, the parent's tree number and the place among
        // the siblings: 天端 below is 11, on level 4, second under ブロック積 (9). The tests look the
        // items up by tree number.
        Row(work, 2, 1, 1, 0, "護岸工事");
        Row(work, 8, 2, 2, 0, "護岸工");
        Row(work, 9, 3, 8, 0, "ブロック積", 0x30000);
        Row(work, 10, 4, 9, 0, "基礎", 0, kCounted);
        Row(work, 11, 4, 9, 1, "天端", 0, kCounted);
        Row(work, 7, 3, 8, 1, "盛土", 0x40000);
        Row(work, 12, 4, 7, 0, "盛土材", 0, kCounted);
        // The 設計数量総括表 hangs on the root (1), the calculation sheet on ブロック積 (9).
        Sheet(work, kSummaryNo, 1, kSummaryKind, "総括表", 0);
        Sheet(work, kCalcNo, 9, 0x431000, "計算A", 0);
        // Calculation row 2 belongs to 基礎 (10), and later tests find it with FindKey({2}). 天端 and
        // 盛土材 get none, so a quantity typed for 天端 has to create its row.
        Calc(work, 2, kCalcNo, 10);
        // Loaded last, once all rows and sheets are in the work.
        ASSERT_NO_FATAL_FAILURE(Load());
        editors = std::make_unique<TSheetEditorFactory>();
        RegisterSethubiEditors(*editors, db);
    }
    // Gives a node of disp, the main tree. The window keeps a tree of its own, so nodes of the two
    // are compared by text or tree number, not by pointer.
    TVstNode *Main(qint32 treeNo) { return disp.FindNodeByTreeNo(treeNo); }
    // A calculated quantity of 細別 TreeNo that its design quantity takes only at the transfer.
    void SetCalculated(qint32 treeNo, double value)
    {
        {
            // The table lives only in this block, so it is gone before Load reads the work again.
            auto t = WorkTable<TTblTRW>(work);
            ASSERT_TRUE(t->FindKey({treeNo}));
            t->ReadRecord();
            t->Edit();
            t->SetFloat(trwKONKCALCNUM, value);
            t->Post();
        }
        ASSERT_NO_FATAL_FAILURE(Load());
    }
    TLsObj *SummarySheet(TVstDisp &tree)
    {
        // The sheet hangs on the root, so only the root's list is searched; null when it is not
        // there.
        TTrObj *root = tree.Record(tree.FindNodeByTreeNo(1));
        for (int i = 0; i < root->LsList->Count(); ++i)
            if (root->LsList->GetItem(i)->LsNo == kSummaryNo)
                return root->LsList->GetItem(i);
        return nullptr;
    }
    // Opens the 設計数量総括表 through the factory as the sheet list does and runs Act in it.
    TEditorResult OpenSummary(const std::function<void(TFrmSethubi &)> &act)
    {
        return OpenSummary(act, disp);
    }
    TEditorResult OpenSummary(const std::function<void(TFrmSethubi &)> &act, TVstDisp &tree)
    {
        // ShowModal blocks until the window closes, so Act is handed to WhenModalShown beforehand
        // and runs inside the modal loop. The form is closed after Act, which lets ShowModal
        // return, and only then is the result read.
        TLsObj *sheet = SummarySheet(tree);
        EXPECT_NE(sheet, nullptr);
        TVstNode *root = tree.FindNodeByTreeNo(1);
        // 258 is the editor type under which the factory has the 設計数量総括表's window.
        TSheetEditorContext context{tree.Record(root), sheet, 258};
        context.Tree = &tree;
        context.TreeNode = root;
        std::unique_ptr<ISheetEditor> editor = editors->Create(context);
        EXPECT_TRUE(editor);
        if (!editor)
            return {};
        // Shows that the callback ran. Without this check a window that never appeared would skip
        // every expectation inside Act and the test would still pass.
        bool acted = false;
        WhenModalShown<TFrmSethubi>([&](TFrmSethubi &form) {
            acted = true;
            // Releases the guard that an earlier command may have left set; a command triggered
            // while it is held does nothing.
            CommandGuard().Clear();
            // Focus, and so the menus, follow only in the active window.
            form.activateWindow();
            EXPECT_TRUE(WaitUntil([&] { return form.isActiveWindow(); }));
            act(form);
            form.close();
        });
        editor->ShowModal();
        EXPECT_TRUE(acted);
        return editor->Result();
    }
    static TDesignGrid *Grid(TFrmSethubi &form) { return form.WorkGrid(); }
    static int RowNamed(TFrmSethubi &form, const QString &name)
    {
        // Model rows count from 0 and grid rows start at FirstRow(), below the header: 基礎 is model
        // row 3 and so grid row FirstRow() + 3. The first match wins. An unknown name records a
        // failure and gives -1.
        for (size_t i = 0; i < form.Model->Rows().size(); ++i)
            if (form.Model->Rows()[i].Obj->SbName == name)
                return form.FirstRow() + int(i);
        ADD_FAILURE() << name.toStdString();
        return -1;
    }
    static QString CellShown(TFrmSethubi &form, TSBColumn f, int row)
    {
        // Columns maps a column's meaning to its place in the grid and is negative where the cost
        // mode lacks it. A cell that was never stored reads as empty text.
        const TCellObj *cell = Grid(form)->Sheet()->StoredCell(form.Columns[f], row);
        return cell ? cell->DisplayText(0) : QString();
    }
    static QStringList Names(TFrmSethubi &form)
    {
        QStringList names;
        for (const TSBRow &r : form.Model->Rows())
            names << r.Obj->SbName;
        return names;
    }
    // The quantity of the calculation row of 細別 TreeNo in the general calculation sheet.
    QString CalcAnswer(qint32 treeNo)
    {
        // Reads the table afresh on each call, so it sees what the window has written while still
        // open. The row is found by the sheet number and by clwCALCLISTORDER, which holds the 細別's
        // tree number. "(none)" tells a missing row from one with an empty answer.
        auto t = WorkTable<TTblCLW>(work);
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            if (t->GetInteger(clwSUMLISTNO) == kCalcNo && t->GetInteger(clwCALCLISTORDER) == treeNo)
                return t->GetString(clwCALCLISTANSWER);
        }
        return u"(none)"_s;
    }
    // Types into a cell and leaves the text in the cell's editor, not entered.
    static void TypeWithoutEnter(TDesignGrid *grid, int col, int row, const QString &text)
    {
        // Focus comes first, because the typed keys go to the widget that has it.
        grid->setFocus();
        grid->GotoCell(col, row);
        Type(text);
        // A failed ASSERT leaves only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(grid->InplaceEditor() && grid->InplaceEditor()->isVisible());
    }

    // Picking up belongs to designs linked to the estimating system.
    void SetLinked()
    {
        // Called before the window opens, so that the window finds the design already linked.
        auto t = WorkTable<TTblATW>(work);
        t->First();
        t->ReadRecord();
        t->Edit();
        t->SetSmallint(t->IndexOfField(u"RENKEIKUBN"_s), 1);
        t->Post();
    }

    // Declared before disp, which is built on it; members are destroyed in reverse order, so disp
    // goes first.
    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    std::unique_ptr<TSheetEditorFactory> editors;
};

// A hidden recalculation run stores the 設計数量総括表 and, outside the page-count run, its cost
// build-up with the overhead statements.
TEST_P(FrmSethubiTest, TheHiddenRunStoresTheOverheadStatementOutsideThePageCountRun)
{
    // Opens the design's attribute record anew for each check and looks for the overhead
    // statement's node in its document.
    const auto stored = [&] {
        auto t = WorkTable<TTblATW>(work);
        t->First();
        t->ReadRecord();
        const TXMLTag &doc = *t->GetXML(atwKojiSansiki);
        return doc.FindNode(doc.FindRoot(), {u"%blkanssyokeihi"_s}) != nullptr;
    };
    // The page-count run comes first, so that the missing statement is judged before the other run
    // has stored one.
    for (const auto &[mode, statement] : {std::pair{kPageCountRunKind, false}, {1, true}}) {
        SCOPED_TRACE(mode);
        TVstNode *root = disp.FindNodeByTreeNo(1);
        TSheetEditorContext context{disp.Record(root), SummarySheet(disp), 258};
        // A hidden editor is never shown: SaveData is called on it directly, without ShowModal.
        context.Hidden = true;
        context.RecalcMode = mode;
        context.Tree = &disp;
        context.TreeNode = root;
        std::unique_ptr<ISheetEditor> editor = editors->Create(context);
        ASSERT_TRUE(editor);
        editor->SaveData();
        EXPECT_EQ(stored(), statement);
    }
}

TEST_P(FrmSethubiTest, SummarySheetShowsTheTreeWithoutPrices)
{
    EXPECT_TRUE(editors->HasWindow(258));
    OpenSummary([&](TFrmSethubi &form) {
        EXPECT_EQ(form.CostMode, cmSummary);
        // The rows begin below the root, so 河川 is not among them, and they follow the tree's order
        // from parent to children.
        EXPECT_EQ(Names(form), (QStringList{u"護岸工事"_s, u"護岸工"_s, u"ブロック積"_s, u"基礎"_s,
                                            u"天端"_s, u"盛土"_s, u"盛土材"_s}));
        // A negative column means that this cost mode does not have it.
        EXPECT_LT(form.Columns[scTanka], 0);
        EXPECT_LT(form.Columns[scKingaku], 0);
        EXPECT_EQ(form.windowTitle(), u"設計数量総括表 － 総括表"_s);
        // The tree pane holds the design's tree; a row follows its node.
        TVstNode *node = form.Model->Rows()[3].Node;
        EXPECT_EQ(form.Pane->View().GetFirst()->Text(), disp.FirstNode()->Text());
        EXPECT_EQ(form.RowOfNode(node), form.FirstRow() + 3);
        // Only the 今回数量 of a 細別 of a general 種別 and the remarks take input.
        const TSheet &work = *Grid(form)->Sheet();
        // Protect other than 0 keeps a cell from taking input.
        const auto locked = [&](TSBColumn f, const char *name) {
            return work.StoredCell(form.Columns[f], RowNamed(form, QString::fromUtf8(name)))
                       ->Protect != 0;
        };
        // 基礎 is a 細別 of a general 種別 and stays open. 盛土材 is locked because 盛土 is not general,
        // ブロック積 because it is itself a 種別.
        EXPECT_FALSE(locked(scKonkNum, "基礎"));
        EXPECT_TRUE(locked(scKonkNum, "盛土材"));
        EXPECT_TRUE(locked(scKonkNum, "ブロック積"));
        EXPECT_TRUE(locked(scName, "基礎"));
        EXPECT_FALSE(locked(scTekiyo, "盛土材"));
        // The sheet is laid out on A4 landscape.
        EXPECT_EQ(work.PaperOrient, 0);
        EXPECT_EQ(work.PaperSize, 9);
    });
}

TEST_P(FrmSethubiTest, TheShownWindowTakesItsStoredPaneAndTellsTheDesignTreesFollowers)
{
    // The main window's tree: its change event moves the sheet list and the menus.
    TVstView mainView;
    // A tree on a real view widget, which the node-only disp of the fixture cannot replace here,
    // since the test listens to the view's Change signal.
    TVstDisp mainTree{mainView, db};
    ASSERT_TRUE(db.OpenDesignTree(mainTree, false));
    TVstNode *focused = mainTree.FindNodeByTreeNo(9);
    mainView.SetChangeDelay(0); // the selection's own change is told before the window opens
    mainView.SelectNodes({focused}, true, false);
    std::vector<TVstNode *> told; // while the window is up
    // Connected after the selection was made, and filtered to the time when the visible window is
    // the active modal one, so changes told while it is being built are not counted.
    QObject::connect(&mainView, &TVstView::Change, &mainView, [&](TVstNode *node) {
        if (auto *form = dynamic_cast<TFrmSethubi *>(QApplication::activeModalWidget());
            form && form->isVisible())
            told.push_back(node);
    });
    bool shown = false; // the pane as stored before
    OpenSummary(
        [&](TFrmSethubi &form) {
            // The change arrives through the event loop, so it is waited for; an immediate check
            // could come too early.
            ASSERT_TRUE(WaitUntil([&] { return !told.empty(); }));
            EXPECT_EQ(told, std::vector<TVstNode *>{focused});
            shown = form.Pane->Checked();
            EXPECT_EQ(form.Pane->PnlTree->isVisible(), shown);
            // The pane's sheet list follows the pane's tree and lists nothing.
            EXPECT_EQ(form.PaneDisp->ListView(), form.LsvDispL4);
            EXPECT_EQ(form.LsvDispL4->Tree(), form.PaneDisp.get());
            EXPECT_EQ(form.LsvDispL4->Count(), 0);
            // Turns the pane over before the window closes, so that the second opening can show
            // whether the state was kept.
            form.Pane->MITreeBar->trigger();
        },
        mainTree);
    // Emptied, or the entry from the first opening would satisfy the wait in the second.
    told.clear();
    OpenSummary(
        [&](TFrmSethubi &form) {
            ASSERT_TRUE(WaitUntil([&] { return !told.empty(); }));
            EXPECT_EQ(form.Pane->Checked(), !shown) << "the pane stays as it was closed";
            EXPECT_EQ(form.Pane->PnlTree->isVisible(), !shown);
            form.Pane->MITreeBar->trigger(); // and back for the tests that follow
        },
        mainTree);
}

TEST_P(FrmSethubiTest, ThePreviewShowsTheSheetsImageAndHelpsAsTheSheet)
{
    // The shared objects may already exist when other tests ran before. Only those made here are
    // freed at the end.
    const bool made = PDFManual() == nullptr;
    if (made)
        CreateSharedObjects(false);
    QTemporaryDir dir;
    const QString index = dir.filePath(u"PDFMANUAL.IDX"_s);
    QFile file(index);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Two entries with different documents and pages, so that the opened address shows which one
    // the help chose: SETHUBI gives sethubi.pdf at page 4, ZQMANUAL gives manual.pdf at page 1.
    file.write("<?xml version=\"1.0\"?><ROOT>"
               "<pdf id=\"SETHUBI\"><filename>sethubi.pdf</filename><pageno>4</pageno></pdf>"
               "<pdf id=\"ZQMANUAL\"><filename>manual.pdf</filename><pageno>1</pageno></pdf>"
               "</ROOT>");
    // Closed before Load so that the buffered text is on disk when the index is read.
    file.close();
    PDFManual()->Load(index);
    PDFManual()->Prepare();
    QList<QUrl> opened;
    // Addresses are collected and no viewer is started; returning true reports them as opened. The
    // previous opener is kept to be put back.
    const TUrlOpener previous = SetUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    // Icons have no comparison of their own, so they are compared by cache key, which is equal
    // when both share the same image.
    const qint64 kindImage =
        ResImages(TResImageList::ImgLsvSmall).value(SheetKindImage(kSummaryKind)).cacheKey();
    bool previewed = false, versionShown = false;
    OpenSummary([&](TFrmSethubi &form) {
        EXPECT_EQ(form.windowIcon().cacheKey(), kindImage);
        // Set up before the preview is triggered, because the trigger returns only after the
        // preview has closed. The version dialog below is answered the same way from inside the
        // preview.
        AnswerModal<TFrmPrn>([&](TFrmPrn &preview) {
            previewed = true;
            EXPECT_EQ(preview.windowIcon().cacheKey(), kindImage);
            for (QAction *item : {preview.MITopic, preview.MIMorlaWeb, preview.MIVersion})
                EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();
            CommandGuard().Clear();
            preview.MITopic->trigger();
            AnswerModal<TFrmVersion>([&](TFrmVersion &version) {
                versionShown = true;
                version.close();
            });
            CommandGuard().Clear();
            preview.MIVersion->trigger();
            preview.close();
        });
        CommandGuard().Clear();
        form.MIView->trigger();
    });
    // Everything shared is put back before the first ASSERT below, which could otherwise leave the
    // test with the replaced opener still in place.
    SetUrlOpener(previous);
    PDFManual()->Clear();
    if (made)
        FreeSharedObjects();
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(versionShown);
    // Exactly one address: the topic opened the manual, while the version dialog opened nothing.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(u"sethubi.pdf"_s))
        << opened[0].toString().toStdString();
    // The page number travels as the fragment, which PDF viewers read as the page to jump to.
    EXPECT_EQ(opened[0].fragment(), u"page=4"_s);
}

TEST_P(FrmSethubiTest, TypedQuantityIsWrittenAtOnceAndSavedByShortcut)
{
    const TEditorResult result = OpenSummary([&](TFrmSethubi &form) {
        TDesignGrid *grid = Grid(form);
        const int row = RowNamed(form, u"基礎"_s);
        // Left in the editor without Enter, so Ctrl+S has to commit the open text first and then
        // save.
        ASSERT_NO_FATAL_FAILURE(TypeWithoutEnter(grid, form.Columns[scKonkNum], row, u"12"_s));
        Key(Qt::Key_S, Qt::ControlModifier);
        // The way back from a grid row to its model row is to take FirstRow() off.
        const TSBObj &obj = *form.Model->Rows()[size_t(row - form.FirstRow())].Obj;
        EXPECT_EQ(obj.SbKonkNum, u"12"_s);
        // Already in the work's calculation sheet while the window is still open.
        EXPECT_EQ(CalcAnswer(10), u"12"_s);
        // The design quantity follows.
        EXPECT_EQ(obj.SbKonkPlanNum, u"12"_s);
        EXPECT_EQ(CellShown(form, scKonkPlanNum, row), CellShown(form, scKonkNum, row));
        // A 細別 without a calculation row gets one in the same sheet.
        const int second = RowNamed(form, u"天端"_s);
        ASSERT_NO_FATAL_FAILURE(TypeWithoutEnter(grid, form.Columns[scKonkNum], second, u"3"_s));
        Key(Qt::Key_Return);
        // SetUp gave 天端 no calculation row, so an answer here means that one was created in 計算A.
        EXPECT_EQ(CalcAnswer(11), u"3"_s);
        EXPECT_TRUE(form.DataChanged());
    });
    EXPECT_TRUE(result.Saved);
    EXPECT_TRUE(script->shown.empty()) << Shown(); // closing asked nothing
}

TEST_P(FrmSethubiTest, SummaryExcelTransfersTheQuantitiesAndWritesThroughTheQuantitySummary)
{
    QTemporaryDir dir;
    const QString book = dir.filePath(u"総括表.xlsx"_s), again = dir.filePath(u"再.xlsx"_s);
    // A calculated quantity the design quantity has not taken yet: the transfer brings it.
    const auto planned = [&](std::optional<double> calculated) {
        // Looks for 基礎 (10) and returns its design quantity. When a value is given, it first
        // stores that as the calculated quantity, which leaves the design quantity alone. -1 means
        // that the item was not found.
        auto t = WorkTable<TTblTRW>(work);
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            if (t->GetInteger(trwTREENO) != 10)
                continue;
            if (calculated) {
                t->Edit();
                t->SetFloat(trwKONKCALCNUM, *calculated);
                t->Post();
            }
            return double(t->GetFloat(trwKONKPLANNUM));
        }
        return -1.0;
    };
    // 12 is now the calculated quantity while the design quantity is still 0; the export has to
    // carry it over.
    EXPECT_EQ(planned(12), 0);
    OpenSummary([&](TFrmSethubi &form) {
        // While another command holds the guard nothing is written.
        CommandGuard().Set();
        form.MIExcel->trigger();
        EXPECT_EQ(form.SumForm(), nullptr);
        CommandGuard().Clear();
        // The file dialog is modal, so its answer is prepared before the command that opens it.
        AnswerFile(book);
        form.TBExcel->trigger();
        ASSERT_NE(form.SumForm(), nullptr);
        EXPECT_FALSE(form.SumForm()->isVisible());
        // The same hidden editor serves the next command.
        CommandGuard().Clear();
        AnswerFile(again);
        form.MIExcel->trigger();
        EXPECT_TRUE(QFile::exists(again));
    });
    EXPECT_TRUE(script->shown.empty()) << Shown();
    // Called without a value it only reads: the export moved 12 into the design quantity in the
    // work.
    EXPECT_EQ(planned(std::nullopt), 12);
    ASSERT_TRUE(QFile::exists(book));
    QStringList rows;
    // Each row of the book becomes one line of its trimmed cell texts, so a row can be found by
    // the name in it.
    for (const auto &[r, cells] : ReadBookSheetCells(book, 0)) {
        QStringList texts;
        for (const auto &[c, text] : cells)
            texts << text.trimmed();
        rows << texts.join(u' ');
    }
    const QStringList base = rows.filter(u"基礎"_s);
    ASSERT_EQ(base.size(), 1) << rows.join(u'|').toStdString();
    // Compared as a whole cell text, so a 12 inside a longer number such as 120 would not count.
    EXPECT_TRUE(base[0].split(u' ').contains(u"12"_s)) << base[0].toStdString();
    EXPECT_EQ(rows.filter(u"盛土材"_s).size(), 1);
}

// The batch print writes the 設計数量総括表 through the quantity summary: page for page what the
// window's own print gives, and nothing named as not printable.
TEST_P(FrmSethubiTest, TheBatchPrintWritesTheSummaryAsTheWindowPrintsIt)
{
    NoCupsServer();
    auto none = std::make_unique<FakePrinters>();
    // With no printer and no default printer the print goes to a PDF, for which AnswerFile gives
    // the name.
    none->Names.clear();
    none->Default.clear();
    std::unique_ptr<IPrinterSystem> printers = SetPrinterSystem(std::move(none));
    // Puts the real printers back on every way out, also when an ASSERT ends the test early.
    const auto restore = qScopeGuard([&] { SetPrinterSystem(std::move(printers)); });
    ResetPrinterModes();
    ExtractPrintForms();
    // 基礎 is calculated as 12 but its design quantity is not yet; the window's print below makes
    // the transfer.
    ASSERT_NO_FATAL_FAILURE(SetCalculated(10, 12));
    QTemporaryDir dir;
    const QString own = dir.filePath(u"own.pdf"_s), batch = dir.filePath(u"batch.pdf"_s);
    // Both answers are set up before the print starts: first OK in the print dialog, then the file
    // name.
    const auto answerPrint = [](const QString &pdf) {
        AnswerModal<TPrnDialog>([](TPrnDialog &d) { QTest::mouseClick(d.BtnOK, Qt::LeftButton); });
        AnswerFile(pdf);
    };
    // The window's print first: its transfer gives 基礎 the design quantity both then show.
    OpenSummary([&](TFrmSethubi &form) {
        answerPrint(own);
        CommandGuard().Clear();
        form.MIPrint->trigger();
    });
    ASSERT_TRUE(QFile::exists(own));
    // Emptied so that the last message checked below can only come from the batch print.
    script->shown.clear();

    TFrmPSlct dialog(db, *editors);
    dialog.Setup(&disp, 0);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    TTrvSlct &slct = dialog.Slct();
    // Ticks the 設計数量総括表 and unticks every other sheet that can be ticked, so the batch holds this
    // one sheet.
    for (TVstNode *n : slct.Tree().GetAllItems()) {
        TTrObj *record = slct.Record(n);
        for (int i = 0; record->LsList && i < record->LsList->Count(); ++i) {
            TLsObj &sheet = *(*record->LsList)[i];
            if (!TTrvSlct::IsUntickable(sheet))
                sheet.LsWSlt = sheet.LsNo == kSummaryNo ? 1 : 0;
        }
        // A node's mark is worked out from its sheets, so it is refreshed after they have been
        // changed.
        slct.UpdateMarkFromSheets(n);
    }
    answerPrint(batch);
    QTest::mouseClick(dialog.BtnPrint, Qt::LeftButton);
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text, u"印刷は完了しました。     "_s) << Shown();
    EXPECT_EQ(dialog.LastResult().Written, 1);
    EXPECT_TRUE(dialog.LastResult().NotBuilt.isEmpty());

    // With ZQ_PICTURES set, a copy of the batch's PDF is kept there to be looked at; the test's
    // outcome does not depend on it.
    if (const QString folder = qEnvironmentVariable("ZQ_PICTURES"); !folder.isEmpty())
        QFile::copy(batch, QDir(folder).filePath(u"batch-summary.pdf"_s));
    const QStringList pages = PdfPageTexts(batch);
    ASSERT_FALSE(pages.isEmpty());
    // The lists hold one text per page, so this compares the number of pages as well as their
    // contents.
    EXPECT_EQ(pages, PdfPageTexts(own));
    const QString all = pages.join(u'\n');
    for (const QString &name : {u"基礎"_s, u"天端"_s, u"盛土材"_s})
        EXPECT_TRUE(all.contains(name)) << name.toStdString() << "\n" << all.toStdString();
    // The quantity must follow the name directly, with three decimals: 12 prints as 12.000. A
    // 12.000 belonging to another item would not match.
    static const QRegularExpression baseRow(u"基礎\\s+12\\.000\\s"_s);
    EXPECT_TRUE(all.contains(baseRow)) << all.toStdString();
}

// A quantity typed over a variable and left by a click is what the saved sheet shows and what
// its print gives, with and without a 数量集計表 on the 種別 to roll it up.
TEST_P(FrmSethubiTest, QuantityTypedOverAVariablePrintsAsTheSheetShowsIt)
{
    // Both rounds run on the same work: the second adds the 数量集計表 as sheet 96 to ブロック積 (9) and
    // resets the quantities the first one changed.
    for (const bool tally : {false, true}) {
        SCOPED_TRACE(tally ? "数量集計表" : "no tally");
        if (tally)
            Sheet(work, 96, 9, 0x330000, "数量集計表", 1);
        {
            auto t = WorkTable<TTblCLW>(work);
            ASSERT_TRUE(t->FindKey({2}));
            t->ReadRecord();
            t->Edit();
            // The answer holds the variable's name and the number beside it its value, 1200, which
            // is what makes the row count as set by a variable.
            t->SetString(clwCALCLISTANSWER, u"土砂"_s);
            t->SetFloat(clwCALCLISTNUM1, 1200);
            t->Post();
        }
        {
            auto t = WorkTable<TTblTRW>(work);
            ASSERT_TRUE(t->FindKey({10}));
            t->ReadRecord();
            t->Edit();
            // Calculated and design quantity both start at the variable's 1200, so neither can
            // match the typed number by chance.
            t->SetFloat(trwKONKCALCNUM, 1200);
            t->SetFloat(trwKONKPLANNUM, 1200);
            t->Post();
        }
        ASSERT_NO_FATAL_FAILURE(Load());
        // A different number in each round, so that a value left over from the first cannot pass
        // in the second.
        const QString typed = tally ? u"1350"_s : u"1300"_s;
        script->shown.clear();
        // Agrees to the question whether the variable may be overwritten.
        script->answers = {MsgAnswer::Yes};
        bool previewed = false;
        OpenSummary([&](TFrmSethubi &form) {
            TDesignGrid *grid = Grid(form);
            const int row = RowNamed(form, u"基礎"_s);
            ASSERT_TRUE(form.Model->Rows()[size_t(row - form.FirstRow())].Obj->SbVarFlag);
            ASSERT_NO_FATAL_FAILURE(TypeWithoutEnter(grid, form.Columns[scKonkNum], row, typed));
            // Clicking another cell leaves the editor without Enter, and leaving it is what raises
            // the question.
            ClickCell(*grid, form.Columns[scKonkNum], RowNamed(form, u"天端"_s));
            ASSERT_EQ(script->shown.size(), 1u);
            EXPECT_EQ(
                script->shown[0].text,
                u"現在この項目には変数が設定されています。\r\n数量を上書きしてよろしいですか？"_s);
            Key(Qt::Key_S, Qt::ControlModifier);
            EXPECT_EQ(CellShown(form, scKonkPlanNum, row), CellShown(form, scKonkNum, row));
            AnswerModal<TFrmPrn>([&](TFrmPrn &preview) {
                previewed = preview.PageCount() > 0;
                preview.close();
            });
            CommandGuard().Clear();
            form.MIView->trigger();
            // The preview went through the hidden quantity summary, so its model holds the numbers
            // that were printed. Both the calculated and the design quantity must be the typed
            // one.
            ASSERT_NE(form.SumForm(), nullptr);
            const std::vector<TSumARow> &rows = form.SumForm()->Model->Rows;
            const auto base = std::find_if(rows.begin(), rows.end(),
                                           [](const TSumARow &r) { return r.TreeNo == 10; });
            ASSERT_NE(base, rows.end());
            EXPECT_EQ(double(base->CurCalc), typed.toDouble());
            EXPECT_EQ(double(base->CurPlan), typed.toDouble());
        });
        EXPECT_TRUE(previewed);
        // The typed number has replaced the variable's name in the calculation row.
        EXPECT_EQ(CalcAnswer(10), typed);
    }
}

// The calculation row keeps a typed quantity as the sheet shows it, not as its rounded display;
// one too large to be written out as digits is refused with a word.
TEST_P(FrmSethubiTest, TypedQuantityIsStoredAsTypedAndAnOverlargeOneRefused)
{
    // The values cover decimals, a very small number, an exponent that can still be written out as
    // digits, and a negative. 1E20 is too large to be written out, and 1E400 lies beyond the range
    // of a double, about 1.8E308.
    const struct
    {
        QString typed;
        std::optional<double> stored; // none: refused
    } cases[] = {{u"1234.56"_s, 1234.56}, {u"0.0001"_s, 0.0001},     {u"1.5e17"_s, 1.5e17},
                 {u"-5"_s, -5},           {u"1E20"_s, std::nullopt}, {u"1E400"_s, std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The work is not reset between the cases; the tree is only loaded again. Each case
        // therefore starts from what the one before it stored.
        ASSERT_NO_FATAL_FAILURE(Load());
        OpenSummary([&](TFrmSethubi &form) {
            TDesignGrid *grid = Grid(form);
            const int row = RowNamed(form, u"基礎"_s);
            const TSBObj &obj = *form.Model->Rows()[size_t(row - form.FirstRow())].Obj;
            // Taken before typing, since a refusal must leave the row, the cell and the stored
            // answer exactly as they were.
            const QString before = obj.SbKonkNum, answer = CalcAnswer(10);
            ASSERT_NO_FATAL_FAILURE(TypeWithoutEnter(grid, form.Columns[scKonkNum], row, c.typed));
            Key(Qt::Key_Return);
            if (!c.stored) {
                ASSERT_EQ(script->shown.size(), 1u);
                EXPECT_EQ(script->shown[0].text,
                          u"数量「%1」は大きすぎるため、入力前の値に戻しました。"_s.arg(c.typed));
                EXPECT_EQ(obj.SbKonkNum, before);
                EXPECT_EQ(CellShown(form, scKonkNum, row), before);
                EXPECT_EQ(CalcAnswer(10), answer);
                // Leaves only this callback; OpenSummary still closes the window and the loop goes
                // on.
                return;
            }
            EXPECT_TRUE(script->shown.empty()) << Shown();
            auto t = WorkTable<TTblCLW>(work);
            ASSERT_TRUE(t->FindKey({2}));
            t->ReadRecord();
            // Read from the number field and not from the text, so a value rounded for display
            // would show up here: 1234.56 must not have become 1235.
            EXPECT_DOUBLE_EQ(double(t->GetFloat(clwCALCLISTNUM1)), *c.stored);
            // What the sheet shows reads back as the same number.
            EXPECT_DOUBLE_EQ(double(StrToFloatSafe(obj.SbKonkNum)), *c.stored);
        });
    }
}

// A hand-entered unit price of the rough-cost view: one with an exponent is kept written out, so
// its amount is priced from it; one too large to be written out is refused with a word.
TEST_P(FrmSethubiTest, RoughCostPriceWithAnExponentIsPricedAsShown)
{
    // Declared before the form so that it outlives it.
    TLsObj header;
    TFrmSethubi form(db);
    ASSERT_TRUE(ShowCostView(form, header, 2, u"概算工事費算出表"_s));
    TDesignGrid *grid = Grid(form);
    const int row = RowNamed(form, u"基礎"_s);
    const TSBObj &obj = *form.Model->Rows()[size_t(row - form.FirstRow())].Obj;
    // A quantity of 2 makes the amount easy to follow: 2 times 1.5E17 is the 3E17 expected below.
    ASSERT_NO_FATAL_FAILURE(TypeWithoutEnter(grid, form.Columns[scKonkNum], row, u"2"_s));
    Key(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(TypeWithoutEnter(grid, form.Columns[scTanka], row, u"1.5E17"_s));
    Key(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(double(StrToFloatSafe(obj.SbGenkTanka)), 1.5e17);
    EXPECT_DOUBLE_EQ(double(StrToFloatSafe(obj.SbGenkKingaku)), 3e17);
    EXPECT_TRUE(script->shown.empty()) << Shown();
    // The accepted price is remembered, because the refused 1E20 must bring back this one and not
    // an empty cell.
    const QString kept = obj.SbGenkTanka;
    ASSERT_NO_FATAL_FAILURE(TypeWithoutEnter(grid, form.Columns[scTanka], row, u"1E20"_s));
    Key(Qt::Key_Return);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, u"単価「1E20」は大きすぎるため、入力前の値に戻しました。"_s);
    EXPECT_EQ(obj.SbGenkTanka, kept);
    EXPECT_NE(CellShown(form, scTanka, row), u"1E20"_s);
    form.close();
}

// Quantities pasted over two rows are both written, not only the one at the cursor.
TEST_P(FrmSethubiTest, QuantitiesPastedOverSeveralRowsAreAllWritten)
{
    OpenSummary([&](TFrmSethubi &form) {
        TDesignGrid *grid = Grid(form);
        const int row = RowNamed(form, u"基礎"_s);
        // The pasted lines go to consecutive rows, so the two items have to be neighbours.
        ASSERT_EQ(RowNamed(form, u"天端"_s), row + 1);
        // One line per row: 7 lands on 基礎 at the cursor and 9 on 天端 below it.
        QGuiApplication::clipboard()->setText(u"7\n9"_s);
        grid->setFocus();
        grid->GotoCell(form.Columns[scKonkNum], row);
        form.MIPaste->trigger();
        EXPECT_EQ(CalcAnswer(10), u"7"_s);
        // 天端 had no calculation row, so the paste also has to create one for it, just as typing
        // does.
        EXPECT_EQ(CalcAnswer(11), u"9"_s);
        EXPECT_EQ(CellShown(form, scKonkNum, row + 1), u"9"_s);
    });
    EXPECT_TRUE(script->shown.empty()) << Shown();
}

TEST_P(FrmSethubiTest, EscapeAndReadOnlyCellsWriteNothing)
{
    const QString before = CalcAnswer(10);
    const TEditorResult result = OpenSummary([&](TFrmSethubi &form) {
        TDesignGrid *grid = Grid(form);
        const int row = RowNamed(form, u"基礎"_s);
        ASSERT_NO_FATAL_FAILURE(TypeWithoutEnter(grid, form.Columns[scKonkNum], row, u"77"_s));
        Key(Qt::Key_Escape);
        EXPECT_FALSE(grid->InplaceEditor() && grid->InplaceEditor()->isVisible());
        // Escape has dropped the text, so this save finds nothing to write; the checks at the end
        // rely on that.
        Key(Qt::Key_S, Qt::ControlModifier);
        // A protected cell opens no editor and takes no text.
        const int locked = RowNamed(form, u"盛土材"_s);
        const QString kept = form.Model->Rows()[size_t(locked - form.FirstRow())].Obj->SbKonkNum;
        grid->GotoCell(form.Columns[scKonkNum], locked);
        Type(u"5"_s);
        EXPECT_FALSE(grid->InplaceEditor() && grid->InplaceEditor()->isVisible());
        // Return is pressed although no editor opened, to show that the protected cell does not
        // take the 5 this way either.
        Key(Qt::Key_Return);
        EXPECT_EQ(form.Model->Rows()[size_t(locked - form.FirstRow())].Obj->SbKonkNum, kept);
        // Calling the commit directly is refused as well, so the protection does not depend on the
        // editor staying closed.
        EXPECT_FALSE(form.CommitCell(form.Columns[scKonkNum], locked));
        EXPECT_FALSE(form.DataChanged());
    });
    // Nothing was changed, so the caller is told that nothing was saved.
    EXPECT_FALSE(result.Saved);
    EXPECT_EQ(CalcAnswer(10), before);
}

TEST_P(FrmSethubiTest, CostViewsShowTheirColumnsAndTools)
{
    struct Case
    {
        int druvoMode;
        const char16_t *name;
        TCostMode mode;
        bool unitQuantity;
    };
    // scPer, the unit quantity's column, exists only in 公共工事費算出.
    for (const Case &c : {Case{1, u"公共工事費算出", cmPublicWorks, true},
                          Case{2, u"概算工事費算出表", cmRoughCost, false}}) {
        TLsObj header;
        TFrmSethubi form(db);
        ASSERT_TRUE(ShowCostView(form, header, quint8(c.druvoMode), QString::fromUtf16(c.name)));
        EXPECT_EQ(form.CostMode, c.mode);
        // A cost view carries only the sheet's name as its title, while the 設計数量総括表 puts its kind
        // in front.
        EXPECT_EQ(form.windowTitle(), header.LsNam);
        EXPECT_GT(form.Columns[scTanka], 0);
        EXPECT_EQ(form.Columns[scPer] > 0, c.unitQuantity);
        EXPECT_FALSE(form.MIPrint->isVisible());
        EXPECT_EQ(form.TBPrint->text(), u"帳票印刷..."_s);
        // The focus decides whose selection SetMenus follows, so the pane gets it before the item
        // is selected.
        form.Pane->View().setFocus();
        form.Pane->View().SelectNodes({form.Model->Rows()[3].Node}, true, false);
        form.SetMenus();
        EXPECT_TRUE(form.Command(sbDruvoTool)->isVisible());
        EXPECT_EQ(form.Command(sbSekPaIkkatsu)->isVisible(), c.mode != cmRoughCost);
        EXPECT_EQ(form.Command(sbCPDTenki)->isVisible(), c.mode == cmRoughCost);
        // A command number can be without an item, and separators have no icon; both are passed
        // over.
        for (int i = 0; i < sbCount; ++i)
            if (QAction *item = form.Command(TSBCommand(i));
                item && !item->isSeparator() && i != sbDruvoTool) // a menu of the menu bar
                EXPECT_FALSE(item->icon().isNull()) << item->objectName().toStdString();
        // 帳票印刷 opens the print dialog of the mode.
        bool printing = false;
        // Written for the common base class, so the same callback serves the print dialogs of both
        // modes.
        const auto close = [&](TFormEx &dialog) {
            printing = true;
            dialog.close();
        };
        // The rough-cost view has its own print dialog class, and waiting for the wrong one would
        // never be answered.
        if (c.mode == cmRoughCost) {
            WhenModalShown<printouts::TFrmSekPaPrnOptGS>(close);
        } else {
            WhenModalShown<printouts::TFrmSekPaPrnOpt>(close);
        }
        CommandGuard().Clear();
        form.TBPrint->trigger();
        EXPECT_TRUE(printing) << int(c.mode);
        // 諸経費設定 opens the overhead settings; cancelling it changes nothing.
        bool settings = false;
        // Kept beforehand and compared later, because what matters is that cancelling leaves the
        // state alone, whatever it was.
        const bool changedBefore = form.DataChanged();
        WhenModalShown<TFrmSekPaSkhOpt>([&](TFrmSekPaSkhOpt &dialog) {
            settings = true;
            dialog.reject();
        });
        CommandGuard().Clear();
        form.Command(sbSekPaSkh)->trigger();
        EXPECT_TRUE(settings);
        EXPECT_EQ(form.DataChanged(), changedBefore);
        // A command not built yet says so by its name.
        CommandGuard().Clear();
        form.Command(sbSekSupJLst)->trigger();
        ASSERT_FALSE(script->shown.empty());
        EXPECT_EQ(script->shown.back().text,
                  u"「積算条件一覧表作成」は、まだ用意されていません。"_s);
        // 標準体系の選択 does nothing at all, not even a message.
        const size_t shown = script->shown.size();
        CommandGuard().Clear();
        form.MISekRef->trigger();
        EXPECT_EQ(script->shown.size(), shown);
        EXPECT_EQ(form.DataChanged(), changedBefore);
    }
}

// 積算条件一覧表作成 lists the design quantities: the cost view transfers the quantities its
// calculation sheets give before the list is made.
TEST_P(FrmSethubiTest, TheConditionCheckListOfACostViewListsTheTransferredQuantities)
{
    // The calculation gives 12 while the design quantity is still 0, so the listed number tells
    // whether the transfer came first.
    ASSERT_NO_FATAL_FAILURE(SetCalculated(10, 12));
    const auto planned = [&] {
        auto t = WorkTable<TTblTRW>(work);
        EXPECT_TRUE(t->FindKey({10}));
        t->ReadRecord();
        return double(t->GetFloat(trwKONKPLANNUM));
    };
    ASSERT_EQ(planned(), 0);
    // Stays empty when the list command is never called, which a plain 0 could not be told from.
    std::optional<double> listed;
    TSethubiCaseCommands &commands = SethubiCaseCommands();
    // The commands are shared by all windows. The old CheckList is copied when the guard is made,
    // before the next line replaces it, and comes back on every way out.
    const auto restore = qScopeGuard([&, kept = commands.CheckList] { commands.CheckList = kept; });
    // Makes no list but reads the design quantity from the work at the very moment the list would
    // be made. A transfer that came later would still leave 0 here.
    commands.CheckList = [&](TVstDisp &, QWidget *) { listed = planned(); };
    TLsObj header;
    TFrmSethubi form(db);
    ASSERT_TRUE(ShowCostView(form, header, 1, u"公共工事費算出"_s));
    form.Pane->View().setFocus();
    form.Pane->View().SelectNodes({form.Model->Rows()[3].Node}, true, false);
    form.SetMenus();
    CommandGuard().Clear();
    form.Command(sbSekSupJLst)->trigger();
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, 12);
}

TEST_P(FrmSethubiTest, TreeAndGridSelectionFollowEachOtherAndRowsCopyAsText)
{
    OpenSummary([&](TFrmSethubi &form) {
        TDesignGrid *grid = Grid(form);
        TVstView &view = form.Pane->View();
        // The grid's current row selects its node in the tree.
        grid->setFocus();
        grid->GotoCell(form.Columns[scName], RowNamed(form, u"天端"_s));
        // SetMenus carries the selection across: with the focus in the grid its row selects the
        // tree's node, with the focus in the tree it goes the other way.
        form.SetMenus();
        ASSERT_EQ(view.GetSelectedCount(), 1);
        EXPECT_EQ(view.GetFirstSelected()->Text(), Main(11)->Text());
        // Whole rows copy in the grid's order after the header.
        grid->GetSelectedRows()->Add(RowNamed(form, u"天端"_s));
        grid->GetSelectedRows()->Add(RowNamed(form, u"基礎"_s));
        const QStringList lines = form.SelectedRowsText().split(u"\r\n"_s);
        // One header line and the two rows.
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(
            lines[0].startsWith(u"\"レベル\",\"名称\",\"規格\",\"単位\",\"前回単位数量\""_s))
            << lines[0].toStdString();
        EXPECT_TRUE(lines[1].startsWith(u"\"4\",\"基礎\""_s)) << lines[1].toStdString();
        EXPECT_TRUE(lines[2].startsWith(u"\"4\",\"天端\""_s)) << lines[2].toStdString();
        // The tree's selection moves the grid's cursor.
        view.setFocus();
        // Model row 1 is 護岸工, so the cursor has to move away from 天端.
        view.SelectNodes({form.Model->Rows()[1].Node}, true, false);
        form.SetMenus();
        EXPECT_EQ(grid->Row(), form.FirstRow() + 1);
    });
}

TEST_P(FrmSethubiTest, DroppingSeveralItemsAsksAboutTheItemsBelow)
{
    SetLinked();
    // Changed in the main tree before the window opens, since the window takes its items from
    // there.
    disp.Record(Main(12))->TrISlt = 0; // 盛土材 is not picked up
    OpenSummary([&](TFrmSethubi &form) {
        // Replaces what picking up does with a record of the call, written as name, on, single and
        // mode. Nothing is really dropped, so the same items can be used again.
        QStringList calls;
        form.NodePickUp = [&](TVstNode *node, bool on, bool single, int mode) {
            calls << u"%1:%2:%3:%4"_s.arg(GetTrObj(node)->TrNam).arg(on).arg(single).arg(mode);
        };
        TVstView &view = form.Pane->View();
        view.setFocus();
        const auto nodeOf = [&](const char *name) {
            return form.Model
                ->Rows()[size_t(RowNamed(form, QString::fromUtf8(name)) - form.FirstRow())]
                .Node;
        };
        view.SelectNodes({nodeOf("基礎"), nodeOf("天端")}, true, false);
        form.SetMenus();
        // Both items are picked up already, so they can only be dropped.
        EXPECT_TRUE(form.Command(sbTreeSelectOff)->isEnabled());
        EXPECT_FALSE(form.Command(sbTreeSelectOn)->isEnabled());
        // No keeps everything as it was.
        script->answers = {MsgAnswer::No};
        form.Command(sbTreeSelectOff)->trigger();
        // No in the answer means that not even the first item was handed on.
        EXPECT_TRUE(calls.isEmpty());
        ASSERT_EQ(script->shown.size(), 1u);
        EXPECT_EQ(script->shown[0].text, u"下位体系も全て解除します。\r\nよろしいですか？"_s);
        CommandGuard().Clear();
        script->answers = {MsgAnswer::Yes};
        form.Command(sbTreeSelectOff)->trigger();
        // One call per item in the tree's order: 0 for dropping, 0 for not single, and mode 6.
        EXPECT_EQ(calls, (QStringList{u"基礎:0:0:6"_s, u"天端:0:0:6"_s}));
        // A single item is picked up by itself, without a question.
        CommandGuard().Clear();
        calls.clear();
        script->shown.clear();
        view.SelectNodes({form.Model->Tree.GetFirst()}, true, false);
        // The window's tree has its own nodes, so 盛土材 is looked up by its tree number, 12.
        TVstNode *item = nullptr;
        for (TVstNode *n = form.Model->Tree.GetFirst(); n; n = n->GetNext())
            if (GetTrObj(n) && GetTrObj(n)->TrNo == 12)
                item = n;
        ASSERT_NE(item, nullptr);
        view.SelectNodes({item}, true, false);
        form.SetMenus();
        ASSERT_TRUE(form.Command(sbTreeSelectOn)->isEnabled());
        form.Command(sbTreeSelectOn)->trigger();
        // Here 1 for picking up, 1 for single, and mode 2.
        EXPECT_EQ(calls, (QStringList{u"盛土材:1:1:2"_s}));
        EXPECT_TRUE(script->shown.empty());
    });
}

TEST_P(FrmSethubiTest, DroppedItemLeavesTheGridAndTheWorkRecordsIt)
{
    SetLinked();
    OpenSummary([&](TFrmSethubi &form) {
        TVstView &view = form.Pane->View();
        view.setFocus();
        const int row = RowNamed(form, u"天端"_s);
        view.SelectNodes({form.NodeOfRow(row)}, true, false);
        form.SetMenus();
        ASSERT_TRUE(form.Command(sbTreeSelectOff)->isEnabled());
        script->answers = {MsgAnswer::Yes}; // the items below go too
        form.Command(sbTreeSelectOff)->trigger();
        EXPECT_FALSE(Names(form).contains(u"天端"_s)) << Names(form).join(u' ').toStdString();
        // Rows count from 1 and the header takes those above FirstRow(), so the difference plus
        // one is the number of item rows. With a first row of 3 and six items the count is 8, and
        // 8 - 3 + 1 = 6.
        EXPECT_EQ(Grid(form)->Sheet()->GetRowCount() - form.FirstRow() + 1,
                  int(form.Model->Rows().size()));
    });
    auto t = WorkTable<TTblTRW>(work);
    // FindKey searches the selected index, here the one keyed by the tree number.
    t->SelectIndex(0);
    ASSERT_TRUE(t->FindKey({11}));
    t->ReadRecord();
    EXPECT_EQ(t->GetSmallint(trwSENTAKUSIGN), 0);
}

TEST_P(FrmSethubiTest, PickUpDisplayHidesTheItemsNotPickedUpInBothTrees)
{
    // Marked as not picked up in the main tree before the window opens.
    disp.Record(Main(11))->TrISlt = 0; // 天端
    OpenSummary([&](TFrmSethubi &form) {
        TVstView &view = form.Pane->View();
        // The window's own node for ブロック積, needed because Main(9) belongs to the other tree.
        TVstNode *block = nullptr;
        for (TVstNode *n = view.GetFirst(); n; n = n->GetNext())
            if (GetTrObj(n) && GetTrObj(n)->TrNo == 9)
                block = n;
        ASSERT_NE(block, nullptr);
        view.setFocus();
        view.SelectNodes({block}, true, false);
        form.SetMenus();
        ASSERT_TRUE(form.Command(sbPickUpDispOn)->isEnabled());
        form.Command(sbPickUpDispOn)->trigger();
        // Collects only the direct children that are visible; hidden ones stay in the tree and are
        // merely not listed.
        const auto shownBelow = [](TVstNode *n) {
            QStringList names;
            for (int i = 0; i < n->ChildCount(); ++i)
                if (n->Child(i)->Visible())
                    names << GetTrObj(n->Child(i))->TrNam;
            return names;
        };
        EXPECT_EQ(shownBelow(block), (QStringList{u"基礎"_s}));
        // The main tree hides the item too, although the command was given in the window.
        EXPECT_EQ(shownBelow(Main(9)), (QStringList{u"基礎"_s}));
        EXPECT_TRUE(form.TBPickUpDispOn->isChecked());
        form.Command(sbPickUpDispOff)->trigger();
        EXPECT_EQ(shownBelow(block), (QStringList{u"基礎"_s, u"天端"_s}));
        EXPECT_EQ(shownBelow(Main(9)), (QStringList{u"基礎"_s, u"天端"_s}));
    });
}

TEST_P(FrmSethubiTest, ChangedItemIsStoredAndItsRowFollows)
{
    // The item editor reads the hierarchy master.
    QTemporaryDir masters;
    // Only the hierarchy master is copied, so nothing else from the sample masters is loaded.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZQ_SAMPLE_MASTERS "/TREEMST.csv"),
                            masters.filePath(u"TREEMST.csv"_s)));
    ASSERT_GT(LoadMasterFiles(Db(), masters.path()), 0);
    OpenSummary([&](TFrmSethubi &form) {
        TVstView &view = form.Pane->View();
        view.setFocus();
        view.SelectNodes({form.NodeOfRow(RowNamed(form, u"護岸工"_s))}, true, false);
        form.SetMenus();
        ASSERT_TRUE(form.Command(sbTrEdit)->isEnabled());
        bool edited = false;
        // Set up before the command, which blocks until the item editor closes.
        WhenModalShown<TFrmTrEdit>([&](TFrmTrEdit &editor) {
            edited = true;
            editor.MsyoName->setText(u"護岸工（改）"_s);
            editor.BtnOK->click();
        });
        form.Command(sbTrEdit)->trigger();
        EXPECT_TRUE(edited);
        EXPECT_TRUE(Names(form).contains(u"護岸工（改）"_s)) << LastShown().toStdString();
        // Cancelling the editor changes nothing.
        CommandGuard().Clear();
        // Opened a second time and left by cancel, so the name given before must survive.
        WhenModalShown<TFrmTrEdit>([&](TFrmTrEdit &editor) { editor.reject(); });
        form.Command(sbTrEdit)->trigger();
        EXPECT_TRUE(Names(form).contains(u"護岸工（改）"_s));
    });
    auto t = WorkTable<TTblTRW>(work);
    t->SelectIndex(0);
    // The new name is in the work under 護岸工's tree number, 8, and not only on the screen.
    ASSERT_TRUE(t->FindKey({8}));
    t->ReadRecord();
    EXPECT_EQ(t->GetString(trwMSYONAME), u"護岸工（改）"_s);
}

// An editor of the factory that records what it was opened on.
struct OpenedSheet
{
    int Type = 0;
    qint32 SheetNo = -1;
    int SheetKind = 0;
    qint32 TreeNo = -1;
    // The starting values are ones that the expected openings do not give. -1 is a real value for
    // the start item, so this one begins at -2.
    qint32 StartItem = -2;
};
// Takes the place of a real editor in the factory. It writes into the caller's record, which has
// to outlive it, so the test can look at the opening after the editor itself is gone.
class RecordingEditor : public ISheetEditor
{
public:
    RecordingEditor(const TSheetEditorContext &context, OpenedSheet &opened)
        : m_context(context)
        , m_opened(opened)
    {
    }
    // Notes the context and returns at once, without a window, so the command that opened it runs
    // straight on. A missing sheet or node is noted as -1, or 0 for the kind.
    int ShowModal() override
    {
        m_opened = {m_context.EditorType, m_context.Sheet ? m_context.Sheet->LsNo : -1,
                    m_context.Sheet ? m_context.Sheet->LsTyp : 0,
                    m_context.TreeNode ? GetTrObj(m_context.TreeNode)->TrNo : -1,
                    m_context.StartItem};
        return 0;
    }
    TEditorResult Result() const override { return {}; }
    void SaveData() override {}

private:
    TSheetEditorContext m_context;
    OpenedSheet &m_opened;
};

TEST_P(FrmSethubiTest, PriceAndCalculationSheetsOpenThroughTheEditors)
{
    OpenedSheet opened;
    // Registered before the window opens, for the 代価表 (897) and for the calculation sheet's kind.
    for (int type : {897, SheetKindEditor(0x431000)})
        editors->Register(type, [&opened](const TSheetEditorContext &context) {
            return std::unique_ptr<ISheetEditor>(
                std::make_unique<RecordingEditor>(context, opened));
        });
    OpenSummary([&](TFrmSethubi &form) {
        TVstView &view = form.Pane->View();
        view.setFocus();
        // Gives the pane the focus again each time, because a double click in the grid takes it
        // away and SetMenus would then follow the grid.
        const auto select = [&](const char *name) {
            view.setFocus();
            view.SelectNodes({form.NodeOfRow(RowNamed(form, QString::fromUtf8(name)))}, true,
                             false);
            form.SetMenus();
        };
        // 基礎 has no 代価表 yet: it gets one, and the editor opens on it.
        select("基礎");
        ASSERT_TRUE(form.Command(sbCPDEdit)->isEnabled());
        form.Command(sbCPDEdit)->trigger();
        EXPECT_EQ(opened.Type, 897);
        EXPECT_EQ(opened.TreeNo, 10);
        EXPECT_EQ(opened.StartItem, -1);
        EXPECT_EQ(SheetKindEditor(opened.SheetKind), 897);
        // The new 代価表 must be in the work under 基礎 with the number the editor was given, and not
        // only in memory.
        auto sheets = WorkTable<TTblSLW>(work);
        bool stored = false;
        for (sheets->First(); !sheets->Eof(); sheets->Next()) {
            sheets->ReadRecord();
            stored = stored || (sheets->GetInteger(slwSUMLISTNO) == opened.SheetNo &&
                                sheets->GetInteger(slwTREENO) == 10);
        }
        EXPECT_TRUE(stored);
        // A double click on a row's number opens the row's 代価表 too.
        opened = {};
        CommandGuard().Clear();
        TDesignGrid *grid = Grid(form);
        // Column 0 of the grid shows the row's number.
        const QRect number = grid->CellRect(0, RowNamed(form, u"天端"_s));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, number.center());
        EXPECT_EQ(opened.Type, 897);
        EXPECT_EQ(opened.TreeNo, 11);

        // The 一般計算書 of the 種別 are offered below 一般計算書を開く.
        QMenu *menu = form.Command(sbCGGEdit)->menu();
        ASSERT_NE(menu, nullptr);
        // The menu is filled when it is about to show. It is never popped up here, so the signal
        // is emitted by hand.
        Q_EMIT menu->aboutToShow();
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), u"計算A"_s);
        EXPECT_TRUE(menu->actions()[0]->isEnabled());
        opened = {};
        CommandGuard().Clear();
        menu->actions()[0]->trigger();
        EXPECT_EQ(opened.SheetNo, kCalcNo);
        // The sheet opens on its own node, the 種別 (9), and not on the selected 細別 (10).
        EXPECT_EQ(opened.TreeNo, 9);
        // 盛土's 細別 has none.
        select("盛土材");
        Q_EMIT menu->aboutToShow();
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), u"(なし)"_s);
        EXPECT_FALSE(menu->actions()[0]->isEnabled());
    });
}

// Adds the prefecture and district masters and the design's date and district to the same small
// design.
class BatchUpdateTest : public FrmSethubiTest
{
protected:
    void SetUp() override
    {
        FrmSethubiTest::SetUp();
        if (HasFatalFailure())
            return;
        // The prefectures and districts of the sample masters.
        ASSERT_TRUE(masters.isValid());
        for (const char *name : {"M_KENMST.csv", "M_CHIKUMST.csv"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(ZQ_SAMPLE_MASTERS "/") + QLatin1String(name),
                                    masters.filePath(QLatin1String(name))));
        ASSERT_GT(LoadMasterFiles(Db(), masters.path()), 0);
        // The design starts on 2024-04-01 in prefecture 13, district 1301. CHIKUKENCODE is the
        // prefecture's code with 00 after it, 1300 here and 1400 once the prefecture is 14.
        SetAttributes({{"KOJIPLANYMD", u"20240401"_s},
                       {"KENCODE", u"13"_s},
                       {"CHIKUKENCODE", u"1300"_s},
                       {"CHIKUCODE", u"1301"_s}});
    }
    void SetAttributes(const std::vector<std::pair<const char *, QString>> &values)
    {
        // The attributes are one record, so the first one is the design's. The fields are found by
        // name, and several can be written in one edit.
        auto t = WorkTable<TTblATW>(work);
        t->First();
        t->ReadRecord();
        t->Edit();
        for (const auto &[name, value] : values)
            t->SetString(t->IndexOfField(QLatin1String(name)), value);
        t->Post();
    }
    QString Attribute(const char *name)
    {
        auto t = WorkTable<TTblATW>(work);
        t->First();
        t->ReadRecord();
        return t->GetString(t->IndexOfField(QLatin1String(name)));
    }
    // Notes what the update reports. Maximum stays -1 when Start is never called, and empty
    // messages are left out of Names.
    struct Progress : unitprice::ISekPaIkkatsuProgress
    {
        void Start(int maximum) override { Maximum = maximum; }
        void Message(const QString &name) override
        {
            if (!name.isEmpty())
                Names << name;
        }
        void Step() override { ++Steps; }
        void Finish() override { Finished = true; }
        int Maximum = -1, Steps = 0;
        bool Finished = false;
        QStringList Names;
    };
    QTemporaryDir masters;
};

TEST_P(BatchUpdateTest, ChosenDateAndDistrictAreWrittenAndTheTreeWalked)
{
    unitprice::TSekPaIkkatsu model(db);
    model.Setup(&disp, nullptr, 0);
    EXPECT_EQ(model.Date, u"2024/04/01"_s);
    // Okinawa's rows start in 2025.
    EXPECT_EQ(model.KenTexts, (QStringList{u"13：東京都"_s, u"14：神奈川県"_s, u"27：大阪府"_s}));
    EXPECT_EQ(model.KenText(), u"13：東京都"_s);
    EXPECT_EQ(model.ChikuTexts, (QStringList{u"1301：東京23区"_s, u"1302：多摩地区"_s}));
    EXPECT_EQ(model.ChikuText(), u"1301：東京23区"_s);
    // Neither the date nor the district is marked for change yet, so there is nothing to start.
    EXPECT_FALSE(model.StartAllowed());
    // The date is brought to two-digit month and day, and the list of prefectures is made again
    // for it: the fourth one appears, and the chosen one stays.
    model.SetDate(u"2025/5/1"_s);
    EXPECT_EQ(model.Date, u"2025/05/01"_s);
    EXPECT_EQ(model.KenTexts.size(), 4);
    EXPECT_EQ(model.KenText(), u"13：東京都"_s);
    // Another prefecture leaves the district to be chosen: the start refuses and writes nothing.
    model.SelectKen(1);
    EXPECT_EQ(model.ChikuTexts, (QStringList{u"1401：横浜地区"_s}));
    model.ChangeDistrict = true;
    Progress progress;
    try {
        model.Start(progress);
        ADD_FAILURE() << "started without a district";
    } catch (const EZQError &e) {
        // Reached only through the refusal; a start that went through would hit the failure above.
        EXPECT_EQ(e.Message(), u"施工地区は必ず選択してください。"_s);
    }
    EXPECT_EQ(Attribute("KENCODE"), u"13"_s);
    model.SelectChiku(0);
    model.ChangeDate = true;
    model.Start(progress);
    // All three dates take the chosen one, stored without slashes: 2025/05/01 becomes 20250501.
    for (const char *name : {"KOJIPLANYMD", "KOJITANKAYMD", "KOJIBUGAKYMD"})
        EXPECT_EQ(Attribute(name), u"20250501"_s) << name;
    EXPECT_EQ(Attribute("KENCODE"), u"14"_s);
    EXPECT_EQ(Attribute("CHIKUKENCODE"), u"1400"_s);
    EXPECT_EQ(Attribute("CHIKUCODE"), u"1401"_s);
    EXPECT_EQ(progress.Maximum, disp.Tree().GetTotalCount());
    // Each node of the tree is a step, but only the three 細別 are named.
    EXPECT_EQ(progress.Steps, progress.Maximum);
    EXPECT_EQ(progress.Names, (QStringList{u"基礎"_s, u"天端"_s, u"盛土材"_s}));
    EXPECT_TRUE(progress.Finished);
    printouts::TSekPaPrnOptList_IKT list;
    model.FillPrintList(list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->TekiyoYMD, u"20250501"_s);
    EXPECT_EQ(list.GetItem(0)->SekoKen, u"神奈川県"_s);
    EXPECT_EQ(list.GetItem(0)->SekoChiku, u"横浜地区"_s);
    // Below a start node only its subtree is walked.
    unitprice::TSekPaIkkatsu branch(db);
    branch.Setup(&disp, Main(9), 0);
    Progress part;
    branch.UpdateSheets(part);
    // ブロック積 itself and its two 細別.
    EXPECT_EQ(part.Maximum, 3);
    EXPECT_EQ(part.Names, (QStringList{u"基礎"_s, u"天端"_s}));
}

TEST_P(BatchUpdateTest, ChangedDesignKeepsItsDistrict)
{
    {
        auto t = WorkTable<TTblATW>(work);
        t->First();
        t->ReadRecord();
        t->Edit();
        // A count of 1 makes this a changed design, whose complete district is fixed.
        t->SetSmallint(t->IndexOfField(u"KOJIUPCOUNT"_s), 1);
        t->Post();
    }
    unitprice::TSekPaIkkatsu model(db);
    model.Setup(&disp, nullptr, 0);
    EXPECT_FALSE(model.DistrictChangeAllowed());
    // The choice is ignored, and making the list again for the new date does not let it through
    // either.
    model.SelectKen(2);
    model.SetDate(u"2025/05/01"_s);
    EXPECT_EQ(model.KenText(), u"13：東京都"_s);
    EXPECT_EQ(model.ChikuText(), u"1301：東京23区"_s);
    // An incomplete district may be chosen again.
    SetAttributes({{"CHIKUCODE", QString()}});
    // A new model, because Setup is what reads the attributes; the first one still holds the
    // complete district.
    unitprice::TSekPaIkkatsu incomplete(db);
    incomplete.Setup(&disp, nullptr, 0);
    EXPECT_TRUE(incomplete.DistrictChangeAllowed());
    EXPECT_EQ(incomplete.ChikuText(), QString());
}

TEST_P(BatchUpdateTest, CostViewRunsTheDialogAndRebuildsTheSheet)
{
    TLsObj header;
    TFrmSethubi form(db);
    // Set up but not shown: the command's item can be triggered without a visible window.
    SetupCostView(form, header, 1, u"公共工事費算出"_s);
    bool shown = false;
    WhenModalShown<unitprice::TFrmSekPaIkkatsu>([&](unitprice::TFrmSekPaIkkatsu &dialog) {
        shown = true;
        // Nothing is ticked yet. Ticking the date's box enables both its field and OK.
        EXPECT_FALSE(dialog.BtnOK->isEnabled());
        EXPECT_FALSE(dialog.KojiYMD->isEnabled());
        dialog.ChkKojiYMD->setChecked(true);
        EXPECT_TRUE(dialog.BtnOK->isEnabled());
        EXPECT_TRUE(dialog.KojiYMD->isEnabled());
        dialog.KojiYMD->setText(u"2025/06/30"_s);
        // The answer is ready before OK is clicked, because the click asks at once whether to run
        // the update.
        script->answers = {MsgAnswer::Yes};
        dialog.BtnOK->click();
    });
    CommandGuard().Clear();
    form.Command(sbSekPaIkkatsu)->trigger();
    EXPECT_TRUE(shown);
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.front().text, u"一括更新処理を行います。よろしいですか？"_s);
    EXPECT_EQ(Attribute("KOJIPLANYMD"), u"20250630"_s);
    // Only the date was ticked, so the district stays as it was.
    EXPECT_EQ(Attribute("KENCODE"), u"13"_s);
    EXPECT_TRUE(form.DataChanged());
    // The whole design was recalculated, then the rows built again from its tree.
    EXPECT_TRUE(recalcs.runs.contains(u"-1:1"_s)) << recalcs.runs.join(u' ').toStdString();
    EXPECT_TRUE(Names(form).contains(u"盛土材"_s)) << Names(form).join(u' ').toStdString();
    EXPECT_EQ(Grid(form)->Sheet()->GetRowCount() - form.FirstRow() + 1,
              int(form.Model->Rows().size()));
}

ZQ_DB_TEST_SUITE(FrmSethubiTest);
// Tests are instantiated per class, and deriving from FrmSethubiTest does not bring its instances
// along, so this class needs its own line.
ZQ_DB_TEST_SUITE(BatchUpdateTest);

} // namespace zqtest
