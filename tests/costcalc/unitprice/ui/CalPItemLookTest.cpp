// The look of unit-price items in the 細別 tree, the price-missing mark and its climb, and the
// unit quantity resolved against the variables.
#include "costcalc/unitprice/CalPItemLook.h"
#include "controls/VstNodes.h"
#include "formula/RPZQ.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace zq;
using namespace zq::unitprice;

namespace {

// A small tree of items: nodes own nothing, the fixture owns the items.
struct TItemTree
{
    // Each node carries a raw pointer to its item. The items sit behind unique_ptr so that their
    // addresses, and the references that tests hold, survive the growth of the vector.
    TVstNodes Tree;
    std::vector<std::unique_ptr<TSbtItem>> Items;

    // The defaults make a selected item that is not a composite; pass the composite kind for a
    // parent and 0 for a deselected item.
    TSbtItem &Add(TSbtItem *parent, const char *code, qint32 zairDist = 1, quint8 selected = 1)
    {
        auto item = std::make_unique<TSbtItem>();
        item->Sub.Code = QString::fromLatin1(code);
        item->Sub.ZairDist = zairDist;
        item->ISlt = selected;
        // The link runs both ways: the node's data leads to the item and item.Node back to the
        // node, through which parents and children are found. A null parent makes a top node.
        item->Node =
            Tree.AddChild(parent ? parent->Node : nullptr, item->Sub.Code, TVstData(item.get()));
        // The local pointer is empty after the move, so the reference returned has to come from
        // the vector.
        Items.push_back(std::move(item));
        return *Items.back();
    }
};

TCalPSheetFacts PriceSheet(int druvoMode = 0)
{
    TCalPSheetFacts f;
    f.PriceSheet = true;
    f.DruvoMode = druvoMode;
    return f;
}

} // namespace

// The code's class is decisive, but not alone: the same kind of Z code gives 61 when selected and
// 62 when not, and an item without a code gives 55.
TEST(CalPItemLook, ImagesFollowTheCodeClassAndKindOfRow)
{
    TItemTree t;
    TSbtItem &composite = t.Add(nullptr, "C0001", kZairDistComposite);
    TSbtItem &package = t.Add(nullptr, "WCB001", kZairDistComposite);
    TSbtItem &misc = t.Add(&composite, "ZS1");
    TSbtItem &special = t.Add(&composite, "V12");
    TSbtItem &plain = t.Add(&composite, "C0002", kZairDistPlain);
    TSbtItem &material = t.Add(&composite, "Z0001");
    TSbtItem &noCode = t.Add(&composite, "");
    TSbtItem &off = t.Add(&composite, "Z0002", 1, 0);
    const TCalPSheetFacts f = PriceSheet();
    const struct
    {
        TSbtItem *Item;
        int Image;
    } cases[] = {{&misc, 73},   {&special, 69}, {&plain, 61},  {&material, 61},
                 {&noCode, 55}, {&off, 62},     {&package, 65}};
    for (const auto &c : cases)
        EXPECT_EQ(UpdateItemLook(f, *c.Item).Image, c.Image) << c.Item->Sub.Code.toStdString();
    // A composite with children keeps 57.
    EXPECT_EQ(UpdateItemLook(f, composite).Image, 57);

    // Facts left at their defaults describe a unit sheet, which has its own set of images: the
    // same composite goes from 57 to 49 and the same 諸雑費 from 73 to 53.
    TCalPSheetFacts unit;
    EXPECT_EQ(UpdateItemLook(unit, composite).Image, 49);
    EXPECT_EQ(UpdateItemLook(unit, misc).Image, 53);
}

