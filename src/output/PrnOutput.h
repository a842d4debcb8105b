#pragma once
// The engine behind the print preview: the outputs started for print books (a printer or the
// preview), each drawing through a page control that keeps the report forms it opened, and the
// page loop that puts a book's pages on the printer or one page into the preview image. Callers
// add an output, start it, print books into it, end it and delete it again; the last two always
// run.
#include "output/PdfBook.h"
#include "output/PrnDevice.h"
#include "output/PrnPages.h"

#include <QImage>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace zq {

// Output kinds.
inline constexpr int kPrnPrinter = 1;
inline constexpr int kPrnPreview = 3;

// Print results besides kPrintNoForm (-903) and kPrintNoPages (-905).
inline constexpr int kPrintDocStart = -901; // the document did not start (or the user cancelled)
inline constexpr int kPrintDocEnd = -902;   // the document could not be ended
inline constexpr int kPrintWrongKind = -904;

// A report form opened for one paper and orientation.
struct TFrmItem
{
    std::optional<TCrPageForm> Form; // none when its file cannot be opened
    int PaperCode = 0;
    QString Key;      // such as "A4P"
    QString FileName; // Key + ".CRF"
};

// The forms a control opened, by key.
class TFrmList
{
public:
    TFrmItem *Find(const QString &key);
    TFrmItem &Add(TFrmItem item);
    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }

private:
    std::map<QString, TFrmItem> m_items;
};

// The page control of an output: what it draws with, where the drawing goes and the forms it
// opened.
class TCorep
{
public:
    explicit TCorep(QString documentName)
        : DocumentName(std::move(documentName))
    {
    }

    QString DocumentName;
    int ResolutionX = 0; // dots per inch of the output
    int ResolutionY = 0;
    int Zoom = 100;
    TFrmItem *CurrentForm = nullptr;
    TFrmList Forms;
    TCrDraw Draw;
    std::unique_ptr<IPrnDevice> Device; // the printer's document while it runs
    QImage PreviewImage;
};

// One output entry; entries added with a referenced entry share its control.
struct TPrnDev
{
    int Kind = 0;
    std::shared_ptr<TCorep> Control;
};

// What the engine asks of the window that holds it.
class IPrnHost
{
public:
    virtual ~IPrnHost() = default;
    // The print dialog's page range, copies and collation.
    virtual TPrnChoice PrintChoice() = 0;
    // The current printer's output for a document; none when the user cancelled.
    virtual std::unique_ptr<IPrnDevice> OpenPrinter(const QString &documentName) = 0;
    // Shows the book in the preview window until it closes.
    virtual int PreviewBook(TXlsPrnBook &book) = 0;
};

// How the preview draws a page: at Scale percent, or with -1 as wide as FitWidth pixels, on a
// screen of Dpi dots per inch.
struct TPreviewView
{
    int Scale = -1;
    int FitWidth = 0;
    qreal Dpi = 96;
};

class TPrnOutput
{
public:
    TPrnOutput(IPrnHost &host, QString formFolder);
    virtual ~TPrnOutput();
    TPrnOutput(const TPrnOutput &) = delete;
    TPrnOutput &operator=(const TPrnOutput &) = delete;

    // A new last entry: sharing Ref's control (of Ref's kind when Kind is 0), or with a control
    // of its own named DocumentName ("無題" when empty).
    TPrnDev *AddForm(int kind, TPrnDev *ref, const QString &documentName);
    // 0 or a job number when the last entry's output started, else kPrintDocStart. A failure is
    // told to the user; a cancelled file choice is not.
    int StartDoc();
    // Prints the book on the printer or shows it in the preview; Start advances by its pages.
    int PrintBook(TXlsPrnBook &book, IPrnProgress *progress, TStartInfo &start);
    // Ends the last entry's output: a document whose pages failed, or one the user abandoned
    // (Complete false), is discarded.
    int EndDoc(bool complete = true);
    void DeleteLastForm();
    TPrnDev *LastForm() const { return m_list.empty() ? nullptr : m_list.back().get(); }
    int Count() const { return int(m_list.size()); }

    // The pages of a book, worked out once per book and run.
    const std::vector<TPrnPage> &PagesOf(const TXlsPrnBook &book);
    // The zoom the sheet of Page prints at on Form, worked out once per sheet and run.
    int ZoomOf(const TXlsPrnBook &book, const TPrnPage &page, const TCrPageForm &form);
    // Page Index of the book; kPrintNoPages for an empty book or an index beyond its pages.
    int LocatePage(const TXlsPrnBook &book, int index, TPrnPage &page);
    // The last entry's form for a paper and orientation, opened on first use; none when its file
    // cannot be opened.
    TFrmItem *SelectForm(int paperCode, int orientationCode);
    // Draws page PageNo (from 1) on the last entry's output: the printer's next page or the
    // preview image.
    int RenderPage(const TXlsPrnBook &book, int pageNo, const TPageInfo &info,
                   const TPrnPage &page);
    // The page loop on the printer.
    int PrintPages(TXlsPrnBook &book, IPrnProgress *progress, TStartInfo &start);
    // Draws one page on the current form of the last entry's control; answers 0.
    virtual int RenderPages(const TXlsPrnBook &book, int pageNo, const TPageInfo &info,
                            const TPrnPage &page);

    void SetPreviewView(const TPreviewView &view) { m_view = view; }
    const TPreviewView &PreviewView() const { return m_view; }

    QString FormFolder;
    TPagePrintOptions Options;

private:
    bool SharesWithSameKind(const TPrnDev &entry) const;
    int RenderOnPrinter(TCorep &control, const TXlsPrnBook &book, int pageNo, const TPageInfo &info,
                        const TPrnPage &page);
    int RenderPreview(TCorep &control, const TXlsPrnBook &book, int pageNo, const TPageInfo &info,
                      const TPrnPage &page);

    IPrnHost &m_host;
    std::vector<std::unique_ptr<TPrnDev>> m_list;
    const TXlsPrnBook *m_pagesBook = nullptr;
    std::vector<TPrnPage> m_pages;
    std::map<std::pair<int, int>, int> m_zooms; // by book and sheet index
    TPreviewView m_view;
    TPageTarget m_target;
    bool m_failed = false;        // a page of the running document failed
    std::set<QString> m_toldKeys; // missing forms the preview told of
};

// The paper and orientation of a sheet as a person names them, such as "B5 縦".
QString PaperCaption(int paperCode, int orientationCode);
// The message of a sheet whose paper and orientation have no form.
QString NoFormText(const TSheet &sheet);

} // namespace zq
