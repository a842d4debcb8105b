/*
 * Places the station text of each buffered row of a sheet against the simulated range and deletes,
 * cuts, splits or marks the row by the outcome. SimulateKindRows picks the routine by the sheet's
 * kind. The routines read a row through StationOf, ask CompareStation about a single station and
 * ClipInterval about an interval, and change the row's value block through TCalcDoc. The buffer's
 * current row is shared state that the helpers move, so a routine has to select its row again
 * after calling one. Deleted rows stay in the buffer with a nonzero delete count, which keeps the
 * row indexes in the messages valid.
 */
#include "revisions/SimRows.h"

#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"

#include <optional>

namespace zq {

namespace {

const QString kBlCalc = QStringLiteral("%blcalc");
const QString kDst = QStringLiteral("%dst");
const QString kDstVer = QStringLiteral("%dstver");
const QString kAvr = QStringLiteral("%avr");
const QString kVal = QStringLiteral("%val");
// Written in place of a distance when the interval lies wholly outside the range.
const QString kOutside = QStringLiteral("RL");

// A row's station text as the routines read it.
struct TRowStation
{
    // 1 is a single station, 0 a start-to-end pair, -1 a row without a station and -2 a text that
    // cannot be read as one.
    int Kind = -1; // as ParseStationRange
    Extended StartMain = 0, StartPlus = 0, EndMain = 0, EndPlus = 0;
    QString Text;
};

// Makes row j the current one and leaves it so; TidyAvgSectionRows and SimAvgDistance write fields
// right after this call without selecting the row again.
TRowStation StationOf(TMemCLW &rows, int j)
{
    rows.SetRow(j);
    TRowStation st;
    st.Text = rows.GetString(clwCALCLISTSOKUTEN);
    st.Kind = ParseStationRange(st.StartMain, st.StartPlus, st.EndMain, st.EndPlus, st.Text);
    return st;
}

// The value block "%blcalc" of one buffered row, written back by Store.
class TCalcDoc
{
public:
    // Parses the block into a document of its own. Changes reach the row only with Store, and the
    // index is fixed here, so Store has to run before a row is inserted at or before it.
    TCalcDoc(TMyMem &rows, int index, int field)
        : m_rows(rows)
        , m_index(index)
        , m_field(field)
    {
        rows.SetRowIndex(index);
        TagTextToDoc(rows.GetString(field), m_doc);
    }
    TXMLNode *Calc() const { return m_doc.FindNode(m_doc.FindRoot(), {kBlCalc}); }
    Extended Float(const QString &name) const { return m_doc.ReadFloat(Calc(), name); }
    QString Text(const QString &name) const { return m_doc.ReadString(Calc(), name); }
    void SetFloat(const QString &name, Extended v) { m_doc.WriteFloat(ForceCalc(), v, name); }
    void SetText(const QString &name, const QString &v) { m_doc.WriteString(ForceCalc(), v, name); }
    TXMLTag &Doc() { return m_doc; }
    void Store()
    {
        // Another row may have become current since the constructor ran, for instance through
        // ValuesOf or SetMark.
        m_rows.SetRowIndex(m_index);
        m_rows.SetString(m_field, DocToTagText(&m_doc));
    }

private:
    TXMLNode *ForceCalc() { return m_doc.ForceNode(m_doc.ForceRoot(), {kBlCalc}); }

