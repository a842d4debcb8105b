#include "ZqTest.h"
#include "foundation/Cp932.h"
#include "foundation/TextScrambler.h"
#include "foundation/ZQTypes.h"

#include <QSettings>
#include <gtest/gtest.h>
#include <set>

using namespace zq;

namespace {
QString U(const char *s) { return QString::fromUtf8(s); }

QSettings ScramblerSettingsForTest()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope,
                     QString::fromLatin1(kScramblerSettingsOrganization),
                     QString::fromLatin1(kScramblerSettingsApplication));
}
} // namespace

TEST(TextScrambler, RoundTripsEveryByteStringWithAnyValidKey)
{
    const QString own = QStringLiteral("0123456789abcdef"); // 16 characters: the smallest key
    for (const QString &key : {QString(), own}) {
        for (const char *s : {"", "a", "secret", "パスワード漢字", "ｶﾅ混在 abc", "~\\\x7f"}) {
            SCOPED_TRACE(s);
            const QString plain = U(s);
            const QString scrambled = ScrambleText(plain, key);
            EXPECT_EQ(scrambled.size(), 2 * Cp932Length(plain));
            EXPECT_EQ(DescrambleText(scrambled, key), plain);
        }
    }
    // a zero character does not end the text
    const QString withZero = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    EXPECT_EQ(ScrambleText(withZero).size(), 10);
    EXPECT_EQ(DescrambleText(ScrambleText(withZero)), withZero);
    // the same input always gives the same text, and only key characters
    const QString s1 = ScrambleText(QStringLiteral("password"), own);
    EXPECT_EQ(s1, ScrambleText(QStringLiteral("password"), own));
    for (QChar c : s1)
        EXPECT_TRUE(own.contains(c));
    EXPECT_NE(s1.left(4), ScrambleText(QStringLiteral("pa"), own)) << "the pairs are exchanged";
}

TEST(TextScrambler, RefusesBadKeysAndForeignTexts)
{
    EXPECT_THROW(ScrambleText(U("x"), QStringLiteral("0123456789abcde")), EZQError);   // 15 characters
    EXPECT_THROW(ScrambleText(U("x"), QStringLiteral("0123456789abcdea")), EZQError);  // repeated
    EXPECT_THROW(ScrambleText(U("x"), U("0123456789abcdeあ")), EZQError);              // double-byte
    EXPECT_EQ(DescrambleText(QStringLiteral("KqK")), QString());       // odd length
    EXPECT_EQ(DescrambleText(QStringLiteral("K!")), QString());        // outside the key
    EXPECT_EQ(DescrambleText(QStringLiteral("ee"), QStringLiteral("0123456789abcdefgh")), QString()); // > 255
}

TEST(TextScrambler, SecretsComeFromSettingsWithBuiltInDefaults)
{
    QSettings settings = ScramblerSettingsForTest();
    settings.clear();
    settings.sync();
    const QString design = DesignFilePassword();
    const QString master = UnitQuantityFilePassword();
    EXPECT_GE(design.size(), 8);
    EXPECT_GE(master.size(), 8);
    EXPECT_NE(design, master);
    EXPECT_EQ(ScramblerDefaultKey(), QString::fromLatin1(scrambler::kDefaultKey));

    // an installation that keeps its own values
    const QString key = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    settings.setValue(QStringLiteral("DefaultKey"), key);
    settings.sync();
    settings.setValue(QStringLiteral("DesignFilePassword"), ScrambleText(U("他の値"), key));
    settings.sync();
    EXPECT_EQ(ScramblerDefaultKey(), key);
    EXPECT_EQ(DesignFilePassword(), U("他の値"));
    settings.clear();
    settings.sync();
    EXPECT_EQ(DesignFilePassword(), design);
}

TEST(TextScrambler, DefaultKeyHoldsDistinctSingleByteCharacters)
{
    const std::string key = scrambler::kDefaultKey;
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(std::set<char>(key.begin(), key.end()).size(), key.size());
}
