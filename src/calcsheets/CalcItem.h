#pragma once
// The formula sheet's records of its row objects: the embedded calculation sheets and free
// forms (TCalcItem, with copies of their work-table rows) and the drawings (TFigrObj). The
// sheet owns them in its lists; a row object points at its record. The spreadsheet grid has a
// list of the same name: this one is calcsheets::TCalcList.
#include "database/RowBuffers.h"
#include "formula/RPCore.h"
#include "foundation/LibList.h"
#include "foundation/TreeRecords.h"
#include "sheetgrid/LnkCellList.h"

namespace zq::calcsheets {

class TCalcItem
{
public:
    TCalcItem() = default;
    TCalcItem(const TCalcItem &) = delete;
    TCalcItem &operator=(const TCalcItem &) = delete;

    bool Written = false; // set while storing: the sheet is still referenced
    TLsObj Sheet;         // the embedded sheet's header, from its sheet row
    TMemTRW TreeRows;     // the tree row of the item holding the sheet
    TMemSLW SheetRow;     // its SUMLISTSANSIKI holds the sheet's document
    TMemCLW CalcRows;
    TMemTLW UnitRows;
    TLnkCellList Links;
    TRPItems VarsSeen; // the engine's variables at the row, taken at each evaluation
    TRPItems VarsUsed; // what the sheet used when it was last computed ("%cllvar")

    // A stored line that names a sheet this work no longer holds (missing, marked deleted, or
    // its item without tree row): the object keeps the line's place and number and is written
    // back as it stood, but no table is touched for it and it reports the sheet incomplete.
    bool Detached = false;
    qint32 DetachedNo = 0;

    // Free forms linked to an entry of the design's free-form folder.
    bool IsFolderFreeForm() const;
    // Free forms of either kind.
    bool IsFreeForm() const;
};

class TCalcList : public TListObject<TCalcItem>
{
public:
    TCalcItem *AddNew() override;
    void ClearWritten();
};

class TFigrObj
{
public:
    TFigrObj() = default;
    TFigrObj(const TFigrObj &) = delete;
    TFigrObj &operator=(const TFigrObj &) = delete;

    bool Written = false;
    qint32 FigNo = 0;       // FIGRCODE of the drawing's FIGUREDAT row; 0 none
    QString FileName;       // "%fnm"
    bool PrintFrame = true; // "%ffr" 枠を出力する
    bool PrintHead = true;  // "%fhd" ヘッダを出力する
    TLnkCellList Links;     // "%xlvar"
};

class TFigrList : public TListObject<TFigrObj>
{
public:
    TFigrObj *AddNew() override;
    void ClearWritten();
};

} // namespace zq::calcsheets
