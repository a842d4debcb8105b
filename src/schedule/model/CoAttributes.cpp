/*
 * Moves a schedule's project attributes between the mirror block of the XML document and a struct
 * of dialog texts. Loading turns stored dates into slashed ones and numbers into clamped,
 * formatted texts; storing reverses this and also writes the preparation and clean-up days into
 * their task nodes. Cost and day counts pass the same formatting helpers in both directions.
 * Storing ends with the optional spread of the rain rate over the task list, which leaves out the
 * nodes found earlier for those two tasks.
 */
#include "schedule/model/CoAttributes.h"

#include "foundation/DateUtil.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/XMLTag.h"
#include "schedule/model/TaskTree.h"

#include <algorithm>

namespace zq {

using namespace sched;

namespace {

const QString kSlash = QStringLiteral("YYYY/MM/DD");

// An invalid QDate stands for blank and unreadable text alike. The conversion's EZQError ends
// here, so callers test isValid() and need no handler of their own.
QDate ReadDate(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    try {
        return StrToDateWithFormat(text.trimmed(), kSlash);
    } catch (const EZQError &) {
        return {};
    }
}

// Stored "YYYYMMDD" (or already slashed) as the dialog shows it.
QString StoredDate(const QString &text)
{
    if (text.size() == 8 && !text.contains(u'/'))
        return SlashYmd(text);
    return AttributeDateText(text);
}

QString Ymd(const QString &text)
{
    // The reverse of StoredDate: "2024/04/01" is stored as "20240401", and text that is no date as
    // an empty string.
    const QDate d = ReadDate(text);
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
}

} // namespace

QString AttributeDateText(const QString &Text)
{
    if (Text.trimmed().isEmpty())
        return {};
    const QDate d = ReadDate(Text);
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : Text;
}

std::optional<int> PeriodDayCount(const QString &Start, const QString &End)
{
    const QDate s = ReadDate(Start), e = ReadDate(End);
    if (!s.isValid() || !e.isValid())
        return std::nullopt;
    // daysTo leaves out one end, so 04/01 to 04/30 gives 29 + 1 = 30 and the reverse gives -29 - 1
    // = -30. The same day twice gives 1; the result is never 0.
    const qint64 diff = s.daysTo(e);
    return int(diff >= 0 ? diff + 1 : diff - 1);
}

QString PeriodEndForDays(const QString &Start, int Days)
{
    const QDate s = ReadDate(Start);
    // Start itself is day 1, hence Days - 1: 2024/04/01 with 30 days ends on 2024/04/30.
    return s.isValid() ? s.addDays(Days - 1).toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

QString AttributeWholeText(const QString &Text)
{
    constexpr Extended kLargest = 999999999999999.0L;
    // The limit is itself a whole number, so the rounding after the clamp cannot carry a value
    // past it.
    const Extended v = std::clamp<Extended>(NumberTextValue(Text), -kLargest, kLargest);
    return FormatRoundValue(kRoundHalfUp, 0, 0, v, QStringLiteral("#,##0"), 0);
}

QString AttributeDaysText(const QString &Text)
{
    // The range is cut first, so 12345 ends as "9,999" and -3 as "0"; a fraction within the range
    // is rounded by AttributeWholeText.
    const Extended days = std::clamp<Extended>(NumberTextValue(Text), 0, 9999);
    return AttributeWholeText(FloatToPlainStr(days));
}

QString AttributeRateText(const QString &Text)
{
    // The grid's rate column holds no more than 99; a larger rate reached every task.
    const Extended rate = std::clamp<Extended>(NumberTextValue(Text), 0, 99);
    return FormatRoundValue(kRoundHalfUp, 2, 0, rate, QStringLiteral("#0"), 2);
}

TCoAttributes LoadAttributes(const TCoScheduleMode &Mode, TXMLTag &Doc)
{
    TXMLNode *mirror = Doc.ForceNode(Doc.ForceRoot(), {kMirrorBlock});
    TCoAttributes f;
    const auto text = [&](const QString &name) { return Doc.ReadString(mirror, name); };
    f.KojiName = text(QStringLiteral("工事名"));
    f.KojiTisaki = text(QStringLiteral("工事地名"));
    f.JigoKubn = text(QStringLiteral("事業区分"));
    f.KojiKubn = text(QStringLiteral("工事区分"));
    f.KokiStt = StoredDate(text(QStringLiteral("工期自")));
    f.KokiEnd2 = StoredDate(text(QStringLiteral("工期至")));
    f.CompareCaption = CompareCaption(Mode);
    TXMLNode *end = Doc.FindNode(mirror, {QStringLiteral("工期至")});
    TXMLNode *cost = Doc.FindNode(mirror, {QStringLiteral("直接工事費")});
    // The comparison's values are attributes of the end date and cost elements, named by the
    // caption itself. With an empty caption KokiEnd1 stays blank and KojihiZenk stays 0.
    if (!f.CompareCaption.isEmpty()) {
        f.KokiEnd1 = StoredDate(Doc.ReadAttrString(end, f.CompareCaption));
        f.KojihiZenk = Doc.ReadAttrFloat(cost, f.CompareCaption);
    }
    f.KokiDay = text(QStringLiteral("日数"));
    f.Kojihi = AttributeWholeText(text(QStringLiteral("直接工事費")));
    f.ChangeCount = Doc.ReadInteger(mirror, QStringLiteral("変更回数"), 0);
    f.KoteiStt = StoredDate(text(QStringLiteral("開始日")));
    // A blank or unreadable start date falls back to the start of the construction period.
    if (!ReadDate(f.KoteiStt).isValid())
        f.KoteiStt = f.KokiStt;
    f.Ukyu = AttributeRateText(text(QStringLiteral("雨休率")));
    f.Category = Doc.ReadString(Doc.FindNode(mirror, {QStringLiteral("対象工事区分")}),
                                QStringLiteral("名称"));
    const auto chainDays = [&](const QString &name) {
        TXMLNode *task = FindTaskNodes(Doc, name, 4, nullptr);
        // A missing task gives an empty text, which keeps it apart from a task of zero days, shown
        // as "0".
        return task ? AttributeDaysText(Doc.ReadString(task, QStringLiteral("施工日数")))
                    : QString();
    };
    f.Junbi = chainDays(kPreparation);
    f.Atoka = chainDays(kCleanup);
    return f;
}

void StoreAttributes(const TCoScheduleMode &Mode, TXMLTag &Doc, const TCoAttributes &f,
                     const TTAbItem *Category, TRatePropagation Propagation, const QString &OldRate,
                     TSlList *Tasks)
{
    TXMLNode *mirror = Doc.ForceNode(Doc.ForceRoot(), {kMirrorBlock});
    Doc.WriteString(mirror, f.KojiName, QStringLiteral("工事名"));
    Doc.WriteString(mirror, f.KojiTisaki, QStringLiteral("工事地名"));
    Doc.WriteString(mirror, f.JigoKubn, QStringLiteral("事業区分"));
    Doc.WriteString(mirror, f.KojiKubn, QStringLiteral("工事区分"));
    // The element keeps its attributes (the comparison's end date) when its text changes.
    Doc.WriteString(mirror, Ymd(f.KokiStt), QStringLiteral("工期自"));
    Doc.WriteString(mirror, Ymd(f.KokiEnd2), QStringLiteral("工期至"));
    Doc.WriteInteger(mirror, StrToIntSafe(f.KokiDay), QStringLiteral("日数"));
    // Formatting again holds the stored cost to whole numbers of 15 digits even when the caller's
    // text was never normalised.
    Doc.WriteFloat(mirror, StrToFloatSafe(AttributeWholeText(f.Kojihi)),
                   QStringLiteral("直接工事費"));
    Doc.WriteString(mirror, Ymd(f.KoteiStt), QStringLiteral("開始日"));
    Doc.WriteFloat(mirror, StrToFloatSafe(f.Ukyu), QStringLiteral("雨休率"));

    std::vector<TXMLNode *> chains;
    for (const auto &[name, days] :
         {std::pair{kPreparation, f.Junbi}, std::pair{kCleanup, f.Atoka}}) {
        std::vector<TXMLNode *> found;
        TXMLNode *task = FindTaskNodes(Doc, name, 4, &found);
        // Every node found is kept, before the test for a task, because the rate step below must
        // leave out all of them and not only the task whose days are written.
        chains.insert(chains.end(), found.begin(), found.end());
        if (!task)
            continue;
        const int value = StrToIntSafe(AttributeDaysText(days));
        Doc.WriteInteger(task, value, QStringLiteral("施工日数"));
        Doc.WriteInteger(FindEditKindNode(Mode, Doc, task, 0, true), value,
                         QStringLiteral("標準作業日数"));
    }

    if (!Category) {
        Doc.DeleteNode(mirror, {QStringLiteral("対象工事区分")});
    } else {
        // The class is stored with its values, though LoadAttributes reads back only the name.
        TXMLNode *c = Doc.ForceNode(mirror, {QStringLiteral("対象工事区分")});
        Doc.WriteString(c, Category->Name, QStringLiteral("名称"));
        Doc.WriteFloat(c, Category->A, QStringLiteral("A"));
        Doc.WriteFloat(c, Category->B, QStringLiteral("b"));
        Doc.WriteInteger(c, Category->Prep, QStringLiteral("準備"));
        Doc.WriteInteger(c, Category->Cleanup, QStringLiteral("後片付"));
    }

    // The document is fully written by now; what follows changes only the entries of Tasks.
    if (Propagation == TRatePropagation::None || !Tasks)
        return;
    const Extended old = StrToFloatSafe(OldRate);
    for (int i = 0; i < Tasks->Count(); ++i) {
        TSlObj *task = (*Tasks)[i];
        // Nodes are compared by address, so each Element must point into this same Doc for the
        // exclusion to work.
        if (!TSlList::IsTask(task) ||
            std::find(chains.begin(), chains.end(), task->Element) != chains.end())
            continue;
        TTlObj &set = TaskKindData(Mode, *task);
        // Rates are compared as numbers, so "5" and "5.00" match although their texts differ.
        if (Propagation == TRatePropagation::Matching &&
            !FloatIsZero(StrToFloatSafe(set.RainRate) - old))
            continue;
        set.RainRate = f.Ukyu;
    }
}

} // namespace zq
