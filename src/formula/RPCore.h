#pragma once
// The reverse-polish formula engine: tokeniser, conversion of statements into
// reverse-polish lines, and the evaluator with its operator and function handlers.
// A formula is tokenised and compiled once; its lines can then be evaluated many times.
#include "foundation/ZQTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace zq {

class TRPCore;
struct TRPItem;

// Errors raised inside a handler; the evaluator turns them into error codes and none
// leaves the engine.
ZQ_DECLARE_ERROR(EMathError, EZQError)      // any other math error: -10
ZQ_DECLARE_ERROR(EZeroDivide, EMathError)   // -9
ZQ_DECLARE_ERROR(ERPFormat, EMathError)     // -3
ZQ_DECLARE_ERROR(ERPNotRef, EMathError)     // -5
ZQ_DECLARE_ERROR(ERPNotLet, EMathError)     // -11
ZQ_DECLARE_ERROR(ERPNotCalcStr, EMathError) // -6

// Item kinds (the Kind of a token and of an operator-table entry).
namespace RPKind {
enum : int32_t {
    Blank = 0,  // blank run or not classified; ignored by the conversion
    Bang = 1,   // "!" that marks a statement written target first
    Assign = 2, // "="
    Binary = 3, // two-operand operator
    Unary = 4,  // "++" / "--"
    Open = 5,   // opening bracket
    Close = 6,  // closing bracket
    Function = 7,
    Compare = 8,
    Number = 9,
    Name = 10,       // variable, or cell reference in the cell dialect
    Constant = 12,   // "pai", "π"
    Separator = 13,  // ","
    Marker = 14,     // "<x>"
    ShownText = 15,  // text between single quotation marks
    HiddenText = 16, // text between double quotation marks
    Hash = 17,       // "#"; as a display kind also: hidden after evaluation
    EndOfLine = 18,
    Reserved = 19,  // set by callers; evaluation gives -12
    BadNumber = 20, // begins with a digit or "." but is not a number
};
}

// Display kinds besides the item kinds 15, 16 and 17.
namespace RPDisplay {
enum : int32_t { Normal = 0, ByName = 10 };
}

// Resolution state of an item.
namespace RPState {
enum : uint8_t { Unresolved = 0, Own = 1, Copied = 2, External = 3 };
}

// Error codes of conversion and evaluation.
namespace RPError {
enum : int32_t {
    None = 0,
    Undefined = -1,
    Conversion = -2,
    Format = -3,
    Index = -4,
    NotDefined = -5,
    TextValue = -6,
    BracketMismatch = -7,
    BracketOpen = -8,
    ZeroDivide = -9,
    Math = -10,
    NoTarget = -11,
    ReservedWord = -12,
    BadNumber = -13,
    NoFormula = -14,
    NoAnswer = -15,
    NoUnitQuantity = -16,
};
}

// Copies a real by its ten bytes: an 80-bit load or store through the x87 unit is slow, and a
// copy needs no arithmetic.
inline void CopyReal(Extended &to, const Extended &from)
{
    std::memcpy(&to, &from, 8);
    std::memcpy(reinterpret_cast<char *>(&to) + 8, reinterpret_cast<const char *>(&from) + 8, 2);
}

// The value of an item: an extended real, an integer or a text.
class TRPValue
{
public:
    enum class Type : uint8_t { Real, Integer, Text };

    TRPValue() = default;
    TRPValue(Extended real)
        : m_real(real)
    {
    }
    static TRPValue FromInteger(int64_t value);
    static TRPValue FromText(const QString &text);

    Type GetType() const { return m_type; }
    bool IsText() const { return m_type == Type::Text; }
    bool IsNumber() const { return m_type != Type::Text; }
    // The number (0 for a text).
    Extended Number() const { return m_type == Type::Text ? 0 : m_real; }
    // Makes the value a number: a real, or an integer (held exactly in value).
    void SetNumber(Type type, Extended value)
    {
        if (!m_text.isNull())
            m_text = QString();
        m_type = type;
        m_real = value;
        m_int = type == Type::Integer ? int64_t(value) : 0;
    }
    // Makes the value the number of another (what SetNumber(number.GetType(),
    // number.Number()) makes), its real copied by its bits.
    void SetNumberOf(const TRPValue &number)
    {
        if (!m_text.isNull())
            m_text = QString();
        m_type = number.m_type;
        CopyReal(m_real, number.m_real);
        m_int = number.m_int;
    }
    // SetNumber(Type::Real, value), value copied by its bits.
    void SetRealOf(const Extended &value)
    {
        if (!m_text.isNull())
            m_text = QString();
        m_type = Type::Real;
        CopyReal(m_real, value);
        m_int = 0;
    }
    // SetRealOf(value) for a value that holds a real already.
    void ReplaceRealOf(const Extended &value) { CopyReal(m_real, value); }
    // The real held (0 for a text), to be copied or compared by its bits.
    const Extended &Real() const { return m_real; }
    int64_t Integer() const { return m_int; }
    const QString &Text() const { return m_text; }
    // The number; a text is converted strictly and ERPNotCalcStr is raised when it is not one.
    Extended ToReal() const;
    // Plain text of the value ("0.########" for reals).
    QString ToString() const;

private:
    Extended m_real = 0;
    int64_t m_int = 0;
    QString m_text;
    Type m_type = Type::Real;
};

// What the evaluator does for a token of an operator-table entry.
enum class TRPOp : uint8_t {
    None, // brackets and the operand entry
    Assign,
    NextArgument,
    Add,
    Subtract,
    Multiply,
    Divide,
    Power,
    Plus,
    Negate,
    Equal,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    NotEqual,
    Sqrt,
    Cbr,
    Log,
    Ln,
    Exp,
    Sin,
    Cos,
    Tan,
    ArcSin,
    ArcCos,
    ArcTan,
    Sinh,
    Cosh,
    Tanh,
    ArcSinh,
    ArcCosh,
    ArcTanh,
    Deg,
    Rad,
    Grad,
    Int,
    Fix,
    Round,
    RoundUp,
    RoundDown,
    Max,
    Min,
    Abs,
    If,
    Mod,
    Pi,
    // The cell dialect.
    Range,
    IsBlank,
    Sum,
    CountA,
    PiUnit,
    // The logic operators of the module dialect.
    And,
    Or,
};

// One entry of the operator table.
struct TRPFunc
{
    QString Name; // symbol as it appears in a token's folded name; empty for the operand entry
    int32_t Level = -1;
    QString Pair;      // matching bracket of a bracket
    QString Text;      // replacement text of the calculation-process text; empty = the token's own
    uint8_t Shown = 1; // 0: only the effective argument is shown in the calculation process
    int32_t Kind = 0;
    TRPOp Op = TRPOp::None; // the evaluation routine; none for brackets and operands
};

