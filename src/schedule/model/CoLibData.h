#pragma once
// Schedule modes and value kinds: which of a task's five value sets the editor edits and which
// it shows beside it, where each kind stands in the schedule document, and how a value set and
// the history list are read from the document and written back.
#include "schedule/model/ScheduleLists.h"

#include "foundation/ZQTypes.h"

#include <QString>

namespace zq {

class TXMLTag;
class TXMLNode;

struct TCoScheduleMode
{
    qint32 Revision = 0; // the design's revision count (KOJIUPCOUNT)
    quint8 Mode = 0;     // 0-2 plan, 3 implementation, 4-6 actual
};

// Value kinds: 0 今回, 1 当初, 2 前回, 3 実施, 4 実績.
enum TValueKind { vkKonkai = 0, vkTousho = 1, vkZenkai = 2, vkJissi = 3, vkJisseki = 4 };

TCoScheduleMode MakeScheduleMode(int Revision, int Mode);
// Units compared as the schedule compares them: in half-width lower case.
bool SameUnit(const QString &A, const QString &B);
bool IsPlanMode(const TCoScheduleMode &Mode);
bool IsImplementationMode(const TCoScheduleMode &Mode);
bool IsActualMode(const TCoScheduleMode &Mode);
// The caption of a kind (its top bit ignored); empty for any other number.
QString ValueKindCaption(int Kind);
QString CompareCaption(const TCoScheduleMode &Mode);
int CompareKindOf(const TCoScheduleMode &Mode);
int EditKindOf(const TCoScheduleMode &Mode);
// The task's set of that kind (any other number: 今回).
TTlObj &ValueSetOfKind(int Kind, TSlObj &Task);
TTlObj &CompareKindData(const TCoScheduleMode &Mode, TSlObj &Task);
// The set being edited.
TTlObj &TaskKindData(const TCoScheduleMode &Mode, TSlObj &Task);

// Site-closure plus weather days, cut to a whole number; with ClearZero a text that reads as 0
// is emptied first.
int ClosureWeatherDays(TTlObj &Set, bool ClearZero);
// The period's N value when site-closure and weather days are set, else its 雨休.
QString PeriodRainDays(const TTlObj &Set, const TDtObj &Period);
// What the comparison column shows: empty unless (outside the plan modes, or the node is marked
// changed) the texts differ; then the compared text, or "-" for an empty one.
QString CompareDisplayText(const TCoScheduleMode &Mode, bool NodeChanged, const QString &Compared,
                           const QString &Current);

// Selector 1 工程当初, 2 工程前回, 3 工程実施, 4 工程実績: the first such child of the task
// element; any other: the 工程履歴 child numbered History. Made when missing with Create.
TXMLNode *FindKindNode(int Selector, TXMLTag &Doc, TXMLNode *Task, int History, bool Create);
TXMLNode *FindEditKindNode(const TCoScheduleMode &Mode, TXMLTag &Doc, TXMLNode *Task, int History,
                           bool Create);
// The compared (or actual) value of an element with the kinds in its attributes.
Extended ReadCompareValue(const TCoScheduleMode &Mode, TXMLTag &Doc, TXMLNode *Element);
Extended ReadActualValue(const TCoScheduleMode &Mode, TXMLTag &Doc, TXMLNode *Element);

// Copies every value and every period (found or made by number) of Source into Target.
void CopyValueSet(TTlObj &Target, const TTlObj &Source, TSlObj *Owner);

// The six history entries (numbers 0-5) from the 工程履歴 elements of 鏡ブロック.
void ReadHistoryList(TXMLTag &Doc, TCoHisLst &List);
// Replaces the 工程履歴 elements by the present entries.
void WriteHistoryList(TXMLTag &Doc, const TCoHisLst &List);

// Reads the set of kind Kind of a task from its task element and the kind element (which may be
// missing); periods are read up to the schedule's period count. Preparation: the task is the
// preparation work, whose start is never placed after itself.
void ReadValueSet(TXMLTag &Doc, TXMLNode *TaskElement, TXMLNode *KindElement, int Kind, TTlObj &Set,
                  TSlObj &Task, bool Preparation);
// Writes the quantity into the task element and, for a 細別 task, the values and one 期間 per
// number up to the schedule's period count into the kind element.
void WriteValueSet(TXMLTag &Doc, TXMLNode *TaskElement, TXMLNode *KindElement, const TTlObj &Set,
                   const TSlObj &Task);

// The history list read from the document; the program-wide period count becomes 期間数 of
// entry History (at least 1; 1 for a number outside 0-5). Returns the count.
int LoadPeriodCount(TXMLTag &Doc, TCoHisLst &List, int History);
// The five value sets of a task from its element: 今回 from history History, then 当初, 前回,
// 実績 and 実施.
void ReadTaskValueSets(TXMLTag &Doc, TSlObj &Task, int History, bool Preparation);
// With StoreCurrent, the 今回 set of every task in use with a node and an element goes into its
// history History; then the history list, with entry 0 for the construction period (StartYmd,
// EndYmd) and both entries holding the period count. Entry 0 is not left present in List.
void StoreTaskValueSets(TXMLTag &Doc, TSlList &Tasks, TCoHisLst &List, int History,
                        bool StoreCurrent, const QString &StartYmd, const QString &EndYmd);

// Element names of the schedule document.
namespace sched {
inline const QString kMirrorBlock = QStringLiteral("鏡ブロック");
inline const QString kTreeBlock = QStringLiteral("体系ブロック");
inline const QString kUsageBlock = QStringLiteral("供用ブロック");
inline const QString kTreeNode = QStringLiteral("体系");
inline const QString kName = QStringLiteral("名称");
inline const QString kLevel = QStringLiteral("レベル");
inline const QString kUnit = QStringLiteral("単位");
inline const QString kQuantity = QStringLiteral("数量");
inline const QString kHistory = QStringLiteral("工程履歴");
inline const QString kNumber = QStringLiteral("番号");
inline const QString kPeriod = QStringLiteral("期間");
inline const QString kStart = QStringLiteral("開始");
inline const QString kDays = QStringLiteral("日数");
inline const QString kCrews = QStringLiteral("班数");
inline const QString kStdDays = QStringLiteral("標準作業日数");
inline const QString kDailyAmount = QStringLiteral("日当り作業量");
inline const QString kPreparation = QStringLiteral("準備工");
inline const QString kCleanup = QStringLiteral("後片付け工");
} // namespace sched

} // namespace zq
