// Cell formulas: parsing into cell references, text, evaluation and recalculation.
#include "Book.h"
#include "Sheet.h"

#include "foundation/Cp932.h"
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

QString RefText(int col, int row, uint8_t abs)
{
    return ((abs & 1) ? QStringLiteral("$") : QString()) + XlsColName(col) +
           ((abs & 2) ? QStringLiteral("$") : QString()) + QString::number(row);
}

bool IsBlankText(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x20)
            return false;
    return true;
}

// "#", "REF" and "!" at i: the mark of a lost reference (the tokeniser joins its "!" with a
// following "=").
bool IsRefMark(const TRPItems &items, int i)
{
    if (i + 2 >= items.Count() || items.GetItem(i)->Name() != QLatin1String("#") ||
        items.GetItem(i + 1)->Name() != QLatin1String("ref"))
        return false;
    const QString &bang = items.GetItem(i + 2)->Name();
    return bang == QLatin1String("!") || bang == QLatin1String("!=");
}

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'$' || c == u'.' || c == u'_' || c == u'%' ||
           c.unicode() > 0x7F;
}

// True when the text of `last` followed by `next` would read as one token.
bool RunTogether(const TCalcPoint &last, const QString &next)
{
    if (next.isEmpty())
        return false;
    if (last.Cell)
        return IsWordChar(next.front()); // a reference ends in its row number
    return !last.Text.isEmpty() && IsWordChar(last.Text.back()) && IsWordChar(next.front());
}

QString MapFormulaText(const QString &text)
{
    return LCMapStr(text, kMapHalfWidth | kMapUpperCase);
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
    cell->LooseRefs &= ~(1 << index);
    TRPXls *engine = m_book ? m_book->Engine() : nullptr;
    if (!engine)
        return cell->FormulaError[index] = RPError::Conversion;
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
        if (item.Kind() == RPKind::EndOfLine)
            continue;
        if (IsRefMark(items, i)) {
            // The mark written for a reference that cannot be is kept as one literal, so a
            // saved formula reads back as it was saved.
            if (range) {
                tokens.GetItem(tokens.AddPoint()).Text = QStringLiteral(":");
                range = false;
            }
            tokens.GetItem(tokens.AddPoint()).Text = QStringLiteral("#REF!");
            if (items.GetItem(i + 2)->Name() == QLatin1String("!="))
                tokens.GetItem(tokens.AddPoint()).Text = QStringLiteral("=");
            result = ErrCellRef;
            i += 2;
            continue;
        }
        if (item.Kind() == RPKind::Name) {
            const int col = XlsColOfRef(item.Text());
            const int row = XlsRowOfRef(item.Text());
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
                tokens.GetItem(tokens.AddPoint()).Text = item.Text().toUpper();
                cell->LooseRefs |= 1 << index;
                continue;
            }
            TCellObj *target = GetCell(col, row, 3);
            int targetCol = 0, targetRow = 0;
            target->GetColRow(targetCol, targetRow);
            if (targetCol <= 0 || targetRow <= 0) {
                // A row of the foot (or work) sheet beyond its own columns: no cell is there.
                tokens.GetItem(tokens.AddPoint()).Text = QStringLiteral("#REF!");
                result = ErrCellOver;
                continue;
            }
            if (rangeEnd) {
                TCalcPoint &last = tokens.GetItem(tokens.Count() - 1);
                last.EndCell = target;
                last.EndAbs = AbsFlags(item.Text());
            } else {
                TCalcPoint &p = tokens.GetItem(tokens.AddPoint());
                p.Cell = target;
                p.Abs = AbsFlags(item.Text());
            }
            continue;
        }
        if (item.Text() == QLatin1String(":")) {
            range = true;
            continue;
        }
        if (item.Text() == QLatin1String("#") || item.Text() == QLatin1String("!")) {
            // Dropped; a blank keeps the pieces on either side apart, or the saved text would
            // read as one name next time.
            if (i + 1 < items.Count() && !tokens.IsEmpty() &&
                RunTogether(tokens.GetItem(tokens.Count() - 1), items.GetItem(i + 1)->Text()))
                tokens.GetItem(tokens.AddPoint()).Text = QStringLiteral(" ");
            continue;
        }
        if (range) {
            tokens.GetItem(tokens.AddPoint()).Text = QStringLiteral(":");
            range = false;
        }
        tokens.GetItem(tokens.AddPoint()).Text = item.Text();
    }
    RegisterDependents(cell, index);
    return cell->FormulaError[index] = result;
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
        text += first ? RefText(col, row, p.Abs) : QStringLiteral("REF");
        if (p.EndCell)
            text += QStringLiteral(":") +
                    (end ? RefText(endCol, endRow, p.EndAbs) : QStringLiteral("REF"));
    }
    return MapFormulaText(text);
}

