/*
 * Keeps the shapes drawn on a sheet and writes them as DrawingML into an xlsx package that is
 * already on disk. TXlsShapes creates, orders, connects and groups the shapes, and its list order
 * is the stacking order, back to front. AddShapeDrawings reads the package into memory, edits the
 * XML of its parts as text and writes it all back; TDrawingWriter produces the anchors it inserts.
 * Coordinates are points on the sheet and become a cell plus an EMU offset only while writing, so
 * column widths, row heights and hidden flags must be final by then.
 */
#include "output/workbook/XlsShapes.h"

#include "output/workbook/XlsBook.h"
#include "output/workbook/XlsModel.h"

#include "foundation/Archiver.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cmath>

namespace zq {

namespace {

constexpr double kEmuPerPoint = 12700;
// Text box insets of the spreadsheet programs: 7.2 points left and right, 3.6 above and below.
constexpr double kInsetX = 7.2;
constexpr double kInsetY = 3.6;
// Limit for one unpacked part, not for the whole package; ReadPackage holds the parts in memory
// and gives up beyond it.
constexpr qint64 kMaxPartBytes = qint64(1) << 30;

// Rounds to the nearest whole EMU, since the file takes integers only: 0.75 points give 9525.
qint64 Emu(double points)
{
    return qint64(std::llround(points * kEmuPerPoint));
}

// Decides whether a UTF-16 unit counts as a full em in XlsTextWidth. Everything from U+1100 up is
// wide except U+FF61 to U+FF9F, the halfwidth katakana block.
bool IsWide(char16_t c)
{
    return c >= 0x1100 && !(c >= 0xFF61 && c <= 0xFF9F);
}

} // namespace

double XlsColumnPoints(const TXlsModelSheet &sheet, int col)
{
    if (sheet.HiddenCols.count(col))
        return 0;
    const auto it = sheet.ColWidths.find(col);
    const double width = it == sheet.ColWidths.end() ? 8.43 : it->second;
    const double pixels =
        width < 1 ? std::floor(width * 12 + 0.5) : std::floor(width * 7 + 0.5) + 5;
    return pixels * 0.75;
}

// Height of a 1-based row; the stored heights are points already and 15 stands in where none is
// set. Hidden wins over a stored height, as for columns.
double XlsRowPoints(const TXlsModelSheet &sheet, int row)
{
    if (sheet.HiddenRows.count(row))
        return 0;
    const auto it = sheet.RowHeights.find(row);
    return it == sheet.RowHeights.end() ? 15 : it->second;
}

namespace {

// The 0-based cell holding a position and the EMU offset into it.
struct TCellPos
{
    int Index = 0;
    qint64 Offset = 0;
};

// Walks the sizes from cell 1 until the position falls inside one. With columns of 48 points, 50
// gives index 1 and an offset of 2 points, 25400 EMU. The comparison is strict, so a position
// exactly on a border belongs to the next cell with offset 0, and a hidden cell of size 0 is never
// chosen. Negative positions count as 0; the last cell takes whatever lies beyond the others,
// without its own size being asked for.
template <typename Size> TCellPos CellAt(double points, Size size, int limit)
{
    points = std::max(0.0, points);
    double start = 0;
    for (int i = 1; i < limit; ++i) {
        const double w = size(i);
        if (points < start + w)
            return {i - 1, Emu(points - start)};
        start += w;
    }
    return {limit - 1, Emu(points - start)};
}

// RGB(r, g, b) as the file writes it, RRGGBB.
QString Hex(int32_t rgb)
{
    // The low byte of the value is red, so the outer bytes change places: 0xC47244 is written as
    // 4472C4. Padding to six digits keeps the leading zeros of dark colours.
    const uint32_t c = uint32_t(rgb);
    const uint32_t rrggbb = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    return QStringLiteral("%1").arg(rrggbb, 6, 16, QChar(u'0')).toUpper();
}

// Maps the model's dash code to a DrawingML preset name. A code without a case becomes a solid
// line, so an unknown value still gives a valid attribute.
QString DashName(int dash)
{
    switch (dash) {
    case 2:
    case 3:
    case kDashSysDot:
        return QStringLiteral("sysDot");
    case kDashDash:
        return QStringLiteral("dash");
    case 5:
        return QStringLiteral("dashDot");
    case 6:
        return QStringLiteral("sysDashDotDot");
    case 7:
        return QStringLiteral("lgDash");
    case 8:
        return QStringLiteral("lgDashDot");
    case 9:
        return QStringLiteral("lgDashDotDot");
    case 10:
        return QStringLiteral("sysDash");
    case 12:
        return QStringLiteral("sysDashDot");
    default:
        return QStringLiteral("solid");
    }
}

// Codes count from 1, hence the shift: 2 gives names[1], triangle. Anything outside 1 to 6 is
// written as none.
QString ArrowheadName(int head)
{
    static const char *const names[] = {"none", "triangle", "arrow", "stealth", "diamond", "oval"};
    return QString::fromLatin1(head >= 1 && head <= 6 ? names[head - 1] : "none");
}

QString AlignName(int align)
{
    return align == kAlignCenter  ? QStringLiteral("ctr")
           : align == kAlignRight ? QStringLiteral("r")
                                  : QStringLiteral("l");
}

QString AnchorName(int align)
{
    return align == kAlignCenter   ? QStringLiteral("ctr")
           : align == kAlignBottom ? QStringLiteral("b")
                                   : QStringLiteral("t");
}

// Rectangle connection sites 1-4 are DrawingML's sites 0-3 of the preset rectangle.
int SiteIndex(int site)
{
    // Out-of-range sites are pulled to the nearest valid one, so 0 becomes index 0 and 9 becomes
    // index 3, and the file never names a site that a rectangle lacks.
    return std::clamp(site - 1, 0, 3);
}

// Writes the anchors of one sheet's shapes. The xdr and a prefixes are written as plain parts of
// the names and not declared here; the root element around the output must declare them.
// Attributes have to follow their start tag before any child is written, because the stream writer
// closes the tag at the first child.
class TDrawingWriter
{
public:
    TDrawingWriter(const TXlsModelSheet &sheet, int firstId, QXmlStreamWriter &xml)
        : m_sheet(sheet)
        , m_xml(xml)
        , m_offset(firstId - 1) // the shapes' own ids moved past those the part holds already
    {
    }

