/*
 * Edits one variable link: shows the position and contents of a cell and stores the name typed for
 * it. Setup supplies the book, the link record and the list of links, and must run before the
 * window is used. LnkSensTimer then refreshes the display from LinkPosition, which the get button
 * also uses to suggest a name. The set button checks the name and writes it to the record, while
 * cancel leaves the record alone. The base class reports showing and hiding through signals, so
 * that a modeless window can be followed by its user.
 */
#include "FrmLnkCell.h"

#include "controls/ui/ControlsResources.h"
#include "formula/RPXls.h"
#include "foundation/MessageService.h"
#include "foundation/StationText.h"
#include "sheetgrid/LnkCellList.h"
#include "sheetgrid/Selection.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace zq {

namespace {

// The text can be selected with the mouse for copying but not edited. The name becomes the object
// name and has to be Latin-1.
QLabel *ValueLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(120);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TLinkModeForm::TLinkModeForm(QWidget *owner)
    : TFormEx(owner, Qt::Tool)
{
    setModal(false);
}

void TLinkModeForm::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    // Spontaneous events come from the window system, for instance when a window is restored after
    // being minimised. They are not reported, as the program itself did not show the window.
    if (!event->spontaneous())
        Q_EMIT Shown();
}

void TLinkModeForm::hideEvent(QHideEvent *event)
{
    TFormEx::hideEvent(event);
    // close() hides the window as well, so both ways of leaving end up here; minimising does not
    // count.
    if (!event->spontaneous())
        Q_EMIT Closed();
}

TFrmLnkCell::TFrmLnkCell(QWidget *owner)
    : TLinkModeForm(owner)
{
    InitControlsResources();
    setObjectName(QStringLiteral("FrmLnkCell"));
    setWindowTitle(QStringLiteral("変数リンク"));
    auto *layout = new QVBoxLayout(this);
    LBPanel = new QWidget(this);
    LBPanel->setObjectName(QStringLiteral("LBPanel"));
    auto *panel = new QVBoxLayout(LBPanel);
    panel->setContentsMargins(0, 0, 0, 0);

    PnlExcel = new QGroupBox(QStringLiteral("リンク先の情報"), LBPanel);
    PnlExcel->setObjectName(QStringLiteral("PnlExcel"));
    auto *where = new QGridLayout(PnlExcel);
    LblCols = new QLabel(QStringLiteral("列位置"), PnlExcel);
    ColsName = ValueLabel(PnlExcel, "ColsName");
    LblRows = new QLabel(QStringLiteral("行位置"), PnlExcel);
    RowsName = ValueLabel(PnlExcel, "RowsName");
    LblValue = new QLabel(QStringLiteral("値"), PnlExcel);
    Value = ValueLabel(PnlExcel, "Value");
    where->addWidget(LblCols, 0, 0);
    where->addWidget(ColsName, 0, 1);
    where->addWidget(LblRows, 1, 0);
    where->addWidget(RowsName, 1, 1);
    where->addWidget(LblValue, 2, 0);
    where->addWidget(Value, 2, 1);
    where->setColumnStretch(1, 1);
    panel->addWidget(PnlExcel);

    PnlVariable = new QGroupBox(QStringLiteral("計算書で使用する変数名の指定"), LBPanel);
    PnlVariable->setObjectName(QStringLiteral("PnlVariable"));
    auto *name = new QHBoxLayout(PnlVariable);
    LblVariable = new QLabel(QStringLiteral("変数名"), PnlVariable);
    EdtVariable = new QLineEdit(PnlVariable);
    EdtVariable->setObjectName(QStringLiteral("EdtVariable"));
    EdtVariable->setAttribute(Qt::WA_InputMethodEnabled);
    BtnCellGet =
        new QPushButton(ControlsIcon(QStringLiteral("copy")), QStringLiteral("取得"), PnlVariable);
    BtnCellGet->setObjectName(QStringLiteral("BtnCellGet"));
    // Push buttons in a dialog are auto-default, and a focused one would take over Enter.
    // Switching that off here and on the cancel button leaves Enter to BtnCellSet.
    BtnCellGet->setAutoDefault(false);
    name->addWidget(LblVariable);
    name->addWidget(EdtVariable, 1);
    name->addWidget(BtnCellGet);
    panel->addWidget(PnlVariable);
    panel->addStretch();
    layout->addWidget(LBPanel, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnCellSet =
        new QPushButton(ControlsIcon(QStringLiteral("edit")), QStringLiteral("設　定"), this);
    BtnCellSet->setObjectName(QStringLiteral("BtnCellSet"));
    BtnCellSet->setDefault(true);
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    buttons->addWidget(BtnCellSet);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);

    LnkSens = new QTimer(this);
    // Only the interval is set here; the timer does not run until it is started.
    LnkSens->setInterval(200);
    connect(LnkSens, &QTimer::timeout, this, &TFrmLnkCell::LnkSensTimer);
    connect(BtnCellSet, &QPushButton::clicked, this, &TFrmLnkCell::BtnCellSetClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmLnkCell::BtnCancelClick);
    connect(BtnCellGet, &QPushButton::clicked, this, &TFrmLnkCell::BtnCellGetClick);
}

