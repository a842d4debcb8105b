/*
 * Writes the current work into a design file and reads design files back into work tables. Write
 * saves the tree state, lets WriteTableFiles export the tables while the manifest fills up, and
 * then commits the archive. Read unpacks into a RunFolder, has AcceptDesignFolder settle the
 * version, then creates, fills and upgrades a set of tables. A new work first goes into a staged
 * set and reaches its own tables only after the registrar agrees. m_version must be set before
 * ImportTables and Upgrade run; m_workNo tells UndoRead what a failed read has to take back.
 */
#include "mainwindow/DesignFileIO.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/LockZQD.h"
#include "database/MasterTables.h"
#include "database/TableFileCore.h"
#include "database/WorkTableFiles.h"
#include "foundation/Archiver.h"
#include "foundation/Cp932.h"
#include "foundation/ErrorLog.h"
#include "foundation/LibText.h"
#include "foundation/TextFile.h"
#include "foundation/TextScrambler.h"
#include "foundation/ZQResource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <optional>

#include <unistd.h>

namespace zq {

namespace {

const QString kReadAborted = QStringLiteral("インポート処理を中断しました。");

// The temporary file and folder of one run, removed on every way out.
class RunFolder
{
public:
    // The temporary file reserves a unique name, and the folder takes that name with another
    // ending: "PK$1.$$$" leads to "PK$1.zqd". Both stay until the destructor runs.
    RunFolder()
    {
        const QString work = GetWorkFolder();
        m_file = CreateTempFileName(work, QStringLiteral("PK$"), QStringLiteral(".$$$"));
        if (m_file.isEmpty())
            throw EFileError(
                QStringLiteral("作業用フォルダ\"%1\"に一時ファイルを作成できません。").arg(work));
        const QFileInfo info(m_file);
        m_folder =
            info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".zqd");
        PrepareFolder(m_folder, {}, true);
    }
    ~RunFolder()
    {
        QDir(m_folder).removeRecursively();
        QFile::remove(m_file);
    }
    // A copy would delete the folder in its destructor while the other object still uses it.
    RunFolder(const RunFolder &) = delete;
    RunFolder &operator=(const RunFolder &) = delete;
    const QString &Folder() const { return m_folder; }

private:
    QString m_file;
    QString m_folder;
};

// Folder and design file name joined, as the importers derive the folder and "<base>" from it.
QString ImportPath(const QString &folder, const QString &file)
{
    // Only the file's name is kept, so "/d/A.zqd" with the run folder "/w/PK$1.zqd" gives
    // "/w/PK$1.zqd/A.zqd". The importers take the path apart; it need not name an existing file.
    return folder + QLatin1Char('/') + QFileInfo(file).fileName();
}

// The work's attribute record takes the folder, name and region of the design file it goes to.
void StampAttributeRecord(TTblATW &atw, const QString &file, TDesignManifest &manifest)
{
    ReadWorkAttributes(atw);
    // Called while the record still holds the file it was tied to before; TieWorkToDesignFile
    // overwrites that entry.
    if (LockZQD().Enabled)
        LockZQD().ReleaseImpExp(atw, file);
    const QFileInfo info(file);
    TieWorkToDesignFile(atw, info.absolutePath() + QLatin1Char('/'), info.fileName(),
                        GetChikuName());
    manifest.DesignCode = atw.GetString(atwKojiCode);
    manifest.DesignName = atw.GetString(atw.IndexOfField(QStringLiteral("KOJINAME")));
}

// Runs F on the tool's work table of class T, opened on its first index.
template <class T, class F> void WithTable(TDbTblTool &tool, F &&f)
{
    TPooledTable<T> table(tool, std::nullopt, true);
    table->SelectIndex(0);
    f(*table);
}

// Why a design file could not be opened: its owner when the user may not read it.
QString UnreadableFileCause(const QString &file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return QStringLiteral("ファイルがありません。");
    if (!info.isReadable())
        return QStringLiteral("このユーザーには読み取りの権限がありません（所有者：%1）。")
            .arg(info.owner().isEmpty() ? QString::number(info.ownerId()) : info.owner());
    return {};
}

// Why a design file may not be written over: another user's file, or one marked read-only.
QString ReadOnlyFileCause(const QFileInfo &info)
{
    if (info.ownerId() != ::geteuid())
        return QStringLiteral("ユーザー「%1」のファイルで、このユーザーには書き込みの権限があり"
                              "ません。")
            .arg(info.owner().isEmpty() ? QString::number(info.ownerId()) : info.owner());
    return QStringLiteral("書き込みが禁止されています。");
}

// Characters a file name cannot hold.
const QString kFileNameChars = QStringLiteral("\\/:.;*?\"<>|");

} // namespace

