// The registration form's values: period and date logic, byte limits, OK's checks, and what
// a new design, the properties, save as and a design-file import write.
#include "mainwindow/KEntry.h"
#include "ControllerFixture.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/LockZQD.h"
#include "foundation/Clock.h"

using namespace zq;

namespace {

// Both end days count, so the period is the day difference plus one: April 1 to 30 is 29 + 1 = 30.
// Reversed dates give the same count with a minus sign, and one and the same day gives 1, so 0 is
// no possible result. A blank or unreadable date gives an empty text.
TEST(KEntryDates, PeriodCountsBothDaysAndTheEndFollowsATypedPeriod)
{
    struct Case
    {
        const char *start, *end, *period;
    };
    // February 28 to March 1 is 3 because 2024 is a leap year and the 29th lies between them.
    for (const Case &c :
         {Case{"2024/04/01", "2024/04/30", "30"}, Case{"2024/04/30", "2024/04/01", "-30"},
          Case{"2024/04/01", "2024/04/01", "1"}, Case{"2024/02/28", "2024/03/01", "3"},
          Case{"2024/04/01", "", ""}, Case{"2024/13/01", "2024/04/30", ""}})
        EXPECT_EQ(KEntryPeriodText(QString::fromLatin1(c.start), QString::fromLatin1(c.end)),
                  QString::fromLatin1(c.period))
            << c.start << " " << c.end;

    TDbZQ db;
    TKEntry entry(db, TKEntryAction::Properties);
    entry.Fields.KojiKokiSt = QStringLiteral("2024/04/01");
    // The end is the start plus period minus one: April 1 + 29 days = April 30.
    entry.SetPeriod(QStringLiteral("30"));
    EXPECT_EQ(entry.Fields.KojiKokiEnd1, QStringLiteral("2024/04/30"));
    // Zero is no period, so it blanks the end date as well as the period itself; text that is no
    // number also leaves the period blank.
    entry.SetPeriod(QStringLiteral("0"));
    EXPECT_EQ(entry.Fields.KojiKoki, QString());
    EXPECT_EQ(entry.Fields.KojiKokiEnd1, QString());
    entry.SetPeriod(QStringLiteral("abc"));
    EXPECT_EQ(entry.Fields.KojiKoki, QString());

    // A revised design works on the second end, and counts from the first while that is blank.
    entry.Copies.insert(QStringLiteral("KOJIUPCOUNT"), 1);
    entry.Fields.KojiKokiEnd1 = QStringLiteral("2024/04/10");
    // The second end is still blank here, so April 1 to the first end, April 10, gives 10. The
    // typed 20 below then fills the second end with April 20 and must leave the first one alone,
    // as it holds the term before the revision.
    entry.RecomputePeriod();
    EXPECT_EQ(entry.Fields.KojiKoki, QStringLiteral("10"));
    entry.SetPeriod(QStringLiteral("20"));
    EXPECT_EQ(entry.Fields.KojiKokiEnd2, QStringLiteral("2024/04/20"));
    EXPECT_EQ(entry.Fields.KojiKokiEnd1, QStringLiteral("2024/04/10"));
}

TEST(KEntryDates, ApplicationDateStartsOnTheFirstOfTodaysMonth)
{
    SetClock([] { return QDateTime(QDate(2025, 3, 17), QTime(9, 5)); });
    // The clock is shared by the whole test program. The guard resets it even when the test leaves
    // early; otherwise later tests would go on seeing March 2025.
    const auto restore = qScopeGuard([] { SetClock({}); });
    EXPECT_EQ(KEntryFirstOfMonth(), QStringLiteral("2025/03/01"));
    TDbZQ db;
    TKEntry entry(db, TKEntryAction::New);
    // Clear is what puts the default date into the fields, so it has to run after the clock is
    // set.
    entry.Clear();
    EXPECT_EQ(entry.Fields.KojiYMD, QStringLiteral("2025/03/01"));
}

// Limits count CP932 bytes, where a kanji takes two and half-width katakana or ASCII one. A
// character that would straddle the limit is dropped whole: three katakana and eight kanji make 3
// + 16 = 19 bytes, and a ninth kanji would end at 21.
TEST(KEntryFields, TextsAreCutAtTheirCp932ByteLimitOnWholeCharacters)
{
    const QString kanji60 = QString(60, QChar(0x6CB3));
    struct Case
    {
        const char *control;
        QString text, kept;
    };
    for (const Case &c :
         {Case{"EdtKojiName", kanji60 + QStringLiteral("川"), kanji60},
          Case{"KojiHachu", QStringLiteral("ｱｲｳ") + QString(9, QChar(0x6771)),
               QStringLiteral("ｱｲｳ") + QString(8, QChar(0x6771))},
          Case{"KojiCode", QStringLiteral("ABCDEFGHIJKLMNOP"), QStringLiteral("ABCDEFGHIJKLM")},
          Case{"KojiKosy", QStringLiteral("a") + QString(10, QChar(0x5DE5)),
               QStringLiteral("a") + QString(9, QChar(0x5DE5))}})
        EXPECT_EQ(KEntryClip(QString::fromLatin1(c.control), c.text), c.kept) << c.control;
    EXPECT_EQ(KEntryVolumeText(QStringLiteral("12.5")), QStringLiteral("12.5"));
    // Leading zeros go, while a decimal part is kept as typed in the line above.
    EXPECT_EQ(KEntryVolumeText(QStringLiteral("0012")), QStringLiteral("12"));
}

// An empty text means the data is accepted. Otherwise the text is the refusal to show, with the
// caption of the running command built into it; a product number without a known name gets a
// general wording.
TEST(KEntryProduct, ImportOfDataFromAnotherProductIsRefused)
{
    const QString caption = QStringLiteral("設計書を開く");
    for (int accepted : {9, 10, 30, 45})
        EXPECT_EQ(KEntryProductRefusal(accepted, caption), QString()) << accepted;
    EXPECT_EQ(
        KEntryProductRefusal(25, caption),
        QStringLiteral("ペトランで作成された設計書データの為、設計書を開くすることは出来ません。"));
    EXPECT_TRUE(KEntryProductRefusal(55, caption).startsWith(QStringLiteral("不明な製品で")));
}

// Each test starts with a work already open. The helpers fill a form with valid values, load one
// from that work, or read tables and settings back through table objects of their own, so the
// checks see what was really written and not what the entry still holds in memory.
class KEntryTest : public zqtest::OpenWorkTest
{
protected:
    void SetUp() override
    {
        OpenWorkTest::SetUp();
        // A new design reads its estimating key from the tree master.
        TTblTRM(&Db()).CreateTable();
    }
    // Gives the entry values that pass OK's checks, so a test can spoil or change one of them and
    // know that nothing else is the cause. Clear comes first because it would overwrite what is
    // set after it.
    void Fill(TKEntry &entry)
    {
        entry.Clear();
        TKEntryFields &f = entry.Fields;
        f.SystemKubn = 101;
        f.JichitaiCode = QStringLiteral("00000");
        f.KojiName = QStringLiteral("市道１号線改良工事");
        f.KojiTisaki = QStringLiteral("大字上野");
        f.KojiYMD = QStringLiteral("2024/04/01");
        f.KojiKokiSt = QStringLiteral("2024/05/01");
        f.KojiKokiEnd1 = QStringLiteral("2024/07/31");
        f.KojiVolume = KEntryVolumeText(QStringLiteral("12.5"));
        f.KojiHachu = QStringLiteral("土木事務所");
        f.KenCode = QStringLiteral("13");
        f.ChikuKenCode = QStringLiteral("1301");
        f.ChikuCode = QStringLiteral("0001");
        // Setting the date fields directly does not update the period, so it is computed here: May
        // 1 to July 31 is 31 + 30 + 31 = 92 days.
        entry.RecomputePeriod();
        // One main class with one class below it. On registering, the outer pair goes to
        // KOJIJIGOCODE and KOJIJIGO and the inner pair to KOJIKUBN and KOJIKUBNNAME.
        entry.MainClasses = {{QStringLiteral("A1"),
                              QStringLiteral("道路改良"),
                              {{QStringLiteral("A1B1"), QStringLiteral("道路土工"), {}}}}};
    }
    // The attribute row of a work, column by name.
    QVariant Attr(const QString &workNo, const char *column)
    {
        TTblATW atw(&db);
        // The table belongs to a single work, so the work number must be declared before the table
        // is opened.
        atw.DeclareWork(workNo);
        atw.Open();
        const auto close = qScopeGuard([&] { atw.Close(); });
        atw.SelectIndex(0);
        atw.First();
        // An empty table yields a marker text, which makes the comparison in the test fail
        // readably instead of reading a record that is not there.
        if (atw.Eof())
            return QStringLiteral("<no row>");
        atw.ReadRecord();
        return atw.GetVariant(atw.IndexOfField(QString::fromLatin1(column)));
    }
    // A value of a block of the work's settings document.
    QString Setting(const QString &workNo, const char *block, const char *key)
    {
        TTblATW atw(&db);
        atw.DeclareWork(workNo);
        atw.Open();
        const auto close = qScopeGuard([&] { atw.Close(); });
        // The record has to be read before the settings document can be taken from it.
        ReadWorkAttributes(atw);
        TXMLTag *doc = atw.GetXML(atwKojiSansiki);
        TXMLNode *node =
            doc ? doc->FindNode(doc->FindRoot(), {QString::fromLatin1(block)}) : nullptr;
        return node ? doc->ReadString(node, QString::fromLatin1(key)) : QStringLiteral("<none>");
    }
    // Counts the registered works of the current user; 1 after a change of work means that the old
    // one was removed and the new one entered.
    int UserWorks() { return TTblCTD(&db).CountRecords(QStringLiteral("USERID = ?"), {db.UserId}); }
    // Counts how many of the 13 tables belonging to one work exist in the database: 13 for a
    // complete work, 0 for one that was fully removed. A value between them means a half-made or
    // half-deleted work. A new kind of work table must be added here and to the expected counts.
    int WorkTables(const QString &workNo)
    {
        int n = 0;
        // The table class is the template argument and there is no parameter to deduce it from,
        // hence the explicit operator() calls below.
        auto count = [&]<class T>() {
            T t(&db);
            t.DeclareWork(workNo);
            // A negative index means that the table does not exist; the comparison adds 1 or 0.
            n += t.IndexInDatabase() >= 0;
        };
        count.operator()<TTblATW>();
        count.operator()<TTblTRW>();
        count.operator()<TTblSLW>();
        count.operator()<TTblCLW>();
        count.operator()<TTblTLW>();
        count.operator()<TTblFGW>();
        count.operator()<TTblAHW>();
        count.operator()<TTblEXW>();
        count.operator()<TTblULW>();
        count.operator()<TTblFCW>();
        count.operator()<TTblLIW>();
        count.operator()<TTblKRW>();
        count.operator()<TTblYLW>();
        return n;
    }
    // The entry loaded from the open work's attribute record.
    void LoadWork(TKEntry &entry)
    {
        TTblATW atw(&db);
        atw.DeclareWork(db.WorkId());
        atw.Open();
        const auto close = qScopeGuard([&] { atw.Close(); });
        ReadWorkAttributes(atw);
        entry.Load(atw);
    }
    // Ties the open work to the design file "k1.zqd".
    void TieWorkFile()
    {
        TTblATW atw(&db);
        atw.DeclareWork(db.WorkId());
        atw.Open();
        ReadWorkAttributes(atw);
        // The tie is made on the record just read, so reading must come before it.
        TieWorkToDesignFile(atw, dir.path(), QStringLiteral("k1.zqd"));
        atw.Close();
    }
    // Stands in for the tree view. It keeps the root and the look it was given, which lets a test
    // check them without a window.
    zqtest::FakeTree tree;
};

// Each case takes a valid form and spoils it, then expects the message together with the name of
// the control that gets the focus. The first case spoils two fields at once to show that the
// system class is reported ahead of the name.
TEST_P(KEntryTest, OkChecksFieldsInOrderAndNamesTheFocus)
{
    struct Case
    {
        std::function<void(TKEntry &)> spoil;
        const char *message, *focus;
    };
    // A name of spaces counts as blank, and 2023/02/29 is refused because 2023 is no leap year.
    // Texts set directly in the fields are not cut by KEntryClip, so the check refuses them by
    // byte length: 61 kanji are 122 bytes against a limit of 120, and 11 kanji are 22 against 20.
    const Case cases[] = {
        {[](TKEntry &e) {
             e.Fields.SystemKubn = -1;
             e.Fields.KojiName.clear();
         },
         "体系区分は必ず選択してください。", "SystemKubn"},
        {[](TKEntry &e) { e.Fields.KojiName = QStringLiteral("  "); },
         "設計書名は必ず入力してください。", "EdtKojiName"},
        {[](TKEntry &e) { e.Fields.KojiYMD = QStringLiteral("abc"); },
         "適用年月日は必ず選択してください。", "KojiYMD"},
        {[](TKEntry &e) { e.Fields.KojiKokiSt = QStringLiteral("2024/13/45"); },
         "「工期（開始）」の「2024/13/45」は日付として読めません。年/月/日（例 2024/04/01）で"
         "入力してください。",
         "KojiKokiSt"},
        {[](TKEntry &e) { e.Fields.KojiKokiEnd1 = QStringLiteral("来月末"); },
         "「工期（終了）」の「来月末」は日付として読めません。年/月/日（例 2024/04/01）で入力"
         "してください。",
         "KojiKokiEnd1"},
        {[](TKEntry &e) { e.Fields.KojiKokiEnd2 = QStringLiteral("2023/02/29"); },
         "「工期（変更後の終了）」の「2023/02/29」は日付として読めません。年/月/日（例 "
         "2024/04/01）で入力してください。",
         "KojiKokiEnd2"},
        {[](TKEntry &e) {
             // The district is demanded when the form shows it, so the flag is set along with the
             // blank code.
             e.DistrictShown = true;
             e.Fields.ChikuCode.clear();
         },
         "施工地区は必ず選択してください。", "CmbSekoKenName"},
        {[](TKEntry &e) { e.Fields.KojiCode = QString(40, QLatin1Char('K')); },
         "「コード」が長すぎます。半角13文字（全角6文字）以内で入力してください。", "KojiCode"},
        {[](TKEntry &e) { e.Fields.KojiName = QString(61, QChar(0x6CB3)); },
         "「名称」が長すぎます。半角120文字（全角60文字）以内で入力してください。", "EdtKojiName"},
        {[](TKEntry &e) { e.Fields.KojiTekiyo = QString(121, QLatin1Char('x')); },
         "「摘要」が長すぎます。半角120文字（全角60文字）以内で入力してください。", "KojiTekiyo"},
        {[](TKEntry &e) { e.Fields.Quote.KaisyaName = QString(11, QChar(0x6771)); },
         "「会社名」が長すぎます。半角20文字（全角10文字）以内で入力してください。",
         "EdtQZKaisyaName"},
        {[](TKEntry &e) { e.MainClasses.clear(); }, "本工事を選択してください。", "BtnSlct"},
        {[](TKEntry &e) {
             e.Fields.SystemKubn = 205; // chosen classes of the other kind do not count
             e.WorkCodes.fill({});
         },
         "本工事を選択してください。", "BtnSlct"},
    };
    for (const Case &c : cases) {
        // A fresh entry for each case keeps one spoiled field from showing up in the next.
        TKEntry entry(db, TKEntryAction::New);
        Fill(entry);
        c.spoil(entry);
        try {
            entry.Check();
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const EKEntryCheck &e) {
            // Just EKEntryCheck is caught, since it carries the focus; another exception type ends
            // the test as a failure.
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
            EXPECT_EQ(e.Focus(), QString::fromLatin1(c.focus));
        }
    }
    TKEntry props(db, TKEntryAction::Properties);
    Fill(props);
    props.MainClasses.clear();
    EXPECT_NO_THROW(props.Check()) << "only a new design needs a composition";
    props.Fields.KojiKokiSt = QStringLiteral("  ");
    props.Fields.KojiKokiEnd1.clear();
    EXPECT_NO_THROW(props.Check()) << "a period left blank is no wrong date";
}

// Follows a new design from the filled form to the database: its 13 tables, its entry in the
// register, the tree root and the attribute row. The clock is fixed so that the creation date and
// time can be compared exactly.
TEST_P(KEntryTest, NewDesignRegistersTheWorkWithItsTablesAndAttributeRow)
{
    SetClock([] { return QDateTime(QDate(2024, 4, 2), QTime(8, 7)); });
    const auto restore = qScopeGuard([] { SetClock({}); });
    TKEntry entry(db, TKEntryAction::New);
    Fill(entry);
    entry.CalendarBase = 1;
    const QString workNo = entry.CreateDesign(tree);
    ASSERT_FALSE(workNo.isEmpty()) << Shown();
    EXPECT_EQ(WorkTables(workNo), 13);
    EXPECT_EQ(UserWorks(), 1) << "the open work was closed, the new one registered";
    EXPECT_TRUE(tree.designLook);
    ASSERT_TRUE(tree.root);
    EXPECT_TRUE(tree.root->TrNam.startsWith(QStringLiteral("市道１号線改良工事")));

    // Dates typed with slashes are stored as eight digits, and the one application date fills the
    // plan, unit price and rate dates alike. The volume typed as 12.5 is stored as 12.
    const std::pair<const char *, QVariant> expected[] = {
        {"KOJINAME", QStringLiteral("市道１号線改良工事")},
        {"KOJITISAKI", QStringLiteral("大字上野")},
        {"RENKEIKUBN", 1},
        {"SYSTEMKUBN", 101},
        {"KOJIJIGOCODE", QStringLiteral("A1")},
        {"KOJIJIGO", QStringLiteral("道路改良")},
        {"KOJIKUBN", QStringLiteral("A1B1")},
        {"KOJIKUBNNAME", QStringLiteral("道路土工")},
        {"KOJIPLANYMD", QStringLiteral("20240401")},
        {"KOJITANKAYMD", QStringLiteral("20240401")},
        {"KOJIBUGAKYMD", QStringLiteral("20240401")},
        {"KOJIKOKIST", QStringLiteral("20240501")},
        {"KOJIKOKIEND1", QStringLiteral("20240731")},
        {"KOJIKOKI", 92},
        {"KOJIVOLUME", 12},
        {"KOJIMAKEYMD", QStringLiteral("20240402")},
        {"KOJIMAKEHHMM", QStringLiteral("0807")},
        {"KOJIUPDATEHHMM", QStringLiteral("0807")},
        {"KOJIUPCOUNT", 0},
        {"USERID", db.UserId},
        {"PRODUCT", 10},
        {"KENCODE", QStringLiteral("13")},
        {"CHIKUCODE", QStringLiteral("0001")},
    };
    // Both sides are compared as text, so the type the database returns for a column does not
    // matter.
    for (const auto &[column, value] : expected)
        EXPECT_EQ(Attr(workNo, column).toString(), value.toString()) << column;
    EXPECT_EQ(Setting(workNo, "%blwebestima", "%zqsenkeiuserno"), QStringLiteral("0"));
    EXPECT_EQ(Setting(workNo, "%blseko_calen", "%calendar"), QStringLiteral("1"));
}

// Covers two moments of failure. Before the open work is given up, a refusal must leave it whole;
// after that, the old work is gone and the unfinished new one must be removed with its tables and
// its register entry.
TEST_P(KEntryTest, RegisteringThatFailsLeavesNoHalfMadeWork)
{
    const QString oldWork = db.WorkId();
    TKEntry entry(db, TKEntryAction::New);
    Fill(entry);
    // A control character cannot be stored: refused before the open work is given up.
    entry.Fields.KojiTisaki = QStringLiteral("大字\x01上野");
    EXPECT_THROW(entry.CreateDesign(tree), EZQError);
    EXPECT_EQ(db.WorkId(), oldWork);
    EXPECT_EQ(WorkTables(oldWork), 13);
    EXPECT_EQ(UserWorks(), 1);

    // A value out of its column's range fails only when the row is written: the work goes.
    TKEntry import(db, TKEntryAction::Import);
    Fill(import);
    import.Copies.insert(QStringLiteral("KOJIUPCOUNT"), 40000);
    QString next;
    {
        // The failing import returns no work number, so the number it is going to use is worked
        // out beforehand. Without it the leftover tables could not be looked for.
        TTblCTD numbers(&db);
        numbers.Open();
        numbers.SelectIndex(1);
        next = TTblCTD::NextWorkId(numbers);
        numbers.Close();
    }
    EXPECT_THROW(import.ImportDesign(tree, true), EZQError);
    EXPECT_EQ(UserWorks(), 0);
    EXPECT_EQ(TTblCTD(&db).CountRecords(), 0);
    // The old work was closed before the row was written and the new one was taken back, so
    // neither number may have a table left.
    for (const QString &no : {oldWork, next})
        EXPECT_EQ(WorkTables(no), 0) << no.toStdString();

    // The form stays usable: a corrected OK succeeds.
    entry.Fields.KojiTisaki = QStringLiteral("大字上野");
    // No work is open at this point, and the entry whose first attempt was refused is used again.
    const QString workNo = entry.CreateDesign(tree);
    EXPECT_EQ(Attr(workNo, "KOJITISAKI").toString(), QStringLiteral("大字上野"));
    EXPECT_EQ(WorkTables(workNo), 13);
}

// UpdateDesign returns true when the application date or the district differs from what was last
// saved, and false for other changes, though it writes the row in both cases.
TEST_P(KEntryTest, PropertiesRewriteTheRowAndTellWhetherDateOrDistrictChanged)
{
    TKEntry entry(db, TKEntryAction::Properties);
    LoadWork(entry);
    EXPECT_EQ(entry.Fields.KojiName, QStringLiteral("河川改修"));
    EXPECT_EQ(entry.Fields.KojiHachu, QStringLiteral("北部建設局"));
    // The stored design has no application date yet: OK asks for one.
    EXPECT_THROW(entry.UpdateDesign(), EKEntryCheck);
    const QString stamp = Attr(db.WorkId(), "KOJIUPDATEYMD").toString();
    entry.Fields.KojiYMD = QStringLiteral("2023/10/01");
    // The date goes from blank to a value, which counts as a change.
    EXPECT_TRUE(entry.UpdateDesign());
    EXPECT_EQ(Attr(db.WorkId(), "KOJIBUGAKYMD").toString(), QStringLiteral("20231001"));
    EXPECT_TRUE(db.Modified);

    entry.Fields.KojiTisaki = QStringLiteral("新しい地先");
    // The same entry is saved again with the date it stored a moment ago. The false shows that the
    // comparison is with the last save and not with the values first loaded.
    EXPECT_FALSE(entry.UpdateDesign());
    EXPECT_EQ(Attr(db.WorkId(), "KOJITISAKI").toString(), QStringLiteral("新しい地先"));
    // Changing the properties does not touch the update date of the design, which was read before
    // the first save.
    EXPECT_EQ(Attr(db.WorkId(), "KOJIUPDATEYMD").toString(), stamp);
    // Rewriting the row must carry the settings document along; this print margin is not on the
    // form and would otherwise be lost.
    EXPECT_EQ(Setting(db.WorkId(), "%blenv", "%printmargintop"), QStringLiteral("25"));
    entry.Fields.ChikuCode = QStringLiteral("0009");
    EXPECT_TRUE(entry.UpdateDesign());
}

TEST_P(KEntryTest, SaveAsUntiesTheDesignFileOnlyWhenCodeOrNameChange)
{
    struct Case
    {
        std::function<void(TKEntryFields &)> change;
        bool keepsFile;
    };
    const Case cases[] = {
        {[](TKEntryFields &f) { f.KojiTisaki = QStringLiteral("別の地先"); }, true},
        {[](TKEntryFields &f) { f.KojiName = QStringLiteral("別の名称"); }, false},
        {[](TKEntryFields &f) { f.KojiCode = QStringLiteral("K2"); }, false},
    };
    for (const Case &c : cases) {
        // All cases work on the same open work, and one that changes the name or code unties the
        // file, so the tie is made anew each time.
        TieWorkFile();
        TKEntry entry(db, TKEntryAction::SaveAs);
        LoadWork(entry);
        // Blank values that OK would refuse are filled before the change under test is applied.
        // The name saved by the second case is loaded by the third, which therefore changes the
        // code alone.
        if (entry.Fields.KojiName.isEmpty())
            entry.Fields.KojiName = QStringLiteral("名称");
        if (entry.Fields.KojiYMD.isEmpty())
            entry.Fields.KojiYMD = QStringLiteral("2024/04/01");
        entry.Fields.SystemKubn = 101;
        c.change(entry.Fields);
        entry.SaveAsDesign();
        EXPECT_EQ(Setting(db.WorkId(), "%blenv", "%impexpfilename"),
                  c.keepsFile ? QStringLiteral("k1.zqd") : QString());
    }
}

TEST_P(KEntryTest, RegisteringStoresTheWorkAndReplacesAStoredDesignOnlyWhenAllowed)
{
    const auto storedName = [&](const QString &code) {
        TTblATD atd(&db);
        atd.Open();
        const auto close = qScopeGuard([&] { atd.Close(); });
        atd.SelectIndex(0);
        if (!atd.FindKey({code}))
            return QStringLiteral("<none>");
        atd.ReadRecord();
        return atd.GetString(atd.IndexOfField(QStringLiteral("KOJINAME")));
    };
    // Loads the open work, gives it a code and a name, and saves it with Register set, which also
    // stores it as a design. The class and date are set because OK demands them.
    const auto registerAs = [&](const QString &code, const QString &name) {
        TKEntry entry(db, TKEntryAction::SaveAs);
        LoadWork(entry);
        entry.Register = true;
        entry.Fields.SystemKubn = 101;
        entry.Fields.KojiYMD = QStringLiteral("2024/04/01");
        entry.Fields.KojiCode = code;
        entry.Fields.KojiName = name;
        entry.SaveAsDesign(&tree);
    };
    TKEntry noCode(db, TKEntryAction::SaveAs);
    LoadWork(noCode);
    noCode.Register = true;
    noCode.Fields.SystemKubn = 101;
    // The application date of this work is still blank too, so the expected message also shows
    // that a missing code is reported ahead of a missing date.
    noCode.Fields.KojiCode.clear();
    try {
        noCode.SaveAsDesign(&tree);
        ADD_FAILURE() << "registered without a code";
    } catch (const EKEntryCheck &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("設計書コードを入力してください。"));
        EXPECT_EQ(e.Focus(), QStringLiteral("KojiCode"));
    }

