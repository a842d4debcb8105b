/*
 * Asks for a file and closes with OK only once that file passes the checks. A typed or browsed
 * path ends up in EdtFileName; BtnOKClick hands it to ObjectFileProblem, and a returned message
 * keeps the dialog open. FileName trims on every read, so the path that was checked and the path
 * ChooseObjectFile returns are formed alike.
 */
#include "calcsheets/ui/FrmInsertObject.h"

#include "controls/OleClassInfo.h"
#include "controls/ui/ControlsResources.h"
#include "foundation/MessageService.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace zq::calcsheets {

TFrmInsertObject::TFrmInsertObject(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmInsertObject"));
    setWindowTitle(QStringLiteral("オブジェクトの挿入"));
    auto *grid = new QGridLayout(this);
    auto *label = new QLabel(QStringLiteral("ファイル(&F):"), this);
    EdtFileName = new QLineEdit(this);
    EdtFileName->setObjectName(QStringLiteral("EdtFileName"));
    // Room for 44 digits, but at least 360 pixels: with digits 7 pixels wide 308 gives way to 360,
    // with 9 pixels 396 is used.
    EdtFileName->setMinimumWidth(std::max(360, fontMetrics().horizontalAdvance(QString(44, u'0'))));
    label->setBuddy(EdtFileName);
    BtnBrowse = new QPushButton(ControlsIcon(QStringLiteral("file-open")),
                                QStringLiteral("参照(&B)..."), this);
    auto *note = new QLabel(QStringLiteral("画像ファイルは図として、その他のファイルは"
                                           "オブジェクトとして挿入します。\n"
                                           "オブジェクトの内容は、関連付けられたプログラムで"
                                           "開いて編集します。"),
                            this);
    note->setWordWrap(true);
    BtnOK = new QPushButton(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("OK"), this);
    BtnOK->setDefault(true);
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"), this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(EdtFileName, 0, 1);
    grid->addWidget(BtnBrowse, 0, 2);
    grid->addWidget(note, 1, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmInsertObject::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnBrowse, &QPushButton::clicked, this, &TFrmInsertObject::BtnBrowseClick);
}

QString TFrmInsertObject::FileName() const
{
    return EdtFileName->text().trimmed();
}

// The checks build on each other: the path must name an existing file, which rules out folders,
// then the file must open, and only then is its content looked at. The handle closes when the
// function returns.
QString ObjectFileProblem(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.isFile())
        return QStringLiteral("ファイル\"%1\"が見つかりません。").arg(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("ファイル\"%1\"を読み込めません。").arg(fileName);
    // At most the first 4096 bytes go into the test along with the name; a shorter file is passed
    // whole.
    if (IsProgramDocument(fileName, file.read(4096)))
        return QStringLiteral(
            "プログラムやスクリプトのファイルはオブジェクトとして挿入できません。");
    return {};
}

void TFrmInsertObject::BtnOKClick()
{
    const QString problem = ObjectFileProblem(FileName());
    if (!problem.isEmpty()) {
        Messages().Show(MsgKind::Error, MsgCaption(MsgKind::Error), problem, MsgButtons::Ok,
                        MsgAnswer::Ok);
        EdtFileName->setFocus();
        return;
    }
    accept();
}

void TFrmInsertObject::BtnBrowseClick()
{
    // Browsing starts in the folder of the path already entered, so /data/a.png starts in /data.
    // An empty field starts in the documents folder.
    const QString start = FileName().isEmpty()
                              ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                              : QFileInfo(FileName()).absolutePath();
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("ファイルの参照"), start,
        QStringLiteral(
            "すべてのファイル (*);;画像ファイル (*.bmp *.jpg *.jpeg *.png *.emf *.wmf)"));
    // Cancelling the file dialog returns an empty string, and the path typed earlier is then kept.
    // A picked file is not checked until OK.
    if (!file.isEmpty())
        EdtFileName->setText(file);
}

QString ChooseObjectFile(QWidget *owner)
{
    TFrmInsertObject dialog(owner);
    // After a cancel the field may still hold an unchecked path, so it is returned only when the
    // dialog was accepted.
    return dialog.ShowModalForm() == QDialog::Accepted ? dialog.FileName() : QString();
}

} // namespace zq::calcsheets
