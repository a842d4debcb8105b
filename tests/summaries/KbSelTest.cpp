// The work sections of the work-section management summary: the smallest free number, the
// display order and the list's buttons, and over a small work on both back ends what the
// attribute record and the tree records hold after storing, moving and deleting sections.
#include "SummaryWorkFixture.h"

#include "controls/VstNodes.h"
#include "summaries/KbSel.h"
#include "summaries/PriceRows.h"

#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;
using namespace zq::summaries;

// Checks the list of work sections in memory and then its storage in the attribute record and the
// tree records. A section carries a fixed number, Index, which names its tag, and a place in the
// list, DspOrder; moving changes only the place. Numbers reduces a list to its section numbers in
// list order, the form in which both groups of tests compare results. The stored tests fill a
// small work through ThreeSections, change it through TKBSections and look into the saved tag
// texts.
QList<int> Numbers(const TColObjList &list)
{
    QList<int> out;
    for (const auto &item : list.Items)
        out << item->Index;
    return out;
}

TEST(KbSelList, ANewSectionTakesTheSmallestFreeNumberAndTheLastPlace)
{
    TColObjList list;
    for (int i = 0; i < TColObjList::kMaxSections; ++i)
        list.AddSection(true);
    EXPECT_EQ(Numbers(list), QList<int>({0, 1, 2, 3, 4}));
    EXPECT_FALSE(KBSelButtons(list, 0).Add) << "five sections at most";
    // Both arguments are places, not numbers: the first section goes to place 2 and those between
    // move up.
    list.Move(0, 2);
    EXPECT_EQ(Numbers(list), QList<int>({1, 2, 0, 3, 4}));
    EXPECT_EQ(list[2].DspOrder, 2);
    // Takes a place as well; 1, 2, 0, 4 remain, which makes 3 the smallest free number.
    list.Remove(3); // number 3
    EXPECT_TRUE(KBSelButtons(list, 0).Add);
    const TColObjItem &added = list.AddSection(true);
    EXPECT_EQ(added.Index, 3) << "not the next after the highest";
    EXPECT_EQ(Numbers(list), QList<int>({1, 2, 0, 4, 3}));
    // Places stay without gaps after the move, the removal and the addition.
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list[i].DspOrder, i);
    // The tag follows the number 3, although the section stands at place 4.
    EXPECT_EQ(added.TagName(), U("%kbsum_3"));
    // With five sections the valid places are 0 to 4. The first cannot go up, the last cannot go
    // down, and -1 or 5 selects nothing.
    const struct
    {
        int selected;
        bool replace, up, down;
    } cases[] = {{-1, false, false, false},
                 {0, true, false, true},
                 {2, true, true, true},
                 {4, true, true, false},
                 {5, false, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selected);
        const TKBSelButtons b = KBSelButtons(list, c.selected);
        EXPECT_EQ(b.Replace, c.replace);
        EXPECT_EQ(b.Delete, c.replace);
        EXPECT_EQ(b.Up, c.up);
        EXPECT_EQ(b.Down, c.down);
    }
}

class KbSelTest : public SummaryWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        SummaryWorkTest::SetUp();
        TopRows();
        Row(work, 100, 4, 4, 0, "細別A", 0, kTallied);
        Row(work, 101, 4, 4, 1, "細別B", 0, kTallied);
        // Made after the base SetUp, because it needs the opened database and the work number.
        tool = std::make_unique<TDbTblTool>(&db);
        tool->SetWorkNo(work);
    }
    // Three stored sections named 工区0 to 工区2, and the quantities of sections 0 and 1 on
    // item 100 (beside its calculation block) and of section 0 on item 101.
    void ThreeSections(TColObjList &list)
    {
        TKBSections sections(db, *tool);
        for (int i = 0; i < 3; ++i) {
            TColObjItem &s = list.AddSection(true);
            s.KojiCode = QStringLiteral("K%1").arg(i);
            s.KojiName = QStringLiteral("工区%1").arg(i);
            s.KojiTisaki = QStringLiteral("地先%1").arg(i);
            sections.StoreSection(s);
        }
        TXMLTag item;
        // A unit outside the section block, so that a deletion can be shown to leave other content
        // alone.
        item.WriteString(item.ForceNode(item.ForceRoot(), {U("%blcalc")}), U("m3"), U("%unt"));
        // The first digit of each value also picks the section: "1,0,2,0" goes to list[0] and
        // "2,0,2,1" to list[1].
        for (const char *q : {"1,0,2,0", "2,0,2,1"})
            item.WriteString(
                item.ForceNode(item.ForceRoot(), {U("%blkbsum"), list[q[0] - '1'].TagName()}), U(q),
                U("%konkplannum"));
        Set<TTblTRW>(100, {{trwTREESANSIKI, item.GetTagText()}});
        TXMLTag other;
        other.WriteString(other.ForceNode(other.ForceRoot(), {U("%blkbsum"), list[0].TagName()}),
                          U("3,0,2,0"), U("%konkplannum"));
        // Section 0 is the only one here, so deleting it empties the block, while item 100 keeps
        // section 1.
        Set<TTblTRW>(101, {{trwTREESANSIKI, other.GetTagText()}});
    }
    // Whether Text holds the item of section N, and the "%blkbsum" block at all.
    static bool Holds(const QString &text, int n)
    {
        TXMLTag doc;
        TagTextToDoc(text, doc);
        TColObjItem section;
        // The number is all that the tag name needs, for example %kbsum_1 for 1.
        section.Index = n;
        return doc.FindRoot() && doc.FindNode(doc.FindRoot(), {U("%blkbsum"), section.TagName()});
    }
    // Looks for the block whatever it contains, which tells a removed block from one merely
    // emptied.
    static bool HoldsBlock(const QString &text)
    {
        TXMLTag doc;
        TagTextToDoc(text, doc);
        return doc.FindRoot() && doc.FindNode(doc.FindRoot(), {U("%blkbsum")});
    }
    QString Attributes()
    {
        auto t = WorkTable<TTblATW>(work);
        t->First();
        t->ReadRecord();
        return t->GetString(atwKojiSansiki);
    }

    TVstNodes nodes;
    // Built from nodes, so nodes must be declared before it.
    TVstDisp disp{nodes, db};
    std::unique_ptr<TDbTblTool> tool;
};

