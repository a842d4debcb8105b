// Pictures of the standard drawing search on the sample masters, with the chosen sheet's figure
// in the figure viewer, and of the three material searches, saved into the folder given for a
// person to look at; a second argument gives the font's point size.
#include "SampleDemo.h"

#include "tablesheets/references/ui/FrmFIGView.h"
#include "tablesheets/references/ui/FrmTanRef.h"
#include "tablesheets/references/ui/FrmZryRef.h"
#include "tablesheets/references/ui/ListBoxScr.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

using namespace zq;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zqtest::TSampleDemo demo(argc, argv);
    if (!demo.Ready())
        return 2;
    TDbZQ &db = demo.Db;
    const QString &dir = demo.Dir, &suffix = demo.Suffix;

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
    if (!zqtest::SaveGrab(*form.Viewer(), dir, QStringLiteral("figview%1.png").arg(suffix)))
        return 1;
    form.Viewer()->hide();
    form.hide();

    TZryObj material;
    TFrmZryRef levels(db);
    levels.Setup(nullptr, &material, nullptr);
    levels.show();
    levels.CBGrp->setCurrentIndex(0);
    levels.CBKbn->setCurrentIndex(0);
    for (TListBoxScr *box : {levels.LBDai, levels.LBChu, levels.LBSyo, levels.LBVal})
        if (box->count() > 0)
            box->setCurrentRow(box->count() - 1);
    levels.EdtZryName->setText(QStringLiteral("ｸﾗｯｼｬﾗﾝ"));
    if (!zqtest::SaveGrab(levels, dir, QStringLiteral("zryref%1.png").arg(suffix)))
        return 1;
    TZryRefKeys keys{-1, -1, -1, -1, -1, -1};
    TZryObj text;
    text.Name = QStringLiteral("ン");
    TFrmZryRefZ candidates(db, &levels);
    candidates.Setup(nullptr, &keys, text);
    candidates.show();
    candidates.LstFind->setCurrentItem(candidates.LstFind->topLevelItem(1));
    if (!zqtest::SaveGrab(candidates, dir, QStringLiteral("zryrefz%1.png").arg(suffix)))
        return 1;
    TFrmZryRefN flat(db);
    flat.EdtZryName->setText(QStringLiteral("ｺﾝｸﾘｰﾄ"));
    flat.Setup(nullptr, &material);
    flat.show();
    return zqtest::SaveGrab(flat, dir, QStringLiteral("zryrefn%1.png").arg(suffix)) ? 0 : 1;
}