// Leaves the first record of the first index in the table's buffers. A work without an attribute
// record cannot be used, so an empty table is an error rather than an empty result.
void ReadWorkAttributes(TTblATW &atw)
{
    atw.SelectIndex(0);
    atw.First();
    if (atw.Eof())
        throw EZQError(QStringLiteral("作業用ファイルが壊れています。[%1]").arg(atw.TableName()));
    atw.ReadRecord();
}

void TieWorkToDesignFile(TTblATW &atw, const QString &folder, const QString &name,
                         const std::optional<QString> &region)
{
    // The edits go into a copy of the stored XML, so whatever else it holds is written back
    // unchanged.
    TXMLTag doc;
    if (TXMLTag *stored = atw.GetXML(atwKojiSansiki))
        doc.CopyFrom(*stored);
    TXMLNode *env = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blenv")});
    doc.WriteString(env, folder, QStringLiteral("%impexpfilepath"));
    doc.WriteString(env, name, QStringLiteral("%impexpfilename"));
    // Without a region the stored one stays as it was.
    if (region)
        doc.WriteString(env, *region, QStringLiteral("%impexpchikucd"));
    atw.Edit();
    atw.SetXML(atwKojiSansiki, &doc);
    atw.Post();
}

// The folder and name stored by TieWorkToDesignFile win. Otherwise the name is built from the
// work's name and code: "A/B" with the code 12 becomes "A/B(12)", whose slash is then turned into
// its full-width form, and CharactersReplaced tells the caller so.
TProposedDesignFile ProposeDesignFile(TTblATW &atw, const QString &defaultFolder)
{
    TProposedDesignFile proposed;
    TXMLTag *doc = atw.GetXML(atwKojiSansiki);
    TXMLNode *env = doc ? doc->FindNode(doc->FindRoot(), {QStringLiteral("%blenv")}) : nullptr;
    proposed.Folder = env ? doc->ReadString(env, QStringLiteral("%impexpfilepath")) : QString();
    if (proposed.Folder.isEmpty())
        proposed.Folder = defaultFolder;
    const QString last = env ? doc->ReadString(env, QStringLiteral("%impexpfilename")) : QString();
    if (!last.trimmed().isEmpty()) {
        // Drops the last ending only, so "A.1.zqd" proposes "A.1".
        proposed.BaseName = QFileInfo(last).completeBaseName();
        return proposed;
    }
    const QString code = atw.GetString(atwKojiCode);
    QString name = atw.GetString(atw.IndexOfField(QStringLiteral("KOJINAME")));
    if (!code.trimmed().isEmpty())
        name += QLatin1Char('(') + code + QLatin1Char(')');
    proposed.BaseName = ToFullWidthChars(name, kFileNameChars);
    proposed.CharactersReplaced = proposed.BaseName != name;
    return proposed;
}

QString DesignFileNameCharsMessage()
{
    return QStringLiteral(
               "%1に使用出来ない文字が含まれています。\r\n「%2」の文字は、%3に変換します。")
        .arg(QStringLiteral("ファイル名"), kFileNameChars, QStringLiteral("全角"));
}

TDesignFileIO::TDesignFileIO(TDbZQ &db, IDesignFileHost &host)
    : m_db(db)
    , m_host(host)
{
}

// One more than the number of table files ListedCountFits accepts for the same band: 7 for 6
// files, 14 for 13. The band that takes 11 or 12 counts from 12. The two lists of bands have to be
// changed together.
int TDesignFileIO::ProgressMaximumFor(quint32 version)
{
    if (version <= 0x23000)
        return 7;
    if (version <= 0x32000)
        return 8;
    if (version <= 0x46000)
        return 11;
    if (version <= 0x47000)
        return 12;
    if (version <= 0x201700)
        return 13;
    return 14;
}

