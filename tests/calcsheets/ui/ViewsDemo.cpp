// Pictures of the object view with a drawing and of the difference window with a listing
// (not a test): demo_views <folder> [point size]
#include "calcsheets/RowList.h"
#include "calcsheets/UpdateDiff.h"
#include "calcsheets/ui/FrmDiff.h"
#include "calcsheets/ui/FrmInsertObject.h"
#include "calcsheets/ui/FrmOLEView.h"
#include "controls/ui/OLEContainerEx.h"
#include "foundation/ZQRegistry.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

using namespace zq;
using namespace zq::calcsheets;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Built-in defaults come first, as the windows below are created with these settings in place.
    ApplyBuiltInDefaults(GlobalSettings, {});
    if (argc > 2) {
        QFont f = QApplication::font();
        f.setPointSize(QString::fromLocal8Bit(argv[2]).toInt());
        QApplication::setFont(f);
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Holds the figure and the log and is removed with its content when main ends, so it has to
    // live through the event loop.
    QTemporaryDir dir;
    QImage picture(800, 500, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    picture.fill(Qt::white);
    {
        // The painter has to end before the picture is saved, which the inner block sees to.
        QPainter p(&picture);
        p.setPen(QPen(Qt::darkBlue, 6));
        p.drawRect(40, 40, 720, 420);
        p.drawLine(40, 460, 400, 120);
        p.drawLine(400, 120, 760, 460);
        p.setFont(QFont(QStringLiteral("IPAGothic"), 28));
        p.drawText(QRect(40, 40, 720, 80), Qt::AlignCenter, QStringLiteral("横断図 1:100"));
    }
    const QString file = dir.filePath(QStringLiteral("fig.bmp"));
    picture.save(file);
    TOLEContainerEx source;
    source.LoadFile(file);
    TObjItem object(rkDrawingA4, nullptr);
    // The figure passes from one container to the other as a stream, along with the content kind
    // found when the file was loaded.
    object.Container().LoadFromStreamEx(source.SaveToStreamEx(true), source.GetContentKind());

    QWidget owner;
    owner.resize(1366, 740);
    TFrmOLEView view(&owner);
    // Set before the view is shown, so that it opens at this scale.
    GlobalSettings.DefOLEViewScale = 100;
    view.ShowView();
    view.ShowObject(&object, false);

    // The two versions differ in the length and so in the result: 120 x 3.5 x 0.8 = 336 against
    // 100 x 3.5 x 0.8 = 280. The width line is the same in both, so the listing has changed and
    // unchanged lines.
    TRowList now, old;
    now.AddRow(rkFormula)->DspLines =
        QStringList{QStringLiteral("延長 L = 120.0 m"), QStringLiteral("幅 B = 3.5 m"),
                    QStringLiteral("V = L * B * 0.8 = 336.0")};
    old.AddRow(rkFormula)->DspLines =
        QStringList{QStringLiteral("延長 L = 100.0 m"), QStringLiteral("幅 B = 3.5 m"),
                    QStringLiteral("V = L * B * 0.8 = 280.0")};
    TUpdateDiffList listing(0x431000,
                            {{QStringLiteral("道路改良工事"), {}},
                             {QStringLiteral("道路土工"), QStringLiteral("掘削工")},
                             {QStringLiteral("掘削"), {}}},
                            QStringLiteral("一般計算書"), QStringLiteral("数量計算書1"));
    // Has to come before Setup, which is given the lines of the finished listing.
    listing.AddItem(QStringLiteral("掘削"), QStringLiteral("土砂"), false, now, old);
    TFrmDiff diff(&owner);
    // Points the log into the temporary folder before Setup runs, so that nothing is left behind.
    diff.LogPath = dir.filePath(QStringLiteral("DifLog.txt"));
    diff.Setup(listing.Lines);
    diff.show();
    TFrmInsertObject insert(&owner);
    insert.EdtFileName->setText(file);
    insert.show();
    // One timer serves all three windows: after 600 ms they have been painted, each is grabbed
    // into a file of its own, and the loop ends. The windows are locals declared after their
    // owner, so they go first and the owner does not delete them.
    QTimer::singleShot(600, &app, [&] {
        view.grab().save(out.filePath(QStringLiteral("oleview.png")));
        diff.grab().save(out.filePath(QStringLiteral("diff.png")));
        insert.grab().save(out.filePath(QStringLiteral("insert.png")));
        app.quit();
    });
    return app.exec();
}
