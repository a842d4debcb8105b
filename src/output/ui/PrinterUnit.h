#pragma once
// The printers on screen: the printer list of the print dialog, each printer's settings for the
// run (started from the printer's defaults the first time it is chosen, kept afterwards), the
// printer's settings dialog, and the output a print goes to: a CUPS job, or a PDF file asked for
// in a save dialog when the built-in PDF printer is current.
#include "output/Printers.h"
#include "output/PrnDevice.h"

#include <memory>

class QComboBox;
class QPrinter;
class QWidget;

namespace zq {

// Lists every printer in Combo and selects the default printer.
void FillPrinterList(QComboBox *combo);

// The run's settings of a printer, made from its defaults when it is first asked for.
QPrinter &PrinterMode(const QString &name);
// Forgets every printer's settings (a new run).
void ResetPrinterModes();
// The job options of the printer's settings: sides, colour and the options of its settings
// dialog.
TJobOptions PrinterJobOptions(const QString &name);

// The settings dialog of a printer, which makes it current; what it sets is kept for the run.
// The built-in PDF printer has none (its pages take their sheets' paper).
void ShowPrinterProperties(const QString &name, QWidget *parent);

// The value under "\Options" that remembers the folder of PDF files printed.
QString PdfFolderValueName();

// The output of a document on the current printer: for the built-in PDF printer, the file chosen
// in a save dialog over Parent (none when the user cancelled).
std::unique_ptr<IPrnDevice> OpenPrinterDevice(const QString &documentName, QWidget *parent);

} // namespace zq
