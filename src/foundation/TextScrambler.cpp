/*
 * Turns a text into key characters and back, and supplies the default key and two archive
 * passwords from the user's settings or built-in values. Scrambling writes each CP932 byte as two
 * key characters, then swaps positions chosen by a generator seeded from the key. Descrambling
 * replays those swaps backwards before it joins the pairs into bytes. The key check has to come
 * first in both directions, since the later steps index into the key.
 */
#include "TextScrambler.h"

#include "Cp932.h"
#include "Registry.h"
#include "ZQTypes.h"

#include <utility>
#include <vector>

namespace zq {

namespace {

// Scrambled forms of the archive passwords (made with the default key).
constexpr char kDesignFilePasswordScrambled[] = "R3rB7YhMiyEjhTBhAc0CGyfZM3wJ8pXf2743TQ";
constexpr char kUnitQuantityFilePasswordScrambled[] = "R8Bd5XroK27K7n2POsaP21tPJlh4fRnFPodQ";

QString EffectiveKey(const QString &key)
{
    return key.isEmpty() ? ScramblerDefaultKey() : key;
}

bool ValidKey(const QString &key)
{
    // Two base-n digits cover all 256 byte values only from n = 16 up (16 * 16 = 256).
    if (key.size() < 16 || key.size() * key.size() < 256)
        return false;
    for (qsizetype i = 0; i < key.size(); ++i) {
        // A repeated character would stand for two digits, and descrambling could not tell which
        // one was meant.
        if (key[i].isSurrogate() || Cp932CharBytes(key[i].unicode()) != 1 ||
            key.indexOf(key[i], i + 1) >= 0)
            return false;
    }
    return true;
}

// The list depends only on the key's first two characters and the length, so both directions get
// the same swaps. Length must be above 0, because positions are drawn from 0..length-1.
std::vector<std::pair<int, int>> Steps(const QString &key, int length)
{
    scrambler::Generator gen(key[0].unicode(), key[1].unicode());
    std::vector<std::pair<int, int>> steps;
    steps.reserve(scrambler::kExchangeSteps);
    for (int i = 0; i < scrambler::kExchangeSteps; ++i) {
        // Drawn in separate statements, since C++ does not fix the order in which function
        // arguments are evaluated.
        const int p = gen.Next(length);
        const int q = gen.Next(length);
        steps.emplace_back(p, q);
    }
    return steps;
}

// A settings key that cannot be opened and an empty value both give the fallback.
QString SettingOr(const char *name, const char *fallback)
{
    TRegistryEx reg(RegRoot::CurrentUser);
    QString value;
    if (reg.OpenKeyReadOnly(QString::fromLatin1(kScramblerSettingsKey)))
        value = reg.ReadStringDef(QString::fromLatin1(name), QString());
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

QString ScrambleText(const QString &Source, const QString &Key)
{
    const QString key = EffectiveKey(Key);
    if (!ValidKey(key))
        throw EZQError(QStringLiteral("スクランブルのキーが正しくありません。"));
    const int l = int(key.size());
    // A secret that could not be read back as it was given is refused, not kept altered.
    if (const QString missing = Cp932MissingChars(Source); !missing.isEmpty())
        throw EZQError(QStringLiteral("次の文字はShift_JISにないため使えません：%1").arg(missing));
    // every byte, a zero byte included
    const QByteArray bytes = Cp932Encode(Source);
    QString out;
    out.reserve(bytes.size() * 2);
    for (const char b : bytes) {
        // With a 32-character key, byte 200 becomes the characters at 6 and 8 (6 * 32 + 8). The
        // cast keeps bytes from 0x80 up from giving negative indexes.
        const int v = uint8_t(b);
        out += key[v / l];
        out += key[v % l];
    }
    if (out.isEmpty())
        return out;
    for (const auto &[p, q] : Steps(key, int(out.size())))
        std::swap(out[p], out[q]);
    return out;
}

QString DescrambleText(const QString &Text, const QString &Key)
{
    const QString key = EffectiveKey(Key);
    if (!ValidKey(key) || Text.size() % 2 != 0)
        return QString();
    if (Text.isEmpty())
        return QString();
    QString work = Text;
    const auto steps = Steps(key, int(work.size()));
    // Swaps may share positions, so they are undone last one first.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        std::swap(work[it->first], work[it->second]);
    const int l = int(key.size());
    QByteArray bytes;
    bytes.reserve(work.size() / 2);
    for (qsizetype i = 0; i < work.size(); i += 2) {
        const qsizetype hi = key.indexOf(work[i]);
        const qsizetype lo = key.indexOf(work[i + 1]);
        // A 32-character key can form values up to 1023; a pair above 255 is no byte and rejects
        // the whole text.
        const qsizetype v = hi * l + lo;
        if (hi < 0 || lo < 0 || v > 255)
            return QString();
        bytes.append(char(v));
    }
    return Cp932Decode(bytes);
}

QString ScramblerDefaultKey()
{
    return SettingOr("DefaultKey", scrambler::kDefaultKey);
}

// No key is passed on, so a value in the settings must have been scrambled with the key
// ScramblerDefaultKey returns.
QString DesignFilePassword()
{
    return DescrambleText(SettingOr("DesignFilePassword", kDesignFilePasswordScrambled));
}

QString UnitQuantityFilePassword()
{
    return DescrambleText(
        SettingOr("UnitQuantityFilePassword", kUnitQuantityFilePasswordScrambled));
}

} // namespace zq
