// The page and cell property grids of the base sheet form, the edit tool bar with its font boxes
// and formatting buttons, and the colour and border dialogs they open.
#include "FrmDesign.h"

#include "controls/PropRows.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/PropGrid.h"
#include "foundation/MessageService.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/LineBorders.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "sheetgrid/ui/FrmColorPalette.h"
#include "sheetgrid/ui/FrmLinePalette.h"

#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>

namespace zq {

namespace {

constexpr TColor kWindowText = 0x000000;
// The high byte is blue, so 0x800000 is dark blue rather than dark red.
constexpr TColor kNavy = 0x800000;
constexpr int kFontSizes[] = {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// Rows that do not apply: dimmed, yet still readable on the grid's white.
TColor GreyedText()
{
    return FromQColor(GridColors::BtnFace.darker(150));
}

// Edit kinds without a case of their own end up read-only, so a newly added kind cannot be edited
// in the grid until it is listed here.
uint8_t GridKind(TPropEditKind edit)
{
    switch (edit) {
    case TPropEditKind::Text:
        return pkText;
    case TPropEditKind::List:
        return pkFixedList;
    case TPropEditKind::YesNo:
        return pkYesNo;
    case TPropEditKind::Button:
        return pkFixedValueButton;
    case TPropEditKind::Color:
        return pkColorButton;
    default:
        return pkReadOnly;
    }
}

// Items and values share one index: values[i] belongs to items[i], so N must not exceed
// kPropItems. An item's Row says where it appears, and 255 keeps it out of the grid.
template <size_t N>
void FillGrid(TPropGrid *grid, const std::array<TPropObj, TFrmDesign::kPropItems> &items,
              const std::array<TPropValue, N> &values)
{
    int shown = 0;
    // The comparison adds 1 for an item that has a row. Rows must run from 0 without gaps: with
    // rows 0, 1 and 5 the count is 3, and the item at row 5 is skipped below.
    for (const TPropObj &item : items)
        shown += item.Row != 255;
    grid->SetCount(shown);
    for (size_t i = 0; i < N; ++i) {
        const int row = items[i].Row;
        if (row == 255 || row >= shown)
            continue;
        const TPropValue &v = values[i];
        const bool colour = v.Edit == TPropEditKind::Color;
        // A caption carried by the value wins over the item's fixed one. Colours arrive as numbers
        // and are turned into text here, with their name passed separately as the last argument.
        grid->SetItem(row, GridKind(v.Edit), v.Caption.isEmpty() ? items[i].Caption : v.Caption,
                      colour ? ColorValueText(QString::number(v.Color)) : v.Value,
                      items[i].Category, v.Greyed ? GreyedText() : kWindowText,
                      v.Greyed ? GreyedText() : kNavy, colour ? v.ColorName : QString());
        // A row may have no pick list, hence the test. Where there is one it is replaced even by
        // an empty list, so no choices from an earlier cell remain.
        if (QStringList *list = grid->GetPickList(row))
            *list = v.PickList;
    }
    grid->RefreshEditColor();
    grid->viewport()->update();
}

// Turns a grid row back into an item index by searching for the Row that matches, the reverse of
// the placement in FillGrid. Gives -1 for a negative row or one that no item occupies.
int ItemAt(const std::array<TPropObj, TFrmDesign::kPropItems> &items, int gridRow)
{
    if (gridRow < 0)
        return -1;
    for (int i = 0; i < TFrmDesign::kPropItems; ++i)
        if (items[size_t(i)].Row == gridRow)
            return i;
    return -1;
}

// Collects the list entries alone; a text typed into the box is not among them, because the boxes
// are set to NoInsert.
QStringList ComboItems(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Orders the corners so that loops and Left or Top can be relied on: a block with Left 5 and Right
// 2 comes back as Left 2 and Right 5. It works on a copy, so the grid's own selection keeps its
// direction.
TGridRect Normalised(TGridRect r)
{
    if (r.Left > r.Right)
        std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom)
        std::swap(r.Top, r.Bottom);
    return r;
}

} // namespace

// Builds the bar from left to right, in the order of the calls. The two colour actions must exist
// before the arrow buttons are wired and before their icons are copied at the end.
void TFrmDesign::CreateEditBar()
{
    ToolBarEdit = new QToolBar(this);
    ToolBarEdit->setObjectName(QStringLiteral("ToolBarEdit"));
    ToolBarEdit->setIconSize(QSize(16, 16));
    FontNameList = new QComboBox(ToolBarEdit);
    FontNameList->setObjectName(QStringLiteral("FontNameList"));
    FontNameList->setEditable(true);
    FontNameList->addItems({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("ＭＳ 明朝")});
    FontNameList->setMinimumContentsLength(9);
    FontSizeList = new QComboBox(ToolBarEdit);
    FontSizeList->setObjectName(QStringLiteral("FontSizeList"));
    FontSizeList->setEditable(true);
    for (int size : kFontSizes)
        FontSizeList->addItem(QString::number(size));
    FontSizeList->setMinimumContentsLength(3);
    // Typed names and sizes format the cells; they do not join the lists.
    FontNameList->setInsertPolicy(QComboBox::NoInsert);
    FontSizeList->setInsertPolicy(QComboBox::NoInsert);
    ToolBarEdit->addWidget(FontNameList);
    ToolBarEdit->addWidget(FontSizeList);
    // A pick from the list, or Enter on a typed text.
    connect(FontNameList, &QComboBox::textActivated, this, [this] { FontNameListChange(); });
    connect(FontSizeList, &QComboBox::textActivated, this, [this] { FontSizeListChange(); });
    connect(FontNameList->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { FontNameListChange(); });
    connect(FontSizeList->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { FontSizeListChange(); });
    ToolBarEdit->addSeparator();

    // Creates one action, stores it in the member passed by reference and routes its click to
    // ToolButtonClick, which tells the buttons apart by pointer.
    auto button = [this](QAction *&action, const char *name, const char *icon, const char *hint,
                         bool checkable) {
        action =
            ToolBarEdit->addAction(ControlsIcon(QString::fromUtf8(icon)), QString::fromUtf8(hint));
        action->setObjectName(QString::fromUtf8(name));
        action->setCheckable(checkable);
        // The pointer is captured by value, so this must follow the assignment above. triggered is
        // not emitted by setChecked, which lets ShowCellProperty set the check marks without
        // formatting any cells.
        connect(action, &QAction::triggered, this, [this, action] { ToolButtonClick(action); });
    };
    button(TBBold, "TBBold", "bold", "太字", true);
    button(TBItalic, "TBItalic", "italic", "斜体", true);
    button(TBUnderLine, "TBUnderLine", "underline", "下線", true);
    ToolBarEdit->addSeparator();
    button(TBLeft, "TBLeft", "align-left", "左揃え", true);
    button(TBCenter, "TBCenter", "align-center", "中央揃え", true);
    button(TBRight, "TBRight", "align-right", "右揃え", true);
    button(TBSelCenter, "TBSelCenter", "align-center-across", "範囲内で中央揃え", true);
    ToolBarEdit->addSeparator();
    button(TBBackColor, "TBBackColor", "fill-colour", "セルの色", false);
    // The action's data is the palette index that a plain click applies. CellPropertyNeedColor
    // replaces it when another colour is accepted.
    TBBackColor->setData(26);
    PopupBackColor = new QToolButton(ToolBarEdit);
    PopupBackColor->setObjectName(QStringLiteral("PopupBackColor"));
    ToolBarEdit->addWidget(PopupBackColor);
    button(TBFontColor, "TBFontColor", "font-colour", "フォントの色", false);
    TBFontColor->setData(16);
    PopupFontColor = new QToolButton(ToolBarEdit);
    PopupFontColor->setObjectName(QStringLiteral("PopupFontColor"));
    ToolBarEdit->addWidget(PopupFontColor);
    for (QToolButton *popup : {PopupBackColor, PopupFontColor}) {
        popup->setArrowType(Qt::DownArrow);
        popup->setAutoRaise(true);
        popup->setFixedWidth(12);
        // A placeholder until ShowCellProperty stores the palette index of the shown cell here.
        popup->setProperty("tag", -1);
        popup->setToolTip(popup == PopupBackColor ? QStringLiteral("セルの色の選択")
                                                  : QStringLiteral("フォントの色の選択"));
        // The arrow hands over its neighbouring colour action, not itself, since the index to
        // preselect and the icon to repaint both belong to that action.
        connect(popup, &QToolButton::clicked, this, [this, popup] {
            PopupColorPopup(popup == PopupBackColor ? TBBackColor : TBFontColor);
        });
    }
    // Keeps the icons as they are before any colour bar is drawn, so PaintColorButton can start
    // afresh each time. Slot 0 is the cell colour and slot 1 the font colour, as that method
    // expects.
    FButtonImages[0] = TBBackColor->icon().pixmap(QSize(16, 16)).toImage();
    FButtonImages[1] = TBFontColor->icon().pixmap(QSize(16, 16)).toImage();
}

void TFrmDesign::WirePropertyGrids()
{
    // The longest captions and values stay whole at any font size.
    const QFontMetrics fm = fontMetrics();
    const int keyWidth = fm.horizontalAdvance(QStringLiteral("繰返し開始列番号")) + 30;
    PageProperty->SetKeyColWidth(keyWidth);
    CellProperty->SetKeyColWidth(keyWidth);
    PnlLeft->setMinimumWidth(keyWidth + fm.horizontalAdvance(QStringLiteral("範囲内で中央揃え")) +
                             fm.height() * 2 + 24);
    // The grid's callbacks and the form's handlers take their arguments in different orders.
    PageProperty->OnValueChanging = [this](int index, QString &value, bool &update) {
        PagePropertyValueChanging(index, update, value);
    };
    // Here before and after change places. Both are strings, so the compiler would not notice if
    // they were passed on in the wrong order.
    PageProperty->OnValueChange = [this](int index, const QString &before, const QString &after) {
        PagePropertyValueChange(index, after, before);
    };
    CellProperty->OnValueChanging = [this](int index, QString &value, bool &update) {
        CellPropertyValueChanging(index, update, value);
    };
    CellProperty->OnValueChange = [this](int index, const QString &before, const QString &after) {
        CellPropertyValueChange(CellProperty, index, after, before);
    };
    // The handler writes the chosen colour's text into its argument, but the grid passes a
    // constant, so it gets a local copy. The grid shows the new colour through the refill in
    // ApplyCellValue.
    CellProperty->OnNeedColor = [this](int index, const QString &value) {
        QString v = value;
        CellPropertyNeedColor(CellProperty, index, v);
    };
    CellProperty->OnNeedValue = [this](int index, const QString &value) {
        CellPropertyNeedValue(CellProperty, index, value);
    };
    // A value typed and not yet entered counts as a change, as a cell's text does: Ctrl+S
    // stores it and closing asks.
    for (TPropGrid *grid : {PageProperty, CellProperty})
        connect(grid->Editor(), &QLineEdit::textEdited, this, [this] { SetModified(true); });
}

// Gives -1 for an item that is not shown. An item outside the array, negative ones included, makes
// at() throw.
int TFrmDesign::CellGridRow(int item) const
{
    const uint8_t row = FCellItems.at(size_t(item)).Row;
    return row == 255 ? -1 : row;
}

int TFrmDesign::CellItemAt(int gridRow) const
{
    return ItemAt(FCellItems, gridRow);
}

int TFrmDesign::PageItemAt(int gridRow) const
{
    return ItemAt(FPageItems, gridRow);
}

// The foot grid is optional and is tested; the work grid is taken to exist.
void TFrmDesign::RepaintGrids()
{
    WorkGrid()->viewport()->update();
    if (FootGrid())
        FootGrid()->viewport()->update();
}

// A value the memory cannot take is reported; the editor and its unsaved work stay.
bool TFrmDesign::GuardedApply(const std::function<void()> &apply)
{
    // Only a failed allocation is caught; other exceptions pass through. Nothing is rolled back
    // here, so the callers read the properties back from the sheet after success and failure
    // alike.
    try {
        apply();
        return true;
    } catch (const std::bad_alloc &) {
        ShowError(QStringLiteral("メモリが不足しているため、設定を変更できませんでした。"));
        return false;
    }
}

// ---- page grid

void TFrmDesign::ShowPageProperty()
{
    TSheet *work = WorkGrid()->Sheet();
    if (!work)
        return;
    // The values outlive the fill because PagePropertyValueChange looks up the tag of a chosen
    // text in them.
    m_pageValues = TPageProperty(work, int(FLsData.LsTyp)).Fill();
    FillGrid(PageProperty, FPageItems, m_pageValues);
}

// Runs before a value is taken and decides through update whether it may be. When the row has no
// item or there is no sheet, update keeps the value the grid gave it.
void TFrmDesign::PagePropertyValueChanging(int index, bool &update, QString &value)
{
    const int item = PageItemAt(index);
    if (item < 0 || !WorkGrid()->Sheet())
        return;
    QString message;
    update = TPageProperty(WorkGrid()->Sheet(), int(FLsData.LsTyp)).Check(item, value, message);
    // A refusal without a message stays silent.
    if (!update && !message.isEmpty())
        ShowInfo(message);
}

void TFrmDesign::PagePropertyValueChange(int index, const QString &after, const QString &before)
{
    (void)before;
    const int item = PageItemAt(index);
    if (item < 0 || !WorkGrid()->Sheet())
        return;
    TPageProperty page(WorkGrid()->Sheet(), int(FLsData.LsTyp));
    GuardedApply([&] {
        // The tag comes from the values shown when the user chose, so this must run before
        // ShowPageProperty replaces them. When Apply returns true, the cursor is placed again on
        // the cell it is already on.
        if (page.Apply(item, after, m_pageValues[size_t(item)].TagOf(after)))
            WorkGrid()->GotoCell(WorkGrid()->Col(), WorkGrid()->Row());
    });
    // Reads everything back from the sheet, so the grid shows what was stored rather than what was
    // typed.
    ShowPageProperty();
    ArrangeHead();
    DesignBook->UpdateGrids(7);
    RepaintGrids();
    SetModified(true);
}

// ---- cell grid

void TFrmDesign::ShowCellProperty(TDesignGrid *grid, int col, int row)
{
    // Outside design mode the property grid, the tool bar and the remembered values stay as they
    // were.
    if (!grid || !grid->Sheet() || !grid->GetDesignMode())
        return;
    TCellProperty cell(grid->Sheet(), WorkGrid()->Sheet());
    // The choices offered for font name and size are those of the tool bar boxes, so an entry
    // added there appears here too.
    cell.SetFontLists(ComboItems(FontNameList), ComboItems(FontSizeList));
    m_cellValues = cell.Fill(col, row);
    // Remembered for CellPropertyValueChanging, which checks against this column, and for
    // ApplyCellValue, which falls back on it.
    m_cellCol = col;
    FillGrid(CellProperty, FCellItems, m_cellValues);

    // While this is above zero the font box handlers do nothing, so filling the boxes cannot
    // format the cells. It is a counter, not a flag, so nested updates do not release it early.
    ++m_propertyUpdating;
    const auto &v = m_cellValues;
    // The alignment is matched by its displayed text, so these strings must stay the same as those
    // sent by ToolButtonClick. Any other value leaves all four buttons released.
    const QString align = v[TCellProperty::ciHAlign].Value;
    TBLeft->setChecked(align == QStringLiteral("左揃え"));
    TBCenter->setChecked(align == QStringLiteral("中央揃え"));
    TBRight->setChecked(align == QStringLiteral("右揃え"));
    TBSelCenter->setChecked(align == QStringLiteral("範囲内で中央揃え"));
    TBBold->setChecked(v[TCellProperty::ciBold].Value == QStringLiteral("Yes"));
    TBItalic->setChecked(v[TCellProperty::ciItalic].Value == QStringLiteral("Yes"));
    TBUnderLine->setChecked(v[TCellProperty::ciUnderline].Value == QStringLiteral("Yes"));
    FontNameList->setEditText(v[TCellProperty::ciFontName].Value);
    FontSizeList->setEditText(v[TCellProperty::ciFontSize].Value);
    // The dialog preselects these when it is opened from the property grid; the tool bar arrows
    // use the action's data instead.
    PopupFontColor->setProperty("tag", v[TCellProperty::ciFontColor].PaletteIndex);
    PopupBackColor->setProperty("tag", v[TCellProperty::ciBackColor].PaletteIndex);
    --m_propertyUpdating;
}

void TFrmDesign::CellPropertyValueChanging(int index, bool &update, QString &value)
{
    const int item = CellItemAt(index);
    TDesignGrid *grid = ActiveGrid();
    if (item < 0 || !grid->Sheet())
        return;
    // Uses the column last shown if there is one, otherwise the left edge of the selection: with
    // m_cellCol at 0 and a selection from column 5 back to 2, the check is made for column 2.
    const int col = m_cellCol > 0 ? m_cellCol : Normalised(grid->Selection()).Left;
    QString message;
    update = TCellProperty(grid->Sheet(), WorkGrid()->Sheet()).Check(item, value, col, message);
    // Unlike the page grid, a message is shown even when the value is accepted.
    if (!message.isEmpty())
        ShowInfo(message);
}

void TFrmDesign::CellPropertyValueChange(TPropGrid *sender, int index, const QString &after,
                                         const QString &before)
{
    (void)before;
    // With a sender the index is a grid row; without one it is already an item number, as
    // CellPropertyNeedColor passes it. The range test that follows protects the array access
    // below.
    const int item = sender ? CellItemAt(index) : index;
    if (item < 0 || item >= kPropItems)
        return;
    ApplyCellValue(item, after, m_cellValues[size_t(item)].TagOf(after));
}

// The common path for the cell grid and the tool bar: it changes the whole selection, then refills
// grid and buttons from the sheet. The tool bar has no pick list entry to refer to and passes -1
// as the tag.
void TFrmDesign::ApplyCellValue(int item, const QString &value, int tag)
{
    TDesignGrid *grid = ActiveGrid();
    if (!grid->Sheet())
        return;
    TCellProperty cell(grid->Sheet(), WorkGrid()->Sheet());
    // These starting values count when Apply throws: applied is then never assigned, and the
    // refill below still has a cell to show.
    TCellProperty::TApplied applied{m_cellCol, grid->Row()};
    GuardedApply([&] {
        applied = cell.Apply(item, value, tag, Normalised(grid->Selection()));
        if (applied.PlaceCursor)
            WorkGrid()->GotoCell(WorkGrid()->Col(), WorkGrid()->Row());
    });
    ShowCellProperty(grid, applied.Col, applied.Row);
    RepaintGrids();
    SetModified(true);
}

int TFrmDesign::ColorTag(QAction *button) const
{
    return button->data().toInt();
}

// Shows the palette and returns the picked index through chosen, which is left untouched on
// cancel. The item settles the wording and the default colour; whatever is not ciBackColor is
// treated as the font colour.
bool TFrmDesign::RunColorDialog(int item, int preselect, const QPoint &at, int &chosen)
{
    const bool back = item == TCellProperty::ciBackColor;
    TColorPalette *palette = WorkGrid()->GetColorPalette();
    TFrmColorPalette dialog(this);
    dialog.SetSelected(preselect);
    const int result =
        dialog.Execute(this, *palette, at.x(), at.y(),
                       back ? QStringLiteral("塗りつぶしなし") : QStringLiteral("自動"),
                       back ? GridColors::Window : GridColors::WindowText);
    if (result != QDialog::Accepted)
        return false;
    chosen = dialog.GetSelected();
    // The dialog may have given entries new colours: the book takes them all.
    for (int i = 0; i < TColorPalette::Count; ++i)
        DesignBook->SetPaletteColor(i, int32_t(dialog.GetColor(i)), dialog.GetName(i));
    return true;
}

// Serves two callers. From the property grid, index is a row, the dialog opens at the mouse and
// preselects the cell's colour. From the tool bar, sender is null, index is an item and value
// holds the palette index to preselect.
void TFrmDesign::CellPropertyNeedColor(TPropGrid *sender, int index, QString &value)
{
    const int item = sender ? CellItemAt(index) : index;
    if (item != TCellProperty::ciFontColor && item != TCellProperty::ciBackColor)
        return;
    const bool back = item == TCellProperty::ciBackColor;
    QAction *button = back ? TBBackColor : TBFontColor;
    QToolButton *popup = back ? PopupBackColor : PopupFontColor;
    QPoint at = QCursor::pos();
    int preselect = popup->property("tag").toInt();
    if (!sender) {
        preselect = value.toInt();
        // Opens the dialog at the lower left corner of the button; if the action has no widget,
        // the mouse position stands.
        if (QWidget *w = ToolBarEdit->widgetForAction(button))
            at = w->mapToGlobal(QPoint(0, w->height()));
    }
    int chosen = -1;
    if (RunColorDialog(item, preselect, at, chosen)) {
        // The null sender marks item as an item number; passing sender on would have it looked up
        // as a grid row. The colour travels as its palette index in text form, so entry 5 is
        // applied as "5".
        CellPropertyValueChange(nullptr, item, QString::number(chosen), value);
        value = ColorValueText(QString::number(WorkGrid()->GetColorPalette()->GetColor(chosen)));
        // Must come before the repaint, since PaintColorButton reads the index from the action's
        // data.
        button->setData(chosen);
        PaintColorButton(button);
    }
    RepaintGrids();
    SetModified(true);
}

void TFrmDesign::CellPropertyNeedValue(TPropGrid *sender, int index, const QString &value)
{
    (void)value;
    if ((sender ? CellItemAt(index) : index) != TCellProperty::ciBorders)
        return;
    TDesignGrid *grid = ActiveGrid();
    TSheet *sheet = grid->Sheet();
    // The same widened block serves for reading, for the dialog's shape and for writing. The
    // dialog edits its own set of borders, and the sheet receives them only on acceptance.
    const TGridRect block = TLineBorders::WidenedBlock(sheet, Normalised(grid->Selection()));
    TFrmLinePalette dialog(this);
    dialog.Borders().Read(sheet, block);
    const QPoint at = QCursor::pos();
    if (dialog.Execute(this, TLineBorders::ShapeOf(block), at.x(), at.y(),
                       grid->GetColorPalette()) == QDialog::Accepted)
        dialog.Borders().Write(sheet, block);
    RepaintGrids();
    SetModified(true);
}

// ---- edit tool bar

void TFrmDesign::ToolButtonClick(QAction *button)
{
    using C = TCellProperty;
    // Left, centre and right ignore the checked state. A click on a pressed TBLeft releases it,
    // left is applied again, and ShowCellProperty then sets the button from the cell. TBSelCenter
    // does look at its state, and falls back to plain centring when released.
    if (button == TBLeft)
        ApplyCellValue(C::ciHAlign, QStringLiteral("左揃え"), -1);
    else if (button == TBCenter)
        ApplyCellValue(C::ciHAlign, QStringLiteral("中央揃え"), -1);
    else if (button == TBRight)
        ApplyCellValue(C::ciHAlign, QStringLiteral("右揃え"), -1);
    else if (button == TBSelCenter)
        ApplyCellValue(C::ciHAlign,
                       button->isChecked() ? QStringLiteral("範囲内で中央揃え")
                                           : QStringLiteral("中央揃え"),
                       -1);
    else if (button == TBBold || button == TBItalic || button == TBUnderLine)
        ApplyCellValue(button == TBBold     ? C::ciBold
                       : button == TBItalic ? C::ciItalic
                                            : C::ciUnderline,
                       button->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"), -1);
    else if (button == TBBackColor || button == TBFontColor)
        ApplyCellValue(button == TBBackColor ? C::ciBackColor : C::ciFontColor,
                       QString::number(ColorTag(button)), -1);
}

void TFrmDesign::FontNameListChange()
{
    // The name is applied as typed, without a check against the list.
    if (!m_propertyUpdating)
        ApplyCellValue(TCellProperty::ciFontName, FontNameList->currentText(), -1);
}

void TFrmDesign::FontSizeListChange()
{
    if (m_propertyUpdating)
        return;
    bool number = false;
    // Blanks around the number are dropped, so " 12 " gives 12. An empty text or "12.5" fails to
    // convert and is turned away below, as are 0 and 410.
    const int size = FontSizeList->currentText().trimmed().toInt(&number);
    // A typed size that is no size would leave the cells without a font to draw with.
    if (!number || size < 1 || size > 409) {
        ++m_propertyUpdating;
        // Puts back the size last read from the cell; the counter around it keeps this from being
        // taken as a new choice.
        FontSizeList->setEditText(m_cellValues[TCellProperty::ciFontSize].Value);
        --m_propertyUpdating;
        return;
    }
    // Sends the parsed number rather than the text, so "012" is applied as "12".
    ApplyCellValue(TCellProperty::ciFontSize, QString::number(size), -1);
}

// Offers the button's current index for preselection. The colour text that comes back in value is
// not needed here, because the callee has already updated the cells and the button.
void TFrmDesign::PopupColorPopup(QAction *button)
{
    QString value = QString::number(ColorTag(button));
    CellPropertyNeedColor(
        nullptr, button == TBBackColor ? TCellProperty::ciBackColor : TCellProperty::ciFontColor,
        value);
}

void TFrmDesign::PaintColorButton(QAction *button)
{
    // A copy: QImage detaches on the first write, so the stored icon keeps no trace of earlier
    // bars.
    QImage image = FButtonImages[button == TBBackColor ? 0 : 1];
    if (image.isNull())
        return;
    // QPainter cannot draw on palette-indexed images, and the alpha channel keeps the icon's
    // background transparent.
    image = image.convertToFormat(QImage::Format_ARGB32);
    QPainter p(&image);
    // The painter works in the image's own points, fewer than its pixels on a scaled screen.
    const QSizeF size = image.deviceIndependentSize();
    // On a 16 by 16 point icon the bar starts at y 12 and is 4 high. The black fill remains as a
    // one-point frame around a colour field of 14 by 2.
    const QRectF bar(0, size.height() - 4, size.width(), 4);
    p.fillRect(bar, Qt::black);
    p.fillRect(bar.adjusted(1, 1, -1, -1),
               PaletteColor(WorkGrid()->GetColorPalette()->GetColor(ColorTag(button))));
    // Painting has to be finished before the image is turned into a pixmap.
    p.end();
    button->setIcon(QIcon(QPixmap::fromImage(image)));
}

} // namespace zq
