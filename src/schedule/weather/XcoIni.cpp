/*
 * Loads the settings when the object is made and writes them all back when it is destroyed, so a
 * change to a public field lasts without an explicit call. The file name is settled once in the
 * constructor, so reading and writing use the same file. The in-class values serve as defaults for
 * missing keys. Each key appears once in the constructor and once in Save, and the two must stay
 * the same or a setting is lost on the next start.
 */
#include "schedule/weather/XcoIni.h"

#include "foundation/ErrorLog.h"
#include "foundation/IniFile.h"
#include "foundation/LibNumber.h"
#include "foundation/ZQResource.h"

#include <QFile>

namespace zq {

namespace {

const QString kStart = QStringLiteral("初期値");
const QString kFolders = QStringLiteral("気象データ");
const QString kPrec = QStringLiteral("降水量");
const QString kWbgt = QStringLiteral("暑さ指数(WBGT)");
const QString kAverage = QStringLiteral("平均期間");

// A missing key reads as an empty text, which fails to convert just as a malformed number does, so
// both give def. The conversion expects a decimal point: "31,5" is refused.
Extended ReadFloat(const TIniFile &ini, const QString &section, const QString &key, Extended def)
{
    bool ok = false;
    const double v = ini.ReadString(section, key, QString()).toDouble(&ok);
    return ok ? Extended(v) : def;
}

} // namespace

TXCO_INIObj::TXCO_INIObj(const QString &fileName)
    : m_fileName(fileName.isEmpty() ? GetIniFileName(GetSystemID()) : fileName)
{
    const TIniFile ini(m_fileName);
    // The member initialisers have run before this body, so each field passed as its own default
    // still holds its in-class value.
    RainRate = ini.ReadString(kStart, QStringLiteral("雨休率"), RainRate);
    PrecFolder = ini.ReadString(kFolders, QStringLiteral("降水量"), PrecFolder);
    WbgtFolder = ini.ReadString(kFolders, QStringLiteral("WBGT"), WbgtFolder);
    PrecThreshold = ReadFloat(ini, kPrec, QStringLiteral("閾値"), PrecThreshold);
    PrecCondition = ini.ReadInteger(kPrec, QStringLiteral("条件"), PrecCondition);
    WbgtStartHour = ini.ReadInteger(kWbgt, QStringLiteral("開始"), WbgtStartHour);
    WbgtEndHour = ini.ReadInteger(kWbgt, QStringLiteral("終了"), WbgtEndHour);
    WbgtThreshold = ReadFloat(ini, kWbgt, QStringLiteral("閾値"), WbgtThreshold);
    WbgtCondition = ini.ReadInteger(kWbgt, QStringLiteral("条件"), WbgtCondition);
    HolidayYear = ini.ReadInteger(kAverage, QStringLiteral("休日の対象年度"), HolidayYear);
    HolidayYears = ini.ReadInteger(kAverage, QStringLiteral("休日の平均期間"), HolidayYears);
    PrecYear = ini.ReadInteger(kAverage, QStringLiteral("降水量の対象年度"), PrecYear);
    PrecYears = ini.ReadInteger(kAverage, QStringLiteral("降水量の平均期間"), PrecYears);
    WbgtYear = ini.ReadInteger(kAverage, QStringLiteral("WBGTの対象年度"), WbgtYear);
    WbgtYears = ini.ReadInteger(kAverage, QStringLiteral("WBGTの平均期間"), WbgtYears);
}

TXCO_INIObj::~TXCO_INIObj()
{
    // An exception leaving a destructor would end the program, so a failed write is only logged;
    // call Save directly to learn of the failure.
    try {
        Save();
    } catch (...) {
        LogCurrentError("TXCO_INIObj: writing the weather settings");
    }
}

void TXCO_INIObj::Save() const
{
    TIniFile ini(m_fileName);
    const auto number = [](int v) { return QString::number(v); };
    ini.WriteString(kStart, QStringLiteral("雨休率"), RainRate);
    ini.WriteString(kFolders, QStringLiteral("降水量"), PrecFolder);
    ini.WriteString(kFolders, QStringLiteral("WBGT"), WbgtFolder);
    // The text written here has to be one that ReadFloat can parse, otherwise the default returns
    // on the next load.
    ini.WriteString(kPrec, QStringLiteral("閾値"), FloatToPlainStr(PrecThreshold));
    ini.WriteString(kPrec, QStringLiteral("条件"), number(PrecCondition));
    ini.WriteString(kWbgt, QStringLiteral("開始"), number(WbgtStartHour));
    ini.WriteString(kWbgt, QStringLiteral("終了"), number(WbgtEndHour));
    ini.WriteString(kWbgt, QStringLiteral("閾値"), FloatToPlainStr(WbgtThreshold));
    ini.WriteString(kWbgt, QStringLiteral("条件"), number(WbgtCondition));
    ini.WriteString(kAverage, QStringLiteral("休日の対象年度"), number(HolidayYear));
    ini.WriteString(kAverage, QStringLiteral("休日の平均期間"), number(HolidayYears));
    ini.WriteString(kAverage, QStringLiteral("降水量の対象年度"), number(PrecYear));
    ini.WriteString(kAverage, QStringLiteral("降水量の平均期間"), number(PrecYears));
    ini.WriteString(kAverage, QStringLiteral("WBGTの対象年度"), number(WbgtYear));
    ini.WriteString(kAverage, QStringLiteral("WBGTの平均期間"), number(WbgtYears));
}

} // namespace zq
