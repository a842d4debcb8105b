// The cell-property items: which do not apply to a target ("設定不可") and what that clears,
// the values refused, and what an applied value writes to cells, columns, rows and foot cells.
#include "BookFixture.h"
#include "ZqTest.h"

#include "sheetgrid/Book.h"
#include "sheetgrid/CellProperty.h"
#include "sheetgrid/Selection.h"

#include "foundation/LibRound.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace zq;
using C = TCellProperty;

namespace {

// Supplies the two steps the tests share: collecting the items shown as "設定不可", and reaching a
// cell to prepare it before Fill or inspect it after Apply. Sheets and book come from the base
// fixture.
class CellPropertyFixture : public WorkFootFixture
{
protected:
    // Compares by displayed text, because Fill marks an item that does not apply by putting
    // NotSettableText into its Value. The result holds item indexes, so it can be compared
    // directly with a set of C::ci constants.
    std::set<int> NotSettable(const C::TValues &v)
    {
        std::set<int> items;
        for (int i = 0; i < C::ciCount; ++i)
            if (v[size_t(i)].Value == NotSettableText())
                items.insert(i);
        return items;
    }
    TCellObj *Cell(TSheet *s, int col, int row) { return s->CellForWrite(col, row); }
};

} // namespace

TEST_F(CellPropertyFixture, ItemsThatDoNotApplyShowNotSettableAndAreCleared)
{
    // The three rounding items and decimal alignment go together. The cases with DataType 0 and 3
    // leave them settable, while the plain, text and station cases expect all four to be barred.
    const std::set<int> unrounded{C::ciMarumeDef, C::ciMarumeKind, C::ciMarumeDigits,
                                  C::ciDecimalAlign};
    // Takes the set by value, so the additions go into a copy and the shared base set stays the
    // same for the next case.
    auto with = [](std::set<int> a, std::initializer_list<int> more) {
        a.insert(more);
        return a;
    };
    // For a drop list or check box nothing but input type, column name and output stays settable.
    // Being barred does not mean being cleared: those two cases still expect input length 5, memo
    // 1 and value kind 3 to survive, and just the first-row and last-row modes to be reset.
    std::set<int> dropList;
    for (int i = 0; i < C::ciCount; ++i)
        if (i != C::ciInputType && i != C::ciColName && i != C::ciOutput)
            dropList.insert(i);
    const int length = C::ciInputLength, memo = C::ciMemoInput, first = C::ciFirstRow,
              last = C::ciLastRow, kind = C::ciValueKind;
    struct Case
    {
        const char *name;
        std::function<void(TCellObj *)> setup;
        bool inFoot;
        int form;
        const char *formula; // at B3; sets the reference direction
        std::set<int> expected;
        // Items whose stored cell field Fill must reset, not just show as barred. In these cases
        // it is a subset of expected.
        std::set<int> cleared;
    };
    const Case cases[] = {
        {"plain",
         [](TCellObj *) {},
         false,
         0,
         nullptr,
         with(unrounded, {first, last}),
         {first, last}},
        {"number",
         [](TCellObj *c) { c->DataType = 0; },
         false,
         0,
         nullptr,
         {length, first, last},
         {length, first, last}},
        {"distance",
         [](TCellObj *c) { c->DataType = 3; },
         false,
         0,
         nullptr,
         {length, first, last},
         {length, first, last}},
        {"text",
         [](TCellObj *c) { c->DataType = 1; },
         false,
         0,
         nullptr,
         with(unrounded, {first, last}),
         {first, last}},
        {"station",
         [](TCellObj *c) { c->DataType = 2; },
         false,
         0,
         nullptr,
         with(unrounded, {memo, first, last}),
         {memo, first, last}},
        {"drop list",
         [](TCellObj *c) { c->InputType = 2; },
         false,
         0,
         nullptr,
         dropList,
         {first, last}},
        {"check box",
         [](TCellObj *c) { c->InputType = 3; },
         false,
         0,
         nullptr,
         dropList,
         {first, last}},
        {"memo input type",
         [](TCellObj *c) { c->InputType = 1; },
         false,
         0,
         nullptr,
         with(unrounded, {first, last}),
         {first, last}},
        {"single form",
         [](TCellObj *c) { c->DataType = 0; },
         false,
         1,
         nullptr,
         {length, memo, first, last, kind},
         {length, memo, first, last, kind}},
        {"foot",
         [](TCellObj *c) { c->DataType = 0; },
         true,
         0,
         nullptr,
         {length, memo, first, last},
         {length, memo, first, last}},
        {"refers up",
         [](TCellObj *c) { c->DataType = 0; },
         false,
         0,
         "=B2+1",
         {length, last},
         {length, last}},
        {"refers down",
         [](TCellObj *c) { c->DataType = 0; },
         false,
         0,
         "=B4+1",
         {length, first},
         {length, first}},
    };
    for (const Case &c : cases) {
        // Sets the fixture up anew per case, since each setup touches few fields. DataType 2 from
        // "station" would otherwise still be in the cell when "memo input type" runs, and that
        // case expects the memo item to be settable.
        SetUp();
        work->ReportForm = uint8_t(c.form);
        for (int col = 1; col <= 6; ++col)
            work->GetColRecord(col, 1)->DefCell->ValueKind = 255;
        // The formula goes to column 2, row 3, while the target is column 4, row 1. The first-row
        // and last-row items therefore depend on the references in the sheet, not on the target's
        // own entry: "=B2+1" points one row up and bars the last-row item, "=B4+1" points down and
        // bars the first-row item.
        if (c.formula)
            work->SetEntryText(2, 3, QString::fromUtf8(c.formula), false);
        TSheet *sheet = c.inFoot ? foot : work;
        TCellObj *cell = Cell(sheet, 4, 1);
        // Seeds the five fields with values that differ from their cleared state, which is 0 for
        // the length and 255 for the other four. Without this a reset could not be told from a
        // field left alone. It runs before the case's setup so that the setup has the last word.
        cell->InputLength = 5;
        cell->MemoInput = 1;
        cell->FirstRowMode = 0;
        cell->LastRowMode = 1;
        cell->ValueKind = 3;
        c.setup(cell);
        // Fill does more than read: it also resets stored fields that do not apply. The cell must
        // therefore be inspected after this call.
        const C::TValues v = C(sheet, work).Fill(4, 1);
        EXPECT_EQ(NotSettable(v), c.expected) << c.name;
        std::set<int> cleared;
        if (cell->InputLength == 0)
            cleared.insert(length);
        if (cell->MemoInput == 255)
            cleared.insert(memo);
        if (cell->FirstRowMode == 255)
            cleared.insert(first);
        if (cell->LastRowMode == 255)
            cleared.insert(last);
        if (cell->ValueKind == 255)
            cleared.insert(kind);
        EXPECT_EQ(cleared, c.cleared) << c.name;
    }
}

