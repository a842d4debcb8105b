/*
 * Writes the rows of a progress sheet into a protected input sheet of a workbook, and takes the
 * typed totals and remarks back from such a sheet. WriteInputSheet sets up the page and head, then
 * gives each row a block of three merged sheet rows whose key cell identifies it. ReadInputSheet
 * goes the other way: it finds the heading row, reads the blocks into a list and has
 * MatchInputEntries compare that list with the tables. Matching runs once as a check, and again to
 * store after the user agrees. Writer and reader share the headings, the three-row step and the
 * order of the key fields, so these must change together.
 */
#include "progress/DekidakaBooks.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "foundation/NumberFormat.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/ZQRegistry.h"
#include "output/BookWriter.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsBook.h"
#include "output/workbook/XlsModel.h"

#include <QFileInfo>
#include <cmath>
#include <map>
#include <set>

namespace zq::progress {

namespace {

// Columns of the input sheet.
enum : int { cKey = 1, cLevel, cKoji, cUchi = 7, cKika, cTani, cKeiyaku, cDeki, cZan, cBiko };

// Besides formatting, this is the yardstick for comparing quantities: MatchInputEntries compares
// these texts, so differences past the eighth decimal do not count. 12.50 gives "12.5".
QString Decimal8(Extended value)
{
    return FormatFloatPattern(QStringLiteral("0.########"), value);
}

// Drops half-width and full-width blanks at the end only. The single blank that WriteBlock puts in
// an empty remark cell thus comes back as an empty remark.
QString TrimRemark(QString text)
{
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\u3000'))
        text.chop(1);
    return text;
}

int Code(const QVariant &value)
{
    return value.toInt();
}

// Holds references to the book and the sheet, so both must outlive the writer. SetupSheet and
// WriteHead prepare rows 1 to 5, WriteBlock is called once for each row from top to bottom, and
// CloseRows ends the table.
class TInputSheetWriter
{
public:
    TInputSheetWriter(TXlsBook &book, const TDekidakaSheet &sheet)
        : w(book)
        , b(book)
        , m_sheet(sheet)
        , m_medium(Code(book.LineMedium()))
        , m_hair(Code(book.LineHair()))
    {
    }
    void SetupSheet() const;
    void WriteHead() const;
    // Not const, since it advances the counters that decide the heavy lines; blocks must therefore
    // be written in sheet order.
    void WriteBlock(int r, int index);
    // Takes the first row below the last block and draws the table's closing line as that row's
    // top border.
    void CloseRows(int r) const { w.Span(cLevel, r, cBiko, r)->SetBorderTop(m_medium, -1); }

private:
    void FrameBlock(int r, bool uchi) const;
    void Quantity(int col, int r, const TSBObj &o, Extended value, Extended maskValue) const;

