#pragma once
// The per-user and machine-wide settings store. It keeps the layout of the Windows
// registry: keys "Software\<Org>\<App>\<sub keys>" map to the INI file <Org>/<App>.ini of
// QSettings (user scope for the current user, system scope for the machine), sub keys to
// groups. Values keep their type: a number (DWORD) is stored as "dword:" and eight hex
// digits, anything else is a string ("sz:" guards a string that would read as a tag).
#include "foundation/ZQTypes.h"

#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

namespace zq {

ZQ_DECLARE_ERROR(ERegistryException, EZQError)

enum class RegRoot { CurrentUser, LocalMachine };
enum class RegDataType { None, String, Integer };

class TRegistry
{
public:
    explicit TRegistry(RegRoot root = RegRoot::CurrentUser);
    virtual ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    RegRoot RootKey() const { return m_root; }
    // Opens Key ("\"- or "/"-separated); with CanCreate a missing key comes into being with
    // its first value. False when the key is missing and may not be created.
    bool OpenKey(const QString &key, bool canCreate);
    bool OpenKeyReadOnly(const QString &key);
    bool KeyExists(const QString &key);
    // Removes Key with its values and sub keys; false when it did not exist.
    bool DeleteKey(const QString &key);
    // Moves Key with its values and sub keys to NewKey of the same store (an existing NewKey
    // takes the values over it); false when Key did not exist.
    bool MoveKey(const QString &key, const QString &newKey);
    // Writes what was written to the store; raises ERegistryException when that fails.
    void CloseKey();
    QString CurrentPath() const { return m_path; }

    bool ValueExists(const QString &name) const;
    RegDataType GetDataType(const QString &name) const;
    QStringList GetValueNames() const;

    // Missing value: empty string. A value of another type raises ERegistryException.
    QString ReadString(const QString &name) const;
    // Missing value or a value of another type raises ERegistryException.
    qint32 ReadInteger(const QString &name) const;
    bool ReadBool(const QString &name) const { return ReadInteger(name) != 0; }

    void WriteString(const QString &name, const QString &value);
    void WriteInteger(const QString &name, qint32 value);
    void WriteBool(const QString &name, bool value) { WriteInteger(name, value ? 1 : 0); }
    bool DeleteValue(const QString &name);

    // Typed encoding of a value, shared with anything that prepares a store by hand.
    static QString EncodeInteger(qint32 value);
    static QString EncodeString(const QString &value);

private:
    struct Value
    {
        RegDataType type = RegDataType::None;
        QString text;
        qint32 number = 0;
    };
    Value Read(const QString &name) const;
    void Write(const QString &name, const QString &encoded);
    void RequireOpen() const;

    RegRoot m_root;
    bool m_readOnly = false;
    QString m_path;
    std::unique_ptr<QSettings> m_settings;
};

// Readers that never fail: a missing value or one of another type gives Default.
class TRegistryEx : public TRegistry
{
public:
    using TRegistry::TRegistry;
    QString ReadStringDef(const QString &name, const QString &def) const;
    qint32 ReadIntegerDef(const QString &name, qint32 def) const;
    bool ReadBoolDef(const QString &name, bool def) const;
};

} // namespace zq
