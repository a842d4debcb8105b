/*
 * Tests the way of an item's rows into an editor and back, using a fake editor that logs each call
 * and keeps the content as parts. Filling turns rows into text and object insertions; reading asks
 * the same editor to split its parts into rows again. The log proves the order of the calls and
 * the parts prove the round trip.
 */
#include "calcsheets/ItemEditor.h"
#include "ZqTest.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;

namespace {

// An editor that keeps its text as parts: text between the objects, and the objects.
class FakeEditor : public IItemEditor
{
public:
    QStringList calls;
    struct Part
    {
        QString text;
        TObjItem *object = nullptr;
    };
    std::vector<Part> parts;

    void BeginUpdate() override { calls << QStringLiteral("begin"); }
    void EndUpdate() override { calls << QStringLiteral("end"); }
    void InsertText(const QString &text) override
    {
        // Line breaks are logged as a bar, which makes a break added between two rows visible in
        // the expected string.
        calls << QStringLiteral("text ") + QString(text).replace(QLatin1Char('\n'), u'|');
        // Only an object closes a text part. Successive texts are joined, so neighbouring formula
        // rows can't be told apart afterwards.
        if (parts.empty() || parts.back().object)
            parts.push_back({});
        parts.back().text += text;
    }
    void InsertObject(TObjItem &object) override
    {
        calls << QStringLiteral("object %1").arg(object.Kind);
        parts.push_back({QString(), &object});
    }
    void ProtectObjects() override { calls << QStringLiteral("protect"); }
    void ResetUndo() override { calls << QStringLiteral("reset undo"); }
    void SplitRows(TRowList &rows) override
    {
        for (const Part &p : parts) {
            // A part without an object becomes a formula row; otherwise the object's own kind
            // decides the row's kind.
            TRowItem *row = rows.AddRow(p.object ? int(p.object->Kind) : int(rkFormula));
            row->Object = p.object;
            if (!p.object)
                row->Lines = p.text.split(QLatin1Char('\n'));
        }
    }
};

} // namespace

TEST(ItemEditor, RowsGoIntoTheEditorInOrderAndComeBack)
{
    TSbtItem item;
    // The item owns the object list, while the rows and the editor's parts only point into it.
    TObjList &objects = *(item.Objects = std::make_unique<TObjList>(&item, 1));
    TObjItem *sheet = objects.AddObject(rkSheet, false);
    TObjItem *page = objects.AddObject(rkPageBreak, false);
    item.Rows.AddRow(rkFormula)->Lines =
        QStringList{QStringLiteral("a = 1"), QStringLiteral("b = 2")};
    item.Rows.AddRow(rkSheet)->Object = sheet;
    item.Rows.AddRow(rkFormula)->Lines = QStringList{QStringLiteral("c = a")};
    // Two formula rows in a row: the first must get a line break at its end, or the texts would
    // run together as c = ad = c. Text before an object gets none.
    item.Rows.AddRow(rkFormula)->Lines = QStringList{QStringLiteral("d = c")};
    item.Rows.AddRow(rkPageBreak)->Object = page;
    FakeEditor editor;
    FillItemEditor(item, editor);
    // Protecting belongs inside the update bracket, and the undo reset comes last, after
    // everything has been inserted.
    EXPECT_EQ(editor.calls.join(QStringLiteral("; ")),
              QStringLiteral("begin; text a = 1|b = 2; object 3; text c = a|; text d = c; "
                             "object 7; protect; end; reset undo"));
    ReadItemEditor(item, editor);
    // Five rows went in and four come back, because the two neighbouring formula rows are now one
    // row with two lines.
    ASSERT_EQ(item.Rows.Count(), 4);
    EXPECT_EQ(item.Rows[0]->Lines, (QStringList{QStringLiteral("a = 1"), QStringLiteral("b = 2")}));
    EXPECT_EQ(item.Rows[1]->Object, sheet);
    EXPECT_EQ(item.Rows[2]->Lines, (QStringList{QStringLiteral("c = a"), QStringLiteral("d = c")}));
    EXPECT_EQ(item.Rows[3]->Object, page);
    EXPECT_TRUE(item.RowsRead);
}
