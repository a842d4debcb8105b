/*
 * Carries the condition answers stored in a sheet item from one version of a standard to another.
 * RemapConditionAnswers loads the rows of both versions, MatchAnswers scores each old row against
 * each new one by text similarity, and the item's question and answer numbers are rewritten where
 * exactly one partner remains, or removed otherwise. SetItemVersionKeys has to run first, because
 * the load reads both version keys from the item.
 */
#include "costcalc/productivity/AnswerRemap.h"

#include "calcsheets/SbtItem.h"
#include "costcalc/productivity/STModule.h"
#include "database/MasterCaches.h"
#include "formula/rules/ProjectCosts.h"
#include "foundation/XMLTag.h"

#include <algorithm>

namespace zq {

using calcsheets::TSbtItem;

namespace {

const QString kQuestion = QStringLiteral("%st_j");
const QString kAnswer = QStringLiteral("%st_a");

// Scores above this pair two records.
constexpr Extended kPairingFloor = 70;

// Sort and Find share this order; the binary search works only while they agree.
bool Before(const TBugaJAnsItem &a, const TBugaJAnsItem &b)
{
    return a.QuestionNo != b.QuestionNo ? a.QuestionNo < b.QuestionNo : a.AnswerNo < b.AnswerNo;
}

void SplitDescriptors(TBugaJAnsList &list)
{
    for (int i = 0; i < list.Count(); ++i) {
        TBugaJAnsItem &r = *list.Item(i);
        const QString text = r.Descriptor();
        r.Words.Split(text);
        r.Blocks.Split(text);
    }
}

// The record's links that count it as their best too.
void KeepMutualLinks(TBugaJAnsList &list)
{
    for (int i = 0; i < list.Count(); ++i) {
        TBugaJAnsItem &r = *list.Item(i);
        // Links hold only pairs that scored exactly Best, so equal Best values on both sides mean
        // a mutual choice. If an old row's best is 90 with a new row whose own best is 95, that
        // link is dropped.
        std::erase_if(r.Links, [&r](const TBugaJAnsItem *other) { return other->Best != r.Best; });
    }
}

} // namespace

QString TBugaJAnsItem::Descriptor() const
{
    // All seven values are substituted in one call, so a percent sign inside a name is not taken
    // for a place marker.
    return QStringLiteral("%1|%2|%3|%4%5|%6%7")
        .arg(QuestionKind, InputMethod, Tani, QuestionName, QString::number(QuestionNo), AnswerName,
             QString::number(AnswerNo));
}

TBugaJAnsItem *TBugaJAnsList::NewItem()
{
    // Records are held by pointer, so growing or sorting the list does not move them and the links
    // between two lists stay valid.
    m_items.push_back(std::make_unique<TBugaJAnsItem>());
    return m_items.back().get();
}

void TBugaJAnsList::FreeItem(int index)
{
    m_items.erase(m_items.begin() + index);
}

// Needs a sorted list. Of records with equal numbers the first is returned, and null when there is
// none.
TBugaJAnsItem *TBugaJAnsList::Find(int question, int answer) const
{
    TBugaJAnsItem key;
    key.QuestionNo = question;
    key.AnswerNo = answer;
    const auto it =
        std::lower_bound(m_items.begin(), m_items.end(), key,
                         [](const auto &r, const TBugaJAnsItem &k) { return Before(*r, k); });
    return it != m_items.end() && !Before(key, **it) ? it->get() : nullptr;
}

void TBugaJAnsList::Sort()
{
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const auto &a, const auto &b) { return Before(*a, *b); });
}

void LoadAnswers(TBugaJAnsList &list, const QString &ymd, const TBugaJAnsContext &context)
{
    const TRecMBA *standard = GetBugakStandardAt(context.Tool, qint16(context.SystemKubn),
                                                 context.JichitaiCode, context.Item.Sub.Code, ymd);
    // Without a standard for that date the list stays empty, and the answers then find no partner.
    if (!standard)
        return;
    for (int i = 0; i < standard->Conditions.Count(); ++i) {
        const TRecMBJ &row = *standard->Conditions.GetItem(i);
        TBugaJAnsItem &r = *list.NewItem();
        r.QuestionNo = row.Int(mbjQUESTIONNO);
        r.QuestionName = row.Str(mbjQUESTIONNAME);
        r.QuestionKind = row.Str(mbjQUESTIONKIND);
        r.InputMethod = row.Str(mbjINPUTMETHOD);
        r.AnswerNo = row.Int(mbjANSWERNO);
        r.AnswerName = row.Str(mbjANSWERNAME);
        r.Tani = row.Str(mbjTANI);
    }
}

