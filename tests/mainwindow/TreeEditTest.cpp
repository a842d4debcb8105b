// Cut, copy, paste, deletion and undo of tree nodes on a work's tables, and the clipboard
// payloads that carry copies between works.
#include "TreeWorkFixture.h"

#include "controls/VstNodes.h"
#include "database/DbTblTool.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/LsvDisp.h"
#include "mainwindow/TreeClipboard.h"
#include "mainwindow/VstDisp.h"

#include <QRegularExpression>

using namespace zq;
using namespace zqtest;

namespace {

TEST(TreeClipboard, PayloadsRoundTripAndBadOnesAreRefused)
{
    TClipPayload p;
    p.WorkId = QStringLiteral("0042");
    p.Entries = {{7, 2, 70}, {3, 2, 31}, {7, 2, 71}};
    const QByteArray bytes = EncodeClipPayload(TClipFormat::Keisansho, p);
    EXPECT_TRUE(bytes.startsWith("PXML"));
    const TClipPayload back = DecodeClipPayload(TClipFormat::Keisansho, bytes);
    EXPECT_EQ(back.WorkId, p.WorkId);
    ASSERT_EQ(back.Entries.size(), 3u);
    EXPECT_EQ(back.Entries[2].LsNo, 71);
    EXPECT_EQ(back.Entries[1].TrNo, 3);
    // The document: one table, one data element per entry, the list's ID.
    TXMLTag doc;
    doc.LoadFromBytes(bytes);
    EXPECT_EQ(doc.ReadAttrString(doc.FindRoot(), QStringLiteral("ID")), QStringLiteral("lsv"));
    EXPECT_EQ(doc.CountNodes(doc.FindRoot(), QStringLiteral("data")), 3);
    EXPECT_EQ(doc.CountNodes(doc.FindRoot(), QStringLiteral("table")), 1);

    const auto plain = [](const QString &work, const QString &data) {
        return QStringLiteral("<ROOT ID=\"trv\"><table><WorkID>%1</WorkID></table>%2</ROOT>")
            .arg(work, data)
            .toUtf8();
    };
    const QString one = QStringLiteral("<data><TrNo>5</TrNo><TrLvl>3</TrLvl></data>");
    // Plain XML without the container is read as well.
    EXPECT_EQ(DecodeClipPayload(TClipFormat::Taikei, plain(QStringLiteral("0001"), one))
                  .Entries.front()
                  .TrNo,
              5);
    QByteArray huge("PXML\0\0\0\0", 8);
    for (int i = 0; i < 8; ++i)
        huge.append(char(0x7F));
    huge.append("xxxx");
    QString many;
    for (int i = 0; i <= kMaxClipEntries; ++i)
        many += one;
    const struct
    {
        const char *why;
        QByteArray bytes;
    } bad[] = {
        {"empty", QByteArray()},
        {"not XML", QByteArray("clipboard text")},
        {"claims 9 EB inflated", huge},
        {"over a megabyte", QByteArray(kMaxClipPayloadBytes + 1, ' ')},
        {"work of two digits", plain(QStringLiteral("12"), one)},
        {"work of letters", plain(QStringLiteral("ab12"), one)},
        {"work of five digits", plain(QStringLiteral("01234"), one)},
        {"path as work", plain(QStringLiteral("../0"), one)},
        {"no table", QByteArray("<ROOT><data><TrNo>1</TrNo></data></ROOT>")},
        {"number not decimal",
         plain(QStringLiteral("0001"), QStringLiteral("<data><TrNo>0x10</TrNo></data>"))},
        {"number too large",
         plain(QStringLiteral("0001"), QStringLiteral("<data><TrNo>99999999999</TrNo></data>"))},
        {"no number", plain(QStringLiteral("0001"), QStringLiteral("<data></data>"))},
        {"too many entries", plain(QStringLiteral("0001"), many)},
    };
    for (const auto &c : bad)
        EXPECT_THROW(DecodeClipPayload(TClipFormat::Taikei, c.bytes), EClipPayloadError) << c.why;
    // A sheet payload needs its sheet numbers.
    EXPECT_THROW(DecodeClipPayload(TClipFormat::Keisansho, plain(QStringLiteral("0001"), one)),
                 EClipPayloadError);
}

class TreeEditTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        TreeWorkTest::SetUp();
        disp.LinkListView(&list);
        list.LinkTree(&disp);
    }

    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    TLsvDisp list;
};

