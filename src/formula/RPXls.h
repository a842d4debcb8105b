#pragma once
// The spreadsheet-cell dialect: A1 references, ranges with ":", and "sum", "counta",
// "isblank" and "pi". The engine knows nothing of sheets: its owner resolves references.
#include "formula/RPCore.h"

#include <functional>

namespace zq {

// Column letters of a 1-based column: "A".."Z", then "AA".."ZZ" up to 702; empty below 1.
QString XlsColName(int32_t column);
// Decimal text of a row number.
QString XlsRowName(int32_t row);
// Column number of a reference such as "$AB$12" (28); 0 when its letters are not a column.
int32_t XlsColOfRef(const QString &reference);
// Row number of a reference such as "$AB$12" (12).
int32_t XlsRowOfRef(const QString &reference);

class TRPXls : public TRPCore
{
public:
    // Called with a reference token (Kind 10, State 0) whose Name holds the reference. It sets
    // Name to the cell's text, Value, RoundKind and Digits, and State to 1; it may record an
    // error code on the token. The engine puts the reference back into Name before the next
    // evaluation, so a compiled formula can be evaluated again.
    using TResolver = std::function<void(TRPItem &token)>;

    // Most cells one range may name.
    static constexpr int64_t kMaxRangeCells = 1000000;

    TRPXls();
    void SetResolver(TResolver resolver) { m_resolver = std::move(resolver); }

    void ResolveOperand(TRPItem *token) override;

    // True when item comes from a later position in the formula than the function token.
    virtual bool HigherPrecedence(const TRPItem *function, const TRPItem *item) const;
    virtual void RangeOp(TRPItem *token);
    virtual void FnIsBlank(TRPItem *token);
    virtual void FnSum(TRPItem *token);
    virtual void FnCountA(TRPItem *token);
    virtual void ConstPiUnit(TRPItem *token);

private:
    // Pops the function's arguments into the range list.
    void GatherArguments(const TRPItem *token);

    TResolver m_resolver;
};

} // namespace zq
