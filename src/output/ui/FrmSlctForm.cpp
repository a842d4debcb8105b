/*
 * Runs a dialog that shows a tick tree beside a sheet list. BindTree has to hand over the design
 * view first, because ReloadTree does nothing without one; the first showing then builds the tree
 * and loads the ticks of the bound pattern. Closing goes through done, which stores the list's
 * width, the placement and what the derived dialog adds, and which does nothing during a run. The
 * width shares one comma-separated layout value with other fields, so it is read and written as
 * the first field only.
 */
#include "output/ui/FrmSlctForm.h"

#include "controls/ui/ControlsResources.h"
#include "database/DbZQ.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/ZQResource.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/TrvSlctView.h"
#include "output/ContentsRun.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace zq {

QString NamedSheetList(const QStringList &names)
{
    // A message holds up to three such lists and must keep its buttons on a 768-line screen.
    constexpr qsizetype kShown = 8;
    QString text;
    for (const QString &name : names.mid(0, kShown))
        text += QStringLiteral("\n・") + name;
    // Ten names give eight lines and a last one that counts the other 2; exactly eight names get
    // no such line.
    if (names.size() > kShown)
        text += QStringLiteral("\n　ほか%1件").arg(names.size() - kShown);
    return text;
}

TFrmPrnSlct::TFrmPrnSlct(QWidget *caller)
    : Caller(caller)
{
}

TFrmSlctForm::TFrmSlctForm(TDbZQ &db, QWidget *owner)
    : TFormEx(owner)
    , LblTree(new QLabel(QStringLiteral(" 体系ツリー")))
    , LblList(new QLabel(QStringLiteral(" 計算書")))
    , BtnReLoad(new QPushButton(QStringLiteral("再試行(&R)")))
    , m_db(db)
    , m_pane(new TTrvSlctPane(this))
    , m_preview(std::make_unique<TFrmPrnSlct>(this))
{
    // Each caption over its side of the splitter, so that it follows the side's width.
    const auto captioned = [this](int index, QLabel *label, QWidget *view) {
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Raised);
        // Created without a parent: the splitter takes it over on insertion, and its layout takes
        // over the caption and the view.
        auto *side = new QWidget;
        auto *column = new QVBoxLayout(side);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(label);
        column->addWidget(view);
        m_pane->insertWidget(index, side);
    };
    captioned(0, LblTree, &m_pane->TreeView());
    captioned(1, LblList, &m_pane->ListView());
    m_pane->setChildrenCollapsible(false);
    BtnReLoad->setIcon(ControlsIcon(QStringLiteral("recalculate")));
    connect(BtnReLoad, &QPushButton::clicked, this, [this] {
        SetMouseCursor(this, Qt::WaitCursor);
        BtnReLoad->setEnabled(false);
        // The guard gives button and cursor back even when the reload throws.
        const auto restore = qScopeGuard([this] {
            BtnReLoad->setEnabled(true);
            SetMouseCursor(this, Qt::ArrowCursor);
        });
        ReloadTree(false);
    });
}

TFrmSlctForm::~TFrmSlctForm()
{
    // The selection is reached through the pane, so it is emptied while the pane still exists.
    Slct().Clear();
}

TTrvSlct &TFrmSlctForm::Slct() const
{
    return m_pane->Slct();
}

void TFrmSlctForm::BindTree(TVstDisp *view, int pattern)
{
    m_view = view;
    m_pattern = pattern;
}

void TFrmSlctForm::ReloadTree(bool expand)
{
    if (!m_view)
        return;
    m_pane->Rebuild(*m_view);
    m_db.PrintSelection(Slct(), false, m_pattern);
    TVstNode *root = Slct().Tree().GetFirst();
    if (!root)
        return;
    if (expand) {
        Slct().Tree().SetExpanded(root, true);
        for (TVstNode *c = root->GetFirstChild(); c; c = c->GetNextSibling())
            Slct().Tree().SetExpanded(c, true);
        ShowNode(root);
    }
}

void TFrmSlctForm::StoreMarks()
{
    // A dialog whose tree was never filled must not overwrite the stored ticks with an empty set.
    if (m_view && Slct().Tree().GetFirst())
        m_db.PrintSelection(Slct(), true, 0);
}

void TFrmSlctForm::ShowNode(TVstNode *node)
{
    if (!node)
        return;
    TTrvSlctView &tree = m_pane->TreeView();
    tree.SelectNodes({node}, true, false);
    tree.scrollTo(tree.TreeNodeOf(node));
    m_pane->ShowSheetsOf(node);
}

void TFrmSlctForm::LoadListWidth()
{
    const QString line = ReadLayoutValue(RegRoot::CurrentUser, GetRegistryKey());
    const int width = StrToIntSafe(line.section(u',', 0, 0));
    // Stored widths up to 16 are ignored. In a pane 700 wide a stored 200 leaves the tree 500; a
    // width beyond the pane leaves it 1.
    if (width > 16) {
        const int total = m_pane->width();
        m_pane->setSizes({std::max(1, total - width), width});
    }
}

void TFrmSlctForm::SaveListWidth()
{
    // Splitting an empty value still yields one empty field, so the first field exists; the others
    // are written back as they were.
    QStringList fields = ReadLayoutValue(RegRoot::CurrentUser, GetRegistryKey()).split(u',');
    fields[0] = QString::number(m_pane->widget(1)->width());
    WriteLayoutValue(RegRoot::CurrentUser, GetRegistryKey(), fields.join(u','));
}

void TFrmSlctForm::done(int result)
{
    if (Running())
        return;
    SaveListWidth();
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    SetMouseCursor(this, Qt::WaitCursor);
    const auto restore = qScopeGuard([this] { SetMouseCursor(this, Qt::ArrowCursor); });
    // An error while storing is shown, but the dialog closes all the same. Without an open work
    // there is nothing to store into.
    try {
        if (WorkOpen(m_db))
            StoreOnClose();
    } catch (const EZQError &e) {
        ShowError(e.Message());
    }
    TFormEx::done(result);
}

int TFrmSlctForm::ShowPlaced(QWidget *owner)
{
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmSlctForm::FitMinimumSize()
{
    // Each dimension takes the larger value: a layout needing 800 x 400 gives 800 x 450.
    setMinimumSize(layout() ? layout()->minimumSize().expandedTo(QSize(740, 450))
                            : QSize(740, 450));
}

void TFrmSlctForm::FirstActivation()
{
    SetMouseCursor(this, Qt::WaitCursor);
    const auto restore = qScopeGuard([this] { SetMouseCursor(this, Qt::ArrowCursor); });
    ReloadTree(true);
}

void TFrmSlctForm::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    LoadListWidth();
    if (!m_firstActivation)
        return;
    // Cleared before the work starts, so a failed first load is not repeated at the next showing.
    m_firstActivation = false;
    FirstActivation();
}

} // namespace zq
