#pragma once
// The drawing objects of a sheet as a spreadsheet program's Shapes collection makes them:
// rectangles, text boxes, straight and elbow connectors glued to the sides of other shapes,
// groups, a stacking order and names. Positions are points from the sheet's top left corner.
// The automation back end keeps them with its sheet model; the saved .xlsx gets them as a
// DrawingML drawing part (merged into the one libxlsxwriter wrote for pictures).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace zq {

struct TXlsModelBook;
struct TXlsModelSheet;

// The constants of the automation object model that the shape operations take.
inline constexpr int kShapeRectangle = 1;
inline constexpr int kConnectorStraight = 1;
inline constexpr int kConnectorElbow = 2;
inline constexpr int kTextHorizontal = 1;
inline constexpr int kPlaceMoveAndSize = 1;
inline constexpr int kPlaceMove = 2;
inline constexpr int kPlaceFree = 3;
inline constexpr int kZBringToFront = 0;
inline constexpr int kZSendToBack = 1;
inline constexpr int kZBringForward = 2;
inline constexpr int kZSendBackward = 3;
inline constexpr int kDashSolid = 1;
inline constexpr int kDashDash = 4;
inline constexpr int kDashSysDot = 11;
inline constexpr int kArrowheadNone = 1;
inline constexpr int kArrowheadTriangle = 2;
inline constexpr int kAlignCenter = -4108;
inline constexpr int kAlignLeft = -4131;
inline constexpr int kAlignRight = -4152;
inline constexpr int kAlignTop = -4160;
inline constexpr int kAlignBottom = -4107;
// Connection sites of a rectangle, counted from the top side against the clock.
inline constexpr int kSiteTop = 1;
inline constexpr int kSiteLeft = 2;
inline constexpr int kSiteBottom = 3;
inline constexpr int kSiteRight = 4;

struct TXlsShape
{
    enum TKind { kRectangle, kTextBox, kConnector, kGroup };
    TKind Kind = kRectangle;
    QString Name;
    int Id = 0; // unique within the sheet, in order of creation

    // Box in points; a connector's box follows from its two ends.
    double Left = 0, Top = 0, Width = 0, Height = 0;
    // A connector runs from (X1, Y1) to (X2, Y2).
    int ConnectorType = kConnectorStraight;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    struct TGlue
    {
        const TXlsShape *Shape = nullptr;
        int Site = 0;
    };
    TGlue Begin, End;
    // The elbow's first adjustment: where its middle leg stands, 0 at the start, 1 at the end.
    double Adjustment = 0.5;

    bool FillVisible = true;
    int32_t FillRgb = 0xFFFFFF; // colours as RGB(r, g, b) makes them (red in the low byte)
    bool LineVisible = true;
    int32_t LineRgb = 0x000000;
    double LineWeight = 0.75; // points
    int Dash = kDashSolid;
    int BeginArrowhead = kArrowheadNone;
    int EndArrowhead = kArrowheadNone;
    int Placement = kPlaceMoveAndSize;

    QString Text;
    double FontSize = 11;
    int32_t FontRgb = 0x000000;
    int HAlign = kAlignLeft;
    int VAlign = kAlignTop;
    // The box grows to its text, keeping its top left corner.
    bool AutoSize = false;

    std::vector<std::unique_ptr<TXlsShape>> Members; // of a group, back to front

    void SetText(const QString &text);
    void SetFontSize(double size);
    void SetAutoSize(bool on);
    void MoveLeft(double left);
    // Where a connector glued to Site meets this shape.
    double SiteX(int site) const;
    double SiteY(int site) const;

private:
    void Fit();
};

// The extent in points of one line of text at a font size: full-width characters take the
// size, others about half of it (the sheets' gothic fonts), so that labels are placed without
// a window system.
double XlsTextWidth(const QString &text, double fontSize);

class TXlsShapes
{
public:
    // Each answers the new shape, put in front of all others.
    TXlsShape *AddShape(int type, double left, double top, double width, double height);
    TXlsShape *AddTextBox(int orientation, double left, double top, double width, double height);
    TXlsShape *AddConnector(int type, double x1, double y1, double x2, double y2);

    // The shape of that name (the first in stacking order, groups searched too), or nullptr.
    TXlsShape *Item(const QString &name) const;
    // Glues a connector's start or end to a site of another shape: the end moves there.
    void BeginConnect(TXlsShape &connector, const TXlsShape &shape, int site);
    void EndConnect(TXlsShape &connector, const TXlsShape &shape, int site);
    // The named shapes made one group in the place of the frontmost of them; raises
    // EXlsBookError when a name is not a shape of the sheet.
    TXlsShape &Group(const QStringList &names);
    // Front, back, one forward, one backward (kZ...).
    void ZOrder(const TXlsShape &shape, int command);
    // 1 for the shape at the back; 0 when it is not a shape of the sheet itself.
    int ZOrderPosition(const TXlsShape &shape) const;

    int Count() const { return int(m_shapes.size()); }
    const TXlsShape &At(int index) const { return *m_shapes[size_t(index)]; }
    bool Empty() const { return m_shapes.empty(); }

private:
    TXlsShape *New(TXlsShape::TKind kind, const QString &name);
    int IndexOf(const TXlsShape &shape) const;
    std::vector<std::unique_ptr<TXlsShape>> m_shapes; // back to front
    int m_lastId = 0;
    mutable int m_hint = 0; // where IndexOf last found a shape
};

// A column's width and a row's height in points as the written book sizes them: libxlsxwriter's
// 7 pixels a digit and 5 pixels of padding at 96 pixels an inch; 0 when hidden.
double XlsColumnPoints(const TXlsModelSheet &sheet, int col);
double XlsRowPoints(const TXlsModelSheet &sheet, int row);

// The drawing anchors of a sheet's shapes, ids from FirstId on, positioned over the sheet's
// column widths and row heights.
QByteArray XlsShapeAnchors(const TXlsModelSheet &sheet, int firstId);
// Adds the shapes of every sheet of Book to the package libxlsxwriter wrote at Package: a new
// drawing part, or the sheet's existing drawing with the shapes in front of its pictures.
// Raises EXlsFileError (naming FileName) when the package cannot be read or written.
void AddShapeDrawings(const QString &package, const TXlsModelBook &book, const QString &fileName);

} // namespace zq
