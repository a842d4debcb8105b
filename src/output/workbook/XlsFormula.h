#pragma once
// Spreadsheet formulas as an Excel 97-2003 book holds them: the formula text parsed once into a
// tree, encoded as the book's tokens, and evaluated against the cells of its sheet for the
// result the book keeps beside the tokens (the .xlsx book keeps the same result). What is
// understood: numbers, texts, TRUE and FALSE, cell references and ranges of the sheet, arithmetic,
// "&", comparisons and the functions the sheet print-out writes (ROUND, ROUNDUP, ROUNDDOWN, INT,
// TRUNC, LOG, ABS, IF, SQRT, SUM, PI, POWER, the angle functions and a few more).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zq {

// A value as a cell or a formula has it.
struct TXlsValue
{
    enum TKind : uint8_t { vBlank, vNumber, vText, vBool, vError };
    TKind Kind = vBlank;
    double Number = 0; // also the truth of a Boolean
    QString Text;
    uint8_t Error = 0; // the book's error code (#DIV/0! 0x07, #VALUE! 0x0F, #NUM! 0x24 ...)

    static TXlsValue Num(double v) { return {vNumber, v, {}, 0}; }
    static TXlsValue Str(const QString &s) { return {vText, 0, s, 0}; }
    static TXlsValue Bool(bool b) { return {vBool, b ? 1.0 : 0.0, {}, 0}; }
    static TXlsValue Err(uint8_t code) { return {vError, 0, {}, code}; }
};

inline constexpr uint8_t kXlsErrDiv0 = 0x07;
inline constexpr uint8_t kXlsErrValue = 0x0F;
inline constexpr uint8_t kXlsErrRef = 0x17;
inline constexpr uint8_t kXlsErrNum = 0x24;

// The cell values a formula reads, by 0-based row and column.
using TXlsCellReader = std::function<TXlsValue(int row, int col)>;

class TXlsFormula
{
public:
    // The formula (without "=") as a tree; none when the text is not understood.
    static std::optional<TXlsFormula> Parse(const QString &text);

    // Appends the tokens to Out; false (Out unchanged) when the book's format cannot hold them:
    // a reference beyond column IV or row 65536, a range where a single value is wanted, a text
    // longer than 255 characters, more than 30 arguments.
    bool Encode(QByteArray &out) const;

    TXlsValue Evaluate(const TXlsCellReader &cells) const;

    struct TNode
    {
        enum TKind : uint8_t {
            nNumber,
            nText,
            nBool,
            nRef,
            nArea,
            nUnary,
            nBinary,
            nPercent,
            nParen,
            nFunc
        };
        TKind Kind = nNumber;
        uint8_t Op = 0; // the operator's token, or the function's row in the function table
        double Number = 0;
        QString Text;
        int Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0; // 0-based
        uint8_t Abs = 0; // "$" of the first row, first column, second row, second column
        std::vector<int> Args;
    };

private:
    bool EncodeNode(int node, bool reference, QByteArray &out) const;
    TXlsValue Eval(int node, const TXlsCellReader &cells) const;
    // The values of an argument a function reads as a reference: every cell of a range, else
    // the one value; false when it is not a reference.
    bool EachCell(int node, const TXlsCellReader &cells,
                  const std::function<bool(const TXlsValue &)> &visit) const;

    friend class TXlsFormulaParser;
    std::vector<TNode> m_nodes;
    int m_root = -1;
};

struct TXlsModelCell;
struct TXlsModelSheet;

// The values of one sheet's cells as formulas read them, formulas evaluated once each: the
// results both back ends write beside their formulas.
class TXlsSheetValues
{
public:
    explicit TXlsSheetValues(const TXlsModelSheet &sheet)
        : m_sheet(sheet)
    {
    }

    struct TFormulaCell
    {
        std::optional<TXlsFormula> Formula; // until the cell is written
        TXlsValue Value;
        bool Done = false;
        bool Busy = false;
    };

    // The parsed formula and value of a formula cell (1-based); a formula that is not
    // understood has the value the writer knows.
    TFormulaCell &Formula(int row, int col, const TXlsModelCell &cell);

    TXlsCellReader Reader()
    {
        return [this](int row, int col) { return Value(row + 1, col + 1); };
    }

    // The value the writer gave a formula cell: a number, a text, or blank.
    static TXlsValue WriterValue(const QString &text);

private:
    static constexpr int kMaxDepth = 1000;

    TXlsValue Value(int row, int col);

    const TXlsModelSheet &m_sheet;
    std::unordered_map<int64_t, TFormulaCell> m_formulas;
    int m_depth = 0;
};

// A value as its text: numbers with up to 15 significant digits as a spreadsheet's general
// format shows them, TRUE/FALSE, errors by their names.
QString XlsValueText(const TXlsValue &value);

} // namespace zq
