// Pictures of the general calculation sheet editor on the sample design: every page of the
// 一般計算書 of 掘削工 and of the 調書タイプ of 盛土工 and their print previews, saved into the
// folder given with the sheets printed to PDF and written as .xlsx and .xls books; a second
// argument gives the font's point size. The quantities shown are printed.
#include "SampleDemo.h"

#include "calcsheets/ui/FrmCalG.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "output/PdfBook.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace zq;
using namespace zq::calcsheets;

namespace {

// The sheet written as the output commands write it: its print book as a PDF, and its .xlsx
// and .xls books.
bool Books(TFrmCalG &form, const QString &dir, const QString &name)
{
    for (const int flag : {xbPrint, xbXlsx, xbXls}) {
        TZQXlsCtrl ctrl(nullptr);
        TXlsBook &book = *ctrl.BookOfFlag(flag);
        const QString file =
            flag == xbPrint ? name
                            : QDir(dir).filePath(name + (flag == xbXlsx ? QStringLiteral(".xlsx")
                                                                        : QStringLiteral(".xls")));
        if (book.CreateBook(file, flag == xbPrint ? 0 : 2007, 0) < 0)
            return false;
        TAXType *entry = ctrl.Entries().GetItem(ctrl.Entries().AddItem());
        entry->Kind = form.FLsData.LsTyp;
        entry->Number = form.FLsData.LsNo;
        entry->Header = &form.FLsData;
        entry->BookName = file;
        entry->SheetName = name;
        book.OpenBook(file, file);
        book.SelectBook(file);
        // As the print-out writes a book of its job.
        book.SetWriteSuppressed(false);
        form.FXlsCtrl = &ctrl;
        form.OutputSheet(book, *entry);
        form.FXlsCtrl = nullptr;
        if (flag != xbPrint) {
            book.CloseBook(file, true);
            continue;
        }
        TPdfBookJob job;
        job.FileName = QDir(dir).filePath(name + QStringLiteral(".pdf"));
        job.FormFolder = QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
        if (WritePdfBook(ctrl.PrnBook(), job) != 0)
            return false;
    }
    return true;
}

// The picture of the sheet's print preview, taken from inside its modal loop.
bool PreviewPicture(TFrmCalG &form, const QString &dir, const QString &name)
{
    bool saved = false;
    QTimer::singleShot(1500, &form, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != &form && w->isVisible() && w->isWindow() &&
                w->objectName() == QStringLiteral("FrmPrn")) {
                saved = w->grab().save(QDir(dir).filePath(name));
                w->close();
            }
    });
    form.MIView->trigger();
    return saved;
}

bool Pictures(TDbZQ &db, qint32 sheetNo, qint32 kind, const QString &dir, const QString &suffix)
{
    TLsObj sheet;
    sheet.LsNo = sheetNo;
    sheet.LsTyp = kind;
    sheet.LsNam = QStringLiteral("一般計算書");
    TFrmCalG form(&db);
    form.SetupSheet(&sheet);
    form.resize(1366, 740);
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    bool saved = true;
    for (TSbtItem *item : form.Model.Items) {
        form.LvlItem->SelectNodes({item->Node}, true, false);
        form.LvlItemChange(item->Node);
        std::printf("%d %s: %s %s\n", sheetNo, qPrintable(item->Sub.Name),
                    qPrintable(form.EdtValue->text()), qPrintable(form.EdtTani->text()));
    }
    if (!form.Model.Items.empty()) {
        TSbtItem *first = form.Model.Items.front();
        form.LvlItem->SetFocused(first->Node);
        form.LvlItemChange(first->Node);
    }
    for (int type = ptFront; type <= ptGeneral; ++type) {
        if (!form.SelectPageOfType(type))
            continue;
        QTest::qWait(50);
        saved = saved && zqtest::SaveGrab(
                             form, dir,
                             QStringLiteral("calg-%1-%2%3.png").arg(sheetNo).arg(type).arg(suffix));
    }
    const QString name = QStringLiteral("calg-%1%2").arg(sheetNo).arg(suffix);
    saved = saved && Books(form, dir, name) &&
            PreviewPicture(form, dir, name + QStringLiteral("-preview.png"));
    // The edit menu on each page, the 細別 page's with the item tree holding the focus.
    for (int type = ptCommon; type <= ptGeneral; ++type) {
        if (!form.SelectPageOfType(type))
            continue;
        if (type == ptGeneral && !form.Model.Items.empty()) {
            form.LvlItem->SelectNodes({form.Model.Items.front()->Node}, true, false);
            form.activateWindow();
            (void)QTest::qWaitForWindowActive(&form);
            form.LvlItem->setFocus();
        }
        QTest::qWait(50);
        form.UpdateStatus();
        form.MIEdit->popup(form.mapToGlobal(QPoint(40, 30)));
        QTest::qWait(100);
        saved = saved &&
                zqtest::SaveGrab(
                    *form.MIEdit, dir,
                    QStringLiteral("calg-%1-%2-menu%3.png").arg(sheetNo).arg(type).arg(suffix));
        form.MIEdit->hide();
    }
    form.SetModified(false);
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zqtest::TSampleDemo demo(argc, argv);
    if (!demo.Ready())
        return 2;
    ExtractPrintForms(); // as the program does at its start
    GlobalSettings.MTC_PrintHCvr_CGG = true;
    TDbZQ &db = demo.Db;
    const QString &dir = demo.Dir, &suffix = demo.Suffix;
    const bool saved = Pictures(db, 5, skGeneralCalc, dir, suffix) &&
                       Pictures(db, 17, skGeneralCalc | 0x100, dir, suffix);
    return saved ? 0 : 1;
}
