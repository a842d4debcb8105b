// Copying items from the standard drawing collection: the drawing's rows valid at the master
// date offered to the copy-item choice, the chosen materials replacing the rows of the chosen
// items only, the sketch becoming a 詳細図 of the next material or going into the sheet's
// sketch item, the warnings and the cancelled choice; and the quantity per unit of the tree.
#include "calcsheets/DrawingCopy.h"
#include "DbTestFixture.h"
#include "DrawingMasters.h"
#include "PictureBytes.h"
#include "ZqTest.h"
#include "calcsheets/FormulaSheet.h"
#include "controls/VstTree.h"
#include "database/DbTblTool.h"
#include "database/MasterTables.h"
#include "foundation/SheetKinds.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;

namespace {

// Falls after the end of the 2023 versions and inside the range of the current ones, so just one
// version of each material is valid.
const QString kDate = QStringLiteral("20240601");
using zqtest::ScriptedChooser;

// Holds a sheet with three items, each with one old formula row and a node in the tree, next to
// the drawing's master tables. The old row and answer make an item that was left alone easy to
// tell from one that was replaced.
class DrawingCopyTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        masters = std::make_unique<zqtest::DrawingMasters>(Db());
        head.LsTyp = skGeneralCalc;
        for (const char *name : {"掘削", "盛土", "法面"}) {
            TSbtItem *item = sheet.Items.AddNew();
            item->TreeNo = 10 + sheet.Items.Count();
            item->TreeRows.AddRow();
            item->TreeRows.SetString(trwMSYONAME, QString::fromUtf8(name));
            item->Rows.AddRow(rkFormula)->Lines = QStringList{QStringLiteral("9 = old")};
            item->Answer = QStringLiteral("old");
            // Item and node point at each other: the copy finds the items through the tree, and
            // the tests reach a node through its item.
            item->Node = tree.AddChild(nullptr, QString::fromUtf8(name), TVstData(item));
        }
    }
    void TearDown() override
    {
        // The master tables were built on the test database, so they are released before the base
        // class takes the fixture down.
        masters.reset();
        DbTest::TearDown();
    }
    bool Copy(ICopyItemChooser &chooser, TSbtItem *figureItem = nullptr)
    {
        TDbTblTool tool(&Db());
        // The function stands in for the conversion to display text. Its "≈" mark shows which
        // texts went through it and which were stored as they were.
        TDrawingCopyTarget target{sheet, head, tree, figureItem, [](const QString &t) -> QString {
                                      return QStringLiteral("≈") + t;
                                  }};
        return CopyStandardDrawingItems(tool, target, zqtest::kDrawing, kDate, chooser);
    }
    // Each row of the item: its kind and its lines.
    static QStringList Rows(const TSbtItem &item)
    {
        // Kinds appear as plain numbers in the expected strings: 2 is a formula row and 5 a 詳細図.
        QStringList out;
        for (const auto &row : item.Rows)
            out << QString::number(row->Kind) + u':' + row->Lines.join(u'|');
        return out;
    }
    TSbtItem &Item(int i) { return *sheet.Items[i]; }

    std::unique_ptr<zqtest::DrawingMasters> masters;
    TFormulaSheet sheet;
    TLsObj head;
    TVstTree tree;
    zqtest::MessageScript messages;
};

} // namespace

