// Pictures of the formula sheet with a row object of each kind, and with each page of its assist
// panel (not a test): demo_hint <folder> [point size]
#include "TestCalForm.h"

#include "calcsheets/CalcItem.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/ui/DesignCommandServices.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The settings dialog answered with OK and a name.
class TNamedSettings : public zq::ISheetSettingsDialog
{
public:
    // Fills the sheet and calculation straight away, as a user would before pressing OK: a name
    // for the sheet, and one link on row 1 with the value 125.40.
    void Setup(zq::TVstView *, zq::TVstNode *, zq::TTrObj *, const zq::TLsObj *, zq::TLsObj &sheet,
               zq::calcsheets::TCalcItem *calc, int) override
    {
        sheet.LsNam = QStringLiteral("No.1～No.5");
        calc->Links.AddLink(1, QStringLiteral("V1"), nullptr, QStringLiteral("125.40"));
    }
    // Returns at once without opening a window, so the timer callback that adds the calculation
    // sheet is not held up by a modal loop.
    int ShowModal(QWidget *) override { return 1; }
    bool StandardDrawingChosen() const override { return false; }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zq::ApplyBuiltInDefaults(zq::GlobalSettings, {});
    zq::GlobalSettings.DefRPEditHint = true;
    zq::GlobalSettings.BasicSysAutoLsItem = false;
    // The font has to be set before the form is built, so that the form is laid out with it.
    if (argc > 2) {
        QFont f = QApplication::font();
        f.setPointSize(QString::fromLocal8Bit(argv[2]).toInt());
        QApplication::setFont(f);
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir dir;
    QImage picture(480, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        p.setPen(QPen(Qt::darkGreen, 4));
        p.drawRect(10, 10, 460, 180);
        p.drawLine(10, 190, 240, 40);
        p.drawLine(240, 40, 470, 190);
    }
    // The picture lies in the temporary folder, which is removed when main returns. The form's
    // file chooser captures this path by reference, so both must outlive the event loop.
    const QString file = dir.filePath(QStringLiteral("横断図.bmp"));
    picture.save(file);
    // Registered before the form adds a calculation sheet, so that its settings come from
    // TNamedSettings and nobody has to answer a dialog.
    zq::DesignCommandServices().SheetSettings = [] {
        return std::unique_ptr<zq::ISheetSettingsDialog>(std::make_unique<TNamedSettings>());
    };
    zqtest::TFrmTestCal form;
    form.ChooseObjectFile = [&](QWidget *) { return file; };
    form.resize(1366, 740);
    form.show();
    // The work waits for the running event loop, which gives the form time to be shown and laid
    // out first.
    QTimer::singleShot(500, &form, [&] {
        form.Select(1);
        zq::calcsheets::TRichEditZQ *editor = form.EditorOf(form.CurrentItem());
        editor->setFocus();
        QTextCursor c = editor->textCursor();
        // The caret goes behind the existing text before the objects are added.
        c.movePosition(QTextCursor::End);
        editor->setTextCursor(c);
        form.AddFigure();
        form.AddPageBreak();
        form.AddCalcSheet(0x441000);
        form.InsertEmptyLine();
        // A second pause returns to the event loop, so that the new row objects are placed and
        // painted before the form is grabbed.
        QTimer::singleShot(400, &form, [&] {
            form.grab().save(out.filePath(QStringLiteral("objects-sheet.png")));
            for (int page = 0; page < form.pgeHint->count(); ++page) {
                form.pgeHint->setCurrentIndex(page);
                // Lets the page change take effect; a grab straight after setCurrentIndex could
                // catch an unfinished layout.
                QApplication::processEvents();
                form.PnlHint->grab().save(out.filePath(QStringLiteral("hint-%1.png").arg(page)));
            }
            form.SetModified(false);
            app.quit();
        });
    });
    return app.exec();
}
