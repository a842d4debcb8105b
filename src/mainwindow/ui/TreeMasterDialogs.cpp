/*
 * Answers each request for master data with a modal dialog over the stored owner, and reports true
 * only when the user accepted it.
 */
#include "mainwindow/ui/TreeMasterDialogs.h"

#include "mainwindow/ui/FrmMSlct.h"

namespace zq {

// Nothing is copied or owned: database, options, tree and owner must outlive this object.
TTreeMasterDialogs::TTreeMasterDialogs(TDbZQ &db, const TInstallOptions &options, TVstDisp *tree,
                                       QWidget *owner)
    : m_db(db)
    , m_options(options)
    , m_tree(tree)
    , m_owner(owner)
{
}

bool TTreeMasterDialogs::QuoteFromMaster(TTrObj &item, TQuoteChoices *choices)
{
    TFrmMSlct dialog(m_db, m_options, m_owner);
    dialog.Setup(nullptr, nullptr, item.TrLvl, choices, &item);
    return dialog.ShowModalOver(m_owner) == QDialog::Accepted;
}

bool TTreeMasterDialogs::ChooseRestoreFields(TQuoteChoices &choices, int level, TVstNode *node)
{
    TFrmQuotINI dialog(m_owner);
    dialog.Setup(&choices, m_tree, level, node);
    return dialog.ShowModal(m_owner) == QDialog::Accepted;
}

} // namespace zq
