/*
 * Offers registry-style keys and typed values on top of INI files held by QSettings. The
 * organisation and application in a key choose the store, and the rest becomes a group inside it.
 * OpenKey enters that group and keeps the store in m_settings, which value access requires until
 * CloseKey. Values are stored as text, with tags that let Read tell integers from strings.
 * CloseKey raises when changes cannot be written, while the destructor only syncs.
 */
#include "foundation/Registry.h"

#include <QRegularExpression>
#include <QSettings>

namespace zq {

namespace {

// Integers are stored as "dword:" and eight hex digits. "sz:" protects strings that themselves
// begin with one of the tags.
const QString kDwordTag = QStringLiteral("dword:");
const QString kStringTag = QStringLiteral("sz:");

// "Software\Org\App\Sub\Key" -> org, app and the group "Sub/Key".
bool SplitKey(const QString &key, QString &org, QString &app, QString &group)
{
    QStringList parts =
        key.split(QRegularExpression(QStringLiteral("[\\\\/]+")), Qt::SkipEmptyParts);
    // "Software\Org\App" alone is valid and gives an empty group, the root of the store.
    if (parts.size() < 3 || parts.at(0).compare(u"Software", Qt::CaseInsensitive) != 0)
        return false;
    org = parts.at(1);
    app = parts.at(2);
    group = parts.mid(3).join(u'/');
    return true;
}

std::unique_ptr<QSettings> OpenStore(RegRoot root, const QString &key, QString &group)
{
    QString org, app;
    if (!SplitKey(key, org, app, group))
        return nullptr;
    auto s = std::make_unique<QSettings>(
        QSettings::IniFormat,
        root == RegRoot::CurrentUser ? QSettings::UserScope : QSettings::SystemScope, org, app);
    // Otherwise a value absent from this store could be answered from organisation-wide or system
    // settings.
    s->setFallbacksEnabled(false);
    return s;
}

bool GroupExists(QSettings &s, const QString &group)
{
    if (group.isEmpty())
        return !s.allKeys().isEmpty();
    // A group exists only through its contents, so a key opened with canCreate is not found by
    // KeyExists until a value is written.
    s.beginGroup(group);
    const bool exists = !s.childKeys().isEmpty() || !s.childGroups().isEmpty();
    s.endGroup();
    return exists;
}

} // namespace

TRegistry::TRegistry(RegRoot root)
    : m_root(root)
{
}

TRegistry::~TRegistry()
{
    if (m_settings)
        m_settings->sync();
}

bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    // The previous key is closed even when the new one cannot be opened.
    CloseKey();
    QString group;
    auto s = OpenStore(m_root, key, group);
    if (!s || (!canCreate && !GroupExists(*s, group)))
        return false;
    if (!group.isEmpty())
        s->beginGroup(group);
    m_settings = std::move(s);
    m_path = key;
    m_readOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString &key)
{
    if (!OpenKey(key, false))
        return false;
    // Set last, because OpenKey resets the flag.
    m_readOnly = true;
    return true;
}

bool TRegistry::KeyExists(const QString &key)
{
    QString group;
    auto s = OpenStore(m_root, key, group);
    return s && GroupExists(*s, group);
}

bool TRegistry::DeleteKey(const QString &key)
{
    QString group;
    auto s = OpenStore(m_root, key, group);
    // An empty group is refused because removing it would wipe the application's whole store.
    if (!s || group.isEmpty() || !GroupExists(*s, group))
        return false;
    s->remove(group);
    s->sync();
    return s->status() == QSettings::NoError;
}

bool TRegistry::MoveKey(const QString &key, const QString &newKey)
{
    QString org, app, group, newOrg, newApp, newGroup;
    // Both keys must lie in the same store and below its root, since a single QSettings does the
    // move.
    if (!SplitKey(key, org, app, group) || !SplitKey(newKey, newOrg, newApp, newGroup) ||
        org != newOrg || app != newApp || group.isEmpty() || newGroup.isEmpty())
        return false;
    auto s = OpenStore(m_root, key, group);
    if (!s || !GroupExists(*s, group))
        return false;
    s->beginGroup(group);
    // allKeys includes nested names such as "Sub/Name", so subkeys move along. Values already
    // under the new key stay unless a moved name replaces them.
    const QStringList names = s->allKeys();
    QList<QVariant> values;
    for (const QString &name : names)
        values << s->value(name);
    s->endGroup();
    s->beginGroup(newGroup);
    for (qsizetype i = 0; i < names.size(); ++i)
        s->setValue(names.at(i), values.at(i));
    s->endGroup();
    s->remove(group);
    s->sync();
    if (s->status() != QSettings::NoError)
        throw ERegistryException(QStringLiteral("レジストリに書き込めません。[%1]").arg(newKey));
    return true;
}

