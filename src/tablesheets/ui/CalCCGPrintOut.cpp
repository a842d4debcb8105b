/*
 * Prints the general table with its foot and page head prepared by the form. OutputBook readies
 * the foot before the base class writes the book, and MakeHeader writes the head into each copy on
 * the page. Guidance lines, when the book kind and the form allow them, stand at the right of the
 * head, with GuidanceBytes measuring the width they need.
 */
#include "tablesheets/ui/CalCCGPrintOut.h"

#include "output/PageHead.h"
#include "output/workbook/XlsBook.h"
#include "output/workbook/XlsConstants.h"
#include "sheetgrid/Sheet.h"
#include "tablesheets/CalXHead.h"
#include "tablesheets/ui/FrmCalCCG.h"

#include <algorithm>

namespace zq {

// ASCII and half-width katakana count one and the rest two, so one Latin letter, one half-width
// kana and one kanji give 1 + 1 + 2 = 4.
int GuidanceBytes(const QString &text)
{
    int bytes = 0;
    for (const QChar c : text)
        bytes += c.unicode() < 0x80 || (c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F) ? 1 : 2;
    return bytes;
}

TCalCCGPrintOut::TCalCCGPrintOut(TFrmCalCCG &form)
    : TDesignPrintOut(&form)
    , m_form(form)
{
}

void TCalCCGPrintOut::OutputBook(TXlsBook &book, TAXType &entry)
{
    m_form.PrepareFootForPrint();
    TDesignPrintOut::OutputBook(book, entry);
}

void TCalCCGPrintOut::MakeHeader(TPrnSheetInfo &info, TPageState &state)
{
    TPageHead page(info, state);
    const TCalXHead head = m_form.PrintHead();
    const int kind = info.Book->GetKind();
    const QStringList guidance =
        kind == xkAuto || kind == xkPrint ? m_form.PrintGuidanceLines() : QStringList();
    int longest = 0;
    for (const QString &line : guidance)
        longest = std::max(longest, GuidanceBytes(line));
    for (const TPageHead::TCopy &copy : page.Copies()) {
        page.Begin(copy);
        WriteCalXHeadLines(page, head);
        if (guidance.isEmpty())
            continue;
        const int lines = int(guidance.size());
        // The guidance ends on the head's last line and needs one line free above it: 5 guidance
        // lines on a head of 3 ask for 3 more.
        if (lines >= page.Lines())
            page.Skip(lines - page.Lines() + 1);
        // The lines end at the copy's right edge, as far left as they need and the block has
        // columns for.
        int col = copy.Right;
        Extended width = info.Body->GetColRecord(info.FirstCol + col - info.FirstOutCol, 0)->Size;
        // Columns are added leftwards until the longest line fits, but col stops at Left + 2 at
        // the latest.
        while (width < longest && col - copy.Left >= 3) {
            --col;
            width += info.Body->GetColRecord(info.FirstCol + col - info.FirstOutCol, 0)->Size;
        }
        // Suppression is lifted so the guidance is written in any case, and the previous state is
        // put back afterwards.
        const bool suppressed = info.Book->SetWriteSuppressed(false);
        for (int i = 0; i < lines; ++i)
            page.TextAt(col, page.Lines() - lines + i, guidance[i]);
        info.Book->SetWriteSuppressed(suppressed);
    }
    page.Finish();
}

} // namespace zq