// A token of a formula, a variable, or a temporary result. Every write goes through a setter,
// which clears the item's write mark: the fast evaluation marks what it writes with its run and
// leaves alone, on its next run, what still holds that mark and the same inputs. A new kind or
// name (or a copy over an item) also changes the structure count, which lets a line evaluated
// again in an unchanged structure skip checking its tokens.
struct TRPItem
{
public:
    TRPItem() = default;
    // A copy is a write of every field.
    TRPItem(const TRPItem &other) = default;
    TRPItem &operator=(const TRPItem &other) = default;

    const QString &Name() const { return m_name; }
    void SetName(QString v)
    {
        Touch();
        if (m_name != v)
            Restructure();
        m_name = std::move(v);
    }
    QString &EditName() { return Touch(), Restructure(), m_name; }
    const QString &Text() const { return m_text; }
    void SetText(QString v) { Touch(), m_text = std::move(v); }
    QString &EditText() { return Touch(), m_text; }
    int32_t Step() const { return m_step; }
    void SetStep(int32_t v) { Touch(), m_step = v; }
    int32_t Column() const { return m_column; }
    void SetColumn(int32_t v) { Touch(), m_column = v; }
    int32_t Line() const { return m_line; }
    void SetLine(int32_t v) { Touch(), m_line = v; }
    uint8_t RoundKind() const { return m_roundKind; }
    void SetRoundKind(uint8_t v) { Touch(), m_roundKind = v; }
    int32_t Digits() const { return m_digits; }
    void SetDigits(int32_t v) { Touch(), m_digits = v; }
    const TRPValue &Value() const { return m_value; }
    void SetValue(TRPValue v) { Touch(), m_value = std::move(v); }
    TRPValue &EditValue() { return Touch(), m_value; }
    uint8_t State() const { return m_state; }
    void SetState(uint8_t v) { Touch(), m_state = v; }
    uint8_t Exact() const { return m_exact; }
    void SetExact(uint8_t v) { Touch(), m_exact = v; }
    TRPItem *ErrorSource() const { return m_errorSource; }
    void SetErrorSource(TRPItem *v) { Touch(), m_errorSource = v; }
    int32_t ErrorCode() const { return m_errorCode; }
    void SetErrorCode(int32_t v) { Touch(), m_errorCode = v; }
    int32_t Kind() const { return m_kind; }
    void SetKind(int32_t v)
    {
        Touch();
        if (m_kind != v)
            Restructure();
        m_kind = v;
    }
    int32_t DisplayKind() const { return m_displayKind; }
    void SetDisplayKind(int32_t v) { Touch(), m_displayKind = v; }
    const TRPFunc *Func() const { return m_func; }
    void SetFunc(const TRPFunc *v) { Touch(), m_func = v; }
    const QString &RefName() const { return m_refName; }
    void SetRefName(QString v) { Touch(), m_refName = std::move(v); }
    int32_t Binding() const { return m_binding; }
    void SetBinding(int32_t v) { Touch(), m_binding = v; }
    // Changes whenever any item takes another kind or name, or is copied over.
    static uint64_t Structure() { return s_structure; }
    // Counts the writes over items that carry a fast evaluation's mark: while it stays, every
    // mark holds.
    static uint64_t MarkedWrites() { return s_markedWrites; }
    // Changes with every write to the item (a copy over it and a copy of it included), to a
    // count no item had before: while it stays, the item holds what it held.
    uint64_t Version() const { return m_version.count; }

private:
    friend class TRPCore;
    // The fast evaluation's run that wrote the item last; 0 once anything else wrote it.
    struct TWriteMark
    {
        uint64_t run = 0;
        TWriteMark() = default;
        TWriteMark(const TWriteMark &) {}
        TWriteMark &operator=(const TWriteMark &)
        {
            Clear();
            Restructure();
            return *this;
        }
        void Clear()
        {
            if (run != 0) {
                run = 0;
                ++s_markedWrites;
            }
        }
    };
    // The count of the item's last write (see Version).
    struct TVersion
    {
        uint64_t count = Next();
        TVersion() = default;
        TVersion(const TVersion &)
            : count(Next())
        {
        }
        TVersion &operator=(const TVersion &)
        {
            count = Next();
            return *this;
        }
        static uint64_t Next() { return ++s_writes; }
    };
    void Touch()
    {
        m_mark.Clear();
        m_version.count = TVersion::Next();
    }
    static void Restructure() { ++s_structure; }
    static inline uint64_t s_structure = 1;
    static inline uint64_t s_markedWrites = 0;
    static inline uint64_t s_writes = 0;

    QString m_name; // folded to half-width and lower case (names may keep their case)
    QString m_text; // as written
    int32_t m_step = 0;
    int32_t m_column = 0; // CP932 byte offset of the token within its line
    int32_t m_line = 0;   // source line, from 0
    uint8_t m_roundKind = 0;
    int32_t m_digits = 0;
    TRPValue m_value;
    uint8_t m_state = RPState::Unresolved;
    uint8_t m_exact = 1; // 0: the value is read back rounded to eight decimals
    TRPItem *m_errorSource = nullptr;
    int32_t m_errorCode = 0;
    int32_t m_kind = RPKind::Number;
    int32_t m_displayKind = RPDisplay::Normal;
    const TRPFunc *m_func = nullptr;
    // The reference a resolver replaced Name of (the cell dialect writes the cell's text
    // into Name); the evaluator puts it back before the next evaluation.
    QString m_refName;
    // Cell dialect: the reference the owner bound this name token to before its first
    // evaluation; -1 when none.
    int32_t m_binding = -1;
    // A variable's value rounded by its own rule, kept while the value and the rule stay.
    Extended m_roundedFrom = 0;
    Extended m_rounded = 0;
    uint8_t m_roundedKind = 0; // 0: nothing kept
    int32_t m_roundedDigits = 0;
    TWriteMark m_mark;
    TVersion m_version;
};

// Whether item stands at or after mark in the formula's text.
inline bool RPAtOrAfter(const TRPItem *item, const TRPItem *mark)
{
    return item->Line() > mark->Line() ||
           (item->Line() == mark->Line() && item->Column() >= mark->Column());
}

// Name order of every sorted list: CP932 byte order, case-sensitive.
int RPCompareNames(const QString &a, const QString &b);

// The operator table, sorted by Name.
class TRPFuncs
{
public:
    TRPFunc *NewItem();
    void SetItem(TRPFunc *entry, const QString &name, int32_t level, const QString &pair,
                 const QString &text, uint8_t shown, int32_t kind, TRPOp op);
    // Bisection; nullptr when absent.
    TRPFunc *Find(const QString &name) const;
    void Sort();
    int Count() const { return int(m_items.size()); }
    TRPFunc *GetItem(int index) const { return m_items.at(size_t(index)).get(); }

private:
    std::vector<std::unique_ptr<TRPFunc>> m_items;
};

