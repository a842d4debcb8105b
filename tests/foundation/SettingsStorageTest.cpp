/*
 * Exercises loading and saving of the settings through a temporary registry that is kept in INI
 * files. LoadStartupSettings and the default-option calls work on GlobalSettings, while
 * LoadOptions and SaveOptions take the record to use. GlobalSettings.RegistryKeyName picks the
 * store, so it has to be set before anything is read or written. Saving and loading also exchange
 * user-given sheet names with the process-wide sheet-kind table by way of CalcNameList. The
 * fixture therefore redirects the stores before each test and resets both globals after it.
 */
#include "foundation/SettingsStorage.h"
#include "ZqTest.h"
#include "foundation/Registry.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// A private user store and machine store for each test.
class SettingsStorageTest : public ::testing::Test
{
protected:
    // QSettings::setPath affects the whole process and only objects created later, so both scopes
    // are redirected before the test opens a key. The system scope is moved as well, which keeps
    // the settings of the real machine out of the results.
    void SetUp() override
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           m_dir.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope,
                           m_dir.filePath(QStringLiteral("system")));
        GlobalSettings = TZQRegistry{};
        GlobalSettings.RegistryKeyName = QStringLiteral("ZQTEST");
    }
    // GlobalSettings and the sheet-kind table outlive the fixture. A user name left in the table
    // would change the captions and the saved CalcNameList of later tests.
    void TearDown() override
    {
        GlobalSettings = TZQRegistry{};
        for (TSheetKind &row : SheetKindTable()) {
            row.UserNameFlag = false;
            row.UserName.clear();
        }
    }
    // QSettings uses the organisation as the folder and the application name as the file, so this
    // path must agree with the RegistryKeyName set in SetUp.
    QString UserFile() const
    {
        return m_dir.filePath(QStringLiteral("user/VorelSystem/ZQTEST.ini"));
    }
    // googletest builds a new fixture object for each test, so each one gets its own folder, which
    // is removed with the object.
    QTemporaryDir m_dir;
};

QString Docs()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// A value unlike the built-in default, of the field's own type.
QVariant OtherValue(const TOptionDesc &d, int i)
{
    // A Bool is flipped against its default. A zero-or-one option gets 1, as any larger number
    // would read back as 0, and other integers get 1000 + i. Shorts are negative so that a lost
    // sign would show.
    switch (d.Type) {
    case OptionType::Bool:
        return BuiltInDefault(d, TZQRegistry{}, {}).toBool() ? false : true;
    case OptionType::Int:
        return d.Has(OptZeroOrOne) ? 1 : 1000 + i;
    case OptionType::Short:
        return -(i + 1);
    case OptionType::Str:
        // Rotates through texts that are hard to store: quotes with a trailing space, a text that
        // looks like an encoded integer, one that starts with a type tag, and one with a line
        // break.
        switch (i % 4) {
        case 0:
            return QStringLiteral("値%1, \"引用\" ").arg(i);
        case 1:
            return QStringLiteral("dword:0000001e");
        case 2:
            return QStringLiteral("sz:%1").arg(i);
        default:
            return QStringLiteral("一行目\r\n二行目%1").arg(i);
        }
    }
    return {};
}

// Passes r itself to BuiltInDefault, so defaults taken from the record, such as the owner's
// company name, are computed from the same data the load had.
void ExpectAllDefaults(const TZQRegistry &r, const std::vector<TOptionDesc> &table,
                       const TSettingsInstallation &inst)
{
    for (const TOptionDesc &d : table) {
        QVariant def = BuiltInDefault(d, r, inst);
        EXPECT_EQ(d.Get(r), def) << d.Name.toStdString();
    }
}

} // namespace

TEST_F(SettingsStorageTest, EmptyStoreGivesEveryBuiltInDefault)
{
    // Set before loading, because the load computes the default of PrintCompanyNameBuf from it.
    GlobalSettings.OwnerCompanyName = QStringLiteral("オーナー建設");
    LoadStartupSettings();
    ExpectAllDefaults(GlobalSettings, DefaultValueTable(), {});
    ExpectAllDefaults(GlobalSettings, OptionTable(), {});
    EXPECT_EQ(GlobalSettings.DefRenIOFolder, Docs());
    EXPECT_EQ(GlobalSettings.PrintCompanyNameBuf, u"オーナー建設");
    EXPECT_EQ(GlobalSettings.BasicSumGStyle, u"SG000");
    EXPECT_FALSE(GlobalSettings.BasicMarumeLv6SaibLink);

    // The store is still empty, so the changed result can come only from the city code held in the
    // record.
    GlobalSettings.CityCode = QStringLiteral("02000");
    LoadOptions(GlobalSettings, false);
    EXPECT_TRUE(GlobalSettings.BasicMarumeLv6SaibLink);
}

