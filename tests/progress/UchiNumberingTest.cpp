// The breakdown sheets of the progress-quantity table: numbered per top node in grid order, a
// common temporary works node continuing the numbering of the node before it.
#include "ZqTest.h"

#include "controls/TrNodeRules.h"
#include "controls/VstNodes.h"
#include "progress/DekidakaSheet.h"
#include "progress/UchiNumbering.h"
#include <gtest/gtest.h>

namespace zqtest {

using namespace zq;
using namespace zq::progress;
using namespace Qt::StringLiterals;

namespace {

// A tree of records owned by the test and the rows of its nodes in tree order.
class NumberingTree
{
public:
    TVstNode *Add(TVstNode *parent, qint32 no, qint16 level, const QString &name = QString())
    {
        auto obj = NewTrObj(level);
        obj->TrNo = no;
        obj->TrNam = name;
        TVstNode *node = tree.InsertNode(parent, name, amAddChildLast, TVstData(obj.get()));
        objs.push_back(std::move(obj));
        if (level >= 1) {
            auto row = NewRow();
            row->ItemNo = no;
            row->Level = level;
            rows.push_back({node, row.get()});
            records.push_back(std::move(row));
        }
        return node;
    }
    // Top node Name with a 細別 (number No) of Uchi 内訳 rows.
    TVstNode *Top(qint32 no, const QString &name) { return Add(nullptr, no, 0, name); }
    void Item(TVstNode *parent, qint32 no, int uchi)
    {
        TVstNode *item = Add(Add(parent, no + 100, 3), no, 4);
        for (int i = 1; i <= uchi; ++i)
            Add(item, no * 10 + i, 5);
    }
    TSBObj &Row(qint32 level, qint32 no)
    {
        for (const TUchiRowRef &r : rows)
            if (r.Obj->Level == level && r.Obj->ItemNo == no)
                return *r.Obj;
        ADD_FAILURE() << no;
        return *rows.front().Obj;
    }
    // "number:細別" of each breakdown sheet in list order.
    static QStringList Sheets(const TUchiNumbering &n)
    {
        QStringList out;
        for (int i = 0; i < n.UchiNoList.Count(); ++i)
            out << u"%1.%2:%3"_s.arg(n.UchiNoList[i].PTrSeq)
                       .arg(n.UchiNoList[i].UchiNo)
                       .arg(n.UchiNoList[i].SBRow->ItemNo);
        return out;
    }
    TVstNodes tree;
    std::vector<std::unique_ptr<TTrObj>> objs;
    std::vector<std::unique_ptr<TSBObj>> records;
    std::vector<TUchiRowRef> rows;
};

} // namespace

TEST(UchiNumberingTest, NumbersRunPerTopNodeInGridOrder)
{
    NumberingTree t;
    TVstNode *a = t.Top(1, u"A工事"_s);
    t.Item(a, 2, 2);
    t.Item(a, 3, 0); // no 内訳 rows: no sheet
    t.Item(a, 4, 1);
    TVstNode *common = t.Top(5, u"共通仮設費"_s);
    t.Item(common, 6, 1);
    TVstNode *b = t.Top(7, u"B工事"_s);
    t.Item(b, 8, 3);

    TUchiNumbering n;
    n.Number(t.rows);
    // 共通仮設費 continues A's numbers; B starts again at 1.
    EXPECT_EQ(NumberingTree::Sheets(n),
              (QStringList{u"1.1:2"_s, u"1.2:4"_s, u"1.3:6"_s, u"2.1:8"_s}));
    EXPECT_EQ(n.PTrNoList.Count(), 2);
    EXPECT_EQ(t.Row(4, 6).PTrNo, 1);
    EXPECT_EQ(t.Row(4, 8).PTrNo, 7);
    EXPECT_EQ(n.UchiNoOf(t.Row(4, 3)), 0);
    EXPECT_EQ(n.UchiNoOf(t.Row(4, 8)), 1);
    const TUchiSBItem *item = n.UchiSBList.FindRow(t.Row(4, 2));
    ASSERT_NE(item, nullptr);
    // The 内訳 rows in grid order, then the total line; a sheet lists the same rows.
    EXPECT_EQ(item->Rows, (std::vector<const TSBObj *>{&t.Row(5, 21), &t.Row(5, 22), nullptr}));
    EXPECT_EQ(n.UchiSBList.FindRow(t.Row(4, 3))->Rows, (std::vector<const TSBObj *>{nullptr}));
    EXPECT_EQ(n.UchiNoList[0].Rows, &item->Rows);
    EXPECT_EQ(n.UchiNoList[0].Key, UchiSheetKey(*item));

    // A second run gives the same lists.
    n.Number(t.rows);
    EXPECT_EQ(NumberingTree::Sheets(n),
              (QStringList{u"1.1:2"_s, u"1.2:4"_s, u"1.3:6"_s, u"2.1:8"_s}));
    EXPECT_EQ(n.UchiSBList.FindRow(t.Row(4, 2))->Rows.size(), 3u);
}

TEST(UchiNumberingTest, CaptionsAndKeys)
{
    EXPECT_EQ(UchiSheetCaptionNo(12), u"第１２号内訳書"_s);
    EXPECT_EQ(UchiSheetCaptionNo(2), u"第２号内訳書"_s);
    TSBObj a, b;
    a.ItemNo = 5;
    b.ItemNo = 6;
    TUchiSBItem ia, ib;
    ia.Row = &a;
    ib.Row = &b;
    EXPECT_EQ(UchiSheetKey(ia).size(), 32);
    EXPECT_NE(UchiSheetKey(ia), UchiSheetKey(ib));
    EXPECT_EQ(PTrNoOfNode(nullptr), 0);
}

} // namespace zqtest
