// The in-memory side of the case data: sorted lists and insertion after a search, job identity,
// link lists, condition texts and the occurrence and parent numbering.
#include "casedata/CaseModel.h"
#include "foundation/XMLTag.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QList<qint32> JobNumbers(const TJGMList &list)
{
    QList<qint32> numbers;
    for (const TJGMItem *j : list)
        numbers << j->DGYOUMUNO;
    return numbers;
}

} // namespace

// A failed Find leaves behind the place where its search ended, and AddNew(false) inserts there.
// With only 5 in the list, 9 goes after it, 1 before it, 7 between 5 and 9, and 3 between 1 and 5.
TEST(CaseLists, AddNewAfterAFailedFindKeepsTheListSorted)
{
    TJGMList list;
    EXPECT_EQ(list.Find(1, 5), nullptr);
    list.AddNew(false)->DGYOUMUNO = 5; // empty list: appended
    for (qint32 no : {9, 1, 7, 3}) {
        // The search has to come directly before AddNew(false), and the new record must then be
        // given the number searched for; any other number could break the order that later
        // searches need.
        ASSERT_EQ(list.Find(0, no), nullptr);
        TJGMItem *j = list.AddNew(false);
        j->DGYOUMUNO = no;
    }
    EXPECT_EQ(JobNumbers(list), (QList<qint32>{1, 3, 5, 7, 9}));
    ASSERT_EQ(list.Find(0, 12), nullptr); // ended above the last record
    list.AddNew(false)->DGYOUMUNO = 12;
    EXPECT_EQ(JobNumbers(list).last(), 12);
    ASSERT_NE(list.Find(0, 7), nullptr);
    EXPECT_EQ(list.Find(0, 7)->DGYOUMUNO, 7);
}

// Jobs 1 and 2 differ only in DUPCOUNT besides their number, jobs 1 and 3 only in the date, so
// each of these fields has to separate them by itself. The probe carries number 99, which no job
// has, to show that the number plays no part.
TEST(CaseLists, JobIdentityIgnoresOnlyTheJobNumber)
{
    TJGMList owner;
    auto job = [&](qint32 no, qint32 upCount, const char *date) {
        TJGMItem *j = owner.AddNew(true);
        j->DGYOUMUNO = no;
        j->VGYOUMUNAME = Text("河川改修");
        j->DUPCOUNT = upCount;
        j->CBUGAKYMD = QString::fromLatin1(date);
        return j;
    };
    job(1, 0, "20240401");
    job(2, 1, "20240401");
    job(3, 0, "20250401");
    TJGMLink index;
    for (TJGMItem *j : owner)
        index.Add(j);
    index.SortByIdentity();

    TJGMItem probe;
    probe.DGYOUMUNO = 99;
    probe.VGYOUMUNAME = Text("河川改修");
    probe.CBUGAKYMD = QStringLiteral("20240401");
    ASSERT_NE(index.FindByIdentity(probe), nullptr);
    EXPECT_EQ(index.FindByIdentity(probe)->DGYOUMUNO, 1);
    probe.DUPCOUNT = 1;
    EXPECT_EQ(index.FindByIdentity(probe)->DGYOUMUNO, 2);
    // No job has a count of 2, so a probe that agrees in name and date still finds nothing.
    probe.DUPCOUNT = 2;
    EXPECT_EQ(index.FindByIdentity(probe), nullptr);
    probe.DUPCOUNT = 0;
    probe.CBUGAKYMD = QStringLiteral("20250401");
    EXPECT_EQ(index.FindByIdentity(probe)->DGYOUMUNO, 3);

    // Clearing and freeing a link list leaves the records to their owner.
    index.Clear();
    {
        TJGMLink other;
        other.Add(owner[0]);
    }
    EXPECT_EQ(owner.Count(), 3);
    EXPECT_EQ(owner[0]->VGYOUMUNAME, Text("河川改修"));
}

// Department 2 has display order 1 and comes first, department 1 has 3 and comes last. Departments
// 4 and 3 share display order 2; 4 is entered first, so merely keeping the order of entry for
// equal values would fail the test.
TEST(CaseLists, DepartmentsSortByDisplayOrderThenNumber)
{
    TJBMList list;
    for (auto [no, dsp] : {std::pair{4, 2}, {2, 1}, {3, 2}, {1, 3}}) {
        TJBMItem *d = list.AddNew(true);
        d->DBUMONNO = no;
        d->DDSPNO = dsp;
    }
    list.SortByDspNo();
    QList<qint32> order;
    for (const TJBMItem *d : list)
        order << d->DBUMONNO;
    EXPECT_EQ(order, (QList<qint32>{2, 3, 4, 1}));
}

namespace {

// A condition text: each block a list of (tag, value) pairs under %blst_data.
QString ConditionText(const char *block,
                      const std::vector<std::vector<std::pair<const char *, const char *>>> &rows)
{
    TXMLTag doc;
    doc.NewDocument();
    TXMLNode *root = doc.ForceRoot();
    for (const auto &row : rows) {
        // AddNode is called once per row, so rows with the same block name become sibling blocks,
        // each of which the parsers read as one condition.
        TXMLNode *b = doc.AddNode(root, {QStringLiteral("%blst_data"), QString::fromLatin1(block)});
        for (const auto &[tag, value] : row)
            doc.WriteString(b, QString::fromUtf8(value), QString::fromLatin1(tag));
    }
    return doc.GetTagText();
}

} // namespace

