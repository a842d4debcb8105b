#pragma once
// Unit-price items on the clipboard ("コルネア 材料"): the selected nodes with their subtrees
// written as one document, and pasted back as new items below or beside a target, or moved
// when they were cut. Free of widgets: the caller puts the data on the clipboard and takes it
// off again.
#include "costcalc/unitprice/CalPPrice.h"
#include "formula/rules/ProjectCosts.h"
#include "formula/rules/TankaList.h"

#include <QMimeData>
#include <functional>
#include <memory>

namespace zq::unitprice {

class TCalPClipboard
{
public:
    TCalPClipboard(TCalPSheet &sheet, TCalPPrice &price);

    TCalPSheet &Sheet;
    TCalPPrice &Price;
    // A new unique user material code of the work, for items pasted without a code of their
    // own; none leaves the code empty.
    std::function<QString()> NewZairCode;
    // The option "BasicSysCopyName": top-level copies take "～コピー" names.
    bool CopyNames = false;
    // The work's table tool: items pasted into a 代価表 from one of its kind take the work's
    // district, its master date when their own is none of its contract dates, the names master's
    // texts and the prices of their date. None: they keep what they carry.
    TDbTblTool *Tool = nullptr;
    // The stored answers of a composite remapped from the productivity standard starting at
    // OldStart to the one starting at NewStart; the lowest similarity used (100: unchanged).
    // Empty: the work's masters remap them.
    std::function<Extended(TSbtItem &item, const QString &newStart, const QString &oldStart)>
        RemapAnswers;
    // Rebuilds a composite's lower rows from its standard (the node reload, every answer taken
    // as changed).
    std::function<void(TVstNode *node)> RebuildRows;
    // Whether the standard of a composite asks for its rows to be rebuilt at the date.
    std::function<bool(TSbtItem &item, const QString &date)> ModuleAsksRebuild;

    // The selected nodes as the clipboard data (document and captions); with Cut they take the
    // cut mark. Empty data (nullptr) when an updated item of a revision may not be cut: the
    // warning is shown.
    std::unique_ptr<QMimeData> CopySelectedItems(bool cut);
    // Pastes onto the focused node: a move when nodes carry the cut mark, else a copy of the
    // data's items. With Under the items go after the focused node without the level question.
    // The number of nodes made or moved; 0 after a refusal.
    int PasteItems(const QMimeData *data, bool under);
    // Deletes the selected nodes after asking (a focused node is needed; a locked item of a
    // revision stops it with a warning); then totals the parents that lost children again.
    // The number of nodes deleted.
    int DeleteSelectedItems();
    // Removes every cut mark.
    void ClearCutMarks();
    bool HasCutMarks() const;

private:
    void WriteItemNode(TXMLTag &doc, TXMLNode *parent, TVstNode *node);
    void ReadItemNodes(TXMLTag &doc, TXMLNode *element, TVstNode *target, bool asChild, bool after,
                       int &count, TVstNode *&first);
    // True when the item's lower rows come from its standard, not from the data.
    bool AdaptPastedItem(TSbtItem &item, const QString &sourceKind);
    // The item of a standard code in this work: district, date, names and price.
    bool RedateItem(TSbtItem &item);
    void RefreshName(TSbtItem &item, const QString &date);
    bool RedateComposite(TSbtItem &item, const QString &oldDate);
    Extended RemapStoredAnswers(TSbtItem &item, const QString &newStart, const QString &oldStart);
    void RepriceItem(TSbtItem &item);
    QString StandardStart(const QString &code, const QString &date) const;
    void MakeCopyName(TVstNode *node);
    TVstNode *NewNode(TVstNode *target, bool asChild, bool after);
    bool RefusedUnderUpdated(const TVstNode *parent) const;

    // What one paste prices with: the district, the contract dates and the items' prices.
    TFSekoChikuItem m_area;
    QStringList m_dates;
    TFYTankaList m_prices;
};

} // namespace zq::unitprice
