#include "foundation/IniFile.h"

#include "foundation/Cp932.h"
#include "foundation/PDFManual.h"
#include "foundation/SystemServices.h"
#include "foundation/ZQResource.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

namespace zq {

namespace {

QString DecodeIni(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return Cp932Decode(bytes);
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
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = DecodeIni(f.readAll()).split(QLatin1Char('\n'));
    Section *current = nullptr;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            current = const_cast<Section *>(Find(name));
            if (!current) {
                m_sections.push_back({name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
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
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

int TIniFile::ReadInteger(const QString &section, const QString &ident, int def) const
{
    const QString text = ReadString(section, ident, QString()).trimmed();
    bool ok = false;
    int value = 0;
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
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

QString GetIniFileName(const QString &systemID)
{
    const QFileInfo program(ProgramFilePath());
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
    // Only web pages and local files: an address from a file must not start programs.
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https" && scheme != u"file"))
        return false;
    return OpenUrl(url);
}

bool ShowManual(const QString &topic)
{
    const TPDFManual *manual = PDFManual();
    if (!manual)
        return false;
    const TPDFItem *item = manual->Find(topic);
    if (!item)
        item = manual->Find(QStringLiteral("ZQMANUAL"));
    if (!item)
        return false;
    OpenPdfAtPage(manual->Folder() + item->FileName, item->PageNo);
    return true;
}

} // namespace zq