    // Writes one top-level shape with the cells it spans. Group members get no anchor of their
    // own; Shape writes them inside their group.
    void Anchor(const TXlsShape &s)
    {
        const char *edit = s.Placement == kPlaceMove   ? "oneCell"
                           : s.Placement == kPlaceFree ? "absolute"
                                                       : nullptr;
        m_xml.writeStartElement(QStringLiteral("xdr:twoCellAnchor"));
        // Without editAs the format's default applies, by which the object moves and resizes with
        // its cells.
        if (edit)
            m_xml.writeAttribute(QStringLiteral("editAs"), QString::fromLatin1(edit));
        const auto [left, top, width, height] = Box(s);
        Marker(QStringLiteral("xdr:from"), left, top);
        Marker(QStringLiteral("xdr:to"), left + width, top + height);
        Shape(s);
        m_xml.writeEmptyElement(QStringLiteral("xdr:clientData"));
        m_xml.writeEndElement();
    }

private:
    struct TBox
    {
        // Anchor unpacks these fields by position, so their order must stay left, top, width,
        // height.
        double Left, Top, Width, Height;
    };
    // The upright rectangle around a shape. A connector is held as two end points in either order,
    // so its corner is the smaller coordinate and its size the absolute difference; the direction
    // lost here is restored by the flips in Xfrm. Other shapes have a negative size cut to 0, as
    // an extent may not be negative.
    static TBox Box(const TXlsShape &s)
    {
        if (s.Kind == TXlsShape::kConnector)
            return {std::min(s.X1, s.X2), std::min(s.Y1, s.Y2), std::abs(s.X2 - s.X1),
                    std::abs(s.Y2 - s.Y1)};
        return {s.Left, s.Top, std::max(0.0, s.Width), std::max(0.0, s.Height)};
    }

    // Turns a sheet position into a column and a row, each found independently by CellAt from the
    // sheet's own sizes. The four values must appear in this order in the file.
    void Marker(const QString &tag, double x, double y)
    {
        const TCellPos col = CellAt(
            x, [this](int c) { return XlsColumnPoints(m_sheet, c); }, kXlsxColumns);
        const TCellPos row = CellAt(
            y, [this](int r) { return XlsRowPoints(m_sheet, r); }, kXlsxRows);
        m_xml.writeStartElement(tag);
        m_xml.writeTextElement(QStringLiteral("xdr:col"), QString::number(col.Index));
        m_xml.writeTextElement(QStringLiteral("xdr:colOff"), QString::number(col.Offset));
        m_xml.writeTextElement(QStringLiteral("xdr:row"), QString::number(row.Index));
        m_xml.writeTextElement(QStringLiteral("xdr:rowOff"), QString::number(row.Offset));
        m_xml.writeEndElement();
    }

    // Writes the position and size in absolute EMU. A connector from (100, 20) to (40, 80) gets
    // the box at (40, 20), 60 by 60, with flipH set, so that it still starts at the right.
    void Xfrm(const TXlsShape &s, const char *tag, bool group)
    {
        const TBox b = Box(s);
        m_xml.writeStartElement(QString::fromLatin1(tag));
        if (s.Kind == TXlsShape::kConnector) {
            if (s.X2 < s.X1)
                m_xml.writeAttribute(QStringLiteral("flipH"), QStringLiteral("1"));
            if (s.Y2 < s.Y1)
                m_xml.writeAttribute(QStringLiteral("flipV"), QStringLiteral("1"));
        }
        const auto point = [this](const char *name, qint64 x, qint64 y, const char *a,
                                  const char *b) {
            m_xml.writeEmptyElement(QString::fromLatin1(name));
            m_xml.writeAttribute(QString::fromLatin1(a), QString::number(x));
            m_xml.writeAttribute(QString::fromLatin1(b), QString::number(y));
        };
        point("a:off", Emu(b.Left), Emu(b.Top), "x", "y");
        point("a:ext", Emu(b.Width), Emu(b.Height), "cx", "cy");
        // The child coordinate space equals the group's own box, so members are neither shifted
        // nor scaled and keep the sheet coordinates they had before grouping.
        if (group) {
            point("a:chOff", Emu(b.Left), Emu(b.Top), "x", "y");
            point("a:chExt", Emu(b.Width), Emu(b.Height), "cx", "cy");
        }
        m_xml.writeEndElement();
    }

