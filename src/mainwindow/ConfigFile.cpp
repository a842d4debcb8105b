/*
 * Turns a settings record into a version-stamped XML document and back. Reading goes through fixed
 * stages: the extension and version are checked, the document is upgraded in memory, and only then
 * is a new record filled from it. Both refusals raised here therefore come before LoadEnvBlock.
 * The two folder functions share one registry value, which the caller updates separately.
 */
#include "mainwindow/ConfigFile.h"

#include "database/DbZQ.h"
#include "database/ExportInfo.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/TextFile.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"

#include <QFileInfo>

namespace zq {

namespace {

const QString kExtension = QStringLiteral("zqe");
const QString kFolderValue = QStringLiteral("DefExportConfig");

} // namespace

std::optional<TDBVerList> SettingsFileVersion()
{
    return ExportFileVersion(kConfigFileVersion);
}

void WriteSettingsFile(TDbZQ &db, const QString &fileName, const TZQRegistry &record,
                       const TDBVerList &version)
{
    TXMLTag doc;
    WriteExportInfo(doc, version, kExtension);
    // SaveEnvBlock works on a copy, so the caller's const record cannot be altered by it.
    TZQRegistry copy = record;
    db.SaveEnvBlock(copy, &doc);
    doc.SaveToFile(fileName);
}

// The steps run from oldest to newest, and each tests the file's original version. A file of
// 0x201800 skips the first and gets the last two; one of 0x202000 gets none.
void UpgradeSettingsBlock(TXMLTag &doc, quint32 version)
{
    TXMLNode *env = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blenv")});
    // Variables were not told apart by case before.
    if (version < 0x201300)
        TDbZQ::SetDefaultBool(doc, env, QStringLiteral("%basicsysanscasesensitive"), false);
    if (version < 0x201900)
        TDbZQ::SplitEnvSummaryGroups(doc, env);
    if (version < 0x202000)
        TDbZQ::EnvSummaryDisplayToNumber(doc, env);
}

TZQRegistry ReadSettingsFile(TDbZQ &db, const QString &fileName)
{
    TXMLTag doc;
    doc.LoadFromFile(fileName);
    // Tested before the version, so a foreign file is reported as foreign and not as an unknown
    // version.
    if (ExportInfoExtension(doc) != kExtension)
        throw EConfigData(ForeignExportFileText());
    const std::optional<TDBVerList> version = ExportInfoVersion(doc);
    if (!version)
        throw EConfigData(UnknownExportVersionText(doc));
    UpgradeSettingsBlock(doc, version->Number);
    TZQRegistry record;
    db.LoadEnvBlock(record, &doc);
    return record;
}

QString SettingsFileFolder()
{
    TRegistryEx reg;
    reg.OpenKey(OptionsKeyPath(), true);
    const QString folder = reg.ReadStringDef(kFolderValue, QString());
    reg.CloseKey();
    return FolderOrMyDocuments(folder);
}

void RememberSettingsFileFolder(const QString &fileName)
{
    TRegistry reg;
    reg.OpenKey(OptionsKeyPath(), true);
    reg.WriteString(kFolderValue, QFileInfo(fileName).absolutePath());
    reg.CloseKey();
}

} // namespace zq