TFormulaShape *TBook::MakeShape(TCellObj *cell, int index)
{
    const TCalcList &list = cell->Formula[index];
    // The formula's text as it is evaluated, and its shape: the same text with a mark in place
    // of every reference. Where each reference starts (in bytes, as tokens count) binds it.
    static const QString prefix = QStringLiteral("!ans=");
    QString text = prefix, key;
    std::vector<std::pair<int32_t, int32_t>> starts; // byte column, binding
    int32_t column = int32_t(Cp932Length(prefix));
    auto append = [&](const QString &piece) {
        text += piece;
        column += int32_t(Cp932Length(piece));
    };
    for (int k = 0; k < list.Count(); ++k) {
        const TCalcPoint &p = list.GetItem(k);
        if (!p.Cell) {
            const QString piece = MapFormulaText(p.Text);
            key += piece;
            append(piece);
            continue;
        }
        key += p.EndCell ? QChar(2) : QChar(1);
        auto reference = [&](const TCellObj *ref, uint8_t abs, int32_t binding) {
            int col = 0, row = 0;
            ref->GetColRow(col, row);
            starts.emplace_back(column, binding);
            append(col > 0 && row > 0 ? RefText(col, row, abs) : QStringLiteral("REF"));
        };
        reference(p.Cell, p.Abs, k * 2);
        if (p.EndCell) {
            append(QStringLiteral(":"));
            reference(p.EndCell, p.EndAbs, k * 2 + 1);
        }
    }
    std::unique_ptr<TFormulaShape> &shape = m_shapes[key];
    if (!shape) {
        shape = std::make_unique<TFormulaShape>();
        m_engine->Tokenize(QStringList{text}, shape->Tokens);
        for (int i = 0; i < shape->Tokens.Count(); ++i) {
            TRPItem *t = shape->Tokens.GetItem(i);
            if (t->Kind() != RPKind::Name)
                continue;
            for (const auto &[start, binding] : starts)
                if (start == t->Column())
                    t->SetBinding(binding);
        }
        shape->Code = m_engine->Compile(shape->Tokens, shape->Lines);
    }
    cell->Shape[index] = shape.get();
    cell->ShapeVersion[index] = list.Version();
    return shape.get();
}

bool TSheet::EvaluateCell(TCellObj *cell, int index, bool report)
{
    index &= 1;
    // What readers of the cell see: its display, its value and its error.
    const QString oldDisplay = report ? cell->DisplayText(index) : QString();
    const int32_t oldError = cell->ErrorCode;
    if (!m_book) {
        cell->ErrorCode = RPError::Conversion;
    } else if (cell->FormulaError[index] != 0) {
        // A reference out of the sheet or gone stays an error until the formula is entered
        // again; nothing is read through it.
        cell->ErrorCode = cell->FormulaError[index];
    } else {
        TSheet *previousSheet = m_book->m_evalSheet;
        const TCalcList *previousFormula = m_book->m_evalFormula;
        m_book->m_evalSheet = this;
        m_book->m_evalFormula = &cell->Formula[index];
        Extended result = 0;
        TFormulaShape *shape = m_book->ShapeOf(cell, index);
        cell->ErrorCode = shape->Code != 0
                              ? shape->Code
                              : m_book->m_engine->Evaluate(shape->Tokens, shape->Lines, result);
        m_book->m_evalSheet = previousSheet;
        m_book->m_evalFormula = previousFormula;
        if (cell->ErrorCode == 0)
            FormatCellNumber(cell, index, false, result);
    }
    const bool rowSum =
        cell->ValueKind == CellCode::VkRowSubtotal || cell->ValueKind == CellCode::VkRowTotal;
    if (rowSum || (cell->ValueKind != 255 && (cell->ValueKind & 8) && m_events)) {
        int col = 0, row = 0;
        cell->GetColRow(col, row);
        if (m_isFoot && m_work)
            row -= m_work->m_rowCount;
        QString text;
        if (rowSum)
            FormatCellNumber(cell, index, false, RowSum(row, index));
        else if (m_events->OnCalc(*this, col, row, index, text))
            FormatCellValue(cell, index, false, text);
    }
    return report &&
           (cell->ErrorCode != oldError || (!cell->DisplayText(index).isSharedWith(oldDisplay) &&
                                            cell->DisplayText(index) != oldDisplay));
}

