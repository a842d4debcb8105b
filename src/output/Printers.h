#pragma once
// The printers a print run can use: the system's CUPS queues, then the built-in PDF printer,
// which is the default printer when the system names none. Finds the default printer, lists the
// printers, keeps the printer current for the coming print and reads a printer's status, driver,
// location and comment.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

namespace zq {

// The published printer status flags, in the order their names are listed.
enum TPrinterStatus : uint32_t {
    psPaused = 0x1,
    psError = 0x2,
    psPendingDeletion = 0x4,
    psPaperJam = 0x8,
    psPaperOut = 0x10,
    psManualFeed = 0x20,
    psPaperProblem = 0x40,
    psOffline = 0x80,
    psIOActive = 0x100,
    psBusy = 0x200,
    psPrinting = 0x400,
    psOutputBinFull = 0x800,
    psNotAvailable = 0x1000,
    psWaiting = 0x2000,
    psProcessing = 0x4000,
    psInitializing = 0x8000,
    psWarmingUp = 0x10000,
    psTonerLow = 0x20000,
    psNoToner = 0x40000,
    psPagePunt = 0x80000,
    psUserIntervention = 0x100000,
    psOutOfMemory = 0x200000,
    psDoorOpen = 0x400000,
    psServerUnknown = 0x800000,
    psPowerSave = 0x1000000,
};

// "[Name]" for every flag set, highest flag first; "[アイドリング中]" when none is.
QString PrinterStatusText(uint32_t status);

// What the printing system tells of one printer.
struct TPrinterState
{
    int State = 3; // 3 idle, 4 processing, 5 stopped
    QStringList Reasons;
    bool Accepting = true;
    QString MakeAndModel;
    QString Location;
    QString DeviceUri;
    QString Info;
};

// The status flags of a CUPS printer state, its state reasons (with or without their
// "-error", "-warning" and "-report" endings) and whether it accepts jobs.
uint32_t PrinterStatusFlags(const TPrinterState &state);

// Status, driver, port (location) and comment of a printer as the print dialog shows them.
struct TPrinterInfo2
{
    QString Status;
    QString Driver;
    QString Port;
    QString Comment;
};

// The system's printers.
class IPrinterSystem
{
public:
    virtual ~IPrinterSystem() = default;
    virtual QStringList PrinterNames() = 0;
    // The system's default printer; empty when it names none.
    virtual QString DefaultPrinter() = 0;
    // None when the printer is unknown or its server does not answer.
    virtual std::optional<TPrinterState> PrinterState(const QString &name) = 0;
};

// The system's CUPS destinations ("queue" or "queue/instance"), through the CUPS server the
// environment names.
std::unique_ptr<IPrinterSystem> NewCupsPrinterSystem();

// The printer system in use (CUPS unless one was installed); Install returns the previous one
// (nullptr restores CUPS).
IPrinterSystem &PrinterSystem();
std::unique_ptr<IPrinterSystem> SetPrinterSystem(std::unique_ptr<IPrinterSystem> system);

// The built-in printer that writes PDF files.
QString PdfPrinterName();
bool IsPdfPrinter(const QString &name);

// The printer named by a profile value "name,driver,port": its first field, leading blanks
// skipped, of at most 260 characters.
QString ProfilePrinterName(const QString &value);

// The system's default printer; else the printer the PRINTER variable names, read as a profile
// value; else the built-in PDF printer.
QString GetDefaultPrinterName();

// The system's printers, then the built-in PDF printer.
QStringList PrinterNames();

// The printer the coming print goes to: the one made current last, else the default printer.
QString CurrentPrinterName();
// Makes Name current; a name that is not listed makes the default printer current.
void SetCurrentPrinter(const QString &name);

// Makes the printer current and reads its information (an unknown printer or one whose server
// does not answer reads "[ServerUnknown]").
TPrinterInfo2 GetPrinterInfo(const QString &name);

} // namespace zq