    void SolidFill(int32_t rgb)
    {
        m_xml.writeStartElement(QStringLiteral("a:solidFill"));
        m_xml.writeEmptyElement(QStringLiteral("a:srgbClr"));
        m_xml.writeAttribute(QStringLiteral("val"), Hex(rgb));
        m_xml.writeEndElement();
    }

    // Writes the outline. The schema fixes the order of the children: fill, dash, head end, tail
    // end. A hidden line is written as an explicit noFill instead of being left out.
    void Line(const TXlsShape &s)
    {
        m_xml.writeStartElement(QStringLiteral("a:ln"));
        if (!s.LineVisible) {
            m_xml.writeEmptyElement(QStringLiteral("a:noFill"));
            m_xml.writeEndElement();
            return;
        }
        m_xml.writeAttribute(QStringLiteral("w"), QString::number(Emu(s.LineWeight)));
        SolidFill(s.LineRgb);
        m_xml.writeEmptyElement(QStringLiteral("a:prstDash"));
        m_xml.writeAttribute(QStringLiteral("val"), DashName(s.Dash));
        if (s.BeginArrowhead != kArrowheadNone) {
            m_xml.writeEmptyElement(QStringLiteral("a:headEnd"));
            m_xml.writeAttribute(QStringLiteral("type"), ArrowheadName(s.BeginArrowhead));
        }
        if (s.EndArrowhead != kArrowheadNone) {
            m_xml.writeEmptyElement(QStringLiteral("a:tailEnd"));
            m_xml.writeAttribute(QStringLiteral("type"), ArrowheadName(s.EndArrowhead));
        }
        m_xml.writeEndElement();
    }

    // The avLst element is written even when it is empty; a guide overrides the preset's adj1
    // value.
    void Geometry(const QString &preset, const QString &guide = QString())
    {
        m_xml.writeStartElement(QStringLiteral("a:prstGeom"));
        m_xml.writeAttribute(QStringLiteral("prst"), preset);
        m_xml.writeStartElement(QStringLiteral("a:avLst"));
        if (!guide.isEmpty()) {
            m_xml.writeEmptyElement(QStringLiteral("a:gd"));
            m_xml.writeAttribute(QStringLiteral("name"), QStringLiteral("adj1"));
            m_xml.writeAttribute(QStringLiteral("fmla"), guide);
        }
        m_xml.writeEndElement();
        m_xml.writeEndElement();
    }

    // The id written is the model's id plus m_offset. Glue must add the same offset, or connectors
    // would point at other objects.
    void Names(const TXlsShape &s)
    {
        m_xml.writeEmptyElement(QStringLiteral("xdr:cNvPr"));
        m_xml.writeAttribute(QStringLiteral("id"), QString::number(s.Id + m_offset));
        m_xml.writeAttribute(QStringLiteral("name"), s.Name);
    }

    void TextBody(const TXlsShape &s)
    {
        m_xml.writeStartElement(QStringLiteral("xdr:txBody"));
        m_xml.writeStartElement(QStringLiteral("a:bodyPr"));
        m_xml.writeAttribute(QStringLiteral("vertOverflow"), QStringLiteral("overflow"));
        m_xml.writeAttribute(QStringLiteral("horzOverflow"), QStringLiteral("overflow"));
        m_xml.writeAttribute(QStringLiteral("wrap"),
                             s.AutoSize ? QStringLiteral("none") : QStringLiteral("square"));
        m_xml.writeAttribute(QStringLiteral("rtlCol"), QStringLiteral("0"));
        m_xml.writeAttribute(QStringLiteral("anchor"), AnchorName(s.VAlign));
        // This is a child element, so it has to come after the last bodyPr attribute. Together
        // with wrap none it lets the box follow its text, as Fit does in the model.
        if (s.AutoSize)
            m_xml.writeEmptyElement(QStringLiteral("a:spAutoFit"));
        m_xml.writeEndElement();
        m_xml.writeEmptyElement(QStringLiteral("a:lstStyle"));
        m_xml.writeStartElement(QStringLiteral("a:p"));
        m_xml.writeEmptyElement(QStringLiteral("a:pPr"));
        m_xml.writeAttribute(QStringLiteral("algn"), AlignName(s.HAlign));
        // The same properties go on the run and on the paragraph end, so an empty box still
        // carries its font size and colour. Sizes are hundredths of a point: 10.5 is written as
        // 1050.
        const auto runProperties = [&](const char *tag) {
            m_xml.writeStartElement(QString::fromLatin1(tag));
            m_xml.writeAttribute(QStringLiteral("lang"), QStringLiteral("ja-JP"));
            m_xml.writeAttribute(QStringLiteral("altLang"), QStringLiteral("en-US"));
            m_xml.writeAttribute(QStringLiteral("sz"),
                                 QString::number(std::lround(s.FontSize * 100)));
            SolidFill(s.FontRgb);
            m_xml.writeEndElement();
        };
        if (!s.Text.isEmpty()) {
            m_xml.writeStartElement(QStringLiteral("a:r"));
            runProperties("a:rPr");
            m_xml.writeTextElement(QStringLiteral("a:t"), s.Text);
            m_xml.writeEndElement();
        }
        runProperties("a:endParaRPr");
        m_xml.writeEndElement();
        m_xml.writeEndElement();
    }