// An owning list of items (tokens or variables). Variable lists are kept sorted by Name.
class TRPItems
{
public:
    TRPItems() = default;
    TRPItems(const TRPItems &) = delete;
    TRPItems &operator=(const TRPItems &) = delete;
    // A list moved in or out has changed for whoever searched it.
    TRPItems(TRPItems &&other) noexcept;
    TRPItems &operator=(TRPItems &&other) noexcept;
    ~TRPItems();

    int Count() const { return int(m_items.size()); }
    TRPItem *GetItem(int index) const { return m_items.at(size_t(index)); }
    // A new record (empty texts, value 0, State 0, Exact 1, Kind 9): appended, or with
    // append false inserted where the last IndexOf left off.
    TRPItem *NewItem(bool append = true);
    // Appends copies of every record of other.
    void AddFrom(const TRPItems &other);
    // Bisection by exact Name; -1 when absent. Remembers the last probe.
    int IndexOf(const QString &key);
    // The first record with that exact Name, from the start.
    TRPItem *Locate(const QString &key) const;
    void Sort();
    // Folds name (half-width, and lower case unless keepCase) and finds it by bisection.
    TRPItem *FindName(const QString &name, bool keepCase = false);
    void Delete(int index);
    void Clear();
    bool Contains(const TRPItem *item) const;
    // Changes whenever records are added, removed or reordered (never to an earlier value of any
    // list), so that an engine knows when names it found may have moved.
    uint64_t Generation() const { return m_generation; }
    // The newest generation of any list: while it stays, no list has changed.
    static uint64_t LatestGeneration() { return s_latestGeneration; }

    // State of the last operation on the list.
    TRPItem *CurrentToken = nullptr;
    TRPItem *ErrorToken = nullptr;
    int32_t ErrorCode = 0;

private:
    void Changed();
    void DeleteAll();

    // Owned; plain pointers, so that inserting into a long sorted list moves them as one block.
    std::vector<TRPItem *> m_items;
    int m_lastIndex = -1;
    int m_lastCompare = 0;
    uint64_t m_generation = 0;
    static inline uint64_t s_latestGeneration = 0;
};

struct TRPProgram;

// A list of item pointers it does not own: a statement, a reverse-polish line, the value
// stack, a reference list.
class TRPLinks
{
public:
    TRPLinks();
    ~TRPLinks();
    TRPLinks(const TRPLinks &other);
    TRPLinks &operator=(const TRPLinks &other);

    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    TRPItem *GetItem(int index) const { return m_items.at(size_t(index)); }
    void Add(TRPItem *item);
    // Inserts where the last IndexOf left off.
    void Insert(TRPItem *item);
    void InsertAt(int index, TRPItem *item);
    void Remove(int index);
    void Push(TRPItem *item) { Add(item); }
    TRPItem *Pop();
    TRPItem *Top() const { return m_items.empty() ? nullptr : m_items.back(); }
    void SetTop(TRPItem *item);
    void AddAll(const TRPItems &tokens);
    // Bisection by Name; -1 when absent. Remembers the last probe.
    int IndexOf(const QString &key);
    void Sort();
    void Clear();
    void Reserve(int n) { m_items.reserve(size_t(n)); }

private:
    friend class TRPCore;
    void Changed() { m_program.reset(); }

    std::vector<TRPItem *> m_items;
    int m_lastIndex = -1;
    int m_lastCompare = 0;
    // The line compiled for evaluation, made on its first evaluation and dropped by any change.
    mutable std::unique_ptr<TRPProgram> m_program;
};

// An owning list of reverse-polish lines (or statements).
class TRPLines
{
public:
    int Count() const { return int(m_lines.size()); }
    TRPLinks *GetItem(int index) const { return m_lines.at(size_t(index)).get(); }
    TRPLinks *AddNew();
    void Clear() { m_lines.clear(); }
    auto begin() const { return m_lines.cbegin(); }
    auto end() const { return m_lines.cend(); }

private:
    std::vector<std::unique_ptr<TRPLinks>> m_lines;
};

// The lines of one step of the calculation-process text, with the widths of their lines and
// the blank lines still to add.
class TRPBuff : public QStringList
{
public:
    int Width = 0;
    int PendingBlank = 0;
    void Reset()
    {
        clear();
        Width = 0;
        PendingBlank = 0;
    }
};

// Folds a token to half-width, and to lower case unless keepCase.
QString RPFoldName(const QString &text, bool keepCase);

// A value on the evaluation stack: a number, an integer or a text, with its rounding, its
// read-back mark and the error it carries. Operands keep the token they stand for; results
// take the position of the operator that made them.
struct TRPVal
{
    enum Flag : uint8_t {
        IsToken = 1,    // a token of the formula, not a result
        Unresolved = 2, // a name not yet resolved
        NameKind = 4,   // a name, or the result of an assignment (item kind 10)
        NameBlank = 8,  // its Name is blank (results, empty cells)
        HasSource = 16, // carries the error of an operand
    };
    Extended x = 0;
    const TRPValue *text = nullptr; // a text value: the value that holds it
    TRPItem *tok = nullptr;         // the token it stands for, or its operator's token
    TRPItem *srcTok = nullptr;      // the token whose error it carries, when one of the formula
    int32_t srcCode = 0;            // that error's code
    int32_t ownCode = 0;            // an error recorded on this value itself
    int32_t digits = 0;
    int32_t sym = -1; // a name: its symbol
    TRPValue::Type type = TRPValue::Type::Real;
    uint8_t exact = 1;
    uint8_t roundKind = 0;
    uint8_t flags = 0;

    bool Has(Flag f) const { return (flags & f) != 0; }
    // The value as an item value.
    TRPValue ToValue() const;
};

// No units known (see TRPFastSlot::units).
inline constexpr int64_t kNoUnits = std::numeric_limits<int64_t>::min();
// The most units of a read-back that steps work out from units: its number lies below 10^10
// however the operation rounded it.
inline constexpr int64_t kUnitsLimit = 1'000'000'000'000'000'000 - (int64_t(1) << 20);

// A value of the fast evaluation: a number with its rounding and read-back mark.
struct TRPFastSlot
{
    Extended x = 0;
    // x read back at eight decimals, worked out where x is made; held while not exact (by an
    // if's slot always), or by units alone where steady steps take it so (see
    // TRPSteadyStep::lazy).
    Extended back = 0;
    // back as a whole number of 10^-8 units, back being units / 1e8L to the bit, where the
    // step that wrote back knows it (kNoUnits where not): the steps after decide their own
    // read-back from it without waiting for the quotient.
    int64_t units = kNoUnits;
    int32_t digits = 0;
    TRPValue::Type type = TRPValue::Type::Real;
    uint8_t exact = 1;
    uint8_t roundKind = 0;
    // Assign: the variable the target was kept in by the last evaluation.
    const TRPItem *kept = nullptr;
    // Read: the version of the variable the number was read from (0: none), and whether that
    // variable is supplied from outside.
    uint64_t seen = 0;
    bool external = false;
    // The number as the steps after take it read back: x when exact, else back.
    const Extended &Read() const { return exact ? x : back; }
};

