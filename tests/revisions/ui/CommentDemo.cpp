// Shows the comment dialog of a node holding a two-line comment and saves its picture into the
// given folder; a second argument sets the font size (not a test).
#include "DemoFolder.h"
#include "controls/VstNodes.h"
#include "database/DbZQ.h"
#include "foundation/XMLTag.h"
#include "mainwindow/VstDisp.h"
#include "revisions/ui/FrmEdtComment.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = zqtest::DemoPictureFolder(argc, argv);
    if (folder.isEmpty())
        return 2;
    zqtest::ApplyDemoFontSize(argc, argv);
    zq::TDbZQ db;
    zq::TVstNodes nodes;
    zq::TVstDisp disp(nodes, db);
    auto record = zq::NewTrObj(3);
    record->TrNam = QStringLiteral("ブロック積");
    zq::TXMLTag &doc = *record->TrXml;
    doc.WriteString(doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blcalc")}),
                    QStringLiteral("発注者指示により数量変更<CR><LF>（第2回変更で精査すること）"),
                    QStringLiteral("%comment"));
    zq::TVstNode *node = disp.InsertNode(nullptr, zq::amAddChildLast, std::move(record));
    zq::TFrmEdtComment dialog;
    dialog.Setup(disp, node);
    dialog.show();
    QApplication::processEvents();
    dialog.grab().save(folder + QStringLiteral("/comment-dialog.png"));
    return 0;
}