// ZryLock changes the image only on a revised sheet, from 61 to 63. A missing code ranks above it
// and keeps 55 even there.
TEST(CalPItemLook, UpdatedItemsOfARevisionShowTheirOwnImage)
{
    TItemTree t;
    TSbtItem &item = t.Add(nullptr, "Z0001");
    TSbtItem &noCode = t.Add(nullptr, "");
    item.ZryLock = noCode.ZryLock = true;
    TCalPSheetFacts f = PriceSheet();
    EXPECT_EQ(UpdateItemLook(f, item).Image, 61);
    f.Revised = true;
    EXPECT_EQ(UpdateItemLook(f, item).Image, 63);
    EXPECT_EQ(UpdateItemLook(f, noCode).Image, 55);
}

// UpdateItemLook returns the look and also writes to the item: the parent's FurtherCode is set or
// cleared according to its children. The calls therefore depend on their order.
TEST(CalPItemLook, StateImagesShowOverheadClassesAndErrorsOfSelectedChildren)
{
    TItemTree t;
    TSbtItem &parent = t.Add(nullptr, "C0001", kZairDistComposite);
    TSbtItem &child = t.Add(&parent, "Z0001");
    parent.Komk.Kanrihi = QStringLiteral("P");
    parent.Komk.SFlg = true;
    // The overhead class and the 支 flag are set in both calls, but they show only with DruvoMode
    // 1, where the state is 64 in place of the plain 9.
    EXPECT_EQ(UpdateItemLook(PriceSheet(0), parent).State, 9);
    EXPECT_EQ(UpdateItemLook(PriceSheet(1), parent).State, 24 + 40);

    child.Err.RowError = -3;
    EXPECT_EQ(UpdateItemLook(PriceSheet(0), parent).State, 29);
    EXPECT_EQ(parent.Err.FurtherCode, kChildHasErrors);
    // Once the child is clean the stored -1199 goes.
    child.Err.RowError = 0;
    EXPECT_EQ(UpdateItemLook(PriceSheet(0), parent).State, 9);
    EXPECT_EQ(parent.Err.FurtherCode, 0);
    // An unselected child's errors do not count.
    child.Err.QuantityError = -15;
    child.ISlt = 0;
    EXPECT_EQ(UpdateItemLook(PriceSheet(0), parent).State, 9);

    // The productivity state is no error in a project with an estimating class.
    TSbtItem &other = t.Add(nullptr, "Z0003");
    // The same code gives the error state 29 without an estimating class and the plain 9 with one;
    // the code itself stays stored.
    other.Err.FurtherCode = -1101;
    TCalPSheetFacts f = PriceSheet();
    EXPECT_EQ(UpdateItemLook(f, other).State, 29);
    f.EstimateClass = true;
    EXPECT_EQ(UpdateItemLook(f, other).State, 9);

    TCalPSheetFacts unit;
    // A unit sheet shows only whether the item is selected, 5 or 1, although the error code is
    // still set.
    EXPECT_EQ(UpdateItemLook(unit, other).State, 5);
    other.ISlt = 0;
    EXPECT_EQ(UpdateItemLook(unit, other).State, 1);
}

// Children are updated before their parent, since a mark can only climb once the rows below have
// theirs.
TEST(CalPItemLook, PriceMissingMarksClimbThroughSelectedChildren)
{
    TItemTree t;
    TSbtItem &top = t.Add(nullptr, "C0001", kZairDistComposite);
    TSbtItem &empty = t.Add(&top, "C0002", kZairDistComposite);
    TSbtItem &priced = t.Add(&top, "Z0001");
    priced.Tanka[0][calcsheets::dvDspTnk] = 1200;
    const TCalPSheetFacts f = PriceSheet();
    UpdateItemLook(f, empty);
    UpdateItemLook(f, priced);
    UpdateItemLook(f, top);
    EXPECT_EQ(empty.Err.Flag, 1); // a composite without children
    EXPECT_EQ(priced.Err.Flag, 0);
    EXPECT_EQ(top.Err.Flag, 1);
    // Deselecting the unpriced child leaves only the priced one to count, so the next update of
    // the parent clears its mark.
    empty.ISlt = 0;
    UpdateItemLook(f, top);
    EXPECT_EQ(top.Err.Flag, 0);

    // Items without a price: unit-price, construction and special codes are marked, 諸雑費 not.
    const struct
    {
        const char *Code;
        quint8 Mark;
    } cases[] = {{"Z0009", 1}, {"C0009", 1}, {"V1", 1}, {"ZS1", 0}, {"A1", 0}};
    for (const auto &c : cases) {
        // These are top items of the plain default kind, so the mark comes from the code and the
        // missing price and not from a composite lacking children.
        TSbtItem &item = t.Add(nullptr, c.Code);
        UpdateItemLook(f, item);
        EXPECT_EQ(item.Err.Flag, c.Mark) << c.Code;
    }
}

