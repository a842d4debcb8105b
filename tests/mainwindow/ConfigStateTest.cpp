/*
 * Drives the settings pages by control name: a settings record is loaded into a TConfigState,
 * controls are changed, and the outcome is read from the controls or from a record stored back.
 * The tests cover how stored values map to items, how controls enable and change one another, what
 * leaving a control or pressing OK checks, and how the table of contents preview is built. Where a
 * step asks or warns, a MessageScript is created first, and its answers have to be set before the
 * call that asks. Report names take a second path, as Store writes them to the shared sheet-kind
 * table as well as filling the record.
 */
#include "mainwindow/ConfigState.h"
#include "ConfigFixture.h"
#include "foundation/Colors.h"
#include "foundation/MessageService.h"
#include "mainwindow/ConfigControls.h"

using namespace zq;

namespace {

// GoogleTest builds a new fixture object for each test, so the state starts out fresh. The base
// class matters because Store can change names in the shared sheet-kind table, which its TearDown
// puts back.
class ConfigState : public zqtest::ConfigTest
{
protected:
    // A state loaded from the defaults with Change applied to the record first.
    template <class F> void LoadWith(F change)
    {
        // Starting from defaults again on each call keeps table-driven cases independent: the only
        // difference from the defaults is what the callable sets.
        TZQRegistry r = Defaults();
        change(r);
        state.Load(r);
    }
    // The target record already holds the defaults, so a field that Store does not write reads as
    // its default here. A value that differs from the default was therefore written from the
    // controls.
    TZQRegistry Stored() const
    {
        TZQRegistry r = Defaults();
        state.Store(r);
        return r;
    }
    TConfigState state;
};

TEST(ConfigPages, TheMaskShowsTheirPages)
{
    const auto shown = [](int mask) {
        QStringList captions;
        for (const TConfigPage &p : ConfigPages())
            if (ConfigPageShown(p, mask))
                captions << p.Caption;
        return captions.join(u',');
    };
    EXPECT_EQ(shown(2), u"表紙,中表紙,目次");
    EXPECT_EQ(shown(1), u"処理設定,ヘッダー設定,計算書設定１,計算書設定２,計算書設定３,算式設定,"
                        u"印刷設定１,印刷設定２,Excel出力設定,帳票名称設定,色設定１,色設定２");
    // Mask bits add up: 4096 and 256 together show the pages of both.
    EXPECT_EQ(shown(4096 | 256), u"数量集計表設定,工程表設定");
    // -1 has all bits set, and this page still stays hidden. The 21 commas counted next stand for
    // 22 shown captions.
    EXPECT_FALSE(shown(-1).contains(u"*システム設定"));
    EXPECT_EQ(shown(-1).count(u','), 21);
}

TEST_F(ConfigState, DefaultsLoadAndStoreUnchanged)
{
    const TZQRegistry defaults = Defaults();
    state.Load(defaults);
    // Guards against a page altering settings the user did not touch: loading and storing with no
    // edit between has to give an equal record.
    EXPECT_TRUE(Stored() == defaults);
    // Some of what the pages then show.
    EXPECT_EQ(state.Text(u"EudBasicSktnKyori"), u"20");
    EXPECT_EQ(state.Text(u"CmbPrintA3PageCount"), u"２ページ");
    EXPECT_EQ(state.Text(u"EdtBasicSumALvl6Name_1"), u"単価項目");
    EXPECT_EQ(state.Text(u"CmbBasicSumGStyle"), u"縦細別集計　横様式");
    EXPECT_EQ(state.Text(u"CmbMTC_Kosyu_M3"), u"工種毎");
    EXPECT_EQ(state.Text(u"Print_CPD_02"), u"出力しない");
    EXPECT_EQ(state.Text(u"EdtDOKOMoriDoryoRate2"), u"1.111");
    EXPECT_EQ(state.Colour(u"PnlKPLNColorCMsDt"), qint32(GetColorCMsDt(true)));
}

TEST_F(ConfigState, StoredValuesFindTheirItems)
{
    // Values without a matching item are handled by kind of control. The radio groups given 7 fall
    // back to one of their items, and an unlisted font falls back to ＭＳ 明朝, but the line-count and
    // cover font size lists show nothing. Blank names show the standard name. For the formula
    // replacements an empty text means switched off, with an item still shown ("/" for division),
    // while "Sqrt" counts as switched on and shows √.
    struct
    {
        void (*set)(TZQRegistry &);
        const char16_t *control;
        const char16_t *shown; // the item or text shown
        bool checked;          // the replacement's switch, where there is one
    } cases[] = {
        {[](TZQRegistry &r) { r.SansikiReplacePai = QStringLiteral("PAI"); },
         u"CmbSansikiReplacePai", u"PAI", true},
        {[](TZQRegistry &r) { r.SansikiReplacePai = QStringLiteral("pai"); },
         u"CmbSansikiReplacePai", u"pai", true},
        {[](TZQRegistry &r) { r.SansikiReplaceMul = QStringLiteral("＊"); },
         u"CmbSansikiReplaceMul", u"＊", true},
        {[](TZQRegistry &r) { r.SansikiReplaceSqr = QStringLiteral("Sqrt"); },
         u"CmbSansikiReplaceSqr", u"√", true},
        {[](TZQRegistry &r) { r.SansikiReplaceDiv = QString(); }, u"CmbSansikiReplaceDiv", u"/",
         false},
        {[](TZQRegistry &r) { r.BasicSumALvl6Name[0] = QStringLiteral("  "); },
         u"EdtBasicSumALvl6Name_0", u"単価項目", false},
        {[](TZQRegistry &r) { r.BasicSumADspMSSK[1] = 7; }, u"RdoBasicSumADspMSSK_1",
         u"計算表示単位", false},
        {[](TZQRegistry &r) { r.GCSTPrnBreak = 7; }, u"rdoGCSTPrnBreak", u"工種毎", false},
        {[](TZQRegistry &r) { r.GCSTPrnBreak = 0; }, u"rdoGCSTPrnBreak", u"工事全体", false},
        {[](TZQRegistry &r) { r.BasicCalCGBlckLine = 5; }, u"CmbBasicCalCGBlckLine", u"", false},
        {[](TZQRegistry &r) { r.PrintDefaultFont = QStringLiteral("Arial"); },
         u"CmbPrintDefaultFont", u"ＭＳ 明朝", false},
        {[](TZQRegistry &r) { r.BasicSumGStyle = QStringLiteral("SG020"); }, u"CmbBasicSumGStyle",
         u"縦細別集計　縦様式", false},
        {[](TZQRegistry &r) { r.Cov_DaiFontSize = 7; }, u"CmbCov_DaiFontSize", u"", false},
        {[](TZQRegistry &r) { r.UISLNorName = QString(); }, u"EdtUISLNorName", u"標準", false},
        {[](TZQRegistry &r) { r.KPLNCalcNameBuf = QStringLiteral(" "); }, u"EdtKPLNCalcName",
         u"工程表", false},
        {[](TZQRegistry &r) { r.PrintCompanyNameBuf = QStringLiteral("北部測量"); },
         u"EdtPrintCompanyName", u"北部測量", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.control).toStdString());
        LoadWith(c.set);
        EXPECT_EQ(state.Text(c.control), QString::fromUtf16(c.shown));
        // Derives the name of the switch beside a replacement list: CmbSansikiReplaceMul gives
        // ChkSansikiReplaceMul. Other names come out unchanged, which skips the check below, so
        // their checked value in the table has no effect.
        const QString box = QString::fromUtf16(c.control).replace(QStringLiteral("CmbSansiki"),
                                                                  QStringLiteral("ChkSansiki"));
        if (box != QString::fromUtf16(c.control)) {
            EXPECT_EQ(state.Checked(box), c.checked);
        }
    }
    // A stored true does not survive a round trip: the box shows unchecked and false is stored.
    LoadWith([](TZQRegistry &r) { r.ExcelMorlaCalc = true; });
    EXPECT_FALSE(state.Checked(u"ChkExcelMorlaCalc"));
    EXPECT_FALSE(Stored().ExcelMorlaCalc);
}