namespace {

// Passes over many cells ask memory for the cells a few places ahead, so that they are there
// when their turn comes: a large sheet does not fit in the caches.
constexpr size_t kCellsAhead = 8;

// Asks memory for the bytes of a cell from one field up to (not including) another.
void PrefetchCell(const TCellObj *cell, size_t from, size_t to)
{
    const char *at = reinterpret_cast<const char *>(cell);
    for (size_t offset = from; offset < to; offset += 64)
        __builtin_prefetch(at + offset);
}

// What the evaluation of a cell reads and writes.
void PrefetchForEvaluation(const TCellObj *cell)
{
    PrefetchCell(cell, 0, offsetof(TCellObj, Depends));
}

// Asks memory for what reading the cells of a formula's references takes: the start of each
// cell (its records), and where its kept number and its display lie.
void PrefetchReadCells(const TCalcList &formula)
{
    for (const TCalcPoint &p : formula) {
        const TCellObj *cell = p.Cell;
        if (!cell)
            continue;
        const char *at = reinterpret_cast<const char *>(cell);
        __builtin_prefetch(at);
        __builtin_prefetch(at + offsetof(TCellObj, ValueFlags));
        __builtin_prefetch(at + offsetof(TCellObj, Read));
        __builtin_prefetch(at + offsetof(TCellObj, Read) + sizeof(TCellRead) - 1);
        __builtin_prefetch(at + offsetof(TCellObj, Texts) + 3 * sizeof(QString));
    }
}

// Asks memory for a text's characters and for its header, whose count of users a copy of the
// text changes.
void PrefetchText(const QString &text)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(text.constData());
    __builtin_prefetch(reinterpret_cast<const void *>(at - sizeof(QArrayData)), 1);
    __builtin_prefetch(reinterpret_cast<const void *>(at));
}

// A cell of a cycle: no value, and the circular-reference error.
void MarkCircular(TCellObj *cell, int index)
{
    cell->Texts[index].clear();
    cell->ErrorCode = ErrCircular;
}

// One recalculation: the cells that depend on a changed cell, found once, evaluated once each
// in an order where every cell comes after the cells it reads, and the cells of a cycle marked
// instead. The walk keeps its own stacks, so chains of any length are safe.
class TRecalcWalk
{
public:
    enum : uint8_t { OnStack = 1, Dirty = 2, Done = 4, SelfRead = 8 };

    explicit TRecalcWalk(int index, size_t expected = 0)
        : m_index(index)
        , m_walk(++g_walk)
    {
        m_stack.reserve(expected);
        m_groups.reserve(expected);
        m_groupEnds.reserve(expected);
    }

