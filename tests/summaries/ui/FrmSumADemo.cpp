// Pictures of the quantity summaries on the sample design beside their tree pane: the
// 工種数量総括表 in the layouts 00, 05, 13 and 21, the 元設計数量総括表 in its standard, contract
// and A4 layouts, saved into the folder given; a second argument gives the font's point size.
// ZQ_DEMO_DESIGN names another stored design of the sample (SAMPLE0000002, the revised copy):
// its pictures carry its code.
#include "SampleDemo.h"

#include "controls/TrNodeRules.h"
#include "controls/VstNodes.h"
#include "database/DbTblTool.h"
#include "foundation/CommandGuard.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"
#include "revisions/ui/FrmImportZQD.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/ui/FrmKBSel.h"
#include "summaries/ui/FrmSumA.h"
#include "summaries/ui/FrmSumK.h"
#include "summaries/ui/FrmSumM.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

using namespace zq;

namespace {

void Choose(const QString &digits)
{
    const int i = 1;
    GlobalSettings.BasicSumAStyle[i] = digits.startsWith(u'2') ? 0 : 1;
    GlobalSettings.BasicSumA2Line[i] = digits.startsWith(u'1');
    const QChar second = digits.at(1);
    GlobalSettings.BasicSumADspCode[i] = second == u'2' || second == u'3' || second == u'5';
    GlobalSettings.BasicSumADspLvl6[i] = second == u'1' || second == u'3';
    GlobalSettings.BasicSumADspMSSK[i] =
        second == u'4' || second == u'5' || digits == u"21" ? 2 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The sheet fonts as the program finds them (zqmain sets the same).
    if (!qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        qputenv("FONTCONFIG_FILE", ZQ_SOURCE_DIR "/data/fonts.conf");
    QApplication app(argc, argv);
    const QString design = qEnvironmentVariable("ZQ_DEMO_DESIGN", kSampleKojiCode);
    zqtest::TSampleDemo demo(argc, argv, design);
    if (!demo.Ready())
        return 2;
    TDbZQ &db = demo.Db;
    const QString &dir = demo.Dir;
    QString suffix = demo.Suffix;
    if (design != kSampleKojiCode)
        suffix += u'-' + design;
    if (!demo.OpenTree())
        return 1;
    TVstDisp &tree = demo.Tree;
    tree.ExpandNode(tree.FirstNode(), true);
    TVstNode *node = nullptr;
    for (TVstNode *n = tree.FirstNode(); n && !node; n = n->GetNext())
        if (const TTrObj *r = GetTrObj(n); r && r->TrLvl == 1)
            node = n;
    TLsObj sheet;
    sheet.LsNo = 99999;
    sheet.LsTyp = skWorkTypeSummary;
    sheet.LsNam = QStringLiteral("工種数量総括表");
    bool saved = true;
    for (const char *digits : {"00", "05", "13", "21"}) {
        Choose(QString::fromLatin1(digits));
        TFrmSumA form(db);
        form.SetupSheet(tree, node, &sheet);
        form.resize(1366, 740);
        form.show();
        saved = saved &&
                zqtest::SaveGrab(form, dir, QStringLiteral("suma-%1%2.png").arg(digits, suffix));
    }
    TLsObj original;
    original.LsNo = 3; // the sample's 元設計数量総括表
    original.LsTyp = skOriginalSummary;
    original.LsNam = QStringLiteral("元設計数量総括表");
    for (const char *layout : {"standard", "contract", "a4"}) {
        GlobalSettings.BasicSumStyle_6 = layout[0] == 'c';
        GlobalSettings.BasicSumMStyleA4 = layout[0] == 'a';
        TFrmSumM form(db);
        form.SetupSheet(tree, &original);
        form.resize(1366, 740);
        form.show();
        saved = saved &&
                zqtest::SaveGrab(form, dir, QStringLiteral("summ-%1%2.png").arg(layout, suffix));
        if (form.Model->Changed()) {
            // The 変更 columns and the difference, right of what the window shows at first.
            form.WorkGrid()->GotoCell(form.Model->Layout.Col(TSumMRole::Tekiyo),
                                      form.WorkGrid()->GetFixedRows() + 1);
            saved = saved &&
                    zqtest::SaveGrab(form, dir,
                                     QStringLiteral("summ-%1-right%2.png").arg(layout, suffix));
            form.WorkGrid()->GotoCell(form.Model->Layout.Col(TSumMRole::Saib),
                                      form.WorkGrid()->GetFixedRows() + 1);
        }
        if (layout[0] != 's')
            continue;
        // The rounding hint over the last 細別 whose rounding was changed, else over the first
        // 細別 as a changed rounding shows it.
        TSheet *work = form.WorkGrid()->Sheet();
        int hinted = -1;
        for (int row = work->GetFixedRows() + 1; row <= work->GetRowCount(); ++row) {
            const int i = form.Model->RowIndex(*work, row);
            if (i < 0 || form.Model->Rows[size_t(i)].Item.Level != 4)
                continue;
            if (hinted < 0 || form.Model->Rows[size_t(i)].RoundingChanged)
                hinted = row;
        }
        if (hinted >= 0) {
            form.Model->Rows[size_t(form.Model->RowIndex(*work, hinted))].RoundingChanged = true;
            const QRect cell =
                form.WorkGrid()->CellRect(form.Model->Layout.Col(TSumMRole::Calc), hinted);
            form.DesignBookMouseMove(cell.center().x(), cell.center().y());
        }
        zqtest::RunEvents(300);
        saved = saved && QGuiApplication::primaryScreen()->grabWindow(0).save(
                             QDir(dir).filePath(QStringLiteral("summ-hint%1.png").arg(suffix)));
    }
    {
        // The work-section summary with the sample's two sections added through the section
        // list, as a user adds them, and the list.
        SectionImport() = RunSectionImport;
        summaries::TColObjList sections;
        TFrmKBSel adder(db);
        adder.Setup(tree, sections);
        QTemporaryDir copies;
        for (const char *name : {"KOUKU1.ZQD", "KOUKU2.ZQD"}) {
            const QString file = copies.filePath(QString::fromLatin1(name));
            QFile::copy(QStringLiteral(ZQ_SOURCE_DIR "/data/sample/") + QString::fromLatin1(name),
                        file);
            adder.FileChooser = [file](QFileDialog &) { return file; };
            CommandGuard().Clear();
            adder.BtnAddClick();
        }
        saved = saved && sections.Count() == 2;
        TFrmSumK form(db);
        form.SetupSummary(tree);
        form.resize(1366, 740);
        form.show();
        saved = saved && zqtest::SaveGrab(form, dir, QStringLiteral("sumk%1.png").arg(suffix));
        TFrmKBSel list(db, &form);
        list.Setup(tree, form.Model.Sections);
        list.show();
        saved = saved && zqtest::SaveGrab(list, dir, QStringLiteral("kbsel%1.png").arg(suffix));
    }
    return saved ? 0 : 1;
}
