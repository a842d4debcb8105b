// The fast evaluation of a line: numbers only, in numbered slots, names read as the full
// evaluation reads them and in the same order. What constants alone give is worked out once,
// when the line is made ready, by the same steps. At the first step that would record an
// error, or meet a text, it stops and the full evaluation runs the line from the start; what it
// did before stopping the full evaluation does again, so nothing of it shows.
#include "formula/RPCore.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <unordered_set>

namespace zq {

namespace {

constexpr Extended kBig = 1e100L;
// The largest double below kBig: an 80-bit constant is a slow load, a double a quick one.
constexpr double kUnderBig = 0x1.249ad2594c37cp+332;
static_assert(Extended(kUnderBig) < kBig && Extended(0x1.249ad2594c37dp+332) > kBig);
// The entries of a steady line's steps past those of TRPFastStep::Code.
constexpr size_t kSteadySquare = TRPFastStep::End + 1;
constexpr size_t kSteadySqrt = TRPFastStep::End + 2;
constexpr size_t kSteadyRound = TRPFastStep::End + 3;
// The reads and assignments of a line whose items all hold its last evaluation's marks.
constexpr size_t kTrustedRead = TRPFastStep::End + 4;
constexpr size_t kTrustedAssign = TRPFastStep::End + 5;
// A run of steps each taking the number of the one before (see TRPSteadyStep::carried).
constexpr size_t kSteadyRun = TRPFastStep::End + 6;
// The sums, differences, products and quotients that take an operand or leave their read-back
// by units alone (see TRPSteadyStep::lazy), in the order of TRPFastStep::Code.
constexpr size_t kLazyArithmetic = TRPFastStep::End + 7;
// A square and the run it feeds, in straight code (see TRPCore::RunOfShape).
constexpr size_t kShapedRun = kLazyArithmetic + 4;
constexpr size_t kMaxSlots = std::numeric_limits<uint16_t>::max();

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
    case TRPOp::And:
    case TRPOp::Or:
        return false;
    default:
        return true;
    }
}

// Operations that write to their token: they run on every evaluation, also on constants.
bool Writes(TRPOp op)
{
    return op == TRPOp::Assign || op == TRPOp::Max || op == TRPOp::Min || op == TRPOp::If;
}

// The operands an operation takes from the stack.
int Arity(TRPOp op, int argCount)
{
    switch (op) {
    case TRPOp::Pi:
    case TRPOp::PiUnit:
        return 0;
    case TRPOp::Plus:
    case TRPOp::Negate:
    case TRPOp::Int:
    case TRPOp::Fix:
        return 1;
    case TRPOp::Log:
        return argCount > 0 ? 2 : 1;
    case TRPOp::If:
        return 3;
    case TRPOp::Assign:
    case TRPOp::Add:
    case TRPOp::Subtract:
    case TRPOp::Multiply:
    case TRPOp::Divide:
    case TRPOp::Power:
    case TRPOp::Round:
    case TRPOp::RoundUp:
    case TRPOp::RoundDown:
    case TRPOp::Max:
    case TRPOp::Min:
    case TRPOp::Equal:
    case TRPOp::Less:
    case TRPOp::Greater:
    case TRPOp::LessEqual:
    case TRPOp::GreaterEqual:
    case TRPOp::NotEqual:
    case TRPOp::Mod:
        return 2;
    default:
        return 1; // the functions of one argument
    }
}

// An infinite result or not a number: the full evaluation reports it.
inline bool Finite(Extended v, Extended &out)
{
    if (!(v - v == 0))
        return false;
    out = v + 0.0L; // no negative zero
    return true;
}

// Every step that leaves a slot not exact has read its number back there, unless no step
// after it reads it back. The address is chosen, not the value: a choice between values would
// load both reals.
inline const Extended &ReadBackOf(const TRPFastSlot &v)
{
    return v.Read();
}

inline Extended ReadBack(const TRPFastSlot &v)
{
    return ReadBackOf(v);
}

// The whole part of a count of digits; false beyond 32 bits.
inline bool DigitCount(Extended x, int32_t &out)
{
    constexpr Extended kLimit = Extended(std::numeric_limits<int32_t>::max());
    // A count a double holds exactly is cut through the double, whose conversion needs no
    // switch of the x87 rounding mode.
    const double d = double(x);
    if (Extended(d) == x && std::fabs(d) <= double(kLimit)) {
        out = int32_t(d);
        return true;
    }
    const Extended n = std::trunc(x);
    // Not-a-number fails this test too, and goes to the full evaluation.
    if (!(std::fabs(n) <= kLimit))
        return false;
    out = int32_t(n);
    return true;
}

// Where an operand's units are not known (see TRPSteadyStep::ua).
const int64_t kNone = kNoUnits;

// The units of the read-back of Op's number, decided from the units of its operands (ua, ub) or
// from the units of one and a whole factor (ua, factor; a divisor that is a positive power of
// two also as its exponent, shift, else -1); false where they do not decide them.
// Units come from read-backs below 10^10, at most 10^18 of them, and each operand lies within
// 2^-64 of its units / 1e8 (relative). The sum or difference of two such, scaled by 10^8, lies
// within two of those errors of the whole number of units, a product with or quotient by a
// whole number within one, and rounding the operation and the scaling adds two more: less than
// 4 * 10^18 * 2^-64 < 0.22 units in all. No read-back's margin from a half exceeds 0.11, so the
// read-back decides that whole number and no other.
template <TRPOp Op>
[[gnu::always_inline]] inline bool UnitsOf(int64_t ua, int64_t ub, int64_t factor, int shift,
                                           int64_t &n)
{
    if (ua == kNoUnits)
        return false;
    if constexpr (Op == TRPOp::Add || Op == TRPOp::Subtract) {
        if (ub == kNoUnits)
            return false;
        n = Op == TRPOp::Add ? ua + ub : ua - ub;
    } else if constexpr (Op == TRPOp::Multiply) {
        if (factor == 0 || __builtin_mul_overflow(ua, factor, &n))
            return false;
    } else {
        // A quotient that is no whole number of units may lie on a half.
        if (shift >= 0) {
            // A power of two divides by a shift, without the wait for a division.
            if ((ua & ((int64_t(1) << shift) - 1)) != 0)
                return false;
            n = ua >> shift;
        } else {
            if (factor == 0 || ua % factor != 0)
                return false;
            n = ua / factor;
        }
    }
    return n >= -kUnitsLimit && n <= kUnitsLimit;
}

// The whole number of units nearest to y, where that is the read-back that DecimalWholeSmall
// decides at eight decimals for a number whose scaled value y estimates within 2^-61 |y| (the
// estimate's error and that of the scaling together): y lies farther from a half than that
// error and the read-back's own margin, which is below 10^-17 |y| under 10^8, and below
// 0.11 + 2^-63 |y| from there on.
inline bool EstimatedUnits(Extended y, Extended &whole)
{
    // Adding 1.5 * 2^63 leaves units in the last place of the 64-bit mantissa.
    constexpr Extended kDropFraction = 0x1.8p63L;
    const Extended a = std::fabs(y);
    if (!(a < 0.99e18))
        return false;
    const Extended n = (y + kDropFraction) - kDropFraction;
    const Extended fromHalf = std::fabs(y - n) - 0.5L;
    const Extended margin = a < 0x1p53 ? a * 0x1p-56 : 0.15 + a * 0x1p-61;
    if (!(std::fabs(fromHalf) > margin))
        return false;
    whole = n;
    return true;
}

// Op (+ - * /) on a and b, the operands read back at eight decimals, into d, whose type,
// exactness and rounding are the caller's to set, and into x and back for a step that takes
// them next; false where the full evaluation reports an error. ua, ub, factor and shift: what
// UnitsOf decides the read-back from. Where a read-back needs the call that formats the
// number, Quick leaves it undone and sets longWay instead. Lazy: an operand may be left to
// its units, and so may the read-back, as lazy says (see TRPSteadyStep::lazy). Leave: a number
// kept goes into x alone (see TRPSteadyStep::leavesNumber). Squares: a and b are squares,
// whose sum is never a negative zero.
template <TRPOp Op, bool Quick = false, bool Lazy = false, bool Squares = false>
[[gnu::always_inline]] inline bool
ArithmeticInto(const Extended &A, const Extended &B, int64_t ua, int64_t ub, int64_t factor,
               int shift, TRPFastSlot &d, bool keepNumber, bool readBack, Extended &x,
               Extended &back, bool &longWay, uint8_t lazy = 0, bool leave = false)
{
    const auto keep = [&d, &x, leave](Extended v) {
        x = v;
        if (!leave)
            d.x = v;
    };
    const auto operation = [](Extended a, Extended b) {
        return Op == TRPOp::Add        ? a + b
               : Op == TRPOp::Subtract ? a - b
               : Op == TRPOp::Multiply ? a * b
                                       : a / b;
    };
    // An operand whose read-back was left unwritten is the quotient of its units, to the bit.
    const auto operand = [lazy](const Extended &x, int64_t units, uint8_t which) {
        return Lazy && (lazy & which) && units != kNoUnits ? Extended(units) / 1e8L : x;
    };
    int64_t n = 0;
    // The units alone decide most read-backs: the operands, whose 80-bit loads are slow, are
    // loaded there only for a number kept. A whole factor or a shift is never zero: the
    // divisor is not.
    if (readBack && UnitsOf<Op>(ua, ub, factor, shift, n)) {
        // The number lies near n / 1e8: finite. No step after waits for the quotient, nor for
        // the read-back where the steps after take the units alone.
        if (keepNumber)
            keep(operation(operand(A, ua, TRPSteadyStep::kLazyA),
                           operand(B, ub, TRPSteadyStep::kLazyB)) +
                 0.0L);
        d.units = n;
        if (!Lazy || !(lazy & TRPSteadyStep::kLazyBack))
            d.back = back = Extended(n) / 1e8L;
        return true;
    }
    const Extended a = operand(A, ua, TRPSteadyStep::kLazyA);
    const Extended b = operand(B, ub, TRPSteadyStep::kLazyB);
    // A divisor of zero reads back as zero.
    if (Op == TRPOp::Divide && b == 0)
        return false;
    // A product or quotient of an operand's units estimates the scaled number with one
    // rounding where the read-back makes two, each within 2^-64 of it, and the operand's
    // units are within 2^-64 of what it holds.
    if constexpr (Op == TRPOp::Multiply || Op == TRPOp::Divide) {
        if (readBack && (ua != kNoUnits || (Op == TRPOp::Multiply && ub != kNoUnits))) {
            const Extended y = Op == TRPOp::Divide ? Extended(ua) / b
                               : ua != kNoUnits    ? Extended(ua) * b
                                                   : a * Extended(ub);
            Extended whole = 0;
            if (EstimatedUnits(y, whole)) {
                // The number lies near whole / 1e8: finite.
                if (keepNumber)
                    keep(operation(a, b) + 0.0L);
                d.units = WholeToInt64(whole);
                d.back = back = whole / 1e8L;
                return true;
            }
        }
    }
    const Extended v = operation(a, b);
    if (!(v - v == 0))
        return false;
    // The read-back of a negative zero is zero already: only the number kept needs the sum
    // that makes it one, and the read-back need not wait for it.
    if (keepNumber)
        keep(Squares && Op == TRPOp::Add ? v : v + 0.0L);
    // Read back here, while the number is at hand.
    if (readBack) {
        Extended whole = 0;
        if (DecimalWholeSmall(v, 8, whole)) {
            d.back = back = whole / 1e8L;
            d.units = WholeToInt64(whole);
        } else if (Quick) {
            longWay = true;
        } else {
            d.back = back = FloatToPlainValueApart(v);
            d.units = kNoUnits;
        }
    }
    return true;
}

