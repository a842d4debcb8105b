/*
 * Lets the user pick a figure, type its dimensions and watch the formula and the resulting
 * quantity follow. Setup binds a record, builds the three grids and fills in the entries, so it
 * has to run before the dialog is shown. After that a stored entry arrives in SheetChanged, and
 * Evaluate runs the model and spreads its results over the line grids and the quantity box. The
 * counter m_updating is shared by these paths: while it is above zero, figure list and sheet
 * notifications are ignored. The record is written only by BtnOKClick, so cancelling leaves it as
 * it was.
 */
#include "tablesheets/ui/FrmFigr.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "foundation/Colors.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/ui/DesignGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace zq {

namespace {

// Row 1 is the header, so entry i of the dimension arrays sits in row i + 2: entry 0 in row 2,
// entry 5 in row 7.
constexpr int kFirstDimRow = 2; // dimension A; the count is row 7

// The low byte is red and the third byte blue, the reverse of the usual 0xRRGGBB notation: 255
// gives pure red (255, 0, 0).
QColor FromBgr(int32_t bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The same grey as palette entry 41 of the grids; it marks the figure panels that are not chosen.
QColor ButtonFace()
{
    return QColor(0xF0, 0xF0, 0xF0);
}

// One colour for two uses: the read-only quantity box and the panel of the chosen figure. The
// grids get the same value as palette entry 44.
QColor InputDisabled()
{
    return FromBgr(int32_t(GetColorBackOnlyDisplay(false)));
}

// The palette entries the grids colour their roles with.
void SetSystemColors(TDesignGrid *grid)
{
    grid->SetPaletteColor(41, 0xF0F0F0, QStringLiteral("システム色：ボタンの色"));
    grid->SetPaletteColor(42, 255, QStringLiteral("システム色：エラー"));
    grid->SetPaletteColor(43, int32_t(GetColorFontMemo(false)), QStringLiteral("システム色：メモ"));
    grid->SetPaletteColor(44, int32_t(GetColorBackOnlyDisplay(false)),
                          QStringLiteral("システム色：入力不可"));
}

} // namespace

// Creates the widgets and their connections only; the figure list, the grid contents and the texts
// that depend on the mode come from Setup. The widgets are children of the dialog, so Qt deletes
// them with it.
TFrmFigr::TFrmFigr(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmFigr"));
    setWindowTitle(QStringLiteral("図形入力"));
    setMinimumSize(400, 200);

    auto *pictures = new QHBoxLayout;
    // The array index is the figure kind, while the object name counts from 1: kind 0 is
    // FigPanel1.
    for (int k = 0; k < kFigureKindCount; ++k) {
        QLabel *panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("FigPanel%1").arg(k + 1));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        panel->setAlignment(Qt::AlignCenter);
        panel->setFixedSize(76, 76);
        // A label does not paint its own Window colour otherwise, and the highlight that
        // CmbFigChange sets through the palette would not be seen.
        panel->setAutoFillBackground(true);
        panel->setToolTip(FigureKindName(k));
        FigPanel[size_t(k)] = panel;
        pictures->addWidget(panel);
    }
    pictures->addStretch();

