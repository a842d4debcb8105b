#pragma once
// The stored condition answers of a unit-price row carried over to a revised version of its
// productivity standard: the questions and answers of both versions are paired by the
// similarity of their texts, the stored numbers rewritten to the new ones (those without a
// single best partner dropped) and the answer key removed, so that the row is rebuilt.
#include "costcalc/productivity/WordSimilarity.h"

#include <memory>
#include <vector>

namespace zq {

class TDbTblTool;

namespace calcsheets {
class TSbtItem;
}

struct TBugaJAnsItem;
// Records of the other list, not owned.
using TBugaJAnsLink = std::vector<TBugaJAnsItem *>;

// One answer of a standard's conditions (M_BUGAJ).
struct TBugaJAnsItem
{
    int QuestionNo = 0;
    QString QuestionName;
    QString QuestionKind;
    QString InputMethod;
    int AnswerNo = 0;
    QString AnswerName;
    QString Tani;
    TtList_Words Words;
    TtList_Block Blocks;
    TBugaJAnsLink Links;
    Extended Best = 0;

    // Kind, method, unit, question name and number, answer name and number: five blocks.
    QString Descriptor() const;
};

class TBugaJAnsList
{
public:
    TBugaJAnsItem *NewItem();
    void FreeItem(int index);
    // Needs the sorted list.
    TBugaJAnsItem *Find(int question, int answer) const;
    // By question, then answer.
    void Sort();
    int Count() const { return int(m_items.size()); }
    TBugaJAnsItem *Item(int index) const { return m_items[size_t(index)].get(); }

private:
    std::vector<std::unique_ptr<TBugaJAnsItem>> m_items;
};

struct TBugaJAnsContext
{
    TDbTblTool &Tool;
    const calcsheets::TSbtItem &Item;
    QString JichitaiCode;
    int SystemKubn = 0;
};

// The answers of the item's standard valid at Ymd, in master order.
void LoadAnswers(TBugaJAnsList &list, const QString &ymd, const TBugaJAnsContext &context);
// Links every record to its best partners above 70 and keeps only the mutual best pairs.
void MatchAnswers(TBugaJAnsList &newList, TBugaJAnsList &oldList);

// The version keys a move to a new date leaves in the item before the remapping: the start
// dates (STARTYMD) of the standards valid at the new and at the old date.
void SetItemVersionKeys(calcsheets::TSbtItem &item, const QString &newStart,
                        const QString &oldStart);
QString ItemNewVersionKey(const calcsheets::TSbtItem &item);
QString ItemOldVersionKey(const calcsheets::TSbtItem &item);

// Rewrites the item's stored answers from its old to its new version key. The lowest
// similarity of a carried answer; 0 when answers were stored and none could be carried; 100
// when none were stored.
Extended RemapConditionAnswers(TDbTblTool &tool, calcsheets::TSbtItem &item,
                               const QString &jichitaiCode, int systemKubn);

} // namespace zq
