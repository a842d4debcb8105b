// Shows the confirmation of 設計書データの取り込み and the import's window halfway through a run,
// and saves their pictures into the given folder; a second argument sets the font size (not a
// test).
#include "DemoFolder.h"
#include "revisions/ui/FrmImportZQD.h"

#include <QApplication>
#include <QTimer>

namespace {

// The window with a run that only shows where it stands.
class TDemoForm : public zq::TFrmImportZQD
{
public:
    QString folder;

protected:
    void Execute() override
    {
        SetMessage(QStringLiteral("設計書データを比較しています。"));
        SetPosition(50);
        zqtest::SaveGrab(*this, folder, QStringLiteral("import-zqd.png"));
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
    zq::TFrmSlctImpTyp confirm;
    confirm.adjustSize();
    confirm.show();
    zqtest::SaveGrab(confirm, folder, QStringLiteral("import-type.png"));
    confirm.hide();
    TDemoForm form;
    form.folder = folder;
    form.ShowModalOver(nullptr);
    return 0;
}
