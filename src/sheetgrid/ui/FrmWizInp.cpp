/*
 * Lets the user choose a workbook or CSV file, previews its rows and assigns the file's columns to
 * columns of a target sheet. Setup comes first, then Execute asks for the file and LoadFile passes
 * it by type to RunLoad, which fills m_model and has BuildColumnChoices rebuild the preview. The
 * model holds the whole table, the grid only the rows reached by scrolling. Grid row 1 is the
 * mapping row, so grid row r shows model row r - 2, and a deletion has to be made on both sides.
 * After a result of 1 the caller fetches the rows with GetImportLines.
 */
#include "FrmWizInp.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/FrmProgress.h"
#include "controls/ui/VistaDialog.h"
#include "foundation/Colors.h"
#include "foundation/Cp932.h"
#include "foundation/MessageService.h"
#include "foundation/Registry.h"
#include "foundation/SettingsStorage.h"
#include "foundation/TextFile.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/ui/DesignGrid.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QVBoxLayout>

namespace zq {

namespace {

const QString kInpFolder = QStringLiteral("DefExportWizInpFolder");
const QString kInpFilter = QStringLiteral("DefExportWizInpFilter");
// Files larger than this are read with the progress window.
constexpr qint64 kProgressBytes = 1 << 20;

} // namespace

// The preview asks for more file rows when it is scrolled to its last row.
class TFrmWizInp::TPreviewGrid : public TDesignGrid
{
public:
    using TDesignGrid::TDesignGrid;
    std::function<void()> OnNearEnd;

protected:
    void TopLeftChanged() override
    {
        TDesignGrid::TopLeftChanged();
        // With RowCount() at 101 and 20 visible rows, a top row of 80 gives 100 and asks for more,
        // while 79 does not. The callback may be empty, as it is until BuildForm sets it.
        if (OnNearEnd && TopRow() + VisibleRowCount() >= RowCount() - 1)
            OnNearEnd();
    }
};

TFrmWizInp::TFrmWizInp(QWidget *owner)
    : TFormEx(owner)
{
    BuildForm();
}

TFrmWizInp::~TFrmWizInp()
{
    // The grid takes its cell control down while the form around it is still whole.
    delete DesignGrid;
}

void TFrmWizInp::BuildForm()
{
    setObjectName(QStringLiteral("FrmWizInp"));
    setWindowTitle(QStringLiteral("外部ファイルの取り込み　ウィザード"));
    setWindowIcon(ControlsIcon(QStringLiteral("file-open")));
    setMinimumSize(520, 400);
    resize(760, 540);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);

