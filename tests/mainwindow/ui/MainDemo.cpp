// Starts the main window on the registered database (as the program does) and saves pictures of
// it into a folder: the window at the screen's size, the menus opened one by one, and the window
// with a larger font. Not a test: for looking at the window under a real X server.
//   demo_mainwindow <folder> [font size] [design file]
#include "PrintedMessages.h"
#include "controls/ui/VstView.h"
#include "database/DbZQ.h"
#include "formula/rules/FormulaServices.h"
#include "foundation/MessageService.h"
#include "foundation/ZQResource.h"
#include "mainwindow/ui/FrmASlct.h"
#include "mainwindow/ui/FrmMSlct.h"
#include "mainwindow/ui/FrmMain.h"
#include <QRadioButton>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <cstdio>

using namespace zq;

namespace {

void Settle()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    const QString folder = args[1];
    QDir().mkpath(folder);
    zqtest::TPrintedMessages messages;
    SetMessageService(&messages);
    if (args.size() > 2)
        QApplication::setFont(QFont(QApplication::font().family(), args[2].toInt()));
    // The installation files of the source tree, under the program's own name.
    SetProgramFilePath(QStringLiteral(ZQ_SOURCE_DIR "/data/ZQMAIN"));
    TDbZQ db;
    db.FormulaServices = std::make_unique<TFormulaServices>();
    TSheetEditorFactory editors;
    TFrmMain form(db, editors);
    form.CommandLine = args.mid(3); // a design file to open, as the program takes it
    if (!form.Create())
        return 1;
    form.setGeometry(QApplication::primaryScreen()->availableGeometry());
    Settle();
    form.grab().save(folder + QStringLiteral("/main.png"));
    // A level-4 node with its sheets.
    for (TVstNode *n : form.Tree()->GetAllItems()) {
        if (n->GetLevel() == 4) {
            form.Tree()->SelectNodes({n}, true, false);
            break;
        }
    }
    QTimer::singleShot(50, [] {});
    Settle();
    form.grab().save(folder + QStringLiteral("/item.png"));
    for (const char *name : {"MIFile", "MIEdit", "MIShow", "MITool", "MIOption", "MIHelp"}) {
        QMenu *menu = form.Menu(QString::fromLatin1(name));
        menu->popup(form.mapToGlobal(QPoint(10, 30)));
        Settle();
        menu->grab().save(folder + QStringLiteral("/%1.png").arg(QString::fromLatin1(name)));
        menu->hide();
    }
    form.MIEditClick();
    form.PopupMenu()->popup(form.mapToGlobal(QPoint(60, 120)));
    Settle();
    form.PopupMenu()->grab().save(folder + QStringLiteral("/popup.png"));
    form.PopupMenu()->hide();
    CommandGuard().Clear(); // no idle cycle ran: the program's loop would have cleared it
    // The master dialog of Edit > 追加 > マスタ参照 on a 工種, with a branch ticked.
    for (TVstNode *n : form.Tree()->GetAllItems())
        if (n->GetLevel() == 3) {
            form.Tree()->SelectNodes({n}, true, false);
            break;
        }
    QTimer::singleShot(300, [&] {
        auto *dialog = qobject_cast<TFrmMSlct *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        Settle();
        TTrvMstCheck &trv = dialog->Trv();
        TVstNode *top = trv.Tree().GetFirst();
        trv.ExpandNode(top);
        if (TVstNode *work = top ? top->GetFirstChild() : nullptr) {
            trv.ToggleCheck(work);
            trv.Tree().SelectNodes({work}, true, false);
        }
        Settle();
        dialog->grab().save(folder + QStringLiteral("/mslct.png"));
        dialog->reject();
    });
    form.Action(QStringLiteral("MIMstRef"))->trigger();
    CommandGuard().Clear();
    {
        // Quote mode for an item, as the item editor opens it.
        TTrObj quoted;
        quoted.TrLvl = 4;
        TQuoteChoices choice{};
        TFrmMSlct quote(db, form.Options(), &form);
        quote.Setup(nullptr, nullptr, 4, &choice, &quoted);
        quote.show();
        Settle();
        quote.grab().save(folder + QStringLiteral("/mslct-quote.png"));
        // The estimate-data dialog on the same node, an item's branch open.
        TFrmASlct estimate(db, &form);
        estimate.Setup(&form.Disp(), form.Tree()->GetFirstSelected(), -1);
        estimate.show();
        Settle();
        estimate.rdoAddKindCld->click();
        TTrvMstCheck &trv = estimate.Trv();
        for (TVstNode *n = trv.Tree().GetFirst(); n; n = trv.NextNode(n))
            if (trv.Record(n)->TrLvl == 4) {
                trv.ToggleCheck(n);
                break;
            }
        Settle();
        estimate.grab().save(folder + QStringLiteral("/aslct.png"));
        TFrmQuotINI restore(&form);
        restore.Setup(&choice, &form.Disp(), 4, form.Tree()->GetFirstSelected());
        restore.show();
        Settle();
        restore.grab().save(folder + QStringLiteral("/quotini.png"));
    }
    form.close();
    return 0;
}
