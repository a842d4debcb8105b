// Ranks of the business and construction class choice: order of choice, gaps closed on
// release, the auto-appended class after the last choice, and installation classes following
// the fabrication classes.
#include "mainwindow/SSlctREN.h"
#include "ZqTest.h"
#include "mainwindow/KEntry.h"

#include <functional>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Lists the classes in tree order, not in rank order, as "name=rank". A rank of -1 means not
// chosen.
QString Ranks(const std::vector<std::unique_ptr<TRenClass>> &group)
{
    QStringList ranks;
    for (const auto &n : group)
        ranks << QStringLiteral("%1=%2").arg(n->Name).arg(n->Rank);
    return ranks.join(QLatin1Char(' '));
}

TEST(SSlctRENTree, ConstructionClassesRankInOrderOfChoiceAndTheAutoClassFollows)
{
    TSSlctRENTree tree(false);
    // The tree holds its nodes through unique_ptr, so these pointers stay valid while more classes
    // are added.
    TRenClass *road = tree.AddRoot(QStringLiteral("R"), QStringLiteral("道路"));
    TRenClass *b = road->AddChild(QStringLiteral("RB"), QStringLiteral("B"));
    TRenClass *a = road->AddChild(QStringLiteral("RA"), QStringLiteral("A"));
    TRenClass *c = road->AddChild(QStringLiteral("RC"), QStringLiteral("C"));
    road->AddChild(QStringLiteral("111930001"), QStringLiteral("共通"));
    TRenClass *river = tree.AddRoot(QStringLiteral("K"), QStringLiteral("河川"));
    TRenClass *levee = river->AddChild(QStringLiteral("KA"), QStringLiteral("築堤"));
    river->AddChild(QStringLiteral("211930001"), QStringLiteral("共通2"));

    // The class with code 111930001 is not offered for choice; it gets its rank from the tree.
    EXPECT_EQ(tree.ListedClasses(*road), (std::vector<TRenClass *>{b, a, c}));
    tree.Click(*b);
    tree.Click(*a);
    tree.Click(*c);
    EXPECT_EQ(Ranks(road->Children), QStringLiteral("B=1 A=2 C=3 共通=4"));
    EXPECT_EQ(Ranks(tree.Roots), QStringLiteral("道路=1 河川=-1"));
    // A click on a chosen class releases it. C moves up from 3 to 2, and the automatic class
    // follows from 4 to 3.
    tree.Click(*a);
    EXPECT_EQ(Ranks(road->Children), QStringLiteral("B=1 A=-1 C=2 共通=3"));

    // The auto class goes with the highest-ranked business class.
    tree.Click(*levee);
    EXPECT_EQ(Ranks(tree.Roots), QStringLiteral("道路=1 河川=2"));
    EXPECT_EQ(Ranks(river->Children), QStringLiteral("築堤=1 共通2=2"));
    EXPECT_EQ(Ranks(road->Children), QStringLiteral("B=1 A=-1 C=2 共通=-1"));

    // Releasing the last class releases the business class and closes the gap.
    tree.Click(*b);
    tree.Click(*c);
    // The automatic class does not keep a business class chosen: once B and C are released 道路
    // drops out, and 河川 moves from 2 to 1.
    EXPECT_EQ(Ranks(tree.Roots), QStringLiteral("道路=-1 河川=1"));
    EXPECT_EQ(Ranks(road->Children), QStringLiteral("B=-1 A=-1 C=-1 共通=-1"));
    EXPECT_EQ(tree.ChosenBusinessClasses(), 1);
    EXPECT_FALSE(tree.NoConstructionClassChosen());
    tree.Click(*levee);
    EXPECT_TRUE(tree.NoConstructionClassChosen());
    EXPECT_EQ(Ranks(tree.Roots), QStringLiteral("道路=-1 河川=-1"));
}

