// The item model over a node tree: it answers from the nodes and follows every change, checked by
// the toolkit's own model tester and against the tree itself.
#include "controls/VstModel.h"
#include "TreeText.h"
#include "ZqTest.h"
#include "controls/VstNodes.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zq;
using zqtest::BuildTree;

namespace {
// Decodes the literal as UTF-8 rather than the local 8-bit encoding, because captions here go
// beyond ASCII.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// The model's rows written like TreeText.
QString ModelText(const QAbstractItemModel &m, const QModelIndex &parent = {})
{
    // Rows are read only through the model's public calls, so the result shows what a view would
    // see, independently of the nodes.
    QStringList parts;
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        QString part = i.data().toString();
        // A row without children gets no parentheses, just as in SubtreeText, so the two texts can
        // be compared directly.
        if (m.rowCount(i) > 0)
            part += u'(' + ModelText(m, i) + u')';
        parts << part;
    }
    return parts.join(u',');
}

// The members depend on each other in this order. Destruction runs backwards, so the tester goes
// before the model it watches and the model before the tree it refers to.
struct Fixture
{
    TVstNodes tree;
    TVstModel model{tree};
    // In Fatal mode a broken model rule ends the run at once, so each change below is checked even
    // where no EXPECT follows it.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};
} // namespace

TEST(VstModel, FollowsInsertionsMovesDeletionsAndResets)
{
    Fixture f;
    auto n = BuildTree(f.tree, S("A(A1(A1a),A2),B(B1)"));
    EXPECT_EQ(ModelText(f.model), zqtest::TreeText(f.tree));

    // A persistent index has to be updated by the model when rows move, unlike a plain one, which
    // may not be kept across changes.
    const QPersistentModelIndex a1 = f.model.IndexOf(n[S("A1")]);
    struct Step
    {
        const char *what;
        std::function<void()> change;
    };
    // The steps build on each other: A(A2,A1(A1a)),B(B1), then A(A2),B(A1(A1a),B1), then
    // A(A2),B(A1(A1a)),B1, then A(X,A2),B(A1(A1a)),B1, then A(X,A2),B1, and at last A2 is renamed.
    // Deleting B also takes A1 and A1a, so their pointers in the map must not be used after that
    // step.
    const Step steps[] = {
        {"move down within the parent", [&] { n[S("A1")]->MoveTo(n[S("A2")], amInsertAfter); }},
        {"move to another parent", [&] { n[S("A1")]->MoveTo(n[S("B")], amAddChildFirst); }},
        {"move to the top level", [&] { n[S("B1")]->MoveTo(nullptr, amAddChildLast); }},
        {"insert before", [&] { f.tree.InsertNode(n[S("A2")], S("X"), amInsertBefore); }},
        {"delete a subtree", [&] { n[S("B")]->Delete(); }},
        {"rename", [&] { n[S("A2")]->SetText(S("二")); }},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        EXPECT_EQ(ModelText(f.model), zqtest::TreeText(f.tree));
        if (std::string(s.what) == "move to another parent") {
            EXPECT_EQ(TVstModel::NodeOf(a1), n[S("A1")]); // the index follows the node
        }
    }
    EXPECT_FALSE(a1.isValid()); // gone with B

    // An update bracket reaches the model as one reset.
    QSignalSpy resets(&f.model, &QAbstractItemModel::modelReset);
    // Both spies start after the steps above, so they count only what the bracket sends.
    QSignalSpy inserts(&f.model, &QAbstractItemModel::rowsInserted);
    f.tree.BeginUpdate();
    for (int i = 0; i < 100; ++i)
        f.tree.AddChildText(nullptr, QString::number(i));
    f.tree.EndUpdate();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    // A and B1 are left from the steps, which makes 102 top-level rows with the hundred new ones.
    EXPECT_EQ(f.model.rowCount(), f.tree.TopCount());
    EXPECT_EQ(ModelText(f.model), zqtest::TreeText(f.tree));

    f.tree.Clear();
    EXPECT_EQ(f.model.rowCount(), 0);
}

TEST(VstModel, AnswersTheNodesTextImagesAndLook)
{
    Fixture f;
    TVstNode *n = f.tree.AddChildText(nullptr, S("計算書"));
    // The spy starts after the node is added, so four signals mean one for each setter. The values
    // 3, 5 and 4 differ, so a role that answers with another's value is noticed.
    QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
    n->SetImageIndex(3);
    n->SetStateIndex(5);
    n->SetSelectedIndex(4);
    n->SetGhosted(true);
    EXPECT_EQ(changed.count(), 4);
    const QModelIndex i = f.model.IndexOf(n);
    EXPECT_EQ(i.data().toString(), S("計算書"));
    EXPECT_EQ(i.data(TVstModel::ImageIndexRole).toInt(), 3);
    EXPECT_EQ(i.data(TVstModel::StateIndexRole).toInt(), 5);
    EXPECT_EQ(i.data(TVstModel::SelectedIndexRole).toInt(), 4);
    EXPECT_TRUE(i.data(TVstModel::GhostedRole).toBool());
    // The top level has neither a node nor a valid index, and each side answers the other's
    // "nothing" with its own.
    EXPECT_EQ(TVstModel::NodeOf(QModelIndex()), nullptr);
    EXPECT_FALSE(f.model.IndexOf(nullptr).isValid());
}