    CmbFig = new QComboBox(this);
    CmbFig->setObjectName(QStringLiteral("CmbFig"));
    DesignGrid = new TDesignGrid(this);
    DesignGrid->setObjectName(QStringLiteral("DesignGrid"));
    FormulaGrid = new TDesignGrid(this);
    FormulaGrid->setObjectName(QStringLiteral("FormulaGrid"));
    AnswerGrid = new TDesignGrid(this);
    AnswerGrid->setObjectName(QStringLiteral("AnswerGrid"));
    LblSury = new QLabel(this);
    LblSury->setFrameShape(QFrame::Panel);
    LblSury->setFrameShadow(QFrame::Raised);
    LblSury->setAlignment(Qt::AlignCenter);
    EdtSury = new QLineEdit(this);
    EdtSury->setObjectName(QStringLiteral("EdtSury"));
    EdtSury->setReadOnly(true);
    EdtSury->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BtnAnswer = new QPushButton(QStringLiteral("値表示"), this);
    BtnAnswer->setObjectName(QStringLiteral("BtnAnswer"));
    BtnOK = new QPushButton(QStringLiteral("変　更"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setIcon(ControlsIcon(QStringLiteral("update")));
    BtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setIcon(ControlsIcon(QStringLiteral("abort")));

    auto *left = new QVBoxLayout;
    left->addWidget(CmbFig);
    left->addWidget(DesignGrid, 1);
    auto *quantity = new QHBoxLayout;
    quantity->addWidget(LblSury);
    quantity->addWidget(EdtSury, 1);
    left->addLayout(quantity);
    auto *right = new QVBoxLayout;
    right->addWidget(FormulaGrid, 1);
    right->addWidget(AnswerGrid, 1);
    auto *middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnAnswer);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(pictures);
    main->addLayout(middle, 1);
    main->addLayout(buttons);

    PopupMenu = new QMenu(this);
    const auto item = [this](const char *text, const char *icon, void (TFrmFigr::*slot)()) {
        QAction *a =
            PopupMenu->addAction(ControlsIcon(QString::fromLatin1(icon)), QString::fromUtf8(text));
        connect(a, &QAction::triggered, this, slot);
    };
    item("切り取り(&T)", "cut", &TFrmFigr::PMCutClick);
    item("コピー(&C)", "copy", &TFrmFigr::PMCopyClick);
    item("貼り付け(&P)", "paste", &TFrmFigr::PMPasteClick);
    item("削除(&D)", "delete", &TFrmFigr::PMDeleteClick);
    for (TDesignGrid *grid : {DesignGrid, FormulaGrid, AnswerGrid}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint &p) { PopupMenu->exec(grid->mapToGlobal(p)); });
        // The mouse wheel scrolls none of the grids: they show all their lines.
        grid->viewport()->installEventFilter(this);
    }

    // Filling the list and choosing its entry in Setup emit this signal too; the counter holds the
    // handler back until the grids are built and the entries are in place.
    connect(CmbFig, &QComboBox::currentIndexChanged, this, [this] {
        if (m_updating == 0)
            CmbFigChange();
    });
    connect(DesignGrid, &TDesignGrid::OnSelectionChange, this,
            [this] { DesignGridSelectionChange(); });
    connect(DesignGrid, &TDesignGrid::OnKeyDownToReturn, this,
            [this] { DesignGridKeyDownToReturn(); });
    connect(BtnOK, &QPushButton::clicked, this, &TFrmFigr::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnAnswer, &QPushButton::clicked, this, &TFrmFigr::BtnAnswerClick);
    // On these controls the shared filter turns Enter into a step to the next control. It also
    // swallows their wheel events, so turning the wheel over the closed figure list does not
    // change the figure.
    for (QWidget *w : std::initializer_list<QWidget *>{CmbFig, EdtSury, BtnAnswer, AnswerGrid})
        w->installEventFilter(this);
    DesignGrid->Book()->AddObserver(this);
}

TFrmFigr::~TFrmFigr()
{
    // The grid is a child widget and is destroyed only after this body, so its book can still be
    // reached here. A dialog left registered could be notified after its own end.
    DesignGrid->Book()->RemoveObserver(this);
}

