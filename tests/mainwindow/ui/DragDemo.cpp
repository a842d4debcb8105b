// Drags a 種別 over the design tree and saves pictures of the drop marks: on a 工種 (allowed),
// beside a 工種 (refused, silver) and beside another 種別 (allowed); then the sheet list of an
// item whose general sheet it has no rows in (drawn grey and italic); a second argument sets the
// font size (not a test).
#include "DemoFolder.h"
#include "database/DbZQ.h"
#include "mainwindow/ui/TreeSheetViews.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <memory>

using namespace zq;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = zqtest::DemoPictureFolder(argc, argv);
    if (folder.isEmpty())
        return 2;
    zqtest::ApplyDemoFontSize(argc, argv);
    TDbZQ db;
    TTreeSheetPane pane(db);
    TVstDispView &view = pane.TreeView();
    TVstDisp &disp = pane.Disp();
    const auto add = [&](TVstNode *parent, int level, const char *name) {
        auto r = NewTrObj(qint16(level));
        r->TrNam = QString::fromUtf8(name);
        r->TrISlt = 1;
        return disp.InsertNode(parent, amAddChildLast, std::move(r));
    };
    TVstNode *river = add(nullptr, 0, "河川改修");
    TVstNode *bank = add(river, 1, "護岸工事");
    TVstNode *revet = add(bank, 2, "護岸工");
    TVstNode *block = add(revet, 3, "ブロック積");
    for (const auto &[kind, name] :
         {std::pair{0x431000, "ブロック積計算書"}, std::pair{0x330000, "ブロック積集計表"}})
        if (TLsObj *sheet = AddLsObj(*disp.Record(block), kind))
            sheet->LsNam = QString::fromUtf8(name);
    TVstNode *base = add(block, 4, "基礎コンクリート");
    add(block, 4, "天端コンクリート");
    TVstNode *stone = add(revet, 3, "石積");
    add(revet, 3, "土工");
    TVstNode *levee = add(river, 1, "築堤工事");
    TVstNode *fill = add(levee, 2, "盛土工");
    add(fill, 3, "盛土");
    view.Expand(nullptr, true);
    view.SetNodeDragDrop(true);
    pane.resize(900, 420);
    pane.show();
    view.activateWindow();
    view.setFocus();
    view.SelectNodes({stone}, true, false);
    QApplication::processEvents();
    std::unique_ptr<QMimeData> data(view.NodeDragData());
    const auto dragTo = [&](TVstNode *target, int where, const char *file) {
        const QRect r = view.visualRect(view.TreeNodeOf(target));
        const int y = where < 0 ? r.top() + 1 : where > 0 ? r.bottom() - 1 : r.center().y();
        const QPoint at(r.left() + 10, y);
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        QApplication::processEvents();
        view.grab().save(folder + QLatin1Char('/') + QString::fromLatin1(file));
        QDragLeaveEvent leave;
        QApplication::sendEvent(view.viewport(), &leave);
    };
    dragTo(fill, 0, "drag-on-node.png");
    dragTo(fill, -1, "drag-refused.png");
    dragTo(block, -1, "drag-above.png");
    view.SelectNodes({base}, true, false);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    pane.grab().save(folder + QStringLiteral("/list-not-done.png"));
    return 0;
}
