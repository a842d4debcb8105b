#pragma once
// The headless model of a formula calculation sheet: its 細別 items, the records of their
// embedded sheets and drawings, and the reading and storing of each item's body ("%blcalc")
// together with the work-table rows the embedded sheets and drawings keep outside it.
#include "calcsheets/CalcItem.h"
#include "calcsheets/SbtItem.h"
#include "calcsheets/SheetLists.h"
#include "database/DesignTables.h"

#include <memory>

namespace zq {
class TDbTblTool;
class TSimlAnsList;
} // namespace zq

namespace zq::calcsheets {

// The work tables a body is read from and stored into, open, chosen by the caller for the job.
struct TBodyTables
{
    TTblSLW &Sheets;
    TTblTRW &Tree;
    TTblCLW &Calc;
    TTblFGW &Figures;
    TTblULW &UserLists;
};

// Positions Table's key index on Key and reads the row; false (the range cancelled either way)
// when absent.
bool FindByKey(TMyTbl &table, const QVariant &key);

// The five tables of the tool's work, taken from its pool opened and given back at the end.
class TBodyTablesLease
{
public:
    explicit TBodyTablesLease(TDbTblTool &tool);
    ~TBodyTablesLease();
    TBodyTablesLease(const TBodyTablesLease &) = delete;
    TBodyTablesLease &operator=(const TBodyTablesLease &) = delete;
    TBodyTables &Tables() { return m_tables; }

private:
    TDbTblTool &m_tool;
    TBodyTables m_tables;
};

// What the view is told while rows are read: an object of an item's editor is ready to show
// (its captions can be set).
class IRowObjectObserver
{
public:
    virtual ~IRowObjectObserver() = default;
    virtual void ObjectShown(TObjItem &object) = 0;
};

class TFormulaSheet
{
public:
    TFormulaSheet();
    ~TFormulaSheet();
    TFormulaSheet(const TFormulaSheet &) = delete;
    TFormulaSheet &operator=(const TFormulaSheet &) = delete;

    TSbtList Items;
    TCalcList CalcList;  // embedded sheets of the current rows
    TCalcList CalcList2; // embedded sheets of the old rows
    TFigrList FigrList;
    TFigrList FigrList2;
    TObjList SharedObjects; // objects of the old rows, without panels
    TSheetLst Sheets;

    quint8 ListMode = 1; // mode of the items' object lists
    qint32 SheetNo = 0;  // LsNo of the sheet being edited: its embedded sheets hang under it
    bool CaseSensitive = false;
    bool BatchRun = false; // a recalculation or batch output: figure objects are not saved
    TSimlAnsList *Answers = nullptr; // the station simulation's answer list, when given
    IRowObjectObserver *Observer = nullptr;

    // The item's object list, made on first need.
    TObjList &ObjectsOf(TSbtItem &item);
    // Adds an object of Kind to the item's list with its record from the sheet's lists; nullptr
    // for a kind the list's mode refuses.
    TObjItem *AddRowObject(TSbtItem &item, int kind);

    // Builds the item's rows and row objects from its body ("%blcalc", then "%blcalc_old").
    void ReadSheetBody(TSbtItem &item, TBodyTables &tables);
    // Writes the item's rows into "%blcalc" (after what it holds: the caller removes the old
    // "line" elements) and stores the embedded sheets and drawings.
    void WriteSheetBody(TSbtItem &item, TBodyTables &tables);
    // The LISTCONT of the free-form folder entry Name; false when there is none.
    static bool FindFreeFormText(TBodyTables &tables, const QString &name, QString &text);
    // Ties a free form to the folder form Name whose stored text is Content: the header takes
    // the name, the form's "%blcln" block replaces the sheet's and the links are read from it.
    void ReconnectFreeForm(TCalcItem &calc, const QString &name, const QString &content);

    // A store, inside the caller's transaction: BeginStore clears the written marks, StoreItem
    // replaces an item's "line" elements by its rows (reading the rows first when they never
    // were), EndStore deletes the embedded sheets and drawings no item wrote.
    void BeginStore();
    void StoreItem(TSbtItem &item, TBodyTables &tables);
    void EndStore(TBodyTables &tables);

    // The item payload with the contents of its embedded sheets and drawings; an item whose rows
    // were never read is read into a scratch copy first.
    void WriteItemPayload(TXMLTag &xml, TXMLNode *node, TSbtItem &item, const TLsObj *sheet,
                          TBodyTables &tables);

    // The sketch (略図) of a unit-price sheet without layout variant: a figure row of kind 1, the
    // first row of the sheet's header item, kept in FIGUREDAT under the number "%fig" of the
    // header's "%blcalc". ReadSketch makes it (in a list of mode 0) and loads its figure when the
    // number is there; StoreSketch writes the figure as Name, or deletes its row when the sketch
    // is empty, then its tags, links and number.
    TObjItem *ReadSketch(TSbtItem &header, TBodyTables &tables);
    void StoreSketch(TSbtItem &header, TBodyTables &tables, const QString &name);
    static TObjItem *SketchOf(const TSbtItem &header);
    // Whether sheets of Kind carry a sketch.
    static bool HasSketch(int kind);

    // The result an embedded sheet gives its row: 0, or kIncompleteSheetError when the sheet is
    // detached, incomplete (blank mark), or a folder-linked free form that lost its entry.
    static qint32 EmbeddedSheetResult(const TCalcItem &item);

private:
    TObjItem *NewObject(TSbtItem &item, int kind, bool old);
    void ReadLine(TSbtItem &item, TBodyTables &tables, TXMLNode *line, bool old);
    void ReadSheetLine(TSbtItem &item, TBodyTables &tables, TXMLNode *line, bool old);
    void ReadDrawingLine(TSbtItem &item, TBodyTables &tables, TXMLNode *line, int kind, bool old);
    void ReadPastedObject(TSbtItem &item, TObjItem &object, TXMLNode *line);
    void LinkFreeForm(TCalcItem &calc, TBodyTables &tables);
    void EnterRowNames(TRowItem &row);
    void EnterLinkNames(const TLnkCellList &links, quint8 value);
    void Shown(TObjItem &object);
    qint32 StoreCalcItem(TCalcItem &calc, TBodyTables &tables);
    void StoreFigure(TObjItem &object, TBodyTables &tables, TXMLTag &xml, TXMLNode *line);
    // The object's FIGUREDAT row written (or deleted when it is empty); its number, 0 for none.
    qint32 StoreFigureRow(TObjItem &object, TBodyTables &tables, const QString &name);
};

} // namespace zq::calcsheets
