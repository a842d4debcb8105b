// Design files written from a work and read back into new and side works, and the files a
// reader refuses, with what each read leaves behind.
#include "mainwindow/DesignFileIO.h"
#include "ArchiveFixtures.h"
#include "ControllerFixture.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/LockZQD.h"
#include "database/SampleMasters.h"
#include "foundation/Archiver.h"
#include "foundation/Cp932.h"
#include "foundation/TextFile.h"
#include "mainwindow/KEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace zq;

namespace {

// Replaces texts in the manifest of an unpacked design file.
void EditManifest(const QString &folder,
                  const std::vector<std::pair<QByteArray, QByteArray>> &edits)
{
    // Works on the raw bytes, so the CP932 text is never decoded. The edits run in order, each on
    // the result of the one before, and replace every occurrence.
    QFile m(folder + QStringLiteral("/ZQ.TXT"));
    ASSERT_TRUE(m.open(QIODevice::ReadOnly));
    QByteArray bytes = m.readAll();
    m.close();
    for (const auto &[from, to] : edits)
        bytes.replace(from, to);
    // WriteOnly empties the file on opening, so a manifest that became shorter keeps no tail of
    // the old text.
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write(bytes);
}

// Takes the place of the program's window during a read or write: it records the progress, can
// raise an error at a chosen step, and answers the unit sheet question from unitSheetAnswer, where
// nullopt is a cancelled question and not a no.
class FakeHost : public IDesignFileHost
{
public:
    zqtest::FakeTree tree;
    int maximum = -1;
    // Runs on over all reads and writes of a test, as they share one host; a test that counts
    // afresh sets it back to 0.
    int steps = 0;
    int failingStep = -1; // the step that raises an error
    std::optional<bool> unitSheetAnswer = false;
    int unitSheetQuestions = 0;
    void SetProgressMaximum(int m) override { maximum = m; }
    void ProgressStep() override
    {
        // Counted up before the comparison, so failingStep 1 raises on the very first step, and
        // the default of -1 is never reached.
        if (++steps == failingStep)
            throw EZQError(QStringLiteral("中断しました。"));
    }
    IDesignTreeView &TreeView() override { return tree; }
    std::optional<bool> AskUnitSheetsAsPriceSheets() override
    {
        ++unitSheetQuestions;
        return unitSheetAnswer;
    }
};

// Registers the file's design as the registration form's import action does: the current work
// closed, a new work of the user with its tables, the attribute record from the file.
class FakeRegistrar : public IDesignImportRegistrar
{
public:
    FakeRegistrar(TDbZQ &db, IDesignTreeView &tree)
        : m_db(db)
        , m_tree(tree)
    {
    }
    // When set, the registration returns nullopt before it touches the database. The code is noted
    // first, so a test can tell a refused registration from one that was never asked for.
    bool refuse = false;
    QString fileCode;
    std::optional<TResult> RegisterImportedDesign(TTblATW &record, const QString &) override
    {
        fileCode = record.GetString(atwKojiCode);
        if (refuse)
            return std::nullopt;
        // The old work is closed before the new one is entered; from CreateWorkTables on, the code
        // relies on WorkId() naming the new work.
        m_db.CloseDesign(m_tree);
        m_db.TblCTD->AddWork(m_db.UserId, 1, fileCode);
        if (!m_db.CreateWorkTables())
            return std::nullopt;
        TTblATW atw(&m_db);
        atw.DeclareWork(m_db.WorkId());
        atw.Open();
        atw.Append();
        // Fields are copied by position, which holds because source and target are both TTblATW.
        for (int i = 0; i < atw.FieldCount(); ++i)
            atw.SetVariant(i, record.GetVariant(i));
        atw.Post();
        return TResult{m_db.WorkId(), false};
    }

private:
    TDbZQ &m_db;
    IDesignTreeView &m_tree;
};

// Adds to the open work the means to see what a read or write left behind: the rows of a work's
// tables, whether a table exists, what lies in the work folder, and the message of a refused read.
class DesignFileIOTest : public zqtest::OpenWorkTest
{
protected:
    // Live rows of a work table, every field but the placeholder and DELCOUNT, in key order;
    // read, as every table here, through the controller's connection, whose own the side sets
    // are.
    template <class T> QStringList Rows(const QString &workNo)
    {
        T t(&db);
        t.DeclareWork(workNo);
        // The marker row keeps a missing table apart from an empty one, which gives an empty list.
        if (t.IndexInDatabase() < 0)
            return {QStringLiteral("<no table>")};
        t.Open();
        t.SelectIndex(0);
        // Negative for a table without DELCOUNT; then every row counts as live and no field is
        // left out below.
        const int del = t.IndexOfField(QStringLiteral("DELCOUNT"));
        QStringList rows;
        for (t.First(); !t.Eof(); t.Next()) {
            if (del >= 0 && t.GetInteger(del) != 0)
                continue;
            QStringList fields;
            for (int i = 1; i < t.FieldCount(); ++i)
                if (i != del)
                    fields << t.GetVariant(i).toString();
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }
    template <class T> bool Exists(const QString &workNo)
    {
        T t(&db);
        t.DeclareWork(workNo);
        return t.IndexInDatabase() >= 0;
    }
    QStringList TempLeft()
    {
        // Hidden entries are listed too, so that a temporary file with a leading dot is also
        // noticed.
        return QDir(GetWorkFolder())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // Gives the message of the EZQError, or an empty text when the read succeeds, so comparing
    // with an expected message also catches a file that was wrongly accepted. Every call reads
    // with a new TDesignFileIO.
    QString ReadFailure(TDesignReadKind kind, IDesignImportRegistrar *registrar = nullptr)
    {
        try {
            TDesignFileIO(db, host).Read(file, kind, registrar);
        } catch (const EZQError &e) {
            return e.Message();
        }
        return {};
    }
    // Unpacks the written file, lets Change edit the folder and packs it again.
    template <class F> void Repack(F &&change, const QString &password = DesignFilePassword())
    {
        // Unpacking uses the regular password whatever the caller passes; the password argument is
        // only for packing again. A file repacked under another password can therefore not go
        // through here a second time.
        QTemporaryDir work;
        TArchiver archiver;
        archiver.Password = DesignFilePassword();
        ASSERT_EQ(archiver.Extract(file, work.path()), kArcOk);
        change(work.path());
        // Removed first, so that nothing of the old archive can stay in the new one.
        QFile::remove(file);
        archiver.Password = password;
        ASSERT_EQ(archiver.Pack(work.path(), file), kArcOk);
    }

    FakeHost host;
};

// Follows one file all the way round: written, unpacked to check the manifest, looked up in the
// attribute and control records, then read into two side works whose rows are compared with those
// of the work it came from.
TEST_P(DesignFileIOTest, WrittenFileReadsBackIntoTheReferenceWork)
{
    const QString work = db.WorkId();
    TDesignFileIO(db, host).Write(file);
    // One step more than there are table files: 13 files give 14 here, as 12 give 13 and 6 give 7
    // in the tests of older versions below.
    EXPECT_EQ(host.maximum, 14);
    EXPECT_EQ(host.steps, 14);
    EXPECT_TRUE(host.tree.calls.contains(QStringLiteral("save")));

    QTemporaryDir unpacked;
    TArchiver archiver;
    archiver.Password = DesignFilePassword();
    ASSERT_EQ(archiver.Extract(file, unpacked.path()), kArcOk);
    QFile manifest(unpacked.filePath(QStringLiteral("ZQ.TXT")));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    const QStringList lines = Cp932Decode(manifest.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0), QStringLiteral("ZQ System Export Version 2024.01"));
    EXPECT_EQ(lines.value(1), QStringLiteral("K1"));
    EXPECT_EQ(lines.value(2), QStringLiteral("河川改修"));
    EXPECT_EQ(lines.mid(3, 13).join(QLatin1Char(' ')),
              QStringLiteral("ATW.XML TRW.XML SLW.XML CLW.XML TLW.XML FGW.XML AHW.XML EXW.XML "
                             "ULW.XML FCW.XML LIW.XML KRW.XML YLW.XML"));
    EXPECT_TRUE(TempLeft().isEmpty()) << TempLeft().join(QLatin1Char(' ')).toStdString();

    // The work remembers the file, the control record the design.
    TTblATW atw(&Db());
    atw.DeclareWork(work);
    atw.Open();
    atw.First();
    atw.ReadRecord();
    EXPECT_EQ(TLockZQD::ImpExpFileName(atw), file);
    TTblCTD ctd(&Db());
    ctd.Open();
    ASSERT_TRUE(ctd.FindUserWork(db.UserId));
    EXPECT_EQ(ctd.GetSmallint(TTblCTD::fDataId), 1);
    EXPECT_EQ(ctd.GetString(TTblCTD::fKojiCode), QStringLiteral("K1"));

    host.steps = 0;
    TDesignFileIO reader(db, host);
    EXPECT_EQ(reader.Read(file, TDesignReadKind::ReferenceWork), TDesignFileResult::Done);
    // The side work's number is that of the open work with a suffix, so the reference set stands
    // beside the open work and does not replace it.
    EXPECT_EQ(reader.ReadWorkNo(), work + kWorkRefSuffix);
    EXPECT_EQ(host.maximum, 14);
    EXPECT_EQ(Rows<TTblTRW>(reader.ReadWorkNo()), Rows<TTblTRW>(work));
    EXPECT_EQ(Rows<TTblSLW>(reader.ReadWorkNo()), Rows<TTblSLW>(work));
    EXPECT_EQ(Rows<TTblATW>(reader.ReadWorkNo()), Rows<TTblATW>(work));
    // Without this, the comparison of the tree rows above could pass on two empty lists.
    EXPECT_EQ(Rows<TTblTRW>(work).size(), 1);
    EXPECT_TRUE(TempLeft().isEmpty());

    // A section read fills only the attribute, tree and sheet tables of its own side work.
    EXPECT_EQ(reader.Read(file, TDesignReadKind::SectionWork), TDesignFileResult::Done);
    // ReadWorkNo() belongs to the latest read: the same reader named the reference work before and
    // names the import work now.
    EXPECT_EQ(reader.ReadWorkNo(), work + kWorkImportSuffix);
    EXPECT_EQ(Rows<TTblSLW>(reader.ReadWorkNo()), Rows<TTblSLW>(work));
}

// The table files go straight into the design file: a save that fails after any of them keeps
// the old file as it was and leaves no file beside it or in the work folder.
TEST_P(DesignFileIOTest, ASaveFailingPartWayKeepsTheOldFileAndLeavesNoTemporaryFiles)
{
    TDesignFileIO(db, host).Write(file);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray old = saved.readAll();
    saved.close();
    const QDir folder = QFileInfo(file).dir();
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden); // with its lock
    // The first step, one in the middle and the last but one of the 14.
    for (const int step : {1, 4, 13}) {
        SCOPED_TRACE(step);
        // The step to fail at is compared for equality with the running count. The first write
        // left it at 14, so without the reset the next step would be 15 and none of these would
        // ever be hit.
        host.steps = 0;
        host.failingStep = step;
        EXPECT_THROW(TDesignFileIO(db, host).Write(file), EZQError);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), old);
        // Closed in each pass, as a QFile that is still open cannot be opened again.
        saved.close();
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), files);
        EXPECT_EQ(TempLeft(), QStringList());
    }
}

