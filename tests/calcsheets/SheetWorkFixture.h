#pragma once
// A work with one level-4 node "掘削" whose sheets the settings tests add.
#include "ControllerFixture.h"

#include <functional>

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
    // The project's system class and municipality (and its master date when given), with
    // further fields set by More on the attribute row being edited.
    void SetProject(qint16 systemKubn, const QString &jichitaiCode, const QString &masterYmd = {},
                    const std::function<void(zq::TTblATW &)> &more = {})
    {
        auto atw = WorkTable<zq::TTblATW>(db);
        atw->First();
        atw->ReadRecord();
        atw->Edit();
        atw->SetSmallint(zq::atwSystemKubn, systemKubn);
        atw->SetString(zq::atwJichitaiCode, jichitaiCode);
        if (!masterYmd.isEmpty())
            atw->SetString(atw->IndexOfField(QStringLiteral("KOJIBUGAKYMD")), masterYmd);
        if (more)
            more(*atw);
        atw->Post();
    }
    zq::TDbZQ db;
    std::unique_ptr<zq::TTrObj> node;
};

} // namespace zqtest