// Rec is kept as a plain pointer and must stay alive until the dialog is finished with. Null is
// allowed: the dialog then starts at fkHeron with empty entries, and BtnOKClick stores nothing.
void TFrmFigr::Setup(bool volume, TRecFigr *rec, const TMarume &marume, int lines)
{
    ++m_updating;
    const auto done = qScopeGuard([this] { --m_updating; });
    m_rec = rec;
    m_lines = std::max(lines, 1);
    m_model.Setup(volume, marume);
    QPalette p = EdtSury->palette();
    p.setColor(QPalette::Base, InputDisabled());
    EdtSury->setPalette(p);
    LblSury->setText(volume ? QStringLiteral("体  積(m3)") : QStringLiteral("面  積(m2)"));
    CmbFig->clear();
    for (int k = 0; k < FigureKindCount(volume); ++k)
        CmbFig->addItem(FigureKindName(k));
    FigPanel[fkObelisk]->setVisible(volume);

    BuildDesignGrid();
    BuildLineGrid(FormulaGrid, QStringLiteral("算　　　　　式"), m_lines);
    BuildLineGrid(AnswerGrid, QStringLiteral("値　　表　　示"), m_lines);
    // With no panel highlighted, CmbFigChange has no old figure to reset, and
    // DesignGridSelectionChange ignores cursor moves until a kind has been chosen.
    m_highlighted = -1;
    for (int k = 0; k < kFigureKindCount; ++k) {
        QPalette face = FigPanel[size_t(k)]->palette();
        face.setColor(QPalette::Window, ButtonFace());
        FigPanel[size_t(k)]->setPalette(face);
        ShowPicture(k, 0);
    }
    FormulaGrid->setVisible(true);
    AnswerGrid->setVisible(false);
    BtnAnswer->setText(QStringLiteral("値表示"));

    // A stored kind that this mode does not offer falls back to fkHeron, so the index passed to
    // the list always exists in it.
    const int kind = rec && rec->Kind < FigureKindCount(volume) ? int(rec->Kind) : int(fkHeron);
    CmbFig->setCurrentIndex(kind);
    TSheet *s = DesignGrid->Sheet();
    // Every entry is written, with empty text if there is no record, so a dialog set up a second
    // time shows nothing of the previous row.
    for (int i = 0; i < kFigureDimCount; ++i)
        s->SetEntryText(2, kFirstDimRow + i, rec ? rec->Dims[size_t(i)] : QString(), true);
    // The first evaluation runs with the counter as it was on entry. The increment afterwards
    // gives back what the guard takes away at the end: from 0 the counter goes 1, 0, 1, 0.
    --m_updating;
    CmbFigChange();
    ++m_updating;
}

// Lays out the two columns: protected labels on the left, number entries on the right. The
// rounding of each row is read from m_model, so the model must be set up first.
void TFrmFigr::BuildDesignGrid()
{
    TDesignGrid *g = DesignGrid;
    TSheet *s = g->Sheet();
    SetSystemColors(g);
    s->SetColCount(2);
    // One header row and one row for each dimension: with six dimensions 2 + 6 - 1 = 7 rows.
    s->SetRowCount(kFirstDimRow + kFigureDimCount - 1);
    s->SetFixedRows(1);
    // Clears the low six option bits and tsAutoRowsInsert and leaves the other bits as they were.
    s->Options &= TSheetOptions(~(0x3Fu | tsAutoRowsInsert));
    s->ReportForm = 0;
    g->SetDesignMode(false);
    g->SetASelectAll(false);
    s->CursorDir = CursorRight;
    s->AutoCalc = 1;
    for (int c = 1; c <= 2; ++c) {
        g->GetColMethod(c)->SetListSize(0, 14);
        TCellObj *def = s->GetColRecord(c, 1)->DefCell.get();
        def->FontSize = 9;
        def->VAlign = CellCode::VaCenter;
        def->DataType = c == 1 ? CellCode::DtText : CellCode::DtNumber;
        def->Protect = c == 1 ? CellCode::PrAll : 0;
    }
    for (int r = 1; r <= s->GetRowCount(); ++r)
        g->GetRowMethod(r)->SetListSize(1, 18);
    const QString heads[] = {QStringLiteral("項 目"), QStringLiteral("数 量")};
    for (int c = 1; c <= 2; ++c) {
        TCellObj *h = s->CellForWrite(c, 1);
        h->DataType = CellCode::DtText;
        h->HAlign = CellCode::HaCenter;
        h->VAlign = CellCode::VaCenter;
        s->SetCellValue(c, 1, false, false, heads[c - 1], 0);
    }
    for (int i = 0; i < kFigureDimCount; ++i) {
        TCellObj *cell = s->CellForWrite(2, kFirstDimRow + i);
        if (const TMarumeItem *r = FigureDimRounding(m_model.Marume(), i, m_model.Volume())) {
            cell->MarumeKind = RoundKindToIndex(r->Kind);
            cell->MarumeDigits = r->Digits;
        } else {
            // Written even where there is no rule, so that the rounding of an earlier Setup does
            // not stay in the cell.
            cell->MarumeKind = -1;
        }
    }
    g->UpdateLayout(7);
    // The difference is the width taken by the frame and whatever stands beside the viewport,
    // counted as at least 2. Columns of 100 and 80 with no difference give 100 + 80 + 2 + 2 = 184.
    const int frame = g->width() - g->viewport()->width();
    g->setMinimumWidth(g->ColWidths(1) + g->ColWidths(2) + std::max(frame, 2) + 2);
    g->GotoCell(2, kFirstDimRow);
}

