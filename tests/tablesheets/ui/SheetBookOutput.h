#pragma once
// A sheet editor's output in tests: the sheet written into a book as the output commands do,
// and the text of a PDF's pages.
#include "foundation/ZQRegistry.h"
#include "output/PdfBook.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsBook.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/ui/FrmDesign.h"

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zqtest {

// The text of each page of a PDF, as pdftotext reads it (Layout: in its columns).
inline QStringList PdfPageTexts(const QString &pdf, bool layout = false)
{
    QProcess tool;
    QStringList args{pdf, QStringLiteral("-")};
    if (layout)
        args.prepend(QStringLiteral("-layout"));
    tool.start(QStringLiteral("pdftotext"), args);
    EXPECT_TRUE(tool.waitForFinished(120000));
    QStringList pages = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Writes the editor's sheet into the book of Flag as its output commands do.
inline zq::TXlsBook &WriteSheetBook(zq::TFrmDesign &form, zq::TZQXlsCtrl &ctrl, int flag,
                                    const QString &name)
{
    using namespace zq;
    TXlsBook &book = *ctrl.BookOfFlag(flag);
    EXPECT_GE(book.CreateBook(name, flag == xbXlsx ? 2007 : 0, 0), 0);
    TAXType *entry = ctrl.Entries().GetItem(ctrl.Entries().AddItem());
    entry->Kind = form.FLsData.LsTyp;
    entry->Number = form.FLsData.LsNo;
    entry->Header = &form.FLsData;
    entry->BookName = name;
    entry->SheetName = MakeSheetName(form.FLsData.LsNam);
    book.OpenBook(name, name);
    book.SelectBook(name);
    book.SetWriteSuppressed(false);
    form.FXlsCtrl = &ctrl;
    form.OutputSheet(book, *entry);
    form.FXlsCtrl = nullptr;
    if (flag == xbXlsx)
        book.CloseBook(name, true);
    return book;
}

// The pages of a print book as the PDF printer draws them, read back by pdftotext.
inline QStringList PrintedPdfPages(zq::TXlsBook &book, bool layout = false)
{
    using namespace zq;
    QTemporaryDir dir;
    TPdfBookJob job;
    job.FileName = QDir(dir.path()).filePath(QStringLiteral("book.pdf"));
    job.Title = QStringLiteral("book");
    job.FormFolder = QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
    job.Options = TPagePrintOptions::FromSettings(GlobalSettings, false);
    EXPECT_EQ(WritePdfBook(dynamic_cast<TXlsPrnBook &>(book), job), 0);
    return PdfPageTexts(job.FileName, layout);
}

} // namespace zqtest