TEST_P(DesignFileIOTest, NewWorkReadRegistersThroughTheFormAndQuietEndLeavesNothing)
{
    TDesignFileIO(db, host).Write(file);
    // Taken before the read, since a successful one replaces the current work and WorkId() then
    // names another.
    const QStringList tree = Rows<TTblTRW>(db.WorkId());
    // The write leaves the file locked. Released here, so that the lock file looked for below
    // could only come from the read.
    LockZQD().Release(file);

    FakeRegistrar registrar(db, host.tree);
    registrar.refuse = true;
    // A registration that returns nullopt ends the read as Quiet, without an exception. The code
    // noted by the registrar shows that it was asked, and with the record from the file.
    EXPECT_EQ(TDesignFileIO(db, host).Read(file, TDesignReadKind::NewWork, &registrar),
              TDesignFileResult::Quiet);
    EXPECT_EQ(registrar.fileCode, QStringLiteral("K1"));
    EXPECT_FALSE(QFileInfo::exists(TLockZQD::LockFileName(file)));

    registrar.refuse = false;
    TDesignFileIO reader(db, host);
    EXPECT_EQ(reader.Read(file, TDesignReadKind::NewWork, &registrar), TDesignFileResult::Done);
    // A NewWork read ends in the current work itself, here the one the registrar has just made,
    // and not in a side work.
    EXPECT_EQ(reader.ReadWorkNo(), db.WorkId());
    EXPECT_EQ(Rows<TTblTRW>(db.WorkId()), tree);
    EXPECT_TRUE(db.Modified);
    EXPECT_TRUE(TempLeft().isEmpty());
}

