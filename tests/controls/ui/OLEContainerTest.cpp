#include "GuiEvents.h"
#include "GuiWait.h"
#include "ZqTest.h"
#include "controls/OleStorage.h"
#include "controls/ui/EditUpDown.h"
#include "controls/ui/OLEContainerEx.h"
#include "foundation/Metafile.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace zq;

namespace {

QByteArray Bmp(int w, int h)
{
    // Left half red, right half blue.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter(&image).fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QByteArray Sample(const char *name)
{
    QFile file(QStringLiteral(ZQ_SOURCE_DIR "/tests/controls/data/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// A container of 200 x 100 showing a 100 x 50 picture at its natural size, scaled to fit.
struct Fixture
{
    TOLEContainerEx box;
    Fixture()
    {
        box.SetSizeMode(TSizeMode::smScale);
        box.resize(200, 100);
        box.LoadFromStreamEx(SavePoleStream(Bmp(100, 50), true), 2);
        // As once shown: the settings below are not reset by a first read.
        box.GetInfo().Normalize();
    }
    QImage Shown() { return box.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Drops reach the container as the toolkit delivers them.
struct DropTarget : TOLEContainerEx
{
    using TOLEContainerEx::dropEvent;
};

bool Reddish(QRgb p)
{
    return qRed(p) > 200 && qBlue(p) < 60;
}
bool Bluish(QRgb p)
{
    return qBlue(p) > 200 && qRed(p) < 60;
}

} // namespace

TEST(OLEContainer, PaintsScaledTrimmedAndTurned)
{
    Fixture f;
    QSignalSpy changes(&f.box, &TOLEContainerEx::OnChange);
    QImage shown = f.Shown();
    EXPECT_EQ(changes.count(), 1); // the first paint reports the new content
    // Scaled to the full 200 x 100: red left, blue right.
    EXPECT_TRUE(Reddish(shown.pixel(20, 50)));
    EXPECT_TRUE(Bluish(shown.pixel(180, 50)));
    f.Shown();
    EXPECT_EQ(changes.count(), 1); // nothing changed: the cached display

    // Trimming the left half away leaves only blue, scaled up.
    TOLEInfo &info = f.box.GetInfo();
    info.SetTrim(0, PixelsToCmX(50));
    shown = f.Shown();
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(Bluish(shown.pixel(60, 50)));
    EXPECT_TRUE(Bluish(shown.pixel(140, 50)));
    EXPECT_FALSE(Reddish(shown.pixel(60, 50)));

    // A quarter turn clockwise: the red half goes to the top.
    info.SetTrim(0, 0);
    info.SetAngle(90);
    shown = f.Shown();
    EXPECT_EQ(f.box.CacheImage().size(), QSize(200, 100));
    EXPECT_TRUE(Reddish(shown.pixel(100, 10)));
    EXPECT_TRUE(Bluish(shown.pixel(100, 90)));
    EXPECT_FALSE(Reddish(shown.pixel(10, 50))); // a 50 x 100 picture centred leaves the sides
    info.SetAngle(180);
    shown = f.Shown();
    EXPECT_TRUE(Bluish(shown.pixel(20, 50)));
    EXPECT_TRUE(Reddish(shown.pixel(180, 50)));

    // Trims adding up to the whole width draw nothing but the background.
    info.SetAngle(0);
    info.SetTrim(0, PixelsToCmX(60));
    info.SetTrim(2, PixelsToCmX(40));
    shown = f.Shown();
    EXPECT_FALSE(Reddish(shown.pixel(100, 50)) || Bluish(shown.pixel(100, 50)));
}

TEST(OLEContainer, MetafilesPaintAndKeepTheirBytes)
{
    for (const char *name : {"emf-shapes.emf", "wmf-shapes.wmf"}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = Sample(name);
        TOLEContainerEx box;
        box.SetSizeMode(TSizeMode::smScale);
        box.resize(192, 96);
        box.LoadFromStreamEx(bytes, 3);
        box.GetInfo().Normalize();
        box.GetInfo().SetAngle(270);
        const QImage shown = box.grab().toImage();
        // Turned to the left, the green rectangle on the left comes to the bottom.
        EXPECT_EQ(QColor(shown.pixel(96, 80)).green(), 255);
        EXPECT_EQ(LoadPoleStream(box.SaveToStreamEx(true)), bytes);

        TOLEContainerEx copy;
        copy.AssignFrom(box);
        EXPECT_EQ(copy.GetContentKind(), 3);
        EXPECT_EQ(copy.GetInfo().GetAngle(), 270);
        EXPECT_EQ(copy.Content().Raw(), bytes);
    }
}

TEST(OLEContainer, TrimmedTurnedMetafilesMatchLibreOffice)
{
    // The reference is LibreOffice's rendering with the same trim, fit and turn applied as
    // pixels. Tolerance: mean channel difference 8 of 255 (14 where libemf2svg's one-pixel
    // pens differ from the three-pixel pens of the file).
    for (const char *name : {"emf-shapes", "wmf-shapes"}) {
        SCOPED_TRACE(name);
        const bool enhanced = name[0] == 'e';
        TOLEContainerEx box;
        box.SetSizeMode(TSizeMode::smScale);
        box.resize(192, 96);
        box.setPalette(QPalette(Qt::white));
        const QByteArray file = QByteArray(name) + (enhanced ? ".emf" : ".wmf");
        box.LoadFromStreamEx(Sample(file.constData()), 3);
        TOLEInfo &info = box.GetInfo();
        info.Normalize();
        info.SetTrim(0, PixelsToCmX(20));
        info.SetTrim(1, PixelsToCmY(10));
        info.SetAngle(90);
        const QImage ours = box.grab().toImage().convertToFormat(QImage::Format_RGB32);

        QImage page;
        const QByteArray png = QByteArray(name) + ".png";
        ASSERT_TRUE(page.loadFromData(Sample(png.constData())));
        const QImage picture =
            page.copy((page.width() - 192) / 2, (page.height() - 96) / 2, 192, 96);
        // 172 x 86 left after the trims, fitted to the 96 pixels of the turned width.
        const QImage trimmed = picture.copy(20, 10, 172, 86)
                                   .scaled(96, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QImage upright(96, 192, QImage::Format_RGB32);
        upright.fill(Qt::white);
        QPainter(&upright).drawImage(0, 72, trimmed);
        const QImage theirs = upright.transformed(QTransform().rotate(90));
        ASSERT_EQ(ours.size(), theirs.size());
        double sum = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x) {
                const QRgb p = ours.pixel(x, y), q = theirs.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                       std::abs(qBlue(p) - qBlue(q));
            }
        EXPECT_LT(sum / (3.0 * ours.width() * ours.height()), enhanced ? 14.0 : 8.0);
    }
}

TEST(OLEContainer, EmptyContainerPaintsBackgroundAndReportsOnce)
{
    TOLEContainerEx box;
    box.resize(50, 40);
    QSignalSpy changes(&box, &TOLEContainerEx::OnChange);
    const QImage shown = box.grab().toImage();
    EXPECT_EQ(box.GetContentKind(), 0);
    EXPECT_EQ(shown.pixel(25, 20), box.palette().color(QPalette::Window).rgb());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_THROW(box.SaveToStreamEx(true), EZQError);
    EXPECT_THROW(box.DoVerb(0), EZQError);
}

TEST(OLEContainer, OpeningTakesTheChangedDocumentBack)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("単価.csv"));
    QFile out(csv);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("1,2\r\n");
    out.close();

    TOLEContainerEx box;
    box.resize(200, 100);
    box.LoadFile(csv);
    ASSERT_EQ(box.GetContentKind(), 1);
    QString opened;
    box.SetDocumentOpener([&](const QString &file) {
        opened = file;
        return true;
    });
    QSignalSpy dbl(&box, &TOLEContainerEx::OnDblClick);
    QTest::mouseDClick(&box, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(dbl.count(), 1);
    EXPECT_TRUE(opened.isEmpty()); // a double click never opens by itself

    EXPECT_THROW(box.DoVerb(3), EZQError);
    QSignalSpy done(&box, &TOLEContainerEx::OnDone);
    box.DoVerb(-65536);
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_TRUE(opened.endsWith(QStringLiteral("単価.csv")));
    EXPECT_EQ(box.GetState(), osOpen);
    QFile document(opened);
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    EXPECT_EQ(document.readAll(), QByteArray("1,2\r\n"));
    document.close();

    // The desktop's program saves its change.
    QFile edited(opened);
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
    edited.write("1,2\r\n3,4\r\n");
    edited.close();
    ASSERT_TRUE(zqtest::WaitUntil([&] { return done.count() == 1; }, 10000));
    EXPECT_EQ(box.GetState(), osLoaded);
    EXPECT_EQ(box.Content().ObjectInfo().Document, QByteArray("1,2\r\n3,4\r\n"));
    // The saved stream carries the new document.
    TOLEContainerEx back;
    back.LoadFromStreamEx(box.SaveToStreamEx(true), 1);
    EXPECT_EQ(back.Content().ObjectInfo().Document, QByteArray("1,2\r\n3,4\r\n"));

    // No program for the type: said so, and nothing is left open.
    box.SetDocumentOpener([](const QString &) { return false; });
    EXPECT_THROW(box.DoVerb(0), EZQError);
    EXPECT_EQ(box.GetState(), osLoaded);
}

TEST(OLEContainer, ProgramsAreNeverOpened)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("install.sh"));
    QFile out(script);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("#!/bin/sh\nrm -rf \"$HOME\"\n");
    out.close();
    TOLEContainerEx box;
    box.LoadFile(script);
    ASSERT_EQ(box.GetContentKind(), 1);
    bool opened = false;
    box.SetDocumentOpener([&](const QString &) { return opened = true; });
    try {
        box.DoVerb(0);
        ADD_FAILURE() << "a script was opened";
    } catch (const EZQError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("プログラム")));
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(box.GetState(), osLoaded);
}

TEST(OLEContainer, ClipboardAndDroppedFiles)
{
    QTemporaryDir dir;
    const QString jpg = dir.filePath(QStringLiteral("photo.JPG"));
    QImage photo(30, 20, QImage::Format_RGB32);
    photo.fill(Qt::green);
    ASSERT_TRUE(photo.save(jpg, "JPEG"));

    TOLEContainerEx box;
    auto *files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(jpg)});
    QApplication::clipboard()->setMimeData(files);
    EXPECT_EQ(box.DefaultPasteFormat(), 15);
    EXPECT_EQ(box.GetPasteFormat(2), -1);
    box.PasteDefault();
    EXPECT_EQ(box.GetContentKind(), 4); // capitals in the extension are no obstacle

