#pragma once
// Rounding rules of tree nodes and sheets, kept as tag-text blocks in their records, and the
// conversion of quantities into the unit of a conversion rule with the rounding that applies.
#include "foundation/ZQTypes.h"

#include <QString>
#include <array>
#include <cstdint>

namespace zq {

struct TLsObj;
struct TTrObj;

// One rounding target: whether the sheet kind offers it, its column caption and its rule.
struct TMarumeItem
{
    uint8_t Used = 0;
    QString Caption;
    uint8_t Kind = 1;
    int32_t Digits = 3;
};

// The roundings of a node's quantity or of a sheet's columns and totals.
struct TMarume
{
    TMarumeItem A;                // a tree node's quantity; the quantity column of summary sheets
    TMarumeItem S;                // the sheet's result column; a level-4 node's second rounding
    TMarumeItem U;                // level-4 nodes only
    TMarumeItem G;                // the group-total column
    TMarumeItem C;                // the per-row computed column
    std::array<TMarumeItem, 4> E; // the input columns E1-E4
};

// The conversion rule of a tree node: a unit with its factor and rounding, and roundings
// chosen by the size of the value (rows 1-3 are indexes 0-2).
struct TCnvMarume
{
    uint8_t Active = 0;
    QString Unit;
    int32_t Factor = 1;
    uint8_t ConvKind = 1;
    int32_t ConvDigits = 3;
    std::array<QString, 3> Lower;
    std::array<QString, 3> Upper;
    std::array<uint8_t, 3> CaseKind{1, 1, 1};
    std::array<int32_t, 3> CaseDigits{3, 3, 3};
    uint8_t HasAll = 0;
    uint8_t AllKind = 1;
    int32_t AllDigits = 3;
};
using TTrCnvMarume = TCnvMarume;

// A sheet's conversion rule; FollowTree takes the node's rule with its digits shifted.
struct TLsCnvMarume : TCnvMarume
{
    uint8_t FollowTree = 0;
    int16_t DigitShift = 1;
};

// Digit position code meaning "unchanged" in editors of several records at once.
inline constexpr int32_t kDigitsUnchanged = -900;

// The editors of several records at once walk every kind and digits pair of a rule (U aside)
// and of its conversion beside the same pair of another record's.
// What the records share: a kind or digits Other's differ in become 0 and kDigitsUnchanged.
void KeepCommonRounding(TMarume &marume, TCnvMarume &cnv, const TMarume &other,
                        const TCnvMarume &otherCnv);
// What the editor set: From's kinds other than 0 and digits other than kDigitsUnchanged.
void TakeSetRounding(TMarume &marume, TCnvMarume &cnv, const TMarume &from,
                     const TCnvMarume &fromCnv);

// The names the rounding boxes show: kinds 1-6, digit codes -3 to 6 and -901 (one significant
// digit); empty for any other code.
QString MarumeKindName(int kind);
QString MarumeDigitName(int32_t digits);

// ---- rounding records and their blocks

void InitMarume(int sheetKind, TMarume &marume);
void ClearMarume(TMarume &marume);

void ReadTrMarume(const TTrObj *treeObj, TMarume &marume, const QString &text);
void WriteTrMarume(const TTrObj *treeObj, const TMarume &marume, QString &text);
void WriteTrMarumeSC(const TTrObj *treeObj, const TMarume &marume, QString &text);
void ReadLsMarumeS(const TLsObj &sheet, TMarume &marume, const QString &text);
void WriteLsMarumeS(const TLsObj &sheet, const TMarume &marume, QString &text);
void ReadLsMarumeCE(const TLsObj &sheet, TMarume &marume, const QString &text);
void WriteLsMarumeCE(const TLsObj &sheet, const TMarume &marume, QString &text);
void ReadLsMarumeGZ(const TLsObj &sheet, TMarume &marume, const QString &text);
void WriteLsMarumeGZ(const TLsObj &sheet, const TMarume &marume, QString &text);

void ReadTrCnvMarume(TTrCnvMarume &record, const QString &text);
void WriteTrCnvMarume(const TTrCnvMarume &record, QString &text);
void ReadLsCnvMarume(TLsCnvMarume &record, const QString &text);
void WriteLsCnvMarume(const TLsCnvMarume &record, QString &text);

// The rounding of the first case row that applies to the signed value; else the "AL" rule.
void GetTrCnvRule(const TTrCnvMarume &record, Extended value, uint8_t &kind, int32_t &digits);
void GetLsCnvRule(const TLsCnvMarume &record, Extended value, uint8_t &kind, int32_t &digits);

// ---- conversion and quantity text

// Digits shifted and kept within thousands .. three decimals; "unchanged" stays.
int32_t AdaptDigits(int32_t digits, int32_t shift);

void FormatQuantityText(const QString &text, uint8_t kind, int32_t digits, QString &out,
                        uint8_t showLumpSum, const QString &unitText);
void FormatAnswerText(const QString &text, uint8_t kind, int32_t digits, QString &out);
void FormatGroupedValue(const QString &text, QString &out);

// Row 1-3 of the first case row that applies to |value|; -1 when none.
int FindCnvCase(const TTrCnvMarume &record, Extended value);
int FindLsCnvCaseAbs(const TLsCnvMarume &record, Extended value);

// True when the rule converts a value written in unitText. A factor of 0 converts nothing.
bool CnvApplies(const TCnvMarume &record, const QString &unitText);

void FormatTrCnvValue(const TTrCnvMarume &record, QString &unitText, uint8_t &kind, QString &text,
                      uint8_t convert, int32_t &digits, Extended value);
void FormatLsCnvValue(const TLsCnvMarume &record, QString &unitText, uint8_t &kind, QString &text,
                      uint8_t convert, int32_t &digits, Extended value);
Extended ConvertTrCnvValue(const TTrCnvMarume &record, const QString &unitText, uint8_t multiply,
                           Extended fallback, Extended value);
Extended ConvertLsCnvValue(const TLsCnvMarume &record, const QString &unitText, uint8_t multiply,
                           Extended fallback, Extended value);
Extended RevertTrCnvValue(const TTrCnvMarume &record, const QString &unitText, uint8_t kind,
                          int32_t digits, Extended value);
Extended RevertLsCnvValue(const TLsCnvMarume &record, const QString &unitText, uint8_t kind,
                          int32_t digits, Extended value);

// True when the first value stands in for the second: their difference (by the sum style
// option) is below one unit of the first value's last digit.
bool WithinTolerance(uint8_t mk, int32_t md, uint8_t kx, int32_t dx, uint8_t ky, int32_t dy,
                     Extended x, Extended y, Extended z);
Extended ChooseTrCnvValue(const TTrCnvMarume &record, const TMarume &marume,
                          const QString &unitText, Extended a, Extended b, Extended c);
// Whether ChooseTrCnvValue keeps A: B counts as unchanged from A.
bool TrCnvValueUnchanged(const TTrCnvMarume &record, const TMarume &marume, const QString &unitText,
                         Extended a, Extended b, Extended c);
// Whether ChooseLsCnvValue gives B: the values differ by less than one shown unit.
bool LsCnvWithinTolerance(const TLsCnvMarume &record, const TMarume &marume,
                          const QString &unitText, Extended a, Extended b);
Extended ChooseLsCnvValue(const TLsCnvMarume &record, const TMarume &marume,
                          const QString &unitText, Extended a, Extended b);

void MergeLsCnvMarume(const TLsCnvMarume &lsRecord, const TTrCnvMarume &trRecord, uint8_t force,
                      TLsCnvMarume &result);
void MergeMarumeS(const TLsCnvMarume &lsRecord, const TMarume &trMarume, const TMarume &sheetMarume,
                  TMarume &result, uint8_t force);

} // namespace zq
