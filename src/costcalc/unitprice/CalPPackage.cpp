/*
 * Bridges a sheet's package item to the calculation module: a call with a negative price builds a
 * module for that item, later calls with a price reuse it, and Finish splits the remainder and
 * drops it.
 */
#include "costcalc/unitprice/CalPPackage.h"

#include "database/DbTblTool.h"

namespace zq::unitprice {

TCalPPackage::TCalPPackage(TCalPSheet &sheet, TMyDb *db)
    : m_sheet(sheet)
    , m_db(db)
{
}

TCalPPackage::~TCalPPackage() = default;

void TCalPPackage::CalcPackagePrice(TSbtItem &item, Extended price)
{
    // A negative price also discards a module kept from an earlier item; with neither a sheet tool
    // nor a database none is built, and Finish then has nothing to split.
    if (!m_module || price < 0) {
        m_module.reset();
        TDbTblTool *tool = m_sheet.Tool;
        if (!tool) {
            if (!m_db)
                return;
            if (!m_tool)
                m_tool = std::make_unique<TDbTblTool>(m_db);
            tool = m_tool.get();
        }
        auto module = std::make_unique<TSPModule>();
        module->Setup(*this, &m_sheet.LvlItem, *tool, item.Sub.mstymd, m_sheet.Project.JichitaiCode,
                      m_sheet.Project.SystemKubn);
        m_module = std::move(module);
    }
    m_module->Calculate(item.Node, price);
}

void TCalPPackage::Finish(TSbtItem &item)
{
    if (m_module)
        m_module->SplitRemainder(item.Node);
    m_module.reset();
}

TVstNode *TCalPPackage::InsertItem(TVstNode *parent)
{
    return m_sheet.InsertItem(parent, parent != nullptr, false);
}

void TCalPPackage::DeleteItem(TVstNode *node)
{
    m_sheet.RemoveNode(node);
}

} // namespace zq::unitprice
