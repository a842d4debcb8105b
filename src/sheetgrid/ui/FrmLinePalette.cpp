/*
 * Lets the user compose the border lines of a block of cells on a clickable preview. Clicks and
 * presets write the current colour and style straight into m_borders, then ask for a repaint, and
 * painting reads m_borders back side by side. The shape bits decide whether inner lines are shown,
 * and the palette turns colour indexes into colours and names. Both are set by Execute before the
 * dialog appears. Since edits take effect at once, closing with reject does not undo them, and the
 * return code alone tells the two endings apart.
 */
#include "FrmLinePalette.h"

#include "sheetgrid/Book.h"
#include "sheetgrid/ui/BorderLines.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/FrmColorPalette.h"

#include "controls/ui/ControlsResources.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq {

TLinePreview::TLinePreview(QWidget *parent)
    : QWidget(parent)
{
}

void TLinePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Calling an empty std::function throws, so a preview without a handler just stays blank.
    if (OnPaint)
        OnPaint(painter);
}

void TLinePreview::mousePressEvent(QMouseEvent *event)
{
    // The position is relative to this widget, which is what the hit test expects along with the
    // widget's width and height.
    if (event->button() == Qt::LeftButton && OnMouseDown)
        OnMouseDown(event->position().toPoint());
}

namespace {

// A preset button's picture: the frame with the lines the preset draws.
QIcon PresetIcon(bool outer, bool inner)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    const QColor grey(160, 160, 160);
    // The dotted grey guide is drawn first and the black lines over it. With both flags false only
    // the guide remains, which is the picture for no lines.
    p.setPen(QPen(grey, 1, Qt::DotLine));
    p.drawRect(4, 4, 23, 23);
    p.drawLine(16, 4, 16, 27);
    p.drawLine(4, 16, 27, 16);
    p.setPen(QPen(Qt::black, 2));
    if (outer)
        p.drawRect(4, 4, 23, 23);
    if (inner) {
        p.drawLine(16, 4, 16, 27);
        p.drawLine(4, 16, 27, 16);
    }
    return QIcon(pixmap);
}

} // namespace

