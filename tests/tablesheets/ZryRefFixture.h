/*
 * Prepares a database with the sample masters and one posted design row, which stays open in a
 * work table for the tests to change. The master caches are emptied before loading and again at
 * the end, so no test sees values kept from another database. The table is released before the
 * base class tears down. SetText needs a record being appended or edited, while Edit and
 * SetContractDates go to the row, change it and post it themselves.
 */
#pragma once
// A design on the sample masters for the unit-price search: system 1, municipality 99999,
// price date 2024-06-01, place 1300/1301; the contract price dates are set by the test.
#include "DbTestFixture.h"

#include "database/DesignTables.h"
#include "database/MasterCaches.h"
#include "database/SampleMasters.h"
#include "foundation/XMLTag.h"

namespace zqtest {

class ZryRefDb : public DbTest
{
protected:
    static inline const QString kWork = QStringLiteral("0001");

    void SetUp() override
    {
        DbTest::SetUp();
        zq::ClearMasterCaches();
        // Stops the setup when nothing was loaded, since searches over empty masters would only
        // fail later and less clearly.
        ASSERT_GT(zq::LoadSampleMasters(Db(), QStringLiteral(ZQ_SAMPLE_MASTERS)), 0);
        atw = MakeWorkTable<zq::TTblATW>(Db());
        atw->Append();
        SetText("KOJICODE", QStringLiteral("K1"));
        atw->SetSmallint(atw->IndexOfField(QStringLiteral("SYSTEMKUBN")), 1);
        SetText("JICHITAICODE", QStringLiteral("99999"));
        SetText("KOJIBUGAKYMD", QStringLiteral("20240601"));
        SetText("KENCODE", QStringLiteral("13"));
        SetText("CHIKUKENCODE", QStringLiteral("1300"));
        SetText("CHIKUCODE", QStringLiteral("1301"));
        atw->Post();
    }
    void TearDown() override
    {
        atw.reset();
        zq::ClearMasterCaches();
        DbTest::TearDown();
    }
    void SetText(const char *field, const QString &value)
    {
        atw->SetString(atw->IndexOfField(QString::fromLatin1(field)), value);
    }
    void Edit(const char *field, const QString &value)
    {
        atw->First();
        atw->Edit();
        SetText(field, value);
        atw->Post();
    }
    // Revision Count with the contract price dates Dates (CSV).
    void SetContractDates(qint16 count, const QString &dates)
    {
        atw->First();
        atw->Edit();
        atw->SetSmallint(atw->IndexOfField(QStringLiteral("KOJIUPCOUNT")), count);
        // The dates go into a new document, not into the one stored.
        zq::TXMLTag doc;
        doc.WriteString(doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blktankakeiyaku")}), dates,
                        QStringLiteral("%atwmstymdlist"));
        atw->SetXML(zq::atwKojiSansiki, &doc);
        atw->Post();
    }

    std::unique_ptr<zq::TTblATW> atw;
};

} // namespace zqtest