    LblFileName = new QLabel(QStringLiteral("取り込みファイル名"));
    EdtFileName = new QLabel;
    EdtFileName->setObjectName(QStringLiteral("EdtFileName"));
    EdtFileName->setFrameShape(QFrame::Panel);
    EdtFileName->setFrameShadow(QFrame::Sunken);
    EdtFileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    EdtFileName->setMinimumWidth(200);
    // The width of the text is ignored, so a long path cannot force the window wider.
    EdtFileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LblSheet = new QLabel(QStringLiteral("取り込みシート名"));
    CmbSheet = new QComboBox;
    CmbSheet->setObjectName(QStringLiteral("CmbSheet"));
    LblType = new QLabel(QStringLiteral("取り込みデータ形式"));
    CmbList = new QComboBox;
    CmbList->setObjectName(QStringLiteral("CmbList"));
    CmbList->addItems(
        {QStringLiteral("１段"), QStringLiteral("２段（上段）"), QStringLiteral("２段（下段）")});
    // All three labels get the width of the widest one, which lines up the fields behind them.
    const int labelWidth = std::max({LblFileName->sizeHint().width(), LblSheet->sizeHint().width(),
                                     LblType->sizeHint().width()});
    // A field with stretch takes the rest of the line; with 0 it keeps its own width and the free
    // space goes to its right.
    auto row = [labelWidth](QWidget *panel, QLabel *label, QWidget *field, int stretch) {
        auto *h = new QHBoxLayout(panel);
        h->setContentsMargins(0, 0, 0, 0);
        label->setMinimumWidth(labelWidth + 8);
        h->addWidget(label);
        h->addWidget(field, stretch);
        if (stretch == 0)
            h->addStretch(1);
    };
    PnlTop = new QWidget(this);
    PnlTop->setObjectName(QStringLiteral("PnlTop"));
    auto *top = new QVBoxLayout(PnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    auto *filePanel = new QWidget(PnlTop);
    row(filePanel, LblFileName, EdtFileName, 1);
    PnlSheet = new QWidget(PnlTop);
    PnlSheet->setObjectName(QStringLiteral("PnlSheet"));
    CmbSheet->setMinimumContentsLength(28);
    row(PnlSheet, LblSheet, CmbSheet, 0);
    PnlType = new QWidget(PnlTop);
    PnlType->setObjectName(QStringLiteral("PnlType"));
    CmbList->setMinimumContentsLength(10);
    row(PnlType, LblType, CmbList, 0);
    top->addWidget(filePanel);
    top->addWidget(PnlSheet);
    top->addWidget(PnlType);
    layout->addWidget(PnlTop);

    PnlClient = new QWidget(this);
    PnlClient->setObjectName(QStringLiteral("PnlClient"));
    auto *client = new QVBoxLayout(PnlClient);
    client->setContentsMargins(0, 0, 0, 0);
    // The local pointer has the derived type because OnNearEnd is a member of the preview class
    // alone.
    auto *grid = new TPreviewGrid(PnlClient);
    grid->OnNearEnd = [this] { ShowMoreRows(); };
    DesignGrid = grid;
    DesignGrid->setObjectName(QStringLiteral("DesignGrid"));
    client->addWidget(DesignGrid);
    // One combo box serves the mapping cells of all columns. It stays hidden until the grid brings
    // it up as the control of the current cell.
    CmbColLst = new QComboBox(PnlClient);
    CmbColLst->setObjectName(QStringLiteral("CmbColLst"));
    CmbColLst->setMaxVisibleItems(16);
    CmbColLst->hide();
    layout->addWidget(PnlClient, 1);

    auto *buttons = new QHBoxLayout;
    BtnDelete = new QPushButton(ControlsIcon(QStringLiteral("delete")), QStringLiteral("行削除"));
    BtnDelete->setObjectName(QStringLiteral("BtnDelete"));
    BtnOK = new QPushButton(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("OK"));
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(BtnDelete);
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    for (QPushButton *b : {BtnDelete, BtnOK, BtnCancel}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
    }
    layout->addLayout(buttons);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    layout->addWidget(StatusBar1);

    // These controls share the Enter handling in eventFilter; the viewport is added so that mouse
    // releases over the grid are seen.
    for (QWidget *w : std::initializer_list<QWidget *>{CmbSheet, CmbList, DesignGrid, BtnDelete,
                                                       BtnOK, BtnCancel})
        w->installEventFilter(this);
    DesignGrid->viewport()->installEventFilter(this);
    connect(BtnOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(BtnDelete, &QPushButton::clicked, this, &TFrmWizInp::BtnDeleteClick);
    // activated is emitted for choices made by the user only, so filling the boxes or setting
    // their index while a file loads starts none of these handlers.
    connect(CmbColLst, &QComboBox::activated, this, &TFrmWizInp::CmbColLstChange);
    connect(CmbSheet, &QComboBox::activated, this, &TFrmWizInp::CmbSheetChange);
    // A change of the layout affects colours and alignment but not the data, so nothing is read or
    // filled again.
    connect(CmbList, &QComboBox::activated, this, [this](int index) {
        PaintLayout(index);
        DesignGrid->InvalidateGrid();
    });
    connect(DesignGrid, &TDesignGrid::OnSelectionChange, this,
            &TFrmWizInp::DesignGridSelectionChange);
    SetupPreview();
}

// The preview's own look: palette, font and the sheet options of a read-only list.
void TFrmWizInp::SetupPreview()
{
    TDesignGrid *g = DesignGrid;
    for (int i = 0; i < 40; ++i) {
        const int32_t color = GlobalSettings.ColorPalette[i];
        // An entry of -1 leaves the grid's own colour in place.
        if (color != -1)
            g->SetPaletteColor(i, color, g->GetColorPalette()->GetName(i));
    }
    // Entries 41 and 43 are used further down, as the background of the mapping row and as the
    // font colour of memo cells.
    g->SetPaletteColor(41, 0xF0F0F0, QStringLiteral("システム色：ボタンの色"));
    g->SetPaletteColor(42, 0x0000FF, QStringLiteral("システム色：エラー"));
    g->SetPaletteColor(43, int32_t(GetColorFontMemo(false)), QStringLiteral("システム色：メモ"));
    g->SetPaletteColor(44, 0xFFFFFF, QStringLiteral("システム色：ウィンドウ"));
    g->GetDefFont().Name = QStringLiteral("ＭＳ ゴシック");
    g->GetDefFont().Size = 10;
    TSheet *s = g->Sheet();
    // Whole rows are selected, and several at once, because BtnDeleteClick works on the list of
    // selected rows. Column selection is switched off.
    s->Options = TSheetOptions((s->Options | tsMultiSelect | tsRowsSelect) &
                               ~(tsAutoRowsInsert | tsColsSelect | tsColsSizing | tsRowsSizing));
    s->Options |= tsColsSizing;
    g->SetDesignMode(false);
    g->SetColCount(2);
    g->SetRowCount(2);
    RefreshLayout();
}

// The target is only pointed to and is read later, when a file has been loaded, so it must stay
// alive until Execute returns.
void TFrmWizInp::Setup(const TLsObj &head, TDesignGrid *target)
{
    m_head = head;
    m_target = target;
    bool enabled = false;
    // The kind of the sheet decides both the layout proposed and whether the user may change it.
    CmbList->setCurrentIndex(TWizInpModel::LayoutOfKind(head.LsTyp, enabled));
    CmbList->setEnabled(enabled);
    BtnDelete->setEnabled(false);
    DesignGrid->setFocus();
}

int TFrmWizInp::GetLayout()
{
    return CmbList->currentIndex();
}

QStringList TFrmWizInp::GetImportLines()
{
    return m_model.ImportLines();
}

int TFrmWizInp::Execute(QWidget *editor)
{
    // Uses the placement saved by FormClose and centres on the editor when none could be loaded.
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(editor);
    TRegistryEx reg;
    reg.OpenKey(OptionsKeyPath(), true);
    const QString folder = reg.ReadStringDef(kInpFolder, QString());
    const int filter = reg.ReadIntegerDef(kInpFilter, 0);
    reg.CloseKey();
    m_openDialog = std::make_unique<TVistaOpenDialog>(editor ? editor : this);
    m_openDialog->Filter = ExcelDialogFilter({2, 0, 1});
    // The stored filter counts from 0 and the dialog's from 1: a stored 0 selects filter 1, and
    // the 1 is taken off again when it is written back.
    m_openDialog->FilterIndex = filter + 1;
    m_openDialog->InitialDir = FolderOrMyDocuments(folder);
    m_openDialog->Title = QStringLiteral("外部ファイルの取り込み");
    const bool chosen = m_openDialog->Execute();
    const QString fileName = m_openDialog->FileName;
    const int filterIndex = m_openDialog->FilterIndex;
    m_openDialog.reset();
    // Giving up the file choice counts as Cancel, and the form itself is never shown.
    if (!chosen)
        return 2;
    // Loading comes before showing, so the form opens with its preview in place. That is also why
    // RunLoad may have to put the progress window over the parent instead.
    LoadFile(fileName);
    DesignGrid->GotoCell(1, 1);
    // Anything but 1, such as the 0 of Escape, is returned as 2. Folder and filter are remembered
    // only after OK.
    const int result = ShowModalForm() == 1 ? 1 : 2;
    if (result == 1 && !fileName.isEmpty()) {
        TRegistry out;
        out.OpenKey(OptionsKeyPath(), true);
        out.WriteString(kInpFolder, QFileInfo(fileName).absolutePath());
        out.WriteInteger(kInpFilter, filterIndex - 1);
        out.CloseKey();
    }
    return result;
}

void TFrmWizInp::LoadFile(const QString &fileName)
{
    SetMouseCursor(this, Qt::WaitCursor);
    const auto restore = qScopeGuard([this] { SetMouseCursor(this, Qt::ArrowCursor); });
    m_fileName = fileName;
    EdtFileName->setText(QDir::toNativeSeparators(fileName));
    EdtFileName->setToolTip(EdtFileName->text());
    CmbSheet->clear();
    m_sheetIndexes.clear();
    const TExcelFilter &type = ExcelFilterOfFile(fileName);
    // Kinds 0 and 1 are workbooks with a choice of sheets, kind 2 is CSV without one. Other kinds,
    // and workbooks whose sheets could not be listed, go on to the clearing at the end.
    if (type.Kind == 0 || type.Kind == 1) {
        PnlSheet->show();
        if (ListBookSheets(fileName)) {
            // Setting the index does not run CmbSheetChange, so the first sheet is loaded
            // explicitly.
            CmbSheet->setCurrentIndex(0);
            LoadBookSheet(fileName, 0);
            return;
        }
    } else if (type.Kind == 2) {
        PnlSheet->hide();
        LoadCsvFile(fileName);
        return;
    }
    // Nothing read: the preview of an earlier file goes.
    m_model.Clear();
    BuildColumnChoices();
}

bool TFrmWizInp::ListBookSheets(const QString &fileName)
{
    QStringList names;
    try {
        names = ReadBookSheetNames(fileName);
    } catch (const EZQError &e) {
        ShowError(e.Message());
        return false;
    }
    // Sheets without a name are left out, so m_sheetIndexes leads from a line of the box to the
    // real sheet. Names "A", "" and "B" give the indexes 0 and 2, and choosing the second line
    // reads sheet 2.
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].isEmpty())
            continue;
        m_sheetIndexes.push_back(i);
        CmbSheet->addItem(
            QStringLiteral("[シート%1] : %2").arg(int(m_sheetIndexes.size())).arg(names[i]));
    }
    return !m_sheetIndexes.empty();
}

