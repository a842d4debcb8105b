/*
 * Answers questions about printers by joining the installed printer system's queues with one
 * built-in PDF printer. Two function-local statics hold the shared state: the printer system,
 * created on first use, and the name made current. GetPrinterInfo takes the longest path: it makes
 * a name current, asks the system for that printer's state, maps the state and its reasons to flag
 * bits and turns the bits into bracketed text. Replacing the system also forgets the current name,
 * so the next question falls back to the default printer.
 */
#include "output/Printers.h"

#include <QUrl>
#include <cups/cups.h>

namespace zq {

namespace {

struct TStatusName
{
    uint32_t Flag;
    const char *Name;
};

// In the order the status text lists them.
constexpr TStatusName kStatusNames[] = {
    {psPowerSave, "PowerSave"},
    {psServerUnknown, "ServerUnknown"},
    {psDoorOpen, "DoorOpen"},
    {psOutOfMemory, "OutOfMemory"},
    {psUserIntervention, "UserIntervention"},
    {psPagePunt, "PagePunt"},
    {psNoToner, "NoToner"},
    {psTonerLow, "TonerLow"},
    {psWarmingUp, "WarmingUp"},
    {psInitializing, "Initializing"},
    {psProcessing, "Processing"},
    {psWaiting, "Waiting"},
    {psNotAvailable, "NotAvailable"},
    {psOutputBinFull, "OutputBinFull"},
    {psPrinting, "Printing"},
    {psBusy, "Busy"},
    {psIOActive, "IOActive"},
    {psOffline, "Offline"},
    {psPaperProblem, "PaperProblem"},
    {psManualFeed, "ManualFeed"},
    {psPaperOut, "PaperOut"},
    {psPaperJam, "PaperJAM"},
    {psPendingDeletion, "PendingDeletion"},
    {psError, "Error"},
    {psPaused, "Paused"},
};

struct TReasonFlag
{
    const char *Reason;
    uint32_t Flag;
};

// CUPS and IPP state reasons, their endings taken off, and the flag each stands for.
constexpr TReasonFlag kReasonFlags[] = {
    {"paused", psPaused},
    {"moving-to-paused", psPaused},
    {"media-empty", psPaperOut},
    {"media-needed", psPaperOut},
    {"media-jam", psPaperJam},
    {"input-tray-missing", psPaperProblem},
    {"toner-low", psTonerLow},
    {"marker-supply-low", psTonerLow},
    {"developer-low", psTonerLow},
    {"toner-empty", psNoToner},
    {"marker-supply-empty", psNoToner},
    {"developer-empty", psNoToner},
    {"door-open", psDoorOpen},
    {"cover-open", psDoorOpen},
    {"interlock-open", psDoorOpen},
    {"offline", psOffline},
    {"timed-out", psOffline},
    {"shutdown", psNotAvailable},
    {"deactivated", psNotAvailable},
    {"output-area-full", psOutputBinFull},
    {"connecting-to-device", psInitializing},
    {"spool-area-full", psOutOfMemory},
    {"cups-missing-filter", psError},
    {"cups-insecure-filter", psError},
};

// Takes off at most one ending: "media-empty-warning" has 19 characters, loses the 8 of "-warning"
// and becomes "media-empty". A reason without one of the three endings comes back unchanged.
QString WithoutEnding(const QString &reason)
{
    for (const char *ending : {"-error", "-warning", "-report"}) {
        const QLatin1String e(ending);
        if (reason.endsWith(e))
            return reason.left(reason.size() - e.size());
    }
    return reason;
}

class TCupsPrinterSystem : public IPrinterSystem
{
public:
    QStringList PrinterNames() override
    {
        QStringList names;
        ForEachDest([&](const cups_dest_t &dest) { names << NameOf(dest); });
        return names;
    }

    QString DefaultPrinter() override
    {
        QString name;
        ForEachDest([&](const cups_dest_t &dest) {
            // The first destination marked as default wins; the empty check keeps a later one from
            // replacing it.
            if (dest.is_default && name.isEmpty())
                name = NameOf(dest);
        });
        return name;
    }

