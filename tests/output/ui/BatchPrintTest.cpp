// Batch printing of a design's ticked sheets into the built-in PDF printer as one document with
// running page and serial numbers, the contents renewal that numbers the contents from the
// sheets' stored page counts, and the Excel output of the ticked sheets into books of their own.
#include "../../mainwindow/TreeWorkFixture.h"
#include "../Openpyxl.h"
#include "OutputUiFixture.h"

#include "controls/VstNodes.h"
#include "mainwindow/SheetDispatch.h"
#include "mainwindow/TrvSlct.h"
#include "mainwindow/ui/TrvSlctView.h"
#include "output/ContentsRun.h"
#include "output/TextSheet.h"
#include "output/XlsCtrl.h"
#include "output/ui/FrmESlct.h"
#include "output/ui/FrmMTSlct.h"
#include "output/ui/FrmPSlct.h"
#include "output/ui/PrnDialog.h"

#include "controls/ui/EditUpDown.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <map>

using namespace zq;
using namespace zqtest;

namespace {

// An editor that writes its sheet as pages marked "S<sheet>P<page>" on its paper.
class TPagesEditor : public ISheetEditor
{
public:
    TPagesEditor(const TSheetEditorContext &context, std::pair<int, int> pages, QStringList &log,
                 std::function<void(qint32)> onWrite = {})
        : m_sheet(*context.Sheet)
        , m_pages(pages)
        , m_log(log)
        , m_onWrite(std::move(onWrite))
    {
    }
    int ShowModal() override { return 0; }
    TEditorResult Result() const override { return {}; }
    void SaveData() override {}
    bool OutputSheet(TXlsBook &book, TAXType &entry) override
    {
        m_log << entry.OwnName;
        for (int page = 1; page <= m_pages.first; ++page) {
            TTextSheetSetup setup;
            setup.Paper = m_pages.second;
            setup.Margins = {20, 0, 15, 0, 5, 10};
            setup.Widths = {20.0};
            StartTextSheet(book, entry.SheetName + QString::number(page), entry.Header, setup);
            SetSheetText(book, 1, 1, QStringLiteral("S%1P%2").arg(m_sheet.LsNo).arg(page));
        }
        if (m_onWrite)
            m_onWrite(m_sheet.LsNo);
        return true;
    }

private:
    TLsObj m_sheet;
    std::pair<int, int> m_pages;
    QStringList &m_log;
    std::function<void(qint32)> m_onWrite;
};

class BatchPrintTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        TreeWorkTest::SetUp();
        NoCupsServer();
        auto fake = std::make_unique<FakePrinters>();
        fake->Names.clear();
        fake->Default.clear();
        m_printers = SetPrinterSystem(std::move(fake));
        ResetPrinterModes();
        ExtractPrintForms();
        ASSERT_TRUE(dir.isValid());
        for (int type : {258, 865, 513})
            editors.Register(type, [this](const TSheetEditorContext &c) {
                return std::unique_ptr<ISheetEditor>(
                    std::make_unique<TPagesEditor>(c, pages[c.Sheet->LsNo], written, onWrite));
            });
        // The design: cover, contents and the two summaries on the root; 河川 with its inner
        // cover, 護岸工事 with one, 護岸工 with one; ブロック積 and 石積 with a general sheet
        // each, 土工 with a summary.
        Row(work, 1, 0, 0, 0, "河川");
        Row(work, 2, 1, 1, 0, "護岸工事");
        Row(work, 8, 2, 2, 0, "護岸工");
        Row(work, 9, 3, 8, 0, "ブロック積", 0x30000);
        Row(work, 14, 3, 8, 1, "石積", 0x30000);
        Row(work, 12, 3, 8, 2, "土工", 0x30000);
        Sheet(work, 50, 0, 0x111000, "表紙", 0);
        Sheet(work, 51, 0, 0x114000, "目次", 1);
        Sheet(work, 52, 0, 0x221000, "元設計数量総括表", 2);
        Sheet(work, 53, 0, 0x222000, "設計数量総括表", 3);
        Sheet(work, 60, 1, 0x112000, "中表紙", 0);
        Sheet(work, 61, 2, 0x112000, "中表紙", 0);
        Sheet(work, 62, 8, 0x112000, "中表紙", 0);
        Sheet(work, 90, 9, 0x431000, "計算A", 0);
        Sheet(work, 140, 14, 0x431000, "計算B", 0);
        Sheet(work, 120, 12, 0x330000, "集計", 0);
        pages[53] = {1, 8}; // one A3 page
        pages[90] = {2, 9};
        pages[140] = {2, 9};
        pages[120] = {2, 9};
        ASSERT_NO_FATAL_FAILURE(Load());
        // Opening the design read the settings in force.
        ApplyBuiltInDefaults(GlobalSettings, {});
        GlobalSettings.PrintPageNo = GlobalSettings.PrintSerialNo = true;
    }
    void TearDown() override
    {
        SetPrinterSystem(std::move(m_printers));
        TreeWorkTest::TearDown();
    }
    // "%prnpgcnt" of a sheet row, as a page-count run stores it.
    void StorePageCount(qint32 sheet, const char *count)
    {
        auto t = WorkTable<TTblSLW>(work);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({sheet}));
        t->ReadRecord();
        TXMLTag doc;
        if (TXMLTag *stored = t->GetXML(slwSUMLISTSANSIKI))
            doc.CopyFrom(*stored);
        doc.WriteString(doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%bltpna")}),
                        QString::fromLatin1(count), QStringLiteral("%prnpgcnt"));
        t->Edit();
        t->SetXML(slwSUMLISTSANSIKI, &doc);
        t->Post();
    }
    // Every sheet of the tick tree ticked but those named (inner covers as their level's
    // option says), the nodes' ticks following their sheets.
    static void TickAll(TTrvSlct &slct, std::initializer_list<qint32> unticked)
    {
        for (TVstNode *n : slct.Tree().GetAllItems()) {
            TTrObj *record = slct.Record(n);
            for (int i = 0; record->LsList && i < record->LsList->Count(); ++i) {
                TLsObj &s = *(*record->LsList)[i];
                const bool off =
                    std::find(unticked.begin(), unticked.end(), s.LsNo) != unticked.end();
                if (off || !TTrvSlct::IsUntickable(s))
                    s.LsWSlt = off ? 0 : 1;
            }
            slct.UpdateMarkFromSheets(n);
        }
    }
    // The dialog shown offscreen, ticked as TickAll ticks.
    void Open(std::initializer_list<qint32> unticked = {})
    {
        form = std::make_unique<TFrmPSlct>(db, editors);
        form->Setup(&disp, 0);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        TickAll(form->Slct(), unticked);
    }
    // The tick tree of the design without a window, ticked as TickAll ticks.
    void BuildTicks(TTrvSlct &slct, std::initializer_list<qint32> unticked = {})
    {
        slct.LinkTree(&disp);
        slct.Build();
        db.PrintSelection(slct, false, 0);
        TickAll(slct, unticked);
    }
    // The sheet marks of each page.
    static QStringList SheetMarks(const QString &pdf)
    {
        static const QRegularExpression mark(QStringLiteral(R"(S\d+P\d+)"));
        QStringList marks;
        for (const QString &page : PdfPageTexts(pdf))
            marks << mark.match(page).captured(0);
        return marks;
    }
    // The dialog's tree on the general sheet's node, whose sheets the list shows.
    static void ShowNode(TFrmPSlct *dialog)
    {
        for (TVstNode *n : dialog->Slct().Tree().GetAllItems())
            if (dialog->Slct().Record(n)->TrNo == 9)
                dialog->Pane().ShowSheetsOf(n);
        QTest::qWait(50);
    }
    // Prints into Pdf with the dialog's range (none: all pages).
    void Print(const QString &pdf, int from = 0, int to = 0)
    {
        AnswerModal<TPrnDialog>([&](TPrnDialog &d) {
            if (from > 0) {
                ClickIndicator(d.PrintUser);
                d.EdtFromPage->SetText(QString::number(from));
                d.EdtToPage->SetText(QString::number(to));
            }
            QTest::mouseClick(d.BtnOK, Qt::LeftButton);
        });
        AnswerFile(pdf);
        QTest::mouseClick(form->BtnPrint, Qt::LeftButton);
    }

    // The Excel output dialog shown offscreen, ticked as TickAll ticks.
    void OpenExcel(std::initializer_list<qint32> unticked)
    {
        excel = std::make_unique<TFrmESlct>(db, editors);
        excel->Setup(&disp, 0);
        excel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(excel.get()));
        TickAll(excel->Slct(), unticked);
    }
    // Types the folder, picks the kind of book and clicks 出力.
    void Export(bool xls)
    {
        excel->EdtFolder->setFocus();
        excel->EdtFolder->selectAll();
        QTest::keyClicks(excel->EdtFolder, dir.path());
        QTest::mouseClick(xls ? excel->RbXls : excel->RbXlsx, Qt::LeftButton);
        QTest::mouseClick(excel->BtnOutput, Qt::LeftButton);
    }
    QString Book(const char *name) const { return dir.filePath(U(name)); }
    // Sheet 140 fails when Fails, else the user aborts through Abort (answered Yes) while the
    // first sheet, 90, is written.
    void AbortOrFail(bool fails, const std::function<QPushButton *()> &abort)
    {
        onWrite = [this, fails, abort](qint32 sheet) {
            if (fails && sheet == 140)
                throw EZQError(U("書き込めません。"));
            if (!fails && sheet == 90) {
                script->answers.push_back(MsgAnswer::Yes);
                QTest::mouseClick(abort(), Qt::LeftButton);
            }
        };
    }
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    TSheetEditorFactory editors;
    std::map<qint32, std::pair<int, int>> pages;
    QStringList written;
    std::function<void(qint32)> onWrite; // called after a sheet was written
    QTemporaryDir dir;
    std::unique_ptr<TFrmPSlct> form;
    std::unique_ptr<TFrmESlct> excel;