// Runs in a fixed order: refuse a target that cannot be written, bring the tables up to date, fill
// the archive, commit it, and only then touch the control table. A failure before the commit
// leaves the old design file in place.
void TDesignFileIO::Write(const QString &file)
{
    if (LockZQD().Enabled)
        LockZQD().Acquire(file, false);
    TDBVerList version{0, kDbVersionText, QString(), QString()};
    if (!TDbZQ::FindDBVersion(version))
        throw EZQError(QStringLiteral("データの種類を特定出来ませんでした。"));
    // The owner's write bit is asked for too, because isWritable() can be true for a privileged
    // user even when a file is marked read-only.
    const QFileInfo target(file);
    if (target.exists() &&
        (!target.isWritable() || !(target.permissions() & QFileDevice::WriteOwner)))
        throw EZQError(DesignFileMessage(ArchiverResultText(kArcReadOnly, QString()), file,
                                         ReadOnlyFileCause(target)));

    const QString workNo = m_db.WorkId();
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(workNo);
    // One warning for every character the files could not keep.
    TCp932Report unwritable;
    // Thirteen steps come from WriteTableFiles, one for each table, and the last follows the
    // commit.
    m_host.SetProgressMaximum(14);
    TDesignManifest manifest;
    manifest.ExportText = version.ExportHeader;
    {
        // Saved before the export so that the tree's table file carries the node states; the
        // braces give the table back before the tables are used again.
        TPooledTable<TTblTRW> tree(tool, std::nullopt, true);
        m_host.TreeView().SaveNodeStates(*tree);
    }
    // Must come before WriteTableFiles, or the file would hold the old numbering.
    m_db.RenumberMsyoCodeSeq();

    // The table files go straight into the design file, which replaces the old one only once
    // it is complete: the folder they are named in is never made.
    TArchiveWriter archive(file, DesignFilePassword());
    const auto packFailure = [&](int code) {
        return EZQError(DesignFileMessage(
            ArchiverResultText(code, QStringLiteral("エクスポートファイルに異常が発生しました。")),
            file,
            code == kArcReadOnly ? ReadOnlyFileCause(QFileInfo(file))
                                 : ArchiverCauseText(code, QString())));
    };
    if (const int code = archive.Open(); code != kArcOk)
        throw packFailure(code);
    const QString folder = GetWorkFolder() + QStringLiteral("/PK$.zqd/");
    try {
        // While this object lives, files written under the folder name end up in the archive. It
        // is gone before Commit runs.
        const tablefile::TTableFileArchive into(folder, archive);
        WriteTableFiles(tool, version, file, folder, manifest);
        // Written last, since the file list, code and name are complete only after
        // WriteTableFiles.
        tablefile::WriteExportBytes(folder + QString::fromLatin1(kDesignManifestName),
                                    manifest.Bytes());
    } catch (const EFileError &) {
        // A file that cannot be written into the design file says why the design file cannot.
        if (archive.Failure() != kArcOk)
            throw packFailure(archive.Failure());
        throw;
    }
    if (const int code = archive.Commit(); code != kArcOk)
        throw packFailure(code);
    m_host.ProgressStep();

    TTblCTD &control = *m_db.TblCTD;
    control.Open();
    const auto close = qScopeGuard([&] { control.Close(); });
    // The user's control record takes over the code only once the design file is in place. Without
    // a record for this user there is nothing to update.
    if (control.FindUserWork(m_db.UserId)) {
        control.Edit();
        control.SetString(TTblCTD::fKojiCode, manifest.DesignCode);
        control.SetSmallint(TTblCTD::fDataId, 1);
        control.Post();
        control.ReadRecord();
    }
}

