// A picture of a sheet form with the sketch panel of a unit-price sheet below its pages: the
// sketch's editor with a drawing filling it (not a test): demo_sketch <png> [point size]
#include "TestCalForm.h"

#include "calcsheets/ui/ObjFrame.h"
#include "calcsheets/ui/RichEditZQ.h"
#include "controls/ui/OLEContainerEx.h"
#include "foundation/ObjectBytes.h"
#include "foundation/ZQRegistry.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    zq::ApplyBuiltInDefaults(zq::GlobalSettings, {});
    // The font is set before the form is built, so that its layout starts from the wanted size.
    if (argc > 2) {
        QFont f = QApplication::font();
        f.setPointSize(QString::fromLocal8Bit(argv[2]).toInt());
        QApplication::setFont(f);
    }
    zqtest::TFrmTestCal form;
    form.Sheet.ListMode = 0;
    auto *panel = new QWidget(&form);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(new QLabel(QStringLiteral("略　　図"), panel));
    // Without a minimum height the form's layout could squeeze the panel to little more than its
    // label.
    panel->setMinimumHeight(240);
    form.layout()->addWidget(panel);
    zq::calcsheets::TSbtItem *header = form.Sheet.Items.AddNew();
    zq::calcsheets::TRichEditZQ *editor = form.CreateHeaderEditor(header, panel, false);
    zq::calcsheets::TObjItem *sketch = editor->NewObject(zq::calcsheets::rkSketch);
    // The sketch needs its place in the text before its frame is set up, and the frame must be
    // there before a figure is loaded into its container below.
    editor->PlaceObjectAtCaret(*sketch);
    form.SetupSketchFrame(editor, sketch);
    // A drawing: a road cross-section of lines.
    QImage picture(320, 160, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The inner block ends the painter before the picture is saved. The lines are the ground
        // at y 120 and a bank rising from x 60 to a flat top between 100 and 220.
        QPainter p(&picture);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(10, 120, 310, 120);
        p.drawLine(60, 120, 100, 60);
        p.drawLine(100, 60, 220, 60);
        p.drawLine(220, 60, 260, 120);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name to take the format from, so it is named here.
    picture.save(&buffer, "BMP");
    zq::TObjectBytes figure;
    figure.SetContent(bytes, 2);
    zq::calcsheets::FrameOf(sketch)->Container->LoadFromStreamEx(figure.SaveToStreamEx(true), 2);
    form.resize(1366, 740);
    form.show();
    // The event loop gets 600 ms to lay out and paint the form before it is grabbed; quitting then
    // ends exec. The captured argv stays valid, as main is still running.
    QTimer::singleShot(600, &form, [&] {
        form.grab().save(QString::fromLocal8Bit(argv[1]));
        app.quit();
    });
    return app.exec();
}
