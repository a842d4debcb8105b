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

TRPZQ::TRPZQ()
{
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

void TRPZQ::StoreVariable(const TRPItem &source)
{
    TRPItems &list = ListFor(source.Name);
    const int i = list.IndexOf(source.Name);
    TRPItem *record = i >= 0 ? list.GetItem(i) : list.NewItem(false);
    if (record != &source)
        CopyItem(source, *record);
}

void TRPZQ::StoreVariables(const TRPItems &tokens)
{
    for (int k = 0; k < tokens.Count(); ++k) {
        const TRPItem *t = tokens.GetItem(k);
        if (t->Kind == RPKind::Name && !t->Name.isEmpty())
            StoreVariable(*t);
    }
}

int TRPZQ::Calculate(TRPItems &tokens, const TRPLines &lines, Extended &result)
{
    ResetEvaluation();
    tokens.ErrorCode = 0;
    tokens.ErrorToken = nullptr;
    result = 0;

    // Seed the reference list with both sorted variable lists, merged in name order.
    TRPLinks &refs = RefList();
    refs.Reserve(m_variables.Count() + m_percent.Count());
    int a = 0;
    int b = 0;
    while (a < m_variables.Count() || b < m_percent.Count()) {
        if (b >= m_percent.Count() ||
            (a < m_variables.Count() &&
             RPCompareNames(m_variables.GetItem(a)->Name, m_percent.GetItem(b)->Name) <= 0))
            refs.Add(m_variables.GetItem(a++));
        else
            refs.Add(m_percent.GetItem(b++));
    }

    int code = 0;
    for (int i = 0; i < lines.Count() && code == 0; ++i) {
        const TRPLinks *line = lines.GetItem(i);
        if (!line->IsEmpty())
            code = EvaluateLine(tokens, *line, result);
    }

    // Store back what the lines assigned, also after an error.
    for (int i = 0; i < refs.Count(); ++i) {
        const TRPItem *entry = refs.GetItem(i);
        if (entry->Kind == RPKind::Name && !entry->Name.isEmpty())
            StoreVariable(*entry);
    }
    return code;
}

void TRPZQ::ResolveOperand(TRPItem *token)
{
    if (!token)
        RaiseError(RPError::Format, nullptr);
    if (token->Kind != RPKind::Name || token->State != RPState::Unresolved)
        return;
    TRPLinks &refs = RefList();
    const int i = refs.IndexOf(token->Name);
    const TRPItem *variable = i >= 0 ? refs.GetItem(i) : m_cache.Lookup(token->Name);
    if (!variable) {
        RaiseError(RPError::NotDefined, token);
        return;
    }
    ApplyVariable(token, variable);
}

void TRPZQ::Assign(TRPItem *token)
{
    AssignTo(token, m_defaultKind, m_defaultDigits);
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