TEST_F(SettingsStorageTest, SaveThenLoadIsTheIdentity)
{
    TZQRegistry saved;
    int i = 0;
    // The running index varies the numbers and most of the strings, which helps to show a value
    // stored under another option's name.
    for (const TOptionDesc &d : OptionTable())
        d.Set(saved, OtherValue(d, i++));
    saved.CalcNameList.clear(); // rebuilt from the sheet-kind table on saving
    SaveOptions(saved);

    TZQRegistry loaded;
    LoadOptions(loaded, false);
    // SaveOptions does not bring back BasicSysNotify and ColorNoValue, so the load gives their
    // defaults. They are checked here and then copied from the saved record so that the loop can
    // compare the whole table.
    EXPECT_TRUE(loaded.BasicSysNotify); // never written with the other options
    EXPECT_EQ(loaded.ColorNoValue, -1);
    loaded.BasicSysNotify = saved.BasicSysNotify;
    loaded.ColorNoValue = saved.ColorNoValue;
    for (const TOptionDesc &d : OptionTable())
        EXPECT_EQ(d.Get(loaded), d.Get(saved)) << d.Name.toStdString();

    // BasicSysNotify has its own save call, and only after it does the value survive a load.
    SaveNotifyOption(saved);
    LoadOptions(loaded, false);
    EXPECT_EQ(loaded.BasicSysNotify, saved.BasicSysNotify);

    // per-user defaults, with folders that exist
    QTemporaryDir folder;
    i = 0;
    // A stored folder that does not exist would be read as the Documents folder and break the
    // comparison, so the folder options point at a real directory.
    for (const TOptionDesc &d : DefaultValueTable())
        d.Set(GlobalSettings, d.Default.rule == DefaultRule::DocumentsFolder
                                  ? QVariant(folder.path())
                                  : OtherValue(d, i++));
    const TZQRegistry before = GlobalSettings;
    SaveDefaultOptions();
    // Emptied so that the values compared below can come only from the store. The key name has to
    // be set again, as it was emptied too and the load needs it to find the store.
    GlobalSettings = TZQRegistry{};
    GlobalSettings.RegistryKeyName = QStringLiteral("ZQTEST");
    LoadDefaultOptions();
    for (const TOptionDesc &d : DefaultValueTable())
        EXPECT_EQ(d.Get(GlobalSettings), d.Get(before)) << d.Name.toStdString();
}

TEST_F(SettingsStorageTest, ValueOfTheWrongTypeReadsAsItsDefault)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(OptionsKeyPath(), true));
        // numbers where strings belong (folders too), strings where numbers belong
        for (const auto *table : {&DefaultValueTable(), &OptionTable()})
            for (const TOptionDesc &d : *table) {
                // A field without a name cannot be written to the store.
                if (d.Name.isEmpty())
                    continue;
                if (d.Type == OptionType::Str)
                    reg.WriteInteger(d.Name, 30);
                else
                    reg.WriteString(d.Name, QStringLiteral("30"));
            }
        reg.CloseKey();
    }
    LoadStartupSettings();
    ExpectAllDefaults(GlobalSettings, OptionTable(), {});
    ExpectAllDefaults(GlobalSettings, DefaultValueTable(), {});
    // A stored text "30" must not be converted to a number, so the option shows its default of 20
    // and not 30.
    EXPECT_EQ(GlobalSettings.BasicSktnKyori, 20);
    EXPECT_EQ(GlobalSettings.DefZQImpFolder, Docs());
}

