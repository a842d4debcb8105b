// Shows the news window against a news server of its own on the loopback address and saves
// pictures of the found and the failed check into the given folder (not a test).
#include "DemoFolder.h"
#include "LocalHttpServer.h"
#include "foundation/Clock.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/ui/FrmNews.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

// Needs a picture folder and ends with 2 without one. The two checks run one after the other, each
// with its own window and source.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zq::ApplyBuiltInDefaults(zq::GlobalSettings, {});
    const QString folder = zqtest::DemoPictureFolder(argc, argv);
    if (folder.isEmpty())
        return 2;
    // The optional second argument is the font size in points; the family stays the application's.
    if (argc > 2)
        QApplication::setFont(
            QFont(QApplication::font().family(), QString::fromLocal8Bit(argv[2]).toInt()));
    // The INI lives in a temporary folder that goes away at the end, so no run sees what an
    // earlier one stored.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("zq.ini"));
    zqtest::LocalHttpServer server;
    server.Serve(
        "/zq/Info/NEWS.Info",
        {200,
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT><File><FileName>"
                        "NEWS.Info</FileName><Updated>2024/05/01 10:00</Updated></File>"
                        "<News><Comment>令和6年度の単価データを公開しました。\n"
                        "設計書を開くと新しい単価で再計算できます。</Comment></News></ROOT>")
             .toUtf8(),
         {}});
    // Offers 2024.02.00, which is higher than the 2024.01.00 given in the source below.
    server.Serve("/zq/Info/2024.Info",
                 {200,
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT><File><FileName>"
                                 "2024.Info</FileName></File><Version><PGVer>2024.02.00</PGVer>"
                                 "<Comment>新しいバージョン 2024.02.00 をご利用いただけます。"
                                 "</Comment></Version></ROOT>")
                      .toUtf8(),
                  {}});
    const zq::TNewsSource source{server.Base() + QStringLiteral("zq/"), QString(), QString(),
                                 QStringLiteral("2024.01.00")};
    // Each check ends before its picture is taken.
    const auto check = [](zq::TFrmNOTIFY &form, bool force) {
        QEventLoop loop;
        form.Start(force, [&](bool) { loop.quit(); });
        // Start may finish before it returns. quit() on a loop that is not running yet has no
        // effect, so entering exec() then would wait forever.
        if (form.NewsCheck().Running())
            loop.exec();
    };
    zq::TFrmNOTIFY found(nullptr, source, ini);
    check(found, false);
    found.show();
    QApplication::processEvents();
    found.grab().save(folder + QStringLiteral("/news-found.png"));
    // Same source except for the address: port 1 on the loopback normally has no listener, so the
    // connection is refused without leaving the machine.
    zq::TNewsSource none = source;
    none.URL = QStringLiteral("http://127.0.0.1:1/zq/");
    zq::TFrmNOTIFY failed(nullptr, none, ini);
    check(failed, true);
    failed.show();
    QApplication::processEvents();
    failed.grab().save(folder + QStringLiteral("/news-failed.png"));
    return 0;
}
