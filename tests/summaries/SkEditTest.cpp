// The quantity summary table over a small work on both back ends: the rows of the tallied
// 工種, 種別 and 細別, an item's class, unit, total, attachment and breakdown marks from its block
// and the masters, what a save stores into "%blsrkb" and reads back the same.
#include "SummaryWorkFixture.h"

#include "controls/VstNodes.h"
#include "database/MasterTables.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetStart.h"
#include "summaries/quantityclasses/BeEdit.h"
#include "summaries/quantityclasses/BeSel.h"
#include "summaries/quantityclasses/SkEdit.h"
#include "summaries/quantityclasses/SkMaster.h"
#include "summaries/quantityclasses/SkSheet.h"
#include "summaries/quantityclasses/UkEdit.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

using namespace zq;
using namespace zqtest;

// Builds the block text that 細別A is stored with. It starts from the calculation text handed in, so
// the item carries both parts, and a save has to rewrite the class part without losing the
// calculation part.
QString ClassBlock(const QString &calc)
{
    TXMLTag doc;
    doc.SetTagText(calc);
    TXMLNode *head = ForceClassHead(doc);
    doc.WriteString(head, U("m3"), U("%unt"));
    doc.WriteString(head, U("元の備考"), U("%bko"));
    // Sheet 5 is created by SetUp and 99 is not, so every model loaded on this block starts with
    // one dangling attachment.
    WriteAttachmentBlock(doc, head, {U("5"), U("99")});
    TSkbObj k;
    k.Pattern = 1;
    // The first four parts are the item's own codes from "%trdna", and the fifth is the order
    // value of the master row of code 0000100.
    k.ClassKey = U("J00010,K01,L01,0000100,000001000010,0");
    k.Text(1) << U("舗装");
    // "^R" is the stored form of a line break: the model shows this text as two lines joined by
    // "\r\n" and writes "^R" again on a save.
    k.Text(2) << U("車道^R歩道");
    WriteClassBlock(doc, k, false);
    return doc.GetTagText();
}

