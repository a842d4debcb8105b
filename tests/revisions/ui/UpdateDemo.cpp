// Shows the design change's and the completed-quantity creation's dialogs asking, running and
// finished and saves their pictures into the given folder; a second argument sets the font size
// (not a test).
#include "DemoFolder.h"
#include "foundation/SharedTexts.h"
#include "revisions/ui/FrmUpdInit.h"
#include "revisions/ui/FrmUpdate.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// The dialog with a run that only shows where it stands.
template <class TForm> class TDemoForm : public TForm
{
public:
    QString folder, prefix;

protected:
    zq::TRevisionRun Run(::zq::IRevisionProgress *progress) override
    {
        progress->Start(12);
        for (int i = 0; i < 5; ++i)
            progress->Step();
        zqtest::SaveGrab(*this, folder, prefix + QStringLiteral("-running.png"));
        return zq::TRevisionRun::Done;
    }
};

template <class TForm> void Show(const QString &folder, const QString &prefix)
{
    TDemoForm<TForm> form;
    form.folder = folder;
    form.prefix = prefix;
    form.MsgCount()->setText(QStringLiteral("変更回数を２回目にします。"));
    QTimer::singleShot(300, &form, [&] {
        zqtest::SaveGrab(form, folder, prefix + QStringLiteral("-confirm.png"));
        form.BtnOK()->click();
        QTimer::singleShot(300, &form, [&] {
            zqtest::SaveGrab(form, folder, prefix + QStringLiteral("-finished.png"));
            form.BtnChk()->click();
        });
    });
    form.ShowModalOver(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = zqtest::DemoPictureFolder(argc, argv);
    if (folder.isEmpty())
        return 2;
    zqtest::ApplyDemoFontSize(argc, argv);
    zq::SelectUpdateMessages(false);
    Show<zq::TFrmUpdate>(folder, QStringLiteral("update"));
    Show<zq::TFrmUpdInit>(folder, QStringLiteral("updinit"));
    return 0;
}
