/*
 * Determines which masters a folder's database holds and writes their names, with an MD5 digest
 * identifying the combination, to an ID file in that folder. FormCreate loads the known master
 * sets and calls Execute, which brackets the work with a marker file that remains when the run
 * fails. OutputTypeID has BuildIdFile fill the shared XML document, takes the digest from it and
 * copies that to the -f file when one is given. Table ages stored with the digest let an unchanged
 * database reuse the earlier file.
 */
#include "tools/dbid/DbIdTool.h"

#include "database/DbZQ.h"
#include "database/MyDb.h"
#include "foundation/Digest.h"
#include "foundation/MessageService.h"
#include "foundation/TextFile.h"
#include "tools/dbid/MasterDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zq::dbid {

namespace {

const QString kTypeID = QStringLiteral("TypeID");
const QString kDatabase = QStringLiteral("Database");
const QString kOptions = QStringLiteral("Options");
const QString kFileDT = QStringLiteral("FileDT");
const QString kID = QStringLiteral("ID");

// Reference numbers of the unit-quantity reference table that mark optional master contents.
struct TOptionCheck
{
    int RefNo;
    const char16_t *Ident;
};
constexpr TOptionCheck kOptionChecks[] = {{31254, u"東北マスタ"}, {50000, u"ヌベラ県図集"}};

QString TableOf(const QString &tableFile)
{
    return QFileInfo(tableFile).completeBaseName();
}

QString Message(const std::exception &e)
{
    const auto *z = dynamic_cast<const EZQError *>(&e);
    return z ? z->Message() : QString::fromLocal8Bit(e.what());
}

} // namespace

// Keeps the low eight bits, which is what a POSIX parent sees of an exit code: -9998 becomes 242
// and -9990 becomes 250.
int PosixExitStatus(int code)
{
    return code & 0xFF;
}

QString UsageText()
{
    return QStringLiteral(
               "使い方: zqdbid -p <マスタデータベースのフォルダ> [-f "
               "<ダイジェストを書き込む既存のファイル>]\n"
               "\n"
               "フォルダのマスタテーブルが持つマスタの組み合わせと、それを識別するダイジェストを\n"
               "<フォルダ>/ADMINIMST.ID に書き込みます。-f "
               "で指定したファイルの内容はダイジェストに\n"
               "置き換わります。スイッチの大文字と小文字は区別しません。\n"
               "\n"
               "データベース: 登録されたSQLiteデータベースのファイルがフォルダにあればそれを、\n"
               "なければフォルダの ZQ.db "
               "を、それもなければ登録されたPostgreSQLデータベースを読みます。\n"
               "\n"
               "テーブルの日時 (FileDT): 前回から変わっていなければ ADMINIMST.ID "
               "をそのまま残します。\n"
               "  SQLite      データベースファイル (と -wal ファイル) の更新日時 "
               "(1970年からのミリ秒)\n"
               "  PostgreSQL  テーブルの内容から求めた値 (行が変わると変わります。\n"
               "              データベースには何も作りません)\n"
               "\n"
               "終了コード:\n"
               "  %1          成功 (ダイジェストを書き込みました)\n"
               "  %2 (-9998)  -p でフォルダが指定されていません\n"
               "  %3 (-9990)  ダイジェストを作成できません、-f のファイルがありません、\n"
               "              または処理中のエラー\n"
               "  %4 (-9999)  処理を始められません (マーカーファイルを作成できません)\n"
               "実行中はプログラムと同じ場所に <プログラム名>.NG "
               "ができ、成功したときだけ削除されます。\n"
               "失敗の理由は標準エラー出力に書きます。\n")
        .arg(PosixExitStatus(kExitOk), 3)
        .arg(PosixExitStatus(kExitNoFolder), 3)
        .arg(PosixExitStatus(kExitNoDigest), 3)
        .arg(PosixExitStatus(kExitEscaped), 3);
}

// Values are not skipped when looking for switches, and a repeated switch takes its last value. A
// switch at the end gets an empty one, so a bare -p is refused by ReadParams.
TParams ParseParams(const QStringList &arguments)
{
    TParams p;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString sw = arguments.at(i).toLower();
        const QString value = i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
        if (sw == QLatin1String("-p"))
            p.Folder = value;
        else if (sw == QLatin1String("-f"))
            p.DigestFile = value;
    }
    return p;
}

