#pragma once
// The sheet-formula dialect: the sheet's variables survive from one row to the next, other
// sources are reached through a cache, assignments without a rounding of their own take the
// row's default rounding, and the display settings of the options are applied.
#include "formula/RPCore.h"

namespace zq {

// Variable lists of other sources, searched after the sheet's own variables. The lists are
// not owned; each must stay alive and sorted by Name while the engine uses it. The first
// list is the memo: a variable found in a later list is copied into it.
class TRPCache
{
public:
    void Add(TRPItems *list)
    {
        m_lists.push_back(list);
        ++m_edits;
    }
    int Count() const { return int(m_lists.size()); }
    TRPItems *GetItem(int index) const { return m_lists.at(size_t(index)); }
    void Delete(int index)
    {
        m_lists.erase(m_lists.begin() + index);
        ++m_edits;
    }
    void Clear()
    {
        m_lists.clear();
        ++m_edits;
    }
    // The variable of that (folded) name, or nullptr.
    TRPItem *Lookup(const QString &name);
    // Changes whenever a list is added or removed or one of the lists changes.
    uint64_t Generation() const;
    // Counts the lists added and removed.
    uint64_t Edits() const { return m_edits; }

private:
    std::vector<TRPItems *> m_lists;
    uint64_t m_edits = 0;
};

class TRPZQ : public TRPCore
{
public:
    TRPZQ();

    // Applies the options' display settings to the operator table.
    virtual void ApplyOperatorTexts();

    // Empties both variable lists and the cache.
    void ClearVariables();
    // The variable of that name (folded to half-width, and to lower case unless keepCase).
    TRPItem *FindVariable(const QString &name, bool keepCase = false);
    // Copies every name token of a token list into the variable lists.
    void StoreVariables(const TRPItems &tokens);
    // Evaluates every line against the variables and stores the assignments back, also after
    // an error: 0 or the first error code.
    int Calculate(TRPItems &tokens, const TRPLines &lines, Extended &result);

    // Variables whose names do not begin with "%", sorted by Name.
    TRPItems &Variables() { return m_variables; }
    // Row-local variables whose names begin with "%", sorted by Name.
    TRPItems &PercentVariables() { return m_percent; }
    TRPCache &Cache() { return m_cache; }
    // Rounding given to an assigned variable whose value has none.
    void SetDefaultRounding(uint8_t kind, int32_t digits)
    {
        m_assignKind = kind;
        m_assignDigits = digits;
    }
    uint8_t DefaultRoundKind() const { return m_assignKind; }
    int32_t DefaultDigits() const { return m_assignDigits; }

protected:
    // Final, so that Calculate starts an evaluation without a call.
    void ResetEvaluation() final { TRPCore::ResetEvaluation(); }
    TRPItem *VariableOf(int32_t sym) final;
    const uint64_t *SymbolEpoch(bool percent) const override
    {
        return percent ? &m_percentEpoch : &m_variablesEpoch;
    }
    bool FastName(TRPItem *t, int32_t sym, Extended &x, TRPValue::Type &type, uint8_t &roundKind,
                  int32_t &digits) override;
    void KeepAssigned(TRPItem *target, int32_t sym) override;

private:
    TRPItems &ListFor(const QString &name);
    // Calculate's evaluation of every line.
    [[gnu::noinline]] int CalculateLines(TRPItems &tokens, const TRPLines &lines, Extended &result);
    // Copies a variable into its list, taking the record of its Name or inserting one.
    TRPItem *StoreVariable(const TRPItem &source);
    // Notices what the owner changed in the lists since the last evaluation.
    void SyncLists()
    {
        if (ListsChanged())
            SyncChangedLists();
    }
    bool ListsChanged() const
    {
        return TRPItems::LatestGeneration() != m_syncedLatest || m_cache.Edits() != m_syncedEdits;
    }
    void SyncChangedLists();
    // The variable of a symbol in the sheet's own lists, or nullptr.
    TRPItem *OwnVariable(TSymbol &s);
    // An assigned target whose variable was not found since the lists last changed.
    void KeepUnbound(TRPItem *target, int32_t sym);

    TRPItems m_variables;
    TRPItems m_percent;
    TRPCache m_cache;
    // Names found in the lists stay found while the lists keep these generations; the epochs
    // count the changes the engine did not make itself.
    uint64_t m_variablesSeen = 0;
    uint64_t m_percentSeen = 0;
    uint64_t m_cacheSeen = 0;
    uint64_t m_variablesEpoch = 1;
    uint64_t m_percentEpoch = 1;
    uint64_t m_cacheEpoch = 1;
    // What the lists were synced at: while no list anywhere changed, none of these did.
    uint64_t m_syncedLatest = ~uint64_t(0);
    uint64_t m_syncedEdits = ~uint64_t(0);
};

// The figure sheets' engine: the rounding functions are never shown, only their argument.
class TRPZQFigr : public TRPZQ
{
public:
    TRPZQFigr();
    void ApplyOperatorTexts() override;
};

} // namespace zq