TEST_F(ConfigState, StoringFollowsTheControls)
{
    state.Load(Defaults());
    state.SetChecked(u"ChkSansikiReplaceMul", true);
    state.SetIndex(u"CmbSansikiReplaceMul", 2);
    // A full-width space counts as blank too, so the standard name is stored in its place.
    state.SetText(u"EdtBasicSumALvl6Name_0", QStringLiteral("　"));
    state.SetIndex(u"RdoBasicSumADspMSSK_0", 2);
    state.SetChecked(u"ChkGCSTPrnStyle", true);
    state.SetIndex(u"Print_SG0_03", 2);
    // The list position is turned into a code for storing: index 3 becomes SG030.
    state.SetIndex(u"CmbBasicSumGStyle", 3);
    // Leave is not called in this test, so the limit has to hold even when the focus never left
    // the box: 45 is stored as 30.
    state.SetText(u"EudPrintMarginTop", QStringLiteral("45"));
    TZQRegistry r = Stored();
    EXPECT_EQ(r.SansikiReplaceMul, u"×");
    EXPECT_EQ(r.BasicSumALvl6Name[0], u"単価項目");
    EXPECT_EQ(r.BasicSumADspMSSK[0], 2);
    EXPECT_EQ(r.GCSTPrnStyle, 1);
    EXPECT_EQ(r.Print_SG0_03, 2);
    EXPECT_EQ(r.BasicSumGStyle, u"SG030");
    EXPECT_EQ(r.PrintMarginTop, 30);

    // Switching a replacement off stores no text, whatever the list shows.
    state.SetChecked(u"ChkSansikiReplaceMul", false);
    EXPECT_FALSE(state.Enabled(u"CmbSansikiReplaceMul"));
    EXPECT_EQ(Stored().SansikiReplaceMul, u"");

    // A stored 2 in a row that does not offer it is shown and stored back as it was.
    LoadWith([](TZQRegistry &r) { r.Print_CGG_01 = 2; });
    EXPECT_EQ(state.Text(u"Print_CGG_01"), u"一般計算書複数存在時に出力する");
    // Two choices cover indexes 0 and 1, so the loaded 2 is displayed without being on offer.
    // Limiting it to the list would change a setting the user never edited.
    EXPECT_EQ(state.Choices(u"Print_CGG_01").size(), 2);
    EXPECT_EQ(state.Choices(u"Print_SG0_01").size(), 3);
    EXPECT_EQ(Stored().Print_CGG_01, 2);
}