    // The cells reached from the roots, in strongly connected groups, readers before what they
    // read (Tarjan's order).
    void Find(TCellObj *root)
    {
        if (root->WalkId == m_walk || FindAlone(root))
            return;
        Enter(root);
        while (!m_frames.empty()) {
            Frame &f = m_frames.back();
            const TCalcList &deps = std::as_const(f.cell->Depends[m_index]);
            if (f.next < deps.Count()) {
                TCellObj *dep = deps.GetItem(f.next).Cell;
                // A reader whose row or column was deleted leaves the list.
                if (!dep || dep->IsDeleted()) {
                    f.cell->Depends[m_index].Delete(f.next);
                    continue;
                }
                ++f.next;
                if (dep == f.cell)
                    f.cell->WalkMarks |= SelfRead;
                if (dep->WalkId != m_walk) {
                    Enter(dep);
                } else if (dep->WalkMarks & OnStack) {
                    f.cell->WalkLow = std::min(f.cell->WalkLow, dep->WalkIndex);
                }
                continue;
            }
            TCellObj *cell = f.cell;
            m_frames.pop_back();
            if (!m_frames.empty())
                m_frames.back().cell->WalkLow =
                    std::min(m_frames.back().cell->WalkLow, cell->WalkLow);
            if (cell->WalkLow == cell->WalkIndex) {
                const size_t start = m_groups.size();
                TCellObj *member = nullptr;
                do {
                    member = m_stack.back();
                    m_stack.pop_back();
                    member->WalkMarks &= ~OnStack;
                    m_groups.push_back(member);
                } while (member != cell);
                const size_t end = m_groups.size();
                m_groupEnds.push_back(
                    {start, end, end - start > 1 || (cell->WalkMarks & SelfRead)});
            }
        }
    }

    // The groups as steps, the cells read first.
    void Steps(std::vector<TRecalcStep> &steps) const
    {
        steps.clear();
        steps.reserve(m_groups.size());
        for (auto g = m_groupEnds.rbegin(); g != m_groupEnds.rend(); ++g) {
            for (size_t i = g->begin; i < g->end; ++i)
                steps.push_back({m_groups[i], g->cycle});
        }
    }

    // Evaluates the groups, the cells read first: those that origin, changed by the entry
    // itself, reaches and that read a cell whose value changed.
    void Evaluate(TCellObj *origin)
    {
        origin->WalkMarks |= Dirty;
        for (auto g = m_groupEnds.rbegin(); g != m_groupEnds.rend(); ++g) {
            // The groups come in turn from the end of the cell list: the cells that far before
            // are asked for ahead, with what marks their readers.
            if (g->begin >= kCellsAhead)
                PrefetchCell(m_groups[g->begin - kCellsAhead], 0,
                             offsetof(TCellObj, Depends) + sizeof(TCellObj::Depends));
            if (g->begin >= kCellsAhead / 2) {
                const TCellObj *ahead = m_groups[g->begin - kCellsAhead / 2];
                ahead->Depends[m_index].Prefetch();
                ahead->Formula[m_index].Prefetch();
            }
            // The cells the formula two places ahead reads, now that its points are there, and
            // the display its evaluation compares.
            if (g->begin >= kCellsAhead / 4) {
                const TCellObj *ahead = m_groups[g->begin - kCellsAhead / 4];
                PrefetchReadCells(ahead->Formula[m_index]);
                PrefetchText(ahead->DisplayText(m_index));
            }
            TCellObj *first = m_groups[g->begin];
            if (g->cycle) {
                for (size_t i = g->begin; i < g->end; ++i) {
                    MarkCircular(m_groups[i], m_index);
                    MarkChanged(m_groups[i]);
                }
                continue;
            }
            if (!(first->WalkMarks & Dirty))
                continue;
            if (first->HasFormula(m_index)) {
                if (first->Sheet->EvaluateCell(first, m_index) || first == origin)
                    MarkChanged(first);
            } else if (first == origin) {
                MarkChanged(first);
            } else {
                first->ErrorCode = 0;
            }
        }
    }

private:
    // A root whose readers were all reached before is a group of its own (a cycle when it reads
    // itself): no group is open between roots, so those readers lie in closed groups. Found
    // without the stacks; false leaves the root to the full walk.
    bool FindAlone(TCellObj *cell)
    {
        bool self = false;
        for (const TCalcPoint &p : std::as_const(cell->Depends[m_index])) {
            const TCellObj *dep = p.Cell;
            if (!dep || dep->IsDeleted())
                return false; // the full walk takes it off the list
            if (dep == cell)
                self = true;
            else if (dep->WalkId != m_walk)
                return false;
        }
        cell->WalkId = m_walk;
        cell->WalkIndex = cell->WalkLow = m_counter++;
        cell->WalkMarks = self ? SelfRead : 0;
        m_groupEnds.push_back({m_groups.size(), m_groups.size() + 1, self});
        m_groups.push_back(cell);
        return true;
    }

