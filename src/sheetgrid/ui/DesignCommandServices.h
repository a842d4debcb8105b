#pragma once
// What the sheet editors' commands need from dialogs and output that other parts of the program
// provide: the import and export wizards, the sheet settings and rounding dialogs, the Excel
// output controller of print, preview and Excel output, and the design database. The program
// installs them at start-up; tests install scripted ones.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zq {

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

// "計算書の設定": edits Sheet in place.
class ISheetSettingsDialog
{
public:
    virtual ~ISheetSettingsDialog() = default;
    virtual void Setup(TVstView *tree, TVstNode *node, int mode, TLsObj &sheet,
                       const TLsObj &reference, TTrObj *item) = 0;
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

// The first serial number and page number chosen in the print dialog.
struct TPrnStartInfo
{
    int FirstSerial = 1;
    int FirstPage = 1;
};

// One entry of the controller's export list.
struct TExportEntry
{
    TTrObj *Node = nullptr;
    int32_t LsTyp = 0;
    int32_t LsNo = 0;
    const TLsObj *Sheet = nullptr;
    QString BookName;
    QString ExcelSheetName;
    QString SheetName;
};

// Output back ends of WriteBooks.
enum TBookBackEnd : int { bbXls = 1, bbXlsx = 2, bbExcel = 4, bbPrint = 8 };

// The Excel book the user picked in the export dialog and the back end that writes it.
struct TExcelTarget
{
    QString FileName;
    int BackEnd = bbXlsx;
};

// The Excel output controller of one print, preview or Excel command; freed by the command.
class IXlsCtrl
{
public:
    virtual ~IXlsCtrl() = default;
    virtual void SetProgressSteps(int first, int last) = 0;
    virtual void ShowProgress(QWidget *over) = 0;
    virtual void CloseProgress() = 0;
    // The book of a back end named Name; negative when it cannot be created.
    virtual int CreateBook(int backEnd, const QString &name) = 0;
    virtual void CloseBook(int backEnd, const QString &name, bool save) = 0;
    virtual int AddEntry(const TExportEntry &entry) = 0;
    // The print dialog of the preview window with Options; false when cancelled.
    virtual bool ExecutePrintDialog(int options, TPrnStartInfo &start) = 0;
    // "Ｅｘｃｅｌブックの出力": the book to write; none when cancelled.
    virtual std::optional<TExcelTarget> ExecuteExportDialog(const QString &bookName) = 0;
    // The report form the preview window used last.
    virtual int LastForm() const = 0;
};

struct TDesignCommandServices
{
    std::function<std::unique_ptr<IImportWizard>()> ImportWizard;
    std::function<std::unique_ptr<IExportWizard>()> ExportWizard;
    std::function<std::unique_ptr<ISheetSettingsDialog>()> SheetSettings;
    std::function<std::unique_ptr<IMarumeDialog>()> MarumeDialog;
    std::function<std::unique_ptr<IXlsCtrl>(QWidget *owner)> XlsCtrl;
    // The design database whose open work the apply-to-same-form command rewrites.
    TDbZQ *Database = nullptr;
};
// The program's services; the wizards are the sheet grid's own from the start. What is not
// installed makes its command say it is not available.
TDesignCommandServices &DesignCommandServices();

} // namespace zq
