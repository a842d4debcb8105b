#pragma once
// The formula engine of the cost-calculation modules: the sheet dialect in which a question
// answered more than once keeps the set of its answers, the comparisons and the logic
// operators "&" and "|" hold when any pair of values of the two sets does, and a name without
// a value reads as 0.
#include "formula/RPZQ.h"

#include <functional>
#include <memory>
#include <vector>

namespace zq {

// One value set: the answers of a name in the order they were given.
struct TRPMulti
{
    QString Name;
    std::vector<TRPItem> Values;
};

// Value sets sorted by name (ordinal byte order), remembering where the last search ended.
class TRPMultiLst
{
public:
    int Count() const { return int(m_items.size()); }
    TRPMulti *GetItem(int index) const { return m_items.at(size_t(index)).get(); }
    // The index of the set named Name; -1 when absent.
    int IndexOf(const QString &name);
    // A set with an empty name, appended or put where the last IndexOf ended.
    TRPMulti *NewItem(bool append);
    // The values of the set named like Token; a set of one value (a copy of Token) is made
    // when there is none.
    std::vector<TRPItem> &ValuesOf(const QString &name, const TRPItem &token);
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TRPMulti>> m_items;
    int m_lastIndex = -1;
    int m_lastCompare = 0;
};

class TRPModule : public TRPZQ
{
public:
    TRPModule();

    TRPMultiLst &MultiList() { return m_multi; }
    // After an evaluation: every name token of the list becomes a variable again, and a name
    // that occurs more than once gets the set of its values (the variable keeps the last).
    void CollectAnswers(const TRPItems &tokens);

protected:
    void ResolveName(TRPVal &v) override;
    bool Compare(TRPOp op, TRPVal &x, TRPVal &y) override;
    void DialectOperation(TRPOp op, TRPItem *token) override;

private:
    using TPairTest = bool (*)(const TRPValue &, const TRPValue &, TRPOp);
    // True at the first pair of values of the two operands' sets that passes Test; nothing is
    // tested when neither holds more than one value.
    bool AnyValuePair(const TRPVal &left, const TRPVal &right, TPairTest test, TRPOp op);
    void LogicOperation(TRPItem *token, TRPOp op);

    TRPMultiLst m_multi;
};

// Tokenises Lines into Tokens, compiles them and, when that succeeds, evaluates them: 0 or the
// first error code; Result the last line's value.
int EvaluateModuleLines(TRPModule &engine, const QStringList &lines, TRPItems &tokens,
                        Extended &result);
// A condition over the module's variables: a blank text holds; otherwise it holds when it
// compiles and its last line's value is not 0. Rewrite may change the tokens before compiling.
bool EvalModuleCondition(TRPModule &engine, const QString &text,
                         const std::function<void(TRPItems &)> &rewrite = {});
// Formula wrapped in the rounding a masters' MARUME text gives: two characters (method, digit
// n) n significant digits; three (prefix, method, n) n decimals, or with prefix "I" the n-th
// integer digit. "P" round, "U" roundup, "C" rounddown; any other length leaves it unchanged.
QString WrapModuleRounding(const QString &formula, const QString &marume);

} // namespace zq
