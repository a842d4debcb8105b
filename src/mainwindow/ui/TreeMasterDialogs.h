#pragma once
// The master dialogs that the tree dialogs call: the hierarchy master in quote mode and the
// choice of fields restored from the master.
#include "mainwindow/InstallOptions.h"
#include "mainwindow/TrEdit.h"

class QWidget;

namespace zq {

class TTreeMasterDialogs : public ITreeMasterDialogs
{
public:
    TTreeMasterDialogs(TDbZQ &db, const TInstallOptions &options, TVstDisp *tree, QWidget *owner);
    bool QuoteFromMaster(TTrObj &item, TQuoteChoices *choices) override;
    bool ChooseRestoreFields(TQuoteChoices &choices, int level, TVstNode *node) override;

private:
    TDbZQ &m_db;
    const TInstallOptions &m_options;
    TVstDisp *m_tree;
    QWidget *m_owner;
};

} // namespace zq