TFrmLinePalette::TFrmLinePalette(QWidget *owner)
    : TFormEx(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("FrmLinePalette"));
    setWindowTitle(QStringLiteral("罫線の設定"));
    // Kept as a replaceable function so that the colour choice can be answered without opening a
    // dialog. It must write index only when it returns true.
    ChooseLineColor = [this](int &index) {
        TFrmColorPalette dialog(this);
        dialog.SetSelected(index);
        // Stands in when no palette was given. Being static, it is built once and stays alive
        // while the dialog uses it.
        static const TColorPalette defaults;
        if (dialog.Execute(this, m_palette ? *m_palette : defaults, -1, -1, QStringLiteral("自動"),
                           GridColors::WindowText) != QDialog::Accepted)
            return false;
        index = dialog.GetSelected();
        return true;
    };

    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    PaintBox = new TLinePreview(this);
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    PaintBox->setFixedSize(169, 105);
    PaintBox->OnPaint = [this](QPainter &p) { PaintBoxPaint(p); };
    PaintBox->OnMouseDown = [this](QPoint at) { PaintBoxMouseDown(at); };
    left->addWidget(PaintBox, 0, Qt::AlignHCenter);
    auto *presets = new QGroupBox(QStringLiteral("プリセット"), this);
    auto *presetRow = new QGridLayout(presets);
    struct Preset
    {
        // Points at the member that receives the button, so one loop can create the buttons and
        // fill BtnNone, BtnOuter and BtnInner.
        QToolButton **button;
        const char *caption;
        bool outer, inner;
    };
    int col = 0;
    for (const Preset &p :
         {Preset{&BtnNone, "なし", false, false}, Preset{&BtnOuter, "外枠", true, false},
          Preset{&BtnInner, "内側", false, true}}) {
        auto *button = new QToolButton(presets);
        button->setIcon(PresetIcon(p.outer, p.inner));
        button->setIconSize(QSize(32, 32));
        button->setAutoRaise(true);
        *p.button = button;
        auto *label = new QLabel(QString::fromUtf8(p.caption), presets);
        label->setAlignment(Qt::AlignCenter);
        presetRow->addWidget(button, 0, col, Qt::AlignHCenter);
        presetRow->addWidget(label, 1, col++, Qt::AlignHCenter);
    }
    left->addWidget(presets);
    root->addLayout(left);

    auto *lineBox = new QGroupBox(QStringLiteral("線"), this);
    auto *lines = new QGridLayout(lineBox);
    struct Style
    {
        // The code is also the index into StyleButtons. Codes 4 and 5 have no button, so those
        // entries stay null.
        int code;
        const char *caption;
    };
    const Style styles[] = {{0, "なし"},         {1, "細線"}, {2, "点線"},         {3, "破線"},
                            {6, "実線（細め）"}, {7, "実線"}, {8, "実線（太め）"}, {9, "２重線"}};
    int k = 0;
    for (const Style &s : styles) {
        auto *radio = new QRadioButton(QString::fromUtf8(s.caption), lineBox);
        StyleButtons[size_t(s.code)] = radio;
        // Fills two columns of four from top to bottom: the sixth style, code 7, has k = 5 and
        // lands in row 1, column 1.
        lines->addWidget(radio, k % 4, k / 4);
        ++k;
    }
    // Radio buttons with the same parent exclude one another, so checking one here means a style
    // is chosen from the start.
    StyleButtons[6]->setChecked(true);
    auto *colorRow = new QHBoxLayout;
    LineColor = new TLinePreview(lineBox);
    LineColor->setMinimumSize(150, fontMetrics().height() + 6);
    LineColor->OnPaint = [this](QPainter &p) { LineColorPaint(p); };
    BtnColor = new QPushButton(QStringLiteral("..."), lineBox);
    BtnColor->setFixedWidth(BtnColor->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    colorRow->addWidget(new QLabel(QStringLiteral("色"), lineBox));
    colorRow->addWidget(LineColor, 1);
    colorRow->addWidget(BtnColor);
    // Row 4 is the first one free below the four rows of styles; the colour row spans both
    // columns.
    lines->addLayout(colorRow, 4, 0, 1, 2);
    auto *right = new QVBoxLayout;
    right->addWidget(lineBox);
    right->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnClose = new QPushButton(QStringLiteral("閉じる"), this);
    BtnOk->setDefault(true);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnClose);
    right->addLayout(buttons);
    root->addLayout(right, 1);

    connect(BtnNone, &QToolButton::clicked, this, &TFrmLinePalette::BtnNoneClick);
    connect(BtnOuter, &QToolButton::clicked, this, &TFrmLinePalette::BtnOuterClick);
    connect(BtnInner, &QToolButton::clicked, this, &TFrmLinePalette::BtnInnerClick);
    connect(BtnColor, &QPushButton::clicked, this, &TFrmLinePalette::BtnColorClick);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumSize(447, 233);
}

// The palette is kept as a bare pointer, not owned, and has to stay valid as long as the dialog
// may paint with it. Null is allowed and gives the automatic colour. The size is adjusted before
// PlaceAt so that the position is worked out for the final size.
int TFrmLinePalette::Execute(QWidget *owner, uint8_t shape, int x, int y,
                             const TColorPalette *palette)
{
    SetShape(shape);
    m_palette = palette;
    adjustSize();
    TFrmColorPalette::PlaceAt(*this, owner, x, y);
    return ShowModalForm();
}

// The shape is a set of bits: ShapeCols allows the inner vertical line and ShapeRows the inner
// horizontal one. Without its bit, a line held in m_borders is not drawn.
void TFrmLinePalette::SetShape(uint8_t shape)
{
    m_shape = shape;
    PaintBox->update();
}

void TFrmLinePalette::SetLineColorIndex(int index)
{
    m_lineColor = index;
    LineColor->update();
}

int TFrmLinePalette::GetLineStyle() const
{
    // The null test is needed for the codes without a button.
    for (int code = 0; code < int(StyleButtons.size()); ++code)
        if (StyleButtons[size_t(code)] && StyleButtons[size_t(code)]->isChecked())
            return code;
    return 0;
}

