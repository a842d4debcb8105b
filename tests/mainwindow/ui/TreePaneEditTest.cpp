// The tree and sheet list side by side: nodes dragged inside the tree (which drops the level
// rules accept, the drop mark, what a move or a copy by dropping leaves in the work's tables) and
// a general sheet pasted onto a node whose items differ, through the sub-item copy dialog.
#include "../TreeWorkFixture.h"
#include "GuiWait.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "sheetgrid/ui/FrmCopyWizG.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace zq;
using namespace zqtest;

namespace {

class TreePaneEditTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return pane.Disp(); }
    void SetUp() override
    {
        TreeWorkTest::SetUp();
        if (HasFatalFailure())
            return;
        Tree().SetNodeDragDrop(true);
        BuildWork(work);
        ASSERT_NO_FATAL_FAILURE(Load());
        View().ExpandNode(View().FirstNode(), true);
        // The loaded tree's own maintenance, so that only the edits change the tables.
        for (qint32 no : {9, 12, 4})
            View().UpdateParentFlags(TVstDisp::HandleOf(Node(no)));
        for (qint32 no : {2, 3})
            View().RecalcAfterEdit(Node(no), 10, nullptr);
        for (qint32 no : {8, 4})
            db.RefreshIncompleteMarks(View(), TVstDisp::HandleOf(Node(no)),
                                      View().GetSyukeiLs(Node(no)), nullptr, false);
        recalcs.runs.clear();
        pane.resize(700, 500);
        pane.show();
        QApplication::setActiveWindow(&pane);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
        Tree().setFocus();
        ASSERT_TRUE(WaitUntil([&] { return Tree().hasFocus(); }));
    }
    TVstDispView &Tree() { return pane.TreeView(); }
    QWidget *Port() { return Tree().viewport(); }
    // A point on Node's row that drops above, on or below it.
    QPoint At(qint32 no, TDropMode mode)
    {
        const QRect r = Tree().visualRect(Tree().TreeNodeOf(Node(no)));
        const int y = mode == dmAbove   ? r.top() + 1
                      : mode == dmBelow ? r.bottom() - 1
                                        : r.center().y();
        return QPoint(r.left() + 8, y);
    }
    // The selection dragged over Point: whether the view accepts a drop there.
    bool DragOver(const QPoint &point, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        data.reset(Tree().NodeDragData());
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                              keys);
        QApplication::sendEvent(Port(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                            keys);
        QApplication::sendEvent(Port(), &move);
        return move.isAccepted();
    }
    // Drags the selection to Point and lets go; the drop runs once the drag has ended.
    void Drop(const QPoint &point, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        DragOver(point, keys);
        QSignalSpy dropped(&Tree(), &TVstDispView::NodesDropped);
        QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, keys);
        QApplication::sendEvent(Port(), &drop);
        ASSERT_TRUE(drop.isAccepted());
        ASSERT_TRUE(WaitUntil([&] { return dropped.count() == 1; }));
    }

    TTreeSheetPane pane{db};
    std::unique_ptr<QMimeData> data;
};

TEST_P(TreePaneEditTest, LevelRulesDecideWhereTheSelectionMayDrop)
{
    const QColor silver(0xC0, 0xC0, 0xC0);
    const QColor highlight = Tree().palette().color(QPalette::Highlight);
    const struct
    {
        std::initializer_list<qint32> dragged;
        qint32 target;
        TDropMode mode;
        bool accepted;
    } cases[] = {
        {{9}, 8, dmOnNode, true}, // a 種別 on a 工種: as its child
        {{9}, 8, dmAbove, false}, // beside a 工種: refused, silver mark
        {{9}, 8, dmBelow, false},       {{9}, 12, dmAbove, true}, // beside another 種別
        {{9}, 7, dmBelow, true},                                  // also under another 工種
        {{9}, 12, dmOnNode, true},  // on a node of its own level: before it
        {{9}, 2, dmOnNode, false},  // two levels up
        {{9}, 10, dmOnNode, false}, // on a deeper node
        {{10, 11}, 14, dmOnNode, true}, {{10, 11}, 13, dmBelow, true},
        {{10, 11}, 12, dmAbove, false}, {{4}, 1, dmOnNode, false},
        {{8, 4}, 2, dmOnNode, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << *c.dragged.begin() << " to " << c.target << " mode " << c.mode);
        Select(c.dragged);
        EXPECT_EQ(DragOver(At(c.target, c.mode)), c.accepted);
        EXPECT_EQ(Tree().DropTargetNode(), Node(c.target));
        EXPECT_EQ(Tree().DropMode(), c.mode);
        // A line beside the node is drawn either way, highlighted only where allowed; a drop on
        // the node shows its frame only where allowed.
        EXPECT_EQ(Tree().DropMarkShown(), c.mode != dmOnNode || c.accepted);
        if (c.mode != dmOnNode) {
            EXPECT_EQ(Tree().DropMarkColor(), c.accepted ? highlight : silver);
        }
        QDragLeaveEvent leave;
        QApplication::sendEvent(Port(), &leave);
        EXPECT_FALSE(Tree().DropMarkShown());
    }
    // A refused drop reaches no paste; nothing moved.
    const QStringList before = Dump(work);
    Select({9});
    DragOver(At(8, dmAbove));
    QDropEvent drop(At(8, dmAbove), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Port(), &drop);
    RunEvents(20);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(Children(8), (QStringList{QStringLiteral("ブロック積"), QStringLiteral("石積"),
                                        QStringLiteral("土工")}));
    EXPECT_TRUE(Changed(before).isEmpty());
}

