// Pictures of the unit-price sheet editor on the sample design (not a test): its 代価表 in the
// public-works cost calculation (the 単価表 page with the priced columns, and the 算式 page) and
// outside it, and its 単位数量計算書, each with the edit menu; saved into the folder given, a
// second argument gives the font's point size.
#include "SampleDemo.h"

#include "costcalc/unitprice/ui/FrmCalP.h"
#include "foundation/CommandGuard.h"
#include "foundation/ObjectBytes.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>

using namespace zq;
using namespace zq::unitprice;
using namespace Qt::StringLiterals;

namespace {

// A drawing for the sketch panel: a section with a dimension line and its caption.
void FillSketch(TFrmCalP &form)
{
    // Without a current row object there is nowhere to put the drawing, and the pictures are taken
    // without it.
    calcsheets::TObjItem *sketch = form.CurrentRowObject(nullptr);
    if (!sketch)
        return;
    QImage image(360, 160, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is saved.
        QPainter g(&image);
        g.setPen(QPen(Qt::black, 2));
        g.drawPolygon(QPolygon({{40, 130}, {120, 30}, {240, 30}, {320, 130}}));
        g.setPen(Qt::darkBlue);
        // The line runs from 40 to 320, the full base of the section: 280 pixels, captioned as
        // 2.80 m.
        g.drawLine(40, 145, 320, 145);
        g.setFont(QFont(QStringLiteral("IPAGothic"), 11));
        g.drawText(QRect(40, 90, 280, 30), Qt::AlignCenter, QStringLiteral("ブロック積 断面"));
        g.drawText(QRect(40, 130, 280, 16), Qt::AlignCenter, QStringLiteral("L = 2.80 m"));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    TObjectBytes figure;
    // The bitmap goes in by way of the stream form of an object, and the same type value 2 is
    // given on writing and on loading.
    figure.SetContent(bytes, 2);
    sketch->Container().LoadFromStreamEx(figure.SaveToStreamEx(true), 2);
}

bool Pictures(TDbZQ &db, qint32 sheetNo, qint32 kind, int druvoMode, const QString &dir,
              const QString &suffix)
{
    // Declared before the form, which gets its address, so that it is destroyed after the form.
    TLsObj sheet;
    sheet.LsNo = sheetNo;
    sheet.LsTyp = kind;
    sheet.LsNam = SheetKindName(kind, 0xFFFF00);
    TFrmCalP form(&db);
    form.DruvoMode = druvoMode;
    form.SetupSheet(&sheet);
    form.resize(1366, 740);
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    FillSketch(form);
    bool saved = true;
    const QString name = QStringLiteral("calp-%1-m%2").arg(sheetNo).arg(druvoMode);
    for (int type : {calcsheets::ptUnitQuantity, calcsheets::ptPriceTable}) {
        // A page type the sheet does not have is passed over and does not count as a failure.
        if (!form.SelectPageOfType(type))
            continue;
        if (TVstNode *first = form.LvlItem->GetFirst()) {
            form.LvlItem->SelectNodes({first}, true, false);
            form.LvlItemChange(first);
        }
        QTest::qWait(50);
        // Once a grab has failed, the && skips the later ones and the result stays false.
        saved = saved &&
                zqtest::SaveGrab(form, dir,
                                 QStringLiteral("%1-%2%3.png").arg(name).arg(type).arg(suffix));
    }
    // The tree can take the keyboard focus only in an active window. UpdateStatus then brings the
    // commands up to date with that focus before the menu is drawn.
    form.activateWindow();
    (void)QTest::qWaitForWindowActive(&form);
    form.LvlItem->setFocus();
    QTest::qWait(50);
    form.UpdateStatus();
    // popup() returns at once, where exec() would block, so the open menu can be grabbed and then
    // hidden by hand.
    form.MIEdit->popup(form.mapToGlobal(QPoint(40, 30)));
    QTest::qWait(100);
    saved = saved && zqtest::SaveGrab(*form.MIEdit, dir,
                                      QStringLiteral("%1-menu%2.png").arg(name).arg(suffix));
    form.MIEdit->hide();
    // Nothing is written back to the design, so the changed mark is dropped before the form goes.
    form.SetModified(false);
    return saved;
}

// The item commands on the 代価表: the unit-price search of 単価追加(マスタ参照) over the sheet, a
// cut item drawn as cut, and an item taken out of the selection.
bool ItemPictures(TDbZQ &db, const QString &dir, const QString &suffix)
{
    TLsObj sheet;
    sheet.LsNo = 7;
    sheet.LsTyp = skPriceBreakdown;
    sheet.LsNam = SheetKindName(skPriceBreakdown, 0xFFFF00);
    TFrmCalP form(&db);
    form.DruvoMode = 1;
    form.SetupSheet(&sheet);
    form.resize(1366, 740);
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    form.activateWindow();
    (void)QTest::qWaitForWindowActive(&form);
    form.LvlItem->setFocus();
    TVstNode *first = form.LvlItem->GetFirst();
    if (!first)
        return false;
    bool saved = true;
    // Has to be called before the command that opens the dialog. That command blocks in the
    // dialog's own event loop, where the timer fires after 400 ms, takes the picture and closes
    // the dialog, which lets the command return. The name is captured by value because the
    // parameter is gone by then. If no modal window is up, nothing is saved and the result is
    // unchanged.
    const auto grabModal = [&](const QString &name) {
        QTimer::singleShot(400, [&, name] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                saved = saved && zqtest::SaveGrab(*modal, dir, name + suffix + u".png"_s);
                modal->close();
            }
        });
    };
    form.LvlItem->SelectNodes({first}, true, false);
    form.LvlItemChange(first);
    grabModal(u"calp-items-search"_s);
    form.MIZryAddMst->trigger();
    CommandGuard().Clear();
    form.LvlItem->setFocus();
    form.LvlItem->SelectNodes({first}, true, false);
    form.MICut->trigger();
    QTest::qWait(50);
    saved = saved && zqtest::SaveGrab(form, dir, u"calp-items-cut"_s + suffix + u".png"_s);
    // Takes the cut marks off again, so that the next picture shows only the deselected item.
    form.ClearCutMarks();
    // Prefers the next sibling and falls back to the first child. With neither, this picture is
    // left out without failing the run.
    if (TVstNode *second =
            first->GetNextSibling() ? first->GetNextSibling() : first->GetFirstChild()) {
        form.LvlItem->SelectNodes({second}, true, false);
        form.LvlItemChange(second);
        CommandGuard().Clear();
        form.MITreeSelect->trigger();
        QTest::qWait(50);
        saved =
            saved && zqtest::SaveGrab(form, dir, u"calp-items-unselected"_s + suffix + u".png"_s);
    }
    form.SetModified(false);
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zqtest::TSampleDemo demo(argc, argv);
    if (!demo.Ready())
        return 2;
    TDbZQ &db = demo.Db;
    const QString &dir = demo.Dir, &suffix = demo.Suffix;
    // The sets run in order and the first failure stops the rest. The exit code is then 1, while 2
    // means the demo could not be set up.
    const bool saved = Pictures(db, 7, skPriceBreakdown, 1, dir, suffix) &&
                       Pictures(db, 7, skPriceBreakdown, 0, dir, suffix) &&
                       Pictures(db, 8, skUnitQuantityCalc, 0, dir, suffix) &&
                       ItemPictures(db, dir, suffix);
    return saved ? 0 : 1;
}
