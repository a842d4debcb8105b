// The registered unit-price picker.
#include "costcalc/unitprice/ui/FrmZryRefY.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/EditUpDown.h"
#include "costcalc/unitprice/RegisteredPrices.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/FieldSize.h"
#include "database/MasterLookups.h"
#include "database/TableDefs.h"
#include "foundation/Colors.h"
#include "foundation/Graphics.h"
#include "foundation/LibNumber.h"
#include "foundation/MessageService.h"
#include "foundation/NumberFormat.h"
#include "foundation/ui/InputState.h"
#include "tablesheets/references/ZryRef.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zq::unitprice {

namespace {

// Shows the registered unit prices for one code and lets the user take one or register another.
// List and entry texts follow each other: choosing a row fills the texts, and editing a text looks
// up the matching row. The lookup's answer decides between selecting and registering, which sets
// the buttons and whether the price can be typed. m_syncing keeps one direction from setting off
// the other. Setup fills the model before the list, and the dialog closes with 1 once the model
// has accepted the registration or the selection.
constexpr int kFormIcon = 61;
constexpr int kPriceColumn = 6;

QLineEdit *Edit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

void SetBack(QLineEdit *edit, TColor colour)
{
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, ToQColor(colour));
    edit->setPalette(p);
}

// The list's grid lines: a line right of and below every cell.
class TGridLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The lines are drawn after the cell, so a selected row's background doesn't cover them. The
    // painter is shared between cells, hence save and restore around the pen.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        const QRect r = option.rect;
        // QRect's right and bottom are its last pixels, so the lines stay inside the cell: one
        // starting at x 10 with width 85 gets its line at x 94.
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
};

// Indexed by list column; 0 sets no width. Column 0 gets no text and column 3, the name,
// stretches. For columns 1, 2, 5 and 6 FillPriceList uses the value as a minimum.
constexpr int kColumnWidths[] = {0, 85, 96, 0, 192, 75, 110};

} // namespace

QTreeWidget *NewPriceList(QWidget *parent)
{
    QTreeWidget *list = NewRefList(parent, {QStringLiteral("適用年月"), QStringLiteral("コード"),
                                            QStringLiteral("名　称"), QStringLiteral("規　格"),
                                            QStringLiteral("単　位"), QStringLiteral("単　価")});
    list->setObjectName(QStringLiteral("LstYList"));
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 1; c <= kPriceColumn; ++c)
        if (kColumnWidths[c] > 0)
            list->setColumnWidth(c, kColumnWidths[c]);
    list->setItemDelegate(new TGridLineDelegate(list));
    // The name takes the spare width, so the last column must not stretch as well.
    list->header()->setSectionResizeMode(3, QHeaderView::Stretch);
    list->header()->setStretchLastSection(false);
    list->headerItem()->setTextAlignment(kPriceColumn, Qt::AlignRight | Qt::AlignVCenter);
    return list;
}

// Replaces the whole list. Items keep the order of the rows, which LstYListChange and SyncToInput
// rely on when they use an item's position as the model's row index.
void FillPriceList(QTreeWidget *list, const std::vector<TYListRow> &rows)
{
    // Keeps clearing a selected row from reporting a selection change in the middle of the
    // rebuild.
    const QSignalBlocker block(list);
    list->clear();
    for (const TYListRow &r : rows) {
        auto *item = new QTreeWidgetItem(
            list, {QString(), r.Month, r.Code, r.Name, r.Kika, r.Tani, r.Price});
        item->setTextAlignment(kPriceColumn, Qt::AlignRight | Qt::AlignVCenter);
        // Long names and 規格 are cut in their columns: the whole text on hovering.
        item->setToolTip(3, r.Name);
        item->setToolTip(4, r.Kika);
    }
    // Months, codes, units and large prices show whole, in any font size.
    for (int c : {1, 2, 5, kPriceColumn}) {
        list->resizeColumnToContents(c);
        // A month 70 wide would need 78 and stays at 85; a price 120 wide gets 128.
        list->setColumnWidth(c, std::max(kColumnWidths[c], list->columnWidth(c) + 8));
    }
}

