// The operator and function handlers of the formula engine, in 80-bit arithmetic.
#include "formula/RPCore.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"

#include <cmath>
#include <limits>

namespace zq {

namespace {

constexpr Extended kBig = 1e100L;
constexpr Extended kDegToRad = TRPCore::kPi / 180;

bool IsIntegral(Extended x)
{
    return std::trunc(x) == x;
}

// Sine of x degrees; exact at multiples of 30 and 90 degrees.
Extended SinDeg(Extended x)
{
    bool negative = x < 0;
    Extended a = std::fmod(std::fabs(x), 360); // exact
    if (a >= 180) {
        a -= 180;
        negative = !negative;
    }
    if (a > 90)
        a = 180 - a;
    Extended r;
    if (a == 0)
        r = 0;
    else if (a == 30)
        r = 0.5L;
    else if (a == 90)
        r = 1;
    else if (a > 45)
        r = std::cos((90 - a) * kDegToRad);
    else
        r = std::sin(a * kDegToRad);
    return negative ? -r : r;
}

// Cosine of x degrees; exact at multiples of 60 and 90 degrees.
Extended CosDeg(Extended x)
{
    Extended a = std::fmod(std::fabs(x), 360);
    if (a > 180)
        a = 360 - a;
    bool negative = false;
    if (a > 90) {
        a = 180 - a;
        negative = true;
    }
    Extended r;
    if (a == 0)
        r = 1;
    else if (a == 60)
        r = 0.5L;
    else if (a == 90)
        r = 0;
    else if (a > 45)
        r = std::sin((90 - a) * kDegToRad);
    else
        r = std::cos(a * kDegToRad);
    return negative ? -r : r;
}

// Tangent of x degrees (odd multiples of 90 are refused before); exact at multiples of 45.
Extended TanDeg(Extended x)
{
    bool negative = x < 0;
    Extended a = std::fmod(std::fabs(x), 180);
    if (a > 90) {
        a = 180 - a;
        negative = !negative;
    }
    Extended r;
    if (a == 0)
        r = 0;
    else if (a == 45)
        r = 1;
    else if (a > 45)
        r = 1 / std::tan((90 - a) * kDegToRad);
    else
        r = std::tan(a * kDegToRad);
    return negative ? -r : r;
}

// Division first keeps whole multiples of pi exact.
Extended RadToDeg(Extended r)
{
    return r / TRPCore::kPi * 180;
}

// Arcsine in degrees, exact where the angle is a whole 30 or 90 degrees.
Extended ArcSinDeg(Extended x)
{
    const Extended a = std::fabs(x);
    Extended r;
    if (a == 0)
        r = 0;
    else if (a == 0.5L)
        r = 30;
    else if (a == 1)
        r = 90;
    else
        r = RadToDeg(std::atan2(a, std::sqrt(1 - a * a)));
    return x < 0 ? -r : r;
}

Extended ArcCosDeg(Extended x)
{
    if (x == 1)
        return 0;
    if (x == 0.5L)
        return 60;
    if (x == 0)
        return 90;
    if (x == -0.5L)
        return 120;
    if (x == -1)
        return 180;
    return RadToDeg(std::atan2(std::sqrt(1 - x * x), x));
}

Extended ArcTanDeg(Extended x)
{
    if (x == 1)
        return 45;
    if (x == -1)
        return -45;
    return RadToDeg(std::atan(x));
}

// b to a whole power n by multiplication, and for a negative n one division, so that a power
// that extended holds exactly comes out exactly.
Extended WholePower(Extended b, int n)
{
    Extended r = 1;
    Extended f = b;
    for (unsigned k = unsigned(n < 0 ? -n : n); k != 0; k >>= 1) {
        if (k & 1)
            r *= f;
        f *= f;
    }
    return n < 0 ? 1 / r : r;
}

// A logarithm r of x to base b, made exact when x is a whole power of b.
Extended SnapWholePower(Extended r, Extended x, Extended b)
{
    const Extended n = std::nearbyint(r);
    if (n != r && std::fabs(n) <= 4950 &&
        std::fabs(r - n) < 1e-15L * std::max<Extended>(1, std::fabs(n)) &&
        WholePower(b, int(n)) == x)
        return n;
    return r;
}

Extended Log10(Extended x)
{
    return SnapWholePower(std::log10(x), x, 10);
}

Extended LogBase(Extended x, Extended b)
{
    return SnapWholePower(std::log2(x) / std::log2(b), x, b);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Shared steps

Extended TRPCore::Direct(const TRPItem *item)
{
    return item->Value.ToReal();
}

void TRPCore::SetReal(TRPItem *result, Extended value)
{
    if (!std::isfinite(value))
        throw EMathError(QStringLiteral("演算エラー"));
    if (value == 0)
        value = 0; // no negative zero
    result->Value = TRPValue(value);
}

TRPItem *TRPCore::TakeOne()
{
    TRPItem *x = m_stack.Top();
    ResolveOperand(x);
    return x;
}

void TRPCore::TakeTwo(TRPItem *&left, TRPItem *&right)
{
    right = m_stack.Pop();
    left = m_stack.Top();
    ResolveOperand(left);
    ResolveOperand(right);
}

void TRPCore::ApplyVariable(TRPItem *token, const TRPItem *variable)
{
    token->RoundKind = variable->RoundKind;
    token->Digits = variable->Digits;
    if (variable->Value.IsNumber() && variable->RoundKind >= 1 && variable->RoundKind <= 6)
        token->Value =
            TRPValue(RoundValue(variable->RoundKind, variable->Digits, variable->Value.Number()));
    else
        token->Value = variable->Value;
    // A value assigned from an inexact result keeps being read back at eight decimals.
    token->Exact = variable->Exact;
    token->State = RPState::Copied;
    NoteAnswer(variable);
}

void TRPCore::ResolveOperand(TRPItem *token)
{
    if (!token)
        RaiseError(RPError::Format, nullptr);
    if (token->Kind != RPKind::Name || token->State != RPState::Unresolved)
        return;
    const int i = m_refs.IndexOf(token->Name);
    if (i < 0) {
        RaiseError(RPError::NotDefined, token);
        return;
    }
    ApplyVariable(token, m_refs.GetItem(i));
}

void TRPCore::AssignTo(TRPItem *token, uint8_t defaultKind, int32_t defaultDigits)
{
    TRPItem *target = m_stack.Pop();
    TRPItem *value = m_stack.Top();
    ResolveOperand(value);
    if (!target)
        RaiseError(RPError::Format, nullptr);
    if (target->Kind != RPKind::Name)
        RaiseError(RPError::NoTarget, target);
    TRPItem *result = NewTemp(token);
    if (!PropagateError(result, value, target)) {
        target->Value = value->Value;
        if (value->RoundKind != 0) {
            target->RoundKind = value->RoundKind;
            target->Digits = value->Digits;
        } else {
            target->RoundKind = defaultKind;
            target->Digits = defaultDigits;
        }
        target->Exact = value->Exact;
        target->State = RPState::Own;
        CopyItem(*target, *result);
        StoreReference(result);
    }
    m_stack.SetTop(result);
}

void TRPCore::Assign(TRPItem *token)
{
    AssignTo(token, 0, 0);
}

// ---------------------------------------------------------------------------------------
// Arithmetic and sign

void TRPCore::Plus(TRPItem *token)
{
    TRPItem *x = TakeOne();
    TRPItem *r = NewTemp(token);
    if (!PropagateError(r, x)) {
        r->Value = x->Value;
        r->Exact = x->Exact;
    }
    m_stack.SetTop(r);
}

void TRPCore::Negate(TRPItem *token)
{
    TRPItem *x = TakeOne();
    TRPItem *r = NewTemp(token);
    if (!PropagateError(r, x)) {
        if (x->Value.GetType() == TRPValue::Type::Integer &&
            x->Value.Integer() != std::numeric_limits<int64_t>::min())
            r->Value = TRPValue::FromInteger(-x->Value.Integer());
        else
            SetReal(r, -Direct(x));
        r->Exact = x->Exact;
    }
    m_stack.SetTop(r);
}

void TRPCore::Add(TRPItem *token)
{
    TRPItem *x, *y;
    TakeTwo(x, y);
    TRPItem *r = NewTemp(token);
    r->Exact = 0;
    if (!PropagateError(r, x, y))
        SetReal(r, ValueOf(x, true) + ValueOf(y, true));
    m_stack.SetTop(r);
}

void TRPCore::Subtract(TRPItem *token)
{
    TRPItem *x, *y;
    TakeTwo(x, y);
    TRPItem *r = NewTemp(token);
    r->Exact = 0;
    if (!PropagateError(r, x, y))
        SetReal(r, ValueOf(x, true) - ValueOf(y, true));
    m_stack.SetTop(r);
}

void TRPCore::Multiply(TRPItem *token)
{
    TRPItem *x, *y;
    TakeTwo(x, y);
    TRPItem *r = NewTemp(token);
    r->Exact = 0;
    if (!PropagateError(r, x, y))
        SetReal(r, ValueOf(x, true) * ValueOf(y, true));
    m_stack.SetTop(r);
}

void TRPCore::Divide(TRPItem *token)
{
    TRPItem *x, *y;
    TakeTwo(x, y);
    Extended divisor = 1;
    if (y->Value.IsNumber() ? y->Value.Number() == 0
                            : TryTextToFloat(y->Value.Text(), divisor) && divisor == 0)
        RaiseError(RPError::ZeroDivide, y);
    TRPItem *r = NewTemp(token);
    r->Exact = 0;
    if (!PropagateError(r, x, y)) {
        const Extended a = ValueOf(x, true);
        const Extended b = ValueOf(y, true);
        if (b == 0) {
            if (m_handlerError == 0)
                RaiseError(RPError::ZeroDivide, nullptr);
        } else {
            SetReal(r, a / b);
        }
    }
    m_stack.SetTop(r);
}

void TRPCore::Power(TRPItem *token)
{
    TRPItem *x, *y;
    TakeTwo(x, y);
    const Extended a = Direct(x);
    const Extended b = Direct(y);
    // 0 to a negative power has no value.
    if (a == 0 && b < 0)
        RaiseError(RPError::Math, x);
    TRPItem *r = NewTemp(token);
    if (!PropagateError(r, x, y)) {
        if (b == 0)
            SetReal(r, 1);
        else if (a == 0)
            SetReal(r, 0);
        else if (a < 0 && !IsIntegral(b))
            RaiseError(RPError::Math, nullptr); // no real power of a negative base
        else
            SetReal(r, std::pow(a, b));
    }
    m_stack.SetTop(r);
}

// ---------------------------------------------------------------------------------------
// Functions of one argument

void TRPCore::OneArgument(TRPItem *token, bool (*refused)(Extended), Extended (*compute)(Extended))
{
    TRPItem *x = TakeOne();
    const Extended a = Direct(x);
    if (refused && refused(a))
        RaiseError(RPError::Math, x);
    TRPItem *r = NewTemp(token);
    if (!PropagateError(r, x))
        SetReal(r, compute(a));
    m_stack.SetTop(r);
}

void TRPCore::FnSqrt(TRPItem *token)
{
    OneArgument(
        token, [](Extended x) { return x < 0 || x >= kBig; },
        [](Extended x) { return std::sqrt(x); });
}

void TRPCore::FnCbr(TRPItem *token)
{
    OneArgument(
        token, [](Extended x) { return std::fabs(x) >= kBig; },
        [](Extended x) -> Extended {
            if (x < 0) // the power routine has no real value here
                throw EMathError(QStringLiteral("演算エラー"));
            return std::cbrt(x);
        });
}

void TRPCore::FnLn(TRPItem *token)
{
    OneArgument(
        token, [](Extended x) { return x <= 0 || x >= kBig; },
        [](Extended x) { return std::log(x); });
}

void TRPCore::FnExp(TRPItem *token)
{
    OneArgument(
        token, [](Extended x) { return x <= -kBig || x > 2302585.092L; },
        [](Extended x) { return std::exp(x); });
}

void TRPCore::FnSin(TRPItem *token)
{
    OneArgument(
        token, [](Extended x) { return std::fabs(x) >= 4.5e10L; }, &SinDeg);
}

void TRPCore::FnCos(TRPItem *token)
{
    OneArgument(
        token, [](Extended x) { return std::fabs(x) >= 4.5e10L; }, &CosDeg);
}

void TRPCore::FnTan(TRPItem *token)
{
    OneArgument(
        token,
        [](Extended x) {
            if (!IsIntegral(x / 90))
                return false;
            const Extended t = std::trunc(x);
            if (std::fabs(t) >= 9.2e18L) // beyond a 64-bit integer
                throw EMathError(QStringLiteral("演算エラー"));
            return (int64_t(t) / 90) % 2 != 0;
        },
        &TanDeg);
}

void TRPCore::FnArcSin(TRPItem *token)
{
    OneArgument(
        token, [](Extended x) { return std::fabs(x) > 1; }, &ArcSinDeg);
}

void TRPCore::FnArcCos(TRPItem *token)
{
    OneArgument(
        token, [](Extended x) { return std::fabs(x) > 1; }, &ArcCosDeg);
}

void TRPCore::FnArcTan(TRPItem *token)
{
    OneArgument(
        token, [](Extended x) { return std::fabs(x) >= kBig; }, &ArcTanDeg);
}

void TRPCore::FnSinh(TRPItem *token)
{
    OneArgument(
        token, [](Extended x) { return std::fabs(x) > 230.2585092L; },
        [](Extended x) { return std::sinh(x); });
}

void TRPCore::FnCosh(TRPItem *token)
{
    OneArgument(
        token, [](Extended x) { return std::fabs(x) > 230.2585092L; },
        [](Extended x) { return std::cosh(x); });
}

void TRPCore::FnTanh(TRPItem *token)
{
    OneArgument(
        token, [](Extended x) { return std::fabs(x) >= kBig; },
        [](Extended x) { return std::tanh(x); });
}

void TRPCore::FnArcSinh(TRPItem *token)
{
    OneArgument(
        token, [](Extended x) { return std::fabs(x) >= 5e99L; },
        [](Extended x) { return std::asinh(x); });
}

void TRPCore::FnArcCosh(TRPItem *token)
{
    OneArgument(
        token, [](Extended x) { return x < 1 || x >= 5e99L; },
        [](Extended x) { return std::acosh(x); });
}

void TRPCore::FnArcTanh(TRPItem *token)
{
    OneArgument(
        token, [](Extended x) { return std::fabs(x) >= 1; },
        [](Extended x) { return std::atanh(x); });
}

void TRPCore::FnDeg(TRPItem *token)
{
    OneArgument(token, nullptr, &RadToDeg);
}

void TRPCore::FnRad(TRPItem *token)
{
    OneArgument(token, nullptr, [](Extended x) { return x / 180 * kPi; });
}

void TRPCore::FnGrad(TRPItem *token)
{
    OneArgument(token, nullptr, [](Extended x) { return x * 200 / 180; });
}

void TRPCore::FnAbs(TRPItem *token)
{
    OneArgument(token, nullptr, [](Extended x) { return std::fabs(x); });
}

void TRPCore::FnInt(TRPItem *token)
{
    TRPItem *x = TakeOne();
    const Extended f = std::floor(Direct(x));
    const bool refused = f < Extended(std::numeric_limits<int32_t>::min()) ||
                         f > Extended(std::numeric_limits<int32_t>::max());
    if (refused)
        RaiseError(RPError::Math, x);
    TRPItem *r = NewTemp(token);
    if (!PropagateError(r, x))
        r->Value = TRPValue::FromInteger(int64_t(f));
    m_stack.SetTop(r);
}

void TRPCore::FnFix(TRPItem *token)
{
    TRPItem *x = TakeOne();
    const Extended t = std::trunc(Direct(x));
    // 2^63 is exact in extended; the 64-bit range is [-2^63, 2^63).
    const Extended limit = 9223372036854775808.0L;
    const bool refused = t < -limit || t >= limit;
    if (refused)
        RaiseError(RPError::Math, x);
    TRPItem *r = NewTemp(token);
    if (!PropagateError(r, x))
        r->Value = TRPValue::FromInteger(int64_t(t));
    m_stack.SetTop(r);
}

void TRPCore::ConstPi(TRPItem *token)
{
    TRPItem *r = NewTemp(token);
    r->Value = TRPValue(kPi);
    m_stack.Push(r);
}

void TRPCore::NextArgument(TRPItem *)
{
    ++m_argCount;
}

// ---------------------------------------------------------------------------------------
// Functions of two or three arguments

void TRPCore::FnLog(TRPItem *token)
{
    TRPItem *base = nullptr;
    if (m_argCount > 0) {
        base = m_stack.Pop();
        ResolveOperand(base);
    }
    TRPItem *x = TakeOne();
    const Extended a = Direct(x);
    if (a <= 0 || a >= kBig)
        RaiseError(RPError::Math, x);
    TRPItem *r = NewTemp(token);
    if (!PropagateError(r, x, base)) {
        if (!base) {
            SetReal(r, Log10(a));
        } else {
            const Extended b = Direct(base);
            if (b == 1)
                RaiseError(RPError::ZeroDivide, nullptr);
            if (b <= 0)
                RaiseError(RPError::Math, nullptr);
            SetReal(r, LogBase(a, b));
        }
    }
    m_stack.SetTop(r);
}

void TRPCore::FnMod(TRPItem *token)
{
    TRPItem *x, *y;
    TakeTwo(x, y);
    const Extended a = Direct(x);
    const Extended b = Direct(y);
    TRPItem *r = NewTemp(token);
    if (!PropagateError(r, x, y)) {
        if (b == 0)
            RaiseError(RPError::ZeroDivide, nullptr);
        const Extended q = a / b;
        if (!std::isfinite(q))
            RaiseError(RPError::Math, nullptr);
        const Extended t = RoundValue(kRoundDown, 0, q);
        SetReal(r, a - t * b);
    }
    m_stack.SetTop(r);
}

void TRPCore::RoundFunction(TRPItem *token, uint8_t kind)
{
    TRPItem *x, *y;
    TakeTwo(x, y);
    const Extended a = Direct(x);
    const Extended n = std::trunc(Direct(y));
    if (std::fabs(n) > Extended(std::numeric_limits<int32_t>::max()))
        RaiseError(RPError::Math, y);
    TRPItem *r = NewTemp(token);
    if (!PropagateError(r, x, y)) {
        const int32_t digits = int32_t(n);
        SetReal(r, RoundValue(kind, digits, a));
        r->RoundKind = kind;
        r->Digits = digits;
    }
    m_stack.SetTop(r);
}

void TRPCore::FnRound(TRPItem *token)
{
    RoundFunction(token, kRoundHalfUp);
}

void TRPCore::FnRoundUp(TRPItem *token)
{
    RoundFunction(token, kRoundUp);
}

void TRPCore::FnRoundDown(TRPItem *token)
{
    RoundFunction(token, kRoundDown);
}

void TRPCore::MaxMin(TRPItem *token, bool isMax)
{
    TRPItem *a, *b;
    TakeTwo(a, b);
    const Extended av = Direct(a);
    const Extended bv = Direct(b);
    const bool takeFirst = FloatEquals(av, bv) || (isMax ? av > bv : av < bv);
    token->Value = TRPValue::FromInteger(takeFirst ? 1 : 0);
    TRPItem *r = NewTemp(token);
    if (!PropagateError(r, a, b)) {
        const TRPItem *chosen = takeFirst ? a : b;
        r->Value = chosen->Value;
        r->Exact = chosen->Exact;
    }
    m_stack.SetTop(r);
}

void TRPCore::FnMax(TRPItem *token)
{
    MaxMin(token, true);
}

void TRPCore::FnMin(TRPItem *token)
{
    MaxMin(token, false);
}

void TRPCore::FnIf(TRPItem *token)
{
    TRPItem *no = m_stack.Pop();
    TRPItem *yes = m_stack.Pop();
    TRPItem *c = m_stack.Top();
    ResolveOperand(c);
    ResolveOperand(yes);
    ResolveOperand(no);
    const bool holds = Direct(c) != 0;
    token->Value = c->Value;
    token->Exact = c->Exact;
    TRPItem *chosen = holds ? yes : no;
    TRPItem *r = NewTemp(token);
    // Only the condition and the branch taken pass their errors on.
    if (!PropagateError(r, c, chosen)) {
        r->Value = chosen->Value;
        r->Exact = chosen->Exact;
    }
    m_stack.SetTop(r);
}

// ---------------------------------------------------------------------------------------
// Comparisons

void TRPCore::Comparison(TRPItem *token, int op)
{
    TRPItem *x, *y;
    TakeTwo(x, y);
    TRPItem *r = NewTemp(token);
    if (!PropagateError(r, x, y)) {
        const Extended a = ValueOf(x, true);
        const Extended b = ValueOf(y, true);
        bool holds = false;
        switch (op) {
        case 0:
            holds = a == b;
            break;
        case 1:
            holds = a < b;
            break;
        case 2:
            holds = a > b;
            break;
        case 3:
            holds = a <= b;
            break;
        case 4:
            holds = a >= b;
            break;
        default:
            holds = a != b;
            break;
        }
        r->Value = TRPValue::FromInteger(holds ? 1 : 0);
    }
    m_stack.SetTop(r);
}

void TRPCore::Equal(TRPItem *token)
{
    Comparison(token, 0);
}

void TRPCore::Less(TRPItem *token)
{
    Comparison(token, 1);
}

void TRPCore::Greater(TRPItem *token)
{
    Comparison(token, 2);
}

void TRPCore::LessEqual(TRPItem *token)
{
    Comparison(token, 3);
}

void TRPCore::GreaterEqual(TRPItem *token)
{
    Comparison(token, 4);
}

void TRPCore::NotEqual(TRPItem *token)
{
    Comparison(token, 5);
}

} // namespace zq
