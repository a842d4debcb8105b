/*
 * Works out how long a schedule's tasks take from standard daily quantities, along with default
 * rain rates and the days a work class requires. DeriveStandardDays walks the 体系 tree: SubItemStep
 * writes a daily quantity and work days on each level-6 element, then TaskStep reads them back
 * through DailyAmountFromSubItems to fill the level-4 element's history and first period. The
 * steps hand results on through the document itself, so children must be finished before their
 * task. Among the sub-items, a value that cannot be worked out is a removed element, not a zero.
 */
#include "schedule/model/StandardDays.h"
#include "schedule/model/CoLibData.h"
#include "schedule/model/TaskTree.h"

#include "costcalc/RPModule.h"
#include "foundation/DateUtil.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/XMLTag.h"

#include <cmath>
#include <optional>

namespace zq {

using namespace sched;

namespace {

const QString kV = QStringLiteral("V");
const QString kX = QStringLiteral("X");
const QString kUnitBase = QStringLiteral("単位数量");
const QString kWorkDays = QStringLiteral("施工日数");
const QString kSubDaily = QStringLiteral("日当り施工量");
const QString kRate = QStringLiteral("雨休率");

// A number child; nullopt when it is missing or empty.
std::optional<Extended> Number(TXMLTag &doc, TXMLNode *node, const QString &name)
{
    const QString text = doc.ReadString(node, name);
    // Missing is kept apart from zero: a stored "0" comes back as 0 and still counts as a value.
    if (text.isEmpty())
        return std::nullopt;
    return StrToFloatSafe(text);
}

// a / b, nullopt for a missing operand or a zero divisor.
std::optional<Extended> Divide(std::optional<Extended> a, std::optional<Extended> b)
{
    if (!a || !b || FloatIsZero(*b))
        return std::nullopt;
    return *a / *b;
}

// Removing the element when there is no value keeps the result of an earlier pass from surviving;
// later steps test whether the element exists.
void WriteOrRemove(TXMLTag &doc, TXMLNode *node, const QString &name, std::optional<Extended> v)
{
    if (v)
        doc.WriteString(node, FloatToPlainStr(*v), name);
    else
        doc.DeleteNode(node, {name});
}

std::vector<TXMLNode *> SubItems(TXMLTag &doc, TXMLNode *task)
{
    std::vector<TXMLNode *> out;
    for (TXMLNode *e = doc.GetNode(task, {kTreeNode}); e; e = doc.NextNode(e))
        out.push_back(e);
    return out;
}

// The answers to the sub-item's questions become variables J01, J02 ... of the engine.
void SetAnswers(TRPModule &engine, TXMLTag &doc, TXMLNode *sub)
{
    // Each answered question becomes an assignment line, such as "!J01=2" for question J01 and
    // answer 2. The lines are evaluated for the variables they leave in the engine; tokens and
    // result are discarded.
    QStringList lines;
    for (TXMLNode *j = doc.GetNode(sub, {QStringLiteral("J条件")}); j; j = doc.NextNode(j)) {
        const QString question = TrimChars(doc.ReadString(j, QStringLiteral("設問")), kBlanks);
        const QString answer = TrimChars(doc.ReadString(j, QStringLiteral("回答")), kBlanks);
        if (!question.isEmpty() && !answer.isEmpty())
            lines << QStringLiteral("!%1=%2").arg(question, answer);
    }
    engine.ClearVariables();
    TRPItems tokens;
    Extended result = 0;
    EvaluateModuleLines(engine, lines, tokens, result);
}

// With a task quantity of 500, a base of 100 and a sub-item quantity of 20, total is 500 / 100 *
// 20 = 100; a daily amount of 40 then gives 2.5 work days.
void SubItemStep(TXMLTag &doc, TXMLNode *sub, TXMLNode *task, ISekouNichiLookup &lookup)
{
    const std::vector<TNichiSagyouRow> rows =
        lookup.Rows(doc.ReadString(sub, QStringLiteral("コード")),
                    ToMasterYmd(doc.ReadString(sub, QStringLiteral("歩掛適用年月"))));
    TRPModule engine;
    SetAnswers(engine, doc, sub);
    std::optional<Extended> daily;
    // The first row whose condition holds wins, so the lookup's row order decides between
    // overlapping conditions. Without a match daily stays nullopt and the stored quantity is
    // removed.
    for (const TNichiSagyouRow &row : rows)
        if (EvalModuleCondition(engine, row.Condition)) {
            daily = row.DailyAmount;
            break;
        }
    WriteOrRemove(doc, sub, kSubDaily, daily);
    const std::optional<Extended> perBase =
        Divide(Number(doc, task, kQuantity), Number(doc, task, kUnitBase));
    const std::optional<Extended> quantity = Number(doc, sub, kQuantity);
    const std::optional<Extended> total =
        perBase && quantity ? std::optional<Extended>(*perBase * *quantity) : std::nullopt;
    WriteOrRemove(doc, sub, kWorkDays, Divide(total, daily));
    // A sub-item counted in days needs no daily amount: its total already is the number of days.
    // This must follow the write above, which removes the element when the division gave nothing.
    if (doc.ReadString(sub, kUnit) == u"日" && !doc.FindNode(sub, {kWorkDays}))
        WriteOrRemove(doc, sub, kWorkDays, total);
}

// Safe to repeat on the same task: the computed daily quantity is refreshed in V, while a text
// already present in the element and an existing period's positive days are kept.
void TaskStep(TXMLTag &doc, TXMLNode *task)
{
    TXMLNode *history = doc.FindNode(task, {kHistory});
    if (!history)
        history = doc.AddNode(task, {kHistory});
    doc.WriteAttrString(history, QStringLiteral("0"), kNumber);
    Extended amount = 0;
    if (DailyAmountFromSubItems(doc, task, amount)) {
        TXMLNode *daily = doc.ForceNode(history, {kDailyAmount});
        doc.WriteAttrString(daily, FloatToPlainStr(amount), kV);
        if (doc.ReadString(daily, QString()).isEmpty())
            doc.WriteString(daily, FloatToPlainStr(amount), QString());
    } else if (TXMLNode *daily = doc.FindNode(history, {kDailyAmount})) {
        // With no derivable quantity only the computed V goes; the element and its text stay.
        doc.RemoveAttr(daily, kV);
    }
    TXMLNode *period = nullptr;
    for (TXMLNode *p = doc.GetNode(history, {kPeriod}); p && !period; p = doc.NextNode(p))
        if (doc.ReadAttrString(p, kNumber) == u"1")
            period = p;
    const bool created = !period;
    if (created) {
        period = doc.AddNode(history, {kPeriod});
        doc.WriteAttrString(period, QStringLiteral("1"), kNumber);
        TXMLNode *start = doc.WriteString(period, QStringLiteral("1"), kStart);
        // The preparation task keeps its start of 1 without the X mark that other new periods get.
        if (doc.ReadString(task, kName) != kPreparation)
            doc.WriteAttrString(start, QStringLiteral("1"), kX);
        // A stored standard day count takes precedence over quantity divided by daily quantity. If
        // neither exists, the days stay unset and the sub-item sum below steps in.
        const QString stdDays = doc.ReadString(history, kStdDays);
        if (!stdDays.isEmpty()) {
            doc.WriteString(period, stdDays, kDays);
        } else if (const auto days =
                       Divide(Number(doc, task, kQuantity), Number(doc, history, kDailyAmount))) {
            doc.WriteString(period, FloatToPlainStr(RoundValue(1, 2, *days)), kDays);
        }
    }
    // Also reached for a period that already existed. Each sub-item is rounded before it is added,
    // so the sum can differ from a rounding of the exact total; a sum of 0 leaves the days blank.
    if (StrToFloatSafe(doc.ReadString(period, kDays)) <= 0) {
        Extended sum = 0;
        for (TXMLNode *sub : SubItems(doc, task))
            sum += RoundValue(1, 2, StrToFloatSafe(doc.ReadString(sub, kWorkDays)));
        doc.WriteString(period, sum > 0 ? FloatToPlainStr(sum) : QString(), kDays);
    }
    if (created)
        doc.WriteString(period, QStringLiteral("1"), kCrews);
    // V is brought in line with the element text on each pass, overwriting what it held before.
    for (const QString &name : {kStart, kDays, kCrews})
        if (TXMLNode *e = doc.FindNode(period, {name}))
            doc.WriteAttrStringOrDelete(e, doc.ReadString(e, QString()), kV);
}

// Level 6 is handled on the way down, with the enclosing element passed as its task; level 4 is
// handled on the way back up, when its sub-items already carry their work days.
void Walk(TXMLTag &doc, TXMLNode *node, ISekouNichiLookup &lookup)
{
    for (TXMLNode *e = doc.GetNode(node, {kTreeNode}); e; e = doc.NextNode(e)) {
        const int level = doc.ReadInteger(e, kLevel, 0);
        if (level == 6)
            SubItemStep(doc, e, node, lookup);
        Walk(doc, e, lookup);
        if (level == 4)
            TaskStep(doc, e);
    }
}

} // namespace

void DeriveStandardDays(TXMLTag &Doc, ISekouNichiLookup &Lookup)
{
    Walk(Doc, Doc.ForceNode(Doc.ForceRoot(), {kTreeBlock}), Lookup);
}

// Amount is left untouched when the result is false. A true result can still come with Amount 0,
// when the sub-items qualify but a number needed for the division is missing or zero.
bool DailyAmountFromSubItems(TXMLTag &Doc, TXMLNode *Task, Extended &Amount)
{
    const std::vector<TXMLNode *> subs = SubItems(Doc, Task);
    const QString unit = Doc.ReadString(Task, kUnit);
    int n = 0;
    Extended sum = 0;
    TXMLNode *last = nullptr; // the last sub-item with work days
    for (TXMLNode *sub : subs) {
        if (!SameUnit(Doc.ReadString(sub, kUnit), unit))
            return false;
        if (const auto days = Number(Doc, sub, kWorkDays)) {
            ++n;
            sum += *days;
            last = sub;
        }
    }
    if (n == 0)
        return false;
    std::optional<Extended> amount;
    // Several sub-items share the task's quantity over their summed days: a quantity of 100 over 2
    // + 3 days gives 20 a day.
    if (n >= 2) {
        amount = Divide(Number(Doc, Task, kQuantity), sum);
    } else {
        // A single sub-item is scaled from its own daily amount: base 100, quantity 20 and daily
        // amount 40 give 100 / 20 * 40 = 200 a day.
        const std::optional<Extended> base =
            Divide(Number(Doc, Task, kUnitBase), Number(Doc, last, kQuantity));
        const std::optional<Extended> daily = Number(Doc, last, kSubDaily);
        // Counted in days and without a daily amount, the quotient alone is the answer: base 100
        // over 2 days is 50 a day.
        if (Doc.ReadString(last, kUnit) == u"日" && !Doc.FindNode(last, {kSubDaily}))
            amount = base;
        else if (base && daily)
            amount = *base * *daily;
    }
    Amount = amount ? RoundValue(1, 3, *amount) : 0;
    return true;
}

void ApplyRainRateDefaults(TXMLTag &Doc)
{
    TXMLNode *mirror = Doc.FindNode(Doc.ForceRoot(), {kMirrorBlock});
    const QString scheduleRate = Doc.ReadString(mirror, kRate);
    for (TXMLNode *task : TaskElements(Doc)) {
        TXMLNode *history = Doc.FindNode(task, {kHistory});
        if (!history)
            history = Doc.AddNode(task, {kHistory});
        Doc.WriteAttrString(history, QStringLiteral("0"), kNumber);
        // The test is for the element, not its text, so a rate that was deliberately or otherwise
        // left blank is not replaced.
        if (Doc.FindNode(history, {kRate}))
            continue;
        const QString name = Doc.ReadString(task, kName);
        Doc.WriteString(
            history, name == kPreparation || name == kCleanup ? QStringLiteral("0") : scheduleRate,
            kRate);
    }
}

int RequiredDays(TXMLTag &Doc, Extended Cost)
{
    TXMLNode *workClass =
        Doc.FindNode(Doc.FindRoot(), {kMirrorBlock, QStringLiteral("対象工事区分")});
    if (!workClass)
        return 0;
    const Extended a = StrToFloatSafe(Doc.ReadString(workClass, QStringLiteral("A")));
    const Extended b = StrToFloatSafe(Doc.ReadString(workClass, QStringLiteral("b")));
    // The required days follow a power curve, A * Cost^b: with A = 2, b = 0.5 and a cost of 10000
    // the value before rounding is 200.
    return int(RoundValue(3, 0, a * std::pow(Cost, b)));
}

TPeriodVerdict PeriodVerdict(int PlannedDays, int RequiredDays)
{
    // Returning early also keeps the division below from a zero divisor.
    if (RequiredDays == 0)
        return {};
    // The cast avoids integer division, which would turn 95 of 100 days into 0. As written, 95
    // gives 0.95 and passes, while 89 gives 0.89 and is short.
    if (Extended(PlannedDays) / RequiredDays < Extended(0.9))
        return {QStringLiteral("工期不十分"), true};
    return {QStringLiteral("－"), false};
}

} // namespace zq
