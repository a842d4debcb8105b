#pragma once
// The calculation conditions of cost items ("計算条件の設定"): the labour, material and
// productivity corrections kept in the "%blst_data" block of a tree branch (its nodes and the
// lines of its 代価表 sheets, in the work tables) or of selected unit-price items (in memory).
// Plain conditions write three values as typed, whatever the item; rule conditions write by item
// code, with a labour rule, a shift schedule and the item classes of the productivity correction.
#include "formula/rules/CorrectionRules.h"
#include "foundation/ZQTypes.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace zq {

class TDbZQ;
class TVstDisp;
class TVstNode;
class TXMLTag;

// An item of an open unit-price sheet as the conditions see it; the sheet implements it.
class ISekPaItem
{
public:
    virtual ~ISekPaItem() = default;
    virtual QString Code() const = 0;
    virtual TXMLTag &Document() = 0;
    // The updated mark of an item of a revised design.
    virtual bool Updated() const = 0;
    virtual int ChildCount() const = 0;
    virtual ISekPaItem *Child(int index) = 0;
    // The document was written: the item reads its settings record again.
    virtual void SettingsChanged() = 0;
};

enum class TSekPaJknKind {
    Plain, // three values, each written as typed
    Rules, // by item code, with a labour rule and the classes of the productivity correction
};

// The labour rule of a stored "%st_roumuhoseikbn" text (a code that is not a rule, or none, is
// rule "02") and the shift system of its second field.
struct TLabourRule
{
    QString Code;
    QString ShiftCode;
};
TLabourRule ParseLabourRule(const QString &text, TRRule_List &rules);
// The shift list from stored schedule lines: group and condition from the first two fields,
// sorted by them.
void LoadShiftList(TRShift_DList &list, const QString &shiftCode, const QStringList &lines);

// What the design as a whole holds for the dialog: its revision count (KOJIUPCOUNT) and the
// design-wide surcharge rate (nothing without an attribute row).
struct TSekPaDesign
{
    int RevisionCount = 0;
    std::optional<Extended> RoumuRate2;
};
// Nothing but the defaults without an open work.
TSekPaDesign ReadSekPaDesign(TDbZQ &db);

// What the fields show; nothing for a value the targets do not share.
struct TSekPaJknShown
{
    std::optional<QString> RuleCode; // rules only
    std::optional<Extended> RoumuRate = 0;
    std::optional<Extended> RoumuRate2 = 0; // rules only
    std::optional<Extended> ZairyoCoef = 0;
    std::optional<Extended> Bugakari = 0; // plain: the rate in percent; rules: the coefficient
    std::array<bool, 4> Classes{};        // labour, material, machine loss, market price
};

// What the user set.
struct TSekPaJknInput
{
    bool Labour = false;
    bool Material = false;
    bool Productivity = false;
    QString RuleCode; // empty: none chosen
    Extended RoumuRate = 0;
    Extended RoumuRate2 = 0;
    Extended ZairyoCoef = 0;
    Extended Bugakari = 0; // as shown
    std::array<bool, 4> Classes{};
};

class TSekPaJkn
{
public:
    explicit TSekPaJkn(TSekPaJknKind kind);
    TSekPaJknKind Kind() const { return m_kind; }

    // A branch of the tree: Node, every node below it and the lines of their 代価表 sheets.
    void SetupTree(TDbZQ &db, TVstDisp &tree, TVstNode *node);
    // Items of an open unit-price sheet, each with the items below it.
    void SetupItems(const TSekPaDesign &design, std::vector<ISekPaItem *> items);

    int RevisionCount() const { return m_design.RevisionCount; }
    // An updated target of a revised design: the values are shown, never written.
    bool ReadOnly() const { return m_readOnly; }
    bool TreeTarget() const { return m_tree != nullptr; }
    const TSekPaJknShown &Shown() const { return m_shown; }
    TRRule_List &Rules() { return m_rules; }
    TRShift_DList &Shifts() { return m_shifts; }

    // The message of the first check the input fails (rules only); empty when it may be written.
    QString Check(const TSekPaJknInput &input) const;
    // Writes the input into every target; nothing when no correction is switched on.
    void Write(const TSekPaJknInput &input);
    // The input written into one document; Code is the item's (empty for a tree node).
    void WriteValues(TXMLTag &doc, const QString &code, const TSekPaJknInput &input) const;

private:
    void Load(const std::vector<const TXMLTag *> &docs);
    void WriteTree(const TSekPaJknInput &input);
    void WriteItem(ISekPaItem &item, const TSekPaJknInput &input);

    TSekPaJknKind m_kind;
    TRRule_List m_rules;
    TRShift_DList m_shifts;
    TSekPaDesign m_design;
    TSekPaJknShown m_shown;
    bool m_readOnly = false;
    TDbZQ *m_db = nullptr;
    TVstDisp *m_tree = nullptr;
    TVstNode *m_node = nullptr;
    std::vector<ISekPaItem *> m_items;
};

} // namespace zq