    struct Frame
    {
        TCellObj *cell;
        int next;
    };

    void Enter(TCellObj *cell)
    {
        cell->WalkId = m_walk;
        cell->WalkIndex = cell->WalkLow = m_counter++;
        cell->WalkMarks = OnStack;
        m_stack.push_back(cell);
        m_frames.push_back({cell, 0});
    }

    // A changed cell makes its readers in the walk be evaluated.
    void MarkChanged(TCellObj *cell)
    {
        cell->WalkMarks |= Done;
        for (const TCalcPoint &d : std::as_const(cell->Depends[m_index]))
            if (d.Cell && d.Cell->WalkId == m_walk)
                d.Cell->WalkMarks |= Dirty;
    }

    int m_index;
    uint32_t m_walk;
    uint32_t m_counter = 0;
    std::vector<Frame> m_frames;
    std::vector<TCellObj *> m_stack;
    std::vector<TCellObj *> m_groups;
    // A group's cells in m_groups, and whether they form a cycle (more than one cell, or one
    // that reads itself), noted when the group is found so the steps need not look again.
    struct TGroup
    {
        size_t begin;
        size_t end;
        bool cycle;
    };
    std::vector<TGroup> m_groupEnds;
};

} // namespace

void TSheet::RecalcDependents(TCellObj *cell, int index, TCellObj *origin)
{
    TRecalcWalk walk(index & 1);
    walk.Find(cell);
    walk.Evaluate(origin ? origin : cell);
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
        // A formula's value text is empty: its display stays what the formula gave.
        if (ReportForm != 1)
            if (TCellObj *first = StoredCell(1, r))
                for (int i = 0; i < 2; ++i)
                    if (!first->HasFormula(i))
                        FormatCellValue(first, i, true, first->Texts[i]);
    }
    UpdateFootTotals();
}

void TSheet::Reparse(TCellObj *cell, int index)
{
    const QString text = QStringLiteral("=") + FormulaText(cell, index);
    UnlinkFormula(cell, index);
    cell->ErrorCode = ParseFormula(cell, index, text);
    AddFormulaCell(cell);
}

bool TSheet::FormulaIsBlank(const TCellObj *cell, int index) const
{
    for (const TCalcPoint &p : cell->Formula[index & 1]) {
        if (p.Cell)
            return false;
        for (const QChar c : p.Text)
            if (!c.isSpace())
                return false;
    }
    return true;
}

void TSheet::RecalcAll()
{
    if (!m_recalcKept || m_recalcEpoch != GraphEpoch())
        FindRecalcSteps();
    const uint64_t epoch = GraphEpoch();
    const size_t count = m_recalcSteps.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kCellsAhead < count)
            PrefetchForEvaluation(m_recalcSteps[i + kCellsAhead].Cell);
        if (i + kCellsAhead / 2 < count)
            m_recalcSteps[i + kCellsAhead / 2].Cell->Formula[0].Prefetch();
        const TRecalcStep &step = m_recalcSteps[i];
        TCellObj *cell = step.Cell;
        if (step.Cycle)
            MarkCircular(cell, 0);
        else if (cell->HasFormula(0)) {
            cell->Sheet->EvaluateCell(cell, 0, false);
        } else {
            cell->ErrorCode = 0;
        }
    }
    // Events that changed formulas or cells on the way make the order stale.
    m_recalcKept = m_recalcKept && GraphEpoch() == epoch;
    UpdateFootTotals();
}

