#pragma once
// The installation's resource file and the identity derived from it: system identifier,
// registry key, system name, calendar, sales tax, region and the rounding parameters of the
// cost calculation.
#include "foundation/JpnCalendar.h"
#include "foundation/XMLTag.h"

#include <QImage>
#include <QString>
#include <cstdint>

namespace zq {

class TPDFManual;

// A rounding kind (1..6, 0 for none) and digit position of the cost calculation.
struct TPsMarume
{
    uint8_t Kind = 0;
    int32_t Pos = 0;
    bool operator==(const TPsMarume &) const = default;
};

class TZQResource : public TXMLTag
{
public:
    TZQResource();

    // Loads the file (plain XML or the compressed container; parse errors raise) and reads
    // its calendar and rounding parameters.
    void LoadFile(const QString &fileName);
    const QString &GetFileName() const { return m_fileName; }
    // Refills the four calendar lists from the embedded calendar document; stops quietly at
    // the first unreadable part.
    void LoadCalendar();
    // Reads the rounding parameters, each with its default when missing.
    void LoadRoundingParams();
    // The rate text valid on date ("YYYYMMDD"; today when blank); empty when none applies.
    QString GetSalesTaxRate(const QString &date) const;
    // "YYYY/MM/DD" as "<era><n>年<m>月<d>日" (useEra and an era found) or "YYYY年M月D日";
    // empty when the text is not a date.
    QString FormatEraDate(const QString &dateText, bool useEra) const;
    // "YYYY/MM" as "<era><n>年<m>月" or "YYYY年M月".
    QString FormatEraMonth(const QString &monthText, bool useEra) const;
    // The picture held as byte value Name below node; a missing one clears image, false.
    bool LoadPicture(QImage &image, TXMLNode *node, const QString &name) const;

    const TJpnYear_List &JpnYearList() const { return m_eras; }
    const THoliday_List &HolidayList() const { return m_holidays; }
    const THoliday_List &NowkdayList() const { return m_nowkdays; }
    const TSixdays_List &SixdaysList() const { return m_sixdays; }

    // Rounding parameters of the cost calculation.
    TPsMarume PsM_Lvl4Kin, PsM_1JiTnk, PsM_1JiKin, PsM_2STTnk, PsM_2STKin, PsM_2SPTnk, PsM_2SPKin1,
        PsM_2SPKin2, PsM_2SPKin3;
    bool PsM_2SPChk3 = false;
    Extended PsM_2SPKJn3 = 1000;
    TPsMarume PsM_SyokeK, PsM_SyokeG, PsM_SyokeI, PsM_Roumu, PsM_MRZ, PsM_Syozappi;

private:
    // The root of the embedded calendar document, parsed into doc; nullptr when unreadable.
    TXMLNode *CalendarRoot(TXMLTag &doc) const;
    QString m_fileName;
    TJpnYear_List m_eras;
    THoliday_List m_holidays;
    THoliday_List m_nowkdays;
    TSixdays_List m_sixdays;
};

// ---- identity

// The program's file; tests and companion programs may name another (empty restores).
QString ProgramFilePath();
void SetProgramFilePath(const QString &path);
// The program file's name without folder and extension, in upper case.
QString GetSystemID();
// "Software\VorelSystem\" + the registry key name of the resource file when it is not blank
// (kept in the identity section of GlobalSettings), else + GetSystemID().
QString GetRegistryKey();
// The system name shown in captions: the product name, replaced by the resource file's.
QString SystemName();
void SetSystemName(const QString &name);

// Finds, checks and loads the resource file into the shared resource (created when missing):
// the given file, else the program's path with ".res", else that path with "_ZQD." made ".",
// else the program folder + GetSystemID() + ".res". Sets the registry key name and system name
// and loads the manual index "HELP/PDFMANUAL.IDX" of the program folder. False when no file
// exists or it cannot be read as a file: start-up then reports kResourceErrorMessage.
bool LoadResourceFile(const QString &fileName = QString());
inline const char16_t kResourceErrorMessage[] = u"システム設定が正しくありません。";
// ParamInfo/SupportInfo/URL; empty when missing.
QString GetSupportURL();
// The news endpoint; its password is a setting ("Password" under GetRegistryKey() +
// "\Notification", kept scrambled), else the resource file's scrambled value.
QString GetNotificationURL();
QString GetNotificationUserID();
QString GetNotificationPassword();

// ---- regions

// The first region of ChikuInfo whose Enabled is true; nullptr when none.
TXMLNode *FindEnabledRegion();
// The enabled region's code (element name); empty when none.
QString GetChikuName();
// The enabled region's Base caption, blanks trimmed; empty when none.
QString GetChikuBase();
// True for an empty code, without an enabled region or RegEx, or when the code matches the
// RegEx ignoring case; otherwise raises EZQError naming the code's region.
bool CheckDataRegion(const QString &regionCode);

// ---- shared objects of the run

TZQResource *ZQResource();
TPDFManual *PDFManual();
TXMLTag *SpareXML();
// Prepares the work folder and writes the print forms into its "_ZQCRFrm_" folder; unless
// foldersOnly, creates the shared resource, manual index and spare document.
void CreateSharedObjects(bool foldersOnly);
// Writes "A3P.CRF", "A3L.CRF", "A4P.CRF", "A4L.CRF" into the print-form folder (emptied first).
void ExtractPrintForms();
// The folder the print forms are written to, with a trailing "/".
QString PrintFormFolder();
// Frees the shared objects and deletes the work folder with everything in it.
void FreeSharedObjects();

} // namespace zq
