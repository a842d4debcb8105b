// The unit-price search on the sample masters: words, codes and classification on every page,
// machines' day-of-use rows, prices in cost mode, the price dates, the kept search and the rules
// on miscellaneous costs.
#include "ZqTest.h"
#include "ZryRefFixture.h"

#include "calcsheets/SbtItem.h"
#include "controls/VstNodes.h"
#include "database/MyDb.h"
#include "tablesheets/ZryRefR.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

const QString kNoCondition = QStringLiteral("単価を検索する条件を指定してください。");
const QString kNotFound = QStringLiteral("条件に一致する単価は見つかりませんでした。");

QStringList Codes(const TZryRefR &search)
{
    QStringList codes;
    for (const TZryRefRow &row : search.Rows())
        codes << row.Code;
    return codes;
}

QStringList Texts(const zqtest::ScriptedMessages &messages)
{
    QStringList texts;
    for (const auto &shown : messages.shown)
        texts << shown.text;
    return texts;
}

class ZryRefR : public zqtest::ZryRefDb
{
protected:
    // The three calls have to come in this order, and afterwards the search is ready to use: a
    // search kept in args.SearchCond has already been run again. Tests that change the design do
    // so before calling this, because the dates are expected to be known once it returns.
    std::unique_ptr<TZryRefR> Open(TZryRefArgs args = {})
    {
        auto search = std::make_unique<TZryRefR>(Db(), kWork);
        search->Setup(args);
        search->LoadLevels();
        search->Start();
        return search;
    }
    // Fills the classification boxes entry by entry down to the page's deepest level.
    static void Pick(TZryRefR &search, std::initializer_list<int> entries)
    {
        // Boxes are numbered from 0, so {0, 0, 1} takes entry 0 in the first two boxes and entry 1
        // in the third. Going downwards matters, as a box gets its entries from the choice made
        // above it.
        int box = 0;
        for (const int entry : entries)
            search.SelectBox(box++, entry);
    }
};

// One search object goes through all the cases, so each case also shows that nothing of the page,
// mode or rows before it is left over. An empty code list stands for the not-found message.
TEST_P(ZryRefR, TextSearchFindsEachPagesRows)
{
    struct Case
    {
        int page;
        TZryRefMode mode;
        const char *text;
        QStringList codes;
    };
    // "*" alone lists the whole page. A code matches by its beginning and in either case, so "z1"
    // finds Z1001 and Z1002 but not Z2001.
    const Case cases[] = {
        {0, TZryRefMode::Name, "作業員", {"R001", "R002"}}, // R900 expired in 2019
        {1, TZryRefMode::Name, "実線", {"Q0101"}},
        // Two blanks: an empty middle token; both words filter.
        {2, TZryRefMode::Name, "生コンクリート  24", {"Z1002"}},
        // Five tokens: only the first three count, so "ZZZ" does not filter.
        {2, TZryRefMode::Name, "生コンクリート  BB  ZZZ", {"Z1001", "Z1002"}},
        {2, TZryRefMode::Name, "ｒｃ－４０", {"Z2001"}}, // full width and lower case
        {2, TZryRefMode::Name, "*", {"L1001", "V1001", "Z1001", "Z1002", "Z2001"}},
        {2, TZryRefMode::Code, "z1", {"Z1001", "Z1002"}},
        {2, TZryRefMode::Code, "*", {"L1001", "V1001", "Z1001", "Z1002", "Z2001"}},
        {3, TZryRefMode::Name, "*", {"K1001"}},
        {5, TZryRefMode::Code, "*", {"CB101", "D1001", "W1001"}},
        {6, TZryRefMode::Name, "*", {"Y1001"}},
        {7, TZryRefMode::Name, "諸雑費", {"ZS1001", "ZS3001", "ZS8001"}},
        // The user's quotes and patterns are text to look for, never part of a query.
        {2, TZryRefMode::Name, "' or '1'='1", {}},
        {2, TZryRefMode::Code, "%", {}},
    };
    auto search = Open();
    for (const Case &c : cases) {
        // A new script for each case, so the messages checked are those of this case alone.
        zqtest::MessageScript messages;
        search->SetPage(c.page);
        search->SetMode(c.mode);
        (c.mode == TZryRefMode::Name ? search->NameText : search->CodeText) =
            QString::fromUtf8(c.text);
        search->Find();
        EXPECT_EQ(Codes(*search), c.codes) << c.page << " " << c.text;
        EXPECT_EQ(Texts(*messages), c.codes.isEmpty() ? QStringList{kNotFound} : QStringList{})
            << c.text;
        // The search was opened without cost mode, so the rows must carry no price text.
        EXPECT_EQ(search->ShowsPrices(), false);
        for (const TZryRefRow &row : search->Rows())
            EXPECT_TRUE(row.Price.isEmpty());
    }
}