void TFrmLinePalette::BtnNoneClick()
{
    m_borders.SetNone();
    PaintBox->update();
}

void TFrmLinePalette::BtnOuterClick()
{
    // Colour and style are read at the moment of the click. Choosing another style later leaves
    // lines already set as they are.
    m_borders.SetOuter(m_lineColor, GetLineStyle());
    PaintBox->update();
}

void TFrmLinePalette::BtnInnerClick()
{
    m_borders.SetInner(m_lineColor, GetLineStyle());
    PaintBox->update();
}

void TFrmLinePalette::BtnColorClick()
{
    // Works on a copy, so a cancelled choice keeps the present line colour.
    int index = m_lineColor;
    if (ChooseLineColor(index))
        m_lineColor = index;
    LineColor->update();
}

void TFrmLinePalette::PaintBoxMouseDown(QPoint at)
{
    // Uses the same widget size as the painting, so hits and drawn lines agree. A negative side
    // means the click met no line and changes nothing.
    const int side = TLineBorders::HitSide(at.x(), at.y(), PaintBox->width(), PaintBox->height());
    if (side < 0)
        return;
    m_borders.Click(side, m_lineColor, GetLineStyle());
    PaintBox->update();
}

QColor TFrmLinePalette::SideColor(int colorIndex) const
{
    // A negative index stands for the automatic colour, which is also the fallback without a
    // palette.
    if (colorIndex < 0 || !m_palette)
        return GridColors::WindowText;
    return PaletteColor(m_palette->GetColor(colorIndex));
}

void TFrmLinePalette::DrawSide(QPainter &painter, int side)
{
    const TLineBorder &b = m_borders.GetBorder(side);
    // Neither an absent line nor a mixed one, where there is no single style to show, is drawn.
    if (b.Style <= 0 || b.Style == TLineBorders::MixedStyle)
        return;
    const int w = PaintBox->width(), h = PaintBox->height();
    // The frame sits 10 pixels inside the widget. At 169 by 105 its right edge is at x = 159 and
    // its bottom at y = 95, with midX = 10 + 149 / 2 = 84 and midY = 10 + 85 / 2 = 52.
    // PaintBoxPaint computes its marks from the same formulas, so change both together.
    const int midX = 10 + (w - 20) / 2, midY = 10 + (h - 20) / 2;
    QPoint a, z;
    switch (side) {
    case TLineBorders::lbTop:
        a = {10, 10}, z = {w - 10, 10};
        break;
    case TLineBorders::lbLeft:
        a = {10, 10}, z = {10, h - 10};
        break;
    case TLineBorders::lbBottom:
        a = {10, h - 10}, z = {w - 10, h - 10};
        break;
    case TLineBorders::lbRight:
        a = {w - 10, 10}, z = {w - 10, h - 10};
        break;
    case TLineBorders::lbDiag1:
        a = {10, 10}, z = {w - 10, h - 10};
        break;
    case TLineBorders::lbDiag2:
        a = {10, h - 10}, z = {w - 10, 10};
        break;
    case TLineBorders::lbInnerV:
        if (!(m_shape & TLineBorders::ShapeCols))
            return;
        a = {midX, 10}, z = {midX, h - 10};
        break;
    // Takes lbInnerH, which has no case of its own in this switch.
    default:
        if (!(m_shape & TLineBorders::ShapeRows))
            return;
        a = {10, midY}, z = {w - 10, midY};
        break;
    }
    const bool diagonal = side == TLineBorders::lbDiag1 || side == TLineBorders::lbDiag2;
    const QColor color = SideColor(b.Color);
    if (b.Style == LineKind::Twice) {
        // The second line lies outside the frame for its edges, one pixel either side for the
        // inner lines; a diagonal stays single.
        QPoint offset;
        switch (side) {
        case TLineBorders::lbTop:
            offset = {0, 2};
            break;
        case TLineBorders::lbBottom:
            offset = {0, -2};
            break;
        case TLineBorders::lbLeft:
            offset = {-2, 0};
            break;
        case TLineBorders::lbRight:
            offset = {2, 0};
            break;
        case TLineBorders::lbInnerV:
            // Moving the first line back by one and the second forward by two centres the pair:
            // for midX = 84 they run at x = 83 and x = 85.
            a -= QPoint(1, 0), z -= QPoint(1, 0), offset = {2, 0};
            break;
        case TLineBorders::lbInnerH:
            a -= QPoint(0, 1), z -= QPoint(0, 1), offset = {0, 2};
            break;
        default:
            break;
        }
        // Both strokes of a double line are thin ones; the gap between them comes from the offset
        // alone.
        TBorderSegments::DrawLine(painter, a, z, color, LineKind::Thin);
        if (!diagonal)
            TBorderSegments::DrawLine(painter, a + offset, z + offset, color, LineKind::Thin);
        return;
    }
    // These two styles are not drawn on diagonals, although the border keeps them.
    if (diagonal && (b.Style == LineKind::HandDot || b.Style == LineKind::HandDash))
        return;
    TBorderSegments::DrawLine(painter, a, z, color, b.Style);
}

