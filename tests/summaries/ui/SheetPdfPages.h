#pragma once
// A sheet editor's pages as its print-out writes them: where they lie on their paper, and as the
// built-in PDF printer writes them, read back page by page with pdftotext.
#include "../../output/PrintRunFixture.h"

#include "output/PdfBook.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/FrmDesign.h"

#include <QDir>

namespace zqtest {

// The print book the editor's output writes through Ctrl; nil when none could be made (the
// failure is recorded).
inline zq::TXlsPrnBook *SheetPrintBook(zq::TFrmDesign &form, zq::TLsObj &ls, zq::TZQXlsCtrl &ctrl)
{
    using namespace zq;
    const QString name = ls.LsNam;
    TXlsBook &book = *ctrl.BookOfFlag(xbPrint);
    if (book.CreateBook(name, 0, 0) < 0) {
        ADD_FAILURE() << "no print book";
        return nullptr;
    }
    TAXType *entry = ctrl.Entries().GetItem(ctrl.Entries().AddItem());
    entry->Kind = ls.LsTyp;
    entry->Number = ls.LsNo;
    entry->Header = &ls;
    entry->BookName = name;
    entry->SheetName = MakeSheetName(ls.LsNam);
    book.OpenBook(name, name);
    book.SelectBook(name);
    book.SetWriteSuppressed(false);
    form.FXlsCtrl = &ctrl;
    form.OutputSheet(book, *entry);
    form.FXlsCtrl = nullptr;
    return &dynamic_cast<TXlsPrnBook &>(book);
}

inline QString PageFormFolder()
{
    return QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
}

// Where each printed page of the editor's sheet lies on its paper.
inline std::vector<zq::TPageGeometry> SheetPageGeometries(zq::TFrmDesign &form, zq::TLsObj &ls)
{
    using namespace zq;
    TZQXlsCtrl ctrl(nullptr);
    TXlsPrnBook *book = SheetPrintBook(form, ls, ctrl);
    if (!book)
        return {};
    std::vector<TPageGeometry> pages;
    for (const TPrnPage &page : book->Pages()) {
        const TSheet *sheet = book->SheetAt(page)->Sheet;
        const std::optional<TCrPageForm> pageForm =
            OpenPageForm(PageFormFolder(), sheet->PaperSize, sheet->PaperOrient);
        if (!pageForm) {
            ADD_FAILURE() << "no page form";
            return {};
        }
        pages.push_back(PageGeometry(*book, page, *pageForm));
    }
    return pages;
}

// The rows of a page that, with the border lines along their edges, pass the paper's top or
// left edge or its printable area's right or bottom edge, as "page n: left,top - right,bottom".
inline QStringList RowsOffThePrintableArea(const std::vector<zq::TPageGeometry> &pages)
{
    QStringList off;
    for (size_t i = 0; i < pages.size(); ++i) {
        const zq::TPageGeometry &page = pages[i];
        const qreal reach = zq::kBorderReachMm * page.Zoom / 100;
        for (const QRectF &r : page.Rows)
            if (r.left() < 0 || r.top() < 0 || r.right() + reach > page.Printable.right() ||
                r.bottom() + reach > page.Printable.bottom())
                off << QStringLiteral("page %1: %2,%3 - %4,%5")
                           .arg(i + 1)
                           .arg(r.left())
                           .arg(r.top())
                           .arg(r.right())
                           .arg(r.bottom());
    }
    return off;
}

// Empty when the book could not be written (the failure is recorded). KeepAs, when given, is
// where the PDF is copied to.
inline QStringList SheetPdfPages(zq::TFrmDesign &form, zq::TLsObj &ls,
                                 const QString &keepAs = QString())
{
    using namespace zq;
    TZQXlsCtrl ctrl(nullptr);
    TXlsPrnBook *book = SheetPrintBook(form, ls, ctrl);
    if (!book)
        return {};
    const QString name = ls.LsNam;
    QTemporaryDir dir;
    TPdfBookJob job;
    job.FileName = QDir(dir.path()).filePath(QStringLiteral("sheet.pdf"));
    job.Title = name;
    job.FormFolder = PageFormFolder();
    job.Options = TPagePrintOptions::FromSettings(GlobalSettings, false);
    if (WritePdfBook(*book, job) != 0) {
        ADD_FAILURE() << "the PDF was not written";
        return {};
    }
    if (!keepAs.isEmpty())
        QFile::copy(job.FileName, keepAs);
    return PdfPageTexts(job.FileName);
}

} // namespace zqtest
