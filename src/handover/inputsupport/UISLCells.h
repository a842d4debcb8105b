#pragma once
// What each cell of a list row holds: mark, code, level digit, name, figures of this and the
// previous revision, received figures, unit quantity, remarks and estimating contents.
#include "handover/inputsupport/SekiContents.h"
#include "handover/inputsupport/UISLConfig.h"
#include "handover/inputsupport/UISLLayout.h"

#include <QSet>
#include <array>
#include <memory>
#include <vector>

namespace zq {

class TSheet;
class IUISLProgress;
struct TSupObj;

inline constexpr uint8_t kSingleValue = 255;

struct TUISLRowCells
{
    std::array<QString, kUISLCols + 1> First;
    std::array<QString, kUISLCols + 1> Second;
    std::array<uint8_t, kUISLCols + 1> TwoValue; // kSingleValue, or which value is drawn below
    bool RemarksEditable = false;
    TUISLRowCells() { TwoValue.fill(kSingleValue); }
};

// A quantity as the list shows it, and the value such a text reads as.
QString UISLFigure(Extended value, uint8_t kind, int32_t digits);
Extended UISLFigureValue(const QString &text);

class TUISLCellMaker
{
public:
    TUISLCellMaker(const TUISLConfigObj &config, const TUISLLayout &layout, int revisionCount,
                   int renkeiKubn, const TUISLOptions &options);
    // The cells of the next record in list order (marks depend on the records before).
    TUISLRowCells Make(const TSupObj &row);
    // The received figure's text; with DiffSeki empty unless it differs from the design figure.
    QString Received(const QString &received, const QString &designText) const;
    // Whether group B holds two values (the previous figures below or above).
    bool TwoValues() const;
    // The cells the transfer redraws: the design figure and the received one of group B, and of
    // the previous figures when Previous.
    void RefreshPlan(const TSupObj &row, bool previous, TUISLRowCells &cells) const;

private:
    QString Mark(const TSupObj &row);
    bool ShowsFigures(const TSupObj &row) const;

    const TUISLConfigObj &m_config;
    const TUISLLayout &m_layout;
    int m_revisions;
    int m_renkei;
    TUISLOptions m_options;
    QSet<QString> m_paths;
    TSekiTXMLTag m_contents;
};

// Writes a row's cells into the work sheet's row Row.
void WriteUISLCells(TSheet &work, const TUISLLayout &layout, int row, const TUISLRowCells &cells);

// Fills the work sheet built from Layout with one row per record (with Rebuild the rows are
// made first, each with the first data row's attributes); true when remarks are editable.
bool FillUISLRows(TSheet &work, const TUISLLayout &layout,
                  const std::vector<std::unique_ptr<TSupObj>> &rows, TUISLCellMaker &maker,
                  bool rebuild, IUISLProgress *progress);

} // namespace zq