// Op (+ - * /) of a step on its operands; false where the full evaluation reports an error.
template <TRPOp Op>
[[gnu::always_inline]] inline bool ArithmeticOf(const TRPFastStep &st, TRPFastSlot *s)
{
    TRPFastSlot &d = s[st.dst];
    Extended x = 0, back = 0;
    bool longWay = false;
    if (!ArithmeticInto<Op>(ReadBack(s[st.a]), ReadBack(s[st.b]), kNoUnits, kNoUnits, 0, -1, d,
                            st.keepNumber, st.readBack, x, back, longWay))
        return false;
    d.type = TRPValue::Type::Real;
    d.exact = 0;
    d.roundKind = 0;
    d.digits = 0;
    return true;
}

// ArithmeticOf the step's operation.
inline bool FastArithmetic(const TRPFastStep &st, TRPFastSlot *s)
{
    switch (st.op) {
    case TRPOp::Add:
        return ArithmeticOf<TRPOp::Add>(st, s);
    case TRPOp::Subtract:
        return ArithmeticOf<TRPOp::Subtract>(st, s);
    case TRPOp::Multiply:
        return ArithmeticOf<TRPOp::Multiply>(st, s);
    default:
        return ArithmeticOf<TRPOp::Divide>(st, s);
    }
}

// The rounding of round, roundup and rounddown.
uint8_t RoundKindOf(TRPOp op)
{
    return op == TRPOp::Round ? kRoundHalfUp : op == TRPOp::RoundUp ? kRoundUp : kRoundDown;
}

TRPFastStep::Code CodeOf(TRPOp op)
{
    switch (op) {
    case TRPOp::Add:
        return TRPFastStep::Add;
    case TRPOp::Subtract:
        return TRPFastStep::Subtract;
    case TRPOp::Multiply:
        return TRPFastStep::Multiply;
    case TRPOp::Divide:
        return TRPFastStep::Divide;
    case TRPOp::Assign:
        return TRPFastStep::Assign;
    case TRPOp::Max:
    case TRPOp::Min:
        return TRPFastStep::MaxMin;
    case TRPOp::If:
        return TRPFastStep::If;
    default:
        return TRPFastStep::Operation;
    }
}

// A result: exact, without rounding of its own.
inline void Put(TRPFastSlot &d, Extended x, TRPValue::Type type)
{
    d.x = x;
    d.type = type;
    d.exact = 1;
    d.roundKind = 0;
    d.digits = 0;
}

// A result that is a number held in a slot, copied by its bits.
inline void PutCopy(TRPFastSlot &d, const Extended &x, TRPValue::Type type)
{
    CopyReal(d.x, x);
    d.type = type;
    d.exact = 1;
    d.roundKind = 0;
    d.digits = 0;
}

// A token shows a number of a slot.
inline void Show(TRPValue &shown, TRPValue::Type type, const Extended &x)
{
    if (type == TRPValue::Type::Real)
        shown.SetRealOf(x);
    else
        shown.SetNumber(type, x);
}

// A sum of one range between two names, which no value before it on the stack can join: the
// sum takes the values that stand at or after it in the text, and every value on the stack
// stands for an instruction that came before.
bool RangeSumAt(const TRPProgram &program, size_t i)
{
    const std::vector<TRPProgram::Instr> &code = program.code;
    if (i < 2 || i + 1 >= code.size())
        return false;
    const TRPProgram::Instr &range = code[i];
    const TRPProgram::Instr &sum = code[i + 1];
    if (range.code != TRPProgram::Operation || range.op != TRPOp::Range ||
        sum.code != TRPProgram::Operation || sum.op != TRPOp::Sum ||
        code[i - 2].code != TRPProgram::Name || code[i - 1].code != TRPProgram::Name ||
        !RPAtOrAfter(range.token, sum.token))
        return false;
    for (size_t k = 0; k + 2 < i; ++k) {
        if (RPAtOrAfter(code[k].token, sum.token))
            return false;
    }
    return true;
}

// Whether the assignments come only at the end, to names, so that nothing can stop after one,
// and the last step takes the values (a name left on the stack is read differently).
bool Eligible(const TRPProgram &program)
{
    if (program.tooShort || program.code.empty() || program.code.size() >= kMaxSlots)
        return false;
    if (program.code.back().code != TRPProgram::Operation)
        return false;
    bool assigning = false;
    for (size_t i = 0; i < program.code.size(); ++i) {
        const TRPProgram::Instr &in = program.code[i];
        if (in.code == TRPProgram::Fail)
            return false;
        if (in.code != TRPProgram::Operation) {
            if (assigning && !(in.code == TRPProgram::Name && i + 1 < program.code.size() &&
                               program.code[i + 1].op == TRPOp::Assign))
                return false;
            continue;
        }
        if (RangeSumAt(program, i)) {
            if (assigning)
                return false;
            ++i; // the sum
            continue;
        }
        if (!FastOp(in.op))
            return false;
        if (in.op == TRPOp::Assign) {
            if (i == 0 || program.code[i - 1].code != TRPProgram::Name)
                return false;
            assigning = true;
        } else if (assigning) {
            return false;
        }
    }
    return true;
}

} // namespace