    // Ties one end of a connector to a shape by id and site; an end without a shape stays loose
    // and writes nothing. The pointer is followed here, so the shape must still exist when the
    // drawing is written.
    void Glue(const char *tag, const TXlsShape::TGlue &glue)
    {
        if (!glue.Shape)
            return;
        m_xml.writeEmptyElement(QString::fromLatin1(tag));
        m_xml.writeAttribute(QStringLiteral("id"), QString::number(glue.Shape->Id + m_offset));
        m_xml.writeAttribute(QStringLiteral("idx"), QString::number(SiteIndex(glue.Site)));
    }

    // Writes one shape by kind and calls itself for group members, so groups may nest. Each kind
    // has its own element, with names first, then geometry, then text. Rectangles and text boxes
    // share the path after the switch.
    void Shape(const TXlsShape &s)
    {
        switch (s.Kind) {
        case TXlsShape::kGroup:
            m_xml.writeStartElement(QStringLiteral("xdr:grpSp"));
            m_xml.writeStartElement(QStringLiteral("xdr:nvGrpSpPr"));
            Names(s);
            m_xml.writeEmptyElement(QStringLiteral("xdr:cNvGrpSpPr"));
            m_xml.writeEndElement();
            m_xml.writeStartElement(QStringLiteral("xdr:grpSpPr"));
            Xfrm(s, "a:xfrm", true);
            m_xml.writeEndElement();
            for (const auto &member : s.Members)
                Shape(*member);
            m_xml.writeEndElement();
            return;
        case TXlsShape::kConnector: {
            m_xml.writeStartElement(QStringLiteral("xdr:cxnSp"));
            m_xml.writeAttribute(QStringLiteral("macro"), QString());
            m_xml.writeStartElement(QStringLiteral("xdr:nvCxnSpPr"));
            Names(s);
            m_xml.writeStartElement(QStringLiteral("xdr:cNvCxnSpPr"));
            Glue("a:stCxn", s.Begin);
            Glue("a:endCxn", s.End);
            m_xml.writeEndElement();
            m_xml.writeEndElement();
            m_xml.writeStartElement(QStringLiteral("xdr:spPr"));
            Xfrm(s, "a:xfrm", false);
            // The adjustment is a fraction written in 1/100000: 0.5, a bend halfway along, becomes
            // val 50000. A straight connector has nothing to adjust.
            if (s.ConnectorType == kConnectorElbow)
                Geometry(QStringLiteral("bentConnector3"),
                         QStringLiteral("val %1").arg(std::lround(s.Adjustment * 100000)));
            else
                Geometry(QStringLiteral("straightConnector1"));
            Line(s);
            m_xml.writeEndElement();
            m_xml.writeEndElement();
            return;
        }
        default:
            break;
        }
        m_xml.writeStartElement(QStringLiteral("xdr:sp"));
        m_xml.writeAttribute(QStringLiteral("macro"), QString());
        m_xml.writeAttribute(QStringLiteral("textlink"), QString());
        m_xml.writeStartElement(QStringLiteral("xdr:nvSpPr"));
        Names(s);
        m_xml.writeEmptyElement(QStringLiteral("xdr:cNvSpPr"));
        if (s.Kind == TXlsShape::kTextBox)
            m_xml.writeAttribute(QStringLiteral("txBox"), QStringLiteral("1"));
        m_xml.writeEndElement();
        m_xml.writeStartElement(QStringLiteral("xdr:spPr"));
        Xfrm(s, "a:xfrm", false);
        Geometry(QStringLiteral("rect"));
        if (s.FillVisible)
            SolidFill(s.FillRgb);
        else
            m_xml.writeEmptyElement(QStringLiteral("a:noFill"));
        Line(s);
        m_xml.writeEndElement();
        // A text box always has a text body, even when empty; a plain rectangle gets one only when
        // it holds text.
        if (s.Kind == TXlsShape::kTextBox || !s.Text.isEmpty())
            TextBody(s);
        m_xml.writeEndElement();
    }

