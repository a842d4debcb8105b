// Pictures of the case-data windows on the sample design (not a test): the check list's
// output-item dialog, the judgement and registration windows, and the check list of the sample
// written as a book into the folder given; a second argument gives the font's point size.
#include "SampleDemo.h"

#include "casedata/CaseCheckBook.h"
#include "casedata/CaseRegistry.h"
#include "casedata/ui/FrmJLstBase.h"
#include "casedata/ui/FrmJSimBase.h"
#include "casedata/ui/FrmSekSupChkLst.h"
#include "controls/VstNodes.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/VstDisp.h"
#include "output/XlsCtrl.h"

#include <QApplication>
#include <QTest>
#include <optional>

using namespace zq;
using namespace Qt::StringLiterals;

namespace {

bool ChoicePicture(TVstDisp &tree, const QString &dir, const QString &suffix)
{
    TFrmSekSupChkLst dialog;
    dialog.Setup(tree);
    dialog.show();
    (void)QTest::qWaitForWindowExposed(&dialog);
    QTest::qWait(100);
    return zqtest::SaveGrab(dialog, dir, u"seksupchklst"_s + suffix + u".png"_s);
}

bool CheckBook(TVstDisp &tree, const QString &dir)
{
    TSekTrList list;
    BuildCheckList(tree, list);
    TZQXlsCtrl ctrl(nullptr);
    WriteCheckBookFile(dir + u"/seksupchklst.xlsx"_s, ctrl, [&](TXlsBook &book) {
        WriteCheckSheet(book, list, {true, true, true}, &ctrl.Progress());
    });
    return true;
}

// The sample registered as two jobs of one department, the window after 抽出, and the check
// list of the marked jobs written into the folder.
bool JudgementPictures(TDbZQ &db, const QString &dir, const QString &suffix)
{
    TJSimSession design(db);
    design.LoadDesign();
    TJAT_WorkItem &work = design.Design();
    work.Prefecture = u"東京都"_s;
    work.District = u"八王子市"_s;
    work.Office = u"南多摩建設事務所"_s;
    work.ApplyDate = work.PeriodFrom = u"20240401"_s;
    work.PeriodTo = u"20250331"_s;
    EnsureCaseTables(db);
    TCaseRegistry registry(db);
    registry.LoadCases();
    if (registry.Displayed().Count() == 0) {
        registry.AddDepartment(0);
        registry.RenameDepartment(0, u"道路部"_s);
        registry.Save();
        TJBMItem &roads = *registry.Displayed()[0];
        registry.RegisterWorkAsJob(roads, work, u"a.zqd"_s);
        work.Name += u"(市道)"_s;
        work.District = u"町田市"_s;
        registry.RegisterWorkAsJob(roads, work, u"b.zqd"_s);
        registry.Save();
    }
    TFrmJSimBase form;
    form.Setup(db);
    form.resize(1200, 640);
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    form.BtnJLstFilterClick();
    QTest::qWait(100);
    if (!zqtest::SaveGrab(form, dir, u"jsimbase"_s + suffix + u".png"_s))
        return false;
    form.AskOutputItems = [](TFrmJSimSFlg &) {
        return std::optional<TCheckListChoices>(TCheckListChoices{true, true, true});
    };
    form.ChooseExportFile = [&](TXlsCtrlJob &, const QString &) {
        return std::optional<TExcelTarget>(TExcelTarget{dir + u"/jsim.xlsx"_s, bbXlsx});
    };
    form.OpenWrittenBook = [](const QString &) {};
    form.MIPut_ExcelClick();
    TFrmJSimSFlg flags;
    flags.Setup();
    flags.show();
    (void)QTest::qWaitForWindowExposed(&flags);
    QTest::qWait(100);
    return zqtest::SaveGrab(flags, dir, u"jsimsflg"_s + suffix + u".png"_s);
}

// The registration window over the cases the judgement picture registered.
bool RegistrationPicture(TDbZQ &db, const QString &dir, const QString &suffix)
{
    TFrmJLstBase form;
    form.Setup(db);
    form.resize(1200, 640);
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    QTest::qWait(100);
    return zqtest::SaveGrab(form, dir, u"jlstbase"_s + suffix + u".png"_s);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zqtest::TSampleDemo demo(argc, argv);
    if (!demo.Ready())
        return 2;
    TDbZQ &db = demo.Db;
    const QString &dir = demo.Dir, &suffix = demo.Suffix;
    if (!demo.OpenTree())
        return 1;
    TVstDisp &tree = demo.Tree;
    const bool saved = ChoicePicture(tree, dir, suffix) && CheckBook(tree, dir) &&
                       JudgementPictures(db, dir, suffix) && RegistrationPicture(db, dir, suffix);
    return saved ? 0 : 1;
}
