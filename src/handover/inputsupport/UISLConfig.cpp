/*
 * Copies the list's settings out of the option record and derives the settings an editor works
 * with. FromOptions takes the stored values unchanged, and Effective answers with a separate copy,
 * so the user's own choices survive while a printed form is selected.
 */
#include "handover/inputsupport/UISLConfig.h"

#include "foundation/ZQRegistry.h"

namespace zq {

namespace {
// The installation of the client edition that shows two-row figures in initial designs.
constexpr char16_t kTwoRowInitialCity[] = u"07000";
} // namespace

TUISLConfigObj TUISLConfigObj::FromOptions(const TZQRegistry &o)
{
    TUISLConfigObj c;
    c.FormQOB = o.UISLFormQOB;
    c.FormGYO = o.UISLFormGYO;
    c.CalcName = o.UISLCalcName;
    c.CalcNameBuf = o.UISLCalcNameBuf;
    c.NKaiTitle = o.UISLNKaiTitle;
    c.KojiName = o.UISLKojiName;
    c.JigoKbn = o.UISLJigoKbn;
    c.KojiKbn = o.UISLKojiKbn;
    c.DspSpcCode = o.UISLDspSpcCode;
    c.DspNorCode = o.UISLDspNorCode;
    c.DspPER = o.UISLDspPER;
    c.DspNorName = o.UISLDspNorName;
    c.NorName = o.UISLNorName;
    c.DspCopName = o.UISLDspCopName;
    c.CopName = o.UISLCopName;
    c.DspRefName = o.UISLDspRefName;
    c.RefName = o.UISLRefName;
    c.DspSpcName = o.UISLDspSpcName;
    c.SpcName = o.UISLSpcName;
    c.Lvl6Name = o.UISLLvl6Name;
    c.SekiNum = o.UISLSekiNum;
    c.DiffSeki = o.UISLDiffSeki;
    c.DspNum = o.UISLDspNum;
    c.DspTaikei = o.UISLDspTaikei;
    c.CalcNum = o.UISLCalcNum;
    c.DspNoRenLv6 = o.UISLDspNoRenLv6;
    c.Size = o.UISLSize;
    c.Style = o.UISLStyle;
    return c;
}

TUISLConfigObj TUISLConfigObj::Effective() const
{
    if (!FormQOB && !FormGYO)
        return *this;
    // Starts from the struct's defaults, not from this object, so the fields not set below
    // (NorName, CopName, RefName and SpcName) take their default texts whatever the user has
    // stored.
    TUISLConfigObj c;
    c.FormQOB = FormQOB;
    c.FormGYO = FormGYO;
    c.CalcName = true;
    c.CalcNameBuf = QStringLiteral("数量総括表");
    c.NKaiTitle = c.KojiName = c.JigoKbn = c.KojiKbn = false;
    c.DspSpcCode = c.DspNorCode = c.DspPER = c.DspNorName = false;
    c.DspCopName = c.DspRefName = c.DspSpcName = false;
    c.Lvl6Name = QStringLiteral("積算要素");
    c.SekiNum = c.DiffSeki = c.DspNum = false;
    c.DspTaikei = true;
    c.CalcNum = true;
    c.DspNoRenLv6 = false;
    // The シノベ県 form wins when both are chosen.
    c.Size = FormQOB ? 0 : 1;
    // Size and Style must agree with the layout the form flags lead to: QOB gives 0 and 0, A4
    // one-row, and GYO alone gives 1 and 1, A3 two-row. TwoRow() reads Style, so it would answer
    // wrongly for a form without this.
    c.Style = FormQOB ? 0 : 1;
    return c;
}

TUISLOptions TUISLOptions::FromOptions(const TZQRegistry &o)
{
    TUISLOptions r;
    r.MarumeLv6SuryCopy = o.BasicMarumeLv6SuryCopy;
    r.ContractQuantities = o.BasicSumStyle_6;
    r.NumPosition = o.BasicNumPosition;
    r.TwoRowInInitialDesign = o.CityCode == QStringView(kTwoRowInitialCity);
    return r;
}

} // namespace zq
