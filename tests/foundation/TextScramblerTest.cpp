/*
 * Scrambles texts and reads them back, with a key given by the caller or without one, and checks
 * what is refused on the way. Bad keys and texts that CP932 cannot hold throw, while scrambled
 * text that cannot be read gives an empty string. The last part covers the secrets, which are read
 * from registry settings and fall back to built-in values. Those settings outlive a test, so the
 * test that changes them clears them before and after.
 */
#include "foundation/TextScrambler.h"
#include "ZqTest.h"
#include "foundation/Cp932.h"
#include "foundation/ZQTypes.h"

#include "foundation/Registry.h"
#include <gtest/gtest.h>
#include <set>

using namespace zq;

namespace {
QString U(const char *s)
{
    return QString::fromUtf8(s);
}

// Writes (or with an empty value removes) one scrambler setting.
void SetSetting(const char *name, const QString &value)
{
    TRegistry reg(RegRoot::CurrentUser);
    ASSERT_TRUE(reg.OpenKey(QString::fromLatin1(kScramblerSettingsKey), true));
    // An empty value deletes the setting, which is how the tests get back to the built-in
    // defaults.
    if (value.isEmpty())
        reg.DeleteValue(QString::fromLatin1(name));
    else
        reg.WriteString(QString::fromLatin1(name), value);
    reg.CloseKey();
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
            // Every CP932 byte becomes two key characters: "secret" has 6 bytes and gives 12, and
            // the seven double-byte characters of "パスワード漢字" have 14 and give 28.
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
    // If bytes were scrambled strictly in place, the four characters for "pa" would also begin the
    // text for "password".
    EXPECT_NE(s1.left(4), ScrambleText(QStringLiteral("pa"), own)) << "the pairs are exchanged";
}

TEST(TextScrambler, RefusesBadKeysAndForeignTexts)
{
    // Two characters must tell 256 byte values apart: 16 key characters give 16 × 16 = 256 pairs,
    // but 15 give only 225. A repeated character would make the way back ambiguous.
    EXPECT_THROW(ScrambleText(U("x"), QStringLiteral("0123456789abcde")),
                 EZQError); // 15 characters
    EXPECT_THROW(ScrambleText(U("x"), QStringLiteral("0123456789abcdea")), EZQError); // repeated
    EXPECT_THROW(ScrambleText(U("x"), U("0123456789abcdeあ")), EZQError);             // double-byte
    try {
        // CP932 has neither character. The message names both, so the user sees at once all that
        // has to go.
        ScrambleText(U("pass😀𠮷"));
        ADD_FAILURE() << "a secret that would read back otherwise was kept";
    } catch (const EZQError &e) {
        EXPECT_EQ(e.Message(), U("次の文字はShift_JISにないため使えません：😀𠮷"));
    }
    EXPECT_EQ(DescrambleText(QStringLiteral("KqK")), QString()); // odd length
    EXPECT_EQ(DescrambleText(QStringLiteral("K!")), QString());  // outside the key
    // "e" has index 14 in this key of 18 characters, so the pair stands for 14 × 18 + 14 = 266,
    // which no byte can hold.
    EXPECT_EQ(DescrambleText(QStringLiteral("ee"), QStringLiteral("0123456789abcdefgh")),
              QString()); // > 255
}

TEST(TextScrambler, SecretsComeFromSettingsWithBuiltInDefaults)
{
    // Values already in the user's settings would hide the defaults, so they are removed first.
    for (const char *name : {"DefaultKey", "DesignFilePassword", "UnitQuantityFilePassword"})
        SetSetting(name, QString());
    const QString design = DesignFilePassword();
    const QString master = UnitQuantityFilePassword();
    EXPECT_GE(design.size(), 8);
    EXPECT_GE(master.size(), 8);
    EXPECT_NE(design, master);
    EXPECT_EQ(ScramblerDefaultKey(), QString::fromLatin1(scrambler::kDefaultKey));

    // an installation that keeps its own values
    const QString key = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    SetSetting("DefaultKey", key);
    // The password is stored scrambled, and with the key set just before; DesignFilePassword has
    // to use that same key to get the plain text back.
    SetSetting("DesignFilePassword", ScrambleText(U("他の値"), key));
    EXPECT_EQ(ScramblerDefaultKey(), key);
    EXPECT_EQ(DesignFilePassword(), U("他の値"));
    SetSetting("DefaultKey", QString());
    SetSetting("DesignFilePassword", QString());
    EXPECT_EQ(DesignFilePassword(), design);
}

TEST(TextScrambler, DefaultKeyHoldsDistinctSingleByteCharacters)
{
    const std::string key = scrambler::kDefaultKey;
    EXPECT_EQ(key.size(), 32u);
    // The set drops repeated characters, so equal sizes mean that there are none.
    EXPECT_EQ(std::set<char>(key.begin(), key.end()).size(), key.size());
}
