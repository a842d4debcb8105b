#pragma once
// The Excel output controller: what one print, preview or Excel export holds for its length.
// One book of each back end, the progress window, the export entries (which sheet goes to which
// book and output sheet), the output sheet names given out, the link document through which
// books written in one job refer to each other's cells, and the folders and filters of the
// Excel save and open dialogs.
#include "output/workbook/XlsFileBook.h"
#include "output/workbook/XlsPrnBook.h"

#include "foundation/LibList.h"
#include "foundation/XMLTag.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QObject;

namespace zq {

struct TTrObj;
struct TLsObj;

// No default printer: an output job does not start.
ZQ_DECLARE_ERROR(EPrinter, EZQError)

inline constexpr char16_t kNoDefaultPrinter[] = u"デフォルト プリンタが存在しません";

// Book choice flags of the writers.
enum TXlsBookFlag : int { xbXls = 1, xbXlsx = 2, xbAuto = 4, xbPrint = 8 };

// The progress window of a job as the writers move it; the window itself belongs to the
// program's window layer, a job without one runs with a window that shows nothing.
class IXlsProgress
{
public:
    virtual ~IXlsProgress() = default;
    virtual void Show() = 0;
    // Lets the user see the end for a moment, then hides the window.
    virtual void Close() = 0;
    virtual void SetStepMode(bool on) = 0;
    virtual void SetStepMin(int value) = 0;
    virtual void SetStepMax(int value) = 0;
    virtual void SetStepPosition(int value) = 0;
    virtual int GetStepPosition() const = 0;
    virtual void SetMin(int value) = 0;
    virtual void SetMax(int value) = 0;
    // Lets events run now and then, so that the abort button works.
    virtual void SetPosition(int value) = 0;
    virtual int GetPosition() const = 0;
    virtual bool Aborted() const = 0;
};

// A job without a window of its own: positions are kept, nothing is shown, nothing aborts.
class TQuietProgress : public IXlsProgress
{
public:
    void Show() override {}
    void Close() override {}
    void SetStepMode(bool) override {}
    void SetStepMin(int) override {}
    void SetStepMax(int) override {}
    void SetStepPosition(int value) override { m_step = value; }
    int GetStepPosition() const override { return m_step; }
    void SetMin(int value) override { m_position = value; }
    void SetMax(int) override {}
    void SetPosition(int value) override { m_position = value; }
    int GetPosition() const override { return m_position; }
    bool Aborted() const override { return false; }

private:
    int m_step = 0;
    int m_position = 0;
};

// One output range a writer wrote for an export entry.
struct TASType
{
    int FirstRow = 0;
    int Value = 0;
    int Sequence = 0;
};

class TASList : public TListObject<TASType>
{
public:
    int AddItem() { return Add(std::make_unique<TASType>()); }
};

// One sheet written by a job.
struct TAXType
{
    TTrObj *Node = nullptr;
    int32_t Kind = 0;
    int32_t Number = 0;
    const TLsObj *Header = nullptr;
    QString BookName;
    QString SheetName; // the output sheet's
    QString OwnName;   // the sheet's own
    TASList Ranges;
    uint8_t Active = 1;
};

class TAXList : public TListObject<TAXType>
{
public:
    int AddItem() { return Add(std::make_unique<TAXType>()); }
};

// An output sheet name given out for a part of an entry.
struct TPXType
{
    const TAXType *Entry = nullptr;
    QString Name;
    int Part = 0;
};

// The link document: one element per link name, below it optionally "N<area>" and "N<row>",
// the innermost holding the book name, sheet name, column and row a value was written to.
class TXlsLink : public TXMLTag
{
public:
    bool Active = false;
};

// A formula that could not be written as one: its cell holds the value instead.
struct TValueCell
{
    QString SheetName;
    QString Reference;
};

// Link texts of the grids' cells; empty while the link document is inactive.
QString FormatLinkSet(const TXlsLink &link, const QString &name, int area, int row);
QString FormatLinkGet(const TXlsLink &link, const QString &name, int area, int row,
                      uint8_t roundKind, int digits, int divisor);
// Name + "0" for the sheet variant 0, + "1" for the variant 0x100, else Name.
QString LinkNameOfKind(const QString &name, int sheetKind);
// Applies a link text to the cell just written at (Col, Row) of SheetName in BookName: a "set"
// records where the value went; a "get" answers the Excel formula that reads a recorded value.
// Empty for anything else, an inactive document or a name never set.
QString XlsLinkFormula(TXlsLink &link, const QString &linkText, const QString &bookName,
                       const QString &sheetName, int col, int row);

// Where the Excel save and open dialogs start: folders and filter indexes remembered in the
// user's options.
struct TExcelDialogSettings
{
    QString ExportFolder;
    int ExportFilter = 0;
    QString ImportFolder;
    int ImportFilter = 0;
    // The files chosen in this job; a chosen file's folder and filter are remembered.
    QString ExportFile;
    QString ImportFile;

