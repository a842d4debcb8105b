/*
 * Keeps one QPrinter of settings per printer name for the run and turns those settings into the
 * output a document is printed to. PrinterMode makes a printer's entry on first use, the settings
 * dialog edits that same object, and PrinterJobOptions reads it back as job options.
 * OpenPrinterDevice joins the two ends: a job device with those options, or a PDF file device when
 * the PDF printer is current.
 */
#include "output/ui/PrinterUnit.h"

#include "controls/ui/VistaDialog.h"
#include "foundation/LibText.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/TextFile.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <map>

namespace zq {

namespace {

// Keyed by printer name and made at the first call, so no QPrinter exists before the application
// object does.
std::map<QString, std::unique_ptr<QPrinter>> &Modes()
{
    static std::map<QString, std::unique_ptr<QPrinter>> modes;
    return modes;
}

// The key under which the printer support keeps the options of a CUPS printer's dialogs.
constexpr auto kCupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(QPrintEngine::PPK_CustomBase);

// A name that is empty after trimming becomes 無題, so the suggested file name is never just ".pdf".
QString SafeFileName(const QString &name)
{
    const QString safe = ToFullWidthChars(name, QStringLiteral("\\/:*?\"<>|")).trimmed();
    return safe.isEmpty() ? QStringLiteral("無題") : safe;
}

} // namespace

void FillPrinterList(QComboBox *combo)
{
    const QStringList names = PrinterNames();
    const QString current = GetDefaultPrinterName();
    combo->clear();
    combo->addItems(names);
    // When the default printer is not in the list, indexOf gives -1 and the combo shows no
    // selection.
    combo->setCurrentIndex(int(names.indexOf(current)));
}

QPrinter &PrinterMode(const QString &name)
{
    // A reference to the map's slot: operator[] adds an empty one for a new name, and filling it
    // below stores the printer.
    std::unique_ptr<QPrinter> &mode = Modes()[name];
    if (!mode) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(name);
        mode = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                             : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        if (info.isNull() && !IsPdfPrinter(name))
            mode->setPrinterName(name);
    }
    return *mode;
}

void ResetPrinterModes()
{
    // References handed out by PrinterMode dangle after this, so none may be held across the call.
    Modes().clear();
}

TJobOptions PrinterJobOptions(const QString &name)
{
    QPrinter &printer = PrinterMode(name);
    TJobOptions options;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.emplace_back("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
    case QPrinter::DuplexLongSide:
        options.emplace_back("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options.emplace_back("sides", "two-sided-short-edge");
        break;
    }
    // Only greyscale adds an option; a colour setting leaves the choice to the printer.
    if (printer.colorMode() == QPrinter::GrayScale)
        options.emplace_back("print-color-mode", "monochrome");
    const QStringList pairs = printer.printEngine()->property(kCupsOptionsKey).toStringList();
    // The list alternates name and value; a last name without a value is dropped, so five strings
    // give two options.
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        options.emplace_back(pairs[i].toUtf8(), pairs[i + 1].toUtf8());
    return options;
}

void ShowPrinterProperties(const QString &name, QWidget *parent)
{
    if (IsPdfPrinter(name))
        return;
    if (PrinterNames().contains(name) && CurrentPrinterName() != name)
        SetCurrentPrinter(name);
    QApplication::processEvents();
    // The dialog edits the stored QPrinter itself, so later jobs find its changes there.
    QPageSetupDialog dialog(&PrinterMode(name), parent);
    dialog.exec();
}

QString PdfFolderValueName()
{
    return QStringLiteral("DefPrintPdfFolder");
}

std::unique_ptr<IPrnDevice> OpenPrinterDevice(const QString &documentName, QWidget *parent)
{
    const QString printer = CurrentPrinterName();
    if (!IsPdfPrinter(printer))
        return std::make_unique<TCupsJobDevice>(printer, PrinterJobOptions(printer));
    TRegistryEx reg;
    reg.OpenKey(OptionsKeyPath(), true);
    const QString folder = reg.ReadStringDef(PdfFolderValueName(), QString());
    reg.CloseKey();
    TVistaSaveDialog dialog(parent);
    dialog.Filter = QStringLiteral("PDF ファイル（*.pdf）|*.pdf");
    dialog.DefaultExt = QStringLiteral("pdf");
    dialog.Title = QStringLiteral("PDF ファイルに印刷");
    dialog.InitialDir = FolderOrMyDocuments(folder);
    dialog.FileName = SafeFileName(documentName) + QStringLiteral(".pdf");
    if (!dialog.Execute() || dialog.FileName.isEmpty())
        return nullptr;
    // Reached only after a file was chosen, so a cancelled dialog leaves the remembered folder as
    // it was.
    TRegistry out;
    out.OpenKey(OptionsKeyPath(), true);
    out.WriteString(PdfFolderValueName(), QFileInfo(dialog.FileName).absolutePath());
    out.CloseKey();
    return std::make_unique<TPdfFileDevice>(dialog.FileName);
}

} // namespace zq
