#include "database/DbZQ.h"

#include "database/DbAlias.h"
#include "database/DbTblTool.h"
#include "database/LockZQD.h"
#include "database/ObjectTables.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/SheetKinds.h"
#include "foundation/SystemServices.h"
#include "foundation/TextScrambler.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <utility>

namespace zq {

namespace {

template <class F> class TScopeExit {
public:
    explicit TScopeExit(F f) : m_f(std::move(f)) {}
    ~TScopeExit() { m_f(); }
    TScopeExit(const TScopeExit &) = delete;
    TScopeExit &operator=(const TScopeExit &) = delete;

private:
    F m_f;
};

// The thirteen tables of a work as (work class, stored class), in their fixed order.
template <class F> void ForEachDesignTable(F &&f)
{
    f.template operator()<TTblATW, TTblATD>();
    f.template operator()<TTblTRW, TTblTRD>();
    f.template operator()<TTblSLW, TTblSLD>();
    f.template operator()<TTblCLW, TTblCLD>();
    f.template operator()<TTblTLW, TTblTLD>();
    f.template operator()<TTblFGW, TTblFGD>();
    f.template operator()<TTblAHW, TTblAHD>();
    f.template operator()<TTblEXW, TTblEXF>();
    f.template operator()<TTblULW, TTblULD>();
    f.template operator()<TTblFCW, TTblFCD>();
    f.template operator()<TTblLIW, TTblLID>();
    f.template operator()<TTblKRW, TTblKRD>();
    f.template operator()<TTblYLW, TTblYLD>();
}

QString CorruptWork(const QString &table)
{
    return QStringLiteral("作業用ファイルが壊れています。[%1]").arg(table);
}

void ShowFailure(const std::exception &e)
{
    const auto *z = dynamic_cast<const EZQError *>(&e);
    ShowError(z ? z->Message() : QString::fromLocal8Bit(e.what()));
}

const QString kEnvBlock = QStringLiteral("%blenv");
const QString kNameBlock = QStringLiteral("%bltpna");

} // namespace

TDbZQ::TDbZQ() = default;

TDbZQ::~TDbZQ() = default;

void TDbZQ::SetupSession()
{
    TMyDb::SetupSession();
    TblADM = std::make_unique<TTblADM>(this);
    TblUSM = std::make_unique<TTblUSM>(this);
    TblCTD = std::make_unique<TTblCTD>(this);
    TblATW = std::make_unique<TTblATW>(this);
    TblTRW = std::make_unique<TTblTRW>(this);
}

// ---------------------------------------------------------------- registration and login

QString TDbZQ::RegistrationKey() { return GetRegistryKey() + QStringLiteral("\\Database"); }

QString TDbZQ::PasswordFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("database.pass"));
}

void TDbZQ::SavePassword(const QString &password)
{
    const QString name = PasswordFile();
    QDir().mkpath(QFileInfo(name).absolutePath());
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        throw EZQError(QStringLiteral("ファイル %1 を作成できません。").arg(name));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(password.toUtf8());
    if (!file.commit())
        throw EZQError(QStringLiteral("ファイル %1 を保存できません。").arg(name));
}

bool TDbZQ::ReadRegistration()
{
    Alias.clear();
    SchemaOwner.clear();
    UserName.clear();
    Password.clear();
    int found = 0;
    // The owner-only password file comes first; scrambled values are read for older set-ups.
    {
        QFile file(PasswordFile());
        const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                            QFileDevice::WriteOther;
        if (file.exists() && !(file.permissions() & others) && file.open(QIODevice::ReadOnly)) {
            Password = QString::fromUtf8(file.readAll());
            found |= 4;
        }
    }
    const auto readScope = [&](RegRoot root) {
        TRegistry reg(root);
        if (!reg.OpenKeyReadOnly(RegistrationKey()))
            return false;
        const std::pair<const char *, int> values[] = {{"Alias", 1}, {"User", 2}, {"Pass", 4}};
        for (const auto &[name, bit] : values) {
            const QString value = QString::fromLatin1(name);
            if ((found & bit) || !reg.ValueExists(value))
                continue;
            const QString text = reg.ReadString(value);
            if (bit == 1)
                Alias = text;
            else if (bit == 2)
                UserName = DescrambleText(text);
            else
                Password = DescrambleText(text);
            found |= bit;
        }
        return true;
    };
    if (readScope(RegRoot::CurrentUser))
        SchemaOwner = QStringLiteral("dbo");
    readScope(RegRoot::LocalMachine);
    // A server database keeps its tables in a named schema; "dbo" stands only where none is named.
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
        TRegistryEx reg(root);
        if (reg.OpenKeyReadOnly(RegistrationKey()) && reg.ValueExists(QStringLiteral("Owner"))) {
            SchemaOwner = reg.ReadString(QStringLiteral("Owner"));
            break;
        }
    }
    return found == 7;
}