// Fixture for the summary table and, through UkEditTest, for the breakdown table. SetUp writes
// rows straight into the tables; a test then calls Load() to fill disp, and only after that builds
// a model from disp. A row changed after Load() needs another Load() before the view shows it.
class SkEditTest : public SummaryWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        SummaryWorkTest::SetUp();
        TTblSKM(&Db()).CreateTable();
        TTblARM(&Db()).CreateTable();
        // 河川 > 工事 > 工種A > 種別A: 細別A with a class and a 代価表, 細別B not tallied;
        // 工種B whose only item is not tallied.
        Row(work, 1, 0, 0, 0, "河川", 0, kTallied);
        Row(work, 2, 1, 1, 0, "工事", 0, kTallied);
        Row(work, 3, 2, 2, 0, "工種A", 0, kTallied);
        Row(work, 4, 3, 3, 0, "種別A", 0, kTallied);
        Row(work, 100, 4, 4, 0, "細別A", 0, kTallied);
        // 細別B hangs under the same 種別 as the tallied items, so it tests leaving out a single item,
        // while 工種B further down tests leaving out a whole branch.
        Row(work, 101, 4, 4, 1, "細別B", 0, "000001100");
        Row(work, 102, 4, 4, 2, "細別C", 0, kTallied);
        Row(work, 5, 2, 2, 1, "工種B", 0, kTallied);
        Row(work, 6, 3, 5, 0, "種別B", 0, kTallied);
        Row(work, 30, 4, 6, 0, "集計外", 0, "000001100");
        // "%utc" has no part in the class data. It is there so that the save test can see that the
        // calculation block survives.
        const QString calc = Block({{"%trdna", "J00010,K01,L01,0000100"}, {"%utc", "U1"}});
        // The tree row says m2 and the class block m3, which makes the two units differ. The
        // rounding text turns the quantity 12.345 into a total of 12.3.
        Set<TTblTRW>(100, {{trwMSYOTANI, U("m2")},
                           {trwMSYOKIKA, U("t=5cm")},
                           {trwTREEMARUME, RoundingText(1, 1)},
                           {trwKONKCALCNUM, 12.345},
                           {trwTREESANSIKI, ClassBlock(calc)}});
        // A category has three codes and no item code. Its master entry is the one with item code
        // 0000000, which is where its unit m comes from.
        Set<TTblTRW>(4, {{trwTREESANSIKI, Block({{"%trdna", "J00010,K01,L01"}})}});
        // 細別C has codes but no class block, so what it shows beyond its own unit and quantity has
        // to come from the master row of code 0000200.
        Set<TTblTRW>(102, {{trwMSYOTANI, U("本")},
                           {trwKONKCALCNUM, 3.0},
                           {trwTREESANSIKI, Block({{"%trdna", "J00010,K01,L01,0000200"}})}});
        Sheet(work, 200, 100, skPriceBreakdown, "代価", 1);
        Material(1000, 200, 0, Block({{"%unt", "m"}}), 0,
                 {{tlwTANSLISTLEVEL, 0}, {tlwPARENTNO, 0}});
        // This line refers to sheet 7, which no tree row does. That tells uses found through a
        // breakdown sheet apart from uses in an item's own block.
        Material(1001, 200, 0, AttachedLine(U("7")), 2.7);
        Attachment(5, "010-00030");
        Attachment(7, "010-20010");
        Master({{"J00010", "0000100", "000001000010", "m3", 1, "舗装"},
                {"J00010", "0000200", "000001000010", "本", 3, "杭"},
                {"J00010", "0000000", "000001000010", "m", 1, "種別の区分"}});
        tool = std::make_unique<TDbTblTool>(&db);
        tool->SetWorkNo(work);
    }
    QString AttachedLine(const QString &key)
    {
        TXMLTag doc;
        doc.SetTagText(Block({{"%unt", "kg"}}));
        WriteAttachmentBlock(doc, ForceClassHead(doc), {key});
        return doc.GetTagText();
    }
    // Adds one attached sheet under the given code and kind. Codes matter beyond identity: a newly
    // created sheet gets the highest existing code plus one.
    void Attachment(qint32 code, const char *kind)
    {
        auto t = WorkTable<TTblAHW>(work);
        t->Append();
        t->SetInteger(1, code);
        t->SetSmallint(2, 1);
        t->SetInteger(3, 0);
        t->SetString(5, U(kind));
        t->Post();
    }
    struct M
    {
        const char *koji, *code, *order, *unit;
        int pattern;
        const char *c1;
    };
    // Writes class master rows by column position, so the order of the list below must follow the
    // table's fields. Work codes K01 and L01 and the dates 2000 to 2099 are the same for each row;
    // a test that needs another period has to write its own.
    void Master(std::initializer_list<M> rows)
    {
        TTblSKM t(&Db());
        t.Open();
        for (const M &m : rows) {
            t.Append();
            const QVariantList v{U(m.koji),  U("K01"),  U("L01"),      U(m.code),
                                 U(m.order), 0,         U("20000101"), U("20991231"),
                                 QString(),  U(m.unit), m.pattern,     U(m.c1),
                                 QString(),  QString(), QString(),     QString()};
            for (int i = 0; i < v.size(); ++i)
                t.SetVariant(i, v[i]);
            t.Post();
        }
    }
    // Joins the three name columns of each row. A row fills just the column of its own level, so
    // the result is one plain name per row, in table order.
    QStringList Names(const TSkEditModel &model)
    {
        QStringList out;
        for (const auto &r : model.Rows)
            out << r->Cell(skcWorkType) + r->Cell(skcCategory) + r->Cell(skcItem);
        return out;
    }
    // Finds 細別A by its tree number, so tests do not depend on its position. A missing row is
    // recorded as a failure, but the caller still needs a reference, hence the static empty row.
    TSkRowObj &ItemA(TSkEditModel &model)
    {
        for (const auto &r : model.Rows)
            if (r->TreeNo == 100)
                return *r;
        ADD_FAILURE() << "no row of 細別A";
        static TSkRowObj none;
        return none;
    }

    // The model's rows on a table sheet.
    TSheet &Lay(const TSkEditModel &model)
    {
        TSheet &sheet =
            *NewDesignSheet(workBook, footBook, U("数量集計表"), 0, skcColCount, 1, 3, 1, 0, 0)
                 .Work;
        // The layout comes first and the rows second. Sheet row 1 is the heading, so the row at
        // index i of the model lands on sheet row i + 2: 細別A, index 2, is on row 4.
        LaySkEditSheet(sheet);
        FillSkEditSheet(sheet, model);
        return sheet;
    }

    TBook workBook, footBook;
    // nodes must stay declared before disp, which is constructed on it; members are built in
    // declaration order and destroyed in reverse.
    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    std::unique_ptr<TDbTblTool> tool;
    // A second node tree for the model to fill. It is kept apart from nodes because the model
    // takes untallied items out of it, while the main view keeps them.
    TVstNodes pane;
};