TEST(SSlctRENTree, InstallationClassesFollowTheFabricationClassesInTheirOrder)
{
    // With true the tree works by the rules for machine works, where clicks on fabrication classes
    // also rank the installation classes.
    TSSlctRENTree tree(true);
    TRenClass *plant = tree.AddRoot(QStringLiteral("M"), QStringLiteral("機械設備"));
    TRenClass *make = plant->AddChild(QStringLiteral("M1"), QStringLiteral("製作工"));
    TRenClass *pump = make->AddChild(QStringLiteral("M11"), QStringLiteral("ポンプ設備製作"));
    TRenClass *gate = make->AddChild(QStringLiteral("M12"), QStringLiteral("ゲート設備製作"));
    make->AddChild(QStringLiteral("M13"), QStringLiteral("除塵機製作"));
    TRenClass *fit = plant->AddChild(QStringLiteral("M2"), QStringLiteral("据付工"));
    fit->AddChild(QStringLiteral("M21"), QStringLiteral("ゲート据付"));
    fit->AddChild(QStringLiteral("M22"), QStringLiteral("ポンプ据付"));
    fit->AddChild(QStringLiteral("M23"), QStringLiteral("除塵機据付"));
    fit->AddChild(QStringLiteral("M24"), QStringLiteral("仮設工"));

    EXPECT_EQ(tree.ListedClasses(*plant).size(), 3u) << "the fabrication classes only";
    tree.Click(*pump);
    tree.Click(*gate);
    EXPECT_EQ(Ranks(make->Children),
              QStringLiteral("ポンプ設備製作=1 ゲート設備製作=2 除塵機製作=-1"));
    // Each installation class takes its place from the fabrication class with the same stem, so
    // ポンプ据付 comes first although it stands second in the tree. 除塵機据付 stays out because its
    // fabrication class is not chosen. 仮設工 has no counterpart and is put after the matched ones,
    // at 3.
    EXPECT_EQ(Ranks(fit->Children),
              QStringLiteral("ゲート据付=2 ポンプ据付=1 除塵機据付=-1 仮設工=3"));
    EXPECT_EQ(Ranks(plant->Children), QStringLiteral("製作工=1 据付工=2"));

    tree.Click(*pump);
    EXPECT_EQ(Ranks(fit->Children),
              QStringLiteral("ゲート据付=1 ポンプ据付=-1 除塵機据付=-1 仮設工=2"));
    // The flag cuts 製作 from the end of the name. The remaining five characters take 10 bytes, so
    // 20 blanks fill the 30 bytes of the name and 4 more precede the rank.
    EXPECT_EQ(RenDisplayText(*gate, true),
              QStringLiteral("ゲート設備") + QString(24, QLatin1Char(' ')) + QStringLiteral("1"));
}

TEST(SSlctRENTree, AFabricationStemIsMatchedAsTextNotAsAPattern)
{
    struct Case
    {
        const char *name, *stem;
    };
    // Endings are cut from the back, first 製作 and then 設備. In 製作設備 just 設備 goes, because 製作 stands
    // in front there.
    for (const Case &c : {Case{"ポンプ設備製作", "ポンプ"}, Case{"ゲート設備", "ゲート"},
                          Case{"除塵機製作", "除塵機"}, Case{"製作設備", "製作"}})
        EXPECT_EQ(RenFabricationStem(QString::fromUtf8(c.name)), QString::fromUtf8(c.stem));

    TSSlctRENTree tree(true);
    TRenClass *plant = tree.AddRoot(QStringLiteral("M"), QStringLiteral("機械設備"));
    TRenClass *make = plant->AddChild(QStringLiteral("M1"), QStringLiteral("製作工"));
    // Read as a pattern, this stem would accept AA弁X据付, since A+ means a run of A and the dot any
    // character, and it would miss A+弁.据付. The brackets in the name must not prevent the match
    // either.
    TRenClass *odd = make->AddChild(QStringLiteral("M11"), QStringLiteral("(A+)弁.設備製作"));
    TRenClass *fit = plant->AddChild(QStringLiteral("M2"), QStringLiteral("据付工"));
    fit->AddChild(QStringLiteral("M21"), QStringLiteral("A+弁.据付"));
    fit->AddChild(QStringLiteral("M22"), QStringLiteral("AA弁X据付"));
    tree.Click(*odd);
    EXPECT_EQ(Ranks(fit->Children), QStringLiteral("A+弁.据付=1 AA弁X据付=-1"));
}

