#pragma once
// Masters of the material row editor's tests: Z1001 (生コンクリート, m3) is the one material,
// new special codes count up from WYB00001; and a row of Z1001 in a real material master.
#include "costcalc/unitprice/ZryEdit.h"
#include "database/MasterTables.h"

namespace zqtest {

struct FakeZryMasters : zq::unitprice::IZryEditMasters
{
    int next = 1;
    QStringList reserved;
    QString NewZairCode(bool reserve) override
    {
        const QString code = QStringLiteral("WYB%1").arg(next, 5, 10, QLatin1Char('0'));
        if (reserve) {
            reserved << code;
            ++next;
        }
        return code;
    }
    std::optional<zq::TZairyoMasterRow> FindMaterial(const QString &code) override
    {
        if (code != QStringLiteral("Z1001"))
            return std::nullopt;
        zq::TZairyoMasterRow row;
        row.Name = QStringLiteral("生コンクリート");
        row.Tani = QStringLiteral("m3");
        row.ConvertTbl = QStringLiteral("%unt=t\n%base=2");
        row.TaniMarume = QStringLiteral("%zmcal=1\n%zketa=2");
        return row;
    }
    bool ReadRounding(const QString &, zq::TLsCnvMarume &cnv, zq::TMarume &) override
    {
        cnv.Factor = 7;
        return true;
    }
};

// A ZAIRYMST row of Z1001 (system 1, 規格 "18-8-40 BB", unit m3) for Municipality; the table
// is made when it does not exist.
inline void AddMaterialRow(zq::TMyDb &db, const char *municipality, const char *start,
                           const char *quit, const char *name, const char *flags = "", int dist = 1,
                           const char *convert = "", const char *rounding = "")
{
    using namespace zq;
    TTblZAM t(&db);
    if (t.IndexInDatabase() < 0)
        t.CreateTable();
    t.Open();
    t.Append();
    t.SetSmallint(zamSYSTEMKUBN, 1);
    t.SetString(zamJICHITAICODE, QString::fromLatin1(municipality));
    t.SetString(zamZAIRCODE, QStringLiteral("Z1001"));
    t.SetString(zamSTARTYMD, QString::fromLatin1(start));
    t.SetString(zamQUITYMD, QString::fromLatin1(quit));
    t.SetString(zamZAIRNAME, QString::fromUtf8(name));
    t.SetString(zamZAIRKIKA, QStringLiteral("18-8-40 BB"));
    t.SetString(zamZAIRTANI, QStringLiteral("m3"));
    t.SetInteger(zamZAIRDIST, dist);
    t.SetString(zamCONVERTTBL, QString::fromUtf8(convert));
    t.SetString(zamTANIMARUME, QString::fromUtf8(rounding));
    t.SetString(zamTOTALFLAG, QString::fromLatin1(flags));
    t.Post();
    t.Close();
}

// AddMaterialRow for the municipality 99999.
inline void AddZ1001Row(zq::TMyDb &db, const char *start, const char *quit, const char *name,
                        const char *flags = "", int dist = 1, const char *convert = "",
                        const char *rounding = "")
{
    AddMaterialRow(db, "99999", start, quit, name, flags, dist, convert, rounding);
}

} // namespace zqtest
