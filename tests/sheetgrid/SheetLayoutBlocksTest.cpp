/*
 * Checks how a work sheet and its foot are stored in an XML document, and how printed pages are
 * counted and recorded there. The fixture builds a sheet with a foot and stores that state as the
 * base layout; the tests then change the sheet and compare either the elements written or the text
 * of the whole layout. A stored difference has meaning only on top of that base, so a reader must
 * restore the base before it reads the difference. The PrintPages tests need no fixture and build
 * their own books and documents from tables of cases.
 */
#include "ZqTest.h"

#include "BookFixture.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/SheetLayoutBlocks.h"

#include <memory>

using namespace zq;

namespace {

// Gives the element names in document order and skips text nodes. A null node gives an empty list,
// so a missing block and a block without elements look the same to the caller. Names come back
// without the "%" that the paths carry: "%keep" is read as "keep".
QStringList ChildNames(const TXMLTag &, TXMLNode *node)
{
    QStringList names;
    for (TXMLNode *c = node ? node->FirstChild() : nullptr; c; c = c->NextSibling())
        if (c->IsElement())
            names << c->Name();
    return names;
}

// Renders each element of the "%blcln" block as name=text, so one list comparison covers the kind,
// the content and the order of the links. An element without text gives an empty right side.
QStringList LinkLines(const TXMLTag &xml)
{
    QStringList lines;
    TXMLNode *block = xml.FindNode(xml.FindRoot(), {QStringLiteral("%blcln")});
    for (TXMLNode *c = block ? block->FirstChild() : nullptr; c; c = c->NextSibling())
        if (c->IsElement())
            lines << c->Name() + QLatin1Char('=') + xml.GetNodeText(c).value_or(QString());
    return lines;
}

// A work sheet with a header row and a template row, and a foot of one total row.
class LayoutBlocksFixture : public BookFixture
{
protected:
    // StoreBaseLayout comes last so that the fixed row, the foot and both headings belong to the
    // base. If it ran earlier, they would turn up as differences in the tests that expect none.
    void SetUp() override
    {
        BookFixture::SetUp();
        sheet->SetFixedRows(1);
        foot = AddFoot();
        Enter(1, 1, "名称");
        Enter(2, 1, "数量");
        blocks = std::make_unique<TSheetLayoutBlocks>(sheet, foot);
        blocks->StoreBaseLayout();
    }
    // A document holding an element the layout must not touch.
    void StartDocument()
    {
        xml.ForceRoot();
        xml.WriteString(xml.FindRoot(), QStringLiteral("残す"), QStringLiteral("%keep"));
    }

