#pragma once
// The input-support list's settings: the record the settings dialog edits and the option record
// keeps, the copy an editor works with (fixed by the two printed forms), and the other options
// the list reads.
#include <QString>

namespace zq {

struct TZQRegistry;

struct TUISLConfigObj
{
    bool FormQOB = false;
    bool FormGYO = false;
    bool CalcName = false;
    QString CalcNameBuf = QStringLiteral("入力支援リスト");
    bool NKaiTitle = false;
    bool KojiName = true;
    bool JigoKbn = true;
    bool KojiKbn = true;
    bool DspSpcCode = false;
    bool DspNorCode = false;
    bool DspPER = true;
    bool DspNorName = true;
    QString NorName = QStringLiteral("標準");
    bool DspCopName = true;
    QString CopName = QStringLiteral("複写");
    bool DspRefName = true;
    QString RefName = QStringLiteral("参照");
    bool DspSpcName = true;
    QString SpcName = QStringLiteral("独自");
    QString Lvl6Name = QStringLiteral("単価項目");
    bool SekiNum = false;
    bool DiffSeki = false;
    bool DspNum = false;
    bool DspTaikei = false;
    bool CalcNum = false;
    bool DspNoRenLv6 = false;
    int Size = 0;  // 0 A4, 1 A3
    int Style = 1; // 0 one-row, 1 two-row

    bool operator==(const TUISLConfigObj &) const = default;

    // The settings as the option record holds them.
    static TUISLConfigObj FromOptions(const TZQRegistry &options);
    // The copy an editor works with: either printed form fixes every field but the form flags.
    TUISLConfigObj Effective() const;
    bool TwoRow() const { return Style == 1; }
};

// The other options of the option record that the list reads.
struct TUISLOptions
{
    bool MarumeLv6SuryCopy = true;   // element design quantities take the summary rounding
    bool ContractQuantities = false; // 契約数量版: the contract quantity follows the design one
    int NumPosition = 0;             // 0 the current figure below, 1 the previous one
    // The client edition whose lists show two-row figures in initial designs too.
    bool TwoRowInInitialDesign = false;

    static TUISLOptions FromOptions(const TZQRegistry &options);
};

} // namespace zq
