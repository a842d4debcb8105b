#pragma once
// A unit-price sheet opened without a window, as the recalculation runs, the cost build-up
// sheet and the print feeds open one: open it, run one operation, save it where data changed.
// Its parts are those the editor window uses.
#include "calcsheets/FormulaSheet.h"
#include "calcsheets/Recalc.h"
#include "controls/VstNodes.h"
#include "costcalc/productivity/STModule.h"
#include "costcalc/unitprice/CalPClipboard.h"
#include "costcalc/unitprice/CalPPrice.h"
#include "costcalc/unitprice/CalPServices.h"
#include "database/DbTblTool.h"
#include "database/TreeMaster.h"

namespace zq {
class TDbZQ;
}

namespace zq::unitprice {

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

private:
    TDbZQ &m_db;
    TCalPSheet *m_sheet = nullptr;
};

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

    // Reads the project, the settings and the sheet; false when the sheet has no row.
    bool Open();
    // Stores the sheet as the editor's save does.
    void Save();
};

} // namespace zq::unitprice
