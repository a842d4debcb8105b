/*
 * Exercises the in-memory row buffers without opening a database: rows are filled by field number,
 * sorted, searched by key, given flags, and used to map old numbers to new ones. The tests add
 * rows in scrambled order, sort them and compare the sequence as one text, then look up keys that
 * are present and keys that are absent.
 */
#include "ZqTest.h"

#include "database/DesignTables.h"
#include "database/RowBuffers.h"

#include <gtest/gtest.h>

using namespace zq;

namespace {

// Joins one field of the rows in their present order, so that a sort can be compared as one text.
// It leaves the last row current, so checks on the current row must come before it.
QString Column(TMyMem &mem, int field)
{
    QStringList v;
    for (int i = 0; i < mem.Count(); ++i) {
        mem.SetRowIndex(i);
        v << QString::number(mem.GetInteger(field));
    }
    return v.join(QLatin1Char(' '));
}

TEST(RowBuffers, UnitQuantityRowsSortAndFindByNumberAndTreePosition)
{
    TMemTLW rows;
    // number, level, parent, order
    const int data[][4] = {{3, 1, 0, 2}, {1, 0, 0, 0}, {2, 1, 0, 1}, {7, 2, 3, 1}, {5, 1, 9, 0}};
    for (const auto &d : data) {
        rows.AddRow();
        rows.SetInteger(TMemTLW::fTansListNo, d[0]);
        rows.SetSmallint(TMemTLW::fLevel, qint16(d[1]));
        rows.SetInteger(TMemTLW::fParentNo, d[2]);
        rows.SetInteger(TMemTLW::fOrder, d[3]);
    }
    // Index 2 holds the row numbered 2. The sort moves that row to index 1, and the current row
    // must move with it.
    rows.SetRow(2);
    rows.SortByNo();
    EXPECT_EQ(rows.GetInteger(TMemTLW::fTansListNo), 2); // the current row stays current
    EXPECT_EQ(Column(rows, TMemTLW::fTansListNo), "1 2 3 5 7");
    struct Find
    {
        qint32 no;
        int index;
    } finds[] = {{2, 1}, {1, 0}, {7, 4}, {4, -1}, {0, -1}, {8, -1}};
    // A miss gives -1 in a gap (4), below the lowest number (0) and above the highest (8).
    for (const Find &f : finds) {
        EXPECT_EQ(rows.FindNo(f.no), f.index) << f.no;
        if (f.index >= 0) {
            EXPECT_EQ(rows.GetInteger(TMemTLW::fTansListNo), f.no);
        }
    }

    // Level decides first, then parent, then order: number 5 at (1, 9, 0) precedes number 7 at (2,
    // 3, 1) although its parent number is higher.
    rows.SortByTreePos();
    EXPECT_EQ(Column(rows, TMemTLW::fTansListNo), "1 2 3 5 7");
    EXPECT_EQ(rows.FindTreePos(1, 9, 0), 3);
    EXPECT_EQ(rows.FindTreePos(1, 0, 2), 2);
    EXPECT_EQ(rows.FindTreePos(2, 3, 1), 4);
    EXPECT_EQ(rows.FindTreePos(1, 0, 3), -1);

    rows.FindNo(1);
    EXPECT_TRUE(rows.IsRootRow());
    rows.SetRow(1); // level 1 order 1
    EXPECT_FALSE(rows.IsRootRow());
    rows.SetSmallint(TMemTLW::fLevel, 0);
    EXPECT_FALSE(rows.IsRootRow()); // level 0, order 1

    EXPECT_EQ(rows.Flags().size(), 30u);
    rows.SetFlag(26, 1); // first flag of TOTALFLAG
    // Setting one flag fills its text with zeros to 32 characters and leaves the neighbouring flag
    // field empty.
    EXPECT_EQ(rows.GetString(30), "1" + QString(31, QLatin1Char('0')));
    EXPECT_TRUE(rows.GetString(29).isEmpty());
}

TEST(RowBuffers, CalculationRowsSortByOrder)
{
    TMemCLW rows;
    for (int order : {30, 10, 20, 10}) {
        rows.AddRow();
        rows.SetInteger(TMemCLW::fOrder, order);
    }
    // The inserted row becomes the current one, so the 25 goes into it.
    rows.InsertRow(0);
    rows.SetInteger(TMemCLW::fOrder, 25);
    rows.SortByOrder();
    EXPECT_EQ(Column(rows, TMemCLW::fOrder), "10 10 20 25 30");
    TMemSLW sheets;
    EXPECT_EQ(sheets.Flags().size(), 25u);
    EXPECT_EQ(sheets.Fields().at(23).AsXML, 1);
}

TEST(RowBuffers, TreeRowsOrderByNamesCodeRankAndKey)
{
    TSeqTRW seq;
    struct Node
    {
        qint32 treeNo;
        const char *code, *seqNo, *key;
        int standard, special;
    } nodes[] = {
        {5, "B", "002", "01,02", 0, 0},
        {3, "A", "001", "01,03", 0, 1}, // special: last of its code
        {8, "A", "003", "01,01", 0, 0},
        {2, "A", "002", "01,05", 1, 0}, // standard: first of its code
        {9, "A", "001", "01,04", 0, 0},
    };
    for (const Node &n : nodes) {
        TItmTRW *item = seq.NewItem();
        item->Key = QString::fromLatin1(n.key);
        item->Row->AddRow();
        item->Row->SetInteger(TMemTRW::fTreeNo, n.treeNo);
        item->Row->SetString(TMemTRW::fMsyoCode, QString::fromLatin1(n.code));
        item->Row->SetString(TMemTRW::fMsyoCodeSeq, QString::fromLatin1(n.seqNo));
        item->Row->SetFlag(TMemTRW::flgStandard, n.standard);
        item->Row->SetFlag(TMemTRW::flgSpecial, n.special);
    }
    auto treeNos = [](TLstTRW &l) {
        QStringList v;
        for (int i = 0; i < l.Count(); ++i)
            v << QString::number(l[i]->Row->GetInteger(TMemTRW::fTreeNo));
        return v.join(QLatin1Char(' '));
    };
    // Code decides first, then rank, then Key: 8 precedes 9 by Key, but the special row 3 follows
    // 9 although its Key is lower.
    seq.Sort();
    EXPECT_EQ(treeNos(seq), "2 8 9 3 5");

    TLnkTRW links;
    for (int i = 0; i < seq.Count(); ++i)
        links.AddShared(*seq[i]);
    // Links sort by MsyoCodeSeq first: 001 gives 9 and 3, 002 gives 2 and 5, 003 gives 8. Within
    // 001 the special row again comes last.
    links.Sort();
    EXPECT_EQ(treeNos(links), "9 3 2 5 8");
    links.Clear();
    EXPECT_EQ(seq[0]->Row->GetInteger(TMemTRW::fTreeNo), 2); // rows stay with their owner

    seq.SortByTreeNo();
    EXPECT_EQ(treeNos(seq), "2 3 5 8 9");
    ASSERT_NE(seq.FindByTreeNo(8), nullptr);
    EXPECT_EQ(seq.FindByTreeNo(8)->Key, "01,01");
    EXPECT_EQ(seq.FindByTreeNo(4), nullptr);
}

TEST(RowBuffers, NumberMapGivesTheNewNumberOfAnOldOne)
{
    TIDXList map;
    for (auto [o, n] : {std::pair{5, 50}, {1, 10}, {9, 90}, {3, 30}}) {
        auto rec = std::make_unique<TIDXRec>();
        rec->OldNo = o;
        rec->NewNo = n;
        map.Add(std::move(rec));
    }
    TTblTLW table(nullptr);
    // SetNumberMap leaves the map sorted by OldNo. MapNumber answers 0 for a number the map does
    // not hold.
    TTblTLW::SetNumberMap(table, map);
    EXPECT_EQ(map[0]->OldNo, 1);
    EXPECT_EQ(map[3]->OldNo, 9);
    struct Case
    {
        qint32 old, mapped;
    } cases[] = {{1, 10}, {3, 30}, {5, 50}, {9, 90}, {4, 0}, {0, 0}, {10, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(TTblTLW::MapNumber(table, map, c.old), c.mapped) << c.old;
}

} // namespace
