#pragma once
// 工程表アシスト: the registered plans that fit the schedule's kind of works; the chosen plan's
// links laid over the schedule, or chosen plans deleted.
#include "mainwindow/ui/DialogParts.h"
#include "schedule/db/CoDbLists.h"

class QPushButton;
class QTreeWidget;

namespace zq {

class TCoEditCore;

// The assist dialogs' common frame: OK and Cancel at the foot, Enter moving on, the placement
// kept under the program's key (centred over the owner the first time).
class TCoAssistForm : public TEntryDialog
{
public:
    using TEntryDialog::TEntryDialog;
    int Execute(QWidget *owner);

protected:
    void done(int result) override;
};

class TFrmCoPlnAst : public TCoAssistForm
{
    Q_OBJECT
public:
    explicit TFrmCoPlnAst(QWidget *owner = nullptr);

    QTreeWidget *LstPlanDb = nullptr;
    QPushButton *BtnDel = nullptr;

    // Reads the plans of DatabasePath that fit the document of Core.
    void Setup(TCoEditCore &Core, bool AllowDelete, const QString &DatabasePath);
    // The plans shown, in order.
    const std::vector<TtPLItem *> &Shown() const { return m_shown; }
    void BtnOKClick();
    void BtnDelClick();
    void UpdateButtons();

private:
    void ReadPlans();
    void ShowPlans();
    std::vector<TtPLItem *> SelectedPlans() const;

    TCoEditCore *m_core = nullptr;
    QString m_path;
    TtPLList m_plans;
    std::vector<TtPLItem *> m_shown;
};

} // namespace zq
