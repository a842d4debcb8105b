#pragma once
// A work with one level-4 node "掘削" whose sheets the settings tests add.
#include "ControllerFixture.h"

namespace zqtest {

class SheetWorkTest : public WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("A")));
        AddAttributeRow(db.WorkId(), QStringLiteral("A"));
        db.FormulaServices = std::make_unique<zq::TFormulaServices>();
        node = zq::NewTrObj(4);
        node->TrNo = 1;
        node->TrNam = QStringLiteral("掘削");
        node->TrGrp = 0x40000;
    }
    zq::TLsObj &AddSheet(int kind)
    {
        zq::TLsObj &sheet = *zq::AddLsObj(*node, kind);
        zq::TDbTblTool tool(&db);
        tool.SetWorkNo(db.WorkId());
        db.OpenWorkTables();
        db.AddListRecord(*node, sheet, tool);
        db.CloseWorkTables();
        return sheet;
    }
    zq::TDbZQ db;
    std::unique_ptr<zq::TTrObj> node;
};

} // namespace zqtest
