#pragma once
// The input side of the water-supply composition: the trees it works on, the reading of the
// "積算総括表" sheets of the design's Excel-folder workbooks into a water-supply tree, and the
// numbering of equally named siblings that both trees get before they are matched.
#include "foundation/LibList.h"
#include "sheetgrid/ImportFile.h"

#include <QString>
#include <array>
#include <memory>

namespace zq {

class TMyDb;
class TDbTblTool;
class TDesignNode;
class TVstDisp;
struct TTrObj;
struct TTreeItem;

// One answer of a detail row's conditions: Column counts from the 条件個数 column (1-based).
struct TQAItem
{
    int Column = 0;
    QString Answer;
};
class TQAList : public TListObject<TQAItem>
{
};

// One detail row of a water-supply 細別.
struct TSL6Item
{
    QString Code;
    QString Name;
    QString Kika; // the fifth 規格 column
    QString Unit;
    QString PremiumClass; // 割増区分
    QString Quantity;     // as the cell shows it
    TQAList Answers;
    int Ordinal = 0; // its place in the item's detail rows, 0-based
    int Occurrence = 0;
    bool Used = false;
};
class TSL6List : public TListObject<TSL6Item>
{
};
class TSL6Link : public TValueList<TSL6Item *>
{
};

class TTrNodePosList;

// A place of an item in its tree: the item, the place of its parent (none for a top item) and
// the children's places, owned.
struct TTrNodePos
{
    TTreeItem *Item = nullptr;
    TTrNodePos *Parent = nullptr;
    std::unique_ptr<TTrNodePosList> Children;
};
class TTrNodePosList : public TListObject<TTrNodePos>
{
public:
    TTrNodePos *AddPos(TTreeItem *item, TTrNodePos *parent);
};
// Places of a list, not owned: the sorted copies matching works on.
class TTrNodeLink : public TValueList<TTrNodePos *>
{
};

struct TTreeItem
{
    int Level = 0; // 1 to 4; top items are of level 1
    QString Name;
    QString Unit;
    int TwinNumber = 0;       // 0 for the first of equally named siblings, then 1, 2 ...
    bool Composition = false; // level 4: made by the composition
    TDesignNode *DesignNode = nullptr;
    TTrObj *NodeObject = nullptr;
    TTreeItem *Reference = nullptr; // an item of the other tree of the same name, not taken over
    int Ordinal = 0;                // design items: the count of the list after adding it
    int WaterOrdinal = 0;           // water-supply items: the same
    QString Kika;
    std::unique_ptr<TSL6List> Details; // a water-supply 細別's detail rows
    QString Folded;                    // FoldName(Name), the key names are compared under
};

// The items of one tree in the order added and the places of its top items.
class TTreeList : public TListObject<TTreeItem>
{
public:
    TTrNodePosList Root;

    // Appends an item of Level (1 to 4, else nothing) with its place under the current item of
    // the level above (the top when there is none); it becomes the current item of its level.
    TTreeItem *AddItem(int level, const QString &name, const QString &unit);
    // AddItem for a water-supply item: its kika, its composition flag (level 4) and its water
    // ordinal. False and nothing added when Name is empty.
    bool AddWaterItem(int level, const QString &name, const QString &kika, const QString &unit);
    // AddItem for a design item: its composition flag (level 4: TREEDAT flag 23), node, node
    // object and ordinal.
    TTreeItem *AddDesignItem(int level, const QString &name, const QString &unit, bool composition,
                             TDesignNode *node, TTrObj *object);
    // The current item of Level (1 to 4), or null.
    TTreeItem *Current(int level) const;
    // No item is current any more.
    void ClearCurrent() { m_current.fill(nullptr); }

private:
    std::array<TTrNodePos *, 5> m_current{};
};

// Text mapped to half width and lower case, as names are compared.
QString FoldName(const QString &text);

// The one order of the trees' sorts and searches: level, folded name, composition flag, ordinal,
// water ordinal. Negative, zero or positive.
int CompareTreeItems(const TTreeItem &a, const TTreeItem &b);

// Reads one "積算総括表" sheet, given by the cells it stores, into Tree under a top item named
// EntryName. A sheet without the twelve header cells contributes nothing.
void ReadSummarySheet(const TBookCells &cells, const QString &entryName, TTreeList &tree);

// Reads every "積算総括表" sheet of every workbook of the work's Excel folder, in the folder's
// order. An entry holding no workbook contributes nothing; one whose workbook cannot be read
// raises EZQError naming the entry.
void ReadExcelFolderBooks(TMyDb &db, const QString &workNo, TTreeList &tree);

// Fills Tree with the design's items of levels 1 to 4 from the tree view, each top node
// collapsed and then visited with its descendants, parents first. Every visited node gets its
// content mark; a 細別 the composition made and not locked loses its picked-up sign, which is
// written to its TREEDAT record of Tool's work where it changed.
void SnapshotDesignTree(TDbTblTool &tool, TVstDisp &view, TTreeList &tree);

// Numbers the twins of every sibling group of the tree, children's groups before their
// parents'.
void NumberTwinItems(TTrNodePosList &root);

} // namespace zq