// Follows one load from the stored blocks to the model's rows and then to the cells of the sheet.
// 細別A covers an item with its own class data, 細別C one that falls back on the master, and 種別A a
// category.
TEST_P(SkEditTest, ListsTheTalliedRowsWithTheItemsClassUnitsAndMarks)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    TSkEditModel model(db, pane);
    model.Load(disp);
    EXPECT_FALSE(model.TableEmpty);
    // Four of the ten tree rows remain: 河川 and 工事 lie above the listed levels, 細別B and 集計外 are not
    // tallied, and 工種B and 種別B have no tallied item below them.
    EXPECT_EQ(Names(model), QStringList({U("工種A"), U("種別A"), U("細別A"), U("細別C")}));
    // The untallied item left the pane; the branch without tallied items stays out of the rows.
    EXPECT_FALSE(model.PaneDisp.FindNodeByTreeNo(101));
    TSkRowObj &a = ItemA(model);
    EXPECT_EQ(a.Codes, (std::array<QString, 4>{U("J00010"), U("K01"), U("L01"), U("0000100")}));
    EXPECT_EQ(a.Cell(skcSpec), U("t=5cm"));
    EXPECT_EQ(a.Cell(skcUnit), U("m3"));
    EXPECT_EQ(a.Cell(skcCalcUnit), U("m2"));
    EXPECT_TRUE(a.UnitsDiffer());
    EXPECT_EQ(a.Cell(skcTotal).trimmed(), U("12.3"));
    EXPECT_EQ(a.Cell(skcClass1), U("舗装"));
    EXPECT_EQ(a.Cell(skcClass2), U("車道\r\n歩道"));
    EXPECT_EQ(a.Cell(skcRemark), U("元の備考"));
    // The dangling attachment 99 is dropped and the row saved away.
    EXPECT_EQ(a.ClassObj.Attachments, QStringList{U("5")});
    // The row counts as changed straight after loading, without an edit, because the attachment
    // list in memory no longer equals the stored one.
    EXPECT_TRUE(a.Modified);
    EXPECT_EQ(a.Cell(skcAttach), U("別紙"));
    EXPECT_TRUE(a.NeedsBreakdown);
    EXPECT_EQ(a.PriceSheetNo, 200);
    EXPECT_EQ(a.Cell(skcBreakdown), U("内訳書"));
    // The sheet of the breakdown line counts as a use of the item's row.
    EXPECT_EQ(model.Parm.CountAttachmentUses(U("5")), 1);
    EXPECT_EQ(model.Parm.CountAttachmentUses(U("7")), 1);
    // The stored kinds, such as "010-00030", have nine characters; the list of uses holds a
    // five-character code instead.
    EXPECT_EQ(model.Parm.AttachmentUses.Item(0).KindCode.size(), 5);
    // Without a stored unit the item takes its master's; without a class, its pattern.
    TSkRowObj &c = *model.Rows[3];
    EXPECT_EQ(c.Cell(skcUnit), U("本"));
    EXPECT_FALSE(c.UnitsDiffer());
    // The pattern is that of the master row 0000200. No rounding text was set for this item, so
    // its quantity 3 appears below with three decimals.
    EXPECT_EQ(c.ClassObj.Pattern, 3);
    EXPECT_EQ(c.Cell(skcTotal).trimmed(), U("3.000"));
    EXPECT_EQ(model.Rows[1]->Cell(skcCalcUnit), U("m")); // the category's own master entry

    // On the sheet: one row each, the differing calculation unit in the error colour, the
    // class cells selectable, a category's class cells closed.
    TSheet &sheet = Lay(model);
    // One heading row and the four rows of the model.
    ASSERT_EQ(sheet.GetRowCount(), 5);
    EXPECT_EQ(sheet.GetCell(skcCalcUnit, 1, 2)->ValueText(0), U("数量計算\r\n単 位"));
    const TCellObj *unitA = sheet.GetCell(skcCalcUnit, 4, 2);
    // The colour follows from m2 against m3 on this row. 細別C on row 5 has equal units and keeps
    // the default, -1.
    EXPECT_EQ(unitA->FontColor, skpError);
    EXPECT_EQ(unitA->Protect, CellCode::PrAll);
    EXPECT_EQ(sheet.GetCell(skcCalcUnit, 5, 2)->FontColor, -1);
    EXPECT_EQ(sheet.GetCell(skcClass1, 4, 2)->BackColor, skpSelectClass);
    EXPECT_EQ(sheet.GetCell(skcClass1, 4, 2)->ValueText(0), U("舗装"));
    EXPECT_EQ(sheet.GetCell(skcClass1, 4, 2)->InputLength, 60);
    EXPECT_EQ(sheet.GetCell(skcItem, 4, 2)->BackColor, skpNeedSheet);
    EXPECT_EQ(sheet.GetCell(skcAttach, 4, 2)->BackColor, skpWindow);
    EXPECT_EQ(sheet.GetCell(skcBreakdown, 4, 2)->BackColor, skpSelectSheet);
    // Row 3 is the category: its class cells are closed, but its calculation unit is open for
    // input, and the save test edits exactly that cell.
    EXPECT_EQ(sheet.GetCell(skcClass1, 3, 2)->Protect, CellCode::PrAll);
    EXPECT_EQ(sheet.GetCell(skcCalcUnit, 3, 2)->Protect, 0);
    EXPECT_EQ(sheet.GetCell(skcWorkType, 2, 2)->ValueText(0), U("工種A"));
}

