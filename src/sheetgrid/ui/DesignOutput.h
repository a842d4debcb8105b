#pragma once
// What the base sheet form needs of the output library for its print, preview and Excel
// commands and for the page count of a recalculation run. The output library sits above the
// sheet grid, so the form names its controller, books and export entries by declaration only
// and reaches them through these interfaces, which the output library implements; each editor
// hands the form its own print-out.
#include "sheetgrid/SheetLayoutBlocks.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

namespace zq {

struct TAXType;
struct TLsObj;
struct TTrObj;
class TDesignGrid;
class TXlsBook;
class TZQXlsCtrl;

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

// The output controller of one print, preview, Excel command or page count; freed by the
// command.
class IXlsCtrl
{
public:
    virtual ~IXlsCtrl() = default;
    // The controller the print-out writes through.
    virtual TZQXlsCtrl *Ctrl() = 0;
    virtual void SetProgressSteps(int first, int last) = 0;
    virtual void ShowProgress(QWidget *over) = 0;
    virtual void CloseProgress() = 0;
    // The book of a back end named Name; negative when it cannot be created.
    virtual int CreateBook(int backEnd, const QString &name) = 0;
    virtual void CloseBook(int backEnd, const QString &name, bool save) = 0;
    virtual void AddEntry(const TExportEntry &entry) = 0;
    // The export entry of a sheet kind and number; nil when there is none.
    virtual TAXType *FindEntry(int32_t kind, int32_t number) = 0;
    // Opens the entry's book of the back end under its name and makes it current.
    virtual TXlsBook &OpenEntryBook(int backEnd, TAXType &entry) = 0;
    // The pages and sheets of every book of the print back end.
    virtual TPageCount PrintPageCount() = 0;
    // "Ｅｘｃｅｌブックの出力": the book to write; none when cancelled.
    virtual std::optional<TExcelTarget> ExecuteExportDialog(const QString &bookName) = 0;
    // What the job tells at its end of cells written as values; empty when there are none.
    virtual QString ValueCellsMessage() const = 0;
};

// What an editor's print-out does for the form.
class IPrintOut
{
public:
    virtual ~IPrintOut() = default;
    // The controller of one job over Owner; raises when no job can start (no printer).
    virtual std::unique_ptr<IXlsCtrl> CreateXlsCtrl(QWidget *owner) = 0;
    // Binds the print-out to the sheet, the job's controller and the grids (Foot nil when the
    // sheet has no foot rows).
    virtual void Setup(const TLsObj &sheet, TZQXlsCtrl *ctrl, TDesignGrid *work,
                       TDesignGrid *foot) = 0;
    // Writes the sheet into Book for the export entry Entry.
    virtual void OutputBook(TXlsBook &book, TAXType &entry) = 0;
    // Writes the sheet into the book of each back end of Flags (TBookBackEnd bits) through the
    // sheet's export entry; a failure closes the book unsaved and propagates.
    virtual void WriteBooks(int flags) = 0;
    // The print dialog of the preview window with Options; false when cancelled.
    virtual bool ExecutePrintDialog(int options, TPrnStartInfo &start) = 0;
    // Kind 1 prints, 3 previews the controller's print book.
    virtual void ShowOutput(int kind, const TPrnStartInfo &start) = 0;
};

// Creates the book, registers the sheet's export entry for it and writes it through the
// print-out; false when the book cannot be created. A failure after the book exists closes it
// unsaved first.
bool WriteOutputBook(IXlsCtrl &ctrl, IPrintOut &printOut, int backEnd, const QString &bookName,
                     const TExportEntry &entry, bool closeAfterCreate);

} // namespace zq
