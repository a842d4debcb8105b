// Pictures of the cover editor on the sample design: the 表紙 as a new user first opens it,
// filled from the default cover options, saved into the folder given; a second argument gives
// the font's point size.
#include "BenchSampleDatabase.h"
#include "DemoFolder.h"
#include "PrintedMessages.h"

#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "summaries/ui/FrmHCvr.h"

#include <QTemporaryDir>

using namespace zq;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ApplyBuiltInDefaults(GlobalSettings, {});
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    zqtest::TPrintedMessages messages;
    SetMessageService(&messages);
    QTemporaryDir folder;
    TDbZQ db;
    zqbench::PrepareSampleDatabase(db, folder.path());
    zqtest::ApplyDemoFontSize(argc, argv);
    const QString suffix = zqtest::DemoFontSuffix(argc, argv);

    GlobalSettings.Cov_GyoAutoSet = GlobalSettings.Cov_DteAutoSet = true;
    GlobalSettings.Cov_GyoTitle = QStringLiteral("令和７年度");
    GlobalSettings.Cov_DteTitle = QStringLiteral("2025/04");
    TLsObj sheet;
    sheet.LsNo = 1; // the sample's 表紙
    sheet.LsTyp = skCover;
    sheet.LsNam = QStringLiteral("表紙");
    TFrmHCvr form(&db);
    form.SetupSheet(&sheet);
    form.resize(1366, 740);
    form.show();
    const bool saved = zqtest::SaveGrab(form, dir, QStringLiteral("hcvr%1.png").arg(suffix));
    form.SetModified(false);
    return saved ? 0 : 1;
}
