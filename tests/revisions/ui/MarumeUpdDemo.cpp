// Shows the bulk rounding update's window halfway through a run and saves its picture into the
// given folder; a second argument sets the font size (not a test).
#include "DemoFolder.h"
#include "revisions/ui/FrmMarumeUpd.h"

#include <QApplication>
#include <QProgressBar>

namespace {

// The window with a run that only shows where it stands.
class TDemoForm : public zq::TFrmMarumeUpd
{
public:
    QString folder;

protected:
    void Execute() override
    {
        SetMessage(QStringLiteral("掘削(土砂) オープンカット ICT施工"));
        ProgressBar()->setRange(0, 12);
        SetPosition(5);
        zqtest::SaveGrab(*this, folder, QStringLiteral("marume-update.png"));
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = zqtest::DemoPictureFolder(argc, argv);
    if (folder.isEmpty())
        return 2;
    zqtest::ApplyDemoFontSize(argc, argv);
    TDemoForm form;
    form.folder = folder;
    form.ShowModalOver(nullptr);
    return 0;
}