// Serves the formula lines and the value lines alike, so both grids have the same rows: 3 lines
// give 4 rows with the header. All cells are protected, as the text comes from Evaluate.
void TFrmFigr::BuildLineGrid(TDesignGrid *grid, const QString &header, int lines)
{
    TSheet *s = grid->Sheet();
    SetSystemColors(grid);
    s->SetColCount(1);
    s->SetRowCount(lines + 1);
    s->SetFixedRows(1);
    // Of the dimension grid's options only the row numbers and the display ones stay.
    s->Options &= TSheetOptions(~(0x3Fu | tsAutoRowsInsert) & (0x2u | 0xFFC0u));
    s->ReportForm = 0;
    grid->SetDesignMode(false);
    grid->SetASelectAll(false);
    grid->GetColMethod(1)->SetListSize(0, 74);
    TCellObj *def = s->GetColRecord(1, 1)->DefCell.get();
    def->FontSize = 9;
    def->VAlign = CellCode::VaCenter;
    def->DataType = CellCode::DtText;
    def->Protect = CellCode::PrAll;
    for (int r = 1; r <= s->GetRowCount(); ++r)
        grid->GetRowMethod(r)->SetListSize(1, 18);
    TCellObj *h = s->CellForWrite(1, 1);
    h->HAlign = CellCode::HaCenter;
    h->VAlign = CellCode::VaCenter;
    s->SetCellValue(1, 1, false, false, header, 0);
    // Blanks the lines left from an earlier Setup.
    for (int r = 2; r <= s->GetRowCount(); ++r)
        s->SetCellValue(1, r, false, false, QString(), 0);
    grid->UpdateLayout(7);
    // The whole line is in view, as the dimension grid is.
    const int frame = grid->width() - grid->viewport()->width();
    grid->setMinimumWidth(grid->ColWidths(1) + std::max(frame, 2) + 2);
}

// Shows the rows the figure uses. Hidden entries are not lost: they return when the user goes back
// to a figure that has them, and Entries and Values go on passing them to the model.
void TFrmFigr::LayRows(int kind)
{
    TSheet *s = DesignGrid->Sheet();
    const auto labels = FigureDimLabels(kind, m_model.Volume());
    for (int i = 0; i < kFigureDimCount; ++i) {
        const int row = kFirstDimRow + i;
        // An empty label means that the figure has no such dimension.
        const bool shown = !labels[size_t(i)].isEmpty();
        s->GetRowRecord(row, 1)->Visible = shown;
        s->SetCellValue(1, row, false, false, labels[size_t(i)], 0);
        // A hidden row keeps its entry; only its cell is closed to input.
        s->CellForWrite(2, row)->Protect = shown ? 0 : CellCode::PrAll;
    }
    DesignGrid->UpdateLayout(7);
}

void TFrmFigr::ShowPicture(int kind, int variant)
{
    const QList<QIcon> &figures = ResImages(TResImageList::ImgRefFigList);
    // Each kind has four consecutive pictures, the base one first: kind 2 with variant 3 is
    // picture 11. An index past the end of the list leaves the panel's picture as it is.
    const int at = kind * 4 + variant;
    if (at < figures.size())
        FigPanel[size_t(kind)]->setPixmap(figures[at].pixmap(64, 64));
    if (kind == CmbFig->currentIndex())
        m_variant = variant;
}