TEST_P(ZryRefR, EmptySearchTextsAreRefusedWithAWarning)
{
    auto search = Open();
    for (const TZryRefMode mode : {TZryRefMode::Name, TZryRefMode::Code}) {
        zqtest::MessageScript messages;
        search->SetMode(mode);
        // Half-width and full-width blanks together count as no text. Both fields are set, so that
        // whichever the mode reads is blank.
        search->NameText = search->CodeText = QStringLiteral(" 　 ");
        search->Find();
        EXPECT_EQ(Texts(*messages), QStringList{kNoCondition});
        EXPECT_EQ(messages->shown[0].caption, QStringLiteral("警告"));
        EXPECT_TRUE(search->Rows().empty());
    }
}

TEST_P(ZryRefR, MachineCostsBringTheirDayOfUseRowAndPricesShowInCostMode)
{
    TZryRefArgs args;
    // Prices are shown in cost mode only; the search tests above run without it.
    args.CostCalcMode = 1;
    auto search = Open(args);
    search->SetPage(kZryRefMachineCostPage);
    search->NameText = QStringLiteral("*");
    search->Find();
    // M3003 appears twice because its day-of-use row follows it directly under the same code. The
    // first row is priced per 日 at 12000, the companion per 供用日 at 8000. M1001 has no such row.
    ASSERT_EQ(Codes(*search), (QStringList{"M1001", "M3003", "M3003"}));
    const TZryObj &companion = *search->Results()[2];
    EXPECT_EQ(companion.Tani, QStringLiteral("供用日"));
    EXPECT_EQ(companion.KikaiHosei01, QStringLiteral("20"));
    EXPECT_EQ(search->Results()[1]->Tani, QStringLiteral("日"));
    EXPECT_EQ(double(search->Results()[1]->msttnk), 12000);
    EXPECT_EQ(double(companion.msttnk), 8000);
    EXPECT_TRUE(search->Rows()[1].Price.startsWith(QStringLiteral("12,000")));
    EXPECT_TRUE(search->Rows()[2].Price.startsWith(QStringLiteral("8,000")));
    for (const TZryRefRow &row : search->Rows())
        EXPECT_TRUE(row.Price.endsWith(QStringLiteral("円"))) << row.Price.toStdString();

    // Materials are priced for the project's district; a registered price has none.
    search->SetPage(kZryRefMaterialPage);
    search->NameText = QStringLiteral("18-8-40");
    search->Find();
    ASSERT_EQ(search->Results().Count(), 1);
    EXPECT_EQ(double(search->Results()[0]->msttnk), 17800);
    EXPECT_TRUE(search->Rows()[0].Price.startsWith(QStringLiteral("17,800")));
    search->SetPage(6);
    search->NameText = QStringLiteral("*");
    search->Find();
    // Cost mode is still on, yet this page shows no price. The row nevertheless takes over the
    // prefecture, district and price date of the design, as the checks below show.
    EXPECT_TRUE(search->Rows()[0].Price.isEmpty());
    const TZryObj &registered = *search->Results()[0];
    EXPECT_EQ(registered.mstken, QStringLiteral("1300"));
    EXPECT_EQ(registered.mstcik, QStringLiteral("1301"));
    EXPECT_EQ(registered.mstymd, QStringLiteral("20240601"));
    EXPECT_EQ(registered.SekRenkeiFlag, 1);
}

