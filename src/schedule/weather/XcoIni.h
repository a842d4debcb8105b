#pragma once
// The weather settings of the non-working-day rate in the program's INI file: the folders read
// last, the thresholds and conditions, the working hours and the averaging periods, and the
// default rain-and-holiday rate of new schedules. Read in full when made, written in full by
// Save (and when destroyed).
#include "foundation/ZQTypes.h"

#include <QString>

namespace zq {

class TXCO_INIObj
{
public:
    // FileName: the program's INI file when empty.
    explicit TXCO_INIObj(const QString &fileName = QString());
    ~TXCO_INIObj();
    TXCO_INIObj(const TXCO_INIObj &) = delete;
    TXCO_INIObj &operator=(const TXCO_INIObj &) = delete;

    // Writes every setting; raises EZQError when the file cannot be written.
    void Save() const;
    const QString &FileName() const { return m_fileName; }

    QString RainRate = QStringLiteral("0.70"); // [初期値] 雨休率
    QString PrecFolder;                        // with a trailing "/"
    QString WbgtFolder;
    Extended PrecThreshold = 10.0;
    int PrecCondition = 0; // 0 "以上", 1 "を超える"
    int WbgtStartHour = 8;
    int WbgtEndHour = 17;
    Extended WbgtThreshold = 31.0;
    int WbgtCondition = 0;
    int HolidayYear = 0; // the last fiscal year averaged; 0 none chosen
    int HolidayYears = 10;
    int PrecYear = 0;
    int PrecYears = 10;
    int WbgtYear = 0;
    int WbgtYears = 5;

private:
    QString m_fileName;
};

} // namespace zq
