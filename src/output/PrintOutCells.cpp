// The contents the sheet print-out writes into each output cell: values, texts, memo lines,
// centre lines, the formulas translated from the sheet's own, row sums, and the page subtotals
// and totals of the foot rows.
#include "output/PrintOut.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetLayout.h"

#include <QStringList>
#include <algorithm>
#include <ranges>

namespace zq {

namespace {

// Palette positions of the memo lines.
constexpr int kMemoSourceColor = 43;
// Given with kMemoBackColor to memo lines, and to cells without a memo line whose own font colour
// is kMemoSourceColor.
constexpr int kMemoFontColor = 46;
constexpr int kMemoBackColor = 47;

const QString kCenterLine = QStringLiteral("－");

// Adds up references as text. A step of 2 takes the first, third and fifth, and the step must be
// positive or the loop does not end. An empty list gives an empty string, which WriteRowSum reads
// as nothing to sum.
QString Joined(const std::vector<TOutRef> &refs, int step = 1)
{
    QStringList parts;
    for (size_t i = 0; i < refs.size(); i += size_t(step))
        parts << XlsCellRef(refs[i].Col, refs[i].Row);
    return parts.join(QLatin1Char('+'));
}

// Gives 1 for a sum that is not zero and 0 otherwise. The inner brackets keep a sum of several
// terms whole on the left of the comparison. The sum must not be empty, so callers test that
// first.
QString CountingForm(const QString &sum)
{
    return QStringLiteral("IF((%1)<>0,1,0)").arg(sum);
}

// A formula keeps its text in its items, not in the value text.
bool FirstValueEmpty(const TCellObj &cell)
{
    return cell.ValueText(0).isEmpty() && !cell.HasFormula(0);
}

// A cell with no type set is not text here: WriteCellValue then tries it as a number first and
// falls back to text.
bool IsTextType(uint8_t type)
{
    return type != CellCode::NotSet && !IsNumericType(type) && type != CellCode::DtExpression;
}

} // namespace

TPrintOut::TContentAt TPrintOut::ContentAt(const TPrnSheetInfo &info, const TRowCall &call,
                                           const TCellAt &at) const
{
    TContentAt c;
    c.V = at.Top;
    c.Lines = call.MultiLine && info.MultiLine ? info.LinesPerRow : 1;
    c.ValueLine = c.Lines - 1;
    if (c.Lines > 1 && at.Cell->MemoInput == CellCode::MiAbove) {
        c.ValueLine = 1;
        c.MemoLine = 0;
    } else if (c.Lines > 1 && at.Cell->MemoInput == CellCode::MiBelow) {
        c.ValueLine = 0;
        c.MemoLine = 1;
    }
    return c;
}

// Records a cell that holds a plain value where the sheet has a formula. Without a control object
// nothing is recorded.
void TPrintOut::NoteValueCell(const TPrnSheetInfo &info, int col, int row)
{
    if (m_ctrl)
        m_ctrl->AddValueCell({info.SheetName, XlsCellRef(col, row)});
}

// Rounds by what Rounding decides from the sheet info and the cell together. EvalCellFormulaText
// below looks at the cell alone, so the two may round the same cell differently.
QString TPrintOut::RoundFormulaText(const TPrnSheetInfo &info, const TCellObj &cell,
                                    const QString &expression) const
{
    const auto [kind, digits] = Rounding(info, cell);
    return zq::RoundFormulaText(kind, digits, expression);
}

QString TPrintOut::EvalCellFormulaText(const TPrnSheetInfo &, const TCellObj &cell) const
{
    // As the sheet reads a formula cell: by the cell's own rounding.
    return zq::EvalCellFormulaText(cell, RoundKindFromIndex(cell.MarumeKind), cell.MarumeDigits);
}

// Writes no link itself, and passes true for noLink in the fallback, so a caller that wants a link
// adds it afterwards, as the foot rows do.
void TPrintOut::WriteFormula(const TPrnSheetInfo &info, const TCellObj &source, int col,
                             const QString &formula, int row)
{
    if (formula.contains(QStringLiteral("$ADDINPATH$"))) {
        // No spreadsheet add-in exists here: the cell holds what the sheet shows.
        WriteCellValue(info, source, source.DisplayText(0), col, true, row);
        return;
    }
    Cells(info, col, row)->SetFormula(formula, QString());
}

void TPrintOut::WriteLinkFormula(const TPrnSheetInfo &info, const TCellObj &cell, int col, int row)
{
    if (!cell.Sheet)
        return;
    // The target cell is handed over as a function, so Cells is called for it only if WriteXlsLink
    // asks.
    WriteXlsLink(
        m_ctrl, *info.Book, [&] { return Cells(info, col, row); }, cell.Texts[2], info.BookName,
        info.SheetName, col, row);
}

// Writes by data type: texts and expressions go in as text, and other types as a number if the
// text can be read as one. A text that cannot be read is kept as text instead of being lost. The
// leading apostrophe is the spreadsheet mark for text, without which an entry such as 001 could be
// taken for the number 1.
void TPrintOut::WriteCellValue(const TPrnSheetInfo &info, const TCellObj &cell, const QString &text,
                               int col, bool noLink, int row)
{
    TXlsCellMethod *m = Cells(info, col, row);
    const uint8_t type = cell.DataType;
    if (IsTextType(type)) {
        QString value = text;
        if (cell.WrapWidth > 0) {
            const int lines = CountTextLines(text, 0, int8_t(cell.WrapWidth));
            if (lines > 1) {
                value = WrapTextLines(text, cell.WrapWidth, lines, true, QStringLiteral("\n"));
                m->SetWrapText(true);
            }
        }
        m->SetText(QStringLiteral("'") + value);
    } else if (type == CellCode::DtExpression) {
        m->SetText(QStringLiteral("'") + text);
    } else {
        Extended number = 0;
        // Grouped digits are accepted, so 1,234 is stored as the number 1234 and can be added up
        // by formulas.
        if (TryGroupedToFloat(text.trimmed(), number))
            m->SetValue(QVariant(double(number)));
        else
            m->SetText(QStringLiteral("'") + text);
    }
    m->SetDataType(type);
    if (!noLink)
        WriteLinkFormula(info, cell, col, row);
}

// Tells whether a body cell shows the centre line in place of its content. The order of the tests
// matters: a sum column on a carry row gets the line before the row list is asked, while the other
// cases are ruled out for rows in m_carryRows. That list must be sorted, because it is searched by
// halving.
bool TPrintOut::CenterLine(const TPrnSheetInfo &info, const TPageState &state, const TRowCall &call,
                           const TCellAt &at) const
{
    if (call.Grid != m_body)
        return false;
    const TCellObj &cell = *at.Cell;
    const bool carryRow = std::binary_search(m_carryRows.begin(), m_carryRows.end(), call.Row);
    const bool earlier = info.RefDirection == 1;
    const bool later = info.RefDirection == 2;
    if (state.CarryRow && earlier && IsSumColumn(at.Left))
        return true;
    if (carryRow)
        return false;
    // Three cases remain: a blocked cell, a cell set to the line on a carry row, and, where
    // references point to later rows, a formula or a cell set to the line in the last row of a
    // page that is not the last row overall.
    return cell.IsBlocked() ||
           (state.CarryRow && earlier && cell.FirstRowMode == CellCode::RhCenterLine) ||
           (state.LastOfPage && !state.LastRow && later &&
            (cell.HasFormula(0) || cell.LastRowMode == CellCode::RhCenterLine));
}

// Fills a carry row with a reference to the same column on the previous page. The backward search
// relies on BodyRows being in page order, so the first row found with a smaller page number is the
// last one written before this page. With no earlier page, or nothing in the cell, the output is
// an empty text.
void TPrintOut::CarryPreviousPage(TPrnSheetInfo &info, TPageState &state, const TRowCall &call,
                                  const TCellAt &at)
{
    const TContentAt c = ContentAt(info, call, at);
    const int row = c.V + c.ValueLine;
    // The same column in the row written last on the previous page.
    auto it = std::find_if(state.BodyRows.rbegin(), state.BodyRows.rend(),
                           [&](const TBodyOut &b) { return b.Page < state.PageCount; });
    if (it != state.BodyRows.rend() && !FirstValueEmpty(*at.Cell))
        Cells(info, at.Left, row)
            ->SetFormula(
                XlsCellRef(at.Left, it->OutRow + RowOffsetOf(state, at.Block) + c.ValueLine),
                QString());
    else
        Cells(info, at.Left, row)->SetText(QString());
}

// Writes one sheet cell, trying the cases from special to general and returning at the first that
// applies: centre line, carried value, foot sums, displayed value, row sum, event text, translated
// formula, plain text. The memo line comes before these because it is separate from the value
// line. Moving a case changes which one wins for cells that fit several.
void TPrintOut::WriteCellContent(TPrnSheetInfo &info, TPageState &state, const TRowCall &call,
                                 const TCellAt &at)
{
    const TCellObj &cell = *at.Cell;
    const TContentAt c = ContentAt(info, call, at);
    const int valueRow = c.V + c.ValueLine;
    const bool memoCell =
        call.Memo && info.Memo && c.Lines > 1 &&
        (cell.MemoInput == CellCode::MiAbove || cell.MemoInput == CellCode::MiBelow);
    const bool centre = CenterLine(info, state, call, at);

    // The memo line.
    if (!memoCell) {
        if (cell.FontColor == kMemoSourceColor && cell.DataType != CellCode::NotSet) {
            TXlsCellMethod *m = Range(info, at.Left, c.V, at.Right, c.V + c.Lines - 1);
            m->SetFontColor(kMemoFontColor);
            m->SetBackColor(kMemoBackColor);
        }
    } else if (!centre) {
        // With two lines per row the added term is zero, so for c.V = 10 the memo goes to row 10
        // when above and to row 11 when below.
        const int memoRow = c.V + c.MemoLine + c.Lines - 2;
        // Row sums of this tally leave the memo line empty when LsKosn is not set.
        const bool summaryTotal = m_header.LsTyp == skQuantityTally && !m_header.LsKosn &&
                                  cell.ValueKind >= 3 && cell.ValueKind <= 6;
        const QString memo = summaryTotal ? QString() : cell.DisplayText(1);
        // The link is left out here because it belongs to the value line, which writes its own.
        WriteCellValue(info, cell, memo, at.Left, true, memoRow);
        // The row sums of the memo line add its numbers as those of the value line add theirs.
        if (IsNumericType(cell.DataType) && cell.ValueKind == 255 && memoRow - c.V >= 0 &&
            memoRow - c.V < int(state.Numeric.size()))
            state.Numeric[size_t(memoRow - c.V)].push_back({at.Left, memoRow});
        Extended number = 0;
        if (IsNumericType(cell.DataType) && TryGroupedToFloat(memo.trimmed(), number)) {
            // The cell's own number format wins. Otherwise the format comes from the memo's
            // rounding digits, which are asked for separately from those of the value.
            TXlsCellMethod *m = Cells(info, at.Left, memoRow);
            if (!cell.NumberFormat.isEmpty())
                m->SetFormatString(cell.NumberFormat);
            else
                m->SetNumberFormat(
                    RoundNumberFormat(cell.EffectiveMemoMarumeDigits(), cell.DecimalAlign));
        }
        TXlsCellMethod *m = Range(info, at.Left, memoRow, at.Right, memoRow);
        m->SetFontColor(kMemoFontColor);
        m->SetBackColor(kMemoBackColor);
        if (cell.FontSize != -1)
            m->SetFontSize(cell.FontSize);
    }

    if (centre) {
        TXlsCellMethod *m = Range(info, at.Left, valueRow, at.Right, valueRow);
        m->SetText(kCenterLine);
        m->SetHAlign(info.Book->HAlignCenter().toInt());
        m->SetFontColor(-1);
        if (cell.FontSize != -1)
            m->SetFontSize(cell.FontSize);
        // Quoting cells just to the left that have nothing to quote stay empty.
        for (int k = 1; k <= 2; ++k) {
            // The output column is at.Left - k, so neighbouring sheet columns are taken to be
            // neighbours in the output too. Blanking them here lasts only if they were written
            // before this cell.
            const int col = at.Col - k;
            if (col < 1)
                break;
            const TCellObj *left = call.Grid->GetCell(col, call.Row, 2);
            const int out = OutputColumn(info, col);
            if (out > 0 && left->FirstRowMode == CellCode::RhCarryValue && FirstValueEmpty(*left))
                Cells(info, at.Left - (at.Col - col), valueRow)->SetText(QString());
        }
        // Nothing further is written, and the cell is not listed in Numeric, so row sums pass over
        // it.
        return;
    }
    if (call.Grid == m_body && state.CarryRow && info.RefDirection == 1 &&
        cell.FirstRowMode == CellCode::RhCarryValue) {
        CarryPreviousPage(info, state, call, at);
        return;
    }

    const uint8_t kind = cell.ValueKind;
    if (call.Grid == m_foot && kind <= 2) {
        const int subtotals = m_foot->GetSubtotalRows();
        // With two subtotal rows and the first foot row at 1, rows 1 and 2 are page subtotals and
        // row 3 onwards are totals.
        if (call.Row - info.FirstFootRow < subtotals)
            WriteFootSum(info, state, call, at);
        else
            WriteFootTotal(info, state, call, at);
        return;
    }
    if (kind <= 2) {
        // For kinds 0 and 1 this is provisional: WriteFootSum replaces it with a formula when the
        // page foot is written, if there are rows to add and the row is marked.
        WriteCellValue(info, cell, cell.DisplayText(0), at.Left, false, valueRow);
        return;
    }
    // Kinds 3 to 6 without a formula are not summed and go on to the plain text at the end.
    if ((kind >= 3 && kind <= 6) && cell.HasFormula(0) && WriteRowSum(info, state, call, at))
        return;
    const bool calcEvent = kind == 8;
    if (calcEvent || kind == 9) {
        QString text;
        const bool given =
            calcEvent ? CalcEventText(info, call.Grid, at.Col, call.Row, valueRow,
                                      state.PageFirstRow, text)
                      : DisplayEventText(info, call.Grid, at.Col, call.Row, valueRow, text);
        // The event text is itself a formula here. An empty one leaves the cell as it is, and
        // either way the sheet's own formula is not used.
        if (given && calcEvent && cell.HasFormula(0)) {
            if (!text.isEmpty()) {
                Cells(info, at.Left, valueRow)->SetFormula(text, QString());
                WriteLinkFormula(info, cell, at.Left, valueRow);
            }
            return;
        }
        if (given) {
            WriteDisplayText(info, call, at, text);
            return;
        }
    }
    if (cell.HasFormula(0) && !calcEvent) {
        // No result means the formula cannot be expressed and the displayed value is written
        // instead. An empty result is different: nothing is written, but a numeric cell is still
        // listed for the row sums.
        const std::optional<QString> formula =
            CellFormulaToExcel(info, state, call, at, 0, c.ValueLine);
        if (formula) {
            if (!formula->isEmpty())
                WriteFormula(info, cell, at.Left, RoundFormulaText(info, cell, *formula), valueRow);
            if (IsNumericType(cell.DataType))
                state.Numeric[size_t(c.ValueLine)].push_back({at.Left, valueRow});
            return;
        }
        // No formula the book can take: the cell holds what the sheet shows, and the job says
        // so at its end.
        WriteCellValue(info, cell, cell.DisplayText(0), at.Left, false, valueRow);
        NoteValueCell(info, at.Left, valueRow);
        return;
    }
    // Listed under the line the value stands on, so that WriteRowSum adds value lines and memo
    // lines separately.
    if (IsNumericType(cell.DataType) && cell.ValueKind == 255)
        state.Numeric[size_t(c.ValueLine)].push_back({at.Left, valueRow});
    // A cell with its own number format passes on the raw value and leaves the look to the format;
    // the others pass on the text as displayed.
    QString text = cell.NumberFormat.isEmpty() ? cell.DisplayText(0) : cell.ValueText(0);
    Extended number = 0;
    if (IsNumericType(cell.DataType) && TryGroupedToFloat(text.trimmed(), number))
        text = FloatToPlainStr(number);
    WriteDisplayText(info, call, at, text);
}

// Places a text that may run over several lines. Wrapping is done only if the text has no line
// breaks of its own.
void TPrintOut::WriteDisplayText(TPrnSheetInfo &info, const TRowCall &call, const TCellAt &at,
                                 QString text)
{
    const TCellObj &cell = *at.Cell;
    const TContentAt c = ContentAt(info, call, at);
    const bool isPrint = info.Book->GetKind() == xkPrint;
    // A cell spanning several columns gets a blank instead of an empty text.
    if (text.isEmpty() && at.Right > at.Left)
        text = QStringLiteral(" ");
    if (cell.WrapWidth > 0 && CountTextLines(text, 0, int8_t(cell.WrapWidth)) > 1 &&
        !text.contains(QLatin1Char('\n')))
        text = WrapTextLines(text, cell.WrapWidth, CountTextLines(text, 0, int8_t(cell.WrapWidth)),
                             true, isPrint ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    const QStringList lines = NormalizeToLF(text).split(QLatin1Char('\n'));
    // A text of several lines takes the whole height of a multi-line row by merging its lines.
    // Cells with memo input are left out, since merging would cover the memo line.
    if (lines.size() > 1 && c.Lines > 1 && cell.MemoInput == CellCode::NotSet) {
        TXlsCellMethod *m = Range(info, at.Left, c.V, at.Right, c.V + c.Lines - 1);
        m->SetMerge(true);
        m->SetText(QStringLiteral("'") +
                   lines.join(isPrint ? QStringLiteral("\r\n") : QStringLiteral("\n")));
        return;
    }
    // A cell with memo input keeps its value on its value line, where references look for it.
    const bool firstLine = !isPrint && c.Lines > 1 && cell.DataType != CellCode::NotSet &&
                           cell.MemoInput == CellCode::NotSet;
    // For a two-line row at output row 10, a typed cell without memo input goes to row 10 in a
    // spreadsheet and to row 11 in print.
    WriteCellValue(info, cell, text, at.Left, false, firstLine ? c.V : c.V + c.ValueLine);
}

// Kinds 3 and 4 sum one block of repeated columns, kinds 5 and 6 the whole row, and 4 and 6 give 1
// or 0 instead of the sum. It depends on the cells to the left having been written already,
// because they fill state.Numeric.
bool TPrintOut::WriteRowSum(TPrnSheetInfo &info, TPageState &state, const TRowCall &call,
                            const TCellAt &at)
{
    const TCellObj &cell = *at.Cell;
    const bool total = cell.ValueKind == 5 || cell.ValueKind == 6;
    const bool counting = cell.ValueKind == 4 || cell.ValueKind == 6;
    // The whole-row sum stands only in the last block. Returning true in the others tells the
    // caller the cell is dealt with, so its formula is not written there.
    if (total && at.Block != info.Blocks)
        return true;
    const TContentAt c = ContentAt(info, call, at);
    // A page's subtotal sums the cells of its own block of repeated columns.
    const int blockLeft = (at.Block - 1) % state.BlocksAcross * state.BlockWidth + 1;
    for (int line = 0; line < c.Lines; ++line) {
        const int row = c.V + line;
        // The other line of a two-value cell holds a sum only where the sheet shows one.
        if (c.Lines > 1 && line != c.ValueLine && cell.DisplayText(1).trimmed().isEmpty()) {
            Cells(info, at.Left, row)->SetText(QString());
            continue;
        }
        QString sum;
        if (!total) {
            // With two blocks across, each 12 columns wide, block 4 starts at column (4 - 1) % 2 *
            // 12 + 1 = 13, so only numbers from column 13 up to this cell are added. The row is
            // compared as well, since blocks may lie on different output rows.
            std::vector<TOutRef> page;
            for (const TOutRef &ref : state.Numeric[size_t(line)])
                if (ref.Row == row && ref.Col >= blockLeft && ref.Col < at.Left)
                    page.push_back(ref);
            sum = Joined(page);
            state.Subtotals[size_t(line)].push_back({at.Left, row});
        } else {
            // Adding subtotals and single numbers together would count them twice, so the numbers
            // are used only if there is no subtotal. Rows are not compared here, so both lists
            // must hold the current sheet row only.
            const auto &subtotals = state.Subtotals[size_t(line)];
            sum = subtotals.empty() ? Joined(state.Numeric[size_t(line)]) : Joined(subtotals);
        }
        if (sum.isEmpty())
            Cells(info, at.Left, row)->SetText(QString());
        else
            Cells(info, at.Left, row)->SetFormula(counting ? CountingForm(sum) : sum, QString());
    }
    return true;
}

// Builds the page subtotal of one column from the body rows written on this page. The running sum
// is kept as formula text in m_sums between pages, because a column total inside the body may
// cover rows from earlier pages.
void TPrintOut::WriteFootSum(TPrnSheetInfo &info, TPageState &state, const TRowCall &call,
                             const TCellAt &at)
{
    const TCellObj &foot = *at.Cell;
    const int subtotalRow = call.Row - info.FirstFootRow + 1;
    const int subtotals = m_foot->GetSubtotalRows();
    const int key = at.Left;
    const int summed = m_pages.GetPageValue(key);
    QString running = m_sums.GetSumText(key, subtotalRow);
    QString pageSum;
    int last = summed;
    // The page's rows stand last: walking only them keeps a long sheet linear.
    auto first = state.BodyRows.end();
    while (first != state.BodyRows.begin() && std::prev(first)->Page == state.PageCount)
        --first;
    for (const TBodyOut &row : std::ranges::subrange(first, state.BodyRows.end())) {
        // Rows up to the stored page value were added before and must not count again.
        if (row.SourceRow <= summed)
            continue;
        const TCellObj *body = m_body->GetCell(at.Col, row.SourceRow, 2);
        const int lines = info.MultiLine ? info.LinesPerRow : 1;
        int line = lines - 1;
        if (lines > 1 && subtotals > 1)
            line = std::min(subtotalRow - 1, lines - 1);
        else if (lines > 1 && body->MemoInput == CellCode::MiBelow)
            line = 0;
        const int outRow = row.OutRow + RowOffsetOf(state, at.Block) + line;
        last = std::max(last, row.SourceRow);
        const uint8_t kind = body->ValueKind;
        if (kind == 2)
            continue;
        if (kind <= 1) {
            // A column total inside the body: the rows since the one before.
            if (!running.isEmpty() && RowMark(m_body, row.SourceRow))
                Cells(info, at.Left, outRow)
                    ->SetFormula(kind == 1 ? CountingForm(running)
                                           : RoundFormulaText(info, *body, running),
                                 QString());
            // Only the running sum starts afresh. The page sum keeps the rows above the column
            // total, so the foot still covers the whole page.
            running.clear();
            continue;
        }
        // Only numbers add up; a text in the column would make the sum an error.
        if (!IsNumericType(body->DataType) || body->IsBlocked() || !RowMark(m_body, row.SourceRow))
            continue;
        // The same reference feeds both sums: one for this page's foot, the other for the next
        // column total.
        const QString ref = XlsCellRef(at.Left, outRow);
        pageSum += (pageSum.isEmpty() ? QString() : QStringLiteral("+")) + ref;
        running += (running.isEmpty() ? QString() : QStringLiteral("+")) + ref;
    }
    m_sums.SetSumText(key, subtotalRow, running);
    // Moved on only by the last subtotal row. Done earlier, the remaining subtotal rows of this
    // column would find the page's rows already counted and come out as zero.
    if (subtotalRow == subtotals)
        m_pages.SetPageValue(key, last);
    const int row = at.Top;
    if (pageSum.isEmpty()) {
        Cells(info, at.Left, row)->SetValue(QVariant(0.0));
        return;
    }
    WriteFormula(info, foot, at.Left,
                 foot.ValueKind == 1 ? QStringLiteral("IF(%1<>0,1,0)").arg(pageSum)
                                     : RoundFormulaText(info, foot, pageSum),
                 row);
    WriteLinkFormula(info, foot, at.Left, row);
}

// Adds the page subtotals listed in state.FootRows for the same block, so the subtotal rows must
// be listed there before this runs.
void TPrintOut::WriteFootTotal(TPrnSheetInfo &info, TPageState &state, const TRowCall &call,
                               const TCellAt &at)
{
    const TCellObj &foot = *at.Cell;
    const int subtotals = m_foot->GetSubtotalRows();
    const int totals = m_foot->GetTotalRows();
    // Counted from 1: with two subtotal rows, the third foot row is total row 1.
    const int totalRow = call.Row - info.FirstFootRow + 1 - subtotals;
    // The last total row adds the last subtotal rows, the rows above it those above.
    const int subtotalRow = std::max(1, subtotals - (totals - totalRow));
    // With two subtotal and two total rows, total row 1 adds subtotal row 1 and total row 2 adds
    // subtotal row 2. With one subtotal row, both add that one, as the result is held at 1 or
    // more.
    const int footRow = info.FirstFootRow + subtotalRow - 1;
    QStringList refs;
    for (const TFootOut &out : state.FootRows)
        if (out.FootRow == footRow && out.Block == at.Block)
            refs << XlsCellRef(at.Left, out.OutRow);
    const int row = at.Top;
    if (refs.isEmpty()) {
        Cells(info, at.Left, row)->SetValue(QVariant(0.0));
        return;
    }
    const QString sum = refs.join(QLatin1Char('+'));
    WriteFormula(info, foot, at.Left,
                 foot.ValueKind == 1 ? QStringLiteral("IF(%1<>0,1,0)").arg(sum)
                                     : RoundFormulaText(info, foot, sum),
                 row);
    WriteLinkFormula(info, foot, at.Left, row);
}

// Finds where a cell named in a formula lands in the output. No result means it has no place that
// can be referred to, and the caller then gives up the whole formula.
std::optional<TOutRef> TPrintOut::OutputOf(const TPrnSheetInfo &info, const TPageState &state,
                                           const TRowCall &call, const TCellAt &at,
                                           const TCellObj &ref, int line) const
{
    int col = 0, row = 0;
    ref.GetColRow(col, row);
    if (col < 1 || row < 1 || ref.IsDeleted())
        return std::nullopt;
    const int out = OutputColumn(info, col);
    // A repeated column can be reached only from its own block. With the repeat starting at 5 and
    // 3 columns per block, column 8 gives (8 - 5) / 3 + 1 = block 2.
    if (out < 1 ||
        (info.InRepeat(col) && (col - info.RepeatStart) / info.RepeatCount + 1 != at.Block))
        return std::nullopt;
    const int colOffset = (at.Block - 1) % state.BlocksAcross * state.BlockWidth;
    const int step = info.MultiLine ? info.LinesPerRow : 1;
    const int lines = call.MultiLine && info.MultiLine ? info.LinesPerRow : 1;
    const int refLine = std::min(line, lines - 1);
    TOutRef result{colOffset + out, 0};
    if (ref.Sheet == m_foot && call.Grid == m_foot) {
        // Foot rows are counted one output row each, so the line plays no part.
        result.Row = at.Top + (row - call.Row);
    } else if (ref.Sheet == m_body && call.Grid == m_body) {
        if (row == call.Row)
            result.Row = at.Top + refLine;
        else if (const auto it = m_rowOut.find(row); it != m_rowOut.end() && row < call.Row)
            result.Row = it->second + RowOffsetOf(state, at.Block) + refLine;
        else
            result.Row = at.Top + (row - call.Row) * step + refLine;
    } else {
        // References between body and foot, or to another sheet, are not translated.
        return std::nullopt;
    }
    if (result.Row < 1)
        return std::nullopt;
    return result;
}

// Puts the formula together item by item: plain text is copied and cells become references. One
// cell without an output place drops the whole formula, since a partial one would give a wrong
// result.
std::optional<QString> TPrintOut::CellFormulaToExcel(const TPrnSheetInfo &info,
                                                     const TPageState &state, const TRowCall &call,
                                                     const TCellAt &at, int index, int line)
{
    const bool isPrint = info.Book->GetKind() == xkPrint;
    const int current = at.Top + line;
    QString text;
    for (const TCalcPoint &p : at.Cell->Formula[index & 1]) {
        if (!p.Cell) {
            text += p.Text;
            continue;
        }
        const std::optional<TOutRef> first = OutputOf(info, state, call, at, *p.Cell, line);
        if (!first)
            return std::nullopt;
        if (p.EndCell) {
            const std::optional<TOutRef> second = OutputOf(info, state, call, at, *p.EndCell, line);
            if (!second)
                return std::nullopt;
            text += XlsCellRef(first->Col, first->Row) + QStringLiteral(":") +
                    XlsCellRef(second->Col, second->Row);
            continue;
        }
        // A later row that lies on the next page reads nothing here.
        if (info.RefDirection == 2 && state.LastOfPage && info.Memo && first->Row > current) {
            // A zero, not an empty text, keeps the operators around it complete.
            text += QStringLiteral("0");
            continue;
        }
        const QString ref = XlsCellRef(first->Col, first->Row);
        if (p.Cell->DataType != CellCode::DtExpression) {
            text += ref;
        } else if (isPrint) {
            // In print the reference to an expression cell is rounded as that cell is; otherwise
            // its expression is put in directly.
            text += zq::RoundFormulaText(RoundKindFromIndex(p.Cell->MarumeKind),
                                         p.Cell->MarumeDigits, ref);
        } else {
            const QString value = EvalCellFormulaText(info, *p.Cell);
            // Brackets keep a leading minus from running into the operator before it, as in 5--3.
            text += value.startsWith(QLatin1Char('-'))
                        ? QStringLiteral("(") + value + QStringLiteral(")")
                        : value;
        }
    }
    // Translation comes last, on the complete text, because it depends on the target the book is
    // written for.
    return TranslateFormula(text, Target(info));
}

} // namespace zq