// Edits an item and a category, saves, then checks twice: first the raw stored text, then a second
// model that must show the same cells as the first one did.
TEST_P(SkEditTest, ASaveStoresTheChangedRowsAndReadsBackTheSame)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    std::vector<std::array<QString, skcColCount + 1>> before;
    {
        // The first model lives only in this block, so the second one starts on the shared pane
        // after the first is gone and the cells are compared through the copies in before.
        TSkEditModel model(db, pane);
        model.Load(disp);
        TSkRowObj &a = ItemA(model);
        model.CellEdited(a, skcClass3, U("一行目\r\n二行目"));
        // This makes the class unit equal to the calculation unit; the total must stay 12.3, as a
        // change of unit does not convert the quantity.
        model.CellEdited(a, skcUnit, U("m2"));
        model.CellEdited(a, skcWarning, U("注意書き"));
        EXPECT_EQ(a.Cell(skcTotal).trimmed(), U("12.3"));
        // The category's m came from the master. After the edit the stored t has to win over the
        // master when the table is read again.
        model.CellEdited(*model.Rows[1], skcCalcUnit, U("t"));
        // Cleared here so that the check below proves that Save itself marks the design as
        // changed.
        db.Modified = false;
        model.Save();
        EXPECT_TRUE(db.Modified);
        for (const auto &r : model.Rows)
            before.push_back(r->Cells);
    }
    TXMLTag doc;
    doc.SetTagText(GetText<TTblTRW>(100, trwTREESANSIKI));
    // Sheet 99 was dropped on loading, and only the save takes it out of the stored block.
    EXPECT_EQ(ReadAttachmentBlock(doc), QStringList{U("5")});
    // The calculation block was not edited and must come through the rewriting of the class block
    // intact.
    EXPECT_EQ(doc.ReadString(doc.GetNode(doc.FindRoot(), {U("%blcalc")}), U("%utc")), U("U1"));
    TSkbObj k;
    ReadClassBlock(doc, k);
    EXPECT_EQ(k.Text(2), QStringList{U("車道^R歩道")});
    EXPECT_EQ(k.Text(3), QStringList{U("一行目^R二行目")});
    TSkEditModel again(db, pane);
    // disp is not loaded again in between, so the second model has to find the saved values while
    // working from the same view.
    again.Load(disp);
    ASSERT_EQ(again.Rows.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(again.Rows[i]->Cells, before[i]) << i;
    // The first load marked this row as changed because of sheet 99. With that gone from the
    // stored block, a load leaves the row unmarked.
    EXPECT_FALSE(ItemA(again).Modified);
}

// Two limits of the table: a row whose class is taken away, and a design in which no item is
// tallied.
TEST_P(SkEditTest, ClearingKeepsThePatternAndADesignWithoutTalliedItemsIsEmpty)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    {
        TSkEditModel model(db, pane);
        model.Load(disp);
        TSkRowObj &a = ItemA(model);
        model.ClearClass(a);
        // Clearing removes the class key and texts but leaves the pattern and the unit.
        EXPECT_EQ(a.ClassObj.Pattern, 1);
        EXPECT_TRUE(a.ClassObj.ClassKey.isEmpty());
        EXPECT_TRUE(a.Cell(skcClass1).isEmpty());
        EXPECT_EQ(a.Cell(skcUnit), U("m3"));
        EXPECT_EQ(model.LookupPattern(a), 1);
    }
    // 細別A and 細別C are the only tallied items, so after this none is left, although the levels
    // above them still carry the tallied flags.
    for (qint32 no : {100, 102})
        Set<TTblTRW>(no, {{trwFLAG, U("000001100").leftJustified(32, u'0')}});
    // The flags were changed in the table, so the view has to be loaded again before a model can
    // see them.
    ASSERT_NO_FATAL_FAILURE(Load());
    TSkEditModel model(db, pane);
    model.Load(disp);
    EXPECT_TRUE(model.TableEmpty);
    TSheet &sheet = Lay(model);
    // Nothing beyond the heading and one blank row may remain, and the sheet is read-only so that
    // nobody can type into that blank row.
    EXPECT_LE(sheet.GetRowCount(), 2);
    EXPECT_TRUE(sheet.GetCell(skcItem, 2, 2)->ValueText(0).isEmpty());
    EXPECT_EQ(sheet.ReadOnly, 1);
    db.Modified = false;
    model.Save();
    // Saving an empty table still marks the design as changed.
    EXPECT_TRUE(db.Modified);
}

