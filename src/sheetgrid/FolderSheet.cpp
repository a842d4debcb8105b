/*
 * Lays out a two-column grid and sets the input protection of its data rows. The layout gives each
 * column its defaults, a fully protected heading cell in row 1 and a pattern cell in row 2.
 * Protection is a separate pass over the rows that exist when it runs.
 */
#include "FolderSheet.h"

#include "CellObj.h"
#include "Sheet.h"

#include <QString>

namespace zq {

void LayoutFolderColumns(TSheet &work, bool textRows)
{
    using namespace CellCode;
    const struct
    {
        QString Heading;
        Extended Width;
        int InputLength;
    } cols[] = {{QStringLiteral("名　　称"), 40, 40}, {QStringLiteral("摘　　要"), 30, 60}};
    for (int c = 1; c <= 2; ++c) {
        TListObj *rec = work.GetColRecord(c, 1);
        rec->Size = cols[c - 1].Width;
        TCellObj *def = rec->DefCell.get();
        def->DataType = DtText;
        def->HAlign = HaLeft;
        def->VAlign = VaBottom;
        TCellObj *head = work.CellForWrite(c, 1);
        head->HAlign = HaCenter;
        head->VAlign = VaCenter;
        head->DataType = DtText;
        head->Protect = PrAll;
        TCellObj *pattern = work.CellForWrite(c, 2);
        if (textRows)
            pattern->DataType = DtText;
        pattern->VAlign = VaBottom;
        pattern->InputLength = cols[c - 1].InputLength;
        // The wrap width repeats the second column's width of 30 from cols, so change the two
        // together.
        if (c == 2)
            pattern->WrapWidth = 30;
    }
    work.GetRowRecord(1, 1)->Size = 18;
    work.GetRowRecord(2, 1)->Size = 25;
    for (int c = 1; c <= 2; ++c)
        work.SetCellValue(c, 1, false, false, cols[c - 1].Heading, 0);
}

void ProtectFolderCells(TSheet &work, const std::function<bool(int row)> &inUse)
{
    // inUse is asked once per row and its answer is not kept, so run this again after entries are
    // added or removed.
    for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r) {
        const bool input = inUse(r);
        for (int c = 1; c <= 2; ++c)
            work.CellForWrite(c, r)->Protect = input ? 0 : CellCode::PrInput;
    }
}

} // namespace zq
