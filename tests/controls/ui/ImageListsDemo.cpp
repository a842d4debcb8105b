// Pictures of the shared image lists, each list on its own band with its name, the 16-pixel
// lists also twice as large, written into the folder given (not a test).
#include "DemoFolder.h"
#include "controls/ui/ImageLists.h"

#include <QApplication>
#include <QPainter>

using namespace zq;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    const int width = 1300;
    QImage sheet(width, 1500, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter g(&sheet);
    int y = 8;
    for (int i = 0; i < kResImageListCount; ++i) {
        const auto list = TResImageList(i);
        const TImageListInfo info = ResImageListInfo(list);
        const int scale = info.Size.height() <= 16 ? 2 : 1;
        const QSize shown = info.Size * scale;
        g.setPen(Qt::black);
        g.drawText(8, y + 12,
                   QStringLiteral("%1  (%2 × %3×%4)")
                       .arg(QLatin1String(info.Name))
                       .arg(info.Count)
                       .arg(info.Size.width())
                       .arg(info.Size.height()));
        y += 18;
        int x = 8;
        for (const QIcon &icon : ResImages(list)) {
            if (x + shown.width() > width - 8) {
                x = 8;
                y += shown.height() + 6;
            }
            g.drawPixmap(QRect(QPoint(x, y), shown), icon.pixmap(info.Size));
            x += shown.width() + 6;
        }
        y += shown.height() + 14;
    }
    g.end();
    sheet.copy(0, 0, width, y).save(dir + QStringLiteral("/image-lists.png"));
    return 0;
}