void TSheet::FindRecalcSteps()
{
    // Formulas whose cells are gone or whose text is blank leave the list; every other formula
    // is evaluated once, after the cells it reads, and the cells of a cycle are marked.
    CloseFormulaHoles();
    std::vector<TCellObj *> cells(m_formulaCells.rbegin(), m_formulaCells.rend());
    bool loose = false;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i + kCellsAhead < cells.size())
            PrefetchCell(cells[i + kCellsAhead], 0, offsetof(TCellObj, NumberFormat));
        if (i + kCellsAhead / 2 < cells.size())
            cells[i + kCellsAhead / 2]->Formula[0].Prefetch();
        TCellObj *cell = cells[i];
        if (cell->IsDeleted() || FormulaIsBlank(cell, 0)) {
            RemoveFormulaCell(cell);
            continue;
        }
        // A formula that names cells by text beyond the sheet, or cells that are gone, is entered
        // again: it reads the cells there now, or reports what is lost.
        const auto gone = [](const TCalcPoint &p) {
            return (p.Cell && p.Cell->IsDeleted()) || (p.EndCell && p.EndCell->IsDeleted());
        };
        const TCalcList &formula = std::as_const(cell->Formula[0]);
        loose = loose || (cell->LooseRefs & 1);
        if ((cell->LooseRefs & 1) || std::any_of(formula.begin(), formula.end(), gone))
            Reparse(cell, 0);
    }
    TRecalcWalk walk(0, cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i + kCellsAhead < cells.size())
            PrefetchCell(cells[i + kCellsAhead], offsetof(TCellObj, WalkId),
                         offsetof(TCellObj, Depends) + sizeof(TCalcList));
        if (i + kCellsAhead / 2 < cells.size())
            cells[i + kCellsAhead / 2]->Depends[0].Prefetch();
        TCellObj *cell = cells[i];
        if (!cell->IsDeleted() && cell->HasFormula(0))
            walk.Find(cell);
    }
    walk.Steps(m_recalcSteps);
    // Names read by position are entered again each time, so their order is not kept.
    m_recalcKept = !loose;
    m_recalcEpoch = GraphEpoch();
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
        if (item.DisplayKind() == RPKind::HiddenText || item.DisplayKind() == RPKind::Hash ||
            item.Kind() == RPKind::Bang || item.Kind() == RPKind::Unary ||
            item.Kind() == RPKind::Marker)
            continue;
        switch (item.Kind()) {
        case RPKind::Number: {
            const bool negative = item.Value().Number() < 0;
            if (negative)
                line += item.Name() != item.Text() ? QStringLiteral("－") : QStringLiteral("-");
            line += item.Text();
            break;
        }
        case RPKind::Name:
            if (item.DisplayKind() == RPDisplay::ByName)
                line += item.Text();
            else if (item.RoundKind() != 0)
                line += FormatRoundValue(item.RoundKind(), item.Digits(), 0, item.Value().Number(),
                                         QStringLiteral("#0"), 0);
            else
                line += FloatToPlainStr(item.Value().Number());
            break;
        case RPKind::ShownText:
            if (item.Name() != QLatin1String("'"))
                line += item.Text();
            break;
        case RPKind::EndOfLine:
            if (!line.isEmpty() || !anyItem)
                lines.append(line);
            line.clear();
            anyItem = false;
            continue;
        default:
            line += item.Text();
            break;
        }
        anyItem = true;
    }
}

inline bool TBook::CellAt(int col, int row, const TCellObj *&cell) const
{
    cell = nullptr;
    const TSheet *sheet = m_evalSheet ? m_evalSheet : m_current;
    if (!sheet)
        return false;
    const bool across = sheet->m_foot || (sheet->m_isFoot && sheet->m_work);
    int rows = sheet->m_rowCount;
    if (across) {
        if (sheet->m_foot)
            rows += sheet->m_foot->m_rowCount;
        if (sheet->m_isFoot && sheet->m_work)
            rows += sheet->m_work->m_rowCount;
    }
    if (col < 1 || col > sheet->m_colCount || row < 1 || row > rows)
        return false;
    cell = across ? sheet->FindCellAcross(col, row) : sheet->m_grid[size_t(col)][size_t(row)];
    return true;
}

// Whether the cell's kept number was read the way the cell is read now.
static bool KeptTheSameWay(const TCellObj *cell)
{
    const TCellRead &kept = cell->Read;
    return kept.Valid && kept.MarumeKind == cell->MarumeKind &&
           kept.MarumeDigits == cell->MarumeDigits && kept.DataType == cell->DataType;
}