QString GetLongFileName(const QString &name)
{
    const QFileInfo info(name);
    if (const QString c = info.canonicalFilePath(); !c.isEmpty())
        return c;
    // The canonical path is empty for a file that does not exist, and the table names need not be
    // files. Resolving the folder instead still gives one path however the folder was written.
    if (const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        !folder.isEmpty())
        return folder + QLatin1Char('/') + info.fileName();
    return name;
}

TFrmMain::TFrmMain(const QString &programPath, const QStringList &arguments)
    : m_programPath(programPath)
    , m_arguments(arguments)
{
}

const QStringList &TFrmMain::TableFiles()
{
    static const QStringList files{QStringLiteral("ADMINIMST.DB"), QStringLiteral("TREEMST.DB"),
                                   QStringLiteral("TANSUREFERMST.DB")};
    return files;
}

// The folder must end in a separator, which ReadParams sees to. Hashing the full path ties the
// name to the place, so an ID file copied to another folder has no matching entries there. The
// prefix keeps the name from starting with a digit, which an XML name may not.
QString TFrmMain::FileEntryName(const QString &folder, const QString &tableFile)
{
    return kID + MD5String(GetLongFileName(folder + tableFile).toUpper()).toUpper();
}

QString TFrmMain::GetMarkerFileName() const
{
    const QFileInfo program(m_programPath);
    return program.absolutePath() + QLatin1Char('/') + program.completeBaseName() +
           QStringLiteral(".NG");
}

void TFrmMain::CreateMarkerFile()
{
    QFile marker(GetMarkerFileName());
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFileError(QStringLiteral("ファイル\"%1\"を作成できません。").arg(marker.fileName()));
}

void TFrmMain::DeleteMarkerFile()
{
    QFile marker(GetMarkerFileName());
    if (marker.exists() && !marker.remove())
        throw EFileError(QStringLiteral("ファイル\"%1\"を削除できません。").arg(marker.fileName()));
}

void TFrmMain::FillMasterSets()
{
    // The master sets the main program offers; their descriptors live as long as the program.
    TDbZQ controller;
    controller.BuildOptionLists();
    m_masterSets.Clear();
    for (const auto &set : controller.MasterOptions)
        m_masterSets.Add(set->Descriptor);
}

int TFrmMain::FormCreate()
{
    // This code stands when loading the master sets or creating the marker throws; later errors
    // are caught in Execute.
    int code = kExitEscaped;
    try {
        FillMasterSets();
        code = Execute();
    } catch (const std::exception &e) {
        m_lastError = Message(e);
    }
    return code;
}

int TFrmMain::Execute()
{
    CreateMarkerFile(); // a failure here escapes the run
    // Once this is set the digest has been written; a failure to delete the marker is then
    // reported but still returns kExitOk.
    bool succeeded = false;
    try {
        if (!ReadParams()) {
            m_lastError = QStringLiteral("-p でマスタデータベースのフォルダを指定してください。");
            return kExitNoFolder;
        }
        if (!OutputTypeID())
            return kExitNoDigest;
        succeeded = true;
        m_lastError.clear();
        DeleteMarkerFile();
        return kExitOk;
    } catch (const std::exception &e) {
        m_lastError = Message(e);
        ShowError(m_lastError);
        return succeeded ? kExitOk : kExitNoDigest;
    }
}

bool TFrmMain::ReadParams()
{
    m_params = ParseParams(m_arguments);
    if (m_params.Folder.trimmed().isEmpty())
        return false;
    m_params.Folder = SetTrailingDelimiter(m_params.Folder, true);
    return true;
}

bool TFrmMain::OutputTypeID()
{
    // BuildIdFile reports failure through an emptied document and not by an exception, so a
    // missing digest is the sign of it, and m_lastError may already hold the reason.
    BuildIdFile();
    const QString digest = m_xml.ReadString(m_xml.FindRoot(), kTypeID).trimmed();
    if (digest.isEmpty()) {
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("識別データを作成できません。");
        return false;
    }
    if (m_params.DigestFile.isEmpty())
        return true;
    // The target must exist beforehand. The ID file is complete by now and stays even when this
    // check fails.
    if (!QFileInfo(m_params.DigestFile).isFile()) {
        m_lastError = QStringLiteral("ファイル\"%1\"がありません。").arg(m_params.DigestFile);
        return false;
    }
    SaveTextFile(m_params.DigestFile, digest);
    return true;
}

