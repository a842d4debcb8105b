// Pictures of the standard table editor: an average-section table and a steel table with rows,
// in run and design mode, at the normal and a 16 pt font, saved into the folder given.
#include "DemoFolder.h"

#include "calcsheets/CalcItem.h"
#include "database/DesignTables.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "tablesheets/ui/FrmCalX.h"

#include <QApplication>

using namespace zq;

namespace {

// One table to picture: the sheet's kind, the stem of its picture names and the texts of its rows.
// A row's first text belongs to column 1, the second to column 2 and so on, and an empty text
// leaves that cell as the new row has it.
struct TSample
{
    int Kind;
    const char *File;
    std::vector<QStringList> Rows;
};

void Fill(TFrmCalX &form, const TSample &sample)
{
    TSheet &work = *form.WorkGrid()->Sheet();
    for (const QStringList &texts : sample.Rows) {
        // The row count is read again for each sample row, because every insertion moves the last
        // row. The texts then go in at the same index that the insertion was given.
        const int row = work.GetRowCount();
        work.InsertRow(row, false);
        form.Rows.ProcessNewRow(work, row);
        for (int c = 1; c <= texts.size(); ++c)
            if (!texts[c - 1].isEmpty()) {
                // Entered as the grid enters a typed value, so the formulas follow.
                work.SetEntryText(c, row, texts[c - 1], false);
                // No key is typed here, so the editor's handler for a changed cell is called
                // directly, once per cell and after its text is set.
                form.DesignBookSetEditText(form.WorkGrid(), c, row);
            }
    }
    // A subtotal under the rows, as 小計の挿入 puts it in.
    work.InsertRow(work.GetRowCount(), false);
    // The order matters: the rows are brought up to date with the new subtotal first, then the
    // formulas are computed, and the grid is laid out last from the results.
    form.UpdateChangedRows(1);
    form.DesignBook->Recalculate();
    form.WorkGrid()->UpdateLayout(7);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ApplyBuiltInDefaults(GlobalSettings, {});
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    // Without a folder the program ends with code 2 before any form is built.
    if (dir.isEmpty())
        return 2;
    const TSample samples[] = {
        {0x441000,
         "cvs",
         {{"No.0", "", "12.50", "", "", "起点"},
          {"No.1", "20.00", "14.25", "", "", ""},
          {"No.2", "20.00", "15.80", "", "", "盛土区間"},
          {"No.3", "20.00", "11.40", "", "", ""}}},
        {0x471000,
         "czz",
         {{"桁", "H", "SS400", "300×150×6.5", "12.0", "4", "36.7", "", ""},
          {"支柱", "L", "SS400", "75×75×6", "2.5", "8", "6.85", "", ""},
          {"横桁", "C", "SS400", "150×75×6.5", "3.2", "6", "18.6", "", ""}}},
        {0x45B000,
         "heron",
         {{"図1", "12.35", "8.40", "15.02", "", "法面"}, {"図2", "5.20", "7.10", "9.30", "", ""}}},
    };
    // Kept because setFont below replaces the application's font; each pass starts from this copy,
    // and size 0 means the copy unchanged.
    const QFont normal = QApplication::font();
    // Two sizes, three samples and two modes give twelve pictures, from "cvs-run.png" to
    // "heron-design-16pt.png".
    for (const int size : {0, 16}) {
        QFont font = normal;
        if (size > 0)
            font.setPointSize(size);
        QApplication::setFont(font);
        for (const TSample &sample : samples) {
            // Declared before the form, so it is destroyed after the form that is embedded in it.
            calcsheets::TCalcItem item;
            item.Sheet.LsTyp = sample.Kind;
            item.Sheet.LsNo = 1;
            item.Sheet.LsNam = QStringLiteral("見本");
            item.SheetRow.AddRow();
            TFrmCalX form(nullptr);
            form.SetupEmbedded(item);
            Fill(form, sample);
            form.resize(1366, 740);
            form.show();
            zqtest::WaitUntil([&] { return form.isVisible(); });
            const QString tail = size > 0 ? QStringLiteral("-16pt") : QString();
            zqtest::SaveGrab(form, dir,
                             QStringLiteral("%1-run%2.png").arg(QLatin1String(sample.File), tail));
            form.MIDesignMode->trigger();
            zqtest::SaveGrab(
                form, dir, QStringLiteral("%1-design%2.png").arg(QLatin1String(sample.File), tail));
            form.MIRunMode->trigger();
            // The rows were filled in for the pictures only and never saved to the item, so the
            // form is marked unmodified before it is hidden.
            form.SetModified(false);
            form.hide();
        }
    }
    return 0;
}
