/*
 * Runs module formulas in an engine where a name may carry several answers. The free functions
 * tokenise, compile and calculate text; CollectAnswers then turns the name tokens of such a run
 * into variables and, for repeated names, value sets in m_multi. Later formulas read the variables
 * through ResolveName, while comparisons and logic operators first test the plain values and then
 * ask AnyValuePair to try the sets. WrapModuleRounding merely builds formula text for these runs.
 */
#include "costcalc/RPModule.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"

#include <cmath>

namespace zq {

namespace {

Extended Strict(const TRPValue &v)
{
    return v.IsText() ? v.ToReal() : v.Number();
}

int64_t Whole(Extended x)
{
    // The fraction is cut toward zero, so 2.9 gives 2, and 0.5 gives 0 and counts as false in a
    // logic test.
    return int64_t(std::trunc(x));
}

bool LogicHolds(TRPOp op, int64_t a, int64_t b)
{
    // And works on the bits of the two whole numbers: 3 and 1 share a bit and hold, 1 and 2 do
    // not. Or just needs one side other than 0.
    return op == TRPOp::And ? (a & b) != 0 : (a != 0 || b != 0);
}

bool ComparePair(const TRPValue &a, const TRPValue &b, TRPOp op)
{
    return TRPCore::ComparisonHolds(op, Strict(a), Strict(b));
}

bool LogicPair(const TRPValue &a, const TRPValue &b, TRPOp op)
{
    return LogicHolds(op, Whole(Strict(a)), Whole(Strict(b)));
}

// A set is known by its operand's name; results share the nameless one.
QString SetName(const TRPVal &v)
{
    return v.Has(TRPVal::NameBlank) || !v.tok ? QString() : v.tok->Name();
}

} // namespace

// ---------------------------------------------------------------- value sets

int TRPMultiLst::IndexOf(const QString &name)
{
    // Both marks are reset first, as NewItem reads them to place a new set. A negative compare
    // means the last probed name sorts before the wanted one.
    m_lastIndex = -1;
    m_lastCompare = 0;
    int lo = 0;
    int hi = Count() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = RPCompareNames(m_items[size_t(mid)]->Name, name);
        m_lastIndex = mid;
        m_lastCompare = c;
        if (c == 0)
            return mid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

TRPMulti *TRPMultiLst::NewItem(bool append)
{
    // Keeps the list sorted without a second search. With sets A and C, a search for B probes A,
    // then C, and ends at index 1 with a positive compare, so the new set goes in at 1. This holds
    // only if the list has not changed since that IndexOf, and the caller must name the set before
    // the next search.
    int at = m_lastCompare < 0 ? m_lastIndex + 1 : m_lastIndex;
    if (append || m_lastIndex < 0 || at > Count())
        at = Count();
    auto it = m_items.insert(m_items.begin() + at, std::make_unique<TRPMulti>());
    return it->get();
}

std::vector<TRPItem> &TRPMultiLst::ValuesOf(const QString &name, const TRPItem &token)
{
    const int i = IndexOf(name);
    if (i >= 0)
        return m_items[size_t(i)]->Values;
    TRPMulti *set = NewItem(false);
    set->Name = name;
    set->Values.push_back(token);
    return set->Values;
}

// ---------------------------------------------------------------- engine

TRPModule::TRPModule()
{
    // Every line is evaluated in full, where the value sets are seen.
    SetFastLines(false);
    // The two logic operators take the level of "==", or 4 if the table has no such entry, so they
    // rank equal with it in a formula without brackets.
    const TRPFunc *equal = Funcs().Find(QStringLiteral("=="));
    const int32_t level = equal ? equal->Level : 4;
    for (const auto &[name, op] :
         {std::pair{QStringLiteral("&"), TRPOp::And}, std::pair{QStringLiteral("|"), TRPOp::Or}}) {
        TRPFunc *entry = Funcs().NewItem();
        Funcs().SetItem(entry, name, level, QString(), QString(), 1, RPKind::Compare, op);
    }
    Funcs().Sort();
}

void TRPModule::ResolveName(TRPVal &v)
{
    // The operand v and its token t are given the same value and rounding in each branch that sets
    // them here, so later steps can read either.
    v.flags &= ~TRPVal::Unresolved;
    TRPItem *t = v.tok;
    TRPItem *variable = VariableOf(v.sym);
    if (!variable) {
        // A question not answered reads as 0.
        v.x = 0;
        v.type = TRPValue::Type::Integer;
        v.roundKind = 0;
        v.digits = 0;
        v.exact = 1;
        t->SetValue(TRPValue::FromInteger(0));
        t->SetRoundKind(0);
        t->SetDigits(0);
        t->SetState(RPState::Copied);
        return;
    }
    if (!variable->Value().IsText()) {
        ApplyVariable(v, variable);
        return;
    }
    // Every variable is read as a number; a text that is none fails the line (-6).
    const Extended n = variable->Value().ToReal();
    // Kinds 1 to 6 round the number as it is read; with another kind it is taken over unrounded.
    const uint8_t kind = variable->RoundKind();
    v.x = kind >= 1 && kind <= 6 ? RoundValue(kind, variable->Digits(), n) : n;
    v.type = TRPValue::Type::Real;
    v.roundKind = kind;
    v.digits = variable->Digits();
    v.exact = 1;
    t->EditValue().SetNumber(TRPValue::Type::Real, v.x);
    t->SetRoundKind(kind);
    t->SetDigits(variable->Digits());
    t->SetState(RPState::Copied);
    NoteAnswer(variable);
}

bool TRPModule::AnyValuePair(const TRPVal &left, const TRPVal &right, TPairTest test, TRPOp op)
{
    const auto copyOf = [](const TRPVal &v) {
        TRPItem item;
        if (v.tok && !v.Has(TRPVal::NameBlank))
            item = *v.tok;
        item.SetValue(v.ToValue());
        return item;
    };
    // Copies, as a later ValuesOf may move the sets.
    const std::vector<TRPItem> a = m_multi.ValuesOf(SetName(left), copyOf(left));
    const std::vector<TRPItem> b = m_multi.ValuesOf(SetName(right), copyOf(right));
    // With one value on each side there is no further pair to try, and the caller's own test has
    // already given the answer.
    if (a.size() <= 1 && b.size() <= 1)
        return false;
    for (const TRPItem &x : a)
        for (const TRPItem &y : b)
            if (test(x.Value(), y.Value(), op))
                return true;
    return false;
}

bool TRPModule::Compare(TRPOp op, TRPVal &x, TRPVal &y)
{
    // The plain test sees the last answer. With answers 1 then 3, "x < 2" fails on 3 but holds
    // through the pair 1 and 2, so "x < 2" and "x > 2" are both true.
    return TRPZQ::Compare(op, x, y) || AnyValuePair(x, y, ComparePair, op);
}

void TRPModule::LogicOperation(TRPItem *token, TRPOp op)
{
    BinaryTest(token, [this, op](TRPVal &x, TRPVal &y) {
        return LogicHolds(op, Whole(Direct(x)), Whole(Direct(y))) ||
               AnyValuePair(x, y, LogicPair, op);
    });
}

void TRPModule::DialectOperation(TRPOp op, TRPItem *token)
{
    if (op == TRPOp::And || op == TRPOp::Or)
        LogicOperation(token, op);
    else
        TRPZQ::DialectOperation(op, token);
}

void TRPModule::CollectAnswers(const TRPItems &tokens)
{
    // The variables are emptied before the tokens are read, so the tokens must come from a
    // different list. Value sets are not emptied here.
    TRPItems &vars = Variables();
    vars.Clear();
    for (int i = 0; i < tokens.Count(); ++i) {
        const TRPItem *t = tokens.GetItem(i);
        if (t->Kind() != RPKind::Name)
            continue;
        const int v = vars.IndexOf(t->Name());
        TRPItem *variable = nullptr;
        if (v < 0) {
            variable = vars.NewItem(false);
        } else {
            variable = vars.GetItem(v);
            // The variable's earlier value must enter the set before CopyItem overwrites it below.
            // Answers 1, 2, 3 for one name give the set {1}, then {1, 2}, then {1, 2, 3}, and the
            // variable ends at 3.
            const int s = m_multi.IndexOf(t->Name());
            TRPMulti *set = s >= 0 ? m_multi.GetItem(s) : nullptr;
            if (!set) {
                set = m_multi.NewItem(false);
                set->Name = t->Name();
                set->Values.push_back(*variable);
            }
            set->Values.push_back(*t);
        }
        CopyItem(*t, *variable);
    }
}

int EvaluateModuleLines(TRPModule &engine, const QStringList &lines, TRPItems &tokens,
                        Extended &result)
{
    TRPLines compiled;
    engine.Tokenize(lines, tokens, false);
    // Set before compiling, so a formula that does not compile leaves 0 with its error code. The
    // tokens stay with the caller, who can pass them to CollectAnswers.
    result = 0;
    const int code = engine.Compile(tokens, compiled);
    return code != 0 ? code : engine.Calculate(tokens, compiled, result);
}

bool EvalModuleCondition(TRPModule &engine, const QString &text,
                         const std::function<void(TRPItems &)> &rewrite)
{
    if (TrimChars(text, kBlanks).isEmpty())
        return true;
    TRPItems tokens;
    engine.Tokenize({text}, tokens, false);
    if (rewrite)
        rewrite(tokens);
    TRPLines compiled;
    if (engine.Compile(tokens, compiled) != 0)
        return false;
    // Starts at 0, so a calculation that yields no value makes the condition fail.
    Extended result = 0;
    engine.Calculate(tokens, compiled, result);
    return result != 0;
}

QString WrapModuleRounding(const QString &formula, const QString &marume)
{
    const QString m = TrimChars(marume, kBlanks);
    QChar method;
    int digits = 0;
    // "P3" gives -903, the form that carries significant digits. In three characters, "IU3" gives
    // 1 - 3 = -2 and so rounds up at the hundreds, the third integer digit; with another prefix
    // the 3 stays as three decimals.
    if (m.size() == 2) {
        method = m.at(0);
        digits = -900 - StrToIntSafe(m.mid(1, 1));
    } else if (m.size() == 3) {
        method = m.at(1);
        const int n = StrToIntSafe(m.mid(2, 1));
        digits = m.at(0) == QLatin1Char('I') ? 1 - n : n;
    } else {
        return formula;
    }
    // A method letter other than the three below is itself used as the function name.
    QString name = QString(method);
    if (method == QLatin1Char('P'))
        name = QStringLiteral("round");
    else if (method == QLatin1Char('U'))
        name = QStringLiteral("roundup");
    else if (method == QLatin1Char('C'))
        name = QStringLiteral("rounddown");
    return QStringLiteral("%1(%2,%3)").arg(name, formula).arg(digits);
}

} // namespace zq
