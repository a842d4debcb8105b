/*
 * Checks writing the settings pages to a file and reading such files back, over a TConfigState
 * that holds what the pages show and a TConfigSession that does the export and import. One test
 * makes a round trip through an exported file; the others read small plain-XML files built here,
 * covering older versions, missing items and files that must be refused. Results are read from the
 * page state, because an import is expected to change what the pages show. The user's defaults in
 * the registry and GlobalSettings are shared between tests, so they have to be put in order before
 * a state is loaded.
 */
#include "mainwindow/ConfigFile.h"
#include "ConfigFixture.h"
#include "database/DbZQ.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/XMLTag.h"
#include "mainwindow/ConfigControls.h"
#include "mainwindow/ConfigSession.h"
#include "mainwindow/ConfigState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zq;

namespace {

class ConfigFile : public zqtest::ConfigTest
{
protected:
    // The base set-up runs first, then both key paths are emptied: a value left by an earlier test
    // would otherwise pass for a default of this user and appear wherever a file lacks the item.
    void SetUp() override
    {
        ConfigTest::SetUp();
        ClearStore(DefaultKeyPath());
        ClearStore(OptionsKeyPath());
    }
    static void ClearStore(const QString &key)
    {
        TRegistry reg;
        // Opened without creating it, so a key that does not exist already counts as empty.
        if (!reg.OpenKey(key, false))
            return;
        for (const QString &name : reg.GetValueNames())
            reg.DeleteValue(name);
        reg.CloseKey();
    }
    // Plants one default of the user. The key is created if needed, since SetUp may have found
    // none.
    static void WriteDefault(const QString &name, qint32 value)
    {
        TRegistry reg;
        reg.OpenKey(DefaultKeyPath(), true);
        reg.WriteInteger(name, value);
        reg.CloseKey();
    }
    QString Path(const char *name) const { return dir.filePath(QLatin1StringView(name)); }
    // ASSERT_TRUE needs a function returning void, and its failure leaves only this helper, not
    // the calling test.
    void WriteText(const QString &path, const QString &xml) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml.toUtf8());
    }
    // A plain-XML settings file of version Version holding the items of the settings block.
    void WriteOld(const QString &path, const QString &version, const QString &items,
                  const QString &ext = QStringLiteral("zqe")) const
    {
        // The three texts go in with a single arg call, so a percent sign in one is not taken for
        // a place marker. Items are inserted as markup, not escaped, which lets a caller pass
        // whole elements. An empty version leaves an empty FileDBVer element rather than none.
        WriteText(path, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT><INFO>"
                                       "<FileDBVer>%1</FileDBVer><FileExt>%2</FileExt></INFO>"
                                       "<blenv>%3</blenv></ROOT>")
                            .arg(version, ext, items));
    }
    // Every control given a value other than its default, through the user's edits.
    static void EditEverything(TConfigState &state)
    {
        // The position in the control list, counted from 1 and including skipped controls, so that
        // neighbours get different values: an edit at position 7 gets 7 % 5 + 1 = 3 if it takes a
        // rate or level, otherwise 名7.
        int n = 0;
        for (const TConfigControl &c : ConfigControls()) {
            ++n;
            const QString &name = c.Name;
            if (c.Has(cfLoadUnchecked))
                continue; // hidden, and never set
            switch (c.Kind) {
            case TConfigKind::Check:
                // Turns over whatever is shown, so the state must have been loaded before.
                state.SetChecked(name, !state.Checked(name));
                break;
            case TConfigKind::Combo:
            case TConfigKind::Radio:
                // The last choice, for example index 2 of three.
                state.SetIndex(name, int(state.Choices(name).size()) - 1);
                break;
            case TConfigKind::Output:
                state.SetIndex(name, n % 3);
                break;
            case TConfigKind::Number:
                state.SetText(name, QString::number(c.Max - 1));
                break;
            case TConfigKind::Edit:
                // These edits take restricted text, so they get a number from 1 to 5 or a year and
                // month; the rest get free text cut to Max characters, or to 40 where Max is 0.
                if (c.Has(cfRate) || c.Has(cfLevelText))
                    state.SetText(name, QString::number(n % 5 + 1));
                else if (c.Has(cfYearMonth))
                    state.SetText(name, QStringLiteral("2025/04"));
                else
                    state.SetText(name,
                                  QString(u"名" + QString::number(n)).left(c.Max ? c.Max : 40));
                state.Leave(name);
                break;
            case TConfigKind::Colour:
            case TConfigKind::Palette:
                // Equal red, green and blue parts; the remainder stays below 200, so no part
                // overflows into the next.
                state.SetColour(name, 0x010101 * (n % 200));
                break;
            }
        }
        // The report names are rows of a table, not controls, so the loop above does not reach
        // them.
        state.SetNameCell(0, 1, QStringLiteral("私の鏡"));
        state.SetNameCell(0, 2, QStringLiteral("1"));
    }
    // One line of text for each control and name row, in list order, with text, check and colour
    // taken whatever the control's kind. Two states can thus be compared line by line.
    static QStringList Shown(const TConfigState &state)
    {
        QStringList out;
        for (const TConfigControl &c : ConfigControls())
            out << c.Name + u'=' + state.Text(c.Name) + u'/' +
                       QString::number(state.Checked(c.Name)) + u'/' +
                       QString::number(state.Colour(c.Name));
        for (const TConfigNameRow &r : state.NameRows())
            out << r.Kind->Mnemonic + u'=' + r.Name + u'/' + r.Use;
        return out;
    }

    QTemporaryDir dir;
    // Must stay declared before session, which is constructed from it and destroyed before it.
    TDbZQ db;
    TConfigSession session{db};
};

