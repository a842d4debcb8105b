// Cell formulas: parsing into cell references, text, evaluation and recalculation.
#include "Book.h"
#include "Sheet.h"

#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"

#include <algorithm>

namespace zq {

namespace {
constexpr int32_t kKindName = 10;
constexpr int32_t kKindEndOfLine = 18;
constexpr int32_t kErrConversion = -2;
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
    ICellFormulaEngine *engine = m_book ? m_book->Engine() : nullptr;
    if (!engine)
        return kErrConversion;
    QString formula = text;
    while (!formula.isEmpty() && formula.front().isSpace())
        formula.remove(0, 1);
    const int colLimit = m_colCount + 1;
    const int rowLimit = RowLimit();
    // Rows that exist as cells: references beyond them (allowed near the end) stay as text.
    const int rowsWithCells = m_rowCount + (m_isFoot && m_work ? m_work->m_rowCount : 0)
                              + (m_foot ? m_foot->m_rowCount : 0);
    TCalcList &tokens = cell->Formula[index];
    int result = 0;
    bool range = false;
    const std::vector<ICellFormulaEngine::Item> items = engine->Tokenize(formula);
    for (size_t i = 1; i < items.size(); ++i) {
        const ICellFormulaEngine::Item &item = items[i];
        if (item.Kind == kKindEndOfLine)
            continue;
        if (item.Kind == kKindName) {
            const int col = engine->ColOfRef(item.Text);
            const int row = engine->RowOfRef(item.Text);
            const bool rangeEnd = range && !tokens.IsEmpty() && tokens.GetItem(tokens.Count() - 1).Cell;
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
    ICellFormulaEngine *engine = m_book ? m_book->Engine() : nullptr;
    auto refText = [engine](const TCellObj *ref, uint8_t abs) -> QString {
        int col = 0, row = 0;
        ref->GetColRow(col, row);
        if (col <= 0 || row <= 0 || !engine)
            return QStringLiteral("REF");
        return ((abs & 1) ? QStringLiteral("$") : QString()) + engine->ColName(col)
               + ((abs & 2) ? QStringLiteral("$") : QString()) + QString::number(row);
    };
    QString text;
    for (const TCalcPoint &p : cell->Formula[index & 1]) {
        if (!p.Cell) {
            text += p.Text;
            continue;
        }
        text += refText(p.Cell, p.Abs);
        if (p.EndCell)
            text += QStringLiteral(":") + refText(p.EndCell, p.EndAbs);
    }
    return LCMapStr(text, kMapHalfWidth | kMapUpperCase);
}

bool TSheet::EvaluateCell(TCellObj *cell, int index)
{
    index &= 1;
    Extended oldValue = 0;
    const bool hadValue = TryTextToFloat(QString(cell->DisplayText(index)).remove(QLatin1Char(',')).trimmed(), oldValue);
    int col = 0, row = 0;
    cell->GetColRow(col, row);
    if (m_isFoot && m_work)
        row -= m_work->m_rowCount;
    ICellFormulaEngine *engine = m_book ? m_book->Engine() : nullptr;
    if (!engine) {
        cell->ErrorCode = kErrConversion;
    } else {
        TSheet *previous = m_book->m_evalSheet;
        m_book->m_evalSheet = this;
        Extended result = 0;
        cell->ErrorCode = engine->Evaluate(QStringLiteral("!ans=") + FormulaText(cell, index), result);
        m_book->m_evalSheet = previous;
        if (cell->ErrorCode == 0)
            FormatCellValue(cell, index, false, FloatToPlainStr(result));
    }
    if (cell->ValueKind == CellCode::VkRowSubtotal || cell->ValueKind == CellCode::VkRowTotal) {
        FormatCellValue(cell, index, false, FloatToPlainStr(RowSum(row, index)));
    } else if (cell->ValueKind != 255 && (cell->ValueKind & 8) && OnCalc) {
        QString text;
        OnCalc(col, row, text, -1, -1, index, -1, -1);
        FormatCellValue(cell, index, false, text);
    }
    Extended newValue = 0;
    const bool hasValue = TryTextToFloat(QString(cell->DisplayText(index)).remove(QLatin1Char(',')).trimmed(), newValue);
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
        EvaluateCell(cell, index);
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
        if (dep->HasFormula(index) && EvaluateCell(dep, index)) {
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

void TBook::ResolveReference(TCellReference &ref)
{
    TSheet *sheet = m_evalSheet ? m_evalSheet : m_current;
    auto answerZero = [&ref] {
        ref.Name = QStringLiteral("0");
        ref.RoundKind = 0;
        ref.Digits = 0;
        ref.Value = 0;
        ref.State = 1;
    };
    if (!sheet || !m_engine) {
        answerZero();
        return;
    }
    const QString text = ref.Name.trimmed();
    const int col = m_engine->ColOfRef(text);
    const int row = m_engine->RowOfRef(text);
    int rows = sheet->m_rowCount;
    if (sheet->m_foot)
        rows += sheet->m_foot->m_rowCount;
    if (sheet->m_isFoot && sheet->m_work)
        rows += sheet->m_work->m_rowCount;
    const TCellObj *cell = col >= 1 && col <= sheet->m_colCount && row >= 1 && row <= rows
                               ? sheet->FindCellAcross(col, row)
                               : nullptr;
    if (!cell) {
        if (col < 1 || col > sheet->m_colCount || row < 1 || row > rows)
            answerZero();
        else {
            ref.Name.clear();
            ref.RoundKind = 0;
            ref.Digits = 0;
            ref.Value = 0;
            ref.State = 1;
        }
        return;
    }
    if (cell->IsBlocked()) {
        answerZero();
        return;
    }
    ref.Name = cell->NumberFormat.isEmpty() ? cell->DisplayText(0) : cell->ValueText(0);
    ref.RoundKind = RoundKindFromIndex(cell->MarumeKind);
    ref.Digits = cell->MarumeDigits;
    if (cell->DataType == CellCode::DtExpression) {
        Extended result = 0;
        const int32_t code = m_engine->EvaluateSheetFormula(QStringLiteral("0+") + ref.Name, result);
        if (code != 0)
            ref.ErrorCode = code;
        else if (ref.RoundKind != 0)
            ref.Name = FormatRoundValue(ref.RoundKind, ref.Digits, 0, result, QStringLiteral("#0"), 0);
        else
            ref.Name = FloatToPlainStr(result);
    }
    ref.Value = StrToFloatSafe(ref.Name);
    ref.State = 1;
}

} // namespace zq
