// Batch printing of a design of 10 and of 200 ticked sheets, two pages of forty lines each,
// through the batch dialog's print run into the built-in PDF printer as one document; each PDF
// must hold two pages per sheet. The ratio printed is the growth from 10 to 200 sheets, about
// twenty where the run costs the same per sheet.
#include "BenchHome.h"
#include "BenchPrint.h"
#include "BenchRatios.h"
#include "BenchSampleDatabase.h"

#include "controls/VstNodes.h"
#include "database/DbZQ.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "mainwindow/SheetDispatch.h"
#include "mainwindow/TrvSlct.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/TrvSlctView.h"
#include "output/TextSheet.h"
#include "output/XlsCtrl.h"
#include "output/ui/FrmPSlct.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace zq;

namespace {

constexpr int kPages = 2;
constexpr int kLines = 40;

// A sheet of two A4 pages of forty lines.
class TLinesEditor : public ISheetEditor
{
public:
    int ShowModal() override { return 0; }
    TEditorResult Result() const override { return {}; }
    void SaveData() override {}
    bool OutputSheet(TXlsBook &book, TAXType &entry) override
    {
        // Each page is a text sheet of its own, and the page number on the name keeps the two
        // apart.
        for (int page = 1; page <= kPages; ++page) {
            TTextSheetSetup setup;
            setup.Margins = {20, 0, 15, 0, 5, 10};
            setup.Widths = {40.0, 12.0};
            StartTextSheet(book, entry.SheetName + QString::number(page), entry.Header, setup);
            for (int row = 1; row <= kLines; ++row) {
                SetSheetText(book, 1, row, QStringLiteral("掘削工　第%1区　%2").arg(row).arg(page));
                // The second column is the row times 12.5 with one decimal: row 3 shows "37.5".
                SetSheetText(book, 2, row, QString::number(row * 12.5, 'f', 1));
            }
        }
        return true;
    }
};

// A design of Sheets level-0 nodes with one general calculation sheet each, all ticked.
struct TDesign
{
    explicit TDesign(int sheets)
    {
        auto root = NewTrObj(-1);
        root->TrNam = QStringLiteral("河川改修");
        TVstNode *top = disp.InsertNode(nullptr, 4, std::move(root));
        for (int i = 1; i <= sheets; ++i) {
            auto node = NewTrObj(0);
            node->TrNo = i;
            node->TrOrder = i;
            node->TrISlt = 1;
            node->TrNam = QStringLiteral("工種%1").arg(i);
            // The sheet is added while the node is still owned here; InsertNode takes the node
            // over below.
            TLsObj *sheet = AddLsObj(*node, 0x431000);
            sheet->LsNo = 1000 + i;
            sheet->LsNam = QStringLiteral("計算%1").arg(i);
            disp.InsertNode(top, 4, std::move(node));
        }
    }
    TDbZQ db;
    TVstNodes nodes;
    // Built from nodes and db, so it is declared after them and destroyed before them.
    TVstDisp disp{nodes, db};
};

// Answers the PDF printer's file dialog with File whenever it shows.
void AnswerFileDialogs(const QString &file)
{
    // Owned by the application, so the application must exist first; the timer then ticks until
    // the application goes. A modal dialog runs its own event loop, and the ticks arrive inside it
    // while the caller is still blocked.
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [file] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // The cast also gives null when no modal window is up or it is another kind of window;
        // such a tick does nothing.
        if (!dialog || !dialog->isVisible())
            return;
        // Every run prints to the same path, so from the second run on the file exists and a
        // question about overwriting would open one more box.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->selectFile(file);
        // The name is the one Qt gives the field in its own, non-native file dialog; the path is
        // put there as well, since accepting reads the field.
        if (auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            field->setText(file);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    timer->start();
}

void BatchPrint(benchmark::State &state, const char *name, int sheets, const QString &pdf)
{
    // The design, the form and the ticks are made once, outside the timed loop, so building them
    // does not count.
    TDesign design(sheets);
    TSheetEditorFactory editors;
    editors.Register(865, [](const TSheetEditorContext &) {
        return std::unique_ptr<ISheetEditor>(std::make_unique<TLinesEditor>());
    });
    TFrmPSlct form(design.db, editors);
    form.Setup(&design.disp, 0);
    form.Pane().Rebuild(design.disp);
    // Ticks every sheet of every node in the form's tree, so that the run is expected to write as
    // many sheets as the design has.
    for (TVstNode *n : form.Slct().Tree().GetAllItems()) {
        TTrObj *record = form.Slct().Record(n);
        TTrvSlct::MarkSheets(*record, 1);
        record->TrWSlt = 1;
    }
    int pages = 0;
    for (auto _ : state) {
        const TBatchPrintResult result = form.PrintRun();
        // Overwritten in each round: the check after the loop sees the last round's PDF.
        pages = zqbench::PdfPages(pdf);
        if (result.Written != sheets)
            state.SkipWithError("not every sheet was printed");
    }
    // For 200 sheets the PDF must hold 400 pages; the -1 of an unreadable file fails here too.
    if (pages != kPages * sheets)
        state.SkipWithError("the PDF lacks pages");
    // Per sheet, so both sizes note the same text: 20 / 10 and 400 / 200 both give "2 pages a
    // sheet".
    zqbench::NoteResult(name, std::to_string(pages / sheets) + " pages a sheet");
}

} // namespace

int main(int argc, char **argv)
{
    // The environment and the private home come before QApplication, which picks its platform
    // plugin from the environment as it is constructed.
    zqbench::UsePrintEnvironment(QByteArrayLiteral(ZQ_SOURCE_DIR "/data/fonts.conf"));
    zqbench::BenchHome home;
    QApplication app(argc, argv);
    // Registered by address, so it lives in main until the benchmarks have run.
    zqbench::SilentMessages messages;
    SetMessageService(&messages);
    ApplyBuiltInDefaults(GlobalSettings, {});
    GlobalSettings.PrintPageNo = GlobalSettings.PrintSerialNo = true;
    ExtractPrintForms();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("design.pdf"));
    AnswerFileDialogs(pdf);
    // The name is repeated inside because NoteResult files the result under it, and the ratio
    // below looks the benchmark up by the same name. Capturing by reference holds because the
    // benchmarks run before main returns.
    benchmark::RegisterBenchmark("BatchPrint/10", [&](benchmark::State &s) {
        BatchPrint(s, "BatchPrint/10", 10, pdf);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BatchPrint/200", [&](benchmark::State &s) {
        BatchPrint(s, "BatchPrint/200", 200, pdf);
    })->Unit(benchmark::kMillisecond);
    return zqbench::RunWithRatios(argc, argv, [](const std::map<std::string, double> &) {
        // The false turns off the comparison of noted results: this ratio is growth with size, so
        // 400 ms against 20 ms would print 20.00.
        return std::vector<zqbench::Ratio>{{"BatchPrint/200", "BatchPrint/10", false}};
    });
}