void TFrmWizInp::LoadBookSheet(const QString &fileName, int index)
{
    // An index outside the map is used as the sheet number itself.
    const int sheet =
        index >= 0 && size_t(index) < m_sheetIndexes.size() ? m_sheetIndexes[size_t(index)] : index;
    RunLoad(fileName, [&](const TImportProgress &progress) {
        return ReadBookSheet(fileName, sheet, progress);
    });
}

void TFrmWizInp::LoadCsvFile(const QString &fileName)
{
    RunLoad(fileName,
            [&](const TImportProgress &progress) { return ReadCsvTable(fileName, progress); });
}

// The common path of both file types: drops the old preview and table, reads the new one with or
// without progress, and rebuilds the grid whatever the outcome.
void TFrmWizInp::RunLoad(const QString &fileName,
                         const std::function<TImportTable(const TImportProgress &)> &read)
{
    DesignGrid->HideControl();
    DesignGrid->FreeRowObjects();
    m_model.Clear();
    std::unique_ptr<TFrmProgress> progress;
    // The limit is 1,048,576 bytes, and a file of exactly that size is still read without the
    // window.
    if (QFileInfo(fileName).size() > kProgressBytes) {
        progress = std::make_unique<TFrmProgress>(this);
        progress->LblMessage()->setText(QStringLiteral("ファイルを読み込んでいます。"));
        progress->SetAbortable(true);
        progress->ShowProgress(isVisible() ? this : parentWidget());
    }
    // Stays empty for small files, so the reader is handed a callback that may not be callable.
    TImportProgress step;
    if (progress)
        step = [&progress](qint64 done, qint64 total) {
            // The window counts in int. A total of 3,000,000,000 bytes is capped at INT_MAX,
            // 2,147,483,647, instead of overflowing.
            progress->SetMax(int(std::min<qint64>(total, INT_MAX)));
            progress->SetPosition(int(std::min<qint64>(done, INT_MAX)));
            // False tells the reader that the user has asked to stop.
            return !progress->Aborted();
        };
    try {
        m_model.SetTable(read(step));
    } catch (const EImportAborted &) {
        m_model.Clear();
    } catch (const EZQError &e) {
        m_model.Clear();
        // The window goes before the message appears, so that it does not stand in its way. The
        // reset after the handlers then has nothing left to do.
        progress.reset();
        ShowError(e.Message());
    }
    progress.reset();
    // Runs after failures too, so that the grid never shows rows the model no longer has.
    BuildColumnChoices();
}

