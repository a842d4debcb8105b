// Pictures of the free-form list (not a test). Arguments: the PNG file, "empty" for an empty
// folder, then a font size in points.
#include "tablesheets/ui/FrmFSlct.h"

#include <QApplication>
#include <QTimer>

using namespace zq;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 3) {
        QFont f = QApplication::font();
        f.setPointSize(args.at(3).toInt());
        QApplication::setFont(f);
    }
    TFrmFSlct form;
    if (args.size() > 2 && args.at(2) == u"empty")
        form.Setup({});
    else
        form.Setup({{QStringLiteral("道路土工数量表"), QStringLiteral("標準断面用"), true},
                    {QStringLiteral("擁壁工（逆Ｔ型）"), QStringLiteral("H=3.0m"), true},
                    {QStringLiteral("排水構造物集計"), QString(), false}});
    form.show();
    if (args.size() > 1) {
        QTimer::singleShot(300, [&] {
            form.grab().save(args.at(1));
            app.quit();
        });
        return app.exec();
    }
    return app.exec();
}