void TDbZQ::Connect()
{
    TMyDb::Connect(Alias, SchemaOwner, UserName, Password, false);
    if (Connected())
        CheckDiskSpace();
}

bool TDbZQ::CheckDiskSpace()
{
    if (DatabaseName.isEmpty())
        return true;
    TDbAlias alias;
    if (!ReadDbAlias(DatabaseName, alias) || !alias.IsSQLite())
        return true;
    const QString folder = QFileInfo(alias.SQLiteFile()).absolutePath();
    const double free = DiskFreeMB(folder);
    if (free < 0)
        return true;
    const qint64 mb = qint64(std::trunc(free));
    const QString place = QDir::toNativeSeparators(folder);
    if (mb < 100) {
        ShowError(QStringLiteral("データベースが格納されているドライブの空き容量が不足しています。\r\n"
                                 "このシステムは１００ＭＢ以上の空き容量が必要です。\r\n場所 (%1)")
                      .arg(place));
        return false;
    }
    if (mb < 120)
        ShowWarning(QStringLiteral("データベースが格納されているドライブの空き容量が不足しはじめています。\r\n場所 (%1)")
                        .arg(place));
    return true;
}

bool TDbZQ::Login()
{
    try {
        if (ReadRegistration())
            Connect();
        else
            ShowError(QStringLiteral("登録情報がありません。"));
        if (!Connected())
            return false;
        if (!CheckDatabaseVersion())
            return false;
        return PrepareUser();
    } catch (const std::exception &e) {
        ShowFailure(e);
        return false;
    }
}

bool TDbZQ::CheckDatabaseVersion()
{
    TblADM->Open();
    TScopeExit close([&] { TblADM->Close(); });
    TblADM->SelectIndex(0);
    if (!TblADM->FindKey({1})) {
        ShowError(QStringLiteral("管理マスタデータがありません。"));
        return false;
    }
    TblADM->ReadRecord();
    const QString version = TblADM->GetString(1);
    GlobalSettings.DBVersionText = version;
    GlobalSettings.DBVersionDate = TblADM->GetString(2);
    if (version == kDbVersionText)
        return true;
    // No in-place update of an older database exists, so any other version is refused as it is.
    ShowError(QStringLiteral("このシステムで使用可能なデータベースのバージョンではありません。\r\n"
                             "データベースを%1に変更されるか、%2に対応するプログラムに変更してください。")
                  .arg(kDbVersionText, version));
    return false;
}

QString TDbZQ::SessionUserId()
{
    QString user = GetLoginUserName();
    if (user.isEmpty())
        user = QStringLiteral("ZQUSER");
    return QString(user + QLatin1Char('@') + GetLocalHostName()).left(64);
}

bool TDbZQ::PrepareUser()
{
    TblUSM->Open();
    TblCTD->Open();
    TScopeExit close([&] {
        TblUSM->Close();
        TblCTD->Close();
    });
    TblUSM->SelectIndex(0);
    TblCTD->SelectIndex(0);
    UserId = SessionUserId();
    TblUSM->BufferOnly = true;
    {
        TScopeExit bufferOnly([&] { TblUSM->BufferOnly = false; });
        TblUSM->SetString(0, UserId);
        TblUSM->SetString(1, QStringLiteral("＊%1＊").arg(GetLoginUserName()));
        TblUSM->SetString(2, QString());
        TblUSM->SetSmallint(3, 0);
    }
    if (TblCTD->FindUserWork(UserId)) {
        TblCTD->ReadRecord();
        if (TblCTD->GetSmallint(TTblCTD::fContStut) == 1)
            ShowError(QStringLiteral("前回使用時に正しく終了処理が行われませんでした。\r\n"
                                     "現在開いている作成中のデータに欠損がないか、ご確認ください。"));
    }
    return true;
}

// ---------------------------------------------------------------- the design's settings block