// A step of the fast evaluation. Operands and results live in numbered slots: numbers and
// what constants alone give are filled when the line is made ready; names are read into their
// slot by a Read step just before the operation that takes them, in the order the full
// evaluation reads them. Number tokens are started by their own steps, name tokens by the steps
// that read or assign them. A sum over one range of two names is one step (RangeSum): a is the
// instruction of the range's first name, the second follows it. The last step is End.
struct TRPFastStep
{
    enum Code : uint8_t {
        StartNumber,
        Read,
        // The arithmetic steps: + - * / on operands read back at eight decimals.
        Add,
        Subtract,
        Multiply,
        Divide,
        Assign,
        MaxMin,
        If,
        Operation,
        RangeSum,
        End
    };
    Code code = Operation;
    TRPOp op = TRPOp::None;
    uint8_t argCount = 0;         // separators before the operation
    uint8_t kind = 0;             // arithmetic, MaxMin, If, Operation: its token's kind
    bool readBack = true;         // arithmetic: a step after it reads its result back
    bool keepNumber = true;       // arithmetic: a step after it takes its result as it is
    uint16_t a = 0, b = 0, c = 0; // operand slots, in the order the stack held them
    uint16_t dst = 0;             // Read: the name's slot
    int32_t sym = -1;             // Read and Assign: the name's symbol
    TRPItem *token = nullptr;     // the operation's token; Read and Assign: the name's
    // The values read from outside (Read and RangeSum steps, one bit each, the 63rd shared by
    // all from there on) that the step's result depends on, with kFresh on every other step;
    // Read and RangeSum: their own bit.
    uint64_t sources = 0;
    static constexpr uint64_t kFresh = uint64_t(1) << 63;
    bool Arithmetic() const { return code >= Add && code <= Divide; }
};

// Where the code of a steady step begins: the address of a label of the evaluation's dispatch,
// which only the dispatch turns back into one.
enum class TSteadyEntry : std::uintptr_t {};

// How a run of steady steps ended: at its last step, where the full evaluation takes over, or
// at a step that its own code must work out.
enum class TRunEnd : uint8_t { Done, Full, Own };

// A fast step of a steady line (see TRPProgram::Steady) with what it works on found once for
// the structure and the bindings the line holds: its code, slots, token and bound variable.
struct TRPSteadyStep
{
    TSteadyEntry entry{};
    const TRPFastStep *step = nullptr;
    TRPItem *token = nullptr;
    TRPItem *variable = nullptr; // Read and Assign: the variable the name is bound to
    TRPFastSlot *dst = nullptr;
    const TRPFastSlot *value = nullptr; // Assign: the slot of the value assigned
    // Arithmetic: the operands as taken (read back where not exact); Read: see MakeSteady.
    const Extended *a = nullptr;
    const Extended *b = nullptr;
    // Arithmetic: their units (kNoUnits where none can be known); a product or quotient with a
    // constant whole factor: the units of the other operand in ua, the factor in factor.
    const int64_t *ua = nullptr;
    const int64_t *ub = nullptr;
    int64_t factor = 0;
    int8_t shift = -1; // a divisor that is a positive power of two: its exponent
    uint64_t sources = 0;
    int32_t digits = 0;    // a rounding to a constant number of decimals: the decimals
    uint8_t roundKind = 0; // and the rounding
    bool readBack = true;
    bool keepNumber = true;
    // The entry's index in the dispatch (TRPFastStep::Code, or one of the steady forms).
    uint8_t code = 0;
    // A step of a run that takes the number of the step before in a register (see
    // TRPCore::RunSteady): the operand it is (1 the first, 2 the second; 0 for the run's first
    // step and any other), and whether the step after takes this one's number read back.
    uint8_t carried = 0;
    bool carriesBack = false;
    // A step of a run whose number only the step after takes, carried, which works whenever
    // this one does and only then (their sources are the same reads): no evaluation reads the
    // number from the slot, which the step leaves unwritten. Where the step after stops the run
    // for its own code, the run writes it there first.
    bool leavesNumber = false;
    // Arithmetic: where its units decide its read-back, the read-back is left unwritten, as the
    // steps after take it by its units (kLazyBack); an operand so left is worked out from its
    // units where they are known (kLazyA, kLazyB).
    enum : uint8_t { kLazyBack = 1, kLazyA = 2, kLazyB = 4 };
    uint8_t lazy = 0;
};

