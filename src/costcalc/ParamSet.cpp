/*
 * Loads the rows of one parameter set into memory and runs them through a formula engine. Load
 * picks the head row and reads three row lists under its start date. EvaluateConstants then
 * defines the T variables, and CollectOutputs reads variables by name, so it has to come after.
 * The answers that the conditions test must already be in the engine.
 */
#include "costcalc/ParamSet.h"

#include "database/DbTblTool.h"
#include "database/MasterTables.h"
#include "foundation/LibNumber.h"
#include "foundation/LibText.h"

#include <algorithm>

namespace zq {

namespace {

template <class Tbl>
void ReadRows(TDbTblTool &tool, const QVariantList &range, TParamSet::TRows &rows)
{
    TPooledTable<Tbl> table(tool, QString(), true);
    table->SelectIndex(0);
    // Equal lower and upper bounds select the rows whose leading key fields match; they are kept
    // in index order.
    table->SetRange(range, range);
    for (table->First(); !table->Eof(); table->Next()) {
        auto row = std::make_unique<TFieldRecord>(table->Def());
        row->ReadFrom(*table);
        rows.push_back(std::move(row));
    }
    table->CancelRange();
}

void EvaluateLine(TRPModule &engine, const QString &line)
{
    // Tokens and result are dropped: what counts is the assignment the line leaves in the engine's
    // variables.
    TRPItems tokens;
    Extended result = 0;
    EvaluateModuleLines(engine, {line}, tokens, result);
}

} // namespace

const TSPMPKItem *TSPMPKList::Find(qint32 key) const
{
    // Bisection needs ascending keys and Add merely appends, so items must be added in key order.
    // The returned pointer may go stale at the next Add.
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), key,
                                     [](const TSPMPKItem &a, qint32 k) { return a.Key < k; });
    return it != m_items.end() && it->Key == key ? &*it : nullptr;
}

void TParamSet::Clear()
{
    Head.reset();
    Questions.clear();
    Constants.clear();
    Outputs.clear();
}

void TParamSet::Load(TDbTblTool &tool, const TParamSetKey &key)
{
    Clear();
    Key = key;
    // Masters without the parameter tables have no sets.
    if (!tool.TableExists<TTblMPM>(QString()))
        return;
    {
        TPooledTable<TTblMPM> heads(tool, QString(), true);
        heads->SelectIndex(0);
        const QVariantList range{key.SystemKubn, key.JichitaiCode, key.Code};
        heads->SetRange(range, range);
        for (heads->First(); !heads->Eof(); heads->Next()) {
            // Dates are compared as text, which follows the calendar as long as both sides share
            // one fixed-width, year-first form.
            if (heads->GetString(mpmSTARTYMD) <= key.DateKey &&
                heads->GetString(mpmQUITYMD) >= key.DateKey) {
                Head = std::make_unique<TFieldRecord>(heads->Def());
                Head->ReadFrom(*heads);
                break;
            }
        }
        heads->CancelRange();
    }
    if (!Head)
        return;
    const QVariantList range{key.SystemKubn, key.JichitaiCode, key.Code, Head->Str(mpmSTARTYMD)};
    try {
        ReadRows<TTblMPJ>(tool, range, Questions);
        ReadRows<TTblMPT>(tool, range, Constants);
        ReadRows<TTblMPK>(tool, range, Outputs);
    } catch (...) {
        // A failed read leaves no half-filled set: head and rows all go, Key stays, and the caller
        // gets the exception.
        Clear();
        throw;
    }
}

void TParamSet::EvaluateConstants(TRPModule &engine, bool formulasOnly) const
{
    for (const auto &r : Constants) {
        // Conditions run in the same engine, so a row can test constants that earlier rows
        // defined.
        if (!EvalModuleCondition(engine, r->Str(mptQUESTIONJYOKEN)) ||
            !EvalModuleCondition(engine, r->Str(mptANSWERJYOKEN)))
            continue;
        const int no = r->Int(mptTEISUNO);
        QString line;
        const int flag = StrToIntSafe(r->Str(mptSIKIFLAG));
        if (formulasOnly && flag != 1 && flag != 2)
            continue;
        switch (flag) {
        case 1:
        case 2:
            // Number 3 with formula A*2 and MARUME "P2" gives "!T03=round(A*2,-902)".
            line = QString::asprintf("!T%.2d=", no) +
                   WrapModuleRounding(r->Str(mptSIKI), r->Str(mptMARUME));
            break;
        case 8:
            line = QString::asprintf("!T%.2d=0", no);
            break;
        default:
            // A row with a code stands for that item and defines no value.
            if (r->Str(mptCODE).isEmpty())
                line = QString::asprintf("!T%.2d=", no) + FloatToPlainStr(r->Flt(mptVALUE));
        }
        if (!line.isEmpty())
            EvaluateLine(engine, line);
    }
}

void TParamSet::CollectOutputs(TRPModule &engine, TSPMPKList &list) const
{
    for (const auto &r : Outputs) {
        if (!EvalModuleCondition(engine, r->Str(mpkPJYOKEN)))
            continue;
        TSPMPKItem item;
        item.Key = r->Int(mpkSEQUENCENO);
        item.Code = r->Str(mpkCODE).trimmed();
        item.Name = r->Str(mpkNAME).trimmed();
        item.Tani = r->Str(mpkTANI).trimmed();
        const QString name = r->Str(mpkINPUTTANKA).trimmed();
        // An item whose name is blank or unknown keeps the value 0; otherwise the number passes
        // through the engine's text form.
        if (const TRPItem *v = name.isEmpty() ? nullptr : engine.FindVariable(name)) {
            QString text;
            TRPCore::ValueText(v, text);
            item.Value = StrToFloatSafe(text);
        }
        list.Add(item);
    }
}

} // namespace zq
