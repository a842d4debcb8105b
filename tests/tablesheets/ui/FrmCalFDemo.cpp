// Pictures of the figure sheet editor (not a test): a 図形体積計算書 with a row of each figure,
// the figure dialog opened on its empty row with a trapezoid typed in, and the sheet after
// 変　更, at the normal and a 16 pt font, and its printed pages as a PDF, saved into the folder
// given.
#include "DemoFolder.h"

#include "calcsheets/CalcItem.h"
#include "database/DesignTables.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "output/PdfBook.h"
#include "output/XlsCtrl.h"
#include "output/workbook/XlsPrnBook.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "tablesheets/ui/FrmCalF.h"
#include "tablesheets/ui/FrmFigr.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

using namespace zq;

namespace {

// The dimensions follow the order of the tags below, with the number of places last. A figure that
// lacks one passes an empty string in its position, so the trapezoid leaves the fifth entry empty
// and still gives 2 places.
void AddRow(calcsheets::TCalcItem &item, const char *station, const char *kind,
            const QStringList &dims, const char *remark)
{
    item.CalcRows.AddRow();
    item.CalcRows.SetRow(item.CalcRows.Count() - 1);
    item.CalcRows.SetInteger(clwCALCLISTNO, item.CalcRows.Count());
    item.CalcRows.SetString(clwCALCLISTSOKUTEN, QString::fromUtf8(station));
    item.CalcRows.SetString(clwCALCLISTTEKIYO, QString::fromUtf8(remark));
    TXMLTag xml;
    TXMLNode *block = xml.ForceNode(xml.ForceRoot(), {QStringLiteral("%blcalc")});
    xml.WriteString(block, QString::fromUtf8(kind), QStringLiteral("%typ"));
    const char *tags[] = {"%a", "%b", "%c", "%d", "%e", "%num"};
    // A list shorter than six would leave the remaining tags empty, since value() returns an empty
    // string past the end.
    for (int i = 0; i < 6; ++i)
        xml.WriteString(block, dims.value(i), QString::fromLatin1(tags[i]));
    item.CalcRows.SetString(clwCALCLISTSANSIKI, xml.GetTagText());
}

// The sheet as its preview prints it, into Dir/calf-print.pdf.
void PrintPdf(TFrmCalF &form, const QString &dir)
{
    TZQXlsCtrl ctrl(nullptr);
    TXlsPrnBook &book = ctrl.PrnBook();
    const QString name = form.FLsData.LsNam;
    book.CreateBook(name, 0, 0);
    TAXType *entry = ctrl.Entries().GetItem(ctrl.Entries().AddItem());
    entry->Kind = form.FLsData.LsTyp;
    entry->Number = form.FLsData.LsNo;
    // The entry keeps a pointer to the form's own data, so the form has to stay alive until the
    // output is done.
    entry->Header = &form.FLsData;
    entry->BookName = name;
    entry->SheetName = MakeSheetName(name);
    book.OpenBook(name, name);
    book.SelectBook(name);
    // The form needs the controller only while it writes the sheet. The pointer is cleared right
    // afterwards because ctrl is local to this function and would leave it dangling.
    form.FXlsCtrl = &ctrl;
    form.OutputSheet(book, *entry);
    form.FXlsCtrl = nullptr;
    TPdfBookJob job;
    job.FileName = QDir(dir).filePath(QStringLiteral("calf-print.pdf"));
    job.Title = name;
    job.FormFolder = QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
    job.Options = TPagePrintOptions::FromSettings(GlobalSettings, false);
    WritePdfBook(book, job);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The defaults come before the first form is built, so that the forms and the PDF options
    // start from the same settings.
    ApplyBuiltInDefaults(GlobalSettings, {});
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    // Each pass starts from this saved font, so the larger size of one pass is not carried into
    // another. Size 0 stands for the font left as it is.
    const QFont normal = QApplication::font();
    for (const int size : {0, 16}) {
        QFont font = normal;
        if (size > 0)
            font.setPointSize(size);
        QApplication::setFont(font);
        const QString tail = size > 0 ? QStringLiteral("-16pt") : QString();
        calcsheets::TCalcItem item;
        item.Sheet.LsTyp = 0x443000;
        item.Sheet.LsNo = 1;
        item.Sheet.LsNam = QStringLiteral("路体盛土");
        item.SheetRow.AddRow();
        item.SheetRow.SetRow(0);
        item.SheetRow.SetString(slwLISTNAME, QStringLiteral("盛土の図形"));
        AddRow(item, "No.1", "台　形", {"1.5", "2.5", "0.8", "10", "", "2"}, "法尻");
        AddRow(item, "No.2", "ヘロン", {"3.2", "4.1", "5.05", "12.5", "", "1"}, "");
        AddRow(item, "No.3", "円", {"2.4", "120", "", "6", "", "3"}, "集水桝");
        AddRow(item, "No.4", "オベリスク", {"2", "3", "1.25", "4", "5.5", "2"}, "");
        TFrmCalF form(nullptr);
        form.SetupEmbedded(item);
        form.resize(1366, 740);
        form.show();
        zqtest::WaitUntil([&] { return form.isVisible(); });
        zqtest::SaveGrab(form, dir, QStringLiteral("calf-run%1.png").arg(tail));
        // The last row is the empty one below the four figures, and the dialog is opened on it.
        const int row = form.WorkGrid()->Sheet()->GetRowCount();
        // The timer is set before the dialog exists, because EditRowFigure does not return until
        // the dialog is closed. It fires inside the dialog's event loop, fills in the fields,
        // takes the picture and presses the button that lets the call return. The references stay
        // valid, as form and dir outlive that call.
        QTimer::singleShot(300, &form, [&form, &dir, tail] {
            auto *dialog = form.findChild<TFrmFigr *>();
            if (!dialog)
                return;
            // The figure is chosen before the dimensions are entered, since it decides which rows
            // the dialog shows.
            dialog->CmbFig->setCurrentIndex(fkTrapezoid);
            dialog->DesignGrid->setFocus();
            // A, B, C, 延長 and ヶ所数 (the row of E is hidden for a trapezoid).
            const std::pair<int, const char *> dims[] = {
                {2, "1.2"}, {3, "2.8"}, {4, "0.65"}, {5, "15"}, {7, "2"}};
            for (const auto &[r, dim] : dims)
                dialog->DesignGrid->Sheet()->SetEntryText(2, r, QString::fromLatin1(dim), false);
            dialog->DesignGrid->GotoCell(2, 7);
            zqtest::SaveGrab(*dialog, dir, QStringLiteral("calf-dialog%1.png").arg(tail));
            dialog->BtnOK->click();
        });
        form.WorkGrid()->GotoCell(3, row);
        form.EditRowFigure(row, true);
        zqtest::SaveGrab(form, dir, QStringLiteral("calf-after%1.png").arg(tail));
        // The PDF has a fixed name without the font suffix, so it is written in the first pass
        // only.
        if (size == 0)
            PrintPdf(form, dir);
        // The picture of design mode comes after the PDF, and run mode is restored before the form
        // is put away.
        form.MIDesignMode->trigger();
        zqtest::SaveGrab(form, dir, QStringLiteral("calf-design%1.png").arg(tail));
        form.MIRunMode->trigger();
        // The figure added through the dialog is only for the pictures. The item ends with this
        // pass, so the change is dropped and not saved.
        form.SetModified(false);
        form.hide();
    }
    return 0;
}
