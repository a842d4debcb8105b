#pragma once
// The work-section management summary (工区管理総括表): the design quantity of each taken-up
// node of levels 1 to 4 beside the quantities the work sections' designs hold for it, with
// their total and the remainder still to be placed, as formulas. Nothing of it is stored.
#include "formula/Marume.h"
#include "sheetgrid/SheetStart.h"
#include "summaries/KbSel.h"
#include "summaries/SumA.h"

#include <vector>

namespace zq {

class TBook;
class TDbTblTool;
class TSheet;
class TVstDisp;
class TVstNode;
struct TSheetHead;

namespace summaries {

// A section's quantity of a node: "%konkplannum" of its item (quantity, rounding kind as a
// list index, digits, source: 0 calculated, 1 typed, 2 from the estimate) and its unit price
// "%tnk".
struct TSumKQuantity
{
    Extended Quantity = 0;
    uint8_t Kind = 0;
    int32_t Digits = 0;
    int Source = 0;
    Extended Price = 0;
};

// One summary row.
struct TRowObjItem
{
    TSumARow Item; // the node's texts, roundings and design quantity (CurPlan)
    QString Unit;  // the conversion's unit when it is active, else MSYOTANI
    Extended Quantity = 0;
    uint8_t RoundKind = 0;
    int32_t RoundDigits = 0;
    // The quantity of Section, by the 式 rule of the row's unit.
    TSumKQuantity SectionQuantity(const TColObjItem &section) const;
    // The node's own unit price ("%tnk" of "%blgenk").
    Extended UnitPrice() const;
};

class TSumKModel
{
public:
    TColObjList Sections;
    std::vector<TRowObjItem> Rows;
    TSumAHead Head;
    std::vector<std::unique_ptr<TSheetHead>> Heads;

    // At least three section columns.
    int SectionColumnCount() const { return std::max(3, Sections.Count()); }
    static constexpr int kLevelCol = 1, kNameCol = 2, kKikaCol = 3, kUnitCol = 4, kPlanCol = 5,
                         kFirstSectionCol = 6;
    int TotalCol() const { return kFirstSectionCol + SectionColumnCount(); }
    int RemainderCol() const { return TotalCol() + 1; }

    // The head texts, the sections and the rows of Tree's taken-up nodes; Progress steps once
    // per node.
    void Load(TDbZQ &db, TDbTblTool &tool, TVstDisp &tree, ITransferProgress *progress = nullptr);
    // The empty sheet for the sections on both books.
    TSheetPair Build(TBook &workBook, TBook &footBook, const QString &name);
    // The rows into Work: quantities, the sections' in their colours, totals and remainders.
    void Fill(TSheet &work);
};

} // namespace summaries
} // namespace zq