TEST_P(KbSelTest, MovesChangeOnlyTheDisplayOrder)
{
    TColObjList list;
    ThreeSections(list);
    const QString tree = GetText<TTblTRW>(100, trwTREESANSIKI);
    TKBSections sections(db, *tool);
    list.Move(2, 0);
    // Move changed the list in memory only; this writes the order, and reading into a fresh list
    // proves it was stored.
    sections.StoreOrder(list);
    TColObjList read;
    sections.Read(read);
    EXPECT_EQ(Numbers(read), QList<int>({2, 0, 1}));
    EXPECT_EQ(read[0].KojiName, U("工区2"));
    EXPECT_EQ(read[0].KojiCode, U("K2"));
    EXPECT_EQ(read[0].KojiTisaki, U("地先2"));
    // Quantities are filed under the section number, so a new order must leave the tree text
    // exactly as it was.
    EXPECT_EQ(GetText<TTblTRW>(100, trwTREESANSIKI), tree);
}

TEST_P(KbSelTest, ADeletedSectionLeavesTheAttributesAndEveryTreeRecord)
{
    TColObjList list;
    ThreeSections(list);
    TKBSections sections(db, *tool);
    sections.DeleteSection(list, 0); // number 0
    // The remaining sections keep their numbers, since the stored tags refer to them.
    EXPECT_EQ(Numbers(list), QList<int>({1, 2}));
    EXPECT_FALSE(Holds(Attributes(), 0));
    EXPECT_TRUE(Holds(Attributes(), 1));
    const QString item = GetText<TTblTRW>(100, trwTREESANSIKI);
    EXPECT_FALSE(Holds(item, 0));
    EXPECT_TRUE(Holds(item, 1));
    EXPECT_FALSE(HoldsBlock(GetText<TTblTRW>(101, trwTREESANSIKI))) << "the emptied block goes";
    // The next section takes the freed number.
    EXPECT_EQ(list.AddSection(true).Index, 0);
    // The added section was never stored, so removing it from the list is enough; as the newest it
    // stands last.
    list.Remove(list.Count() - 1);
    // The rest move up after each deletion, so place 0 serves until the list is empty.
    while (list.Count() > 0)
        sections.DeleteSection(list, 0);
    EXPECT_FALSE(HoldsBlock(Attributes()));
    EXPECT_FALSE(Attributes().contains(U("blkbsum")));
    // Includes the upper rows, which were given no quantities.
    for (const qint32 no : {1, 2, 3, 4, 100, 101})
        EXPECT_FALSE(GetText<TTblTRW>(no, trwTREESANSIKI).contains(U("blkbsum"))) << no;
    EXPECT_EQ(ReadCalcBlockFacts(GetText<TTblTRW>(100, trwTREESANSIKI)).Unit, U("m3"))
        << "the rest of the text stays";
    // Without a section block in the attributes, reading gives an empty list.
    TColObjList read;
    sections.Read(read);
    EXPECT_EQ(read.Count(), 0);
    EXPECT_TRUE(db.Modified);
}

ZQ_DB_TEST_SUITE(KbSelTest);

} // namespace