TEST_P(ZryRefR, ClassificationBoxesLeadToTheLeavesOfTheDeepestLevel)
{
    zqtest::MessageScript messages;
    auto search = Open();
    // The level is the index of the deepest box: 0 means one box, 2 means three. -1 marks a page
    // without classification.
    EXPECT_EQ(search->Level(0), 0);
    EXPECT_EQ(search->Level(kZryRefMaterialPage), 2);
    EXPECT_EQ(search->Level(3), 2);
    EXPECT_EQ(search->Level(kZryRefMachineCostPage), 2);
    EXPECT_EQ(search->Level(kZryRefConstructionPage), 1);
    EXPECT_EQ(search->Level(6), -1);
    EXPECT_EQ(search->Level(7), -1);

    search->SetMode(TZryRefMode::Bunrui);
    EXPECT_FALSE(search->NameEnabled() || search->CodeEnabled());
    std::vector<bool> enabled;
    for (int box = 0; box < kZryRefBoxCount; ++box)
        enabled.push_back(search->Box(box).Enabled);
    // The page shown has level 2, so the first three of the four boxes can be used.
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, false}));
    ASSERT_EQ(search->Box(0).Entries.size(), 2u);
    EXPECT_EQ(search->Box(0).Entries[1].Name, QStringLiteral("仮設材"));
    EXPECT_TRUE(search->Box(1).Entries.empty());

    // Two choices fill the third box but give no rows yet.
    Pick(*search, {0, 1});
    // "旧規格品" is marked to be ignored.
    ASSERT_EQ(search->Box(2).Entries.size(), 1u);
    EXPECT_TRUE(search->Rows().empty()); // not yet at the deepest level
    // Choosing in the deepest box runs the search by itself; no call of Find is needed.
    search->SelectBox(2, 0);
    EXPECT_EQ(Codes(*search), QStringList{"Z2001"}); // Z9999 has no master row
    // A new choice in the first box empties the lower ones, since their entries belonged to the
    // old branch.
    search->SelectBox(0, 1);
    EXPECT_TRUE(search->Box(2).Entries.empty());
    Pick(*search, {1, 0, 0});
    EXPECT_EQ(Codes(*search), QStringList{"L1001"});

    struct Case
    {
        int page;
        std::initializer_list<int> entries;
        QStringList codes;
    };
    const Case cases[] = {
        {0, {0}, {"R001", "R002"}},
        {3, {0, 0, 0}, {"K1001"}}, // the machine pages share one classification
        {4, {0, 0, 0}, {"M1001"}},
        {4, {0, 0, 1}, {"M3003", "M3003"}}, // with the day-of-use row
        {5, {0, 0}, {"D1001"}},
        {1, {0}, {"Q0101"}},
    };
    for (const Case &c : cases) {
        search->SetPage(c.page);
        Pick(*search, c.entries);
        EXPECT_EQ(Codes(*search), c.codes) << c.page;
    }
    search->SetPage(6);
    // Without classification there is no box to choose from, and Find ends with no rows and no
    // message.
    EXPECT_FALSE(search->Box(0).Enabled);
    search->Find();
    EXPECT_TRUE(search->Rows().empty());
    EXPECT_TRUE(messages->shown.empty()); // the classification search never warns
}

TEST_P(ZryRefR, ContractPriceDatesOfferedOnlyInARevisedDesign)
{
    auto plain = Open();
    EXPECT_FALSE(plain->DatePanelVisible());
    // Without a revision the one date is the design's own, and the panel for choosing is hidden.
    EXPECT_EQ(plain->DateTexts(), QStringList{"2024/06/01"});
    EXPECT_EQ(plain->DateIndex(), 0);
    EXPECT_EQ(plain->DateKey(), QStringLiteral("20240601"));
    plain->SelectDate(0);
    EXPECT_EQ(plain->PriceYmd(), QStringLiteral("20240601"));

    // The contract dates are given out of order and without the design's date. The search adds
    // 20240601 and sorts all three, so the design's date stands at index 1 and is the one chosen
    // at the start.
    SetContractDates(1, QStringLiteral("20250201,20230401"));
    auto revised = Open();
    EXPECT_TRUE(revised->DatePanelVisible());
    EXPECT_EQ(revised->DateTexts(), (QStringList{"2023/04/01", "2024/06/01", "2025/02/01"}));
    EXPECT_EQ(revised->DateIndex(), 1);
    revised->SelectDate(2);
    EXPECT_EQ(revised->PriceYmd(), QStringLiteral("20250201"));
    // The price date keeps its eight digits, while the key of this contract date has a blank for
    // the month's leading zero: 2025, " 2", "01". The design's own date kept the zero in its key
    // above.
    EXPECT_EQ(revised->DateKey(), QStringLiteral("2025 201"));
    revised->SetPage(0);
    revised->NameText = QStringLiteral("*");
    revised->Find();
    // The date chosen, not the design's, is passed on to the found rows.
    EXPECT_EQ(revised->Results()[0]->mstymd, QStringLiteral("20250201"));
}

