/*
 * Shows a palette as rows of eight swatches under a wide default entry and lets the user select
 * one or recolour it. Execute copies colours and names into the dialog's own arrays, so changes
 * made here reach the caller only through GetColor. The selection has no field: SetSelected draws
 * it as a sunken frame and GetSelected reads it back from the frames. Mouse presses on the panels,
 * swatches and caption all pass through eventFilter, which turns the widget into an index with
 * SwatchOf.
 */
#include "FrmColorPalette.h"

#include "sheetgrid/Book.h"
#include "sheetgrid/PalettePlacement.h"

#include <QColorDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace zq {

namespace {

// The colour shows only on a frame that fills its own background, which Swatch switches on.
void FillFrame(QFrame *frame, const QColor &color)
{
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, color);
    frame->setPalette(pal);
}

QFrame *Swatch(QWidget *parent)
{
    auto *shape = new QFrame(parent);
    shape->setFrameShape(QFrame::Box);
    shape->setLineWidth(1);
    shape->setAutoFillBackground(true);
    return shape;
}

} // namespace

TFrmColorPalette::TFrmColorPalette(QWidget *owner)
    : TFormEx(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("FrmColorPalette"));
    setWindowTitle(QStringLiteral("色の選択"));
    ChooseColor = [this](const QColor &initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, this);
        // A cancelled colour dialog returns an invalid colour; it becomes an empty optional, so
        // BtnRelativeClick leaves the swatch alone.
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    };
    const int line = fontMetrics().height();

    // The default entry across the top, framed while it is not selected.
    const int defaultHeight = std::max(21, line + 8);
    BvlColorNone = new QFrame(this);
    BvlColorNone->setFrameShape(QFrame::Box);
    BvlColorNone->setFrameShadow(QFrame::Sunken);
    // The bevel reaches two pixels beyond the default panel on each side: 166 wide from 12 against
    // 162 wide from 14. It is created first and so lies beneath the panel.
    BvlColorNone->setGeometry(12, 4, 166, defaultHeight + 4);
    PnlDefaultColor = new QFrame(this);
    PnlDefaultColor->setGeometry(14, 6, 162, defaultHeight);
    ShapeDefaultColor = Swatch(PnlDefaultColor);
    ShapeDefaultColor->setGeometry(4, (defaultHeight - 12) / 2, 12, 12);
    PnlDefaultCaption = new QLabel(QStringLiteral("塗りつぶしなし"), PnlDefaultColor);
    PnlDefaultCaption->setAlignment(Qt::AlignCenter);
    PnlDefaultCaption->setGeometry(20, 0, 140, defaultHeight);

    const int top = defaultHeight + 14;
    for (int i = 0; i < Count; ++i) {
        auto *panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        // Entry 9 lands in column 1 of row 1, at x 36 and y top + 18. Panels are 21 pixels square
        // but only 20 apart across and 18 down, so neighbours overlap slightly.
        panel->setGeometry(16 + 20 * (i % 8), top + 18 * (i / 8), 21, 21);
        panel->setLineWidth(2);
        auto *shape = Swatch(panel);
        shape->setObjectName(QStringLiteral("Shape%1").arg(i + 1));
        shape->setGeometry(4, 4, 12, 12);
        Panels[size_t(i)] = panel;
        Shapes[size_t(i)] = shape;
        panel->installEventFilter(this);
        shape->installEventFilter(this);
    }
    for (QWidget *w :
         {static_cast<QWidget *>(PnlDefaultColor), static_cast<QWidget *>(ShapeDefaultColor),
          static_cast<QWidget *>(PnlDefaultCaption)})
        w->installEventFilter(this);

    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnClose = new QPushButton(QStringLiteral("閉じる"), this);
    // 56 swatches at eight to a row make the 7 rows counted here; a change of Count or of the row
    // length must change this too.
    const int buttonTop = top + 18 * 7 + 12;
    const int buttonWidth = std::max(76, BtnClose->sizeHint().width());
    const int buttonHeight = std::max(25, BtnOk->sizeHint().height());
    // Placed from the right edge of the 190 pixel width: with buttons 76 wide, OK covers 24 to 100
    // and the close button 106 to 182.
    BtnOk->setGeometry(190 - 2 * buttonWidth - 14, buttonTop, buttonWidth, buttonHeight);
    BtnClose->setGeometry(190 - buttonWidth - 8, buttonTop, buttonWidth, buttonHeight);
    BtnOk->setDefault(true);
    // Only the keyboard reaches these two: they lie beyond the visible width.
    BtnRelative = new QPushButton(QStringLiteral("変更"), this);
    BtnReset = new QPushButton(QStringLiteral("リセット"), this);
    BtnRelative->setGeometry(208, top, 70, buttonHeight);
    BtnReset->setGeometry(208, top + buttonHeight + 4, 70, buttonHeight);
    setFixedSize(190, buttonTop + buttonHeight + 8);

    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnRelative, &QPushButton::clicked, this, &TFrmColorPalette::BtnRelativeClick);
    connect(BtnReset, &QPushButton::clicked, this, &TFrmColorPalette::BtnResetClick);
    SetSelected(-1);
}

