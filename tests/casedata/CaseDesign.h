#pragma once
// A small case model of a design for the registration and judgement tests.
#include "casedata/CaseModel.h"

namespace zqtest {

using namespace zq;

// A design's case model: a path of levels 1 to 4 with three work items, the first with one
// price sheet of three rows.
struct Design
{
    TJAT_WorkItem work;
    Design()
    {
        work.Name = QString::fromUtf8("県道改良工事");
        work.Business = QString::fromUtf8("道路");
        work.WorkClass = QString::fromUtf8("道路改良");
        work.Prefecture = QString::fromUtf8("東京都");
        work.District = QString::fromUtf8("区部");
        work.ApplyDate = QStringLiteral("20240401");
        work.PeriodFrom = QStringLiteral("20240401");
        work.PeriodTo = QStringLiteral("20241031");
        const std::pair<int, const char *> entries[] = {
            {1, "道路改良"}, {2, "道路土工"}, {3, "掘削工"},  {4, "土砂掘削"},
            {4, "土砂掘削"}, {3, "盛土工"},   {4, "路体盛土"}};
        int no = 0;
        for (auto [level, name] : entries) {
            TJTR_WorkItem *e = work.Trees.AddNew(true);
            e->TreeNo = ++no;
            e->Level = level;
            e->Name = QString::fromUtf8(name);
            e->OrderKey = QString::asprintf("%.3d", no);
            e->Qty = 10 * no;
        }
        TJSL_WorkItem *g = work.Sheets.AddNew(true);
        g->UnitQty = 100;
        work.Trees[3]->Sheets.Add(g);
        const std::pair<int, const char *> rows[] = {{1, "世話役"}, {2, "内訳"}, {1, "普通作業員"}};
        for (auto [level, name] : rows) {
            TJTL_WorkItem *r = work.Rows.AddNew(true);
            r->Level = level;
            r->Name = QString::fromUtf8(name);
            r->Order = work.Rows.Count();
            g->Rows.Add(r);
        }
    }
};

} // namespace zqtest