TEST_P(DesignFileIOTest, ReferenceReadFailingAmongItsTablesLeavesNoHalfSet)
{
    TDesignFileIO(db, host).Write(file);
    const QString side = db.WorkId() + kWorkRefSuffix;
    // A complete read comes first, so that the failing one meets an existing reference set and the
    // checks below also cover the removal of that older set.
    ASSERT_EQ(TDesignFileIO(db, host).Read(file, TDesignReadKind::ReferenceWork),
              TDesignFileResult::Done);
    const QStringList tree = Rows<TTblTRW>(side);
    ASSERT_EQ(tree.size(), 1);
    // Repack replaces the design file, so its bytes are kept here for the last part of the test.
    QByteArray good;
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        good = f.readAll();
    }
    // The attribute and tree tables read, the sheet table does not.
    Repack([](const QString &folder) {
        QFile f(folder + QStringLiteral("/SLW.XML"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The text stops inside a tag, so no XML parser can read it to the end.
        f.write("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<ROOT><ROW><broken");
    });
    // What follows << is evaluated only when the check fails, so a passing test does not read a
    // second time.
    EXPECT_TRUE(ReadFailure(TDesignReadKind::ReferenceWork).contains(QStringLiteral("SLW")))
        << ReadFailure(TDesignReadKind::ReferenceWork).toStdString();
    // Neither the earlier set nor part of the new one is left.
    EXPECT_FALSE(Exists<TTblATW>(side));
    EXPECT_FALSE(Exists<TTblTRW>(side));
    EXPECT_FALSE(Exists<TTblSLW>(side));
    // Listed after the broken SLW.XML in the manifest; tables behind the point of failure have to
    // go as well.
    EXPECT_FALSE(Exists<TTblCLW>(side));
    EXPECT_TRUE(TempLeft().isEmpty()) << TempLeft().join(QLatin1Char(' ')).toStdString();

    // The database goes on as before: the good file reads again in full.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(good);
    }
    ASSERT_EQ(TDesignFileIO(db, host).Read(file, TDesignReadKind::ReferenceWork),
              TDesignFileResult::Done);
    EXPECT_EQ(Rows<TTblTRW>(side), tree);
    EXPECT_EQ(Rows<TTblSLW>(side), Rows<TTblSLW>(db.WorkId()));
}

