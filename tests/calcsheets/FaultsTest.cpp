// Stored lines whose embedded sheet cannot be bound, and free forms whose folder entry is gone:
// nothing the user did not delete is lost by the next store.
#include "BodyFixture.h"

#include <gtest/gtest.h>

using namespace zqtest;

namespace {

// Wraps the content in the root element that a stored document needs. The text is read as UTF-8
// because it contains Japanese.
QString Doc(const char *inner)
{
    return QStringLiteral("<ROOT>") + QString::fromUtf8(inner) + QStringLiteral("</ROOT>");
}

} // namespace

// Adds nothing to the base fixture and only gives these tests a suite name of their own.
class Faults : public BodyTest
{
};

TEST_P(Faults, AnUnboundSheetLineKeepsItsPlaceAndReportsTheSheetIncomplete)
{
    AddTreeRow(kItemTree);
    // The last argument is the deletion count, so this row exists in the table but counts as
    // deleted. Row 32 is sound, and fails to bind only when its item has no tree row.
    AddSheet(31, skGeneralCalc, QStringLiteral("削除済み"), Doc("<blcln/>"), 2);
    AddSheet(32, skGeneralCalc, QStringLiteral("生きている"), Doc("<blcln/>"));
    const struct
    {
        const char *name;
        qint32 no;
        qint32 treeNo;
    } cases[] = {
        {"sheet row missing", 30, kItemTree},
        {"sheet row marked deleted", 31, kItemTree},
        {"item without tree row", 32, 99},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The model is new for each case but the tables are not, so the table checks below also
        // cover what the earlier cases stored.
        FreshModel();
        TSbtItem &item =
            Item(Doc("<blcalc><line><txt>a = 1</txt></line><line><cln>%1</cln><typ>計算書</typ>"
                     "</line><line><txt>b = 2</txt></line></blcalc>")
                     .arg(c.no));
        item.TreeNo = c.treeNo;
        Model().ReadSheetBody(item, *tables);
        ASSERT_EQ(item.Rows.Count(), 3);
        ASSERT_EQ(item.Rows[1]->Kind, rkSheet);
        const TCalcItem &sheet = *item.Rows[1]->Object->Calc;
        // The line still gets a sheet object, marked as detached. The mark makes its result an
        // error, so the total cannot pass for complete.
        EXPECT_TRUE(sheet.Detached);
        EXPECT_EQ(TFormulaSheet::EmbeddedSheetResult(sheet), kIncompleteSheetError);
        Store();
        // The line is written back at its old place with its old number, so it can bind again if
        // the sheet returns.
        EXPECT_EQ(Lines(item),
                  QStringLiteral("txt=a = 1 / cln=%1,typ=計算書 / txt=b = 2").arg(c.no));
        // No table row was written, resurrected or deleted for it.
        EXPECT_EQ(Column(*sheets, slwSUMLISTNO, slwDELCOUNT),
                  (QStringList{QStringLiteral("31:2"), QStringLiteral("32:0")}));
        EXPECT_EQ(Column(*sheets, slwSUMLISTNO, slwTREENO),
                  (QStringList{QStringLiteral("31:50"), QStringLiteral("32:50")}));
        // Deleted by the user, the line goes, and the rows still stay.
        item.Rows.Delete(1);
        Store();
        EXPECT_EQ(Lines(item), QStringLiteral("txt=a = 1 / txt=b = 2"));
        // Removing a line that was never bound must not touch the table, where both sheets are
        // still present.
        EXPECT_EQ(Column(*sheets, slwSUMLISTNO, slwDELCOUNT).size(), 2);
    }
    EXPECT_EQ(IncompleteSheetText(), QStringLiteral("計算書未完成"));
}

