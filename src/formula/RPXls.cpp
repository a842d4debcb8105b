#include "formula/RPXls.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"

#include <limits>

namespace zq {

namespace {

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

QString FoldUpper(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return LCMapStr(text, kMapHalfWidth | kMapUpperCase);
    }
    return text.toUpper();
}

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
        if ((c >= u'0' && c <= u'9') || IsRefSymbol(c) || c <= 0x20)
            continue;
        if (c < u'A' || c > u'Z')
            return 0;
        any = true;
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
        if ((c >= u'A' && c <= u'Z') || IsRefSymbol(c))
            continue;
        rest.append(ch);
    }
    return StrToIntSafe(rest);
}

TRPXls::TRPXls()
{
    const TRPFunc *plus = Funcs().Find(QStringLiteral("+"));
    const TRPFunc *sqrt = Funcs().Find(QStringLiteral("sqrt"));
    struct Row
    {
        const char16_t *name;
        int32_t kind;
        int32_t level;
        TRPHandler handler;
    };
    const Row rows[] = {
        {u":", RPKind::Binary, plus->Level, static_cast<TRPHandler>(&TRPXls::RangeOp)},
        {u"isblank", RPKind::Function, sqrt->Level, static_cast<TRPHandler>(&TRPXls::FnIsBlank)},
        {u"sum", RPKind::Function, sqrt->Level, static_cast<TRPHandler>(&TRPXls::FnSum)},
        {u"counta", RPKind::Function, sqrt->Level, static_cast<TRPHandler>(&TRPXls::FnCountA)},
        {u"pi", RPKind::Function, sqrt->Level, static_cast<TRPHandler>(&TRPXls::ConstPiUnit)},
    };
    for (const Row &r : rows) {
        TRPFunc *entry = Funcs().NewItem();
        Funcs().SetItem(entry, QString::fromUtf16(r.name), r.level, QString(), QString(), 1, r.kind,
                        r.handler);
    }
    Funcs().Sort();
}

void TRPXls::ResolveOperand(TRPItem *token)
{
    if (!token)
        RaiseError(RPError::Format, nullptr);
    if (token->Kind != RPKind::Name || token->State != RPState::Unresolved)
        return;
    if (!m_resolver) {
        RaiseError(RPError::NotDefined, token);
        return;
    }
    token->RefName = token->Name;
    m_resolver(*token);
    token->State = RPState::Own;
}

bool TRPXls::HigherPrecedence(const TRPItem *function, const TRPItem *item) const
{
    return item->Line > function->Line ||
           (item->Line == function->Line && item->Column >= function->Column);
}

void TRPXls::RangeOp(TRPItem *token)
{
    TRPItem *right = Stack().Pop();
    TRPItem *left = Stack().Pop();
    // Both ends must be references: a computed value names no cell.
    if (!left || !right || left->Kind != RPKind::Name || right->Kind != RPKind::Name)
        RaiseError(RPError::Format, nullptr);
    const int32_t a = XlsColOfRef(left->Name);
    const int32_t b = XlsRowOfRef(left->Name);
    const int32_t c = XlsColOfRef(right->Name);
    const int32_t e = XlsRowOfRef(right->Name);
    if (c < a || e < b)
        return;
    if ((int64_t(c) - a + 1) * (int64_t(e) - b + 1) > kMaxRangeCells)
        RaiseError(RPError::Format, nullptr);
    for (int64_t col = a; col <= c; ++col) {
        const QString letters = XlsColName(int32_t(col)).toLower();
        for (int64_t row = b; row <= e; ++row) {
            TRPItem *cell = NewTemp(token);
            cell->Kind = RPKind::Name;
            cell->Name = letters + XlsRowName(int32_t(row));
            RangeList().Add(cell);
        }
    }
}

void TRPXls::GatherArguments(const TRPItem *token)
{
    while (!Stack().IsEmpty() && HigherPrecedence(token, Stack().Top()))
        RangeList().Add(Stack().Pop());
}

void TRPXls::FnSum(TRPItem *token)
{
    GatherArguments(token);
    TRPItem *r = NewTemp(token);
    Extended sum = 0;
    TRPLinks &cells = RangeList();
    for (int i = 0; i < cells.Count(); ++i) {
        TRPItem *cell = cells.GetItem(i);
        ResolveOperand(cell);
        // A cell whose own formula failed makes the sum fail too.
        PropagateError(r, cell);
        sum += cell->Value.ToReal();
    }
    cells.Clear();
    if (!r->ErrorSource)
        SetReal(r, sum);
    Stack().Push(r);
}

void TRPXls::FnCountA(TRPItem *token)
{
    GatherArguments(token);
    TRPItem *r = NewTemp(token);
    int64_t count = 0;
    TRPLinks &cells = RangeList();
    for (int i = 0; i < cells.Count(); ++i) {
        TRPItem *cell = cells.GetItem(i);
        ResolveOperand(cell);
        if (!IsBlankText(cell->Name))
            ++count;
    }
    cells.Clear();
    r->Value = TRPValue::FromInteger(count);
    Stack().Push(r);
}

void TRPXls::FnIsBlank(TRPItem *token)
{
    TRPItem *x = Stack().Top();
    ResolveOperand(x);
    TRPItem *r = NewTemp(token);
    r->Value = TRPValue::FromInteger(IsBlankText(x->Name) ? 1 : 0);
    Stack().SetTop(r);
}

void TRPXls::ConstPiUnit(TRPItem *token)
{
    TRPItem *r = NewTemp(token);
    r->RoundKind = kRoundHalfUp;
    r->Digits = 9;
    r->Value = TRPValue(RoundValue(kRoundHalfUp, 9, kPi));
    Stack().Push(r);
}

} // namespace zq
