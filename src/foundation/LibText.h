#pragma once
// Text routines that count, cut, filter and compare by characters. Positions are 1-based.
// A character's "bytes" are its CP932 length (1 for ASCII and half-width katakana, 2 for the
// rest); a character is one code point.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace zq {

// Counting and cutting.
int LengthMB(const QString &Text);
int ByteToCharIndexMB(const QString &Text, int BytePos);
int CharToByteIndexMB(const QString &Text, int CharPos);
int ByteLengthOfCharsMB(const QString &Text, int BytePos, int Count);
QString MidStrMB(const QString &Text, int CharPos, int Count);
QString LeftStrMB(const QString &Text, int Count);
QString RightStrMB(const QString &Text, int Count);
QString LeftBytesMB(const QString &Text, int MaxBytes);
QString RightBytesMB(const QString &Text, int MaxBytes);
void DeleteMB(QString &Text, int CharPos, int Count);
// Deletes the characters whose first byte lies in the Count bytes from BytePos.
void DeleteStr(QString &Text, int BytePos, int Count);
// Items[1..n] receive the characters of Text; Items[0] is empty.
void SplitCharsMB(const QString &Text, QStringList &Items);

// Sets of characters: a character belongs to Chars when it occurs in it.
int FindCharOf(const QString &Text, const QString &Chars);
int CountLeadingCharsOf(const QString &Text, const QString &Chars);
int CountCharsOf(const QString &Text, const QString &Chars);
QString KeepChars(const QString &Text, const QString &Chars);
QString RemoveChars(const QString &Text, const QString &Chars);
QString ReplaceChars(const QString &Text, const QString &Chars, const QString &Replacement);
QString TrimLeftChars(const QString &Text, const QString &Chars);
QString TrimRightChars(const QString &Text, const QString &Chars);
QString TrimChars(const QString &Text, const QString &Chars);
bool StartsWithAny(const QString &Text, const QStringList &Prefixes);
int FindPrefixIndex(const QString &Text, const QStringList &Prefixes);

// Half-width plus full-width blank, the usual set for TrimChars.
inline const QString kBlanks = QStringLiteral(" \u3000");

// Other text operations.
QString ReplaceAllText(const QString &Text, const QString &Find, const QString &Replacement);
// Every LF without a CR before it becomes CR LF.
QString LfToCrLf(const QString &Text);
QString AppendLine(const QString &Text, const QString &Line);
QString RepeatStr(const QString &Text, int Count);
QString Spaces(int Count);
QString NormalizeToLF(const QString &Text);

// LCMapStr flags.
inline constexpr uint32_t kMapLowerCase = 0x00000100;
inline constexpr uint32_t kMapUpperCase = 0x00000200;
inline constexpr uint32_t kMapKatakana = 0x00200000;
inline constexpr uint32_t kMapHalfWidth = 0x00400000;
inline constexpr uint32_t kMapFullWidth = 0x00800000;

// Maps width, case and kana: full-width, half-width, upper, lower, half-width + upper,
// half-width + lower, full-width + upper, half-width + katakana + lower. Any other flag
// combination returns Text unchanged.
QString LCMapStr(const QString &Text, uint32_t Flags);
// Characters of Text that belong to Chars in full-width form ("\" becomes "￥").
QString ToFullWidthChars(const QString &Text, const QString &Chars);

// Tokenizer with one state per thread: a non-empty Text starts a run, an empty Text
// continues it. Token receives the next token; the result is its length, -1 when done.
int NextToken(QString &Token, const QString &Text, const QString &Separators);

// Similarities: 0..1 and percent.
double EditDistanceSimilarity(const QString &A, const QString &B);
double MatchSimilarity(const QString &A, const QString &B, double PrefixWeight);
double TextSimilarity(const QString &A, const QString &B);

} // namespace zq
