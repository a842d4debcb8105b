// Pictures of the windows for a person to look at: runs only when ZQ_SCREENSHOT_DIR names a
// folder (under a real X server: xvfb-run with QT_QPA_PLATFORM=xcb). Nothing is compared.
#include "DemoFolder.h"
#include "GuiEvents.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmProgress.h"
#include "controls/ui/FrmWait.h"
#include "controls/ui/VstView.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>

using namespace zq;

namespace {
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

void Save(const QString &dir, const QString &name)
{
    QCoreApplication::processEvents();
    zqtest::WaitUntil([] { return false; }, 300);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(name));
}

// A design tree as the main window shows it: images by level, a mark for incomplete items.
void FillDesignTree(TVstView &tree)
{
    tree.SetImages({ControlsIcon(S("tree-design")), ControlsIcon(S("tree-folder")),
                    ControlsIcon(S("tree-item")), ControlsIcon(S("sheet"))});
    tree.SetStateImages({ControlsIcon(S("mark-done")), ControlsIcon(S("mark-blank"))});
    TVstNode *design = tree.AddChildText(nullptr, S("一級河川〇〇川護岸改修工事（第０回）"));
    design->SetImageIndex(0);
    const char *works[] = {"河川土工", "護岸工", "仮設工", "構造物撤去工", "付帯道路工"};
    const char *kinds[] = {"掘削工", "盛土工", "法覆護岸工", "基礎工"};
    const char *items[] = {"掘削（ＩＣＴ）土砂 オープンカット", "残土処理 運搬距離 5.5km以下",
                           "コンクリートブロック積 控長35cm", "吸出し防止材 t=10mm"};
    int n = 0;
    for (const char *w : works) {
        TVstNode *work = tree.AddChildText(design, S(w));
        work->SetImageIndex(1);
        for (const char *k : kinds) {
            TVstNode *kind = tree.AddChildText(work, S(k));
            kind->SetImageIndex(1);
            for (const char *i : items) {
                TVstNode *item = tree.AddChildText(kind, S(i));
                item->SetImageIndex(2);
                item->SetStateIndex(++n % 3 == 0 ? 1 : 0);
            }
        }
    }
    tree.Expand(design, false);
    tree.Expand(design->GetFirstChild(), true);
    TVstNode *cut = design->GetFirstChild()->GetFirstChild()->GetNextSibling();
    cut->SetGhosted(true); // a node cut to the clipboard
    tree.SetGhostedIfUnfocused(true);
    tree.SetMultiSelect(true);
    TVstNode *first = design->GetFirstChild()->GetFirstChild()->GetFirstChild();
    tree.SelectNodes({first, first->GetNextSibling()}, true, false);
}

void FillSheetList(TVstView &list)
{
    list.SetImages({ControlsIcon(S("sheet"))});
    list.SetStateImages({ControlsIcon(S("mark-done")), ControlsIcon(S("mark-blank"))});
    list.setRootIsDecorated(false);
    const char *sheets[] = {"一般計算書", "平均断面体積計算表", "数量集計表",
                            "代価表",     "一般計算書～コピー", "一般計算書～コピー(2)"};
    int n = 0;
    for (const char *s : sheets) {
        TVstNode *sheet = list.AddChildText(nullptr, S(s));
        sheet->SetImageIndex(0);
        sheet->SetStateIndex(n++ == 1 ? 1 : 0);
    }
}
} // namespace

// Saves pictures of the tree view, the progress and the wait window into the folder given
// (under a real X server), for a person to look at.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = zqtest::DemoPictureFolder(argc, argv);
    if (dir.isEmpty())
        return 2;

    QWidget main;
    main.setWindowTitle(S("数量計算書作成システム"));
    main.setGeometry(0, 0, 1366, 768);
    auto *layout = new QHBoxLayout(&main);
    auto *splitter = new QSplitter(&main);
    auto *tree = new TVstView(splitter);
    auto *sheets = new TVstView(splitter);
    splitter->setSizes({820, 546});
    layout->addWidget(splitter);
    FillDesignTree(*tree);
    FillSheetList(*sheets);
    main.show();
    tree->setFocus();
    Save(dir, S("tree.png"));

    TFrmProgress progress(&main);
    progress.LblMessage()->setText(S("体系ツリーを読み込んでいます。"));
    progress.SetStepMode(true);
    progress.SetStepMin(0);
    progress.SetStepMax(3);
    progress.SetAbortable(true);
    progress.ShowProgress(&main);
    progress.SetStepPosition(1);
    progress.SetMin(0);
    progress.SetMax(10);
    progress.SetPosition(4);
    Save(dir, S("progress.png"));
    progress.hide(); // the user cannot close it; the job hides or releases it

    TFrmWait wait(&main);
    wait.ShowWait(&main);
    Save(dir, S("wait.png"));
    wait.hide();

    // A larger font on a small screen.
    QFont big = progress.font();
    big.setPointSize(big.pointSize() + 5);
    progress.setFont(big);
    progress.LblMessage()->setText(
        S("数量総括表と計算書の集計を行っています。しばらくお待ち下さい。"));
    progress.ShowProgress(&main);
    Save(dir, S("progress-large-font.png"));
    return 0;
}
