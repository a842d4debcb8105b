/*
 * Tests the variable list model and the two fixed hint tables. The helpers fill engine variable
 * lists and flatten the model into one string per row, so each expected listing is a plain string
 * list with the separator in its place. The first test reuses one model throughout, so its later
 * checks depend on the source, switch and clicks set before them.
 */
#include "calcsheets/HintLists.h"
#include "ZqTest.h"

#include <QColor>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using namespace Qt::StringLiterals;

namespace {

void Add(TRPItems &list, const QString &name, Extended value)
{
    // Name and display text are the same here; sorting after each insertion makes the order of the
    // calls irrelevant, so b added before a is still listed after it.
    TRPItem *v = list.NewItem();
    v->SetName(name);
    v->SetText(name);
    v->SetValue(TRPValue(value));
    v->SetRoundKind(0);
    v->SetKind(RPKind::Name);
    list.Sort();
}

QStringList Names(const TVariableListModel &model)
{
    QStringList out;
    // The separator is written as ---- so that a comparison also catches one that is missing,
    // extra or in the wrong place.
    for (int r = 0; r < model.rowCount(); ++r)
        out << (model.IsSeparator(r) ? u"----"_s
                                     : model.data(model.index(r, 0), Qt::DisplayRole).toString());
    return out;
}

} // namespace

// The linked variables stand above a separator only while they are shown and others follow;
// a link variable that is an ordinary name of the engine is not listed again.
TEST(HintLists, VariableListAndItsSeparator)
{
    TRPItems vars, percent, links;
    Add(vars, u"b"_s, 2);
    Add(vars, u"a"_s, 1);
    Add(vars, u"la"_s, 5); // given by a link of the item
    Add(percent, u"%p"_s, 3);
    Add(links, u"xl"_s, 7);
    Add(links, u"a"_s, 9); // also an engine name
    Add(links, u"la"_s, 5);
    TVariableListModel model;
    TVariableListModel::TSource source{&vars, &percent, {&links}, {u"la"_s}};

    struct Case
    {
        bool showLinked;
        bool withLinks;
        QStringList rows;
    };
    // With the links hidden, la disappears even though it is an engine variable, because the
    // source names it as linked. With them shown, la and xl move to the top and the link variable
    // a is dropped in favour of the engine's a. Without link data la is an ordinary name again.
    const Case cases[] = {
        {false, true, {u"a"_s, u"b"_s, u"%p"_s}},
        {true, true, {u"la"_s, u"xl"_s, u"----"_s, u"a"_s, u"b"_s, u"%p"_s}},
        {true, false, {u"a"_s, u"b"_s, u"la"_s, u"%p"_s}}, // no linked variables: no separator
    };
    for (const Case &c : cases) {
        model.ShowLinkedVars = c.showLinked;
        TVariableListModel::TSource s = source;
        if (!c.withLinks)
            s = {&vars, &percent, {}, {}};
        model.FillVariableList(true, s);
        EXPECT_EQ(Names(model), c.rows) << c.showLinked << c.withLinks;
    }
    // The heading of the first column toggles the linked variables without a rebuild.
    model.FillVariableList(true, source);
    // The switch alone changes nothing in the list; the fill without a source applies it to the
    // variables taken over by the previous full fill.
    model.ShowLinkedVars = false;
    model.FillVariableList(false);
    model.ColumnClick(1);
    // A click on the second column leaves the three unlinked rows; the first column brings back
    // la, xl and the separator, which makes six.
    EXPECT_EQ(model.rowCount(), 3);
    model.ColumnClick(0);
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_TRUE(model.IsLinked(0));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    // Rows are now la, xl, separator, a, b, %p: row 3 is the first unlinked name and has no colour
    // of its own, and the separator in row 2 has an empty value.
    EXPECT_FALSE(model.data(model.index(3, 0), Qt::ForegroundRole).isValid());
    EXPECT_EQ(model.data(model.index(1, 1), Qt::DisplayRole).toString(), u"7"_s);
    EXPECT_EQ(model.data(model.index(2, 1), Qt::DisplayRole).toString(), u""_s);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), u"変数名"_s);
}

TEST(HintLists, OperatorAndFunctionTables)
{
    ASSERT_EQ(OperatorHints().size(), 15u);
    EXPECT_EQ(OperatorHints()[13].Text, u"\""_s);
    EXPECT_EQ(OperatorHints()[13].Description, u"コメント"_s);
    ASSERT_EQ(FunctionHints().size(), 31u);
    // Both start empty, so an entry missing from the table fails the comparison with the literal
    // below.
    QString fix, intText;
    for (const THintEntry &e : FunctionHints()) {
        if (e.Text == u"FIX(値)"_s)
            fix = e.Description;
        if (e.Text == u"INT(値)"_s)
            intText = e.Description;
    }
    EXPECT_EQ(fix, u"実数の切り捨て"_s);
    EXPECT_EQ(fix, intText);
    // The caption drops the outer spaces but keeps the one after the comma.
    EXPECT_EQ((THintEntry{u" ROUND(値, 桁) "_s, {}}).Caption(), u"ROUND(値, 桁)"_s);
}
