// Pictures of the standard drawing search on the sample masters, with the chosen sheet's figure
// in the figure viewer, saved into the folder given for a person to look at; a second argument
// gives the font's point size.
#include "BenchSampleDatabase.h"
#include "DemoFolder.h"
#include "PrintedMessages.h"

#include "tablesheets/references/ui/FrmFIGView.h"
#include "tablesheets/references/ui/FrmTanRef.h"
#include "tablesheets/references/ui/ListBoxScr.h"

#include <QComboBox>
#include <QTemporaryDir>

using namespace zq;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    zqtest::TPrintedMessages messages;
    SetMessageService(&messages);
    QTemporaryDir folder;
    TDbZQ db;
    zqbench::PrepareSampleDatabase(db, folder.path());
    zqtest::ApplyDemoFontSize(argc, argv);
    const QString suffix = zqtest::DemoFontSuffix(argc, argv);

    TTanRefObj chosen;
    TFrmTanRef form(db);
    form.Setup(nullptr, 0, &chosen);
    form.show();
    // Down the collection along the first entry of every level to the first sheet.
    for (TListBoxScr *box : {form.LBDai, form.LBChu, form.LBSyo, form.LBVal})
        if (box->count() > 0)
            box->setCurrentRow(0);
    if (!zqtest::SaveGrab(form, dir, QStringLiteral("tanref%1.png").arg(suffix)))
        return 1;
    form.Viewer()->ShowViewer();
    return zqtest::SaveGrab(*form.Viewer(), dir, QStringLiteral("figview%1.png").arg(suffix)) ? 0
                                                                                              : 1;
}
