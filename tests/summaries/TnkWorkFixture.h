#pragma once
// The standard construction-volume list's master on both back ends: the work classes 道路改良
// (道路土工 > 掘削工 > two 細別, 盛土工 > the 細別 code E1 again), 河川改修 and 防波堤, and an
// empty TANKAMST.
#include "ControllerFixture.h"
#include "TreeMasterRows.h"

#include "database/DbTblTool.h"
#include "database/TreeMaster.h"
#include "summaries/TnkList.h"

namespace zqtest {

using namespace zq;
using namespace zq::summaries;

class TnkWorkTest : public WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(db, QStringLiteral("T")));
        TreeMasterCache().Clear();
        for (auto *t : std::initializer_list<TMyTbl *>{new TTblTRM(&Db()), new TTblTNK(&Db())}) {
            t->CreateTable();
            delete t;
        }
        AddMasterAttributeRow(db, QStringLiteral("B1"));
        // The 細別 code E1 stands under two 種別.
        AddTreeMasterRows(Db(), {{1, "00000", 0, "A1", "一般土木"},
                                 {1, "00000", 1, "B1", "道路改良"},
                                 {1, "00000", 2, "C1", "道路土工"},
                                 {1, "00000", 3, "D1", "掘削工"},
                                 {1, "00000", 4, "E1", "掘削(土砂)"},
                                 {1, "00000", 4, "E2", "掘削(軟岩)"},
                                 {1, "00000", 3, "D2", "盛土工"},
                                 {1, "00000", 4, "E1", "盛土(土砂)"},
                                 {1, "00000", 1, "B2", "河川改修"},
                                 {1, "00000", 2, "C3", "河川土工"},
                                 {1, "00000", 0, "A2", "港湾"},
                                 {1, "00000", 1, "B3", "防波堤"}});
    }
    // TANKAMST as "key=value" lines.
    QStringList Stored()
    {
        TTblTNK t(&Db());
        t.Open();
        QStringList out;
        for (t.First(); !t.Eof(); t.Next()) {
            t.ReadRecord();
            out << QStringLiteral("%1/%2/%3/%4/%5=%6")
                       .arg(t.GetSmallint(0))
                       .arg(t.GetSmallint(1))
                       .arg(t.GetString(2), t.GetString(3), t.GetString(4))
                       .arg(double(t.GetFloat(5)));
        }
        out.sort();
        return out;
    }
    QStringList Shown(const TTnkList &list)
    {
        QStringList out;
        for (const TTnkRow &row : list.Rows)
            out << QStringLiteral("%1:%2=%3").arg(row.Level).arg(row.Name, row.Value);
        return out;
    }

    TDbZQ db;
};

} // namespace zqtest
