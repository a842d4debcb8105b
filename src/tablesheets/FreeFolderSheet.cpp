/*
 * Keeps the free-form folder in the rows of a grid sheet and turns records into rows and back.
 * Each data row carries a TFreeFolderRowObj with its state and form document, while name and memo
 * live in the cells of columns 1 and 2. FillFolderSheet relies on OnRowCreate having attached such
 * an object to the rows it inserts. The state decides which cells take input and which rows
 * FolderRecordsToSave writes.
 */
#include "FreeFolderSheet.h"

#include "FreeFormFile.h"

#include "sheetgrid/CellObj.h"
#include "sheetgrid/FolderSheet.h"
#include "sheetgrid/Sheet.h"

namespace zq {

namespace {

TFreeFolderRowObj *AsFolderRow(TListAttachment *object)
{
    return dynamic_cast<TFreeFolderRowObj *>(object);
}

void SetRowTexts(TSheet &work, int row, const QString &name, const QString &memo)
{
    work.SetEntryText(1, row, name, false);
    work.SetEntryText(2, row, memo, false);
}

} // namespace

void TFreeFolderRows::OnRowCreate(TSheet &, std::unique_ptr<TListAttachment> &slot)
{
    slot = std::make_unique<TFreeFolderRowObj>();
}

void TFreeFolderRows::OnRowPaste(TSheet &, TListAttachment *source, TListAttachment *target,
                                 uint8_t &, int, int, int)
{
    TFreeFolderRowObj *to = AsFolderRow(target);
    const TFreeFolderRowObj *from = AsFolderRow(source);
    // Copying a row onto itself would clear its loaded name for nothing.
    if (!to || !from || to == from)
        return;
    to->State = from->State;
    to->Doc.CopyFrom(from->Doc);
    // The copy was not loaded from a record, so it must not claim the name of its source.
    to->LoadedName.clear();
}

TFreeFolderRowObj *FolderRowObject(TSheet &work, int row)
{
    if (row < work.FirstDataRow() || row > work.GetRowCount())
        return nullptr;
    return AsFolderRow(work.GetRowRecord(row, 1)->Object.get());
}

void LayoutFolderSheet(TSheet &work)
{
    LayoutFolderColumns(work, true);
    ProtectFolderRows(work);
}

void FillFolderSheet(TSheet &work, const std::vector<TFreeFolderRecord> &records)
{
    for (const TFreeFolderRecord &r : records) {
        // Inserting at the last row pushes the empty row down, so the records keep their order
        // above it.
        const int row = work.GetRowCount();
        work.InsertRow(row, false);
        TFreeFolderRowObj *obj = FolderRowObject(work, row);
        if (!obj)
            continue;
        obj->State = 1;
        obj->LoadedName = r.Name;
        ParseFreeFormText(r.Content, obj->Doc);
        SetRowTexts(work, row, r.Name, r.Tekiyo);
    }
    // Protection depends on State, so it is set again after the rows have become folder rows.
    ProtectFolderRows(work);
}

void ProtectFolderRows(TSheet &work)
{
    ProtectFolderCells(work, [&work](int row) {
        const TFreeFolderRowObj *obj = FolderRowObject(work, row);
        return obj && obj->State == 1;
    });
}

QString FolderRowName(TSheet &work, int row)
{
    return work.CellForWrite(1, row)->Texts[0];
}

QString FolderRowMemo(TSheet &work, int row)
{
    return work.CellForWrite(2, row)->Texts[0];
}

std::vector<TFreeFolderRow> FolderRowNames(TSheet &work)
{
    std::vector<TFreeFolderRow> rows;
    for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r) {
        const TFreeFolderRowObj *obj = FolderRowObject(work, r);
        // Rows that are no folder rows are listed too, which keeps the index equal to the distance
        // from the first data row.
        rows.push_back({obj && obj->State != 0, FolderRowName(work, r)});
    }
    return rows;
}

std::vector<TFreeFolderRecord> FolderRecordsToSave(TSheet &work)
{
    std::vector<TFreeFolderRecord> records;
    for (int r = work.FirstDataRow(); r <= work.GetRowCount(); ++r) {
        TFreeFolderRowObj *obj = FolderRowObject(work, r);
        const QString name = FolderRowName(work, r);
        // A name of blanks alone counts as none, but a name that is kept is saved untrimmed.
        if (!obj || obj->State == 0 || name.trimmed().isEmpty())
            continue;
        // A document without a root, or with a root that has no children, is saved as empty
        // content instead of bare tags.
        const bool empty = !obj->Doc.FindRoot() || !obj->Doc.FindRoot()->FirstChild();
        records.push_back(
            {name, FolderRowMemo(work, r), empty ? QString() : obj->Doc.GetTagText()});
    }
    return records;
}

} // namespace zq
