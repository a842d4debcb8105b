// Tree and sheet list side by side, driven by clicks: a click on a node fills the list with its
// sheets, a click on a list row selects that sheet in the model, captions are not clipped.
#include "GuiWait.h"
#include "database/DbZQ.h"
#include "mainwindow/ui/TreeSheetViews.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// Makes a record that belongs to no tree yet; InsertNode takes it over through the unique_ptr.
// Only a name and a level are needed: kika stays empty, the group 0 and the picked flag 1 unless a
// test says otherwise.
std::unique_ptr<TTrObj> Obj(qint16 level, const char *name, const char *kika = "", int group = 0,
                            quint8 picked = 1)
{
    auto r = NewTrObj(level);
    r->TrNam = QString::fromUtf8(name);
    r->TrKika = QString::fromUtf8(kika);
    r->TrGrp = group;
    r->TrISlt = picked;
    r->TrMrk = 0;
    return r;
}

// Adds the sheet to the node's own list and returns it. The test drops the pointer, since name and
// marks are already set here.
TLsObj *Sheet(TTrObj &node, int kind, const char *name, quint8 marks = 0)
{
    TLsObj *s = AddLsObj(node, kind);
    s->LsNam = QString::fromUtf8(name);
    s->LsMrk = marks;
    return s;
}

TEST(TreeSheetPane, ClicksFillTheListAndSelectItsRows)
{
    TDbZQ db;
    TTreeSheetPane pane(db);
    pane.resize(900, 420);
    TVstDisp &disp = pane.Disp();
    TVstNode *root = disp.InsertNode(nullptr, 4, Obj(-1, "河川改修（第０回）"));
    Sheet(*disp.Record(root), 0x111000, "表紙");
    Sheet(*disp.Record(root), 0x222000, "設計数量総括表");
    TVstNode *l0 = disp.InsertNode(root, 4, Obj(0, "河川"));
    TVstNode *l1 = disp.InsertNode(l0, 4, Obj(1, "築堤工事"));
    TVstNode *l2 = disp.InsertNode(l1, 4, Obj(2, "盛土工", "ＤＩＤ区間外"));
    TVstNode *l3 = disp.InsertNode(l2, 4, Obj(3, "路体盛土", "", 0x30000));
    TTrObj &general = *disp.Record(l3);
    Sheet(general, 0x112000, "中表紙");
    Sheet(general, 0x431000, "盛土量計算", 4);
    Sheet(general, 0x330000, "数量集計表");
    TVstNode *item = disp.InsertNode(l3, 4, Obj(4, "敷均し締固め", "", 0x40000));
    Sheet(*disp.Record(item), 0x4A1000, "代価表");
    Sheet(*disp.Record(item), 0x441000, "平均断面法", 4);
    // Both sheets went into the record after its node was inserted, so the node has to be brought
    // up to date.
    disp.RefreshNode(item);
    disp.InsertNode(l3, 4, Obj(4, "法面整形", "", 0, 0));
    disp.InsertNode(l1, 4, Obj(2, "掘削工"));
    disp.ExpandNode(root, true);
    pane.show();
    // Row rectangles and clicks need a window that is really on screen, so nothing is measured
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));

    TVstDispView &tree = pane.TreeView();
    // A click on a node's image (clicks beside the text leave the selection alone).
    const auto onNode = [&](TVstNode *node) {
        const QRect r = tree.visualRect(tree.TreeNodeOf(node));
        return QPoint(r.left() + 12, r.center().y());
    };
    // A row under a collapsed parent has no valid rectangle; this shows that expanding the root
    // opened the tree down to l3.
    ASSERT_TRUE(tree.visualRect(tree.TreeNodeOf(l3)).isValid());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, onNode(l3));
    ASSERT_TRUE(zqtest::WaitUntil([&] { return pane.List().Count() == 3; }));
    EXPECT_EQ(pane.List().Caption(1), QStringLiteral("盛土量計算"));
    // The sheet made with marks 4 shows state image 5.
    EXPECT_EQ(pane.List().StateIndex(1), 5);

    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, onNode(item));
    // The count was already 3 after the click on l3, so it can't tell the old list from the new
    // one. The kind of the first sheet does: 0x4A1000 belongs to the item. Its two own sheets come
    // first, then one of the parent's three.
    ASSERT_TRUE(zqtest::WaitUntil(
        [&] { return pane.List().Count() == 3 && pane.List().Sheet(0)->LsTyp == 0x4A1000; }));
    EXPECT_EQ(pane.List().Caption(2), QStringLiteral("盛土量計算")); // the parent's general sheet
    TLsvDispView &list = pane.ListView();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(pane.List().index(1, 0)).center());
    EXPECT_EQ(pane.List().SelectedCount(), 1);
    EXPECT_TRUE(pane.List().Item(1).Selected);

    // Every caption fits its column.
    for (int row = 0; row < pane.List().Count(); ++row) {
        const QString text = pane.List().Caption(row);
        EXPECT_GE(list.columnWidth(0), list.fontMetrics().horizontalAdvance(text) + 32) << row;
    }
    // Without the variable, or with an empty one, no picture is written.
    if (const QByteArray dir = qgetenv("ZQ_SCREENSHOT_DIR"); !dir.isEmpty())
        pane.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/tree-sheets.png"));
}

} // namespace
