#pragma once
// A unit-price sheet opened without a window, as the recalculation runs, the cost build-up
// sheet and the print feeds open one: open it, run one operation, save it where data changed.
// Its parts are those the editor window uses.
#include "calcsheets/FormulaSheet.h"
#include "calcsheets/Recalc.h"
#include "controls/VstNodes.h"
#include "costcalc/productivity/STModule.h"
#include "costcalc/unitprice/CalPClipboard.h"
#include "costcalc/unitprice/CalPPackage.h"
#include "costcalc/unitprice/CalPPrice.h"
#include "costcalc/unitprice/CalPServices.h"
#include "database/DbTblTool.h"
#include "database/MasterTables.h"
#include "database/TreeMaster.h"

#include <array>

namespace zq {
class TDbZQ;
}

namespace zq::unitprice {

// The tables of one load or store of a sheet, taken from Tool's pool and given back at the end:
// the body tables, TANSLISTDAT and the work's registered prices.
class TCalPTablesLease
{
public:
    explicit TCalPTablesLease(TDbTblTool &tool);
    TCalPTablesLease(const TCalPTablesLease &) = delete;
    TCalPTablesLease &operator=(const TCalPTablesLease &) = delete;
    TCalPTables &Tables() { return m_tables; }

private:
    calcsheets::TBodyTablesLease m_lease;
    TPooledTable<TTblTLW> m_units;
    TPooledTable<TTblYLW> m_registered;
    TCalPTables m_tables;
};

// The project's contract rates (common temporary works, site and general management) from the
// work's attributes; zero without them.
std::array<Extended, 3> ReadContractRates(TDbTblTool &tool);

// The productivity module of the node reload, run on a sheet without dialog: it creates and
// deletes the sheet's lower rows through the sheet.
class TCalPProductivity : public IProductivityModule, public ISTSheet
{
public:
    explicit TCalPProductivity(TDbZQ &db)
        : m_db(db)
    {
    }
    bool Execute(TCalPSheet &sheet, TVstNode *node, const QString &date) override;
    TVstNode *InsertItem(TVstNode *parent) override;
    void DeleteItem(TVstNode *node) override;
    // The sheet the module makes and removes rows through instead (the window, which gives
    // its items editors); none: the model itself.
    ISTSheet *Form = nullptr;

private:
    TDbZQ &m_db;
    TCalPSheet *m_sheet = nullptr;
};

// The design's parts of a sheet's services: new user material codes, the materials master, the
// level-6 rounding link; the window and the work share it.
void ConnectCalPServices(TDbZQ &db, TCalPPrice &price, TCalPClipboard &clipboard,
                         TCalPServices &services);

class TCalPWork
{
public:
    // Sheet: the sheet's number and kind. TrackWork: the track-work quotation edition.
    TCalPWork(TDbZQ &db, const TLsObj &sheet, bool trackWork = false);
    ~TCalPWork();
    TCalPWork(const TCalPWork &) = delete;
    TCalPWork &operator=(const TCalPWork &) = delete;

    TDbZQ &Db;

private:
    TDbTblTool m_tool;
    calcsheets::TFormulaSheet m_sheet;
    calcsheets::TRecalcCycle m_cycle;
    TVstNodes m_tree;
    TMstLstTRM m_masters;
    TCalPProductivity m_productivity;

public:
    TCalPSheet Model;
    TCalPPrice Price;
    TCalPClipboard Clipboard;
    TCalPServices Services;

private:
    TCalPPackage m_package;

public:
    // Reads the project, the settings and the sheet, then the variables other sheets give it
    // (those of the nodes down to Node through Tree, and the run's Excel links or else the
    // work's); false when the sheet has no row.
    bool Open(const TCalcTree *tree = nullptr, TTreeNode node = nullptr,
              const TRPItems *excelVars = nullptr);
    // Stores the sheet as the editor's save does.
    void Save();
};

} // namespace zq::unitprice