void TDbZQ::LoadEnvBlock(TZQRegistry &record, TXMLTag *document)
{
    LoadOptions(record, document != nullptr);
    TXMLTag *doc = document ? document : TblATW->GetXML(atwKojiSansiki);
    if (!doc)
        return;
    TXMLNode *root = doc->FindRoot();
    TXMLNode *env = root ? doc->FindNode(root, {kEnvBlock}) : nullptr;
    if (env) {
        for (const TOptionDesc &d : OptionTable()) {
            const QString item = d.DesignItemName();
            // An element without text keeps the value it would replace.
            const std::optional<QString> text = item.isEmpty() ? std::nullopt : doc->GetNodeText(env, item);
            if (!text || text->isEmpty())
                continue;
            switch (d.Type) {
            case OptionType::Bool:
                d.Set(record, doc->ReadBool(env, item, d.Get(record).toBool()));
                break;
            case OptionType::Int:
            case OptionType::Short:
                d.Set(record, d.Normalised(doc->ReadInteger(env, item, d.Get(record).toInt())));
                break;
            case OptionType::Str:
                d.Set(record, doc->ReadString(env, item, d.Get(record).toString()));
                break;
            }
        }
    }
    TXMLNode *names = root ? doc->FindNode(root, {kNameBlock}) : nullptr;
    if (!names)
        return;
    for (TSheetKind &kind : SheetKindTable()) {
        TCSVList line;
        line.SetCSVText(doc->ReadString(names, kind.Mnemonic));
        if (line.GetCSVText().isEmpty())
            continue;
        kind.UserNameFlag = !line.isEmpty() && StrToIntSafe(line[0]) == 1;
        kind.UserName = line.size() < 2 ? QString() : line[1];
    }
}

void TDbZQ::SaveEnvBlock(TZQRegistry &record, TXMLTag *document)
{
    TXMLTag *doc = document ? document : TblATW->GetXML(atwKojiSansiki);
    if (!doc)
        throw EZQError(CorruptWork(TblATW->TableName()));
    TXMLNode *root = doc->ForceRoot();
    TXMLNode *env = doc->ForceNode(root, {kEnvBlock});
    for (const TOptionDesc &d : OptionTable()) {
        const QString item = d.DesignItemName();
        if (item.isEmpty())
            continue;
        const QVariant value = d.Get(record);
        switch (d.Type) {
        case OptionType::Bool:
            doc->WriteBool(env, value.toBool(), item);
            break;
        case OptionType::Int:
        case OptionType::Short:
            doc->WriteInteger(env, value.toInt(), item);
            break;
        case OptionType::Str:
            doc->WriteString(env, value.toString(), item);
            break;
        }
    }
    TXMLNode *names = doc->ForceNode(root, {kNameBlock});
    for (const TSheetKind &kind : SheetKindTable()) {
        TCSVList line;
        line << (kind.UserNameFlag ? QStringLiteral("1") : QStringLiteral("0")) << kind.UserName;
        doc->WriteString(names, line.GetCSVText(), kind.Mnemonic);
    }
    if (document)
        return;
    TblATW->Edit();
    TblATW->SetXML(atwKojiSansiki, doc);
    TblATW->Post();
    Modified = true;
}

// ---------------------------------------------------------------- the user's work

bool TDbZQ::CreateWorkTables()
{
    if (!CheckDiskSpace())
        return false;
    const QString workNo = WorkId();
    try {
        TTblCTD control(this);
        TTableLock lock(*this, &control);
        {
            TMyTransaction tx(*this);
            ForEachDesignTable([&]<class W, class D>() {
                W table(this);
                table.DeclareWork(workNo);
                table.CreateWork();
            });
            tx.Commit();
        }
        lock.Commit();
    } catch (const std::exception &e) {
        SchemaChanged();
        ShowFailure(e);
        return false;
    }
    SchemaChanged();
    return true;
}

void TDbZQ::LoadDesignIntoWork(const QString &kojiCode)
{
    const QString workNo = WorkId();
    const QString newCode = TblCTD->GetString(TTblCTD::fKojiCode);
    try {
        TDbTblTool tool(this);
        tool.SetWorkNo(workNo);
        TMyTransaction tx(*this);
        ForEachDesignTable([&]<class W, class D>() {
            D *stored = tool.GetTable<D>(QString(), true);
            W *work = tool.GetWorkTable<W>(true);
            if constexpr (std::is_same_v<W, TTblATW>)
                CopyStoredATW(*stored, *work, kojiCode, newCode);
            else
                stored->CopyToWork(*work, kojiCode);
            tool.ReleaseTable(work, true);
            tool.ReleaseTable(stored, true);
        });
        tx.Commit();
    } catch (const std::exception &e) {
        ShowFailure(e);
    }
}

void TDbZQ::OpenWorkTables()
{
    const QString workNo = WorkId();
    TblATW->DeclareWork(workNo);
    TblTRW->DeclareWork(workNo);
    TblATW->Open();
    TblTRW->Open();
    TblATW->SelectIndex(0);
    TblTRW->SelectIndex(0);
    TblATW->First();
    if (TblATW->Eof())
        throw EZQError(CorruptWork(TblATW->TableName()));
    TblATW->ReadRecord();
}

void TDbZQ::CloseWorkTables()
{
    TblATW->Close();
    TblTRW->Close();
}

