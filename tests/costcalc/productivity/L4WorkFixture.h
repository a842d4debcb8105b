#pragma once
// A small work for the level-4 conditions, with the productivity master tables: the tree of
// the tree-editing tests with 代価表 sheets under the level-4 nodes 基礎 (10), 天端 (11) and 掘削
// (13).
#include "ProductivityMasterFixture.h"

namespace zqtest {

class L4WorkTest : public ProductivityMasterTest
{
protected:
    void SetUp() override
    {
        ProductivityMasterTest::SetUp();
        if (HasFatalFailure())
            return;
        BuildWork(work);
        // 基礎: a live 代価表 with two live rows and a deleted one, and a deleted 代価表.
        Sheet(work, 95, 10, skPriceBreakdown, "代価", 2);
        Line(501, 0, 0, 0, 95, "");
        Line(502, 1, 501, 0, 95, "Z1001");
        Line(503, 1, 501, 1, 95, "M2002", 4);
        Line(504, 2, 502, 0, 95, "R3003");
        Sheet(work, 96, 10, skPriceBreakdown, "旧代価", 3);
        DeleteSheet(96);
        Line(601, 0, 0, 0, 96, "");
        Line(602, 1, 601, 0, 96, "Z1001");
        // 天端: only a root row; 掘削: rows only in a deleted 代価表.
        Sheet(work, 97, 11, skPriceBreakdown, "代価", 2);
        Line(701, 0, 0, 0, 97, "");
        Sheet(work, 98, 13, skPriceBreakdown, "代価", 2);
        DeleteSheet(98);
        Line(801, 0, 0, 0, 98, "");
        Line(802, 1, 801, 0, 98, "Z1001");
    }
    void DeleteSheet(qint32 no)
    {
        auto t = WorkTable<TTblSLW>(work);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        t->Edit();
        t->SetInteger(slwDELCOUNT, 1);
        t->Post();
    }
    // The numbers of the stored unit-price rows.
    QList<qint32> LineNumbers()
    {
        QList<qint32> out;
        auto t = WorkTable<TTblTLW>(work);
        for (t->First(); !t->Eof(); t->Next()) {
            t->ReadRecord();
            out << t->GetInteger(tlwTANSLISTNO);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

} // namespace zqtest