// Prepares the window for one use. The pointers are kept but not owned, so book, link and list
// must outlive that use; a null link gives an empty name. The result of the previous use is
// cleared.
void TFrmLnkCell::Setup(int mode, TDesignSpred *book, TLnkCellObj *link, TLnkCellList *list)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_mode = mode;
    m_book = book;
    m_link = link;
    m_list = list;
    m_result = false;
    EdtVariable->setText(link ? link->Name : QString());
    PnlExcel->setVisible(mode == 0);
    // Outside mode 0 the cell information is hidden, and the height it would need is taken off
    // both minimum heights.
    const int excel = mode == 0 ? 0 : PnlExcel->sizeHint().height();
    m_minHeight = ScaleDpi(262) - excel;
    LBPanel->setMinimumHeight(ScaleDpi(193) - excel);
    setMinimumSize(ScaleDpi(274), std::max(m_minHeight, minimumSizeHint().height()));
    // The height returns to its minimum for each use, while a width the user has enlarged is kept.
    resize(std::max(width(), minimumWidth()), minimumHeight());
}

// In this mode cells are described by column heading and line number; otherwise by
// spreadsheet-style column and row names.
bool TFrmLnkCell::TableForm(const TDesignGrid *grid) const
{
    return grid->AReportMode() == 0;
}

// Falls back to the cursor of the active grid, or of the work grid if none is active, when the
// link has no cell to point at. A linked cell's row counts through the work grid and on into the
// foot grid: with 20 work rows, row 23 is row 3 of the foot grid.
TDesignGrid *TFrmLnkCell::LinkPosition(int &col, int &row) const
{
    TDesignGrid *grid = m_book->ActiveGrid() ? m_book->ActiveGrid() : m_book->WorkGrid();
    col = grid->Col();
    row = grid->Row();
    if (!m_link || m_link->Kind == 5 || !m_link->Cell)
        return grid;
    m_link->Cell->GetColRow(col, row);
    const int workRows = m_book->WorkGrid()->GetRowCount();
    if (row <= workRows || !m_book->FootGrid()->Sheet())
        return m_book->WorkGrid();
    row -= workRows;
    return m_book->FootGrid();
}

void TFrmLnkCell::LnkSensTimer()
{
    if (m_mode != 0 || !m_book)
        return;
    int col = 0, row = 0;
    TDesignGrid *grid = LinkPosition(col, row);
    TSheet *sheet = grid->Sheet();
    // Columns and rows count from 1. For a position outside the sheet the labels keep what they
    // showed before.
    if (!sheet || col < 1 || row < 1 || col > sheet->GetColCount() || row > sheet->GetRowCount())
        return;
    TDesignGrid *work = m_book->WorkGrid();
    if (!TableForm(grid)) {
        // Reverses the subtraction in LinkPosition: row 3 of the foot grid below 20 work rows is
        // shown as row 23.
        const int rowBase = grid == work ? 0 : work->GetRowCount();
        ColsName->setText(XlsColName(col));
        RowsName->setText(XlsRowName(row + rowBase));
    } else {
        // The heading is taken from the work grid even when the cell lies in the foot grid.
        ColsName->setText(work->GetColMethod(col)->GetListStr(0));
        if (grid != work)
            RowsName->setText(QStringLiteral("合計行"));
        else if (row > grid->GetFixedRows())
            RowsName->setText(QString::number(row - grid->GetFixedRows()) + QStringLiteral("行目"));
        else
            RowsName->setText(QStringLiteral("ヘッダ部"));
    }
    const TCellObj *cell = sheet->GetCell(col, row, 2);
    Value->setText(cell->IsBlocked() ? QStringLiteral("－") : cell->DisplayText(0));
}

void TFrmLnkCell::BtnCellGetClick()
{
    if (m_mode == 0 && m_book) {
        int col = 0, row = 0;
        TDesignGrid *grid = LinkPosition(col, row);
        if (grid->Sheet() && col >= 1 && row >= 1) {
            const TCellObj *cell = grid->Sheet()->GetCell(col, row, 2);
            // In table form the column's heading is offered as the name, otherwise the cell's own
            // text. A blocked cell leaves the field as it was.
            if (TableForm(grid))
                EdtVariable->setText(m_book->WorkGrid()->GetColMethod(col)->GetListStr(0));
            else if (!cell->IsBlocked())
                EdtVariable->setText(cell->DisplayText(0));
        }
    }
    EdtVariable->setFocus();
    // Puts the caret behind the text without selecting it, so typing adds to the suggestion
    // instead of replacing it.
    EdtVariable->end(false);
}

void TFrmLnkCell::BtnCellSetClick()
{
    // The message below runs its own event loop, in which the timer would go on firing. It is
    // restarted only if the name is refused and editing continues.
    LnkSens->stop();
    const QString text = EdtVariable->text();
    // Without a list the name is not checked.
    const QString problem = m_list ? CheckLinkName(text, *m_list, m_link) : QString();
    if (!problem.isEmpty()) {
        Messages().Show(MsgKind::Error, MsgCaption(MsgKind::Error), problem, MsgButtons::Ok,
                        MsgAnswer::Ok);
        LnkSens->start();
        return;
    }
    if (m_link) {
        m_link->Name = TrimControls(text);
        // Mode 0 also ties the link to the cell under the cursor at this moment; other modes
        // change the name and leave Cell alone.
        if (m_mode == 0 && m_book) {
            TDesignGrid *grid = m_book->ActiveGrid() ? m_book->ActiveGrid() : m_book->WorkGrid();
            m_link->Cell = grid->GetCellMethod(grid->Col(), grid->Row())->GetCellObj();
        }
    }
    // Has to be set before close(), because hiding emits Closed and a receiver may ask for
    // Result() right there.
    m_result = true;
    close();
}

void TFrmLnkCell::BtnCancelClick()
{
    // m_result is still false from Setup, which is how a cancelled use is recognised.
    close();
}

} // namespace zq
