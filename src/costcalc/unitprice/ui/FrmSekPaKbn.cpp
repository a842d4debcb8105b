/*
 * Shows the rows of the model as a list with tick cells for the Z columns and 支 and a drop-down
 * for the management-expense class, and writes the settings back on OK. Setup loads the classes,
 * fills m_model and then lets BuildRows create the widgets. The entries of m_rows stand in the
 * order of m_model.Rows, and this shared index is how TakeRows brings the input back to the model.
 * BuildRows appends to the heading, the list and m_rows, so a form is set up once. The event
 * filter on the row widgets handles the wheel and clicks beside a tick box.
 */
#include "costcalc/unitprice/ui/FrmSekPaKbn.h"

#include "controls/VstTree.h"
#include "controls/ui/CheckBoxCell.h"
#include "controls/ui/ControlsResources.h"
#include "controls/ui/ImageLists.h"
#include "controls/ui/VstView.h"
#include "foundation/Colors.h"
#include "foundation/MessageService.h"
#include "foundation/ZQResource.h"
#include "foundation/ui/InputState.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace zq::unitprice {

namespace {

// The columns of a row, left to right.
enum TKbnColumn { kcNo, kcIcon, kcName, kcZZ, kcZ1, kcSFlg = kcZ1 + kZZColumns, kcKanrihi };

QColor Face()
{
    return QApplication::palette().color(QPalette::Button);
}

QColor DisplayOnly()
{
    const TColor c = GetColorBackOnlyDisplay(false);
    // A TColor keeps red in its lowest byte and blue in its third. For example 0xF0E0D0 becomes
    // red 208, green 224 and blue 240.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Even rows a little lighter than the button face.
QColor RowColour(int index)
{
    const QColor face = Face();
    if (index % 2 != 0)
        return face;
    // Five percent lighter, capped at the highest channel value: 200 becomes 210, while 250 would
    // become 262 and is held at 255.
    auto up = [](int v) { return std::min(255, int(v * 1.05)); };
    return QColor(up(face.red()), up(face.green()), up(face.blue()));
}

// The format must take exactly one int. With %.2d the index is padded to two digits, so row 3
// gives "Edt_Name_03"; the index counts from 0, unlike the number shown in the row.
QString Numbered(const char *format, int index)
{
    return QString::asprintf(format, index);
}

// The field is made without a parent, so the caller has to put it in a layout, which then gives it
// its owner.
QLineEdit *Display(const QString &name)
{
    auto *e = new QLineEdit;
    e->setObjectName(name);
    SetEditInputState(e, false);
    return e;
}

} // namespace

TFrmSekPaKbn::TFrmSekPaKbn(QWidget *owner)
    : TEntryDialog(owner)
{
    setObjectName(QStringLiteral("FrmSekPaKbn"));
    setWindowTitle(QStringLiteral("計算区分の設定"));
    setMinimumSize(700, 400);
    auto *layout = new QVBoxLayout(this);

    PnlHeader = new QWidget;
    PnlHeader->setObjectName(QStringLiteral("PnlHeader"));
    auto *header = new QGridLayout(PnlHeader);
    header->setContentsMargins(0, 0, 0, 0);
    EdtName = Display(QStringLiteral("EdtName"));
    EdtKika = Display(QStringLiteral("EdtKika"));
    EdtTani = Display(QStringLiteral("EdtTani"));
    // The order of the pairs is the order of the header lines, since the index serves as the grid
    // row.
    const std::pair<const char16_t *, QLineEdit *> fields[] = {
        {u"名　　　称", EdtName}, {u"規　　　格", EdtKika}, {u"単　　　位", EdtTani}};
    for (int i = 0; i < 3; ++i) {
        header->addWidget(new QLabel(QString::fromUtf16(fields[i].first)), i, 0);
        header->addWidget(fields[i].second, i, 1);
    }
    header->setColumnStretch(1, 1);
    layout->addWidget(PnlHeader);

    // Stays empty until BuildRows, because the width of the class column depends on classes the
    // model does not have yet.
    m_heading = NewHeading();
    layout->addWidget(m_heading);
    PnlScrLSField = new QScrollArea;
    PnlScrLSField->setObjectName(QStringLiteral("PnlScrLSField"));
    PnlScrLSField->setWidgetResizable(true);
    // Shown even for a short list, so that the heading's right margin, which BuildRows reckons
    // with the bar, fits for any number of rows.
    PnlScrLSField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PnlScrLSField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget;
    auto *rows = new QVBoxLayout(m_list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The stretch at the end keeps a few rows together at the top. BuildRows inserts its rows in
    // front of it.
    rows->addStretch(1);
    PnlScrLSField->setWidget(m_list);
    layout->addWidget(PnlScrLSField, 1);

    layout->addLayout(ButtonRow(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("OK")));
    connect(BtnOK, &QPushButton::clicked, this, &TFrmSekPaKbn::BtnOKClick);
}

// The heading and the rows both take their widths from here, which keeps them in line. The classes
// must already be in the model, as the last column is as wide as its longest class name.
int TFrmSekPaKbn::ColumnWidth(int column) const
{
    const QFontMetrics fm = fontMetrics();
    const int cell = std::max(28, fm.horizontalAdvance(QStringLiteral("Z5")) + 12);
    switch (column) {
    case kcNo:
        return fm.horizontalAdvance(QStringLiteral("項番")) + 12;
    case kcIcon:
        return 22;
    case kcName: // the least the name column gets
        return fm.horizontalAdvance(QStringLiteral("名称名称名称名称")) + 8;
    case kcZZ:
        return std::max(cell, fm.horizontalAdvance(QStringLiteral("000")) + 12);
    case kcKanrihi: {
        int widest = fm.horizontalAdvance(QStringLiteral("管理費区分の設定"));
        for (const TKanrihiItem &c : m_model.Classes)
            widest = std::max(widest, fm.horizontalAdvance(c.Name));
        return widest + 40;
    }
    // Serves the Z columns and 支. The Z columns after the first have no enumerator of their own:
    // Z3 is asked for as kcZ1 + 2.
    default:
        return cell;
    }
}

QWidget *TFrmSekPaKbn::NewHeading()
{
    auto *heading = new QWidget;
    heading->setObjectName(QStringLiteral("PnlLSHeader"));
    auto *row = new QHBoxLayout(heading);
    row->setSpacing(0);
    return heading;
}

// Puts a tick box in the middle of a panel of the column's width. The cell is returned and the
// panel comes back through the reference, because the caller places the panel in the row and the
// event filter compares against it.
TCheckBoxCell *TFrmSekPaKbn::NewCell(QWidget *row, const QString &panelName,
                                     const QString &cellName, QFrame *&panel, int width)
{
    panel = new QFrame(row);
    panel->setObjectName(panelName);
    panel->setFixedWidth(width);
    auto *centre = new QHBoxLayout(panel);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *cell = new TCheckBoxCell;
    cell->setObjectName(cellName);
    centre->addWidget(cell, 0, Qt::AlignCenter);
    panel->installEventFilter(this);
    return cell;
}

TFrmSekPaKbn::TKomkRow TFrmSekPaKbn::NewRow(int index, const QIcon &image)
{
    TKomkRow r;
    r.Frame = new QFrame;
    r.Frame->setObjectName(Numbered("PnlLSFieldFrame%.2d", index));
    // Without this a child widget does not paint its background, and the row colour set below
    // would not show.
    r.Frame->setAutoFillBackground(true);
    QPalette p = r.Frame->palette();
    p.setColor(QPalette::Window, RowColour(index));
    r.Frame->setPalette(p);
    auto *line = new QHBoxLayout(r.Frame);
    line->setContentsMargins(0, 1, 0, 1);
    line->setSpacing(0);

    r.No = new QLabel(QString::number(index + 1));
    r.No->setObjectName(Numbered("PnlLSField_No_%.2d", index));
    r.No->setAlignment(Qt::AlignCenter);
    r.No->setFixedWidth(ColumnWidth(kcNo));
    line->addWidget(r.No);
    r.Icon = new QLabel;
    r.Icon->setObjectName(Numbered("Icon_%.2d", index));
    r.Icon->setFixedWidth(ColumnWidth(kcIcon));
    r.Icon->setAlignment(Qt::AlignCenter);
    r.Icon->setPixmap(image.pixmap(16, 16));
    line->addWidget(r.Icon);
    r.Name = Display(Numbered("Edt_Name_%.2d", index));
    r.Name->setMinimumWidth(ColumnWidth(kcName));
    // Only the name takes the spare width, as in the heading, so the columns after it stay under
    // their titles.
    line->addWidget(r.Name, 1);
    r.ZZ = Display(Numbered("Edt_ZZ_%.2d", index));
    r.ZZ->setAlignment(Qt::AlignCenter);
    r.ZZ->setFixedWidth(ColumnWidth(kcZZ));
    line->addWidget(r.ZZ);
    for (int i = 0; i < kZZColumns; ++i) {
        r.Z[size_t(i)] = NewCell(r.Frame, QString::asprintf("PnlLSvZZ%d_%.2d", i + 1, index),
                                 QString::asprintf("Chk_Z%d_%.2d", i + 1, index),
                                 r.ZPanel[size_t(i)], ColumnWidth(kcZ1 + i));
        line->addWidget(r.ZPanel[size_t(i)]);
    }
    r.SFlg = NewCell(r.Frame, Numbered("PnlLSvSFlg_%.2d", index), Numbered("Chk_SFlg_%.2d", index),
                     r.SFlgPanel, ColumnWidth(kcSFlg));
    line->addWidget(r.SFlgPanel);
    r.Kanrihi = new QComboBox;
    r.Kanrihi->setObjectName(Numbered("Cmb_Kanrihi_%.2d", index));
    r.Kanrihi->setFixedWidth(ColumnWidth(kcKanrihi));
    // The entries follow the order of the model's classes, so the index in the box can be used as
    // ClassPosition.
    for (const TKanrihiItem &c : m_model.Classes)
        r.Kanrihi->addItem(c.Name);
    line->addWidget(r.Kanrihi);
    // Done last, when the widgets of the row exist. It lets the filter catch the wheel over a
    // field or the drop-down, which would otherwise change its class.
    for (QWidget *w : r.Frame->findChildren<QWidget *>())
        w->installEventFilter(this);
    return r;
}

void TFrmSekPaKbn::ShowCell(QFrame *panel, TCheckBoxCell *cell, const TSekPaKbnCell &state)
{
    cell->SetChecked(state.Checked);
    cell->setEnabled(state.Enabled);
    // Disabling the panel also disables the tick box inside it, so a cell that is enabled but not
    // editable takes no input.
    panel->setEnabled(state.Editable());
    // A disabled cell takes the button face, a locked one the display-only colour and the rest the
    // normal input background. Disabled is tested first and wins over locked.
    cell->SetColor(!state.Enabled ? Face()
                   : state.Locked ? DisplayOnly()
                                  : QApplication::palette().color(QPalette::Base));
    cell->SetCheckColor(
        state.Locked ? QApplication::palette().color(QPalette::Disabled, QPalette::WindowText)
                     : QColor(Qt::black));
    cell->setFocusPolicy(state.Editable() ? Qt::StrongFocus : Qt::NoFocus);
}

void TFrmSekPaKbn::BuildRows(TVstView &levelView)
{
    // The heading over the row columns.
    auto *heading = static_cast<QHBoxLayout *>(m_heading->layout());
    // Width of the scroll bar plus both frame edges. With a bar of 16 and a frame of 1 the heading
    // gets a margin of 1 on the left and 18 on the right.
    const int bar = PnlScrLSField->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                    2 * PnlScrLSField->frameWidth();
    heading->setContentsMargins(PnlScrLSField->frameWidth(), 0, bar, 0);
    // The header fields end where the class heading ends.
    PnlHeader->layout()->setContentsMargins(0, 0, bar, 0);
    // With stretch 0 the title has a fixed width; otherwise the width is a minimum and the title
    // grows along with the name column.
    auto head = [heading](const QString &text, int width, int stretch = 0) {
        auto *l = new QLabel(text);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::StyledPanel);
        if (stretch == 0)
            l->setFixedWidth(width);
        else
            l->setMinimumWidth(width);
        heading->addWidget(l, stretch);
    };
    head(QStringLiteral("項番"), ColumnWidth(kcNo));
    // One title covers two columns, the icon and the name, so their widths are added.
    head(QStringLiteral("名 称  ／  規 格"), ColumnWidth(kcIcon) + ColumnWidth(kcName), 1);
    head(QStringLiteral("ZZ"), ColumnWidth(kcZZ));
    for (int i = 0; i < kZZColumns; ++i)
        head(QString::asprintf("Z%d", i + 1), ColumnWidth(kcZ1 + i));
    head(QStringLiteral("支"), ColumnWidth(kcSFlg));
    head(QStringLiteral("管理費区分の設定"), ColumnWidth(kcKanrihi));

    auto *rows = static_cast<QVBoxLayout *>(m_list->layout());
    QWidget *previous = nullptr;
    for (int i = 0; i < int(m_model.Rows.size()); ++i) {
        const TSekPaKbnRow &row = m_model.Rows[size_t(i)];
        TKomkRow r = NewRow(i, levelView.Image(row.Node->ImageIndex()));
        r.Name->setText(row.Name);
        // Shows a long name from its beginning; the tooltip holds the whole of it.
        r.Name->setCursorPosition(0);
        r.Name->setToolTip(row.Name);
        r.ZZ->setText(row.ZZ);
        for (int k = 0; k < kZZColumns; ++k)
            ShowCell(r.ZPanel[size_t(k)], r.Z[size_t(k)], row.Z[size_t(k)]);
        ShowCell(r.SFlgPanel, r.SFlg, row.SFlg);
        r.Kanrihi->setCurrentIndex(row.ClassPosition);
        if (!row.ClassEnabled) {
            QPalette p = r.Kanrihi->palette();
            p.setColor(QPalette::Button, DisplayOnly());
            p.setColor(QPalette::Base, DisplayOnly());
            r.Kanrihi->setPalette(p);
            r.Kanrihi->setEnabled(false);
            r.Kanrihi->setFocusPolicy(Qt::NoFocus);
        }
        // The row has no parent until it is inserted here. This has to come before the tab order,
        // which Qt sets only between widgets of the same window.
        rows->insertWidget(i, r.Frame);
        // Tab runs along the row, then on to the next one.
        for (QWidget *w : std::initializer_list<QWidget *>{r.Z[0], r.Z[1], r.Z[2], r.Z[3], r.Z[4],
                                                           r.SFlg, r.Kanrihi}) {
            // The Z cells in the list above are named one by one, so a change of kZZColumns has to
            // be followed there.
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
        m_rows.push_back(r);
    }
    if (previous)
        setTabOrder(previous, BtnOK);
    // One scroll step is the height of a row, so one notch of the wheel moves the list by one row.
    if (!m_rows.empty())
        PnlScrLSField->verticalScrollBar()->setSingleStep(
            m_rows.front().Frame->sizeHint().height());
    else
        PnlScrLSField->setEnabled(false);
    // Never narrower than the columns need, whatever the font.
    layout()->activate();
    // Read after the layout has been activated with the new heading. The list has no horizontal
    // scroll bar, so columns that did not fit would be cut off.
    const QSize least = layout()->minimumSize();
    setMinimumSize(std::max(700, least.width()), std::max(400, least.height()));
}

void TFrmSekPaKbn::Setup(TDbTblTool &tool, const TTrObj *treeNode, const TSekPaKbnDesign &design,
                         TVstNode *parent, TVstView &levelView)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // Without a tree node the classes are loaded for kind 0.
    const int kind = treeNode ? treeNode->TrSyukei.Kind : 0;
    TKanrihiList classes = LoadKanrihiList(tool, design.SystemKubn, design.JichitaiCode,
                                           design.GyomuKubn, design.MasterDate, kind);
    Setup(std::move(classes), treeNode, design, parent, levelView);
}

void TFrmSekPaKbn::Setup(TKanrihiList classes, const TTrObj *treeNode,
                         const TSekPaKbnDesign &design, TVstNode *parent, TVstView &levelView)
{
    // The model must be filled before BuildRows, which reads its rows and classes. The class list
    // is moved into it and is not to be used here afterwards.
    m_model.Setup(design, std::move(classes), treeNode, parent, levelView);
    setWindowIcon(parent ? levelView.Image(parent->ImageIndex()) : TreeImages().value(15));
    EdtName->setText(m_model.HeaderName);
    EdtKika->setText(m_model.HeaderKika);
    EdtTani->setText(m_model.HeaderTani);
    for (QLineEdit *e : {EdtName, EdtKika, EdtTani})
        e->setCursorPosition(0);
    BuildRows(levelView);
}

int TFrmSekPaKbn::ShowModalOver(QWidget *owner)
{
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnControl(owner);
    // The placement is saved after OK and after cancelling alike.
    const int result = ShowModalForm();
    SavePlacement(RegRoot::CurrentUser, GetRegistryKey());
    return result;
}

void TFrmSekPaKbn::TakeRows()
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // Only the ticks and the class are taken back; whether a cell is enabled or locked stays
        // as the model set it.
        TSekPaKbnRow &row = m_model.Rows[i];
        const TKomkRow &r = m_rows[i];
        for (int k = 0; k < kZZColumns; ++k)
            row.Z[size_t(k)].Checked = r.Z[size_t(k)]->Checked();
        row.SFlg.Checked = r.SFlg->Checked();
        // A drop-down without a selection reports -1, which is stored as position 0.
        row.ClassPosition = std::max(0, r.Kanrihi->currentIndex());
    }
}

