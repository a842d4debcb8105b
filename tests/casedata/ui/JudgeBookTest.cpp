// The condition check list of the judgement written to a real book and read back: the design
// side, the reference groups beside their design rows, the stop at an equal candidate, the
// note when no case has unit-price rows, and the rate column of SEKJAPDSPRATE.
#include "BookCells.h"
#include "ZqTest.h"
#include "casedata/CaseCheckBook.h"
#include "casedata/CaseJudgeBook.h"
#include "casedata/CaseModel.h"
#include "casedata/CaseSimilarity.h"
#include "output/XlsCtrl.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;
using namespace Qt::StringLiterals;
using zqtest::At;

namespace {

class JudgeBookTest : public ::testing::Test
{
protected:
    // Levels 3 and 4 (掘削工, 掘削(軟岩)) and a 細別 of its own without rows (路体盛土); the
    // 細別 has a 代価表 of two level-6 rows.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        work.Name = u"県道/改良工事"_s;
        work.Revision = 1;
        Entry(3, u"掘削工"_s, u"式"_s);
        rock = Entry(4, u"掘削(軟岩)"_s, u"m3"_s);
        fill = Entry(4, u"路体盛土"_s, u"m3"_s);
        TJSL_WorkItem *g = work.Sheets.AddNew(true);
        g->UnitQty = 100;
        g->RoundDigits = 0;
        rock->Sheets.Add(g);
        for (auto [code, name] : {std::pair{"Z0101", u"軽油"_s}, std::pair{"Z0102", u"火薬"_s}}) {
            TJTL_WorkItem *r = work.Rows.AddNew(true);
            r->Level = 6;
            r->Code = QString::fromLatin1(code);
            r->Name = name;
            r->Qty = 10;
            r->RoundDigits = 1;
            g->Rows.Add(r);
        }
        job.VGYOUMUNAME = u"市道改良\r\n業務"_s;
        job.RefNo = 1;
        work.RefJobs.Add(&job);
        judged.Job = &job;
    }
    TJTR_WorkItem *Entry(int level, const QString &name, const QString &unit)
    {
        TJTR_WorkItem *e = work.Trees.AddNew(true);
        e->TreeNo = work.Trees.Count();
        e->Level = level;
        e->Name = name;
        e->Unit = unit;
        e->DispQty = 1;
        e->OrderKey = QString::asprintf("%.3d", int(e->TreeNo));
        return e;
    }
    // A case row of the job with one 代价表 of the given codes.
    TJTRItem *CaseRow(std::initializer_list<const char *> codes)
    {
        TJTRItem *row = job.Trees.AddNew(true);
        row->DTREENO = job.Trees.Count();
        row->VTRLV4TANI = u"m3"_s;
        TJSLItem *s = row->Sheets.AddNew(true);
        s->DTANISURYO = 100;
        for (const char *code : codes) {
            TJTLItem *r = s->Rows.AddNew(true);
            r->DTREELEVEL = 6;
            r->CCODE = QString::fromLatin1(code);
            r->VNAME = u"軽油"_s;
            r->DKONKSURYO = 12;
        }
        return row;
    }
    TJSim_JTRItem *Candidate(TJTR_WorkItem &e, TJTRItem *row, Extended priceRate)
    {
        TJSim_JTRItem *c = e.Candidates.AddNew();
        c->JudgedJob = &judged;
        c->JobTreeRow = row;
        c->PriceRate = priceRate;
        c->JobRate = 80;
        return c;
    }
    zq::TBookCells Write(bool showRate)
    {
        const QString file = dir.filePath(u"judge.xlsx"_s);
        TZQXlsCtrl ctrl(nullptr);
        TJSimBookOptions options;
        options.Choices = {true, false, true};
        options.ShowRate = showRate;
        options.DiffColor = GetColorBackDiffCell(true);
        WriteCheckBookFile(file, ctrl, [&](TXlsBook &book) {
            WriteJSimSheet(book, work, options, &ctrl.Progress());
        });
        return ReadBookSheetCells(file, 0);
    }

    QTemporaryDir dir;
    TJAT_WorkItem work;
    TJTR_WorkItem *rock = nullptr, *fill = nullptr;
    TJGMItem job;
    TJSim_JGMItem judged;
};

} // namespace