TEST_F(SettingsStorageTest, ReadingRules)
{
    // Has to live until after the load, since the folder is removed with this object.
    QTemporaryDir existing;
    {
        TRegistry reg;
        reg.OpenKey(OptionsKeyPath(), true);
        reg.WriteString(QStringLiteral("DefZQExpFolder"), existing.path());
        // This subfolder is never created, so the option falls back to the Documents folder, while
        // DefZQExpFolder keeps its existing one.
        reg.WriteString(QStringLiteral("DefXlsImpFolder"),
                        existing.path() + QStringLiteral("/gone"));
        reg.WriteInteger(QStringLiteral("KPLNBarChart"), 2);
        reg.WriteInteger(QStringLiteral("KPLNCtrlBase"), -1);
        reg.WriteInteger(QStringLiteral("BasicSysAutoCGG"), 5); // any non-zero number is on
        // Only the low 16 bits are kept, so 0x10003 is read as 3.
        reg.WriteInteger(QStringLiteral("Cov_NMdLinkSpc"), 0x10003);
        reg.WriteInteger(QStringLiteral("ColorPalette00"), 0x00FF00);
        reg.CloseKey();
    }
    LoadStartupSettings();
    EXPECT_EQ(GlobalSettings.DefZQExpFolder, existing.path());
    EXPECT_EQ(GlobalSettings.DefXlsImpFolder, Docs());
    // These two options accept only 0 and 1, so the stored 2 and -1 both read as 0.
    EXPECT_EQ(GlobalSettings.KPLNBarChart, 0);
    EXPECT_EQ(GlobalSettings.KPLNCtrlBase, 0);
    EXPECT_TRUE(GlobalSettings.BasicSysAutoCGG);
    EXPECT_EQ(GlobalSettings.Cov_NMdLinkSpc, 3);
    EXPECT_EQ(GlobalSettings.ColorPalette[0], 0x00FF00);
    EXPECT_EQ(GlobalSettings.ColorPalette[1], -1);

    // the stored form other tools read: typed values in the INI file of the key
    QFile f(UserFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray ini = f.readAll();
    EXPECT_TRUE(ini.contains("[Options]"));
    // The load turned this value into 0 in the record only; the store still holds the 2 that was
    // written.
    EXPECT_TRUE(ini.contains("KPLNBarChart=dword:00000002"));
}

TEST_F(SettingsStorageTest, ImportBaseComesFromTheUsersDefaultKey)
{
    {
        TRegistry user;
        user.OpenKey(OptionsKeyPath(), true);
        // Written under "\Options" to prove that a load from "\Default" does not use it: the
        // margin must stay at 15.
        user.WriteInteger(QStringLiteral("PrintMarginTop"), 25);
        user.CloseKey();
    }
    TZQRegistry fresh;
    LoadOptions(fresh, true); // no "\Default" at all
    EXPECT_EQ(fresh.PrintMarginTop, 15);
    EXPECT_FALSE(TRegistry().KeyExists(DefaultKeyPath())); // never created

    {
        // A machine-wide "\Default" is no base: the key belongs to the user.
        QSettings machine(QSettings::IniFormat, QSettings::SystemScope,
                          QStringLiteral("VorelSystem"), QStringLiteral("ZQTEST"));
        // QSettings by itself falls back from the user's file to the system one. The left margin
        // is set in both scopes and the top margin only here, so a load that kept this fallback
        // would give 41 for the top margin.
        machine.setValue(QStringLiteral("Default/PrintMarginLeft"), TRegistry::EncodeInteger(40));
        machine.setValue(QStringLiteral("Default/PrintMarginTop"), TRegistry::EncodeInteger(41));
        QSettings user(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VorelSystem"),
                       QStringLiteral("ZQTEST"));
        user.setValue(QStringLiteral("Default/PrintMarginLeft"), TRegistry::EncodeInteger(30));
        user.setValue(QStringLiteral("Default/ExcelDocAuthor"), QStringLiteral("管理者"));
    }
    // The block has ended by now, so both QSettings objects have written their values before the
    // load reads them.
    LoadOptions(fresh, true);
    EXPECT_EQ(fresh.PrintMarginLeft, 30);
    EXPECT_EQ(fresh.ExcelDocAuthor, u"管理者");
    EXPECT_EQ(fresh.PrintMarginTop, 15); // neither the machine's nor the user's "\Options"

    TRegistry user;
    ASSERT_TRUE(user.OpenKeyReadOnly(DefaultKeyPath()));
    // A key opened read-only refuses a write with an exception instead of ignoring it.
    EXPECT_THROW(user.WriteInteger(QStringLiteral("PrintMarginTop"), 1), ERegistryException);
}

TEST_F(SettingsStorageTest, FailedWriteIsReported)
{
    // Creates a directory at the path of the INI file, so no file can be written there.
    ASSERT_TRUE(QDir().mkpath(UserFile())); // the store's file cannot be written
    TZQRegistry r;
    EXPECT_THROW(SaveOptions(r), ERegistryException);
    EXPECT_THROW(SaveNotifyOption(r), ERegistryException);
}

TEST(Registry, TypedValues)
{
    QTemporaryDir dir;
    // This test does not use the fixture, so it points the user store at a folder of its own.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    TRegistryEx reg;
    const QString key = QStringLiteral("Software\\VorelSystem\\REGTEST\\Sub\\Key");
    // Without the create flag a missing key is not opened; with it, the missing parts of the path
    // are created too.
    EXPECT_FALSE(reg.OpenKey(key, false));
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger(QStringLiteral("n"), -5);
    reg.WriteString(QStringLiteral("s"), QStringLiteral("5"));
    // A string that looks like an encoded integer must come back as a string, so the stored form
    // has to keep the two apart.
    reg.WriteString(QStringLiteral("tag"), QStringLiteral("dword:00000001"));
    // Closing and opening the key again makes the reads below work on what was stored.
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey(key, false));
    EXPECT_EQ(reg.GetDataType(QStringLiteral("n")), RegDataType::Integer);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("tag")), RegDataType::String);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("none")), RegDataType::None);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("n")), -5);
    EXPECT_EQ(reg.ReadString(QStringLiteral("tag")), u"dword:00000001");
    EXPECT_EQ(reg.ReadString(QStringLiteral("none")), QString());
    // The plain reads throw on a value of another type, even for "5", which could be converted.
    // The Def reads return the caller's default instead.
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("s")), ERegistryException);
    EXPECT_THROW(reg.ReadString(QStringLiteral("n")), ERegistryException);
    EXPECT_EQ(reg.ReadIntegerDef(QStringLiteral("s"), 5), 5);
    EXPECT_EQ(reg.ReadStringDef(QStringLiteral("n"), QStringLiteral("d")), u"d");
    // Any non-zero integer counts as true, here -5.
    EXPECT_TRUE(reg.ReadBoolDef(QStringLiteral("n"), false));
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("n")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("n")));
    // The create flag does not help with a path that does not start with "Software".
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("NotSoftware\\X\\Y"), true));
}