// The reverse-polish line made ready for evaluation: one instruction per token, numbers read,
// names tied to the engine's symbols.
struct TRPProgram
{
    enum Code : uint8_t { Number, Name, Operation, Fail };
    struct Instr
    {
        Code code;
        TRPOp op;
        uint8_t kind; // the token's kind when the line was made ready
        int32_t arg;  // Number: index into the numbers; Name: symbol; Fail: error code
        TRPItem *token;
    };
    uint64_t engine = 0; // the serial of the engine that made it
    bool tooShort = false;
    bool fast = false; // the line can be evaluated on numbers alone (TRPCore::RunFast)
    std::vector<Instr> code;
    std::vector<TRPVal> numbers;
    // What the line was made ready from: per instruction its token and the token's kind, and
    // per number its text. The tokens the fast steps start or operate on are checked by those
    // steps and come after fastKinds, unless a step follows an assignment (checkAll): a line must
    // not be found stale once it has assigned.
    struct KindFit
    {
        const TRPItem *token;
        int32_t kind;
    };
    struct TextFit
    {
        const TRPItem *token;
        const char16_t *data; // the data of text, which keeps it from being reused
        QString text;
    };
    std::vector<KindFit> kindFits;
    mutable std::vector<TextFit> textFits;
    size_t fastKinds = 0;
    bool checkAll = true;
    // The fast evaluation (when fast): the steps left after constants are worked out and the
    // slot of the answer.
    std::vector<TRPFastStep> steps;
    mutable std::vector<TRPFastSlot> slots;
    // Complete while the last fast evaluation ran to its end, so that a step whose operands are
    // as they were then still holds its result.
    mutable bool complete = false;
    // That evaluation's run (see TRPItem's write mark), and the marked writes counted after it.
    mutable uint64_t run = 0;
    mutable uint64_t markedWrites = 0;
    // That evaluation worked steps out anew: the next is not first looked at for being
    // unchanged (see TRPCore::Unchanged), which a line whose inputs keep changing would pay for.
    mutable bool changing = true;
    // The item structure that evaluation ran in, when it also read and assigned every name
    // through its symbol's binding (0 when not), and the engine's counts the bindings hold by
    // (see SymbolEpoch) as they were then. While all three stay, every token still has the kind
    // and text it was made ready from and every binding holds.
    mutable uint64_t structure = 0;
    const uint64_t *epochs[2] = {};
    mutable uint64_t epochsSeen[2] = {};
    // The steps as a steady line runs them, found on its first steady evaluation after one
    // that checked its tokens and bindings (none when the line cannot run them: steadyAnswer
    // stays null). Steady evaluations one after another run in the same structure and bindings.
    mutable std::vector<TRPSteadyStep> steadySteps;
    // The same without the steps that start number tokens, for a line whose items hold the
    // marks of its last evaluation (see TRPItem::MarkedWrites) and are each written by one
    // step: that evaluation's mark stays and those steps have nothing to do.
    mutable std::vector<TRPSteadyStep> trustedSteps;
    mutable bool steadyMade = false;
    mutable const Extended *steadyAnswer = nullptr;
    // The slots whose read-back the steady steps may leave unwritten (see TRPSteadyStep::lazy).
    mutable std::vector<uint16_t> lazyBacks;
    // The line's last item, which an evaluation of it leaves current.
    TRPItem *lastToken = nullptr;
    uint16_t answer = 0;
    bool answerKnown = false; // the answer is a constant: answerValue holds it read back
    Extended answerValue = 0;
    // The line's last fast evaluation ran to its end and nothing it checked has changed since.
    bool Steady() const
    {
        return complete && structure == TRPItem::Structure() && *epochs[0] == epochsSeen[0] &&
               *epochs[1] == epochsSeen[1];
    }
    // Before a fast evaluation: the tokens its steps do not start still have their kinds.
    bool FastFits() const
    {
        if (checkAll)
            return StillFits();
        for (size_t i = 0; i < fastKinds; ++i) {
            if (kindFits[i].token->Kind() != kindFits[i].kind)
                return false;
        }
        return true;
    }
    // A number token still has the text it was read from.
    bool TextFits(const TextFit &f) const
    {
        if (f.token->Name().data_ptr().data() == f.data)
            return true;
        if (f.token->Name() != f.text)
            return false;
        // The same text in a new string: that string is kept and its data taken from now on.
        TextFit &kept = const_cast<TextFit &>(f);
        kept.text = f.token->Name();
        kept.data = kept.text.data_ptr().data();
        return true;
    }
    // Callers may mark tokens reserved or change a number's text after compiling.
    bool StillFits() const
    {
        for (const KindFit &f : kindFits) {
            if (f.token->Kind() != f.kind)
                return false;
        }
        for (const TextFit &f : textFits) {
            if (!TextFits(f))
                return false;
        }
        return true;
    }
};

class TRPCore
{
public:
    TRPCore();
    virtual ~TRPCore();
    TRPCore(const TRPCore &) = delete;
    TRPCore &operator=(const TRPCore &) = delete;

    // Scanner: with a text, starts a new scan of it; without, continues. Empty at the end.
    // The scan state belongs to this engine.
    virtual QString NextToken(const QString *text = nullptr);

    // Fills tokens from all lines, one end-of-line token per line; returns the token count.
    // The tokens refer to this engine's operator table: compile and evaluate them with the
    // engine that tokenised them, while it lives.
    int Tokenize(const QStringList &lines, TRPItems &tokens, bool keepCase = false);
    // Rebuilds the lines from the tokens' texts, a new line at each end-of-line token.
    static void JoinTokens(QStringList &lines, const TRPItems &tokens);

    // ---- calculation-process text (after evaluation); widths count CP932 bytes
    // The text of an item's value: rounded by its rule, else the shortest exact text.
    static void ValueText(const TRPItem *item, QString &text);
    static void ItemsToText(QStringList &lines, const TRPItems &tokens)
    {
        JoinTokens(lines, tokens);
    }
    // The display lines: values in place of names, annotations as their marks say.
    void ItemsToLines(QStringList &lines, const TRPItems &tokens, int width, bool wrapAtTokens,
                      bool markerLines, bool substitute, bool groupDigits) const;
    // Hides the parts of not-shown functions that the evaluation left out: 0 or -3.
    int MarkSkipped(TRPItems &tokens, const TRPLines &lines);
    int MarkSkippedLine(TRPItems &tokens, const TRPLinks &line);
    // The step-by-step text: one entry per step.
    void ItemsToSteps(QStringList &lines, TRPItems &tokens, int width, bool wrapAtTokens,
                      bool cellMode, bool showHidden, bool substitute);

    // Converts the tokens into reverse-polish lines, one per statement: 0 or an error code.
    // Each line is made ready for evaluation once, when it is first evaluated.
    int Compile(TRPItems &tokens, TRPLines &lines);
    // The same, copying the first non-empty line into line.
    int CompileFirst(TRPItems &tokens, TRPLinks &line);
    // The conversion, also returning the statements in source order.
    int ConvertToLines(TRPItems &tokens, TRPLines &statements, TRPLines &lines);

    // Evaluates every line with an empty reference list; result is the last line's value.
    int Evaluate(TRPItems &tokens, const TRPLines &lines, Extended &result);
    int EvaluateFirst(TRPItems &tokens, const TRPLinks &line, Extended &result);
    // Evaluates one line against the current reference list.
    [[gnu::always_inline]] int EvaluateLine(TRPItems &tokens, const TRPLinks &line,
                                            Extended &result)
    {
        // A steady line goes straight to its fast evaluation: its caller keeps nothing for
        // after it.
        if (const TRPProgram *ready = SteadyProgram(line)) {
            m_argCount = 0;
            return RunSteady(tokens, *ready, line, result);
        }
        return EvaluateNotSteady(tokens, line, result);
    }

    // The program of a line that is steady (see TRPProgram::Steady) for this engine, else null.
    const TRPProgram *SteadyProgram(const TRPLinks &line) const
    {
        const TRPProgram *ready = line.m_program.get();
        return ready && ready->engine == m_fastEngine && ready->Steady() ? ready : nullptr;
    }

    // Whether a op b holds for one of the six comparisons.
    static bool ComparisonHolds(TRPOp op, Extended a, Extended b);
    // Message of an error code; withLine appends the error token's line as "(%d行目)".
    static QString ErrorText(const TRPItems *tokens, int32_t code, bool withLine);
    // With a token: records code on it unless it has one. Without: raises the code's error.
    void RaiseError(int32_t code, TRPItem *token);