void TRPCore::MakeFast(TRPProgram &program)
{
    program.fast = false;
    program.steps.clear();
    program.slots.clear();
    program.answerKnown = false;
    if (!Eligible(program))
        return;
    // A slot is known when constants alone fill it; a name's slot is unread until a step
    // takes it.
    struct TSlotInfo
    {
        bool known = false;
        bool name = false;
        int32_t sym = -1;
        TRPItem *token = nullptr;
    };
    std::vector<TSlotInfo> info;
    std::vector<uint16_t> stack;
    auto newSlot = [&](const TSlotInfo &i) {
        program.slots.emplace_back();
        info.push_back(i);
        return uint16_t(program.slots.size() - 1);
    };
    auto read = [&](uint16_t slot) {
        TSlotInfo &i = info[slot];
        if (!i.name)
            return;
        TRPFastStep st;
        st.code = TRPFastStep::Read;
        st.dst = slot;
        st.sym = i.sym;
        st.token = i.token;
        program.steps.push_back(st);
        i.name = false;
    };
    // Number tokens are started where the full evaluation comes to them, name tokens where
    // they are read or assigned: a line that stops leaves those after the stop as the last
    // evaluation left them; the full evaluation that follows starts all it comes to.
    uint16_t numberIndex = 0;
    uint8_t argCount = 0;
    for (size_t i = 0; i < program.code.size(); ++i) {
        const TRPProgram::Instr &in = program.code[i];
        if (RangeSumAt(program, i)) {
            // The names are taken as the corners of the range; their values are never read.
            stack.resize(stack.size() - 2);
            TRPFastStep st;
            st.code = TRPFastStep::RangeSum;
            st.op = TRPOp::Sum;
            st.token = program.code[i + 1].token;
            st.kind = program.code[i + 1].kind;
            st.a = uint16_t(i - 2);
            st.dst = newSlot({});
            st.b = st.c = st.dst;
            program.steps.push_back(st);
            stack.push_back(st.dst);
            argCount = 0;
            ++i;
            continue;
        }
        if (in.code == TRPProgram::Number) {
            const TRPVal &n = program.numbers[size_t(in.arg)];
            const uint16_t slot = newSlot({true, false, -1, nullptr});
            TRPFastSlot &v = program.slots[slot];
            v.x = n.x;
            v.digits = n.digits;
            v.roundKind = n.roundKind;
            TRPFastStep st;
            st.code = TRPFastStep::StartNumber;
            st.token = in.token;
            st.a = numberIndex++; // its text in textFits
            program.steps.push_back(st);
            stack.push_back(slot);
            continue;
        }
        if (in.code == TRPProgram::Name) {
            stack.push_back(newSlot({false, true, in.arg, in.token}));
            continue;
        }
        if (in.op == TRPOp::NextArgument) {
            if (argCount < std::numeric_limits<uint8_t>::max())
                ++argCount;
            continue;
        }
        TRPFastStep st;
        st.op = in.op;
        st.token = in.token;
        st.kind = in.kind;
        st.argCount = argCount;
        argCount = 0;
        const int arity = Arity(in.op, st.argCount);
        if (int(stack.size()) < arity)
            return;
        uint16_t operands[3] = {};
        for (int k = arity - 1; k >= 0; --k) {
            operands[k] = stack.back();
            stack.pop_back();
        }
        // Operands a step does not take repeat its first, so that only those it takes can
        // count as changed.
        st.a = operands[0];
        st.b = arity > 1 ? operands[1] : operands[0];
        st.c = arity > 2 ? operands[2] : st.b;
        if (in.op == TRPOp::Assign) {
            // The target is the name the previous instruction pushed; it is never read.
            const TSlotInfo target = info[st.b];
            if (!target.name)
                return;
            read(st.a);
            st.token = target.token;
            st.sym = target.sym;
        } else if (in.op == TRPOp::Log && arity == 2) {
            read(st.b); // the base is taken first
            read(st.a);
        } else {
            for (int k = 0; k < arity; ++k)
                read(operands[k]);
        }
        bool constant = !Writes(in.op);
        for (int k = 0; k < arity; ++k)
            constant = constant && info[operands[k]].known;
        st.dst = newSlot({});
        if (constant) {
            bool done = false;
            try {
                done = FastPure(st, program.slots.data());
            } catch (const std::exception &) {
                done = false;
            }
            if (done) {
                info[st.dst].known = true;
                stack.push_back(st.dst);
                continue;
            }
        }
        st.code = CodeOf(in.op);
        program.steps.push_back(st);
        stack.push_back(st.dst);
    }
    if (stack.size() != 1 || info[stack.back()].name || program.slots.size() >= kMaxSlots)
        return;
    program.answer = stack.back();
    // Which slots a step reads back, and which it takes as they are (or passes on to one that
    // may): the sums, differences, products and quotients keep only what the steps after them
    // take.
    std::vector<bool> readBack(program.slots.size(), false);
    std::vector<bool> taken(program.slots.size(), false);
    readBack[program.answer] = true;
    for (const TRPFastStep &st : program.steps) {
        switch (st.code) {
        // Their a is no slot (a number's text, a range's first name), and they take none.
        case TRPFastStep::StartNumber:
        case TRPFastStep::Read:
        case TRPFastStep::RangeSum:
            break;
        case TRPFastStep::Add:
        case TRPFastStep::Subtract:
        case TRPFastStep::Multiply:
        case TRPFastStep::Divide:
            readBack[st.a] = readBack[st.b] = true;
            break;
        case TRPFastStep::Assign:
        case TRPFastStep::If:
            readBack[st.a] = readBack[st.b] = readBack[st.c] = true;
            taken[st.a] = taken[st.b] = taken[st.c] = true;
            break;
        case TRPFastStep::Operation:
            if (st.op >= TRPOp::Equal && st.op <= TRPOp::NotEqual) {
                readBack[st.a] = readBack[st.b] = true;
                break;
            }
            [[fallthrough]];
        default:
            taken[st.a] = taken[st.b] = taken[st.c] = true;
            break;
        }
    }
    for (TRPFastStep &st : program.steps) {
        if (st.Arithmetic()) {
            st.readBack = readBack[st.dst];
            st.keepNumber = taken[st.dst];
        }
    }
    // What each result depends on of the values read from outside: a step whose sources did
    // not change since the last complete evaluation still holds its result.
    std::vector<uint64_t> sources(program.slots.size(), 0);
    int outside = 0;
    for (TRPFastStep &st : program.steps) {
        switch (st.code) {
        case TRPFastStep::StartNumber:
            continue;
        case TRPFastStep::Read:
        case TRPFastStep::RangeSum:
            st.sources = uint64_t(1) << std::min(outside++, 62);
            break;
        default:
            st.sources = sources[st.a] | sources[st.b] | sources[st.c] | TRPFastStep::kFresh;
            break;
        }
        sources[st.dst] = st.sources;
    }
    TRPFastStep end;
    end.code = TRPFastStep::End;
    program.steps.push_back(end);
    if (info[program.answer].known) {
        program.answerKnown = true;
        program.answerValue = ReadBack(program.slots[program.answer]);
    }
    program.fast = true;
}

// A real result of a step; Steady: into a slot that holds an exact real without rounding,
// unless the step leaves it unwritten.
template <bool Steady> inline void PutReal(TRPFastSlot &d, Extended x, bool leave)
{
    if (!Steady)
        Put(d, x, TRPValue::Type::Real);
    else if (!leave)
        d.x = x;
}

template <bool Steady>
[[gnu::always_inline]] inline bool TRPCore::FastSquare(const Extended &x, TRPFastSlot &d,
                                                       Extended &v, bool leave)
{
    // A square is the one product the power routine also forms for it, and never a negative
    // zero: that of a zero is the zero the routine gives.
    const Extended a = x;
    const Extended square = a * a;
    if (!(square - square == 0))
        return false;
    v = square;
    PutReal<Steady>(d, v, leave);
    return true;
}

[[gnu::always_inline]] inline bool TRPCore::FastRound(uint8_t kind, int32_t digits,
                                                      const Extended &x, TRPFastSlot &d)
{
    const Extended a = x;
    Extended r = 0;
    if (!RoundAtDecimals(kind, digits, a, r))
        r = RoundValue(kind, digits, a);
    Extended v = 0;
    if (!Finite(r, v))
        return false;
    Put(d, v, TRPValue::Type::Real);
    d.roundKind = kind;
    d.digits = digits;
    return true;
}

template <bool Steady>
[[gnu::always_inline]] inline bool TRPCore::FastSqrt(const Extended &x, TRPFastSlot &d, Extended &v,
                                                     bool leave)
{
    const Extended a = x;
    // What SqrtRefused refuses and not-a-number: the root of any other number is finite, and
    // that of a negative zero is zero.
    if (!(a >= 0 && (a < kUnderBig || a < kBig)))
        return false;
    v = std::sqrt(std::fabs(a));
    PutReal<Steady>(d, v, leave);
    return true;
}

bool TRPCore::FastPure(const TRPFastStep &st, TRPFastSlot *s)
{
    TRPFastSlot &d = s[st.dst];
    const TRPOp op = st.op;
    Extended taken = 0; // the number as a step after takes it; the slot holds it too
    switch (op) {
    case TRPOp::Add:
    case TRPOp::Subtract:
    case TRPOp::Multiply:
    case TRPOp::Divide:
        return FastArithmetic(st, s);
    case TRPOp::Power: {
        const Extended a = s[st.a].x, b = s[st.b].x;
        if (b == 2)
            return FastSquare(a, d, taken);
        if ((a == 0 && b < 0) || (a < 0 && b != 0 && !IsIntegral(b)))
            return false;
        Extended v = b == 0 ? 1 : 0;
        if (b != 0 && a != 0 && !Finite(std::pow(a, b), v))
            return false;
        Put(d, v, TRPValue::Type::Real);
        return true;
    }
    case TRPOp::Plus: {
        const TRPFastSlot &x = s[st.a];
        PutCopy(d, x.x, x.type);
        return true;
    }
    case TRPOp::Negate: {
        const TRPFastSlot &x = s[st.a];
        if (x.type == TRPValue::Type::Integer && x.x != -9223372036854775808.0L) {
            Put(d, -x.x, TRPValue::Type::Integer);
            return true;
        }
        Extended v = 0;
        if (!Finite(-x.x, v))
            return false;
        Put(d, v, TRPValue::Type::Real);
        return true;
    }
    case TRPOp::Int:
    case TRPOp::Fix: {
        const Extended x = s[st.a].x;
        const Extended w = op == TRPOp::Int ? std::floor(x) : std::trunc(x);
        const bool refused = op == TRPOp::Int
                                 ? (w < Extended(std::numeric_limits<int32_t>::min()) ||
                                    w > Extended(std::numeric_limits<int32_t>::max()))
                                 : (w < -9223372036854775808.0L || w >= 9223372036854775808.0L);
        if (refused)
            return false;
        Put(d, w == 0 ? 0 : w, TRPValue::Type::Integer);
        return true;
    }
    case TRPOp::Round:
    case TRPOp::RoundUp:
    case TRPOp::RoundDown: {
        int32_t digits = 0;
        if (!DigitCount(s[st.b].x, digits))
            return false;
        return FastRound(RoundKindOf(op), digits, s[st.a].x, d);
    }
    case TRPOp::Equal:
    case TRPOp::Less:
    case TRPOp::Greater:
    case TRPOp::LessEqual:
    case TRPOp::GreaterEqual:
    case TRPOp::NotEqual: {
        const Extended a = ReadBack(s[st.a]), b = ReadBack(s[st.b]);
        const bool holds = op == TRPOp::Equal          ? a == b
                           : op == TRPOp::Less         ? a < b
                           : op == TRPOp::Greater      ? a > b
                           : op == TRPOp::LessEqual    ? a <= b
                           : op == TRPOp::GreaterEqual ? a >= b
                                                       : a != b;
        Put(d, holds ? 1 : 0, TRPValue::Type::Integer);
        return true;
    }
    case TRPOp::Mod: {
        const Extended a = s[st.a].x, b = s[st.b].x;
        Extended q = 0, v = 0;
        if (b == 0 || !Finite(a / b, q) || !Finite(a - RoundValue(kRoundDown, 0, q) * b, v))
            return false;
        Put(d, v, TRPValue::Type::Real);
        return true;
    }
    case TRPOp::Log: {
        const bool withBase = st.argCount > 0;
        const Extended a = s[st.a].x;
        const Extended base = withBase ? s[st.b].x : 0;
        if (a <= 0 || a >= kBig || (withBase && (base == 1 || base <= 0)))
            return false;
        Extended v = 0;
        if (!Finite(withBase ? LogBaseOf(a, base) : LogTenOf(a), v))
            return false;
        Put(d, v, TRPValue::Type::Real);
        return true;
    }
    case TRPOp::Sqrt:
        // The commonest function, worked out here rather than through the table of functions,
        // whose calls pass the real through memory.
        return FastSqrt(s[st.a].x, d, taken);
    case TRPOp::Pi:
        Put(d, kPi, TRPValue::Type::Real);
        return true;
    case TRPOp::PiUnit:
        Put(d, RoundValue(kRoundHalfUp, 9, kPi), TRPValue::Type::Real);
        d.roundKind = kRoundHalfUp;
        d.digits = 9;
        return true;
    default: {
        // The functions of one argument.
        const Extended x = s[st.a].x;
        const TOneArgument &f = OneArgumentOf(op);
        if (!f.compute || (f.refused && f.refused(x)))
            return false;
        Extended v = 0;
        if (!Finite(f.compute(x), v))
            return false;
        Put(d, v, TRPValue::Type::Real);
        return true;
    }
    }
}

