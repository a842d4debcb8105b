/*
 * Adds cell references, ranges and the functions sum, counta, isblank and pi to the core formula
 * engine. A bound reference is read from the cell source, others through the resolver callback.
 * The ":" operator puts nothing on the value stack; it records the corners in m_ranges, to which
 * sum and counta add their stacked arguments before they read every entry and clear the list.
 * FastName and FastRangeSum work from the source alone and return false for whatever they cannot
 * settle, errors included.
 */
#include "formula/RPXls.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"

#include <limits>

namespace zq {

namespace {

// Whether the range from (col, row) to (lastCol, lastRow) names more cells than one may.
bool TooManyCells(int64_t col, int64_t row, int64_t lastCol, int64_t lastRow)
{
    // Both ends belong to the range, so A1:C10 is 3 × 10 = 30 cells, and exactly kMaxRangeCells is
    // still allowed. Callers rule out reversed corners first, since two negative sides would
    // multiply to a positive count.
    return (lastCol - col + 1) * (lastRow - row + 1) > TRPXls::kMaxRangeCells;
}

// Calls visit(col, row) for the cells of a range column by column, the order a sum adds them
// in, while it returns true; false when it stopped.
template <class F>
bool VisitRange(int64_t col, int64_t row, int64_t lastCol, int64_t lastRow, F &&visit)
{
    // The 64-bit counters can step past a last column or row at the top of the 32-bit range
    // without wrapping.
    for (int64_t c = col; c <= lastCol; ++c) {
        for (int64_t r = row; r <= lastRow; ++r) {
            if (!visit(int32_t(c), int32_t(r)))
                return false;
        }
    }
    return true;
}

// Characters a reference may carry besides its letters and digits.
bool IsRefSymbol(char16_t c)
{
    switch (c) {
    case u'.':
    case u'$':
    case u'`':
    case u'?':
    case u'&':
    case u'|':
    case u'~':
    case u'\\':
    case u':':
    case u';':
    case u'？':
    case u'゛':
    case u'＆':
    case u'｜':
    case u'￥':
    case u'：':
    case u'；':
    case u'@':
    case u'＠':
        return true;
    default:
        return false;
    }
}

// Plain ASCII only needs upper case; other text is also mapped to half width, so that full-width
// letters and digits are read like ordinary ones.
QString FoldUpper(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return LCMapStr(text, kMapHalfWidth | kMapUpperCase);
    }
    return text.toUpper();
}

// Empty text is blank, as are spaces and control characters; a full-width space is above 0x20 and
// is not.
bool IsBlankText(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x20)
            return false;
    }
    return true;
}

} // namespace

QString XlsColName(int32_t column)
{
    if (column < 1)
        return QString();
    if (column <= 26)
        return QString(QChar(u'A' + (column - 1)));
    // The column is made zero-based because the letters have no zero: 27 gives 1 and 0, "AA", and
    // 702 gives 26 and 25, "ZZ".
    const int32_t first = (column - 1) / 26;
    const int32_t second = (column - 1) % 26;
    return QString(QChar(char16_t(u'A' + first - 1))) + QChar(char16_t(u'A' + second));
}

QString XlsRowName(int32_t row)
{
    return QString::number(row);
}

int32_t XlsColOfRef(const QString &reference)
{
    const QString folded = FoldUpper(reference);
    int64_t column = 0;
    bool any = false;
    for (const QChar ch : folded) {
        const char16_t c = ch.unicode();
        // Digits, reference symbols and blanks are skipped wherever they stand; any other
        // character that is not a letter makes the result 0.
        if ((c >= u'0' && c <= u'9') || IsRefSymbol(c) || c <= 0x20)
            continue;
        if (c < u'A' || c > u'Z')
            return 0;
        any = true;
        // Base 26 with A as 1: "AB" is 1 × 26 + 2 = 28. Clamping after each letter keeps a long
        // run of letters from overflowing.
        column = column * 26 + (c - u'A' + 1);
        if (column > std::numeric_limits<int32_t>::max())
            column = std::numeric_limits<int32_t>::max();
    }
    return any ? int32_t(column) : 0;
}

