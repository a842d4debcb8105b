/*
 * Runs SetComboText on a fresh combo box of three items, editable or read-only, and checks both
 * the resulting index and the text shown.
 */
#include "database/ui/ComboText.h"
#include "ZqTest.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace zq;

TEST(ComboText, SelectsTheEqualItemOrShowsTheText)
{
    struct Case
    {
        bool editable;
        const char *text;
        int index;
        const char *shown;
    };
    const Case cases[] = {
        {false, "m3", 1, "m3"}, {true, "m3", 1, "m3"},
        {true, "M3", -1, "M3"}, // equal means equal: case counts
        {true, "kg", -1, "kg"}, {false, "kg", -1, ""},
        {true, "m", -1, "m"}, // a prefix of an item is not that item
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QComboBox box;
        box.setEditable(c.editable);
        box.addItems({QStringLiteral("m2"), QStringLiteral("m3"), QStringLiteral("t")});
        // Starting on "t" means that a call leaving the selection alone ends at index 2, which no
        // case expects, so even the cases without a match must see a change.
        box.setCurrentIndex(2);
        SetComboText(&box, QString::fromUtf8(c.text));
        EXPECT_EQ(box.currentIndex(), c.index);
        EXPECT_EQ(box.currentText(), QString::fromUtf8(c.shown));
    }
}