    // The grid size of the xlsx format, used as the limit that keeps markers on the sheet.
    static constexpr int kXlsxColumns = 16384;
    static constexpr int kXlsxRows = 1048576;
    const TXlsModelSheet &m_sheet;
    QXmlStreamWriter &m_xml;
    int m_offset;
};

const QString kDrawingNs =
    QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing");
const QString kMainNs = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString kRelNs =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kDrawingRelType = kRelNs + QStringLiteral("/drawing");

struct TPart
{
    QString Name;
    QByteArray Data;
};

// Reports the book under fileName, which may differ from the package path that is actually read
// and written.
[[noreturn]] void Fail(const QString &fileName, const QString &cause)
{
    throw EXlsFileError(XlsFileErrorText(fileName, cause));
}

// Unpacks every entry into memory in archive order, which WritePackage then keeps. The handle is
// freed by its deleter, also when Fail throws.
std::vector<TPart> ReadPackage(const QString &package, const QString &fileName)
{
    std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(),
                                                             &archive_read_free);
    archive_read_support_format_zip(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(package).constData(), 65536) !=
        ARCHIVE_OK)
        Fail(fileName, QStringLiteral("書き込んだブックを読み直せません。"));
    std::vector<TPart> parts;
    archive_entry *entry = nullptr;
    int rc;
    while ((rc = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
        TPart part{QString::fromUtf8(archive_entry_pathname(entry)), {}};
        char buf[65536];
        la_ssize_t n;
        while ((n = archive_read_data(a.get(), buf, sizeof buf)) > 0) {
            // Checked before appending, so a part never grows past the limit in memory.
            if (part.Data.size() + n > kMaxPartBytes)
                Fail(fileName, QStringLiteral("ブックが大きすぎます。"));
            part.Data.append(buf, n);
        }
        if (n < 0)
            Fail(fileName, QStringLiteral("書き込んだブックを読み直せません。"));
        parts.push_back(std::move(part));
    }
    // The loop stops at the first result other than ARCHIVE_OK. Only the end of the archive means
    // that all entries were read; anything else would lose parts on rewriting.
    if (rc != ARCHIVE_EOF)
        Fail(fileName, QStringLiteral("書き込んだブックを読み直せません。"));
    return parts;
}

// Names are compared exactly, case included. The pointer leads into the vector and holds only
// until the vector reallocates.
TPart *FindPart(std::vector<TPart> &parts, const QString &name)
{
    for (TPart &p : parts)
        if (p.Name == name)
            return &p;
    return nullptr;
}

// The attribute values of every element Tag in Xml (a flat scan: the parts libxlsxwriter writes
// hold these elements with plain attributes).
std::vector<std::map<QString, QString>> Elements(const QByteArray &xml, const QString &tag)
{
    std::vector<std::map<QString, QString>> found;
    static const QRegularExpression attr(QStringLiteral("([\\w:]+)=\"([^\"]*)\""));
    // The whitespace demanded after the tag name keeps a search for sheet from also finding sheets
    // or sheetPr. Elements without attributes are not found, and values are returned as written,
    // with entities left undecoded.
    const QRegularExpression element(QStringLiteral("<%1\\s([^>]*)/?>").arg(tag));
    const QString text = QString::fromUtf8(xml);
    for (auto m = element.globalMatch(text); m.hasNext();) {
        std::map<QString, QString> values;
        const QString body = m.next().captured(1);
        for (auto a = attr.globalMatch(body); a.hasNext();) {
            const auto am = a.next();
            values[am.captured(1)] = am.captured(2);
        }
        found.push_back(std::move(values));
    }
    return found;
}

// "../drawings/drawing1.xml" seen from Base's folder, as a package name.
QString ResolveTarget(const QString &base, const QString &target)
{
    // Drops the file name of Base, then applies the target step by step: from
    // xl/worksheets/sheet1.xml, ../drawings/drawing1.xml leads to xl/drawings/drawing1.xml.
    QStringList path = base.split(u'/');
    path.removeLast();
    for (const QString &step : target.split(u'/')) {
        if (step == u"..") {
            if (!path.isEmpty())
                path.removeLast();
        } else if (step != u".") {
            path << step;
        }
    }
    return path.join(u'/');
}

// Gives the relations part belonging to a part: xl/worksheets/sheet1.xml has
// xl/worksheets/_rels/sheet1.xml.rels. The name passed must contain a folder.
QString RelsName(const QString &part)
{
    const int slash = int(part.lastIndexOf(u'/'));
    return part.left(slash) + QStringLiteral("/_rels/") + part.mid(slash + 1) +
           QStringLiteral(".rels");
}

// The largest number caught by the pattern's first group, or 0 without a match, so that callers
// adding 1 start at 1.
int MaxNumber(const QString &text, const QRegularExpression &pattern)
{
    int n = 0;
    for (auto m = pattern.globalMatch(text); m.hasNext();)
        n = std::max(n, m.next().captured(1).toInt());
    return n;
}

// Inserts before whichever of the tags comes first in the text, not first in the list. If none
// occurs, the text goes before the last closing tag End, and without that at the very end.
void InsertBefore(QByteArray &xml, const QList<QByteArray> &tags, const QByteArray &end,
                  const QByteArray &what)
{
    qsizetype at = -1;
    for (const QByteArray &tag : tags) {
        const qsizetype i = xml.indexOf(tag);
        if (i >= 0 && (at < 0 || i < at))
            at = i;
    }
    if (at < 0)
        at = xml.lastIndexOf(end);
    xml.insert(at < 0 ? xml.size() : at, what);
}

QByteArray DrawingPart(const TXlsModelSheet &sheet)
{
    QByteArray out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    out +=
        "<xdr:wsDr xmlns:xdr=\"" + kDrawingNs.toUtf8() + "\" xmlns:a=\"" + kMainNs.toUtf8() + "\">";
    // Ids from 2 on, as the spreadsheet programs number the objects of a drawing.
    out += XlsShapeAnchors(sheet, 2);
    out += "</xdr:wsDr>";
    return out;
}

// Writes all parts to the package path. The first result other than kArcOk ends the loop and skips
// Commit, so an incomplete set of parts is never committed. After a short write the writer's own
// failure code is preferred to the general one.
void WritePackage(const QString &package, const std::vector<TPart> &parts, const QString &fileName)
{
    TArchiveWriter writer(package, QString());
    int rc = writer.Open();
    for (size_t i = 0; rc == kArcOk && i < parts.size(); ++i) {
        rc = writer.BeginEntry(parts[i].Name, parts[i].Data.size());
        if (rc == kArcOk && writer.Entry()->write(parts[i].Data) != parts[i].Data.size())
            rc = writer.Failure() != kArcOk ? writer.Failure() : kArcWriteError;
    }
    if (rc == kArcOk)
        rc = writer.Commit();
    if (rc != kArcOk)
        Fail(fileName, ArchiverResultText(rc, QStringLiteral("図形を書き込めません。")));
}

} // namespace

// ---------------------------------------------------------------- shapes

