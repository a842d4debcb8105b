// Pictures of the whole-design summaries beside their tree pane on the sample design: the
// 残土集計表, the 材料集計表 by each of its three methods and the 標準施工量一覧表, saved into the
// folder given; a second argument gives the font's point size.
#include "SampleDemo.h"

#include "controls/VstNodes.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"
#include "summaries/ui/FrmDoko.h"
#include "summaries/ui/FrmTnkEdit.h"
#include "summaries/ui/FrmZair.h"

#include <QAction>

using namespace zq;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zqtest::TSampleDemo demo(argc, argv);
    if (!demo.Ready())
        return 2;
    TDbZQ &db = demo.Db;
    const QString &dir = demo.Dir, &suffix = demo.Suffix;
    demo.OpenTree();
    TVstDisp &disp = demo.Tree;

    bool saved = true;
    {
        TFrmDoko doko(db, disp);
        doko.SetupSummary();
        doko.resize(1366, 740);
        doko.show();
        saved = zqtest::SaveGrab(doko, dir, QStringLiteral("doko%1.png").arg(suffix));
    }
    {
        TFrmZair zair(db, disp);
        zair.SetupSummary();
        zair.resize(1366, 740);
        zair.show();
        saved = saved && zqtest::SaveGrab(zair, dir, QStringLiteral("zair-syub%1.png").arg(suffix));
        zair.MIEditSumKosy->trigger();
        saved = saved && zqtest::SaveGrab(zair, dir, QStringLiteral("zair-kosy%1.png").arg(suffix));
        zair.MIEditSumKoji->trigger();
        saved = saved && zqtest::SaveGrab(zair, dir, QStringLiteral("zair-koji%1.png").arg(suffix));
    }
    {
        TFrmTnkEdit tnk(db);
        tnk.SetupSummary();
        tnk.resize(1366, 740);
        tnk.show();
        saved = saved && zqtest::SaveGrab(tnk, dir, QStringLiteral("tnkedit%1.png").arg(suffix));
    }
    return saved ? 0 : 1;
}
