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

// What a reference reads from a cell.
struct TRPCellRead
{
    Extended value = 0;
    uint8_t roundKind = 0;
    int32_t digits = 0;
    int32_t errorCode = 0; // the cell's own error, passed on to what reads it
    bool blank = false;    // the cell's text is blank
};

// The cells compiled cell formulas name. The owner binds each reference token (its Binding)
// before the first evaluation, so that nothing is looked up by name while evaluating.
class IRPCellSource
{
public:
    virtual ~IRPCellSource() = default;
    virtual void ReadBound(int32_t binding, TRPCellRead &read) = 0;
    // A cell of a range, by column and row.
    virtual void ReadAt(int32_t col, int32_t row, TRPCellRead &read) = 0;
    // Where a bound reference stands now; false when its cell is gone.
    virtual bool PositionOf(int32_t binding, int32_t &col, int32_t &row) = 0;
};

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
    // Bound references (and ranges) are read from the source; others go to the resolver.
    void SetCellSource(IRPCellSource *source) { m_source = source; }

    // True when item comes from a later position in the formula than the function token.
    static bool HigherPrecedence(const TRPItem *function, const TRPItem *item);

protected:
    bool UsesSymbols() const override { return false; }
    void ResetEvaluation() override;
    void ResolveName(TRPVal &v) override;
    bool FastName(TRPItem *t, int32_t sym, Extended &x, TRPValue::Type &type, uint8_t &roundKind,
                  int32_t &digits) override;
    bool FastRangeSum(TRPItem *first, TRPItem *last, Extended &sum) override;
    // A cell formula's answer needs no variable: "ans" is kept nowhere.
    void KeepAssigned(TRPItem *, int32_t) override {}
    void DialectOperation(TRPOp op, TRPItem *token) override;

private:
    // An entry of the range list: a value taken as an argument, or the cells of a range, from
    // (col, row) to (lastCol, lastRow), taken column by column when a function reads them.
    struct TRangeEntry
    {
        TRPVal value;  // a range: what each of its cells starts from
        TRPValue held; // a text the resolver gave a range's cell
        int32_t col = 0;
        int32_t row = 0;
        int32_t lastCol = 0;
        int32_t lastRow = 0;
        bool cell = false;
    };
    void RangeOp(TRPItem *token);
    void FnIsBlank(TRPItem *token);
    void FnSum(TRPItem *token);
    void FnCountA(TRPItem *token);
    void ConstPiUnit(TRPItem *token);
    // Pops the function's arguments into the range list.
    void GatherArguments(const TRPItem *token);
    // Calls use with every value of the range list, in its order, resolved.
    template <class F> void ForEachEntry(F &&use);
    // The value of an argument or of one cell, resolved.
    TRPVal &ResolveEntry(TRangeEntry &entry);
    void Take(TRPVal &v, const TRPCellRead &read);
    bool RefPosition(const TRPVal &v, int32_t &col, int32_t &row);

    TResolver m_resolver;
    IRPCellSource *m_source = nullptr;
    std::vector<TRangeEntry> m_ranges;
    TRPItem m_cellItem; // a range's cell as the resolver is given it
};

} // namespace zq
