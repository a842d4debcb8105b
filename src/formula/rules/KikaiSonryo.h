#pragma once
// Machine costs from the machine master: the stored loss amounts, or amounts computed from the
// master's base data with the corrections a sheet carries in its settings block.
#include "foundation/ZQTypes.h"

#include <QString>
#include <QVariantList>
#include <memory>

namespace zq {

class TDbTblTool;
class TMyTbl;
class TTblMKT;
class TXMLTag;

// The six cost items of one machine.
class TKikaiSonryo
{
public:
    virtual ~TKikaiSonryo() = default;
    // Rates are integer counts of 10^-RateDigits; costs are in yen.
    virtual Extended UntenRitu() = 0;
    virtual Extended KyoyoRitu() = 0;
    virtual Extended KansanRitu() = 0;
    virtual Extended KansanSonryo() = 0;
    virtual Extended KyoyoKansanRitu() = 0;
    virtual Extended KyoyoKansanSonryo() = 0;
};

class TKikaiKSonryo : public TKikaiSonryo
{
public:
    void SetMasterValues(const QString &classCode, Extended basePriceThousands, Extended nensu,
                         Extended untenHours, Extended untenDays, Extended kyoyoDays,
                         Extended ijiPercent, Extended kanriPercent, Extended zanzonPercent);
    // Type 0, 2 or 3; A actual hours per day (0: none); X surcharge percent.
    void SetCorrections(qint32 type, Extended hoursPerDay, Extended surcharge);
    // Reads the corrections from the sheet document's "%blst_data" block; without the block the
    // row is priced per operating unit, uncorrected.
    void ReadKikaiSettings(const TXMLTag &doc);
    // True when the sheet prices the row per day in service.
    bool PerKyoyoDay() const { return m_perKyoyoDay; }

    Extended UntenRitu() override;
    Extended KyoyoRitu() override;
    Extended KansanRitu() override;
    Extended KansanSonryo() override;
    Extended KyoyoKansanRitu() override;
    Extended KyoyoKansanSonryo() override;

    Extended UntenSonryo();
    Extended KyoyoSonryo();

    bool IsClass3000() const;
    bool IsClass4000() const;
    int RateDigits() const;
    // Operating hours when given, else operating days, else 0.
    Extended AnnualOperating() const;
    Extended AdjustHoursPerDay(Extended hours) const;
    // The correction class (1, 3-8) and the type percentage of the machine and its type.
    int CorrectionClass(Extended &percent) const;
    Extended UntenHours() const { return m_h; }
    Extended UntenDays() const { return m_dop; }

private:
    Extended Rate(Extended c3000, Extended c4000, Extended other) const;
    Extended Base() const { return m_basePriceK * 1000; }
    Extended Scale() const;
    Extended CorrectedCost(bool perKyoyoDay);

    QString m_classCode;
    Extended m_basePriceK = 0, m_n = 0, m_h = 0, m_dop = 0, m_s = 0;
    Extended m_ijiPercent = 0, m_kanriPercent = 0, m_zanzonPercent = 0;
    qint32 m_type = 0;
    Extended m_hoursPerDay = 0;
    Extended m_surcharge = 0;
    bool m_perKyoyoDay = false;
};

// Moves a master to the first row, in key order, of the leading key values Key whose STARTYMD
// and QUITYMD enclose YmdKey (master key form); false when there is none.
bool FindValidMasterRow(TMyTbl &table, const QVariantList &key, const QString &ymdKey);

// Machine costs: at or above 100 three significant digits, from 10 whole yen, below two decimals.
Extended RoundSonryo(Extended x);

// The cost a sheet row of machine Code uses at Date (already in master key form); 0 without a
// valid master row. Without Doc the stored costs are used.
Extended GetKikaiTanka(TTblMKT &table, const QString &code, const QString &unitText,
                       const TXMLTag *doc, const QString &date);
Extended GetKikaiTanka(TDbTblTool &tool, const QString &code, const QString &unitText,
                       const TXMLTag *doc, const QString &date);

// Whether a machine row of Code whose unit is UnitText gets a per-day companion row at Date
// ("YYYYMMDD"): the machine is of kind A or B with a day rate that is set and differs from the
// operating rate.
bool KyoyoRowWanted(TTblMKT &table, const QString &code, const QString &unitText,
                    const QString &date);
bool KyoyoRowWanted(TDbTblTool &tool, const QString &code, const QString &unitText,
                    const QString &date);

inline const QString kKyoyoUnit = QStringLiteral("供用日");
inline const QString kKyoyoDaysKind = QStringLiteral("20");

// The per-day companion of a machine row: a whole copy of Row with the unit "供用日" and the
// days kind "20"; nullptr when the machine has none. Row gives its code and unit and takes the
// new unit and days kind through KyoyoRowCode, KyoyoRowUnit and SetKyoyoRowUnit.
template <class Row, class Source>
std::unique_ptr<Row> MakeKyoyoRow(const Row &row, const QString &date, Source &source)
{
    if (!KyoyoRowWanted(source, KyoyoRowCode(row), KyoyoRowUnit(row), date))
        return nullptr;
    auto copy = std::make_unique<Row>(row);
    SetKyoyoRowUnit(*copy, kKyoyoUnit, kKyoyoDaysKind);
    return copy;
}

// KIKAIKUBN1 and KIKAIKUBN2 of the machine at Date ("YYYYMMDD"); "0" and "0" when none.
void GetKikaiKubn(TTblMKT &table, const QString &code, const QString &date, QString &kubn1,
                  QString &kubn2);
void GetKikaiKubn(TDbTblTool &tool, const QString &code, const QString &date, QString &kubn1,
                  QString &kubn2);
QString GetKikaiKubn2(TTblMKT &table, const QString &code, const QString &date);
QString GetKikaiKubn2(TDbTblTool &tool, const QString &code, const QString &date);

} // namespace zq
