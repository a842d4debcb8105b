// The rows of the 単価表 page: the first-level table of a parent's selected children with the
// total rows, the package table, the columns by cost mode, and the price hint.
#include "costcalc/unitprice/CalPPriceTable.h"
#include "controls/VstNodes.h"
#include "costcalc/unitprice/CalPHint.h"
#include "foundation/Cp932.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace zq;
using namespace zq::unitprice;
using namespace Qt::StringLiterals;

namespace {

// Owns the items and the tree that points at them. A node holds only the raw address of its item,
// so each item sits in its own heap object. The references Add returns stay good while Items
// grows.
struct TItems
{
    TVstNodes Tree;
    std::vector<std::unique_ptr<TSbtItem>> Items;
    TSbtItem Header;

    TSbtItem &Add(TSbtItem *parent, const QString &code, const QString &name, qint32 zairDist = 1)
    {
        auto item = std::make_unique<TSbtItem>();
        item->Sub.Code = code;
        item->Sub.Name = name;
        item->Sub.ZairDist = zairDist;
        // The address must be read here, before the move below empties the local pointer. Moving
        // the unique_ptr hands over ownership but leaves the item where it is, so the node still
        // points at it.
        item->Node = Tree.AddChild(parent ? parent->Node : nullptr, name, TVstData(item.get()));
        Items.push_back(std::move(item));
        return *Items.back();
    }
};

TCalPTableContext Context(TItems &items, int druvoMode)
{
    // The context keeps a pointer to the header inside the given items, so those have to outlive
    // it.
    TCalPTableContext c;
    c.Facts.PriceSheet = true;
    c.Facts.DruvoMode = druvoMode;
    c.Header = &items.Header;
    // These three names come back, in this order, as rows 2 to 4 of the track-work table.
    c.OverheadNames = {u"共通仮設費"_s, u"現場管理費"_s, u"一般管理費等"_s};
    return c;
}

QStringList Names(const TCalPPriceTable &table)
{
    QStringList names;
    for (const TCalPPriceRow &row : table.Rows)
        names << row.Name;
    return names;
}

} // namespace

TEST(CalPPriceTable, ColumnsFollowTheCostModeAndTheEdition)
{
    // A column that is absent is given as -1. Only mode 1 has a unit-price column, at 5. There the
    // remarks column is the last one, 7, and under track work it goes and the table ends at 6.
    // Modes 0 and 2 both end at 4.
    const struct
    {
        int Mode;
        bool TrackWork;
        int Tanka, Tekiyo, Last;
    } cases[] = {
        {0, false, -1, -1, 4}, {1, false, 5, 7, 7}, {1, true, 5, -1, 6}, {2, false, -1, -1, 4}};
    for (const auto &c : cases) {
        const TCalPColumns cols = PriceTableColumns(c.Mode, c.TrackWork);
        EXPECT_EQ(cols.Tanka, c.Tanka);
        EXPECT_EQ(cols.Tekiyo, c.Tekiyo);
        EXPECT_EQ(cols.Last, c.Last);
        EXPECT_EQ(cols.First, cols.Name);
    }
}