inline void TBook::ReadCell(const TCellObj *cell, TRPCellRead &read)
{
    if (!cell || cell->IsBlocked()) {
        read = TRPCellRead();
        read.blank = !cell; // a cell never written is blank; a blocked one reads as 0
        return;
    }
    const QString &text = cell->NumberFormat.isEmpty() ? cell->DisplayText(0) : cell->ValueText(0);
    const TCellRead &kept = cell->Read;
    // The text is read into a number once each time it, or how it is read, changes.
    if (!kept.From.isSharedWith(text) || !KeptTheSameWay(cell))
        RereadCell(cell, text);
    read.value = kept.Value;
    read.blank = kept.Blank;
    read.roundKind = kept.RoundKind;
    read.digits = cell->MarumeDigits;
    // An error of the cell passes to what reads it.
    read.errorCode = kept.ErrorCode != 0 ? kept.ErrorCode : cell->ErrorCode;
}

void TBook::RereadCell(const TCellObj *cell, const QString &text)
{
    TCellRead &kept = cell->Read;
    if (KeptTheSameWay(cell) && kept.From == text) {
        kept.From = text; // the same text made again
        return;
    }
    QString value = text;
    kept.ErrorCode = 0;
    const uint8_t kind = RoundKindFromIndex(cell->MarumeKind);
    if (cell->DataType == CellCode::DtExpression) {
        TRPItems tokens;
        TRPLines lines;
        Extended result = 0;
        m_sheetEngine->Tokenize(QStringList{QStringLiteral("0+") + text}, tokens);
        int32_t code = m_sheetEngine->Compile(tokens, lines);
        if (code == 0)
            code = m_sheetEngine->Evaluate(tokens, lines, result);
        if (code != 0)
            kept.ErrorCode = code;
        else if (kind != 0)
            value = FormatRoundValue(kind, cell->MarumeDigits, 0, result, QStringLiteral("#0"), 0);
        else
            value = FloatToPlainStr(result);
    }
    kept.From = text;
    kept.MarumeKind = cell->MarumeKind;
    kept.MarumeDigits = cell->MarumeDigits;
    kept.DataType = cell->DataType;
    kept.RoundKind = kind;
    // Displays write 10^18 and more with an exponent: read it, where digits alone would not.
    kept.Value = NumberTextValue(value);
    kept.Blank = IsBlankText(value);
    kept.Valid = true;
}

inline const TCellObj *TBook::TCellSource::Bound(int32_t binding) const
{
    const TCalcList &list = *m_book->m_evalFormula;
    const int k = binding >> 1;
    if (k >= list.Count())
        return nullptr;
    const TCalcPoint &p = list.GetItem(k);
    return (binding & 1) ? p.EndCell : p.Cell;
}

void TBook::TCellSource::ReadBound(int32_t binding, TRPCellRead &read)
{
    const TCellObj *cell = Bound(binding);
    if (!cell || cell->IsDeleted()) {
        read = TRPCellRead(); // a cell that is gone: its reference's error
        read.errorCode = ErrCellRef;
        return;
    }
    m_book->ReadCell(cell, read);
}

void TBook::TCellSource::ReadAt(int32_t col, int32_t row, TRPCellRead &read)
{
    const TCellObj *cell = nullptr;
    if (!m_book->CellAt(col, row, cell)) {
        read = TRPCellRead();
        return;
    }
    m_book->ReadCell(cell, read);
}

bool TBook::TCellSource::PositionOf(int32_t binding, int32_t &col, int32_t &row)
{
    const TCellObj *cell = Bound(binding);
    if (!cell)
        return false;
    int c = 0, r = 0;
    cell->GetColRow(c, r);
    col = c;
    row = r;
    return c > 0 && r > 0;
}

void TBook::ResolveReference(TRPItem &token)
{
    const QString text = token.Name().trimmed();
    const TCellObj *cell = nullptr;
    TRPCellRead read;
    QString name = QStringLiteral("0");
    if (CellAt(XlsColOfRef(text), XlsRowOfRef(text), cell)) {
        ReadCell(cell, read);
        if (!cell)
            name.clear();
        else if (!cell->IsBlocked())
            name = cell->NumberFormat.isEmpty() ? cell->DisplayText(0) : cell->ValueText(0);
    }
    token.SetName(name);
    token.SetRoundKind(read.roundKind);
    token.SetDigits(read.digits);
    token.SetValue(TRPValue(read.value));
    token.SetState(RPState::Own);
    if (read.errorCode != 0)
        token.SetErrorCode(read.errorCode);
}

} // namespace zq
