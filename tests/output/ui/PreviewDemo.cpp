// The sample print book (an A3 summary, then an A4 calculation sheet with a figure) in the print
// preview at each scale, and the print dialog, saved as pictures into the folder given:
//   demo_print_preview <folder> [font size]
// With "--print <printer>" after the folder the book is printed on that printer instead (the
// system's CUPS queues and the built-in PDF printer are listed by the dialog picture).
#include "DemoFolder.h"
#include "SampleBook.h"
#include "foundation/ZQRegistry.h"
#include "output/Printers.h"
#include "output/ui/FrmPrn.h"
#include "output/ui/PrnDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>

using namespace zq;

namespace {

QString Arg(int argc, char **argv, int index)
{
    return index < argc ? QString::fromLocal8Bit(argv[index]) : QString();
}

TPagePrintOptions DemoOptions()
{
    TPagePrintOptions options = TPagePrintOptions::FromSettings(GlobalSettings, false);
    options.SerialNo = options.PageNo = options.DefaultName = options.CompanyName = true;
    options.CompanyNameBuf = QString::fromUtf8("ヴェスラ設計株式会社");
    return options;
}

// The demo reads the shipped forms where they lie, not from a work folder of its own.
void UseShippedForms(TFrmPrn &form)
{
    form.Output().Options = DemoOptions();
    form.Output().FormFolder = QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
}

int Print(TXlsPrnBook &book, const QString &printer)
{
    SetCurrentPrinter(printer);
    if (CurrentPrinterName() != printer) {
        std::fprintf(stderr, "no printer %s\n", qPrintable(printer));
        return 1;
    }
    TFrmPrn form;
    UseShippedForms(form);
    form.AddForm(kPrnPrinter, nullptr, QString::fromUtf8("サンプル"));
    TStartInfo start{1, 1};
    int result = form.StartDoc();
    if (result >= 0) {
        result = form.PrintBook(book, nullptr, start);
        const int end = form.EndDoc();
        std::printf("job %d\n", end);
        if (result == 0 && end < 0)
            result = end;
    }
    form.DeleteLastForm();
    return result == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("FONTCONFIG_FILE", QByteArrayLiteral(ZQ_SOURCE_DIR "/data/fonts.conf"));
    QApplication app(argc, argv);
    ApplyBuiltInDefaults(GlobalSettings, {});
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    const bool print = Arg(argc, argv, 2) == QLatin1String("--print");
    if (!print)
        zqtest::ApplyDemoFontSize(argc, argv);

    TObjectBytes figure;
    zqtest::LoadSampleFigure(figure,
                             QStringLiteral(ZQ_SOURCE_DIR "/tests/controls/data/emf-shapes.emf"));
    TXlsPrnBook book(nullptr);
    book.CreateBook(QString::fromUtf8("サンプル"), 0, 0);
    book.SelectBook(QString::fromUtf8("サンプル"));
    zqtest::WriteSampleSummarySheet(book);
    zqtest::WriteSampleCalcSheet(book, &figure);
    if (print)
        return Print(book, Arg(argc, argv, 3));

    TFrmPrn form;
    UseShippedForms(form);
    form.AddForm(kPrnPreview, nullptr, QString::fromUtf8("サンプル"));
    form.StartDoc();
    form.SetBook(&book);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    form.show();
    form.setWindowState(Qt::WindowNoState);
    form.setGeometry(screen.adjusted(0, 30, 0, 0));
    int ok = 0;
    for (const int scale : {-1, 200, 150, 100, 75, 50}) {
        form.SetScale(scale);
        const QString name = scale < 0 ? QStringLiteral("preview-auto.png")
                                       : QStringLiteral("preview-%1.png").arg(scale);
        ok += zqtest::SaveGrab(form, dir, name) ? 0 : 1;
    }
    form.SetScale(-1);
    form.GoToPage(1);
    ok += zqtest::SaveGrab(form, dir, QStringLiteral("preview-page2.png")) ? 0 : 1;
    form.resize(520, 420);
    ok += zqtest::SaveGrab(form, dir, QStringLiteral("preview-small.png")) ? 0 : 1;
    form.hide();

    TPrnDialog dialog;
    dialog.Options = poPageNums | poNoCopies | poDesignStartPage;
    QTimer::singleShot(0, [&] {
        zqtest::WaitUntil([&] { return dialog.isVisible(); });
        ok += zqtest::SaveGrab(dialog, dir, QStringLiteral("print-dialog.png")) ? 0 : 1;
        if (!dialog.BtnProperty->isEnabled()) {
            dialog.reject();
            return;
        }
        // A system printer's settings dialog, over the print dialog.
        auto *poll = new QTimer(&dialog);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            QWidget *settings = QApplication::activeModalWidget();
            if (!settings || settings == &dialog || !settings->isVisible())
                return;
            poll->stop();
            ok += zqtest::SaveGrab(*settings, dir, QStringLiteral("printer-settings.png")) ? 0 : 1;
            settings->close();
            dialog.reject();
        });
        poll->start(50);
        dialog.BtnProperty->click();
    });
    dialog.Execute();
    return ok;
}