void TDesignFileIO::WriteTableFiles(TDbTblTool &tool, const TDBVerList &version,
                                    const QString &designFile, const QString &folder,
                                    TDesignManifest &manifest)
{
    QString name;
    // Each exporter hands back its file name through name. An empty one means the table has no
    // file and stays out of the manifest; clearing it keeps a name from being listed for the next
    // table as well. The progress moves on in either case.
    const auto add = [&] {
        if (!name.isEmpty())
            manifest.Files << name;
        name.clear();
        m_host.ProgressStep();
    };
    // Comes first, and stamps the record before exporting it, so that the attribute file itself
    // names the design file it lies in.
    WithTable<TTblATW>(tool, [&](TTblATW &t) {
        StampAttributeRecord(t, designFile, manifest);
        ExportATW(t, &tool, version, name, folder);
    });
    add();
    WithTable<TTblTRW>(tool,
                       [&](TTblTRW &t) { ExportTRW(t, &tool, version, name, false, folder); });
    add();
    WithTable<TTblSLW>(tool,
                       [&](TTblSLW &t) { ExportSLW(t, &tool, version, false, folder, name); });
    add();
    WithTable<TTblCLW>(tool,
                       [&](TTblCLW &t) { ExportCLW(t, &tool, version, false, folder, name); });
    add();
    WithTable<TTblTLW>(tool,
                       [&](TTblTLW &t) { ExportTLW(t, &tool, version, false, folder, name); });
    add();
    WithTable<TTblFGW>(tool,
                       [&](TTblFGW &t) { ExportFGW(t, &tool, version, nullptr, folder, name); });
    add();
    WithTable<TTblAHW>(tool, [&](TTblAHW &t) { ExportAHW(t, &tool, version, folder, name); });
    add();
    WithTable<TTblEXW>(tool,
                       [&](TTblEXW &t) { ExportEXW(t, &tool, version, nullptr, folder, name); });
    add();
    WithTable<TTblULW>(tool, [&](TTblULW &t) { ExportULW(t, &tool, version, folder, name); });
    add();
    WithTable<TTblFCW>(tool, [&](TTblFCW &t) { ExportFCW(t, &tool, version, folder, name); });
    add();
    WithTable<TTblLIW>(tool, [&](TTblLIW &t) { ExportLIW(t, &tool, version, folder, name); });
    add();
    WithTable<TTblKRW>(tool, [&](TTblKRW &t) { ExportKRW(t, &tool, version, folder, name); });
    add();
    WithTable<TTblYLW>(tool, [&](TTblYLW &t) { ExportYLW(t, &tool, version, folder, name); });
    add();
}

// Tries the archiver's default type first and LHA only when the archiver says the file is not of
// that type; any other failure is reported at once. The limits hold for both attempts.
void TDesignFileIO::ExtractInto(const QString &file, const QString &folder)
{
    TArchiver archiver;
    archiver.Password = DesignFilePassword();
    archiver.Limits = DesignFileLimits();
    int code = archiver.Extract(file, folder);
    if (code == kArcNotThisType) {
        // Old designs are LHA archives without a password.
        archiver.ArchiveType = TArchiveType::Lha;
        archiver.Password.clear();
        code = archiver.Extract(file, folder);
    }
    if (code == kArcOk)
        return;
    QString cause = ArchiverCauseText(code, archiver.LastEntry());
    if (code == kArcCannotOpen)
        cause = UnreadableFileCause(file);
    throw EDesignFileError(
        DesignFileMessage(ArchiverResultText(code, DesignFileDamagedMessage()), file, cause));
}

void TDesignFileIO::CheckAttributeTexts(const QString &folder, const QString &file,
                                        const QString &designCode)
{
    // A table would cut a text longer than its column without a word: a code cut short is
    // another design's code. Such a file was not written by this system and is refused.
    TTblATW record(&m_db);
    record.DeclareWork(m_db.WorkId());
    // The importer fills the buffers alone, without a tool or a table, so the check leaves the
    // database as it was.
    record.BufferOnly = true;
    record.ClearBuffers();
    QString name;
    ImportATW(record, nullptr, m_version, name, designCode, ImportPath(folder, file));
    for (int i = 0; i < record.FieldCount(); ++i) {
        const TMyFldItem &field = record.Fields()[size_t(i)];
        if (field.DataType != ftString)
            continue;
        // Column sizes count CP932 bytes, where a full-width character takes two: 11 kanji are 22
        // bytes and do not fit a column of 20.
        const qsizetype bytes = Cp932Length(record.GetString(i));
        if (bytes > field.Size)
            throw EDesignFileError(DesignFileMessage(
                DesignFileDamagedMessage(), file,
                QStringLiteral("条件テーブルの「%1」が長すぎます（%2バイトまでのところ、%3バイト"
                               "あります）。")
                    .arg(field.Name)
                    .arg(field.Size)
                    .arg(bytes)));
    }
}