TEST_P(TreeEditTest, CutAndCopyRefuseOnlyTheSelectedNodesThemselves)
{
    BuildWork(work);
    ASSERT_NO_FATAL_FAILURE(Load());
    const struct
    {
        std::initializer_list<qint32> nodes;
        bool cut;
        const char *message; // empty: allowed
    } cases[] = {
        {{6}, true, "\"更新済\"は更新済みのため切り取りすることは出来ません。"},
        {{5}, true, "\"標準工\"は標準体系のため切り取りすることは出来ません。"},
        {{3}, true, ""}, // its child is a standard node: only selected nodes are tested
        {{10, 11}, true, ""},
        {{6}, false, ""},
    };
    for (const auto &c : cases) {
        script->shown.clear();
        Select(c.nodes);
        const bool can = c.cut ? disp.CutSelection() : disp.CopySelection();
        const QString expected = QString::fromUtf8(c.message);
        EXPECT_EQ(LastShown(), expected) << c.message;
        EXPECT_EQ(can, expected.isEmpty()) << c.message;
        EXPECT_EQ(disp.MainClipboard().Count(), expected.isEmpty() ? int(c.nodes.size()) : 0);
        // A cut marks the subtree; a refused one leaves no mark behind.
        for (qint32 no : c.nodes)
            EXPECT_EQ(disp.IsCut(Node(no)), c.cut && expected.isEmpty()) << no;
        EXPECT_EQ(SystemClipboard().HasFormat(TClipFormat::Taikei), !c.cut && expected.isEmpty());
    }
    // The cut look reaches the nodes below a cut node.
    Select({3});
    disp.CutSelection();
    EXPECT_TRUE(disp.IsCut(Node(7)));
    EXPECT_TRUE(Node(7)->Ghosted());
    disp.ClearMainClipboard(true);
    EXPECT_FALSE(Node(7)->Ghosted());
}

TEST_P(TreeEditTest, CutItemsMoveUnderAnotherGeneralNodeWithTheirRows)
{
    BuildWork(work);
    ASSERT_NO_FATAL_FAILURE(Load());
    Select({10, 11});
    ASSERT_TRUE(disp.CutSelection());
    // Items cannot go on a 工種; the refusal names them by their level.
    disp.PasteClipboard(Node(8), false, false);
    EXPECT_EQ(LastShown(),
              QStringLiteral("\"選択された細別\" は \"護岸工\" に移動する事は出来ません。"));
    // Under a 種別 of another group a cut is refused, nothing moves.
    disp.PasteClipboard(Node(12), false, false);
    EXPECT_EQ(LastShown(),
              QStringLiteral("\"選択された細別\" は \"土工\" に移動する事は出来ません。"));
    EXPECT_EQ(Children(9), (QStringList{QStringLiteral("基礎"), QStringLiteral("天端")}));
    // On 石積 (same group) they become its last children; the question about recalculating
    // comes because general items left their general node: No recalculates later (mode 3).
    script->answers = {MsgAnswer::No};
    disp.PasteClipboard(Node(14), false, false);
    EXPECT_TRUE(LastShown().startsWith(QStringLiteral("この細別を移動する場合には再計算が")));
    EXPECT_EQ(Children(14), (QStringList{QStringLiteral("基礎"), QStringLiteral("天端")}));
    EXPECT_TRUE(Children(9).isEmpty());
    EXPECT_EQ(Field(10, trwPARENTNO), 14);
    EXPECT_EQ(Field(11, trwPARENTNO), 14);
    EXPECT_EQ(Field(11, trwTREEORDER), 1);
    // Their rows of the old general sheet are parked with the moving number.
    EXPECT_EQ((ColumnOf<TTblCLW>(db, clwCALCLISTNO, clwDELCOUNT)),
              (QMap<qint32, qint32>{{1, -8888}, {2, -8888}, {5, 0}}));
    EXPECT_TRUE(recalcs.runs.isEmpty());
    EXPECT_FALSE(disp.MainClipboard().HasItems());
    EXPECT_FALSE(disp.IsCut(Node(10)));
    EXPECT_EQ(nodes.GetSelectedCount(), 2);
    // A paste leaves nothing to undo.
    EXPECT_FALSE(disp.CanUndo());
    // Moving them back with Yes recalculates both touched nodes at once (mode 1).
    Select({10, 11});
    disp.CutSelection();
    script->answers = {MsgAnswer::Yes};
    disp.PasteClipboard(Node(9), false, false);
    EXPECT_EQ((ColumnOf<TTblCLW>(db, clwCALCLISTNO, clwDELCOUNT))[1], 0);
    EXPECT_EQ(recalcs.runs, (QStringList{QStringLiteral("14:1"), QStringLiteral("9:1")}));
}

