#pragma once
// A sheet editor's pages as its print-out writes them into the built-in PDF printer, read back
// page by page with pdftotext.
#include "../../output/PrintRunFixture.h"

#include "output/PdfBook.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/ui/FrmDesign.h"

#include <QDir>

namespace zqtest {

// Empty when the book could not be written (the failure is recorded). KeepAs, when given, is
// where the PDF is copied to.
inline QStringList SheetPdfPages(zq::TFrmDesign &form, zq::TLsObj &ls,
                                 const QString &keepAs = QString())
{
    using namespace zq;
    TZQXlsCtrl ctrl(nullptr);
    const QString name = ls.LsNam;
    TXlsBook &book = *ctrl.BookOfFlag(xbPrint);
    if (book.CreateBook(name, 0, 0) < 0) {
        ADD_FAILURE() << "no print book";
        return {};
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
    QTemporaryDir dir;
    TPdfBookJob job;
    job.FileName = QDir(dir.path()).filePath(QStringLiteral("sheet.pdf"));
    job.Title = name;
    job.FormFolder = QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
    job.Options = TPagePrintOptions::FromSettings(GlobalSettings, false);
    if (WritePdfBook(dynamic_cast<TXlsPrnBook &>(book), job) != 0) {
        ADD_FAILURE() << "the PDF was not written";
        return {};
    }
    if (!keepAs.isEmpty())
        QFile::copy(job.FileName, keepAs);
    return PdfPageTexts(job.FileName);
}

} // namespace zqtest