// Takes over the input and stores it without the cycle check of the OK button and without closing
// the dialog.
void TFrmSekPaKbn::Store()
{
    TakeRows();
    m_model.Store();
}

void TFrmSekPaKbn::BtnOKClick()
{
    // The cycle check works on the model's rows, so the input has to be there first. If a cycle is
    // found, the warning is shown, nothing is stored and the dialog stays open with the ticks as
    // entered.
    TakeRows();
    if (!m_model.CheckCycles()) {
        Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning), TSekPaKbn::CycleMessage(),
                        MsgButtons::Ok, MsgAnswer::Ok);
        return;
    }
    m_model.Store();
    accept();
}

bool TFrmSekPaKbn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        // The list scrolls, whatever part of a row the wheel is over.
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        QScrollBar *bar = PnlScrLSField->verticalScrollBar();
        // A notch is 120 units: 240 moves two rows, and a touchpad's 30 still moves one. A
        // sideways movement has a delta of 0 and scrolls nothing.
        const int notches = std::max(1, std::abs(delta) / 120);
        if (delta != 0)
            bar->setValue(bar->value() + (delta > 0 ? -notches : notches) * bar->singleStep());
        // The event ends here even when nothing moved, so it never reaches a drop-down under the
        // pointer.
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        for (const TKomkRow &r : m_rows) {
            std::vector<std::pair<QFrame *, TCheckBoxCell *>> cells{{r.SFlgPanel, r.SFlg}};
            for (int k = 0; k < kZZColumns; ++k)
                cells.emplace_back(r.ZPanel[size_t(k)], r.Z[size_t(k)]);
            // A press beside the box arrives at its panel and is passed on as a click on the cell.
            // A press on the box itself has the cell as its target, matches no panel here and is
            // left to the cell.
            for (const auto &[panel, cell] : cells)
                if (watched == panel) {
                    if (panel->isEnabled() && cell->isEnabled()) {
                        cell->Click();
                        cell->setFocus();
                    }
                    // A press on a disabled panel is used up too, without a change.
                    return true;
                }
        }
    }
    return TEntryDialog::eventFilter(watched, event);
}

int ExecuteSekPaKbn(TDbTblTool &tool, const TTrObj *treeNode, const TSekPaKbnDesign &design,
                    TVstNode *parent, TVstView &levelView, QWidget *owner)
{
    TFrmSekPaKbn form(owner);
    form.Setup(tool, treeNode, design, parent, levelView);
    // The form lives for this call alone, and the dialog's result tells the caller whether the
    // settings were stored.
    return form.ShowModalOver(owner);
}

} // namespace zq::unitprice
