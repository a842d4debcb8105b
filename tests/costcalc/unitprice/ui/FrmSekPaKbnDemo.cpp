// Shows "計算区分の設定" over a breakdown with three miscellaneous costs, an updated item of a
// revised design and long names, and "規格番号入力" with its list open, and saves their
// pictures into the given folder; a second argument sets the font size (not a test).
#include "DemoFolder.h"
#include "controls/ui/ImageLists.h"
#include "controls/ui/VstView.h"
#include "costcalc/unitprice/ui/FrmBugaKika.h"
#include "costcalc/unitprice/ui/FrmSekPaKbn.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"

#include <QApplication>
#include <QComboBox>

using namespace zq;
using namespace zq::unitprice;

// Builds a small tree of items in memory, hands it to two dialogs in turn and grabs each one to a
// PNG file. The local vector owns the items, while the tree nodes carry plain pointers to them, so
// both must stay alive as long as the first dialog. There is no event loop: each dialog is set up,
// sized, shown and grabbed in sequence, then the program ends.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = zqtest::DemoPictureFolder(argc, argv);
    // Without a folder there is nowhere to save, so it stops with exit code 2 before any window is
    // made.
    if (folder.isEmpty())
        return 2;
    zqtest::ApplyDemoFontSize(argc, argv);
    ApplyBuiltInDefaults(GlobalSettings, {}); // the display-only colour
    TVstView view;
    view.SetImages(TreeImages());
    // Items are held by pointer because nodes keep their addresses; growing the vector moves the
    // pointers, not the items.
    std::vector<std::unique_ptr<TSbtItem>> items;
    auto add = [&](TVstNode *under, const char *code, const char *name, const char *kika,
                   std::initializer_list<std::pair<const char *, const char *>> keys, int image) {
        items.push_back(std::make_unique<TSbtItem>());
        TSbtItem &item = *items.back();
        item.Sub.Code = QString::fromLatin1(code);
        item.Sub.Name = QString::fromUtf8(name);
        item.Sub.Kika = QString::fromUtf8(kika);
        item.Sub.Tani = QStringLiteral("m3");
        // The keys go into a block below the root, which is created here even when the key list is
        // empty.
        TXMLNode *block =
            item.Body.ForceNode(item.Body.ForceRoot(), {QStringLiteral("%blst_data")});
        // Each pair is key first, but WriteString takes the value first, so {"%st_zs1", "1"} is
        // passed as "1", then "%st_zs1".
        for (const auto &[key, value] : keys)
            item.Body.WriteString(block, QString::fromUtf8(value), QString::fromLatin1(key));
        TVstNode *node = view.AddChild(under, item.Sub.Name, TVstData(&item));
        node->SetImageIndex(image);
        // Links the item back to its node, so either can be reached from the other.
        item.Node = node;
        return node;
    };
    TVstNode *parent = add(nullptr, "CB0001", "コンクリート打設", "生コン 18-8-40 W/C60%", {}, 50);
    add(parent, "R0001", "普通作業員", "", {{"%st_zs1", "1"}, {"%st_zs2", "2"}}, 51);
    add(parent, "R0002", "特殊作業員", "", {{"%st_zs1", "1"}}, 51);
    add(parent, "Z0001", "生コンクリート", "18-8-40 W/C60% 高炉セメント 早強 寒中施工用 遅延形",
        {{"%st_sflg", "1"}, {"%st_kanrihi", "2"}}, 52);
    add(parent, "M0001", "コンクリートポンプ車", "ブーム式 90～110m3/h", {{"%st_zs3", "3"}}, 53);
    add(parent, "X0001", "諸雑費", "労務費の 5%", {{"%st_zsflg", "1"}}, 54);
    add(parent, "X0002", "諸雑費", "機械費の 2%", {{"%st_zsflg", "1"}}, 54);
    add(parent, "ZS001", "諸雑費（端数処理）", "", {}, 54);
    // Must directly follow the ZS001 row, since it locks whichever item was added last.
    items.back()->ZryLock = true;
    // Six more rows bring the children of the parent to 13.
    for (int i = 0; i < 6; ++i)
        add(parent, "Z0100", "型枠材", "合板 t=12mm", {}, 52);
    // Each entry holds the stored code, a running number and the text; the two can differ, as code
    // "9" has number 3.
    const TKanrihiList classes{
        {QString(), 0, QStringLiteral("空白:上位レベルの区分に従う")},
        {QStringLiteral("1"), 1, QStringLiteral("1:共通仮設費対象外")},
        {QStringLiteral("2"), 2, QStringLiteral("2:共通仮設費・現場管理費対象外")},
        {QStringLiteral("9"), 3, QStringLiteral("9:全て対象外")}};
    {
        TFrmSekPaKbn dialog;
        dialog.Setup(classes, nullptr, {1, QStringLiteral("20240601"), {}, 101, {}}, parent, view);
        // The same dialog is grabbed at its smallest size first, then enlarged, so both pictures
        // show the same data.
        dialog.resize(dialog.minimumSize());
        dialog.show();
        zqtest::SaveGrab(dialog, folder, QStringLiteral("sekpakbn-min.png"));
        dialog.resize(1000, 600);
        zqtest::SaveGrab(dialog, folder, QStringLiteral("sekpakbn-wide.png"));
    }
    {
        TFrmBugaKika dialog;
        dialog.Setup({{1, QStringLiteral("H=1.0m 以下")},
                      {2, QStringLiteral("H=1.0m を超え 2.0m 以下")},
                      {12, QStringLiteral("H=2.0m を超え 3.0m 以下（足場を含む）")}});
        // Comes after Setup, which supplies the list that number 2 belongs to.
        dialog.SetKikaNum(QStringLiteral("2"));
        dialog.resize(dialog.minimumSize());
        dialog.show();
        zqtest::SaveGrab(dialog, folder, QStringLiteral("bugakika.png"));
    }
    return 0;
}
