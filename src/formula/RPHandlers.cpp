// The operator and function handlers of the formula engine, in 80-bit arithmetic.
#include "formula/RPCore.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"

#include <cmath>
#include <limits>

namespace zq {

namespace {

// Carries out the operators and functions of a formula on the value stack m_vals. Operation picks
// the handler for an operator; the handler resolves its operands through TakeOne, TopTwo or
// PopVal, checks their range and asks PassedError whether an operand's error is to be handed on.
// It then turns the lowest operand's slot into the result with MakeResult and writes the number
// there, often through SetReal. Whatever is needed from that slot has to be read before
// MakeResult. The plain functions above the class methods do the numeric work, with angles in
// degrees and exact results at chosen points.
constexpr Extended kBig = 1e100L;
constexpr Extended kDegToRad = TRPCore::kPi / 180;

// An infinite x counts as whole, since it equals its own truncation; not-a-number does not, since
// it equals nothing.
bool IsIntegral(Extended x)
{
    return std::trunc(x) == x;
}

// Sine of x degrees; exact at multiples of 30 and 90 degrees.
Extended SinDeg(Extended x)
{
    // Sine is odd, so the sign is set aside and the angle folded into 0 to 90. For -210: negative
    // is true, 210 becomes 30 and the sign flips back, giving 0.5.
    bool negative = x < 0;
    Extended a = std::fmod(std::fabs(x), 360); // exact
    if (a >= 180) {
        a -= 180;
        negative = !negative;
    }
    // Mirrors the second quadrant onto the first, so that 150 becomes 30 and meets the exact case
    // below.
    if (a > 90)
        a = 180 - a;
    // Above 45 the cosine of the complement is taken, so the library gets at most a quarter of pi:
    // 60 is computed as the cosine of 30 degrees.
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
    // For 180 this yields a negative zero, which SetReal later turns into plain zero.
    return negative ? -r : r;
}

// Cosine of x degrees; exact at multiples of 60 and 90 degrees.
Extended CosDeg(Extended x)
{
    // Cosine is even, so the sign of x is dropped. For 240: the fold gives 120, then 60 with
    // negative set, so the result is exactly -0.5.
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
    // Tangent repeats every 180 degrees. For 135: a becomes 45 and the sign flips, giving exactly
    // -1.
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
    // Works on the magnitude and restores the sign at the end. The general case takes the angle of
    // the point (sqrt(1 - a * a), a) on the unit circle, so a must not exceed 1; the entry in
    // OneArgumentOf refuses larger values.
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

// Arccosine in degrees, exact at 0, 0.5, 1 and their negatives. With two arguments atan2 sees the
// sign of x, so a negative x gives an angle between 90 and 180 without further correction. Needs x
// within -1 to 1.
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

// Arctangent in degrees, from -90 to 90, with 1 and -1 answered directly so that they give exactly
// 45 and -45.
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
    // Squares f once per binary digit of n and multiplies it in where the digit is 1: for n = 5
    // (binary 101) r collects b and then b to the 4th. Negating the lowest int would overflow, so
    // n must stay above it; SnapWholePower keeps it within 4950.
    for (unsigned k = unsigned(n < 0 ? -n : n); k != 0; k >>= 1) {
        if (k & 1)
            r *= f;
        // After the last digit this squaring is surplus and may overflow to infinity, which does
        // no harm because r no longer uses f.
        f *= f;
    }
    return n < 0 ? 1 / r : r;
}

// A logarithm r of x to base b, made exact when x is a whole power of b.
Extended SnapWholePower(Extended r, Extended x, Extended b)
{
    // The nearest whole n replaces r only if r lies within a tiny relative distance and b to the n
    // gives x exactly. A logarithm of 1000 that comes out just below 3 becomes 3, while x = 1000 +
    // 1e-13 keeps its r, because 10 to the 3rd is not x. The bound on n also rejects infinite and
    // not-a-number results before the conversion to int.
    const Extended n = std::nearbyint(r);
    if (n != r && std::fabs(n) <= 4950 &&
        std::fabs(r - n) < 1e-15L * std::max<Extended>(1, std::fabs(n)) &&
        WholePower(b, int(n)) == x)
        return n;
    return r;
}

// Decimal logarithm, corrected to a whole number for exact powers of ten. Needs x above 0.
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

Extended TRPCore::Direct(const TRPVal &v)
{
    // Numbers come back as they are. A text has to read as a number, so the text "12" counts as
    // 12; a text that does not, or a missing one, throws.
    if (v.type != TRPValue::Type::Text)
        return v.x;
    Extended x = 0;
    if (!v.text || !TryTextToFloat(v.text->Text(), x))
        throw ERPNotCalcStr(ErrorText(nullptr, RPError::TextValue, false));
    return x;
}

// Makes the slot a real number and drops its text. Rounding kind, digits and the exact mark are
// left alone, so a handler that wants to set them does so itself.
void TRPCore::SetReal(TRPVal &result, Extended value)
{
    // A finite value minus itself is 0, but infinity or not-a-number gives not-a-number, which
    // fails the comparison. An overflow in any calculation that ends here is therefore caught at
    // this point.
    if (!(value - value == 0)) // infinite or not a number
        throw EMathError(QStringLiteral("演算エラー"));
    result.x = value == 0 ? 0 : value; // no negative zero
    result.type = TRPValue::Type::Real;
    result.text = nullptr;
}

// Resolves the top value and returns its slot without popping it, so that a handler of one
// argument can write its result in place. An empty stack is a format error.
TRPVal &TRPCore::TakeOne()
{
    if (m_vals.empty())
        throw ERPFormat(ErrorText(nullptr, RPError::Format, false));
    TRPVal &x = m_vals.back();
    Resolve(x);
    return x;
}

// The left operand was pushed first and so lies one below the top. Neither is popped: the caller
// removes the right one after its last use, after which that pointer must not be touched, and the
// left slot takes the result.
void TRPCore::TopTwo(TRPVal *&left, TRPVal *&right)
{
    const size_t n = m_vals.size();
    if (n < 2)
        throw ERPFormat(ErrorText(nullptr, RPError::Format, false));
    left = &m_vals[n - 2];
    right = &m_vals[n - 1];
    Resolve(*left);
    Resolve(*right);
}

// Looks up the pair of refusal test and calculation that OneArgument runs. The entries are static,
// so the returned reference outlives the call. An operator without an entry gets the shared empty
// one.
const TRPCore::TOneArgument &TRPCore::OneArgumentOf(TRPOp op)
{
    using F = TOneArgument;
    static const F none;
    switch (op) {
    case TRPOp::Sqrt: {
        static const F f{&SqrtRefused, [](Extended x) { return std::sqrt(x); }};
        return f;
    }
    case TRPOp::Cbr: {
        // A negative x passes the refusal test and throws only in the calculation. OneArgument
        // skips that calculation when an error is passed on, so the operand's own error comes
        // first.
        static const F f{[](Extended x) { return std::fabs(x) >= kBig; },
                         [](Extended x) -> Extended {
                             if (x < 0) // the power routine has no real value here
                                 throw EMathError(QStringLiteral("演算エラー"));
                             return std::cbrt(x);
                         }};
        return f;
    }
    case TRPOp::Ln: {
        static const F f{[](Extended x) { return x <= 0 || x >= kBig; },
                         [](Extended x) { return std::log(x); }};
        return f;
    }
    case TRPOp::Exp: {
        // The upper limit lies far above what extended can hold: e to the 12000th is already
        // infinite. Such arguments pass this test, and SetReal throws on the result.
        static const F f{[](Extended x) { return x <= -kBig || x > 2302585.092L; },
                         [](Extended x) { return std::exp(x); }};
        return f;
    }
    case TRPOp::Sin: {
        static const F f{[](Extended x) { return std::fabs(x) >= 4.5e10L; }, &SinDeg};
        return f;
    }
    case TRPOp::Cos: {
        static const F f{[](Extended x) { return std::fabs(x) >= 4.5e10L; }, &CosDeg};
        return f;
    }
    case TRPOp::Tan: {
        // Refuses odd multiples of 90, where tangent has no value: 270 / 90 is 3, odd, while 180 /
        // 90 is 2. For -90 the remainder is -1, hence the comparison with 0 and not with 1.
        static const F f{[](Extended x) {
                             if (!IsIntegral(x / 90))
                                 return false;
                             const Extended t = std::trunc(x);
                             // Has to come before the cast, whose result is undefined outside the
                             // integer's range. An infinite x also ends here, since IsIntegral
                             // accepts it.
                             if (std::fabs(t) >= 9.2e18L) // beyond a 64-bit integer
                                 throw EMathError(QStringLiteral("演算エラー"));
                             return (int64_t(t) / 90) % 2 != 0;
                         },
                         &TanDeg};
        return f;
    }
    case TRPOp::ArcSin: {
        static const F f{[](Extended x) { return std::fabs(x) > 1; }, &ArcSinDeg};
        return f;
    }
    case TRPOp::ArcCos: {
        static const F f{[](Extended x) { return std::fabs(x) > 1; }, &ArcCosDeg};
        return f;
    }
    case TRPOp::ArcTan: {
        static const F f{[](Extended x) { return std::fabs(x) >= kBig; }, &ArcTanDeg};
        return f;
    }
    case TRPOp::Sinh: {
        static const F f{[](Extended x) { return std::fabs(x) > 230.2585092L; },
                         [](Extended x) { return std::sinh(x); }};
        return f;
    }
    case TRPOp::Cosh: {
        static const F f{[](Extended x) { return std::fabs(x) > 230.2585092L; },
                         [](Extended x) { return std::cosh(x); }};
        return f;
    }
    case TRPOp::Tanh: {
        static const F f{[](Extended x) { return std::fabs(x) >= kBig; },
                         [](Extended x) { return std::tanh(x); }};
        return f;
    }
    case TRPOp::ArcSinh: {
        static const F f{[](Extended x) { return std::fabs(x) >= 5e99L; },
                         [](Extended x) { return std::asinh(x); }};
        return f;
    }
    case TRPOp::ArcCosh: {
        // No real number has a hyperbolic cosine below 1, so there is nothing to return for a
        // smaller x.
        static const F f{[](Extended x) { return x < 1 || x >= 5e99L; },
                         [](Extended x) { return std::acosh(x); }};
        return f;
    }
    case TRPOp::ArcTanh: {
        // The function grows to infinity at 1 and -1, so the ends are refused too, unlike for
        // ArcSin and ArcCos.
        static const F f{[](Extended x) { return std::fabs(x) >= 1; },
                         [](Extended x) { return std::atanh(x); }};
        return f;
    }
    case TRPOp::Deg: {
        // A null test means that no argument is refused; OneArgument checks for it before calling.
        static const F f{nullptr, &RadToDeg};
        return f;
    }
    case TRPOp::Rad: {
        // Dividing first makes 180 give exactly kPi.
        static const F f{nullptr, [](Extended x) { return x / 180 * kPi; }};
        return f;
    }
    case TRPOp::Grad: {
        // Degrees to gradians: 90 * 200 / 180 = 100.
        static const F f{nullptr, [](Extended x) { return x * 200 / 180; }};
        return f;
    }
    case TRPOp::Abs: {
        static const F f{nullptr, [](Extended x) { return std::fabs(x); }};
        return f;
    }
    default:
        return none;
    }
}

Extended TRPCore::LogTenOf(Extended x)
{
    return Log10(x);
}

Extended TRPCore::LogBaseOf(Extended x, Extended base)
{
    return LogBase(x, base);
}

// The switch has no default, so an operator added to TRPOp without a case here would return with
// the stack untouched.
void TRPCore::Operation(TRPOp op, TRPItem *token)
{
    switch (op) {
    case TRPOp::None:
        throw ERPFormat(ErrorText(nullptr, RPError::Format, false));
    case TRPOp::Assign:
        Assign(token);
        return;
    case TRPOp::NextArgument:
        // Takes no value off the stack; the count later tells FnLog whether a base was given.
        ++m_argCount;
        return;
    case TRPOp::Add:
    case TRPOp::Subtract:
    case TRPOp::Multiply:
    case TRPOp::Divide:
        Arithmetic(token, op);
        return;
    case TRPOp::Power:
        Power(token);
        return;
    case TRPOp::Plus:
        Plus(token);
        return;
    case TRPOp::Negate:
        Negate(token);
        return;
    case TRPOp::Equal:
    case TRPOp::Less:
    case TRPOp::Greater:
    case TRPOp::LessEqual:
    case TRPOp::GreaterEqual:
    case TRPOp::NotEqual:
        Comparison(token, op);
        return;
    case TRPOp::Sqrt:
    case TRPOp::Cbr:
    case TRPOp::Ln:
    case TRPOp::Exp:
    case TRPOp::Sin:
    case TRPOp::Cos:
    case TRPOp::Tan:
    case TRPOp::ArcSin:
    case TRPOp::ArcCos:
    case TRPOp::ArcTan:
    case TRPOp::Sinh:
    case TRPOp::Cosh:
    case TRPOp::Tanh:
    case TRPOp::ArcSinh:
    case TRPOp::ArcCosh:
    case TRPOp::ArcTanh:
    case TRPOp::Deg:
    case TRPOp::Rad:
    case TRPOp::Grad:
    case TRPOp::Abs:
        OneArgument(token, OneArgumentOf(op));
        return;
    case TRPOp::Log:
        FnLog(token);
        return;
    case TRPOp::Int:
        FnInt(token);
        return;
    case TRPOp::Fix:
        FnFix(token);
        return;
    case TRPOp::Round:
        RoundFunction(token, kRoundHalfUp);
        return;
    case TRPOp::RoundUp:
        RoundFunction(token, kRoundUp);
        return;
    case TRPOp::RoundDown:
        RoundFunction(token, kRoundDown);
        return;
    case TRPOp::Max:
        MaxMin(token, true);
        return;
    case TRPOp::Min:
        MaxMin(token, false);
        return;
    case TRPOp::If:
        FnIf(token);
        return;
    case TRPOp::Mod:
        FnMod(token);
        return;
    case TRPOp::Pi:
        ConstPi(token);
        return;
    case TRPOp::Range:
    case TRPOp::IsBlank:
    case TRPOp::Sum:
    case TRPOp::CountA:
    case TRPOp::PiUnit:
    case TRPOp::And:
    case TRPOp::Or:
        // These operators have no handler here and are handed on whole, token included.
        DialectOperation(op, token);
        return;
    }
}

void TRPCore::Assign(TRPItem *token)
{
    uint8_t defaultKind = 0;
    int32_t defaultDigits = 0;
    AssignDefaults(defaultKind, defaultDigits);
    // The target was pushed after the value, so it comes off first and the value is left on top to
    // become the result.
    TRPVal target = PopVal();
    TRPVal &value = TakeOne();
    if (!target.Has(TRPVal::IsToken) || target.tok->Kind() != RPKind::Name)
        RaiseError(RPError::NoTarget, target);
    const TPassed passed = PassedError(&value, &target);
    // With an error to pass on, the handler leaves before the first write, so the target keeps its
    // old value, rounding and state.
    if (passed.any) {
        MakeResult(value, token, passed);
        return;
    }
    TRPItem *t = target.tok;
    if (value.type == TRPValue::Type::Text)
        t->SetValue(value.ToValue());
    else
        t->EditValue().SetNumber(value.type, value.x);
    // A rounding that came with the value, such as one set by RoundFunction, goes to the target
    // with its digits. A kind of 0 means there is none, and the defaults are used.
    if (value.roundKind != 0) {
        t->SetRoundKind(value.roundKind);
        t->SetDigits(value.digits);
    } else {
        t->SetRoundKind(defaultKind);
        t->SetDigits(defaultDigits);
    }
    t->SetExact(value.exact);
    t->SetState(RPState::Own);
    // The result is a full copy of the target, its read-back mark included.
    const Extended x = value.x;
    const TRPValue::Type type = value.type;
    const uint8_t exact = value.exact;
    MakeResult(value, token, passed);
    value.x = x;
    value.type = type;
    value.exact = exact;
    // Points at the text now stored in the target, not at the operand's, so it relies on the
    // target keeping that value.
    value.text = type == TRPValue::Type::Text ? &t->Value() : nullptr;
    value.roundKind = t->RoundKind();
    value.digits = t->Digits();
    value.flags = TRPVal::NameKind;
    KeepAssigned(t, target.sym);
}

// ---------------------------------------------------------------------------------------
// Arithmetic and sign

void TRPCore::Plus(TRPItem *token)
{
    // Keeps number, type and text as they are, so a text stays a text and is not read as a number,
    // unlike in Negate. All three are saved first because MakeResult works on the same slot.
    TRPVal &x = TakeOne();
    const TPassed passed = PassedError(&x);
    const Extended v = x.x;
    const TRPValue::Type type = x.type;
    const TRPValue *text = x.text;
    MakeResult(x, token, passed);
    if (!passed.any) {
        x.x = v;
        x.type = type;
        x.text = text;
    }
}

void TRPCore::Negate(TRPItem *token)
{
    TRPVal &x = TakeOne();
    const TPassed passed = PassedError(&x);
    // Leaves before Direct is reached, so a text operand with an error to pass on is not read as a
    // number.
    if (passed.any) {
        MakeResult(x, token, passed);
        return;
    }
    // An integer stays an integer, except the lowest 64-bit value: its negation, 2 to the 63rd, no
    // longer fits and goes on as a real number.
    if (x.type == TRPValue::Type::Integer && x.x != -9223372036854775808.0L) {
        const Extended v = -x.x;
        MakeResult(x, token, passed);
        x.x = v;
        x.type = TRPValue::Type::Integer;
        return;
    }
    const Extended v = -Direct(x);
    MakeResult(x, token, passed);
    SetReal(x, v);
}

void TRPCore::Arithmetic(TRPItem *token, TRPOp op)
{
    TRPVal *x = nullptr;
    TRPVal *y = nullptr;
    TopTwo(x, y);
    // Runs before PassedError, so a zero divisor is raised even if the left operand carries an
    // error. A text that reads as 0 counts as zero; one that is no number is left to the later
    // steps.
    if (op == TRPOp::Divide) {
        Extended divisor = 1;
        if (y->type != TRPValue::Type::Text
                ? y->x == 0
                : (y->text && TryTextToFloat(y->text->Text(), divisor) && divisor == 0))
            RaiseError(RPError::ZeroDivide, *y);
    }
    const TPassed passed = PassedError(x, y);
    Extended v = 0;
    if (!passed.any) {
        const Extended a = ValueOf(*x, true);
        const Extended b = ValueOf(*y, true);
        switch (op) {
        case TRPOp::Add:
            v = a + b;
            break;
        case TRPOp::Subtract:
            v = a - b;
            break;
        case TRPOp::Multiply:
            v = a * b;
            break;
        default:
            // Tested again because b comes from ValueOf, not from the raw value checked above. If
            // a handler error is already noted, no second one is raised and v stays 0.
            if (b == 0) {
                if (m_handlerError == 0)
                    RaiseError(RPError::ZeroDivide, nullptr);
            } else {
                v = a / b;
            }
            break;
        }
    }
    // Both operands have been read by now; the left slot, now on top, takes the result.
    m_vals.pop_back();
    MakeResult(*x, token, passed);
    x->exact = 0;
    if (!passed.any)
        SetReal(*x, v);
}

void TRPCore::Power(TRPItem *token)
{
    TRPVal *x = nullptr;
    TRPVal *y = nullptr;
    TopTwo(x, y);
    // Both operands are read before errors are considered, so a text that is no number throws even
    // when the other operand has an error to pass on.
    const Extended a = Direct(*x);
    const Extended b = Direct(*y);
    // 0 to a negative power has no value.
    if (a == 0 && b < 0)
        RaiseError(RPError::Math, *x);
    const TPassed passed = PassedError(x, y);
    Extended v = 0;
    if (!passed.any) {
        // The order of the cases decides 0 to the power 0: the exponent is tested first, so it
        // gives 1. A negative base needs a whole exponent: -2 to the 3rd is -8, but -8 to the
        // power 0.5 is refused.
        if (b == 0)
            v = 1;
        else if (a == 0)
            v = 0;
        else if (a < 0 && !IsIntegral(b))
            RaiseError(RPError::Math, nullptr); // no real power of a negative base
        else
            v = std::pow(a, b);
    }
    m_vals.pop_back();
    MakeResult(*x, token, passed);
    if (!passed.any)
        SetReal(*x, v);
}

// ---------------------------------------------------------------------------------------
// Functions of one argument

void TRPCore::OneArgument(TRPItem *token, const TOneArgument &function)
{
    // The order matters: the argument is read, then tested for range, then checked for errors, and
    // the calculation runs only if no error is passed on. A calculation can thus rely on its
    // argument having gone through the test.
    TRPVal &x = TakeOne();
    const Extended a = Direct(x);
    if (function.refused && function.refused(a))
        RaiseError(RPError::Math, x);
    const TPassed passed = PassedError(&x);
    const Extended v = passed.any ? 0 : function.compute(a);
    MakeResult(x, token, passed);
    if (!passed.any)
        SetReal(x, v);
}

void TRPCore::FnInt(TRPItem *token)
{
    TRPVal &x = TakeOne();
    // Rounds towards minus infinity, so -2.5 gives -3, and the result must fit a 32-bit integer.
    // FnFix cuts towards zero instead, giving -2, and allows the 64-bit range.
    const Extended f = std::floor(Direct(x));
    const bool refused = f < Extended(std::numeric_limits<int32_t>::min()) ||
                         f > Extended(std::numeric_limits<int32_t>::max());
    if (refused)
        RaiseError(RPError::Math, x);
    const TPassed passed = PassedError(&x);
    MakeResult(x, token, passed);
    if (!passed.any) {
        x.x = f == 0 ? 0 : f;
        x.type = TRPValue::Type::Integer;
    }
}

void TRPCore::FnFix(TRPItem *token)
{
    TRPVal &x = TakeOne();
    const Extended t = std::trunc(Direct(x));
    // 2^63 is exact in extended; the 64-bit range is [-2^63, 2^63).
    const Extended limit = 9223372036854775808.0L;
    const bool refused = t < -limit || t >= limit;
    if (refused)
        RaiseError(RPError::Math, x);
    const TPassed passed = PassedError(&x);
    MakeResult(x, token, passed);
    if (!passed.any) {
        // Truncating -0.4 gives a negative zero, which is replaced by plain zero.
        x.x = t == 0 ? 0 : t;
        x.type = TRPValue::Type::Integer;
    }
}

void TRPCore::ConstPi(TRPItem *token)
{
    // Takes no operand, so it pushes a new value where the other handlers reuse a slot.
    TRPVal r = NewTemp(token);
    r.x = kPi;
    PushVal(r);
}

// ---------------------------------------------------------------------------------------
// Functions of two or three arguments

void TRPCore::FnLog(TRPItem *token)
{
    TRPVal base;
    // A counted separator means that a base was pushed after x. It has to come off first, or
    // TakeOne would return the base instead of x.
    const bool withBase = m_argCount > 0;
    if (withBase) {
        base = PopVal();
        Resolve(base);
    }
    TRPVal &x = TakeOne();
    const Extended a = Direct(x);
    if (a <= 0 || a >= kBig)
        RaiseError(RPError::Math, x);
    const TPassed passed = PassedError(&x, withBase ? &base : nullptr);
    Extended v = 0;
    if (!passed.any) {
        if (!withBase) {
            v = Log10(a);
        } else {
            const Extended b = Direct(base);
            // The logarithm of 1 is 0 and would be the divisor in LogBase, so this base is
            // reported as a division by zero and not as a math error.
            if (b == 1)
                RaiseError(RPError::ZeroDivide, nullptr);
            if (b <= 0)
                RaiseError(RPError::Math, nullptr);
            v = LogBase(a, b);
        }
    }
    MakeResult(x, token, passed);
    if (!passed.any)
        SetReal(x, v);
}

void TRPCore::FnMod(TRPItem *token)
{
    TRPVal *x = nullptr;
    TRPVal *y = nullptr;
    TopTwo(x, y);
    const Extended a = Direct(*x);
    const Extended b = Direct(*y);
    const TPassed passed = PassedError(x, y);
    Extended v = 0;
    if (!passed.any) {
        // Checked only when no error is passed on, so here an operand's error goes before the zero
        // divisor, the reverse of Arithmetic.
        if (b == 0)
            RaiseError(RPError::ZeroDivide, nullptr);
        const Extended q = a / b;
        // A huge a over a tiny b can overflow the quotient, and then no whole part can be taken
        // from it.
        if (!std::isfinite(q))
            RaiseError(RPError::Math, nullptr);
        // Takes the whole part of the quotient: for 7.5 and 2, q is 3.75, t is 3 and the remainder
        // is 7.5 - 3 * 2 = 1.5.
        const Extended t = RoundValue(kRoundDown, 0, q);
        v = a - t * b;
    }
    m_vals.pop_back();
    MakeResult(*x, token, passed);
    if (!passed.any)
        SetReal(*x, v);
}

void TRPCore::RoundFunction(TRPItem *token, uint8_t kind)
{
    TRPVal *x = nullptr;
    TRPVal *y = nullptr;
    TopTwo(x, y);
    const Extended a = Direct(*x);
    // A fractional count is cut towards zero, so 2.9 digits means 2. The range test must precede
    // the conversion to a 32-bit integer further down.
    const Extended n = std::trunc(Direct(*y));
    if (std::fabs(n) > Extended(std::numeric_limits<int32_t>::max()))
        RaiseError(RPError::Math, *y);
    const TPassed passed = PassedError(x, y);
    // Not-a-number counts as the lowest count, as the processor's own conversion gives it.
    const int32_t digits = passed.any      ? 0
                           : std::isnan(n) ? std::numeric_limits<int32_t>::min()
                                           : int32_t(n);
    const Extended v = passed.any ? 0 : RoundValue(kind, digits, a);
    m_vals.pop_back();
    MakeResult(*x, token, passed);
    if (!passed.any) {
        SetReal(*x, v);
        // The kind and digits travel with the value, so that Assign can hand them to its target.
        x->roundKind = kind;
        x->digits = digits;
    }
}

void TRPCore::MaxMin(TRPItem *token, bool isMax)
{
    TRPVal *a = nullptr;
    TRPVal *b = nullptr;
    TopTwo(a, b);
    const Extended av = Direct(*a);
    const Extended bv = Direct(*b);
    // Values that FloatEquals takes as equal choose the first operand, for maximum and minimum
    // alike.
    const bool takeFirst = FloatEquals(av, bv) || (isMax ? av > bv : av < bv);
    // The operator's own token records the choice, 1 for the first operand and 0 for the second,
    // even when an error is passed on afterwards.
    token->EditValue().SetNumber(TRPValue::Type::Integer, takeFirst ? 1 : 0);
    const TPassed passed = PassedError(a, b);
    const TRPVal &chosen = takeFirst ? *a : *b;
    // Copied out before the pop, since chosen may refer to the right operand. Type and text come
    // along, so a text that wins as a number is returned as text.
    const Extended v = chosen.x;
    const TRPValue::Type type = chosen.type;
    const TRPValue *text = chosen.text;
    m_vals.pop_back();
    MakeResult(*a, token, passed);
    // The chosen value without its rounding or its read-back mark.
    if (!passed.any) {
        a->x = v;
        a->type = type;
        a->text = text;
    }
}

void TRPCore::FnIf(TRPItem *token)
{
    // The stack holds condition, yes and no in that order, so they come off in reverse. Both
    // branches are local copies and stay valid while the condition's slot is turned into the
    // result.
    TRPVal no = PopVal();
    TRPVal yes = PopVal();
    TRPVal &c = TakeOne();
    Resolve(yes);
    Resolve(no);
    const bool holds = Direct(c) != 0;
    // Keeps the condition's value and exact mark on the operator's token; this has to happen
    // before MakeResult reworks the slot.
    token->SetValue(c.ToValue());
    token->SetExact(c.exact);
    const TRPVal &chosen = holds ? yes : no;
    // Only the condition and the branch taken pass their errors on.
    const TPassed passed = PassedError(&c, &chosen);
    MakeResult(c, token, passed);
    if (!passed.any) {
        c.x = chosen.x;
        c.type = chosen.type;
        c.text = chosen.text;
        c.exact = chosen.exact;
    }
}

// ---------------------------------------------------------------------------------------
// Comparisons

bool TRPCore::ComparisonHolds(TRPOp op, Extended a, Extended b)
{
    // Compares exactly, without the FloatEquals that MaxMin uses. The default stands for NotEqual,
    // so any operator that is not a comparison would be treated as that one.
    switch (op) {
    case TRPOp::Equal:
        return a == b;
    case TRPOp::Less:
        return a < b;
    case TRPOp::Greater:
        return a > b;
    case TRPOp::LessEqual:
        return a <= b;
    case TRPOp::GreaterEqual:
        return a >= b;
    default:
        return a != b;
    }
}

bool TRPCore::Compare(TRPOp op, TRPVal &x, TRPVal &y)
{
    // Reads both sides through ValueOf with the same flag as Arithmetic, so an operand counts as
    // the same number in a comparison as in a sum.
    const Extended a = ValueOf(x, true);
    const Extended b = ValueOf(y, true);
    return ComparisonHolds(op, a, b);
}

} // namespace zq
