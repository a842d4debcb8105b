#pragma once
// The project attributes of a schedule (工事情報等) as its attributes dialog edits them: read from
// and written into the document's 鏡ブロック and the preparation and clean-up tasks, the day
// count of the construction period, and a changed rain-and-holiday rate passed on to the tasks.
#include "schedule/model/CoLibData.h"
#include "schedule/model/ScheduleLists.h"

#include <QDate>

namespace zq {

class TXMLTag;

// The dialog's fields as texts, dates "YYYY/MM/DD".
struct TCoAttributes
{
    QString KojiName, KojiTisaki, JigoKubn, KojiKubn;
    QString KokiStt, KokiEnd1, KokiEnd2, KokiDay;
    QString KoteiStt;
    QString Kojihi; // "#,##0"
    Extended KojihiZenk = 0;
    QString CompareCaption; // 前回 / 当初 / 実施 or empty
    int ChangeCount = 0;
    QString Category;     // 対象工事区分/名称
    QString Junbi, Atoka; // "#,##0"
    QString Ukyu;         // two decimals
};

// How a changed rate reaches the tasks.
enum class TRatePropagation { None, All, Matching };

TCoAttributes LoadAttributes(const TCoScheduleMode &Mode, TXMLTag &Doc);
// Writes the fields back; Category is the chosen work class (nullptr deletes the element).
// With a propagation other than None and Tasks, every task but the preparation and clean-up
// tasks gets the new rate (Matching: only those whose rate equals OldRate).
void StoreAttributes(const TCoScheduleMode &Mode, TXMLTag &Doc, const TCoAttributes &Fields,
                     const TTAbItem *Category, TRatePropagation Propagation, const QString &OldRate,
                     TSlList *Tasks);

// A date text as "YYYY/MM/DD"; blank stays blank, a text that is no date comes back unchanged.
QString AttributeDateText(const QString &Text);
// The construction period's day count, both ends counted (negative when the end comes first:
// E - S - 1); nothing when either date cannot be read.
std::optional<int> PeriodDayCount(const QString &Start, const QString &End);
// The end date N days on from Start, both counted; blank when Start cannot be read.
QString PeriodEndForDays(const QString &Start, int Days);
// Whole numbers "#,##0", rates with two decimals (a negative rate as 0.00). A whole number keeps
// within 15 digits: past them it would be shown with an exponent and read back as its mantissa.
QString AttributeWholeText(const QString &Text);
// The preparation and clean-up days: whole, 0 to 9999 (the field's four digits; the grid's day
// column holds no more).
QString AttributeDaysText(const QString &Text);
QString AttributeRateText(const QString &Text);

} // namespace zq