int32_t XlsRowOfRef(const QString &reference)
{
    const QString folded = FoldUpper(reference);
    QString rest;
    rest.reserve(folded.size());
    for (const QChar ch : folded) {
        const char16_t c = ch.unicode();
        // Dropping letters and symbols leaves "12" of "$AB$12". Blanks are not dropped here,
        // unlike in the column scan, and go on to StrToIntSafe.
        if ((c >= u'A' && c <= u'Z') || IsRefSymbol(c))
            continue;
        rest.append(ch);
    }
    return StrToIntSafe(rest);
}

TRPXls::TRPXls()
{
    // The range operator takes the level of "+" and the functions that of "sqrt", so the core must
    // already have both entries. The levels are copied into rows before the table grows, and the
    // two pointers are not used after that.
    const TRPFunc *plus = Funcs().Find(QStringLiteral("+"));
    const TRPFunc *sqrt = Funcs().Find(QStringLiteral("sqrt"));
    struct Row
    {
        const char16_t *name;
        int32_t kind;
        int32_t level;
        TRPOp op;
    };
    const Row rows[] = {
        {u":", RPKind::Binary, plus->Level, TRPOp::Range},
        {u"isblank", RPKind::Function, sqrt->Level, TRPOp::IsBlank},
        {u"sum", RPKind::Function, sqrt->Level, TRPOp::Sum},
        {u"counta", RPKind::Function, sqrt->Level, TRPOp::CountA},
        {u"pi", RPKind::Function, sqrt->Level, TRPOp::PiUnit},
    };
    for (const Row &r : rows) {
        TRPFunc *entry = Funcs().NewItem();
        Funcs().SetItem(entry, QString::fromUtf16(r.name), r.level, QString(), QString(), 1, r.kind,
                        r.op);
    }
    Funcs().Sort();
}

void TRPXls::ResetEvaluation()
{
    TRPCore::ResetEvaluation();
    // A range that no function took, as in a formula that is just A1:B2, would otherwise be added
    // to the next evaluation's sum.
    m_ranges.clear();
}

void TRPXls::Take(TRPVal &v, const TRPCellRead &read)
{
    v.x = read.value;
    v.type = TRPValue::Type::Real;
    v.text = nullptr;
    v.roundKind = read.roundKind;
    v.digits = read.digits;
    v.exact = 1;
    if (read.errorCode != 0)
        RaiseError(read.errorCode, v);
    // Only these two bits are replaced; the others keep their state.
    v.flags = (v.flags & ~(TRPVal::Unresolved | TRPVal::NameBlank)) |
              (read.blank ? TRPVal::NameBlank : 0);
}

void TRPXls::ResolveName(TRPVal &v)
{
    v.flags &= ~TRPVal::Unresolved;
    TRPItem *t = v.tok;
    if (m_source && t->Binding() >= 0) {
        TRPCellRead read;
        m_source->ReadBound(t->Binding(), read);
        Take(v, read);
        return;
    }
    if (!m_resolver) {
        RaiseError(RPError::NotDefined, v);
        return;
    }
    // The resolver overwrites Name with the cell's text, so the reference is saved first.
    t->SetRefName(t->Name());
    m_resolver(*t);
    t->SetState(RPState::Own);
    v.x = t->Value().Number();
    v.type = t->Value().GetType();
    // Points into the token's own value, so it holds only while that value is left unchanged.
    v.text = t->Value().IsText() ? &t->Value() : nullptr;
    v.roundKind = t->RoundKind();
    v.digits = t->Digits();
    v.exact = 1;
    if (t->ErrorCode() != 0)
        v.ownCode = t->ErrorCode();
    // Name now holds the cell's text, so this tests the cell and not the reference.
    if (IsBlankText(t->Name()))
        v.flags |= TRPVal::NameBlank;
}