TEST_P(TreeEditTest, CopiesGetNewRowsNamesAndConversion)
{
    BuildWork(work);
    Sheet(work, 100, 10, 0x4A1000, "代価", 0); // 基礎's price sheet
    ASSERT_NO_FATAL_FAILURE(Load());
    GlobalSettings.BasicSysCopyName = true;
    const QStringList before =
        Rows<TTblTRW>(work).filter(QRegularExpression(QStringLiteral("^\\|1[23]\\|")));
    // 土工 with its item and sheet, copied under 盛土工: new numbers, the top named a copy.
    Select({12});
    ASSERT_TRUE(disp.CopySelection());
    disp.PasteClipboard(Node(4), false, false);
    ASSERT_EQ(Children(4), (QStringList{QStringLiteral("盛土"), QStringLiteral("土工～コピー")}));
    TVstNode *copy = Node(4)->Child(1);
    const TTrObj &top = *disp.Record(copy);
    EXPECT_GT(top.TrNo, 14);
    EXPECT_EQ(Field(top.TrNo, trwPARENTNO), 4);
    EXPECT_EQ(Field(top.TrNo, trwTREEORDER), 1);
    ASSERT_EQ(copy->ChildCount(), 1);
    const TTrObj &item = *disp.Record(copy->Child(0));
    EXPECT_EQ(item.TrNam, QStringLiteral("掘削")); // only the top node is renamed
    EXPECT_EQ(Field(item.TrNo, trwPARENTNO), top.TrNo);
    ASSERT_EQ(item.LsList->Count(), 1);
    EXPECT_NE((*item.LsList)[0]->LsNo, 130);
    EXPECT_EQ(Rows<TTblCLW>(work).size(), 4); // the volume sheet's row was copied
    // The source rows stayed as they were.
    for (const QString &row : before)
        EXPECT_TRUE(Rows<TTblTRW>(work).contains(row)) << row.toStdString();
    // The paste consumed the clipboard.
    EXPECT_FALSE(disp.CanPaste());

    // A volume item copied under a general 種別 becomes a converted copy without group.
    GlobalSettings.BasicSysCopyName = false;
    Select({13});
    disp.CopySelection();
    disp.PasteClipboard(Node(14), false, false);
    ASSERT_EQ(Node(14)->ChildCount(), 1);
    const TTrObj &converted = *disp.Record(Node(14)->Child(0));
    EXPECT_EQ(converted.TrNam, QStringLiteral("掘削"));
    EXPECT_EQ(converted.TrGrp, 0);
    EXPECT_EQ(WorkTable<TTblTRW>(work)->CountRecords(QStringLiteral("TREENO = ? AND LISTKUBN = ?"),
                                                     {converted.TrNo, SheetGroupCode(0)}),
              1);
    // Its volume sheet belongs to the group it lost and stays behind.
    EXPECT_EQ(converted.LsList->Count(), 0);
    // An item with a price sheet copied under a 種別 of another kind brings a copy of the sheet.
    Select({10});
    ASSERT_TRUE(disp.CopySelection());
    disp.PasteClipboard(Node(12), false, false);
    ASSERT_EQ(Children(12), (QStringList{QStringLiteral("掘削"), QStringLiteral("基礎")}));
    const TTrObj &priced = *disp.Record(Node(12)->GetLastChild());
    ASSERT_EQ(priced.LsList->Count(), 1);
    const TLsObj &price = *(*priced.LsList)[0];
    EXPECT_EQ(price.LsTyp, 0x4A1000);
    EXPECT_NE(price.LsNo, 100);
    EXPECT_EQ(WorkTable<TTblSLW>(work)->CountRecords(
                  QStringLiteral("SUMLISTNO = ? AND TREENO = ? AND DELCOUNT = 0"),
                  {price.LsNo, priced.TrNo}),
              1);
    EXPECT_EQ(disp.Record(Node(10))->LsList->Count(), 1); // the source keeps its own
    // Copy below puts the copy right after its source.
    Select({7});
    ASSERT_TRUE(disp.CopySelection());
    disp.PasteClipboard(Node(7), true, false);
    EXPECT_EQ(Children(4), (QStringList{QStringLiteral("盛土"), QStringLiteral("盛土"),
                                        QStringLiteral("土工～コピー")}));
}

TEST_P(TreeEditTest, DeletionMarksRowsAndUndoRestoresTheTablesExactly)
{
    BuildWork(work);
    ASSERT_NO_FATAL_FAILURE(Load());
    // The loaded tree's own maintenance first, so that the tables are in their steady state.
    for (qint32 no : {9, 12, 4})
        disp.UpdateParentFlags(TVstDisp::HandleOf(Node(no)));
    for (qint32 no : {2, 3})
        disp.RecalcAfterEdit(Node(no), 10, nullptr);
    const QStringList before = Dump(work);
    Select({8, 4});
    ASSERT_TRUE(disp.PrepareDelete(false));
    script->answers = {MsgAnswer::Yes};
    disp.DeleteSelection(false);
    EXPECT_EQ(script->shown.front().text,
              QStringLiteral("選択された工種を削除してもよろしいですか？"));
    EXPECT_EQ(Node(8), nullptr);
    EXPECT_EQ(Node(13), nullptr);
    // Two records, consecutive numbers; every row of both subtrees carries its entry's.
    ASSERT_EQ(disp.UndoList().size(), 2u);
    const qint32 first = disp.UndoList()[0].DeleteNo;
    EXPECT_EQ(disp.UndoList()[1].DeleteNo, first + 1);
    const QMap<qint32, qint32> trees = ColumnOf<TTblTRW>(db, trwTREENO, trwDELCOUNT);
    for (qint32 no : {8, 9, 10, 11, 12, 13, 14})
        EXPECT_EQ(trees[no], first) << no;
    EXPECT_EQ(trees[4], first + 1);
    EXPECT_EQ(trees[7], first + 1);
    EXPECT_EQ(trees[3], 0);
    EXPECT_EQ((ColumnOf<TTblSLW>(db, slwSUMLISTNO, slwDELCOUNT))[130], first);
    EXPECT_EQ((ColumnOf<TTblCLW>(db, clwCALCLISTNO, clwDELCOUNT))[1], first);
    // The node after the deletion is selected: the next sibling, else the parent.
    EXPECT_EQ(nodes.GetFirstSelected(), Node(2));
    EXPECT_TRUE(disp.CanUndo());

    disp.Undo();
    EXPECT_FALSE(disp.CanUndo());
    EXPECT_EQ(Children(2), QStringList{QStringLiteral("護岸工")});
    EXPECT_EQ(Children(3), (QStringList{QStringLiteral("盛土工"), QStringLiteral("標準工")}));
    EXPECT_EQ(Children(8), (QStringList{QStringLiteral("ブロック積"), QStringLiteral("石積"),
                                        QStringLiteral("土工")}));
    EXPECT_EQ(disp.Record(Node(13))->LsList->Count(), 1);
    EXPECT_EQ(nodes.GetSelectedCount(), 2);
    EXPECT_EQ(Changed(before), QStringList());
}