bool TRPCore::FastRangeSum(TRPItem *, TRPItem *, Extended &)
{
    return false;
}

bool TRPCore::FastName(TRPItem *t, int32_t sym, Extended &x, TRPValue::Type &type,
                       uint8_t &roundKind, int32_t &digits)
{
    TRPItem *variable = VariableOf(sym);
    return variable && ReadNumber(t, variable, x, type, roundKind, digits);
}

bool TRPCore::Unchanged(TRPItems &tokens, const TRPProgram &program, Extended &result)
{
    // Nothing is written before the whole line is found unchanged.
    const uint64_t lastRun = program.run;
    const TRPFastSlot *const s = program.slots.data();
    bool external = false;
    for (const TRPFastStep *p = program.steps.data();; ++p) {
        const TRPFastStep &st = *p;
        switch (st.code) {
        case TRPFastStep::StartNumber:
        case TRPFastStep::MaxMin:
        case TRPFastStep::If:
            if (st.token->m_mark.run != lastRun)
                return false;
            break;
        case TRPFastStep::Add:
        case TRPFastStep::Subtract:
        case TRPFastStep::Multiply:
        case TRPFastStep::Divide:
        case TRPFastStep::Operation:
            break;
        case TRPFastStep::Read: {
            const TRPItem &variable = *m_symbols[size_t(st.sym)].bound;
            const TRPValue &value = variable.m_value;
            const TRPFastSlot &v = s[st.dst];
            const uint8_t roundKind = variable.m_roundKind;
            if (st.token->m_mark.run != lastRun || value.IsText() || v.roundKind != roundKind ||
                v.digits != variable.m_digits)
                return false;
            if (Rounds(roundKind)) {
                // Only the rounding kept for the value it was worked out from.
                if (variable.m_roundedKind != roundKind ||
                    variable.m_roundedDigits != variable.m_digits ||
                    !SameBits(variable.m_roundedFrom, value.Real()) ||
                    !SameBits(v.x, variable.m_rounded) || v.type != TRPValue::Type::Real)
                    return false;
            } else if (!SameBits(v.x, value.Real()) || v.type != value.GetType()) {
                return false;
            }
            external = external || variable.m_state == RPState::External;
            break;
        }
        case TRPFastStep::Assign: {
            const TRPFastSlot &value = s[st.a];
            const TRPFastSlot &d = s[st.dst];
            uint8_t kind = value.roundKind;
            int32_t digits = value.digits;
            if (kind == 0)
                AssignDefaults(kind, digits);
            const TRPItem *const bound = m_symbols[size_t(st.sym)].bound;
            if (st.token->m_mark.run != lastRun || d.roundKind != kind || d.digits != digits ||
                d.exact != value.exact || d.type != value.type || d.kept != bound ||
                bound->m_mark.run != lastRun)
                return false;
            break;
        }
        case TRPFastStep::End:
            if (external)
                m_external = true;
            CopyReal(result,
                     program.answerKnown ? program.answerValue : ReadBackOf(s[program.answer]));
            tokens.CurrentToken = program.lastToken;
            return true;
        default:
            // A range's cells are summed again every time.
            return false;
        }
    }
}

[[gnu::always_inline]] inline void TRPCore::FastStartNumber(TRPItem *t, const TFastMarks &m)
{
    if (t->m_mark.run != m.lastRun) {
        t->SetErrorCode(0);
        t->SetErrorSource(nullptr);
    }
    t->m_mark.run = m.run;
}

// The number a variable gives (as it holds it, or rounded by its rule) is copied and compared by
// its bits, never loaded as a real.
template <bool Trusted>
[[gnu::always_inline]] inline void
TRPCore::FastReadBound(TRPItem *t, TRPItem *variable, TRPFastSlot &v, uint64_t sources,
                       const TFastMarks &m, uint64_t &changedSources)
{
    // Nothing written to the variable since the last read, nor to the token: both hold what
    // a read gives.
    if (!Trusted && m.reuse && variable->m_version.count == v.seen && t->m_mark.run == m.lastRun) {
        if (v.external)
            m_external = true;
        t->m_mark.run = m.run;
        return;
    }
    // Trusted, the token still holds what the last evaluation's read wrote, and keeps its mark.
    const bool reuse = Trusted || m.reuse;
    const TRPValue &value = variable->m_value;
    const uint8_t roundKind = variable->m_roundKind;
    const int32_t digits = variable->m_digits;
    const bool rounds = Rounds(roundKind);
    const Extended &x = rounds ? RoundedValue(*variable) : value.Real();
    const TRPValue::Type type = rounds ? TRPValue::Type::Real : value.GetType();
    const bool sameRule = reuse && v.roundKind == roundKind && v.digits == digits;
    const bool sameValue = reuse && SameBits(v.x, x) && v.type == type;
    if (!sameRule || (!Trusted && t->m_mark.run != m.lastRun)) {
        StartName(t);
        if (rounds)
            t->EditValue().SetRealOf(x);
        else
            t->EditValue().SetNumberOf(value);
        ShowRead(t, variable);
        t->m_mark.run = m.run;
    } else {
        // The token shows the value as it was read last time, with the same rule.
        if (!sameValue) {
            if (rounds)
                t->m_value.SetRealOf(x);
            else
                t->m_value.SetNumberOf(value);
        }
        NoteAnswer(variable);
        if (!Trusted)
            t->m_mark.run = m.run;
    }
    if (!sameRule || !sameValue) {
        CopyReal(v.x, x);
        v.type = type;
        if (!sameRule) {
            v.roundKind = roundKind;
            v.digits = digits;
        }
        // A value read from outside differs from the last evaluation's: the steps that depend
        // on it work again.
        changedSources |= sources;
    }
    v.seen = variable->m_version.count;
    v.external = variable->m_state == RPState::External;
}

[[gnu::always_inline]] inline bool TRPCore::AssignedAsBefore(const TRPFastSlot &value,
                                                             const TRPFastSlot &d, uint8_t &kind,
                                                             int32_t &digits) const
{
    kind = value.roundKind;
    digits = value.digits;
    if (kind == 0)
        AssignDefaults(kind, digits);
    return d.roundKind == kind && d.digits == digits && d.exact == value.exact &&
           d.type == value.type;
}

[[gnu::always_inline]] inline void TRPCore::AssignAgain(TRPItem *tt, const TRPFastSlot &value,
                                                        TRPFastSlot &d, TRPItem *bound)
{
    // Both show a number of the value's type already: a real takes its new bits alone, loaded
    // once (the compiler cannot tell that the stores leave them alone).
    Extended x;
    CopyReal(x, value.x);
    if (value.type == TRPValue::Type::Real) {
        tt->m_value.ReplaceRealOf(x);
        bound->m_value.ReplaceRealOf(x);
    } else {
        Show(tt->m_value, value.type, value.x);
        bound->m_value.SetNumberOf(tt->m_value);
    }
    CopyReal(d.x, x);
    CopyReal(d.back, value.back);
    bound->m_version.count = TRPItem::TVersion::Next();
}

[[gnu::always_inline]] inline void TRPCore::FastAssign(const TRPFastStep &st,
                                                       const TRPFastSlot &value, TRPFastSlot &d,
                                                       TRPItem *bound, const TFastMarks &m,
                                                       bool renewed)
{
    TRPItem *const tt = st.token;
    uint8_t kind = 0;
    int32_t digits = 0;
    // The target as the last complete run left it, but for its value: the slot holds what that
    // run assigned.
    const bool kept = AssignedAsBefore(value, d, kind, digits) && tt->m_mark.run == m.lastRun;
    // The variable this step kept the target in last time, untouched since, takes the value
    // alone.
    if (kept && bound && d.kept == bound && bound->m_mark.run == m.lastRun) {
        if (renewed)
            AssignAgain(tt, value, d, bound);
        tt->m_mark.run = m.run;
        bound->m_mark.run = m.run;
        return;
    }
    if (!kept) {
        StartName(tt);
        Show(tt->EditValue(), value.type, value.x);
        tt->SetRoundKind(kind);
        tt->SetDigits(digits);
        tt->SetExact(value.exact);
        tt->SetState(RPState::Own);
    } else if (renewed) {
        Show(tt->m_value, value.type, value.x);
    }
    tt->m_mark.run = m.run;
    // An unchanged value leaves the slot as the last evaluation left it.
    if (renewed) {
        CopyReal(d.x, value.x);
        CopyReal(d.back, value.back);
        d.type = value.type;
        d.exact = value.exact;
    }
    d.roundKind = kind;
    d.digits = digits;
    if (!bound) {
        d.kept = nullptr;
        KeepAssigned(tt, st.sym);
        return;
    }
    CopyItem(*tt, *bound);
    bound->m_mark.run = m.run;
    d.kept = bound;
}

