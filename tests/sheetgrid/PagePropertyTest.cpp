// The page-property items of a work sheet and its foot: what they show, which values they
// refuse, and what an accepted value does to both sheets.
#include "BookFixture.h"
#include "ZqTest.h"

#include "sheetgrid/Book.h"
#include "sheetgrid/PageProperty.h"

#include <gtest/gtest.h>

using namespace zq;
using P = TPageProperty;

namespace {

class PagePropertyFixture : public WorkFootFixture
{
protected:
    // The tests point work->HeadRecord at this record and change it in place, so it has to outlive
    // every use of the sheet within a test.
    TSheetHead head;
};

} // namespace

TEST_F(PagePropertyFixture, ChecksRefuseValuesOutsideTheirRanges)
{
    struct Case
    {
        int form, subtotal, total, item;
        const char *value;
        bool accepted;
    };
    // Some limits depend on the other fields. Fixed rows start at 1 in form 0 and at 0 in form 1.
    // Subtotal rows need a total row, and the total rows cannot go to 0 while a subtotal row is
    // left; both end at 10. A print area may be cells, whole columns, whole rows or empty, in
    // either case and in full-width letters, but row 0 and a third corner are refused.
    const Case cases[] = {
        {0, 0, 0, P::piCols, "255", true},
        {0, 0, 0, P::piCols, "256", false},
        {0, 0, 0, P::piCols, "0", false},
        {0, 0, 0, P::piCols, "abc", false},
        {1, 0, 0, P::piRows, "255", true},
        {0, 0, 0, P::piZoom, "401", false},
        {0, 0, 0, P::piZoom, "400", true},
        {0, 0, 0, P::piZoom, "9", false},
        {0, 0, 0, P::piFixedCols, "6", false},
        {0, 0, 0, P::piFixedCols, "5", true},
        {0, 0, 0, P::piFixedCols, "-1", false},
        {0, 0, 0, P::piFixedRows, "0", false},
        {1, 0, 0, P::piFixedRows, "0", true},
        {0, 0, 0, P::piSubtotalRows, "1", false},
        {0, 0, 1, P::piSubtotalRows, "1", true},
        {0, 0, 1, P::piSubtotalRows, "11", false},
        {0, 1, 1, P::piTotalRows, "0", false},
        {0, 0, 1, P::piTotalRows, "0", true},
        {0, 0, 1, P::piTotalRows, "10", true},
        {0, 0, 1, P::piTotalRows, "11", false},
        {0, 0, 0, P::piRepeatCount, "256", false},
        // The sheet grows to the fixed rows and one more: no more than a sheet's 255 rows.
        {0, 0, 0, P::piFixedRows, "254", true},
        {0, 0, 0, P::piFixedRows, "255", false},
        {1, 0, 0, P::piFixedRows, "100000", false},
        {1, 0, 0, P::piFixedRows, "2000000000", false},
        {0, 0, 0, P::piTopMargin, "-5", false},
        {0, 0, 0, P::piTopMargin, "20", true},
        {0, 0, 0, P::piLeftMargin, "100", false},
        {0, 0, 0, P::piLeftMargin, "0", true},
        {0, 0, 0, P::piPrintArea, "hello", false},
        {0, 0, 0, P::piPrintArea, "B3:D5", true},
        {0, 0, 0, P::piPrintArea, "b:d", true},
        {0, 0, 0, P::piPrintArea, "3:5", true},
        {0, 0, 0, P::piPrintArea, "", true},
        {0, 0, 0, P::piPrintArea, "B3:D5:E6", false},
        {0, 0, 0, P::piPrintArea, "B0", false},
        {0, 0, 0, P::piPrintArea, "Ｂ３", true},
    };
    for (const Case &c : cases) {
        // The same sheet serves all cases, so each one sets the form and both row counts anew.
        // Otherwise the total row of one case would decide the result of the next.
        work->ReportForm = uint8_t(c.form);
        work->SetTotalRows(c.total);
        work->SetSubtotalRows(c.subtotal);
        // Check takes the text by reference and may rewrite it, so each case needs its own copy.
        // The message is also new each time, because it is expected to stay empty when the value
        // is accepted.
        QString value = QString::fromUtf8(c.value);
        QString message;
        EXPECT_EQ(P(work, 0).Check(c.item, value, message), c.accepted) << c.item << " " << c.value;
        // Every refusal says what the item takes.
        EXPECT_EQ(message.isEmpty(), c.accepted) << c.item << " " << c.value;
    }
    // The upper limit in the message is 254 and not 255 because the sheet needs one more row below
    // the fixed ones: 254 + 1 = 255.
    work->ReportForm = 1;
    QString value = QStringLiteral("100000"), message;
    P(work, 0).Check(P::piFixedRows, value, message);
    EXPECT_EQ(message, QStringLiteral("固定行には0～254の整数を入力してください。"));
    // An accepted print area is put into its plain form in the caller's string: full-width
    // characters become half-width and small letters capitals.
    value = QStringLiteral("Ｂ３：ｄ５");
    EXPECT_TRUE(P(work, 0).Check(P::piPrintArea, value, message));
    EXPECT_EQ(value, QStringLiteral("B3:D5"));
}