double XlsTextWidth(const QString &text, double fontSize)
{
    // An estimate without font metrics: wide characters count 1 em, others 0.55. Two Latin letters
    // and one kanji at 10 points make 2.1 ems, 21 points.
    double ems = 0;
    for (const QChar c : text)
        ems += IsWide(c.unicode()) ? 1.0 : 0.55;
    return ems * fontSize;
}

// Recomputes the size from the text as a single line, leaving the top left corner in place. Two
// Latin letters at 10 points give 11 + 14.4 = 25.4 wide and 12 + 7.2 = 19.2 high. Without AutoSize
// the size set by the caller stands.
void TXlsShape::Fit()
{
    if (!AutoSize)
        return;
    Width = XlsTextWidth(Text, FontSize) + 2 * kInsetX;
    Height = FontSize * 1.2 + 2 * kInsetY;
}

void TXlsShape::SetText(const QString &text)
{
    Text = text;
    Fit();
}

void TXlsShape::SetFontSize(double size)
{
    FontSize = size;
    Fit();
}

// Turning it on fits the box at once; turning it off keeps the size last reached.
void TXlsShape::SetAutoSize(bool on)
{
    AutoSize = on;
    Fit();
}

// Changes Left alone. Connectors already glued keep the coordinates they took when connected, so
// place a shape before connecting to it.
void TXlsShape::MoveLeft(double left)
{
    Left = left;
}

// Any site other than left or right lies on the vertical centre line: with Left 10 and Width 40
// the results are 10, 50 and 30.
double TXlsShape::SiteX(int site) const
{
    return site == kSiteLeft ? Left : site == kSiteRight ? Left + Width : Left + Width / 2;
}

double TXlsShape::SiteY(int site) const
{
    return site == kSiteTop ? Top : site == kSiteBottom ? Top + Height : Top + Height / 2;
}

// Ids come from one counter shared with Group and are not reused, so they stay unique on the
// sheet, and so do the names built from them. The list owns the shape; the returned pointer
// survives reordering and grouping, as only the owning pointers move.
TXlsShape *TXlsShapes::New(TXlsShape::TKind kind, const QString &name)
{
    auto shape = std::make_unique<TXlsShape>();
    shape->Kind = kind;
    shape->Id = ++m_lastId;
    shape->Name = QStringLiteral("%1 %2").arg(name).arg(shape->Id);
    m_shapes.push_back(std::move(shape));
    return m_shapes.back().get();
}

TXlsShape *TXlsShapes::AddShape(int, double left, double top, double width, double height)
{
    // Only rectangles are drawn on these sheets.
    TXlsShape *s = New(TXlsShape::kRectangle, QStringLiteral("正方形/長方形"));
    s->Left = left;
    s->Top = top;
    s->Width = width;
    s->Height = height;
    s->FillRgb = 0xC47244; // the spreadsheet's blue and its darker line
    s->LineRgb = 0x8F522F;
    return s;
}

// The first argument is ignored. The given size stands until a setter calls Fit with AutoSize on.
TXlsShape *TXlsShapes::AddTextBox(int, double left, double top, double width, double height)
{
    TXlsShape *s = New(TXlsShape::kTextBox, QStringLiteral("テキスト ボックス"));
    s->Left = left;
    s->Top = top;
    s->Width = width;
    s->Height = height;
    return s;
}

// Any type but the elbow is made a straight connector. The end points are kept in the order given,
// since begin and end carry their own arrowheads and glue.
TXlsShape *TXlsShapes::AddConnector(int type, double x1, double y1, double x2, double y2)
{
    TXlsShape *s =
        New(TXlsShape::kConnector, type == kConnectorElbow ? QStringLiteral("カギ線コネクタ")
                                                           : QStringLiteral("直線コネクタ"));
    s->ConnectorType = type == kConnectorElbow ? kConnectorElbow : kConnectorStraight;
    s->X1 = x1;
    s->Y1 = y1;
    s->X2 = x2;
    s->Y2 = y2;
    s->FillVisible = false;
    return s;
}

// Top-level shapes come before group members with the same name. The search goes one level into
// groups and returns null when nothing matches.
TXlsShape *TXlsShapes::Item(const QString &name) const
{
    for (const auto &s : m_shapes)
        if (s->Name == name)
            return s.get();
    for (const auto &s : m_shapes)
        for (const auto &m : s->Members)
            if (m->Name == name)
                return m.get();
    return nullptr;
}

// Stores the link for the file and copies the site's position now. Shape must outlive the
// connector's use, as only its address is kept.
void TXlsShapes::BeginConnect(TXlsShape &connector, const TXlsShape &shape, int site)
{
    connector.Begin = {&shape, site};
    connector.X1 = shape.SiteX(site);
    connector.Y1 = shape.SiteY(site);
}

void TXlsShapes::EndConnect(TXlsShape &connector, const TXlsShape &shape, int site)
{
    connector.End = {&shape, site};
    connector.X2 = shape.SiteX(site);
    connector.Y2 = shape.SiteY(site);
}

int TXlsShapes::IndexOf(const TXlsShape &shape) const
{
    // A shape stepped back or forward one place at a time is found next to where it last was.
    const int n = Count();
    // The hint may be stale after grouping or reordering, so it is checked against the bounds and
    // the address; a wrong hint only costs the full scan below. Group members are not in this list
    // and give -1.
    for (int i : {m_hint, m_hint - 1, m_hint + 1})
        if (i >= 0 && i < n && m_shapes[size_t(i)].get() == &shape)
            return m_hint = i;
    for (int i = 0; i < n; ++i)
        if (m_shapes[size_t(i)].get() == &shape)
            return m_hint = i;
    return -1;
}