TEST_P(TreePaneEditTest, OnlyNodesBelowTheWorksMayBeDraggedAndOnlyToThisTree)
{
    const struct
    {
        std::initializer_list<qint32> selected;
        bool allowed;
    } cases[] = {{{1}, false}, {{2}, true}, {{10, 11}, true}, {{13}, true}};
    for (const auto &c : cases) {
        Select(c.selected);
        EXPECT_EQ(Tree().DragAllowed(), c.allowed) << *c.selected.begin();
    }
    View().Tree().SelectNodes({View().FirstNode()}, true, false); // the design's own node
    EXPECT_FALSE(Tree().DragAllowed());
    // Another tree's drag, or another program's data, is not taken.
    TTreeSheetPane other(db);
    Select({9});
    std::unique_ptr<QMimeData> foreign(other.TreeView().NodeDragData());
    QDragEnterEvent enter(At(12, dmAbove), Qt::MoveAction, foreign.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(Port(), &enter);
    QDragMoveEvent move(At(12, dmAbove), Qt::MoveAction, foreign.get(), Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(Port(), &move);
    EXPECT_FALSE(move.isAccepted());
    EXPECT_FALSE(Tree().DropMarkShown());
}

TEST_P(TreePaneEditTest, DropMovesThroughCutAndPasteAndDraggingBackRestoresTheTables)
{
    const QStringList before = Dump(work);
    // 土工 with its item dropped on 盛土工: its last child, its rows re-parented.
    Select({12});
    ASSERT_NO_FATAL_FAILURE(Drop(At(4, dmOnNode)));
    EXPECT_EQ(Children(4), (QStringList{QStringLiteral("盛土"), QStringLiteral("土工")}));
    EXPECT_EQ(Children(8), (QStringList{QStringLiteral("ブロック積"), QStringLiteral("石積")}));
    EXPECT_EQ(Field(12, trwPARENTNO), 4);
    EXPECT_EQ(Field(12, trwTREEORDER), 1);
    EXPECT_EQ(Field(13, trwPARENTNO), 12);
    EXPECT_EQ(View().Tree().GetFirstSelected(), Node(12));
    EXPECT_FALSE(View().IsCut(Node(12)));
    EXPECT_FALSE(View().MainClipboard().HasItems());
    // Dragged back below 石積, the tables are as they were.
    Select({12});
    ASSERT_NO_FATAL_FAILURE(Drop(At(14, dmBelow)));
    EXPECT_EQ(Children(8), (QStringList{QStringLiteral("ブロック積"), QStringLiteral("石積"),
                                        QStringLiteral("土工")}));
    EXPECT_EQ(Changed(before), QStringList());
    // A node dropped on itself stays where it is, with the paste's message.
    Select({14});
    ASSERT_NO_FATAL_FAILURE(Drop(At(14, dmAbove)));
    EXPECT_EQ(LastShown(), QStringLiteral("\"石積\" は \"石積\" に移動する事は出来ません。"));
    EXPECT_EQ(Changed(before), QStringList());
}

TEST_P(TreePaneEditTest, CtrlDropCopiesRightAfterTheTargetAndUndoOfTheirDeletionRestoresThem)
{
    const qsizetype rows = Rows<TTblTRW>(work).size();
    Select({14, 12});
    ASSERT_NO_FATAL_FAILURE(Drop(At(7, dmBelow), Qt::ControlModifier));
    ASSERT_EQ(Children(4), (QStringList{QStringLiteral("盛土"), QStringLiteral("石積"),
                                        QStringLiteral("土工")}));
    // The sources stayed; the copies have new rows in order after 盛土, 土工's item with them.
    EXPECT_EQ(Children(8), (QStringList{QStringLiteral("ブロック積"), QStringLiteral("石積"),
                                        QStringLiteral("土工")}));
    TVstNode *stone = Node(4)->Child(1);
    TVstNode *earth = Node(4)->Child(2);
    const TTrObj &s = *View().Record(stone);
    const TTrObj &e = *View().Record(earth);
    EXPECT_GT(s.TrNo, 14);
    EXPECT_EQ(Field(s.TrNo, trwPARENTNO), 4);
    EXPECT_EQ(Field(s.TrNo, trwTREEORDER), 1);
    EXPECT_EQ(Field(e.TrNo, trwTREEORDER), 2);
    ASSERT_EQ(earth->ChildCount(), 1);
    EXPECT_EQ(Field(View().Record(earth->Child(0))->TrNo, trwPARENTNO), e.TrNo);
    EXPECT_EQ(Rows<TTblTRW>(work).size(), rows + 3);
    EXPECT_EQ(View().Tree().GetSelectedCount(), 2);
    // Deleting the copies and undoing that gives the tables of the copy back exactly (the
    // copies shown expanded, as their rows say).
    View().ExpandNode(Node(4), true);
    const QStringList copied = Dump(work);
    script->answers = {MsgAnswer::Yes};
    ASSERT_TRUE(View().PrepareDelete(false));
    View().DeleteSelection(false);
    EXPECT_EQ(Children(4), (QStringList{QStringLiteral("盛土")}));
    View().Undo();
    EXPECT_EQ(Children(4), (QStringList{QStringLiteral("盛土"), QStringLiteral("石積"),
                                        QStringLiteral("土工")}));
    EXPECT_EQ(Changed(copied), QStringList());
}

TEST_P(TreePaneEditTest, GeneralSheetOntoANodeWithOtherItemsGoesThroughTheCopyDialog)
{
    TLsvDisp &list = pane.List();
    // 計算A of ブロック積 (items 基礎, 天端) copied onto 石積, which has no items.
    const auto copySheet = [&] {
        Select({9});
        list.ShowNodeSheets(Node(9));
        for (int i = 0; i < list.Count(); ++i)
            list.SetSelected(i, list.Sheet(i)->LsNam == QStringLiteral("計算A"));
        ASSERT_TRUE(list.CopySelection());
        Select({14});
    };
    // Answers the dialog once it is up; what it showed is kept.
    std::vector<QString> shown;
    const auto answer = [&](bool ok) {
        auto *poll = new QTimer(&pane);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, &shown, ok] {
            auto *wizard = qobject_cast<TFrmCopyWizG *>(QApplication::activeModalWidget());
            if (!wizard || !wizard->isVisible())
                return;
            poll->deleteLater();
            poll->stop();
            shown.push_back(wizard->windowTitle());
            (ok ? wizard->BtnOK : wizard->BtnCancel)->click();
        });
        poll->start(20);
    };
    const QStringList before = Dump(work);
    ASSERT_NO_FATAL_FAILURE(copySheet());
    answer(false);
    list.PasteClipboard(Node(14), false);
    ASSERT_EQ(shown, std::vector<QString>{QStringLiteral("複写する細別の選択")});
    // Cancelled: nothing was written.
    EXPECT_EQ(Changed(before), QStringList());
    EXPECT_TRUE(Children(14).isEmpty());

    ASSERT_NO_FATAL_FAILURE(copySheet());
    answer(true);
    list.PasteClipboard(Node(14), false);
    ASSERT_EQ(shown.size(), 2u);
    // The picked-up items came along as new items of 石積, the sheet with its rows.
    EXPECT_EQ(Children(14), (QStringList{QStringLiteral("基礎"), QStringLiteral("天端")}));
    EXPECT_EQ(WorkTable<TTblTRW>(work)->CountRecords(
                  QStringLiteral("PARENTNO = ? AND DELCOUNT = 0"), {14}),
              2);
    const TLsObjOwnList &sheets = *View().Record(Node(14))->LsList;
    ASSERT_EQ(sheets.Count(), 2);
    qint32 copied = -1;
    for (int i = 0; i < sheets.Count(); ++i)
        if (sheets[i]->LsNam == QStringLiteral("計算A"))
            copied = sheets[i]->LsNo;
    ASSERT_NE(copied, -1);
    EXPECT_NE(copied, 90);
    EXPECT_EQ(WorkTable<TTblCLW>(work)->CountRecords(QStringLiteral("SUMLISTNO = ?"), {copied}), 2);
}

ZQ_DB_TEST_SUITE(TreePaneEditTest);

} // namespace
