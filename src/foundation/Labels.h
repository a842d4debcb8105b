#pragma once
// Small shared routines: the document word, captions of actions and tree levels, short labels,
// a few settings read as text, and the classification of item and business-category codes.
#include <QString>
#include <QStringList>

#include "foundation/MessageService.h"

namespace zq {

struct TLsObj;

// Every "$$" becomes "設計" when Text holds "条件", else "設計書".
QString ExpandDesignWord(const QString &text);
// Text + "（Note）" / Text + "／Note" when Note is not blank (control characters and half-width
// blanks do not count); otherwise Text.
QString AppendParenNote(const QString &text, const QString &note);
QString AppendSlashNote(const QString &text, const QString &note);
QString ActionCaption(int action);
QStringList GetLevelNames();
// Levels 0-5; the middle of a two-character name is padded with Spaces full-width blanks.
QString GetLevelName(int level, int spaces);
QString GetSheetName(const TLsObj &lsObj);
// The leading whole characters of Text that fit in MaxLength CP932 bytes (MaxLength > 0).
QString TrimToEditMax(int maxLength, const QString &text);
// Asks whether a new node goes on the same level (Yes) or one level below (No); Cancel stops.
MsgAnswer AskSameOrLowerLevel(const QString &message);

// Presence mark in the style the settings choose.
QString UmuText(int value);
// Surplus-soil conversion rate with three decimals; empty for an unknown work kind.
QString GetDokoDoryoRate(int workKind, int soilType);

bool IsSpecialItemCode(const QString &code);
bool IsOPorYCode(const QString &code);
QString ItemSystemLabel(const QString &code, int kind);
int GyomuKbnClass(int code);
int GyomuKbnGroup(int code);
bool IsCodeGroup0134(int value);
int GetProductCode(bool flag);

} // namespace zq
