#pragma once
// Loading and saving the settings record in the per-user store, below GetRegistryKey():
// "\Options" (read and written), "\Default" (the user's, read only, the base of a
// settings-file import). A missing value or one of another type reads as its built-in default.
#include <QString>

namespace zq {

struct TZQRegistry;

QString OptionsKeyPath(); // GetRegistryKey() + "\Options"
QString DefaultKeyPath(); // GetRegistryKey() + "\Default"

// The 25 per-user defaults of GlobalSettings; a folder that does not exist reads as the
// documents folder.
void LoadDefaultOptions();
void SaveDefaultOptions();
// Every option of Record, from "\Options" or, with FromDefault, from "\Default".
void LoadOptions(TZQRegistry &record, bool fromDefault);
// Every option of Record but BasicSysNotify; rebuilds Record's CalcNameList first.
void SaveOptions(TZQRegistry &record);
void SaveNotifyOption(const TZQRegistry &record);
// Start-up: per-user defaults, then the options of GlobalSettings.
void LoadStartupSettings();

// The user's sheet-kind names: text of lines "<mnemonic>=<flag>,<name>" to and from the
// run-time columns of the sheet-kind table. Lines of unknown names are kept as they are.
void ApplyCalcNameList(const QString &text);
QString BuildCalcNameList(const QString &text);

} // namespace zq
