#include "formula/RPZQ.h"

#include "foundation/ZQRegistry.h"

namespace zq {

TRPItem *TRPCache::Lookup(const QString &name)
{
    for (size_t k = 0; k < m_lists.size(); ++k) {
        TRPItems *list = m_lists[k];
        const int i = list->IndexOf(name);
        if (i < 0)
            continue;
        TRPItem *found = list->GetItem(i);
        if (k == 0)
            return found;
        TRPItems *memo = m_lists.front();
        memo->IndexOf(name); // the insertion position
        TRPItem *copy = memo->NewItem(false);
        TRPCore::CopyItem(*found, *copy);
        return copy;
    }
    return nullptr;
}

uint64_t TRPCache::Generation() const
{
    // The lists' generations never repeat, so their mix changes with any of them.
    uint64_t h = m_lists.size();
    for (const TRPItems *list : m_lists)
        h = (h ^ list->Generation()) * 0x100000001B3ULL + reinterpret_cast<uintptr_t>(list);
    return h;
}

TRPZQ::TRPZQ()
{
    m_keepInBound = true;
    ApplyOperatorTexts();
}

void TRPZQ::ApplyOperatorTexts()
{
    const TZQRegistry &o = GlobalSettings;
    auto setText = [this](std::initializer_list<const char16_t *> names, const QString &text) {
        for (const char16_t *n : names) {
            if (TRPFunc *entry = Funcs().Find(QString::fromUtf16(n)))
                entry->Text = text;
        }
    };
    setText({u"+"}, o.SansikiReplaceAdd);
    setText({u"-"}, o.SansikiReplaceSub);
    setText({u"*", u"×"}, o.SansikiReplaceMul);
    setText({u"/", u"÷"}, o.SansikiReplaceDiv);
    setText({u"="}, o.SansikiReplaceEql);
    setText({u"pai", u"π"}, o.SansikiReplacePai);
    setText({u"sqrt", u"√"}, o.SansikiReplaceSqr);
    setText({u"cbr", u"3√"}, o.SansikiReplaceCbr);
    auto setShown = [this](const char16_t *name, bool hidden) {
        if (TRPFunc *entry = Funcs().Find(QString::fromUtf16(name)))
            entry->Shown = hidden ? 0 : 1;
    };
    setShown(u"if", o.SansikiNoDispIF);
    setShown(u"round", o.SansikiNoDispROUND);
    setShown(u"roundup", o.SansikiNoDispROUNDUP);
    setShown(u"rounddown", o.SansikiNoDispROUNDDOWN);
    setShown(u"min", o.SansikiNoDispMIN);
    setShown(u"max", o.SansikiNoDispMAX);
    setShown(u"int", o.SansikiNoDispINT);
    setShown(u"fix", o.SansikiNoDispFIX);
    setShown(u"abs", o.SansikiNoDispABS);
}

void TRPZQ::ClearVariables()
{
    m_variables.Clear();
    m_percent.Clear();
    m_cache.Clear();
}

TRPItems &TRPZQ::ListFor(const QString &name)
{
    return name.startsWith(u'%') ? m_percent : m_variables;
}

TRPItem *TRPZQ::FindVariable(const QString &name, bool keepCase)
{
    const QString key = RPFoldName(name, keepCase);
    if (key.isEmpty())
        return nullptr;
    TRPItem *found = nullptr;
    TRPItems &list = ListFor(key);
    const int i = list.IndexOf(key);
    if (i >= 0)
        found = list.GetItem(i);
    else if (&list == &m_variables)
        found = m_cache.Lookup(key);
    NoteAnswer(found);
    return found;
}

TRPItem *TRPZQ::StoreVariable(const TRPItem &source)
{
    TRPItems &list = ListFor(source.Name());
    const int i = list.IndexOf(source.Name());
    TRPItem *record = i >= 0 ? list.GetItem(i) : list.NewItem(false);
    if (record != &source)
        CopyItem(source, *record);
    return record;
}

void TRPZQ::StoreVariables(const TRPItems &tokens)
{
    for (int k = 0; k < tokens.Count(); ++k) {
        const TRPItem *t = tokens.GetItem(k);
        if (t->Kind() == RPKind::Name && !t->Name().isEmpty())
            StoreVariable(*t);
    }
}

void TRPZQ::SyncChangedLists()
{
    if (m_variables.Generation() != m_variablesSeen) {
        m_variablesSeen = m_variables.Generation();
        ++m_variablesEpoch;
    }
    if (m_percent.Generation() != m_percentSeen) {
        m_percentSeen = m_percent.Generation();
        ++m_percentEpoch;
    }
    const uint64_t cache = m_cache.Generation();
    if (cache != m_cacheSeen) {
        m_cacheSeen = cache;
        ++m_cacheEpoch;
    }
    m_syncedLatest = TRPItems::LatestGeneration();
    m_syncedEdits = m_cache.Edits();
}

int TRPZQ::Calculate(TRPItems &tokens, const TRPLines &lines, Extended &result)
{
    // A sheet's row is mostly one steady line evaluated again with a new value: it starts
    // straight away when there is nothing to sync or to clear first.
    if (!ListsChanged()) {
        if (const TRPProgram *ready = SteadyAlone(lines)) {
            ResetEvaluation();
            return RunSteadyAlone(tokens, lines, *ready, result);
        }
    }
    return CalculateLines(tokens, lines, result);
}

int TRPZQ::CalculateLines(TRPItems &tokens, const TRPLines &lines, Extended &result)
{
    ResetEvaluation();
    SyncLists();
    tokens.ErrorCode = 0;
    tokens.ErrorToken = nullptr;
    static constexpr Extended kZero = 0;
    CopyReal(result, kZero);
    // The lines read the variables through their symbols and assign straight into the
    // lists, so what was assigned stays there also after a failing line.
    for (const auto &line : lines) {
        if (!line->IsEmpty()) {
            if (const int code = EvaluateLine(tokens, *line, result))
                return code;
        }
    }
    return 0;
}

TRPItem *TRPZQ::OwnVariable(TSymbol &s)
{
    const uint64_t epoch = s.percent ? m_percentEpoch : m_variablesEpoch;
    if (s.stamp != epoch) {
        TRPItems &list = s.percent ? m_percent : m_variables;
        const int i = list.IndexOf(s.name);
        s.bound = i >= 0 ? list.GetItem(i) : nullptr;
        s.stamp = epoch;
    }
    return s.bound;
}

TRPItem *TRPZQ::VariableOf(int32_t sym)
{
    TSymbol &s = Symbol(sym);
    TRPItem *variable = OwnVariable(s);
    if (!variable && !s.percent) {
        if (s.cacheStamp != m_cacheEpoch) {
            // A copy made in the memo moves no other record: what was found stays found.
            const bool inStep = m_cache.Generation() == m_cacheSeen;
            s.cached = m_cache.Lookup(s.name);
            if (inStep)
                m_cacheSeen = m_cache.Generation();
            s.cacheStamp = m_cacheEpoch;
        }
        variable = s.cached;
    }
    return variable;
}

// The same read as the base one, with the sheet's own lookup called directly.
bool TRPZQ::FastName(TRPItem *t, int32_t sym, Extended &x, TRPValue::Type &type, uint8_t &roundKind,
                     int32_t &digits)
{
    // A name found in the sheet's own lists since they last changed is taken as it was found.
    const TSymbol &s = Symbol(sym);
    TRPItem *variable = s.bound;
    if (!variable || s.stamp != (s.percent ? m_percentEpoch : m_variablesEpoch))
        variable = VariableOf(sym);
    return variable && ReadNumber(t, variable, x, type, roundKind, digits);
}

void TRPZQ::KeepAssigned(TRPItem *target, int32_t sym)
{
    if (!KeepInBound(target, sym))
        KeepUnbound(target, sym);
}

void TRPZQ::KeepUnbound(TRPItem *target, int32_t sym)
{
    TSymbol &s = Symbol(sym >= 0 ? sym : SymbolOf(target->Name()));
    TRPItem *record = s.stamp == *s.epoch ? s.bound : OwnVariable(s);
    if (record) {
        CopyItem(*target, *record);
        return;
    }
    // A new variable: inserting it moves no other record, so the names found stay found.
    TRPItems &list = s.percent ? m_percent : m_variables;
    uint64_t &seen = s.percent ? m_percentSeen : m_variablesSeen;
    const bool inStep = list.Generation() == seen;
    record = StoreVariable(*target);
    if (inStep)
        seen = list.Generation();
    s.bound = record;
}

TRPZQFigr::TRPZQFigr()
{
    // The base constructor could only apply the base settings.
    ApplyOperatorTexts();
}

void TRPZQFigr::ApplyOperatorTexts()
{
    TRPZQ::ApplyOperatorTexts();
    for (const char16_t *name : {u"round", u"roundup", u"rounddown"}) {
        if (TRPFunc *entry = Funcs().Find(QString::fromUtf16(name)))
            entry->Shown = 0;
    }
}

} // namespace zq