bool TRPXls::FastName(TRPItem *t, int32_t, Extended &x, TRPValue::Type &type, uint8_t &roundKind,
                      int32_t &digits)
{
    if (!m_source || t->Binding() < 0)
        return false;
    TRPCellRead read;
    m_source->ReadBound(t->Binding(), read);
    // A cell with an error is left to the full evaluation, which records it; the outputs are not
    // touched.
    if (read.errorCode != 0)
        return false;
    x = read.value;
    type = TRPValue::Type::Real;
    roundKind = read.roundKind;
    digits = read.digits;
    return true;
}

bool TRPXls::FastRangeSum(TRPItem *first, TRPItem *last, Extended &sum)
{
    if (!m_source || first->Binding() < 0 || last->Binding() < 0)
        return false;
    int32_t a = 0, b = 0, c = 0, e = 0;
    // A vanished cell, reversed corners or too large a range is left to RangeOp, which has its own
    // answer for each.
    if (!m_source->PositionOf(first->Binding(), a, b) ||
        !m_source->PositionOf(last->Binding(), c, e) || c < a || e < b || TooManyCells(a, b, c, e))
        return false;
    // Added in the order the full evaluation adds them.
    Extended total = 0;
    // Floating-point sums depend on the order of addition, so a different order could make the two
    // ways disagree in the last digits. The first cell with an error stops the walk; sum then
    // holds a partial total that goes with a false result.
    const bool read = VisitRange(a, b, c, e, [this, &total](int32_t col, int32_t row) {
        TRPCellRead cell;
        m_source->ReadAt(col, row, cell);
        total += cell.value;
        return cell.errorCode == 0;
    });
    sum = total;
    return read;
}

void TRPXls::DialectOperation(TRPOp op, TRPItem *token)
{
    switch (op) {
    case TRPOp::Range:
        RangeOp(token);
        return;
    case TRPOp::IsBlank:
        FnIsBlank(token);
        return;
    case TRPOp::Sum:
        FnSum(token);
        return;
    case TRPOp::CountA:
        FnCountA(token);
        return;
    case TRPOp::PiUnit:
        ConstPiUnit(token);
        return;
    default:
        TRPCore::DialectOperation(op, token);
    }
}

bool TRPXls::HigherPrecedence(const TRPItem *function, const TRPItem *item)
{
    return RPAtOrAfter(item, function);
}

bool TRPXls::RefPosition(const TRPVal &v, int32_t &col, int32_t &row)
{
    // A bound reference is placed where its cell stands now, which may differ from what its name
    // says.
    if (m_source && v.tok->Binding() >= 0)
        return m_source->PositionOf(v.tok->Binding(), col, row);
    col = XlsColOfRef(v.tok->Name());
    row = XlsRowOfRef(v.tok->Name());
    return true;
}

void TRPXls::RangeOp(TRPItem *token)
{
    // The right end was pushed last, so it is popped first.
    const TRPVal right = PopVal();
    const TRPVal left = PopVal();
    // Both ends must be references: a computed value names no cell.
    auto isRef = [](const TRPVal &v) {
        return v.Has(TRPVal::IsToken) && v.tok->Kind() == RPKind::Name;
    };
    if (!isRef(left) || !isRef(right))
        RaiseError(RPError::Format, nullptr);
    int32_t a = 0, b = 0, c = 0, e = 0;
    // A vanished or reversed range adds no entry, so a sum over it alone is 0.
    if (!RefPosition(left, a, b) || !RefPosition(right, c, e))
        return;
    if (c < a || e < b)
        return;
    if (TooManyCells(a, b, c, e))
        RaiseError(RPError::Format, nullptr);
    // The cells are read when a function takes them, not listed one by one here.
    TRangeEntry &entry = m_ranges.emplace_back();
    // Each cell of the range starts from a copy of this value.
    entry.value = NewTemp(token);
    entry.col = a;
    entry.row = b;
    entry.lastCol = c;
    entry.lastRow = e;
    entry.cell = true;
}

void TRPXls::GatherArguments(const TRPItem *token)
{
    // Values from the function's position onward are its arguments. They are popped last to first,
    // behind ranges already listed: sum(A1:B2,3,4) gives the range, 4, 3.
    while (!StackEmpty() && HigherPrecedence(token, Top().tok)) {
        TRangeEntry entry;
        entry.value = PopVal();
        m_ranges.push_back(entry);
    }
}

