// Pictures of the unit-quantity table editor (not a test): a 単位数量計算表 with items and a
// subtotal, at the normal and a 16 pt font and at the two header variants, and its printed page
// as a PDF, saved into the folder given.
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
#include "tablesheets/ui/FrmCalE.h"

#include <QApplication>

using namespace zq;

namespace {

// Appends one item line to the sheet. The count is taken after the append, so the first call gives
// n = 1 and stores number 1 with order 0: numbers start at 1, orders at 0.
void AddRow(calcsheets::TCalcItem &item, const char *name, const char *unit, const char *per,
            const char *remark, bool subtotal = false)
{
    item.CalcRows.AddRow();
    const int n = item.CalcRows.Count();
    // The setters below take no row index, so the new last row has to be selected before they
    // write.
    item.CalcRows.SetRow(n - 1);
    item.CalcRows.SetInteger(clwCALCLISTNO, n);
    item.CalcRows.SetInteger(clwCALCLISTORDER, n - 1);
    item.CalcRows.SetString(clwCALCLISTSOKUTEN, QString::fromUtf8(name));
    item.CalcRows.SetString(clwCALCLISTTEKIYO, QString::fromUtf8(remark));
    // Flags 0 to 15 are all written as 0 first, so flag 15 alone tells a subtotal line from an
    // item line.
    for (int f = 0; f <= 15; ++f)
        item.CalcRows.SetFlag(f, 0);
    item.CalcRows.SetFlag(15, subtotal ? 1 : 0);
    TXMLTag xml;
    // Unit and quantity have no column of their own here; they go as text into an XML block in the
    // formula column, for example "ｍ３" under %unt and "35.5" under %tni.
    TXMLNode *block = xml.ForceNode(xml.ForceRoot(), {QStringLiteral("%blcalc")});
    xml.WriteString(block, QString::fromUtf8(unit), QStringLiteral("%unt"));
    xml.WriteString(block, QString::fromUtf8(per), QStringLiteral("%tni"));
    item.CalcRows.SetString(clwCALCLISTSANSIKI, xml.GetTagText());
}

// Builds the sample in memory, without a database: the sheet header, one sheet row, one tree row
// and six item lines. Only the variant number differs between calls.
void Fill(calcsheets::TCalcItem &item, int variant)
{
    item.Sheet.LsTyp = 0x432000;
    item.Sheet.LsNo = 1;
    item.Sheet.LsNam = QStringLiteral("側溝工 単位数量");
    item.SheetRow.AddRow();
    item.SheetRow.SetRow(0);
    item.SheetRow.SetString(slwLISTNAME, QStringLiteral("側溝工 単位数量"));
    item.SheetRow.SetFloat(slwSUMLISTNUM2, 250);
    TXMLTag xml;
    TXMLNode *block = xml.ForceNode(xml.ForceRoot(), {QStringLiteral("%blcalc")});
    xml.WriteString(block, QStringLiteral("100"), QStringLiteral("%per"));
    xml.WriteString(block, QStringLiteral("ｍ"), QStringLiteral("%unt"));
    // The variant goes into a second block beside %blcalc under the same root, as the text "0" or
    // "1".
    xml.WriteString(xml.ForceNode(xml.ForceRoot(), {QStringLiteral("%bltpna")}),
                    QString::number(variant), QStringLiteral("%cdefna"));
    item.SheetRow.SetXML(slwSUMLISTSANSIKI, &xml);
    item.TreeRows.AddRow();
    item.TreeRows.SetRow(0);
    item.TreeRows.SetSmallint(trwTREELEVEL, 4);
    item.TreeRows.SetString(trwMSYONAME, QStringLiteral("側溝工"));
    item.TreeRows.SetString(trwMSYOKIKA, QStringLiteral("Ｕ型側溝 300×300"));
    // Call order sets the stored order, so the subtotal, added fourth, gets number 4 and order 3.
    AddRow(item, "床掘り", "ｍ３", "35.5", "土砂");
    AddRow(item, "埋戻し", "ｍ３", "21.25", "");
    AddRow(item, "残土処理", "ｍ３", "14.25", "場外搬出");
    AddRow(item, "小計", "", "", "", true);
    AddRow(item, "基礎砕石", "ｍ２", "60", "t=10cm");
    AddRow(item, "Ｕ型側溝据付", "ｍ", "100", "");
}

void PrintPdf(TFrmCalE &form, const QString &dir, const QString &name)
{
    TZQXlsCtrl ctrl(nullptr);
    TXlsPrnBook &book = ctrl.PrnBook();
    const QString title = form.FLsData.LsNam;
    book.CreateBook(title, 0, 0);
    TAXType *entry = ctrl.Entries().GetItem(ctrl.Entries().AddItem());
    entry->Kind = form.FLsData.LsTyp;
    entry->Number = form.FLsData.LsNo;
    // The entry holds a pointer to the form's own sheet data, so the form has to stay alive while
    // the entry is in use.
    entry->Header = &form.FLsData;
    entry->BookName = title;
    entry->SheetName = MakeSheetName(title);
    book.OpenBook(title, title);
    book.SelectBook(title);
    // The controller is local to this function, so the form's pointer to it is set just for the
    // output call and cleared before it would dangle.
    form.FXlsCtrl = &ctrl;
    form.OutputSheet(book, *entry);
    form.FXlsCtrl = nullptr;
    TPdfBookJob job;
    job.FileName = QDir(dir).filePath(name);
    job.Title = title;
    job.FormFolder = QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
    job.Options = TPagePrintOptions::FromSettings(GlobalSettings, false);
    WritePdfBook(book, job);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The defaults have to be in place before PrintPdf takes its page options from GlobalSettings.
    ApplyBuiltInDefaults(GlobalSettings, {});
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    const QFont normal = QApplication::font();
    // Size 0 stands for the untouched application font; each pass starts from the saved copy, so
    // the 16 pt size never carries over.
    for (const int size : {0, 16}) {
        QFont font = normal;
        if (size > 0)
            font.setPointSize(size);
        QApplication::setFont(font);
        for (const int variant : {0, 1}) {
            // Variant 1 gives "-v1" at the normal size and "-v1-16pt" at 16 pt, so no run
            // overwrites another's picture.
            const QString tail = QStringLiteral("-v%1%2").arg(variant).arg(
                size > 0 ? QStringLiteral("-16pt") : QString());
            // Declared before the form and so destroyed after it, which keeps the item valid for
            // the form's whole life.
            calcsheets::TCalcItem item;
            Fill(item, variant);
            TFrmCalE form(nullptr);
            form.SetupEmbedded(item);
            form.resize(1366, 740);
            form.show();
            zqtest::WaitUntil([&] { return form.isVisible(); });
            form.WorkGrid()->GotoCell(3, 4);
            zqtest::SaveGrab(form, dir, QStringLiteral("cale-run%1.png").arg(tail));
            // The PDF is written at the normal size only, so a full run leaves four pictures and
            // two PDFs.
            if (size == 0)
                PrintPdf(form, dir, QStringLiteral("cale-print%1.pdf").arg(tail));
            form.SetModified(false);
            form.hide();
        }
    }
    return 0;
}
