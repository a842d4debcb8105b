#pragma once
// Masters of the material row editor's tests: Z1001 (生コンクリート, m3) is the one material,
// new special codes count up from WYB00001.
#include "costcalc/unitprice/ZryEdit.h"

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

} // namespace zqtest