    // The code K2 is not stored yet, so no question is asked. The open work takes the new name as
    // well, and the later steps rely on that name to see whether the work was touched.
    registerAs(QStringLiteral("K2"), QStringLiteral("新しい設計"));
    EXPECT_EQ(storedName(QStringLiteral("K2")), QStringLiteral("新しい設計"));
    EXPECT_EQ(StoredRows(TTblTRD(&db), QStringLiteral("K2")), 1) << "the live tree row";
    EXPECT_EQ(storedName(QStringLiteral("K1")), QStringLiteral("河川改修"));

    // An existing code: No keeps the stored design and the work as they were.
    script->answers = {MsgAnswer::No};
    // Answering No ends in the same exception as a failed check, so the save stops before anything
    // is written.
    EXPECT_THROW(registerAs(QStringLiteral("K1"), QStringLiteral("上書き")), EKEntryCheck);
    EXPECT_EQ(script->shown.back().text,
              QStringLiteral("指定された設計書データは既に存在します。\r\n設計書コード　K1\r\n"
                             "設計書名　　　河川改修\r\n上書きしてもよろしいですか？"));
    EXPECT_EQ(storedName(QStringLiteral("K1")), QStringLiteral("河川改修"));
    EXPECT_EQ(Attr(db.WorkId(), "KOJINAME").toString(), QStringLiteral("新しい設計"));