    static TExcelDialogSettings Load();
    void Save() const;
    // The folder a dialog starts in: the remembered one when it exists, else the documents.
    static QString StartFolder(const QString &folder);
};

// The Excel file types the save dialog offers, in order, and the open dialog.
QStringList ExcelExportFilters();
QStringList ExcelImportFilters();

class TZQXlsCtrl : private IXlsValueCellObserver
{
public:
    // Owner: the form the job runs over. Raises EPrinter without a default printer.
    explicit TZQXlsCtrl(QObject *owner, std::unique_ptr<IXlsProgress> progress = nullptr);
    ~TZQXlsCtrl() override;
    TZQXlsCtrl(const TZQXlsCtrl &) = delete;
    TZQXlsCtrl &operator=(const TZQXlsCtrl &) = delete;

    QObject *Owner() const { return m_owner; }
    IXlsProgress &Progress() const { return *m_progress; }
    bool GetAborted() const { return m_progress->Aborted(); }

    TXlsBook &XlsBook() const { return *m_xls; }
    TXlsBook &XlsxBook() const { return *m_xlsx; }
    TXlsBook &AutoBook() const { return *m_auto; }
    TXlsPrnBook &PrnBook() const { return *m_prn; }
    // The xlsx book for an Excel version after 2006, else the xls book.
    TXlsBook &GetCrtBook(int version) const;
    // The book of one book choice flag; none for anything else.
    TXlsBook *BookOfFlag(int flag) const;

    TAXList &Entries() { return m_entries; }
    // The first entry of that sheet kind and number; nil when none.
    TAXType *FindEntry(int kind, int number) const;
    // The output sheet name of part Part of an entry: the entry's own for part 0, else made
    // unique within the entry's book.
    QString UniqueSheetName(const TAXType &entry, int part);

    TXlsLink &Link() { return m_link; }
    TExcelDialogSettings &DialogSettings() { return m_dialogs; }

    // Cells whose formula went in as a value, to be named at the end of the job.
    void AddValueCell(const TValueCell &cell) { m_valueCells.push_back(cell); }
    const std::vector<TValueCell> &ValueCells() const { return m_valueCells; }
    // What the job tells of them; empty when there are none.
    QString ValueCellsMessage() const;

    // Where the default printer's name comes from (tests put a printerless machine in place);
    // answers the previous source.
    using TPrinterSource = std::function<QString()>;
    static TPrinterSource SetDefaultPrinterSource(TPrinterSource source);

private:
    QObject *m_owner;
    std::unique_ptr<IXlsProgress> m_progress;
    void ValueCellWritten(const QString &sheetName, const QString &reference) override
    {
        AddValueCell({sheetName, reference});
    }

    std::unique_ptr<TXlsFileBook> m_xls;
    std::unique_ptr<TXlsBook> m_xlsx;
    std::unique_ptr<TXlsBook> m_auto;
    std::unique_ptr<TXlsPrnBook> m_prn;
    TAXList m_entries;
    TListObject<TPXType> m_names;
    TXlsLink m_link;
    TExcelDialogSettings m_dialogs;
    std::vector<TValueCell> m_valueCells;
};

// Creates FileName as a book of Book, lets Write fill it (the book's current) with the back
// end's writes switched on, and saves it. A folder that cannot be written, a book that cannot be
// made or saved raise EZQError ("Excelのファイルを作成出来ませんでした。" or the book's message);
// the file of that name is then left as it was.
void WriteWholeBook(TXlsBook &book, const QString &fileName, int version,
                    const std::function<void()> &write);
// The same, where Write answers whether the book is to be kept: false closes it unsaved (and
// answers false), the file of that name left as it was.
bool WriteWholeBookIf(TXlsBook &book, const QString &fileName, int version,
                      const std::function<bool()> &write);

// Whether a controller exists and its link document is active.
bool IsXlsLinkActive(const TZQXlsCtrl *ctrl);

// Applies the link text of the cell just written at (Col, Row) of SheetName: a "set" is
// recorded whatever the book; a "get" formula goes into the automation book only, written into
// Cell while the book's write suppression is lifted. Nothing while the job's links are inactive.
void WriteXlsLink(TZQXlsCtrl *ctrl, TXlsBook &book, const std::function<TXlsCellMethod *()> &cell,
                  const QString &linkText, const QString &bookName, const QString &sheetName,
                  int col, int row);

} // namespace zq