private:
    std::unique_ptr<IPrinterSystem> m_printers;
};

TEST_P(BatchPrintTest, TheTickedSheetsPrintAsOneDocumentWithRunningNumbers)
{
    Open({51});
    const QString pdf = dir.filePath(QStringLiteral("design.pdf"));
    Print(pdf);
    // Print order: the root's summary, then the nodes' sheets in tree order; sheets without an
    // editor in this program (cover, inner covers, 元設計 summary, tally) print nothing and are
    // named.
    EXPECT_EQ(written, (QStringList{U("設計数量総括表"), U("計算A"), U("計算B")}));
    EXPECT_EQ(SheetMarks(pdf), (QStringList{"S53P1", "S90P1", "S90P2", "S140P1", "S140P2"}));
    const QStringList texts = PdfPageTexts(pdf);
    ASSERT_EQ(texts.size(), 5);
    EXPECT_TRUE(texts[0].contains(U("１ ～ ２"))) << texts[0].toStdString(); // A3 counts twice
    EXPECT_TRUE(texts[0].contains(QStringLiteral("00001")));
    EXPECT_TRUE(texts[1].contains(U("３"))) << texts[1].toStdString();
    EXPECT_TRUE(texts[4].contains(U("６"))) << texts[4].toStdString();
    EXPECT_TRUE(texts[4].contains(QStringLiteral("00005"))) << texts[4].toStdString();
    ASSERT_FALSE(script->shown.empty());
    const QString message = script->shown.back().text;
    for (const char *name : {"表紙", "元設計数量総括表", "中表紙", "集計"})
        EXPECT_TRUE(message.contains(U(name))) << name << " " << message.toStdString();
    EXPECT_FALSE(message.contains(U("印刷は完了しました。")));
    EXPECT_EQ(form->LastResult().Written, 3);
}

