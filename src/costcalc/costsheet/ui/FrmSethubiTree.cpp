// The cost build-up sheet's tree pane: the tree selection and the grid's row selection kept in
// step, picking items up from the tree, the display commands of the pane, the material rows
// switched on and off, and the selected rows copied as CSV text.
#include "controls/TrNodeRules.h"
#include "costcalc/costsheet/ui/FrmSethubi.h"
#include "foundation/CommandGuard.h"
#include "foundation/LibCSV.h"
#include "foundation/MessageService.h"
#include "foundation/TreeRecords.h"
#include "mainwindow/ui/TreeSheetViews.h"
#include "sheetgrid/CellObj.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "summaries/ui/TreePane.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScopeGuard>

namespace zq::costsheet {

using namespace Qt::StringLiterals;

namespace {

bool PickedUp(const TVstNode *node)
{
    const TTrObj *obj = node ? GetTrObj(node) : nullptr;
    return obj && obj->TrISlt == 1;
}

} // namespace

void TFrmSethubi::SyncTreeFromGrid()
{
    ++m_syncing;
    const auto restore = qScopeGuard([&] { --m_syncing; });
    TreeFromGrid();
    SetTitle();
}

void TFrmSethubi::SyncGridFromTree()
{
    ++m_syncing;
    const auto restore = qScopeGuard([&] { --m_syncing; });
    GridFromTree();
    SetTitle();
}

void TFrmSethubi::SelectCurrentGridRow()
{
    TFrmPaneSummary::SelectCurrentGridRow();
}

void TFrmSethubi::SetTreeSelect(bool on)
{
    if (!Model || Model->RenkeiKubn == 0)
        return;
    const TSBCommandFacts facts = CommandFacts();
    if (!facts.TreeFocused && !facts.GridFocused)
        return;
    if (!CommandGuard().Enter())
        return;
    if (!NodePickUp) {
        ShowInfo(
            u"「%1」は、まだ用意されていません。"_s.arg(on ? u"体系の選択"_s : u"体系の非選択"_s));
        return;
    }
    TVstView &view = Pane->View();
    const std::vector<TVstNode *> selected = view.GetSelectedItems();
    if (facts.Single) {
        TVstNode *node = selected.front();
        const TTrObj *obj = GetTrObj(node);
        if (obj && obj->TrLvl >= 0 && PickedUp(node) != on)
            NodePickUp(node, on, true, 2);
    } else {
        if (!on) {
            const bool upper = std::any_of(selected.begin(), selected.end(), [](TVstNode *n) {
                const TTrObj *obj = GetTrObj(n);
                return obj && obj->TrLvl >= 0 && obj->TrLvl <= 4 && obj->TrISlt == 1;
            });
            if (upper && Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                                         u"下位体系も全て解除します。\r\nよろしいですか？"_s,
                                         MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
                return;
        }
        for (TVstNode *node : selected) {
            const TTrObj *obj = GetTrObj(node);
            if (obj && obj->TrLvl >= 0 && PickedUp(node) != on)
                NodePickUp(node, on, false, on ? 2 : 6);
        }
    }
    ShowRows();
    SetMenus();
}

void TFrmSethubi::MIEditJumpClick()
{
    const int row = RowOfNode(Pane->View().GetFocused());
    if (row < 0)
        return;
    TDesignGrid *grid = WorkGrid();
    grid->SetTopRow(row);
    grid->GotoCell(std::max(grid->Col(), grid->GetFixedCols() + 1), row);
}

void TFrmSethubi::PickUpDisp(int mode)
{
    TVstView &view = Pane->View();
    TVstNode *node = Pane->FocusedNode();
    if (!node || !view.hasFocus())
        return;
    const bool materials = Command(sbZryPickUpDisp)->isChecked();
    view.BeginUpdate();
    {
        const auto end = qScopeGuard([&] { view.EndUpdate(); });
        view.IterateSubtree(node, true, [&](TVstNode &n, bool &) {
            view.SetVisible(&n, mode == 0 || PickedUp(&n));
        });
        if (!materials)
            Model->ShowMaterialNodes(node, false, false);
        const bool picked = PickedUp(node);
        view.IterateSubtree(node, false, [&](TVstNode &n, bool &) {
            if (n.ChildCount() > 0 && PickedUp(&n) == picked)
                view.SetExpanded(&n, true);
        });
    }
    view.MakeVisible(node);
    // The design's tree shows the same.
    if (m_tree)
        if (TVstNode *main = Model->MainNodeOf(node)) {
            m_tree->Tree().SelectNodes({main}, true, false);
            m_tree->PickUpDisp(mode, main);
            if (!PickedUp(main))
                m_tree->ExpandNotPickedUp(main, true);
            else
                m_tree->ExpandPickedUp(main, true);
        }
    m_pickUpFiltered = mode == 1;
}

void TFrmSethubi::ExpandSelected(bool expand)
{
    TVstView &view = Pane->View();
    TVstNode *node = Pane->FocusedNode();
    if (!node || !view.hasFocus())
        return;
    if (expand)
        view.Expand(node, true);
    else
        view.Collapse(node, true);
    view.scrollTo(view.TreeNodeOf(node));
}

void TFrmSethubi::MIZryPickUpDispClick()
{
    QAction *item = Command(sbZryPickUpDisp);
    const bool on = item->isChecked();
    PopupTwin(item)->setChecked(on);
    Model->MaterialsShown = on;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        TVstView &view = Pane->View();
        view.BeginUpdate();
        const auto end = qScopeGuard([&] { view.EndUpdate(); });
        Model->ShowMaterialNodes(nullptr, on, true);
        Model->RebuildRows(on ? 0 : 1);
    }
    ShowRows();
    ReselectShownNode();
    SetTitle();
}

void TFrmSethubi::TreeDoubleClicked(TVstNode *node)
{
    TVstView &view = Pane->View();
    if (!node || view.GetSelectedCount() != 1 || view.GetFocused() != node)
        return;
    SetMenus();
    for (TSBCommand c : {sbTreeSelectOn, sbTreeSelectOff, sbCPDEdit})
        if (Command(c)->isEnabled() && Command(c)->isVisible()) {
            RunCommand(c);
            return;
        }
}

void TFrmSethubi::keyReleaseEvent(QKeyEvent *event)
{
    TFrmPaneSummary::keyReleaseEvent(event);
}

// ---------------------------------------------------------------- copy as text

QString TFrmSethubi::SelectedRowsText() const
{
    TDesignGrid *grid = WorkGrid();
    TSheet *work = grid->Sheet();
    if (!work || !Model)
        return {};
    const auto entry = [&](TSBColumn f, int row) {
        QString text;
        work->GetEditText(Columns[f], row, text, true);
        return text.trimmed();
    };
    const auto shown = [&](TSBColumn f, int row, int index) {
        const TCellObj *cell = work->StoredCell(Columns[f], row);
        return cell ? cell->DisplayText(index).trimmed() : QString();
    };
    const bool code = Columns[scCode] >= 0, per = Columns[scPer] >= 0,
               prices = Columns[scTanka] >= 0;
    TCSVList head;
    head.SetAlwaysQuote(true);
    head << u"レベル"_s;
    if (code)
        head << u"コード"_s;
    head << u"名称"_s << u"規格"_s << u"単位"_s;
    if (per)
        head << u"前回単位数量"_s << u"今回単位数量"_s;
    head << u"前回数量"_s << u"前回設計数量"_s << u"今回数量"_s << u"今回設計数量"_s;
    if (prices)
        head << u"前回単価"_s << u"今回単価"_s << u"前回金額"_s << u"今回金額"_s;
    head << u"摘要"_s;
    QStringList lines;
    const TGridSelection *rows = const_cast<TDesignGrid *>(grid)->GetSelectedRows();
    for (int i = 0; i < rows->GetCount(); ++i) {
        const int row = rows->GetItem(i);
        const int index = DataRow(row);
        if (index < 0)
            continue;
        TCSVList line;
        line.SetAlwaysQuote(true);
        line << QString::number(Model->Rows()[size_t(index)].Obj->SbTyp);
        if (code)
            line << entry(scCode, row);
        line << entry(scName, row) << entry(scKika, row) << entry(scTani, row);
        if (per)
            line << shown(scPer, row, 1) << shown(scPer, row, 0);
        line << shown(scZenkNum, row, 0) << shown(scZenkPlanNum, row, 0) << shown(scKonkNum, row, 0)
             << shown(scKonkPlanNum, row, 0);
        if (prices)
            line << shown(scTanka, row, 1) << shown(scTanka, row, 0) << shown(scKingaku, row, 1)
                 << shown(scKingaku, row, 0);
        line << entry(scTekiyo, row);
        lines << line.GetCSVText();
    }
    if (lines.isEmpty())
        return {};
    lines.prepend(head.GetCSVText());
    return lines.join(u"\r\n"_s);
}

void TFrmSethubi::MICopyClick()
{
    TDesignGrid *grid = WorkGrid();
    if (!grid->Sheet() || !grid->HasSelectedRows()) {
        TFrmDesign::MICopyClick();
        return;
    }
    QGuiApplication::clipboard()->setText(SelectedRowsText());
}

} // namespace zq::costsheet
