/*
 * Runs a modal grid over the lines held by a TUkEditModel, and it is the model, not the sheet,
 * that gets saved. Setup has to come before Execute: it loads the model and lays the sheet from
 * it. Typed text goes into the model one cell at a time, while TextsChanged compares the whole
 * sheet with the model; the class and attachment commands change the row object first and then
 * rewrite its sheet row. These paths end in Changed, which enables saving and sets the flag that
 * Execute turns into its result.
 */
#include "summaries/quantityclasses/ui/FrmUkEdit.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmVersion.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "foundation/Colors.h"
#include "foundation/CommandGuard.h"
#include "foundation/IniFile.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/ZQResource.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FrmDesign.h"
#include "summaries/quantityclasses/SkSheet.h"
#include "summaries/quantityclasses/ui/FrmBeSel.h"
#include "summaries/quantityclasses/ui/FrmSkE.h"
#include "summaries/quantityclasses/ui/FrmSkN1.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace zq {

namespace {

// An empty caption adds no label, so the value panel stands alone in the row, as PnlPer does. The
// stretch values share out the width: 3, 3 and 1 give the item and the specification three times
// the share of PnlPer.
QLabel *Panel(QWidget *parent, QHBoxLayout *row, const QString &caption, const char *name,
              int stretch)
{
    if (!caption.isEmpty())
        row->addWidget(new QLabel(caption, parent));
    QLabel *value = ValuePanel(parent, name);
    row->addWidget(value, stretch);
    return value;
}

} // namespace

TFrmUkEdit::TFrmUkEdit(TDbZQ &db, QWidget *owner)
    : TClassTableForm(owner)
    , m_db(db)
{
    setObjectName(QStringLiteral("FrmUkEdit"));
    setWindowTitle(QStringLiteral("内訳書数量表"));
    QVBoxLayout *layout = Frame;
    auto *head = new QHBoxLayout;
    PnlName = Panel(this, head, QStringLiteral("項目"), "PnlName", 3);
    PnlSpec = Panel(this, head, QStringLiteral("規格"), "PnlSpec", 3);
    PnlPer = Panel(this, head, QString(), "PnlPer", 1);
    layout->addLayout(head);
    layout->addWidget(DesignBook, 1);
    AddStatusBar();

    AddFileMenu();
    MIExcel->setVisible(false); // the tool button stays
    MIEdit = MenuBar->addMenu(QStringLiteral("編集(&E)"));
    AddEditItems(MIEdit);
    MIEdit->addSeparator();
    MIClass = MIEdit->addMenu(ControlsIcon(QStringLiteral("master-reference")),
                              QStringLiteral("数量区分"));
    MIClassSelect = Item(MIClass, "MIClassSelect", "選択", "master-reference");
    MIClassClear = Item(MIClass, "MIClassClear", "クリア", "delete");
    MIAttach = MIEdit->addMenu(ControlsIcon(QStringLiteral("link")), QStringLiteral("別紙"));
    MIAttach->setObjectName(QStringLiteral("MIAttach"));
    const struct
    {
        const char *name, *caption, *icon;
        int mode;
    } attach[] = {{"MIAttachNew", "新規作成＋接続", "file-new", bsmCreate},
                  {"MIAttachEdit", "編集", "sheet-edit", bsmEdit},
                  {"MIAttachConnect", "接続", "link", bsmConnect},
                  {"MIAttachCut", "切断", "cut", bsmDisconnect},
                  {"MIAttachDelete", "削除", "delete", bsmDelete}};
    // The mode is copied into the handler because the attach table is a local of the constructor
    // and is gone by the time an item is clicked.
    for (const auto &a : attach)
        connect(Item(MIAttach, a.name, a.caption, a.icon), &QAction::triggered, this,
                [this, mode = a.mode] { Guarded([this, mode] { AttachedSheetCommand(mode); }); });
    AddViewMenu();
    AddToolAndHelpMenus(QStringLiteral("UKEDIT"));
    for (QAction *a : {MISave, MIExcel, MICut, MICopy, MIPaste, MIHelp})
        ToolBar->addAction(a);

    connect(MISave, &QAction::triggered, this, [this] { Guarded([this] { SaveTable(); }); });
    connect(MIExcel, &QAction::triggered, this,
            [this] { Guarded([this] { ExportTable(QStringLiteral("内訳数量表")); }); });
    connect(MIClassSelect, &QAction::triggered, this,
            [this] { Guarded([this] { MIClassSelectClick(); }); });
    connect(MIClassClear, &QAction::triggered, this,
            [this] { Guarded([this] { MIClassClearClick(); }); });
    connect(MIEdit, &QMenu::aboutToShow, this, &TFrmUkEdit::UpdateEditMenu);
    // The grid's popup is made from the edit menu itself and is given the same UpdateEditMenu, so
    // both offer the class and attachment items under one rule.
    AddGridPopup(
        MIEdit, [this] { UpdateEditMenu(); }, true);
    // Takes a single typed cell. Rows without a line, for which RowAt gives null, are passed over
    // and do not mark the table as changed.
    connect(DesignBook, &TDesignSpred::OnSetEditText, this,
            [this](TDesignGrid *, int col, int row, const QString &value, bool &) {
                if (TUkRowObj *r = m_model->RowAt(row)) {
                    m_model->CellEdited(*r, col, value);
                    Changed();
                }
            });
    // A double click on one of the class columns opens the class selection, and one on the
    // attachment column opens the attached sheets in edit mode. Other columns do nothing here.
    connect(Grid(), &TDesignGrid::OnDblClick, this, [this] {
        const int col = Grid()->Col();
        if (col >= ukcClass1 && col <= ukcClass3)
            Guarded([this] { MIClassSelectClick(); });
        else if (col == ukcAttach)
            Guarded([this] { AttachedSheetCommand(bsmEdit); });
    });
    resize(1100, 560);
}

