// A quantity sheet and an output-settings table as an editor would show them: fixed title row
// and number column, a range selection, an open editor in the middle of a composition, and a
// control grid with check-box, drop-down and button cells. Given a file name it saves a
// screenshot of itself and quits. The sheet font "ＭＳ ゴシック" becomes IPAGothic only when
// fontconfig reads data/fonts.conf besides the system configuration.
#include "controls/ui/CheckBoxCell.h"
#include "controls/ui/CtrlGrid.h"
#include "controls/ui/StringGridEx.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextCharFormat>
#include <QTimer>
#include <QVBoxLayout>

using namespace zq;

namespace {

struct Item
{
    const char *kind, *sub, *detail, *grade, *unit, *qty, *note;
};

const Item kItems[] = {
    {"土工", "掘削工", "掘削", "土砂 オープンカット", "m3", "1,250.000", "BH 0.8m3"},
    {"土工", "掘削工", "床掘り", "土砂 障害無し", "m3", "386.500", ""},
    {"土工", "盛土工", "路体盛土", "W≧4.0m", "m3", "2,040.000", "流用土"},
    {"土工", "残土処理工", "土砂運搬", "DID区間無し 5.5km以下", "m3", "420.000", ""},
    {"法面工", "植生工", "種子散布", "", "m2", "815.000", "客土吹付"},
    {"擁壁工", "場所打擁壁工", "コンクリート", "18-8-40(BB)", "m3", "62.400", ""},
    {"擁壁工", "場所打擁壁工", "型枠", "小型構造物", "m2", "148.600", ""},
    {"排水構造物工", "側溝工", "U型側溝", "300×300", "m", "96.000", "再利用"},
    {"排水構造物工", "集水桝工", "集水桝", "500×500", "箇所", "4", ""},
    {"舗装工", "アスファルト舗装工", "表層", "t=5cm 密粒度(13)", "m2", "1,180.000", ""},
    {"舗装工", "アスファルト舗装工", "上層路盤", "t=15cm 粒調砕石", "m2", "1,180.000", ""},
    {"仮設工", "交通管理工", "交通誘導警備員", "A", "人日", "24", "昼間"},
};

QStringList Texts(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *s : list)
        out << QString::fromUtf8(s);
    return out;
}

void FillQuantities(TStringGridEx &g)
{
    const int rows = 40;
    g.SetColCount(9);
    g.SetRowCount(rows + 1);
    g.SetFixedCols(1);
    g.SetFixedRows(1);
    g.SetOptions(g.Options() | goEditing | goColSizing | goRowSizing | goThumbTracking);
    g.SetDefaultRowHeight(22);
    const int widths[] = {40, 110, 130, 120, 180, 50, 100, 110, 80};
    for (int c = 0; c < 9; ++c)
        g.SetColWidths(c, widths[c]);
    g.SetRows(0, Texts({"No.", "工種", "種別", "細別", "規格", "単位", "数量", "摘要", "計算"}));
    for (int r = 1; r <= rows; ++r) {
        g.SetCells(0, r, QString::number(r));
        const Item &it = kItems[(r - 1) % std::size(kItems)];
        g.SetRows(r, Texts({"", it.kind, it.sub, it.detail, it.grade, it.unit, it.qty, it.note,
                            r % 3 ? "済" : "未"}));
        g.SetCells(0, r, QString::number(r));
    }
}

void FillSettings(TCtrlGrid &g, QWidget *owner)
{
    g.SetColCount(6);
    g.SetRowCount(7);
    g.SetDefaultRowHeight(24);
    const int widths[] = {40, 56, 200, 120, 180, 80};
    for (int c = 0; c < 6; ++c)
        g.SetColWidths(c, widths[c]);
    g.SetColTitles(Texts({"No.", "出力", "計算書名", "用紙", "出力先", "設定"}));
    const char *sheets[] = {"数量総括表",       "土工数量計算書",
                            "擁壁工数量計算書", "排水構造物工数量計算書",
                            "舗装工数量計算書", "仮設工数量計算書"};
    for (int r = 1; r <= 6; ++r) {
        g.SetCells(0, r, QString::number(r));
        g.SetCells(1, r, r % 4 ? QStringLiteral("1") : QStringLiteral("0"));
        g.SetCells(2, r, QString::fromUtf8(sheets[r - 1]));
        g.SetCells(3, r, r == 1 ? QStringLiteral("A3横") : QStringLiteral("A4縦"));
        g.SetCells(4, r, QStringLiteral("設計書フォルダ"));
    }
    auto *box = new TCheckBoxCell(owner);
    auto *paper = new QComboBox(owner);
    paper->addItems(Texts({"A4縦", "A4横", "A3縦", "A3横"}));
    auto *button = new QPushButton(QStringLiteral("詳細..."), owner);
    g.Ctrls().Add(1, -1, box, QString());
    g.Ctrls().Add(3, -1, paper, QStringLiteral("A4縦"));
    g.Ctrls().Add(5, -1, button, QString());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QFont font(QStringLiteral("ＭＳ ゴシック"), 10);
    app.setFont(font);

    QWidget window;
    window.setWindowTitle(QStringLiteral("数量計算書 - 一般計算書（土工）"));
    auto *layout = new QVBoxLayout(&window);
    auto *quantityLabel = new QLabel(QStringLiteral("数量明細"), &window);
    auto *quantities = new TStringGridEx(&window);
    auto *settingsLabel = new QLabel(QStringLiteral("出力する計算書"), &window);
    auto *settings = new TCtrlGrid(&window);
    auto *status =
        new QLabel(QStringLiteral("選択範囲: 工種〜細別 3行 ／ 編集中: 行 4 規格"), &window);
    layout->addWidget(quantityLabel);
    layout->addWidget(quantities, 3);
    layout->addWidget(settingsLabel);
    layout->addWidget(settings, 0);
    layout->addWidget(status);
    FillQuantities(*quantities);
    FillSettings(*settings, &window);
    // The settings table shows all its rows; the quantity sheet takes the rest of the height.
    settings->setMinimumHeight(2 * settings->frameWidth() +
                               7 * (settings->DefaultRowHeight() + settings->GridLineWidth()));
    window.resize(1280, 720);
    window.show();
    window.activateWindow();

    const QString shot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTimer::singleShot(300, &window, [&] {
        // The control grid shows its drop-down on the current cell, unfocused.
        settings->SetCol(3);
        settings->SetRow(2);
        // A range over 工種..細別 of rows 2-4, then the editor opened on the 規格 of row 4.
        quantities->setFocus();
        quantities->SetSelection({1, 2, 3, 4});
        quantities->SetCol(4);
        quantities->SetRow(4);
        quantities->SetSelection({1, 2, 4, 4});
        quantities->SetEditorMode(true);
        if (QLineEdit *edit = quantities->InplaceEditor()) {
            // Typing in Japanese: a composition under way behind the text.
            QTextCharFormat underline;
            underline.setFontUnderline(true);
            QList<QInputMethodEvent::Attribute> attrs{
                {QInputMethodEvent::Cursor, 4, 1},
                {QInputMethodEvent::TextFormat, 0, 4, underline}};
            QInputMethodEvent e(QStringLiteral("いじょう"), attrs);
            QApplication::sendEvent(edit, &e);
        }
    });
    if (!shot.isEmpty()) {
        QTimer::singleShot(1200, &window, [&] {
            QScreen *screen = window.screen();
            const QPixmap pixmap = screen->grabWindow(window.winId());
            pixmap.save(shot);
            app.quit();
        });
    }
    return app.exec();
}