TEST_P(TreeEditTest, DeletionRefusalsQuestionsAndRestoredPlaces)
{
    BuildWork(work);
    ASSERT_NO_FATAL_FAILURE(Load());
    const QStringList before = Dump(work);
    // Updated and standard nodes are refused; No to the question changes nothing.
    Select({6});
    EXPECT_FALSE(disp.PrepareDelete(false));
    EXPECT_EQ(LastShown(), QStringLiteral("\"更新済\"は更新済みのため削除することは出来ません。"));
    EXPECT_TRUE(disp.PrepareDelete(true));
    Select({5});
    EXPECT_FALSE(disp.PrepareDelete(true));
    EXPECT_EQ(LastShown(), QStringLiteral("\"標準工\"は標準体系のため削除することは出来ません。"));
    Select({7});
    ASSERT_TRUE(disp.PrepareDelete(false));
    script->answers = {MsgAnswer::No};
    disp.DeleteSelection(false);
    EXPECT_NE(Node(7), nullptr);
    EXPECT_EQ(Changed(before), QStringList());
    // A picked-up general item asks the recalculation question; No recalculates its parent
    // in mode 3 (marks, no run).
    Select({10});
    ASSERT_TRUE(disp.PrepareDelete(false));
    script->answers = {MsgAnswer::Yes, MsgAnswer::No};
    disp.DeleteSelection(false);
    EXPECT_EQ(Node(10), nullptr);
    EXPECT_TRUE(script->shown.back().text.startsWith(QStringLiteral("この細別を削除する場合")));
    EXPECT_TRUE(recalcs.runs.isEmpty());
    // Its sibling moves to the front meanwhile: the restored item goes before the first
    // sibling whose order is not below its own.
    disp.Record(Node(11))->TrOrder = 0;
    script->answers = {MsgAnswer::Yes};
    disp.Undo();
    EXPECT_EQ(Children(9), (QStringList{QStringLiteral("基礎"), QStringLiteral("天端")}));
    EXPECT_EQ(recalcs.runs, QStringList{QStringLiteral("9:1")});
}

TEST_P(TreeEditTest, RowPointingBackToTheDesignNodeIsReportedAndTheRestLoads)
{
    Row(work, 1, 0, 0, 0, "河川");
    Row(work, 2, 1, 1, 0, "護岸工事");
    // Numbered as the design node itself, so its children would be the whole tree again.
    Row(work, 0, 2, 2, 0, "循環");
    Row(work, 3, 1, 1, 1, "築堤工事");
    ASSERT_TRUE(db.OpenDesignTree(disp, false));
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_TRUE(script->shown[0].text.contains(QStringLiteral("体系の親子関係が循環")));
    EXPECT_EQ(Children(1), (QStringList{QStringLiteral("護岸工事"), QStringLiteral("築堤工事")}));
    EXPECT_EQ(nodes.GetTotalCount(), 5); // the design node, 河川, its two and the looping row
}