[[gnu::always_inline]] inline void TRPCore::FastMaxMin(const TRPFastStep &st, TRPFastSlot *s,
                                                       const TFastMarks &m, bool renewed)
{
    const TRPFastSlot &a = s[st.a];
    const TRPFastSlot &b = s[st.b];
    const bool takeFirst = FloatEquals(a.x, b.x) || (st.op == TRPOp::Max ? a.x > b.x : a.x < b.x);
    if (renewed || st.token->m_mark.run != m.lastRun)
        st.token->EditValue().SetNumber(TRPValue::Type::Integer, takeFirst ? 1 : 0);
    st.token->m_mark.run = m.run;
    const TRPFastSlot &chosen = takeFirst ? a : b;
    if (renewed)
        PutCopy(s[st.dst], chosen.x, chosen.type);
}

[[gnu::always_inline]] inline void TRPCore::FastIf(const TRPFastStep &st, TRPFastSlot *s,
                                                   const TFastMarks &m, bool renewed)
{
    const TRPFastSlot &c = s[st.a];
    if (renewed || st.token->m_mark.run != m.lastRun) {
        Show(st.token->EditValue(), c.type, c.x);
        st.token->SetExact(c.exact);
    }
    st.token->m_mark.run = m.run;
    const TRPFastSlot &chosen = c.x != 0 ? s[st.b] : s[st.c];
    TRPFastSlot &d = s[st.dst];
    if (renewed) {
        PutCopy(d, chosen.x, chosen.type);
        // The number read back is kept also when exact, so that the steps after find it in one
        // place whichever was chosen.
        CopyReal(d.back, chosen.Read());
        d.exact = chosen.exact;
    }
}

[[gnu::always_inline]] inline void TRPCore::FastDone(TRPItems &tokens, const TRPProgram &program,
                                                     const TFastMarks &m, uint64_t changedSources,
                                                     uint64_t structure, const Extended &answer,
                                                     Extended &result)
{
    program.complete = true;
    program.run = m.run;
    program.markedWrites = TRPItem::MarkedWrites();
    program.changing = changedSources != 0;
    program.structure = TRPItem::Structure() == structure ? structure : 0;
    CopyReal(result, answer);
    tokens.CurrentToken = program.lastToken;
}

TRPCore::TFastEnd TRPCore::RunFast(TRPItems &tokens, const TRPProgram &program, Extended &result)
{
    TRPFastSlot *const s = program.slots.data();
    // A step whose sources did not change since the last evaluation that ran to its end still
    // holds its result; the steps are functions of their operands alone.
    TFastMarks m;
    m.reuse = program.complete;
    program.complete = false;
    // What the steady steps found may no longer hold once this run has checked it anew.
    program.steadyMade = false;
    // What the steady steps left unwritten, the steps here read.
    for (const uint16_t slot : program.lazyBacks) {
        TRPFastSlot &v = s[slot];
        if (v.units != kNoUnits)
            v.back = Extended(v.units) / 1e8L;
    }
    program.lazyBacks.clear();
    program.steadyAnswer = nullptr;
    // An item still marked with the last complete run holds what that run wrote into it: a
    // step whose inputs are as they were then leaves it alone.
    m.lastRun = m.reuse ? program.run : kNoRun;
    m.run = ++s_fastRuns;
    // Not reusing, every step works: each step but the reads carries the bit kFresh, which no
    // read adds.
    uint64_t changedSources = m.reuse ? 0 : ~uint64_t(0);
    auto renew = [&changedSources](const TRPFastStep &st) {
        return (st.sources & changedSources) != 0;
    };
    // A run that reads and assigns every name through its binding keeps the structure it ran
    // in, for the next to run steady.
    const uint64_t structure = TRPItem::Structure();
    bool allBound = true;
    // Each step jumps straight to the code of the next one, found by its code in this table (in
    // the order of TRPFastStep::Code); the steps end with End.
    static const void *const kCode[] = {&&startNumber, &&read,       &&arithmetic, &&arithmetic,
                                        &&arithmetic,  &&arithmetic, &&assign,     &&maxMin,
                                        &&ifStep,      &&operation,  &&rangeSum,   &&finish};
    static_assert(std::size(kCode) == TRPFastStep::End + 1);
    const TRPFastStep *p = program.steps.data();
#define ZQ_NEXT_STEP                                                                               \
    ++p;                                                                                           \
    goto *kCode[p->code]
    try {
        goto *kCode[p->code];
    // The tokens the steps start are checked here, not before the evaluation.
    startNumber:
        if (p->token->m_kind != RPKind::Number || !program.TextFits(program.textFits[p->a]))
            return TFastEnd::Stale;
        FastStartNumber(p->token, m);
        ZQ_NEXT_STEP;
    read : {
        const TRPFastStep &st = *p;
        TRPItem *const t = st.token;
        if (t->m_kind != RPKind::Name)
            return TFastEnd::Stale;
        // A name still bound to its variable is read here; any other through the dialect.
        TRPItem *variable = nullptr;
        if (st.sym >= 0) {
            const TSymbol &sy = m_symbols[size_t(st.sym)];
            if (sy.bound && sy.stamp == *sy.epoch)
                variable = sy.bound;
        }
        if (variable && !variable->m_value.IsText()) {
            FastReadBound(t, variable, s[st.dst], st.sources, m, changedSources);
            ZQ_NEXT_STEP;
        }
        allBound = false;
        StartName(t);
        Extended x = 0;
        TRPValue::Type type = TRPValue::Type::Real;
        uint8_t roundKind = 0;
        int32_t digits = 0;
        if (variable ? !ReadNumber(t, variable, x, type, roundKind, digits)
                     : !FastName(t, st.sym, x, type, roundKind, digits))
            return TFastEnd::Full;
        TRPFastSlot &v = s[st.dst];
        v.seen = 0;
        // Equal numbers give equal results, except the two zeros.
        if (!m.reuse || !(v.x == x && (x != 0 || SameBits(v.x, x))) || v.type != type ||
            v.roundKind != roundKind || v.digits != digits) {
            v.x = x;
            v.type = type;
            v.roundKind = roundKind;
            v.digits = digits;
            changedSources |= st.sources;
        }
        ZQ_NEXT_STEP;
    }
    arithmetic:
        if (p->token->m_kind != p->kind)
            return TFastEnd::Stale;
        if (renew(*p) && !FastArithmetic(*p, s))
            return TFastEnd::Full;
        ZQ_NEXT_STEP;
    assign : {
        if (p->token->m_kind != RPKind::Name)
            return TFastEnd::Stale;
        TRPItem *bound = nullptr;
        if (m_keepInBound && p->sym >= 0) {
            const TSymbol &sy = m_symbols[size_t(p->sym)];
            if (sy.bound && sy.stamp == *sy.epoch)
                bound = sy.bound;
        }
        allBound = allBound && bound;
        FastAssign(*p, s[p->a], s[p->dst], bound, m, renew(*p));
        ZQ_NEXT_STEP;
    }
    maxMin:
        if (p->token->m_kind != p->kind)
            return TFastEnd::Stale;
        FastMaxMin(*p, s, m, renew(*p));
        ZQ_NEXT_STEP;
    ifStep:
        if (p->token->m_kind != p->kind)
            return TFastEnd::Stale;
        FastIf(*p, s, m, renew(*p));
        ZQ_NEXT_STEP;
    operation:
        if (p->token->m_kind != p->kind)
            return TFastEnd::Stale;
        if (renew(*p) && !FastPure(*p, s))
            return TFastEnd::Full;
        ZQ_NEXT_STEP;
    rangeSum : {
        const TRPFastStep &st = *p;
        TRPItem *const first = program.code[st.a].token;
        TRPItem *const last = program.code[st.a + 1u].token;
        if (st.token->Kind() != st.kind || first->Kind() != RPKind::Name ||
            last->Kind() != RPKind::Name)
            return TFastEnd::Stale;
        StartName(first);
        StartName(last);
        Extended sum = 0;
        if (!FastRangeSum(first, last, sum) || !Finite(sum, sum))
            return TFastEnd::Full;
        // Like a name's value, the cells may have changed whatever the operands did.
        TRPFastSlot &d = s[st.dst];
        if (!m.reuse || !SameBits(d.x, sum)) {
            Put(d, sum, TRPValue::Type::Real);
            changedSources |= st.sources;
        }
        ZQ_NEXT_STEP;
    }
    finish:
        goto done;
    } catch (const std::exception &) {
        return TFastEnd::Full;
    }
#undef ZQ_NEXT_STEP
done:
    // A steady run starts from these counts and keeps them: nothing it does changes a list.
    program.epochsSeen[0] = *program.epochs[0];
    program.epochsSeen[1] = *program.epochs[1];
    FastDone(tokens, program, m, changedSources, allBound ? structure : 0,
             program.answerKnown ? program.answerValue : ReadBackOf(s[program.answer]), result);
    return TFastEnd::Done;
}

