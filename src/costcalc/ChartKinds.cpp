// The kind steps of the overhead statement: what each kind hands its parameter formulas as the
// numbered inputs j01 .., under which precondition, and which result keys are posted.
#include "costcalc/ChartModule.h"
#include "costcalc/ChartSteps.h"

#include "database/MasterLists.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/XMLTag.h"

namespace zq {

using namespace chart;

namespace {

// Amount sums of one management-cost class over the record's fields.
struct TSums
{
    // Held by reference, so the record must outlive this helper, and each sum reads the record's
    // values at the time of the call.
    const TFSyukeiKinItem &r;
    // 直接工事費 and 事業損失防止施設費, with their supplied goods.
    Extended Sum4(int m) const
    {
        return r.tkkinKbn[skChokusetu][size_t(m)] + r.krkinKbn[kt104][size_t(m)] +
               r.tkkinsKbn[skChokusetu][size_t(m)] + r.krkinsKbn[kt104][size_t(m)];
    }
    // 直接工事費 and the built-up common temporary works, with their supplied goods.
    Extended Sum12(int m) const
    {
        return r.tkkinKbn[skChokusetu][size_t(m)] + r.tkkinKbn[skKyotuTsumiage][size_t(m)] +
               r.tkkinsKbn[skChokusetu][size_t(m)] + r.tkkinsKbn[skKyotuTsumiage][size_t(m)];
    }
    // Direct work alone with its supplied goods, the base CalcImage uses.
    Extended Sum1(int m) const
    {
        return r.tkkinKbn[skChokusetu][size_t(m)] + r.tkkinsKbn[skChokusetu][size_t(m)];
    }
};

} // namespace

// ---------------------------------------------------------------- full statement

void TChartModule::CalcKyotu(int s, TXMLTag &doc, TXMLNode *node)
{
    BeginKind(s, okKyotu, doc, node);
    // The row is required even when the rate is set by hand, because the coefficients below are
    // still read from it. CalcKyotuGaisan is looser and goes on with a hand rate alone.
    if (MrkRow() < 0)
        return;
    const TFSyukeiKinItem &r = Record(s);
    const TSums sum{r};
    const TFSyokeihiHoseiItem &o = Settings();
    const bool hand = o.Nin[nnKk].Umu;
    const Extended handRate = o.Nin[nnKk].Value;
    Extended bigCity = 0;
    // Has to run before the input list is built, since it also fills bigCity, the list's last
    // value.
    const Extended site = SiteAreaCorrection(o.KkSekouTiiki, mrkKSEKOU1, bigCity);
    // The kcP sum counts only while the kt003 amount is zero. With 300,000 for kc1 and 200,000 for
    // kcP, j05 is 500,000 in that case and 300,000 otherwise.
    const Extended j05 = sum.Sum4(kc1) + (FloatIsZero(r.krkin[kt003]) ? sum.Sum4(kcP) : 0);
    // The formulas know the values by position, from j01 to j31. The literal zeros hold their
    // places: dropping one would shift every later input to a wrong number.
    AppendInputs(s, okKyotu,
                 {MainWorkTypeNumber(),
                  r.tkkin[skChokusetu],
                  r.tkkinKbn[skKyotuTsumiage][kcT] - r.krkinKbn[kt104][kcT],
                  r.krkin[kt104],
                  j05,
                  0,
                  sum.Sum4(kc5),
                  sum.Sum4(kc9),
                  0,
                  r.tkkins[skChokusetu] + r.krkins[kt104] +
                      (r.tkkinsKbn[skKyotuTsumiage][kcT] - r.krkinsKbn[kt104][kcT]),
                  0,
                  sum.Sum12(kcT),
                  0,
                  0,
                  0,
                  0,
                  hand ? 0 : Mrk(mrkKKAGEN),
                  hand ? 0 : Mrk(mrkKJYOGEN),
                  hand ? handRate : Mrk(mrkKKAGENRITU),
                  hand ? handRate : Mrk(mrkKJYOGENRITU),
                  Mrk(mrkKKEISUA),
                  Mrk(mrkKKEISUB),
                  site,
                  TermCorrection(o.KkJyosetu, mrkKJYO1, 7, 1),
                  0,
                  Mrk(mrkKSEKOU1),
                  sum.Sum4(kc2),
                  sum.Sum4(kc7),
                  Flag(hand),
                  0,
                  bigCity});
    // 12 is the key of the kind's amount, the same one CalcKyotuGaisan posts from.
    FinishFullKind(s, okKyotu, doc, node, 12);
}

void TChartModule::CalcImage(int s, TXMLTag &doc, TXMLNode *node)
{
    BeginKind(s, okImage, doc, node);
    if (!HasMrs())
        return;
    const TFSyukeiKinItem &r = Record(s);
    const TSums sum{r};
    const TFSyokeihiHoseiItem &o = Settings();
    const bool hand = o.Nin[nnIu].Umu;
    // A hand rate replaces j10 only. The IuSigaiti value in j13 is still handed over with it,
    // whereas CalcImageGaisan sets that value to 0 under a hand rate.
    AppendInputs(s, okImage,
                 {r.tkkin[skChokusetu], sum.Sum1(kc1), sum.Sum1(kc2), sum.Sum1(kc5), sum.Sum1(kc9),
                  sum.Sum1(kcT), r.tkkins[skChokusetu], 0, Mrs("UPJYOGEN"),
                  hand ? o.Nin[nnIu].Value : Mrs("UPJYOGENRITU"), Mrs("UPKEISUA"), Mrs("UPKEISUB"),
                  o.IuSigaiti ? Mrs("UPHOSEI1") : 0, Flag(o.IuKeijyoumu), sum.Sum1(kc7),
                  Flag(hand)});
    FinishFullKind(s, okImage, doc, node, 7);
}

// Depends on CalcKyotu and CalcImage having run: it takes both posted amounts as j04 and j05, and
// output 5 of okKyotu as j10. Run earlier, it would work from amounts not yet brought up to date.
void TChartModule::CalcGenba(int s, TXMLTag &doc, TXMLNode *node)
{
    BeginKind(s, okGenba, doc, node);
    if (MrkRow() < 0)
        return;
    const TFSyukeiKinItem &r = Record(s);
    const TSums sum{r};
    const TFSyokeihiHoseiItem &o = Settings();
    const bool hand = o.Nin[nnGk].Umu;
    const Extended handRate = o.Nin[nnGk].Value;
    Extended bigCity = 0;
    const Extended site = SiteAreaCorrection(o.GkSekouTiiki, mrkGSEKOU1, bigCity);
    // A hand rate zeroes j16 and j17 and fills both j18 and j19. Day counts and regional
    // corrections are handed over all the same, unlike in CalcGenbaGaisan, which zeroes them.
    AppendInputs(s, okGenba,
                 {MainWorkTypeNumber(),
                  r.tkkin[skChokusetu],
                  r.tkkin[skKyotuTsumiage],
                  r.keijyokin[okKyotu],
                  r.keijyokin[okImage],
                  0,
                  sum.Sum12(kc2),
                  sum.Sum12(kc5),
                  sum.Sum12(kc9),
                  Outputs(s, okKyotu).ValueOf(5),
                  r.tkkins[skChokusetu] + r.tkkins[skKyotuTsumiage],
                  0,
                  sum.Sum12(kcT),
                  0,
                  0,
                  hand ? 0 : Mrk(mrkGKAGEN),
                  hand ? 0 : Mrk(mrkGJYOGEN),
                  hand ? handRate : Mrk(mrkGKAGENRITU),
                  hand ? handRate : Mrk(mrkGJYOGENRITU),
                  Mrk(mrkGKEISUA),
                  Mrk(mrkGKEISUB),
                  site,
                  Extended(o.GkToukiNissu),
                  Extended(o.GkKoukiNissu),
                  TermCorrection(o.GkSekisetuTiiki, mrkGSEKI1, 5, 0),
                  o.GkKinkyu ? Mrk(mrkGKINKYU) : 0,
                  o.GkSaboujisuberi ? Mrk(mrkGSABO) : 0,
                  0,
                  sum.Sum12(kc7),
                  Flag(hand),
                  0,
                  0,
                  bigCity});
    FinishFullKind(s, okGenba, doc, node, 11);
}

// Serves both statements. It runs after the okGenba step, whose output 4 is its first input; in
// the rough statement that output may come from the fallback of CalcGenbaGaisan.
void TChartModule::CalcTyugeniji(int s, TXMLTag &doc, TXMLNode *node, bool gaisan)
{
    BeginKind(s, okTyugeniji, doc, node);
    if (MrkRow() < 0)
        return;
    const TFSyokeihiHoseiItem &o = Settings();
    std::array<Extended, 4> mre{};
    // Without coefficients the kind ends with no inputs, so no formula is evaluated and no amount
    // is posted in this step.
    if (!SuspensionCoefficients(mre))
        return;
    // TkKeijyoumu is handed over as a flag rather than tested here, so the formulas run whichever
    // way it is set.
    AppendInputs(s, okTyugeniji,
                 {Outputs(s, okGenba).ValueOf(4), Extended(o.TkJyunkoujihi),
                  Extended(o.TkTsumiageHiyou), Extended(o.TkTyusiNissu), mre[0], mre[1], mre[2],
                  mre[3], Flag(o.TkKeijyoumu), R0125Price()});
    // The full statement goes through the shared finish with amount key 7. The rough one evaluates
    // and posts the same key itself, as it keeps no block.
    if (!gaisan) {
        FinishFullKind(s, okTyugeniji, doc, node, 7);
        return;
    }
    EvaluateKind(s, okTyugeniji);
    PostOutputs(s, okTyugeniji, {{7, &Record(s).keijyokin[okTyugeniji]}});
}

// Builds on amounts of earlier steps: okGenba, okTyugeniji and okKojyokan must be posted and the
// record's cost subtotals filled before this runs.
void TChartModule::CalcIppan(int s, TXMLTag &doc, TXMLNode *node)
{
    BeginKind(s, okIppan, doc, node);
    if (!HasMrs())
        return;
    const TFSyukeiKinItem &r = Record(s);
    const TSums sum{r};
    const TFSyokeihiHoseiItem &o = Settings();
    const bool hand = o.Nin[nnIk].Umu;
    const Extended handRate = o.Nin[nnIk].Value;
    const bool changed = m_changeCount > 0;
    // Once there are changes, the cost is taken from the record at index 2 whatever s is, so the
    // results must hold at least three records by then.
    const Extended contractCost =
        changed ? (*m_results)[2].himokukin[hkKoujiGenka] : r.himokukin[hkKoujiGenka];
    // Two costs go in: j10 is the one chosen above and j23 the record's own. If record 2 holds
    // 75,000,000 and this record 80,000,000, a changed statement passes 75,000,000 as j10 and
    // 80,000,000 as j23; an unchanged one passes 80,000,000 twice. j01 tells the formulas which
    // case applies.
    AppendInputs(
        s, okIppan,
        {Flag(!changed),
         r.himokukin[hkJunKoujihi],
         r.keijyokin[okGenba],
         r.keijyokin[okTyugeniji],
         0,
         0,
         r.himokukin[hkKojoJunKoujihi],
         r.keijyokin[okKojyokan],
         0,
         contractCost,
         r.tkkinKbn[skChokusetu][kc9] + r.tkkinKbn[skKyotuTsumiage][kc9] + r.tkkinKbn[skKojo][kc9],
         Outputs(s, okKyotu).ValueOf(5),
         sum.Sum12(kcT),
         hand ? 0 : Mrs("IKAGEN"),
         hand ? 0 : Mrs("IJYOGEN"),
         hand ? handRate : Mrs("IKAGENRITU"),
         hand ? handRate : Mrs("IJYOGENRITU"),
         Mrs("IKEISUA"),
         Mrs("IKEISUB"),
         AdvancePaymentCorrection(),
         o.IkZaidanHoujin ? Mrs("IZAIDAN") : 1,
         ContractGuaranteeRate(),
         r.himokukin[hkKoujiGenka],
         Flag(hand),
         MainWorkTypeNumber()});
    FinishFullKind(s, okIppan, doc, node, 10);
}

// Has to come before CalcKojyokan, which takes this kind's amount as its second input. A hand rate
// alone does not start it: master data are required too, unlike in CalcKansetuGaisan.
void TChartModule::CalcKansetu(int s, TXMLTag &doc, TXMLNode *node)
{
    BeginKind(s, okKansetu, doc, node);
    if (!HasMrs())
        return;
    const TFSyokeihiHoseiItem &o = Settings();
    AppendInputs(
        s, okKansetu,
        {Record(s).tkkinKbn[skKojo][kc7], o.Nin[nnKr].Umu ? o.Nin[nnKr].Value : Mrs("KANSETUR")});
    FinishFullKind(s, okKansetu, doc, node, 1);
}

void TChartModule::CalcKojyokan(int s, TXMLTag &doc, TXMLNode *node)
{
    BeginKind(s, okKojyokan, doc, node);
    if (!HasMrs())
        return;
    const TFSyukeiKinItem &r = Record(s);
    const TFSyokeihiHoseiItem &o = Settings();
    const auto &kojo = r.tkkinKbn[skKojo];
    // The object is handed over as its total, the okKansetu amount and single class sums, leaving
    // any deduction between them to the formulas. The rate is j09, as in the rough step.
    AppendInputs(s, okKojyokan,
                 {r.tkkin[skKojo], r.keijyokin[okKansetu], kojo[kc1], kojo[kc5], kojo[kc9], 0,
                  kojo[kc5], 0, o.Nin[nnKj].Umu ? o.Nin[nnKj].Value : Mrs("KOJYOKAN")});
    FinishFullKind(s, okKojyokan, doc, node, 4);
}

// Closes the statement from the cost and the okIppan amount, so both must be final. It has no
// master-data condition, and its fallback gives a price even when the formulas are silent.
void TChartModule::CalcKoujikakaku(int s, TXMLTag &doc, TXMLNode *node, bool gaisan)
{
    BeginKind(s, okKoujikakaku, doc, node);
    TFSyukeiKinItem &r = Record(s);
    const Extended tax = SalesTaxPercent();
    std::vector<Extended> inputs(gaisan ? 15 : 16, 0);
    inputs[0] = r.himokukin[hkKoujiGenka];
    inputs[1] = r.keijyokin[okIppan];
    // The tax percentage is always the last input: j15 in the rough statement and j16 in the full
    // one. The vector's size therefore decides its number.
    inputs.back() = tax;
    AppendInputs(s, okKoujikakaku, inputs);
    EvaluateKind(s, okKoujikakaku);
    if (Outputs(s, okKoujikakaku).Count() == 0) {
        const Extended price = r.himokukin[hkKoujiGenka] + r.keijyokin[okIppan];
        // Part yen are dropped: a price of 11,250,005 at 10 percent gives 1,125,000.5, so the tax
        // is 1,125,000 and the total 12,375,005.
        const Extended taxAmount = RoundValue(2, 0, price * tax / 100);
        AddOutput(s, okKoujikakaku, price, 1);
        AddOutput(s, okKoujikakaku, taxAmount, 4);
        AddOutput(s, okKoujikakaku, price + taxAmount, 5);
    }
    // Comes after the fallback, so that the outputs added there already exist when the block is
    // written.
    if (!gaisan)
        WriteKindBlock(s, okKoujikakaku, doc, node);
    PostOutputs(s, okKoujikakaku,
                {{1, &r.keijyokin[okKoujikakaku]},
                 {4, &r.himokukin[hkSyouhizei]},
                 {5, &r.himokukin[hkKoujihiKei]}});
    if (!gaisan)
        return;
    const QString &tmpl = Settings().GsSyouhizeiTeki;
    // The remark is filled only for a non-zero tax and a template with more than blanks in it;
    // otherwise the record's remark is left as it was.
    if (!FloatIsZero(r.himokukin[hkSyouhizei]) && !TrimChars(tmpl, kBlanks).isEmpty())
        r.himokubiko[hkSyouhizei] = FillRemark(tmpl, tax, 0);
}

} // namespace zq