    std::optional<TPrinterState> PrinterState(const QString &name) override
    {
        // Undoes NameOf: "office/draft" splits into queue "office" and instance "draft". Without a
        // slash the instance is empty and null is passed below, which asks for the queue itself.
        const QByteArray queue = name.section(QLatin1Char('/'), 0, 0).toUtf8();
        const QByteArray instance = name.section(QLatin1Char('/'), 1).toUtf8();
        cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(),
                                             instance.isEmpty() ? nullptr : instance.constData());
        if (!dest)
            return std::nullopt;
        // An attribute the destination lacks gives a null pointer, which becomes an empty string.
        // The text is copied into a QString, so the state outlives the cupsFreeDests call below.
        auto option = [dest](const char *key) {
            return QString::fromUtf8(cupsGetOption(key, dest->num_options, dest->options));
        };
        TPrinterState state;
        bool ok = false;
        // A missing or non-numeric state fails the conversion and counts as 3, idle.
        state.State = option("printer-state").toInt(&ok);
        if (!ok)
            state.State = 3;
        // Splitting an empty string still gives one empty part, and "none" is how IPP says there
        // is no reason; both are dropped so that Reasons holds real reasons only.
        for (const QString &reason : option("printer-state-reasons").split(QLatin1Char(',')))
            if (!reason.trimmed().isEmpty() && reason.trimmed() != QLatin1String("none"))
                state.Reasons << reason.trimmed();
        // Only the literal "false" means refusal, so a queue that doesn't report the attribute
        // counts as accepting.
        state.Accepting = option("printer-is-accepting-jobs") != QLatin1String("false");
        state.MakeAndModel = option("printer-make-and-model");
        state.Location = option("printer-location");
        state.DeviceUri = option("device-uri");
        state.Info = option("printer-info");
        cupsFreeDests(1, dest);
        return state;
    }

private:
    static QString NameOf(const cups_dest_t &dest)
    {
        QString name = QString::fromUtf8(dest.name);
        if (dest.instance)
            name += QLatin1Char('/') + QString::fromUtf8(dest.instance);
        return name;
    }

    // Lends each destination to the callback. The array is freed once the loop ends, so the
    // callback must copy what it keeps, as NameOf does.
    template <typename F> static void ForEachDest(F f)
    {
        cups_dest_t *dests = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        for (int i = 0; i < count; ++i)
            f(dests[i]);
        cupsFreeDests(count, dests);
    }
};

// Null until PrinterSystem fills it, and null again after SetPrinterSystem(nullptr), which is how
// CUPS comes back.
std::unique_ptr<IPrinterSystem> &InstalledSystem()
{
    static std::unique_ptr<IPrinterSystem> system;
    return system;
}

// Empty means that no printer has been made current; CurrentPrinterName then works out the default
// on each call without storing it.
QString &CurrentName()
{
    static QString name;
    return name;
}

// The port a person reads: the queue's location, else its device address without the user and
// password it may carry.
QString PortText(const TPrinterState &state)
{
    if (!state.Location.isEmpty())
        return state.Location;
    // An empty address makes an invalid QUrl, so a printer with neither location nor address has
    // an empty port text.
    const QUrl uri(state.DeviceUri);
    return uri.isValid() ? uri.toString(QUrl::RemoveUserInfo) : QString();
}

} // namespace

// The table order decides the text, not the order in which flags were set: 0x12 is psPaperOut and
// psError and reads "[PaperOut][Error]". A bit without a table row adds nothing.
QString PrinterStatusText(uint32_t status)
{
    QString text;
    for (const TStatusName &s : kStatusNames)
        if (status & s.Flag)
            text += QLatin1Char('[') + QLatin1String(s.Name) + QLatin1Char(']');
    return text.isEmpty() ? QStringLiteral("[アイドリング中]") : text;
}

