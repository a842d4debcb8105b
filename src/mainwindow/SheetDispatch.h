#pragma once
// Which sheets a node may be given, and how a sheet is opened: the editor factory keyed by
// editor type, and the recalculation that an editor's result flags call for.
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QObject;

namespace zq {

struct TAXType;
struct TLsObj;
struct TTrObj;
struct TRecalcVars;
struct TFSekoChikuItem;
class TSimlAnsList;
class TVstDisp;
class TVstNode;
class TXlsBook;
class TZQXlsCtrl;

// One entry of the Insert sub-menus.
struct TInsertKind
{
    int Kind;
    bool Enabled;
};
// The sheet kinds a node of Level and sheet Group may hold, in menu order; HasPriceSheet says
// the node has a 代価表 already.
std::vector<TInsertKind> InsertKinds(int level, int group, bool hasPriceSheet);
// The node that a sheet of Kind belongs to when added or opened at a node of Level: the
// parent (-1) for a general calculation sheet at a level-4 node, else the node itself (0).
int TargetNodeShift(int kind, int level);

// The flags an editor reports when it closes.
struct TEditorResult
{
    bool RoundingSaved = false;
    bool Saved = false;
    bool CommonRecalc = false;
    bool CommonTotal = false;
    bool MaterialChanged = false;
    bool MaterialRecalc = false;
    bool RootRecalc = false;
    // The editor changed the work-breakdown tree (items pasted, deleted or their selection
    // toggled).
    bool TreeChanged = false;
};

// What runs after the editor closed: with Recalc, mode Mode on the node; ExtraMode (not 0) on
// the node without a sheet; RootMode (not 0) on the first node of the tree.
struct TRecalcPlan
{
    bool Recalc = false;
    int Mode = 0;
    int ExtraMode = 0;
    int RootMode = 0;
    bool operator==(const TRecalcPlan &) const = default;
};
TRecalcPlan PlanRecalc(int kind, const TEditorResult &result, bool costLinked);
// The free form knows only the rounding flag: it gives mode 10.
TRecalcPlan PlanFreeFormRecalc(const TEditorResult &result);

// What an editor is opened on.
struct TSheetEditorContext
{
    TTrObj *Node = nullptr;  // the node the editor works on
    TLsObj *Sheet = nullptr; // the sheet's header
    int EditorType = 0;
    // A recalculation run sets the editor up hidden: it builds its rows in set-up and stores
    // them in SaveData, with no window, dialog or question.
    bool Hidden = false;
    int RecalcMode = 0; // the run's mode (type 258 picks its editor by it)
    TVstDisp *Tree = nullptr;
    TVstNode *TreeNode = nullptr;
    TRecalcVars *Vars = nullptr;   // the run's variables of other sheets
    TSimlAnsList *Data = nullptr;  // the simulation's answers, handed through unchanged
    QObject *Owner = nullptr;      // the run's window
    TZQXlsCtrl *XlsCtrl = nullptr; // a batch print's output job
    qint32 StartItem = -1;         // a price sheet's row to show first (its TANSLISTNO)
};

// A sheet editor as the main window drives it: shown modally, then asked for its flags; or,
// set up hidden by a recalculation run, asked to store its sheet.
class ISheetEditor
{
public:
    virtual ~ISheetEditor() = default;
    virtual int ShowModal() = 0;
    virtual TEditorResult Result() const = 0;
    virtual void SaveData() = 0;
    // Price sheets re-read their unit prices for the design's plan date and area before a
    // hidden run stores them; other sheets hold no prices.
    virtual void RefreshUnitPrices(const QString &planYmd, const TFSekoChikuItem &area)
    {
        (void)planYmd;
        (void)area;
    }
    // Batch printing: writes the sheet into Book for the export entry Entry through the
    // context's output job; false when the editor has no print-out (nothing was written).
    virtual bool OutputSheet(TXlsBook &book, TAXType &entry)
    {
        (void)book;
        (void)entry;
        return false;
    }
    // Direct input from a summary (set up hidden): the item numbered TreeNo takes Text as its
    // quantity; false when the editor holds no such item, and SaveData then stores nothing new.
    virtual bool SetItemQuantity(qint32 treeNo, const QString &text)
    {
        (void)treeNo;
        (void)text;
        return false;
    }
    // The 細別 condition input of a price sheet set up hidden on its level-4 node (Mode 0 the
    // full input, 1 the 規格 change): the condition dialog over the context's owner; true when
    // it ended with OK (the caller then stores the sheet). Other sheets have none: false.
    virtual bool InsertL4Module(int mode)
    {
        (void)mode;
        return false;
    }
    // The contents renewal: lays the cover's or heading's items out with the section Number
    // (Clear: the existing contents go first) and stores the sheet; false when the editor has
    // no such items.
    virtual bool RenewCoverNumber(const QString &number, bool clear)
    {
        (void)number;
        (void)clear;
        return false;
    }
};

using TSheetEditorMaker = std::function<std::unique_ptr<ISheetEditor>(const TSheetEditorContext &)>;

// Editors by editor type; the program registers the editors it has.
class TSheetEditorFactory
{
public:
    void Register(int editorType, TSheetEditorMaker maker);
    // An editor that only hidden runs create: the sheet list treats its type as not built.
    void RegisterHidden(int editorType, TSheetEditorMaker maker);
    bool Has(int editorType) const;
    // Whether the type's editor opens a window.
    bool HasWindow(int editorType) const;
    // The editor of the type; nullptr when none is registered.
    std::unique_ptr<ISheetEditor> Create(const TSheetEditorContext &context) const;

private:
    std::map<int, TSheetEditorMaker> m_makers;
    std::set<int> m_hidden;
};

// The editor types of the sheet kinds that have an editor (every type but 0 and the contents
// page, which has a choice instead).
bool KindHasEditor(int kind);
// The message shown for a sheet whose editor this program does not have yet.
QString EditorMissingMessage(int kind);

} // namespace zq