// Replaces the named top-level shapes by one group holding them. At least one name is required, as
// the group takes its place from the last index. An unknown name throws before the list is
// changed.
TXlsShape &TXlsShapes::Group(const QStringList &names)
{
    std::vector<int> indexes;
    for (const QString &name : names) {
        int found = -1;
        for (size_t i = 0; i < m_shapes.size() && found < 0; ++i)
            if (m_shapes[i]->Name == name)
                found = int(i);
        if (found < 0)
            throw EXlsBookError(QStringLiteral("図形「%1」がありません。").arg(name));
        indexes.push_back(found);
    }
    // List order keeps the members stacked as they were, whatever order the names came in.
    // Removing duplicates keeps a shape named twice from being moved out of its slot twice.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    auto group = std::make_unique<TXlsShape>();
    group->Kind = TXlsShape::kGroup;
    group->Id = ++m_lastId;
    group->Name = QStringLiteral("グループ化 %1").arg(group->Id);
    double left = 0, top = 0, right = 0, bottom = 0;
    for (size_t k = 0; k < indexes.size(); ++k) {
        const TXlsShape &m = *m_shapes[size_t(indexes[k])];
        const bool line = m.Kind == TXlsShape::kConnector;
        const double l = line ? std::min(m.X1, m.X2) : m.Left;
        const double t = line ? std::min(m.Y1, m.Y2) : m.Top;
        const double r = line ? std::max(m.X1, m.X2) : m.Left + m.Width;
        const double b = line ? std::max(m.Y1, m.Y2) : m.Top + m.Height;
        // The first member sets the bounds and later ones widen them; starting from 0 would
        // stretch the group to the sheet's corner.
        left = k ? std::min(left, l) : l;
        top = k ? std::min(top, t) : t;
        right = k ? std::max(right, r) : r;
        bottom = k ? std::max(bottom, b) : b;
    }
    group->Left = left;
    group->Top = top;
    group->Width = right - left;
    group->Height = bottom - top;
    // Has to be read before the loop below moves the members out and leaves their slots null.
    group->Placement = m_shapes[size_t(indexes.back())]->Placement;
    for (int i : indexes)
        group->Members.push_back(std::move(m_shapes[size_t(i)]));
    // The group goes where its topmost member was. Grouping B and D of A B C D E gives A C group
    // E: slot 3 takes the group and the emptied slot 1 is erased.
    const int place = indexes.back();
    m_shapes[size_t(place)] = std::move(group);
    TXlsShape *made = m_shapes[size_t(place)].get();
    std::erase_if(m_shapes, [](const auto &p) { return !p; });
    return *made;
}

// Moves a shape within the list, whose end is the front. With A B C D, bringing B to the front
// rotates to A C D B, so the others keep their order. A step past either end, or a shape not in
// the list, changes nothing.
void TXlsShapes::ZOrder(const TXlsShape &shape, int command)
{
    const int i = IndexOf(shape);
    if (i < 0)
        return;
    auto it = m_shapes.begin() + i;
    switch (command) {
    case kZBringToFront:
        std::rotate(it, it + 1, m_shapes.end());
        break;
    case kZSendToBack:
        std::rotate(m_shapes.begin(), it, it + 1);
        break;
    case kZBringForward:
        if (i + 1 < Count())
            std::swap(m_shapes[size_t(i)], m_shapes[size_t(i + 1)]);
        break;
    case kZSendBackward:
        if (i > 0)
            std::swap(m_shapes[size_t(i)], m_shapes[size_t(i - 1)]);
        break;
    default:
        break;
    }
}

// Counts from 1 at the back; a shape not in the list gives 0.
int TXlsShapes::ZOrderPosition(const TXlsShape &shape) const
{
    return IndexOf(shape) + 1;
}

// ---------------------------------------------------------------- drawing part

QByteArray XlsShapeAnchors(const TXlsModelSheet &sheet, int firstId)
{
    // Returns bare anchors without a root element, for insertion into a new or an existing drawing
    // part. They are written in list order, so later shapes lie in front.
    QByteArray out;
    QXmlStreamWriter xml(&out);
    TDrawingWriter writer(sheet, firstId, xml);
    for (int i = 0; i < sheet.Shapes.Count(); ++i)
        writer.Anchor(sheet.Shapes.At(i));
    return out;
}

