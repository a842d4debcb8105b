#pragma once
// Standard work days of a schedule: each sub-item's daily quantity from the standard daily work
// quantities and the answers to its conditions, each task's standard daily quantity and first
// period from them, the default rain and holiday rates, and the construction days the chosen
// work class requires.
#include "foundation/ZQTypes.h"

#include <QString>
#include <vector>

namespace zq {

class TXMLTag;
class TXMLNode;

// One row of the standard daily work quantities (tNichiSagyou).
struct TNichiSagyouRow
{
    QString Condition;        // vJyoken: a formula over the answers J01, J02 ...; blank holds
    Extended DailyAmount = 0; // dSagyouRyou
};

// Where the standard daily work quantities come from (the schedule's database layer).
class ISekouNichiLookup
{
public:
    virtual ~ISekouNichiLookup() = default;
    // The rows of the productivity code valid on DateKey (a ToMasterYmd key), ordered by code,
    // start of validity and condition.
    virtual std::vector<TNichiSagyouRow> Rows(const QString &Code, const QString &DateKey) = 0;
};

// The whole pass over the document's work-type items: sub-items before their task.
void DeriveStandardDays(TXMLTag &Doc, ISekouNichiLookup &Lookup);
// The task's daily quantity from its sub-items' work days; false when a sub-item's unit differs
// from the task's or none has work days.
bool DailyAmountFromSubItems(TXMLTag &Doc, TXMLNode *Task, Extended &Amount);
// Every task without a rain and holiday rate gets the schedule's (0 for the preparation and the
// clean-up task).
void ApplyRainRateDefaults(TXMLTag &Doc);
// The construction days the chosen work class requires for the direct cost in yen; 0 without.
int RequiredDays(TXMLTag &Doc, Extended Cost);

// The verdict of the construction-period check: "工期不十分" (Short) when the planned days fall
// below 90 % of the required ones, else "－"; empty when nothing is required.
struct TPeriodVerdict
{
    QString Text;
    bool Short = false;
};
TPeriodVerdict PeriodVerdict(int PlannedDays, int RequiredDays);

} // namespace zq
