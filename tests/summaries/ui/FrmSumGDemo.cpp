// Pictures of the tally summary on the sample design: 掘削工 given six more 一般計算書 and a
// 数量集計表, shown in its four layouts, saved into the folder given;
// a second argument gives the font's point size.
#include "BenchSampleDatabase.h"
#include "DemoFolder.h"
#include "PrintedMessages.h"

#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"
#include "summaries/ui/FrmSumG.h"

#include <QTemporaryDir>

using namespace zq;

namespace {

constexpr qint32 kTally = 60;

// Six more sheets on 掘削工 (tree number 4) beside its own, with rows for its two 細別.
void AddSheets(TDbZQ &db)
{
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    TPooledTable<TTblSLW> sheets(tool, std::nullopt, true);
    TPooledTable<TTblCLW> rows(tool, std::nullopt, true);
    const auto sheet = [&](qint32 no, qint32 order, int kind, const QString &name) {
        sheets->Append();
        sheets->SetInteger(slwSUMLISTNO, no);
        sheets->SetSmallint(slwCONNECTFLAG, 0);
        sheets->SetInteger(slwTREENO, 4);
        sheets->SetInteger(slwSUMLISTORDER, order);
        sheets->SetInteger(slwRENKEICODE, 0);
        sheets->SetInteger(slwDELCOUNT, 0);
        sheets->SetSmallint(slwSENTAKUSIGN, 1);
        sheets->SetString(slwSUMLISTKUBN, SheetKindCode(kind));
        sheets->SetString(slwLISTNAME, name);
        sheets->SetString(slwFLAG, QString(32, u'0'));
        sheets->Post();
    };
    const char *names[] = {"No.0～No.5",   "No.5～No.10", "No.5～No.10",
                           "No.10～No.15", "取付道路",    "仮設ヤード"};
    for (int i = 0; i < 6; ++i) {
        const qint32 no = 50 + i;
        sheet(no, 1 + i, skGeneralCalc, QString::fromUtf8(names[i]));
        for (const qint32 item : {5, 6}) {
            rows->Append();
            rows->SetInteger(clwCALCLISTNO, 500 + i * 2 + (item - 5));
            rows->SetInteger(clwSUMLISTNO, no);
            rows->SetInteger(clwCALCLISTORDER, item);
            rows->SetInteger(clwRENKEICODE, 0);
            rows->SetInteger(clwDELCOUNT, 0);
            rows->SetSmallint(clwSENTAKUSIGN, 1);
            rows->SetFloat(clwCALCLISTNUM1, 120.5 * (i + 1) / item);
            rows->SetString(clwCALCLISTANSWER, QStringLiteral("1"));
            rows->SetString(clwFLAG, QString(32, u'0'));
            rows->Post();
        }
    }
    sheet(kTally, 7, skQuantityTally, QStringLiteral("数量集計表"));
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
    AddSheets(db);
    zqtest::ApplyDemoFontSize(argc, argv);
    const QString suffix = zqtest::DemoFontSuffix(argc, argv);

    bool saved = true;
    for (const int variant :
         {kSumGRowsLandscape, kSumGRowsPortrait, kSumGColsLandscape, kSumGColsPortrait}) {
        TLsObj sheet;
        sheet.LsNo = kTally;
        sheet.LsTyp = SetSheetKindVariant(skQuantityTally, variant);
        sheet.LsNam = QStringLiteral("数量集計表");
        TFrmSumG form(db);
        form.SetupSheet(&sheet);
        form.resize(1366, 740);
        form.show();
        saved = saved && zqtest::SaveGrab(form, dir,
                                          QStringLiteral("sumg-%1%2.png").arg(variant).arg(suffix));
        form.SetModified(false);
    }
    return saved ? 0 : 1;
}
