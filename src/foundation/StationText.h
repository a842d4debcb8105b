#pragma once
// Numbers and station texts as users type them: full-width digits and signs, the ideographic
// full stop for a decimal point, and station ranges such as "No.1～No.5" whose bare parts take
// the station symbol last used.
#include <QString>

namespace zq {

// The station symbol last used ("No." at start); one text for the whole program run.
QString StationSymbol();
void SetStationSymbol(const QString &symbol);

// The symbol of a station text: its characters before the first of "1234567890+-" (the whole
// text when it has none).
QString StationSymbolOf(const QString &text);

// The characters at or below the blank (controls and the half-width blank) removed at both
// ends, as typed names and stations are read.
QString TrimControls(const QString &text);

// Every "。" replaced by ".".
QString FixDecimalPoint(const QString &text);
// FixDecimalPoint, then the full-width digits and ". + - ^" made half-width (other characters
// kept); every "^" becomes "～".
QString NormalizeStationText(const QString &text);
// FixDecimalPoint and half-width when the text (without its commas) reads as a number; the
// text after FixDecimalPoint alone otherwise.
QString HalfWidthIfNumber(const QString &text);
// FixDecimalPoint, half-width, read tolerantly as a number and written "0.########" ("0" when
// nothing reads).
QString NormalizeNumText(const QString &text);
// The station range with the remembered symbol put before every bare number part ("No.1～5"
// becomes "No.1～No.5"); the first part's own symbol becomes the remembered one. Caret (a
// character position) moves right by the symbols inserted before it. Empty when the text or its
// first part is empty.
QString CompleteStationSymbols(const QString &text, int &caret);
// The CP932 byte position in After that has as many characters before it as the first
// Position bytes of Before.
int MapSelStart(int position, const QString &before, const QString &after);

} // namespace zq
