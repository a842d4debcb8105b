// Pictures of a sheet-like page with a trimmed, turned metafile and an embedded object's
// placeholder, and of the figure style dialog's pages, saved into the folder given (under a real
// X server) for a person to look at.
#include "DemoFolder.h"
#include "GuiWait.h"
#include "controls/ui/OLEContainerEx.h"
#include "sheetgrid/ui/OLEStyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPalette>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace zq;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    const QString data = QStringLiteral(ZQ_SOURCE_DIR "/tests/controls/data/");

    // A sheet-like page with a picture (trimmed and turned) and an object without a preview.
    QWidget sheet;
    sheet.setWindowTitle(QStringLiteral("図と埋め込みオブジェクト"));
    sheet.resize(640, 360);
    sheet.setAutoFillBackground(true);
    sheet.setPalette(QPalette(Qt::white));
    auto *caption = new QLabel(QStringLiteral("平均断面体積計算表　図-1　護岸標準断面"), &sheet);
    caption->move(16, 12);
    auto *picture = new TOLEContainerEx(&sheet);
    picture->SetSizeMode(TSizeMode::smScale);
    picture->setGeometry(16, 44, 300, 200);
    picture->LoadFile(data + QStringLiteral("emf-shapes.emf"));
    picture->GetInfo().Normalize();
    picture->GetInfo().SetTrim(2, 0.5L);
    picture->GetInfo().SetAngle(90);
    auto *object = new TOLEContainerEx(&sheet);
    object->SetSizeMode(TSizeMode::smScale);
    object->setGeometry(340, 44, 280, 140);
    QTemporaryDir temp;
    const QString csv = temp.filePath(QStringLiteral("数量集計表.csv"));
    QFile out(csv);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write("1,2\r\n");
    out.close();
    object->LoadFile(csv);
    sheet.show();
    zqtest::RunEvents(300);
    if (!sheet.grab().save(QDir(dir).filePath(QStringLiteral("ole-sheet.png"))))
        return 1;

    TOLEInfo info;
    info.NaturalWidth = 378;
    info.NaturalHeight = 189;
    TOLEStyle dialog;
    dialog.SetOLEInfo(&info);
    dialog.show();
    zqtest::RunEvents(300);
    if (!dialog.grab().save(QDir(dir).filePath(QStringLiteral("ole-style-size.png"))))
        return 1;
    dialog.Pages->setCurrentIndex(1);
    zqtest::RunEvents(200);
    if (!dialog.grab().save(QDir(dir).filePath(QStringLiteral("ole-style-trim.png"))))
        return 1;
    return 0;
}
