/*
 * Holds an INI file in memory as ordered sections of keys and values, answers typed lookups from
 * that copy, and writes single values back to disk. The constructor decodes and parses the file
 * once; lookups then go through the two Find overloads, and numbers and switches build on
 * ReadString. WriteString starts from the disk text afresh, changes or adds one entry and parses
 * its own output, so that later reads agree with the file. The free functions at the end choose
 * the INI file beside the program, read settings from it and open the help page or the manual.
 */
#include "foundation/IniFile.h"

#include "foundation/Cp932.h"
#include "foundation/PDFManual.h"
#include "foundation/SaveFile.h"
#include "foundation/SystemServices.h"
#include "foundation/ZQResource.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>

namespace zq {

namespace {

QString DecodeIni(const QByteArray &bytes)
{
    // UTF-8 is tried first because its byte rules are strict: Japanese CP932 text seldom passes
    // them, while plain ASCII reads the same either way. The reverse order could take UTF-8 bytes
    // for CP932 characters.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return Cp932Decode(bytes);
    // A byte order mark left in the text would stand before the first "[" and hide that section
    // header from Parse.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TIniFile::TIniFile(const QString &fileName)
    : m_fileName(fileName)
{
    QFile f(fileName);
    if (f.open(QIODevice::ReadOnly))
        Parse(DecodeIni(f.readAll()));
}

void TIniFile::Parse(const QString &text)
{
    m_sections.clear();
    const QStringList lines = text.split(QLatin1Char('\n'));
    Section *current = nullptr;
    for (QString line : lines) {
        // Trimming also takes off the carriage return that splitting at line feeds leaves on CRLF
        // files.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // Without a closing bracket the rest of the line is the name, so "[SETTING" and
            // "[SETTING] x" both give SETTING.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            // A header that comes again continues the first section of that name. The pointer
            // leads into m_sections, which may move when it grows, so it is set anew after each
            // push_back.
            current = const_cast<Section *>(Find(name));
            if (!current) {
                m_sections.push_back({name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Skips entries before the first header, lines without "=" and lines with nothing before
        // it. Only the first "=" divides: "A=B=C" is key A with value "B=C".
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        bool known = false;
        for (const Entry &e : current->entries)
            known = known || SameName(e.key, key);
        if (!known) // the first of two equal keys holds
            current->entries.push_back({key, line.mid(eq + 1).trimmed()});
    }
}

const TIniFile::Section *TIniFile::Find(const QString &section) const
{
    for (const Section &s : m_sections)
        if (SameName(s.name, section))
            return &s;
    return nullptr;
}

const TIniFile::Entry *TIniFile::Find(const QString &section, const QString &ident) const
{
    if (const Section *s = Find(section))
        for (const Entry &e : s->entries)
            if (SameName(e.key, ident))
                return &e;
    return nullptr;
}

bool TIniFile::SectionExists(const QString &section) const
{
    return Find(section) != nullptr;
}

bool TIniFile::ValueExists(const QString &section, const QString &ident) const
{
    return Find(section, ident) != nullptr;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    if (const Section *s = Find(section))
        for (const Entry &e : s->entries)
            keys << e.key;
    return keys;
}

QString TIniFile::ReadString(const QString &section, const QString &ident, const QString &def) const
{
    const Entry *e = Find(section, ident);
    if (!e)
        return def;
    QString v = e->value;
    // Parse has already trimmed the value, so quotes are the way to keep blanks at its ends. The
    // size test keeps a lone quote character from counting as both the opening and the closing
    // one.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

int TIniFile::ReadInteger(const QString &section, const QString &ident, int def) const
{
    // The empty default makes an absent key fail the conversion below, just as a blank value does,
    // and both end in def.
    const QString text = ReadString(section, ident, QString()).trimmed();
    bool ok = false;
    int value = 0;
    // The base is always given, so "$1F" and "0x1F" are 31 while "010" is 10, not octal. A number
    // too large for int clears ok and yields def.
    if (text.startsWith(u'$'))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(u"0x", Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &ident, bool def) const
{
    // Any number but 0 is true. Words such as "true" are no numbers and leave the default in
    // force.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

namespace {

// The line index of the header of Section, or -1.
qsizetype FindHeader(const QStringList &lines, const QString &section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (!line.startsWith(u'['))
            continue;
        // The name must be cut out exactly as in Parse, or a write could miss a section that reads
        // can see.
        const qsizetype close = line.indexOf(u']');
        if (SameName(line.mid(1, close < 0 ? -1 : close - 1).trimmed(), section))
            return i;
    }
    return -1;
}

} // namespace

void TIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    QByteArray bytes;
    QFile in(m_fileName);
    // An existing file that cannot be read stops the write here; going on with empty bytes would
    // replace its whole content with one entry. A file that does not exist is created, as UTF-8
    // without a mark.
    if (in.exists() && !in.open(QIODevice::ReadOnly))
        throw EZQError(QStringLiteral("「%1」を読み込めません。").arg(m_fileName));
    if (in.isOpen())
        bytes = in.readAll();
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    const bool isUtf8 = !utf8.hasError();
    if (!isUtf8)
        text = Cp932Decode(bytes);
    else if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // One CRLF anywhere makes the whole output CRLF, since the lines are stripped of their ends
    // and joined again with this text.
    const QString eol =
        text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // A text ending in a line break leaves one empty piece: new lines go before it.
    qsizetype end = lines.size();
    if (end > 0 && lines.back().isEmpty())
        --end;
    const QString entry = ident + QLatin1Char('=') + value;
    const qsizetype header = FindHeader(lines, section);
    // For a new file the single empty piece gives end 0, so the result is the header, the entry
    // and a closing line break.
    if (header < 0) {
        lines.insert(end, QLatin1Char('[') + section + QLatin1Char(']'));
        lines.insert(end + 1, entry);
    } else {
        // Blank lines do not move this mark, so a new key lands before the gap that parts two
        // sections: after "[A]", "x=1", "" and "[B]" it goes in at index 2.
        qsizetype last = header; // the last line of the section that holds something
        qsizetype found = -1;
        for (qsizetype i = header + 1; i < end && found < 0; ++i) {
            const QString line = lines[i].trimmed();
            if (line.startsWith(u'['))
                break;
            if (line.isEmpty())
                continue;
            last = i;
            const qsizetype eq = line.indexOf(u'=');
            if (!line.startsWith(u';') && eq > 0 && SameName(line.left(eq).trimmed(), ident))
                found = i;
        }
        // Everything up to "=" stays as written, so "Key = 1" set to 2 becomes "Key =2".
        if (found >= 0)
            lines[found] = lines[found].left(lines[found].indexOf(u'=') + 1) + value;
        else
            lines.insert(last + 1, entry);
    }
    if (lines.size() == 1 || !lines.back().isEmpty())
        lines.append(QString()); // the file ends with a line break
    const QString out = lines.join(eol);
    QByteArray encoded;
    if (isUtf8) {
        encoded = (bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + out.toUtf8();
    } else {
        // Tested before anything is written, so an exception here leaves the file as it was. Only
        // the new texts need the test, the rest having been decoded from CP932.
        const QString missing = Cp932MissingChars(section + ident + value);
        if (!missing.isEmpty())
            throw EZQError(
                QStringLiteral("「%1」に書き込めない文字があります: %2").arg(m_fileName, missing));
        encoded = Cp932Encode(out);
    }
    // QSaveFile gathers the bytes in a temporary file, and the old file stays in place until the
    // commit, which is tried only after a complete write.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(encoded) != encoded.size() ||
        !CommitSaveFile(file))
        throw EZQError(QStringLiteral("「%1」に書き込めません。").arg(m_fileName));
    // Reached only after a successful commit, so a failed write leaves the values in memory
    // unchanged too.
    Parse(out);
}

QString GetIniFileName(const QString &systemID)
{
    const QFileInfo program(ProgramFilePath());
    // completeBaseName drops only the last suffix, so a program "a.b.exe" looks for "a.b.ini".
    const QString beside = program.absolutePath() + QLatin1Char('/') + program.completeBaseName() +
                           QStringLiteral(".ini");
    if (QFileInfo::exists(beside))
        return beside;
    return program.absolutePath() + QLatin1Char('/') + systemID + QStringLiteral(".ini");
}

bool ReadDesignLockSwitch()
{
    return TIniFile(GetIniFileName(GetSystemID()))
        .ReadBool(QStringLiteral("SETTING"), QStringLiteral("ZQDLOCK"), true);
}

bool OpenHelpURL()
{
    QString address =
        TIniFile(GetIniFileName(GetSystemID()))
            .ReadString(QStringLiteral("SETTING"), QStringLiteral("HELPURL"), QString())
            .trimmed();
    if (address.isEmpty())
        address = GetSupportURL().trimmed();
    return OpenWebAddress(address);
}

bool ShowManual(const QString &topic)
{
    const TPDFManual *manual = PDFManual();
    if (!manual)
        return false;
    const TPDFItem *item = manual->Find(topic);
    // A topic that is not listed falls back to the general entry before the call gives up.
    if (!item)
        item = manual->Find(QStringLiteral("ZQMANUAL"));
    if (!item)
        return false;
    OpenPdfAtPage(manual->Folder() + item->FileName, item->PageNo);
    return true;
}

} // namespace zq
