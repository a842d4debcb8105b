// Cell formulas: parsing into cell references, text, evaluation and recalculation.
#include "Book.h"
#include "Sheet.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"

#include <algorithm>

namespace zq {

namespace {
uint32_t g_walk = 0;

uint8_t AbsFlags(const QString &ref)
{
    uint8_t flags = 0;
    for (int i = 0; i < ref.size(); ++i)
        if (ref[i] == QLatin1Char('$'))
            flags |= i == 0 ? 1 : 2;
    return flags;
}

void CountVisit(TCellObj *cell, uint32_t walk)
{
    if (cell->WalkId != walk) {
        cell->WalkId = walk;
        cell->Visit = 0;
    }
    ++cell->Visit;
}
} // namespace

int TSheet::RowLimit() const
{
    int limit = m_rowCount + 1;
    if (!NearRefLimit)
        limit += 255;
    if (m_isFoot && m_work)
        limit += m_work->m_rowCount;
    if (m_foot)
        limit += m_foot->m_rowCount;
    return limit;
}

int TSheet::ParseFormula(TCellObj *cell, int index, const QString &text)
{
    index &= 1;
    cell->Formula[index].Clear();
    TRPXls *engine = m_book ? m_book->Engine() : nullptr;
    if (!engine)
        return RPError::Conversion;
    QString formula = text;
    while (!formula.isEmpty() && formula.front().isSpace())
        formula.remove(0, 1);
    const int colLimit = m_colCount + 1;
    const int rowLimit = RowLimit();
    // Rows that exist as cells: references beyond them (allowed near the end) stay as text.
    const int rowsWithCells = m_rowCount + (m_isFoot && m_work ? m_work->m_rowCount : 0) +
                              (m_foot ? m_foot->m_rowCount : 0);
    TCalcList &tokens = cell->Formula[index];
    int result = 0;
    bool range = false;
    TRPItems &items = m_book->m_tokens;
    engine->Tokenize(QStringList{formula}, items);
    for (int i = 1; i < items.Count(); ++i) {
        const TRPItem &item = *items.GetItem(i);
        if (item.Kind == RPKind::EndOfLine)
            continue;
        if (item.Kind == RPKind::Name) {
            const int col = XlsColOfRef(item.Text);
            const int row = XlsRowOfRef(item.Text);
            const bool rangeEnd =
                range && !tokens.IsEmpty() && tokens.GetItem(tokens.Count() - 1).Cell;
            if (range && !rangeEnd)
                tokens.GetItem(tokens.AddPoint()).Text = QStringLiteral(":");
            range = false;
            if (col <= 0 || col >= colLimit || row <= 0 || row >= rowLimit) {
                tokens.GetItem(tokens.AddPoint()).Text = QStringLiteral("#REF!");
                result = (col == 0) != (row == 0) ? ErrCellRef : ErrCellOver;
                continue;
            }
            if (row > rowsWithCells) {
                if (rangeEnd)
                    tokens.GetItem(tokens.AddPoint()).Text = QStringLiteral(":");
                tokens.GetItem(tokens.AddPoint()).Text = item.Text.toUpper();
                continue;
            }
            TCellObj *target = GetCell(col, row, 3);
            if (rangeEnd) {
                TCalcPoint &last = tokens.GetItem(tokens.Count() - 1);
                last.EndCell = target;
                last.EndAbs = AbsFlags(item.Text);
            } else {
                TCalcPoint &p = tokens.GetItem(tokens.AddPoint());
                p.Cell = target;
                p.Abs = AbsFlags(item.Text);
            }
            continue;
        }
        if (item.Text == QLatin1String(":")) {
            range = true;
            continue;
        }
        if (item.Text == QLatin1String("#") || item.Text == QLatin1String("!"))
            continue;
        if (range) {
            tokens.GetItem(tokens.AddPoint()).Text = QStringLiteral(":");
            range = false;
        }
        tokens.GetItem(tokens.AddPoint()).Text = item.Text;
    }
    RegisterDependents(cell, index);
    return result;
}

QString TSheet::FormulaText(const TCellObj *cell, int index) const
{
    return FormulaTextMoved(cell, index, nullptr);
}

QString TSheet::FormulaTextMoved(const TCellObj *cell, int index, const TRefMove &move) const
{
    auto position = [&move](const TCellObj *ref, uint8_t abs, int &col, int &row) {
        ref->GetColRow(col, row);
        if (move && col > 0 && row > 0)
            move(col, row, abs);
        return col > 0 && row > 0;
    };
    auto refText = [](int col, int row, uint8_t abs) -> QString {
        return ((abs & 1) ? QStringLiteral("$") : QString()) + XlsColName(col) +
               ((abs & 2) ? QStringLiteral("$") : QString()) + QString::number(row);
    };
    QString text;
    for (const TCalcPoint &p : cell->Formula[index & 1]) {
        if (!p.Cell) {
            text += p.Text;
            continue;
        }
        int col = 0, row = 0, endCol = 0, endRow = 0;
        const bool first = position(p.Cell, p.Abs, col, row);
        const bool end = !p.EndCell || position(p.EndCell, p.EndAbs, endCol, endRow);
        if (move && (!first || !end)) {
            // A moved reference that loses either end is gone as a whole.
            text += QStringLiteral("REF");
            continue;
        }
        text += first ? refText(col, row, p.Abs) : QStringLiteral("REF");
        if (p.EndCell)
            text += QStringLiteral(":") +
                    (end ? refText(endCol, endRow, p.EndAbs) : QStringLiteral("REF"));
    }
    return LCMapStr(text, kMapHalfWidth | kMapUpperCase);
}

bool TSheet::EvaluateCell(TCellObj *cell, int index)
{
    index &= 1;
    Extended oldValue = 0;
    const bool hadValue = TryTextToFloat(
        QString(cell->DisplayText(index)).remove(QLatin1Char(',')).trimmed(), oldValue);
    int col = 0, row = 0;
    cell->GetColRow(col, row);
    if (m_isFoot && m_work)
        row -= m_work->m_rowCount;
    if (!m_book) {
        cell->ErrorCode = RPError::Conversion;
    } else {
        TSheet *previous = m_book->m_evalSheet;
        m_book->m_evalSheet = this;
        Extended result = 0;
        TRPXls &engine = *m_book->m_engine;
        engine.Tokenize(QStringList{QStringLiteral("!ans=") + FormulaText(cell, index)},
                        m_book->m_tokens);
        cell->ErrorCode = engine.Compile(m_book->m_tokens, m_book->m_lines);
        if (cell->ErrorCode == 0)
            cell->ErrorCode = engine.Evaluate(m_book->m_tokens, m_book->m_lines, result);
        m_book->m_evalSheet = previous;
        if (cell->ErrorCode == 0)
            FormatCellValue(cell, index, false, FloatToPlainStr(result));
    }
    if (cell->ValueKind == CellCode::VkRowSubtotal || cell->ValueKind == CellCode::VkRowTotal) {
        FormatCellValue(cell, index, false, FloatToPlainStr(RowSum(row, index)));
    } else if (cell->ValueKind != 255 && (cell->ValueKind & 8) && m_events) {
        QString text;
        if (m_events->OnCalc(*this, col, row, index, text))
            FormatCellValue(cell, index, false, text);
    }
    Extended newValue = 0;
    const bool hasValue = TryTextToFloat(
        QString(cell->DisplayText(index)).remove(QLatin1Char(',')).trimmed(), newValue);
    return hasValue != hadValue || newValue != oldValue;
}

// Walks the dependents of a cell and re-evaluates them; a dependent whose value did not
// change ends its branch. Visit counters count within one walk, so a cycle is told by the
// walk reaching its origin again (or a cell being reached over and over), never by counts
// left over from earlier walks. The walk keeps its own stack, so chains of any length are safe.
void TSheet::RecalcDependents(TCellObj *cell, int index, TCellObj *origin)
{
    index &= 1;
    const uint32_t walk = ++g_walk;
    if (!origin)
        origin = cell;
    origin->WalkId = walk;
    origin->Visit = 0;
    if (cell->HasFormula(index)) {
        cell->Sheet->EvaluateCell(cell, index);
        CountVisit(cell, walk);
    }
    struct Frame
    {
        TCellObj *cell;
        int next;
    };
    std::vector<Frame> stack{{cell, cell->Depends[index].Count() - 1}};
    while (!stack.empty()) {
        const size_t top = stack.size() - 1;
        if (stack[top].next < 0) {
            stack.pop_back();
            continue;
        }
        TCellObj *from = stack[top].cell;
        const int i = stack[top].next--;
        TCalcList &deps = from->Depends[index];
        if (i >= deps.Count())
            continue;
        TCellObj *dep = deps.GetItem(i).Cell;
        dep->ErrorCode = 0;
        if (dep->IsDeleted()) {
            deps.Delete(i);
            continue;
        }
        CountVisit(dep, walk);
        if (origin->Visit > 1) {
            origin->Texts[index].clear();
            origin->ErrorCode = ErrCircular;
            return;
        }
        if (from->WalkId == walk && from->Visit == dep->Visit && dep->Visit > 128) {
            dep->Texts[index].clear();
            dep->ErrorCode = ErrCircular;
            return;
        }
        // A dependent may stand on the linked work or foot sheet: it is evaluated there.
        if (dep->HasFormula(index) && dep->Sheet->EvaluateCell(dep, index)) {
            CountVisit(dep, walk);
            stack.push_back({dep, dep->Depends[index].Count() - 1});
        }
    }
}

void TSheet::RecalcRange(const TGridRect &rect)
{
    const int right = std::min(rect.Right, m_colCount), bottom = std::min(rect.Bottom, m_rowCount);
    for (int r = std::max(rect.Top, 1); r <= bottom; ++r) {
        for (int c = std::max(rect.Left, 1); c <= right; ++c) {
            TCellObj *cell = StoredCell(c, r);
            if (!cell || !cell->Modified)
                continue;
            for (int i = 0; i < 2; ++i) {
                if (cell->HasFormula(i))
                    ReenterFormula(cell, i, false);
                else
                    FormatCellValue(cell, i, false, cell->Texts[i]);
            }
        }
        if (ReportForm != 1)
            if (TCellObj *first = StoredCell(1, r))
                for (int i = 0; i < 2; ++i)
                    FormatCellValue(first, i, true, first->Texts[i]);
    }
    UpdateFootTotals();
}

void TSheet::RecalcAll()
{
    // Re-entering a formula moves its cell to the end of the list, so walking backwards
    // from a remembered predecessor visits every cell once.
    auto it = m_formulaCells.end();
    while (it != m_formulaCells.begin()) {
        --it;
        TCellObj *cell = *it;
        const bool first = it == m_formulaCells.begin();
        auto previous = first ? m_formulaCells.end() : std::prev(it);
        if (cell->IsDeleted()) {
            RemoveFormulaCell(cell);
        } else {
            RecalcDependents(cell, 0, nullptr);
            if (FormulaText(cell, 0).trimmed().isEmpty())
                RemoveFormulaCell(cell);
            else
                ReenterFormula(cell, 0, false);
        }
        if (first)
            break;
        it = std::next(previous);
    }
    UpdateFootTotals();
}

void TSheet::RecalcChainFrom(int row)
{
    if (GetRefDirection(0, FirstDataRow()) != 1)
        return;
    const int from = std::max(row - 1, 1);
    for (int r = from; r <= m_rowCount; ++r)
        for (int c = 1; c <= m_colCount; ++c)
            if (TCellObj *cell = StoredCell(c, r))
                cell->Depends[0].Clear();
    if (m_fixedRows > 0) {
        for (int c = 1; c <= m_colCount; ++c) {
            const TCellObj *templ = StoredCell(c, FirstDataRow());
            if (!templ || !templ->HasFormula(0))
                continue;
            for (int r = from; r <= m_rowCount; ++r)
                if (TCellObj *cell = CellForWrite(c, r))
                    ReenterFormula(cell, 0, false);
        }
    }
    UpdateFootTotals();
}

int TSheet::GetRefDirection(int index, int fromRow)
{
    for (int r = std::max(fromRow, 1); r <= m_rowCount; ++r) {
        for (int c = 1; c <= m_colCount; ++c) {
            const TCellObj *cell = StoredCell(c, r);
            if (!cell || cell->ValueKind <= 6)
                continue;
            for (const TCalcPoint &p : cell->Formula[index & 1]) {
                if (!p.Cell || p.EndCell)
                    continue;
                int refCol = 0, refRow = 0;
                p.Cell->GetColRow(refCol, refRow);
                int ownCol = 0, ownRow = 0;
                cell->GetColRow(ownCol, ownRow);
                if (refRow < ownRow)
                    return 1;
                if (refRow > ownRow)
                    return 2;
            }
        }
    }
    return 0;
}

QString RangeToA1(const TGridRect &rect)
{
    QString text;
    if (rect.Left != -1)
        text += XlsColName(rect.Left);
    if (rect.Top != -1)
        text += QString::number(rect.Top);
    auto colon = [&text] {
        if (!text.isEmpty() && !text.contains(QLatin1Char(':')))
            text += QLatin1Char(':');
    };
    if (rect.Right != -1) {
        colon();
        text += XlsColName(rect.Right);
    }
    if (rect.Bottom != -1) {
        colon();
        text += QString::number(rect.Bottom);
    }
    return text;
}

TGridRect ParseA1Range(const QString &text)
{
    auto part = [](const QString &ref, int &col, int &row) {
        col = XlsColOfRef(ref);
        row = XlsRowOfRef(ref);
        col = col == 0 ? -1 : std::min(col, 255);
        row = row == 0 ? -1 : std::min(row, 16384);
    };
    TGridRect r{-1, -1, -1, -1};
    const int colon = text.indexOf(QLatin1Char(':'));
    part(colon < 0 ? text : text.left(colon), r.Left, r.Top);
    if (colon >= 0)
        part(text.mid(colon + 1), r.Right, r.Bottom);
    if ((r.Right < r.Left && r.Right != -1) || (r.Left < 0 && r.Right > 0))
        std::swap(r.Left, r.Right);
    if ((r.Bottom < r.Top && r.Bottom != -1) || (r.Top < 0 && r.Bottom > 0))
        std::swap(r.Top, r.Bottom);
    if (r.Left != -1 && r.Right == -1 && r.Top == -1)
        r.Right = r.Left;
    if (r.Top != -1 && r.Bottom == -1 && r.Left == -1)
        r.Bottom = r.Top;
    return r;
}

void FormulaDisplayLines(const TRPItems &items, QStringList &lines)
{
    QString line;
    bool anyItem = false;
    for (int i = 0; i < items.Count(); ++i) {
        const TRPItem &item = *items.GetItem(i);
        if (item.DisplayKind == RPKind::HiddenText || item.DisplayKind == RPKind::Hash ||
            item.Kind == RPKind::Bang || item.Kind == RPKind::Unary || item.Kind == RPKind::Marker)
            continue;
        switch (item.Kind) {
        case RPKind::Number: {
            const bool negative = item.Value.Number() < 0;
            if (negative)
                line += item.Name != item.Text ? QStringLiteral("－") : QStringLiteral("-");
            line += item.Text;
            break;
        }
        case RPKind::Name:
            if (item.DisplayKind == RPDisplay::ByName)
                line += item.Text;
            else if (item.RoundKind != 0)
                line += FormatRoundValue(item.RoundKind, item.Digits, 0, item.Value.Number(),
                                         QStringLiteral("#0"), 0);
            else
                line += FloatToPlainStr(item.Value.Number());
            break;
        case RPKind::ShownText:
            if (item.Name != QLatin1String("'"))
                line += item.Text;
            break;
        case RPKind::EndOfLine:
            if (!line.isEmpty() || !anyItem)
                lines.append(line);
            line.clear();
            anyItem = false;
            continue;
        default:
            line += item.Text;
            break;
        }
        anyItem = true;
    }
}

void TBook::ResolveReference(TRPItem &token)
{
    TSheet *sheet = m_evalSheet ? m_evalSheet : m_current;
    auto answer = [&token](const QString &text, uint8_t kind, int32_t digits) {
        token.Name = text;
        token.RoundKind = kind;
        token.Digits = digits;
        token.Value = TRPValue(StrToFloatSafe(text));
        token.State = RPState::Own;
    };
    if (!sheet) {
        answer(QStringLiteral("0"), 0, 0);
        return;
    }
    const QString text = token.Name.trimmed();
    const int col = XlsColOfRef(text);
    const int row = XlsRowOfRef(text);
    int rows = sheet->m_rowCount;
    if (sheet->m_foot)
        rows += sheet->m_foot->m_rowCount;
    if (sheet->m_isFoot && sheet->m_work)
        rows += sheet->m_work->m_rowCount;
    if (col < 1 || col > sheet->m_colCount || row < 1 || row > rows) {
        answer(QStringLiteral("0"), 0, 0);
        return;
    }
    const TCellObj *cell = sheet->FindCellAcross(col, row);
    if (!cell) {
        answer(QString(), 0, 0); // a cell never written is blank
        return;
    }
    if (cell->IsBlocked()) {
        answer(QStringLiteral("0"), 0, 0);
        return;
    }
    QString value = cell->NumberFormat.isEmpty() ? cell->DisplayText(0) : cell->ValueText(0);
    const uint8_t kind = RoundKindFromIndex(cell->MarumeKind);
    if (cell->DataType == CellCode::DtExpression) {
        TRPItems tokens;
        TRPLines lines;
        Extended result = 0;
        m_sheetEngine->Tokenize(QStringList{QStringLiteral("0+") + value}, tokens);
        int32_t code = m_sheetEngine->Compile(tokens, lines);
        if (code == 0)
            code = m_sheetEngine->Evaluate(tokens, lines, result);
        if (code != 0)
            token.ErrorCode = code;
        else if (kind != 0)
            value = FormatRoundValue(kind, cell->MarumeDigits, 0, result, QStringLiteral("#0"), 0);
        else
            value = FloatToPlainStr(result);
    }
    answer(value, kind, cell->MarumeDigits);
}

} // namespace zq