TEST(CalPPriceTable, ParentBreakdownShowsSelectedChildrenAndTheTotal)
{
    TItems t;
    TSbtItem &parent = t.Add(nullptr, u"C0001"_s, u"型枠工"_s, 2);
    TSbtItem &labour = t.Add(&parent, u"R0001"_s, u"普通作業員"_s);
    TSbtItem &off = t.Add(&parent, u"Z0001"_s, u"釘"_s);
    TSbtItem &misc = t.Add(&parent, u"ZS1"_s, u"諸雑費"_s);
    // Deselecting this child is what keeps 釘 out of the names expected below. The other items are
    // left at their default and are listed.
    off.ISlt = 0;
    labour.Sub.Tani = u"人"_s;
    labour.Answer = u"0.5"_s;
    // Display values are set by hand, since the table formats stored figures: 0.5 of 21000 gives
    // 10500, expected as 10,500.
    labour.Tanka[0][calcsheets::dvDspSur] = 0.5L;
    labour.Tanka[0][calcsheets::dvDspTnk] = 21000;
    labour.Tanka[0][calcsheets::dvDspKin] = 10500;
    labour.Sub.msttnk = 21000;
    // For this item the answer is a percentage. It moves to the specification cell as 3％, while
    // the quantity reads 1 式 and the unit price stays blank.
    misc.Answer = u"3"_s;
    // The total is the labour amount plus 3％ of it: 10500 + 315 = 10815. The same figure is
    // expected in the total row and, with 円, in DspTanka.
    parent.Tanka[0][calcsheets::dvCldSumKin] = 10815;
    parent.Tanka[0][calcsheets::dvDspTnk] = 10815;

    // The item passed is a child, and the table lists its whole level, so the parent found is the
    // composite. One level down gives the title ２次; passing the composite itself gives １次.
    const TCalPPriceTable table = BuildPriceTable(Context(t, 1), &misc);
    EXPECT_EQ(Names(table), (QStringList{u"普通作業員"_s, u"諸雑費"_s, u"合　計"_s}));
    EXPECT_EQ(table.Title, u" ２ 次 単 価 表 "_s);
    EXPECT_EQ(table.Parent, &parent);
    const TCalPPriceRow &r = table.Rows[0];
    EXPECT_EQ(r.Item, &labour);
    EXPECT_EQ(r.SuryDisp.trimmed(), u"0.5"_s);
    EXPECT_EQ(r.TankaDisp.trimmed(), u"21,000"_s);
    EXPECT_EQ(r.KingakuDisp.trimmed(), u"10,500"_s);
    // Under a composite the quantities are fixed; a master price fixes the unit price.
    EXPECT_FALSE(r.SuryOpen);
    EXPECT_FALSE(r.TankaOpen);
    EXPECT_TRUE(r.TekiyoOpen);
    const TCalPPriceRow &m = table.Rows[1];
    EXPECT_EQ(m.Kika, u"3％"_s);
    EXPECT_EQ(m.Tani, u"式"_s);
    EXPECT_EQ(m.SuryDisp, u"1"_s);
    EXPECT_TRUE(m.TankaDisp.isEmpty());
    EXPECT_EQ(table.Rows[2].KingakuDisp.trimmed(), u"10,815"_s);
    EXPECT_EQ(table.DspTanka, u"10,815 円"_s);
    EXPECT_TRUE(table.ZenkDspTanka.isEmpty());

    // Outside the cost calculation: no total, and the top level lists the top items.
    const TCalPPriceTable top = BuildPriceTable(Context(t, 0), &parent);
    EXPECT_EQ(Names(top), QStringList{u"型枠工"_s});
    EXPECT_EQ(top.Title, u" １ 次 単 価 表 "_s);
    EXPECT_TRUE(top.Rows[0].SuryOpen);
    // With no item there is no level to list, so the table stays empty instead of falling back to
    // the top items.
    EXPECT_TRUE(BuildPriceTable(Context(t, 0), nullptr).Rows.empty());
}

TEST(CalPPriceTable, LockedItemsOfARevisionShowPreviousValuesOnlyWhenTheyDiffer)
{
    TItems t;
    TSbtItem &item = t.Add(nullptr, u"V1"_s, u"特別品"_s);
    item.ZryLock = true;
    // Index 0 holds the current values and index 1 the previous ones. The quantity is 2 in both,
    // so its cell shows a single 2. The price went from 120 to 150, so its cell shows both, the
    // previous one above.
    item.Tanka[0][calcsheets::dvDspSur] = 2;
    item.Tanka[1][calcsheets::dvDspSur] = 2;
    item.Tanka[0][calcsheets::dvDspTnk] = 150;
    item.Tanka[1][calcsheets::dvDspTnk] = 120;
    TCalPTableContext c = Context(t, 1);
    c.Facts.Revised = true;
    const TCalPPriceTable table = BuildPriceTable(c, &item);
    const TCalPPriceRow &row = table.Rows[0];
    EXPECT_EQ(row.SuryCell.trimmed(), u"2"_s);
    // Padding blanks are removed before comparing, but the line breaks stay, because they are what
    // separates the two prices.
    EXPECT_EQ(QString(row.TankaCell).remove(u' '), u"120\r\n\r\n150"_s);
    EXPECT_FALSE(row.TankaOpen); // locked items keep their price
}

