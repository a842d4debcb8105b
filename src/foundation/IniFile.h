#pragma once
// The installation's INI file beside the program. The file may be CP932 or UTF-8; section and
// key names compare without regard to case ([設定], [SETTING]).
#include <QString>
#include <QStringList>
#include <vector>

namespace zq {

class TIniFile
{
public:
    // Reads the file now; a missing or unreadable file reads as empty.
    explicit TIniFile(const QString &fileName);
    const QString &FileName() const { return m_fileName; }

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &ident) const;
    QStringList ReadSection(const QString &section) const; // key names in file order
    // The value with blanks and one pair of enclosing quotes removed; Default when absent.
    QString ReadString(const QString &section, const QString &ident, const QString &def) const;
    // Decimal or "0x"/"$" hexadecimal; Default when absent or not a number.
    int ReadInteger(const QString &section, const QString &ident, int def) const;
    bool ReadBool(const QString &section, const QString &ident, bool def) const;
    // Writes one value to the file at once, keeping its encoding, line breaks, comments and
    // every other line; a missing key goes to the end of its section, a missing section to the
    // end of the file. Raises EZQError when the file cannot be written or a CP932 file cannot
    // hold the text.
    void WriteString(const QString &section, const QString &ident, const QString &value);

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        std::vector<Entry> entries;
    };
    void Parse(const QString &text);
    const Section *Find(const QString &section) const;
    const Entry *Find(const QString &section, const QString &ident) const;

    QString m_fileName;
    std::vector<Section> m_sections;
};

// The program's path with ".ini" when that file exists, else the program folder + SystemID +
// ".ini".
QString GetIniFileName(const QString &systemID);
// [SETTING] ZQDLOCK of the INI file: whether design files are locked (on when absent).
bool ReadDesignLockSwitch();

// Opens [SETTING] HELPURL, or the resource file's support address when that is blank. Only
// http, https and file addresses are opened; false when nothing was opened.
bool OpenHelpURL();
// Opens the manual at the page of Topic, else of "ZQMANUAL"; false when neither is listed.
bool ShowManual(const QString &topic);

} // namespace zq
