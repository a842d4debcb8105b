/*
 * Tests a sparse store of cell texts and attached objects, addressed by column, then row. Each
 * test fills its own store, changes it by writing, moving or truncating, and reads it back, in
 * part through RowText and ColText, which turn a line of cells into one comparable string. Reading
 * a cell that was not written gives an empty result, while a negative index raises EListError.
 */
#include "controls/GridCellStore.h"
#include "ZqTest.h"
#include "foundation/LibList.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Column texts of one row, "-" for an empty cell.
QString RowText(const TGridCellStore &s, int row, int cols)
{
    QStringList parts;
    for (int c = 0; c < cols; ++c)
        parts << (s.Text(c, row).isEmpty() ? QStringLiteral("-") : s.Text(c, row));
    return parts.join(u' ');
}

QString ColText(const TGridCellStore &s, int col, int rows)
{
    QStringList parts;
    for (int r = 0; r < rows; ++r)
        parts << (s.Text(col, r).isEmpty() ? QStringLiteral("-") : s.Text(col, r));
    return parts.join(u' ');
}

} // namespace

TEST(GridCellStore, RowsGetStorageOnlyWhenWritten)
{
    // Storage belongs to the written row alone: after the write row 5 exists and row 4 does not.
    // Reading far past the stored rows is allowed and gives an empty text.
    TGridCellStore s;
    EXPECT_TRUE(s.Text(3, 1000000).isEmpty());
    EXPECT_FALSE(s.HasRow(5));
    s.SetText(4, 5, QStringLiteral("工種"));
    EXPECT_TRUE(s.HasRow(5));
    EXPECT_FALSE(s.HasRow(4));
    EXPECT_EQ(s.Text(4, 5), QStringLiteral("工種"));
    EXPECT_TRUE(s.Text(5, 5).isEmpty());
    EXPECT_FALSE(s.Object(4, 5).isValid());
    // Text and object of a cell are separate: setting one leaves the other empty.
    s.SetObject(9, 2, QVariant::fromValue<qlonglong>(42));
    EXPECT_EQ(s.Object(9, 2).toLongLong(), 42);
    EXPECT_TRUE(s.Text(9, 2).isEmpty());
}

TEST(GridCellStore, NegativeIndexesRaiseTheListError)
{
    TGridCellStore s;
    struct Case
    {
        const char *what;
        std::function<void()> call;
        int index;
    };
    // Each call has one bad index, and the message must quote that very value, whether it is a row
    // or a column.
    const std::vector<Case> cases = {
        {"read row", [&] { (void)s.Text(0, -1); }, -1},
        {"read column", [&] { (void)s.Text(-2, 0); }, -2},
        {"write", [&] { s.SetText(-3, 0, QStringLiteral("x")); }, -3},
        {"object", [&] { s.SetObject(0, -4, 1); }, -4},
        {"move row", [&] { s.MoveRow(-5, 2); }, -5},
        {"move column", [&] { s.MoveCol(1, -6); }, -6},
    };
    for (const Case &c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EListError &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("リストのインデックスが範囲を超えています (%1)").arg(c.index))
                << c.what;
        }
    }
}

TEST(GridCellStore, MovingRowsAndColumnsShiftsTheOnesBetween)
{
    struct Case
    {
        bool rows;
        int from, to;
        const char *expected; // column 0 (rows) or row 0 (columns) after the move
    };
    // The moved line ends at index "to", and the ones between shift by one towards its old place:
    // 1 to 4 turns a b c d e f into a c d e b f.
    const Case cases[] = {
        {true, 1, 4, "a c d e b f"},
        {true, 4, 1, "a e b c d f"},
        {true, 0, 5, "b c d e f a"},
        {true, 2, 9, "a b d e f - - - - c"}, // into rows without storage
        {false, 1, 4, "a c d e b f"},
        {false, 5, 0, "f a b c d e"},
    };
    for (const Case &c : cases) {
        TGridCellStore s;
        const QStringList texts = {"a", "b", "c", "d", "e", "f"};
        for (int i = 0; i < texts.size(); ++i) {
            if (c.rows)
                s.SetText(0, i, texts[i]);
            else
                s.SetText(i, 0, texts[i]);
        }
        s.SetObject(c.rows ? 0 : c.from, c.rows ? c.from : 0, QStringLiteral("obj"));
        if (c.rows)
            s.MoveRow(c.from, c.to);
        else
            s.MoveCol(c.from, c.to);
        // A move past the six filled rows needs a longer read: for 2 to 9 it is max(6, 10) = 10
        // rows, of which 5 to 8 are empty.
        const int n = c.rows ? std::max(6, c.to + 1) : 6;
        EXPECT_EQ(c.rows ? ColText(s, 0, n) : RowText(s, 0, n), QString::fromUtf8(c.expected))
            << (c.rows ? "rows " : "cols ") << c.from << "->" << c.to;
        // The object travels with its cell.
        EXPECT_EQ(s.Object(c.rows ? 0 : c.to, c.rows ? c.to : 0).toString(), QStringLiteral("obj"));
    }
}

TEST(GridCellStore, MovingEmptyRowsKeepsStoredOnesInPlace)
{
    TGridCellStore s;
    s.SetText(0, 1, QStringLiteral("x"));
    s.MoveRow(5, 8); // both beyond every stored row
    EXPECT_EQ(s.Text(0, 1), QStringLiteral("x"));
    // Moving rows without storage must not create any.
    EXPECT_FALSE(s.HasRow(5));
}

TEST(GridCellStore, TruncateDropsCellsPastTheCounts)
{
    TGridCellStore s;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            s.SetText(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
    s.SetObject(3, 0, 7);
    // Keeps columns 0 and 1 and rows 0 to 2. Cell 3,0 loses its text and its object although its
    // row remains.
    s.Truncate(2, 3);
    EXPECT_FALSE(s.HasRow(3));
    EXPECT_EQ(RowText(s, 0, 4), QStringLiteral("0,0 1,0 - -"));
    EXPECT_FALSE(s.Object(3, 0).isValid());
    EXPECT_EQ(s.Text(1, 2), QStringLiteral("1,2"));
    s.Clear();
    EXPECT_FALSE(s.HasRow(0));
}