// Gathers bits from three sources that can overlap. State 4 with the reason "toner-low-warning"
// gives 0x400 | 0x20000 = 0x20400, which reads "[TonerLow][Printing]".
uint32_t PrinterStatusFlags(const TPrinterState &state)
{
    uint32_t flags = 0;
    if (state.State == 4)
        flags |= psPrinting;
    else if (state.State == 5)
        flags |= psPaused;
    if (!state.Accepting)
        flags |= psNotAvailable;
    for (const QString &reason : state.Reasons) {
        const QString bare = WithoutEnding(reason.trimmed());
        bool known = false;
        for (const TReasonFlag &r : kReasonFlags)
            if (bare == QLatin1String(r.Reason)) {
                flags |= r.Flag;
                known = true;
            }
        // The ending counts only for reasons the table doesn't know: "media-jam-error" sets
        // psPaperJam without psError, while an unknown reason sets psError if it ends in "-error"
        // and is otherwise ignored.
        if (!known && reason.trimmed().endsWith(QLatin1String("-error")))
            flags |= psError;
    }
    return flags;
}

std::unique_ptr<IPrinterSystem> NewCupsPrinterSystem()
{
    return std::make_unique<TCupsPrinterSystem>();
}

IPrinterSystem &PrinterSystem()
{
    std::unique_ptr<IPrinterSystem> &system = InstalledSystem();
    if (!system)
        system = NewCupsPrinterSystem();
    return *system;
}

// The caller owns the returned system, and references obtained from PrinterSystem earlier last
// only as long as it does. It is null if no system was in use yet. The current name is cleared
// because it was checked against the old system's list.
std::unique_ptr<IPrinterSystem> SetPrinterSystem(std::unique_ptr<IPrinterSystem> system)
{
    std::unique_ptr<IPrinterSystem> previous = std::move(InstalledSystem());
    InstalledSystem() = std::move(system);
    CurrentName().clear();
    return previous;
}

QString PdfPrinterName()
{
    // CUPS queue names hold no blanks, so this one never meets a queue's.
    return QStringLiteral("PDF ファイル出力（内蔵）");
}

bool IsPdfPrinter(const QString &name)
{
    return name == PdfPrinterName();
}

// The cut to 260 characters comes before the split, so leading blanks count towards it. "
// laser,drv,port" gives "laser"; only plain spaces are skipped, and trailing ones stay.
QString ProfilePrinterName(const QString &value)
{
    QString name = value.left(260).section(QLatin1Char(','), 0, 0);
    qsizetype blanks = 0;
    while (blanks < name.size() && name.at(blanks) == QLatin1Char(' '))
        ++blanks;
    return name.mid(blanks);
}

// The PDF printer as last resort keeps the result from being empty. The PRINTER value is not
// checked against the printer list.
QString GetDefaultPrinterName()
{
    QString name = PrinterSystem().DefaultPrinter();
    if (name.isEmpty())
        name = ProfilePrinterName(qEnvironmentVariable("PRINTER"));
    return name.isEmpty() ? PdfPrinterName() : name;
}

QStringList PrinterNames()
{
    QStringList names = PrinterSystem().PrinterNames();
    names << PdfPrinterName();
    return names;
}

QString CurrentPrinterName()
{
    return CurrentName().isEmpty() ? GetDefaultPrinterName() : CurrentName();
}

// Compares with a freshly read list, so each call queries the printer system. The name must match
// exactly, instance included.
void SetCurrentPrinter(const QString &name)
{
    CurrentName() = PrinterNames().contains(name) ? name : GetDefaultPrinterName();
}

// The result describes the printer that became current, which is the default one when the name
// isn't listed. The PDF printer is answered first because the printer system has no queue for it.
TPrinterInfo2 GetPrinterInfo(const QString &name)
{
    SetCurrentPrinter(name);
    const QString current = CurrentName();
    if (IsPdfPrinter(current))
        return {PrinterStatusText(0), QStringLiteral("PDF"), QStringLiteral("ファイル"),
                QStringLiteral("PDF ファイルに保存します")};
    const std::optional<TPrinterState> state = PrinterSystem().PrinterState(current);
    if (!state)
        return {PrinterStatusText(psServerUnknown), QString(), QString(), QString()};
    return {PrinterStatusText(PrinterStatusFlags(*state)), state->MakeAndModel, PortText(*state),
            state->Info};
}

} // namespace zq