TEST_P(SkEditTest, AnUnreadableBlockEndsTheBuildNamingItsItem)
{
    Set<TTblTRW>(102, {{trwTREESANSIKI, U("壊れた<データ>")}});
    ASSERT_NO_FATAL_FAILURE(Load());
    TSkEditModel model(db, pane);
    // A try block instead of EXPECT_THROW, because the text of the error is checked too: it must
    // name the item, or a user could not find the broken row. The failure line is reached only if
    // the load succeeds.
    try {
        model.Load(disp);
        ADD_FAILURE() << "built";
    } catch (const EZQError &e) {
        EXPECT_TRUE(e.Message().contains(U("細別C"))) << e.Message().toStdString();
    }
}

// The breakdown table of 細別A's 代価表: per 2 m2 of a total of 12.3.
class UkEditTest : public SkEditTest
{
protected:
    void SetUp() override
    {
        SkEditTest::SetUp();
        TTblUKM(&Db()).CreateTable();
        Set<TTblTLW>(1000, {{tlwTANSLISTSANSIKI, Block({{"%unt", "m2"}, {"%per", "2"}})}});
        Set<TTblTLW>(1001, {{tlwTANSLISTSANSIKI, Line("m3", "Z1", U("7"))}});
        Material(1002, 200, 1, Line("式％", "Z1", {}), 3.5, {{tlwTANSLISTNAME, U("諸雑費")}});
        Material(1003, 200, 2, Line("個", "Z2", {}), 4);
        {
            // The flag is set on the row directly, within its own scope, so the table object is
            // gone before the tests load the design.
            auto t = WorkTable<TTblTLW>(work);
            t->SelectIndex(0);
            ASSERT_TRUE(t->FindKey({1003}));
            t->ReadRecord();
            t->Edit();
            t->SetFlag(29, 1); // shown by its existence
            t->Post();
        }
        TTblUKM t(&Db());
        t.Open();
        t.Append();
        // The first three columns make up the class key that a line takes over from this entry:
        // "Z1,000001000010,0".
        const QVariantList v{U("Z1"),   U("000001000010"), 0,        U("20000101"), U("20991231"),
                             QString(), U("m3"),           1,        U("生コン"),   U("18-8-40"),
                             QString(), U("備考Z"),        QString()};
        for (int i = 0; i < v.size(); ++i)
            t.SetVariant(i, v[i]);
        t.Post();
    }
    void TearDown() override
    {
        // The setting is global and would otherwise still be on for the tests that follow.
        GlobalSettings.BasicVolExist = false;
        SkEditTest::TearDown();
    }
    // A breakdown line's block with a head child of another editor.
    QString Line(const char *unit, const char *code, const QString &attachment)
    {
        TXMLTag doc;
        doc.SetTagText(Block({{"%unt", unit}, {"%zcd", code}}));
        TXMLNode *head = ForceClassHead(doc);
        // "%xyz" stands for a value this table does not handle. It sits in the same head as the
        // remark and the attachments, so a save that rebuilt the head from scratch would lose it.
        doc.WriteString(head, U("他の値"), U("%xyz"));
        doc.WriteString(head, U("元の備考"), U("%bko"));
        if (!attachment.isEmpty())
            WriteAttachmentBlock(doc, head, {attachment});
        return doc.GetTagText();
    }
};

