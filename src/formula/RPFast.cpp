// The fast evaluation of a line: numbers only, kept in a small stack, names read as the full
// evaluation reads them and in the same order. At the first step that would record an error,
// or meet a text, it stops and the full evaluation runs the line from the start; what it did
// before stopping the full evaluation does again, so nothing of it shows.
#include "formula/RPCore.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"

#include <cmath>
#include <limits>

namespace zq {

namespace {

constexpr Extended kBig = 1e100L;

bool IsIntegral(Extended x)
{
    return std::trunc(x) == x;
}

bool FastOp(TRPOp op)
{
    switch (op) {
    case TRPOp::None:
    case TRPOp::Range:
    case TRPOp::IsBlank:
    case TRPOp::Sum:
    case TRPOp::CountA:
        return false;
    default:
        return true;
    }
}

// Thrown to leave the fast evaluation for the full one.
struct TFullEvaluation
{
};

[[noreturn]] void Full()
{
    throw TFullEvaluation();
}

Extended Finite(Extended v)
{
    if (!(v - v == 0)) // infinite or not a number: the full evaluation reports it
        Full();
    return v == 0 ? 0 : v; // no negative zero
}

// The values of one line, in a store that only grows: the deepest the stack can be is the
// number of steps.
template <typename Value> class TFixedStack
{
public:
    TFixedStack(std::vector<Value> &store, size_t capacity)
    {
        if (store.size() < capacity)
            store.resize(capacity);
        m_base = store.data();
    }
    bool empty() const { return m_size == 0; }
    size_t size() const { return m_size; }
    Value &back() { return m_base[m_size - 1]; }
    Value &operator[](size_t i) { return m_base[i]; }
    void pop_back() { --m_size; }
    Value &push() { return m_base[m_size++]; }

private:
    Value *m_base = nullptr;
    size_t m_size = 0;
};

} // namespace

void TRPCore::MarkFast(TRPProgram &program) const
{
    program.fast = false;
    if (program.tooShort || program.code.empty())
        return;
    // The last step must take the values (a name left on the stack is read differently), and
    // assignments come only at the end, to names, so that nothing can stop after one.
    if (program.code.back().code != TRPProgram::Operation)
        return;
    bool assigning = false;
    for (size_t i = 0; i < program.code.size(); ++i) {
        const TRPProgram::Instr &in = program.code[i];
        if (in.code == TRPProgram::Fail)
            return;
        if (in.code != TRPProgram::Operation) {
            if (assigning && !(in.code == TRPProgram::Name && i + 1 < program.code.size() &&
                               program.code[i + 1].op == TRPOp::Assign))
                return;
            continue;
        }
        if (!FastOp(in.op))
            return;
        if (in.op == TRPOp::Assign) {
            if (i == 0 || program.code[i - 1].code != TRPProgram::Name)
                return;
            assigning = true;
        } else if (assigning) {
            return;
        }
    }
    program.fast = true;
}

bool TRPCore::FastName(TRPItem *t, int32_t sym, Extended &x, TRPValue::Type &type,
                       uint8_t &roundKind, int32_t &digits)
{
    TRPItem *variable = VariableOf(sym);
    return variable && ReadNumber(t, variable, x, type, roundKind, digits);
}

bool TRPCore::RunFast(TRPItems &tokens, const TRPProgram &program, const TRPLinks &line,
                      Extended &result)
{
    using Value = TFastVal;
    TFixedStack<Value> stack(m_fastVals, program.code.size() + 1);
    int32_t argCount = 0;
    auto resolve = [this](Value &v) {
        if (v.unresolved) {
            if (!FastName(v.tok, v.sym, v.x, v.type, v.roundKind, v.digits))
                Full();
            v.unresolved = false;
        }
    };
    auto top = [&]() -> Value & {
        if (stack.empty())
            Full();
        resolve(stack.back());
        return stack.back();
    };
    // The left operand, resolved before the right one; the right one is popped.
    auto two = [&](Value *&left, Value &right) {
        if (stack.size() < 2)
            Full();
        left = &stack[stack.size() - 2];
        resolve(*left);
        resolve(stack.back());
        right = stack.back();
        stack.pop_back();
    };
    auto readBack = [](const Value &v) { return v.exact ? v.x : FloatToPlainValue(v.x); };
    // A result in the place of its first operand.
    auto make = [](Value &slot, TRPItem *token, Extended x, TRPValue::Type type) {
        slot.x = x;
        slot.tok = token;
        slot.type = type;
        slot.exact = 1;
        slot.roundKind = 0;
        slot.digits = 0;
    };
    try {
        for (const TRPProgram::Instr &in : program.code) {
            TRPItem *t = in.token;
            if (in.code == TRPProgram::Number) {
                t->ErrorCode = 0;
                t->ErrorSource = nullptr;
                const TRPVal &n = program.numbers[size_t(in.arg)];
                Value &v = stack.push();
                v.x = n.x;
                v.tok = t;
                v.digits = n.digits;
                v.type = TRPValue::Type::Real;
                v.exact = 1;
                v.roundKind = n.roundKind;
                v.unresolved = false;
                continue;
            }
            if (in.code == TRPProgram::Name) {
                StartName(t);
                Value &v = stack.push();
                v.x = 0;
                v.tok = t;
                v.digits = 0;
                v.sym = in.arg;
                v.type = TRPValue::Type::Real;
                v.exact = 1;
                v.roundKind = 0;
                v.unresolved = true;
                continue;
            }
            const TRPOp op = in.op;
            switch (op) {
            case TRPOp::NextArgument:
                ++argCount;
                continue;
            case TRPOp::Assign: {
                if (stack.size() < 2)
                    Full();
                const Value target = stack.back();
                stack.pop_back();
                Value &value = top();
                TRPItem *tt = target.tok;
                tt->Value.SetNumber(value.type, value.x);
                if (value.roundKind != 0) {
                    tt->RoundKind = value.roundKind;
                    tt->Digits = value.digits;
                } else {
                    AssignDefaults(tt->RoundKind, tt->Digits);
                }
                tt->Exact = value.exact;
                tt->State = RPState::Own;
                value.tok = t;
                value.roundKind = tt->RoundKind;
                value.digits = tt->Digits;
                KeepAssigned(tt, target.sym);
                break;
            }
            case TRPOp::Add:
            case TRPOp::Subtract:
            case TRPOp::Multiply:
            case TRPOp::Divide: {
                Value *x = nullptr;
                Value y;
                two(x, y);
                if (op == TRPOp::Divide && y.x == 0)
                    Full();
                const Extended a = readBack(*x);
                const Extended b = readBack(y);
                if (op == TRPOp::Divide && b == 0)
                    Full();
                const Extended v = op == TRPOp::Add        ? a + b
                                   : op == TRPOp::Subtract ? a - b
                                   : op == TRPOp::Multiply ? a * b
                                                           : a / b;
                make(*x, t, Finite(v), TRPValue::Type::Real);
                x->exact = 0;
                break;
            }
            case TRPOp::Power: {
                Value *x = nullptr;
                Value y;
                two(x, y);
                const Extended a = x->x, b = y.x;
                if ((a == 0 && b < 0) || (a < 0 && b != 0 && !IsIntegral(b)))
                    Full();
                make(*x, t, b == 0 ? 1 : a == 0 ? 0 : Finite(std::pow(a, b)), TRPValue::Type::Real);
                break;
            }
            case TRPOp::Plus: {
                Value &x = top();
                make(x, t, x.x, x.type);
                break;
            }
            case TRPOp::Negate: {
                Value &x = top();
                if (x.type == TRPValue::Type::Integer && x.x != -9223372036854775808.0L)
                    make(x, t, -x.x, TRPValue::Type::Integer);
                else
                    make(x, t, Finite(-x.x), TRPValue::Type::Real);
                break;
            }
            case TRPOp::Int:
            case TRPOp::Fix: {
                Value &x = top();
                const Extended w = op == TRPOp::Int ? std::floor(x.x) : std::trunc(x.x);
                const bool refused =
                    op == TRPOp::Int ? (w < Extended(std::numeric_limits<int32_t>::min()) ||
                                        w > Extended(std::numeric_limits<int32_t>::max()))
                                     : (w < -9223372036854775808.0L || w >= 9223372036854775808.0L);
                if (refused)
                    Full();
                make(x, t, w == 0 ? 0 : w, TRPValue::Type::Integer);
                break;
            }
            case TRPOp::Round:
            case TRPOp::RoundUp:
            case TRPOp::RoundDown: {
                Value *x = nullptr;
                Value y;
                two(x, y);
                const Extended n = std::trunc(y.x);
                if (std::fabs(n) > Extended(std::numeric_limits<int32_t>::max()))
                    Full();
                const uint8_t kind = op == TRPOp::Round     ? kRoundHalfUp
                                     : op == TRPOp::RoundUp ? kRoundUp
                                                            : kRoundDown;
                const int32_t digits = int32_t(n);
                make(*x, t, Finite(RoundValue(kind, digits, x->x)), TRPValue::Type::Real);
                x->roundKind = kind;
                x->digits = digits;
                break;
            }
            case TRPOp::Max:
            case TRPOp::Min: {
                Value *a = nullptr;
                Value b;
                two(a, b);
                const bool takeFirst =
                    FloatEquals(a->x, b.x) || (op == TRPOp::Max ? a->x > b.x : a->x < b.x);
                t->Value.SetNumber(TRPValue::Type::Integer, takeFirst ? 1 : 0);
                const Value &chosen = takeFirst ? *a : b;
                make(*a, t, chosen.x, chosen.type);
                break;
            }
            case TRPOp::If: {
                if (stack.size() < 3)
                    Full();
                Value no = stack.back();
                stack.pop_back();
                Value yes = stack.back();
                stack.pop_back();
                Value &c = top();
                resolve(yes);
                resolve(no);
                t->Value.SetNumber(c.type, c.x);
                t->Exact = c.exact;
                const Value &chosen = c.x != 0 ? yes : no;
                const uint8_t exact = chosen.exact;
                make(c, t, chosen.x, chosen.type);
                c.exact = exact;
                break;
            }
            case TRPOp::Equal:
            case TRPOp::Less:
            case TRPOp::Greater:
            case TRPOp::LessEqual:
            case TRPOp::GreaterEqual:
            case TRPOp::NotEqual: {
                Value *x = nullptr;
                Value y;
                two(x, y);
                const Extended a = readBack(*x), b = readBack(y);
                const bool holds = op == TRPOp::Equal          ? a == b
                                   : op == TRPOp::Less         ? a < b
                                   : op == TRPOp::Greater      ? a > b
                                   : op == TRPOp::LessEqual    ? a <= b
                                   : op == TRPOp::GreaterEqual ? a >= b
                                                               : a != b;
                make(*x, t, holds ? 1 : 0, TRPValue::Type::Integer);
                break;
            }
            case TRPOp::Mod: {
                Value *x = nullptr;
                Value y;
                two(x, y);
                const Extended a = x->x, b = y.x;
                if (b == 0)
                    Full();
                const Extended q = Finite(a / b);
                make(*x, t, Finite(a - RoundValue(kRoundDown, 0, q) * b), TRPValue::Type::Real);
                break;
            }
            case TRPOp::Log: {
                Value base;
                const bool withBase = argCount > 0;
                if (withBase) {
                    if (stack.empty())
                        Full();
                    base = stack.back();
                    stack.pop_back();
                    resolve(base);
                }
                Value &x = top();
                const Extended a = x.x;
                if (a <= 0 || a >= kBig || (withBase && (base.x == 1 || base.x <= 0)))
                    Full();
                make(x, t, Finite(withBase ? LogBaseOf(a, base.x) : LogTenOf(a)),
                     TRPValue::Type::Real);
                break;
            }
            case TRPOp::Pi:
                make(stack.push(), t, kPi, TRPValue::Type::Real);
                stack.back().unresolved = false;
                break;
            case TRPOp::PiUnit: {
                Value &v = stack.push();
                make(v, t, RoundValue(kRoundHalfUp, 9, kPi), TRPValue::Type::Real);
                v.unresolved = false;
                v.roundKind = kRoundHalfUp;
                v.digits = 9;
                break;
            }
            default: {
                // The functions of one argument.
                Value &x = top();
                const TOneArgument &f = OneArgumentOf(op);
                if (!f.compute)
                    Full();
                if (f.refused && f.refused(x.x))
                    Full();
                make(x, t, Finite(f.compute(x.x)), TRPValue::Type::Real);
                break;
            }
            }
            argCount = 0;
        }
        if (stack.size() != 1)
            Full();
        Value &last = stack.back();
        if (last.unresolved)
            Full();
        result = readBack(last);
    } catch (const TFullEvaluation &) {
        return false;
    } catch (const std::exception &) {
        return false;
    }
    tokens.CurrentToken = line.GetItem(line.Count() - 1);
    return true;
}

} // namespace zq
