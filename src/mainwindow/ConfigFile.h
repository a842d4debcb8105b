#pragma once
// The settings file (".zqe"): every setting of a design's settings block and the custom report
// names, in the compressed XML container. Files of older versions are brought up to date as
// they are read; a file that is not a settings file of a known version is refused.
#include "foundation/DBVersions.h"
#include "foundation/ZQTypes.h"

#include <QString>
#include <optional>

namespace zq {

class TDbZQ;
class TXMLTag;
struct TZQRegistry;

// A file that is not a settings file, or one of a version this program does not know.
ZQ_DECLARE_ERROR(EConfigData, EZQError)

// The data version settings files are written for.
inline constexpr quint32 kConfigFileVersion = 0x202000;

// The version row settings files are written for; null, after telling the user, when the
// version table has none.
std::optional<TDBVerList> SettingsFileVersion();
// Writes Record and the sheet-kind table's custom names to FileName (atomically), marked with
// Version.
void WriteSettingsFile(TDbZQ &db, const QString &fileName, const TZQRegistry &record,
                       const TDBVerList &version);

// Reads FileName into a fresh record: the user's "\Default" values (built-in defaults where
// there are none), overridden by every item of the file; the file's custom report names replace
// those of the sheet-kind table. A file that is neither a container nor XML raises the reader's
// error, a foreign file or an unknown version EConfigData; either way nothing is changed.
TZQRegistry ReadSettingsFile(TDbZQ &db, const QString &fileName);

// Brings a settings block written for data version Version up to the current one.
void UpgradeSettingsBlock(TXMLTag &doc, quint32 version);

// The folder last used for settings files ("DefExportConfig"), when it still exists; else the
// user's documents folder.
QString SettingsFileFolder();
void RememberSettingsFileFolder(const QString &fileName);

} // namespace zq
