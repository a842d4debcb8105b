/*
 * Builds a fixed-size window with a single tab that displays what ReadFileProperties reports about
 * one path. The constructor creates the widgets empty, Setup fills them, and ShowModalOver centres
 * the window and runs it, so Setup has to come before ShowModalOver for there to be anything to
 * see. Nothing flows back to the file: the edits are read-only, the attribute boxes are disabled,
 * and OK and Cancel do no more than close the window.
 */
#include "mainwindow/ui/FrmFileProperties.h"

#include "controls/ui/ControlsResources.h"
#include "foundation/ZQRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextOption>
#include <QVBoxLayout>

namespace zq {

namespace {

// Makes a new line on each call because a widget can hold only one place in a layout; the parent
// deletes it.
QFrame *Rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

TFrmFileProperties::TFrmFileProperties(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmFileProperties"));
    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("全般"));
    auto *icon = new QLabel(page);
    icon->setPixmap(ControlsIcon(QStringLiteral("tree-design")).pixmap(32, 32));
    EdtFileName = new QLineEdit(page);
    EdtFileName->setReadOnly(true);
    auto *head = new QHBoxLayout;
    head->addWidget(icon);
    head->addWidget(EdtFileName, 1);

    auto *form = new QFormLayout;
    LblFileType = new QLabel(page);
    LblProgram = new QLabel(page);
    EdtFilePath = new QPlainTextEdit(page);
    EdtFilePath->setReadOnly(true);
    EdtFilePath->setFrameShape(QFrame::NoFrame);
    // Without a scroll bar the fixed height below shows two lines; the rest of a longer path is
    // reached with the cursor or by selecting, which a read-only edit still allows.
    EdtFilePath->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A path can be one long run without spaces, so a break inside a word must be allowed or the
    // end would run out of view.
    EdtFilePath->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Two text lines in the edit's own font plus 8 pixels: a line spacing of 15 gives 15 * 2 + 8 =
    // 38.
    EdtFilePath->setFixedHeight(EdtFilePath->fontMetrics().lineSpacing() * 2 + 8);
    EdtFilePath->setBackgroundRole(QPalette::Window);
    LblSize = new QLabel(page);
    LblSizeOnDisk = new QLabel(page);
    LblCreated = new QLabel(page);
    LblModified = new QLabel(page);
    LblAccessed = new QLabel(page);
    form->addRow(QStringLiteral("ファイルの種類:"), LblFileType);
    form->addRow(QStringLiteral("プログラム:"), LblProgram);
    form->addRow(Rule(page));
    form->addRow(QStringLiteral("場所:"), EdtFilePath);
    form->addRow(QStringLiteral("サイズ:"), LblSize);
    form->addRow(QStringLiteral("ディスク上のサイズ:"), LblSizeOnDisk);
    form->addRow(Rule(page));
    form->addRow(QStringLiteral("作成日時:"), LblCreated);
    form->addRow(QStringLiteral("更新日時:"), LblModified);
    form->addRow(QStringLiteral("アクセス日時:"), LblAccessed);
    form->addRow(Rule(page));
    ChkReadOnly = new QCheckBox(QStringLiteral("読み取り専用(&R)"), page);
    ChkHidden = new QCheckBox(QStringLiteral("隠しファイル(&D)"), page);
    ChkArchive = new QCheckBox(QStringLiteral("アーカイブ(&C)"), page);
    ChkSystem = new QCheckBox(QStringLiteral("システム(&S)"), page);
    auto *attributes = new QGridLayout;
    int i = 0;
    // Two boxes to a row: i = 0..3 gives the cells (0,0), (0,1), (1,0) and (1,1), so read-only and
    // hidden stand above archive and system. Disabling stops the user only; setChecked in Setup
    // still works.
    for (QCheckBox *box : {ChkReadOnly, ChkHidden, ChkArchive, ChkSystem}) {
        box->setEnabled(false);
        attributes->addWidget(box, i / 2, i % 2);
        ++i;
    }
    form->addRow(QStringLiteral("属性:"), attributes);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(head);
    pageLayout->addWidget(Rule(page));
    pageLayout->addLayout(form);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setIcon(ControlsIcon(QStringLiteral("mark-done")));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    buttons->button(QDialogButtonBox::Cancel)->setIcon(ControlsIcon(QStringLiteral("abort")));
    connect(buttons, &QDialogButtonBox::accepted, this, &TFrmFileProperties::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFrmFileProperties::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    // The layout holds the window at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(420);
}

// Overwrites every shown value from a single read, so the window can be set up again for another
// path. The values are a snapshot and do not follow later changes to the file.
void TFrmFileProperties::Setup(const QString &path)
{
    // The application name stands in when the settings hold no product name, so neither the type
    // nor the program row loses its name.
    const QString product = GlobalSettings.ProductName.isEmpty() ? QApplication::applicationName()
                                                                 : GlobalSettings.ProductName;
    LblFileType->setText(product + QStringLiteral("データ"));
    LblProgram->setText(product);
    const TFileProperties p = ReadFileProperties(path);
    EdtFileName->setText(p.FileName);
    EdtFilePath->setPlainText(p.Folder);
    setWindowTitle(p.Caption());
    LblSize->setText(p.Size);
    LblSizeOnDisk->setText(p.SizeOnDisk);
    LblCreated->setText(p.Created);
    LblModified->setText(p.Modified);
    LblAccessed->setText(p.Accessed);
    ChkReadOnly->setChecked(p.ReadOnly);
    ChkHidden->setChecked(p.Hidden);
    ChkArchive->setChecked(p.Archive);
    ChkSystem->setChecked(p.System);
}

// Centring has to come first, since exec returns only once the window is closed; its result is
// passed on unchanged.
int TFrmFileProperties::ShowModalOver(QWidget *owner)
{
    CenterOnOwner(owner);
    return exec();
}

} // namespace zq