// Checks both quantity columns: the line's own quantity per reference amount, and that quantity
// scaled up to the whole item.
TEST_P(UkEditTest, QuantitiesPerTheWholeItemAndPerReference)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    TSkEditModel summary(db, pane);
    summary.Load(disp);
    // The breakdown model works with the summary's Parm and one of its rows, so the summary has to
    // be loaded first and kept alive beside it.
    TUkEditModel model(db, summary.Parm, ItemA(summary));
    model.Load();
    // The label takes the tree row's unit m2, not the m3 of the class block, since the total is
    // counted in the calculation unit.
    EXPECT_EQ(model.HeadLabel, U("12.3m2当り"));
    EXPECT_EQ(model.PerRefHeading, U("2.000m2当り"));
    ASSERT_EQ(model.Rows.size(), 3u);
    const TUkRowObj &a = *model.Rows[0];
    // 2.7 × 12.3 / 2
    EXPECT_EQ(a.WholeText, U("16.605"));
    EXPECT_EQ(a.Cell(ukcWhole).trimmed(), U("16.605"));
    // The stored quantity 2.7 already applies to 2 m2, so this column shows it without scaling.
    EXPECT_EQ(a.Cell(ukcPerRef).trimmed(), U("2.700"));
    EXPECT_EQ(a.Cell(ukcAttach), U("別紙"));
    EXPECT_EQ(a.Cell(ukcRemark), U("元の備考"));
    EXPECT_EQ(a.ClassObj.Pattern, 1); // from the breakdown master
    // A line in 式％ has no amount per reference quantity, so a dash takes its place.
    EXPECT_EQ(model.Rows[1]->Cell(ukcPerRef), U("－"));
    // Digits after the fourth decimal are cut, not rounded: 1234.56789 would round to 1,234.5679.
    EXPECT_EQ(FormatQuantity4(1234.56789L), U("1,234.5678"));
    // Cutting goes towards zero for negative values as well, giving -2.0000, and the trailing
    // zeros are then dropped. Rounding would have given -2.0001.
    EXPECT_EQ(FormatQuantity4(-2.00009L), U("-2"));

    // An item unit of 式: no label, the quantity unscaled.
    Set<TTblTRW>(100, {{trwMSYOTANI, U("式")}});
    // The unit was changed in the table, so the view and the summary are both built again.
    ASSERT_NO_FATAL_FAILURE(Load());
    TSkEditModel lump(db, pane);
    lump.Load(disp);
    TUkEditModel byLump(db, lump.Parm, ItemA(lump));
    byLump.Load();
    EXPECT_TRUE(byLump.HeadLabel.isEmpty());
    // With 式 the item is a single lump, so neither the total 12.3 nor the reference 2 enters: 2.7
    // stays 2.7 instead of becoming 16.605.
    EXPECT_EQ(byLump.Rows[0]->WholeText, U("2.7"));
    EXPECT_EQ(byLump.Rows[0]->Cell(ukcPerRef), U("－"));
}

// Takes a master entry for the first line and edits the class of the existence line, then reads
// both stored blocks to see what a save replaces and what it leaves alone.
TEST_P(UkEditTest, ASaveKeepsTheHeadsOtherChildrenAndAnExistenceLinesRemark)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    GlobalSettings.BasicVolExist = true; // after the design's own settings
    TSkEditModel summary(db, pane);
    summary.Load(disp);
    {
        TUkEditModel model(db, summary.Parm, ItemA(summary));
        model.Load();
        TUkRowObj &a = *model.Rows[0];
        // This local tool hides the fixture's member of the same name and needs its own work
        // number before the master can be asked.
        TDbTblTool tool(&db);
        tool.SetWorkNo(work);
        const auto entries = model.MasterOf(tool, a)->Entries();
        ASSERT_EQ(entries.size(), 1u);
        TakeClassEntry(a.ClassObj, entries[0], std::nullopt);
        // TakeClassEntry changes only the class object it is given. This call lets the model carry
        // the new class over to the row, so it has to come after it.
        model.ClassTaken(a);
        TUkRowObj &existence = *model.Rows[2];
        // The cell shows a text made for the existence flag, not the remark stored in the line,
        // and the quantity 4 gives way to a dash.
        EXPECT_EQ(existence.Cell(ukcRemark), U("必要の有無＝無"));
        EXPECT_EQ(existence.Cell(ukcWhole), U("－"));
        // An edit makes this line part of the save; without one, the check that its stored remark
        // survives would prove nothing.
        model.CellEdited(existence, ukcClass1, U("区分"));
        model.Save();
    }
    TXMLTag doc;
    doc.SetTagText(GetText<TTblTLW>(1001, tlwTANSLISTSANSIKI));
    TXMLNode *head = doc.GetNode(doc.FindRoot(), {U("%blsrkb"), U("%skh")});
    EXPECT_EQ(doc.ReadString(head, U("%xyz")), U("他の値"));
    EXPECT_EQ(doc.ReadString(head, U("%bko")), U("備考Z"));
    EXPECT_EQ(ReadAttachmentBlock(doc), QStringList{U("7")});
    EXPECT_EQ(doc.ReadString(doc.GetNode(doc.FindRoot(), {U("%blcalc")}), U("%zcd")), U("Z1"));
    TSkbObj k;
    ReadClassBlock(doc, k);
    EXPECT_EQ(k.ClassKey, U("Z1,000001000010,0"));
    EXPECT_EQ(k.Text(1), QStringList{U("生コン")});
    TXMLTag line3;
    line3.SetTagText(GetText<TTblTLW>(1003, tlwTANSLISTSANSIKI));
    // The text on display for the existence line must not be stored over the user's remark.
    EXPECT_EQ(
        line3.ReadString(line3.GetNode(line3.FindRoot(), {U("%blsrkb"), U("%skh")}), U("%bko")),
        U("元の備考"));
}

