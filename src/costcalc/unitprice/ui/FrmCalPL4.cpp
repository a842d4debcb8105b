#include "costcalc/unitprice/ui/FrmCalPL4.h"

#include "costcalc/productivity/ui/FrmMdlModule.h"
#include "costcalc/unitprice/CalPItemCommands.h"
#include "costcalc/unitprice/CalPItemLook.h"
#include "costcalc/unitprice/CalPWork.h"
#include "costcalc/unitprice/ui/FrmCalP.h"
#include "costcalc/unitprice/ui/FrmZryRefY.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "formula/rules/ItemCodes.h"
#include "formula/rules/TankaList.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>

namespace zq::unitprice {

using calcsheets::TBusyCursor;
using namespace Qt::StringLiterals;

namespace {

// The level-4 condition dialog of one input, over Owner.
class TL4Dialog : public IL4ConditionDialog
{
public:
    TL4Dialog(TDbZQ &db, TVstTree *view, QWidget *owner, std::function<void()> emptySheet)
        : m_db(db)
        , m_view(view)
        , m_owner(owner)
        , m_form(owner)
    {
        m_form.EmptySheet = std::move(emptySheet);
    }
    int Run(int mode, TTrObj &node, const QString &l4Ymd) override
    {
        m_form.Setup(m_db, mode, node, m_view, l4Ymd);
        return m_form.ShowModalOver(m_owner);
    }
    TTrMdlObj *FindAnswer(int question, int answer) override
    {
        return m_form.FindAnswer(question, answer);
    }

private:
    TDbZQ &m_db;
    TVstTree *m_view;
    QWidget *m_owner;
    TFrmL4MODULE m_form;
};

// A table tool of the open work for one command; the sheet prices through it meanwhile.
class TCommandTool
{
public:
    TCommandTool(TDbZQ &db, TCalPSheet &sheet)
        : Tool(&db)
        , m_sheet(sheet)
    {
        Tool.SetWorkNo(db.WorkId());
        Tool.Formula = db.FormulaServices.get();
        m_sheet.Tool = &Tool;
    }
    ~TCommandTool() { m_sheet.Tool = nullptr; }
    TCommandTool(const TCommandTool &) = delete;
    TCommandTool &operator=(const TCommandTool &) = delete;
    TDbTblTool Tool;

private:
    TCalPSheet &m_sheet;
};

} // namespace

TCalPFormRows::TCalPFormRows(TFrmCalP &form)
    : TCalPL4Sheet(form.Model, form.Services)
    , m_form(form)
{
}

TVstNode *TCalPFormRows::InsertItem(TVstNode *parent)
{
    return m_form.InsertItem(parent, parent != nullptr, false);
}

void TCalPFormRows::DeleteItem(TVstNode *node)
{
    m_form.DeleteItemNode(node);
}

bool InsertL4ModuleHidden(TCalPWork &work, TTrObj &node, int mode, QWidget *owner, TVstDisp *tree,
                          TVstNode *treeNode)
{
    if (!work.Model.Tool)
        return false;
    TCalPL4Sheet rows(work.Model, work.Services);
    rows.Db = &work.Db;
    TL4Dialog dialog(work.Db, &work.Model.LvlItem, owner, [&rows] { rows.RemoveAllItems(); });
    const TL4InputResult result =
        InsertL4Module(work.Model, rows, *work.Model.Tool, node, mode, dialog);
    if (result.Stored) {
        if (tree && treeNode)
            tree->RefreshNode(treeNode);
        work.Db.Modified = true;
    }
    return result.Ok;
}

// ------------------------------------------------------------------ the window

void TFrmCalP::ConnectServices()
{
    Rows.Db = m_db;
    if (!m_db)
        return;
    ConnectCalPServices(*m_db, Price, Clipboard, Services);
    Services.WaterworksVariant = Commands.WaterworksVariant;
    m_productivity = std::make_unique<TCalPProductivity>(*m_db);
    m_productivity->Form = &Rows;
    Services.Productivity = m_productivity.get();
    // An item added to a 代価表 runs the module on the focused composite.
    ApplyModule = [this](bool) { return ApplyProductivityModule(false); };
}

bool TFrmCalP::InsertL4Module(int mode)
{
    TTrObj *node = TreeDisp ? TreeDisp->Record(m_treeNode) : nullptr;
    if (!node || !m_db)
        return false;
    TakePendingEdits();
    TCommandTool work(*m_db, Model);
    TL4Dialog dialog(*m_db, LvlItem, this, [this] { Rows.RemoveAllItems(); });
    const TL4InputResult result =
        unitprice::InsertL4Module(Model, Rows, work.Tool, *node, mode, dialog);
    if (!result.Ok)
        return false;
    if (result.Stored) {
        if (mode == 0)
            SetModified(true);
        TreeDisp->RefreshNode(m_treeNode);
        m_db->Modified = true;
        ShowNodeRows(nullptr);
    }
    CompileItems(false, nullptr);
    Cycle.RecalcFormula(0, nullptr);
    if (IsPriceSheet()) {
        Price.CalcAllItemAmounts();
        Price.CalcAllTotals();
    }
    RecalcAllNodes(nullptr);
    LvlItemChange(LvlItem->GetFocused());
    return true;
}

void TFrmCalP::MIInsL4MODULEClick()
{
    if (TakeCommandGuard() && HasL4Node())
        InsertL4Module(0);
}

void TFrmCalP::MIEdtL4MODULEClick()
{
    if (TakeCommandGuard() && HasL4Node())
        InsertL4Module(1);
}

bool TFrmCalP::HasL4Node() const
{
    if (TreeDisp && TreeDisp->Record(m_treeNode))
        return true;
    ShowWarning(u"細別条件は、設計の体系から開いた代価表でだけ入力できます。"_s);
    return false;
}

bool TFrmCalP::ProductivityModuleApplies() const
{
    TVstNode *node = LvlItem->GetFocused();
    const bool price = IsPriceSheet();
    if (!CanRunProductivityModule(node, int(SelectedItems().size()), price,
                                  Model.Project.Revised()))
        return false;
    return !ProductivityModuleDate(*ItemOf(node), price, Model.Project.MasterYmd).isEmpty();
}

bool TFrmCalP::ApplyProductivityModule(bool checkOnly)
{
    if (!ProductivityModuleApplies())
        return false;
    if (checkOnly)
        return true;
    if (!m_db)
        return false;
    TVstNode *node = LvlItem->GetFocused();
    TSbtItem &item = *ItemOf(node);
    const bool price = IsPriceSheet();
    const QString date = ProductivityModuleDate(item, price, Model.Project.MasterYmd);
    Cycle.RecalcFormula(2, &item);
    TCommandTool work(*m_db, Model);
    TSTModule module;
    module.BatchRecalc = m_db->ReCalcRunning;
    SetupInteractiveModule(module, this);
    module.Execute(Rows, work.Tool, date, true, node, *LvlItem, &Cycle.Engine.Variables());
    const bool rebuilt = module.Rebuilt();
    CompileItems(false, nullptr);
    if (price) {
        Services.HandDownSettings(node);
        if (Services.WaterworksVariant)
            Price.InheritShiftKindTree(node);
    }
    RecalcSubtree(node);
    if (rebuilt) {
        m_db->Modified = true;
        SetModified(true);
    }
    return price && rebuilt;
}

void TFrmCalP::MIInsL6MODULEClick()
{
    if (!TakeCommandGuard())
        return;
    const bool price = IsPriceSheet();
    TFYTankaList prices;
    if (price)
        FillPriceList(Model, prices);
    const bool applied = ApplyProductivityModule(false);
    TVstNode *node = LvlItem->GetFocused();
    if (price && node && m_db) {
        TBusyCursor busy;
        LvlItem->SelectNodes({node}, true, false);
        TSbtItem &item = *ItemOf(node);
        const QString date = item.Sub.mstymd.isEmpty() ? Model.Project.MasterYmd : item.Sub.mstymd;
        TCommandTool work(*m_db, Model);
        if (applied)
            Price.PickRegisteredPrices(node, [&](TSbtItem &row, const QString &title) {
                ExecZryRefY(*m_db, row.Sub, prices, title, date, DruvoMode == 1, this);
            });
        Services.RepriceSubtree(node, date, &prices);
        ForEachDescendant(node, [this](TSbtItem &row) { CalcNode(row); });
        LvlItem->SelectNodes({node}, true, false);
        Price.CalcSubtreeAndUp(item);
    }
    ShowPriceTable(true);
    FocusRowOfItem();
}

} // namespace zq::unitprice
