// Pictures of the general calculation sheet editor on the sample design: every page of the
// 一般計算書 of 掘削工 and of the 調書タイプ of 盛土工, saved into the folder given; a second
// argument gives the font's point size. The quantities shown are printed.
#include "BenchSampleDatabase.h"
#include "DemoFolder.h"
#include "PrintedMessages.h"

#include "calcsheets/ui/FrmCalG.h"
#include "foundation/ZQRegistry.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace zq;
using namespace zq::calcsheets;

namespace {

bool Pictures(TDbZQ &db, qint32 sheetNo, qint32 kind, const QString &dir, const QString &suffix)
{
    TLsObj sheet;
    sheet.LsNo = sheetNo;
    sheet.LsTyp = kind;
    sheet.LsNam = QStringLiteral("一般計算書");
    TFrmCalG form(&db);
    form.SetupSheet(&sheet);
    form.resize(1366, 740);
    form.show();
    QTest::qWaitForWindowExposed(&form);
    bool saved = true;
    for (TSbtItem *item : form.Model.Items) {
        form.LvlItem->SetFocused(item->Node);
        form.LvlItem->SetSelected(item->Node, true);
        form.LvlItemChange(item->Node);
        std::printf("%d %s: %s %s\n", sheetNo, qPrintable(item->Sub.Name),
                    qPrintable(form.EdtValue->text()), qPrintable(form.EdtTani->text()));
    }
    if (!form.Model.Items.empty()) {
        TSbtItem *first = form.Model.Items.front();
        form.LvlItem->SetFocused(first->Node);
        form.LvlItemChange(first->Node);
    }
    for (int type = ptFront; type <= ptGeneral; ++type) {
        if (!form.SelectPageOfType(type))
            continue;
        QTest::qWait(50);
        saved = saved && zqtest::SaveGrab(
                             form, dir,
                             QStringLiteral("calg-%1-%2%3.png").arg(sheetNo).arg(type).arg(suffix));
    }
    form.SetModified(false);
    return saved;
}

} // namespace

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
    const bool saved = Pictures(db, 5, kKindGeneralSheet, dir, suffix) &&
                       Pictures(db, 17, kKindGeneralSheet | 0x100, dir, suffix);
    return saved ? 0 : 1;
}
