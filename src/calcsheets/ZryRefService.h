#pragma once
// The unit-price search as the sheets and dialogs reach it: its window belongs to a library
// above theirs, which installs it here when the program starts.
#include "calcsheets/SbtItem.h"
#include "formula/rules/ProjectCosts.h"

#include <QString>
#include <functional>

class QWidget;

namespace zq {
class TDbZQ;
class TVstTree;
class TVstNode;
} // namespace zq

namespace zq::calcsheets {

struct TZryRefRequest
{
    TDbZQ *Db = nullptr;       // the controller of the open design
    TZryObj *ZryObj = nullptr; // receives the chosen row
    bool StartOnConstructionPage = false;
    // The caller's row tree and the row being edited, whose nodes carry their TSbtItem: the
    // rules on miscellaneous costs look at the row's siblings. Both may be none.
    const TVstTree *TreeItem = nullptr;
    const TVstNode *TreeNode = nullptr;
    TFTankaSearch *SearchCond = nullptr; // the caller's last search, or none
    QWidget *Owner = nullptr;
};

struct TZryRefResult
{
    bool Chosen = false;
    QString PriceYmd; // the price date in force when the row was chosen, "YYYYMMDD"
};

using TZryRefOpener = std::function<TZryRefResult(const TZryRefRequest &)>;

// Installs the search (an empty opener removes it).
void SetZryRefOpener(TZryRefOpener opener);
// Shows the search; raises EZQError when the program has none installed.
TZryRefResult OpenZryRef(const TZryRefRequest &request);

} // namespace zq::calcsheets
