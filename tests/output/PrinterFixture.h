#pragma once
// A printer system of the test's own: two printers, "office" the default, states as set; no
// CUPS server is reached while it is installed.
#include "output/Printers.h"

#include <gtest/gtest.h>
#include <map>

namespace zqtest {

class FakePrinters : public zq::IPrinterSystem
{
public:
    QStringList PrinterNames() override { return Names; }
    QString DefaultPrinter() override { return Default; }
    std::optional<zq::TPrinterState> PrinterState(const QString &name) override
    {
        const auto at = States.find(name);
        if (at == States.end())
            return std::nullopt;
        return at->second;
    }

    QStringList Names = {QStringLiteral("office"), QStringLiteral("plotter")};
    QString Default = QStringLiteral("office");
    std::map<QString, zq::TPrinterState> States;
};

// Points CUPS at a server that does not exist, before anything asks CUPS.
inline void NoCupsServer()
{
    qputenv("CUPS_SERVER", QByteArrayLiteral("/nonexistent/zq-test/cups.sock"));
}

class PrinterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NoCupsServer();
        auto fake = std::make_unique<FakePrinters>();
        printers = fake.get();
        m_previous = zq::SetPrinterSystem(std::move(fake));
    }
    void TearDown() override
    {
        zq::SetPrinterSystem(std::move(m_previous));
        qunsetenv("PRINTER");
    }

    FakePrinters *printers = nullptr;

private:
    std::unique_ptr<zq::IPrinterSystem> m_previous;
};

} // namespace zqtest

using zqtest::PrinterFixture;
