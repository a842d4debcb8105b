#pragma once
// The comment dialog of a tree node: shows the node's free comment and stores it in the node's
// row when saved, so the tree's hint shows it at once.
#include "foundation/ui/FormEx.h"

class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace zq {

class TVstDisp;
class TVstNode;

class TFrmEdtComment : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmEdtComment(QWidget *owner = nullptr);

    // Loads Node's comment from its record.
    void Setup(TVstDisp &tree, TVstNode *node);
    // Centred on Owner, modal.
    int Execute(QWidget *owner);

    QTabWidget *PageEdtMemo = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    void reject() override;

private:
    void BtnOKClick();

    TVstDisp *m_tree = nullptr;
    TVstNode *m_node = nullptr;
    QString m_loaded; // the memo's text as loaded
};

} // namespace zq