TEST(SSlctRENTree, TheFormKeepsTheChosenClassesInRankOrder)
{
    TSSlctRENTree tree(false);
    TRenClass *road = tree.AddRoot(QStringLiteral("R"), QStringLiteral("道路"));
    TRenClass *b = road->AddChild(QStringLiteral("RB"), QStringLiteral("B"));
    road->AddChild(QStringLiteral("RA"), QStringLiteral("A"));
    TRenClass *c = road->AddChild(QStringLiteral("RC"), QStringLiteral("C"));
    TRenClass *river = tree.AddRoot(QStringLiteral("K"), QStringLiteral("河川"));
    TRenClass *levee = river->AddChild(QStringLiteral("KA"), QStringLiteral("築堤"));
    // The clicks run against the tree order on both levels: 河川 is ranked before 道路, and C before
    // B.
    tree.Click(*levee);
    tree.Click(*c);
    tree.Click(*b);
    const std::vector<TKEntryClass> derived = KEntryDerivedClasses(tree.Roots);
    ASSERT_EQ(derived.size(), 2u);
    EXPECT_EQ(derived[0].Code, QStringLiteral("K"));
    EXPECT_EQ(derived[1].Code, QStringLiteral("R"));
    // RA was not clicked and is left out.
    ASSERT_EQ(derived[1].Children.size(), 2u);
    EXPECT_EQ(derived[1].Children[0].Code, QStringLiteral("RC"));
    EXPECT_EQ(derived[1].Children[1].Code, QStringLiteral("RB"));
}

TEST(SSlctRENTree, DisplayTextKeepsThirtyBytesOfTheNameAndTheRank)
{
    TRenClass node;
    node.Name = QString(20, QChar(0x9053)); // 40 bytes
    // Fifteen characters of two bytes each fill the 30 bytes. A node without a rank gets no blanks
    // and no number after the name.
    EXPECT_EQ(RenDisplayText(node, false), QString(15, QChar(0x9053)));
    node.Name = QStringLiteral("道路");
    node.Rank = 12;
    // 道路 takes 4 bytes, so 26 blanks fill the name column; four more stand before the rank.
    EXPECT_EQ(RenDisplayText(node, false),
              QStringLiteral("道路") + QString(26, QLatin1Char(' ')) + QStringLiteral("    12"));
}

TEST(SSlctRENTree, OkRefusesAChoiceWithoutMainWorksOrWithTwoMachineBusinessClasses)
{
    struct Case
    {
        bool machine;
        // Makes the choice in the main tree, passed first, and in the subsidiary tree, passed
        // second.
        std::function<void(TSSlctRENTree &, TSSlctRENTree &)> choose;
        // An empty text means that the choice is accepted.
        const char *refusal;
    };
    const auto build = [](bool machine) {
        auto tree = std::make_unique<TSSlctRENTree>(machine);
        // Two business classes with one construction class each are enough to choose none, one or
        // both.
        for (const char *code : {"P", "Q"}) {
            TRenClass *business =
                tree->AddRoot(QString::fromLatin1(code), QString::fromLatin1(code));
            business->AddChild(business->Code + QLatin1Char('1'), QStringLiteral("一"));
        }
        return tree;
    };
    const auto first = [](TSSlctRENTree &t, int root) {
        t.Click(*t.Roots[size_t(root)]->Children[0]);
    };
    const Case cases[] = {
        {false, [](TSSlctRENTree &, TSSlctRENTree &) {}, "本工事を選択してください。"},
        {false, [&](TSSlctRENTree &m, TSSlctRENTree &) { first(m, 0); }, ""},
        {false,
         [&](TSSlctRENTree &m, TSSlctRENTree &s) {
             first(m, 0);
             // Chooses the business class itself without a construction class below it, which is
             // what gets refused. A subsidiary tree with no choice at all passes, as the case
             // before shows.
             s.Choose(*s.Roots[1]);
         },
         "附帯工事を選択してください。"},
        {false, [&](TSSlctRENTree &m, TSSlctRENTree &) { first(m, 0), first(m, 1); }, ""},
        {true, [&](TSSlctRENTree &m, TSSlctRENTree &) { first(m, 0), first(m, 1); },
         "本工事には複数の事業区分を設定出来ません。"},
        {true, [&](TSSlctRENTree &m, TSSlctRENTree &s) { first(m, 0), first(s, 0), first(s, 1); },
         "附帯工事には複数の事業区分を設定出来ません。"},
    };
    for (const Case &c : cases) {
        auto main = build(c.machine);
        // Cloned before the choice is made, so both trees start empty and a click in one does not
        // show in the other.
        auto sub = main->Clone();
        c.choose(*main, *sub);
        EXPECT_EQ(RENOkRefusal(*main, *sub), QString::fromUtf8(c.refusal)) << c.refusal;
        // A copy keeps the classes and their ranks.
        EXPECT_EQ(Ranks(main->Clone()->Roots), Ranks(main->Roots));
    }
}

} // namespace
