// The Edit commands of the main window over the tree and the sheet list: undo, cut, copy,
// paste, copy below, delete, find and the marks. The views do the editing; the commands choose
// the view by the focus and refresh the list and the menus.
#include "database/DesignClass.h"
#include "foundation/CommandGuard.h"
#include "foundation/FailureText.h"
#include "foundation/Labels.h"
#include "foundation/MessageService.h"
#include "mainwindow/LsvDisp.h"
#include "mainwindow/TreeFind.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/DesktopClipboard.h"
#include "mainwindow/ui/FrmFind.h"
#include "mainwindow/ui/FrmMain.h"
#include "mainwindow/ui/FrmTrEdit.h"
#include "mainwindow/ui/TreeMasterDialogs.h"
#include "mainwindow/ui/TreeSheetViews.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScopeGuard>
#include <memory>

namespace zq {

namespace {

// The busy cursor for the length of a command.
auto Hourglass()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    return qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
}

void ReportFailure(const std::exception &e)
{
    ShowError(FailureText(e));
}

// Runs Handler for every event of Type that reaches Watched, which still sees the event.
class TEventHook : public QObject
{
public:
    TEventHook(QObject *watched, QEvent::Type type, std::function<void(QEvent *)> handler)
        : QObject(watched)
        , m_type(type)
        , m_handler(std::move(handler))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            m_handler(event);
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void(QEvent *)> m_handler;
};

} // namespace

