#include "calcsheets/ReferenceLines.h"
#include "ZqTest.h"
#include "calcsheets/RowList.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

namespace {

QStringList Shown(const TRefViewLines &view)
{
    QStringList out;
    for (const TRefViewItem &item : view.Items)
        out << (item.Object ? u"[obj]"_s : (item.Old ? u"-"_s : u""_s) + item.Text);
    return out;
}

} // namespace

// Without old rows the view is exactly the item's lines and objects; a changed old line stands
// in red beside its counterpart (before it or after it by the number position), an unchanged
// one is not shown, and the caret's line is found.
TEST(ReferenceLines, OldLinesStandBesideTheirCounterparts)
{
    TObjList objects(nullptr, 1);
    TRowList rows;
    rows.AddRow(rkFormula)->Lines = QStringList{u"1 = a"_s, u"a * 2 = b"_s};
    TRowItem *frame = rows.AddRow(rkPageBreak);
    frame->Object = objects.AddObject(rkPageBreak, false);
    rows.AddRow(rkFormula)->Lines = QStringList{u"b + 1 = c"_s};

    TRefViewLines plain = ReferenceLines(rows, nullptr, true, 3);
    EXPECT_EQ(Shown(plain), (QStringList{u"1 = a"_s, u"a * 2 = b"_s, u"[obj]"_s, u"b + 1 = c"_s}));
    EXPECT_EQ(plain.CaretItem, 3);
    EXPECT_EQ(ReferenceLines(rows, nullptr, true, 40).CaretItem, 3);
    EXPECT_EQ(ReferenceLines(TRowList(), nullptr, true, 0).CaretItem, -1);

    TRowList old;
    old.AddRow(rkFormula)->Lines = QStringList{u"1 = a"_s, u"a * 3 = b"_s};
    old.AddRow(rkPageBreak);
    old.AddRow(rkFormula)->Lines = QStringList{u"b + 1 = c"_s};
    EXPECT_EQ(
        Shown(ReferenceLines(rows, &old, true, 0)),
        (QStringList{u"1 = a"_s, u"-a * 3 = b"_s, u"a * 2 = b"_s, u"[obj]"_s, u"b + 1 = c"_s}));
    const TRefViewLines after = ReferenceLines(rows, &old, false, 1);
    EXPECT_EQ(Shown(after), (QStringList{u"1 = a"_s, u"a * 2 = b"_s, u"-a * 3 = b"_s, u"[obj]"_s,
                                         u"b + 1 = c"_s}));
    EXPECT_EQ(after.CaretItem, 1);
    EXPECT_TRUE(after.Items[2].Old);
}