bool TFrmMain::Reusable(const std::vector<qint64> &ages)
{
    TXMLNode *root = m_xml.FindRoot();
    if (!root || m_xml.ReadString(root, kTypeID).trimmed().isEmpty())
        return false;
    TXMLNode *entries = m_xml.FindNode(root, {kFileDT});
    for (qsizetype i = 0; i < TableFiles().size(); ++i) {
        const QString name = FileEntryName(m_params.Folder, TableFiles().at(i));
        // A table without an entry reads as 0. The test is for equality, so an older time, as
        // after restoring a backup, also leads to a new file.
        const QString stored = m_xml.ReadString(entries, name, QStringLiteral("0"));
        if (stored.trimmed().toLongLong() != ages[size_t(i)])
            return false;
    }
    return true;
}

void TFrmMain::BuildIdFile()
{
    const QString idFile = m_params.Folder + IdFileName();
    try {
        // Clears what an earlier build left, so that after a failure below an old digest cannot
        // pass for the new one.
        m_xml.ResetDocument();
        TMasterDatabase master(m_params.Folder);
        QStringList tables;
        for (const QString &file : TableFiles())
            tables << TableOf(file);
        // Taken before any statement runs, so that reading the tables is not a change.
        const std::vector<qint64> ages = master.Ages(tables);
        if (QFileInfo::exists(idFile)) {
            m_xml.LoadFromFile(idFile);
            // The loaded document stays in m_xml, where OutputTypeID finds the digest; the file is
            // left untouched.
            if (Reusable(ages))
                return;
        }

        TXMLNode *root = m_xml.NewDocument();
        m_xml.ForceNode(root, {kTypeID});
        TXMLNode *database = m_xml.ForceNode(root, {kDatabase});
        TXMLNode *options = m_xml.ForceNode(root, {kOptions});
        TMyDb &db = master.Db();
        QString idents;
        // The digest depends on the order of the names; unsorted rows could give the same masters
        // different digests.
        const TSqlResult sets =
            db.Run(QStringLiteral("SELECT DISTINCT SYSTEMKUBN, JICHITAICODE FROM TREEMST "
                                  "ORDER BY SYSTEMKUBN, JICHITAICODE"));
        for (const auto &row : sets.Rows) {
            const TSMstOption *set =
                m_masterSets.FindByClassAndCode(row.at(0).toInt(), row.at(1).toString());
            // Pairs without a known master set enter neither the list nor the digest.
            if (!set)
                continue;
            m_xml.AddString(database, set->Descriptor->Ident, kID);
            idents += set->Descriptor->Ident;
        }
        for (const TOptionCheck &check : kOptionChecks) {
            const TSqlResult found =
                db.Run(QStringLiteral("SELECT TANREFNO FROM TANSUREFERMST WHERE TANREFNO = ?"),
                       {check.RefNo});
            if (found.Rows.empty())
                continue;
            const QString ident = QString::fromUtf16(check.Ident);
            m_xml.AddString(options, ident, kID);
            idents += ident;
        }
        // The names are joined without separators, sets first and then options: two sets named X
        // and Y with reference number 31254 present give the MD5 of "XY東北マスタ".
        m_xml.WriteString(root, MD5String(idents).toUpper(), kTypeID);
        TXMLNode *entries = m_xml.ForceNode(root, {kFileDT});
        // These are the ages taken at the start, so a change made while the tables were read shows
        // up as a difference in the next run.
        for (qsizetype i = 0; i < TableFiles().size(); ++i)
            m_xml.WriteInteger(entries, ages[size_t(i)],
                               FileEntryName(m_params.Folder, TableFiles().at(i)));
        m_xml.SaveToFile(idFile);
    } catch (const std::exception &e) {
        // The error goes no further; the empty document tells OutputTypeID. Since saving comes
        // last, a failed query leaves the earlier ID file as it was.
        m_lastError = Message(e);
        m_xml.ResetDocument();
    }
}

} // namespace zq::dbid