TEST_P(ZryRefR, ThePreviousSearchIsRestoredWithItsDateAndRun)
{
    // This date lies before R900 ended in 2019. With it selected the worker search gives three
    // rows, where the design's date gives two.
    SetContractDates(2, QStringLiteral("20180401"));
    TFTankaSearch cond;
    TZryObj chosen;
    TZryRefArgs args;
    args.ZryObj = &chosen;
    args.SearchCond = &cond;
    {
        auto first = Open(args);
        first->SetPage(0);
        first->SelectDate(0);
        first->NameText = QStringLiteral(" 作業員 ");
        first->Find();
        EXPECT_EQ(Codes(*first), (QStringList{"R001", "R002", "R900"}));
        EXPECT_FALSE(cond.Flag1); // kept only when a row is chosen
        ASSERT_TRUE(first->Choose(2));
    }
    EXPECT_TRUE(cond.Flag1);
    // Number holds the page and Flag2 the mode. The texts are the price date, the name text
    // without its outer blanks, and the code text, which was not used.
    EXPECT_EQ(cond.Number, 0);
    EXPECT_EQ(cond.Flag2, quint8(TZryRefMode::Name));
    EXPECT_EQ(cond.Texts, (std::array<QString, 3>{"20180401", "作業員", ""}));
    EXPECT_EQ(chosen.Code, QStringLiteral("R900"));

    auto again = Open(args);
    EXPECT_EQ(again->Page(), 0);
    EXPECT_EQ(again->PriceYmd(), QStringLiteral("20180401"));
    EXPECT_EQ(again->DateTexts()[again->DateIndex()], QStringLiteral("2018/04/01"));
    EXPECT_EQ(again->NameText, QStringLiteral("作業員"));
    // The rows are there directly after opening, because the kept search is run again. R900 among
    // them shows that the kept date was in force.
    EXPECT_EQ(Codes(*again), (QStringList{"R001", "R002", "R900"}));

    // A classification search comes back with its boxes.
    again->SetPage(4);
    again->SetMode(TZryRefMode::Bunrui);
    Pick(*again, {0, 0, 1});
    ASSERT_TRUE(again->Choose(1));
    // One entry for each box from the top, with -1 for the fourth, which this page does not use.
    EXPECT_EQ(cond.Selectors, (std::array<int32_t, 4>{0, 0, 1, -1}));
    auto third = Open(args);
    EXPECT_EQ(third->Mode(), TZryRefMode::Bunrui);
    EXPECT_EQ(third->Box(2).Selected, 1);
    EXPECT_EQ(Codes(*third), (QStringList{"M3003", "M3003"}));
}

TEST_P(ZryRefR, ChosenConstructionCodeTakesItsKikaIntoTheName)
{
    // For the construction code the expected name holds the specification and Kika is empty; the
    // material keeps the two apart. All cases write into the same object, and R001 comes after
    // Z1001 so that a Kika left over from the row before would show.
    struct Case
    {
        int page;
        const char *code;
        const char *name, *kika;
    };
    const Case cases[] = {
        {5, "D1001", "掘削 土砂 障害無し", ""},
        {2, "Z1001", "生コンクリート", "18-8-40 BB"},
        {0, "R001", "普通作業員", ""},
    };
    TZryObj chosen;
    // Set before the search and checked after each choice: Choose fills the object but must leave
    // this flag alone.
    chosen.SansikiChkFlag = 0; // the caller's own, kept
    TZryRefArgs args;
    args.ZryObj = &chosen;
    auto search = Open(args);
    for (const Case &c : cases) {
        search->SetPage(c.page);
        search->SetMode(TZryRefMode::Code);
        search->CodeText = QString::fromLatin1(c.code);
        search->Find();
        ASSERT_TRUE(search->Choose(0)) << c.code;
        EXPECT_EQ(chosen.Code, QString::fromLatin1(c.code));
        EXPECT_EQ(chosen.Name, QString::fromUtf8(c.name));
        EXPECT_EQ(chosen.Kika, QString::fromUtf8(c.kika));
        // The construction page gives 2 here, the other two pages give 1.
        EXPECT_EQ(chosen.ZairDist, c.page == 5 ? 2 : 1);
        EXPECT_EQ(chosen.SansikiChkFlag, 0);
    }
}

