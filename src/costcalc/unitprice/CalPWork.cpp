#include "costcalc/unitprice/CalPWork.h"

#include "calcsheets/CalGSheet.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "formula/rules/ProjectCosts.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"

namespace zq::unitprice {

namespace {

TCalPRounding ResourceRounding()
{
    TZQResource *resource = ZQResource();
    return resource ? RoundingOf(*resource) : TCalPRounding{};
}

} // namespace

TCalPTablesLease::TCalPTablesLease(TDbTblTool &tool)
    : m_lease(tool)
    , m_units(tool, std::nullopt, true)
    , m_registered(tool, std::nullopt, true)
    , m_tables{m_lease.Tables(), *m_units, &*m_registered}
{
}

std::array<Extended, 3> ReadContractRates(TDbTblTool &tool)
{
    TFKeiyakuRates rates;
    TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
    if (ReadAttributeRecord(*attributes))
        GetKeiyakuRates(&*attributes, rates);
    return {rates.KyoutuKasetuRitu, rates.GenbaKanriRitu, rates.IpanKanriRitu};
}

bool TCalPProductivity::Execute(TCalPSheet &sheet, TVstNode *node, const QString &date)
{
    m_sheet = &sheet;
    if (!sheet.Tool)
        return false;
    TSTModule module;
    module.BatchRecalc = m_db.ReCalcRunning;
    module.Execute(Form ? *Form : *this, *sheet.Tool, date, false, node, sheet.LvlItem,
                   &sheet.Cycle.Engine.Variables());
    return module.Rebuilt();
}

TVstNode *TCalPProductivity::InsertItem(TVstNode *parent)
{
    return m_sheet->InsertItem(parent, parent != nullptr, false);
}

void TCalPProductivity::DeleteItem(TVstNode *node)
{
    m_sheet->RemoveNode(node);
}

void ConnectCalPServices(TDbZQ &db, TCalPPrice &price, TCalPClipboard &clipboard,
                         TCalPServices &services)
{
    clipboard.CopyNames = GlobalSettings.BasicSysCopyName;
    const auto newCode = [&db] {
        QString code;
        db.NewZairCode(db.WorkId(), code, true);
        return code;
    };
    price.NewZairCode = newCode;
    clipboard.NewZairCode = newCode;
    // A design without its masters keeps the default roundings.
    if (TDbTblTool tool(&db); db.TblZAM && tool.TableExists<TTblZAM>(std::nullopt))
        services.Materials = db.TblZAM.get();
    services.LinkLv6Rounding = GlobalSettings.BasicMarumeLv6SaibLink;
    services.LinkLv6Mode = qint16(GlobalSettings.BasicMarumeLv6LinkMode);
}

TCalPWork::TCalPWork(TDbZQ &db, const TLsObj &sheet, bool trackWork)
    : Db(db)
    , m_tool(&db)
    , m_productivity(db)
    , Model(m_sheet, m_cycle, m_tree)
    , Price(Model, ResourceRounding())
    , Clipboard(Model, Price)
    , Services(Model, Price, Clipboard)
    , m_package(Model, &db)
{
    m_tool.SetWorkNo(db.WorkId());
    Model.Header = sheet;
    Model.Tool = &m_tool;
    Model.Pricing = &Price;
    Price.Package = &m_package;
    Model.BatchRun = m_sheet.BatchRun = db.ReCalcRunning;
    Model.Reselect = db.ReCalcRunning && GlobalSettings.RenkeiTrSelect && db.ReCalcSelect;
    Model.ReselectTypedOnly = GlobalSettings.RenkeiSlctTypCP;
    Model.NameRefresh = ForceNameRefresh != 0;
    Model.PriceRefresh = PriceRefreshRecalc != 0;
    Price.TrackWork = trackWork;
    ConnectCalPServices(db, Price, Clipboard, Services);
    Services.Save = [this] { Save(); };
    Services.Productivity = &m_productivity;
    // Pasted items are dated and priced for this work; a changed standard rebuilds their rows.
    Clipboard.Tool = &m_tool;
    Clipboard.RebuildRows = [this](TVstNode *node) {
        TForceModuleRebuild force;
        Services.LoadNodeRows(node);
    };
}

TCalPWork::~TCalPWork() = default;

bool TCalPWork::Open(const TCalcTree *tree, TTreeNode node, const TRPItems *excelVars)
{
    Model.Project = ReadCalPProject(Db);
    calcsheets::LoadCalGTreeMasters(Db, m_masters);
    Model.TreeMasters = &m_masters;
    Price.Rates = ReadContractRates(m_tool);
    TCalPTablesLease lease(m_tool);
    if (!Model.Load(lease.Tables()))
        return false;
    Model.GatherVariables(m_tool, tree, node, excelVars);
    return true;
}

void TCalPWork::Save()
{
    TCalPTablesLease lease(m_tool);
    Model.Save(Db, lease.Tables());
    Db.Modified = true;
}

} // namespace zq::unitprice