    // The item's number, read back at eight decimals when it is not Exact; a text gives 0
    // (and with strict, the handler error -6).
    Extended ValueOf(const TRPItem *item, bool strict);
    // Copies what a variable carries: names, position, rounding, value, state, kinds, entry.
    static void CopyItem(const TRPItem &source, TRPItem &target)
    {
        // Mostly a variable takes a real again from the token it took its names from: then
        // nothing is released, shared or converted, and no call is made.
        if (target.Name().isSharedWith(source.Name()) &&
            target.Text().isSharedWith(source.Text()) &&
            source.Value().GetType() == TRPValue::Type::Real && target.Value().Text().isNull()) {
            CopyFields(source, target);
            target.EditValue().SetNumberOf(source.Value());
            return;
        }
        CopyItemInFull(source, target);
    }
    void NoteAnswer(const TRPItem *variable)
    {
        if (variable && variable->State() == RPState::External)
            m_external = true;
    }

    TRPFuncs &Funcs() { return m_funcs; }
    const TRPFuncs &Funcs() const { return m_funcs; }
    // The variables assigned by the last evaluation, sorted by Name (the sheet dialect keeps
    // them in its variable lists instead).
    TRPLinks &RefList() { return m_refs; }
    int32_t ArgCount() const { return m_argCount; }
    // Set when an evaluation read a variable supplied from outside (State 3).
    bool ExternalValue() const { return m_external; }
    void SetExternalValue(bool on) { m_external = on; }

    // The value of pi used by "pai" and "π".
    static constexpr Extended kPi = 3.1415926535897932385L;

    // Lines of numbers are first evaluated on numbers alone, falling back to the full
    // evaluation at anything else; off, every line is evaluated in full (to check the two).
    void SetFastLines(bool on)
    {
        m_fastLines = on;
        m_fastEngine = on ? m_serial : 0;
    }

protected:
    // A name of the formulas this engine evaluates, found once when a line is made ready.
    struct TSymbol
    {
        QString name;
        bool percent = false;     // begins with "%"
        TRPItem *bound = nullptr; // the variable of that name, while stamp holds
        uint64_t stamp = 0;       // when bound was found
        // The engine's count that stamp is compared with (see SymbolEpoch).
        const uint64_t *epoch = nullptr;
        TRPItem *cached = nullptr; // the variable found through other lists, while cacheStamp holds
        uint64_t cacheStamp = 0;
    };

    void RegisterOperators();
    // Starts an evaluation: clears the reference list (and what a dialect keeps).
    virtual void ResetEvaluation()
    {
        ++m_evalStamp;
        m_assignedUsed = 0;
        if (!m_refs.IsEmpty())
            m_refs.Clear();
    }
    // Lines that are one steady line (see SteadyProgram), with the reference list empty: their
    // evaluation can be that line's alone. The line's program, else null.
    const TRPProgram *SteadyAlone(const TRPLines &lines) const
    {
        return lines.Count() == 1 && m_refs.IsEmpty() ? SteadyProgram(**lines.begin()) : nullptr;
    }
    // The evaluation of lines that SteadyAlone gave program for, once started (see
    // ResetEvaluation): the line's result is the result, whichever way it ends.
    int RunSteadyAlone(TRPItems &tokens, const TRPLines &lines, const TRPProgram &program,
                       Extended &result)
    {
        tokens.ErrorCode = 0;
        tokens.ErrorToken = nullptr;
        m_argCount = 0;
        return RunSteady(tokens, program, **lines.begin(), result);
    }
    // The symbol of a name, made on first sight.
    int32_t SymbolOf(const QString &name);
    TSymbol &Symbol(int32_t sym) { return m_symbols[size_t(sym)]; }
    // Whether names become symbols; a dialect that resolves names itself says no.
    virtual bool UsesSymbols() const { return true; }
    // The count a symbol's binding is stamped with: while the two agree, bound holds.
    virtual const uint64_t *SymbolEpoch(bool) const { return &m_evalStamp; }

    // Resolves a name on the stack (State 0): its value, rounding and State, or -5.
    virtual void ResolveName(TRPVal &v);
    // The variable a symbol names now, or nullptr.
    virtual TRPItem *VariableOf(int32_t sym);
    // A name's number read from a variable (rounded by its rule) into the name's token; false
    // for a text, which is left alone.
    bool ReadNumber(TRPItem *t, TRPItem *variable, Extended &x, TRPValue::Type &type,
                    uint8_t &roundKind, int32_t &digits)
    {
        const TRPValue &value = variable->Value();
        if (value.IsText())
            return false;
        roundKind = variable->RoundKind();
        digits = variable->Digits();
        if (Rounds(roundKind)) {
            x = RoundedValue(*variable);
            type = TRPValue::Type::Real;
            t->EditValue().SetNumber(type, x);
        } else {
            x = value.Number();
            type = value.GetType();
            t->EditValue().SetNumberOf(value);
        }
        ShowRead(t, variable);
        return true;
    }
    // Whether a variable's rounding rule rounds the value it is read at.
    static bool Rounds(uint8_t roundKind) { return roundKind >= 1 && roundKind <= 6; }
    // The name shows the value it read in the calculation text: its rounding and state.
    void ShowRead(TRPItem *t, const TRPItem *variable)
    {
        t->SetRoundKind(variable->RoundKind());
        t->SetDigits(variable->Digits());
        t->SetState(RPState::Copied);
        NoteAnswer(variable);
    }
    // A variable's value rounded by its own rule; kept, as a variable is read many times
    // between changes.
    static const Extended &RoundedValue(TRPItem &variable);
    // The fast evaluation's read of a name (see TRPFast); false when the full one must read it.
    virtual bool FastName(TRPItem *t, int32_t sym, Extended &x, TRPValue::Type &type,
                          uint8_t &roundKind, int32_t &digits);
    // The fast evaluation's sum over the cells from the name first to the name last; false
    // when the full evaluation must work it out.
    virtual bool FastRangeSum(TRPItem *first, TRPItem *last, Extended &sum);
    // The target of an assignment has taken its value: keeps it as a variable.
    virtual void KeepAssigned(TRPItem *target, int32_t sym);
    // Where the dialect keeps assigned targets in their variables (m_keepInBound): copies the
    // target into the variable its symbol is bound to, while bound; false when it is not.
    bool KeepInBound(TRPItem *target, int32_t sym)
    {
        if (sym < 0)
            return false;
        const TSymbol &s = m_symbols[size_t(sym)];
        if (!s.bound || s.stamp != *s.epoch)
            return false;
        CopyItem(*target, *s.bound);
        return true;
    }
    // Operations the dialect adds to the table.
    virtual void DialectOperation(TRPOp op, TRPItem *token);
    // Whether x op y holds for one of the six comparisons (the module dialect also compares
    // value sets).
    virtual bool Compare(TRPOp op, TRPVal &x, TRPVal &y);
    // A test of the two operands on top: an operand's error passes on, else the result is the
    // integer 1 or 0 by Holds(left, right).
    template <class F> void BinaryTest(TRPItem *token, F holds)
    {
        TRPVal *x = nullptr;
        TRPVal *y = nullptr;
        TopTwo(x, y);
        const TPassed passed = PassedError(x, y);
        const bool result = !passed.any && holds(*x, *y);
        m_vals.pop_back();
        MakeResult(*x, token, passed);
        if (!passed.any) {
            x->x = result ? 1 : 0;
            x->type = TRPValue::Type::Integer;
        }
    }
    // The rounding an assignment gives a target whose value has none.
    void AssignDefaults(uint8_t &kind, int32_t &digits) const
    {
        kind = m_assignKind;
        digits = m_assignDigits;
    }
    void Assign(TRPItem *token);

