#pragma once
// The list of stored designs under the search's conditions, acting on the one the user picks:
// open it as the user's work, delete it, or hand its code to the caller.
#include "foundation/ui/FormEx.h"
#include "mainwindow/DesignList.h"

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace zq {

class TDbZQ;
class IDesignTreeView;

// Takes an entry of another stored design: the design search (action 13 or 14), the list of the
// designs it finds, then Pick on the chosen design's code. 戻る of the list goes back to the
// search; Pick answering TFrmKOpen::kBack goes back to the list. True when Pick answered 1.
bool ChooseStoredDesignEntry(TDbZQ &db, QWidget *over, int action, IDesignTreeView *tree,
                             const std::function<int(const QString &code)> &pick);

class TFrmKOpen : public TFormEx
{
public:
    // The result of Back: the caller shows the search again.
    static constexpr int kBack = 4;

    TFrmKOpen(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmKOpen() override;

    // Action 7 open, 8 delete, 9 recently used (opens; nothing fills its list), 13 and 14 choose
    // a design code. AskOtherBusiness: the installation's question before opening a design of
    // another business category.
    void Setup(IDesignTreeView *tree, int action, const TDesignConditions &conditions,
               bool askOtherBusiness = false);
    // 1 when the design is open or a code was chosen, kBack, else cancelled.
    int Execute();
    QString ChosenCode() const { return m_chosen; }

    QLabel *PnlLabel = nullptr;
    QTreeWidget *ListView = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;
    QPushButton *BtnBack = nullptr;

    void done(int result) override;

private:
    void Fill();
    void ShowRows();
    void Act();
    QString SelectedCode() const;

    TDbZQ &m_db;
    IDesignTreeView *m_tree = nullptr;
    int m_action = 7;
    bool m_askOtherBusiness = false;
    TDesignConditions m_conditions;
    std::vector<TDesignListRow> m_rows;
    QString m_chosen;
    bool m_placementRestored = false;
};

} // namespace zq