// Sheets of 土工 (A to D), price sheets of 掘削 and of a second item 埋戻 (locked), and a
// unit-quantity sheet of 掘削.
TEST_P(TreeEditTest, EditorChannelMovesAndCopiesOneNodeByItsOwnLevelRules)
{
    BuildWork(work);
    Row(work, 15, 4, 9, 2, "型枠", 0x40000); // an item with a group beside 基礎 and 天端
    Row(work, 16, 3, 8, 3, "雑工");          // a 種別 without group
    ASSERT_NO_FATAL_FAILURE(Load());
    const struct
    {
        qint32 node;
        bool cut;
        qint32 target;
        const char *refusal; // empty: done
        qint32 parentAfter;  // the parent of the moved node or of the copy
    } cases[] = {
        // An item without group moves before a sibling with one, within its 種別.
        {10, true, 15, "", 9},
        // Under another 種別 without group it may not move, but a converted copy goes.
        {11, true, 16, "\"天端\" は \"雑工\" に移動する事は出来ません。", 9},
        {11, false, 16, "", 16},
        // An item with its group under a 種別 with one: no move, a converted copy.
        {13, true, 14, "\"掘削\" は \"石積\" に移動する事は出来ません。", 12},
        {13, false, 14, "", 14},
        // A 種別 onto a 工種 becomes its last child; two levels apart is refused.
        {9, true, 4, "", 4},
        {14, true, 2, "\"石積\" は \"護岸工事\" に移動する事は出来ません。", 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.node << (c.cut ? " cut to " : " copied to ") << c.target);
        script->shown.clear();
        const QStringList before = Dump(work);
        const int children = Node(c.parentAfter)->ChildCount();
        c.cut ? disp.CutNode(Node(c.node)) : disp.CopyNode(Node(c.node));
        EXPECT_EQ(disp.IsCut(Node(c.node)), c.cut);
        script->answers = {MsgAnswer::Yes}; // a moved general item: recalculate now
        disp.PasteNode(Node(c.target), false, false);
        if (*c.refusal) {
            EXPECT_EQ(LastShown(), QString::fromUtf8(c.refusal));
            EXPECT_EQ(Changed(before), QStringList());
            EXPECT_EQ(Field(c.node, trwPARENTNO), c.parentAfter);
            disp.ClearClipboard();
            EXPECT_FALSE(disp.IsCut(Node(c.node)));
            continue;
        }
        EXPECT_FALSE(LastShown().contains(QStringLiteral("出来ません")))
            << LastShown().toStdString();
        EXPECT_FALSE(disp.EditorClipboard().HasItems());
        if (c.cut) {
            EXPECT_EQ(Field(c.node, trwPARENTNO), c.parentAfter);
            EXPECT_FALSE(disp.IsCut(Node(c.node)));
            EXPECT_EQ(nodes.GetFirstSelected(), Node(c.node));
            continue;
        }
        // The copy: a new row under the target with its group dropped, the source kept.
        ASSERT_EQ(Node(c.parentAfter)->ChildCount(), children + 1);
        const TTrObj &copy = *disp.Record(nodes.GetFirstSelected());
        EXPECT_NE(copy.TrNo, c.node);
        EXPECT_EQ(Field(copy.TrNo, trwPARENTNO), c.parentAfter);
        EXPECT_EQ(
            WorkTable<TTblTRW>(work)->CountRecords(QStringLiteral("TREENO = ? AND LISTKUBN = ?"),
                                                   {copy.TrNo, SheetGroupCode(0)}),
            1);
        EXPECT_NE(Node(c.node), nullptr);
    }
    EXPECT_EQ(Children(9), (QStringList{QStringLiteral("天端"), QStringLiteral("基礎"),
                                        QStringLiteral("型枠")}));
    // No undo record: the editors' paste cannot be undone here.
    EXPECT_TRUE(disp.UndoList().empty());
    // A locked node cannot be cut; nothing is held.
    disp.CutNode(Node(6));
    EXPECT_EQ(LastShown(),
              QStringLiteral("\"更新済\"は更新済みのため切り取りすることは出来ません。"));
    EXPECT_FALSE(disp.EditorClipboard().HasItems());
}

TEST_P(TreeEditTest, EditorChannelDeletesOneNodeAndRecordsItsNumber)
{
    BuildWork(work);
    ASSERT_NO_FATAL_FAILURE(Load());
    // A standard node never goes; an updated one only when the editor allows it.
    disp.DeleteNode(Node(5), true, true);
    EXPECT_EQ(LastShown(), QStringLiteral("\"標準工\"は標準体系のため削除することは出来ません。"));
    disp.DeleteNode(Node(6), false, true);
    EXPECT_EQ(LastShown(), QStringLiteral("\"更新済\"は更新済みのため削除することは出来ません。"));
    EXPECT_EQ(disp.LastDeleteRecordNo(), -1);
    // No to the question changes nothing.
    const QStringList before = Dump(work);
    script->answers = {MsgAnswer::No};
    disp.DeleteNode(Node(6), true, true);
    EXPECT_EQ(Changed(before), QStringList());
    // A general item outside an editor: both questions, Yes recalculates its 種別 now.
    disp.CopyNode(Node(10));
    script->shown.clear();
    script->answers = {MsgAnswer::Yes, MsgAnswer::Yes};
    disp.DeleteNode(Node(10), false, false);
    ASSERT_EQ(script->shown.size(), 2u);
    EXPECT_EQ(script->shown[0].text, QStringLiteral("基礎を削除してもよろしいですか？"));
    EXPECT_TRUE(
        script->shown[1].text.startsWith(QStringLiteral("この細別を削除する場合には再計算")));
    EXPECT_EQ(Node(10), nullptr);
    ASSERT_EQ(disp.DeleteRecords().size(), 1u);
    const TTrUndoItem r = disp.DeleteRecords().front();
    EXPECT_EQ(r.TreeNo, 10);
    EXPECT_EQ(r.ParentNo, 9);
    EXPECT_EQ(disp.LastDeleteRecordNo(), r.DeleteNo);
    EXPECT_EQ(Field(10, trwDELCOUNT), r.DeleteNo);
    EXPECT_FALSE(disp.EditorClipboard().HasItems()); // the held node went with the deletion
    EXPECT_EQ(nodes.GetFirstSelected(), Node(11));   // the next sibling
    EXPECT_EQ(recalcs.runs, QStringList{QStringLiteral("9:1")});
    // A subtree: every row carries the next number, in an editor without recalculating now.
    script->answers = {MsgAnswer::Yes};
    disp.DeleteNode(Node(12), false, true);
    ASSERT_EQ(disp.DeleteRecords().size(), 2u);
    EXPECT_EQ(disp.LastDeleteRecordNo(), r.DeleteNo + 1);
    EXPECT_EQ(Field(13, trwDELCOUNT), r.DeleteNo + 1);
    EXPECT_EQ((ColumnOf<TTblSLW>(db, slwSUMLISTNO, slwDELCOUNT))[130], r.DeleteNo + 1);
    EXPECT_EQ(nodes.GetFirstSelected(), Node(8)); // no sibling after it: the parent
    EXPECT_TRUE(disp.UndoList().empty());
    disp.ClearDeleteRecords();
    EXPECT_EQ(disp.LastDeleteRecordNo(), -1);
}

