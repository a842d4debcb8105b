#pragma once
// The construction-package module behind a 代価表's prices: a package item is priced from its
// "%blsp_data" block at the item's master date, its lower rows made and removed through the
// sheet.
#include "costcalc/productivity/SPModule.h"
#include "costcalc/productivity/STModule.h"
#include "costcalc/unitprice/CalPPrice.h"

#include <memory>

namespace zq {
class TMyDb;
}

namespace zq::unitprice {

class TCalPPackage : public IPackageModule, public ISTSheet
{
public:
    // Db: where the parameter set is read when the sheet has no table tool at hand; none:
    // package items keep their blocks as stored.
    TCalPPackage(TCalPSheet &sheet, TMyDb *db);
    ~TCalPPackage() override;

    // Price -1 sets a module up for the item and lets the set compute the price; another value
    // recomputes the item with that price.
    void CalcPackagePrice(TSbtItem &item, Extended price) override;
    // Splits off the remainder and lets the module go.
    void Finish(TSbtItem &item) override;

    TVstNode *InsertItem(TVstNode *parent) override;
    void DeleteItem(TVstNode *node) override;

private:
    TCalPSheet &m_sheet;
    TMyDb *m_db;
    std::unique_ptr<TDbTblTool> m_tool;
    std::unique_ptr<TSPModule> m_module;
};

} // namespace zq::unitprice
