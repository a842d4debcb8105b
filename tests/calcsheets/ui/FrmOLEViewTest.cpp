// The object view: the size of an object at each scale (cut to whole pixels), the steps of the
// scale buttons, showing only the object already shown on a change, and hand scrolling.
#include "calcsheets/ui/FrmOLEView.h"
#include "ZqTest.h"
#include "calcsheets/RowList.h"
#include "calcsheets/ui/ViewScale.h"
#include "controls/ui/OLEContainerEx.h"
#include "foundation/ZQRegistry.h"
#include "tablesheets/references/ui/OLEView.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::calcsheets;

namespace {

// A drawing row object holding a bitmap of Size.
struct TPictureObject
{
    TObjItem Object{rkDrawingA4, nullptr};
    explicit TPictureObject(QSize size)
    {
        // The folder and its file are gone when the constructor ends, so the object has to carry
        // the picture itself. The container that loaded the file therefore passes its content on
        // as a stream, together with its content kind.
        QTemporaryDir dir;
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString file = dir.filePath(QStringLiteral("fig.bmp"));
        picture.save(file);
        TOLEContainerEx source;
        source.LoadFile(file);
        Object.Container().LoadFromStreamEx(source.SaveToStreamEx(true), source.GetContentKind());
    }
};

} // namespace

TEST(FrmOLEView, ObjectSizeAtEachScale)
{
    const TZQRegistry saved = GlobalSettings;
    // The settings are shared by the whole process, and the guard puts them back even when a check
    // leaves the test early.
    const auto restore = qScopeGuard([&] { GlobalSettings = saved; });
    QWidget owner;
    TFrmOLEView view(&owner);
    const struct
    {
        QSize natural;
        int percent;
        // At 100 % the longer side becomes 1024 pixels, and the percentage is applied to that. For
        // 512 x 256 at 50 % this is 2 x 0.5 = 1, the natural size. For 3 x 1000 it is 1.024 x 0.5
        // = 0.512, giving 1.536 and 512.
        QSize shown;
    } cases[] = {
        {{512, 256}, 50, {512, 256}},      // factor 2
        {{2048, 1024}, 200, {2048, 1024}}, // factor 0.5
        {{2048, 1024}, 100, {1024, 512}},
        {{3, 1000}, 50, {1, 512}}, // 1.536 is cut, not rounded
    };
    for (const auto &c : cases) {
        TPictureObject picture(c.natural);
        // ShowObject takes its scale from this setting, so it must be set first.
        GlobalSettings.DefOLEViewScale = c.percent;
        view.ShowObject(&picture.Object, false);
        EXPECT_EQ(view.ShownObject, &picture.Object);
        EXPECT_FALSE(view.ObjectBox->widgetResizable());
        EXPECT_EQ(view.ObjectBox->Container()->size(), c.shown) << c.percent;
        EXPECT_EQ(view.ScaleControls->Checked(), c.percent);
    }
    view.SetScale(kFitViewScale);
    // With 自動 the scroll area sizes the object, while at a fixed percentage the object keeps its
    // own size.
    EXPECT_TRUE(view.ObjectBox->widgetResizable()) << "自動 fills the window";
    EXPECT_EQ(GlobalSettings.DefOLEViewScale, kFitViewScale);
}

TEST(FrmOLEView, ScaleButtonsStepAndWrap)
{
    const TZQRegistry saved = GlobalSettings;
    const auto restore = qScopeGuard([&] { GlobalSettings = saved; });
    QWidget owner;
    TFrmOLEView view(&owner);
    view.SetScale(400);
    view.ScaleControls->BtnScaleClick();
    EXPECT_EQ(view.ScaleControls->Checked(), kFitViewScale) << "the speed button: 400 % → 自動";
    // 自動 stands between the largest and the smallest scale, so the next step goes round to 50.
    view.ScaleControls->BtnScaleClick();
    EXPECT_EQ(view.ScaleControls->Checked(), 50);
    // The tool button: from the pop-up's first item (the largest scale) to its last (自動).
    view.SetScale(400);
    view.ScaleControls->TBScaleClick();
    EXPECT_EQ(view.ScaleControls->Checked(), kFitViewScale);
    // A scale chosen by a button is also kept in the settings, not just marked on the controls.
    EXPECT_EQ(GlobalSettings.DefOLEViewScale, kFitViewScale);
}

TEST(FrmOLEView, AChangeShowsOnlyTheObjectShownAndTheMouseScrolls)
{
    const TZQRegistry saved = GlobalSettings;
    const auto restore = qScopeGuard([&] { GlobalSettings = saved; });
    // At 400 % the object is far larger than the 700 x 500 window, so both scroll bars have room
    // to move.
    GlobalSettings.DefOLEViewScale = 400;
    QWidget owner;
    TFrmOLEView view(&owner);
    view.resize(700, 500);
    TPictureObject first({400, 300}), second({300, 400});
    view.ShowObject(&first.Object, false);
    // True marks a change to an object. The second is not the one on show, so the view must stay
    // on the first.
    view.ShowObject(&second.Object, true);
    EXPECT_EQ(view.ShownObject, &first.Object);
    // The longer side is 400, so the factor is 1024 / 400 x 4 = 10.24, which makes 4096 x 3072.
    // The second object would have given 3072 x 4096.
    EXPECT_EQ(view.ObjectBox->Container()->size(), QSize(4096, 3072));
    // The window is shown before the bars are set, so that they have been laid out and have a
    // range.
    view.show();
    QScrollBar *h = view.ObjectBox->horizontalScrollBar(), *v = view.ObjectBox->verticalScrollBar();
    h->setValue(100);
    v->setValue(100);
    QWidget *object = view.ObjectBox->Container();
    const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, object->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(object, &e);
    };
    mouse(QEvent::MouseButtonPress, {300, 300}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {260, 270}, Qt::LeftButton);
    // The picture follows the hand: 40 pixels to the left and 30 up move the bars from 100 to 140
    // and 130.
    EXPECT_EQ(h->value(), 140);
    EXPECT_EQ(v->value(), 130);
    mouse(QEvent::MouseButtonRelease, {260, 270}, Qt::NoButton);
    EXPECT_FALSE(view.ObjectBox->Dragging());
    QWheelEvent wheel({10, 10}, object->mapToGlobal(QPoint(10, 10)), {}, {0, -120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(object, &wheel);
    // A delta of -120 scrolls down by 12, from the 130 that the drag left to 142.
    EXPECT_EQ(v->value(), 142) << "the wheel moves a tenth of its delta";
}
