// What OK writes where: the settings in force, the open design's settings block, the user's
// store; and the page set-ups it drops.
#include "mainwindow/ConfigSession.h"
#include "ControllerFixture.h"
#include "database/DesignTables.h"
#include "foundation/SettingsStorage.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/ConfigState.h"

using namespace zq;

namespace {

// Runs against a database and starts each test with the built-in defaults both in GlobalSettings
// and in the user's store. Both then give 15 for PrintMarginTop, so a later difference shows which
// of them OK has written.
class ConfigSessionTest : public zqtest::DbZQTest
{
protected:
    void SetUp() override
    {
        DbZQTest::SetUp();
        SetVersion(kDbVersionText);
        ApplyBuiltInDefaults(GlobalSettings, {});
        TZQRegistry defaults = GlobalSettings;
        SaveOptions(defaults);
    }
    void TearDown() override
    {
        // GlobalSettings outlives the test object; without this the next test could inherit the
        // edits made here.
        GlobalSettings = TZQRegistry{};
        DbZQTest::TearDown();
    }
    // Loads the store over built-in defaults in a record of its own, so a change made only to
    // GlobalSettings does not show up in the result.
    static TZQRegistry UserOptions()
    {
        TZQRegistry r;
        ApplyBuiltInDefaults(r, {});
        LoadOptions(r, false);
        return r;
    }
    // Sheets of the three kinds whose page set-up follows the summary and cover settings.
    void AddSheets(TDbZQ &db)
    {
        TTblSLW slw(&Db());
        slw.DeclareWork(db.WorkId());
        slw.Open();
        int no = 100;
        // 0x223000 is the control case: its set-up is expected to outlive both successful OKs,
        // while the other three kinds lose theirs.
        for (int kind : {0x221000, 0x222000, 0x431000, 0x223000}) {
            TXMLTag doc;
            doc.LoadFromString(QStringLiteral("<ROOT><bltpna><prnpgset>1</prnpgset><keep>1</keep>"
                                              "</bltpna></ROOT>"));
            slw.Append();
            slw.SetString(0, QStringLiteral("K1"));
            slw.SetInteger(slwSUMLISTNO, ++no);
            for (int field : {int(slwCONNECTFLAG), int(slwTREENO), int(slwSUMLISTORDER),
                              int(slwRENKEICODE), int(slwDELCOUNT)})
                slw.SetInteger(field, 0);
            slw.SetString(slwLISTNAME, SheetKindName(kind, 0xFFF000));
            slw.SetString(slwSUMLISTKUBN, SheetKindCode(kind));
            slw.SetXML(slwSUMLISTSANSIKI, &doc);
            slw.Post();
        }
    }
    // The sheet kinds whose page set-up is still there, in order.
    QList<int> KindsWithPageSetup(TDbZQ &db)
    {
        QList<int> kinds;
        TTblSLW slw(&Db());
        slw.DeclareWork(db.WorkId());
        slw.Open();
        for (slw.First(); !slw.Eof(); slw.Next()) {
            TXMLTag *doc = slw.GetXML(slwSUMLISTSANSIKI);
            TXMLNode *root = doc ? doc->FindRoot() : nullptr;
            TXMLNode *block = root ? doc->FindNode(root, {QStringLiteral("%bltpna")}) : nullptr;
            if (block && doc->FindNode(block, {QStringLiteral("%prnpgset")}))
                kinds << SheetKindFromCode(slw.GetString(slwSUMLISTKUBN));
            // Dropping a set-up must take out that node alone; the neighbouring keep node proves
            // that the rest of the block was left in place.
            if (block) {
                EXPECT_TRUE(doc->FindNode(block, {QStringLiteral("%keep")}));
            }
        }
        // Sorted so that the expected lists do not depend on the order of the rows in the table.
        std::sort(kinds.begin(), kinds.end());
        return kinds;
    }
    // Opens the work tables just for this read. The record gets no built-in defaults first, so the
    // 12 expected of it has to come from the design itself.
    TZQRegistry DesignBlock(TDbZQ &db)
    {
        TZQRegistry r;
        db.OpenWorkTables();
        db.LoadEnvBlock(r);
        db.CloseWorkTables();
        return r;
    }
};

TEST_P(ConfigSessionTest, OkWritesTheDesignAndTheDefaultsOnlyWhenAsked)
{
    TDbZQ db;
    StoreDesign(QStringLiteral("K1"));
    ASSERT_NO_FATAL_FAILURE(StartStoredWork(db, QStringLiteral("K1")));
    AddSheets(db);
    TConfigSession session(db);
    TConfigState state;
    const TConfigLoadResult loaded = session.LoadSettings(state, GlobalSettings, true);
    EXPECT_TRUE(loaded.DesignOpen);
    EXPECT_FALSE(loaded.DefaultHiddenAndChecked);
    EXPECT_TRUE(state.Visible(u"ChkBasicCalCGPrnDiff")); // a change design

    // A failed check stores nothing and drops no page set-up.
    state.SetText(u"EudPrintMarginTop", QStringLiteral("12"));
    // A valid change that would drop a set-up goes in beside the invalid font size, so the four
    // set-ups counted below show that a refused OK has no side effect on the sheets.
    state.SetIndex(u"CmbBasicSumAStyle_1", 0);
    state.SetIndex(u"CmbCov_HatFontSize", -1);
    ASSERT_TRUE(session.Accept(state, false, nullptr).has_value());
    EXPECT_EQ(GlobalSettings.PrintMarginTop, 15);
    EXPECT_EQ(KindsWithPageSetup(db).size(), 4);

    // Only the font size is repaired. Margin 12 and style 0 are still in the state from the
    // refused attempt, and the next Accept writes them.
    state.SetIndex(u"CmbCov_HatFontSize", 0);
    state.SetChecked(u"ChkBasicSysNotify", false);
    EXPECT_FALSE(session.Accept(state, false, nullptr).has_value()) << Shown();
    EXPECT_EQ(GlobalSettings.PrintMarginTop, 12);
    EXPECT_EQ(GlobalSettings.BasicSumAStyle[1], 0);
    EXPECT_EQ(DesignBlock(db).PrintMarginTop, 12);
    EXPECT_TRUE(db.Modified);
    // Accept's second argument was false, so the store keeps 15 while GlobalSettings and the
    // design have moved to 12.
    EXPECT_EQ(UserOptions().PrintMarginTop, 15);
    EXPECT_FALSE(UserOptions().BasicSysNotify); // always the user's own
    EXPECT_EQ(KindsWithPageSetup(db), QList<int>({0x221000, 0x223000, 0x431000}));

    // As the user's defaults too; the A4 and inner-cover changes drop their sheets' set-ups.
    state.SetChecked(u"ChkBasicSumMStyleA4", true);
    state.SetChecked(u"ChkMTC_PrintHCvr_CGG", true);
    EXPECT_FALSE(session.Accept(state, true, nullptr).has_value());
    EXPECT_EQ(UserOptions().PrintMarginTop, 12);
    EXPECT_EQ(KindsWithPageSetup(db), QList<int>({0x223000}));
}

TEST_P(ConfigSessionTest, WithoutADesignOkWritesTheUsersStore)
{
    TDbZQ db;
    TConfigSession session(db);
    TConfigState state;
    // The rate goes into the store and not into GlobalSettings, so finding 1.300 after loading
    // shows that the store was read, not just the record handed to LoadSettings.
    TZQRegistry stored = UserOptions();
    stored.DOKODoryoRate2 = QStringLiteral("1.300");
    SaveOptions(stored);
    const TConfigLoadResult loaded = session.LoadSettings(state, GlobalSettings, true);
    EXPECT_FALSE(loaded.DesignOpen);
    EXPECT_TRUE(loaded.DefaultHiddenAndChecked);
    EXPECT_EQ(state.Text(u"EdtDOKODoryoRate2"), u"1.300");

    state.SetChecked(u"ChkBasicSysAnsCaseSensitive", true);
    // With no design open the loaded flag is true, and passing it on makes this OK write the
    // user's store.
    ASSERT_FALSE(session.Accept(state, loaded.DefaultHiddenAndChecked, nullptr).has_value());
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, u"算式内の大文字小文字の区別が変更されました。\r\n"
                                     u"計算した数値が変わる場合があります。\r\n"
                                     u"計算書をご確認ください。");
    EXPECT_TRUE(UserOptions().BasicSysAnsCaseSensitive);
    EXPECT_TRUE(GlobalSettings.BasicSysAnsCaseSensitive);
}

ZQ_DB_TEST_SUITE(ConfigSessionTest);

} // namespace