// Every case damages a fresh copy of one good file, and the read must then fail with exactly the
// message given. No reference read succeeds in this test, so a side table found afterwards was
// made by a refused read.
TEST_P(DesignFileIOTest, RefusedFilesLeaveNoWorkNoTablesNoTemporaryFiles)
{
    TDesignFileIO(db, host).Write(file);
    const QString side = db.WorkId() + kWorkRefSuffix;
    const QString damaged = DesignFileDamagedMessage();
    const struct
    {
        const char *name;
        // Run in the loop below, after the good bytes are back in place; the messages, in
        // contrast, are built together with this table.
        std::function<void()> make;
        QString message;
    } cases[] = {
        {"other password", [&] { Repack([](const QString &) {}, QStringLiteral("other")); },
         damaged + QStringLiteral("($8103)\r\n\r\nファイル：") + file +
             QStringLiteral("\r\nパスワードが合わないため展開できません。"
                            "このシステムの設定で書き込まれたファイルではありません。")},
        {"unknown version",
         [&] {
             // Only the version in the manifest's first line changes; the table files stay as they
             // are, so the refusal comes from the version and the message quotes that line.
             Repack([](const QString &folder) { EditManifest(folder, {{"2024.01", "2099.01"}}); });
         },
         DesignFileMessage(
             DesignFileKindMessage(QStringLiteral("ZQ System Export Version 2099.01")), file,
             QStringLiteral("目録の1行目が、このシステムの知っている版ではありません。"))},
        {"missing table file",
         [&] {
             // The manifest still lists 13 names, yet the message speaks of 12: a listed name
             // whose file is absent is not counted, and 12 does not fit version 2024.01.
             Repack(
                 [](const QString &folder) { QFile::remove(folder + QStringLiteral("/CLW.XML")); });
         },
         DesignFileMessage(damaged, file,
                           QStringLiteral("目録にあるテーブルファイルの数（12）が、"
                                          "版2024.01の数に合いません。"))},
        {"entry outside the folder",
         [&] {
             Repack([](const QString &folder) {
                 QDir().mkpath(folder + QStringLiteral("/x/y"));
                 QFile f(folder + QStringLiteral("/x/y/z"));
                 f.open(QIODevice::WriteOnly);
             });
             // Rename the entry "x/y/z" to "../y/z" inside the archive bytes: same length.
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             QByteArray bytes = f.readAll();
             // Both texts are 5 bytes long, so every offset and name length stored in the archive
             // still holds. All occurrences are replaced, so the name changes wherever the archive
             // repeats it.
             bytes.replace("x/y/z", "../yz");
             // readAll() left the position at the end; without the seek the changed bytes would be
             // appended to the old ones.
             f.seek(0);
             f.write(bytes);
         },
         DesignFileMessage(damaged + QStringLiteral("($8100)"), file,
                           ArchiverCauseText(kArcUnsafeEntry, QStringLiteral("../yz")))},
        {"entry deeper than a design holds",
         [&] {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // 2000 folders of 2 bytes each and the 6 bytes of ZQ.TXT make a name of 4006 bytes.
             // The content is a single byte, so it is the name that gets the entry refused.
             f.write(zqtest::StoredZip({{QByteArray("d/").repeated(2000) + "ZQ.TXT", "x"}}));
         },
         DesignFileMessage(
             damaged + QStringLiteral("($8100)"), file,
             ArchiverCauseText(kArcUnsafeEntry, QString(QStringLiteral("d/").repeated(2000) +
                                                        QStringLiteral("ZQ.TXT"))))},
        {"entry larger than a design holds",
         [&] {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // The content is 7 bytes, but the entry gives its size as 1 << 30, that is 1073741824
             // bytes. The refusal can thus be tested without a file of that size.
             f.write(zqtest::StoredZip({{"TRW.XML", "<ROOT/>", false, qint64(1) << 30}}));
         },
         DesignFileMessage(damaged + QStringLiteral("($8101)"), file,
                           ArchiverCauseText(kArcTooLarge, QString()))},
        {"archive cut inside the data of a table file",
         [&] {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             const QByteArray bytes = f.readAll();
             // Takes the stretch from behind the first SLW.XML, 7 characters long, to the first
             // CLW.XML, which relies on the two entries following each other in the archive. With
             // from 1000 and to 1400 the file is cut at 1200. A stretch of over 100 bytes keeps
             // the cut at least 50 bytes away from both names, and so within the data.
             const qsizetype from = bytes.indexOf("SLW.XML") + 7;
             const qsizetype to = bytes.indexOf("CLW.XML");
             ASSERT_GT(to - from, 100);
             ASSERT_TRUE(f.resize((from + to) / 2));
         },
         // Not another password: the right one, on a file that has lost its end.
         DesignFileMessage(damaged + QStringLiteral("($8102)"), file,
                           QStringLiteral("書庫の構造が壊れています。"))},
        {"not an archive",
         [&] {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("this is no design file");
         },
         DesignFileMessage(damaged + QStringLiteral("($8029)"), file,
                           QStringLiteral("ZIP形式の書庫でもLHA形式の書庫でもありません。"))},
    };
    QByteArray good;
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        good = f.readAll();
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // WriteOnly drops the damage of the case before, and the end of this block closes the
            // file, so the bytes are on disk before the case opens it itself.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(good);
        }
        c.make();
        EXPECT_EQ(ReadFailure(TDesignReadKind::ReferenceWork), c.message);
        EXPECT_FALSE(Exists<TTblTRW>(side));
        EXPECT_FALSE(Exists<TTblATW>(side));
        EXPECT_TRUE(TempLeft().isEmpty()) << TempLeft().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_P(DesignFileIOTest, CancelledUnitSheetQuestionRemovesTheHalfMadeWork)
{
    {
        // Gives the design a unit sheet with the code CUU01 before it is written, so the file
        // holds one for the question to be about. The block ends the table object before the write
        // begins.
        TTblSLW slw(&Db());
        slw.DeclareWork(db.WorkId());
        slw.Open();
        AppendRow(slw, {QStringLiteral("K1"),
                        9,
                        0,
                        1,
                        9,
                        0,
                        0,
                        {},
                        QStringLiteral("CUU01"),
                        QStringLiteral("旧単位数量")});
    }
    TDesignFileIO(db, host).Write(file);
    LockZQD().Release(file);
    // The same file as an older version wrote it: no table of unit prices yet.
    Repack([](const QString &folder) {
        // Version and list must change together, as the number of table files is checked against
        // the version. YLW.XML itself stays in the archive but is no longer listed.
        EditManifest(folder, {{"2024.01", "2017.00"}, {"YLW.XML\r\n", ""}});
    });
    FakeRegistrar registrar(db, host.tree);
    // The question is cancelled, which ends the import with an error; false would be an answer.
    host.unitSheetAnswer = std::nullopt;
    const QString work = db.WorkId();
    const QStringList sheets = Rows<TTblSLW>(work);
    // Cleared, so that the check after the failed read shows whether the read has set it.
    db.Modified = false;
    EXPECT_EQ(ReadFailure(TDesignReadKind::NewWork, &registrar),
              QStringLiteral("インポート処理を中断しました。"));
    EXPECT_EQ(host.unitSheetQuestions, 1);
    // 12 table files are still listed, and one step more makes 13.
    EXPECT_EQ(host.maximum, 13);
    // The question comes before the registration: the user keeps the work they had.
    EXPECT_TRUE(registrar.fileCode.isEmpty());
    TTblCTD ctd(&Db());
    ctd.Open();
    // The user's control record must still be there: a work that had been closed for the import
    // would show here or in WorkId().
    ASSERT_TRUE(ctd.FindUserWork(db.UserId));
    EXPECT_EQ(db.WorkId(), work);
    EXPECT_EQ(Rows<TTblSLW>(work), sheets);
    EXPECT_FALSE(db.Modified);
    EXPECT_FALSE(QFileInfo::exists(TLockZQD::LockFileName(file)));
    EXPECT_TRUE(TempLeft().isEmpty());
}