// Moves the highlight to the chosen figure, lays out its rows and evaluates once at the end. An
// empty list has index -1, which is taken as kind 0.
void TFrmFigr::CmbFigChange()
{
    const int kind = std::max(CmbFig->currentIndex(), 0);
    if (m_highlighted >= 0 && m_highlighted != kind) {
        QPalette p = FigPanel[size_t(m_highlighted)]->palette();
        p.setColor(QPalette::Window, ButtonFace());
        FigPanel[size_t(m_highlighted)]->setPalette(p);
        ShowPicture(m_highlighted, 0);
    }
    QPalette p = FigPanel[size_t(kind)]->palette();
    p.setColor(QPalette::Window, InputDisabled());
    FigPanel[size_t(kind)]->setPalette(p);
    // Has to be set before DesignGridSelectionChange below, which does nothing while this is
    // negative.
    m_highlighted = kind;
    // LayRows writes cells as well; the counter keeps SheetChanged from evaluating a half-changed
    // set of rows.
    ++m_updating;
    LayRows(kind);
    --m_updating;
    // Called directly because a change of figure need not move the grid's cursor, yet the new
    // picture must match the current row.
    DesignGridSelectionChange();
    Evaluate();
}

// Returns the edit texts, not the numbers shown. BtnOKClick stores them in this form and Setup
// puts them back.
TFigureDims TFrmFigr::Entries() const
{
    TFigureDims dims;
    TSheet *s = DesignGrid->Sheet();
    for (int i = 0; i < kFigureDimCount; ++i)
        s->GetEditText(2, kFirstDimRow + i, dims[size_t(i)], true);
    return dims;
}

TFigureValues TFrmFigr::Values() const
{
    TFigureValues values{};
    TSheet *s = DesignGrid->Sheet();
    for (int i = 0; i < kFigureDimCount; ++i) {
        // The number the cell shows: a cell formula's result, through the row's rounding.
        const TCellObj *cell = s->GetCell(2, kFirstDimRow + i, 0);
        QString text = cell ? cell->DisplayText(0) : QString();
        // A cell that displays nothing is asked for its value text, so a number with a blank
        // display still counts.
        if (text.trimmed().isEmpty() && cell)
            text = cell->ValueText(0);
        values[size_t(i)] = FigureDimValue(text);
    }
    return values;
}

// Passes false as the last argument, where FinalFormula passes the user's option; the grids
// therefore do not depend on that option.
void TFrmFigr::Evaluate()
{
    const int kind = std::max(CmbFig->currentIndex(), 0);
    m_model.Run(kind, Entries(), Values(), false);
    ++m_updating;
    const auto done = qScopeGuard([this] { --m_updating; });
    const auto fill = [](TDesignGrid *grid, const QStringList &lines) {
        TSheet *s = grid->Sheet();
        for (int r = 2; r <= s->GetRowCount(); ++r)
            s->SetCellValue(1, r, false, false, lines.value(r - 2), 0);
        grid->viewport()->update();
    };
    fill(FormulaGrid, m_model.FormulaLines());
    // While the figure is invalid, the value lines keep their last content; the formula lines are
    // refreshed either way.
    if (m_model.Valid())
        fill(AnswerGrid, m_model.ValueLines());
    EdtSury->setText(m_model.QuantityText());
    QPalette p = EdtSury->palette();
    p.setColor(QPalette::Text, m_model.Failed() ? QColor(Qt::red) : QColor(Qt::black));
    EdtSury->setPalette(p);
}

// Runs the model again, so afterwards Model() holds this run, while the grids still show the last
// Evaluate.
QString TFrmFigr::FinalFormula()
{
    const int kind = std::max(CmbFig->currentIndex(), 0);
    m_model.Run(kind, Entries(), Values(), GlobalSettings.BasicCalF1Count);
    return m_model.FinalFormula();
}

void TFrmFigr::SheetChanged(const TSheetChange &change)
{
    // An entry stored in a dimension cell; the grid's own lay-out changes are not edits.
    if (m_updating > 0 || change.Kind != TSheetChangeKind::Cells)
        return;
    // Column 1 holds only labels, so a change that ends there (Right = 1) is no reason to
    // evaluate. A Left of -1 skips this test and is evaluated.
    if (change.Area.Left != -1 && change.Area.Right < 2)
        return;
    Evaluate();
}