void TRegistry::CloseKey()
{
    if (!m_settings)
        return;
    // Taken out of the member first, so the key counts as closed even if the sync below fails and
    // raises.
    std::unique_ptr<QSettings> s = std::move(m_settings);
    const QString path = m_path;
    m_path.clear();
    if (m_readOnly)
        return;
    s->sync();
    if (s->status() != QSettings::NoError)
        throw ERegistryException(QStringLiteral("レジストリに書き込めません。[%1]").arg(path));
}

void TRegistry::RequireOpen() const
{
    if (!m_settings)
        throw ERegistryException(QStringLiteral("レジストリのキーが開かれていません。"));
}

TRegistry::Value TRegistry::Read(const QString &name) const
{
    RequireOpen();
    Value v;
    if (!m_settings->contains(name))
        return v;
    const QVariant raw = m_settings->value(name);
    // An unquoted list in a hand-written file is one string.
    const QString text = raw.metaType().id() == QMetaType::QStringList
                             ? raw.toStringList().join(u',')
                             : raw.toString();
    // Text with other than exactly eight hex digits after the tag is read as a string.
    static const QRegularExpression dword(QStringLiteral("^dword:([0-9A-Fa-f]{8})$"));
    if (const auto m = dword.match(text); m.hasMatch()) {
        v.type = RegDataType::Integer;
        // Read unsigned and then converted, so "dword:ffffffff" gives -1, matching EncodeInteger.
        v.number = qint32(m.captured(1).toUInt(nullptr, 16));
    } else {
        v.type = RegDataType::String;
        v.text = text.startsWith(kStringTag) ? text.mid(kStringTag.size()) : text;
    }
    return v;
}

bool TRegistry::ValueExists(const QString &name) const
{
    return Read(name).type != RegDataType::None;
}

RegDataType TRegistry::GetDataType(const QString &name) const
{
    return Read(name).type;
}

QStringList TRegistry::GetValueNames() const
{
    RequireOpen();
    return m_settings->childKeys();
}

QString TRegistry::ReadString(const QString &name) const
{
    // A missing value passes as empty text here, whereas ReadInteger raises for it.
    const Value v = Read(name);
    if (v.type == RegDataType::Integer)
        throw ERegistryException(
            QStringLiteral("レジストリの値 \"%1\" の型が正しくありません。").arg(name));
    return v.text;
}

qint32 TRegistry::ReadInteger(const QString &name) const
{
    const Value v = Read(name);
    if (v.type != RegDataType::Integer)
        throw ERegistryException(
            QStringLiteral("レジストリの値 \"%1\" の型が正しくありません。").arg(name));
    return v.number;
}

QString TRegistry::EncodeInteger(qint32 value)
{
    return kDwordTag + QStringLiteral("%1").arg(quint32(value), 8, 16, QLatin1Char('0'));
}

QString TRegistry::EncodeString(const QString &value)
{
    // "dword:5" is stored as "sz:dword:5"; Read strips one tag and returns the original text.
    if (value.startsWith(kDwordTag) || value.startsWith(kStringTag))
        return kStringTag + value;
    return value;
}

void TRegistry::Write(const QString &name, const QString &encoded)
{
    RequireOpen();
    if (m_readOnly)
        throw ERegistryException(QStringLiteral("レジストリに書き込めません。[%1]").arg(m_path));
    m_settings->setValue(name, encoded);
}

void TRegistry::WriteString(const QString &name, const QString &value)
{
    Write(name, EncodeString(value));
}

void TRegistry::WriteInteger(const QString &name, qint32 value)
{
    Write(name, EncodeInteger(value));
}

bool TRegistry::DeleteValue(const QString &name)
{
    RequireOpen();
    // A read-only key answers false here, while Write raises.
    if (m_readOnly || !m_settings->contains(name))
        return false;
    m_settings->remove(name);
    return true;
}

QString TRegistryEx::ReadStringDef(const QString &name, const QString &def) const
{
    try {
        // The existence check is needed because ReadString does not raise for a missing value; a
        // value of the wrong type ends in the handler and gives def.
        return ValueExists(name) ? ReadString(name) : def;
    } catch (const EZQError &) {
        return def;
    }
}

qint32 TRegistryEx::ReadIntegerDef(const QString &name, qint32 def) const
{
    try {
        return ValueExists(name) ? ReadInteger(name) : def;
    } catch (const EZQError &) {
        return def;
    }
}

bool TRegistryEx::ReadBoolDef(const QString &name, bool def) const
{
    // Any nonzero integer counts as true.
    return ReadIntegerDef(name, def ? 1 : 0) != 0;
}

} // namespace zq
