#pragma once
// What the formula sheets use of the editors and searches above them, filled by the program:
// the editors of embedded sheets by base kind (so that this library never includes a table
// editor) and the standard figure search.
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QWidget;

namespace zq {
class TObjectContainer;
class TXlsBook;
class TZQXlsCtrl;
struct TAXType;
class TVstDisp;
class TVstNode;
class TVstView;
class TMarumeMs;
class TMemSLW;
} // namespace zq

namespace zq::calcsheets {

class TCalcItem;

// An embedded sheet's editor: shown modally over the sheet editor, or only storing the sheet
// into its calculation-sheet item without a window (the recalculation run's path).
class IEmbeddedSheetEditor
{
public:
    virtual ~IEmbeddedSheetEditor() = default;
    // 1 when the sheet was changed and stored.
    virtual int ShowModal(QWidget *owner) = 0;
    virtual bool Modified() const = 0;
    virtual void SaveData() = 0;
    // Writes the sheet into the formula sheet's print book for Entry, whose sheet name its first
    // sheet takes; false when the editor prints nothing (the print job then names the sheet).
    virtual bool OutputSheet(TXlsBook &book, TAXType &entry)
    {
        (void)book;
        (void)entry;
        return false;
    }
};

struct TEmbeddedSheetContext
{
    TVstView *Tree = nullptr;
    TVstNode *Node = nullptr; // the 細別 item's tree node
    TCalcItem *Item = nullptr;
    bool Hidden = false;
    bool LinkMode = false;
    TZQXlsCtrl *XlsCtrl = nullptr;   // the output job writing the sheet, when it prints
    TMemSLW *HostSheetRow = nullptr; // the formula sheet's own sheet row
};

using TEmbeddedEditorMaker =
    std::function<std::unique_ptr<IEmbeddedSheetEditor>(const TEmbeddedSheetContext &)>;

class TEmbeddedSheetEditors
{
public:
    void Register(int baseKind, TEmbeddedEditorMaker maker) { m_makers[baseKind] = maker; }
    void Unregister(int baseKind) { m_makers.erase(baseKind); }
    bool Has(int baseKind) const { return m_makers.count(baseKind) > 0; }
    // Nullptr when no editor is registered for the item's base kind.
    std::unique_ptr<IEmbeddedSheetEditor> Create(int baseKind,
                                                 const TEmbeddedSheetContext &context) const
    {
        const auto it = m_makers.find(baseKind);
        return it == m_makers.end() ? nullptr : it->second(context);
    }

private:
    std::map<int, TEmbeddedEditorMaker> m_makers;
};

// The editor class of an embedded sheet's base kind ("TFrmCalX" ...); empty when the kind has
// none.
QString EmbeddedEditorClass(int baseKind);

// A form chosen from the design's free-form folder: its name and stored text.
struct TFreeFormChoice
{
    QString Name;
    QString Content;
};

struct TCalcSheetServices
{
    TEmbeddedSheetEditors EmbeddedEditors;
    // The standard figure search: the chosen drawing's figure loaded into Into; false when
    // cancelled or when the valid record has no figure.
    std::function<bool(TVstNode *node, QWidget *owner, TObjectContainer &into)> StandardFigure;
    // The tree dialogs of the general sheet's item commands, over Owner; true on OK (the tree is
    // then changed and, where the dialog asks for it, recalculated). MasterReference adds level-4
    // items at Node from the masters (StoredEstimates: from the stored estimates instead);
    // EditTreeItem opens the tree item editor on Node, in mode 1
    // adding a level-4 item, in mode 3 changing it.
    std::function<bool(TVstDisp &tree, TVstNode *node, bool storedEstimates, QWidget *owner)>
        MasterReference;
    std::function<bool(TVstDisp &tree, TVstNode *node, int mode, QWidget *owner)> EditTreeItem;
    // The level rounding dialog on the model as set up; true on OK.
    std::function<bool(TMarumeMs &model, QWidget *owner)> LevelRounding;
    // The free-form list of the open design: the form chosen, nothing when cancelled.
    std::function<std::optional<TFreeFormChoice>(QWidget *owner)> ChooseFreeForm;
    // The installation reads Excel links as text (SEKATR), not as numbers.
    bool ExcelTextValues = false;
};
TCalcSheetServices &CalcSheetServices();

} // namespace zq::calcsheets