TEST_P(Faults, AFolderFreeFormWithoutItsEntryKeepsItsDocument)
{
    AddTreeRow(kItemTree);
    // No folder entry named 図面A is added, so this form has only the content in its own document.
    // The next one has an entry whose content differs from its stored copy.
    AddSheet(40, skFreeForm, QString(),
             Doc("<blcln><frnam>\"図面A\"</frnam></blcln><frmemo>残す内容</frmemo>"));
    AddSheet(41, skFreeForm, QString(),
             Doc("<blcln><frnam>\"図面B\"</frnam></blcln><frmemo>古い写し</frmemo>"));
    AddUserList(QStringLiteral("図面B"), Doc("<frmemo>フォルダの内容</frmemo>"));
    TSbtItem &item = Item(Doc("<blcalc><line><cln>40</cln><typ>計算書</typ></line>"
                              "<line><cln>41</cln><typ>計算書</typ></line></blcalc>"));
    Model().ReadSheetBody(item, *tables);
    const TCalcItem &lost = *item.Rows[0]->Object->Calc;
    EXPECT_TRUE(lost.IsFolderFreeForm());
    EXPECT_TRUE(lost.Sheet.LsUserLDef);
    EXPECT_EQ(lost.Sheet.LsUserLNam, QStringLiteral("図面A"));
    // The wanted name stays in LsUserLNam while LsNam is empty. The linked form below has its name
    // in LsNam, which tells the two states apart.
    EXPECT_EQ(lost.Sheet.LsNam, QString());
    EXPECT_EQ(TFormulaSheet::EmbeddedSheetResult(lost), kIncompleteSheetError);
    const TCalcItem &linked = *item.Rows[1]->Object->Calc;
    EXPECT_EQ(linked.Sheet.LsNam, QStringLiteral("図面B"));
    EXPECT_EQ(TFormulaSheet::EmbeddedSheetResult(linked), 0);
    Store();
    const auto stored = [&](qint32 no) -> QString {
        // The record is looked up by sheet number and read again, so the check sees what the table
        // holds and not what the model remembers.
        sheets->SelectIndex(0);
        EXPECT_TRUE(sheets->FindKey({no}));
        sheets->ReadRecord();
        TXMLTag &doc = *sheets->GetXML(slwSUMLISTSANSIKI);
        return doc.ReadString(doc.FindRoot(), QStringLiteral("%frmemo")) + QLatin1Char('|') +
               Block(doc, QStringLiteral("%blcln"));
    };
    // Without an entry the form's own content is kept, since it is the last copy. With an entry
    // the folder's content replaces the old copy. Both keep the name, so the lost form can still
    // be linked later.
    EXPECT_EQ(stored(40), QStringLiteral("残す内容|frnam=図面A"));
    EXPECT_EQ(stored(41), QStringLiteral("フォルダの内容|frnam=図面B"));
}

TEST_P(Faults, AReconnectedFreeFormTakesTheChosenFormsLinksAndStoresItsName)
{
    AddTreeRow(kItemTree);
    AddSheet(42, skFreeForm, QString(), Doc("<blcln><frnam>\"旧様式\"</frnam></blcln>"));
    // The form is given as lines starting with % and not as XML, so reconnecting has to accept
    // this notation as well.
    const QString form = QStringLiteral("%blcln\r\n%clval=\"幅\",\"3\",\"B-2\"\r\n"
                                        "%claval=\"\",\"\",\"C-4\"\r\n/%blcln\r\n");
    AddUserList(QStringLiteral("新様式"), form);
    TSbtItem &item = Item(Doc("<blcalc><line><cln>42</cln><typ>計算書</typ></line></blcalc>"));
    Model().ReadSheetBody(item, *tables);
    TCalcItem &calc = *item.Rows[0]->Object->Calc;
    Model().ReconnectFreeForm(calc, QStringLiteral("新様式"), form);
    EXPECT_TRUE(calc.Sheet.LsUserLDef);
    EXPECT_EQ(calc.Sheet.LsUserLNam, QStringLiteral("新様式"));
    EXPECT_EQ(calc.Sheet.LsNam, QStringLiteral("新様式"));
    QStringList links;
    for (const auto &l : calc.Links)
        links << QStringLiteral("%1:%2:%3").arg(l->Kind).arg(l->Name, l->Position);
    // A %clval line becomes a link of kind 5 and a %claval line one of kind 1, in the order of the
    // form. Each takes its name from the first value and its position from the third.
    EXPECT_EQ(links, (QStringList{QStringLiteral("5:幅:B-2"), QStringLiteral("1::C-4")}));
    EXPECT_EQ(TFormulaSheet::EmbeddedSheetResult(calc), 0);
    Store();
    sheets->SelectIndex(0);
    ASSERT_TRUE(sheets->FindKey({42}));
    sheets->ReadRecord();
    // The block holds just the new name: the links taken from the form are not written into the
    // sheet's own document.
    EXPECT_EQ(Block(*sheets->GetXML(slwSUMLISTSANSIKI), QStringLiteral("%blcln")),
              QStringLiteral("frnam=新様式"));
}

ZQ_DB_TEST_SUITE(Faults);
