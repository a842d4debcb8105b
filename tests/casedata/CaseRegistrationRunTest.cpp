// The registration run on both back ends: design files and estimate files become jobs of the
// department through the tool user's work, which is dropped again; what is passed over, what is
// logged, and what is shown outside batch mode.
#include "casedata/CaseRegistrationRun.h"
#include "CaseFilesFixture.h"
#include "casedata/CaseRegistry.h"
#include "foundation/ZQResource.h"

using namespace zq;
using namespace zqtest;

namespace {

// Keeps every report in call order so that a test can compare the whole sequence.
class FakeRunHost : public ICaseRunHost
{
public:
    QList<int> progress;
    QStringList status;
    void SetProgress(int percent) override { progress << percent; }
    void SetStatusText(const QString &text) override { status << text; }
};

class CaseRegistrationRunTest : public CaseFilesTest
{
protected:
    void SetUp() override
    {
        CaseFilesTest::SetUp();
        // A fatal failure in the base SetUp ends only that function. Without this check the
        // registry would go on to work with a database that may not be logged in.
        if (HasFatalFailure())
            return;
        registry.LoadCases();
        registry.AddDepartment(0);
        registry.RenameDepartment(0, U("道路部"));
        // The registry keeps owning this record; the fixture only borrows the pointer.
        department = registry.Displayed()[0];
    }
    // Each call uses a new run object and copies its Log before that object goes away, so log
    // holds the lines of the latest call only, while host goes on collecting over several calls.
    int Run(const QStringList &files, bool batch)
    {
        TCaseRegistrationRun run(db, registry, host);
        run.Department = department;
        run.Batch = batch;
        const int registered = run.RegisterFiles(files);
        log = run.Log;
        return registered;
    }
    QStringList Tables()
    {
        QStringList names;
        db.GetTableNames(QString(), false, false, names);
        // Sorted so that two listings can be compared whatever order the database returns them in.
        names.sort();
        return names;
    }
    bool HasToolWork()
    {
        TTblCTD control(&db);
        control.Open();
        const bool found = control.FindUserWork(kCaseToolUser);
        control.Close();
        return found;
    }

    // db belongs to the base class, so it is constructed before the registry and destroyed after
    // it.
    TCaseRegistry registry{db};
    TJBMItem *department = nullptr;
    FakeRunHost host;
    QStringList log;
};

// The design file is given twice: both passes count towards the result of 2, but the second has
// the same identity and leaves a single job. The text file is neither counted nor logged.
TEST_P(CaseRegistrationRunTest, DesignFilesBecomeOneJobPerIdentityAndOtherFilesArePassedOver)
{
    const QString zqd = DesignFile("県道.zqd");
    const QString txt = TextFile("memo.txt", "メモ");
    // Taken after DesignFile, which creates a work of its own, so that the comparison at the end
    // covers only what the run adds and drops.
    const QStringList tables = Tables();
    EXPECT_EQ(Run({zqd, txt, zqd}, false), 2);
    EXPECT_TRUE(log.isEmpty()) << log.join(u'\n').toStdString();
    EXPECT_TRUE(script->shown.empty()) << Shown();
    ASSERT_EQ(TCaseRegistry::DisplayedJobs(*department).Count(), 1);
    const TJGMItem *job = TCaseRegistry::DisplayedJobs(*department)[0];
    EXPECT_EQ(job->VGYOUMUNAME, U("県道改良工事"));
    EXPECT_EQ(job->VKENNAME, U("東京都"));
    ASSERT_EQ(job->Trees.Count(), 1);
    EXPECT_EQ(job->Trees[0]->VTRLV4NAME, U("土砂掘削"));
    // Progress is the share of files done, cut to a whole percent: 100/3 gives 33 and 200/3 gives
    // 66. The text file that is passed over moves it on too.
    EXPECT_EQ(host.progress, QList<int>({33, 66, 100}));
    EXPECT_EQ(host.status.value(0), U("読み込み中[%1]").arg(zqd));
    // The tool work and its tables are gone again.
    EXPECT_FALSE(HasToolWork());
    EXPECT_EQ(Tables(), tables);
}

// The csv lacks prefecture and district, the second file is not an archive and the third does not
// exist. In batch mode each adds one log line and none stops the files after it.
TEST_P(CaseRegistrationRunTest, ProblemsAreLoggedAndShownOnlyOutsideBatchMode)
{
    const QString csv = TextFile("見積.csv", kCaseCsv);
    const QString broken = TextFile("壊れ.zqd", "not an archive");
    const QString missing = dir.filePath(QStringLiteral("none.csv"));
    EXPECT_EQ(Run({csv, broken, missing}, true), 0);
    ASSERT_EQ(log.size(), 3) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[0].endsWith(U("[都道府県名、地区名]"))) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(csv));
    EXPECT_TRUE(log[1].contains(broken));
    // Skips the time stamp: the bracketed date and time take 21 characters and the space after
    // them one more.
    EXPECT_EQ(log[2].mid(22), U("ファイルが見つかりません。\r\n[%1]").arg(missing));
    EXPECT_TRUE(script->shown.empty()) << Shown();
    EXPECT_EQ(TCaseRegistry::DisplayedJobs(*department).Count(), 0);

    // Outside batch mode the broken design file is logged by its step and by the run.
    EXPECT_EQ(Run({csv, broken}, false), 0);
    // One line for the csv and two for the broken file; only two messages are shown for these
    // three lines.
    EXPECT_EQ(log.size(), 3);
    EXPECT_TRUE(log[2].contains(U("ファイル読み込み時にエラーが発生しました。")));
    ASSERT_EQ(script->shown.size(), 2u);
    EXPECT_EQ(script->shown[0].caption, U("警告"));
}

// With a department set, the same csv produces a log line about its missing values, so the empty
// log shows that it was passed over before that check.
TEST_P(CaseRegistrationRunTest, WithoutDepartmentEveryFileIsPassedOver)
{
    const QString csv = TextFile("見積.csv", kCaseCsv);
    TCaseRegistrationRun run(db, registry, host);
    EXPECT_EQ(run.RegisterFiles({csv}), 0);
    EXPECT_TRUE(run.Log.isEmpty());
    EXPECT_TRUE(script->shown.empty());
}

TEST_P(CaseRegistrationRunTest, ResultLogIsAppendedBesideTheProgram)
{
    // The log name is derived from the program path, so this keeps the log inside the temporary
    // directory.
    SetProgramFilePath(dir.filePath(QStringLiteral("zqmain")));
    // Clears the path on every way out, including the early return of a failed ASSERT, so it does
    // not reach later tests.
    const auto reset = qScopeGuard([] { SetProgramFilePath(QString()); });
    TCaseRegistrationRun run(db, registry, host);
    EXPECT_EQ(TCaseRegistrationRun::ResultLogFileName(), dir.filePath(U("zqmain[処理結果].log")));
    run.Log = {U("[2024-04-01 10:00:00] 一行目")};
    run.AppendResultLog();
    // Log is replaced, not extended, so the first line can be in the file only if the second call
    // appends to what is already there.
    run.Log = {U("[2024-04-01 10:05:00] 二行目")};
    run.AppendResultLog();
    QFile f(TCaseRegistrationRun::ResultLogFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QStringDecoder("windows-31j").decode(f.readAll()).operator QString(),
              U("[2024-04-01 10:00:00] 一行目\r\n[2024-04-01 10:05:00] 二行目\r\n"));
}

ZQ_DB_TEST_SUITE(CaseRegistrationRunTest);

} // namespace