    // ---- working on the stack, for the operations
    void Resolve(TRPVal &v)
    {
        if (v.flags & TRPVal::Unresolved)
            ResolveName(v);
    }
    // A name token takes a variable's rounding and its value rounded by it.
    void ApplyVariable(TRPVal &v, TRPItem *variable);
    // Records code on a value (and on its token) unless it has one.
    static void RaiseError(int32_t code, TRPVal &v);
    // Passes the operands' errors to result; true when result now carries one.
    static bool PropagateError(TRPVal &result, const TRPVal *a, const TRPVal *b = nullptr);
    // The error that operands pass on, taken before a result replaces one of them.
    struct TPassed
    {
        TRPItem *token = nullptr;
        int32_t code = 0;
        bool any = false;
    };
    static TPassed PassedError(const TRPVal *a, const TRPVal *b = nullptr);
    // Makes slot a fresh result of token that carries the passed error (value 0).
    static void MakeResult(TRPVal &slot, TRPItem *token, const TPassed &passed);
    // The two operands on top, both resolved; the right one is the top.
    void TopTwo(TRPVal *&left, TRPVal *&right);
    // The number, read back at eight decimals when it is not exact.
    Extended ValueOf(const TRPVal &v, bool strict);
    // The number directly (a text that is not a number raises -6).
    static Extended Direct(const TRPVal &v);
    // A new result at the token's position.
    static TRPVal NewTemp(TRPItem *token);
    // Stores a computed real in a result; an overflow or invalid result raises a math error.
    static void SetReal(TRPVal &result, Extended value);
    TRPVal &Top() { return m_vals.back(); }
    bool StackEmpty() const { return m_vals.empty(); }
    TRPVal PopVal();
    void PushVal(const TRPVal &v) { m_vals.push_back(v); }
    TRPVal &TakeOne();