TEST_P(BatchPrintTest, APageRangeStopsAfterItsLastPage)
{
    Open({50, 51, 52, 53, 60, 61, 62});
    const QString pdf = dir.filePath(QStringLiteral("range.pdf"));
    Print(pdf, 1, 3);
    EXPECT_EQ(SheetMarks(pdf), (QStringList{"S90P1", "S90P2", "S140P1"}));
    EXPECT_EQ(written, (QStringList{U("計算A"), U("計算B")}));
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text, U("印刷は完了しました。     "));
    EXPECT_EQ(script->shown.back().kind, MsgKind::Information);
}

TEST_P(BatchPrintTest, AnAbortedOrFailedRunLeavesNoDocumentOfItsFirstSheets)
{
    Open({50, 51, 52, 53, 60, 61, 62});
    const QByteArray old("the document the user had");
    struct Case
    {
        const char *file;
        bool existed;
        bool fails; // the second sheet fails instead of the user pressing 印刷中止
        const char *message;
    };
    for (const Case &c : {Case{"印刷 済み.pdf", true, false, "印刷が中断されました。"},
                          Case{"新規.pdf", false, false, "印刷が中断されました。"},
                          Case{"失敗.pdf", true, true, "「計算B」を印刷できませんでした。"}}) {
        SCOPED_TRACE(c.file);
        const QString pdf = dir.filePath(U(c.file));
        if (c.existed) {
            QFile f(pdf);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
            f.close();
            // The file dialog asks before it names a file that exists.
            AnswerModal<QMessageBox>([](QMessageBox &box) {
                QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton);
            });
        }
        written.clear();
        AbortOrFail(c.fails, [this] { return form->BtnAbort; });
        Print(pdf);
        EXPECT_EQ(written.size(), c.fails ? 2 : 1);
        ASSERT_FALSE(script->shown.empty());
        EXPECT_TRUE(script->shown.back().text.startsWith(U(c.message)))
            << script->shown.back().text.toStdString();
        if (c.existed) {
            QFile f(pdf);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll() == old) << "the earlier document was replaced";
        } else {
            EXPECT_FALSE(QFileInfo::exists(pdf));
        }
    }
    // Nothing half-written stays beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_P(BatchPrintTest, NothingTickedPrintsNothing)
{
    Open({50, 51, 52, 53, 60, 61, 62, 90, 140, 120});
    QTest::mouseClick(form->BtnPrint, Qt::LeftButton);
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text, U("印刷する帳票を指定してください。"));
    EXPECT_EQ(script->shown.back().kind, MsgKind::Warning);
    EXPECT_TRUE(written.isEmpty());
}

