/*
 * Lists the items of one work class with their standard volumes and lets the user edit, clear and
 * save them. List holds the data; the grid and the tree pane are rebuilt from it by LoadData, and
 * body row n stands for List.Rows[n - FirstRow()]. Typed text goes through List.SetValue and is
 * then shown again from List, so the grid follows the data and not the other way round.
 * SetupSummary must run first: it builds the sheet and finds the design's work class. Edits stay
 * in List until SaveData.
 */
#include "summaries/ui/FrmTnkEdit.h"

#include "controls/ui/ControlsResources.h"
#include "database/DbZQ.h"
#include "foundation/CommandGuard.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/MessageService.h"
#include "foundation/ZQRegistry.h"
#include "mainwindow/MainWork.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/SheetStart.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "summaries/SumPaneHead.h"
#include "summaries/SumX.h"
#include "summaries/ui/FrmTnSel.h"
#include "summaries/ui/TreePane.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScopeGuard>

namespace zq {

namespace {

using namespace CellCode;
constexpr int kStandardVolumeSheetKind = 0xf07000;

class TBusyCursor
{
public:
    // Override cursors stack in Qt, so each object takes back just the one it set, also when an
    // exception leaves the block.
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// The value as the column shows it, three decimals. The column takes text, so that what was typed
// reaches the check unchanged (a number cell would have turned nonsense into a blank).
QString Shown(const QString &value)
{
    return FormatRoundValue(1, 3, 0, StrToFloatSafe(value), QStringLiteral("#,##0"), 0);
}

std::optional<QString> ChooseInDialog(TFrmTnkEdit &form, TDbZQ &db)
{
    TFrmTnSel dialog(&form);
    dialog.LoadList(db);
    // Closing the dialog in another way than by accepting gives no value, which differs from a
    // chosen code that is empty.
    if (dialog.ShowModalForm() != QDialog::Accepted)
        return std::nullopt;
    return dialog.ChosenCode;
}

} // namespace

TFrmTnkEdit::TFrmTnkEdit(TDbZQ &db, QWidget *owner)
    : TFrmPaneSummary(db, kStandardVolumeSheetKind, QStringLiteral("標準施工量一覧表"),
                      QStringLiteral("TNKEDIT"), owner)
{
    setObjectName(QStringLiteral("FrmTnkEdit"));
    m_printOut =
        std::make_unique<TPaneSummaryPrintOut>(this, [this](int first, int last, const QString &) {
            // Built anew at each call, so a title changed in the settings shows on the next print.
            TPaneHeadPrint head = DesignPrintHead(first, last, true, true, true);
            head.Title = GlobalSettings.UTNKCalcName ? GlobalSettings.UTNKCalcNameBuf
                                                     : QStringLiteral("標準施工量一覧表");
            return head;
        });
    FPrintOut = m_printOut.get();
    // Held as a replaceable function, so a caller can supply the choice without opening the
    // dialog.
    ChooseClass = [this] { return ChooseInDialog(*this, m_db); };

    MIFileOpen = new QAction(ControlsIcon(QStringLiteral("file-open")),
                             QStringLiteral("工事区分選択(&O)..."), this);
    MIFileOpen->setObjectName(QStringLiteral("MIFileOpen"));
    MIFile->insertAction(MIFile->actions().value(0), MIFileOpen);
    // After the insertion above, the menu's former first item is at index 1, so the separator
    // falls between it and the new item.
    MIFile->insertSeparator(MIFile->actions().value(1));
    connect(MIFileOpen, &QAction::triggered, this, [this] { MIFileOpenClick(); });
    MIEditTnkClear = new QAction(ControlsIcon(QStringLiteral("delete")),
                                 QStringLiteral("標準施工量のクリア(&N)"), this);
    MIEditTnkClear->setObjectName(QStringLiteral("MIEditTnkClear"));
    MIEdit->insertAction(Pane->MIEditFind, MIEditTnkClear);
    MIEdit->insertSeparator(Pane->MIEditFind);
    PMEditTnkClear = AddPopupMirror(MIEditTnkClear);
    connect(MIEditTnkClear, &QAction::triggered, this, [this] { MIEditTnkClearClick(); });
    // A jump lands on the row's value, the one cell to type in.
    connect(Pane, &TTreePane::JumpRequested, this, [this](TVstNode *) {
        // Only the column changes; the row the jump has reached is kept.
        if (WorkGrid()->Sheet())
            WorkGrid()->GotoCell(kColValue, WorkGrid()->Row());
    });
}

TFrmTnkEdit::~TFrmTnkEdit() = default;

TSheet *TFrmTnkEdit::Work() const
{
    return WorkGrid()->Sheet();
}

int TFrmTnkEdit::RowIndex(int row) const
{
    // With FirstRow() at 3, row 5 gives index 2. The blank row shown for an empty list gives -1,
    // since index 0 is not below a size of 0.
    const int i = row - FirstRow();
    return Work() && i >= 0 && i < int(List.Rows.size()) ? i : -1;
}

void TFrmTnkEdit::SetupSummary()
{
    SetupSheet();
    TBusyCursor busy;
    DesignBook->Clear();
    BuildSheet();
    // Sets List.WorkClass, which LoadData passes on, so it has to come first.
    List.Start(m_db);
    LoadData();
    StoreBaseLayout();
    SetTitle();
    // Comes last, so that filling the sheet does not count as an edit.
    SetModified(false);
}

void TFrmTnkEdit::BuildSheet()
{
    // The value column takes text (see Shown).
    TSheet &work = TFrmPaneSummary::BuildSheet({{u"工　種", 20, HaLeft, DtText},
                                                {u"種　別", 20, HaLeft, DtText},
                                                {u"細　別", 20, HaLeft, DtText},
                                                {u"単位", 8, HaCenter, DtText},
                                                {u"標準施工量", 20, HaRight, DtText}},
                                               10, TSheetOptions(tsRowsSelect | tsAutoRowsInsert));
    for (int c = kColKosy; c <= kColValue; ++c) {
        TListObj *rec = work.GetColRecord(c, 1);
        rec->Selectable = 0;
        // Only the three name columns take the input length of 30 and wrap at 20; unit and value
        // keep their defaults.
        if (c <= kColSaib) {
            rec->DefCell->InputLength = 30;
            rec->DefCell->WrapWidth = 20;
        }
    }
}

void TFrmTnkEdit::LoadData()
{
    TSheet *work = Work();
    if (!work)
        return;
    List.Load(m_db, List.WorkClass);
    // Calculation is off while the cells are filled. The guard turns it on again, recalculates
    // once and refreshes the grids, even when the filling throws.
    work->AutoCalc = 0;
    const auto restore = qScopeGuard([&] {
        work->AutoCalc = 1;
        DesignBook->Recalculate();
        DesignBook->UpdateGrids(7);
    });
    const int first = work->FirstDataRow();
    // At least one body row remains: with the first data row at 3, four items give 6 rows and an
    // empty list gives 3.
    work->SetRowCount(first - 1 + std::max<int>(1, int(List.Rows.size())));
    // Blanks the first body row, which would otherwise keep old texts when the new list is empty.
    for (int c = kColKosy; c <= kColValue; ++c)
        work->SetCellValue(c, first, false, false, QString(), 0);
    ClearPaneNodes();
    // parents[n] is the node under which an item of level n + 1 goes. It starts as the class node
    // at every index, or as null when the class has no name.
    std::array<TVstNode *, 5> parents{};
    if (!List.ClassName.isEmpty()) {
        auto top = NewTrObj(1);
        top->TrNam = List.ClassName;
        top->TrCode = List.WorkClass;
        parents.fill(AddPaneNode(nullptr, std::move(top)));
    }
    for (size_t i = 0; i < List.Rows.size(); ++i) {
        const summaries::TTnkRow &r = List.Rows[i];
        const int row = first + int(i);
        work->GetRowRecord(row, 1)->Size = 36;
        for (int c = kColKosy; c <= kColValue; ++c)
            work->SetCellValue(c, row, false, false, QString(), 0);
        // The level picks the name column: level 2 gives column 1, level 3 column 2 and level 4
        // column 3. Other levels are clamped into that range.
        work->SetCellValue(kColKosy + std::clamp(r.Level, 2, 4) - 2, row, false, false, r.Name, 0);
        work->SetCellValue(kColUnit, row, false, false, r.Unit, 0);
        // Rows that take no volume are locked, and their value cell stays blank.
        work->CellForWrite(kColValue, row)->Protect = r.Editable() ? 0 : PrAll;
        if (r.Editable())
            work->SetCellValue(kColValue, row, false, false, Shown(r.Value), 0);
        auto record = NewTrObj(qint16(r.Level));
        record->TrNo = r.TreeNo;
        record->TrNam = r.Name;
        record->TrTani = r.Unit;
        record->TrCode = r.Code;
        const size_t level = size_t(std::clamp(r.Level, 2, 4));
        TVstNode *node = AddPaneNode(parents[level - 1], std::move(record));
        // The new node also replaces the deeper entries, so a later item cannot land under an
        // earlier branch. After a level 2 item, a level 4 item without a level 3 between them goes
        // under that level 2 node.
        for (size_t deeper = level; deeper < parents.size(); ++deeper)
            parents[deeper] = node;
        // Added once per row, so RowNodes keeps the order of the body rows.
        RowNodes.push_back(node);
    }
    FinishPane();
}

void TFrmTnkEdit::SaveData()
{
    List.Save(m_db);
    m_db.Modified = true;
    TFrmDesign::SaveData();
}

void TFrmTnkEdit::SetMenus()
{
    TFrmPaneSummary::SetMenus();
    // The clear command acts on the value column, so it is enabled only while the cursor is there.
    // The popup copies are updated after this.
    MIEditTnkClear->setEnabled(WorkGrid()->Col() == kColValue);
    MirrorPopupItems();
}

void TFrmTnkEdit::DesignBookSetEditText(TDesignGrid *grid, int col, int row)
{
    TFrmDesign::DesignBookSetEditText(grid, col, row);
    // Nothing is read while the cell editor is still open; the text is taken once editing has
    // ended.
    if (!grid || grid != WorkGrid() || grid->EditorMode() || col != kColValue)
        return;
    const int i = RowIndex(row);
    if (i < 0 || !List.Rows[size_t(i)].Editable())
        return;
    const QString typed = Work()->GetCell(col, row, 0)->Texts[0];
    try {
        // SetValue throws on text it does not accept. The warning is shown, and List keeps its
        // earlier value for the line below to show again.
        List.SetValue(i, typed);
    } catch (const EZQError &error) {
        ShowWarning(error.Message());
    }
    // The cell shows what will be stored: the value read, or the one kept.
    Work()->SetCellValue(col, row, false, false, Shown(List.Rows[size_t(i)].Value), 0);
    grid->update();
}

void TFrmTnkEdit::MIEditTnkClearClick()
{
    TDesignGrid *grid = WorkGrid();
    if (!Work() || grid->Col() != kColValue)
        return;
    // The question names the column by its heading, read from the sheet's row 1.
    const QString heading = Work()->GetCell(kColValue, 1, 0)->Texts[0].trimmed();
    if (AskYesNoCancel(heading + QStringLiteral("をクリアしてもよろしいですか")) != MsgAnswer::Yes)
        return;
    {
        TBusyCursor busy;
        List.Clear();
        // Only editable rows are rewritten, so the locked ones stay blank instead of showing a
        // value.
        for (size_t i = 0; i < List.Rows.size(); ++i)
            if (List.Rows[i].Editable())
                Work()->SetCellValue(kColValue, FirstRow() + int(i), false, false,
                                     Shown(List.Rows[i].Value), 0);
        DesignBook->UpdateGrids(7);
    }
    SetModified(true);
}

void TFrmTnkEdit::MIFileOpenClick()
{
    if (IsModified()) {
        switch (AskYesNoCancel(QStringLiteral("データは更新されています。保存しますか？"))) {
        case MsgAnswer::Cancel:
            return;
        case MsgAnswer::Yes: {
            TBusyCursor busy;
            SaveData();
            break;
        }
        // Declining to save goes on with the edits still in List; they are lost only when LoadData
        // reads the chosen class.
        default:
            break;
        }
    }
    const std::optional<QString> chosen = ChooseClass ? ChooseClass() : std::nullopt;
    if (!chosen)
        return; // the edits kept stay marked: closing still asks
    {
        TBusyCursor busy;
        // Must be set before LoadData, which reads the rows of List.WorkClass.
        List.WorkClass = *chosen;
        LoadData();
    }
    SetModified(false);
}

void ShowStandardVolumes(TDbZQ &db, QWidget *owner)
{
    TFrmTnkEdit form(db, owner);
    form.SetupSummary();
    form.ShowModalOver(owner);
}

} // namespace zq
