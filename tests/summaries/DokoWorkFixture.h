#pragma once
// The surplus-soil summary's work on both back ends: 河川 > 工事 > 土工 > 掘削工 with an
// excavation of clay at a use rate of 0.8, fills of reused and bought clay, an item of unsuitable
// gravel only, an excavation of reused clay (which has no column) under a work type of its own,
// and two items whose 代価表 hold an excavation of sand (per 10, and 式).
#include "SummaryWorkFixture.h"

#include "controls/VstNodes.h"
#include "database/DesignTables.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "summaries/Doko.h"

namespace zqtest {

using namespace zq;

class DokoWorkTest : public SummaryWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        SummaryWorkTest::SetUp();
        m_saved = GlobalSettings;
        GlobalSettings.DOKODoryoRate1 = U("1.000");
        GlobalSettings.DOKODoryoRate2 = U("1.000");
        GlobalSettings.DOKOMoriDoryoRate2 = U("1.111");
        // 河川 > 工事 > 土工 > 掘削工 with the earthwork items; 別工種 > 別種別 with only an
        // excavation of reused soil, which has no column.
        Row(work, 1, 0, 0, 0, "河川", 0, kTallied);
        Row(work, 2, 1, 1, 0, "工事", 0, kTallied);
        Row(work, 3, 2, 2, 0, "土工", 0, kTallied);
        Row(work, 4, 3, 3, 0, "掘削工", 0, kTallied);
        Item(10, 4, 0, "掘削", {1, 2, 0}, 100, Block({{"%userate", "0.800"}}));
        Item(11, 4, 1, "路体盛土（流用）", {3, 2, 1}, 30, Block({{"%changerate", "1.000"}}));
        Item(12, 4, 2, "路体盛土（購入）", {3, 2, 4}, 50, Block({{"%changerate", "1.000"}}));
        Item(14, 4, 3, "不良土のみ", {9, 3, 0}, 40, QString());
        Row(work, 5, 2, 2, 1, "別工種", 0, kTallied);
        Row(work, 6, 3, 5, 0, "別種別", 0, kTallied);
        Item(13, 6, 0, "掘削流用", {1, 2, 1}, 10, QString());
        // Two items with a 代価表 whose soil row is an excavation of sand: per 10 m3, and 式.
        Item(15, 4, 4, "代価の細別", {0, 0, 0}, 25, QString());
        Item(16, 4, 5, "代価の式", {0, 0, 0}, 25, QString());
        Sheet(work, 200, 15, skPriceBreakdown, "代価", 0);
        Sheet(work, 201, 16, skPriceBreakdown, "代価式", 0);
        Material(1000, 200, 0, Block({{"%per", "10"}, {"%unt", "m3"}}), 0,
                 {{tlwTANSLISTLEVEL, 0}, {tlwPARENTNO, 0}});
        Material(1001, 200, 0, Block({{"%unt", "m3"}, {"%zcd", "Z1"}}), 3,
                 {{tlwTANSLISTNAME, U("床掘り土")}});
        Material(2000, 201, 0, Block({{"%per", "1"}, {"%unt", "式"}}), 0,
                 {{tlwTANSLISTLEVEL, 0}, {tlwPARENTNO, 0}});
        Material(2001, 201, 0, Block({{"%unt", "m3"}}), 3, {{tlwTANSLISTNAME, U("式の土")}});
        RowClasses(1001, 1, 1, 0);
        RowClasses(2001, 1, 1, 0);
    }
    void TearDown() override
    {
        GlobalSettings = m_saved;
        SummaryWorkTest::TearDown();
    }
    struct TClasses
    {
        int work, soil, procurement;
    };
    void Item(qint32 no, qint32 parent, qint32 order, const char *name, TClasses c, double quantity,
              const QString &block)
    {
        Row(work, no, 4, parent, order, name, 0, kTallied);
        auto t = WorkTable<TTblTRW>(work);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        t->Edit();
        t->SetString(trwTOTALFLAG, U("0000"));
        t->SetFlag(trfMaterialFlags, c.work);
        t->SetFlag(trfMaterialFlags + 1, c.soil);
        t->SetFlag(trfMaterialFlags + 2, c.procurement);
        t->SetFloat(trwKONKCALCNUM, quantity);
        t->SetString(trwTREESANSIKI, block);
        t->Post();
    }
    void RowClasses(qint32 no, int workClass, int soil, int procurement)
    {
        auto t = WorkTable<TTblTLW>(work);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        t->Edit();
        t->SetFlag(26, workClass);
        t->SetFlag(27, soil);
        t->SetFlag(28, procurement);
        t->Post();
    }
    static TModObj *Entry(TDokoModel &model, const char *name)
    {
        for (const auto &e : model.Entries)
            if (e->Name == U(name))
                return e.get();
        return nullptr;
    }
    // A value of a stored block; "(none)" when the block has no such item.
    static QString Stored(const QString &text, const char *name)
    {
        TXMLTag doc;
        doc.SetTagText(text);
        TXMLNode *calc = doc.FindRoot() ? doc.FindNode(doc.FindRoot(), {U("%blcalc")}) : nullptr;
        return calc && doc.FindNode(calc, {U(name)}) ? doc.ReadString(calc, U(name)) : U("(none)");
    }

    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    TZQRegistry m_saved;
};

} // namespace zqtest
