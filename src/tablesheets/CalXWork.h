#pragma once
// A standard table's rows in the work tables: its sheet row, the tree row of its node and its
// table rows read into the table's buffers, and written back in one transaction.
#include "CalXEmbed.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"

#include "formula/Marume.h"

#include <QString>
#include <QtGlobal>
#include <optional>
#include <span>

namespace zq {

class TMemSLW;
class TMemTRW;
class TMyDb;
class TTblCLW;
class TTblSLW;
class TTblTRW;

struct TCalXWorkTables
{
    TTblTRW &Tree;
    TTblSLW &Sheets;
    TTblCLW &Calc;
};

// A table tool on the design being edited.
struct TWorkTool
{
    explicit TWorkTool(TDbZQ &db)
        : Tool(&db)
    {
        Tool.SetWorkNo(db.WorkId());
    }
    TDbTblTool Tool;
};

// The work tables of the design being edited, for as long as the object lives.
class TWorkTables : private TWorkTool
{
public:
    explicit TWorkTables(TDbZQ &db)
        : TWorkTool(db)
    {
    }
    TCalXWorkTables Tables() { return {*m_tree, *m_sheets, *m_calc}; }

private:
    TPooledTable<TTblTRW> m_tree{Tool, std::nullopt, true};
    TPooledTable<TTblSLW> m_sheets{Tool, std::nullopt, true};
    TPooledTable<TTblCLW> m_calc{Tool, std::nullopt, true};
};

// Reads the sheet SheetNo, its node's tree row and its table rows in their order; false, with
// empty buffers, when the sheet row is not there.
bool LoadFromWork(const TCalXWorkTables &tables, qint32 sheetNo, const TCalXBuffers &buffers);
// The name the label 種別 shows: that of the node's parent for a node of level 4, else the
// node's own (the node's row is the first of Rows); empty without a node row.
QString KindLabelName(TTblTRW &tree, TMemTRW &rows);
// What a table's sheet row gives the editor: the print head's texts and the case mark.
struct TCalXSheetRow
{
    QString Name; // LISTNAME
    QString Type; // LISTSYBT
    int ConnectFlag = 0;
    bool CaseSettingDiffers = false;
};
// Reads the sheet row (the first of Sheets) and the rounding of Ls from it and the node's tree
// row; nothing without a sheet row.
std::optional<TCalXSheetRow> ReadSheetRow(const TLsObj &ls, TMemSLW &sheets, TMemTRW &tree,
                                          TMarume &marume);
// Writes the rounding of Ls back into the sheet row and the tree row, clears the case mark when
// the user confirmed it, and sets the first quantities; false without a sheet row.
bool WriteSheetRow(const TLsObj &ls, const TMarume &marume, bool caseConfirmed,
                   std::span<const Extended> quantities, TMemSLW &sheets, TMemTRW &tree);

// Updates the sheet row, the tree row and the table rows found by their keys, inserts the table
// rows not found there with new keys (written back into the buffer) and deletes the rows marked
// deleted; all or nothing.
void SaveToWork(TMyDb &db, const TCalXWorkTables &tables, const TCalXBuffers &buffers);

} // namespace zq