// A null item counts as a composite, which lets callers ask about the parent of a top item without
// a check of their own. OP1 has the composite kind, yet its child is not under a composite, so the
// kind alone does not decide.
TEST(CalPItemLook, PredicatesOfCompositesAndPackages)
{
    TItemTree t;
    TSbtItem &package = t.Add(nullptr, "DCB01", kZairDistComposite);
    TSbtItem &component = t.Add(&package, "R0001");
    TSbtItem &special = t.Add(nullptr, "OP1", kZairDistComposite);
    TSbtItem &underSpecial = t.Add(&special, "Z0001");
    const TCalPSheetFacts f = PriceSheet();
    EXPECT_TRUE(IsCompositeItem(nullptr));
    EXPECT_TRUE(IsPackageComposite(&package));
    EXPECT_TRUE(IsUnderPackage(f, component));
    EXPECT_TRUE(IsUnderComposite(f, component));
    EXPECT_FALSE(IsUnderComposite(f, underSpecial));
    // The same component is not under a package once the facts no longer say price sheet.
    EXPECT_FALSE(IsUnderPackage(TCalPSheetFacts{}, component));
    EXPECT_EQ(ParentItemOf(component), &package);
    EXPECT_EQ(ParentItemOf(package), nullptr);
}

TEST(CalPItemLook, UnitQuantitiesResolveNumbersAndVariables)
{
    TItemTree t;
    TSbtItem &parent = t.Add(nullptr, "C0001", kZairDistComposite);
    TSbtItem &leaf = t.Add(&parent, "Z0001");
    TRPZQ engine;
    TRPItems tokens;
    TRPItem *v = tokens.NewItem();
    v->SetName(QStringLiteral("aa"));
    v->SetValue(TRPValue(Extended(2.5)));
    // The variable aa is known to the tokens as 2.5, and the last member formats a result, here
    // with three decimals, which is why 2.5 is expected as 2.500.
    TUnitQuantitySources sources{&tokens, &engine, false,
                                 [](Extended x) { return QString::number(double(x), 'f', 3); }};
    const struct
    {
        const char *Typed;
        TSbtItem *Item;
        const char *PerSury;
        // An unset quantity is an error for the composite only. The leaf gets the same quantity 0
        // from the same unknown name, but its code stays 0. The comma in 1,000 is a thousands
        // separator and gives 1000.000.
        qint32 Code;
    } cases[] = {{"1,000", &parent, "1000.000", 0},
                 {"aa", &parent, "2.500", 0},
                 {"nothing", &parent, "0", kUnitQuantityUnset},
                 {"nothing", &leaf, "0", 0},
                 {"", &parent, "0", kUnitQuantityUnset}};
    for (const auto &c : cases) {
        c.Item->Sub.PerAnsr = QString::fromLatin1(c.Typed);
        ResolveUnitQuantity(sources, *c.Item);
        EXPECT_EQ(c.Item->Sub.PerSury, QString::fromLatin1(c.PerSury)) << c.Typed;
        EXPECT_EQ(c.Item->Err.CheckCode, c.Code) << c.Typed;
    }
}