    // A failure while storing leaves the stored design and the work's record intact.
    TTblYLD(&db).DeleteTable();
    script->answers = {MsgAnswer::Yes};
    // With one of the tables for stored designs missing, storing breaks off after the overwrite
    // was agreed to. The exact exception type is left open.
    EXPECT_THROW(registerAs(QStringLiteral("K1"), QStringLiteral("上書き")), std::exception);
    EXPECT_EQ(storedName(QStringLiteral("K1")), QStringLiteral("河川改修"));
    // K1 began with two tree rows. Still finding both shows that a replacement broken off midway
    // does not cost the old design its rows.
    EXPECT_EQ(StoredRows(TTblTRD(&db), QStringLiteral("K1")), 2);
    EXPECT_EQ(Attr(db.WorkId(), "KOJINAME").toString(), QStringLiteral("新しい設計"));

    TTblYLD(&db).CreateTable();
    script->answers = {MsgAnswer::Yes};
    registerAs(QStringLiteral("K1"), QStringLiteral("上書き"));
    EXPECT_EQ(storedName(QStringLiteral("K1")), QStringLiteral("上書き"));
    // The two old rows were replaced by the single live one; merely adding to them would give
    // three.
    EXPECT_EQ(StoredRows(TTblTRD(&db), QStringLiteral("K1")), 1);
}