void TFrmLinePalette::PaintBoxPaint(QPainter &painter)
{
    const int w = PaintBox->width(), h = PaintBox->height();
    painter.fillRect(PaintBox->rect(), GridColors::Window);
    const QColor mark = GridColors::BtnFace.darker(125);
    auto stroke = [&](int x1, int y1, int x2, int y2) {
        TBorderSegments::DrawLine(painter, {x1, y1}, {x2, y2}, mark, LineKind::Thin);
    };
    // Corner marks continue the frame's edges outwards.
    for (int x : {10, w - 10})
        for (int y : {10, h - 10}) {
            // dx and dy point away from the frame. At x = 10 the horizontal mark runs from 5 to 9,
            // at x = 159 from 164 to 160, leaving the corner pixel itself to the frame lines.
            const int dx = x == 10 ? -5 : 5, dy = y == 10 ? -5 : 5;
            stroke(x + dx, y, x + (dx > 0 ? 1 : -1), y);
            stroke(x, y + dy, x, y + (dy > 0 ? 1 : -1));
        }
    if (m_shape & TLineBorders::ShapeCols)
        for (int y : {10, h - 10}) {
            const int midX = 10 + (w - 20) / 2;
            // Marks where an inner line meets the frame. For midX = 84 the bar covers 80 to 88,
            // and a tick of 5 pixels leads outwards.
            stroke(midX - 4, y, midX + 4, y);
            stroke(midX, y, midX, y + (y == 10 ? -5 : 5));
        }
    if (m_shape & TLineBorders::ShapeRows)
        for (int x : {10, w - 10}) {
            const int midY = 10 + (h - 20) / 2;
            stroke(x, midY - 4, x, midY + 4);
            stroke(x, midY, x + (x == 10 ? -5 : 5), midY);
        }
    // The sides come last so that they cover the marks where they meet.
    for (int side = 0; side < TLineBorders::SideCount; ++side)
        DrawSide(painter, side);
}

void TFrmLinePalette::LineColorPaint(QPainter &painter)
{
    const int h = LineColor->height();
    painter.fillRect(LineColor->rect(), GridColors::Window);
    // The same test as in SideColor, so the name and the swatch always describe the same colour.
    const QString name =
        m_lineColor < 0 || !m_palette ? QStringLiteral("自動") : m_palette->GetName(m_lineColor);
    painter.setPen(GridColors::WindowText);
    painter.drawText(QRect(20, 0, LineColor->width() - 20, h),
                     Qt::AlignVCenter | Qt::TextSingleLine, name);
    // The swatch's one-pixel outline is the rim left of this larger rectangle once the next,
    // smaller by a pixel on each side, is filled over it. The text starts at x = 20 to stay clear
    // of it.
    painter.fillRect(QRect(5, 2, 10, h - 4), GridColors::WindowText);
    painter.fillRect(QRect(6, 3, 8, h - 6), SideColor(m_lineColor));
}

} // namespace zq