TFrmUkEdit::~TFrmUkEdit() = default;

// Can be called again for another summary row: the model is replaced, the book is cleared and the
// changed flag starts over. The sheet is laid only after Load, since its rows come from the model.
void TFrmUkEdit::Setup(TSkParm &parm, TSkRowObj &summary)
{
    ApplyClassPalette();
    const int32_t panel = int32_t(GetSRKBColorBackOnlyDisplay(false));
    for (QLabel *label : {PnlName, PnlSpec}) {
        QPalette p = label->palette();
        p.setColor(QPalette::Window, PaletteColor(panel));
        label->setPalette(p);
        // A QLabel does not paint its own background by default, so the palette colour would not
        // show without this.
        label->setAutoFillBackground(true);
    }
    m_changedFlag = false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, also when Load throws.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    m_model = std::make_unique<TUkEditModel>(m_db, parm, summary);
    m_model->Load();
    DesignBook->Clear();
    DesignBook->NewSheet(QStringLiteral("内訳数量表"), 0, ukcColCount, 30, 1, 1, 0, 0);
    LayUkEditSheet(*Grid()->Sheet(), *m_model);
    Grid()->SetASelectAll(false);
    Grid()->SetAEnterCursor(CursorRight);
    DesignBook->SetDesignMode(false);
    // With no lines to edit the grid is locked, so nothing can be typed that has no row object to
    // go to.
    Grid()->SetReadOnly(m_model->TableEmpty);
    DesignBook->UpdateGrids(7);
    PnlName->setText(summary.Cell(skcItem));
    PnlSpec->setText(summary.Cell(skcSpec));
    PnlPer->setText(m_model->HeadLabel);
    // Comes last, so that the window opens with saving disabled whatever the filling above set
    // off.
    SetSaveEnabled(false);
}

// The result comes from m_changedFlag, not from how the window was closed. Only Setup clears that
// flag; SaveTable leaves it set, so a caller still learns of changes already saved.
int TFrmUkEdit::Execute(QWidget *owner)
{
    m_placementLoaded = LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true);
    if (!m_placementLoaded)
        CenterOnControl(owner);
    ShowModalForm();
    return m_changedFlag ? QDialog::Accepted : QDialog::Rejected;
}

void TFrmUkEdit::showEvent(QShowEvent *event)
{
    TClassTableForm::showEvent(event);
    Grid()->setFocus();
    // Starts on the first cell past the fixed columns and rows.
    Grid()->GotoCell(Grid()->GetFixedCols() + 1, Grid()->GetFixedRows() + 1);
}

void TFrmUkEdit::Closing()
{
    // Uses the same root and key that Execute loads from; the two must stay alike or the stored
    // placement is not found again.
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
}

// Returns false when the model raises EZQError: the message is shown and saving stays enabled for
// another try. Other exceptions go on to the caller.
bool TFrmUkEdit::SaveTable()
{
    // Text still in the open cell editor has to reach the model before Save reads it.
    Grid()->CommitPendingEdit();
    try {
        m_model->Save();
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return false;
    }
    SetSaveEnabled(false);
    return true;
}