void TFrmWizInp::CmbSheetChange(int index)
{
    SetMouseCursor(this, Qt::WaitCursor);
    const auto restore = qScopeGuard([this] { SetMouseCursor(this, Qt::ArrowCursor); });
    LoadBookSheet(m_fileName, index);
}

// Puts the model's columns and first rows into the preview with the mapping row on top.
void TFrmWizInp::BuildColumnChoices()
{
    TDesignGrid *g = DesignGrid;
    // The choices come from the target's sheet and must be built before the mapping texts and
    // PaintLayout use them.
    m_model.BuildChoices(m_target ? m_target->Sheet() : nullptr);
    CmbColLst->clear();
    for (const TWizColChoice &choice : m_model.Choices())
        CmbColLst->addItem(choice.Name);
    TSheet *s = g->Sheet();
    g->Ctrls().Clear();
    g->FreeRowObjects();
    // The grid keeps one column even when the table is empty.
    const int cols = std::max(m_model.ColCount(), 1);
    g->SetColCount(cols);
    // The row count first: a sheet keeps a scrollable row below its fixed ones.
    g->SetRowCount(1 + std::min(m_model.RowCount(), kPreviewChunk));
    g->SetFixedRows(1);
    // Wide enough for the longest choice beside the list's arrow.
    qsizetype longest = 0;
    for (const TWizColChoice &choice : m_model.Choices())
        longest = std::max(longest, Cp932Length(choice.Name));
    // Cp932Length counts a full-width character as 2, so a longest choice of "測点番号" has length 8
    // and asks for a width of 11, unless the default column width is larger.
    const Extended width = std::max<Extended>(s->DefColWidth, Extended(longest) + 3);
    for (int c = 1; c <= cols; ++c) {
        s->GetColMethod(c)->SetListSize(0, width);
        // The column's default cell protects all file rows at once. The cell in row 1 then gets
        // its protection lifted, which leaves the mapping as the one thing that can be edited.
        TCellObj *def = s->GetColRecord(c, 1)->DefCell.get();
        def->DataType = CellCode::DtText;
        def->Protect = CellCode::PrAll;
        TCellObj *head = s->CellForWrite(c, 1);
        head->Protect = 0;
        head->HAlign = CellCode::HaCenter;
        head->BackColor = 41;
        head->InputType = 255;
        // Grid columns count from 1 and model columns from 0, hence the c - 1 here and in the
        // other calls to the model.
        s->SetEntryText(c, 1, CmbColLst->itemText(m_model.Mapping(c - 1)), true);
        g->Ctrls().Add(c, 1, CmbColLst, QString());
    }
    // The caption over the row numbers selects every file row, never the mapping row.
    g->SetViewModeRowsNo(noIsFixedSub);
    g->SetASelectAll(true);
    s->GetRowRecord(1, 1)->Selectable = 0;
    FillPreview(0, std::min(m_model.RowCount(), kPreviewChunk));
    PaintLayout(GetLayout());
    RefreshLayout();
    ShowCounts();
}