template <class F> void TRPXls::ForEachEntry(F &&use)
{
    TRangeEntry one;
    one.cell = true;
    for (TRangeEntry &entry : m_ranges) {
        if (!entry.cell) {
            use(ResolveEntry(entry));
            continue;
        }
        VisitRange(entry.col, entry.row, entry.lastCol, entry.lastRow,
                   [&](int32_t col, int32_t row) {
                       // Starting afresh keeps the flags and error of one cell from reaching the
                       // next. The entry is reused, so a callback must not keep the value it is
                       // given.
                       one.value = entry.value;
                       one.col = col;
                       one.row = row;
                       use(ResolveEntry(one));
                       return true;
                   });
    }
}

TRPVal &TRPXls::ResolveEntry(TRangeEntry &entry)
{
    TRPVal &v = entry.value;
    if (!entry.cell) {
        Resolve(v);
        return v;
    }
    if (m_source) {
        TRPCellRead read;
        m_source->ReadAt(entry.col, entry.row, read);
        Take(v, read);
        return v;
    }
    // The resolver is given the cell as a reference named by its column and row.
    m_cellItem = TRPItem();
    m_cellItem.SetKind(RPKind::Name);
    // Column 28 and row 12 give "ab12".
    m_cellItem.SetName(XlsColName(entry.col).toLower() + XlsRowName(entry.row));
    if (!m_resolver) {
        RaiseError(RPError::NotDefined, v);
        return v;
    }
    m_resolver(m_cellItem);
    // The value is copied into the entry because v.text points to it, and m_cellItem is
    // overwritten for the next cell.
    entry.held = m_cellItem.Value();
    v.x = entry.held.Number();
    v.type = entry.held.GetType();
    v.text = entry.held.IsText() ? &entry.held : nullptr;
    v.roundKind = m_cellItem.RoundKind();
    v.digits = m_cellItem.Digits();
    if (m_cellItem.ErrorCode() != 0)
        RaiseError(m_cellItem.ErrorCode(), v);
    v.flags = IsBlankText(m_cellItem.Name()) ? TRPVal::NameBlank : 0;
    return v;
}

void TRPXls::FnSum(TRPItem *token)
{
    GatherArguments(token);
    TRPVal r = NewTemp(token);
    Extended sum = 0;
    ForEachEntry([&](const TRPVal &cell) {
        // A cell whose own formula failed makes the sum fail too.
        PropagateError(r, &cell);
        sum += Direct(cell);
    });
    m_ranges.clear();
    // Once an error has been passed to r, the partial sum is not stored and r carries the error
    // on.
    if (!r.Has(TRPVal::HasSource))
        SetReal(r, sum);
    PushVal(r);
}

void TRPXls::FnCountA(TRPItem *token)
{
    GatherArguments(token);
    TRPVal r = NewTemp(token);
    int64_t count = 0;
    ForEachEntry([&count](const TRPVal &cell) {
        if (!cell.Has(TRPVal::NameBlank))
            ++count;
    });
    m_ranges.clear();
    r.x = Extended(count);
    r.type = TRPValue::Type::Integer;
    PushVal(r);
}

void TRPXls::FnIsBlank(TRPItem *token)
{
    // The argument's place on the stack is reused: the result is written over it, so nothing is
    // pushed.
    TRPVal &x = TakeOne();
    TRPVal r = NewTemp(token);
    r.x = x.Has(TRPVal::NameBlank) ? 1 : 0;
    r.type = TRPValue::Type::Integer;
    x = r;
}

void TRPXls::ConstPiUnit(TRPItem *token)
{
    TRPVal r = NewTemp(token);
    // The result carries its rounding with it, so 3.141592654 is also treated later as a value
    // rounded to 9 places.
    r.roundKind = kRoundHalfUp;
    r.digits = 9;
    r.x = RoundValue(kRoundHalfUp, 9, kPi);
    PushVal(r);
}

} // namespace zq