// ---- the attached-sheet selection on the table's rows

TEST_P(SkEditTest, CreatesSheetsFromTheFormatsValidAtTheDesignsDate)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    TTblATM(&Db()).CreateTable();
    // The periods below are built around the design's own date, so the test does not depend on
    // which date that is.
    const QString date = DesignMasterDate(*tool);
    const QString before =
        QDate::fromString(date, U("yyyyMMdd")).addDays(-1).toString(U("yyyyMMdd"));
    {
        TTblATM t(&Db());
        t.Open();
        // Only the first format may be offered. Its period is that single day, so both ends count
        // as valid. The second ended the day before, the third has an empty end date, which does
        // not mean unlimited, and the fourth differs in its first column.
        const QVariantList rows[] = {
            {1, U("010-00030"), 1, date, date, U("今日だけ"), U("%sheet=0")},
            {1, U("010-00040"), 1, U("20000101"), before, U("昨日まで")},
            {1, U("010-00050"), 1, U("20000101"), QString(), U("終了日なし")},
            {2, U("010-00060"), 1, U("20000101"), U("20991231"), U("他の族")}};
        for (const QVariantList &v : rows) {
            t.Append();
            for (int i = 0; i < v.size(); ++i)
                t.SetVariant(i, v[i]);
            t.Post();
        }
    }
    TSkEditModel model(db, pane);
    model.Load(disp);
    TSkRowObj &a = ItemA(model);
    QStringList changed;
    TBeSelModel sel(db, &a, model.Parm, bsmCreate, a.ClassObj.Attachments, changed);
    sel.Setup();
    // Fatal on a mismatch, because entry 0 is used right after.
    ASSERT_EQ(sel.Entries.size(), 1u);
    EXPECT_EQ(sel.ItemCaption(0), U("今日だけ"));
    EXPECT_EQ(sel.Caption(), U("別紙－新規作成"));
    EXPECT_EQ(sel.OkCaption(), U("作成"));
    db.Modified = false;
    const qint32 code = sel.Create(0);
    EXPECT_EQ(code, 8); // one above the highest sheet, 7
    // Creating a sheet also connects it to the row, behind the one already there.
    EXPECT_EQ(a.ClassObj.Attachments, (QStringList{U("5"), U("8")}));
    EXPECT_EQ(changed, QStringList{U("8")});
    EXPECT_TRUE(db.Modified);
    // Read back from the table, to show that the sheet was stored at once and not held until the
    // summary is saved.
    const std::optional<TBeRecord> made = LoadAttachRecord(db, code);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->AttaKubn, U("010-00030"));
    EXPECT_EQ(made->AttaName, U("今日だけ"));
    EXPECT_EQ(made->AttaCont, U("%sheet=0"));
    EXPECT_EQ(made->AttaFlag, 1);
}

TEST_P(SkEditTest, ListsTheSheetsOfEachModeAndMarksTheItemsKinds)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    // Same kind as sheet 7, so the two should be marked alike.
    Attachment(9, "010-20010");
    {
        // No row of the item's own work code: the common work code's rows decide.
        TTblARM t(&Db());
        t.Open();
        t.Append();
        const QVariantList v{1, U("J00090"), U("K01"), U("L01"), U("0000100"), U("010-20010")};
        for (int i = 0; i < v.size(); ++i)
            t.SetVariant(i, v[i]);
        t.Post();
    }
    TSkEditModel model(db, pane);
    model.Load(disp);
    TSkRowObj &a = ItemA(model);
    // Sets up a fresh selection for each mode and lists its codes, with "*" for a sheet whose kind
    // the master names for this item.
    const auto listed = [&](int mode) {
        QStringList changed, out;
        TBeSelModel sel(db, &a, model.Parm, mode, a.ClassObj.Attachments, changed);
        sel.Setup();
        for (const TBeObj &e : sel.Entries)
            out << QString::number(e.AttaCode) + (e.Referenced ? U("*") : QString());
        return out;
    };
    // Connecting offers the sheets the row does not have yet. That sheet 7 is in use by a
    // breakdown line does not keep it out.
    EXPECT_EQ(listed(bsmConnect), (QStringList{U("7*"), U("9*")}));
    EXPECT_EQ(listed(bsmDisconnect), QStringList{U("5")});
    EXPECT_EQ(listed(bsmEdit), QStringList{U("5")});
    // Deleting offers all sheets, connected or not. Sheet 5 has another kind and stays unmarked.
    EXPECT_EQ(listed(bsmDelete), (QStringList{U("5"), U("7*"), U("9*")}));
    a.ClassObj.Attachments.clear();
    // Editing and disconnecting go by the row's own list, so with that list empty they offer
    // nothing, although the sheets still exist.
    EXPECT_EQ(listed(bsmEdit), QStringList{});
    EXPECT_EQ(listed(bsmDisconnect), QStringList{});
}

