#pragma once
// The installation's on/off options, read at start-up from the resource file's list
// ParamInfo/Option: one Data element "<name>,<1 or 0>" per option that differs from its default.
// Function options default on, variant options off.
#include <QString>
#include <QStringList>

namespace zq {

class TXMLTag;

struct TInstallOptions
{
    // functions
    bool OptSimulation = true;
    bool OptUpdate = true;
    bool OptUpdInit = true;
    bool OptSryKbn = true;
    bool OptInpSupLst = true;
    bool OptKoukuKanri = true;
    bool OptZQWLst = true;
    bool OptZairyo = true;
    bool OptDoko = true;
    bool OptSchedule = true;
    bool OptDruvo = true;
    bool OptExcelLink = true;
    bool OptImportZQD = true;
    bool OptKojiDB = true;
    bool OptKojRefIn = true;
    bool OptKPLNRef = true;
    bool OptL4Module = true;
    bool OptNotify = true;
    bool OptMorlaWeb = true;
    // 積算連携支援機能: the calculation conditions choose labour rules and item classes.
    bool SekSupMode = true;
    // variants
    bool OptQZQMode = false;
    bool OptRenC33 = false;
    bool OptRenC34 = false;
    bool OptWaterworks = false;
    bool OptRenMenus = false;
    bool OptDesignChange = false;
    bool OptRenC18 = false;
    bool OptGyomuAtStart = false;
    bool OptCodePrefixBUT = false;
    // The water-supply composition after the Excel folder of a water-supply design was changed.
    bool OptWaterComposition = false;
    // 自治体基準名を強制出力: page footers show the region's base name instead of the sheet name.
    bool OPTBASNM = false;
    // 積算連携体系自動選択: Excel link values are read as texts, not numbers.
    bool SEKATR = false;

    // The option of that name; nullptr for a name that is none.
    bool *Find(const QString &name);
    static const QStringList &Names();
};

// The options of the resource document (defaults where the list is silent); names that are
// no option are left out.
TInstallOptions ReadInstallOptions(const TXMLTag &resource);

// The hand-over the installation offers: C33 (in its CSV form C18 with OptRenC18) for the
// railway and C33 variants, else C34 for the waterworks and C34 variants, else none.
enum class THandoverVariant { None, C18, C33, C34 };
THandoverVariant HandoverVariant(const TInstallOptions &options);

// The three-letter prefix of special item codes the installation uses.
QString SpecialCodePrefix(const TInstallOptions &options);

} // namespace zq