TEST_F(SettingsStorageTest, SheetKindNamesFollowCalcNameList)
{
    // The sheet code is matched without regard to case, quotes allow commas and spaces in a name,
    // unknown codes are skipped, and the first line for a kind wins. Only the flag 1 switches the
    // name on: "HHT=2,名" stores the name but keeps the built-in caption. With the flag on, even an
    // empty name is used as the caption.
    struct Case
    {
        const char16_t *text;
        bool flag;
        const char16_t *name;
        const char16_t *caption;
    } cases[] = {
        {u"HHT=1,自社表紙", true, u"自社表紙", u"自社表紙"},
        {u"hht=0,自社表紙\r\n", false, u"自社表紙", u"表紙"},
        {u"XYZ=1,誰も\r\nHHT=1,\"表 紙,A\"\r\nHHT=1,後の行", true, u"表 紙,A", u"表 紙,A"},
        {u"HHT=1", true, u"", u""},
        {u"HHT=2,名", false, u"名", u"表紙"},
        {u"", false, u"", u"表紙"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        FindSheetKind(0x441000)->UserNameFlag = true; // every kind starts cleared
        ApplyCalcNameList(QString::fromUtf16(c.text));
        const TSheetKind *hht = FindSheetKind(0x111000);
        EXPECT_EQ(hht->UserNameFlag, c.flag);
        EXPECT_EQ(hht->UserName, QString::fromUtf16(c.name));
        EXPECT_EQ(SheetCaption(0x111000, nullptr), QString::fromUtf16(c.caption));
        EXPECT_FALSE(FindSheetKind(0x441000)->UserNameFlag);
    }
}

TEST_F(SettingsStorageTest, SavingRebuildsCalcNameListAndKeepsUnknownLines)
{
    TZQRegistry r;
    // XYZ is no known kind, so its line must survive the save. The CVS line is stale and must be
    // replaced by what the table holds.
    r.CalcNameList = QStringLiteral("XYZ=1,誰も\r\nCVS=0,old\r\n");
    // An empty list clears every user name, so only the one set below differs from the initial
    // state.
    ApplyCalcNameList(QString());
    FindSheetKind(0x441000)->UserNameFlag = true;
    FindSheetKind(0x441000)->UserName = QStringLiteral("断面 A");
    SaveOptions(r);
    const QStringList lines = r.CalcNameList.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 1 + SheetKindCount + 1); // unknown line, one per kind, final CR LF
    EXPECT_EQ(lines.at(0), u"XYZ=1,誰も");
    // The name is quoted because it contains a space; the empty name on the next line needs no
    // quotes.
    EXPECT_EQ(lines.at(1), u"CVS=1,\"断面 A\"");
    EXPECT_EQ(lines.at(2), u"HHT=0,");
    EXPECT_TRUE(lines.back().isEmpty());

    // Clears the table again, so the name found below can only have been put there by LoadOptions.
    ApplyCalcNameList(QString());
    TZQRegistry loaded;
    LoadOptions(loaded, false);
    EXPECT_EQ(loaded.CalcNameList, r.CalcNameList);
    EXPECT_TRUE(FindSheetKind(0x441000)->UserNameFlag);
    EXPECT_EQ(FindSheetKind(0x441000)->UserName, u"断面 A");
}