TEST_F(ConfigState, RulesEnableAndCouple)
{
    state.Load(Defaults());
    // A summary group in the vertical style has no two-row, code or level-6 output.
    EXPECT_TRUE(state.Enabled(u"ChkBasicSumADspLvl6_0"));
    // This unit choice locks the level-6 name but leaves the two-row option open. It is set back
    // to 0 before the style changes, so that the locks checked next come from the style alone.
    state.SetIndex(u"RdoBasicSumADspMSSK_0", 1);
    EXPECT_TRUE(state.Enabled(u"ChkBasicSumA2Line_0"));
    EXPECT_FALSE(state.Enabled(u"EdtBasicSumALvl6Name_0"));
    state.SetIndex(u"RdoBasicSumADspMSSK_0", 0);
    state.SetIndex(u"CmbBasicSumAStyle_0", 0);
    for (const char16_t *c : {u"ChkBasicSumA2Line_0", u"ChkBasicSumADspCode_0",
                              u"ChkBasicSumADspLvl6_0", u"EdtBasicSumALvl6Name_0"})
        EXPECT_FALSE(state.Enabled(c));
    // The suffix is the group number; a rule for group 0 must not reach group 1.
    EXPECT_TRUE(state.Enabled(u"ChkBasicSumADspLvl6_1"));

    // The last separator line is moot without the separators, and keeps its state.
    state.SetChecked(u"ChkBasicCalCGLastLine", true);
    state.SetChecked(u"ChkBasicCalCGSabtLine", true);
    EXPECT_FALSE(state.Enabled(u"ChkBasicCalCGLastLine"));
    EXPECT_TRUE(state.Checked(u"ChkBasicCalCGLastLine"));

    // The contract-quantity edition and the difference rule follow each other.
    state.SetChecked(u"ChkBasicSumMStyleA4", true);
    state.SetChecked(u"ChkBasicSumStyle_6", true);
    EXPECT_EQ(state.Text(u"CmbBasicSumStyle_08000"),
              u"変更設計の差は元設計数量と変更出来高数量を使用する");
    EXPECT_FALSE(state.Checked(u"ChkBasicSumMStyleA4"));
    EXPECT_FALSE(state.Enabled(u"ChkBasicSumMStyleA4"));
    // The coupling also runs backwards from the list: item 0 unticks the edition and unlocks the
    // A4 box.
    state.SetIndex(u"CmbBasicSumStyle_08000", 0);
    EXPECT_FALSE(state.Checked(u"ChkBasicSumStyle_6"));
    EXPECT_TRUE(state.Enabled(u"ChkBasicSumMStyleA4"));

    // The two print forms of the input-support list exclude each other and lock the items.
    state.SetChecked(u"ChkUISLFormQOB", true);
    EXPECT_FALSE(state.Enabled(u"ChkUISLDspPER"));
    state.SetChecked(u"ChkUISLFormGYO", true);
    EXPECT_FALSE(state.Checked(u"ChkUISLFormQOB"));
    EXPECT_FALSE(state.Enabled(u"EdtUISLLvl6Name"));
    state.SetChecked(u"ChkUISLFormGYO", false);
    EXPECT_TRUE(state.Enabled(u"EdtUISLLvl6Name"));
    // Unlocking the items is not enough for this one, which also depends on ChkUISLSekiNum.
    EXPECT_FALSE(state.Enabled(u"ChkUISLDiffSeki"));
    state.SetChecked(u"ChkUISLSekiNum", true);
    EXPECT_TRUE(state.Enabled(u"ChkUISLDiffSeki"));

    // An inner cover's heading placed by the paragraph number has no place of its own.
    state.SetChecked(u"ChkCov_NMdLinkND", true);
    EXPECT_TRUE(state.Enabled(u"EudCov_NMdLinkSpc"));
    EXPECT_FALSE(state.Enabled(u"CmbCov_NMdFontSize"));
    EXPECT_FALSE(state.Enabled(u"EudCov_NMdTate"));

    // Formula differences only concern a change design.
    EXPECT_FALSE(state.Visible(u"ChkBasicCalCPPrnDiff"));
    // Nothing is reloaded here: SetChangeDesign has to update visibility on the state as it
    // stands.
    state.SetChangeDesign(true);
    EXPECT_TRUE(state.Visible(u"ChkBasicCalCPPrnDiff"));
    EXPECT_FALSE(state.Visible(u"ChkKPLNCriPath"));
}

