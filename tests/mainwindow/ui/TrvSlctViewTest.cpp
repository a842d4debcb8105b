// The output-selection tree and its tick list driven by clicks: a click on a node's tick box
// ticks its subtree and lists its sheets, a click on a sheet's tick box settles the node's
// tick, a click on a caption only lists the sheets, and with ticking off nothing changes.
#include "mainwindow/ui/TrvSlctView.h"
#include "GuiWait.h"
#include "database/DbZQ.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace zq;

namespace {

std::unique_ptr<TTrObj> Obj(qint16 level, const char *name, int group = 0, quint8 picked = 1)
{
    auto r = NewTrObj(level);
    r->TrNam = QString::fromUtf8(name);
    r->TrGrp = group;
    r->TrISlt = picked;
    r->TrMrk = 0;
    return r;
}

// The first point of a node's row that the view places at Where.
QPoint PointAt(TTrvSlctView &view, TVstNode *node, TVstHitPosition where)
{
    const QRect r = view.visualRect(view.TreeNodeOf(node));
    for (int x = r.left(); x < r.right(); ++x)
        if (view.GetHitTestInfoAt(QPoint(x, r.center().y())).Position == where)
            return QPoint(x + 2, r.center().y());
    ADD_FAILURE() << "no such place on " << node->Text().toStdString();
    return r.center();
}

TEST(TrvSlctPane, ClicksTickNodesAndSheets)
{
    TDbZQ db;
    TVstTree designTree;
    TVstDisp design(designTree, db);
    TVstNode *root = design.InsertNode(nullptr, 4, Obj(-1, "河川改修（第０回）"));
    AddLsObj(*design.Record(root), 0x111000);
    AddLsObj(*design.Record(root), 0x114000);
    TVstNode *l0 = design.InsertNode(root, 4, Obj(0, "河川"));
    TVstNode *l1 = design.InsertNode(l0, 4, Obj(1, "築堤工事"));
    AddLsObj(*design.Record(l1), 0x112000);
    TVstNode *l2 = design.InsertNode(l1, 4, Obj(2, "盛土工"));
    TVstNode *l3 = design.InsertNode(l2, 4, Obj(3, "路体盛土", 0x30000));
    TTrObj &general = *design.Record(l3);
    AddLsObj(general, 0x112000);
    AddLsObj(general, 0x431000);
    AddLsObj(general, 0x491000);
    TVstNode *item = design.InsertNode(l3, 4, Obj(4, "敷均し締固め", 0x40000));
    AddLsObj(*design.Record(item), 0x4A1000);
    design.RefreshNode(item);
    design.InsertNode(l3, 4, Obj(4, "法面整形", 0, 0));
    design.InsertNode(l1, 4, Obj(2, "掘削工"));

    TTrvSlctPane pane;
    pane.resize(900, 420);
    pane.Rebuild(design);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    TTrvSlctView &tree = pane.TreeView();
    TTrvSlct &slct = pane.Slct();
    TVstNode *sRoot = tree.GetFirst();
    TVstNode *sL0 = sRoot->GetFirstChild();
    ASSERT_TRUE(tree.visualRect(tree.TreeNodeOf(sL0)).isValid());

    // Ticking 河川 ticks everything below it and shows it all.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      PointAt(tree, sL0, TVstHitPosition::StateImage));
    EXPECT_EQ(slct.Record(sL0)->TrWSlt, 1);
    EXPECT_EQ(general.TrWSlt, 1);
    EXPECT_EQ((*general.LsList)[0]->LsWSlt, 0); // inner cover
    EXPECT_EQ((*general.LsList)[1]->LsWSlt, 1);
    EXPECT_EQ(design.Record(item)->TrWSlt, 1);
    EXPECT_EQ(design.Record(root)->TrWSlt, 0);
    EXPECT_EQ(pane.ShownNode(), sL0);
    TVstNode *sL3 = sL0->GetFirstChild()->GetFirstChild()->GetFirstChild();
    ASSERT_EQ(slct.Record(sL3), &general);
    EXPECT_TRUE(tree.IsFullyVisible(sL3->GetFirstChild()));

    // A click on a caption lists that node's sheets.
    QApplication::processEvents();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      PointAt(tree, sL3, TVstHitPosition::Label));
    ASSERT_TRUE(zqtest::WaitUntil([&] { return pane.ShownNode() == sL3; }));
    ASSERT_EQ(pane.List().Count(), 3);
    EXPECT_EQ(pane.List().StateIndex(0), 0);

    // Unticking one of its two sheets leaves the node partly ticked; the inner cover does not
    // react.
    TLsvSlctView &list = pane.ListView();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.TickRect(2).center());
    EXPECT_EQ((*general.LsList)[2]->LsWSlt, 0);
    EXPECT_EQ(general.TrWSlt, 2);
    EXPECT_EQ(sL3->StateIndex(), 3);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.TickRect(0).center());
    EXPECT_EQ((*general.LsList)[0]->LsWSlt, 0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.TickRect(1).center());
    EXPECT_EQ(general.TrWSlt, 0);
    // A press on the caption of a row ticks nothing.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(pane.List().index(1, 1)).center());
    EXPECT_EQ((*general.LsList)[1]->LsWSlt, 0);

    if (const QByteArray dir = qgetenv("ZQ_SCREENSHOT_DIR"); !dir.isEmpty())
        pane.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/selection-tree.png"));

    // With ticking off the boxes are only shown.
    pane.SetTicking(false);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      PointAt(tree, sRoot, TVstHitPosition::StateImage));
    EXPECT_EQ(design.Record(root)->TrWSlt, 0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.TickRect(1).center());
    EXPECT_EQ((*general.LsList)[1]->LsWSlt, 0);

    // Rebuilding clears the ticks and the list.
    pane.SetTicking(true);
    pane.Rebuild(design);
    EXPECT_EQ(pane.List().Count(), 0);
    EXPECT_EQ(pane.ShownNode(), nullptr);
    EXPECT_EQ(design.Record(item)->TrWSlt, 0);
}

} // namespace
