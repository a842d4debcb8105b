#pragma once
// The estimating conditions of a case: element conditions (細別条件) of a work item and work
// conditions (施工条件) of a unit-price row, read from their tag text into plain records.
#include "foundation/LibList.h"

#include <QString>
#include <memory>

namespace zq {

class TXMLTag;

struct TJknItem
{
    qint32 No = 0;
    QString Name;
    qint32 AnswerNo = 0;
    QString Answer;
    QString Unit;
};

class TJknList : public TListObject<TJknItem>
{
public:
    // Always appends.
    TJknItem *AddNew() override { return AppendNew(); }
    // By No, then AnswerNo.
    void Sort();
};

// Read a condition text into List: cleared when it exists, made only when the text holds at
// least one condition. Xml is scratch.
void ParseElementConditions(TXMLTag &xml, const QString &text, std::unique_ptr<TJknList> &list);
void ParseWorkConditions(TXMLTag &xml, const QString &text, std::unique_ptr<TJknList> &list);

// The name, or "Q%.2d" of the number when it has none.
QString ConditionQuestionLabel(const TJknItem &item);
// The answer, or "A%.2d" of the answer number when it has none.
QString ConditionAnswerLabel(const TJknItem &item);
// One "question/answer" line per condition, each ended by CR LF; true when not empty.
bool ConditionsText(const TJknList *list, QString &text);

} // namespace zq
