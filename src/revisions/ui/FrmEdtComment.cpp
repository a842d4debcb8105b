/*
 * Edits one node's comment in a plain text memo and writes it back on demand. Setup reads the text
 * from the node's record and remembers it as loaded; it must come before Execute, which shows the
 * form modally. Saving stores the text and accepts the dialog, while any other way of closing goes
 * through reject, which compares the memo with the remembered text. Line ends are LF inside the
 * memo and CR LF in the store, so both directions convert.
 */
#include "revisions/ui/FrmEdtComment.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "database/NodeComment.h"
#include "foundation/FailureText.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "mainwindow/VstDisp.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zq {

namespace {

// Busy cursor and disabled buttons for a scope.
auto Busy(TFormEx &form)
{
    // The caller must keep the returned guard in a named variable: a discarded one would undo the
    // busy state at once. The guard also runs on an exception.
    SetMouseCursor(&form, Qt::WaitCursor);
    form.EnableButtons(false);
    return qScopeGuard([&form] {
        form.EnableButtons(true);
        SetMouseCursor(&form, Qt::ArrowCursor);
    });
}

} // namespace

TFrmEdtComment::TFrmEdtComment(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmEdtComment"));
    setWindowTitle(QStringLiteral("コメント編集"));
    const QList<QIcon> &menu = ResImages(TResImageList::ImgMenu);
    if (menu.size() > 16)
        setWindowIcon(menu[16]);
    auto *layout = new QVBoxLayout(this);
    PageEdtMemo = new QTabWidget(this);
    PageEdtMemo->setObjectName(QStringLiteral("PageEdtMemo"));
    Memo = new QPlainTextEdit;
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabEdtMemo"));
    auto *inTab = new QVBoxLayout(tab);
    inTab->addWidget(Memo);
    PageEdtMemo->addTab(tab, QStringLiteral("コメント情報"));
    layout->addWidget(PageEdtMemo, 1);
    auto *bottom = new QHBoxLayout;
    BtnOK =
        new QPushButton(ControlsIcon(QStringLiteral("file-save")), QStringLiteral("保　存"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton *b : {BtnOK, BtnCancel}) {
        b->setAutoDefault(false);
        // Both buttons are at least seven full-width characters wide, or wider if their own
        // caption and icon need it.
        b->setMinimumWidth(std::max(b->sizeHint().width(),
                                    fontMetrics().horizontalAdvance(QString(7, QChar(0x3042)))));
    }
    bottom->addStretch();
    bottom->addWidget(BtnOK);
    bottom->addWidget(BtnCancel);
    layout->addLayout(bottom);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmEdtComment::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    const int em = fontMetrics().horizontalAdvance(QChar(0x3042));
    resize(em * 30, em * 18);
}

void TFrmEdtComment::Setup(TVstDisp &tree, TVstNode *node)
{
    m_tree = &tree;
    m_node = node;
    const auto busy = Busy(*this);
    const TTrObj *record = tree.Record(node);
    // The memo keeps line feeds; the stored comment has CR LF.
    Memo->setPlainText(record ? ReplaceAllText(ReadNodeComment(*record), QStringLiteral("\r\n"),
                                               QStringLiteral("\n"))
                              : QString());
    // Read back from the memo rather than from the record, so that text the editor itself
    // normalises does not count as a change.
    m_loaded = Memo->toPlainText();
}

int TFrmEdtComment::Execute(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmEdtComment::BtnOKClick()
{
    TTrObj *record = m_tree ? m_tree->Record(m_node) : nullptr;
    try {
        // Declared inside the try, so the cursor and buttons are already restored when the handler
        // shows the error.
        const auto busy = Busy(*this);
        if (record)
            StoreNodeComment(m_tree->Db(), *record, LfToCrLf(Memo->toPlainText()));
    } catch (const std::exception &e) {
        ShowError(FailureText(e)); // the dialog stays open with the text
        return;
    }
    accept();
}

void TFrmEdtComment::reject()
{
    // Cancel, Escape and the window's close drop what was typed only when the user says so.
    if (!MayDropChanges(
            Memo->toPlainText() != m_loaded,
            QStringLiteral("コメントは変更されています。保存せずに閉じてよろしいですか？")))
        return;
    // Saving closes through accept and therefore never reaches this question.
    TFormEx::reject();
}

} // namespace zq