// The cases run in order on one work, and each finds the date saved by the one before. The second
// therefore sees no change, although its date is the same as the first one's.
TEST_P(KEntryTest, BatchUpdateAndRecalculationFollowAChangeOfDateOrDistrict)
{
    struct Update : IKEntryBatchUpdate
    {
        QStringList calls;
        void ExecuteUpdate() override { calls << QStringLiteral("update"); }
        void RecalcAll() override
        {
            // Recalculation must run while the batch flag is up. If it is down, "?" is recorded,
            // and the list no longer matches.
            calls << (KEntryBatchUpdating() ? QStringLiteral("recalc") : QStringLiteral("?"));
        }
    } update;
    struct Case
    {
        bool option, force;
        const char *date;
        QStringList calls;
    };
    const QStringList both = {QStringLiteral("update"), QStringLiteral("recalc")};
    const Case cases[] = {
        {true, false, "2023/10/01", both}, // the date changed
        {true, false, "2023/10/01", {}},   // nothing changed
        {true, true, "2023/10/01", both},  // the caller asks for it
        {false, true, "2023/11/01", {}},   // no installation option calls for it
    };
    for (const Case &c : cases) {
        update.calls.clear();
        TKEntry entry(db, TKEntryAction::Properties);
        LoadWork(entry);
        entry.BatchUpdate = &update;
        // The option is the precondition: without it neither a new date nor ForceUpdate starts the
        // batch, as the last case shows.
        entry.BatchUpdateOption = c.option;
        entry.ForceUpdate = c.force;
        entry.Fields.KojiYMD = QString::fromLatin1(c.date);
        entry.UpdateDesign();
        EXPECT_EQ(update.calls, c.calls) << c.date << c.force;
        // The flag must be down again after the save, whether or not a batch ran.
        EXPECT_FALSE(KEntryBatchUpdating());
    }
}

