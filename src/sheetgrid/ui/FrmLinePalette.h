#pragma once
// The border dialog "罫線の設定": a preview of the selected block on which sides are clicked on
// or off, presets for no lines, the outer frame and the inner lines, the line style and the line
// colour chosen from the book's palette.
#include "sheetgrid/LineBorders.h"

#include "foundation/ui/FormEx.h"

#include <array>
#include <functional>

class QRadioButton;
class QToolButton;
class QPushButton;

namespace zq {

class TColorPalette;

// The preview the sides are clicked on.
class TLinePreview : public QWidget
{
    Q_OBJECT
public:
    explicit TLinePreview(QWidget *parent);
    std::function<void(QPainter &)> OnPaint;
    std::function<void(QPoint)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

class TFrmLinePalette : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmLinePalette(QWidget *owner = nullptr);

    // Keeps Shape and Palette, places the dialog as the colour palette does and shows it.
    int Execute(QWidget *owner, uint8_t shape, int x, int y, const TColorPalette *palette);

    TLineBorder &GetBorder(int side) { return m_borders.GetBorder(side); }
    TLineBorders &Borders() { return m_borders; }
    // The code of the first checked style, 0 when none.
    int GetLineStyle() const;
    int LineColorIndex() const { return m_lineColor; }
    void SetLineColorIndex(int index);
    void SetShape(uint8_t shape);
    void SetPalette(const TColorPalette *palette) { m_palette = palette; }

    void BtnNoneClick();
    void BtnOuterClick();
    void BtnInnerClick();
    void BtnColorClick();
    void PaintBoxMouseDown(QPoint at);
    void PaintBoxPaint(QPainter &painter);
    void LineColorPaint(QPainter &painter);

    // Runs the colour dialog for the line colour (tests answer it themselves); true on OK.
    std::function<bool(int &index)> ChooseLineColor;

    TLinePreview *PaintBox = nullptr;
    TLinePreview *LineColor = nullptr;
    QToolButton *BtnNone = nullptr;
    QToolButton *BtnOuter = nullptr;
    QToolButton *BtnInner = nullptr;
    QPushButton *BtnColor = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnClose = nullptr;
    // The style radio buttons by style code; nil where a code has none.
    std::array<QRadioButton *, 10> StyleButtons{};

private:
    QColor SideColor(int colorIndex) const;
    void DrawSide(QPainter &painter, int side);

    TLineBorders m_borders;
    uint8_t m_shape = 0;
    int m_lineColor = -1;
    const TColorPalette *m_palette = nullptr;
};

} // namespace zq
