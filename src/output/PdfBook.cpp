/*
 * Turns a print book into one PDF in two passes: the first finds the form of every page, the
 * second sets the paper, draws the page through TPageDrawing and plays the drawing layer onto the
 * painter. The target file is not opened before the first pass has succeeded, and the finished
 * output takes its place at the final commit.
 */
#include "output/PdfBook.h"

#include "foundation/SaveFile.h"
#include "sheetgrid/Sheet.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <map>

namespace zq {

int WritePdfBook(const TXlsPrnBook &book, const TPdfBookJob &job)
{
    const std::vector<TPrnPage> pages = book.Pages();
    if (pages.empty())
        return kPrintNoPages;
    // Every page's form first: a missing one writes nothing.
    std::map<QString, TCrPageForm> forms;
    // The pointers stay valid while forms grows, as inserting into a std::map moves no existing
    // element.
    std::vector<const TCrPageForm *> pageForms;
    for (const TPrnPage &page : pages) {
        const TSheet *sheet = book.SheetAt(page)->Sheet;
        const QString key = PageFormKey(sheet->PaperSize, sheet->PaperOrient);
        auto at = forms.find(key);
        if (at == forms.end()) {
            std::optional<TCrPageForm> form =
                OpenPageForm(job.FormFolder, sheet->PaperSize, sheet->PaperOrient);
            if (!form)
                return kPrintNoForm;
            at = forms.emplace(key, *form).first;
        }
        pageForms.push_back(&at->second);
    }

    QSaveFile file(job.FileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EZQError(QStringLiteral("ファイル %1 に書き込めません。").arg(job.FileName));
    {
        // The inner scope ends the writer before the file is committed. An exception in it leaves
        // the QSaveFile uncommitted, and an older file of that name stays.
        QPdfWriter writer(&file);
        writer.setTitle(job.Title);
        writer.setCreator(QStringLiteral("ZQ"));
        // The first layout must be set before the painter begins, because beginning opens that
        // page; later layouts are set before newPage for the same reason.
        writer.setPageLayout(PageLayoutOf(*pageForms.front()));
        QPainter painter;
        if (!painter.begin(&writer))
            throw EZQError(QStringLiteral("ファイル %1 に書き込めません。").arg(job.FileName));
        TPageDrawing drawing(job.Options, TPageTarget{true, writer.resolution()});
        TCrDraw draw;
        std::map<const TSheet *, int> zooms; // one per sheet, worked out at its first page
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(PageLayoutOf(*pageForms[i]));
                writer.newPage();
            }
            draw.Clear();
            const TSheet *sheet = book.SheetAt(pages[i])->Sheet;
            auto zoom = zooms.find(sheet);
            if (zoom == zooms.end())
                zoom = zooms.emplace(sheet, PagePrintZoom(book, pages[i], *pageForms[i])).first;
            draw.SetPrintScale(zoom->second);
            // PageInfo counts pages from 0, RenderPages from 1.
            const TPageInfo info = job.PageInfo ? job.PageInfo(int(i)) : TPageInfo();
            drawing.RenderPages(draw, *pageForms[i], book, int(i) + 1, info, pages[i]);
            draw.PrintOut(painter);
        }
        painter.end();
    }
    if (!CommitSaveFile(file))
        throw EZQError(QStringLiteral("ファイル %1 に書き込めません。").arg(job.FileName));
    return 0;
}

} // namespace zq
