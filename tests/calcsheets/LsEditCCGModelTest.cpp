// The general-table settings on a work: what OK stores in the work tables and in an embedding
// sheet's record, what comes back, the header of the sheet, and an empty name that stores
// nothing.
#include "calcsheets/LsEditCCGModel.h"
#include "SheetWorkFixture.h"
#include "calcsheets/CalcItem.h"
#include "foundation/LibCSV.h"
#include "foundation/XMLTag.h"

using namespace zq;
using namespace zq::calcsheets;
using namespace zqtest;

namespace {

QStringList Csv(const QString &text)
{
    TCSVList csv;
    csv.SetCSVText(text);
    return csv;
}

class LsEditCCGModelTest : public SheetWorkTest
{
protected:
    void SetUp() override
    {
        SheetWorkTest::SetUp();
        sheet = &AddSheet(skGenericCalc);
    }
    // The stored row's name and settings document.
    struct TStored
    {
        QString Name;
        TXMLTag Doc;
    };
    // Reads the row anew from the work table, so the tests compare what was really stored and not
    // what a model still holds.
    std::unique_ptr<TStored> Stored()
    {
        auto out = std::make_unique<TStored>();
        auto t = WorkTable<TTblSLW>(db);
        // A fatal assertion needs a function returning void, so a missing row is only recorded as
        // a failure here.
        EXPECT_TRUE(t->FindKey({sheet->LsNo}));
        t->ReadRecord();
        out->Name = t->GetString(slwLISTNAME);
        // The document is copied as text, because the table object it was read from is gone when
        // this function returns. A row without a document leaves Doc empty.
        if (const TXMLTag *doc = t->GetXML(slwSUMLISTSANSIKI))
            out->Doc.SetTagText(doc->GetTagText());
        return out;
    }
    static QString Form(const TXMLTag &doc, const QString &name)
    {
        return doc.ReadString(doc.FindNode(doc.FindRoot(), {QStringLiteral("%sheetform")}), name);
    }
    TLsObj *sheet = nullptr;
};

TEST_P(LsEditCCGModelTest, OkStoresTheItemsInTheWorkTablesAndTheyComeBack)
{
    TLsEditCCGModel model(db);
    // No embedding sheet and no record are passed, so the settings go to the work tables and the
    // page settings may be edited.
    model.Setup({node.get(), nullptr, sheet, nullptr, 4}, cpEmbedded);
    EXPECT_TRUE(model.PageEditable());
    TLsEditCCG &s = model.Settings();
    // Five items means indexes 0 to 4; that is why %cols_5 must be empty below.
    s.Count = 5;
    s.Items[1].Name = QStringLiteral("延長");
    s.Items[1].RoundKind = 0; // なし
    s.Items[2].Digits = KomkNoDigits;
    s.Items[3].Type = ktFormula;
    s.Items[4].Formula = QStringLiteral("b*");
    model.Values().ListName = QStringLiteral("側溝工");
    model.Values().UserName = QStringLiteral("側溝,延長");
    model.Values().UserNameChecked = true;
    model.Store();

    EXPECT_EQ(sheet->LsNam, QStringLiteral("側溝工"));
    EXPECT_EQ(sheet->LsUserLNam, QStringLiteral("側溝,延長"));
    EXPECT_TRUE(sheet->LsUserLDef);
    const auto stored = Stored();
    const TXMLTag &doc = stored->Doc;
    EXPECT_EQ(stored->Name, QStringLiteral("側溝工"));
    // The fields are name, type, rounding and digits. Rounding is stored one lower than RoundKind,
    // so 0 becomes -1; the type 2 and the 3 digits are the untouched defaults.
    EXPECT_EQ(Csv(Form(doc, QStringLiteral("%cols_1"))).mid(0, 4),
              (QStringList{QStringLiteral("延長"), QStringLiteral("2"), QStringLiteral("-1"),
                           QStringLiteral("3")}));
    // Field 3 holds the digits, and -900 is the stored form of KomkNoDigits.
    EXPECT_EQ(Csv(Form(doc, QStringLiteral("%cols_2"))).value(3), QStringLiteral("-900"));
    EXPECT_EQ(Csv(Form(doc, QStringLiteral("%cols_4"))).value(4), QStringLiteral("b*"));
    EXPECT_TRUE(Form(doc, QStringLiteral("%cols_5")).isEmpty());

    // A new model shares none of the first one's settings, so the values it shows were loaded by
    // its own Setup.
    TLsEditCCGModel again(db);
    again.Setup({node.get(), nullptr, sheet, nullptr, 4}, cpEmbedded);
    EXPECT_EQ(again.Settings().Count, 5);
    EXPECT_EQ(again.Settings().Items[1].RoundKind, 0);
    EXPECT_EQ(again.Settings().Items[2].Digits, KomkNoDigits);
    EXPECT_EQ(again.Settings().Items[3].Type, ktFormula);
    EXPECT_EQ(again.Values().ListName, QStringLiteral("側溝工"));
    EXPECT_TRUE(again.Values().UserNameChecked);
    EXPECT_EQ(again.Values().UserName, QStringLiteral("側溝,延長"));
}

TEST_P(LsEditCCGModelTest, EmptyNameStoresNothingUnlessOnlyTheRoundingIsEdited)
{
    // Taken before the failed Store, to show afterwards that the exception came before anything
    // was written, the changed count included.
    const QString before = Stored()->Doc.GetTagText();
    TLsEditCCGModel model(db);
    model.Setup({node.get(), nullptr, sheet, nullptr, 4}, cpImported);
    model.Settings().Count = 7;
    // A full-width and an ordinary space: a name of nothing but blanks counts as missing.
    model.Values().ListName = QStringLiteral("　 ");
    ASSERT_TRUE(model.NameMissing());
    try {
        model.Store();
        ADD_FAILURE() << "stored without a name";
    } catch (const EZQError &e) {
        EXPECT_EQ(e.Message(), kNameRequired);
    }
    EXPECT_EQ(Stored()->Doc.GetTagText(), before);
    // Header style 1 shows no name row.
    model.Values().HeaderStyle = 1;
    EXPECT_FALSE(model.NameMissing());

    // With cpRounding the name is not required: Store goes through with it empty, and RoundKind 3
    // arrives as 2 in the document.
    TLsEditCCGModel rounding(db);
    rounding.Setup({node.get(), nullptr, sheet, nullptr, 4}, cpRounding);
    rounding.Values().ListName.clear();
    rounding.Settings().Items[1].RoundKind = 3;
    rounding.Store();
    EXPECT_EQ(Csv(Form(Stored()->Doc, QStringLiteral("%cols_1"))).value(2), QStringLiteral("2"));
}

TEST_P(LsEditCCGModelTest, EmbeddedTableStoresInItsRecordAndMovesItsLinks)
{
    // The record stands for the table embedded in a sheet: its row names the list, and its links
    // point at cells of the table, one by row number and one by the totals row.
    TCalcItem record;
    record.SheetRow.AddRow();
    record.SheetRow.SetInteger(slwSUMLISTNO, sheet->LsNo);
    record.SheetRow.SetString(slwLISTNAME, QStringLiteral("集水桝"));
    record.Links.AddLink(5, QStringLiteral("V"), nullptr, QString(), QString(),
                         QStringLiteral("C-4"));
    record.Links.AddLink(5, QStringLiteral("W"), nullptr, QString(), QString(),
                         QStringLiteral("C-合計"));
    const QString stored = Stored()->Doc.GetTagText();
    // Opened from the table's own editor: paper, counts and types stay as they are.
    TLsEditCCGModel model(db);
    // Passing the sheet as the embedding one together with the record makes the record the target
    // of Store, and its list name 集水桝 is the one shown.
    model.Setup({node.get(), sheet, sheet, &record, 4}, cpEmbedded);
    EXPECT_FALSE(model.PageEditable());
    EXPECT_EQ(model.Values().ListName, QStringLiteral("集水桝"));
    model.Settings().SetHeadLines(3);
    model.Store();
    // Going from one header line to three pushes the body down by two rows, so C-4 becomes C-6.
    // The totals position has no row number and stays.
    EXPECT_EQ(record.Links[0]->Position, QStringLiteral("C-6"));
    EXPECT_EQ(record.Links[1]->Position, QStringLiteral("C-合計"));
    // The record must stand on its row before a field can be read from it.
    record.SheetRow.SetRow(0);
    const TCSVList page = [&] {
        TCSVList csv;
        const TXMLTag &doc = *record.SheetRow.GetXML(slwSUMLISTSANSIKI);
        csv.SetCSVText(Form(doc, QStringLiteral("%sheet")));
        return csv;
    }();
    // Field 7 of the sheet settings is the number of header lines.
    EXPECT_EQ(page.value(7), QStringLiteral("3"));
    EXPECT_EQ(Stored()->Doc.GetTagText(), stored); // the work tables are left alone
}

ZQ_DB_TEST_SUITE(LsEditCCGModelTest);

} // namespace