void TDesignFileIO::CreateSideWork(const QString &workNo)
{
    // Runs even when CreateWorkSet throws, as the tables may have changed by then.
    const auto changed = qScopeGuard([&] { m_db.SchemaChanged(); });
    m_db.CreateWorkSet(workNo);
}

void TDesignFileIO::ImportSideWork(const QString &folder, const QString &file, TDesignReadKind kind,
                                   const QString &designCode, const QString &workNo,
                                   bool stepAfterCreating)
{
    // On the local database the old set is dropped and the new one made and filled in one
    // transaction: one commit in place of one per table, and a read that fails leaves the old
    // set as it was (which the undo then drops). On a server the control-table lock taken for
    // the drop would be held until that commit.
    std::optional<TMyTransaction> whole;
    if (!m_db.IsServer())
        whole.emplace(m_db);
    CreateSideWork(workNo);
    if (stepAfterCreating)
        m_host.ProgressStep();
    ImportTables(folder, file, kind, designCode, workNo);
    if (whole)
        whole->Commit();
}

// Reads in the order of TDesignTable, with one progress step for each table read. Tables the
// file's version does not carry are skipped: a file of version 0x32000 brings seven tables,
// without TLW, ULW, FCW, LIW, KRW and YLW.
void TDesignFileIO::ImportTables(const QString &folder, const QString &file, TDesignReadKind kind,
                                 const QString &designCode, const QString &workNo)
{
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(workNo);
    const QString path = ImportPath(folder, file);
    const TDBVerList &v = m_version;
    QString name;
    const auto step = [&] { m_host.ProgressStep(); };
    WithTable<TTblATW>(tool, [&](TTblATW &atw) {
        // ATW gets a single record: its importer only fills the buffers, cleared first so that no
        // old value remains, and the calls after it store the record. The other importers write
        // their rows themselves.
        atw.ClearBuffers();
        ImportATW(atw, &tool, v, name, designCode, path);
        atw.Append();
        atw.WriteRecord();
        atw.Post();
    });
    step();
    WithTable<TTblTRW>(tool, [&](TTblTRW &t) { ImportTRW(t, &tool, v, path, name); });
    step();
    WithTable<TTblSLW>(tool, [&](TTblSLW &t) { ImportSLW(t, &tool, v, path, name); });
    step();
    // A section work ends here with ATW, TRW and SLW filled.
    if (kind == TDesignReadKind::SectionWork)
        return;
    WithTable<TTblCLW>(tool, [&](TTblCLW &t) { ImportCLW(t, &tool, v, path, name); });
    step();
    if (VersionCarriesTable(v.Number, TDesignTable::TLW)) {
        WithTable<TTblTLW>(tool, [&](TTblTLW &t) { ImportTLW(t, &tool, v, path, name); });
        step();
    }
    WithTable<TTblFGW>(tool, [&](TTblFGW &t) { ImportFGW(t, &tool, v, nullptr, path, name); });
    step();
    WithTable<TTblAHW>(tool, [&](TTblAHW &t) { ImportAHW(t, &tool, v, path, name); });
    step();
    if (VersionCarriesTable(v.Number, TDesignTable::EXW)) {
        WithTable<TTblEXW>(tool, [&](TTblEXW &t) { ImportEXW(t, &tool, v, nullptr, path, name); });
        step();
    }
    if (VersionCarriesTable(v.Number, TDesignTable::ULW)) {
        WithTable<TTblULW>(tool, [&](TTblULW &t) { ImportULW(t, &tool, v, path, name); });
        step();
        WithTable<TTblFCW>(tool, [&](TTblFCW &t) { ImportFCW(t, &tool, v, path, name); });
        step();
        WithTable<TTblLIW>(tool, [&](TTblLIW &t) { ImportLIW(t, &tool, v, path, name); });
        step();
    }
    if (VersionCarriesTable(v.Number, TDesignTable::KRW)) {
        WithTable<TTblKRW>(tool, [&](TTblKRW &t) { ImportKRW(t, &tool, v, path, name); });
        step();
    }
    if (VersionCarriesTable(v.Number, TDesignTable::YLW)) {
        WithTable<TTblYLW>(tool, [&](TTblYLW &t) { ImportYLW(t, &tool, v, path, name); });
        step();
    }
}