TEST_F(CellPropertyFixture, ShowsTheTargetsValuesByTheirCodes)
{
    // Stores raw codes and expects their display texts, for instance HAlign 3 as centring across
    // the range and MarumeDigits 7 as three decimals. The codes are not the shown numbers, so
    // changing either side of the mapping breaks existing cells.
    TCellObj *cell = Cell(work, 2, 3);
    cell->InputType = 1;
    cell->HAlign = 3;
    cell->DataType = 3;
    cell->FontColor = 3;
    cell->BackColor = -1;
    cell->Protect = CellCode::PrInput;
    cell->MarumeDigits = 7;
    cell->ValueKind = 9;
    C prop(work, work);
    const C::TValues v = prop.Fill(2, 3);
    EXPECT_EQ(v[C::ciInputType].Value, QStringLiteral("メモ"));
    // A current value may be shown although it cannot be picked again: memo is displayed as the
    // cell's input type but is absent from the list.
    EXPECT_FALSE(v[C::ciInputType].PickList.contains(QStringLiteral("メモ")));
    EXPECT_EQ(v[C::ciHAlign].Value, QStringLiteral("範囲内で中央揃え"));
    EXPECT_EQ(v[C::ciDataType].Value, QStringLiteral("［距離］"));
    // Station types are offered on whole columns of a table form only.
    EXPECT_FALSE(v[C::ciDataType].PickList.contains(QStringLiteral("［距離］")));
    // Row -1 asks for the whole column 2, just as column -1 further down asks for the whole row 3.
    EXPECT_TRUE(prop.Fill(2, -1)[C::ciDataType].PickList.contains(QStringLiteral("［距離］")));
    EXPECT_EQ(v[C::ciFontColor].PaletteIndex, 3);
    EXPECT_EQ(v[C::ciFontColor].ColorName, book.GetPalette()->GetName(3));
    // A protected cell shows the colour of protected cells.
    EXPECT_EQ(v[C::ciBackColor].ColorName, book.GetPalette()->GetName(44));
    EXPECT_EQ(v[C::ciBackColor].PaletteIndex, -1);
    EXPECT_EQ(v[C::ciMarumeDigits].Value, QStringLiteral("小数以下３桁"));
    EXPECT_EQ(v[C::ciValueKind].Value, QStringLiteral("[表示イベント]"));
    EXPECT_EQ(v[C::ciColName].Value, QStringLiteral("[未定義]"));
    // Greyed follows the kind of target. The column name is open for a whole column, the row break
    // for a whole row, and a single cell gets both greyed.
    EXPECT_TRUE(v[C::ciColName].Greyed);
    EXPECT_FALSE(prop.Fill(2, -1)[C::ciColName].Greyed);
    EXPECT_FALSE(prop.Fill(-1, 3)[C::ciRowBreak].Greyed);
    EXPECT_TRUE(v[C::ciRowBreak].Greyed);
}

