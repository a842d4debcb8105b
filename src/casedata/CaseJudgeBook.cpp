/*
 * Writes the comparison sheet: the design goes on the left, and the case data goes on the right,
 * each reference column standing G columns after its design column. WriteJSimSheet drives one
 * TJSimWriter in a fixed order, with Header returning the row below which Rows starts. For each
 * tree entry, Entry writes the whole design side first, then Candidates and ReferenceGroup fill
 * the right side and colour the differences. Texts and numbers pass through the overridden PutText
 * and PutNumber, which also record them in m_cells. The comparison reads those records, not the
 * sheet, so a cell must be put before it can be compared.
 */
#include "casedata/CaseJudgeBook.h"

#include "casedata/CaseCheckBook.h"
#include "casedata/CaseSimilarity.h"
#include "costcalc/productivity/WordSimilarity.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/IniFile.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/ZQResource.h"
#include "output/XlsCellList.h"
#include "output/XlsCtrl.h"

#include <cmath>

namespace zq {

namespace {

constexpr int kReferenceGroupFill = CheckRgb(255, 255, 0);
constexpr int kBuiltInDiffColor = CheckRgb(255, 50, 50);

// Always formats with a decimal point, so cutting zeros stops there and whole numbers keep theirs:
// 100 becomes "100.00000000", then "100.", then "100", and 12.5 ends as "12.5".
QString NumberText(Extended value)
{
    QString text = QString::number(double(value), 'f', 8);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

class TJSimWriter : public TCheckSheetWriter
{
public:
    TJSimWriter(TXlsBook &book, TJAT_WorkItem &work, const TJSimBookOptions &options)
        : TCheckSheetWriter(book)
        , m_work(work)
        , m_options(options)
        , G(options.ShowRate ? 11 : 10)
        , C(15 - G)
        , R(16 - G)
    {
    }
    void Setup();
    int Header();
    void Rows(int header, IXlsProgress *progress);

protected:
    void PutText(int col, int row, const QString &text) override;
    void PutNumber(int col, int row, Extended value, const QString &mask) override;

private:
    void Register(int col, int row, const QString &text);
    QString Registered(int col, int row);
    void FormatReferenceRow(int row, int kind);
    // A reference row at U: formatted on the right, and on the left too below the design side.
    void ReferenceRow(int u, int r, int kind);
    void MarkDifference(int col, int row);
    bool SameCodeKey(int col, int row);
    // Entry, Candidates and ReferenceGroup take and return the last row in use, not the next free
    // one, so they step forward before writing. R is the last row of the design side and U that of
    // the reference side.
    int Entry(int r, TJTR_WorkItem &e);
    int Candidates(int r, int u, TJTR_WorkItem &e, TL6RowList &codes, int k);
    int ReferenceGroup(int r, int u, const TJSim_JTRItem &c, TJSLItem &s, TL6RowList &codes);

    TJAT_WorkItem &m_work;
    TJSimBookOptions m_options;
    // G is the distance from a design column to its reference column. C and R are set so that G +
    // C is 15 and G + R is 16 in either layout; without rates G is 10, so G + R falls on the first
    // reference column, G + 6. C and R are computed from G, so G must stay declared before them.
    const int G, C, R;
    xlscells::TXlsCellList m_cells;
};

// Keeps one record per cell: a second put to the same place replaces the text instead of adding
// another record.
void TJSimWriter::Register(int col, int row, const QString &text)
{
    xlscells::TXlsCell *cell = m_cells.FindAt(col, row, true);
    if (!cell) {
        cell = m_cells.AddCell(false);
        cell->Col = col;
        cell->Row = row;
    }
    cell->Text = text;
}

// A cell that was never put reads as empty text, so it compares the same as one put with an empty
// text.
QString TJSimWriter::Registered(int col, int row)
{
    const xlscells::TXlsCell *cell = m_cells.FindAt(col, row, true);
    return cell ? cell->Text : QString();
}

void TJSimWriter::PutText(int col, int row, const QString &text)
{
    Register(col, row, text);
    TCheckSheetWriter::PutText(col, row, text);
}

// The record holds the value with up to eight decimals, not the form the mask shows, so the
// comparison works on the number itself.
void TJSimWriter::PutNumber(int col, int row, Extended value, const QString &mask)
{
    Register(col, row, NumberText(value));
    TCheckSheetWriter::PutNumber(col, row, value, mask);
}

void TJSimWriter::Setup()
{
    SetupSheet();
    const double widths[] = {12, 14, 6, 36, 4, 40, 12, 12};
    for (int i = 0; i < 8; ++i)
        w.Sheet().SetColumnWidth(G + 6 + i, widths[i]);
}

int TJSimWriter::Header()
{
    int row = 0;
    // Each call takes one new row, sets its height and returns its number; a call whose result is
    // dropped leaves a blank row.
    const auto next = [&] {
        w.Sheet().SetRowHeight(++row, kCheckRowHeight);
        return row;
    };
    PutText(1, next(), QString::fromUtf16(kCheckSheetName));
    if (m_work.RefJobs.Count() > 0) {
        PutText(1, next(), QStringLiteral("(参考業務)"));
        for (const TJGMItem *job : m_work.RefJobs) {
            if (TrimChars(job->VGYOUMUNAME, kBlanks).isEmpty())
                continue;
            QString name = job->VGYOUMUNAME;
            // Line breaks inside a job name are removed so that it stays on its single row.
            name.remove(u'\r').remove(u'\n');
            PutText(2, next(), CircledNumber(job->RefNo) + name);
        }
    }
    next();
    const int title = next();
    PutText(1, title,
            m_work.Name +
                LCMapStr(QString::asprintf("(第%d回)", int(m_work.Revision)), kMapFullWidth));
    PutText(G + C, title, QStringLiteral("※事例データによる類似判定結果"));

    const int h = next();
    DesignHeader(h);
    TXlsBook &b = w.Book();
    const int thin = w.Thin();
    PutText(G + C, h, QStringLiteral("照査確認"));
    if (m_options.ShowRate)
        PutText(G + R, h, QStringLiteral("類似率"));
    PutText(G + 6, h, QStringLiteral("参　考　規　格"));
    PutText(G + 12, h, QStringLiteral("数 量"));
    PutText(G + 13, h, QStringLiteral("単 位"));
    w.Span(G + 6, h, G + 11, h)->SetMerge(true);
    w.Span(G + C, h, G + 11, h)->SetHAlign(Code(b.HAlignCenterAcrossSelection()));
    w.Span(G + 12, h, G + 13, h)->SetHAlign(Code(b.HAlignCenter()));
    TXlsCellMethod *right = w.Span(G + C, h, G + 13, h);
    right->SetVAlign(Code(b.VAlignBottom()));
    right->SetBorderTop(thin, -1);
    right->SetBorderBottom(thin, -1);
    right->SetBackRGB(kCheckHeadFill);
    // Columns G + 7 to G + 11 get no left border because they lie inside the merged heading that
    // starts at G + 6.
    for (int col = G + C; col <= G + 13; ++col)
        if (col <= G + 6 || col >= G + 12)
            w.At(col, h)->SetBorderLeft(thin, -1);
    w.At(G + 13, h)->SetBorderRight(thin, -1);
    return h;
}

// Kind 5 is the head row of a group. Its thin lines and fill are set last because they replace the
// hairline that ordinary rows keep at the bottom.
void TJSimWriter::FormatReferenceRow(int row, int kind)
{
    TXlsBook &b = w.Book();
    const int thin = w.Thin();
    TXlsCellMethod *all = w.Span(G + 6, row, G + 13, row);
    all->SetVAlign(Code(b.VAlignBottom()));
    all->SetBorderBottom(w.Hair(), -1);
    for (int col : {G + 6, G + 8, G + 12, G + 13})
        w.At(col, row)->SetBorderLeft(thin, -1);
    w.At(G + 13, row)->SetBorderRight(thin, -1);
    if (kind == 5) {
        all->SetBackRGB(kReferenceGroupFill);
        all->SetBorderTop(thin, -1);
        all->SetBorderBottom(thin, -1);
    }
}

void TJSimWriter::ReferenceRow(int u, int r, int kind)
{
    FormatReferenceRow(u, kind);
    if (u > r)
        FormatPriceRow(u, kind);
}

// Col is the design column. A similarity of 100 or more counts as equal; otherwise each side is
// coloured only where it has text, so a value facing an empty cell is coloured alone. Both sides
// of the row must have been put before the call.
void TJSimWriter::MarkDifference(int col, int row)
{
    const QString mine = Registered(col, row), theirs = Registered(col + G, row);
    if (WordTextSimilarity(kSimEditDistance, mine, theirs) >= 100)
        return;
    if (!mine.isEmpty())
        Fill(col, row, col, row, m_options.DiffColor);
    if (!theirs.isEmpty())
        Fill(col + G, row, col + G, row, m_options.DiffColor);
}

// Compares the codes after reducing them to their keys, so two codes written differently still
// agree when their keys do.
bool TJSimWriter::SameCodeKey(int col, int row)
{
    return SimCodeKey(Registered(col, row)) == SimCodeKey(Registered(col + G, row));
}

void TJSimWriter::Rows(int header, IXlsProgress *progress)
{
    if (progress) {
        progress->SetMin(0);
        progress->SetMax(100);
    }
    w.At(1, header + 1)->FreezePanes();
    // Each entry starts below the longer side of the one before, so the order of the list is the
    // order on the sheet.
    m_work.Trees.SortByDisplayOrder();
    int r = header;
    const int count = m_work.Trees.Count();
    for (int i = 0; i < count; ++i) {
        // The percentage is cut to a whole number and passed on only when it changes: three
        // entries give 0, 33 and 66. An empty list never reaches the division.
        const int percent = int(std::trunc(i * 100.0 / count));
        if (progress && percent != progress->GetPosition())
            progress->SetPosition(percent);
        r = Entry(r, *m_work.Trees[i]);
    }
    BottomLine(r, 1, kCheckLastCol);
    DeleteSheetsNamedSheet();
    if (progress)
        progress->SetStepPosition(progress->GetStepPosition() + 1);
}

int TJSimWriter::Entry(int r, TJTR_WorkItem &e)
{
    FormatDesignRow(++r, e.Level);
    PutItem(r, e.Level, e.Name, e.Spec, e.DispQty, e.RoundMethod, e.RoundDigits, e.Unit);
    const TCheckListChoices &put = m_options.Choices;
    if (put.PutL4Jkn && e.Conditions)
        r = PutConditions(r, *e.Conditions, false, [this](int x) { FormatDesignRow(x, -1); });
    TL6RowList codes;
    // The reference side starts from the entry's row, or from its last condition row, so that its
    // first group can stand beside the first price group.
    const int u = r;
    int k = 0;
    for (TJSL_WorkItem *g : e.Sheets) {
        if (g->Rows.Count() == 0)
            continue;
        FormatPriceRow(++r, 5);
        PutGroupHead(r, g->UnitQty, g->RoundMethod, g->RoundDigits, e.Unit);
        for (TJTL_WorkItem *row : g->Rows) {
            // Counts the rows of all groups; Candidates uses it only to decide on the note about
            // absent case data.
            ++k;
            FormatPriceRow(++r, -1);
            const QString key = SimCodeKey(row->Code);
            // Remembers on which sheet row each level-6 code stands, so that ReferenceGroup can
            // place a case group beside it.
            if (row->Level == 6 && !codes.Find(key, r))
                codes.Add(key, r);
            PutText(6, r, CodeKindLabel(row->Level, row->Code));
            if (put.PutCode)
                PutText(7, r, row->Code);
            PutText(8, r, row->Name);
            PutNumber(12, r, RoundValue(row->RoundMethod, row->RoundDigits, row->Qty),
                      RoundMask(row->RoundDigits));
            PutText(13, r, row->Unit);
            if (put.PutL6Jkn && row->Conditions)
                r = PutConditions(r, *row->Conditions, true,
                                  [this](int x) { FormatPriceRow(x, -1); });
        }
        BottomLine(r, 6, kCheckLastCol);
    }
    // The entry is as tall as its longer side, and the next entry starts below that row.
    return std::max(r, Candidates(r, u, e, codes, k));
}

int TJSimWriter::Candidates(int r, int u, TJTR_WorkItem &e, TL6RowList &codes, int k)
{
    int t = 0;
    for (const auto &c : e.Candidates) {
        // Counted before the rate is tested, so the rows of a candidate that ends the loop still
        // keep the note below from appearing.
        for (const TJSLItem *s : c->JobTreeRow->Sheets)
            t += s->Rows.Count();
        // A PriceRate of 100 ends the list: neither this candidate nor those after it are written.
        if (c->PriceRate == 100)
            break;
        bool wrote = false;
        for (TJSLItem *s : c->JobTreeRow->Sheets) {
            if (s->Rows.Count() == 0)
                continue;
            u = ReferenceGroup(r, u, *c, *s, codes);
            wrote = true;
        }
        if (wrote)
            BottomLine(u, G + 6, G + 11);
    }
    // The note appears only for a level-4 entry that has design rows of its own while no candidate
    // looked at has a row.
    if (e.Level == 4 && t == 0 && k > 0)
        PutText(G + R, ++u, QStringLiteral("※参考となる事例データ(施工条件)はありません。"));
    return u;
}

int TJSimWriter::ReferenceGroup(int r, int u, const TJSim_JTRItem &c, TJSLItem &s,
                                TL6RowList &codes)
{
    const TCheckListChoices &put = m_options.Choices;
    // The group starts one row above the design row of its first code not yet matched.
    TL6RowItem *match = nullptr;
    // Looks through the design rows that share the key of the group's first code. Each one passed
    // is marked used, even when it is rejected for not lying below U, so a later group cannot take
    // it again.
    for (TL6RowItem *i = codes.FindFirst(SimCodeKey(s.Rows[0]->CCODE)); i; i = codes.FindNext()) {
        const bool free = !i->Used && i->Row > u;
        i->Used = true;
        if (free) {
            match = i;
            break;
        }
    }
    // Two rows back, because the head takes the next row and the first code the one after: a match
    // on row 20 gives 18, the head lands on 19 and the code on 20. Without a match the group goes
    // below both sides, so U 18 and R 25 put the head on 26.
    u = match ? match->Row - 2 : std::max(u, r);

    ReferenceRow(++u, r, 5);
    PutText(G + 6, u, QStringLiteral("代価表"));
    PutText(G + 8, u, QStringLiteral("名称"));
    PutText(G + 9, u, QStringLiteral("設問"));
    PutText(G + 11, u, QStringLiteral("回答"));
    PutNumber(G + 12, u, s.DTANISURYO, RoundMask(3));
    const QString unit = c.JobTreeRow->VTRLV4TANI;
    PutText(G + 13, u, TrimChars(unit, kBlanks).isEmpty() ? unit : unit + QStringLiteral("当り"));
    PutText(G + C, u, QStringLiteral("□確認") + CircledNumber(c.JudgedJob->Job->RefNo));
    if (m_options.ShowRate)
        PutText(G + R, u, QStringLiteral("[%1%]").arg(double(SimFullScore(c)), 0, 'f', 2));
    // Compares quantity and unit with whatever the design side has on this row, which is its group
    // head when the two groups are aligned.
    MarkDifference(12, u);
    MarkDifference(13, u);
    for (TJTLItem *row : s.Rows) {
        ReferenceRow(++u, r, -1);
        PutText(G + 6, u, CodeKindLabel(row->DTREELEVEL, row->CCODE));
        if (put.PutCode)
            PutText(G + 7, u, row->CCODE);
        PutText(G + 8, u, row->VNAME);
        PutNumber(G + 12, u, row->DKONKSURYO, RoundMask(3));
        PutText(G + 13, u, row->VTANI);
        // The code column is left uncoloured when the keys agree, even if the code texts differ.
        for (int col : {6, 7, 8, 12, 13})
            if (col != 7 || !SameCodeKey(col, u))
                MarkDifference(col, u);
        if (!put.PutL6Jkn || !row->Conditions)
            continue;
        TJknList &list = *row->Conditions;
        // Brings the answers to one question together; the test on the previous No below relies on
        // it to write each question only once.
        list.Sort();
        for (int m = 0; m < list.Count(); ++m) {
            const TJknItem &j = *list[m];
            ReferenceRow(++u, r, -1);
            if (m == 0)
                PutText(G + 6, u, QStringLiteral("(施工条件)"));
            if (m == 0 || list[m - 1]->No != j.No) {
                PutText(G + 8, u, QString::asprintf("J%.2d", int(j.No)));
                PutText(G + 9, u, j.Name);
                MarkDifference(8, u);
                MarkDifference(9, u);
            }
            PutText(G + 10, u, QStringLiteral("%1：").arg(j.AnswerNo));
            PutText(G + 11, u, j.Answer);
            // Nothing is put in the reference columns 12 and 13 of a condition row, so a design
            // quantity or unit standing beside it is coloured alone.
            for (int col : {10, 11, 12, 13})
                MarkDifference(col, u);
            Fill(G + 6, u, G + 11, u, kCheckConditionFill);
        }
    }
    return u;
}

} // namespace

QString CircledNumber(int n)
{
    static const QString circled = QStringLiteral("①②③④⑤⑥⑦⑧⑨⑩⑪⑫⑬⑭⑮⑯⑰⑱⑲⑳");
    return n >= 1 && n <= circled.size() ? circled.mid(n - 1, 1) : QString();
}

int GetColorBackDiffCell(bool useDefault)
{
    if (useDefault)
        return kBuiltInDiffColor;
    TRegistryEx reg(RegRoot::CurrentUser);
    if (!reg.OpenKeyReadOnly(OptionsKeyPath()))
        return kBuiltInDiffColor;
    const qint32 color = reg.ReadIntegerDef(QStringLiteral("ColorBackDiffCell"), -1);
    return color == -1 ? kBuiltInDiffColor : color;
}

// Only the value 1 turns the rates on; a missing entry reads as 0 and leaves them off.
bool ReadJSimShowRate()
{
    const TIniFile ini(GetIniFileName(GetSystemID()));
    return ini.ReadInteger(QStringLiteral("SETTING"), QStringLiteral("SEKJAPDSPRATE"), 0) == 1;
}

void WriteJSimSheet(TXlsBook &book, TJAT_WorkItem &work, const TJSimBookOptions &options,
                    IXlsProgress *progress)
{
    TJSimWriter writer(book, work, options);
    writer.Setup();
    const int header = writer.Header();
    writer.PrintTitles(header);
    writer.Rows(header, progress);
}

} // namespace zq