void TFrmMain::ConnectEditCommands(QStringList &own)
{
    UseDesktopClipboard();
    Disp().HasFocus = [this] { return m_focus == TMenuFocus::Tree; };
    List().HasFocus = [this] { return m_focus == TMenuFocus::List; };
    const auto tree = [this] { return m_focus == TMenuFocus::Tree; };
    const auto list = [this] { return m_focus == TMenuFocus::List; };
    const auto selected = [this] { return m_tree->GetFirstSelected(); };
    const auto refreshList = [this, selected] { ShowNodeSheets(selected()); };
    // Guarded commands wait for the command guard; the others run at once.
    const auto guarded = [this, &own](const char *name, std::function<void()> handler) {
        connect(m_actions.value(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler] { RunCommand(handler); });
        own << QString::fromLatin1(name);
    };
    const auto unguarded = [this, &own](const char *name, std::function<void()> handler) {
        connect(m_actions.value(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler] {
                    try {
                        handler();
                    } catch (const std::exception &e) {
                        ReportFailure(e);
                    }
                    RefreshMenuState(m_db.Modified);
                });
        own << QString::fromLatin1(name);
    };

    guarded("MIUndo", [=, this] {
        const auto busy = Hourglass();
        if (!tree() && !list())
            return;
        // The tree's undo list goes first whichever view has the focus.
        if (Disp().CanUndo()) {
            Disp().Undo();
            m_db.Modified = true;
        } else if (List().CanUndo()) {
            List().Undo();
            m_db.Modified = true;
        }
        refreshList();
    });
    unguarded("MICut", [=, this] {
        const auto busy = Hourglass();
        if (tree())
            Disp().CutSelection();
        else if (list())
            List().CutSelection();
    });
    unguarded("MICopy", [=, this] {
        const auto busy = Hourglass();
        if (tree())
            Disp().CopySelection();
        else if (list())
            List().CopySelection();
    });
    guarded("MIPaste", [=, this] {
        const auto busy = Hourglass();
        if (tree()) {
            if (Disp().CanPaste())
                Disp().PasteClipboard(selected(), false, false);
            else if (List().CanPaste())
                List().PasteClipboard(selected(), false);
        } else if (list() && List().CanPaste()) {
            List().PasteClipboard(selected(), false);
        }
        refreshList();
    });
    unguarded("MICopyUnder", [=, this] {
        const auto busy = Hourglass();
        if (tree()) {
            TVstNode *node = selected();
            if (Disp().CopySelection())
                Disp().PasteClipboard(node, true, false);
        } else if (list() && List().CopySelection()) {
            List().PasteClipboard(selected(), true);
        }
        refreshList();
    });
    guarded("MIDelete", [=, this] {
        const auto busy = Hourglass();
        if (tree()) {
            if (Disp().CanDelete() && Disp().PrepareDelete(false))
                Disp().DeleteSelection(false);
        } else if (list() && List().CanDelete() && List().PrepareDelete()) {
            List().DeleteSelection(selected());
        }
        refreshList();
    });

    // The selection sign exists only in designs linked to an estimating system, where a
    // double-click on a node's caption or image toggles it.
    const auto toggleSign = [=, this] {
        if (CurRenkeiKubn == 0)
            return;
        const auto busy = Hourglass();
        if (tree() && Disp().PrepareSelectToggle()) {
            Disp().ToggleSelectSign();
            m_db.Modified = true;
        }
        refreshList();
    };
    guarded("MITreeSelect", toggleSign);
    new TEventHook(m_tree->viewport(), QEvent::MouseButtonDblClick, [=, this](QEvent *event) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const TVstHitInfo hit = m_tree->GetHitTestInfoAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && hit.Node &&
            (hit.Position == TVstHitPosition::Label || hit.Position == TVstHitPosition::Image))
            RunCommand(toggleSign);
    });

    // 体系全体を表示 (mode 0) shows every node below the selected ones, 体系の選択のみを表示
    // (mode 1) only the picked-up ones; each selected node is opened all the way down.
    const auto pickUpDisp = [=, this](int mode) {
        if (tree()) {
            const std::vector<TVstNode *> nodes = m_tree->GetSelectedItems();
            m_tree->BeginUpdate();
            const auto end = qScopeGuard([this] { m_tree->EndUpdate(); });
            for (TVstNode *n : nodes) {
                Disp().PickUpDisp(mode, n);
                if (Disp().Record(n))
                    Disp().ExpandNode(n, true);
            }
            if (!nodes.empty())
                m_tree->MakeVisible(nodes.front());
        }
        m_db.Modified = true;
    };
    unguarded("MIPickUpDispOff", [pickUpDisp] { pickUpDisp(0); });
    unguarded("MIPickUpDispOn", [pickUpDisp] { pickUpDisp(1); });

    // Nodes dragged inside the tree move, or copy with Ctrl; a drop that came to the paste
    // leaves the design modified.
    m_tree->SetNodeDragDrop(true);
    connect(m_tree, &TVstDispView::NodesDropped, this, [this](bool pasted) {
        if (pasted)
            m_db.Modified = true;
        RefreshMenuState(m_db.Modified);
    });
    // Leaving the tree for another control of the window empties its clipboard (cut nodes stay
    // where they were); its undo list stays. Dialogs and menus taking the focus do not count.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (old != m_tree || !now || now->window() != this)
            return;
        Disp().ResetEditState(false);
        RefreshMenuState(m_db.Modified);
    });

    auto *find = new TFrmFind(this);
    auto finder = std::make_shared<TTreeFind>();
    connect(find, &TFrmFind::Find, this,
            [this, find, finder](const QString &text, bool down, bool matchCase) {
                finder->FindNext(Disp(), text, down, matchCase);
                m_tree->setFocus();
                if (TVstNode *hit = m_tree->GetFirstSelected()) {
                    const QRect row = m_tree->visualRect(m_tree->TreeNodeOf(hit));
                    find->KeepClearOf(
                        QRect(m_tree->viewport()->mapToGlobal(row.topLeft()), row.size()));
                }
                RefreshMenuState(m_db.Modified);
            });
    connect(m_actions.value(QStringLiteral("MIFind")), &QAction::triggered, this, [this, find] {
        if (!CommandGuard().Enter())
            return;
        find->show();
        find->raise();
        find->activateWindow();
    });
    own << QStringLiteral("MIFind");

    // The marks toggle bit 1 (役所修正) or 2 (業者修正) of the node or of the first selected sheet;
    // a node's mark just set asks for its comment.
    const auto mark = [=, this](quint8 bit) {
        if (tree()) {
            if (TTrObj *r = Disp().Record(selected())) {
                r->TrMrk = quint8(r->TrMrk ^ bit);
                Disp().StoreNodeMarks();
                Disp().RefreshNode(selected());
                if (r->TrMrk & bit)
                    EditNodeComment(selected());
            }
        } else if (list()) {
            for (int i = 0; i < List().Count(); ++i)
                if (List().Item(i).Selected) {
                    List().Sheet(i)->LsMrk = quint8(List().Sheet(i)->LsMrk ^ bit);
                    List().StoreItemMarks();
                    break;
                }
        }
        m_db.Modified = true;
    };
    unguarded("MIMrkYaku", [mark] { mark(1); });
    unguarded("MIMrkGyos", [mark] { mark(2); });
    guarded("MIMstRef", [this] { MIMstRefClick(); });

    guarded("MISpecial", [=, this] {
        if (tree() && selected() && EditTreeItem(selected(), 1))
            AfterAddition();
    });
    guarded("MIEditor", [=, this] {
        TVstNode *node = selected();
        if (tree() && node) {
            const TTrObj *r = Disp().Record(node);
            if (r && r->TrLvl > 0 && EditTreeItem(node, 3))
                refreshList();
        } else if (list()) {
            EditSheetSettings();
        }
    });
    guarded("MIReCalc", [this] { MIReCalcClick(); });
    unguarded("MIEdtComment", [=, this] {
        if (tree() && selected())
            EditNodeComment(selected());
    });
    guarded("MISelL4MODULE", [this] {
        if (DesignEditable) {
            EditLevel4Conditions();
            RefreshMenuState(m_db.Modified);
        }
    });
    connect(m_actions.value(QStringLiteral("MISekPaJkn")), &QAction::triggered, this,
            &TFrmMain::MISekPaJknClick);
    own << QStringLiteral("MISekPaJkn");
    // The rounding update changes the rows of every node: the whole tree is recalculated, also
    // after a failed run, which keeps what it wrote; done is said only when both ran through.
    guarded("MIChkRD", [=, this] {
        if (!HandoverChecks) {
            NotReady(QStringLiteral("MIChkRD"));
            return;
        }
        HandoverChecks(this);
        RefreshMenuState(m_db.Modified);
    });
    guarded("MISryKbn", [=, this] {
        if (!QuantityClassTable) {
            NotReady(QStringLiteral("MISryKbn"));
            return;
        }
        QuantityClassTable(Disp(), this);
        RefreshMenuState(m_db.Modified);
    });
    guarded("MIKoukuKanri", [=, this] {
        if (!WorkSectionSummary) {
            NotReady(QStringLiteral("MIKoukuKanri"));
            return;
        }
        WorkSectionSummary(Disp(), this);
        RefreshMenuState(m_db.Modified);
    });
    guarded("MISekSupJLst", [=, this] {
        if (!ConditionCheckList) {
            NotReady(QStringLiteral("MISekSupJLst"));
            return;
        }
        ConditionCheckList(Disp(), this);
    });
    guarded("MISekSupJLstDSim", [=, this] {
        if (!CaseJudgement) {
            NotReady(QStringLiteral("MISekSupJLstDSim"));
            return;
        }
        if (QuantityTransfer)
            QuantityTransfer(Disp(), this);
        CaseJudgement(Disp(), this);
        RefreshMenuState(m_db.Modified);
    });
    guarded("MIInpSupLst", [=, this] {
        if (!InputSupportList) {
            NotReady(QStringLiteral("MIInpSupLst"));
            return;
        }
        if (InputSupportList(Disp(), this))
            m_db.Modified = true;
    });
    guarded("MISchedule", [=, this] {
        if (!Schedule) {
            NotReady(QStringLiteral("MISchedule"));
            return;
        }
        if (Schedule(Disp(), this))
            m_db.Modified = true;
    });
    // A changed folder changes what the connected free forms show: recalculated now, or only
    // the sheets that need it marked.
    guarded("MIFreeForm", [=, this] {
        if (!FreeFormFolder) {
            NotReady(QStringLiteral("MIFreeForm"));
            return;
        }
        if (!FreeFormFolder(this))
            return;
        const bool now =
            Messages().Show(
                MsgKind::Warning, MsgCaption(MsgKind::Warning),
                QStringLiteral("フリーフォームフォルダの設定を変更した場合には"
                               "再計算が必要となります。\r\n今すぐ再計算を行いますか？"),
                MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
        Disp().RecalcAfterEdit(Disp().FirstNode(), now ? 2 : 4, nullptr);
        refreshList();
    });
    guarded("MIMarumeUpd", [=, this] {
        if (!MarumeUpdate) {
            NotReady(QStringLiteral("MIMarumeUpd"));
            return;
        }
        const std::optional<bool> ran = MarumeUpdate(Disp(), this);
        if (!ran)
            return;
        const bool recalculated = Disp().RunRecalc(nullptr, 1, false);
        refreshList();
        m_db.Modified = true;
        if (*ran && recalculated)
            ShowDone(QStringLiteral("完了しました。"));
    });
}