TEST_P(BatchPrintTest, TickingANodeTicksItsSubtreeAndOneSheetMakesItPartly)
{
    Open();
    TTrvSlct &slct = form->Slct();
    TVstNode *river = nullptr;
    for (TVstNode *n : slct.Tree().GetAllItems())
        if (slct.Record(n)->TrNo == 1 && slct.Record(n)->TrLvl == 0)
            river = n;
    ASSERT_TRUE(river);
    // 河川 has only its inner cover, so it starts unticked.
    slct.MarkChildren(river, 0);
    ASSERT_EQ(slct.Record(river)->TrWSlt, 0);
    slct.ToggleNodeMark(river);
    for (TVstNode *n : slct.Tree().GetAllItems())
        if (slct.Record(n)->TrLvl >= 0) {
            EXPECT_EQ(slct.Record(n)->TrWSlt, 1) << n->Text().toStdString();
        }
    TVstNode *rock = nullptr;
    for (TVstNode *n : slct.Tree().GetAllItems())
        if (slct.Record(n)->TrNo == 9)
            rock = n;
    EXPECT_TRUE(rock->GetParent()->Expanded());
    // A node of two sheets with one unticked is partly ticked.
    Sheet(work, 91, 9, 0x431000, "計算C", 1);
    AddLsObj(*slct.Record(rock), 0x431000)->LsWSlt = 1;
    (*slct.Record(rock)->LsList)[0]->LsWSlt = 0;
    slct.UpdateMarkFromSheets(rock);
    EXPECT_EQ(slct.Record(rock)->TrWSlt, 2);
}