namespace {

// Whether a steady step works on numbers alone, in the steps that a run takes.
bool Runs(const TRPSteadyStep &q)
{
    switch (q.code) {
    case TRPFastStep::Add:
    case TRPFastStep::Subtract:
    case TRPFastStep::Multiply:
    case TRPFastStep::Divide:
        // One that takes an operand or leaves its read-back by units keeps its own code.
        return q.lazy == 0;
    case kSteadySquare:
    case kSteadySqrt:
        return true;
    default:
        // A rounding calls out, which takes every number out of the registers.
        return false;
    }
}

// Whether an arithmetic step waits for the number of its operand carried (1 the first, 2 the
// second), and not for units alone (see ArithmeticInto), as far as the operands' units can be
// known.
bool WaitsForNumber(const TRPSteadyStep &q, int carried)
{
    const bool unitsA = q.ua != &kNone;
    const bool unitsB = q.ub != &kNone;
    switch (q.code) {
    case TRPFastStep::Add:
    case TRPFastStep::Subtract:
        return !(unitsA && unitsB);
    case TRPFastStep::Multiply:
        if (q.factor != 0 && unitsA)
            return false;
        return unitsA ? carried == 2 : unitsB ? carried == 1 : true;
    case TRPFastStep::Divide:
        if ((q.shift >= 0 || q.factor != 0) && unitsA)
            return false;
        return unitsA ? carried == 2 : true;
    default:
        return true;
    }
}

// Joins the steps that each take the number the one before made, where they wait for it, into
// runs entered at the first: the number passes from one to the next without the slot between,
// which the step still writes for the evaluations after, unless none can read it there (see
// TRPSteadyStep::leavesNumber).
void RunsOfSteps(std::vector<TRPSteadyStep> &steps, const TSteadyEntry *entries)
{
    for (size_t i = 0; i < steps.size();) {
        size_t j = i;
        while (j + 1 < steps.size() && Runs(steps[j]) && Runs(steps[j + 1])) {
            const TRPFastSlot &made = *steps[j].dst;
            TRPSteadyStep &next = steps[j + 1];
            const bool unary = next.code >= kSteadySquare;
            int carried = 0;
            if (next.a == &made.x || next.a == &made.back)
                carried = 1;
            else if (!unary && (next.b == &made.x || next.b == &made.back))
                carried = 2;
            if (carried == 0 || !WaitsForNumber(next, carried))
                break;
            next.carried = uint8_t(carried);
            TRPSteadyStep &step = steps[j];
            step.carriesBack = (carried == 1 ? next.a : next.b) == &made.back;
            // A slot is taken by one step; no read adds kFresh to the changed sources.
            constexpr uint64_t kReads = ~TRPFastStep::kFresh;
            step.leavesNumber =
                !step.carriesBack && (next.sources & kReads) == (step.sources & kReads);
            ++j;
        }
        if (j > i)
            steps[i].entry = entries[kSteadyRun];
        i = j + 1;
    }
}

// The label an entry holds, for the dispatch to jump to.
inline const void *Label(TSteadyEntry entry)
{
    return reinterpret_cast<const void *>(entry);
}

} // namespace

bool TRPCore::MakeSteady(const TRPProgram &program, const TSteadyEntry *entries)
{
    program.steadySteps.clear();
    program.trustedSteps.clear();
    program.lazyBacks.clear();
    program.steadyAnswer = nullptr;
    program.steadyMade = true;
    TRPFastSlot *const s = program.slots.data();
    // What a slot gives the steps that read it back. The last complete run left every slot as
    // exact or not as it stays, but for an if, whose slot holds its number read back either way.
    std::vector<bool> chosen(program.slots.size(), false);
    // The slots no step writes: numbers, and what constants alone give.
    std::vector<bool> constant(program.slots.size(), true);
    // The results of sums, differences, products and quotients that only such steps take
    // (never the answer): those steps can take them by their units alone.
    std::vector<bool> lazy(program.slots.size(), false);
    for (const TRPFastStep &st : program.steps) {
        if (st.code != TRPFastStep::End && st.code != TRPFastStep::StartNumber)
            constant[st.dst] = false;
        if (st.Arithmetic() && st.readBack)
            lazy[st.dst] = true;
    }
    for (const TRPFastStep &st : program.steps) {
        if (!st.Arithmetic())
            lazy[st.a] = lazy[st.b] = lazy[st.c] = false;
    }
    lazy[program.answer] = false;
    auto readBack = [&](uint16_t slot) -> const Extended * {
        return chosen[slot] || !s[slot].exact ? &s[slot].back : &s[slot].x;
    };
    // The slots whose read-back an assignment copies, which keep no units of their own.
    std::vector<bool> copied(program.slots.size(), false);
    // The units of what a step takes of a slot: those the arithmetic that writes its read-back
    // keeps, or those of a constant taken as it is whose number is their read-back to the bit.
    auto unitsOf = [&](uint16_t slot) -> const int64_t * {
        TRPFastSlot &v = s[slot];
        if (chosen[slot] || copied[slot])
            return &kNone;
        if (!v.exact)
            return &v.units;
        if (!constant[slot])
            return &kNone;
        Extended whole = 0;
        v.units = DecimalWholeSmall(v.x, 8, whole) && SameBits(whole / 1e8L, v.x)
                      ? WholeToInt64(whole)
                      : kNoUnits;
        // Where none are known, the steps can tell (see RunsOfSteps).
        return v.units == kNoUnits ? &kNone : &v.units;
    };
    // A constant operand holding a whole number that products and quotients take as a factor.
    auto factorOf = [&](uint16_t slot, const Extended *taken, int64_t &factor) {
        const Extended x = *taken;
        if (!constant[slot] || !(std::fabs(x) <= 0x1p53L) || std::trunc(x) != x || x == 0)
            return false;
        factor = int64_t(x);
        return true;
    };
    for (const TRPFastStep &st : program.steps) {
        TRPSteadyStep q;
        q.entry = entries[st.code];
        q.code = st.code;
        q.step = &st;
        q.token = st.token;
        q.sources = st.sources;
        q.readBack = st.readBack;
        q.keepNumber = st.keepNumber;
        if (st.code != TRPFastStep::End)
            q.dst = &s[st.dst];
        switch (st.code) {
        case TRPFastStep::Read:
        case TRPFastStep::Assign:
            // The last complete run read and assigned every name through its binding.
            q.variable = st.sym >= 0 ? m_symbols[size_t(st.sym)].bound : nullptr;
            q.value = &s[st.a];
            if (!q.variable)
                return false;
            // An assigned if keeps its number read back in the target's slot too.
            if (st.code == TRPFastStep::Assign) {
                chosen[st.dst] = chosen[st.a];
                copied[st.dst] = true;
            }
            break;
        case TRPFastStep::Add:
        case TRPFastStep::Subtract:
        case TRPFastStep::Multiply:
        case TRPFastStep::Divide:
            q.a = readBack(st.a);
            q.b = readBack(st.b);
            q.ua = unitsOf(st.a);
            q.ub = unitsOf(st.b);
            q.lazy = uint8_t((lazy[st.a] ? TRPSteadyStep::kLazyA : 0) |
                             (lazy[st.b] ? TRPSteadyStep::kLazyB : 0));
            if (st.code == TRPFastStep::Divide) {
                if (factorOf(st.b, q.b, q.factor) && q.factor > 0 &&
                    (q.factor & (q.factor - 1)) == 0)
                    q.shift = int8_t(std::countr_zero(uint64_t(q.factor)));
            } else if (st.code == TRPFastStep::Multiply && !factorOf(st.b, q.b, q.factor) &&
                       factorOf(st.a, q.a, q.factor)) {
                // A product takes its whole factor second: a * b and b * a are the same.
                std::swap(q.a, q.b);
                std::swap(q.ua, q.ub);
                q.lazy = uint8_t((q.lazy & TRPSteadyStep::kLazyA ? TRPSteadyStep::kLazyB : 0) |
                                 (q.lazy & TRPSteadyStep::kLazyB ? TRPSteadyStep::kLazyA : 0));
            }
            // Only a step that can decide its read-back by units leaves it unwritten; the
            // steps after take the others' as written.
            if (q.ua == &kNone || (st.code == TRPFastStep::Add || st.code == TRPFastStep::Subtract
                                       ? q.ub == &kNone
                                       : q.factor == 0 && q.shift < 0))
                lazy[st.dst] = false;
            if (lazy[st.dst])
                q.lazy |= TRPSteadyStep::kLazyBack;
            if (q.lazy)
                q.entry = entries[kLazyArithmetic + (st.code - TRPFastStep::Add)];
            break;
        case TRPFastStep::If:
            chosen[st.dst] = true;
            break;
        case TRPFastStep::Operation:
            // A square of a constant 2 and a square root go straight to their own code.
            if ((st.op == TRPOp::Power && constant[st.b] && s[st.b].x == 2) ||
                st.op == TRPOp::Sqrt) {
                q.code = st.op == TRPOp::Sqrt ? kSteadySqrt : kSteadySquare;
                q.entry = entries[q.code];
                q.a = &s[st.a].x;
            }
            // So does a rounding to a constant number of decimals.
            if ((st.op == TRPOp::Round || st.op == TRPOp::RoundUp || st.op == TRPOp::RoundDown) &&
                constant[st.b] && DigitCount(s[st.b].x, q.digits)) {
                q.code = kSteadyRound;
                q.entry = entries[kSteadyRound];
                q.a = &s[st.a].x;
                q.roundKind = RoundKindOf(st.op);
            }
            break;
        case TRPFastStep::RangeSum:
            return false;
        default:
            break;
        }
        program.steadySteps.push_back(q);
    }
    for (size_t slot = 0; slot < lazy.size(); ++slot) {
        if (lazy[slot])
            program.lazyBacks.push_back(uint16_t(slot));
    }
    program.steadyAnswer = program.answerKnown ? &program.answerValue : readBack(program.answer);
    // Each item written by one step only: none can take a mark twice in one evaluation.
    std::unordered_set<const TRPItem *> written;
    bool once = true;
    for (const TRPSteadyStep &q : program.steadySteps) {
        if (q.step->code == TRPFastStep::End)
            continue;
        once = once && written.insert(q.token).second;
        if (q.step->code == TRPFastStep::Assign)
            once = once && written.insert(q.variable).second;
    }
    if (once) {
        for (TRPSteadyStep q : program.steadySteps) {
            if (q.step->code == TRPFastStep::StartNumber)
                continue;
            if (q.step->code == TRPFastStep::Read)
                q.entry = entries[kTrustedRead];
            else if (q.step->code == TRPFastStep::Assign)
                q.entry = entries[kTrustedAssign];
            program.trustedSteps.push_back(q);
        }
    }
    // A trusted read of a variable's real taken as it is hands the steps that take its number
    // the real itself (in a, also in the read's steady step), which waits for no copy into the
    // slot: where no step of the line assigns the variable, while no rule rounds what it reads
    // (see RunSteady).
    for (TRPSteadyStep &r : program.trustedSteps) {
        const TRPItem *const variable = r.variable;
        if (r.step->code != TRPFastStep::Read ||
            variable->Value().GetType() != TRPValue::Type::Real || Rounds(variable->RoundKind()) ||
            r.dst->type != TRPValue::Type::Real || Rounds(r.dst->roundKind))
            continue;
        const auto assigns = [variable](const TRPSteadyStep &q) {
            return q.step->code == TRPFastStep::Assign && q.variable == variable;
        };
        if (std::any_of(program.trustedSteps.begin(), program.trustedSteps.end(), assigns))
            continue;
        const Extended *const slot = &r.dst->x;
        const Extended *const real = &variable->Value().Real();
        for (TRPSteadyStep &q : program.trustedSteps) {
            if (q.a == slot || q.b == slot) {
                q.a = q.a == slot ? real : q.a;
                q.b = q.b == slot ? real : q.b;
                r.a = real;
            }
        }
        for (TRPSteadyStep &q : program.steadySteps) {
            if (q.step == r.step)
                q.a = r.a;
        }
    }
    RunsOfSteps(program.steadySteps, entries);
    RunsOfSteps(program.trustedSteps, entries);
    ShapedRuns(program.trustedSteps, entries);
    return true;
}

