#pragma once
// A parameter set of the cost modules (M_PARAKANRI with its questions, constants and output
// items): found for a system class, municipality, parameter code and date, held in memory, and
// evaluated row by row in a module formula engine.
#include "costcalc/RPModule.h"
#include "database/MasterRecord.h"

#include <memory>
#include <vector>

namespace zq {

class TDbTblTool;

// Field numbers of the parameter tables.
enum TMpmField { mpmSYSTEMKUBN, mpmJICHITAICODE, mpmSYOKEIHICODE, mpmSTARTYMD, mpmQUITYMD };
enum TMptField {
    mptSEQUENCENO = 4,
    mptTEISUNO,
    mptTEISUNAME,
    mptQUESTIONJYOKEN,
    mptANSWERNO,
    mptANSWERNAME,
    mptANSWERJYOKEN,
    mptCODE,
    mptDEFAULTVALUE,
    mptVALUE,
    mptSTANDARDVALUE,
    mptMINVALUE,
    mptMAXVALUE,
    mptSIKIFLAG,
    mptSIKI,
    mptMARUME
};
enum TMpkField {
    mpkSEQUENCENO = 4,
    mpkCODE,
    mpkJYUN,
    mpkNAME,
    mpkTANI,
    mpkINPUTTANKA,
    mpkPJYOKEN = 35
};

// What identifies a set: system class, municipality code, parameter code and date key.
struct TParamSetKey
{
    int SystemKubn = 0;
    QString JichitaiCode;
    QString Code;
    QString DateKey;
    bool operator==(const TParamSetKey &) const = default;
};

// One applicable output item of a set.
struct TSPMPKItem
{
    qint32 Key = 0; // SEQUENCENO
    QString Code, Name, Tani;
    Extended Value = 0;
};

// The output items in SEQUENCENO order, found by bisection on their key.
class TSPMPKList
{
public:
    void Add(const TSPMPKItem &item) { m_items.push_back(item); }
    const TSPMPKItem *Find(qint32 key) const;
    int Count() const { return int(m_items.size()); }
    const std::vector<TSPMPKItem> &Items() const { return m_items; }

private:
    std::vector<TSPMPKItem> m_items;
};

class TParamSet
{
public:
    using TRows = std::vector<std::unique_ptr<TFieldRecord>>;

    TParamSetKey Key;
    std::unique_ptr<TFieldRecord> Head; // none: no set qualifies
    TRows Questions, Constants, Outputs;

    void Clear();
    // Finds the first head row valid at the key's date (STARTYMD <= date <= QUITYMD, in index
    // order) and loads its rows; without one (or without the tables) the set stays empty.
    void Load(TDbTblTool &tool, const TParamSetKey &key);
    // Each constant row whose two conditions hold defines its Tnn in Engine, in row order.
    // FormulasOnly: only the formula rows define a value (the overhead statement's reading).
    void EvaluateConstants(TRPModule &engine, bool formulasOnly = false) const;
    // The output items whose condition holds, valued by the variables they name.
    void CollectOutputs(TRPModule &engine, TSPMPKList &list) const;
};

} // namespace zq