class SheetListEditTest : public TreeEditTest
{
protected:
    void BuildSheets()
    {
        BuildWork(work);
        Row(work, 16, 4, 12, 1, "埋戻", 0x40000);
        const char *names[] = {"A", "B", "C", "D"};
        for (int i = 0; i < 4; ++i)
            Sheet(work, 120 + i, 12, 0x441000, names[i], i);
        Calc(work, 20, 120, 0);
        Sheet(work, 132, 13, 0x4A1000, "代価", 1);
        Sheet(work, 133, 13, 0x491000, "単位", 2);
        Sheet(work, 160, 16, 0x4A1000, "旧代価", 0);
        auto t = WorkTable<TTblSLW>(work);
        ASSERT_TRUE(t->FindKey({160}));
        t->ReadRecord();
        t->Edit();
        t->SetFlag(slfLock, 1);
        t->Post();
        ASSERT_NO_FATAL_FAILURE(Load());
        // The maintenance a paste ends with, so that only the edit itself changes the tables.
        for (qint32 no : {12, 13, 16, 7}) {
            list.SaveSheetOrder(Node(no), false);
            disp.RecalcAfterEdit(Node(no), 10, nullptr);
        }
    }
    // Shows Node's sheets with the given items selected.
    void Show(qint32 node, std::initializer_list<int> items)
    {
        Select({node});
        list.ShowNodeSheets(Node(node));
        for (int i = 0; i < list.Count(); ++i)
            list.SetSelected(i, std::find(items.begin(), items.end(), i) != items.end());
    }
    QStringList Names(qint32 node)
    {
        QStringList out;
        const TLsObjOwnList &sheets = *disp.Record(Node(node))->LsList;
        for (int i = 0; i < sheets.Count(); ++i)
            out << sheets[i]->LsNam;
        return out;
    }
};

TEST_P(SheetListEditTest, CutSheetsMoveBeforeTheSelectedOneAndUndoPutsThemBack)
{
    ASSERT_NO_FATAL_FAILURE(BuildSheets());
    const QStringList before = Dump(work);
    Show(12, {0, 1});
    ASSERT_TRUE(list.CutSelection());
    EXPECT_TRUE(list.data(list.index(1, 2), TLsvDisp::CutRole).toBool());
    EXPECT_FALSE(list.data(list.index(2, 0), TLsvDisp::CutRole).toBool());
    list.SelectItem(3);
    list.PasteClipboard(Node(12), false);
    EXPECT_EQ(Names(12), (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B"),
                                      QStringLiteral("D")}));
    const QMap<qint32, qint32> orders = ColumnOf<TTblSLW>(db, slwSUMLISTNO, slwSUMLISTORDER);
    EXPECT_EQ(orders[122], 0);
    EXPECT_EQ(orders[120], 1);
    EXPECT_EQ(orders[121], 2);
    EXPECT_EQ(orders[123], 3);
    EXPECT_FALSE(list.Clipboard().HasItems());
    EXPECT_TRUE(list.CanUndo());
    list.Undo();
    EXPECT_FALSE(list.CanUndo());
    EXPECT_EQ(Names(12), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                      QStringLiteral("D")}));
    EXPECT_EQ(Changed(before), QStringList());
}