TEST_P(DrawingCopyTest, TheValidRowsAreOfferedAndCopiedOntoTheChosenItemsOnly)
{
    ScriptedChooser chooser;
    // The list has one entry per destination, holding the index of its source, and -1 leaves that
    // destination alone. Here the sketch takes source 0, 掘削 takes nothing, 盛土 takes source 1 and
    // 法面 takes source 2. The two flags ask for the sketch and for the quantity per unit.
    chooser.answer = TCopyItemChoice{{0, -1, 1, 2}, true, true};
    ASSERT_TRUE(Copy(chooser));
    EXPECT_EQ(chooser.sources,
              (QStringList{QStringLiteral("101/0/略図"), QStringLiteral("102/1/コンクリート"),
                           QStringLiteral("103/2/鉄筋")}));
    // The sketch comes first among the destinations although the sheet has no sketch item, so the
    // indexes of the three items are shifted by one.
    EXPECT_EQ(chooser.destinations,
              (QStringList{QStringLiteral("0/0/略図"), QStringLiteral("4/0/掘削"),
                           QStringLiteral("4/1/盛土"), QStringLiteral("4/2/法面")}));
    // Not chosen: untouched.
    EXPECT_EQ(Rows(Item(0)), QStringList{QStringLiteral("2:9 = old")});
    EXPECT_EQ(Item(0).Answer, QStringLiteral("old"));
    // The version valid at the master date, its 算式 lines only, the sketch as a 詳細図 on top.
    EXPECT_EQ(Rows(Item(1)), (QStringList{QStringLiteral("5:"), QStringLiteral("2:2 * 3 = b")}));
    // The display line comes from the master's %dsp entry and is kept apart from the formula text.
    EXPECT_EQ(Item(1).Rows[1]->DspLines, QStringList{QStringLiteral("6")});
    ASSERT_NE(Item(1).Rows[0]->Object, nullptr);
    EXPECT_NE(Item(1).Rows[0]->Object->Container().GetContentKind(), 0) << "the figure loaded";
    // The old answer is replaced by the variable named in the master row, not by the calculated 6.
    EXPECT_EQ(Item(1).Answer, QStringLiteral("b"));
    // Only the next material gets the sketch.
    EXPECT_EQ(Rows(Item(2)), QStringList{QStringLiteral("2:5 = c")});
    EXPECT_EQ(Item(2).Answer, QStringLiteral("c"));
    EXPECT_TRUE(messages->shown.empty());
}

TEST_P(DrawingCopyTest, TheSketchGoesIntoTheSketchItemOfAUnitQuantitySheet)
{
    head.LsTyp = skUnitQuantityCalc;
    sheet.ListMode = 0; // the sheet's objects: the sketch, formula text and page breaks
    // This item is in neither the sheet's list nor the tree, so the copy can reach it only through
    // the target.
    TSbtItem figureItem;
    figureItem.TreeRows.AddRow();
    // Each field gets a different value, so the expected 72/74 shows that the level is read from
    // field 2 and the order from field 4.
    for (int f = 1; f <= 4; ++f)
        figureItem.TreeRows.SetInteger(f, 70 + f);
    ScriptedChooser chooser;
    // The sketch goes to the sketch item and コンクリート to the first material, while the other two
    // keep their rows.
    chooser.answer = TCopyItemChoice{{0, 1, -1, -1}, true, true};
    ASSERT_TRUE(Copy(chooser, &figureItem));
    EXPECT_EQ(chooser.destinations.value(0), QStringLiteral("72/74/略図"));
    ASSERT_EQ(figureItem.Rows.Count(), 1);
    EXPECT_EQ(figureItem.Rows[0]->Kind, rkSketch);
    EXPECT_NE(figureItem.Rows[0]->Object->Container().GetContentKind(), 0);
    // The display text is made from the master's text with its blanks, while the answer is stored
    // trimmed.
    EXPECT_EQ(figureItem.Sub.PerSury, QStringLiteral("≈ 3.25 "));
    EXPECT_EQ(figureItem.Sub.PerAnsr, QStringLiteral("3.25"));
    // Nothing pending: the material has no 詳細図.
    EXPECT_EQ(Rows(Item(0)), QStringList{QStringLiteral("2:2 * 3 = b")});
}

