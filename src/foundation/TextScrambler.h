#pragma once
// The reversible text scrambler that keeps short secrets (database user and password, archive
// passwords) out of plain sight. Its key alphabet, generator and step count are installation
// constants: every program of the installation must use these very values, so they live here
// and nowhere else.
#include <QString>
#include <cstdint>

namespace zq {

namespace scrambler {

// Default key alphabet: 32 distinct single-byte characters. Used when a caller passes no key,
// unless the setting "DefaultKey" overrides it.
inline constexpr char kDefaultKey[] = "Kq7RmZ2wXv9TbN4pLs8DyG3hCj6FtW5e";

// Number of exchange steps.
inline constexpr int kExchangeSteps = 499;

// The pseudo-random generator, seeded from the codes of the key's first two characters.
class Generator
{
public:
    Generator(char16_t first, char16_t second)
        : m_state(uint32_t(first) << 16 | uint32_t(second))
    {
    }
    // An integer in 0..n-1.
    int Next(int n)
    {
        m_state = m_state * 0x08088405u + 1u;
        return int((uint64_t(m_state) * uint64_t(n)) >> 32);
    }

private:
    uint32_t m_state;
};

} // namespace scrambler

// Scrambles the CP932 bytes of Source into a text of key characters (two per byte).
// An empty Key means the default key. Throws EZQError for a key that cannot hold every byte
// (fewer than 16 distinct single-byte characters), and for a Source with characters CP932
// lacks (naming them).
QString ScrambleText(const QString &Source, const QString &Key = QString());

// The inverse of ScrambleText; an empty text when Text was not made with that key.
QString DescrambleText(const QString &Text, const QString &Key = QString());

// The default key: the setting "DefaultKey", else kDefaultKey.
QString ScramblerDefaultKey();

// Archive passwords, kept scrambled in the settings "DesignFilePassword" and
// "UnitQuantityFilePassword" (defaults built in) and descrambled here.
QString DesignFilePassword();
QString UnitQuantityFilePassword();

// The current user's key that holds those settings, shared by every program.
inline constexpr char kScramblerSettingsKey[] = "Software\\VorelSystem\\Scrambler";

} // namespace zq