TEST_F(JudgeBookTest, ReferenceGroupsStandBesideTheDesignRowsOfTheirCode)
{
    // The second design row's code leads the case's group: the group head goes one row above
    // it, its row beside it.
    Candidate(*rock, CaseRow({"Z0102"}), 50);
    const zq::TBookCells cells = Write(false);
    EXPECT_EQ(At(cells, 1, 1), u"積算条件チェックリスト"_s);
    EXPECT_EQ(At(cells, 1, 2), u"(参考業務)"_s);
    EXPECT_EQ(At(cells, 2, 3), u"①市道改良業務"_s);
    EXPECT_EQ(At(cells, 1, 5), u"県道/改良工事（第１回）"_s);
    EXPECT_EQ(At(cells, 15, 5), u"※事例データによる類似判定結果"_s);
    EXPECT_EQ(At(cells, 15, 6), u"照査確認"_s);
    EXPECT_EQ(At(cells, 16, 6), u"参　考　規　格"_s);
    EXPECT_EQ(At(cells, 23, 6), u"単 位"_s);
    // Design: 7 掘削工, 8 掘削(軟岩), 9 its group, 10 Z0101, 11 Z0102, 12 路体盛土.
    EXPECT_EQ(At(cells, 5, 8), u"掘削(軟岩)"_s);
    EXPECT_EQ(At(cells, 6, 9), u"代価表"_s);
    EXPECT_EQ(At(cells, 7, 11), u"Z0102"_s);
    EXPECT_EQ(At(cells, 5, 12), u"路体盛土"_s);
    EXPECT_EQ(At(cells, 16, 10), u"代価表"_s);
    EXPECT_EQ(At(cells, 23, 10), u"m3当り"_s);
    EXPECT_EQ(At(cells, 15, 10), u"□確認①"_s);
    EXPECT_EQ(At(cells, 17, 11), u"Z0102"_s);
    EXPECT_EQ(At(cells, 22, 11), u"12"_s);
    // The entry without rows gets no note: it has no unit-price rows of its own.
    EXPECT_EQ(At(cells, 16, 13), QString());
    EXPECT_EQ(cells.rbegin()->first, 12);
}

TEST_F(JudgeBookTest, AnEqualCandidateStopsTheListingAndNoCaseRowsGiveTheNote)
{
    Candidate(*rock, CaseRow({"Z0101", "Z0102"}), 100);
    Candidate(*rock, CaseRow({"Z0101"}), 40);
    zq::TBookCells cells = Write(false);
    for (int row = 7; row <= 12; ++row)
        for (int col = 15; col <= 23; ++col)
            EXPECT_EQ(At(cells, col, row), QString()) << col << ',' << row;

    // Cases without unit-price rows: the note in column 16 under the entry's own row.
    rock->Candidates.Clear();
    TJTRItem *empty = job.Trees.AddNew(true);
    empty->VTRLV4TANI = u"m3"_s;
    Candidate(*rock, empty, 0);
    cells = Write(false);
    EXPECT_EQ(At(cells, 16, 9), u"※参考となる事例データ(施工条件)はありません。"_s);
}

TEST_F(JudgeBookTest, TheRateSettingMovesTheReferenceBlockOneColumn)
{
    TJSim_JTRItem *c = Candidate(*rock, CaseRow({"Z0101"}), 50);
    c->PathRate = c->SpecRate = c->UnitRate = c->QuantityRate = 90;
    const zq::TBookCells cells = Write(true);
    EXPECT_EQ(At(cells, 16, 6), u"類似率"_s);
    EXPECT_EQ(At(cells, 17, 6), u"参　考　規　格"_s);
    // Aligned with Z0101 at row 10: the group head at 9.
    EXPECT_EQ(At(cells, 17, 9), u"代価表"_s);
    EXPECT_EQ(At(cells, 16, 9), QStringLiteral("[%1%]").arg(double(SimFullScore(*c)), 0, 'f', 2));
    EXPECT_EQ(At(cells, 18, 10), u"Z0101"_s);
}

TEST(JudgeBook, CircledNumbersEndAtTwenty)
{
    EXPECT_EQ(CircledNumber(1), u"①"_s);
    EXPECT_EQ(CircledNumber(20), u"⑳"_s);
    EXPECT_EQ(CircledNumber(21), QString());
    EXPECT_EQ(CircledNumber(0), QString());
}