    TSheet *foot = nullptr;
    // Members of this class are destroyed before those of BookFixture, so the blocks go before the
    // sheet they were built on.
    std::unique_ptr<TSheetLayoutBlocks> blocks;
    TXMLTag xml;
};

TEST_F(LayoutBlocksFixture, UnchangedSheetStoresNoLayoutBlocksAndDropsOldOnes)
{
    StartDocument();
    // Plants a column block as an earlier save could have left it. The sheet still equals its
    // base, so writing has to remove this block and add none, leaving "keep" alone.
    xml.ForceNode(xml.FindRoot(), {QStringLiteral("%colsattr"), QStringLiteral("%list_1")});
    blocks->WriteLayoutDiff(xml);
    EXPECT_EQ(ChildNames(xml, xml.FindRoot()), QStringList{QStringLiteral("keep")});
}

TEST_F(LayoutBlocksFixture, ChangedLayoutStoresOnlyItsDifferenceAndReadsBack)
{
    StartDocument();
    // Changes one column and one cell. The difference therefore holds list_2 but no list_1, and a
    // celldata block for the new heading.
    sheet->GetColMethod(2)->SetListSize(0, 20);
    Enter(3, 1, "単位");
    blocks->WriteLayoutDiff(xml);
    const QStringList names = ChildNames(xml, xml.FindRoot());
    EXPECT_TRUE(names.contains(QStringLiteral("keep")));
    EXPECT_TRUE(names.contains(QStringLiteral("colsattr")));
    EXPECT_TRUE(names.contains(QStringLiteral("celldata")));
    EXPECT_EQ(ChildNames(xml, xml.FindNode(xml.FindRoot(), {QStringLiteral("%colsattr")})),
              QStringList{QStringLiteral("list_2")});

    // A fresh editor loads the base layout, then the stored difference.
    TBook other;
    TSheet *w = other.GetSheet(other.AddSheet(QStringLiteral("work")));
    TSheet *f = other.GetSheet(other.AddSheet(QStringLiteral("foot")));
    // It builds its sheet as the first one did; the layouts carry the rest.
    other.SetCurrentSheet(w);
    // The second editor repeats the construction by hand: 6 columns, 10 rows, a linked foot and
    // one total row. The headings and the changed column size are left out on purpose, since they
    // have to arrive through the two layouts.
    TSheet::LinkFoot(w, f);
    w->SetColCount(6);
    w->SetRowCount(10);
    f->SetColCount(6);
    w->SetTotalRows(1);
    TSheetLayoutBlocks loaded(w, f);
    // The loaded blocks never store a base of their own; this text is what the first sheet hands
    // over before the restore. RestoreBaseLayout has to precede ReadLayout, because the document
    // lacks everything that equals the base, such as the headings in columns 1 and 2.
    w->EditorText = sheet->EditorText;
    loaded.RestoreBaseLayout();
    loaded.ReadLayout(xml);
    EXPECT_EQ(loaded.LayoutText(), blocks->LayoutText());
}

TEST_F(LayoutBlocksFixture, RestoreBaseLayoutUndoesLayoutChanges)
{
    sheet->GetColMethod(1)->SetListSize(0, 12);
    sheet->GetRowMethod(1)->SetListSize(1, 20);
    // Stores a second base over the one from SetUp. The restore below must return to sizes 12 and
    // 20, not to the sizes the fixture started with.
    blocks->StoreBaseLayout();
    const QString base = blocks->LayoutText();
    sheet->GetColMethod(1)->SetListSize(0, 30);
    sheet->GetRowMethod(1)->SetListSize(1, 40);
    Enter(1, 1, "変更");
    // Proves that LayoutText notices the changes; without this the final comparison could pass
    // even if the restore did nothing.
    ASSERT_NE(blocks->LayoutText(), base);
    blocks->RestoreBaseLayout();
    EXPECT_EQ(blocks->LayoutText(), base);
}

TEST_F(LayoutBlocksFixture, SheetDataWritesWorkSheetAndItsLinks)
{
    StartDocument();
    // An old link entry that must be gone afterwards, since the exact list compared below has no
    // room for it.
    xml.AddString(xml.ForceNode(xml.FindRoot(), {QStringLiteral("%blcln")}), QStringLiteral("old"),
                  QStringLiteral("%clval"));
    sheet->SetRowCount(12);
    Enter(2, 12, "  12.5 ");
    Enter(3, 4, "say \"hi\"");
    TLnkCellList *links = sheet->GetLnkCellList();
    // The four links cover the element names: kind 1 is written as claval, kinds 0 and 5 as clval
    // and kind 4 as cldval. Two of them share one cell, which is allowed.
    links->AddLink(1, QStringLiteral("A値"), sheet->CellForWrite(2, 12), QString());
    links->AddLink(0, QStringLiteral("名前"), sheet->CellForWrite(3, 4), QString());
    // A link without a cell falls back on its stored value 7 and its stored position C-3.
    links->AddLink(5, QStringLiteral("切れた"), nullptr, QStringLiteral("7"), QString(),
                   QStringLiteral("C-3"));
    links->AddLink(4, QStringLiteral("D値"), sheet->CellForWrite(2, 12), QString());
    blocks->WriteSheetData(xml, true);

    // Each line holds name, value and position in quotes. The entry "  12.5 " loses its outer
    // blanks, a quote inside a value is doubled, and column 2, row 12 reads B-12. The lines keep
    // the order in which the links were added.
    EXPECT_EQ(LinkLines(xml), (QStringList{
                                  QStringLiteral("claval=\"A値\",\"12.5\",\"B-12\""),
                                  QStringLiteral("clval=\"名前\",\"say \"\"hi\"\"\",\"C-4\""),
                                  QStringLiteral("clval=\"切れた\",\"7\",\"C-3\""),
                                  QStringLiteral("cldval=\"D値\",\"12.5\",\"B-12\""),
                              }));
    // Writing also refreshes the link objects themselves: both texts were left empty when the link
    // was added.
    EXPECT_EQ(links->GetItem(0)->Position, QStringLiteral("B-12"));
    EXPECT_EQ(links->GetItem(0)->Value, QStringLiteral("12.5"));
    const QStringList names = ChildNames(xml, xml.FindRoot());
    // A count of 1 rules out both a missing and a doubled block. It matters for rowsattr above
    // all, because the loop below would pass silently over a missing block.
    for (const char *block : {"keep", "sheetattr", "colsattr", "rowsattr", "cellattr", "celldata"})
        EXPECT_EQ(names.count(QLatin1String(block)), 1) << block;
    // Without the foot sheet: no foot rows in the row block.
    for (const QString &row :
         ChildNames(xml, xml.FindNode(xml.FindRoot(), {QStringLiteral("%rowsattr")})))
        EXPECT_FALSE(row.startsWith(QStringLiteral("listfoot"))) << row.toStdString();
}

TEST(PrintPages, CountsPagesAndPaperSheets)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<int, uint8_t>> sheets; // (row page breaks + 1 filled pages, paper)
        TPageCount expected;
    };
    const Case cases[] = {
        {"no sheets", {}, {0, 0}},
        {"one A4 page", {{1, 9}}, {1, 1}},
        {"three A4 pages", {{3, 9}}, {3, 3}},
        {"A3 pages count twice as paper", {{2, 8}}, {2, 4}},
        {"mixed sheets add up", {{1, 8}, {3, 9}, {0, 9}}, {4, 5}},
    };
    for (const Case &c : cases) {
        TBook book, second;
        int n = 0;
        for (const auto &[pages, paper] : c.sheets) {
            // Sheets go to the two books in turn, so a case with several sheets also shows that
            // the count runs across books.
            TBook &target = n++ % 2 ? second : book;
            TSheet *s = target.GetSheet(target.AddSheet(QString::number(n)));
            s->SetColCount(2);
            // Each page takes two rows. For 3 pages that is 6 rows, with breaks at rows 3 and 5
            // and text in rows 1, 3 and 5. A sheet with 0 pages still gets 2 rows but no text, and
            // adds nothing to the count.
            s->SetRowCount(std::max(pages, 1) * 2);
            s->PaperSize = paper;
            for (int p = 0; p < pages; ++p) {
                if (p > 0)
                    s->GetRowRecord(p * 2 + 1, 1)->PageBreak = 1;
                s->SetCellValue(1, p * 2 + 1, false, false, QStringLiteral("x"), 0);
            }
        }
        // The mixed case adds up as 1 A3 page worth 2 sheets of paper plus 3 A4 pages, giving 4
        // pages and 5 sheets.
        EXPECT_EQ(CountPrintPages({&book, &second}), c.expected) << c.name;
    }
}