bool TFrmMain::EditTreeItem(TVstNode *node, int mode)
{
    TFrmTrEdit form(this);
    TTreeMasterDialogs dialogs(m_db, m_options, &Disp(), this);
    form.MasterDialogs = &dialogs;
    form.Setup(Disp(), ReadTrEditDesign(m_db, m_options.OptQZQMode), node, mode, -1);
    if (form.ShowModal(this) != QDialog::Accepted)
        return false;
    if (mode == 3)
        if (TVstNode *recalc = form.RecalcNode())
            Disp().RecalcAfterEdit(recalc, 1, nullptr);
    return true;
}

namespace {
// The recalculation key flags from the keyboard for the time of a run (or, after a C33
// hand-over import, the two hand-over flags), cleared on every path.
class TRecalcKeys
{
public:
    explicit TRecalcKeys(bool handover)
    {
        if (handover) {
            RunStateFlags().HandoverReCalc1 = RunStateFlags().HandoverReCalc2 = true;
            return;
        }
        const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
        const bool shift = keys.testFlag(Qt::ShiftModifier);
        RunStateFlags().ReCalcKey1 = shift;
        RunStateFlags().ReCalcKey2 = shift && keys.testFlag(Qt::ControlModifier);
    }
    ~TRecalcKeys() { RunStateFlags() = {}; }
};
} // namespace

