// The kind steps of the rough-estimate statement: the main object amounts only, the settings'
// hand-set object amounts and rates, the amount worked out from object and rate when the
// parameter formulas give no result, and a remark per kind. No kind keeps a block.
#include "costcalc/ChartModule.h"
#include "costcalc/ChartSteps.h"

#include "database/MasterLists.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/XMLTag.h"

namespace zq {

using namespace chart;

namespace {

// Object × rate / 100 truncated to whole thousands; 0 when either is zero.
Extended FallbackAmount(Extended object, Extended rate)
{
    // For example, 12,345,678 at a rate of 5.5 gives 679,012.29, which is returned as 679,000.
    if (FloatIsZero(object) || FloatIsZero(rate))
        return 0;
    return RoundValue(2, -3, object * rate / 100);
}

// What a rough kind reads back of its outputs.
struct TGaisanResult
{
    Extended Object = 0;
    Extended Rate = 0;
};

} // namespace

// Sets the path the rough steps share: fill the inputs, run the formulas, then post results by
// key. If the formulas left no output at all, the amount comes from object × rate and is stored
// under the same keys, so later readers of the outputs find it either way.
void TChartModule::CalcKyotuGaisan(int s, TXMLTag &doc, TXMLNode *node)
{
    BeginKind(s, okKyotu, doc, node);
    const TFSyokeihiHoseiItem &o = Settings();
    const bool hand = o.GsNin[nnKk].Umu;
    const bool mrk = MrkRow() >= 0;
    // Either source of a rate is enough to go on. With neither, the kind ends here without inputs,
    // amount or remark.
    if (!mrk && !hand)
        return;
    TFSyukeiKinItem &r = Record(s);
    const Extended handRate = o.GsNin[nnKk].Value;
    const Extended object = o.GsNinit[nnKk].Umu ? o.GsNinit[nnKk].Value : r.tkkin[skChokusetu];
    Extended bigCity = 0;
    // The call also fills bigCity, so it has to come before in[30] is set. With a hand rate it is
    // skipped and both values stay 0.
    const Extended site =
        hand || !mrk ? 0 : SiteAreaCorrection(o.KkSekouTiiki, mrkKSEKOU1, bigCity);
    // Slots are positional: in[0] is j01 and in[30] is j31, the same numbering as in CalcKyotu.
    // Slots not set below go to the formulas as 0.
    std::vector<Extended> in(31, 0);
    in[0] = MainWorkTypeNumber();
    in[1] = object;
    in[16] = hand ? 0 : Mrk(mrkKKAGEN);
    in[17] = hand ? 0 : Mrk(mrkKJYOGEN);
    // A hand rate goes into both rate slots, while in[16] and in[17] become 0, so the master's
    // values for these four no longer take part.
    in[18] = hand ? handRate : Mrk(mrkKKAGENRITU);
    in[19] = hand ? handRate : Mrk(mrkKJYOGENRITU);
    in[20] = Mrk(mrkKKEISUA);
    in[21] = Mrk(mrkKKEISUB);
    in[22] = site;
    // The value handed without a correction is 1, equal to the last argument of TermCorrection.
    // The matching slot in CalcGenbaGaisan uses 0 in both places.
    in[23] = hand || !mrk ? 1 : TermCorrection(o.KkJyosetu, mrkKJYO1, 7, 1);
    in[25] = hand ? 0 : Mrk(mrkKSEKOU1);
    in[28] = Flag(hand);
    in[30] = bigCity;
    AppendInputs(s, okKyotu, in);
    EvaluateKind(s, okKyotu);
    TGaisanResult g;
    PostOutputs(s, okKyotu, {{6, &g.Object}, {9, &g.Rate}, {12, &r.keijyokin[okKyotu]}});
    // A single formula output is enough to keep the fallback out. It also needs the hand rate,
    // since a master rate reaches this step only through the formulas.
    if (Outputs(s, okKyotu).Count() == 0 && hand) {
        g = {object, handRate};
        r.keijyokin[okKyotu] = FallbackAmount(g.Object, g.Rate);
        AddOutput(s, okKyotu, g.Object, 6);
        AddOutput(s, okKyotu, g.Rate, 9);
        AddOutput(s, okKyotu, r.keijyokin[okKyotu], 12);
    }
    SetRemark(s, okKyotu, o.GsNinTeki[nnKk], g.Rate, g.Object);
}

void TChartModule::CalcImageGaisan(int s, TXMLTag &doc, TXMLNode *node)
{
    BeginKind(s, okImage, doc, node);
    const TFSyokeihiHoseiItem &o = Settings();
    const bool hand = o.GsNin[nnIu].Umu;
    if (!HasMrs() && !hand)
        return;
    TFSyukeiKinItem &r = Record(s);
    const bool fixedObject = o.GsNinit[nnIu].Umu;
    const Extended object = fixedObject ? o.GsNinit[nnIu].Value : r.tkkin[skChokusetu];
    std::vector<Extended> in(16, 0);
    in[0] = object;
    // This depends on where the object comes from, not the rate: a hand-set object with a master
    // rate still replaces UPJYOGEN by the large constant.
    in[8] = fixedObject ? 999999999999.0L : Mrs("UPJYOGEN");
    in[9] = hand ? o.GsNin[nnIu].Value : Mrs("UPJYOGENRITU");
    in[10] = Mrs("UPKEISUA");
    in[11] = Mrs("UPKEISUB");
    in[12] = o.IuSigaiti && !hand ? Mrs("UPHOSEI1") : 0;
    in[13] = Flag(o.IuKeijyoumu);
    in[15] = Flag(hand);
    AppendInputs(s, okImage, in);
    EvaluateKind(s, okImage);
    TGaisanResult g;
    PostOutputs(s, okImage, {{2, &g.Object}, {4, &g.Rate}, {7, &r.keijyokin[okImage]}});
    // With IuKeijyoumu off the fallback stays out even for a hand rate, so when the formulas give
    // nothing the remark gets zero for both rate and object.
    if (Outputs(s, okImage).Count() == 0 && o.IuKeijyoumu && hand) {
        g = {object, o.GsNin[nnIu].Value};
        r.keijyokin[okImage] = FallbackAmount(g.Object, g.Rate);
        AddOutput(s, okImage, g.Object, 2);
        AddOutput(s, okImage, g.Rate, 4);
        AddOutput(s, okImage, r.keijyokin[okImage], 7);
    }
    SetRemark(s, okImage, o.GsNinTeki[nnIu], g.Rate, g.Object);
}

// Has to run after the okKyotu and okImage steps, because their posted amounts are part of the
// object here.
void TChartModule::CalcGenbaGaisan(int s, TXMLTag &doc, TXMLNode *node)
{
    BeginKind(s, okGenba, doc, node);
    const TFSyokeihiHoseiItem &o = Settings();
    const bool hand = o.GsNin[nnGk].Umu;
    const bool mrk = MrkRow() >= 0;
    if (!mrk && !hand)
        return;
    TFSyukeiKinItem &r = Record(s);
    const Extended handRate = o.GsNin[nnGk].Value;
    const bool fixedObject = o.GsNinit[nnGk].Umu;
    Extended bigCity = 0;
    const Extended site =
        hand || !mrk ? 0 : SiteAreaCorrection(o.GkSekouTiiki, mrkGSEKOU1, bigCity);
    std::vector<Extended> in(33, 0);
    in[0] = MainWorkTypeNumber();
    // A hand-set object stands for the whole sum, so the other three parts are zeroed. Otherwise
    // they would be added on top of it in the fallback.
    in[1] = fixedObject ? o.GsNinit[nnGk].Value : r.tkkin[skChokusetu];
    in[2] = fixedObject ? 0 : r.tkkin[skKyotuTsumiage];
    in[3] = fixedObject ? 0 : r.keijyokin[okKyotu];
    in[4] = fixedObject ? 0 : r.keijyokin[okImage];
    in[15] = hand ? 0 : Mrk(mrkGKAGEN);
    in[16] = hand ? 0 : Mrk(mrkGJYOGEN);
    in[17] = hand ? handRate : Mrk(mrkGKAGENRITU);
    in[18] = hand ? handRate : Mrk(mrkGJYOGENRITU);
    in[19] = Mrk(mrkGKEISUA);
    in[20] = Mrk(mrkGKEISUB);
    in[21] = site;
    in[22] = hand ? 0 : Extended(o.GkToukiNissu);
    in[23] = hand ? 0 : Extended(o.GkKoukiNissu);
    in[24] = hand || !mrk ? 0 : TermCorrection(o.GkSekisetuTiiki, mrkGSEKI1, 5, 0);
    in[25] = !hand && o.GkKinkyu ? Mrk(mrkGKINKYU) : 0;
    in[26] = !hand && o.GkSaboujisuberi ? Mrk(mrkGSABO) : 0;
    in[29] = Flag(hand);
    in[32] = bigCity;
    AppendInputs(s, okGenba, in);
    EvaluateKind(s, okGenba);
    TGaisanResult g;
    PostOutputs(s, okGenba, {{4, &g.Object}, {9, &g.Rate}, {11, &r.keijyokin[okGenba]}});
    if (Outputs(s, okGenba).Count() == 0 && hand) {
        // With 40,000,000, 1,000,000, 3,000,000 and 500,000 the object is 44,500,000, and a hand
        // rate of 20 gives 8,900,000.
        g = {in[1] + in[2] + in[3] + in[4], handRate};
        r.keijyokin[okGenba] = FallbackAmount(g.Object, g.Rate);
        // CalcTyugeniji reads key 4 of this kind as its first input, so the object must be stored
        // here as well as the amount.
        AddOutput(s, okGenba, g.Object, 4);
        AddOutput(s, okGenba, g.Rate, 9);
        AddOutput(s, okGenba, r.keijyokin[okGenba], 11);
    }
    SetRemark(s, okGenba, o.GsNinTeki[nnGk], g.Rate, g.Object);
}

void TChartModule::CalcIppanGaisan(int s, TXMLTag &doc, TXMLNode *node)
{
    BeginKind(s, okIppan, doc, node);
    const TFSyokeihiHoseiItem &o = Settings();
    const bool hand = o.GsNin[nnIk].Umu;
    const bool mrs = HasMrs();
    if (!mrs && !hand)
        return;
    TFSyukeiKinItem &r = Record(s);
    const Extended handRate = o.GsNin[nnIk].Value;
    const bool fixedObject = o.GsNinit[nnIk].Umu;
    const Extended fixedAmount = o.GsNinit[nnIk].Value;
    // Corrections apply to a master rate only. Otherwise in[19] and in[20] are 1 and in[21] is 0.
    const bool fromMaster = !hand && mrs;
    std::vector<Extended> in(25, 0);
    in[0] = 1;
    in[1] = fixedObject ? fixedAmount : r.himokukin[hkJunKoujihi];
    in[2] = fixedObject ? 0 : r.keijyokin[okGenba];
    in[3] = fixedObject ? 0 : r.keijyokin[okTyugeniji];
    in[6] = fixedObject ? 0 : r.himokukin[hkKojoJunKoujihi];
    in[7] = fixedObject ? 0 : r.keijyokin[okKojyokan];
    // A hand-set object goes into both in[1] and in[9], but the fallback sum leaves in[9] out, so
    // it is counted once.
    in[9] = fixedObject ? fixedAmount : r.himokukin[hkKoujiGenka];
    in[13] = hand ? 0 : Mrs("IKAGEN");
    in[14] = hand ? 0 : Mrs("IJYOGEN");
    in[15] = hand ? handRate : Mrs("IKAGENRITU");
    in[16] = hand ? handRate : Mrs("IJYOGENRITU");
    in[17] = Mrs("IKEISUA");
    in[18] = Mrs("IKEISUB");
    in[19] = fromMaster ? AdvancePaymentCorrection() : 1;
    in[20] = fromMaster && o.IkZaidanHoujin ? Mrs("IZAIDAN") : 1;
    in[21] = fromMaster ? ContractGuaranteeRate() : 0;
    // Stays the record's own cost even with a hand-set object, because the fallback rounds the
    // price built on this cost.
    in[22] = r.himokukin[hkKoujiGenka];
    in[23] = Flag(hand);
    in[24] = MainWorkTypeNumber();
    AppendInputs(s, okIppan, in);
    EvaluateKind(s, okIppan);
    TGaisanResult g;
    PostOutputs(s, okIppan, {{4, &g.Object}, {7, &g.Rate}, {10, &r.keijyokin[okIppan]}});
    // Done after the amount is posted, so it changes only the rate shown in the remark. With a
    // hand rate in[21] is 0 and nothing is added.
    if (!FloatIsZero(in[21]))
        g.Rate += in[21];
    if (Outputs(s, okIppan).Count() == 0 && hand) {
        g = {in[1] + in[2] + in[3] + in[6] + in[7], handRate};
        Extended posted = 0;
        if (!FloatIsZero(g.Object) && !FloatIsZero(g.Rate)) {
            // Example: object 10,000,000 at 12.5 gives 1,250,000. With a cost of 10,003,456 the
            // price is 11,253,456, so 3,456 is cut and 1,246,544 posted, making the price exactly
            // 11,250,000.
            const Extended amount = RoundValue(2, 0, g.Object * g.Rate / 100);
            const Extended price = in[22] + amount;
            // What the price holds below ten thousand yen is taken off the amount.
            const Extended cut = price - RoundValue(2, -4, price);
            posted = amount - cut;
            // The cut can exceed a small amount: 2,000 on the same cost gives a cut of 5,456, and
            // the result is held at 0 rather than going negative.
            if (FloatLess(posted, 0))
                posted = 0;
        }
        r.keijyokin[okIppan] = posted;
        AddOutput(s, okIppan, posted, 10);
    }
    SetRemark(s, okIppan, o.GsNinTeki[nnIk], g.Rate, g.Object);
}

void TChartModule::CalcKansetuGaisan(int s, TXMLTag &doc, TXMLNode *node)
{
    BeginKind(s, okKansetu, doc, node);
    const TFSyokeihiHoseiItem &o = Settings();
    const bool hand = o.GsNin[nnKr].Umu;
    if (!HasMrs() && !hand)
        return;
    TFSyukeiKinItem &r = Record(s);
    // The object comes from the settings alone; without one it is 0 and so is the fallback amount.
    // The rate is known here from either source, so the fallback below does not ask for a hand
    // rate.
    const TGaisanResult g{o.GsNinit[nnKr].Umu ? o.GsNinit[nnKr].Value : 0,
                          hand ? o.GsNin[nnKr].Value : Mrs("KANSETUR")};
    AppendInputs(s, okKansetu, {g.Object, g.Rate});
    EvaluateKind(s, okKansetu);
    PostOutputs(s, okKansetu, {{1, &r.keijyokin[okKansetu]}});
    if (Outputs(s, okKansetu).Count() == 0) {
        r.keijyokin[okKansetu] = FallbackAmount(g.Object, g.Rate);
        AddOutput(s, okKansetu, r.keijyokin[okKansetu], 1);
    }
    SetRemark(s, okKansetu, o.GsNinTeki[nnKr], g.Rate, g.Object);
}

void TChartModule::CalcKojyokanGaisan(int s, TXMLTag &doc, TXMLNode *node)
{
    BeginKind(s, okKojyokan, doc, node);
    const TFSyokeihiHoseiItem &o = Settings();
    const bool hand = o.GsNin[nnKj].Umu;
    if (!HasMrs() && !hand)
        return;
    TFSyukeiKinItem &r = Record(s);
    const bool fixedObject = o.GsNinit[nnKj].Umu;
    std::vector<Extended> in(9, 0);
    in[0] = fixedObject ? o.GsNinit[nnKj].Value : r.tkkin[skKojo];
    // Takes the amount posted by CalcKansetuGaisan, which therefore has to run first.
    in[1] = fixedObject ? 0 : r.keijyokin[okKansetu];
    in[8] = hand ? o.GsNin[nnKj].Value : Mrs("KOJYOKAN");
    AppendInputs(s, okKojyokan, in);
    EvaluateKind(s, okKojyokan);
    // The rate is preset because no output key supplies it; only the object and the amount are
    // read back.
    TGaisanResult g{0, in[8]};
    PostOutputs(s, okKojyokan, {{3, &g.Object}, {4, &r.keijyokin[okKojyokan]}});
    if (Outputs(s, okKojyokan).Count() == 0) {
        g.Object = in[0] + in[1];
        r.keijyokin[okKojyokan] = FallbackAmount(g.Object, g.Rate);
        AddOutput(s, okKojyokan, g.Object, 3);
        AddOutput(s, okKojyokan, r.keijyokin[okKojyokan], 4);
    }
    SetRemark(s, okKojyokan, o.GsNinTeki[nnKj], g.Rate, g.Object);
}

} // namespace zq