TEST_P(BatchPrintTest, TheContentsAreNumberedFromTheStoredPageCounts)
{
    StorePageCount(53, "1,2");
    StorePageCount(90, "2,2");
    StorePageCount(140, " , ");
    StorePageCount(120, "3,3");
    TVstNodes tickNodes;
    TTrvSlct slct(tickNodes);
    BuildTicks(slct);
    int counted = 0;
    UpdateContents(db, slct, GlobalSettings, 1, [&] {
        ++counted;
        return CountContentsPages(db, ContentsSheet(slct), GlobalSettings, nullptr);
    });
    EXPECT_EQ(counted, 1);
    const std::optional<std::vector<TContentsEntry>> entries = StoredContents(db);
    ASSERT_TRUE(entries);
    // Contents page 1; cover 2; 元設計 (no count) -; 設計 3-4; 河川 5 (its cover), 護岸工事 6,
    // 護岸工 7, then 計算A 8-9, 石積 none, 集計 10-12. ブロック積 and the other 種別 lie
    // below MTC_OutLine.
    std::vector<std::pair<QString, int>> got;
    for (const TContentsEntry &e : *entries)
        got.push_back({e.Number + e.Name, e.Page.value_or(-99)});
    const std::vector<std::pair<QString, int>> expected = {
        {U("第１章　設計数量総括表"), 3},
        {U("第２章　河川"), 5},
        {U("第１節　護岸工事"), 6},
        {U("第１項　護岸工"), 7},
    };
    EXPECT_EQ(got, expected);
}

