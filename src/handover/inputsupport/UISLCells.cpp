/*
 * Turns the list's rows into cell texts and puts them into the grid. FillUISLRows walks the rows
 * in order, has TUISLCellMaker::Make build the texts of each and passes them to WriteUISLCells.
 * The maker remembers the copy paths it has met, so its result depends on the order and number of
 * calls. RefreshPlan updates the quantities of cells already made without touching that memory.
 */
#include "handover/inputsupport/UISLCells.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "handover/inputsupport/SupRows.h"
#include "sheetgrid/Sheet.h"

namespace zq {

QString UISLFigure(Extended value, uint8_t kind, int32_t digits)
{
    return FormatRoundValue(kind, digits, kFmtAlign, value, QStringLiteral("#,##0"), 3);
}

// Reads a figure back as shown, so the result carries the display rounding: "1,234.50" gives
// 1234.5. Without removing the grouping commas the text would not be a plain number.
Extended UISLFigureValue(const QString &text)
{
    QString plain = text;
    plain.remove(u',');
    return StrToFloatSafe(plain.trimmed());
}

TUISLCellMaker::TUISLCellMaker(const TUISLConfigObj &config, const TUISLLayout &layout,
                               int revisionCount, int renkeiKubn, const TUISLOptions &options)
    : m_config(config)
    , m_layout(layout)
    , m_revisions(revisionCount)
    , m_renkei(renkeiKubn)
    , m_options(options)
{
}

// The layout must have two-row cells in any case. With the option set, an initial design gets them
// too, although Make fills no previous quantities for it.
bool TUISLCellMaker::TwoValues() const
{
    return (m_revisions >= 1 || m_options.TwoRowInInitialDesign) && m_layout.TwoRow;
}

QString TUISLCellMaker::Received(const QString &received, const QString &designText) const
{
    if (received.isEmpty())
        return {};
    const Extended value = StrToFloatSafe(received);
    // With DiffSeki a received quantity is shown only where it differs from the design quantity as
    // displayed, so "1234.50" against a shown "1,234.5" leaves the cell empty.
    if (m_config.DiffSeki && FloatEquals(value, UISLFigureValue(designText)))
        return {};
    return FormatRoundValue(1, 6, kFmtOptionalDecimals, value, QStringLiteral("#,##0"), 0);
}

// Picks exactly one kind of mark per row; if the settings switch that kind off, the mark is empty
// and no other kind takes its place.
QString TUISLCellMaker::Mark(const TSupObj &row)
{
    const TUISLConfigObj &c = m_config;
    const bool special = row.Special != 0;
    if (m_renkei != 0) {
        if (row.TaikeiCheck != u"9" && row.TaikeiCheck != u"C")
            return c.DspNorName ? c.NorName : QString();
        if (!special) {
            if (row.SameCategory)
                return c.DspCopName ? c.CopName : QString();
            return c.DspRefName ? c.RefName : QString();
        }
        return c.DspSpcName ? c.SpcName : QString();
    }
    if (special)
        return c.DspSpcName ? c.SpcName : QString();
    if (row.SameCategory) {
        // Of the rows sharing a copy path the first counts as the normal one and the later ones as
        // copies. The path is recorded whatever the settings show, so Make has to run once per row
        // in list order: a second run over the first row would mark it as a copy.
        const bool first = !m_paths.contains(row.CopyPath);
        m_paths.insert(row.CopyPath);
        if (first)
            return c.DspNorName ? c.NorName : QString();
        return c.DspCopName ? c.CopName : QString();
    }
    return c.DspRefName ? c.RefName : QString();
}

// Rows from level 4 down always show figures; DspNum suppresses those of levels 1 to 3.
bool TUISLCellMaker::ShowsFigures(const TSupObj &row) const
{
    return row.Level >= 4 || !m_config.DspNum;
}

TUISLRowCells TUISLCellMaker::Make(const TSupObj &row)
{
    const TUISLRoles &r = m_layout.Roles;
    TUISLRowCells cells;
    // Called before the test so that the row's copy path is recorded even when its mark is not
    // shown.
    const QString mark = Mark(row);
    if (!(row.IsElement() && m_config.DspTaikei))
        cells.First[size_t(r.Mark)] = mark;
    const bool special = row.Special != 0;
    if ((special && m_config.DspSpcCode) || (!special && m_config.DspNorCode))
        cells.First[size_t(r.Code)] = row.Code;
    cells.First[size_t(r.Remarks)] = row.Remarks;
    // Elements are held as level 5 but shown as level 6.
    cells.First[size_t(r.Level)] = QString::number(row.IsElement() ? 6 : row.Level);
    if (m_config.FormGYO) {
        // Full-width blanks by level: 0 to 3 for levels 1 to 4, then 5 for elements, which sets
        // them off by two steps from their item.
        static const int blanks[] = {0, 1, 2, 3, 5};
        const int n = blanks[size_t(std::clamp(row.Level, 1, 5) - 1)];
        cells.First[size_t(r.Names[0])] = QString(n, QChar(0x3000)) + row.Name;
    } else {
        cells.First[size_t(r.NameCol(row.Level))] = row.Name;
    }
    cells.First[size_t(r.Spec)] = row.Spec;
    if (TwoValues())
        for (int c : {r.Calc[1], r.Plan[1], r.Recv[1]})
            cells.TwoValue[size_t(c)] = uint8_t(m_options.NumPosition != 0 ? 1 : 0);
    if (ShowsFigures(row)) {
        cells.First[size_t(r.Unit)] = row.Unit;
        if (!row.IsElement() || row.ElementFlag != 9) {
            cells.First[size_t(r.Calc[1])] =
                UISLFigure(row.CalcNow, row.CalcMethod, row.CalcDigits);
            cells.First[size_t(r.Plan[1])] =
                UISLFigure(row.PlanNow, row.PlanMethod, row.PlanDigits);
        }
        cells.First[size_t(r.Recv[1])] = Received(row.SSNow, cells.First[size_t(r.Plan[1])]);
        // Index 1 of a role is the current column and index 0 the previous one. A two-row layout
        // instead puts the previous figure into the second value of the current column. Each
        // received quantity is compared with the design quantity of its own revision.
        if (m_revisions >= 1) {
            const QString calc = UISLFigure(row.CalcPrev, row.CalcMethod, row.CalcDigits);
            const QString plan = UISLFigure(row.PlanPrev, row.PlanPrevMethod, row.PlanPrevDigits);
            if (m_layout.TwoRow) {
                cells.Second[size_t(r.Calc[1])] = calc;
                cells.Second[size_t(r.Plan[1])] = plan;
                cells.Second[size_t(r.Recv[1])] = Received(row.SSPrev, plan);
            } else {
                cells.First[size_t(r.Calc[0])] = calc;
                cells.First[size_t(r.Plan[0])] = plan;
                cells.First[size_t(r.Recv[0])] = Received(row.SSPrev, plan);
            }
        }
    }
    if (row.Level == 4 && !row.PerUnit.isEmpty())
        cells.First[size_t(r.PerUnit)] =
            UISLFigure(StrToFloatSafe(row.PerUnit), row.PerUnitMethod, row.PerUnitDigits);
    cells.RemarksEditable = row.IsElement() && !m_config.FormQOB && !m_config.FormGYO;
    if (m_config.FormGYO) {
        m_contents.LoadContents(row.Contents);
        cells.First[size_t(r.Names[1])] = m_contents.SelectText;
        cells.First[size_t(r.Names[2])] = m_contents.ReasonText;
        cells.First[size_t(r.Names[3])] = m_contents.BasisText;
    }
    return cells;
}

void TUISLCellMaker::RefreshPlan(const TSupObj &row, bool previous, TUISLRowCells &cells) const
{
    const TUISLRoles &r = m_layout.Roles;
    if (!ShowsFigures(row))
        return;
    // The design text has to be renewed before the received one, which is compared with it on the
    // next line.
    if (!row.IsElement() || row.ElementFlag != 9)
        cells.First[size_t(r.Plan[1])] = UISLFigure(row.PlanNow, row.PlanMethod, row.PlanDigits);
    cells.First[size_t(r.Recv[1])] = Received(row.SSNow, cells.First[size_t(r.Plan[1])]);
    if (!previous || m_revisions < 1)
        return;
    const QString plan = UISLFigure(row.PlanPrev, row.PlanPrevMethod, row.PlanPrevDigits);
    if (m_layout.TwoRow) {
        cells.Second[size_t(r.Plan[1])] = plan;
        cells.Second[size_t(r.Recv[1])] = Received(row.SSPrev, plan);
    } else {
        cells.First[size_t(r.Plan[0])] = plan;
        cells.First[size_t(r.Recv[0])] = Received(row.SSPrev, plan);
    }
}

void WriteUISLCells(TSheet &work, const TUISLLayout &layout, int row, const TUISLRowCells &cells)
{
    const int remarks = layout.Roles.Remarks;
    for (int c = 1; c <= kUISLCols; ++c) {
        const size_t i = size_t(c);
        const bool editable = c == remarks && cells.RemarksEditable;
        // A cell left empty keeps to its column's format without being made.
        if (!work.StoredCell(c, row) && !editable && cells.TwoValue[i] == kSingleValue &&
            cells.First[i].isEmpty() && cells.Second[i].isEmpty())
            continue;
        TCellObj *cell = work.CellForWrite(c, row);
        cell->MemoInput = cells.TwoValue[i];
        work.SetCellValue(c, row, false, false, cells.First[i], 0);
        // The second value is also written when a single-value cell still holds one from an
        // earlier fill; writing the empty text clears it.
        if (cell->MemoInput != kSingleValue || !cell->ValueText(1).isEmpty())
            work.SetCellValue(c, row, false, false, cells.Second[i], 1);
    }
    if (TCellObj *cell = work.StoredCell(remarks, row))
        cell->Protect = cells.RemarksEditable ? 0 : CellCode::PrAll;
}

bool FillUISLRows(TSheet &work, const TUISLLayout &layout,
                  const std::vector<std::unique_ptr<TSupObj>> &rows, TUISLCellMaker &maker,
                  bool rebuild, IUISLProgress *progress)
{
    const int first = layout.FirstDataRow();
    const int count = int(rows.size());
    if (rebuild) {
        // At least one data row is kept for an empty list: with first at 5, three rows give a row
        // count of 7 and none gives 5. The added rows then take the height of the first data row.
        work.SetRowCount(first + std::max(1, count) - 1);
        for (int r = first + 1; r < first + count; ++r)
            work.GetRowRecord(r, 1)->Size = work.GetRowRecord(first, 1)->Size;
    }
    if (progress)
        progress->Start(count);
    bool editable = false;
    for (int i = 0; i < count; ++i) {
        const TUISLRowCells cells = maker.Make(*rows[size_t(i)]);
        // The answer tells whether at least one row has editable remarks, not whether the last one
        // does.
        editable = editable || cells.RemarksEditable;
        WriteUISLCells(work, layout, first + i, cells);
        if (progress)
            progress->Step();
    }
    return editable;
}

} // namespace zq