TEST_F(PagePropertyFixture, ItemsThatCannotBeSetShowSo)
{
    struct Case
    {
        int form, paperSize;
        bool withHead;
        uint8_t shownHeads; // bit 0 名称, bit 1 工種
        std::vector<int> notSettable;
        std::vector<int> greyed;
    };
    // Form 1 has no settable total and subtotal rows. Paper size 8 only greys the orientation,
    // which still shows a value. With a head record, the last head item and the unit mode can be
    // set as soon as either of the two heads is shown; with neither, both are refused.
    const Case cases[] = {
        {1, 9, false, 0, {P::piSubtotalRows, P::piTotalRows}, {}},
        {0, 9, false, 0, {}, {}},
        {0, 8, false, 0, {}, {P::piPaperOrient}},
        {0, 9, true, 0, {P::piHeadLast, P::piUnitMode}, {}},
        {0, 9, true, 1, {}, {}},
        {0, 9, true, 2, {}, {}},
        {1, 9, true, 0, {P::piSubtotalRows, P::piTotalRows}, {}},
    };
    for (const Case &c : cases) {
        work->ReportForm = uint8_t(c.form);
        work->PaperSize = uint8_t(c.paperSize);
        work->PaperOrient = 0;
        // The record is shared by the cases, so it is cleared before the two flags are set from
        // the bits of shownHeads: bit 0 goes to item 11 and bit 1 to item 7.
        head = {};
        head.Items[11] = c.shownHeads & 1;
        head.Items[7] = (c.shownHeads >> 1) & 1;
        work->HeadRecord = c.withHead ? &head : nullptr;
        const P::TValues v = P(work, 0).Fill();
        for (int i = 0; i < P::piCount; ++i) {
            // An item that cannot be set has the special text and is greyed as well. Greyed alone
            // does not imply that text, so the two are checked separately for every item.
            const bool notSettable =
                std::find(c.notSettable.begin(), c.notSettable.end(), i) != c.notSettable.end();
            // Without a head record the head items have nothing to show.
            const bool headItem = i >= P::piHeadFirst && i <= P::piUnitMode;
            const bool greyed = notSettable || (headItem && !c.withHead) ||
                                std::find(c.greyed.begin(), c.greyed.end(), i) != c.greyed.end();
            EXPECT_EQ(v[size_t(i)].Value == NotSettableText(), notSettable)
                << "form " << c.form << " item " << i;
            EXPECT_EQ(v[size_t(i)].Greyed, greyed) << "form " << c.form << " item " << i;
        }
        // The stored orientation is 0, yet this paper size shows 横: the shown value depends on the
        // paper as well as on the code.
        if (c.paperSize == 8) {
            EXPECT_EQ(v[P::piPaperOrient].Value, QStringLiteral("横"));
        }
    }
}

TEST_F(PagePropertyFixture, ShownValuesFollowTheStoredCodes)
{
    work->HeadRecord = &head;
    // A head item's code joins two bits, 1 for display and 2 for print, so 3 shows as both and 2
    // as print only.
    head.Items[4] = 3;
    head.Items[5] = 2;
    // With this head shown the unit mode can be set; otherwise its value would be the text for
    // items that cannot be set.
    head.Items[11] = 1;
    head.Items[9] = 1;
    head.Items[13] = 3;
    work->CursorDir = 0;
    // The order is left, top, right, bottom, so columns 2 and 4 become B and D: B3:D9.
    work->PrintArea = {2, 3, 4, 9};
    // Columns are shown as letters: 28 is 26 + 2, hence AB. The end column is not set here and
    // shows as empty.
    work->RepeatStart = 28;
    work->RowsPerPage = 30;
    const P::TValues v = P(work, 0).Fill();
    EXPECT_EQ(v[P::piReportForm].Value, QStringLiteral("表形式"));
    EXPECT_EQ(v[P::piRows].Value, QStringLiteral("30"));
    EXPECT_EQ(v[P::piRows].Caption, QStringLiteral("１ページの行数"));
    EXPECT_EQ(v[P::piCursorDir].Value, QStringLiteral("下方向"));
    EXPECT_EQ(v[P::piPaperOrient].Value, QStringLiteral("縦"));
    EXPECT_EQ(v[P::piPrintArea].Value, QStringLiteral("B3:D9"));
    EXPECT_EQ(v[P::piRepeatStart].Value, QStringLiteral("AB"));
    EXPECT_EQ(v[P::piRepeatEnd].Value, QString());
    EXPECT_EQ(v[P::piHeadFirst].Value, QStringLiteral("表示・印刷"));
    EXPECT_EQ(v[P::piHeadFirst + 1].Value, QStringLiteral("印刷のみ"));
    EXPECT_EQ(v[P::piUnitMode].Value, QStringLiteral("細別単位表示"));
    EXPECT_EQ(v[P::piUnitMode].PickList,
              QStringList({QStringLiteral("選択入力"), QStringLiteral("固定表示"),
                           QStringLiteral("細別単位表示")}));
    // The tags are not positions in the list: the third entry has tag 4, which belongs to the
    // stored mode 3 set above.
    EXPECT_EQ(v[P::piUnitMode].PickTags, QList<int>({0, 1, 4}));
}

