// Shows the registered-price picker, the price reference, 初期値に戻す and the material row
// editor on a 単位数量計算書 and on a 代価表 with long texts and large prices, and saves their
// pictures into the given folder; a second argument sets the font size (not a test).
#include "DemoFolder.h"
#include "FakeZryMasters.h"

#include "controls/VstTree.h"
#include "costcalc/unitprice/ui/FrmZryEdit.h"
#include "costcalc/unitprice/ui/FrmZryRefY.h"
#include "costcalc/unitprice/ui/FrmZryRefYF.h"
#include "foundation/SettingsStorage.h"
#include "foundation/TreeRecords.h"

#include <QApplication>

using namespace zq;
using namespace zq::unitprice;

namespace {

// The long texts and the large prices further down show whether the windows still fit their
// contents.
const QString kLongName =
    QStringLiteral("鉄筋コンクリート用異形棒鋼（ＳＤ３４５）ガス圧接継手加工組立て込み");
const QString kLongKika =
    QStringLiteral("Ｄ２２×Ｌ＝１２．０ｍ　現場溶接・品質管理費込み　夜間施工");

// The texts are passed as QString because the long constants are used here as well as short
// literals.
TFYTankaItem Price(const char *ymd, const QString &name, const QString &kika, Extended price)
{
    return {QStringLiteral("Y0001"),
            QString::fromLatin1(ymd),
            name,
            kika,
            QStringLiteral("m2"),
            0,
            price};
}

} // namespace

int main(int argc, char **argv)
{
    // The application object must exist before the first widget. It also takes Qt's own options
    // out of argc and argv, so the folder and the font size are read after it.
    QApplication app(argc, argv);
    const QString folder = zqtest::DemoPictureFolder(argc, argv);
    if (folder.isEmpty())
        return 2;
    zqtest::ApplyDemoFontSize(argc, argv);
    LoadStartupSettings(); // the user's colours
    // The picker and the price reference both get these prices: the first shares its month and
    // texts with the sheet item and the request below, the last with the picker's own item.
    const std::vector<TFYTankaItem> registered{
        Price("20240601", kLongName, kLongKika, 123456789.125),
        Price("20240401", QStringLiteral("型枠"), QStringLiteral("小型"), 4500),
        Price("20240601", QStringLiteral("型枠"), QStringLiteral("小型"), 4800.5)};
    // Item, list and form are new in each round, so the second picture shows nothing left from the
    // first. The first two are declared before the form, which is given their addresses, and so
    // outlive it.
    for (bool showPrice : {true, false}) {
        TZryObj item;
        item.Code = QStringLiteral("Y0001");
        item.Name = QStringLiteral("型枠");
        item.Kika = QStringLiteral("小型");
        item.Tani = QStringLiteral("m2");
        TFYTankaList list;
        TFrmZryRefY form;
        form.Setup(&item, &list, QStringLiteral("コンクリート打設工　一般構造物"),
                   QStringLiteral("20240615"), showPrice,
                   {QStringLiteral("m2"), QStringLiteral("本")}, registered);
        form.show();
        zqtest::SaveGrab(form, folder,
                         showPrice ? QStringLiteral("zryrefy.png")
                                   : QStringLiteral("zryrefy-noprice.png"));
    }
    // The tree and its item stay alive to the end of main, because the node is used again by the
    // editor's pictures.
    TVstTree tree;
    calcsheets::TSbtItem a;
    a.Sub.Code = QStringLiteral("Y0001");
    a.Sub.Name = kLongName;
    a.Sub.Kika = kLongKika;
    a.Sub.Tani = QStringLiteral("m2");
    a.Sub.mstymd = QStringLiteral("20240610");
    // Twelve digits test the width of the price column.
    a.Tanka[0].InpTnk = QStringLiteral("999999999999");
    a.ISlt = 1;
    TVstNode *node = tree.AddChild(nullptr, a.Sub.Name, &a);
    {
        // The request has the item's texts and month, so the reference has a row that fits it.
        TFYTankaItem request{QStringLiteral("Y0001"),
                             QStringLiteral("20240601"),
                             kLongName,
                             kLongKika,
                             QStringLiteral("m2"),
                             0,
                             0};
        TFrmZryRefYF form;
        form.Setup(node, &request, registered);
        form.show();
        zqtest::SaveGrab(form, folder, QStringLiteral("zryrefyf.png"));
    }
    {
        TLsObj sheet;
        TMarume marume;
        TLsCnvMarume cnv;
        TZryObj row;
        TFrmZryINI form;
        form.Setup(sheet, 49, nullptr, {}, &marume, &cnv, &row);
        // The window takes the size its contents ask for before it is shown and grabbed.
        form.adjustSize();
        form.show();
        zqtest::SaveGrab(form, folder, QStringLiteral("zryini.png"));
    }
    zqtest::FakeZryMasters masters;
    struct Shot
    {
        int kind;
        TZryEditMode mode;
        int revisions;
        const char *name;
    };
    // The three shots differ in sheet kind, mode and number of revisions; only the price sheet is
    // shown as a revised design.
    for (const Shot &s : {Shot{0x261000, TZryEditMode::Change, 0, "zryedit-material.png"},
                          Shot{0x491000, TZryEditMode::AddSpecial, 0, "zryedit-unitsheet.png"},
                          Shot{0x4A1001, TZryEditMode::Change, 1, "zryedit-price.png"}}) {
        TLsObj sheet;
        sheet.LsTyp = s.kind;
        TZryEditContext context;
        context.Sheet = &sheet;
        context.Mode = s.mode;
        // All the shots share this item, while sheet, context and row are built anew for each.
        context.Item = &a;
        context.HasNode = true;
        context.SystemKubn = 201;
        context.RenkeiSP = 0;
        context.DruvoMode = 1;
        context.KojiUpCount = s.revisions;
        context.MasterDate = QStringLiteral("20240601");
        TMarume marume;
        TLsCnvMarume cnv;
        TZryObj row;
        row.Code = QStringLiteral("Z1001");
        row.Name = kLongName;
        row.Kika = kLongKika;
        row.Tani = QStringLiteral("m3");
        // With all three classes set, the pictures show the editor with its class fields filled.
        row.SagyoFlag = 3;
        row.DoshituFlag = 5;
        row.CyotatuFlag = 4;
        row.msttnk = 123456789.5;
        row.mstymd = QStringLiteral("20240401");
        TFrmZryEdit form;
        form.Setup(nullptr, nullptr, node, context, masters, {QStringLiteral("m3")}, &marume, &cnv,
                   &row);
        form.adjustSize();
        form.show();
        zqtest::SaveGrab(form, folder, QString::fromLatin1(s.name));
    }
    // No event loop is started: each window is shown, grabbed and destroyed at the end of its
    // block, and the program ends by itself.
    return 0;
}