    // A picture copied is pasted back byte for byte as a metafile.
    const QByteArray emf = Sample("emf-shapes.emf");
    box.LoadFromStreamEx(emf, 3);
    box.CopyToClipboard();
    DropTarget other;
    EXPECT_EQ(other.DefaultPasteFormat(), 3);
    other.PasteAs(3);
    EXPECT_EQ(other.GetContentKind(), 3);
    EXPECT_EQ(other.Content().Raw(), emf);

    // An object travels as its stream.
    const QByteArray stream = MakeObjectStream(MakePackageStorage(QStringLiteral("a.txt"), "x"));
    box.LoadFromStreamEx(stream, 1);
    box.CopyToClipboard();
    EXPECT_EQ(other.DefaultPasteFormat(), 0);
    other.PasteDefault();
    EXPECT_EQ(other.GetContentKind(), 1);
    EXPECT_EQ(other.Content().Raw(), stream);

    // A dropped file loads and is reported.
    other.SetDropAccept(true);
    QSignalSpy dropped(&other, &TOLEContainerEx::OnDropFiles);
    auto *drop = new QMimeData;
    drop->setUrls({QUrl::fromLocalFile(jpg)});
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, drop, Qt::LeftButton, {});
    other.dropEvent(&event);
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_EQ(other.GetContentKind(), 4);
    EXPECT_EQ(other.DroppedFiles(), QStringList{jpg});
    delete drop;
}

