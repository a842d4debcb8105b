#pragma once
// The work of the general calculation sheet's window tests: 河川 > 護岸工事 > 護岸工 with the
// 種別 ブロック積 (a sheet without variant, items 基礎 and 天端) and 石積 (a sheet with variant,
// item 間知), on both back ends, and a headless tree of it.
#include "../../mainwindow/TreeWorkFixture.h"

#include "calcsheets/Recalc.h"
#include "controls/VstNodes.h"

namespace zqtest {

class CalGWorkTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        TreeWorkTest::SetUp();
        Row(work, 1, 0, 0, 0, "河川");
        Row(work, 2, 1, 1, 0, "護岸工事");
        Row(work, 3, 2, 2, 0, "護岸工");
        Row(work, 9, 3, 3, 0, "ブロック積", 0x30000);
        Row(work, 10, 4, 9, 0, "基礎", 0, "000001101");
        Row(work, 11, 4, 9, 1, "天端", 0, "000001101");
        Row(work, 14, 3, 3, 1, "石積", 0x30000);
        Row(work, 15, 4, 14, 0, "間知", 0, "000001101");
        Sheet(work, 90, 9, zq::skGeneralCalc, "計算A", 0);
        Sheet(work, 140, 14, zq::skGeneralCalc | 0x100, "計算B", 0);
    }

    zq::TVstNodes nodes;
    zq::TVstDisp disp{nodes, db};
    zq::TLsObj ls;
};

} // namespace zqtest
