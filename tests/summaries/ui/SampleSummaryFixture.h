#pragma once
// A summary of the sample's revised copy (第１回変更) as a user opens it: logged in, the design's
// tree loaded, the settings given back afterwards.
#include "../../mainwindow/ui/SampleWorkFixture.h"

#include "controls/VstNodes.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"

class SampleSummaryTest : public SampleWorkTest
{
protected:
    SampleSummaryTest() { DesignCode = QStringLiteral("SAMPLE0000002"); }
    void SetUp() override
    {
        SampleWorkTest::SetUp();
        if (HasFatalFailure())
            return;
        saved = zq::GlobalSettings;
        db.FormulaServices = std::make_unique<zq::TFormulaServices>();
        ASSERT_TRUE(db.Login());
        ASSERT_TRUE(db.OpenDesignTree(disp, false));
    }
    void TearDown() override
    {
        zq::GlobalSettings = saved;
        SampleWorkTest::TearDown();
    }
    // The first sheet of Node whose kind has the base Kind; nil when none.
    zq::TLsObj *SheetOfKind(zq::TVstNode *node, int kind)
    {
        if (!node)
            return nullptr;
        for (const auto &sheet : *disp.Record(node)->LsList)
            if (zq::SheetKindBase(sheet->LsTyp) == kind)
                return sheet.get();
        return nullptr;
    }

    zq::TZQRegistry saved;
    zq::TDbZQ db;
    zq::TVstNodes nodes;
    zq::TVstDisp disp{nodes, db};
};
