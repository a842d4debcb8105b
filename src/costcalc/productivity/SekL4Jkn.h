#pragma once
// What the rebuild-method question before storing level-4 conditions looks at and does: whether
// the node has unit-price rows (in the open sheet's view or stored in its live 代価表 sheets),
// and the removal of the stored rows when the tables are to be built anew.
#include <QtGlobal>
#include <functional>

namespace zq {

class TDbZQ;
class TVstTree;

class TSekL4Jkn
{
public:
    // The node's tree number and the open unit-price sheet's row view (may be null).
    void Setup(TDbZQ &db, qint32 treeNo, TVstTree *view);
    bool HasUnitPriceRows() const;
    // Deletes every live row but the roots of the node's live 代価表 sheets, marking the
    // calculation references of each row's settings deleted, and empties the view. One
    // transaction: on a failure nothing is deleted.
    void DeleteUnitPriceRows();
    // Empties the open sheet instead of clearing its view, so that its items go with their
    // nodes; none: the view is cleared.
    std::function<void()> EmptySheet;

private:
    TDbZQ *m_db = nullptr;
    qint32 m_treeNo = 0;
    TVstTree *m_view = nullptr;
};

} // namespace zq