// Asks the host only when the file is older than 0x201800 and has such sheets. No answer means
// cancel: the exception makes the caller undo the read. An answer of no goes on with asPriceSheets
// false.
void TDesignFileIO::Upgrade(const QString &workNo)
{
    bool asPriceSheets = false;
    if (m_version.Number < 0x201800 && m_db.HasUnitQuantitySheets(m_version, workNo)) {
        const std::optional<bool> answer = m_host.AskUnitSheetsAsPriceSheets();
        if (!answer)
            throw EZQError(kReadAborted);
        asPriceSheets = *answer;
    }
    m_db.UpgradeWork(m_version, workNo, asPriceSheets);
}

// Gives each tree row a new code for its level, apart from rows whose special flag is 1.
// NewMsyoCode changes the code in place. Works on m_workNo, so ReadFrom must have set it to the
// registered work and copied the rows.
void TDesignFileIO::RenewNamesCodes()
{
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_workNo);
    TPooledTable<TTblTRW> tree(tool, std::nullopt, true);
    tree->SelectIndex(1);
    const int fLevel = tree->IndexOfField(QStringLiteral("TREELEVEL"));
    const int fCode = tree->IndexOfField(QStringLiteral("MSYOCODE"));
    for (tree->First(); !tree->Eof(); tree->Next()) {
        if (tree->GetFlag(trfSpecial) == 1)
            continue;
        QString code = tree->GetString(fCode);
        m_db.NewMsyoCode(m_workNo, code, tree->GetInteger(fLevel), true);
        tree->Edit();
        tree->SetString(fCode, code);
        tree->Post();
    }
}

TDesignFileResult TDesignFileIO::Read(const QString &file, TDesignReadKind kind,
                                      IDesignImportRegistrar *registrar)
{
    // Cleared so that a failure before any table exists does not make UndoRead drop the work of an
    // earlier read.
    m_workNo.clear();
    const bool lock = LockZQD().Enabled && kind == TDesignReadKind::NewWork;
    bool locked = false;
    bool succeeded = false;
    const auto undo = qScopeGuard([&] {
        if (!succeeded)
            UndoRead(kind, file, locked);
    });
    if (lock)
        locked = LockZQD().Acquire(file, false);
    RunFolder run;
    TDesignFileResult result = TDesignFileResult::Quiet;
    try {
        result = ReadFrom(run.Folder(), file, kind, registrar);
    } catch (const EZQError &e) {
        // The user knows the design file, not the folder it was unpacked into.
        const QString inside = run.Folder() + QLatin1Char('/');
        if (!e.Message().contains(inside))
            throw;
        // A message about "/w/PK$1.zqd/ATW.XML" now speaks of ATW.XML inside A.zqd. What is thrown
        // is a plain EZQError; messages without the folder keep their own type through the bare
        // throw.
        throw EZQError(
            QString(e.Message())
                .replace(inside, QStringLiteral("%1 の中の ").arg(QFileInfo(file).fileName())));
    }
    succeeded = true;
    // A quiet end has registered no work that would need the file, so the lock goes; after Done it
    // stays with the new work.
    if (result == TDesignFileResult::Quiet && locked)
        LockZQD().Release(file);
    return result;
}

// Reads a whole design file into the set the caller names, without lock or registration. A failure
// drops that set again.
void TDesignFileIO::ReadIntoWork(const QString &file, const QString &workNo)
{
    m_workNo = workNo;
    bool succeeded = false;
    const auto undo = qScopeGuard([&] {
        if (succeeded)
            return;
        // The guard may run while another exception is on its way, so nothing thrown here may
        // leave it: that would end the program.
        try {
            TDbTblTool tool(&m_db);
            m_db.DropWorkSet(tool, workNo);
            m_db.SchemaChanged();
        } catch (...) {
            LogCurrentError("dropping the tables a design file was read into");
        }
    });
    RunFolder run;
    m_host.SetProgressMaximum(0);
    ExtractInto(file, run.Folder());
    const TAcceptedDesign accepted = AcceptDesignFolder(run.Folder(), file);
    m_version = accepted.Version;
    ImportSideWork(run.Folder(), file, TDesignReadKind::ReferenceWork, accepted.Manifest.DesignCode,
                   workNo, false);
    Upgrade(workNo);
    succeeded = true;
}

