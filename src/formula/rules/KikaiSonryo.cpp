/*
 * Finds the cost of a machine, either calculated from the base price and percentages of its master
 * row or taken from the prices stored there. GetKikaiTanka reads the sheet's settings, looks for
 * the row valid on the date, loads it into a TKikaiKSonryo and asks for the cost per operating
 * unit or per kyoyo day. In that object a rate is a whole number scaled by a power of ten, which
 * the cost methods divide out again. Master values and corrections must be set before a cost is
 * requested. The look-ups leave the table on the row found, and the field reads after them depend
 * on that position.
 */
#include "formula/rules/KikaiSonryo.h"

#include "database/DbTblTool.h"
#include "database/MasterTables.h"
#include "foundation/DateUtil.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/XMLTag.h"

#include <cmath>

namespace zq {

namespace {

// A division by zero or any other failed step of a cost formula; the formula then gives 0.
struct ArithmeticFailure
{
};

// Zero divisors and results that are not finite both end the formula by an exception, so calls
// belong inside OrZero.
Extended Div(Extended a, Extended b)
{
    if (b == 0)
        throw ArithmeticFailure{};
    const Extended r = a / b;
    if (!std::isfinite(r))
        throw ArithmeticFailure{};
    return r;
}

// Failures are absorbed at the innermost OrZero: a rate that fails inside a cost formula counts as
// 0 and the outer formula goes on.
template <class F> Extended OrZero(F &&f)
{
    try {
        const Extended r = f();
        return std::isfinite(r) ? r : 0;
    } catch (const ArithmeticFailure &) {
        return 0;
    }
}

int Field(TMyTbl &t, const char *name)
{
    return t.IndexOfField(QString::fromLatin1(name));
}

bool FindValidRow(TTblMKT &t, const QString &code, const QString &key)
{
    return FindValidMasterRow(t, {code}, key);
}

// Runs F on the pooled machine master.
template <class F> auto WithMaster(TDbTblTool &tool, F &&f)
{
    // The table is held until f returns, so f must hand back values and not references into the
    // row.
    TPooledTable<TTblMKT> table(tool, std::nullopt, true);
    return f(*table);
}

} // namespace

bool FindValidMasterRow(TMyTbl &t, const QVariantList &key, const QString &ymdKey)
{
    if (!t.Active())
        t.Open();
    t.SelectIndex(0);
    t.SetRange(key, key);
    const int start = Field(t, "STARTYMD"), quit = Field(t, "QUITYMD");
    // Both ends of the period are inclusive and are compared as text, so ymdKey must have the
    // format of the columns. A row with an empty QUITYMD fails for any non-empty key. On success
    // the table stays on the first matching row.
    for (t.First(); !t.Eof(); t.Next())
        if (t.GetString(start) <= ymdKey && t.GetString(quit) >= ymdKey)
            return true;
    return false;
}

// ------------------------------------------------------------------ calculation object

void TKikaiKSonryo::SetMasterValues(const QString &classCode, Extended basePriceThousands,
                                    Extended nensu, Extended untenHours, Extended untenDays,
                                    Extended kyoyoDays, Extended ijiPercent, Extended kanriPercent,
                                    Extended zanzonPercent)
{
    m_classCode = classCode;
    m_basePriceK = basePriceThousands;
    m_n = nensu;
    m_h = untenHours;
    m_dop = untenDays;
    m_s = kyoyoDays;
    m_ijiPercent = ijiPercent;
    m_kanriPercent = kanriPercent;
    m_zanzonPercent = zanzonPercent;
}

void TKikaiKSonryo::SetCorrections(qint32 type, Extended hoursPerDay, Extended surcharge)
{
    m_type = type;
    m_hoursPerDay = hoursPerDay;
    m_surcharge = surcharge;
}

void TKikaiKSonryo::ReadKikaiSettings(const TXMLTag &doc)
{
    TXMLNode *block = doc.GetNode(doc.FindRoot(), {QStringLiteral("%blst_data")});
    // Without the settings block all corrections are zero, which sends CorrectedCost down its
    // plain path.
    if (!block) {
        m_perKyoyoDay = false;
        SetCorrections(0, 0, 0);
        return;
    }
    auto setting = [](int n) { return QString::asprintf("%%kikaih%d", n); };
    m_perKyoyoDay = doc.ReadInteger(block, setting(1)) >= 20;
    const int s2 = doc.ReadInteger(block, setting(2));
    const int s5 = doc.ReadInteger(block, setting(5));
    // Setting 5 turns 1 into type 2 and 2 into type 3, the values CorrectionClass tests for.
    // Setting 2 becomes a surcharge in percent: 1 gives 10 and 2 gives 25.
    SetCorrections(s5 == 1   ? 2
                   : s5 == 2 ? 3
                             : 0,
                   doc.ReadFloat(block, setting(4)),
                   s2 == 1   ? 10
                   : s2 == 2 ? 25
                             : 0);
}

bool TKikaiKSonryo::IsClass3000() const
{
    // This is a text comparison, so "3A12" belongs to the class while "3FFF" itself and lower-case
    // "3a12" do not.
    return m_classCode >= QLatin1String("3000") && m_classCode < QLatin1String("3FFF");
}

bool TKikaiKSonryo::IsClass4000() const
{
    return m_classCode >= QLatin1String("4000") && m_classCode < QLatin1String("4FFF");
}

int TKikaiKSonryo::RateDigits() const
{
    return IsClass3000() || IsClass4000() ? 7 : 6;
}

Extended TKikaiKSonryo::Scale() const
{
    return std::pow(10.0L, Extended(RateDigits()));
}

Extended TKikaiKSonryo::AnnualOperating() const
{
    // Hours take precedence over days. With neither, the 0 makes each division by this figure
    // fail, and the rate becomes 0.
    return m_h != 0 ? m_h : m_dop != 0 ? m_dop : 0;
}

Extended TKikaiKSonryo::Rate(Extended c3000, Extended c4000, Extended other) const
{
    const Extended r = IsClass3000() ? c3000 : IsClass4000() ? c4000 : other;
    // Rounding after scaling fixes the number of decimals of the rate: 0.00012346 in class 3000
    // becomes 1234.6 and then 1235.
    return RoundValue(kRoundHalfUp, 0, r * Scale());
}

Extended TKikaiKSonryo::UntenRitu()
{
    // Example outside both classes: zanzon 10, iji 40, 10 for m_n and 500 operating hours give
    // (0.45 + 0.4) / 10 / 500 = 0.00017, thus a rate of 170. Class 4000 leaves out the division by
    // m_n.
    return OrZero([&] {
        const Extended d = (100 - m_zanzonPercent) / 100, m = m_ijiPercent / 100,
                       t = AnnualOperating();
        if (IsClass3000())
            return Rate(Div((d + m) * 0.5L, m_n) * Div(1, t), 0, 0);
        if (IsClass4000())
            return Rate(0, Div(0.5L * d + m, t), 0);
        return Rate(0, 0, Div(0.5L * d + m, m_n) * Div(1, t));
    });
}

Extended TKikaiKSonryo::KyoyoRitu()
{
    return OrZero([&] {
        const Extended d = (100 - m_zanzonPercent) / 100, m = m_ijiPercent / 100,
                       k = m_kanriPercent / 100;
        // Without an operating figure UntenRitu is 0, so the whole of d + m must be carried here.
        // Continuing the example with kanri 7 and 100 kyoyo days, the rate is (0.045 + 0.07) /
        // 100, or 1150; without operating hours it is (0.13 + 0.07) / 100, or 2000.
        const bool operating = AnnualOperating() != 0;
        if (IsClass3000())
            return Rate((Div(operating ? (d + m) * 0.5L : d + m, m_n) + k) * Div(1, m_s), 0, 0);
        if (IsClass4000())
            return Rate(0, Div(operating ? 0.5L * d + k * m_n : d + m + k * m_n, m_s), 0);
        return Rate(0, 0, (Div(operating ? 0.5L * d : d + m, m_n) + k) * Div(1, m_s));
    });
}

Extended TKikaiKSonryo::KansanRitu()
{
    return OrZero([&] {
        const Extended d = (100 - m_zanzonPercent) / 100, m = m_ijiPercent / 100,
                       k = m_kanriPercent / 100;
        const Extended t = AnnualOperating();
        // Class 4000 does not divide by m_n, so k is multiplied by it instead.
        if (IsClass4000())
            return Rate(0, Div(d + m + k * m_n, t), 0);
        // This puts the whole cost on the operating unit: 0.2 / 500 gives 400 in the example,
        // equal to 170 + 1150 * 100 / 500.
        const Extended r = (Div(d + m, m_n) + k) * Div(1, t);
        return Rate(r, 0, r);
    });
}

Extended TKikaiKSonryo::KyoyoKansanRitu()
{
    return OrZero([&] {
        const Extended d = (100 - m_zanzonPercent) / 100, m = m_ijiPercent / 100,
                       k = m_kanriPercent / 100;
        if (IsClass4000())
            return Rate(0, Div(d + m + k * m_n, m_s), 0);
        // The same total per kyoyo day: 0.2 / 100 gives 2000, equal to 170 * 5 + 1150.
        const Extended r = (Div(d + m, m_n) + k) * Div(1, m_s);
        return Rate(r, 0, r);
    });
}

Extended TKikaiKSonryo::UntenSonryo()
{
    return RoundSonryo(Base() * UntenRitu() / Scale());
}

Extended TKikaiKSonryo::KyoyoSonryo()
{
    return RoundSonryo(Base() * KyoyoRitu() / Scale());
}

Extended TKikaiKSonryo::AdjustHoursPerDay(Extended hours) const
{
    if (m_hoursPerDay == 0)
        return hours;
    if (hours == 0)
        return m_hoursPerDay;
    // The machine's own hours stay while the setting is within 20 percent of them. With a setting
    // of 8, 7 hours are kept (ratio 1.14) but 6 hours are replaced by 8 (ratio 1.33).
    const Extended ratio = m_hoursPerDay / hours;
    return FloatGreaterOrEqual(ratio, 0.8L) && FloatLessOrEqual(ratio, 1.2L) ? hours
                                                                             : m_hoursPerDay;
}

int TKikaiKSonryo::CorrectionClass(Extended &percent) const
{
    // The classes form three groups that CorrectedCost tells apart: 1 for operating hours, 3 to 5
    // for operating days, and 6 to 8 for neither. The percentage for days is twice that for hours.
    if (m_h != 0) {
        percent = m_type == 2 ? 25 : m_type == 3 ? 50 : 0;
        return 1;
    }
    if (m_dop != 0) {
        percent = m_type == 2 ? 50 : m_type == 3 ? 100 : 0;
        return m_type == 2 ? 4 : m_type == 3 ? 5 : 3;
    }
    percent = m_type == 2 ? 25 : m_type == 3 ? 50 : 0;
    return m_type == 2 ? 7 : m_type == 3 ? 8 : 6;
}

Extended TKikaiKSonryo::CorrectedCost(bool perKyoyoDay)
{
    const bool plain = m_surcharge == 0 && m_hoursPerDay == 0 && m_type == 0;
    auto plainValue = [&] {
        return Base() * (perKyoyoDay ? KyoyoKansanRitu() : KansanRitu()) / Scale();
    };
    if (plain)
        return RoundSonryo(plainValue());
    const Extended value = OrZero([&]() -> Extended {
        Extended percent = 0;
        const int cls = CorrectionClass(percent);
        // With no operating figure there is nothing to surcharge, and KyoyoSonryo already carries
        // the full cost.
        if (cls >= 6)
            return KyoyoSonryo();
        Extended hours = 0;
        if (cls == 1) {
            // Per operating hour the type percentage applies to the per-day cost only.
            if (!perKyoyoDay && m_surcharge == 0 && m_hoursPerDay == 0)
                return plainValue();
            hours = AdjustHoursPerDay(RoundValue(kRoundHalfUp, 1, Div(m_h, m_s)));
            if (!perKyoyoDay)
                percent = 0;
        } else {
            hours = AdjustHoursPerDay(RoundValue(kRoundHalfUp, 2, Div(m_dop, m_s)));
        }
        // The factor raises the operating part alone. With costs of 1000 and 6000, 6 hours and a
        // 10 percent surcharge, a day costs 1100 * 6 + 6000 = 12600 and an hour 1100 + 6000 / 6 =
        // 2100.
        const Extended factor = 1 + (m_surcharge + percent) / 100;
        if (perKyoyoDay)
            return factor * UntenSonryo() * hours + KyoyoSonryo();
        return factor * UntenSonryo() + Div(KyoyoSonryo(), hours);
    });
    return RoundSonryo(value);
}

Extended TKikaiKSonryo::KansanSonryo()
{
    return CorrectedCost(false);
}

Extended TKikaiKSonryo::KyoyoKansanSonryo()
{
    return CorrectedCost(true);
}

Extended RoundSonryo(Extended x)
{
    // Large amounts keep three significant digits (12345 gives 12300), those from 10 up to 100
    // become whole (45.6 gives 46), and smaller ones keep two decimals (3.456 gives 3.46).
    if (x >= 100)
        return RoundValue(kRoundHalfUp, kSignificantDigitsBase - 3, x);
    if (x >= 10)
        return RoundValue(kRoundHalfUp, 0, x);
    return RoundValue(kRoundHalfUp, 2, x);
}

// ------------------------------------------------------------------ master look-ups

Extended GetKikaiTanka(TTblMKT &t, const QString &code, const QString &unitText, const TXMLTag *doc,
                       const QString &date)
{
    // Without a document no calculator is made, and the stored prices further down are used.
    std::unique_ptr<TKikaiKSonryo> calc;
    if (doc) {
        calc = std::make_unique<TKikaiKSonryo>();
        calc->ReadKikaiSettings(*doc);
    }
    // The date is used as it stands, so it must already be in the master's key form;
    // KyoyoRowWanted and GetKikaiKubn convert theirs with ToMasterYmd.
    if (!FindValidRow(t, code, date))
        return 0;
    auto num = [&](const char *name) { return t.GetFloat(Field(t, name)); };
    if (calc && num("S01KISOKAKAKU") != 0) {
        calc->SetMasterValues(t.GetString(Field(t, "BUNCD1")), num("S01KISOKAKAKU") / 1000,
                              num("S02NENSU"), num("S03UNTEN"), num("S04UNTEN"), num("S05KYOUYOU"),
                              num("S06IJIHI"), num("S07KANRIHI"), num("ZANZON"));
        // A machine without operating hours and days is costed per kyoyo day whatever the setting
        // says, since a cost per operating unit would come out as 0.
        if (calc->PerKyoyoDay() || (calc->UntenHours() == 0 && calc->UntenDays() == 0))
            return calc->KyoyoKansanSonryo();
        return calc->KansanSonryo();
    }
    const QString kubn2 = t.GetString(Field(t, "KIKAIKUBN2"));
    const Extended unten = num("S13UNTEN"), kyoyo = num("S15KYOUYOU");
    // For A and B the unit text selects the price; the second text is one that GetKyoyoLabel
    // produces. Other kinds take S13UNTEN, or S15KYOUYOU when that is zero.
    if (kubn2 == QLatin1String("A") || kubn2 == QLatin1String("B"))
        return unitText == kKyoyoUnit || unitText == QStringLiteral("供用日･固") ? kyoyo : unten;
    return FloatIsZero(unten) ? kyoyo : unten;
}

Extended GetKikaiTanka(TDbTblTool &tool, const QString &code, const QString &unitText,
                       const TXMLTag *doc, const QString &date)
{
    return WithMaster(tool,
                      [&](TTblMKT &t) { return GetKikaiTanka(t, code, unitText, doc, date); });
}

bool KyoyoRowWanted(TTblMKT &t, const QString &code, const QString &unitText, const QString &date)
{
    if (unitText == kKyoyoUnit || !FindValidRow(t, code, ToMasterYmd(date)))
        return false;
    const QString kubn2 = t.GetString(Field(t, "KIKAIKUBN2"));
    const Extended unten = t.GetFloat(Field(t, "S13UNTEN")),
                   kyoyo = t.GetFloat(Field(t, "S15KYOUYOU"));
    // An extra row makes sense only if the kyoyo price exists and differs from the operating
    // price.
    return (kubn2 == QLatin1String("A") || kubn2 == QLatin1String("B")) && kyoyo != 0 &&
           kyoyo != unten;
}

bool KyoyoRowWanted(TDbTblTool &tool, const QString &code, const QString &unitText,
                    const QString &date)
{
    return WithMaster(tool, [&](TTblMKT &t) { return KyoyoRowWanted(t, code, unitText, date); });
}

void GetKikaiKubn(TTblMKT &t, const QString &code, const QString &date, QString &kubn1,
                  QString &kubn2)
{
    if (FindValidRow(t, code, ToMasterYmd(date))) {
        kubn1 = t.GetString(Field(t, "KIKAIKUBN1"));
        kubn2 = t.GetString(Field(t, "KIKAIKUBN2"));
    } else {
        // A machine that is not found reports "0" for both, so it matches neither A nor B in later
        // tests.
        kubn1 = kubn2 = QStringLiteral("0");
    }
}

void GetKikaiKubn(TDbTblTool &tool, const QString &code, const QString &date, QString &kubn1,
                  QString &kubn2)
{
    // The results leave through the captured references; the returned 0 is ignored.
    WithMaster(tool, [&](TTblMKT &t) {
        GetKikaiKubn(t, code, date, kubn1, kubn2);
        return 0;
    });
}

QString GetKikaiKubn2(TTblMKT &table, const QString &code, const QString &date)
{
    QString k1, k2;
    GetKikaiKubn(table, code, date, k1, k2);
    return k2;
}

QString GetKikaiKubn2(TDbTblTool &tool, const QString &code, const QString &date)
{
    return WithMaster(tool, [&](TTblMKT &t) { return GetKikaiKubn2(t, code, date); });
}

} // namespace zq
