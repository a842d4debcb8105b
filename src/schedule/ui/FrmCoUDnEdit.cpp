/*
 * Shows a worksheet of usage days inside the general design form and ties it to the schedule
 * document. Setup builds the sheet into the work and foot grids through m_usage, then LoadData
 * fills it from the editor core. Finished cell edits go to m_usage, and SaveData writes them to
 * the core's document. The overrides call the base form first, except SaveData, which stores the
 * usage before the base saves.
 */
#include "schedule/ui/FrmCoUDnEdit.h"

#include "foundation/Colors.h"
#include "foundation/CommandGuard.h"
#include "foundation/Graphics.h"
#include "foundation/IniFile.h"
#include "foundation/MessageService.h"
#include "foundation/ui/WindowUtil.h"
#include "schedule/editor/CoEditCore.h"
#include "schedule/ui/CoDialogParts.h"
#include "schedule/ui/FrmCoEditBase.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QToolBar>

namespace zq {

TFrmCoUDnEdit::TFrmCoUDnEdit(QWidget *owner)
    : TFrmDesign(owner)
{
    setObjectName(QStringLiteral("FrmCoUDnEdit"));
    // A ticked rental box shows its tick where its control is not up.
    connect(DesignBook, &TDesignSpred::OnDrawCell, this,
            [this](TDesignGrid *grid, QPainter *painter, int col, int row, const QRect &rect,
                   TGridDrawState) {
                if (col != coudn::kColRent || !m_usage.ItemOfRow(row) || grid != WorkGrid() ||
                    (grid->ShownCtrl() && grid->ShownCol() == col && grid->ShownRow() == row))
                    return;
                // The cell text "1" means ticked. The tick's rectangle is one pixel smaller on
                // each side, so a 20 by 20 cell gives it 18 by 18.
                if (grid->Sheet()->GetCell(col, row, 0)->ValueText(0) == u"1")
                    TFrmCoEditBase::DrawTick(*painter, rect.adjusted(1, 1, -1, -1),
                                             ToQColor(GetColorCoNum(false)));
            });
}

// Empties the book while m_usage, which the draw handler reads, still exists; members are
// destroyed after this body.
TFrmCoUDnEdit::~TFrmCoUDnEdit()
{
    DesignBook->Clear();
}

// Core is kept by address and must outlive the form's loading and saving. The sheet has to be
// built before LoadData, which does not fill anything until m_usage.Sheet is set. A null
// SheetHeader gives sheet type 0.
void TFrmCoUDnEdit::Setup(TCoEditCore &Core, TLsObj *SheetHeader)
{
    m_core = &Core;
    TFrmDesign::Setup(nullptr, nullptr, SheetHeader, nullptr, nullptr, nullptr, nullptr);
    setWindowTitle(QStringLiteral("供用日数算出シート"));
    SetScheduleWindowIcon(this);
    // 規定名称種類 … 拡大縮小; 出力区分 … 小数点位置合わせ, then 横位置 … セルの色.
    ShowPropertyItems({1, 3, 6, 9, 10, 11},
                      {22, 12, 13, 16, 15, 17, 18, 19, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    ApplyColors(DesignBook);
    PnlHead->hide();
    TBusyScope busy(this);
    DesignBook->Clear();
    m_usage.Build(*WorkGrid()->Book(), *FootGrid()->Book(), &m_head);
    ShowBuiltBook(SheetHeader ? SheetHeader->LsTyp : 0, false, CursorRight);
    DesignBook->SetTabSheetVisible(false);
    DesignBook->SetDesignMode(false);
    StoreBaseLayout();
    LoadData();
}

// The items are hidden after the base call, so the base cannot show them again within it.
void TFrmCoUDnEdit::SetDesignMode(bool value)
{
    TFrmDesign::SetDesignMode(value);
    // No print or Excel output of its own: the schedule's workbook has a usage sheet.
    for (QAction *item :
         {MIExcel, MIView, MIPrint, MIInsert, MISelectAll, MILsEdit, MIMarume, MIMorlaWeb, PMInsert,
          PMSelectAll, PMLsEdit, PMMarume, TBExcel, TBView, TBPrint, TBInsert})
        if (item)
            item->setVisible(false);
    if (MIEditEntry)
        MIEditEntry->menuAction()->setVisible(false);
    // Cleared as well as hidden, so that the keys do not trigger these commands.
    for (QAction *item : {MISelectAll, MILsEdit, MIMarume, PMSelectAll, PMLsEdit, PMMarume})
        if (item)
            item->setShortcut(QKeySequence());
    // The separator before the output buttons shows only with one of them.
    const QList<QAction *> buttons = ToolBarMenu->actions();
    const qsizetype print = buttons.indexOf(TBPrint);
    // Above 0 covers two cases: -1 when the button is not in the bar, and 0 when nothing stands
    // before it.
    if (print > 0 && buttons[print - 1]->isSeparator())
        buttons[print - 1]->setVisible(TBPrint->isVisible() || TBView->isVisible() ||
                                       TBExcel->isVisible());
}

void TFrmCoUDnEdit::ApplyColors(TDesignSpred *book)
{
    TFrmDesign::ApplyColors(book);
    ApplySchedulePalette(book);
}

// Does nothing of its own until both the core and the built sheet are there. With no items to
// edit, the whole book is disabled.
void TFrmCoUDnEdit::LoadData()
{
    TFrmDesign::LoadData();
    if (!m_core || !m_usage.Sheet)
        return;
    m_usage.Load(*m_core);
    DesignBook->UpdateGrids(7);
    WorkGrid()->UpdateCheckBoxes();
    DesignBook->setEnabled(m_usage.List.Count() > 0);
}

void TFrmCoUDnEdit::SaveData()
{
    if (m_core)
        m_usage.Save(m_core->Doc);
    TFrmDesign::SaveData();
}

// The entry menus are hidden again after the base has set up its menus, and the popup items are
// mirrored last, once those changes are made.
void TFrmCoUDnEdit::SetMenus()
{
    TFrmDesign::SetMenus();
    if (MIEditEntry)
        MIEditEntry->menuAction()->setVisible(false);
    if (PMEditEntry)
        PMEditEntry->menuAction()->setVisible(false);
    MirrorPopupItems();
}

void TFrmCoUDnEdit::MITopicClick()
{
    if (!CommandGuard().Enter())
        return;
    if (!ShowManual(QStringLiteral("COEDIT")))
        ShowInfo(QStringLiteral("マニュアルが見つかりません。"));
}

// While the cell editor is still open nothing is passed on, so m_usage gets the text once editing
// has ended. The whole viewport is repainted after an accepted edit, not just the edited cell.
void TFrmCoUDnEdit::DesignBookSetEditText(TDesignGrid *grid, int col, int row)
{
    TFrmDesign::DesignBookSetEditText(grid, col, row);
    if (grid->EditorMode() || grid != WorkGrid())
        return;
    if (m_usage.Edit(col, row, FEnteredText))
        grid->viewport()->update();
}

} // namespace zq