void TFrmFigr::DesignGridSelectionChange()
{
    if (m_highlighted < 0)
        return;
    const int row = DesignGrid->Row();
    // Rows 2, 3 and 4 give the variants 1, 2 and 3; the header and the later rows give the base
    // picture 0.
    const int variant = row >= kFirstDimRow && row < kFirstDimRow + 3 ? row - 1 : 0;
    ShowPicture(std::max(CmbFig->currentIndex(), 0), variant);
}

void TFrmFigr::DesignGridKeyDownToReturn()
{
    // Enter leads on to the button only once there is a quantity other than zero; until then the
    // focus is left alone.
    if (StrToFloatSafe(EdtSury->text()) != 0)
        BtnOK->setFocus();
}

void TFrmFigr::BtnOKClick()
{
    // Text still in an open cell editor is not in the sheet yet, and Entries would miss it.
    DesignGrid->CommitEdit();
    if (m_rec) {
        m_rec->Kind = uint8_t(std::max(CmbFig->currentIndex(), 0));
        m_rec->Dims = Entries();
        // The model may last have run for FinalFormula with other settings, so it runs once more
        // before its formula is stored.
        Evaluate();
        m_rec->Formula = m_model.FinalFormula();
    }
    done(1);
}

void TFrmFigr::BtnAnswerClick()
{
    const bool showValues = FormulaGrid->isVisible();
    FormulaGrid->setVisible(!showValues);
    AnswerGrid->setVisible(showValues);
    // The caption names the view the next press will bring, not the one now in sight.
    BtnAnswer->setText(showValues ? QStringLiteral("算式表示") : QStringLiteral("値表示"));
}

void TFrmFigr::PMCutClick()
{
    // The menu opens over all three grids, but cut, copy and paste work on the dimension grid in
    // each case.
    DesignGrid->CutToClipboard();
}

void TFrmFigr::PMCopyClick()
{
    DesignGrid->CopyToClipboard();
}

void TFrmFigr::PMPasteClick()
{
    DesignGrid->PasteFromClipboard();
}

void TFrmFigr::PMDeleteClick()
{
    QWidget *focus = QApplication::focusWidget();
    // With the focus in the formula grid the dimension entries are cleared too. Any other focused
    // widget is sent a Delete key press and handles it itself.
    if (InDesignGrid(focus) || InFormulaGrid(focus)) {
        DesignGrid->ClearSelection();
    } else if (focus) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(focus, &press);
    }
}

int TFrmFigr::ShowOver(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm();
}

void TFrmFigr::showEvent(QShowEvent *event)
{
    TFormEx::showEvent(event);
    CmbFig->setFocus();
}

bool TFrmFigr::InDesignGrid(const QWidget *w) const
{
    // The focus can sit on a child of the grid, such as its viewport, so descendants count as
    // well. Null gives false.
    return w && (w == DesignGrid || DesignGrid->isAncestorOf(w));
}

bool TFrmFigr::InFormulaGrid(const QWidget *w) const
{
    return w && (w == FormulaGrid || FormulaGrid->isAncestorOf(w));
}

bool TFrmFigr::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            // Enter outside the grids and the two buttons moves on to the next control.
            focusNextChild();
            // Coming into the grid by Enter starts at the first dimension, whichever cell was
            // current before.
            if (InDesignGrid(QApplication::focusWidget()))
                DesignGrid->GotoCell(2, kFirstDimRow);
            return true;
        }
    }
    return TFormEx::eventFilter(watched, event);
}

// QDialog would answer Enter by pressing its default button, so the key is taken here unless a
// push button has the focus.
void TFrmFigr::keyPressEvent(QKeyEvent *event)
{
    // Enter reaches the dialog only from the grids: it never closes it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !qobject_cast<QPushButton *>(QApplication::focusWidget())) {
        event->accept();
        return;
    }
    TFormEx::keyPressEvent(event);
}

} // namespace zq
