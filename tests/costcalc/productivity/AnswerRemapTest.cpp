// Stored condition answers carried from one version of a productivity standard to the next,
// over two versions in the master: renumbered questions and answers follow their texts, an
// answer with two equally good partners is dropped, and the answer key always goes.
#include "costcalc/productivity/AnswerRemap.h"
#include "ProductivityMasterFixture.h"
#include "calcsheets/SbtItem.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zqtest;
using calcsheets::TSbtItem;

namespace {

class AnswerRemapTest : public ProductivityMasterTest
{
protected:
    // B001 until 2025-03-31: Q1 土質 (砂, 粘性土), Q2 施工 (排水, 土留).
    void AddOldVersion()
    {
        standardQuit = QStringLiteral("20250331");
        AddStandard();
    }
    void StartNewVersion()
    {
        standardStart = QStringLiteral("20250401");
        standardQuit = QStringLiteral("99991231");
        AddHead("B001");
    }
    // An item of B001 with the answers stored under the answer key.
    void Store(std::initializer_list<std::pair<int, int>> answers)
    {
        item.Sub.Code = QStringLiteral("B001");
        TXMLTag &doc = item.Body;
        TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blst_data")});
        doc.WriteString(block, QStringLiteral("0123456789abcdef"), QStringLiteral("%st_jmd5"));
        for (const auto &[q, a] : answers) {
            TXMLNode *n = doc.AddNode(block, {QStringLiteral("%blst_jyoken")});
            doc.WriteInteger(n, q, QStringLiteral("%st_j"));
            doc.WriteInteger(n, a, QStringLiteral("%st_a"));
            doc.WriteString(n, QStringLiteral("x"), QStringLiteral("%st_value"));
        }
    }
    Extended Remap(const char *newStart = "20250401", const char *oldStart = "20240401")
    {
        SetItemVersionKeys(item, QString::fromLatin1(newStart), QString::fromLatin1(oldStart));
        TDbTblTool tool(&db);
        tool.SetWorkNo(work);
        return RemapConditionAnswers(tool, item, QStringLiteral("27000"), 101);
    }
    // (question, answer) of every stored element; -1 for a removed number.
    std::vector<std::pair<int, int>> Stored() const
    {
        std::vector<std::pair<int, int>> out;
        const TXMLTag &doc = item.Body;
        TXMLNode *block = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blst_data")});
        for (TXMLNode *n = doc.GetNode(block, {QStringLiteral("%blst_jyoken")}); n;
             n = doc.NextNode(n)) {
            EXPECT_EQ(doc.ReadString(n, QStringLiteral("%st_value")), QStringLiteral("x"));
            out.emplace_back(doc.ReadInteger(n, QStringLiteral("%st_j"), -1),
                             doc.ReadInteger(n, QStringLiteral("%st_a"), -1));
        }
        return out;
    }
    bool KeyRemoved() const
    {
        const TXMLTag &doc = item.Body;
        TXMLNode *block = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blst_data")});
        return block && !doc.FindNode(block, {QStringLiteral("%st_jmd5")});
    }
    TSbtItem item;
};

TEST_P(AnswerRemapTest, SameVersionKeepsEveryAnswerAtFullSimilarity)
{
    AddOldVersion();
    Store({{1, 2}, {2, 1}});
    EXPECT_EQ(Remap("20240401", "20240401"), 100);
    EXPECT_EQ(Stored(), (std::vector<std::pair<int, int>>{{1, 2}, {2, 1}}));
    EXPECT_TRUE(KeyRemoved());
}

TEST_P(AnswerRemapTest, RenumberedQuestionsAndAnswersFollowTheirTexts)
{
    AddOldVersion();
    StartNewVersion();
    AddAnswer("B001", 1, "施工", "1", "1", "", 1, "土留");
    AddAnswer("B001", 1, "施工", "1", "1", "", 2, "排水");
    AddAnswer("B001", 2, "土質", "1", "1", "", 1, "砂");
    AddAnswer("B001", 2, "土質", "1", "1", "", 2, "粘性土");
    AddAnswer("B001", 2, "土質", "1", "1", "", 3, "岩");
    // 粘性土 and 排水, and an answer number the old version never had.
    Store({{1, 2}, {2, 1}, {2, 7}});
    const Extended lowest = Remap();
    EXPECT_EQ(Stored(), (std::vector<std::pair<int, int>>{{2, 2}, {1, 2}, {-1, -1}}));
    EXPECT_GT(lowest, 70);
    EXPECT_LT(lowest, 100);
    EXPECT_TRUE(KeyRemoved());
}

TEST_P(AnswerRemapTest, AnswerWithTwoEquallyGoodPartnersIsDropped)
{
    AddOldVersion();
    StartNewVersion();
    // 砂 of 土質 now under two questions that differ from the old number alike.
    AddAnswer("B001", 2, "土質", "1", "1", "", 1, "砂");
    AddAnswer("B001", 3, "土質", "1", "1", "", 1, "砂");
    Store({{1, 1}});
    EXPECT_EQ(Remap(), 0);
    EXPECT_EQ(Stored(), (std::vector<std::pair<int, int>>{{-1, -1}}));
    EXPECT_TRUE(KeyRemoved());
}

TEST_P(AnswerRemapTest, WithoutStoredAnswersOrPartnersTheResultSaysSo)
{
    AddOldVersion();
    StartNewVersion();
    AddAnswer("B001", 1, "運搬距離", "2", "3", "", 1, "km", "km");
    Store({});
    EXPECT_EQ(Remap(), 100);
    EXPECT_TRUE(KeyRemoved());
    // Nothing in the new version comes near the old texts.
    Store({{1, 1}});
    EXPECT_EQ(Remap(), 0);
    EXPECT_EQ(Stored(), (std::vector<std::pair<int, int>>{{-1, -1}}));
}

ZQ_DB_TEST_SUITE(AnswerRemapTest);

// The pairing itself: the best partners above 70, kept only when mutual.
TEST(MatchAnswersTest, KeepsMutualBestPairsAboveSeventy)
{
    TBugaJAnsList newList, oldList;
    auto add = [](TBugaJAnsList &list, int q, const char *qname, int a, const char *aname) {
        TBugaJAnsItem &r = *list.NewItem();
        r.QuestionNo = q;
        r.QuestionName = QString::fromUtf8(qname);
        r.QuestionKind = r.InputMethod = QStringLiteral("1");
        r.AnswerNo = a;
        r.AnswerName = QString::fromUtf8(aname);
    };
    add(oldList, 1, "土質", 1, "砂");
    add(oldList, 1, "土質", 2, "礫");
    add(newList, 5, "ABCDEFGH", 9, "XYZ");
    add(newList, 1, "土質", 2, "礫");
    add(newList, 1, "土質", 1, "砂");
    MatchAnswers(newList, oldList);
    // Sorted by question and answer.
    EXPECT_EQ(newList.Item(0)->AnswerName, QStringLiteral("砂"));
    EXPECT_EQ(newList.Item(2)->QuestionNo, 5);
    for (int a = 1; a <= 2; ++a) {
        const TBugaJAnsItem *old = oldList.Find(1, a);
        ASSERT_NE(old, nullptr);
        ASSERT_EQ(old->Links.size(), 1u);
        EXPECT_EQ(old->Links.front(), newList.Find(1, a));
        EXPECT_EQ(old->Best, 100);
    }
    // Its best partner has a better one.
    EXPECT_TRUE(newList.Find(5, 9)->Links.empty());
    EXPECT_EQ(oldList.Find(1, 3), nullptr);
}

} // namespace
