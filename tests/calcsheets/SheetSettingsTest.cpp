// The sheet settings model on a work: what OK stores, and that a store that fails half way
// leaves the rows and the header as they were; the checks of OK.
#include "calcsheets/SheetSettings.h"
#include "SheetWorkFixture.h"
#include "calcsheets/CalcItem.h"
#include "formula/HeadTags.h"

using namespace zq;
using namespace zq::calcsheets;
using namespace zqtest;

namespace {

class SheetSettingsTest : public SheetWorkTest
{
protected:
    // The stored sheet row: name, kind code and settings text.
    QString Stored(const TLsObj &sheet)
    {
        auto t = WorkTable<TTblSLW>(db);
        if (!t->FindKey({sheet.LsNo}))
            return QStringLiteral("missing");
        t->ReadRecord();
        return t->GetString(slwLISTNAME) + u'|' + t->GetString(slwSUMLISTKUBN) + u'|' +
               t->GetXML(slwSUMLISTSANSIKI)->GetTagText();
    }
};

TEST_P(SheetSettingsTest, OkStoresEverythingOrNothing)
{
    TLsObj &sheet = AddSheet(skAvgSectionVolume);
    sheet.LsLCf = 1;
    const TLsObj before = sheet;
    const QString stored = Stored(sheet);
    TLsEditModel model(db);
    model.Setup({node.get(), nullptr, &sheet, nullptr, 4});
    EXPECT_EQ(model.Layout().WindowCaption, QStringLiteral("計算書の設定"));
    EXPECT_EQ(model.Layout().OkCaption, QStringLiteral("設　定"));
    TLsEditValues &v = model.Values();
    v.ListName = QStringLiteral("横断,その１");
    v.UserName = QStringLiteral("土量,計算");
    v.UserNameChecked = true;
    ASSERT_TRUE(model.Layout().StyleAsList);
    v.StyleIndex = int(model.Layout().Styles.size()) - 1;
    const int chosen = model.ChosenKind();
    ASSERT_NE(chosen, sheet.LsTyp);
    model.BeforeCommit = [] { throw EZQError(QStringLiteral("書き込みに失敗しました。")); };
    EXPECT_THROW(model.Store(), EZQError);
    EXPECT_EQ(Stored(sheet), stored);
    EXPECT_EQ(sheet.LsTyp, before.LsTyp);
    EXPECT_EQ(sheet.LsNam, before.LsNam);

    model.BeforeCommit = nullptr;
    model.Store();
    EXPECT_EQ(sheet.LsTyp, chosen);
    EXPECT_EQ(sheet.LsNam, v.ListName);
    EXPECT_EQ(sheet.LsUserLNam, v.UserName);
    auto t = WorkTable<TTblSLW>(db);
    ASSERT_TRUE(t->FindKey({sheet.LsNo}));
    t->ReadRecord();
    EXPECT_EQ(t->GetString(slwSUMLISTKUBN), SheetKindCode(chosen));
    TTpna label;
    ReadTpna(label, *t->GetXML(slwSUMLISTSANSIKI));
    EXPECT_EQ(label.Text, v.UserName);
    EXPECT_EQ(label.Flag, 1);
}

TEST_P(SheetSettingsTest, ChecksOfOk)
{
    // Adding a unit-quantity sheet: the name is required.
    TLsObj &priced = AddSheet(skUnitQuantityCalc);
    TLsEditModel model(db);
    model.Setup({node.get(), nullptr, &priced, nullptr, 1});
    EXPECT_EQ(model.Layout().WindowCaption, QStringLiteral("計算書の追加"));
    EXPECT_EQ(model.Layout().OkCaption, QStringLiteral("追　加"));
    model.Values().ListName = QStringLiteral("　 ");
    EXPECT_TRUE(model.NameMissing());
    // A unit-quantity sheet whose root holds a figure but no live material cannot change style.
    TMemTLW &units = model.UnitRows();
    units.AddRow();
    units.SetString(tlwTANSLISTSANSIKI, QStringLiteral("%blcalc\n%fig=3\n/%blcalc"));
    ASSERT_TRUE(model.Layout().StyleAsList);
    ASSERT_GT(model.Layout().Styles.size(), 1);
    model.Values().StyleIndex = 1;
    ASSERT_TRUE(model.IrreversibleStyleChange());
    const std::optional<QString> refused = model.FigureNeedsMaterial();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(
        refused->endsWith(QStringLiteral("の図を変換するために最低１つの材料が必要です。")));

    // A variable name that a named link of the embedding sheet holds, whatever its case.
    TLsObj &table = AddSheet(skAvgSectionVolume);
    table.LsLCf = 1;
    TCalcItem record;
    record.SheetRow.AddRow();
    record.SheetRow.SetInteger(slwSUMLISTNO, table.LsNo);
    record.Links.AddLink(5, QStringLiteral("ｖ１"), nullptr, QString());
    TLsEditModel embedded(db);
    embedded.Setup({node.get(), nullptr, &table, &record, 4});
    EXPECT_EQ(embedded.Values().Answers[0], QStringLiteral("V1"));
    EXPECT_EQ(embedded.DuplicateVariable(),
              std::optional<QString>(QStringLiteral("変数名 [V1] は既に使用されています。")));
    embedded.Values().Answers[0] = QStringLiteral("V2");
    EXPECT_EQ(embedded.DuplicateVariable(), std::nullopt);
    embedded.Store();
    ASSERT_NE(record.Links.FindLink(1, QString()), nullptr);
    EXPECT_EQ(record.Links.FindLink(1, QString())->Name, QStringLiteral("V2"));
}

// The answer quantities show the linked values as numbers: one of 10^18 or more, held with an
// exponent, is that number, not the one its digits alone make (1E20 as 120).
TEST_P(SheetSettingsTest, AnswerQuantitiesReadLinkedValuesWithTheirExponent)
{
    TLsObj &table = AddSheet(skAvgSectionVolume);
    table.LsLCf = 1;
    TCalcItem record;
    record.SheetRow.AddRow();
    record.SheetRow.SetInteger(slwSUMLISTNO, table.LsNo);
    record.Links.AddLink(1, QStringLiteral("V1"), nullptr, QStringLiteral("1E20"));
    record.Links.AddLink(2, QStringLiteral("V2"), nullptr, QStringLiteral("100000000000000000000"));
    record.Links.AddLink(3, QStringLiteral("V3"), nullptr, QStringLiteral("120"));
    TLsEditModel model(db);
    model.Setup({node.get(), nullptr, &table, &record, 4});
    const auto &shown = model.Values().Quantities;
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_NE(shown[0], shown[2]);
}

ZQ_DB_TEST_SUITE(SheetSettingsTest);

} // namespace