TFrmZryRefY::TFrmZryRefY(QWidget *owner)
    : TRefForm(owner)
{
    setObjectName(QStringLiteral("FrmZryRefY"));
    setWindowTitle(QStringLiteral("登録単価選択"));
    auto *layout = new QVBoxLayout(this);
    LstYList = NewPriceList(this);
    layout->addWidget(LstYList, 1);

    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    EdtYCode = Edit(panel, "EdtYCode", 16);
    EdtYName = Edit(panel, "EdtYName", 96);
    EdtYKika = Edit(panel, "EdtYKika", 96);
    EdtStQtYMD = Edit(panel, "EdtStQtYMD", 16);
    CmbYTani = new QComboBox(panel);
    CmbYTani->setObjectName(QStringLiteral("CmbYTani"));
    CmbYTani->setEditable(true);
    CmbYTani->setInsertPolicy(QComboBox::NoInsert);
    CmbYTani->lineEdit()->setMaxLength(16);
    // Name, 規格 and unit go into the registered prices' columns (and the name into the sheet's):
    // longer texts would be cut unseen once saved.
    const TTableDef &prices = TableDefYL();
    LimitEditBytes(EdtYName, FieldSize(prices, "YTNKNAME"), QStringLiteral("名称"));
    LimitEditBytes(EdtYKika, FieldSize(prices, "YTNKKIKA"), QStringLiteral("規格"));
    LimitEditBytes(CmbYTani->lineEdit(), FieldSize(prices, "YTNKTANI"), QStringLiteral("単位"));
    EudYTanka = new TEditUpDown(panel);
    EudYTanka->setObjectName(QStringLiteral("EudYTanka"));
    EudYTanka->SetFormat(QStringLiteral("#,##0.###"));
    EudYTanka->SetMinEnabled(false);
    EudYTanka->SetMaxEnabled(false);
    EudYTanka->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EudYTanka->SetMaxLength(24);
    EudYTanka->setMinimumHeight(EdtYKika->sizeHint().height());
    m_priceLabel = new QLabel(QStringLiteral("単　　　価"), panel);
    m_yenLabel = new QLabel(QStringLiteral("円"), panel);
    // A field spans three grid columns by default. The code takes one, which leaves room for the
    // month beside it.
    const auto row = [&](int r, const QString &caption, QWidget *field, int span = 3) {
        grid->addWidget(new QLabel(caption, panel), r, 0);
        grid->addWidget(field, r, 1, 1, span);
    };
    row(0, QStringLiteral("コ　ー　ド"), EdtYCode, 1);
    grid->addWidget(new QLabel(QStringLiteral("適用年月"), panel), 0, 2, Qt::AlignRight);
    grid->addWidget(EdtStQtYMD, 0, 3);
    row(1, QStringLiteral("名　　　称"), EdtYName);
    row(2, QStringLiteral("規　　　格"), EdtYKika);
    row(3, QStringLiteral("単　　　位"), CmbYTani, 1);
    grid->addWidget(m_priceLabel, 4, 0);
    auto *price = new QHBoxLayout;
    price->addWidget(EudYTanka, 1);
    price->addWidget(m_yenLabel);
    grid->addLayout(price, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addWidget(panel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnAdd =
        new QPushButton(ControlsIcon(QStringLiteral("insert")), QStringLiteral("新規登録"), this);
    BtnSelect =
        new QPushButton(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("選　択"), this);
    for (QPushButton *b : {BtnAdd, BtnSelect}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        buttons->addWidget(b);
    }
    BtnAdd->setEnabled(false);
    layout->addLayout(buttons);

    // Code and month are shown only; the name stands out in the information colour.
    for (QLineEdit *e : {EdtYCode, EdtStQtYMD}) {
        SetEditInputState(e, false);
        e->setFocusPolicy(Qt::NoFocus);
    }
    SetBack(EdtYName, GetColorInfoBack(false));
    SetRegisterMode(false);

    connect(LstYList, &QTreeWidget::itemSelectionChanged, this, &TFrmZryRefY::LstYListChange);
    // These signals also fire for texts set by the program, which is why SyncToInput tests
    // m_syncing.
    for (QLineEdit *e : {EdtYName, EdtYKika})
        connect(e, &QLineEdit::textChanged, this, &TFrmZryRefY::SyncToInput);
    connect(CmbYTani, &QComboBox::editTextChanged, this, &TFrmZryRefY::SyncToInput);
    for (QWidget *w : {static_cast<QWidget *>(EdtYName), static_cast<QWidget *>(EdtYKika),
                       static_cast<QWidget *>(CmbYTani->lineEdit())})
        w->installEventFilter(this);
    connect(EudYTanka, &TEditUpDown::OnExit, this, [this] { ShowPrice(EudYTanka->Text()); });
    connect(BtnAdd, &QPushButton::clicked, this, &TFrmZryRefY::BtnAddClick);
    connect(BtnSelect, &QPushButton::clicked, this, &TFrmZryRefY::BtnSelectClick);
    resize(860, 520);
}

TFrmZryRefY::~TFrmZryRefY() = default;

// zry must not be null, as its code is read here. Call this once per form: the suffix is appended
// to the title as it stands.
void TFrmZryRefY::Setup(TZryObj *zry, TFYTankaList *priceList, const QString &captionSuffix,
                        const QString &date, bool showPrice, const QStringList &units,
                        const std::vector<TFYTankaItem> &registered)
{
    m_model.Setup(zry, priceList, date, showPrice);
    UseTreeIcon(kFormIcon);
    if (!captionSuffix.isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(" - ") + captionSuffix);
    EdtStQtYMD->setText(MonthCaption(m_model.Month()));
    EdtYCode->setText(zry->Code);
    LstYList->setColumnHidden(kPriceColumn, !showPrice);
    for (QWidget *w : {static_cast<QWidget *>(m_priceLabel), static_cast<QWidget *>(EudYTanka),
                       static_cast<QWidget *>(m_yenLabel)})
        w->setVisible(showPrice);
    {
        // Filling an editable combo puts its first item into the edit, and the signal for that
        // would run SyncToInput before the list is built.
        const QSignalBlocker block(CmbYTani);
        QStringList sorted = units;
        sorted.sort();
        CmbYTani->clear();
        CmbYTani->addItems(sorted);
    }
    BuildList(registered);
}

void TFrmZryRefY::BuildList(const std::vector<TFYTankaItem> &registered)
{
    m_model.BuildList(registered);
    FillPriceList(LstYList, m_model.Rows());
    // topLevelItem gives null for an index out of range, so without an own row nothing is selected
    // here. Otherwise setCurrentItem leads to LstYListChange, which fills the entry texts from
    // that row.
    if (QTreeWidgetItem *own = LstYList->topLevelItem(m_model.OwnRow())) {
        LstYList->setCurrentItem(own);
        LstYList->scrollToItem(own);
    }
}

// Copies the chosen row's texts into the entry fields, then sets the mode through the same lookup
// that typing uses. An empty selection leaves the fields alone, so a text without a match isn't
// wiped while it is typed.
void TFrmZryRefY::LstYListChange()
{
    const QList<QTreeWidgetItem *> selected = LstYList->selectedItems();
    if (selected.isEmpty() || m_syncing)
        return;
    const TZryObj texts = m_model.RowTexts(LstYList->indexOfTopLevelItem(selected.first()));
    // Without the flag, the first setText would look up the new name with the old 規格 and unit, and
    // could move the selection away from the row just chosen.
    m_syncing = true;
    EdtYName->setText(texts.Name);
    EdtYKika->setText(texts.Kika);
    CmbYTani->setEditText(texts.Tani);
    ShowPrice(texts.PerAnsr);
    m_syncing = false;
    ShowLookup(m_model.Lookup(texts.Name, texts.Kika, texts.Tani));
}

// The opposite direction: the three texts together pick the row, and if the lookup finds none the
// selection is cleared.
void TFrmZryRefY::SyncToInput()
{
    if (m_syncing)
        return;
    const TYLookup found =
        m_model.Lookup(EdtYName->text(), EdtYKika->text(), CmbYTani->currentText());
    // Otherwise setCurrentItem would run LstYListChange, which writes the entry texts again and so
    // moves the cursor while the user types.
    m_syncing = true;
    if (QTreeWidgetItem *item = LstYList->topLevelItem(found.Index)) {
        LstYList->setCurrentItem(item);
        LstYList->scrollToItem(item);
    } else {
        LstYList->clearSelection();
    }
    m_syncing = false;
    ShowLookup(found);
}

// In register mode the price is left as it stands, since the user enters it; otherwise the price
// found by the lookup replaces it.
void TFrmZryRefY::ShowLookup(const TYLookup &found)
{
    SetRegisterMode(found.RegisterMode);
    if (!found.RegisterMode) {
        // The earlier value is put back, not false, so that a call made during synchronising
        // wouldn't end it early.
        const bool was = m_syncing;
        m_syncing = true;
        ShowPrice(found.Price);
        m_syncing = was;
    }
}

// Takes a model value or the edit's own text, parses it and writes it back in the display pattern,
// so that 1234.5 reads 1,234.5.
void TFrmZryRefY::ShowPrice(const QString &text)
{
    // The text through the edit's format, whatever the value was before.
    const Extended value = StrToFloatSafe(text);
    EudYTanka->SetPosition(value);
    EudYTanka->SetText(FormatFloatPattern(EudYTanka->Format(), value));
}

// Exactly one of the two buttons is enabled. In select mode the price is closed to typing, and an
// increment of 0 keeps the up and down buttons from changing it.
void TFrmZryRefY::SetRegisterMode(bool on)
{
    BtnAdd->setEnabled(on);
    BtnSelect->setEnabled(!on);
    SetEditInputState(EudYTanka->Edit(), on);
    EudYTanka->Edit()->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    EudYTanka->SetIncrement(on ? 1 : 0);
}

void TFrmZryRefY::BtnAddClick()
{
    const QString name = EdtYName->text();
    // The texts are looked up again rather than going by the button's state: if they now match a
    // registered price, the click does nothing.
    if (!m_model.Lookup(name, EdtYKika->text(), CmbYTani->currentText()).RegisterMode)
        return;
    // A price may have been typed and not yet left; this brings it into the display pattern before
    // Register takes the text.
    ShowPrice(EudYTanka->Text());
    // Register returns a message when it refuses. The dialog then stays open and the name gets the
    // focus, whatever the reason.
    if (const auto error =
            m_model.Register(name, EdtYKika->text(), CmbYTani->currentText(), EudYTanka->Text())) {
        ShowWarning(*error);
        EdtYName->setFocus();
        return;
    }
    done(1);
}

void TFrmZryRefY::BtnSelectClick()
{
    ShowPrice(EudYTanka->Text());
    // A refusal by Select leaves the dialog open without a message.
    if (m_model.Select(EdtYName->text(), EdtYKika->text(), CmbYTani->currentText(),
                       EudYTanka->Text()))
        done(1);
}

// Entering a watched edit repeats the lookup, so row, buttons and price match the texts even if
// nothing was typed. The event is passed on, as the edit needs it too.
bool TFrmZryRefY::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        SyncToInput();
    return TRefForm::eventFilter(watched, event);
}

void TFrmZryRefY::keyPressEvent(QKeyEvent *event)
{
    if (FocusNextOnEnter(event))
        return;
    TRefForm::keyPressEvent(event);
}

void TFrmZryRefY::showEvent(QShowEvent *event)
{
    TRefForm::showEvent(event);
    // Starting on the list lets the arrow keys change the row at once.
    LstYList->setFocus();
}

// Returns 1 after registering or selecting. The row and price list are handed to the form by
// pointer, so they must stay valid until it closes.
int ExecZryRefY(TDbZQ &db, TZryObj &zry, TFYTankaList &priceList, const QString &captionSuffix,
                const QString &date, bool showPrice, QWidget *owner)
{
    const TZryRefDesign design = ReadZryRefDesign(db);
    QStringList units;
    FillZairTaniList(db, db.ZairTaniList, units, qint16(design.SystemKubn), design.JichitaiCode);
    TDbTblTool tool(&db);
    // The work number has to be set before ReadRegisteredPrices is given the tool below.
    tool.SetWorkNo(db.WorkId());
    TFrmZryRefY form(owner);
    form.Setup(&zry, &priceList, captionSuffix, date, showPrice, units,
               ReadRegisteredPrices(tool, zry.Code));
    return form.ShowModalOver(owner);
}

} // namespace zq::unitprice
