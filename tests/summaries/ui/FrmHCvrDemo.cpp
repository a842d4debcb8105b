// Pictures of the cover editor on the sample design: the 表紙 and 道路改良's 中表紙 as a new user
// first opens them, filled from the default cover options, saved into the folder given; a second
// argument gives the font's point size.
#include "SampleDemo.h"

#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "summaries/ui/FrmHCvr.h"

#include <tuple>

using namespace zq;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zqtest::TSampleDemo demo(argc, argv);
    if (!demo.Ready())
        return 2;
    TDbZQ &db = demo.Db;
    const QString &dir = demo.Dir, &suffix = demo.Suffix;

    GlobalSettings.Cov_GyoAutoSet = GlobalSettings.Cov_DteAutoSet = true;
    GlobalSettings.Cov_GyoTitle = QStringLiteral("令和７年度");
    GlobalSettings.Cov_DteTitle = QStringLiteral("2025/04");
    bool saved = true;
    // The sample's 表紙 and the 中表紙 of 道路改良.
    const std::tuple<qint32, int, const char *, const char *> covers[] = {
        {1, skCover, "表紙", "hcvr"}, {31, skSubCover, "中表紙", "hcvr-sub"}};
    for (const auto &[no, kind, name, file] : covers) {
        TLsObj sheet;
        sheet.LsNo = no;
        sheet.LsTyp = kind;
        sheet.LsNam = QString::fromUtf8(name);
        TFrmHCvr form(&db);
        form.SetupSheet(&sheet);
        form.resize(1366, 740);
        form.show();
        saved = saved && zqtest::SaveGrab(form, dir, QStringLiteral("%1%2.png").arg(file, suffix));
        form.SetModified(false);
    }
    return saved ? 0 : 1;
}