// Works on a finished package. All changes are made in memory and written once at the end, so a
// failure while patching leaves the file as it was. Without shapes the package is not even opened.
void AddShapeDrawings(const QString &package, const TXlsModelBook &book, const QString &fileName)
{
    const bool any = std::any_of(book.Sheets.begin(), book.Sheets.end(),
                                 [](const auto &s) { return !s->Shapes.Empty(); });
    if (!any)
        return;
    std::vector<TPart> parts = ReadPackage(package, fileName);
    // Room for a drawing and a relations part per sheet: the pointers into it stay valid.
    parts.reserve(parts.size() + 2 * book.Sheets.size());
    TPart *workbook = FindPart(parts, QStringLiteral("xl/workbook.xml"));
    TPart *workbookRels = FindPart(parts, QStringLiteral("xl/_rels/workbook.xml.rels"));
    TPart *types = FindPart(parts, QStringLiteral("[Content_Types].xml"));
    if (!workbook || !workbookRels || !types)
        Fail(fileName, QStringLiteral("書き込んだブックの形式が正しくありません。"));
    std::map<QString, QString> targets;
    for (auto &rel : Elements(workbookRels->Data, QStringLiteral("Relationship")))
        targets[rel[QStringLiteral("Id")]] = rel[QStringLiteral("Target")];
    // Sheets are matched by position: the first sheet element of the workbook belongs to the first
    // model sheet, so both must be in the same order.
    const auto sheets = Elements(workbook->Data, QStringLiteral("sheet"));
    static const QRegularExpression drawingNumber(
        QStringLiteral("^xl/drawings/drawing(\\d+)\\.xml$"));
    // New drawings are numbered after the highest one present, so they cannot overwrite a drawing
    // that belongs to another sheet.
    int lastDrawing = 0;
    for (const TPart &p : parts)
        if (const auto m = drawingNumber.match(p.Name); m.hasMatch())
            lastDrawing = std::max(lastDrawing, m.captured(1).toInt());

    for (size_t i = 0; i < book.Sheets.size() && i < sheets.size(); ++i) {
        const TXlsModelSheet &model = *book.Sheets[i];
        if (model.Shapes.Empty())
            continue;
        const auto id = sheets[i].find(QStringLiteral("r:id"));
        const QString target = id == sheets[i].end() ? QString() : targets[id->second];
        const QString sheetName = ResolveTarget(QStringLiteral("xl/workbook.xml"), target);
        TPart *sheetPart = FindPart(parts, sheetName);
        if (!sheetPart)
            Fail(fileName, QStringLiteral("書き込んだブックの形式が正しくありません。"));
        const QString relsName = RelsName(sheetName);
        TPart *rels = FindPart(parts, relsName);
        // Stays empty unless the sheet already has a drawing relation. A sheet refers to one
        // drawing part, so an existing one must be extended, not joined by a second.
        QString drawingName;
        if (rels)
            for (auto &rel : Elements(rels->Data, QStringLiteral("Relationship")))
                if (rel[QStringLiteral("Type")] == kDrawingRelType)
                    drawingName = ResolveTarget(sheetName, rel[QStringLiteral("Target")]);
        if (TPart *drawing = drawingName.isEmpty() ? nullptr : FindPart(parts, drawingName)) {
            // Pictures are there already: the shapes go in front of them, with ids after theirs.
            static const QRegularExpression ids(QStringLiteral("<xdr:cNvPr id=\"(\\d+)\""));
            // With pictures numbered 1 and 2 this gives 3, and the shape with model id 1 is
            // written as 3.
            const int first = MaxNumber(QString::fromUtf8(drawing->Data), ids) + 1;
            InsertBefore(drawing->Data, {}, QByteArrayLiteral("</xdr:wsDr>"),
                         XlsShapeAnchors(model, first));
            continue;
        }
        const int number = ++lastDrawing;
        const QString name = QStringLiteral("drawing%1.xml").arg(number);
        parts.push_back({QStringLiteral("xl/drawings/") + name, DrawingPart(model)});
        if (!rels) {
            parts.push_back(
                {relsName,
                 QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/"
                                   "package/2006/relationships\"></Relationships>")});
            // Points at the part just added, so the relation below goes into the new, still empty
            // list.
            rels = &parts.back();
        }
        static const QRegularExpression relIds(QStringLiteral("Id=\"rId(\\d+)\""));
        // The relation id must be unused within this sheet's relations and is the same one the
        // drawing element names below.
        const QString relId =
            QStringLiteral("rId%1").arg(MaxNumber(QString::fromUtf8(rels->Data), relIds) + 1);
        InsertBefore(rels->Data, {}, QByteArrayLiteral("</Relationships>"),
                     QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" "
                                    "Target=\"../drawings/%3\"/>")
                         .arg(relId, kDrawingRelType, name)
                         .toUtf8());
        // The drawing element's place among the sheet's last elements.
        InsertBefore(sheetPart->Data,
                     {"<legacyDrawing ", "<legacyDrawingHF", "<picture ", "<oleObjects",
                      "<controls", "<webPublishItems", "<tableParts", "<extLst"},
                     QByteArrayLiteral("</worksheet>"),
                     QStringLiteral("<drawing r:id=\"%1\"/>").arg(relId).toUtf8());
        // The inserted r:id attribute needs its prefix declared, or the sheet would no longer be
        // well-formed for a namespace-aware reader.
        if (!sheetPart->Data.contains("xmlns:r="))
            sheetPart->Data.replace(
                "<worksheet ",
                QByteArray(QByteArrayLiteral("<worksheet xmlns:r=\"") + kRelNs.toUtf8() + "\" "));
        // A new drawing needs its content type declared under its own name; an entry for another
        // drawing does not cover it.
        if (!types->Data.contains("application/vnd.openxmlformats-officedocument.drawing+xml\"") ||
            !types->Data.contains(("/xl/drawings/" + name).toUtf8()))
            InsertBefore(types->Data, {}, QByteArrayLiteral("</Types>"),
                         QStringLiteral("<Override PartName=\"/xl/drawings/%1\" "
                                        "ContentType=\"application/"
                                        "vnd.openxmlformats-officedocument.drawing+xml\"/>")
                             .arg(name)
                             .toUtf8());
    }
    WritePackage(package, parts, fileName);
}

} // namespace zq
