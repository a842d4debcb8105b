/*
 * Base of dialogs that assign a source to each target item in a three-column sheet: source, mark,
 * target. PrepareBook builds the sheet and then calls FillRows, which also runs whenever a radio
 * button is clicked. ShowRows writes a list of rows into the sheet, after first collecting what
 * the user has picked so far into m_chosen, keyed by Item. CurrentRows reads the picks back from
 * the sheet. Sheet rows and m_rows are matched by position alone, so both must keep the same order
 * and count.
 */
#include "FrmCopyWizBase.h"

#include "foundation/Colors.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace zq {

TFrmCopyWizBase::TFrmCopyWizBase(QWidget *owner, const QString &name, const QString &caption,
                                 const QString &group)
    : TFormEx(owner)
{
    setObjectName(name);
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *box = new QGroupBox(group, this);
    m_group = new QVBoxLayout(box);
    DesignBook = new TDesignSpred(box);
    DesignBook->setObjectName(QStringLiteral("DesignBook"));
    m_group->addWidget(DesignBook, 1);
    layout->addWidget(box, 1);
    auto *bottom = new QHBoxLayout;
    rdoSelectPart = new QRadioButton(QStringLiteral("選択のみを表示"), this);
    rdoSelectAll = new QRadioButton(QStringLiteral("全体を表示"), this);
    rdoSelectAll->setChecked(true);
    BtnOK = new QPushButton(QStringLiteral("実　行"), this);
    BtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    for (QPushButton *b : {BtnOK, BtnCancel})
        b->setAutoDefault(false);
    bottom->addWidget(rdoSelectPart);
    bottom->addWidget(rdoSelectAll);
    bottom->addStretch();
    bottom->addWidget(BtnOK);
    bottom->addWidget(BtnCancel);
    layout->addLayout(bottom);
    // The clicked signal comes from the user's click and not from setChecked, so code that
    // switches the view itself must also call FillRows.
    for (QRadioButton *radio : {rdoSelectPart, rdoSelectAll})
        connect(radio, &QRadioButton::clicked, this, [this] {
            // Cell editing ends before the rows beneath the editor are replaced.
            DesignBook->WorkGrid()->SetEditorMode(false);
            FillRows();
        });
    // OK does not accept the dialog by itself; closing it is left to BtnOKClick.
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(800, 480);
}

TFrmCopyWizBase::~TFrmCopyWizBase()
{
    // The grid takes its cell controls down while the dialog around it is still whole.
    delete DesignBook;
}

bool TFrmCopyWizBase::SelectedOnly() const
{
    return rdoSelectPart->isChecked();
}

// The order matters: the old contents are cleared, the sheet is built, and only then can FillRows
// put rows into it. Design mode is switched off last, once the layout is complete.
void TFrmCopyWizBase::PrepareBook(const QString &sheetName, const std::array<QString, 3> &headers)
{
    DesignBook->SetPaletteColor(41, 0xF0F0F0, QStringLiteral("システム色：ボタンの色"));
    DesignBook->SetPaletteColor(42, 255, QStringLiteral("システム色：エラー"));
    DesignBook->SetPaletteColor(44, int32_t(GetColorBackOnlyDisplay(false)),
                                QStringLiteral("システム色：入力不可"));
    SetMouseCursor(this, Qt::WaitCursor);
    // The guard puts the arrow cursor back on every way out, also when building or filling throws.
    const auto restore = qScopeGuard([this] { SetMouseCursor(this, Qt::ArrowCursor); });
    DesignBook->Clear();
    BuildSheet(sheetName, headers);
    FillRows();
    DesignBook->SetDesignMode(false);
}

void TFrmCopyWizBase::BuildSheet(const QString &sheetName, const std::array<QString, 3> &headers)
{
    DesignBook->NewSheet(sheetName, 0, 3, 2, 0, 1, 0, 0);
    DesignBook->SetRowsNoBarVisible(true);
    DesignBook->SetColsNoBarVisible(true);
    DesignBook->SetTabSheetVisible(false);
    TDesignGrid *grid = DesignBook->WorkGrid();
    TSheet *sheet = grid->Sheet();
    sheet->PaperOrient = 2;
    // The mask clears just these five options and keeps the rest. Rows must not be added by the
    // grid, as CurrentRows would not know them.
    sheet->Options &= TSheetOptions(
        ~(tsColsSelect | tsRowsSelect | tsRangeSelect | tsMultiSelect | tsAutoRowsInsert));
    grid->SetASelectAll(false);
    sheet->CursorDir = 1;
    // Only the source column has no protection and can be edited; mark and target are for display.
    // Sheet columns count from 1, hence the c - 1 when reading this table.
    const struct
    {
        double width;
        uint8_t protect;
        uint8_t align;
    } cols[] = {{40, 0, CellCode::HaLeft},
                {4, CellCode::PrAll, CellCode::HaCenter},
                {40, CellCode::PrAll, CellCode::HaLeft}};
    for (int c = 1; c <= 3; ++c) {
        sheet->GetColMethod(c)->SetListSize(0, cols[c - 1].width);
        TCellObj *def = sheet->GetColRecord(c, 1)->DefCell.get();
        def->DataType = CellCode::DtText;
        def->Protect = cols[c - 1].protect;
        def->HAlign = cols[c - 1].align;
    }
    sheet->GetRowMethod(1)->SetListSize(1, 18);
    sheet->GetRowMethod(2)->SetListSize(1, 18);
    for (int c = 1; c <= 3; ++c) {
        TCellObj *cell = sheet->CellForWrite(c, 1);
        cell->HAlign = CellCode::HaCenter;
        cell->VAlign = CellCode::VaCenter;
        sheet->SetEntryText(c, 1, headers[size_t(c - 1)], true);
    }
    TCellObj *template1 = sheet->CellForWrite(1, 2);
    template1->VAlign = CellCode::VaBottom;
    template1->InputType = CellCode::ItDropList;
}