TEST_F(ConfigState, LeavingAControlNormalisesIt)
{
    zqtest::MessageScript messages;
    state.Load(Defaults());
    // Rates are rounded to three decimals, so 0.9996 becomes 1.000. A comma is dropped, not read
    // as a decimal point: "1,2" gives 12.000. Text that is no number gives 0.000, while a blank
    // gives a preset value, 1.000 or 1.111 depending on the field. Whole numbers are pulled to the
    // nearest limit, 150 to 99 and 0 to 1, though EudCov_NMdLinkSpc accepts 0. A month gets its
    // leading zero, and an empty date is accepted.
    struct
    {
        const char16_t *control, *typed, *shown;
        bool keepsFocus;
    } cases[] = {
        {u"EdtDOKODoryoRate1", u"1.25", u"1.250", false},
        {u"EdtDOKODoryoRate2", u"0.9996", u"1.000", false},
        {u"EdtDOKODoryoRate3", u"abc", u"0.000", false},
        {u"EdtDOKODoryoRate4", u"1,2", u"12.000", false},
        {u"EdtDOKODoryoRate8", u"", u"1.000", false},
        {u"EdtDOKOMoriDoryoRate3", u" ", u"1.111", false},
        {u"EudCov_DaiYoko", u"150", u"99", false},
        {u"EudCov_DaiTate", u"0", u"1", false},
        {u"EudCov_NMdLinkSpc", u"0", u"0", false},
        {u"EudMTC_HeadTate", u"12", u"10", false},
        {u"EdtKPLNCriPathChr", u"  ", u"●", false},
        {u"EditMTC_MokujiLvl_M2", u"03", u"3", false},
        {u"EdtCov_DteTitle", u"2024/3", u"2024/03", false},
        {u"EdtCov_DteTitle", u"", u"", false},
        {u"EdtCov_DteTitle", u"来年", u"来年", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.control).toStdString() + " " +
                     QString::fromUtf16(c.typed).toStdString());
        // Cleared for each case, so that the count below covers this Leave alone.
        messages->shown.clear();
        state.SetText(c.control, QString::fromUtf16(c.typed));
        // Leave returns false when the focus has to stay. The typed text is then kept for the user
        // to correct, as with 来年.
        EXPECT_EQ(state.Leave(c.control), !c.keepsFocus);
        EXPECT_EQ(state.Text(c.control), QString::fromUtf16(c.shown));
        ASSERT_EQ(messages->shown.size(), c.keepsFocus ? 1u : 0u);
        if (c.keepsFocus) {
            EXPECT_EQ(messages->shown[0].text, u"表紙 - 正しい年月を入力してください。");
        }
    }
}

