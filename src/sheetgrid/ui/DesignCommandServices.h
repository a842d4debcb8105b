#pragma once
// What the sheet editors' commands need from dialogs that other parts of the program provide:
// the import and export wizards, the sheet settings and rounding dialogs, and the design
// database. The program installs them at start-up; tests install scripted ones.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace zq {

namespace calcsheets {
class TCalcItem;
}
struct TLsObj;
struct TMarume;
struct TTrObj;
class TDbZQ;
class TDesignGrid;
class TVstNode;
class TVstView;

class IImportWizard
{
public:
    virtual ~IImportWizard() = default;
    virtual void Setup(const TLsObj &head, TDesignGrid *target) = 0;
    // 1 OK, 2 cancel.
    virtual int Execute(QWidget *editor) = 0;
    virtual QStringList GetImportLines() = 0;
    // 0 one line a row, 1 two lines with the values above, 2 two lines with the values below.
    virtual int GetLayout() = 0;
};

class IExportWizard
{
public:
    virtual ~IExportWizard() = default;
    virtual void Setup(TDesignGrid *grid) = 0;
    virtual int Execute(QWidget *editor) = 0;
};

// "計算書の設定" (mode 4) and "計算書の追加" (mode 1): edits Sheet in place. TrObj is the node's
// record, EditorSheet the sheet of the editor that opens it, CalcRec an embedding formula
// sheet's record whose buffers take the settings instead of the work tables (each may be null).
class ISheetSettingsDialog
{
public:
    virtual ~ISheetSettingsDialog() = default;
    virtual void Setup(TVstView *tree, TVstNode *node, TTrObj *trObj, const TLsObj *editorSheet,
                       TLsObj &sheet, calcsheets::TCalcItem *calcRec, int mode) = 0;
    // 1 OK.
    virtual int ShowModal(QWidget *owner) = 0;
    // A standard drawing was taken from the unit-quantity master (the sheet's rows were rebuilt).
    virtual bool StandardDrawingChosen() const = 0;
};

// "計算書の設定" of a general table (Purpose 1: of a table read from its file) and its "丸め設定"
// (Purpose 2): edits the sheet row of Bundle, the table's rows laid out as a formula sheet's item.
class ITableSettingsDialog
{
public:
    virtual ~ITableSettingsDialog() = default;
    virtual void Setup(TVstView *tree, TVstNode *node, TTrObj *trObj, const TLsObj *editorSheet,
                       TLsObj &sheet, calcsheets::TCalcItem &bundle, uint8_t purpose, int mode) = 0;
    // 1 OK.
    virtual int ShowModal(QWidget *owner) = 0;
};

// "丸め設定": edits Marume in place.
class IMarumeDialog
{
public:
    virtual ~IMarumeDialog() = default;
    virtual void Setup(TVstView *tree, const TLsObj &sheet, TMarume &marume, bool designMode) = 0;
    // 1 OK.
    virtual int ShowModal(QWidget *owner) = 0;
    // The rounding rule was changed (the sheet is recalculated after storing).
    virtual bool RuleChanged() const = 0;
};

struct TDesignCommandServices
{
    std::function<std::unique_ptr<IImportWizard>()> ImportWizard;
    std::function<std::unique_ptr<IExportWizard>()> ExportWizard;
    std::function<std::unique_ptr<ISheetSettingsDialog>()> SheetSettings;
    std::function<std::unique_ptr<IMarumeDialog>()> MarumeDialog;
    std::function<std::unique_ptr<ITableSettingsDialog>()> TableSettings;
    // The design database whose open work the apply-to-same-form command rewrites.
    TDbZQ *Database = nullptr;
};
// The program's services; the wizards are the sheet grid's own from the start. What is not
// installed makes its command say it is not available.
TDesignCommandServices &DesignCommandServices();

} // namespace zq