// Load remembers the system class of the data, and ImportDesign compares it with the one on the
// form. Answering No gives an empty work number without an exception, and the open work stays as
// it was.
TEST_P(KEntryTest, ImportAsksBeforeTheSystemClassChanges)
{
    const QString oldWork = db.WorkId();
    TKEntry entry(db, TKEntryAction::Import);
    LoadWork(entry);
    entry.Fields.KojiYMD = QStringLiteral("2024/04/01");
    // One more than the loaded class is certain to differ from it, whatever the test data holds.
    entry.Fields.SystemKubn = entry.LoadedSystemKubn + 1;
    script->answers = {MsgAnswer::No};
    EXPECT_EQ(entry.ImportDesign(tree, false), QString());
    ASSERT_FALSE(script->shown.empty());
    EXPECT_TRUE(script->shown.back().text.startsWith(QStringLiteral("体系区分が変更されます。")));
    EXPECT_EQ(db.WorkId(), oldWork);
    EXPECT_EQ(UserWorks(), 1);
    EXPECT_EQ(Attr(oldWork, "SYSTEMKUBN").toInt(), entry.LoadedSystemKubn) << "nothing written";
    script->answers = {MsgAnswer::Yes};
    // The same entry can be used again after a No; this time the question is answered Yes and the
    // changed class is written.
    const QString workNo = entry.ImportDesign(tree, false);
    ASSERT_FALSE(workNo.isEmpty()) << Shown();
    EXPECT_EQ(Attr(workNo, "SYSTEMKUBN").toInt(), entry.LoadedSystemKubn + 1);
}

