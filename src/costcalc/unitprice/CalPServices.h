#pragma once
// The operations other editors call on a unit-price sheet they open without showing it: add a
// material item, and the node creation and removal every add path uses. Questions and warnings
// go through the message service; the sheet is stored through the Save callback.
#include "costcalc/unitprice/CalPClipboard.h"
#include "costcalc/unitprice/CalPPrice.h"

#include <functional>

namespace zq {
class TFYTankaList;
class TTblZAM;
} // namespace zq

namespace zq::unitprice {

// The productivity module: rebuilds the rows below a composite item from its productivity
// standard at Date; true when it rebuilt them.
class IProductivityModule
{
public:
    virtual ~IProductivityModule() = default;
    virtual bool Execute(TCalPSheet &sheet, TVstNode *node, const QString &date) = 0;
};

class TCalPServices
{
public:
    TCalPServices(TCalPSheet &sheet, TCalPPrice &price, TCalPClipboard &clipboard);

    TCalPSheet &Sheet;
    TCalPPrice &Price;
    TCalPClipboard &Clipboard;
    // Stores the sheet (the editor's SaveData).
    std::function<void()> Save;
    // The materials master, for the rounding of an added material; none keeps the defaults.
    TTblZAM *Materials = nullptr;
    // The settings "%basicmarumelv6saiblink" and "%basicmarumelv6linkmode".
    bool LinkLv6Rounding = false;
    qint16 LinkLv6Mode = 0;
    // Set when a service changed which items are selected.
    bool SelectionChanged = false;
    // The productivity module of the node reload; none rebuilds nothing.
    IProductivityModule *Productivity = nullptr;
    // The ヴェスラ市水道局 variant, and the re-selection of a recalculation run in it.
    bool WaterworksVariant = false;
    bool ReselectRunning = false;

    // Clears the tree's selection and selects the node of ListNo (focused) when there is one.
    TVstNode *SelectByListNo(qint32 listNo);
    // Adds an item carrying a copy of Zry beside or below the node of ListNo (a composite of a
    // 代価表 asks which), or at the top level, and stores the sheet; false when the user
    // cancelled or an updated parent refused it (nothing changed then).
    bool AddMaterialItem(qint32 listNo, const TZryObj &zry);
    // Puts the item of ListNo (with its subtree) on the clipboard; nothing when none has it.
    void CopyItemByNo(qint32 listNo);
    // Pastes the clipboard's items at the item of ListNo (-1 or a number no item has: the top
    // level); with Under below it without the level question. Stores the sheet when it pasted.
    int PasteItemsAt(qint32 listNo, bool under);
    // The node reload: a composite item's lower rows rebuilt by the productivity module and
    // priced again; on a 代価表 the rebuilt children keep what the user set on the earlier ones
    // when the codes came back the same.
    void LoadNodeRows(TVstNode *node);
    // After a rebuild of Node's rows: its descendants take its selection and its calculation
    // and hand-over flags, an empty unit quantity becomes 1, the corrections are read again.
    void HandDownSettings(TVstNode *node);
    // Node's descendants priced at Date in the construction area (the master price, then the
    // typed price through Prices and the registered prices); Node itself only totals them.
    void RepriceSubtree(TVstNode *node, const QString &date, const TFYTankaList *prices);
    // Whether the reload runs the module for the node (always outside the waterworks variant).
    bool ModuleRunCheck(TVstNode *node) const;
};

// The system clipboard; without a GUI application one clipboard of the process.
void SetClipboardData(std::unique_ptr<QMimeData> data);
const QMimeData *ClipboardData();

} // namespace zq::unitprice
