// The formulas of the standard tables' derived cells and their subtotal rows.
#include "CalXFormulas.h"

#include "CalXRows.h"
#include "SheetCells.h"
#include "SteelMst.h"

#include "calcsheets/GeneralStatements.h"
#include "formula/RPXls.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "output/ExcelFormula.h"
#include "sheetgrid/DesignHead.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/SheetClipboard.h"
#include "sheetgrid/StationColumns.h"

#include <algorithm>
#include <vector>

namespace zq {

namespace {

using namespace CellCode;

// Accepts ASCII digits only, unlike QChar::isDigit, so full-width digits do not count towards a
// width.
bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int DigitCount(const QString &text)
{
    return int(std::count_if(text.begin(), text.end(), IsDigit));
}

bool IsAverage(TCalXFamily family)
{
    return family == TCalXFamily::AvrSec || family == TCalXFamily::AvrKyor;
}

bool IsMass(TCalXFamily family)
{
    return family == TCalXFamily::Tekkin || family == TCalXFamily::Kozai;
}

} // namespace

// Splits the text at its first digit and pads or cuts what follows from the left: "D100" at width
// 2 becomes "D00". A text without digits gets zeros at its end, so "D" at width 2 becomes "D00".
// Anything after the digits belongs to the part that is measured.
QString PadDigits(const QString &text, int width)
{
    if (DigitCount(text) == width)
        return text;
    const qsizetype first = std::find_if(text.begin(), text.end(), IsDigit) - text.begin();
    QString tail = text.mid(first);
    if (tail.size() < width)
        tail.prepend(QString(width - tail.size(), u'0'));
    return text.left(first) + tail.right(width);
}

// Names are compared as strings, so they must first be brought to one digit width; unpadded, "D6"
// would sort after "D10". For "D6～D16" and "D10" the width is 2 and the test is "D06" <= "D10" <=
// "D16". A range with nothing before the mark takes its upper bound as the lower one too, and an
// empty range matches an empty name.
bool RebarInRange(const QString &range, const QString &row)
{
    const QString bounds = range.trimmed();
    const qsizetype mark = bounds.indexOf(u'～');
    QString lower = mark < 0 ? bounds : bounds.left(mark);
    const QString upper = mark < 0 ? bounds : bounds.mid(mark + 1);
    if (lower.isEmpty())
        lower = upper;
    const QString name = row.trimmed();
    int width = DigitCount(lower);
    if (DigitCount(upper) > width)
        width = DigitCount(upper);
    else
        width = std::max(width, DigitCount(name));
    const QString padded = PadDigits(name, width);
    return PadDigits(lower, width) <= padded && padded <= PadDigits(upper, width);
}

std::optional<QString> StationRangeLength(const QString &station, int interval)
{
    QString range = station;
    // Brings the two look-alike range marks to one character before the distance is computed.
    range.replace(u'〜', u'～');
    const QString length = calcsheets::StationRangeDistance(range, interval);
    if (length.isEmpty())
        return std::nullopt;
    return length;
}

TCalXFormulas::TCalXFormulas(TSheet &work, int kind, const TCalXRoles &roles)
    : TSheetCells(work)
    , m_kind(kind)
    , m_family(CalXFamily(kind))
    , m_roles(roles)
{
}

// ---- cells

int TCalXFormulas::Groups() const
{
    return CalXGroups(m_kind);
}

// The value kind of the key cell is the only mark of a subtotal row; there is no separate flag.
// SetupRow sets it, so changing that cell's kind elsewhere changes how the row is treated by every
// formula method here.
bool TCalXFormulas::IsSubtotalRow(int row) const
{
    return InputKind(IsAverage(m_family) ? m_roles.ColKyor : m_roles.ColAns, row);
}

// ---- rows

void TCalXFormulas::SetupRow(int row, bool subtotal)
{
    const TCalXRoles &r = m_roles;
    const uint8_t kind = subtotal ? 0 : NotSet;
    const int first = m_work.GetFixedCols() + 1;
    // The text is written for subtotal rows only. Turning a row back into an ordinary one changes
    // the alignment but leaves the old text in the cell.
    auto caption = [&] {
        SetAlign(first, row, subtotal ? HaCenter : HaLeft);
        if (subtotal)
            m_work.SetCellValue(first, row, true, false, QString::fromUtf16(CalXSubtotalCaption),
                                0);
    };
    if (IsAverage(m_family)) {
        SetValueKind(r.ColKyor, row, kind);
        SetProtected(r.ColKyor, row, subtotal);
        caption();
        if (CalXHasCorrected(m_kind)) {
            SetProtected(r.ColKyorVer, row, subtotal);
            SetAlign(r.ColKyorVer, row, HaRight);
        }
        for (int k = 1; k <= Groups(); ++k) {
            SetProtected(r.Sec(k), row, subtotal);
            SetValueKind(r.Val(k), row, kind);
            SetAlign(r.Sec(k), row, HaRight);
        }
        // This column is summed in subtotal rows only under the same option, so its kind is left
        // alone otherwise.
        if (m_family == TCalXFamily::AvrKyor && Options.AvrVal)
            SetValueKind(r.ColAvrKyor, row, kind);
        return;
    }
    if (IsMass(m_family)) {
        SetValueKind(r.ColAns, row, subtotal ? 2 : NotSet);
        if (subtotal) {
            SetProtected(r.ColAns, row, true);
            // A subtotal row has no length and unit mass of its own to multiply, so a product left
            // from its time as an ordinary row is dropped.
            Empty(r.ColHonjyu, row);
        }
        caption();
        for (int c = r.ColNaga; c <= r.ColTanjyu; ++c)
            SetProtected(c, row, subtotal);
        return;
    }
    SetValueKind(r.ColAns, row, kind);
    // For quantity rows the protection is switched both ways, since the user types there. In the
    // other families it is only switched on, and an ordinary row keeps the protection it had.
    if (m_family == TCalXFamily::Suryo || subtotal)
        SetProtected(r.ColAns, row, subtotal);
    caption();
    if (m_family != TCalXFamily::Suryo)
        for (int c : {r.ColSideA, r.ColSideB, r.ColSideC})
            SetProtected(c, row, subtotal);
}

// The counterpart of SetCellFormulas: that method writes nothing for blank inputs and so leaves
// old formulas standing, and this one removes them. The blank tests of each family therefore have
// to stay the opposite of the conditions under which the formulas are written.
void TCalXFormulas::ClearEmptyRow(int row, bool clearKey)
{
    if (!IsDataRow(row) || MemoOn())
        return;
    const TCalXRoles &r = m_roles;
    const bool subtotal = IsSubtotalRow(row);
    switch (m_family) {
    case TCalXFamily::AvrSec:
    case TCalXFamily::AvrKyor: {
        const bool section = m_family == TCalXFamily::AvrSec;
        if (!subtotal) {
            if (Blank(r.ColSec1, row)) {
                // The distance is an entered value in these tables, so it goes only when the
                // caller asks for it.
                if (clearKey) {
                    Empty(r.ColKyor, row);
                    if (!section)
                        Empty(r.ColAvrKyor, row);
                }
                if (section)
                    Empty(r.ColAvr1, row);
                Empty(r.ColVal1, row);
            }
            for (int k = 2; k <= Groups(); ++k)
                if (Blank(r.Sec(k), row)) {
                    if (section)
                        Empty(r.Avr(k), row);
                    Empty(r.Val(k), row);
                }
        }
        // This test also reaches subtotal rows. CellEdited clears first and writes the subtotal
        // formulas afterwards, so a sum emptied here is put back.
        if (!section && row != m_work.FirstDataRow() && Blank(r.ColSktn, row))
            Empty(r.ColAvrKyor, row);
        return;
    }
    case TCalXFamily::Suryo:
        if (clearKey && !subtotal)
            Empty(r.ColAns, row);
        return;
    // One side is enough for a mean, so the result goes only when all three are blank.
    case TCalXFamily::Plani:
        if (!subtotal && Blank(r.ColSideA, row) && Blank(r.ColSideB, row) && Blank(r.ColSideC, row))
            Empty(r.ColAns, row);
        return;
    // The triangle area needs all three sides, so one blank side is enough to drop the result.
    case TCalXFamily::Heron:
        if (!subtotal &&
            (Blank(r.ColSideA, row) || Blank(r.ColSideB, row) || Blank(r.ColSideC, row)))
            Empty(r.ColAns, row);
        return;
    case TCalXFamily::Tekkin:
    case TCalXFamily::Kozai:
        if (!subtotal && Blank(r.ColTanjyu, row)) {
            Empty(r.ColHonjyu, row);
            Empty(r.ColAns, row);
        }
        return;
    case TCalXFamily::None:
        return;
    }
}

// ---- cell formulas

void TCalXFormulas::SetCellFormulas(int col, int row, bool ask)
{
    // Subtotal rows are left out because their cells hold sums, which SetSubtotalFormulas writes.
    if (MemoOn() || col < 1 || !IsDataRow(row) || IsSubtotalRow(row))
        return;
    const TCalXRoles &r = m_roles;
    const int a = r.ColSideA, b = r.ColSideB, c = r.ColSideC;
    const bool side = col == a || col == b || col == c;
    switch (m_family) {
    case TCalXFamily::AvrSec:
        AverageFormulas(col, row);
        return;
    case TCalXFamily::AvrKyor:
        DistanceFormulas(col, row);
        return;
    case TCalXFamily::Suryo:
        if (col == r.ColSktn)
            StationLength(row, ask);
        return;
    case TCalXFamily::Plani:
        // The mean of the sides that were entered: 4 and 6 with the third blank give 10/2 = 5.
        // Without the blank test an empty row would divide by a COUNTA of 0.
        if (side && !(Blank(a, row) && Blank(b, row) && Blank(c, row))) {
            const QString A = Ref(a, row), B = Ref(b, row), C = Ref(c, row);
            Write(r.ColAns, row, QStringLiteral("=(%1+%2+%3)/COUNTA(%1,%2,%3)").arg(A, B, C));
        }
        return;
    case TCalXFamily::Heron:
        if (side && !Blank(a, row) && !Blank(b, row) && !Blank(c, row)) {
            // Half the perimeter, put into the formula four times because there is no helper cell
            // for it. Sides 3, 4 and 5 give s = 6 and SQRT(6*3*2*1) = 6.
            const QString s =
                QStringLiteral("((%1+%2+%3)/2)").arg(Ref(a, row), Ref(b, row), Ref(c, row));
            Write(r.ColAns, row,
                  QStringLiteral("=SQRT(%1*(%1-%2)*(%1-%3)*(%1-%4))")
                      .arg(s, Ref(a, row), Ref(b, row), Ref(c, row)));
        }
        return;
    case TCalXFamily::Tekkin:
    case TCalXFamily::Kozai:
        // ColNaga needs no case of its own, since the mass formula refers to its cell and follows
        // its value.
        if (col == r.ColHonsu || col == r.ColTanjyu)
            MassFormulas(row);
        else if (col == r.ColKei || col == r.ColKigo || col == r.ColDanm)
            LookUpMass(col, row);
        return;
    case TCalXFamily::None:
        return;
    }
}

// Averages the section with the one in the row above and multiplies by the row's distance:
// sections 4 and 6 over a distance of 20 give 5 and then 100. The first data row has no
// predecessor, so its section is simply halved. Because the formula points at row - 1, CellEdited
// also rewrites the row below an edited one.
void TCalXFormulas::AverageFormulas(int col, int row)
{
    const TCalXRoles &r = m_roles;
    int group = 0;
    for (int k = 1; k <= Groups(); ++k)
        if (col == r.Sec(k))
            group = k;
    if (group == 0 || Blank(col, row))
        return;
    const QString x = Ref(col, row);
    const QString average = row == m_work.FirstDataRow()
                                ? QStringLiteral("=(%1)/2").arg(x)
                                : QStringLiteral("=(%1+%2)/2").arg(Ref(col, row - 1), x);
    // The corrected distance replaces the plain one only where it is filled in; the formula tests
    // this itself, so later entries in ColKyorVer need no rewriting.
    if (CalXHasCorrected(m_kind)) {
        const QString v = Ref(r.ColKyorVer, row), k = Ref(r.ColKyor, row), a = Ref(r.ColAvr1, row);
        Write(r.ColAvr1, row, average);
        Write(r.ColVal1, row, QStringLiteral("=IF(ISBLANK(%1),%2*%3,%1*%3)").arg(v, k, a));
        return;
    }
    // Relies on the average and the value standing directly to the right of their section column.
    // A layout that moves them has to keep this in step with the Avr and Val columns that
    // ClearEmptyRow empties.
    Write(col + 1, row, average);
    Write(col + 2, row, QStringLiteral("=%1*%2").arg(Ref(r.ColKyor, row), Ref(col + 1, row)));
}

// Here the distances are averaged instead of the sections. A station entry writes the mean of this
// row's distance and the next one's, so 20 and 10 give 15; a section entry writes that mean times
// the section. A row with no ordinary row after it takes half its own distance.
void TCalXFormulas::DistanceFormulas(int col, int row)
{
    const TCalXRoles &r = m_roles;
    if (Blank(col, row))
        return;
    const bool corrected = CalXHasCorrected(m_kind);
    if (col == r.ColSktn) {
        const int next = row + 1;
        // A last row has no distance after it, as a row before a subtotal has none.
        const bool alone = next > m_work.GetRowCount() || InputKind(r.ColKyor, next);
        const QString k = Ref(r.ColKyor, row), kn = Ref(r.ColKyor, next);
        QString average;
        // The corrected distance is chosen for each of the two rows separately, so a corrected and
        // a plain distance can be averaged together.
        if (corrected) {
            const QString v = Ref(r.ColKyorVer, row), vn = Ref(r.ColKyorVer, next);
            const QString here = QStringLiteral("IF(ISBLANK(%1),%2,%1)").arg(v, k);
            average = alone ? QStringLiteral("=%1/2").arg(here)
                            : QStringLiteral("=(%1+IF(ISBLANK(%2),%3,%2))/2").arg(here, vn, kn);
        } else {
            average =
                alone ? QStringLiteral("=(%1)/2").arg(k) : QStringLiteral("=(%1+%2)/2").arg(k, kn);
        }
        Write(r.ColAvrKyor, row, average);
        // The first station has no distance.
        if (row == m_work.FirstDataRow()) {
            // Only the entry goes. The average written above still refers to this cell, and a
            // blank counts as zero in the sum, so a next distance of 20 gives 10.
            Empty(r.ColKyor, row);
            if (corrected)
                Empty(r.ColKyorVer, row);
        }
        return;
    }
    for (int g = 1; g <= Groups(); ++g)
        if (col == r.Sec(g)) {
            // Without a corrected distance the product stands right beside its section, as this
            // family has no average column between them.
            const int result = corrected ? r.ColVal1 : col + 1;
            Write(result, row, QStringLiteral("=%1*%2").arg(Ref(r.ColAvrKyor, row), Ref(col, row)));
        }
}

// Fills the quantity from the station range, but only for statements measured in metres. The unit
// is folded to half-width lower case first, so a full-width "Ｍ" counts as well.
void TCalXFormulas::StationLength(int row, bool ask)
{
    const TCalXRoles &r = m_roles;
    if (!Options.SktnAuto || !Unit ||
        LCMapStr(Unit(), kMapHalfWidth | kMapLowerCase).trimmed() != u"m")
        return;
    const std::optional<QString> length =
        StationRangeLength(Entry(r.ColSktn, row).trimmed(), Options.SktnKyori);
    if (!length)
        return;
    const QString quantity = Entry(r.ColAns, row).trimmed();
    // An empty quantity is filled without a question, even when Ask is false.
    if (quantity.isEmpty()) {
        Write(r.ColAns, row, *length);
        return;
    }
    // A formula counts as different without being evaluated, while a number equal to the length is
    // left alone. Replacing needs Ask, the current row and a yes; if either callback is unset, the
    // entry stays.
    if (quantity.startsWith(u'=') || StrToFloatSafe(quantity) != StrToFloatSafe(*length)) {
        if (ask && CurrentRow && CurrentRow() == row && AskReplaceLength && AskReplaceLength())
            Write(r.ColAns, row, *length);
    }
}

// Writes the product per piece and then the row's total from it: length 5000 and unit mass 2 give
// 5000*2/1000 = 10, and a count of 4 gives 40. With a blank unit mass nothing is written, and
// ClearEmptyRow takes away what was there.
void TCalXFormulas::MassFormulas(int row)
{
    const TCalXRoles &r = m_roles;
    if (Blank(r.ColTanjyu, row))
        return;
    Write(r.ColHonjyu, row,
          QStringLiteral("=%1*%2/1000").arg(Ref(r.ColNaga, row), Ref(r.ColTanjyu, row)));
    Write(r.ColAns, row, QStringLiteral("=%1*%2").arg(Ref(r.ColHonsu, row), Ref(r.ColHonjyu, row)));
}

void TCalXFormulas::LookUpMass(int col, int row)
{
    const TCalXRoles &r = m_roles;
    // A unit mass already in the row is kept, whether typed or looked up earlier; it must be
    // emptied before a changed name is looked up again.
    if (InputKind(r.ColAns, row) || !Blank(r.ColTanjyu, row))
        return;
    std::optional<QString> mass;
    if (m_family == TCalXFamily::Tekkin && col == r.ColKei && RebarMasters) {
        mass = RebarMasters->FindMass(Entry(r.ColKei, row).trimmed());
    } else if (m_family == TCalXFamily::Kozai && col != r.ColKei && SteelMasters) {
        if (const TZZObj *found = SteelMasters->FindSection(Entry(r.ColKigo, row).trimmed(),
                                                            Entry(r.ColDanm, row).trimmed()))
            mass = found->Mass;
    }
    // The mass must be in its cell before MassFormulas runs, which returns at once while that cell
    // is blank. A name not found therefore leaves the row without formulas.
    if (mass)
        m_work.SetCellValue(r.ColTanjyu, row, true, false, *mass, 0);
    MassFormulas(row);
}

// ---- subtotals

bool TCalXFormulas::MatchRow(int row, int subtotalRow) const
{
    // For rebar the subtotal row's own name cell may hold a range, so one subtotal can gather
    // several diameters. For steel all three key texts must be equal after trimming.
    const TCalXRoles &r = m_roles;
    if (m_family == TCalXFamily::Tekkin)
        return RebarInRange(Entry(r.ColKei, subtotalRow), Entry(r.ColKei, row));
    for (int c : {r.ColKigo, r.ColZais, r.ColDanm})
        if (Entry(c, row).trimmed() != Entry(c, subtotalRow).trimmed())
            return false;
    return true;
}

// Collects the matching ordinary rows upwards until a subtotal of the same group. Subtotals of
// other groups do not stop it: with D10, D13, a D10 subtotal and a D13 subtotal in rows 1 to 4,
// row 4 passes row 3 and sums row 2. Next becomes the nearest subtotal above when the walk ends at
// one of the same group, and otherwise stays at row - 1; both lie above Row, which keeps
// WalkRowFormulas moving.
QString TCalXFormulas::MatchFormula(int col, int row, int &next) const
{
    const TCalXRoles &r = m_roles;
    std::vector<QString> refs;
    int nearest = 0;
    next = row - 1;
    for (int w = row - 1; w >= m_work.FirstDataRow(); --w) {
        if (!IsSubtotalRow(w)) {
            if (MatchRow(w, row))
                refs.push_back(Ref(col, w));
            continue;
        }
        if (nearest == 0)
            nearest = w;
        // Two rebar subtotals are of the same group only when their range texts are equal;
        // overlapping ranges do not end each other's sums.
        const bool ends = m_family == TCalXFamily::Tekkin
                              ? Entry(r.ColKei, w).trimmed() == Entry(r.ColKei, row).trimmed()
                              : MatchRow(w, row);
        if (ends) {
            next = nearest;
            break;
        }
    }
    // Nothing matched since the previous subtotal of the group, so this one takes all matching
    // rows up to the top. A second subtotal directly below the first thus becomes a total of the
    // whole group.
    if (refs.empty())
        for (int w = row - 1; w >= m_work.FirstDataRow(); --w)
            if (!IsSubtotalRow(w) && MatchRow(w, row))
                refs.push_back(Ref(col, w));
    return JoinedSum(std::move(refs));
}

int TCalXFormulas::SetSubtotalFormulas(int row, bool clear)
{
    // Zero is below every data row, so it also ends the loop in WalkRowFormulas.
    if (MemoOn())
        return 0;
    int next = row - 1;
    if (!IsDataRow(row) || !IsSubtotalRow(row))
        return next;
    const TCalXRoles &r = m_roles;
    auto sum = [&](int col) {
        int stop = 0;
        // Built even when the cell is only to be emptied, because building it also yields the row
        // where the upward walk goes on.
        const QString formula =
            IsMass(m_family) ? MatchFormula(col, row, stop) : SumSince(col, row, stop);
        if (stop > 0)
            next = stop;
        if (clear)
            Empty(col, row);
        else
            Write(col, row, formula);
    };
    if (!IsAverage(m_family)) {
        sum(r.ColAns);
        return next;
    }
    sum(r.ColKyor);
    if (m_family == TCalXFamily::AvrKyor) {
        // Switching the option off removes a sum written while it was on.
        if (Options.AvrVal)
            sum(r.ColAvrKyor);
        else
            Empty(r.ColAvrKyor, row);
    }
    for (int k = 1; k <= Groups(); ++k) {
        sum(r.Val(k));
        // Averages are not added up, so the subtotal row shows none.
        if (m_family == TCalXFamily::AvrSec)
            Empty(r.Avr(k), row);
    }
    return next;
}

void TCalXFormulas::WalkRowFormulas(bool clear)
{
    // Both pauses last until the method returns. While memo input is on, SetSubtotalFormulas
    // returns 0 and the walk would end at its first row.
    TInputModePause input(m_work);
    TCalcPause calc(m_work);
    for (int row = m_work.GetRowCount(); row > m_work.GetFixedRows();)
        row = SetSubtotalFormulas(row, clear);
}

void TCalXFormulas::SetRowFormulas()
{
    WalkRowFormulas(false);
}

void TCalXFormulas::ClearRowFormulas()
{
    WalkRowFormulas(true);
}

// Passes Ask as false, so a pass over the whole sheet cannot raise the distance question for
// quantities that differ. Blank inputs and subtotal rows are skipped by SetCellFormulas itself.
void TCalXFormulas::SetAllCellFormulas()
{
    TCalcPause calc(m_work);
    for (int row = m_work.FirstDataRow(); row <= m_work.GetRowCount(); ++row)
        for (int col = 1; col <= m_work.GetColCount(); ++col)
            SetCellFormulas(col, row, false);
}

void TCalXFormulas::ClearEmptyRows()
{
    for (int row = m_work.FirstDataRow(); row < m_work.GetRowCount(); ++row)
        ClearEmptyRow(row, false);
}

// The order matters: formulas are written first, then ClearEmptyRow drops those whose inputs were
// just blanked, and the subtotal comes last. The subtotal call acts only when the edited row is
// itself a subtotal; after an ordinary edit the existing sums follow through their cell
// references.
bool TCalXFormulas::CellEdited(int col, int row)
{
    const TCalXRoles &r = m_roles;
    if (IsDataRow(row)) {
        SetCellFormulas(col, row, true);
        if (Options.SktnAuto && r.ColSktn > 0 && col == r.ColSktn)
            for (int c = col; c <= m_work.GetColCount(); ++c)
                SetCellFormulas(c, row, false);
        // The row below may average with this one, so its formula has to be written even though
        // nothing was typed there.
        if (row < m_work.GetRowCount())
            SetCellFormulas(col, row + 1, false);
        if (r.ColKyor > 0 && col == r.ColKyor)
            for (int c = col; c <= m_work.GetColCount(); ++c)
                SetCellFormulas(c, row, false);
    }
    ClearEmptyRow(row, false);
    SetSubtotalFormulas(row, false);
    // These columns decide which subtotal a row belongs to. A change can move the row from one
    // group to another, so every subtotal is written again, not just the nearest.
    const bool regroup =
        IsDataRow(row) && ((m_family == TCalXFamily::Kozai &&
                            (col == r.ColKigo || col == r.ColZais || col == r.ColDanm)) ||
                           (m_family == TCalXFamily::Tekkin && col == r.ColKei));
    if (regroup)
        SetRowFormulas();
    return regroup;
}

// Handles each marked row once and then takes the mark off, so rows already set up keep their
// formatting. Rows without a row object are passed over.
void TCalXFormulas::SetupDirtyRows(bool subtotal, bool fromKind)
{
    const TCalXRoles &r = m_roles;
    for (int row = m_work.FirstDataRow(); row <= m_work.GetRowCount(); ++row) {
        TCalXRowObj *obj = RowObject(m_work, row);
        if (!obj || !obj->Dirty)
            continue;
        // The pasted value kind is read here before SetupRow overwrites it with its own.
        SetupRow(row,
                 subtotal || (fromKind && (InputKind(r.ColAns, row) ||
                                           (IsAverage(m_family) && InputKind(r.ColKyor, row)))));
        ClearEmptyRow(row, false);
        obj->Dirty = 0;
    }
}

// The rows must be set up first, because the formula methods tell subtotal rows from ordinary ones
// by the value kind given there.
void TCalXFormulas::UpdateChangedRows(bool subtotal)
{
    SetupDirtyRows(subtotal, false);
    SetAllCellFormulas();
    SetRowFormulas();
}

// Only formats the rows and clears derived cells without inputs; the formulas are left to the
// caller.
void TCalXFormulas::SetupPastedRows()
{
    SetupDirtyRows(false, true);
}

// ---- mass events

std::optional<QString> TCalXFormulas::MassValue(int col, int row) const
{
    const TCalXRoles &r = m_roles;
    if (!IsMass(m_family) || col != r.ColAns || !IsDataRow(row))
        return std::nullopt;
    // Shown texts of 10^18 and more carry an exponent.
    const Extended mass = NumberTextValue(m_work.GetCell(r.ColHonsu, row, 2)->DisplayText(0)) *
                          NumberTextValue(m_work.GetCell(r.ColHonjyu, row, 2)->DisplayText(0));
    const TMarumeItem rounding = MassMarume ? *MassMarume : TMarumeItem();
    return FormatRoundValue(rounding.Kind, rounding.Digits, 2, mass, QStringLiteral("#,##0"), 3);
}

// Besides returning the text, this sets the memo order on the mass column's default cell, so it
// changes the sheet. With MiBelow the count is taken from the output row above: for row 10 the
// product joins the count in row 9 with the mass in row 10. With MiAbove both come from the same
// row.
std::optional<QString> TCalXFormulas::MassFormulaText(int col, int outRow)
{
    const TCalXRoles &r = m_roles;
    if (!IsMass(m_family) || col != r.ColAns)
        return std::nullopt;
    const uint8_t order = Options.NumPosition != 0 ? MiBelow : MiAbove;
    m_work.GetColRecord(r.ColAns, 1)->DefCell->MemoInput = order;
    const QString product =
        Ref(r.ColHonsu, order == MiBelow ? outRow - 1 : outRow) + u'*' + Ref(r.ColHonjyu, outRow);
    const TMarumeItem rounding = MassMarume ? *MassMarume : TMarumeItem();
    return RoundFormulaText(rounding.Kind, rounding.Digits, product);
}

} // namespace zq