TEST_F(PagePropertyFixture, AppliedValuesChangeTheWorkAndFootSheets)
{
    work->HeadRecord = &head;
    P page(work, 0);
    // Four fixed columns do not fit into a sheet of three. Setting the column count must lower
    // them to 3 - 1 = 2 on both sheets, so that one column stays free.
    work->SetFixedCols(4);
    foot->SetFixedCols(4);
    page.Apply(P::piCols, QStringLiteral("3"), -1);
    EXPECT_EQ(work->GetColCount(), 3);
    EXPECT_EQ(foot->GetColCount(), 3);
    EXPECT_EQ(work->GetFixedCols(), 2);
    EXPECT_EQ(foot->GetFixedCols(), 2);

    page.Apply(P::piPaperSize, QStringLiteral("A3"), -1);
    EXPECT_EQ(work->PaperSize, 8);
    EXPECT_EQ(foot->PaperSize, 8);
    // Choosing A3 leaves the orientation code at 0. Choosing 縦 on this paper then stores 2, so
    // upright is not the same code for every paper size.
    EXPECT_EQ(work->PaperOrient, 0);
    page.Apply(P::piPaperOrient, QStringLiteral("縦"), -1);
    EXPECT_EQ(foot->PaperOrient, 2);
    page.Apply(P::piCursorDir, QStringLiteral("下方向"), -1);
    EXPECT_EQ(work->CursorDir, 0);
    EXPECT_EQ(foot->CursorDir, 0);
    page.Apply(P::piPageOrder, QStringLiteral("左から右"), -1);
    EXPECT_EQ(work->PageOrder, 1);
    EXPECT_EQ(foot->PageOrder, 1);
    page.Apply(P::piRows, QStringLiteral("40"), -1);
    EXPECT_EQ(work->RowsPerPage, 40);
    EXPECT_EQ(foot->RowsPerPage, 40);
    // In this form the rows item sets only the rows per page, so the sheet itself keeps its ten
    // rows.
    EXPECT_EQ(work->GetRowCount(), 10);

    // A single cell is stored as an area whose two corners are the same.
    page.Apply(P::piPrintArea, QStringLiteral("B3"), -1);
    EXPECT_EQ(work->PrintArea, (TGridRect{2, 3, 2, 3}));
    page.Apply(P::piPrintArea, QStringLiteral("A2:C5"), -1);
    EXPECT_EQ(work->PrintArea, (TGridRect{1, 2, 3, 5}));

    // A table form keeps one data row under its fixed rows.
    page.Apply(P::piFixedRows, QStringLiteral("2"), -1);
    EXPECT_EQ(work->GetFixedRows(), 2);
    EXPECT_EQ(work->GetRowCount(), 3);

    // The foot has as many rows as totals and subtotals together: 1 + 2 = 3. The subtotals are
    // taken away first, because Check refuses 0 total rows while any are left. Apply returns true
    // for the change that leaves the foot without rows and false for the one to a single total
    // row.
    EXPECT_FALSE(page.Apply(P::piTotalRows, QStringLiteral("1"), -1));
    page.Apply(P::piSubtotalRows, QStringLiteral("2"), -1);
    EXPECT_EQ(foot->GetRowCount(), 3);
    page.Apply(P::piSubtotalRows, QStringLiteral("0"), -1);
    EXPECT_TRUE(page.Apply(P::piTotalRows, QStringLiteral("0"), -1));
    EXPECT_EQ(foot->GetRowCount(), 0);

    page.Apply(P::piHeadFirst + 2, QStringLiteral("表示のみ"), -1);
    EXPECT_EQ(head.Items[6], 1);
    page.Apply(P::piHeadLast, QStringLiteral("表示・印刷"), -1);
    EXPECT_EQ(head.Items[12], 3);
    // The text is empty, so the tag alone decides. Tags 1 to 4 store the mode one below them,
    // while 0 stores 4, as does -1, the value passed elsewhere for items without a tag.
    for (auto [tag, mode] : {std::pair{0, 4}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {-1, 4}}) {
        page.Apply(P::piUnitMode, QString(), tag);
        EXPECT_EQ(head.Items[13], mode) << tag;
    }
}

TEST_F(PagePropertyFixture, SingleFormRowsAndFixedRowsKeepEachOtherValid)
{
    // In form 1 the rows item changes the sheet's own row count, unlike the table form. Either
    // item then corrects the other so that one row stays below the fixed ones: 4 rows lower the 5
    // fixed rows to 3, and 4 fixed rows raise the row count to 5.
    work->ReportForm = 1;
    work->SetFixedRows(5);
    P page(work, 0);
    page.Apply(P::piRows, QStringLiteral("4"), -1);
    EXPECT_EQ(work->GetRowCount(), 4);
    EXPECT_EQ(work->GetFixedRows(), 3);
    page.Apply(P::piFixedRows, QStringLiteral("4"), -1);
    EXPECT_EQ(work->GetRowCount(), 5);
    EXPECT_EQ(work->GetFixedRows(), 4);
}