TEST_P(DrawingCopyTest, NothingToCopyWarnsAndACancelledChoiceChangesNothing)
{
    const struct
    {
        const char *what;
        const char *date;
        int kind;
        bool items;
        const char *warning;
    } cases[] = {
        {"every row out of its dates", "18991231", skGeneralCalc, true,
         "複写元に材料が存在しません。"},
        {"a sheet without 細別", "20240601", skGeneralCalc, false, "複写先に細別が存在しません。"},
        {"a 代価表 without materials", "20240601", skPriceBreakdown, false,
         "複写先に材料が存在しません。"},
        {"cancelled", "20240601", skGeneralCalc, true, nullptr},
    };
    // The cases share one sheet, so the last check of each also relies on the earlier ones having
    // changed nothing.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        messages->shown.clear();
        head.LsTyp = c.kind;
        TVstTree empty;
        ScriptedChooser chooser;
        TDbTblTool tool(&Db());
        // Both operands are named trees of one type, so the choice yields the tree itself and no
        // copy is made.
        TDrawingCopyTarget target{sheet, head, c.items ? tree : empty, nullptr, {}};
        EXPECT_FALSE(CopyStandardDrawingItems(tool, target, zqtest::kDrawing,
                                              QString::fromLatin1(c.date), chooser));
        // The warnings come before the choice is offered, so the chooser is asked only in the
        // cancelled case, where its unset answer stands for the cancel.
        EXPECT_EQ(chooser.calls, c.warning ? 0 : 1);
        ASSERT_EQ(messages->shown.size(), c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_EQ(messages->shown[0].text, QString::fromUtf8(c.warning));
        }
        EXPECT_EQ(Rows(Item(1)), QStringList{QStringLiteral("2:9 = old")});
    }
}

TEST_P(DrawingCopyTest, QuantitiesPerUnitFillTheTree)
{
    TVstNode *top = Item(0).Node;
    TSbtItem child;
    child.Sub.PerAnsr = QStringLiteral("2.5");
    tree.AddChild(top, QStringLiteral("子"), TVstData(&child));
    // An empty quantity counts as 1, so the node gets both the answer "1" and its display text,
    // while the child keeps its own 2.5.
    Item(0).Sub.PerAnsr.clear();
    // The start node itself is filled as well as the nodes below it.
    FillPerQuantityTree(*top, [](const QString &t) -> QString { return QStringLiteral("≈") + t; });
    EXPECT_EQ(Item(0).Sub.PerAnsr, QStringLiteral("1"));
    EXPECT_EQ(Item(0).Sub.PerSury, QStringLiteral("≈1"));
    EXPECT_EQ(child.Sub.PerSury, QStringLiteral("≈2.5"));
    EXPECT_TRUE(Item(1).Sub.PerSury.isEmpty()) << "a sibling is no node below";
}

ZQ_DB_TEST_SUITE(DrawingCopyTest);

TEST(DrawingCopyChoice, TheDialogsItemsBecomeSourceIndexes)
{
    TTrObj sketch, sand, stranger;
    const std::vector<const TTrObj *> sources{&sketch, &sand};
    // The number is a set of bits: 2 asks for the quantity per unit and 1 for the sketch, so 3
    // means both. Sources are found by address, and an empty place as well as an unknown object
    // becomes -1, which the copy reads as no source.
    const struct
    {
        const char *what;
        TCopyWizUResult result;
        std::vector<int> indexes;
        bool sketch, perQuantity;
    } cases[] = {
        {"both flags", {{&sketch, nullptr, &sand}, 3}, {0, -1, 1}, true, true},
        {"the quantity per unit only", {{&sketch, &sand}, 2}, {0, 1}, false, true},
        {"an item not among the sources", {{&stranger}, 0}, {-1}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TCopyItemChoice choice = ChoiceFromCopyWiz(c.result, sources);
        EXPECT_EQ(choice.Sources, c.indexes);
        EXPECT_EQ(choice.CopySketch, c.sketch);
        EXPECT_EQ(choice.CopyPerQuantity, c.perQuantity);
    }
}
