#include "mainwindow/ConfigFile.h"

#include "database/DbZQ.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/TextFile.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"

#include <QFileInfo>

namespace zq {

namespace {

const QString kInfo = QStringLiteral("INFO");
const QString kFileDBVer = QStringLiteral("FileDBVer");
const QString kFileExt = QStringLiteral("FileExt");
const QString kExtension = QStringLiteral("zqe");
const QString kFolderValue = QStringLiteral("DefExportConfig");

} // namespace

std::optional<TDBVerList> SettingsFileVersion()
{
    TDBVerList version{kConfigFileVersion, QString(), QString(), QString()};
    if (TDbZQ::FindDBVersion(version))
        return version;
    ShowError(QStringLiteral("データの種類を特定出来ませんでした。"));
    return std::nullopt;
}

void WriteSettingsFile(TDbZQ &db, const QString &fileName, const TZQRegistry &record,
                       const TDBVerList &version)
{
    TXMLTag doc;
    TXMLNode *info = doc.ForceNode(doc.ForceRoot(), {kInfo});
    doc.WriteString(info, version.ExportHeader, kFileDBVer);
    doc.WriteString(info, kExtension, kFileExt);
    TZQRegistry copy = record;
    db.SaveEnvBlock(copy, &doc);
    doc.SaveToFile(fileName);
}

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
    TXMLNode *root = doc.FindRoot();
    TXMLNode *info = root ? doc.FindNode(root, {kInfo}) : nullptr;
    const QString dbVer = doc.ReadString(info, kFileDBVer);
    if (doc.ReadString(info, kFileExt) != kExtension)
        throw EConfigData(QStringLiteral("帳票データではないため、読み込めません。"));
    TDBVerList version{0, QString(), dbVer, QString()};
    if (dbVer.trimmed().isEmpty() || !TDbZQ::FindDBVersion(version))
        throw EConfigData(
            QStringLiteral("インポートファイルの種類を確認してください。\r\n\"%1\"").arg(dbVer));
    UpgradeSettingsBlock(doc, version.Number);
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
