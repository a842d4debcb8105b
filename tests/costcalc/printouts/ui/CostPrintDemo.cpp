// The cost print dialogs and pages of the design breakdown, a unit-price table, the cover and an
// overhead breakdown in the print preview, saved as pictures into the folder given; a second
// argument sets the font size (not a test).
#include "DemoFolder.h"
#include "costcalc/printouts/CostFormWriters.h"
#include "costcalc/printouts/ui/FrmSekPaPrnOpt.h"
#include "database/DbZQ.h"
#include "foundation/ZQRegistry.h"
#include "output/XlsCtrl.h"
#include "output/ui/FrmPrn.h"
#include "output/workbook/XlsPrnBook.h"

#include <QApplication>
#include <QScreen>

using namespace zq;
using namespace zq::printouts;

namespace {

QString U(const char *text)
{
    return QString::fromUtf8(text);
}

// The rows stand in outline order: a level 4 row such as 掘削(土砂) lies under the level 3 row before
// it, 掘削工. The amounts are literals that nothing here adds up, so a changed quantity or price
// needs its amount, and those of the rows above it, changed by hand.
void FillBreakdown(TSekPaPrnOptList_UWK &list)
{
    const struct
    {
        int level;
        const char *name, *kikaku, *tani;
        double suryo, tanka, kingaku;
        int table;
    } rows[] = {
        {1, "道路改良", "", "式", 1, 0, 12875000, 0},
        {2, "道路土工", "", "式", 1, 0, 8450000, 0},
        {3, "掘削工", "", "式", 1, 0, 5450000, 0},
        {4, "掘削(土砂)", "バックホウ山積0.8m3 (平積0.6m3) 押土なし 障害物なし", "m3", 1200, 1250,
         1500000, 1},
        {4, "掘削(軟岩)", "リッパ掘削", "m3", 300.5, 13145.5, 3950200, 2},
        {3, "盛土工", "", "式", 1, 0, 3000000, 0},
        {4, "路体盛土", "", "m3", 960.5, 3123.4, 3000000, 3},
    };
    for (const auto &r : rows) {
        TSekPaPrnOptItem_UWK &u = *list.AddItem();
        u.Level = r.level;
        u.Name = U(r.name);
        u.Kikaku = U(r.kikaku);
        u.Tani = U(r.tani);
        u.Suryo = r.suryo;
        u.Tanka = r.tanka;
        u.Kingaku = r.kingaku;
        // One number fills both fields: 0 on the rows of levels 1 to 3, and 1 to 3 on those of
        // level 4. Number 2 is the table that FillTable builds.
        u.TankaNo = u.TankaHyoNo = r.table;
        u.HenkoTitle = U("当　初");
        u.JigyoKbn = U("道路事業");
        u.KojiKbn = U("道路改良");
    }
}

// The table belongs to the breakdown row 掘削(軟岩), with the same number 2 and the same unit price.
// Its total is for 100 m3, and 1314550 / 100 gives the 13145.5 shown in both places, so change
// them together.
void FillTable(TSekPaPrnOptList_TNK &list)
{
    TSekPaPrnOptItem_TNK &t = *list.AddItem();
    t.Jisu = 1;
    t.TankaHyoNo = 2;
    t.Name = U("掘削(軟岩)");
    t.Kikaku = U("リッパ掘削");
    t.Tani = U("m3");
    t.TaniSuryo = QStringLiteral("100");
    t.Tanka = QStringLiteral("13145.5");
    const struct
    {
        // Quantities and prices are texts here, unlike in the breakdown, so the total row can
        // leave them empty. The amounts are worked out beforehand, for example 2.5 x 24300 =
        // 60750.
        const char *code, *name, *kikaku, *tani, *suryo, *tanka, *kingaku, *kanri;
    } rows[] = {
        {"R001", "特殊作業員", "", "人", "2.5", "24300", "60750", "1"},
        {"K120", "ブルドーザ運転", "リッパ装置付 32t級", "日", "1.2", "385000", "462000", ""},
        {"Z0101", "軽油", "パトロール給油", "L", "350", "165", "57750", ""},
        {"", "合　計", "", "", "", "", "1314550", ""},
    };
    for (const auto &r : rows) {
        TSekPaPrnOptItem_TNK_M &m = *t.Rows.AddItem();
        m.Code = U(r.code);
        m.Name = U(r.name);
        m.Kikaku = U(r.kikaku);
        m.Tani = U(r.tani);
        m.Suryo = U(r.suryo);
        m.Tanka = U(r.tanka);
        m.Kingaku = U(r.kingaku);
        m.KanrihiKbn = U(r.kanri);
    }
    // Set after the loop because GetItem(0) needs the first row to be there.
    t.Rows.GetItem(0)->RomuWarimashi = U("労務割増10%");
    t.Rows.GetItem(0)->TekiyoText = U("適用年月日 2024/04/01");
}

void FillCover(TSekPaPrnOptList_KGM &list)
{
    TSekPaPrnOptItem_KGM &k = *list.AddItem();
    k.KojiCode = U("R06-道-0123");
    k.KojiName = U("市道 1-23 号線道路改良工事");
    k.KojiChimei = U("見本市中央町地内");
    k.HachuYM = U("令和6年5月");
    k.HachuName = U("見本県知事");
    k.Jimusho = U("見本土木事務所");
    k.KeiyakuKbn = U("一般競争");
    k.HenkoKaisu = 1;
    k.ShuKoshu = U("道路改良");
    k.ShutaruKoshu = U("道路改良工事");
    k.KojiRyo = 1200;
    k.KokiNissu = U("180日間");
    k.KokiFrom = U("2024年05月01日");
    k.KokiTo = U("2024年11月30日");
    k.ZenkaiKokiTo = U("2024年10月31日");
    k.SekoKen = U("東京都");
    k.SekoChiku = U("東京23区");
    k.TekiyoYMD = U("2024年05月01日");
    k.KojiHi = 98765432;
    k.ZenkaiKojiHi = 87654321;
    // The position of a text decides its place in Syokei, so the empty strings must stay: dropping
    // the one at index 10 would move the later texts up by one. The size 24 and the loop bound go
    // together.
    const char *const texts[24] = {"共通仮設費", "補正しない",
                                   "補正しない", "現場環境改善費",
                                   "計上する",   "補正する",
                                   "現場管理費", "補正しない",
                                   "冬期：0日",  "工期：180日",
                                   "",           "補正しない",
                                   "補正しない", "中止期間中の現場維持費",
                                   "計上しない", "",
                                   "",           "",
                                   "",           "一般管理費等",
                                   "補正しない", "前払金割合 40%以下",
                                   "補正しない", "10"};
    for (int i = 0; i < 24; ++i)
        k.Syokei[size_t(i)] = U(texts[i]);
}

void FillOverhead(TSekPaPrnOptList_SKU &list)
{
    const struct
    {
        const char *caption, *remark;
        double value;
        // A null unit marks a row that has a remark but no number. Two blanks are still a unit, so
        // 対象工事費 counts as having a value.
        const char *unit;
    } rows[] = {
        {"適用年月日", "2024年05月01日", 0, nullptr},
        {"主たる工種", "道路改良工事", 0, nullptr},
        {"対象工事費", "", 45678900, "  "},
        {"　直接工事費", "", 44000000, "  "},
        {"　管理費区分１", "橋梁、ＰＣ桁、門扉、ポンプ等購入費", 1200000, "  "},
        {"共通仮設費率（補正前）", "諸経費率任意設定あり", 9.87, "% "},
        {"　施工地域等補正係数", "補正する", 1.05, "  "},
        {"共通仮設費計上額", "", 4508510, "  "},
    };
    for (const auto &r : rows) {
        TSekPaPrnOptItem_SKU &item = *list.AddItem();
        item.Caption = U(r.caption);
        item.Tekiyo = U(r.remark);
        item.HasValue = r.unit != nullptr;
        item.Value = r.value;
        item.UnitText = r.unit ? U(r.unit) : QString();
    }
}

// Writes the four forms into one book, shows it in the preview and saves one picture per form,
// returning how many pictures failed, 0 to 4. The page numbers below rest on the order of the
// writers and on each giving one page for its sample; a longer sample would shift the later pages.
int SavePages(const QString &dir, const QString &suffix)
{
    TCostFormJob job;
    job.Options = &GlobalSettings;
    job.KojiName = U("市道 1-23 号線道路改良工事");
    job.FootText = U("ヴェスラ設計株式会社");
    TXlsPrnBook book(nullptr);
    book.CreateBook(U("帳票"), 0, 0);
    book.SelectBook(U("帳票"));
    TAXType entry;
    TSekPaPrnOptList_UWK breakdown;
    FillBreakdown(breakdown);
    entry.SheetName = entry.OwnName = U("設計内訳書");
    WriteBreakdownSheet(book, entry, job, breakdown);
    TSekPaPrnOptList_TNK tables;
    FillTable(tables);
    entry.SheetName = entry.OwnName = U("単価表");
    WritePriceTableSheets(book, entry, job, tables);
    TSekPaPrnOptList_KGM cover;
    FillCover(cover);
    entry.SheetName = entry.OwnName = U("鏡");
    WriteCoverSheet(book, entry, job, cover);
    TSekPaPrnOptList_SKU overhead;
    FillOverhead(overhead);
    entry.SheetName = entry.OwnName = U("共通仮設費内訳");
    WriteOverheadSheet(book, entry, job, overhead);
    // Declared after the book because it is given the book's address: locals are destroyed in
    // reverse order, so the form is gone before the book.
    TFrmPrn form;
    // The shipped forms where they lie, not from a work folder of the demo's own.
    form.Output().FormFolder = QStringLiteral(ZQ_SOURCE_DIR "/data/forms");
    form.AddForm(kPrnPreview, nullptr, U("帳票"));
    form.StartDoc();
    form.SetBook(&book);
    form.show();
    form.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(0, 30, 0, 0));
    // The preview stands on its first page here, so GoToPage(1) below means the second. A failed
    // picture is counted and the rest are still tried.
    int failed =
        zqtest::SaveGrab(form, dir, QStringLiteral("cost-breakdown%1.png").arg(suffix)) ? 0 : 1;
    form.GoToPage(1);
    failed += zqtest::SaveGrab(form, dir, QStringLiteral("cost-table%1.png").arg(suffix)) ? 0 : 1;
    form.GoToPage(2);
    failed += zqtest::SaveGrab(form, dir, QStringLiteral("cost-cover%1.png").arg(suffix)) ? 0 : 1;
    form.GoToPage(3);
    failed +=
        zqtest::SaveGrab(form, dir, QStringLiteral("cost-overhead%1.png").arg(suffix)) ? 0 : 1;
    return failed;
}

} // namespace