    TBookWriter w;
    TXlsBook &b;
    const TDekidakaSheet &m_sheet;
    const int m_medium, m_hair;
    // Blocks seen so far at levels 1 to 4 under the current parent, indexed by level; slot 0 stays
    // unused.
    std::array<int, 5> m_counters{};
};

void TInputSheetWriter::SetupSheet() const
{
    TXlsSheetMethod &s = w.Sheet();
    s.SetDefaultFontName(QStringLiteral("ＭＳ 明朝"));
    s.SetDefaultFontSize(10);
    s.SetGridlines(false);
    s.SetPrecisionAsDisplayed(true);
    s.PageSetup(Code(b.PaperA4()), 85, Code(b.OrientLandscape()), -1.0, -1.0);
    s.SetMargins({10, 10, 12, 15, 13, 8});
    s.SetHeader(QString(), QString(), QString());
    s.SetFooter(QString(), QStringLiteral("- &P -"),
                GlobalSettings.PrintCompanyName ? GlobalSettings.PrintCompanyNameBuf : QString());
    s.SetPrintTitleRows(QStringLiteral("$%1:$%2").arg(1).arg(5));
    s.SetPrintArea(XlsCellRefAbs(cLevel, 0) + u':' + XlsCellRefAbs(cBiko, 0));
    // One width for each column from cKey to cBiko; index c belongs to column c + 1. The key
    // column gets width 0 and is hidden below as well.
    static const double widths[] = {0, 2, 14, 16, 16, 16, 18, 20, 8, 13, 13, 13, 24};
    for (int c = 0; c < int(std::size(widths)); ++c)
        s.SetColumnWidth(c + 1, widths[c]);
    w.Span(cKey, 1, cKey, 1)->SetColumnsHidden(true);
    // Row 6 is the first block row, so the title and headings in rows 1 to 5 stay in view. The
    // print titles above cover the same five rows.
    w.At(cKey, 6)->FreezePanes();
}

void TInputSheetWriter::WriteHead() const
{
    w.Sheet().SetRowHeight(1, 22.5);
    w.At(cLevel, 1)->SetText(QString::fromUtf16(kInputSheetName));
    TXlsCellMethod *title = w.Span(cLevel, 1, cBiko, 1);
    title->SetFontSize(14);
    title->SetHAlign(Code(b.HAlignCenterAcrossSelection()));
    // Always text: a design name may begin with "=".
    w.At(cLevel, 2)->SetText(QStringLiteral("設計書名：") + m_sheet.KojiName);
    // In column order, from cKey to cBiko. FindInputHeaderRow looks for the same texts, so a
    // heading changed here alone would make written sheets unreadable.
    static const char16_t *const heads[] = {u"コード",     u"L",      u"工 事", u"工 種", u"種 別",
                                            u"細 別",      u"内 訳",  u"規 格", u"単位",  u"契約高",
                                            u"合計出来高", u"差引残", u"備　考"};
    for (int c = 0; c < int(std::size(heads)); ++c)
        w.At(c + 1, 5)->SetText(QString::fromUtf16(heads[c]));
    w.Span(cLevel, 5, cBiko, 5)->SetHAlign(Code(b.HAlignCenter()));
    w.Span(cLevel, 5, cBiko, 5)->SetBorderTop(m_medium, -1);
    w.At(cLevel, 5)->SetBorderLeft(m_medium, -1);
    for (int c = cKoji; c <= cBiko; ++c)
        w.At(c, 5)->SetBorderLeft(m_hair, -1);
    w.At(cBiko, 5)->SetBorderRight(m_medium, -1);
}

// Draws the frame of a three-row block and merges each visible column over its rows, so values
// belong in row r. The top line set here is a hairline that WriteBlock may replace with a heavier
// one, which is why the frame comes first.
void TInputSheetWriter::FrameBlock(int r, bool uchi) const
{
    const int last = r + 2;
    w.Span(cLevel, r, cBiko, r)->SetBorderTop(m_hair, -1);
    w.Span(cLevel, r, cLevel, last)->SetBorderLeft(m_medium, -1);
    for (int c = cKoji; c <= cBiko; ++c)
        w.Span(c, r, c, last)->SetBorderLeft(m_hair, -1);
    w.Span(cBiko, r, cBiko, last)->SetBorderRight(m_medium, -1);
    w.Span(cLevel, last, cBiko, last)->SetBorderBottom(m_hair, -1);
    w.Span(cLevel, r, cBiko, last)->SetBackColor(Code(b.ColorLightTurquoise()));
    for (int c = cLevel; c <= cBiko; ++c)
        w.Span(c, r, c, last)->SetMerge(true);
    w.Span(cLevel, r, cTani, last)->SetWrapText(true);
    w.Span(cBiko, r, cBiko, last)->SetWrapText(true);
    w.Span(cLevel, r, cZan, last)->SetVAlign(Code(b.VAlignBottom()));
    w.Span(cBiko, r, cBiko, last)->SetVAlign(Code(b.VAlignTop()));
    // Unlocked cells are the ones that stay editable once WriteInputSheet protects the sheet, so
    // only the total of an uchi row can be typed.
    if (uchi) {
        TXlsCellMethod *input = w.Span(cDeki, r, cDeki, last);
        input->SetBackColor(Code(b.ColorWhite()));
        input->SetLocked(false);
        TXlsValidation rule;
        rule.Minimum = QStringLiteral("0");
        // The limit is a reference to the contract cell of the same block, not a copied number.
        // For the block at row 6 it points to column J, row 6. MatchInputEntries tests the limit
        // again on reading.
        rule.Maximum = u'=' + XlsCellRefAbs(cKeiyaku, r);
        rule.InputTitle = QStringLiteral("合計出来高");
        rule.InputMessage = QStringLiteral("契約高以内で入力してください。");
        rule.ErrorTitle = QStringLiteral("入力数量エラー");
        rule.ErrorMessage = QStringLiteral("契約高を超えています。");
        w.At(cDeki, r)->SetValidation(rule);
    }
}

void TInputSheetWriter::Quantity(int col, int r, const TSBObj &o, Extended value,
                                 Extended maskValue) const
{
    TXlsCellMethod *cell = w.At(col, r);
    cell->SetNumberFormat(QuantityMask(o, maskValue));
    cell->SetDouble(value);
}

// Fills the block that starts at row r from the sheet row at index, whose Obj must not be null;
// WriteInputSheet skips rows without one.
void TInputSheetWriter::WriteBlock(int r, int index)
{
    const TSBObj &o = *m_sheet.Rows()[size_t(index)].Obj;
    const bool uchi = o.Level == kUchiLevel;
    FrameBlock(r, uchi);
    // A heavy line goes above every level 3 block, and above a level 1, 2 or 4 block that is not
    // the first under its parent. For levels 1, 2, 3, 4, 4 the counters end at 1, 1, 1, 2, so the
    // level 3 block and the second level 4 block get it. Counting a level clears the deeper ones,
    // so the next level 4 block under a new level 3 starts at 1 again.
    if (!uchi && o.Level >= 1 && o.Level <= 4) {
        const int counter = ++m_counters[size_t(o.Level)];
        for (int l = o.Level + 1; l <= 4; ++l)
            m_counters[size_t(l)] = 0;
        if (counter > 1 || o.Level == 3)
            w.Span(cLevel, r, cBiko, r)->SetBorderTop(m_medium, -1);
    }
    // The reader takes item number, level, code and quantity from this cell, not from the visible
    // ones.
    w.At(cKey, r)->SetText(InputKeyLine(o));
    // The number shown for an uchi row is a fixed 6. Reading is unaffected, because the level
    // comes from the key line and this cell only helps to tell a used block from a blank one.
    w.At(cLevel, r)->SetDouble(uchi ? 6 : o.Level);
    if (o.Level >= 1 && o.Level <= kUchiLevel)
        w.At(o.Level + 2, r)->SetText(o.Name);
    w.At(cKika, r)->SetText(o.Kika);
    w.At(cTani, r)->SetText(m_sheet.UnitText(index));
    const QString remark = m_sheet.RemarkText(index);
    w.At(cBiko, r)->SetText(remark.isEmpty() ? QStringLiteral(" ") : remark);
    // Rounded by the row's own kind and digits, the same way MatchInputEntries works out the limit
    // for a typed total.
    const Extended contract =
        RoundValue(o.KeiyakuKind, o.KeiyakuKeta, StrToFloatSafe(o.KeiyakuText));
    // Rows above the uchi level show a contract quantity only; they get neither a total nor a
    // balance.
    if (!uchi) {
        Quantity(cKeiyaku, r, o, contract, contract);
        return;
    }
    if (!o.KeiyakuText.isEmpty())
        Quantity(cKeiyaku, r, o, contract, contract);
    const Extended deki = StrToFloatSafe(o.DekiText);
    if (!o.DekiText.isEmpty())
        Quantity(cDeki, r, o, deki, deki);
    // The balance is written even when the total is blank, so it follows what is typed later. The
    // second argument is the result worked out here: contract 100 and total 30 give "70", and an
    // empty contract counts as 0, giving "-30".
    TXlsCellMethod *zan = w.At(cZan, r);
    zan->SetNumberFormat(QuantityMask(o, deki));
    zan->SetFormula(
        QStringLiteral("%1-%2").arg(XlsCellRefAbs(cKeiyaku, r), XlsCellRefAbs(cDeki, r)),
        Decimal8((o.KeiyakuText.isEmpty() ? 0 : contract) - deki));
}

// The texts of a sheet cell; numbers as "0.########".
QString NumberText(TXlsBook &book, int col, int row)
{
    const QString text = book.GetSheets()->GetCells()->Cells(col, row)->GetText().trimmed();
    if (text.isEmpty())
        return text;
    // Text that is not a number is handed back unchanged rather than dropped, so that
    // MatchInputEntries can refuse the entry. "1,234.50" becomes "1234.5".
    Extended value = 0;
    return TryGroupedToFloat(text, value) ? Decimal8(value) : text;
}

QString CellText(TXlsBook &book, int col, int row)
{
    // Columns count from 1; -1 marks a heading not found, and such a column reads as empty.
    return col > 0 ? book.GetSheets()->GetCells()->Cells(col, row)->GetText() : QString();
}

QString FileOnly(const QString &fileName)
{
    return QFileInfo(fileName).fileName();
}

} // namespace

// The built-in default serves both when the options key cannot be opened and as the default for
// the value itself.
QString InputSheetPassword()
{
    TRegistryEx reg;
    if (!reg.OpenKeyReadOnly(OptionsKeyPath()))
        return QStringLiteral("KESTR");
    return reg.ReadStringDef(QStringLiteral("InputSheetPassword"), QStringLiteral("KESTR"));
}

// Field order is item number, level, code, quantity, and ReadInputSheetRows reads the fields by
// these positions. Item 12 at level 4 with code A1 and quantity 2.50 yields the fields 12, 4, A1
// and 2.5.
QString InputKeyLine(const TSBObj &row)
{
    TCSVList csv;
    csv.WriteString(0, QString::number(row.ItemNo));
    csv.WriteString(1, QString::number(row.Level));
    csv.WriteString(2, row.Code);
    csv.WriteString(3, Decimal8(row.Quantity));
    return csv.GetCSVText();
}

QString QuantityMask(const TSBObj &row, Extended value)
{
    return FormatRoundValue(row.KeiyakuKind, row.KeiyakuKeta, kFmtAlign | kFmtSheetMask, value,
                            QStringLiteral("#,##0"), 3);
}

// The suffix goes through the replacement too. Changed is set on every call, so the caller can
// tell whether the proposed name still equals the plain one.
QString ProposedBookName(const QString &kojiName, const QString &suffix, bool &changed)
{
    const QString plain = kojiName + suffix;
    const QString name = ToFullWidthChars(plain, QString::fromUtf16(kBadFileNameChars));
    changed = name != plain;
    return name;
}

void WriteInputSheet(TXlsBook &book, const TDekidakaSheet &sheet, IXlsProgress *progress)
{
    TXlsSheet *sheets = book.GetSheets();
    if (!sheets)
        throw EXlsBookError(QString::fromUtf16(kBookSelectError));
    const QString name = QString::fromUtf16(kInputSheetName);
    // A sheet of that name already in the book is written over; a new one is added only when there
    // is none.
    if (sheets->IndexOfSheet(name) < 0)
        sheets->AddSheet(name, -1);
    sheets->SelectSheet(name);
    if (progress) {
        progress->SetMin(0);
        progress->SetMax(100);
    }
    TInputSheetWriter writer(book, sheet);
    writer.SetupSheet();
    writer.WriteHead();
    int r = 6;
    const int count = int(sheet.Rows().size());
    for (int i = 0; i < count; ++i) {
        if (progress) {
            // Counts the current row as done: the first of 8 rows gives 12.5, rounded to 13, and
            // the last one gives 100.
            progress->SetPosition(int(std::lround((i + 1) * 100.0 / count)));
            // Stopping ends only the block loop. The rows written so far still get their closing
            // line, and the sheet is still protected.
            if (progress->Aborted())
                break;
        }
        // Such a row takes no space: r moves on only after a block is written, so the blocks stay
        // three rows apart without gaps.
        if (!sheet.Rows()[size_t(i)].Obj)
            continue;
        writer.WriteBlock(r, i);
        r += 3;
    }
    writer.CloseRows(r);
    sheets->GetCells()->Cells(cKoji, 6)->Select();
    // Protection comes after all cells are written, and before the loop below, which selects other
    // sheets.
    sheets->Method()->Protect(InputSheetPassword(), 0);
    // Runs from the last sheet to the first, so that the first sheet is normally the one left
    // selected.
    for (int i = sheets->GetSheetCount() - 1; i >= 0; --i)
        if (const QString n = sheets->SheetNameAt(i); !n.isEmpty())
            if (TXlsSheetMethod *s = sheets->SelectSheet(n))
                s->Recalculate();
}

// Looks through rows 1 to 6 and columns 1 to 16 for cells containing the headings. Cols gets their
// columns in heading order, and row the row where the set became complete. For a sheet written
// here that is row 5, with columns 1 to 13. On failure row is left untouched, while cols may be
// partly filled.
bool FindInputHeaderRow(TXlsBook &book, TInputColumns &cols, int &row)
{
    static const char16_t *const heads[] = {u"コード",     u"L",      u"工 事", u"工 種", u"種 別",
                                            u"細 別",      u"内 訳",  u"規 格", u"単位",  u"契約高",
                                            u"合計出来高", u"差引残", u"備　考"};
    cols.fill(-1);
    for (int r = 1; r <= 6; ++r) {
        for (size_t h = 0; h < cols.size(); ++h)
            for (int c = 1; c <= 16; ++c)
                if (CellText(book, c, r).contains(QString::fromUtf16(heads[h]))) {
                    // The leftmost match in a row counts. Matches carry over to the next row,
                    // where a new match replaces them, so an "L" in the design name of row 2 gives
                    // way to the real heading in row 5.
                    cols[h] = c;
                    break;
                }
        if (std::all_of(cols.begin(), cols.end(), [](int c) { return c >= 0; })) {
            row = r;
            return true;
        }
    }
    return false;
}

// Appends an entry to list for each used block below the heading row. The answer is false when an
// item number and level occur twice or when no entry was read; the list may hold entries even
// then.
bool ReadInputSheetRows(TXlsBook &book, const TDekidakaSheet &sheet, const TInputColumns &cols,
                        int row, TSBLst &list)
{
    // Positions in cols, in the order of the headings. The name columns between hKoji and hKika
    // are reached through the level instead.
    enum { hKey, hLevel, hKoji, hKika = 7, hTani, hKeiyaku, hDeki, hZan, hBiko };
    bool ok = true;
    int blank = 0;
    TCSVList csv;
    for (int r = row + 1;; r += 3) {
        const QString key = CellText(book, cols[hKey], r);
        const QString level = CellText(book, cols[hLevel], r);
        const QString remark = TrimRemark(CellText(book, cols[hBiko], r));
        const QString deki = NumberText(book, cols[hDeki], r);
        if (key.isEmpty() && level.isEmpty() && deki.isEmpty() && remark.isEmpty()) {
            // The sheet carries no row count, so the eleventh blank block in a row ends the
            // reading. Up to ten may lie between used blocks, as any used block starts the count
            // again.
            if (++blank > 10)
                break;
            continue;
        }
        blank = 0;
        csv.SetCSVText(key);
        const qint32 itemNo = StrToIntSafe(csv.ReadString(0, QString()));
        const qint32 lvl = StrToIntSafe(csv.ReadString(1, QString()));
        // A repeated key spoils the result, but the remaining blocks are still read.
        if (list.FindEntry(itemNo, lvl)) {
            ok = false;
            continue;
        }
        TSBObj &e = list.AddEntry(false);
        e.ItemNo = itemNo;
        e.Level = lvl;
        e.Code = csv.ReadString(2, QString());
        e.Quantity = StrToFloatSafe(csv.ReadString(3, QString()));
        e.QuantityText = Decimal8(e.Quantity);
        const int nameCol = cols[hLevel] + lvl;
        e.Name = lvl >= 1 && lvl <= kUchiLevel ? CellText(book, nameCol, r) : QString();
        e.Kika = CellText(book, cols[hKika], r);
        e.KeiyakuText = NumberText(book, cols[hKeiyaku], r);
        e.DekiText = deki;
        e.Biko = remark;
        // The remark cell of a level 4 row can carry the caption of its numbered uchi sheet on a
        // line of its own. It is taken out here, or storing the remark would make it part of the
        // row's text.
        if (lvl == 4)
            if (const TUchiSBItem *item = sheet.Numbering().UchiSBList.Find(itemNo);
                item && item->UchiNo > 0)
                e.Biko.remove(UchiSheetCaption(*item) + u'\n');
    }
    return ok && list.Count() > 0;
}

// Raises EXlsBookError when the book or the input sheet cannot be selected; a wrong layout or a
// mismatch is reported to the user and answers false. True means that the sheet matched, even if
// the user then declined the import.
bool ReadInputSheet(const QString &fileName, TXlsBook &book, TDekidakaSheet &sheet)
{
    TXlsSheet *sheets = book.GetSheets();
    if (!sheets)
        throw EXlsBookError(QString::fromUtf16(kBookSelectError));
    sheets->LoadSheetNames();
    if (!sheets->SelectSheet(QString::fromUtf16(kInputSheetName)))
        throw EXlsBookError(QString::fromUtf16(kSheetSelectError));
    TInputColumns cols;
    int row = 0;
    if (!FindInputHeaderRow(book, cols, row)) {
        ShowWarning(
            QStringLiteral("\"%1\" は出来高入力シートではありません。").arg(FileOnly(fileName)));
        return false;
    }
    TSBLst list;
    // The check-only pass comes before the question, so the user is asked only about a sheet that
    // can be taken over. The second call matches afresh and then stores.
    if (ReadInputSheetRows(book, sheet, cols, row, list) && sheet.MatchInputEntries(true, list)) {
        if (AskYesNo(QStringLiteral("\"%1\" から合計出来高を取り込みます、よろしいですか？")
                         .arg(FileOnly(fileName))) == MsgAnswer::Yes)
            sheet.MatchInputEntries(false, list);
        return true;
    }
    ShowError(QStringLiteral("\"%1\" から合計出来高の取り込みに失敗しました。\r\n"
                             "設計書の内容が一致するか確認ください。")
                  .arg(FileOnly(fileName)));
    return false;
}

// ---------------------------------------------------------------- matching

bool TDekidakaSheet::MatchInputEntries(bool checkOnly, TSBLst &list)
{
    // The same list goes through here twice; marks left by the check would make every entry look
    // already claimed.
    for (int i = 0; i < list.Count(); ++i)
        list[i].Matched = 0;
    // The rows as the table stands: a typed total must stay within its contract quantity, as
    // an entry in the grid must.
    std::map<TSBKey, const TSBObj *> shown;
    for (const TDekidakaRow &r : m_rows)
        shown[SBKey(*r.Obj)] = r.Obj;
    // Decides whether a total is acceptable. An empty one is, while a non-number or a negative
    // value is not. For a row on display the total may not exceed the rounded contract: with 100,
    // a total of 100.5 is refused. A row not on display passes only if it is not an uchi row.
    const auto takes = [&](const TSBObj &entry) {
        if (entry.DekiText.isEmpty())
            return true;
        Extended value = 0;
        if (!TryGroupedToFloat(entry.DekiText, value) || value < -kFloatTolerance)
            return false;
        const auto it = shown.find(SBKey(entry));
        if (it == shown.end())
            return entry.Level != kUchiLevel;
        const TSBObj &o = *it->second;
        const Extended limit =
            RoundValue(o.KeiyakuKind, o.KeiyakuKeta, StrToFloatSafe(o.KeiyakuText));
        return value - limit <= kFloatTolerance;
    };
    const auto match = [&](TSBObj *entry, const QString &code, const QString &name,
                           const QString &kika, Extended quantity) {
        if (!entry)
            return false;
        // A 細別 of a general 種別 whose sheet gives no answer shows no quantity.
        const auto it = shown.find(SBKey(*entry));
        // Lets a zero quantity pass although the record holds another number, provided the table
        // on display shows zero too. With entry 0, display 0 and record 3 the row matches; with
        // entry 2 and record 3 it does not.
        const bool unanswered = entry->Level != kUchiLevel && it != shown.end() &&
                                Decimal8(it->second->Quantity) == Decimal8(entry->Quantity) &&
                                FloatIsZero(entry->Quantity);
        if (entry->Matched || entry->Code != code || entry->Name != name || entry->Kika != kika ||
            (Decimal8(entry->Quantity) != Decimal8(quantity) && !unanswered) || !takes(*entry))
            return false;
        // The mark makes a second record with the same key fail, and shows the final loop which
        // entries were found.
        entry->Matched = 1;
        return true;
    };
    // These point into list, which must not grow or shrink until the storing below is done.
    std::vector<const TSBObj *> treeHits, uchiHits;
    {
        TPooledTable<TTblTRW> tree(Tool(), std::nullopt, true);
        tree->SelectIndex(0);
        for (tree->First(); !tree->Eof(); tree->Next()) {
            tree->ReadRecord();
            if (tree->GetInteger(trwSENTAKUSIGN) != 1)
                continue;
            TSBObj *entry =
                list.FindEntry(tree->GetInteger(trwTREENO), tree->GetInteger(trwTREELEVEL));
            if (!entry)
                continue;
            if (!match(entry, tree->GetString(trwMSYOCODE), tree->GetString(trwMSYONAME),
                       tree->GetString(trwMSYOKIKA), tree->GetFloat(trwKONKCALCNUM)))
                return false;
            treeHits.push_back(entry);
        }
    }
    {
        TPooledTable<TTblTLW> rows(Tool(), std::nullopt, true);
        rows->SelectIndex(0);
        TXMLTag doc;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            rows->ReadRecord();
            if (rows->GetInteger(tlwSENTAKUSIGN) != 1)
                continue;
            // Levels in this table are one higher than in the list: a record at level 6 is looked
            // up at level 5.
            TSBObj *entry = list.FindEntry(rows->GetInteger(tlwTANSLISTNO),
                                           rows->GetInteger(tlwTANSLISTLEVEL) - 1);
            if (!entry)
                continue;
            doc.SetTagText(rows->GetString(tlwTANSLISTSANSIKI));
            TXMLNode *calc = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")});
            // Without the calculation node the code is empty, so only an entry with an empty code
            // can match.
            const QString code = calc ? doc.ReadString(calc, QStringLiteral("%zcd")) : QString();
            // A row without an answer has no quantity, as the table shows it.
            const Extended quantity = rows->GetString(tlwTANSLISTANSWER).trimmed().isEmpty()
                                          ? 0
                                          : rows->GetFloat(tlwTANSLISTNUM1);
            if (!match(entry, code, rows->GetString(tlwTANSLISTNAME),
                       rows->GetString(tlwTANSLISTKIKA), quantity))

                return false;
            uchiHits.push_back(entry);
        }
    }
    // An entry still unmarked has no selected record in either table, so the sheet does not fit
    // this design.
    for (int i = 0; i < list.Count(); ++i)
        if (!list[i].Matched)
            return false;
    if (checkOnly)
        return true;
    // Stored only once the whole sheet matched: a failure leaves the work as it was.
    for (const auto *hits : {&treeHits, &uchiHits})
        for (const TSBObj *entry : *hits)
            EditRecord(*entry, [&](TMyTbl &t, bool uchi) {
                // The sheet carries the totals of the 内訳 rows only: a tree row keeps its own.
                if (uchi)
                    StoreDeki(t, true, entry->DekiText);
                // Remarks are stored for both kinds of row, including an empty one, which clears
                // the stored text.
                t.SetString(uchi ? tlwTANSLISTTEKIYO : trwTEKIYO, entry->Biko);
            });
    return true;
}

} // namespace zq::progress