TEST(PrintPages, PageCountBlockFollowsTheRun)
{
    // One row is one call of UpdatePrintPages on a prepared document. The "-" is passed as the
    // default when reading, which tells an absent element from an empty one.
    struct Case
    {
        const char *name;
        int lsLCf;
        bool active;
        int kind;
        int sheetKind;
        const char *count;   // "%prnpgcnt" afterwards; "-" absent
        const char *printed; // "%prnpgset" afterwards; "-" absent
    };
    // Every document starts with "%prnpgcnt" = "1,1" and "%prnpgset" = "1".
    const Case cases[] = {
        {"page-count run writes both", 0, true, 11, 0x401000, "3,5", "1"},
        {"contents keeps its printed mark as it was", 0, true, 11, 0x114003, "3,5", "1"},
        {"no run drops the printed mark", 0, false, 11, 0x401000, "1,1", "-"},
        {"another run kind changes nothing", 0, true, 4, 0x401000, "1,1", "1"},
        {"multi-column sheet is left alone", 1, false, 11, 0x401000, "1,1", "1"},
        {"multi-column sheet in a run is left alone", 2, true, 11, 0x401000, "1,1", "1"},
    };
    for (const Case &c : cases) {
        TXMLTag xml;
        TXMLNode *block = xml.ForceNode(xml.ForceRoot(), {QStringLiteral("%bltpna")});
        xml.WriteString(block, QStringLiteral("1,1"), QStringLiteral("%prnpgcnt"));
        xml.WriteString(block, QStringLiteral("1"), QStringLiteral("%prnpgset"));
        UpdatePrintPages({3, 5}, c.lsLCf, c.active, c.kind, c.sheetKind, xml);
        EXPECT_EQ(xml.ReadString(block, QStringLiteral("%prnpgcnt"), QStringLiteral("-")),
                  QLatin1String(c.count))
            << c.name;
        EXPECT_EQ(xml.ReadString(block, QStringLiteral("%prnpgset"), QStringLiteral("-")),
                  QLatin1String(c.printed))
            << c.name;
    }
}

TEST(PrintPages, RunCreatesTheBlockAndOnlyThePageCountRunCounts)
{
    TXMLTag xml;
    // Starts without the block and with a contents sheet kind. The count is created but the
    // printed mark is not, so for this kind the mark is really left alone and not just rewritten
    // with the same value.
    UpdatePrintPages({2, 2}, 0, true, kPageCountRunKind, 0x114000, xml);
    TXMLNode *block = xml.FindNode(xml.FindRoot(), {QStringLiteral("%bltpna")});
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ChildNames(xml, block), QStringList{QStringLiteral("prnpgcnt")});

    // The three conditions are broken one at a time, so each of them is shown to be required.
    EXPECT_TRUE(IsPageCountRun(0, true, 11));
    EXPECT_FALSE(IsPageCountRun(1, true, 11));
    EXPECT_FALSE(IsPageCountRun(0, false, 11));
    EXPECT_FALSE(IsPageCountRun(0, true, 10));
}

TEST(PrintPages, BookNameTakesFullWidthFormsOfReservedCharacters)
{
    // The backslash turns into the full-width yen sign and the full stop is replaced too, while
    // the blank and the kanji pass through unchanged.
    EXPECT_EQ(PrintBookName(QStringLiteral("a\\b/c:d.e;f*g?h\"i<j>k|l 数量")),
              QStringLiteral("a￥b／c：d．e；f＊g？h＂i＜j＞k｜l 数量"));
}

} // namespace