// Returns 2 without a folder to write to, otherwise the number of failed pictures out of seven:
// three dialogs and four pages.
int main(int argc, char **argv)
{
    // Has to come before QApplication, since Fontconfig reads the variable when the fonts are
    // first loaded.
    qputenv("FONTCONFIG_FILE", QByteArrayLiteral(ZQ_SOURCE_DIR "/data/fonts.conf"));
    QApplication app(argc, argv);
    // SavePages hands the writers a pointer to these settings, so they are filled first.
    ApplyBuiltInDefaults(GlobalSettings, {});
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;
    zqtest::ApplyDemoFontSize(argc, argv);
    const QString suffix = zqtest::DemoFontSuffix(argc, argv);
    TDbZQ db;
    int failed = 0;
    {
        // No login is made and Setup gets null for both arguments, so the dialogs are pictured
        // without a design. Each one has its own block and is destroyed before the next is built.
        TFrmSekPaPrnOpt dialog(db);
        dialog.Setup(nullptr, nullptr);
        dialog.show();
        failed +=
            zqtest::SaveGrab(dialog, dir, QStringLiteral("cost-forms%1.png").arg(suffix)) ? 0 : 1;
    }
    {
        TFrmSekPaPrnOptGS dialog(db);
        dialog.Setup(nullptr, nullptr);
        dialog.show();
        failed +=
            zqtest::SaveGrab(dialog, dir, QStringLiteral("cost-rough%1.png").arg(suffix)) ? 0 : 1;
    }
    {
        TFrmSekPaPrn dialog(db);
        dialog.Setup(nullptr, nullptr);
        dialog.show();
        failed += zqtest::SaveGrab(dialog, dir, QStringLiteral("cost-estimate%1.png").arg(suffix))
                      ? 0
                      : 1;
    }
    return failed + SavePages(dir, suffix);
}
