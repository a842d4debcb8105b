// The material row editor without its window: captions and panels per sheet and mode, the
// fields that take input as the classes change, the typed code and rates, and OK's checks and
// write-back, over masters of the test's own.
#include "FakeZryMasters.h"
#include "ZqTest.h"

#include "costcalc/unitprice/ZryEdit.h"
#include "foundation/Labels.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"

#include <gtest/gtest.h>

using namespace zq;
using namespace zq::unitprice;

namespace {

QString L(const char *text)
{
    return QString::fromUtf8(text);
}

using FakeMasters = zqtest::FakeZryMasters;

// Setup takes the addresses of the records below, so a test fills zry, item and context first,
// then calls Open, works on the model's fields, and reads the same records again after Ok. The
// masters are shared too, which makes reserved codes visible to the test.
class ZryEdit : public ::testing::Test
{
protected:
    // Only the members named here are set. Others, such as DruvoMode and KojiUpCount, keep what
    // the test gave them before the call.
    void Open(int sheetKind, TZryEditMode mode, bool withItem = true)
    {
        sheet.LsTyp = sheetKind;
        context.Sheet = &sheet;
        context.Mode = mode;
        context.Item = withItem ? &item : nullptr;
        context.HasNode = withItem;
        context.MasterDate = L("20240601");
        model.Setup(context, masters, &marume, &cnv, &zry);
    }
    TLsObj sheet;
    TZryEditContext context;
    FakeMasters masters;
    calcsheets::TSbtItem item;
    TMarume marume;
    TLsCnvMarume cnv;
    TZryObj zry;
    TZryEditModel model;
};

TEST_F(ZryEdit, CaptionsPanelsAndButtonsFollowSheetKindAndMode)
{
    struct Case
    {
        int kind;
        TZryEditMode mode;
        const char *code;
        const char *caption;
        bool mainPanel, volExist, priceTab, convSP, iniZ;
    };
    // The two price-sheet cases differ only in their code: a row that is already special,
    // WYB00009, is offered no conversion to special.
    const Case cases[] = {
        {skUnitQuantityCalc, TZryEditMode::AddFromMaster, "Z1001", "材料の追加", false, true, false,
         false, true},
        {skUnitQuantityCalc, TZryEditMode::AddSpecial, "", "材料の追加", false, true, false, false,
         false},
        {0x4A1001, TZryEditMode::Change, "Z1001", "単価の変更", true, false, true, true, false},
        {0x4A1001, TZryEditMode::Change, "WYB00009", "単価の変更", true, false, true, false, false},
        {0x261000, TZryEditMode::Change, "Z1001", "材料の変更", true, true, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        // Row and model start anew in each round, so nothing carries over. The masters do not, so
        // the check after the loop covers the reservations of all the cases.
        zry = TZryObj{};
        zry.Code = L(c.code);
        model = TZryEditModel{};
        Open(c.kind, c.mode);
        const TZryEditLayout &l = model.Layout();
        EXPECT_EQ(l.Caption, L(c.caption));
        EXPECT_EQ(l.MainPanel, c.mainPanel);
        EXPECT_EQ(l.VolExistPanel, c.volExist);
        EXPECT_EQ(l.TabCaption, c.priceTab ? L("単価情報") : L("材料情報"));
        EXPECT_EQ(l.ConvSP, c.convSP);
        EXPECT_EQ(l.IniZ, c.iniZ);
        EXPECT_EQ(l.CodeVisible, !c.priceTab);
    }
    // A special item added: a new code, not yet reserved, and automatic numbering on.
    EXPECT_EQ(masters.reserved, QStringList{});
}

TEST_F(ZryEdit, ClassesDecideWhichFieldsTakeInputAndTheirValues)
{
    zry.Code = L("Z1001");
    zry.SagyoFlag = 3; // 路体盛土
    zry.DoshituFlag = 2;
    zry.CyotatuFlag = 4;
    // The blanks around the rate are dropped and it is shown with three decimals, as 0.500.
    zry.SiyoRitu = L(" 0.5 ");
    Open(0x261000, TZryEditMode::Change);
    TZryEditFields &f = model.Fields();
    EXPECT_TRUE(model.Input().Cyotatu);
    EXPECT_EQ(f.Cyotatu, 4);
    EXPECT_EQ(f.Siyo, L("0.500"));
    EXPECT_FALSE(f.Doryo.isEmpty()); // the soil's conversion rate
    // The row's own name was left empty, so this text can only come from the master row.
    EXPECT_EQ(f.DName, L("生コンクリート"));

    // The test writes the field as the window would and then calls the handler, which brings the
    // dependent fields and the input state into line. f refers to the model's own fields, so it
    // shows the outcome at once.
    f.Sagyo = 1; // 掘削: no procurement
    model.SagyoChanged();
    EXPECT_EQ(f.Cyotatu, 0);
    EXPECT_FALSE(model.Input().Cyotatu);
    EXPECT_TRUE(model.Input().Doshitu);

    f.Sagyo = 0; // 対象外
    model.SagyoChanged();
    EXPECT_EQ(f.Doshitu, 0);
    EXPECT_EQ(f.Cyotatu, 0);
    EXPECT_TRUE(f.Doryo.isEmpty());
    EXPECT_TRUE(f.Siyo.isEmpty());
    const TZryEditInput &in = model.Input();
    EXPECT_FALSE(in.Doshitu || in.Cyotatu || in.Doryo || in.Siyo);

    f.Sagyo = 5; // 埋戻し
    model.SagyoChanged();
    // The rate is held between 0 and 1: 1.5 becomes 1.000 and -2 becomes 0.000. Empty input and a
    // number too large to hold both end as 1.000.
    for (const auto &[typed, shown] : {std::pair{"1.5", "1.000"},
                                       {"-2", "0.000"},
                                       {"", "1.000"},
                                       {"0.25", "0.250"},
                                       {"2.5e-1", "0.250"},
                                       {"1e400", "1.000"}}) {
        f.Siyo = L(typed);
        model.SiyoExit();
        EXPECT_EQ(f.Siyo, L(shown)) << typed;
    }
    // A rate with an exponent is its number; one too large is refused and the soil's own
    // rate comes back.
    const QString soil = GetDokoDoryoRate(f.Sagyo, f.Doshitu);
    zqtest::MessageScript script;
    // An empty second text stands for the soil's rate. Clearing the field brings that rate back
    // without a message, while 1e400 does so with one.
    for (const auto &[typed, shown, refused] :
         {std::tuple{"1.2e0", "1.200", false}, {"1e400", "", true}, {"", "", false}}) {
        // One script serves all rounds, so its messages are cleared before each count.
        script->shown.clear();
        f.Doryo = L(typed);
        model.DoryoExit();
        EXPECT_EQ(f.Doryo, *shown ? L(shown) : soil) << typed;
        EXPECT_EQ(script->shown.size(), refused ? 1u : 0u) << typed;
    }
}

TEST_F(ZryEdit, TypedCodesKeepOnlyWhatACodeMayHold)
{
    // The first place is stricter than the later ones: A is refused at 0 but taken at 3.
    EXPECT_FALSE(ZairCodeKeyAccepted(0, u'A'));
    EXPECT_TRUE(ZairCodeKeyAccepted(0, u'D'));
    EXPECT_TRUE(ZairCodeKeyAccepted(3, u'A'));
    EXPECT_FALSE(ZairCodeKeyAccepted(3, u'-'));
    EXPECT_TRUE(ZairCodeKeyAccepted(0, QChar(8))); // backspace
    // A character that does not fit is dropped from the middle of a code, but a wrong first letter
    // discards the whole code, as A123 shows.
    EXPECT_EQ(NormalizeZairCode(L("V12あ3")), L("V123"));
    EXPECT_EQ(NormalizeZairCode(L("A123")), QString());
    EXPECT_EQ(NormalizeZairCode(L("#1-ｱ2")), L("#12"));
    EXPECT_EQ(NormalizeZairCode(QString()), QString());

    Open(0x261000, TZryEditMode::AddSpecial);
    EXPECT_TRUE(model.AutoSpecialCode);
    // A refused key changes nothing, so automatic numbering stays on; the first accepted key means
    // a code typed by hand and turns it off.
    EXPECT_FALSE(model.CodeKeyPress(0, u'A'));
    EXPECT_TRUE(model.AutoSpecialCode);
    EXPECT_TRUE(model.CodeKeyPress(0, u'D'));
    EXPECT_FALSE(model.AutoSpecialCode);
}

TEST_F(ZryEdit, OkChecksTheObligatoryFieldsAndWritesTheCopiesBack)
{
    Open(0x261000, TZryEditMode::AddSpecial);
    TZryEditFields &f = model.Fields();
    // The code is only offered at this point; it is reserved when Ok succeeds.
    EXPECT_EQ(f.Code, L("WYB00001"));
    f.Name.clear();
    auto failure = model.Ok();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Message, L("材料名は必ず入力してください。"));
    // The fields are copies of the row, so a refused Ok leaves the row untouched.
    EXPECT_EQ(zry.Name, QString()); // nothing written
    f.Name = L("特殊材");
    // Ok returns the failure, so an empty result means success.
    ASSERT_FALSE(model.Ok());
    EXPECT_EQ(zry.Code, L("WYB00001"));
    EXPECT_EQ(masters.reserved, QStringList{L("WYB00001")});
    EXPECT_EQ(zry.Name, L("特殊材"));
}

TEST_F(ZryEdit, APriceSheetRowChangesItsKindPriceAndTurnsSpecial)
{
    zry.Code = L("Z1001");
    zry.ZairDist = 1;
    zry.Name = L("生コンクリート");
    // Two prices are in play: msttnk is the master's and only displayed, while the item's 18000 is
    // the one that can be edited.
    zry.msttnk = 17800;
    context.DruvoMode = 1;
    item.Tanka[0].InpTnk = L("18000");
    Open(0x4A1001, TZryEditMode::Change);
    TZryEditFields &f = model.Fields();
    EXPECT_TRUE(model.Layout().MstTankaPanel);
    EXPECT_EQ(f.DspMstTanka, L("17,800    "));
    EXPECT_EQ(f.MstTanka, L("18,000    "));
    EXPECT_TRUE(model.Input().MstTanka);
    EXPECT_FALSE(model.Input().Name);

    // A price with an exponent is its number; one too large is refused and the row's own
    // price comes back.
    for (const auto &[typed, shown, refused] :
         {std::tuple{"1.95e4", "19,500    ", false}, {"1e400", "18,000    ", true}}) {
        // The script is made anew in each round, so its count starts at zero.
        zqtest::MessageScript script;
        f.MstTanka = L(typed);
        model.MstTankaExit();
        EXPECT_EQ(f.MstTanka, L(shown)) << typed;
        EXPECT_EQ(script->shown.size(), refused ? 1u : 0u) << typed;
    }

    f.Dist = 2; // 施工単価
    f.MstTanka = L("19500");
    model.MstTankaExit();
    EXPECT_EQ(f.MstTanka, L("19,500    "));
    ASSERT_FALSE(model.Ok());
    // Changing the kind to 2 also makes Ok write 1 into both per-unit values, the quantity with
    // three decimals.
    EXPECT_EQ(zry.PerAnsr, L("1"));
    EXPECT_EQ(zry.PerSury, L("1.000"));
    // The stored price is the bare number; the separator and the trailing blanks belong to the
    // field alone.
    EXPECT_EQ(item.Tanka[0].InpTnk, L("19500"));
    EXPECT_TRUE(model.PriceChanged);

    // スペシャルに変換: the code goes and a new one is reserved on OK.
    model.ConvertToSpecial();
    ASSERT_FALSE(model.Ok());
    // It is the first code of the series, so the Ok before the conversion reserved none.
    EXPECT_EQ(zry.Code, L("WYB00001"));
}

TEST_F(ZryEdit, ALockedRowOfARevisedDesignOpensWithoutOk)
{
    // Kind, mode and code are those of a case above where the conversion is offered, so its
    // absence here is due to the lock.
    zry.Code = L("Z1001");
    item.ZryLock = true;
    item.Tanka[0].InpTnk = L("100");
    // The second price is the one before the revision; it appears in the 前回 text.
    item.Tanka[1].InpTnk = L("90");
    context.KojiUpCount = 1;
    context.DruvoMode = 1;
    zry.mstymd = L("20240401");
    Open(0x4A1001, TZryEditMode::Change);
    EXPECT_FALSE(model.Layout().OkVisible);
    EXPECT_TRUE(model.Layout().MstYmdPanel);
    EXPECT_FALSE(model.Layout().ConvSP);
    EXPECT_EQ(model.Fields().MstYmd, L("2024/04/01"));
    EXPECT_EQ(model.Fields().DspMstZenTanka, L("（前回 90    ）"));
    EXPECT_FALSE(model.Input().Sagyo);
    EXPECT_FALSE(model.Input().MstTanka);
}

} // namespace