TEST_P(SkEditTest, TwoRowsOnOneSheetKeepEachOthersConnection)
{
    ASSERT_NO_FATAL_FAILURE(Load());
    TSkEditModel model(db, pane);
    model.Load(disp);
    TSkRowObj &a = ItemA(model);
    TSkRowObj &c = *model.Rows[3];
    // Does what the table does around the selection: set it up, act on the sheet with the given
    // code, then pass the changed codes to ApplyChangedSheets, which brings the counts of uses up
    // to date for that row. The row is given by its index, 2 for 細別A and 3 for 細別C.
    const auto run = [&](TSkRowObj &row, int mode, const QString &code) {
        QStringList changed;
        TBeSelModel sel(db, &row, model.Parm, mode, row.ClassObj.Attachments, changed);
        sel.Setup();
        for (int i = 0; i < int(sel.Entries.size()); ++i)
            if (QString::number(sel.Entries[size_t(i)].AttaCode) == code)
                mode == bsmConnect ? sel.Connect(i) : sel.Disconnect(i);
        ApplyChangedSheets(db, model.Parm, TSkEditModel::GridRow(&row == &a ? 2 : 3), mode,
                           changed);
    };
    run(c, bsmConnect, U("5"));
    // One use by each of the two rows.
    EXPECT_EQ(model.Parm.CountAttachmentUses(U("5")), 2);
    run(a, bsmDisconnect, U("5"));
    EXPECT_TRUE(a.ClassObj.Attachments.isEmpty());
    EXPECT_EQ(c.ClassObj.Attachments, QStringList{U("5")});
    // Only the use of the row that let go is removed; the other row's use and its attachment list
    // stay as they were.
    EXPECT_EQ(model.Parm.CountAttachmentUses(U("5")), 1);
}

TEST_P(SkEditTest, DeletesOnlySheetsThatNoStoredRowReferences)
{
    Attachment(9, "010-00030");
    Attachment(10, "010-00030");
    // The untallied item is not in the table, but its reference counts.
    TXMLTag doc;
    doc.SetTagText(Block({{"%trdna", "J00010,K01,L01,0000300"}}));
    WriteAttachmentBlock(doc, ForceClassHead(doc), {U("9")});
    Set<TTblTRW>(101, {{trwTREESANSIKI, doc.GetTagText()}});
    ASSERT_NO_FATAL_FAILURE(Load());
    TSkEditModel model(db, pane);
    model.Load(disp);
    QStringList none, changed;
    // No row is passed here, as deleting concerns the sheets of the whole design.
    TBeSelModel sel(db, nullptr, model.Parm, bsmDelete, none, changed);
    sel.Setup();
    ASSERT_EQ(sel.Entries.size(), 4u);
    // Finds a sheet's current position by its code, or -1. It is asked again for each step because
    // a deletion takes an entry out of the list.
    const auto at = [&](qint32 code) {
        for (int i = 0; i < int(sel.Entries.size()); ++i)
            if (sel.Entries[size_t(i)].AttaCode == code)
                return i;
        return -1;
    };
    EXPECT_EQ(sel.CountUses(at(5)), 1); // item A, in the table
    EXPECT_EQ(sel.CountUses(at(7)), 1); // the breakdown line of item A's 代価表
    EXPECT_EQ(sel.CountUses(at(9)), 1); // the untallied item
    EXPECT_EQ(sel.CountUses(at(10)), 0);
    // A use given up in the table but still stored is the table's to drop.
    ApplyChangedSheets(db, model.Parm, TSkEditModel::GridRow(2), bsmDisconnect, {U("5")});
    // The stored block of 細別A still names sheet 5, as the summary has not been saved. For rows in
    // the table the count follows the table, and for others the stored block.
    EXPECT_EQ(sel.CountUses(at(5)), 0);
    sel.Delete(at(10));
    EXPECT_EQ(changed, QStringList{U("10")});
    EXPECT_EQ(at(10), -1);
    EXPECT_FALSE(LoadAttachRecord(db, 10));
    // Sheet 9 is still referenced by the untallied item and must outlive the deletion of 10.
    EXPECT_TRUE(LoadAttachRecord(db, 9));
}

// A derived fixture is a suite of its own for the test library, so UkEditTest needs its own line
// and does not repeat the tests written for SkEditTest.
ZQ_DB_TEST_SUITE(SkEditTest);
ZQ_DB_TEST_SUITE(UkEditTest);

} // namespace
