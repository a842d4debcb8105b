// The printers of a print run: the status text of a printer's state, the default printer and
// the printer list with the built-in PDF printer, and a machine without a CUPS server.
#include "output/Printers.h"
#include "PrintRunFixture.h"
#include "PrinterFixture.h"
#include "ZqTest.h"
#include "output/PrnDevice.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zq;

namespace {

QString U(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

TEST(PrinterStatus, FlagsAreListedInTheirOrderAndNoneIsIdle)
{
    struct Case
    {
        uint32_t flags;
        const char *text;
    } cases[] = {
        {0, "[アイドリング中]"},
        {psPaperOut | psPaused, "[PaperOut][Paused]"},
        {psPaused | psPowerSave, "[PowerSave][Paused]"},
        {psPaperJam | psDoorOpen | psError, "[DoorOpen][PaperJAM][Error]"},
        {0x1FFFFFF,
         "[PowerSave][ServerUnknown][DoorOpen][OutOfMemory][UserIntervention][PagePunt]"
         "[NoToner][TonerLow][WarmingUp][Initializing][Processing][Waiting][NotAvailable]"
         "[OutputBinFull][Printing][Busy][IOActive][Offline][PaperProblem][ManualFeed]"
         "[PaperOut][PaperJAM][PendingDeletion][Error][Paused]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PrinterStatusText(c.flags), U(c.text)) << std::hex << c.flags;
}

TEST(PrinterStatus, CupsStatesAndReasonsMapOntoTheFlags)
{
    struct Case
    {
        int state;
        QStringList reasons;
        bool accepting;
        const char *text;
    } cases[] = {
        {3, {}, true, "[アイドリング中]"},
        {4, {}, true, "[Printing]"},
        {5, {QStringLiteral("paused")}, true, "[Paused]"},
        {5, {QStringLiteral("media-empty-error")}, true, "[PaperOut][Paused]"},
        {3, {QStringLiteral("media-needed"), QStringLiteral("paused")}, true, "[PaperOut][Paused]"},
        {3, {QStringLiteral("toner-low-report")}, true, "[TonerLow]"},
        {3, {QStringLiteral("marker-supply-empty-error")}, true, "[NoToner]"},
        {3,
         {QStringLiteral("cover-open-error"), QStringLiteral("media-jam-error")},
         true,
         "[DoorOpen][PaperJAM]"},
        {3, {QStringLiteral("offline-report")}, true, "[Offline]"},
        {3, {QStringLiteral("other-error")}, true, "[Error]"},
        {3, {QStringLiteral("other-warning")}, true, "[アイドリング中]"},
        {3, {}, false, "[NotAvailable]"},
        {4, {QStringLiteral("connecting-to-device")}, true, "[Initializing][Printing]"},
    };
    for (const Case &c : cases) {
        TPrinterState state;
        state.State = c.state;
        state.Reasons = c.reasons;
        state.Accepting = c.accepting;
        EXPECT_EQ(PrinterStatusText(PrinterStatusFlags(state)), U(c.text))
            << c.state << " " << c.reasons.join(QLatin1Char(',')).toStdString();
    }
}

TEST(PrinterStatus, AProfileValueNamesItsFirstFieldWithoutLeadingBlanks)
{
    struct Case
    {
        QString value;
        QString name;
    } cases[] = {
        {QStringLiteral("  LaserJet 4,winspool,Ne01:"), QStringLiteral("LaserJet 4")},
        {QStringLiteral("office"), QStringLiteral("office")},
        {QStringLiteral(",winspool"), QString()},
        {QString(), QString()},
        {QString(300, QLatin1Char('x')) + QStringLiteral(",d"), QString(260, QLatin1Char('x'))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProfilePrinterName(c.value), c.name) << c.value.toStdString();
}

TEST_F(PrinterFixture, TheDefaultPrinterIsTheSystemsElsePrinterVariableElseThePdfPrinter)
{
    printers->Default = QStringLiteral("office");
    qputenv("PRINTER", " desk,driver,port");
    EXPECT_EQ(GetDefaultPrinterName(), QStringLiteral("office"));
    printers->Default.clear();
    EXPECT_EQ(GetDefaultPrinterName(), QStringLiteral("desk"));
    qunsetenv("PRINTER");
    EXPECT_EQ(GetDefaultPrinterName(), PdfPrinterName());
    EXPECT_TRUE(IsPdfPrinter(GetDefaultPrinterName()));
}

TEST_F(PrinterFixture, ThePdfPrinterIsListedAfterTheSystemsPrinters)
{
    EXPECT_EQ(PrinterNames(),
              (QStringList{QStringLiteral("office"), QStringLiteral("plotter"), PdfPrinterName()}));
    printers->Names.clear();
    EXPECT_EQ(PrinterNames(), QStringList{PdfPrinterName()});
}

TEST_F(PrinterFixture, ChoosingAPrinterMakesItCurrentAndReadsItsInformation)
{
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("office"));
    TPrinterState plotter;
    plotter.State = 5;
    plotter.Reasons = {QStringLiteral("media-empty-error")};
    plotter.MakeAndModel = QStringLiteral("Plotter PS");
    plotter.DeviceUri = QStringLiteral("smb://user:secret@host/plotter");
    plotter.Info = QStringLiteral("2 階");
    printers->States[QStringLiteral("plotter")] = plotter;

    const TPrinterInfo2 info = GetPrinterInfo(QStringLiteral("plotter"));
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("plotter"));
    EXPECT_EQ(info.Status, U("[PaperOut][Paused]"));
    EXPECT_EQ(info.Driver, QStringLiteral("Plotter PS"));
    // The device address is shown without the password it carries.
    EXPECT_EQ(info.Port, QStringLiteral("smb://host/plotter"));
    EXPECT_EQ(info.Comment, U("2 階"));

    // A printer whose server does not answer.
    EXPECT_EQ(GetPrinterInfo(QStringLiteral("office")).Status, U("[ServerUnknown]"));
    // An unlisted name makes the default printer current.
    GetPrinterInfo(QStringLiteral("gone"));
    EXPECT_EQ(CurrentPrinterName(), QStringLiteral("office"));
    const TPrinterInfo2 pdf = GetPrinterInfo(PdfPrinterName());
    EXPECT_EQ(pdf.Status, U("[アイドリング中]"));
    EXPECT_EQ(CurrentPrinterName(), PdfPrinterName());
}

TEST(CupsPrinters, WithoutACupsServerThePdfPrinterIsTheDefault)
{
    // No test reaches a real CUPS server: the server named here does not exist.
    zqtest::NoCupsServer();
    auto previous = SetPrinterSystem(nullptr);
    EXPECT_TRUE(PrinterSystem().PrinterNames().isEmpty());
    EXPECT_TRUE(PrinterSystem().DefaultPrinter().isEmpty());
    EXPECT_FALSE(PrinterSystem().PrinterState(QStringLiteral("office")).has_value());
    EXPECT_EQ(GetDefaultPrinterName(), PdfPrinterName());
    SetPrinterSystem(std::move(previous));
}

TEST(CupsPrinters, AJobThatCannotStartNamesThePrinter)
{
    zqtest::NoCupsServer();
    TCupsJobDevice device(QStringLiteral("office"), {});
    EXPECT_LT(device.BeginDoc(QStringLiteral("数量計算書")), 0);
    EXPECT_TRUE(device.ErrorText().startsWith(U("プリンタ office で印刷を開始できません。")))
        << device.ErrorText().toStdString();
    EXPECT_EQ(device.EndDoc(true), -1);
}

namespace {

// A CUPS printer that takes every job and keeps what it was given.
class RecordingJobDevice : public TCupsJobDevice
{
public:
    RecordingJobDevice()
        : TCupsJobDevice(QStringLiteral("office"), {{"sides", "one-sided"}})
    {
    }

    struct TJob
    {
        QString Media;
        int Pages = 0;
        bool HasSides = false;
    };
    std::vector<TJob> Jobs;
    QStringList Spools;

protected:
    QString Refusal() override { return {}; }
    int SendJob(const QString &spool, const TJobOptions &options, QString &) override
    {
        TJob job;
        for (const auto &[name, value] : options) {
            if (name == "media")
                job.Media = QString::fromUtf8(value);
            job.HasSides = job.HasSides || name == "sides";
        }
        job.Pages = zqtest::ToolOutput(QStringLiteral("pdfinfo"), {spool})
                        .section(QStringLiteral("Pages:"), 1)
                        .section(QLatin1Char('\n'), 0, 0)
                        .trimmed()
                        .toInt();
        Jobs.push_back(job);
        Spools << spool;
        return 100 + int(Jobs.size());
    }
};

} // namespace

TEST(CupsPrinters, EachRunOfPagesOnOnePaperGoesAsAJobAskingForThatPaper)
{
    const QString forms = QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
    const TCrPageForm a4 = *OpenPageForm(forms, 9, 1);
    const TCrPageForm a3 = *OpenPageForm(forms, 8, 0);
    RecordingJobDevice device;
    ASSERT_EQ(device.BeginDoc(U("数量計算書")), 0);
    for (const TCrPageForm *form : {&a4, &a4, &a3, &a4}) {
        ASSERT_NE(device.BeginPage(*form), nullptr) << device.ErrorText().toStdString();
        device.EndPage();
    }
    EXPECT_EQ(device.EndDoc(true), 101);
    ASSERT_EQ(device.Jobs.size(), 3u);
    const std::pair<const char *, int> expected[] = {{"A4", 2}, {"A3", 1}, {"A4", 1}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(device.Jobs[i].Media, QLatin1String(expected[i].first)) << i;
        EXPECT_EQ(device.Jobs[i].Pages, expected[i].second) << i;
        EXPECT_TRUE(device.Jobs[i].HasSides) << i;
    }
    // The spooled files are gone once handed over.
    for (const QString &spool : device.Spools)
        EXPECT_FALSE(QFile::exists(spool)) << spool.toStdString();

    // A discarded document sends nothing.
    RecordingJobDevice discarded;
    ASSERT_EQ(discarded.BeginDoc(U("数量計算書")), 0);
    ASSERT_NE(discarded.BeginPage(a3), nullptr);
    EXPECT_EQ(discarded.EndDoc(false), 0);
    EXPECT_TRUE(discarded.Jobs.empty());
}