TEST_P(DesignFileIOTest, ABadTableFileLeavesTheCurrentWorkAndNamesTheUsersFile)
{
    TDesignFileIO(db, host).Write(file);
    LockZQD().Release(file);
    const QString work = db.WorkId();
    const QStringList tree = Rows<TTblTRW>(work);
    QByteArray good;
    Repack([&](const QString &folder) {
        QFile f(folder + QStringLiteral("/TRW.XML"));
        // The good text is kept for the second half of the test. resize(0) also moves the position
        // back to the start, as it lay beyond the new end, so the write needs no seek.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        good = f.readAll();
        f.resize(0);
        // The first row is complete and the fault comes after it, so the importer may already hold
        // a row when the parser gives up.
        f.write("<?xml version=\"1.0\"?><ROOT><DATA><TREENO>1</TREENO></DATA>garbage<");
    });
    FakeRegistrar registrar(db, host.tree);
    const QString message = ReadFailure(TDesignReadKind::NewWork, &registrar);
    EXPECT_TRUE(message.startsWith(QStringLiteral("ツリーテーブルのインポートエラー")))
        << message.toStdString();
    // The user knows only the design file, so the message has to name it and the table file within
    // it. The path of the unpacked copy in the work folder would mean nothing to them.
    EXPECT_TRUE(message.contains(QStringLiteral("河川改修.zqd の中の TRW.XML")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(GetWorkFolder())) << message.toStdString();
    // Still empty, so the registrar was not called: the table files are read before the
    // registration, and a bad one cannot cost the user the current work.
    EXPECT_TRUE(registrar.fileCode.isEmpty());
    EXPECT_EQ(db.WorkId(), work);
    EXPECT_EQ(Rows<TTblTRW>(work), tree);
    // The number under which the tables stand until the registration: ZQD and the transfer suffix
    // without its first two characters. That set must be gone after a failure, and at the end of
    // the test after a success too.
    EXPECT_FALSE(Exists<TTblTRW>(QStringLiteral("ZQD") + db.TransferSuffix().mid(2)));
    EXPECT_FALSE(QFileInfo::exists(TLockZQD::LockFileName(file)));
    EXPECT_TRUE(TempLeft().isEmpty());

    // Read whole, the same file replaces the work by its own.
    Repack([&](const QString &folder) {
        QFile f(folder + QStringLiteral("/TRW.XML"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(good);
    });
    TDesignFileIO reader(db, host);
    ASSERT_EQ(reader.Read(file, TDesignReadKind::NewWork, &registrar), TDesignFileResult::Done);
    EXPECT_EQ(registrar.fileCode, QStringLiteral("K1"));
    // Compared with the rows taken at the start and under the reader's work number, since the
    // registration has closed the old work in the meantime.
    EXPECT_EQ(Rows<TTblTRW>(reader.ReadWorkNo()), tree);
    EXPECT_FALSE(Exists<TTblTRW>(QStringLiteral("ZQD") + db.TransferSuffix().mid(2)));
}

TEST_P(DesignFileIOTest, ACodeLongerThanADesignHoldsIsRefusedNotCut)
{
    TDesignFileIO(db, host).Write(file);
    LockZQD().Release(file);
    const QString work = db.WorkId();
    Repack([](const QString &folder) {
        // The line ends on both sides limit the edit to a line that is exactly K1. Only the
        // manifest is changed, yet the message names KOJICODE of the attribute table: the
        // manifest's code goes into that field, where 40 bytes exceed the 13 it holds.
        EditManifest(folder, {{"\r\nK1\r\n", "\r\n" + QByteArray(40, 'K') + "\r\n"}});
    });
    FakeRegistrar registrar(db, host.tree);
    EXPECT_EQ(
        ReadFailure(TDesignReadKind::NewWork, &registrar),
        DesignFileMessage(DesignFileDamagedMessage(), file,
                          QStringLiteral("条件テーブルの「KOJICODE」が長すぎます（13バイトまで"
                                         "のところ、40バイトあります）。")));
    EXPECT_TRUE(registrar.fileCode.isEmpty());
    EXPECT_EQ(db.WorkId(), work);
}

TEST_P(DesignFileIOTest, FileNamesWithBackslashesAndEntryNamesInUtf8ReadBack)
{
    // A backslash is part of a file name on Linux.
    const QString backslash = dir.filePath(QStringLiteral("河川\\改修.zqd"));
    TDesignFileIO(db, host).Write(backslash);
    const QStringList tree = Rows<TTblTRW>(db.WorkId());
    TDesignFileIO reader(db, host);
    ASSERT_EQ(reader.Read(backslash, TDesignReadKind::ReferenceWork), TDesignFileResult::Done);
    EXPECT_EQ(Rows<TTblTRW>(reader.ReadWorkNo()), tree);
    LockZQD().Release(backslash);

    // Repacked by a tool that writes UTF-8 names without their flag, the manifest under the
    // design file's own name.
    TDesignFileIO(db, host).Write(file);
    QTemporaryDir unpacked;
    TArchiver archiver;
    archiver.Password = DesignFilePassword();
    ASSERT_EQ(archiver.Extract(file, unpacked.path()), kArcOk);
    // The manifest no longer has its usual name, so the reader has to find it by the name of the
    // design file.
    QFile::rename(unpacked.filePath(QStringLiteral("ZQ.TXT")),
                  unpacked.filePath(QFileInfo(file).fileName()));
    std::vector<zqtest::ZipMember> members;
    QDirIterator it(unpacked.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The names are stored relative to the unpacked folder, as UTF-8 and with the flag off.
        // Taken as CP932, the bytes of 河川改修.zqd would give a different name, and the manifest
        // would not match the design file.
        members.push_back(
            {QDir(unpacked.path()).relativeFilePath(f.fileName()).toUtf8(), f.readAll(), false});
    }
    {
        // The block closes the file, so the whole archive is on disk before the read.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(zqtest::StoredZip(members));
    }
    ASSERT_EQ(reader.Read(file, TDesignReadKind::ReferenceWork), TDesignFileResult::Done)
        << Shown();
    EXPECT_EQ(Rows<TTblTRW>(reader.ReadWorkNo()), tree);
}

TEST_P(DesignFileIOTest, SaveDialogStartsAtTheLastFileOrTheDesignsName)
{
    TTblATW atw(&Db());
    atw.DeclareWork(db.WorkId());
    atw.Open();
    // Reads the record again on every call, because the edit and the write below change it between
    // the proposals.
    const auto propose = [&] {
        atw.First();
        atw.ReadRecord();
        return ProposeDesignFile(atw, QStringLiteral("/docs"));
    };
    // No file is remembered yet, so the given folder is used, with a name made of the design's
    // name and its code in brackets.
    TProposedDesignFile p = propose();
    EXPECT_EQ(p.Folder, QStringLiteral("/docs"));
    EXPECT_EQ(p.BaseName, QStringLiteral("河川改修(K1)"));
    EXPECT_FALSE(p.CharactersReplaced);

    atw.First();
    atw.Edit();
    atw.SetString(atwKojiCode, QStringLiteral("K.1"));
    atw.SetString(atw.IndexOfField(QStringLiteral("KOJINAME")), QStringLiteral("A/B:C"));
    atw.Post();
    p = propose();
    // The slash, the colon and the dot in the code K.1 each become their full-width form; the
    // brackets are put in by the proposal and stay as they are.
    EXPECT_EQ(p.BaseName, QStringLiteral("A／B：C(K．1)"));
    EXPECT_TRUE(p.CharactersReplaced);
    EXPECT_EQ(DesignFileNameCharsMessage(),
              QStringLiteral("ファイル名に使用出来ない文字が含まれています。\r\n"
                             "「\\/:.;*?\"<>|」の文字は、全角に変換します。"));

    // The write stores the file's path in the attribute record. From then on its folder and its
    // name without the ending are proposed, ahead of the design's name, which is now A/B:C.
    TDesignFileIO(db, host).Write(file);
    p = propose();
    EXPECT_EQ(p.Folder, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(p.BaseName, QStringLiteral("河川改修"));
}

TEST_P(DesignFileIOTest, ANameCp932LacksIsKeptInTheTablesAndReportedOnce)
{
    const QString name = QStringLiteral("𠮷野川改修");
    {
        TTblATW atw(&Db());
        atw.DeclareWork(db.WorkId());
        atw.Open();
        atw.First();
        atw.Edit();
        atw.SetString(atw.IndexOfField(QStringLiteral("KOJINAME")), name);
        atw.Post();
    }
    TDesignFileIO(db, host).Write(file);
    // The manifest is CP932 and has no place for 𠮷, so the write reports the character, and just
    // once although the name also goes into the table file.
    ASSERT_EQ(script->shown.size(), 1u) << Shown();
    EXPECT_TRUE(script->shown[0].text.contains(QStringLiteral("𠮷"))) << Shown();
    TDesignFileIO reader(db, host);
    ASSERT_EQ(reader.Read(file, TDesignReadKind::ReferenceWork), TDesignFileResult::Done);
    // Opened through db and not Db(), as the side sets belong to the controller's connection. The
    // full name can only have come from the table file, not from the manifest.
    TTblATW atw(&db);
    atw.DeclareWork(reader.ReadWorkNo());
    atw.Open();
    atw.First();
    EXPECT_EQ(atw.GetString(atw.IndexOfField(QStringLiteral("KOJINAME"))), name);
}

TEST_P(DesignFileIOTest, OldLhaFileIsReadThroughTheConversions)
{
    // A design as version 2.10 wrote it: CSV table files in an LHA archive without a password.
    // Its conversions read the masters.
    CreateMasterSchema(Db());
    // The literals are UTF-8 in the source, while the old files hold CP932.
    const auto cp932 = [](const char *text) { return Cp932Encode(QString::fromUtf8(text)); };
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // CLW, FGW and AHW are empty files, that is tables without rows, but they are listed and
        // counted: 6 table files and one step more give the maximum of 7 checked below.
        out.write(zqtest::LhaArchive({
            {"ZQ.TXT", cp932("ZQ System Export Version 2.10.00\r\nK21\r\n旧道路\r\n"
                             "ATW.CSV\r\nTRW.CSV\r\nSLW.CSV\r\nCLW.CSV\r\nFGW.CSV\r\nAHW.CSV\r\n")},
            {"ATW.CSV",
             cp932("K21,旧道路,設計事務所,D01,道路改良,G1,県,市,課,土木事務所,19990401,90,"
                   "属性,摘要,19990301,19990302,0,u1,3\r\n")},
            {"TRW.CSV", cp932("1,0,0,0,1,,D0100,土工,,式,,0,1,0,1,0,,,,\r\n"
                              "2,0,1,0,1,,D0110,掘削工,,m3,,0,100,0,100,0,,,,\r\n")},
            {"SLW.CSV", cp932("11,2,G,2,一般,,0,,0,\r\n")},
            {"CLW.CSV", ""},
            {"FGW.CSV", ""},
            {"AHW.CSV", ""},
        }));
    }
    TDesignFileIO reader(db, host);
    ASSERT_EQ(reader.Read(file, TDesignReadKind::ReferenceWork), TDesignFileResult::Done);
    // The digits of 2.10.00 are taken over as hexadecimal ones: 2, 10 and 00 give 0x21000, not
    // 0x20A00.
    EXPECT_EQ(reader.ReadVersion().Number, 0x21000u);
    EXPECT_EQ(host.maximum, 7);
    TTblATW atw(&db);
    atw.DeclareWork(reader.ReadWorkNo());
    atw.Open();
    atw.First();
    EXPECT_EQ(atw.GetString(atwKojiCode), QStringLiteral("K21"));
    const QStringList tree = Rows<TTblTRW>(reader.ReadWorkNo());
    // Looked up by its text and not by comparing all rows, since the conversion can add nodes of
    // its own, as 道路改良 in the design202 case below.
    EXPECT_TRUE(tree.join(QLatin1Char(' ')).contains(QStringLiteral("掘削工")))
        << tree.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(TempLeft().isEmpty());
}

// Design files of older forms, built by hand and kept under fixtures/: packed as the system
// packs them, read whole into a new work through the registration form's import action (no
// form shown) and checked by SQL.
class OldDesignFileTest : public DesignFileIOTest
{
protected:
    void SetUp() override
    {
        // The base class has to come first, as it provides the database in which the masters are
        // then created.
        DesignFileIOTest::SetUp();
        CreateMasterSchema(Db());
    }
    // Packs a fixture folder into a design file of the given name in the test's folder.
    QString Pack(const char *fixture, const char *name)
    {
        const QString folder = QStringLiteral(ZQ_SOURCE_DIR "/tests/mainwindow/fixtures/") +
                               QString::fromLatin1(fixture);
        // The name is part of the test: the oldest files find their tables by it.
        const QString path = dir.filePath(QString::fromLatin1(name));
        TArchiver archiver;
        archiver.Password = DesignFilePassword();
        // EXPECT and not ASSERT, as ASSERT can only be used in functions that return void.
        EXPECT_EQ(archiver.Pack(folder, path), kArcOk) << fixture;
        return path;
    }
    template <class T> QString Table(const QString &workNo)
    {
        T t(&Db());
        t.DeclareWork(workNo);
        return t.TableName();
    }
    // One text per row, the cells joined by a bar. A null cell becomes empty, as does an empty
    // one, which is why K202|旧道路||道路改良 has two bars in a row.
    QStringList Sql(const QString &sql)
    {
        QStringList out;
        for (const std::vector<QVariant> &row : Db().Run(sql).Rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_P(OldDesignFileTest, CsvFormsWithSideFilesReadWholeIntoANewWork)
{
    const struct
    {
        const char *fixture, *name;
        // KOJICODE|KOJINAME|KOJIJIGOCODE|KOJIKUBNNAME: the manifest's code wins
        QString attributes;
        // Live nodes by number, level|name|HONFUTAIKUBN; the oldest files' nodes go under the
        // construction class of the attribute record.
        QStringList tree;
        QString treeSideText; // what the first node's side file brought
        QString figure;       // the figure whose object came from its side file
        QString attachment;   // name and text of the attachment
    } cases[] = {
        {"design503",
         "護岸.zqd",
         QStringLiteral("K503|護岸改修|R02|一般"),
         {QStringLiteral("0|河川改修|11"), QStringLiteral("1|護岸工|0")},
         QStringLiteral("%utc=式"),
         QStringLiteral("3"),
         QStringLiteral("別紙一|一行目\r\n二行目\r\n")},
        {"design202",
         "OLD202.zqd",
         QStringLiteral("K202|旧道路||道路改良"),
         {QStringLiteral("2|土工|0"), QStringLiteral("3|掘削工|0"), QStringLiteral("1|道路改良|0")},
         QStringLiteral("単位"),
         QStringLiteral("7"),
         QStringLiteral("別紙1|一")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString path = Pack(c.fixture, c.name);
        TKEntryImportRegistrar registrar(db, host.tree, false);
        TDesignFileIO reader(db, host);
        ASSERT_EQ(reader.Read(path, TDesignReadKind::NewWork, &registrar), TDesignFileResult::Done)
            << Shown();
        LockZQD().Release(path);
        const QString w = reader.ReadWorkNo();
        EXPECT_EQ(
            Sql(QStringLiteral("SELECT KOJICODE, KOJINAME, KOJIJIGOCODE, KOJIKUBNNAME FROM ") +
                Table<TTblATW>(w)),
            QStringList{c.attributes});
        // The order is that of the node numbers, not of the tree: in design202 道路改良 comes last
        // because it is added behind the file's own two nodes, although at level 1 it stands above
        // them.
        const QStringList tree =
            Sql(QStringLiteral("SELECT TREELEVEL, MSYONAME, HONFUTAIKUBN FROM ") +
                Table<TTblTRW>(w) + QStringLiteral(" WHERE DELCOUNT = 0 ORDER BY TREENO"));
        EXPECT_EQ(tree, c.tree);
        const QStringList docs = Sql(QStringLiteral("SELECT TREESANSIKI FROM ") +
                                     Table<TTblTRW>(w) + QStringLiteral(" WHERE TREENO = 1"));
        ASSERT_EQ(docs.size(), 1);
        EXPECT_TRUE(docs[0].contains(c.treeSideText)) << docs[0].toStdString();
        // Picks the figures that have an object. The whole list is compared, so a second figure
        // with an object fails the test just as a missing one does.
        EXPECT_EQ(Sql(QStringLiteral("SELECT FIGRCODE FROM ") + Table<TTblFGW>(w) +
                      QStringLiteral(" WHERE DELCOUNT = 0 AND length(FIGRINFO) > 0")),
                  QStringList{c.figure});
        EXPECT_EQ(Sql(QStringLiteral("SELECT ATTANAME, ATTACONT FROM ") + Table<TTblAHW>(w) +
                      QStringLiteral(" WHERE DELCOUNT = 0")),
                  QStringList{c.attachment});
        EXPECT_TRUE(TempLeft().isEmpty());
    }
}

// The oldest files find their table files by the design file's own name: renamed, the
// attribute table's importer fails and no work is left.
TEST_P(OldDesignFileTest, RenamedOldestFileNoLongerFindsItsTables)
{
    const QString path = Pack("design202", "RENAMED.zqd");
    const QString before = db.WorkId();
    TKEntryImportRegistrar registrar(db, host.tree, false);
    TDesignFileIO reader(db, host);
    // A try block in place of EXPECT_THROW, because the message is examined too; ADD_FAILURE
    // reports a read that went through.
    try {
        reader.Read(path, TDesignReadKind::NewWork, &registrar);
        ADD_FAILURE() << "read";
    } catch (const EZQError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("条件テーブルのインポートエラー")))
            << e.Message().toStdString();
    }
    // The attribute table fails before anything is registered, so the user's work is still the
    // current one.
    EXPECT_EQ(db.WorkId(), before);
    EXPECT_TRUE(TempLeft().isEmpty());
}

// Parameterized tests run only for a suite that is instantiated, and the derived class is a suite
// of its own: it does not share the line for DesignFileIOTest.
ZQ_DB_TEST_SUITE(OldDesignFileTest);

ZQ_DB_TEST_SUITE(DesignFileIOTest);

} // namespace