TEST_P(BatchPrintTest, TheContentsPrintAtTheFrontWithTheirEntries)
{
    StorePageCount(53, "1,2");
    TVstNodes tickNodes;
    TTrvSlct slct(tickNodes);
    BuildTicks(slct, {50, 52, 60, 61, 62, 90, 140, 120});
    UpdateContents(db, slct, GlobalSettings, 1, [&] {
        return CountContentsPages(db, ContentsSheet(slct), GlobalSettings, nullptr);
    });
    slct.Clear();
    Open({50, 52, 60, 61, 62, 90, 140, 120});
    int configs = 0;
    form->ConfigDialog = [&](QWidget *) {
        ++configs;
        return 1;
    };
    AnswerModal<TFrmMTSlct>([](TFrmMTSlct &d) {
        EXPECT_TRUE(d.BtnPrn->isVisible());
        EXPECT_FALSE(d.BtnReLoad->isVisible());
        QTest::mouseClick(d.BtnPrn, Qt::LeftButton);
    });
    const QString pdf = dir.filePath(QStringLiteral("contents.pdf"));
    Print(pdf);
    EXPECT_EQ(configs, 1);
    const QStringList texts = PdfPageTexts(pdf);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].contains(U("数量計算書"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(U("目次"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(U("設計数量総括表・・・"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].contains(QStringLiteral("S53P1")));
}

// What a book holds: with openpyxl its sheets and their A1 (.xlsx), and where LibreOffice is
// installed the first cell of its first sheet as LibreOffice reads the book.
const QString kBookCells = QString::fromUtf8(zqtest::kOfficeRows) + QStringLiteral(R"(
import sys, json
path = sys.argv[1]
out = {}
if path.endswith('.xlsx'):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    out['sheets'] = wb.sheetnames
    out['a1'] = [ws['A1'].value for ws in wb.worksheets]
rows = office_rows(path)
if rows is not None:
    out['office'] = rows[0][0] if rows and rows[0] else ''
print(json.dumps(out, ensure_ascii=False))
)");

TEST_P(BatchPrintTest, ExcelOutputWritesEachTickedSheetIntoABookOfItsOwn)
{
    for (bool xls : {false, true}) {
        SCOPED_TRACE(xls ? "xls" : "xlsx");
        for (const QString &f : Files())
            QFile::remove(dir.filePath(f));
        script->shown.clear();
        written.clear();
        // The cover stays ticked: this program has no editor for it here.
        OpenExcel({51, 52, 53, 60, 61, 62, 120});
        Export(xls);
        EXPECT_EQ(written, (QStringList{U("計算A"), U("計算B")}));
        const QString ext = xls ? QStringLiteral(".xls") : QStringLiteral(".xlsx");
        EXPECT_EQ(Files(), (QStringList{U("計算A") + ext, U("計算B") + ext}));
        for (const auto &[name, sheet] : {std::pair{"計算A", 90}, std::pair{"計算B", 140}}) {
            const QJsonObject got = Python(kBookCells, dir.filePath(U(name) + ext));
            ASSERT_FALSE(got.contains("error")) << got["error"].toString().toStdString();
            const QString first = QStringLiteral("S%1P1").arg(sheet);
            if (!xls) {
                EXPECT_EQ(got["sheets"].toArray().size(), 2) << J(got["sheets"]);
                EXPECT_EQ(J(got["a1"]), J(QJsonArray{first, QStringLiteral("S%1P2").arg(sheet)}));
            }
            if (got.contains("office")) {
                EXPECT_EQ(got["office"].toString(), first);
            }
        }
        ASSERT_FALSE(script->shown.empty());
        const ScriptedMessages::Shown &result = script->shown.back();
        EXPECT_EQ(result.kind, MsgKind::Warning);
        for (const QString &part : QStringList{U("計算A") + ext, U("計算B") + ext, U("表紙")})
            EXPECT_TRUE(result.text.contains(part)) << result.text.toStdString();
        EXPECT_EQ(excel->LastResult().Written, 2);
        // The folder and the kind are what the next output offers.
        const TExcelDialogSettings settings = TExcelDialogSettings::Load();
        EXPECT_EQ(QDir(settings.ExportFolder), QDir(dir.path()));
        excel.reset();
        TFrmESlct next(db, editors);
        EXPECT_EQ(next.RbXls->isChecked(), xls);
        EXPECT_EQ(QDir(QDir::fromNativeSeparators(next.EdtFolder->text())), QDir(dir.path()));
    }
}

// An abort while a sheet is written, or a sheet that fails, leaves that sheet's book as it
// was before (absent, or the user's old file) and writes none after it; the books finished
// before stay whole.
TEST_P(BatchPrintTest, AnAbortedOrFailedExcelOutputLeavesNoHalfBook)
{
    const QByteArray old("the book the user had");
    struct Case
    {
        bool fails; // 計算B fails instead of the user pressing 出力中止 during 計算A
        const char *existing; // a book there before, its overwrite allowed
        const char *message;
        QStringList files; // in the folder afterwards
    };
    for (const Case &c :
         {Case{false, nullptr, "Excel出力が中断されました。", {}},
          Case{false, "計算A.xlsx", "Excel出力が中断されました。", {U("計算A.xlsx")}},
          Case{true,
               "計算B.xlsx",
               "「計算B」をExcelに出力できませんでした。",
               {U("計算A.xlsx"), U("計算B.xlsx")}}}) {
        SCOPED_TRACE(c.message);
        for (const QString &f : Files())
            QFile::remove(dir.filePath(f));
        script->shown.clear();
        if (c.existing) {
            WriteFile(Book(c.existing), old);
            script->answers.push_back(MsgAnswer::Yes); // overwrite
        }
        written.clear();
        AbortOrFail(c.fails, [this] { return excel->BtnAbort; });
        OpenExcel({50, 51, 52, 53, 60, 61, 62, 120});
        Export(false);
        EXPECT_EQ(written.size(), c.fails ? 2 : 1);
        EXPECT_EQ(Files(), c.files);
        if (c.existing) {
            EXPECT_TRUE(ReadFile(Book(c.existing)) == old) << "the earlier book was replaced";
        }
        if (c.fails) {
            EXPECT_FALSE(Python(kBookCells, Book("計算A.xlsx")).contains("error"));
        }
        ASSERT_FALSE(script->shown.empty());
        EXPECT_TRUE(script->shown.back().text.startsWith(U(c.message)))
            << script->shown.back().text.toStdString();
        // The window is usable again.
        EXPECT_TRUE(excel->BtnOutput->isVisible());
        EXPECT_FALSE(excel->BtnAbort->isVisible());
    }
}

TEST_P(BatchPrintTest, ExcelOutputAsksBeforeItReplacesABook)
{
    const QByteArray old("the book the user had");
    struct Case
    {
        MsgAnswer answer;
        bool replaced;  // 計算A.xlsx holds the new book
        bool otherMade; // 計算B.xlsx was written
    };
    for (const Case &c : {Case{MsgAnswer::Yes, true, true}, Case{MsgAnswer::No, false, true},
                          Case{MsgAnswer::Cancel, false, false}}) {
        SCOPED_TRACE(int(c.answer));
        for (const QString &f : Files())
            QFile::remove(dir.filePath(f));
        script->shown.clear();
        written.clear();
        WriteFile(Book("計算A.xlsx"), old);
        script->answers.push_back(c.answer);
        OpenExcel({50, 51, 52, 53, 60, 61, 62, 120});
        Export(false);
        ASSERT_FALSE(script->shown.empty());
        const ScriptedMessages::Shown &question = script->shown.front();
        EXPECT_EQ(question.buttons, MsgButtons::YesNoCancel);
        EXPECT_TRUE(question.text.contains(U("計算A.xlsx"))) << question.text.toStdString();
        EXPECT_FALSE(question.text.contains(U("計算B.xlsx"))) << question.text.toStdString();
        EXPECT_EQ(ReadFile(Book("計算A.xlsx")) != old, c.replaced);
        EXPECT_EQ(QFileInfo::exists(Book("計算B.xlsx")), c.otherMade);
        if (c.answer == MsgAnswer::No) {
            EXPECT_TRUE(script->shown.back().text.contains(U("上書きせずに残しました")))
                << script->shown.back().text.toStdString();
        }
        if (c.answer == MsgAnswer::Cancel) {
            EXPECT_TRUE(written.isEmpty());
            EXPECT_EQ(script->shown.size(), 1u);
        }
    }
}

// With many books the overwrite question and the result name the first few and count the rest,
// so that their own text and buttons stay on the screen.
TEST_P(BatchPrintTest, ExcelOutputMessagesNameTheFirstBooksAndCountTheRest)
{
    for (int i = 0; i < 20; ++i) {
        const QByteArray name = U("計算C%1").arg(i + 1, 2, 10, QLatin1Char('0')).toUtf8();
        Sheet(work, 300 + i, 9, 0x431000, name.constData(), i + 1);
        pages[300 + i] = {1, 9};
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    const auto named = [](const QString &text) { return text.count(U("\n・")); };
    OpenExcel({50, 51, 52, 53, 60, 61, 62, 120});
    Export(false);
    ASSERT_EQ(Files().size(), 22);
    ASSERT_FALSE(script->shown.empty());
    const QString result = script->shown.back().text;
    EXPECT_EQ(named(result), 8) << result.toStdString();
    EXPECT_TRUE(result.contains(U("\n　ほか14件"))) << result.toStdString();

    script->shown.clear();
    script->answers.push_back(MsgAnswer::No);
    OpenExcel({50, 51, 52, 53, 60, 61, 62, 120});
    Export(false);
    ASSERT_EQ(script->shown.size(), 2u);
    const QString question = script->shown.front().text;
    EXPECT_EQ(named(question), 8) << question.toStdString();
    EXPECT_TRUE(question.contains(U("\n　ほか14件"))) << question.toStdString();
    EXPECT_TRUE(question.endsWith(U("その帳票は出力しません。"))) << question.toStdString();
    const QString kept = script->shown.back().text;
    EXPECT_TRUE(kept.contains(U("上書きせずに残しました"))) << kept.toStdString();
    EXPECT_EQ(named(kept), 8) << kept.toStdString();
}

// Each sheet's book is named as its own Excel export names it; a name met again in one run is
// numbered, a folder that is not there is refused before anything is written.
TEST_P(BatchPrintTest, ExcelBooksAreNamedAfterTheirSheetsOnce)
{
    // A 代価表 printed as 単位数量計算書 is named so.
    GlobalSettings.BasicCalCPPrnUStyle = true;
    struct Sheet
    {
        const char *name;
        qint32 kind;
        const char *file;
    };
    const std::vector<Sheet> sheets = {
        {"計算A", 0x431000, "/out/計算A.xlsx"},
        {"断面/横断:1", 0x431000, "/out/断面／横断：1.xlsx"},
        {"計算a", 0x431000, "/out/計算a(2).xlsx"},
        {"計算A", 0x431000, "/out/計算A(3).xlsx"},
        {"代価表 1号", 0x4A1000, "/out/単位数量計算書 1号.xlsx"},
    };
    std::vector<TLsObj> records(sheets.size());
    std::vector<TTrvSlctSheet> list(sheets.size());
    QStringList expected;
    for (size_t i = 0; i < sheets.size(); ++i) {
        records[i].LsNam = U(sheets[i].name);
        records[i].LsTyp = sheets[i].kind;
        list[i].Sheet = &records[i];
        expected << U(sheets[i].file);
    }
    EXPECT_EQ(TFrmESlct::BookFiles(list, QStringLiteral("/out"), QStringLiteral("xlsx")), expected);
    GlobalSettings.BasicCalCPPrnUStyle = false;
    OpenExcel({50, 51, 52, 53, 60, 61, 62, 120});
    excel->EdtFolder->setText(dir.filePath(QStringLiteral("missing")));
    QTest::mouseClick(excel->BtnOutput, Qt::LeftButton);
    ASSERT_FALSE(script->shown.empty());
    EXPECT_TRUE(script->shown.back().text.contains(U("がありません")))
        << script->shown.back().text.toStdString();
    EXPECT_TRUE(written.isEmpty());
    EXPECT_TRUE(Files().isEmpty());
}

// Every visible button and caption of a dialog shows its whole text.
void ExpectNothingClipped(QWidget &dialog)
{
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->isVisible()) {
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        }
    for (QAbstractButton *b : dialog.findChildren<QRadioButton *>())
        if (b->isVisible()) {
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        }
    for (QLabel *l : dialog.findChildren<QLabel *>())
        if (l->isVisible() && !l->text().isEmpty()) {
            EXPECT_GE(l->width(), l->minimumSizeHint().width()) << l->text().toStdString();
        }
}

// At their smallest size and with a 16 pt font the dialogs keep every command readable; with
// ZQ_SHOT_DIR set their pictures are saved there to be looked at.
TEST_P(BatchPrintTest, TheDialogsKeepEveryCommandAtTheirSmallestSizeAndALargeFont)
{
    const QFont before = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    const QString shots = qEnvironmentVariable("ZQ_SHOT_DIR");
    for (int size : {0, 16}) {
        if (size > 0)
            QApplication::setFont(QFont(before.family(), size));
        const QString suffix = size > 0 ? QStringLiteral("-16") : QString();
        Open();
        form->resize(form->minimumSize());
        ShowNode(form.get());
        ExpectNothingClipped(*form);
        if (!shots.isEmpty())
            form->grab().save(shots + QStringLiteral("/print-choice") + suffix +
                              QStringLiteral(".png"));
        form.reset();
        OpenExcel({});
        excel->resize(excel->minimumSize());
        ExpectNothingClipped(*excel);
        EXPECT_GE(excel->EdtFolder->width(), excel->EdtFolder->minimumSizeHint().width());
        if (!shots.isEmpty())
            excel->grab().save(shots + QStringLiteral("/excel-choice") + suffix +
                               QStringLiteral(".png"));
        excel.reset();
        TFrmMTSlct contents(db, editors);
        contents.Setup(&disp, 0, 0, nullptr, 1);
        contents.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&contents));
        contents.resize(contents.minimumSize());
        QTest::qWait(50);
        ExpectNothingClipped(contents);
        if (!shots.isEmpty())
            contents.grab().save(shots + QStringLiteral("/contents") + suffix +
                                 QStringLiteral(".png"));
        TFrmSlctPPatt pattern;
        pattern.Setup(1);
        pattern.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pattern));
        ExpectNothingClipped(pattern);
        if (!shots.isEmpty())
            pattern.grab().save(shots + QStringLiteral("/pattern") + suffix +
                                QStringLiteral(".png"));
    }
}

ZQ_DB_TEST_SUITE(BatchPrintTest);

// The start page number takes digits, Backspace and Delete; other characters are dropped, and a
// number below zero comes from the up-down buttons.
TEST(ContentsDialog, TheStartPageEditTakesDigitsBackspaceAndDelete)
{
    TDbZQ db;
    TSheetEditorFactory editors;
    TFrmMTSlct dialog(db, editors);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit *edit = dialog.EdtStartPageNo->Edit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("12a-3"));
    EXPECT_EQ(edit->text(), QStringLiteral("123"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("2"));
    dialog.EdtStartPageNo->SetText(QStringLiteral("-8"));
    dialog.EdtStartPageNo->ApplyText();
    dialog.EdtStartPageNo->Click(TUDBtnType::btPrev);
    EXPECT_EQ(dialog.StartPage(), -9);
    dialog.EdtStartPageNo->Click(TUDBtnType::btPrev);
    EXPECT_EQ(dialog.StartPage(), -9);
}

} // namespace