// A choice is refused when the edited row's siblings already hold five miscellaneous costs, or
// when a ZS3 code would join a ZS3 or ZS8 code. The counted codes include X100 and IH100: the
// first case has four of them beside R001 and allows a fifth, the second has five and refuses.
// Choosing R001 is not affected by the limit.
TEST_P(ZryRefR, MiscellaneousCostRulesLookAtTheRowsSiblings)
{
    TVstNodes rows;
    std::vector<std::unique_ptr<calcsheets::TSbtItem>> items;
    // The node keeps a plain pointer to the item, and the vector owns it. That is why the tree is
    // cleared before the items when the next case begins.
    const auto add = [&](TVstNode *parent, const char *code) {
        items.push_back(std::make_unique<calcsheets::TSbtItem>());
        items.back()->Sub.Code = QString::fromLatin1(code);
        return rows.AddChild(parent, QString::fromLatin1(code), items.back().get());
    };
    struct Case
    {
        std::vector<const char *> siblings;
        bool nested; // under a parent row, or at the top
        const char *pick;
        const char *warning; // none: allowed
    };
    const char *five = "諸雑費の設定は最大５つまでです。";
    const char *either = "諸雑費（まるめ）または諸雑費（率＋まるめ）の設定はどちらか１つです。";
    const Case cases[] = {
        {{"ZS1001", "X100", "IH100", "ZS1002", "R001"}, true, "ZS1001", nullptr},
        {{"ZS1001", "X100", "IH100", "ZS1002", "ZS1003"}, true, "ZS1001", five},
        {{"ZS1001", "X100", "IH100", "ZS1002", "ZS1003"}, false, "ZS1001", five},
        {{"ZS1001", "X100", "IH100", "ZS1002", "ZS1003"}, true, "R001", nullptr},
        {{"R001", "ZS8001"}, true, "ZS3001", either},
        {{"ZS3001"}, false, "ZS3001", either},
        {{"ZS8001"}, true, "ZS1001", nullptr},
    };
    TZryObj chosen;
    for (const Case &c : cases) {
        rows.Clear();
        items.clear();
        TVstNode *parent = c.nested ? add(nullptr, "D1001") : nullptr;
        TVstNode *edited = nullptr;
        for (const char *code : c.siblings) {
            add(parent, code);
            // The blank row being edited goes in right after the first sibling, so with longer
            // lists the rules have to look both before and after it.
            if (!edited)
                edited = add(parent, "");
        }
        add(add(nullptr, "D1002"), "ZS1005"); // under another parent: not counted
        const int page = QString::fromLatin1(c.pick).startsWith(QLatin1String("ZS")) ? 7 : 0;
        // Every case runs a second time without a tree. No siblings are known then, so even a
        // choice refused before goes through without a message.
        for (const TVstTree *tree :
             {static_cast<const TVstTree *>(&rows), static_cast<const TVstTree *>(nullptr)}) {
            zqtest::MessageScript messages;
            TZryRefArgs args;
            args.ZryObj = &chosen;
            args.TreeItem = tree;
            args.TreeNode = edited;
            auto search = Open(args);
            search->SetPage(page);
            search->SetMode(TZryRefMode::Code);
            search->CodeText = QString::fromLatin1(c.pick);
            search->Find();
            const bool refused = tree && c.warning;
            EXPECT_EQ(search->Choose(0), !refused) << c.pick << " " << c.siblings.size();
            EXPECT_EQ(Texts(*messages),
                      refused ? QStringList{QString::fromUtf8(c.warning)} : QStringList{});
        }
    }
}

TEST_P(ZryRefR, AProjectDateWithQuotesAndSqlSearchesWithoutWidening)
{
    // Has to come before Open, which takes the price date from the design.
    Edit("KOJIBUGAKYMD", QStringLiteral("2024' or '1'='1"));
    zqtest::MessageScript messages;
    auto search = Open();
    search->SetPage(0);
    search->NameText = QStringLiteral("*");
    EXPECT_NO_THROW(search->Find());
    // If the stored text became part of the condition, its "or" could let every row through and
    // R900 would be in the list.
    EXPECT_EQ(Codes(*search), (QStringList{"R001", "R002", "R003"})); // R900 ended in 2019
}

ZQ_DB_TEST_SUITE(ZryRefR);

} // namespace
