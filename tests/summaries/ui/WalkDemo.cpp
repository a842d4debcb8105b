// A newcomer's walk through the main window on the registered database, with a picture of the
// whole screen each time a window opens: a new design of the default class with classes chosen,
// items from the master, the whole design recalculated, an item with a price sheet copied into a
// 種別 of another kind, save as, the design file read again, the design search and list, the
// settings, the file properties, the file dialog and the version. Each window's place is
// written beside its picture. Not a test: for looking at the windows under a real X server.
//   demo_summaries_walk <folder> [font size]
#include "DemoFolder.h"
#include "DemoWalker.h"
#include "PrintedMessages.h"
#include "controls/ui/VstView.h"
#include "database/DbZQ.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/MessageService.h"
#include "foundation/ZQResource.h"
#include "mainwindow/TrvMstCheck.h"
#include "mainwindow/ui/FrmKEntry.h"
#include "mainwindow/ui/FrmMSlct.h"
#include "mainwindow/ui/FrmMain.h"
#include "mainwindow/ui/FrmSSlctREN.h"
#include "mainwindow/ui/QtTexts.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "summaries/ui/FrmReCalc.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

using namespace zq;

namespace {

void Select(TFrmMain &form, TVstNode *node)
{
    form.Tree()->setFocus();
    form.Tree()->SelectNodes({node}, true, false);
    zqtest::RunEvents(100);
}

void Trigger(TFrmMain &form, const char *item)
{
    form.Action(QString::fromLatin1(item))->trigger();
    zqtest::RunEvents(200);
    CommandGuard().Clear();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = zqtest::DemoPictureFolder(argc, argv);
    if (folder.isEmpty())
        return 2;
    zqtest::ApplyDemoFontSize(argc, argv);
    const std::unique_ptr<QTranslator> toolkitTexts = InstallToolkitJapanese();
    zqtest::TPrintedMessages messages;
    SetMessageService(&messages);
    SetProgramFilePath(QStringLiteral(ZQ_SOURCE_DIR "/data/ZQMAIN"));
    TDbZQ db;
    db.FormulaServices = std::make_unique<TFormulaServices>();
    TSheetEditorFactory editors;
    TFrmMain form(db, editors);
    zqtest::TWalker walker(folder);
    if (!form.Create())
        return 1;
    TReCalcRunner recalc(db, editors, form.Disp(), &form);
    form.Disp().SetRecalcRunner(&recalc);
    zqtest::RunEvents(500);
    CommandGuard().Clear();
    walker.Picture(QStringLiteral("main"));

    // A new design: the business category, then the form with its classes chosen.
    walker.Steps[QStringLiteral("FrmGyomukubn")] = [](QWidget &w) {
        if (auto *ok = w.findChild<QPushButton *>(QStringLiteral("BtnOK01")))
            ok->click();
    };
    walker.Steps[QStringLiteral("FrmKEntry")] = [](QWidget &w) {
        auto &entry = static_cast<TFrmKEntry &>(w);
        if (entry.EdtKojiName->text().isEmpty())
            entry.EdtKojiName->setText(QStringLiteral("町道新設工事"));
        if (entry.BtnSlct->isVisible())
            entry.BtnSlct->click();
        entry.BtnOK->click();
    };
    walker.Steps[QStringLiteral("FrmSSlctREN3")] = [](QWidget &w) {
        auto &d = static_cast<TFrmSSlctREN3 &>(w);
        d.LBTrLvlI_Master->setCurrentRow(0);
        if (d.LBTrLvlU_Master->count() > 0) {
            QListWidget *list = d.LBTrLvlU_Master;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(0)).center());
        }
        d.BtnOK->click();
    };
    Trigger(form, "MIKojiNew");
    walker.Picture(QStringLiteral("new-design"));

    // Items from the master below the first construction class.
    walker.Steps[QStringLiteral("FrmMSlct")] = [](QWidget &w) {
        auto &d = static_cast<TFrmMSlct &>(w);
        d.rdoAddKindCld->click();
        TTrvMstCheck &t = d.Trv();
        if (TVstNode *first = t.Tree().GetFirst(); first && first->GetFirstChild())
            t.ToggleCheck(first->GetFirstChild());
        d.BtnOK->click();
    };
    for (TVstNode *n : form.Tree()->GetAllItems())
        if (const TTrObj *r = form.Disp().Record(n); r && r->TrLvl == 1) {
            Select(form, n);
            break;
        }
    Trigger(form, "MIMstRef");
    walker.Picture(QStringLiteral("items-added"));

    // The whole design recalculated.
    Select(form, form.Tree()->GetFirst());
    Trigger(form, "MIReCalc");
    walker.Picture(QStringLiteral("recalculated"));

    // An item with a price sheet copied into a 種別 of another kind.
    TVstNode *priced = nullptr;
    TVstNode *otherKind = nullptr;
    for (TVstNode *n : form.Tree()->GetAllItems()) {
        const TTrObj *r = form.Disp().Record(n);
        if (!r)
            continue;
        if (!priced && r->TrLvl == 4 && form.Disp().GetDaikaLsIndex(n) >= 0)
            priced = n;
    }
    if (priced)
        for (TVstNode *n : form.Tree()->GetAllItems())
            if (const TTrObj *r = form.Disp().Record(n);
                r && r->TrLvl == 3 && n != priced->GetParent() &&
                r->TrGrp != form.Disp().Record(priced->GetParent())->TrGrp)
                otherKind = n;
    if (priced && otherKind) {
        Select(form, priced);
        Trigger(form, "MICopy");
        Select(form, otherKind);
        Trigger(form, "MIPaste");
        TVstNode *copy = otherKind->GetLastChild();
        Select(form, copy);
        std::fprintf(stderr, "copy of %s under %s holds %d sheets\n",
                     qPrintable(form.Disp().Record(priced)->TrNam),
                     qPrintable(form.Disp().Record(otherKind)->TrNam),
                     copy ? int(form.Disp().Record(copy)->LsList->Count()) : -1);
        walker.Picture(QStringLiteral("copied"));
    } else {
        std::fprintf(stderr, "no item with a price sheet, or no 種別 of another kind\n");
    }

    // Save as, then the file read again.
    const QString file = QDir(folder).filePath(QStringLiteral("町道新設工事二期.ZQD"));
    QFile::remove(file);
    form.FileChooser = [&](QFileDialog &) { return file; };
    walker.Steps[QStringLiteral("FrmKEntry")] = [](QWidget &w) {
        auto &entry = static_cast<TFrmKEntry &>(w);
        entry.EdtKojiName->setText(QStringLiteral("町道新設工事二期"));
        entry.BtnOK->click();
    };
    Trigger(form, "MIKojiSaveAs");
    walker.Picture(QStringLiteral("saved-as"));
    form.OpenDesign(file);
    walker.Picture(QStringLiteral("read-again"));
    for (TVstNode *n : form.Tree()->GetAllItems())
        if (const TTrObj *r = form.Disp().Record(n); r && r->TrLvl == 2 && r->TrISlt == 1) {
            Select(form, n);
            walker.Picture(QStringLiteral("work-type-sheets"));
            break;
        }

    // The design search and its list, the file dialog, the settings, the file properties and
    // the version: each is pictured and closed.
    walker.Steps.clear();
    const auto close = [](QWidget &w) {
        if (auto *d = qobject_cast<QDialog *>(&w))
            d->reject();
    };
    walker.Steps[QStringLiteral("FrmKQuery")] = [](QWidget &w) {
        if (auto *search = w.findChild<QPushButton *>(); search) {
            for (QPushButton *b : w.findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("検　索"))
                    b->click();
        }
    };
    for (const char *name :
         {"FrmKOpen", "FrmConfig", "FrmFileProperties", "FrmVersion", "QFileDialog"})
        walker.Steps[QString::fromLatin1(name)] = close;
    db.Modified = false; // what the walk did is in the file already
    Trigger(form, "MIKojiDBOpen");
    form.FileChooser = nullptr;
    Trigger(form, "MIKojiOpen");
    Trigger(form, "MIConfig");
    Trigger(form, "MIZQDProperty");
    Trigger(form, "MIVersion");
    form.close();
    return 0;
}
