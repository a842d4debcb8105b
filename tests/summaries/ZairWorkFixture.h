#pragma once
// The material summary's work on both back ends: 工事 > 工種A > 種別A > 舗装 (代価 per 10 with
// 生コン and 砕石) and 路盤 (no 代価); 工事 > 工種B (式) > 種別B > 側溝 (代価 per 5 with 生コン)
// and 集水桝 (代価 without per-quantity); an untallied item.
#include "SummaryWorkFixture.h"

#include "controls/VstNodes.h"
#include "summaries/Zair.h"

namespace zqtest {

using namespace zq;
using namespace zq::summaries;

class ZairWorkTest : public SummaryWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        SummaryWorkTest::SetUp();
        // 工事 > 工種A > 種別A > 舗装 (代価: per 10) and 路盤 (no 代価);
        // 工事 > 工種B (式) > 種別B > 側溝 (代価: per 5) and 集水桝 (代価 without per-quantity).
        TopRows();
        Row(work, 100, 4, 4, 0, "舗装", 0, kTallied);
        Row(work, 101, 4, 4, 1, "路盤", 0, kTallied);
        Row(work, 5, 2, 2, 1, "工種B", 0, kTallied);
        Row(work, 6, 3, 5, 0, "種別B", 0, kTallied);
        Row(work, 102, 4, 6, 0, "側溝", 0, kTallied);
        Row(work, 103, 4, 6, 1, "集水桝", 0, kTallied);
        Row(work, 104, 4, 6, 2, "集計外", 0, "000001100");
        Set<TTblTRW>(5, {{trwMSYOTANI, U("式")}});
        Set<TTblTRW>(100, {{trwKONKCALCNUM, 25.0}, {trwMSYOTANI, U("m2")}});
        Set<TTblTRW>(101, {{trwKONKCALCNUM, 4.5}, {trwMSYOTANI, U("m2")}});
        Set<TTblTRW>(102, {{trwKONKCALCNUM, 10.0}, {trwMSYOTANI, U("m")}});
        Set<TTblTRW>(103, {{trwKONKCALCNUM, 2.0}, {trwMSYOTANI, U("箇所")}});
        Set<TTblTRW>(104, {{trwKONKCALCNUM, 9.0}});
        PriceSheet(200, 100, "10", {{"生コン", "18-8-40", "m3", 3}, {"砕石", "RC-40", "m3", 1.2L}});
        PriceSheet(201, 102, "5", {{"生コン", "18-8-40", "m3", 2}});
        PriceSheet(202, 103, "", {{"生コン", "18-8-40", "m3", 1}});
        ASSERT_NO_FATAL_FAILURE(Load());
        rows.Load(db, disp, {});
    }
    struct TMaterial
    {
        const char *name, *kika, *unit;
        Extended quantity;
    };
    void PriceSheet(qint32 no, qint32 item, const char *per,
                    std::initializer_list<TMaterial> materials)
    {
        Sheet(work, no, item, skPriceBreakdown, "代価", 0);
        Material(no * 10, no, 0, Block({{"%per", per}, {"%unt", "m2"}}), 0,
                 {{tlwTANSLISTLEVEL, 0}, {tlwPARENTNO, 0}});
        qint32 order = 1;
        for (const TMaterial &m : materials) {
            Material(no * 10 + order, no, order, Block({{"%unt", m.unit}, {"%zcd", "Z01"}}),
                     m.quantity,
                     {{tlwTANSLISTNAME, U(m.name)},
                      {tlwTANSLISTKIKA, U(m.kika)},
                      {tlwTANSLISTMARUME, TotalRoundingText(1, 3)}});
            ++order;
        }
    }
    // "kind:工種|種別|名称|単位=quantity^parent" per line.
    QStringList Dump(TZairMethod method)
    {
        QStringList out;
        for (const TZairLine &line : rows.Lines(method))
            out << QStringLiteral("%1:%2|%3|%4|%5=%6^%7")
                       .arg(line.Kind)
                       .arg(line.WorkType, line.Sort, line.Name, line.Unit)
                       .arg(line.HasQuantity ? QString::number(double(line.Quantity)) : QString())
                       .arg(line.PaneParent);
        return out;
    }

    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    TZairRows rows;
};

} // namespace zqtest
