#pragma once
// The quantity transfer (数量転記処理): the design quantities of the open design's picked-up items
// and of the material rows of their 代価表 set from the calculated quantities, with unit
// conversion and, in a changed design, the rounding tolerance against the previous revision.
#include "formula/Marume.h"

#include <QString>

namespace zq {

class TDbZQ;
class TTblSLW;
class TTblTLW;
class TVstDisp;
class TVstNode;
struct TLsObj;
struct TTrObj;

// The progress window of the transfer.
class ITransferProgress
{
public:
    virtual ~ITransferProgress() = default;
    virtual void Start(const QString &caption, const QString &message, int maximum) = 0;
    virtual void Step() = 0;
    // The short pause before the window goes.
    virtual void Finish() = 0;
};

// A progress that shows nothing.
class TNoTransferProgress : public ITransferProgress
{
public:
    void Start(const QString &, const QString &, int) override {}
    void Step() override {}
    void Finish() override {}
};

// X when it is 1 or more, else 1.
Extended AtLeastOne(Extended x);
// The active conversion gives the quantity in a unit other than Unit (compared in half-width
// upper case).
bool ConversionChangesUnit(const TTrCnvMarume &conversion, const QString &unit);

struct TNodeSheetCount
{
    int Count = 0;
    TLsObj *Last = nullptr;
};
// The node's sheets whose kind has editor type SheetType.
TNodeSheetCount CountNodeSheetsOfType(const TTrObj &node, int sheetType);

// Current rounded by the conversion rounding of LsCnv when it is active, else by the z rounding
// of Marume; Previous instead when the change from it stays within the rounding tolerance.
Extended ChooseRoundedLsValue(const TLsCnvMarume &lsCnv, const TMarume &marume, const QString &unit,
                              Extended current, Extended previous);

// The design quantities (TANSPLANNUM) of the material rows of a 細別's only 代価表 from their
// calculated quantities, by the item's Conversion and Rounding merged into each row's; rows fixed
// by hand or estimate keep theirs. Nothing for another node or an item with no or several 代価表.
void TransferItemPriceRows(TTblSLW &sheets, TTblTLW &rows, const TTrObj &node,
                           const TTrCnvMarume &conversion, const TMarume &rounding, int revision);

// The transfer over Tree in one transaction: a failing table or an unreadable block (named by
// its node in the message) raises and leaves every work table as it was. Sets the design's
// modified flag when done.
void TransferQuantities(TDbZQ &db, TVstDisp &tree, ITransferProgress &progress);

} // namespace zq
