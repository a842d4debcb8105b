#pragma once
// 工程表アシスト: the registered plans that fit the schedule's kind of works; the chosen plan's
// links laid over the schedule, or chosen plans deleted.
#include "foundation/ui/FormEx.h"
#include "schedule/db/CoDbLists.h"

class QPushButton;
class QTreeWidget;

namespace zq {

class TCoEditCore;

class TFrmCoPlnAst : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmCoPlnAst(QWidget *owner = nullptr);

    QTreeWidget *LstPlanDb = nullptr;
    QPushButton *BtnOK = nullptr, *BtnDel = nullptr, *BtnCancel = nullptr;

    // Reads the plans of DatabasePath that fit the document of Core.
    void Setup(TCoEditCore &Core, bool AllowDelete, const QString &DatabasePath);
    int Execute(QWidget *owner);
    // The plans shown, in order.
    const std::vector<TtPLItem *> &Shown() const { return m_shown; }
    void BtnOKClick();
    void BtnDelClick();
    void UpdateButtons();

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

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