    TMyMem &m_rows;
    int m_index;
    int m_field;
    TXMLTag m_doc;
};

void SetMark(TMemCLW &rows, int j, bool on)
{
    rows.SetRow(j);
    rows.SetFlag(rfError, on ? 1 : 0);
}

void AddMessage(std::vector<TSimMessage> &list, int row, const QString &pattern,
                const QString &text = QString())
{
    list.push_back({row, QString(pattern).replace(QStringLiteral("%s"), text)});
}

// The row is only flagged. It keeps its place in the buffer, so loops and messages keep their
// positions, and WriteRows of the simulation removes the record later.
void DeleteRow(TSimSheet &s, TMemCLW &rows, int j, const QString &text)
{
    AddMessage(s.Messages, j, QStringLiteral("{削除：%s}"), text);
    rows.SetRow(j);
    rows.SetInteger(clwDELCOUNT, -1);
}

void NotAStation(std::vector<TSimMessage> &list, TMemCLW &rows, int j, const QString &text)
{
    SetMark(rows, j, true);
    if (text.trimmed().isEmpty())
        AddMessage(list, j, QStringLiteral("{エラー：測点の指定がありません}"));
    else
        AddMessage(list, j, QStringLiteral("{エラー：%s 測点として認識出来ません}"), text);
}

int LiveCount(TMyMem &rows, int delField)
{
    int live = 0;
    for (int j = 0; j < rows.Count(); ++j) {
        rows.SetRowIndex(j);
        live += rows.GetInteger(delField) == 0 ? 1 : 0;
    }
    return live;
}

// Tells whether row j gives the boundary row before it no reason to stay: the buffer has ended, or
// j holds a single station outside the range. A blank, unreadable or start-to-end row counts as
// not outside.
bool IsOutsideSingle(const TSimRange &range, TMemCLW &rows, int j)
{
    if (j >= rows.Count())
        return true; // no next row
    const TRowStation st = StationOf(rows, j);
    if (st.Kind != 1)
        return false;
    const int c = CompareStation(range, st.StartMain, st.StartPlus);
    return c == 2 || c == -2;
}

QStringList ColumnNames(int kind, int columns)
{
    const QString base =
        SheetKindBase(kind) == skAvgSectionVolume ? QStringLiteral("%sec") : QStringLiteral("%wid");
    QStringList names{base};
    for (int k = 2; k <= columns; ++k)
        names << base + QString::number(k);
    return names;
}

std::vector<Extended> ValuesOf(TMemCLW &rows, int j, const QStringList &names)
{
    std::vector<Extended> v(size_t(names.size()), 0);
    if (j < 0)
        return v;
    const TCalcDoc doc(rows, j, clwCALCLISTSANSIKI);
    for (qsizetype k = 0; k < names.size(); ++k)
        v[size_t(k)] = doc.Float(names[k]);
    return v;
}

// A boundary row of an average-section table at Index.
void InsertBoundary(TSimSheet &s, TMemCLW &rows, int index, const QString &text, Extended main,
                    Extended plus, Extended dst, const std::vector<Extended> &values,
                    const QStringList &names, std::optional<Extended> dstVer)
{
    // InsertCalcRow leaves the new row current with an empty value block, so the station text can
    // be set at once. Without dstVer that element is not written at all.
    InsertCalcRow(s.Sheet, rows, index);
    rows.SetString(clwCALCLISTSOKUTEN, FormatStationRange(text, 1, main, plus, 0, 0));
    TCalcDoc doc(rows, index, clwCALCLISTSANSIKI);
    doc.SetFloat(kDst, dst);
    for (qsizetype k = 0; k < names.size() && size_t(k) < values.size(); ++k)
        doc.SetFloat(names[k], values[size_t(k)]);
    doc.SetText(kAvr, QString());
    if (dstVer)
        doc.SetFloat(kDstVer, *dstVer);
    doc.Store();
}

// The first pass of an average-section table: intervals cut and boundary rows added.
void CutAvgSectionRows(TSimSheet &s, TMemCLW &rows, const QStringList &names, bool withVer)
{
    // prev is the station from which the current interval is measured. After an insertion at j the
    // original row stands further down, and the loop reaches it again, now measured from the
    // boundary rows just added. No messages are written in this pass, because the row indexes are
    // still shifting.
    const TSimRange &r = s.Range;
    const int kind = s.Ls.LsTyp;
    std::optional<std::pair<Extended, Extended>> prev;
    for (int j = 0; j < rows.Count(); ++j) {
        const TRowStation st = StationOf(rows, j);
        // A start-to-end row or an unreadable text breaks the chain; the next single station
        // begins a new one without being cut. A blank row keeps prev, so the interval runs across
        // it.
        if (st.Kind == 0 || st.Kind == -2) {
            prev.reset();
            continue;
        }
        if (st.Kind == -1)
            continue;
        const std::pair<Extended, Extended> here{st.StartMain, st.StartPlus};
        if (!prev) {
            prev = here;
            continue;
        }
        TCalcDoc doc(rows, j, clwCALCLISTSANSIKI);
        TSimInterval iv{prev->first,  prev->second,    st.StartMain,
                        st.StartPlus, doc.Float(kDst), doc.Float(kDstVer)};
        std::vector<Extended> sv = ValuesOf(rows, j - 1, names);
        std::vector<Extended> ev = ValuesOf(rows, j, names);
        const int code = ClipInterval(r, iv, sv, ev, 0, kind);
        // Read before any cut: the second distance is handled only where the variant has one and
        // the element is filled.
        const bool ver = withVer && !doc.Text(kDstVer).isEmpty();
        const auto setVer = [&](Extended v) {
            if (!ver)
                return;
            const bool differs = doc.Float(kDstVer) != v;
            doc.SetFloat(kDstVer, v);
            if (differs)
                SetMark(rows, j, true);
        };
        // %avr is emptied so that it does not keep a value belonging to the old distance. Storing
        // has to come before InsertBoundary, because the insertion shifts the row while doc still
        // points at j.
        const auto cut = [&](Extended dst, Extended second) {
            doc.SetFloat(kDst, dst);
            doc.SetText(kAvr, QString());
            setVer(second);
            doc.Store();
        };
        const std::optional<Extended> endVer = ver ? std::optional(iv.Second) : std::nullopt;
        switch (code) {
        case clipStart:
            cut(iv.Length, iv.Second);
            InsertBoundary(s, rows, j, st.Text, r.StartMain, r.StartPlus, 0, sv, names,
                           std::nullopt);
            prev = {r.StartMain, r.StartPlus};
            break;
        case clipEnd:
            // The row beyond the end loses its distance, and the part inside the range goes to the
            // boundary row put before it.
            cut(0, 0);
            InsertBoundary(s, rows, j, st.Text, r.EndMain, r.EndPlus, iv.Length, ev, names, endVer);
            prev = {r.EndMain, r.EndPlus};
            break;
        case clipBoth:
            cut(iv.Length, iv.Second);
            // Both insertions use index j, so the end goes in first and the start then pushes it
            // down: start, end, original row. With prev set to the start, the next turns visit the
            // end row and then the original one.
            InsertBoundary(s, rows, j, st.Text, r.EndMain, r.EndPlus, iv.Length, ev, names, endVer);
            InsertBoundary(s, rows, j, st.Text, r.StartMain, r.StartPlus, 0, sv, names,
                           ver ? std::optional<Extended>(0) : std::nullopt);
            prev = {r.StartMain, r.StartPlus};
            break;
        // No boundary row is added here. The clipped interval only tells where the next one is
        // measured from: its end for clipDescEnd, its start for clipDescStart.
        case clipDescEnd:
        case clipDescStart:
            cut(0, 0);
            prev = code == clipDescEnd ? std::pair(iv.EndMain, iv.EndPlus)
                                       : std::pair(iv.StartMain, iv.StartPlus);
            break;
        case clipDescBoth:
            cut(0, 0);
            prev.reset();
            break;
        case clipOutside:
            doc.SetText(kDst, kOutside);
            doc.SetText(kAvr, QString());
            if (ver)
                doc.SetText(kDstVer, kOutside);
            doc.Store();
            prev = here;
            break;
        default:
            prev = here;
            break;
        }
    }
}

// The second pass: orders, errors, and rows outside the range deleted.
void TidyAvgSectionRows(TSimSheet &s, TMemCLW &rows)
{
    // Runs after the boundary rows are in, since it numbers the rows as they stand and looks at
    // each row's follower. A boundary row met in state 0 goes when an outside row or no row
    // follows. For the codes 2, 1, -1, -2 the first row is deleted, 1 stays because -1 follows, -1
    // stays because the state is now 1, and the last is deleted.
    const TSimRange &r = s.Range;
    int state = 0; // 0 nothing kept before, 1 inside, 2 after a kept range-end row
    for (int j = 0; j < rows.Count(); ++j) {
        const TRowStation st = StationOf(rows, j);
        rows.SetInteger(clwCALCLISTORDER, j);
        rows.SetInteger(clwSUMLISTNO, s.Ls.LsNo);
        if (st.Kind == -2) {
            NotAStation(s.Messages, rows, j, st.Text);
            // An unreadable row is kept and counts as inside, so a boundary row after it is not
            // deleted as standing alone.
            state = 1;
        } else if (st.Kind == 0) {
            SetMark(rows, j, true);
            AddMessage(s.Messages, j, QStringLiteral("{エラー：%s 開始～終了測点は処理出来ません}"),
                       st.Text);
            state = 0;
        } else if (st.Kind == 1) {
            const int c = CompareStation(r, st.StartMain, st.StartPlus);
            if (c == 2 || c == -2) {
                DeleteRow(s, rows, j, st.Text);
                state = 0;
            } else if (c == 1) {
                if (state == 0 && IsOutsideSingle(r, rows, j + 1))
                    DeleteRow(s, rows, j, st.Text);
                else
                    state = 1;
            } else if (c == -1) {
                // State 2 is included so that a repeated end row goes too: of the codes 1, -1, -1,
                // -2 only the first two rows stay.
                if ((state == 0 || state == 2) && IsOutsideSingle(r, rows, j + 1))
                    DeleteRow(s, rows, j, st.Text);
                else
                    state = 2;
            }
        }
    }
}

// Figure and General only delete and mark. Quantity and Area also give ClipInterval the row's
// length and rewrite cut rows in a proportional sheet; Area scales the measured sides as well.
enum class TRule { Figure, General, Quantity, Area };

// A station-range row of a quantity list or area sheet cut to the range.
void RewriteRow(TMemCLW &rows, int j, const TRowStation &st, const TSimInterval &old,
                const TSimInterval &cut, bool area)
{
    // The row takes the cut stations and the cut length. In an area sheet the filled sides shrink
    // in the same ratio: a length of 100 cut to 60 turns a %a of 5 into 5 * 60 / 100 = 3. An old
    // length of 0 skips this, which avoids the division by zero.
    rows.SetRow(j);
    rows.SetString(clwCALCLISTSOKUTEN, FormatStationRange(st.Text, 0, cut.StartMain, cut.StartPlus,
                                                          cut.EndMain, cut.EndPlus));
    rows.SetFloat(clwCALCLISTNUM1, cut.Length);
    TCalcDoc doc(rows, j, clwCALCLISTSANSIKI);
    if (!doc.Text(kVal).isEmpty() || cut.Length != 0)
        doc.SetFloat(kVal, cut.Length);
    // Measured lengths shrink with the row's own length (the station rule would take the cut
    // distance off a side that is no station length).
    if (area && old.Length != 0)
        for (const QString &name :
             {QStringLiteral("%a"), QStringLiteral("%b"), QStringLiteral("%c")})
            if (!doc.Text(name).isEmpty())
                doc.SetFloat(name, doc.Float(name) * cut.Length / old.Length);
    doc.Store();
}

int SimStationRows(TSimSheet &s, TMemCLW &rows, TRule rule)
{
    const bool q = rule == TRule::Quantity || rule == TRule::Area;
    const bool general = rule == TRule::General;
    s.Sheet.SetRowIndex(0);
    // The mode for ClipInterval: 0 when the row's length plays no part, 2 when the sheet's
    // proportional flag is set, 1 for other quantity and area sheets. Rows are rewritten in mode 2
    // only.
    const int mode = !q ? 0 : s.Sheet.GetFlagBoolean(slfProportional) ? 2 : 1;
    const auto add = [&](int j, const QString &pattern, const QString &text) {
        const QString line = QString(pattern).replace(QStringLiteral("%s"), text);
        // A general sheet drops a line equal to the one just before it; the same text further back
        // does not count.
        if (general && !s.Messages.empty() && s.Messages.back().Text == line)
            return;
        s.Messages.push_back({j, line});
    };
    const auto remove = [&](int j, const QString &text) {
        add(j, QStringLiteral("{削除：%s}"), text);
        rows.SetRow(j);
        rows.SetInteger(clwDELCOUNT, -1);
    };
    for (int j = 0; j < rows.Count(); ++j) {
        const TRowStation st = StationOf(rows, j);
        switch (st.Kind) {
        case -2:
            SetMark(rows, j, true);
            add(j, QStringLiteral("{エラー：%s 測点として認識出来ません}"), st.Text);
            break;
        case -1:
            if (general) {
                SetMark(rows, j, true);
                add(j, QStringLiteral("{エラー：測点の指定がありません}"), QString());
            }
            break;
        case 1: {
            const int c = CompareStation(s.Range, st.StartMain, st.StartPlus);
            // A station with code 1 or -1 stays but is marked, while code 0 clears the mark.
            if (c == 2 || c == -2)
                remove(j, st.Text);
            else
                SetMark(rows, j, c != 0);
            break;
        }
        default: {
            rows.SetRow(j);
            // The unclipped copy is kept because RewriteRow needs the old length for its ratio.
            const TSimInterval old{st.StartMain,
                                   st.StartPlus,
                                   st.EndMain,
                                   st.EndPlus,
                                   q ? rows.GetFloat(clwCALCLISTNUM1) : 0,
                                   0};
            TSimInterval iv = old;
            std::vector<Extended> none;
            const int code = ClipInterval(s.Range, iv, none, none, mode, s.Ls.LsTyp);
            // Rows reported as clipKeep, clipDescEnd or clipDescStart are left with the mark they
            // had, and clipDescBoth matters only to quantity and area sheets.
            if (code == clipOutside) {
                remove(j, st.Text);
            } else if (code == clipKeep || code == clipDescEnd || code == clipDescStart) {
            } else if (code != clipDescBoth || q) {
                if (mode == 2)
                    RewriteRow(rows, j, st, old, iv, rule == TRule::Area);
                SetMark(rows, j, true);
            }
            break;
        }
        }
    }
    const int live = LiveCount(rows, clwDELCOUNT);
    // LoadRows brings in live rows only, so a nonzero delete count here comes from this run. When
    // no row is left, the sheet's own document is handled too, as the caller then deletes the
    // sheet.
    if (general && s.Tool) {
        for (int j = 0; j < rows.Count(); ++j) {
            rows.SetRow(j);
            if (rows.GetInteger(clwDELCOUNT) == 0)
                continue;
            TCalcDoc doc(rows, j, clwCALCLISTSANSIKI);
            s.Tool->MarkCalcRefsDeleted(doc.Doc(), -1, true);
        }
        if (live == 0) {
            s.Sheet.SetRowIndex(0);
            if (TXMLTag *doc = s.Sheet.GetXML(slwSUMLISTSANSIKI))
                s.Tool->MarkCalcRefsDeleted(*doc, -1, true);
        }
    }
    return live;
}

// Columns by the variant of an average table.
int ValueColumns(int kind)
{
    // The number of %sec or %wid elements in a row. A result of 1 is also a condition for
    // SimAvgSection to handle %dstver.
    switch (SheetKindVariant(kind)) {
    case 0x500:
    case 0x600:
    case 0x900:
        return 2;
    case 0x700:
    case 0x800:
        return 3;
    case 0xA00:
        return 4;
    default:
        return 1;
    }
}

} // namespace

void InsertCalcRow(TMemSLW &sheet, TMemCLW &rows, int index)
{
    // Rows from index on move down by one, so indexes taken earlier may no longer fit. The new row
    // is current afterwards.
    sheet.SetRowIndex(0);
    const qint32 sheetNo = sheet.GetInteger(slwSUMLISTNO);
    const QString kind = sheet.GetString(slwSUMLISTKUBN);
    rows.InsertRow(index);
    // Key 0 makes WriteRows append the row as a new record, and delete count 0 makes it live.
    for (int f : {clwCALCLISTNO, clwCALCLISTORDER, clwRENKEICODE, clwDELCOUNT, clwCALCLISTEDAB})
        rows.SetInteger(f, 0);
    rows.SetInteger(clwSUMLISTNO, sheetNo);
    rows.SetSmallint(clwSENTAKUSIGN, 1);
    rows.SetString(clwCALCLISTKUBN, kind);
    for (int f :
         {clwCALCLISTNAME, clwCALCLISTSOKUTEN, clwCALCLISTICHI, clwCALCLISTKIKA, clwCALCLISTMARUME,
          clwCALCLISTTEKIYO, clwCALCLISTANSWER, clwFLAG, clwTOTALFLAG, clwCALCLISTSANSIKI})
        rows.SetString(f, QString());
    rows.SetSmallint(clwCALCLISTKOJO, 0);
    for (int f : {clwCALCLISTNUM1, clwCALCLISTNUM2, clwZENKCALCLISTNUM1, clwZENKCALCLISTNUM2})
        rows.SetFloat(f, 0);
    rows.SetFlag(rfError, 1);
}

int SimAvgSection(TSimSheet &s, TMemCLW &rows, int columns)
{
    const int variant = SheetKindVariant(s.Ls.LsTyp);
    const bool withVer = columns == 1 && (variant == 0x300 || variant == 0x400);
    // The order of the two passes matters: the messages come from the second one alone, so their
    // row indexes already include the boundary rows.
    CutAvgSectionRows(s, rows, ColumnNames(s.Ls.LsTyp, columns), withVer);
    TidyAvgSectionRows(s, rows);
    return LiveCount(rows, clwDELCOUNT);
}

int SimAvgDistance(TSimSheet &s, TMemCLW &rows)
{
    const TSimRange &r = s.Range;
    // Messages are held back because a dropped row can still be restored further down, and its
    // deletion line must then not appear.
    std::vector<TSimMessage> messages;
    const auto drop = [&](int j, const QString &text) {
        AddMessage(messages, j, QStringLiteral("{削除：%s}"), text);
        rows.SetRow(j);
        rows.SetInteger(clwDELCOUNT, -1);
    };
    for (int j = 0; j < rows.Count(); ++j) {
        const TRowStation st = StationOf(rows, j);
        if (st.Kind == -2) {
            NotAStation(messages, rows, j, st.Text);
            rows.SetRow(j);
            // -2 sets rows without a usable station aside: they do not count as live, cannot
            // become first or last, and go back to 0 in the next loop.
            rows.SetInteger(clwDELCOUNT, -2);
        } else if (st.Kind == -1) {
            rows.SetInteger(clwDELCOUNT, -2);
        } else if (st.Kind == 0) {
            TSimInterval iv{st.StartMain,
                            st.StartPlus,
                            st.EndMain,
                            st.EndPlus,
                            rows.GetFloat(clwCALCLISTNUM1),
                            0};
            std::vector<Extended> none;
            const int code = ClipInterval(r, iv, none, none, 1, s.Ls.LsTyp);
            if (code == clipOutside)
                drop(j, st.Text);
            else if (code != clipKeep && code != clipDescEnd && code != clipDescStart)
                SetMark(rows, j, true);
        } else {
            const int c = CompareStation(r, st.StartMain, st.StartPlus);
            if (c == -2) {
                drop(j, st.Text);
            } else if (c == 2) {
                // Dropped for the moment. If the next row is a single station with code 0, -1 or
                // -2, the stretch between the two reaches into the range, so the row is kept with
                // its mark and the message just added is taken back. Codes 2 and 0 keep the first
                // row; codes 2 and 1 do not.
                drop(j, st.Text);
                SetMark(rows, j, true);
                if (j + 1 < rows.Count()) {
                    const TRowStation next = StationOf(rows, j + 1);
                    const int nc =
                        next.Kind == 1 ? CompareStation(r, next.StartMain, next.StartPlus) : 2;
                    if (nc == 0 || nc == -1 || nc == -2) {
                        messages.pop_back();
                        rows.SetRow(j);
                        rows.SetInteger(clwDELCOUNT, 0);
                    }
                }
            } else {
                SetMark(rows, j, false);
            }
        }
    }
    // Rows set aside with -2 do not save the sheet: if nothing else is live, it ends here with 0.
    if (LiveCount(rows, clwDELCOUNT) == 0)
        return 0;
    // first and last frame the live rows. Page-break rows and rows set aside become live again
    // without moving the frame.
    int first = -1, last = -1;
    for (int j = 0; j < rows.Count(); ++j) {
        rows.SetRow(j);
        const qint32 del = rows.GetInteger(clwDELCOUNT);
        if (rows.GetFlagBoolean(rfPageBreak) || del == -2) {
            rows.SetInteger(clwDELCOUNT, 0);
            continue;
        }
        if (del == 0) {
            first = first < 0 ? j : first;
            last = j;
        }
    }
    const auto restore = [&](int j) {
        rows.SetRow(j);
        rows.SetInteger(clwDELCOUNT, 0);
        rows.SetFlag(rfError, 1);
    };
    // The nearest deleted row on each side of the frame comes back, marked, and first or last
    // moves onto it. For the codes 2, 2, 1, 0, -2, -2 the first loop keeps rows 2 and 3; then rows
    // 1 and 4 are restored, and rows 0 and 5 stay deleted.
    if (first >= 0) {
        for (int j = first - 1; j >= 0; --j) {
            rows.SetRow(j);
            if (rows.GetInteger(clwDELCOUNT) != 0) {
                restore(j);
                first = j;
                break;
            }
        }
        for (int j = last + 1; j < rows.Count(); ++j) {
            rows.SetRow(j);
            if (rows.GetInteger(clwDELCOUNT) != 0) {
                restore(j);
                last = j;
                break;
            }
        }
    }
    // Leaves out the deletion lines of the two restored rows. Without a frame both values are -1
    // and every message goes through.
    for (const TSimMessage &m : messages)
        if (m.Row != first && m.Row != last)
            s.Messages.push_back(m);
    return LiveCount(rows, clwDELCOUNT);
}

int SimFigure(TSimSheet &s, TMemCLW &rows)
{
    return SimStationRows(s, rows, TRule::Figure);
}

int SimGeneralSheet(TSimSheet &s, TMemCLW &rows)
{
    return SimStationRows(s, rows, TRule::General);
}

int SimQuantityList(TSimSheet &s, TMemCLW &rows)
{
    return SimStationRows(s, rows, TRule::Quantity);
}

int SimAreaSheet(TSimSheet &s, TMemCLW &rows)
{
    return SimStationRows(s, rows, TRule::Area);
}

int SimUnitQuantity(TSimSheet &, TMemTLW &rows)
{
    // No station is read and no row deleted here; a row is marked as soon as one of its line
    // elements holds a %cln.
    int live = 0;
    for (int j = 0; j < rows.Count(); ++j) {
        rows.SetRow(j);
        if (rows.GetInteger(tlwDELCOUNT) != 0)
            continue;
        ++live;
        TCalcDoc doc(rows, j, tlwTANSLISTSANSIKI);
        bool links = false;
        for (TXMLNode *line = doc.Doc().FindNode(doc.Calc(), {QStringLiteral("line")});
             line && !links; line = doc.Doc().NextNode(line))
            links = doc.Doc().FindNode(line, {QStringLiteral("%cln")}) != nullptr;
        if (links) {
            rows.SetRow(j);
            rows.SetFlag(rfError, 1);
        }
    }
    return live;
}

bool IsSimulatedKind(int kind, bool level6)
{
    // skCommonCalc has no case in SimulateKindRows but has to pass here: SimulateSheet returns
    // early on false and would not reach the sheets linked under it.
    switch (SheetKindBase(kind)) {
    case skCommonCalc:
    case skHeronArea:
    case skGeneralCalc:
    case skAvgSectionVolume:
    case skAvgWidthArea:
    case skAvgSlopeArea:
    case skAvgDistanceVolume:
    case skAvgDistanceArea:
    case skFigureVolume:
    case skFigureArea:
    case skPlanimeterArea:
    case skHeightRatioArea:
    case skCadArea:
    case skTriangleArea:
    case skLotFinishArea:
        return true;
    case skUnitQuantityCalc:
    case skPriceBreakdown:
        return level6;
    default:
        return IsSimQuantityListKind(kind);
    }
}

int SimulateKindRows(TSimSheet &s, TMemCLW &calcRows, TMemTLW &unitRows)
{
    const int kind = s.Ls.LsTyp;
    switch (SheetKindBase(kind)) {
    case skGeneralCalc:
        return SimGeneralSheet(s, calcRows);
    case skAvgSectionVolume:
    case skAvgWidthArea:
    case skAvgSlopeArea:
        return SimAvgSection(s, calcRows, ValueColumns(kind));
    case skAvgDistanceVolume:
    case skAvgDistanceArea:
        return SimAvgDistance(s, calcRows);
    case skFigureVolume:
    case skFigureArea:
        return SimFigure(s, calcRows);
    case skPlanimeterArea:
    case skHeightRatioArea:
    case skCadArea:
    case skTriangleArea:
    case skLotFinishArea:
        return SimAreaSheet(s, calcRows);
    case skUnitQuantityCalc:
    case skPriceBreakdown:
        return s.Range.Level6 ? SimUnitQuantity(s, unitRows) : 1;
    default:
        // The caller deletes a sheet on 0, so one whose rows are not worked on has to give 1.
        return IsSimQuantityListKind(kind) ? SimQuantityList(s, calcRows) : 1;
    }
}

} // namespace zq