void MatchAnswers(TBugaJAnsList &newList, TBugaJAnsList &oldList)
{
    SplitDescriptors(newList);
    SplitDescriptors(oldList);
    for (int i = 0; i < oldList.Count(); ++i) {
        TBugaJAnsItem &p = *oldList.Item(i);
        for (int j = 0; j < newList.Count(); ++j) {
            TBugaJAnsItem &q = *newList.Item(j);
            const Extended a = WordsSimilarity(kSimEditDistance, p.Words, q.Words);
            const Extended s = std::max(BlockSimilarity(kSimEditDistance, p.Blocks, q.Blocks), a);
            // A score of exactly 70 is not enough.
            if (s <= kPairingFloor)
                continue;
            // A better score replaces the earlier partners and an equal one joins them: scores of
            // 80, 92 and 92 leave two links with Best 92.
            if (s > p.Best)
                p.Links.clear();
            if (s >= p.Best) {
                p.Links.push_back(&q);
                p.Best = s;
            }
            // The same rule seen from the new row, with its own Best.
            if (q.Best > s)
                continue;
            if (s > q.Best)
                q.Links.clear();
            q.Links.push_back(&p);
            q.Best = s;
        }
    }
    KeepMutualLinks(newList);
    KeepMutualLinks(oldList);
    // Sorting comes last and prepares the lists for Find; the links are pointers and do not depend
    // on positions.
    newList.Sort();
    oldList.Sort();
}

// The two version keys travel in the item's StartDate and DateText, whose earlier contents are
// overwritten.
void SetItemVersionKeys(TSbtItem &item, const QString &newStart, const QString &oldStart)
{
    item.StartDate = newStart;
    item.DateText = oldStart;
}

QString ItemNewVersionKey(const TSbtItem &item)
{
    return item.StartDate;
}

QString ItemOldVersionKey(const TSbtItem &item)
{
    return item.DateText;
}

Extended RemapConditionAnswers(TDbTblTool &tool, TSbtItem &item, const QString &jichitaiCode,
                               int systemKubn)
{
    const TBugaJAnsContext context{tool, item, jichitaiCode, systemKubn};
    TBugaJAnsList newList, oldList;
    LoadAnswers(newList, ItemNewVersionKey(item), context);
    LoadAnswers(oldList, ItemOldVersionKey(item), context);
    MatchAnswers(newList, oldList);

    TXMLTag &doc = ItemSettings(item);
    TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blst_data")});
    doc.DeleteNode(block, {QStringLiteral("%st_jmd5")});
    Extended lowest = 100;
    int stored = 0, carried = 0;
    for (TXMLNode *n = doc.GetNode(block, {QStringLiteral("%blst_jyoken")}); n;
         n = doc.NextNode(n)) {
        ++stored;
        const TBugaJAnsItem *old =
            oldList.Find(doc.ReadInteger(n, kQuestion), doc.ReadInteger(n, kAnswer));
        // Two equally good partners are as useless as none, since nothing decides between them.
        if (old && old->Links.size() == 1) {
            doc.WriteInteger(n, old->Links.front()->QuestionNo, kQuestion);
            doc.WriteInteger(n, old->Links.front()->AnswerNo, kAnswer);
            ++carried;
            lowest = std::min(lowest, old->Best);
        } else {
            // Only the two numbers are removed; the condition node stays, and the loop steps on
            // from it.
            doc.DeleteNode(n, {kQuestion});
            doc.DeleteNode(n, {kAnswer});
        }
    }
    // Returns the weakest score carried over: answers carried at 95 and 82 give 82, even if a
    // third was dropped. With stored answers but none carried the result is 0, and with nothing
    // stored it is 100.
    if (carried > 0)
        return lowest;
    return stored > 0 ? 0 : 100;
}

} // namespace zq