    int32_t m_handlerError = 0;
    std::vector<TRPVal> m_vals; // the value stack
    uint64_t m_evalStamp = 0;   // counts evaluations
    // What AssignDefaults gives; a dialect sets it (read at every assignment, so no call).
    uint8_t m_assignKind = 0;
    int32_t m_assignDigits = 0;
    // Set by a dialect whose KeepAssigned begins with KeepInBound: the fast steps then try it
    // without a call.
    bool m_keepInBound = false;

private:
    static void CopyItemInFull(const TRPItem &source, TRPItem &target);
    // Counts the fast evaluations, to mark what each writes; kNoRun marks nothing.
    static inline uint64_t s_fastRuns = 0;
    static constexpr uint64_t kNoRun = ~uint64_t(0);
    // What CopyItem copies besides the names and the value.
    static void CopyFields(const TRPItem &source, TRPItem &target)
    {
        target.SetStep(source.Step());
        target.SetColumn(source.Column());
        target.SetLine(source.Line());
        target.SetRoundKind(source.RoundKind());
        target.SetDigits(source.Digits());
        target.SetState(source.State());
        target.SetKind(source.Kind());
        target.SetDisplayKind(source.DisplayKind());
        target.SetFunc(source.Func());
    }
    // A function of one argument: refused(x) records -10 on the argument.
    struct TOneArgument
    {
        bool (*refused)(Extended) = nullptr;
        Extended (*compute)(Extended) = nullptr;
    };
    static const TOneArgument &OneArgumentOf(TRPOp op);
    // The arguments sqrt refuses; the fast steps work sqrt out without the table.
    static bool SqrtRefused(Extended x) { return x < 0 || x >= 1e100L; }
    static Extended LogTenOf(Extended x);
    static Extended LogBaseOf(Extended x, Extended base);
    // Makes the fast steps of a program, working out what constants alone give; leaves the
    // program not fast when the line cannot be evaluated on numbers alone.
    static void MakeFast(TRPProgram &program);
    // A fast step that depends on its operands alone; false where the full evaluation must
    // take over.
    static bool FastPure(const TRPFastStep &step, TRPFastSlot *slots);
    // A name token about to be evaluated: unresolved, without error.
    static void StartName(TRPItem *t)
    {
        // The reference a resolver replaced the name with is put back.
        if (!t->RefName().isNull()) {
            t->SetName(t->RefName());
            t->SetRefName(QString());
        }
        t->SetState(RPState::Unresolved);
        t->SetErrorCode(0);
        t->SetErrorSource(nullptr);
    }
    // How a fast evaluation ended: with the answer, at something the full evaluation must do,
    // or at a token no longer as the line was made ready from.
    enum class TFastEnd : uint8_t { Done, Full, Stale };
    // The fast evaluation, every token it comes to checked and every name bound anew.
    TFastEnd RunFast(TRPItems &tokens, const TRPProgram &program, Extended &result);
    // The evaluation of a steady line (see TRPProgram::Steady): found unchanged, or run fast
    // with no token checked and every binding taken as it was, each step working on what was
    // found for it once; in full where that stops. 0 or the full evaluation's code.
    int RunSteady(TRPItems &tokens, const TRPProgram &program, const TRPLinks &line,
                  Extended &result);
    // EvaluateLine of a line that is not steady: fast first where it was made ready for that.
    [[gnu::noinline]] int EvaluateNotSteady(TRPItems &tokens, const TRPLinks &line,
                                            Extended &result);
    // After a fast evaluation that ended at end: 0 when it was done, else the full evaluation.
    int EvaluateAfterFast(TRPItems &tokens, const TRPProgram &program, const TRPLinks &line,
                          Extended &result, TFastEnd end)
    {
        if (end == TFastEnd::Done)
            return 0;
        // The steps checked only the tokens they came to. A stale line is made ready again;
        // what the steps did before they stopped, the evaluation that follows does again.
        return EvaluateInFull(tokens,
                              end == TFastEnd::Full && program.StillFits() ? &program : nullptr,
                              line, result);
    }
    // Finds the steady steps of a program, entering them at entries (by TRPFastStep::Code);
    // false where a step has no steady form.
    bool MakeSteady(const TRPProgram &program, const TSteadyEntry *entries);
    // What a fast evaluation marks the items it writes with, and the last complete one's mark.
    struct TFastMarks
    {
        bool reuse = false;
        uint64_t lastRun = 0;
        uint64_t run = 0;
    };
    // The work of the steps, for both evaluations.
    static void FastStartNumber(TRPItem *t, const TFastMarks &m);
    // Trusted: a read of a steady line whose items keep the marks of its last evaluation (see
    // TRPProgram::trustedSteps), of a variable written since that evaluation read it.
    template <bool Trusted = false>
    void FastReadBound(TRPItem *t, TRPItem *variable, TRPFastSlot &v, uint64_t sources,
                       const TFastMarks &m, uint64_t &changedSources);
    void FastAssign(const TRPFastStep &st, const TRPFastSlot &value, TRPFastSlot &d, TRPItem *bound,
                    const TFastMarks &m, bool renewed);
    // The rounding an assignment of value gives its target, and whether the target's slot d
    // holds the assignment of a value of that rounding, exactness and type.
    bool AssignedAsBefore(const TRPFastSlot &value, const TRPFastSlot &d, uint8_t &kind,
                          int32_t &digits) const;
    // A new value for a target and its variable that hold an assignment AssignedAsBefore, as the
    // last complete evaluation left them (both keep its marks).
    static void AssignAgain(TRPItem *tt, const TRPFastSlot &value, TRPFastSlot &d, TRPItem *bound);
    static void FastMaxMin(const TRPFastStep &st, TRPFastSlot *s, const TFastMarks &m,
                           bool renewed);
    static void FastIf(const TRPFastStep &st, TRPFastSlot *s, const TFastMarks &m, bool renewed);
    // The steps of a run from q on, the number of each passing to the next in a register, which
    // no jump between the labels of RunSteady keeps; their slots are written all the same. q is
    // left at the step where the run ended.
    static TRunEnd RunOfSteps(const TRPSteadyStep *&q, uint64_t changedSources);
    // One step of a run on the number carried from the step before; Held: on held as its first
    // operand and the carried number as its second, both squares (see RunOfShape).
    template <size_t Code, bool Held = false>
    static bool StepOfRun(const TRPSteadyStep &q, const Extended &carried, const Extended &held,
                          Extended &x, Extended &back, bool &longWay);
    // RunOfSteps in straight code for a run of the steps of Shape, entered at a square before
    // the trusted reads before the run: the run's second step takes the square's number as its
    // first operand in a register, not from the slot. At a read of a variable written since,
    // it ends for that read's own code.
    template <auto Shape> TRunEnd RunOfShape(const TRPSteadyStep *&q, uint64_t changedSources);
    // Enters the squares before the runs of trusted steps that have a RunOfShape at that.
    static void ShapedRuns(std::vector<TRPSteadyStep> &steps, const TSteadyEntry *entries);
    // x^2 and sqrt(x) into d, and into v for a step that takes it next; false where the full
    // evaluation reports an error. Steady: d holds an exact real without rounding already, as
    // the step left it, and with leave the number goes into v alone (see
    // TRPSteadyStep::leavesNumber).
    template <bool Steady = false>
    static bool FastSquare(const Extended &x, TRPFastSlot &d, Extended &v, bool leave = false);
    template <bool Steady = false>
    static bool FastSqrt(const Extended &x, TRPFastSlot &d, Extended &v, bool leave = false);
    // x rounded by kind at digits decimals into d, which keeps the rounding.
    static bool FastRound(uint8_t kind, int32_t digits, const Extended &x, TRPFastSlot &d);
    // A fast evaluation ran to its end with answer; structure: the item structure it kept
    // (see TRPProgram::structure).
    void FastDone(TRPItems &tokens, const TRPProgram &program, const TFastMarks &m,
                  uint64_t changedSources, uint64_t structure, const Extended &answer,
                  Extended &result);
    // A steady line whose names all give what they gave in its last fast evaluation, and whose
    // tokens and targets nothing else wrote since: that evaluation's result stands (it is
    // given as the evaluation's), and every item holds what a new one would write.
    [[gnu::noinline]] bool Unchanged(TRPItems &tokens, const TRPProgram &program, Extended &result);
    const TRPProgram &Program(const TRPLinks &line);
    int32_t RunLine(TRPItems &tokens, const TRPProgram &program, const TRPLinks &line,
                    Extended &result, bool tryFast);
    void Operation(TRPOp op, TRPItem *token);
    int32_t ConvertStatement(TRPLinks &statement, TRPLinks &line, TRPItems &tokens);
    void FormStatement(TRPLinks &statement);
    // A line evaluated in full: as ready was made ready from it, or (nullptr) made ready first
    // when it is not or no longer.
    int EvaluateInFull(TRPItems &tokens, const TRPProgram *ready, const TRPLinks &line,
                       Extended &result);

    // The operations.
    void Plus(TRPItem *token);
    void Negate(TRPItem *token);
    void Arithmetic(TRPItem *token, TRPOp op);
    void Power(TRPItem *token);
    void OneArgument(TRPItem *token, const TOneArgument &function);
    void FnInt(TRPItem *token);
    void FnFix(TRPItem *token);
    void ConstPi(TRPItem *token);
    void FnLog(TRPItem *token);
    void FnMod(TRPItem *token);
    void RoundFunction(TRPItem *token, uint8_t kind);
    void MaxMin(TRPItem *token, bool isMax);
    void FnIf(TRPItem *token);
    void Comparison(TRPItem *token, TRPOp op)
    {
        BinaryTest(token, [this, op](TRPVal &x, TRPVal &y) { return Compare(op, x, y); });
    }

    TRPFuncs m_funcs;
    const TRPFunc *m_operand = nullptr; // the operand entry
    const TRPFunc *m_equalEntry = nullptr;
    const TRPFunc *m_plusEntry = nullptr;
    const TRPFunc *m_negateEntry = nullptr;
    const uint64_t m_serial; // tells the lines this engine made ready from others'
    // The serial while lines are evaluated fast first, else 0 (no line's).
    uint64_t m_fastEngine = m_serial;
    int32_t m_argCount = 0;
    std::vector<std::unique_ptr<TRPItem>> m_assigned; // what the base engine assigned
    size_t m_assignedUsed = 0;
    TRPLinks m_refs;
    bool m_external = false;
    std::vector<TSymbol> m_symbols;
    bool m_fastLines = true;
    QHash<QString, int32_t> m_symbolIndex;
    // Scanner state.
    QString m_scanText;
    int m_scanPos = 0;
    int m_scanLen = -1;
};

} // namespace zq
