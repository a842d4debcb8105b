#pragma once
// The design's free-form folder as the rows of its grid sheet, without a window: one row object
// per grid row (an empty row, or a folder row with the name it was loaded with and its form
// document), the sheet's layout, the rows filled from the folder's records and the records a
// save writes.
#include "FreeFolderStore.h"
#include "FreeFormFolder.h"

#include "foundation/XMLTag.h"
#include "sheetgrid/SheetEvents.h"

#include <memory>
#include <vector>

namespace zq {

class TSheet;

struct TFreeFolderRowObj : TListAttachment
{
    uint8_t State = 0; // 0 an empty row, 1 a folder row
    QString LoadedName;
    TXMLTag Doc;
};

// The row objects of the folder sheet: made with each row, and a pasted or copied row takes the
// source's state and a copy of its document, without a loaded name.
class TFreeFolderRows : public ISheetEvents
{
public:
    void OnRowCreate(TSheet &sheet, std::unique_ptr<TListAttachment> &slot) override;
    void OnRowPaste(TSheet &sheet, TListAttachment *source, TListAttachment *target,
                    uint8_t &result, int pasteFlag, int cutFlag, int line) override;
};

// The row object of a data row; nil for a header row or a row without one.
TFreeFolderRowObj *FolderRowObject(TSheet &work, int row);

// The columns 名称 and 摘要 with their header and the pattern of the data rows.
void LayoutFolderSheet(TSheet &work);
// One folder row per record, above the empty last row.
void FillFolderSheet(TSheet &work, const std::vector<TFreeFolderRecord> &records);
// A row's cells take input only when it is a folder row.
void ProtectFolderRows(TSheet &work);
QString FolderRowName(TSheet &work, int row);
QString FolderRowMemo(TSheet &work, int row);
// The data rows for the name rules, top to bottom (index 0 is the first data row).
std::vector<TFreeFolderRow> FolderRowNames(TSheet &work);
// What a save writes: every folder row with a name, top to bottom, its form as tag text.
std::vector<TFreeFolderRecord> FolderRecordsToSave(TSheet &work);

} // namespace zq