int TRPCore::EvaluateNotSteady(TRPItems &tokens, const TRPLinks &line, Extended &result)
{
    const TRPProgram *ready = line.m_program.get();
    if (ready && ready->engine == m_fastEngine && ready->fast && ready->FastFits()) {
        m_argCount = 0;
        return EvaluateAfterFast(tokens, *ready, line, result, RunFast(tokens, *ready, result));
    }
    return EvaluateInFull(tokens, nullptr, line, result);
}

template <size_t Code, bool Held>
[[gnu::always_inline]] inline bool TRPCore::StepOfRun(const TRPSteadyStep &q,
                                                      const Extended &carried, const Extended &held,
                                                      Extended &x, Extended &back, bool &longWay)
{
    if constexpr (Code == kSteadySquare || Code == kSteadySqrt) {
        const Extended a = q.carried ? carried : *q.a;
        return Code == kSteadySquare ? FastSquare<true>(a, *q.dst, x, q.leavesNumber)
                                     : FastSqrt<true>(a, *q.dst, x, q.leavesNumber);
    } else {
        Extended a = 0, b = 0;
        if (Held)
            a = held, b = carried;
        else if (q.carried == 1)
            a = carried, b = *q.b;
        else if (q.carried == 2)
            a = *q.a, b = carried;
        else
            a = *q.a, b = *q.b;
        constexpr TRPOp op = Code == TRPFastStep::Add        ? TRPOp::Add
                             : Code == TRPFastStep::Subtract ? TRPOp::Subtract
                             : Code == TRPFastStep::Multiply ? TRPOp::Multiply
                                                             : TRPOp::Divide;
        return ArithmeticInto<op, true, false, Held>(a, b, *q.ua, *q.ub, q.factor, q.shift, *q.dst,
                                                     q.keepNumber, q.readBack, x, back, longWay, 0,
                                                     q.leavesNumber);
    }
}

[[gnu::always_inline]] inline TRunEnd TRPCore::RunOfSteps(const TRPSteadyStep *&q,
                                                          uint64_t changedSources)
{
    Extended carried = 0;
    // A step whose sources did not change holds its result: the first that works takes the one
    // before's from its slot. Every step after it works too, its sources holding those of the
    // step before. The run ends before a step that carries nothing.
    while (!(q->sources & changedSources)) {
        if (!q[1].carried)
            return TRunEnd::Done;
        ++q;
        carried = q->carried == 1 ? *q->a : *q->b;
    }
    for (;; ++q) {
        Extended x = 0, back = 0;
        bool done = false;
        bool longWay = false;
        switch (q->code) {
        case TRPFastStep::Add:
            done = StepOfRun<TRPFastStep::Add>(*q, carried, carried, x, back, longWay);
            break;
        case TRPFastStep::Subtract:
            done = StepOfRun<TRPFastStep::Subtract>(*q, carried, carried, x, back, longWay);
            break;
        case TRPFastStep::Multiply:
            done = StepOfRun<TRPFastStep::Multiply>(*q, carried, carried, x, back, longWay);
            break;
        case TRPFastStep::Divide:
            done = StepOfRun<TRPFastStep::Divide>(*q, carried, carried, x, back, longWay);
            break;
        case kSteadySquare:
            done = StepOfRun<kSteadySquare>(*q, carried, carried, x, back, longWay);
            break;
        case kSteadySqrt:
            done = StepOfRun<kSteadySqrt>(*q, carried, carried, x, back, longWay);
            break;
        default:
            __builtin_unreachable();
        }
        if (!done)
            return TRunEnd::Full;
        // The step's own code reads back what needs a call, taking its operands from their
        // slots; the steps after take it from the slot.
        if (longWay) {
            if (q->carried && q[-1].leavesNumber)
                q[-1].dst->x = carried;
            return TRunEnd::Own;
        }
        if (!q[1].carried)
            return TRunEnd::Done;
        carried = q->carriesBack ? back : x;
    }
}

namespace {

// The run a square before it feeds that has straight code of its own (see
// TRPCore::RunOfShape): the root of a sum of squares, scaled. It is written out where the
// dispatch jumps to it; a few more would crowd the steps' code out of the inlining.
struct TRunShape
{
    size_t count;
    std::array<size_t, 4> codes;
};
constexpr TRunShape kRootOfSquares = {
    4, {kSteadySquare, TRPFastStep::Add, kSteadySqrt, TRPFastStep::Multiply}};

} // namespace

template <auto Shape>
[[gnu::always_inline]] inline TRunEnd TRPCore::RunOfShape(const TRPSteadyStep *&q,
                                                          uint64_t changedSources)
{
    // The square's number is stored for the evaluations after, and goes on in a register.
    const TRPSteadyStep &head = *q;
    Extended held = 0;
    if (!(head.sources & changedSources))
        held = head.dst->x;
    else if (!FastSquare<true>(*head.a, *head.dst, held))
        return TRunEnd::Full;
    const TRPSteadyStep *run = q + 1;
    for (; run->code == TRPFastStep::Read; ++run) {
        const TRPFastSlot &v = *run->dst;
        if (run->variable->m_version.count != v.seen) {
            q = run;
            return TRunEnd::Own;
        }
        if (v.external)
            m_external = true;
    }
    // As RunOfSteps: the steps whose sources did not change are passed over, the first that
    // works takes the number before it from its slot.
    Extended carried = 0;
    bool working = false;
    TRunEnd end = TRunEnd::Done;
    const auto step = [&]<size_t I>() __attribute__((always_inline))
    {
        const TRPSteadyStep &st = run[I];
        if (!working) {
            if (!(st.sources & changedSources))
                return true;
            working = true;
            if constexpr (I > 0)
                carried = st.carried == 1 ? *st.a : *st.b;
        }
        Extended x = 0, back = 0;
        bool longWay = false;
        if (!StepOfRun<Shape.codes[I], I == 1>(st, carried, held, x, back, longWay)) {
            end = TRunEnd::Full;
            return false;
        }
        if (longWay) {
            if constexpr (I > 0) {
                if (st.carried && run[I - 1].leavesNumber)
                    run[I - 1].dst->x = carried;
            }
            q = &st;
            end = TRunEnd::Own;
            return false;
        }
        carried = st.carriesBack ? back : x;
        return true;
    };
    const bool through = [&]<size_t... I>(std::index_sequence<I...>) __attribute__((always_inline))
    {
        return (step.template operator()<I>() && ...);
    }
    (std::make_index_sequence<Shape.count>());
    if (through)
        q = run + (Shape.count - 1);
    return end;
}

void TRPCore::ShapedRuns(std::vector<TRPSteadyStep> &steps, const TSteadyEntry *entries)
{
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].entry != entries[kSteadyRun])
            continue;
        size_t n = 1;
        while (i + n < steps.size() && steps[i + n].carried)
            ++n;
        // A square on its own before the reads before the run, whose number the run's second
        // step takes as its first operand, the second being carried.
        size_t h = i;
        while (h > 0 && steps[h - 1].entry == entries[kTrustedRead])
            --h;
        const TRunShape &shape = kRootOfSquares;
        if (h > 0 && steps[h - 1].entry == entries[kSteadySquare] && !steps[h - 1].carried &&
            n == shape.count && steps[i + 1].carried == 2 &&
            steps[i + 1].a == &steps[h - 1].dst->x &&
            std::equal(shape.codes.begin(), shape.codes.begin() + ptrdiff_t(n),
                       steps.begin() + ptrdiff_t(i),
                       [](size_t code, const TRPSteadyStep &q) { return code == q.code; }))
            steps[h - 1].entry = entries[kShapedRun];
        i += n - 1;
    }
}

