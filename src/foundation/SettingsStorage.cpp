#include "foundation/SettingsStorage.h"

#include "foundation/Registry.h"
#include "foundation/TextFile.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"


namespace zq {

namespace {

TSettingsInstallation Installation()
{
    return {GlobalSettings.CityCode};
}

QVariant ReadValue(const TRegistryEx &reg, const TOptionDesc &d, const QVariant &def)
{
    switch (d.Type) {
    case OptionType::Bool: return reg.ReadBoolDef(d.Name, def.toBool());
    case OptionType::Int:
    case OptionType::Short: return reg.ReadIntegerDef(d.Name, def.toInt());
    case OptionType::Str: return reg.ReadStringDef(d.Name, def.toString());
    }
    return def;
}

void WriteValue(TRegistry &reg, const TOptionDesc &d, const TZQRegistry &record)
{
    const QVariant v = d.Get(record);
    switch (d.Type) {
    case OptionType::Bool: reg.WriteBool(d.Name, v.toBool()); break;
    case OptionType::Int:
    case OptionType::Short: reg.WriteInteger(d.Name, v.toInt()); break;
    case OptionType::Str: reg.WriteString(d.Name, v.toString()); break;
    }
}

} // namespace

QString OptionsKeyPath()
{
    return GetRegistryKey() + QStringLiteral("\\Options");
}

QString DefaultKeyPath()
{
    return GetRegistryKey() + QStringLiteral("\\Default");
}

void LoadDefaultOptions()
{
    TRegistryEx reg;
    reg.OpenKey(OptionsKeyPath(), true);
    for (const TOptionDesc &d : DefaultValueTable()) {
        if (d.Default.rule == DefaultRule::DocumentsFolder) {
            // A damaged value must not end start-up: anything unreadable is "no folder".
            d.Set(GlobalSettings, FolderOrMyDocuments(reg.ReadStringDef(d.Name, QString())));
            continue;
        }
        d.Set(GlobalSettings, ReadValue(reg, d, BuiltInDefault(d, GlobalSettings, Installation())));
    }
    reg.CloseKey();
}

void SaveDefaultOptions()
{
    TRegistry reg;
    reg.OpenKey(OptionsKeyPath(), true);
    for (const TOptionDesc &d : DefaultValueTable())
        WriteValue(reg, d, GlobalSettings);
    reg.CloseKey();
}

void LoadOptions(TZQRegistry &record, bool fromDefault)
{
    TRegistryEx reg(fromDefault ? RegRoot::LocalMachine : RegRoot::CurrentUser);
    const bool open = fromDefault ? reg.OpenKeyReadOnly(DefaultKeyPath())
                                  : reg.OpenKey(OptionsKeyPath(), true);
    const TSettingsInstallation installation = Installation();
    for (const TOptionDesc &d : OptionTable()) {
        const QVariant def = BuiltInDefault(d, record, installation);
        if (d.Has(OptNoValue) || !open) {
            d.Set(record, def);
            continue;
        }
        d.Set(record, d.Normalised(ReadValue(reg, d, def)));
    }
    reg.CloseKey();
}

void SaveOptions(TZQRegistry &record)
{
    TRegistry reg;
    reg.OpenKey(OptionsKeyPath(), true);
    for (const TOptionDesc &d : OptionTable())
        if (!d.Has(OptNotifyOnly) && !d.Has(OptNoValue))
            WriteValue(reg, d, record);
    reg.CloseKey();
}

void SaveNotifyOption(const TZQRegistry &record)
{
    TRegistry reg;
    reg.OpenKey(OptionsKeyPath(), true);
    reg.WriteBool(QStringLiteral("BasicSysNotify"), record.BasicSysNotify);
    reg.CloseKey();
}

void LoadStartupSettings()
{
    LoadDefaultOptions();
    LoadOptions(GlobalSettings, false);
}

} // namespace zq
