#pragma once
// The case assist: the past schedules (cases) of the case database whose kind of works
// resembles the schedule, their tasks matched to the schedule's tasks by the similarity of
// their work-breakdown names, and the links of the best-matching case tasks copied onto the
// schedule; with the similarity measures and the count list of the cases' totals.
#include "schedule/db/CoDbLists.h"

#include <QObject>
#include <functional>
#include <vector>

namespace zq {

class TCoEditCore;

// (1 - d / (R + d)) x 100 with d = |R - V|; 0 when R + d is 0.
Extended SimilarityPercent(Extended R, Extended V);
// Ordinals counted from 0: SimilarityPercent(A + 1, B + 1).
Extended SimilarityPercentInt(qint32 A, qint32 B);
// |A - B|, or 100 when they differ and one of them is 100 or more.
Extended ScoreGap(Extended A, Extended B);
// How far two matches lie apart: 100 for different cases, else the first gap of their level-4,
// 3, 2, 1 and ordinal scores above 3, then of their case's place, month and amount scores above
// 50; 0 when none is.
Extended CandidateGap(const TtRJItem &P, const TtRJItem &Q);
int CaseLinkMatchCount(const TtCLItem &Case);

// One count of the totals: a key (a bureau code) or the lower bound of an amount band, and the
// control that shows it.
struct TAstAIItem
{
    QString Key;
    Extended Value = 0;
    qint32 Count = 0;
    QObject *Edit = nullptr;
};

class TAstAIList : public TFindOrderList<TAstAIItem>
{
public:
    TAstAIItem *AddItem(bool Append) { return NewItem(Append); }
    void SetKeyItem(const QString &Key, QObject *Edit);
    void SetBandItem(QObject *Edit, Extended Value);
    TAstAIItem *FindKey(const QString &Key);
    // Banded: the band holding Amount / 10,000 rounded half away from zero (nullptr below the
    // first); else the item of exactly that value.
    TAstAIItem *FindValue(bool Banded, Extended Amount);
};

class TCoCaseAssist
{
public:
    // Bar positions 0-100 within the stages; Step after each stage.
    struct TProgress
    {
        std::function<void(int)> Bar;
        std::function<void()> Step;
    };

    // Reads the cases whose 事業区分 (at least 90 % alike), 工事区分 and 対象工事区分 (80 %)
    // resemble the schedule's, with the bureau's only when RestrictToBureau; matches their rows
    // to the schedule's level-4 tasks and keeps in use the cases covering at least half of their
    // rows, most similar first.
    void Load(TCoEditCore &Core, const QString &File, const QString &Connect, bool RestrictToBureau,
              const TProgress &Progress = {});
    // The cases in use in list order, sorted when Sort; their number.
    int FilterCases(bool Sort);
    // Every link of the schedule replaced by those of the best-matching case tasks; tasks
    // without successors end before the clearing-up task. The schedule is recalculated.
    void Apply(TCoEditCore &Core, const TProgress &Progress = {});

    TtCLList Cases;
    std::vector<TtCLItem *> InUse;
    TtTRList Entries; // one per level-4 task row but the clearing-up ones, in row order

private:
    void Analyse(TCoEditCore &Core, TDbMDB &Mdb, TMdbDatabase &Db, const TProgress &Progress);
    void LinkTasks(TCoEditCore &Core, const TtTRItem &From, const TtTRItem &To,
                   const TtCDItem &Row);
    std::vector<TSlObj *> m_preparation, m_cleanup;
};

} // namespace zq