int TRPCore::RunSteady(TRPItems &tokens, const TRPProgram &program, const TRPLinks &line,
                       Extended &result)
{
#define ZQ_ENTRY(label) TSteadyEntry(reinterpret_cast<std::uintptr_t>(&&label))
    static const TSteadyEntry kCode[] = {
        ZQ_ENTRY(startNumber),   ZQ_ENTRY(read),       ZQ_ENTRY(add),      ZQ_ENTRY(subtract),
        ZQ_ENTRY(multiply),      ZQ_ENTRY(divide),     ZQ_ENTRY(assign),   ZQ_ENTRY(maxMin),
        ZQ_ENTRY(ifStep),        ZQ_ENTRY(operation),  TSteadyEntry{},     ZQ_ENTRY(finish),
        ZQ_ENTRY(square),        ZQ_ENTRY(squareRoot), ZQ_ENTRY(round),    ZQ_ENTRY(trustedRead),
        ZQ_ENTRY(trustedAssign), ZQ_ENTRY(run),        ZQ_ENTRY(lazyAdd),  ZQ_ENTRY(lazySubtract),
        ZQ_ENTRY(lazyMultiply),  ZQ_ENTRY(lazyDivide), ZQ_ENTRY(shapedRun)};
#undef ZQ_ENTRY
    static_assert(std::size(kCode) == kShapedRun + 1);
    if (!program.steadyAnswer && !program.steadyMade)
        MakeSteady(program, kCode);
    // Where every item still holds the mark the last evaluation gave it, the trusted steps find
    // an unchanged line at least as soon as Unchanged does: a read of a variable not written
    // since and a step whose sources did not change do nothing.
    const bool trusted = program.steadyAnswer && !program.trustedSteps.empty() &&
                         program.markedWrites == TRPItem::MarkedWrites();
    if (!trusted && !program.changing && Unchanged(tokens, program, result))
        return 0;
    if (!program.steadyAnswer)
        return EvaluateAfterFast(tokens, program, line, result, RunFast(tokens, program, result));
    TRPFastSlot *const s = program.slots.data();
    // The last run was complete: every step whose sources did not change holds its result. It
    // stays complete unless this one stops.
    TFastMarks m;
    m.reuse = true;
    m.lastRun = program.run;
    const TRPSteadyStep *q = nullptr;
    if (trusted) {
        // The items keep those marks.
        m.run = m.lastRun;
        q = program.trustedSteps.data();
    } else {
        m.run = ++s_fastRuns;
        q = program.steadySteps.data();
    }
    uint64_t changedSources = 0;
#define ZQ_NEXT_STEP                                                                               \
    ++q;                                                                                           \
    goto *Label(q->entry)
    try {
        goto *Label(q->entry);
    startNumber:
        FastStartNumber(q->token, m);
        ZQ_NEXT_STEP;
    read : {
        TRPItem *const variable = q->variable;
        if (variable->m_value.IsText()) {
            StartName(q->token);
            goto full;
        }
        FastReadBound(q->token, variable, *q->dst, q->sources, m, changedSources);
        // Where the trusted read hands on the variable's real (see MakeSteady), a rounded
        // number is never left as seen: that read reads it again and stops.
        if (q->a && Rounds(q->dst->roundKind)) [[unlikely]]
            q->dst->seen = 0;
        ZQ_NEXT_STEP;
    }
    // The items hold the marks of the last evaluation, which this one keeps: a variable not
    // written since it was read gives what it gave, and its token shows it.
    trustedRead : {
        TRPFastSlot &v = *q->dst;
        TRPItem *const variable = q->variable;
        const uint64_t version = variable->m_version.count;
        if (version != v.seen) {
            // Mostly a real taken as it is, as last time: the token shows a real already, and
            // it and the slot take the new bits alone.
            const TRPValue &value = variable->m_value;
            if (value.GetType() == TRPValue::Type::Real && v.type == TRPValue::Type::Real &&
                variable->m_roundKind == v.roundKind && !Rounds(v.roundKind) &&
                variable->m_digits == v.digits) {
                if (!SameBits(v.x, value.Real())) {
                    q->token->m_value.ReplaceRealOf(value.Real());
                    CopyReal(v.x, value.Real());
                    changedSources |= q->sources;
                }
                const bool external = variable->m_state == RPState::External;
                if (external)
                    m_external = true;
                v.external = external;
                v.seen = version;
                ZQ_NEXT_STEP;
            }
            if (value.IsText())
                goto read;
            FastReadBound<true>(q->token, variable, v, q->sources, m, changedSources);
            // The steps after may take the variable's real itself (see MakeSteady), which is
            // not what a rule that rounds it gives.
            if (q->a && Rounds(v.roundKind)) [[unlikely]]
                goto full;
        } else if (v.external) {
            m_external = true;
        }
        ZQ_NEXT_STEP;
    }
    // The target and its variable hold the last evaluation's assignment (the variable is the
    // one that evaluation kept the target in, as the bindings hold), unless the value now gives
    // the target another rounding, type or exactness.
    trustedAssign : {
        const TRPFastSlot &value = *q->value;
        TRPFastSlot &d = *q->dst;
        uint8_t kind = 0;
        int32_t digits = 0;
        if (!AssignedAsBefore(value, d, kind, digits))
            goto assign;
        if (q->sources & changedSources)
            AssignAgain(q->token, value, d, q->variable);
        ZQ_NEXT_STEP;
    }
    // The arithmetic steps, each with its operation.
#define ZQ_ARITHMETIC_STEP(op, byUnits)                                                            \
    {                                                                                              \
        Extended x = 0, back = 0;                                                                  \
        bool longWay = false;                                                                      \
        if ((q->sources & changedSources) &&                                                       \
            !ArithmeticInto<op, false, byUnits>(*q->a, *q->b, *q->ua, *q->ub, q->factor, q->shift, \
                                                *q->dst, q->keepNumber, q->readBack, x, back,      \
                                                longWay, q->lazy))                                 \
            goto full;                                                                             \
    }                                                                                              \
    ZQ_NEXT_STEP
#define ZQ_ARITHMETIC_STEPS(add, subtract, multiply, divide, byUnits)                              \
    add:                                                                                           \
    ZQ_ARITHMETIC_STEP(TRPOp::Add, byUnits);                                                       \
    subtract:                                                                                      \
    ZQ_ARITHMETIC_STEP(TRPOp::Subtract, byUnits);                                                  \
    multiply:                                                                                      \
    ZQ_ARITHMETIC_STEP(TRPOp::Multiply, byUnits);                                                  \
    divide:                                                                                        \
    ZQ_ARITHMETIC_STEP(TRPOp::Divide, byUnits)
        ZQ_ARITHMETIC_STEPS(add, subtract, multiply, divide, false);
        // The same where an operand or the read-back may be left to units.
        ZQ_ARITHMETIC_STEPS(lazyAdd, lazySubtract, lazyMultiply, lazyDivide, true);
#undef ZQ_ARITHMETIC_STEPS
#undef ZQ_ARITHMETIC_STEP
    assign:
        FastAssign(*q->step, s[q->step->a], *q->dst, q->variable, m,
                   (q->sources & changedSources) != 0);
        ZQ_NEXT_STEP;
    maxMin:
        FastMaxMin(*q->step, s, m, (q->sources & changedSources) != 0);
        ZQ_NEXT_STEP;
    ifStep:
        FastIf(*q->step, s, m, (q->sources & changedSources) != 0);
        ZQ_NEXT_STEP;
    operation:
        if ((q->sources & changedSources) && !FastPure(*q->step, s))
            goto full;
        ZQ_NEXT_STEP;
    square : {
        Extended v = 0;
        if ((q->sources & changedSources) && !FastSquare<true>(*q->a, *q->dst, v))
            goto full;
        ZQ_NEXT_STEP;
    }
    squareRoot : {
        Extended v = 0;
        if ((q->sources & changedSources) && !FastSqrt<true>(*q->a, *q->dst, v))
            goto full;
        ZQ_NEXT_STEP;
    }
    round:
        if ((q->sources & changedSources) && !FastRound(q->roundKind, q->digits, *q->a, *q->dst))
            goto full;
        ZQ_NEXT_STEP;
    // A run of steps, each taking the number the step before made (see RunOfSteps).
    run:
        switch (RunOfSteps(q, changedSources)) {
        case TRunEnd::Done:
            ZQ_NEXT_STEP;
        case TRunEnd::Full:
            goto full;
        case TRunEnd::Own:
            goto *Label(kCode[q->code]);
        }
    shapedRun : {
        // Apart from q, which the dispatch keeps in a register.
        const TRPSteadyStep *at = q;
        const TRunEnd end = RunOfShape<kRootOfSquares>(at, changedSources);
        q = at;
        switch (end) {
        case TRunEnd::Done:
            ZQ_NEXT_STEP;
        case TRunEnd::Full:
            goto full;
        case TRunEnd::Own:
            // A read stops a run entered at a square as a trusted read.
            goto *Label(q->code == TRPFastStep::Read ? kCode[kTrustedRead] : kCode[q->code]);
        }
    }
    finish:
        // A steady line kept the structure it was entered with (see TRPProgram::Steady).
        FastDone(tokens, program, m, changedSources, program.structure, *program.steadyAnswer,
                 result);
        return 0;
    } catch (const std::exception &) {
    }
#undef ZQ_NEXT_STEP
full:
    program.complete = false;
    return EvaluateAfterFast(tokens, program, line, result, TFastEnd::Full);
}

} // namespace zq
