// Finding, listing, opening and deleting stored designs.
#include "mainwindow/DesignSearch.h"
#include "ControllerFixture.h"
#include "database/DesignTables.h"
#include "mainwindow/DesignList.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QThread>
#include <latch>
#include <mutex>

using namespace zq;

namespace {

TEST(FormatTimeText, PiecesFromTheRight)
{
    // Text without separators is cut into pairs from the right: "930" gives 30 and then 9, shown
    // as 09:30. Colon, dot and blank all separate pieces. Blank text and values out of range, such
    // as hour 25 or minute 60, give the fallback passed as third argument.
    const struct
    {
        const char *text;
        const char *format;
        const char *expected;
    } cases[] = {
        {"1230", "HH:MM", "12:30"},        {"12.30", "HH:MM", "12:30"},
        {"930", "HH:MM", "09:30"},         {"9:05", "HH:MM", "09:05"},
        {"25:00", "HH:MM", "-"},           {"  ", "HH:MM", "-"},
        {"1:2:3", "HH:MM:SS", "01:02:03"}, {"123456", "HH:MM:SS", "12:34:56"},
        {"12 30", "HH:MM", "12:30"},       {"2460", "HH:MM", "-"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatTimeText(QString::fromLatin1(c.text), QString::fromLatin1(c.format),
                                 QStringLiteral("-")),
                  QString::fromLatin1(c.expected))
            << c.text;
    // A letter inside a piece raises an error instead of giving the fallback.
    EXPECT_THROW(FormatTimeText(QStringLiteral("12:3x:9"), QStringLiteral("HH:MM"), QString()),
                 EZQError);
}

TEST(DesignSearchFields, LeavingAFieldNormalisesIt)
{
    EXPECT_EQ(NormalizeSearchVolume(QStringLiteral("1,500")), QStringLiteral("1500"));
    EXPECT_EQ(NormalizeSearchVolume(QStringLiteral("  ")), QString());
    EXPECT_EQ(NormalizeSearchDate(QStringLiteral("2024/3/5")), QStringLiteral("2024/03/05"));
    EXPECT_EQ(NormalizeSearchDate(QStringLiteral("いつか")), QString());
    TDesignSearchFields none;
    none.KojiKokiSt = QStringLiteral("いつか");
    // An unreadable date becomes no condition at all, so the search gets wider rather than empty.
    // An unreadable volume is treated differently: it raises an error.
    EXPECT_TRUE(BuildDesignConditions(none).IsEmpty());
}

class DesignListTest : public zqtest::DbZQTest
{
protected:
    void SetUp() override
    {
        DbZQTest::SetUp();
        SetVersion(kDbVersionText);
        // The remembered sort column and direction are static and outlive a test, so without this
        // the click results would depend on the tests run before.
        TDesignListSort::Reset();
        struct D
        {
            const char *code, *name, *st, *end1, *end2;
            int product, volume;
            const char *ymd, *hhmm;
        };
        // Each row serves a case. A1 has a quote in its name and the one volume. A2 has PRODUCT
        // 25, which keeps it out of the lists. A3 has no start date. A4 has a second end date
        // later than its first, a percent sign in its name and a saved time that cannot be read.
        // B1 shares the 河川 prefix with A1 and is the design saved earliest.
        const D designs[] = {
            {"A1", "河川'改修", "20240101", "20241231", "", 10, 1500, "20240105", "930"},
            {"A2", "道路改良", "20240101", "20240601", "", 25, 0, "20240106", "1015"},
            {"A3", "橋梁補修", "", "20250301", "", 41, 0, "20240107", "8:05"},
            {"A4", "100%達成", "20230101", "20230301", "20250101", 0, 0, "不明", "x"},
            {"B1", "河川浚渫", "20240401", "20240901", "", 30, 0, "20240102", "1200"},
        };
        TTblATD atd(&Db());
        atd.Open();
        const auto set = [&](const char *field, const QVariant &v) {
            atd.SetVariant(atd.IndexOfField(QString::fromLatin1(field)), v);
        };
        for (const D &d : designs) {
            atd.Append();
            set("KOJICODE", QString::fromLatin1(d.code));
            set("KOJINAME", QString::fromUtf8(d.name));
            set("KOJIKOKIST", QString::fromLatin1(d.st));
            set("KOJIKOKIEND1", QString::fromLatin1(d.end1));
            set("KOJIKOKIEND2", QString::fromLatin1(d.end2));
            set("PRODUCT", d.product);
            set("KOJIVOLUME", d.volume);
            set("KOJIUPDATEYMD", QString::fromUtf8(d.ymd));
            set("KOJIUPDATEHHMM", QString::fromLatin1(d.hhmm));
            set("GYOMUKUBN", 0);
            atd.Post();
        }
    }
    QStringList Codes(const TDesignSearchFields &fields)
    {
        QStringList codes;
        for (const TDesignListRow &r : LoadDesignList(Db(), BuildDesignConditions(fields)))
            codes << r.Code;
        // Sorted so that the comparison does not depend on the order in which a database returns
        // rows.
        codes.sort();
        return codes;
    }
    // Another user's work on a stored design, with its tables and attribute record.
    void Control(TDbZQ &db, const char *user, const QString &workNo, const char *code, int state)
    {
        // State 1 is work in use and 0 is interrupted work, as the list shows them. The claim is
        // written through the fixture's connection, while the work tables are made through the
        // connection passed in.
        Db().Run(QStringLiteral("INSERT INTO CONTROLDAT (USERID, FILEID, WORKID, DATAID, KOJICODE, "
                                "CONTSTUT, HNKOFLAG) VALUES (?, 1, ?, 0, ?, ?, 0)"),
                 {QString::fromLatin1(user), workNo, QString::fromLatin1(code), state});
        db.CreateWorkSet(workNo);
        TTblATW atw(&Db());
        atw.DeclareWork(workNo);
        atw.Open();
        AppendRow(atw, {QString::fromLatin1(code)});
    }
};

TEST_P(DesignListTest, ConditionsAreBoundAndWildcardsKeepTheirMeaning)
{
    const QStringList all{QStringLiteral("A1"), QStringLiteral("A3"), QStringLiteral("A4"),
                          QStringLiteral("B1")};
    EXPECT_EQ(Codes({}), all); // product group 2 is never listed
    TDesignSearchFields f;
    // The quote is part of the value and must not end an SQL string. It also narrows the prefix to
    // A1, because B1 continues with a different character.
    f.KojiName = QStringLiteral("河川'");
    EXPECT_EQ(Codes(f), QStringList{QStringLiteral("A1")});
    f.KojiName = QStringLiteral("%");
    EXPECT_EQ(Codes(f), all);
    f.KojiName = QStringLiteral("河川");
    EXPECT_EQ(Codes(f).size(), 2);
    f = {};
    f.KojiCode = QStringLiteral("A");
    // A start date keeps designs that end on or after it. A1 ended on 2024/12/31 and drops out. A4
    // stays because its second end date, 2025/01/01, counts in place of the first, and A3 runs
    // until 2025/03/01.
    f.KojiKokiSt = QStringLiteral("2025/1/1");
    EXPECT_EQ(Codes(f), (QStringList{QStringLiteral("A3"), QStringLiteral("A4")}));
    f = {};
    // An end date keeps designs that start on or before it. B1 starts on 2024/04/01 and drops out,
    // while A3 with its blank start stays.
    f.KojiKokiEnd = QStringLiteral("2024/2/1");
    EXPECT_EQ(Codes(f),
              (QStringList{QStringLiteral("A1"), QStringLiteral("A3"), QStringLiteral("A4")}));
    f = {};
    f.KojiVolume = QStringLiteral("1,500");
    EXPECT_EQ(Codes(f), QStringList{QStringLiteral("A1")});
    f = {};
    // No seeded design belongs to this class, so the condition must empty the list instead of
    // being ignored.
    f.SystemClass = TSearchSystemClass{QStringLiteral("国"), 3, QStringLiteral("00000")};
    EXPECT_TRUE(Codes(f).isEmpty());
}

TEST_P(DesignListTest, TypedCharactersMatchAlikeOnBothDatabases)
{
    {
        // The extra row holds backslashes in both the name and the summary. The block ends the
        // table object before the searches run.
        TTblATD atd(&Db());
        atd.Open();
        atd.Append();
        const auto set = [&](const char *field, const QVariant &v) {
            atd.SetVariant(atd.IndexOfField(QString::fromLatin1(field)), v);
        };
        set("KOJICODE", QStringLiteral("A5"));
        set("KOJINAME", QStringLiteral("河川\\改修"));
        set("KOJITEKIYO", QStringLiteral("a\\b_c"));
        set("PRODUCT", 0);
        set("GYOMUKUBN", 0);
        atd.Post();
    }
    // Names are matched from their beginning and summaries anywhere in the text, so the two
    // lambdas reach different patterns.
    const auto name = [](const char *text) {
        TDesignSearchFields f;
        f.KojiName = QString::fromUtf8(text);
        return f;
    };
    const auto summary = [](const char *text) {
        TDesignSearchFields f;
        f.KojiTekiyo = QString::fromUtf8(text);
        return f;
    };
    // A doubled backslash in these literals is one character. If a database took it as an escape,
    // 河川\% would look for a real percent sign and miss A5. The underscore in 河川_改 stands for any
    // one character, so it matches the quote in A1 and the backslash in A5.
    const struct
    {
        const char *what;
        TDesignSearchFields fields;
        QStringList codes;
    } cases[] = {
        {"a backslash is a character", name("河川\\改"), {QStringLiteral("A5")}},
        {"a backslash before a wildcard", name("河川\\%"), {QStringLiteral("A5")}},
        {"contains with a backslash", summary("\\b"), {QStringLiteral("A5")}},
        {"percent stays a pattern", name("100%"), {QStringLiteral("A4")}},
        {"underscore stays a pattern",
         name("河川_改"),
         {QStringLiteral("A1"), QStringLiteral("A5")}},
        {"underscore in a contains", summary("b_"), {QStringLiteral("A5")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Codes(c.fields), c.codes) << c.what;

    // A volume is a number or refused, never another number.
    TDesignSearchFields f;
    // Full-width digits and comma are read as 1500.
    f.KojiVolume = QStringLiteral("１，５００");
    EXPECT_EQ(Codes(f), QStringList{QStringLiteral("A1")});
    // Exponents, letters, a doubled sign and a number too large for 32 bits are refused while the
    // conditions are built, before any query runs.
    for (const char *bad : {"1e30", "1E18", "12a", "--1", "99999999999"}) {
        f.KojiVolume = QString::fromLatin1(bad);
        EXPECT_THROW(BuildDesignConditions(f), EZQError) << bad;
    }
}

TEST_P(DesignListTest, RowsShowPeriodSavedTimeAndStateAndSortByRememberedClicks)
{
    TDbZQ db;
    ASSERT_TRUE(db.Login()) << Shown();
    Control(db, "other", QStringLiteral("9001"), "A1", 1);
    Control(db, "other2", QStringLiteral("9003"), "A3", 0);
    std::vector<TDesignListRow> rows = LoadDesignList(Db(), {});
    // The first click on a column after a reset sorts upwards, so the rows are A1, A3, A4, B1 and
    // the indexes below rely on that.
    TDesignListSort::Click(0, rows);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].Period, QStringLiteral("2024/01/01～2024/12/31"));
    EXPECT_EQ(rows[0].Saved, QStringLiteral("2024/01/05 09:30"));
    EXPECT_EQ(rows[0].State, QStringLiteral("使用中"));
    EXPECT_EQ(rows[1].Period, QStringLiteral("～2025/03/01"));
    EXPECT_EQ(rows[1].State, QStringLiteral("中断中"));
    // The second end date replaces the first, 2023/03/01.
    EXPECT_EQ(rows[2].Period, QStringLiteral("2023/01/01～2025/01/01"));
    // A saved date and time that cannot be read are shown as stored, joined by a blank, and the
    // error from formatting does not reach the list.
    EXPECT_EQ(rows[2].Saved, QStringLiteral("不明 x"));
    EXPECT_EQ(rows[3].State, QString());

    const auto codes = [&] {
        QStringList c;
        for (const auto &r : rows)
            c << r.Code;
        return c.join(QLatin1Char(' '));
    };
    // The first click sorts upwards and the second reverses it. 不明 sorts above the digits of a
    // date, so A4 leads when the order is downwards.
    TDesignListSort::Click(3, rows);
    TDesignListSort::Click(3, rows);
    EXPECT_EQ(codes(), QStringLiteral("A4 A3 A1 B1")); // newest first, the unknown text on top
    rows = LoadDesignList(Db(), {});
    TDesignListSort::Click(3, rows); // remembered across lists: the same column reverses again
    EXPECT_EQ(codes(), QStringLiteral("B1 A1 A3 A4"));
    // Names compare as their CP932 bytes, kanji in reading order: 河川 before 橋梁.
    TDesignListSort::Click(1, rows);
    // A new column starts upwards again. The digit of 100%達成 comes before kanji, and the quote
    // after 河川 in A1 is a lower byte than the kanji in B1.
    EXPECT_EQ(codes(), QStringLiteral("A4 A1 B1 A3"));
    db.Close();
}

TEST_P(DesignListTest, OpeningRefusesOrTakesOverOtherUsersWork)
{
    TDbZQ db;
    db.FormulaServices = std::make_unique<TFormulaServices>();
    ASSERT_TRUE(db.Login()) << Shown();
    zqtest::FakeTree tree;
    Control(db, "other", QStringLiteral("9001"), "A1", 1);
    Control(db, "other2", QStringLiteral("9003"), "A3", 0);
    const QString inUse = QStringLiteral("指定された設計書は現在使用中です。");
    // Gives the refusal's message, or an empty text when the design opens or the user cancels.
    const auto failure = [&](const char *code) {
        try {
            OpenStoredDesign(db, tree, QString::fromLatin1(code), false);
        } catch (const EZQError &e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(failure("A1"), inUse);
    // Work in use is refused outright. The offer to take over is made for interrupted work alone.
    EXPECT_TRUE(script->shown.empty());

    // Answers are used up in order, one for each question. No to the final confirmation ends in
    // the same refusal as a design in use.
    script->answers = {MsgAnswer::Yes, MsgAnswer::No};
    EXPECT_EQ(failure("A3"), inUse);
    ASSERT_EQ(script->shown.size(), 2u);
    EXPECT_EQ(
        script->shown[0].text,
        QStringLiteral(
            "指定された設計書は \"other2\" が作業途中のようです。\r\n強制的にオープンしますか？"));
    EXPECT_EQ(script->shown[1].caption, QStringLiteral("最終確認"));

    script->answers = {MsgAnswer::Yes, MsgAnswer::Yes};
    EXPECT_EQ(OpenStoredDesign(db, tree, QStringLiteral("A3"), false), TOpenDesignResult::Opened);
    // The claim changes hands: the row for A3 now names this user.
    EXPECT_EQ(Db().Run(QStringLiteral("SELECT USERID FROM CONTROLDAT WHERE KOJICODE = 'A3'"))
                  .Rows.at(0)
                  .at(0)
                  .toString(),
              db.UserId);
    // The interrupted work number is kept, so the user continues in the work tables of other2
    // instead of getting a fresh set.
    EXPECT_EQ(db.WorkId(), QStringLiteral("9003"));
    db.Close();
}

// Answers every question with its default from any thread, keeping what was shown.
class LockedDefaults : public IMessageService
{
public:
    MsgAnswer Show(MsgKind, const QString &, const QString &text, MsgButtons,
                   MsgAnswer defaultAnswer) override
    {
        // Show is called from several user threads at once, and the list of shown texts is shared
        // between them.
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_shown << text;
        return defaultAnswer;
    }

private:
    std::mutex m_mutex;
    QStringList m_shown;
};

// Users who open one stored design at the same moment, each with a connection of their own:
// the claim and its check are one step, so exactly one of them opens it, in every round.
TEST_P(DesignListTest, OfUsersOpeningOneDesignAtOnceExactlyOneGetsIt)
{
    LockedDefaults answers;
    IMessageService *previous = SetMessageService(&answers);
    // Puts the earlier service back even when an ASSERT leaves the test early. It is declared
    // after the answers object, so it runs before that object is destroyed.
    const auto restore = qScopeGuard([&] { SetMessageService(previous); });
    for (const int users : {2, 4}) {
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(QStringLiteral("%1 users, round %2").arg(users).arg(round).toStdString());
            // One slot for each thread, sized before the threads start, so they write without a
            // lock and the vector does not move under them.
            std::vector<QString> results(static_cast<size_t>(users));
            // The first latch releases the users together just before they open. The second keeps
            // the winner from closing until the others have tried; without it a late user could
            // find the design free again and open it too.
            std::latch ready(users), tried(users);
            std::vector<std::unique_ptr<QThread>> threads;
            for (int i = 0; i < users; ++i) {
                threads.emplace_back(QThread::create([&, i] {
                    TDbZQ db;
                    QString &result = results[size_t(i)];
                    try {
                        // Each thread connects by itself and sets its own user name, so the claims
                        // come from different users.
                        if (!db.ReadRegistration())
                            throw EZQError(QStringLiteral("no registration"));
                        db.Connect();
                        db.UserId = QStringLiteral("user%1").arg(i);
                        zqtest::FakeTree tree;
                        ready.arrive_and_wait();
                        // A refusal is caught here, inside the outer try, so that a losing thread
                        // still arrives at the second latch and the winner is not left waiting.
                        try {
                            result = OpenStoredDesign(db, tree, QStringLiteral("A3"), false) ==
                                             TOpenDesignResult::Opened
                                         ? QStringLiteral("opened")
                                         : QStringLiteral("cancelled");
                        } catch (const EZQError &e) {
                            result = e.Message();
                        }
                        tried.arrive_and_wait();
                        // Closing gives up the claim, which the empty CONTROLDAT below confirms
                        // and the next round needs.
                        if (result == QLatin1String("opened"))
                            db.CloseDesign(tree);
                    } catch (const std::exception &e) {
                        result = QString::fromUtf8(e.what());
                    }
                    db.Disconnect();
                }));
                threads.back()->start();
            }
            // The results are read after the threads have ended. The deadline turns a hang into a
            // failure.
            for (auto &t : threads)
                ASSERT_TRUE(t->wait(QDeadlineTimer(120000)));
            EXPECT_EQ(std::count(results.begin(), results.end(), QStringLiteral("opened")), 1);
            // The losers must get the ordinary refusal. A lock or database error would show up as
            // another text and fail the count.
            EXPECT_EQ(std::count(results.begin(), results.end(),
                                 QStringLiteral("指定された設計書は現在使用中です。")),
                      users - 1)
                << QStringList(results.begin(), results.end()).join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(Db().Run(QStringLiteral("SELECT COUNT(*) FROM CONTROLDAT"))
                          .Rows.at(0)
                          .at(0)
                          .toInt(),
                      0);
        }
    }
}

TEST_P(DesignListTest, OpeningOwnDesignCopiesTheStoredRowsAndDeletingRemovesThem)
{
    StoreDesign(QStringLiteral("K1"), QStringLiteral("/old/place/file.zqd"));
    TDbZQ db;
    db.FormulaServices = std::make_unique<TFormulaServices>();
    ASSERT_TRUE(db.Login()) << Shown();
    zqtest::FakeTree tree;
    EXPECT_EQ(OpenStoredDesign(db, tree, QStringLiteral("K1"), false), TOpenDesignResult::Opened);
    TTblTRW trw(&Db());
    trw.DeclareWork(db.WorkId());
    // The stored tree rows are copied under this work number, and the work tables are where the
    // open design is edited.
    EXPECT_EQ(trw.CountRecords(), 2);
    TTblATW atw(&Db());
    atw.DeclareWork(db.WorkId());
    atw.Open();
    atw.First();
    atw.ReadRecord();
    // K1 was stored with the path of a file. That path must not come along into the opened work.
    EXPECT_TRUE(TLockZQD::ImpExpFileName(atw).isEmpty());

    script->answers = {MsgAnswer::No};
    // A1 was stored with GYOMUKUBN 0, so 3 brings up the question, and No cancels without an
    // error.
    db.GyomuKubn = 3;
    EXPECT_EQ(OpenStoredDesign(db, tree, QStringLiteral("A1"), true), TOpenDesignResult::Cancelled);
    EXPECT_EQ(script->shown.back().text, QStringLiteral("業務が異なりますが続けますか？"));

    DeleteStoredDesignRows(db, QStringLiteral("K1"));
    EXPECT_EQ(StoredRows(TTblATD(&Db()), QStringLiteral("K1")), 0);
    EXPECT_EQ(StoredRows(TTblTRD(&Db()), QStringLiteral("K1")), 0);
    EXPECT_EQ(StoredRows(TTblSLD(&Db()), QStringLiteral("K1")), 0);
    // Deleting goes by design code: the attribute row of another design is still there.
    EXPECT_EQ(StoredRows(TTblATD(&Db()), QStringLiteral("A1")), 1);
    db.Close();
}

ZQ_DB_TEST_SUITE(DesignListTest);

} // namespace