// File rows First..Last-1 go to grid rows First+2 and on.
void TFrmWizInp::FillPreview(int firstRow, int lastRow)
{
    TSheet *s = DesignGrid->Sheet();
    // The grid only grows here. File rows up to 100 need 101 grid rows because of the mapping row.
    if (s->GetRowCount() < lastRow + 1)
        DesignGrid->SetRowCount(lastRow + 1);
    for (int r = firstRow; r < lastRow; ++r)
        for (int c = 0; c < m_model.ColCount(); ++c) {
            const QString text = m_model.Text(c, r);
            // Empty texts are skipped and leave their cell as it is, so this has to be used on
            // rows that are still blank.
            if (!text.isEmpty())
                s->SetEntryText(c + 1, r + 2, text, true);
        }
}

bool TFrmWizInp::ShowMoreRows()
{
    // The number of file rows shown is also the index of the next one to show: 101 grid rows mean
    // 100 shown, and model row 100 goes to grid row 102.
    const int shown = DesignGrid->GetRowCount() - 1;
    // With the whole table in the grid, further scrolling to the end changes nothing.
    if (shown >= m_model.RowCount())
        return false;
    FillPreview(shown, std::min(m_model.RowCount(), shown + kPreviewChunk));
    PaintLayout(GetLayout());
    RefreshLayout();
    ShowCounts();
    return true;
}

void TFrmWizInp::RefreshLayout()
{
    DesignGrid->UpdateLayout(7);
    // The mapping row is fixed but takes the cursor, which shows its choice list.
    DesignGrid->SetEditRows(1);
}

void TFrmWizInp::ShowCounts()
{
    const int shown = DesignGrid->GetRowCount() - 1;
    QString text = QStringLiteral("%1 行 × %2 列").arg(m_model.RowCount()).arg(m_model.ColCount());
    // The note is added only while part of the table is missing from the grid; the first count is
    // always that of the whole model.
    if (shown < m_model.RowCount())
        text += QStringLiteral("（先頭の %1 行を表示中。下へスクロールすると続きを表示します）")
                    .arg(shown);
    StatusBar1->showMessage(text);
}