TEST(CalPPriceTable, TrackWorkTopLevelAddsTheOverheadRows)
{
    TItems t;
    TSbtItem &item = t.Add(nullptr, u"Z0001"_s, u"砕石"_s);
    // The rate, the amount and the sum are independent figures, so each one found in a row shows
    // which header value was read: 12.5 and 1000 in row 2, 5000 in the total.
    t.Header.Tanka[0][calcsheets::dvHeadRitsuK] = 12.5L;
    t.Header.Tanka[0][calcsheets::dvHeadKinK] = 1000;
    t.Header.Tanka[0][calcsheets::dvHeadKSumKin] = 5000;
    TCalPTableContext c = Context(t, 1);
    c.TrackWork = true;
    const TCalPPriceTable table = BuildPriceTable(c, &item);
    EXPECT_EQ(Names(table), (QStringList{u"砕石"_s, u"小計（純々工事費）"_s, u"共通仮設費"_s,
                                         u"現場管理費"_s, u"一般管理費等"_s, u"合　計"_s}));
    EXPECT_EQ(table.Rows[2].Kika, u"12.5％"_s);
    EXPECT_EQ(table.Rows[2].KingakuDisp.trimmed(), u"1,000"_s);
    EXPECT_EQ(table.Rows[5].KingakuDisp.trimmed(), u"5,000"_s);
    // This kind of aggregation leaves the overhead rows out: two rows remain of the six above.
    c.AggregationKind = 2;
    EXPECT_EQ(BuildPriceTable(c, &item).Rows.size(), 2u);
}

TEST(CalPPriceTable, PackageTablePlacesComponentsByNumberAndSkipsStrangers)
{
    TItems t;
    TSbtItem &package = t.Add(nullptr, u"CB001"_s, u"舗装工"_s, 2);
    TSbtItem &labour = t.Add(&package, u"R0001"_s, u"特殊作業員"_s);
    TSbtItem &material = t.Add(&package, u"Z0001"_s, u"アスファルト"_s);
    // A reference to the body of the package item, so everything written below lands where the
    // table reads it.
    TXMLTag &doc = package.Body;
    TXMLNode *data = doc.ForceNode(doc.ForceRoot(), {u"%blsp_data"_s});
    doc.WriteFloat(data, 5000, u"%sp_dmsttanka"_s);
    doc.WriteFloat(data, 40, u"%sp_droumukr"_s);
    // Appends one component block. Each call has to add a new node, because two blocks of the same
    // name stand side by side.
    auto block = [&](const QString &name, int no, const QString &code) {
        TXMLNode *b = doc.AddNode(data, {name});
        doc.WriteInteger(b, no, u"%sp_no"_s);
        doc.WriteString(b, code, u"%sp_cd"_s);
        doc.WriteFloat(b, 40, u"%sp_dcikkr"_s);
        doc.WriteFloat(b, 2000, u"%sp_dkin"_s);
    };
    // Each stray block fails on one point only. Number 7 carries the code of a real child, and
    // Z9999 has a number that is in range, so the two reasons for skipping are checked apart.
    block(u"%blsp_roumudata"_s, 1, u"R0001"_s);
    block(u"%blsp_roumudata"_s, 7, u"R0001"_s); // outside 1..6
    block(u"%blsp_zairyodata"_s, 1, u"Z0001"_s);
    block(u"%blsp_zairyodata"_s, 2, u"Z9999"_s); // no such child

    // Given a component, BuildTableFor picks the package layout of its parent, with the ratio as
    // the quantity heading.
    const TCalPPriceTable table = BuildTableFor(Context(t, 1), &labour);
    EXPECT_EQ(Names(table),
              (QStringList{u"標準単価"_s, u"労務構成比率"_s, u"特殊作業員"_s, u"アスファルト"_s}));
    EXPECT_EQ(table.SuryHeading, u"構成比率"_s);
    EXPECT_EQ(table.Rows[2].Item, &labour);
    EXPECT_EQ(table.Rows[3].Item, &material);
    EXPECT_EQ(table.Rows[2].KingakuDisp.trimmed(), u"2,000"_s);
    EXPECT_FALSE(table.Rows[2].SuryOpen);
    // Outside the cost calculation the two leading rows go and only the components remain.
    EXPECT_EQ(Names(BuildTableFor(Context(t, 0), &labour)),
              (QStringList{u"特殊作業員"_s, u"アスファルト"_s}));
    package.ISlt = 0;
    // The labour item is still selected; deselecting its package alone empties the table.
    EXPECT_TRUE(BuildTableFor(Context(t, 1), &labour).Rows.empty());
}