// The blocks cover the sources of an answer. Method 3 takes %answer_num although %answer_name is
// filled in too, method 4 takes %answer_moji, and without a method %answer_name is used. The last
// block has only numbers.
TEST(CaseConditions, ElementAnswersFollowTheInputMethod)
{
    const QString text = ConditionText(
        "%bll4mod_data",
        {{{"%question_no", "1"},
          {"%question_name", "施工規模"},
          {"%answer_no", "2"},
          {"%input_method", "3"},
          {"%answer_num", "120"},
          {"%answer_name", "選択"},
          {"%answer_tani", "m3"}},
         {{"%question_no", "2"}, {"%input_method", "4"}, {"%answer_moji", "自由記入"}},
         {{"%question_no", "3"}, {"%answer_no", "4"}, {"%answer_name", "あり"}},
         {{"%question_no", "5"}, {"%answer_no", "7"}}});
    TXMLTag xml;
    std::unique_ptr<TJknList> list;
    ParseElementConditions(xml, text, list);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 4);
    EXPECT_EQ((*list)[0]->Answer, Text("120"));
    EXPECT_EQ((*list)[0]->Unit, Text("m3"));
    EXPECT_EQ((*list)[0]->AnswerNo, 2);
    EXPECT_EQ((*list)[1]->Answer, Text("自由記入"));
    EXPECT_EQ((*list)[2]->Answer, Text("あり"));

    QString lines;
    EXPECT_TRUE(ConditionsText(list.get(), lines));
    // Every line ends in CR LF, the last one included. A question without a name is written as Q
    // and its number in two digits, an answer without text as A and its number, so question 5 with
    // answer 7 gives Q05/A07.
    EXPECT_EQ(lines, Text("施工規模/120\r\nQ02/自由記入\r\nQ03/あり\r\nQ05/A07\r\n"));

    // A text without the block clears an existing list and leaves a nil list nil.
    ParseElementConditions(xml, QString(), list);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Count(), 0);
    std::unique_ptr<TJknList> none;
    ParseElementConditions(xml, QString(), none);
    EXPECT_FALSE(none);
    // lines still holds the four lines from above, so this also checks that a null list empties
    // the output as well as returning false.
    EXPECT_FALSE(ConditionsText(none.get(), lines));
    EXPECT_TRUE(lines.isEmpty());
}

// Type 3 takes %st_value, so 2.5 wins over the name 砂. Type 4 passes over its value 9 and takes
// the name 粘性土.
TEST(CaseConditions, WorkConditionsTakeTheValueOnlyForNumericType)
{
    const QString text = ConditionText(
        "%blst_jyoken",
        {{{"%st_j", "4"},
          {"%st_jname", "土質"},
          {"%st_a", "1"},
          {"%st_jtype", "3"},
          {"%st_value", "2.5"},
          {"%st_aname", "砂"}},
         {{"%st_j", "2"}, {"%st_jtype", "4"}, {"%st_value", "9"}, {"%st_aname", "粘性土"}}});
    TXMLTag xml;
    std::unique_ptr<TJknList> list;
    ParseWorkConditions(xml, text, list);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ((*list)[0]->Answer, Text("2.5"));
    EXPECT_EQ((*list)[1]->Answer, Text("粘性土"));
    // Parsing keeps the order of the text, condition 4 before 2; only Sort brings number 2 to the
    // front.
    list->Sort();
    EXPECT_EQ((*list)[0]->No, 2);
}

TEST(CaseNumbering, OccurrenceAndParentNumbers)
{
    TSeqNoList seq;
    const std::pair<int, const char *> names[] = {{4, "A"}, {3, "B"}, {4, "A"}, {4, "C"}, {4, "A"}};
    QList<qint32> got;
    for (auto [level, name] : names)
        got << seq.Next(level, QString::fromLatin1(name));
    // Each level counts how often a name follows itself. The B on level 3 does not interrupt the
    // level 4 run, so the second A gets 2, but C does, and the last A starts again at 1.
    EXPECT_EQ(got, (QList<qint32>{1, 1, 2, 1, 1}));

    TJTL_IdxList idx;
    const std::pair<int, int> rows[] = {{1, 1}, {2, 2}, {2, 3}, {1, 4}, {2, 5}};
    got.clear();
    for (auto [level, number] : rows)
        got << idx.EnterRow(level, number);
    // EnterRow returns the number of the latest row one level up, or 0 on level 1. Rows 2 and 3
    // belong to row 1; once row 4 is entered on level 1, row 5 belongs to row 4.
    EXPECT_EQ(got, (QList<qint32>{0, 1, 1, 0, 4}));

    // An empty first part gives no leading separator.
    EXPECT_EQ(JoinMissing(QString(), Text("工事名")), Text("工事名"));
    EXPECT_EQ(JoinMissing(Text("工事名"), Text("工期")), Text("工事名、工期"));
}
