// Embedded standard tables: the item's rows in and out, and the links by cell position.
#include "CalXEmbed.h"

#include "calcsheets/CalcItem.h"
#include "formula/RPXls.h"
#include "sheetgrid/Book.h"

namespace zq {

namespace {

const QString kTotal = QStringLiteral("合計");

} // namespace

// Clears the target before reading, so the two arguments must be different buffers. The source's
// row index moves along with the loop, which is why Source is not const.
void CopyMemRows(TMyMem &source, TMyMem &target)
{
    target.Clear();
    for (int i = 0; i < source.Count(); ++i) {
        source.SetRowIndex(i);
        target.AddRow();
        source.CopyToMem(target);
    }
}

// A foot cell is stored with "合計" whatever its row, so the foot row itself is not kept;
// ResolveLinkPosition goes back to RowTotCur instead.
QString LinkPosition(const TCellObj *cell)
{
    if (!cell || !cell->Sheet || cell->IsDeleted())
        return QString();
    int col = 0, row = 0;
    cell->GetColRow(col, row);
    const QString letters = XlsColName(col);
    if (cell->Sheet->IsFoot())
        return letters + u'-' + kTotal;
    return letters + u'-' + XlsRowName(row);
}

TCellObj *ResolveLinkPosition(const QString &position, TSheet &work, TSheet &foot,
                              const TCalXRoles &roles)
{
    const qsizetype dash = position.indexOf(u'-');
    // Covers an empty text and one without a dash (index -1) as well as one with no column before
    // the dash (index 0).
    if (dash <= 0)
        return nullptr;
    const int col = XlsColOfRef(position.left(dash));
    const QString rowText = position.mid(dash + 1);
    if (rowText == kTotal)
        return foot.CellForWrite(col, roles.RowTotCur);
    return work.CellForWrite(col, XlsRowOfRef(rowText));
}

void RestoreLinks(TLnkCellList &sheetLinks, const TLnkCellList &stored, TSheet &work, TSheet &foot,
                  const TCalXRoles &roles)
{
    for (const auto &link : stored) {
        // These links are only renamed, never added: when the sheet has none of that kind, the
        // stored one is passed over.
        if (link->Kind >= 1 && link->Kind <= 4) {
            if (TLnkCellObj *own = sheetLinks.FindLink(link->Kind, QString()))
                own->Name = link->Name;
        } else if (link->Kind == 5) {
            sheetLinks.AddLink(5, link->Name,
                               ResolveLinkPosition(link->Position, work, foot, roles), link->Value,
                               link->SecondText, link->Position);
        }
    }
}

void StoreLinks(const TLnkCellList &sheetLinks, TLnkCellList &target)
{
    target.Clear();
    // The cell pointer is stored as null, so the position text alone ties a stored link to its
    // cell until RestoreLinks resolves it again.
    for (const auto &link : sheetLinks)
        target.AddLink(link->Kind, link->Name, nullptr,
                       TLnkCellList::GetLinkValue(link.get()).trimmed(), QString(),
                       LinkPosition(link->Cell));
}

void LoadEmbedded(const calcsheets::TCalcItem &item, const TCalXBuffers &buffers)
{
    // The cast is needed because CopyMemRows moves the row index of its source.
    auto &source = const_cast<calcsheets::TCalcItem &>(item);
    CopyMemRows(source.TreeRows, *buffers.Tree);
    CopyMemRows(source.SheetRow, *buffers.Sheet);
    CopyMemRows(source.CalcRows, *buffers.Calc);
}

void SaveEmbedded(calcsheets::TCalcItem &item, const TCalXBuffers &buffers,
                  const TLnkCellList &sheetLinks)
{
    CopyMemRows(*buffers.Tree, item.TreeRows);
    CopyMemRows(*buffers.Sheet, item.SheetRow);
    CopyMemRows(*buffers.Calc, item.CalcRows);
    item.UnitRows.Clear();
    StoreLinks(sheetLinks, item.Links);
    // Sorts the item's copy only, so the rows in the buffer keep the order they had.
    item.CalcRows.SortByOrder();
}

} // namespace zq
