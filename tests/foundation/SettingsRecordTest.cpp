/*
 * Checks the option tables of the settings record and the defaults computed from them. Each
 * TOptionDesc ties an option's name and type to a field of TZQRegistry, and the tests go through
 * its Get, Set, Normalised and DesignItemName, while BuiltInDefault and ApplyBuiltInDefaults
 * supply the values. A reference list in the test data fixes the order, types and defaults of the
 * entries. The tests work on local records, so they leave the global settings alone.
 */
#include "ZqTest.h"
#include "foundation/ZQRegistry.h"

#include <QFile>
#include <QStandardPaths>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace zq;

namespace {

// One row of the reference list, kept as text so that a single type serves options of every kind.
struct ExpectedField
{
    QString name; // "-" for the field without a value
    QString type;
    QString def; // "@Rule" for defaults computed from the installation
};

// Reads tab-separated rows and skips empty lines and those starting with "#". A missing column
// becomes an empty string, so a row may leave out an empty default. If the file cannot be opened
// the list stays empty, and the size check in the caller then ends that test.
std::vector<ExpectedField> LoadExpected()
{
    std::vector<ExpectedField> out;
    QFile f(QStringLiteral(ZQ_TEST_DATA_DIR "/settings_fields.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(u'#') || line.isEmpty())
            continue;
        const QStringList cols = line.split(u'\t');
        out.push_back({cols.value(0), cols.value(1), cols.value(2)});
    }
    return out;
}

QString TypeName(OptionType t)
{
    switch (t) {
    case OptionType::Bool:
        return QStringLiteral("Bool");
    case OptionType::Int:
        return QStringLiteral("Int");
    case OptionType::Short:
        return QStringLiteral("Short");
    case OptionType::Str:
        return QStringLiteral("Str");
    }
    return {};
}

} // namespace

// The reference list holds every field in record order with its type and built-in default.
TEST(SettingsRecord, TablesMatchTheReferenceListInOrderTypeAndDefault)
{
    const std::vector<ExpectedField> expected = LoadExpected();
    std::vector<const TOptionDesc *> actual;
    // The default-value entries go first because the reference list is compared by position:
    // expected[i] belongs to actual[i].
    for (const auto &d : DefaultValueTable())
        actual.push_back(&d);
    for (const auto &d : OptionTable())
        actual.push_back(&d);
    ASSERT_EQ(DefaultValueTable().size(), 25u);
    // Has to stop the test on a mismatch, since one counter indexes both lists below.
    ASSERT_EQ(expected.size(), actual.size());

    TZQRegistry record;
    record.OwnerCompanyName = QStringLiteral("オーナー建設");
    // A city code that switches on neither of the city-dependent defaults, unlike 02000 and 27000.
    const TSettingsInstallation other{QStringLiteral("13000")};
    int named = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const TOptionDesc &d = *actual[i];
        const ExpectedField &e = expected[i];
        SCOPED_TRACE(e.name.toStdString());
        EXPECT_EQ(e.name == u"-" ? QString() : e.name, d.Name);
        EXPECT_EQ(e.type, TypeName(d.Type));
        named += d.Name.isEmpty() ? 0 : 1;
        // For computed defaults only the name and type are compared here; their values depend on
        // the machine or the installation.
        if (e.def.startsWith(u'@'))
            continue;
        const QVariant def = BuiltInDefault(d, record, other);
        // Bool, Int and Short are compared as numbers, so a Bool default is written as 0 or 1 in
        // the list.
        if (d.Type == OptionType::Str)
            EXPECT_EQ(e.def, def.toString());
        else
            EXPECT_EQ(e.def.toInt(), def.toInt());
    }
    // Takes the 25 default-value entries off the count, which leaves the named entries of the
    // option table.
    EXPECT_EQ(named - 25, 427);
}

TEST(SettingsRecord, FreshRecordIsZeroFilledAndDefaultsFillEveryField)
{
    TZQRegistry fresh;
    // Walks pointers to the two tables, which avoids copying them into the list.
    for (const auto *table : {&DefaultValueTable(), &OptionTable()})
        for (const TOptionDesc &d : *table) {
            const QVariant v = d.Get(fresh);
            EXPECT_TRUE(d.Type == OptionType::Str ? v.toString().isEmpty() : v.toInt() == 0)
                << d.Name.toStdString();
        }

    TZQRegistry r;
    // Has to be set before the defaults are applied, because the default of PrintCompanyNameBuf is
    // taken from it.
    r.OwnerCompanyName = QStringLiteral("オーナー建設");
    ApplyBuiltInDefaults(r, {});
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(r.DefZQImpFolder, docs);
    EXPECT_EQ(r.DefEtcIOFolder, docs);
    EXPECT_EQ(r.DefOLEViewScale, -1);
    EXPECT_EQ(r.BasicSktnKyori, 20);
    EXPECT_EQ(r.BasicSumGStyle, u"SG000");
    EXPECT_EQ(r.PrintCompanyNameBuf, u"オーナー建設");
    EXPECT_EQ(r.BasicSumAStyle[0], 1);
    EXPECT_EQ(r.BasicSumAStyle[1], 1);
    EXPECT_EQ(r.BasicSumALvl6Name[1], u"単価項目");
    EXPECT_EQ(r.Print_CPD_03, 1);
    EXPECT_EQ(r.Print_CUU_03, 0);
    EXPECT_EQ(r.ColorNoValue, -1);
    EXPECT_EQ(r.ColorPalette[39], -1);
    EXPECT_TRUE(r.Cov_DteWareki);
    EXPECT_EQ(r.Cov_DaiTitle, u"数量計算書");
    EXPECT_EQ(r.MTC_DanrakuModify4, 2);
    EXPECT_EQ(r.MTC_Kosyu5, 4);
    EXPECT_EQ(r.MTC_HeadTitle, u"数量計算書　目次");
}