TEST_F(ConfigFile, ExportThenImportShowsTheSameOnEveryPage)
{
    TConfigState edited;
    edited.Load(GlobalSettings);
    EditEverything(edited);
    // The update check is the user's own: it never travels in a settings file.
    edited.SetChecked(u"ChkBasicSysNotify", GlobalSettings.BasicSysNotify);
    const QString file = Path("設定.zqe");
    ASSERT_TRUE(session.ExportSettingsFile(edited, file));
    EXPECT_EQ(SettingsFileFolder(), dir.path());

    // A fresh user: the settings in force and the report names at their defaults.
    GlobalSettings = Defaults();
    // The report names are kept in this table, apart from GlobalSettings, so resetting the
    // settings alone would leave them.
    for (TSheetKind &k : SheetKindTable()) {
        k.UserNameFlag = false;
        k.UserName.clear();
    }
    TConfigState fresh;
    fresh.Load(GlobalSettings);
    // If both states already agreed, the comparison after the import would prove nothing.
    ASSERT_NE(Shown(fresh), Shown(edited));
    session.ImportSettingsFile(fresh, file);
    const QStringList before = Shown(edited), after = Shown(fresh);
    // Checked before the loop, which indexes both lists with the same i.
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i]);
    // Both start from the same defaults, so a difference can only come from what the two states
    // store.
    TZQRegistry a = Defaults(), b = Defaults();
    edited.Store(a);
    fresh.Store(b);
    EXPECT_TRUE(a == b);

    // The file is the compressed container with the version it was written for.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(4), QByteArray("PXML"));
    TXMLTag doc;
    doc.LoadFromFile(file);
    TXMLNode *info = doc.FindNode(doc.FindRoot(), {QStringLiteral("INFO")});
    EXPECT_EQ(doc.ReadString(info, QStringLiteral("FileDBVer")),
              u"ZQ System Export Version 2020.00");
    EXPECT_EQ(doc.ReadString(info, QStringLiteral("FileExt")), u"zqe");
    EXPECT_FALSE(doc.SaveToString().contains(u"basicsysnotify"));
}

TEST_F(ConfigFile, OlderVersionsAreBroughtUpToDate)
{
    // Set on purpose: the unchecked result for 2012 below can then only come from the version, and
    // the checked one for 2013 from this default.
    WriteDefault(QStringLiteral("BasicSysAnsCaseSensitive"), 1);
    struct
    {
        const char *version;
        const char16_t *items;
        // The control looked at after the import and the text it must show. With the item at 1 the
        // unit reads 設計表示単位, at 2 両方, and without the item the default 計算表示単位.
        const char16_t *control, *shown;
    } cases[] = {
        // Single summary items of 2018 fill both groups.
        {" zq SYSTEM export version 2018.00 ",
         u"<basicsumastyle>0</basicsumastyle><basicsumadspmssk>1</basicsumadspmssk>"
         u"<basicsumalvl6name>明細</basicsumalvl6name>",
         u"CmbBasicSumAStyle_1", u"縦様式"},
        {"ZQ System Export Version 2018.00", u"<basicsumadspmssk>1</basicsumadspmssk>",
         u"RdoBasicSumADspMSSK_1", u"設計表示単位"},
        {"ZQ System Export Version 2018.00", u"<basicsumalvl6name>明細</basicsumalvl6name>",
         u"EdtBasicSumALvl6Name_0", u"明細"},
        {"ZQ System Export Version 2019.00", u"<basicsumadspmssk_0>1</basicsumadspmssk_0>",
         u"RdoBasicSumADspMSSK_0", u"設計表示単位"},
        {"ZQ System Export Version 2019.00", u"", u"RdoBasicSumADspMSSK_0", u"計算表示単位"},
        {"ZQ System Export Version 2020.00", u"<basicsumadspmssk_0>2</basicsumadspmssk_0>",
         u"RdoBasicSumADspMSSK_0", u"両方"},
    };
    // The file is overwritten for each case and the state is new, so nothing carries over. The
    // first version text has odd case and outer spaces and must still be recognised.
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.items).toStdString());
        const QString file = Path("old.zqe");
        WriteOld(file, QLatin1StringView(c.version), QString::fromUtf16(c.items));
        TConfigState state;
        session.ImportSettingsFile(state, file);
        EXPECT_EQ(state.Text(c.control), QString::fromUtf16(c.shown));
    }

    // Before 2013 variables were not told apart by case, whatever the user's defaults say.
    const QString file = Path("2012.zqe");
    // One state serves both imports, so the second must also set again what the first cleared.
    TConfigState state;
    WriteOld(file, QStringLiteral("ZQ System Export Version 2012.00"), QString());
    session.ImportSettingsFile(state, file);
    EXPECT_FALSE(state.Checked(u"ChkBasicSysAnsCaseSensitive"));
    WriteOld(file, QStringLiteral("ZQ System Export Version 2013.00"), QString());
    session.ImportSettingsFile(state, file);
    EXPECT_TRUE(state.Checked(u"ChkBasicSysAnsCaseSensitive"));
}