// Brings the model into line with the sheet after several texts changed at once. Only cells stored
// in the sheet whose text differs from the row object's are passed to CellEdited, so untouched
// cells are not handled as edits.
void TFrmUkEdit::TextsChanged()
{
    TSheet &sheet = *Grid()->Sheet();
    for (int row = 2; row <= sheet.GetRowCount(); ++row)
        if (TUkRowObj *r = m_model->RowAt(row))
            for (int c = 1; c <= ukcColCount; ++c)
                if (const TCellObj *cell = sheet.StoredCell(c, row);
                    cell && cell->ValueText(0) != r->Cell(c))
                    m_model->CellEdited(*r, c, cell->ValueText(0));
    Changed();
}

void TFrmUkEdit::Changed()
{
    m_changedFlag = true;
    SetSaveEnabled(true);
    Grid()->viewport()->update();
}

// Null before Setup has made a model and on rows that hold no line; the commands rely on this to
// do nothing there.
TUkRowObj *TFrmUkEdit::CurrentRow() const
{
    return m_model ? m_model->RowAt(Grid()->Row()) : nullptr;
}

// Shows the class submenu only on the class columns of a line and the attachment submenu only on
// its attachment column. A submenu is hidden through its menuAction, which is its entry in the
// parent menu.
void TFrmUkEdit::UpdateEditMenu()
{
    const int col = Grid()->Col();
    const bool line = CurrentRow() != nullptr;
    MIClass->menuAction()->setVisible(line && col >= ukcClass1 && col <= ukcClass3);
    MIAttach->menuAction()->setVisible(line && col == ukcAttach);
}

// The pattern picks the dialog: kPatternGrid opens the list, a pattern known to EntryMember opens
// the entry form, and any other opens nothing. The dialogs work directly on the line's ClassObj.
void TFrmUkEdit::MIClassSelectClick()
{
    TUkRowObj *r = CurrentRow();
    if (!r)
        return;
    // The pattern as the table read it, not looked up again.
    const int pattern = r->ClassObj.Pattern;
    bool ok = false;
    if (pattern == kPatternGrid) {
        // Declared before the dialog, so it is destroyed after it: the dialog owns the master that
        // was made with this tool.
        TDbTblTool tool(&m_db);
        tool.SetWorkNo(m_db.WorkId());
        TFrmUkN1 dialog(this);
        dialog.Setup(r->ClassObj, m_model->MasterOf(tool, *r), m_model->MasterDate);
        ok = dialog.Execute(this) == QDialog::Accepted;
    } else if (const TEntryMember *member = EntryMember(true, pattern)) {
        TDbTblTool tool(&m_db);
        tool.SetWorkNo(m_db.WorkId());
        TFrmSkE dialog(*member, this);
        dialog.Setup(r->ClassObj, m_model->MasterOf(tool, *r), m_model->MasterDate);
        ok = dialog.Execute(this) == QDialog::Accepted;
    }
    if (ok) {
        // The dialog has already written the class, so the model follows up first and the sheet
        // row is then written from the finished row object.
        m_model->ClassTaken(*r);
        WriteUkEditRow(*Grid()->Sheet(), Grid()->Row(), *r);
        Changed();
    }
    Grid()->viewport()->update();
}

// RunBeSel works on the line's own attachment list and reports the sheets it touched in changed.
// After OK those sheets are applied first, then the model takes over the new attachments, and only
// then is the row shown again.
void TFrmUkEdit::AttachedSheetCommand(int mode)
{
    TUkRowObj *r = CurrentRow();
    if (!r)
        return;
    QStringList changed;
    // Every update, a deletion's too, only after OK.
    if (RunBeSel(m_db, nullptr, m_model->Summary(), m_model->Parm(), mode, r->ClassObj.Attachments,
                 changed, this)) {
        ApplyChangedSheets(m_db, m_model->Parm(), Grid()->Row(), mode, changed);
        m_model->AttachmentsChanged(*r);
        WriteUkEditRow(*Grid()->Sheet(), Grid()->Row(), *r);
        Changed();
    }
    // Runs after a cancel as well as after OK.
    ApplyClassPalette();
    Grid()->viewport()->update();
}

// Without a line the question is not asked at all, and any answer but Yes leaves the class as it
// is.
void TFrmUkEdit::MIClassClearClick()
{
    TUkRowObj *r = CurrentRow();
    if (!r || Messages().Show(MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
                              QStringLiteral("数量区分をクリアします。\r\nよろしいですか？"),
                              MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
        return;
    m_model->ClearClass(*r);
    WriteUkEditRow(*Grid()->Sheet(), Grid()->Row(), *r);
    Changed();
}

} // namespace zq