bool TFrmMain::RunFullRecalc(TVstNode *start, bool handover)
{
    if (!Disp().HasRecalcRunner()) {
        NotReady(QStringLiteral("MIReCalc"));
        return false;
    }
    TRecalcKeys keys(handover);
    const bool done = Disp().RunRecalc(start, 1, true);
    // Sheets stored before a failure stay stored.
    m_db.Modified = true;
    return done;
}

void TFrmMain::ShowDone(const QString &text)
{
    Messages().Show(MsgKind::Information, QStringLiteral("確認"), text, MsgButtons::Ok,
                    MsgAnswer::Ok);
}

void TFrmMain::MIReCalcClick()
{
    TVstNode *node = m_tree->GetFirstSelected();
    if (!node)
        return;
    const TTrObj *record = Disp().Record(node);
    const bool whole = record && record->TrLvl == -1;
    const QString question =
        whole ? ExpandDesignWord(QStringLiteral("$$データを再計算します。\r\nよろしいですか？"))
              : QStringLiteral("%1以下のツリーを再計算します。\r\nよろしいですか？")
                    .arg(node->Text());
    if (AskYesNo(question, MsgAnswer::Yes) != MsgAnswer::Yes)
        return;
    const bool done = RunFullRecalc(whole ? nullptr : node);
    ShowNodeSheets(m_tree->GetFirstSelected());
    m_tree->setFocus();
    RefreshMenuState(m_db.Modified);
    if (done)
        ShowDone(QStringLiteral("再計算が完了しました。"));
}

void TFrmMain::EditNodeComment(TVstNode *node)
{
    if (!CommentDialog) {
        NotReady(QStringLiteral("MIEdtComment"));
        return;
    }
    CommentDialog(Disp(), node, this);
}

// Takes no guard; with no node selected nothing happens, not even a refresh.
void TFrmMain::MISekPaJknClick()
{
    TVstNode *node = m_tree->GetFirstSelected();
    if (!node)
        return;
    try {
        if (!CalcConditionsDialog) {
            NotReady(QStringLiteral("MISekPaJkn"));
        } else if (CalcConditionsDialog(Disp(), node, this) == QDialog::Accepted) {
            if (IsCostLinkedDesign(CurSystemKubn, CurJichitaiCode)) {
                Disp().RecalcAfterEdit(node, 9, nullptr);
                ShowNodeSheets(m_tree->GetFirstSelected());
            }
            m_db.Modified = true;
        }
    } catch (const std::exception &e) {
        ReportFailure(e);
    }
    RefreshMenuState(m_db.Modified);
}

} // namespace zq