TEST_F(CellPropertyFixture, ChecksRefuseDuplicatesAndNonDigits)
{
    // Takes data type 3, the distance type, for column 2 and the name 数量 for column 5. The cases
    // then try to use the same values for column 3, and for column 5 itself.
    work->GetColMethod(2)->SetCellByte(2, 3);
    work->GetColMethod(5)->SetListStr(0, QStringLiteral("数量"));
    struct Case
    {
        int item;
        const char *value;
        int col;
        bool accepted;
        const char *normalised;
        const char *message;
    };
    // A duplicate is refused with a message, a malformed number without one. Column 5 may keep its
    // own name 数量, and an empty name is accepted. Accepted numbers lose leading zeros, "007"
    // becoming "7", while refused text comes back as typed.
    const Case cases[] = {
        {C::ciDataType, "［距離］", 3, false, "［距離］", "［距離］は既に選択されています。"},
        {C::ciDataType, "［測点］", 3, true, "［測点］", ""},
        {C::ciDataType, "数値", 3, true, "数値", ""},
        {C::ciColName, "数量", 3, false, "数量", "[数量]は既に定義されています。"},
        {C::ciColName, "数量", 5, true, "数量", ""},
        {C::ciColName, "", 3, true, "", ""},
        {C::ciWrapWidth, "007", 3, true, "7", ""},
        {C::ciWrapWidth, "12a", 3, false, "12a", ""},
        {C::ciWrapWidth, "-1", 3, false, "-1", ""},
        {C::ciWrapWidth, "300", 3, false, "300", ""},
        {C::ciInputLength, "", 3, false, "", ""},
        {C::ciInputLength, "0040", 3, true, "40", ""},
    };
    C prop(work, work);
    for (const Case &c : cases) {
        // Check rewrites both strings through references, so they are created afresh for each
        // case; a message left from one case would fail the next comparison.
        QString value = QString::fromUtf8(c.value), message;
        EXPECT_EQ(prop.Check(c.item, value, c.col, message), c.accepted) << c.value;
        EXPECT_EQ(value, QString::fromUtf8(c.normalised)) << c.value;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.value;
    }
}

