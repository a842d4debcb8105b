#pragma once
// 接続先の選択: one more predecessor for the period whose links are being edited, picked from the
// schedule's work-type tree and the periods of the task chosen in it. A choice that names the
// period itself, repeats a link or closes a cycle is refused.
#include "foundation/ui/FormEx.h"
#include "schedule/editor/CoEditCore.h"
#include "schedule/model/LinkTarget.h"

#include <map>

class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace zq {

class TFrmFind;

class TFrmCoTreeXCO : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmCoTreeXCO(QWidget *owner = nullptr);

    QPushButton *BtnReLoad = nullptr;
    QPushButton *BtnFind = nullptr;
    QTreeWidget *VstDisp = nullptr;
    QSplitter *Splitter = nullptr;
    QListWidget *ALstDisp = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;

    // Nodes: the editor's work-type tree in tree order. Result is cleared and, on OK, names the
    // chosen period. Links are the link dialog's working links; this dialog never changes them.
    void Setup(const TCoScheduleMode &Mode, const std::vector<std::unique_ptr<TCoNode>> *Nodes,
               TPaItem *Result, TPaList *Links, TDtObj *Period, TSlObj *Task, TSlList *Tasks);
    int Execute(QWidget *owner);
    TLinkTargetCode CheckTarget(const TDtObj &Candidate);
    void BuildTree();
    void BtnOKClick();
    void FindDialogFind(const QString &text, bool down, bool matchCase);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void VstDispChange();

    TCoScheduleMode m_mode;
    const std::vector<std::unique_ptr<TCoNode>> *m_nodes = nullptr;
    TPaItem *m_result = nullptr;
    TPaList *m_links = nullptr;
    TDtObj *m_period = nullptr;
    TSlObj *m_task = nullptr;
    TSlList *m_tasks = nullptr;
    TFrmFind *m_find = nullptr;
    QTreeWidgetItem *m_lastFound = nullptr;
    bool m_placed = false;
};

} // namespace zq