TEST_F(ConfigFile, MissingItemsTakeTheUsersDefaults)
{
    // Three sources are told apart: 55 is the user's default, 30 is typed on the page and absent
    // from the file, 7 is in the file. The import must replace the typed 30 with 55, and the left
    // margin, found in neither place, must show 20.
    WriteDefault(QStringLiteral("BasicSktnKyori"), 55);
    TConfigState state;
    state.Load(GlobalSettings);
    state.SetText(u"EudBasicSktnKyori", QStringLiteral("30"));
    state.SetText(u"EudPrintMarginTop", QStringLiteral("1"));
    const QString file = Path("part.zqe");
    WriteOld(file, QStringLiteral("ZQ System Export Version 2020.00"),
             QStringLiteral("<printmargintop>7</printmargintop>"));
    session.ImportSettingsFile(state, file);
    EXPECT_EQ(state.Text(u"EudBasicSktnKyori"), u"55");
    EXPECT_EQ(state.Text(u"EudPrintMarginTop"), u"7");
    EXPECT_EQ(state.Text(u"EudPrintMarginLeft"), u"20");
}

TEST_F(ConfigFile, ForeignOrDamagedFilesChangeNothing)
{
    // A folder other than the test's own, so that a refused import which still remembered its
    // folder would be noticed.
    RememberSettingsFileFolder(QDir::home().filePath(QStringLiteral("x.zqe")));
    WriteOld(Path("ext.zqe"), QStringLiteral("ZQ System Export Version 2020.00"),
             QStringLiteral("<printmargintop>7</printmargintop>"), QStringLiteral("zqd"));
    WriteOld(Path("ver.zqe"), QStringLiteral("ZQ System Export Version 1999.99"),
             QStringLiteral("<printmargintop>7</printmargintop>"));
    WriteOld(Path("none.zqe"), QString(), QStringLiteral("<printmargintop>7</printmargintop>"));
    WriteText(Path("junk.zqe"), QStringLiteral("これは設定ではない"));
    // 19 bytes that begin with the container's signature but hold no readable content behind it.
    QByteArray cut = QByteArray("PXML") + QByteArray(4, '\0') +
                     QByteArray::fromHex("ff00000000000000") + QByteArray("xyz");
    {
        QFile f(Path("cut.zqe"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cut);
    }
    struct
    {
        const char *file;
        const char16_t *message; // empty: the reader's own error
    } cases[] = {
        {"ext.zqe", u"帳票データではないため、読み込めません。"},
        {"ver.zqe",
         u"インポートファイルの種類を確認してください。\r\n\"ZQ System Export Version 1999.99\""},
        {"none.zqe", u"インポートファイルの種類を確認してください。\r\n\"\""},
        {"junk.zqe", u""},
        {"cut.zqe", u""},
        {"missing.zqe", u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        TConfigState state;
        state.Load(GlobalSettings);
        state.SetText(u"EudPrintMarginTop", QStringLiteral("1"));
        try {
            session.ImportSettingsFile(state, Path(c.file));
            ADD_FAILURE() << "accepted";
        } catch (const EConfigData &e) {
            // A refusal by the import itself must carry the exact message, including the version
            // text found, even when that is empty.
            EXPECT_EQ(e.Message(), QString::fromUtf16(c.message));
        } catch (const EZQError &e) {
            // Any other program error is accepted only for the cases without a message, such as
            // missing.zqe, which is never written.
            EXPECT_TRUE(QString::fromUtf16(c.message).isEmpty()) << e.Message().toStdString();
        }
        // The typed 1 must survive; a 7 would mean that items were taken over before the file was
        // refused.
        EXPECT_EQ(state.Text(u"EudPrintMarginTop"), u"1");
        EXPECT_EQ(SettingsFileFolder(), QDir::homePath());
    }
}

} // namespace