TEST(SettingsRecord, InstallationDependentDefaults)
{
    struct Case
    {
        const char16_t *city;
        bool saibLink;
        int renkeiForm;
    } cases[] = {{u"02000", true, 0}, {u"27000", false, 1}, {u"13000", false, 0}, {u"", false, 0}};
    for (const Case &c : cases) {
        TZQRegistry r;
        // Each city starts from a fresh record, so a default switched on by one code cannot carry
        // over to the next.
        ApplyBuiltInDefaults(r, {QString::fromUtf16(c.city)});
        EXPECT_EQ(r.BasicMarumeLv6SaibLink, c.saibLink) << QString::fromUtf16(c.city).toStdString();
        EXPECT_EQ(r.RenkeiForm, c.renkeiForm) << QString::fromUtf16(c.city).toStdString();
        EXPECT_FALSE(r.UISLFormQOB);
        EXPECT_FALSE(r.UISLFormGYO);
        EXPECT_TRUE(r.PrintCompanyNameBuf.isEmpty()); // no identity section
    }
}

TEST(SettingsRecord, DesignItemNames)
{
    // The design item name does not follow one rule. Some options are lower-cased behind a "%",
    // the Print_HHT and Print_CPD ones keep their case behind it, ColorPalette07 has no "%", and
    // an empty result means the option has no design item.
    struct Case
    {
        const char *option;
        const char *item;
    } cases[] = {
        {"BasicSktnAuto", "%basicsktnauto"},
        {"PrintMarginTop", "%printmargintop"},
        {"Cov_DteWareki", "%cov_dtewareki"},
        {"MTC_PrintHCvr_CGG", "%mtc_printhcvr_cgg"},
        {"BasicSumADspMSSK_1", "%basicsumadspmssk_1"},
        {"Print_HHT_01", "%Print_HHT_01"},
        {"Print_CPD_03", "%Print_CPD_03"},
        {"ColorPalette07", "ColorPalette07"},
        {"BasicSysNotify", ""},
        {"CalcNameList", ""},
    };
    for (const Case &c : cases) {
        const TOptionDesc *d = FindOption(QString::fromLatin1(c.option));
        // Stops before the null pointer would be used when a name is not in the tables.
        ASSERT_NE(d, nullptr) << c.option;
        EXPECT_EQ(d->DesignItemName(), QString::fromLatin1(c.item)) << c.option;
    }
}

TEST(SettingsRecord, ValueConversionRules)
{
    TZQRegistry r;
    const TOptionDesc *spc = FindOption(u"Cov_NMdLinkSpc");
    // A Short option keeps the low 16 bits: 0x12345 becomes 0x2345, and 0xFFFF below becomes -1
    // because the field is signed.
    spc->Set(r, 0x12345);
    EXPECT_EQ(r.Cov_NMdLinkSpc, 0x2345);
    spc->Set(r, 0xFFFF);
    EXPECT_EQ(r.Cov_NMdLinkSpc, -1);

    const TOptionDesc *bar = FindOption(u"KPLNBarChart");
    // KPLNBarChart takes only 0 or 1, and anything else falls back to 0 instead of being clamped,
    // so 7 gives 0 and not 1. BasicSktnKyori has no such limit and keeps its 7.
    for (int v : {2, 7, -1})
        EXPECT_EQ(bar->Normalised(v).toInt(), 0) << v;
    EXPECT_EQ(bar->Normalised(1).toInt(), 1);
    EXPECT_EQ(FindOption(u"BasicSktnKyori")->Normalised(7).toInt(), 7);

    const TOptionDesc *palette = FindOption(u"ColorPalette12");
    // The two digits at the end of the name are the array index, so this writes ColorPalette[12].
    palette->Set(r, 0x00FF00);
    EXPECT_EQ(r.ColorPalette[12], 0x00FF00);
    // Get returns what the record holds. No defaults were applied to this record, so the name is
    // empty although the option has a built-in default.
    EXPECT_EQ(FindOption(u"BasicSumALvl6Name_1")->Get(r).toString(), QString());
}