TEST_F(ConfigState, ColoursEqualToTheBuiltInStoreMinusOne)
{
    zqtest::MessageScript messages;
    LoadWith([](TZQRegistry &r) {
        r.ColorFontPMemo = 0x123456;
        r.ColorBackPMemo = 0x654321;
        r.ColorPalette[5] = 0x010203;
    });
    // A colour left alone in the record shows as the built-in one.
    EXPECT_EQ(state.Colour(u"PnlColorBackOnlyDisplay"), qint32(GetColorBackOnlyDisplay(true)));
    // Choosing the built-in colour by hand is stored like no choice at all, as -1, not as the
    // colour's own value.
    state.SetColour(u"PnlColorInfoBack", qint32(GetColorInfoBack(true)));
    state.SetColour(u"PnlColorFontNum", 0x00FF00);

    // One answer is used for each question, in order: the first reset is declined and must change
    // nothing, the second goes through.
    messages->answers = {MsgAnswer::No, MsgAnswer::Yes};
    EXPECT_FALSE(state.ResetColour(u"PnlColorFontPMemo"));
    EXPECT_EQ(state.Colour(u"PnlColorFontPMemo"), 0x123456);
    EXPECT_TRUE(state.ResetColour(u"PnlColorFontPMemo"));
    EXPECT_EQ(messages->shown[0].text, u"色設定を初期値に戻します。\r\nよろしいですか？");
    TZQRegistry r = Stored();
    EXPECT_EQ(r.ColorFontPMemo, -1);
    // Text and background colours are reset separately, so the background keeps its custom value.
    EXPECT_EQ(r.ColorBackPMemo, 0x654321);
    EXPECT_EQ(r.ColorInfoBack, -1);
    EXPECT_EQ(r.ColorFontNum, 0x00FF00);
    EXPECT_EQ(r.ColorPalette[5], 0x010203);

    messages->answers = {MsgAnswer::Yes};
    EXPECT_TRUE(state.ResetPalette());
    EXPECT_EQ(Stored().ColorPalette[5], -1);
}

TEST_F(ConfigState, ResettingOtherPrintSettingsAsksAndKeepsTheFigures)
{
    zqtest::MessageScript messages;
    // Gives the group values of its own to lose, plus two that the reset has to pass over:
    // PrintFigQuality keeps its 1 and ExcelMarginTop its 4, while the top margin goes from 3 back
    // to 15.
    LoadWith([](TZQRegistry &r) {
        r.PrintDefaultFont = QStringLiteral("ＭＳ ゴシック");
        r.PrintMarginTop = 3;
        r.PrintLineStyle = 0;
        r.PrintFigQuality = 1;
        r.ExcelMarginTop = 4;
    });
    messages->answers = {MsgAnswer::Yes};
    EXPECT_TRUE(state.ResetGroup(u"PnlPrintEtc"));
    EXPECT_EQ(messages->shown[0].text, u"その他の印刷設定を初期値に戻します。\r\nよろしいですか？");
    const TZQRegistry r = Stored();
    EXPECT_EQ(r.PrintDefaultFont, u"ＭＳ 明朝");
    EXPECT_EQ(r.PrintMarginTop, 15);
    EXPECT_EQ(r.PrintLineStyle, 1);
    EXPECT_EQ(r.PrintFigQuality, 1);
    EXPECT_EQ(r.ExcelMarginTop, 4);
}

