// Pictures of the date picker and the schedule's questions for a person to look at (under a
// real X server), at the standard font and at 16 points. Nothing is compared.
#include "../PlanTables.h"
#include "DemoFolder.h"
#include "controls/ui/FrmCalendar.h"
#include "foundation/JpnCalendar.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ui/MessageBoxService.h"
#include "schedule/assist/CoPlanAssist.h"
#include "schedule/db/LibMDB.h"
#include "schedule/editor/CoEditCore.h"
#include "schedule/model/TaskTree.h"
#include "schedule/ui/FrmCoAtrbDlg1.h"
#include "schedule/ui/FrmCoPlnAst.h"
#include "schedule/ui/FrmCoPlnAstAI.h"
#include "schedule/ui/FrmCoPlnAstDlg.h"
#include "schedule/ui/FrmCoPlnDb.h"
#include "sheetgrid/Book.h"

#include <QFile>
#include <QMessageBox>
#include <QTreeWidget>

using namespace zq;

namespace {

// The registration dialog and the plan list over a small schedule and three stored plans.
void PlanPictures(const QString &dir, const QString &suffix)
{
    // Fills the settings before the core and its sheets are built.
    ApplyBuiltInDefaults(GlobalSettings, {});
    TCoEditCore core;
    // A single chain of four nested levels, 道路改良 to 掘削. The 365 days of the header count both
    // ends, 2024/4/1 and 2025/3/31.
    core.Doc.LoadFromString(QStringLiteral(
        "<ROOT><鏡ブロック><工事名>一般国道〇〇号〇〇地区道路改良工事（その２）</工事名>"
        "<工期自>20240401</工期自><工期至>20250331</工期至><日数>365</日数>"
        "<事業区分>道路改良</事業区分><工事区分>道路土工</工事区分><対象工事区分><名称>道路改良"
        "</名称></対象工事区分></鏡ブロック><体系ブロック><体系><レベル>1</レベル><番号>1</番号>"
        "<名称>道路改良</名称><体系><レベル>2</レベル><番号>2</番号><名称>道路土工</名称><体系>"
        "<レベル>3</レベル><番号>3</番号><名称>掘削工</名称><体系><レベル>4</レベル><番号>4"
        "</番号><名称>掘削</名称></体系></体系></体系></体系></体系ブロック></ROOT>"));
    // The tree is normalized while it is still only XML; BuildTree and LoadTasks further down then
    // work on the result.
    NormalizeTaskTree(core.Doc);
    TBook tree, treeFoot, data, dataFoot;
    // Static, so the heads outlive the sheets that get their addresses; the second call uses the
    // same three again.
    static TCoSheetHead heads[3];
    core.ItemTree = NewCoTreeSheet(tree, treeFoot, true, &heads[0]);
    core.Data = NewCoDataSheet(data, dataFoot, false, &heads[1]);
    // The chart is made in the same two books as the data sheet, while the tree has a pair of its
    // own.
    core.Chart = NewCoChartSheet(data, dataFoot, &heads[2]);
    core.BuildTree();
    core.LoadTasks(0);
    TTAbList categories;
    for (const char *name : {"道路改良", "河川改修", "舗装", "橋梁下部"})
        categories.AddNew(true)->Name = QString::fromUtf8(name);

    const QString file = dir + QStringLiteral("/plans%1.mdb").arg(suffix);
    // A file left by an earlier run is deleted, otherwise its plans could show up beside the three
    // registered here. That there may be none to delete does not matter.
    QFile::remove(file);
    zqtest::MakePlanDatabase(file);
    // Stays empty: each plan is registered with its header but without rows.
    TtPDList rows;
    for (const char *name : {"一般国道〇〇号〇〇地区道路改良工事（その２）",
                             "県道〇〇線道路改良工事", "〇〇川河川改修に伴う付替道路工事"}) {
        // A new header on each pass; the three plans differ in name alone.
        TtPLItem header;
        header.cSYMD = QStringLiteral("20240401");
        header.cEYMD = QStringLiteral("20250331");
        header.cJigoKubn = QStringLiteral("道路改良");
        header.cKojiKubn = QStringLiteral("道路土工");
        header.cTAbKubn = QStringLiteral("道路改良");
        header.cName = QString::fromUtf8(name);
        RegisterPlan(file, header, rows, {});
    }

    TFrmCoPlnDb registration;
    registration.Setup(core.Mode, core, file, categories);
    registration.show();
    // Called once the window is shown, so that the picture has the size its contents ask for at
    // the current font.
    registration.adjustSize();
    zqtest::SaveGrab(registration, dir, QStringLiteral("plan-register%1.png").arg(suffix));
    registration.hide();

    TFrmCoPlnAst list;
    list.Setup(core, true, file);
    list.show();
    // Selects the second plan, so the picture shows a marked row between two plain ones.
    // topLevelItem(1) is null with fewer than two rows, so the plans must be registered before
    // Setup reads the file.
    list.LstPlanDb->topLevelItem(1)->setSelected(true);
    zqtest::SaveGrab(list, dir, QStringLiteral("plan-list%1.png").arg(suffix));
    list.hide();

    const QString cases = dir + QStringLiteral("/cases%1.mdb").arg(suffix);
    QFile::remove(cases);
    zqtest::MakeCaseDatabase(cases);
    {
        // Lives only to the end of this block, so the connection is gone before the dialog is
        // given the same file.
        TFileConnection fill(cases, false);
        // Each text is the start of a VALUES list, covering dNo, cSbkCd and dKojiKingaku. The
        // first one becomes VALUES (1, '83', 25000000, '20230401', ...).
        const char *rows[] = {"1, '83', 25000000", "2, '83', 120000000", "3, '90', 4000000"};
        for (const char *r : rows) {
            fill.Db().Run(QStringLiteral("INSERT INTO tCaseList (dNo, cSbkCd, dKojiKingaku, "
                                         "cSYMD, cJigoKubn, cKojiKubn, cTAbKubn) VALUES (%1, "
                                         "'20230401', '道路改良', '道路土工', '道路改良')")
                              .arg(QString::fromUtf8(r)));
            // section cuts the case number off before the first comma, "1" from "1, '83',
            // 25000000", which ties the data row to its case. The four names are those of the
            // levels in the schedule above, so the cases and the schedule name the same work.
            fill.Db().Run(QStringLiteral("INSERT INTO tCaseData (dNo, dSeq, dMySeq, cMyNameJ, "
                                         "cMyNameK, cMyNameL, cMyNameM) VALUES (%1, 1, 0, "
                                         "'道路改良', '道路土工', '掘削工', '掘削')")
                              .arg(QString::fromUtf8(r).section(u',', 0, 0)));
        }
    }
    TFrmCoPlnAstAITypB ai;
    ai.Setup(core, false, cases, QString());
    ai.show();
    ai.adjustSize();
    zqtest::SaveGrab(ai, dir, QStringLiteral("plan-assist-ai%1.png").arg(suffix));
    ai.hide();
}

// Takes the dialogs that need no schedule or database. Their data are locals declared ahead of the
// window that gets their addresses, so they outlive it.
void Pictures(const QString &dir, const QString &suffix)
{
    THoliday_List rules;
    rules.AddHoliday(0, 5, 3, QString(), QStringLiteral("憲法記念日"), 1948, 0, 0, 0);
    rules.AddHoliday(0, 5, 4, QString(), QStringLiteral("みどりの日"), 2007, 0, 0, 0);
    rules.AddHoliday(0, 5, 5, QString(), QStringLiteral("こどもの日"), 1948, 0, 0, 0);
    TSixdays_List sixdays;
    sixdays.AddSixday(2024, 5, 1, 3);
    TFrmCalendar picker;
    // The picked day is itself one of the three holidays, which fall on consecutive days of the
    // month shown.
    picker.Setup(&rules, &sixdays, QDate(2024, 5, 3));
    picker.show();
    zqtest::SaveGrab(picker, dir, QStringLiteral("calendar%1.png").arg(suffix));
    picker.hide();

    TFrmCoAtrbDlg1 rate;
    rate.ShowMessageDlg(
        QStringLiteral("雨休率が変更されました。\r\n各工種の雨休率の変更方法を選択してください。"),
        33);
    rate.show();
    rate.adjustSize();
    zqtest::SaveGrab(rate, dir, QStringLiteral("rate-question%1.png").arg(suffix));
    rate.hide();

    // Both forms of the question are taken. The two-argument arg fills %1 and %2 in one go, giving
    // for example plan-assist-own-16pt.png.
    for (const bool standard : {true, false}) {
        // Nothing in this program writes none.ini, so no stored choice from here reaches the
        // dialog.
        TFrmCoPlnAstDlg assist(nullptr, dir + QStringLiteral("/none.ini"));
        assist.Setup(standard, QStringLiteral("工程表アシストを実行します。\r\nよろしいですか？"),
                     33);
        assist.show();
        assist.adjustSize();
        zqtest::SaveGrab(
            assist, dir,
            QStringLiteral("plan-assist-%1%2.png")
                .arg(standard ? QStringLiteral("standard") : QStringLiteral("own"), suffix));
        assist.hide();
    }

    std::unique_ptr<QMessageBox> box = TMessageBoxService::CreateBox(
        MsgKind::Warning, QStringLiteral("確認"),
        QStringLiteral("リンクファイルを削除します。\r\n[利用者ＩＤ]\r\nuser01\r\n[保存名]\r\n"
                       "〇〇川護岸改修工事"),
        MsgButtons::OkCancel, MsgAnswer::Ok, nullptr);
    // Shown without exec, so the program goes on by itself instead of waiting for an answer. The
    // box needs no hide, as it is deleted on return.
    box->show();
    zqtest::SaveGrab(*box, dir, QStringLiteral("question%1.png").arg(suffix));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    Pictures(dir, QString());
    PlanPictures(dir, QString());
    // The larger font is set only after both sets are taken at the standard one; then both are
    // taken again under names ending in -16pt.
    QFont big = QApplication::font();
    big.setPointSize(16);
    QApplication::setFont(big);
    Pictures(dir, QStringLiteral("-16pt"));
    PlanPictures(dir, QStringLiteral("-16pt"));
    return 0;
}