void TFrmColorPalette::PlaceAt(TFormEx &dialog, QWidget *owner, int x, int y)
{
    // Only the screen lookup raises negative coordinates to 0. Position still gets the raw x and
    // y, and an empty result from it leads to centring. A point on no screen falls back to the
    // primary one.
    QScreen *screen = QGuiApplication::screenAt(QPoint(std::max(x, 0), std::max(y, 0)));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const std::optional<QPoint> at =
        TPalettePlacement::Position(screen ? screen->geometry() : QRect(0, 0, 1366, 768),
                                    dialog.frameGeometry().size(), x, y, dialog.ScaleDpi(34));
    if (at)
        dialog.move(*at);
    else
        dialog.CenterOnControl(owner);
}

// The selection is left as it is, so a caller that wants an entry preselected calls SetSelected
// before this.
int TFrmColorPalette::Execute(QWidget *owner, const TColorPalette &palette, int x, int y,
                              const QString &defaultCaption, const QColor &defaultColor)
{
    for (int i = 0; i < Count; ++i) {
        SetColor(i, TColor(palette.GetColor(i)));
        SetName(i, palette.GetName(i));
    }
    PlaceAt(*this, owner, x, y);
    PnlDefaultCaption->setText(defaultCaption);
    FillFrame(ShapeDefaultColor, defaultColor);
    return ShowModalForm();
}

void TFrmColorPalette::SetSelected(int index)
{
    // All frames are cleared first, so at most one panel is left sunken for GetSelected to find.
    for (QFrame *panel : Panels)
        panel->setFrameStyle(QFrame::NoFrame);
    const bool swatch = index >= 0 && index < Count;
    if (swatch)
        Panels[size_t(index)]->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    // An index outside 0 to 55, such as -1 or the Count that SwatchOf gives, sinks the default
    // panel and hides its bevel.
    PnlDefaultColor->setFrameStyle(swatch ? QFrame::NoFrame : QFrame::WinPanel | QFrame::Sunken);
    BvlColorNone->setVisible(swatch);
}

// Since the frame is the only record of the selection, restyling a panel from elsewhere changes
// this result.
int TFrmColorPalette::GetSelected() const
{
    for (int i = 0; i < Count; ++i)
        if (Panels[size_t(i)]->frameShadow() == QFrame::Sunken &&
            Panels[size_t(i)]->frameShape() == QFrame::WinPanel)
            return i;
    return -1;
}

// An index out of range gives the window colour, so the -1 from GetSelected can be passed in
// directly.
TColor TFrmColorPalette::GetColor(int index) const
{
    return index >= 0 && index < Count ? m_colors[size_t(index)]
                                       : TColor(TColorPalette::WindowColor);
}

void TFrmColorPalette::SetColor(int index, TColor color)
{
    if (index < 0 || index >= Count)
        return;
    m_colors[size_t(index)] = color;
    PaintSwatch(index);
}

QString TFrmColorPalette::GetName(int index) const
{
    return index >= 0 && index < Count ? m_names[size_t(index)] : QString();
}

void TFrmColorPalette::SetName(int index, const QString &name)
{
    if (index < 0 || index >= Count)
        return;
    m_names[size_t(index)] = name;
    Shapes[size_t(index)]->setToolTip(name);
    Panels[size_t(index)]->setToolTip(name);
}

void TFrmColorPalette::PaintSwatch(int index)
{
    FillFrame(Shapes[size_t(index)], ToQColor(m_colors[size_t(index)]));
}

void TFrmColorPalette::BtnRelativeClick()
{
    const int index = GetSelected();
    // The default entry is not part of the palette, so there is nothing to recolour while it is
    // selected.
    if (index < 0)
        return;
    if (const std::optional<QColor> chosen = ChooseColor(ToQColor(GetColor(index))))
        SetColor(index, FromQColor(*chosen));
}

void TFrmColorPalette::BtnResetClick()
{
    // A freshly built palette supplies the default colours. Only colours are reset; the names and
    // the selection stay.
    const TColorPalette defaults;
    for (int i = 0; i < Count; ++i)
        SetColor(i, TColor(defaults.GetColor(i)));
}

int TFrmColorPalette::SwatchOf(QObject *watched) const
{
    for (int i = 0; i < Count; ++i)
        if (watched == Panels[size_t(i)] || watched == Shapes[size_t(i)])
            return i;
    if (watched == PnlDefaultColor || watched == ShapeDefaultColor || watched == PnlDefaultCaption)
        return Count;
    return -1;
}

bool TFrmColorPalette::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool dblClick = event->type() == QEvent::MouseButtonDblClick;
    // The type is tested before the cast, because only these two event types are known here to be
    // mouse events.
    if ((press || dblClick) && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const int swatch = SwatchOf(watched);
        if (swatch >= 0) {
            SetSelected(swatch);
            // A double click selects the entry and closes the dialog as OK does.
            if (dblClick)
                accept();
            // A handled press is consumed, so it does not travel on from a swatch to the panel
            // around it.
            return true;
        }
    }
    return TFormEx::eventFilter(watched, event);
}

} // namespace zq
