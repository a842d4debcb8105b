// Date edit boxes, the wait window the database controller and the tree-master loader show, the
// item test over plain tree widgets and the icon set.
#include "GuiEvents.h"
#include "ZqTest.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/DateEdit.h"
#include "controls/ui/FrmWait.h"
#include "controls/ui/TrvRules.h"
#include "controls/ui/WaitWindowHost.h"
#include "database/DbZQ.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <list>

using namespace zq;

namespace {
// Checks four small parts of the control library on real widgets: eight-digit dates in edit boxes,
// the wait window opened through a database controller or directly on its host, the all-items test
// over tree widgets, and the icons. Each test builds its own widgets, so nothing carries over
// between tests. Case tables run under SCOPED_TRACE, which names the failing row. The helper here
// decodes literals as UTF-8, so that Japanese text compares correctly with what the widgets hold.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

TEST(DateEdit, BoxesShowSlashedDatesAndGiveEightDigits)
{
    QLineEdit edit;
    struct Case
    {
        const char *ymd, *shown;
    };
    const Case shown[] = {{"20240315", "2024/03/15"}, {"", ""}};
    for (const Case &c : shown) {
        SCOPED_TRACE(c.ymd);
        // Leftover text makes the empty date prove that it clears the box; a new QLineEdit would
        // be empty anyway.
        edit.setText(S("x"));
        SetDateEdit(edit, S(c.ymd));
        EXPECT_EQ(edit.text(), S(c.shown));
    }
    // Reading is looser than writing: 2024/3/15 gains its zero, and 2025/2 without a day becomes
    // the first of the month, 20250201. Text that is no date gives the same empty result as an
    // empty box.
    const Case typed[] = {
        {"20240315", "2024/3/15"}, {"", ""}, {"", "令和"}, {"20250201", "2025/2"}};
    for (const Case &c : typed) {
        SCOPED_TRACE(c.shown);
        edit.setText(S(c.shown));
        EXPECT_EQ(GetDateEdit(edit), S(c.ymd));
    }
}

TEST(WaitWindowHost, TheControllerShowsAndHidesTheWaitWindow)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    TWaitWindowHost host(&window);
    TDbZQ db;
    host.Install(db);
    // A caption opens the window and an empty string closes it, so one controller call serves both
    // ends.
    db.WaitWindow(S("ログイン"));
    ASSERT_NE(host.WaitWindow(), nullptr);
    EXPECT_TRUE(host.WaitWindow()->isVisible());
    EXPECT_EQ(host.WaitWindow()->windowTitle(), S("ログイン"));
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    db.WaitWindow(QString());
    EXPECT_EQ(host.WaitWindow(), nullptr);
    // Override cursors form a stack in QApplication; null means that the one set on opening was
    // taken off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The tree-master loader's owner: its own caption and message.
    EXPECT_TRUE(host.Visible());
    host.ShowWait(S("体系マスタ"), S("体系マスタを読み込んでいます。"));
    EXPECT_EQ(host.WaitWindow()->windowTitle(), S("体系マスタ"));
    EXPECT_EQ(host.WaitWindow()->LblMessage()->text(), S("体系マスタを読み込んでいます。"));
    host.CloseWait();
    EXPECT_EQ(host.WaitWindow(), nullptr);
}

TEST(TrvRules, PlainTreeWidgetsAnswerAsTheMainTreeDoes)
{
    struct Node
    {
        int level;
        bool quantity;
        std::vector<Node> children;
    };
    struct Case
    {
        const char *what;
        Node root;
        bool checked;
    };
    // Nodes of level 4 decide the answer: one with the quantity flag makes it false, and so does a
    // tree without such nodes. In the last case the flagged node lies below another level-4 node
    // and does not count.
    const Case cases[] = {
        {"all items unchecked",
         {1, false, {{2, false, {{3, false, {{4, false, {}}, {4, false, {}}}}}}}},
         true},
        {"one item takes quantities",
         {1, false, {{2, false, {{3, false, {{4, false, {}}, {4, true, {}}}}}}}},
         false},
        {"no items", {1, false, {{2, false, {}}}}, false},
        {"below an item is not looked at",
         {1, false, {{3, false, {{4, false, {{4, true, {}}}}}}}},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTreeWidget tree;
        // The tree items keep pointers to these records. A list never moves its elements as it
        // grows, whereas a vector could reallocate and leave the pointers dangling.
        std::list<TTrObj> records;
        std::function<void(QTreeWidgetItem *, const Node &)> add = [&](QTreeWidgetItem *item,
                                                                       const Node &node) {
            TTrObj &r = records.emplace_back();
            r.TrLvl = qint16(node.level);
            r.TrSryInp = node.quantity;
            SetTrObj(*item, &r);
            for (const Node &child : node.children)
                add(new QTreeWidgetItem(item), child);
        };
        auto *root = new QTreeWidgetItem(&tree);
        add(root, c.root);
        EXPECT_EQ(AllItemsChecked(root), c.checked);
        EXPECT_EQ(GetTrObj(root), &records.front());
    }
    EXPECT_FALSE(AllItemsChecked(nullptr));
    EXPECT_EQ(GetTrObj(nullptr), nullptr);
}

TEST(ControlsIcons, TheSetDrawsEveryIcon)
{
    for (const char *name :
         {"abort", "tree-design", "tree-folder", "tree-item", "sheet", "mark-blank", "mark-done"}) {
        SCOPED_TRACE(name);
        const QImage image = ControlsIcon(S(name)).pixmap(16, 16).toImage();
        ASSERT_FALSE(image.isNull());
        // A fully transparent image is not null, so pixels with some alpha are counted as well.
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(painted, 10);
    }
}