TDesignFileResult TDesignFileIO::ReadFrom(const QString &folder, const QString &file,
                                          TDesignReadKind kind, IDesignImportRegistrar *registrar)
{
    m_host.SetProgressMaximum(0);
    ExtractInto(file, folder);
    const TAcceptedDesign accepted = AcceptDesignFolder(folder, file);
    m_version = accepted.Version;
    m_host.SetProgressMaximum(ProgressMaximumFor(m_version.Number));
    const QString code = accepted.Manifest.DesignCode;

    if (kind != TDesignReadKind::NewWork) {
        // Set before the tables are made, so that UndoRead drops the side set if the import or
        // upgrade fails.
        m_workNo = m_db.WorkId() +
                   (kind == TDesignReadKind::SectionWork ? kWorkImportSuffix : kWorkRefSuffix);
        ImportSideWork(folder, file, kind, code, m_workNo, true);
        Upgrade(m_workNo);
        m_host.ProgressStep();
        return TDesignFileResult::Done;
    }
    if (!registrar)
        throw EZQError(DesignFileDamagedMessage());
    // The file is read whole, upgraded and questioned in a set of tables of the session's own
    // before the registration closes the current work: a file refused on the way leaves the
    // user with the work they had.
    const QString staged = kStagedWorkPrefix + m_db.TransferSuffix().mid(2);
    // Drops the staged set on success as well, after its rows have been copied.
    const auto dropStaged = qScopeGuard([&] {
        try {
            TDbTblTool tool(&m_db);
            m_db.DropWorkSet(tool, staged);
            m_db.SchemaChanged();
        } catch (...) {
            LogCurrentError("dropping the tables a design file was read into");
        }
    });
    // m_workNo stays empty while the staged set is filled and upgraded, so a failure up to the
    // registration makes UndoRead leave the current work alone.
    CheckAttributeTexts(folder, file, code);
    // ReferenceWork is passed because it reads every table the version carries; a section read
    // would stop after three.
    ImportSideWork(folder, file, TDesignReadKind::ReferenceWork, code, staged, false);
    Upgrade(staged);

    // The registration gets the record in buffers of its own: no table of the session is open
    // while it closes the current work.
    TTblATW record(&m_db);
    record.DeclareWork(staged);
    record.BufferOnly = true;
    record.ClearBuffers();
    {
        TDbTblTool tool(&m_db);
        tool.SetWorkNo(staged);
        TPooledTable<TTblATW> read(tool, std::nullopt, true);
        ReadWorkAttributes(*read);
        read->CopyToTable(record);
    }
    const std::optional<IDesignImportRegistrar::TResult> registered =
        registrar->RegisterImportedDesign(record, file);
    // No result means that no work was registered: m_workNo stays empty and the staged set is
    // dropped.
    if (!registered)
        return TDesignFileResult::Quiet;
    // From here on a failure closes the registered work in UndoRead.
    m_workNo = registered->WorkNo;
    m_host.ProgressStep();
    m_db.CopyWorkRows(staged, m_workNo);
    if (registered->SystemClassChanged)
        RenewNamesCodes();
    m_db.Modified = true;
    m_host.ProgressStep();
    return TDesignFileResult::Done;
}

// Takes back what m_workNo names: for a new work the design is closed in the view, for the other
// kinds the side set is dropped. An empty number means that there is nothing to take back but the
// lock.
void TDesignFileIO::UndoRead(TDesignReadKind kind, const QString &file, bool locked)
{
    try {
        if (!m_workNo.isEmpty()) {
            if (kind == TDesignReadKind::NewWork) {
                m_db.CloseDesign(m_host.TreeView());
                m_host.TreeView().SetDesignLook(false);
                m_db.Modified = false;
            } else {
                TDbTblTool tool(&m_db);
                m_db.DropWorkSet(tool, m_workNo);
                m_db.SchemaChanged();
            }
        }
    } catch (...) {
        // The read's own failure is the one the user sees; this one goes to the log.
        LogCurrentError("undoing a design-file read");
    }
    // Outside the try block, so the lock is given back even when undoing failed.
    if (locked)
        LockZQD().Release(file);
    m_workNo.clear();
}

} // namespace zq