// Formats only the rows now in the grid, so it must run again whenever rows are added or deleted
// or a mapping changes. Each column takes the alignment of the choice it is mapped to, and 0 if
// that choice has no record.
void TFrmWizInp::PaintLayout(int layout)
{
    TSheet *s = DesignGrid->Sheet();
    for (int c = 1; c <= s->GetColCount(); ++c) {
        const TWizColChoice &choice = m_model.Choices()[size_t(m_model.Mapping(c - 1))];
        const uint8_t align = choice.HasRecord ? choice.HAlign : 0;
        for (int r = 2; r <= s->GetRowCount(); ++r) {
            TCellObj *cell = s->CellForWrite(c, r);
            cell->HAlign = align == 255 ? 0 : align;
            // IsMemoCell takes the column counted from 0 but the row as the grid counts it,
            // mapping row included.
            cell->FontColor = m_model.IsMemoCell(layout, c - 1, r) ? 43 : -1;
        }
    }
}

void TFrmWizInp::CmbColLstChange(int index)
{
    const int col = DesignGrid->Col();
    if (col < 1 || index < 0)
        return;
    // The model refuses a choice that is already taken. The box then goes back to the column's
    // present mapping, since it shows the refused choice by now.
    if (!m_model.SetMapping(col - 1, index)) {
        ShowInfo(QStringLiteral("既にその項目は選択されています。"));
        CmbColLst->setCurrentIndex(m_model.Mapping(col - 1));
        return;
    }
    DesignGrid->Sheet()->SetEntryText(col, 1, CmbColLst->itemText(index), true);
    DesignGrid->SetCells(col, 1, CmbColLst->itemText(index));
    PaintLayout(GetLayout());
    DesignGrid->InvalidateGrid();
}

void TFrmWizInp::DesignGridSelectionChange()
{
    const TGridSelection *rows = DesignGrid->GetSelectedRows();
    bool any = false;
    // Row 1 does not count: with nothing but the mapping row selected there is no file row to
    // delete.
    for (int i = 0; i < rows->GetCount() && !any; ++i)
        any = rows->GetItem(i) != 1;
    BtnDelete->setEnabled(any);
}

void TFrmWizInp::BtnDeleteClick()
{
    TGridSelection *selected = DesignGrid->GetSelectedRows();
    std::vector<int> rows;
    for (int i = 0; i < selected->GetCount(); ++i)
        if (selected->GetItem(i) > 1)
            rows.push_back(selected->GetItem(i));
    std::sort(rows.begin(), rows.end());
    // Taken before any row goes, because the test below compares it with the number of rows
    // chosen.
    const int shown = DesignGrid->GetRowCount() - 1;
    DesignGrid->HideControl();
    // Deletes from the bottom up so that the remaining numbers stay right. If row 3 went before
    // row 5, the old row 5 would have become row 4.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        DesignGrid->DeleteRow(*it, true);
    std::vector<int> fileRows;
    for (int r : rows)
        fileRows.push_back(r - 2);
    // Every row shown was chosen: the rows not shown yet go with them.
    if (!rows.empty() && int(rows.size()) == shown)
        for (int r = int(rows.size()); r < m_model.RowCount(); ++r)
            fileRows.push_back(r);
    m_model.DeleteRows(fileRows);
    // These lists still hold row and column numbers from before the deletion.
    DesignGrid->GetSelectedRows()->Clear();
    DesignGrid->GetSelectedCols()->Clear();
    DesignGrid->GetCopiedRows()->Clear();
    DesignGrid->GetCopiedCols()->Clear();
    PaintLayout(GetLayout());
    RefreshLayout();
    ShowCounts();
    BtnDelete->setEnabled(false);
}

// Enter moves to the next control and is consumed, even on the buttons, so it does not press OK by
// accident. In the grid's viewport it passes through to the grid.
bool TFrmWizInp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched != DesignGrid->viewport()) {
            focusNextChild();
            return true;
        }
    }
    // The delete button is also updated when a mouse button is released over the grid, not just on
    // the grid's own signal.
    if (watched == DesignGrid->viewport() && event->type() == QEvent::MouseButtonRelease)
        DesignGridSelectionChange();
    return TFormEx::eventFilter(watched, event);
}

// Both done and closeEvent come through here, and closing a dialog can lead from one to the other.
// The flag is not reset, so the placement is saved once for each dialog object.
void TFrmWizInp::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    DesignGrid->HideControl();
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
}

void TFrmWizInp::closeEvent(QCloseEvent *event)
{
    FormClose();
    TFormEx::closeEvent(event);
}

// OK, Cancel and Escape end here without needing a close event, so the clean-up cannot be left to
// closeEvent alone.
void TFrmWizInp::done(int result)
{
    FormClose();
    TFormEx::done(result);
}

} // namespace zq