TEST_F(CellPropertyFixture, AppliedValuesReachTheSelectedCellsColumnsAndRows)
{
    C prop(work, work);
    // Left, top, right, bottom: columns 2 to 3 and rows 2 to 3. Cell 3,3 is the far corner, so
    // finding a value there shows that the whole block was reached.
    const TGridRect block{2, 2, 3, 3};
    // A block, read by its first cell.
    prop.Apply(C::ciDataType, QStringLiteral("［距離］"), -1, block);
    EXPECT_EQ(Cell(work, 3, 3)->DataType, 3);
    EXPECT_EQ(Cell(work, 3, 3)->MemoInput, 255);
    Cell(work, 2, 2)->MemoInput = 1;
    prop.Apply(C::ciDataType, QStringLiteral("［修正距離］"), -1, block);
    EXPECT_EQ(Cell(work, 3, 3)->DataType, 4);
    EXPECT_EQ(Cell(work, 3, 3)->MemoInput, 0);
    // Applying ［算式］ leaves the stored type at 4, and applying メモ further down likewise leaves the
    // input type at 2.
    prop.Apply(C::ciDataType, QStringLiteral("［算式］"), -1, block);
    EXPECT_EQ(Cell(work, 3, 3)->DataType, 4);
    EXPECT_TRUE(
        prop.Apply(C::ciInputType, QStringLiteral("ドロップリスト"), -1, block).PlaceCursor);
    EXPECT_EQ(Cell(work, 2, 3)->InputType, 2);
    EXPECT_EQ(prop.Fill(2, 3)[C::ciInputType].Value, QStringLiteral("ドロップリスト"));
    prop.Apply(C::ciInputType, QStringLiteral("メモ"), -1, block);
    EXPECT_EQ(Cell(work, 2, 3)->InputType, 2);
    prop.Apply(C::ciValueKind, QStringLiteral("[行の合計]"), -1, block);
    EXPECT_EQ(Cell(work, 3, 2)->ValueKind, 5);
    // An entry of 12 is stored as 8.
    prop.Apply(C::ciDecimalAlign, QStringLiteral("12"), -1, block);
    EXPECT_EQ(Cell(work, 3, 2)->DecimalAlign, 8);
    prop.Apply(C::ciFontColor, QStringLiteral("10"), -1, block);
    EXPECT_EQ(Cell(work, 2, 2)->FontColor, 10);
    EXPECT_EQ(Cell(work, 4, 2)->FontColor, -1);

    // A rounding definition brings its kind and digits.
    const int def = work->GetMarumeList()->AddMarume();
    work->GetMarume(def)->Code = 1;
    work->GetMarume(def)->Kind = 3;
    work->GetMarume(def)->Digits = -1;
    Cell(work, 5, 5)->DataType = 0;
    // The definition is chosen by its list position, not by text. Position 0 is [指定なし], so the new
    // definition sits at def + 1 and the stored index is the position less one: def for this call,
    // -1 for position 0 below.
    prop.Apply(C::ciMarumeDef, QString(), def + 1, {5, 5, 5, 5});
    EXPECT_EQ(Cell(work, 5, 5)->MarumeDef, def);
    // The kind is stored as an index obtained from RoundKindToIndex, not as the definition's raw
    // 3, whereas the digits are copied as they are. While a definition is set, the cell's own kind
    // is read-only.
    EXPECT_EQ(Cell(work, 5, 5)->MarumeKind, RoundKindToIndex(3));
    EXPECT_EQ(Cell(work, 5, 5)->MarumeDigits, -1);
    EXPECT_EQ(prop.Fill(5, 5)[C::ciMarumeKind].Edit, TPropEditKind::ReadOnly);
    prop.Apply(C::ciMarumeDef, QStringLiteral("[指定なし]"), 0, {5, 5, 5, 5});
    EXPECT_EQ(Cell(work, 5, 5)->MarumeDef, -1);

    // A column name without a column selection goes to the block's left column.
    prop.Apply(C::ciColName, QStringLiteral("名称"), -1, block);
    EXPECT_EQ(work->GetColRecord(2, 0)->Name, QStringLiteral("名称"));

    // Whole rows: each selected row and its cells, the display on the first.
    work->GetSelectedRows()->Add(4);
    work->GetSelectedRows()->Add(6);
    const C::TApplied rows = prop.Apply(C::ciBold, QStringLiteral("Yes"), -1, block);
    EXPECT_EQ(rows.Col, -1);
    EXPECT_EQ(rows.Row, 4);
    EXPECT_TRUE(Cell(work, 6, 6)->FontStyle & CellCode::FsBold);
    EXPECT_FALSE(Cell(work, 6, 5)->FontStyle & CellCode::FsBold);
    prop.Apply(C::ciRowBreak, QStringLiteral("改ページ"), -1, block);
    EXPECT_EQ(work->GetRowRecord(6, 0)->PageBreak, 1);
    // The row selection must be emptied before columns are selected, or the next calls would still
    // have rows to act on.
    work->GetSelectedRows()->Clear();

    // Whole columns: the column's own default and its cells.
    work->GetSelectedCols()->Add(6);
    const C::TApplied cols = prop.Apply(C::ciOutput, QStringLiteral("出力しない"), -1, block);
    EXPECT_EQ(cols.Col, 6);
    EXPECT_EQ(cols.Row, -1);
    EXPECT_EQ(work->GetColRecord(6, 0)->Output, 0);
    prop.Apply(C::ciHAlign, QStringLiteral("右揃え"), -1, block);
    EXPECT_EQ(work->GetColRecord(6, 0)->DefCell->HAlign, 2);
    EXPECT_EQ(Cell(work, 6, 9)->HAlign, 2);
    work->GetSelectedCols()->Clear();

    // The foot sheet's cells take values of their own.
    C footProp(foot, work);
    footProp.Apply(C::ciBackColor, QStringLiteral("26"), -1, {1, 1, 2, 1});
    EXPECT_EQ(Cell(foot, 2, 1)->BackColor, 26);
    EXPECT_EQ(Cell(work, 2, 1)->BackColor, -1);
}

TEST_F(CellPropertyFixture, DataTypeChangeRereadsTheBlocksEntries)
{
    work->SetEntryText(2, 2, QStringLiteral("0012.50"), false);
    C prop(work, work);
    // Changing the type also interprets the existing entry again: "0012.50", typed before the cell
    // was numeric, reads back as 12.5 without being entered a second time.
    prop.Apply(C::ciDataType, QStringLiteral("数値"), -1, {2, 2, 2, 2});
    QString text;
    work->GetEditText(2, 2, text, false);
    EXPECT_EQ(text, QStringLiteral("12.5"));
}
