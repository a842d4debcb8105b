// The common calculation sheet on a work: its block read from the sheet's own row and stored
// back, the two variable flags its store raises, and its wide print.
#include "ControllerFixture.h"

#include "calcsheets/ui/FrmHObj.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/Book.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;
using namespace zqtest;
using namespace Qt::StringLiterals;

namespace {

constexpr qint32 kSheetNo = 10;

// The lines go in unescaped, so a caller must pass well-formed XML. They are read as UTF-8, which
// the Japanese typ text of the embedded table needs.
QString Block(const char *lines)
{
    return u"<ROOT><blcalc>"_s + QString::fromUtf8(lines) + u"</blcalc></ROOT>"_s;
}

// A form from Open keeps working with db and sheet, which are members here. Each test holds its
// form in a local variable, so the form is destroyed before them.
class FrmHObjTest : public WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(db, u"A"_s));
        AddAttributeRow(db.WorkId(), u"A"_s);
        AddNamedTreeRow(db.WorkId(), 1, 2, 0, 1, "道路改良工");
        AddSheet(db, kSheetNo, 1, skCommonCalc);
        sheet.LsNo = kSheetNo;
        sheet.LsTyp = skCommonCalc;
        sheet.LsNam = u"共通計算"_s;
    }
    // The sheet row's document and the flags set in its FLAG.
    void StoreRow(const QString &xml, std::initializer_list<int> flags = {})
    {
        // Overwrites the whole document of the row, but only raises the flags given. A flag set by
        // an earlier call is not cleared here.
        auto t = WorkTable<TTblSLW>(db);
        ASSERT_TRUE(t->FindKey({kSheetNo}));
        t->ReadRecord();
        t->Edit();
        TXMLTag doc;
        doc.LoadFromString(xml);
        t->SetXML(slwSUMLISTSANSIKI, &doc);
        for (int flag : flags)
            t->SetFlag(flag, 1);
        t->Post();
    }
    // The stored document as XML text.
    QString StoredDoc(int *invalidFlag = nullptr)
    {
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns a QString.
        auto t = WorkTable<TTblSLW>(db);
        EXPECT_TRUE(t->FindKey({kSheetNo}));
        t->ReadRecord();
        if (invalidFlag)
            *invalidFlag = t->GetFlag(4);
        return t->GetXML(slwSUMLISTSANSIKI)->SaveToString();
    }
    std::unique_ptr<TFrmHObj> Open()
    {
        auto form = std::make_unique<TFrmHObj>(&db);
        form->SetupSheet(&sheet);
        return form;
    }
    // Opens and stores the sheet; the two variable flags.
    std::pair<bool, bool> OpenAndStore()
    {
        // A new form on every call, so a second call compares with what the first one wrote to the
        // database and not with values left in memory.
        auto form = Open();
        form->SaveData();
        return {form->FRecalcA, form->FRecalcB};
    }

    TDbZQ db;
    TLsObj sheet;
    MessageScript messages;
};