bool TDbZQ::OpenDesignTree(IDesignTreeView &tree, bool newDesign)
{
    (void)newDesign; // the top node's default sheets belong to the sheet list, filled by the view
    TblCTD->Open();
    TScopeExit close([&] { TblCTD->Close(); });
    if (!TblCTD->FindUserWork(UserId)) {
        tree.SetDesignLook(false);
        TblCTD->ClearBuffers();
        return false;
    }
    tree.SetDesignLook(true);
    TblCTD->ReadRecord();
    TblCTD->Edit();
    TblCTD->SetSmallint(TTblCTD::fContStut, 1);
    TblCTD->Post();
    Modified = TblCTD->GetSmallint(TTblCTD::fHnkoFlag) == 1;

    tree.ClearTree();
    OpenWorkTables();
    TScopeExit closeWork([&] { CloseWorkTables(); });
    if (LockZQD().Enabled)
        LockZQD().AcquireImpExp(*TblATW, true); // another machine's lock only warns
    LoadEnvBlock(GlobalSettings);
    const QString caption = TblATW->GetString(2) +
                            LCMapStr(QStringLiteral("(第%1回)").arg(TblATW->GetSmallint(42)), kMapFullWidth);
    tree.InsertRoot(caption);
    tree.LoadChildren(*TblTRW);
    return true;
}

void TDbZQ::StoreWorkAsDesign(IDesignTreeView &tree, const QString &kojiCode)
{
    try {
        OpenWorkTables();
        {
            TScopeExit closeWork([&] { CloseWorkTables(); });
            tree.SaveNodeStates(*TblTRW);
        }
        TDbTblTool tool(this);
        tool.SetWorkNo(WorkId());
        TMyTransaction tx(*this);
        ForEachDesignTable([&]<class W, class D>() {
            if constexpr (!std::is_same_v<W, TTblATW>) {
                D *stored = tool.GetTable<D>(QString(), true);
                W *work = tool.GetWorkTable<W>(true);
                stored->CopyFromWork(*work, kojiCode, true);
                tool.ReleaseTable(work, true);
                tool.ReleaseTable(stored, true);
            }
        });
        TblCTD->Open();
        TScopeExit close([&] { TblCTD->Close(); });
        if (TblCTD->FindUserWork(UserId)) {
            TblCTD->ReadRecord();
            TblCTD->Edit();
            TblCTD->SetString(TTblCTD::fKojiCode, kojiCode);
            TblCTD->SetSmallint(TTblCTD::fDataId, 0);
            TblCTD->Post();
        }
        tx.Commit();
    } catch (const std::exception &e) {
        ShowFailure(e);
    }
}

void TDbZQ::EndSession(IDesignTreeView &tree)
{
    TblCTD->Open();
    TScopeExit close([&] { TblCTD->Close(); });
    if (!TblCTD->FindUserWork(UserId))
        throw EZQError(QStringLiteral("終了処理が正しく行えませんでした。"));
    TblCTD->ReadRecord();
    OpenWorkTables();
    {
        TScopeExit closeWork([&] { CloseWorkTables(); });
        tree.SaveNodeStates(*TblTRW);
    }
    TblCTD->Edit();
    TblCTD->SetSmallint(TTblCTD::fContStut, 0);
    TblCTD->SetSmallint(TTblCTD::fHnkoFlag, Modified ? 1 : 0);
    TblCTD->Post();
    TblCTD->ClearBuffers();
}

void TDbZQ::DropWorkSet(TDbTblTool &tool, const QString &workNo)
{
    ForEachDesignTable([&]<class W, class D>() {
        W *table = tool.GetTable<W>(workNo, false);
        TScopeExit release([&] { tool.ReleaseTable(table, true); });
        if (table->IndexInDatabase() >= 0)
            table->DeleteTable();
    });
}

void TDbZQ::CloseDesign(IDesignTreeView &tree)
{
    TblCTD->Open();
    TScopeExit close([&] {
        TblCTD->Close();
        QCoreApplication::processEvents();
    });
    if (!TblCTD->FindUserWork(UserId))
        throw EZQError(CorruptWork(TblCTD->TableName()));
    TblCTD->ReadRecord();
    const QString workNo = WorkId();
    if (LockZQD().Enabled) {
        TTblATW atw(this);
        atw.DeclareWork(workNo);
        if (atw.IndexInDatabase() >= 0) {
            atw.Open();
            TScopeExit closeAtw([&] { atw.Close(); });
            atw.SelectIndex(0);
            atw.First();
            if (!atw.Eof()) {
                atw.ReadRecord();
                LockZQD().ReleaseImpExp(atw);
            }
        }
    }
    {
        TDbTblTool tool(this);
        TScopeExit clear([&] { tree.ClearTree(); });
        for (const QString &suffix : {QString(), kWorkRefSuffix, kWorkImportSuffix})
            DropWorkSet(tool, workNo + suffix);
    }
    SchemaChanged();
    // The record goes only once its tables went, so a failed drop leaves the work findable.
    TblCTD->Delete();
    TblCTD->ClearBuffers();
}

} // namespace zq
