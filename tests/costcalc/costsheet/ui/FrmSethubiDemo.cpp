// Pictures of the cost build-up sheet's window on the sample design (not a test): the
// 設計数量総括表 and the cost views 公共工事費算出 and 概算工事費算出表, with the material rows
// switched on and the edit, view and tool menus, and the 設計数量総括表's preview with its help
// menu; saved into the folder given, a second argument gives the font's point size.
#include "SampleDemo.h"

#include "controls/VstNodes.h"
#include "costcalc/costsheet/ui/FrmSethubi.h"
#include "costcalc/unitprice/ui/FrmSekPaIkkatsu.h"
#include "foundation/CommandGuard.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "mainwindow/CostCalcMode.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "output/ui/FrmPrn.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/ui/FrmSumA.h"
#include "summaries/ui/TreePane.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

using namespace zq;
using namespace zq::costsheet;
using namespace Qt::StringLiterals;

namespace {

// SetMenus runs first so that the items show the state that fits the current selection. popup
// returns at once, unlike exec, which leaves room to wait for the menu to be painted and to grab
// it; it is hidden again so that it does not cover the next picture.
bool Menu(TFrmSethubi &form, QMenu *menu, const QString &dir, const QString &name)
{
    form.SetMenus();
    menu->popup(form.mapToGlobal(QPoint(40, 30)));
    QTest::qWait(100);
    const bool saved = zqtest::SaveGrab(*menu, dir, name);
    menu->hide();
    return saved;
}

// The preview the sheet's 印刷プレビュー opens, and its help menu.
bool PreviewPictures(TFrmSethubi &form, const QString &dir, const QString &suffix)
{
    bool saved = false;
    // Triggering the preview blocks in its modal loop until it closes, so the pictures are taken
    // by a timer that fires inside that loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *preview = qobject_cast<TFrmPrn *>(QApplication::activeModalWidget());
        // A tick that comes before the preview is up does nothing and leaves the work to the next
        // one, 50 ms later.
        if (!preview || !preview->isVisible())
            return;
        // Stopped before the waits below: they run the event loop, and another tick would enter
        // this handler again.
        poll.stop();
        QTest::qWait(300);
        saved = zqtest::SaveGrab(*preview, dir, u"sethubi-preview"_s + suffix + u".png"_s);
        for (QMenu *menu : preview->findChildren<QMenu *>())
            if (menu->title() == u"ヘルプ(&H)"_s) {
                menu->popup(preview->mapToGlobal(QPoint(120, 20)));
                QTest::qWait(100);
                saved = saved && zqtest::SaveGrab(*menu, dir,
                                                  u"sethubi-preview-help"_s + suffix + u".png"_s);
                menu->hide();
            }
        // Closing the preview ends its modal loop and lets the trigger below return.
        preview->close();
    });
    // The first preview makes the summary editor; the second shows the pages of the program's
    // forms.
    bool first = true;
    QTimer close;
    QObject::connect(&close, &QTimer::timeout, &close, [&] {
        if (auto *preview = qobject_cast<TFrmPrn *>(QApplication::activeModalWidget())) {
            close.stop();
            preview->close();
        }
    });
    close.start(50);
    CommandGuard().Clear();
    form.MIView->trigger();
    first = false;
    // The summary editor exists only after the first preview, so its form folder can be set only
    // between the two triggers.
    if (form.SumForm())
        form.SumForm()->PreviewForm().Output().FormFolder =
            QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
    poll.start(50);
    CommandGuard().Clear();
    form.MIView->trigger();
    return saved && !first;
}

bool Pictures(TDbZQ &db, TVstDisp &tree, int druvoMode, const QString &name, const QString &dir,
              const QString &suffix)
{
    // Declared before the form and so destroyed after it; the form is given its address.
    TLsObj header;
    header.LsTyp = druvoMode == 0 ? 0x222000 : kCostViewKind;
    header.LsNam = name;
    // The form is built and set up under this process-wide mode, which goes back to 0 right after
    // so that it does not carry over to the next window.
    SetCostCalcMode(quint8(druvoMode));
    TFrmSethubi form(db);
    TCostModeContext context;
    context.SummarySheet = druvoMode == 0;
    context.DruvoMode = druvoMode;
    form.SetupSheet(tree, tree.FirstNode(), &header, context);
    SetCostCalcMode(0);
    form.resize(1366, 740);
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    form.activateWindow();
    (void)QTest::qWaitForWindowActive(&form);
    QTest::qWait(100);
    const QString base = u"sethubi-m%1"_s.arg(druvoMode);
    bool saved = zqtest::SaveGrab(form, dir, base + suffix + u".png"_s);
    // setChecked does not emit triggered, so the command's handler is called by hand on the next
    // line.
    form.Command(sbZryPickUpDisp)->setChecked(true);
    form.MIZryPickUpDispClick();
    form.Pane->View().setFocus();
    // Selects the first item below the root, or the root itself when it has no children, so that
    // the menus have an item to act on.
    if (TVstNode *first = form.Pane->View().GetFirst())
        form.Pane->View().SelectNodes({first->GetFirstChild() ? first->GetFirstChild() : first},
                                      true, false);
    QTest::qWait(100);
    // Once a picture could not be saved, the && chain skips the later ones and the function
    // returns false.
    saved = saved && zqtest::SaveGrab(form, dir, base + u"-materials"_s + suffix + u".png"_s);
    saved = saved && Menu(form, form.MIEdit, dir, base + u"-edit"_s + suffix + u".png"_s);
    saved = saved && Menu(form, form.MIShow, dir, base + u"-view"_s + suffix + u".png"_s);
    if (druvoMode != 0)
        saved = saved && Menu(form, form.MIDruvoTool, dir, base + u"-tool"_s + suffix + u".png"_s);
    else
        saved = saved && PreviewPictures(form, dir, suffix);
    return saved;
}

// The batch update's dialog on the sample design, with both choices ticked.
bool BatchUpdatePicture(TDbZQ &db, TVstDisp &tree, const QString &dir, const QString &suffix)
{
    unitprice::TFrmSekPaIkkatsu dialog(db, nullptr);
    dialog.Setup(&tree, nullptr, 0);
    dialog.ChkKojiYMD->setChecked(true);
    // The district's box is ticked only where the dialog enables it.
    dialog.ChkSekoChiku->setChecked(dialog.ChkSekoChiku->isEnabled());
    dialog.show();
    (void)QTest::qWaitForWindowExposed(&dialog);
    QTest::qWait(100);
    return zqtest::SaveGrab(dialog, dir, u"ikkatsu"_s + suffix + u".png"_s);
}

} // namespace

// Returns 0 when all pictures were saved, 1 when the tree did not open or a picture failed, and 2
// when the demo was not ready.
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
    const bool saved = Pictures(db, tree, 0, u"設計数量総括表"_s, dir, suffix) &&
                       Pictures(db, tree, 1, u"公共工事費算出"_s, dir, suffix) &&
                       Pictures(db, tree, 2, u"概算工事費算出表"_s, dir, suffix) &&
                       BatchUpdatePicture(db, tree, dir, suffix);
    return saved ? 0 : 1;
}
