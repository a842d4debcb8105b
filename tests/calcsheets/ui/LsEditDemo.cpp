// Pictures of the sheet settings dialog for a few kinds, at the normal font and at 16 pt (not a
// test): demo_ls_edit <folder>
#include "DemoFolder.h"
#include "calcsheets/CalcItem.h"
#include "calcsheets/ui/FrmLsEdit.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"

#include <QApplication>

using namespace zq;
using namespace zq::calcsheets;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 1;
    TDbZQ db; // an embedded sheet's record: the dialog reads and writes no table
    auto node = NewTrObj(4);
    node->TrNam = QStringLiteral("掘削(土砂)");
    node->TrKika = QStringLiteral("オープンカット");
    // The mode is handed to Setup as its last argument, and the name becomes the first part of the
    // picture's file name.
    const struct
    {
        int kind, mode;
        const char *name;
    } shots[] = {{SetSheetKindVariant(skAvgSectionVolume, 0x800), 4, "volume"},
                 {skUnitQuantityCalc, 1, "unit-add"},
                 {skGeneralCalc, 4, "general"}};
    // The default font has to come before 16 pt, because the application font is changed and never
    // restored.
    for (const int points : {0, 16}) {
        if (points) {
            QFont f = QApplication::font();
            f.setPointSize(points);
            QApplication::setFont(f);
        }
        for (const auto &s : shots) {
            // Sheet, record and dialog are made anew for each picture, so nothing set for one kind
            // carries over to the next.
            TLsObj sheet;
            sheet.LsNo = 1;
            sheet.LsTyp = s.kind;
            sheet.LsLCf = 1;
            sheet.LsNam = SheetKindName(s.kind, 0xFFF000);
            TCalcItem record;
            record.SheetRow.AddRow();
            record.SheetRow.SetString(slwLISTNAME, sheet.LsNam);
            record.SheetRow.SetString(slwSUMLISTKUBN, SheetKindCode(s.kind));
            // An empty optional reports that no reference was chosen, so the dialog can ask for
            // one without another window opening.
            TLsEditDialog dialog(db, [](TVstView *, TVstNode *, QWidget *) {
                return std::optional<TTanRefChoice>();
            });
            dialog.Setup(nullptr, nullptr, node.get(), nullptr, sheet, &record, s.mode);
            // The form is a reference into the dialog, so it may be used only while the dialog is
            // in scope.
            TFrmLsEdit &form = dialog.Form();
            // Fits the form to its contents at the current font, so that the 16 pt picture is not
            // cut to a size meant for the normal font.
            form.adjustSize();
            form.show();
            // Kind and size make the name, as in unit-add-16pt.png.
            zqtest::SaveGrab(form, dir,
                             QStringLiteral("%1-%2.png")
                                 .arg(QString::fromLatin1(s.name))
                                 .arg(points ? QStringLiteral("16pt") : QStringLiteral("normal")));
            form.hide();
        }
    }
    return 0;
}