void TFrmCopyWizBase::ShowRows(const std::vector<TCopyWizEntry> &entries,
                               std::vector<TCopyWizRow> rows)
{
    // Another view builds the rows again: what the user chose stays, also for a row hidden
    // meanwhile.
    const std::vector<TCopyWizRow> shown = CurrentRows();
    // m_rows still holds what was last written, so a difference is a choice made by the user. If A
    // was written and the sheet now shows B, B is stored for that Item. Choosing A again later
    // differs from B and replaces it.
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].Source != m_rows[i].Source)
            m_chosen[shown[i].Item] = shown[i].Source;
    // A stored choice wins over the source the caller supplies, and it stays in m_chosen while its
    // row is not shown.
    for (TCopyWizRow &row : rows)
        if (const auto chosen = m_chosen.find(row.Item); chosen != m_chosen.end())
            row.Source = chosen->second;
    // The old rows may be replaced only now, after the comparison above has used them.
    m_rows = std::move(rows);
    TDesignGrid *grid = DesignBook->WorkGrid();
    TSheet *sheet = grid->Sheet();
    grid->setUpdatesEnabled(false);
    const auto unlock = qScopeGuard([grid] { grid->setUpdatesEnabled(true); });
    // There is one drop-down list for the whole grid, so it is refilled once and not per row.
    QComboBox *drop = grid->GetDropList();
    drop->clear();
    drop->setMaxVisibleItems(10);
    for (const TCopyWizEntry &entry : entries)
        drop->addItem(entry.Text);
    const int first = sheet->GetFixedRows() + 1;
    // At least one row is kept below the fixed ones at this point. With one fixed row, five
    // entries give 6 rows and none gives 2; the empty case is cut back to the fixed rows after the
    // loop.
    sheet->SetRowCount(first + std::max(int(m_rows.size()), 1) - 1);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const int row = first + int(i);
        // Every row is laid out like the template row: 18 points, texts at the bottom, the
        // source cell a drop-down.
        sheet->GetRowMethod(row)->SetListSize(1, 18);
        for (int c = 1; c <= 3; ++c)
            sheet->CellForWrite(c, row)->VAlign = CellCode::VaBottom;
        sheet->CellForWrite(1, row)->InputType = CellCode::ItDropList;
        sheet->SetEntryText(1, row, m_rows[i].Source, true);
        sheet->SetEntryText(2, row, m_rows[i].Mark, true);
        sheet->SetEntryText(3, row, m_rows[i].Target, true);
    }
    if (m_rows.empty())
        sheet->SetRowCount(sheet->GetFixedRows());
    DesignBook->UpdateGrids(7);
    if (!m_rows.empty())
        drop->setCurrentText(m_rows.front().Source);
    grid->viewport()->update();
}

// Starts from a copy of m_rows, so Item, Mark and Target come from there and only Source is read
// from the sheet. Before the first ShowRows the result is empty, but the sheet must already exist
// because its fixed rows are counted.
std::vector<TCopyWizRow> TFrmCopyWizBase::CurrentRows() const
{
    std::vector<TCopyWizRow> rows = m_rows;
    TSheet *sheet = DesignBook->WorkGrid()->Sheet();
    const int first = sheet->GetFixedRows() + 1;
    for (size_t i = 0; i < rows.size(); ++i)
        sheet->GetEditText(1, first + int(i), rows[i].Source, true);
    return rows;
}

int TFrmCopyWizBase::Execute(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmCopyWizBase::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    TDesignGrid *grid = DesignBook->WorkGrid();
    // With no sheet, or only the fixed rows, there is no cell to go to. Otherwise the cursor
    // starts on the first source cell, ready for a choice.
    if (grid->Sheet() && grid->Sheet()->GetRowCount() > grid->GetFixedRows())
        grid->GotoCell(grid->GetFixedCols() + 1, grid->GetFixedRows() + 1);
    grid->setFocus();
}

void TFrmCopyWizBase::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on to the next control instead of pressing a button.
    if (FocusNextOnEnter(event))
        return;
    TFormEx::keyPressEvent(event);
}

} // namespace zq
