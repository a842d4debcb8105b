#pragma once
// The drawing layer of printed pages: the calls, units and layers of a report form. Lengths are
// hundredths of a millimetre; what is drawn is kept per layer ("Background" and "Paper") and
// painted by PrintOut on any paint device (a PDF, the printer, a preview image) with the
// background always beneath the paper, the whole page scaled by the print scale.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace zq {

class TCrDraw
{
public:
    enum TLayer : int { lyBackground = 0, lyPaper = 1 };
    // Line styles of SetLine.
    enum TLineStyle : int {
        lsNone = 0,
        lsSolid = 1,
        lsDash = 2,
        lsDot = 3,
        lsDashDot = 4,
        lsDashDotDot = 5
    };
    // Fill patterns of SetFillPattern: none, solid, then the six hatchings.
    enum TFillPattern : int {
        fpNone = 0,
        fpSolid = 1,
        fpHorizontal = 2,
        fpVertical = 3,
        fpFallingDiagonal = 4,
        fpRisingDiagonal = 5,
        fpCross = 6,
        fpDiagonalCross = 7
    };
    // Text directions of SetDirection.
    enum TDirection : int { drLeftToRight = 0, drTopToBottom = 2, drBottomToTop = 3 };
    // Horizontal alignments of SetTextAttribute.
    enum TAlign : int { taLeft = 0, taRight = 1, taCenter = 2 };

    // What DrawCrImage draws: the picture into the given rectangle of the page.
    using TPicture = std::function<void(QPainter &painter, const QRectF &rect)>;

    TCrDraw();
    ~TCrDraw();
    TCrDraw(const TCrDraw &) = delete;
    TCrDraw &operator=(const TCrDraw &) = delete;

    // Forgets what was drawn and the layers' shifts; the current settings stay.
    void Clear();

    void SetActiveLayer(TLayer layer) { m_active = layer; }
    TLayer ActiveLayer() const { return m_active; }
    // Moves the layer's origin by (x, y).
    void ShiftPosition(TLayer layer, int x, int y);

    // Colours are as the palette keeps them: red in the low byte, then green, then blue.
    void SetLine(int style, int width, int32_t color);
    void SetFillPattern(int pattern, int32_t color);
    void SetBackColor(int32_t color);
    void SetTransparent(bool transparent);
    void SetFrame(bool frame);
    void SetDirection(int direction);
    // The first size is the one drawn; sizes are hundredths of a millimetre.
    void SetFont(int size, int size2, int size3, const QString &name, bool bold, bool italic,
                 bool strikeOut, bool underline);
    void SetTextColor(int32_t color, int32_t color2, int32_t color3);
    void SetTextAttribute(int kind, int align);

    // A box with the current fill beneath (and, with a frame, the current line around).
    void DrawCrBox(int x, int y, int width, int height, int kind);
    void DrawCrLine(int x1, int y1, int x2, int y2);
    // Lines separated by line breaks, each as high as the font size, from the top of the box,
    // aligned and turned by the current settings (a right-aligned line ends 0.5 mm before the
    // box does); the box does not clip.
    void DrawCrText(int x, int y, int width, int height, const QString &text);
    void DrawCrImage(int x, int y, int width, int height, TPicture picture);

    // The page is scaled by Zoom percent on output.
    void SetPrintScale(int zoom) { m_printScale = zoom; }
    int PrintScale() const { return m_printScale; }

    // Paints the page on the painter's device, whose top-left corner is the paper's: background
    // layer, then paper layer. The painter is left as it was.
    void PrintOut(QPainter &painter) const;

    // The settings a drawing call was made with.
    struct TState
    {
        int LineStyle = lsSolid;
        int LineWidth = 1;
        int32_t LineColor = 0;
        int Pattern = fpNone;
        int32_t PatternColor = 0;
        int32_t BackColor = 0xFFFFFF;
        bool Transparent = false;
        bool Frame = false;
        int Direction = drLeftToRight;
        int FontSize = 353;
        QString FontName;
        bool Bold = false, Italic = false, StrikeOut = false, Underline = false;
        int32_t TextColor = 0;
        int Align = taLeft;
    };
    enum class TItemKind { Box, Line, Text, Image };
    // One drawing call as it was made: for a line, the rectangle's corners are its ends.
    struct TItem
    {
        TItemKind Kind;
        std::shared_ptr<const TState> State;
        QRectF Rect;
        QString Text;
        TPicture Picture;
    };
    // What a layer holds, in drawing order, without the layer's shift.
    const std::vector<TItem> &Items(TLayer layer) const { return m_ops[size_t(layer)]; }
    QPointF Shift(TLayer layer) const { return m_shift[size_t(layer)]; }

private:
    void Record(TItemKind kind, const QRectF &rect, QString text = QString(),
                TPicture picture = nullptr);
    TState &Edit();
    static void PaintOp(QPainter &painter, const TItem &op);
    static void PaintBox(QPainter &painter, const TItem &op);
    static void PaintLine(QPainter &painter, const TItem &op);
    static void PaintText(QPainter &painter, const TItem &op);

    TLayer m_active = lyPaper;
    std::array<QPointF, 2> m_shift{};
    std::array<std::vector<TItem>, 2> m_ops;
    TState m_state;
    std::shared_ptr<const TState> m_recorded; // the last state recorded, shared by its ops
    int m_printScale = 100;
};

// A colour of the palette (red in the low byte) as a QColor.
QColor CrColor(int32_t color);

} // namespace zq