TEST(OLEContainer, ExportsFitTurnAndGreyTheDisplay)
{
    Fixture f;
    f.box.GetInfo().SetAngle(90);
    QTemporaryDir dir;
    const QString emf = dir.filePath(QStringLiteral("out.emf"));
    f.box.SaveAsMetafile(emf, 3000, 1500, true, false, true);
    QFile file(emf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(MetafileKind(bytes), TMetafileKind::Enhanced);
    // Limited to 1440 wide at the aspect given, then turned.
    EXPECT_EQ(MetafilePixelSize(bytes), QSize(720, 1440));

    const QString bmp = dir.filePath(QStringLiteral("out.bmp"));
    f.box.SaveAsBitmap(bmp, 300, 150, true, true, false);
    QImage saved(bmp);
    ASSERT_EQ(saved.size(), QSize(150, 300));
    EXPECT_TRUE(Reddish(saved.pixel(75, 20)));
    EXPECT_TRUE(Bluish(saved.pixel(75, 280)));
    f.box.SaveAsBitmap(bmp, 300, 150, false, false, true);
    saved = QImage(bmp);
    EXPECT_EQ(saved.size(), QSize(200, 100)); // not final: two thirds
    EXPECT_EQ(saved.depth(), 1);
}

TEST(EditUpDown, StepsClampAndFormat)
{
    TEditUpDown edit;
    edit.SetFormat(QStringLiteral("0.## cm"));
    edit.SetIncrement(0.1L);
    edit.SetMinEnabled(true);
    edit.SetText(QStringLiteral("0.05 cm"));
    QSignalSpy clicks(&edit, &TEditUpDown::OnUpDnClick);
    edit.Click(TUDBtnType::btPrev);
    EXPECT_EQ(edit.Position(), 0);
    EXPECT_EQ(edit.Text(), QStringLiteral("0.05 cm")); // the value did not change
    edit.SetPosition(12.5L);
    EXPECT_EQ(edit.Text(), QStringLiteral("12.5 cm"));
    edit.SetText(QStringLiteral("100"));
    edit.Click(TUDBtnType::btNext);
    EXPECT_NEAR(double(edit.Position()), 100.1, 1e-9); // the maximum is not enforced
    EXPECT_EQ(clicks.count(), 2);
    edit.SetMaxEnabled(true);
    edit.SetText(QStringLiteral("150"));
    edit.ApplyText();
    EXPECT_EQ(edit.Position(), 100);
    EXPECT_EQ(edit.Text(), QStringLiteral("100 cm"));
    // Arrow keys step; a typed text is taken when the control is left.
    edit.show();
    edit.Edit()->setFocus();
    QTest::keyClick(edit.Edit(), Qt::Key_Down);
    EXPECT_NEAR(double(edit.Position()), 99.9, 1e-9);
    edit.Edit()->setText(QStringLiteral("7"));
    Q_EMIT edit.Edit()->OnExit();
    EXPECT_EQ(edit.Position(), 7);
    EXPECT_EQ(edit.Text(), QStringLiteral("7 cm"));
}
