#pragma once
// The conditions a user enters to find stored designs, turned into a condition on the stored
// attribute table whose values are all bound; and the time-text formatter the design list shows
// save times with.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace zq {

// One master set of the installation as the search offers it.
struct TSearchSystemClass
{
    QString Name;
    int SystemKubn = 0;
    QString CityCode;
};

// The search window's fields, as typed.
struct TDesignSearchFields
{
    QString KojiCode;
    std::optional<TSearchSystemClass> SystemClass;
    QString KojiName;
    QString KojiTisaki;
    QString KojiKokiSt; // "YYYY/MM/DD"
    QString KojiKokiEnd;
    QString KojiKosy;
    QString KojiVolume;
    QString KojiHachu;
    QString KojiKeiyaku;
    QString KojiAttr;
    QString KojiTekiyo;
};

// The conditions that must all hold; no clause means every design.
struct TDesignConditions
{
    QStringList Clauses; // SQL on the attribute table's columns, "?" for each value
    QVariantList Values;
    bool IsEmpty() const { return Clauses.isEmpty(); }
    // "WHERE a AND b ..." or empty.
    QString WhereText() const;
};

// Begins-with and contains conditions are patterns: "%" and "_" typed keep their meaning, every
// other character (the backslash too) stands for itself, on either database. Raises EZQError
// for a volume that is no number.
TDesignConditions BuildDesignConditions(const TDesignSearchFields &fields);

// What leaving a field does to its text: dates become "YYYY/MM/DD" (not a date: empty), the
// volume a plain number (separators of thousands and blanks dropped, full-width digits read);
// a volume that is no number, or none a design can hold, raises EZQError with the message.
QString NormalizeSearchDate(const QString &text);
QString NormalizeSearchVolume(const QString &text);

// Text as a time in Format ("HH:MM", "HH:MM:SS"): a standard time text, else pieces split at
// ":", "." and blanks read from the right into seconds, minutes and hours (so "1230" and
// "12.30" are 12:30 under "HH:MM"); Default for a blank or invalid time. A piece that is not a
// whole number raises EZQError.
QString FormatTimeText(const QString &text, const QString &format, const QString &defaultText);

} // namespace zq
