#pragma once
// Variables that other sheets computed, gathered for the formula engine's cache; the order
// in which the sheets of the tree are calculated; marked sheets of the print selection; the
// answer names noted by the station simulation.
#include "formula/RPCore.h"
#include "foundation/LibList.h"

#include <QString>
#include <memory>

namespace zq {

class TXMLTag;
struct TLsObj;
struct TTrObj;

// A node of a tree view, as the tree that holds it hands it out.
using TTreeNode = const void *;

// What the order lists and the gathering need of a tree view; the main window's tree and the
// print selection's tree implement it.
class TCalcTree
{
public:
    virtual ~TCalcTree() = default;
    // The node's tree record; nullptr for none and for the hidden root.
    virtual TTrObj *GetTrObj(TTreeNode node) const = 0;
    virtual TTreeNode GetParent(TTreeNode node) const = 0;
    virtual TTreeNode GetFirstChild(TTreeNode node) const = 0;
    virtual TTreeNode GetNextSibling(TTreeNode node) const = 0;
};

// ---- variables of other sheets

// Half-width, and lower case unless the case-sensitive option is on.
void NormalizeVarName(const QString &text, QString &name);
// A number when the text (without commas) is one, else the text itself.
void ParseVarValue(const QString &text, TRPValue &value);
// Adds the "%clval" variables of a sheet's settings document; Items stays sorted by Name.
void GatherSheetVarsFromBlock(TRPItems &items, const TXMLTag &document);
// Adds the "%xlvar" variables of an Excel-folder entry's settings document, sorted by Name.
void GatherExcelVarsFromBlock(TRPItems &items, const TXMLTag &document);
// Takes the record of the variable's Name, or inserts one at its sorted place, and copies
// the variable into it.
TRPItem *MergeVariable(TRPItems &items, const TRPItem &variable);

// What a recalculation hands to a sheet editor. Each slot is owned; a caller that puts in a
// list it does not own releases the slot before freeing the record.
struct TRecalcVars
{
    qint32 Tag = 0;
    std::unique_ptr<TRPItems> Spare;
    std::unique_ptr<TRPItems> SheetVars;
    std::unique_ptr<TRPItems> ExcelVars;
};
std::unique_ptr<TRecalcVars> NewRecalcVars();
void FreeRecalcVars(std::unique_ptr<TRecalcVars> &vars);

// ---- calculation order

struct TOdrCalcItem
{
    std::unique_ptr<TListInteger> Path; // built when first needed
    TTreeNode Node = nullptr;
    TTrObj *TrObj = nullptr;
    TLsObj *LsObj = nullptr;
};

class TOdrCalcList : public TListObject<TOdrCalcItem>
{
public:
    // A new item with an empty path; the caller fills node, tree record and sheet.
    TOdrCalcItem *AddItem();
    // Into calculation order: the tree's order, a node's own sheets before its children's,
    // then by priority and by sheet order.
    void Sort();
    virtual int Priority(const TOdrCalcItem &item) const = 0;

protected:
    const TCalcTree *m_tree = nullptr;

private:
    const TListInteger &PathOf(TOdrCalcItem &item);
};

// Over the main window's tree view.
class TVstCalcList : public TOdrCalcList
{
public:
    void SetTree(const TCalcTree *tree) { m_tree = tree; }
    int Priority(const TOdrCalcItem &item) const override;
};

// Over the tree of the print selection dialogs.
class TTrvCalcList : public TOdrCalcList
{
public:
    void SetSelector(const TCalcTree *tree) { m_tree = tree; }
    int Priority(const TOdrCalcItem &item) const override;
};

// The priority of a sheet that goes after every other.
inline constexpr int kCalcLast = 9999;

bool HasMarkedSheet(const TCalcTree &tree, TTreeNode node);
bool SubtreeHasMarkedSheet(const TCalcTree &tree, TTreeNode node);
bool NodeOrSubtreeHasMarkedSheet(const TCalcTree &tree, TTreeNode node);

// ---- answer names of the station simulation

struct TSimlAnsItem
{
    QString Name;
    quint8 Value = 0;
};

class TSimlAnsList : public TListObject<TSimlAnsItem>
{
public:
    void SetAnswer(const QString &name, bool keepCase, quint8 value);
    // 0 for a name never set.
    quint8 GetAnswer(const QString &name, bool keepCase) const;
    // By bisection of the folded name; nullptr when absent.
    TSimlAnsItem *Find(const QString &name) const;

private:
    // The index of name, or -(insertion position) - 1.
    int Locate(const QString &name) const;
};

} // namespace zq
