// Shows both calculation-condition dialogs over three unit-price items whose labour rates differ,
// and the shift schedule dialog, and saves their pictures into the given folder; a second
// argument sets the font size (not a test).
#include "DemoFolder.h"
#include "controls/VstNodes.h"
#include "controls/ui/EditUpDown.h"
#include "costcalc/ui/FrmSekPaJkn.h"
#include "costcalc/ui/FrmSekPaSkh.h"
#include "costcalc/ui/FrmSekSekouSch.h"
#include "database/DbZQ.h"
#include "foundation/XMLTag.h"
#include "mainwindow/VstDisp.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>

namespace {

// Supplies the calculation-condition dialogs with items held in memory, then main builds each
// dialog in turn, shows it and saves a picture of it. Each item carries its own XML document with
// one filled data block, and the dialogs reach it through the ISekPaItem interface. The items, the
// tree display and its node are created first and outlive the dialogs set up with them. Every
// dialog sits in its own scope, so it is gone before the next one appears.
struct DemoItem : zq::ISekPaItem
{
    zq::TXMLTag doc;
    explicit DemoItem(const QString &rate)
    {
        zq::TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blst_data")});
        doc.WriteString(block, QStringLiteral("01,2"), QStringLiteral("%st_roumuhoseikbn"));
        // The only value that differs between items; the rest of the block is the same for each.
        doc.WriteString(block, rate, QStringLiteral("%st_roumuhoseirtu"));
        doc.WriteString(block, QStringLiteral("1.05"), QStringLiteral("%st_zairyohoseikeisu"));
        doc.WriteString(block, QStringLiteral("0110"), QStringLiteral("%st_bugakarihoseikbn"));
        doc.WriteString(block, QStringLiteral("-10"), QStringLiteral("%st_bugakarihoseirtu"));
        // Two entries share this tag, so they are added one after the other; main loads the same
        // two strings into the shift schedule dialog.
        doc.AddString(block, QStringLiteral("1,1,2,2,2230,0500"), QStringLiteral("%st_roumusch"));
        doc.AddString(block, QStringLiteral("2,2,5,1,0800,1730"), QStringLiteral("%st_roumusch"));
    }
    QString Code() const override { return QStringLiteral("Z1001"); }
    zq::TXMLTag &Document() override { return doc; }
    bool Updated() const override { return false; }
    int ChildCount() const override { return 0; }
    // Agrees with ChildCount returning 0: an item is a leaf and has no child to hand out.
    zq::ISekPaItem *Child(int) override { return nullptr; }
    void SettingsChanged() override {}
};

} // namespace

int main(int argc, char **argv)
{
    // Qt needs the application object before any widget is created.
    QApplication app(argc, argv);
    const QString folder = zqtest::DemoPictureFolder(argc, argv);
    // Without a folder there is nowhere to save, so the program ends with exit code 2 before any
    // dialog is built.
    if (folder.isEmpty())
        return 2;
    zqtest::ApplyDemoFontSize(argc, argv);
    zq::TDbZQ db;
    zq::TVstNodes nodes;
    zq::TVstDisp disp(nodes, db);
    zq::TVstNode *node = disp.InsertNode(nullptr, zq::amAddChildLast, zq::NewTrObj(3));
    // Two items at 5 and one at 7 give the dialogs a selection whose labour rates disagree, while
    // their other settings match.
    DemoItem a(QStringLiteral("5")), b(QStringLiteral("5")), c(QStringLiteral("7"));
    const QIcon icon;
    {
        zq::TFrmSekPaJkn2 dialog;
        dialog.Setup(disp, node, {&a, &b, &c}, icon);
        // The smallest allowed size shows the layout at its tightest, where cut-off texts would be
        // seen first.
        dialog.resize(dialog.minimumSize());
        dialog.show();
        // Clicking toggles the box as a user would, so the picture shows the dialog's reaction to
        // it.
        dialog.ChkRoumuHosei->click();
        dialog.ChkBugakariHosei->click();
        zqtest::SaveGrab(dialog, folder, QStringLiteral("conditions-rules.png"));
    }
    // The same dialog class is pictured twice: false gives conditions-plain.png, true gives
    // conditions-plain-qzq.png.
    for (bool qzq : {false, true}) {
        zq::TFrmSekPaJkn dialog(qzq);
        dialog.Setup(disp, node, {&a, &b, &c}, icon);
        dialog.resize(dialog.minimumSize());
        dialog.show();
        dialog.ChkRoumuHosei->click();
        zqtest::SaveGrab(dialog, folder,
                         qzq ? QStringLiteral("conditions-plain-qzq.png")
                             : QStringLiteral("conditions-plain.png"));
    }
    {
        zq::TRShift_DList list;
        zq::TRRule_List rules;
        zq::AddLabourRules(rules);
        zq::LoadShiftList(
            list, QStringLiteral("2"),
            {QStringLiteral("1,1,2,2,2230,0500"), QStringLiteral("2,2,5,1,0800,1730")});
        zq::TFrmSekSekouSch dialog;
        dialog.Setup(list);
        dialog.show();
        zqtest::SaveGrab(dialog, folder, QStringLiteral("shift-schedule.png"));
    }
    {
        // Setup is not called here: the names and rates are put in by hand below, so the picture
        // needs no opened work.
        zq::TFrmSekPaSkh dialog(db, nullptr);
        const QStringList names = {QStringLiteral("１. 共通仮設費"),
                                   QStringLiteral("２. 現場管理費"),
                                   QStringLiteral("３. 一般管理費等")};
        // Rates of different lengths, from 0.00 to 100.00, show how the fields hold short and long
        // numbers.
        const QStringList rates = {QStringLiteral("12.50"), QStringLiteral("100.00"),
                                   QStringLiteral("0.00")};
        for (int i = 0; i < 3; ++i)
            dialog.LblSkhName[size_t(i)]->setText(names[i]);
        dialog.EudSkhRitsuKyotsu->SetText(rates[0]);
        dialog.EudSkhRitsuGenba->SetText(rates[1]);
        dialog.EudSkhRitsuIppan->SetText(rates[2]);
        dialog.resize(dialog.minimumSize());
        dialog.show();
        zqtest::SaveGrab(dialog, folder, QStringLiteral("overhead-rates.png"));
    }
    return 0;
}