TEST_P(FrmHObjTest, StoreKeepsTheBlockAndTellsWhetherVariablesWereAddedOrChanged)
{
    StoreRow(Block("<line><txt>2 = a\r\na * 3 = b</txt></line>"));
    // The first store hands on both variables: they are new.
    EXPECT_EQ(OpenAndStore(), std::pair(true, false));
    const QString stored = StoredDoc();
    TXMLTag first;
    first.LoadFromString(stored);
    TXMLNode *calc = first.GetNode(first.FindRoot(), {u"%blcalc"_s});
    ASSERT_NE(calc, nullptr);
    // The text comes back with a line end after its last line too, although the input had none
    // there.
    EXPECT_EQ(first.ReadText(first.GetNode(calc, {u"line"_s, u"%txt"_s}), QString()),
              u"2 = a\r\na * 3 = b\r\n"_s);
    EXPECT_EQ(first.CountNodes(first.GetNode(calc, {u"%blvar"_s}), u"%clval"_s), 2);
    // The same variables again raise nothing.
    EXPECT_EQ(OpenAndStore(), std::pair(false, false));

    // Another number of digits for the stored variable a.
    const auto otherDigits = [](QString text) {
        // Group 2 is the number after the value and one more integer in the entry of a. Only that
        // group is replaced, by itself plus one, so 0 would become 1.
        static const QRegularExpression digits(u"(\"a\",\"2\",\"-?\\d+\",\")(-?\\d+)\""_s);
        const QRegularExpressionMatch m = digits.match(text);
        // Without a match the result is an empty string. It differs from the stored text, so only
        // the isEmpty check below catches it.
        return m.hasMatch() ? text.replace(m.capturedStart(2), m.capturedLength(2),
                                           QString::number(m.captured(2).toInt() + 1))
                            : QString();
    };
    // The formulas stay as they are and only the stored variables change. With the stored a at 5,
    // the formula still gives 2, so the second flag alone rises. With b stored as c, b counts as
    // new and c as gone, so both rise.
    const struct
    {
        const char *name;
        std::function<QString(QString)> change;
        std::pair<bool, bool> flags;
    } cases[] = {
        {"a variable renamed: one is gone and one is new",
         [](QString t) { return t.replace(u"\"b\""_s, u"\"c\""_s); },
         {true, true}},
        {"a stored value differs",
         [](QString t) { return t.replace(u"\"a\",\"2\""_s, u"\"a\",\"5\""_s); },
         {false, true}},
        {"stored digits differ", otherDigits, {false, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString changed = c.change(stored);
        ASSERT_NE(changed, stored);
        ASSERT_FALSE(changed.isEmpty()) << stored.toStdString();
        StoreRow(changed);
        EXPECT_EQ(OpenAndStore(), c.flags);
        // Storing restores the original document, whatever was altered in it.
        EXPECT_EQ(StoredDoc(), stored);
    }
}

TEST_P(FrmHObjTest, LoadConditionsAndAnItemInErrorRaiseNoFlags)
{
    // The division by zero puts the item in error. Its x would otherwise be a new variable and
    // raise the first flag, as in the first store of the test above.
    StoreRow(Block("<line><txt>1 / 0 = x</txt></line>"), {0, 21});
    auto form = Open();
    ASSERT_NE(form->CommonItem, nullptr);
    EXPECT_TRUE(form->NeedsRecalc);
    EXPECT_EQ(form->CommonItem->KosnFlag, 1);
    EXPECT_EQ(form->CommonItem->SaibFlag, 0);
    EXPECT_TRUE(form->WidePrint);
    form->SaveData();
    EXPECT_FALSE(form->FRecalcA);
    EXPECT_FALSE(form->FRecalcB);
    int invalid = 0;
    StoredDoc(&invalid);
    // The error is recorded in the row itself, as flag 4, which StoreRow did not set.
    EXPECT_EQ(invalid, 1);
}

TEST_P(FrmHObjTest, PrintsItsFormulaTextFromTheFirstColumnWithoutAColumnHeading)
{
    StoreRow(Block("<line><txt>12.5 = L</txt></line>"));
    auto form = Open();
    form->BlockLines = 4;
    TZQXlsCtrl ctrl(nullptr);
    form->FXlsCtrl = &ctrl;
    TXlsPrnBook &book = ctrl.PrnBook();
    ASSERT_GE(book.CreateBook(u"book"_s, 0, 0), 0);
    TAXType *entry = ctrl.Entries().GetItem(ctrl.Entries().AddItem());
    entry->Kind = sheet.LsTyp;
    // The entry points into the form, so the form has to outlive the output.
    entry->Header = &form->FLsData;
    entry->BookName = u"book"_s;
    entry->SheetName = sheet.LsNam;
    book.OpenBook(u"book"_s, u"book"_s);
    book.SelectBook(u"book"_s);
    form->OutputSheet(book, *entry);
    // ctrl was declared after the form and is destroyed first, so the form must not keep its
    // address.
    form->FXlsCtrl = nullptr;
    TSheet &out = *book.BookAt(0)->GridBook->GetSheet(0);
    // Rows count from 1, so 0 means that the formula was not found.
    int formula = 0;
    for (int r = 1; r <= out.GetRowCount(); ++r) {
        for (int c = 1; c <= 4; ++c)
            EXPECT_NE(out.GetCell(c, r, 2)->ValueText(0), u"種　別"_s) << r;
        // No name column: neither the item's name nor the line after it on any row.
        EXPECT_NE(out.GetCell(1, r, 2)->ValueText(0), u"図"_s) << r;
        EXPECT_LE(out.GetCell(1, r, 2)->Borders[bsRight].Style, 0) << r;
        if (out.GetCell(1, r, 2)->ValueText(0).startsWith(u"12.5 = L"_s))
            formula = r;
    }
    // Stops the test here, since the next line would otherwise ask for row 0.
    ASSERT_GT(formula, 0);
    EXPECT_TRUE(out.GetCell(2, formula, 2)->ValueText(0).isEmpty());
}

TEST_P(FrmHObjTest, AnEmbeddedTableKeepsItsRowsThroughOpeningAndStoring)
{
    AddSheet(db, 11, kSheetNo, skAvgSectionVolume);
    AddCalcRow(db, 100, 11, 1);
    AddCalcRow(db, 101, 11, 2);
    // The cln of the second line names sheet 11, which ties the calculation rows 100 and 101 to
    // this block.
    StoreRow(Block("<line><txt>2 = a</txt></line><line><cln>11</cln><typ>計算書</typ></line>"));
    auto form = Open();
    form->CompileItems(false, nullptr);
    int tables = 0;
    // Counts a row only if its object exists and holds a calculation, so a reference that was not
    // resolved leaves the count at 0.
    for (const auto &row : form->CommonItem->Rows)
        tables += row->Kind == rkSheet && row->Object && row->Object->Calc;
    EXPECT_EQ(tables, 1);
    form->SaveData();
    const QMap<qint32, qint32> rows = ColumnOf<TTblCLW>(db, clwCALCLISTNO, clwSUMLISTNO);
    // The map gives 0 for a missing key, so a deleted row fails here just like one moved to
    // another sheet.
    EXPECT_EQ(rows.value(100), 11);
    EXPECT_EQ(rows.value(101), 11);
    EXPECT_TRUE(StoredDoc().contains(u"<cln>11</cln>"_s));
}

ZQ_DB_TEST_SUITE(FrmHObjTest);

} // namespace
