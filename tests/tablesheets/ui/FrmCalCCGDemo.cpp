// Pictures of the general table editor over a formula sheet's item: a table with two header
// rows and a merged caption, rows with averages and a subtotal row, in run and design mode at the
// normal and a 16 pt font; and its settings dialog as the import shows it. Saved into the folder
// given.
#include "DemoFolder.h"

#include "calcsheets/CalcItem.h"
#include "calcsheets/ui/FrmLsEditCCG.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/ui/DesignCommandServices.h"
#include "tablesheets/ui/FrmCalCCG.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

using namespace zq;

namespace {

// Builds a stored table by hand: one settings row whose XML keeps page, columns and header cells
// under %sheetform, then one calculation row per table line with its cells under %blcalc.
// SetupEmbedded later builds the sheet from both.
void FillItem(calcsheets::TCalcItem &item)
{
    item.Sheet.LsTyp = 0x462000;
    item.Sheet.LsNo = 1;
    item.Sheet.LsNam = QStringLiteral("側溝工");
    item.SheetRow.AddRow();
    item.SheetRow.SetString(slwLISTNAME, QStringLiteral("側溝数量計算"));
    TXMLTag doc;
    TXMLNode *form = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%sheetform")});
    // Seven columns, two header rows, portrait, paper 9 (A4), 100 % zoom and 25 rows per page.
    // Fields are found by position, so the empty ones must stay.
    doc.WriteString(form, QStringLiteral(",,7,,,1,,2,,1,9,100,25"), QStringLiteral("%sheet"));
    // Formula letters are column letters: b×c makes 体積 from 距離 and 断面積. The fields "1,V" after it
    // sum the column and offer the total as V.
    const QStringList items = {
        QStringLiteral("測点,3,0,0,,0,,0"),     QStringLiteral("距離,4,0,2,,0,,0"),
        QStringLiteral("断面積,2,0,2,,0,,1"),   QStringLiteral("延長,2,0,2,,0,,0"),
        QStringLiteral("体積,2,0,3,b×c,1,V,0"), QStringLiteral("面積,2,0,3,c×d,1,A,0"),
        QStringLiteral("摘要,1,-1,0,,0,,0")};
    const QStringList labels = {QStringLiteral("測点"),       QStringLiteral("距離"),
                                QStringLiteral("断面積(m2)"), QStringLiteral("延長(m)"),
                                QStringLiteral("体積(m3)"),   QStringLiteral("面積(m2)"),
                                QStringLiteral("摘要")};
    for (int i = 0; i < items.size(); ++i) {
        doc.WriteString(form, items[i], TXMLTag::MakeTagName(QStringLiteral("%cols"), i));
        // Column items count from 0 but cells from 1, so item 0 is labelled in cell 1 of header
        // row 2.
        doc.WriteString(form, labels[i], TXMLTag::MakeTagName(QStringLiteral("%cell"), i + 1, 2));
    }
    // The 1 after the caption stretches it one column to the right, here over columns 3 and 4.
    doc.WriteString(form, QStringLiteral("寸法,1,0"),
                    TXMLTag::MakeTagName(QStringLiteral("%cell"), 3, 1));
    doc.WriteString(form, QStringLiteral("数量,1,0"),
                    TXMLTag::MakeTagName(QStringLiteral("%cell"), 5, 1));
    item.SheetRow.SetXML(slwSUMLISTSANSIKI, &doc);
    const std::vector<QStringList> rows = {
        {QStringLiteral("No.0"), QString(), QStringLiteral("1.25"), QStringLiteral("20.0")},
        {QStringLiteral("No.1"), QStringLiteral("20.00"), QStringLiteral("1.40"),
         QStringLiteral("20.0"), QString(), QString(), QStringLiteral("盛土[$D$A]区間")},
        {QStringLiteral("No.2"), QStringLiteral("20.00"), QStringLiteral("1.10"),
         QStringLiteral("20.0")},
        {}};
    for (size_t r = 0; r < rows.size(); ++r) {
        TXMLTag xml;
        TXMLNode *block = xml.ForceNode(xml.ForceRoot(), {QStringLiteral("%blcalc")});
        // Cell 0 becomes %fcol_a and the remark, cell 6, %fcol_g. Empty cells are not written, so
        // the computed columns e and f have no stored value.
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty())
                xml.WriteString(block, rows[r][c], QStringLiteral("%fcol_") + QChar(u'a' + c));
        item.CalcRows.AddRow();
        item.CalcRows.SetInteger(clwCALCLISTORDER, int(r));
        item.CalcRows.SetString(clwCALCLISTSANSIKI, xml.GetTagText());
        // Flag 15 makes the empty last row a subtotal row.
        if (rows[r].isEmpty())
            item.CalcRows.SetFlag(15, 1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ApplyBuiltInDefaults(GlobalSettings, {});
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    TDbZQ db;
    DesignCommandServices().TableSettings = [&db] {
        return std::unique_ptr<ITableSettingsDialog>(
            std::make_unique<calcsheets::TLsEditCCGDialog>(db));
    };
    // Kept before the loop because setFont below changes what QApplication::font() returns.
    const QFont normal = QApplication::font();
    for (const int size : {0, 16}) {
        QFont font = normal;
        if (size > 0)
            font.setPointSize(size);
        QApplication::setFont(font);
        const QString tail = size > 0 ? QStringLiteral("-16pt") : QString();
        // Declared before the form, so it outlives the editor working on its rows.
        calcsheets::TCalcItem item;
        FillItem(item);
        TFrmCalCCG form(nullptr);
        form.SetupEmbedded(item);
        form.resize(1366, 740);
        form.show();
        zqtest::WaitUntil([&] { return form.isVisible(); });
        zqtest::SaveGrab(form, dir, QStringLiteral("ccg-run%1.png").arg(tail));
        form.MIDesignMode->trigger();
        zqtest::SaveGrab(form, dir, QStringLiteral("ccg-design%1.png").arg(tail));
        form.MIRunMode->trigger();
        // The import's settings step on a copy of the table.
        QTemporaryDir temp;
        const QString file = temp.filePath(QStringLiteral("側溝.zqa"));
        form.ExportTable(file, 1);
        // Armed before ImportTable, which does not return while its modal dialog is open; the
        // timer fires inside that dialog's event loop. The delay gives the dialog time to appear.
        QTimer::singleShot(800, [&] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                zqtest::SaveGrab(*dialog, dir, QStringLiteral("ccg-import%1.png").arg(tail));
                // Rejecting only after the grab closes the dialog and lets ImportTable return;
                // otherwise the run would wait for a person.
                if (auto *d = qobject_cast<QDialog *>(dialog))
                    d->reject();
            }
        });
        form.ImportTable(file, true);
        form.SetModified(false);
        form.hide();
    }
    return 0;
}