TEST_P(SheetListEditTest, CopiesBetweenNodesNamesAndCopyBelow)
{
    ASSERT_NO_FATAL_FAILURE(BuildSheets());
    // A cut sheet pasted on another node is copied there; the source stays, without its look.
    Show(12, {0});
    ASSERT_TRUE(list.CutSelection());
    list.PasteClipboard(Node(7), false);
    EXPECT_EQ(Names(7), QStringList{QStringLiteral("A")});
    EXPECT_EQ(Names(12).size(), 4);
    const qint32 copied = (*disp.Record(Node(7))->LsList)[0]->LsNo;
    EXPECT_NE(copied, 120);
    EXPECT_EQ(WorkTable<TTblCLW>(work)->CountRecords(QStringLiteral("SUMLISTNO = ?"), {copied}), 1);
    list.ShowNodeSheets(Node(12));
    EXPECT_FALSE(list.Item(0).Cut);
    // Copy below: right after the copied sheet, named as a copy, a second copy numbered.
    GlobalSettings.BasicSysCopyName = true;
    for (int round = 0; round < 2; ++round) {
        Show(12, {0});
        ASSERT_TRUE(list.CopySelection());
        EXPECT_TRUE(SystemClipboard().HasFormat(TClipFormat::Keisansho));
        list.PasteClipboard(Node(12), true);
        // The paste consumed the payload.
        EXPECT_FALSE(SystemClipboard().HasFormat(TClipFormat::Keisansho));
        EXPECT_FALSE(list.CanPaste());
    }
    EXPECT_EQ(Names(12), (QStringList{QStringLiteral("A"), QStringLiteral("A～コピー(2)"),
                                      QStringLiteral("A～コピー"), QStringLiteral("B"),
                                      QStringLiteral("C"), QStringLiteral("D")}));
    EXPECT_EQ(WorkTable<TTblSLW>(work)->CountRecords(QStringLiteral("LISTNAME = ?"),
                                                     {QStringLiteral("A～コピー(2)")}),
              1);
    // A unit-quantity sheet cannot go on the design node.
    Show(13, {0});
    ASSERT_EQ(list.Sheet(0)->LsNam, QStringLiteral("単位"));
    ASSERT_TRUE(list.CopySelection());
    Select({});
    list.PasteClipboard(disp.FirstNode(), false);
    EXPECT_EQ(LastShown(), QStringLiteral("この工種体系へコピーすることは出来ません。"));
}

TEST_P(SheetListEditTest, PriceSheetOverwriteAsksAndUndoRestoresTheOldOne)
{
    ASSERT_NO_FATAL_FAILURE(BuildSheets());
    Show(13, {1});
    ASSERT_EQ(list.Sheet(1)->LsNam, QStringLiteral("代価"));
    ASSERT_TRUE(list.CopySelection());
    // On its own node the source would be overwritten.
    list.PasteClipboard(Node(13), false);
    EXPECT_EQ(LastShown(), QStringLiteral("複写元の代価表を上書きすることは出来ません。"));
    // A locked price sheet is never overwritten.
    list.PasteClipboard(Node(16), false);
    EXPECT_TRUE(
        LastShown().endsWith(QStringLiteral("は更新済みのため上書きすることは出来ません。")));
    (*disp.Record(Node(16))->LsList)[0]->LsLock = false;
    const QStringList before = Dump(work);
    script->answers = {MsgAnswer::No};
    list.PasteClipboard(Node(16), false);
    EXPECT_EQ(LastShown(),
              QStringLiteral("\"埋戻\"には代価表が既に存在します。\r\n上書きしますか？"));
    EXPECT_EQ(Changed(before), QStringList());
    script->answers = {MsgAnswer::Yes};
    list.PasteClipboard(Node(16), false);
    EXPECT_EQ(Names(16), QStringList{QStringLiteral("代価")});
    EXPECT_NE((ColumnOf<TTblSLW>(db, slwSUMLISTNO, slwDELCOUNT))[160], 0);
    list.Undo();
    EXPECT_EQ(Names(16), QStringList{QStringLiteral("旧代価")});
    EXPECT_EQ(Changed(before), QStringList());
}

TEST_P(SheetListEditTest, DeletedSheetsComeBackWithTheirRowsAndOrder)
{
    ASSERT_NO_FATAL_FAILURE(BuildSheets());
    const QStringList before = Dump(work);
    Show(12, {0, 2});
    ASSERT_TRUE(list.PrepareDelete());
    script->answers = {MsgAnswer::Yes};
    list.DeleteSelection(Node(12));
    EXPECT_EQ(script->shown.back().text,
              QStringLiteral("選択された計算書を削除してもよろしいですか？"));
    EXPECT_EQ(Names(12), (QStringList{QStringLiteral("B"), QStringLiteral("D")}));
    const qint32 no = (ColumnOf<TTblSLW>(db, slwSUMLISTNO, slwDELCOUNT))[120];
    EXPECT_GT(no, 0);
    EXPECT_EQ((ColumnOf<TTblSLW>(db, slwSUMLISTNO, slwDELCOUNT))[122], no + 1);
    EXPECT_EQ((ColumnOf<TTblCLW>(db, clwCALCLISTNO, clwDELCOUNT))[20], no);
    list.Undo();
    EXPECT_EQ(Names(12), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                      QStringLiteral("D")}));
    EXPECT_EQ(Changed(before), QStringList());
}

// A second work of the same user, as an earlier run of the program left it.
class TreeEditBetweenWorks : public TreeEditTest
{
protected:
    void SetUp() override
    {
        TreeEditTest::SetUp();
        {
            TTblCTD control(&Db());
            control.Open();
            control.Append();
            control.SetString(TTblCTD::fUserId, db.UserId);
            control.SetSmallint(TTblCTD::fFileId, 2);
            control.SetSmallint(TTblCTD::fDataId, 0);
            control.SetString(TTblCTD::fWorkId, other);
            control.SetString(TTblCTD::fKojiCode, QStringLiteral("U"));
            control.Post();
            control.Close();
        }
        db.CreateWorkSet(other);
        AddAttributeRow(other, QStringLiteral("U"));
        BuildWork(other);
        // A deleted item of 土工 and a deleted sheet of 掘削.
        Row(other, 15, 4, 12, 1, "旧掘削", 0x40000);
        Sheet(other, 131, 13, 0x441000, "旧体積", 1);
        auto t = WorkTable<TTblTRW>(other);
        ASSERT_TRUE(t->FindKey({15}));
        t->ReadRecord();
        t->Edit();
        t->SetInteger(trwDELCOUNT, 4);
        t->Post();
        auto sheets = WorkTable<TTblSLW>(other);
        ASSERT_TRUE(sheets->FindKey({131}));
        sheets->ReadRecord();
        sheets->Edit();
        sheets->SetInteger(slwDELCOUNT, 4);
        sheets->Post();
    }
    QString other = QStringLiteral("0900");
};