// Writes the open design to a file and reads it back as a new work, first refused by the user and
// then accepted. The registrar is the link between the file reader and the entry form's import.
TEST_P(KEntryTest, FileOpenRegistersTheFilesDesignAsANewWork)
{
    // The least a file reader needs from its host: a tree, progress calls that do nothing, and a
    // fixed answer to the question about unit sheets.
    struct Host : IDesignFileHost
    {
        zqtest::FakeTree tree;
        void SetProgressMaximum(int) override {}
        void ProgressStep() override {}
        IDesignTreeView &TreeView() override { return tree; }
        std::optional<bool> AskUnitSheetsAsPriceSheets() override { return false; }
    } host;
    TDesignFileIO(db, host).Write(file);
    // The lock on the file is given up after writing, so the reads below do not meet it.
    LockZQD().Release(file);
    const QString oldWork = db.WorkId();

    db.GyomuKubn = 3; // another business category than the file's
    script->answers = {MsgAnswer::No};
    TKEntryImportRegistrar asking(db, host.tree, true);
    // Declining gives Quiet rather than an error, and the work that was open stays open.
    EXPECT_EQ(TDesignFileIO(db, host).Read(file, TDesignReadKind::NewWork, &asking),
              TDesignFileResult::Quiet);
    ASSERT_FALSE(script->shown.empty());
    EXPECT_EQ(script->shown.back().text, QStringLiteral("業務が異なりますが続けますか？"));
    EXPECT_EQ(db.WorkId(), oldWork);

    // With false as the last argument the registrar does not ask, so the same difference in
    // category no longer stops the read.
    TKEntryImportRegistrar registrar(db, host.tree, false);
    // The reader is kept in a variable because the number of the new work is asked of it after the
    // read.
    TDesignFileIO reader(db, host);
    EXPECT_EQ(reader.Read(file, TDesignReadKind::NewWork, &registrar), TDesignFileResult::Done)
        << Shown();
    EXPECT_EQ(Attr(reader.ReadWorkNo(), "KOJICODE").toString(), QStringLiteral("K1"));
    EXPECT_EQ(Attr(reader.ReadWorkNo(), "PRODUCT").toInt(), 10);
    // The new work is tied to the file it came from, by its name without the folder.
    EXPECT_EQ(Setting(reader.ReadWorkNo(), "%blenv", "%impexpfilename"),
              QFileInfo(file).fileName());
    EXPECT_EQ(UserWorks(), 1);
}

} // namespace

// TEST_P merely defines the tests above; they run with the parameters that this suite line
// supplies.
ZQ_DB_TEST_SUITE(KEntryTest);
