// The progress window's levels, lock and abort flag, on a bar that clamps as the window's does.
#include "controls/ProgressState.h"
#include "ZqTest.h"
#include "foundation/Random.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace zq;

namespace {
class FakeBar : public IProgressBar
{
public:
    int min = 0, max = 100, pos = 0;
    int Minimum() const override { return min; }
    int Maximum() const override { return max; }
    int Position() const override { return pos; }
    void SetMinimum(int v) override
    {
        min = v;
        pos = std::clamp(pos, min, std::max(min, max));
    }
    void SetMaximum(int v) override
    {
        max = v;
        pos = std::clamp(pos, min, std::max(min, max));
    }
    void SetPosition(int v) override { pos = std::clamp(v, min, std::max(min, max)); }
};

// Draws from a script: each draw takes the next number and records the range asked for.
struct ScriptedRandom
{
    std::vector<int> draws;
    std::vector<int> ranges;
    explicit ScriptedRandom(std::vector<int> script)
        : draws(std::move(script))
    {
        SetRandomSource([this](int range) {
            ranges.push_back(range);
            const int d = draws.empty() ? 1 : draws.front();
            if (!draws.empty())
                draws.erase(draws.begin());
            return d;
        });
    }
    ~ScriptedRandom() { SetRandomSource({}); }
};
} // namespace

TEST(ProgressState, OneLevelClampsAndNeverReportsBelowMin)
{
    FakeBar bar;
    TProgressState p(bar);
    p.SetMin(5);
    EXPECT_EQ(bar.min, 5);
    EXPECT_EQ(p.GetPosition(), 5);
    p.SetMax(3); // below Min: the bar's maximum is Min
    EXPECT_EQ(bar.max, 5);
    EXPECT_EQ(p.GetMax(), 3);
    p.SetMax(20);
    EXPECT_EQ(bar.max, 20);
    struct Case
    {
        int set, stored, bar;
    };
    const Case cases[] = {{10, 10, 10}, {25, 20, 20}, {2, 5, 5}, {20, 20, 20}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        p.SetPosition(c.set);
        EXPECT_EQ(p.GetPosition(), c.stored);
        EXPECT_EQ(bar.pos, c.bar);
    }
    FakeBar low;
    low.max = 2;
    TProgressState q(low);
    q.SetMin(10); // the bar's maximum is raised first, so the minimum can follow
    EXPECT_EQ(low.min, 10);
    EXPECT_EQ(low.max, 10);
}

TEST(ProgressState, StepModeGivesEachStepAThousandUnits)
{
    FakeBar bar;
    TProgressState p(bar);
    p.SetStepMode(true);
    p.SetStepMin(0);
    p.SetStepMax(3);
    EXPECT_EQ(bar.min, 0);
    EXPECT_EQ(bar.max, 3000);
    p.SetStepPosition(1);
    EXPECT_EQ(bar.pos, 1000);
    p.SetMin(0);
    p.SetMax(3);
    EXPECT_EQ(bar.min, 0); // the inner bounds never reach the bar in step mode
    EXPECT_EQ(bar.max, 3000);
    struct Case
    {
        int position, bar;
    };
    const Case cases[] = {{0, 1000}, {1, 1333}, {2, 1666}, {3, 2000}, {9, 2000}, {-4, 1000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        p.SetPosition(c.position);
        EXPECT_EQ(bar.pos, c.bar);
    }
    // A step below StepMin stands at StepMin's base.
    p.SetStepMin(2);
    p.SetStepPosition(1);
    EXPECT_EQ(bar.pos, 2000);
    EXPECT_EQ(p.GetStepPosition(), 2);
    p.SetPosition(0);
    EXPECT_EQ(bar.pos, 2000);
    // A step with no items stands at its base.
    p.SetStepPosition(2);
    p.SetMin(0);
    p.SetMax(0);
    p.SetPosition(1);
    EXPECT_EQ(bar.pos, 2000);
}

TEST(ProgressState, LockedValuesAreLostNotDeferred)
{
    FakeBar bar;
    TProgressState p(bar);
    p.SetMin(0);
    p.SetMax(10);
    p.SetPosition(4);
    p.SetLocked(true);
    p.SetMin(2);
    p.SetMax(50);
    p.SetPosition(9);
    p.SetStepMin(1);
    p.SetStepMax(4);
    p.SetStepPosition(3);
    p.SetLocked(false);
    EXPECT_EQ(p.GetMax(), 10);
    EXPECT_EQ(p.GetPosition(), 4);
    EXPECT_EQ(p.GetStepPosition(), 0);
    EXPECT_EQ(bar.min, 0);
    EXPECT_EQ(bar.max, 10);
    EXPECT_EQ(bar.pos, 4);
}

TEST(ProgressState, ALentBarTakesOverForGood)
{
    FakeBar own, lent;
    TProgressState p(own);
    p.SetMax(10);
    p.SetProgressBar(&lent);
    p.SetPosition(7);
    p.SetProgressBar(nullptr); // no way back
    p.SetPosition(8);
    EXPECT_EQ(own.pos, 0);
    EXPECT_EQ(lent.pos, 8);
    EXPECT_EQ(&p.Bar(), &lent);
}

TEST(ProgressState, AbortableWindowsLetEventsRunOnAboutOneCallInTen)
{
    FakeBar bar;
    TProgressState p(bar);
    p.SetMax(100);
    ScriptedRandom random({3, 0, 9, 0});
    EXPECT_FALSE(p.SetPosition(1)); // not abortable: no draw at all
    EXPECT_TRUE(random.ranges.empty());
    p.SetAbortable(true);
    std::vector<bool> pumped;
    for (int i = 2; i < 6; ++i)
        pumped.push_back(p.SetPosition(i));
    EXPECT_EQ(pumped, std::vector<bool>({false, true, false, true}));
    EXPECT_EQ(random.ranges, std::vector<int>(4, 10));
    EXPECT_EQ(bar.pos, 5);

    p.SetAborted();
    EXPECT_TRUE(p.Aborted());
    p.Restart();
    EXPECT_FALSE(p.Aborted());
    EXPECT_EQ(bar.pos, 0);
}