TEST_P(TreeEditBetweenWorks, PasteFromAnotherWorkCopiesLiveRowsAndForgedPayloadsAreRefused)
{
    Row(work, 1, 0, 0, 0, "河川");
    Row(work, 2, 1, 1, 0, "護岸工事");
    Row(work, 8, 2, 2, 0, "護岸工");
    ASSERT_NO_FATAL_FAILURE(Load());
    // The other work's copy of 土工 is on the clipboard; this one pastes it under its 護岸工.
    TClipPayload copied;
    copied.WorkId = other;
    copied.Entries = {{12, 3, 0}};
    const QByteArray payload = EncodeClipPayload(TClipFormat::Taikei, copied);
    SystemClipboard().Write(TClipFormat::Taikei, payload);
    Select({8});
    EXPECT_TRUE(disp.CanPasteHere());
    disp.PasteClipboard(Node(8), false, false);
    ASSERT_EQ(Children(8), QStringList{QStringLiteral("土工")}) << Shown();
    TVstNode *copy = Node(8)->Child(0);
    // Live rows only: the deleted item and the deleted sheet stay behind.
    ASSERT_EQ(copy->ChildCount(), 1);
    const TTrObj &item = *disp.Record(copy->Child(0));
    EXPECT_EQ(item.TrNam, QStringLiteral("掘削"));
    ASSERT_EQ(item.LsList->Count(), 1);
    EXPECT_EQ((*item.LsList)[0]->LsNam, QStringLiteral("体積"));
    EXPECT_EQ(Rows<TTblTRW>(work).size(), 5);
    EXPECT_EQ(Rows<TTblSLW>(work).size(), 1);
    EXPECT_EQ(Rows<TTblCLW>(work).size(), 1);
    // A paste from another work recalculates its target (mode 5).
    EXPECT_EQ(recalcs.runs, QStringList{QStringLiteral("8:5")});

    // Sheets of the other work: the live one is pasted, the deleted and the missing are not.
    TClipPayload sheets;
    sheets.WorkId = other;
    sheets.Entries = {{13, 4, 131}, {13, 4, 130}, {13, 4, 999}};
    SystemClipboard().Write(TClipFormat::Keisansho,
                            EncodeClipPayload(TClipFormat::Keisansho, sheets));
    list.PasteClipboard(copy->Child(0), false);
    ASSERT_EQ(item.LsList->Count(), 2) << Shown();
    EXPECT_EQ((*item.LsList)[1]->LsNam, QStringLiteral("体積"));
    EXPECT_EQ(Rows<TTblCLW>(work).size(), 2);

    // Payloads naming a work that is not this user's are refused, and nothing changes.
    {
        TTblCTD control(&Db());
        control.Open();
        control.Append();
        control.SetString(TTblCTD::fUserId, QStringLiteral("someone-else"));
        control.SetSmallint(TTblCTD::fFileId, 1);
        control.SetSmallint(TTblCTD::fDataId, 0);
        control.SetString(TTblCTD::fWorkId, QStringLiteral("0077"));
        control.Post();
        control.Close();
    }
    const QStringList before = Dump(work);
    for (const QString &named : {QStringLiteral("0077"), QStringLiteral("9999")}) {
        TClipPayload forged = DecodeClipPayload(TClipFormat::Taikei, payload);
        forged.WorkId = named;
        SystemClipboard().Write(TClipFormat::Taikei,
                                EncodeClipPayload(TClipFormat::Taikei, forged));
        script->shown.clear();
        disp.PasteClipboard(Node(8), false, false);
        EXPECT_EQ(LastShown(),
                  QStringLiteral("クリップボードのデータは他のユーザーの作業用ファイルを指して"
                                 "いるため、貼り付けることは出来ません。"))
            << named.toStdString();
        EXPECT_EQ(Changed(before), QStringList());
    }
    // So is a payload that is no payload.
    SystemClipboard().Write(TClipFormat::Taikei, QByteArray("<ROOT><table/></ROOT>"));
    disp.PasteClipboard(Node(8), false, false);
    EXPECT_EQ(
        LastShown(),
        QStringLiteral("クリップボードのデータが正しくないため、貼り付けることは出来ません。"));
    EXPECT_EQ(Changed(before), QStringList());
}

ZQ_DB_TEST_SUITE(TreeEditTest);
ZQ_DB_TEST_SUITE(TreeEditBetweenWorks);
ZQ_DB_TEST_SUITE(SheetListEditTest);

} // namespace