TEST(CalPHint, ItemHintsNameTheCorrectionsThatApply)
{
    TItems t;
    TSbtItem &labour = t.Add(nullptr, u"R0001"_s, u"普通作業員"_s);
    labour.Komk.RoumuHoseiRtu = 25;
    labour.Sub.mstymd = u"20260401"_s;
    TCalPHintFacts f;
    EXPECT_EQ(ItemHintText(f, labour, u"労務"_s, {}), u"歩掛コード：労務   労務一括割増率：25％"_s);
    // Only the revision flag changes here, and the date line appears with it. The date was already
    // set for the first check.
    f.Revised = true;
    EXPECT_EQ(ItemHintText(f, labour, u"労務"_s, {}),
              u"歩掛コード：労務   労務一括割増率：25％\r\n適用年月日：2026/04/01"_s);
    TSbtItem &misc = t.Add(nullptr, u"ZS1"_s, u"諸雑費"_s);
    // An empty last argument brings the request to enter a rate; a given one is shown as the rate
    // instead.
    EXPECT_EQ(ItemHintText({}, misc, u"X"_s, {}),
              u"歩掛コード：X   ※数量欄に諸雑費率(％)を入力してください。"_s);
    EXPECT_EQ(ItemHintText({}, misc, u"X"_s, u"3％"_s), u"歩掛コード：X   諸雑費率：3％"_s);
    TSbtItem &material = t.Add(nullptr, u"Z0001"_s, u"砕石"_s);
    EXPECT_EQ(ItemHintText({}, material, u"M"_s, {}), u"歩掛コード：M   材料補正係数：1"_s);
    TSbtItem &composite = t.Add(nullptr, u"C0001"_s, u"工"_s, 2);
    composite.Komk.Siki8Code = u"K123"_s;
    EXPECT_EQ(ItemHintText({}, composite, u"C"_s, {}), u"歩掛コード：C\r\n関連コード：K123"_s);
}

TEST(CalPHint, OverheadHintLinesAlignByBytes)
{
    TSbtItem header;
    header.Tanka[0][calcsheets::dvHeadTaisyoIJ] = 1234567;
    header.Tanka[0][calcsheets::dvHeadRitsuI] = 10.5L;
    const QStringList lines = OverheadHintText(2, u"一般管理費"_s, header).split(u"\r\n"_s);
    ASSERT_EQ(lines.size(), 5);
    // Labels fill 18 bytes, values 16 bytes right-aligned (decimals lined up), then the unit.
    for (const QString &line : lines)
        EXPECT_EQ(Cp932Length(line.left(line.size() - 1)), 18 + 2 + 16) << line.toStdString();
    // 工事原価 takes 8 bytes and 10 blanks, 一般管理費率 12 bytes and 6 blanks: both make 18. The bar adds 2
    // and the value 16; the one-character unit is cut off before measuring.
    EXPECT_TRUE(lines[0].startsWith(u"工事原価          │"_s));
    EXPECT_EQ(lines[0].mid(lines[0].indexOf(u'│') + 1).simplified(), u"1,234,567 円"_s);
    EXPECT_EQ(lines[3].mid(lines[3].indexOf(u'│') + 1).simplified(), u"10.5 ％"_s);
    EXPECT_TRUE(lines[3].startsWith(u"一般管理費率      │"_s));
}