TEST_F(ConfigState, OkChecksInOrder)
{
    // Each edit is applied to freshly loaded defaults, which pass the check unedited, as the first
    // row shows. The message expected is therefore the result of that row's edit alone.
    struct
    {
        void (*edit)(TConfigState &);
        const char16_t *message; // empty: OK may go on
    } cases[] = {
        {[](TConfigState &) {}, u""},
        {[](TConfigState &s) { s.SetIndex(u"CmbCov_NMdFontSize", -1); },
         u"表紙 - フォントサイズを設定して下さい。"},
        {[](TConfigState &s) { s.SetText(u"EdtMTC_HeadTitle", QStringLiteral("　")); },
         u"目次 - 表題の名称を設定して下さい。"},
        {[](TConfigState &s) { s.SetIndex(u"CmbMTC_HeadFontSize", -1); },
         u"目次 - 表題のフォントサイズを設定して下さい。"},
        {[](TConfigState &s) { s.SetText(u"EudMTC_OutLine", QStringLiteral("6")); },
         u"目次 - アウトラインレベルを設定して下さい。"},
        {[](TConfigState &s) { s.SetText(u"EditMTC_MokujiLvl_M3", QString()); },
         u"目次 - 目次レベルを設定して下さい。"},
        {[](TConfigState &s) {
             // The same blank level that failed in the row above passes here: with an outline of
             // 2, heading 3 is not used and is not checked.
             s.SetText(u"EudMTC_OutLine", QStringLiteral("2"));
             s.SetText(u"EditMTC_MokujiLvl_M3", QString());
         },
         u""},
        {[](TConfigState &s) { s.SetIndex(u"CmbMTC_DanrakuNoKind", -1); },
         u"目次 - 段落番号の番号の種類を設定して下さい。"},
        {[](TConfigState &s) { s.SetIndex(u"CmbMTC_DanrakuModify_M2", -1); },
         u"目次 - 段落番号の番号の修飾を設定して下さい。"},
        {[](TConfigState &s) { s.SetIndex(u"CmbMTC_DanrakuSttNo_M1", -1); },
         u"目次 - 段落番号の開始番号を設定して下さい。"},
        {[](TConfigState &s) { s.SetIndex(u"CmbMTC_TabReader", -1); },
         u"目次 - タブリーダの選択を設定して下さい。"},
        {[](TConfigState &s) {
             // Heading 3 takes the last work level, which leaves heading 4 with no choices.
             // Raising the outline to 4 makes heading 4 count, so its missing selection is an
             // error.
             s.SetIndex(u"CmbMTC_Kosyu_M2", 2); // 種別: heading 3 offers only 一般計算書
             s.SetText(u"EudMTC_OutLine", QStringLiteral("4"));
         },
         u"目次 - 見出しと工種の関連を設定して下さい。"},
        {[](TConfigState &s) {
             // Two faults at once: the cover is checked before the table of contents, and only the
             // first problem is reported.
             s.SetIndex(u"CmbCov_DaiFontSize", -1);
             s.SetText(u"EdtMTC_HeadTitle", QString());
         },
         u"表紙 - フォントサイズを設定して下さい。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.message).toStdString());
        state.Load(Defaults());
        c.edit(state);
        const auto problem = state.Validate();
        EXPECT_EQ(problem ? problem->Message : QString(), QString::fromUtf16(c.message));
    }
}

TEST_F(ConfigState, WorkLevelsChainDownTheHeadings)
{
    state.Load(Defaults());
    // A heading offers only levels below the one chosen above it. With 種別 on heading 2, heading 3
    // is left with a single item, which is selected for the user, and the headings after it have
    // nothing to select.
    state.SetIndex(u"CmbMTC_Kosyu_M2", 2); // 種別
    EXPECT_EQ(state.Text(u"CmbMTC_Kosyu_M2"), u"種別");
    ASSERT_EQ(state.Choices(u"CmbMTC_Kosyu_M3").size(), 1);
    EXPECT_EQ(state.Text(u"CmbMTC_Kosyu_M3"), u"一般計算書");
    EXPECT_TRUE(state.Choices(u"CmbMTC_Kosyu_M4").isEmpty());
    EXPECT_EQ(state.Index(u"CmbMTC_Kosyu_M5"), -1);
    for (const char16_t *outline : {u"3", u"4", u"5"}) {
        // The preview stops at three lines even when the outline goes deeper.
        state.SetText(u"EudMTC_OutLine", QString::fromUtf16(outline));
        EXPECT_EQ(state.TocPreview().size(), 3);
    }
    // Loading restores each stored level in turn.
    LoadWith([](TZQRegistry &r) {
        // The record holds level numbers, not list positions: 種別 is stored as 3 but was picked
        // above at index 2. Since each list depends on the heading before it, the levels have to
        // be restored from heading 1 downwards.
        r.MTC_Kosyu1 = 1;
        r.MTC_Kosyu2 = 3;
        r.MTC_Kosyu3 = 4;
    });
    EXPECT_EQ(state.Text(u"CmbMTC_Kosyu_M1"), u"工事区分");
    EXPECT_EQ(state.Text(u"CmbMTC_Kosyu_M2"), u"種別");
    EXPECT_EQ(state.Text(u"CmbMTC_Kosyu_M3"), u"一般計算書");
    EXPECT_EQ(state.Index(u"CmbMTC_Kosyu_M4"), -1);
}

TEST_F(ConfigState, TocPreviewPadsByCp932Bytes)
{
    state.Load(Defaults());
    // The page text is passed three characters wide, already aligned, and a single space parts it
    // from the leaders.
    const auto padded = [](const QString &head, int leaders, const char *page) -> QString {
        return head + QString(leaders, QChar(u'・')) + u' ' + QLatin1StringView(page);
    };
    EXPECT_EQ(state.TocPreview(),
              QStringList({padded(QStringLiteral("第１章　見出し１"), 32, "  1"),
                           padded(QStringLiteral("　第１節　見出し２"), 31, "  2"),
                           padded(QStringLiteral("　　第１項　見出し３"), 30, "  3")}));

    // Left-aligned numbers, another leader (two bytes wide too), a deeper indent.
    state.SetIndex(u"CmbMTC_DanrakuModify_M1", 0); // "１"
    state.SetChecked(u"ChkMTC_PageNoRight", false);
    state.SetIndex(u"CmbMTC_TabReader", 3);
    // Level 2 indents by one full-width space. The heading is then 7 characters or 14 bytes long,
    // and 33 leaders make up the remaining 66.
    state.SetText(u"EditMTC_MokujiLvl_M1", QStringLiteral("2"));
    state.SetText(u"EudMTC_OutLine", QStringLiteral("1"));
    EXPECT_EQ(state.TocPreview(),
              QStringList(u"　１　見出し１" + QString(33, QChar(u'―')) + u" 1  "));
    // Without page numbers the leaders go as well. The second switch takes away the paragraph
    // number and the space after it, but the indent stays.
    state.SetChecked(u"ChkMTC_PageNoPut", false);
    state.SetChecked(u"ChkMTC_PrintHCvr_LvlI", false);
    EXPECT_EQ(state.TocPreview(), QStringList(QStringLiteral("　見出し１")));
}

TEST(ConfigToc, ParagraphNumbers)
{
    // Each series is tested at or near its end. A number past the end gives an empty text, not a
    // wrapped or plain one: circled numbers have no 21, small roman ones no 11, letters no 27 and
    // kind 7 no 48. Kinds 8 and 9 give no text even for 1.
    struct
    {
        int kind, n;
        const char16_t *text;
    } cases[] = {{1, 12, u"１２"}, {2, 10, u"⑩"},  {2, 21, u""}, {3, 10, u"Ⅹ"},  {4, 3, u"ⅲ"},
                 {4, 11, u""},     {5, 26, u"Ｚ"}, {5, 27, u""}, {6, 46, u"ン"}, {7, 47, u"ス"},
                 {7, 48, u""},     {8, 1, u""},    {9, 1, u""}};
    for (const auto &c : cases)
        EXPECT_EQ(TocNumberText(c.kind, c.n), QString::fromUtf16(c.text)) << c.kind << " " << c.n;
}

TEST_F(ConfigState, TocNumberFormats)
{
    struct
    {
        // These fields are list positions, counted from 0. Kind index 1 is thus kind 2 of
        // TocNumberText, and a start index of 9 means number 10, shown as ⑩ or Ⅹ. The joined
        // formats use the starts of all three headings, so 0, 1, 2 gives １－２－３; the single formats
        // use only heading 3's own. The format ending in a point puts no space before the heading.
        int kindIndex, format3, start1, start2, start3;
        const char16_t *line3;
    } cases[] = {
        {0, 2, 0, 1, 2, u"　　１－２－３　見出し３"}, // "１－１－１"
        {0, 1, 0, 0, 0, u"　　１．１．１．見出し３"}, // "１．１．１．"
        {1, 0, 0, 0, 9, u"　　⑩　見出し３"},          // circled, "１"
        {2, 3, 0, 0, 9, u"　　Ⅹ項　見出し３"},        // roman, "１項"
        {7, 4, 0, 0, 0, u"　　見出し３"},             // "無し"
    };
    for (const auto &c : cases) {
        state.Load(Defaults());
        // Ends the lines right after the heading, so the expected texts need no leaders or page
        // number.
        state.SetChecked(u"ChkMTC_PageNoPut", false);
        state.SetIndex(u"CmbMTC_DanrakuNoKind", c.kindIndex);
        state.SetIndex(u"CmbMTC_DanrakuModify_M3", c.format3);
        state.SetIndex(u"CmbMTC_DanrakuSttNo_M1", c.start1);
        state.SetIndex(u"CmbMTC_DanrakuSttNo_M2", c.start2);
        state.SetIndex(u"CmbMTC_DanrakuSttNo_M3", c.start3);
        ASSERT_EQ(state.TocPreview().size(), 3);
        EXPECT_EQ(state.TocPreview()[2], QString::fromUtf16(c.line3));
    }
}

TEST_F(ConfigState, ReportNameGrid)
{
    zqtest::MessageScript messages;
    state.Load(Defaults());
    // Finds a kind's row by its code, since not every kind has a row; -1 means that the grid
    // leaves it out.
    const auto row = [this](int code) {
        for (size_t i = 0; i < state.NameRows().size(); ++i)
            if (state.NameRows()[i].Kind->Code == code)
                return int(i);
        return -1;
    };
    for (int code : {0x111000, 0x114000, 0x433000, 0x4F1000, 0x458000})
        EXPECT_EQ(row(code), -1) << std::hex << code;
    ASSERT_GE(row(0x330000), 0);
    const int cgg = row(0x431000);
    ASSERT_GE(cgg, 0);
    // The paste starts at column 1 and a tab moves to the next column: the first cell is the
    // custom name, and the 1 after it switches the name on.
    state.PasteNames(cgg, 1, QStringLiteral("数量計算書\t1\r\n"));
    TZQRegistry r;
    state.Store(r);
    // Fetched before the deletion, after which this index no longer leads to the same kind. The
    // kind itself lives on outside the grid, so the pointer can still be used.
    TSheetKind *kind = state.NameRows()[size_t(cgg)].Kind;
    EXPECT_TRUE(kind->UserNameFlag);
    EXPECT_EQ(kind->UserName, u"数量計算書");

    // A deleted row is no longer stored: its kind keeps its name.
    messages->answers = {MsgAnswer::Yes};
    EXPECT_TRUE(state.DeleteNameRows(cgg, cgg));
    EXPECT_EQ(messages->shown[0].text, u"行を削除してもよろしいですか？");
    // Written straight to the kind, behind the grid's back. If the deleted row were still stored,
    // the next Store would overwrite this with 数量計算書.
    kind->UserName = QStringLiteral("残る");
    state.Store(r);
    EXPECT_EQ(kind->UserName, u"残る");
}

} // namespace
