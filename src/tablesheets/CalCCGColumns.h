#pragma once
// The columns of a general table (汎用計算表) without its window: the page layout read from the
// settings document with every value kept within its range, the column items with their widths,
// and the column formulas compiled in the general table's dialect and written as A1 cell formulas
// of a row (column references, averages of the previous and the current row, host variables by
// value, unknown names as "#REF").
#include "RPLib.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace zq {

class TXMLTag;

// The page of the table, from the "%sheet" line of "%sheetform".
struct TCalCCGLayout
{
    bool A3 = false;
    bool Portrait = true;
    int Zoom = 100;
    int ColumnCount = 3;
    int RowsPerPage = 25;
    int PageWidth = 92; // Excel width units at the zoom
    int RowHeight = 26; // points
    int HeaderRows = 1;
    bool PrintTotals = true;
};
TCalCCGLayout ReadCalCCGLayout(const TXMLTag &document);

// Item types by their stored code.
enum TCalCCGItemType : int32_t {
    ctText = 1,
    ctNumber = 2,
    ctStation = 3,
    ctDistance = 4,
    ctFormulaText = 5
};
// Token kinds a compiled column formula adds to the engine's.
inline constexpr int32_t kColumnRefKind = 21;
inline constexpr int32_t kUnresolvedKind = 20;

struct TColObjItem
{
    int32_t Index = 0;
    QString Name;
    int32_t ItemType = ctText;
    uint8_t RoundKind = 1;
    int32_t RoundDigits = 0;
    QString Formula;
    bool Average = false;
    bool SumTotal = false;
    QString VarName;
    TRPItems Tokens;
    int32_t GridCol = 1;
    int32_t Width = 0;
    bool UsesAverage = false;

    bool Computed() const
    {
        return (ItemType == ctNumber || ItemType == ctDistance) && !Formula.trimmed().isEmpty();
    }
};

class TColObjList
{
public:
    // A host variable by name (nil when the host has none of that name).
    using TVariableLookup = std::function<const TRPItem *(const QString &name)>;

    // Makes the layout's columns from their elements of "%sheetform" (defaults where an element
    // is missing) and compiles their formulas; UpdateOnly re-reads the existing columns only.
    // Writes each column into its existing column element of "%sheetform" (a column without
    // one is left out: the settings dialog makes the elements).
    void WriteColumnDefs(TXMLTag &document) const;
    void LoadColumnDefs(const TXMLTag &document, const TCalCCGLayout &layout, bool updateOnly,
                        const TVariableLookup &variables);
    int Count() const { return int(m_items.size()); }
    TColObjItem &Item(int index) { return *m_items.at(size_t(index)); }
    const TColObjItem &Item(int index) const { return *m_items.at(size_t(index)); }
    // The letters of the averaged columns, and the distance columns, sorted.
    const QStringList &AverageLetters() const { return m_averageLetters; }
    const std::vector<int> &DistanceColumns() const { return m_distanceColumns; }
    // The host variables and unknown names the formulas use, sorted by name.
    const TRPItems &Variables() const { return m_variables; }

    // Whether Name names a column of a table of Count columns: b and ｂ do, b1 does not.
    static int ColumnOfName(const QString &name, int count);
    // The width of every column: the page width shared by type weights, the first column taking
    // what the others leave.
    void LayOutWidths(const TCalCCGLayout &layout);
    // A token's text in a written formula: a host variable by its value, anything else as typed.
    static QString ValueText(const TRPItem &token);
    // The cell formula of Item in data row Row ("=b3*c3"), empty when the column has none, the
    // row is a subtotal row, or a start row has nothing to average with.
    QString RowFormula(const TColObjItem &item, int row, bool startRow, bool subtotal) const;

private:
    void Compile(TColObjItem &item, const TVariableLookup &variables);
    void KeepVariable(const TRPItem &token);

    TRPLib m_engine; // the tokens refer to its operator table
    std::vector<std::unique_ptr<TColObjItem>> m_items;
    QStringList m_averageLetters;
    std::vector<int> m_distanceColumns;
    TRPItems m_variables;
    bool m_caseSensitive = false;
};

} // namespace zq
